#!/usr/bin/env python3
"""One Google Benchmark program of several builds, in one sitting, in alternating rounds.

Each round runs every build's program once (the builds take turns; their order is
reversed every other round, so a drift of the machine's speed weighs on all alike),
with --benchmark_repetitions, and takes each benchmark's median over them. Printed:
per benchmark, each build's median over the rounds and, against the first build,
the median and range of the round-by-round ratios (above 1: slower than the first),
with the load average at each round.

    taskset -c 13,14 scripts/bench_pairs.py --rounds 6 --filter BM_TitleCursorLinks \\
        base=/other/build/bench/title_bench main=build/bench/title_bench

--counter NAME[,NAME...] takes user counters in place of the real time (--higher-is-better for
a rate, whose ratio is then first / build, so that above 1 is still slower).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys


def run(program, args):
    command = [program, "--benchmark_format=json", f"--benchmark_repetitions={args.repetitions}",
               "--benchmark_report_aggregates_only=false"]
    if args.filter:
        command.append(f"--benchmark_filter={args.filter}")
    if args.min_time:
        command.append(f"--benchmark_min_time={args.min_time}")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    if args.env:
        env.update(dict(e.split("=", 1) for e in args.env))
    out = subprocess.run(command, env=env, capture_output=True, text=True, check=False)
    try:
        report = json.loads(out.stdout)
    except json.JSONDecodeError:
        sys.exit(f"{program}: no report\n{out.stderr[-2000:]}")
    values = {}
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        for counter in args.counter.split(",") if args.counter else [""]:
            value = b.get(counter) if counter else b["real_time"]
            if value is not None:
                values.setdefault(f"{name} {counter}".strip(), []).append(float(value))
    return {name: statistics.median(v) for name, v in values.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--filter", default="")
    parser.add_argument("--min-time", default="")
    parser.add_argument("--counter", default="")
    parser.add_argument("--higher-is-better", action="store_true")
    parser.add_argument("--env", action="append", help="NAME=VALUE for the programs")
    parser.add_argument("builds", nargs="+", help="NAME=PROGRAM")
    args = parser.parse_args()
    builds = [tuple(b.split("=", 1)) for b in args.builds]
    figures = {name: {} for name, _ in builds}
    loads = []
    for r in range(args.rounds):
        order = builds if r % 2 == 0 else list(reversed(builds))
        loads.append(os.getloadavg()[0])
        for name, program in order:
            for bench, value in run(program, args).items():
                figures[name].setdefault(bench, []).append(value)
        print(f"round {r + 1} done (load {loads[-1]:.1f})", file=sys.stderr, flush=True)
    print(f"load average over the rounds: {min(loads):.1f} to {max(loads):.1f}")
    first = builds[0][0]
    for bench in figures[first]:
        base = figures[first][bench]
        text = f"{bench}: {first} {statistics.median(base):.6g}"
        for name, _ in builds[1:]:
            mine = figures[name].get(bench)
            if not mine or len(mine) != len(base):
                text += f"; {name} missing"
                continue
            ratios = [(b / m) if args.higher_is_better else (m / b) for m, b in zip(mine, base)]
            text += (f"; {name} {statistics.median(mine):.6g}, ratio {statistics.median(ratios):.3f}"
                     f" ({min(ratios):.3f} to {max(ratios):.3f})")
        print(text)


if __name__ == "__main__":
    main()
