/*
 * Turns the difference between a unit's sorted condition ids before and after a change into
 * callbacks. Control runs in a fixed order: the end of doom, the record switch with its HP, footer
 * and cover reports, the moved state, a level gain, the carry, and last a message for each ended
 * id that is not excluded. Two things outlast a call: the cover state last reported, kept in the
 * unit's log, and the disguise picked for an enemy, kept in its ai_t. add_timed_log stands apart
 * and turns a timing code into a log point.
 */
#include "battle/logic/unit_outcome.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/base/logic_serial.h"
#include "battle/base/system.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/services.h"
#include "battle/unit/hold.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"
#include "data/btConfig.h"
#include "data/bt_text_hooks.h"
#include "data/record_tables.h"

namespace quenlow::battle::logic {

namespace {

constexpr uint32_t kFormFlags = unit::kTypePlayerForm | unit::kTypeValetForm | unit::kTypeEnemyForm;
constexpr uint32_t kTypeSpawnForm = 0x0800;
constexpr int32_t kTextLevelGain = 302;
constexpr int32_t kOwnRaceId = 0x21ffffff;

// The binary search relies on ascending ids; in an unsorted vector a held id could be missed.
bool holds(const condition_ids_t& ids, int32_t id) {
    return std::binary_search(ids.begin(), ids.end(), id);
}

bool ended(const condition_ids_t& before, const condition_ids_t& after, int32_t id) {
    return holds(before, id) && !holds(after, id);
}

struct form_state_t {
    bool f11 = false;
    bool f19 = false;
    bool fm = false;

