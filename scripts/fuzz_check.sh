#!/usr/bin/env bash
# Checks that the fuzz targets and every library they build on compile with clang
# and libFuzzer's instrumentation, warnings as errors, as CI does, so that the clang
# build stays green. Only the compiler's front end runs (-fsyntax-only over the
# configured compile commands): clang's errors and warnings come from there, and
# code generation and links would double the check's cost without finding more.
# scripts/fuzz_build.sh makes the instrumented build that scripts/fuzz.sh runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-fuzz-check}
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
  -DQUENLOW_FUZZ=ON -DQUENLOW_ASAN=OFF -DQUENLOW_WERROR=ON -DQUENLOW_BUILD_TESTS=OFF \
  -DQUENLOW_BUILD_BENCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
TIMEFORMAT='%R %U %S'
{ time python3 - "$build/compile_commands.json" "${JOBS:-$(nproc)}" 2>&1 <<'EOF'
import json, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

entries = json.load(open(sys.argv[1]))
jobs = int(sys.argv[2])

def check(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        out.append(a)
    out.append("-fsyntax-only")
    r = subprocess.run(out, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], r.returncode, r.stdout + r.stderr

failed = 0
with ThreadPoolExecutor(jobs) as pool:
    for name, rc, text in pool.map(check, entries):
        if text:
            sys.stdout.write(text)
        if rc != 0:
            failed += 1
            print(f"FAILED: {name}")
print(f"clang check: {len(entries)} translation units, {failed} failed")
sys.exit(1 if failed else 0)
EOF
} 2>"$build/check-time.txt"
awk '{ printf "clang check cost: %.0f CPU s, %.0f wall s\n", $2 + $3, $1 }' "$build/check-time.txt"
