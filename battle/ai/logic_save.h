// The logic records' saved forms ("pc" and "ai" of a unit's document) and the cell
// memory update they share with the moves.
//
// Both forms are arrays that start with the version 1; a reader keeps a field's
// default where its element is missing or unreadable, and every default for another
// version. Cells read back are checked against the floor: one outside it is no cell,
// and the cell lists are cut to their limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/base/logic_records.h"
#include "battle/stratum/floor.h"
#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"

namespace quenlow::battle::logic {

inline constexpr size_t kTrailLimit = 8;
inline constexpr size_t kAvoidLimit = 5;

// Puts the cell at the front: nothing for -1 or the front cell itself; a -1 front is
// dropped, an earlier copy of the cell moved, and the list cut to the limit.
void push_recent(cell_memory_t& list, int32_t cell, size_t limit);

// Turns the record's memory round (the memory reversal action): the trail becomes the
// neighbours of the cell (directions 0..7, -1 outside the floor) it did not hold, the
// avoided exits the room exits it did not hold (rooms in order), and the target goes.
void reverse_memory(ai_t& record, const stratum::floor_t& floor, stratum::cell_t cell);

// Appends the record's array to the writer.
void write_pc(const pc_t& record, tagged_writer_t& writer);
void write_ai(const ai_t& record, tagged_writer_t& writer);

// Installs write_pc and write_ai as the units' record writers.
void install_logic_record_writers();

// The restore's view of the floor and the clock (tenths of a second since an
// arbitrary start) that keeps a restored battle from repeating its draws.
struct logic_load_context_t {
    uint32_t cell_count = 0;  // 0: cells are only checked for being negative
    std::function<int64_t()> tenths;
};
// The monotonic clock in tenths of a second.
int64_t monotonic_tenths();

// A record from its array; null when the value is no array or an empty one.
std::shared_ptr<pc_t> read_pc(const tagged_node_t& array, const logic_load_context_t& context);
std::shared_ptr<ai_t> read_ai(const tagged_node_t& array, const logic_load_context_t& context);

struct logic_records_t {
    std::shared_ptr<log_t> log;  // never restored
    std::shared_ptr<ai_t> ai;
    std::shared_ptr<pc_t> pc;
};
// The records under "pc" and "ai" of a unit's document.
logic_records_t read_logic_records(const tagged_node_t& unit_document, const logic_load_context_t& context);

}  // namespace quenlow::battle::logic
