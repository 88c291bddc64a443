/*
 * Ends the battle by retreat, burns items from the belongings and clears objects from the floor.
 * Most of this happens once per use, in before_compute; the remove action alone also acts on
 * single targets, in compute. The changes go straight into shared state: the run's result section,
 * the item list and the system's lower index. The order, when there is one, receives the records
 * and log lines that show them, so the changes take place without an order too. The install
 * function ties action types 17 to 19 to the classes.
 */
#include "battle/actions/removal.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/base/item_action_records.h"
#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/stratum/area_geometry.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_types.h"
#include "data/run_state.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextBurned = 110;
constexpr int32_t kBurnableClass = 0x21000062;
constexpr int32_t kRetreatResult = 1;
constexpr int32_t kNoResult = -1;

// Kind 3 stays whatever the mode; kinds 4, 5 and 6 to 11 need their own mode bit; all other kinds
// can go. With mode 0x28, for example, kind 4 and kinds 6 to 11 are removable, while 5 stays.
bool object_removable(int32_t kind, int32_t mode) {
    switch (kind) {
        case 3:
            return false;
        case 4:
            return (mode & 0x08) != 0;
        case 5:
            return (mode & 0x10) != 0;
        default:
            return kind < 6 || kind > 11 || (mode & 0x20) != 0;
    }
}

struct burn_group_t {
    int32_t total = 0;
    std::vector<std::pair<double, size_t>> entries;  // {weight, index in the belongings}
};

}  // namespace

bool retreat_action_t::before_compute(const logic::target_list_t&) {
    // A result that is already set is kept; the retreat fills in an unset one.
    if (data::get_result_section().result == kNoResult) data::modify_result_section().result = kRetreatResult;
    // One token goes to both the wait service and the order's discard object, which links the two.
    // Without an order the wait service alone gets it.
    auto token = std::make_shared<int32_t>(0);
    if (action_services().register_wait_token) action_services().register_wait_token(token);
    if (order != nullptr) {
        logic::add_discard_object(*order, 7, token);
    }
    return true;
}

// The record chooses between two modes. By the player: the user must be a player, and one item
// burns. Against the player: a player must be among the targets, and one to three items burn. The
// early exits for a wrong user or target come before the stored engine moves, so such a use leaves
// it unchanged.
bool cremation_action_t::before_compute(const logic::target_list_t& targets) {
    const bool by_player = record->read_i32(32) != 0;
    if (by_player) {
        if (!is_player(*user->unit)) return true;
    } else if (std::none_of(targets.begin(), targets.end(), [](const logic::unit_snapshot_t* t) {
                   return t != nullptr && t->unit != nullptr && is_player(*t->unit);
               })) {
        return true;
    }
    // Every draw of this use comes from a copy, so that the stored engine moves one
    // step per use.
    Xorshift::xorshift_t<32>& stored = logic::logic_engine(logic::run_engine::cremation);
    Xorshift::xorshift_t<32> e = stored;
    stored();
    if (!data::chance_test(e, record->read_f32(52))) return true;
    int32_t n = 1;
    if (!by_player) {
        // The two values are the chances of two and of three burns. Testing their sum and then the
        // share of the second keeps both exact: with 0.2 and 0.1 the first test passes at 0.3 and
        // the second picks three at 1/3, so three burn at 0.1 and two at 0.2. A sum of zero skips
        // the division.
        const float s = record->read_f32(56) + record->read_f32(60);
        if (s > 0.0f && data::chance_test(e, s)) n = data::chance_test(e, record->read_f32(60) / s) ? 3 : 2;
    }

    std::vector<data::item_t>& items = data::items_list().modify_entries();
    std::map<int32_t, int32_t> burned;
    const bool own_item =
        is_player(*user->unit) && use != nullptr && use->item_id != 0 && use->bag_index != INT32_MIN;
    for (int32_t round = 0; round < n; ++round) {
        // Built anew in each round, because the last burn changed a stack or shifted the indices
        // behind an erased entry.
        std::map<int32_t, burn_group_t> groups;
        for (size_t i = 0; i < items.size(); ++i) {
            const data::item_t& item = items[i];
            if (item.info == nullptr || item.info->item_class() != kBurnableClass || item.is_equipment() ||
                item.stack <= 0)
                continue;
            burn_group_t& g = groups[item.id];
            // Summed in 64 bits and clamped, so that large stacks cannot overflow the total.
            g.total = static_cast<int32_t>(std::min<int64_t>(int64_t{g.total} + item.stack, INT32_MAX));
            g.entries.push_back({static_cast<double>(item.stack), i});
        }
        if (groups.empty()) break;
        // The scroll being read is not burned while it is the last of its kind.
        if (own_item) {
            if (auto it = groups.find(use->item_id); it != groups.end() && it->second.total <= 1)
                groups.erase(it);
            // Asked again, because the group just erased may have been the only one left to pick
            // from.
            if (groups.empty()) break;
        }
        // The weight is the stack size, so single items are equally likely: stacks of 3 and 1 are
        // picked at 3/4 and 1/4.
        data::weighted_list_t weighted;
        for (const auto& [id, g] : groups)
            for (const auto& [weight, index] : g.entries)
                weighted.push_back({weight, static_cast<int32_t>(index)});
        const auto chosen = static_cast<size_t>(data::pick_weighted_entry(e, weighted));
        // Counted first, since the erase below would remove the entry the id is read from.
        ++burned[items[chosen].id];
        if (items[chosen].stack > 1)
            --items[chosen].stack;
        else
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(chosen));
    }

    if (order != nullptr) {
        // Burns of the same id share one log line that shows their number.
        for (const auto& [id, count] : burned) {
            auto message = logic::plain_text(kTextBurned);
            if (!message) continue;
            message->fill_name(id);
            message->fill(kMessageNumber, logic::number_text(count).c_str(), nullptr);
            logic::add_show_log(*order, logic::narrow_text(*message), by_player ? 3 : 6);
        }
    }
    return true;
}

