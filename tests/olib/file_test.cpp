// The file layer: _CFile, whole-file loads and the writers.
#include "olib/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "olib/file_ids.h"
#include "olib/pak.h"
#include "platform/os/debug_output.h"
#include "platform/os/errors.h"
#include "platform/os/files.h"
#include "platform/os/sync.h"
#include "platform/os/text.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/held_to_permissions.h"
#include "tests/support/log_capture.h"
#include "tests/support/pak_writer.h"
#include "tests/support/sandbox.h"

namespace file_test {

namespace os = platform::os;
using os::WideFromUtf8;
using testing_support::PakWriter;
using testing_support::Sandbox;

using LogCapture = testing_support::LogCapture;

// Checks the file layer against real files that each test lays out in its own sandbox folder tree.
// The fixture installs the file id tables before a test and shuts the archives down after it, so
// an archive opened by one test does not serve the next. Load tests compare the returned block,
// its reported size and the four zeros behind it. Writer tests hand in a callback whose result
// decides the outcome, then read the target back and, for safe writes, list its folder to catch
// leftover temporary files. The last test plants such leftovers and checks which ones the clean-up
// takes.
std::string Bytes(size_t size) {
    std::string out(size, '\0');
    // The pattern runs 1, 8, 15 and so on, and repeats after 256 bytes since 7 is odd. Index 73
    // gives 512, which is stored as a zero byte, so longer contents also show a load that stops at
    // a zero.
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(i * 7 + 1);
    return out;
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override { InstallFileIdTables(); }
    void TearDown() override { PakShutdown(); }

    // The root is joined without a separator, so it must end in one and `relative` must not start
    // with one.
    std::wstring Path(const std::string& relative) const { return WideFromUtf8(sandbox.root() + relative); }
    // Takes the size from the caller instead of looking for a terminator, because contents made by
    // Bytes hold zero bytes.
    std::string Loaded(const local_block_t& block, uint32_t size) const {
        return std::string(reinterpret_cast<const char*>(block.get()), size);
    }
    // Reads four bytes past `size`, so it is valid only for a block that holds at least size + 4
    // bytes.
    bool ZerosAfter(const local_block_t& block, uint32_t size) const {
        return std::memcmp(block.get() + size, "\0\0\0\0", 4) == 0;
    }

    Sandbox sandbox;
};

// One load: a limit of 0 means no limit, otherwise `expected` is the smaller of file size and
// limit. A 100-byte file gives 16 under a limit of 16 and 100 under a limit of 1000.
struct LoadCase {
    const char* name;
    size_t file_size;
    uint32_t limit;
    uint32_t expected;
};
// GoogleTest finds this overload by argument type and shows the name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadFileTest : public FileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFileTest, LoadsUpToTheLimitFollowedByFourZeros) {
    const LoadCase& c = GetParam();
    const std::string content = Bytes(c.file_size);
    sandbox.WriteFile("program/data/file.bin", content);
    // A value that no case expects, so a size left unwritten fails even for the empty file, where
    // 0 is the right answer.
    uint32_t size = 12345;
    local_block_t block = LoadFileToMemory(Path("program/data/file.bin").c_str(), &size, c.limit);
    // Holds for the empty file too: success with no content is a block of four zeros, while null
    // is kept for failure.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, c.expected);
    EXPECT_EQ(Loaded(block, size), content.substr(0, c.expected));
    EXPECT_TRUE(ZerosAfter(block, size));
}

