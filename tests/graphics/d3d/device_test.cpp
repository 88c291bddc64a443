// Device lifecycle, the state copy, resources and image files.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "tests/graphics/d3d/device_fixture.h"
#include "tests/graphics/d3d/device_probe.h"

namespace d3d_test {
namespace device_test {

using d3d::kOk;

// SetUp names no back buffer format; the one used is read back from params_, which CreateDevice
// was given by pointer.
TEST_F(DeviceTest, CreationWritesBackTheParametersUsed) {
    EXPECT_EQ(params_.back_buffer_format, d3d::Format::X8R8G8B8);
    EXPECT_EQ(params_.back_buffer_width, kWidth);
    std::shared_ptr<d3d::Surface> bb;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, &bb), kOk);
    d3d::SurfaceDesc desc;
    bb->GetDesc(&desc);
    EXPECT_EQ(desc.width, kWidth);
    EXPECT_EQ(desc.height, kHeight);
    d3d::Viewport vp;
    device_->GetViewport(&vp);
    EXPECT_EQ(vp.width, kWidth);
    EXPECT_EQ(vp.height, kHeight);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), kOk);
}

TEST_F(DeviceTest, EveryStateReadsBackAndResetRestoresTheDefaults) {
    // Each value set here differs from the default checked after the reset, so a state that the
    // reset missed would show.
    ASSERT_EQ(device_->SetRenderState(d3d::rs::kAlphaRef, 77), kOk);
    ASSERT_EQ(device_->SetTextureStageState(3, d3d::tss::kColorOp, d3d::top::kAdd), kOk);
    ASSERT_EQ(device_->SetSamplerState(5, d3d::ss::kMaxAnisotropy, 8), kOk);
    d3d::Matrix world;
    d3d::MatrixTranslation(&world, 1, 2, 3);
    ASSERT_EQ(device_->SetTransform(d3d::ts::kWorld, world), kOk);
    uint32_t v = 0;
    device_->GetRenderState(d3d::rs::kAlphaRef, &v);
    EXPECT_EQ(v, 77u);
    device_->GetTextureStageState(3, d3d::tss::kColorOp, &v);
    EXPECT_EQ(v, d3d::top::kAdd);
    device_->GetSamplerState(5, d3d::ss::kMaxAnisotropy, &v);
    EXPECT_EQ(v, 8u);
    d3d::Matrix back;
    device_->GetTransform(d3d::ts::kWorld, &back);
    EXPECT_EQ(back, world);
    // kCount and kMaxStages are one past the last valid index; both are refused.
    EXPECT_EQ(device_->SetRenderState(d3d::rs::kCount, 1), d3d::kInvalidCall);
    EXPECT_EQ(device_->SetTextureStageState(d3d::kMaxStages, d3d::tss::kColorOp, 1), d3d::kInvalidCall);

    ASSERT_EQ(device_->Reset(&params_), kOk);
    device_->GetRenderState(d3d::rs::kAlphaRef, &v);
    EXPECT_EQ(v, 0u);
    device_->GetRenderState(d3d::rs::kSrcBlend, &v);
    EXPECT_EQ(v, d3d::blend::kOne);
    device_->GetRenderState(d3d::rs::kZEnable, &v);
    EXPECT_EQ(v, 1u);  // with a depth buffer
    // Stage 0 starts with modulate and stage 3 disabled, so the add set on stage 3 above must be
    // gone.
    device_->GetTextureStageState(0, d3d::tss::kColorOp, &v);
    EXPECT_EQ(v, d3d::top::kModulate);
    device_->GetTextureStageState(3, d3d::tss::kColorOp, &v);
    EXPECT_EQ(v, d3d::top::kDisable);
    device_->GetSamplerState(5, d3d::ss::kMaxAnisotropy, &v);
    EXPECT_EQ(v, 1u);
    device_->GetTransform(d3d::ts::kWorld, &back);
    EXPECT_TRUE(d3d::MatrixIsIdentity(back));
}

