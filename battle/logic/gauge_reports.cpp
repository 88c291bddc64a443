/*
 * Changes the player's DP and turns DP and level changes into what is displayed, either as
 * sub-orders of one running action or as separate orders in a list. player_dp_change does the
 * arithmetic, stores the value and finds the skills it made usable; show_dp and apply_dp_change
 * both call it and differ in how they report. Levels follow the same pattern, with
 * level_change_messages building the texts and effect rectangles that the two report functions
 * wrap. No level is changed here: a valet's new level is read from the unit, so it must be raised
 * before reporting.
 */
#include "battle/logic/gauge_reports.h"

#include <algorithm>
#include <cmath>

#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/order_makers.h"
#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/texts.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/bt_text_hooks.h"
#include "data/formulas.h"
#include "data/record_tables.h"
#include "olib/float_utils.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kTextLevelUp = 3;
constexpr int32_t kTextLevelDown = 4;
constexpr int32_t kTextLearned = 5;
constexpr int32_t kTextSkillUsable = 183;
constexpr int32_t kFlashEffect = 25;
constexpr int32_t kLearnEffect = 345;

// The text "<skill> can be used" line of a deviltry skill.
std::string usable_line(int32_t skill_id) {
    auto message = plain_text(kTextSkillUsable);
    if (!message) return {};
    const counted_string_t name =
        bt_text_hooks::get_text ? bt_text_hooks::get_text(1, skill_id) : counted_string_t{};
    message->fill_text(kMessageSkill, name, kSkillColour);
    return narrow_text(*message);
}

// Without the service hook each skill counts as unusable, both before and after a change, so no
// skill is then reported as newly usable.
bool usable_now(unit::player_unit_t& player, const info::skillinf_t& skill) {
    return logic_services().can_use_skill_now && logic_services().can_use_skill_now(player, skill);
}

// A dead unit is not bound. A living one is bound either by the valet's own field or by passive
// effect 134, which any unit may carry.
bool is_dp_bound(const unit::unit_t& u) {
    if (!unit::unit_is_alive(u)) return false;
    const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&u);
    return (valet != nullptr && valet->dp_bound != 0) || u.has_passive_effect(134);
}

}  // namespace

// The returned line already sits in the order, so a caller can still set fields on it, as the
// retaliation code does with skip.
act::show_log_t& add_show_log(act::action_t& order, std::string text, int32_t timing) {
    auto& line = order.add<act::show_log_t>();
    line.text = std::move(text);
    line.timing = timing;
    line.logic_serial = logic_serial;
    return line;
}

// ---- DP --------------------------------------------------------------------------------------------

dp_change_result_t player_dp_change(unit::player_unit_t& player, int32_t amount) {
    const float cur = unit::get_player_dp();
    const deviltry_lists_t& curve = unit::dp_curve();
    const auto m = static_cast<float>(curve.highest_value);
    float factor = 1.0f;
    if (!curve.steps.empty()) {
        // A step's key is the exclusive upper end of its band. With keys 10 and 50, a DP of 9
        // takes the factor of 10 and a DP of 10 that of 50; from 50 up no key is greater, so the
        // last factor is kept.
        const auto band = curve.steps.upper_bound(float_to_i32(static_cast<double>(cur)));
        factor = band != curve.steps.end() ? band->second : std::prev(curve.steps.end())->second;
    }
    // The factor scales losses as well as gains: -10 at factor 0.5 from 40 DP gives 35. A negative
    // current value counts as 0 and the cap comes last; the lower limit of 0 is applied further
    // down, to the reported value.
    const float next = std::min(m, static_cast<float>(amount) * factor + std::max(cur, 0.0f));
    // This also ends a gain made at the cap: nothing is stored and changed stays false, so the
    // callers report nothing.
    if (next == cur) return {};

    // Only the outermost call fills the list and clears the flag. A call made while another is
    // running keeps the outer list, so it compares with what was unusable before the outer change.
    // The list must be taken before the new DP is stored, or no skill could show up as newly
    // usable.
    const bool outer = !player.dp_change_active;
    if (outer) {
        player.dp_change_active = true;
        player.dp_unusable.clear();
        for (const info::deviltryinf_t* record = btDeviltry.begin(); record != btDeviltry.end(); ++record) {
            const info::skillinf_t* skill = find_skillinf_by_value(record->skill_id());
            if (skill != nullptr && !usable_now(player, *skill)) player.dp_unusable.push_back(record);
        }
    }
    unit::set_player_dp(next);
    const float stored = unit::get_player_dp();
    dp_change_result_t result;
    // The upper bound is kept at 0 or more because std::clamp is undefined when its low bound
    // exceeds its high one.
    result.dp = float_to_i32(static_cast<double>(std::clamp(stored, 0.0f, std::max(m, 0.0f))));
    result.changed = true;
    for (const info::deviltryinf_t* record : player.dp_unusable) {
        const info::skillinf_t* skill = find_skillinf_by_value(record->skill_id());
        if (skill != nullptr && usable_now(player, *skill)) result.ids.push_back(record->skill_id());
    }
    if (outer) player.dp_change_active = false;
    return result;
}

