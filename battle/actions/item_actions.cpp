/*
 * Edits the carried items in place through the shared item list. Refining and sealing act on the
 * user's own equipment in before_compute and ignore the targets, while forgetting runs in compute
 * for a target that was hit. Changes to a refinement value or a seal are followed by invalidating
 * the party's passives, and log labels come from a copy taken before the change. The forget action
 * and its predicate pick items with the same test, so they agree on what can be forgotten.
 */
#include "battle/actions/item_actions.h"

#include <algorithm>
#include <cstdlib>

#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/item_lines.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/items.h"
#include "data/passives.h"
#include "data/record_types.h"
#include "data/run_state.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kTextRefined = 132;
constexpr int32_t kTextSealBound = 104;
constexpr int32_t kTextSealSpecial = 133;
constexpr int32_t kTextSealed = 134;
constexpr int32_t kTextForgotten = 136;
constexpr int32_t kRefineCapConfig = 9;
constexpr int32_t kWeaponKind = 7;
constexpr int32_t kSealBinds = 41;
constexpr int32_t kSealSpecial = 19;
constexpr int32_t kItemTiming = 4;

bool equipped_by(const data::item_t& item, const unit::unit_t& unit, int32_t kind) {
    // info is tested first because the kind is read through it; owner must hold the wearer's data
    // id.
    return item.info != nullptr && item.info->kind() == kind && item.is_equipment() &&
           item.owner == unit.data_id();
}

bool forgettable(const data::item_t& item) {
    // Leaves out entries with id 0, kinds flagged as identified at the start, and equipment that
    // somebody wears (owner not 0). The identified state plays no part, so an item stays
    // forgettable after it has been forgotten.
    return item.info != nullptr && (item.info->unit_flags() & data::kUnitIdentifiedAtStart) == 0 &&
           (!item.is_equipment() || item.owner == 0) && item.id != 0;
}

void item_log(logic::action_t& action, std::string line) {
    if (action.order != nullptr) logic::add_show_log(*action.order, std::move(line), kItemTiming);
}

size_t true_forgettables(std::vector<data::item_t>& items) {
    return static_cast<size_t>(std::count_if(items.begin(), items.end(), [](data::item_t& i) {
        return forgettable(i) && (i.flags & data::kItemIdentified) != 0;
    }));
}

}  // namespace

bool refine_action_t::before_compute(const logic::target_list_t&) {
    std::vector<data::item_t>& items = data::items_list().modify_entries();
    const int32_t kind = record->read_i32(36);
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const data::item_t& i) { return equipped_by(i, *user->unit, kind); });
    // Only the first matching piece is refined; with none equipped the action fails and nothing
    // changes.
    if (it == items.end()) return false;
    // A copy, because the log line names the item as it was before its value changed.
    const data::item_t before = *it;
    const int32_t cap = config_table_get_int(kRefineCapConfig, 99);
    const int32_t old = it->plus_value;
    // No lower bound: a negative amount lowers the value as far as it goes.
    const int32_t fresh =
        static_cast<int32_t>(std::min<int64_t>(cap, static_cast<int64_t>(old) + record->read_i32(32)));
    // The sum is taken in 64 bits so a large amount can't overflow before the cap applies. With a
    // cap of 99, 95 + 10 gives 99 and the log reports 4, not 10; a value already above the cap
    // comes down to it.
    it->plus_value = fresh;
    if (fresh != old) data::invalidate_party_passives();
    // A lowered or unchanged value is not logged, yet the action still returns true.
    if (fresh > old && order != nullptr) {
        if (auto message = logic::plain_text(kTextRefined)) {
            message->fill_text(kMessageItem, item_label(before), kItemColour);
            message->fill(kMessageNumber, logic::number_text(fresh - old).c_str(), nullptr);
            item_log(*this, logic::narrow_text(*message));
        }
    }
    return true;
}

