/*
 * Plays character voices at a volume chosen by the speaker's class, which is found from the first
 * letters of the voice name. GetSpeakerVoiceVolume turns a name into a percentage, LoadVoice turns
 * that into a sound buffer, and both scene voices and background channels start from there. Scene
 * voices collect in one shared list until StopAllVoices, while each background channel owns its
 * current voice and the ones fading out, and yields to scene voices. Class volumes and switches
 * live in the shared SpeakerVoiceTable and come from the registry. The speaker name table is read
 * from a data file on first use.
 */
#include "scenario/message/speaker_voices.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>

#include "olib/checked_format.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/registry_settings.h"
#include "olib/start_globals.h"
#include "olib/xorshift.h"
#include "platform/sound/types.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_page.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/volume_settings.h"

namespace quenlow::scenario {

namespace speaker_voices_local {

constexpr const char* kVoiceKey = "voice";
// Flag bits above the 16-bit volume in a class word: the class itself switched off, and its male
// or female switch off. Either one silences the class.
constexpr uint32_t kClassOff = 0x10000u, kSexOff = 0x20000u;
constexpr int32_t kVoiceKind = 2;
constexpr uint32_t kVoiceBufferFlags = 0x80u;
constexpr int32_t kFileVoice = 11, kFileData = 5;
constexpr size_t kNameRecordSize = 72;

// `prefix` is matched against voice names, `name` is the registry value, and `number` is the
// control id that SetSpeakerVoice looks for.
struct speaker_class_t {
    int32_t number;
    bool female;
    const char* prefix;
    const char* name;
};
// The classes, then the row every name without a class prefix uses.
constexpr speaker_class_t kClasses[] = {
    {1191, false, "Me", "MENS"},
    {1061, true, "Mi", "SELVIE"},
    {1192, true, "La", "LADIES"},
    {0, false, nullptr, nullptr},
};
// Also the index of the last row. Loops stop before it because its prefix and name are null.
constexpr int kClassCount = 3;

// The class state is the process-wide speaker table, shared with the settings
// sheet's voice page: what the player changes there applies to the next voice.
static_assert(std::size(kClasses) == std::tuple_size_v<decltype(SpeakerVoiceTable)>);

// `playing` holds finished voices too, until StopAllVoices; that is why the queries test IsPlaying
// on each entry.
struct voices_state_t {
    std::map<int32_t, std::string> remembered;
    bool remembered_read = false;
    std::vector<std::shared_ptr<DSSound>> playing;
    bool stop_before_next = false;
    int32_t current_level = 10000;
    std::vector<name_entry_t> names;
    bool names_read = false;
    std::map<int32_t, BackVoicePlayer> channels;
};

voices_state_t& Voices() {
    static voices_state_t state;
    return state;
}

// A switch or class value; `fallback` when absent or not a DWORD.
uint32_t ReadVoiceDword(const char* name, uint32_t fallback) {
    uint32_t value = fallback;
    return ReadStrictDword(kVoiceKey, name, &value) ? value : fallback;
}

// Letter case is ignored, so "me_01" is class 0 and "Mi_01" class 1; a name matching no prefix
// gives 3.
int ClassOf(const char* name) {
    for (int i = 0; i < kClassCount; ++i) {
        const size_t n = std::strlen(kClasses[i].prefix);
        if (strncasecmp(name, kClasses[i].prefix, n) == 0) return i;
    }
    return kClassCount;
}

void ReadRememberedNames(voices_state_t& v) {
    if (v.remembered_read) return;
    // Set before reading, so an absent value is not looked up again until ResetVoiceClasses.
    v.remembered_read = true;
    for (int i = 0; i < kClassCount; ++i) {
        // One zeroed byte more than is read, so the text ends even when the value fills all 1024
        // bytes.
        char buffer[1025] = {};
        uint32_t size = 0;
        const std::string value_name = std::string("S_") + kClasses[i].name;
        if (ReadRegistryValue(kVoiceKey, value_name.c_str(), buffer, 1024, &size) && size > 0 && buffer[0])
            v.remembered[i] = std::string(buffer, strnlen(buffer, size));
    }
}

void LoadNames(voices_state_t& v) {
    // Runs once until ForgetNameEntries, whether or not the file could be loaded.
    if (v.names_read) return;
    v.names_read = true;
    uint32_t size = 0;
    const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, kFileData, "mainName") : nullptr;
    local_block_t data = path ? LoadFileToMemoryA(path, &size, 0) : local_block_t();
    if (data) {
        // A record is a 32-byte key, a 32-byte format, then indent and colour of 4 bytes each. An
        // incomplete tail is ignored: 150 bytes give two records. strnlen is needed because a full
        // text field has no terminator.
        for (size_t at = 0; at + kNameRecordSize <= size; at += kNameRecordSize) {
            const char* record = reinterpret_cast<const char*>(data.get() + at);
            name_entry_t entry;
            entry.key.assign(record, strnlen(record, 32));
            entry.format.assign(record + 32, strnlen(record + 32, 32));
            std::memcpy(&entry.indent, record + 64, 4);
            std::memcpy(&entry.colour, record + 68, 4);
            v.names.push_back(std::move(entry));
        }
    }
    // Guarantees at least one entry, which GetNameEntry relies on when it returns the front.
    if (v.names.empty()) v.names.push_back({"*", "%s", 0, 0xFFFFFFFFu});
}

// The attenuation of the voice level scaled by a percentage below 100.
int32_t ScaledAttenuation(int32_t level, int32_t percent) {
    // Level 10000 means no attenuation; level 9000 at 100 percent gives -1000.
    int32_t attenuation = level - 10000;
    if (percent < 100) attenuation = AttenuationToVolume(attenuation, percent / 100.0);
    return attenuation;
}

void ClearAutoWait() {
    scene_state_t& s = SceneState();
    s.auto_wait_ms = 0;
    // A state of 0 is left alone, so clearing does not start a wait that was not running.
    if (s.timed_wait_state != 0) s.timed_wait_state = -1;
    s.timed_wait_until = 0.0;
}

bool IsPlaying(const std::shared_ptr<DSSound>& sound) {
    return sound && !sound->destroyed() && (sound->GetStatus() & platform::sound::kStatusPlaying) != 0;
}

void ReleaseSound(std::shared_ptr<DSSound>& sound) {
    // The buffer is released explicitly, even if other references remain, but not when it is
    // already destroyed.
    if (sound && !sound->destroyed()) sound->Release();
    sound.reset();
}

// The program's xorshift128 step on a channel's own state.
struct channel_engine_t {
    using result_type = uint32_t;
    static constexpr int bits = 32;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    // A pointer, not a copy: each draw advances the channel's own state, so the next shuffle
    // continues the sequence.
    xorshift128_state_t* s;
    result_type operator()() { return xorshift128_step(*s); }
};

}  // namespace speaker_voices_local

