/*
 * Turns Lua values, call stacks and errors into text, and supplies print, coroutine resume and a
 * reduced set of standard libraries. DumpLuaValue and DumpLuaCallStack wrap the caller's string in
 * a dump context and descend through dump_value, which is entered again for the contents of
 * tables. BuildScriptErrorText joins the message with the stack dump for ScriptTraceback and
 * CoroutineResume. The dump needs the failed frames to exist still: a message handler runs before
 * the stack unwinds, and a coroutine that failed keeps its frames.
 */
#include "engine/script/script_trace.h"

#include <algorithm>
#include <cstring>
#include <lua.hpp>
#include <sstream>
#include <vector>

#include "engine/script/fpu_precision.h"
#include "engine/script/script_name.h"
#include "olib/log.h"
#include "platform/os/c_numbers.h"

namespace quenlow::script {

namespace {

struct dump_context_t {
    // The size limit compares the whole string, so text the caller had put there before the dump
    // counts as well.
    std::string& out;
    // A table leaves the list once it is closed, so one reached twice side by side is expanded
    // twice; only a table nested inside itself is cut short.
    std::vector<const void*> open_tables;  // the tables being expanded, outermost first
};

int absolute_index(lua_State* state, int index) {
    // With 5 values on the stack, -1 becomes 5 and -5 becomes 1. Pseudo-indices such as the
    // registry pass unchanged, as they are not stack positions.
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(state) + index + 1 : index;
}

void append_pointer(std::string& out, const void* pointer) {
    std::ostringstream text;
    text << pointer;
    out += text.str();
}

void append_number(std::string& out, lua_Number number) {
    std::ostringstream text;
    // A stream's default precision is six significant digits, so 0.12345678 is written as
    // 0.123457.
    text << number;
    out += text.str();
}

bool is_array_key(lua_State* state, int index, size_t length) {
    // The type is tested first because lua_tonumber would also accept the string "2", which is a
    // different key from the number 2.
    if (lua_type(state, index) != LUA_TNUMBER) return false;
    const lua_Number key = lua_tonumber(state, index);
    // The range tests come before the cast, so only values that fit are converted. With length 3,
    // key 2 passes while 0, 2.5 and 4 do not.
    return key >= 1 && key <= static_cast<lua_Number>(length) &&
           key == static_cast<lua_Number>(static_cast<size_t>(key));
}

void dump_value(lua_State* state, int index, bool expand, bool expand_nested, dump_context_t& context);

void dump_table(lua_State* state, int index, bool expand, bool expand_nested, dump_context_t& context) {
    std::string& out = context.out;
    const void* pointer = lua_topointer(state, index);
    const bool seen = std::find(context.open_tables.begin(), context.open_tables.end(), pointer) !=
                      context.open_tables.end();
    // Showing only the address ends the recursion for cyclic or very deep data, for a full text,
    // and when the Lua stack cannot grow.
    if (!expand || seen || context.open_tables.size() >= static_cast<size_t>(kMaxDumpDepth) ||
        out.size() >= kMaxDumpBytes || !lua_checkstack(state, 4)) {
        out += "{";
        append_pointer(out, pointer);
        out += "}";
        return;
    }
    context.open_tables.push_back(pointer);
    out += "{";
    // Length, element and key access are all raw here, so walking a table runs none of its own
    // metamethods.
    const size_t length = lua_objlen(state, index);
    for (size_t i = 1; i <= length; ++i) {
        // The limit is tested between entries and not within them, so one long string can still
        // carry the text past it.
        if (out.size() >= kMaxDumpBytes) {
            out += "...";
            break;
        }
        if (i > 1) out += ",";
        lua_rawgeti(state, index, static_cast<int>(i));
        // Contents get expand_nested for both flags: with expand set and expand_nested clear, only
        // the outermost table is opened.
        dump_value(state, lua_gettop(state), expand_nested, expand_nested, context);
        lua_pop(state, 1);
    }
    bool first_other = true;
    lua_pushnil(state);
    while (lua_next(state, index) != 0) {
        const int value = lua_gettop(state);
        const int key = value - 1;
        // These entries belong to the loop above. Only the value is popped, because lua_next needs
        // the key to find the following entry.
        if (is_array_key(state, key, length)) {
            lua_pop(state, 1);
            continue;
        }
        if (out.size() >= kMaxDumpBytes) {
            out += "...";
            // Leaving the walk early has to drop the key as well, since no further lua_next call
            // will consume it.
            lua_pop(state, 2);
            break;
        }
        if (first_other) {
            // A table {10, 20, x = 1} comes out as {10,20, "x"=1}; entries after the first named
            // one are parted by a bare comma.
            if (length > 0) out += ", ";
            first_other = false;
        } else {
            out += ",";
        }
        // The key must not change in place: lua_tolstring would turn a number key into a string
        // and confuse lua_next. dump_value calls it only on values that are strings already.
        dump_value(state, key, expand_nested, expand_nested, context);
        out += "=";
        dump_value(state, value, expand_nested, expand_nested, context);
        lua_pop(state, 1);
    }
    out += "}";
    context.open_tables.pop_back();
}

void dump_userdata(lua_State* state, int index, bool expand, bool expand_nested, dump_context_t& context) {
    std::string& out = context.out;
    out += "<";
    append_pointer(out, lua_touserdata(state, index));
    out += ",";
    out += std::to_string(lua_objlen(state, index));
    // luaL_getmetafield pushes nothing when the field is absent, so the pop that balances it stays
    // inside this branch.
    if (expand && lua_checkstack(state, 3) && luaL_getmetafield(state, index, "__tostring")) {
        if (lua_isfunction(state, -1)) {
            lua_pushvalue(state, index);
            // The function and its argument are replaced by one value, the result or the error
            // message, so the single pop below fits both outcomes. An error here only leaves the
            // text out.
            if (lua_pcall(state, 1, 1, 0) == 0) {
                out += ",";
                if (lua_type(state, -1) == LUA_TSTRING) {
                    size_t size = 0;
                    const char* text = lua_tolstring(state, -1, &size);
                    out.append(text, size);
                } else {
                    dump_value(state, lua_gettop(state), expand_nested, expand_nested, context);
                }
            }
        }
        lua_pop(state, 1);
    }
    out += ">";
}

void dump_value(lua_State* state, int index, bool expand, bool expand_nested, dump_context_t& context) {
    std::string& out = context.out;
    // Made absolute before anything is pushed, because a relative index would then point at
    // another value.
    index = absolute_index(state, index);
    switch (lua_type(state, index)) {
        case LUA_TNONE:
            out += "none";
            break;
        case LUA_TNIL:
            out += "nil";
            break;
        case LUA_TBOOLEAN:
            out += lua_toboolean(state, index) ? "true" : "false";
            break;
        case LUA_TLIGHTUSERDATA:
            out += "<";
            append_pointer(out, lua_touserdata(state, index));
            out += ">";
            break;
        case LUA_TNUMBER:
            append_number(out, lua_tonumber(state, index));
            break;
        case LUA_TSTRING: {
            size_t size = 0;
            const char* text = lua_tolstring(state, index, &size);
            if (text == nullptr) {
                out += "(NULL)";
            } else {
                out += "\"";
                out.append(text, size);
                out += "\"";
            }
            break;
        }
        case LUA_TTABLE:
            dump_table(state, index, expand, expand_nested, context);
            break;
        case LUA_TFUNCTION:
            out += "fun(";
            append_pointer(out, lua_topointer(state, index));
            out += ")";
            break;
        case LUA_TUSERDATA:
            dump_userdata(state, index, expand, expand_nested, context);
            break;
        case LUA_TTHREAD:
            out += "co(";
            append_pointer(out, lua_topointer(state, index));
            out += ")";
            break;
        default:
            out += "unknown";
            break;
    }
}

bool is_relative_path(std::string_view path) {
    if (path.empty()) return true;
    if (path[0] == '\\' || path[0] == '/') return false;
    // A drive prefix such as "C:" makes the path count as not relative, even without a separator
    // after it.
    return !(path.size() >= 2 && path[1] == ':');
}

// Upvalues and locals whose names start like these are the compiler's or private.
bool is_shown_name(const char* name) {
    return name != nullptr && name[0] != '\0' && name[0] != '(' && name[0] != '_';
}

// Moves the value on top of `source` to `state` and appends " name=value".
void dump_named(lua_State* state, lua_State* source, const char* name, dump_context_t& context) {
    // When both threads are the same, lua_xmove does nothing and the value is already on top, so
    // the pop at the end is right in either case.
    lua_xmove(source, state, 1);
    if (is_shown_name(name)) {
        context.out += " ";
        context.out += name;
        context.out += "=";
        dump_value(state, lua_gettop(state), true, true, context);
    }
    lua_pop(state, 1);
}

void append_source(const lua_Debug& info, std::string& out) {
    // By Lua's convention a leading '@' marks a chunk that came from a file; other chunks have no
    // path and are quoted.
    if (info.source != nullptr && info.source[0] == '@') {
        std::string path = NormalizeScriptPath(info.short_src);
        if (is_relative_path(path)) path = script_path_of(path);
        out += path;
    } else {
        out += "\"";
        out += info.short_src;
        out += "\"";
    }
}

}  // namespace

std::string NormalizeScriptPath(std::string_view text) {
    // '/' is never a Shift-JIS trail byte, so a byte scan finds exactly the characters.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/') {
            out += '\\';
            // A slash followed by a backslash counts as one separator, so "a/\b" and "a/b" both
            // become "a\b".
            if (i + 1 < text.size() && text[i + 1] == '\\') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void DumpLuaValue(lua_State* state, int index, bool expand, bool expand_nested, std::string& out) {
    dump_context_t context{out, {}};
    dump_value(state, index, expand, expand_nested, context);
}

void DumpLuaCallStack(lua_State* state, lua_State* source, std::string& out) {
    dump_context_t context{out, {}};
    const int state_top = lua_gettop(state);
    bool printed = false;
    lua_Debug info;
    for (int level = 0; lua_getstack(source, level, &info) != 0; ++level) {
        const int source_top = lua_gettop(source);
        // Stopping here loses only the outer levels; what has been written so far stays in the
        // text.
        if (!lua_checkstack(source, 4) || !lua_checkstack(state, 8)) break;
        // The f option pushes the level's function onto `source`, where its upvalues are read
        // below. Every way on to the next level cuts the stack back to remove it.
        lua_getinfo(source, "Slunf", &info);
        const bool tail = std::strcmp(info.what, "tail") == 0;
        const bool native = std::strcmp(info.what, "C") == 0;
        // Native functions are skipped until a Lua function has been printed, which hides the
        // message handler and callers such as error at the top. A tail entry stands for a frame
        // that Lua has already dropped, so it has nothing to show.
        if (tail || (native && !printed)) {
            lua_settop(source, source_top);
            continue;
        }
        if (printed) out += "\r\n";
        append_source(info, out);
        if (info.currentline != -1) {
            out += "(";
            out += std::to_string(info.currentline);
            out += ")";
        }
        out += ":";
        if (info.name != nullptr) {
            out += " ";
            out += info.name;
            out += "()";
        }
        const int function = lua_gettop(source);
        if (!native && lua_isfunction(source, function) && !lua_iscfunction(source, function)) {
            for (int i = 1; i <= info.nups; ++i) {
                const char* name = lua_getupvalue(source, function, i);
                if (name == nullptr) break;
                dump_named(state, source, name, context);
            }
        }
        for (int i = 1;; ++i) {
            // A value is pushed only when a name is returned, so the break leaves nothing extra on
            // the stack.
            const char* name = lua_getlocal(source, &info, i);
            if (name == nullptr) break;
            dump_named(state, source, name, context);
        }
        printed = true;
        lua_settop(source, source_top);
        lua_settop(state, state_top);
    }
    lua_settop(state, state_top);
}

std::string BuildScriptErrorText(lua_State* state, lua_State* coroutine) {
    std::string text;
    // The exact type is asked for, so an error raised with a number or a table is reported as
    // unknown.
    if (lua_type(state, -1) == LUA_TSTRING) {
        size_t size = 0;
        const char* message = lua_tolstring(state, -1, &size);
        text = NormalizeScriptPath(std::string_view(message, size));
        text += "\r\n";
    } else {
        text = "unknown error\r\n";
    }
    text += "-- Lua call stack\r\n";
    // The message is read from `state`, while the frames come from the coroutine when one is
    // given.
    DumpLuaCallStack(state, coroutine != nullptr ? coroutine : state, text);
    text += "--\r\n";
    return text;
}

int ScriptTraceback(lua_State* state) {
    {
        const std::string text = BuildScriptErrorText(state, nullptr);
        // The text is a native copy by now, so the message it was built from can be cleared off
        // the stack.
        lua_settop(state, 0);
        lua_pushlstring(state, text.data(), text.size());
    }
    return 1;
}

namespace {

int print_body(lua_State* state) {
    const int count = lua_gettop(state);
    lua_getglobal(state, "tostring");
    for (int i = 1; i <= count; ++i) {
        // lua_call consumes the function, so a copy is pushed for each argument and the original
        // stays below for the next round.
        lua_pushvalue(state, -1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        const char* text = lua_tostring(state, -1);
        if (text == nullptr) return luaL_error(state, "'tostring' must return a string to 'print'");
        if (i > 1) WriteLogText("\t");
        WriteLogText(text);
        lua_pop(state, 1);
    }
    WriteLogText("\r\n");
    return 0;
}

const char* coroutine_status(lua_State* state, lua_State* coroutine) {
    if (state == coroutine) return "running";
    switch (lua_status(coroutine)) {
        case LUA_YIELD:
            return "suspended";
        case 0: {
            // Status 0 covers three cases: active frames mean the coroutine is itself waiting for
            // another one, values without frames mean it has not started, and an empty stack means
            // it has finished.
            lua_Debug info;
            if (lua_getstack(coroutine, 0, &info) > 0) return "normal";
            return lua_gettop(coroutine) > 0 ? "suspended" : "dead";
        }
        default:
            return "dead";
    }
}

// Replaces the error message on top of `state` by the error text with the
// coroutine's call stack.
void replace_with_error_text(lua_State* state, lua_State* coroutine) {
    const std::string text = BuildScriptErrorText(state, coroutine);
    lua_pop(state, 1);
    lua_pushlstring(state, text.data(), text.size());
}

}  // namespace

int LuaPrint(lua_State* state) {
    // Lua errors unwind with longjmp: the guard must not be live when one is raised
    // here, so the body runs protected and its error is raised again afterwards.
    int status = 0;
    {
        scoped_fpu_precision_t precision;
        const platform::os::scoped_c_locale_t c_rules;
        lua_pushcfunction(state, print_body);
        // Moves print_body beneath the arguments. With 3 arguments the top is then 4, and 4 - 1
        // passes all 3 on.
        lua_insert(state, 1);
        status = lua_pcall(state, lua_gettop(state) - 1, 0, 0);
    }
    if (status != 0) return lua_error(state);
    return 0;
}

int CoroutineResume(lua_State* state) {
    lua_State* coroutine = lua_tothread(state, 1);
    luaL_argcheck(state, coroutine != nullptr, 1, "coroutine expected");
    const int arguments = lua_gettop(state) - 1;
    const char* status = coroutine_status(state, coroutine);
    if (!lua_checkstack(coroutine, arguments)) return luaL_error(state, "too many arguments to resume");
    if (std::strcmp(status, "suspended") != 0) {
        lua_pushboolean(state, 0);
        lua_pushfstring(state, "cannot resume %s coroutine", status);
        return 2;
    }
    lua_xmove(state, coroutine, arguments);
    // Carries the nesting depth of native calls over to the coroutine, so that resumes inside
    // resumes still run into Lua's limit.
    lua_setlevel(state, coroutine);
    const int result = lua_resume(coroutine, arguments);
    if (result == 0 || result == LUA_YIELD) {
        // After a yield or a normal return the coroutine's stack holds just the values it hands
        // out, so its top is their number.
        const int results = lua_gettop(coroutine);
        if (!lua_checkstack(state, results + 1)) return luaL_error(state, "too many results to resume");
        lua_pushboolean(state, 1);
        lua_xmove(coroutine, state, results);
        return results + 1;
    }
    // The message has to be on `state` before the text is built, because it is read there while
    // the coroutine supplies the frames.
    lua_xmove(coroutine, state, 1);
    replace_with_error_text(state, coroutine);
    lua_pushboolean(state, 0);
    lua_insert(state, -2);
    return 2;
}

void OpenRestrictedStandardLibraries(lua_State* state) {
    luaL_openlibs(state);
    const auto clear_field = [state](const char* table, const char* field) {
        // The global table is the same object that package.loaded holds, so a field cleared here
        // is gone for `require` as well.
        lua_getglobal(state, table);
        if (lua_istable(state, -1)) {
            lua_pushnil(state);
            lua_setfield(state, -2, field);
        }
        lua_pop(state, 1);
    };
    clear_field("os", "execute");
    clear_field("io", "popen");
    clear_field("package", "loadlib");
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        // Loaders 3 and 4 load native modules, and the Lua-file loader (2) would read
        // precompiled files from anywhere on the search path: only preloaded
        // modules remain.
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1)) {
            // `require` tries the loaders in order and gives up at the first nil, so after slot 1
            // it reports the module as not found.
            for (int loader = 4; loader >= 2; --loader) {
                lua_pushnil(state);
                lua_rawseti(state, -2, loader);
            }
        }
        lua_pop(state, 1);
        lua_pushliteral(state, "");
        lua_setfield(state, -2, "cpath");
        lua_pushliteral(state, "");
        lua_setfield(state, -2, "path");
    }
    lua_pop(state, 1);
}

}  // namespace quenlow::script
