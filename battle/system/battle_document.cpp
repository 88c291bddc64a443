/*
 * Turns a running battle into a tagged object and reads its plain sections back. Writing goes
 * through btl_backup_data, which emits key and value pairs one after another into the caller's
 * open scope and hands units and floor objects to their own writers. Arrays carry no names for
 * their elements, so the writer and the matching reader share only the slot order. Reading goes
 * through read_battle_state, built on small accessors that put a default in place of whatever is
 * absent or of the wrong type. The radar, stratum, marker, units and lowers keys are not touched
 * by that function.
 */
#include "battle/system/battle_document.h"

#include <bit>
#include <cstring>
#include <deque>
#include <memory>

#include "battle/stratum/floor.h"
#include "battle/system/battle_objects_backup.h"
#include "battle/system/battle_system.h"
#include "data/game_data.h"
#include "olib/tagged_convert.h"

namespace quenlow::battle {

namespace {

// The rule state lives where the battle logic reads it (the floor event); the
// battle's general state mirrors it. The skill detection's lasting marker bits and
// the word after them are kept; the player's own bits and the last word are made
// again as the battle goes on.
constexpr size_t kSkillMarkerWord = 1;

// ---- writing ----

void put_key(tagged_writer_t& scope, const char* key) {
    // Keys go into the object as ordinary strings, so exactly one value has to follow each call
    // before the next key.
    scope.put_string(std::string_view(key));
}

// Packs each word lowest byte first by shifting, so the bytes do not depend on the machine's byte
// order: a word 0x11223344 becomes 44 33 22 11. The "seeds" branch of read_battle_state undoes
// exactly this layout.
void put_seed_bytes(tagged_writer_t& scope, const std::array<uint32_t, 4>& seed) {
    uint8_t bytes[16];
    for (size_t i = 0; i < 4; ++i)
        for (size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(seed[i] >> (8 * b));
    scope.put_binary(bytes, sizeof bytes);
}

// The floor map's saved form; a battle without a generated map writes the form of
// an empty one, which a restore reads as "nothing known".
std::vector<uint8_t> radar_bytes(battle_system_t& system) {
    stratum::floor_t* floor = system.stratum.floor.get();
    if (floor != nullptr && floor->rogue != nullptr) return floor->radar_saved_bytes();
    return stratum::write_map_bytes(ROGUE::CRogueMap{});
}

// Guarantees a "marker" key in every document. When the interface returns true it must already
// have written both key and value, because nothing is added after it; otherwise, or with no
// interface, the value is the encoding of an empty array wrapped as binary.
void write_marker(battle_system_t& system, tagged_writer_t& scope) {
    if (system.interface && system.interface->write_marker(scope)) return;
    tagged_writer_t empty = tagged_writer_t::open_root_array();
    const std::vector<uint8_t> bytes = empty.close_scope();
    put_key(scope, "marker");
    scope.put_binary(bytes.data(), bytes.size());
}

// ---- reading ----

const tagged_node_t* array_member(const tagged_node_t& root, const char* key) {
    // A value of another type is treated like a missing key. The null result can be passed
    // straight on to the indexed accessors below, which then give their fallback for each slot.
    const tagged_node_t* node = root.find(key);
    return node != nullptr && node->is_array() ? node : nullptr;
}

// Common gate of the indexed accessors: a null array, a null element and a nested container all
// come out as null, so callers need no checks on length or type of their own.
const tagged_node_t* scalar_at(const tagged_node_t* array, size_t i) {
    const tagged_node_t* node = array != nullptr ? array->at(i) : nullptr;
    return node != nullptr && node->is_scalar() ? node : nullptr;
}

// Gives the fallback both when the slot holds no scalar and when the scalar does not convert to a
// 32-bit integer. The document's pool is passed along with the element for the conversion.
int32_t int_at(const tagged_node_t* array, size_t i, int32_t fallback) {
    const tagged_node_t* node = scalar_at(array, i);
    if (node == nullptr) return fallback;
    const auto r = tagged_read_i32(node->tag(), node->end(), node->pool().get());
    return r.ok ? r.value : fallback;
}

uint32_t uint_at(const tagged_node_t* array, size_t i, uint32_t fallback) {
    const tagged_node_t* node = scalar_at(array, i);
    if (node == nullptr) return fallback;
    const auto r = tagged_read_u32(node->tag(), node->end(), node->pool().get());
    return r.ok ? r.value : fallback;
}

bool bool_at(const tagged_node_t* array, size_t i, bool fallback) {
    const tagged_node_t* node = scalar_at(array, i);
    if (node == nullptr) return fallback;
    const auto r = tagged_to_bool(node->tag(), node->end());
    return r.ok ? r.value : fallback;
}

float float_at(const tagged_node_t* array, size_t i, float fallback) {
    const tagged_node_t* node = scalar_at(array, i);
    if (node == nullptr) return fallback;
    const auto r = tagged_read_float(node->tag(), node->end(), node->pool().get());
    return r.ok ? r.value : fallback;
}

// A generator state; false (state unchanged) when absent, not a number, or 0 (a
// zero state would draw zeros for ever).
bool read_state(const tagged_node_t* node, Xorshift::xorshift_t<64>& engine) {
    if (node == nullptr || !node->is_scalar()) return false;
    const auto r = tagged_read_u64(node->tag(), node->end(), node->pool().get());
    if (!r.ok || r.value == 0) return false;
    engine.x = r.value;
    return true;
}

int32_t member_int(const tagged_node_t& object, const char* key) {
    const tagged_node_t* node = object.find(key);
    if (node == nullptr || !node->is_scalar()) return 0;
    // Strings count through their decimal reading.
    const auto r = tagged_read_i32(node->tag(), node->end(), node->pool().get());
    // More lenient than int_at: for a string the converter's value is taken even when it reports
    // failure, while a failed conversion of any other scalar gives 0.
    return r.ok || node->is_string() ? r.value : 0;
}

// The slots follow the "turn" array of btl_backup_data by position. With no array the battle
// stands at its very beginning: both turn numbers 1, both stage flags set, the remaining counters
// 0.
void read_turn(battle_system_t& system, const tagged_node_t* a) {
    turn_counters_t& t = system.state.turn;
    t.turn_pc = uint_at(a, 0, 1);
    t.turn_en = uint_at(a, 1, 1);
    t.companion_stage_flag = bool_at(a, 2, true);
    t.enemy_stage_flag = bool_at(a, 3, true);
    t.turn_ex = uint_at(a, 4, 0);
    t.seen_turns[0] = uint_at(a, 5, 0);
    t.seen_turns[1] = uint_at(a, 6, 0);
    t.turn_tw = uint_at(a, 7, 0);
    // Not stored but derived from the number just read: 1, which is also the default, marks the
    // first enemy turn, and 2 or more does not.
    system.state.first_enemy_turn = t.turn_en == 1;
    system.valet_turn_start_due = t.companion_stage_flag ? 1 : 0;
    system.enemy_turn_start_due = t.enemy_stage_flag ? 1 : 0;
}

// Reads the twelve slots in the order btl_backup_data writes them. Several values live twice, in
// general and in floor_event, and both copies must be set here, since saving takes the marker
// words and the sight from floor_event.
void read_general(battle_system_t& system, const tagged_node_t* a) {
    battle_state_t& s = system.state;
    s.reference_cell = int_at(a, 0, -1);
    s.win_event = int_at(a, 1, 0);
    s.status_accumulator = int_at(a, 2, 0);
    s.reserve_mutant = bool_at(a, 3, false) ? 1 : 0;
    system.general.masks[2] = uint_at(a, 4, 0);
    system.floor_event.marker.base[kSkillMarkerWord] = static_cast<int32_t>(system.general.masks[2]);
    s.reserve_zako = bool_at(a, 5, false);
    s.effect_flag = bool_at(a, 6, false);
    int32_t value_a = int_at(a, 7, 0);
    // The slot may hold a boolean as well as the number the writer puts there. A boolean is mapped
    // by its type, false to 0 and true to 1, regardless of what int_at made of it.
    if (const tagged_node_t* node = scalar_at(a, 7)) {
        const unsigned type = node->scalar_type();
        if (type == kTaggedFalse || type == kTaggedTrue) value_a = type == kTaggedTrue ? 1 : 0;
    }
    system.floor_event.sacrifice_state = value_a;
    // The global value only tells zero from non-zero: a stored 3 leaves sacrifice_state at 3 but
    // sets value 25 to 1.
    data::set_ivalue(25, value_a != 0 ? 1 : 0);
    system.general.flag = bool_at(a, 8, false);
    system.general.masks[3] = uint_at(a, 9, 0);
    system.floor_event.marker.base[kSkillMarkerWord + 1] = static_cast<int32_t>(system.general.masks[3]);
    system.general.sight_range = int_at(a, 10, 0);
    system.floor_event.sight = system.general.sight_range;
    system.floor_weather = uint_at(a, 11, 0);
}

void read_global_conditions(battle_system_t& system, const tagged_node_t* gacnd) {
    const tagged_node_t* ids = gacnd != nullptr ? gacnd->at(0) : nullptr;
    const tagged_node_t* masks = gacnd != nullptr ? gacnd->at(1) : nullptr;
    // Both inner arrays are required, because an entry is made of one element from each; if either
    // is missing, no entry is restored.
    if (ids == nullptr || masks == nullptr || !ids->is_array() || !masks->is_array()) return;
    // Pairs by index up to the shorter list: three turn counts with two masks give two entries,
    // and the third count is dropped.
    const size_t n = std::min(ids->size(), masks->size());
    for (size_t i = 0; i < n; ++i) {
        // Each entry is appended to the general list and to the floor event's timed effects
        // without clearing either, so the function expects a battle whose lists are still empty.
        // The mask changes between unsigned and signed on the way, which keeps its bits.
        system.general.global_conditions.emplace_back(int_at(ids, i, 0), uint_at(masks, i, 0));
        const auto& [turns, mask] = system.general.global_conditions.back();
        system.floor_event.timed_effects.push_back({turns, static_cast<int32_t>(mask)});
    }
}

// An empty array counts as no effect. A non-empty one switches the effect on even if its elements
// are unusable, in which case it runs with the defaults, for example one turn left and a factor of
// 1.0 for the alert.
void read_effects(battle_system_t& system, const tagged_node_t& root) {
    floor_event_t& e = system.floor_event;
    if (const tagged_node_t* a = array_member(root, "alert"); a != nullptr && a->size() != 0) {
        e.alert = std::make_unique<alert_state_t>();
        e.alert->turns_left = int_at(a, 0, 1);
        e.alert->period_factor = float_at(a, 1, 1.0f);
        e.alert->count_bonus = int_at(a, 2, 0);
    }
    if (const tagged_node_t* a = array_member(root, "loss"); a != nullptr && a->size() != 0)
        e.loss = int_at(a, 0, 1);
    if (const tagged_node_t* a = array_member(root, "stw"); a != nullptr && a->size() != 0) {
        e.stw = std::make_unique<stopped_time_t>();
        e.stw->turns = int_at(a, 0, 1);
    }
}

// Id 0 stands for "nothing" and is skipped, which also drops elements that are not numbers, since
// those read as 0. Repeated ids collapse in the set: 4, 0, 4, 7 gives 4 and 7. A null array adds
// nothing.
void read_id_set(std::set<int32_t>& out, const tagged_node_t* a) {
    for (size_t i = 0; a != nullptr && i < a->size(); ++i)
        if (const int32_t id = int_at(a, i, 0); id != 0) out.insert(id);
}

}  // namespace

// ---- the document ------------------------------------------------------------------------------

void stratum_record_write(const stratum_request_t& request, tagged_writer_t& object) {
    put_key(object, "type");
    object.put_int32(request.kind);
    put_key(object, "ver");
    object.put_int32(request.field_mode);
    put_key(object, "name");
    object.put_string(request.field_name);
    // Kind 1 adds only the rank and kind 2 only the position; other kinds stop after the name. The
    // reader asks for all of these keys whatever the kind and gets 0 for those left out here.
    if (request.kind == 1) {
        put_key(object, "rank");
        object.put_int32(request.map_argument);
    } else if (request.kind == 2) {
        put_key(object, "x");
        object.put_int32(request.x);
        put_key(object, "z");
        object.put_int32(request.z);
    }
}

stratum_request_t stratum_record_read(const tagged_node_t& object) {
    stratum_request_t r;
    r.kind = member_int(object, "type");
    r.field_mode = member_int(object, "ver");
    r.map_argument = member_int(object, "rank");
    // Narrowing to 16 bits wraps instead of clamping: a stored 70000 becomes 4464.
    r.x = static_cast<int16_t>(member_int(object, "x"));
    r.z = static_cast<int16_t>(member_int(object, "z"));
    if (const tagged_node_t* name = object.find("name"); name != nullptr && name->is_string())
        r.field_name = tagged_to_string_or(*name, {});
    return r;
}

bool btl_backup_data(battle_system_t& system, tagged_writer_t& scope) {
    // The counters as the turn step advances them; the controller's record of the
    // last turn it saw is the battle's own.
    const turn_counters_t& t = system.state.turn;
    // Slot order is the format: read_turn picks these values up by index, so step_count comes back
    // as turn_pc and condition_advance_count as turn_ex. The inner block ends the child array's
    // lifetime before the next key goes into scope.
    put_key(scope, "turn");
    {
        tagged_writer_t a = scope.open_child_array();
        a.put_uint32(system.step_count);
        a.put_uint32(system.turn_number);
        a.put_bool(system.valet_turn_start_due != 0);
        a.put_bool(system.enemy_turn_start_due != 0);
        a.put_uint32(system.condition_advance_count);
        a.put_uint32(t.seen_turns[0]);
        a.put_uint32(t.seen_turns[1]);
        a.put_uint32(system.blocked_advance_count);
    }
    const battle_state_t& s = system.state;
    // The order must match the indices in read_general. Inserting a value in the middle would
    // shift all later slots and make older saved games read wrongly, whereas a new slot at the end
    // simply reads as its default there.
    put_key(scope, "general");
    {
        tagged_writer_t a = scope.open_child_array();
        a.put_int32(s.reference_cell);
        a.put_int32(s.win_event);
        a.put_int32(s.status_accumulator);
        a.put_int32(s.reserve_mutant);
        // The marker word is taken from the floor event, not from general.masks, and cast to
        // unsigned so that a set top bit is written as a large positive number rather than a
        // negative one.
        a.put_uint32(static_cast<uint32_t>(system.floor_event.marker.base[kSkillMarkerWord]));
        a.put_bool(s.reserve_zako);
        a.put_bool(s.effect_flag);
        a.put_int32(system.floor_event.sacrifice_state);
        a.put_bool(system.general.flag);
        a.put_uint32(static_cast<uint32_t>(system.floor_event.marker.base[kSkillMarkerWord + 1]));
        a.put_int32(system.floor_event.sight);
        a.put_uint32(system.floor_weather);
    }
    // Stored as two parallel arrays instead of a list of pairs: effects with 3 turns and mask 4,
    // and 5 turns and mask 8, become [[3, 5], [4, 8]]. The first child array has to end before the
    // second opens, hence the separate blocks.
    if (const auto& timed = system.floor_event.timed_effects; !timed.empty()) {
        put_key(scope, "gacnd");
        tagged_writer_t a = scope.open_child_array();
        {
            tagged_writer_t ids = a.open_child_array();
            for (const timed_floor_effect_t& effect : timed) ids.put_int32(effect.turns);
        }
        {
            tagged_writer_t masks = a.open_child_array();
            for (const timed_floor_effect_t& effect : timed)
                masks.put_uint32(static_cast<uint32_t>(effect.mask));
        }
    }
    const floor_event_t& e = system.floor_event;
    if (e.alert) {
        put_key(scope, "alert");
        tagged_writer_t a = scope.open_child_array();
        a.put_int32(e.alert->turns_left);
        a.put_float(e.alert->period_factor);
        a.put_int32(e.alert->count_bonus);
    }
    if (e.loss) {
        put_key(scope, "loss");
        tagged_writer_t a = scope.open_child_array();
        a.put_int32(*e.loss);
    }
    // The ids are written in queue order, which the reader keeps, repeated ids included.
    if (system.priority_turns) {
        put_key(scope, "hi");
        tagged_writer_t a = scope.open_child_array();
        for (const int32_t id : *system.priority_turns) a.put_int32(id);
    }
    {
        const std::vector<uint8_t> radar = radar_bytes(system);
        put_key(scope, "radar");
        scope.put_binary(radar.data(), radar.size());
    }
    {
        const std::vector<uint8_t>& result = data::result_section_bytes();
        put_key(scope, "result");
        scope.put_binary(result.data(), result.size());
    }
    // An empty set writes no key, and a missing key leaves the set untouched on reading, so in a
    // fresh battle both come to the same thing.
    for (const auto& [key, set] : {std::pair<const char*, const std::set<int32_t>*>{"lyki", &system.lyki},
                                   {"lyriki", &system.lyriki}}) {
        if (set->empty()) continue;
        put_key(scope, key);
        tagged_writer_t a = scope.open_child_array();
        for (const int32_t id : *set) a.put_int32(id);
    }
    if (e.dkfh) {
        // The darkness level is kept as the bits of its float.
        put_key(scope, "dkfh");
        tagged_writer_t a = scope.open_child_array();
        // The bits are reinterpreted, not converted: a stored integer 1056964608 (0x3F000000) is
        // written as 0.5, and the reader's bit_cast turns 0.5 back into that integer.
        a.put_float(std::bit_cast<float>(*e.dkfh));
    }
    if (e.stw) {
        put_key(scope, "stw");
        tagged_writer_t a = scope.open_child_array();
        a.put_int32(e.stw->turns);
    }
    put_key(scope, "seeds");
    put_seed_bytes(scope, system.seed);
    // Saves the current state of each generator, not its seed, so draws after a load continue
    // where they stopped. The key names must stay in step with the read_state calls at the end of
    // read_battle_state.
    for (const auto& [key, engine] :
         {std::pair<const char*, const Xorshift::xorshift_t<64>*>{"reloc", &system.rng_reloc},
          {"rlocate", &system.rng_locate},
          {"ritem", &s.rng_item},
          {"rtrap", &system.rng_trap},
          {"racq", &s.rng_acquire},
          {"rbomb", &s.rng_bomb}}) {
        put_key(scope, key);
        scope.put_unsigned(engine->x);
    }
    // The distributer has two generators, written in the fixed order engine, second. Without a
    // distributer the key is left out, and the reader then creates none.
    if (system.enemy_distributer) {
        put_key(scope, "renemy");
        tagged_writer_t a = scope.open_child_array();
        a.put_unsigned(system.enemy_distributer->engine.x);
        a.put_unsigned(system.enemy_distributer->second.x);
    }
    if (system.stratum_request) {
        put_key(scope, "stratum");
        tagged_writer_t o = scope.open_child_object();
        stratum_record_write(*system.stratum_request, o);
    }
    write_marker(system, scope);
    put_key(scope, "units");
    {
        tagged_writer_t a = scope.open_child_array();
        write_units(system, a);
    }
    put_key(scope, "lowers");
    {
        tagged_writer_t a = scope.open_child_array();
        write_floor_objects(system, a);
    }
    return true;
}

// The order matters in two places: the masks and timed effects must be in before the derived
// values are recomputed, and the seed must be in before a distributer is made from it.
void read_battle_state(battle_system_t& system, const tagged_node_t& root) {
    read_turn(system, array_member(root, "turn"));
    read_general(system, array_member(root, "general"));
    read_global_conditions(system, array_member(root, "gacnd"));
    read_effects(system, root);
    // Both calls work from what already stands in the members, so they come after the sections
    // that fill the masks, marker words and timed effects. Run earlier, they would miss the
    // restored values.
    system.general.update_union();
    system.floor_event.recompute_marker();

    if (const tagged_node_t* hi = array_member(root, "hi")) {
        auto queue = std::make_unique<std::deque<int32_t>>();
        for (size_t i = 0; i < hi->size(); ++i)
            if (const int32_t id = int_at(hi, i, 0); id != 0) queue->push_back(id);
        // A queue left without usable ids becomes null, so after reading, a non-null
        // priority_turns holds at least one id.
        system.priority_turns = queue->empty() ? nullptr : std::move(queue);
    } else {
        system.priority_turns.reset();
    }

    tagged_bytes_t result;
    if (const tagged_node_t* node = root.find("result"); node != nullptr && node->is_scalar())
        result = tagged_binary_view(node->tag(), node->end());
    // Without usable bytes the result section is assigned empty rather than skipped, so results
    // from before the load do not leak into the restored battle.
    if (result.ok && result.begin != nullptr)
        data::game_data().result.assign_bytes(result.begin, result.end);
    else
        data::game_data().result.assign_bytes(nullptr, nullptr);

    read_id_set(system.lyki, array_member(root, "lyki"));
    read_id_set(system.lyriki, array_member(root, "lyriki"));
    if (const tagged_node_t* a = array_member(root, "dkfh"); a != nullptr && a->size() != 0)
        system.floor_event.dkfh = std::bit_cast<int32_t>(float_at(a, 0, 0.0f));

    if (const tagged_node_t* node = root.find("seeds"); node != nullptr && node->is_scalar()) {
        const tagged_bytes_t bytes = tagged_binary_view(node->tag(), node->end());
        // Only a block of exactly 16 bytes is accepted; at any other length all four words keep
        // the values the battle already has, so the seed is never half replaced.
        if (bytes.ok && bytes.size() == 16) {
            for (size_t i = 0; i < 4; ++i) {
                uint32_t word = 0;
                for (size_t b = 0; b < 4; ++b)
                    word |= static_cast<uint32_t>(bytes.begin[4 * i + b]) << (8 * b);
                system.seed[i] = word;
            }
        }
    }
    read_state(root.find("reloc"), system.rng_reloc);
    read_state(root.find("rlocate"), system.rng_locate);
    read_state(root.find("ritem"), system.state.rng_item);
    read_state(root.find("rtrap"), system.rng_trap);
    read_state(root.find("racq"), system.state.rng_acquire);
    read_state(root.find("rbomb"), system.state.rng_bomb);
    // A missing distributer is first built from the seed read above, then its two states are
    // overwritten. If a stored state is absent or 0, read_state leaves that generator as the seed
    // made it.
    if (const tagged_node_t* a = array_member(root, "renemy")) {
        if (!system.enemy_distributer)
            system.enemy_distributer =
                std::make_unique<race_distributer_t>(make_race_distributer(system.seed, 1));
        read_state(a->at(0), system.enemy_distributer->engine);
        read_state(a->at(1), system.enemy_distributer->second);
    }
}

}  // namespace quenlow::battle
