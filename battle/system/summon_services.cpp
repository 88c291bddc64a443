// The battle system's side of the summons, calls and traps of the action catalogue:
// its spawners and floor contents installed as the catalogue's slots.
#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/actions/action_services.h"
#include "battle/actions/call_variant_services.h"
#include "battle/ai/placement.h"
#include "battle/ai/range_resolution.h"
#include "battle/logic/sight_scope.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_system.h"
#include "battle/system/enemy_spawning.h"
#include "battle/system/floor_contents.h"
#include "battle/system/placement_services.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/record_types.h"

namespace quenlow::battle {

namespace {

// The placement tests and ranges of the call variants and the formation; they read
// the system they are given, so tests use them on their own battle.
void install_call_variant_placement() {
    actions::call_variant_services_t& v = actions::call_variant_services();
    // The kind tested is the caller's argument, which may differ from the record's own;
    // kind_cell_near below takes the record's.
    v.kind_fits = [](const system_t* system, const info::unitinf_t& record, stratum::cell_t cell,
                     int32_t kind) {
        return system != nullptr &&
               logic::can_place_rect(system, cell, record.read_i32(0), record.read_i32(16), kind, false, 0);
    };
    v.kind_cell_near = [](const system_t* system, const info::unitinf_t& record, stratum::cell_t start,
                          int32_t dir) -> std::optional<stratum::cell_t> {
        if (system == nullptr) return std::nullopt;
        const logic::placement_params_t params{record.read_i32(0), record.read_i32(16), record.kind(), false,
                                               system};
        const logic::placeable_cell_t found = logic::find_placeable_cell(start, dir, params);
        // The cell means something only when found is set, so a failed search becomes an empty
        // optional and not a usable-looking cell.
        if (!found.found) return std::nullopt;
        return found.cell;
    };
    v.spiral_cell = [](stratum::cell_t centre, int32_t n, int32_t dir) {
        return logic::spiral_cell(centre, n, dir);
    };
    // Flattens the target groups into one list, keeping the first appearance of each cell: groups
    // (A, B) and (B, C) give A, B, C. Without the test a cell shared by two groups would be listed
    // twice.
    v.item_range_cells = [](const info::skillinf_t& record, const unit::unit_t& user, int32_t dir) {
        std::vector<stratum::cell_t> cells;
        for (const logic::target_group_t& group : logic::resolve_item_range(record, user, dir).groups)
            for (const stratum::cell_t cell : group.cells)
                if (std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
        return cells;
    };
}

}  // namespace

// The slots capture nothing and ask for the current battle at each call, so they can be installed
// before a battle exists and stay valid across battles. Those that need a battle answer with null,
// an empty value, false or 0 when there is none.
void install_summon_services() {
    actions::action_services_t& a = actions::action_services();
    a.call_enemies_around = [](const stratum::both_edge_t& area, int32_t dir, int32_t count, int32_t flag,
                               float factor) {
        // Only the area's begin cell is used as the centre. Null entries from the spawner are
        // dropped, so the list can be shorter than the count asked for, and callers must go by its
        // size.
        std::vector<std::shared_ptr<unit::unit_t>> units;
        battle_system_t* system = battle_system();
        if (system == nullptr || count <= 0) return units;
        for (auto& enemy : spawn_enemies_around(*system, area.begin, dir, count, flag != 0, factor))
            if (enemy) units.push_back(std::move(enemy));
        return units;
    };
    a.spawn_companion = [](int32_t kind, int32_t skill, const std::optional<stratum::both_edge_t>& anchor,
                           const std::optional<stratum::cell_t>& position, int32_t called_mark,
                           std::shared_ptr<void>& held) -> std::shared_ptr<unit::valet_unit_t> {
        battle_system_t* system = battle_system();
        if (system == nullptr) return nullptr;
        // A summoned companion faces as the player does and appears when the summon
        // is played: its actor stays hidden while the handle the action keeps lives.
        // The action adds its panel itself.
        add_companion_options_t options;
        options.value = skill;
        options.player_direction = true;
        // The anchor gives a centre and the position a cell; each is optional, and both may be set
        // together.
        if (anchor) options.centre = anchor->begin;
        options.cell = position;
        options.key_flag = called_mark != 0;
        // The handle must exist before the companion is added, because the options carry it, while
        // the id it holds is known only afterwards. It therefore starts at 0 and is filled in on
        // success.
        auto handle = std::make_shared<int32_t>(0);
        options.hidden_while = handle;
        const added_companion_t added = add_companion(*system, kind, options);
        if (!added) return nullptr;
        *handle = added->id;
        // Handed to the caller only after success: when adding fails, held keeps what it had. Once
        // the caller lets go of it, the actor may appear.
        held = std::move(handle);
        return added.valet;
    };
    a.lay_trap = [](const info::unitinf_t& record, stratum::cell_t cell, bool ignited,
                    std::shared_ptr<int32_t> token, int32_t) -> std::shared_ptr<unit::lower_t> {
        battle_system_t* system = battle_system();
        if (system == nullptr) return nullptr;
        // The ignited mark goes on as 1 or 0, and the token's ownership moves to the floor object
        // call.
        return add_floor_object(*system, record, cell, 0, ignited ? 1 : 0, std::move(token));
    };
    a.item_cell_near = [](const info::unitinf_t& record, stratum::cell_t start,
                          int32_t dir) -> std::optional<stratum::cell_t> {
        battle_system_t* system = battle_system();
        if (system == nullptr) return std::nullopt;
        const logic::placement_params_t params{record.read_i32(0), record.read_i32(16), record.kind(), false,
                                               system};
        // Uses the near search, not the plain one of kind_cell_near, with the kind and both sizes
        // read from the item's record.
        const logic::placeable_cell_t found =
            logic::find_placeable_cell_near(start, dir, params, 1, std::nullopt, 0);
        if (!found.found) return std::nullopt;
        return found.cell;
    };
    a.item_fits = [](const info::unitinf_t& record, stratum::cell_t cell) {
        battle_system_t* system = battle_system();
        return system != nullptr &&
               logic::can_place_rect(system, cell, record.read_i32(0), 1, record.kind(), false, 0);
    };
    a.add_floor_item = [](const data::item_t& item, stratum::cell_t cell, std::shared_ptr<int32_t> token,
                          std::weak_ptr<void>& handle) -> std::shared_ptr<unit::litem_t> {
        battle_system_t* system = battle_system();
        // The record is dereferenced below, so an item without one lays nothing; the handle is
        // then left as it was.
        if (system == nullptr || item.info == nullptr) return nullptr;
        auto made = btl_add_select_item(*system, *item.info, cell, item, true, std::move(token));
        // The handle is weak: it lets the caller see whether the item still exists without keeping
        // it alive. If no item was made it becomes empty.
        handle = made;
        return made;
    };
    // A called unit goes through the player's sight with the linked margin; when the
    // sight hides it, the hiding token is what its actor enters with (entrance 4).
    a.called_unit_sight = [](act::action_t* order, unit::unit_t& unit) -> std::shared_ptr<void> {
        // The system comes from the unit itself and not from the current battle. A missing player,
        // character or linked object means no sight can be worked out, and the unit enters without
        // a token.
        system_t* system = unit.system;
        const auto player = system != nullptr ? system->get_active_player() : nullptr;
        if (!player) return nullptr;
        const auto pc = player->get_pc();
        if (!pc || !pc->linked_object) return nullptr;
        // The collector starts from the character's present marks, and only the called unit is run
        // through it.
        logic::scoped_t collector(pc->scope_marker);
        logic::scope_object(collector, *player, *pc->linked_object, unit);
        collector.partial = true;  // one object looked at: the other marks stay
        std::shared_ptr<void> seen;
        // Only an entry for this unit whose token is still alive counts. Locking it gives the
        // caller a share, so the token outlives the collector; null means the unit is not hidden.
        for (const act::hide_entry_t& entry : collector.hidden)
            if (entry.unit_id == unit.id)
                if (auto object = entry.token.lock()) seen = std::move(object);
        // The token is read before the collector is passed on, so the answer does not depend on
        // the flush. Without an order nothing is flushed, but the token is still returned.
        if (order != nullptr)
            logic::flush_scope_to_action(*order, collector, true, pc->scope_marker.blind_state, false);
        return seen;
    };
    install_call_variant_placement();
    actions::call_variant_services_t& v = actions::call_variant_services();
    v.spawn_enemy = [](const actions::enemy_request_t& request) -> std::shared_ptr<unit::unit_t> {
        battle_system_t* system = battle_system();
        if (system == nullptr) return nullptr;
        // Fields not set here keep the defaults of the options type. The request's tag travels as
        // the chain option.
        enemy_options_t options;
        options.record = request.record;
        options.cell = request.cell;
        options.dir = request.dir;
        options.level_mode = request.level_mode;
        options.level = request.level;
        options.silent = request.silent;
        options.chain = request.tag;
        return spawn_enemy(*system, options);
    };
    v.draw_race = [] {
        battle_system_t* system = battle_system();
        return system != nullptr ? get_race_distributer(*system).draw(0) : 0;
    };
    v.room_cells = [] {
        battle_system_t* system = battle_system();
        return system != nullptr ? collect_cells(*system, 0, false, false, true) : std::vector<int32_t>{};
    };
    // The current floor's row of the kind list.
    v.floor_enemy_kinds = [] {
        // One value per column in column order, zeros included, so the index in the list is the
        // column number. Each value is a four-byte float: column 3 is read 12 bytes after the
        // first weight. Without a row for the floor the list is empty.
        std::vector<float> kinds;
        if (const info::floorinf_t* row = find_floorinf(kRaceRowKey))
            for (int32_t i = 0; i < kRaceColumns; ++i)
                kinds.push_back(row->read_f32(kRaceWeightOffset + 4 * static_cast<size_t>(i)));
        return kinds;
    };
    // Points into the running battle, so draws through it advance that battle's own trap
    // generator. Fetch it again for each use, as it must not be kept beyond the battle.
    a.trap_engine = []() -> Xorshift::xorshift_t<64>* {
        battle_system_t* system = battle_system();
        return system != nullptr ? &system->rng_trap : nullptr;
    };
}

}  // namespace quenlow::battle
