#!/usr/bin/env bash
# The cost table of a test program's long tests (quenlow_test's COSTS), from the last
# CTest run of a build: each test that passed in at least MIN_MS milliseconds, as
# "<ms> <Suite.Name>", costliest first. Take it from a run of the whole program in the
# sanitized build, for instance:
#
#   (cd build-sanitize && ctest -j4 -R app_tests) && scripts/test-costs.sh app_tests > tests/app/test_costs.txt
#
#   scripts/test-costs.sh PROGRAM [BUILD_DIR] [MIN_MS]     (default: build-sanitize, 5000)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$1
build=${2:-build-sanitize}
python3 - "$program" "$build/Testing/Temporary/LastTest.log" "${3:-5000}" <<'PY'
import re, sys

program, log, least = sys.argv[1], sys.argv[2], int(sys.argv[3])
costs = {}
current = None
for line in open(log, errors="replace"):
    started = re.match(r"^\d+/\d+ Testing: (\S+)", line)
    if started:
        current = started.group(1)
        continue
    passed = re.match(r"^\[       OK \] (\S+) \((\d+) ms\)", line)
    if passed and current and current.split("/")[0] == program:
        costs[passed.group(1)] = int(passed.group(2))
print(f"# The long tests of {program} and what each took (ms), from scripts/test-costs.sh.")
for name, ms in sorted(costs.items(), key=lambda item: (-item[1], item[0])):
    if ms >= least:
        print(ms, name)
PY
