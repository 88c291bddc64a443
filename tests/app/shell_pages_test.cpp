// The settings pages and the system information drawn in the game's window (offscreen):
// their pictures, tabs, reset buttons and fonts.
#include <algorithm>
#include <functional>

#include "app/disguise.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "app/memo.h"
#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/settings_sheet.h"
#include "app/ui_text.h"
#include "app/update_check.h"
#include "olib/log.h"
#include "platform/os/files.h"
#include "platform/os/system_info.h"
#include "platform/text/font.h"
#include "platform/window/overlay/dialogs.h"
#include "sound/direct_sound.h"
#include "tests/app/screen_page_alone.h"
#include "tests/app/shell_device_fixture.h"
#include "tests/graphics/golden.h"

namespace shell_device_test {

// The pages drawn in the game's window: the sound, message and other pages of the sheet, the
// screen page, the launcher and the update's progress, each closed with Escape, and
// the editor disguise.
TEST_F(ShellDeviceTest, TheSettingsPagesAreDrawnInTheWindow) {
    DialogsWait();
    settings::TextSpeed = 12;  // the sample text stands complete
    const struct {
        const char* golden;
        std::function<void()> open;
        SDL_Scancode close_key = SDL_SCANCODE_ESCAPE;
    } cases[] = {
        {"settings_sound_page.png", [] { OpenSettingsSheet(41012); }},
        {"settings_message_page.png", [] { OpenSettingsSheet(41013); }},
        {"settings_other_page.png", [] { OpenSettingsSheet(41014); }},
        {"settings_screen_page.png", [] { testing_support::ShowScreenSettingsPage(g_main_window); }},
        // The launcher on its news tab (no web engine on this display: the tab is empty):
        // Escape quits it.
        {"launcher.png", [] { EXPECT_EQ(RunLauncher(g_main_window), kLauncherQuit); }},
        // The update's progress, part way through its second file.
        {"update_progress.png",
         [] {
             pw::DialogPage page = UpdateProgressPage();
             ShowUpdateProgress(page, UpdateProgressText("setup_102.exe", 1536000, 4096000, 687), 687);
             pw::PageTabs caption;
             caption.caption = "Game ver.1.02  をダウンロードしています...";
             pw::RunPageInWindow(page, {}, g_main_window, &caption);
         }},
        // The editor disguise with the run's memo; F1, and Yes, go back.
        {"editor_disguise.png",
         [] {
             pw::SetDialogAnswerHook([](pw::DialogRequest&) { return pw::kIdYes; });
             g_memo = {};
             SaveMemo("To do:\r\n- feed the cat\r\n- 買い物");
             settings::WindowDisguiseType = 2;
             g_shell.windowed = 1;
             BeginDisguise();
             EXPECT_FALSE(DisguiseActive());
             pw::SetDialogAnswerHook({});
             g_memo = {};
         },
         SDL_SCANCODE_F1},
    };
    for (const auto& c : cases) {
        d3d::ArgbImage image;
        pw::SetOverlayFrameHook([&](int frame) {
            if (frame == 4) {
                image = OverlayPicture();
                PushKey(c.close_key, true);
                PushKey(c.close_key, false);
            }
            if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
        });
        c.open();
        ASSERT_GT(image.width, 0u) << c.golden;
        EXPECT_TRUE(graphics_test::MatchesGolden(image, c.golden, 24, image.width * image.height / 200))
            << c.golden;
        EXPECT_EQ(g_shell.dialogMode, 0);
    }
}

// The system information page of a machine given to it: the processor, its clock, the
// memory and the system, the drive of the temporary files with its label and sizes,
// the video card with its driver's version, and "none" for the sound card and its
// version, of which nothing is known.
TEST_F(ShellDeviceTest, TheSystemInformationPageShowsTheMachineAndNoneForWhatIsNotKnown) {
    DialogsWait();
    constexpr uint64_t kGB = uint64_t{1} << 30;
    system_facts_t facts;
    facts.cpu.hasCpuid = true;
    std::memcpy(facts.cpu.vendor, "GenuineIntel", 13);
    facts.cpu.leaf1Edx = 1u << 4;  // a time-stamp counter: the clock was measured
    facts.cpu.extMax = 0x80000004u;
    facts.cpu.brand = "Intel(R) Core(TM) i5-4590 CPU @ 3.30GHz";
    facts.cpu.clock = 329987;
    facts.osProperties = {{"Caption", "Debian GNU/Linux 12 (bookworm)"}, {"OSArchitecture", "x86_64"}};
    facts.memory.totalPhys = 8 * kGB;
    facts.drives = {
        {2, platform::os::kDriveFixed, 100 * kGB, 40 * kGB + kGB / 2, "/", "ext4", true, false, false},
        {3, platform::os::kDriveRamDisk, 2 * kGB, 2 * kGB - kGB / 4, "/tmp", "tmpfs", false, true, false}};
    SystemReport report{};
    BuildSystemReport(facts, report);
    machine_reader_t machine;
    machine.report = [&report] { return &report; };
    machine.drive = [&facts](int letter) {
        DriveInfo info(-1);  // none of this machine's own
        for (const system_drive_fact_t& d : facts.drives)
            if (d.drive == letter) {
                info.type = d.type;
                info.totalBytes = d.totalBytes;
                info.freeBytes = d.freeBytes;
                info.volumeLabel = d.label;
                info.fileSystemName = d.fileSystem;
            }
        return info;
    };
    std::snprintf(g_d3d_app->identifier.description, sizeof g_d3d_app->identifier.description, "%s",
                  "Mesa Intel(R) HD Graphics 4600 (HSW GT2)");
    g_d3d_app->identifier.driver_version = uint64_t{23} << 48 | uint64_t{2} << 32 | uint64_t{1} << 16;
    const std::vector<sound_driver_info_t> saved_sound = sound_driver_list;
    sound_driver_list.clear();

    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    sheet_page_t page = MakeSystemInfoPage(machine);
    pw::PageTabs caption;
    caption.caption = "環境設定";
    pw::RunDialogPage(page.page, page.events, g_main_window, &caption);
    sound_driver_list = saved_sound;
    ASSERT_GT(image.width, 0u);
    // Few pixels may differ: a "none" is a word.
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "system_information_page.png", 24, 40));
}

