/*
 * Rebuilds a running battle from the document saved with the game and installs the hook that
 * writes that document. The pending bytes are taken, a battle is initialized and the parsed
 * document is applied in a fixed order: plain state, floor, objects, party order, and finally the
 * presentation. Objects can come back under new ids, so marks and priority turns are translated
 * through a map from old to new. When applying the document fails, btl_restore_pending releases
 * the battle, so a half-restored one does not stay.
 */
#include "battle/system/battle_backup.h"

#include <lua.hpp>
#include <memory>
#include <vector>

#include "battle/base/act_records.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/active_player.h"
#include "battle/system/actor_descriptions.h"
#include "battle/system/battle_document.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_objects_backup.h"
#include "battle/system/battle_service_install.h"
#include "battle/system/battle_system.h"
#include "battle/system/floor_setup.h"
#include "battle/system/script_api.h"
#include "battle/unit/hold.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "olib/log.h"
#include "olib/tagged_convert.h"

namespace quenlow::battle {

namespace {

bool refuse(int line, const char* what) {
    // The result is always false, so a caller can log and fail in one return statement; the line
    // number tells which check refused.
    WriteLogLine("battle\\btSystem(%d): error: the saved battle is refused: %s", line, what);
    return false;
}

// The floor mode of a raw floor by the floor kind: kinds 1 and 4 open floors sized
// by draws, kind 3 sized by the record, the rest random floors.
int32_t map_mode_of(uint32_t kind_word) {
    switch (floor_kind_of(kind_word)) {
        case 1:
        case 4:
            return 2;
        case 3:
            return 1;
        default:
            return 0;
    }
}

bool list_of_objects(const tagged_node_t* list) {
    if (list == nullptr) return true;  // absent: nothing of that kind
    if (!list->is_array()) return false;
    for (size_t i = 0; i < list->size(); ++i)
        if (!list->at(i)->is_object()) return false;
    return true;
}

// The floor is built from the same request and seed as before; its map is then
// replaced by the saved one (what the radar knew).
bool rebuild_floor(battle_system_t& system, const tagged_node_t& root) {
    const tagged_node_t* node = root.find("stratum");
    if (node == nullptr || !node->is_object()) return true;
    const stratum_request_t request = stratum_record_read(*node);
    // A missing floor record or another request kind is no error: the restore goes on without
    // building a floor here.
    if (request.kind != 1 && request.kind != 2) return true;
    if (!field_name_usable(request.field_name.to_std_string()))
        return refuse(__LINE__, "its floor's field name is not a plain field name");
    // Kind 1 takes its mode from the floor's kind word, so floor_info has to be filled before this
    // call. Kind 2 goes by the saved position instead.
    const bool built =
        request.kind == 1
            ? system.load_raw_stratum(map_mode_of(system.floor_info.kind_word), request.map_argument,
                                      request.field_name, request.field_mode, true)
            : system.load_stratum_at(request.x, request.z, request.field_name, request.field_mode, true);
    if (!built) return refuse(__LINE__, "its floor cannot be built again");

    const tagged_node_t* radar = root.find("radar");
    if (radar == nullptr) return true;  // the floor as built
    const tagged_bytes_t bytes =
        radar->is_scalar() ? tagged_binary_view(radar->tag(), radar->end()) : tagged_bytes_t{};
    stratum::floor_t* floor = system.stratum.floor.get();
    // An absent radar is accepted above, but one that is present and cannot be applied refuses the
    // whole battle. The pointer tests come first because the last call uses the floor.
    if (!bytes.ok || floor == nullptr || floor->rogue == nullptr ||
        !floor->restore_radar_map(bytes.begin, bytes.size()))
        return refuse(__LINE__, "its radar does not describe its floor");
    return true;
}

void place_camera_on(battle_system_t& system, const unit::unit_t& player) {
    stratum::world3_t at = stratum::cell_to_world3(player.area().begin);
    at.y = 0.0f;
    system.layer().writable_camera().at = at;
}

// The actors of every unit and floor object, as the rebuilt battle holds them.
void present_objects(battle_system_t& system) {
    presentation_t* p = system.interface.get();
    // Holds are collected and sent after the loop: when unit 3 holds unit 8, the actor of 8 does
    // not exist yet while 3 is handled.
    std::vector<std::pair<int32_t, int32_t>> holds;
    for (const auto& [id, unit] : system.units) {
        if (!unit) continue;
        if (p != nullptr) {
            // The actor is added before its follow-up commands, which refer to it by id. Flag 1
            // marks the restore.
            p->add_actor(describe_unit_actor(system, *unit), 1);
            after_unit_actor(system, *unit, 1);
            if (auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get()); npc != nullptr && npc->hidden != 0) {
                // The unit itself keeps the token, so the token outlives this call.
                if (!npc->hide_token) npc->hide_token = std::make_shared<int32_t>(0);
                p->hide_actor_while(npc->id, npc->hide_token, 0);
            }
        }
        if ((unit->flags() & unit::kTypePlayer) != 0) {
            place_camera_on(system, *unit);
            if (p != nullptr) p->set_focus(unit->id);
        }
        if (unit->hug)
            if (const auto held = unit->hug->held()) holds.emplace_back(unit->id, held->id);
        // This runs without a presentation too, since the list belongs to the battle's state. It
        // appends, so a second pass over the same units would enter them twice.
        if ((unit->flags() & unit::kTypeRankEnemy) != 0) system.state.boss_list.push_back(unit);
    }
    if (p == nullptr) return;
    for (const auto& [holder, held] : holds) p->hug_actor(holder, held);
    if (system.lower_index != nullptr) {
        system.lower_index->reindex();
        for (const auto& entry : system.lower_index->entries) {
            if (!entry.object) continue;
            p->add_actor(describe_lower_actor(system, *entry.object), 1);
            after_lower_actor(system, *entry.object, 1);
        }
    }
}

void restore_global_presentation(battle_system_t& system) {
    presentation_t* p = system.interface.get();
    if (p == nullptr) return;
    if (system.floor_event.stw) {
        std::weak_ptr<core::core_t> weak_self = system._weak_this;
        battle_system_t* self = &system;
        p->restore_the_world([weak_self, self](std::shared_ptr<void> handle) {
            // The callback can arrive after the battle system is gone, so the weak pointer is
            // tested before self is used. The event may also have ended by then, which leaves no
            // place for the handle.
            if (!weak_self.expired() && self->floor_event.stw)
                self->floor_event.stw->handle = std::move(handle);
        });
        queue_fast_forward_auras(system);
    }
}

void restore_floor_start(battle_system_t& system) {
    if (system.floor_start_pending) {
        // The mark is cleared before the start is run, so the start is not taken a second time for
        // this floor.
        system.floor_start_pending = false;
        system.mp_raised = false;
        preload_valet_actors(system);
        if (const auto player = system.get_active_player()) system.run_floor_start(*player);
        act::order_list_t orders;
        if (system.floor_event.loss) {
            auto loss = std::make_shared<act::show_loss_t>();
            // Loss and darkness are gathered into one list, which is emitted after the floor start
            // has run.
            loss->shown = true;
            loss->at_once = true;
            orders.push_back(std::move(loss));
        }
        if (system.floor_event.dkfh) {
            auto dark = std::make_shared<act::show_dark_t>();
            dark->level = *system.floor_event.dkfh;
            orders.push_back(std::move(dark));
        }
        if (!orders.empty() && system.interface) system.interface->emit_orders(orders);
    }
    system.state.miasma_checked_turn = system.condition_advance_count;
    // From 0, a scan treats every stage with a threshold above 0 as not yet shown, so the stage in
    // force is presented again. With thresholds 100 and 200 and 150 elapsed, that is the first
    // stage.
    system.miasma.elapsed = 0;
    check_miasma(system, true);
}

}  // namespace