bool append_action_t::before_compute(const logic::target_list_t&) {
    // A zero here counts as success with no item touched.
    if (record->read_i32(36) == 0) return true;
    const int32_t seal = record->read_i32(32);
    // Goes through all entries, so each weapon the user has equipped is offered the seal, unlike
    // refining, which stops at the first match.
    for (data::item_t& item : data::items_list().modify_entries()) {
        if (!equipped_by(item, *user->unit, kWeaponKind)) continue;
        const data::item_t before = item;
        // A seal that isn't applied leaves no log line and no invalidation.
        if (!item.apply_seal(seal)) continue;
        data::invalidate_party_passives();
        if (seal == kSealBinds || seal == kSealSpecial) {
            item_log(*this, item_line(seal == kSealBinds ? kTextSealBound : kTextSealSpecial, before));
        } else if (auto message = logic::plain_text(kTextSealed)) {
            // Both labels go in under the same key, the old one first and the sealed one second,
            // so keep the order of these calls.
            message->fill_text(kMessageItem, item_label(before), kItemColour);
            message->fill_text(kMessageItem, item_label(item), kItemColour);
            item_log(*this, logic::narrow_text(*message));
        }
    }
    return true;
}

int32_t forget_item_usable(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t&, int32_t) {
    if (candidate.is_inert() || !is_player(candidate)) return 2;
    size_t count = 0;
    // One identified item is enough here, though the action picks at random only from three
    // upwards.
    for (data::item_t& item : data::items_list().modify_entries())
        if (forgettable(item) && item.is_identified()) ++count;
    return count >= 1 ? 0 : 2;
}

bool forget_item_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || !unit::unit_is_alive(t) || logic::has_inert_flag(t) || !is_player(t))
        return false;
    std::vector<data::item_t>& items = data::items_list().modify_entries();
    data::get_dungeon_section().modify();
    // Held by reference, so each shuffle advances the run's own stream; adding or removing one
    // changes what later draws from it give.
    Xorshift::xorshift_t<32>& engine = logic::logic_engine(logic::run_engine::drop_order);
    const int32_t p0 = record->read_i32(32), p1 = record->read_i32(36);
    // Reorders the bag itself. It has to come before the candidates are gathered, because they are
    // stored as positions in the bag.
    if (record->read_i32(40) != 0) Xorshift::shuffle_targets(items.begin(), items.end(), engine);

    std::vector<size_t> candidates;
    for (size_t i = 0; i < items.size(); ++i)
        if (forgettable(items[i]) && items[i].is_identified()) candidates.push_back(i);

    if (candidates.size() >= 3) {
        Xorshift::shuffle_targets(candidates.begin(), candidates.end(), engine);
        int32_t n = p0;
        if (p0 < p1) {
            Xorshift::xorshift128_engine_t program;
            // The amount comes from a local engine, so this draw leaves the run's stream where it
            // was. Without p0 < p1 the amount is simply p0.
            n = Xorshift::uniform_int<int32_t>(program, p0, p1);
        }
        const auto count = static_cast<int64_t>(candidates.size());
        // keep is how many may stay identified. Of 8 candidates, n = 3 keeps 5, n = 10 keeps 0,
        // and a negative n keeps half, 4.
        const size_t keep = static_cast<size_t>(n >= 0 ? std::max<int64_t>(count - n, 0) : count / 2);
        for (data::item_t& item : items)
            if (forgettable(item) && (item.flags & (data::kItemIdentified | data::kItemUnidentified)) == 0)
                item.set_identified(false);
        for (const size_t i : candidates) {
            items[i].set_identified(false);
            // The test follows the change, so at least one item is forgotten: with n = 0, keep is
            // 8 of 8, and the loop stops after the first, at 7.
            if (true_forgettables(items) <= keep) break;
        }
    } else {
        // Too few to choose from: the whole bag is settled at once.
        for (data::item_t& item : items)
            if (item.id != 0) item.set_identified(!forgettable(item));
    }

    const bool speech = order != nullptr && (order->flags & 0x01) != 0;
    if (record->read_i32(40) == 0 && speaks(t) && speech) subject.voice_kinds.push_back(kCueLinked);
    // Has to follow the item changes; caches dropped earlier could be filled again from the old
    // state.
    t.drop_battle_caches();
    item_log(*this, plain_line(kTextForgotten));
    if (use != nullptr && use->source_record != nullptr) subject.voice_kinds.push_back(kCueLinked);
    return true;
}

void install_item_actions() {
    logic::install_action_maker(14, make_action<refine_action_t>);
    logic::install_action_maker(15, make_action<append_action_t>);
    logic::install_action_maker(29, make_action<forget_item_action_t>);
    logic::install_action_predicate(29, forget_item_usable);
}

}  // namespace quenlow::battle::actions
