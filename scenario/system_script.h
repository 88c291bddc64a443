// The system family of the scene's script functions: music, voice and sound fades,
// the registry under "Main", random draws and the lottery; labels, branches, save
// points, the curtain, movies and existence tests; the system flags, the screen's
// sizes, the program's version, the save and load commands, quitting and restarting.
//
// What these functions need of the save slots, the title and the application shell
// comes through `SystemScriptServices()`, filled at start-up by those parts; an empty
// service answers as if nothing were there (no menu opens, no slot is found, the
// window is not full screen). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct luaL_Reg;
struct VersionFixedInfo;

namespace quenlow::scenario {

struct system_script_services_t {
    // The save menu (the flag passed on) and the load menu; true when one opened.
    std::function<bool(bool flag)> open_save_menu;
    std::function<bool()> open_load_menu;
    // The newest auto-save slot (the slots are scanned first when it is not known
    // yet); negative when there is none.
    std::function<int32_t()> latest_auto_save_slot;
    // Marks a scene as seen for the title's extras.
    std::function<void(const char* name, int32_t flag)> set_me_flag;
    // The memory variables back from the system data file (a variable reset).
    std::function<bool()> load_memory_variables;
    // The shell: whether it runs full screen, the "HSceneSkip" setting, and the switch
    // between window and full screen.
    std::function<bool()> is_full_screen;
    std::function<bool()> h_scene_skip;
    std::function<void()> toggle_screen;
};
system_script_services_t& SystemScriptServices();

const luaL_Reg* SystemScriptFunctions();

// ---- the rules, for the functions and their tests ------------------------------------------
// `_random`(a, b) with the draw r (0 or more).
int32_t RandomBetween(int32_t a, int32_t b, int32_t r);
// The lottery: {value, weight} in the order added.
struct lot_entry_t {
    int32_t value = 0;
    int32_t weight = 0;
};
std::vector<lot_entry_t>& LotTable();
// The weight sum as an unsigned 32-bit sum.
uint32_t LotTotal(const std::vector<lot_entry_t>& table);
// The value at t (0 <= t < the weight sum); -1 when no entry's running total passes t.
int32_t LotValueAt(const std::vector<lot_entry_t>& table, uint32_t t);
// The packed version: min(major, 255) × 256 + min(minor × 10 + build, 255); 256 without
// a version record.
int32_t PackedVersion(const VersionFixedInfo* version);
// The WM_COMMAND word of a save (40400) or load (40200) command: the slot's command id
// (0 outside 0..110) and the mode's high word (0x7F01 below 0, 0x7F00 above).
uint32_t SlotCommandWord(uint32_t first, int32_t slot, int32_t mode);

}  // namespace quenlow::scenario
