// Record tables from their readable source: a CSV text whose first line "@record N"
// (or "@record N bare" for a file of the records alone) gives the record size, whose second line names the
// columns as "name:type@offset", and whose further lines are one record each. "#" starts a comment line; an
// empty cell leaves its bytes zero.
//
// Types: i8 u8 i16 u16 i32 u32 (decimal or 0x hex; a hex value fills the field's
// bits), f32 f64, and sN (a text of fewer than N bytes, UTF-8 in the source,
// Shift-JIS in the record, NUL-padded).
#pragma once

#include <cstdint>
#include <string>

namespace quenlow::datamake {

struct table_build_t {
    uint32_t record_size = 0;
    bool bare = false;    // "@record N bare": the records are written without a head
    std::string records;  // the packed records
    std::string error;    // "line N: what" when the source is rejected (records empty)
};

table_build_t build_table(const std::string& source);

}  // namespace quenlow::datamake
