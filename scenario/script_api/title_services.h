// The title's tables that its script functions load (names of the items, pages per
// mode, the current mode and pages, the seen flags, the scramble code and the flag
// file), and what those functions need of the title screen, its extras and the staff
// roll, which live above the scene player.
//
// The tables are filled here and read by the title screen. The title side installs
// its service at start-up; until then the functions give their empty answers: no
// title data, no items, nothing seen, no staff roll (false). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct luaL_Reg;

namespace quenlow::scenario {

struct title_tables_t {
    // One entry per title item: file names joined by "+".
    std::vector<std::string> names;
    std::vector<int32_t> page_counts;    // per mode
    std::vector<int32_t> current_pages;  // per mode
    int32_t mode = -1;                   // -1: none
    // One byte per item: bit k set when the item's k-th name was seen.
    std::vector<uint8_t> flags;
    // The names marked seen, each with its zero byte, in the order first marked: what
    // the flag file keeps.
    std::string seen_names;
    uint32_t scramble_code = 0;  // 0: none, and no flags are read or written
    std::wstring flag_file;      // the per-user slot file of the flags
    // The item the last extras menu was opened for (`_MeMenu`, read by `_MeCall`).
    int32_t extras_item = -1;
    // The item count `BeginAddTitleItem` remembered (-1: none).
    int32_t items_before = -1;
};
title_tables_t& TitleTables();

// The names of an item, split at "+".
std::vector<std::string> TitleItemNames(const std::string& item);
// Whether every name of every item was seen ("*" names count as seen); false for no
// items, a flag table shorter than the items or an item of more than eight names.
bool CheckFullCompFlag();

// A name that stays inside the game's folders: not absolute, no drive, no ".." part.
bool ConfinedTitleName(const std::string& name);
// The data file "data\<name>.dat" whole; false when it is missing, cannot be read or
// the name would leave the data folder.
bool ReadTitleDataFile(const std::string& name, std::string* bytes);

class title_services_i {
public:
    virtual ~title_services_i() = default;

    // ---- the title data and the "Title" process ----
    virtual bool has_title_data() = 0;
    virtual void init_title_state() = 0;
    // Reads the balloon texts from the data file of that name.
    virtual bool load_balloon(const std::string& name) = 0;
    virtual bool title_running() = 0;
    // Makes the "Title" process (remembered as the one title) and puts the cursor
    // where it is.
    virtual void start_title() = 0;
    virtual void end_title() = 0;
    // Takes the title off the process stack with its state, as a game that is torn
    // down (a load from the title's own load screen) leaves it.
    virtual void release_title() {}
    virtual void draw_title_once() = 0;
    // The five mouse-tracking values back to -1.
    virtual void reset_mouse() = 0;
    // The cursor moved where it is, the mouse switch on, the process active and shown.
    virtual void activate_mouse() = 0;
    virtual size_t item_count() = 0;
    virtual bool add_item(const std::string& text, const std::string& help) = 0;
    virtual void remove_first_items(size_t count) = 0;
    virtual void rebuild_items() = 0;
    virtual void remove_balloon() = 0;
    virtual void step_title_page(int32_t step) = 0;

    // ---- extras and seen marks ----
    virtual void set_me_flag(const std::string& name, int32_t flag) = 0;
    virtual bool find_flag(const std::string& name) = 0;
    virtual bool set_full_comp_flag(bool value) = 0;
    // The flag file's body (after its head of mode and seed) unscrambled in place with
    // the tables' code; false for a mode it does not know.
    virtual bool unscramble_flags(uint32_t mode, uint32_t seed, std::string& body) = 0;
    virtual bool save_title_flags() = 0;
    // `_MeMenu`: the scene menu of the item, its rows captioned in order (an item of
    // one name chooses row 0 at once); the item is remembered in `extras_item`.
    virtual void open_extras_menu(int32_t item, const std::vector<std::string>& captions) = 0;
};

// A picture, patch or model the scene shows is marked seen for the title's extras
// (through the title service, without a title nothing); copies ("#...") and empty
// names are not pictures of their own.
void MarkSeenForTitle(const std::string& name);

// Null uninstalls.
void InstallTitleServices(title_services_i* services);
title_services_i* TitleServices();

// The staff roll, installed by the system menus' side at start-up.
class staffroll_services_i {
public:
    virtual ~staffroll_services_i() = default;
    // Starts the "Staffroll" process over the roll file; `black` is the roll's
    // background switch (skipping follows "StaffSkip"). False when the file does not load.
    virtual bool begin_staffroll(const std::string& file, bool black) = 0;
    // Ends the "Staffroll" process, when one runs (the game's teardown).
    virtual void end_staffroll() = 0;
};
// Null uninstalls.
void InstallStaffrollServices(staffroll_services_i* services);
staffroll_services_i* StaffrollServices();

// The user icon sheet, the title's tables and items, the extras and the staff roll.
const luaL_Reg* TitleScriptFunctions();

}  // namespace quenlow::scenario
