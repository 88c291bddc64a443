// The settings sheet and its pages answered through the page hook, and the shell's
// small services: the frame-rate overlay, screenshot names, login parameters, the
// support mail report and the about text.
#include "app/settings_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/about_dialog.h"
#include "app/control_font.h"
#include "app/debug_overlay.h"
#include "app/desktop_dpi.h"
#include "app/login_params.h"
#include "app/screen_page.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "app/settings_sheet.h"
#include "app/shell_state.h"
#include "app/support_mail.h"
#include "app/ui_text.h"
#include "graphics/font_faces.h"
#include "graphics/image_cache.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "olib/dpi.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/registry_settings.h"
#include "olib/start_globals.h"
#include "platform/d3d/counters.h"
#include "platform/input/fake_input.h"
#include "platform/os/files.h"
#include "platform/os/registry.h"
#include "platform/os/text.h"
#include "platform/sound/device.h"
#include "platform/window/clipboard.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/windowing.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/speaker_voices.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/timer_window.h"
#include "tests/app/screen_page_alone.h"
#include "tests/graphics/golden.h"
#include "tests/input/fake_joystick.h"
#include "tests/graphics/image_cache_probe.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wav_bytes.h"

namespace settings_pages_test {

namespace app = quenlow::app;
namespace st = quenlow::app::settings;
namespace pw = platform::window;
namespace d3d = platform::d3d;

using PageHook = std::function<void(pw::DialogPage&, const std::function<void(int)>&)>;

// Shared ground for the tests below. Settings, hooks, login parameters and the shell state are
// process-wide, so a test that changes them would leak into the next one unless they are put back
// in TearDown. State that TearDown does not touch, such as the sound driver list, the balloon
// source and the speaker voice table, has to be put back by the test that changes it.
class SettingsPagesTest : public ::testing::Test {
protected:
    // The sandbox_ member is built before SetUp runs, so the log path and the settings are reset
    // with the sandbox already in place.
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        st::ResetSettingsToDefaults();
        app::g_shell.windowed = true;
    }
    // Runs even when an ASSERT ends a test early. The hooks go first: they may be lambdas that
    // captured locals of the finished test by reference, and calling one later would reach dead
    // variables.
    void TearDown() override {
        pw::SetDialogPageHook({});
        pw::SetDialogAnswerHook({});
        st::ResetSettingsToDefaults();
        app::SetLoginParams({});
        app::g_shell.windowed = true;
        ResetLogPathForTests();
    }
    // Gives the stored number, or nullopt unless the strict read returns exactly 1. This lets a
    // test tell a stored 0 from a value that was never written, a difference that many checks on
    // default values below depend on.
    static std::optional<uint32_t> Stored(const char* subkey, const char* name) {
        uint32_t value = 0;
        if (ReadStrictDword(subkey, name, &value) != 1) return std::nullopt;
        return value;
    }
    // The log of this run holds exactly these bytes.
    void WriteLog(const std::string& bytes) {
        const std::string path = platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath()));
        // A search with rfind that starts at 0 can match only at position 0, so this is a prefix
        // test. If the log lies outside the sandbox, the ASSERT returns from WriteLog before
        // anything is written, though the calling test goes on.
        ASSERT_EQ(path.rfind(sandbox_.root(), 0), 0u) << path;
        // The sandbox takes paths relative to its root, so the root is cut off again.
        sandbox_.WriteFile(path.substr(sandbox_.root().size()), bytes);
    }
    // Opens a page with the hook as the person.
    static void RunPage(app::sheet_page_t page, const PageHook& hook) {
        // The hook has to be in place before the page runs, because it plays the player from
        // inside RunDialogPage. When RunPage returns, the page has closed and its closing work is
        // done, so callers can check stored values straight afterwards.
        pw::SetDialogPageHook(hook);
        pw::RunDialogPage(page.page, page.events);
        pw::SetDialogPageHook({});
    }

    // Gives each test its own folders for program files, documents and the log. As a member it
    // outlives TearDown, which still resets the log path.
    testing_support::Sandbox sandbox_;
};

// ---- the shell's small services --------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheOverlayCountsFramesOverItsWindow) {
    app::overlay_facts_t facts;
    // Despite its name the field counts frames rather than giving a rate: 240 frames over a window
    // of 4.0 seconds print as FPS=60.00.
    facts.fps = 240;
    facts.window_length = 4.0;
    facts.screen_width = 1280;
    facts.screen_height = 720;
    facts.refresh_rate = 60;
    facts.format = "X8R8G8B8";
    facts.depth_format = "D24S8";
    facts.mouse_x = 10;
    facts.mouse_y = -3;
    EXPECT_EQ(app::FormatOverlayText(facts), "FPS=60.00\r\n1280x720(Win:60Hz)\r\nX8R8G8B8(D24S8)\r\n(10,-3)");
    facts.window_length = 0.0;  // counts as a hundredth of a second
    // One frame over the substituted 0.01 seconds gives 100.00. The first 15 characters reach just
    // past the line's carriage return, which shows that REC closes the first line.
    facts.fps = 1;
    facts.recording = true;
    EXPECT_EQ(app::FormatOverlayText(facts).substr(0, 15), "FPS=100.00 REC\r");
    platform::d3d::frame_counters_t counts;
    counts.draw_calls = 120;
    counts.state_changes = 300;
    counts.redundant_states = 45;
    counts.texture_uploads = 2;
    counts.upload_bytes = 16 * 1024 + 1;  // a started KiB counts whole
    counts.target_switches = 4;
    counts.clears = 3;
    // The pair after "states=" is all changes, then the redundant ones. The upload size of 16 KiB
    // and one byte rounds up to 17KiB.
    EXPECT_EQ(app::FormatDeviceCountsLine(counts),
              "draws=120 states=300/45 uploads=2(17KiB) targets=4 clears=3");
    // The height grows more slowly than the screen: twice the width raises it from 13 to 18, not
    // to 26.
    EXPECT_EQ(app::OverlayFontHeight(1280), 13);
    EXPECT_EQ(app::OverlayFontHeight(2560), 18);
}

TEST_F(SettingsPagesTest, ShotsInOneSecondNeverOverwriteEachOther) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so year 124 and month 2 stand for March
    // 2024, and the name starts with 240305.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    const std::string folder = sandbox_.documents() + "ss";
    // The same second is asked for three times. Each call has to leave a file behind, since that
    // is how the next call finds the name taken and moves on to (1) and then (2); the count of
    // three files below confirms it.
    EXPECT_EQ(app::ReserveScreenshotPath(folder, when, ".png"), folder + "/240305_070809.png");
    EXPECT_EQ(app::ReserveScreenshotPath(folder, when, ".png"), folder + "/240305_070809(1).png");
    EXPECT_EQ(app::ReserveScreenshotPath(folder, when, ".png"), folder + "/240305_070809(2).png");
    EXPECT_EQ(sandbox_.List("documents/ss").size(), 3u);
    EXPECT_STREQ(app::CaptureExtension(1), ".jpg");
    // Kind 2 has no extension of its own here and yields a bare point, not a null pointer.
    EXPECT_STREQ(app::CaptureExtension(2), ".");
}

