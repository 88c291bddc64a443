// File textures through the file ids and the image cache: sharing, reduction,
// format fallbacks, undecodable files, and the image-file cache itself.
#include <gtest/gtest.h>

#include "graphics/image_cache.h"
#include "graphics/settings.h"
#include "olib/file_ids.h"
#include "tests/graphics/d3d/device_probe.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/image_cache_probe.h"

namespace graphics_test {
namespace texture_test {

// Red grows by 8 per column and green by 8 per row, so pixel (3, 2) is 0xFF181000 and a shifted or
// swapped pixel shows up. Sides must stay within 32, since a larger coordinate times 8 no longer
// fits its channel.
std::vector<uint32_t> Gradient(uint32_t w, uint32_t h) {
    std::vector<uint32_t> p(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) p[size_t{y} * w + x] = 0xFF000000u | (x * 8) << 16 | (y * 8) << 8;
    return p;
}

TEST(ImageCacheFlag, DefaultIsOnFromOneGibibyte) {
    using quenlow::graphic::settings::image_cache_flag_for;
    const uint64_t gib = uint64_t{1} << 30;
    // The first member picks which total counts. The second case fills the 32-bit total and still
    // expects 0, because one byte is missing from the 64-bit one; the last case has a large 64-bit
    // total that must be ignored. 0x40000000 is exactly one GiB.
    struct case_t {
        bool has_64;
        uint64_t total_64;
        uint32_t total_32;
        int32_t expected;
    } cases[] = {{true, gib, 0, 1},
                 {true, gib - 1, 0xFFFFFFFFu, 0},
                 {true, 5 * gib, 0, 1},
                 {false, 0, 0x40000000u, 1},
                 {false, 5 * gib, 0x3FFFFFFFu, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(image_cache_flag_for(c.has_64, c.total_64, c.total_32), c.expected) << c.total_64;
}

TEST_F(GraphicsTest, FileTexturesAreSharedByPathWithoutRegardToCase) {
    const std::string path = WritePicture("Face", 4, 4, Gradient(4, 4));
    EXPECT_NE(path.find("bmp"), std::string::npos);
    D3DTexture* a = nullptr;
    D3DTexture* b = nullptr;
    D3DTexture* c = nullptr;
    ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &a),
              S_OK);
    std::string upper = path;
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_EQ(D3DTexture::NewFromFile(upper.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &b),
              S_OK);
    // The second load returns the same object with one more reference, so it takes two releases to
    // free it.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refcount, 2);
    EXPECT_EQ(a->name, "Face.png");
    // The private-copy option makes a new object although the path is already loaded, and leaves
    // the count of the shared one alone, as the releases below show.
    ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), D3DTexture::kOptionPrivateCopy, 0, d3d::Format::Unknown,
                                      d3d::Pool::Managed, &c),
              S_OK);
    EXPECT_NE(c, a);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(a->Release(), 0);
    // The private copy is still found by path once the shared one has gone.
    EXPECT_EQ(D3DTexture::Find(path.c_str(), true, d3d::Format::Unknown), c);
    // One release is enough to make the texture vanish from the search, so the Find above took no
    // reference of its own.
    c->Release();
    EXPECT_EQ(D3DTexture::Find(path.c_str(), true, d3d::Format::Unknown), nullptr);
}

