// The lifecycle of a battle as the scripts drive it: initialise (make the battle as
// the process "Battle"), set it up, run it (bring it to the top and play its
// opening), show, hold or stop it, and release it.
//
// Everything tolerates the absence of a battle: run answers false, the others do
// nothing harmful. Main thread only.
#pragma once

#include <cstdint>

namespace quenlow::battle {

// Ends the previous battle and starts a new one; false only when building it threw.
// `fresh` (a script's start, not a restore) first raises the player's MP by one.
bool btl_initialize(bool script_flag, bool fresh);
// Brings the battle to the top, starts it on its first run and plays its opening;
// false without a battle or when the opening threw.
bool btl_run();
void btl_set_visible(bool visible);
// activate: running; else hold: on screen and frozen; else stopped.
void btl_set_active(bool activate, bool hold);
// The battle's run mode is 1 (running).
bool btl_is_active();
// The body of BTL_Initialized: the battle's initialisation, the models of an ended
// battle released, the save-point image rebuilt where a save may be taken.
void btl_initialized();
// Ends the battle and resets the floor globals.
void btl_release();
// Makes the new-game reset of the game data release the battle's body too (it keeps
// whatever the reset already releases).
void release_battle_on_reset();

// Set when a battle save point is due (the battle screen takes it).
inline bool autosave_pending = false;

}  // namespace quenlow::battle
