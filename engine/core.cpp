/*
 * Runs a scene of input, advance and draw nodes for a process. `step` turns the elapsed seconds
 * into a step record, hands it to the inputters, the advancers and the mouse tracking, and cuts a
 * long step into shorter ones while a booster runs; `draw` paints the nodes and tells whether a
 * kept-alive reference still lives. Cores alive at the same time share one step state (freeze,
 * speed, last input), while a registry holds the cores, the cursor requests and mouse mode.
 * Objects that end in the middle of a pass are parked in `deferred`, which `draw` empties, or the
 * next `step` when no draw came between.
 */
#include "engine/core.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/core_kept.h"
#include "engine/toplevel_listeners.h"
#include "graphics/di_application.h"
#include "graphics/draw_device.h"
#include "graphics/input_info.h"
#include "graphics/shell_services.h"
#include "menu/draw/helpers.h"

namespace quenlow::core {

namespace d3d = platform::d3d;

// Constant-initialised, so static initialisers in other translation units may use both objects
// whatever order they run in.
constinit detail::registry_t detail::g_registry;
constinit detail::design_space_t detail::g_design_space;

namespace {

using detail::design_space_cache;
using detail::design_space_t;
using detail::registry;
using detail::registry_t;

// Marks a timed entry whose time has run out; the next step removes it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Sub-steps beyond this many are not split further (a runaway speed factor).
constexpr double kMostSubSteps = 10000.0;
constexpr double kFreezeSeconds = 0.25;

// With no shell services installed the window counts as active, so a core can step without them.
bool main_window_active() {
    return !app::shell_services || app::shell_services->IsMainWindowActive();
}

// Code 0 means "no key" and is never down; without an input object no key is.
bool key_down(uint32_t key) {
    DIApplication* input = DIApplication::current;
    return input && key != 0 && input->IsKeyDown(key);
}

// A button held together with a trigger does not count, which leaves such combinations free for
// other uses.
bool pad_down_without_triggers(uint32_t button) {
    DIApplication* input = DIApplication::current;
    return input && input->IsPadButtonDown(button) && input->GetPadTriggers() == 0;
}

bool ctrl_down() {
    return key_down(29) || key_down(157);
}

// Draws the letterbox: the screen outside the viewport is cleared to black and its
// depth to 0, so that nothing drawn later shows there.
class letterbox_t : public draw::node_t, public suicider::node_t {
public:
    letterbox_t() : draw::node_t(2147483646, 1.0f) {}
    void draw(const draw::context_t&) override {
        graphic::draw_device_i* device = graphic::draw_device;
        if (!device) return;
        const d3d::Rect vp = device->design_area_rect();
        const int32_t w = static_cast<int32_t>(device->screen_width());
        const int32_t h = static_cast<int32_t>(device->screen_height());
        d3d::Rect rects[2];
        // Either the side bars or the top and bottom bars are filled in, never both. On a 1280 ×
        // 1024 screen with the area from y 152 to 872 the bars are y 0 to 152 and y 872 to 1024.
        if (vp.left > 0) {
            rects[0] = {0, 0, vp.left, h};
            rects[1] = {vp.right, 0, w, h};
        } else if (vp.top > 0) {
            rects[0] = {0, 0, w, vp.top};
            rects[1] = {0, vp.bottom, w, h};
        }
        device->Clear(2, rects, d3d::kClearTarget | d3d::kClearZBuffer, 0xff000000u, 0.0f, 0);
    }
};

// Sets the device's world transform back to the default world matrix.
class restore_t : public draw::node_t, public suicider::node_t {
public:
    restore_t() : draw::node_t(1, 1.0f) {}
    void draw(const draw::context_t&) override {
        if (graphic::draw_device_i* device = graphic::draw_device)
            device->SetTransform(d3d::ts::kWorld, *draw::identity_matrix());
    }
};

void prune_cores() {
    auto& cores = registry().cores;
    cores.erase(std::remove_if(cores.begin(), cores.end(), [](const auto& c) { return c.expired(); }),
                cores.end());
}

void set_cursor_kind(int32_t kind) {
    if (app::shell_services) app::shell_services->SetCursorKind(kind);
}

// Passes on changes only, judged by the kind last recorded in the registry. Code that calls
// `set_cursor_kind` directly must record the kind itself or this comparison goes stale.
void set_tracked_kind(int32_t kind) {
    auto& r = registry();
    if (r.kind == kind) return;
    set_cursor_kind(kind);
    r.kind = kind;
}

}  // namespace

// ---- step state ----------------------------------------------------------------------

std::shared_ptr<step_state_t> get_step_state() {
    // The static reference is weak, so the state lives as long as somebody holds it. After the
    // last holder is gone the next call starts a new one, with speed, freeze and blockers at their
    // defaults.
    static std::weak_ptr<step_state_t> shared;
    if (auto state = shared.lock()) return state;
    auto state = std::make_shared<step_state_t>();
    state->window_active = main_window_active();
    shared = state;
    return state;
}

// Ended blockers are dropped from the front alone; one behind a live blocker stays until it
// reaches the front. Once the front has been cleaned this way, the queue is empty exactly when no
// blocker lives, and that is the test fast forward uses.
void weak_queue_push(step_state_t& state, std::weak_ptr<void> blocker) {
    while (!state.ff_blockers.empty() && state.ff_blockers.front().expired()) state.ff_blockers.pop_front();
    if (!blocker.expired()) state.ff_blockers.push_back(std::move(blocker));
}

// ---- the booster -------------------------------------------------------------------------

class core_t::advance_booster_t : public advancer::node_t,
                                  public suicider::node_t,
                                  public std::enable_shared_from_this<advance_booster_t> {
public:
    advance_booster_t(core_t& owner_core, double seconds_left) : core(owner_core), seconds(seconds_left) {}

    // Counts down in step time, so a pause or a hold (step 0) does not use the boost up. On
    // running out it parks a reference to itself before `suicide`, since losing its last reference
    // here would destroy the object while its own method runs.
    void advance(const inputter::state_t& state) override {
        if (!running() || !state.running) return;
        seconds -= state.step;
        if (seconds <= 0.0) {
            // Parked until the end of the pass that is running it.
            core.defer(shared_from_this());
            suicide();
        }
    }
    // Until it has removed itself.
    bool running() const { return owner != nullptr; }

    // A plain reference: the core must outlive the booster's run, which holds because the
    // destructor releases the adopted nodes.
    core_t& core;
    double seconds;
};

// ---- core_t ----------------------------------------------------------------------------------

core_t::core_t(const std::shared_ptr<core_t>& self, layer_3d_i* layer, script_queue_i* queue)
    : has_3d(layer), script_queue(queue), state(get_step_state()) {
    // With a null `self` the core has no weak link to itself and is not registered at the end of
    // the constructor either.
    if (self) _weak_this = self;
    if (input_info::input_inf_t::make) cursor = input_info::input_inf_t::make();

    graphic::draw_device_i* device = graphic::draw_device;
    const d3d::Rect vp = device ? device->design_area_rect() : d3d::Rect{0, 0, 1280, 720};
    const int32_t w = device ? static_cast<int32_t>(device->screen_width()) : 1280;
    const int32_t h = device ? static_cast<int32_t>(device->screen_height()) : 720;
    // No letterbox when the design area reaches past the right and bottom edges and leaves no
    // margin at left or top, as there is nothing outside it to blacken.
    const bool beyond_screen = vp.left <= 0 && vp.top <= 0 && vp.right > w && vp.bottom > h;
    if (!beyond_screen) adopt(draw_nodes.add(std::make_shared<letterbox_t>()));
    adopt(draw_nodes.add(std::make_shared<restore_t>()));

    if (device) {
        std::weak_ptr<step_state_t> weak_state = state;
        reset_device_ = device;
        // The callback holds the step state weakly and not the core, so a call after the core's
        // end finds nothing to do. A lost device makes the next step count as inactive; a restored
        // one blocks input for the freeze time.
        reset_callback_ = device->add_reset_callback([weak_state](bool lost) {
            auto s = weak_state.lock();
            if (!s) return;
            if (lost)
                s->deactivated = true;
            else
                s->freeze = kFreezeSeconds;
        });
    }
    // Input pressed in the frame the last top-level menu closes must not act here.
    std::weak_ptr<step_state_t> listened = state;
    toplevel_listener_ = AddToplevelListener([listened](bool began, uint8_t, uint32_t) {
        auto s = listened.lock();
        if (!s) return;
        if (began)
            s->menu_opened = true;
        else
            s->freeze = kFreezeSeconds;
    });
    if (self) register_core(self);
}

// The order matters: the listeners go first so that no event arrives during the teardown, then the
// parked and timed objects, then the nodes, and last the lists the nodes were entered in.
core_t::~core_t() {
    RemoveToplevelListener(toplevel_listener_);
    // The callback number means something only to the device that gave it out, so it is handed
    // back only while that same device is current.
    if (reset_callback_ >= 0 && graphic::draw_device && graphic::draw_device == reset_device_)
        graphic::draw_device->remove_reset_callback(reset_callback_);
    {
        // The entries are moved to a local and die at the end of the block. A destructor that
        // parks something else then meets a valid, empty member and not a container in the middle
        // of being cleared.
        auto old = std::move(deferred);
        deferred.clear();
    }
    {
        auto old = std::move(timed);
        timed.clear();
    }
    suicider::release_all(nodes);
    alive_.clear();
    alive_threshold_ = 8;
    draw_nodes.clear();
    advancers.clear();
    inputters.clear();
}

void core_t::attach() {
    if (has_3d) has_3d->attach(*this);
    if (DIApplication* input = DIApplication::current) input->Refresh();
}

// Does not hold the object; `draw` returns false once every reference given here has expired.
void core_t::keep_alive(std::weak_ptr<void> reference) {
    alive_.push_back(std::move(reference));
}

// Holds the reference for `seconds` of unscaled time, so fast forward does not shorten it. The
// release comes one step after the time is up: with 0.02 and steps of 0.015 the second step marks
// the entry and the third drops it.
void core_t::add_timed(double seconds, std::shared_ptr<void> reference) {
    timed.push_back({seconds, std::move(reference)});
}

bool core_t::alive() const {
    return std::any_of(alive_.begin(), alive_.end(), [](const auto& r) { return !r.expired(); });
}

void core_t::add_settings_callback(std::weak_ptr<void> subscriber, std::function<void()> callback) {
    settings_callbacks_.push_back({std::move(subscriber), std::move(callback)});
}

// The newest entry of the skip key stack replaces the default input completely: while it names a
// key or button, Ctrl counts only if it is that key. `pad` is the button number plus one, so 3
// asks for button 2 and 0 means none. An empty stack or an empty entry falls back to Ctrl or
// button 1.
bool core_t::skip_input_held() {
    const auto& stack = app::skip_key_stack;
    if (!stack.empty() && (stack.back().key != 0 || stack.back().pad > 0)) {
        const app::skip_key_t entry = stack.back();
        if (entry.key != 0 && (key_down(entry.key) || key_down(inputter::other_side_key(entry.key))))
            return true;
        return entry.pad > 0 && pad_down_without_triggers(static_cast<uint32_t>(entry.pad - 1));
    }
    return ctrl_down() || pad_down_without_triggers(1);
}

// Unlike `skip_input_held` this ignores the skip key stack, and it also answers true in skip mode
// while the script process is on top.
bool core_t::fast_forward_requested() {
    return ctrl_down() || pad_down_without_triggers(1) || (app::skip_mode != 0 && IsTopProcess("Script"));
}

void core_t::boost_advance(double seconds) {
    auto running = booster.lock();
    if (!running || !running->running()) {
        auto made = std::make_shared<advance_booster_t>(*this, seconds);
        advancers.add(made);
        adopt(made);
        booster = made;
    } else if (seconds > 0.0 && seconds > running->seconds) {
        running->seconds = seconds;
    }
}

bool core_t::boosting() const {
    auto running = booster.lock();
    return running && running->running();
}

// Builds the record for one step and updates the shared state on the way, so it must be called
// once per step: it uses up the fresh and deactivated flags, the input serial and part of the
// freeze time.
inputter::state_t core_t::compute_step_state(CProcess* p, bool hold, double seconds) {
    step_state_t& s = *state;
    inputter::state_t record;
    bool fast = false;
    const bool is_top = p && p == GetTopProcess();
    // The first step with time in it after a run counts as zero, so that the time spent before it
    // does not make the scene jump.
    if (s.fresh && seconds > 0.0) {
        s.fresh = false;
        seconds = 0.0;
    } else if ((skip_input_held() || s.speed != 1.0) && is_top) {
        // Rate and speed multiply: a step of 0.02 at rate 4 and speed 0.5 becomes 0.04. Both apply
        // to the top process only, and a live blocker suppresses the rate but not the speed.
        if (skip_input_held()) {
            const double rate = fast_forward_rate();
            while (!s.ff_blockers.empty() && s.ff_blockers.front().expired()) s.ff_blockers.pop_front();
            if (rate > 1.0 && s.ff_blockers.empty()) {
                seconds *= rate;
                fast = true;
            }
        }
        if (s.speed != 1.0) seconds *= s.speed;
    }
    // The callback hears of changes only, so it is not called again while the state stays the
    // same.
    if (fast != s.fast_forward) {
        s.fast_forward = fast;
        on_fast_forward(fast);
    }
    // Keeps the scaled time even when the process is paused or held and `step` is 0; the freeze
    // below counts down by it.
    record.raw_step = seconds;
    record.window_active = main_window_active() && !s.deactivated;
    record.is_top = is_top;
    record.fast_forward = fast;
    record.hold = hold;
    const bool paused = !record.window_active && app::pause_while_inactive != 0;
    const bool system_window = system_window_open && system_window_open();
    // Not running and held differ: a held step still reports `running`, but both have zero time
    // and take no input.
    if (!p || !p->active || paused || system_window) {
        record.running = 0;
        record.accepts_input = 0;
        record.step = 0.0;
    } else {
        record.running = 1;
        if (hold) {
            record.accepts_input = 0;
            record.step = 0.0;
        } else {
            record.accepts_input = record.is_top;
            record.step = seconds;
        }
    }
    DIApplication* input = DIApplication::current;
    const uint32_t serial = input ? input->change_counter : s.last_input_serial;
    // Input is acted on only if the change counter moved since the last step, so one press is not
    // used twice. Without an input object the serial equals the stored one and input stays off.
    record.input_allowed = record.accepts_input && record.window_active && !record.hold &&
                           !(s.freeze > 0.0 || serial == s.last_input_serial);
    s.last_input_serial = serial;
    s.deactivated = false;
    // Lowered after the test above, so the step in which the time runs out is still blocked: 0.25
    // with steps of 0.1 blocks three steps.
    if (s.freeze > 0.0) s.freeze -= record.raw_step;
    return record;
}

// Advances the input clock by the same minimal step the extra passes use, then polls, so that
// input arriving during a long step is seen between its parts.
void core_t::extra_poll() {
    DIApplication* input = DIApplication::current;
    if (!input) return;
    input->input_clock += kMinimalStep;
    input->Poll(7);
    if (input->IsPadButtonTriggered(9) && app::shell_services)
        app::shell_services->PostMainWindowMessage(app::kMessageCommand, app::kCommandSystemMenu, 0);
}

// One pass over the nodes; true means the script queue's gate ended the step and the caller must
// return. `restep` is cleared first, so it is set afterwards only if something in this pass asked
// for another. The cursor is updated before the inputters, which read it through the record.
bool core_t::sub_step(inputter::state_t& record) {
    restep = false;
    if (cursor) cursor->update();
    inputters.run(record);
    advancers.for_each(record);
    track_mouse(record);
    if (script_queue && record.accepts_input) return script_queue->gate(*this, process);
    return false;
}

void core_t::step(CProcess* p, bool hold, double seconds) {
    // Kept for the gate calls in `sub_step`, which does not receive the process.
    process = p;
    // The first step after a draw has nothing to release, since the draw emptied the list; a
    // second step without a draw between them does it here.
    if (started) {
        auto old = std::move(deferred);
        deferred.clear();
    } else {
        started = true;
    }
    timed.erase(
        std::remove_if(timed.begin(), timed.end(), [](const timed_t& t) { return std::isnan(t.seconds); }),
        timed.end());
    for (auto& t : timed) {
        t.seconds -= seconds;
        if (t.seconds <= 0.0) t.seconds = kNaN;
    }

    inputter::state_t record = compute_step_state(p, hold, seconds);
    record.inputters = &inputters;
    record.cursor = cursor.get();
    // The shared state points at a record on this stack frame, so the guard clears the pointer on
    // every way out, exceptions included.
    struct current_guard {
        step_state_t& s;
        ~current_guard() { s.current = nullptr; }
    } guard{*state};
    state->current = &record;
    fast_forward = record.fast_forward;

    // A closed gate takes input away but leaves the step time, so animations go on. It also keeps
    // the step out of the split below, which requires accepted input.
    if (script_queue && record.accepts_input && script_queue->gate(*this, p)) {
        record.accepts_input = 0;
        record.hold = 0;
    }
    // While somebody holds the input lock, the nodes see a step that neither runs nor takes input.
    if (!state->input_lock.expired()) {
        record.input_allowed = 0;
        record.accepts_input = 0;
        record.hold = 0;
        record.running = 0;
    }

    if (record.accepts_input && record.step > 0.0 && boosting()) {
        // Chosen once, at the first boosted step, and kept: presenting without waiting allows a
        // single sub-step, otherwise there are at least two.
        if (min_sub_steps == 0) {
            graphic::draw_device_i* device = graphic::draw_device;
            const bool immediate = !device || device->present_interval() == d3d::kPresentIntervalImmediate;
            min_sub_steps = immediate ? 1 : 2;
        }
        double wanted = std::ceil(record.raw_step / kLongestSubStep);
        // Written as a negation so that NaN is caught too, before the conversion to an integer,
        // which would be undefined for NaN or a huge value.
        if (!(wanted <= kMostSubSteps)) wanted = kMostSubSteps;
        const int32_t n = std::max(static_cast<int32_t>(wanted), min_sub_steps);
        // The parts add up to the whole: a step 3.5 times the longest sub-step is cut into four
        // parts of 0.875 of it.
        record.raw_step /= n;
        record.step /= n;
        if (sub_step(record)) return;
        // Has an effect only when n is 1: the loop below is then skipped and at least one minimal
        // pass follows. With more parts, the last one clears the flag and decides anew.
        restep = true;
        for (int32_t i = 1; i < n; ++i) {
            extra_poll();
            if (sub_step(record)) return;
        }
        record.raw_step = record.step = kMinimalStep;
        // Ends when a pass leaves `restep` clear; a node that sets it in every pass would keep the
        // step from ending.
        while (restep) {
            extra_poll();
            if (sub_step(record)) return;
        }
        // A last input pass, so that input that came with the last poll is seen.
        extra_poll();
        if (cursor) cursor->update();
        inputters.run(record);
        if (script_queue && record.accepts_input) script_queue->gate(*this, process);
        return;
    }

    if (sub_step(record)) return;
    // Reached with a booster when this very pass started it, or when the split did not apply; at
    // least one minimal pass then follows.
    if (boosting()) restep = true;
    if (restep) {
        record.raw_step = record.step = kMinimalStep;
        while (restep) {
            extra_poll();
            if (sub_step(record)) return;
        }
    }
}

// The result tells whether the core is still needed: false once no kept-alive reference lives.
bool core_t::draw(CProcess* p) {
    graphic::draw_device_i* device = graphic::draw_device;
    if (overlay && p && p == GetTopProcess()) {
        // Draws the process beneath first, then only clears depth and stencil.
        auto& stack = ProcessStack();
        // Searches from the top of the stack for the nearest other visible process and draws that
        // one alone. `p` is hidden meanwhile, so a similar search made by the process beneath
        // passes over it; its former value is put back afterwards.
        for (std::size_t i = stack.size(); i-- > 0;) {
            CProcess* beneath = stack[i];
            if (!beneath || beneath == p || !beneath->visible) continue;
            const uint8_t was_visible = p->visible;
            p->visible = 0;
            beneath->Draw();
            p->visible = was_visible;
            break;
        }
        if (device) device->Clear(0, nullptr, d3d::kClearZBuffer | d3d::kClearStencil, 0, 1.0f, 0);
    } else if (device) {
        device->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer | d3d::kClearStencil, 0xff000000u,
                      1.0f, 0);
    }

