// The look, particle, online, title and effect test families of script functions from
// Lua: text sizes and draw point, choice look and cancel label, the particle scene's
// settings, the online helpers through a fake shell, the title's tables and items
// through a fake title, and the user icon sheet.
#include "scenario/script_api/script_families.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "effects/runtime/particle_scene.h"
#include "engine/script/game_variables.h"
#include "graphics/font_icons.h"
#include "scenario/choice_menu.h"
#include "scenario/process/script_process.h"
#include "scenario/script_api/effect_test_services.h"
#include "scenario/script_api/online_services.h"
#include "scenario/script_api/title_services.h"
#include "scenario/windows/choice_look.h"
#include "scenario/windows/message_box.h"
#include "scenario/windows/script_window.h"
#include "tests/effects/particles_in_use.h"
#include "tests/scenario/fake_title.h"
#include "tests/scenario/message_fixture.h"

namespace script_families_test {

namespace sc = quenlow::scenario;

// Records what the online functions ask of the shell.
class FakeOnline final : public sc::online_services_i {
public:
    bool logged_in() override { return login; }
    const char* find_login_param(const char* key) override {
        // std::string cannot be built from a null pointer, so a nil key is recorded under a
        // visible name. The tests can then tell a call with no key from one that was not made.
        keys.push_back(key ? key : "(null)");
        return key && std::string(key) == "k" ? "v" : nullptr;
    }
    // The request is recorded and the reply filled in before the result is returned, so an offline
    // call still hands over text. A caller that ignored the false result would pass that text on
    // to the script.
    bool query_game_server(const std::string& p, const std::string& q, std::string* reply) override {
        page = p;
        query = q;
        *reply = answer;
        return online;
    }
    bool check_update() override { return online; }
    bool open_web_page(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    // The one online switch answers both the server query and the update check, so clearing it
    // makes both fail together.
    bool login = false, online = true;
    std::string page, query, answer;
    std::vector<std::string> keys, opened;
};

using scenario_test::FakeTitle;

// An effect test scene whose set-up and load answer as told.
class FakeEffectTest final : public sc::effect_test_services_i {
public:
    // The scene counts as existing even when its set-up fails. The caller therefore has to release
    // it after a false answer, and made and released let a test count both halves.
    bool create() override {
        ++made;
        scene = true;
        return set_up;
    }
    bool exists() override { return scene; }
    void release() override {
        scene = false;
        ++released;
    }
    // Only a load that is reached changes the text. After a failed set-up it still names the scene
    // loaded before.
    bool load(const std::string& a, const std::string& b) override {
        loaded = a + "|" + b;
        return true;
    }
    void set_enable(bool on) override { enabled = on; }
    // Of the nine numbers only the last is kept, at index 8. Seeing it arrive shows that the
    // script call passed its arguments through to the end.
    bool add_object(const std::string&, const float values[9]) override {
        last_value = values[8];
        return true;
    }
    bool set_exit(float x, float z, float radius) override {
        exit = {x, z, radius};
        return true;
    }
    void draw_once() override {}
    bool begin() override { return set_up; }
    bool set_up = true, scene = false, enabled = false;
    int made = 0, released = 0;
    float last_value = 0;
    std::vector<float> exit;
    std::string loaded;
};

// Each test runs Lua chunks against a state that knows the six families of functions, then looks
// at the C++ side they changed. Much of that side is shared by the whole process, so whatever a
// test sets there has to be put back in TearDown or it reaches the next test.
class FamiliesTest : public scenario_test::MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        for (const luaL_Reg* list :
             {sc::LookScriptFunctions(), sc::ParticleScriptFunctions(), sc::OnlineScriptFunctions(),
              sc::TitleScriptFunctions(), sc::EffectTestScriptFunctions(), sc::ChoiceScriptFunctions()})
            quenlow::battle::add_script_functions(list);
        // The bodies are looked up when the state opens.
        lua_close(state_);
        // The new state takes the place of the closed one in the same member, because Text and Box
        // below read state_. The lists above must be added before OpenScriptApi runs on it.
        state_ = luaL_newstate();
        luaL_openlibs(state_);
        OpenScriptApi(state_);
    }
    void TearDown() override {
        // The fakes are local variables of the test bodies and are already destroyed when TearDown
        // runs. The installed pointers are cleared first, before any other clean-up could call
        // through them.
        sc::InstallOnlineServices(nullptr);
        sc::InstallTitleServices(nullptr);
        sc::InstallEffectTestServices(nullptr);
        sc::WebSiteAddresses() = {};
        sc::TitleTables() = {};
        sc::NextChoiceLook() = {};
        sc::CloseChoice();
        sc::CloseMessageBoxes();
        CSceneMgr::Release();
        SceneSettings::Get() = {};
        SceneCamera::Get() = {};
        ResetDefaultIconSheet();
        MessageTest::TearDown();
    }
    // Evaluates a Lua expression and gives its value as text, with "(nil)" for nil so that it
    // differs from an empty string. The copy is made before the stack is cleared, since Lua owns
    // the characters and may free them once the value is popped. Being built from a C string, the
    // copy ends at the first NUL byte.
    std::string Text(const std::string& expression) {
        EXPECT_EQ(luaL_dostring(state_, ("return " + expression).c_str()), 0) << expression;
        const char* text = lua_tostring(state_, -1);
        std::string v = text ? text : "(nil)";
        lua_settop(state_, 0);
        return v;
    }
    // The value a BOOL box holds.
    int32_t Box(const std::string& expression) {
        // A result of -1 means that no box came back, which keeps a missing value apart from a box
        // holding 0. The number is read before the stack is cleared, while the box is still held
        // there.
        EXPECT_EQ(luaL_dostring(state_, ("return " + expression).c_str()), 0) << expression;
        const auto* box = static_cast<const int32_t*>(tolua_tousertype(state_, -1, nullptr));
        const int32_t v = box ? *box : -1;
        lua_settop(state_, 0);
        return v;
    }
    void WriteData(const std::string& name, const std::string& bytes) {
        sandbox_.WriteFile("program/data/" + name + ".dat", bytes);
    }
};

