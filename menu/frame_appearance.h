// The window frame of a menu: nine parts from the pictures "frame0" (centre,
// tiled), "frame1" (left and right edges), "frame2" (top and bottom edges) and
// "frame3" (the corners), with margins from "mainFrame.dat" and an optional blurred
// backdrop behind the centre.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "menu/appearance.h"

namespace menu2 {

class bokeh_t;

// The sixteen integers of "mainFrame.dat" (corner extents, insets, menu layout
// values); all 0 when the file is missing or not exactly 64 bytes (logged).
const std::array<int32_t, 16>& GetMainFrameData();
// The same read afresh from the file, every call.
std::array<int32_t, 16> ReadMainFrameData();
// Forgets the loaded values (defined by the tests' support library).
void ResetMainFrameData();

namespace detail {
// The values GetMainFrameData keeps, under the menu lock.
struct main_frame_t {
    bool loaded = false;
    std::array<int32_t, 16> values{};
};
main_frame_t& MainFrame();
}  // namespace detail

struct frame_size_t {
    float width = 0, height = 0;
    bool operator==(const frame_size_t&) const = default;
};

class CFrameAppearance : public CAppearance {
public:
    CFrameAppearance();
    virtual void SetScale(float s);
    virtual void SetAlpha(float a);
    // (0, 0, width, height) transformed by the parameter.
    virtual void GetRect(const DrawParam& param, float out[4]) const;
    virtual void GetOuterRect(const DrawParam& param, float out[4]) = 0;
    virtual void SetSize(const frame_size_t& s);

    frame_size_t size;
    float piece_scale = 1.0f;
    float alpha = 1.0f;
    uint8_t no_blur = 0;
};

inline constexpr int32_t kNotSet = static_cast<int32_t>(0x80000000u);

class CStandardFrameAppearance : public CFrameAppearance {
public:
    CStandardFrameAppearance();
    ~CStandardFrameAppearance() override;
    void Layout() override;
    void Draw(const DrawParam& param) override;
    void GetOuterRect(const DrawParam& param, float out[4]) override;

    // Margins outside the (0, 0, width, height) box: left, top, right, bottom.
    void Margins(float out[4]);

    int32_t corner_x = kNotSet, corner_y = kNotSet;
    int32_t inset_left = kNotSet, inset_top = kNotSet, inset_right = kNotSet, inset_bottom = kNotSet;
    quad_batch_t centre{1}, vertical_edges{2}, horizontal_edges{2}, corners{4};
    uint8_t blurred_backdrop = 0;
    std::shared_ptr<bokeh_t> blur;

private:
    int32_t CornerX();
    int32_t CornerY();
};

}  // namespace menu2
