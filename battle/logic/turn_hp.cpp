// Pending HP changes, the turn HP effects and the fall of the rank units into an
// order list.
#include "battle/logic/turn_hp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/base/turn_records.h"
#include "battle/logic/damage.h"
#include "battle/logic/defeat.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/stratum/grid.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/record_tables.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kMessageColour = 6;
constexpr int32_t kMirrorMessage = 209;
constexpr int32_t kHazardMessage = 211;
constexpr int32_t kCarryMessage = 197;
constexpr int32_t kPoisonMessage = 24;
constexpr int32_t kTextPartyDies = 139;
constexpr int32_t kTextInertDies = 184;
constexpr int32_t kTextDies = 140;
constexpr int32_t kSpeechEvent = 12;
constexpr int32_t kDeathEvent = 16;
constexpr double kPopInterval = 0.25;

constexpr int32_t kPoisonCondition = 0x24000001;
constexpr int32_t kSlowCondition = 0x24000004;
constexpr int32_t kCarryCondition = 0x24000007;
// These negative keys share the amount maps with the condition ids, so each source of HP change
// keeps its own sum until it is reported.
constexpr int32_t kAuraKey = -3;
constexpr int32_t kMirrorKey = -2;
constexpr int32_t kHazardKey = -4;
// Serves as both the game id of the floor object and the id of the attack skill that computes its
// damage.
constexpr int32_t kHazardId = 1015;
constexpr uint32_t kIgnoresHazards = 0x00400000u;

// The line without trailing blanks (ASCII white space and the full-width space),
// never cutting a double-byte character.
std::string trim_trailing_blanks(const std::string& text) {
    // One past the last character worth keeping. The scan runs forward because only from the start
    // can a double-byte character's second byte be told from a single-byte one.
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 < text.size()) {
            // The pair 0x81 0x40 is the full-width space. "A" followed by that pair and a plain
            // space leaves end at 1, so only "A" remains.
            const bool wide_space = c == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40;
            i += 2;
            if (!wide_space) end = i;
            continue;
        }
        // A lead byte at the very end of the text has no partner and is kept as a single
        // character.
        ++i;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') end = i;
    }
    return text.substr(0, end);
}

std::string amount_line(int32_t message, int32_t line, const unit::unit_t& unit, int32_t number) {
    const auto text = plain_text(message, line);
    // A message without this line gives an empty string, which is also what ends the line loop in
    // add_turn_heal.
    if (!text) return {};
    unit::append_unit_name(*text, unit);
    text->fill(kMessageNumber, std::to_string(number).c_str(), nullptr);
    text->fill(kMessageColour, "", nullptr);
    return narrow_text(*text);
}

std::vector<std::array<int32_t, 3>> events_of(const unit::unit_t& unit, int32_t kind) {
    std::vector<std::array<int32_t, 3>> out;
    for (const unit::event_entry_t& e : unit.event_entries(kind)) out.push_back({e.unit_id, e.zero, e.kind});
    return out;
}

void push_se_speak(const hp_change_target_t& t, const char* cue) {
    t.orders.push_back(
        make_se_speak_order(t.unit, t.subject.get(), t.unit, events_of(t.unit, kSpeechEvent), cue));
}