TEST_F(FamiliesTest, TextSizesFollowTheMessageFontAndTheCurrentWindow) {
    // A setting of 20 gives a font size of 22, and the height adds the gap: 22 + 9 = 31. Until a
    // script changes the font, the current sizes equal the base ones.
    sc::settings::message_font_size = 20;
    EXPECT_EQ(Number("_GetTextFontSizeBase()"), 22);
    EXPECT_EQ(Number("_GetTextHeightBase()"), 31);
    EXPECT_EQ(Number("_GetTextFontSize()"), 22);
    EXPECT_EQ(Number("_GetTextHeight()"), 31);
    // A font twice the base: its height and the base gap of 9.
    ASSERT_EQ(Run("_font(2, -1, false, false, false, '', 0, 0, 0)"), "");
    EXPECT_EQ(Number("_GetTextFontSize()"), 44);
    EXPECT_EQ(Number("_GetTextHeight()"), 53);
    // A column count of 0 is not kept as 0: it reads back as 28, while 40 is taken as given.
    ASSERT_EQ(Run("_SetTextColumn(0)"), "");
    EXPECT_EQ(Number("_GetTextColumn()"), 28);
    ASSERT_EQ(Run("_SetTextColumn(40)"), "");
    EXPECT_EQ(Number("_GetTextColumn()"), 40);
    // The two coordinates are treated apart: an x of -20000 is stored as INT_MAX, while the y of
    // 100 is stored unchanged.
    ASSERT_EQ(Run("_SetTextDrawPoint(-20000, 100)"), "");
    EXPECT_EQ(sc::MessagePage().text_point_x, INT_MAX);
    EXPECT_EQ(sc::MessagePage().text_point_y, 100);
    ASSERT_EQ(Run("_SetEnterCursor(true, false, true)"), "");
    EXPECT_TRUE(sc::MessagePage().mark_on);
    EXPECT_FALSE(sc::MessagePage().mark_follows);
    EXPECT_TRUE(sc::MessagePage().mark_hidden);
    // A ruby group counts its base only: two double-byte characters and a letter.
    EXPECT_EQ(Number("_GetMsgLength('{\\138\\191\\142\\154/\\130\\169\\130\\241}a')"), 5);
    // A double-byte character counts as 2, so the group above gives 2 + 2 for its base and 1 for
    // the letter, 5 in all. The text after the slash adds nothing.
    EXPECT_EQ(Number("_GetMsgLength('')"), 0);
}

