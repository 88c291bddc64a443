/*
 * Takes items away from the player in three ways: scattering unworn belongings, stripping worn
 * pieces onto the floor, and taking pieces off while they stay in the bag. Items that leave the
 * bag are erased from the shared item list and laid on the floor through the action services, and
 * their object ids, tokens and log lines then go into the order. The item list and the floor
 * change even when there is no order. Positions in the list shift with each erase, so both
 * dropping loops depend on the way they walk it.
 */
#include "battle/actions/item_drops.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/actions/catalogue_helpers.h"
#include "battle/actions/item_lines.h"
#include "battle/base/logic_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/system.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/conditions.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/stratum/floor.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/items.h"
#include "data/passives.h"
#include "data/record_types.h"

namespace quenlow::battle::actions {

namespace {

constexpr int32_t kDropTiming = 4;
constexpr int32_t kBlockingKind = 12;
constexpr int32_t kFragileClass = 0x21000061;
constexpr int32_t kDropLossCue = 13;
constexpr int32_t kTextDropped = 138;
constexpr int32_t kTextStripped = 277;
constexpr int32_t kTextTakenOff = 284;
constexpr int32_t kTextBroken = 303;
constexpr int32_t kTextBrokenSome = 304;

bool equipped(const data::item_t& item) {
    // Worn by anyone, not just by the target.
    return item.is_equipment() && item.owner != 0;
}

std::shared_ptr<unit::litem_t> lay_item(const data::item_t& item, stratum::cell_t cell,
                                        const std::shared_ptr<int32_t>& token, std::weak_ptr<void>& handle) {
    // Null means that nothing was laid, either for want of the service or because the floor
    // refused. Callers must test for it before using the result.
    if (!action_services().add_floor_item) return nullptr;
    return action_services().add_floor_item(item, cell, token, handle);
}

// Follows one laid piece from the floor to the scatter entry. The sign of broken carries the
// outcome: 0 is whole, -2 is a stack that lost two and still lies there, and 3 is a piece that is
// gone after three breaks. item points at the object on the floor, so breakage changes that object
// and not the erased bag entry.
struct dropped_t {
    int32_t broken = 0;
    std::shared_ptr<unit::litem_t> item;
    std::shared_ptr<int32_t> token;
    stratum::cell_t cell{};
    std::weak_ptr<void> handle;
    int32_t object_id = 0;
};

void log_line(act::action_t* order, std::string text) {
    if (order != nullptr && !text.empty()) logic::add_show_log(*order, std::move(text), kDropTiming);
}

std::string broken_line(const dropped_t& d) {
    // The sign only tells what is left, so the text goes by the size: 1 uses the singular line, 2
    // or more the one with a number.
    const int32_t n = std::abs(d.broken);
    auto message = logic::plain_text(n < 2 ? kTextBroken : kTextBrokenSome);
    if (!message) return {};
    logic::fill_name(*message, d.item->item.id);
    if (n >= 2) message->fill(kMessageNumber, logic::number_text(n).c_str(), nullptr);
    return logic::narrow_text(*message);
}

// The equipment slot (0..2) of an item kind, -1 for other kinds.
int32_t slot_of(const data::item_t& item) {
    const int32_t kind = item.kind();
    // Kind 8 gives slot 1, which a record's mask selects with the bit 1 << 1 = 2.
    return kind >= 7 && kind <= 9 ? kind - 7 : -1;
}

}  // namespace

bool drop_items_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || !unit::unit_is_alive(t) || logic::has_inert_flag(t) || !is_player(t))
        return false;
    const int32_t low = record->read_i32(32), high = record->read_i32(36), resist = record->read_i32(40);
    if (t.has_passive_effect(kBlockingKind)) {
        // The blocking passive stops the drop either way; the hit level is lowered only when the
        // record's value at offset 40 is 0.
        if (resist == 0) subject.hit_level = 1;
        return false;
    }
    std::vector<data::item_t>& items = data::items_list().modify_entries();
    // Holds positions in the bag, so the random order is drawn without reordering the bag itself.
    std::vector<size_t> pending(items.size());
    for (size_t i = 0; i < pending.size(); ++i) pending[i] = i;
    Xorshift::shuffle_targets(pending.begin(), pending.end(),
                              logic::logic_engine(logic::run_engine::drop_order));

    int32_t count = low;
    if (low < high) {
        Xorshift::xorshift128_engine_t program;
        count = Xorshift::uniform_int<int32_t>(program, low, high);
    }
    std::vector<dropped_t> dropped;
    for (size_t p = 0; p < pending.size(); ++p) {
        const size_t at = pending[p];
        if (at >= items.size()) continue;
        // A copy, since the entry is erased below while its data is still needed.
        const data::item_t item = items[at];
        if (item.info == nullptr || equipped(item)) continue;
        auto token = std::make_shared<int32_t>(0);
        std::shared_ptr<unit::litem_t> made;
        dropped_t entry;
        if (action_services().item_cell_near)
            if (const auto cell = action_services().item_cell_near(*item.info, t.area().begin, t.dir())) {
                made = lay_item(item, *cell, token, entry.handle);
                entry.cell = *cell;
            }
        // An item that finds no cell is lost all the same.
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        // The erase moves later entries down by one, so the positions still to come must follow.
        // After erasing 3, a pending 5 becomes 4 and a pending 1 stays; without this the loop
        // would pick the wrong items.
        for (size_t q = p + 1; q < pending.size(); ++q)
            if (pending[q] > at) --pending[q];
        // A piece lost without being laid doesn't use up the count, so the loop goes on to the
        // next one.
        if (!made) continue;
        entry.item = made;
        entry.token = token;
        entry.object_id = made->id;
        dropped.push_back(std::move(entry));
        // A count of 2 falls to 1, then to 0, and stops. A count that starts at 0 or below doesn't
        // reach the break, so the whole unworn bag goes.
        if (count > 0 && --count == 0) break;
    }

    const bool linked = use != nullptr && use->source_record != nullptr;
    if ((resist == 0 || linked) && speaks(t) && order != nullptr && (order->flags & 0x01) != 0)
        subject.voice_kinds.push_back(kDropLossCue);
    if (dropped.empty()) return true;

    // Fragile pieces may break: one reference per piece.
    std::vector<size_t> pieces;
    for (size_t i = 0; i < dropped.size(); ++i) {
        const data::item_t& item = dropped[i].item->item;
        const int32_t kind = item.kind();
        if (kind < 6 || kind > 10 || item.info == nullptr || item.info->item_class() != kFragileClass)
            continue;
        // A stack enters once for each unit, so larger stacks are hit more often. A stack of 3 at
        // index 0 and a single piece at index 2 give 0, 0, 0, 2.
        for (int32_t n = item.count(); n > 0; --n) pieces.push_back(i);
    }
    const int32_t k =
        logic::roll_break_count(static_cast<int32_t>(std::min<size_t>(pieces.size(), INT32_MAX)));
    if (k > 0) {
        Xorshift::xorshift_t<32>& stored = logic::logic_engine(logic::run_engine::breakage);
        stored();
        // The stored engine moves by exactly one step and the shuffle runs on a copy, so the run's
        // stream doesn't depend on how many pieces were at stake.
        Xorshift::xorshift_t<32> copy = stored;
        Xorshift::shuffle_targets(pieces.begin(), pieces.end(), copy);
        for (size_t i = 0; i < pieces.size() && i < static_cast<size_t>(k); ++i) {
            dropped_t& d = dropped[pieces[i]];
            // A positive value means the object has already left the floor; further references to
            // it are passed over.
            if (d.broken > 0) continue;
            data::item_t& item = d.item->item;
            // A stack of 3 hit three times goes to 2 with broken -1, then to 1 with broken -2, and
            // the last hit takes the other branch, which removes the object and sets broken to 3.
            if (!item.is_equipment() && item.stack > 1) {
                --item.stack;
                --d.broken;
            } else {
                if (system != nullptr && system->lower_index != nullptr)
                    system->lower_index->remove_object(d.object_id);
                d.broken = std::abs(d.broken) + 1;
            }
        }
    }

    if (order != nullptr) {
        act::scatter_items_so* scatter = nullptr;
        // A scatter sub-order already in the order is reused and keeps its centre, so later drops
        // join the same scatter.
        for (auto& so : order->suborders)
            if (auto* s = dynamic_cast<act::scatter_items_so*>(so.get())) scatter = s;
        if (scatter == nullptr) {
            scatter = &order->add<act::scatter_items_so>();
            // The midpoint of the area: a single cell from 4 to 5 gives 4.5, the middle of the
            // cell.
            scatter->centre_x = static_cast<float>(t.area().begin.x + t.area().end.x) / 2.0f;
            scatter->centre_y = static_cast<float>(t.area().begin.z + t.area().end.z) / 2.0f;
        }
        for (dropped_t& d : dropped) {
            act::knocked_item_t e;
            e.object_id = d.object_id;
            e.token = d.token;
            e.handle = std::move(d.handle);
            e.cell_x = d.cell.x;
            e.cell_y = d.cell.z;
            // 0 lies whole, 1 is gone from the floor, 2 is a reduced stack. Removed pieces are
            // still listed, so that their message is shown.
            e.kind = d.broken == 0 ? 0 : d.broken > 0 ? 1 : 2;
            if (d.broken != 0) e.message = broken_line(d);
            scatter->entries.push_back(std::move(e));
        }
    }
    t.drop_battle_caches();
    log_line(order, plain_line(kTextDropped));
    return true;
}

