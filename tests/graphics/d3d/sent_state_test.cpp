// What OpenGL holds can change without a state set of the device: a texture name
// given back and made again, a state changed by other code between frames. These
// tests check that the next draws still show what their states say.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/graphics/d3d/device_fixture.h"

namespace d3d_test {
namespace sent_state_test {

using d3d::kOk;

// Many drivers give a released texture's name to the next texture made; Mesa does
// so when asked. The new texture must not be taken for the one that had the name.
class NameReuseTest : public DeviceTest {
protected:
    void SetUp() override {
        setenv("force_gl_names_reuse", "true", 1);
        DeviceTest::SetUp();
        unsetenv("force_gl_names_reuse");
    }
};

TEST_F(NameReuseTest, ATextureMadeAfterOneIsReleasedDrawsWithItsOwnPicture) {
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    ASSERT_EQ(device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0), kOk);
    auto red = MakeTexture(1, 1, {0xFFFF0000});
    auto green = MakeTexture(1, 1, {0xFF00FF00});
    ASSERT_TRUE(red && green);
    device_->SetTexture(0, red);
    DrawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    device_->SetTexture(0, nullptr);
    red.reset();
    auto blue = MakeTexture(1, 1, {0xFF0000FF});
    ASSERT_TRUE(blue);
    device_->SetTexture(0, blue);
    DrawQuad(4, 0, 8, 4, 0xFFFFFFFF);
    device_->SetTexture(0, green);
    DrawQuad(8, 0, 12, 4, 0xFFFFFFFF);
    device_->SetTexture(0, blue);
    DrawQuad(12, 0, 16, 4, 0xFFFFFFFF);
    const auto image = BackBuffer();
    EXPECT_EQ(At(image, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(At(image, 5, 1), 0xFF0000FFu);
    EXPECT_EQ(At(image, 9, 1), 0xFF00FF00u);
    EXPECT_EQ(At(image, 13, 1), 0xFF0000FFu);
}

// Code that draws into the window between frames (the overlay) may leave OpenGL
// otherwise than the device sent it; the frame after a Present sends its states anew.
TEST_F(DeviceTest, StatesChangedBetweenFramesAreSentAgain) {
    device_->SetRenderState(d3d::rs::kLighting, 0);
    device_->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    device_->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
    device_->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kOne);
    device_->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kOne);
    device_->SetRenderState(d3d::rs::kColorWriteEnable, 0x7);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF204000, 1.0f, 0), kOk);
        DrawQuad(0, 0, 8, 8, 0xFF400020);
        const auto image = BackBuffer();
        EXPECT_TRUE(ColourNear(At(image, 2, 2), 0xFF604020));
        // Another user of the context between frames.
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), kOk);
    }
}

}  // namespace sent_state_test
}  // namespace d3d_test
