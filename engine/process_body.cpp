#include "engine/process_body.h"

#include <functional>
#include <vector>

#include "engine/core.h"

namespace quenlow::process {

namespace common {

process_t::body_t::body_t(process_t& body_owner, std::shared_ptr<core::core_t> body_core)
    : CProcess(body_owner.name), owner(&body_owner), core(std::move(body_core)) {}

int32_t process_t::body_t::Update(double step) {
    // Keeps the core through the step, even if the step ends this body.
    const std::shared_ptr<core::core_t> c = core;
    if (c) c->step(this, hold != 0, step);
    return 1;
}

int32_t process_t::body_t::Draw() {
    const std::shared_ptr<core::core_t> c = core;
    if (c && c->draw(this)) return 1;
    process_t* o = owner;  // `this` may be destroyed by the owner's operation
    return o && o->on_core_finished() ? 1 : 0;
}

int32_t process_t::body_t::OnWindowMessage(window_handle_t hwnd, uint32_t msg, uintptr_t wparam, intptr_t) {
    const std::shared_ptr<core::core_t> c = core;
    if (!c) return 1;
    return c->on_window_message(hwnd, msg, wparam) ? 1 : 0;
}

process_t::~process_t() {
    if (body) body->owner = nullptr;
    body.reset();
}

}  // namespace common

namespace {

template <class Factory>
std::shared_ptr<common::process_t::body_t> make_body(common::process_t& owner, const Factory& factory,
                                                     core::stepping::core_t** stepping_core) {
    try {
        if (!factory) throw std::bad_function_call();
        auto made = factory();
        if (!made) return nullptr;
        if constexpr (std::is_same_v<decltype(made), std::shared_ptr<core::stepping::core_t>>)
            *stepping_core = made.get();
        return std::make_shared<common::process_t::body_t>(owner, std::move(made));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace immediate {

int32_t process_t::start(const factory_t& factory) {
    if (body) return -1;
    auto made = make_body(*this, factory, nullptr);
    if (!made) return 0;
    made->active = 1;
    made->visible = 1;
    made->run_state = 1;
    made->hold = 0;
    body = std::move(made);
    return 1;
}

bool process_t::release() {
    if (body) {
        body->owner = nullptr;
        body.reset();
    }
    return false;
}

}  // namespace immediate

namespace stepping {

int32_t process_t::start(const factory_t& factory) {
    if (body) return -1;
    core::stepping::core_t* stepping_core = nullptr;
    auto made = make_body(*this, factory, &stepping_core);
    if (!made) return 0;
    made->stepping_core = stepping_core;
    made->active = 0;
    made->visible = 0;
    made->run_state = 0;
    made->hold = 0;
    body = std::move(made);
    suspend();
    return 1;
}

bool process_t::suspend() {
    auto& stack = ProcessStack();
    const bool ended = ran && body;
    if (body && GetTopProcess() == body.get() && stack.size() >= 2) {
        // The processes between the body and the nearest "Script" beneath it go above it.
        std::vector<CProcess*> between;
        CProcess* script = nullptr;
        for (std::size_t i = stack.size() - 1; i-- > 0;) {
            CProcess* p = stack[i];
            if (!p) continue;
            if (p->name == "Script") {
                script = p;
                break;
            }
            between.push_back(p);
        }
        for (auto it = between.rbegin(); it != between.rend(); ++it) BringProcessToTop(*it);
        // A battle that has ended and is still on top would sit there inactive: nothing
        // updates an inactive top, so the script that ran it would never learn that it
        // ended. That script goes above the body; its next step sees the battle stopped.
        if (ended && between.empty() && script) BringProcessToTop(script);
    }
    if (ran && body) {
        ran = false;
        body->run_state = 0;
        body->hold = 0;
        body->active = 0;
        if (body->stepping_core) body->stepping_core->on_suspend();
    }
    return true;
}

void process_t::run() {
    if (!body) return;
    BringProcessToTop(body.get());
    if (!ran) {
        ran = true;
        body->run_state = 1;
        body->hold = 0;
        body->active = 1;
        if (body->stepping_core) body->stepping_core->on_run();
    }
}

void process_t::release() {
    if (body) {
        body->owner = nullptr;
        body.reset();
    }
}

}  // namespace stepping

}  // namespace quenlow::process
