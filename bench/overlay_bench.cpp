// What a frame costs the game's program under the top-level menus and the camp,
// against the screens behind them: the title alone and the load screen over it
// ("Continue"), then the first floor of the dungeon alone, the camp's menu over it,
// the system menu over the floor and the save screen the menu opens. Each screen is
// timed over a run of drawn frames between two stage marks of a replay (the CPU time
// of the frames between the marks over their count), so start-up and loading drop
// out; two runs of the game give all six.
//
// The argument is the frames timed per screen. QUENLOW_BENCH_GAME names another
// build of the game's program to time instead (the one built beside it otherwise),
// so that two builds can be set side by side in one sitting.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/game_run.h"
#include "tests/support/sandbox.h"

namespace {

const char* GameProgram() {
    const char* other = std::getenv("QUENLOW_BENCH_GAME");
    return other && *other ? other : QUENLOW_GAME_PROGRAM;
}

// `frames` drawn frames of the screen on top, named `process`, between the stage
// marks "<name>_start" and "<name>_end". The frames before the first mark are drawn
// too: a screen that has just opened settles in them.
std::string Timed(const std::string& name, const char* process, int frames) {
    return "30 draw on\nstage " + name + "_start\nwait process " + process + "\n" + std::to_string(frames) +
           " draw on\nstage " + name + "_end\nwait process " + process + "\n";
}

// The title, then "Continue" (Down twice and Enter, key messages as the title reads
// them) opens the load screen over it.
std::string TitleScript(int frames) {
    return "seed 1\nstage title\nwait 900 log trial: the title is shown\n" + Timed("title", "Title", frames) +
           "10 vkey down\n20 vkey down\n40 vkey return\nstage load_open\nwait 300 log title: Continue\n" +
           Timed("load_over_title", "SystemMenu", frames) + "10 end\n";
}

// Straight into the dungeon with saving allowed; the menu key (once the floor takes
// keys) opens the camp over the first floor and Escape closes it; the system menu
// command opens the menu over the floor, and Enter on its first entry the save screen.
std::string DungeonScript(int frames) {
    return "seed 1\n1 flag 1 1\nstage floor\nwait 1800 log dungeon: floor Quiet Cave 1F\n" +
           Timed("floor", "Battle", frames) +
           "1 draw off\n400 press space 4\nstage camp_open\nwait 120 process Camp\n" +
           Timed("camp", "Camp", frames) + "1 press escape 4\nstage floor_again\nwait 120 process Battle\n" +
           "1 command 41020\nstage menu_open\nwait 120 process SystemMenu\n" +
           Timed("system_menu", "SystemMenu", frames) + "1 press return 4\n" +
           Timed("save_screen", "SystemMenu", frames) + "10 end\n";
}

// The milliseconds per frame of each timed screen of one run, by name; empty when
// the run failed.
std::map<std::string, double> RunAndTime(const std::string& script, std::vector<std::string> env) {
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("script.txt", script);
    env.push_back("QUENLOW_REPLAY=" + sandbox.root() + "script.txt");
    env.push_back("QUENLOW_REPLAY_OUT=" + sandbox.root());
    std::map<std::string, double> ms;
    if (bench::RunGameWith(GameProgram(), QUENLOW_SAMPLE_GAME, env) < 0.0) return ms;
    const std::vector<bench::stage_mark_t> marks =
        bench::ReadStageMarks(sandbox.documents() + "HalvessaWorks/ostralim_20_trial/ostralim_20.log");
    std::map<std::string, bench::stage_mark_t> starts;
    for (const bench::stage_mark_t& mark : marks) {
        const size_t cut = mark.stage.rfind('_');
        if (cut == std::string::npos) continue;
        const std::string screen = mark.stage.substr(0, cut), end = mark.stage.substr(cut + 1);
        if (end == "start") starts[screen] = mark;
        const auto start = starts.find(screen);
        if (end == "end" && start != starts.end() && mark.frame > start->second.frame)
            ms[screen] = (mark.cpu - start->second.cpu) / (mark.frame - start->second.frame) * 1e3;
    }
    return ms;
}

void BM_OverlayFrames(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::map<std::string, double> ms = RunAndTime(TitleScript(frames), {"QUENLOW_SAMPLE_TITLE=1"});
        const std::map<std::string, double> dungeon =
            RunAndTime(DungeonScript(frames), {"QUENLOW_SAMPLE_DIRECT=1"});
        ms.insert(dungeon.begin(), dungeon.end());
        for (const char* screen :
             {"title", "load_over_title", "floor", "camp", "system_menu", "save_screen"}) {
            if (!ms.count(screen)) {
                state.SkipWithError((std::string("the replay did not time ") + screen).c_str());
                return;
            }
            state.counters[std::string(screen) + "_ms"] = ms[screen];
        }
    }
}
// One iteration lasts well over the least time of a benchmark: each size runs once.
// The figures are the counters (milliseconds per frame), not the iteration's time.
BENCHMARK(BM_OverlayFrames)->Arg(8)->Arg(256)->Unit(benchmark::kSecond);

}  // namespace
