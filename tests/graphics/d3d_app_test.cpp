// The device record: creation, helpers, reset callbacks and the release-and-restore reset.
#include <gtest/gtest.h>

#include "graphics/d3d_plane.h"
#include "olib/system_report.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace d3d_app_test {

TEST_F(GraphicsTest, DeviceIsCreatedClearedFilledAndPresented) {
    ASSERT_NE(device(), nullptr);
    EXPECT_EQ(g_d3d_app->present.back_buffer_width, kWidth);
    EXPECT_EQ(g_d3d_app->viewport.width, kWidth);
    EXPECT_EQ(g_d3d_app->mode_support & 2, 2u);
    ASSERT_EQ(device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0), S_OK);
    Prepare2D();
    // The fill covers the whole back buffer whatever the viewport.
    ASSERT_EQ(D3D_SetViewport({8, 8, 8, 8, 0, 1}), S_OK);
    // A null rectangle stands for the whole target. The corner pixels checked below lie outside
    // the small viewport set just before.
    ASSERT_EQ(D3D_ColorFill(nullptr, 0xFF00FF00), S_OK);
    const d3d::Rect r{10, 10, 20, 12};
    // Alpha 0x80 blends this blue over the green fill. The blue channel ends at 255 * 128 / 255 =
    // 128, or 0x80.
    ASSERT_EQ(D3D_ColorFillRect(&r, 0x800000FF), S_OK);
    // Read before Present, because a back buffer need not keep its content once it has been shown.
    const auto image = BackBuffer();
    EXPECT_EQ(At(image, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(At(image, kWidth - 1, kHeight - 1), 0xFF00FF00u);
    // The rectangle's edges fall on pixel centres: 10..19 and 10..11 are half blue.
    EXPECT_EQ(At(image, 15, 11) & 0xFF, 0x80u);
    // Right and bottom are exclusive: with a bottom of 12, row 11 is the last one filled and row
    // 12 still shows the green.
    EXPECT_EQ(At(image, 15, 12), 0xFF00FF00u);
    EXPECT_EQ(device()->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(GraphicsTest, TransformsAreCopiedOnlyForViewProjectionAndWorld) {
    d3d::Matrix m;
    d3d::MatrixTranslation(&m, 1, 2, 3);
    ASSERT_EQ(D3D_SetTransform(d3d::ts::kWorld, m), S_OK);
    EXPECT_EQ(g_d3d_app->world, m);
    // A texture matrix has no copy in the record, so it is read back from the device to show that
    // it got there.
    ASSERT_EQ(D3D_SetTransform(d3d::ts::kTexture0, m), S_OK);
    d3d::Matrix back;
    device()->GetTransform(d3d::ts::kTexture0, &back);
    EXPECT_EQ(back, m);
    // The record starts zero-filled and keeps no copy of other states.
    EXPECT_EQ(g_d3d_app->view, d3d::Matrix{});
    // Matrix{} is all zeros, not the identity, so code that reads the record before a view and a
    // projection are set gets a matrix that maps everything to zero.
    EXPECT_EQ(g_d3d_app->projection, d3d::Matrix{});

    ASSERT_EQ(D3D_SetView({0, 0, -10}, {0, 0, 0}, {0, 1, 0}), S_OK);
    ASSERT_EQ(D3D_SetProjection(d3d::kPi / 2, 4.0f / 3.0f, 1.0f, 100.0f), S_OK);
    // The screen matrices are derived from the view and projection in the record. They do not
    // follow by themselves, so this call has to come after a change to either, as it does again
    // below.
    D3D_UpdateScreenTransform();
    // Looking from z = -10 towards the origin is looking along +z.
    EXPECT_FLOAT_EQ(g_d3d_app->view_dir.z, 1.0f);
    ASSERT_NE(g_d3d_app->screen_to_world_ptr, nullptr);
    d3d::Vector3 screen;
    // The origin lies on the line of sight, so it has to land in the middle of the screen.
    d3d::Vec3TransformCoord(&screen, {0, 0, 0}, g_d3d_app->world_to_screen);
    EXPECT_NEAR(screen.x, kWidth / 2.0f, 1e-4f);
    EXPECT_NEAR(screen.y, kHeight / 2.0f, 1e-4f);
    // (1, 1, 1 / P34) at distance 1 with a 90° lens: one unit is half the viewport height / aspect.
    EXPECT_NEAR(g_d3d_app->pixels_per_unit, kWidth / 2.0f * 0.75f, 1e-3f);
    // A matrix of zeros has no inverse. The pointer to the screen-to-world matrix is then null,
    // which is how users of the record learn that there is none; they have to test it before use.
    g_d3d_app->projection = d3d::Matrix{};
    D3D_UpdateScreenTransform();
    EXPECT_EQ(g_d3d_app->screen_to_world_ptr, nullptr);
}

// Both conditions are needed for hardware processing. The first row meets them; the second has the
// transform unit but just shader 1.1; the third has shader 3.0 but no transform unit. The text
// returned beside the flags must name the same choice.
TEST(VertexProcessing, NeedsTransformAndLightingAndAShaderAboveOnePointOne) {
    struct Case {
        uint32_t dev_caps, vs;
        uint32_t expected;
    };
    const Case cases[] = {
        {d3d::kDevCapsHwTransformAndLight, d3d::VertexShaderVersion(2, 0), 0x46},
        {d3d::kDevCapsHwTransformAndLight, d3d::VertexShaderVersion(1, 1), 0x26},
        {0, d3d::VertexShaderVersion(3, 0), 0x26},
    };
    for (const Case& c : cases) {
        d3d::Caps caps;
        caps.dev_caps = c.dev_caps;
        caps.vertex_shader_version = c.vs;
        const char* text = nullptr;
        EXPECT_EQ(ChooseVertexProcessing(caps, &text), c.expected);
        EXPECT_STREQ(text, c.expected == 0x46 ? "Hardware vp" : "Software vp");
    }
}

TEST(FormatNames, KnownFormatsAndTheirBits) {
    // Starts at a value no format yields here, so a call that left it unset would show.
    uint32_t bits = 99;
    EXPECT_STREQ(FormatName(d3d::Format::X8R8G8B8, &bits), "X8R8G8B8");
    EXPECT_EQ(bits, 32u);
    EXPECT_STREQ(FormatName(d3d::Format::D24S8, &bits), "D24S8");
    EXPECT_STREQ(FormatName(d3d::Format::A16B16G16R16F, &bits), "A16B16G16R16F");
    EXPECT_EQ(bits, 64u);
    EXPECT_STREQ(FormatName(d3d::Format::Dxt5, &bits), "DXT5");
    // A block-compressed format has no size per pixel and reports 0. The same variable is used
    // throughout, so the 64 from the call before must have been overwritten.
    EXPECT_EQ(bits, 0u);
    EXPECT_STREQ(FormatName(static_cast<d3d::Format>(0x47424752), &bits), "R8G8_B8G8");
    EXPECT_EQ(bits, 32u);
    // An unknown value still gives a printable name, and 0 bits rather than the 32 of the format
    // before it.
    EXPECT_STREQ(FormatName(static_cast<d3d::Format>(5), &bits), "Unknown");
    EXPECT_EQ(bits, 0u);
}

// Keeps the phase and the success flag of each call, in the order the calls come in.
struct CallRecord {
    std::vector<std::pair<int, int>> calls;
};
// The user value is the address of a CallRecord, which therefore has to be alive for as long as a
// reset can call this.
void Record(int phase, int ok, uintptr_t user) {
    reinterpret_cast<CallRecord*>(user)->calls.emplace_back(phase, ok);
}
// Gives the tests a second function address. It ignores its user value, so it can share one with
// Record without adding to the calls.
void Other(int, int, uintptr_t) {}

// The same function and user value registered twice make two registrations, and both are called.
// Phase 0 runs for all of them before the device is reset and phase 1 after it, so the two zeros
// come before the two ones.
TEST_F(GraphicsTest, ResetCallbacksAreCalledPerRegistration) {
    CallRecord rec;
    const auto user = reinterpret_cast<uintptr_t>(&rec);
    EXPECT_EQ(g_d3d_app->RemoveResetCallback(&Record, user), 0);
    ASSERT_TRUE(g_d3d_app->AddResetCallback(&Record, user));
    ASSERT_TRUE(g_d3d_app->AddResetCallback(&Record, user));
    ASSERT_TRUE(g_d3d_app->AddResetCallback(&Other, user));
    ASSERT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    EXPECT_EQ(rec.calls, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {1, 1}, {1, 1}}));
    // One call takes away one registration and returns how many it removed, so a pair added twice
    // needs two calls and the third finds nothing.
    EXPECT_EQ(g_d3d_app->RemoveResetCallback(&Record, user), 1);
    EXPECT_EQ(g_d3d_app->RemoveResetCallback(&Record, user), 1);
    EXPECT_EQ(g_d3d_app->RemoveResetCallback(&Record, user), 0);
    // Function and user value must both match: the right function with another user value removes
    // nothing.
    EXPECT_EQ(g_d3d_app->RemoveResetCallback(&Other, user + 1), 0);
    EXPECT_EQ(g_d3d_app->RemoveResetCallback(&Other, user), 1);
}

// While the device is lost the reset ends early with kDeviceLost and one log line, before phase 0.
// Nothing has been released then, so the callbacks need no phase 1 to undo it. Once the device is
// back, a reset makes both calls.
TEST_F(GraphicsTest, ResetOfALostDeviceCallsNothing) {
    CallRecord rec;
    g_d3d_app->AddResetCallback(&Record, reinterpret_cast<uintptr_t>(&rec));
    d3d::LoseDevice(*device());
    LogCapture log;
    EXPECT_EQ(g_d3d_app->Reset(nullptr), d3d::kDeviceLost);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(log.count_containing("D3DApplication::Reset"), 1u);
    d3d::RegainDevice(*device());
    EXPECT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    EXPECT_EQ(rec.calls.size(), 2u);
}

// The report asks the driver for the kind it is given; llvmpipe tells no figures,
// which is said once, by the report's name and of the memory asked about, and
// reported as zeros, not as made-up sizes.
TEST_F(GraphicsTest, VideoMemoryReportSaysWhatTheDriverTells) {
    // Both start at 1 so that the zeros expected after a failed query must have been written by
    // it.
    uint64_t total = 1, free = 1;
    const d3d::Result known = device()->GetVideoMemory(d3d::kVideoMemoryLocal, &total, &free);
    LogCapture log;
    ReportVideoMemory(d3d::kVideoMemoryLocal, "Local Video Memory");
    if (d3d::Failed(known)) {
        EXPECT_EQ(total, 0u);
        EXPECT_EQ(free, 0u);
        EXPECT_EQ(
            log.count_containing(
                "D3DApplication::ReportVideoMemory: the driver reports no figures for Local Video Memory"),
            1u);
    }
    // The figures from the query above are formatted with the same helper the report line is
    // checked against, so the test holds for a driver that gives sizes and for one that gives
    // none.
    const std::string total_text = FormatByteSizeTemp(static_cast<int64_t>(total));
    const std::string free_text = FormatByteSizeTemp(static_cast<int64_t>(free));
    // The label is padded to 24 columns before the colon; "Local Video Memory" has 18 letters and
    // spaces, so 6 more follow.
    EXPECT_EQ(log.count_containing("Local Video Memory      : " + total_text + "(free: " + free_text + ")"),
              1u);
}

// A render-target texture with content, a surface plane loaded for the managed pool
// and a D3DSurface all come back from a reset with a new back-buffer size.
TEST_F(GraphicsTest, ResetReleasesAndRestoresTexturesPlanesAndSurfaces) {
    D3DTexture* target = nullptr;
    ASSERT_EQ(
        D3DTexture::New(8, 8, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8, d3d::Pool::Default, &target),
        S_OK);
    ASSERT_EQ(target->ColorFill(nullptr, 0xFF123456), S_OK);
    const std::string path = WritePicture("surface", 2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF});
    D3DPlane* plane = nullptr;
    ASSERT_EQ(D3DPlane::NewFromFile(path.c_str(), false, 0, d3d::Format::Unknown, d3d::Pool::Managed, &plane),
              S_OK);
    // The managed pool was asked for, but the plane lies in the default pool, which does not
    // survive a reset. The copy beside it is what its picture comes back from.
    EXPECT_EQ(plane->pool, d3d::Pool::Default);  // made in video memory with a copy
    ASSERT_TRUE(plane->surface_copy);
    D3DSurface* rt = D3DSurface::Make();
    ASSERT_EQ(device()->CreateRenderTarget(4, 4, d3d::Format::X8R8G8B8, 0, 0, false, &rt->surface), S_OK);
    // Repeats the false passed to CreateRenderTarget. The surface was made directly on the device,
    // so the wrapper has to be given what it needs to make it again.
    rt->lockable = 0;
    rt->Describe();

    // Works on a copy, so the record's own parameters change only through the reset, which the
    // check after it confirms.
    d3d::PresentParameters p = g_d3d_app->present;
    p.back_buffer_width = 32;
    p.back_buffer_height = 24;
    ASSERT_EQ(g_d3d_app->Reset(&p), S_OK);
    EXPECT_EQ(g_d3d_app->present.back_buffer_width, 32u);

    ASSERT_TRUE(target->texture);
    d3d::ArgbImage pixels;
    ASSERT_EQ(d3d::ReadSurfacePixels(target->plain()->GetSurfaceLevel(0).get(), &pixels), S_OK);
    // Index 9 in a picture 8 wide is the pixel at (1, 1).
    EXPECT_EQ(pixels.pixels[9], 0xFF123456u);
    ASSERT_TRUE(plane->surface);
    ASSERT_EQ(d3d::ReadSurfacePixels(plane->surface.get(), &pixels), S_OK);
    // First and last of the four different colours, so a picture restored upside down would not
    // pass.
    EXPECT_EQ(pixels.pixels[0], 0xFF0000FFu);
    EXPECT_EQ(pixels.pixels[3], 0xFFFFFFFFu);
    ASSERT_TRUE(rt->surface);
    EXPECT_EQ(rt->surface->width(), 4u);
    rt->Release();
    plane->Release();
    target->Release();
}

