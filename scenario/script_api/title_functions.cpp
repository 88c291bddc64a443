// The user icon sheet, the title's tables and items, its extras and the staff roll.
// The tables are read here; the title screen, its extras menu and the staff roll are
// reached through the title service.
#include <cstring>
#include <lua.hpp>

#include "battle/system/script_api.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "graphics/font_icons.h"
#include "olib/checked_format.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/process/script_process.h"
#include "scenario/script_api/script_families.h"
#include "scenario/script_api/title_services.h"

namespace quenlow::scenario {

namespace title_functions_local {

// Runs the Lua calls behind the icon sheet and the title menu: a body reads its arguments, checks
// them against one shared set of title tables, then changes those tables or hands the work to an
// installed service. Loading has an order: the scramble code and the item names must be in place
// before the seen flags, and page data resets the current mode, so a script picks the mode after
// it. Pages are then read and set for that mode. The extras calls look an item up by its index in
// the names, split it at "+", and start a script from the parts. Both service pointers may be
// null, which the bodies test before each use.
title_services_i* g_title = nullptr;
staffroll_services_i* g_staffroll = nullptr;

// The name table has no header or count: the file is a plain run of records of this many bytes, so
// the number of items follows from the file size.
constexpr size_t kNameRecord = 64;
constexpr size_t kItemTextLimit = 259;
// The limit matches the seen flags, which give an item one uint8_t and so one bit for each of
// eight names. Raising it needs a wider flag type as well.
constexpr size_t kMostNames = 8;

// Builds the value byte by byte, so it depends on neither the machine's byte order nor alignment.
// The cast to uint8_t stops a char of 0x80 or more from being sign-extended over the higher bytes.
// Bytes 34 12 00 00 (hex) give 0x1234. The caller must make sure that at + 4 does not pass the end
// of the string.
uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

// ---- user icon ----------------------------------------------------------------------------

int LoadUserIcon(lua_State* state) {
    const std::string path = ArgumentText(state, 1);
    const int32_t div_x = battle::script_int(state, 2), div_y = battle::script_int(state, 3);
    const int32_t size = battle::script_int(state, 4);
    // An empty path is the request to go back to the default sheet. It still answers 0, so a
    // script cannot tell it from a failed load by the result alone.
    if (path.empty()) {
        ResetDefaultIconSheet();
        battle::push_bool_box(state, 0);
        return 1;
    }
    // A relative path names a picture of the "bmp" folder; an absolute one is used as it is.
    const char* file = path.front() == '/' ? path.c_str()
                       : g_data_file_table ? GetDataPathA(g_data_file_table, 18, path.c_str())
                                           : nullptr;
    // Without a path, SetDefaultIconSheet is not called, so this function leaves the present sheet
    // as it was and answers 0.
    const bool loaded = file && SetDefaultIconSheet(file, div_x, div_y, size);
    battle::push_bool_box(state, loaded ? 1 : 0);
    return 1;
}

int ReleaseUserIcon(lua_State*) {
    ResetDefaultIconSheet();
    return 0;
}

int GetUserIconPath(lua_State* state) {
    // The local shared_ptr keeps the sheet alive until its path has been copied, even if the
    // default sheet is replaced meanwhile.
    const std::shared_ptr<const D3DFont_UserIcon> sheet = DefaultIconSheet();
    const std::string path = sheet && sheet->texture ? sheet->texture->path : std::string();
    lua_pushlstring(state, path.data(), path.size());
    return 1;
}

int GetUserIconInfo(lua_State* state) {
    const std::shared_ptr<const D3DFont_UserIcon> sheet = DefaultIconSheet();
    USERICONINF info;
    info.div_x = sheet->columns;
    info.div_y = sheet->rows;
    info.size = sheet->cellSize;
    battle::push_user_icon_info(state, info);
    return 1;
}

// ---- title tables --------------------------------------------------------------------------

int LoadTitleScranbleData(lua_State* state) {
    std::string bytes;
    title_tables_t& t = TitleTables();
    // Fewer than four bytes cannot hold the code. On this branch the code loaded earlier stays in
    // the tables.
    if (!ReadTitleDataFile(ArgumentText(state, 1), &bytes) || bytes.size() < 4) {
        WriteLogLine("Title: LoadScranbleCode error.");
        return battle::push_script_bool(state, false);
    }
    t.scramble_code = Le32(bytes, 0);
    return battle::push_script_bool(state, true);
}

// Replaces the item names, and with them the meaning of every item index. The flags are not
// resized here; LoadFlagFile does that, so it has to run again after the names change. A failed
// read returns before the clear and keeps the old names.
int LoadTitleNameData(lua_State* state) {
    std::string bytes;
    if (!ReadTitleDataFile(ArgumentText(state, 1), &bytes) || bytes.size() < kNameRecord) {
        WriteLogLine("Title: LoadName error.");
        return battle::push_script_bool(state, false);
    }
    std::vector<std::string>& names = TitleTables().names;
    names.clear();
    // Only whole records are taken: a file of 130 bytes gives two names, and its last two bytes
    // are ignored.
    for (size_t at = 0; at + kNameRecord <= bytes.size(); at += kNameRecord) {
        // A record may lack its NUL: it is read within its 64 bytes.
        const char* record = bytes.data() + at;
        names.emplace_back(record, strnlen(record, kNameRecord));
    }
    return battle::push_script_bool(state, true);
}

int LoadTitleBalloonData(lua_State* state) {
    return battle::push_script_bool(state, g_title && g_title->load_balloon(ArgumentText(state, 1)));
}

int LoadTitlePageData(lua_State* state) {
    std::string bytes;
    title_tables_t& t = TitleTables();
    if (!ReadTitleDataFile(ArgumentText(state, 1), &bytes) || bytes.size() < 4) {
        t.names.clear();
        WriteLogLine("Title: LoadPage error.");
        return battle::push_script_bool(state, false);
    }
    // Each entry sets its mode's count; modes past the file keep theirs.
    const size_t entries = bytes.size() / 4;
    // The table only grows, since a shorter file must not drop the counts of higher modes. With
    // five counts present and a file of 12 bytes, modes 0 to 2 are overwritten and modes 3 and 4
    // stay.
    if (t.page_counts.size() < entries) t.page_counts.resize(entries, 0);
    for (size_t m = 0; m < entries; ++m) t.page_counts[m] = static_cast<int32_t>(Le32(bytes, m * 4));
    // Until SetTitleMode is called again, GetTitlePage answers -1 and the page setters do nothing.
    t.mode = -1;
    return battle::push_script_bool(state, true);
}

// Switches the tables to the flag file of slot `number` and rebuilds the flags from the names
// stored in it. The path and the empty name list are set before the first check, so they have
// changed even when the result is false.
bool LoadFlagFile(int32_t number) {
    title_tables_t& t = TitleTables();
    t.flag_file = g_save_path_table ? GetDataPathW(g_save_path_table, 1, number) : std::wstring();
    t.seen_names.clear();
    // Names decide how many flags there are, and the code is needed to read the file, so both must
    // be loaded first. Without them the flag table is emptied, and GetSave99Flag then answers 0
    // for every index.
    if (t.names.empty() || t.scramble_code == 0) {
        t.flags.clear();
        WriteLogLine("Title: LoadFlag error.");
        return false;
    }
    // One zero byte per item comes before any file access, so each later return leaves a table
    // that matches the names, with nothing seen unless the file says so.
    t.flags.assign(t.names.size(), 0);
    // A missing file is a normal start with nothing seen yet, so the answer is true and no error
    // is logged.
    if (t.flag_file.empty() || FindDataFileW(t.flag_file.c_str(), nullptr, nullptr) == 0) return true;
    uint32_t size = 0;
    const local_block_t block = LoadFileToMemory(t.flag_file.c_str(), &size, 0);
    // The head takes eight bytes and the shortest entry two, one character and its zero byte. A
    // file that is smaller or cannot be loaded counts as holding no names and is not an error.
    if (!block || size < 10) return true;
    const std::string head(reinterpret_cast<const char*>(block.get()), 8);
    std::string body(reinterpret_cast<const char*>(block.get()) + 8, size - 8);
    // The body is unscrambled in place, so the loop below may read it only after this succeeds. On
    // failure the flags stay all zero and the function returns before the save, so this call does
    // not ask for the slot file to be rewritten.
    if (!g_title || !g_title->unscramble_flags(Le32(head, 0), Le32(head, 4), body)) {
        WriteLogLine("Title: LoadFlag error.");
        return false;
    }
    // Walks the names, which are parted by zero bytes. For "ab", 0, "cd", 0 the ends are 2 and 5,
    // and the walk stops at 6. When the last name has no zero byte, find returns npos and min
    // turns that into the body's size.
    for (size_t at = 0; at < body.size();) {
        const size_t end = std::min(body.find('\0', at), body.size());
        // Two zero bytes in a row make an empty entry, which is skipped.
        if (end > at) g_title->set_me_flag(body.substr(at, end - at), 0);
        at = end + 1;
    }
    g_title->save_title_flags();
    return true;
}

int LoadTitleFlagData(lua_State* state) {
    return battle::push_script_bool(state, LoadFlagFile(battle::script_int(state, 1)));
}

// ---- the title and its items ----------------------------------------------------------------

int InitTitle(lua_State*) {
    if (g_title) g_title->init_title_state();
    return 0;
}

int ExecTitle(lua_State*) {
    // A second call while the title runs changes nothing, not even the "Result" variable.
    if (!g_title || g_title->title_running()) return 0;
    g_title->start_title();
    // The check comes after start_title, so it sees the state that call leaves. "Result" is
    // cleared so that a value from an earlier choice is not taken for a new one.
    if (g_title->has_title_data()) SetNamedVar("Result", 0);
    return 0;
}

int ExitTitle(lua_State*) {
    if (g_title) g_title->end_title();
    return 0;
}

int CaptureTitle(lua_State*) {
    if (!g_title) return 0;
    // The title is drawn before CaptureLayer is called, so the capture does not depend on a frame
    // having been drawn since the last change.
    g_title->draw_title_once();
    CaptureLayer("title", nullptr, 1.0f, 0);
    return 0;
}

int InitMouse(lua_State*) {
    if (g_title) g_title->reset_mouse();
    return 0;
}

int ActiveMouse(lua_State*) {
    if (g_title) g_title->activate_mouse();
    return 0;
}

// Opens a rebuild of the item list: new items are added behind the old ones, and EndAddTitleItem
// uses the count remembered here to drop the old ones. Without a service the mark is -1, which
// removes nothing.
int BeginAddTitleItem(lua_State*) {
    TitleTables().items_before = g_title ? static_cast<int32_t>(g_title->item_count()) : -1;
    return 0;
}

int EndAddTitleItem(lua_State*) {
    title_tables_t& t = TitleTables();
    const int32_t before = t.items_before;
    // The mark is cleared before any return, so an EndAddTitleItem without its own Begin finds -1
    // and removes no items.
    t.items_before = -1;
    if (!g_title) return 0;
    if (!g_title->has_title_data()) {
        g_title->remove_balloon();
        return 0;
    }
    // Old items go only when new ones were added behind them. With 5 before and 8 now, the first 5
    // are removed and 3 stay; with 5 and 5 nothing was added, and the old list is kept.
    if (before > 0 && static_cast<size_t>(before) < g_title->item_count())
        g_title->remove_first_items(static_cast<size_t>(before));
    g_title->rebuild_items();
    g_title->reset_mouse();
    g_title->remove_balloon();
    return 0;
}

// A script's item text with the number put in; the format may ask for that one
// integer only. False when it asks for something else or does not fit.
bool FormatItemText(const std::string& format, int32_t number, std::string* out) {
    // A negative number means there is nothing to put in: the text is taken as it stands, with any
    // percent sign left alone. With 3, "Page %d" becomes "Page 3"; with -1 it stays "Page %d".
    if (number < 0) {
        *out = format;
    } else if (!checked_format(*out, format.c_str(), "d", number)) {
        WriteLogLine("Title: AddItem format refused: %s", format.c_str());
        return false;
    }
    // The length is checked after formatting, in bytes and not characters, and for unformatted
    // texts too: 259 bytes pass, 260 are refused.
    if (out->size() > kItemTextLimit) {
        WriteLogLine("Title: AddItem text too long: %u bytes", static_cast<unsigned>(out->size()));
        return false;
    }
    return true;
}

int AddTitleItem(lua_State* state) {
    const std::string format = ArgumentText(state, 1), help_format = ArgumentText(state, 3);
    const int32_t number = battle::script_int(state, 2);
    if (!g_title || !g_title->has_title_data()) return battle::push_script_bool(state, false);
    std::string text, help;
    // Both texts are finished before add_item is called, so a refused help text leaves no
    // half-made item behind.
    if (!FormatItemText(format, number, &text) || !FormatItemText(help_format, number, &help) ||
        !g_title->add_item(text, help)) {
        WriteLogLine("Title: AddItem error.");
        return battle::push_script_bool(state, false);
    }
    return battle::push_script_bool(state, true);
}

int CaptureVisual(lua_State*) {
    return 0;
}

// _CallVisual(index, ...): the extras picture of an item, run by "title_cg".
int CallVisual(lua_State* state) {
    const int32_t index = battle::script_int(state, 1);
    const title_tables_t& t = TitleTables();
    if (index < 0 || static_cast<size_t>(index) >= t.names.size()) return 0;
    if (g_title) g_title->remove_balloon();
    // The "normal" label is required even for an item that has a label of its own; without it the
    // call does nothing.
    if (!GetScriptState() || !ScriptHasLabel("title_cg", "normal")) return 0;
    const std::vector<std::string> names = TitleItemNames(t.names[static_cast<size_t>(index)]);
    // The item's first name is tried as a label, so "ev01+ev02" runs label "ev01" when the script
    // has it and "normal" otherwise.
    const std::string label =
        !names.empty() && ScriptHasLabel("title_cg", names[0].c_str()) ? names[0] : "normal";
    AdvCallScript("title_cg", label.c_str());
    return 0;
}

// _MeMenu(index, caption 1 .. 8): the extras menu of an item (one name: row 0 at once).
int MeMenu(lua_State* state) {
    const int32_t index = battle::script_int(state, 1);
    title_tables_t& t = TitleTables();
    // The index is stored before it is checked, so a bad one also replaces the previous item, and
    // a later _MeCall then does nothing instead of using the old item.
    t.extras_item = index;
    if (index < 0 || static_cast<size_t>(index) >= t.names.size() || !g_title) return 0;
    std::vector<std::string> captions;
    // Eight captions are passed on whatever number of names the item has; a nil argument becomes
    // an empty caption.
    for (size_t k = 0; k < kMostNames; ++k) captions.push_back(ArgumentText(state, 2 + static_cast<int>(k)));
    g_title->open_extras_menu(index, captions);
    return 0;
}

// _MeCall(number, label): the script file named by part `number` of the extras item.
int MeCall(lua_State* state) {
    const int32_t number = battle::script_int(state, 1);
    const std::string label = ArgumentText(state, 2);
    const title_tables_t& t = TitleTables();
    // The item is checked again here, because the names may have been reloaded with fewer entries
    // since _MeMenu stored its index.
    if (t.extras_item < 0 || static_cast<size_t>(t.extras_item) >= t.names.size() || number < 0) return 0;
    const std::vector<std::string> names = TitleItemNames(t.names[static_cast<size_t>(t.extras_item)]);
    if (static_cast<size_t>(number) >= names.size()) return 0;
    const std::string& script = names[static_cast<size_t>(number)];
    // The name comes from a data file: it names a script of the script folder only.
    if (script.find_first_of("/\\:") != std::string::npos || script.find("..") != std::string::npos) {
        WriteLogLine("_MeCall: refused script name \"%s\"", script.c_str());
        return 0;
    }
    if (g_title) g_title->remove_balloon();
    AdvCallScript(script.c_str(), label.c_str());
    return 0;
}

// ---- seen flags ------------------------------------------------------------------------------

int GetSave99Flag(lua_State* state) {
    const int32_t index = battle::script_int(state, 1);
    const std::vector<uint8_t>& flags = TitleTables().flags;
    // An index outside the table reads as 0, the same as an item of which nothing was seen.
    const bool inside = index >= 0 && static_cast<size_t>(index) < flags.size();
    return battle::push_script_int(state, inside ? flags[static_cast<size_t>(index)] : 0);
}

int SetSave99Flag(lua_State* state) {
    const int32_t index = battle::script_int(state, 1), value = battle::script_int(state, 2);
    std::vector<uint8_t>& flags = TitleTables().flags;
    if (index < 0 || static_cast<size_t>(index) >= flags.size()) return 0;
    // Only the low byte is kept, so 257 is stored as 1. The value replaces the whole byte and with
    // it the marks of all the item's names: 5 marks the first and third name.
    flags[static_cast<size_t>(index)] = static_cast<uint8_t>(value & 0xFF);
    if (g_title) g_title->save_title_flags();
    return 0;
}

int CheckFlag(lua_State* state) {
    return battle::push_script_bool(state, g_title && g_title->find_flag(ArgumentText(state, 1)));
}

int SetFullCompFlag(lua_State* state) {
    // Lua counts only nil and false as false, so a script that passes the number 0 switches this
    // on.
    return battle::push_script_bool(state,
                                    g_title && g_title->set_full_comp_flag(lua_toboolean(state, 1) != 0));
}

int CheckFullCompFlagFn(lua_State* state) {
    return battle::push_script_bool(state, CheckFullCompFlag());
}

// ---- modes and pages ----------------------------------------------------------------------------

int SetTitleMode(lua_State* state) {
    // The mode is stored unchecked. A negative one means no mode, and a mode above the tables'
    // size is dealt with when a page is set or read.
    TitleTables().mode = battle::script_int(state, 1);
    return 0;
}

// The entry of the current mode in a per-mode table, grown as needed; null without a mode.
int32_t* ModeEntry(std::vector<int32_t>& table) {
    const int32_t mode = TitleTables().mode;
    if (mode < 0) return nullptr;
    // Mode 3 on a table of one entry grows it to four, and the skipped modes 1 and 2 get 0.
    if (table.size() <= static_cast<size_t>(mode)) table.resize(static_cast<size_t>(mode) + 1, 0);
    return &table[static_cast<size_t>(mode)];
}

int SetTitlePageMax(lua_State* state) {
    if (int32_t* entry = ModeEntry(TitleTables().page_counts)) *entry = battle::script_int(state, 1);
    return 0;
}

int SetTitlePage(lua_State* state) {
    // The page is not compared with the mode's page count here; the script has to keep it in
    // range.
    if (int32_t* entry = ModeEntry(TitleTables().current_pages)) *entry = battle::script_int(state, 1);
    return 0;
}

int BackTitlePage(lua_State*) {
    if (g_title) g_title->step_title_page(-1);
    return 0;
}

int NextTitlePage(lua_State*) {
    if (g_title) g_title->step_title_page(1);
    return 0;
}

int GetTitleMode(lua_State* state) {
    return battle::push_script_int(state, TitleTables().mode);
}

int GetTitlePage(lua_State* state) {
    const title_tables_t& t = TitleTables();
    // Reading does not grow the table, unlike the setters. A mode beyond its end answers -1, while
    // one that was only filled in by growth answers 0.
    const bool has = t.mode >= 0 && static_cast<size_t>(t.mode) < t.current_pages.size();
    return battle::push_script_int(state, has ? t.current_pages[static_cast<size_t>(t.mode)] : -1);
}

int InterruptSkip(lua_State*) {
    FastForward().stop = true;
    return 0;
}

int BeginStaffroll(lua_State* state) {
    const std::string file = ArgumentText(state, 1);
    return battle::push_script_bool(
        state, g_staffroll && g_staffroll->begin_staffroll(file, lua_toboolean(state, 2) != 0));
}

}  // namespace title_functions_local

title_tables_t& TitleTables() {
    // One set of tables serves the whole run and is made on the first call. The reference stays
    // valid, but references to elements of its vectors do not survive a reload.
    static title_tables_t tables;
    return tables;
}

bool ConfinedTitleName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Each part between separators is compared as a whole, so "a/../b" is refused at its second
    // part while "a..b" passes. The condition uses <= so that an empty last part, as in "a/",
    // still ends the loop normally.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool ReadTitleDataFile(const std::string& name, std::string* bytes) {
    // The output is cleared first, so after a failure the caller holds an empty string and not old
    // data. Success does not promise any length, which is why each loader checks the size it
    // needs.
    bytes->clear();
    if (!ConfinedTitleName(name) || !g_data_file_table) return false;
    const char* path = GetDataPathA(g_data_file_table, 5, name.c_str());
    if (!path) return false;
    uint32_t size = 0;
    const local_block_t block = LoadFileToMemoryA(path, &size, 0);
    if (!block) return false;
    bytes->assign(reinterpret_cast<const char*>(block.get()), size);
    return true;
}

