/*
 * Turns a menu choice, be it a skill, a carried item or an item underfoot, into a skill use and
 * runs it for the active player. The starting functions look up the player and the skill record,
 * refuse if one is missing, and build the use. Most then hand it to the controller as a full turn;
 * the rest go through a runner that plays skills costing no turn on the spot and may start a walk.
 * Uses on other items get their effect and a callback attached before they run. The query
 * functions answer the menu's questions about availability, names and costs without starting
 * anything.
 */
#include "battle/screen/menu_commands.h"

#include <memory>
#include <vector>

#include "battle/ai/usability.h"
#include "battle/base/act_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/suborder_records.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/player_commands.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/screen/dungeon_items.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_auto_save.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/presentation_script.h"
#include "battle/unit/object.h"
#include "battle/unit/record_ranges.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "olib/checked_format.h"

namespace quenlow::battle {

namespace {

// These three are compared with the used item's use_type in apply_item_effect.
constexpr int32_t kIdentifyUse = 1;
constexpr int32_t kCombineUse = 3;
constexpr int32_t kActOnItemUse = 6;
// Message numbers for the log lines, filled with item names.
constexpr int32_t kIdentifiedMessage = 130;
constexpr int32_t kCombinedMessage = 134;
constexpr int32_t kPartySkill = 0x1000002C;
// The companion repositioning that sends the party back to its remembered formation.
constexpr int32_t kRepositionAction = 55;
constexpr int32_t kReturnToFormation = 0x220000FB;
// The toggle summon, named by its own text while its companion stands on the floor.
constexpr int32_t kToggleSummonAction = 75;
// Variant 1 is the ordinary name, used when this one does not apply.
constexpr int32_t kSummonedNameVariant = 3;
constexpr int32_t kDeviltryCostText = 180;
constexpr size_t kDeviltryCostOffset = 8;  // 16 bits of the btDeviltry record
// Identifying equipment sets the first bit and clears the second: flags 0x09 become 0x11.
constexpr uint32_t kTraitKnown = 0x10;
constexpr uint32_t kTraitUnknown = 0x08;

// The bit that lets run_menu_skill play the skill without spending a turn.
bool takes_no_turn(const info::skillinf_t& skill) {
    return (skill.raw[87] & 0x02) != 0;
}

std::string narrow(const bt_text_message_t& message) {
    const counted_string_t line = message.to_narrow();
    return std::string(line.c_str(), line.length());
}

std::string item_name(const data::item_t& item) {
    const counted_string_t name = item.short_name(true);
    return std::string(name.c_str(), name.length());
}

// The item-effect rule: what a use on other items shows and changes.
// The belongings' entry the menu handed over, for a change that must last.
data::item_t* belongings_entry(const data::item_t* item) {
    // The match is by address, not by id, so equal items are told apart. A copy, or an item
    // outside the belongings, gives null.
    data::item_list_t& items = data::items_list();
    const auto& entries = items.entries();
    // The list is opened for change only once the entry is found; a failed search leaves it
    // untouched.
    for (size_t i = 0; i < entries.size(); ++i)
        if (&entries[i] == item) return &items.modify().modify_entries()[i];
    return nullptr;
}

// Does its work in two stages. The belongings or the known ids change here, before the use runs;
// the log line and the items on the floor are left to the callback stored in the use.
void apply_item_effect(battle_system_t& system, const data::item_t& used, logic::skill_use_t& use,
                       const data::item_t* target, const data::item_t* second) {
    if (used.info == nullptr || used.is_equipment()) return;
    const int32_t kind = used.info->use_type();
    // The second item must be given too, although identifying works on the target alone.
    if (kind == kIdentifyUse && target != nullptr && second != nullptr) {
        // Equipment is identified piece by piece through its own flags, other items by id, so that
        // all of the same id become known together.
        if (target->is_equipment()) {
            data::item_t* entry = belongings_entry(target);
            if (entry != nullptr && entry->id != 0)
                entry->flags = (entry->flags | kTraitKnown) & ~kTraitUnknown;
        } else {
            data::identify_item_id(target->id);
        }
        // The id and the name are copied for the callback, so it does not depend on the target
        // pointer staying valid. The name is read after the change above.
        const int32_t id = target->id;
        const std::string name = item_name(*target);
        // Held as a plain pointer, so the system has to outlive the stored callback.
        battle_system_t* owner = &system;
        use.callback = [owner, id, name](std::vector<std::unique_ptr<act::suborder_t>>& suborders) {
            auto line = std::make_unique<act::show_log_t>();
            bt_text_message_t message = get_bt_plain_text(kIdentifiedMessage);
            message.fill(2, name.c_str(), nullptr);
            line->text = narrow(message);
            line->timing = 4;
            // Read when the callback runs, not when the use is prepared, so the line belongs to
            // the turn being played.
            line->logic_serial = logic_serial;
            suborders.push_back(std::move(line));
            for (const auto& object : owner->lowers_index.entries) {
                auto* lying = dynamic_cast<unit::litem_t*>(object.object.get());
                // With three such items on the floor, one of them already identified, two are
                // changed and two footers are sent.
                if (lying == nullptr || lying->item.id != id || lying->item.is_identified()) continue;
                // Set before the footer is written, because item_name must see the identified
                // state.
                lying->item.set_identified(true);
                auto footer = std::make_unique<act::footer_so>();
                footer->unit = lying->id;
                footer->text = item_name(lying->item);
                suborders.push_back(std::move(footer));
            }
        };
    } else if (kind == kCombineUse && target != nullptr && second != nullptr) {
        // The whole line is built now and captured as text, so the callback needs neither item.
        // The target's name is filled in first, then the second's.
        bt_text_message_t message = get_bt_plain_text(kCombinedMessage);
        message.fill(2, item_name(*target).c_str(), nullptr);
        message.fill(2, item_name(*second).c_str(), nullptr);
        const std::string text = narrow(message);
        use.callback = [text](std::vector<std::unique_ptr<act::suborder_t>>& suborders) {
            auto line = std::make_unique<act::show_log_t>();
            line->text = text;
            line->timing = 4;
            line->logic_serial = logic_serial;
            suborders.push_back(std::move(line));
        };
    } else if (kind == kActOnItemUse && second != nullptr) {
        // Adds nothing to the suborders, but leaves the use with a callback set, unlike kinds not
        // handled here.
        use.callback = [](std::vector<std::unique_ptr<act::suborder_t>>&) {};
    }
}

// Null both without a system and without an active player; the callers refuse in either case.
std::shared_ptr<unit::player_unit_t> active_player(main_t& controller) {
    return controller.system != nullptr ? controller.system->get_active_player() : nullptr;
}

// Whether a companion that the skill brought stands on the floor.
bool summoned_by(const battle_system_t& system, int32_t skill) {
    for (const auto& [id, unit] : system.units)
        if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(unit.get()))
            if (valet->spare == skill) return true;
    return false;
}

}  // namespace

