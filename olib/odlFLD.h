// Record files: the fixed-size record tables of the game's data.
//
// A record file is "data\<name>.dat" holding an array of records of one size,
// either bare or behind an "FLD0" header (magic, total size) or an "FLD1" header
// (magic, total size, record size, record count). fld_load reads the whole file and
// hands back the block together with the range of whole records inside it;
// fld_read_records only validates an image and finds that range.
//
// Files are outside input: every header field is checked against the bytes that are
// really there, problems are logged through the log stream as compiler-style lines
// ("olib\odlFLD(<line>): error: ...") and give an empty range, never a read past
// the end. The record tables of the game data own the loaded blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "olib/local_block.h"

namespace quenlow {

// Magics compared as little-endian 32-bit words.
inline constexpr uint32_t kFld0Magic = 0x30444C46u;  // "FLD0"
inline constexpr uint32_t kFld1Magic = 0x31444C46u;  // "FLD1"

// The records of a validated image: {null, 0} when the image was rejected.
struct fld_records_t {
    const uint8_t* first = nullptr;
    uint32_t count = 0;
};

// A loaded table. `block` is the whole file (null when none was read); `first` and
// `end` bound the whole records inside it, both null when the table is empty or was
// rejected. The pointers are mutable so that the owner can order its records in place;
// they stay valid while `block` lives.
struct fld_table_t {
    local_block_t block;
    uint32_t size = 0;  // bytes of the file in `block`
    uint8_t* first = nullptr;
    uint8_t* end = nullptr;

    bool empty() const { return first == end; }
    size_t count(uint32_t element_size) const {
        return element_size == 0 ? 0 : static_cast<size_t>(end - first) / element_size;
    }
};

// Validates a record-file image [begin, end) holding records of `element_size`
// bytes. `name` appears only in log lines (may be null). A count in the header that
// disagrees with the data logs a warning and the smaller one wins; the result never
// reaches past `end`.
fld_records_t fld_read_records(const uint8_t* begin, const uint8_t* end, const char* name,
                               uint32_t element_size);

// Loads "data\<name>.dat" (file id 5) from the program folder or the archives. With
// `fld_format` the file must carry an FLD header; without it the whole file is a
// bare array of records and trailing bytes short of a record are ignored. A missing
// file is logged by the file layer and gives an empty table.
fld_table_t fld_load(const char* name, bool fld_format, uint32_t element_size);

}  // namespace quenlow