// Cube textures are restored as every other texture: one in video memory comes back
// with each face's picture, one loaded from a file (managed) is left as it is.
TEST_F(GraphicsTest, CubeTexturesComeBackFromAResetFaceByFace) {
    // Built by hand, since the cube is made directly on the device: the fields set below have to
    // describe it correctly, as the restore makes the new texture from them.
    D3DTexture* video = D3DTexture::Construct();
    std::shared_ptr<d3d::CubeTexture> cube;
    ASSERT_EQ(device()->CreateCubeTexture(4, 1, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8,
                                          d3d::Pool::Default, &cube),
              S_OK);
    // Gives each face its own red, from 0x20 for face 0 to 0xC0 for face 5, so a face restored in
    // the wrong place is noticed. 6 * 0x20 still fits in one byte and does not spill into alpha.
    for (uint32_t face = 0; face < 6; ++face)
        ASSERT_EQ(device()->ColorFill(cube->GetCubeMapSurface(static_cast<d3d::CubeFace>(face), 0).get(),
                                      nullptr, 0xFF000000u | (0x200000u * (face + 1))),
                  S_OK);
    video->texture = cube;
    // Drops the test's own reference. Direct3D refuses to reset a device while a default-pool
    // resource is still held, so the texture object must be the sole owner.
    cube.reset();
    video->kind = D3DTexture::kKindCube;
    video->width = video->height = 4;
    video->format = d3d::Format::A8R8G8B8;
    video->usage = d3d::kUsageRenderTarget;
    video->pool = d3d::Pool::Default;
    const std::string path = WritePicture("sky", 2, 2, {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030});
    D3DTexture* file = D3DTexture::Construct();
    ASSERT_EQ(file->CreateCubeTexFromFile(path.c_str()), S_OK);
    // Held to compare addresses after the reset: the managed texture has to be the same object,
    // not an equal one made again. A reference to a managed resource does not stand in the way of
    // a reset.
    const std::shared_ptr<d3d::BaseTexture> loaded = file->texture;

    ASSERT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    ASSERT_TRUE(video->texture);
    ASSERT_TRUE(video->texture->is_cube());
    // The cast is valid only because is_cube() was asserted just before.
    auto& restored = static_cast<d3d::CubeTexture&>(*video->texture);
    for (uint32_t face = 0; face < 6; ++face) {
        d3d::ArgbImage pixels;
        ASSERT_EQ(d3d::ReadSurfacePixels(
                      restored.GetCubeMapSurface(static_cast<d3d::CubeFace>(face), 0).get(), &pixels),
                  S_OK);
        EXPECT_EQ(pixels.pixels[5], 0xFF000000u | (0x200000u * (face + 1))) << "face " << face;
    }
    EXPECT_EQ(file->texture, loaded);
    video->Release();
    file->Release();
}

