/*
 * Checks how a voice key leads to a record, a file and a volume, and how a random choice among
 * several keys is ordered. Each VoiceTest writes a voice table and short WAV files into the
 * sandbox, plays through the snd functions, then looks at the returned buffer, the live
 * DirectSound objects or voiceShuffleOrder. Table ids are built by Id as category, sub, line,
 * while voice_t lists the same parts in the opposite order.
 */
#include "sound/voices.h"

#include <gtest/gtest.h>

#include <map>

#include "olib/start_globals.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/volume_settings.h"
#include "tests/sound/sound_fixtures.h"

namespace voices_test {

using namespace sound_testing;
namespace snd = quenlow::sound;

// Id(7, 2, 1) is 0x07020001, the record of voice_t{1, 2, 7}. Nothing is masked, so a line above
// 0xFFFF would spill into the sub number.
constexpr uint32_t Id(uint32_t category, uint32_t sub, uint32_t line) {
    return category << 24 | sub << 16 | line;
}

class VoiceTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The same seed before each test makes what is drawn from this engine repeatable.
        voiceShuffleEngine = Xorshift::xorshift_t<32>(0x1234567u);
        for (const char* name : {"main", "alt1", "alt2", "c1", "c2", "c3", "solo"}) PutVoice(name);
    }
    void PutVoice(const std::string& name) {
        Put("voice/" + name + ".wav", MakeWav(1, 22050, 16, Samples16(std::vector<int16_t>(8, 1000))));
    }
    void Table(const std::vector<voice_record_t>& records) {
        Put("data/btVoice.dat", MakeVoiceTable(records));
    }
    // Names come back in upper case ("solo" as "SOLO"); an empty string means that nothing played.
    static std::string Played(const std::shared_ptr<snd::buffer_t>& buffer) {
        return buffer ? buffer->name.c_str() : "";
    }
};

TEST(VoiceKeyTest, TheVoiceIdPacksCategorySubNumberAndLine) {
    EXPECT_EQ((snd::voice_t{0x1234, 0x56, 0x78}.voice_id()), 0x78561234u);
    // The bits above 16 for the line and above 8 for the sub number are cut off and do not leak
    // into the neighbouring field.
    EXPECT_EQ((snd::voice_t{0x11234, 0x156, 0x78}.voice_id()), 0x78561234u);  // each field keeps its width
    EXPECT_EQ((snd::voice_t{1, 0, 0xF0}.voice_id()), 0xF0000001u);
}

TEST_F(VoiceTest, RecordsAreFoundByTheirUnsignedId) {
    // 0xF0000001 would be negative as a signed number. It stands ahead of the smaller 0x01000001
    // here and must still be found.
    Table({{Id(0xF0, 0, 1), 0, 0, "solo", "", ""}, {Id(1, 0, 1), 0, 0, "main", "", ""}});
    const snd::voiceinf_t* record = snd::find_voiceinf(Id(0xF0, 0, 1));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(snd::voice_record_file(*record, 0), "solo");
    EXPECT_EQ(snd::find_voiceinf(Id(1, 0, 2)), nullptr);
}

// With both alternates: alternate 2 two thirds of the time, alternate 1 two ninths,
// the main file one ninth; with alternate 1 only, half and half.
TEST_F(VoiceTest, AlternatesArePickedWithTheirProbabilities) {
    Table({{Id(1, 0, 1), 0, 0, "main", "alt1", "alt2"}, {Id(1, 0, 2), 0, 0, "main", "alt1", ""}});
    std::map<std::string, int> both;
    std::map<std::string, int> one;
    for (int i = 0; i < 1800; ++i) {
        ++both[Played(snd::play_voice({1, 0, 1}, 1.0f, 0.0f))];
        ++one[Played(snd::play_voice({2, 0, 1}, 1.0f, 0.0f))];
    }
    // Of 1800 plays, 2/3 is 1200; of the 600 left, 2/3 is 400 and 1/3 is 200. The tolerances are
    // about four standard deviations.
    EXPECT_NEAR(both["ALT2"], 1200, 90);
    EXPECT_NEAR(both["ALT1"], 400, 70);
    EXPECT_NEAR(both["MAIN"], 200, 50);
    EXPECT_NEAR(one["ALT1"], 900, 90);
    EXPECT_NEAR(one["MAIN"], 900, 90);
    EXPECT_EQ(one.count("ALT2"), 0u);
}