using namespace speaker_voices_local;

// ---- speaker classes --------------------------------------------------------------------------------

int32_t GetSpeakerVoiceVolume(const char* name, bool remember) {
    // The order of tests matters: an empty name is silent, and a name starting with '_' gets full
    // volume before any class state is read, changed or remembered.
    if (!name || !*name) return 0;
    if (name[0] == '_') return 100;
    voices_state_t& v = Voices();
    const int index = ClassOf(name);
    if (remember) {
        // The stored names are read first; read later, they would overwrite the name set here.
        ReadRememberedNames(v);
        v.remembered[index] = name;
    }
    speaker_voice_entry_t& c = SpeakerVoiceTable[index];
    // First use of a class without a stored value: the word becomes 100 and is written back, with
    // the off flag added when the male or female switch is 0. For a female class switched off that
    // is 0x20064. The last row counts as male and uses the empty value name.
    if (c.noStoredValue) {
        c.noStoredValue = 0;
        c.voiceWord = 100;
        if (ReadVoiceDword(kClasses[index].female ? "female" : "male", 1) == 0) c.voiceWord |= kSexOff;
        WriteRegistryDword(c.voiceWord, kVoiceKey, kClasses[index].name ? kClasses[index].name : "");
    }
    if (sound::volume_settings().voice_level == 0 || name[0] == '*' || (c.voiceWord & (kClassOff | kSexOff)))
        return 0;
    // The low word is taken as signed, so it can be negative; LoadVoice treats that as silent,
    // like 0.
    return static_cast<int16_t>(c.voiceWord & 0xFFFFu);
}

void LoadVoiceSwitches() {
    // From the start values: the table then holds what the registry holds.
    ResetVoiceClasses();
    const bool male = ReadVoiceDword("male", 1) != 0, female = ReadVoiceDword("female", 1) != 0;
    for (int i = 0; i < kClassCount; ++i) {
        speaker_voice_entry_t& c = SpeakerVoiceTable[i];
        uint32_t value = 0;
        if (ReadStrictDword(kVoiceKey, kClasses[i].name, &value)) {
            c.voiceWord = value;
            c.noStoredValue = 0;
        } else {
            // Leaves it to GetSpeakerVoiceVolume to create the value when a voice of this class is
            // first asked for.
            c.noStoredValue = 1;
        }
        const bool on = kClasses[i].female ? female : male;
        // The male and female switches override the flag in the stored word, in both directions.
        c.voiceWord = on ? (c.voiceWord & ~kSexOff) : (c.voiceWord | kSexOff);
    }
}