bool btl_restore_data(battle_system_t& system, const tagged_node_t& root) {
    if (!root.is_object()) return refuse(__LINE__, "it is not an object");
    const tagged_node_t* units = root.find("units");
    const tagged_node_t* lowers = root.find("lowers");
    // The shape of both lists is checked before the battle system is changed.
    if (!list_of_objects(units) || !list_of_objects(lowers))
        return refuse(__LINE__, "its units or floor objects are not lists of objects");

    system.stratum_request.reset();
    read_battle_state(system, root);

    floor_info_t& info = system.floor_info;
    // The floor's identity comes from the saved game variables, not from the document. It must be
    // in place before rebuild_floor, which picks the floor mode from the kind word.
    info.kind_word = static_cast<uint32_t>(data::get_ivalue(6));
    info.floor_id = data::get_ivalue(7);
    info.floor_word = data::get_ivalue(18);
    info.record = find_floorinf(info.floor_id);
    note_floor_reinforcement(system);
    if (!rebuild_floor(system, root)) return false;

    // These are ids as they were when saved; they are translated once the objects exist.
    const std::set<int32_t> marked =
        system.interface ? system.interface->read_marker(root) : std::set<int32_t>{};

    // An empty array stands in for an absent list, so the restore below gets a valid list in
    // either case.
    const tagged_node_t none = tagged_node_t::make_array();
    const size_t lowers_before = system.lower_index != nullptr ? system.lower_index->entries.size() : 0;
    std::map<int32_t, int32_t> ids;
    if (!restore_battle_objects(system, units != nullptr ? units : &none, lowers != nullptr ? lowers : &none,
                                &ids))
        return refuse(__LINE__, "its objects cannot be restored");
    // The party order as the scripts' set-up would give it: restored companions in
    // document order, equal keys renumbered behind each other.
    std::vector<std::shared_ptr<unit::valet_unit_t>> valets;
    for (const auto& [id, unit] : system.units)
        if (auto valet = std::dynamic_pointer_cast<unit::valet_unit_t>(unit))
            valets.push_back(std::move(valet));
    // The party is emptied first so that the first restored companion keeps its own key. Otherwise
    // register_valets would number the list behind the entries already present.
    system.companions.clear();
    register_valets(system, std::move(valets));
    const size_t lowers_after = system.lower_index != nullptr ? system.lower_index->entries.size() : 0;
    // The counter moves on once per restored floor object and skips 0: from -2, two objects lead
    // to -1 and then 1.
    for (size_t i = lowers_before; i < lowers_after; ++i)
        system.state.next_lower_id = system.state.next_lower_id == -1 ? 1 : system.state.next_lower_id + 1;

    auto renewed = std::make_unique<std::set<int32_t>>();
    // A marked id without a restored object is dropped.
    for (const int32_t old_id : marked)
        if (const auto it = ids.find(old_id); it != ids.end()) renewed->insert(it->second);
    system.marked_units = std::move(renewed);
    if (system.priority_turns)
        for (int32_t& id : *system.priority_turns) {
            const auto it = ids.find(id);
            // An unknown id becomes 0 instead of being removed, so the other entries keep their
            // positions. If only 4 came back, as 9, the list 4, 7 becomes 9, 0.
            id = it != ids.end() ? it->second : 0;
        }

    // The presentation comes last because it reads the finished units, ids and party order.
    present_objects(system);
    restore_global_presentation(system);
    restore_floor_start(system);
    return true;
}

