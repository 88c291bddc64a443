#include "battle/system/backup_models.h"

#include <lua.hpp>

#include "battle/stratum/piece_field.h"
#include "battle/system/battle_system.h"
#include "engine/script/LuaScript.h"
#include "field/model.h"

namespace quenlow::battle {

backed_up_models_t::backed_up_models_t(std::vector<std::shared_ptr<field::CModel>>&& models)
    : models_(std::move(models)) {}

backed_up_models_t::~backed_up_models_t() = default;

void btl_store_backup_resource(battle_system_t& system) {
    std::vector<std::shared_ptr<field::CModel>> models;
    // Every piece laid is in the piece field's list (the map's own model is its last).
    if (auto field = std::dynamic_pointer_cast<stratum::piece_field_t>(system.layer().field))
        for (const auto& model : field->models())
            if (model) models.push_back(model);
    // Kept models stay in the process's model list: hidden and still, so that no later
    // field draws or animates what the ended battle left.
    for (const auto& model : models)
        model->SetFlags(model->flags() &
                        static_cast<uint8_t>(~(field::CModel::kVisible | field::CModel::kAnimated)));
    lua_State* state = GetScriptState();
    if (state == nullptr || models.empty()) return;
    auto kept = std::make_shared<backed_up_models_t>(std::move(models));
    kept->push(state);
    // The value replaced is collected when the scripts' garbage collection gets to it.
    lua_setglobal(state, "btl_backuped_resource");
}

}  // namespace quenlow::battle
