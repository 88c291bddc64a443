/*
 * Lays reward items on cells near a start cell and then settles whether a kotodama or youkon comes
 * with them. btl_add_reward_item drives it: fill_slots draws candidates from the drop table into
 * eight slots, kOrders says which slot gives the next item, reward_cell finds a cell, and
 * place_reward creates the object and queues its fall. A rare item may follow. The battle's item
 * and acquisition generators are restored on return, but the grant rolls use the dungeon's general
 * engine, which is not.
 */
#include "battle/system/rewards.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <tuple>

#include "battle/ai/placement.h"
#include "battle/base/interface.h"
#include "battle/stratum/floor.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_contents.h"
#include "battle/system/presentation_script.h"
#include "battle/system/record_layout.h"
#include "battle/unit/object.h"
#include "data/drop_tables.h"
#include "data/game_data.h"
#include "data/item_ops.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "engine/driver.h"

namespace quenlow::battle {

namespace {

using Interface::node_ptr;

constexpr size_t kSlots = 8;
constexpr int32_t kMaxPasses = 100;
// First of eight consecutive ids from which the rare item is picked.
constexpr int32_t kFirstRareId = 0x06300001;
constexpr uint32_t kRareChoices = 8;
constexpr float kLeastRareFactor = 1.1920929e-07f;  // FLT_EPSILON
constexpr double kFallHeight = 2.0;

// Items per slot by rank, and the slots the placement takes from in turn.
constexpr std::array<std::array<size_t, kSlots>, 3> kTargets{{
    {3, 0, 0, 2, 1, 1, 1, 1},
    {3, 3, 0, 2, 1, 0, 0, 0},
    {2, 2, 2, 2, 1, 0, 0, 0},
}};
// Each row names a slot as often as the same row of kTargets wants items from it, nine in all.
// Change the two tables together, or wanted items are never laid.
constexpr std::array<std::array<size_t, 9>, 3> kOrders{{
    {4, 5, 6, 0, 0, 0, 7, 3, 3},
    {4, 1, 1, 0, 0, 0, 1, 3, 3},
    {4, 1, 1, 0, 0, 2, 2, 3, 3},
}};

// A slot's items in their order: id, flags, then the refinement and the seals of
// equipment, or the count and the value of other items; equal items are one.
struct item_less {
    bool operator()(const data::item_t& a, const data::item_t& b) const {
        if (a.id != b.id) return a.id < b.id;
        if (a.flags != b.flags) return a.flags < b.flags;
        // Looking at `a` alone is enough: the ids are equal by now, so both items are of the same
        // sort.
        if (a.is_equipment())
            return std::tie(a.plus_value, a.seals[0], a.seals[1]) <
                   std::tie(b.plus_value, b.seals[0], b.seals[1]);
        return std::tie(a.stack, a.rot) < std::tie(b.stack, b.rot);
    }
};
using slot_t = std::set<data::item_t, item_less>;

// Puts the battle's item and acquisition generators back when the reward ends.
class generators_kept_t {
public:
    // Copies both generators, so it has to be constructed before the first draw.
    explicit generators_kept_t(battle_system_t& system)
        : system_(system), item_(system.state.rng_item), acquire_(system.state.rng_acquire) {}
    ~generators_kept_t() {
        system_.state.rng_item = item_;
        system_.state.rng_acquire = acquire_;
    }
    generators_kept_t(const generators_kept_t&) = delete;
    generators_kept_t& operator=(const generators_kept_t&) = delete;

private:
    battle_system_t& system_;
    Xorshift::xorshift_t<64> item_, acquire_;
};

// The slot of a drop's record: weapons by the templates' weapon types, then
// protection, accessories and three item classes; -1 for anything else.
int32_t slot_of(const info::unitinf_t& record, const std::array<const info::unitinf_t*, 3>& templates,
                int32_t rank) {
    switch (record.kind()) {
        case 7:
            // Only the first `rank` templates are compared: at rank 1 a weapon can enter slot 0
            // only, at rank 3 slots 0 to 2.
            for (int32_t i = 0; i < rank; ++i)
                if (templates[i] != nullptr && record.stack_limit_field() == templates[i]->weapon_bits())
                    return i;
            return -1;
        case 8:
            return 3;
        case 9:
            return 4;
        case 10:
            switch (record.item_class()) {
                case 0x21000060:
                    return 5;
                case 0x21000061:
                    return 6;
                case 0x21000062:
                    return 7;
                default:
                    return -1;
            }
        default:
            return -1;
    }
}

bool reward_category(int32_t id) {
    // The top byte of the id is its category: 0x06300001 gives 6 and passes.
    const uint32_t category = static_cast<uint32_t>(id) >> 24;
    return category == 2 || category == 3 || category == 4 || category == 6;
}

// Fills the slots from the drop table: up to 100 passes, until no slot wants more.
std::array<slot_t, kSlots> fill_slots(battle_system_t& system, int32_t rank) {
    const std::array<const info::unitinf_t*, 3> templates{find_unitinf(10), find_unitinf(20),
                                                          find_unitinf(30)};
    // Rank must be 1 to 3 here; btl_add_reward_item clamps it.
    const std::array<size_t, kSlots>& targets = kTargets[static_cast<size_t>(rank - 1)];
    const info::floorinf_t* source = stop_source_floor_record(system, false);
    const int32_t floor = source != nullptr ? source->second_word() : system.floor_info.floor_word;

    std::array<slot_t, kSlots> slots;
    std::array<bool, kSlots> needed;
    // Updated only between passes. The first pass therefore fills slots without regard to their
    // targets, and a slot can end up with more than it wants; kOrders limits what is taken.
    needed.fill(true);
    for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
        for (const info::droppedinf_t* row = drop_table_begin(); row != drop_table_end(); ++row) {
            const int32_t id = row->read_i32(0);
            if (!reward_category(id)) continue;
            const double w = drop_weight_for_floor(row, floor);
            // A weight of 1 or more is taken without a draw, and 0 or less is never taken. A
            // weight of 0.25 succeeds in about one pass out of four.
            const bool taken = w >= 1.0 || (w > 0.0 && Xorshift::canonical_double(system.state.rng_item) < w);
            if (!taken) continue;
            const info::unitinf_t* record = find_unitinf(id);
            if (record == nullptr) continue;
            const int32_t slot = slot_of(*record, templates, rank);
            if (slot < 0 || !needed[static_cast<size_t>(slot)]) continue;
            data::item_t item;
            item.init_from_info(record, 0);
            // The set drops an item equal to one it already holds, so repeated passes add variety
            // and not copies.
            slots[static_cast<size_t>(slot)].insert(item);
        }
        bool any = false;
        for (size_t s = 0; s < kSlots; ++s) {
            needed[s] = slots[s].size() < targets[s];
            any = any || needed[s];
        }
        // Slots can still be short when the passes run out, for instance when the table has
        // nothing that fits; the caller copes with empty slots.
        if (!any) break;
    }
    return slots;
}

std::optional<stratum::cell_t> reward_cell(battle_system_t& system, const info::unitinf_t& record,
                                           stratum::cell_t start, int32_t dir) {
    const logic::placement_params_t params{record.game_id(), std::max(1, record.read_i32(16)), record.kind(),
                                           false, &system};
    const logic::placeable_cell_t found = logic::find_placeable_cell(start, dir, params);
    if (!found.found) return std::nullopt;
    return found.cell;
}

// The new item's attributes: the record's count with its trait roll, or equipment
// rolled for the current floor and never bound; then identified.
data::item_t rolled_item(battle_system_t& system, data::item_t item) {
    if (item.is_equipment()) {
        data::floor_drop_context_t context;
        const info::floorinf_t* record = system.floor_info.record;
        context.floor = record != nullptr ? record->second_word() : system.floor_info.floor_word;
        if (record != nullptr) {
            context.dungeon_id = record->dungeon_id();
            context.weapon_range = {record->read_i16(36), record->read_i16(38)};
            context.protection_range = {record->read_i16(40), record->read_i16(42)};
        }
        item.roll_new_equipment(context, system.state.rng_acquire);
        // Cleared after the roll, so that a bound flag set by the roll does not survive.
        item.flags &= ~data::kItemBound;
    } else {
        // A record's count below 1 still gives one item.
        item.stack = std::max(1, data::item_stack_init(*item.info));
        item.roll_identified(system.state.rng_acquire);
    }
    item.set_identified(true);
    return item;
}

// Lays the item on the cell; its name shows under it once everything queued in the
// sub container has run, and it falls in.
bool place_reward(battle_system_t& system, const data::item_t& item, stratum::cell_t cell) {
    // Needs a non-null item.info; the caller tests it for items from the slots.
    const auto object = btl_add_select_item(system, *item.info, cell, rolled_item(system, item), true);
    if (!object) return false;
    const Interface::interface_t* f = system.interface ? system.interface->commands() : nullptr;
    // The item already lies on the floor, so this counts as success with nothing shown.
    if (f == nullptr) return true;
    const counted_string_t name = data::item_display_name(object->item, 0, 3, 8, 3, 8, false, false, false);
    f->get_sub_container()->after_all()->push(f->set_footer(object->id, name));
    queue_drop_fall(system, f->push_after_actor(object->id), object->id, {}, 0.0);
    return true;
}

}  // namespace

