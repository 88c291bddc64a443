// A device on a hidden window for the device-layer tests, with helpers that draw
// quads and read the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/d3d/device.h"
#include "platform/d3d/image.h"

namespace d3d_test {

namespace d3d = platform::d3d;

// The members follow the order Direct3D fixes for these format flags: position with rhw, colour,
// texture coordinates. They take 28 bytes, and DrawQuad passes that size as the stride.
struct TexturedVertex {  // pre-transformed, coloured, one texture set
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
inline constexpr uint32_t kTexturedFvf = d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1);

struct SceneVertex {  // untransformed with a normal and a colour
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
};
// Must name exactly what SceneVertex holds, in the same order: position, normal, then colour.
inline constexpr uint32_t kSceneFvf = d3d::fvf::kXyz | d3d::fvf::kNormal | d3d::fvf::kDiffuse;

class DeviceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = 64, kHeight = 48;

    void SetUp() override {
        d3d_ = d3d::Direct3D::Create();
        // A failed ASSERT here skips the test body, so tests may use device_ without checking it.
        ASSERT_TRUE(d3d_) << "no video: is SDL_VIDEODRIVER=offscreen set?";
        params_.back_buffer_width = kWidth;
        params_.back_buffer_height = kHeight;
        params_.windowed = 1;
        params_.enable_auto_depth_stencil = 1;
        params_.auto_depth_stencil_format = d3d::Format::D24S8;
        // Direct3D allows a back buffer to be locked only if it was made with this flag.
        params_.flags = d3d::kPresentFlagLockableBackBuffer;
        ASSERT_EQ(d3d_->CreateDevice(0, d3d::DeviceType::Hal, nullptr, d3d::kCreateHardwareVertexProcessing,
                                     &params_, &device_),
                  d3d::kOk);
    }
    void TearDown() override {
        // The device goes before the Direct3D object that made it.
        device_.reset();
        d3d_.reset();
    }

    d3d::ArgbImage BackBuffer() {
        std::shared_ptr<d3d::Surface> bb;
        EXPECT_EQ(device_->GetBackBuffer(0, 0, &bb), d3d::kOk);
        d3d::ArgbImage image;
        EXPECT_EQ(d3d::ReadSurfacePixels(bb.get(), &image), d3d::kOk);
        return image;
    }
    static uint32_t At(const d3d::ArgbImage& image, uint32_t x, uint32_t y) {
        // Rows follow each other without gaps: on a 64-pixel row, (3, 2) is index 2 * 64 + 3 =
        // 131. The caller keeps x and y inside the image.
        return image.pixels[size_t{y} * image.width + x];
    }

    // A quad over the pixels [left, right) × [top, bottom), shifted by half a pixel as
    // the game does, with texture coordinates 0..1.
    void DrawQuad(float left, float top, float right, float bottom, uint32_t colour, float rhw_right = 1.0f) {
        // Pixel centres lie at whole coordinates, so edges 10 and 20 become 9.5 and 19.5 and cover
        // exactly pixels 10 to 19. An rhw_right other than 1 makes the texture coordinates run in
        // perspective across the quad.
        const TexturedVertex v[4] = {{left - 0.5f, top - 0.5f, 0, 1, colour, 0, 0},
                                     {right - 0.5f, top - 0.5f, 0, rhw_right, colour, 1, 0},
                                     {left - 0.5f, bottom - 0.5f, 0, 1, colour, 0, 1},
                                     {right - 0.5f, bottom - 0.5f, 0, rhw_right, colour, 1, 1}};
        ASSERT_EQ(device_->SetFVF(kTexturedFvf), d3d::kOk);
        ASSERT_EQ(device_->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 2, v, sizeof(TexturedVertex)),
                  d3d::kOk);
    }

    // A managed texture from ARGB pixels.
    std::shared_ptr<d3d::Texture> MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels,
                                              d3d::Format format = d3d::Format::A8R8G8B8,
                                              d3d::Pool pool = d3d::Pool::Managed) {
        std::shared_ptr<d3d::Texture> t;
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, format, pool, &t), d3d::kOk);
        // A failed creation has already been reported; the caller gets null.
        if (!t) return t;
        std::shared_ptr<d3d::Surface> s = t->GetSurfaceLevel(0);
        EXPECT_EQ(d3d::WriteSurfacePixels(s.get(), nullptr, d3d::ArgbImage{w, h, pixels}), d3d::kOk);
        return t;
    }

    std::unique_ptr<d3d::Direct3D> d3d_;
    std::shared_ptr<d3d::Device> device_;
    d3d::PresentParameters params_;
};

// Channel-wise comparison with a tolerance.
inline ::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance = 1,
                                             bool with_alpha = false) {
    // Bits 0 to 23 are blue, green and red. Alpha joins only on request.
    for (int shift = 0; shift < (with_alpha ? 32 : 24); shift += 8) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        // Both differences are tested on signed ints: with tolerance 1, 0x80 matches 0x81 but not
        // 0x82.
        if (a - e > tolerance || e - a > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "colour 0x" << actual << " expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace d3d_test
