// File ids, data paths and the disk/archive lookup.
#include "olib/file_ids.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "olib/file.h"
#include "olib/pak.h"
#include "olib/text_convert.h"
#include "platform/os/debug_output.h"
#include "platform/os/sync.h"
#include "platform/os/text.h"
#include "tests/support/log_capture.h"
#include "tests/support/pak_writer.h"
#include "tests/support/sandbox.h"

namespace file_ids_test {

using platform::os::WideFromUtf8;
using testing_support::PakWriter;
using testing_support::Sandbox;

using LogCapture = testing_support::LogCapture;

// Gives each test its own sandbox folders and installed id tables. TearDown runs before the
// members are destroyed, so the archives are shut down while the sandbox that holds them still
// exists.
class FileIdsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallFileIdTables(); }
    void TearDown() override { PakShutdown(); }

    // Mounts one archive and waits until its index is merged.
    void Mount(const PakWriter& pak, const std::string& name) {
        const std::string path = sandbox.program() + name;
        ASSERT_TRUE(pak.WriteTo(path));
        platform::os::Event done(true, false);
        // Opening returns before the index is ready, so the event is waited for; a lookup made
        // earlier could miss the archive's files. A failed ASSERT leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(PakOpen(WideFromUtf8(path).c_str(), &done));
        ASSERT_TRUE(done.Wait(10000));
    }

    Sandbox sandbox;
};

// ResolveFileIdA takes a va_list, so this wrapper collects the arguments. va_start needs the last
// named parameter, which is why id comes after the buffer.
char* ResolveA(const FileIdEntry* table, char* out, int id, ...) {
    va_list args;
    va_start(args, id);
    char* result = ResolveFileIdA(table, out, id, args);
    va_end(args);
    return result;
}

// An empty file list means that nothing is on disk. The name becomes part of the test's name, so
// it may hold only letters, digits and underscores.
struct FallbackCase {
    const char* name;
    std::vector<std::string> files;  // below the program folder
    int id;
    const char* argument;
    const char* expected;  // below the program folder
};
// GoogleTest finds this by the argument's type and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class DataPathFallbackTest : public FileIdsTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(DataPathFallbackTest, ResolvesBelowTheProgramFolder) {
    const FallbackCase& c = GetParam();
    for (const auto& file : c.files) sandbox.WriteFile("program/" + file, "x");
    // Narrow paths are in the ANSI code page and the sandbox path is UTF-8, so the expected prefix
    // is converted first.
    EXPECT_EQ(std::string(GetDataPathA(g_data_file_table, c.id, c.argument)),
              ToMultiByte(WideFromUtf8(sandbox.program()), CP_ACP) + c.expected);
}

