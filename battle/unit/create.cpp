/*
 * Fills a creation record and passes it to the constructor of the wanted object type. Units go
 * through make_unit_params, which adds direction, flags, generator state and what a template hands
 * over; traps, floor contents and items take only the basic record plus their own fields. All
 * paths draw an id from the same counter of the battle system, so the order of creation decides
 * the ids and, through them, the units' generator states.
 */
#include "battle/unit/create.h"

#include <bit>

#include "battle/base/logic_records.h"
#include "battle/base/system.h"
#include "battle/unit/hold.h"

namespace quenlow::battle::unit {

namespace {

// A xorshift generator never leaves state 0, so a seed of 0 has to be replaced by some other
// value.
constexpr uint64_t kXorshift64Start = 88172645463325252ull;

// Each call uses up an id, even if the record is never turned into an object.
object_params_t make_object_params(system_t& system, const info::unitinf_t* record, stratum::cell_t cell) {
    object_params_t params;
    params.system = &system;
    params.id = take_object_id(system);
    params.record = record;
    params.cell = cell;
    return params;
}

}  // namespace

int32_t take_object_id(system_t& system) {
    const uint32_t counter = system.next_object_id++;
    // Only the low 24 bits of the counter count: 5 gives 0x20000005, and ids repeat after 16777216
    // of them.
    return static_cast<int32_t>((counter & 0x00FFFFFFu) | 0x20000000u);
}

// The id picks both the word and the turn for each half. For id 0x20000005, q is 76695845, so the
// high half is words[1] turned left by 5 and the low half is words[1] turned left by 21.
uint64_t unit_seed(const seed_words_t& words, int32_t id) {
    const auto uid = static_cast<uint32_t>(id);
    const uint32_t q = uid / 7u;
    const uint32_t high = std::rotl(words[q & 3u], static_cast<int>(q & 31u));
    const uint32_t low = std::rotl(words[uid & 3u], static_cast<int>(uid % 31u));
    if (high == 0 && low == 0) return kXorshift64Start;
    return (static_cast<uint64_t>(high) << 32) | low;
}

seed_words_t enemy_seed_words(const seed_words_t& words, stratum::cell_t cell) {
    const uint32_t x = static_cast<uint32_t>(cell.x) & 0xFFu;
    const uint32_t y = static_cast<uint32_t>(cell.z) & 0xFFu;
    // Cell (3, 5) turns the words by 6, 3, 5 and 8. Only the low five bits of each coordinate
    // matter, so cells 32 apart get the same words.
    return {std::rotl(words[0], static_cast<int>((x ^ y) & 31u)),
            std::rotl(words[1], static_cast<int>(x & 31u)), std::rotl(words[2], static_cast<int>(y & 31u)),
            std::rotl(words[3], static_cast<int>((x + y) & 31u))};
}

object_params_t make_unit_params(system_t& system, const info::unitinf_t* record, stratum::cell_t cell,
                                 int32_t dir, uint32_t flags, const seed_words_t& words,
                                 const unit_t* template_unit) {
    object_params_t params = make_object_params(system, record, cell);
    params.dir = dir;
    // Needs the id drawn just above; a rebuilt unit therefore gets a new generator state and not
    // its template's.
    params.seed = unit_seed(words, params.id);
    params.flags = flags;
    if (template_unit != nullptr) {
        params.attachment = template_unit->attachment;
        params.log = template_unit->log;
        params.ai = template_unit->ai();
        params.pc = template_unit->pc;
        params.general = template_unit->general;
        params.hug = template_unit->hug;
    }
    return params;
}

std::shared_ptr<player_unit_t> create_player(system_t& system, const info::unitinf_t* record,
                                             stratum::cell_t cell, int32_t dir, uint32_t flags,
                                             const unit_t* template_unit) {
    // The type bit is added here, so a caller that passes its own flags still gets a player.
    const object_params_t params =
        make_unit_params(system, record, cell, dir, flags | kTypePlayer, system.seed, template_unit);
    auto player = std::make_shared<player_unit_t>(params);
    // Called for its effect alone, so that the record exists before anyone receives the player.
    player->get_log();
    return player;
}

std::shared_ptr<valet_unit_t> create_valet(system_t& system, const info::unitinf_t* record,
                                           stratum::cell_t cell, int32_t dir,
                                           const object_params_t::valet_extension_t& extension,
                                           const unit_t* template_unit) {
    object_params_t params =
        make_unit_params(system, record, cell, dir, kTypeValet, system.seed, template_unit);
    params.valet = extension;
    auto valet = std::make_shared<valet_unit_t>(params);
    // Has to follow construction, so that no entry the constructor may have put in the list
    // remains.
    valet->passive_list_for_write()->clear();
    return valet;
}

std::shared_ptr<enemy_unit_t> create_enemy(system_t& system, const info::unitinf_t* record,
                                           stratum::cell_t cell, int32_t dir, uint32_t flags, int32_t level,
                                           const unit_t* template_unit) {
    // Cell and id both enter the generator state, the cell by way of the turned words.
    object_params_t params = make_unit_params(system, record, cell, dir, flags,
                                              enemy_seed_words(system.seed, cell), template_unit);
    params.enemy.is_new = true;
    params.enemy.level = level;
    return std::make_shared<enemy_unit_t>(params);
}

std::shared_ptr<ltrap_t> create_trap(system_t& system, const info::unitinf_t* record, stratum::cell_t cell,
                                     int32_t no, uint8_t ext, int32_t rem) {
    object_params_t params = make_object_params(system, record, cell);
    // A trap's number travels in the direction field, which the unit functions fill with a facing.
    params.dir = no;
    params.trap_ext = ext;
    params.trap_rem = rem;
    return std::make_shared<ltrap_t>(params);
}

std::shared_ptr<lower_t> create_lower(system_t& system, const info::unitinf_t* record, stratum::cell_t cell) {
    return std::make_shared<lower_t>(make_object_params(system, record, cell));
}

std::shared_ptr<litem_t> create_litem(system_t& system, const info::unitinf_t* record, stratum::cell_t cell,
                                      const data::item_t& item) {
    object_params_t params = make_object_params(system, record, cell);
    params.item = item;
    return std::make_shared<litem_t>(params);
}

}  // namespace quenlow::battle::unit
