// Saving and loading the game: save points, the auto-save ring, the interrupt slot,
// the overwrite rule and the restart at the saved label.
#include "system/game_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_services.h"
#include "battle/system/script_api.h"
#include "camp/places/places.h"
#include "data/game_data.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "engine/script/script_name.h"
#include "olib/time_utils.h"
#include "platform/os/files.h"
#include "platform/window/menu.h"
#include "platform/window/messages.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_state.h"
#include "scenario/save_resume.h"
#include "scenario/scene_reset.h"
#include "scenario/scene_services.h"
#include "scenario/system_script.h"
#include "system/interrupt_save.h"
#include "system/save_load_actions.h"
#include "system/save_load_menu.h"
#include "system/save_slot_table.h"
#include "system/system_menu.h"
#include "tests/support/default_item.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/held_to_permissions.h"
#include "tests/support/log_capture.h"
#include "tests/system/save_fixture.h"

namespace game_save_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

// SetVar(name, value) for the test scripts (its own body arrives with the scene).
int TestSetVar(lua_State* L) {
    SetNamedVar(lua_tostring(L, 1), static_cast<int32_t>(lua_tonumber(L, 2)));
    return 0;
}

double g_now = 100.0;
double TestClock() {
    return g_now;
}

constexpr const char* kGlobalScript =
    "function reload() end\n"
    "function init() end\n"
    "function initialized(reset) SetVar('Initialized', reset and 1 or 2) end\n"
    "function load_init() SetVar('LoadInit', 1) end\n";
// The restarted script notes the label it starts at.
constexpr const char* kStageScript =
    "function _stage_exist_(label) return label == 'top' or label == 'mid' end\n"
    "function _stage_jump_(label) SetVar('Jumped', label == 'mid' and 2 or 1) end\n"
    "function _stage_loop_(label) return nil, nil, nil end\n";

class GameSaveTest : public SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        SetClockOverride(TestClock);
        static const luaL_Reg bodies[] = {{"SetVar", TestSetVar}, {nullptr, nullptr}};
        quenlow::battle::add_script_functions(bodies);
        quenlow::battle::install_script_api();
        quenlow::scenario::save_resume().replay_list.clear();
        quenlow::scenario::save_resume().step_count = 0;
        quenlow::scenario::save_resume().pending_thumbnails.clear();
        sandbox.WriteFile("program/script/_global.lua", kGlobalScript);
        sandbox.WriteFile("program/script/stage.lua", kStageScript);
        sys::SaveShell().message_box = [this](const std::string& text, const std::string&, uint32_t) {
            boxes.push_back(text);
            return answer;
        };
    }
    void TearDown() override {
        StopScriptEngine();
        quenlow::battle::clear_script_functions();
        SetClockOverride(nullptr);
        sys::SaveShell() = {};
        SaveFolderTest::TearDown();
    }
    // A full save point whose scenario is "stage" at the label.
    int32_t SavePoint(const char* title, const char* label, bool write, int32_t kind = 0) {
        const int32_t built = sys::BuildGameSave(title, label, false, false, false, kind);
        sys::SaveImage& image = kind == 0 ? sys::NormalSaveImage() : sys::InterruptSaveImage();
        sys::SetHeaderText(image.header.script, "stage");
        if (built != 0 || !write) return built;
        return sys::BuildGameSave(nullptr, nullptr, true, false, false, kind);
    }

    std::vector<std::string> boxes;
    int answer = platform::window::kIdOk;
};