TEST_F(DeviceTest, LightsReadBackOnlyOnceSet) {
    d3d::Light light;
    // A light that was never set cannot be read, neither its values nor its enable state.
    EXPECT_EQ(device_->GetLight(0, &light), d3d::kInvalidCall);
    int32_t on = -1;
    EXPECT_EQ(device_->GetLightEnable(2, &on), d3d::kInvalidCall);
    light.type = d3d::LightType::Point;
    light.range = 50;
    ASSERT_EQ(device_->SetLight(2, light), kOk);
    d3d::Light back;
    ASSERT_EQ(device_->GetLight(2, &back), kOk);
    EXPECT_EQ(back.type, d3d::LightType::Point);
    EXPECT_EQ(back.range, 50.0f);
    // on still holds -1 from before, so the 0 below must come from this call: setting a light does
    // not turn it on.
    ASSERT_EQ(device_->GetLightEnable(2, &on), kOk);
    EXPECT_EQ(on, 0);
    // Enabling a light never set gives it the default one.
    ASSERT_EQ(device_->LightEnable(4, true), kOk);
    ASSERT_EQ(device_->GetLight(4, &back), kOk);
    EXPECT_EQ(back.type, d3d::LightType::Directional);
    EXPECT_EQ(back.diffuse.r, 1.0f);
}

TEST_F(DeviceTest, ResetFailsWhileADefaultPoolResourceIsHeld) {
    std::shared_ptr<d3d::Texture> managed, held;
    // Held through both resets: a managed resource does not stand in the way, unlike the
    // default-pool render target.
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &managed), kOk);
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8,
                                     d3d::Pool::Default, &held),
              kOk);
    device_->SetTexture(0, held);  // the device's own binding does not count
    EXPECT_EQ(device_->Reset(&params_), d3d::kInvalidCall);
    // The refused reset leaves the device waiting: it stays in the not-reset state until a reset
    // succeeds.
    EXPECT_EQ(device_->TestCooperativeLevel(), d3d::kDeviceNotReset);
    // Drops the test's own reference. The device's binding is the last one left, and Reset lets go
    // of it.
    held.reset();
    params_.back_buffer_width = 32;
    params_.back_buffer_height = 16;
    ASSERT_EQ(device_->Reset(&params_), kOk);
    EXPECT_EQ(device_->TestCooperativeLevel(), kOk);
    std::shared_ptr<d3d::Surface> bb;
    device_->GetBackBuffer(0, 0, &bb);
    EXPECT_EQ(bb->width(), 32u);
    EXPECT_EQ(bb->height(), 16u);
    std::shared_ptr<d3d::BaseTexture> bound;
    device_->GetTexture(0, &bound);
    EXPECT_FALSE(bound);
}

TEST_F(DeviceTest, LostDeviceRefusesResetUntilItCanBeReset) {
    // LoseDevice and RegainDevice set the device's state by hand: lost, then not reset. Only in
    // the second state does Reset get through, and it brings the device back to kOk.
    d3d::LoseDevice(*device_);
    EXPECT_EQ(device_->TestCooperativeLevel(), d3d::kDeviceLost);
    EXPECT_EQ(device_->Reset(&params_), d3d::kDeviceLost);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), d3d::kDeviceLost);
    d3d::RegainDevice(*device_);
    EXPECT_EQ(device_->TestCooperativeLevel(), d3d::kDeviceNotReset);
    EXPECT_EQ(device_->Reset(&params_), kOk);
    EXPECT_EQ(device_->TestCooperativeLevel(), kOk);
}