// Adds what particular damage messages need beyond their log line. It runs before that line is
// pushed, so its orders come first in the list.
void damage_extras(const hp_change_target_t& t, int32_t message) {
    switch (message) {
        case kMirrorMessage: {
            auto mirror = std::make_shared<act::mirror_t>();
            if (t.unit.system != nullptr)
                for (const auto& [id, u] : t.unit.system->units)
                    if (u) mirror->targets.push_back(u->id);
            mirror->follows_last = 1;
            mirror->waits_for_units = 0;
            mirror->target = t.unit.id;
            mirror->data_id = t.unit.data() != nullptr ? t.unit.data()->game_id() : 0;
            mirror->area = t.unit.area();
            t.orders.push_back(std::move(mirror));
            // Taking the larger value keeps a longer delay set earlier. The delay later shifts the
            // HP change, the pop-ups and the death animation alike.
            t.record.delay = std::max(t.record.delay, 0.5);
            break;
        }
        case kHazardMessage: {
            const stratum::world3_t centre = stratum::grid_area_center_world(t.unit.area());
            const auto& visible = logic_services().world_point_visible;
            // The sound is queued only when the visibility service exists and reports the centre
            // of the unit's area as visible.
            if (visible && visible(centre.x, centre.y, centre.z)) push_se_speak(t, "sb024");
            break;
        }
        case kCarryMessage:
            push_se_speak(t, "sc016");
            break;
        case kPoisonMessage:
            // Holds back only the pop-ups; the HP change itself keeps its time.
            t.record.pop_delay = std::max(t.record.pop_delay, 0.05);
            break;
        default:
            break;
    }
}

}  // namespace

// ---- gathering ----

void add_turn_heal(const hp_change_target_t& t, double amount, int32_t message) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts.
    if (!(amount > 0.0)) return;
    // Half to even makes 2.5 a heal of 2, while 0.3 rounds to 0 and is raised to 1.
    const int32_t n = std::max(1, float_to_i32(round_half_even(amount)));
    // The line tells what the heal does to the HP, which stop at the cap; the pop-up
    // shows the amount.
    const double cap = std::isnan(t.record.cap) ? t.unit.max_hp() : t.record.cap;
    // The running delta counts as if already applied. With cap 100, HP 95 and delta -10 the room
    // is 15, so a heal of 20 is logged as 15 but stored and popped up as 20.
    const double room = std::trunc(cap) - std::trunc(t.unit.hp_capped(cap)) - t.record.delta;
    const int32_t healed = room >= n ? n : std::max(0, float_to_i32(room));
    t.record.delta += n;
    t.record.amounts.push_back(n);
    if (message == 0) return;
    // Lines are taken from 0 upwards until one is missing or blank after trimming.
    for (int32_t line = 0;; ++line) {
        std::string text = trim_trailing_blanks(amount_line(message, line, t.unit, healed));
        if (text.empty()) break;
        if (t.subject) {
            t.orders.push_back(make_log_order(t.unit, t.subject.get(), std::move(text)));
        } else {
            // Without a subject the line carries the record's delay, so it appears together with
            // the change.
            auto log = make_log_order(t.unit, nullptr, std::move(text));
            log->delay = t.record.delay;
            t.orders.push_back(std::move(log));
        }
    }
}

void add_turn_damage(const hp_change_target_t& t, double amount, int32_t message, int32_t cause,
                     std::array<int32_t, 2> cause_data) {
    if (!(amount < 0.0)) return;
    damage_extras(t, message);
    // Only the first damage sets the cause, so the order in which a caller adds its damages
    // decides which one is blamed for a death.
    if (t.record.cause == -1) {
        t.record.cause = cause;
        t.record.cause_data = cause_data;
    }
    // The mirror of the heal: -0.2 rounds to 0 and is lowered to -1, so no damage vanishes in
    // rounding.
    const int32_t n = std::min(-1, float_to_i32(round_half_even(amount)));
    t.record.delta += n;
    t.record.amounts.push_back(n);
    // The line shows the loss as a positive number.
    t.orders.push_back(make_log_order(t.unit, t.subject.get(), amount_line(message, 0, t.unit, -n)));
}

// ---- applying ----

