// The battle's units by id, walked in ascending id.
//
// Every change of the map goes through these functions: each counts in version(),
// so that what a turn keeps of the map (its sides' rosters) knows when to read it
// again, and each pointer the map lets go of passes the release hook first, so that
// a turn can hold the units it is walking past their removal. Reading is the map's
// own const interface. Main thread only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace quenlow::battle {
namespace unit {
class unit_t;
}

class unit_map_t {
public:
    using map_type = std::map<int32_t, std::shared_ptr<unit::unit_t>>;
    using key_type = map_type::key_type;
    using mapped_type = map_type::mapped_type;
    using value_type = map_type::value_type;
    using const_iterator = map_type::const_iterator;
    using iterator = const_iterator;
    using size_type = map_type::size_type;
    // Handed each pointer the map drops (erased or replaced), before it goes.
    using release_hook_t = std::function<void(std::shared_ptr<unit::unit_t>&)>;

    unit_map_t() = default;
    unit_map_t(const unit_map_t& other) : map_(other.map_), version_(next_version()) {}
    unit_map_t& operator=(const unit_map_t& other) {
        if (this != &other) assign(other.map_);
        return *this;
    }
    ~unit_map_t() { clear(); }

    // ---- reading ----
    const_iterator begin() const { return map_.begin(); }
    const_iterator end() const { return map_.end(); }
    map_type::const_reverse_iterator rbegin() const { return map_.rbegin(); }
    map_type::const_reverse_iterator rend() const { return map_.rend(); }
    const_iterator find(int32_t id) const { return map_.find(id); }
    size_type count(int32_t id) const { return map_.count(id); }
    bool contains(int32_t id) const { return map_.contains(id); }
    size_type size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    const mapped_type& at(int32_t id) const { return map_.at(id); }
    const map_type& map() const { return map_; }
    // Stamps the map's state: it changes with every change, and no other map, nor
    // another state of this one, has the same stamp (a cache of any map may key on it).
    uint64_t version() const { return version_; }
    // The map's units (none empty) in its order, as a plain list read again after each
    // change: a walk over it reads no tree nodes. Valid until the next change, so a
    // walk over it must not change the map.
    struct flat_entry_t {
        int32_t id;
        unit::unit_t* unit;
        const mapped_type* held;  // the map's own pointer, for a walk that keeps the unit
    };
    const std::vector<flat_entry_t>& flat() const {
        if (flat_version_ != version_) {
            flat_.clear();
            for (const auto& [id, u] : map_)
                if (u) flat_.push_back({id, u.get(), &u});
            flat_version_ = version_;
        }
        return flat_;
    }
    friend bool operator==(const unit_map_t& a, const unit_map_t& b) { return a.map_ == b.map_; }

    // ---- changing ----
    // Puts the unit under the id, replacing what was there.
    void insert_or_assign(int32_t id, mapped_type unit) {
        version_ = next_version();
        auto [it, fresh] = map_.try_emplace(id);
        if (!fresh) release(it->second);
        it->second = std::move(unit);
    }
    // Puts the unit under the id when the id is free.
    std::pair<const_iterator, bool> emplace(int32_t id, mapped_type unit) {
        version_ = next_version();
        return map_.emplace(id, std::move(unit));
    }
    size_type erase(int32_t id) {
        const auto it = map_.find(id);
        if (it == map_.end()) return 0;
        erase(const_iterator(it));
        return 1;
    }
    const_iterator erase(const_iterator it) {
        version_ = next_version();
        mapped_type gone = std::move(map_.extract(it++).mapped());
        release(gone);
        return it;
    }
    void clear() {
        version_ = next_version();
        if (!release_hook_) {
            map_.clear();
            return;
        }
        while (!map_.empty()) erase(map_.begin());
    }
    void assign(const map_type& units) {
        clear();
        map_ = units;
    }
    template <class Pred>
    friend size_type erase_if(unit_map_t& units, Pred pred) {
        size_type erased = 0;
        for (auto it = units.map_.cbegin(); it != units.map_.cend();) {
            if (pred(*it)) {
                it = units.erase(it);
                ++erased;
            } else {
                ++it;
            }
        }
        return erased;
    }

    // Sets the hook (empty for none); the previous one is returned.
    release_hook_t set_release_hook(release_hook_t hook) {
        std::swap(hook, release_hook_);
        return hook;
    }

private:
    static uint64_t next_version() {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
    void release(mapped_type& gone) {
        if (release_hook_ && gone) release_hook_(gone);
    }

    map_type map_;
    uint64_t version_ = next_version();
    release_hook_t release_hook_;
    mutable std::vector<flat_entry_t> flat_;
    mutable uint64_t flat_version_ = ~uint64_t{0};
};

}  // namespace quenlow::battle
