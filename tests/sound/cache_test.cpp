/*
 * Plays and loads small generated sound files through the sound cache and checks what is cached,
 * what reaches the device and what is logged. Requests go by kind and name to the cache, which
 * loads a file on a miss and hands the same buffer to later requests; playing makes device sounds
 * from it. The tests look at both ends, the global soundBufferCache and the list of
 * DirectSound::Sounds, and some pull mixed samples. A hand-set clock decides the age of entries,
 * so its value has to be set before a request. Volume settings and hooks are global too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/game_data.h"
#include "engine/core.h"
#include "olib/start_globals.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/sound_cache.h"
#include "sound/volume_settings.h"
#include "tests/sound/sound_access.h"
#include "tests/sound/sound_fixtures.h"

namespace cache_test {

using namespace sound_testing;
namespace ps = platform::sound;
namespace snd = quenlow::sound;

// Time as the cache sees it. It moves only when a test assigns it, so the order of eviction does
// not depend on how fast the test runs.
double g_clock = 0.0;
double TestClock() {
    return g_clock;
}

class SoundCacheTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        g_clock = 1.0;
        quenlow::sound::sound_cache_clock = &TestClock;
    }
    // A short sound of constant samples.
    void PutSound(const std::string& relative, int16_t value = 1000, size_t frames = 16) {
        // Two samples per frame, for left and right. As all samples are equal, any pulled frame
        // shows the gain, whatever its position.
        Put(relative, MakeWav(2, 44100, 16, Samples16(std::vector<int16_t>(frames * 2, value))));
    }
    // Looks for the key exactly as it is stored, so callers pass the upper-cased name without the
    // "*" of a voice.
    bool Cached(const std::string& key) {
        return soundBufferCache.count(quenlow::counted_string_t::from_cstr(key.c_str())) != 0;
    }
};

TEST_F(SoundCacheTest, ASoundAndAVoiceOfOneNameShareTheEntryOfWhicheverCameFirst) {
    PutSound("voice/abc.wav");
    PutSound("sound/abc.wav");
    // The "*" chooses the voice kind and is not part of the key. That is why the plain "ABC" below
    // finds this entry and returns the voice, although sound/abc.wav exists too.
    const auto voice = snd::play("*abc", 1.0f, 0.0f);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->kind, snd::kKindVoice);
    EXPECT_STREQ(voice->name.c_str(), "ABC");
    const auto effect = snd::play("ABC", 1.0f, 0.0f);
    EXPECT_EQ(effect, voice);
    EXPECT_EQ(soundBufferCache.size(), 1u);
}

TEST_F(SoundCacheTest, KeysAreUpperCasedInAsciiOnly) {
    // 0x83 0x61 is one Shift-JIS character whose second byte looks like 'a'.
    const std::string name = "\x83\x61x";
    // On disk the name is in UTF-8 (U+30C2), found regardless of case.
    PutSound("sound/\xE3\x83\x82x.wav");
    const auto buffer = snd::get_buffer(snd::kKindSound, name.c_str(), 0);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(std::string(buffer->name.c_str()), "\x83\x61X");
    EXPECT_TRUE(Cached("\x83\x61X"));
}

TEST_F(SoundCacheTest, NamesThatWouldLeaveTheSoundFolderAreRefused) {
    // Covers parent folders with either slash, absolute paths, a drive letter and a bare "..".
    for (const char* name : {"..\\data\\x", "a/../../b", "/etc/passwd", "\\x", "C:x", ".."}) {
        EXPECT_FALSE(snd::sound_name_is_confined(name)) << name;
        EXPECT_FALSE(snd::get_buffer(snd::kKindSound, name, 0)) << name;
    }
    // A Shift-JIS trail byte 0x5C is no separator; dots inside names are fine.
    for (const char* name : {"se001", "bgm\\se.1", "\x83\x5C..", "a..b"})
        EXPECT_TRUE(snd::sound_name_is_confined(name)) << name;
    // A refused name leaves no entry behind, unlike a file that is merely missing.
    EXPECT_TRUE(soundBufferCache.empty());
}

TEST_F(SoundCacheTest, AVolumeAboveOneStartsTwoCopiesAtHalfEach) {
    PutSound("sound/loud.wav");
    snd::volume_settings().sound_effect_level = 9000;  // base -1000
    snd::sound_list_t list;
    ASSERT_TRUE(snd::play("loud", 1.5f, 0.0f, &list));
    ASSERT_EQ(list.size(), 2u);
    for (const auto& sound : list) {
        // 1.5 is split into two copies of 0.75 each; the factor scales the base of -1000 set by
        // the level 9000.
        EXPECT_EQ(sound->volume(), ScaleAttenuation(-1000, 0.75));
        // Marked for the settings page, which re-levels playing sounds by kind.
        EXPECT_EQ(sound->kind, snd::kKindSound);
        EXPECT_EQ(sound->percent, 75);
        EXPECT_EQ(sound->GetStatus(), ps::kStatusPlaying);
        // The list holds the one reference to each copy, so these stay alive after they have
        // ended.
        EXPECT_EQ(ds_sound_test_access_t::ref_count(*sound), 1);
    }
    // Without a list a copy plays once and releases itself.
    ASSERT_TRUE(snd::play("loud", 1.0f, 0.0f));
    const auto all = DirectSound::Sounds();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]->volume(), -1000);
    // The sounds are 16 frames long, so 64 frames run all of them past their end. The timers must
    // then advance for the copy without an owner to be released.
    Pull(64);
    timers_.advance(1000);
    EXPECT_EQ(DirectSound::Sounds().size(),
              2u);  // the listed copies were played once too, but the list owns them
}

TEST_F(SoundCacheTest, NothingIsTouchedWhenTheSoundLevelIsZeroOrTheVolumeIsNot) {
    PutSound("sound/se.wav");
    snd::volume_settings().sound_effect_level = 0;
    // Each of the four calls has a single reason to fail: the level, the volume, an empty name,
    // and a "*" with no name after it. The check comes before the load, so the cache stays empty
    // too.
    EXPECT_FALSE(snd::play("se", 1.0f, 0.0f));
    snd::volume_settings().sound_effect_level = 10000;
    EXPECT_FALSE(snd::play("se", 0.0f, 0.0f));
    EXPECT_FALSE(snd::play("", 1.0f, 0.0f));
    EXPECT_FALSE(snd::play("*", 1.0f, 0.0f));
    EXPECT_TRUE(soundBufferCache.empty());
    EXPECT_TRUE(DirectSound::Sounds().empty());
}

TEST_F(SoundCacheTest, AFileThatFailsLeavesAnEmptyEntryAndNoLogLine) {
    ClearLog();
    EXPECT_FALSE(snd::play("missing", 1.0f, 0.0f));
    ASSERT_TRUE(Cached("MISSING"));
    // The entry exists but holds no buffer; code that walks the cache has to expect null here.
    EXPECT_FALSE(soundBufferCache.begin()->second.buffer);
    EXPECT_EQ(Log(), "");
    // The next request tries the file again.
    PutSound("sound/missing.wav");
    EXPECT_TRUE(snd::play("missing", 1.0f, 0.0f));
}

// A sound that is there but cannot be played, or cannot become a device buffer, is named.
TEST_F(SoundCacheTest, AFileThatIsThereButFailsIsNamedInTheLog) {
    snd::volume_settings().sound_effect_level = 10000;
    // The file starts with the Ogg signature, so it is found and opened, but what follows cannot
    // be decoded.
    Put("sound/broken.ogg", "OggS" + std::string(60, 'x'));
    ClearLog();
    EXPECT_FALSE(snd::play("broken", 1.0f, 0.0f));
    EXPECT_EQ(Log().rfind("sound: \"", 0), 0u) << Log();
    EXPECT_NE(Log().find("broken.ogg\" holds no sound that can be played"), std::string::npos) << Log();

    PutSound("sound/se.wav");
    // Makes the device refuse any buffer that asks for volume control, so the file loads well and
    // only the later step fails.
    direct_sound_test_access_t::RefuseBufferFlags(ps::kBufferCtrlVolume);
    ClearLog();
    EXPECT_FALSE(snd::play("se", 1.0f, 0.0f));
    // The refusal has to be lifted before the last play, which shows that the failure is not
    // remembered.
    direct_sound_test_access_t::RefuseBufferFlags(0);
    EXPECT_NE(Log().find("sound: \"SE\" cannot become a sound buffer"), std::string::npos) << Log();
    EXPECT_TRUE(snd::play("se", 1.0f, 0.0f));
}

// Without a device the failure was told once when the device did not open; the
// sounds played after it are silent without a line each.
TEST_F(SoundCacheTest, WithoutADeviceASoundPlaysSilentlyWithoutALogLine) {
    PutSound("sound/se.wav");
    DirectSound::Shutdown();
    ClearLog();
    EXPECT_FALSE(snd::play("se", 1.0f, 0.0f));
    EXPECT_FALSE(snd::play("se", 1.0f, 0.0f));
    std::shared_ptr<DSSound> sound;
    const std::string wave =
        Put("sound/wave.wav", MakeWav(2, 44100, 16, Samples16(std::vector<int16_t>(32, 1000))));
    // The direct way of making a buffer, which goes around the cache, has to report failure just
    // as quietly.
    EXPECT_NE(DirectSound::CreateWaveBuffer(wave.c_str(), &sound, 0, 0, 1.0f), platform::sound::kOk);
    EXPECT_EQ(Log(), "");
}

TEST_F(SoundCacheTest, OggIsPreferredAndWavIsTheFallback) {
    PutSound("sound/both.wav", 1000);
    // The two files differ in channels, rate and length, so the format tells which one was loaded.
    Put("sound/both.ogg", EncodeOgg(1, 22050, Sine(1, 22050, 2000, 200.0)));
    const auto buffer = snd::get_buffer(snd::kKindSound, "both", 0);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->format.channels, 1);
    EXPECT_EQ(buffer->bytes, 4000);
    // 2000 mono frames of 2 bytes are 4000 bytes, and 22050 frames a second make 44100 bytes a
    // second, so the length is about 0.09 s.
    EXPECT_DOUBLE_EQ(buffer->length, 4000.0 / 44100.0);
}

TEST_F(SoundCacheTest, VoicePowerDoublesVoicesOnly) {
    PutSound("voice/v.wav", 1000);
    PutSound("sound/s.wav", 1000);
    // Set before the first request, because the doubling shows in the stored samples and not in
    // the playing volume.
    snd::volume_settings().voice_power = true;
    const auto voice = snd::get_buffer(snd::kKindVoice, "v", 0);
    const auto effect = snd::get_buffer(snd::kKindSound, "s", 0);
    EXPECT_EQ(ToSamples16(voice->pcm.get(), 4)[0], 2000);
    EXPECT_EQ(ToSamples16(effect->pcm.get(), 4)[0], 1000);
}

TEST_F(SoundCacheTest, The129thNameEvictsTheLeastRecentlyUsed) {
    for (int i = 0; i < 129; ++i) PutSound("sound/s" + std::to_string(i) + ".wav");
    for (int i = 0; i < 128; ++i) {
        // A different time for each entry, from 10 for s0 to 137 for s127, so exactly one entry is
        // the oldest.
        g_clock = 10.0 + i;
        ASSERT_TRUE(snd::get_buffer(snd::kKindSound, ("s" + std::to_string(i)).c_str(), 0));
    }
    g_clock = 500.0;
    // A hit has to refresh the time as well. It moves s0 from 10 to 500 and leaves s1, at 11, as
    // the oldest.
    snd::get_buffer(snd::kKindSound, "s0", 0);  // used again: now the newest
    g_clock = 501.0;
    ASSERT_TRUE(snd::get_buffer(snd::kKindSound, "s128", 0));
    EXPECT_EQ(soundBufferCache.size(), 128u);
    EXPECT_TRUE(Cached("S0"));
    EXPECT_FALSE(Cached("S1"));
    EXPECT_TRUE(Cached("S128"));
}

TEST_F(SoundCacheTest, ANameThatFailedIsEvictedBeforeAnyLoadedOne) {
    for (int i = 0; i < 128; ++i) PutSound("sound/s" + std::to_string(i) + ".wav");
    // The failed name takes one place of the 128, so the 127 sounds loaded next fill the cache
    // without evicting anything.
    EXPECT_FALSE(snd::get_buffer(snd::kKindSound, "gone", 0));
    for (int i = 0; i < 127; ++i) {
        g_clock = 10.0 + i;
        ASSERT_TRUE(snd::get_buffer(snd::kKindSound, ("s" + std::to_string(i)).c_str(), 0));
    }
    EXPECT_EQ(soundBufferCache.size(), 128u);
    g_clock = 1000.0;
    // The 129th name: the empty entry goes, and even the oldest loaded sound, S0, stays.
    ASSERT_TRUE(snd::get_buffer(snd::kKindSound, "s127", 0));
    EXPECT_EQ(soundBufferCache.size(), 128u);
    EXPECT_FALSE(Cached("GONE"));
    EXPECT_TRUE(Cached("S0"));
}

TEST_F(SoundCacheTest, TheNewcomerIsNeverTheOneEvicted) {
    for (int i = 0; i < 129; ++i) PutSound("sound/s" + std::to_string(i) + ".wav");
    // With equal times the age cannot tell the new entry from the old ones, so the eviction has to
    // spare it explicitly or the caller's sound could be dropped from the cache at once.
    g_clock = 5.0;  // every entry gets the same time
    for (int i = 0; i < 129; ++i)
        ASSERT_TRUE(snd::get_buffer(snd::kKindSound, ("s" + std::to_string(i)).c_str(), 0));
    EXPECT_EQ(soundBufferCache.size(), 128u);
    EXPECT_TRUE(Cached("S128"));
}

TEST_F(SoundCacheTest, VoicesPlayAtTheirSpeakersVolume) {
    PutSound("voice/ann01.wav", 10000);
    // Answers 50 percent only for the upper-cased name with flag 1. Any other name or flag gives
    // 0, which would mute the voice and fail the test.
    snd::set_speaker_volume_lookup([](const char* name, int32_t flag) -> int32_t {
        return std::string(name) == "ANN01" && flag == 1 ? 50 : 0;
    });
    snd::volume_settings().voice_level = 8000;  // base -2000
    const auto buffer = snd::play_voice_file(snd::kKindVoice, "ann01", 1, 1.0f, 0.0f);
    ASSERT_TRUE(buffer);
    EXPECT_FLOAT_EQ(buffer->effective_volume, 0.5f);
    const auto sounds = DirectSound::Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->volume(), ScaleAttenuation(-2000, 0.5));
    // Attenuation is in hundredths of a decibel, so a value a gives the factor 10^(a / 2000);
    // -2000 alone would be a tenth. One unit of tolerance covers the rounding of the sample.
    EXPECT_NEAR(Pull(1)[0], 10000 * std::pow(10.0, ScaleAttenuation(-2000, 0.5) / 2000.0), 1.0);
}

TEST_F(SoundCacheTest, AMutedSpeakerPlaysNothing) {
    PutSound("voice/bob01.wav");
    // A speaker at 0 percent stops the request before a device sound is made, instead of playing
    // it silently.
    snd::set_speaker_volume_lookup([](const char*, int32_t) -> int32_t { return 0; });
    EXPECT_FALSE(snd::play_voice_file(snd::kKindVoice, "bob01", 0, 1.0f, 0.0f));
    EXPECT_TRUE(DirectSound::Sounds().empty());
}

TEST_F(SoundCacheTest, VolumesAreRecomputedAfterTheSettingsChanged) {
    PutSound("voice/cat01.wav");
    // Static so that the lambda, which captures nothing, can read it. It is assigned again below
    // because the initializer runs only once per process.
    static int32_t speaker = 100;
    speaker = 100;
    snd::set_speaker_volume_lookup([](const char*, int32_t) -> int32_t { return speaker; });
    const auto buffer = snd::play_voice_file(snd::kKindVoice, "cat01", 0, 0.8f, 0.0f);
    ASSERT_TRUE(buffer);
    EXPECT_FLOAT_EQ(buffer->effective_volume, 0.8f);
    speaker = 50;
    // The speaker is now at 50, but the requested volume is the same 0.8, so the product computed
    // earlier is used again.
    snd::play_voice_file(snd::kKindVoice, "cat01", 0, 0.8f, 0.0f);
    EXPECT_FLOAT_EQ(buffer->effective_volume, 0.8f);  // kept while nothing changed
    // The scene cores call the hook the sound start-up installs on the settings message.
    quenlow::core::settings_changed = nullptr;
    snd::register_sound_cache_hooks();
    ASSERT_TRUE(quenlow::core::settings_changed);
    quenlow::core::settings_changed();
    quenlow::core::settings_changed = nullptr;
    // NaN marks the volume as not computed, which forces the next request to ask for the speaker's
    // volume again.
    EXPECT_TRUE(std::isnan(buffer->effective_volume));
    EXPECT_FLOAT_EQ(buffer->requested_volume, 1.0f);
    snd::play_voice_file(snd::kKindVoice, "cat01", 0, 0.8f, 0.0f);
    // Speaker 50 percent times the requested 0.8.
    EXPECT_FLOAT_EQ(buffer->effective_volume, 0.4f);
    snd::play_voice_file(snd::kKindVoice, "cat01", 0, 1.0f, 0.0f);  // a new volume recomputes too
    EXPECT_FLOAT_EQ(buffer->effective_volume, 0.5f);
}

TEST(PanTest, PanToAttenuation) {
    struct Case {
        float pan;
        int32_t attenuation;
    };
    // The curve is not linear: half way costs 999, not 5000. Values outside -1 to 1 are clamped,
    // and 0.9999 already reaches the limit of 10000.
    for (const Case& c : {Case{-1.0f, -10000}, Case{-2.0f, -10000}, Case{-0.5f, -999}, Case{0.0f, 0},
                          Case{0.5f, 999}, Case{1.0f, 10000}, Case{0.9999f, 10000}})
        EXPECT_EQ(snd::pan_to_attenuation(c.pan), c.attenuation) << c.pan;
}

TEST_F(SoundCacheTest, APannedSoundAttenuatesTheOtherChannel) {
    PutSound("sound/left.wav", 10000);
    snd::sound_list_t list;
    ASSERT_TRUE(snd::play("left", 1.0f, -1.0f, &list));
    // Pan control has to be asked for when the buffer is created, so a panned play must carry this
    // flag.
    EXPECT_NE(ds_sound_test_access_t::flags(*list[0]) & ps::kBufferCtrlPan, 0u);
    const auto out = Pull(1);
    // One frame is two samples, left and then right. Full left leaves the left one unchanged and
    // silences the right one.
    EXPECT_EQ(out[0], 10000);
    EXPECT_EQ(out[1], 0);
}

TEST_F(SoundCacheTest, TheGameDataResetEmptiesTheCacheAndTheVoicePriorities) {
    // The list is global, so it is emptied first; otherwise the count below could include hooks
    // registered by others.
    quenlow::data::game_data_hooks::clear_game_caches.clear();
    // Registered twice, as a restarted sound device would: the reset still runs once.
    snd::register_sound_cache_hooks();
    snd::register_sound_cache_hooks();
    quenlow::core::settings_changed = nullptr;
    EXPECT_EQ(quenlow::data::game_data_hooks::clear_game_caches.size(), 1u);
    PutSound("sound/se.wav");
    snd::get_buffer(snd::kKindSound, "se", 0);
    // The contents do not matter; the order only has to be non-empty for the reset to have
    // something to clear.
    voiceShuffleOrder.assign(3, 1);
    quenlow::data::game_data_reset();
    EXPECT_TRUE(soundBufferCache.empty());
    EXPECT_TRUE(voiceShuffleOrder.empty());
    quenlow::data::game_data_hooks::clear_game_caches.clear();
}

}  // namespace cache_test
