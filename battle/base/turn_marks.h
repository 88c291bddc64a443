// The marks of the units whose turn standing changed.
//
// A stage of the turn runs again after every NPC that acted, and each run asks who
// is still to act and in which order. What it reads of a unit (its type word, data
// record, cells, facing, the turn bytes of its AI record, its extra action) is
// written only through writers that mark the unit, or its record, here; a run then
// reads again only what was marked since the run before. Marks are kept only while
// some walk reads them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlow::battle {

class turn_marks_t {
public:
    // Kept by each marked thing: the generation it was last marked in, so that a
    // thing written many times between two reads is listed once.
    struct seen_t {
        uint32_t generation = 0;
    };

    // Where one reader stands in the marks.
    struct reader_t {
        size_t units = 0;
        size_t records = 0;
    };

    void mark_unit(int32_t id, seen_t& seen) {
        if (readers_ == 0 || seen.generation == generation_) return;
        seen.generation = generation_;
        units_.push_back(id);
    }
    // A record (an AI record) may be shared by several units: the reader finds them.
    void mark_record(const void* record, seen_t& seen) {
        if (readers_ == 0 || seen.generation == generation_) return;
        seen.generation = generation_;
        records_.push_back(record);
    }

    // A reader starts at the present: what it needs of the past it reads whole.
    reader_t open() {
        ++readers_;
        ++generation_;
        return {units_.size(), records_.size()};
    }
    void close() {
        if (readers_ > 0 && --readers_ == 0) {
            units_.clear();
            records_.clear();
        }
    }
    // Calls each(id) for the units and each_record(record) for the records marked
    // since the reader's last take, and moves the reader on.
    template <class Units, class Records>
    void take(reader_t& reader, Units&& each, Records&& each_record) {
        ++generation_;
        for (; reader.units < units_.size(); ++reader.units) each(units_[reader.units]);
        for (; reader.records < records_.size(); ++reader.records) each_record(records_[reader.records]);
    }

private:
    std::vector<int32_t> units_;
    std::vector<const void*> records_;
    uint32_t generation_ = 1;
    int32_t readers_ = 0;
};

// The battle's marks.
inline turn_marks_t& turn_marks() {
    static turn_marks_t marks;
    return marks;
}

}  // namespace quenlow::battle