bool drop_equip_action_t::before_compute(const logic::target_list_t& targets) {
    const logic::unit_snapshot_t* found = nullptr;
    for (const logic::unit_snapshot_t* s : targets)
        if (s != nullptr && s->unit && is_player(*s->unit)) {
            found = s;
            break;
        }
    // With no player among the targets there is nothing to strip, and that counts as success.
    if (found == nullptr) return true;
    unit::unit_t& p = *found->unit;
    // Two zeros restrict the drop to the begin cell of the player's area; any other pair opens the
    // whole floor inside its border.
    const bool own_cell = record->read_i32(36) == 0 && record->read_i32(40) == 0;
    const int32_t text = own_cell ? kTextTakenOff : kTextStripped;
    const int32_t mask = record->read_i32(32);

    struct candidate_t {
        stratum::cell_t cell;
        int32_t priority;
    };
    std::vector<candidate_t> cells;
    const auto build = [&] {
        if (own_cell) {
            cells.push_back({p.area().begin, 1});
            return;
        }
        const int32_t w = system != nullptr && system->floor != nullptr ? system->floor->width : 0;
        const int32_t h = system != nullptr && system->floor != nullptr ? system->floor->height : 0;
        for (int32_t y = 1; y < h - 1; ++y)
            for (int32_t x = 1; x < w - 1; ++x) {
                const int32_t d = std::max(std::abs(x - p.area().begin.x), std::abs(y - p.area().begin.z));
                // d is the larger of the two axis distances. Distances 1 to 3 rank as themselves,
                // the player's own cell comes fourth, and everything farther shares rank 5, so
                // pieces land next to the player first.
                cells.push_back({{x, y}, d == 0 ? 4 : d <= 3 ? d : 5});
            }
        const auto ai = user->unit->get_ai();
        // A copy, so the AI's engine isn't advanced by this shuffle; without an AI a fixed seed of
        // 1 is used.
        Xorshift::xorshift_t<64> engine = ai ? ai->engine_c : Xorshift::xorshift_t<64>{1};
        // Shuffling before sorting varies the choice among cells of equal rank, which the
        // comparison doesn't tell apart.
        Xorshift::shuffle_targets(cells.begin(), cells.end(), engine);
        std::sort(cells.begin(), cells.end(),
                  [](const candidate_t& a, const candidate_t& b) { return a.priority < b.priority; });
    };

    std::vector<data::item_t>& items = data::items_list().modify_entries();
    std::shared_ptr<int32_t> token;
    std::vector<act::drop_item_entry> laid;
    std::vector<std::string> messages;
    // Walks from the back, so erasing an entry moves only those already visited.
    for (size_t i = items.size(); i-- > 0;) {
        data::item_t& item = items[i];
        const int32_t slot = slot_of(item);
        if (!item.is_equipment() || item.owner != p.data_id() || slot < 0 || item.is_bound() ||
            (mask & (1 << slot)) == 0 || item.info == nullptr)
            continue;
        // Built when the first piece qualifies, and again once the cells are used up. With only
        // the player's cell allowed, that offers the same cell to the next piece, and item_fits
        // decides whether it still takes one.
        if (cells.empty()) build();
        auto at = std::find_if(cells.begin(), cells.end(), [&](const candidate_t& c) {
            return action_services().item_fits && action_services().item_fits(*item.info, c.cell);
        });
        // With no fitting cell the piece stays worn.
        if (at == cells.end()) continue;
        // Cleared before laying, so the item handed to the floor has no wearer.
        item.owner = 0;
        data::invalidate_party_passives();
        // One token serves all pieces of this action, unlike the scattering above, which makes one
        // for each item.
        if (!token) token = std::make_shared<int32_t>(0);
        std::weak_ptr<void> handle;
        const auto made = lay_item(item, at->cell, token, handle);
        // Refused by the floor: the piece stays in the belongings, taken off.
        if (!made) continue;
        laid.push_back({made->id, {}});
        // The line has to be built before the erase, which ends the use of this reference.
        messages.push_back(item_line(text, item));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        cells.erase(at);
    }
    if (!laid.empty() && order != nullptr) {
        auto& so = order->add<act::drop_items_t>();
        so.items = std::move(laid);
        so.held = token;
    }
    p.drop_battle_caches();
    for (std::string& m : messages) log_line(order, std::move(m));
    if (order != nullptr && token) {
        logic::add_discard_object(*order, 4, token);
    }
    return true;
}

