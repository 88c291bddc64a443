#!/usr/bin/env bash
# What a cold test build costs: configures the sanitized test build (test.sh's
# configuration) in a fresh folder with the compiler cache off, builds it with
# -j$(nproc) and prints the CPU seconds of the whole build (user + sys of every
# compiler and linker), the wall seconds, the ten most expensive translation
# units and the links of the test programs. Tests are not run.
#
#   scripts/build-cost.sh [BUILD_DIR]     (default: build-cost, removed first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-cost}
rm -rf "$build"
export CCACHE_DISABLE=1
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DQUENLOW_WERROR=ON -DCMAKE_BUILD_TYPE=Sanitize \
  -DQUENLOW_ASAN=ON -DQUENLOW_BUILD_BENCH=ON >"$build.configure.log"
# Bash's time reports the children's user and system time, every compiler included.
TIMEFORMAT='%R %U %S'
{ time cmake --build "$build" -j"$jobs" >"$build.build.log" 2>&1; } 2>"$build.time"
read -r wall user sys <"$build.time"
python3 - "$build" "$wall" "$user" "$sys" "$jobs" <<'EOF'
import sys, os
build, wall, user, sys_t, jobs = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
# .ninja_log: start end mtime output hash (ms); the last entry of an output wins.
entries = {}
with open(os.path.join(build, ".ninja_log")) as f:
    for line in f:
        if line.startswith("#"):
            continue
        start, end, _, out, _ = line.rstrip("\n").split("\t")
        entries[out] = (int(end) - int(start)) / 1000.0
units = sorted(((t, o) for o, t in entries.items() if o.endswith(".o")), reverse=True)
links = sorted(((t, o) for o, t in entries.items()
                if o.startswith("tests/") and not o.endswith((".o", ".a")) and "/" in o
                and "CMakeFiles" not in o and "." not in os.path.basename(o)), reverse=True)
print(f"build cost: {user + sys_t:.0f} CPU s (user {user:.0f}, sys {sys_t:.0f}), {wall:.0f} wall s, -j{jobs}")
print(f"translation units: {len(units)}, their wall seconds summed: {sum(t for t, _ in units):.0f}")
print("ten most expensive translation units (wall s under -j load):")
for t, o in units[:10]:
    print(f"  {t:7.1f}  {o}")
print(f"test program links: {sum(t for t, _ in links):.1f} wall s summed")
for t, o in links:
    print(f"  {t:7.1f}  {o}")
EOF
