#include "engine/driver.h"

#include <unordered_set>

namespace quenlow::driver {

namespace {

std::shared_ptr<stopper_t> make_stopper() {
    return make_pre_shared<stopper_t>();
}

has_on_drive_t* drivable(node_t* node) {
    return dynamic_cast<has_on_drive_t*>(node);
}

using tail_list = std::vector<std::shared_ptr<node_t>>;

// Depth-first walk of a follower tree; each node is visited once. A node counts when
// it or a node above it on the walk's path was accepted; counting nodes without
// followers are the tails.
void collect_tails(const std::shared_ptr<node_t>& node, const predicate_t* predicate, bool accepted_above,
                   std::unordered_set<const node_t*>& visited, tail_list& tails) {
    if (!node || !visited.insert(node.get()).second) return;
    const bool counts = accepted_above || !predicate || (*predicate)(*node);
    if (node->followers().empty()) {
        if (counts) tails.push_back(node);
        return;
    }
    // A copy: a predicate may push behind nodes of the tree.
    const tail_list followers = node->followers();
    for (const auto& f : followers) collect_tails(f, predicate, counts, visited, tails);
}

// Watches every tail, then pushes the stopper behind each of them (a tail that has
// already ended starts the stopper at once, which then sees every tail watched).
void join_tails(const std::shared_ptr<stopper_t>& stopper, const tail_list& tails) {
    for (const auto& t : tails) stopper->watch(t);
    for (const auto& t : tails) t->push(stopper);
}

// The two shapes of every join. `into`: with no tails, `make_tail` gives the one
// tail to watch; the stopper is made when the reference is empty.
template <class MakeTail>
std::shared_ptr<stopper_t>& join_into_tails(tail_list tails, std::shared_ptr<stopper_t>& stopper,
                                            MakeTail make_tail) {
    if (tails.empty()) tails.push_back(make_tail());
    if (!stopper) stopper = make_stopper();
    join_tails(stopper, tails);
    return stopper;
}
// A new stopper behind the tails; with none, `make_tail` gives the result.
template <class MakeTail>
std::shared_ptr<node_t> join_new(const tail_list& tails, MakeTail make_tail) {
    if (tails.empty()) return make_tail();
    auto stopper = make_stopper();
    join_tails(stopper, tails);
    return stopper;
}

}  // namespace

// ---- node_t -------------------------------------------------------------------

node_t::~node_t() {
    end(false);
    // Still waiting only when there was no container to start them in.
    tail_list waiting = std::move(followers_);
    for (auto& f : waiting) release(std::move(f));
}

void node_t::adopt(const std::shared_ptr<node_t>& node) {
    if (node && node->_weak_this.expired()) node->_weak_this = node;
}

std::shared_ptr<node_t> node_t::push(std::shared_ptr<node_t> follower) {
    if (!follower) follower = make_dummy();
    adopt(follower);
    if (!ended_) {
        followers_.push_back(follower);
        return follower;
    }
    if (!container_.expired()) follower->start(container_);
    return follower;
}

namespace {
tail_list tails_of(const std::weak_ptr<node_t>& self, const predicate_t* predicate) {
    tail_list tails;
    std::unordered_set<const node_t*> visited;
    collect_tails(std::shared_ptr<node_t>(self), predicate, false, visited, tails);
    return tails;
}
}  // namespace

std::shared_ptr<stopper_t>& node_t::join_into_if(std::shared_ptr<stopper_t>& stopper,
                                                 const predicate_t& predicate) {
    return join_into_tails(tails_of(_weak_this, &predicate), stopper, [this] { return push(nullptr); });
}

std::shared_ptr<node_t> node_t::join_if(const predicate_t& predicate) {
    return join_new(tails_of(_weak_this, &predicate), [this] { return push(nullptr); });
}

std::shared_ptr<stopper_t>& node_t::join_into(std::shared_ptr<stopper_t>& stopper) {
    return join_into_tails(tails_of(_weak_this, nullptr), stopper, [this] { return push(nullptr); });
}

std::shared_ptr<node_t> node_t::join() {
    return join_new(tails_of(_weak_this, nullptr), [this] { return push(nullptr); });
}

void node_t::start(const std::weak_ptr<detail::container_t>& weak_container) {
    if (started_) return;
    started_ = true;
    std::shared_ptr<detail::container_t> c(weak_container);  // throws std::bad_weak_ptr
    container_ = c;
    std::shared_ptr<node_t> self(_weak_this);
    if (auto* d = drivable(this)) c->drivers.add(std::shared_ptr<has_on_drive_t>(self, d));
    c->nodes.add(self);  // drops ended entries at both ends first, while no pass runs
    on_start();
}

void node_t::end(bool drive_now) {
    // Keeps the node alive to the end of this call: the container's reference goes below.
    const std::shared_ptr<node_t> keep = _weak_this.lock();
    if (!ended_) {
        ended_ = true;
        if (auto c = container_.lock()) {
            if (auto* d = drivable(this)) c->drivers.expire(d);
            c->nodes.expire(this);
        }
        on_end();
    }
    while (!followers_.empty()) {
        auto c = container_.lock();
        if (!c) break;
        tail_list batch = std::move(followers_);
        followers_.clear();
        for (const auto& f : batch) f->start(c);
        if (drive_now) {
            for (const auto& f : batch)
                if (auto* d = drivable(f.get()); d && !f->ended_) d->on_drive();
        }
    }
    if (followers_.empty()) {
        if (auto c = container_.lock(); c && !c->nodes.any_live()) c->idle_pending = true;
    }
}

void node_t::finish() {
    const std::shared_ptr<node_t> keep = _weak_this.lock();
    end(false);
}

// ---- stopper_t, dummy_t ------------------------------------------------------------

void stopper_t::on_start() {
    check();
}

bool stopper_t::on_drive() {
    check();
    return true;
}

void stopper_t::check() {
    while (!watched_.empty()) {
        auto last = watched_.back().lock();
        if (last && last.get() != this) break;
        watched_.pop_back();
    }
    if (watched_.empty()) {
        const std::shared_ptr<node_t> keep = _weak_this.lock();
        end(true);
    }
}

bool dummy_t::on_drive() {
    end(true);
    return true;
}

std::shared_ptr<node_t> make_dummy() {
    return make_pre_shared<dummy_t>();
}

void release(std::shared_ptr<node_t> node) {
    if (node && node.use_count() == 1 && !node->ended()) node->end(false);
}

// ---- detail::container_t -------------------------------------------------------------

namespace detail {

container_t::container_t(driver::container_t* owner_container, int32_t order) : owner(owner_container) {
    priority = order;
}

container_t::~container_t() {
    tail_list running;
    nodes.for_each([&](driver::node_t& n) { running.push_back(n._weak_this.lock()); });
    nodes.clear();
    for (auto& n : running) release(std::move(n));
}

void container_t::advance(const inputter::state_t&) {
    // Keeps this container alive through the pass, whatever the nodes do.
    const std::shared_ptr<container_t> keep = self.lock();
    drivers.for_each([](has_on_drive_t& d) { d.on_drive(); });
    if (idle_pending) {
        idle_pending = false;
        if (owner && owner->on_idle && !nodes.any_live()) {
            auto on_idle = owner->on_idle;  // the call may replace it
            on_idle();
        }
    }
}

bool container_t::empty() {
    nodes.trim_front();
    return !nodes.any_live();
}

bool container_t::drive_once(double step) {
    inputter::state_t state;
    state.raw_step = step;
    state.step = step;
    state.window_active = 1;
    state.is_top = 1;
    state.running = 1;
    state.accepts_input = 1;
    advance(state);
    return !empty();
}

}  // namespace detail

// ---- container_t --------------------------------------------------------------------------

container_t::~container_t() {
    if (detail) detail->owner = nullptr;
}

std::shared_ptr<node_t> container_t::push(std::shared_ptr<node_t> node) {
    if (!node) node = make_dummy();
    node_t::adopt(node);
    node->start(detail);
    return node;
}

std::vector<std::shared_ptr<node_t>> container_t::running_tails(const predicate_t* predicate) {
    tail_list tails;
    std::unordered_set<const node_t*> visited;
    detail->nodes.for_each(
        [&](node_t& running) { collect_tails(running._weak_this.lock(), predicate, false, visited, tails); });
    return tails;
}

std::shared_ptr<stopper_t>& container_t::join_into_if(std::shared_ptr<stopper_t>& stopper,
                                                      const predicate_t& predicate) {
    return join_into_tails(running_tails(&predicate), stopper, [this] { return push(nullptr); });
}

std::shared_ptr<node_t> container_t::join_if(const predicate_t& predicate) {
    return join_new(running_tails(&predicate), [this] { return push(nullptr); });
}

std::shared_ptr<stopper_t>& container_t::join_into(std::shared_ptr<stopper_t>& stopper) {
    return join_into_tails(running_tails(nullptr), stopper, [this] { return push(nullptr); });
}

std::shared_ptr<node_t> container_t::join() {
    return join_new(running_tails(nullptr), [this] { return push(nullptr); });
}

std::shared_ptr<container_t> make_driver_container(advancer::container_t& advancers, int32_t priority) {
    auto container = std::make_shared<container_t>();
    container->detail = std::make_shared<detail::container_t>(container.get(), priority);
    container->detail->self = container->detail;
    advancers.add(container->detail);
    return container;
}

}  // namespace quenlow::driver
