// The scene scripts' system family: random draws and the lottery, the packed version,
// the posted save and load commands, the system flags with their reset values,
// branches, the curtain, existence tests, the registry guard, and the message box.
#include "scenario/system_script.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "olib/module_info.h"
#include "olib/registry_settings.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/save_resume.h"
#include "scenario/scene_services.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_box.h"
#include "scenario/windows/script_window.h"
#include "scenario/windows/variable_viewer.h"
#include "tests/graphics/golden.h"
#include "tests/menu/fake_input.h"
#include "tests/scenario/message_fixture.h"
#include "tests/support/log_capture.h"

namespace system_script_test {

namespace sc = quenlow::scenario;

// Records what the scripts post to the main window.
class PostShell : public quenlow::app::shell_services_i {
public:
    // The shell registers itself as the one process-wide service object and its destructor sets
    // the pointer to null, not to whatever stood there before. So a test makes one shell as a
    // local, before any script posts, and does not nest a second one.
    PostShell() { quenlow::app::shell_services = this; }
    ~PostShell() override { quenlow::app::shell_services = nullptr; }
    bool IsMainWindowActive() const override { return true; }
    bool IsMainWindow(void*) const override { return false; }
    // The message and its wparam are kept for the test to compare; the lparam is checked on the
    // spot, so a post with a nonzero lparam fails even though the recorded pair does not show it.
    void PostMainWindowMessage(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
        posted.push_back({msg, wparam});
        EXPECT_EQ(lparam, 0);
    }
    void SetCursorKind(int32_t) override {}
    // The cursor is reported outside the client area, at negative coordinates, so a real mouse on
    // the test machine cannot influence a result.
    void GetClientCursor(float* x, float* y, bool* inside) const override {
        *x = *y = -100.0f;
        *inside = false;
    }
    // In posting order. Tests compare the whole vector, so an extra, missing or reordered post
    // fails.
    std::vector<std::pair<uint32_t, uintptr_t>> posted;
};

class SystemScriptTest : public scenario_test::MessageTest {
protected:
    // The base fixture goes first, then the system functions are added and only then is the script
    // API opened on the Lua state. The lot table, the services, the backlog and the window input
    // are shared by the whole process, so each test begins by emptying them.
    void SetUp() override {
        MessageTest::SetUp();
        quenlow::battle::add_script_functions(sc::SystemScriptFunctions());
        OpenScriptApi(state_);
        sc::LotTable().clear();
        sc::SystemScriptServices() = {};
        sc::GetBacklog().Reset();
        sc::ScriptWindow::ResetInput();
    }
    // Undoes SetUp in the opposite direction: boxes and the default frame go while the base
    // fixture still stands, the shared tables are emptied again for the next test, and the base
    // TearDown comes last.
    void TearDown() override {
        sc::CloseMessageBoxes();
        sc::ScriptWindow::SetDefaultFrame(nullptr);
        sc::LotTable().clear();
        sc::SystemScriptServices() = {};
        sc::GetBacklog().Reset();
        quenlow::scenario::ResetSystemFlags();
        MessageTest::TearDown();
    }
};

TEST(SystemScriptRules, RandomSpansAndTheLottery) {
    struct random_case_t {
        int32_t a, b, lo, hi;
    };
    // Equal ends give 0 .. |a| - 1; the span of the whole range wraps to 0 and gives its low end.
    for (const random_case_t& c : {random_case_t{0, 0, 0, 0},
                                   {5, 5, 0, 4},
                                   {-5, -5, 0, 4},
                                   {3, 1, 1, 3},
                                   {1, 6, 1, 6},
                                   {INT_MIN, INT_MAX, INT_MIN, INT_MIN},
                                   {-2, INT_MAX, -2, INT_MAX}}) {
        // The small values run past the end of the short spans, so the wrap is covered too: 3 and
        // 1 are put in order, and r = 7 must still land in 1 .. 3. INT_MAX is the largest draw.
        // With -2 .. INT_MAX the span is 2147483650, more than an int32_t holds, so a signed
        // computation would overflow; r = INT_MAX gives 2147483645.
        for (const int32_t r : {0, 1, 2, 3, 4, 5, 6, 7, 1234567, INT_MAX}) {
            const int32_t v = sc::RandomBetween(c.a, c.b, r);
            EXPECT_GE(v, c.lo) << c.a << " " << c.b << " r " << r;
            EXPECT_LE(v, c.hi) << c.a << " " << c.b << " r " << r;
        }
    }
    // With six values from 1 up, r = 6 leaves the remainder 0 and so comes back to the low end.
    EXPECT_EQ(sc::RandomBetween(1, 6, 6), 1) << "the die turns over";
    // Weights 1 and 3 make four tickets: ticket 0 belongs to the value 1, tickets 1 to 3 to the
    // value 2.
    const std::vector<sc::lot_entry_t> lots = {{1, 1}, {2, 3}};
    EXPECT_EQ(sc::LotTotal(lots), 4u);
    EXPECT_EQ(sc::LotValueAt(lots, 0), 1);
    for (uint32_t t = 1; t <= 3; ++t) EXPECT_EQ(sc::LotValueAt(lots, t), 2) << t;
    EXPECT_EQ(sc::LotValueAt({{7, 0}, {8, 2}}, 0), 8) << "a weight of 0 is never drawn";
    // Ticket 1 lies within the first entry's weight of 3, so the negative weight behind it does
    // not change the answer.
    EXPECT_EQ(sc::LotValueAt({{1, 3}, {2, -2}}, 1), 1);
    // Twice 2147483647 still fits in 32 unsigned bits; summed as int it would overflow.
    EXPECT_EQ(sc::LotTotal({{1, INT_MAX}, {2, INT_MAX}}), 4294967294u) << "an unsigned sum";
}

TEST(SystemScriptRules, PackedVersionAndSlotCommands) {
    VersionFixedInfo v;
    // The four version numbers sit in the high and low words of the two fields, here 1, 2, 3 and
    // 0. They pack as 1 * 256 + 2 * 10 + 3 = 279.
    v.product_version_ms = 1u << 16 | 2u;
    v.product_version_ls = 3u << 16;
    EXPECT_EQ(sc::PackedVersion(&v), 279);
    // 30 * 10 = 300 would spill into the byte of the major number, so the low part stops at 255:
    // 256 + 255 = 511.
    v.product_version_ms = 1u << 16 | 30u;
    v.product_version_ls = 0;
    EXPECT_EQ(sc::PackedVersion(&v), 511);
    // The major number is held to 255 in the same way, so 300 does not give 300 * 256.
    v.product_version_ms = 300u << 16;
    EXPECT_EQ(sc::PackedVersion(&v), 255 * 256);
    // Without version information the answer is 256, the same as for version 1.0.
    EXPECT_EQ(sc::PackedVersion(nullptr), 256);
    // The slot is added to the base: 40400 + 3 = 40403 = 0x9DD3. The last argument -1 also sets
    // 0x10000, which the 1 and the 5 below do not.
    EXPECT_EQ(sc::SlotCommandWord(40400, 3, -1), 0x7F019DD3u);
    // Slot 110 is still accepted and 111 is not: past the end the whole word is 0, without the
    // 0x7F000000 part. Slot -1 keeps that part but carries no command number.
    EXPECT_EQ(sc::SlotCommandWord(40400, 111, 0), 0u);
    EXPECT_EQ(sc::SlotCommandWord(40200, 110, 1), 0x7F000000u | 40310u);
    EXPECT_EQ(sc::SlotCommandWord(40200, -1, 5), 0x7F000000u);
}

TEST_F(SystemScriptTest, DrawsFromLua) {
    EXPECT_EQ(Number("_random(0, 0)"), 0.0);
    // Both ends are exact as Lua numbers, so the span of the whole int range arrives unrounded and
    // must give its low end here too.
    EXPECT_EQ(Number("_random(-2147483648, 2147483647)"), static_cast<double>(INT_MIN));
    for (int i = 0; i < 50; ++i) {
        // These draws come from the running generator, so only their ranges can be checked, over
        // 50 rounds. Equal ends and reversed ends are the two cases where the arguments are not
        // simply low and high.
        const double five = Number("_random(5, 5)"), three = Number("_random(3, 1)");
        EXPECT_TRUE(five >= 0 && five <= 4) << five;
        EXPECT_TRUE(three >= 1 && three <= 3) << three;
        // The fractional draw treats equal ends differently from the whole one: 2, 2 gives 0 to 2
        // with the upper end allowed, where _random(5, 5) stops at 4.
        const double f = Number("_frandom(2, 2)"), g = Number("_frandom(3, 1)");
        EXPECT_TRUE(f >= 0 && f <= 2) << f;
        EXPECT_TRUE(g >= 1 && g <= 3) << g;
    }
    EXPECT_EQ(Number("_getlot()"), -1.0) << "an empty table";
    // An entry is present but its weight is 0. Nothing can be drawn, and the answer is the same -1
    // as for an empty table, not the value 7.
    ASSERT_EQ(Run("_setlot(7, 0)"), "");
    EXPECT_EQ(Number("_getlot()"), -1.0) << "a sum of 0";
    // The earlier entry of weight 0 must be cleared first; _setlot adds to the table, as the total
    // of 1 + 3 shows.
    ASSERT_EQ(Run("_clearlot() _setlot(1, 1) _setlot(2, 3)"), "");
    EXPECT_EQ(Number("_totallot()"), 4.0);
    for (int i = 0; i < 20; ++i) {
        const double lot = Number("_getlot()");
        EXPECT_TRUE(lot == 1.0 || lot == 2.0) << lot;
    }
    ASSERT_EQ(Run("_clearlot() _setlot(1, 2147483647) _setlot(2, 2147483647)"), "");
    // The total has to reach Lua as an unsigned number; passed through an int32_t it would come
    // out as -2.
    EXPECT_EQ(Number("_totallot()"), 4294967294.0);
    ASSERT_EQ(Run("_clearlot()"), "");
    EXPECT_EQ(Number("_totallot()"), 0.0);
}

TEST_F(SystemScriptTest, PostsSaveLoadAndQuitCommands) {
    PostShell shell;
    // The service reads this local by reference, so the test can change the answer between
    // scripts. TearDown drops the service; nothing may ask for the slot once the test body has
    // returned.
    int32_t latest = -1;
    sc::SystemScriptServices().latest_auto_save_slot = [&latest] { return latest; };
    // A slot out of range, and "the latest" while there is none, are still posted, with a command
    // word of 0. Both show up as the second and third posts below.
    ASSERT_EQ(Run("_SaveGameFile(3, -1) _SaveGameFile(111, 0) _LoadGameFile(-1, 0)"), "");
    latest = 104;
    // Slot -1 now stands for the latest automatic save: 40200 + 104 = 40304. The two _QuitGame
    // calls post different messages, not one message with different arguments.
    ASSERT_EQ(Run("_LoadGameFile(-1, 1) _QuitGame(true) _QuitGame(false)"), "");
    // Loading at once would close the running script: it goes through the queue too.
    ASSERT_EQ(Run("_LoadGameData(-1, true) _LoadGameData(7, false) _LoadGameData(111, true)"), "");
    using post_t = std::pair<uint32_t, uintptr_t>;
    // Nine calls give eight posts: _LoadGameData with slot 111 posts nothing, unlike the file
    // commands, which post a 0. With true, _LoadGameData sends the bare 40304; with false, slot 7
    // goes out with the 0x7F010000 part.
    EXPECT_EQ(shell.posted, (std::vector<post_t>{{0x111, 0x7F019DD3u},
                                                 {0x111, 0},
                                                 {0x111, 0},
                                                 {0x111, 0x7F000000u | 40304u},
                                                 {0x40A, 0},
                                                 {0x10, 0},
                                                 {0x111, 40304u},
                                                 {0x111, 0x7F010000u | 40207u}}));
    // Menus and settings not there answer no.
    EXPECT_FALSE(Bool("_SaveMenu(true)"));
    EXPECT_FALSE(Bool("_LoadMenu()"));
    EXPECT_FALSE(Bool("_IsFullScreen()"));
    // Once a menu is hooked in, the script gets the hook's own return value; this one hands the
    // flag straight back.
    sc::SystemScriptServices().open_save_menu = [](bool flag) { return flag; };
    EXPECT_TRUE(Bool("_SaveMenu(true)"));
}

TEST_F(SystemScriptTest, SystemFlagsAndTheirResetValues) {
    // Setting a flag answers with its former value, which is why the same call gives false first
    // and true the second time.
    EXPECT_FALSE(Bool("_SetSystemFlag(3, true)"));
    EXPECT_TRUE(Bool("_SetSystemFlag(3, true)"));
    // Numbers 26 and -1 are answered with false instead of a Lua error. The loop below sends the
    // same two to the reset, which has to take them quietly as well.
    EXPECT_FALSE(Bool("_GetSystemFlag(26)"));
    EXPECT_FALSE(Bool("_GetSystemFlag(-1)"));
    // Each flag is given the opposite of its reset value, so the checks after the loop cannot pass
    // just because nothing was changed.
    ASSERT_EQ(Run("_SetSystemFlag(0, false) _SetSystemFlag(1, true) _SetSystemFlag(2, false)"), "");
    ASSERT_EQ(Run("for n = -1, 26 do _ResetSystemFlag(n) end"), "");
    EXPECT_TRUE(Bool("_GetSystemFlag(0)"));
    EXPECT_FALSE(Bool("_GetSystemFlag(1)"));
    EXPECT_TRUE(Bool("_GetSystemFlag(2)"));
    EXPECT_FALSE(Bool("_GetSystemFlag(3)"));
    EXPECT_TRUE(Bool("_GetSystemFlag(9)")) << "the effects setting is not reset";
    // Flag 22: a reported wait with nothing to wait for.
    ASSERT_EQ(Run("_strict_wait(0, true)"), "");
    EXPECT_TRUE(Bool("_GetSystemFlag(22)"));
    ASSERT_EQ(Run("_ResetSystemFlag(22)"), "");
    EXPECT_FALSE(Bool("_GetSystemFlag(22)"));
    // Flag 15 follows the setting itself: changing the variable from C++ is seen by the next
    // script call, without _SetSystemFlag.
    sc::settings::msg_skip_low_cancel = 1;
    EXPECT_TRUE(Bool("_GetSystemFlag(15)"));
    sc::settings::msg_skip_low_cancel = 0;
    EXPECT_TRUE(Bool("_IsEffectSkip()") == false);
    // _IsEffectSkip is the reverse of this setting: effects switched off mean they are skipped.
    sc::settings::adv_effect_enable = 0;
    EXPECT_TRUE(Bool("_IsEffectSkip()"));
}

TEST_F(SystemScriptTest, BranchesCurtainAndExistence) {
    testing_support::LogCapture log;
    // Sixteen empty labels, indices 0 to 15. So 16 is the first index past the end, -1 lies before
    // the start, and 2 is valid but leads nowhere.
    const std::string labels = ", '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', ''";
    ASSERT_EQ(Run("_branch(16" + labels + ") _branch(-1" + labels + ") _branch(2" + labels + ")"), "");
    EXPECT_TRUE(log.contains("Branch(16): error no. (16)"));
    EXPECT_TRUE(log.contains("Branch(16): error no. (-1)"));
    // Exactly two lines are expected, so the valid index with an empty label must not be reported
    // as an error.
    EXPECT_EQ(log.count("Branch("), 2u) << "an empty label does nothing";
    // No letterbox bars: no curtain, but skipping stops.
    quenlow::app::skip_mode = 1;
    // The skip mode and the request are both set beforehand, since _curtain has to clear both even
    // when it draws nothing.
    sc::SceneState().skip_requested = 1;
    ASSERT_EQ(Run("_curtain(true, -1)"), "");
    EXPECT_EQ(sc::Curtain().closing, 0);
    EXPECT_EQ(quenlow::app::skip_mode, 0);
    EXPECT_EQ(sc::SceneState().skip_requested, 0);
    // A top edge above 0 leaves room for the bars, and the same call now starts closing. The -1
    // for the time ends up as a wait of half a second.
    sc::scene_screen.top = 10;
    ASSERT_EQ(Run("_curtain(true, -1)"), "");
    EXPECT_EQ(sc::Curtain().closing, 1);
    EXPECT_EQ(sc::Curtain().wait, 0.5);
    // No file is named, so this is a plain coloured picture; it exists only to give the name BG an
    // owner. The name is found with 3 and not with 4 or 5, so the number decides the answer as
    // much as the name.
    ASSERT_EQ(sc::ShowPicture("", "BG", 0xFF000000u, -1, 10.0f, 10.0f), S_OK);
    EXPECT_TRUE(Bool("_is_exist('BG', 3)"));
    EXPECT_FALSE(Bool("_is_exist('BG', 4)"));
    EXPECT_FALSE(Bool("_is_exist('BG', 5)"));
    EXPECT_FALSE(Bool("_waitmovie()"));
    EXPECT_EQ(Run("assert(type(_saved_label()) == 'userdata')"), "") << "an object scripts hold, not a text";
    EXPECT_FALSE(Bool("_is_exist_label('top', '')")) << "no script host";
    EXPECT_EQ(Number("_ClientWidthBase() + _ClientHeightBase()"), 2000.0);
    EXPECT_EQ(Number("_VisualHeight()"), 260.0);
}

TEST_F(SystemScriptTest, TheRegistryKeepsTheOnlineSwitchesFromScripts) {
    testing_support::LogCapture log;
    // A stored 0 comes first, so a refused write can be told from one that went through: the value
    // must still be 0 and not 1.
    WriteRegistryDword(0, "Main", "ConnectNetwork");
    // The account name is written here with a small first letter and read below with a capital
    // one, because the guard has to ignore case. Laps is an ordinary name and shows that other
    // values still get through.
    ASSERT_EQ(Run("_setregistry('ConnectNetwork', 1) _setregistry('userAccount', 5) _setregistry('Laps', 3)"),
              "");
    EXPECT_EQ(Number("_getregistry('ConnectNetwork')"), 0.0);
    EXPECT_EQ(Number("_getregistry('UserAccount')"), 0.0);
    EXPECT_EQ(Number("_getregistry('Laps')"), 3.0);
    EXPECT_EQ(log.count("is not written by scripts"), 2u);
}

TEST_F(SystemScriptTest, ASnapshotForTheSaveIgnoresTheHold) {
    int requests = 0;
    // The hook is a plain function pointer, so the lambda given to it cannot capture the local
    // counter and reaches it through this static pointer.
    static int* counter = nullptr;
    counter = &requests;
    auto* const saved = sc::request_scene_snapshot;
    sc::request_scene_snapshot = [] { ++*counter; };
    // Flag 11 is the hold and snapshot_lock the second barrier. Both are up, so the request made
    // with false is dropped, while the one made with true passes both.
    ASSERT_EQ(Run("_SetSystemFlag(11, true)"), "");
    sc::snapshot_lock = true;
    ASSERT_EQ(Run("_request_snapshot_for_save(false)"), "");
    EXPECT_EQ(requests, 0) << "held and locked";
    ASSERT_EQ(Run("_request_snapshot_for_save(true)"), "");
    EXPECT_EQ(requests, 1);
    // The forced request lifts the hold for its own duration, and this query tells that it was
    // clear then. Afterwards the flag and the lock read as before, so a save does not release what
    // the script holds.
    EXPECT_TRUE(sc::ThumbnailHoldWasClear());
    EXPECT_TRUE(Bool("_GetSystemFlag(11)")) << "the hold is put back";
    EXPECT_TRUE(sc::snapshot_lock);
    // Here the snapshot is already due. The call takes it immediately, clears the pending mark and
    // leaves the picture in the resume data.
    saveSnapshotPending = true;
    ASSERT_EQ(Run("_snapshot_for_save(false)"), "");
    EXPECT_FALSE(saveSnapshotPending) << "a due snapshot is taken at once";
    EXPECT_TRUE(sc::save_resume().snapshot);
    // The picture, the lock and the hook outlive the test, so they are put back by hand before it
    // ends.
    sc::save_resume().snapshot.reset();
    sc::snapshot_lock = false;
    sc::request_scene_snapshot = saved;
}

// The sample gives the viewer something to show: its definition file lists every
// game variable its scripts read or set.
TEST(VariableViewerTest, TheSampleNamesEveryVariableItsScriptsUse) {
    namespace fs = std::filesystem;
    // Read as binary: the definition file is parsed byte by byte with its line ends and its
    // Shift-JIS text, and no translation may touch them.
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::set<std::string> listed;
    for (const sc::viewer_variable_t& v :
         sc::ParseVariableDefinitions(read(fs::path(QUENLOW_SAMPLE_SCRIPTS) / "_variable.esc")))
        listed.insert(v.name);
    // Matches a GetVar or SetVar call with a literal name in double quotes; group 1 is the name.
    // Names in single quotes or put together at run time are not seen by this check.
    const std::regex use(R"re([GS]etVar\("([A-Za-z_][A-Za-z0-9_]*)")re");
    int uses = 0;
    for (const auto& entry : fs::directory_iterator(QUENLOW_SAMPLE_SCRIPTS)) {
        if (entry.path().extension() != ".lua") continue;
        // Kept in a named variable because the regex iterator points into the string while the
        // loop runs.
        const std::string script = read(entry.path());
        for (auto it = std::sregex_iterator(script.begin(), script.end(), use); it != std::sregex_iterator();
             ++it, ++uses)
            EXPECT_EQ(listed.count((*it)[1].str()), 1u)
                << (*it)[1].str() << " in " << entry.path().filename();
    }
    // Without this the test would pass if the folder held no scripts or the pattern stopped
    // matching.
    EXPECT_GT(uses, 0);
}

TEST(VariableViewerTest, DefinitionsAfterTheIndexLine) {
    // "グローバル変数インデックス" and "所持金" in Shift-JIS.
    const std::string index =
        "\x83\x4f\x83\x8d\x81\x5b\x83\x6f\x83\x8b\x95\xcf\x90\x94\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4e\x83"
        "\x58";
    const std::string money = "\x8f\x8a\x8e\x9d\x8b\xe0";
    // Before the index line everything is ignored. After it Gold gets its comment, the lines
    // starting with a slash are dropped, and 9bad is dropped because a name cannot start with a
    // digit. The tab splits its line in two, so _Flag2 has no comment and Later has "tabbed". The
    // line "end" closes the list, so After is not read. Three names remain.
    const std::string text = "Ignored // before the index\r\n" + index + "\r\nGold // " + money +
                             "\r\n// a comment line\n/also\n9bad\n_Flag2\tLater// tabbed\r\nend\nAfter\n";
    const std::vector<sc::viewer_variable_t> vars = sc::ParseVariableDefinitions(text);
    ASSERT_EQ(vars.size(), 3u);
    EXPECT_EQ(vars[0].name, "Gold");
    EXPECT_EQ(vars[0].comment, money);
    EXPECT_EQ(vars[1].name, "_Flag2");
    EXPECT_EQ(vars[1].comment, "") << "a tab ends the line";
    EXPECT_EQ(vars[2].name, "Later");
    EXPECT_EQ(vars[2].comment, "tabbed");
    EXPECT_TRUE(sc::ParseVariableDefinitions("Gold\nend\n").empty()) << "nothing before the index line";
    // Set before the rows are built, since they carry the current values. -2 is shown in decimal
    // and as its 32-bit pattern, fffffffe, and the comment changes from Shift-JIS to UTF-8 on the
    // way.
    SetNamedVar("Gold", -2);
    const auto rows = sc::VariableViewerRows(vars);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"0", "Gold", "-2", "fffffffe",
                                                 "\xe6\x89\x80\xe6\x8c\x81\xe9\x87\x91"}));
    // Later was never set and reads as 0, still padded to eight digits.
    EXPECT_EQ(rows[2][3], "00000000");
    ClearNamedVariables();
}