void show_dp(system_t& system, act::action_t& order, int32_t amount) {
    const auto player = system.get_active_player();
    if (!player) return;
    const dp_change_result_t result = player_dp_change(*player, amount);
    if (!result.changed) return;
    order.add<act::show_dp_t>().dp = std::max(result.dp, 0);
    for (int32_t skill : result.ids) add_show_log(order, usable_line(skill), 8);
    // The flash marks the gain of skills, not the DP change: each unit gets one, however many
    // skills became usable.
    if (result.ids.empty()) return;
    for (const auto& [id, u] : system.units) {
        if (!u) continue;
        auto& flash = order.add<act::singly_so>();
        flash.effect = kFlashEffect;
        flash.unit_id = flash.second_unit_id = u->id;
        flash.area = flash.second_area = u->area();
    }
}

void add_change_dp_order(act::order_list_t& orders, const unit::object_t& unit, int32_t dp,
                         const unit::object_t* subject) {
    auto order = std::make_shared<act::change_dp_t>();
    order->dp = std::max(dp, 0);
    address_order(*order, unit, subject);
    orders.push_back(std::move(order));
}

// The orders go out as the DP value, then one text per skill, then one flash per unit. Only the DP
// order is addressed to the player and subject. A player without a system still gets the first two
// kinds.
void apply_dp_change(unit::player_unit_t& player, act::order_list_t& orders, int32_t amount,
                     const unit::object_t* subject) {
    const dp_change_result_t result = player_dp_change(player, amount);
    if (!result.changed) return;
    add_change_dp_order(orders, player, result.dp, subject);
    for (int32_t skill : result.ids) orders.push_back(new_text_log_order(usable_line(skill)));
    if (result.ids.empty() || player.system == nullptr) return;
    for (const auto& [id, u] : player.system->units) {
        if (!u) continue;
        auto flash = std::make_shared<act::flash_unit_t>();
        flash->unit_id = u->id;
        orders.push_back(std::move(flash));
    }
}

dp_change_result_t drain_player_dp(unit::player_unit_t& player) {
    std::vector<int32_t> bound;
    if (player.system != nullptr)
        for (const auto& [id, u] : player.system->units)
            if (u && is_dp_bound(*u)) bound.push_back(u->id);
    // With no bound unit nothing is drained, and changed stays false.
    if (bound.empty()) return {};
    const float cur = unit::get_player_dp();
    const auto m = static_cast<float>(unit::dp_curve().highest_value);
    const auto d = static_cast<float>(config_table_get_double(69, 1.0));
    // The drain is a flat amount that ignores the curve's factor, unlike player_dp_change. It
    // stops at 0: 0.5 less 1.0 gives 0.
    const float next = std::min(std::max(cur - d, 0.0f), m);
    if (next != cur) unit::set_player_dp(next);
    const float now = unit::get_player_dp();
    dp_change_result_t result;
    // Less than one whole point counts as run out: 1.5 DP drained by 1.0 leaves 0.5, and the bound
    // units are returned. The ids were gathered before the drain.
    if (now < 1.0f) result.ids = std::move(bound);
    result.dp = float_to_i32(static_cast<double>(now));
    // Set even when the value stayed the same, for example at 0 DP, so the bound ids come with a
    // changed result on that turn too.
    result.changed = true;
    return result;
}

// ---- levels ----------------------------------------------------------------------------------------