// Several records can share an id; the first one is taken. The pointer refers to the table itself,
// and null means there is no such skill.
const info::skillinf_t* find_skill_record(int32_t id) {
    const auto records = unit::skillinf_equal_range(id);
    return records.empty() ? nullptr : records.begin();
}

void run_menu_skill(main_t& controller, unit::player_unit_t& player, inputter::state_t& frame,
                    logic::skill_use_t& use) {
    // The direct path needs a record that marks itself as free and a use without a display record.
    // Everything else becomes an ordinary turn, including its save and its end check.
    if (use.skill_record == nullptr || !takes_no_turn(*use.skill_record) || use.display_record != nullptr) {
        controller.run_player_command(player, player.kind27_flag(), frame, use);
        return;
    }
    // Just this player's state is reset here, while a full turn resets that of all players.
    logic::reset_player_use_state(&player);
    act::order_list_t orders;
    logic::execute_skill_use(orders, player, use, nullptr, nullptr, 0);
    // Taken out of the use before anything else runs, since it decides what follows once the
    // orders are out.
    std::unique_ptr<logic::pending_move_t> move = std::move(use.pending_move);
    // A use that produced nothing leaves no trace: no save, no change of the last turn kind, no
    // end check.
    if (orders.empty()) return;
    // A free action keeps no turn to wait for: its save point is taken now.
    battle_auto_save(true, true, false);
    if (screen_services().emit_orders) screen_services().emit_orders(*controller.system, orders);
    // Set before after_turn, which may reset it when the screen becomes ready again.
    controller.last_turn_kind = kTurnMenuCommand;
    controller.after_turn_step = 0;
    controller.after_turn(frame, false);
    // A move of distance 3 becomes a walk of three move turns, played one at a time by the
    // controller. The walk takes precedence over the blocked player's case below.
    if (move && move->distance > 0) {
        auto walk = std::make_unique<walk_t>();
        walk->remaining = move->distance;
        // Starting from the present cell keeps the walk from adding that cell to the trail again
        // on its first step.
        walk->last_cell = player.area().begin;
        walk->relocations = move->displaced;
        controller.start_walk(std::move(walk));
    } else if (logic::action_block_code(player) != 0) {
        // The restricted player's turn passes as a requested turn.
        ++controller.system->step_count;
    }
}

int32_t use_skill(main_t& controller, const info::skillinf_t* skill, inputter::state_t& frame) {
    const auto player = active_player(controller);
    if (skill == nullptr || !player) return kMenuRefused;
    logic::skill_use_t use(skill, 0, {}, 0);
    // Goes through the runner, so a skill marked as free costs no turn. The result is still
    // kMenuCommandStarted if the use yields no orders.
    run_menu_skill(controller, *player, frame, use);
    return kMenuCommandStarted;
}

