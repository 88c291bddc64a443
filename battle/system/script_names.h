// The names of the game's script interface and the argument list each one declares.
//
// Every script function takes a fixed list of arguments, each a number, a boolean or
// a string, and gives one result of a fixed kind (or none). The registration checks
// the arguments against this table before a body runs, and a name whose body has not
// been handed over answers the empty result of its kind.
#pragma once

#include <cstddef>

namespace quenlow::battle {

struct script_name_t {
    const char* name;
    // One letter an argument: 'n' number, 'b' boolean (or nil), 's' string (or nil).
    const char* arguments;
    // '-' none, 'b' boolean, 'n' number, 's' string, 'S' string or nil, and the
    // objects 'c' const, 'B' BOOL, 'U' USERICONINF.
    char result;
    // The binding error's message, with the prefix that selects the argument form.
    const char* message;
};

inline constexpr size_t kScriptNameCount = 434;
// Where the class, the constants and the battle families come in the order.
inline constexpr size_t kScriptClassAfter = 137;
inline constexpr size_t kScriptConstantsAfter = 199;
inline constexpr size_t kScriptBattleFrom = 206;

extern const script_name_t kScriptNames[kScriptNameCount];

}  // namespace quenlow::battle