// Id 9 asks for .ogg and settles for .wav, and id 18 goes from .png to .jpg; a file found in other
// letter case counts, but the path keeps the spelling asked for. An extension in the argument is
// kept. A blank after the dot means there is none, so "a.b c" gets .dat. For "x.\x95\x5c", taking
// 0x5C as a separator would put the dot in a folder name and .dat would be added wrongly.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataPathFallbackTest,
    ::testing::Values(
        FallbackCase{"OggMissingFallsBackToWav", {}, 9, "se001", "sound\\se001.wav"},
        FallbackCase{"OggPresentIsKept", {"sound/se001.ogg"}, 9, "se001", "sound\\se001.ogg"},
        FallbackCase{"OggFoundIgnoringCase", {"Sound/SE001.OGG"}, 9, "se001", "sound\\se001.ogg"},
        FallbackCase{"OtherFileDoesNotCount", {"sound/se002.ogg"}, 9, "se001", "sound\\se001.wav"},
        FallbackCase{"PngPresent", {"bmp/title.png"}, 18, "title", "bmp\\title.png"},
        FallbackCase{"PngMissingGivesJpg", {}, 18, "title", "bmp\\title.jpg"},
        FallbackCase{"ExtensionInArgumentKept", {}, 18, "title.jpg", "bmp\\title.jpg"},
        FallbackCase{"NoFallbackNoTest", {}, 23, "m01", "mesh\\map\\m01way.x"},
        FallbackCase{"BlankEndsExtension", {}, 5, "a.b c", "data\\a.b c.dat"},
        // The trail byte of the kanji is '\'; it must not split the name.
        FallbackCase{"ShiftJisTrailByteIsNoSeparator", {}, 5, "x.\x95\x5c", "data\\x.\x95\x5c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileIdsTest, NumberArgumentsFormat) {
    EXPECT_EQ(std::string(GetDataPathA(g_data_file_table, 1, 3)), sandbox.program() + "game03.pak");
    EXPECT_EQ(std::string(GetDataPathA(g_data_file_table, 2, 12)), sandbox.program() + "music\\bgm12a.wav");
}

TEST_F(FileIdsTest, ProgramFolderIsShiftJisInNarrowPaths) {
    const std::string folder =
        sandbox.root() + "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf/";  // "データ/" in UTF-8
    // Set after SetUp has run, so a program folder remembered from the installation of the tables
    // would fail this test.
    setenv("QUENLOW_PROGRAM_DIR", folder.c_str(), 1);
    const std::string expected =
        sandbox.root() + "\x83\x66\x81\x5b\x83\x5e/" + "data\\item.dat";  // the same in Shift-JIS
    EXPECT_EQ(std::string(GetDataPathA(g_data_file_table, 5, "item")), expected);

    // The narrow path still names the file on disk.
    sandbox.WriteFile("\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf/sound/se001.ogg", "x");
    EXPECT_EQ(std::string(GetDataPathA(g_data_file_table, 9, "se001")),
              sandbox.root() + "\x83\x66\x81\x5b\x83\x5e/" + "sound\\se001.ogg");
}

TEST_F(FileIdsTest, FiveCallsReuseTheFirstBuffer) {
    char* paths[5];
    for (int i = 0; i < 5; ++i) paths[i] = GetDataPathA(g_data_file_table, 1, i);
    // The results rotate through four buffers, so the fifth call writes over the first. paths[0]
    // then reads game04.pak and not game00.pak, and a caller can hold at most four results at a
    // time.
    EXPECT_EQ(paths[4], paths[0]);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_NE(paths[i], paths[j]);
    EXPECT_EQ(std::string(paths[0]), sandbox.program() + "game04.pak");
    EXPECT_EQ(std::string(paths[3]), sandbox.program() + "game03.pak");

    wchar_t* wide[5];
    for (int i = 0; i < 5; ++i) wide[i] = GetDataPathW(g_save_path_table, 1, i);
    EXPECT_EQ(wide[4], wide[0]);
    EXPECT_NE(wide[1], wide[0]);
}

TEST_F(FileIdsTest, OtherThreadsDoNotOverwriteThisThreadsPaths) {
    char* mine = GetDataPathA(g_data_file_table, 1, 7);
    const std::string before = mine;
    // Eight calls go round the four buffers twice, so buffers shared between threads would be sure
    // to overwrite the path held here.
    std::thread other([] {
        for (int i = 0; i < 8; ++i) GetDataPathA(g_data_file_table, 1, 50 + i);
    });
    other.join();
    EXPECT_EQ(std::string(mine), before);
}

TEST_F(FileIdsTest, SavePathsBelowDocuments) {
    const std::wstring documents = WideFromUtf8(sandbox.documents());
    EXPECT_EQ(std::wstring(GetDataPathW(g_save_path_table, 1, 3)),
              documents + L"HalvessaWorks\\ostralim_20_trial\\save\\save003.dat");
    // Id 2 names the same save file directly below the documents folder, without the two folders
    // that id 1 puts between.
    EXPECT_EQ(std::wstring(GetDataPathW(g_save_path_table, 2, 3)), documents + L"save\\save003.dat");
    EXPECT_EQ(std::wstring(GetDataPathW(g_save_path_table, 0, L"memo.txt")),
              documents + L"HalvessaWorks\\ostralim_20_trial\\memo.txt");
    EXPECT_EQ(std::wstring(GetDataPathW(g_save_path_table, 4, L"unit")),
              documents + L"HalvessaWorks\\ostralim_20_trial\\edit\\unit");
}

TEST_F(FileIdsTest, SavePathNamesAWritableFile) {
    const wchar_t* path = GetDataPathW(g_save_path_table, 1, 3);
    // The path is handed on just as the table gives it, backslashes included, and must end up in
    // the matching folders on disk.
    ASSERT_EQ(WriteBufferSafely(path, "slot", 4, false), 1);
    EXPECT_EQ(sandbox.ReadFile("documents/HalvessaWorks/ostralim_20_trial/save/save003.dat"), "slot");
}

TEST_F(FileIdsTest, TempDataPath) {
    wchar_t out[kMaxDataPath];
    const std::wstring temp = WideFromUtf8(sandbox.temp());
    // The caller's own buffer is returned. A name without an extension gets .tmp, while setup.exe
    // below keeps its own.
    EXPECT_EQ(GetTempDataPathW(out, "update"), out);
    EXPECT_EQ(std::wstring(out), temp + L"ostralim_20\\update.tmp");
    GetTempDataPathW(out, "setup.exe");
    EXPECT_EQ(std::wstring(out), temp + L"ostralim_20\\setup.exe");
}

TEST_F(FileIdsTest, UnknownIdOrTableIsLoggedAndGivesNoPath) {
    LogCapture log;
    // Filled beforehand so that text left untouched by a failed call would be noticed.
    char out[kMaxDataPath] = "stale path";
    // The resolver reports an unknown id with a null pointer. The functions below turn the same
    // failure into an empty string in a valid buffer, so their callers have to test for empty and
    // not for null.
    EXPECT_EQ(ResolveA(g_data_file_table, out, 29, "x"), nullptr);
    EXPECT_NE(log.text().find("Warning: File not found."), std::string::npos);
    // The caller's buffer comes back, never holding an earlier path.
    std::strcpy(out, "stale path");
    EXPECT_EQ(FormatDataPathA(out, nullptr, 5, "x"), out);
    EXPECT_STREQ(out, "");

    wchar_t wide[kMaxDataPath];
    EXPECT_EQ(FormatDataPathW(wide, g_save_path_table, -1), wide);
    EXPECT_STREQ(wide, L"");
    const char* rotating = GetDataPathA(g_data_file_table, 99);
    ASSERT_NE(rotating, nullptr);
    EXPECT_STREQ(rotating, "");
}

// Only an unknown id or table is worth a warning; a file that isn't there is an ordinary outcome,
// with or without a fallback.
TEST_F(FileIdsTest, MissingFileIsNotLogged) {
    LogCapture log;
    GetDataPathA(g_data_file_table, 9, "none");
    GetDataPathA(g_data_file_table, 5, "none");
    EXPECT_EQ(log.text(), "");
}

TEST_F(FileIdsTest, LongArgumentIsCutWithinThePatternLimit) {
    const std::string name(5000, 'n');
    const std::string path = GetDataPathA(g_data_file_table, 5, name.c_str());
    const std::string prefix = sandbox.program() + "data\\";
    ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0);
    // The limit of 1023 applies to the expanded pattern, "data\" included, so 1018 of the 5000
    // letters remain. The extension is added after the cut and is never lost to it.
    EXPECT_EQ(path.size(), sandbox.program().size() + 1023 + 4);  // then ".dat"

    const std::wstring wide_name(5000, L'w');
    const std::wstring wide_path = GetDataPathW(g_save_path_table, 0, wide_name.c_str());
    // The folder in front is not counted against the limit here, so all 1023 characters come from
    // the name.
    EXPECT_EQ(wide_path.size(), WideFromUtf8(sandbox.documents()).size() +
                                    std::wstring(L"HalvessaWorks\\ostralim_20_trial\\").size() + 1023);
}

