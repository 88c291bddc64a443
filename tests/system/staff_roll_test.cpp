// The staff roll: its file checks, its timing against the music, skipping and
// fast-forward from the second showing, still pictures, lines leaving at the top, the
// fade that leaves the last frame behind, and the roll drawn half way.
#include "system/staff_roll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/process.h"
#include "graphics/d3d_font.h"
#include "olib/registry_settings.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/scene_services.h"
#include "scenario/script_api/title_services.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/injected_keys.h"
#include "tools/datamake/roll_source.h"

namespace quenlow::system {
namespace staff_roll_test {

// Music position in milliseconds, set by hand. SetUp points staff_music_clock at MusicNow, so
// apart from the test that clears the clock, a roll sees the music move when a test changes this
// value.
uint32_t g_music = 0;
uint32_t MusicNow() {
    return g_music;
}

// Builds one 265-byte record: type at 0, value at 4, alignment letter at 8, text from 9. The zero
// fill ends a shorter text with a NUL, but 256 characters run to the record's last byte (9 + 256 =
// 265) and leave none.
std::string Rec(uint32_t type, int32_t value, char align = 0, const std::string& text = "") {
    std::string r(kStaffRecordSize, '\0');
    std::memcpy(r.data(), &type, 4);
    std::memcpy(r.data() + 4, &value, 4);
    r[8] = align;
    std::memcpy(r.data() + 9, text.data(), std::min<size_t>(text.size(), 256));
    return r;
}

class StaffRoll : public graphics_test::GraphicsTest {
protected:
    // The size is set before the base SetUp runs, so it is in place for whatever that builds.
    // Scale 0.25 shrinks the heights in the records, and deleting StaffSkip makes each test begin
    // as a first showing.
    void SetUp() override {
        width_ = 320;
        height_ = 180;
        GraphicsTest::SetUp();
        saved_screen_ = scenario::scene_screen;
        scenario::scene_screen = {0, 0, 320, 180, 320, 180, 0.25};
        g_music = 0;
        staff_music_clock = &MusicNow;
        DeleteRegistryValue(kRegCurrentUser, "main", "StaffSkip");
        testing_support::ClearInjectedKeys();
    }
    // The roll ends first, while the clock, the screen geometry, the fonts and the device it was
    // using still exist. The registry value goes again because BeginStaffroll writes it.
    void TearDown() override {
        EndStaffroll();
        scenario::RemoveLayers("BG");  // a roll's last frame, before the device goes
        testing_support::ClearInjectedKeys();
        DeleteRegistryValue(kRegCurrentUser, "main", "StaffSkip");
        staff_music_clock = nullptr;
        scenario::scene_screen = saved_screen_;
        FreeAllFonts();
        GraphicsTest::TearDown();
    }
    void WriteRoll(const std::string& name, const std::string& bytes) {
        sandbox_.WriteFile("program/data/" + name + ".dat", bytes);
    }
    // Start 0, ten seconds from the first line to the end, two lines, the end.
    static std::string PlainRoll() {
        // Types as the tests use them: 0 is the music time of the start, 1 the duration, 10 to 13
        // text lines, 100 a gap and 101 the height that closes the roll.
        return Rec(0, 0) + Rec(1, 10000) + Rec(10, 0, 'C', "QUIET CAVE") + Rec(100, 200) +
               Rec(12, 0, 'L', "Programming") + Rec(101, 400);
    }
    static void Update(double step) {
        // Does nothing once the process has gone, so a test may step past the end of the roll.
        if (StaffState().process) StaffState().process->Update(step);
    }