TEST_F(FamiliesTest, AMessageBoxAtAFractionOfTheVisualArea) {
    sc::scene_screen = {0, 60, 480, 660, 480, 720, 1.0};
    SetNamedVar("Result", 7);
    // The count is taken beforehand because the list may already hold other windows, and the
    // checks below compare against it.
    const size_t windows = sc::ScriptWindow::All().size();
    ASSERT_EQ(Run("_Message('A #0/B', true, 0.5)"), "");
    ASSERT_EQ(sc::ScriptWindow::All().size(), windows + 1) << "the box";
    const sc::ScriptWindow* box = sc::ScriptWindow::All().back();
    // The fraction 0.5 puts the box halfway between 60 and 660: 60 + 0.5 * 600 = 360.
    EXPECT_EQ(box->y, 360);
    ASSERT_EQ(box->entries.size(), 2u);
    // "#0" becomes the 7 stored in "Result", and the slash splits the message into two entries.
    // The backlog keeps the same message as one text with a line break in it.
    EXPECT_EQ(box->entries[0].text, "A 7");
    EXPECT_EQ(sc::GetBacklog().entries().back().lines, std::vector<std::string>{"A 7\nB"});
    sc::CloseMessageBoxes();
    // While fast-forwarding nothing shows.
    sc::FastForward().active = true;
    ASSERT_EQ(Run("_Message('C', false, 0)"), "");
    sc::FastForward().active = false;
    EXPECT_EQ(sc::ScriptWindow::All().size(), windows);
}

TEST_F(FamiliesTest, TheChoiceLookGoesWithTheNextMenuOnly) {
    ASSERT_EQ(Run("_param('a', 1, '')"), "");
    ASSERT_FALSE(sc::ScriptWindow::All().empty());
    // The first menu is opened with no look set, so its x is the centred position that the later
    // menus are measured against.
    const int32_t centred = sc::ScriptWindow::All().back()->x;
    sc::CloseChoice();
    ASSERT_EQ(Run("_SetMenuPos(0.25, 0.5) _SetMenuColor(255, 1, 2, 259) _param('a', 1, '')"), "");
    ASSERT_FALSE(sc::ScriptWindow::All().empty());
    // A position of 0.25 lies a quarter of the width to the left of the centre's 0.5, hence the
    // subtraction of width_ / 4.
    EXPECT_EQ(sc::ScriptWindow::All().back()->x, centred - static_cast<int32_t>(width_ / 4));
    // The first number is the alpha, and each part keeps only its low byte: 259 is 0x103, so 3 is
    // left and nothing carries into the 2 beside it.
    EXPECT_EQ(sc::ScriptWindow::All().back()->colour, 0xFF010203u);
    EXPECT_FLOAT_EQ(sc::NextChoiceLook().x, 0.5f);
    sc::CloseChoice();
    // The next menu is centred again; the colour stays.
    ASSERT_EQ(Run("_param('b', 2, '')"), "");
    EXPECT_EQ(sc::ScriptWindow::All().back()->x, centred);
    EXPECT_EQ(sc::ScriptWindow::All().back()->colour, 0xFF010203u);
}

TEST_F(FamiliesTest, TheCancelLabelBelongsToTheTopScriptProcess) {
    // With no script process alive the label has nowhere to go: the call raises no error, and the
    // label still reads as nil.
    EXPECT_EQ(Run("_SetCancelLabel('back')"), "");
    EXPECT_EQ(Text("_GetCancelLabel()"), "(nil)");
    EXPECT_FALSE(Bool("_IsCancelInput()"));
    sc::CScriptProcess process;
    ASSERT_EQ(Run("_SetCancelLabel('back')"), "");
    EXPECT_EQ(process.cancel_label, "back");
    EXPECT_EQ(Text("_GetCancelLabel()"), "back");
    process.cancel_input = 1;
    EXPECT_TRUE(Bool("_IsCancelInput()"));
    // An empty label removes the old one, so it reads as nil and not as "". It also clears a
    // cancel input that was already pending, or the script would go on seeing a cancel for a label
    // that is gone.
    ASSERT_EQ(Run("_SetCancelLabel('')"), "");
    EXPECT_EQ(process.cancel_input, 0);
    EXPECT_EQ(Text("_GetCancelLabel()"), "(nil)");
}

