// A running battle saved with the game and rebuilt after a load.
//
// Saving: the game-data writer asks, through its hook, for the battle state
// document of the running battle (battle_document.h); outside a battle the saved
// game has no "battle" key. Loading: the document's bytes wait in the game data
// until the script calls BTL_RestoreData, which initialises a fresh battle and
// rebuilds it from them: floor, radar, units, floor objects, their actors, the
// party order and the global effects. The bytes are taken once; a second call
// answers false.
//
// The document is outside input. A document that does not parse, whose floor name
// is not a plain field name, whose floor cannot be built again, whose radar stream
// does not describe that floor, or whose objects are not lists of objects is
// refused with a log line, and the battle it was being built into is released: no
// half-built battle stays behind. Main thread only.
#pragma once

#include "olib/tagged_value.h"

struct lua_State;

namespace quenlow::battle {

class battle_system_t;

// Rebuilds the battle from a parsed document inside a battle that was just
// initialised; false (logged) when the document is refused, in which case the
// caller releases the battle.
bool btl_restore_data(battle_system_t& system, const tagged_node_t& root);

// The body of BTL_RestoreData: takes the waiting bytes over, initialises a battle
// and restores it; false without bytes, or (the battle released) when building or
// restoring failed.
bool btl_restore_pending();
int btl_restore_data_script(lua_State* L);

// The game-data writer's hook: the running battle's document under "battle".
void install_battle_backup();

}  // namespace quenlow::battle
