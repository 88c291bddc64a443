/*
 * Drives the music window and its stream thread in fixed steps and compares the mixed output
 * sample by sample with the generated pieces. Start plays a file and waits for the thread's first
 * wait; Run then repeats pulling 100 ms of sound, moving the test clock and granting one poll. The
 * pacer and clock are handed to the window when it is created, so refills do not depend on real
 * time. Fades run separately on timers_, which the tests advance by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "olib/file_ids.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/music_window.h"
#include "tests/sound/music_status.h"
#include "tests/sound/sound_access.h"
#include "tests/sound/sound_fixtures.h"

namespace music_test {

using namespace sound_testing;
namespace ps = platform::sound;

// At 44100 frames per second this is 8820 stereo samples or 17640 bytes.
constexpr size_t kPollFrames = 4410;  // 100 ms

// Atomic because the test thread moves the clock while the stream thread may be running.
std::atomic<uint32_t> g_now_ms{0};
uint32_t TestNow() {
    return g_now_ms.load();
}

// Lets the stream thread poll one step at a time. The waits are bounded only so that
// a broken stream fails the test instead of hanging it.
class StepPacer final : public music_pacer_t {
public:
    // Called on the stream thread between polls. Counting the arrival before blocking is what lets
    // the test know that the previous poll is finished.
    void wait(std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        ++waits_;
        cv_.notify_all();
        // Waking needs a grant or a stop request; the stop token keeps a join from hanging on a
        // thread that is never granted another poll. It is also why condition_variable_any is
        // used, as the plain condition_variable has no such wait.
        cv_.wait(lock, stop, [&] { return grants_ > 0; });
        // A stop request can end the wait with no grant left, and the count must not go below
        // zero.
        if (grants_ > 0) --grants_;
    }
    // Until the thread has reached its wait `count` times in all.
    bool WaitForWaits(int count) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return waits_ >= count; });
    }
    // One poll; returns when the thread is back in its wait.
    bool Step() {
        std::unique_lock lock(mutex_);
        // The thread must already be in its wait, or its first arrival would be mistaken for the
        // end of the poll. With waits_ at 3, one grant lets it poll and come back as number 4. The
        // target is fixed under the lock, before the thread can move.
        const int target = waits_ + 1;
        ++grants_;
        cv_.notify_all();
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return waits_ >= target; });
    }
    // One poll, without waiting for the thread to come back (it may end instead).
    void Grant() {
        std::lock_guard lock(mutex_);
        ++grants_;
        cv_.notify_all();
    }
    int waits() {
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any cv_;
    int waits_ = 0;
    int grants_ = 0;
};

class MusicTest : public SoundTest {
protected:
    void SetUp() override {
        // The base comes first because the window cannot be created without the sound device.
        SoundTest::SetUp();
        g_now_ms = 1000;
        music_window_options_t options;
        // The window uses this pacer through a pointer, so it must be destroyed, and its thread
        // joined, while the fixture still exists. TearDown does this before the base is torn down.
        options.pacer = &pacer_;
        options.now_ms = &TestNow;
        ASSERT_TRUE(CreateMusicWindow(&timers_, options));
    }
    void TearDown() override {
        DestroyMusicWindow();
        SoundTest::TearDown();
    }

    std::string PutMusic(const std::string& name, const std::vector<int16_t>& frames) {
        return Put("music/" + name, MakeWav(2, 44100, 16, Samples16(frames)));
    }
    // Plays and waits until the stream thread made its first poll.
    void Start(int32_t mode, const std::string& path) {
        // Read before playing, since the new thread may reach its wait before PlayMusic returns.
        // Counting from here also makes Start work for a second piece in the same test.
        const int before = pacer_.waits();
        PlayMusic(mode, path.c_str());
        ASSERT_TRUE(pacer_.WaitForWaits(before + 1));
    }
    // Pulls `polls` × 100 ms, letting the thread poll after each.
    std::vector<int16_t> Run(int polls) {
        std::vector<int16_t> all;
        for (int i = 0; i < polls; ++i) {
            // The order matters: pulling makes room in the stream buffer, the clock then moves by
            // the same 100 ms, and the poll refills what was played.
            const std::vector<int16_t> out = Pull(kPollFrames);
            all.insert(all.end(), out.begin(), out.end());
            g_now_ms += 100;
            EXPECT_TRUE(pacer_.Step());
        }
        return all;
    }
    // The samples `out` must hold: `first` once, then `loop` over and over.
    static void ExpectSequence(const std::vector<int16_t>& out, const std::vector<int16_t>& first,
                               const std::vector<int16_t>& loop) {
        for (size_t i = 0; i < out.size(); ++i) {
            // With 4 samples in `first` and 6 in `loop`, sample 11 must equal loop[(11 - 4) % 6],
            // which is loop[1]. `loop` must not be empty if `out` is longer than `first`.
            const int16_t want = i < first.size() ? first[i] : loop[(i - first.size()) % loop.size()];
            ASSERT_EQ(out[i], want) << "sample " << i << " (frame " << i / 2 << ")";
        }
    }

    // Bounded only so that a thread that never ends fails the test instead of hanging it.
    static void WaitForThreadEnd() {
        // Gives up after 2000 × 5 ms, about 10 seconds, without reporting it, so callers check
        // thread_running themselves.
        for (int i = 0; i < 2000 && MusicStatus().thread_running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    StepPacer pacer_;
};

TEST_F(MusicTest, AnIntroIsFollowedByItsLoopFileWithoutAGap) {
    const std::vector<int16_t> intro = PatternFrames(50000, 1);  // 200 000 bytes
    const std::vector<int16_t> loop = PatternFrames(30000, 2);   // 120 000 bytes
    const std::string path = PutMusic("bgm01a.wav", intro);
    // The loop file is found by name: bgm01a.wav leads to bgm01b.wav in the same folder.
    PutMusic("bgm01b.wav", loop);
    Start(kMusicIntroThenLoop, path);
    const music_status_t status = MusicStatus();
    EXPECT_TRUE(status.playing);
    EXPECT_TRUE(status.looping);
    EXPECT_EQ(status.total_bytes, loop.size() * 2);  // the first refill already reached the loop file
    EXPECT_FALSE(status.loop_file_open);
    double seconds = 0;
    status.stream_sound->GetDuration(&seconds);
    EXPECT_DOUBLE_EQ(seconds, kMusicStreamBytes / 176400.0);  // a whole stream buffer even for a short intro
    EXPECT_EQ(status.current_file, sandbox_.program() + "music/bgm01b.wav");

    // That is 220500 frames: 50000 of the intro, then 170500 of the 30000-frame loop, between five
    // and six rounds. A single lost or repeated frame at a seam would shift everything after it.
    ExpectSequence(Run(50), intro, loop);  // 5 s: the intro and several rounds of the loop
}

TEST_F(MusicTest, ALongFileStreamsAndStartsOverFromItsData) {
    const std::vector<int16_t> long_piece = PatternFrames(262144, 3);  // 1 MB
    const std::string path = PutMusic("bgm02a.wav", long_piece);
    Start(kMusicLoop, path);
    // The whole buffer is filled before the thread's first wait.
    EXPECT_EQ(MusicStatus().read_offset, kMusicStreamBytes);
    // 308700 frames are pulled from a piece of 262144, so the second round is compared too.
    // Restarting at the head of the file instead of its samples would put header bytes into the
    // sound.
    const std::vector<int16_t> out = Run(70);  // 7 s: past the end once
    ExpectSequence(out, {}, long_piece);
}

TEST_F(MusicTest, WithoutALoopFileTheIntroLoops) {
    const std::vector<int16_t> intro = PatternFrames(40000, 4);
    const std::string path = PutMusic("bgm03a.wav", intro);
    Start(kMusicIntroThenLoop, path);
    EXPECT_EQ(MusicStatus().total_bytes, intro.size() * 2);
    // 132300 frames cover the 40000-frame intro a little over three times.
    ExpectSequence(Run(30), {}, intro);
}

// A play mode and whether the stream sound is expected to loop in it.
struct ShortCase {
    int32_t mode;
    bool looping;
};

class ShortMusicTest : public MusicTest, public ::testing::WithParamInterface<ShortCase> {};

// A 100 KB file fits one buffer of its own size: played once in mode 0, looped in mode 1.
TEST_P(ShortMusicTest, AShortFileFillsABufferOfItsOwnSize) {
    const std::vector<int16_t> piece = PatternFrames(25600, 5);  // 102 400 bytes
    const std::string path = PutMusic("bgm04a.wav", piece);
    Start(GetParam().mode, path);
    const music_status_t status = MusicStatus();
    EXPECT_EQ(status.looping, GetParam().looping);
    double seconds = 0;
    status.stream_sound->GetDuration(&seconds);
    EXPECT_DOUBLE_EQ(seconds, 102400 / 176400.0);
    // 66150 frames are more than twice the piece's 25600, enough to show either the repeats or the
    // silence after the end.
    const std::vector<int16_t> out = Run(15);
    if (GetParam().looping) {
        ExpectSequence(out, {}, piece);
    } else {
        ExpectSequence(
            std::vector<int16_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(piece.size())), piece,
            piece);
        for (size_t i = piece.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
        EXPECT_TRUE(MusicStatus().playing);  // until stopped
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ShortMusicTest, ::testing::Values(ShortCase{0, false}, ShortCase{1, true}));

TEST_F(MusicTest, PlayingOnceEndsInSilenceWhileThePlayTimeGrows) {
    const std::vector<int16_t> piece = PatternFrames(80000, 6);  // 320 000 bytes: streamed
    const std::string path = PutMusic("bgm05a.wav", piece);
    Start(kMusicPlayOnce, path);
    const std::vector<int16_t> out = Run(40);
    ExpectSequence(std::vector<int16_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(piece.size())),
                   piece, piece);
    for (size_t i = piece.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    // Play time follows the test clock and not the length of the piece: 40 polls of 100 ms give
    // 4000, though the piece lasts only about 1.8 seconds.
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 4000);
    StopMusic();
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 0);
}

TEST_F(MusicTest, ARequestForThePieceAlreadyPlayingIsIgnoredInAnyCase) {
    const std::string path = PutMusic("bgm06a.wav", PatternFrames(30000, 7));
    Start(kMusicLoop, path);
    const auto sound = MusicStatus().stream_sound;
    std::string shouted = path;
    // The last ten characters are the file name, bgm06a.wav, so the folder part keeps its case.
    for (size_t i = shouted.size() - 10; i < shouted.size(); ++i)
        shouted[i] = static_cast<char>(std::toupper(shouted[i]));
    PlayMusic(kMusicLoop, shouted.c_str());
    // The same sound object shows that the stream was not restarted. Start cannot be used for this
    // request, as no new thread would arrive at the pacer.
    EXPECT_EQ(MusicStatus().stream_sound, sound);
    EXPECT_FALSE(sound->destroyed());
}

TEST_F(MusicTest, InIntroModeTheRememberedNameIsTheLoopFiles) {
    const std::string path = PutMusic("bgm07a.wav", PatternFrames(30000, 8));
    PutMusic("bgm07b.wav", PatternFrames(30000, 9));
    Start(kMusicIntroThenLoop, path);
    const auto first = MusicStatus().stream_sound;
    // The request for bgm07a therefore does not match the remembered name and is not ignored.
    Start(kMusicIntroThenLoop, path);  // restarts: the remembered name is bgm07b
    EXPECT_NE(MusicStatus().stream_sound, first);
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(DirectSound::Sounds().size(), 1u);
}

TEST_F(MusicTest, WhilePausedAPlayStartsSilentlyAndResumePlays) {
    const std::vector<int16_t> piece = PatternFrames(30000, 10);
    const std::string path = PutMusic("bgm08a.wav", piece);
    // The pause is set before anything plays and must carry over to the next piece. The thread
    // still runs and polls, but the buffer is not started.
    PauseMusic(1);
    Start(kMusicLoop, path);
    EXPECT_TRUE(MusicStatus().paused);
    EXPECT_EQ(MusicStatus().stream_sound->GetStatus(), 0u);
    for (int16_t s : Run(3)) ASSERT_EQ(s, 0);
    // Run moved the clock by 300 ms, but paused time does not count as play time.
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 0);
    PauseMusic(0);
    EXPECT_EQ(MusicStatus().stream_sound->GetStatus(), ps::kStatusPlaying | ps::kStatusLooping);
    ExpectSequence(Run(10), {}, piece);
    // Pausing again stops the buffer where it is; resuming goes on from there.
    PauseMusic(1);
    for (int16_t s : Run(2)) ASSERT_EQ(s, 0);
    PauseMusic(0);
    const std::vector<int16_t> out = Run(1);
    // Ten polls played 88200 samples of a 60000-sample piece, so playback must go on at sample
    // 28200.
    const size_t at = (10 * kPollFrames * 2) % piece.size();
    ASSERT_EQ(out[0], piece[at]);
}

TEST_F(MusicTest, AFadeTakesTicksOf50MsAndSetsTheStreamVolume) {
    const std::string path = PutMusic("bgm09a.wav", PatternFrames(30000, 11));
    Start(kMusicLoop, path);
    const auto sound = MusicStatus().stream_sound;
    EXPECT_EQ(sound->volume(), 0);
    FadeMusicTo(1000, 0);
    // 1000 ms make 20 ticks, and going from 10000 to 0 takes 500 per tick.
    EXPECT_FLOAT_EQ(MusicStatus().fade_step, -500.0f);
    EXPECT_EQ(timer_table_test_access_t::period(timers_, kMusicFadeTimer), 50u);
    for (int tick = 1; tick <= 19; ++tick) {
        timers_.advance(50);
        ASSERT_EQ(MusicStatus().current_volume, 10000 - 500 * tick);
    }
    // Music volume runs from 0 to 10000, so after 19 ticks the remaining 500 is a factor of 0.05.
    EXPECT_EQ(sound->volume(), VolumeToAttenuation(0.05));
    timers_.advance(50);
    EXPECT_EQ(MusicStatus().current_volume, 0);
    EXPECT_EQ(sound->volume(), -10000);
    EXPECT_FALSE(timers_.has_timer(kMusicFadeTimer));
    EXPECT_EQ(MusicStatus().fade_step, 0.0f);
}

TEST_F(MusicTest, ARisingFadeEndsOnItsTarget) {
    SendMusicMessage(kMusicVolumeMessage, 1000, 0);
    // 120 ms hold two whole ticks of 50 ms; the remainder is dropped. No music is playing, so the
    // fade works on the window's volume alone.
    FadeMusicTo(120, 10000);  // two ticks of 4500
    timers_.advance(50);
    EXPECT_EQ(MusicStatus().current_volume, 5500);
    timers_.advance(50);
    EXPECT_EQ(MusicStatus().current_volume, 10000);
    EXPECT_FALSE(timers_.has_timer(kMusicFadeTimer));
}

TEST_F(MusicTest, StopMusicEndsTheFadeStopsAndRestoresTheTargetVolume) {
    const std::string path = PutMusic("bgm10a.wav", PatternFrames(30000, 12));
    Start(kMusicLoop, path);
    const auto sound = MusicStatus().stream_sound;
    FadeMusicTo(1000, 2000);
    timers_.advance(50);
    StopMusic();
    const music_status_t status = MusicStatus();
    EXPECT_FALSE(status.playing);
    EXPECT_FALSE(status.thread_running);  // joined
    EXPECT_FALSE(status.stream_sound);
    EXPECT_TRUE(sound->destroyed());
    // One tick has only brought the volume down to 9600; stopping jumps straight to the fade's
    // target.
    EXPECT_EQ(status.current_volume, 2000);
    EXPECT_FALSE(timers_.has_timer(kMusicFadeTimer));
    EXPECT_TRUE(DirectSound::Sounds().empty());
}

TEST_F(MusicTest, TheVolumeCapLimitsTheAppliedVolume) {
    const std::string path = PutMusic("bgm11a.wav", PatternFrames(30000, 13));
    music_volume_cap = 5000;
    Start(kMusicLoop, path);
    const auto sound = MusicStatus().stream_sound;
    // The lower of cap and volume is applied: min(10000, 5000) gives 0.5, and the later request
    // for 2500 lies under the cap and passes unchanged.
    EXPECT_EQ(sound->volume(), VolumeToAttenuation(0.5));
    SendMusicMessage(kMusicVolumeMessage, 2500, 0);
    EXPECT_EQ(sound->volume(), VolumeToAttenuation(0.25));
    // The cap is a global that outlives the window, so it is put back to 10000. The volume message
    // after it makes the new cap take effect.
    music_volume_cap = 10000;
    SendMusicMessage(kMusicVolumeMessage, 10000, 0);
    EXPECT_EQ(sound->volume(), 0);
}

TEST_F(MusicTest, PlayMessagesCarryRequestIdsThatAreTakenOnce) {
    const std::string path = PutMusic("bgm12a.wav", PatternFrames(30000, 14));
    // An unknown id must start no thread, which is also why the valid request below can wait for
    // the very first arrival.
    SendMusicMessage(kMusicPlayMessage, kMusicLoop, 12345);  // no such request
    EXPECT_FALSE(MusicStatus().thread_running);
    const uint32_t id = RegisterMusicRequest(path.c_str());
    ASSERT_NE(id, 0u);
    SendMusicMessage(kMusicPlayMessage, kMusicLoop, static_cast<intptr_t>(id));
    ASSERT_TRUE(pacer_.WaitForWaits(1));
    StopMusic();
    SendMusicMessage(kMusicPlayMessage, kMusicLoop, static_cast<intptr_t>(id));  // already taken
    EXPECT_FALSE(MusicStatus().thread_running);
    // Zero stands for a refused request, given here for a path of kMaxDataPath characters and for
    // a null path.
    EXPECT_EQ(RegisterMusicRequest(std::string(kMaxDataPath, 'a').c_str()), 0u);
    EXPECT_EQ(RegisterMusicRequest(nullptr), 0u);
}

TEST_F(MusicTest, AMissingFileEndsTheThreadQuietly) {
    // Start would fail here, because the thread ends without ever waiting at the pacer.
    PlayMusic(kMusicLoop, (sandbox_.program() + "music/none.wav").c_str());
    WaitForThreadEnd();
    const music_status_t status = MusicStatus();
    EXPECT_FALSE(status.thread_running);
    EXPECT_FALSE(status.playing);
    EXPECT_FALSE(status.stream_sound);
}

TEST_F(MusicTest, TheStreamEndsWhenTheDeviceTookItsSound) {
    const std::string path = PutMusic("bgm13a.wav", PatternFrames(30000, 15));
    Start(kMusicLoop, path);
    const auto sound = MusicStatus().stream_sound;
    sound->Destroy();  // as a device shutdown would
    // The thread notices the destroyed sound at its next poll and ends instead of waiting again,
    // so Step would time out.
    pacer_.Grant();
    WaitForThreadEnd();
    EXPECT_FALSE(MusicStatus().thread_running);
    EXPECT_FALSE(MusicStatus().playing);
}

TEST_F(MusicTest, DestroyingTheWindowJoinsItsThread) {
    const std::string path = PutMusic("bgm14a.wav", PatternFrames(30000, 16));
    Start(kMusicLoop, path);
    const auto sound = MusicStatus().stream_sound;
    // TearDown destroys the window once more, so the call has to accept that none exists.
    DestroyMusicWindow();
    EXPECT_FALSE(MusicWindowExists());
    EXPECT_TRUE(sound->destroyed());
    EXPECT_EQ(SendMusicMessage(kMusicPlayTimeMessage, 0, 0), 0);
    EXPECT_EQ(PlayMusic(kMusicLoop, path.c_str()), 0);
}

TEST(MusicWindowTest, CreationFailsWithoutTheSoundDevice) {
    // No fixture is used, so the device is shut down first whatever earlier tests left behind.
    DirectSound::Shutdown();
    EXPECT_FALSE(CreateMusicWindow(nullptr));
    EXPECT_FALSE(MusicWindowExists());
}

}  // namespace music_test
