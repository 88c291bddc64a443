#!/usr/bin/env python3
"""The speed figures of a build against older ones, in one sitting, one after another.

Runs, each pinned to the same cores (taskset) and each with old and new alternating:
  1. the battle's update frame against FRAME_OLD (scripts/battle_frame_pairs.py);
  2. the battle turn's growth from 64 to 256 enemies (scripts/turn_growth.py);
  3. the tagged format against msgpack (olib_bench BM_TaggedVsMsgpack, its speed_ratio
     counters, median over the repetitions);
  4. the launcher's page and longest pause against OLD (scripts/launcher_pauses.sh,
     old and new in turn);
  5. the title's cursor links against OLD (title_bench BM_TitleCursorLinks);
  6. the dungeon with every field pass on against OLD (field_bench BM_CaveFrameEveryPass).
Each one's whole output goes to OUT/<n>_<name>.txt, and a summary to standard output and
OUT/summary.txt. A build is a folder with app/quenlow_game, bench/ (olib_bench,
title_bench, field_bench) and game/ (the sample game), as a build folder has; nothing
else should run on the machine meanwhile, and no build.

    scripts/speed_sitting.py --cpus 13,14 --frame-old /ref/a/build --old /ref/b/build build out
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(pin, command, out_path):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    with open(out_path, "w", encoding="utf-8") as out:
        subprocess.run(["taskset", "-c", pin] + command, stdout=out, stderr=subprocess.STDOUT, env=env,
                       check=False)
    with open(out_path, encoding="utf-8") as f:
        return f.read()


def last_line(text, starts=""):
    lines = [line for line in text.splitlines() if line.startswith(starts)]
    return lines[-1] if lines else "(no figure; see the output)"


def pair_lines(text):
    return [line for line in text.splitlines() if re.match(r"BM_\S+: ", line)]


def launcher_summary(rows):
    # rows: (build, output line) in the order they ran
    figures = {}
    for build, line in rows:
        page = re.search(r"the page shown at ([0-9.]+) s", line)
        pause = re.search(r"longest pause ([0-9.]+) s", line)
        if page and pause:
            figures.setdefault(build, []).append((float(page.group(1)), float(pause.group(1))))
    text = []
    for build in ("old", "new"):
        got = figures.get(build, [])
        if not got:
            text.append(f"{build}: no figure; see the output")
            continue
        pages = [p for p, _ in got]
        pauses = [q for _, q in got]
        text.append(f"{build}: page shown at {min(pages):.3f} to {max(pages):.3f} s (median "
                    f"{statistics.median(pages):.3f}), longest pause {min(pauses):.3f} to {max(pauses):.3f} s")
    old, new = figures.get("old", []), figures.get("new", [])
    if old and new and len(old) == len(new):
        ratios = [n[0] / o[0] for o, n in zip(old, new) if o[0] > 0]
        if ratios:
            text.append(f"new page against old, pair by pair: median {statistics.median(ratios):.3f}")
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cpus", default="0,1", help="the cores every program is pinned to")
    parser.add_argument("--frame-old", required=True, help="the build the battle frame is compared with")
    parser.add_argument("--old", required=True, help="the build the launcher, title and dungeon are compared with")
    parser.add_argument("--launcher-pairs", type=int, default=6)
    parser.add_argument("new", help="the build measured")
    parser.add_argument("out", help="the folder for the outputs")
    args = parser.parse_args()
    for build in (args.new, args.frame_old, args.old):
        if not os.path.isfile(os.path.join(build, "app", "quenlow_game")):
            sys.exit(f"{build}: no app/quenlow_game")
    os.makedirs(args.out, exist_ok=True)
    new, old = os.path.abspath(args.new), os.path.abspath(args.old)
    scripts = os.path.join(ROOT, "scripts")
    summary = [f"start {time.strftime('%H:%M:%S')}, load {os.getloadavg()[0]:.1f}, cores {args.cpus}"]

    def step(n, name, command):
        text = run(args.cpus, command, os.path.join(args.out, f"{n}_{name}.txt"))
        print(f"{n} {name} done {time.strftime('%H:%M:%S')}", file=sys.stderr, flush=True)
        return text

    text = step(1, "battle_frame", [sys.executable, os.path.join(scripts, "battle_frame_pairs.py"), "--rounds", "8",
                                    f"old={os.path.abspath(args.frame_old)}", f"new={new}"])
    summary += ["1. battle update frame", "   " + last_line(text, "old:"), "   " + last_line(text, "new:")]

    text = step(2, "turn_growth", [sys.executable, os.path.join(scripts, "turn_growth.py"), "--rounds", "8",
                                   f"new={new}/bench/olib_bench"])
    summary += ["2. turn growth, 64 to 256 enemies", "   " + last_line(text, "new:")]

    text = step(3, "tagged", [f"{new}/bench/olib_bench", "--benchmark_filter=BM_TaggedVsMsgpack",
                              "--benchmark_repetitions=8", "--benchmark_report_aggregates_only=true"])
    summary.append("3. tagged against msgpack, speed_ratio medians")
    for line in text.splitlines():
        ratio = re.search(r"speed_ratio=([0-9.]+)", line)
        if line.startswith("BM_") and "_median" in line and ratio:
            summary.append(f"   {line.split()[0].replace('_median', '')}: {float(ratio.group(1)):.3f}")

    rows = []
    with open(os.path.join(args.out, "4_launcher.txt"), "w", encoding="utf-8") as out:
        for _ in range(args.launcher_pairs):
            for build, root in (("old", old), ("new", new)):
                got = subprocess.run(["taskset", "-c", args.cpus, os.path.join(scripts, "launcher_pauses.sh"),
                                      os.path.join(root, "app", "quenlow_game")], capture_output=True, text=True,
                                     check=False)
                line = (got.stdout.strip().splitlines() or [got.stderr.strip()[-300:]])[-1]
                out.write(f"{build} {line}\n")
                rows.append((build, line))
    print(f"4 launcher done {time.strftime('%H:%M:%S')}", file=sys.stderr, flush=True)
    summary += ["4. launcher"] + ["   " + line for line in launcher_summary(rows)]

    text = step(5, "title", [sys.executable, os.path.join(scripts, "bench_pairs.py"), "--rounds", "6", "--filter",
                             "BM_TitleCursorLinks", f"old={old}/bench/title_bench", f"new={new}/bench/title_bench"])
    summary += ["5. title cursor links, new against old"] + ["   " + line for line in pair_lines(text)]

    text = step(6, "cave", [sys.executable, os.path.join(scripts, "bench_pairs.py"), "--rounds", "8", "--filter",
                            "BM_CaveFrameEveryPass", f"old={old}/bench/field_bench", f"new={new}/bench/field_bench"])
    summary += ["6. dungeon with every field pass, new against old"] + ["   " + line for line in pair_lines(text)]

    summary.append(f"end {time.strftime('%H:%M:%S')}, load {os.getloadavg()[0]:.1f}")
    with open(os.path.join(args.out, "summary.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(summary) + "\n")
    print("\n".join(summary))


if __name__ == "__main__":
    main()