TEST_F(SettingsPagesTest, LoginParametersAreFoundByKeyAndContinued) {
    EXPECT_EQ(app::FindLoginParam(nullptr), nullptr);  // no lookup before
    // The key stands twice, in different letter case and with another key between, so the lookups
    // below show that case is ignored and that a null key goes on from the last match rather than
    // from the next entry.
    app::SetLoginParams({{"nickname", "a"}, {"rank", "x"}, {"Nickname", "b"}});
    EXPECT_STREQ(app::FindLoginParam("NICKNAME"), "a");
    EXPECT_STREQ(app::FindLoginParam(nullptr), "b");
    EXPECT_EQ(app::FindLoginParam(nullptr), nullptr);
    // A search that has run out stays run out: a second null key does not wrap round to the first
    // entry.
    EXPECT_EQ(app::FindLoginParam(nullptr), nullptr);
    // Naming the key again starts from the top of the list, whatever the position was.
    EXPECT_STREQ(app::FindLoginParam("nickname"), "a");
    app::SetLoginParams({{"nickname", "c"}});  // a changed list forgets the position
    // The new list does hold the key, but no search by name has been made in it yet, so there is
    // nothing to continue.
    EXPECT_EQ(app::FindLoginParam(nullptr), nullptr);
}

TEST_F(SettingsPagesTest, TheSupportReportIsTheLogThenTheSupportTextAndOneZero) {
    const std::string log = "line one\r\n";
    WriteLog(log);
    sandbox_.WriteFile("program/doc/support.txt", "SUPPORT");
    const std::string report = app::BuildSupportReport();
    // The zero is added as std::string(1, '\0') because a plain "\0" literal would convert to an
    // empty string and the terminator would drop out of the comparison.
    EXPECT_EQ(report, log + "SUPPORT" + std::string(1, '\0'));
    // No address is stored at this point, and the report still reaches the clipboard, byte for
    // byte as BuildSupportReport made it, with its closing zero.
    app::SendSupportMail(nullptr);
    EXPECT_EQ(pw::ClipboardBytes(), report);

    // An address that would add fields to the mail is refused.
    EXPECT_EQ(app::SupportMailAddress(), "");
    const std::string bad = "help@example.com?attach=/etc/passwd";
    // The size counts the terminating zero, as is usual for string values in the registry.
    WriteRegistryValue(kRegCurrentUser, "main", "SupportMailAddress", platform::os::kRegSz, bad.c_str(),
                       static_cast<uint32_t>(bad.size() + 1));
    EXPECT_EQ(app::SupportMailAddress(), "");
    const std::string good = "help@example.com";
    WriteRegistryValue(kRegCurrentUser, "main", "SupportMailAddress", platform::os::kRegSz, good.c_str(),
                       static_cast<uint32_t>(good.size() + 1));
    EXPECT_EQ(app::SupportMailAddress(), good);
    // The first 37 bytes are ASCII. The other 13 run into the Japanese part of the subject, at
    // three bytes a character in UTF-8, so the check also shows that the subject stands in the
    // link as it is, without percent escapes. What follows those 50 bytes is not compared.
    EXPECT_EQ(app::SupportMailLink(good, "Game").substr(0, 50),
              std::string("mailto:help@example.com?subject=Game:サポート依頼").substr(0, 50));
}

TEST_F(SettingsPagesTest, TheAboutTextNamesVersionRevisionAndLogin) {
    EXPECT_EQ(app::BuildAboutText("Game", 1, 2, 0, "Maker"), "Game Ver.1.02\r\nCopyright Maker");
    // Revisions count from 1 for the letter a, so 2 gives b and 26 gives z, while 0 adds nothing.
    // The minor version is padded to two digits, 2 becoming 02.
    EXPECT_EQ(app::BuildAboutText("Game", 1, 2, 2, "Maker"), "Game Ver.1.02b\r\nCopyright Maker");
    // The letters end at z: a later revision is told by its number, never as the letter
    // of an earlier one.
    EXPECT_EQ(app::BuildAboutText("Game", 1, 2, 26, "Maker"), "Game Ver.1.02z\r\nCopyright Maker");
    EXPECT_EQ(app::BuildAboutText("Game", 1, 2, 33, "Maker"), "Game Ver.1.02 rev.33\r\nCopyright Maker");
    const std::string plain = app::AboutBoxText();
    // The first and the last line break are the same one, so there is no third line while no login
    // parameters are set.
    EXPECT_EQ(plain.find("\r\n"), plain.rfind("\r\n"));  // two lines
    // The nickname is enough to add the login line; the spelling of the key here differs from the
    // one used in the lookup test.
    app::SetLoginParams({{"NickName", "Ria"}});
    const std::string logged = app::AboutBoxText();
    EXPECT_NE(logged.find("'Ria' でログインしています。"), std::string::npos);
}

TEST_F(SettingsPagesTest, SystemInformationFormatsClocksAndCopiesTheLog) {
    // The clock is given in hundredths of a megahertz: 340000 is 3400 MHz. The unit changes at
    // 100000, so 99999 still prints as 999.99MHz and the next value as 1.00GHz.
    EXPECT_EQ(app::FormatProcessorClock(340000), "3.40GHz");
    EXPECT_EQ(app::FormatProcessorClock(99999), "999.99MHz");
    EXPECT_EQ(app::FormatProcessorClock(100000), "1.00GHz");
    // The 64-bit version is four 16-bit words from the top down, printed with no padding, then to
    // two, two and four digits.
    EXPECT_EQ(app::FormatDriverVersion(0x0001000200030004ull), "1.02.03.0004");
    WriteLog("log text\r\n");
    RunPage(app::MakeSystemInfoPage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_TRUE(page.find(1230)->hidden);
        // SetCheck only changes the control's state; notify is what tells the page about it. The
        // pages are driven in this pair throughout, in the order a real click gives.
        page.SetCheck(1228, true);
        notify(1228);
        EXPECT_FALSE(page.find(1230)->hidden);
        EXPECT_TRUE(page.find(1217)->hidden);
        // Control 1229 copies the information to the clipboard, which is read after the page has
        // closed.
        notify(1229);
    });
    const std::string& copied = pw::ClipboardBytes();
    // An ASSERT rather than an EXPECT, because calling back() on an empty string is undefined.
    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(copied.back(), '\0');
    EXPECT_NE(copied.find("log text"), std::string::npos);
}

// The cards as far as they are known, and "none" for what is not: no sound device,
// or a driver that gives no version, is not shown as a blank or as noughts.
TEST_F(SettingsPagesTest, SystemInformationSaysNoneForWhatIsNotKnown) {
    // The driver list is a global that TearDown does not restore, so it is saved here and put back
    // after the loop.
    const std::vector<sound_driver_info_t> saved = sound_driver_list;
    struct Case {
        std::vector<sound_driver_info_t> devices;
        const char *card, *version;
    };
    // The two numbers of a device are the upper and lower half of its version, each holding two
    // 16-bit words. 2 and 26, then 5 and 0, print as 2.26.05.0000; with both halves at 0 the
    // version counts as unknown.
    const Case cases[] = {
        {{}, "none", "none"},
        {{{"SDL audio (pulseaudio)", "", 2u << 16 | 26u, 5u << 16}},
         "SDL audio (pulseaudio)",
         "2.26.05.0000"},
        {{{"SDL audio (alsa)", "", 0, 0}}, "SDL audio (alsa)", "none"},
    };
    for (const Case& c : cases) {
        // The list has to be replaced before MakeSystemInfoPage is called on the next line, so
        // that the page shows this case's device.
        sound_driver_list = c.devices;
        RunPage(app::MakeSystemInfoPage(), [&](pw::DialogPage& page, const std::function<void(int)>&) {
            EXPECT_EQ(page.Text(1226), c.card);
            EXPECT_EQ(page.Text(1227), c.version);
            // The video card is there or named "none", never blank.
            EXPECT_FALSE(page.Text(1224).empty());
            EXPECT_FALSE(page.Text(1225).empty());
        });
    }
    sound_driver_list = saved;
}

