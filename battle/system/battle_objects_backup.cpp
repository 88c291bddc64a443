/*
 * Turns a battle's units and floor objects into arrays of documents and builds them again from
 * such arrays. Writing walks the unit map and the floor index and lets each object save its own
 * keys. Reading goes through two factories, which pick a class from the type word or the record's
 * kind and take an id that is unique within the restore. The restore checks both arrays, builds
 * the objects aside, swaps them into the battle and relinks the units last, once the map from
 * saved to new ids is complete.
 */
#include "battle/system/battle_objects_backup.h"

#include <algorithm>
#include <climits>
#include <map>

#include "battle/ai/logic_save.h"
#include "battle/base/system.h"
#include "battle/stratum/grid.h"
#include "battle/unit/create.h"
#include "battle/unit/hold.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/record_tables.h"
#include "olib/log.h"
#include "olib/tagged_convert.h"

namespace quenlow::battle {

namespace {

constexpr uint32_t kLowByte = 0xFF;

// A missing key, a non-scalar node and a value that does not convert all give the fallback, so a
// caller cannot tell them apart from a stored value equal to it.
int32_t read_int(const tagged_node_t& document, const char* key, int32_t fallback) {
    const tagged_node_t* node = document.find(key);
    if (node == nullptr || !node->is_scalar()) return fallback;
    const auto r = tagged_read_i32(node->tag(), node->end(), node->pool().get());
    return r.ok ? r.value : fallback;
}

uint32_t read_uint(const tagged_node_t& document, const char* key, uint32_t fallback) {
    const tagged_node_t* node = document.find(key);
    if (node == nullptr || !node->is_scalar()) return fallback;
    const auto r = tagged_read_u32(node->tag(), node->end(), node->pool().get());
    return r.ok ? r.value : fallback;
}

// Takes a null or non-array node too, so the result of find() can be passed in unchecked; each
// such read gives the fallback.
int32_t element_int(const tagged_node_t* array, size_t i, int32_t fallback) {
    const tagged_node_t* node = array != nullptr && array->is_array() ? array->at(i) : nullptr;
    if (node == nullptr || !node->is_scalar()) return fallback;
    const auto r = tagged_read_i32(node->tag(), node->end(), node->pool().get());
    return r.ok ? r.value : fallback;
}

bool element_bool(const tagged_node_t* array, size_t i, bool fallback) {
    const tagged_node_t* node = array != nullptr && array->is_array() ? array->at(i) : nullptr;
    if (node == nullptr || !node->is_scalar()) return fallback;
    const auto r = tagged_to_bool(node->tag(), node->end());
    return r.ok ? r.value : fallback;
}

// In index order (by cell, then as added): a backup must not depend on where the
// objects lie in memory.
unit::lower_list_t all_floor_objects(const system_t& system) {
    // The entries are reindexed before they are read, as the order of the result rests on them.
    // The result is a list of its own, so a caller may remove objects from the index while walking
    // it.
    if (system.lower_index == nullptr) return {};
    system.lower_index->reindex();
    unit::lower_list_t out;
    for (const auto& entry : system.lower_index->entries) out.push_back(entry.object);
    return out;
}

bool on_grid(stratum::cell_t cell) {
    return cell.x >= 0 && cell.z >= 0 && cell.x < stratum::grid_width && cell.z < stratum::grid_height;
}

// The id an object is rebuilt under: its saved one, so that a restore gives back
// what was saved, when that is an object id this restore has not given yet; else a
// new one. The battle's counter moves past every id kept, so later objects differ.
int32_t rebuilt_object_id(system_t& system, const tagged_node_t& document, std::set<int32_t>* taken) {
    // A saved id counts as an object id when its top byte is 0x20: 0x20000005 is kept and moves
    // the counter to at least 6, while 0x21000005 fails the test and is replaced by a new id.
    constexpr uint32_t kObjectTag = 0x20000000u, kCounterMask = 0x00FFFFFFu;
    const auto saved = static_cast<uint32_t>(read_int(document, "unit", 0));
    int32_t id = 0;
    if (taken != nullptr && (saved & ~kCounterMask) == kObjectTag &&
        taken->count(static_cast<int32_t>(saved)) == 0) {
        id = static_cast<int32_t>(saved);
        // The maximum keeps the counter from moving back when a document with a lower id follows
        // one with a higher id.
        system.next_object_id = std::max(system.next_object_id, (saved & kCounterMask) + 1);
    } else {
        do id = unit::take_object_id(system);
        while (taken != nullptr && taken->count(id) != 0);
    }
    // Kept and new ids are both noted, so a second document with the same saved id falls into the
    // other branch and gets an id of its own.
    if (taken != nullptr) taken->insert(id);
    return id;
}

// The cell, direction, seed, type word, logic records, `general` and hold of a unit.
unit::object_params_t params_from_document(system_t& system, const info::unitinf_t* record,
                                           const tagged_node_t& document, uint32_t type,
                                           std::set<int32_t>* taken) {
    unit::object_params_t p;
    p.system = &system;
    p.id = rebuilt_object_id(system, document, taken);
    p.record = record;
    p.cell = {read_int(document, "x", 0), read_int(document, "z", 0)};
    const int32_t dir = read_int(document, "dir", 4);
    p.dir = dir >= 0 && dir <= 7 ? dir : 4;
    // A seed of 0 is treated like a missing one, because a xorshift state of 0 only ever yields 0.
    // The replacement comes from an engine seeded by the global source, so such a unit's draws do
    // not repeat from one restore to the next.
    bool seeded = false;
    if (const tagged_node_t* seeds = document.find("seeds"); seeds != nullptr && seeds->is_scalar()) {
        const auto r = tagged_read_u64(seeds->tag(), seeds->end(), seeds->pool().get());
        if (r.ok && r.value != 0) p.seed = r.value, seeded = true;
    }
    if (!seeded) {
        Xorshift::xorshift_t<64> engine{1};
        engine_seed_global(engine);
        p.seed = engine.x;
    }
    p.flags = type;
    logic::logic_load_context_t context;
    context.cell_count = stratum::grid_cell_count;
    context.tenths = logic::monotonic_tenths;
    const logic::logic_records_t records = logic::read_logic_records(document, context);
    p.ai = records.ai;
    p.pc = records.pc;
    p.general = element_int(document.find("general"), 0, 0);
    if (const tagged_node_t* hug = document.find("hug2"); hug != nullptr && hug->is_array()) {
        // Both link ids are still the saved ones here; they mean nothing in the new battle until
        // relink_after_load translates them. An element that cannot be read falls back by itself,
        // so a partly readable array still makes a hold.
        auto h = std::make_shared<unit::hug_t>();
        h->held_link.id = element_int(hug, 0, 0);
        h->holder_link.id = element_int(hug, 1, 0);
        h->dir = element_int(hug, 2, -1);
        h->holder_x = element_int(hug, 3, -1);
        h->holder_y = element_int(hug, 4, -1);
        h->start_x = element_int(hug, 5, -2);
        h->start_y = element_int(hug, 6, -2);
        h->held_x = element_int(hug, 7, -1);
        h->held_y = element_int(hug, 8, -1);
        p.hug = std::move(h);
    }
    return p;
}

template <class T>
std::shared_ptr<T> make_object(const unit::object_params_t& p) {
    return std::make_shared<T>(p);
}

}  // namespace

void write_object_document(const unit::object_t& object, tagged_writer_t& array) {
    tagged_writer_t scope = array.open_child_object();
    object.save(scope);
}

void write_units(const system_t& system, tagged_writer_t& array) {
    for (const auto& [id, unit] : system.units)
        if (unit) write_object_document(*unit, array);
}

void write_floor_objects(const system_t& system, tagged_writer_t& array) {
    for (const auto& object : all_floor_objects(system))
        if (object) write_object_document(*object, array);
}

// Null means the document is skipped, and saved_id is then left as the caller set it.
std::shared_ptr<unit::unit_t> load_unit(system_t& system, const tagged_node_t& document, int32_t& saved_id,
                                        std::set<int32_t>* taken) {
    if (!document.is_object()) return nullptr;
    const info::unitinf_t* record = find_unitinf(read_int(document, "race", 0));
    if (record == nullptr) return nullptr;
    const stratum::cell_t cell{read_int(document, "x", 0), read_int(document, "z", 0)};
    // The cell is checked before the parameters are built, since building them takes an id: a
    // skipped document neither uses up a number nor blocks its saved id for a later one.
    if (!on_grid(cell)) return nullptr;
    const uint32_t type = read_uint(document, "type", 0);
    unit::object_params_t p = params_from_document(system, record, document, type, taken);
    saved_id = read_int(document, "unit", 0);
    std::shared_ptr<unit::unit_t> unit;
    // The player bit is tested first and wins over the low byte. Without that bit, a type of
    // 0x0102 has the low byte 2 and makes a valet, while 0x0100 has the low byte 0 and makes an
    // enemy.
    if ((type & unit::kTypePlayer) != 0) {
        unit = make_object<unit::player_unit_t>(p);
    } else if ((type & kLowByte) != 0) {
        const tagged_node_t* valet = document.find("valet");
        p.valet.cockpit = element_int(valet, 0, -2);
        p.valet.cockpit_flag = element_bool(valet, 1, false);
        p.valet.spare = element_int(valet, 2, 0);
        unit = make_object<unit::valet_unit_t>(p);
    } else {
        // An enemy is marked as not new, and the bytes under "npc" are handed to its constructor
        // as they are, without being interpreted here. Without them the document stays empty.
        p.enemy.is_new = false;
        p.enemy.level = INT_MIN;
        if (const tagged_node_t* npc = document.find("npc"); npc != nullptr && npc->is_scalar()) {
            const tagged_bytes_t bytes = tagged_binary_view(npc->tag(), npc->end());
            if (bytes.ok && bytes.begin != nullptr) p.enemy.document.assign(bytes.begin, bytes.end);
        }
        unit = make_object<unit::enemy_unit_t>(p);
    }
    return unit;
}

// The record's kind, not the document, picks the class: 6 to 11 an item, 3 to 5 a trap, anything
// else a plain floor object. Kind 5 thus reads "no", "ext" and "rem", kind 6 only "item".
std::shared_ptr<unit::lower_t> load_floor_object(system_t& system, const tagged_node_t& document,
                                                 std::set<int32_t>* taken) {
    if (!document.is_object()) return nullptr;
    const info::unitinf_t* record = find_unitinf(read_int(document, "race", 0));
    if (record == nullptr) return nullptr;
    unit::object_params_t p;
    p.system = &system;
    p.record = record;
    p.cell = {read_int(document, "x", 0), read_int(document, "z", 0)};
    // As for units, the grid test comes before the id is taken.
    if (!on_grid(p.cell)) return nullptr;
    p.id = rebuilt_object_id(system, document, taken);
    const int32_t kind = record->kind();
    if (kind >= 6 && kind <= 11) {
        if (const tagged_node_t* item = document.find("item"); item != nullptr && item->is_array())
            p.item.read(*item);
        return make_object<unit::litem_t>(p);
    }
    if (kind >= 3 && kind <= 5) {
        // A trap's "no" travels in the dir field, so the 0..7 range of a unit's direction does not
        // apply to it.
        p.dir = read_int(document, "no", 0);
        const tagged_node_t* ext = document.find("ext");
        if (ext != nullptr && ext->is_scalar()) {
            const auto r = tagged_to_bool(ext->tag(), ext->end());
            p.trap_ext = r.ok && r.value ? 1 : 0;
        }
        p.trap_rem = read_int(document, "rem", INT_MAX);
        return make_object<unit::ltrap_t>(p);
    }
    return make_object<unit::lower_t>(p);
}

// The work runs in two stages. Up to the assignment of the units the old units and floor objects
// stay in place; after it there is no path that returns false. A document that a factory refuses
// is left out and does not fail the restore.
bool restore_battle_objects(system_t& system, const tagged_node_t* units, const tagged_node_t* lowers,
                            std::map<int32_t, int32_t>* saved_ids) {
    auto all_objects = [](const tagged_node_t* list) {
        if (list == nullptr || !list->is_array()) return false;
        for (size_t i = 0; i < list->size(); ++i)
            if (!list->at(i)->is_object()) return false;
        return true;
    };
    if (!all_objects(units) || !all_objects(lowers)) {
        WriteLogLine("%s: %s", "battle::restore_battle_objects",
                     "the backup's objects are broken; nothing restored");
        return false;
    }

    std::map<int32_t, std::shared_ptr<unit::unit_t>> restored;
    // Units and floor objects share both the id map and the taken set, so ids are unique across
    // the two kinds. As units are loaded first, a unit keeps a saved id that a floor object also
    // claims.
    unit::id_map_t ids;
    std::set<int32_t> taken;
    for (size_t i = 0; i < units->size(); ++i) {
        int32_t saved_id = 0;
        if (auto unit = load_unit(system, *units->at(i), saved_id, &taken)) {
            // An object without a saved id can be no one's partner.
            if (saved_id != 0) ids.emplace(saved_id, unit->id);
            restored[unit->id] = std::move(unit);
        }
    }
    std::vector<std::shared_ptr<unit::lower_t>> objects;
    for (size_t i = 0; i < lowers->size(); ++i)
        if (auto object = load_floor_object(system, *lowers->at(i), &taken)) {
            // The factory does not report the saved id, so it is read again. The new id must be
            // noted before the pointer is moved into the list.
            if (const int32_t saved_id = read_int(*lowers->at(i), "unit", 0); saved_id != 0)
                ids.emplace(saved_id, object->id);
            objects.push_back(std::move(object));
        }

    // Passed without a move, because the loops below still walk the restored units.
    system.units.assign(restored);
    // Must be cleared before the loop, which sets the active player only while none is held. The
    // map runs in ascending id order, so the player with the lowest id becomes the active one.
    system.active_player.reset();
    system.companions.clear();
    for (const auto& [id, unit] : restored) {
        if (auto player = std::dynamic_pointer_cast<unit::player_unit_t>(unit);
            player && !system.active_player.lock())
            system.active_player = player;
        // Companions are keyed by the cockpit flag and number; the fallback number -2 becomes
        // 0xFFFFFFFE in the unsigned key.
        if (auto valet = std::dynamic_pointer_cast<unit::valet_unit_t>(unit))
            system.companions.emplace(
                companion_key_t{valet->cockpit_flag, static_cast<uint32_t>(valet->cockpit)}, valet);
    }
    if (system.lower_index != nullptr) {
        // The old floor objects leave before the new ones are added, since a restored object may
        // carry the same id as an old one and would otherwise be removed with it.
        for (const auto& object : all_floor_objects(system))
            if (object) system.lower_index->remove_object(object->id);
        for (auto& object : objects) system.lower_index->add(std::move(object));
    }
    // Needs the complete map: a unit's partner may come later in the array than the unit itself.
    // The map is given away only after this loop.
    for (const auto& [id, unit] : restored) unit->relink_after_load(ids);
    if (saved_ids != nullptr) *saved_ids = std::move(ids);
    return true;
}

}  // namespace quenlow::battle
