// The deviltry skill lists: the skills of btDeviltry a unit of a given level may
// use, in display order, with the step map derived from their skill values.
//
// Each btDeviltry record carries a runtime block in its bytes 12 to 27 that the
// users of the lists change (entries point at it); it is set up the first time the
// record is taken into a list and keeps its state until the tables are reset.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "data/record_types.h"

namespace quenlow {

// Bytes 12 to 27 of a btDeviltry record, in the loaded table.
struct deviltry_runtime_t : fld_record_t<16> {
    // Non-zero (as in the file) until the block is set up.
    int32_t marker() const { return read_i32(0); }
    int32_t skill_id() const { return read_i32(4); }
    int32_t word() const { return read_i32(8); }
    float rate() const { return read_f32(12); }
    void set_skill_id(int32_t id) { write_i32(4, id); }
    void set_word(int32_t value) { write_i32(8, value); }
    void set_rate(float value) { write_f32(12, value); }
    void setup(int32_t id) {
        write_i32(0, 0);
        write_i32(4, id);
        write_i32(8, 0x7fff0000);
        write_f32(12, 1.0f);
    }
};

struct deviltry_entry_t {
    deviltry_runtime_t* runtime = nullptr;
    bool flag = true;
};

struct deviltry_lists_t {
    // The main entries in display order, then the second list (table order).
    std::vector<deviltry_entry_t> entries;
    int32_t highest_value = 0;
    // Skill value -> step.
    std::map<int32_t, float> steps;
};

deviltry_lists_t deviltry_lists_for_level(int32_t level);

// An owner of lists that replaces them as a whole.
class deviltry_lists_holder_t {
public:
    void reset(std::unique_ptr<deviltry_lists_t> lists = nullptr) { lists_ = std::move(lists); }
    const deviltry_lists_t* get() const { return lists_.get(); }

private:
    std::unique_ptr<deviltry_lists_t> lists_;
};

}  // namespace quenlow
