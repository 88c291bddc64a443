// Save thumbnails: the comment block inside the bitmap, its checks, renumbering and
// the plain caption text.
#include "system/save_thumbnails.h"

#include <gtest/gtest.h>

#include <cstring>

#include "olib/checksum.h"
#include "olib/text_convert.h"
#include "platform/d3d/image.h"
#include "tests/system/save_fixture.h"

namespace save_thumbnails_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

// Writes a small bitmap with a 132-byte comment block between its 54 bytes of headers and its
// pixels, then reads, damages and renumbers it through files in the save folder. The block carries
// the slot number, a flag, the caption and a CRC, so a picture is accepted only for the slot it
// was written for and only while the block is unchanged. Separate tables cover the order of
// texture formats and the removal of mark-up from captions.
uint32_t U32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::string ShiftJis(const char* utf8) {
    return ToMultiByte(ToWide(utf8, -1, CP_UTF8), CP_THREAD_ACP);
}

// A small 24-bit picture as the device writes it.
std::vector<uint8_t> Picture() {
    // Four pixels of three bytes make a 12-byte row, which needs no padding to reach the multiple
    // of four a bitmap demands. The file is 54 + 3 * 12 = 90 bytes.
    platform::d3d::ArgbImage image;
    image.width = 4;
    image.height = 3;
    image.pixels.assign(12, 0xFF336699u);
    return platform::d3d::EncodeBmp(image, false);
}

class SaveThumbnailsTest : public SaveFolderTest {
protected:
    // A failed ASSERT here leaves just this helper, and the calling test runs on.
    void WritePicture(int32_t slot, const char* caption, uint32_t flag = 1) {
        const std::vector<uint8_t> bmp = Picture();
        ASSERT_TRUE(sys::WriteSnapshotBmp(sys::SlotFilePath(slot, L".bmp"), slot, caption, bmp.data(),
                                          bmp.size(), flag));
    }
    // Parses the file of the slot as if it belonged to that slot, so the number picks the file
    // name and is also the one the block must carry. The content is handed out even when the parse
    // fails.
    bool Readable(int32_t slot, sys::ThumbnailContent* out = nullptr) {
        // The span below points into this string, so it must stay alive until the parse is done.
        const std::string file = SaveFile(NameOf(slot));
        sys::ThumbnailContent content;
        const bool ok = sys::ParseThumbnail(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()), slot,
            content);
        if (out != nullptr) *out = content;
        return ok;
    }
    static std::string NameOf(int32_t slot) {
        char name[32];
        std::snprintf(name, sizeof name, "save%03d.bmp", slot + 1);
        return name;
    }
};

TEST_F(SaveThumbnailsTest, TheCommentBlockSitsBeforeThePixelData) {
    const std::vector<uint8_t> bmp = Picture();
    WritePicture(7, "ABC");
    const std::string file = SaveFile("save008.bmp");
    ASSERT_EQ(file.size(), bmp.size() + 132);
    // Offset 10 of a bitmap holds where the pixels start and offset 2 the file size. Both must
    // grow by the 132 inserted bytes, or other readers would take the block for pixels.
    EXPECT_EQ(U32At(file, 10), 186u);  // 54 + 132
    EXPECT_EQ(U32At(file, 2), U32At(std::string(bmp.begin(), bmp.end()), 2) + 132);
    EXPECT_EQ(file.substr(54, 4), "VRNX");
    EXPECT_EQ(U32At(file, 58), 132u);
    EXPECT_EQ(U32At(file, 62), 2u);
    // The block stores the slot counted from zero, 7, although the file is named 008.
    EXPECT_EQ(U32At(file, 66), 7u);
    EXPECT_EQ(U32At(file, 70), 1u);
    EXPECT_EQ(file.substr(74, 4), std::string("ABC\0", 4));
    // The CRC covers the first 128 bytes of the block and fills the last four, giving 132.
    EXPECT_EQ(U32At(file, 54 + 128), Crc32Of128(file.data() + 54));
    // The pixels follow unchanged.
    EXPECT_EQ(file.substr(186), std::string(bmp.begin() + 54, bmp.end()));

    sys::ThumbnailContent content;
    ASSERT_TRUE(Readable(7, &content));
    // Reading takes the block out again and sets the header fields back, so the bitmap equals the
    // one passed in byte for byte.
    EXPECT_EQ(content.bitmap, bmp);
    EXPECT_EQ(content.caption, "ABC");
    EXPECT_EQ(content.flag, 1u);
}

TEST_F(SaveThumbnailsTest, ALongCaptionKeepsItsFirst106Bytes) {
    const std::string caption(200, 'c');
    WritePicture(2, caption.c_str());
    const std::string file = SaveFile("save003.bmp");
    // The caption field runs from 74 to 182, where the CRC begins. Of its 108 bytes at most 106
    // are text, so it always ends in zeros.
    EXPECT_EQ(file.substr(74, 108), std::string(106, 'c') + std::string(2, '\0'));
    sys::ThumbnailContent content;
    ASSERT_TRUE(Readable(2, &content));
    EXPECT_EQ(content.caption, std::string(106, 'c'));
}

