// The window layer without a display: window records, the message queue, timers,
// accelerators, dialogs, menus and the instance lock.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/window/instance_lock.h"
#include "platform/window/keys.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/placement.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "platform/window/windowing.h"
#include "tests/support/default_item.h"
#include "tests/support/injected_keys.h"
#include "tests/support/sandbox.h"

namespace window_layer_test {

namespace pw = platform::window;

// One call of the recorder. The window is not kept, so entries from several windows can only be
// told apart by their order.
struct Seen {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};
// Shared by every window of the test class. It must be empty before a window is made, because
// creation already adds to it.
std::vector<Seen> g_seen;

// Records first and acts afterwards, so even the message that destroys the window is in the list.
// The fixed answer 7 lets a test tell a call that reached this procedure from the 0 that a send to
// a destroyed window gives.
intptr_t Recorder(pw::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    g_seen.push_back({message, wparam, lparam});
    // Every destruction leaves a quit with code 3 in the queue, including the one in TearDown.
    // Tests that read the queue after destroying a window must expect it.
    if (message == pw::kWmDestroy) pw::PostQuitMessage(3);
    // These go on to the default procedure because closing depends on it: answering 7 here would
    // leave the window alive after a close or Alt+F4.
    if (message == pw::kWmClose || message == pw::kWmSysKeyDown || message == pw::kWmSysCommand)
        return pw::DefWindowProc(window, message, wparam, lparam);
    return 7;
}

class WindowLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue, the injected keys and the record outlast a single test, so they are emptied
        // first. Clearing the record after the window is made would lose the create message that
        // the first test looks for.
        pw::ResetMessageQueue();
        testing_support::ClearInjectedKeys();
        g_seen.clear();
        // The class has to exist before the window, which finds its procedure by this name.
        ASSERT_TRUE(pw::RegisterWindowClass("test_window", Recorder));
        pw::CreateParams params;
        params.class_name = "test_window";
        params.title = "test";
        params.width = 320;
        params.height = 200;
        window_ = pw::CreateWindow(params);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        // The order matters: destroying the window makes the recorder post a quit, so the queue is
        // reset after it. A test may already have destroyed this window, in which case the call
        // gets the same pointer again, before destroyed windows are freed.
        pw::DestroyWindow(window_);
        pw::FreeDestroyedWindows();
        pw::UnregisterWindowClass("test_window");
        pw::ResetMessageQueue();
        testing_support::ClearInjectedKeys();
        pw::SetDialogAnswerHook({});
    }
    // Takes every waiting message without blocking.
    std::vector<pw::Message> Drain() {
        // Peeking with true removes the message, so the loop ends at the first peek that finds
        // nothing. A quit is collected like other messages.
        std::vector<pw::Message> out;
        pw::Message m;
        while (pw::PeekMessage(&m, true)) out.push_back(m);
        return out;
    }

    // Tests may destroy it or put a new window in its place; TearDown destroys the one it points
    // to at the end.
    pw::Window* window_ = nullptr;
};

TEST_F(WindowLayerTest, CreationSendsCreateAndSendCallsTheProcedureAtOnce) {
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front().message, pw::kWmCreate);
    // Getting 7 back shows that the recorder ran and its answer was returned within the call,
    // without a turn of the message loop.
    EXPECT_EQ(pw::SendMessage(window_, pw::kWmUser + 5, 1, 2), 7);
    EXPECT_EQ(g_seen.back().message, pw::kWmUser + 5u);
    // Class and title must both match: the same class with another title finds nothing.
    EXPECT_EQ(pw::FindWindow("test_window", "test"), window_);
    EXPECT_EQ(pw::FindWindow("test_window", "other"), nullptr);
}