// "\x83\x41" and "\x83\x61" are two katakana whose trail bytes read as 'A' and 'a': the
// pictures they name are two, and so are their textures.
TEST_F(GraphicsTest, FileTexturesOfNamesDifferingInATrailByteAreNotShared) {
    const auto red = Png(2, 2, std::vector<uint32_t>(4, 0xFFFF0000u), true);
    const auto blue = Png(2, 2, std::vector<uint32_t>(4, 0xFF0000FFu), true);
    // The files are created under their Unicode names and asked for below by the Shift-JIS bytes
    // of the same characters. Two colours are used so that the files differ in content as well as
    // in name.
    sandbox_.WriteFile("program/bmp/\u30a2.png", std::string(red.begin(), red.end()));
    sandbox_.WriteFile("program/bmp/\u30c2.png", std::string(blue.begin(), blue.end()));
    const std::string first = GetDataPathA(g_data_file_table, 18, "\x83\x41");
    const std::string second = GetDataPathA(g_data_file_table, 18, "\x83\x61");
    D3DTexture* a = nullptr;
    D3DTexture* b = nullptr;
    ASSERT_EQ(D3DTexture::NewFromFile(first.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &a),
              S_OK);
    ASSERT_EQ(D3DTexture::NewFromFile(second.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &b),
              S_OK);
    // Lowering the path byte by byte would turn 0x41 into 0x61, make both paths equal and hand out
    // the first texture twice with a count of 2.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->refcount, 1);
    EXPECT_TRUE(a->texture && b->texture);
    EXPECT_EQ(D3DTexture::Find(second.c_str(), true, d3d::Format::Unknown), b);
    a->Release();
    b->Release();
}

TEST_F(GraphicsTest, EmptyTexturesAreNeverFoundBySearchesThatSkipThem) {
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::New(4, 4, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t), S_OK);
    // New takes no path, so it is set by hand. The texture then has a name to be found by, but no
    // picture was ever loaded into it.
    t->path = "bmp\\x.png";
    // With true the search passes over such a texture; with false it finds it, again without
    // regard to case. Format Unknown matches whatever format the texture has, while a definite
    // format must be equal.
    EXPECT_EQ(D3DTexture::Find("BMP\\X.PNG", true, d3d::Format::Unknown), nullptr);
    EXPECT_EQ(D3DTexture::Find("BMP\\X.PNG", false, d3d::Format::Unknown), t);
    EXPECT_EQ(D3DTexture::Find("BMP\\X.PNG", false, d3d::Format::R5G6B5), nullptr);
    t->Release();
}

TEST_F(GraphicsTest, ReductionHalvesTheTextureAndSourceRectanglesStayInImagePixels) {
    const std::string path = WritePicture("big", 16, 16, Gradient(16, 16));
    // A global setting read during the load. It goes back to 1 straight after, so that the drawing
    // below and later loads are not affected.
    texture_reduction = 2;
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t),
              S_OK);
    texture_reduction = 1;
    // 16 pixels halved give 8 texels, while image_width keeps the size of the file. Callers can
    // therefore go on giving source rectangles in pixels of the original picture.
    EXPECT_EQ(t->width, 8u);
    EXPECT_EQ(t->image_width, 16u);
    EXPECT_EQ(t->content_width, 8u);
    EXPECT_EQ(t->load_filter, 3u);
    // The whole image as source maps onto the whole reduced texture: 8 texels on 8 pixels.
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    Prepare2D();
    const RectF source{0, 0, 16, 16};
    ASSERT_EQ(D3DTexture::DrawRectF(t, {4, 4, 12, 12}, &source, 0xFFFFFFFF, 0), S_OK);
    // The expected colours are read back from the texture itself, because the reduction has mixed
    // neighbouring pixels and the gradient's own values no longer apply.
    d3d::ArgbImage texels;
    ASSERT_EQ(d3d::ReadSurfacePixels(t->plain()->GetSurfaceLevel(0).get(), &texels), S_OK);
    const auto image = BackBuffer();
    // Walking the diagonal catches an offset in either direction, as the gradient changes along
    // both axes.
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(At(image, 4 + i, 4 + i), At(texels, i, i)) << i;
    }
    // One pixel left of the target and one at its right edge: column 12 is already outside the
    // rectangle from 4 to 12.
    EXPECT_EQ(At(image, 3, 4), 0xFF000000u);
    EXPECT_EQ(At(image, 12, 11), 0xFF000000u);
    t->Release();
}