TEST_F(SaveThumbnailsTest, AChangedOrStrayPictureReadsAbsent) {
    WritePicture(3, "caption");
    EXPECT_TRUE(Readable(3));
    // Copied by hand to slot 4: the slot number does not match.
    WriteSaveFile("save005.bmp", SaveFile("save004.bmp"));
    EXPECT_FALSE(Readable(4));
    // One caption byte changed without a new CRC.
    std::string file = SaveFile("save004.bmp");
    // Offset 80 is 74 + 6, the last letter of "caption"; flipping a bit is sure to change it.
    file[80] ^= 1;
    WriteSaveFile("save004.bmp", file);
    EXPECT_FALSE(Readable(3));
    // Too short to hold the block where the headers say.
    WriteSaveFile("save004.bmp", SaveFile("save004.bmp").substr(0, 150));
    // The headers put the pixels at 186, but the file now ends at 150, inside the block.
    EXPECT_FALSE(Readable(3));
    std::string caption = "x";
    uint32_t flag = 9;
    // An unreadable picture gives 1 and clears the caption but leaves the flag as the caller set
    // it.
    EXPECT_EQ(sys::ReadSlotThumbnail(3, nullptr, &flag, &caption), 1);
    EXPECT_TRUE(caption.empty());
    EXPECT_EQ(flag, 9u);
}

TEST_F(SaveThumbnailsTest, WritingWithoutAPictureDeletesTheOldOne) {
    WritePicture(5, "old");
    EXPECT_EQ(sys::WriteSlotThumbnail(5, nullptr, 0, "new"), 2);
    EXPECT_FALSE(SaveExists("save006.bmp"));
    const std::vector<uint8_t> bmp = Picture();
    // Written anew, since the call above removed the file.
    WritePicture(5, "old");
    // 54 bytes are headers with no pixels. The write fails and still deletes the old picture, so
    // no outdated one stays beside a newer save.
    EXPECT_FALSE(sys::WriteSnapshotBmp(sys::SlotFilePath(5, L".bmp"), 5, "new", bmp.data(), 54, 0));
    EXPECT_FALSE(SaveExists("save006.bmp"));
    // Deleting succeeds even though the file is already gone.
    EXPECT_TRUE(sys::DeleteSlotThumbnail(5));
}

TEST_F(SaveThumbnailsTest, RenumberingRestampsOrDropsThePicture) {
    WritePicture(3, "three");
    // The work slot keeps its number, 112, in the file name. Its copy still carries slot 3 in the
    // block.
    WriteSaveFile("save112.snap.wrk", SaveFile("save004.bmp"));
    const std::wstring work = sys::SlotFilePath(sys::kWorkSlot, L".snap.wrk");
    // The new slot comes first, then the one the block must now hold. Reading it as slot 9 below
    // works only if both the number and the CRC were rewritten.
    ASSERT_TRUE(sys::RenumberThumbnail(work, 9, 3));
    WriteSaveFile("save010.bmp", SaveFile("save112.snap.wrk"));
    sys::ThumbnailContent content;
    ASSERT_TRUE(Readable(9, &content));
    EXPECT_EQ(content.caption, "three");

    // Not the picture of the slot it claims to come from: dropped.
    EXPECT_TRUE(sys::RenumberThumbnail(work, 4, 3));
    // The block says 9 since the first renumbering, not 3. Dropping the file counts as success.
    EXPECT_FALSE(SaveExists("save112.snap.wrk"));
    // Missing: nothing to do. Too short to be a bitmap: a failure.
    EXPECT_TRUE(sys::RenumberThumbnail(work, 4, 3));
    WriteSaveFile("save112.snap.wrk", std::string(54, 'B'));
    EXPECT_FALSE(sys::RenumberThumbnail(work, 4, 3));
    // Headers that put the block past the end: dropped, never read past the file.
    std::string cut = SaveFile("save004.bmp").substr(0, 100);
    WriteSaveFile("save112.snap.wrk", cut);
    EXPECT_TRUE(sys::RenumberThumbnail(work, 4, 3));
    EXPECT_FALSE(SaveExists("save112.snap.wrk"));
}

TEST(SaveThumbnailFormats, ASixteenBitDisplayTriesSixteenBitsFirst) {
    using F = platform::d3d::Format;
    // A 16-bit display puts X1R5G5B5 ahead of R8G8B8, even when it runs in R5G6B5 itself; the
    // others try R8G8B8 alone. Unknown closes each list.
    const struct {
        F display;
        std::vector<F> tried;
    } cases[] = {
        {F::R5G6B5, {F::X1R5G5B5, F::R8G8B8, F::Unknown}},
        {F::X1R5G5B5, {F::X1R5G5B5, F::R8G8B8, F::Unknown}},
        {F::A1R5G5B5, {F::X1R5G5B5, F::R8G8B8, F::Unknown}},
        {F::X8R8G8B8, {F::R8G8B8, F::Unknown}},
        {F::Unknown, {F::R8G8B8, F::Unknown}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::ThumbnailTextureFormats(c.display), c.tried) << static_cast<uint32_t>(c.display);
}

TEST_F(SaveThumbnailsTest, CaptionsAreShownWithoutMarkUp) {
    // A closed {base/reading} keeps the base, and closed braces without a slash vanish with their
    // text. Left open, the base is still kept, or without a slash the brace alone goes. Square
    // brackets vanish with their contents, to the end of the text if never closed. "\r\n" is
    // removed, but a lone "\n" stays.
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {
        {"{漢字/かんじ}です[ff0000]赤[]\r\n次", "漢字です赤次"},
        {"前{読み}後", "前後"},
        {"前{基/読み", "前基"},
        {"前{残り", "前残り"},
        {"色[ff0000", "色"},
        {"表示\r\n次\n", "表示次\n"},
        // "ソ" ends in 0x5C and "ー" in 0x5B: trail bytes are never taken for marks.
        {"ソー[x]ド", "ソード"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::PlainCommentText(ShiftJis(c.caption)), ShiftJis(c.shown)) << c.shown;
}

}  // namespace save_thumbnails_test
