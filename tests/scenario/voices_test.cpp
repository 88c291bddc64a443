// Speakers' voices and the read marks: the class volumes by name and registry
// switches, the names file, the playing-voice list, background channels, and the
// read-text and taken-choice files with their damaged forms.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "battle/system/script_api.h"
#include "graphics/shell_services.h"
#include "olib/file_ids.h"
#include "olib/registry_settings.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_page.h"
#include "scenario/message/read_marks.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/scene_services.h"
#include "scenario/script_api/script_api.h"
#include "scenario/system_script.h"
#include "scenario/windows/backlog.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/volume_settings.h"
#include "tests/sound/sound_access.h"
#include "tests/sound/sound_fixtures.h"

namespace voices_test {

namespace sc = quenlow::scenario;

class VoicesTest : public sound_testing::SoundTest {
protected:
    // Reset runs on both sides of a test, because the voice classes, names, marks and settings
    // belong to the process and not to the fixture.
    void SetUp() override {
        SoundTest::SetUp();
        Reset();
    }
    // The voices and the background channels are released while the sound fixture still stands;
    // its own TearDown comes last.
    void TearDown() override {
        sc::StopAllVoices();
        sc::BackVoiceChannels().clear();
        Reset();
        SoundTest::TearDown();
    }
    // Clearing the marks and name entries also makes the next use read their files again, which
    // several tests here rely on.
    static void Reset() {
        sc::ResetVoiceClasses();
        sc::ForgetNameEntries();
        sc::ClearReadMarks();
        sc::ClearChoiceMarks();
        sc::SceneState() = {};
        sc::MessagePage() = {};
        sc::settings::msg_skip_unseen = 0;
        sc::settings::back_mute = 0;
        quenlow::app::skip_mode = 0;
    }
    // A short voice file "voice\<name>.wav".
    void PutVoice(const std::string& name, size_t frames = 64) {
        // Stereo, 16 bits, 44100 frames a second: the default 64 frames last about 1.5 ms, and
        // 44100 give exactly one second for the tests that measure time.
        Put("voice/" + name + ".wav",
            sound_testing::MakeWav(2, 44100, 16,
                                   sound_testing::Samples16(sound_testing::PatternFrames(frames, 1))));
    }
    // In the order of the playing list. A sound without a name appears as an empty string, so it
    // still counts in a comparison.
    static std::vector<std::string> PlayingNames() {
        std::vector<std::string> names;
        for (const auto& v : sc::PlayingVoices()) names.push_back(v->name().value_or(""));
        return names;
    }
    // The save file's path below the sandbox.
    std::string SaveFile(int number) {
        const std::string path =
            platform::os::NativePath(platform::os::Utf8FromWide(GetDataPathW(g_save_path_table, 1, number)));
        // The path must begin with the sandbox root: the next line cuts that many characters off,
        // and a save file elsewhere would mean that the test writes outside its sandbox.
        EXPECT_EQ(path.compare(0, sandbox_.root().size(), sandbox_.root()), 0) << path;
        return path.substr(sandbox_.root().size());
    }
    std::string ReadSave(int number) { return sandbox_.ReadFile(SaveFile(number)); }
};

TEST_F(VoicesTest, ClassVolumesFollowTheNameAndTheSwitches) {
    struct case_t {
        const char* name;
        // The expected volume with no switch stored, and below it the one with the female switch
        // stored as 0.
        int32_t without_registry;
        int32_t female_off;
    };
    // The first two letters pick the class, in either case: mE and Me behave alike. Switching off
    // the female voices silences Mi and La only. An unknown prefix and a leading underscore keep
    // 100 throughout, while a leading * and an empty name give 0 from the start.
    const case_t cases[] = {{"Mi_0001", 100, 0},  {"mE_01", 100, 100}, {"Me_1", 100, 100}, {"La_1", 100, 0},
                            {"_sys01", 100, 100}, {"Xy01", 100, 100},  {"*x", 0, 0},       {"", 0, 0}};
    for (const case_t& c : cases)
        EXPECT_EQ(sc::GetSpeakerVoiceVolume(c.name, false), c.without_registry) << c.name;
    // The first pass has loaded the classes. They must be forgotten here, or the switch written
    // next would not be looked at.
    sc::ResetVoiceClasses();
    ASSERT_TRUE(WriteRegistryDword(0, "voice", "female"));
    for (const case_t& c : cases) EXPECT_EQ(sc::GetSpeakerVoiceVolume(c.name, false), c.female_off) << c.name;
    // The class value is written back under the class's name on first use.
    uint32_t stored = 0;
    // Nothing in this test writes this value; the lookups above created it. Its low part, 0x64, is
    // the volume 100.
    ASSERT_TRUE(ReadStrictDword("voice", "SELVIE", &stored));
    EXPECT_EQ(stored, 0x20064u);
    // No voice level silences every class; "_" names still answer 100.
    quenlow::sound::volume_settings().voice_level = 0;
    EXPECT_EQ(sc::GetSpeakerVoiceVolume("Me_1", false), 0);
    EXPECT_EQ(sc::GetSpeakerVoiceVolume("_sys01", false), 100);
}

TEST_F(VoicesTest, StoredClassValuesAndTheSettingsCheckBox) {
    // The volume of the class and the switch of its group are stored apart: 50 for the one, off
    // for the other. The switch wins, and the 50 stays for later.
    ASSERT_TRUE(WriteRegistryDword(50, "voice", "MENS"));
    ASSERT_TRUE(WriteRegistryDword(0, "voice", "male"));
    sc::LoadVoiceSwitches();
    EXPECT_EQ(sc::GetSpeakerVoiceVolume("Me_1", false), 0) << "the male switch is off";
    ASSERT_TRUE(WriteRegistryDword(1, "voice", "male"));
    // A changed registry value counts only after the switches are loaded again.
    sc::LoadVoiceSwitches();
    EXPECT_EQ(sc::GetSpeakerVoiceVolume("Me_1", false), 50);
    // The check box works on the loaded classes directly, with no second LoadVoiceSwitches.
    sc::ApplyVoiceSwitch(1191, false);
    EXPECT_EQ(sc::GetSpeakerVoiceVolume("Me_1", false), 0);
    sc::ApplyVoiceSwitch(1191, true);  // the class keeps its volume
    EXPECT_EQ(sc::GetSpeakerVoiceVolume("Me_1", false), 50);
    // The last voice heard of a class is remembered.
    sc::GetSpeakerVoiceVolume("La_0042", true);
    // The name is remembered because the last call passed true; the lookups with false only ask
    // for the volume.
    EXPECT_EQ(sc::RememberedVoiceName(2), "La_0042");
}

TEST_F(VoicesTest, NamesFileRecordsAndUnfitFormats) {
    // There is no names file yet, so the built-in entry answers: key *, the bare name, no indent,
    // white. The reference is not used after the entries are forgotten.
    const sc::name_entry_t& none = sc::GetNameEntry("Aya");
    EXPECT_EQ(none.key, "*");
    EXPECT_EQ(none.format, "%s");
    EXPECT_EQ(none.indent, 0);
    EXPECT_EQ(none.colour, 0xFFFFFFFFu);
    // The missing file was already looked for. Without this the file written below would not be
    // read.
    sc::ForgetNameEntries();
    // A record is 72 bytes: the key in the first 32, the format in the next 32, then the indent at
    // 64 and the colour at 68, four bytes each. Unused bytes stay zero, so both texts end in a
    // NUL.
    auto record = [](const std::string& key, const std::string& format, int32_t indent, uint32_t colour) {
        std::string r(72, '\0');
        r.replace(0, key.size(), key);
        r.replace(32, format.size(), format);
        r.replace(64, 4, reinterpret_cast<const char*>(&indent), 4);
        r.replace(68, 4, reinterpret_cast<const char*>(&colour), 4);
        return r;
    };
    // Four whole records and four stray bytes. The rest is too short for a record and must not
    // spoil the ones before it.
    Put("data/mainName.dat", record("*", "%s", 0, 0xFFFFFFFFu) + record("Aya", "[%s]", 2, 0xFFFF8080u) +
                                 record("Ruri", "%d%s", 0, 0xFF8080FFu) + record("Oni", "%s%s", 0, 1) +
                                 "tail");
    const sc::name_entry_t& aya = sc::GetNameEntry("Aya");
    EXPECT_EQ(aya.indent, 2);
    EXPECT_EQ(aya.colour, 0xFFFF8080u);
    EXPECT_EQ(sc::FormatSpeakerName(aya, "Aya"), "[Aya]");
    EXPECT_EQ(sc::GetNameEntry("aya").key, "*") << "keys compare exactly";
    // A null name gets the * record, like a name that is not listed.
    EXPECT_EQ(sc::GetNameEntry(nullptr).key, "*");
    // A format that does not take exactly one text shows the bare name.
    EXPECT_EQ(sc::FormatSpeakerName(sc::GetNameEntry("Ruri"), "Ruri"), "Ruri");
    EXPECT_EQ(sc::FormatSpeakerName(sc::GetNameEntry("Oni"), "Oni"), "Oni");
}

TEST_F(VoicesTest, PlayingVoicesListStopBeforeNextAndSkipping) {
    PutVoice("Me_1");
    PutVoice("Me_2");
    // Any nonzero wait would do; it has to be there for the voice to clear it.
    sc::SceneState().auto_wait_ms = 900;
    EXPECT_TRUE(sc::PlayVoice("Me_1", true));
    EXPECT_TRUE(sc::MessagePage().voice_started);
    EXPECT_EQ(sc::SceneState().auto_wait_ms, 0u) << "a voice clears the automatic wait";
    // The third argument marks a replay from the backlog, whose sound is listed with @@ before its
    // name. It joins the first voice and does not replace it.
    EXPECT_TRUE(sc::PlayVoice("Me_2", true, true));
    EXPECT_EQ(PlayingNames(), (std::vector<std::string>{"Me_1", "@@Me_2"}));
    // From here a new voice stops the earlier ones, so the list falls from two names to one. The
    // mark is cleared by hand to show that the new voice sets it, although stopping voices clears
    // it as well.
    sc::SetStopBeforeNext(true);
    sc::MessagePage().voice_started = false;
    EXPECT_TRUE(sc::PlayVoice("Me_1", false));
    EXPECT_EQ(PlayingNames(), std::vector<std::string>{"Me_1"});
    EXPECT_TRUE(sc::MessagePage().voice_started)
        << "stopping the page's earlier voices keeps the new one started";
    EXPECT_EQ(sc::PlayingVoices().front()->kind, 2);
    // While skipping an existing voice is not loaded; a missing one fails to load.
    quenlow::app::skip_mode = 1;
    // The answer is true although nothing new plays: the list keeps its one voice from before.
    EXPECT_TRUE(sc::PlayVoice("Me_2", true));
    EXPECT_EQ(sc::PlayingVoices().size(), 1u);
    quenlow::app::skip_mode = 0;
    EXPECT_FALSE(sc::PlayVoice("Me_missing", true));
    EXPECT_TRUE(sc::PlayVoice("*Me_2", true)) << "nothing to play is no failure";
    sc::StopAllVoices();
    EXPECT_TRUE(sc::PlayingVoices().empty());
    // Stopping everything also takes back the page's mark, so the page no longer counts as having
    // a voice.
    EXPECT_FALSE(sc::MessagePage().voice_started);
}

// The figures' lip sync reads how loud a voice came out of the last block mixed: a
// loud voice louder than a quiet one, nothing for a silent, stopped or unknown one.
TEST_F(VoicesTest, TheOutputLevelOfAPlayingVoice) {
    // A constant value over 4410 stereo frames, a tenth of a second. Without any wave form the
    // level depends on the amplitude alone.
    auto flat = [](int16_t value) { return std::vector<int16_t>(2 * 4410, value); };
    Put("voice/Me_loud.wav", sound_testing::MakeWav(2, 44100, 16, sound_testing::Samples16(flat(20000))));
    Put("voice/Me_soft.wav", sound_testing::MakeWav(2, 44100, 16, sound_testing::Samples16(flat(2000))));
    ASSERT_TRUE(sc::PlayVoice("Me_loud", false));
    // Started as a replay and so listed under @@Me_soft, but asked for below by its plain name.
    ASSERT_TRUE(sc::PlayVoice("Me_soft", false, true));
    EXPECT_EQ(sc::VoiceOutputLevel("Me_loud"), 0) << "nothing mixed yet";
    // Mixes 10 ms, a part of both voices, so that there is a last block to measure.
    Pull(441);
    const int32_t loud = sc::VoiceOutputLevel("Me_loud"), soft = sc::VoiceOutputLevel("Me_soft");
    // The amplitudes are ten to one. Asking for five to one leaves room for rounding and for the
    // way the level is measured.
    EXPECT_GT(loud, 5 * soft) << loud << " " << soft;
    EXPECT_GT(soft, 0) << "a backlog replay answers to the voice's own name";
    EXPECT_EQ(sc::VoiceOutputLevel("Me_other"), 0);
    // 441 + 8820 frames are more than the 4410 of either voice.
    Pull(8820);  // past their ends
    EXPECT_EQ(sc::VoiceOutputLevel("Me_loud"), 0);
}

// A named voice gives its length; no name gives how far the playing voices have got.
TEST_F(VoicesTest, VoiceLengthByNameOrThePlayPosition) {
    PutVoice("Me_1", 44100);
    PutVoice("Me_2", 22050);
    // 44100 frames at 44100 a second. The voice does not have to be playing for this; the file
    // gives the length.
    EXPECT_NEAR(sc::GetVoiceLength("Me_1"), 1.0, 1e-9);
    EXPECT_EQ(sc::GetVoiceLength("Me_missing"), 0.0);
    EXPECT_EQ(sc::GetVoiceLength(nullptr), 0.0) << "nothing plays";
    ASSERT_TRUE(sc::PlayVoice("Me_1", false));
    ASSERT_TRUE(sc::PlayVoice("Me_2", false));
    // A quarter of a second for both voices. Positions follow the mixed blocks, hence the
    // tolerance of 0.01.
    Pull(11025);
    EXPECT_NEAR(sc::GetVoiceLength(""), 0.25, 0.01);
    // 33075 frames in all, 0.75 s. The short voice ended at 22050, so the position now comes from
    // the long one.
    Pull(22050);
    EXPECT_NEAR(sc::GetVoiceLength(nullptr), 0.75, 0.01)
        << "the longer voice still plays; the short one ended";
}

TEST_F(VoicesTest, BackgroundChannelsRepeatOneAndShuffleSeveral) {
    for (const char* name : {"Mi_a", "Mi_b", "Mi_c"}) PutVoice(name);
    // With one candidate there is nothing to shuffle, and the same line has to start again each
    // time it ends.
    sc::BackVoicePlayer& one = sc::BackVoiceChannels()[1];
    one.candidates = {{"Mi_a", 100}};
    one.enabled = true;
    // Held here, so that a released voice's memory cannot come back as the next one's.
    std::vector<std::shared_ptr<DSSound>> seen;
    for (int round = 0; round < 3; ++round) {
        one.Update(0.5);
        ASSERT_TRUE(one.current) << round;
        EXPECT_EQ(one.current_name, "Mi_a");
        // Still 0.5 in the second and third round, not 1.0 or 1.5: the time starts over with each
        // new line.
        EXPECT_EQ(one.timer, 0.5);
        seen.push_back(one.current);
        one.current->Stop();  // the line has ended
    }
    EXPECT_NE(seen[0], seen[1]) << "each round plays the line anew";
    EXPECT_TRUE(seen[0]->destroyed()) << "the ended line is released";
    // Three candidates: each comes twice in a pass of six.
    sc::BackVoicePlayer& three = sc::BackVoiceChannels()[2];
    // All three names begin with Mi and so share one class; the scene voice further down depends
    // on that. The number beside each name is its volume.
    three.candidates = {{"Mi_a", 100}, {"Mi_b", 50}, {"Mi_c", 100}};
    three.enabled = true;
    // The order is random, so only the totals are compared. Six picks are exactly one pass; fewer
    // or more would not have to come out even.
    std::map<std::string, int> counts;
    for (int pick = 0; pick < 6; ++pick) {
        three.Update(0.5);
        ASSERT_TRUE(three.current);
        ++counts[three.current_name];
        if (three.current_name == "Mi_b") {
            EXPECT_EQ(three.current->percent, 50);
        }
        // The channel picks again only when its voice has ended, so each round ends it by hand.
        three.current->Stop();
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{{"Mi_a", 2}, {"Mi_b", 2}, {"Mi_c", 2}}));
    // A scene voice of the same class sends the channel's voice to fade out.
    three.Update(0.5);
    ASSERT_TRUE(three.current);
    // A full second, so it is certainly still playing when the channel is updated.
    PutVoice("Mi_scene", 44100);
    ASSERT_TRUE(sc::PlayVoice("Mi_scene", false));
    three.Update(0.5);
    // The voice is not cut off: it leaves current and moves to the fading list.
    EXPECT_FALSE(three.current);
    EXPECT_EQ(three.fading.size(), 1u);
    three.Clear();
    EXPECT_FALSE(three.enabled);
    EXPECT_TRUE(three.candidates.empty());
}