TEST_F(FamiliesTest, ParticleSettingsBoxAndCamera) {
    ASSERT_EQ(Run("_SceneSetInfo(1, 2, 3, 0.5, '')"), "");
    // This refers to the shared settings and is not a copy, so the checks after the next script
    // call see the new values through it.
    const SceneSettings& s = SceneSettings::Get();
    EXPECT_EQ(s.texture, "firefly");
    EXPECT_FLOAT_EQ(s.speed_factor, 2);
    EXPECT_FLOAT_EQ(s.half_width, 50);
    EXPECT_FLOAT_EQ(s.top, 20);
    EXPECT_FLOAT_EQ(s.half_depth, 50);
    EXPECT_FLOAT_EQ(s.bottom, -20);
    // Outside the particle kinds the box stays as the script set it.
    ASSERT_EQ(Run("_SceneSetArea(7, 3, -2) _SceneSetInfo(4, 1, 1, 1, '*')"), "");
    // With kind 4 the name "*" turns into "ball_02", as the empty name with kind 1 turned into
    // "firefly" above.
    EXPECT_EQ(s.texture, "ball_02");
    EXPECT_FLOAT_EQ(s.half_width, 7);
    EXPECT_FLOAT_EQ(s.top, 3);
    EXPECT_FLOAT_EQ(s.bottom, -2);
    // Angles are given in degrees and kept in radians, so 90 becomes pi / 2 and a field of view of
    // 60 becomes pi / 3. With a duration of 0 the start and the end are both set, and the camera
    // is there at once.
    ASSERT_EQ(Run("_SceneSetCamera(0, 90, 0, 0) _SceneSetFov(60)"), "");
    const SceneCamera& c = SceneCamera::Get();
    EXPECT_NEAR(c.start[0], M_PI / 2, 1e-6);
    EXPECT_NEAR(c.end[0], M_PI / 2, 1e-6);
    EXPECT_EQ(c.duration, 0);
    EXPECT_NEAR(c.fov, M_PI / 3, 1e-6);
    // With a duration above 0 the move starts from where the camera stands, so the start keeps pi
    // / 2 and only the end changes to 0.
    ASSERT_EQ(Run("_SceneSetCamera(2, 0, 0, 0)"), "");
    EXPECT_NEAR(c.start[0], M_PI / 2, 1e-6);
    EXPECT_EQ(c.end[0], 0);
    EXPECT_EQ(c.duration, 2);
}

TEST_F(FamiliesTest, TheParticleSceneIsMadeStartedAndReleased) {
    EXPECT_FALSE(Bool("_SceneIsActive() or _SceneIsVisible()"));
    // Visibility belongs to a scene. With none made, the request is dropped and is not kept for a
    // later one.
    ASSERT_EQ(Run("_SceneSetVisible(true)"), "");
    EXPECT_FALSE(Bool("_SceneIsVisible()"));
    ASSERT_EQ(Run("_SceneSetInfo(0, 1, 1, 1, '') _SceneExec(true)"), "");
    ASSERT_TRUE(CSceneMgr::Current());
    // Particles are already in use straight after the start, before any update has run from this
    // test.
    EXPECT_GT(ParticlesInUse(*CSceneMgr::Current()), 0u);
    EXPECT_TRUE(Bool("_SceneIsActive() and _SceneIsVisible()"));
    ASSERT_EQ(Run("_SceneSetActive(false)"), "");
    EXPECT_FALSE(Bool("_SceneIsActive()"));
    ASSERT_EQ(Run("_SceneRelease()"), "");
    EXPECT_FALSE(CSceneMgr::Current());
    EXPECT_FALSE(Bool("_SceneIsVisible()"));
}