    draw_scene();

    if (script_queue) script_queue->on_draw(*this, p);
    {
        auto old = std::move(deferred);
        deferred.clear();
    }
    started = false;

    // A full sweep runs only when the list has outgrown the threshold; nine entries with three
    // alive leave three and a threshold of 35. Otherwise ended entries are popped from the back.
    // Either way a list that is not empty ends in a live entry, so the result is exact.
    if (alive_.size() > alive_threshold_) {
        alive_.erase(std::remove_if(alive_.begin(), alive_.end(), [](const auto& r) { return r.expired(); }),
                     alive_.end());
        alive_threshold_ = static_cast<uint32_t>(alive_.size()) + 32;
    } else {
        while (!alive_.empty() && alive_.back().expired()) alive_.pop_back();
    }
    return !alive_.empty();
}

void core_t::draw_scene() {
    graphic::draw_device_i* device = graphic::draw_device;
    draw::context_t context;
    context.matrix = design_space_matrix();
    context.parent_filter = 0;
    context.filter = device ? static_cast<int32_t>(device->default_texture_filter()) : 1;
    context.point = context.filter <= 1;
    context.parent_blend = -1;
    context.blend = 1;
    context.alpha = 1.0;
    const auto filter = static_cast<uint32_t>(context.filter);

    if (has_3d) {
        // The callbacks capture locals of this method by reference, so they may be called only
        // until `has_3d->draw` returns.
        layer_3d_i::draw_request_t request;
        request.prepare = [&] {
            graphic::filter_scope_t filter_scope(filter);
            draw_nodes.draw_each(context);
        };
        // Splits the nodes around the 3D layer's own drawing: layer 0 takes the range up to −1,
        // layer 1 the range from 0 on. Other layer numbers draw nothing.
        request.draw_layer = [&](int32_t layer) {
            if (layer != 0 && layer != 1) return;
            if (device) device->begin_flat_draw();
            {
                graphic::blend_scope_t blend_scope(context.blend);
                graphic::filter_scope_t filter_scope(filter);
                if (layer == 0)
                    draw_nodes.draw_range(INT32_MIN, -1, context);
                else
                    draw_nodes.draw_range(0, INT32_MAX, context);
            }
            if (device) device->end_flat_draw();
        };
        has_3d->draw(*this, request);
        return;
    }
    if (device) device->begin_flat_draw();
    draw_nodes.draw_each(context);
    {
        graphic::blend_scope_t blend_scope(context.blend);
        graphic::filter_scope_t filter_scope(filter);
        draw_nodes.draw_all(context);
    }
    if (device) device->end_flat_draw();
}