TEST_F(FileIdsTest, FindDataFileOnDisk) {
    sandbox.WriteFile("program/data/item.dat", "12345");
    const std::wstring program = WideFromUtf8(sandbox.program());

    DataFindRecord record;
    int where = -1;
    // A relative name is looked up below the program folder, and the record holds the full path.
    // The place found is 0 for the disk and 1 for the archives.
    ASSERT_EQ(FindDataFileW(L"data\\item.dat", &record, &where), 1);
    EXPECT_EQ(where, 0);
    EXPECT_EQ(record.name, program + L"data\\item.dat");
    EXPECT_EQ(record.size, 5u);
    EXPECT_EQ(record.attributes & 0x10, 0u);
    EXPECT_NE(record.write_time, 0u);

    // Case and slash direction don't matter for finding the file, but the record repeats the path
    // as it was asked for and not as the disk spells it.
    const std::wstring absolute = program + L"DATA/Item.dat";
    ASSERT_EQ(FindDataFileW(absolute.c_str(), &record, &where), 1);
    EXPECT_EQ(record.name, absolute);

    // A pattern is accepted too, and the record may be left out.
    EXPECT_EQ(FindDataFileW(L"data\\*.dat", nullptr, &where), 1);
    EXPECT_EQ(where, 0);

    DataFindRecordA narrow;
    ASSERT_EQ(FileExistsA("data\\item.dat", &narrow, nullptr), 1);
    EXPECT_EQ(narrow.name, sandbox.program() + "data\\item.dat");
    EXPECT_EQ(narrow.size, 5u);
}

TEST_F(FileIdsTest, FindDataFileMissingConsultsTheArchives) {
    int where = -1;
    EXPECT_EQ(FindDataFileW(L"data\\none.dat", nullptr, &where), 0);
    // The place names where the search ended, even though nothing was found. It means something
    // only together with a return value of 1.
    EXPECT_EQ(where, 1);
    // A folder path names no file.
    sandbox.WriteFile("program/data/item.dat", "1");
    EXPECT_EQ(FindDataFileW(L"data\\", nullptr, &where), 0);
    EXPECT_EQ(FindDataFileW(nullptr, nullptr, &where), 0);
}

TEST_F(FileIdsTest, DiskWinsOverArchive) {
    // The archive holds an item.dat of 12 bytes and the disk one of 4, so the size in the record
    // tells which was found.
    Mount(PakWriter().File("data\\item.dat", "from archive").File("sound\\se001.ogg", "ogg"), "game00.pak");
    sandbox.WriteFile("program/data/item.dat", "disk");

    DataFindRecord record;
    int where = -1;
    ASSERT_EQ(FindDataFileW(L"data\\item.dat", &record, &where), 1);
    EXPECT_EQ(where, 0);
    EXPECT_EQ(record.name, WideFromUtf8(sandbox.program()) + L"data\\item.dat");
    EXPECT_EQ(record.size, 4u);

    ASSERT_EQ(FindDataFileW(L"sound\\se001.ogg", &record, &where), 1);
    EXPECT_EQ(where, 1);
    // For an archive member the record holds just its name, in capitals and without folders,
    // unlike the full path given for a file on disk.
    EXPECT_EQ(record.name, L"SE001.OGG");

    // The archive member counts for the fallback test.
    EXPECT_EQ(std::string(GetDataPathA(g_data_file_table, 9, "se001")),
              sandbox.program() + "sound\\se001.ogg");
}

}  // namespace