    scenario::scene_screen_t saved_screen_;
};

TEST_F(StaffRoll, AFileOfNoWholeRecordsIsRejectedWithItsSize) {
    graphics_test::LogCapture log;
    CStaffRoll roll;
    // One byte short of a single record, hence the 264 and 265 in the log.
    const std::string bytes(264, '\0');
    EXPECT_FALSE(roll.LoadRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(log.count_containing("SSRData load error(size:264 265)"), 1u);
    WriteRoll("short", bytes);
    // Begin reports failure yet still leaves a process behind; its first Draw then sets finished,
    // so whoever waits for the credits is not left hanging.
    EXPECT_FALSE(BeginStaffroll("short", true));
    EXPECT_EQ(log.count_containing("staffroll begin error(new CStaffRoll)"), 1u);
    ASSERT_NE(FindProcessByName("Staffroll"), nullptr) << "the process runs without a roll";
    StaffState().process->Draw();
    EXPECT_TRUE(StaffState().finished) << "no roll: finished at once";
}

TEST_F(StaffRoll, ARollStartedLateRunsTheRestFasterAndAWrappedMusicPositionEndsIt) {
    // The roll should have begun at 3000, so it is 5000 - 3000 = 2000 ms late. That comes off its
    // duration, 10000 - 2000 = 8000, and the first line starts at 0 instead of waiting.
    g_music = 5000;
    CStaffRoll roll;
    const std::string bytes = Rec(0, 3000) + Rec(1, 10000) + Rec(10, 0, 'C', "A") + Rec(101, 100);
    ASSERT_TRUE(roll.LoadRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_EQ(roll.pending_lines.size(), 1u);
    EXPECT_DOUBLE_EQ(roll.pending_lines.front().start, 0.0) << "starts at once";
    EXPECT_DOUBLE_EQ(roll.end_time, 8000.0) << "two seconds shorter";
    roll.Draw();
    EXPECT_EQ(roll.lines.size(), 1u);
    // The clock is now behind the 5000 at which the roll was loaded. Draw returns true, which
    // means ended, rather than working with a time before the start.
    g_music = 4000;  // the music restarted
    EXPECT_TRUE(roll.Draw());
}

TEST_F(StaffRoll, BadRecordsAreSkippedAndNoHeightEndsTheRoll) {
    graphics_test::LogCapture log;
    CStaffRoll roll;
    // A full text field without its NUL, a letter of no alignment, an unknown type.
    const std::string bytes =
        Rec(1, 1000) + Rec(10, 0, 'X', std::string(256, 'W')) + Rec(55, 0) + Rec(20, 0, 0, "missing");
    // Loading succeeds in spite of the three bad records. The line with alignment X is logged but
    // kept, so one pending line remains.
    ASSERT_TRUE(roll.LoadRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(log.count_containing("font pos err(X)"), 1u);
    EXPECT_EQ(log.count_containing("EndingData Error!"), 1u);
    EXPECT_EQ(log.count_containing("staffroll visual load error(missing)"), 1u);
    ASSERT_EQ(roll.pending_lines.size(), 1u);
    // The next record starts with the byte 55, not zero, so a reader that ran past the field
    // looking for a NUL would give more than 256 characters here.
    EXPECT_EQ(roll.pending_lines.front().text.size(), 256u);

    CStaffRoll flat;
    // The end record gives the roll a total height of 0, so there is no distance to spread its
    // 1000 ms over and the first Draw already reports the end.
    const std::string none = Rec(0, 0) + Rec(1, 1000) + Rec(101, 0);
    ASSERT_TRUE(flat.LoadRecords(reinterpret_cast<const uint8_t*>(none.data()), none.size()));
    EXPECT_TRUE(flat.Draw()) << "a roll of no height has nothing to time";
}

TEST_F(StaffRoll, EndRecordsPastAnyIntegerAreLoggedAsTheHeightsTheyAre) {
    graphics_test::LogCapture log;
    // At scale 1 the heights reach the log unscaled.
    scenario::scene_screen.scale = 1.0;
    CStaffRoll roll;
    // Together the two end records make 2 * 2147483647 = 4294967294, which a signed 32-bit sum
    // would turn into -2. The log must show the true total beside the height that the first record
    // fixed.
    const std::string bytes = Rec(0, 0) + Rec(1, 1000) + Rec(101, 0x7fffffff) + Rec(101, 0x7fffffff);
    ASSERT_TRUE(roll.LoadRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(log.count_containing("font time error(4294967294 - 2147483647)"), 1u);
    EXPECT_DOUBLE_EQ(roll.end_time, 1000.0) << "the first end record times the roll";
}

TEST_F(StaffRoll, WithoutMusicTheRollKeepsTheGamesTimeAndEnds) {
    staff_music_clock = nullptr;  // no music window: nothing plays
    WriteRoll("ending", PlainRoll());
    ASSERT_TRUE(BeginStaffroll("ending", true));
    Update(2.5);
    // With no clock the time comes from the Update steps, given in seconds: 2.5 becomes 2500 ms.
    EXPECT_DOUBLE_EQ(StaffState().rolls.front()->Now(), 2500.0);
    int updates = 0;
    // After the first 2.5 seconds, 7.5 remain, or 15 steps of 0.5, and four seconds of fade take 8
    // more, about 23 in all. The check for 22 leaves room for rounding, and the limit of 60 keeps
    // a roll that never ends from hanging the test.
    for (; updates < 60 && FindProcessByName("Staffroll"); ++updates) {
        StaffState().process->Draw();
        Update(0.5);
    }
    EXPECT_EQ(FindProcessByName("Staffroll"), nullptr) << "the roll ran to its end and faded out";
    EXPECT_GE(updates, 22) << "not before its ten seconds and the fade";
}

TEST_F(StaffRoll, TheFirstShowingCannotBeSkippedLaterOnesSkipAndSpeedUp) {
    WriteRoll("ending", PlainRoll());
    ASSERT_TRUE(BeginStaffroll("ending", true));
    EXPECT_EQ(ReadRegistryDword("main", "StaffSkip"), 1u) << "remembered for the next time";
    // Both keys stay held into the second showing, which therefore reacts to them without a new
    // press.
    platform::window::InjectKeyHeld(platform::window::kVkEscape, true);
    platform::window::InjectKeyHeld(platform::window::kVkControl, true);
    Update(0.1);
    StaffState().process->Draw();
    EXPECT_EQ(StaffState().fade, kStaffNoFade);
    EXPECT_DOUBLE_EQ(StaffState().rolls.front()->extra, 0.1) << "no fast-forward either";

    // Beginning again while the first roll is still up counts as a later showing, because the
    // first Begin has already stored StaffSkip.
    ASSERT_TRUE(BeginStaffroll("ending", true));
    EXPECT_TRUE(StaffState().skip_allowed);
    g_music = 100;
    Update(0.1);
    // 100 ms come from the music clock and 1000 from the step of 0.1 s taken ten times.
    EXPECT_DOUBLE_EQ(StaffState().rolls.front()->Now(), 1100.0) << "eleven times as fast";
    EXPECT_NEAR(StaffState().fade, 1.0, 1e-9) << "Escape fades at once, ten times as fast";
    // With Control released the fade runs at normal speed: 1.0 + 2.9 = 3.9 is still short of 4,
    // and another 0.2 passes it.
    platform::window::InjectKeyHeld(platform::window::kVkControl, false);
    Update(2.9);
    EXPECT_NE(FindProcessByName("Staffroll"), nullptr);
    Update(0.2);
    EXPECT_EQ(FindProcessByName("Staffroll"), nullptr) << "four seconds of fade end the process";
    EXPECT_NE(scenario::FindLayerPlane("BG"), nullptr) << "the last frame stays as the background";
    EXPECT_TRUE(StaffState().rolls.empty());
    scenario::RemoveLayers("BG");
}

TEST_F(StaffRoll, AStillPictureWithoutItsEndStaysAndALineHighAboveTheTopIsNotDrawn) {
    WritePicture("still", 16, 16, std::vector<uint32_t>(256, 0xFF80C0FFu));
    CStaffRoll roll;
    const std::string bytes = Rec(0, 0) + Rec(1, 10000) + Rec(23, 500, 'C', "still") + Rec(10, 0, 'C', "A") +
                              Rec(100, 2000) + Rec(101, 400);
    ASSERT_TRUE(roll.LoadRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // Copied, because Draw moves a line out of pending_lines once it starts, and its times are
    // needed after that.
    const staff_line_t line = roll.pending_lines.front();
    // The time at which the line's top is at y: (now - end) / (start - end) * 2S - S = y.
    auto when = [&](double y) { return line.end + (y + 180.0) / 360.0 * (line.start - line.end); };
    // The limit is 100 units above the top, 25 pixels at this scale. One pixel inside it, at y =
    // -24, the line is still drawn.
    g_music = static_cast<uint32_t>(when(-100 * 0.25 + 1));
    roll.Draw();
    EXPECT_EQ(roll.lines_drawn, 1);
    // One pixel beyond, at y = -26. The cast drops the fraction and so gives an earlier time with
    // the line slightly lower; the added millisecond makes sure the line is past the limit.
    g_music = static_cast<uint32_t>(when(-100 * 0.25 - 1)) + 1;
    roll.Draw();
    EXPECT_EQ(roll.lines_drawn, 0);
    g_music = 20000;
    EXPECT_TRUE(roll.Draw());
    EXPECT_EQ(roll.pictures.size(), 1u) << "no closing record: the picture stays";
}

// Back to the title while the credits roll: the torn-down game takes them with it
// instead of leaving their process beneath the title.
TEST_F(StaffRoll, ATornDownGameTakesTheRollWithIt) {
    WriteRoll("ending", PlainRoll());
    InstallStaffrollService();
    ASSERT_TRUE(BeginStaffroll("ending", true));
    TeardownGame();
    // Takes the service out again so that later tests do not find it installed.
    scenario::InstallStaffrollServices(nullptr);
    EXPECT_EQ(StaffState().process, nullptr);
    EXPECT_EQ(FindProcessByName("Staffroll"), nullptr);
}

TEST_F(StaffRoll, TheRollHalfWay) {
    WritePicture("crest", 64, 64, [] {
        std::vector<uint32_t> p(64 * 64);
        // A checkerboard of 8-pixel squares: pixel 0 has the sum 0 + 0 and is blue, pixel 8 has 1
        // + 0 and is orange, and pixel 512, the start of row 8, has 0 + 1 and is orange too.
        for (uint32_t i = 0; i < p.size(); ++i)
            p[i] = ((i % 64) / 8 + (i / 64) / 8) % 2 ? 0xFFE0A040u : 0xFF4060C0u;
        return p;
    }());
    WriteRoll("ending", Rec(0, 0) + Rec(1, 10000) + Rec(10, 0, 'C', "QUIET CAVE") + Rec(100, 80) +
                            Rec(20, 0, 'C', "crest") + Rec(100, 300) + Rec(12, 0, 'L', "Programming") +
                            Rec(13, 0, 'R', "The Team") + Rec(100, 120) + Rec(11, 0, 'C', "Thank you") +
                            Rec(101, 600));
    ASSERT_TRUE(BeginStaffroll("ending", true));
    // Half of the 10000 ms duration, counted from a start at 0.
    g_music = 5000;
    device()->BeginScene();
    StaffState().process->Draw();
    device()->EndScene();
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "staff_roll_half_way.png", 24, 80));
}

// The sample game's credits on the game's screen: the crest that stands at the top
// fades in only once every line before it has scrolled off, and is gone before a later
// line rises to it, so that no credit line ever runs through it.
TEST_F(StaffRoll, TheSamplesStandingCrestNeverMeetsAScrollingLine) {
    const std::filesystem::path game =
        std::filesystem::path(QUENLOW_GRAPHICS_FIXTURES) / ".." / ".." / ".." / "game";
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The picture has to be in the sandbox before LoadRecords, since the check below relies on its
    // real height.
    sandbox_.WriteFile("program/bmp/visual/crest.png", read(game / "bmp" / "visual" / "crest.png"));
    // The credits are built from their text source, so an edit to ending.txt that moves a line
    // into the crest fails here.
    const datamake::roll_build_t built =
        datamake::build_roll(read(game / "data-src" / "rolls" / "ending.txt"));
    ASSERT_TRUE(built.error.empty()) << built.error;
    scenario::scene_screen = {};  // 1280 x 720 at scale 1
    CStaffRoll roll;
    ASSERT_TRUE(roll.LoadRecords(reinterpret_cast<const uint8_t*>(built.bytes.data()), built.bytes.size()));
    const double screen = scenario::scene_screen.client_height, top = scenario::scene_screen.top;
    int stills = 0;
    for (const staff_picture_t& crest : roll.pending_pictures) {
        // Lower types are pictures that scroll along with the lines and keep their distance from
        // them.
        if (crest.type < 23) continue;
        ++stills;
        ASSERT_LT(crest.end, kStaffNever) << "the crest is never taken away";
        for (const staff_line_t& line : roll.pending_lines) {
            // The span in which both are on show; if it is empty the two cannot meet.
            const double from = std::max(crest.start, line.start), to = std::min(crest.end, line.end);
            if (from >= to) continue;
            // Top edge of the line at a given time. For a line from 0 to 10000 on a 720-pixel
            // screen, y(0) = 720, y(2500) = 360, y(5000) = 0 and y(10000) = -720.
            const auto y = [&](double now) {
                return (now - line.end) / (line.start - line.end) * 2 * screen - screen;
            };
            // The line rises from y(from) to y(to) while the crest shows.
            const double height = roll.fonts[line.font].line_height;
            // Since y falls steadily, the two ends of the span are enough: either the line's
            // bottom is already above the top when the crest appears, or its top is still below
            // the crest when the two part.
            EXPECT_TRUE(y(from) + height <= top || y(to) >= top + crest.height)
                << "\"" << line.text << "\" passes the crest between " << y(from) << " and " << y(to);
        }
    }
    // Without this the loop would pass on a roll that has no standing picture at all.
    EXPECT_EQ(stills, 1);
}

}  // namespace staff_roll_test
}  // namespace quenlow::system
