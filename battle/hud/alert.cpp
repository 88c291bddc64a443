/*
 * Pulses an alert picture in and out while it is kept up, and starts its sound again every twelve
 * seconds. When an alert ends, its sounds move to one shared list, where a timer callback fades
 * them, so they can outlive the alert object. The list is reached through an accessor that yields
 * null once it has been destroyed at exit, and every user of it tests for that. Closing the list
 * stops all fades and makes later alerts keep their sounds until their own destructor releases
 * them.
 */
#include "battle/hud/alert.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/hud/screen_layout.h"
#include "engine/core.h"
#include "graphics/shell_services.h"
#include "menu/widget/image.h"
#include "platform/sound/types.h"
#include "platform/window/message_queue.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"

namespace quenlow::Interface {

namespace {

constexpr double kSoundPeriod = 12.0;
constexpr uint32_t kFadeTickMs = 100;

void release_all(sound::sound_list_t& sounds) {
    for (auto& s : sounds)
        if (s) s->Release();
    sounds.clear();
}

bool g_fades_destroyed = false;  // trivially destructible: still readable at exit

void on_fade_timer(platform::window::Window*, uint32_t, uintptr_t, uint32_t) {
    alert_fade_tick();
}

void stop_timer(alert_fades_t& list) {
    if (list.timer == 0) return;
    platform::window::KillTimer(nullptr, list.timer);
    list.timer = 0;
}

// Linear volume of an attenuation in hundredths of a decibel.
double linear_volume(int32_t attenuation) {
    // Every 1000 units down roughly halve the result: -1000 gives 10^(-1000/3320), about 0.5.
    if (attenuation < -9999) return 0.0;
    if (attenuation < 0) return std::clamp(std::pow(10.0, attenuation / 3320.0), 0.0, 1.0);
    return 1.0;
}

// One sound a tenth quieter; false when it has to leave the list (stopped or silent).
bool fade_one(DSSound& sound) {
    // A sound starting at full volume goes 1.0, 0.9, 0.8 and so on, one step per tick, so it lasts
    // about a second.
    if ((sound.GetStatus() & platform::sound::kStatusPlaying) == 0) return false;
    const int32_t a = sound.volume();
    const double v = linear_volume(a) - 0.1;
    if (!(v > 0.0)) {
        sound.Stop();
        return false;
    }
    const int32_t next = VolumeToAttenuation(v);
    if (next != a) sound.SetVolume(next);
    return true;
}

}  // namespace

alert_fades_t* alert_fades() {
    struct holder_t {
        alert_fades_t list;
        ~holder_t() { g_fades_destroyed = true; }
    };
    static holder_t holder;
    return g_fades_destroyed ? nullptr : &holder.list;
}

void alert_fade_tick() {
    alert_fades_t* fades = alert_fades();
    if (fades == nullptr) return;
    alert_fades_t& list = *fades;
    for (auto& group : list.groups)
        std::erase_if(group, [](std::shared_ptr<DSSound>& sound) {
            // Null entries leave the list too; a sound is released here because erasing its
            // pointer does not call Release.
            if (sound && fade_one(*sound)) return false;
            if (sound) sound->Release();
            return true;
        });
    std::erase_if(list.groups, [](const sound::sound_list_t& g) { return g.empty(); });
    // The timer runs only while groups remain; clearing its id lets the next ending alert start a
    // new one.
    if (list.groups.empty()) stop_timer(list);
}

void end_alert_fades() {
    alert_fades_t* fades = alert_fades();
    if (fades == nullptr) return;
    alert_fades_t& list = *fades;
    for (auto& group : list.groups) {
        for (auto& sound : group)
            if (sound) sound->Stop();
        release_all(group);
    }
    list.groups.clear();
    stop_timer(list);
    list.closed = true;
}

void open_alert_fades() {
    if (alert_fades_t* fades = alert_fades()) fades->closed = false;
}

alert_t::alert_t() = default;

alert_t::~alert_t() {
    // Must come before the release: sounds handed to the fades are no longer in the member list,
    // so only those that end() left behind are released here.
    end();
    release_all(sounds);
}

void alert_t::end() {
    keep = false;
    alert_fades_t* fades = alert_fades();
    if (fades == nullptr || app::main_window_destroyed) return;
    alert_fades_t& list = *fades;
    // A second call stops here, since the first one emptied the list.
    if (list.closed || sounds.empty()) return;
    list.groups.push_back(std::move(sounds));
    sounds.clear();
    if (list.timer == 0) list.timer = platform::window::SetTimer(nullptr, 0, kFadeTickMs, &on_fade_timer);
}

void alert_t::advance(const inputter::state_t& s) {
    if (!s.running) return;
    const double dt = s.step;
    timer += dt;
    // One pulse is 0.75 s in, 0.5 s held, 1.5 s out and 1.5 s dark. Once keep is false, the hold
    // is cut short but the fade-out still completes before the alert removes itself.
    switch (state) {
        case 0:
            if (timer < 0.75) {
                alpha = timer / 0.75;
            } else {
                timer = 0.0;
                state = 1;
                alpha = 1.0;
            }
            if (picture) picture->set_alpha(alpha);
            break;
        case 1:
            if (!keep || timer >= 0.5) {
                state = 2;
                timer = 0.0;
            }
            break;
        case 2:
            if (timer < 1.5) {
                // At 0.75 s this gives 1 - 0.75 / 1.5 = 0.5.
                alpha = 1.0 - timer / 1.5;
            } else {
                state = 3;
                timer = 0.0;
                alpha = 0.0;
            }
            if (picture) picture->set_alpha(alpha);
            break;
        default:
            if (!keep) {
                suicide();
                return;
            }
            if (timer >= 1.5) {
                state = 0;
                timer = 0.0;
            }
    }
    sound_countdown -= dt;
    if (sound_countdown <= 0.0 && keep) {
        sound_countdown = kSoundPeriod;
        sound::sound_list_t started;
        sound::play("sc700", 1.0f, 0.0f, &started);
        release_all(sounds);
        sounds = std::move(started);
    }
}

std::shared_ptr<alert_t> make_alert(core::core_t& core) {
    auto alert = make_pre_shared<alert_t>();
    alert->picture = make_centre_picture(core, alert_t::kImage, alert_t::kDrawOrder);
    core.advancers.add(std::static_pointer_cast<advancer::node_t>(alert));
    core.adopt(alert);
    return alert;
}

}  // namespace quenlow::Interface
