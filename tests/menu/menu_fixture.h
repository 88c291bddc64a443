// A device with the menu pictures of a small test skin: 16 × 16 frame pictures
// ("frame0" centre, "frame1" to "frame3" edges and corners, "frame4" and "frame5"
// scroll-bar pieces and arrows) and a 64 × 64 "balloon" sheet, written into the
// sandbox's picture folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/graphics/graphics_fixture.h"

namespace menu_test {

class MenuDeviceTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pixels from a function of (x, y).
    static std::vector<uint32_t> Pixels(uint32_t w, uint32_t h,
                                        const std::function<uint32_t(uint32_t, uint32_t)>& f);
    void WriteSkin();
    // "data\mainFrame.dat" with these bytes.
    void WriteMainFrame(const std::string& bytes);
    static std::string MainFrameBytes(const std::vector<int32_t>& values);
    // Clears the back buffer to a colour and begins a scene; EndFrame ends it and reads it back.
    void BeginFrame(uint32_t argb);
    d3d::ArgbImage EndFrame();
};

}  // namespace menu_test