bool apply_pending_hp_change(act::order_list_t& orders, unit::unit_t& unit, pending_hp_change_t& record,
                             const std::shared_ptr<unit::unit_t>& subject) {
    unit::unit_t* const by = subject.get();
    // The resolved cap is written back, so the HP write and the display below use the same
    // maximum.
    if (std::isnan(record.cap)) record.cap = unit.max_hp();
    const double old = unit.hp_capped(record.cap);
    double now = old + record.delta;
    // With this option a party unit stops at 1 HP. From 30 HP a delta of -50 becomes 1 - 30 = -29,
    // while the pop-ups still show the amounts as they were added.
    if ((unit::battle_option_word(unit.system) & kOptionPartyKeepsOneHp) != 0 && unit.party_flags() != 0 &&
        now < 1.0) {
        record.delta = 1 - float_to_i32(std::trunc(old));
        now = 1.0;
    }
    // Amounts that cancel out, such as +5 and -5, cause no HP write and no change order, yet each
    // still gets its pop-up.
    if (record.delta != 0) {
        unit.set_hp(now, true, record.cap);
        act::hp_ex display;
        display.before = old;
        display.after = now;
        display.max = record.cap;
        display.total = record.delta;
        display.hp_low = unit.is_hp_low();
        orders.push_back(make_change_hp_order(unit, by, unit, display, false, record.delay));
    }
    // With delay 0.5 and pop_delay 0.05 the pop-ups come at 0.55, 0.80, 1.05 and so on.
    double time = record.pop_delay + record.delay;
    for (const int32_t amount : record.amounts) {
        orders.push_back(make_pop_hp_order(unit, by, unit, amount, amount <= 0, time));
        time += kPopInterval;
    }
    if (unit::unit_is_alive(unit)) return false;

    // Removed before the rank check below, so the dead unit is not met in the scan of the map. The
    // map may hold the last owner, so the caller must keep the unit alive through this call.
    if (unit.system != nullptr) unit.system->units.erase(unit.id);
    const uint32_t data_flags = unit.data() != nullptr ? unit.data()->unit_flags() : 0;
    // A fragile unit dies without a log line. For the others party membership is tested first, so
    // an inert party unit gets the party text.
    if ((data_flags & unit::kFragileFlag) == 0) {
        const int32_t id = unit.party_flags() != 0                ? kTextPartyDies
                           : (data_flags & unit::kInertFlag) != 0 ? kTextInertDies
                                                                  : kTextDies;
        if (const auto text = plain_text(id)) {
            unit::append_unit_name(*text, unit);
            orders.push_back(make_log_order(unit, by, narrow_text(*text)));
        }
    }
    if ((data_flags & unit::kEventFlag) != 0) {
        auto speak = std::make_shared<act::speak_t>();
        address_order(*speak, unit, by);
        speak->events = events_of(unit, kDeathEvent);
        orders.push_back(std::move(speak));
    }
    auto dying = std::make_shared<act::dead_anime_t>();
    address_order(*dying, unit, by);
    dying->target = unit.id;
    dying->delay = record.delay;
    orders.push_back(std::move(dying));
    // The fall of a rank enemy may take the remaining hostiles with it; they leave at the same
    // delay as this death.
    if ((unit.flags() & unit::kTypeRankEnemy) != 0)
        clear_hostiles_into_orders(orders, unit, record.delay, subject);
    return true;
}

// ---- the turn HP effects ----

namespace {

using amount_map_t = std::map<int32_t, double>;

// Collects HP changes by source before any is rounded or logged. Heals hold positive values and
// damages negative ones; code that turns a value's sign must move it to the other map.
struct gathered_t {
    amount_map_t heals;
    amount_map_t damages;

