/*
 * Writes the player's and the AI's logic records as flat arrays and reads them back, and turns a
 * unit's remembered cells around in reverse_memory. Elements have no names: each is known by its
 * place after the version number, so writers and readers must go through the fields in the same
 * order. Reading is lenient: a bad element falls back on the record's value or a fixed default,
 * and cells off the floor are dropped or unset. After an AI record is read, five of its engines
 * are advanced by the clock.
 */
#include "battle/ai/logic_save.h"

#include <algorithm>

#include "battle/logic/moved_units.h"
#include "battle/stratum/grid.h"
#include "olib/tagged_convert.h"
#include "platform/os/clock.h"

namespace quenlow::battle::logic {

namespace {

// Stands as element 0. An array with any other number comes back as a default record with nothing
// else read from it.
constexpr int32_t kVersion = 1;
constexpr uint32_t kNoCell = 0xFFFFFFFFu;

using engine_t = Xorshift::xorshift_t<64>;

void put_cells(tagged_writer_t& out, const cell_memory_t& cells) {
    tagged_writer_t array = out.open_child_array();
    for (int32_t c : cells) array.put_uint32(static_cast<uint32_t>(c));
}

void put_engine(tagged_writer_t& out, const engine_t* engine) {
    if (engine != nullptr)
        out.put_unsigned(engine->x);
    else
        out.put_null();
}

bool is_null(const tagged_node_t* node) {
    return node != nullptr && node->is_scalar() && node->scalar_type() == kTaggedNull;
}

// A cursor over the elements of a saved array, each read with a fallback.
struct reader_t {
    const tagged_node_t& array;
    const logic_load_context_t& context;
    size_t at = 0;