void SetSpeakerVoice(int32_t control_id, int32_t volume, bool on) {
    const bool male = ReadVoiceDword("male", 1) != 0, female = ReadVoiceDword("female", 1) != 0;
    for (int i = 0; i < kClassCount; ++i) {
        if (kClasses[i].number != control_id) continue;
        uint32_t& word = SpeakerVoiceTable[i].voiceWord;
        // Clears the old volume and both off flags but keeps the other bits; the flags are then
        // built again. Volume 80 with `on` false and the class's male or female switch on gives
        // 0x10050. Only the table changes here, not the registry.
        word = (word & ~0xFFFFu & ~(kClassOff | kSexOff)) | static_cast<uint32_t>(std::clamp(volume, 0, 100));
        if (!on) word |= kClassOff;
        if (!(kClasses[i].female ? female : male)) word |= kSexOff;
    }
}

void ApplyVoiceSwitch(int32_t control_id, bool ticked) {
    // The volume the player set for the class stays when it is switched.
    for (int i = 0; i < kClassCount; ++i)
        if (kClasses[i].number == control_id)
            SetSpeakerVoice(control_id, static_cast<int16_t>(SpeakerVoiceTable[i].voiceWord & 0xFFFFu),
                            ticked);
}

std::string RememberedVoiceName(int32_t class_index) {
    voices_state_t& v = Voices();
    ReadRememberedNames(v);
    auto it = v.remembered.find(class_index);
    return it == v.remembered.end() ? std::string() : it->second;
}

// Besides the class words this forgets the remembered names, so the next use reads them from the
// registry again.
void ResetVoiceClasses() {
    voices_state_t& v = Voices();
    for (speaker_voice_entry_t& c : SpeakerVoiceTable) c = {1, 100};
    v.remembered.clear();
    v.remembered_read = false;
}

// ---- names file -----------------------------------------------------------------------------------------

const name_entry_t& GetNameEntry(const char* name) {
    // Entry 0 is the default and is not compared, so the search starts at 1. Keys must match
    // exactly, including case. The reference is valid until ForgetNameEntries empties the table.
    voices_state_t& v = Voices();
    LoadNames(v);
    if (name)
        for (size_t i = 1; i < v.names.size(); ++i)
            if (v.names[i].key == name) return v.names[i];
    return v.names.front();
}

std::string FormatSpeakerName(const name_entry_t& entry, const std::string& name) {
    std::string out;
    // The format comes from the data file and is held to one string argument; a format that fails
    // the check shows the plain name.
    if (!checked_format(out, entry.format.c_str(), "s", name.c_str())) return name;
    return out;
}

void ForgetNameEntries() {
    Voices().names.clear();
    Voices().names_read = false;
}

// ---- scene voices ---------------------------------------------------------------------------------------

int32_t LoadVoice(const char* name, bool remember, std::shared_ptr<DSSound>* sound, int32_t* volume) {
    // Three outcomes: a negative result is a failure, 0 with an empty sound means the voice is
    // meant to stay silent, and otherwise the sound is ready to play. Callers must test the
    // pointer as well as the result.
    sound->reset();
    *volume = GetSpeakerVoiceVolume(name, remember);
    if (*volume <= 0) return 0;
    const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, kFileVoice, name) : nullptr;
    // While skipping, an existing file is passed over without being loaded; a file that is not
    // found goes on to the create call below.
    if (SkipEffective() && path && FileExistsA(path, nullptr, nullptr)) return 0;
    const float gain = sound::volume_settings().voice_power ? 2.0f : 1.0f;
    if (!DirectSound::Exists() || !path) return static_cast<int32_t>(0x80004005u);
    const auto result =
        static_cast<int32_t>(DirectSound::CreateWaveBuffer(path, sound, kVoiceBufferFlags, 0, gain));
    if (result < 0) sound->reset();
    return result;
}