    // The floor aura's strongest value wins; other keys add up.
    void add(int32_t key, double v) {
        if (v > 0.0) {
            double& h = heals[key];
            h = key == kAuraKey ? std::max(h, v) : h + v;
        } else if (v < 0.0) {
            double& d = damages[key];
            d = key == kAuraKey ? std::min(d, v) : d + v;
        }
    }
    // Reads and removes an entry, so that a later sum over the same map covers only the sources
    // not taken by name. A missing key gives 0, which the adders ignore.
    double take(amount_map_t& map, int32_t key) {
        const auto it = map.find(key);
        if (it == map.end()) return 0.0;
        const double v = it->second;
        map.erase(it);
        return v;
    }
    static double sum(const amount_map_t& map) {
        double s = 0.0;
        for (const auto& [key, v] : map) s += v;
        return s;
    }
};

float side_factor(const info::passiveinf_t& record, int32_t side) {
    // Three floats from byte 32, one per side: side 1 reads byte 36. Sides outside 0 to 2 use the
    // nearest one.
    return record.read_f32(32 + 4 * static_cast<size_t>(std::clamp(side, 0, 2)));
}

// Kinds 22 and 23: amounts for held conditions, or the floor aura while it is on.
void add_per_turn(gathered_t& g, const std::map<const info::passiveinf_t*, int32_t>& entries,
                  const std::vector<int32_t>& held, bool aura_on, int32_t side) {
    for (const auto& [record, count] : entries) {
        const int32_t target = record->parameter(0);
        // The binary search needs the held ids in ascending order. The aura key is no held
        // condition and depends on the aura flag alone.
        const bool applies =
            target == kAuraKey ? aura_on : std::binary_search(held.begin(), held.end(), target);
        if (!applies) continue;
        // The amount grows with the count: 2 entries at a factor of 1.5 add 3.
        const float v = static_cast<float>(static_cast<uint32_t>(count)) * side_factor(*record, side);
        g.add(target, v);
    }
}

// The damage of an attack skill of that exact id between two snapshots, when it lands.
double attack_damage(int32_t skill_id, const std::shared_ptr<unit::unit_t>& attacker,
                     const std::shared_ptr<unit::unit_t>& target, const info::unitinf_t* source) {
    const info::skillinf_t* skill = find_skillinf_by_value(skill_id);
    // The record's own id is compared again, so a lookup that lands on another skill gives no
    // damage. The field at 0x1C must be 2 as well.
    if (skill == nullptr || skill->read_i32(0) != skill_id || skill->read_i32(0x1C) != 2) return 0.0;
    unit_snapshot_t by(attacker);
    unit_snapshot_t on(target);
    passive_view_t view(attacker.get());
    damage_request_t request;
    request.target_hp = capped_amount(on);
    request.attacker = &by;
    request.attacker_passives = &view;
    request.target = &on;
    request.record = skill;
    request.source_record = source;
    const double damage = compute_damage(request).damage;
    // A result that is zero, negative or NaN becomes 0, so callers can subtract it without ever
    // creating a heal.
    return damage > 0.0 ? damage : 0.0;
}

}  // namespace