bool btl_restore_pending() {
    // The bytes are taken out before anything can fail, so a refused backup is not tried again.
    // The explicit clear leaves the source empty whatever the move left in it.
    std::vector<uint8_t> bytes = std::move(data::game_data().battle_backup_bytes);
    data::game_data().battle_backup_bytes.clear();
    if (bytes.empty()) return false;
    // A failed initialization is released as well, since it may have got part of the way.
    if (!btl_initialize(false, false)) {
        btl_release();
        return false;
    }
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    battle_system_t* system = battle_system();
    // The parse is judged by its result: a root that is not an object fails here, before the
    // restore is called.
    if (system == nullptr || !root.is_object() || !btl_restore_data(*system, root)) {
        // Only the parse failure is logged here, because btl_restore_data reports its own
        // refusals.
        if (system != nullptr && !root.is_object()) refuse(__LINE__, "it does not parse to an object");
        btl_release();
        return false;
    }
    return true;
}

int btl_restore_data_script(lua_State* L) {
    return push_script_bool(L, btl_restore_pending());
}

void install_battle_backup() {
    // Only a battle that runs is saved with the game: one set up but not yet run, or
    // one whose core has finished and is waiting to be released, is not continued.
    data::game_data_hooks::write_battle_backup = [](tagged_writer_t& root) {
        // The system is looked up at each save, so the hook can be installed before any battle
        // exists.
        battle_system_t* system = battle_system();
        return system != nullptr && battle_body_running() && btl_backup_data(*system, root);
    };
}

}  // namespace quenlow::battle