bool PlayVoice(const char* name, bool remember, bool replay) {
    voices_state_t& v = Voices();
    // Set even when the voice turns out silent or fails to load, so AccumulateAutoWait counts the
    // text's length instead of taking the no-voice shortcut.
    MessagePage().voice_started = true;
    std::shared_ptr<DSSound> sound;
    int32_t percent = 0;
    if (LoadVoice(name, remember, &sound, &percent) < 0) return false;
    if (!sound) return true;
    // Reached only with a loaded sound, so a silent or failing voice neither cuts off the earlier
    // ones nor uses up the stop request.
    if (v.stop_before_next) {
        // The page's earlier voices stop; the one starting now still counts as started.
        StopAllVoices();
        MessagePage().voice_started = true;
    }
    sound->kind = kVoiceKind;
    // The "@@" prefix tells a replayed voice from the original; VoiceOutputLevel accepts both
    // forms.
    const std::string sound_name = replay ? std::string("@@") + name : std::string(name);
    sound->SetName(sound_name.c_str());
    sound->percent = percent;
    const int32_t level = sound::volume_settings().voice_level;
    const int32_t attenuation = ScaledAttenuation(level, percent);
    v.current_level = percent < 100 ? attenuation + 10000 : level;
    sound->SetVolume(attenuation);
    sound->Play(0);
    ClearAutoWait();
    v.playing.push_back(std::move(sound));
    return true;
}

// Also cancels a pending stop request and clears voice_started, which PlayVoice therefore sets
// again.
void StopAllVoices() {
    voices_state_t& v = Voices();
    for (auto& sound : v.playing) ReleaseSound(sound);
    v.playing.clear();
    MessagePage().voice_started = false;
    v.stop_before_next = false;
}

double LongestVoiceRemaining() {
    double longest = 0.0;
    for (const auto& voice : Voices().playing) {
        double left = 0.0;
        // A result of 0 is success; a voice that cannot report its time is left out.
        if (IsPlaying(voice) && voice->GetRemaining(&left) == 0) longest = std::max(longest, left);
    }
    return longest;
}

double GetVoiceLength(const char* name) {
    if (!name || !*name) {
        // How far the voices have got: the furthest play position among those playing.
        double furthest = 0.0;
        for (const auto& voice : Voices().playing) {
            double length = 0.0, left = 0.0;
            if (!IsPlaying(voice) || voice->GetDuration(&length) != 0 || voice->GetRemaining(&left) != 0)
                continue;
            // A voice 5 seconds long with 3 left has got 2 seconds far.
            furthest = std::max(furthest, length - left);
        }
        return furthest;
    }
    // With a name the file is loaded only to be measured and is never played. A silent class or a
    // skipped voice gives 0, and the name is remembered for its class as in playback.
    std::shared_ptr<DSSound> sound;
    int32_t volume = 0;
    if (LoadVoice(name, true, &sound, &volume) < 0 || !sound) return 0.0;
    double seconds = 0.0;
    sound->GetDuration(&seconds);
    ReleaseSound(sound);
    return seconds;
}

int32_t VoiceOutputLevel(const std::string& name) {
    int32_t level = 0;
    for (const auto& voice : Voices().playing) {
        const std::string shown = voice->name().value_or("");
        if (shown == name || shown == "@@" + name) level = std::max(level, voice->OutputLevel());
    }
    return level;
}

// Finished voices can still be in the list, so a reader must test each one's status.
const std::vector<std::shared_ptr<DSSound>>& PlayingVoices() {
    return Voices().playing;
}

bool AnyVoicePlaying() {
    const auto& playing = Voices().playing;
    return std::any_of(playing.begin(), playing.end(), IsPlaying);
}

void SetStopBeforeNext(bool on) {
    Voices().stop_before_next = on;
}

int32_t CurrentVoiceLevel() {
    return Voices().current_level;
}

// ---- background voices ---------------------------------------------------------------------------------

BackVoicePlayer::BackVoicePlayer() {
    // Each channel seeds its own generator, so its shuffles do not depend on the other channels.
    random_seed_t seed;
    SeedRandomGenerator(seed);
    random = {seed[0], seed[1], seed[2], seed[3]};
}

void BackVoicePlayer::Clear() {
    // The voice is handed to the fade list instead of being cut off. Update goes on fading it
    // although the channel is disabled. The bag is emptied along with the candidates because it
    // holds indexes into them.
    if (current) fading.emplace_back(std::move(current), 1.0);
    current.reset();
    enabled = false;
    bag.clear();
    candidates.clear();
}