// Unlike use_skill this carries a value and takes a full turn, even for a skill marked as free.
int32_t use_skill_command(main_t& controller, const info::skillinf_t* skill, int32_t value,
                          inputter::state_t& frame) {
    const auto player = active_player(controller);
    if (skill == nullptr || !player) return kMenuRefused;
    logic::skill_use_t use(skill, value, {}, 0);
    controller.run_player_command(*player, player->kind27_flag(), frame, use);
    return kMenuCommandStarted;
}

int32_t use_item(main_t& controller, int32_t index, int32_t value, inputter::state_t& frame) {
    const auto player = active_player(controller);
    const data::item_t* item = data::items_list().at(index);
    // An index without an item ends up as a null skill, so the single test below covers both
    // failures.
    const info::skillinf_t* skill = item != nullptr ? find_skill_record(item->id) : nullptr;
    if (skill == nullptr || !player) return kMenuRefused;
    auto use = logic::skill_use_t::for_bag_item(index, skill, value);
    controller.run_player_command(*player, player->kind27_flag(), frame, *use);
    return kMenuCommandStarted;
}

int32_t use_item_on_items(main_t& controller, int32_t index, inputter::state_t& frame,
                          const data::item_t* target, const data::item_t* second) {
    const auto player = active_player(controller);
    const data::item_t* item = data::items_list().at(index);
    const info::skillinf_t* skill = item != nullptr ? find_skill_record(item->id) : nullptr;
    if (skill == nullptr || !player) return kMenuRefused;
    // Copied because apply_item_effect may open the belongings for change while it still reads the
    // used item.
    const data::item_t used = *item;
    auto use = logic::skill_use_t::for_bag_item(index, skill, 0);
    // Must come before the run, which is what makes use of the callback.
    apply_item_effect(*controller.system, used, *use, target, second);
    run_menu_skill(controller, *player, frame, *use);
    return kMenuCommandStarted;
}

int32_t use_foot_item(main_t& controller, const data::item_t& item, int32_t value, inputter::state_t& frame) {
    const auto player = active_player(controller);
    // Without a player nothing is looked up, so lying and then skill stay null. That is why the
    // next test may dereference player after checking skill alone.
    const auto lying = player ? find_foot_item(*controller.system, item) : nullptr;
    const info::skillinf_t* skill = lying ? find_skill_record(lying->item.id) : nullptr;
    // The cost in MP is checked here as well, which the functions for carried items leave out.
    if (skill == nullptr || !logic::can_use_with_mp(*player, *skill)) return kMenuRefused;
    auto use = logic::skill_use_t::for_floor_item(lying, skill, value);
    controller.run_player_command(*player, player->kind27_flag(), frame, *use);
    return kMenuCommandStarted;
}

int32_t use_foot_item_on_items(main_t& controller, const data::item_t& item, inputter::state_t& frame,
                               const data::item_t* target, const data::item_t* second) {
    const auto player = active_player(controller);
    const auto lying = player ? find_foot_item(*controller.system, item) : nullptr;
    const info::skillinf_t* skill = lying ? find_skill_record(lying->item.id) : nullptr;
    if (skill == nullptr || !logic::can_use_with_mp(*player, *skill)) return kMenuRefused;
    // A copy, so the effect is chosen from the item as it was before the use.
    const data::item_t used = lying->item;
    auto use = logic::skill_use_t::for_floor_item(lying, skill, 0);
    // For an item underfoot the effect works on the same two chosen items; only the source of the
    // use differs.
    apply_item_effect(*controller.system, used, *use, target, second);
    run_menu_skill(controller, *player, frame, *use);
    return kMenuCommandStarted;
}

bool can_use_foot_item(battle_system_t& system, const data::item_t& item) {
    // Kinds 6 to 10 pass, while 5 and 11 are refused. An item without info skips this test and
    // depends on having a skill record.
    if (item.info != nullptr && (item.info->kind() < 6 || item.info->kind() > 10)) return false;
    const info::skillinf_t* skill = find_skill_record(item.id);
    const auto player = system.get_active_player();
    return skill != nullptr && player && logic::can_use_with_mp(*player, *skill);
}