TEST_F(WindowLayerTest, PostedMessagesComeInOrderThenTheQuitAfterThem) {
    pw::PostMessage(window_, pw::kWmUser + 1, 10, 0);
    // Asked for between the two posts, yet taken after both. The quit waits until the posted
    // messages are gone, and its code arrives in wparam.
    pw::PostQuitMessage(5);
    pw::PostMessage(window_, pw::kWmUser + 2, 20, 0);
    pw::Message m;
    ASSERT_TRUE(pw::PeekMessage(&m, false));
    EXPECT_EQ(m.message, pw::kWmUser + 1u);  // peeking leaves it
    ASSERT_EQ(pw::GetMessage(&m), 1);
    EXPECT_EQ(m.wparam, 10u);
    ASSERT_EQ(pw::GetMessage(&m), 1);
    EXPECT_EQ(m.wparam, 20u);
    // The take answers 1 for a message, 0 for the quit, though that is still written to m, and -1
    // when there is nowhere to write.
    EXPECT_EQ(pw::GetMessage(&m), 0);
    EXPECT_EQ(m.message, pw::kWmQuit);
    EXPECT_EQ(m.wparam, 5u);
    EXPECT_EQ(pw::GetMessage(nullptr), -1);
}

TEST_F(WindowLayerTest, MessagesOfADestroyedWindowAreDroppedAndItsProcedureNotCalled) {
    // Still waiting when the window goes, so it must vanish from the queue and not be delivered
    // later.
    pw::PostMessage(window_, pw::kWmUser + 1, 0, 0);
    pw::DestroyWindow(window_);
    EXPECT_FALSE(pw::IsWindow(window_));
    EXPECT_EQ(g_seen.back().message, pw::kWmDestroy);
    EXPECT_FALSE(pw::PostMessage(window_, pw::kWmUser + 2, 0, 0));
    // 0 and not 7: the recorder was not called.
    EXPECT_EQ(pw::SendMessage(window_, pw::kWmUser + 3, 0, 0), 0);
    const auto taken = Drain();
    ASSERT_EQ(taken.size(), 1u);  // only the quit its procedure asked for
    EXPECT_EQ(taken[0].message, pw::kWmQuit);
}

TEST_F(WindowLayerTest, CloseDestroysThroughTheDefaultProcedure) {
    pw::SendMessage(window_, pw::kWmClose, 0, 0);
    EXPECT_FALSE(pw::IsWindow(window_));
    // Alt+F4 as a system key asks to close as well.
    g_seen.clear();
    // The first window is gone, so a second takes its place in the fixture and TearDown has a
    // current one to destroy.
    pw::CreateParams params;
    params.class_name = "test_window";
    window_ = pw::CreateWindow(params);
    // Function key codes are consecutive, so F1 + 3 is F4. The context bit in lparam is left at 0:
    // the system key message alone is enough.
    pw::SendMessage(window_, pw::kWmSysKeyDown, pw::kVkF1 + 3, 0);
    EXPECT_FALSE(pw::IsWindow(window_));
}

TEST_F(WindowLayerTest, APostFromAnotherThreadWakesTheTake) {
    // The post may come before or during the take; both orders must give the same message. The
    // thread reads window_, which does not change before the join.
    std::thread poster([this] { pw::PostMessage(window_, pw::kWmUser + 9, 99, 0); });
    pw::Message m;
    ASSERT_EQ(pw::GetMessage(&m), 1);
    poster.join();
    EXPECT_EQ(m.message, pw::kWmUser + 9u);
    EXPECT_EQ(m.wparam, 99u);
}

// The timer callback is a plain function and can capture nothing, so it counts here; the test sets
// it back to 0.
int g_timer_calls = 0;
void CountTimer(pw::Window*, uint32_t message, uintptr_t, uint32_t) {
    EXPECT_EQ(message, pw::kWmTimer);
    ++g_timer_calls;
}

