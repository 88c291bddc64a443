// The image table "btImage" and the image-font table "btChCode".
//
// Widgets name pictures by image id: the record gives the picture file, the part
// of it to show and the anchor. Number texts drawn with image fonts map glyph
// indexes to image ids through "btChCode", whose records also carry kerning pairs.
// Both tables load on first use (they are record tables of the game data).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "data/record_types.h"

namespace quenlow {

// The record of an image id, or null.
const imageinf_t* find_imageinf(int32_t id);

// The anchor of a picture relative to the widget position; a NaN anchor centres
// the picture: -(right - left) / 2 from the record's own source fields.
float image_anchor_x(const imageinf_t& image);
float image_anchor_y(const imageinf_t& image);

struct image_rect_t {
    float left, top, right, bottom;
};
// The part of the picture to show; NaN right and bottom take the picture's size.
image_rect_t image_source_rect(const imageinf_t& image, float picture_width, float picture_height);

// The picture file: "..\sprite\<rest>" names <rest> in the sprite folder (file id 6),
// any other name a file of the picture folder (file id 18).
struct image_picture_t {
    int32_t file_id;
    std::string name;
};
image_picture_t image_picture(const imageinf_t& image);

// A record that names a picture file directly (the first 32 bytes of the name): the
// whole picture, anchored at its top left corner.
imageinf_t inline_imageinf(std::string_view file_name);

// Every "btChCode" record of a font id, in table order.
std::pair<const charcodeinf_t*, const charcodeinf_t*> charcode_records(int32_t font_id);

}  // namespace quenlow