bool core_t::on_window_message(window_handle_t hwnd, uint32_t msg, uintptr_t wparam) {
    if (msg == app::kMessageActivate) {
        if (!app::shell_services || app::shell_services->IsMainWindow(hwnd)) {
            // Coming back starts the freeze, so the click that activated the window does not act
            // in the scene. Leaving sets a flag that lasts until the next step, so a short loss
            // between two steps is still noticed.
            state->window_active = wparam != 0;
            if (wparam != 0)
                state->freeze = kFreezeSeconds;
            else
                state->deactivated = true;
        }
    } else if (msg == app::kMessageSettingsChanged) {
        // A copy: a callback may register another one.
        const auto callbacks = settings_callbacks_;
        for (const auto& c : callbacks)
            if (!c.subscriber.expired() && c.callback) c.callback();
        // Done after the calls, so subscribers that ended during them go as well; callbacks
        // registered meanwhile stay for the next change.
        settings_callbacks_.erase(std::remove_if(settings_callbacks_.begin(), settings_callbacks_.end(),
                                                 [](const auto& c) { return c.subscriber.expired(); }),
                                  settings_callbacks_.end());
        if (settings_changed) settings_changed();
    }
    return true;
}

// ---- stepping core ----------------------------------------------------------------------------

void stepping::core_t::on_run() {
    // Registering again moves the core to the newest place, where `game_mouse_position` looks
    // first, and the fresh flag gives the first step zero time.
    held_until_run.reset();
    if (auto self = _weak_this.lock()) register_core(self);
    if (DIApplication* input = DIApplication::current) input->Refresh();
    state->fresh = true;
}

