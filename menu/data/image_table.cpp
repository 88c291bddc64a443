/*
 * Turns image records into what a widget needs to draw a picture: an anchor, a source rectangle
 * and a file. NaN in a record field stands for a value not given, and the reading functions
 * replace it by one taken from the record or from the picture. Records made from a bare file name
 * follow the same convention, so they pass through the same functions as table records.
 */
#include "menu/data/image_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/record_tables.h"

namespace quenlow {

namespace {

constexpr std::string_view kSpritePrefix = "..\\sprite\\";

// The file ids of the sprite and picture folders.
constexpr int32_t kSpriteFileId = 6;
constexpr int32_t kPictureFileId = 18;

}  // namespace

const imageinf_t* find_imageinf(int32_t id) {
    return btImage.find(id);
}

float image_anchor_x(const imageinf_t& image) {
    const float anchor = image.anchor_x();
    // An anchor of 0 is a real value and is kept; NaN alone asks for centring. With left 10 and
    // right 74 the result is -32.
    if (!std::isnan(anchor)) return anchor;
    return -(image.source_right() - image.source_left()) / 2.0f;
}

float image_anchor_y(const imageinf_t& image) {
    const float anchor = image.anchor_y();
    if (!std::isnan(anchor)) return anchor;
    return -(image.source_bottom() - image.source_top()) / 2.0f;
}

image_rect_t image_source_rect(const imageinf_t& image, float picture_width, float picture_height) {
    const float right = image.source_right();
    const float bottom = image.source_bottom();
    return {image.source_left(), image.source_top(), std::isnan(right) ? picture_width : right,
            std::isnan(bottom) ? picture_height : bottom};
}

image_picture_t image_picture(const imageinf_t& image) {
    const std::string_view name = image.picture_name();
    // substr clamps to the name's length, so a name shorter than the prefix compares unequal and
    // falls through to the picture folder. The match is exact in case and slashes:
    // "..\sprite\a.png" gives file id 6 and "a.png".
    if (name.substr(0, kSpritePrefix.size()) == kSpritePrefix)
        return {kSpriteFileId, std::string(name.substr(kSpritePrefix.size()))};
    return {kPictureFileId, std::string(name)};
}

imageinf_t inline_imageinf(std::string_view file_name) {
    imageinf_t record{};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    record.write_f32(8, 0.0f);
    record.write_f32(12, 0.0f);
    record.write_f32(16, 0.0f);
    record.write_f32(20, 0.0f);
    // NaN right and bottom make image_source_rect take the picture's real size, which is not known
    // here.
    record.write_f32(24, nan);
    record.write_f32(28, nan);
    // The record starts out zeroed, so a shorter name is padded with zeros; a name of 32 bytes or
    // more fills the field and leaves no NUL in it.
    std::memcpy(record.raw + 32, file_name.data(), std::min<size_t>(file_name.size(), 32));
    return record;
}

// Two binary searches, which need the table sorted by ascending font id. With font ids 1, 2, 2, 5,
// asking for 2 gives the range from index 1 up to but not including 3; asking for 3 gives two
// equal pointers, an empty range.
std::pair<const charcodeinf_t*, const charcodeinf_t*> charcode_records(int32_t font_id) {
    const charcodeinf_t* first = btChCode.begin();
    const charcodeinf_t* last = btChCode.end();
    const auto less_key = [](const charcodeinf_t& r, int32_t key) { return r.font_id() < key; };
    const auto key_less = [](int32_t key, const charcodeinf_t& r) { return key < r.font_id(); };
    return {std::lower_bound(first, last, font_id, less_key),
            std::upper_bound(first, last, font_id, key_less)};
}

}  // namespace quenlow