// ---- read marks -------------------------------------------------------------------------------------

TEST_F(VoicesTest, ReadTextsAreMarkedPerScriptAndSavedByteForByte) {
    // The answer is true for a text read for the first time. The script's name is compared without
    // its folder, its extension and its case, so all three calls mean the same script.
    EXPECT_TRUE(sc::MarkTextRead("ep01", 0));
    EXPECT_TRUE(sc::MarkTextRead("EP01", 9));
    EXPECT_FALSE(sc::MarkTextRead("script\\ep01.lua", 9)) << "the key is the base name, without case";
    EXPECT_FALSE(sc::IsPageUnread());
    EXPECT_TRUE(sc::ReadMarksDirty());
    ASSERT_TRUE(sc::SaveReadMarks(sc::ReadMarksPath().c_str()));
    // A count of 1, the name with its NUL, then 2 bytes of marks with one bit for each text. Text
    // 0 is bit 0 of the first byte, 0x01; text 9 is 9 / 8 = 1 and 9 % 8 = 1, so bit 1 of the
    // second byte, 0x02. The length 15 is given because the string contains NULs.
    EXPECT_EQ(ReadSave(900), std::string("\x01\x00\x00\x00"
                                         "ep01\x00"
                                         "\x02\x00\x00\x00\x01\x02",
                                         15));
    // A second run reads the file on its first mark.
    sc::ClearReadMarks();
    // False can only come from the saved file here, as the marks in memory were just cleared.
    EXPECT_FALSE(sc::MarkTextRead("Ep01", 0));
    EXPECT_TRUE(sc::MarkTextRead("ep02", 3));
    // A negative number is not marked and counts as not new.
    EXPECT_FALSE(sc::MarkTextRead("ep01", -1));
}

