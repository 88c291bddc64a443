// The scene core: the engine of one interactive scene (the camp, the battle).
//
// A core owns its scene's nodes (`nodes`, through which nodes remove themselves) and
// reaches them through its draw, per-frame and input containers. The process body
// that runs the core calls `step` once per frame and `draw` once per frame. A step
// turns the frame's step into one or more sub-steps; each updates the cursor, offers
// the step record to the input nodes, advances the per-frame nodes (among them the
// command chains), tracks the mouse for the cursor kind, and runs the script call
// queue. The core also carries the fast-forward logic and a process-wide step state
// shared by all cores. A core is finished when its keep-alive list holds no live
// entry at the end of a draw; its body then releases or suspends it.
//
// Cores are made with make_pre_shared (they need their weak self while constructed).
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/advancer.h"
#include "engine/core_parts.h"
#include "engine/inputter.h"
#include "engine/pre_shared.h"
#include "engine/process.h"
#include "engine/suicider.h"
#include "menu/draw/container.h"

namespace input_info {
class input_inf_t;
}

namespace quenlow::core {

// The smallest normal double: the step of settle passes and the input clock's advance
// before each extra poll.
inline constexpr double kMinimalStep = 2.2250738585072014e-308;
// The longest sub-step while a booster runs.
inline constexpr double kLongestSubStep = 1.0 / 59.0;
// The fewest sub-steps of a boosted step: 1 without and 2 with vertical sync; 0 until
// the first boosted step of the program reads the presentation interval.
inline int32_t min_sub_steps = 0;

// Process-wide state shared by every core.
struct step_state_t {
    double speed = 1.0;        // applied to every step when it differs from 1
    bool fresh = true;         // the next step with a positive step runs with step 0
    bool deactivated = false;  // the main window was deactivated or the device lost
    bool window_active = true;
    bool fast_forward = false;  // the fast-forward state of the previous step
    double freeze = 0.0;        // seconds during which input is not allowed
    bool menu_opened = false;   // a top-level menu opened since the flag was last cleared
    uint32_t last_input_serial = 0;
    std::weak_ptr<void> input_lock;               // while it lives, steps run without input and not running
    std::deque<std::weak_ptr<void>> ff_blockers;  // fast-forward is refused while one lives
    inputter::state_t* current = nullptr;         // the record of the step in progress
};

// The step state, made on first use and kept while anything holds it.
std::shared_ptr<step_state_t> get_step_state();
// Drops expired blockers from the front, then appends a live one.
void weak_queue_push(step_state_t& state, std::weak_ptr<void> blocker);

// Hooks of subsystems the core consults.
// True while the system menu layer holds an open window: every core then steps with
// step 0 and without input.
inline std::function<bool()> system_window_open;
// Called after the settings-changed message, so that the sound cache recomputes its
// volumes.
inline std::function<void()> settings_changed;

class core_t : public pre_shared::detail::_has_weak_this_t<core_t> {
public:
    core_t(const std::shared_ptr<core_t>& self, layer_3d_i* has_3d = nullptr,
           script_queue_i* script_queue = nullptr);
    core_t(const core_t&) = delete;
    core_t& operator=(const core_t&) = delete;
    virtual ~core_t();

    // ---- operations systems override ------------------------------------------------
    // Attaches the 3D layer and refreshes the input devices.
    virtual void attach();
    virtual void disable() { enabled = false; }
    virtual void on_fast_forward(bool) {}
    // The factor of a fast-forwarded step.
    virtual double fast_forward_rate() { return 5.0; }

    // ---- frame ------------------------------------------------------------------------
    void step(CProcess* process, bool hold, double seconds);
    // True while the core is alive.
    bool draw(CProcess* process);
    // Never consumes a message (always true).
    bool on_window_message(window_handle_t hwnd, uint32_t msg, uintptr_t wparam);

    // ---- services -----------------------------------------------------------------------
    // Divides steps into sub-steps of at most 1/59 s for `seconds` (a running booster is
    // lengthened to the larger time).
    void boost_advance(double seconds);
    // A booster runs (made and not yet ended).
    bool boosting() const;
    // A function run after the settings-changed message while the subscriber lives.
    void add_settings_callback(std::weak_ptr<void> subscriber, std::function<void()> callback);
    // The skip input is held (the top skip-key entry, else Ctrl or pad button 1).
    static bool skip_input_held();
    static bool fast_forward_requested();