TEST_F(DeviceTest, TexturesAreLockableInTheirFormats) {
    struct Case {
        d3d::Format format;
        uint32_t written, read;  // ARGB in, ARGB after the format's precision
    };
    // A format with fewer bits keeps the high ones and repeats them on reading: in A4R4G4B4 0x80
    // becomes 8 and then 0x88, and 0xA0 becomes 0xAA. X8R8G8B8 stores no alpha and reads back as
    // opaque, and A8 stores no colour and reads it as 0.
    const Case cases[] = {
        {d3d::Format::A8R8G8B8, 0x80123456, 0x80123456}, {d3d::Format::X8R8G8B8, 0x00123456, 0xFF123456},
        {d3d::Format::A4R4G4B4, 0x80F0A050, 0x88FFAA55}, {d3d::Format::R5G6B5, 0xFFFF0000, 0xFFFF0000},
        {d3d::Format::A1R5G5B5, 0x00FFFFFF, 0x00FFFFFF}, {d3d::Format::A8, 0x7F000000, 0x7F000000},
        {d3d::Format::L8, 0xFF808080, 0xFF808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        for (d3d::Pool pool : {d3d::Pool::Managed, d3d::Pool::SystemMem}) {
            std::shared_ptr<d3d::Texture> t;
            ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, c.format, pool, &t), kOk);
            // The surface pointer returned by GetSurfaceLevel is a temporary that lives until the
            // whole call is done, so get() is good for that long.
            ASSERT_EQ(d3d::WriteSurfacePixels(t->GetSurfaceLevel(0).get(), nullptr,
                                              d3d::ArgbImage{2, 2, std::vector<uint32_t>(4, c.written)}),
                      kOk);
            d3d::ArgbImage back;
            ASSERT_EQ(d3d::ReadSurfacePixels(t->GetSurfaceLevel(0).get(), &back), kOk);
            EXPECT_TRUE(ColourNear(back.pixels[3], c.read, 0, true));
        }
    }
    std::shared_ptr<d3d::Texture> t;
    EXPECT_EQ(device_->CreateTexture(0, 4, 1, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t),
              d3d::kInvalidCall);
    // A render target must be in the default pool, so Managed is refused.
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8,
                                     d3d::Pool::Managed, &t),
              d3d::kInvalidCall);
    ASSERT_EQ(device_->CreateTexture(6, 3, 1, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t), kOk);
    d3d::LockedRect lr;
    // The texture is 6 wide, so a right edge of 7 reaches outside. The failed call must leave
    // level 0 unlocked, or the next lock would be refused as well.
    const d3d::Rect outside{0, 0, 7, 3};
    EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), d3d::kInvalidCall);
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), kOk);
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), d3d::kInvalidCall);  // already locked
    EXPECT_EQ(lr.pitch, 24);
    EXPECT_EQ(t->UnlockRect(0), kOk);
    EXPECT_EQ(t->UnlockRect(0), d3d::kInvalidCall);
}

TEST_F(DeviceTest, FullMipChainHalvesEachLevel) {
    std::shared_ptr<d3d::Texture> t;
    // A level count of 0 asks for the full chain: 8×2, 4×1, 2×1, 1×1. A side that has reached 1
    // stays 1.
    ASSERT_EQ(device_->CreateTexture(8, 2, 0, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t), kOk);
    ASSERT_EQ(t->level_count(), 4u);
    d3d::SurfaceDesc desc;
    t->GetLevelDesc(3, &desc);
    EXPECT_EQ(desc.width, 1u);
    EXPECT_EQ(desc.height, 1u);
}

TEST_F(DeviceTest, RefusedFormatsAreReportedByTheFormatCheck) {
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, d3d::DeviceType::Hal, d3d::Format::X8R8G8B8, 0,
                                      d3d::ResourceType::Texture, d3d::Format::A8R8G8B8),
              kOk);
    // The 24-bit format is not offered for textures, even before anything is refused by hand.
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, d3d::DeviceType::Hal, d3d::Format::X8R8G8B8, 0,
                                      d3d::ResourceType::Texture, d3d::Format::R8G8B8),
              d3d::kNotAvailable);
    // The same question that got kOk above must now get kNotAvailable; the device type check for
    // X8R8G8B8 still passes.
    d3d::RefuseFormats(*d3d_, {d3d::Format::A8R8G8B8});
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, d3d::DeviceType::Hal, d3d::Format::X8R8G8B8, 0,
                                      d3d::ResourceType::Texture, d3d::Format::A8R8G8B8),
              d3d::kNotAvailable);
    EXPECT_EQ(
        d3d_->CheckDeviceType(0, d3d::DeviceType::Hal, d3d::Format::X8R8G8B8, d3d::Format::X8R8G8B8, false),
        kOk);
    d3d::DisplayMode mode;
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), kOk);
    EXPECT_GT(mode.width, 0u);
    EXPECT_GE(d3d_->GetAdapterModeCount(0, mode.format), 1u);
}

// ---- image files ----------------------------------------------------------------------

std::vector<uint8_t> Png(uint32_t w, uint32_t h, int comp, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int n) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
        },
        &out, static_cast<int>(w), static_cast<int>(h), comp, pixels.data(), static_cast<int>(w) * comp);
    return out;
}