class TypingShell : public PostShell {
public:
    // The pointer is into the string itself and holds only until typed is changed or cleared.
    const char* TypedKeys() const override { return typed.c_str(); }
    void ClearTypedKeys() override { typed.clear(); }
    std::string typed;
};

TEST(VariableViewerTest, OpensOnItsWordAndClosesWithItsWindow) {
    TypingShell shell;
    std::function<void()> closed;
    int shown = 0;
    // Stands in for the real window: it counts the openings and keeps the closing callback, so the
    // test can close the viewer when it likes. It refers to locals and therefore has to be removed
    // before the test returns.
    sc::VariableViewerLink().show = [&](const std::string& title,
                                        std::vector<std::pair<std::string, float>> columns,
                                        sc::variable_viewer_link_t::rows_t, std::function<void()> on_close) {
        ++shown;
        EXPECT_EQ(title, "Value List");
        // One column for each of the five cells of a row: number, name, decimal, hexadecimal and
        // comment.
        EXPECT_EQ(columns.size(), 5u);
        closed = std::move(on_close);
        return true;
    };
    // The word is one letter short, so nothing opens. The letters before it do not matter, and
    // neither does the capital H that completes it.
    shell.typed = "xxvarwatc";
    sc::UpdateVariableViewer();
    EXPECT_EQ(shown, 0);
    shell.typed += "H";
    sc::UpdateVariableViewer();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shell.typed, "") << "the word is used up";
    shell.typed = "varwatch";
    sc::UpdateVariableViewer();
    EXPECT_EQ(shown, 1) << "one viewer at a time";
    // Plays the part of the user closing the window. Until this callback runs the viewer counts as
    // open, and typing the word again shows nothing.
    closed();
    shell.typed = "varwatch";
    sc::UpdateVariableViewer();
    EXPECT_EQ(shown, 2) << "its window closed, the word opens it again";
    // The viewer's open state would otherwise carry over into the next test.
    closed();
    sc::VariableViewerLink() = {};
}