// ---- registry ---------------------------------------------------------------------------------

void register_core(const std::shared_ptr<core_t>& core) {
    // A core already in the list is taken out and added at the end, so it appears once and the
    // order runs from the oldest registration to the newest.
    if (!core) return;
    auto& cores = registry().cores;
    cores.erase(std::remove_if(cores.begin(), cores.end(),
                               [&](const auto& c) { return c.expired() || c.lock() == core; }),
                cores.end());
    cores.push_back(core);
    prune_cores();
}

// Asks the newest live core that has a cursor, then the shell; with neither, the default position
// is returned.
mouse_position_t game_mouse_position() {
    auto& cores = registry().cores;
    for (auto it = cores.rbegin(); it != cores.rend(); ++it) {
        auto core = it->lock();
        if (!core || !core->cursor) continue;
        const auto& c = core->cursor->cursor;
        return {c.x, c.y, c.inside};
    }
    mouse_position_t position;
    if (app::shell_services) app::shell_services->GetClientCursor(&position.x, &position.y, &position.inside);
    return position;
}

// The registry keeps a weak reference, so the request lasts as long as the caller holds the
// result. Among live requests the newest wins.
std::shared_ptr<cursor_request_t> request_cursor(int32_t kind) {
    auto request = std::make_shared<cursor_request_t>();
    request->kind = kind;
    registry().requests.push_back(request);
    return request;
}

