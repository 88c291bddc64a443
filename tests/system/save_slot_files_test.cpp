// Save-slot files: names, the packed container, the image layout and the global
// data file of the memory variables.
#include "system/save_slot_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/script/game_variables.h"
#include "tests/support/hex_bytes.h"
#include "tests/system/save_fixture.h"

namespace save_slot_files_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

// Round-trips save images through real files in the save folder and then checks the raw bytes, so
// both the reader and the stored layout are pinned down. An image unpacks to a 208-byte header, a
// 32-bit body length, the body, a 32-bit resume length and the resume record. The same path, from
// image to packed file and back, carries the global data file, whose body starts with the named
// variables. Damage is tried on two levels: on the packed file through ReadSaveImage and on the
// unpacked bytes through ParseSaveImage.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

class SaveSlotFilesTest : public SaveFolderTest {};

TEST_F(SaveSlotFilesTest, SlotsAreNumberedFromOneAndTheWorkSlotKeepsItsNumber) {
    const struct {
        int32_t slot;
        const wchar_t* extension;
        const wchar_t* name;
    } cases[] = {{0, L".dat", L"save001.dat"},
                 {109, L".dat", L"save110.dat"},
                 {110, L".dat", L"save111.dat"},
                 {110, L".bmp", L"save111.bmp"},
                 {112, L".a.snap.wrk", L"save112.a.snap.wrk"}};
    // The folder in front of the name is not fixed here, so just the tail is compared; the size
    // check first keeps the subtraction from wrapping. Slots 0, 109 and 110 give 001, 110 and 111,
    // one more than the slot, while 112 stays 112.
    for (const auto& c : cases) {
        const std::wstring path = sys::SlotFilePath(c.slot, c.extension);
        ASSERT_GE(path.size(), std::wcslen(c.name));
        EXPECT_EQ(path.substr(path.size() - std::wcslen(c.name)), c.name) << c.slot;
    }
    // A file number goes into the name as it is, with no one added; 11 is the length of
    // "save980.dat".
    const std::wstring global = sys::FileNumberPath(sys::kGlobalDataFile, L".dat");
    EXPECT_EQ(global.substr(global.size() - 11), L"save980.dat");
}

TEST_F(SaveSlotFilesTest, AWrittenImageIsOneZfBlockOfHeaderBodyAndResumeRecord) {
    sys::SaveImage image;
    image.header.mark = -1;
    image.body = {'X', 'Y', 'Z'};
    image.resume = testing_support::HexBytes("01000000 07000000 00000000");
    ASSERT_TRUE(sys::WriteSaveImage(sys::SlotFilePath(0, L".dat"), image));

    const std::string file = SaveFile("save001.dat");
    ASSERT_GE(file.size(), 8u);
    // The packed file opens with the letters ZF, and its bytes 4 to 7 hold the unpacked size, low
    // byte first: E7 is 231.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8),
              testing_support::HexBytes("5A 46 01 00 E7 00 00 00"));
    const std::vector<uint8_t> unpacked = Unpacked("save001.dat");
    ASSERT_EQ(unpacked.size(), 231u);
    EXPECT_EQ(U32At(unpacked, 0), 231u);  // 208 + 4 + 3 + 4 + 12
    EXPECT_EQ(U32At(unpacked, 208), 3u);
    // 215 is 208 + 4 + 3, directly behind the three body bytes. Nothing is padded, so lengths can
    // sit at odd offsets, which is why U32At copies the bytes instead of casting a pointer.
    EXPECT_EQ(U32At(unpacked, 215), 12u);

    sys::SaveImage read;
    ASSERT_TRUE(sys::ReadSaveImage(sys::SlotFilePath(0, L".dat"), read));
    EXPECT_EQ(read.header.size, 231u);
    EXPECT_EQ(read.header.mark, -1);
    EXPECT_EQ(read.body, image.body);
    EXPECT_EQ(read.resume, image.resume);
}

TEST_F(SaveSlotFilesTest, ImagesAreTakenApartWithinTheirBytes) {
    sys::SaveImage image;
    image.header.mark = 0;  // only the slot scan checks the mark
    image.body = {1, 2, 3, 4};
    image.resume = {9, 9};
    const std::vector<uint8_t> whole = sys::SerializeSaveImage(image);
    sys::SaveImage read;

    // The header and the body length must be there.
    EXPECT_FALSE(sys::ParseSaveImage(std::span<const uint8_t>(whole.data(), 211), read));
    // 212 bytes are the header and the body length alone. That length still says 4 with no bytes
    // behind it, and the parse succeeds with an empty body.
    EXPECT_TRUE(sys::ParseSaveImage(std::span<const uint8_t>(whole.data(), 212), read));
    EXPECT_TRUE(read.body.empty());

    ASSERT_TRUE(sys::ParseSaveImage(whole, read));
    EXPECT_EQ(read.header.mark, 0);
    EXPECT_EQ(read.body, image.body);
    EXPECT_EQ(read.resume, image.resume);

    // A resume record cut short is dropped; a body running past the end is empty
    // and the resume length is then looked for right after the body length.
    EXPECT_TRUE(sys::ParseSaveImage(std::span<const uint8_t>(whole.data(), whole.size() - 1), read));
    // The whole image is 208 + 4 + 4 + 4 + 2 = 222 bytes. With 221, one of the two resume bytes is
    // gone, yet the body before it is complete and is kept.
    EXPECT_EQ(read.body, image.body);
    EXPECT_TRUE(read.resume.empty());
    std::vector<uint8_t> long_body = whole;
    // The low byte of the body length turns 4 into 255, while 10 bytes follow. The resume length
    // is then read at 212 from the body bytes 1, 2, 3, 4, giving 0x04030201, which is also far too
    // long, so both come out empty.
    long_body[208] = 0xFF;
    ASSERT_TRUE(sys::ParseSaveImage(long_body, read));
    EXPECT_TRUE(read.body.empty());
    EXPECT_TRUE(read.resume.empty());

    // Version 1 has no resume record, whatever follows the body.
    std::vector<uint8_t> version1 = whole;
    // The version is the header field at offset 4, directly after the total size.
    version1[4] = 1;
    ASSERT_TRUE(sys::ParseSaveImage(version1, read));
    EXPECT_EQ(read.body, image.body);
    EXPECT_TRUE(read.resume.empty());
}

