#!/usr/bin/env python3
"""The battle's update frame (as bench/replay_bench.cpp's BM_ReplayBattleFrame times it)
of several builds of the game's program, in one sitting, in alternating rounds.

Each round runs every build at the short end and at the long end of the same seeded
key script, undrawn, a few times each (the least CPU time of each end counts, as the
benchmark does), and takes (long end - short end) / frames between them; the builds take turns, and their order is reversed every
other round, so a drift of the machine's speed weighs on all alike. Printed: each
build's median, least and greatest per-frame figure, and against the first build the
median and range of the round-by-round ratios, with the load average at each round.

    taskset -c 13,14 scripts/battle_frame_pairs.py --rounds 8 old=/path/build base=/other/build

A build is a folder with app/quenlow_game and game/ (the sample game), or
NAME=PROGRAM:SAMPLE_DIR.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

FIRST_END = 300


def script(end):
    lines = ["seed 1", "nodraw"]
    keys = ["right", "down", "left", "up"]
    frame, i = 250, 0
    while frame < end:
        lines.append(f"{frame} press {keys[i % 4]} 70")
        lines.append(f"{frame + 90} press return 4")
        frame += 120
        i += 1
    lines.append(f"{end} end")
    return "\n".join(lines) + "\n"


def run(program, sample, end):
    """The CPU seconds (user and system) of one replay, None when it failed."""
    root = tempfile.mkdtemp(prefix="battle-frame-")
    try:
        for sub in ("documents", "config", "temp"):
            os.makedirs(os.path.join(root, sub))
        path = os.path.join(root, "replay.txt")
        with open(path, "w") as f:
            f.write(script(end))
        env = dict(os.environ, QUENLOW_PROGRAM_DIR=sample, XDG_DATA_HOME=os.path.join(root, "documents"),
                   XDG_CONFIG_HOME=os.path.join(root, "config"), TMPDIR=os.path.join(root, "temp"),
                   SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", QUENLOW_REPLAY=path,
                   QUENLOW_REPLAY_OUT=root + "/")
        child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            return None
        return usage.ru_utime + usage.ru_stime
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--end", type=int, default=4300, help="the long run's last frame")
    parser.add_argument("--runs", type=int, default=3, help="runs of each end per round; the least counts")
    parser.add_argument("builds", nargs="+", help="NAME=BUILD_DIR or NAME=PROGRAM:SAMPLE_DIR")
    args = parser.parse_args()
    builds = []
    for b in args.builds:
        name, _, where = b.partition("=")
        if ":" in where:
            program, sample = where.split(":", 1)
        else:
            program, sample = os.path.join(where, "app", "quenlow_game"), os.path.join(where, "game")
        builds.append((name, program, sample))
    figures = {name: [] for name, _, _ in builds}
    loads = []
    for r in range(args.rounds):
        order = builds if r % 2 == 0 else list(reversed(builds))
        loads.append(os.getloadavg()[0])
        line = []
        for name, program, sample in order:
            firsts = [run(program, sample, FIRST_END) for _ in range(args.runs)]
            lasts = [run(program, sample, args.end) for _ in range(args.runs)]
            if None in firsts or None in lasts:
                sys.exit(f"{name}: the game did not run the replay to its end")
            per_frame = (min(lasts) - min(firsts)) / (args.end - FIRST_END) * 1e3
            figures[name].append(per_frame)
            line.append(f"{name} {per_frame:.4f}")
        print(f"round {r + 1} (load {loads[-1]:.1f}): " + ", ".join(line) + " ms", flush=True)
    print(f"load average over the rounds: {min(loads):.1f} to {max(loads):.1f}")
    first = builds[0][0]
    for name, _, _ in builds:
        f = figures[name]
        text = f"{name}: median {statistics.median(f):.4f} ms (least {min(f):.4f}, greatest {max(f):.4f})"
        if name != first:
            ratios = [a / b for a, b in zip(f, figures[first])]
            text += (f"; against {first}: median ratio {statistics.median(ratios):.3f}"
                     f" ({min(ratios):.3f} to {max(ratios):.3f})")
        print(text)


if __name__ == "__main__":
    main()