class MessageBoxTest : public SystemScriptTest {
protected:
    void WriteFrame() {
        // One flat colour for each of the five pictures frame0 to frame4, 16 by 16 pixels each, so
        // 256 equal values. The default frame is then set by the name without a number.
        const uint32_t colours[5] = {0xE0202838u, 0xFFB0C0D0u, 0xFFB0C0D0u, 0xFFE0E8F0u, 0xFF90A0B0u};
        for (int i = 0; i < 5; ++i)
            WritePicture("frame" + std::to_string(i), 16, 16, std::vector<uint32_t>(256, colours[i]));
        sc::ScriptWindow::SetDefaultFrame((sandbox_.program() + "bmp/frame.png").c_str());
    }
    menu_test::FakeInput input;
};

TEST_F(MessageBoxTest, LinesHeadingsAndTheBacklog) {
    // Both the slash and the CR LF end a line, which makes three entries. The leading * and + are
    // marks and do not appear in the text.
    sc::ScriptWindow* box = sc::ShowMessageBox("*Note/A{01}\r\n+B", false, sc::ScriptWindow::kAuto);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->entries.size(), 3u);
    EXPECT_EQ(box->entries[0].text, "Note");
    EXPECT_EQ(box->entries[0].colour, static_cast<int32_t>(0xFF0090FFu));
    // All three entries share the value 2. The heading adds 8 to it, giving 10, and the + line
    // adds 4, giving 6.
    EXPECT_EQ(box->entries[0].flags, 10u);
    EXPECT_EQ(box->entries[1].text, "A{01}") << "the window shows the braces";
    EXPECT_EQ(box->entries[1].flags, 2u);
    EXPECT_EQ(box->entries[2].text, "B");
    EXPECT_EQ(box->entries[2].flags, 6u);
    EXPECT_EQ(box->flags & sc::ScriptWindow::kInactive, sc::ScriptWindow::kInactive);
    EXPECT_EQ(box->flags & sc::ScriptWindow::kBlurRequested, sc::ScriptWindow::kBlurRequested)
        << "the frame setting's blur, as the choices have it";
    // The box is the active window although its kInactive flag is set; the two are separate
    // things.
    EXPECT_EQ(sc::ScriptWindow::Active(), box);
    ASSERT_EQ(sc::GetBacklog().entries().size(), 1u);
    EXPECT_EQ(sc::GetBacklog().entries().back().lines, std::vector<std::string>{"Note\nA\nB"})
        << "one entry, no braces";
}

