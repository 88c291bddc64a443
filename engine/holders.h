// Small per-frame nodes that keep objects alive inside a scene core for a while:
// the take-along holder (kept until a holder object reports done), the timed holder
// (`general::unsell_t`) and the watcher (`general::watcher_1_t`, kept while a watched
// object lives); and the banded mapping of the battle's timing gauges.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/advancer.h"
#include "engine/pre_shared.h"
#include "engine/suicider.h"

namespace quenlow::core {

class core_t;

namespace TAKE_ALONG_HOLDER {

class holder_i {
public:
    virtual ~holder_i() = default;
    virtual bool done() = 0;
    virtual void update() = 0;
};

template <class T = void>
class take_along_holder_t;

// Carries an object along by weak reference; `done` and `update` come from the
// classes derived from it.
template <>
class take_along_holder_t<void> : public holder_i {
public:
    explicit take_along_holder_t(std::weak_ptr<void> carried_object) : carried(std::move(carried_object)) {}

protected:
    std::weak_ptr<void> carried;
};

class implement_i {
public:
    implement_i() = default;
    implement_i(const implement_i&) = delete;
    implement_i& operator=(const implement_i&) = delete;
    virtual ~implement_i() = default;
    // True until the implement has removed itself from its core.
    virtual bool attached() const = 0;
};

// Advances its holder each sub-step: `update`, then `done`; when done it removes
// itself and lets the holder go.
class implement_t : public implement_i, public advancer::node_t, public suicider::node_t {
public:
    explicit implement_t(std::shared_ptr<holder_i> held);
    void advance(const inputter::state_t& state) override;
    bool attached() const override { return owner != nullptr; }

private:
    std::shared_ptr<holder_i> holder_ref_;
    holder_i* holder_;
};

// Makes an implement for the holder, adds it to the core's per-frame nodes and
// ownership, and returns it.
std::shared_ptr<implement_t> make_take_along(core_t& core, std::shared_ptr<holder_i> holder);

}  // namespace TAKE_ALONG_HOLDER

}  // namespace quenlow::core

namespace quenlow::general {

namespace detail {

class base_holder_t : public advancer::node_t, public suicider::node_t {};

class holder_t : public base_holder_t {
public:
    // Objects kept alive while the holder lives.
    std::vector<std::shared_ptr<void>> held;

protected:
    // Releases every held object, then removes the holder from its core.
    void release_and_remove();
};

}  // namespace detail

// Keeps its objects for `seconds` of running steps.
class unsell_t : public detail::holder_t {
public:
    explicit unsell_t(double seconds_left) : seconds(seconds_left) {}
    void advance(const inputter::state_t& state) override;
    double seconds;
};

// Keeps its objects while the watched object lives.
class watcher_1_t : public detail::holder_t {
public:
    explicit watcher_1_t(std::weak_ptr<void> watched_object) : watched(std::move(watched_object)) {}
    void advance(const inputter::state_t& state) override;
    std::weak_ptr<void> watched;
};

// Make a holder of these objects and add it to the core's per-frame nodes and ownership.
std::shared_ptr<unsell_t> make_unsell(core::core_t& core, double seconds,
                                      std::vector<std::shared_ptr<void>> held);
std::shared_ptr<watcher_1_t> make_watcher(core::core_t& core, std::weak_ptr<void> watched,
                                          std::vector<std::shared_ptr<void>> held);

}  // namespace quenlow::general
