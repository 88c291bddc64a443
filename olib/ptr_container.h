// The list behind every scene container: per-frame nodes, input nodes, draw nodes,
// command chains and their drive lists.
//
// A container holds references to nodes it does not own (weak references), or, for
// the command chain's running nodes, shared references that an owner empties in
// place. A pass walks the list from the front and may be re-entered from inside a
// node: a node may add entries, remove itself, or start another pass over the same
// list. To keep every pass's position valid, an expired entry is unlinked only by
// the outermost pass that meets it (or by maintenance while no pass runs); nested
// passes skip it.
//
// Keyed containers sort lazily: each kind of key has one process-wide order stamp,
// advanced by every addition (and, for draw nodes, by every change of a sort key);
// a container sorts at its next sorting pass when the stamp moved since its last
// sort, and never while a pass over it runs.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <stdexcept>
#include <utility>

namespace quenlow::ptr_container {

// Entries past this count make `add` fail with "list too long".
inline constexpr std::size_t max_count = 0x0FFFFFFF;

// Key of an unsorted list: no order stamp, no order.
struct none_key {};

// Reference kinds. `lock` gives a strong reference, empty when the entry expired.
template <class T>
struct weak_ref {
    using type = std::weak_ptr<T>;
    static std::shared_ptr<T> lock(const type& r) { return r.lock(); }
    static const T* peek(const type& r) { return r.lock().get(); }
};
// A shared entry counts as expired once it has been emptied.
template <class T>
struct shared_ref {
    using type = std::shared_ptr<T>;
    static std::shared_ptr<T> lock(const type& r) { return r; }
    static const T* peek(const type& r) { return r.get(); }
};

namespace detail {
template <class Key>
constexpr bool is_keyed = !std::is_same_v<Key, none_key>;
}  // namespace detail

// Key requirements (when not none_key): `static uint32_t& stamp()` gives the kind's
// process-wide order stamp, `static bool less(const T&, const T&)` the order.
template <class T, class Key = none_key, template <class> class Ref = weak_ref>
class container_t {
public:
    using node_type = T;
    using reference_type = typename Ref<T>::type;

    container_t() {
        if constexpr (detail::is_keyed<Key>) sort_serial_ = Key::stamp();
    }
    container_t(const container_t&) = delete;
    container_t& operator=(const container_t&) = delete;

    // Drops expired entries at both ends (only while no pass runs), then appends an
    // entry for a non-null node and advances the kind's order stamp. Returns `node`.
    template <class U>
    std::shared_ptr<U> add(std::shared_ptr<U> node) {
        trim_ends();
        if (node) {
            if (entries_.size() >= max_count) throw std::length_error("list too long");
            entries_.push_back(reference_type(std::shared_ptr<T>(node)));
            if constexpr (detail::is_keyed<Key>) ++Key::stamp();
        }
        return node;
    }

    // The re-entrant pass: calls f(T&) for every live entry, front to back. Entries
    // appended during the pass are reached when they lie behind the remembered next
    // entry.
    template <class F>
    void for_each(F&& f) {
        pass_guard guard(*this);
        for (auto it = entries_.begin(); it != entries_.end();) {
            auto next = std::next(it);
            if (auto node = Ref<T>::lock(*it)) {
                f(*node);
            } else if (nesting_ == 1) {
                entries_.erase(it);
            }
            it = next;
        }
    }

    // Sorts (stable, by Key::less; expired entries last) when the kind's order stamp
    // moved since the last sort and no pass runs.
    void sort_if_due() {
        if constexpr (detail::is_keyed<Key>) {
            if (sort_serial_ == Key::stamp() || nesting_ != 0) return;
            sort_serial_ = Key::stamp();
            pass_guard guard(*this);
            entries_.sort([](const reference_type& a, const reference_type& b) {
                auto na = Ref<T>::lock(a);
                auto nb = Ref<T>::lock(b);
                if (!na || !nb) return na && !nb;
                return Key::less(*na, *nb);
            });
        }
    }

    // True while some entry refers to a live node. Unlinks nothing.
    bool any_live() const {
        for (const auto& e : entries_)
            if (Ref<T>::peek(e)) return true;
        return false;
    }

    // Maintenance while no pass runs: expired entries are unlinked from the back
    // until a live one is met, then from the front; those between live ones stay.
    void trim_ends() {
        if (nesting_ != 0) return;
        while (!entries_.empty() && !Ref<T>::peek(entries_.back())) entries_.pop_back();
        trim_front();
    }
    void trim_front() {
        if (nesting_ != 0) return;
        while (!entries_.empty() && !Ref<T>::peek(entries_.front())) entries_.pop_front();
    }

    // Empties the entry that refers to `node` (the first one found) in place; the
    // entry is unlinked later like any expired one. Returns whether one was found.
    bool expire(const T* node) {
        if (!node) return false;
        for (auto& e : entries_) {
            if (Ref<T>::peek(e) == node) {
                e = reference_type();
                return true;
            }
        }
        return false;
    }

    // Forgets every entry; while a pass runs the entries are only emptied in place.
    void clear() {
        if (nesting_ == 0) {
            entries_.clear();
        } else {
            for (auto& e : entries_) e = reference_type();
        }
    }

    std::size_t size() const { return entries_.size(); }
    int32_t nesting() const { return nesting_; }

private:
    struct pass_guard {
        explicit pass_guard(container_t& c) : c_(c) { ++c_.nesting_; }
        ~pass_guard() { --c_.nesting_; }
        container_t& c_;
    };

    std::list<reference_type> entries_;
    int32_t nesting_ = 0;
    uint32_t sort_serial_ = 0;
};

}  // namespace quenlow::ptr_container
