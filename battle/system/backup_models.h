// The models an ended battle leaves loaded: the next battle on the same floor finds
// its meshes already in memory. The scripts hold them in the Lua global
// "btl_backuped_resource" until they let go (a new battle, or the battle's release).
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/script/lua_call.h"

namespace quenlow::field {
class CModel;
}

namespace quenlow::battle {

class battle_system_t;

class backed_up_models_t : public lua::full_userdata_t {
public:
    explicit backed_up_models_t(std::vector<std::shared_ptr<field::CModel>>&& models);
    ~backed_up_models_t() override;
    void register_methods(lua_State*, const lua::LuaStackSlot&, const lua::LuaStackSlot&, int) override {}
    size_t size() const { return models_.size(); }

private:
    std::vector<std::shared_ptr<field::CModel>> models_;
};

// Run by the destruction of the battle system: the models of the battle's field are
// kept, out of sight, for the scripts; without a script engine they go at once.
void btl_store_backup_resource(battle_system_t& system);

}  // namespace quenlow::battle