void BackVoicePlayer::Update(double step) {
    const int32_t level = settings::back_voice_level;
    // 1. Fading voices lose their level over half a second.
    for (auto it = fading.begin(); it != fading.end();) {
        std::shared_ptr<DSSound>& voice = it->first;
        if (!IsPlaying(voice)) {
            ReleaseSound(voice);
            it = fading.erase(it);
            continue;
        }
        // The factor starts at 1, so a step of 0.1 takes away 0.2 and five steps end the fade. It
        // multiplies the voice's own percentage: 0.6 at 50 percent plays at 0.3.
        it->second -= 2.0 * step;
        const double factor = it->second * voice->percent / 100.0;
        if (factor > 0.0) {
            voice->SetVolume(AttenuationToVolume(level - 10000, factor));
            ++it;
        } else {
            voice->Stop();
            ReleaseSound(voice);
            it = fading.erase(it);
        }
    }
    // 2. Every half second the channel checks its voice.
    if (timer >= 0.0) timer -= step;
    // The fades above run before this return, so they finish on an idle channel as well. A timer
    // that is already negative is not counted down and lets the check run at once.
    if (timer > 0.0 || !(current || enabled)) return;
    timer = 0.5;
    for (const auto& scene : PlayingVoices()) {
        if (!IsPlaying(scene)) continue;
        const std::string scene_name = scene->name().value_or("");
        const int c = scene_name.empty() ? kClassCount : ClassOf(scene_name.c_str());
        // A scene voice without a class prefix yields to nothing and quiets the channel whatever
        // it plays; otherwise the class must match the channel's last voice name. That name
        // outlives a fade, so the channel stays quiet while the scene voice goes on.
        const bool same = c == kClassCount || strncasecmp(current_name.c_str(), kClasses[c].prefix,
                                                          std::strlen(kClasses[c].prefix)) == 0;
        if (same) {
            if (current) fading.emplace_back(std::move(current), 1.0);
            current.reset();
            return;
        }
    }
    if (current) {
        if (IsPlaying(current)) {
            // A voice still playing is left to finish unless background voices were muted
            // meanwhile, in which case it fades out.
            if (!settings::back_mute) return;
            fading.emplace_back(std::move(current), 1.0);
            current.reset();
        } else {
            ReleaseSound(current);
            // With the name cleared, only a scene voice without a class prefix can hold the
            // channel back.
            current_name.clear();
        }
    }
    if (!enabled || settings::back_mute || candidates.empty()) return;
    channel_engine_t engine{&random};
    // A candidate that is silent or fails to load costs one try, so the loop ends even when none
    // can play.
    for (size_t tries = 0; tries < candidates.size(); ++tries) {
        size_t chosen = 0;
        if (candidates.size() > 1) {
            // The bag holds each index twice before the shuffle: three candidates fill it with six
            // draws, so each comes up exactly twice before a refill, though the same one may come
            // twice in a row.
            if (bag.empty()) {
                for (int twice = 0; twice < 2; ++twice)
                    for (size_t i = 0; i < candidates.size(); ++i) bag.push_back(i);
                Xorshift::shuffle_targets(bag.begin(), bag.end(), engine);
            }
            chosen = bag.back();
            bag.pop_back();
        }
        const auto& [name, volume] = candidates[chosen];
        std::shared_ptr<DSSound> voice;
        int32_t percent = 0;
        // The class volume also depends on the scene voice level, so a scene level of 0 silences
        // background voices too.
        if (LoadVoice(name.c_str(), true, &voice, &percent) < 0 || !voice) continue;
        // Candidate volume 80 with class volume 50 gives 40 percent.
        voice->percent = std::min(100, volume * percent / 100);
        ReleaseSound(current);
        current = voice;
        current_name = name;
        voice->kind = kVoiceKind;
        voice->SetName(name.c_str());
        // Uses the background level, and the voice is not added to the scene list, so the scene
        // voice queries do not see it.
        voice->SetVolume(ScaledAttenuation(level, voice->percent));
        voice->Play(0);
        return;
    }
    // No candidate could be played, so the next attempt waits 5 seconds instead of half a second.
    timer = 5.0;
}

std::map<int32_t, BackVoicePlayer>& BackVoiceChannels() {
    return Voices().channels;
}

void WakeBackVoiceChannels() {
    // The value is just below zero, so the next Update of a channel skips the countdown and checks
    // its voice at once, however long the timer had left.
    for (auto& [number, channel] : Voices().channels) channel.timer = -2.2250738585072014e-308;
}

void UpdateBackVoiceChannels(double step) {
    for (auto& [number, channel] : Voices().channels) channel.Update(step);
}

}  // namespace quenlow::scenario
