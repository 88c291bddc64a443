#include "battle/screen/io/dungeon_io.h"

#include <algorithm>

#include "battle/base/logic_serial.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/unit.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "engine/process_body.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kEffect37 = 37;

}  // namespace

io_t::io_t(std::weak_ptr<core::core_t> system, std::weak_ptr<controller_t> main)
    : system_(std::move(system)), main_(std::move(main)) {
    ++logic_serial;
}

battle_system_t* io_t::battle() const {
    if (main_.expired()) return nullptr;
    const auto core = system_.lock();
    return core ? dynamic_cast<battle_system_t*>(core.get()) : nullptr;
}

std::shared_ptr<unit::player_unit_t> io_t::player() const {
    const battle_system_t* system = battle();
    return system != nullptr ? system->get_active_player() : nullptr;
}

bool io_t::camp_menu_allowed() {
    const battle_system_t* system = battle();
    return system != nullptr && !system->floor_event.loss.has_value();
}

bool io_t::active_unit_effect_a() {
    const auto me = player();
    return me && me->has_passive_effect(kEffect37);
}

bool io_t::dungeon_flag_b() {
    const battle_system_t* system = battle();
    if (system == nullptr) return false;
    const auto& flag = battle_services().save_point_flag;
    return (flag && flag()) || !system->state.save_disabled;
}

camp::io_t::hit_points_t& io_t::hit_points(hit_points_t& out) {
    const auto me = player();
    if (!me) {
        if (battle() == nullptr) return out = {};
        data::io_t::hit_points(out);
        out.current = 0.0;
        return out;
    }
    out.maximum = me->max_hp();
    const double raw = me->raw_hp();
    out.current = raw < 1.0 ? 0.0 : std::min(raw, out.maximum);
    return out;
}

camp::io_t::magic_points_t& io_t::magic_points(magic_points_t& out) {
    const auto me = player();
    if (!me) {
        if (battle() == nullptr) return out = {};
        data::io_t::magic_points(out);
        out.current = 0;
        return out;
    }
    const auto& values = data::get_ivalues();
    out.maximum = values.size() > 14 ? values[14] : 0;
    out.current = std::clamp(unit::get_player_mp_raw(), 0, std::max(out.maximum, 0));
    return out;
}

camp::io_t::stat_quad_t& io_t::base_stats(stat_quad_t& out) {
    const auto me = player();
    if (!me) {
        if (battle() == nullptr) return out = {};
        return data::io_t::base_stats(out);
    }
    out = me->base_stats_now();
    return out;
}

std::vector<int32_t>& io_t::present_valets(std::vector<int32_t>& out) {
    out.clear();
    const battle_system_t* system = battle();
    if (system == nullptr) return out;
    for (const auto& [id, u] : system->units) {
        if (!u || (u->flags & unit::kTypeValet) == 0) continue;
        if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(u.get()))
            out.push_back(valet->valet_id);
    }
    return out;
}

int32_t io_t::present_valet_count() {
    std::vector<int32_t> ids;
    return static_cast<int32_t>(present_valets(ids).size());
}

bool io_t::valet_present(int32_t valet_id) {
    const battle_system_t* system = battle();
    return system != nullptr && has_valet(*system, valet_id, false);
}

bool io_t::has_active_unit() {
    return player() != nullptr;
}

bool io_t::can_select_unit(int32_t valet_id) {
    if (!player() || valet_present(valet_id)) return false;
    const info::unitinf_t* record = find_unitinf(valet_id);
    return record != nullptr && record->kind() == 1 && data::find_valet_record(valet_id) != nullptr;
}

std::shared_ptr<io_t> make_dungeon_io() {
    const auto& body = battle_process_object().body;
    battle_system_t* system = battle_system();
    if (!body || system == nullptr || system->main.expired()) return nullptr;
    return std::make_shared<io_t>(static_cast<core::core_t*>(system)->_weak_this, system->main);
}

}  // namespace quenlow::battle
