// The actor's opacity: timed alpha changes, hiding by token with its fades, the
// queue of show and hide requests, and the scale animation.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/actors/actor.h"
#include "battle/actors/implement.h"
#include "battle/actors/markers.h"
#include "engine/core.h"

namespace quenlow::Interface {

namespace {

// Fades the hide token in (rate > 0, then drops it) or out (rate < 0, keeps it at 0).
class fade_t : public suicider::node_t, public suicider::has_on_suicide, public advancer::node_t {
public:
    fade_t(std::shared_ptr<double> hide_token, double per_second)
        : token(std::move(hide_token)), rate(per_second) {}
    void advance(const inputter::state_t& state) override {
        // A node without an owner does nothing, so a step after its suicide leaves the token
        // alone.
        if (!owner) return;
        if (!token) {
            suicide();
            return;
        }
        if (!state.running) return;
        *token += state.step * rate;
        // The overshoot is cut off: at rate 2, a token at 0.98 and a step of 0.02 give 1.02,
        // stored as 1.0 before release.
        if (rate > 0 && *token >= 1.0) {
            *token = 1.0;
            token.reset();
            suicide();
        } else if (rate < 0 && *token <= 0.0) {
            *token = 0.0;
            // Only this node's reference goes; the actor's `hide_token` keeps the 0 in force.
            suicide();
        }
    }
    void on_suicide(bool) override { token.reset(); }
    std::shared_ptr<double> token;
    double rate;
};

// Moves an alpha token from 1 to the target, holds it, brings it back to 1 and then releases it.
// With alpha 0.4, total 2.0 and both fades 0.5, the value falls until 0.5 s, rests until 1.5 s and
// is back at 1 by 2.0 s.
class timer_t : public suicider::node_t, public advancer::node_t {
public:
    timer_t(std::shared_ptr<double> modifier, double alpha, double total, double fade_in, double fade_out)
        : value(std::move(modifier)),
          target(alpha),
          total(total),
          fade_in(fade_in),
          fade_out_at(total - fade_out) {}
    void advance(const inputter::state_t& state) override {
        if (!owner || !state.running || !(state.step > 0.0)) return;
        const double dt = state.step;
        // The target may lie on either side of 1, so the limits are sorted for the clamps.
        const double lo = std::min(target, 1.0), hi = std::max(target, 1.0);
        // The phase is chosen by the time before this step, so `elapsed` can pass the end of the
        // phase; the clamp then stops the value at the target. Halfway through a fade to 0.4 it is
        // 1 + (0.4 - 1) * 0.5 = 0.7.
        if (fade_in > elapsed) {
            elapsed += dt;
            const double u = fade_in == 0.0 ? 1.0 : elapsed / fade_in;
            *value = target == 1.0 ? 1.0 : std::clamp(1.0 + (target - 1.0) * u, lo, hi);
        } else if (fade_out_at > elapsed) {
            elapsed += dt;
        } else if (total > elapsed) {
            elapsed += dt;
            const double u = total == fade_out_at ? 1.0 : (elapsed - fade_out_at) / (total - fade_out_at);
            *value = std::clamp(target + (1.0 - target) * u, lo, hi);
        } else {
            // Reached one step after the value returned to 1, so letting the token go causes no
            // jump.
            value.reset();
            suicide();
        }
    }
    std::shared_ptr<double> value;
    double target, elapsed = 0.0, total, fade_in, fade_out_at;
};

class scaler_t : public advancer::node_t, public suicider::node_t {
public:
    scaler_t(const std::shared_ptr<actor_t>& owner, float to, double seconds)
        : actor(owner), start(owner ? owner->figure->vertical : 1.0f), target(to), duration(seconds) {}
    void advance(const inputter::state_t& state) override {
        if (!owner) return;
        // Held weakly, so a running scale change does not keep the actor alive; it ends once the
        // actor is gone.
        auto a = actor.lock();
        if (!a) {
            suicide();
            return;
        }
        if (!state.running) return;
        elapsed += state.step;
        if (elapsed < duration) {
            const double k = duration == 0.0 ? 1.0 : elapsed / duration;
            const float s = start == target ? start : static_cast<float>(start + (target - start) * k);
            // The scale is applied again only when it really changed.
            if (a->base_scale != s) {
                a->base_scale = s;
                a->apply_scale();
            }
            return;
        }
        // The last step sets the exact target, whatever the step length: from 1 to 2 over 0.5 s it
        // shows 1.5 at 0.25 s and exactly 2 from 0.5 s on.
        if (a->base_scale != target) {
            a->base_scale = target;
            a->apply_scale();
        }
        suicide();
    }
    std::weak_ptr<actor_t> actor;
    float start, target;
    double elapsed = 0.0, duration;
};

// Registers a node for stepping and hands it to the core to own. Without a core it comes back
// unregistered, and lives only as long as the caller's pointer.
template <class N>
std::shared_ptr<N> adopt_in_core(core::core_t* core, std::shared_ptr<N> node) {
    if (!core) return node;
    core->advancers.add(node);
    core->adopt(node);
    return node;
}

void end_fade(std::weak_ptr<void>& fade_node) {
    // The cast from void is unchecked, so `fade_node` may only ever be set from a
    // shared_ptr<fade_t>.
    if (auto f = std::static_pointer_cast<fade_t>(fade_node.lock())) {
        f->token.reset();
        f->suicide();
    }
    fade_node.reset();
}

}  // namespace

void actor_t::scale(float target, double seconds) {
    if (seconds > 0.0) {
        if (core) adopt_in_core(core, std::make_shared<scaler_t>(pre_shared_from_this(), target, seconds));
        return;
    }
    if (base_scale != target) {
        base_scale = target;
        apply_scale();
    }
}

void actor_t::time_alpha(double alpha, double total, double fade_in, double fade_out) {
    // The token starts at 1.0, so nothing changes on screen before the timer's first step.
    adopt_in_core(core, std::make_shared<timer_t>(make_alpha_token(1.0), alpha, total, fade_in, fade_out));
}

void actor_t::set_visible(bool show, bool immediate) {
    const std::shared_ptr<implement_t> owner = implement.lock();
    marker_book_t* book = owner ? &owner->markers : nullptr;
    // A change at once starts the marker afresh: a remembered one is forgotten.
    const auto reset_own_marker = [&] {
        if (immediate && book) reset_marker(*this, *book);
    };
    const auto conceal_by_token = [&] {
        if (book)
            conceal_marker(*this, *book, hide_token);
        else
            marker_concealers.push_back(hide_token);
    };
    if (show) {
        reset_own_marker();
        // No hide token means the actor is not hidden this way, so there is nothing to fade in.
        if (!hide_token) return;
        if (immediate) {
            hide_token.reset();
            return;
        }
        // The old fade must end first, or two nodes would push the same token in opposite
        // directions.
        end_fade(fade_node);
        // The token moves into the fade, which releases it at 1. It continues from its present
        // value: a token at 0.4 needs 0.3 s at rate 2.
        auto fade = adopt_in_core(core, std::make_shared<fade_t>(std::move(hide_token), 2.0));
        fade_node = fade;
        hide_token.reset();
        return;
    }
    // Refuses hiding only; a show request has already been dealt with above.
    if (!can_hide) return;
    reset_own_marker();
    if (immediate) {
        hide_token = make_alpha_token(0.0);
        conceal_by_token();
        return;
    }
    // An existing token is reused so that a repeated hide goes on from the present opacity instead
    // of jumping back to 1.
    if (!hide_token) hide_token = make_alpha_token(1.0);
    end_fade(fade_node);
    conceal_by_token();
    fade_node = adopt_in_core(core, std::make_shared<fade_t>(hide_token, -2.0));
}

// ---- the request queue ------------------------------------------------------------

actor_t::fader_t::fader_t(const std::shared_ptr<actor_t>& owner)
    : actor(owner), alpha(owner->make_alpha_token(1.0)) {}

void actor_t::fader_t::push(std::weak_ptr<void> requester, int32_t priority, bool hide, bool instant_in,
                            bool instant_out) {
    // Lower numbers come first, and the newest leads among equals, because it enters at the front
    // and the sort is stable. Pushing C(0) onto A(-2), B(0) gives A, C, B.
    requests.push_front({std::move(requester), priority, hide, instant_in, instant_out});
    std::stable_sort(requests.begin(), requests.end(),
                     [](const request_t& a, const request_t& b) { return a.priority < b.priority; });
    while (!requests.empty() && requests.back().requester.expired()) requests.pop_back();
    // Applies an instant request now instead of at the next frame; the tiny step moves an ordinary
    // fade by practically nothing.
    if (instant_in) step(std::numeric_limits<double>::epsilon());
}

// Also drops expired requests from the front, so asking can change the queue.
bool actor_t::fader_t::hides() {
    while (!requests.empty() && requests.front().requester.expired()) requests.pop_front();
    return !requests.empty() && requests.front().hide;
}

void actor_t::fader_t::step(double dt) {
    // Must run before `current` is taken, since it removes expired front entries and would leave
    // the pointer dangling.
    const bool hide = hides();
    const request_t* current = requests.empty() ? nullptr : &requests.front();
    // Seconds for a full fade: at priority 0, a step of 0.03 s moves alpha by 0.2.
    auto fade_time = [&] { return current && current->priority < 0 ? 0.25 : 0.15; };
    if (hide) {
        if (*alpha > 0.0) *alpha = std::max(0.0, *alpha - dt / fade_time());
        if (instant_restore || current->instant_in) *alpha = 0.0;
    } else if (!current) {
        // Full opacity was reached on an earlier step, so the token and the fader can go without a
        // visible change.
        if (*alpha >= 1.0) {
            alpha.reset();
            if (auto a = actor.lock(); a && a->fader.get() == this) a->fader.reset();  // this may be gone now
            return;
        }
        *alpha = instant_restore ? 1.0 : std::min(1.0, *alpha + dt * 4.0);
        return;
    } else if (*alpha < 1.0) {
        *alpha = (instant_restore || current->instant_in) ? 1.0 : std::min(1.0, *alpha + dt / fade_time());
    }
    // Kept for the next step: once this request expires its entry is gone, and this flag alone
    // tells whether the change after it is immediate.
    instant_restore = current->instant_out;
}

void actor_t::fader_t::advance(const inputter::state_t& state) {
    if (state.running) step(state.step);
}

void actor_t::push_show(std::weak_ptr<void> requester, bool instant_in, bool instant_out, int32_t priority,
                        bool hide) {
    if (requester.expired()) return;
    if (!fader) {
        fader = std::make_shared<fader_t>(pre_shared_from_this());
        if (core) core->advancers.add(fader);
    }
    // An instant push runs `step`, which may clear the actor's `fader`; this reference keeps the
    // object alive until the call returns.
    auto keep = fader;
    keep->push(std::move(requester), priority, hide, instant_in, instant_out);
}

bool actor_t::hidden_by_requests() {
    return fader && fader->hides();
}

}  // namespace quenlow::Interface
