// The sample dungeon saved and loaded by its quick commands: after the quick load
// the battle stands as the save holds it (floor, party and every unit), not as it
// was played on.
#include <cstring>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "olib/zf_block.h"
#include "system/save_slot_files.h"
#include "tests/app/game_program_fixture.h"
#include "tests/graphics/golden.h"
#include "tests/support/battle_document_text.h"

namespace replay_save_test {

using game_program_test::GameProgramTest;

constexpr const char* kSlot0 = "documents/HalvessaWorks/ostralim_20_trial/save/save001.dat";

// The battle document inside a slot file's saved game.
std::vector<uint8_t> SavedBattle(const std::string& file) {
    uint32_t size = 0;
    local_block_t unpacked = UnpackZfBlock(file.data(), file.size(), &size);
    quenlow::system::SaveImage image;
    if (!unpacked ||
        !quenlow::system::ParseSaveImage(std::span<const uint8_t>(unpacked.get(), size), image) ||
        image.body.size() < 12)
        return {};
    uint32_t chunk = 0;
    std::memcpy(&chunk, image.body.data() + 8, 4);
    if (chunk > image.body.size() ||
        !quenlow::data::game_data_read(image.body.data() + chunk, image.body.data() + image.body.size()))
        return {};
    return quenlow::data::game_data().battle_backup_bytes;
}

class ReplaySaveTest : public GameProgramTest {};

TEST_F(ReplaySaveTest, AQuickLoadPutsTheBattleBackWhereTheQuickSaveFoundIt) {
    const std::string out = sandbox_.root() + "run";
    sandbox_.WriteFile("run/.keep", "");
    const std::string script = std::string(QUENLOW_GRAPHICS_FIXTURES) + "/save_load.txt";
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", script}, {"QUENLOW_REPLAY_OUT", out}})),
              std::optional<int>(0))
        << Stderr();
    ASSERT_TRUE(sandbox_.Exists(kSlot0)) << sandbox_.ReadFile(game_program_test::kLog);
    const std::vector<uint8_t> saved = SavedBattle(sandbox_.ReadFile(kSlot0));
    ASSERT_FALSE(saved.empty()) << "the save holds no battle";
    EXPECT_NE(sandbox_.ReadFile(game_program_test::kLog).find("dungeon: resumed floor"), std::string::npos);
    const std::string after = sandbox_.ReadFile("run/battle.bin");
    // Compared: the floor, the turn, every unit and floor object where it stands under
    // its id, the heroine's trail and the companion's record. Placed again on loading,
    // the heroine counts as moved in the turn under way (the turn's opening cleared it
    // before the save).
    std::string loaded =
        testing_support::ComparableBattleText(std::vector<uint8_t>(after.begin(), after.end()));
    const std::string moved_mark = "type=1,pc=[1,true,";
    if (const size_t at = loaded.find(moved_mark); at != std::string::npos)
        loaded.replace(at, moved_mark.size(), "type=1,pc=[1,false,");
    EXPECT_EQ(loaded, testing_support::ComparableBattleText(saved));
}

}  // namespace replay_save_test

namespace replay_save_test {

// The save screen opened from the system menu saves the quick-save slot with its
// thumbnail; the load screen brings the dungeon back from it.
TEST_F(ReplaySaveTest, TheSaveScreenSavesWithAThumbnailAndTheLoadScreenBringsItBack) {
    const std::string out = sandbox_.root() + "run";
    sandbox_.WriteFile("run/.keep", "");
    const std::string script = std::string(QUENLOW_GRAPHICS_FIXTURES) + "/save_screen.txt";
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", script}, {"QUENLOW_REPLAY_OUT", out}})),
              std::optional<int>(0))
        << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    ASSERT_TRUE(sandbox_.Exists(kSlot0)) << log;
    EXPECT_TRUE(sandbox_.Exists("documents/HalvessaWorks/ostralim_20_trial/save/save001.bmp"));
    EXPECT_FALSE(SavedBattle(sandbox_.ReadFile(kSlot0)).empty());
    EXPECT_NE(log.find("dungeon: resumed floor"), std::string::npos) << log;
}

}  // namespace replay_save_test