    bool operator==(const form_state_t&) const = default;
};

// A disguise masks the in-form state, so f19 and fm are never both true. The flags are read from
// the unit as it stands, so both states must be taken before set_data runs. With kTypeSpawnForm
// set, fm can differ between them only through the disguise.
form_state_t form_state(const unit::unit_t& unit, const condition_ids_t& ids) {
    form_state_t s;
    s.f11 = holds(ids, kConditionFixedForm);
    s.f19 = holds(ids, kConditionDisguise);
    s.fm = !s.f19 && ((unit.flags() & kTypeSpawnForm) != 0 || holds(ids, kConditionInForm));
    return s;
}

// Step 2: a change of form switches the record, rescales HP and reports the footer
// and the cover state. False when nothing was switched.
void apply_form(unit::unit_t& unit, const form_state_t& b, const form_state_t& a,
                const outcome_callbacks_t& callbacks) {
    if (a == b) return;
    // True when f19 is the sole difference. If kConditionInForm is held throughout and a disguise
    // ends, f19 goes from true to false but fm from false to true, so this is false.
    bool disguise_only = a.f11 == b.f11 && a.f19 != b.f19 && a.fm == b.fm;
    const info::unitinf_t* record = nullptr;
    Interface::marker marker = 0;
    act::footer_value_t value{nullptr, std::numeric_limits<double>::quiet_NaN(), 0.0, false};
    std::string text;
    const bool form_flag = (unit.flags() & kFormFlags) != 0;
    // A disguised unit of another type, or an enemy without a disguise record, finds no record
    // here and falls back to unit.race below.
    if (a.f19 && dynamic_cast<unit::enemy_unit_t*>(&unit) != nullptr) {
        disguise_info_t info = enemy_disguise_info(unit);
        if (info.record != nullptr) {
            record = info.record;
            marker = info.marker;
            text = std::move(info.text);
            disguise_only = true;
        }
    }
    // Runs after the disguise so that the fixed record wins when both are held; the disguise's
    // text and disguise_only stay as set.
    if (a.f11) {
        int32_t id = 290;
        // Id 290 is for units without kTypeRankEnemy that are disguised or carry no form flag. The
        // others go by the race's value at 16: 1 or less gives 291, 2 gives 292, more gives 293,
        // and a null race counts as 0.
        if (!((unit.flags() & unit::kTypeRankEnemy) == 0 && (a.f19 || !form_flag))) {
            const int32_t n = unit.race != nullptr ? unit.race->read_i32(16) : 0;
            id = n <= 1 ? 291 : n == 2 ? 292 : 293;
        }
        if (const info::unitinf_t* fixed = find_unitinf(id)) {
            record = fixed;
            marker = 0;
        }
    }
    if (record == nullptr) record = unit.race;
    if (record == nullptr) return;

    // Both HP values must be read before set_data, since the gain below is measured against the
    // old record.
    const double old_nominal = unit.nominal_max_hp();
    const double old_hp = unit.current_hp();
    // A refused switch ends the step here, so neither the footer nor the cover state is reported.
    if (!unit.set_data(record, a.fm)) return;
    const double new_nominal = unit.nominal_max_hp();
    // A hostile unit leaving its form gets no HP gain; its raw HP is held between 1 and the new
    // maximum. The maximum is applied last, so it wins even if it is below 1.
    if (unit.hostile_flags() != 0 && b.fm && !a.fm) {
        unit.set_hp(std::min(std::max(unit.raw_hp(), 1.0), new_nominal), false);
    } else {
        // Whole points are compared: a nominal maximum going from 30.6 to 45.2 gives 45 - 30 = 15,
        // so 12.5 HP becomes 27.5. An equal or smaller maximum sets no HP here.
        const double d = std::floor(new_nominal) - std::floor(old_nominal);
        if (d >= 1.0) unit.set_hp(old_hp + d, false);
    }

    int32_t race_id = unit.data() != nullptr ? unit.data()->read_i32(8) : 0;
    // kOwnRaceId is a marker value in the record; the footer gets the record's game_id in its
    // place.
    if (race_id == kOwnRaceId && unit.data() != nullptr) race_id = unit.data()->game_id();
    float scale = 1.0f;
    if (!a.f19 && form_flag)
        scale = static_cast<float>(config_table_get_double(unit.party_flags() == 0 ? 101 : 100, 1.0));
    const bool in_form = !a.f19 && form_flag;
    value.text = std::make_shared<const std::string>(std::move(text));
    value.hp = unit.raw_hp();
    value.max_hp = unit.max_hp();
    value.low = unit.is_hp_low();
    callbacks.footer(race_id, scale, in_form, disguise_only, marker, value);

    const int32_t state = cover_state_of(unit);
    const std::shared_ptr<log_t> log = unit.get_log();
    // The stored state is updated before the callback and compared as a number, so a change from 1
    // to 2 reports true again, while an unchanged state reports nothing.
    if (log && state != log->standing_state) {
        log->standing_state = state;
        callbacks.cover(state > 0);
    }
}

}  // namespace

void apply_unit_outcome(unit::unit_t& unit, const condition_ids_t& before, const condition_ids_t& after,
                        const excluded_ids_t& excluded, uint8_t text_offset,
                        const outcome_callbacks_t& callbacks) {
    // Keeps the unit alive while a doom handler takes it off the floor.
    const std::shared_ptr<unit::object_t> keep = unit.weak_from_this().lock();
    bool finished = false;
    // A handler that answers true suppresses the form, moved and level steps; the carry and
    // message steps below still run.
    if (ended(before, after, kConditionDoom)) finished = callbacks.doom_ended();

    if (!finished) {
        apply_form(unit, form_state(unit, before), form_state(unit, after), callbacks);
        if (holds(after, kConditionMoved) != holds(before, kConditionMoved))
            callbacks.moved(holds(after, kConditionMoved));
        // The level rises when the condition ends, not when it starts, and only for units without
        // the kTypePlayer flag.
        if ((unit.flags() & unit::kTypePlayer) == 0 && ended(before, after, kConditionLevelGain) &&
            logic_services().change_unit_level) {
            level_change_t change = logic_services().change_unit_level(unit, 1);
            if (change.changed) {
                std::string text;
                if (auto message = plain_text(kTextLevelGain)) {
                    message->fill(kMessageStr, change.message.c_str(), nullptr);
                    text = narrow_text(*message);
                }
                // Reported even when the text could not be loaded; the text is then empty.
                callbacks.level(change.result, text);
            }
        }
    }

    if (ended(before, after, kConditionCarry)) {
        // An empty result means there was no hold to end, and nothing is reported. The held unit
        // is placed on its cell first, so the callback already finds it there.
        if (std::optional<unit::hold_end_t> end = unit::end_hold(unit.hug)) {
            end->held->place_at(end->cell);
            callbacks.carry(*end->held, true);
        }
    } else if (holds(after, kConditionCarry) && !holds(before, kConditionCarry) && unit.hug) {
        if (const auto carried = unit.hug->held()) callbacks.carry(*carried, false);
    }

    // Messages follow ascending id order. Ids handled above are not exempt: the end of
    // kConditionMoved also yields a message unless the caller excludes it.
    for (int32_t id : before) {
        if (holds(after, id) || excluded.count(id) != 0) continue;
        condition_end_message_t message = condition_end_message(unit, id, text_offset);
        if (!message.text.empty()) callbacks.message(message.text, message.timing, message.emphasis);
    }
}

// Maps an ended condition to a text number and puts the unit's name into that text. An unlisted id
// or a text that cannot be loaded leaves the text empty, which apply_unit_outcome takes as no
// message.
condition_end_message_t condition_end_message(const unit::unit_t& unit, int32_t condition_id,
                                              uint8_t text_offset) {
    condition_end_message_t out;
    int32_t n = 0;
    switch (condition_id) {
        case 0x24000001:
            n = 40;
            break;
        case 0x24000002:
            n = 43;
            break;
        case 0x24000003:
            n = 46;
            break;
        case 0x24000004:
            n = 49;
            out.emphasis = true;
            break;
        case 0x24000005:
            n = 52;
            break;
        case 0x24000006:
            n = 55;
            break;
        case 0x24000007:
            // The caller's offset selects a variant for the carry condition: an offset of 2 gives
            // text 202.
            n = 200 + text_offset;
            break;
        case 0x24000008:
        case 0x24000009:
            n = 58;
            break;
        case 0x2400000a:
        case 0x2400000b:
        case 0x24000017:
            n = 66;
            break;
        case 0x2400000c:
        case 0x2400000d:
            n = 69;
            break;
        case 0x2400000e:
        case 0x2400000f:
            n = 72;
            break;
        case 0x24000010:
            n = 81;
            break;
        case 0x24000011:
            n = 92;
            break;
        case 0x24000015:
            n = 63;
            // Passed to add_timed_log, this timing becomes point 2 + 4 = 6.
            out.timing = 2;
            break;
        case 0x2400001a:
            n = 222;
            break;
        case 0x2400001b:
            n = 84;
            break;
        case 0x2400001f:
            n = 244;
            break;
        case 0x24000021:
            n = 247;
            break;
        case 0x24000022:
            n = 95;
            break;
        case 0x24000023:
            n = 283;
            break;
        default:
            out.emphasis = false;
            return out;
    }
    if (auto message = plain_text(n)) {
        unit::append_unit_name(*message, unit);
        out.text = narrow_text(*message);
    }
    return out;
}

// The pick is made once and kept in the ai_t, so later calls show the same disguise. An empty pick
// is kept too. Without an ai_t, a race or a matching record the result has a null record, which
// apply_form reads as no disguise.
disguise_info_t enemy_disguise_info(unit::unit_t& enemy) {
    const std::shared_ptr<ai_t> ai = enemy.get_ai();
    if (!ai) return {};
    if (!ai->alternate_form)
        ai->alternate_form = std::make_unique<alternate_form_t>(
            logic_services().enemy_disguise_pick ? logic_services().enemy_disguise_pick(enemy)
                                                 : alternate_form_t{});
    const int32_t race = ai->alternate_form->race_id;
    const info::unitinf_t* kind = race != 0 ? find_unitinf(race) : nullptr;
    if (kind == nullptr) return {};
    disguise_info_t info;
    const counted_string_t name =
        bt_text_hooks::get_text ? bt_text_hooks::get_text(1, kind->game_id()) : counted_string_t{};
    // A std::string must not be assigned from a null pointer, so a missing name leaves the text
    // empty.
    if (name.c_str() != nullptr) info.text = name.c_str();
    info.marker = 3;
    info.record = kind;
    return info;
}

void add_timed_log(act::action_t& order, std::string text, CL_TIMING timing, CL_TIMING default_timing) {
    // The default is filled in first, so a default of 5 drops the line just as an explicit 5 does.
    if (timing == 0) timing = default_timing;
    if (timing == 5) return;
    if (timing == 4) {
        add_show_log(order, std::move(text), 8);
        return;
    }
    if (timing == -4 || (timing >= -3 && timing <= 3 && timing != 0)) {
        // -4 shows at once (point 0); -3..-1 at points 1..3, 1..3 at 5..7. Every line
        // carries the step's serial: the history is sorted by it, and an unstamped line
        // would move to the top of the battle's history.
        add_show_log(order, std::move(text), timing == -4 ? 0 : timing + 4);
        return;
    }
    // Reached by 0 when the default is 0 as well, and by codes outside -4 to 5; point 4 lies
    // between the negative and positive codes.
    add_show_log(order, std::move(text), 4);
}

}  // namespace quenlow::battle::logic