TEST_F(GraphicsTest, DrawRectRotatesAboutTheDestinationCentre) {
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::New(4, 2, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &t), S_OK);
    ASSERT_EQ(d3d::WriteSurfacePixels(t->plain()->GetSurfaceLevel(0).get(), nullptr,
                                      d3d::ArgbImage{4, 2, std::vector<uint32_t>(8, 0xFFFF0000)}),
              S_OK);
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF000000, 1.0f, 0);
    Prepare2D();
    // A 20 × 4 bar turned by 90° stands 4 wide and 20 high around (30, 20).
    ASSERT_EQ(D3DTexture::DrawRect(t, {20, 18, 40, 22}, nullptr, 0xFFFFFFFF, d3d::kPi / 2), S_OK);
    const auto image = BackBuffer();
    // Turned, the bar covers x from 28 to 32 and y from 10 to 30. The first two points lie inside
    // it but outside the unturned bar; the third, (22, 20), is the other way round. A missing
    // rotation thus fails all three.
    EXPECT_EQ(At(image, 30, 12), 0xFFFF0000u);
    EXPECT_EQ(At(image, 30, 27), 0xFFFF0000u);
    EXPECT_EQ(At(image, 22, 20), 0xFF000000u);
    t->Release();
}

TEST_F(GraphicsTest, RefusedFormatsFallBackAlongTheChain) {
    // The half-transparent pixels make a format with alpha the first choice.
    const std::string path = WritePicture("alpha", 2, 2, {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF});
    struct Case {
        std::set<d3d::Format> refused;
        d3d::Format expected;  // Unknown: the load fails
    };
    // Each case refuses one format more than the one before, which uncovers the next step of the
    // chain. Alpha is given up late: the 4-bit format with alpha comes before the 8-bit one
    // without it.
    const Case cases[] = {
        {{}, d3d::Format::A8R8G8B8},
        {{d3d::Format::A8R8G8B8}, d3d::Format::A4R4G4B4},
        {{d3d::Format::A8R8G8B8, d3d::Format::A4R4G4B4}, d3d::Format::X8R8G8B8},
        {{d3d::Format::A8R8G8B8, d3d::Format::A4R4G4B4, d3d::Format::X8R8G8B8}, d3d::Format::R5G6B5},
        {{d3d::Format::A8R8G8B8, d3d::Format::A4R4G4B4, d3d::Format::X8R8G8B8, d3d::Format::R5G6B5},
         d3d::Format::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused.size());
        // Sets the refused formats for this round; the private copy below makes sure the file is
        // loaded anew under them.
        d3d::RefuseFormats(*g_d3d_app->direct3d, c.refused);
        D3DTexture* t = nullptr;
        LogCapture log;
        // The file was read, so the call reports success even when no format fits.
        ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), D3DTexture::kOptionPrivateCopy, 0,
                                          d3d::Format::Unknown, d3d::Pool::Managed, &t),
                  S_OK);
        // With no format left the object exists without a device texture, and one log line tells
        // of it. Callers must look at the texture member, not just at the result.
        if (c.expected == d3d::Format::Unknown) {
            EXPECT_FALSE(t->texture);
            EXPECT_EQ(log.count_containing("D3DTexture::Create(memory)"), 1u);
        } else {
            ASSERT_TRUE(t->texture);
            EXPECT_EQ(t->format, c.expected);
        }
        t->Release();
    }
    // An empty set lifts the refusals again.
    d3d::RefuseFormats(*g_d3d_app->direct3d, {});
}

TEST_F(GraphicsTest, UndecodableFilesGiveATextureWithoutDeviceTexture) {
    // The file starts like a PNG but cannot be decoded. It can be read, though, and that is what
    // the result of the load reports.
    sandbox_.WriteFile("program/bmp/broken.png", "\x89PNG not really");
    const std::string path = GetDataPathA(g_data_file_table, 18, "broken");
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t),
              S_OK);
    EXPECT_FALSE(t->texture);
    t->Release();
    // A missing file fails.
    const std::string missing = GetDataPathA(g_data_file_table, 18, "missing");
    // Here t still holds the pointer released above, so the null check below proves that a failed
    // load clears its output.
    EXPECT_EQ(D3DTexture::NewFromFile(missing.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t),
              E_FAIL);
    EXPECT_EQ(t, nullptr);
}

