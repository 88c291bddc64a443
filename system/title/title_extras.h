// The title's extras: which pictures and scenes the player has seen, kept as one flag
// byte per extras item (bit k for the item's k-th "+"-separated name) and on disk as
// the list of seen names in a scrambled flag file; and the small scene menu that an
// extras item of several scenes opens.
//
// The tables themselves (names, flag bytes, seen names, scramble code, flag file) are
// the title tables of the scene player's script functions (scenario/script_api/
// title_services.h); this is the logic over them. The scramble is obfuscation only,
// never a check of integrity or access. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quenlow::scenario {
class ScriptWindow;
}

namespace quenlow::system::title {

// Marks a name as seen: the first item holding it (case-insensitive) gets the name's
// bit, and the name joins the seen-name list once; the flag file is written when
// `save` is set. False for an empty name, a "*" name or one no item holds.
bool SetMeFlag(const std::string& name, bool save);
// Whether the name is a part of some item and its bit is set.
bool FindFlag(const std::string& name);
// Marks every part of every item that is not a "*" placeholder.
bool SetFullCompFlag(bool save);

// Scrambles (or descrambles: the same routine) the whole 32-bit words of `data` in
// place; the last size mod 4 bytes stay plain. Mode 0 leaves the data, 1 and 2
// scramble; any other mode fails.
bool ScrambleTitleFlags(uint32_t mode, uint32_t seed, uint32_t code, uint8_t* data, size_t size);
// The flag file's bytes for a seen-name list: mode 2, the seed, the scrambled list.
std::string BuildTitleFlagFile(const std::string& seen, uint32_t seed, uint32_t code);
// Writes the flag file (fresh seed) through a safe write; false when there is nothing
// to write (no seen names, no scramble code, no path) or the write fails.
bool SaveTitleFlags();

// The scene menu of an extras item: the open window, its row count and the chosen
// row (-1 for none). The title reads and clears the chosen row.
struct TitleExtrasMenu {
    scenario::ScriptWindow* window = nullptr;
    uint32_t rows = 0;
    int32_t chosen = -1;

    // Destroys the window when it is still alive; forgets the rows and the choice.
    void Close();
    // True while the window exists and is among the live script windows.
    bool IsOpen() const;
};
TitleExtrasMenu& ExtrasMenu();

// `_MeMenu`: the scene menu of item `item` with the captions of its rows (empty: none).
// An item of one part chooses row 0 at once; two to eight parts open the window, rows
// of unseen parts disabled.
void OpenExtrasMenu(int32_t item, const std::vector<std::string>& captions);
// The window's callback: 1 a row chosen, 2 cancelled.
int32_t OnExtrasMenuEvent(scenario::ScriptWindow* window, int32_t event, intptr_t row, void* user);

}  // namespace quenlow::system::title