// ---- the message page ------------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, AutoSpeedRowsFollowTheUnit) {
    // Units of 100 and above take the first row, and smaller units take later ones down to row 4
    // for 10. Below that the row does not stay at the end: 5 goes back to the middle row 2.
    const std::pair<int32_t, int> cases[] = {{100, 0}, {150, 0}, {80, 1}, {60, 2}, {45, 3}, {10, 4}, {5, 2}};
    for (const auto& [unit, row] : cases) EXPECT_EQ(app::AutoSpeedRow(unit), row) << unit;
}

TEST_F(SettingsPagesTest, TheMessagePageClampsAlphaAndStoresOnClose) {
    // Set before the page is made, so that it opens on row 3, the one that belongs to 45.
    st::MsgAutoUnit = 45;
    RunPage(app::MakeMessagePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_EQ(page.Value(1260), 3);
        EXPECT_EQ(page.Text(1259), "速度（高速）");
        // An entry over the range is corrected when the page hears of it: 300 becomes 255 in the
        // edit itself, the slider 1325 follows, and the window colour takes the new alpha at once.
        page.SetText(1251, "300");
        notify(1251);
        EXPECT_EQ(page.Text(1251), "255");
        EXPECT_EQ(page.Value(1325), 255);
        EXPECT_EQ(st::WndColor, 0xFFFFFFFFu);
        // Row 0 stands for unit 100. The interval of 2000 applies while the page is still open;
        // the unit is found in the registry after closing.
        page.SetValue(1260, 0);
        notify(1260);
        EXPECT_EQ(st::MsgAutoInterval, 2000);
        page.SetCheck(1263, true);
        notify(1263);
    });
    // Read after RunPage has returned, so these are the values written by closing the page.
    EXPECT_EQ(Stored("main", "MsgAutoUnit"), 100u);
    EXPECT_EQ(Stored("main", "MsgAlreadyColor"), 1u);
    EXPECT_EQ(Stored("main", "WndColor"), 0xFFFFFFFFu);
    EXPECT_EQ(Stored("main", "TextSpeed"), std::nullopt);  // left at its default
}

TEST_F(SettingsPagesTest, TheDefaultFaceRemovesTheStoredFont) {
    const std::string other = platform::os::Utf8FromWide(L"ＭＳ 明朝");
    std::string face;
    // The font functions take face names in the ANSI code page, so the name is converted to code
    // page 932 before it is compared or chosen.
    ASSERT_TRUE(platform::os::WideToMultiByte(932, platform::os::WideFromUtf8(other), face));
    // If this face already is the default, choosing it would remove the stored value instead of
    // writing one, and the test would have nothing to show.
    if (face == app::DefaultMessageFontFace()) GTEST_SKIP();
    app::ChooseMessageFontFace(face);
    EXPECT_TRUE(RegValueExists("main", "MessageFont"));
    EXPECT_EQ(app::MessageFontFace(), face);
    // Choosing the default deletes the value rather than storing the default's name, so its
    // absence is what means "default".
    app::ChooseMessageFontFace(app::DefaultMessageFontFace());
    EXPECT_FALSE(RegValueExists("main", "MessageFont"));
    EXPECT_EQ(app::MessageFontFace(), app::DefaultMessageFontFace());
}

TEST_F(SettingsPagesTest, TheFontPositionTakesDigitsAndDropsTheBuiltInValue) {
    // The rule is applied while the player is still typing, so unfinished text such as a lone
    // minus has to pass. A minus is allowed once and only at the front.
    for (const char* text : {"", "-", "12", "-999"}) EXPECT_TRUE(app::AcceptsPercentText(text)) << text;
    for (const char* text : {"a", "1a", "--1", "1-"}) EXPECT_FALSE(app::AcceptsPercentText(text)) << text;
    const std::string face = app::MessageFontFace();
    // With false GetFontAdjust gives the built-in position, with true the one in force, override
    // included. Positions are ratios there and whole percents in StoreFontAdjust.
    const int32_t built_in = static_cast<int32_t>(GetFontAdjust(face.c_str(), false) * 100.0f);
    app::StoreFontAdjust(face, built_in + 7);
    // A ratio times 100 can land just below the whole number, and a plain cast would cut 6.9999
    // down to 6; the added half prevents that.
    EXPECT_EQ(static_cast<int32_t>(GetFontAdjust(face.c_str(), true) * 100.0f + 0.5f), built_in + 7);
    // Storing the built-in percent leaves no override, so both ways of reading give the same
    // position again.
    app::StoreFontAdjust(face, built_in);
    EXPECT_FLOAT_EQ(GetFontAdjust(face.c_str(), true), GetFontAdjust(face.c_str(), false));

    // The dialog puts the last good text back and stores on OK.
    app::StoreFontAdjust(face, built_in + 3);
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        ASSERT_EQ(page.resource(), 133);
        // The edit itself refuses what is typed against the rule, and holds three characters.
        const pw::PageControl* edit = page.find(1341);
        ASSERT_TRUE(edit->accepts);
        EXPECT_FALSE(edit->accepts("1a"));
        EXPECT_TRUE(edit->accepts("-12"));
        EXPECT_EQ(edit->limit, 3);
        // The text held before the bad entry is what the dialog has to put back once it is told of
        // the change.
        const std::string before = page.Text(1341);
        page.SetText(1341, before + "a");
        notify(1341);
        EXPECT_EQ(page.Text(1341), before);
        page.SetText(1341, "-");  // a lone minus is taken while typing, but OK keeps the dialog open
        notify(1341);
        // Control 1 is the OK button. With only a minus in the edit it must not close the dialog;
        // once a whole number is there, the same button does.
        notify(1);
        EXPECT_FALSE(page.close_requested());
        page.SetText(1341, std::to_string(built_in));
        notify(1341);
        notify(1);
        EXPECT_TRUE(page.close_requested());
    });
    // The result is the button that closed the dialog: 1 for OK. The preview test, whose hook
    // presses nothing, gets 2.
    EXPECT_EQ(app::ShowFontAdjustDialog(), 1);
    EXPECT_FLOAT_EQ(GetFontAdjust(face.c_str(), true), GetFontAdjust(face.c_str(), false));
}

TEST_F(SettingsPagesTest, TheFontPositionArrowsStepWithinTheirLimits) {
    pw::DialogPage page(133, {});
    page.Add(1341, pw::EditControl("##percent", 4));
    page.Add(1342, pw::UpDownControl(1341, 999, -999));  // the up arrow lowers the number
    const struct {
        // A step reports the edit's number if its text changed and 0 if it did not, as at either
        // limit. Text that is no number counts as 0, so "abc" goes to -1 on the up arrow. The step
        // is taken before the limits are applied: 2000 becomes 1999 and is then held at 999,
        // whereas limiting first would have given 998.
        const char* text;
        bool up;
        int reported;
        const char* after;
    } cases[] = {{"5", true, 1341, "4"},     {"5", false, 1341, "6"},   {"-999", true, 0, "-999"},
                 {"999", false, 0, "999"},   {"abc", true, 1341, "-1"}, {"", false, 1341, "1"},
                 {"2000", true, 1341, "999"}};
    for (const auto& c : cases) {
        page.SetText(1341, c.text);
        EXPECT_EQ(page.StepUpDown(1342, c.up), c.reported) << c.text;
        EXPECT_EQ(page.Text(1341), c.after) << c.text;
    }
    EXPECT_EQ(page.StepUpDown(1341, true), 0);  // not an up-down control
}

