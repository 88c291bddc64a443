// The main window's procedure on a window without a display: pause and single
// step keys, commands, internal messages, the click that activates, the pause and
// run rules, and the menu bar's state.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/dialog_mode.h"
#include "app/disguise.h"
#include "app/disguise_icons.h"
#include "app/memo.h"
#include "app/settings.h"
#include "app/shell_services_impl.h"
#include "app/shell_state.h"
#include "app/sound_link.h"
#include "app/toplevel_link.h"
#include "app/ui_text.h"
#include "app/version_info.h"
#include "app/window_placement.h"
#include "battle/system/battle_options.h"
#include "engine/process.h"
#include "olib/dpi.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "olib/registry_settings.h"
#include "platform/os/debug_output.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "platform/window/clipboard.h"
#include "platform/window/keys.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/window.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/scene_services.h"
#include "sound/direct_sound.h"
#include "sound/music_window.h"
#include "system/messagebox.h"
#include "system/system_services.h"
#include "system/toplevel_actions.h"
#include "tests/app/posted_messages.h"
#include "tests/sound/music_status.h"
#include "tests/support/injected_keys.h"
#include "tests/support/sandbox.h"

namespace main_window_test {

using namespace quenlow::app;
namespace pw = platform::window;

// A process on top of the stack that sees the messages the window lets through.
class RecordingProcess : public CProcess {
public:
    // The tests only declare one of these as a local and then send messages, so construction alone
    // has to put it in the window's message path.
    RecordingProcess() : CProcess("Script") {}
    // Records first and decides afterwards, so a consumed message still shows up in seen.
    // Returning 0 stops the message here, 1 lets the window procedure go on with it.
    int32_t OnWindowMessage(window_handle_t, uint32_t msg, uintptr_t, intptr_t) override {
        seen.push_back(msg);
        return consume.count(msg) ? 0 : 1;
    }
    // Message numbers in order of arrival, consumed ones included. A test that cares about a
    // single step clears it before sending.
    std::vector<uint32_t> seen;
    // Messages to answer with 0. It starts empty, so by default everything passes through.
    std::set<uint32_t> consume;
};

// Gives each test a fresh window named "main" in a sandbox. The shell state, settings, message
// queue and injected keys are globals shared by the whole test program, so they are reset both
// before and after a test; state outside that list has to be put back by the test that changes it.
class MainWindowTest : public ::testing::Test {
protected:
    // The globals are reset before the window exists, so whatever messages its creation and
    // showing bring to the procedure find default state.
    void SetUp() override {
        InstallVersionInfo();
        InstallFileIdTables();
        ResetLogPathForTests();
        settings::ResetSettingsToDefaults();
        quenlow::battle::BtlTextVisible = 1;
        g_shell = ShellState{};
        pw::ResetMessageQueue();
        testing_support::ClearInjectedKeys();
        InstallShellServices();
        ASSERT_TRUE(pw::RegisterWindowClass("main_window_test", MainWindowProc));
        pw::CreateParams params;
        params.class_name = "main_window_test";
        // The disguise tests compare against this title to see that the game's own one came back.
        params.title = "main";
        params.width = 1280;
        params.height = 720;
        window_ = pw::CreateWindow(params);
        ASSERT_NE(window_, nullptr);
        pw::ShowWindow(window_, pw::kSwShow);
        pw::ValidateWindow(window_);
        // The test makes its own window, so the global through which the application code reaches
        // it is set by hand here and put back to null in TearDown.
        g_main_window = window_;
    }
    // The window goes first, while its class is still registered. The shell state and the queue
    // are reset after that, because quitting sets closing and shuttingDown and leaves a quit
    // message, which would otherwise leak into the next test.
    void TearDown() override {
        pw::DestroyWindow(window_);
        pw::FreeDestroyedWindows();
        pw::UnregisterWindowClass("main_window_test");
        g_main_window = nullptr;
        g_shell = ShellState{};
        pw::ResetMessageQueue();
        testing_support::ClearInjectedKeys();
        // The tests' answer hooks capture their locals by reference, so a hook left installed
        // would run on variables that no longer exist.
        pw::SetDialogAnswerHook({});
        RemoveShellServices();
        settings::ResetSettingsToDefaults();
        quenlow::battle::BtlTextVisible = 1;
        ResetLogPathForTests();
    }
    // Sends rather than posts: the procedure has finished by the time this returns, so a test can
    // check its effects on the next line. What the procedure posts in turn stays queued until
    // Drain or a peek takes it.
    intptr_t Send(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0) {
        return pw::SendMessage(window_, message, wparam, lparam);
    }
    // Takes the messages out of the queue, so it serves both to inspect them and to throw away
    // leftovers before a step whose posts are to be checked alone.
    static std::vector<pw::Message> Drain() { return testing_support::DrainPosted(); }
    // The commands posted to the window, in order.
    static std::vector<uint32_t> PostedCommands() { return testing_support::PostedCommands(); }

