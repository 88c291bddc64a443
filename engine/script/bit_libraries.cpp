#include "engine/script/bit_libraries.h"

#include <cstdint>
#include <lua.hpp>

#include "olib/float_utils.h"

namespace quenlow::script {

namespace {

// Numbers become unsigned words by truncation; a negative number wraps as an
// integer payload would (-1 is 0xFFFFFFFF).
uint32_t ToWord(lua_State* state, int index) {
    return float_to_u32(lua_tonumber(state, index));
}

// Shift and rotate amounts: signed, truncated, kept wide enough to negate safely.
int64_t ToAmount(lua_State* state, int index) {
    return float_to_i32(lua_tonumber(state, index));
}

bool AllNumbers(lua_State* state, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (!lua_isnumber(state, i)) return false;
    return true;
}

// Never returns: empties the stack and raises the message, `format` with `name`
// for its one "%s". The message is made as a Lua string: the error unwinds with
// longjmp, past every frame between here and the protected call, so no object
// with a destructor may live on them.
int RaiseError(lua_State* state, const char* format, const char* name) {
    lua_settop(state, 0);
    lua_pushfstring(state, format, name);
    return lua_error(state);
}

int RaiseBitArguments(lua_State* state, const char* name) {
    return RaiseError(state, "bit32.%s: invalid arguments.", name);
}

int PushSigned(lua_State* state, uint32_t word) {
    lua_settop(state, 0);
    lua_pushnumber(state, static_cast<int32_t>(word));
    return 1;
}

int PushUnsigned(lua_State* state, uint32_t word) {
    lua_settop(state, 0);
    lua_pushnumber(state, word);
    return 1;
}

int PushBoolean(lua_State* state, bool value) {
    lua_settop(state, 0);
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

uint32_t RotateLeft(uint32_t x, int64_t n) {
    const unsigned s = static_cast<unsigned>(n & 31);  // n mod 32, negatives rotating right
    return s == 0 ? x : (x << s) | (x >> (32 - s));
}

uint32_t ShiftLeft(uint32_t x, int64_t n) {
    if (n > 31 || n < -31) return 0;
    return n >= 0 ? x << n : x >> -n;
}

// ---- bit32 ---------------------------------------------------------------------------------

int BitNot(lua_State* state) {
    if (lua_gettop(state) != 1 || !lua_isnumber(state, 1)) return RaiseBitArguments(state, "bnot");
    return PushSigned(state, ~ToWord(state, 1));
}

// band, bor, bxor and btest fold every argument; at least one is needed.
template <typename Fold>
bool FoldWords(lua_State* state, uint32_t start, Fold fold, uint32_t& result) {
    const int count = lua_gettop(state);
    if (count < 1 || !AllNumbers(state, 1, count)) return false;
    result = start;
    for (int i = 1; i <= count; ++i) result = fold(result, ToWord(state, i));
    return true;
}

int BitAnd(lua_State* state) {
    uint32_t r;
    if (!FoldWords(
            state, 0xFFFFFFFFu, [](uint32_t a, uint32_t b) { return a & b; }, r))
        return RaiseBitArguments(state, "band");
    return PushUnsigned(state, r);
}

int BitOr(lua_State* state) {
    uint32_t r;
    if (!FoldWords(
            state, 0u, [](uint32_t a, uint32_t b) { return a | b; }, r))
        return RaiseBitArguments(state, "bor");
    return PushUnsigned(state, r);
}

int BitXor(lua_State* state) {
    uint32_t r;
    if (!FoldWords(
            state, 0u, [](uint32_t a, uint32_t b) { return a ^ b; }, r))
        return RaiseBitArguments(state, "bxor");
    return PushUnsigned(state, r);
}

int BitTest(lua_State* state) {
    uint32_t r;
    if (!FoldWords(
            state, 0xFFFFFFFFu, [](uint32_t a, uint32_t b) { return a & b; }, r))
        return RaiseBitArguments(state, "btest");
    return PushBoolean(state, r != 0);
}

// The two-argument word operations (x, n).
template <uint32_t (*Op)(uint32_t, int64_t)>
int WordByAmount(lua_State* state, const char* name) {
    if (lua_gettop(state) != 2 || !AllNumbers(state, 1, 2)) return RaiseBitArguments(state, name);
    return PushUnsigned(state, Op(ToWord(state, 1), ToAmount(state, 2)));
}

uint32_t OpLRotate(uint32_t x, int64_t n) {
    return RotateLeft(x, n);
}
uint32_t OpRRotate(uint32_t x, int64_t n) {
    return RotateLeft(x, -n);
}
uint32_t OpLShift(uint32_t x, int64_t n) {
    return ShiftLeft(x, n);
}
uint32_t OpRShift(uint32_t x, int64_t n) {
    return ShiftLeft(x, -n);
}
uint32_t OpArShift(uint32_t x, int64_t n) {
    if (n > 31 || n < -31) return n < 0 ? 0u : ((x & 0x80000000u) != 0 ? 0xFFFFFFFFu : 0u);
    if (n < 0) return x << -n;
    return static_cast<uint32_t>(static_cast<int32_t>(x) >> n);
}

int BitLRotate(lua_State* state) {
    return WordByAmount<OpLRotate>(state, "lrotate");
}
int BitRRotate(lua_State* state) {
    return WordByAmount<OpRRotate>(state, "rrotate");
}
int BitLShift(lua_State* state) {
    return WordByAmount<OpLShift>(state, "lshift");
}
int BitRShift(lua_State* state) {
    return WordByAmount<OpRShift>(state, "rshift");
}
int BitArShift(lua_State* state) {
    return WordByAmount<OpArShift>(state, "arshift");
}

// The field of extract and replace: field below 32, width 1..32 and the field's
// last bit below 32. A width that wraps the sum past 2^32 is refused as well, so
// the mask below never shifts by 32 or more.
bool CheckField(lua_State* state, const char* name, uint32_t field, uint32_t width) {
    if (field > 31) {
        RaiseError(state, "bit32.%s: out of range. field >= 32", name);
        return false;
    }
    if (width == 0 || static_cast<uint64_t>(field) + width > 32) {
        RaiseError(state, "bit32.%s: out of range. (field + width) >= 32", name);
        return false;
    }
    return true;
}

uint32_t LowMask(uint32_t width) {
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
}

int BitExtract(lua_State* state) {
    const int count = lua_gettop(state);
    if ((count != 2 && count != 3) || !AllNumbers(state, 1, count))
        return RaiseBitArguments(state, "extract");
    const uint32_t n = ToWord(state, 1);
    const uint32_t field = ToWord(state, 2);
    const uint32_t width = count == 3 ? ToWord(state, 3) : 1u;
    if (!CheckField(state, "extract", field, width)) return 0;
    return PushSigned(state, (n >> field) & LowMask(width));
}

int BitReplace(lua_State* state) {
    const int count = lua_gettop(state);
    if ((count != 3 && count != 4) || !AllNumbers(state, 1, count))
        return RaiseBitArguments(state, "replace");
    const uint32_t n = ToWord(state, 1);
    const uint32_t v = ToWord(state, 2);
    const uint32_t field = ToWord(state, 3);
    const uint32_t width = count == 4 ? ToWord(state, 4) : 1u;
    if (!CheckField(state, "replace", field, width)) return 0;
    const uint32_t mask = LowMask(width) << field;
    return PushSigned(state, ((v << field) & mask) | (n & ~mask));
}

// ---- flag32 --------------------------------------------------------------------------------

int RaiseFlagArguments(lua_State* state, const char* name) {
    return RaiseError(state, "flag32.%s: invalid arguments.", name);
}

// The mask of the flag arguments from `first`: that one unchecked (a non-number
// counts as 0), every later one a number. False on a bad argument.
bool FlagMask(lua_State* state, int first, uint32_t& mask) {
    const int count = lua_gettop(state);
    if (!AllNumbers(state, first + 1, count)) return false;
    mask = 0;
    for (int i = first; i <= count; ++i) mask |= ToWord(state, i);
    return true;
}

// up, down and test: (flags, f1, f2...).
bool FlagsAndMask(lua_State* state, uint32_t& flags, uint32_t& mask) {
    if (lua_gettop(state) < 2 || !lua_isnumber(state, 1)) return false;
    flags = ToWord(state, 1);
    return FlagMask(state, 2, mask);
}

int FlagUp(lua_State* state) {
    uint32_t flags, mask;
    if (!FlagsAndMask(state, flags, mask)) return RaiseFlagArguments(state, "up");
    return PushSigned(state, flags | mask);
}

int FlagDown(lua_State* state) {
    uint32_t flags, mask;
    if (!FlagsAndMask(state, flags, mask)) return RaiseFlagArguments(state, "down");
    return PushSigned(state, flags & ~mask);
}

int FlagTest(lua_State* state) {
    uint32_t flags, mask;
    if (!FlagsAndMask(state, flags, mask)) return RaiseFlagArguments(state, "test");
    return PushBoolean(state, (flags & mask) != 0);
}

int FlagSet(lua_State* state) {
    uint32_t mask;
    if (lua_gettop(state) < 3 || !lua_isnumber(state, 1) || !FlagMask(state, 3, mask))
        return RaiseFlagArguments(state, "set");
    const uint32_t flags = ToWord(state, 1);
    const bool on = lua_toboolean(state, 2) != 0;
    return PushSigned(state, on ? flags | mask : flags & ~mask);
}

void SetTable(lua_State* state, const char* name, const luaL_Reg* functions) {
    lua_newtable(state);
    for (const luaL_Reg* f = functions; f->name != nullptr; ++f) {
        lua_pushcfunction(state, f->func);
        lua_setfield(state, -2, f->name);
    }
    lua_setglobal(state, name);
}

constexpr luaL_Reg kBit32[] = {
    {"bnot", BitNot},      {"band", BitAnd},        {"bor", BitOr},          {"bxor", BitXor},
    {"btest", BitTest},    {"lrotate", BitLRotate}, {"rrotate", BitRRotate}, {"lshift", BitLShift},
    {"rshift", BitRShift}, {"arshift", BitArShift}, {"extract", BitExtract}, {"replace", BitReplace},
    {nullptr, nullptr},
};

constexpr luaL_Reg kFlag32[] = {
    {"up", FlagUp}, {"down", FlagDown}, {"set", FlagSet}, {"test", FlagTest}, {nullptr, nullptr},
};

}  // namespace

void OpenBitLibraries(lua_State* state) {
    if (state == nullptr) return;
    SetTable(state, "bit32", kBit32);
    SetTable(state, "flag32", kFlag32);
}

}  // namespace quenlow::script