TEST_F(SettingsPagesTest, TheFontPositionPreviewShowsBothFacesBetweenTheGuides) {
    d3d::ArgbImage image;
    image.width = 560;
    image.height = 72;
    app::DrawFontPreview(image.width, image.height, 0.25f, &image.pixels);
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "font_position_preview.png", 24, 60));
    // The preview follows the edit while the dialog is open.
    pw::SetDialogPageHook([](pw::DialogPage& page, const std::function<void(int)>& notify) {
        const pw::PageControl* preview = page.find(1345);
        ASSERT_NE(preview, nullptr);
        // The version number is how a redrawn picture is told from an old one, so it has to rise
        // when the edit changes. It is noted before the new text is sent.
        const uint64_t version = preview->version;
        page.SetText(1341, "40");
        notify(1341);
        EXPECT_GT(preview->version, version);
        // One entry per pixel. The width is widened to size_t first, so the product is not worked
        // out in a narrower type.
        EXPECT_EQ(preview->pixels.size(), size_t{preview->picture_width} * preview->picture_height);
    });
    // The hook never presses OK, so the dialog ends as cancelled, with 2.
    EXPECT_EQ(app::ShowFontAdjustDialog(), 2);
}

TEST_F(SettingsPagesTest, TheStyleListOffersNoSlantedStyle) {
    const std::vector<std::string> styles = {"Regular", "Italic", "Bold", "Bold Italic",
                                             "Oblique", "斜体",   "Light"};
    // The selection is an index into the shortened list, so Light is 2 although it stood seventh.
    // A remembered name may be the beginning of a style, as "Bo" is of Bold, but not the other way
    // round: "Bold Italic" was removed and must not fall back to Bold, so it gives -1.
    const struct {
        const char* remembered;
        int selection;
    } cases[] = {{"Bold", 1}, {"Bo", 1}, {"Bold Italic", -1}, {"", -1}, {"Light", 2}};
    for (const auto& c : cases) {
        // KeepUprightStyles edits the list it is given, so each case needs a fresh copy.
        std::vector<std::string> kept = styles;
        EXPECT_EQ(app::KeepUprightStyles(&kept, c.remembered), c.selection) << c.remembered;
        EXPECT_EQ(kept, (std::vector<std::string>{"Regular", "Bold", "Light"}));
    }
    // Choosing a weight of the default face stores the font; the default weight removes it.
    const std::string face = app::DefaultMessageFontFace();
    // The default face alone is not enough to count as the default font: with a weight of 700 it
    // is stored, and choosing the face without a weight removes the value again.
    app::ChooseMessageFont(face, 700);
    EXPECT_TRUE(RegValueExists("main", "MessageFont"));
    app::ChooseMessageFontFace(face);
    EXPECT_FALSE(RegValueExists("main", "MessageFont"));
}

TEST_F(SettingsPagesTest, AStoredFontTakesItsFacesPositionAndSpacing) {
    namespace sc = quenlow::scenario;
    // The expected weights and flags are taken from the standard font rather than written out, so
    // the cases hold whatever the default face is.
    const FontDesc standard = sc::DefaultMessageFontDesc();
    const int32_t weight = standard.lf.lfWeight;
    // Faces with known metrics get flags 0 at the standard weight, but the same face 300 heavier
    // gets 3. A face that is not known gets 3 when the standard font has either of its two low
    // flags set, and 4 otherwise.
    const struct {
        const char* face;  // UTF-8
        int32_t weight;
        uint32_t flags;
    } cases[] = {{"ＭＳ 明朝", weight, 0u},  // known metrics
                 {"hg明朝b", weight, 0u},    // known, whatever the case of its letters
                 {"HG明朝B", weight + 300, 3u},
                 {"Another Face", weight, (standard.flags & 3u) != 0 ? 3u : 4u}};
    for (const auto& c : cases) {
        // The table's names are UTF-8, while choosing a font and looking up its position need the
        // ANSI form.
        const std::string face = app::AnsiFromUtf8(c.face);
        app::ChooseMessageFont(face, c.weight);
        const FontDesc desc = sc::UserMessageFontDesc();
        EXPECT_EQ(desc.flags, c.flags) << c.face;
        EXPECT_EQ(desc.lf.lfWeight, c.weight) << c.face;
        EXPECT_FLOAT_EQ(desc.offsetRatio, GetFontAdjust(face.c_str(), true)) << c.face;
    }
    // The position dialog's override reaches the message window's font.
    app::StoreFontAdjust("Another Face", 37);
    EXPECT_FLOAT_EQ(sc::UserMessageFontDesc().offsetRatio, 0.37f);
    // Puts the built-in position back, so that no override for this face is left behind.
    app::StoreFontAdjust("Another Face", static_cast<int32_t>(GetFontAdjust("Another Face", false) * 100.0f));
    // Going back to the default face has to bring the standard flags back as well, not keep those
    // of the last chosen face.
    app::ChooseMessageFontFace(app::DefaultMessageFontFace());
    EXPECT_EQ(sc::UserMessageFontDesc().flags, standard.flags);
}

// ---- the game page
// -----------------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheGamePageShowsBalloonsFiltersAndFullScreenPause) {
    // The list grows with each power of two: 1 reaches kind 1, 8 (two to the third) reaches kind
    // 4, and 16 (two to the fourth) reaches kind 5.
    EXPECT_EQ(app::TextureFilterKinds(1), (std::vector<int>{0, 1}));
    EXPECT_EQ(app::TextureFilterKinds(8), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(app::TextureFilterKinds(16), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // A 1 × 1 bitmap in the image cache, which closing with caching off empties.
    std::string bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                       0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
    bmp.resize(58, '\0');
    sandbox_.WriteFile("program/one.bmp", bmp);
    ImageBytes cached;
    LoadImageFileCached(&cached, (sandbox_.program() + "one.bmp").c_str());
    // Makes sure the cache really holds an entry, since otherwise the count of 0 at the end would
    // prove nothing.
    ASSERT_EQ(ImageCacheEntryCount(), 1u);
    // The slider counts half seconds, so 1500 ms shows as position 3, and position 1 gives 500 ms.
    st::BalloonTime = 1500;
    app::g_shell.windowed = false;
    // In full screen the page shows the pause box checked and locked although the setting is 0.
    // Closing must not take that look for a choice, which is why the setting still has to be 0 and
    // unstored afterwards.
    app::pause_while_inactive = 0;
    st::LimitDifferenceCG = 1;
    RunPage(app::MakeGamePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_EQ(page.Value(1208), 3);
        EXPECT_EQ(page.Text(1207), "表示まで 1.5秒");
        page.SetValue(1208, 1);
        notify(1208);
        EXPECT_EQ(st::BalloonTime, 500);
        EXPECT_EQ(page.Text(1207), "表示まで 0.5秒");
        EXPECT_TRUE(page.IsChecked(1212));
        EXPECT_FALSE(page.IsEnabled(1212));
        // No notify follows: this box is read when the page closes, and clearing it both turns the
        // image cache off and empties it.
        page.SetCheck(1352, false);
    });
    EXPECT_EQ(Stored("main", "PauseInactive"), std::nullopt);
    EXPECT_EQ(app::pause_while_inactive, 0);
    EXPECT_EQ(st::LimitDifferenceCG, 1);  // no box on the page: left as it was
    EXPECT_EQ(quenlow::graphic::settings::enable_image_cache, 0);
    EXPECT_EQ(ImageCacheEntryCount(), 0u);
}

