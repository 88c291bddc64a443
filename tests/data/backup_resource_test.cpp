/*
 * Checks who keeps a resource alive once it is built from a moved-in byte vector and pushed to a
 * Lua state. A weak pointer watches the object after the C++ reference is dropped, so what holds
 * it from then on is the Lua global.
 */
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "data/backup_resource.h"
#include "tests/support/lua_userdata.h"

namespace quenlow::data {
namespace backup_resource_test {

TEST(BackupResource, OwnsItsBytesAndLivesAsLongAsTheScriptHoldsIt) {
    std::vector<uint8_t> bytes{1, 2, 3, 4};
    std::shared_ptr<btl_backuped_resource_t> backup = make_btl_backuped_resource(std::move(bytes));
    EXPECT_TRUE(bytes.empty());  // taken over, not copied
    EXPECT_EQ(backup->bytes(), (std::vector<uint8_t>{1, 2, 3, 4}));

    lua_State* L = luaL_newstate();
    backup->push(L);
    lua_setglobal(L, "backup");
    std::weak_ptr<btl_backuped_resource_t> weak = backup;
    backup.reset();
    ASSERT_FALSE(weak.expired());  // the script's userdata keeps it

    lua_getglobal(L, "backup");
    EXPECT_EQ(testing_support::to_full_userdata(L, -1), weak.lock().get());
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "backup");
    // Clearing the global just makes the userdata unreachable; a full collection has to run before
    // the weak pointer can expire.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_TRUE(weak.expired());
    lua_close(L);
}

}  // namespace backup_resource_test
}  // namespace quenlow::data