bool can_use_skill(battle_system_t& system, const info::skillinf_t* skill) {
    const auto player = system.get_active_player();
    if (skill == nullptr || !player) return false;
    if (!logic::can_use_with_mp(*player, *skill)) return false;
    if (skill->skill_id() == kPartySkill && !system.get_active_player()) return false;
    // Back to the formation only while the one remembered is this party's.
    const std::vector<const info::skillinf_t*> actions = logic::skill_action_records(*skill);
    // Only the first action record decides whether this is the return to the formation; other
    // skills are allowed at this point.
    if (!actions.empty() && actions.front()->word28() == kRepositionAction &&
        actions.front()->read_i32(32) == kReturnToFormation) {
        const data::dungeon_record_t& run = data::get_dungeon_section().get();
        const std::set<int32_t>& party = data::game_data().avalet.get();
        // Equal sizes plus the lookup below mean the two sets of ids are the same. For a party of
        // 3 and 5, a formation of 3, 5 and 7 fails here, and one of 3 and 7 fails in the loop.
        if (!run.per_turn_flag || run.key_map.size() != party.size()) return false;
        for (const int32_t id : party)
            if (run.key_map.count(id) == 0) return false;
    }
    return true;
}

// Three answers: 1 for usable now, -1 when only the MP check fails, and 0 when the item cannot be
// used at all.
int32_t get_item_use_state(battle_system_t& system, int32_t index) {
    const data::item_t* item = data::items_list().at(index);
    if (item == nullptr) return 0;
    if (item->info != nullptr && (item->info->kind() < 6 || item->info->kind() > 10)) return 0;
    const info::skillinf_t* skill = find_skill_record(item->id);
    const auto player = system.get_active_player();
    if (skill == nullptr || !player) return 0;
    bool carried = false;
    // The belongings must hold an entry whose id equals the skill's own id, not merely something
    // at the given index.
    for (const auto& entry : data::items_list().entries()) carried = carried || entry.id == skill->skill_id();
    if (!carried) return 0;
    return logic::can_use_with_mp(*player, *skill) ? 1 : -1;
}

std::string get_skill_name(battle_system_t& system, int32_t id, const info::skillinf_t* skill) {
    const auto player = system.get_active_player();
    // Skills with this bit take the name of the player's weapon. Without a weapon, or if its text
    // is empty, the search goes on below.
    if (skill != nullptr && (skill->raw[84] & 0x80) != 0 && player) {
        unit::weapon_entry_t entry;
        int32_t second = 0;
        player->weapon_entry(entry, second);
        if (entry.item_id != 0) {
            const counted_string_t& text = get_bt_text(8, entry.item_id);
            if (text.length() != 0) return std::string(text.c_str(), text.length());
        }
    }
    // The text is looked up first, so the units are scanned only for skills that have such a name.
    if (const counted_string_t& summoned = get_bt_text_variant(1, id, kSummonedNameVariant);
        summoned.length() != 0 && skill != nullptr && summoned_by(system, id)) {
        // The name also needs a toggle action among the skill's records. A companion on the floor
        // is not enough.
        bool toggles = false;
        for (const info::skillinf_t* action : logic::skill_action_records(*skill))
            toggles = toggles || action->word28() == kToggleSummonAction;
        if (toggles) return std::string(summoned.c_str(), summoned.length());
    }
    // Depends on the id alone, so a name is found even when the skill is null.
    const counted_string_t& text = get_bt_text_variant(1, id, 1);
    return std::string(text.c_str(), text.length());
}

bool can_use_deviltry(battle_system_t& system, const info::skillinf_t* skill) {
    const auto player = system.get_active_player();
    if (skill == nullptr || !player || !logic::can_use_skill_now(*player, *skill, false)) return false;
    // Entries are matched by skill id rather than by record address, and the first match decides.
    // A skill that is not listed is refused.
    for (const deviltry_entry_t& entry : current_deviltry_lists().entries)
        if (entry.runtime != nullptr && entry.runtime->skill_id() == skill->skill_id()) return entry.flag;
    return false;
}

std::string get_deviltry_cost_text(const info::skillinf_t* skill) {
    const info::deviltryinf_t* record = skill != nullptr ? btDeviltry.find(skill->skill_id()) : nullptr;
    // A missing skill or record counts as cost 0, which gives an empty text rather than a shown
    // zero.
    const int32_t cost = record != nullptr ? record->read_u16(kDeviltryCostOffset) : 0;
    std::string text;
    // The template comes from the data files: it goes through the checked formatter.
    if (cost == 0 || !checked_format(text, get_bt_text(0, kDeviltryCostText).c_str(), "d", cost)) return {};
    // Two spaces follow the filled template, so a cost of 12 gives the text for 12 plus that gap.
    // An empty result gets none.
    text.append(2, ' ');
    return text;
}

void install_menu_commands() {
    // The use keeps the address of the record, so the record has to live until the call returns.
    // The value is 0, as in use_skill.
    screen_services().run_menu_skill = [](main_t& controller, unit::player_unit_t& player,
                                          const info::skillinf_t& record, inputter::state_t& frame) {
        logic::skill_use_t use(&record, 0, {}, 0);
        run_menu_skill(controller, player, frame, use);
    };
    // The handlers for dungeon items are installed along with this one, so a single call sets up
    // both.
    install_dungeon_items();
}

}  // namespace quenlow::battle