TEST_F(FamiliesTest, EncodersAndFixedAnswers) {
    // Base64 turns 3 bytes into 4 characters, so 57 bytes give 76. Bytes of 255 have every bit
    // set, which makes each group of six bits 63, written as "/". Two bytes leave one place to
    // pad, hence the single "=" after "YWI".
    const struct {
        const char* expression;
        std::string expected;
    } cases[] = {
        {"_EncodeBase64('abc', false)", "YWJj"},
        {"_EncodeBase64('ab', false)", "YWI="},
        // 57 bytes fill one line exactly: no "=" after its CR LF.
        {"_EncodeBase64(string.rep('\\255', 57), false)", std::string(76, '/') + "\r\n"},
        {"_UrlEncode('a b/c')", "a%20b%2Fc"},
        {"get_btlskipmode_text(3)", ""},
        {"_QueryName(4)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.expression), c.expected) << c.expression;
    EXPECT_EQ(Number("get_btlskipmode_id()"), 0);
    // The calls are joined with "or", so the expression is false only when each of them answers
    // false.
    EXPECT_FALSE(Bool("IsLeague() or IsDebug() or IsSkipBattle() or IsSkipTrain() or IsEntryRanking()"));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Text("_QueryName(" + std::to_string(i) + ")").empty()) << i;
    // An encoding beyond the scripts' limit is refused whole.
    EXPECT_EQ(Text("_EncodeBase64(string.rep('a', 3100), false)"), "");
}

TEST_F(FamiliesTest, WithoutTheShellNothingGoesOnline) {
    EXPECT_FALSE(Bool("IsLogin() or CheckUpdate()"));
    EXPECT_EQ(Text("_RequestGameServer('p', 'q')"), "");
    EXPECT_EQ(Text("_GetLoginParam('k')"), "(nil)");
    EXPECT_EQ(Run("_ShowWebSite(0, 'https://example.org/')"), "");
}

TEST_F(FamiliesTest, TheGameServerGetsEncodedPartsAndItsAnswerIsBounded) {
    FakeOnline online;
    sc::InstallOnlineServices(&online);
    online.answer = std::string(5000, 'x');
    // The 5000 characters of the answer are cut to 4095. In the query "=" and "&" stay as
    // separators and the complete escape "%41" is kept, while the "%" of "%g" starts no valid
    // escape and becomes "%25".
    EXPECT_EQ(Text("_RequestGameServer('news page', 'a=1&b=x y#z%41%g')").size(), 4095u);
    EXPECT_EQ(online.page, "news%20page");
    EXPECT_EQ(online.query, "a=1&b=x%20y%23z%41%25g");
    ASSERT_EQ(Run("_RequestGameServer('..', '')"), "");
    // The request for ".." still reaches the service, but with an empty page: the fake's page
    // changed from "news%20page" to "".
    EXPECT_EQ(online.page, "");
    // The length is passed because a plain literal would end at its NUL and drop the rest.
    online.answer = std::string("ok\0rest", 7);
    EXPECT_EQ(Text("_RequestGameServer('', '')"), "ok");
    EXPECT_TRUE(Bool("CheckUpdate()"));
    online.online = false;
    // The fake still fills in its answer here, so the empty text shows that the reply of a failed
    // query is thrown away.
    EXPECT_EQ(Text("_RequestGameServer('p', '')"), "");
    EXPECT_FALSE(Bool("CheckUpdate()"));
    // The login: parameters by key, nil continuing under the last key.
    EXPECT_FALSE(Bool("IsLogin()"));
    online.login = true;
    EXPECT_TRUE(Bool("IsLogin()"));
    EXPECT_EQ(Text("_GetLoginParam(nil)"), "(nil)");
    EXPECT_EQ(Text("_GetLoginParam('k')"), "v");
    EXPECT_EQ(online.keys, (std::vector<std::string>{"(null)", "k"}));
}

TEST_F(FamiliesTest, OnlyWebAddressesOpenAndTheGamesPagesStartEmpty) {
    FakeOnline online;
    sc::InstallOnlineServices(&online);
    // Each call is turned down for its own reason: numbers other than 0 do not take the script's
    // address, and for number 0 the address needs a web scheme and a host, with no spaces. Number
    // 1 has no address of its own yet, so it opens nothing.
    for (const char* chunk :
         {"_ShowWebSite(10, 'https://a.example/')", "_ShowWebSite(4, 'https://a.example/')",
          "_ShowWebSite(0, 'file:///etc/passwd')", "_ShowWebSite(0, 'https://')",
          "_ShowWebSite(0, 'https://a.example/ x')", "_ShowWebSite(0, '--help')",
          "_ShowWebSite(1, 'https://a.example/')", "_ShowWebSite(0, '')"})
        ASSERT_EQ(Run(chunk), "") << chunk;
    EXPECT_TRUE(online.opened.empty());
    sc::WebSiteAddresses()[2] = "https://maker.example/game";
    // Number 0 opens the address the script gives. Number 2 opens the one in the table, and the
    // script's text plays no part.
    ASSERT_EQ(Run("_ShowWebSite(0, 'http://a.example/x?y=1') _ShowWebSite(2, 'ignored')"), "");
    EXPECT_EQ(online.opened,
              (std::vector<std::string>{"http://a.example/x?y=1", "https://maker.example/game"}));
}

TEST_F(FamiliesTest, TheUserIconSheetLoadsFromThePictureFolderOrAnAbsolutePath) {
    // The picture fits its grid exactly: 64 / 4 and 32 / 2 both give cells of 16, the size passed
    // below.
    WritePicture("icons", 64, 32, std::vector<uint32_t>(64 * 32, 0xFFFF0000u));
    EXPECT_EQ(Box("_LoadUserIcon('icons', 4, 2, 16)"), 1);
    EXPECT_NE(Text("_GetUserIconPath()").find("icons"), std::string::npos);
    EXPECT_TRUE(Bool("_GetUserIconInfo().div_x == 4 and _GetUserIconInfo().div_y == 2"));
    // An absolute path is the picture's own.
    WritePicture("../elsewhere", 32, 32, std::vector<uint32_t>(32 * 32, 0xFF00FF00u));
    const std::string elsewhere = std::string(sandbox_.root()) + "/program/elsewhere.png";
    // The test relies on the sandbox lying at an absolute path. A relative one would be looked up
    // in the picture folder and would test the other case again.
    ASSERT_EQ(elsewhere.front(), '/');
    EXPECT_EQ(Box("_LoadUserIcon('" + elsewhere + "', 2, 2, 16)"), 1);
    EXPECT_EQ(Text("_GetUserIconPath()"), elsewhere);
    EXPECT_EQ(Box("_LoadUserIcon('/no/such/icons.png', 4, 2, 16)"), 0);
    EXPECT_EQ(Box("_LoadUserIcon('', 4, 2, 16)"), 0);
    // A failed load does not keep the sheet loaded before it: the path is empty and the grid is
    // back at 16 by 16 cells of size 16.
    EXPECT_EQ(Text("_GetUserIconPath()"), "");
    EXPECT_TRUE(
        Bool("_GetUserIconInfo().div_x == 16 and _GetUserIconInfo().div_y == 16 and "
             "_GetUserIconInfo().size == 16"));
}

TEST_F(FamiliesTest, TitleTablesLoadFromTheirFiles) {
    // 130 bytes: two whole records, the rest ignored; a record may lack its NUL.
    std::string names(130, '\0');
    // Both replacements put in as many characters as they take out, so the length stays at 130 and
    // the second record starts at byte 64. That record is filled to its last byte and so has no
    // NUL to end it.
    names.replace(0, 3, "a+b");
    names.replace(64, 64, std::string(64, 'c'));
    WriteData("names", names);
    // One byte short of a record, so the file holds no name at all and the load fails.
    WriteData("short", std::string(63, 'x'));
    // The counts are 32-bit numbers with the low byte first, giving 5 and 2. The length is passed
    // because the literal contains NUL bytes.
    WriteData("pages", std::string("\x05\0\0\0\x02\0\0\0", 8));
    WriteData("code", std::string("\x93\x01\x00\x01", 4));
    EXPECT_FALSE(Bool("LoadTitleNameData('short')"));
    // This path leads to the very file that loads below, so it is refused for its form and not
    // because the file is absent.
    EXPECT_FALSE(Bool("LoadTitleNameData('../data/names')"));
    ASSERT_TRUE(Bool("LoadTitleNameData('names')"));
    const sc::title_tables_t& t = sc::TitleTables();
    EXPECT_EQ(t.names, (std::vector<std::string>{"a+b", std::string(64, 'c')}));
    EXPECT_TRUE(Bool("LoadTitlePageData('pages')"));
    EXPECT_EQ(t.page_counts, (std::vector<int32_t>{5, 2}));
    // Modes and pages.
    EXPECT_EQ(Number("GetTitleMode()"), -1);
    // While no mode is chosen the mode is -1 and a page has no mode to belong to, so the call
    // changes nothing and the page reads as -1.
    ASSERT_EQ(Run("SetTitlePage(3)"), "");
    EXPECT_EQ(Number("GetTitlePage()"), -1);
    // The order matters, as the page and its maximum apply to the mode set just before. Mode 2
    // lies past the two counts loaded, so the list grows to hold the 9.
    ASSERT_EQ(Run("SetTitleMode(2) SetTitlePage(4) SetTitlePageMax(9)"), "");
    EXPECT_EQ(Number("GetTitlePage()"), 4);
    EXPECT_EQ(t.page_counts[2], 9);
    // A page file read again sets the counts it holds; a mode past it keeps its own.
    EXPECT_TRUE(Bool("LoadTitlePageData('pages')"));
    EXPECT_EQ(t.page_counts, (std::vector<int32_t>{5, 2, 9}));
    // The flags need the scramble code; without a flag file every item starts unseen.
    EXPECT_FALSE(Bool("LoadTitleFlagData(950)"));
    ASSERT_TRUE(Bool("LoadTitleScranbleData('code')"));
    EXPECT_EQ(t.scramble_code, 0x01000193u);
    EXPECT_TRUE(Bool("LoadTitleFlagData(950)"));
    // There is one flag byte for each title name, and two names are loaded.
    EXPECT_EQ(t.flags, (std::vector<uint8_t>{0, 0}));
    ASSERT_EQ(Run("SetSave99Flag(1, 257) SetSave99Flag(5, 1)"), "");
    // A flag is a byte, so 257 is kept as 1. Item 5 lies past the two flags: its write is dropped
    // and it reads as 0, which makes the sum 1 + 0.
    EXPECT_EQ(Number("GetSave99Flag(1) + GetSave99Flag(5)"), 1);
    // A code file holding 0 gives no code: the flags are not read, as they would never
    // be written.
    WriteData("zero", std::string(4, '\0'));
    ASSERT_TRUE(Bool("LoadTitleScranbleData('zero')"));
    EXPECT_FALSE(Bool("LoadTitleFlagData(950)"));
    EXPECT_TRUE(t.flags.empty());
    // A failed page file empties the names.
    EXPECT_FALSE(Bool("LoadTitlePageData('none')"));
    EXPECT_TRUE(t.names.empty());
}

TEST_F(FamiliesTest, FullCompletionNeedsEveryNamedBit) {
    // Each part between "+" signs has one bit in the item's flag byte, from the lowest up, and a
    // part starting with "*" needs none. So "a+*b" is complete with 1, while "a+b" would need 3.
    // Nine parts need a ninth bit that a byte does not have, and an empty table does not count as
    // complete.
    const struct {
        std::vector<std::string> names;
        std::vector<uint8_t> flags;
        bool complete;
    } cases[] = {
        {{}, {}, false},
        {{"a+*b"}, {1}, true},
        {{"a+b"}, {1}, false},
        {{"a", "b"}, {1}, false},  // the flag table is shorter than the items
        {{"a", "b+c"}, {1, 3}, true},
        {{"1+2+3+4+5+6+7+8+9"}, {0xFF}, false},
    };
    for (const auto& c : cases) {
        sc::TitleTables().names = c.names;
        sc::TitleTables().flags = c.flags;
        EXPECT_EQ(Bool("CheckFullCompFlag()"), c.complete) << testing::PrintToString(c.names);
    }
}

TEST_F(FamiliesTest, TitleItemsAreFormattedWithTheirNumberOnly) {
    EXPECT_FALSE(Bool("_AddTitleItem('x', 1, 'y')"));
    FakeTitle title;
    sc::InstallTitleServices(&title);
    title.items = {"o1", "o2", "o3"};
    ASSERT_EQ(Run("BeginAddTitleItem()"), "");
    // The number goes into the label and the help text alike. With -1, as in the next call, both
    // are taken letter for letter, so even "%%" stays doubled.
    EXPECT_TRUE(Bool("_AddTitleItem('Item %02d', 3, 'help %d')"));
    EXPECT_TRUE(Bool("_AddTitleItem('%02d%%', -1, 'as is')"));
    // A format asking for anything but the one number is refused.
    EXPECT_FALSE(Bool("_AddTitleItem('%s', 3, '')"));
    EXPECT_FALSE(Bool("_AddTitleItem('%d %d', 3, '')"));
    ASSERT_EQ(Run("EndAddTitleItem()"), "");
    // The accepted items replace the three old ones together at the end call, and the refused ones
    // leave no gap.
    EXPECT_EQ(title.items, (std::vector<std::string>{"Item 03|help 3", "%02d%%|as is"}));
    EXPECT_EQ(title.mouse_resets, 1);
    // Without anything added the old items stay.
    ASSERT_EQ(Run("BeginAddTitleItem() EndAddTitleItem()"), "");
    EXPECT_EQ(title.items.size(), 2u);
    // _ExecTitle starts the one title and clears "Result".
    SetNamedVar("Result", 7);
    ASSERT_EQ(Run("_ExecTitle()"), "");
    EXPECT_TRUE(title.running);
    EXPECT_EQ(Number("GetVar('Result')"), 0);
}

TEST_F(FamiliesTest, TheExtrasMenuIsAskedForItemsInsideTheTable) {
    FakeTitle title;
    sc::InstallTitleServices(&title);
    sc::TitleTables().names = {"one", "a+b+c", "s1+../x+s3"};
    // Item 7 is past the three names, so it is remembered in extras_item but the title is not
    // asked for a menu.
    ASSERT_EQ(Run("_MeMenu(7, 'A', 'B', 'C', '', '', '', '', '')"), "");
    EXPECT_EQ(title.menu_item, -1);
    EXPECT_EQ(sc::TitleTables().extras_item, 7);
    ASSERT_EQ(Run("_MeMenu(1, 'A', 'B', 'C', 'D', '', '', '', '')"), "");
    EXPECT_EQ(title.menu_item, 1);
    EXPECT_EQ(title.captions, (std::vector<std::string>{"A", "B", "C", "D", "", "", "", ""}));
    // A part name that would leave the script folder is not run.
    ASSERT_EQ(Run("_MeMenu(2, '', '', '', '', '', '', '', '') _MeCall(1, 'top') _MeCall(3, 'top')"), "");
    // Parts count from 0, as items do. In item 2, part 1 is "../x" and part 3 is past the end, so
    // neither call gets as far as removing a balloon; part 2 is "s3", which does.
    EXPECT_EQ(title.balloon_removals, 0);
    ASSERT_EQ(Run("_MeCall(2, 'top')"), "");
    EXPECT_EQ(title.balloon_removals, 1);
}

TEST_F(FamiliesTest, TheEffectTestSceneIsRemadeLoadedAndStarted) {
    EXPECT_FALSE(
        Bool("EFFTEST_Create('a', 'b') or EFFTEST_Begin() or "
             "_EFFTEST_AddObject('o', 1, 2, 3, 4, 5, 6, 7, 8, 9) or EFFTEST_SetExit(1, 2, 3)"));
    FakeEffectTest test;
    sc::InstallEffectTestServices(&test);
    // The fake would answer true here, so the false comes from there being no scene yet.
    EXPECT_FALSE(Bool("EFFTEST_Begin()"));
    ASSERT_TRUE(Bool("EFFTEST_Create('glade', 'x')"));
    EXPECT_EQ(test.loaded, "glade|x");
    EXPECT_TRUE(Bool("_EFFTEST_AddObject('o', 1, 2, 3, 4, 5, 6, 7, 8, 9.5) and EFFTEST_Begin()"));
    EXPECT_FLOAT_EQ(test.last_value, 9.5f);
    ASSERT_EQ(Run("EFFTEST_SetEnable(true)"), "");
    EXPECT_TRUE(test.enabled);
    EXPECT_TRUE(Bool("EFFTEST_SetExit(16, -0.5, 2.5)"));
    EXPECT_EQ(test.exit, (std::vector<float>{16, -0.5f, 2.5f}));
    // A second scene replaces the first; one whose set-up failed is released again.
    test.set_up = false;
    // The calls run in this order: the first scene is released, the second is made and fails, and
    // it is released as well. That gives two of each, and the load is not reached, so the text
    // still names the first scene.
    EXPECT_FALSE(Bool("EFFTEST_Create('glade', 'y')"));
    EXPECT_EQ(test.made, 2);
    EXPECT_EQ(test.released, 2);
    EXPECT_FALSE(test.scene);
    EXPECT_EQ(test.loaded, "glade|x");
    // The fake accepts any exit, so this false again shows that a scene has to exist before the
    // call is passed on.
    EXPECT_FALSE(Bool("EFFTEST_SetExit(1, 2, 3)"));
}

}  // namespace script_families_test