TEST_F(VoicesTest, DamagedReadTextFilesAreSetAsideAndMarkingStartsEmpty) {
    const std::string cases[] = {
        std::string("\x05\x00\x00\x00", 4),  // five records, no bytes
        std::string("\xFF\xFF\xFF\x7F", 4),  // a count far beyond the size
        std::string("\x01\x00\x00\x00"
                    "ep01",
                    8),  // no NUL after the name
        std::string("\x01\x00\x00\x00"
                    "ep01\x00\x10\x00\x00\x00\x01",
                    14),             // 16 bytes announced, 1 there
        std::string("\x01\x00", 2),  // the count cut
    };
    for (const std::string& bytes : cases) {
        // Forgets the marks of the round before, so that the next mark reads the damaged file.
        sc::ClearReadMarks();
        const std::string path = SaveFile(900);
        sandbox_.WriteFile(path, bytes);
        ClearLog();
        // True shows that nothing was taken over from the damaged file, not even from the case
        // that holds a beginning of marks for ep01.
        EXPECT_TRUE(sc::MarkTextRead("ep01", 0)) << bytes.size();
        EXPECT_FALSE(sc::MarkTextRead("ep01", 0)) << "marking goes on in memory";
        EXPECT_TRUE(sandbox_.Exists(path + ".bad"));
        EXPECT_NE(Log().find("[ReadMarks]"), std::string::npos);
    }
}