namespace {

void drop_ended_requests() {
    auto& requests = registry().requests;
    requests.erase(
        std::remove_if(requests.begin(), requests.end(), [](const auto& q) { return q.expired(); }),
        requests.end());
}

// A mouse moved in the window, however slowly, since mouse mode went off turns it on.
// A move the game made (a menu putting the pointer on its cursor) is not the user's:
// it only moves the point the next move is measured from.
void note_mouse_use(registry_t& r, const mouse_position_t& mouse) {
    const uint32_t game_moves = app::shell_services ? app::shell_services->CursorMovesByGame() : 0;
    const bool moved_by_game = game_moves != r.game_moves;
    r.game_moves = game_moves;
    if (r.mouse_mode) return;
    // The pointer was moved out of the window by the game: the old reference point is forgotten,
    // and the next position inside becomes the new one.
    if (moved_by_game && !mouse.inside) r.mode_x = r.mode_y = std::numeric_limits<float>::quiet_NaN();
    if (!mouse.inside) return;
    if (moved_by_game || std::isnan(r.mode_x) || std::isnan(r.mode_y)) {
        r.mode_x = mouse.x;
        r.mode_y = mouse.y;
        return;
    }
    const float dx = mouse.x - r.mode_x, dy = mouse.y - r.mode_y;
    // Squared distance, so the threshold is 4 units. From (100, 100) a move to (102, 103) gives 13
    // and is not enough, but the point stays, so slow moves add up; (103, 103) gives 18 and turns
    // the mode on.
    if (dx * dx + dy * dy >= 16.0f) r.mouse_mode = true;
}

}  // namespace