    // ---- scene membership ---------------------------------------------------------------
    // Takes ownership of a node (it leaves by suicide or with the core); returns it.
    template <class N>
    std::shared_ptr<N> adopt(std::shared_ptr<N> node) {
        suicider::adopt(nodes, node);
        return node;
    }
    // The core stays alive while some reference added here lives.
    void keep_alive(std::weak_ptr<void> reference);
    // Released at the start of the next step (not the first) or at the end of a draw.
    void defer(std::shared_ptr<void> reference) { deferred.push_back(std::move(reference)); }
    // Held for `seconds` of steps.
    void add_timed(double seconds, std::shared_ptr<void> reference);
    // Some keep-alive reference lives.
    bool alive() const;
    std::size_t keep_alive_count() const { return alive_.size(); }

    // ---- parts --------------------------------------------------------------------------
    layer_3d_i* has_3d;
    script_queue_i* script_queue;
    CProcess* process = nullptr;  // the process that stepped the core last
    std::shared_ptr<step_state_t> state;
    suicider::owner_t nodes;
    draw::container_t draw_nodes;
    advancer::container_t advancers;
    inputter::container_t inputters;
    std::unique_ptr<input_info::input_inf_t> cursor;  // null without an input layer
    std::shared_ptr<void> debug;
    class advance_booster_t;
    std::weak_ptr<advance_booster_t> booster;

    bool fast_forward = false;  // the last step ran fast-forwarded
    bool started = false;
    bool enabled = true;   // input handlers of the scene check it before acting
    bool restep = false;   // set by nodes to ask for another pass with the minimal step
    bool overlay = false;  // the core draws the process beneath it first

    std::vector<std::shared_ptr<void>> deferred;
    struct timed_t {
        double seconds;
        std::shared_ptr<void> reference;
    };
    std::vector<timed_t> timed;

private:
    struct settings_callback_t {
        std::weak_ptr<void> subscriber;
        std::function<void()> callback;
    };

    inputter::state_t compute_step_state(CProcess* process, bool hold, double seconds);
    // One sub-step; true when a queued script call took over (the step ends).
    bool sub_step(inputter::state_t& record);
    // Advances the input clock by the minimal step and polls.
    void extra_poll();
    void draw_scene();

    std::vector<settings_callback_t> settings_callbacks_;
    uint32_t alive_threshold_ = 8;
    std::vector<std::weak_ptr<void>> alive_;
    int32_t reset_callback_ = -1;
    uint32_t toplevel_listener_ = 0;
    void* reset_device_ = nullptr;
};

namespace stepping {

// A core run by a stepping process body (the battle): suspended and run again.
class core_t : public core::core_t {
public:
    using core::core_t::core_t;
    // The first run: drops `held_until_run`, makes this the newest core of the registry,
    // refreshes the input devices and makes the next step run with step 0.
    virtual void on_run();
    virtual void on_suspend() {}

    std::shared_ptr<void> held_until_run;
};

}  // namespace stepping

// ---- the registry of cores and the mouse cursor kind ------------------------------------

struct mouse_position_t {
    float x = 0.0f, y = 0.0f;
    bool inside = false;
};

// A request for a cursor kind; it lasts while the handle lives.
struct cursor_request_t {
    int32_t kind = 1;
};

// Appends the core to the registry of cores, or moves it to the end.
void register_core(const std::shared_ptr<core_t>& core);
// The newest live core's cursor position, else the system cursor's.
mouse_position_t game_mouse_position();
std::shared_ptr<cursor_request_t> request_cursor(int32_t kind);
// The per-sub-step mouse tracker of the registry. A mouse moved in the window turns
// mouse mode on.
void track_mouse(const inputter::state_t& record);
// Mouse mode: the dungeon's mouse target and mouse turning work only while it is on,
// so that a pointer left resting on the floor does not mark what lies under it while
// the player plays with keys. A step taken by the mouse (or the mouse moved) turns it
// on, a step or turn by key or pad turns it off; both drop the ended cursor requests.
void enter_mouse_mode();
void leave_mouse_mode();
bool in_mouse_mode();
// Forgets every registered core and request and the tracker's state (defined by
// the tests' support library).
void reset_registry();

// The transform from the 1280×720 design space to the design area in the back buffer
// (the shared identity for a 1280×720 area at the origin), made again when the area
// moves or changes its size. `reset_design_space` (the tests' support library) makes
// the next draw make it again.
draw::matrix_ptr design_space_matrix();
void reset_design_space();

}  // namespace quenlow::core
