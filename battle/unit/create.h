// Making battle objects: fresh object ids, each unit's own generator state, and the
// creation functions the battle system builds its objects with.
//
// An id is the battle system's running counter (then incremented) in the low 24
// bits with category 0x20000000; restored objects get fresh ids too. A unit's 64-bit
// generator state is derived from the battle system's four seed words and its id
// (an enemy first turns the words by its cell), so that a battle replays the same.
// Every object is one shared allocation; the creation functions do not register
// the object anywhere (the battle system does).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "battle/unit/unit.h"

namespace quenlow::battle::unit {

using seed_words_t = std::array<uint32_t, 4>;

// (counter AND 0x00FFFFFF) OR 0x20000000; the counter is incremented.
int32_t take_object_id(system_t& system);
// The state of a unit's generator; 88172645463325252 when both halves come out 0.
uint64_t unit_seed(const seed_words_t& words, int32_t id);
// An enemy's seed words: each word turned left by an amount from the cell's low bytes.
seed_words_t enemy_seed_words(const seed_words_t& words, stratum::cell_t cell);

// The creation record of a unit with a fresh id. A template unit (a unit rebuilt in
// place) hands over its attachment, logic records, `general` and hold.
object_params_t make_unit_params(system_t& system, const info::unitinf_t* record, stratum::cell_t cell,
                                 int32_t dir, uint32_t flags, const seed_words_t& words,
                                 const unit_t* template_unit);

// The player's unit (type bit 0x0001 always set); its control record is made.
std::shared_ptr<player_unit_t> create_player(system_t& system, const info::unitinf_t* record,
                                             stratum::cell_t cell, int32_t dir, uint32_t flags = kTypePlayer,
                                             const unit_t* template_unit = nullptr);
// A companion (type word 2); its writable passive list starts empty.
std::shared_ptr<valet_unit_t> create_valet(system_t& system, const info::unitinf_t* record,
                                           stratum::cell_t cell, int32_t dir,
                                           const object_params_t::valet_extension_t& extension = {},
                                           const unit_t* template_unit = nullptr);
// A new enemy with a requested level (INT_MIN: the floor's level).
std::shared_ptr<enemy_unit_t> create_enemy(system_t& system, const info::unitinf_t* record,
                                           stratum::cell_t cell, int32_t dir, uint32_t flags, int32_t level,
                                           const unit_t* template_unit = nullptr);
std::shared_ptr<ltrap_t> create_trap(system_t& system, const info::unitinf_t* record, stratum::cell_t cell,
                                     int32_t no, uint8_t ext, int32_t rem);
std::shared_ptr<lower_t> create_lower(system_t& system, const info::unitinf_t* record, stratum::cell_t cell);
std::shared_ptr<litem_t> create_litem(system_t& system, const info::unitinf_t* record, stratum::cell_t cell,
                                      const data::item_t& item);

}  // namespace quenlow::battle::unit
