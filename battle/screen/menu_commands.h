// Skills and items chosen in a camp menu opened in the dungeon, turned into the
// player's command: a skill marked as taking no turn runs at once as a free action
// (and the save point is captured at once), everything else runs as the player's
// turn through the controller. Also the checks the skill and item menus show.
//
// Actions answer 6 when a command was started (the menus then close) and -1 when
// nothing happened (no active player, a missing record, a refused check). The
// repeat flag handed to a turn is read afresh before every command, so it survives
// only while the player holds a passive of effect kind 27. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace quenlow::info {
struct skillinf_t;
}
namespace quenlow::inputter {
struct state_t;
}
namespace quenlow::data {
struct item_t;
}

namespace quenlow::battle {

class battle_system_t;
class main_t;
namespace unit {
class player_unit_t;
}
namespace logic {
struct skill_use_t;
}

inline constexpr int32_t kMenuCommandStarted = 6;
inline constexpr int32_t kMenuRefused = -1;

// Runs the request as a free action when its skill takes no turn and it carries no
// second record, else as the player's turn.
void run_menu_skill(main_t& controller, unit::player_unit_t& player, inputter::state_t& frame,
                    logic::skill_use_t& use);

// ---- actions ----
int32_t use_skill(main_t& controller, const info::skillinf_t* skill, inputter::state_t& frame);
int32_t use_skill_command(main_t& controller, const info::skillinf_t* skill, int32_t value,
                          inputter::state_t& frame);
int32_t use_item(main_t& controller, int32_t index, int32_t value, inputter::state_t& frame);
// An item of the belongings used on one or two other items (identifying, combining).
int32_t use_item_on_items(main_t& controller, int32_t index, inputter::state_t& frame,
                          const data::item_t* target, const data::item_t* second);
// The matching item at the player's feet used, or used on other items.
int32_t use_foot_item(main_t& controller, const data::item_t& item, int32_t value, inputter::state_t& frame);
int32_t use_foot_item_on_items(main_t& controller, const data::item_t& item, inputter::state_t& frame,
                               const data::item_t* target, const data::item_t* second);

// ---- checks ----
bool can_use_skill(battle_system_t& system, const info::skillinf_t* skill);
bool can_use_foot_item(battle_system_t& system, const data::item_t& item);
// 1 usable now, -1 usable but not now, 0 no use here.
int32_t get_item_use_state(battle_system_t& system, int32_t index);
// The normal attack is named after the current weapon.
std::string get_skill_name(battle_system_t& system, int32_t id, const info::skillinf_t* skill);
// The player may use the skill now and it stands usable in the deviltry list.
bool can_use_deviltry(battle_system_t& system, const info::skillinf_t* skill);
// The skill's deviltry cost in the fixed text's form, followed by two blanks; empty
// when the skill has no deviltry record, no cost, or the text does not take a number.
std::string get_deviltry_cost_text(const info::skillinf_t* skill);

// The btSkill record of an id (items share the key space), null when none.
const info::skillinf_t* find_skill_record(int32_t id);

// Makes the shortcut keys run their skills through run_menu_skill, and the skill
// logic's weapon throw go through prepare_throw (install_dungeon_items).
void install_menu_commands();

}  // namespace quenlow::battle
