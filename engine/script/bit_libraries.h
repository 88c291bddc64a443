// The tables bit32 and flag32 that every Lua state of the game gets at creation.
//
// bit32 works on numbers truncated to unsigned 32-bit words (shift and rotate
// amounts to signed integers); flag32 sets, clears and tests flag bits in a word.
// Each function empties the Lua stack before pushing its one result, and raises a
// Lua error naming itself when its arguments are wrong.
#pragma once

struct lua_State;

namespace quenlow::script {

// Creates the globals bit32 and flag32 in the state.
void OpenBitLibraries(lua_State* state);

}  // namespace quenlow::script
