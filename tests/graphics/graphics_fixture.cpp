/*
 * Gives each test a fresh device and turns arrays of ARGB pixels into PNG files that the game's
 * own path lookup finds. SetUp puts the process-wide settings back first, because they outlive a
 * test, and then creates the application record and its device. WritePicture goes through Png into
 * the sandbox, and BackBuffer reads the drawn result. LogCapture needs no device and works through
 * the debug-output hook of the process.
 */
#include "tests/graphics/graphics_fixture.h"

#include <stb_image_write.h>

#include "graphics/image_cache.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "olib/file_ids.h"
#include "platform/os/debug_output.h"

namespace graphics_test {

// The hook keeps this object's address, so the destructor has to clear it before lines_ goes. It
// installs an empty hook, not the earlier one, so an outer capture does not resume when an inner
// one ends.
LogCapture::LogCapture() {
    platform::os::SetDebugOutputHook([this](const char* text) { lines_.emplace_back(text); });
}

LogCapture::~LogCapture() {
    platform::os::SetDebugOutputHook({});
}

size_t LogCapture::count_containing(const std::string& text) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

void GraphicsTest::SetUp() {
    InstallFileIdTables();
    quenlow::graphic::settings::enable_image_cache = 1;
    quenlow::graphic::settings::mip_map = 1;
    quenlow::graphic::settings::screen_scale = 1.0f;
    quenlow::graphic::flat_draw_filter_kept = 0;
    texture_reduction = 1;
    texture_mip_levels = 1;
    image_cache_bypass = 0;
    // Emptied so that a picture cached by an earlier test cannot answer for this one.
    ClearImageFileCache();
    g_d3d_app = D3DApplication::Create();
    ASSERT_TRUE(g_d3d_app) << "no video: is SDL_VIDEODRIVER=offscreen set?";
    // A copy, so this test's back-buffer size does not stay in the shared template.
    d3d::PresentParameters p = g_present_template;
    p.back_buffer_width = width_;
    p.back_buffer_height = height_;
    ASSERT_EQ(g_d3d_app->SetDevice(&p, d3d::DeviceType::Hal), S_OK);
}

void GraphicsTest::TearDown() {
    g_d3d_app.reset();
    ClearImageFileCache();
}

// argb needs w * h pixels, rows from the top, since the writer reads that many. Without alpha the
// top byte is dropped and a pixel takes three bytes, so the row length follows comp.
std::vector<uint8_t> GraphicsTest::Png(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb,
                                       bool alpha) {
    const int comp = alpha ? 4 : 3;
    std::vector<uint8_t> pixels;
    for (uint32_t p : argb) {
        pixels.push_back(static_cast<uint8_t>(p >> 16));
        pixels.push_back(static_cast<uint8_t>(p >> 8));
        pixels.push_back(static_cast<uint8_t>(p));
        if (alpha) pixels.push_back(static_cast<uint8_t>(p >> 24));
    }
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int n) {
            // Appends to the vector passed as context, so the result is right however many pieces
            // the writer sends.
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
        },
        &out, static_cast<int>(w), static_cast<int>(h), comp, pixels.data(), static_cast<int>(w) * comp);
    return out;
}

std::string GraphicsTest::WritePicture(const std::string& name, uint32_t w, uint32_t h,
                                       const std::vector<uint32_t>& argb, bool alpha) {
    const auto png = Png(w, h, argb, alpha);
    sandbox_.WriteFile("program/bmp/" + name + ".png", std::string(png.begin(), png.end()));
    return GetDataPathA(g_data_file_table, 18, name.c_str());
}

d3d::ArgbImage GraphicsTest::BackBuffer() {
    std::shared_ptr<d3d::Surface> bb;
    EXPECT_EQ(device()->GetBackBuffer(0, 0, &bb), S_OK);
    d3d::ArgbImage image;
    EXPECT_EQ(d3d::ReadSurfacePixels(bb.get(), &image), S_OK);
    return image;
}

void GraphicsTest::Prepare2D() {
    device()->SetRenderState(d3d::rs::kLighting, 0);
    device()->SetRenderState(d3d::rs::kCullMode, d3d::cull::kNone);
    // With the depth test off, later draws cover earlier ones whatever their depth.
    device()->SetRenderState(d3d::rs::kZEnable, 0);
    device()->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
    // Source times alpha plus target times (1 - alpha): alpha 0xFF replaces the target and 0
    // leaves it.
    device()->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    device()->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    // The vertex alpha counts, as in the game's frame states.
    device()->SetTextureStageState(0, d3d::tss::kAlphaOp, d3d::top::kModulate);
}

}  // namespace graphics_test