TEST(ImageFiles, InfoTellsPicturesWithAlphaFromOpaqueOnes) {
    d3d::ImageInfo info;
    // 3 * 2 pixels of 4 bytes make 24. The fourth channel is what makes the format A8R8G8B8; the
    // three-channel picture below gives X8R8G8B8.
    const auto rgba = Png(3, 2, 4, std::vector<uint8_t>(24, 0x80));
    ASSERT_EQ(d3d::GetImageInfoFromMemory(rgba.data(), rgba.size(), &info), kOk);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.format, d3d::Format::A8R8G8B8);
    EXPECT_EQ(info.file_format, d3d::ImageFileFormat::Png);
    const auto rgb = Png(3, 2, 3, std::vector<uint8_t>(18, 0x80));
    ASSERT_EQ(d3d::GetImageInfoFromMemory(rgb.data(), rgb.size(), &info), kOk);
    EXPECT_EQ(info.format, d3d::Format::X8R8G8B8);
    // Begins like a PNG but the rest of the signature is wrong, so the first bytes alone must not
    // decide.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
    EXPECT_EQ(d3d::GetImageInfoFromMemory(junk, sizeof junk, &info), d3d::kInvalidData);
    auto cut = rgba;
    // Half a file must fail rather than give back part of a picture.
    cut.resize(cut.size() / 2);
    d3d::ArgbImage image;
    EXPECT_EQ(d3d::DecodeImage(cut.data(), cut.size(), &image, &info), d3d::kInvalidData);
}

TEST(ImageFiles, OnlyTheGamesFormatsAreDecodedAndSizesMustFitTheFile) {
    // A true-colour TGA, 2×1, bottom row first: blue, then red.
    std::vector<uint8_t> tga(18, 0);
    // The 18-byte TGA header: byte 2 is the type, 2 for plain true colour; bytes 12 and 14 are the
    // low bytes of width and height; byte 16 is the bits per pixel.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 24;
    // TGA stores blue, green, red, so 255, 0, 0 is a blue pixel and decodes to 0xFF0000FF, with
    // alpha filled in as opaque.
    for (uint8_t b : {255, 0, 0, 0, 0, 255}) tga.push_back(b);
    d3d::ArgbImage image;
    d3d::ImageInfo info;
    ASSERT_EQ(d3d::DecodeImage(tga.data(), tga.size(), &image, &info), kOk);
    EXPECT_EQ(info.file_format, d3d::ImageFileFormat::Tga);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.pixels[0], 0xFF0000FFu);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A run-length TGA of 25 bytes whose header asks for 8224×13618 pixels.
    std::vector<uint8_t> huge_tga{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x20, 0x32, 0x35, 32, 0};
    // The header's low bytes come first: 0x20, 0x20 is 8224 and 0x32, 0x35 is 0x3532 = 13618,
    // about 112 million pixels. The 0xFF packet repeats one colour 128 times and the 0x80 packet
    // breaks off inside its colour, so the size must be weighed against the data that is there.
    for (uint8_t b : {0xFF, 1, 2, 3, 4, 0x80, 0}) huge_tga.push_back(b);
    std::vector<uint8_t> short_tga = tga;
    short_tga.pop_back();
    // A 2×2 PNG whose deflate data has no end: read on past it as zeros, it would
    // inflate without bound.
    const std::vector<uint8_t> endless_png{
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0x00, 0x00,
        0x00, 0x73, 0xd4, 0x9a, 0x16, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x64, 0x62,
        0x66, 0x61, 0x65, 0x60, 0x63, 0xe7, 0xe0, 0xe4, 0xe2, 0x06, 0x00, 0x01, 0x3b, 0x00, 0x43, 0xc2,
        0x5d, 0xd5, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // A 4-bit bitmap (left to the general decoder) whose rows are not in the file.
    const std::vector<uint8_t> huge_bmp{0x42, 0x4d, 0x92, 0x00, 0x7a, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x03,
                                        0x00, 0x00, 0x00, 0x3d, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00};
    // The first four are kinds the decoder does not take; the other four have data that does not
    // make the picture their header promises. The bitmap's rows alone would take 384 * 15616
    // bytes, nearly 6 MB.
    const Case cases[] = {
        {"portable pixmap", {'P', '6', '\n', '9', ' ', '9', '\n', '2', '5', '5'}},
        {"portable bitmap", {'P', '1', ' ', '8', ' ', '8', ' ', '0', '1', '0'}},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"Photoshop", {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 3}},
        {"huge TGA", huge_tga},
        {"TGA short of its pixels", short_tga},
        {"PNG whose picture data never ends", endless_png},
        {"BMP of 37 bytes asking for 768×15616 pixels of 4 bits", huge_bmp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(d3d::DecodeImage(c.bytes.data(), c.bytes.size(), &image, &info), d3d::kInvalidData);
        // Asking for the info must refuse them too, so a caller cannot size a buffer from a header
        // that the data does not back.
        EXPECT_EQ(d3d::GetImageInfoFromMemory(c.bytes.data(), c.bytes.size(), &info), d3d::kInvalidData);
    }
}

