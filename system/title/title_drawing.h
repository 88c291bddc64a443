// The drawing of one title item: its picture in a state, moved, scaled, turned and
// tinted by its tracks, with its drop shadow, dimming, hover overlay and help
// balloon; and the textured quad it is drawn with.
#pragma once

#include <cstdint>

#include "system/title/title_state.h"

class D3DTexture;

namespace quenlow::system::title {

struct title_rectf_t {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// What an item's tracks make of it in a state: offset, scale, angle and colour
// factors; neutral without tracks.
struct track_values_t {
    float dx = 0.0f, dy = 0.0f;
    float sx = 1.0f, sy = 1.0f;
    float angle = 0.0f;  // radians
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
};
track_values_t ApplyTitleTracks(const std::vector<CTitleTrack>& tracks, int32_t state);

// A colour factor clamped to 0..1 and scaled to 0..255, rounded half up.
uint32_t TitleColourByte(float factor);

// One quad of pre-transformed vertices with the current render states; `source` in
// texture pixels (the whole texture when none), the angle in radians about the
// destination's centre.
void DrawTexturedQuad(D3DTexture* texture, const title_rectf_t& destination, const title_rect_t* source,
                      uint32_t colour, float sx, float sy, float angle);

}  // namespace quenlow::system::title
