// The system voice: before and after saving, loading, restarting and quitting the
// game lets the scripts react (a character's voice line) through the function of
// that name in the global table "system_voice". When no such function handles the
// moment, a fixed system sound plays instead. Main thread only.
#pragma once

namespace quenlow::system {

// Calls system_voice[name](); true when it ran and its last result is true (no
// fallback then). Otherwise the fallback system sound plays, when one is given.
// The Lua stack is left as it was found.
bool PlaySystemVoice(const char* name, const char* fallback);

}  // namespace quenlow::system
