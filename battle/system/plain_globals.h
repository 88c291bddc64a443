// The battle's nine plain global functions: set straight into a Lua state's globals
// (not through the script interface's registration) by the script host's one-time
// registrar, after the interface is open and the global script has loaded. They read
// the Lua stack themselves: an optional integer that is absent or nil takes its
// default, any other non-number raises Lua's own argument error.
//
// BTL_GetZakoLevel, _DAT_Camp, BTL_GetValets, BTL_GetBuildUpCost,
// BTL_ResetDisableZako, BTL_AddInitialStopSp, BTL_AddValet,
// BTL_TrySetValetYourikiRank and BTL_TryAddValetYourikiRank, in that order.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct lua_State;

namespace quenlow::battle {

// What _DAT_Camp needs of the camp, installed by it. Place 1 the camp itself, 2 a
// shop (kind 0) of the ids, 3 the refinery, 4 the storage, 5 the delivery box, 6 a
// shop (kind 2) of the ids, 7 the barn; ids are empty for the places other than 2
// and 6. True when the camp started. Not installed: nothing opens (false).
struct camp_script_services_t {
    std::function<bool(int32_t place, const std::vector<int32_t>& ids)> open_from_script;
};
camp_script_services_t& camp_script_services();

// Sets the nine globals into the state.
void register_plain_globals(lua_State* state);
// Makes the script host register them once in every state it starts.
void install_plain_globals();

}  // namespace quenlow::battle