// Restoring the defaults in full screen clears pausing while inactive in memory as in
// the settings, though the box stays checked and shut there.
TEST_F(SettingsPagesTest, TheGamePagesResetClearsPausingInFullScreenToo) {
    app::g_shell.windowed = false;
    app::pause_while_inactive = 1;
    // The setting is on both in memory and in the registry, so a reset that cleared only one of
    // the two would be caught below.
    WriteRegistryDword(1, "main", "PauseInactive");
    // The reset asks for confirmation first, and this hook answers yes in the player's place.
    pw::SetDialogAnswerHook([](pw::DialogRequest&) { return pw::kIdYes; });
    RunPage(app::MakeGamePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        notify(1216);
        EXPECT_TRUE(page.IsChecked(1212));
        EXPECT_FALSE(page.IsEnabled(1212));
    });
    EXPECT_EQ(app::pause_while_inactive, 0);
    EXPECT_EQ(Stored("main", "PauseInactive"), std::nullopt);
}

// The pages' balloons (the launcher's too) follow the game page's choices from the
// next control the mouse comes to, not only from the next opening of the sheet.
TEST_F(SettingsPagesTest, ThePagesBalloonsFollowTheSettingsAsTheyStand) {
    // Sets up a source that is asked each time the balloon settings are needed, which is why the
    // changes made inside the hook show up in the very next query.
    app::InstallPageBalloons();
    RunPage(app::MakeGamePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_TRUE(pw::PageBalloonSettings().enabled);
        EXPECT_EQ(pw::PageBalloonSettings().delay_ms, 500);
        // Position 3 is three half seconds, hence 1500 ms; the page opened at 500.
        page.SetValue(1208, 3);
        notify(1208);
        EXPECT_EQ(pw::PageBalloonSettings().delay_ms, 1500);
        page.SetCheck(1206, false);
        notify(1206);
        EXPECT_FALSE(pw::PageBalloonSettings().enabled);
    });
    // TearDown clears the page and answer hooks but not this source, so the test removes it
    // itself.
    pw::SetPageBalloonSource({});
}

// The field's four passes have boxes on the page. Where the software renderer's preset
// started them off, a pass the player switches on is stored, so that the next start
// keeps it on; a reset puts the preset's choice back and forgets what was stored.
TEST_F(SettingsPagesTest, TheFieldPassBoxesSwitchAtOnceAndAChoiceOverThePresetIsKept) {
    // Always in the order shadow, glare, bump, reflection; the expected lists below depend on it.
    const auto stored_passes = [] {
        return std::vector<std::optional<uint32_t>>{
            Stored("main", "ShadowEnable"), Stored("main", "GlareEnable"), Stored("main", "BumpEnable"),
            Stored("main", "ReflectLevel")};
    };
    // Four empty optionals: nothing stored for any of the passes.
    const std::vector<std::optional<uint32_t>> none(4);

    // A hardware renderer: the boxes show the values; only a change from 1 is stored.
    RunPage(app::MakeGamePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        for (int box : {1330, 1331, 1332, 1333}) EXPECT_TRUE(page.IsChecked(box)) << box;
        page.SetCheck(1330, false);
        notify(1330);
        EXPECT_EQ(st::ShadowEnable, 0);  // at once, before the page closes
    });
    EXPECT_EQ(stored_passes(),
              (std::vector<std::optional<uint32_t>>{0u, std::nullopt, std::nullopt, std::nullopt}));

    // The next start on a software renderer: the stored shadow stays off, the rest
    // start off unstored; switching glare on and the reflection's stored level survive.
    st::ResetSettingsToDefaults();
    ASSERT_TRUE(WriteRegistryDword(2, "main", "ReflectLevel"));
    st::ReadSettings();
    st::PreferCheapFieldPasses();
    EXPECT_EQ(std::vector<int32_t>({st::ShadowEnable, st::GlareEnable, st::BumpEnable, st::ReflectLevel}),
              std::vector<int32_t>({0, 0, 0, 2}));
    RunPage(app::MakeGamePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_FALSE(page.IsChecked(1330) || page.IsChecked(1331) || page.IsChecked(1332));
        EXPECT_TRUE(page.IsChecked(1333));
        page.SetCheck(1331, true);
        notify(1331);
        EXPECT_EQ(st::GlareEnable, 1);
        // Off and on again within one visit: the page has to remember the level of 2, since a
        // check box by itself can only say 0 or 1.
        page.SetCheck(1333, false);
        notify(1333);
        EXPECT_EQ(st::ReflectLevel, 0);
        page.SetCheck(1333, true);
        notify(1333);
        EXPECT_EQ(st::ReflectLevel, 2);  // the level it had, not 1
    });
    // Glare is stored as 1 even though that is also its ordinary default; unstored, it would be
    // switched off again by the preset at the next start. Bump was not touched and stays unstored.
    EXPECT_EQ(stored_passes(), (std::vector<std::optional<uint32_t>>{0u, 1u, std::nullopt, 2u}));
    st::ResetSettingsToDefaults();
    st::ReadSettings();
    st::PreferCheapFieldPasses();
    EXPECT_EQ(std::vector<int32_t>({st::ShadowEnable, st::GlareEnable, st::BumpEnable, st::ReflectLevel}),
              std::vector<int32_t>({0, 1, 0, 2}));

    // The page's reset gives the preset's choice and removes what was stored.
    pw::SetDialogAnswerHook([](pw::DialogRequest&) { return pw::kIdYes; });
    RunPage(app::MakeGamePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        // Control 1216 resets the page. All four boxes go off, including glare and the reflection,
        // whose stored choices had outlived the last start.
        notify(1216);
        for (int box : {1330, 1331, 1332, 1333}) EXPECT_FALSE(page.IsChecked(box)) << box;
    });
    EXPECT_EQ(std::vector<int32_t>({st::ShadowEnable, st::GlareEnable, st::BumpEnable, st::ReflectLevel}),
              std::vector<int32_t>({0, 0, 0, 0}));
    EXPECT_EQ(stored_passes(), none);
}

// ---- the volume and voice pages
// ------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, VolumeLevelsCombineMasterAndRow) {
    st::MasterVolume = 50;
    st::MusicVolume = 35;
    // Half of 35 % is 17.5 %, which is 1750 on a scale where 10000 is full volume.
    EXPECT_EQ(st::MusicLevel(100.0), 1750);
    // Each halving of the factor takes about 1000 off: 0.5 gives 9001, and 0.001, nearly ten
    // halvings, gives 40. For 0.0001, past thirteen halvings, the result would be negative and is
    // held at 0.
    const std::pair<double, int32_t> cases[] = {{1.0, 10000}, {0.5, 9001}, {0.001, 40}, {0.0001, 0}};
    for (const auto& [f, level] : cases) EXPECT_EQ(st::LogVolumeLevel(f), level) << f;
}

