// The battle options: five settings of the dungeon that the shell reads at start-up,
// toggles by a window command (the battle text) and the game settings page shows.
//
// Each is a process-wide value under the registry key "main"; an absent value keeps
// the built-in one. Writing stores a value only when it differs from its default or
// is stored already, so options left at their defaults never enter the registry.
#pragma once

#include <cstdint>

#include "olib/registry_settings.h"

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

inline void ReadBattleOptions() {
    for (const battle_option_t& option : kBattleOptions)
        *option.value =
            static_cast<int32_t>(ReadMainDword(option.name, static_cast<uint32_t>(*option.value)));
}

inline void WriteBattleOptions() {
    for (const battle_option_t& option : kBattleOptions)
        WriteRegistryDwordIfChanged("main", option.name, static_cast<uint32_t>(*option.value),
                                    static_cast<uint32_t>(option.default_value));
}

}  // namespace quenlow::battle