bool unequip_action_t::is_hit(logic::unit_snapshot_t& target) {
    const unit::unit_t& t = *target.unit;
    if (!is_player(t)) return false;
    data::item_list_t& list = data::items_list();
    const int32_t mask = record->read_i32(32);
    for (int32_t slot = 0; slot < 3; ++slot) {
        if ((mask & (1 << slot)) == 0) continue;
        const int32_t at = list.find_equipped(t.data_id(), slot);
        // Skips an empty slot and a piece that the list's check refuses. If no selected slot
        // passes, the result is false and nothing is drawn.
        if (at < 0 || list.check_equipment(at) != 0) continue;
        // The first removable piece decides, once per target.
        if (const auto it = hit_memo.find(&t); it != hit_memo.end()) return it->second == logic::kHitMemoHit;
        const float p = record->read_f32(52);
        bool hit;
        // Certain outcomes draw no number, so the engine advances only for a chance strictly
        // between 0 and 1. An unset chance stored as NaN counts as certain.
        if (std::isnan(p) || p >= 1.0f) {
            hit = true;
        } else if (p <= 0.0f) {
            hit = false;
        } else {
            Xorshift::xorshift_t<32>& engine = logic::logic_engine(logic::hit_engine_of(target));
            // The draw is below 1 and the comparison is strict: a chance of 0.25 hits for a draw
            // of 0.2 and misses for 0.25.
            hit = static_cast<double>(p) > Xorshift::canonical_double(engine);
        }
        // Remembered because compute asks again; a second roll could contradict the first and
        // would advance the engine once more.
        hit_memo[&t] = hit ? logic::kHitMemoHit : logic::kHitMemoMissed;
        return hit;
    }
    return false;
}

