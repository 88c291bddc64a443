// The battle backup handed to the scripts: a script-side object that owns the bytes
// of a saved battle, so that a script can keep a backup and give it back later.
// The battle's script functions push it under the type name "btl_backuped_resource".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/script/lua_call.h"

namespace quenlow::data {

class btl_backuped_resource_t : public lua::full_userdata_t {
public:
    explicit btl_backuped_resource_t(std::vector<uint8_t>&& bytes) : bytes_(std::move(bytes)) {}

    // The scripts only hold the object; it has no methods of its own.
    void register_methods(lua_State*, const lua::LuaStackSlot&, const lua::LuaStackSlot&, int) override {}

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Takes the bytes over.
std::shared_ptr<btl_backuped_resource_t> make_btl_backuped_resource(std::vector<uint8_t>&& bytes);

}  // namespace quenlow::data
