// Voices of the battle and the speaker queue.
//
// Voice categories 1 and 3 to 14 play as soon as they are asked for; the others are
// throttled per speaker: a speaker is busy for 0.25 s of real time after each of its
// voices starts, and a throttled voice for a busy speaker (or one with voices already
// waiting) waits in that speaker's queue. The queues belong to one process-wide
// per-frame node, `speak_t`, that exists only while something waits. A follow-up map
// asks, when a voice of a category starts, for a voice of another speaker behind it.
//
// The voice table, the choice among candidates and the volumes are the sound
// service's; `voice_sound()` reaches it and tests install a recorder. The busy times
// come from `voice_clock()` (real time by default). Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/advancer.h"
#include "engine/suicider.h"
#include "sound/voices.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

// Category → the follow-up voice (speaker, category).
using follow_ups_t = std::map<int32_t, std::pair<int32_t, int32_t>>;

// What the queue needs of the sound service.
class voice_sound_i {
public:
    virtual ~voice_sound_i() = default;
    // Voices are switched off (the voice level is 0).
    virtual bool muted() = 0;
    // Plays exactly the key's record at full volume; false when none started.
    virtual bool play_exact(const sound::voice_t& voice) = 0;
    // Plays one of the candidates; false when none started, else the one played.
    virtual bool play_one(const std::vector<sound::voice_t>& candidates, sound::voice_t& chosen) = 0;
    virtual void play_effect(const char* name) = 0;
};

// The installed sound side: the one in the slot, else the sound cache's (tests put
// their own in the slot and empty it again).
voice_sound_i& voice_sound();
voice_sound_i*& voice_sound_slot();
// Seconds of real time.
std::function<double()>& voice_clock();

// The throttled classes: 2, and every category outside 1..14.
bool voice_throttled(int32_t category);

void request_voice(core::core_t* core, const sound::voice_t& voice, const follow_ups_t& follow_ups);
// Leaves only the throttled candidates in the vector (their order not kept).
void request_voices(core::core_t* core, std::vector<sound::voice_t>& candidates,
                    const follow_ups_t& follow_ups);
void play_exact_voice(core::core_t* core, const sound::voice_t& voice, const follow_ups_t& follow_ups);
// Leaves the vector empty.
void play_one_of(core::core_t* core, std::vector<sound::voice_t>& candidates, const follow_ups_t& follow_ups);
void on_voice_started(core::core_t* core, int32_t speaker, int32_t category, const follow_ups_t& follow_ups);

class speak_t : public advancer::node_t, public suicider::node_t {
public:
    struct pending_t {
        std::vector<sound::voice_t> candidates;
        follow_ups_t follow_ups;
    };

    // The current queue node; made and registered in the core when none is.
    static std::shared_ptr<speak_t> acquire(core::core_t* core);
    // The current queue node, null when none is registered.
    static std::shared_ptr<speak_t> current();
    // Speaker → the real time until which it is busy (kept for the whole process).
    static std::map<int32_t, double>& busy_until();
    static bool busy(int32_t speaker);

    void request(const std::vector<sound::voice_t>& candidates, const follow_ups_t& follow_ups);
    void advance(const inputter::state_t& state) override;

    std::map<int32_t, std::deque<pending_t>> queues;
    core::core_t* core = nullptr;
};

}  // namespace quenlow::Interface