TEST_F(SaveSlotFilesTest, ReadingAMissingOrDamagedFileFailsWithAFreshImage) {
    sys::SaveImage image;
    // The body is filled beforehand to show that a failed read resets the caller's image instead
    // of leaving old contents in it.
    image.body = {1};
    EXPECT_FALSE(sys::ReadSaveImage(sys::SlotFilePath(3, L".dat"), image));
    EXPECT_TRUE(image.body.empty());
    EXPECT_EQ(image.header.size, 208u);
    // Three bytes end before the unpacked size that belongs at offset 4.
    WriteSaveFile("save004.dat", "ZF\x01");
    EXPECT_FALSE(sys::ReadSaveImage(sys::SlotFilePath(3, L".dat"), image));
    // The length 19 has to be given because the text holds zero bytes, at which a plain literal
    // would end.
    WriteSaveFile("save004.dat", std::string("ZF\x01\x00\x10\x00\x00\x00\x05\x00\x00\x00garbage", 19));
    EXPECT_FALSE(sys::ReadSaveImage(sys::SlotFilePath(3, L".dat"), image));
}

TEST_F(SaveSlotFilesTest, TheVariablesChunkIsTheBodysFirstPart) {
    SetNamedVar("A", 1);
    // A value above 32 bits shows that the chunk stores 64 bits for a variable: 1 << 40 becomes a
    // 01 in the sixth of its eight bytes.
    SetNamedVarBits("BB", uint64_t{1} << 40);
    systemFlags.set(1);
    ASSERT_EQ(sys::BuildGameSave("title", "top", false, false, false, 0), 0);
    const sys::SaveImage& image = sys::NormalSaveImage();
    ASSERT_GE(image.parts.size(), 2u);
    EXPECT_EQ(image.parts[0].start, 0u);
    // 12 bytes of chunk header, then each name with its ending zero and 8 bytes of value: 12 + (2
    // + 8) + (3 + 8) = 33, which the chunk itself records as 0x21.
    EXPECT_EQ(image.parts[0].length, 33u);
    const std::vector<uint8_t> chunk(image.body.begin(), image.body.begin() + 33);
    EXPECT_EQ(chunk, testing_support::HexBytes("53435220 01000000 21000000"
                                               "4100 0100000000000000"
                                               "424200 0000000000010000"));
    EXPECT_EQ(image.parts[1].start, 33u);
    EXPECT_EQ(image.parts[1].start + image.parts[1].length, image.body.size());
}

TEST_F(SaveSlotFilesTest, TheGlobalDataFileKeepsTheMemoryVariables) {
    // Missing: nothing is read and nothing is made.
    EXPECT_FALSE(sys::LoadGlobalData());
    EXPECT_FALSE(sys::UpdateGlobalData(nullptr));
    EXPECT_FALSE(SaveExists("save980.dat"));

    MemoryVariableNames() = {"Kept", "Real", "Absent"};
    SetNamedVar("Kept", 5);
    SetNamedVarBits("Real", 0x4009'21FB'5444'2D18ull);
    sys::SaveImage image;
    // Written before "Absent" is given a value, so the file holds just "Kept" and "Real".
    ASSERT_TRUE(WriteVariableChunk(image.body, NamedVariables()));
    ASSERT_TRUE(sys::WriteSaveImage(sys::FileNumberPath(sys::kGlobalDataFile, L".dat"), image));

    SetNamedVar("Kept", 6);
    SetNamedVarBits("Real", 0x1234'5678'9ABC'DEF0ull);
    SetNamedVar("Absent", 7);
    // Naming one variable updates that one alone: "Kept" is 6 in memory by now but stays 5 in the
    // file, as the load below shows.
    EXPECT_TRUE(sys::UpdateGlobalData("Real"));  // all 64 bits
    EXPECT_FALSE(sys::UpdateGlobalData(""));
    // Cleared so that the values checked next can only have come from the file.
    SetNamedVar("Kept", 0);
    SetNamedVarBits("Real", 0);
    ASSERT_TRUE(sys::LoadGlobalData());
    EXPECT_EQ(GetNamedVarInt("Kept"), 5);
    EXPECT_EQ(GetNamedVarBits("Real"), 0x1234'5678'9ABC'DEF0ull);
    EXPECT_EQ(GetNamedVarBits("Absent"), 0u);  // not in the file: 0, and never added

    SetNamedVar("Kept", 8);
    SetNamedVar("Absent", 9);
    // A null name updates the listed variables that the file already holds: "Kept" becomes 8, and
    // "Absent" is still left out, so two entries remain.
    EXPECT_TRUE(sys::UpdateGlobalData(nullptr));
    NamedVarMap saved;
    sys::SaveImage global;
    ASSERT_TRUE(sys::ReadSaveImage(sys::FileNumberPath(sys::kGlobalDataFile, L".dat"), global));
    ASSERT_TRUE(ReadVariableChunk(saved, global.body));
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved["Kept"], 8u);
    MemoryVariableNames().clear();
}

}  // namespace save_slot_files_test
