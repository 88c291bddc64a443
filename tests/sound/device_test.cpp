/*
 * Checks the sound device layer from volume conversion through buffer creation, mixing, timers and
 * shutdown to opening a real SDL output. Most fixture tests create a sound, play it, pull mixed
 * frames by hand and compare the sample values. Playback moves on when frames are pulled, while
 * fades and self-release move on when timers_ is advanced, so a test has to drive the two clocks
 * separately and in the right order. State that callers cannot reach, such as sound numbers,
 * reference counts and volume limits, is read through the access structs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "tests/sound/platform/output_testing.h"
#include "tests/sound/sound_access.h"
#include "tests/sound/sound_fixtures.h"

namespace device_test {

using namespace sound_testing;
namespace ps = platform::sound;

using output_testing::Stereo16;

class DirectSoundTest : public SoundTest {
protected:
    // A looping sound of constant samples, so its level shows in every mixed frame.
    std::shared_ptr<DSSound> Constant(int16_t value, uint32_t frames = 64) {
        // The format is 16-bit stereo, so a frame is two samples or four bytes: the default 64
        // frames make 128 samples and 256 bytes.
        std::vector<int16_t> pcm(frames * 2, value);
        std::shared_ptr<DSSound> sound;
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. If creation
        // fails the caller may get a null pointer.
        EXPECT_EQ(
            DirectSound::CreateBuffer(&sound, ps::kBufferCtrlVolume, Stereo16(), pcm.data(), frames * 4),
            ps::kOk);
        return sound;
    }
    // Gives the first sample of the next mixed frame. Each call consumes that frame, which goes
    // unnoticed only because the sounds measured here are constant and looping.
    int16_t Level() { return Pull(1)[0]; }
};

TEST(VolumeConversionTest, VolumeToAttenuation) {
    struct Case {
        double volume;
        int32_t attenuation;
    };
    // The expected values fit 3320 × log10(volume), cut toward zero: 0.5 gives -999.4, so -999,
    // and 0.001 gives -9960. The result stays within -10000 to 0, which is where 0.0001 and 2.0
    // end up. Zero, negative and NaN volumes have no usable logarithm and count as silence.
    for (const Case& c : {Case{0.5, -999}, Case{0.001, -9960}, Case{0.0001, -10000}, Case{1.0, 0},
                          Case{2.0, 0}, Case{0.0, -10000}, Case{-1.0, -10000}, Case{std::nan(""), -10000}})
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST(VolumeConversionTest, ScaleAttenuation) {
    struct Case {
        int32_t attenuation;
        double factor;
        int32_t result;
    };
    // The factor's own attenuation is added to the given one before the result is limited: -1000
    // with 0.5 gives -1000 - 999.4, so -1999. The -20000 case must stay silent; limiting the input
    // to -10000 first and then adding the gain of 3.0 would make it audible.
    for (const Case& c :
         {Case{-999, 2.0, 0}, Case{0, 0.5, -999}, Case{-10000, 1.0, -10000}, Case{-20000, 3.0, -10000},
          Case{5, 1.0, 0}, Case{-1000, 1.0, -1000}, Case{-1000, 0.5, -1999}})
        EXPECT_EQ(ScaleAttenuation(c.attenuation, c.factor), c.result) << c.attenuation << " × " << c.factor;
}

TEST_F(DirectSoundTest, SoundsAreNumberedInCreationOrderAndNumbersAreNeverReused) {
    auto a = Constant(1);
    auto b = Constant(1);
    auto c = Constant(1);
    EXPECT_EQ(ds_sound_test_access_t::number(*a), 0);
    EXPECT_EQ(ds_sound_test_access_t::number(*c), 2);
    // This gives up the last counted reference and destroys the sound, but the shared pointer
    // keeps the object itself alive, so it can still be asked about its state.
    b->Release();
    EXPECT_TRUE(b->destroyed());
    auto d = Constant(1);
    auto e = Constant(1);
    // The freed number 1 is not handed out again. Timer ids are built from these numbers, so reuse
    // could tie an old timer to a new sound.
    EXPECT_EQ(ds_sound_test_access_t::number(*d), 3);
    EXPECT_EQ(ds_sound_test_access_t::number(*e), 4);
    EXPECT_EQ(DirectSound::Sounds(), (std::vector<std::shared_ptr<DSSound>>{a, c, d, e}));
}

TEST_F(DirectSoundTest, WithoutTheDeviceEveryCreationFails) {
    DirectSound::Shutdown();
    std::shared_ptr<DSSound> sound;
    const int16_t pcm[4] = {};
    EXPECT_EQ(DirectSound::CreateBuffer(&sound, 0, Stereo16(), pcm, 8), ps::kErrFail);
    EXPECT_FALSE(sound);
    EXPECT_EQ(
        PlayOneShotSound(0, Put("sound/a.wav", MakeWav(2, 44100, 16, Samples16({1, 2}))).c_str(), 0, 1.0f),
        ps::kErrFail);
    EXPECT_FALSE(DirectSound::PullOutput(nullptr, 0));
}

TEST_F(DirectSoundTest, ABufferRefusedWithGlobalFocusIsMadeWithoutIt) {
    // From here on a buffer asking for global focus is refused, so creation has to try again
    // without that flag. The first refusal must also leave no error in the log.
    direct_sound_test_access_t::RefuseBufferFlags(ps::kBufferGlobalFocus);
    auto sound = Constant(1000);
    ASSERT_TRUE(sound);
    sound->Play(ps::kPlayLooping);
    EXPECT_EQ(Level(), 1000);
    EXPECT_EQ(Log().find("DirectSound::CreateBuffer"), std::string::npos);
}

TEST_F(DirectSoundTest, AppliedVolumeIsTheMostAttenuatedOfVolumeLimitAndMaster) {
    auto sound = Constant(10000);
    sound->Play(ps::kPlayLooping);
    EXPECT_EQ(Level(), 10000);
    // The mixer counts in hundredths of a decibel, so -2000 divides the sample by ten and -4000 by
    // a hundred.
    sound->SetVolume(-2000);
    EXPECT_EQ(Level(), 1000);
    DirectSound::SetMasterVolume(-4000);  // limit and master now -4000
    EXPECT_EQ(ds_sound_test_access_t::limit(*sound), -4000);
    EXPECT_EQ(Level(), 100);
    // The lowest of the values wins and they are not added up: -6000 under a master of -4000 gives
    // 10000 / 1000 = 10. That is why raising the master to 0 afterwards changes nothing.
    sound->SetVolume(-6000);
    EXPECT_EQ(Level(), 10);
    DirectSound::SetMasterVolume(0);
    EXPECT_EQ(Level(), 10);

    // The same volume again does nothing, even after the master moved in between.
    sound->SetVolume(-2000);
    EXPECT_EQ(Level(), 1000);
    DirectSound::SetMasterVolume(-4000);
    DirectSound::SetMasterVolume(0);
    EXPECT_EQ(sound->SetVolume(-2000), ps::kOk);
    EXPECT_EQ(Level(), 1000);

    // A new sound starts at the master volume.
    DirectSound::SetMasterVolume(-2000);
    auto other = Constant(10000);
    // Both sounds would be mixed at 1000 here, so the first has to stop or the level would be
    // their sum.
    sound->Stop();
    other->Play(ps::kPlayLooping);
    EXPECT_EQ(Level(), 1000);
}

TEST_F(DirectSoundTest, TheMasterVolumeOutlivesTheDevice) {
    DirectSound::SetMasterVolume(-3000);
    DirectSound::Shutdown();
    EXPECT_EQ(DirectSound::GetMasterVolume(), -3000);
    // The master volume can be set with no device open, and the next Initialize must not reset it.
    DirectSound::SetMasterVolume(-2000);
    ASSERT_EQ(DirectSound::Initialize(&timers_, ps::OutputKind::Null), ps::kOk);
    EXPECT_EQ(DirectSound::GetMasterVolume(), -2000);
    auto sound = Constant(10000);
    sound->Play(ps::kPlayLooping);
    EXPECT_EQ(Level(), 1000);
}

TEST_F(DirectSoundTest, CreateWaveBufferHonoursALargerMinimumSize) {
    const std::string path =
        Put("sound/short.wav", MakeWav(2, 44100, 16, Samples16(std::vector<int16_t>(200, 7))));
    std::shared_ptr<DSSound> sound;
    ASSERT_EQ(DirectSound::CreateWaveBuffer(path.c_str(), &sound, 0, 4000, 1.0f), ps::kOk);
    double seconds = 0;
    ASSERT_EQ(sound->GetDuration(&seconds), ps::kOk);
    // The file holds 100 frames or 400 bytes, but the buffer is made 4000 bytes long. One second
    // takes 44100 × 4 = 176400 bytes.
    EXPECT_DOUBLE_EQ(seconds, 4000.0 / 176400.0);
    sound->Play(0);
    const std::vector<int16_t> out = Pull(1000);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[199], 7);
    // The 200 samples of the file are followed by silence up to the end of the enlarged buffer.
    EXPECT_EQ(out[200], 0);
}

TEST_F(DirectSoundTest, AMissingFileIsLoggedWithItsPath) {
    const std::string path = sandbox_.program() + "sound/none.wav";
    std::shared_ptr<DSSound> sound;
    EXPECT_EQ(PlayOneShotSound(0, path.c_str(), 0, 1.0f), ps::kErrFail);
    EXPECT_NE(Log().find("DirectSound::CreateWaveBuffer: E_FAIL \"" + path + "\""), std::string::npos)
        << Log();
    EXPECT_TRUE(DirectSound::Sounds().empty());
}

TEST_F(DirectSoundTest, APlayOnceSoundFreesItselfAfterItStopped) {
    const std::string path =
        Put("sound/se.wav", MakeWav(2, 44100, 16, Samples16(std::vector<int16_t>(44100, 500))));
    // The 44100 samples are 22050 stereo frames, half a second of sound. No reference is returned,
    // so the sound has to free itself, using a timer whose id is kTimerBase plus its number.
    ASSERT_EQ(PlayOneShotSound(-2000, path.c_str(), 0, 1.0f), ps::kOk);
    ASSERT_EQ(DirectSound::Sounds().size(), 1u);
    const std::shared_ptr<DSSound> sound = DirectSound::Sounds()[0];
    EXPECT_EQ(sound->volume(), -2000);
    EXPECT_TRUE(timers_.has_timer(DSSound::kTimerBase + ds_sound_test_access_t::number(*sound)));

    EXPECT_EQ(Pull(1)[0], 50);
    timers_.advance(1000);  // still playing: kept
    EXPECT_EQ(DirectSound::Sounds().size(), 1u);
    // Advancing the timers does not move playback. These frames run the sound past its end, and
    // the next timer check then finds it stopped and releases it.
    Pull(44100);
    timers_.advance(1000);
    EXPECT_TRUE(DirectSound::Sounds().empty());
    EXPECT_TRUE(sound->destroyed());
    EXPECT_FALSE(timers_.has_timer(DSSound::kTimerBase + ds_sound_test_access_t::number(*sound)));
    EXPECT_EQ(sound->Play(0), ps::kErrInvalidCall);
}

TEST_F(DirectSoundTest, PlayAndReleaseGivesUpOneReference) {
    auto sound = Constant(100, 10);
    // The count is now two. The release after playback takes it to one, so the sound survives, yet
    // its timer must be gone or a later tick would release the other holder's reference.
    ds_sound_test_access_t::AddRef(*sound);  // someone else still holds it
    ASSERT_EQ(sound->PlayAndRelease(), ps::kOk);
    Pull(20);
    timers_.advance(1000);
    EXPECT_EQ(ds_sound_test_access_t::ref_count(*sound), 1);
    EXPECT_FALSE(sound->destroyed());
    EXPECT_FALSE(timers_.has_timer(DSSound::kTimerBase + ds_sound_test_access_t::number(*sound)));
    sound->Release();
    EXPECT_TRUE(sound->destroyed());
    EXPECT_TRUE(DirectSound::Sounds().empty());
}

TEST_F(DirectSoundTest, AFadeTakesAHundredTicksAndEndsOnTheTarget) {
    auto sound = Constant(10000);
    sound->FadeVolume(-1050, 2000);
    const uint32_t id = DSSound::kTimerBase + ds_sound_test_access_t::number(*sound);
    EXPECT_EQ(timer_table_test_access_t::period(timers_, id), 20u);
    // The fade is cut into 100 ticks, 2000 / 100 = 20 ms apart, and the step is the whole number
    // -1050 / 100 = -10.
    EXPECT_EQ(ds_sound_test_access_t::fade_step(*sound), -10);
    for (int i = 0; i < 99; ++i) timers_.advance(20);
    EXPECT_EQ(sound->volume(), -990);
    EXPECT_TRUE(timers_.has_timer(id));
    // Steps alone would end at -1000, so the last tick sets the target itself and removes the
    // timer.
    timers_.advance(20);
    EXPECT_EQ(sound->volume(), -1050);
    EXPECT_FALSE(timers_.has_timer(id));
    sound->Play(ps::kPlayLooping);
    // The mixed sample is rounded to the nearest value: 10000 × 10^-0.525 is about 2985.4, so
    // 2985.
    EXPECT_EQ(Level(), static_cast<int16_t>(std::lround(10000 * std::pow(10.0, -1050 / 2000.0))));
}

TEST_F(DirectSoundTest, RemainingTimeFollowsTheStatus) {
    auto sound = Constant(1, 44100);  // one second
    double seconds = -1;
    sound->GetRemaining(&seconds);
    // A sound that has not been played reports its whole length.
    EXPECT_DOUBLE_EQ(seconds, 1.0);
    sound->Play(0);
    Pull(11025);
    sound->GetRemaining(&seconds);
    EXPECT_DOUBLE_EQ(seconds, 0.75);
    sound->Play(ps::kPlayLooping);
    sound->GetRemaining(&seconds);
    EXPECT_EQ(seconds, std::numeric_limits<double>::infinity());
}

TEST_F(DirectSoundTest, NamesAreFoundExactly) {
    auto a = Constant(1);
    auto b = Constant(1);
    a->SetName("Theme");
    b->SetName("theme");
    EXPECT_EQ(DirectSound::FindSound("theme"), b);
    EXPECT_EQ(DirectSound::FindSound("Theme"), a);
    EXPECT_EQ(DirectSound::FindSound("THEME"), nullptr);
    // A null name is reported as an error but still clears the old name, so "Theme" does not
    // remain.
    EXPECT_EQ(a->SetName(nullptr), ps::kErrOutOfMemory);
    EXPECT_FALSE(a->name().has_value());
}

TEST_F(DirectSoundTest, ShutdownDestroysTheSoundsTheirHoldersStillHave) {
    auto sound = Constant(1);
    sound->FadeVolume(-100, 1000);
    DirectSound::Shutdown();
    EXPECT_TRUE(sound->destroyed());
    EXPECT_FALSE(timers_.has_timer(DSSound::kTimerBase + ds_sound_test_access_t::number(*sound)));
    EXPECT_EQ(sound->Play(0), ps::kErrInvalidCall);
    double seconds = 1;
    EXPECT_EQ(sound->GetDuration(&seconds), ps::kErrInvalidCall);
    // The failing call still writes its output, replacing the 1 set above with 0.
    EXPECT_EQ(seconds, 0.0);
    sound->Release();  // harmless after the device is gone
}

TEST_F(DirectSoundTest, InitializeReportsTheOutputDevice) {
    EXPECT_EQ(sound_driver_list.size(), 1u);
    ClearLog();
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless: SDL's silent driver
    ASSERT_EQ(DirectSound::Initialize(&timers_, ps::OutputKind::Sdl), ps::kOk);
    EXPECT_NE(Log().find("Sound Driver Name: SDL audio"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Driver Version: 2."), std::string::npos) << Log();
    // The list held one entry before this second start, so it must be rebuilt and not appended to.
    ASSERT_EQ(sound_driver_list.size(), 1u);
    EXPECT_EQ(sound_driver_list[0].description.rfind("SDL audio", 0), 0u);
}

// What the process writes to stderr while `run` runs.
template <class Run>
std::string StderrOf(const std::string& file, Run run) {
    // Flushing before each switch sends buffered text to the side it belongs to. Redirecting
    // descriptor 2 itself also catches libraries that write there without going through C++
    // streams.
    std::fflush(stderr);
    const int saved = dup(2);
    const int capture = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(capture, 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(capture);
    close(saved);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// With no driver named, SDL asks the system's own sound servers and ALSA; on a
// machine without a sound card ALSA used to print eight lines at every start.
TEST_F(DirectSoundTest, AStartWithoutADriverNamedKeepsTheTerminalQuietAndTheLogSaysWhy) {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because the pointer from getenv may no longer be valid after unsetenv.
    const std::optional<std::string> kept = named ? std::optional<std::string>(named) : std::nullopt;
    unsetenv("SDL_AUDIODRIVER");
    ClearLog();
    uint32_t result = ps::kOk;
    const std::string err = StderrOf(sandbox_.temp() + "stderr.txt", [&] {
        result = DirectSound::Initialize(&timers_, ps::OutputKind::Sdl);
    });
    if (kept) setenv("SDL_AUDIODRIVER", kept->c_str(), 1);
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    // Whether a device opens depends on the machine, so both outcomes pass as long as the log
    // explains them.
    if (result == ps::kOk) {
        EXPECT_NE(Log().find("Sound Driver Name: SDL audio"), std::string::npos) << Log();
    } else {
        // The code is said in words, with the device's own reason after it.
        EXPECT_NE(Log().find("DirectSound::Initialize: DSERR_NODRIVER: no sound device could be opened"),
                  std::string::npos)
            << Log();
        EXPECT_EQ(Log().find("0x88780078"), std::string::npos) << Log();
    }
}

}  // namespace device_test
