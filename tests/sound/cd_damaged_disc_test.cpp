// Damaged disc images through the CD-audio music window: what can be read plays, and
// the log says, once, which file is wrong and how.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/sound/cd_audio.h"
#include "sound/cd_music_window.h"
#include "sound/music_window.h"
#include "tests/sound/cd_disc_fixture.h"
#include "tests/sound/music_status.h"
#include "tests/support/log_capture.h"

namespace cd_damaged_disc_test {

using namespace cd_disc_fixture;

class CdDamagedDiscTest : public CdDiscFixture {
protected:
    // Searches for a drive a few times (each play of a window without a drive reads
    // the drive list again) and lets the window's timer log what was found.
    void SearchAgainAndAgain() {
        for (int i = 0; i < 3; ++i) {
            Play(kMusicLoop, 1);
            ASSERT_TRUE(WaitForDrives());
            Tick();
        }
    }

    testing_support::LogCapture log;
};

TEST_F(CdDamagedDiscTest, ABinCutShortPlaysItsIntactTracksAndTheLogSaysWhereItEnds) {
    // 1.5 s of the 6: track 1 whole, track 2 half, track 3 none.
    sandbox.WriteFile("disc.bin", DiscAudio().substr(0, kRate * 4 * 3 / 2));
    sandbox.WriteFile("disc.cue", CueSheet("disc.bin"));
    Install(sandbox.root() + "disc.cue");
    Create();
    ASSERT_EQ(MusicStatus().drive, "a:\\");
    EXPECT_EQ(MusicStatus().track_count, 3u);

    // Track 1 is there from its first frame to its last.
    ASSERT_EQ(Play(kMusicPlayOnce, 1), 1);
    ASSERT_TRUE(WaitForTrackStart(1));
    ExpectTrack(1, 1, kRate - 1, 1.0);
    // Track 2 plays to where the data end: 37 whole sectors.
    ASSERT_EQ(Play(kMusicPlayOnce, 2), 1);
    ASSERT_TRUE(WaitForTrackStart(2));
    ExpectTrack(2, 1, 37 * 588 - 1, 1.0);
    for (int16_t s : Pull(588)) ASSERT_EQ(s, 0);
    // Track 3 has nothing: the play fails as on a drive without it.
    EXPECT_EQ(Play(kMusicPlayOnce, 3), 0);

    SearchAgainAndAgain();
    const std::string line =
        "CD audio: " + sandbox.root() + "disc.cue: the audio in " + sandbox.root() +
        "disc.bin ends at 0:01.37 (sector 112), within track 2: that track stops there, and track 3 "
        "cannot be played";
    EXPECT_EQ(log.count(line), 1u) << log.text();
    EXPECT_EQ(log.count("CD audio:"), 1u) << log.text();
}

// Images of which nothing can be read: the drive holds no disc, nothing plays, and
// one log line names the file and what is wrong with it.
TEST_F(CdDamagedDiscTest, AnImageThatCannotBeReadIsNamedOnceInTheLog) {
    struct case_t {
        const char* name;
        bool has_cue;
        std::string cue;      // the cue sheet's bytes
        bool has_bin;         // the audio beside it as disc.bin, where libcdio looks
        std::string problem;  // after "<cue path>: "
    };
    std::string random(3000, '\0');
    uint32_t x = 2463534242u;
    for (char& c : random) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    const std::string root = sandbox.root();
    const case_t cases[] = {
        {"a missing data file", true, CueSheet("missing.bin"), false,
         "names the data file " + root + "missing.bin, which is missing"},
        {"random bytes", true, random, true, "is not a cue sheet (it holds binary data)"},
        {"text without tracks", true, "REM nothing here\r\nFILE \"disc.bin\" BINARY\r\n", true,
         "is not a cue sheet (no TRACK line)"},
        // The disc library would keep the first FILE's name and never free it.
        {"a file without tracks before one with them", true,
         "FILE \"disc.bin\" BINARY\r\n" + CueSheet("disc.bin"), true,
         "is not a cue sheet (the FILE line of disc.bin has no TRACK after it)"},
        {"a file without tracks at the end", true, CueSheet("disc.bin") + "FILE \"disc.bin\" BINARY\r\n",
         true, "is not a cue sheet (the FILE line of disc.bin has no TRACK after it)"},
        {"a missing cue sheet", false, "", true, "no such file"},
        {"tracks out of order", true,
         "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:02:00\r\n"
         "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n",
         true, "its table of contents makes no sense (track 2)"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cue = root + "disc.cue";
        std::remove(cue.c_str());
        std::remove((root + "disc.bin").c_str());
        if (c.has_cue) sandbox.WriteFile("disc.cue", c.cue);
        if (c.has_bin) sandbox.WriteFile("disc.bin", DiscAudio());
        log.clear();
        Install(cue);
        Create();
        EXPECT_EQ(MusicStatus().drive, "");
        SearchAgainAndAgain();
        for (int16_t s : Pull(4410)) ASSERT_EQ(s, 0);
        EXPECT_FALSE(MusicStatus().playing);
        EXPECT_EQ(log.count("CD audio: " + cue + ": " + c.problem), 1u) << log.text();
        EXPECT_EQ(log.count("CD audio:"), 1u) << log.text();
        DestroyMusicWindow();
        platform::sound::set_cd_audio(nullptr);
    }
}

// A drive named in the settings: one that is there without a disc is no fault and
// says nothing; one that does not exist is named once in the log.
TEST_F(CdDamagedDiscTest, AnEmptyDriveSaysNothingAndAMissingOneIsNamed) {
    struct case_t {
        const char* device;
        const char* problem;  // empty: no line at all
    };
    const case_t cases[] = {
        {"/dev/null", ""},
        {"/dev/no-such-cd-drive", "no such device"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.device);
        log.clear();
        Install(c.device);
        Create();
        EXPECT_EQ(MusicStatus().drive, "");
        SearchAgainAndAgain();
        EXPECT_FALSE(MusicStatus().playing);
        if (*c.problem == '\0') {
            EXPECT_EQ(log.count("CD audio:"), 0u) << log.text();
        } else {
            EXPECT_EQ(log.count(std::string("CD audio: ") + c.device + ": " + c.problem), 1u) << log.text();
            EXPECT_EQ(log.count("CD audio:"), 1u) << log.text();
        }
        DestroyMusicWindow();
        platform::sound::set_cd_audio(nullptr);
    }
}

}  // namespace cd_damaged_disc_test