TEST_F(WindowLayerTest, TimersFireThroughTheLoopUntilKilled) {
    g_timer_calls = 0;
    // With no window and id 0 the layer picks the id. The returned value is the only way to stop
    // the timer later.
    const uintptr_t id = pw::SetTimer(nullptr, 0, 1, CountTimer);
    ASSERT_NE(id, 0u);
    pw::Message m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(pw::GetMessage(&m), 1);
        ASSERT_EQ(m.message, pw::kWmTimer);
        // Taking a timer message does not run the callback; dispatching it does. Three takes and
        // three dispatches give a count of 3.
        pw::DispatchMessage(m);
    }
    EXPECT_EQ(g_timer_calls, 3);
    EXPECT_TRUE(pw::KillTimer(nullptr, id));
    EXPECT_FALSE(pw::KillTimer(nullptr, id));
    // If a killed timer could still fire, its message might be taken here in place of this one.
    pw::PostMessage(window_, pw::kWmUser, 0, 0);
    ASSERT_EQ(pw::GetMessage(&m), 1);
    EXPECT_EQ(m.message, pw::kWmUser);

    // A window timer without a procedure reaches the window's procedure.
    ASSERT_EQ(pw::SetTimer(window_, 42, 1, nullptr), 42u);
    ASSERT_EQ(pw::GetMessage(&m), 1);
    pw::DispatchMessage(m);
    EXPECT_EQ(g_seen.back().message, pw::kWmTimer);
    // The timer's id arrives in wparam, which is how a window procedure tells its timers apart.
    EXPECT_EQ(g_seen.back().wparam, 42u);
    // Destroying the window ends its timers.
    pw::DestroyWindow(window_);
    // Killing fails because the timer went with its window, though nothing killed it by id.
    EXPECT_FALSE(pw::KillTimer(window_, 42));
}

TEST_F(WindowLayerTest, AcceleratorsMatchTheKeyAndExactlyItsModifiers) {
    constexpr pw::Accelerator table[] = {
        {pw::kAccelVirtKey | pw::kAccelAlt, pw::kVkReturn, 41004},
        {pw::kAccelVirtKey, pw::kVkF1 + 2, 41017},
        {pw::kAccelVirtKey | pw::kAccelShift, 'I', 41016},
    };
    // Alt is the key message's own (its context bit): a slow frame reads the message
    // after Alt was let go, or pressed for the next key.
    const auto key = [&](uint32_t message, uint16_t vk, bool alt) {
        // Bit 29 of lparam is the context bit, so with Alt the message carries 0x20000000.
        return pw::Message{window_, message, vk, alt ? intptr_t{1} << 29 : 0};
    };
    // The first alt goes into the message, while shift, control and alt_now are set as keys held
    // at the time of reading.
    struct Case {
        bool alt, shift, control;
        uint32_t message;
        uint16_t vk;
        uint32_t command;  // 0: not an accelerator
        bool alt_now;      // held when the message is read
    };
    // The second and fourth rows separate the two Alts: Return with Alt in the message still
    // matches after Alt is let go, and plain Return does not match because Alt is held now. The
    // key-up row shows that only presses count.
    const Case cases[] = {
        {true, false, false, pw::kWmSysKeyDown, pw::kVkReturn, 41004, true},
        {true, false, false, pw::kWmSysKeyDown, pw::kVkReturn, 41004, false},
        {false, false, false, pw::kWmKeyDown, pw::kVkReturn, 0, false},
        {false, false, false, pw::kWmKeyDown, pw::kVkReturn, 0, true},
        {true, false, false, pw::kWmSysKeyUp, pw::kVkReturn, 0, true},
        {false, false, false, pw::kWmKeyDown, pw::kVkF1 + 2, 41017, false},
        {false, false, true, pw::kWmKeyDown, pw::kVkF1 + 2, 0, false},  // Ctrl+F3 is not F3
        {false, true, false, pw::kWmKeyDown, 'I', 41016, false},
        {false, false, false, pw::kWmKeyDown, 'I', 0, false},
    };
    for (const Case& c : cases) {
        // All three modifiers are set for each row, up as well as down, so a key held in one row
        // cannot leak into the next.
        pw::InjectKeyHeld(pw::kVkMenu, c.alt_now);
        pw::InjectKeyHeld(pw::kVkShift, c.shift);
        pw::InjectKeyHeld(pw::kVkControl, c.control);
        g_seen.clear();
        const bool handled = pw::TranslateAccelerator(window_, table, key(c.message, c.vk, c.alt));
        EXPECT_EQ(handled, c.command != 0) << c.vk;
        if (c.command) {
            // The command is already recorded when the call returns, without the queue being read,
            // so it was sent and not posted.
            ASSERT_EQ(g_seen.size(), 1u);
            EXPECT_EQ(g_seen[0].message, pw::kWmCommand);
            EXPECT_EQ(pw::LowWord(g_seen[0].wparam), c.command);
            // The high word 1 marks a command that came from an accelerator. For 41004 the whole
            // wparam is 65536 + 41004 = 106540.
            EXPECT_EQ(pw::HighWord(g_seen[0].wparam), 1);
        }
    }
}

