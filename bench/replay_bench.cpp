// The sample dungeon played from a recorded key script without drawing: the CPU time
// the game's process spends on one battle frame (update only, no rasterisation). Two
// runs of the same script that end at different frames are timed, and their
// difference over the frames between them is the cost of a frame, so loading and
// start-up drop out. The game runs in a sandbox of its own, headless.
//
// The second benchmark leaves the heroine standing in the dungeon, drawn and paced
// to the display as in play: the CPU time per second of standing idle (1.0 would
// be a whole core), again as the difference of a short and a long run. The third
// plays the whole road of the sample game (the road test's script).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/game_run.h"
#include "tests/support/sandbox.h"

namespace {

constexpr int kFirstEnd = 300;
constexpr int kRuns = 3;  // each end of a long run is run this often; the least time counts

// The script: seeded, undrawn, from frame 250 on walking a few cells in turn in each
// direction (a hold of 70 frames) and striking once between walks, until `end`.
std::string Script(int end) {
    std::string script = "seed 1\nnodraw\n";
    const char* keys[] = {"right", "down", "left", "up"};
    for (int frame = 250, i = 0; frame < end; frame += 120, ++i) {
        script += std::to_string(frame) + " press " + keys[i % 4] + " 70\n";
        script += std::to_string(frame + 90) + " press return 4\n";
    }
    return script + std::to_string(end) + " end\n";
}

double RunGameWith(std::vector<std::string> own, long* peak_kb = nullptr) {
    return bench::RunGameWith(QUENLOW_GAME_PROGRAM, QUENLOW_SAMPLE_GAME, std::move(own), peak_kb);
}

// The CPU seconds (user and system) of one replay, negative when it failed.
double RunGame(testing_support::Sandbox& sandbox, int end) {
    const std::string name = "replay" + std::to_string(end) + ".txt";
    sandbox.WriteFile(name, Script(end));
    return RunGameWith({"QUENLOW_REPLAY=" + sandbox.root() + name, "QUENLOW_REPLAY_OUT=" + sandbox.root()});
}

// The argument is the later end; a short one (run once with the tests) only shows
// that the measure still works.
void BM_ReplayBattleFrame(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    const int last_end = static_cast<int>(state.range(0));
    const int runs = last_end >= 1000 ? kRuns : 1;
    for (auto _ : state) {
        // Start-up costs vary from run to run by more than a few hundred frames do:
        // the least of several runs is the steadiest figure.
        double first = 1e300, last = 1e300;
        for (int run = 0; run < runs; ++run) {
            first = std::min(first, RunGame(sandbox, kFirstEnd));
            last = std::min(last, RunGame(sandbox, last_end));
        }
        if (first < 0.0 || last < 0.0) {
            state.SkipWithError("the game did not run the replay to its end");
            return;
        }
        const double per_frame = (last - first) / (last_end - kFirstEnd);
        state.SetIterationTime(per_frame);
        state.counters["cpu_ms_per_frame"] = per_frame * 1e3;
    }
}
BENCHMARK(BM_ReplayBattleFrame)
    ->Arg(4300)
    ->Arg(400)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Standing idle in the dungeon, drawn and paced to the display (60 Hz headless).
void BM_IdleSecond(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    constexpr int kShortFrames = 600, kLongFrames = 1200;  // the dungeon is shown well before the first
    const auto run = [](int frames) {
        return RunGameWith(
            {"QUENLOW_CLOSE_AFTER_FRAMES=" + std::to_string(frames), "QUENLOW_SAMPLE_DIRECT=1"});
    };
    for (auto _ : state) {
        const double first = run(kShortFrames), last = run(kLongFrames);
        if (first < 0.0 || last < 0.0) {
            state.SkipWithError("the game did not run to its close");
            return;
        }
        // The frames between the two closes are paced to 60 Hz: their seconds of play.
        // (Wall time would carry the start-up's own variation.)
        const double cpu_per_second = (last - first) / ((kLongFrames - kShortFrames) / 60.0);
        state.SetIterationTime(cpu_per_second);
        state.counters["cpu_s_per_idle_s"] = cpu_per_second;
    }
}
BENCHMARK(BM_IdleSecond)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole road of the sample game, from the title to the title again, played by
// the road test's script, which draws only where a screen reads keys or a picture is
// taken: the CPU time per frame of its busiest stage (the stages are the script's;
// each one's cost comes from the CPU time its log line carries) and the peak resident
// memory of the run.
void BM_Road(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    for (auto _ : state) {
        long peak_kb = 0;
        const double cpu =
            RunGameWith({"QUENLOW_REPLAY=" QUENLOW_ROAD_SCRIPT, "QUENLOW_REPLAY_OUT=" + sandbox.root(),
                         "QUENLOW_SAMPLE_TITLE=1", "QUENLOW_SAMPLE_FIELD=1", "QUENLOW_SAMPLE_STAIRS=1",
                         "QUENLOW_SAMPLE_SHOP=1", "QUENLOW_SAMPLE_GEAR=1", "QUENLOW_SAMPLE_BARN=1",
                         "QUENLOW_SAMPLE_REST=1"},
                        &peak_kb);
        if (cpu < 0.0) {
            state.SkipWithError("the game did not play the road to its end");
            return;
        }
        const std::vector<bench::stage_mark_t> marks =
            bench::ReadStageMarks(sandbox.documents() + "HalvessaWorks/ostralim_20_trial/ostralim_20.log");
        if (marks.size() < 2) {
            state.SkipWithError("the log holds no stages");
            return;
        }
        double busiest = 0;
        std::string name;
        for (size_t i = 0; i + 1 < marks.size(); ++i) {
            const double frames = marks[i + 1].frame - marks[i].frame;
            const double per_frame = frames > 0 ? (marks[i + 1].cpu - marks[i].cpu) / frames : 0;
            if (per_frame > busiest) busiest = per_frame, name = marks[i].stage;
        }
        state.SetIterationTime(busiest);
        state.SetLabel("busiest stage " + name);
        state.counters["cpu_ms_per_frame"] = busiest * 1e3;
        state.counters["frames"] = marks.back().frame;
        state.counters["cpu_s"] = cpu;
        state.counters["peak_rss_mb"] = static_cast<double>(peak_kb) / 1024.0;
    }
}
BENCHMARK(BM_Road)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