// Textures are restored in the order they were made, and the first failure ends the work. The
// second texture is therefore empty too, though nothing is wrong with it. Phase 1 is still called,
// with ok = 0, so a callback must check the flag before it makes its own resources again.
TEST_F(GraphicsTest, AFailedRestoreStopsTheRestoresAfterIt) {
    D3DTexture* first = nullptr;
    D3DTexture* second = nullptr;
    ASSERT_EQ(
        D3DTexture::New(4, 4, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8, d3d::Pool::Default, &first),
        S_OK);
    ASSERT_EQ(
        D3DTexture::New(4, 4, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8, d3d::Pool::Default, &second),
        S_OK);
    first->format = d3d::Format::Unknown;  // cannot be made again
    CallRecord rec;
    g_d3d_app->AddResetCallback(&Record, reinterpret_cast<uintptr_t>(&rec));
    LogCapture log;
    EXPECT_NE(g_d3d_app->Reset(nullptr), S_OK);
    EXPECT_FALSE(first->texture);
    EXPECT_FALSE(second->texture);
    EXPECT_EQ(rec.calls, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_GE(log.count_containing("D3DTexture::Restore"), 1u);
    // The next successful reset restores what was left.
    first->format = d3d::Format::A8R8G8B8;
    // Both textures kept their place in the registry while empty, which is what lets a later reset
    // pick them up.
    ASSERT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    EXPECT_TRUE(first->texture);
    EXPECT_TRUE(second->texture);
    first->Release();
    second->Release();
}

TEST_F(GraphicsTest, RestoreWithoutABackupFillsOpaqueBlack) {
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::New(4, 4, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8, d3d::Pool::Default, &t),
              S_OK);
    t->ColorFill(nullptr, 0xFFFFFFFF);
    // Dropped directly, without the release step that a reset goes through, so no copy of the
    // picture was saved. The white fill before it shows that the black found later was written by
    // Restore.
    t->texture.reset();
    ASSERT_EQ(t->Restore(), S_OK);
    d3d::ArgbImage pixels;
    ASSERT_EQ(d3d::ReadSurfacePixels(t->plain()->GetSurfaceLevel(0).get(), &pixels), S_OK);
    EXPECT_EQ(pixels.pixels[5], 0xFF000000u);
    t->Release();
}