TEST_F(VoicesTest, UnreadPagesStopSkippingUnlessUnseenPagesMaySkip) {
    sc::SceneState().skip_requested = 1;
    // Text 1 is new, so marking it withdraws the request. The same call a moment later finds it
    // read and leaves the request alone.
    sc::MarkTextRead("ep01", 1);
    EXPECT_EQ(sc::SceneState().skip_requested, 0);
    sc::SceneState().skip_requested = 1;
    sc::MarkTextRead("ep01", 1);
    EXPECT_EQ(sc::SceneState().skip_requested, 1) << "a read page lets skipping run";
    // With this setting even a new text does not end the skipping.
    sc::settings::msg_skip_unseen = 1;
    sc::MarkTextRead("ep01", 2);
    EXPECT_EQ(sc::SceneState().skip_requested, 1);
    // The skip switch refuses on an unread page while unseen pages may not be skipped.
    sc::settings::msg_skip_unseen = 0;
    sc::SceneState().skip_requested = 0;
    // The switch goes by the last text marked. Text 3 is new at this point and the switch does
    // nothing; marked a second time it is read, and the switch works.
    sc::MarkTextRead("ep01", 3);
    sc::ToggleSkipMode();
    EXPECT_EQ(sc::SceneState().skip_requested, 0);
    sc::MarkTextRead("ep01", 3);
    sc::ToggleSkipMode();
    EXPECT_EQ(sc::SceneState().skip_requested, 1);
    EXPECT_EQ(quenlow::app::skip_mode, 1);
}