TEST_F(GameSaveTest, WritingSavePointsFillTheRingAndTheGlobalDataFile) {
    for (int i = 0; i < 3; ++i) {
        SetNamedVar("Step", i);
        ASSERT_EQ(SavePoint("walk", "top", true), 0);
        g_now += 2.0;
    }
    EXPECT_TRUE(SaveExists("save101.dat"));
    EXPECT_TRUE(SaveExists("save102.dat"));
    EXPECT_TRUE(SaveExists("save103.dat"));
    EXPECT_FALSE(SaveExists("save104.dat"));
    EXPECT_EQ(SaveFile("save980.dat"), SaveFile("save103.dat"));
    EXPECT_EQ(sys::SaveState().latest_auto_slot, 102);
    // The ring's pictures wait for the next screen snapshot.
    EXPECT_EQ(quenlow::scenario::save_resume().pending_thumbnails, (std::vector<int32_t>{100, 101, 102}));
    EXPECT_TRUE(sys::SlotRecord(102)->present);
    EXPECT_EQ(sys::HeaderText(sys::SlotRecord(102)->header.label), "top");

    // The interrupt kind has its own image and slot.
    ASSERT_EQ(SavePoint("pause", "mid", true, 1), 0);
    EXPECT_TRUE(SaveExists("save111.dat"));
    EXPECT_EQ(SlotTitle(110), "pause");
    EXPECT_EQ(SlotTitle(102), "walk");

    // Full: after 109 comes 100.
    sys::SaveState().latest_auto_slot = 109;
    ASSERT_EQ(SavePoint("*", "top", true), 0);
    EXPECT_EQ(sys::SaveState().latest_auto_slot, 100);
    EXPECT_EQ(SlotTitle(100), "walk");  // "*" keeps the image's title
}

TEST_F(GameSaveTest, TheLatestAutoSaveIsTheLastOfTheNewestTimes) {
    sys::SaveSlots().scanned = true;
    sys::FindLatestAutoSave();
    EXPECT_EQ(sys::SaveState().latest_auto_slot, 109);  // none: the next goes to 100
    for (int32_t slot = 100; slot < 110; ++slot) {
        sys::SlotRecord(slot)->present = 1;
        sys::SlotRecord(slot)->time = slot < 104 ? 500 : 400;
    }
    sys::FindLatestAutoSave();
    EXPECT_EQ(sys::SaveState().latest_auto_slot, 103);
    sys::SlotRecord(106)->time = 600;
    sys::FindLatestAutoSave();
    EXPECT_EQ(sys::SaveState().latest_auto_slot, 106);
}

TEST_F(GameSaveTest, AnAutoSaveRightAfterLoadingTheNewestOneOverwritesIt) {
    ASSERT_EQ(SavePoint("walk", "top", false), 0);
    sys::SaveState().latest_auto_slot = 104;
    sys::SaveState().last_loaded_slot = 104;
    sys::SaveState().last_load_time = g_now;
    g_now += 0.5;
    ASSERT_EQ(sys::BuildGameSave(nullptr, nullptr, true, false, false, 0), 0);
    EXPECT_TRUE(SaveExists("save105.dat"));
    EXPECT_EQ(sys::SaveState().latest_auto_slot, 104);
    g_now += 1.0;
    ASSERT_EQ(sys::BuildGameSave(nullptr, nullptr, true, false, false, 0), 0);
    EXPECT_TRUE(SaveExists("save106.dat"));
    EXPECT_EQ(sys::SaveState().last_loaded_slot, -1);
}

TEST_F(GameSaveTest, APresentManualSlotIsOnlyOverwrittenWhenForcedOrConfirmed) {
    WriteSlot(3, "old");
    ASSERT_EQ(SavePoint("new", "top", false), 0);
    EXPECT_EQ(sys::SaveGameData(40403, false, false), 5);
    EXPECT_EQ(SlotTitle(3), "old");
    answer = platform::window::kIdCancel;
    EXPECT_EQ(sys::SaveGameData(40403, true, false), 5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "   『new』を\r\n004『old』に\r\n上書き保存します。よろしいですか？");
    answer = platform::window::kIdOk;
    EXPECT_EQ(sys::SaveGameData(40403, true, false), 0);
    EXPECT_EQ(SlotTitle(3), "new");
    EXPECT_EQ(boxes.back(), "ゲームデータを保存しました。");
    EXPECT_EQ(sys::SaveGameData(40403, false, true), 0);
    EXPECT_EQ(sys::SaveGameData(40511, false, true), 4);
    EXPECT_EQ(sys::LoadGameData(40311, false), 4);
}