TEST_F(VoiceTest, AStarredFileIsASoundEffectPlayedAtTheVoiceLevel) {
    Put("sound/chime.wav", MakeWav(1, 22050, 16, Samples16(std::vector<int16_t>(8, 1000))));
    Table({{Id(2, 0, 1), 0, 1, "*chime", "", ""}});
    // A lookup of 0 would silence an ordinary voice, so a sound here shows that the starred file
    // passes the speakers by.
    snd::set_speaker_volume_lookup([](const char*, int32_t) -> int32_t { return 0; });  // speakers muted
    snd::volume_settings().voice_level = 9000;
    const auto buffer = snd::play_voice({1, 0, 2}, 1.0f, 0.0f);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->kind, snd::kKindSound);
    ASSERT_EQ(DirectSound::Sounds().size(), 1u);
    // Levels lie 10000 above the attenuation: 9000 - 10000 = -1000.
    EXPECT_EQ(DirectSound::Sounds()[0]->volume(), -1000);
}

TEST_F(VoiceTest, TheSpeakerFlagAndVolumeReachTheLookup) {
    Table({{Id(3, 0, 1), 0, 1, "solo", "", ""}, {Id(3, 0, 2), 0, 0, "solo", "", ""}});
    // Static, so that the lambda reaches it without a capture; cleared because it would outlive a
    // repeated run of the test.
    static std::vector<std::pair<std::string, int32_t>> asked;
    asked.clear();
    snd::set_speaker_volume_lookup([](const char* name, int32_t flag) -> int32_t {
        asked.emplace_back(name, flag);
        return flag == 1 ? 40 : 0;
    });
    const auto buffer = snd::play_voice({1, 0, 3}, 0.5f, 0.0f);
    ASSERT_TRUE(buffer);
    // The lookup answers in percent: 0.5 * 40 / 100 = 0.2.
    EXPECT_FLOAT_EQ(buffer->effective_volume, 0.2f);
    EXPECT_EQ(asked.front(), (std::pair<std::string, int32_t>{"solo", 1}));
    EXPECT_EQ(DirectSound::Sounds()[0]->volume(), ScaleAttenuation(0, 0.2));
    // The same file through a record of a muted speaker is not audible at all.
    EXPECT_FALSE(snd::play_voice({2, 0, 3}, 1.0f, 0.0f));
}

TEST_F(VoiceTest, KeysWithoutLineOrCategoryOrVolumeAreNotPlayed) {
    Table({{Id(1, 0, 1), 0, 0, "main", "", ""}});
    EXPECT_FALSE(snd::play_voice({0, 0, 1}, 1.0f, 0.0f));
    EXPECT_FALSE(snd::play_voice({1, 0, 0}, 1.0f, 0.0f));
    EXPECT_FALSE(snd::play_voice({1, 0, 1}, 0.0f, 0.0f));
    snd::volume_settings().voice_level = 0;
    EXPECT_FALSE(snd::play_voice({1, 0, 1}, 1.0f, 0.0f));
    EXPECT_TRUE(DirectSound::Sounds().empty());
}

TEST_F(VoiceTest, RandomVoicesWithoutRecordsPlayNothing) {
    Table({{Id(1, 0, 1), 0, 0, "main", "", ""}});
    EXPECT_FALSE(snd::play_random_voice({}, 1.0f, 0.0f).buffer);
    EXPECT_FALSE(snd::play_random_voice({{5, 0, 1}, {6, 0, 1}}, 1.0f, 0.0f).buffer);
    // With no record found, the category priorities are not even read into the order.
    EXPECT_TRUE(voiceShuffleOrder.empty());
}

