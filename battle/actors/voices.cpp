/*
 * Starts voices at once or queues them by speaker, and marks speakers busy as their voices start.
 * Requests split on category: unthrottled voices go straight to the sound side, and the rest pass
 * through the current `speak_t`. Every successful start ends in `on_voice_started`, which sets the
 * busy time and may request a follow-up. The busy times outlive the node, so a new queue still
 * respects a voice started before it existed.
 */
#include "battle/actors/voices.h"

#include <algorithm>

#include "engine/core.h"
#include "olib/time_utils.h"
#include "sound/sound_cache.h"
#include "sound/volume_settings.h"

namespace quenlow::Interface {

namespace {

constexpr double kBusySeconds = 0.25;

class cache_voice_sound_t : public voice_sound_i {
public:
    bool muted() override { return sound::volume_settings().voice_level <= 0; }
    bool play_exact(const sound::voice_t& voice) override {
        const sound::voiceinf_t* record = sound::find_voiceinf(voice.voice_id());
        if (!record) return false;
        return sound::play_voice_record(*record, 1.0f, 0.0f) != nullptr;
    }
    bool play_one(const std::vector<sound::voice_t>& candidates, sound::voice_t& chosen) override {
        const sound::random_voice_result_t r = sound::play_random_voice(candidates, 1.0f, 0.0f);
        if (!r.buffer) return false;
        // `chosen` is written only on success, so callers must check the result before reading it.
        chosen = {r.line, r.sub, r.category};
        return true;
    }
    void play_effect(const char* name) override { sound::play(name, 1.0f, 0.0f); }
};

// Weak, so this slot never keeps a finished queue node alive.
std::weak_ptr<speak_t>& current_speak() {
    static std::weak_ptr<speak_t> current;
    return current;
}

}  // namespace

// The pointer is not owned: whoever installs a sound side keeps it alive and sets the slot back to
// null.
voice_sound_i*& voice_sound_slot() {
    static voice_sound_i* installed = nullptr;
    return installed;
}

voice_sound_i& voice_sound() {
    static cache_voice_sound_t cache;
    voice_sound_i* installed = voice_sound_slot();
    return installed ? *installed : cache;
}

std::function<double()>& voice_clock() {
    static std::function<double()> clock = [] { return GetTimeSeconds(); };
    return clock;
}

bool voice_throttled(int32_t category) {
    return category == 2 || category < 1 || category > 14;
}

std::map<int32_t, double>& speak_t::busy_until() {
    static std::map<int32_t, double> times;
    return times;
}

bool speak_t::busy(int32_t speaker) {
    // An unknown speaker gets an entry of 0.0. The comparison is strict, so a speaker is free at
    // the very moment the time is reached.
    return busy_until()[speaker] > voice_clock()();
}

void request_voice(core::core_t* core, const sound::voice_t& voice, const follow_ups_t& follow_ups) {
    if (voice.line == 0 || voice.category == 0) return;
    if (!voice_throttled(voice.category)) {
        play_exact_voice(core, voice, follow_ups);
        return;
    }
    auto queue = speak_t::acquire(core);
    auto& waiting = queue->queues[voice.line];
    // A free speaker with voices waiting still queues the new one, which keeps the order of
    // requests.
    if (speak_t::busy(voice.line) || !waiting.empty()) {
        waiting.push_back({{voice}, follow_ups});
        return;
    }
    // The lookup above created an empty queue; it is removed again, and `waiting` must not be used
    // after this.
    if (waiting.empty()) queue->queues.erase(voice.line);
    play_exact_voice(queue->core, voice, follow_ups);
}

void play_exact_voice(core::core_t* core, const sound::voice_t& voice, const follow_ups_t& follow_ups) {
    if (voice.line == 0 || voice.category == 0 || voice_sound().muted()) return;
    const sound::voice_t key{voice.line, voice.sub, voice.category};
    // A voice that did not start neither makes its speaker busy nor calls a follow-up.
    if (!voice_sound().play_exact(key)) return;
    on_voice_started(core, voice.line, voice.category, follow_ups);
}

void request_voices(core::core_t* core, std::vector<sound::voice_t>& candidates,
                    const follow_ups_t& follow_ups) {
    if (candidates.empty()) return;
    // Throttled candidates move to the front. From categories 1, 2, 5 and 20, one of 1 and 5 is
    // tried now, while 2 and 20 stay for the queue.
    const auto middle = std::partition(candidates.begin(), candidates.end(),
                                       [](const sound::voice_t& v) { return voice_throttled(v.category); });
    if (middle != candidates.end()) {
        std::vector<sound::voice_t> immediate(middle, candidates.end());
        candidates.erase(middle, candidates.end());
        play_one_of(core, immediate, follow_ups);
    }
    if (candidates.empty()) return;
    speak_t::acquire(core)->request(candidates, follow_ups);
}

void play_one_of(core::core_t* core, std::vector<sound::voice_t>& candidates,
                 const follow_ups_t& follow_ups) {
    sound::voice_t chosen;
    const bool started = !candidates.empty() && voice_sound().play_one(candidates, chosen);
    candidates.clear();
    if (started) on_voice_started(core, chosen.line, chosen.category, follow_ups);
}

void on_voice_started(core::core_t* core, int32_t speaker, int32_t category, const follow_ups_t& follow_ups) {
    auto& times = speak_t::busy_until();
    double& until = times[speaker];
    // Never shortens a longer busy time. A start at 10.0 s keeps the speaker busy until 10.25.
    until = std::max(until, voice_clock()() + kBusySeconds);
    const double set = until;
    if (category == 33 || category == 34) voice_sound().play_effect("sc025");
    const auto it = follow_ups.find(category);
    if (it == follow_ups.end()) return;
    const auto [speaker2, category2] = it->second;
    // Set before the request, so a throttled follow-up waits behind this voice instead of sounding
    // over it.
    times[speaker2] = set;
    // The empty map ends the chain: a follow-up has no follow-up of its own.
    request_voice(core, {speaker2, 0, category2}, {});
}

std::shared_ptr<speak_t> speak_t::current() {
    auto node = current_speak().lock();
    // A node that has committed suicide can still be alive for a moment; without an owner it no
    // longer counts, and a new one is made.
    return node && node->suicider::node_t::owner ? node : nullptr;
}

std::shared_ptr<speak_t> speak_t::acquire(core::core_t* core) {
    if (auto node = current()) return node;
    auto node = std::make_shared<speak_t>();
    node->core = core;
    current_speak() = node;
    // Without a core nothing owns the node, so it ends with the caller's pointer.
    if (core) {
        core->advancers.add(node);
        core->adopt(node);
    }
    return node;
}

void speak_t::request(const std::vector<sound::voice_t>& candidates, const follow_ups_t& follow_ups) {
    std::map<int32_t, std::vector<sound::voice_t>> groups;
    // Grouped by speaker, so each speaker gets one choice among its own candidates. A group that
    // waits is chosen from only when its turn comes.
    for (const auto& v : candidates) groups[v.line].push_back(v);
    for (auto& [speaker, group] : groups) {
        auto it = queues.find(speaker);
        if (busy(speaker) || (it != queues.end() && !it->second.empty())) {
            queues[speaker].push_back({group, follow_ups});
            continue;
        }
        play_one_of(core, group, follow_ups);
    }
}

void speak_t::advance(const inputter::state_t&) {
    // Suicide drops the owner's reference: keep the node alive to the end of the pass.
    std::shared_ptr<speak_t> keep = current_speak().lock();
    for (auto it = queues.begin(); it != queues.end();) {
        auto& waiting = it->second;
        const int32_t speaker = it->first;
        // A started voice makes the speaker busy and ends the loop; one that fails to start lets
        // the next entry try at once.
        while (!waiting.empty() && !busy(speaker)) {
            pending_t entry = std::move(waiting.front());
            // Taken out before playing, because a follow-up can add to these queues during the
            // call.
            waiting.pop_front();
            play_one_of(core, entry.candidates, entry.follow_ups);
        }
        it = waiting.empty() ? queues.erase(it) : std::next(it);
    }
    if (queues.empty()) suicide();
}

}  // namespace quenlow::Interface
