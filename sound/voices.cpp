/*
 * Resolves voice keys to table records and starts their files. play_voice and play_random_voice
 * both end in play_voice_record, which tests audibility and then draws among the record's files. A
 * null buffer means that nothing started, and play_random_voice takes it as the cue to try its
 * next record. The random engine and the category priorities are shared by the whole process.
 */
#include "sound/voices.h"

#include <algorithm>
#include <cstring>

#include "data/record_tables.h"
#include "olib/start_globals.h"
#include "olib/xorshift.h"
#include "sound/volume_settings.h"

namespace quenlow::sound {

namespace {

// Main file, first alternate, second alternate; the last field ends at 32 + 12 = 44, the size of a
// record.
constexpr size_t kFileOffsets[3] = {8, 20, 32};
constexpr size_t kFileBytes = 12;

// A file name of a record played: '*' selects a sound effect file.
std::shared_ptr<buffer_t> play_record_file(std::string_view file, int32_t speaker_flag, float volume,
                                           float pan) {
    int32_t kind = kKindVoice;
    if (!file.empty() && file.front() == '*') {
        kind = kKindSound;
        file.remove_prefix(1);
    }
    const std::string name(file);
    return play_voice_file(kind, name.c_str(), speaker_flag, volume, pan);
}

int32_t category_priority(uint32_t category) {
    // A category beyond the table gets priority 0, the same as one without a priority record.
    return category < voiceShuffleOrder.size() ? static_cast<int32_t>(voiceShuffleOrder[category]) : 0;
}

void fill_category_priorities() {
    uint32_t largest = 0;
    for (const voiceinf_t& record : btVoice) largest = std::max(largest, voice_record_id(record) >> 24);
    voiceShuffleOrder.assign(largest + 1, 0);
    for (const voiceinf_t& record : btVoice) {
        const uint32_t id = voice_record_id(record);
        // Only records whose line number is 0 set a category's priority. The sub-number is not
        // tested, so the last such record of a category wins. Negative priorities survive the
        // unsigned storage because category_priority casts them back.
        if ((id & 0xFFFF) == 0)
            voiceShuffleOrder[id >> 24] =
                static_cast<uint32_t>(static_cast<int32_t>(voice_record_priority(record)));
    }
}

random_voice_result_t result_of(const voiceinf_t& record, std::shared_ptr<buffer_t> buffer) {
    const uint32_t id = voice_record_id(record);
    return {std::move(buffer), static_cast<int16_t>(id & 0xFFFF), static_cast<int8_t>((id >> 16) & 0xFF),
            static_cast<int8_t>(id >> 24)};
}

}  // namespace

uint32_t voice_record_id(const voiceinf_t& record) {
    return record.read_u32(0);
}

int16_t voice_record_priority(const voiceinf_t& record) {
    int16_t value;
    std::memcpy(&value, record.raw + 4, sizeof value);
    return value;
}

int32_t voice_record_speaker_flag(const voiceinf_t& record) {
    return record.raw[6] & 1;
}

std::string_view voice_record_file(const voiceinf_t& record, int which) {
    if (which < 0 || which > 2) return {};
    const auto* text = reinterpret_cast<const char*>(record.raw + kFileOffsets[which]);
    return std::string_view(text, strnlen(text, kFileBytes));
}

const voiceinf_t* find_voiceinf(uint32_t voice_id) {
    return btVoice.find(voice_id);
}

bool voice_audible(const voiceinf_t& record, float volume) {
    // Written as a negated comparison so that a NaN volume is refused too.
    if (!(volume > 0.0f) || volume_settings().voice_level <= 0) return false;
    std::string_view main = voice_record_file(record, 0);
    const bool effect = !main.empty() && main.front() == '*';
    if (effect) main.remove_prefix(1);
    if (main.empty()) return false;
    // Effect files skip the speaker's volume, though a voice level of 0 has already silenced them
    // above.
    if (effect) return true;
    const std::string name(main);
    const int32_t speaker = GetSpeakerVoiceVolume(name.c_str(), voice_record_speaker_flag(record));
    return speaker > 0 && static_cast<float>(speaker) * volume / 100.0f > 0.0f;
}

std::shared_ptr<buffer_t> play_voice_record(const voiceinf_t& record, float volume, float pan) {
    if (!voice_audible(record, volume)) return nullptr;
    const int32_t speaker_flag = voice_record_speaker_flag(record);
    const std::string_view alternates[2] = {voice_record_file(record, 2), voice_record_file(record, 1)};
    // The second alternate is tried first, and its presence sets the odds for both. With both
    // present each draw succeeds 2 times in 3: alternate 2 gets 2/3, alternate 1 gets 2/9 and the
    // main file 1/9. With only alternate 1 the split is even. An alternate that fails to start
    // falls through to the next choice.
    const int32_t n = !alternates[0].empty() ? 3 : 2;
    for (std::string_view alternate : alternates) {
        if (alternate.empty()) continue;
        if (Xorshift::uniform_int<int32_t>(voiceShuffleEngine, 0, n - 1) != 0) {
            if (auto buffer = play_record_file(alternate, speaker_flag, volume, pan)) return buffer;
        }
    }
    return play_record_file(voice_record_file(record, 0), speaker_flag, volume, pan);
}

std::shared_ptr<buffer_t> play_voice(const voice_t& key, float volume, float pan) {
    if (key.line == 0 || key.category == 0 || !(volume > 0.0f) || volume_settings().voice_level <= 0)
        return nullptr;
    const voiceinf_t* record = find_voiceinf(key.voice_id());
    return record != nullptr ? play_voice_record(*record, volume, pan) : nullptr;
}

random_voice_result_t play_random_voice(const std::vector<voice_t>& keys, float volume, float pan) {
    if (keys.empty()) return {};
    // A single key is reported back even when nothing started, so callers must test the buffer and
    // not the line.
    if (keys.size() == 1)
        return {play_voice(keys[0], volume, pan), keys[0].line, keys[0].sub, keys[0].category};
    if (!(volume > 0.0f) || volume_settings().voice_level <= 0) return {};

    std::vector<const voiceinf_t*> records;
    for (const voice_t& key : keys)
        if (const voiceinf_t* record = find_voiceinf(key.voice_id())) records.push_back(record);
    if (records.empty()) return {};
    if (records.size() == 1) return result_of(*records[0], play_voice_record(*records[0], volume, pan));

    // Filled on first need; an empty table is the sign that it must be built from btVoice again.
    if (voiceShuffleOrder.empty()) fill_category_priorities();
    // Shuffling before the sort leaves records of equal priority in random order; without it the
    // order of the keys would favour some of them. Lower priority values are tried first.
    for (size_t i = 1; i < records.size(); ++i) {
        const auto j = static_cast<size_t>(
            Xorshift::uniform_int<int32_t>(voiceShuffleEngine, 0, static_cast<int32_t>(i)));
        if (j != i) std::swap(records[i], records[j]);
    }
    std::sort(records.begin(), records.end(), [](const voiceinf_t* a, const voiceinf_t* b) {
        return category_priority(voice_record_id(*a) >> 24) < category_priority(voice_record_id(*b) >> 24);
    });
    for (const voiceinf_t* record : records)
        if (auto buffer = play_voice_record(*record, volume, pan))
            return result_of(*record, std::move(buffer));
    return {};
}

saved_levels_t scale_volume_levels(float factor) {
    volume_settings_t& s = volume_settings();
    const saved_levels_t saved{s.sound_effect_level, s.voice_level};
    // A NaN factor also lands here and mutes both levels.
    if (!(factor > 0.0f)) {
        s.sound_effect_level = 0;
        s.voice_level = 0;
    } else if (factor < 1.0f) {
        // Factor 0.5 gives p = 50; with master and kind at 100 % the level is computed for 100 ×
        // 100 × 50 / 1000000 = 0.5.
        const double p = static_cast<double>(factor) * 100.0;
        s.sound_effect_level =
            level_for_percentage(s.master_percent, s.sound_percent, s.master_muted || s.sound_muted, p);
        s.voice_level =
            level_for_percentage(s.master_percent, s.voice_percent, s.master_muted || s.voice_muted, p);
    }
    return saved;
}

}  // namespace quenlow::sound
