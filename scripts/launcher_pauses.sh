#!/bin/bash
# The launcher's longest pause in drawing in its first seconds: starts the game's
# program (default build/app/quenlow_game) on the sample game under a virtual X display
# of its own, times every picture the launcher shows (a wrapper of SDL_GL_SwapWindow
# preloaded into it; the sample game of its build folder), and prints the longest gap between two pictures within SECONDS
# (default 2.5) of the first, and when the news page was shown. Run it pinned, as
#   taskset -c 0,1 scripts/launcher_pauses.sh [program] [seconds]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/app/quenlow_game}
seconds=${2:-2.5}
work=$(mktemp -d)
poller=
trap 'kill $xvfb $poller 2>/dev/null || true; rm -rf "$work"' EXIT
cat > "$work/swaps.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static FILE* out;
void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    if (!out) out = fopen(getenv("SWAP_TIMES"), "w");
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    fprintf(out, "%ld.%09ld\n", (long)t.tv_sec, t.tv_nsec);
    fflush(out);
}
C
cc -shared -fPIC -O2 -o "$work/swaps.so" "$work/swaps.c" -ldl
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
home="$work/home"
# The network question of a first start is answered beforehand (no network): the
# launcher opens at once, as on every later start, and it is the launcher that is timed.
settings="$home/config/HalvessaWorks/ostralim_20_trial"
mkdir -p "$settings"
printf '%s\n' '"ConnectNetwork"=dword:00000000' '"AutoUpdate"=dword:00000000' > "$settings/main.reg"
start=$(date +%s.%N)
log="$home/data/HalvessaWorks/ostralim_20_trial/ostralim_20.log"
# When the page is shown, on the clock of the pictures' times (the log has no times).
python3 -c '
import sys, time
log, out, end = sys.argv[1], sys.argv[2], time.monotonic() + 120
while time.monotonic() < end:
    try:
        if "news page is shown" in open(log, errors="replace").read():
            open(out, "w").write("%.6f\n" % time.monotonic())
            break
    except OSError:
        pass
    time.sleep(0.005)
' "$log" "$work/page" &
poller=$!
env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QUENLOW_TRACE=1 \
  QUENLOW_PROGRAM_DIR="$(dirname "$(dirname "$program")")/game" SWAP_TIMES="$work/swaps" LD_PRELOAD="$work/swaps.so" \
  "$program" >/dev/null 2>&1 &
game=$!
deadline=$(( $(date +%s) + 120 ))
until grep -q "news page is" "$log" 2>/dev/null && [ "$(wc -l < "$work/swaps" 2>/dev/null || echo 0)" -gt 2 ] &&
  awk -v s="$seconds" 'NR==1{a=$1} END{exit !($1-a > s)}' "$work/swaps"; do
  [ "$(date +%s)" -lt "$deadline" ] || { echo "the launcher did not draw for $seconds s" >&2; break; }
  sleep 0.2
done
kill $game 2>/dev/null || true
wait $game 2>/dev/null || true
awk -v s="$seconds" 'NR==1{first=$1; last=$1; next} $1-first<=s {gap=$1-last; if (gap>max) {max=gap; at=last-first} last=$1}
  END {printf "pictures in %.1f s: %d; longest pause %.3f s, from %.3f s", s, NR, max, at}' "$work/swaps"
awk -v page="$(cat "$work/page" 2>/dev/null)" 'NR==1 {first=$1}
  END {if (page != "") printf "; the page shown at %.3f s\n", page-first; else print "; no page shown"}' "$work/swaps"