TEST_F(VoiceTest, OneFoundRecordPlaysWithoutThePriorities) {
    Table({{Id(7, 2, 1), 0, 0, "solo", "", ""}});
    // {9, 0, 7} has no record, which leaves one candidate and nothing to rank; the result names
    // the key that played.
    const snd::random_voice_result_t r = snd::play_random_voice({{9, 0, 7}, {1, 2, 7}}, 1.0f, 0.0f);
    EXPECT_EQ(Played(r.buffer), "SOLO");
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.sub, 2);
    EXPECT_EQ(r.category, 7);
    EXPECT_TRUE(voiceShuffleOrder.empty());
}

TEST_F(VoiceTest, SeveralRecordsPlayByCategoryPriorityFirstThatStarts) {
    // Category priorities come from each category's line-0 record: 3 before 1 before 2.
    Table({{Id(1, 0, 0), 5, 0, "", "", ""},
           {Id(1, 0, 1), 0, 0, "c1", "", ""},
           {Id(2, 0, 0), 9, 0, "", "", ""},
           {Id(2, 0, 1), 0, 0, "c2", "", ""},
           {Id(3, 0, 0), -4, 0, "", "", ""},
           {Id(3, 0, 1), 0, 0, "nofile", "", ""},
           {Id(3, 0, 2), 0, 0, "c3", "", ""}});
    // Repeated because the order of the candidates is shuffled; one run could pass by luck.
    for (int i = 0; i < 20; ++i) {
        const auto r = snd::play_random_voice({{1, 0, 2}, {1, 0, 1}, {1, 0, 3}}, 1.0f, 0.0f);
        EXPECT_EQ(Played(r.buffer), "C1");  // category 3 comes first, but its line has no file
        EXPECT_EQ(r.category, 1);
    }
    // Indexed by category, so the highest one, 3, makes four entries. The lower number goes first:
    // -4, then 5, then 9.
    ASSERT_EQ(voiceShuffleOrder.size(), 4u);
    EXPECT_EQ(static_cast<int32_t>(voiceShuffleOrder[3]), -4);
    EXPECT_EQ(static_cast<int32_t>(voiceShuffleOrder[2]), 9);

    // Whatever the shuffle, the category of higher priority plays.
    std::map<std::string, int> seen;
    for (int i = 0; i < 60; ++i)
        ++seen[Played(snd::play_random_voice({{2, 0, 3}, {1, 0, 1}}, 1.0f, 0.0f).buffer)];
    // One name in 60 runs means that the shuffle never overrode the priorities -4 and 5.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.begin()->first, "C3");
}

TEST_F(VoiceTest, ScalingTheLevelsSavesThemAndRecomputesFromThePercentages) {
    snd::volume_settings_t& s = snd::volume_settings();
    s.sound_effect_level = 9500;
    s.voice_level = 9000;
    s.voice_percent = 50;
    // The returned levels are those from before the call; the new ones come from the percentages,
    // not from 9500 and 9000. The voice gets 0.5 * 50 % = 0.25.
    snd::saved_levels_t saved = snd::scale_volume_levels(0.5f);
    EXPECT_EQ(saved.sound_effect_level, 9500);
    EXPECT_EQ(saved.voice_level, 9000);
    EXPECT_EQ(s.sound_effect_level, VolumeToAttenuation(0.5) + 10000);
    EXPECT_EQ(s.voice_level, VolumeToAttenuation(0.25) + 10000);

    s.sound_muted = true;
    snd::scale_volume_levels(0.5f);
    EXPECT_EQ(s.sound_effect_level, 0);

    // A factor of 1 leaves the level as it is, even though sound_muted is still set; a factor of 0
    // sets both levels to 0.
    s.sound_effect_level = 7000;
    saved = snd::scale_volume_levels(1.0f);
    EXPECT_EQ(s.sound_effect_level, 7000);
    saved = snd::scale_volume_levels(0.0f);
    EXPECT_EQ(saved.sound_effect_level, 7000);
    EXPECT_EQ(s.sound_effect_level, 0);
    EXPECT_EQ(s.voice_level, 0);
}

}  // namespace