bool unequip_action_t::compute(act::subject_t& subject, logic::unit_snapshot_t& target) {
    unit::unit_t& t = *target.unit;
    if (subject.hit_level < 2 || !is_hit(target) || !is_player(t)) return false;
    data::item_list_t& list = data::items_list();
    std::vector<data::item_t>& items = list.modify_entries();
    const int32_t mask = record->read_i32(32);
    std::vector<std::string> messages;
    for (int32_t slot = 0; slot < 3; ++slot) {
        if ((mask & (1 << slot)) == 0) continue;
        const int32_t at = list.find_equipped(t.data_id(), slot);
        if (at < 0 || static_cast<size_t>(at) >= items.size() || items[at].is_bound()) continue;
        messages.push_back(item_line(kTextTakenOff, items[at]));
        // Only the owner is cleared and the entry stays in the list, so positions remain valid for
        // the next slot.
        items[at].owner = 0;
        data::invalidate_party_passives();
    }
    // If nothing came off, the action reports failure and leaves the battle caches alone.
    if (messages.empty()) return false;
    t.drop_battle_caches();
    for (std::string& m : messages) log_line(order, std::move(m));
    return true;
}

int32_t drop_items_usability(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t&, int32_t) {
    if (!unit::unit_is_alive(candidate) || candidate.is_inert() || !is_player(candidate)) return 2;
    for (const data::item_t& item : data::items_list().entries())
        if (item.info != nullptr && !equipped(item)) return 0;
    return 2;
}

void install_item_drops() {
    logic::install_action_maker(32, make_action<drop_items_action_t>);
    logic::install_action_maker(68, make_action<drop_equip_action_t>);
    logic::install_action_maker(70, make_action<unequip_action_t>);
    // Only type 32 gets a predicate here; types 68 and 70 have just their makers.
    logic::install_action_predicate(32, drop_items_usability);
}

}  // namespace quenlow::battle::actions