stratum::cell_t reward_start_cell(const battle_system_t& system) {
    if (system.floor == nullptr) return {0, 0};
    // The end is exclusive: a room from 4 to 11 has cells 4 to 10 and gives 7. With an even width,
    // such as 4 to 10, the lower middle cell 6 is chosen.
    const stratum::both_edge_t room = system.floor->stratum_room_area(0);
    // The room's own origin counts: the centre of the room wherever it lies.
    return {room.begin.x + (room.end.x - room.begin.x - 1) / 2,
            room.begin.z + (room.end.z - room.begin.z - 1) / 2};
}

int32_t btl_add_reward_item(battle_system_t& system, stratum::cell_t cell, int32_t dir, float rare_factor,
                            int32_t kotodama_level) {
    // Stands first so that the rolls below are undone on each way out.
    const generators_kept_t kept(system);
    // One unset coordinate is enough to replace the whole cell.
    if (cell.x == stratum::kUnsetCoord || cell.z == stratum::kUnsetCoord) cell = reward_start_cell(system);
    if (dir < 0 || dir > 7) dir = 4;
    // The clamp keeps rank - 1 a valid index into kTargets and kOrders.
    const int32_t rank = std::clamp(data::get_ivalue(13), 1, 3);

    std::array<slot_t, kSlots> slots = fill_slots(system, rank);
    for (const size_t s : kOrders[static_cast<size_t>(rank - 1)]) {
        slot_t& slot = slots[s];
        // Tries the slot's items in order until one is laid, then goes on to the next entry of
        // kOrders. An item that finds no cell is dropped for good, and an empty slot is simply
        // passed.
        while (!slot.empty()) {
            const data::item_t item = *slot.begin();
            slot.erase(slot.begin());
            if (item.info == nullptr) continue;
            const auto found = reward_cell(system, *item.info, cell, dir);
            if (!found) continue;
            place_reward(system, item, *found);
            break;
        }
    }

    if (rare_factor >= kLeastRareFactor) {
        const double factor =
            system.difficulty != nullptr ? system.difficulty->read_f32(kRareFactorOffset) : 0.0;
        // The product is a percentage: a rare_factor of 2 with a difficulty factor of 5 gives 0.1.
        // Without a difficulty record it is 0 and no rare item comes.
        const double p = rare_factor * factor * 0.01;
        if (p > 0.0 && data::chance_test(system.state.rng_item, p)) {
            const auto pick = Xorshift::uniform_int<uint32_t>(system.state.rng_item, 0u, kRareChoices - 1);
            if (const info::unitinf_t* record = find_unitinf(kFirstRareId + static_cast<int32_t>(pick))) {
                data::item_t item;
                item.init_from_info(record, 2);
                if (const auto found = reward_cell(system, *record, cell, dir))
                    place_reward(system, item, *found);
            }
        }
    }

    if (kotodama_level != 0) {
        const int32_t k = btl_get_opened_kotodama(system, kotodama_level, true);
        // Reports the kind from bits 20 to 23 of the id. Returning here means that a kotodama
        // excludes youkon.
        if (k != 0) return (k >> 20) & 0x0F;
    }
    // Reached when no kotodama was asked for or none was granted.
    const int32_t kind = youkon_drop_kind(system, true, false);
    if (kind == 0) return 0;
    const int32_t count = youkon_count(system, kind);
    // The minus sign tells the script a youkon count from a kotodama kind: 3 youkon return -3.
    return count >= 1 ? -count : 0;
}

void queue_drop_fall(battle_system_t& system, const std::shared_ptr<driver::node_t>& node, int32_t object_id,
                     std::weak_ptr<void> watched, double delay) {
    if (!node) return;
    const Interface::interface_t* f = system.interface ? system.interface->commands() : nullptr;
    if (f == nullptr) return;
    // The object is lifted first, on the given node. The chain below waits for that command, then
    // for `watched` and the delay, so the object cannot sink before it has been raised.
    const node_ptr lifted = node->push(f->set_height(object_id, kFallHeight));
    f->get_sub_container()
        ->push(f->wait_watch(lifted))
        ->push(f->make_wait_watch(std::move(watched)))
        ->push(f->wait_time(delay))
        ->push(f->subside(object_id, 1.0));
}

}  // namespace quenlow::battle