TEST(ImageFiles, BmpKeepsAlphaAndOpaquePictures) {
    const d3d::ArgbImage picture{
        3, 2, {0x00000000, 0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFFFFFFFF, 0x01020304}};
    // The same picture is written with and without alpha. Its pixels all differ and carry alpha
    // from 0 to 0xFF, so a swapped row or channel would show.
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha);
        const auto bmp = d3d::EncodeBmp(picture, alpha);
        d3d::ArgbImage back;
        d3d::ImageInfo info;
        ASSERT_EQ(d3d::DecodeImage(bmp.data(), bmp.size(), &back, &info), kOk);
        EXPECT_EQ(info.format, alpha ? d3d::Format::A8R8G8B8 : d3d::Format::X8R8G8B8);
        EXPECT_EQ(info.file_format, d3d::ImageFileFormat::Bmp);
        ASSERT_EQ(back.pixels.size(), picture.pixels.size());
        // Without alpha each pixel comes back opaque: 0x01020304 becomes 0xFF020304.
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            EXPECT_EQ(back.pixels[i], alpha ? picture.pixels[i] : (picture.pixels[i] | 0xFF000000u)) << i;
    }
    // A header that claims a picture wider than any texture is refused.
    auto bmp = d3d::EncodeBmp(picture, false);
    // The width is a little-endian number at offset 18, so byte 20 is its third: 3 becomes
    // 0xFF0003, over 16 million.
    bmp[20] = 0xFF;
    d3d::ArgbImage back;
    EXPECT_NE(d3d::DecodeImage(bmp.data(), bmp.size(), &back, nullptr), kOk);
}

TEST_F(DeviceTest, TextureFromFileScalesWithTheFilterAndKeepsTheImageInfo) {
    // 4×2: left half red, right half blue.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            rgb.push_back(x < 2 ? 255 : 0);
            rgb.push_back(0);
            rgb.push_back(x < 2 ? 0 : 255);
        }
    const auto png = Png(4, 2, 3, rgb);
    std::shared_ptr<d3d::Texture> t;
    d3d::ImageInfo info;
    // Each pixel of the 2×1 result averages a 2×2 block of a single colour, so the colours stay
    // pure. Format Unknown takes the format from the picture, X8R8G8B8 as it has no alpha.
    ASSERT_EQ(d3d::CreateTextureFromMemoryEx(device_.get(), png.data(), png.size(), 2, 1, 1, 0,
                                             d3d::Format::Unknown, d3d::Pool::Managed,
                                             d3d::imgfilter::kLinear, d3d::imgfilter::kDefault, 0, &info, &t),
              kOk);
    // The info describes the file, 4 wide, and not the texture, which is 2 wide.
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(t->format(), d3d::Format::X8R8G8B8);
    d3d::ArgbImage back;
    ASSERT_EQ(d3d::ReadSurfacePixels(t->GetSurfaceLevel(0).get(), &back), kOk);
    EXPECT_EQ(back.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(back.pixels[1], 0xFF0000FFu);
    // Default sizes round up to powers of two; "non-power-of-two" keeps them.
    ASSERT_EQ(
        d3d::CreateTextureFromMemoryEx(device_.get(), png.data(), png.size(), d3d::kDefaultNonPow2,
                                       d3d::kDefaultNonPow2, 1, 0, d3d::Format::Unknown, d3d::Pool::Managed,
                                       d3d::imgfilter::kNone, d3d::imgfilter::kNone, 0, nullptr, &t),
        kOk);
    EXPECT_EQ(t->width(), 4u);
    EXPECT_EQ(t->height(), 2u);
    // 3 * 3 pixels of 3 bytes. kDefaultSize rounds the side of 3 up to 4.
    const auto odd = Png(3, 3, 3, std::vector<uint8_t>(27, 9));
    ASSERT_EQ(
        d3d::CreateTextureFromMemoryEx(device_.get(), odd.data(), odd.size(), d3d::kDefaultSize,
                                       d3d::kDefaultSize, 1, 0, d3d::Format::Unknown, d3d::Pool::Managed,
                                       d3d::imgfilter::kNone, d3d::imgfilter::kNone, 0, nullptr, &t),
        kOk);
    EXPECT_EQ(t->width(), 4u);
}

