// A save point and a slot write of the sample dungeon's saved game: the variables
// chunk and the document built into the save image, then packed and written through
// a flushed temporary beside the slot file.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "engine/script/game_variables.h"
#include "olib/file_ids.h"
#include "olib/tagged_writer.h"
#include "system/game_save.h"
#include "tests/support/sandbox.h"

namespace {

namespace sys = quenlow::system;

// The game data of the sample, with the running battle's document as the replay of
// the sample dungeon recorded it.
class SampleSave {
public:
    SampleSave() {
        InstallFileIdTables();
        std::ifstream in(QUENLOW_REPLAY_BATTLE, std::ios::binary);
        battle_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        quenlow::data::game_data_hooks::write_battle_backup = [this](quenlow::tagged_writer_t& root) {
            root.put_string("document");
            root.put_binary(battle_.data(), battle_.size());
            return true;
        };
        for (int i = 0; i < 40; ++i) SetNamedVar("Var" + std::to_string(i), i);
    }
    ~SampleSave() { quenlow::data::game_data_hooks::write_battle_backup = nullptr; }
    size_t document_size() const { return battle_.size(); }

private:
    testing_support::Sandbox sandbox_;
    std::vector<uint8_t> battle_;
};

void BM_SavePoint(benchmark::State& state) {
    SampleSave sample;
    for (auto _ : state) benchmark::DoNotOptimize(sys::BuildGameSave("bench", "top", false, false, false, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.document_size()));
}
BENCHMARK(BM_SavePoint)->Unit(benchmark::kMicrosecond);

void BM_SlotWrite(benchmark::State& state) {
    SampleSave sample;
    sys::BuildGameSave("bench", "top", false, false, false, 0);
    for (auto _ : state) benchmark::DoNotOptimize(sys::SaveGameData(sys::kSaveCommandFirst, false, true));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.document_size()));
}
BENCHMARK(BM_SlotWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
