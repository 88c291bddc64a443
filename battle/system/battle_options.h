// The battle options: five settings of the dungeon that the shell reads at start-up,
// toggles by a window command (the battle text), the settings page and the camp's
// configuration menu change, and a battle reads wherever it decides what they govern.
//
// Each is a process-wide value under the registry key "main"; an absent value (or one
// that is not a 4-byte DWORD) keeps the value held. Saving stores a value only when it
// differs from its default or is stored already, so options left at their defaults
// never enter the registry, while a stored one always follows the option back.
#pragma once

#include <cstdint>

namespace platform::window {
class DialogPage;
}

namespace quenlow::battle {

inline int32_t BtlSkipEnable = 0;   // skipping always enabled
inline int32_t BtlTextVisible = 1;  // unit information always shown
inline int32_t BtlReopen = 1;       // reopen the command menu after a free action
inline int32_t BtlExclamation = 1;  // stop in surprise on an encounter
inline int32_t BtlSortMode = 2;     // 0..3: item sorting mode

struct battle_option_t {
    const char* name;
    int32_t* value;
    int32_t default_value;
};

inline const battle_option_t kBattleOptions[] = {
    {"BtlSkipEnable", &BtlSkipEnable, 0}, {"BtlTextVisible", &BtlTextVisible, 1},
    {"BtlReopen", &BtlReopen, 1},         {"BtlExclamation", &BtlExclamation, 1},
    {"BtlSortMode", &BtlSortMode, 2},
};

// Controls of the battle group on the settings dialog's general page.
inline constexpr int kSkipBox = 1336, kTextBox = 1337, kReopenBox = 1338, kExclamationBox = 1358,
                     kSortList = 1359, kHiddenBox = 1318, kResetButton = 1216;

// ---- the registry ----
// Once at start-up, before anything reads the options.
void load_battle_options();
void save_battle_options();
// The one option by registry name, stored under the same rule (the camp's
// configuration menu stores each change at once); false for an unknown name.
bool save_battle_option(const char* name);
// Every option back to its default and its stored value deleted.
void reset_battle_options();

// ---- the settings page ----
// Sets the battle group from the options and attaches the help texts.
void init_battle_options_page(platform::window::DialogPage& page);
// A choice in the sort list or the reset button.
void battle_options_page_command(platform::window::DialogPage& page, int control);
// The page goes away: the boxes become the options, which are saved.
void take_battle_options_page(platform::window::DialogPage& page);

}  // namespace quenlow::battle
