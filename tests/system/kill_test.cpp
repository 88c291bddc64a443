// Crash safety: a child process writes slots, the global data file and copies in a
// loop and is killed at seeded moments; every slot must still load its previous or
// its new save, and the start-up clean-up must leave no temporary behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "engine/script/game_variables.h"
#include "olib/file.h"
#include "system/slot_copy.h"
#include "tests/system/save_fixture.h"

namespace kill_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

// The slots the child writes: three manual ones, a copy of slot 0, a swapped pair.
constexpr int32_t kWritten[] = {0, 1, 2};
constexpr int32_t kCopy = 5, kSwapA = 6, kSwapB = 7;

// The generation a slot file holds, -1 when it does not read whole.
int64_t Generation(int32_t slot_or_file, bool file_number = false) {
    sys::SaveImage image;
    const std::wstring path =
        file_number ? sys::FileNumberPath(slot_or_file, L".dat") : sys::SlotFilePath(slot_or_file, L".dat");
    NamedVarMap variables;
    if (!sys::ReadSaveImage(path, image) || !ReadVariableChunk(variables, image.body)) return -1;
    return static_cast<int64_t>(variables["Gen"]);
}

// One round of writes, all stamped with the generation.
void WriteRound(int64_t generation) {
    SetNamedVarBits("Gen", static_cast<uint64_t>(generation));
    ASSERT_EQ(sys::BuildGameSave("round", "top", false, false, false, 0), 0);
    for (int32_t slot : kWritten) sys::SaveGameData(sys::kSaveCommandFirst + slot, false, true);
    sys::BuildGameSave(nullptr, nullptr, true, false, true, 0);  // the ring and save980
    sys::ScanSaveSlots(true);
    sys::CopySaveSlot(kCopy, 0);
    sys::SwapSaveSlots(kSwapB, kSwapA);
}

// A small seeded generator for the kill moments.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

class KillTest : public SaveFolderTest {};

TEST_F(KillTest, EverySlotSurvivesAKillWholeAndStartUpLeavesNoTemporaries) {
    // The kills fall anywhere in about one and a half rounds of writes, however fast
    // the disk is.
    const auto start = std::chrono::steady_clock::now();
    WriteRound(0);
    const auto round_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    uint32_t window_us = static_cast<uint32_t>(std::max<int64_t>(2000, round_us.count() * 3 / 2));
    sys::SaveImage swap;
    swap.header.mark = -1;
    SetNamedVarBits("Gen", 0);
    ASSERT_TRUE(WriteVariableChunk(swap.body, NamedVariables()));
    ASSERT_TRUE(sys::WriteSaveImage(sys::SlotFilePath(kSwapA, L".dat"), swap));
    ASSERT_TRUE(sys::WriteSaveImage(sys::SlotFilePath(kSwapB, L".dat"), swap));

    std::map<int32_t, int64_t> seen;
    uint32_t random = 0x2545F491u;
    int64_t next_generation = 1;
    for (int round = 0; round < 14; ++round) {
        const int64_t generation_before = next_generation;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int64_t generation = next_generation;; ++generation) WriteRound(generation);
        }
        usleep(NextRandom(random) % window_us);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        // What start-up does first.
        RemoveStaleSafeWriteFiles();
        sys::RemoveSlotWorkFiles();
        for (const std::string& name : SaveFiles()) {
            EXPECT_EQ(name.find(".TMP"), std::string::npos) << name;
            EXPECT_EQ(name.find(".moving"), std::string::npos) << name;
            EXPECT_NE(name.rfind("save", 0), std::string::npos) << name;
            EXPECT_EQ(name.rfind("save112", 0), std::string::npos) << name;
        }
        // Each written slot holds a whole save, never older than the one seen before.
        for (int32_t slot : {0, 1, 2, kCopy}) {
            const int64_t generation = Generation(slot);
            ASSERT_GE(generation, 0) << "slot " << slot << " after kill " << round;
            EXPECT_GE(generation, seen[slot]) << "slot " << slot;
            seen[slot] = generation;
            next_generation = std::max(next_generation, generation + 1);
        }
        for (int32_t slot : {kSwapA, kSwapB}) {
            EXPECT_EQ(Generation(slot), 0) << "slot " << slot;
        }
        EXPECT_GE(Generation(sys::kGlobalDataFile, true), 0);
        // A busy machine can starve the child for longer than the first round took:
        // the window widens until the child gets a round through.
        if (next_generation == generation_before) window_us = std::min(window_us * 2, 2'000'000u);
        for (int32_t slot = sys::kFirstAutoSlot; slot < sys::kAutoSlotEnd; ++slot) {
            if (SaveExists("save" + std::to_string(slot + 1) + ".dat")) {
                EXPECT_GE(Generation(slot), 0) << slot;
            }
        }
    }
    // The child made progress between the kills.
    EXPECT_GT(next_generation, 1);
}

}  // namespace kill_test
