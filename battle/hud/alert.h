// The alert overlay: a picture at the layout's centre that blinks (0.75 s in, 0.5 s
// lit, 1.5 s out, 1.5 s dark) with the alarm "sc700" every 12 s, until it is switched
// off; it then finishes its blink and removes itself, and the alarm still sounding
// fades out in the process-wide fade list.
//
// The fade list keeps the alarm sounds of ended alerts and lowers them by a tenth of
// full volume every 100 ms on a main-loop timer, which runs while the game is paused
// too. It closes (stopping what it holds) before the sound device goes; an alert that
// ends afterwards, or after the main window's destroy message, just releases its
// sounds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/advancer.h"
#include "engine/suicider.h"
#include "sound/sound_cache.h"

namespace quenlow::core {
class core_t;
}
namespace quenlow::widget {
class image_box_t;
}

namespace quenlow::Interface {

class alert_t : public suicider::node_t, public advancer::node_t {
public:
    static constexpr int32_t kImage = 1300;
    static constexpr int32_t kDrawOrder = 4;

    alert_t();
    ~alert_t() override;
    void advance(const inputter::state_t& state) override;
    // Clears `keep` and hands the alarm sounds to the fade list.
    void end();

    int32_t state = 0;  // 0 fading in, 1 lit, 2 fading out, 3 dark
    bool keep = true;
    double timer = 0.0;
    double alpha = 0.0;
    double sound_countdown = 2.0;
    std::shared_ptr<widget::image_box_t> picture;
    // The buffers of the last alarm, each holding the reference its play made.
    sound::sound_list_t sounds;
};

// Makes an alert whose picture is registered in the core's draw list.
std::shared_ptr<alert_t> make_alert(core::core_t& core);

// ---- the fade list
// Groups of sounds still fading, the running timer's id (0: none), and whether the
// list has closed.
struct alert_fades_t {
    std::vector<sound::sound_list_t> groups;
    uintptr_t timer = 0;
    bool closed = false;
};
// The process-wide list; null once it has gone at the process's end.
alert_fades_t* alert_fades();
// One tick of the fade (what the 100 ms timer calls).
void alert_fade_tick();
// The sound device closes: stops and releases every fading sound and kills the timer;
// later alerts release their sounds at once. `open_alert_fades` takes them again
// (a device started anew).
void end_alert_fades();
void open_alert_fades();

}  // namespace quenlow::Interface