    // As a member it is constructed before SetUp and destroyed after TearDown, so both of them run
    // with the sandbox in place.
    testing_support::Sandbox sandbox_;
    // Starts as null because GoogleTest runs TearDown even when an assertion stopped SetUp before
    // the window was made.
    pw::Window* window_ = nullptr;
};

TEST_F(MainWindowTest, PauseTogglesAndSpaceRunsOneStep) {
    EXPECT_EQ(Send(pw::kWmKeyDown, pw::kVkPause), 0);
    EXPECT_EQ(g_shell.paused, 1);
    EXPECT_EQ(Send(pw::kWmKeyDown, pw::kVkSpace), 0);
    // A single step is held as paused 0 together with singleStep 1, not as a third value of
    // paused.
    EXPECT_EQ(g_shell.paused, 0);
    EXPECT_EQ(g_shell.singleStep, 1);
    // Pause clears a pending single step.
    Send(pw::kWmKeyDown, pw::kVkPause);
    // Coming from paused 0 with singleStep 1, the key toggles paused to 1 and drops the step; the
    // next press toggles paused back to 0.
    EXPECT_EQ(g_shell.paused, 1);
    EXPECT_EQ(g_shell.singleStep, 0);
    Send(pw::kWmKeyDown, pw::kVkPause);
    EXPECT_EQ(g_shell.paused, 0);
    // Space without a pause is an ordinary key.
    Send(pw::kWmKeyDown, pw::kVkSpace);
    EXPECT_EQ(g_shell.singleStep, 0);
}

TEST_F(MainWindowTest, TheTopProcessSeesMessagesFirstAndMayConsumeThem) {
    RecordingProcess process;
    // With the key consumed, the pause key must not reach the window's own handling, so paused
    // stays 0 below.
    process.consume = {pw::kWmKeyDown};
    Send(pw::kWmKeyDown, pw::kVkPause);
    EXPECT_EQ(g_shell.paused, 0);
    // A fatal check, since back() on an empty vector is undefined.
    ASSERT_FALSE(process.seen.empty());
    EXPECT_EQ(process.seen.back(), pw::kWmKeyDown);
}

TEST_F(MainWindowTest, PrintScreenPostsTheScreenshotCommandsAndShiftDumpsTheScene) {
    // The screenshot hangs on the release of the key, so a key-down message would not exercise it.
    Send(pw::kWmKeyUp, pw::kVkSnapshot);
    // Reading the posted commands also removes them. That is why the next check expects the upload
    // command alone and not both.
    EXPECT_EQ(PostedCommands(), std::vector<uint32_t>{kCommandScreenshot});
    pw::InjectKeyHeld(pw::kVkControl, true);
    Send(pw::kWmKeyUp, pw::kVkSnapshot);
    EXPECT_EQ(PostedCommands(), std::vector<uint32_t>{kCommandScreenshotUpload});
    // Control is still held from the step before, so this is Ctrl+Shift+Print Screen: Shift wins
    // over the upload, and the scene dump posts no command.
    pw::InjectKeyHeld(pw::kVkShift, true);
    Send(pw::kWmKeyUp, pw::kVkSnapshot);
    EXPECT_TRUE(PostedCommands().empty());
}

TEST_F(MainWindowTest, CaptureFormatCommandsStoreOnlyWhatDiffersOrWasStored) {
    Send(pw::kWmCommand, kCommandCapturePng);  // the default, never stored
    EXPECT_EQ(RegValueExists("main", "CaptureFormat"), 0);
    Send(pw::kWmCommand, kCommandCaptureJpeg);
    EXPECT_EQ(settings::CaptureFormat, 1);
    // 9 is none of the numbers expected in this test, so a fallback value could not pass for a
    // stored one.
    EXPECT_EQ(ReadMainDword("CaptureFormat", 9), 1u);
    Send(pw::kWmCommand, kCommandCaptureBitmap);
    EXPECT_EQ(ReadMainDword("CaptureFormat", 9), 0u);
    // The same command that stored nothing at the start must write now: the registry holds 0 for
    // bitmap, and without the 3 for PNG that old choice would remain stored.
    Send(pw::kWmCommand, kCommandCapturePng);
    EXPECT_EQ(ReadMainDword("CaptureFormat", 9), 3u);
}

TEST_F(MainWindowTest, BattleTextTogglesWritesAndTellsTheProcesses) {
    // Turning it on when it was never stored writes nothing.
    quenlow::battle::BtlTextVisible = 0;
    Send(pw::kWmCommand, kCommandBattleText);
    EXPECT_EQ(quenlow::battle::BtlTextVisible, 1);
    EXPECT_EQ(RegValueExists("main", "BtlTextVisible"), 0);
    // Turning it off writes 0; on again writes 1 over the stored value.
    Send(pw::kWmCommand, kCommandBattleText);
    EXPECT_EQ(ReadMainDword("BtlTextVisible", 9), 0u);
    Send(pw::kWmCommand, kCommandBattleText);
    EXPECT_EQ(ReadMainDword("BtlTextVisible", 9), 1u);
    // Counts over everything posted since the start of the test. Three commands give three
    // notices, so the first toggle is announced too although it stored nothing.
    int notices = 0;
    for (const pw::Message& m : Drain()) notices += m.message == kMsgSettingsChanged;
    EXPECT_EQ(notices, 3);
}

TEST_F(MainWindowTest, AQuestionEndsTheProgramOnlyForItsQuitAnswer) {
    for (int answer : {pw::kIdNo, pw::kIdYes}) {
        // The hook reads answer by reference, so the same question gets No in the first round and
        // Yes in the second.
        pw::SetDialogAnswerHook([&](const pw::DialogRequest& r) {
            EXPECT_EQ(r.caption, "確認");
            EXPECT_EQ(g_shell.dialogMode, 1);  // asked inside dialog mode
            return answer;
        });
        auto question = std::make_unique<QuestionRecord>();
        question->text = "Quit?";
        question->caption = "\x8a\x6d\x94\x46";  // "確認" in Shift-JIS
        question->style = pw::kMbYesNo;
        // The answer that ends the program is part of the record; any other answer, here No, only
        // closes the box.
        question->quit_answer = pw::kIdYes;
        // Ownership of the record passes to the queue with this call, so question must not be used
        // afterwards.
        ASSERT_TRUE(PostQuestion(std::move(question)));
        // Posting shows nothing yet. The question is asked when its message is taken out of the
        // queue and dispatched, as the game's loop would do.
        pw::Message m;
        ASSERT_TRUE(pw::PeekMessage(&m, true));
        pw::DispatchMessage(m);
        EXPECT_EQ(g_shell.dialogMode, 0);
        const auto rest = Drain();
        // Looks at the last message only, so other messages posted while the dialog was open do
        // not matter. The emptiness test comes first because back() needs an element.
        const bool quits = !rest.empty() && rest.back().message == kMsgQuitNow;
        EXPECT_EQ(quits, answer == pw::kIdYes);
    }
}

TEST_F(MainWindowTest, CloseAsksToQuitAndQuittingDestroysTheWindowAndEndsTheLoop) {
    // The question is the game's own box over the frozen game; a second close while
    // it is open asks nothing more; No keeps the game.
    pw::SetDialogAnswerHook([](const pw::DialogRequest& r) {
        ADD_FAILURE() << "asked in a dialog: " << r.text;
        return pw::kIdNo;
    });
    // Connects the top-level menus to the application, which the fixture does not do. The last
    // line of the test clears it again.
    InstallToplevelShell();
    // Fetches the box anew on each call, since the second close opens another one. It assumes that
    // a menu is open, and the cast gives null if the front menu is not a message box.
    const auto quit_box = [] {
        return std::dynamic_pointer_cast<quenlow::system::messagebox_t>(
            quenlow::system::ToplevelMenus().front());
    };
    Send(pw::kWmClose);
    EXPECT_TRUE(quenlow::system::IsQuitConfirmationOpen());
    EXPECT_NE(FindProcessByName("SystemMenu"), nullptr);
    Send(pw::kWmClose);
    // Still one menu after two closes. The check is fatal because the next line takes the front
    // element.
    ASSERT_EQ(quenlow::system::ToplevelMenus().size(), 1u);
    quit_box()->answer(quenlow::system::kAnswerNo);
    EXPECT_FALSE(quenlow::system::IsQuitConfirmationOpen());
    EXPECT_EQ(FindProcessByName("SystemMenu"), nullptr);
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(pw::IsWindow(window_));

    Send(pw::kWmClose);
    // Yes only posts kMsgQuitNow. The window lives until that message is dispatched, so the code
    // that handled the answer can still return through it.
    quit_box()->answer(quenlow::system::kAnswerYes);
    EXPECT_TRUE(pw::IsWindow(window_));  // never destroyed by the close itself
    EXPECT_FALSE(g_shell.closing);
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    ASSERT_EQ(messages[0].message, kMsgQuitNow);
    // Dispatching is what destroys the window and sets both flags; until here closing was false.
    pw::DispatchMessage(messages[0]);
    EXPECT_FALSE(pw::IsWindow(window_));
    EXPECT_TRUE(g_shell.closing);
    EXPECT_TRUE(g_shell.shuttingDown);
    pw::Message m;
    // GetMessage returns 0 for the quit message, which is the value that ends a message loop.
    ASSERT_EQ(pw::GetMessage(&m), 0);
    EXPECT_EQ(m.message, pw::kWmQuit);
    quenlow::system::ToplevelShell() = {};
}

// A run that closes its own window (a frame count, a replay's end) quits without a
// question; so does a close the ending session sends.
TEST_F(MainWindowTest, ACloseNobodyCanAnswerQuitsWithoutAsking) {
    pw::SetDialogAnswerHook([](const pw::DialogRequest& r) {
        ADD_FAILURE() << "asked " << r.text;
        return pw::kIdNo;
    });
    g_close_without_asking = true;
    Send(pw::kWmClose);
    // Put back straight after the send and before the checks, so that a failing assertion, which
    // leaves the test early, cannot keep the flag set for later tests.
    g_close_without_asking = false;
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, kMsgQuitNow);
}