// Works in stages: gather by source, cap and scale the damages, then hand each source to the
// adders. The unit's HP is not changed here; that waits for the record to be applied.
void apply_turn_hp_effects(unit::unit_t& unit, act::order_list_t& orders,
                           const std::shared_ptr<unit::unit_t>& subject, pending_hp_change_t& record,
                           uint32_t flags, bool skip) {
    if (skip) return;
    gathered_t g;
    // The unit must already be owned by a shared_ptr, as shared_from_this requires.
    const auto self = std::static_pointer_cast<unit::unit_t>(unit.shared_from_this());
    const int32_t side = unit.side_code();
    const bool aura_on = unit.get_log()->standing_state > 0;
    const unit::passive_list_t* list = unit.passive_list();
    const bool holds_any = list != nullptr && !list->empty();
    if ((flags & kTurnHpPassives) != 0 && (holds_any || aura_on)) {
        const auto flat = unit.passive_effects_of(22);
        const auto share = unit.passive_effects_of(23);
        const auto carried = unit.passive_effects_of(74);
        if (!flat.empty() || !share.empty() || !carried.empty()) {
            const std::vector<int32_t> held = unit.passive_id_list();
            // Shares go in first because the loop below multiplies everything gathered so far by
            // the cap. A share of 0.0625 at cap 80 becomes 5, and a flat 3 for the same condition
            // then makes 8; added earlier, the 3 would be scaled too.
            add_per_turn(g, share, held, aura_on, side);
            if (!g.heals.empty() || !g.damages.empty()) {
                if (std::isnan(record.cap)) record.cap = unit.max_hp();
                for (auto* map : {&g.heals, &g.damages})
                    for (auto& [key, v] : *map) v *= record.cap;
            }
            add_per_turn(g, flat, held, aura_on, side);
            // Each carried-kind passive names an attack skill, which the carried unit is treated
            // as using on its carrier.
            if (const auto rider = unit.carried_unit())
                for (const auto& [passive, count] : carried)
                    g.damages[kCarryCondition] -=
                        count * attack_damage(passive->parameter(0), rider, self, nullptr);
            // Effect 124 turns poison damage into an equal heal, -8 becoming +8. It is tested
            // first, so effect 76, which just drops the damage, has no say when both are present.
            if (unit.has_passive_effect(124) && g.damages.count(kPoisonCondition) != 0)
                g.heals[kPoisonCondition] -= g.take(g.damages, kPoisonCondition);
            else if (unit.has_passive_effect(76))
                g.damages.erase(kPoisonCondition);
        }
    }
    if ((flags & kTurnHpHazard) != 0 && unit.system != nullptr && unit.system->lower_index != nullptr &&
        !(unit.data() != nullptr && (unit.data()->unit_flags() & kIgnoresHazards) != 0)) {
        for (const auto& object : unit.system->lower_index->objects_in_area(unit.area())) {
            if (!object || object->data() == nullptr || object->data()->game_id() != kHazardId) continue;
            // The unit stands in as its own attacker, with the floor object's record as the
            // source.
            const double damage = attack_damage(kHazardId, self, self, object->data());
            if (damage > 0.0) {
                g.damages[kHazardKey] -= damage;
                // One object that does damage is enough; further ones in the area do not add up.
                break;
            }
        }
    }
    if (g.heals.empty() && g.damages.empty()) return;
    // Limits each source to 1 point, not their total, and comes before the factors below, which
    // still scale the limited value.
    if ((unit::battle_option_word(unit.system) & kOptionPartyTakesOne) != 0 && unit.party_flags() != 0)
        for (auto& [key, v] : g.damages) v = std::max(v, -1.0);
    if (unit.has_passive_effect(44)) {
        std::map<int32_t, double> factors;
        for (const auto& [passive, count] : unit.passive_effects_of(44)) {
            const int32_t key = passive->parameter(1);
            if (key == INT32_MIN) continue;
            // Factors for one key are summed before they are applied: two of 0.25 leave half the
            // damage, not a sixteenth.
            factors[key] += static_cast<double>(static_cast<float>(count) * passive->value());
        }
        for (const auto& [key, factor] : factors) {
            const auto it = g.damages.find(key);
            if (it == g.damages.end()) continue;
            it->second *= factor;
            // A negative factor turns damage into healing: -8 times -0.5 is +4, which moves to the
            // heals so that each map keeps its sign.
            if (factor < 0.0) g.heals[key] += g.take(g.damages, key);
        }
    }
    // The sources with their own message are taken out first, and the sums then cover whatever is
    // left. Summing earlier would count them twice.
    const double h1 = g.take(g.heals, kPoisonCondition);
    const double h4 = g.take(g.heals, kSlowCondition);
    const double ha = g.take(g.heals, kAuraKey);
    const double ho = gathered_t::sum(g.heals);
    const double d1 = g.take(g.damages, kPoisonCondition);
    const double d7 = g.take(g.damages, kCarryCondition);
    const double dm = g.take(g.damages, kMirrorKey);
    const double df = g.take(g.damages, kHazardKey);
    const double other = gathered_t::sum(g.damages);

    const hp_change_target_t t{record, unit, orders, subject};
    // Without the service the cause is a pair of zeros.
    const auto cause_of = [](int32_t slot) {
        const auto& get = logic_services().condition_cause;
        return get ? get(slot) : std::array<int32_t, 2>{};
    };
    const std::array<int32_t, 2> poison_cause = cause_of(0);
    const std::array<int32_t, 2> carry_cause = cause_of(1);
    // The order of these calls is the order of the log lines and pop-ups, and the first damage
    // that is not zero names the cause. Mirror damage precedes the heals, so the room it opens
    // counts in their lines.
    add_turn_damage(t, dm, kMirrorMessage, 5, {});
    add_turn_heal(t, ho, 26);
    add_turn_heal(t, h1, 207);
    add_turn_heal(t, h4, 171);
    // Message 0 means no log line, but the aura's heal still enters the delta and gets a pop-up.
    add_turn_heal(t, ha, 0);
    add_turn_damage(t, other, 23, 3, {});
    add_turn_damage(t, d1, kPoisonMessage, 1, poison_cause);
    // A zero first element means no stored cause, and kind 1 is passed instead of 0.
    add_turn_damage(t, d7, kCarryMessage, carry_cause[0] == 0 ? 1 : 0, carry_cause);
    add_turn_damage(t, df, kHazardMessage, 5, {});
}

