// Evaluating an articulated figure: a 60-part figure (a tree of parts, each with
// position, rotation, scale, alpha, priority, cell and hide keys) stepped through
// 1,000 frames per iteration, every frame evaluated. "parts_per_second" is the rate.
#include <benchmark/benchmark.h>

#include <string>

#include "olib/file_ids.h"
#include "puppet/articulated/articulated.h"
#include "tests/support/sandbox.h"

namespace {

constexpr int kParts = 60;
constexpr int kFrames = 1000;

// The value is inserted as raw markup, so callers can pass nested elements such as a cell's mapId
// and name as well as plain numbers.
std::string Key(int time, const std::string& value, const char* ip = "linear") {
    return "<key time=\"" + std::to_string(time) + "\" ipType=\"" + ip + "\"><value>" + value +
           "</value></key>";
}

std::string Attr(const char* tag, const std::string& keys) {
    return std::string("<attribute tag=\"") + tag + "\">" + keys + "</attribute>";
}

// Keys every 25 frames, so that most frames interpolate.
std::string Ramp(const char* tag, int part, float scale) {
    // The bound is inclusive, giving 41 keys from 0 to 1000, so the last frame has a key too.
    // Values cycle through seven steps shifted by the part number: part 2 at time 50 with scale 15
    // gets (2 + 2) % 7 = 4, so 60. Keys at odd multiples of 25 are bezier, the others linear.
    std::string keys;
    for (int t = 0; t <= kFrames; t += 25)
        keys += Key(t, std::to_string(scale * static_cast<float>((t / 25 + part) % 7)),
                    t % 50 ? "bezier" : "linear");
    return Attr(tag, keys);
}

// Each part other than the root hangs under (i - 1) / 3, so parts 1 to 3 belong to part 0 and 4 to
// 6 to part 1. A parent's index is always lower than its child's.
std::string Figure() {
    std::string parts, animes;
    for (int i = 0; i < kParts; ++i) {
        const std::string name = "p" + std::to_string(i);
        parts +=
            "<value><name>" + name + "</name><arrayIndex>" + std::to_string(i) +
            "</arrayIndex><parentIndex>" + std::to_string(i == 0 ? -1 : (i - 1) / 3) +
            "</parentIndex><type>normal</type><alphaBlendType>mix</alphaBlendType><show>1</show></value>";
        // The cell changes once, at frame 500, to the next of the four names, which must exist in
        // the cell map written by the benchmark. Priorities repeat every five parts, so the sort
        // by priority meets many ties.
        animes +=
            "<partAnime><partName>" + name + "</partName><attributes>" +
            Attr("CELL",
                 Key(0, "<mapId>0</mapId><name>c" + std::to_string(i % 4) + "</name>", "none") +
                     Key(500, "<mapId>0</mapId><name>c" + std::to_string((i + 1) % 4) + "</name>", "none")) +
            Ramp("POSX", i, 3) + Ramp("POSY", i, 2) + Ramp("ROTZ", i, 15) + Ramp("SCLX", i, 0.1f) +
            Ramp("ALPH", i, 0.15f) + Attr("PRIO", Key(0, std::to_string(i % 5))) +
            Attr("HIDE", Key(0, "0", "none")) + "</attributes></partAnime>";
    }
    return "<SpriteStudioAnimePack><name>figure</name><settings><sortMode>prio</sortMode></"
           "settings><Model><partList>" +
           parts +
           "</partList></Model><cellmapNames><value>cells.ssce</value></cellmapNames><animeList><anime><name>"
           "move</name><settings><fps>60</fps><frameCount>" +
           std::to_string(kFrames) + "</frameCount></settings><partAnimes>" + animes +
           "</partAnimes></anime></animeList></SpriteStudioAnimePack>";
}

void BM_EvaluateFigure1000Frames(benchmark::State& state) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    // The project refers to the cell map and the animation by file name, so all three files are
    // written before Create is called.
    sandbox.WriteFile(
        "program/articulated/figure.sspj",
        "<SpriteStudioProject><cellmapNames><value>cells.ssce</value></cellmapNames><animepackNames>"
        "<value>figure.ssae</value></animepackNames></SpriteStudioProject>");
    std::string cells;
    // Cells lie side by side in one row: c2 starts at "32 0".
    for (int i = 0; i < 4; ++i)
        cells += "<cell><name>c" + std::to_string(i) + "</name><pos>" + std::to_string(i * 16) +
                 " 0</pos><size>16 16</size></cell>";
    sandbox.WriteFile("program/articulated/cells.ssce",
                      "<SpriteStudioCellMap><name>cells</name><imagePath>cells.png"
                      "</imagePath><cells>" +
                          cells + "</cells></SpriteStudioCellMap>");
    sandbox.WriteFile("program/articulated/figure.ssae", Figure());
    auto figure = quenlow::articulated::CArticulated::Create("figure");
    if (!figure) {
        state.SkipWithError("the figure did not load");
        return;
    }
    // This zero-length step stays outside the timed loop, so any work done on the first update is
    // not counted.
    figure->Update(0);
    int64_t parts = 0;
    for (auto _ : state) {
        // An iteration advances 1000 frames of 1/60 s, about 16.7 s and the frame count declared
        // in the animation. The figure is not rewound between iterations.
        for (int f = 0; f < kFrames; ++f) {
            figure->Update(1.0 / 60);
            figure->Evaluate();
            // Counting the states actually present keeps the rate tied to the figure that was
            // loaded, not to kParts.
            parts += static_cast<int64_t>(figure->part_states().size());
            benchmark::DoNotOptimize(figure->draw_list().data());
        }
    }
    state.counters["parts_per_second"] =
        benchmark::Counter(static_cast<double>(parts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateFigure1000Frames)->Unit(benchmark::kMillisecond);

}  // namespace