// The notice after a run that did not end cleanly shows the game's document, or a
// line of its own when the document is missing or blank; it is never a bare box.
TEST_F(MainWindowTest, ThePreviousRunNoticeSaysWhatHappened) {
    std::string shown;
    pw::SetDialogAnswerHook([&](const pw::DialogRequest& r) {
        EXPECT_EQ(r.resource, 116);
        shown = r.text;
        return 2;
    });
    // The order matters: the case without a document has to come first, because the later ones
    // write the file and it stays. In the last case the Shift-JIS bytes must reach the dialog as
    // UTF-8, with the line break kept.
    const struct {
        const char* document;  // nullptr: no document
        const char* text;
    } cases[] = {
        {nullptr, "前回のゲームは正常に終了しませんでした。"},
        {"\r\n ", "前回のゲームは正常に終了しませんでした。"},
        {"\x83\x51\x81\x5b\x83\x80\r\nA", "ゲーム\r\nA"},
    };
    for (const auto& c : cases) {
        if (c.document) sandbox_.WriteFile("program/doc/emergency.txt", c.document);
        // 2 is what the hook answered, so the notice hands the dialog's result on unchanged.
        EXPECT_EQ(ShowPreviousRunNotice(), 2);
        EXPECT_EQ(shown, c.text);
    }
}