// A save the system refuses (a file too large; a file where the save folder should be;
// a read-only save folder) logs, after its own line, the file it left as it was and the
// system's reason; the player sees the warning, and every other file stays whole.
TEST_F(GameSaveTest, AFailedSaveLogsTheFileAndTheSystemsReasonAndLeavesEveryFileWhole) {
    const std::string folder = sandbox.root() + save_fixture::kSaveFolder;
    const std::string in_place = folder.substr(0, folder.size() - 1);  // the folder's own path
    const struct {
        const char* name;
        std::function<void()> fail;
        bool limited;  // no file may grow past 4 bytes while the game saves
        const char* reason;
    } cases[] = {
        {"a file larger than the system allows", [] {}, true, "File too large"},
        {"a file in place of the folder",
         [&] {
             std::filesystem::remove_all(in_place);
             sandbox.WriteFile(in_place.substr(sandbox.root().size()), "not a folder");
         },
         false, "Not a directory"},
        {"a read-only folder", [&] { ::chmod(in_place.c_str(), 0555); }, false, "Permission denied"},
        // An errno with no code of its own still tells its reason, not "Input/output error".
        {"a loop of links in place of the folder",
         [&] {
             std::filesystem::remove_all(in_place);
             std::filesystem::create_symlink(in_place, in_place);
         },
         false, "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(sandbox.root() + "documents");
        WriteSlot(2, "other");
        WriteSlot(3, "old");
        ASSERT_EQ(SavePoint("new", "top", false), 0);
        c.fail();
        const auto files = [&] {
            std::map<std::string, std::string> out;
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(sandbox.root() + "documents"))
                if (!entry.is_symlink() && entry.is_regular_file())
                    out[entry.path().string()] =
                        sandbox.ReadFile(entry.path().string().substr(sandbox.root().size()));
            return out;
        };
        const auto before = files();
        boxes.clear();
        testing_support::LogCapture log;
        testing_support::RunHeldToPermissions([&] {
            std::optional<testing_support::FileSizeLimit> limit;
            if (c.limited) limit.emplace(4);
            EXPECT_EQ(sys::SaveGameData(40403, true, true), sys::kSaveUnwritable);
        });
        ::chmod(in_place.c_str(), 0755);
        EXPECT_TRUE(log.contains("saveload:SaveGameData: error. Normal game data save error.")) << log.text();
        EXPECT_TRUE(log.contains("saveload:SaveGameData: error. \"" + folder + "save004.dat\": " + c.reason))
            << log.text();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0], "ゲームデータを保存しました。");
        EXPECT_EQ(files(), before);
    }
}

// A save through the menu command makes its slot the menu bar's newest at the next fill.
TEST_F(GameSaveTest, ASavedSlotBecomesTheMenusNewest) {
    static platform::window::Menu menu;  // the table remembers it: it outlives the test
    menu = platform::window::Menu{};
    for (uint32_t id : {40202u, 40207u, 40402u, 40407u}) menu.AppendItem(id, "x");
    WriteSlot(2, "old");
    sys::FillSaveMenus(&menu);
    EXPECT_TRUE(testing_support::IsDefaultItem(menu, 40202));
    ASSERT_EQ(SavePoint("new", "top", false), 0);
    ASSERT_EQ(sys::SaveGameData(40407, false, true), 0);
    sys::FillSaveMenus(nullptr);
    EXPECT_TRUE(testing_support::IsDefaultItem(menu, 40207));
    EXPECT_TRUE(testing_support::IsDefaultItem(menu, 40407));
    EXPECT_FALSE(testing_support::IsDefaultItem(menu, 40202));
    EXPECT_FALSE(testing_support::IsDefaultItem(menu, 40402));
}