TEST_F(MessageBoxTest, ClosingGivesTheInputBack) {
    // A window that owns the input before the box opens, so the test can see where the input goes
    // when the box closes.
    sc::ScriptWindow owner;
    ASSERT_TRUE(owner.Open(20, 0x7FFFFFFF, nullptr, nullptr, 0));
    owner.AddEntry({});
    owner.Activate();
    // Counted with the owner already open. One more than this means the box is there, the same
    // number means it is gone.
    const size_t windows = sc::ScriptWindow::All().size();
    sc::ScriptWindow* box = sc::ShowMessageBox("A/B", true, 40);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->flags & sc::ScriptWindow::kModal, sc::ScriptWindow::kModal);
    EXPECT_EQ(box->y, 40);
    // The third argument is the entry: "A/B" has entries 0 and 1. The same code 10 that only moves
    // on at entry 0 closes the box at entry 1 further down.
    EXPECT_EQ(sc::MessageBoxCallback(box, 10, 0, &owner), 0) << "Down above the last line moves on";
    sc::GetBacklog().lock_time = 0.3;
    EXPECT_EQ(sc::MessageBoxCallback(box, 1, 0, &owner), 0) << "not while the backlog's lock runs";
    // The lock is taken off again, so the closing below depends on the entry alone.
    sc::GetBacklog().lock_time = 0.0;
    EXPECT_EQ(sc::ScriptWindow::All().size(), windows + 1) << "the box";
    // A return of 1 means the box has closed. It has left the window list by then, so the pointer
    // is not used again.
    EXPECT_EQ(sc::MessageBoxCallback(box, 10, 1, &owner), 1);
    EXPECT_EQ(sc::ScriptWindow::All().size(), windows);
    EXPECT_EQ(sc::ScriptWindow::Active(), &owner);
    // Return closes a box as well, through the window's own keys, a box that opens
    // with a heading (which cannot be chosen) too.
    for (const bool modal : {false, true}) {
        ASSERT_NE(sc::ShowMessageBox("*Omen/C", modal, sc::ScriptWindow::kAuto), nullptr);
        sc::ScriptWindow::UpdateAll(0.02);  // the opening's key hold
        // The key is pressed only after one update has used up the hold from the opening; pressed
        // earlier, it would not count. It is released again with another update, so the second
        // round sees a new press.
        input.Key(0x1C, true);
        sc::ScriptWindow::UpdateAll(0.02);
        EXPECT_EQ(sc::ScriptWindow::All().size(), windows) << modal;
        input.Key(0x1C, false);
        sc::ScriptWindow::UpdateAll(0.02);
    }
}

TEST_F(MessageBoxTest, ABoxOverTheScene) {
    // The default frame has to be in place before the box opens.
    WriteFrame();
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF405868u, -1, 480.0f, 270.0f), S_OK);
    ASSERT_NE(sc::ShowMessageBox("*Notice/The cave is dark./Take a light.", true, sc::ScriptWindow::kAuto),
              nullptr);
    // The scene goes first and the windows are drawn on top of it in the same back buffer, which
    // is then compared with the stored picture.
    Frame();
    sc::ScriptWindow::DrawAll();
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "message_box.png", 2, 40));
}

}  // namespace system_script_test