// Setting a render target makes the device take a viewport of the target's size, and the helper
// reads that back into the record. Null stands for the back buffer.
TEST_F(GraphicsTest, RenderTargetHelperSwitchesAndReadsTheViewport) {
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::New(16, 8, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8, d3d::Pool::Default, &t),
              S_OK);
    ASSERT_EQ(D3D_SetRenderTarget(t), S_OK);
    EXPECT_EQ(g_d3d_app->viewport.width, 16u);
    EXPECT_EQ(g_d3d_app->viewport.height, 8u);
    ASSERT_EQ(D3D_SetRenderTarget(nullptr), S_OK);
    EXPECT_EQ(g_d3d_app->viewport.width, kWidth);
    // Released after the switch back, when the device no longer draws to it.
    t->Release();
}

// A plain TEST, so no fixture makes a device and the helpers have to fail by themselves. A failed
// New leaves the pointer null and no entry in the registry.
TEST(NoDevice, HelpersFailWithoutARecord) {
    ASSERT_FALSE(g_d3d_app);
    EXPECT_EQ(D3D_ColorFill(nullptr, 0), E_FAIL);
    EXPECT_EQ(D3D_SetTransform(d3d::ts::kWorld, d3d::Matrix::Identity()), E_FAIL);
    D3DTexture* t = nullptr;
    EXPECT_EQ(D3DTexture::New(4, 4, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t), E_FAIL);
    EXPECT_EQ(t, nullptr);
    EXPECT_TRUE(TextureRegistry().empty());
}

}  // namespace d3d_app_test
}  // namespace graphics_test