TEST_F(DeviceTest, SavedSurfaceReadsBackAsTheSamePicture) {
    device_->Clear(0, nullptr, d3d::kClearTarget, 0xFF336699, 1.0f, 0);
    std::shared_ptr<d3d::Surface> bb;
    device_->GetBackBuffer(0, 0, &bb);
    for (auto format : {d3d::ImageFileFormat::Png, d3d::ImageFileFormat::Bmp}) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(d3d::SaveSurfaceToMemory(&bytes, format, bb.get(), nullptr), kOk);
        d3d::ArgbImage back;
        ASSERT_EQ(d3d::DecodeImage(bytes.data(), bytes.size(), &back, nullptr), kOk);
        EXPECT_EQ(back.width, kWidth);
        // Index 100 is x = 36, y = 1 on a 64-pixel row; the clear gave every pixel this colour.
        EXPECT_EQ(back.pixels[100], 0xFF336699u);
    }
}

// Each memory kind takes the figures that describe it; kinds the driver says nothing
// about are unknown, and a missing figure is 0 rather than a guess.
TEST(VideoMemory, KindsTakeTheDriversFigures) {
    d3d::driver_memory_t nvx;
    nvx.dedicated_kib = 4096;
    nvx.total_available_kib = 6144;
    nvx.current_available_kib = 1024;
    d3d::driver_memory_t ati;
    // Slot 0 feeds the video and local figures, slot 2 the non-local ones. There is no total here,
    // so totals come out as 0.
    ati.texture_free_kib[0] = 3000;
    ati.texture_free_kib[2] = 500;
    const d3d::driver_memory_t none;
    struct Case {
        const char* what;
        const d3d::driver_memory_t* driver;
        uint32_t caps;
        bool known;
        uint64_t total_kib, free_kib;
    };
    // From the first driver, the non-local total is 6144 - 4096 = 2048. Free video memory adds
    // that to the 1024 currently available: 3072. How much of the non-local part is free is not
    // reported, hence 0.
    const Case cases[] = {
        {"nvx video", &nvx, d3d::kVideoMemoryVideo, true, 6144, 3072},
        {"nvx texture", &nvx, d3d::kVideoMemoryTexture, true, 6144, 3072},
        {"nvx local", &nvx, d3d::kVideoMemoryLocal, true, 4096, 1024},
        {"nvx non-local", &nvx, d3d::kVideoMemoryNonLocal, true, 2048, 0},
        {"ati video", &ati, d3d::kVideoMemoryVideo, true, 0, 3000},
        {"ati local", &ati, d3d::kVideoMemoryLocal, true, 0, 3000},
        {"ati non-local", &ati, d3d::kVideoMemoryNonLocal, true, 0, 500},
        {"nothing", &none, d3d::kVideoMemoryVideo, false, 0, 0},
        {"nothing non-local", &none, d3d::kVideoMemoryNonLocal, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The 7s are overwritten in every case, so 0 is written even when the result is false.
        uint64_t total = 7, free = 7;
        EXPECT_EQ(d3d::VideoMemoryFromDriver(c.caps, *c.driver, &total, &free), c.known) << c.what;
        // The driver figures are in KiB and the call gives bytes; << 10 multiplies by 1024.
        EXPECT_EQ(total, c.total_kib << 10) << c.what;
        EXPECT_EQ(free, c.free_kib << 10) << c.what;
    }
}

}  // namespace device_test
}  // namespace d3d_test