TEST_F(VoicesTest, TakenChoicesAreWrittenOnceEach) {
    // The file is there directly after the mark, with no separate save call as the read texts
    // need.
    EXPECT_TRUE(sc::MarkChoiceTaken("ep01", 1, 2));
    const std::string once = ReadSave(901);
    // After the name come 2 lists, for choices 0 and 1. Choice 0 has no entries; choice 1 has one
    // entry, the option 2. That is 4 + 5 + 4 + 4 + 8 = 25 bytes.
    EXPECT_EQ(once, std::string("\x01\x00\x00\x00"
                                "ep01\x00"
                                "\x02\x00\x00\x00"
                                "\x00\x00\x00\x00"
                                "\x01\x00\x00\x00\x02\x00\x00\x00",
                                25));
    const std::string path = SaveFile(901);
    // The file is replaced with something no save would produce, so any write would be noticed.
    sandbox_.WriteFile(path, "x");
    EXPECT_FALSE(sc::MarkChoiceTaken("EP01", 1, 2));
    EXPECT_EQ(ReadSave(901), "x") << "a choice taken before writes nothing";
    EXPECT_FALSE(sc::MarkChoiceTaken("ep01", -1, 0));
    sc::ClearChoiceMarks();
    sandbox_.WriteFile(path, once);
    // The marks in memory are empty, so this first mark has to read the file before it adds its
    // own. If it did not, choice 1 with option 2 would be new again on the next line.
    EXPECT_TRUE(sc::MarkChoiceTaken("ep01", 3, 0));
    EXPECT_FALSE(sc::MarkChoiceTaken("ep01", 1, 2)) << "the file was read first";
}

