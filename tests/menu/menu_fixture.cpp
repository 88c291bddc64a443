/*
 * Gives menu tests a device with a depth and stencil buffer and a skin painted in code, so the
 * expected pictures rest on no outside artwork. SetUp writes the skin and resets the menu's frame
 * pictures and frame data; TearDown resets them again before the base fixture goes down. Between
 * the two, a test draws between BeginFrame and EndFrame and checks the returned image.
 */
#include "tests/menu/menu_fixture.h"

#include "graphics/d3d_font.h"
#include "menu/appearance.h"
#include "menu/frame_appearance.h"
#include "menu/widgets.h"

namespace menu_test {

namespace {

constexpr uint32_t kBorder = 0xFFE8E8F0u, kClear = 0x00000000u;

}  // namespace

// Row by row from the top: pixel (x, y) lands at y * w + x, so in a 16-wide picture (3, 2) is
// element 35.
std::vector<uint32_t> MenuDeviceTest::Pixels(uint32_t w, uint32_t h,
                                             const std::function<uint32_t(uint32_t, uint32_t)>& f) {
    std::vector<uint32_t> p(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p[size_t{y} * w + x] = f(x, y);
    return p;
}

void MenuDeviceTest::WriteSkin() {
    WritePicture("frame0", 16, 16, Pixels(16, 16, [](uint32_t, uint32_t y) {
                     return (y / 2) % 2 ? 0xC0304070u : 0xC0203050u;
                 }));
    WritePicture("frame1", 16, 16,
                 Pixels(16, 16, [](uint32_t x, uint32_t) { return x < 2 || x >= 14 ? kBorder : kClear; }));
    WritePicture("frame2", 16, 16,
                 Pixels(16, 16, [](uint32_t, uint32_t y) { return y < 2 || y >= 14 ? kBorder : kClear; }));
    WritePicture("frame3", 16, 16, Pixels(16, 16, [](uint32_t x, uint32_t y) {
                     return x < 2 || x >= 14 || y < 2 || y >= 14 ? kBorder : kClear;
                 }));
    // The upper half holds two plain pieces, at x 0 to 3 and 8 to 15; the lower half has a 4 × 4
    // square centred in each 8 × 8 cell.
    WritePicture("frame4", 16, 16, Pixels(16, 16, [](uint32_t x, uint32_t y) {
                     if (y < 8) return x < 4 ? 0xFFC0C0FFu : x >= 8 ? 0xFF8080FFu : kClear;
                     return (x % 8) >= 2 && (x % 8) < 6 && y >= 10 && y < 14 ? 0xFFFFFF00u : kClear;
                 }));
    WritePicture("frame5", 16, 16, Pixels(16, 16, [](uint32_t x, uint32_t y) {
                     return (x % 8) >= 2 && (x % 8) < 6 && y >= 4 && y < 12 ? 0xFF00FFFFu : kClear;
                 }));
    WritePicture("balloon", 64, 64, Pixels(64, 64, [](uint32_t x, uint32_t y) {
                     const uint32_t col = x / 16, row = y / 16;
                     if (col == 3) {
                         // The tail: a wedge pointing down over rows 0 and 1.
                         if (row > 1) return kClear;
                         // Rows 0 and 1 keep y below 32, so the unsigned subtraction cannot wrap.
                         // The wedge is 16 pixels wide at y = 0, 2 at y = 28, and gone from y =
                         // 29.
                         const uint32_t half = (32 - y) / 4, cx = x - 48;
                         return cx + half >= 8 && cx < 8 + half ? 0xFFFFFFF0u : kClear;
                     }
                     if (row > 2) return kClear;
                     const bool edge = (col == 0 && x % 16 == 0) || (col == 2 && x % 16 == 15) ||
                                       (row == 0 && y % 16 == 0) || (row == 2 && y % 16 == 15);
                     return edge ? 0xFF000000u : 0xFFFFFFF0u;
                 }));
}

void MenuDeviceTest::WriteMainFrame(const std::string& bytes) {
    sandbox_.WriteFile("program/data/mainFrame.dat", bytes);
    menu2::ResetMainFrameData();
}

// Four bytes per value, lowest first; the unsigned cast keeps the shift well defined for
// negatives, so -2 becomes FE FF FF FF.
std::string MenuDeviceTest::MainFrameBytes(const std::vector<int32_t>& values) {
    std::string out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return out;
}

void MenuDeviceTest::SetUp() {
    // Set ahead of the base SetUp; BeginFrame clears stencil too, which needs a format that has
    // it.
    g_present_template.auto_depth_stencil_format = d3d::Format::D24S8;
    GraphicsTest::SetUp();
    GDIPLUS::Initialize();
    WriteSkin();
    menu2::ReleaseFramePictures();
    menu2::ResetMainFrameData();
}

void MenuDeviceTest::TearDown() {
    menu2::CWidgets::GetInstance().CloseBalloon();
    menu2::ReleaseFramePictures();
    menu2::ResetMainFrameData();
    FreeAllFonts();
    GraphicsTest::TearDown();
    // The template is global, so D16 is put back for the tests that follow.
    g_present_template.auto_depth_stencil_format = d3d::Format::D16;
}

void MenuDeviceTest::BeginFrame(uint32_t argb) {
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer | d3d::kClearStencil, argb, 1.0f, 0);
    device()->BeginScene();
    Prepare2D();
}

d3d::ArgbImage MenuDeviceTest::EndFrame() {
    device()->EndScene();
    return BackBuffer();
}

}  // namespace menu_test