// The detail view shows the whole log of this run over the page, grey on a dark
// ground in the fixed-pitch face, read only.
TEST_F(ShellDeviceTest, TheSystemInformationDetailShowsTheLogGreyOnDark) {
    DialogsWait();
    // No balloon opens over the box the mouse clicked.
    pw::SetPageBalloonSource([] { return pw::page_balloons_t{false, 500}; });
    {
        const std::string path = platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath()));
        ASSERT_TRUE(platform::os::CreateFolders(path.substr(0, path.rfind('/'))));
        std::ofstream log(path, std::ios::binary | std::ios::trunc);
        log << "[Information]\r\nCPU     : Intel(R) Core(TM) i5-4590\r\nMemory  : 8.00GB\r\n"
            << AnsiFromUtf8("動作環境の記録") << "\r\n";
    }
    d3d::ArgbImage image;
    int frames = 0, clicked_at = -1;
    pw::SetOverlayFrameHook([&](int) {
        ++frames;
        pw::Rect r;
        if (clicked_at < 0 && frames >= 3 && pw::OverlayItemRect("page:1228", &r)) {
            Click(r);
            clicked_at = frames;
        } else if (clicked_at >= 0 && frames == clicked_at + 4) {
            image = OverlayPicture();
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
        if (frames == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    sheet_page_t page = MakeSystemInfoPage();
    pw::PageTabs caption;
    caption.caption = "環境設定";
    pw::RunDialogPage(page.page, page.events, g_main_window, &caption);
    pw::SetOverlayFrameHook({});
    pw::SetPageBalloonSource({});
    EXPECT_TRUE(page.page.IsChecked(1228));
    EXPECT_NE(page.page.Text(1230).find("動作環境の記録"), std::string::npos);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "system_information_detail.png", 24, 40));
}

// A page's slow work waits for its first frame: `shown` comes once, after a frame has
// been drawn; a page answered without a window hears it right after init.
TEST_F(ShellDeviceTest, APageHearsItIsShownOnceAfterItsFirstFrame) {
    DialogsWait();
    std::vector<std::string> heard;
    pw::PageEvents events;
    events.init = [&](pw::DialogPage&) { heard.push_back("init"); };
    events.tick = [&](pw::DialogPage&) {
        if (heard.back() != "tick") heard.push_back("tick");
    };
    events.shown = [&](pw::DialogPage&) { heard.push_back("shown"); };
    events.destroy = [&](pw::DialogPage&) { heard.push_back("destroy"); };
    pw::SetOverlayFrameHook([&](int frame) {
        if (frame == 3 || frame == 300) {
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
    });
    pw::DialogPage drawn = UpdateProgressPage();
    pw::RunDialogPage(drawn, events, g_main_window);
    EXPECT_EQ(heard, (std::vector<std::string>{"init", "tick", "shown", "tick", "destroy"}));

    heard.clear();
    pw::SetDialogPageHook(
        [&](pw::DialogPage&, const std::function<void(int)>&) { heard.push_back("answered"); });
    pw::DialogPage answered = UpdateProgressPage();
    pw::RunDialogPage(answered, events, g_main_window);
    pw::SetDialogPageHook({});
    EXPECT_EQ(heard, (std::vector<std::string>{"init", "shown", "answered", "destroy"}));
}

// A short click on another tab of the settings sheet (the pointer moved there, down
// and up, all within one frame) shows that tab's page, also with the pointer coming
// from a control of the page.
TEST_F(ShellDeviceTest, AShortClickOnASettingsTabShowsItsPage) {
    DialogsWait();
    int stage = 0, target = -1;
    pw::SetOverlayFrameHook([&](int frame) {
        pw::Rect r;
        if (stage == 0 && frame == 2 && pw::OverlayItemRect("button:close", &r))
            PushMouse(SDL_MOUSEMOTION, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (stage == 0 && frame == 4) {
            target = 1;  // "メッセージ", beside the sound page the sheet opened at
            if (pw::OverlayItemRect("tab:" + std::to_string(target), &r)) Click(r);
            stage = 1;
        }
        // Closed some frames later, on whichever page then shows.
        if ((stage == 1 && frame == 30) || frame == 300) {
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
            stage = 2;
        }
    });
    OpenSettingsSheet(41012);
    ASSERT_GE(target, 0);
    pw::SetOverlayFrameHook({});
    // The sheet kept the clicked tab: opened without a page's command, it shows that page.
    int shown = 0;
    pw::SetDialogPageHook(
        [&](pw::DialogPage& page, const std::function<void(int)>&) { shown = page.resource(); });
    OpenSettingsSheet(1337);
    pw::SetDialogPageHook({});
    EXPECT_EQ(shown, 119);
    EXPECT_EQ(g_shell.dialogMode, 0);
}

// The sheet hides the game's picture under it: nothing of a bright picture (a notice
// behind it) shows through its rows.
TEST_F(ShellDeviceTest, TheSettingsSheetHidesThePictureUnderIt) {
    DialogsWait();
    d3d::ArgbImage over_black, over_white;
    pw::SetOverlayFrameHook([&](int frame) {
        if (frame == 4) {
            over_black = OverlayPicture(0xff000000u);
            over_white = OverlayPicture(0xffffffffu);
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    OpenSettingsSheet(41012);
    ASSERT_GT(over_black.width, 0u);
    ASSERT_EQ(over_black.pixels.size(), over_white.pixels.size());
    // The sheet stands centred, at most 680 x 600; its rounded corners are left out.
    const uint32_t w = std::min(over_black.width, 680u), h = std::min(over_black.height, 600u);
    const uint32_t left = (over_black.width - w) / 2, top = (over_black.height - h) / 2;
    uint32_t differing = 0;
    for (uint32_t y = top + 8; y + 8 < top + h; ++y)
        for (uint32_t x = left + 8; x + 8 < left + w; ++x)
            differing +=
                over_black.pixels[y * over_black.width + x] != over_white.pixels[y * over_black.width + x];
    EXPECT_EQ(differing, 0u);
}

// A page's button whose handler asks a question: the question box runs its own frames,
// so the handler hears of the click only after the page's frame ended. The page stands
// still behind the box: a click on it does nothing, Escape answers the box (No) and
// leaves the page open; asked again and answered Yes, the page is reset.
TEST_F(ShellDeviceTest, APagesResetButtonAsksOverThePageAndResets) {
    pw::SetDialogAnswerHook({});
    DialogsWait();
    settings::VoicePower = 1;
    int frames = 0, step = 0, at = 0;
    d3d::ArgbImage asking;
    const auto press = [](SDL_Scancode key) {
        PushKey(key, true);
        PushKey(key, false);
    };
    pw::SetOverlayFrameHook([&](int) {
        ++frames;
        pw::Rect r;
        const bool settled = frames >= at + 4;
        if ((step == 0 || step == 3) && settled && pw::OverlayItemRect("page:1248", &r)) {
            Click(r);  // the reset button
            at = frames;
            ++step;
        } else if (step == 1 && settled && pw::OverlayItemRect("page:1231", &r)) {
            Click(r);  // the master mute, under the box
            at = frames;
            step = 2;
        } else if (step == 2 && settled) {
            asking = OverlayPicture();
            press(SDL_SCANCODE_ESCAPE);
            at = frames;
            step = 3;
            EXPECT_EQ(settings::MasterMute, 0);
        } else if (step == 4 && settled && pw::OverlayItemRect("button:" + std::to_string(pw::kIdYes), &r)) {
            EXPECT_EQ(settings::VoicePower, 1);  // the first question was answered No
            Click(r);
            at = frames;
            step = 5;
        } else if (step == 5 && settings::VoicePower == 0) {
            press(SDL_SCANCODE_ESCAPE);
            step = 6;
        }
        if (frames == 600) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    OpenSettingsSheet(41012);
    EXPECT_EQ(step, 6);
    EXPECT_EQ(settings::VoicePower, 0);
    EXPECT_EQ(settings::MasterMute, 0);
    EXPECT_EQ(g_shell.dialogMode, 0);
    ASSERT_GT(asking.width, 0u);
    EXPECT_TRUE(graphics_test::MatchesGolden(asking, "settings_reset_question.png", 24,
                                             asking.width * asking.height / 200));
}

// A dialog in a window of its own (one opened before the game's window exists, or
// without an owner) shares the game's glyph atlas; closing it must not leave the game's
// pages drawing their text from its texture.
TEST_F(ShellDeviceTest, AfterADialogInItsOwnWindowClosesThePagesTextIsDrawnAsBefore) {
    DialogsWait();
    const auto close_at_frame_4 = [](int frame) {
        if (frame == 4) {
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    };
    pw::SetOverlayFrameHook(close_at_frame_4);
    OpenSettingsSheet(41012);  // the game's window has uploaded the atlas
    pw::SetOverlayFrameHook([](int frame) {
        if (frame == 4) {
            // The dialog's own window is the one its frames draw in.
            const uint32_t own = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
            ASSERT_NE(own, WindowId());
            PushKey(SDL_SCANCODE_ESCAPE, true, own);
            PushKey(SDL_SCANCODE_ESCAPE, false, own);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    pw::DialogPage own_page(1, {});
    own_page.Add(10, pw::LabelControl("別の窓"));
    pw::RunPageInWindow(own_page, {}, nullptr, nullptr);

    d3d::ArgbImage image;
    PictureAtTheFourthFrameThenEscape(&image);
    OpenSettingsSheet(41012);
    ASSERT_GT(image.width, 0u);
    EXPECT_TRUE(
        graphics_test::MatchesGolden(image, "settings_sound_page.png", 24, image.width * image.height / 200));
}

// A control with a font of its own is drawn in that face and size from the frame after
// it was first asked for.
TEST_F(ShellDeviceTest, AControlsOwnFontIsDrawnInItsSize) {
    DialogsWait();
    platform::text::FontSpec spec;
    spec.face = "IPAGothic";
    spec.height = -24;
    const std::shared_ptr<platform::text::Font> face = platform::text::Font::Open(spec);
    ASSERT_TRUE(face);
    pw::DialogPage page(129, {});
    page.Add(1, pw::LabelControl("1280 x  720"));
    pw::PageControl& large = page.Add(2, pw::LabelControl("1280 x  720"));
    large.font_file = face->file();
    large.font_size = 24.0f;
    pw::Rect plain{}, own{};
    pw::SetOverlayFrameHook([&](int frame) {
        if (frame == 4) {
            ASSERT_TRUE(pw::OverlayItemRect("page:1", &plain));
            ASSERT_TRUE(pw::OverlayItemRect("page:2", &own));
            PushKey(SDL_SCANCODE_ESCAPE, true);
            PushKey(SDL_SCANCODE_ESCAPE, false);
        }
        if (frame == 300) PushKey(SDL_SCANCODE_ESCAPE, true);  // never waits for ever
    });
    pw::RunPageInWindow(page, {}, g_main_window, nullptr);
    EXPECT_GT(own.bottom - own.top, (plain.bottom - plain.top) * 3 / 2);
    EXPECT_GT(own.right - own.left, (plain.right - plain.left) * 3 / 2);
}

}  // namespace shell_device_test
