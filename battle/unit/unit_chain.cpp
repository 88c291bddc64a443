// The party's chain: the player first, then the companions in the order of the
// battle system's companion container.
#include <cstdlib>

#include "battle/base/system.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"

namespace quenlow::battle::unit {

namespace {

// The container's companions that still exist, in order.
std::vector<std::shared_ptr<valet_unit_t>> companions_of(system_t* system) {
    // A null system and a system without companions both give an empty list, so the loops in the
    // callers need no check of their own.
    if (system == nullptr) return {};
    return collect_valets(*system);
}

// Diagonal neighbours count, and so does the same tile. One side is widened to 64 bits before each
// subtraction. A unit at 3,4 is next to one at 4,5 but not to one at 5,4.
bool next_to(const unit_t& a, const unit_t& b) {
    return std::abs(static_cast<int64_t>(a.left()) - b.left()) <= 1 &&
           std::abs(static_cast<int64_t>(a.top()) - b.top()) <= 1;
}

// Lists the living members in chain order, finds the given one by address, then grows a run from
// it in both directions while neighbours in the list also stand next to each other.
std::pair<std::vector<std::shared_ptr<unit_t>>, int32_t> connected_chain_of(const unit_t& member) {
    std::vector<std::shared_ptr<unit_t>> list;
    system_t* system = member.system;
    if (system != nullptr)
        if (auto player = system->get_active_player(); player && unit_is_alive(*player))
            list.push_back(std::move(player));
    for (auto& valet : companions_of(system))
        if (unit_is_alive(*valet)) list.push_back(std::move(valet));
    int32_t index = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &member) index = static_cast<int32_t>(i);
    // A dead member was left out of the list above, so it gets an empty run and -1.
    if (index < 0) return {{}, -1};
    size_t first = static_cast<size_t>(index);
    while (first > 0 && next_to(*list[first - 1], *list[first])) --first;
    size_t last = static_cast<size_t>(index);
    while (last + 1 < list.size() && next_to(*list[last], *list[last + 1])) ++last;
    // The index is rebased to the cut. With five living members, the member at 2 and gaps between
    // 0 and 1 and between 3 and 4, the cut holds 1 to 3 and the returned index is 1.
    std::vector<std::shared_ptr<unit_t>> cut(list.begin() + static_cast<ptrdiff_t>(first),
                                             list.begin() + static_cast<ptrdiff_t>(last) + 1);
    return {std::move(cut), index - static_cast<int32_t>(first)};
}

}  // namespace

// Walks from the front and remembers the last companion that qualifies before this one, which
// makes it the nearest ahead.
std::shared_ptr<unit_t> valet_unit_t::chain_entry(bool player_alive_only, bool member_alive_only) const {
    const auto companions = companions_of(system);
    std::shared_ptr<unit_t> ahead;
    for (const auto& valet : companions) {
        if (valet.get() == this) break;
        if (!member_alive_only || unit_is_alive(*valet)) ahead = valet;
    }
    if (ahead) return ahead;
    if (system == nullptr) return nullptr;
    auto player = system->get_active_player();
    // Reached when no companion ahead qualifies. Only here does the player's life matter; a
    // missing player comes back as null below.
    if (player && player_alive_only && !unit_is_alive(*player)) return nullptr;
    return player;
}

// The counterpart of chain_entry: the first qualifying companion behind this one, or null at the
// end of the chain.
std::shared_ptr<unit_t> valet_unit_t::chain_query(bool alive_only) const {
    const auto companions = companions_of(system);
    bool after = false;
    for (const auto& valet : companions) {
        if (valet.get() == this) {
            after = true;
            continue;
        }
        if (after && (!alive_only || unit_is_alive(*valet))) return valet;
    }
    return nullptr;
}

std::pair<std::vector<std::shared_ptr<unit_t>>, int32_t> valet_unit_t::connected_chain() const {
    return connected_chain_of(*this);
}

std::shared_ptr<unit_t> player_unit_t::chain_entry(bool, bool) const {
    return nullptr;
}

// The player heads the chain, so the search needs no position of its own and starts at the first
// companion.
std::shared_ptr<unit_t> player_unit_t::chain_query(bool alive_only) const {
    for (const auto& valet : companions_of(system))
        if (!alive_only || unit_is_alive(*valet)) return valet;
    return nullptr;
}

std::pair<std::vector<std::shared_ptr<unit_t>>, int32_t> player_unit_t::connected_chain() const {
    return connected_chain_of(*this);
}

}  // namespace quenlow::battle::unit