TEST_F(SettingsPagesTest, AMovingSliderRelevelsPlayingSoundsOfItsKind) {
    quenlow::sound::timer_table_t timers;
    // The null output lets buffers be made and levelled without a sound device on the machine.
    ASSERT_EQ(DirectSound::Initialize(&timers, platform::sound::OutputKind::Null), platform::sound::kOk);
    // One channel of 16-bit samples makes two bytes a frame, so 22050 frames a second need 44100
    // bytes, and the 4410 bytes below last a tenth of a second.
    platform::sound::WaveFormat format{platform::sound::kFormatPcm, 1, 22050, 44100, 2, 16};
    const std::vector<uint8_t> pcm(4410, 0);
    std::shared_ptr<DSSound> effect, voice;
    ASSERT_EQ(DirectSound::CreateBuffer(&effect, 0x80, format, pcm.data(), 4410), platform::sound::kOk);
    ASSERT_EQ(DirectSound::CreateBuffer(&voice, 0x80, format, pcm.data(), 4410), platform::sound::kOk);
    // The kind decides which slider a buffer listens to: 1 follows the sound effects row, 2
    // belongs to the voices and has to stay as it was.
    effect->kind = 1;
    voice->kind = 2;
    const int32_t voice_before = voice->volume();
    RunPage(app::MakeVolumePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_EQ(page.Value(1240), 95);
        page.SetValue(1240, 50);
        // Marks the move as a drag still in progress, so the test shows that playing sounds follow
        // the slider before it is let go.
        page.find(1240)->scroll_code = pw::kScrollThumbTrack;
        notify(1240);
        page.SetCheck(1231, true);  // the master mute greys every row
        notify(1231);
        EXPECT_FALSE(page.IsEnabled(1236));
        EXPECT_TRUE(page.IsEnabled(1235));
        page.SetCheck(1231, false);
        notify(1231);
        // Typed volumes end at 100. This is the music row, and the 100 it is cut to is what the
        // registry holds afterwards.
        page.SetText(1237, "150");
        notify(1237);
        EXPECT_EQ(page.Text(1237), "100");
    });
    EXPECT_EQ(st::SoundVolume, 50);
    // Levels run from 0 to 10000 while buffer volumes run from -10000 for silence to 0 for full,
    // hence the subtraction.
    EXPECT_EQ(effect->volume(), st::SoundLevel(100.0) - 10000);
    EXPECT_EQ(voice->volume(), voice_before);
    EXPECT_EQ(Stored("main", "SoundVolume"), 50u);
    EXPECT_EQ(Stored("main", "MusicVolume"), 100u);
    // The mute was switched on and off again during the visit, so it ends at its default and
    // leaves nothing stored.
    EXPECT_EQ(Stored("main", "MasterMute"), std::nullopt);
    // The buffers are released before DirectSound shuts down.
    effect->Release();
    voice->Release();
    DirectSound::Shutdown();
}

TEST_F(SettingsPagesTest, WithoutBackVoicesTheOtherRowsSpreadOverItsRoom) {
    RunPage(app::MakeVolumePage(), [](pw::DialogPage& page, const std::function<void(int)>&) {
        // The back voice row is hidden as a whole. Its room goes to the rows that remain: three
        // get 16 more above them, 1386 gets 8, and 1380 stays where it is.
        for (int id : {1382, 1250, 1252, 1254, 1256}) EXPECT_TRUE(page.find(id)->hidden) << id;
        for (int id : {1385, 1384, 1383}) EXPECT_EQ(page.find(id)->space_before, 16.0f) << id;
        EXPECT_EQ(page.find(1386)->space_before, 8.0f);
        EXPECT_EQ(page.find(1380)->space_before, 0.0f);
    });
}

TEST_F(SettingsPagesTest, DraggingASpeakersVolumeLoopsItsLastVoice) {
    quenlow::sound::timer_table_t timers;
    ASSERT_EQ(DirectSound::Initialize(&timers, platform::sound::OutputKind::Null), platform::sound::kOk);
    // Only speaker 1 has a voice file to play; its sample is named without folder or extension.
    sandbox_.WriteFile("program/voice/Ma00024.wav", testing_support::SilentWav(4410));
    EXPECT_EQ(app::SpeakerSampleName(0), "");  // the other men: nothing heard yet
    EXPECT_EQ(app::SpeakerSampleName(1), "Ma00024");
    EXPECT_EQ(app::SpeakerSampleName(2), "");
    std::vector<size_t> playing;
    // The hook runs for two pages. Pressing the button on page 131 opens the pop-up 132 inside
    // that notify call, so the hook is entered again before its first call has returned.
    RunPage(app::MakeVoicePage(), [&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        if (page.resource() == 131) {
            notify(1101);  // the heroine's volume button
            return;
        }
        ASSERT_EQ(page.resource(), 132);
        page.SetValue(1244, 50);
        page.find(1244)->scroll_code = pw::kScrollThumbTrack;
        notify(1244);
        // The counts tell the story: 1 when the drag starts the sample, still 1 as the drag goes
        // on, since no second one is started, and 0 once the slider is let go.
        playing.push_back(DirectSound::Sounds().size());
        page.SetValue(1244, 40);
        notify(1244);  // the same sample keeps playing
        playing.push_back(DirectSound::Sounds().size());
        page.find(1244)->scroll_code = pw::kScrollThumbPosition;
        notify(1244);
        playing.push_back(DirectSound::Sounds().size());
        // Confirms the pop-up; the last slider value, 40, is what gets stored for the speaker.
        notify(1);
    });
    EXPECT_EQ(playing, (std::vector<size_t>{1, 1, 0}));
    EXPECT_EQ(Stored("voice", "SELVIE"), 40u);
    // The table is global and TearDown does not reset it, so every speaker goes back to full
    // volume here.
    for (speaker_voice_entry_t& entry : SpeakerVoiceTable) entry = {1, 100};
    DirectSound::Shutdown();
}

TEST_F(SettingsPagesTest, AnUnstoredSpeakerShowsFullVolumeAndStoresItsSwitch) {
    RunPage(app::MakeVoicePage(), [](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_EQ(page.find(1100)->label, "100 %");
        EXPECT_TRUE(page.IsChecked(1191));
        page.SetCheck(1191, false);
        notify(1191);
        // Switching a speaker off greys the button for its volume, but the volume itself is kept.
        EXPECT_FALSE(page.IsEnabled(1100));
        page.SetCheck(1308, false);  // the female cast off greys its speakers
        notify(1308);
        EXPECT_FALSE(page.IsEnabled(1061));
        EXPECT_FALSE(page.IsEnabled(1192));
    });
    // The stored word holds the volume in its lower half and the switch above it: 0x10000 marks
    // the speaker as off, and the 100 is still there for when it is switched on again.
    EXPECT_EQ(Stored("voice", "MENS"), 0x10000u | 100u);
    EXPECT_EQ(Stored("voice", "SELVIE"), std::nullopt);
    EXPECT_EQ(Stored("voice", "female"), 0u);
    // Switching off the whole female cast marks its speakers in memory with a bit of its own,
    // 0x20000. Nothing is stored for the speaker itself; only the cast's switch is written.
    EXPECT_EQ(SpeakerVoiceTable[1].voiceWord & 0x20000u, 0x20000u);
    for (speaker_voice_entry_t& entry : SpeakerVoiceTable) entry = {1, 100};
}

