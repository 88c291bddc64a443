// A device record on a hidden window inside a sandbox of game folders, with
// helpers to write picture files, read the back buffer and capture log lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "platform/d3d/image.h"
#include "tests/support/sandbox.h"

namespace graphics_test {

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    size_t count_containing(const std::string& text) const;

private:
    std::vector<std::string> lines_;
};

class GraphicsTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 64, kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // A PNG of ARGB pixels, written below the program folder; returns the game path
    // of file id 18 ("bmp\<name>") that finds it.
    std::string WritePicture(const std::string& name, uint32_t w, uint32_t h,
                             const std::vector<uint32_t>& argb, bool alpha = true);
    static std::vector<uint8_t> Png(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, bool alpha);
    d3d::ArgbImage BackBuffer();
    static uint32_t At(const d3d::ArgbImage& image, uint32_t x, uint32_t y) {
        return image.pixels[size_t{y} * image.width + x];
    }
    d3d::Device* device() { return g_d3d_app->device.get(); }
    // Plain 2D drawing states: no lighting, alpha blending (texture × vertex alpha), no culling.
    void Prepare2D();

    testing_support::Sandbox sandbox_;
    // The back buffer's size; a fixture may change it before SetUp.
    uint32_t width_ = kWidth, height_ = kHeight;
};

}  // namespace graphics_test