level_messages_t level_change_messages(const unit::unit_t& unit, const info::level_result_t& result,
                                       int32_t old_level, std::optional<stratum::cell_t> effect_position) {
    level_messages_t out;
    if (result.code == info::level_unchanged) return out;
    if (auto message = plain_text(result.code > 0 ? kTextLevelUp : kTextLevelDown)) {
        unit::append_unit_name(*message, unit);
        out.messages.push_back(narrow_text(*message));
    }
    // A level loss yields its text alone, with no skill list and no effect.
    if (result.code < 0) return out;
    int32_t a = 0, b = 0;
    // A player learns only on passing the highest level reached so far, so regaining lost levels
    // announces no skill again. A rise of the peak from 10 to 12 compares the skill lists of
    // levels 10 and 12. A valet is compared from its old level to its current one, and other units
    // learn nothing here.
    if ((unit.flags() & unit::kTypePlayer) != 0) {
        if (result.code != info::level_new_peak) return out;
        a = result.peak_before;
        b = result.peak_after;
    } else if ((unit.flags() & unit::kTypeValet) != 0) {
        a = old_level;
        b = unit.current_level();
    } else {
        return out;
    }
    if (a >= b) return out;
    const info::masterinf_t* master = btMaster.find(unit.data_id());
    const data::learned_skills_t before = data::open_master_skills(master, a, INT32_MIN);
    const data::learned_skills_t after = data::open_master_skills(master, b, INT32_MIN);
    for (const data::learned_skill_t& entry : after) {
        const int32_t id = entry.entry->skill_id();
        // Skills are matched by id, not by list entry, so one that merely appears through a
        // different entry at the higher level is not announced.
        const bool known = std::any_of(before.begin(), before.end(), [&](const data::learned_skill_t& e) {
            return e.entry->skill_id() == id;
        });
        if (known) continue;
        if (auto message = plain_text(kTextLearned)) {
            unit::append_unit_name(*message, unit);
            const counted_string_t name =
                bt_text_hooks::get_text ? bt_text_hooks::get_text(1, id) : counted_string_t{};
            message->fill_text(kMessageSkill, name, kSkillColour);
            out.messages.push_back(narrow_text(*message));
        }
        // The effect covers the unit's own area, unless a valet is given a position: then it is a
        // square of its size from there, so (3, 4) with size 2 ends at (5, 6).
        stratum::both_edge_t rect = unit.area();
        if (effect_position && (unit.flags() & unit::kTypeValet) != 0)
            rect = {*effect_position, {effect_position->x + unit.size, effect_position->z + unit.size}};
        // Keyed by unit id, so several skills learned at once give several texts but one effect.
        out.effects[unit.id] = rect;
    }
    return out;
}

act::show_levelup_t& add_show_levelup(act::action_t& order, const unit::unit_t& unit, int32_t code, double hp,
                                      bool first) {
    auto& shown = order.add<act::show_levelup_t>();
    shown.flags = unit.flags();
    shown.unit_id = unit.id;
    shown.area = unit.area();
    shown.level = unit.level();
    shown.raw_hp = hp;
    shown.max_hp = unit.max_hp();
    shown.hp_low = unit.is_hp_low() ? 1 : 0;
    shown.code = code;
    shown.first = first ? 1 : 0;
    return shown;
}

void report_level_to_action(act::action_t& order, const unit::unit_t& unit,
                            const info::level_result_t& result, int32_t old_level, bool first,
                            std::optional<stratum::cell_t> effect_position) {
    if (result.code == info::level_unchanged) return;
    // The level display goes in before the texts and effects; its HP is the unit's raw HP at this
    // moment.
    add_show_levelup(order, unit, result.code, unit.raw_hp(), first);
    level_messages_t messages = level_change_messages(unit, result, old_level, effect_position);
    for (std::string& line : messages.messages) add_show_log(order, std::move(line), 8);
    for (const auto& [id, rect] : messages.effects) {
        auto& effect = order.add<act::singly_so>();
        effect.effect = kLearnEffect;
        effect.unit_id = effect.second_unit_id = id;
        effect.area = effect.second_area = rect;
        effect.value = 0.1;
    }
}

// The values shown are the gainer's, while the addressee and subject only serve to address the
// orders, so the two units may differ.
void report_level_to_orders(act::order_list_t& orders, const unit::unit_t& gainer,
                            const unit::object_t& addressee, const info::level_result_t& result,
                            const unit::object_t* subject, int32_t old_level, bool first) {
    if (result.code == info::level_unchanged) return;
    orders.push_back(make_change_lv_order(addressee, subject, gainer, gainer.level(), gainer.raw_hp(),
                                          gainer.max_hp(), gainer.is_hp_low() ? 1 : 0, first, result.code));
    // No position is passed, so a valet's effect falls on its own area here.
    level_messages_t messages = level_change_messages(gainer, result, old_level, std::nullopt);
    for (std::string& line : messages.messages)
        orders.push_back(make_log_order(addressee, subject, std::move(line)));
    for (const auto& [id, rect] : messages.effects) {
        auto effect = std::make_shared<act::singly_od>();
        effect->effect = kLearnEffect;
        effect->rect = rect;
        effect->value = 0.1;
        address_order(*effect, addressee, subject);
        orders.push_back(std::move(effect));
    }
}

}  // namespace quenlow::battle::logic