TEST_F(SettingsPagesTest, TheVoicePagesChangesReachTheNextScenarioVoiceAtOnce) {
    namespace sc = quenlow::scenario;
    // The voice classes are kept between tests, so they are cleared both before the first step and
    // after the last.
    sc::ResetVoiceClasses();
    // Stored before LoadVoiceSwitches reads the registry, which is why the women's expected volume
    // starts at 50.
    ASSERT_TRUE(WriteRegistryDword(50, "voice", "LADIES"));
    sc::LoadVoiceSwitches();
    // One click on the voice page and the volumes that the next voice of each class should then
    // get.
    struct step_t {
        int control;     // what the player clicks
        bool checked;    // the box's state after the click
        int32_t volume;  // the pop-up's answer, when the click opens it
        int32_t men, heroine, ladies;
    };
    // The first step also shows that the first voice of a class with no stored value
    // keeps the player's choice.
    const step_t steps[] = {
        {1191, false, 0, 0, 100, 50},                                  // the other men off
        {1191, true, 0, 100, 100, 50},                                 // on again
        {1102, true, 30, 100, 100, 30},                                // the other women's volume
        {1192, false, 0, 100, 100, 0},                                 // and off: the volume stays
        {1192, true, 0, 100, 100, 30},  {1308, false, 0, 100, 0, 0},   // the female cast off
        {1308, true, 0, 100, 100, 30},  {1307, false, 0, 0, 100, 30},  // the male cast off
    };
    for (const step_t& step : steps) {
        RunPage(app::MakeVoicePage(), [&](pw::DialogPage& page, const std::function<void(int)>& notify) {
            // Only the step on 1102 gets here: its button opens the volume pop-up, which is
            // answered and confirmed with OK.
            if (page.resource() == 132) {
                page.SetValue(1244, step.volume);
                notify(1244);
                notify(1);
                return;
            }
            // A button has no checked state to set, so SetCheck is left out for it and only the
            // click is sent.
            if (page.find(step.control)->kind == pw::ControlKind::check_box)
                page.SetCheck(step.control, step.checked);
            notify(step.control);
        });
        SCOPED_TRACE(step.control);
        // Asked after the page has closed, with nothing reloaded, so the new choices have to be in
        // force already. The beginning of the voice's name decides its class.
        EXPECT_EQ(sc::GetSpeakerVoiceVolume("Me_001", false), step.men);
        EXPECT_EQ(sc::GetSpeakerVoiceVolume("Mi_001", false), step.heroine);
        EXPECT_EQ(sc::GetSpeakerVoiceVolume("La_001", false), step.ladies);
    }
    EXPECT_EQ(Stored("voice", "LADIES"), 30u);
    sc::ResetVoiceClasses();
}

// ---- the sheet
// ----------------------------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheSheetOpensAtTheCommandsPageAndKeepsTheLastOne) {
    std::vector<int> opened;
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>&) {
        opened.push_back(page.resource());
        // The second page shown is the one opened by F10. The count makes sure that the tab is
        // changed just once, and not again on each later page.
        if (opened.size() == 2) page.RequestTab(2);  // "ボイス"
    });
    app::OpenSettingsSheet(41012);  // F8
    app::OpenSettingsSheet(41014);  // F10, then "ボイス"
    app::OpenSettingsSheet(1337);   // not a page's command
    // The last command belongs to no page, so the sheet opens where it was left, at 131, the tab
    // chosen during the visit before.
    EXPECT_EQ(opened, (std::vector<int>{126, 115, 131, 131}));
    EXPECT_EQ(app::g_shell.dialogMode, 0);
}

// ---- the screen page
// ------------------------------------------------------------------------------------------------

app::adapter_facts_t Adapter(uint32_t width, uint32_t height,
                             std::vector<std::pair<uint32_t, uint32_t>> sizes) {
    app::adapter_facts_t a;
    // Desktop and monitor get the same size, and the listed modes share the desktop's format and
    // 60 Hz, so a test has to name only what it varies.
    a.desktop = {width, height, 60, d3d::Format::X8R8G8B8};
    a.monitor_width = width;
    a.monitor_height = height;
    for (const auto& [w, h] : sizes) a.modes.push_back({w, h, 60, d3d::Format::X8R8G8B8});
    a.modes.push_back({1024, 768, 60, d3d::Format::R5G6B5});  // another format is never listed
    return a;
}

TEST_F(SettingsPagesTest, WindowedListsHoldTheSmallerSizesOfTheDesktop) {
    const auto adapters = std::vector<app::adapter_facts_t>{
        Adapter(1920, 1080, {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1366, 768}, {1920, 1080}})};
    const app::resolution_list_t list =
        app::BuildResolutionList(adapters, true, d3d::Format::X8R8G8B8, 1280, 720, 0, 0);
    // 640 x 480 and the desktop's own size are left out. The stored 1280 x 720 is no mode of this
    // adapter, yet it is listed and marked as not available in full screen. 1366 x 768 is a hair
    // off 16:9 and still carries no remark about its shape.
    EXPECT_EQ(list.labels,
              (std::vector<std::string>{" 800 x  600（標準より縦に長い）", "1024 x  768（標準より縦に長い）",
                                        "1280 x  720（フルスクリーン不可）",
                                        "1280 x 1024（標準より縦に長い）", "1366 x  768"}));
    // Stops the test on -1, which as a size_t would index far beyond the list.
    ASSERT_GE(list.selection, 0);
    EXPECT_EQ(list.modes[static_cast<size_t>(list.selection)].width, 1280u);

    // A desktop smaller than the design area: the stored size becomes 800 × 600.
    const auto small = std::vector<app::adapter_facts_t>{Adapter(1024, 768, {{800, 600}, {1024, 768}})};
    const app::resolution_list_t fitted =
        app::BuildResolutionList(small, true, d3d::Format::X8R8G8B8, 1280, 720, 0, 0);
    EXPECT_EQ(fitted.width, 800u);
    EXPECT_EQ(fitted.height, 600u);
    ASSERT_GE(fitted.selection, 0);
    // Widths and heights are padded to four places, so the size takes the first 11 characters; a
    // remark may follow it.
    EXPECT_EQ(fitted.labels[static_cast<size_t>(fitted.selection)].substr(0, 11), " 800 x  600");
}

TEST_F(SettingsPagesTest, FullScreenListsNameWideModesAndSeveralAdapters) {
    const auto one = std::vector<app::adapter_facts_t>{Adapter(2560, 1080, {{1920, 1080}, {2560, 1080}})};
    const app::resolution_list_t single =
        app::BuildResolutionList(one, false, d3d::Format::X8R8G8B8, 1920, 1080, 60, 0);
    EXPECT_EQ(single.labels,
              (std::vector<std::string>{"1920 x 1080 60Hz", "2560 x 1080 60Hz（標準より横に長い）"}));
    EXPECT_EQ(single.selection, 0);
    const auto two = std::vector<app::adapter_facts_t>{Adapter(1920, 1080, {{1920, 1080}}),
                                                       Adapter(1280, 1024, {{1280, 1024}, {1920, 1080}})};
    const app::resolution_list_t both =
        app::BuildResolutionList(two, false, d3d::Format::X8R8G8B8, 1920, 1080, 60, 0);
    EXPECT_TRUE(both.several_adapters);
    // With several adapters each label starts with the adapter's number, counted from 1. The order
    // goes by size and not by adapter, so #2 comes first. The second adapter's 1920 x 1080, larger
    // than its own monitor, is not listed.
    EXPECT_EQ(both.labels,
              (std::vector<std::string>{"#2  1280 x 1024 60Hz（標準より縦に長い）", "#1  1920 x 1080 60Hz"}));
    EXPECT_EQ(both.selection, 1);
}

TEST_F(SettingsPagesTest, AControlFontBelongsToOneControlAtATime) {
    pw::DialogPage page(129, {});
    page.Add(1274, pw::DropDownControl("##resolution"));
    page.Add(1343, pw::DropDownControl("##pad"));
    const FontDesc& fixed = FacePresets()[2].records[0];
    // Declared after the page and so destroyed before it, while the control it was applied to
    // still exists.
    app::ControlFont font;
    ASSERT_EQ(font.Apply(&page, 1274, fixed, 12), 1);
    EXPECT_FALSE(page.find(1274)->font_file.empty());
    EXPECT_EQ(page.find(1274)->font_size, 12.0f);
    EXPECT_EQ(font.Apply(&page, 1343, fixed, 12), 1);
    EXPECT_TRUE(page.find(1274)->font_file.empty());  // taken back from the first
    // A control that is not on the page gives 0, but the font has already been taken back from the
    // last one, as the next check shows.
    EXPECT_EQ(font.Apply(&page, 9999, fixed, 12), 0);
    EXPECT_TRUE(page.find(1343)->font_file.empty());
    // The launcher page's resolution box has it while the page is open.
    pw::SetDialogPageHook([](pw::DialogPage& p, const std::function<void(int)>&) {
        EXPECT_FALSE(p.find(1274)->font_file.empty());
    });
    testing_support::ShowScreenSettingsPage();
}