namespace replay_save_test {

constexpr const char* kFirstAutoSlot = "documents/HalvessaWorks/ostralim_20_trial/save/save101.dat";

// The camp visit's rest camp allows saving: its "Save" writes the automatic slot, a
// message box says where the journey was kept (and holds the way down until it is
// closed), and the fourth floor follows. In the next run the title's "Continue" opens
// the load screen, and loading that slot goes on at the fourth floor, past the opening.
TEST_F(ReplaySaveTest, TheCampVisitsSaveIsLoadedFromTheTitleIntoTheFourthFloor) {
    const std::string fixtures = std::string(QUENLOW_GRAPHICS_FIXTURES) + "/";
    sandbox_.WriteFile("visit/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", fixtures + "visit_save.txt"},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "visit"},
                             {"QUENLOW_SAMPLE_VISIT", "1"},
                             {"QUENLOW_SAMPLE_REST", "1"}})),
              std::optional<int>(0))
        << Stderr();
    std::string log = sandbox_.ReadFile(game_program_test::kLog);
    const size_t saved = log.find("trial: the rest camp closed with Result 1");
    ASSERT_NE(saved, std::string::npos) << log;
    EXPECT_LT(log.find("trial: stage camp"), saved);
    const size_t told = log.find("trial: the camp's save is told", saved);
    ASSERT_NE(told, std::string::npos) << log;
    EXPECT_NE(log.find("dungeon: floor Quiet Cave 4F", told), std::string::npos) << log;
    ASSERT_TRUE(sandbox_.Exists(kFirstAutoSlot)) << log;
    // The box over the camp's picture, before its Enter.
    EXPECT_TRUE(
        graphics_test::MatchesGolden(game_program_test::LoadPng(sandbox_.root() + "visit/visit_saved.png"),
                                     "visit_saved.png", 24, 320 * 180 / 100));

    // The next run writes its own log.
    sandbox_.WriteFile("load/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", fixtures + "continue_load.txt"},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "load"},
                             {"QUENLOW_SAMPLE_TITLE", "1"}})),
              std::optional<int>(0))
        << Stderr();
    log = sandbox_.ReadFile(game_program_test::kLog);
    const size_t chosen = log.find("title: Continue");
    ASSERT_NE(chosen, std::string::npos) << log;
    const size_t resumed = log.find("trial: the camp's save goes on into the cave", chosen);
    ASSERT_NE(resumed, std::string::npos) << log;
    EXPECT_NE(log.find("dungeon: floor Quiet Cave 4F", resumed), std::string::npos) << log;
    EXPECT_EQ(log.find("trial: the opening scene has ended"), std::string::npos) << log;
}

}  // namespace replay_save_test

namespace replay_save_test {

// The battle's turn in a battle document.
std::string TurnOf(const std::vector<uint8_t>& battle) {
    const std::string text = "\n" + testing_support::ComparableBattleText(battle);
    const size_t at = text.find("\nturn:");
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// Enter closes the notice of a save and is spent on it: the dungeon behind does not
// take it as an attack, so the battle stands at the turn the save holds.
TEST_F(ReplaySaveTest, TheEnterThatClosesTheSavedNoticeTakesNoTurn) {
    const std::string out = sandbox_.root() + "run";
    sandbox_.WriteFile("run/.keep", "");
    const std::string script = std::string(QUENLOW_GRAPHICS_FIXTURES) + "/save_notice.txt";
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", script}, {"QUENLOW_REPLAY_OUT", out}})),
              std::optional<int>(0))
        << Stderr();
    ASSERT_TRUE(sandbox_.Exists(kSlot0)) << sandbox_.ReadFile(game_program_test::kLog);
    const std::string saved = TurnOf(SavedBattle(sandbox_.ReadFile(kSlot0)));
    ASSERT_FALSE(saved.empty()) << "the save holds no battle";
    const std::string after = sandbox_.ReadFile("run/battle.bin");
    EXPECT_EQ(TurnOf(std::vector<uint8_t>(after.begin(), after.end())), saved);
}

}  // namespace replay_save_test
