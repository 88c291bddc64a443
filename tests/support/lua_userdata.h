// The native object behind a full userdata that full_userdata_t::push made: the
// userdata holds one shared pointer to it.
#pragma once

#include <lua.hpp>
#include <memory>

#include "engine/script/lua_call.h"

namespace testing_support {

// Null for any other value, and once the collector has released the share.
inline quenlow::lua::full_userdata_t* to_full_userdata(lua_State* state, int index) {
    using holder_t = std::shared_ptr<quenlow::lua::full_userdata_t>;
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(holder_t))
        return nullptr;
    return static_cast<holder_t*>(lua_touserdata(state, index))->get();
}

}  // namespace testing_support