// The support mail command puts the last log on the clipboard and opens a new mail,
// to nobody when no address is set, and the log says what was done.
TEST_F(MainWindowTest, TheSupportMailOpensAMailWithOrWithoutAnAddress) {
    const std::string log_path = platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath()));
    // The steps below cut the sandbox root off this path by its length, which is only right when
    // the path begins with it.
    ASSERT_EQ(log_path.rfind(sandbox_.root(), 0), 0u) << log_path;
    const struct {
        const char* address;  // nullptr: none set
        const char* link;     // the start of what is handed to the mail program
        const char* told;
    } cases[] = {
        {nullptr, "mailto:?subject=", "a new mail to no address (none is set) could not be opened"},
        {"help@example.com", "mailto:help@example.com?subject=", "a new mail to help@example.com could not"},
    };
    // The case without an address runs first, since the registry value written for the second case
    // stays in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        if (c.address)
            WriteRegistryValue(kRegCurrentUser, "main", "SupportMailAddress", platform::os::kRegSz, c.address,
                               static_cast<uint32_t>(std::strlen(c.address) + 1));
        // Written anew in each round, so the log holds just these 10 bytes when the command runs
        // and the search below cannot find the line of the earlier round.
        sandbox_.WriteFile(log_path.substr(sandbox_.root().size()), "last run\r\n");
        std::string handed;
        const auto previous = platform::os::SetDebugOutputHook([&](const char* text) { handed += text; });
        Send(pw::kWmCommand, kCommandSupportMail);
        platform::os::SetDebugOutputHook(previous);
        // The clipboard holds 11 bytes: the 10 of the log and a closing zero. The log line counts
        // only the 10 of the report.
        EXPECT_EQ(pw::ClipboardBytes(), std::string("last run\r\n") + '\0');
        // Headless, the desktop is not asked: the address goes to the debug output.
        EXPECT_NE(handed.find(std::string("not opened without a display: ") + c.link), std::string::npos)
            << handed;
        const std::string log = sandbox_.ReadFile(log_path.substr(sandbox_.root().size()));
        EXPECT_NE(
            log.find(std::string("Support mail: the report of 10 bytes is on the clipboard; ") + c.told),
            std::string::npos)
            << log;
    }
}

TEST_F(MainWindowTest, TheClickThatActivatesTheWindowDoesNotReachTheGame) {
    RecordingProcess process;
    Send(pw::kWmActivate, pw::kWaClickActive);
    EXPECT_TRUE(g_shell.swallowClick);
    // Drops whatever the activation itself delivered, so that the next check speaks of the click
    // alone.
    process.seen.clear();
    Send(pw::kWmLButtonDown);
    EXPECT_TRUE(process.seen.empty());
    // The flag is used up by one click; the second click has to arrive.
    EXPECT_FALSE(g_shell.swallowClick);
    Send(pw::kWmLButtonDown);
    EXPECT_EQ(process.seen, std::vector<uint32_t>{pw::kWmLButtonDown});
}