    // Steps forward even when the element is missing or of the wrong type, so one bad element
    // costs only its own field and those after it stay aligned.
    const tagged_node_t* next() { return array.at(at++); }
    bool b(bool fallback) {
        const tagged_node_t* node = next();
        if (node == nullptr) return fallback;
        const auto v = tagged_to_bool(*node);
        return v.ok ? v.value : fallback;
    }
    int32_t i(int32_t fallback) { return tagged_to_int_or(next(), fallback); }
    uint32_t u(uint32_t fallback) { return tagged_to_uint_or(next(), fallback); }
    // A cell number; one outside the floor reads as none.
    uint32_t cell(uint32_t fallback) {
        // An unreadable element gives the fallback, which must pass the floor check too; a
        // readable number off the floor gives kNoCell and not the fallback.
        const uint32_t c = u(fallback);
        return valid(static_cast<int32_t>(c)) ? c : kNoCell;
    }
    bool valid(int32_t c) const {
        // A cell_count of 0 leaves the upper bound unchecked; with 1200, cell 1199 passes and 1200
        // does not.
        return c >= 0 && (context.cell_count == 0 || static_cast<uint32_t>(c) < context.cell_count);
    }
    bool engine(engine_t& out) { return engine_of(next(), out); }
    static bool engine_of(const tagged_node_t* node, engine_t& out) {
        if (node == nullptr) return false;
        const auto v = tagged_get_uint64(*node);
        // A xorshift state of 0 would yield nothing but zeros, so it is refused and the target
        // keeps its engine.
        if (!v.ok || v.value == 0) return false;
        out = engine_t(v.value);
        return true;
    }
    // An engine that may be absent: null clears it, a state makes it.
    template <class Ptr>
    void optional_engine(Ptr& out) {
        const tagged_node_t* node = next();
        if (is_null(node)) {
            out.reset();
            return;
        }
        engine_t e(1);
        if (engine_of(node, e)) out.reset(new engine_t(e));
    }
    // A cell list: cells outside the floor dropped, cut to the limit.
    void cells(cell_memory_t& out, size_t limit) {
        const tagged_node_t* node = next();
        // Anything but an array, such as the null written for empty pending cells, leaves the list
        // untouched.
        if (node == nullptr || !node->is_array()) return;
        out.clear();
        // The limit counts the cells kept, so dropped ones use up none of it; from a longer list
        // the first ones survive.
        for (size_t k = 0; k < node->size() && out.size() < limit; ++k) {
            const auto v = tagged_get_uint64(*node->at(k));
            // Checked before the narrowing cast, which would turn 4294967301 into cell 5.
            if (!v.ok || v.value > 0xFFFFFFFFu) continue;
            const int32_t c = static_cast<int32_t>(static_cast<uint32_t>(v.value));
            if (valid(c)) out.push_back(c);
        }
    }
};

// The saved standing state stands out from any live value, so the first update
// counts as a change.
int32_t restored_standing(int32_t saved) {
    // Only the sign of the saved value survives: 1 comes back as 2, -1 as -2.
    return saved > 0 ? 2 : saved < 0 ? -2 : 0;
}

bool versioned(const tagged_node_t& array) {
    return array.is_array() && array.size() > 0 && tagged_to_int_or(array.at(0), 0) == kVersion;
}

}  // namespace

void push_recent(cell_memory_t& list, int32_t cell, size_t limit) {
    remember_cell(list, cell, limit);
}

// Swaps each memory for its complement: the trail becomes the neighbours of the cell that were not
// on it, avoid_cells the cells listed by the rooms that were not in it. Both are sorted first
// because binary_search needs it; the lost order doesn't matter, as the lists are replaced.
void reverse_memory(ai_t& record, const stratum::floor_t& floor, stratum::cell_t cell) {
    std::sort(record.trail.begin(), record.trail.end());
    cell_memory_t around;
    for (int32_t d = 0; d < 8; ++d) {
        const stratum::cell_t step = stratum::direction_offset(d);
        const stratum::cell_t n{cell.x + step.x, cell.z + step.z};
        // The bounds are checked per axis because a number alone would wrap into the next row: at
        // width 10, column 10 of row 2 would give 30, which is column 0 of row 3.
        const int32_t number =
            n.x >= 0 && n.z >= 0 && n.x < floor.width && n.z < floor.height ? n.z * floor.width + n.x : -1;
        if (!std::binary_search(record.trail.begin(), record.trail.end(), number)) around.push_back(number);
    }
    record.trail = std::move(around);

    std::sort(record.avoid_cells.begin(), record.avoid_cells.end());
    cell_memory_t exits;
    for (int32_t room = 0; room < floor.room_count; ++room)
        for (const stratum::grid_no door : floor.stratum_room_at(room)) {
            const int32_t number = static_cast<int32_t>(door);
            if (!std::binary_search(record.avoid_cells.begin(), record.avoid_cells.end(), number))
                exits.push_back(number);
        }
    record.avoid_cells = std::move(exits);
    record.target_cell = kNoCell;
}

void write_pc(const pc_t& r, tagged_writer_t& writer) {
    tagged_writer_t a = writer.open_child_array();
    a.put_int32(kVersion);
    a.put_bool(r.moved);
    a.put_int32(r.extra_action());
    a.put_bool(r.kind27_mode);
    put_cells(a, r.trail);
    a.put_bool(r.outcome_mark);
    a.put_uint32(static_cast<uint32_t>(r.exit_cell));
    put_engine(a, r.own_engine.get());
    a.put_int32(r.trail_restart_turn);
    a.put_uint32(static_cast<uint32_t>(r.trail_cleared_turn));
    a.put_int32(r.standing_state);
}

// Optional parts put a null in their place when absent, so that the elements after them keep their
// positions.
void write_ai(const ai_t& r, tagged_writer_t& writer) {
    tagged_writer_t a = writer.open_child_array();
    a.put_int32(kVersion);
    a.put_bool(r.moved);
    a.put_int32(r.extra_action());
    a.put_bool(r.turn_done() != 0);
    a.put_bool(r.turn_skip_a() != 0);
    a.put_uint32(r.target_cell);
    a.put_unsigned(r.engine_a.x);
    a.put_unsigned(r.engine_b.x);
    put_cells(a, r.avoid_cells);
    put_cells(a, r.trail);
    a.put_unsigned(r.engine_c.x);
    put_engine(a, r.override_engine.get());
    a.put_bool(r.excluded() != 0);
    a.put_bool(r.turn_skip_b != 0);
    a.put_bool(r.outcome_mark);
    a.put_int32(r.shunned_skill);
    a.put_int32(r.miss_count);
    a.put_int32(r.wander_timer);
    a.put_int32(r.chase_timer);
    a.put_int32(r.wander_dir);
    a.put_bool(r.wake);
    a.put_int32(r.hit_count);
    a.put_int32(r.steal_cooldown);
    a.put_bool(r.stolen_from);
    a.put_bool(r.acted_this_turn != 0);
    a.put_int32(r.standing_state);
    if (r.alternate_form) {
        tagged_writer_t form = a.open_child_array();
        form.put_unsigned(r.alternate_form->engine.x);
        form.put_int32(r.alternate_form->race_id);
    } else {
        a.put_null();
    }
    a.put_int32(r.countdown);
    a.put_bool(r.summoned);
    a.put_int32(r.combine_index);
    a.put_uint32(r.use_counter);
    put_engine(a, r.own_engine.get());
    a.put_unsigned(r.engine_d.x);
    a.put_int32(r.player_warp_mark);
    a.put_bool(r.hidden);
    a.put_uint32(r.hidden_cell);
    if (r.pending_cells.empty())
        a.put_null();
    else
        put_cells(a, r.pending_cells);
    a.put_int32(r.valet_warp_mark);
    a.put_int32(r.trail_restart_turn);
    a.put_uint32(static_cast<uint32_t>(r.trail_cleared_turn));
    a.put_uint32(r.leader_cell);
    a.put_uint32(r.trap_ex_count);
    a.put_uint32(r.summon_count);
    a.put_bool(r.noticed);
    // The ids are saved only while noticed is set; with the flag off a null is written even if the
    // set holds some.
    if (r.noticed && !r.noticed_ids.empty()) {
        tagged_writer_t ids = a.open_child_array();
        for (int32_t id : r.noticed_ids) ids.put_int32(id);
    } else {
        a.put_null();
    }
    a.put_uint32(r.attacker_kinds);
}

void install_logic_record_writers() {
    logic_record_writers() = {write_pc, write_ai};
}

int64_t monotonic_tenths() {
    const uint64_t frequency = ::platform::os::MonotonicFrequency();
    if (frequency == 0) return 0;
    // Ticks divided by the ticks in a tenth of a second: at 10000000 ticks per second the divisor
    // is 1000000, so 25000000 ticks give 25. A frequency below 10 would make the divisor 0, hence
    // the 1.
    return static_cast<int64_t>(::platform::os::MonotonicTicks() /
                                (frequency / 10 == 0 ? 1 : frequency / 10));
}

std::shared_ptr<pc_t> read_pc(const tagged_node_t& array, const logic_load_context_t& context) {
    // Null means there was no record to read; a record of another version is still a record, with
    // default values.
    if (!array.is_array() || array.size() == 0) return nullptr;
    auto r = std::make_shared<pc_t>();
    if (!versioned(array)) return r;
    reader_t in{array, context, 1};
    r->moved = in.b(r->moved);
    r->set_extra_action(in.i(r->extra_action()));
    r->kind27_mode = in.b(r->kind27_mode);
    in.cells(r->trail, kTrailLimit);
    r->outcome_mark = in.b(r->outcome_mark);
    r->exit_cell = static_cast<int32_t>(in.cell(static_cast<uint32_t>(r->exit_cell)));
    in.optional_engine(r->own_engine);
    r->trail_restart_turn = in.i(r->trail_restart_turn);
    r->trail_cleared_turn = static_cast<int32_t>(in.u(static_cast<uint32_t>(r->trail_cleared_turn)));
    // The standing state is written but not read: the player's comes back as 0.
    return r;
}

std::shared_ptr<ai_t> read_ai(const tagged_node_t& array, const logic_load_context_t& context) {
    if (!array.is_array() || array.size() == 0) return nullptr;
    auto r = std::make_shared<ai_t>();
    // Set before the version check so that a default record has them too; in.engine later replaces
    // only those whose saved state is usable.
    for (engine_t* e : {&r->engine_a, &r->engine_b, &r->engine_c, &r->engine_d}) *e = engine_t();
    if (!versioned(array)) return r;
    reader_t in{array, context, 1};
    r->moved = in.b(r->moved);
    r->set_extra_action(in.i(r->extra_action()));
    r->set_turn_done(in.b(false) ? 1 : 0);
    r->set_turn_skip_a(in.b(false) ? 1 : 0);
    r->target_cell = in.cell(r->target_cell);
    in.engine(r->engine_a);
    in.engine(r->engine_b);
    in.cells(r->avoid_cells, kAvoidLimit);
    in.cells(r->trail, kTrailLimit);
    in.engine(r->engine_c);
    in.optional_engine(r->override_engine);
    r->set_excluded(in.b(false) ? 1 : 0);
    r->turn_skip_b = in.b(false) ? 1 : 0;
    r->outcome_mark = in.b(r->outcome_mark);
    r->shunned_skill = in.i(r->shunned_skill);
    r->miss_count = in.i(r->miss_count);
    r->wander_timer = in.i(r->wander_timer);
    r->chase_timer = in.i(r->chase_timer);
    r->wander_dir = in.i(r->wander_dir);
    r->wake = in.b(r->wake);
    r->hit_count = in.i(r->hit_count);
    r->steal_cooldown = in.i(r->steal_cooldown);
    r->stolen_from = in.b(r->stolen_from);
    r->acted_this_turn = in.b(false) ? 1 : 0;
    r->standing_state = restored_standing(in.i(0));
    if (const tagged_node_t* form = in.next(); form != nullptr && form->is_array()) {
        auto picked = std::make_unique<alternate_form_t>();
        if (!reader_t::engine_of(form->at(0), picked->engine)) picked->engine = engine_t();
        picked->race_id = tagged_to_int_or(form->at(1), 0);
        r->alternate_form = std::move(picked);
    }
    r->countdown = in.i(r->countdown);
    r->summoned = in.b(r->summoned);
    r->combine_index = in.i(r->combine_index);
    r->use_counter = in.u(r->use_counter);
    in.optional_engine(r->own_engine);
    in.engine(r->engine_d);
    r->player_warp_mark = in.i(0);
    r->hidden = in.b(r->hidden);
    r->hidden_cell = in.cell(r->hidden_cell);
    in.cells(r->pending_cells, SIZE_MAX);
    r->valet_warp_mark = in.i(0);
    r->trail_restart_turn = in.i(r->trail_restart_turn);
    r->trail_cleared_turn = static_cast<int32_t>(in.u(static_cast<uint32_t>(r->trail_cleared_turn)));
    r->leader_cell = in.cell(r->leader_cell);
    r->trap_ex_count = in.u(r->trap_ex_count);
    r->summon_count = in.u(r->summon_count);
    r->noticed = in.b(r->noticed);
    // Id 0 doubles as the fallback for an unreadable entry, so it is not inserted.
    if (const tagged_node_t* ids = in.next(); ids != nullptr && ids->is_array())
        for (size_t k = 0; k < ids->size(); ++k)
            if (const int32_t id = tagged_to_int_or(ids->at(k), 0); id != 0) r->noticed_ids.insert(id);
    r->attacker_kinds = in.u(r->attacker_kinds);

    const int64_t t = context.tenths ? context.tenths() : monotonic_tenths();
    // The second modulo keeps the result in 0 to m - 1 for a negative clock: -5 with 13 gives 8.
    const auto steps = [t](int64_t m) { return static_cast<uint64_t>(((t % m) + m) % m); };
    // The same save thus goes on with other random numbers depending on when it is loaded. The
    // divisors differ, so the engines mostly move by unequal amounts: at 100 tenths these are 9,
    // 5, 8, 13, and 1 for the override engine. own_engine and the alternate form's engine resume
    // where they were saved.
    r->engine_a.discard(steps(13));
    r->engine_b.discard(steps(19));
    r->engine_c.discard(steps(23));
    r->engine_d.discard(steps(29));
    if (r->override_engine) r->override_engine->discard(steps(11));
    return r;
}

logic_records_t read_logic_records(const tagged_node_t& unit_document, const logic_load_context_t& context) {
    // A document without one of the keys leaves that record unset.
    logic_records_t out;
    if (const tagged_node_t* pc = unit_document.find("pc")) out.pc = read_pc(*pc, context);
    if (const tagged_node_t* ai = unit_document.find("ai")) out.ai = read_ai(*ai, context);
    return out;
}

}  // namespace quenlow::battle::logic
