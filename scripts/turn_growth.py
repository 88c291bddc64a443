#!/usr/bin/env python3
"""How a benchmark's time grows from one size to another, for several builds in one sitting.

Each round runs every build's program once (the builds take turns, their order reversed
every other round), with the two sizes' repetitions interleaved at random, so that a drift
of the machine's speed within a run weighs on both sizes alike. Printed per round and over
the rounds: each build's medians at both sizes, their ratio, and the ratio per unit of work
where the benchmark counts it (a user counter, "strikes" unless told).

    taskset -c 13,14 scripts/turn_growth.py --rounds 8 \\
        base=/other/build/bench/olib_bench main=build/bench/olib_bench
"""
import argparse
import json
import os
import statistics
import subprocess
import sys


def run(program, args):
    sizes = "|".join(str(s) for s in (args.small, args.large))
    command = [program, "--benchmark_format=json", f"--benchmark_filter={args.benchmark}/({sizes})$",
               f"--benchmark_repetitions={args.repetitions}", f"--benchmark_min_time={args.min_time}",
               "--benchmark_enable_random_interleaving=true"]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    out = subprocess.run(command, env=env, capture_output=True, text=True, check=False)
    try:
        report = json.loads(out.stdout)
    except json.JSONDecodeError:
        sys.exit(f"{program}: no report\n{out.stderr[-2000:]}")
    times, work = {}, {}
    for b in report["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        size = int(b["run_name"].rsplit("/", 1)[1])
        times.setdefault(size, []).append(b["real_time"])
        if args.work in b:
            work[size] = b[args.work]
    if set(times) != {args.small, args.large}:
        sys.exit(f"{program}: {args.benchmark} has no runs at {args.small} and {args.large}")
    small, large = statistics.median(times[args.small]), statistics.median(times[args.large])
    per_work = None
    if args.small in work and args.large in work and work[args.small] > 0:
        per_work = (large / work[args.large]) / (small / work[args.small])
    return small, large, large / small, per_work


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+", help="NAME=PROGRAM")
    parser.add_argument("--benchmark", default="BM_BattleTurnInTurnOrderInFours")
    parser.add_argument("--small", type=int, default=64)
    parser.add_argument("--large", type=int, default=256)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--repetitions", type=int, default=30)
    parser.add_argument("--min-time", default="0.05")
    parser.add_argument("--work", default="strikes", help="the counter of a run's work")
    args = parser.parse_args()
    builds = [b.split("=", 1) for b in args.builds]
    if any(len(b) != 2 for b in builds):
        sys.exit("each build is NAME=PROGRAM")
    results = {name: [] for name, _ in builds}
    for r in range(args.rounds):
        for name, program in builds if r % 2 == 0 else builds[::-1]:
            results[name].append(run(program, args))
        line = "  ".join(f"{n} {results[n][-1][0]:.3f}->{results[n][-1][1]:.3f} ({results[n][-1][2]:.2f})"
                         for n, _ in builds)
        print(f"round {r + 1} load {os.getloadavg()[0]:.1f}: {line}", flush=True)
    for name, _ in builds:
        rows = results[name]
        ratios = sorted(x[2] for x in rows)
        text = (f"{name}: {args.small} {statistics.median(x[0] for x in rows):.3f} ms, {args.large} "
                f"{statistics.median(x[1] for x in rows):.3f} ms, {args.large}/{args.small} median "
                f"{statistics.median(ratios):.3f} ({ratios[0]:.2f} to {ratios[-1]:.2f})")
        per_work = sorted(x[3] for x in rows if x[3] is not None)
        if per_work:
            text += f", per {args.work} {statistics.median(per_work):.3f} ({per_work[0]:.2f} to {per_work[-1]:.2f})"
        print(text)


if __name__ == "__main__":
    main()
