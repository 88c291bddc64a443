/*
 * Packs whole records behind a four-word header into one string, and answers input that does not
 * fit the format with an empty string.
 */
#include "data/fld_writer.h"

#include <limits>

#include "olib/odlFLD.h"

namespace quenlow {

namespace {

// Low byte first whatever the machine: 0x01020304 goes out as 04 03 02 01.
void append_u32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

std::string fld1_image(uint32_t record_size, const std::string& records) {
    constexpr size_t kHeader = 16;
    if (record_size == 0 || records.size() % record_size != 0 ||
        records.size() > std::numeric_limits<uint32_t>::max() - kHeader)
        return {};
    std::string image;
    image.reserve(kHeader + records.size());
    append_u32(image, kFld1Magic);
    // Three records of 8 bytes give total 40, size 8, count 3.
    append_u32(image, static_cast<uint32_t>(kHeader + records.size()));
    append_u32(image, record_size);
    append_u32(image, static_cast<uint32_t>(records.size() / record_size));
    image += records;
    return image;
}

}  // namespace quenlow