TEST_F(MainWindowTest, MoveAndMenuLoopsPauseAndResume) {
    Send(pw::kWmEnterSizeMove);
    EXPECT_EQ(g_shell.paused, 1);
    Send(pw::kWmExitSizeMove);
    EXPECT_EQ(g_shell.paused, 0);
    Send(pw::kWmEnterMenuLoop);
    EXPECT_EQ(g_shell.paused, 1);
    Send(pw::kWmExitMenuLoop);
    EXPECT_EQ(g_shell.paused, 0);
}

TEST_F(MainWindowTest, SystemCommandsThatWouldBlankTheScreenAreRefused) {
    RecordingProcess process;
    Send(pw::kWmSysCommand, pw::kScScreenSave);
    // The 2 sits in the low four bits, which Windows keeps for its own use in a system command, so
    // the command has to be recognised with those bits set.
    Send(pw::kWmSysCommand, pw::kScMonitorPower | 2);
    EXPECT_TRUE(process.seen.empty());
    // In full screen only closing and the mouse menu pass.
    g_shell.windowed = false;
    Send(pw::kWmSysCommand, 0xF020);  // minimise
    EXPECT_TRUE(process.seen.empty());
    Send(pw::kWmSysCommand, pw::kScMouseMenu);
    EXPECT_EQ(process.seen.size(), 1u);
}

TEST_F(MainWindowTest, TypedKeysKeepTheLastSeventyNineCharacters) {
    // The typed keys outlive a single test, and a null word empties them, so this starts from a
    // known state.
    TestTypedWord(nullptr);
    for (int i = 0; i < 79; ++i) Send(pw::kWmChar, 'x');
    for (char c : std::string("AbC")) Send(pw::kWmChar, static_cast<uintptr_t>(c));
    // A copy, because the calls further down empty the buffer.
    const std::string typed = TypedKeys();
    EXPECT_EQ(typed.size(), 79u);
    // 79 x and 3 letters make 82 keys, so the 3 oldest fall out. 76 x remain at 0 to 75, and AbC
    // fills 76 to 78.
    EXPECT_EQ(typed.substr(76), "AbC");
    // A miss must leave the buffer alone, or the next word could not match.
    EXPECT_FALSE(TestTypedWord("xabd"));
    EXPECT_TRUE(TestTypedWord("xabc"));  // case ignored; a match empties the buffer
    EXPECT_STREQ(TypedKeys(), "");
    Send(pw::kWmChar, 'q');
    EXPECT_FALSE(TestTypedWord(""));
    EXPECT_FALSE(TestTypedWord(nullptr));
    EXPECT_STREQ(TypedKeys(), "");
}

TEST_F(MainWindowTest, DialogModeNestsAndOnlyTheOutermostPausesAndResumes) {
    std::vector<std::string> lines;
    auto previous = platform::os::SetDebugOutputHook([&](const char* text) { lines.push_back(text); });
    // Entering returns how many dialogs were open before, leaving how many are still open. The two
    // nested pairs give 0, 1 and then 1, 0.
    EXPECT_EQ(EnableDialogBox(true), 0u);
    EXPECT_EQ(g_shell.paused, 1);
    EXPECT_EQ(g_shell.dialogMode, 1);
    EXPECT_EQ(EnableDialogBox(true), 1u);
    EXPECT_EQ(EnableDialogBox(false), 1u);
    EXPECT_EQ(g_shell.paused, 1);
    EXPECT_EQ(EnableDialogBox(false), 0u);
    EXPECT_EQ(g_shell.paused, 0);
    EXPECT_EQ(g_shell.dialogMode, 0);
    // None is open any more: the next one is the outermost again.
    EXPECT_EQ(EnableDialogBox(true), 0u);
    EXPECT_EQ(EnableDialogBox(false), 0u);
    // The fixture does not put this hook back, and it writes into a local of this test.
    platform::os::SetDebugOutputHook(previous);
    int warnings = 0;
    for (const std::string& line : lines)
        warnings += line.find("EnableDialogBox(") != std::string::npos &&
                    line.find(": warning: ") != std::string::npos;
    // Six calls were made and two may warn. Other debug lines are kept out of the count by the
    // function name they must contain.
    EXPECT_EQ(warnings, 2);
}

