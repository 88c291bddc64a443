// The scroll bar of a menu list (its thumb drawn from "frame4", with four hit areas
// the menu tests the pointer against) and the selection cursor bar (an untextured
// quad whose alpha pulses with time, drawn additively).
#pragma once

#include <cstdint>

#include "menu/appearance.h"
#include "menu/frame_appearance.h"
#include "menu/widgets.h"

namespace menu2 {

class CScrollBarAppearance : public CAppearance {
public:
    virtual float GetScale() const { return 1.0f; }
    // Screen rectangles (left, top, right, bottom) of the thumb, the whole bar and
    // the bar before and after the thumb.
    virtual void GetThumbRect(const DrawParam& param, float out[4]) = 0;
    virtual void GetBarRect(const DrawParam& param, float out[4]) = 0;
    virtual void GetBeforeThumbRect(const DrawParam& param, float out[4]) = 0;
    virtual void GetAfterThumbRect(const DrawParam& param, float out[4]) = 0;
    // Whether a point lies in one of those rectangles; a bar of another shape may
    // answer otherwise.
    virtual bool HitThumb(const d3d::Vector2& p, const DrawParam& param);
    virtual bool HitBar(const d3d::Vector2& p, const DrawParam& param);
    virtual bool HitBeforeThumb(const d3d::Vector2& p, const DrawParam& param);
    virtual bool HitAfterThumb(const d3d::Vector2& p, const DrawParam& param);
};

class CStandardScrollBarAppearance : public CScrollBarAppearance {
public:
    // orientation 1: horizontal, anything else vertical; anchors: left, top, right,
    // bottom extension of the hit areas in half-picture units.
    CStandardScrollBarAppearance(int32_t orientation, float length, int32_t x, int32_t y,
                                 const float anchors[4]);
    void Layout() override;
    void Draw(const DrawParam& param) override;
    void GetThumbRect(const DrawParam& param, float out[4]) override;
    void GetBarRect(const DrawParam& param, float out[4]) override;
    void GetBeforeThumbRect(const DrawParam& param, float out[4]) override;
    void GetAfterThumbRect(const DrawParam& param, float out[4]) override;

    // The thumb's offset along the bar and its length.
    float ThumbOffset() const;
    float ThumbLength() const { return length * page; }

    int32_t orientation = 0;
    float length = 0;
    int32_t minimum = 0, maximum = 100;
    float page = 0;
    int32_t value = 0;
    uint8_t matrix_dirty = 1;
    int32_t position_x = 0, position_y = 0;
    float anchor_left = 0, anchor_top = 0, anchor_right = 0, anchor_bottom = 0;
    quad_batch_t quads{3};

private:
    const d3d::Matrix& Orientation();
    void Strip(const DrawParam& param, float top, float bottom, float out[4]);
    float PictureWidth() const;
    float PictureHeight() const;
    d3d::Matrix orientation_matrix_;
};

class CCursorAppearance : public CAppearance {
public:
    virtual void SetSize(const frame_size_t& s) {
        if (size == s) return;
        size = s;
        dirty = 1;
    }
    // The state index, size or steady flag changed.
    virtual void Reset() {}

    frame_size_t size;
};

class CStandardCursorAppearance : public CCursorAppearance, public CAdvancable {
public:
    CStandardCursorAppearance();
    void Layout() override;
    void Draw(const DrawParam& param) override;
    void Reset() override;
    void Advance(double seconds) override { timer += seconds; }

    uint8_t row = 0;
    uint8_t steady = 0;
    int32_t state = 0;
    int32_t stored_column = -1, stored_row = -1;
    uint32_t colours[3] = {0xFF0000A0u, 0x000000A0u, 0x000000A0u};
    uint32_t dest_blend = 2;  // one: additive
    double timer = 0;
    uint32_t corner_colours[4] = {};
    d3d::Vector3 positions[4] = {};

    uint32_t StateColour() const { return colours[state >= 0 && state < 3 ? state : 0]; }
};

}  // namespace menu2