// The activation's pause stops the scene's looping sounds and starts them looping again.
TEST_F(VoicesTest, ThePauseStopsTheScenesLoopingSoundsAndResumesThem) {
    Put("sound/rain.wav", sound_testing::MakeWav(
                              2, 44100, 16, sound_testing::Samples16(sound_testing::PatternFrames(4096, 1))));
    sc::PlaySceneSound("rain", "rain", 100, 1);
    ASSERT_NE(DirectSound::FindSound("rain"), nullptr);
    // Looks the sound up by name on each call, so a sound that was removed instead of paused would
    // show as 0.
    const auto status = [] {
        const auto sound = DirectSound::FindSound("rain");
        return sound ? sound->GetStatus() : 0u;
    };
    constexpr uint32_t kLooping = platform::sound::kStatusPlaying | platform::sound::kStatusLooping;
    // Both bits are needed: a sound resumed without looping would play once and stop, and the last
    // check would catch it.
    EXPECT_EQ(status() & kLooping, kLooping);
    PauseLoopingSounds(true);
    EXPECT_EQ(status() & platform::sound::kStatusPlaying, 0u);
    PauseLoopingSounds(false);
    EXPECT_EQ(status() & kLooping, kLooping);
    sc::StopSceneSound("");
}

// A script's sound takes the name the script gives it, not its file's: that name
// stops it.
TEST_F(VoicesTest, AScriptsSoundIsStoppedByTheNameItWasGiven) {
    Put("sound/rain.wav", sound_testing::MakeWav(
                              2, 44100, 16, sound_testing::Samples16(sound_testing::PatternFrames(4096, 1))));
    // The functions are added before the API is opened on the new Lua state, in the same order as
    // in the other test with scripts.
    quenlow::battle::add_script_functions(sc::SceneScriptFunctions());
    lua_State* L = luaL_newstate();
    OpenScriptApi(L);
    // The file rain plays under the name storm. Stopping rain must raise no error and must leave
    // the sound alone.
    ASSERT_EQ(luaL_dostring(L, "_playsound('rain', 'storm', 100, 1) _stopsound('rain')"), 0)
        << lua_tostring(L, -1);
    EXPECT_NE(DirectSound::FindSound("storm"), nullptr) << "its file's name stops nothing";
    ASSERT_EQ(luaL_dostring(L, "_stopsound('storm')"), 0) << lua_tostring(L, -1);
    EXPECT_EQ(DirectSound::FindSound("storm"), nullptr);
    lua_close(L);
    // The list of script functions is shared by the whole process and would otherwise reach the
    // next test.
    quenlow::battle::clear_script_functions();
}