// The names end up in the test names, so they may hold only letters, digits and underscores, and
// must differ from each other.
INSTANTIATE_TEST_SUITE_P(Cases, LoadFileTest,
                         ::testing::Values(LoadCase{"LimitBelowSize", 100, 16, 16},
                                           LoadCase{"NoLimit", 100, 0, 100},
                                           LoadCase{"LimitAboveSize", 100, 1000, 100},
                                           LoadCase{"EmptyFile", 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, LoadRelativePathFromTheProgramFolder) {
    // Stored with capitals and asked for below in lower case with a backslash, so the lookup has
    // to ignore case and accept the game's separator.
    sandbox.WriteFile("program/Data/Item.dat", "item");
    uint32_t size = 0;
    local_block_t block = LoadFileToMemoryA("data\\item.dat", &size, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Loaded(block, size), "item");
}

TEST_F(FileTest, LoadMissingFileLogsAndLeavesTheSize) {
    LogCapture log;
    // Must survive the failed loads: a caller's size variable is written only when there is
    // something to report.
    uint32_t size = 777;
    EXPECT_EQ(LoadFileToMemory(L"data\\missing.dat", &size, 0), nullptr);
    EXPECT_EQ(size, 777u);
    // The log shows this system's separators; a Shift-JIS trail byte that reads as
    // the game's separator (0x5C of "表") stays as it is.
    EXPECT_NE(log.text().find("File not found. \"data/missing.dat\""), std::string::npos) << log.text();
    // U+8868 is the byte pair 95 5C in Shift-JIS. Swapping separators byte by byte after the
    // conversion would log 95 2F, so they have to be told apart before it.
    EXPECT_EQ(LoadFileToMemory(L"data\\\u8868\\missing.dat", &size, 0), nullptr);
    EXPECT_NE(log.text().find("File not found. \"data/\x95\x5c/missing.dat\""), std::string::npos)
        << log.text();
    // A null path takes the same route as a missing file: null result and a log line, with a
    // placeholder for the name.
    EXPECT_EQ(LoadFileToMemory(nullptr, &size, 0), nullptr);
    EXPECT_NE(log.text().find("File not found. \"(NULL)\""), std::string::npos);
}

TEST_F(FileTest, LoadShortReadFails) {
    // System files report a size they do not deliver, as a file that shrank after
    // the lookup would.
    const char* path = "/sys/devices/system/cpu/online";
    os::FindData info;
    // The real content is a short list such as "0-7", far below 64 bytes. A smaller reported size
    // might be delivered in full, and then there would be no short read to test.
    if (!os::GetFileInfo(path, info) || info.size < 64) GTEST_SKIP() << "no file whose size overstates it";
    uint32_t size = 0;
    EXPECT_EQ(LoadFileToMemoryA(path, &size, 0), nullptr);
    // The promised size must not reach the caller. The variable starts at 0, so leaving it
    // untouched passes as well.
    EXPECT_LT(size, info.size);
}

TEST_F(FileTest, LoadArchiveMember) {
    const std::string content = Bytes(300);
    // No loose data/packed.dat is written, so the content checked below can come only from the
    // archive.
    ASSERT_TRUE(PakWriter().File("data\\packed.dat", content).WriteTo(sandbox.program() + "game00.pak"));
    os::Event done(true, false);
    ASSERT_TRUE(PakOpen(Path("program/game00.pak").c_str(), &done));
    // PakOpen is handed an event to signal, so the loads have to wait for it; asking earlier could
    // miss a member that is not yet known.
    ASSERT_TRUE(done.Wait(10000));

    uint32_t size = 0;
    local_block_t block = LoadFileToMemory(L"data\\packed.dat", &size, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Loaded(block, size), content);
    EXPECT_TRUE(ZerosAfter(block, size));

    // The limit applies to members as well: bytes 0 to 9 are kept and the four zeros start at
    // offset 10, not behind the full 300 bytes.
    block = LoadFileToMemory(L"data\\packed.dat", &size, 10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Loaded(block, size), content.substr(0, 10));
    EXPECT_TRUE(ZerosAfter(block, size));
}

TEST_F(FileTest, OpenForWritingMakesMissingFolders) {
    _CFile file;
    // The folders a and b do not exist yet; opening for writing creates them on the way.
    ASSERT_TRUE(file.Open(Path("documents/a/b/c.txt").c_str(), os::kGenericWrite, 0, os::kCreateAlways,
                          os::kFileAttributeNormal));
    EXPECT_EQ(file.last_error(), 0u);
    EXPECT_TRUE(file.Write("abc", 3));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(sandbox.ReadFile("documents/a/b/c.txt"), "abc");
}

TEST_F(FileTest, OpenForReadingRecordsTheErrorAndMakesNothing) {
    _CFile file;
    EXPECT_FALSE(file.Open(Path("documents/x/y.txt").c_str(), os::kGenericRead, 0, os::kOpenExisting, 0));
    // Two errors are kept apart: a missing folder gives "path not found", while a missing file in
    // an existing folder gives "file not found", as the second open shows.
    EXPECT_EQ(file.last_error(), os::kErrorPathNotFound);
    // Creating folders belongs to opening for writing; a failed read must not leave an empty
    // folder behind.
    EXPECT_FALSE(sandbox.Exists("documents/x"));
    EXPECT_FALSE(file.Open(Path("documents/y.txt").c_str(), os::kGenericRead, 0, os::kOpenExisting, 0));
    EXPECT_EQ(file.last_error(), os::kErrorFileNotFound);
}

TEST_F(FileTest, SeekReadAndErrors) {
    sandbox.WriteFile("documents/f.bin", "0123456789");
    _CFile file;
    ASSERT_TRUE(file.Open(Path("documents/f.bin").c_str(), os::kGenericRead, os::kFileShareRead,
                          os::kOpenExisting, 0));
    char buffer[4] = {};
    // Positions count from the start of the ten bytes, so 6 leaves exactly the four that ReadExact
    // asks for.
    ASSERT_TRUE(file.Seek(6, nullptr));
    ASSERT_TRUE(file.ReadExact(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "6789");

    // Seeking with a pointer to 0 must land where a null pointer would: offset 2 reads "2345", not
    // a place relative to the previous read.
    const int32_t high = 0;
    ASSERT_TRUE(file.Seek(2, &high));
    uint32_t read = 0;
    ASSERT_TRUE(file.Read(buffer, 4, &read));
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "2345");

    // Past the end: a short read is a failure for ReadExact only.
    ASSERT_TRUE(file.Seek64(8));
    // At offset 8 two of the ten bytes remain, so a request for four cannot be met in full.
    EXPECT_FALSE(file.ReadExact(buffer, 4));
    EXPECT_EQ(file.last_error(), os::kErrorHandleEof);
    // Seeks again because the failed ReadExact may already have consumed the last two bytes.
    ASSERT_TRUE(file.Seek64(8));
    ASSERT_TRUE(file.Read(buffer, 4, &read));
    EXPECT_EQ(read, 2u);

    // With no second argument, -1 has to stay negative and fail; read as unsigned it would be the
    // valid offset 4294967295.
    EXPECT_FALSE(file.Seek(-1, nullptr));  // a negative position
    EXPECT_NE(file.last_error(), 0u);
}

TEST_F(FileTest, WriteFileWithMakesFoldersAndReportsTheWriter) {
    const std::wstring path = Path("documents/new/folder/out.txt");
    // The writer's result is passed through as the function's own result, here 1 for a complete
    // write.
    EXPECT_EQ(WriteFileWith(
                  path.c_str(), [](_CFile& f) { return f.Write("hello", 5) ? 1 : 0; }, true),
              1);
    EXPECT_EQ(sandbox.ReadFile("documents/new/folder/out.txt"), "hello");

    EXPECT_EQ(WriteFileWith(
                  path.c_str(), [](_CFile&) { return 0; }, false),
              0);
    // An exception from the writer stops at WriteFileWith and becomes 0. The lambda needs its
    // explicit int, since a body that only throws would be deduced as void.
    EXPECT_EQ(WriteFileWith(
                  path.c_str(), [](_CFile&) -> int { throw std::runtime_error("no"); }, false),
              0);
}

TEST_F(FileTest, WriteFileWithoutWriterLeavesTheFile) {
    sandbox.WriteFile("documents/keep.txt", "keep");
    // An empty FileWriter has to be noticed before the target is touched, or the file would be
    // emptied for a write that never comes.
    EXPECT_EQ(WriteFileWith(Path("documents/keep.txt").c_str(), FileWriter(), false), 0);
    EXPECT_EQ(sandbox.ReadFile("documents/keep.txt"), "keep");
}

TEST_F(FileTest, WriteFileSafelyReplacesTheTarget) {
    // Longer than the new content on purpose: overwriting in place without truncation would leave
    // "new content that is longer".
    sandbox.WriteFile("documents/save/slot.dat", "old content that is longer");
    const std::wstring path = Path("documents/save/slot.dat");
    EXPECT_EQ(WriteFileSafely(
                  path.c_str(), [](_CFile& f) { return f.Write("new", 3) ? 1 : 0; }, true),
              1);
    EXPECT_EQ(sandbox.ReadFile("documents/save/slot.dat"), "new");
    // The listing proves that the temporary file is gone, which reading the target alone would not
    // show.
    EXPECT_EQ(sandbox.List("documents/save"), std::vector<std::string>{"slot.dat"});
}

TEST_F(FileTest, WriteFileSafelyUsesTheGamesPathRules) {
    sandbox.WriteFile("documents/Save/Slot.dat", "old");
    const std::wstring path = Path("documents\\save\\slot.dat");
    EXPECT_EQ(WriteFileSafely(
                  path.c_str(), [](_CFile& f) { return f.Write("new", 3) ? 1 : 0; }, false),
              1);
    EXPECT_EQ(sandbox.ReadFile("documents/Save/Slot.dat"), "new");
    // The replacement must take the existing file's spelling. Using the caller's lower-case name
    // would leave a second file, slot.dat, beside Slot.dat on a case-sensitive system.
    EXPECT_EQ(sandbox.List("documents/Save"), std::vector<std::string>{"Slot.dat"});
}

// A writer that cannot succeed: it gives up after writing, throws after writing, or is empty. The
// first two leave seven bytes behind that must be discarded.
struct FailingWriterCase {
    const char* name;
    FileWriter writer;
};
void PrintTo(const FailingWriterCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteFileSafelyFailureTest : public FileTest,
                                   public ::testing::WithParamInterface<FailingWriterCase> {};

TEST_P(WriteFileSafelyFailureTest, LeavesTheTargetWholeAndNoTemporaryFile) {
    // At 5000 bytes, a target that was truncated or partly overwritten by the seven bytes of
    // "partial" cannot compare equal.
    const std::string original = Bytes(5000);
    sandbox.WriteFile("documents/save/slot.dat", original);
    EXPECT_EQ(WriteFileSafely(Path("documents/save/slot.dat").c_str(), GetParam().writer, true), 0);
    EXPECT_EQ(sandbox.ReadFile("documents/save/slot.dat"), original);
    EXPECT_EQ(sandbox.List("documents/save"), std::vector<std::string>{"slot.dat"});
}

INSTANTIATE_TEST_SUITE_P(Writers, WriteFileSafelyFailureTest,
                         ::testing::Values(FailingWriterCase{"ReturnsZero",
                                                             [](_CFile& f) {
                                                                 f.Write("partial", 7);
                                                                 return 0;
                                                             }},
                                           FailingWriterCase{"Throws",
                                                             [](_CFile& f) -> int {
                                                                 f.Write("partial", 7);
                                                                 throw std::runtime_error("writer failed");
                                                             }},
                                           FailingWriterCase{"None", FileWriter()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A safe write that fails tells its caller the error of the step that failed, whose
// errno is the system's reason, and leaves the target whole; a writer that gives up on
// its own has no error.
TEST_F(FileTest, AFailedSafeWriteGivesTheSystemsReason) {
    const auto bytes = [](_CFile& f) { return f.Write("new content", 11) ? 1 : 0; };
    const struct {
        const char* name;
        const char* target;
        FileWriter writer;
        bool limited;  // no file may grow past 4 bytes
        // The errno expected behind the reported error; 0 stands for a writer that gave up with no
        // system call failing.
        int reason;
    } cases[] = {
        {"a file larger than the system allows", "documents/save/slot.dat", bytes, true, EFBIG},
        {"a file in place of the folder", "documents/plain/slot.dat", bytes, false, ENOTDIR},
        {"a read-only folder", "documents/locked/slot.dat", bytes, false, EACCES},
        {"a writer that gives up", "documents/save/slot.dat", [](_CFile&) { return 0; }, false, 0},
    };
    sandbox.WriteFile("documents/save/slot.dat", "precious");
    sandbox.WriteFile("documents/plain", "a file, not a folder");
    // Has to be written before the chmod below, which stops new files from being created in the
    // folder.
    sandbox.WriteFile("documents/locked/slot.dat", "precious");
    const std::string locked = sandbox.root() + "documents/locked";
    // Mode 0555 allows listing and reading but no new entries, so neither a temporary file nor a
    // rename can succeed there.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a non-zero value so that an error the call forgot to write is not mistaken for
        // "no error".
        uint32_t error = 1;
        // The superuser is not bound by folder modes, so without this wrapper the read-only case
        // could succeed when the tests run as root.
        testing_support::RunHeldToPermissions([&] {
            std::optional<testing_support::FileSizeLimit> limit;
            // The limit lives only as long as the lambda's scope, so later cases and the checks
            // can write freely. Here 11 bytes meet a limit of 4.
            if (c.limited) limit.emplace(4);
            EXPECT_EQ(WriteFileSafely(Path(c.target).c_str(), c.writer, true, &error), 0);
        });
        EXPECT_EQ(error, os::ErrorFromErrno(c.reason));
        // Checks the way back too: a caller must be able to recover the system's errno from the
        // error it was given.
        EXPECT_EQ(os::ErrnoFromError(error), c.reason);
    }
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(sandbox.ReadFile("documents/save/slot.dat"), "precious");
    EXPECT_EQ(sandbox.List("documents/save"), std::vector<std::string>{"slot.dat"});
    EXPECT_EQ(sandbox.ReadFile("documents/plain"), "a file, not a folder");
    EXPECT_EQ(sandbox.ReadFile("documents/locked/slot.dat"), "precious");
    EXPECT_EQ(sandbox.List("documents/locked"), std::vector<std::string>{"slot.dat"});
    EXPECT_EQ(os::ErrnoText(EFBIG), "File too large");
}

TEST_F(FileTest, WriteFileSafelyWritesInPlaceOnlyWhenNothingIsLost) {
    // A folder so deep that no temporary name fits beside a short target name.
    std::string folder = sandbox.root() + "deep";
    while (folder.size() < 4088) {
        // Characters left for the name after its separator. With 201 left, a name of 200 would
        // leave the folder at 4087 with only a separator to add; cutting it to 199 leaves room for
        // a final "/d".
        const size_t room = 4087 - folder.size();
        size_t n = std::min<size_t>(200, room);
        if (n + 1 == room) --n;  // never leave room for a separator alone
        folder += "/" + std::string(n, 'd');
    }
    // A Linux path may hold 4095 characters. The target "/a.dat" makes 4094 and fits, while the
    // shortest temporary name, such as "/HVS1.TMP", would make 4097.
    ASSERT_EQ(folder.size(), 4088u);
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/a.dat";
    const std::wstring wide_target = WideFromUtf8(target);
    auto writer = [](_CFile& f) { return f.Write("new", 3) ? 1 : 0; };

    // No target yet: written in place.
    EXPECT_EQ(WriteFileSafely(wide_target.c_str(), writer, false), 1);
    // The sandbox helpers take paths relative to the root, so the root is cut off the front again.
    EXPECT_EQ(sandbox.ReadFile(target.substr(sandbox.root().size())), "new");

    // An existing target is never truncated by an in-place write.
    sandbox.WriteFile(target.substr(sandbox.root().size()), "precious");
    EXPECT_EQ(WriteFileSafely(wide_target.c_str(), writer, false), 0);
    EXPECT_EQ(sandbox.ReadFile(target.substr(sandbox.root().size())), "precious");
}

TEST_F(FileTest, WriteFileSafelyIntoAMissingFolder) {
    const std::wstring path = Path("documents/HalvessaWorks/ostralim_20_trial/save/save001.dat");
    // The last argument is false, yet the three missing folders below documents are created, so
    // that flag does not control folder creation.
    EXPECT_EQ(WriteBufferSafely(path.c_str(), "slot", 4, false), 1);
    EXPECT_EQ(sandbox.ReadFile("documents/HalvessaWorks/ostralim_20_trial/save/save001.dat"), "slot");
}

TEST_F(FileTest, WriteBufferSafely) {
    sandbox.WriteFile("documents/log.txt", "previous run");
    // Null data with size 0 is a valid request: the old content is replaced by an empty file and
    // the call reports success.
    EXPECT_EQ(WriteBufferSafely(Path("documents/log.txt").c_str(), nullptr, 0, false), 1);
    // Checked on its own, since an empty string read back may not tell an empty file from a
    // missing one.
    EXPECT_TRUE(sandbox.Exists("documents/log.txt"));
    EXPECT_EQ(sandbox.ReadFile("documents/log.txt"), "");

    // More than 65535 bytes, so a length squeezed into 16 bits would show up as a file of 4464
    // bytes.
    const std::string content = Bytes(70000);
    EXPECT_EQ(WriteBufferSafely(Path("documents/log.txt").c_str(), content.data(),
                                static_cast<uint32_t>(content.size()), true),
              1);
    EXPECT_EQ(sandbox.ReadFile("documents/log.txt"), content);
    EXPECT_EQ(sandbox.List("documents"), std::vector<std::string>{"log.txt"});
}

}  // namespace file_test

namespace file_test {

TEST_F(FileTest, StaleTemporariesOfInterruptedSafeWritesAreRemovedAtStartUp) {
    std::vector<wchar_t> buffer(kMaxDataPath);
    // The folder comes from the same path table the game uses, so the planted files lie where the
    // clean-up looks even if the table changes.
    ASSERT_NE(FormatDataPathW(buffer.data(), g_save_path_table, 1, 7), nullptr);
    std::string save = os::Utf8FromWide(buffer.data());
    std::replace(save.begin(), save.end(), '\\', '/');
    const std::string save_folder = save.substr(0, save.find_last_of('/') + 1);
    // "save/" has five characters: "/u/save/" becomes "/u/". The assertion below stops the test if
    // the table ever names another folder, before files are planted in the wrong place.
    const std::string user_folder = save_folder.substr(0, save_folder.size() - 5);  // without "save/"
    ASSERT_EQ(save_folder.substr(user_folder.size()), "save/");
    // Ours: "HVS", one to four hex digits, ".TMP"; and a key file's "<key>.reg.XXXXXX".
    const std::vector<std::string> stale = {
        user_folder + "HVS1A.TMP", save_folder + "HVSFFFF.TMP",
        sandbox.config() + "HalvessaWorks/ostralim_20_trial/main.reg.a1B2c3",
        sandbox.config() + "HalvessaWorks/Common.reg.Zz9yX8"};
    // Each of these misses a pattern in one respect: no digits, five digits, letters that are not
    // hex, another prefix, a normal save, a key file itself, and a suffix of three characters
    // instead of six.
    const std::vector<std::string> kept = {user_folder + "HVS.TMP",
                                           user_folder + "HVS12345.TMP",
                                           user_folder + "HVSXY.TMP",
                                           user_folder + "notes.TMP",
                                           save_folder + "save007.dat",
                                           sandbox.config() + "HalvessaWorks/ostralim_20_trial/main.reg",
                                           sandbox.config() + "HalvessaWorks/ostralim_20_trial/main.reg.old"};
    for (const auto* list : {&stale, &kept})
        for (const std::string& path : *list) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the clean-up runs.
            std::ofstream(path) << "x";
        }
    // The count must match exactly: a higher number would mean that something outside the two
    // patterns was removed.
    EXPECT_EQ(RemoveStaleSafeWriteFiles(), stale.size());
    for (const std::string& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

}  // namespace file_test