TEST_F(MainWindowTest, TheMenuBarIsPreparedAndGreyedByTheGamesState) {
    pw::Menu* bar = MenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->FindItem(kCommandManual), nullptr);
    EXPECT_EQ(bar->FindItem(kCommandAddOnPage), nullptr);
    EXPECT_EQ(bar->FindItem(kCommandShopListAgain), nullptr);
    ASSERT_NE(bar->FindItem(kCommandMakerSite), nullptr);
    EXPECT_EQ(bar->FindItem(kCommandMakerSite)->text, "HalvessaWorksへ移動(&O)");
    EXPECT_EQ(bar->FindItem(kCommandProductPage)->text, "ostralim_20のページへ移動(&P)");
    // The offsets count from 0, so this asks for the 110th load entry, and the next line for the
    // 100th save entry.
    ASSERT_NE(bar->FindItem(kCommandLoadFirst + 109), nullptr);
    ASSERT_NE(bar->FindItem(kCommandSaveFirst + 99), nullptr);

    pw::Menu* file = bar->items()[0].submenu.get();
    quenlow::scenario::ResetSystemFlags();
    settings::CaptureFormat = 1;
    // The items are brought up to date when a menu is about to open. No one opens it here, so the
    // message is sent by hand, with the popup as its parameter.
    Send(pw::kWmInitMenuPopup, reinterpret_cast<uintptr_t>(file));
    EXPECT_FALSE(file->items()[0].enabled);  // load: the scripts do not allow it
    EXPECT_FALSE(file->items()[1].enabled);
    EXPECT_TRUE(file->items()[8].enabled);  // exit
    EXPECT_TRUE(bar->FindItem(kCommandCaptureJpeg)->checked);
    EXPECT_FALSE(bar->FindItem(kCommandCapturePng)->checked);
    EXPECT_EQ(bar->FindItem(kCommandScreenMode)->text, "フルスクリーンにする\tAlt+Enter");
    systemFlags.set(0);
    systemFlags.set(1);
    // Setting the flags alone does not change the menu; it has to be announced again before load
    // and save turn available.
    Send(pw::kWmInitMenuPopup, reinterpret_cast<uintptr_t>(file));
    EXPECT_TRUE(file->items()[0].enabled);
    EXPECT_TRUE(file->items()[1].enabled);
    EXPECT_FALSE(file->items()[3].enabled);  // quick load: no quick save exists
    // The fixture does not reset the system flags, so the test clears what it set.
    quenlow::scenario::ResetSystemFlags();
    ReleaseMainWindowClass();
}

// ---- pause and run rules of the activation change ---------------------------------------------------

struct ActivationCase {
    const char* name;
    activation_t event;
    // The pause state going in. It matters for a disguise, which keeps it, while regaining the
    // focus without one clears it.
    int32_t paused_before;
    activation_outcome_t expected;
};

// Needs no window: the outcome depends only on the event and the earlier pause state.
TEST(ActivationTest, PauseAndRunRules) {
    const auto ev = [](bool active, bool windowed, bool minimized, int32_t pause_inactive, bool disguise) {
        activation_t e;
        e.active = active;
        e.windowed = windowed;
        e.minimized = minimized;
        e.pause_inactive = pause_inactive;
        e.disguise = disguise;
        return e;
    };
    // Sets changed to true for all rows of the table, which is why the case that changes nothing
    // is checked apart from it.
    const auto out = [](int32_t running, int32_t paused, int32_t safety, bool restore, bool minimize) {
        activation_outcome_t o;
        o.changed = true;
        o.running = running;
        o.paused = paused;
        o.safety_pause = safety;
        o.restore_window = restore;
        o.minimize_window = minimize;
        return o;
    };
    // Safety_pause is 1 in just the two rows where the window has lost the focus and the game runs
    // on. For the third row, pause_inactive 0 and not minimised give running 1, paused 0, safety
    // 1; with pause_inactive 1 the same loss gives running 0, paused 1, safety 0.
    const ActivationCase cases[] = {
        {"full screen loses the focus", ev(false, false, false, 0, false), 0, out(0, 1, 0, false, true)},
        {"full screen regains it", ev(true, false, true, 0, false), 1, out(1, 0, 0, true, false)},
        {"window loses it, may run inactive", ev(false, true, false, 0, false), 0,
         out(1, 0, 1, false, false)},
        {"window loses it with a disguise", ev(false, true, false, 0, true), 1, out(1, 1, 1, false, false)},
        {"window loses it, pauses inactive", ev(false, true, false, 1, false), 0, out(0, 1, 0, false, false)},
        {"window minimised", ev(false, true, true, 0, false), 0, out(0, 1, 0, false, false)},
        {"window regains it", ev(true, true, false, 1, false), 1, out(1, 0, 0, false, false)},
        {"window regains it with a disguise", ev(true, true, false, 0, true), 1, out(1, 1, 0, false, false)},
    };
    for (const ActivationCase& c : cases) {
        const activation_outcome_t got = DecideActivation(c.event, c.paused_before);
        EXPECT_EQ(got.changed, c.expected.changed) << c.name;
        EXPECT_EQ(got.running, c.expected.running) << c.name;
        EXPECT_EQ(got.paused, c.expected.paused) << c.name;
        EXPECT_EQ(got.safety_pause, c.expected.safety_pause) << c.name;
        EXPECT_EQ(got.restore_window, c.expected.restore_window) << c.name;
        EXPECT_EQ(got.minimize_window, c.expected.minimize_window) << c.name;
    }
    // Full screen while closing: nothing changes.
    activation_t closing = ev(false, false, false, 0, false);
    // The same event as the first row of the table, so the closing flag alone makes the
    // difference.
    closing.closing = true;
    EXPECT_FALSE(DecideActivation(closing, 0).changed);
}