bool remove_action_t::before_compute(const logic::target_list_t&) {
    if (system == nullptr || system->lower_index == nullptr) return true;
    unit::lower_index_t& index = *system->lower_index;
    const int32_t mode = record->read_i32(32);
    const stratum::both_edge_t& area = user->unit->area();
    const bool one_cell = stratum::is_single_cell(area);
    // Settled once before the loop: erasing the class 5 object under the user must not change the
    // rule for the entries after it.
    const bool on_class5 =
        one_cell && index.any_at_cell_if(stratum::cell_to_grid_no(area.begin), logic::trap_class5_filter_t{});
    std::vector<int32_t> removed;
    for (size_t i = 0; i < index.entries.size();) {
        const std::shared_ptr<unit::lower_t> object = index.entries[i].object;
        // An entry without an object is dropped silently, as it has no id to report.
        if (!object) {
            index.entries.erase(index.entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const int32_t kind = object->race != nullptr ? object->race->kind() : 0;
        bool remove = object_removable(kind, mode);
        if (remove) {
            const stratum::cell_t cell = object->cell();
            // A class 5 object shields its whole cell, itself included, from a user elsewhere. A
            // user standing on such a cell clears that cell and nothing else.
            if (!on_class5)
                remove = !index.any_at_cell_if(index.entries[i].cell, logic::trap_class5_filter_t{});
            else
                remove = one_cell && area.begin == cell;
        }
        if (!remove) {
            ++i;
            continue;
        }
        removed.push_back(object->id);
        // The index i stays, because the next entry has moved into this place.
        index.entries.erase(index.entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!removed.empty()) {
        if (order != nullptr) logic::add_erase_actors(*order, removed);
        index.bump_revision();
    }
    if (const int32_t text = record->read_i32(36); text != 0 && order != nullptr) {
        if (auto message = logic::plain_text(text))
            logic::add_show_log(*order, logic::narrow_text(*message), 5);
    }
    return true;
}

// Hides a target that is hit, alive, outside the party and without hostile flag 0x02, provided the
// record's mode has bit 0x02. The gauges are left alone; the subject and the order carry the whole
// effect.
bool remove_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || (record->read_i32(32) & 0x02) == 0 || !unit::unit_is_alive(t) ||
        is_party(t) || (t.hostile_flags() & 0x02) != 0)
        return false;
    subject.dead_value = INT32_MIN;
    if (order != nullptr) order->add<act::hide_actor_t>().unit_id = t.id;
    return true;
}

void install_removal_actions() {
    logic::install_action_maker(17, make_action<retreat_action_t>);
    logic::install_action_maker(18, make_action<cremation_action_t>);
    logic::install_action_maker(19, make_action<remove_action_t>);
}

}  // namespace quenlow::battle::actions
