/*
 * Exercises the settings store from both ends: values are put into a sandboxed registry, the
 * readers are run, and the global settings, derived volume levels and log lines are compared with
 * what should result. The settings are process-wide variables, so they outlive a test unless
 * reset, while stored values outlive a reset. Several tests lean on that difference by storing,
 * resetting and reading again to prove a value came back from the registry. The pure colour and
 * volume conversions are checked directly, without stored data.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "app/window_placement.h"
#include "battle/system/battle_options.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/registry_settings.h"
#include "platform/os/registry.h"
#include "platform/window/window.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace settings_test {

using namespace quenlow::app;
namespace s = quenlow::app::settings;

// The settings are globals shared by the whole test program, so the fixture puts them back both
// before and after each test. A test may therefore change them freely and stop early at a failed
// assertion.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        s::ResetSettingsToDefaults();
    }
    void TearDown() override {
        s::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }
    // The assertion needs a function returning void, and a failure leaves only this helper, not
    // the calling test. Negative settings are passed cast to uint32_t, so -1 is stored as
    // 0xFFFFFFFF.
    static void Store(const char* name, uint32_t value) {
        ASSERT_EQ(WriteRegistryDword(value, "main", name), 1);
    }
    // The size is stored exactly as given, which lets tests write values that are too short or too
    // long for their setting.
    static void StoreBytes(const char* name, const void* data, uint32_t size) {
        ASSERT_EQ(WriteRegistryValue(kRegCurrentUser, "main", name, platform::os::kRegBinary, data, size), 1);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both run while the
    // sandbox exists.
    testing_support::Sandbox sandbox_;
};

TEST_F(SettingsTest, AnEmptyRegistryLeavesEveryDefault) {
    s::ReadSettings();
    EXPECT_EQ(s::TextSpeed, 8);
    EXPECT_EQ(s::MsgAutoInterval, 1000);
    EXPECT_EQ(s::MsgUseRuby, 1);
    EXPECT_EQ(s::MasterVolume, 100);
    EXPECT_EQ(s::SoundVolume, 95);
    EXPECT_EQ(s::MusicVolume, 35);
    EXPECT_EQ(s::MusicDevice, 1);
    EXPECT_EQ(s::BalloonTime, 500);
    EXPECT_EQ(s::CursorImage, 2);
    EXPECT_EQ(s::CaptureFormat, 3);
    EXPECT_EQ(s::WndColor, 0x99FFFFFFu);
    EXPECT_EQ(g_wnd_color_hsv, kDefaultWndColorHSV);
    EXPECT_EQ(pause_while_inactive, 0);
    EXPECT_EQ(quenlow::graphic::settings::mip_map, 1);
    EXPECT_EQ(quenlow::battle::BtlTextVisible, 1);
    EXPECT_EQ(quenlow::battle::BtlSortMode, 2);
    // Music 35 % of 100 % linear; sound effects at 95 %: 3320 × log10(0.95) = -73.9.
    EXPECT_EQ(s::g_music_level, 3500);
    // The -73.9 is cut toward zero, not rounded, which gives 9927.
    EXPECT_EQ(s::g_sound_level, 10000 - 73);
    EXPECT_EQ(s::g_voice_level, 10000);
}

TEST_F(SettingsTest, StoredValuesAreReadAndVolumesClamped) {
    Store("TextSpeed", 3);
    Store("PauseInactive", 1);
    Store("MipMap", 0);
    Store("BtlSortMode", 0);
    Store("VoiceVolume", 150);
    Store("BackVolume", 0xFFFFFFFFu);  // a negative DWORD is out of range too
    Store("SoundVolume", 101);
    Store("MusicVolume", 250);
    Store("MasterVolume", 50);
    s::ReadSettings();
    EXPECT_EQ(s::TextSpeed, 3);
    EXPECT_EQ(pause_while_inactive, 1);
    EXPECT_EQ(quenlow::graphic::settings::mip_map, 0);
    EXPECT_EQ(quenlow::battle::BtlSortMode, 0);
    EXPECT_EQ(s::VoiceVolume, 100);
    EXPECT_EQ(s::BackVolume, 100);
    // Only the range is checked here; the table test below pins the exact result for a sound
    // volume that is too high.
    EXPECT_GE(s::SoundVolume, 0);
    EXPECT_LE(s::SoundVolume, 100);
    EXPECT_GE(s::MusicVolume, 0);
    EXPECT_LE(s::MusicVolume, 100);
    // Master 50 % and music 35 %: the linear music level 1750.
    EXPECT_EQ(s::MusicVolume, 35);
    // Music is scaled by plain multiplication, 50 × 35 = 1750. The logarithmic scale used for
    // sound effects would give about 7487 for the same 17.5 %.
    EXPECT_EQ(s::g_music_level, 1750);
}

// A value the settings file holds outside what its setting takes is clamped to the
// range or replaced by its built-in value, and one log line names its key; a value
// inside is kept without a word.
TEST_F(SettingsTest, AStoredValueOutsideItsRangeIsClampedOrDefaultedAndLoggedOnce) {
    namespace gs = quenlow::graphic::settings;
    // Each row holds a key, the number stored, the global it lands in and the number expected
    // there. Whether a log line is due is not listed: it follows from stored and read being
    // different. A row whose fallback equals its stored value would thus count as kept.
    const struct {
        const char* key;
        int32_t stored;
        int32_t* value;
        int32_t read;
    } cases[] = {
        // kept
        {"MasterVolume", 0, &s::MasterVolume, 0},
        {"MusicVolume", 100, &s::MusicVolume, 100},
        {"TextSpeed", 12, &s::TextSpeed, 12},
        {"MsgAutoInterval", 300, &s::MsgAutoInterval, 300},
        {"CursorSpeed", 1, &s::CursorSpeed, 1},
        {"WindowDisguiseType", 3, &s::WindowDisguiseType, 3},
        {"CaptureFormat", 0, &s::CaptureFormat, 0},
        {"BtlSortMode", 3, &quenlow::battle::BtlSortMode, 3},
        {"TextureFilterMag", 5, &gs::texture_filter_mag, 5},
        // clamped: a negative volume reads as the huge DWORD it is stored as
        {"MasterVolume", -1, &s::MasterVolume, 100},
        {"MasterVolume", 101, &s::MasterVolume, 100},
        {"VoiceVolume", -7, &s::VoiceVolume, 100},
        {"TextSpeed", 13, &s::TextSpeed, 12},
        {"TextSpeed", -1, &s::TextSpeed, 0},
        {"MsgAutoInterval", -5, &s::MsgAutoInterval, 300},
        {"MsgAutoUnit", 1000, &s::MsgAutoUnit, 100},
        {"BalloonTime", 99999, &s::BalloonTime, 1500},
        {"CursorSpeed", 0, &s::CursorSpeed, 1},
        // defaulted
        {"MusicVolume", -1000, &s::MusicVolume, 35},
        {"SoundVolume", 200, &s::SoundVolume, 95},
        {"WindowDisguiseType", 4, &s::WindowDisguiseType, 2},
        {"FullScreenDisguiseType", 3, &s::FullScreenDisguiseType, 2},
        {"CaptureFormat", 2, &s::CaptureFormat, 3},
        {"CaptureFormat", -3, &s::CaptureFormat, 3},
        {"BtlSortMode", 4, &quenlow::battle::BtlSortMode, 2},
        {"TextureFilterMin", 6, &gs::texture_filter_min, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // Without the reset a value read in an earlier row could stand in for this row's result,
        // as the same setting occurs in several rows.
        s::ResetSettingsToDefaults();
        Store(c.key, static_cast<uint32_t>(c.stored));
        testing_support::LogCapture log;
        s::ReadSettings();
        // The texture filter rows need this second reader; for the other keys it must add no log
        // line, since the counts below cover both calls.
        s::ReadTextureFilterSettings();
        EXPECT_EQ(*c.value, c.read);
        const size_t expected = c.read == c.stored ? 0 : 1;
        EXPECT_EQ(log.count("Settings: "), expected) << log.text();
        // The quotes around the key stop it from matching inside a longer name.
        EXPECT_EQ(log.count(std::string("\"") + c.key + "\""), expected) << log.text();
        // The reset touches memory only. An out-of-range value left in the registry would be
        // logged again in the next row and spoil its count.
        DeleteRegistryValue(kRegCurrentUser, "main", c.key);
    }
    // The levels are made from the values kept.
    s::ResetSettingsToDefaults();
    // The stored -1 becomes a master volume of 100, so the music level is 100 × 35 = 3500.
    // Computing levels before the clamping would give another number.
    Store("MasterVolume", static_cast<uint32_t>(-1));
    s::ReadSettings();
    EXPECT_EQ(s::g_music_level, 3500);
}

TEST_F(SettingsTest, AValueLongerThanFourBytesKeepsTheDefault) {
    // The first four bytes alone would read as 1, so a result of 8 shows the whole value was
    // refused and not cut short.
    const std::array<uint8_t, 8> eight{1, 0, 0, 0, 0, 0, 0, 0};
    StoreBytes("TextSpeed", eight.data(), eight.size());
    s::ReadSettings();
    EXPECT_EQ(s::TextSpeed, 8);
}

// A hand-edited settings file with a text, a value of the wrong size or a line that
// does not read where a number belongs: the built-in value (or what four bytes give)
// is used, and one log line names the setting, what is stored and the value used.
TEST_F(SettingsTest, AStoredValueThatIsNoNumberIsNamedInTheLog) {
    // The lines are written straight into the key's file because the registry helpers take typed
    // values and could not produce malformed text.
    const std::string file =
        platform::os::RegistryKeyFile("Software\\HalvessaWorks\\ostralim_20_trial\\main");
    // Text counts with its terminator: "abc" is the bytes 61 62 63 00, read low byte first as
    // 0x00636261, while "on" has three bytes and falls back to the default. Names match in any
    // case, as the textspeed row shows. In the last row the name occurs twice: the first line's 5
    // is used and the unreadable second one is not reported.
    const struct {
        const char* line;  // the settings file's line
        const char* key;
        int32_t* value;
        int32_t read;
        const char* said;  // the log line's stored form; null: nothing said
    } cases[] = {
        {R"("MasterVolume"=sz:"loud")", "MasterVolume", &s::MasterVolume, 100, R"(sz:"loud")"},
        {R"("TextSpeed"=dword:zzzz)", "TextSpeed", &s::TextSpeed, 8, "dword:zzzz"},
        {R"("TextSpeed"=dword:)", "TextSpeed", &s::TextSpeed, 8, "dword:"},
        {R"("TextSpeed"=hex:01,02)", "TextSpeed", &s::TextSpeed, 8, "hex:01,02"},
        {R"("textspeed"=dword:123456789)", "TextSpeed", &s::TextSpeed, 8, "dword:123456789"},
        {R"("TextSpeed"=hex(3):01,02)", "TextSpeed", &s::TextSpeed, 8, "hex(3):01,02"},
        {R"("MusicVolume"=hex(4):)", "MusicVolume", &s::MusicVolume, 35, "hex(4):"},
        {R"("CursorSpeed"=sz:"")", "CursorSpeed", &s::CursorSpeed, 4, R"(sz:"")"},
        // Four bytes of text read as their number, as any four bytes do.
        {R"("ShadowEnable"=sz:"abc")", "ShadowEnable", &s::ShadowEnable, 0x00636261, R"(sz:"abc")"},
        {R"("BtlSkipEnable"=sz:"on")", "BtlSkipEnable", &quenlow::battle::BtlSkipEnable, 0, R"(sz:"on")"},
        // Numbers: nothing to say.
        {R"("TextSpeed"=dword:00000005)", "TextSpeed", &s::TextSpeed, 5, nullptr},
        {R"("TextSpeed"=hex(3):05,00,00,00)", "TextSpeed", &s::TextSpeed, 5, nullptr},
        {"\"TextSpeed\"=dword:00000005\n\"TextSpeed\"=dword:zz", "TextSpeed", &s::TextSpeed, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        s::ResetSettingsToDefaults();
        // The key file's path starts with the sandbox root, which is cut off because WriteFile
        // takes a path inside the sandbox.
        sandbox_.WriteFile(file.substr(sandbox_.root().size()), std::string(c.line) + "\n");
        testing_support::LogCapture log;
        s::ReadSettings();
        EXPECT_EQ(*c.value, c.read);
        if (c.said) {
            // The key is the setting's own spelling, so a line stored as textspeed is still
            // reported as TextSpeed.
            const std::string line = std::string("Settings: \"") + c.key + "\" is stored as " + c.said +
                                     ", which is no number; " + std::to_string(c.read) + " is used\r\n";
            EXPECT_EQ(log.count(line), 1u) << log.text();
            // Together with the count above, this proves the expected line is the only one: a
            // value that is no number must not be reported a second time by the range check.
            EXPECT_EQ(log.count("Settings: "), 1u) << log.text();
        } else {
            EXPECT_FALSE(log.contains("Settings: ")) << log.text();
        }
    }
}

TEST_F(SettingsTest, WindowColourFromTheHsvFormOrTheOlderArgbForm) {
    // Twelve bytes of HSV are ignored: the ARGB form is read and converted.
    const std::array<int32_t, 3> twelve{10, 20, 30};
    StoreBytes("WndColorHSV", twelve.data(), sizeof twelve);
    // Red 16, green 32 and blue 48 have a spread of 32. Blue is highest, so the hue is 240 + 60 ×
    // (16 - 32) / 32 = 210; the saturation is 255 × 32 / 48 = 170 and the value 48.
    Store("WndColor", 0xFF102030u);
    s::ReadSettings();
    EXPECT_EQ(s::WndColor, 0xFF102030u);
    EXPECT_EQ(g_wnd_color_hsv, (WndColorHSV{210, 170, 48, 255}));

    // Sixteen bytes win over the ARGB form.
    const std::array<int32_t, 4> green{120, 255, 255, 255};
    StoreBytes("WndColorHSV", green.data(), sizeof green);
    // The ARGB value is still stored at this point. WndColor is now made from the HSV form, so the
    // two globals describe the same colour.
    s::ReadSettings();
    EXPECT_EQ(g_wnd_color_hsv, (WndColorHSV{120, 255, 255, 255}));
    EXPECT_EQ(s::WndColor, 0xFF00FF00u);
}

TEST_F(SettingsTest, ExtremeStoredValuesAreClampedBeforeUse) {
    // Each part goes to its nearest limit: hue 0, saturation and value 255, alpha 0. That is pure
    // red with no opacity, 0x00FF0000.
    const std::array<int32_t, 4> hsv{INT32_MIN, INT32_MAX, INT32_MAX, -5};
    StoreBytes("WndColorHSV", hsv.data(), sizeof hsv);
    s::ReadSettings();
    EXPECT_EQ(g_wnd_color_hsv, (WndColorHSV{0, 255, 255, 0}));
    EXPECT_EQ(s::WndColor, 0x00FF0000u);
    // The conversion limits its arguments itself, so colours that did not come through
    // ReadSettings are covered too. Hue ends at 359, the other parts at 255.
    EXPECT_EQ(s::HsvToArgb({INT32_MAX, INT32_MIN, 1000, 1000}), s::HsvToArgb({359, 0, 255, 255}));

    const std::array<int32_t, 4> rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // The difference between these extremes is 2^32 - 1, which does not fit an int32_t. The reader
    // has to pull the edges in before a width or height can come out positive.
    StoreBytes("WindowRect", rect.data(), sizeof rect);
    platform::window::Rect saved;
    ASSERT_TRUE(ReadSavedWindowRect(&saved));
    EXPECT_GT(saved.width(), 0);
    EXPECT_GT(saved.height(), 0);
    EXPECT_LT(saved.left, 0);
}

TEST(SettingsConversionTest, HsvToArgbAndLevels) {
    EXPECT_EQ(s::HsvToArgb({0, 0, 255, 153}), 0x99FFFFFFu);
    EXPECT_EQ(s::HsvToArgb({120, 255, 255, 255}), 0xFF00FF00u);
    // One degree short of a full turn leaves a little blue: 255 × 1 / 60 = 4.25, cut to 4. Alpha 0
    // does not disturb the colour.
    EXPECT_EQ(s::HsvToArgb({359, 255, 255, 0}), 0x00FF0004u);
    EXPECT_EQ(s::ArgbToHsv(0xFF102030u), (std::array<int32_t, 4>{210, 170, 48, 255}));
    // Grey has no spread between its channels, so hue and saturation are 0 and no division by the
    // spread may take place.
    EXPECT_EQ(s::ArgbToHsv(0x80404040u), (std::array<int32_t, 4>{0, 0, 64, 128}));
    // Red at its maximum with blue above green gives a negative hue, wrapped.
    EXPECT_EQ(s::ArgbToHsv(0xFFFF0010u)[0], 360 + 60 * (0 - 16) / 255);
    EXPECT_EQ(s::LogVolumeLevel(1.0), 10000);
    // 3320 × log10(0.5) is -999.4, cut to -999. At 0.001 the drop is 9960, leaving 40; at 0.0001
    // it would be 13280, so the level stops at 0. Zero itself has no logarithm and also gives 0.
    EXPECT_EQ(s::LogVolumeLevel(0.5), 9001);
    EXPECT_EQ(s::LogVolumeLevel(0.001), 40);
    EXPECT_EQ(s::LogVolumeLevel(0.0001), 0);
    EXPECT_EQ(s::LogVolumeLevel(0.0), 0);
}

TEST_F(SettingsTest, MutesSilenceTheirLevels) {
    // One master mute has to reach the linear music level as well as the logarithmic ones.
    Store("MasterMute", 1);
    s::ReadSettings();
    EXPECT_EQ(s::g_music_level, 0);
    EXPECT_EQ(s::g_sound_level, 0);
    EXPECT_EQ(s::g_voice_level, 0);
    EXPECT_EQ(s::g_back_voice_level, 0);
}

TEST_F(SettingsTest, CursorImageIsLimitedByTheCursorList) {
    struct Case {
        size_t bytes;
        int32_t stored;
        uint32_t count;
        int32_t image;
    };
    // Records of 360 bytes, a remainder ignored; a negative index is the first design.
    for (const Case& c :
         {Case{4 * 360, 9, 4, 3}, Case{1000, 9, 2, 1}, Case{1000, -3, 2, 0}, Case{1000, 1, 2, 1}}) {
        SCOPED_TRACE(c.bytes);
        s::ResetSettingsToDefaults();
        // The file's size alone sets the count, so zero bytes will do: 1000 / 360 gives 2 records
        // with 280 bytes left over. It must exist before ReadSettings, which limits the index to
        // the last record.
        sandbox_.WriteFile("program/data/mainCursor.dat", std::string(c.bytes, '\0'));
        Store("CursorImage", static_cast<uint32_t>(c.stored));
        testing_support::LogCapture log;
        s::ReadSettings();
        EXPECT_EQ(log.count("\"CursorImage\""), c.stored == c.image ? 0u : 1u) << log.text();
        EXPECT_EQ(s::g_cursor_image_count, c.count);
        EXPECT_EQ(s::CursorImage, c.image);
        EXPECT_EQ(s::g_cursor_image, c.image);
        // Only memory changes: the stored value stays.
        EXPECT_EQ(ReadMainDword("CursorImage", 0), static_cast<uint32_t>(c.stored));
    }
}

TEST_F(SettingsTest, TheNetworkQuestionIsAskedOnceAndAutoUpdateCopiesTheAnswer) {
    // Counts across both calls, so the second question would show up as 2.
    int asked = 0;
    s::ReadNetworkSettings([&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s::ConnectNetwork, 1);
    EXPECT_EQ(s::AutoUpdate, 1);
    EXPECT_EQ(RegValueExists("main", "ConnectNetwork"), 1);
    // The fallback of 7 tells a stored 1 apart from a missing value.
    EXPECT_EQ(ReadMainDword("AutoUpdate", 7), 1u);

    // Memory is cleared but the registry keeps the first answer. The second callback would answer
    // no, so ConnectNetwork staying 1 also shows it was not consulted.
    s::ResetSettingsToDefaults();
    s::ReadNetworkSettings([&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s::ConnectNetwork, 1);
}

TEST_F(SettingsTest, AStoredAutoUpdateIsKeptAStoredAccountRemovedAndTheServersRead) {
    Store("ConnectNetwork", 1);
    Store("AutoUpdate", 0);
    // The length is given by hand, since the NUL in the middle would end a string length at 6.
    StoreBytes("UserAccount", "player\0pw", 9);
    const char news[] = "https://news.example/";
    // The stored size includes the terminator, yet the string read back must equal the text
    // without it.
    StoreBytes("NewsServer", news, sizeof news);
    s::ReadNetworkSettings([] { return true; });
    EXPECT_EQ(s::ConnectNetwork, 1);
    EXPECT_EQ(s::AutoUpdate, 0);
    EXPECT_TRUE(s::UserAccount.empty());
    EXPECT_FALSE(RegValueExists("main", "UserAccount"));
    EXPECT_EQ(s::NewsServer, news);
    EXPECT_TRUE(s::UpdateServer.empty());
}

TEST_F(SettingsTest, PadIdentityAndMessageFontKeepTheirStoredSizes) {
    const std::array<uint8_t, 8> eight{};
    StoreBytes("PadIdentity", eight.data(), eight.size());
    // One byte short of the 60 accepted below, so the font is treated as not stored.
    const std::array<uint8_t, 59> short_font{};
    StoreBytes("MessageFont", short_font.data(), short_font.size());
    s::ReadPadSettings();
    s::ReadMessageFontSetting();
    EXPECT_EQ(s::PadIdentitySize, 8u);
    EXPECT_FALSE(s::MessageFontStored);

    std::array<uint8_t, 60> font{};
    // A single nonzero byte shows that the content is copied, not just the size accepted.
    font[28] = 'M';
    StoreBytes("MessageFont", font.data(), font.size());
    s::ReadMessageFontSetting();
    EXPECT_TRUE(s::MessageFontStored);
    EXPECT_EQ(s::MessageFont[28], 'M');
}

TEST_F(SettingsTest, WritingBackStoresOnlyChangesAndValuesStoredBefore) {
    // Reading first matters: write-back depends on whether a value was stored before. It returns 1
    // when it writes, -1 when there is nothing to write and 0 for an unknown name.
    s::ReadSettings();
    EXPECT_EQ(s::WriteSettingIfChanged("CaptureFormat"), -1);  // at its default, never stored
    EXPECT_EQ(RegValueExists("main", "CaptureFormat"), 0);
    s::CaptureFormat = 1;
    EXPECT_EQ(s::WriteSettingIfChanged("CaptureFormat"), 1);
    EXPECT_EQ(ReadMainDword("CaptureFormat", 0), 1u);
    // Back to the default: stored already, so it is written.
    s::CaptureFormat = 3;
    EXPECT_EQ(s::WriteSettingIfChanged("CaptureFormat"), 1);
    EXPECT_EQ(ReadMainDword("CaptureFormat", 0), 3u);
    EXPECT_EQ(s::WriteSettingIfChanged("NoSuchSetting"), 0);

    // What the pages write back is what the next start reads.
    s::TextSpeed = 11;
    s::MusicVolume = 20;
    quenlow::battle::BtlReopen = 0;
    g_wnd_color_hsv = {200, 100, 50, 255};
    // The ARGB colour is derived from the HSV one, so whoever changes the HSV form has to refresh
    // it.
    s::WndColor = s::HsvToArgb(g_wnd_color_hsv);
    EXPECT_EQ(s::WriteSettingIfChanged("TextSpeed"), 1);
    EXPECT_EQ(s::WriteSettingIfChanged("MusicVolume"), 1);
    // The battle options and the window colour have savers of their own and do not go through
    // WriteSettingIfChanged here.
    quenlow::battle::save_battle_options();
    SaveWndColorHSV();
    EXPECT_EQ(RegValueExists("main", "BalloonTime"), 0);  // untouched defaults stay unstored
    // Wipes the values just set, so the checks below can only pass on what was really stored.
    s::ResetSettingsToDefaults();
    s::ReadSettings();
    EXPECT_EQ(s::TextSpeed, 11);
    EXPECT_EQ(s::MusicVolume, 20);
    EXPECT_EQ(quenlow::battle::BtlReopen, 0);
    EXPECT_EQ(g_wnd_color_hsv, (WndColorHSV{200, 100, 50, 255}));
}

TEST_F(SettingsTest, ScreenPresentationAndTextureFilterRows) {
    Store("ScreenWidth", 1920);
    Store("ScreenHeight", 1080);
    Store("Vsync", 0);
    Store("TextureFilterMin", 3);
    // Screen and texture filter settings have their own readers, and neither needs ReadSettings to
    // have run. DevType and the magnifying filter are not stored here and show their defaults.
    s::ReadScreenSettings();
    s::ReadTextureFilterSettings();
    EXPECT_EQ(s::ScreenWidth, 1920);
    EXPECT_EQ(s::ScreenHeight, 1080);
    EXPECT_EQ(s::Vsync, 0);
    EXPECT_EQ(s::DevType, 1);
    EXPECT_EQ(quenlow::graphic::settings::texture_filter_min, 3);
    EXPECT_EQ(quenlow::graphic::settings::texture_filter_mag, 1);
}

}  // namespace settings_test