// The game's DPI source answers what the desktop asks for (here the toolkit's scale of
// 150 %): a control's font grows with it, as on a 144-DPI screen.
TEST_F(SettingsPagesTest, AControlFontFollowsTheDesktopsScale) {
    // Windowing may already be running for other tests, so it is stopped at the end only if this
    // test started it.
    const bool started = pw::WindowingStarted();
    ASSERT_TRUE(started || pw::StartWindowing());
    // Remembers the provider that was in place, so that it can be put back after the loop.
    const DpiProvider before = SetDpiProvider(nullptr);
    app::InstallDesktopDpi();
    const FontDesc& fixed = FacePresets()[2].records[0];
    // The size asked for is 12 each time: a scale of 1.5 makes it 18 and 2 makes it 24. The null
    // entry means that the variable is not set at all.
    for (const auto& [scale, size] :
         {std::pair<const char*, float>{nullptr, 12.0f}, {"1.5", 18.0f}, {"2", 24.0f}}) {
        testing_support::ScopedEnv toolkit("GDK_DPI_SCALE",
                                           scale ? std::optional<std::string>(scale) : std::nullopt);
        // Cleared so that a scale set on the machine running the test cannot multiply into the
        // expected sizes.
        testing_support::ScopedEnv whole("GDK_SCALE", std::nullopt);
        pw::DialogPage page(129, {});
        page.Add(1274, pw::DropDownControl("##resolution"));
        app::ControlFont font;
        ASSERT_EQ(font.Apply(&page, 1274, fixed, 12), 1);
        EXPECT_EQ(page.find(1274)->font_size, size) << (scale ? scale : "no scale");
    }
    SetDpiProvider(before);
    if (!started) pw::StopWindowing();
}

TEST_F(SettingsPagesTest, TheBestModeIsTheLargestOfEachAdapter) {
    const auto adapters = std::vector<app::adapter_facts_t>{
        Adapter(1920, 1080, {{1920, 1080}, {1280, 720}}), Adapter(2560, 1440, {{2560, 1440}, {1920, 1200}})};
    auto with_rates = adapters;
    // The same size a second time with a faster rate, so that the choice between equal sizes can
    // be checked.
    with_rates[0].modes.push_back({1920, 1080, 144, d3d::Format::X8R8G8B8});
    const app::resolution_list_t list =
        app::BuildResolutionList(with_rates, false, d3d::Format::X8R8G8B8, 1280, 720, 60, 0);
    const std::vector<app::display_mode_t>& full = list.full_screen;
    // Chosen over all adapters at once, so it is the second one's 2560 x 1440 although the first
    // adapter is listed before it.
    const int best = app::BestModeIndex(full);
    ASSERT_GE(best, 0);
    EXPECT_EQ(full[static_cast<size_t>(best)].width, 2560u);
    EXPECT_EQ(full[static_cast<size_t>(best)].adapter, 1u);
    const app::display_mode_t first = app::BestModeOfAdapter(with_rates, full, 0);
    EXPECT_EQ(first.width, 1920u);
    EXPECT_EQ(first.refresh_rate, 144u);  // the last, so the fastest, of its size
    EXPECT_EQ(app::BestModeOfAdapter(with_rates, {}, 1).width, 2560u);  // no modes: its desktop
    EXPECT_EQ(app::ModeAdapters(full), (std::vector<uint32_t>{0, 1}));
    // With no modes there is no index to give; callers have to check for -1 before using it.
    EXPECT_EQ(app::BestModeIndex({}), -1);
}

TEST_F(SettingsPagesTest, PadListsPortsFirstAndAutomaticWritesNothingUnstored) {
    namespace in = platform::input;
    in::fake_input_system_t input;
    input.connect_gamepad(0);
    input.state().ports[3].connected = true;
    input.state().ports[3].caps_result = 5;  // a port that cannot be read is left out
    // The sticks are added in the reverse of their ids, so finding Stick A before Stick B shows
    // that the list does not simply keep the order of adding.
    testing_support::AddFakeJoystick(input, "Stick B", 2, 2, 4, 0).info.joystick_id = 1;
    testing_support::AddFakeJoystick(input, "Stick A", 1, 2, 4, 0).info.joystick_id = 0;
    const std::vector<app::pad_entry_t> entries = app::ReadPadEntries();
    std::vector<std::string> names;
    for (const app::pad_entry_t& e : entries) names.push_back(e.kind == 2 ? std::to_string(e.port) : e.name);
    // Ports 1 and 2 are listed although nothing is connected to them; only port 3, whose
    // capabilities fail to read, is missing.
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "Stick A", "Stick B"}));

    // Kind 2 is looked up by its port number and kind 3 by the bytes of its instance; the other
    // argument is not needed in either case.
    const app::pad_list_t by_port = app::BuildPadList(entries, 2, 2, {});
    EXPECT_EQ(by_port.labels[0], "XInput: Port 1　接続中");
    EXPECT_EQ(by_port.labels[2], "XInput: Port 3　");
    EXPECT_EQ(by_port.selection, 2);
    const app::pad_list_t by_instance = app::BuildPadList(entries, 3, 0, entries[4].instance.bytes);
    EXPECT_EQ(by_instance.selection, 4);
    // Kind 1 names no controller, so a prompt is added as a last row and selected: after five
    // entries it stands at index 5.
    const app::pad_list_t none = app::BuildPadList(entries, 1, 0, {});
    EXPECT_EQ(none.labels.back(), "選択してください");
    EXPECT_EQ(none.selection, 5);

    // The page stores the chosen controller by its instance.
    st::PadState = 1;
    // Stores a state first, so that the later change to automatic has a value to overwrite.
    ASSERT_EQ(app::WritePadState(1), 1);
    pw::SetDialogPageHook([](pw::DialogPage& page, const std::function<void(int)>& notify) {
        ASSERT_TRUE(page.IsEnabled(1343));
        // Row 3 is Stick A, the first entry after the three ports, so its 16 instance bytes are
        // the ones expected in the registry.
        page.Select(1343, 3);
        notify(1343);
        page.Select(1349, 0);  // "自動"
        notify(1349);
        EXPECT_FALSE(page.IsEnabled(1343));
    });
    testing_support::ShowScreenSettingsPage();
    uint8_t stored[16] = {};
    uint32_t size = 0;
    ASSERT_TRUE(ReadRegistryValue("main", "PadIdentity", stored, sizeof stored, &size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::memcmp(stored, entries[3].instance.bytes.data(), 16), 0);
    // Going back to automatic writes 0 over the stored state but leaves the stored identity of the
    // chosen controller in place.
    EXPECT_EQ(Stored("main", "PadState"), 0u);
    EXPECT_FALSE(app::WritePadIdentity({}));

    // With no state stored, writing 0 creates no value and returns -255; above, the same 0 was
    // written because a value already existed.
    DeleteRegistryValue(kRegCurrentUser, "main", "PadState");
    EXPECT_EQ(app::WritePadState(0), -255);
    EXPECT_FALSE(RegValueExists("main", "PadState"));
}

}  // namespace settings_pages_test
