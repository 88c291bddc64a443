// The keys of a box and a page in the game's window (offscreen): a box's buttons worked
// by Enter, Tab and Space, a page's sliders and lists and the settings sheet's tabs by
// the keys alone, and a key a box or a menu took kept theirs to its release.
#include <algorithm>
#include <memory>

#include "app/launcher.h"
#include "app/settings_sheet.h"
#include "platform/input/sdl_events.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "tests/app/shell_device_fixture.h"

namespace shell_device_test {

// The keyboard in the dialogs drawn in the window: Enter presses the framed button
// (a box's default, the launcher's Start), Tab and Shift+Tab (and a box's arrow keys)
// move the focus over the buttons, the space bar presses the focused one, and Enter
// then presses the focused button.
TEST_F(ShellDeviceTest, EnterPressesTheFramedButtonAndTabAndSpaceMoveAndPress) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    // With `alt_first` the first key comes with Alt held: Alt+Enter is the window's.
    const auto keys = [](std::vector<SDL_Scancode> presses, bool shift = false, bool alt_first = false) {
        pw::SetOverlayFrameHook([presses, shift, alt_first](int frame) {
            // A key every other frame from frame 3, each down and up within the frame.
            const size_t i = static_cast<size_t>(frame - 3) / 2;
            if (frame >= 3 && frame % 2 == 1 && i < presses.size()) {
                if (shift) SDL_SetModState(KMOD_LSHIFT);
                const uint16_t mod = alt_first && i == 0 ? KMOD_LALT : KMOD_NONE;
                PushKey(presses[i], true, 0, mod);
                PushKey(presses[i], false, 0, mod);
            }
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
    };
    const struct {
        std::vector<SDL_Scancode> presses;
        bool shift;
        int launcher;
    } launcher_cases[] = {
        {{SDL_SCANCODE_RETURN}, false, kLauncherStart},
        {{SDL_SCANCODE_TAB, SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN},
         false,
         kLauncherQuit},  // Start, then Quit
        {{SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE}, false, kLauncherStart},
        {{SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE}, true, kLauncherQuit},  // Shift+Tab: the last one
    };
    for (const auto& c : launcher_cases) {
        keys(c.presses, c.shift);
        EXPECT_EQ(RunLauncher(g_main_window), c.launcher) << c.presses.size() << " " << c.shift;
        SDL_SetModState(KMOD_NONE);
        PushKey(SDL_SCANCODE_ESCAPE, false);
    }
    // A question whose default is No.
    const struct {
        std::vector<SDL_Scancode> presses;
        int answer;
        bool alt_first = false;
    } box_cases[] = {
        {{SDL_SCANCODE_RETURN}, pw::kIdNo},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, pw::kIdYes},
        {{SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE}, pw::kIdYes},  // round from the last button
        {{SDL_SCANCODE_SPACE}, pw::kIdNo},
        {{SDL_SCANCODE_RETURN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, pw::kIdYes, true},
    };
    for (const auto& c : box_cases) {
        keys(c.presses, false, c.alt_first);
        EXPECT_EQ(pw::MessageBox(g_main_window, "Go on?", "Question", pw::kMbYesNo | pw::kMbDefButton2),
                  c.answer)
            << c.presses.size();
        PushKey(SDL_SCANCODE_ESCAPE, false);
    }
}

// A page is worked with the keys alone: Tab reaches its sliders and lists too, a focused
// slider moves as a track bar does and a focused list changes its choice, and in the
// settings sheet Ctrl+Tab and Ctrl+Page Down go to the next tab (with Shift, or Page Up,
// the one before), round.
TEST_F(ShellDeviceTest, APageAndTheSheetsTabsAreWorkedWithTheKeysAlone) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    struct press_t {
        SDL_Scancode code;
        uint16_t mod = KMOD_NONE;
    };
    // One press a frame from frame 3 (down and up), then Escape.
    const auto keys = [](std::vector<press_t> presses) {
        auto frames = std::make_shared<int>(0);
        pw::SetOverlayFrameHook([presses, frames](int) {
            const int frame = ++*frames;
            const size_t i = static_cast<size_t>(frame - 3) / 2;
            // Quick, as a program types: the modifiers are let go within the frame too.
            if (frame >= 3 && frame % 2 == 1 && i < presses.size()) {
                PushKey(presses[i].code, true, 0, presses[i].mod);
                PushKey(presses[i].code, false, 0, presses[i].mod);
            }
            if (frame == 3 + 2 * static_cast<int>(presses.size()) + 2 || frame == 300) {
                PushKey(SDL_SCANCODE_ESCAPE, true);
                PushKey(SDL_SCANCODE_ESCAPE, false);
            }
        });
    };
    const SDL_Scancode tab = SDL_SCANCODE_TAB;
    const struct {
        std::vector<press_t> presses;
        int value, selection;
        bool checked;
    } page_cases[] = {
        {{{tab}, {SDL_SCANCODE_RIGHT}, {SDL_SCANCODE_UP}}, 42, 0, false},
        {{{tab}, {SDL_SCANCODE_LEFT}, {SDL_SCANCODE_DOWN}, {SDL_SCANCODE_PAGEDOWN}}, 30, 0, false},
        {{{tab}, {SDL_SCANCODE_PAGEUP}, {SDL_SCANCODE_END}, {SDL_SCANCODE_RIGHT}}, 50, 0, false},
        {{{tab}, {SDL_SCANCODE_HOME}, {SDL_SCANCODE_LEFT}}, 10, 0, false},
        {{{tab}, {tab}, {SDL_SCANCODE_DOWN}, {SDL_SCANCODE_DOWN}}, 40, 2, false},
        {{{tab}, {tab}, {SDL_SCANCODE_END}, {SDL_SCANCODE_UP}}, 40, 1, false},
        {{{tab}, {tab}, {SDL_SCANCODE_UP}, {SDL_SCANCODE_HOME}}, 40, 0, false},
        {{{tab}, {tab}, {tab}, {SDL_SCANCODE_SPACE}}, 40, 0, true},
        // A list or a slider not focused hears no arrow; Ctrl+Tab moves no focus.
        {{{SDL_SCANCODE_RIGHT}, {tab, KMOD_LCTRL}, {SDL_SCANCODE_DOWN}}, 40, 0, false},
    };
    for (const auto& c : page_cases) {
        SCOPED_TRACE(c.presses.size());
        pw::DialogPage page(0, {});
        page.Add(1, pw::SliderControl("##level", 10, 50));
        page.SetValue(1, 40);
        page.Add(2, pw::DropDownControl("##kind"));
        page.SetEntries(2, {"one", "two", "three"});
        page.Select(2, 0);
        page.Add(3, pw::CheckBoxControl("sure"));
        std::vector<int> told;
        pw::PageEvents events;
        events.command = [&](pw::DialogPage&, int id) { told.push_back(id); };
        keys(c.presses);
        pw::RunDialogPage(page, events, g_main_window);
        Drain();
        EXPECT_EQ(page.Value(1), c.value);
        EXPECT_EQ(page.Selection(2), c.selection);
        EXPECT_EQ(page.IsChecked(3), c.checked);
        // Each change is told to the page, as a click's would be.
        const auto told_of = [&](int id) { return std::find(told.begin(), told.end(), id) != told.end(); };
        EXPECT_EQ(told_of(1), c.value != 40);
        EXPECT_EQ(told_of(2), c.selection != 0);
    }
    // The sheet opened at its first tab, "サウンド"; the tab it was left on is the one
    // it opens at next time.
    const press_t next{tab, KMOD_LCTRL}, before{tab, KMOD_LCTRL | KMOD_LSHIFT};
    const press_t page_down{SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL}, page_up{SDL_SCANCODE_PAGEUP, KMOD_LCTRL};
    const struct {
        std::vector<press_t> presses;
        int page;
    } sheet_cases[] = {
        {{next}, 119},                  // "メッセージ"
        {{page_down, page_down}, 131},  // "ボイス"
        {{before}, 117},                // round to "動作環境"
        {{page_up, page_up}, 115},
        {{next, next, before}, 119},
    };
    for (const auto& c : sheet_cases) {
        SCOPED_TRACE(c.page);
        keys(c.presses);
        OpenSettingsSheet(41012);
        pw::SetOverlayFrameHook({});
        Drain();
        int opened = 0;
        pw::SetDialogPageHook(
            [&](pw::DialogPage& p, const std::function<void(int)>&) { opened = p.resource(); });
        OpenSettingsSheet(1337);  // not a page's command: the tab kept
        pw::SetDialogPageHook({});
        EXPECT_EQ(opened, c.page);
    }
}

// A key whose press a box or a menu took is theirs to its release, also when the release
// comes after they closed: Enter held on a box's Yes, and Alt+Enter that closes the
// full-screen pop-up, send the window neither their repeats nor their releases and the
// game's keyboard reads them as up; pressed again, the key is the window's and the game's.
TEST_F(ShellDeviceTest, AKeyABoxOrAMenuTookIsTheirsToItsRelease) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    const auto key_messages = [] {
        std::vector<uint32_t> out;
        for (const pw::Message& m : Drain())
            if (m.message >= pw::kWmKeyDown && m.message <= pw::kWmSysKeyUp && m.wparam == 0x0D)
                out.push_back(m.message);
        return out;
    };
    const auto repeat_and_release = [](uint16_t mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = WindowId();
        e.key.state = SDL_PRESSED;
        e.key.repeat = 1;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        PushKey(SDL_SCANCODE_RETURN, false, 0, mod);
    };
    // The box: Left to Yes, then Enter goes down and stays down past the box's end.
    pw::SetOverlayFrameHook([](int frame) {
        if (frame == 3) PushKey(SDL_SCANCODE_LEFT, true), PushKey(SDL_SCANCODE_LEFT, false);
        if (frame == 5) PushKey(SDL_SCANCODE_RETURN, true);
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    EXPECT_EQ(pw::MessageBox(g_main_window, "戻しますか？", "Question", pw::kMbYesNo | pw::kMbDefButton2),
              pw::kIdYes);
    pw::SetOverlayFrameHook({});
    EXPECT_TRUE(platform::input::IsKeyTaken(SDL_SCANCODE_RETURN));
    repeat_and_release(KMOD_NONE);
    EXPECT_EQ(key_messages(), std::vector<uint32_t>{}) << "the box's Enter reached the window";
    EXPECT_FALSE(platform::input::IsKeyTaken(SDL_SCANCODE_RETURN));
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_RETURN, false);
    EXPECT_EQ(key_messages(), (std::vector<uint32_t>{pw::kWmKeyDown, pw::kWmKeyUp}));

    // The full-screen pop-up: its Alt+Enter goes on as the window's key, and no more of it.
    g_shell.windowed = false;
    pw::SetOverlayFrameHook([](int frame) {
        if (frame == 3) {
            SDL_SetModState(KMOD_LALT);
            PushKey(SDL_SCANCODE_RETURN, true, 0, KMOD_LALT);
        }
        if (frame == 300) Click({0, 690, 20, 710});  // beside the menu: never waits for ever
    });
    pw::SendMessage(g_main_window, pw::kWmMouseMove, 0, pw::MakePointLParam(500, 0));
    ASSERT_TRUE(DispatchPosted(pw::kWmCommand));
    pw::SetOverlayFrameHook({});
    g_shell.windowed = true;
    EXPECT_EQ(key_messages(), std::vector<uint32_t>{pw::kWmSysKeyDown});
    EXPECT_TRUE(platform::input::IsKeyTaken(SDL_SCANCODE_RETURN));
    repeat_and_release(KMOD_LALT);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(key_messages(), std::vector<uint32_t>{}) << "the pop-up's Alt+Enter reached the window again";
    EXPECT_FALSE(platform::input::IsKeyTaken(SDL_SCANCODE_RETURN));
}

}  // namespace shell_device_test