TEST_F(GameSaveTest, ALoadRestoresVariablesAndRestartsTheScenarioAtTheLabel) {
    SetNamedVar("Gold", 77);
    ASSERT_EQ(SavePoint("walk", "mid", false), 0);
    quenlow::scenario::save_resume().unlabeled_save_point = true;
    // Four pages shown since the save point: the scene's count goes into the save.
    quenlow::scenario::SceneState().pages_since_save_point = 4;
    quenlow::scenario::save_resume().replay_list.assign(2, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(sys::SaveGameData(40400, false, true), 0);
    quenlow::scenario::save_resume() = {};
    SetNamedVar("Gold", 1);

    ASSERT_EQ(sys::LoadGameData(40200, false), 0);
    EXPECT_EQ(GetNamedVarInt("Gold"), 77);
    EXPECT_EQ(GetNamedVarInt("Jumped"), 2);
    EXPECT_EQ(GetNamedVarInt("LoadInit"), 1);
    EXPECT_TRUE(systemFlags[0] && systemFlags[1] && systemFlags[2]);
    EXPECT_EQ(quenlow::scenario::save_resume().step_count, 4u);
    EXPECT_EQ(quenlow::scenario::save_resume().replay_list.size(), 2u);
    EXPECT_EQ(sys::SaveState().last_loaded_slot, 0);
    // A refresh right after the load builds the variables from the restored ones.
    EXPECT_TRUE(sys::NormalSaveImage().parts.empty());
    ASSERT_EQ(sys::BuildGameSave(nullptr, nullptr, false, false, false, 0), 0);
    EXPECT_EQ(sys::NormalSaveImage().parts.size(), 2u);
    EXPECT_EQ(sys::HeaderText(sys::NormalSaveImage().header.label), "mid");

    EXPECT_EQ(sys::LoadGameData(40205, true), 1);  // missing: the game runs on
    EXPECT_EQ(boxes, std::vector<std::string>{""});
    EXPECT_EQ(GetNamedVarInt("Gold"), 77);
}

TEST_F(GameSaveTest, ASaveNamingNoPlainOrExistingScriptLeavesTheGameTornDown) {
    for (const char* script : {"../stage", "a\\stage", "c:stage", "nothere"}) {
        ASSERT_EQ(SavePoint("walk", "top", false), 0);
        sys::SetHeaderText(sys::NormalSaveImage().header.script, script);
        ASSERT_EQ(sys::SaveGameData(40401, false, true), 0);
        EXPECT_EQ(sys::LoadGameData(40201, false), 3) << script;
        EXPECT_EQ(GetNamedVarInt("Jumped"), 0) << script;
    }
    // 32 bytes without a NUL.
    ASSERT_EQ(SavePoint("walk", "top", false), 0);
    std::memset(sys::NormalSaveImage().header.script, 's', 32);
    ASSERT_EQ(sys::SaveGameData(40401, false, true), 0);
    EXPECT_EQ(sys::LoadGameData(40201, false), 3);
}

TEST_F(GameSaveTest, ALoadedInterruptSaveIsUsedUpAndComesBackAtTheNextStart) {
    ASSERT_EQ(SavePoint("pause", "top", true, 1), 0);
    ASSERT_EQ(sys::LoadGameData(40310, false), 0);
    EXPECT_TRUE(SaveExists("save311.dat"));
    EXPECT_FALSE(SaveExists("save111.dat"));
    EXPECT_FALSE(sys::SlotRecord(110)->present);

    EXPECT_TRUE(sys::RecoverInterruptSave());
    EXPECT_TRUE(SaveExists("save111.dat"));
    EXPECT_FALSE(SaveExists("save311.dat"));
    EXPECT_TRUE(sys::SlotRecord(110)->present);
    EXPECT_EQ(SlotTitle(110), "pause");
    // A new interrupt save made meanwhile is kept.
    WriteSaveFile("save311.dat", SaveFile("save111.dat"));
    ASSERT_EQ(SavePoint("later", "top", true, 1), 0);
    EXPECT_TRUE(sys::RecoverInterruptSave());
    EXPECT_EQ(SlotTitle(110), "later");
}

TEST_F(GameSaveTest, TheScriptsSavePointBuildsOnlyWhileSavingIsAllowed) {
    sys::InstallSaveServices();
    ASSERT_TRUE(StartScriptEngine());
    ASSERT_TRUE(ExecScript(quenlow::script::script_path_of("stage").c_str(), "top"));
    SetNamedVar("Gold", 5);
    lua_State* L = GetScriptState();
    ASSERT_EQ(luaL_dostring(L, "_save('*first', 'mid', false)"), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(sys::NormalSaveImage().parts.empty());
    systemFlags.set(1);
    ASSERT_EQ(luaL_dostring(L, "_save('*first', 'mid', true)"), 0) << lua_tostring(L, -1);
    EXPECT_EQ(sys::HeaderText(sys::NormalSaveImage().header.title), "first");
    EXPECT_EQ(sys::HeaderText(sys::NormalSaveImage().header.script), "stage");
    EXPECT_EQ(sys::HeaderText(sys::NormalSaveImage().header.label), "mid");
    EXPECT_TRUE(SaveExists("save101.dat"));
    EXPECT_FALSE(quenlow::scenario::save_resume().unlabeled_save_point);
}

// The battle's save point asks for a thumbnail as a page end does: not while the
// scripts hold the snapshot lock.
TEST_F(GameSaveTest, TheBattlesSavePointSnapshotHonoursTheSnapshotLock) {
    sys::InstallSaveServices();
    static int requests = 0;
    requests = 0;
    auto* const saved = quenlow::scenario::request_scene_snapshot;
    quenlow::scenario::request_scene_snapshot = [] { ++requests; };
    saveSnapshotPending = false;
    for (const bool locked : {true, false}) {
        quenlow::scenario::snapshot_lock = locked;
        quenlow::battle::battle_services().request_save_snapshot();
    }
    quenlow::scenario::snapshot_lock = false;
    quenlow::scenario::request_scene_snapshot = saved;
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(saveSnapshotPending);
}

// An automatic save made in the dungeon (after a camp item action) waits for the screen to
// stand still, which the scene beneath cannot tell while the dungeon is on top: the
// dungeon's next save point tells it, and the waiting slot gets that picture.
TEST_F(GameSaveTest, TheBattlesSavePointGivesTheWaitingAutoSavesTheirPictures) {
    sys::InstallSaveServices();
    std::vector<int32_t> written;
    quenlow::scenario::write_slot_thumbnail = [&written](int32_t slot, D3DTexture*, uint32_t,
                                                         const std::string&) {
        written.push_back(slot);
        return 0;
    };
    quenlow::scenario::save_resume_t& resume = quenlow::scenario::save_resume();
    resume.thumbnails_due = false;  // as the scene left it when the dungeon came on top
    resume.pending_thumbnails = {103};
    auto* const saved_request = quenlow::scenario::request_scene_snapshot;
    quenlow::scenario::request_scene_snapshot = [] { saveSnapshotPending = true; };
    saveSnapshotPending = false;
    quenlow::battle::battle_services().request_save_snapshot();
    EXPECT_TRUE(saveSnapshotPending);
    quenlow::scenario::TakeSaveSnapshot();  // the frame takes the asked-for snapshot
    EXPECT_EQ(written, (std::vector<int32_t>{103}));
    EXPECT_TRUE(resume.pending_thumbnails.empty());
    quenlow::scenario::request_scene_snapshot = saved_request;
    saveSnapshotPending = false;
    sys::InstallSaveServices();
}

TEST_F(GameSaveTest, TheCampsInterruptSaveWritesTheInterruptSlotUnderTheBattlesLabel) {
    quenlow::battle::battle_save_label = std::make_shared<const std::string>("mid");
    EXPECT_EQ(sys::WriteInterruptSave("Suspended at the cave"), 0);
    quenlow::battle::battle_save_label.reset();
    EXPECT_TRUE(SaveExists("save111.dat"));
    EXPECT_FALSE(SaveExists("save101.dat"));
    EXPECT_EQ(sys::HeaderText(sys::InterruptSaveImage().header.title), "Suspended at the cave");
    EXPECT_EQ(sys::HeaderText(sys::InterruptSaveImage().header.label), "mid");
}

// The camp's "Save" renews the save point for the screen it opens: the automatic ring
// is left alone, so a screen cancelled after it costs no automatic save, and the slot
// chosen on the screen gets the point under the battle's label.
TEST_F(GameSaveTest, TheCampsSaveRenewsThePointForTheScreenAndLeavesTheRingAlone) {
    sys::InstallSaveLoadScreens();
    const auto ring = [this] {
        std::vector<std::string> files;
        for (int slot = 101; slot <= 110; ++slot)
            files.push_back(SaveFile("save" + std::to_string(slot) + ".dat"));
        return files;
    };
    for (int slot = 100; slot < 110; ++slot) WriteSlot(slot, "ring");
    const std::vector<std::string> before = ring();
    ASSERT_EQ(SavePoint("walk", "top", false), 0);
    quenlow::battle::battle_save_label = std::make_shared<const std::string>("mid");
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named);
        quenlow::camp::camp_system_link().save_point(named);
        EXPECT_TRUE(ring() == before) << "an automatic slot was written";
        EXPECT_FALSE(SaveExists("save980.dat"));
        EXPECT_TRUE(boxes.empty());
    }
    quenlow::battle::battle_save_label.reset();
    // The refresh kept the named point's variables and label.
    ASSERT_EQ(sys::SaveGameData(40403, false, true), 0);
    EXPECT_EQ(SlotTitle(3), "walk");
    EXPECT_EQ(sys::HeaderText(sys::SlotRecord(3)->header.label), "mid");
    quenlow::camp::camp_system_link() = {};
    sys::SaveActionHooks() = {};
    sys::SlotScreenLink() = {};
}