TEST_F(GraphicsTest, FileIdFallsBackToJpegWhenThePngIsMissing) {
    // PNG bytes are stored under a .jpg name, which works because the decoder goes by the content
    // and not by the extension.
    const auto png = Png(2, 2, Gradient(2, 2), false);
    sandbox_.WriteFile("program/bmp/photo.jpg", std::string(png.begin(), png.end()));
    const std::string path = GetDataPathA(g_data_file_table, 18, "photo");
    // The path lookup itself looks for files: only photo.jpg exists, so the name it returns ends
    // in .jpg.
    EXPECT_NE(path.find(".jpg"), std::string::npos);
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t),
              S_OK);
    EXPECT_TRUE(t->texture);
    // The picture was written with false as its last argument and loads in a format without alpha,
    // unlike the one in the fallback test.
    EXPECT_EQ(t->format, d3d::Format::X8R8G8B8);
    t->Release();
}

// ---- the image-file cache ----------------------------------------------------------------------

TEST_F(GraphicsTest, CacheKeepsOneEntryPerPathWithoutRegardToCase) {
    const std::string path = WritePicture("cached", 4, 4, Gradient(4, 4));
    ImageBytes a, b;
    LoadImageFileCached(&a, path.c_str());
    ASSERT_TRUE(a.data);
    EXPECT_EQ(ImageCacheEntryCount(), 1u);
    std::string upper = path;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The key is compared without regard to case, so the second spelling is a hit and a second
    // entry must not appear.
    LoadImageFileCached(&b, upper.c_str());
    EXPECT_EQ(ImageCacheEntryCount(), 1u);
    EXPECT_EQ(a.data, b.data);  // the same block
    EXPECT_EQ(a.data[0], 'B');  // held as a BMP
    // With one entry, the total is exactly the size of the block handed out, that is of the BMP
    // and not of the PNG on disk.
    EXPECT_EQ(ImageCacheTotalBytes(), static_cast<int32_t>(a.size));
    // Re-encoded pictures decode to the same pixels.
    d3d::ArgbImage image;
    ASSERT_EQ(d3d::DecodeImage(a.data, a.size, &image, nullptr), S_OK);
    EXPECT_EQ(image.pixels, Gradient(4, 4));
    ClearImageFileCache();
    EXPECT_EQ(ImageCacheEntryCount(), 0u);
    EXPECT_EQ(ImageCacheTotalBytes(), 0);
    // A holder keeps its block after the cache let it go.
    EXPECT_EQ(a.data[0], 'B');
}

TEST_F(GraphicsTest, CorruptPicturesAreHandedOutRawAndNotCached) {
    // The signature is complete this time, but what follows is not a picture.
    sandbox_.WriteFile("program/bmp/corrupt.png", "\x89PNG\r\n\x1a\n broken");
    const std::string path = GetDataPathA(g_data_file_table, 18, "corrupt");
    ImageBytes bytes;
    LoadImageFileCached(&bytes, path.c_str());
    ASSERT_TRUE(bytes.data);
    // The second byte of the PNG signature shows that the bytes come as they are in the file. The
    // empty block shows that they do not belong to the cache.
    EXPECT_EQ(bytes.data[1], 'P');
    EXPECT_FALSE(bytes.block);
    EXPECT_EQ(ImageCacheEntryCount(), 0u);
}