TEST_F(WindowLayerTest, PaintComesOnceNothingElseWaitsAndStopsWhenValidated) {
    pw::ShowWindow(window_, pw::kSwShow);
    // Posted after the window was shown, yet taken before the paint, which is only given when no
    // other message waits.
    pw::PostMessage(window_, pw::kWmUser, 0, 0);
    pw::Message m;
    ASSERT_EQ(pw::GetMessage(&m), 1);
    EXPECT_EQ(m.message, pw::kWmUser);
    ASSERT_EQ(pw::GetMessage(&m), 1);
    EXPECT_EQ(m.message, pw::kWmPaint);
    // Taking the paint message does not end the need to paint; validating does. Without this the
    // next peek would find another paint.
    pw::ValidateWindow(window_);
    EXPECT_FALSE(pw::PeekMessage(&m, false));
    // A hidden window is not painted.
    pw::InvalidateWindow(window_);
    // Hidden after being invalidated, so the pending paint must be held back.
    pw::ShowWindow(window_, pw::kSwHide);
    EXPECT_FALSE(pw::PeekMessage(&m, false));
}

TEST_F(WindowLayerTest, ShowStatesAndPlacementWithoutADisplay) {
    EXPECT_FALSE(pw::IsVisible(window_));
    // The result tells whether the window was visible before the call, not whether the call
    // worked. It is false here, and true for the restore below because a minimized window counts
    // as visible.
    EXPECT_FALSE(pw::ShowWindow(window_, pw::kSwShowMinimized));
    EXPECT_TRUE(pw::IsMinimized(window_));
    EXPECT_TRUE(pw::ShowWindow(window_, pw::kSwRestore));
    EXPECT_FALSE(pw::IsMinimized(window_));
    // The zero size is ignored, so the 320 by 200 window moves to 30,40 and its far corner is 30 +
    // 320 = 350, 40 + 200 = 240.
    pw::SetWindowPos(window_, 30, 40, 0, 0, pw::kSwpNoSize);
    EXPECT_EQ(pw::GetWindowRect(window_), (pw::Rect{30, 40, 350, 240}));
    // Here the zero position is ignored: the corner stays at 30,40 and the far one becomes 130,90.
    // The client area has the full 100 by 50, with no frame taken off.
    pw::SetWindowPos(window_, 0, 0, 100, 50, pw::kSwpNoMove);
    EXPECT_EQ(pw::GetWindowRect(window_), (pw::Rect{30, 40, 130, 90}));
    EXPECT_EQ(pw::GetClientRect(window_), (pw::Rect{0, 0, 100, 50}));
    pw::SetStyle(window_, 0x91000000u, pw::kWsExTopmost);
    EXPECT_EQ(window_->ex_style & pw::kWsExTopmost, pw::kWsExTopmost);
    pw::SetTopmost(window_, false);
    EXPECT_EQ(window_->ex_style & pw::kWsExTopmost, 0u);
}

// The program's icon is every new window's, as a window class's icon, until the
// window is given another; a malformed picture is none.
TEST_F(WindowLayerTest, NewWindowsWearTheProgramsIcon) {
    EXPECT_TRUE(pw::WindowIcon(window_).argb.empty()) << "no program icon was set when it was made";
    pw::IconPicture icon;
    // Two by two needs exactly four pixels; the last step of the test breaks this rule.
    icon.width = icon.height = 2;
    icon.argb = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    pw::SetProgramIcon(icon);
    pw::CreateParams params;
    params.class_name = "test_window";
    params.title = "second";
    pw::Window* second = pw::CreateWindow(params);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pw::WindowIcon(second).argb, icon.argb);
    pw::IconPicture other = icon;
    other.argb[0] = 0xFFFFFFFFu;
    pw::SetWindowIcon(second, other);
    EXPECT_EQ(pw::WindowIcon(second).argb, other.argb);
    // Giving one window its own icon leaves the program's icon as it was.
    EXPECT_EQ(pw::ProgramIcon().argb, icon.argb);
    icon.argb.pop_back();  // fewer pixels than its size
    // Three pixels for a 2 by 2 size: the picture is refused and the earlier icon is dropped too.
    // This also leaves no program icon behind for later tests, which the first check here relies
    // on.
    pw::SetProgramIcon(icon);
    EXPECT_TRUE(pw::ProgramIcon().argb.empty());
    // The fixture only knows window_, so this one has to be destroyed here.
    pw::DestroyWindow(second);
}

