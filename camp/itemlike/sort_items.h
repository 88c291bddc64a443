// Sorting an item list in place: the organize command and the automatic sorting of
// the camp's lists. The key is the id of its label in the text table (group 0), 109
// to 134; 110 is the default order. Stacks are merged first; every order is stable.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quenlow::info {
struct skillinf_t;
}
namespace quenlow::data {
struct item_t;
}

namespace quenlow::camp {

using base_status_t = std::array<double, 4>;

// Rearranges `items` by the key: the active player's equipment leads the default
// order, and the stats an item gives are measured against `status`. A key outside
// 109 to 134 only merges stacks.
void sort_items(std::vector<data::item_t>& items, int32_t key, int32_t player, const base_status_t& status);

// The effect values the effect comparison reads.
double recovery_amount(const info::skillinf_t& effect, const base_status_t& status);
double effect_strength(const info::skillinf_t& effect, const base_status_t& status);

}  // namespace quenlow::camp