TEST_F(GraphicsTest, CacheSwitchAndBypassKeepLoadsOut) {
    const std::string path = WritePicture("switch", 2, 2, Gradient(2, 2));
    // First the setting is off, then it is on with the bypass set, and both times the count must
    // stay at 0. The private copies force a real load every time.
    quenlow::graphic::settings::enable_image_cache = 0;
    D3DTexture* t = nullptr;
    ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), D3DTexture::kOptionPrivateCopy, 0, d3d::Format::Unknown,
                                      d3d::Pool::Managed, &t),
              S_OK);
    t->Release();
    EXPECT_EQ(ImageCacheEntryCount(), 0u);
    quenlow::graphic::settings::enable_image_cache = 1;
    image_cache_bypass = 1;
    ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), D3DTexture::kOptionPrivateCopy, 0, d3d::Format::Unknown,
                                      d3d::Pool::Managed, &t),
              S_OK);
    t->Release();
    image_cache_bypass = 0;
    EXPECT_EQ(ImageCacheEntryCount(), 0u);
    // The same path with both switches back to normal does enter the cache, which proves that the
    // zero counts above came from the switches.
    ASSERT_EQ(D3DTexture::NewFromFile(path.c_str(), D3DTexture::kOptionPrivateCopy, 0, d3d::Format::Unknown,
                                      d3d::Pool::Managed, &t),
              S_OK);
    t->Release();
    EXPECT_EQ(ImageCacheEntryCount(), 1u);
}

TEST_F(GraphicsTest, CacheDropsTheLeastRecentlyUsedPictureFirst) {
    const std::string p1 = WritePicture("one", 8, 8, Gradient(8, 8));
    const std::string p2 = WritePicture("two", 8, 8, Gradient(8, 8));
    const std::string p3 = WritePicture("three", 8, 8, Gradient(8, 8));
    ImageBytes bytes;
    LoadImageFileCached(&bytes, p1.c_str());
    // The three pictures have the same size and content, so the stored size of the first serves as
    // the unit for the budget: room for exactly two entries.
    const int32_t one = static_cast<int32_t>(bytes.size);
    // The call returns the former budget, which is put back at the end because it outlives this
    // test.
    const int32_t saved = SetImageCacheBudget(one * 2);
    LoadImageFileCached(&bytes, p2.c_str());
    LoadImageFileCached(&bytes, p1.c_str());  // one is now the most recent
    LoadImageFileCached(&bytes, p3.c_str());  // two goes
    EXPECT_EQ(ImageCacheEntryCount(), 2u);
    EXPECT_EQ(ImageCacheTotalBytes(), one * 2);
    LoadImageFileCached(&bytes, p1.c_str());
    EXPECT_EQ(ImageCacheEntryCount(), 2u);  // still there: a hit
    // A picture larger than the whole budget empties the cache and is still kept.
    SetImageCacheBudget(one / 2);
    const std::string p4 = WritePicture("four", 8, 8, Gradient(8, 8));
    LoadImageFileCached(&bytes, p4.c_str());
    EXPECT_EQ(ImageCacheEntryCount(), 1u);
    EXPECT_EQ(ImageCacheTotalBytes(), one);
    SetImageCacheBudget(saved);
}

TEST(ImageCacheBudget, FollowsMemoryAndAddressSpace) {
    constexpr uint64_t GiB = uint64_t{1} << 30;
    // The first argument is the memory, the second the address space. 1 GiB gives 128 MiB and 2
    // GiB give 256. With 8 GiB the result stops at 512 MiB in a 4 GiB address space and at 256 MiB
    // in one of 2 GiB. A memory size of 0 still yields 128 MiB.
    EXPECT_EQ(ImageCacheBudgetFor(1 * GiB, 4 * GiB), 128 << 20);
    EXPECT_EQ(ImageCacheBudgetFor(2 * GiB, 2 * GiB), 256 << 20);
    EXPECT_EQ(ImageCacheBudgetFor(8 * GiB, 4 * GiB), 512 << 20);
    EXPECT_EQ(ImageCacheBudgetFor(8 * GiB, 2 * GiB), 256 << 20);
    EXPECT_EQ(ImageCacheBudgetFor(0, 4 * GiB), 128 << 20);
}

TEST(ImageCacheKey, LowersAsciiOnlyOutsideShiftJisCharacters) {
    // 0x83 0x41 is a katakana whose trail byte is 'A': it must stay.
    EXPECT_EQ(ImageCacheKey("BMP\\\x83\x41Z.PNG"), "bmp\\\x83\x41z.png");
}

}  // namespace texture_test
}  // namespace graphics_test