TEST_F(GameSaveTest, AScriptsSavePointInACalledFrameOnlyWarns) {
    sys::InstallSaveServices();
    sandbox.WriteFile("program/script/inner.lua",
                      "function _inner_exist_(label) return label == 'top' end\n"
                      "function _inner_jump_(label) end\n"
                      "function _inner_loop_(label) return nil, nil, nil end\n");
    ASSERT_TRUE(StartScriptEngine());
    ASSERT_TRUE(ExecScript(quenlow::script::script_path_of("stage").c_str(), "top"));
    ASSERT_TRUE(PushScriptFrame(quenlow::script::script_path_of("inner").c_str(), "top", nullptr));
    systemFlags.set(1);
    testing_support::LogCapture log;
    ASSERT_EQ(luaL_dostring(GetScriptState(), "_save('*inner', 'top', false)"), 0);
    EXPECT_TRUE(log.contains("Save: warning. save nest(2) \"inner\"")) << log.text();
    EXPECT_TRUE(sys::NormalSaveImage().parts.empty()) << "only the bottom frame makes save points";
}

// A new game empties the game variables, brings the memory variables back from the
// system data file and resets the game data unless asked to keep it.
TEST_F(GameSaveTest, AVariableResetKeepsTheDataWhenAsked) {
    quenlow::scenario::SystemScriptServices().load_memory_variables = [] {
        SetNamedVar("SystemFlag", 7);
        return true;
    };
    ASSERT_TRUE(StartScriptEngine());
    quenlow::data::game_data_reset();
    const int32_t fresh = quenlow::data::get_ivalue(0);
    for (const bool keep : {true, false}) {
        SetNamedVar("Gold", 5);
        ASSERT_TRUE(quenlow::data::set_ivalue(0, fresh + 42));
        ResetGameVariables(1, keep ? 1 : 0);
        EXPECT_EQ(GetNamedVarInt("Gold"), 0) << keep;
        EXPECT_EQ(GetNamedVarInt("SystemFlag"), 7) << keep;
        EXPECT_EQ(GetNamedVarInt("Initialized"), 1) << keep;
        EXPECT_EQ(quenlow::data::get_ivalue(0), keep ? fresh + 42 : fresh) << keep;
    }
    ResetGameVariables(0, 0);
    EXPECT_EQ(GetNamedVarInt("Initialized"), 2);
    quenlow::scenario::SystemScriptServices() = {};
}

}  // namespace game_save_test