TEST_F(MainWindowTest, F1HidesTheGameBehindTheChosenDisguiseUntilThePlayerGoesBack) {
    g_shell.windowed = 1;
    ::DirectSound::SetMasterVolume(-500);
    std::vector<std::string> asked;
    int answer = pw::kIdNo;
    pw::SetDialogAnswerHook([&](const pw::DialogRequest& r) {
        asked.push_back(r.text + "|" + r.caption);
        EXPECT_EQ(g_shell.dialogMode, 1);
        return answer;
    });
    // 0 does nothing; the tray kind stands in as black, as does any other, and so does
    // the editor where nobody could use it (no display here).
    for (int32_t kind : {0, 1, 2, 3, 5}) {
        // The setting is read when the command starts a disguise, so each round changes it while
        // none is active.
        settings::WindowDisguiseType = kind;
        Send(pw::kWmCommand, kCommandDisguise);
        EXPECT_EQ(DisguiseActive(), kind != 0) << kind;
        // With kind 0 nothing was hidden, so sending the command again would not ask anything.
        if (kind == 0) continue;
        EXPECT_EQ(pw::WindowTitle(window_), "");
        // DirectSound counts volume in hundredths of a decibel, and -10000 is its silent end. The
        // -500 set above tells a restored volume from a reset to full.
        EXPECT_EQ(::DirectSound::GetMasterVolume(), -10000);
        answer = pw::kIdNo;  // No keeps the disguise and its silence
        // One command does both jobs: it starts a disguise when none is active and asks about
        // going back when one is.
        Send(pw::kWmCommand, kCommandDisguise);
        EXPECT_TRUE(DisguiseActive());
        EXPECT_EQ(::DirectSound::GetMasterVolume(), -10000);
        answer = pw::kIdYes;
        Send(pw::kWmCommand, kCommandDisguise);
        EXPECT_FALSE(DisguiseActive());
        EXPECT_EQ(pw::WindowTitle(window_), "main");
        EXPECT_EQ(::DirectSound::GetMasterVolume(), -500);
    }
    EXPECT_EQ(asked.front(), "戻しますか？|");

    // Closing asks the disguise: No stays, Yes quits at once.
    settings::WindowDisguiseType = 1;
    Send(pw::kWmCommand, kCommandDisguise);
    asked.clear();
    answer = pw::kIdNo;
    // Clears out what the rounds above posted, so that an empty queue after the close really means
    // that No posted nothing.
    Drain();
    Send(pw::kWmClose);
    EXPECT_TRUE(Drain().empty());
    answer = pw::kIdYes;
    Send(pw::kWmClose);
    const auto rest = Drain();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back().message, kMsgQuitNow);
    EXPECT_EQ(asked, (std::vector<std::string>{"終了しますか？|", "終了しますか？|"}));
    // The quit message was drained and not dispatched, so the disguise is ended directly, which
    // brings the volume back without a question.
    EndDisguise();
    EXPECT_EQ(::DirectSound::GetMasterVolume(), -500);
}

// A disguise pauses the music and shows its own icon; going back resumes the music
// and gives the game's own icon back, as does a quit from inside it (the disguise
// ended without a question).
TEST_F(MainWindowTest, EndingADisguiseResumesTheMusicAndGivesTheGamesIconBack) {
    g_shell.windowed = 1;
    StartSoundDevice();
    ASSERT_TRUE(quenlow::app::CreateMusicWindow(1)) << "no sound device (SDL_AUDIODRIVER=dummy)";
    // A picture of 2 by 1 with one ARGB value for each pixel, unlike any real icon, so a match can
    // only be the one set here.
    const pw::IconPicture own{2, 1, {0xFF102030u, 0xFF405060u}};
    pw::SetWindowIcon(window_, own);
    const auto is_own = [&] {
        const pw::IconPicture shown = pw::WindowIcon(window_);
        return shown.width == own.width && shown.height == own.height && shown.argb == own.argb;
    };
    int answer = pw::kIdYes;
    pw::SetDialogAnswerHook([&](const pw::DialogRequest&) { return answer; });
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "F1 and Yes" : "ended at once");
        settings::WindowDisguiseType = 1;
        Send(pw::kWmCommand, kCommandDisguise);
        ASSERT_TRUE(DisguiseActive());
        EXPECT_TRUE(MusicStatus().paused);
        EXPECT_FALSE(is_own());
        // The disguise must show a picture of its own; merely taking the game's icon away would
        // pass the line before.
        EXPECT_FALSE(pw::WindowIcon(window_).argb.empty());
        if (asked)
            Send(pw::kWmCommand, kCommandDisguise);
        else
            EndDisguise();
        EXPECT_FALSE(DisguiseActive());
        EXPECT_FALSE(MusicStatus().paused) << "the music stayed paused";
        EXPECT_TRUE(is_own()) << "the disguise's icon stayed";
    }
    // Undone in the reverse order of the set-up: the music window goes before the sound device it
    // was created on.
    quenlow::app::DestroyMusicWindow();
    StopSoundDevice();
}

