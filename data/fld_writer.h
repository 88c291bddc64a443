// Writing record files: the "FLD1" image (magic, total size, record size, record
// count, then the records) that fld_load and the record tables read back.
#pragma once

#include <cstdint>
#include <string>

namespace quenlow {

// The image of `records`, a packed run of records of `record_size` bytes. Empty when
// the record size is 0, the bytes are not whole records, or the image would not fit
// the header's 32-bit sizes.
std::string fld1_image(uint32_t record_size, const std::string& records);

}  // namespace quenlow