// ---- the fall of the rank units ----

bool rank_unit_alive(const system_t& system) {
    for (const auto& [id, u] : system.units)
        if (u && (u->flags() & unit::kTypeRankEnemy) != 0 && unit::unit_is_alive(*u)) return true;
    return false;
}

void clear_hostiles_into_orders(act::order_list_t& orders, unit::unit_t& unit, double time,
                                const std::shared_ptr<unit::unit_t>& subject) {
    system_t* system = unit.system;
    // Nothing happens while another rank unit still has HP. A caller reporting a death must
    // therefore take that unit off the map or leave it without HP first.
    if (system == nullptr || rank_unit_alive(*system)) return;
    if (logic_services().remove_kind4_objects) logic_services().remove_kind4_objects(orders);
    // Collected before removal because erasing from the map while iterating over it would
    // invalidate the iterator. The shared pointers also keep the units alive for the orders and
    // item drops after the erase.
    std::vector<std::shared_ptr<unit::unit_t>> hostiles;
    for (const auto& [id, u] : system->units)
        if (u && u->hostile_flags() != 0) hostiles.push_back(u);
    for (const auto& u : hostiles) {
        system->units.erase(u->id);
        auto gone = std::make_shared<act::dead_to_hide_like_t>();
        address_order(*gone, *u, subject.get());
        gone->follows_last = 0;
        gone->waits_for_units = 1;
        gone->target = u->id;
        gone->race = u->data() != nullptr ? u->data()->game_id() : 0;
        gone->dead_flag = true;  // vanishes without a body
        gone->delay = time;
        orders.push_back(std::move(gone));
        for (const data::item_t& item : take_all_carried_items(*u))
            if (logic_services().drop_defeat_item) logic_services().drop_defeat_item(orders, *u, item);
    }
}

void present_hp_change_and_hide_dead(act::order_list_t& orders, unit::unit_t& unit,
                                     pending_hp_change_t& record,
                                     const std::shared_ptr<unit::unit_t>& subject) {
    // Leaves before the alive test, since a unit already without HP would otherwise be reported
    // dead again although nothing changed.
    if (record.delta == 0 && record.amounts.empty()) return;
    // Held while the unit leaves the battle's units.
    const auto held = std::static_pointer_cast<unit::unit_t>(unit.shared_from_this());
    // A survivor needs nothing more than the orders already emitted.
    if (!apply_pending_hp_change(orders, unit, record, subject)) return;
    reveal_unit(orders, unit);
    emit_dead_to_hide(orders, unit, subject.get(), 0);
}

void present_hp_change_and_defeat(act::order_list_t& orders, unit::unit_t& unit, pending_hp_change_t& record,
                                  const std::shared_ptr<unit::unit_t>& subject) {
    if (record.delta == 0 && record.amounts.empty()) return;
    // Held while the unit leaves the battle's units.
    const auto held = std::static_pointer_cast<unit::unit_t>(unit.shared_from_this());
    // The defeat follows the HP and death orders in the list, and the unit is revealed before its
    // defeat is handled.
    if (!apply_pending_hp_change(orders, unit, record, subject)) return;
    reveal_unit(orders, unit);
    // No unit struck the blow: the turn's cause decides the rewards.
    handle_unit_defeat(orders, nullptr, unit, record.cause, record.cause_data[0], subject, 0, true);
}

}  // namespace quenlow::battle::logic