TEST(DialogTest, MessageBoxButtonsDefaultsAndCancelFollowTheStyle) {
    struct Case {
        uint32_t style;
        std::vector<int> buttons;
        int default_result;
        int cancel_result;
    };
    const Case cases[] = {
        {pw::kMbOk, {pw::kIdOk}, pw::kIdOk, pw::kIdOk},
        {pw::kMbOkCancel, {pw::kIdOk, pw::kIdCancel}, pw::kIdOk, pw::kIdCancel},
        {pw::kMbYesNo, {pw::kIdYes, pw::kIdNo}, pw::kIdYes, pw::kIdNo},
        {pw::kMbYesNo | pw::kMbDefButton2, {pw::kIdYes, pw::kIdNo}, pw::kIdNo, pw::kIdNo},
        {pw::kMbYesNoCancel | pw::kMbDefButton3,
         {pw::kIdYes, pw::kIdNo, pw::kIdCancel},
         pw::kIdCancel,
         pw::kIdCancel},
        {pw::kMbOk | pw::kMbDefButton3, {pw::kIdOk}, pw::kIdOk, pw::kIdOk},  // no third button: the first
    };
    for (const Case& c : cases) {
        // Only builds the request and shows nothing, so no hook or display is involved.
        const pw::DialogRequest r = pw::MessageBoxRequest(nullptr, "text", "caption", c.style);
        std::vector<int> results;
        for (const auto& b : r.buttons) results.push_back(b.result);
        EXPECT_EQ(results, c.buttons) << c.style;
        EXPECT_EQ(r.default_result, c.default_result) << c.style;
        EXPECT_EQ(r.cancel_result, c.cancel_result) << c.style;
    }
}

TEST(DialogTest, TheHookAnswersOtherwiseAHeadlessRunTakesTheDefault) {
    std::vector<pw::DialogRequest> asked;
    // The hook holds a reference to the local list, so it must be removed before this test ends.
    pw::SetDialogAnswerHook([&](const pw::DialogRequest& r) {
        asked.push_back(r);
        // No is not the default of a plain yes/no box, so getting it back proves that the hook
        // answered.
        return pw::kIdNo;
    });
    EXPECT_EQ(pw::MessageBox(nullptr, "続けますか？", "確認", pw::kMbYesNo), pw::kIdNo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "続けますか？");
    EXPECT_EQ(asked[0].caption, "確認");
    // Setting a hook returns the one it replaces; an empty one turns answering by hook off.
    const pw::DialogAnswerHook previous = pw::SetDialogAnswerHook({});
    EXPECT_TRUE(static_cast<bool>(previous));
    // Tests run with the offscreen video driver: nobody could answer.
    ASSERT_TRUE(pw::IsHeadless());
    // The second button is the default, so No comes back here without a hook.
    EXPECT_EQ(pw::MessageBox(nullptr, "?", "?", pw::kMbYesNo | pw::kMbDefButton2), pw::kIdNo);
    pw::DialogRequest notice;
    notice.resource = 116;
    notice.buttons = {{1, "ゲームを起動する(&G)"}, {2, "Windowsに戻る(&X)"}};
    notice.default_result = 1;
    EXPECT_EQ(pw::ShowDialog(notice), 1);
}