// The result has at least one entry: an empty item gives one empty name. Empty parts are kept, so
// "a++b" gives "a", "" and "b", and a name's position stays equal to its bit in the flags.
std::vector<std::string> TitleItemNames(const std::string& item) {
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        const size_t plus = item.find('+', start);
        names.push_back(item.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return names;
}

bool CheckFullCompFlag() {
    const title_tables_t& t = TitleTables();
    if (t.names.empty()) return false;
    for (size_t i = 0; i < t.names.size(); ++i) {
        if (t.flags.size() < i + 1) {
            WriteLogLine("Title: CheckFullCompFlag error: %d < %d", static_cast<int>(t.flags.size()),
                         static_cast<int>(i));
            return false;
        }
        const std::vector<std::string> names = TitleItemNames(t.names[i]);
        // A ninth name would have no bit in the one-byte flag, so such an item is reported instead
        // of being judged.
        if (names.size() > title_functions_local::kMostNames) {
            WriteLogLine("Title: CheckFullCompFlag error: item(\"%s\") %d", t.names[i].c_str(), 0);
            return false;
        }
        for (size_t k = 0; k < names.size(); ++k) {
            // The shift binds before the &, so this tests bit k. For "a+*b+c" with flags 5 (bits 0
            // and 2), "a" and "c" pass by their bits and "*b" by its star, so the item is
            // complete.
            const bool seen = (!names[k].empty() && names[k][0] == '*') || (t.flags[i] >> k & 1) != 0;
            if (!seen) return false;
        }
    }
    return true;
}

void InstallStaffrollServices(staffroll_services_i* services) {
    title_functions_local::g_staffroll = services;
}

staffroll_services_i* StaffrollServices() {
    return title_functions_local::g_staffroll;
}

void MarkSeenForTitle(const std::string& name) {
    if (name.empty() || name[0] == '#' || !title_functions_local::g_title) return;
    // The flag is 1 for a picture shown now, while LoadFlagFile passes 0 for names read back from
    // the file.
    title_functions_local::g_title->set_me_flag(name, 1);
}

void InstallTitleServices(title_services_i* services) {
    // The pointer is only borrowed: nothing here deletes it, so the installer keeps the object
    // alive and passes null before destroying it.
    title_functions_local::g_title = services;
}

title_services_i* TitleServices() {
    return title_functions_local::g_title;
}

const luaL_Reg* TitleScriptFunctions() {
    namespace l = title_functions_local;
    // The table is static because the caller keeps using the pointer after the return, and the
    // null pair at the end marks where it stops. Scripts call these functions by the quoted names,
    // so their spelling, "Scranble" included, must stay. "CheckFullCompFlag" goes to
    // CheckFullCompFlagFn, which wraps the C++ function of the plain name.
    static const luaL_Reg functions[] = {{"_LoadUserIcon", l::LoadUserIcon},
                                         {"_ReleaseUserIcon", l::ReleaseUserIcon},
                                         {"_GetUserIconPath", l::GetUserIconPath},
                                         {"_GetUserIconInfo", l::GetUserIconInfo},
                                         {"LoadTitleScranbleData", l::LoadTitleScranbleData},
                                         {"LoadTitleNameData", l::LoadTitleNameData},
                                         {"LoadTitleBalloonData", l::LoadTitleBalloonData},
                                         {"LoadTitlePageData", l::LoadTitlePageData},
                                         {"LoadTitleFlagData", l::LoadTitleFlagData},
                                         {"InitTitle", l::InitTitle},
                                         {"_ExecTitle", l::ExecTitle},
                                         {"ExitTitle", l::ExitTitle},
                                         {"CaptureTitle", l::CaptureTitle},
                                         {"InitMouse", l::InitMouse},
                                         {"ActiveMouse", l::ActiveMouse},
                                         {"BeginAddTitleItem", l::BeginAddTitleItem},
                                         {"_AddTitleItem", l::AddTitleItem},
                                         {"EndAddTitleItem", l::EndAddTitleItem},
                                         {"CaptureVisual", l::CaptureVisual},
                                         {"_CallVisual", l::CallVisual},
                                         {"_MeMenu", l::MeMenu},
                                         {"_MeCall", l::MeCall},
                                         {"GetSave99Flag", l::GetSave99Flag},
                                         {"SetSave99Flag", l::SetSave99Flag},
                                         {"CheckFlag", l::CheckFlag},
                                         {"SetFullCompFlag", l::SetFullCompFlag},
                                         {"CheckFullCompFlag", l::CheckFullCompFlagFn},
                                         {"SetTitleMode", l::SetTitleMode},
                                         {"SetTitlePageMax", l::SetTitlePageMax},
                                         {"SetTitlePage", l::SetTitlePage},
                                         {"BackTitlePage", l::BackTitlePage},
                                         {"NextTitlePage", l::NextTitlePage},
                                         {"GetTitleMode", l::GetTitleMode},
                                         {"GetTitlePage", l::GetTitlePage},
                                         {"InterruptSkip", l::InterruptSkip},
                                         {"_BeginStaffroll", l::BeginStaffroll},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
