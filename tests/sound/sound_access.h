// What the sound tests read and set inside the sound objects: a sound's count,
// number, flags, limit and fade state, a timer's period, and the buffer flags the
// device refuses.
#pragma once

#include <cstdint>

#include "platform/sound/device.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/timer_window.h"

struct ds_sound_test_access_t {
    // Another holder's reference.
    static void AddRef(DSSound& sound) {
        quenlow::critical_section_guard_t guard(&sound_lock);
        ++sound.refs_;
    }
    static int32_t ref_count(const DSSound& sound) { return Read(sound, &DSSound::refs_); }
    static int32_t number(const DSSound& sound) { return Read(sound, &DSSound::number_); }
    static uint32_t flags(const DSSound& sound) { return Read(sound, &DSSound::flags_); }
    static int32_t limit(const DSSound& sound) { return Read(sound, &DSSound::limit_); }
    static int32_t fade_steps_left(const DSSound& sound) { return Read(sound, &DSSound::fade_left_); }
    static int32_t fade_step(const DSSound& sound) { return Read(sound, &DSSound::fade_step_); }
    static int32_t fade_target(const DSSound& sound) { return Read(sound, &DSSound::fade_target_); }

private:
    template <class T>
    static T Read(const DSSound& sound, T DSSound::*field) {
        quenlow::critical_section_guard_t guard(&sound_lock);
        return sound.*field;
    }
};

struct direct_sound_test_access_t {
    // Buffer creation with any of these flags fails from now on, as on a device
    // without them (the next objects too, until set back to 0).
    static void RefuseBufferFlags(uint32_t flags) {
        quenlow::critical_section_guard_t guard(&sound_lock);
        DirectSound::refused_flags_ = flags;
        if (DirectSound::object_) DirectSound::object_->device_->RefuseFlags(flags);
    }
};

namespace quenlow::sound {
struct timer_table_test_access_t {
    // 0 when absent.
    static uint32_t period(const timer_table_t& table, uint32_t id) {
        auto it = table.timers_.find(id);
        return it == table.timers_.end() ? 0 : it->second.period_ms;
    }
};
}  // namespace quenlow::sound
using quenlow::sound::timer_table_test_access_t;