TEST(MenuTest, ItemsAreFoundChangedAndRemovedThroughSubmenus) {
    pw::Menu bar;
    pw::Menu* file = bar.AppendPopup("ファイル(&F)");
    file->AppendItem(41000, "クイックロード(&R)");
    file->AppendSeparator();
    // Each popup call returns the new submenu, so chained calls build nested levels: the two site
    // items lie two levels below the bar.
    pw::Menu* web = bar.AppendPopup("ヘルプ(&H)")->AppendPopup("ウェブサイトに移動(&W)");
    web->AppendItem(41021, "site");
    web->AppendItem(41023, "add-on");
    ASSERT_NE(bar.FindItem(41021), nullptr);
    EXPECT_TRUE(bar.SetItemText(41021, "HalvessaWorksへ移動(&O)"));
    EXPECT_EQ(bar.FindItem(41021)->text, "HalvessaWorksへ移動(&O)");
    EXPECT_TRUE(bar.RemoveItem(41023));
    // The first removal took the item out of its submenu, so a second finds nothing and says so.
    EXPECT_FALSE(bar.RemoveItem(41023));
    EXPECT_EQ(web->items().size(), 1u);
    EXPECT_TRUE(bar.EnableItem(41000, false));
    EXPECT_FALSE(bar.FindItem(41000)->enabled);
    EXPECT_TRUE(bar.CheckItem(41000, true));
    EXPECT_TRUE(bar.FindItem(41000)->checked);
    EXPECT_EQ(bar.FindItem(0), nullptr);  // separators and submenus have no command
    EXPECT_FALSE(bar.CheckItem(9999, true));
}

TEST(MenuTest, TheDefaultStateIsSetAndReadByCommandAndCopied) {
    pw::Menu bar;
    pw::Menu* slots = bar.AppendPopup("ロード(&L)")->AppendPopup("ロード項目 &1");
    slots->AppendItem(40200, "00");
    slots->AppendItem(40201, "01");
    EXPECT_FALSE(testing_support::IsDefaultItem(bar, 40201));
    EXPECT_TRUE(bar.SetDefaultItem(40201, true));
    EXPECT_TRUE(testing_support::IsDefaultItem(bar, 40201));
    EXPECT_FALSE(testing_support::IsDefaultItem(bar, 40200));
    // An unknown command is reported as a failure and gains no default state.
    EXPECT_FALSE(bar.SetDefaultItem(9999, true));
    EXPECT_FALSE(testing_support::IsDefaultItem(bar, 9999));
    // The full-screen pop-up is a copy of the bar: it shows the same default.
    pw::Menu copy;
    // The default item lies two levels down, so the copy must take nested submenus and their
    // states along.
    copy.CopyFrom(bar);
    EXPECT_TRUE(testing_support::IsDefaultItem(copy, 40201));
    EXPECT_TRUE(bar.SetDefaultItem(40201, false));
    EXPECT_FALSE(testing_support::IsDefaultItem(bar, 40201));
}

TEST(InstanceLockTest, OnlyOneHolderAtATime) {
    testing_support::Sandbox sandbox;
    const std::string path = sandbox.documents() + "Company/Product/instance.lock";
    pw::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire(path));
    EXPECT_TRUE(first.held());
    // Both locks live in one process, so the lock must also hold between two objects and not only
    // between two programs.
    EXPECT_FALSE(second.Acquire(path));
    EXPECT_FALSE(second.held());
    first.Release();
    EXPECT_TRUE(second.Acquire(path));
    // A holder that goes away gives the lock up.
    {
        pw::InstanceLock scoped;
        // Let go first, or the scoped lock could not be taken.
        second.Release();
        EXPECT_TRUE(scoped.Acquire(path));
    }
    // Succeeds only because the scoped lock released the file when its block ended. No failure is
    // reported, since going away like this is not one.
    EXPECT_TRUE(first.Acquire(path));
    EXPECT_FALSE(first.previous_failed());
    // A holder that let go after a failure is known to the next holder only.
    first.ReleaseAfterFailure();
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(second.Acquire(path));
    EXPECT_TRUE(second.previous_failed());
    // An ordinary release clears the mark: the second holder saw the failure, and the next one to
    // acquire does not.
    second.Release();
    EXPECT_TRUE(second.Acquire(path));
    EXPECT_FALSE(second.previous_failed());
}

}  // namespace window_layer_test
