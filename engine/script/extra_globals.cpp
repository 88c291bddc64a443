/*
 * Holds C functions that scripts call by global name, and the code that puts them into a Lua
 * state. Each function reads its arguments from the Lua stack, pushes its results and returns how
 * many of the top values are results. RegisterExtraGlobals walks the name table, then hands the
 * battle's registrar to bind_to_global_for_lua, which leaves a marker in the state so that the
 * registrar is not run there again. The two listing functions share FindEntries; the two text
 * input functions form a pair, one starting a request and the other polling for it.
 */
#include "engine/script/extra_globals.h"

#include <lua.hpp>
#include <regex>
#include <string>
#include <vector>

#include "engine/script/text_input_request.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "olib/text_convert.h"
#include "platform/os/files.h"

namespace quenlow::script {

namespace {

// The marker bind_to_global_for_lua leaves in a state's globals.
const char kBindMarker = 0;

constexpr uint32_t kFileAttributeHidden = 0x02;

// lua_error leaves by a jump and does not return; the int result only lets callers write "return
// RaiseError(...)".
int RaiseError(lua_State* state, const char* message) {
    lua_pushstring(state, message);
    return lua_error(state);
}

// A script's pattern stays below the program folder: no absolute path, no "..".
bool PatternIsConfined(const std::string& pattern) {
    if (!pattern.empty() && (pattern[0] == '\\' || pattern[0] == '/')) return false;
    if (pattern.find(':') != std::string::npos) return false;  // a drive or stream name
    size_t start = 0;
    // Compares whole path parts, split at either slash: "a/../b" yields "a", then "..", and is
    // refused, while "a..b" is a single part and passes.
    while (start <= pattern.size()) {
        size_t end = pattern.find_first_of("\\/", start);
        if (end == std::string::npos) end = pattern.size();
        if (pattern.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool IsHidden(const platform::os::FindData& entry) {
    return (entry.attributes & kFileAttributeHidden) != 0 || (!entry.name.empty() && entry.name[0] == '.');
}

// `_find_file` and `_find_dir`: the names of the entries matching the pattern,
// resolved against the program folder, in the order the file system gives them.
int FindEntries(lua_State* state, bool folders) {
    const char* given = lua_isstring(state, 1) ? lua_tostring(state, 1) : nullptr;
    const std::string pattern = given != nullptr ? given : "*";
    // The table is pushed before any check, so a refused pattern, an absent data file table or a
    // failed search gives the script an empty table and not nil.
    lua_newtable(state);
    if (!PatternIsConfined(pattern)) {
        WriteLogLine("error: %s: pattern leaves the program folder. %s", folders ? "_find_dir" : "_find_file",
                     pattern.c_str());
        return 1;
    }
    if (g_data_file_table == nullptr) return 1;
    const char* path = GetDataPathA(g_data_file_table, 0, pattern.c_str());
    std::vector<platform::os::FindData> entries;
    if (path == nullptr || !platform::os::FindFiles(path, entries)) return 1;
    int index = 0;
    for (const auto& entry : entries) {
        const bool is_folder = (entry.attributes & platform::os::kFileAttributeDirectory) != 0;
        if (is_folder != folders || IsHidden(entry)) continue;
        if (entry.name == "." || entry.name == "..") continue;
        lua_pushlstring(state, entry.name.data(), entry.name.size());
        // lua_rawseti pops the name into the table below it. The index grows only for entries that
        // are kept, so the list runs from 1 without holes.
        lua_rawseti(state, -2, ++index);
    }
    return 1;
}

int FindFile(lua_State* state) {
    return FindEntries(state, false);
}

int FindDir(lua_State* state) {
    return FindEntries(state, true);
}

int InputText(lua_State* state) {
    const char* prompt = lua_tostring(state, 1);
    const char* text = lua_tostring(state, 2);
    // The copies must be made before the stack is emptied: once a string is off the stack Lua may
    // collect it, and the pointers would dangle.
    const std::string prompt_copy = prompt != nullptr ? prompt : "";
    const std::string text_copy = text != nullptr ? text : "";
    lua_settop(state, 0);
    if (text_input_hooks::flush_keyboard_messages) text_input_hooks::flush_keyboard_messages();
    if (text_input_hooks::refresh_input_devices) text_input_hooks::refresh_input_devices();
    StartTextInputRequest(prompt_copy, text_copy);
    return 0;
}

int InputedText(lua_State* state) {
    std::shared_ptr<INPUTTEXTINFO> request = TakePendingTextInput();
    // A lone -2 tells the script that there was no request to take; otherwise 1 or 0 comes first
    // and the text second.
    if (!request) {
        lua_pushnumber(state, -2);
        return 1;
    }
    lua_pushnumber(state, request->accepted ? 1 : 0);
    lua_pushlstring(state, request->text.data(), request->text.size());
    return 2;
}

int Argc(lua_State* state) {
    lua_pushnumber(state, lua_gettop(state));
    return 1;
}

// Positive n counts from the first value after n, negative n from the last: _argv(-1, a, b, c) has
// count 3 and pushes index 3 + 2 - 1 = 4, which is c. Zero or a position out of range gives nil.
int Argv(lua_State* state) {
    const int64_t count = lua_gettop(state) - 1;  // the values after n
    const int64_t n = float_to_i64(lua_tonumber(state, 1));
    if (n > 0 && n <= count)
        lua_pushvalue(state, static_cast<int>(1 + n));
    else if (n < 0 && -n <= count)
        lua_pushvalue(state, static_cast<int>(count + 2 + n));
    else
        lua_pushnil(state);
    return 1;
}

// Positive n drops values from the front, negative n from the back. _reduce(1, a, b, c) returns 3
// - 1 = 2, so Lua takes the top two, b and c; _reduce(-1, a, b, c) cuts the stack to 2 and returns
// a and b.
int Reduce(lua_State* state) {
    if (lua_gettop(state) == 0) return RaiseError(state, "There is nothing in the arguments.");
    const int64_t n = float_to_i64(lua_tonumber(state, 1));
    lua_remove(state, 1);
    const int64_t count = lua_gettop(state);
    if (n >= 0) return n >= count ? 0 : static_cast<int>(count - n);  // the last count - n values
    const int64_t keep = count + n;
    if (keep <= 0) return 0;
    lua_settop(state, static_cast<int>(keep));
    return static_cast<int>(keep);
}

int NilCoalescing(lua_State* state) {
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i) {
        // Only nil is passed over; false counts as a value and is returned.
        if (!lua_isnil(state, i)) {
            lua_pushvalue(state, i);
            return 1;
        }
    }
    return RaiseError(state, "There is no non-nil arguments.");
}

int RemoveNoPrintChar(lua_State* state) {
    size_t length = 0;
    const char* text = lua_tolstring(state, 1, &length);
    const bool strip_leading = lua_toboolean(state, 2) != 0;
    static const std::wregex kLeading(L"^([*@+!]|&[\\+\\-]?.)+");
    static const std::wregex kTags(L"\\[[0-9a-zA-Z]*\\]|\\{[0-9a-zA-Z]*\\}");
    bool done = false;
    {
        // Lua unwinds with longjmp and knows no C++ exceptions: the strings die and any
        // regex failure is caught before anything is pushed.
        try {
            std::wstring wide =
                text != nullptr ? ToWide(text, static_cast<int>(length), CP_THREAD_ACP) : std::wstring();
            // The leading marks go first, as one run from the start of the text: "@&+xHello" loses
            // "@" and "&+x" and becomes "Hello".
            if (strip_leading) wide = std::regex_replace(wide, kLeading, L"");
            wide = std::regex_replace(wide, kTags, L"");
            const std::string result = ToMultiByte(wide, CP_THREAD_ACP);
            lua_pushlstring(state, result.data(), result.size());
            done = true;
        } catch (const std::exception&) {
        }
    }
    if (!done) return RaiseError(state, "_remove_no_print_char: the text is too complex.");
    return 1;
}

// The null pair at the end stops the loop in RegisterExtraGlobals and must stay last.
constexpr luaL_Reg kExtraGlobals[] = {
    {"_find_file", FindFile},
    {"_find_dir", FindDir},
    {"_input_text", InputText},
    {"_inputed_text", InputedText},
    {"_argc", Argc},
    {"_argv", Argv},
    {"_reduce", Reduce},
    {"_nil_coalescing", NilCoalescing},
    {"_remove_no_print_char", RemoveNoPrintChar},
    {nullptr, nullptr},
};

}  // namespace

void bind_to_global_for_lua(lua_State* state, const char* key,
                            const std::function<void(lua_State*)>& registrar) {
    if (state == nullptr) return;
    struct top_keeper_t {
        lua_State* state;
        int top;
        ~top_keeper_t() { lua_settop(state, top); }
    } keeper{state, lua_gettop(state)};
    // The marker is recognised by its address, not its value, so a global that a script set under
    // the same key is not mistaken for it.
    void* marker = const_cast<char*>(&kBindMarker);
    lua_getglobal(state, key);
    if (lua_islightuserdata(state, -1) && lua_touserdata(state, -1) == marker) return;
    // Stored before the registrar runs, so a nested call with the same key returns at once. If the
    // registrar throws, the marker stays and it is not tried again.
    lua_pushlightuserdata(state, marker);
    lua_setglobal(state, key);
    registrar(state);
}

void RegisterExtraGlobals(lua_State* state) {
    if (state == nullptr) return;
    for (const luaL_Reg* f = kExtraGlobals; f->name != nullptr; ++f) lua_register(state, f->name, f->func);
    // While no registrar is installed no marker is set, so a later call can still bind it.
    if (register_battle_globals)
        bind_to_global_for_lua(state, "_quenlow::bind_to_global_for_lua", register_battle_globals);
}

}  // namespace quenlow::script