// The scripts fade the playing voices toward a share of the voice level; the play
// position stands for "*", and every speaker class may play its voices again.
TEST_F(VoicesTest, ScriptsFadeThePlayingVoices) {
    PutVoice("Me_1", 44100);
    ASSERT_TRUE(sc::PlayVoice("Me_1", false));
    quenlow::battle::add_script_functions(sc::SystemScriptFunctions());
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    OpenScriptApi(L);
    const int32_t level = sc::CurrentVoiceLevel();
    // The sound none does not exist, and fading it must not end the script: the two results after
    // it would be missing.
    ASSERT_EQ(luaL_dostring(L,
                            "_fadevoice(50, 1.0) _fadesound('none', 10, 1) "
                            "return _getvoicetime('*'), _is_onceplayvoice('Me_1')"),
              0)
        << lua_tostring(L, -1);
    EXPECT_EQ(lua_tonumber(L, -2), 0.0) << "the position of the voice just started";
    EXPECT_TRUE(lua_toboolean(L, -1));
    ASSERT_EQ(sc::PlayingVoices().size(), 1u);
    const DSSound& voice = *sc::PlayingVoices().front();
    // The share is set at once, while the volume itself moves there in steps.
    EXPECT_EQ(voice.percent, 50);
    // The target is counted from -10000, which is silence in DirectSound's hundredths of a
    // decibel. At a voice level of 10000 a share of 50 would give 5000 - 10000 = -5000.
    EXPECT_EQ(ds_sound_test_access_t::fade_target(voice), 50 * level / 100 - 10000);
    // Nothing has been mixed since the fade was asked for, so its steps still lie ahead.
    EXPECT_GT(ds_sound_test_access_t::fade_steps_left(voice), 0);
    lua_close(L);
    quenlow::battle::clear_script_functions();
}

}  // namespace voices_test