void enter_mouse_mode() {
    drop_ended_requests();
    registry().mouse_mode = true;
}

void leave_mouse_mode() {
    drop_ended_requests();
    registry_t& r = registry();
    r.mouse_mode = false;
    // Forgetting the point makes the next position inside the window the start of the measurement,
    // so an earlier move cannot switch the mode back on.
    r.mode_x = r.mode_y = std::numeric_limits<float>::quiet_NaN();
}

bool in_mouse_mode() {
    return registry().mouse_mode;
}

void track_mouse(const inputter::state_t& record) {
    // Processes beneath the top one must not fight over the cursor.
    if (!record.is_top) return;
    registry_t& r = registry();
    const mouse_position_t mouse = game_mouse_position();
    note_mouse_use(r, mouse);
    const bool has_rest = !std::isnan(r.rest_x) && !std::isnan(r.rest_y);
    if (record.accepts_input) {
        if (!r.requests.empty()) {
            drop_ended_requests();
            // The rest point follows the mouse during a request, so that when it ends the cursor
            // stays hidden or shown by movement made since then. If all requests had ended, this
            // step changes nothing and the rest logic resumes with the next.
            if (auto newest = r.requests.empty() ? nullptr : r.requests.back().lock()) {
                set_cursor_kind(newest->kind);
                r.kind = newest->kind;
                r.rest_x = mouse.x;
                r.rest_y = mouse.y;
            }
            return;
        }
        if (!has_rest) {
            set_tracked_kind(1);
            return;
        }
        const float dx = mouse.x - r.rest_x, dy = mouse.y - r.rest_y;
        // The rest point moves only when the distance reaches 4 units, so small moves add up here
        // too. A pointer outside the window counts as resting.
        if (!mouse.inside || dx * dx + dy * dy < 16.0f) {
            // The mouse rests: the cursor hides until it moves again.
            if (r.kind != 0) set_cursor_kind(4);
            set_tracked_kind(0);
        } else {
            r.rest_x = mouse.x;
            r.rest_y = mouse.y;
            set_tracked_kind(1);
        }
        return;
    }
    // While no input is accepted the cursor stays visible; the first such step sets the point from
    // which resting is measured later.
    if (!has_rest) {
        r.rest_x = mouse.x;
        r.rest_y = mouse.y;
    }
    set_tracked_kind(1);
}

