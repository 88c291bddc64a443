// Speakers and their voices. A scenario voice file is named after its speaker: the
// first letters say which speaker class it belongs to, and the class decides whether
// and how loud it plays (the user switches classes, and the male and female voices
// as a whole, off under the registry key "voice"). The scene's voices are kept in a
// list while they play; background voice channels keep a stream of voice lines drawn
// at random from a list. The names file "mainName.dat" says how a speaker's name is
// shown. Battle and camp voices ask the same volume question through the sound
// cache's speaker lookup, which the scene player installs.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "olib/xorshift.h"

class DSSound;

namespace quenlow::scenario {

// ---- speaker classes ----------------------------------------------------------------------------
// The volume in percent a voice plays at; 0 when it is not to be played. With
// `remember` the name is kept as the last voice heard of its class.
int32_t GetSpeakerVoiceVolume(const char* name, bool remember);
// The registry's switches and class values, read at start-up over the start values
// (`ResetVoiceClasses`).
void LoadVoiceSwitches();
// The settings page's class check box (by the class's control id) changed; the
// class keeps its volume.
void ApplyVoiceSwitch(int32_t control_id, bool ticked);
// The settings page's volume and switch of a class (volume clamped to 0..100); the
// cast bit follows the stored "male" or "female" switch.
void SetSpeakerVoice(int32_t control_id, int32_t volume, bool on);
// The last voice name remembered for a class (0..3); empty when none.
std::string RememberedVoiceName(int32_t class_index);
// Every class back to "not read yet" and the remembered names forgotten.
void ResetVoiceClasses();

// ---- names file -----------------------------------------------------------------------------------
struct name_entry_t {
    std::string key;
    std::string format;
    int32_t indent = 0;
    uint32_t colour = 0xFFFFFFFFu;
};
// The record whose key is exactly `name` (records from the second on), else the first.
const name_entry_t& GetNameEntry(const char* name);
// The record's format applied to the name; the bare name when the format does not
// take exactly one text.
std::string FormatSpeakerName(const name_entry_t& entry, const std::string& name);
// Forgets the records so that the next use reads the file again (tests).
void ForgetNameEntries();

// ---- scene voices ---------------------------------------------------------------------------------
// Loads a voice at its speaker's volume: 0 with no sound when nothing is to be played
// (volume 0, or skipping while the file exists), a negative code when it cannot be made.
int32_t LoadVoice(const char* name, bool remember, std::shared_ptr<DSSound>* sound, int32_t* volume);
// Plays a voice once and lists it; `replay` names it "@@<name>" (the backlog's
// replays). False only when the voice could not be made.
bool PlayVoice(const char* name, bool remember, bool replay = false);
// Releases every listed voice and clears the started and stop-before-next marks.
void StopAllVoices();
// The length in seconds of the named voice (0.0 when it cannot be loaded); without a
// name, the furthest play position among the listed voices still playing (0.0 none).
double GetVoiceLength(const char* name);
// The longest time left of the voices playing, in seconds (0 when none plays): how
// long quitting waits for a farewell voice.
double LongestVoiceRemaining();
const std::vector<std::shared_ptr<DSSound>>& PlayingVoices();
// How loud the listed voice of that name (or its backlog replay) comes out now,
// 0..32767: the figures' lip sync reads it.
int32_t VoiceOutputLevel(const std::string& name);
// True while some listed voice still plays.
bool AnyVoicePlaying();
// The next voice played stops the listed ones first.
void SetStopBeforeNext(bool on);
// The voice level the last voice was set to (0..10000).
int32_t CurrentVoiceLevel();

// ---- background voices ---------------------------------------------------------------------------
struct BackVoicePlayer {
    std::vector<std::pair<std::string, int32_t>> candidates;  // voice name, volume percent
    std::vector<size_t> bag;                                  // indices into candidates, drawn from the back
    xorshift128_state_t random{};
    std::shared_ptr<DSSound> current;
    std::string current_name;
    std::deque<std::pair<std::shared_ptr<DSSound>, double>> fading;  // voice, level 1.0 .. 0
    bool enabled = false;
    double timer = 0.0;

    BackVoicePlayer();
    void Clear();
    void Update(double step);
};
// The channels by number.
std::map<int32_t, BackVoicePlayer>& BackVoiceChannels();
// Every channel's next update checks its voice at once.
void WakeBackVoiceChannels();
void UpdateBackVoiceChannels(double step);

}  // namespace quenlow::scenario