// The editor: the memo (UTF-16 with its mark) in its box, the title and the silence;
// F1 with No stays and keeps the typing, 元に戻す with Yes goes back and saves the
// memo with every letter (UTF-8 with its mark, CR LF); 終了 with Yes quits the game.
TEST_F(MainWindowTest, TheEditorDisguiseEditsTheMemoUntilThePlayerGoesBackOrQuits) {
    g_shell.windowed = 1;
    settings::WindowDisguiseType = 2;
    // The memo is kept in a global for the run, so it is emptied to make the editor read the file
    // written below.
    g_memo = {};
    const std::string memo =
        platform::os::NativePath(platform::os::Utf8FromWide(GetDataPathW(g_save_path_table, 0, L"memo.txt")));
    std::filesystem::create_directories(std::filesystem::path(memo).parent_path());
    {
        // The inner block closes the stream, so the bytes are in the file before the editor opens
        // it.
        std::ofstream out(memo, std::ios::binary);
        // The length is given because the zero bytes would end the string early: 2 bytes of mark
        // and 5 characters of 2 bytes make 12.
        out << std::string("\xFF\xFEl\0i\0s\0t\0\n\0", 12);
    }
    ::DirectSound::SetMasterVolume(-500);
    std::vector<std::string> asked;
    int answer = pw::kIdNo;
    pw::SetDialogAnswerHook([&](const pw::DialogRequest& r) {
        asked.push_back(r.text + "|" + r.caption);
        return answer;
    });
    std::vector<std::string> seen;
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_EQ(page.resource(), 123);
        EXPECT_EQ(pw::WindowTitle(window_), "無題 - メモ帳");
        EXPECT_EQ(::DirectSound::GetMasterVolume(), -10000);
        EXPECT_TRUE(page.fills_window());
        ASSERT_NE(page.menu_bar(), nullptr);
        EXPECT_NE(page.menu_bar()->FindItem(41003), nullptr);
        // The editor's own icon, and its box in the Gothic face at 14.
        EXPECT_EQ(pw::WindowIcon(window_).argb, DisguiseIcon(kIconNotepad).argb);
        float scale_x = 1.0f, scale_y = 1.0f;
        GetWindowDpiScale(nullptr, &scale_x, &scale_y);
        const pw::PageControl* box = page.find(1300);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->font_file.empty());
        // The size is scaled and then cut to a whole number: a scale of 1.25 gives 17.5 and so 17.
        EXPECT_EQ(box->font_size, static_cast<float>(static_cast<int32_t>(14.0f * scale_y)));
        seen.push_back(page.Text(1300));
        // The text is stored before this test, so the size is the number of the visit: 1 on the
        // first page, 2 on the one that No brings back.
        if (seen.size() == 1) {
            page.SetText(1300, "milk\neggs \xF0\x9F\xA5\x9A");  // the egg has no narrow form: kept
            notify(41027);                                      // F1: asked, No
            answer = pw::kIdNo;
        } else {
            notify(41032);
            // Set after notify and still in time, because the question comes only once the hook
            // has returned. Asked inside notify, it would have got the old No and the page would
            // have opened a third time.
            answer = pw::kIdYes;
        }
    });
    // The whole visit, with both pages and both questions, runs inside this one send, so the
    // results can be checked right after it.
    Send(pw::kWmCommand, kCommandDisguise);
    EXPECT_EQ(seen, (std::vector<std::string>{"list\n", "milk\neggs \xF0\x9F\xA5\x9A"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"戻しますか？|メモ帳", "戻しますか？|メモ帳"}));
    EXPECT_FALSE(DisguiseActive());
    EXPECT_EQ(pw::WindowTitle(window_), "main");
    EXPECT_EQ(::DirectSound::GetMasterVolume(), -500);
    std::ifstream in(memo, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "\xEF\xBB\xBFmilk\r\neggs \xF0\x9F\xA5\x9A");

    // 終了: Yes quits at once; the memo of the run comes back.
    seen.clear();
    asked.clear();
    answer = pw::kIdYes;
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        seen.push_back(page.Text(1300));
        notify(41003);
    });
    Drain();
    Send(pw::kWmCommand, kCommandDisguise);
    EXPECT_EQ(seen, std::vector<std::string>{"milk\neggs \xF0\x9F\xA5\x9A"});
    EXPECT_EQ(asked, std::vector<std::string>{"終了しますか？|メモ帳"});
    const auto posted = Drain();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().message, kMsgQuitNow);
    // Quitting from the editor ends the disguise at once, although the quit message itself has
    // only been posted.
    EXPECT_FALSE(DisguiseActive());
    // The fixture clears the answer hook but not this one, which refers to locals of the test.
    pw::SetDialogPageHook({});
    g_memo = {};
}

}  // namespace main_window_test