draw::matrix_ptr design_space_matrix() {
    graphic::draw_device_i* device = graphic::draw_device;
    if (!device) return draw::identity_matrix();
    const d3d::Rect vp = device->design_area_rect();
    design_space_t& cache = design_space_cache();
    const d3d::Rect& was = cache.area;
    // Rebuilt only when the design area changed. A new matrix is made each time instead of
    // altering the cached one, which earlier callers may still hold.
    if (cache.matrix && was.left == vp.left && was.top == vp.top && was.right == vp.right &&
        was.bottom == vp.bottom)
        return cache.matrix;
    draw::matrix_ptr m = draw::identity_matrix();
    const float sx = static_cast<float>(vp.right - vp.left) / 1280.0f;
    const float sy = static_cast<float>(vp.bottom - vp.top) / 720.0f;
    if (sx != 1.0f || sy != 1.0f) {
        auto scaled = std::make_shared<d3d::Matrix>();
        d3d::MatrixScaling(scaled.get(), sx, sy, 1.0f);
        m = scaled;
    }
    if (vp.left != 0 || vp.top != 0) {
        d3d::Matrix translation;
        d3d::MatrixTranslation(&translation, static_cast<float>(vp.left), static_cast<float>(vp.top), 0.0f);
        auto moved = std::make_shared<d3d::Matrix>();
        // Scale first, then shift, so that the offset is not scaled. With an area from (0, 150) to
        // (1600, 1050) both factors are 1.25, and the design point (100, 100) lands on (125, 275).
        d3d::MatrixMultiply(moved.get(), *m, translation);
        m = moved;
    }
    cache = {m, vp};
    return m;
}

}  // namespace quenlow::core
