/*
 * Exercises the file layer on real files: Windows-style paths, wildcard searches, opening, reading
 * and writing, folders, temporary files, moving and deleting. FilesTest gives each test its own
 * sandbox, where files are prepared and later inspected directly, while the calls under test often
 * name them with backslashes and in another case. Failures are checked through Windows error
 * codes, returned by an optional pointer or kept by a File object. The FileErrors tests cover the
 * translation between errno and those codes, on which the system reasons given after a failure
 * rest.
 */
#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/errors.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/sandbox.h"

namespace files_test {

using namespace platform::os;
using testing_support::Sandbox;

class FilesTest : public ::testing::Test {
protected:
    Sandbox sandbox_;
    // Names are appended to this directly, so the tests rely on it ending with a separator.
    std::string Root() const { return sandbox_.root(); }
};

TEST_F(FilesTest, NativePathResolvesEachComponentIgnoringCase) {
    sandbox_.WriteFile("program/Data/BGM/Title.ogg", "x");
    EXPECT_EQ(NativePath(Root() + "program\\data\\bgm\\TITLE.OGG"), Root() + "program/Data/BGM/Title.ogg");
    // Components that exist in no case are kept as given, so new files can be named.
    EXPECT_EQ(NativePath(Root() + "program\\DATA\\New\\File.txt"), Root() + "program/Data/New/File.txt");
    // A trailing separator survives the translation, so a folder path can still have a name
    // appended to it.
    EXPECT_EQ(NativePath(Root() + "program\\DATA\\"), Root() + "program/Data/");
}

TEST_F(FilesTest, NativePathPrefersTheExactName) {
    // Both files can exist side by side only on a case-sensitive file system. If the lookup
    // ignored case from the start, a request for one could end at the other.
    sandbox_.WriteFile("program/save.dat", "lower");
    sandbox_.WriteFile("program/SAVE.DAT", "upper");
    EXPECT_EQ(NativePath(Root() + "program/SAVE.DAT"), Root() + "program/SAVE.DAT");
    EXPECT_EQ(NativePath(Root() + "program/save.dat"), Root() + "program/save.dat");
    // Neither spelling given: the choice is the same on every call.
    EXPECT_EQ(NativePath(Root() + "program/Save.Dat"), Root() + "program/SAVE.DAT");
}

TEST(PathHelpers, FollowWindowsRulesWithBothSeparators) {
    struct Case {
        std::string path;
        // Offset just past the last separator of either kind. "folder\" gives 7, its full length,
        // because no name follows the separator.
        size_t name_position;
        bool relative;
        // Looks only at the name part: in "dir.d\file" the dot is at 3, before the name at 6, so
        // there is no extension.
        bool extension;
    };
    const Case cases[] = {
        {"file.txt", 0, true, true},
        {"dir\\file", 4, true, false},
        {"a.dir/b\\c.ogg", 8, true, true},
        {"dir.d\\file", 6, true, false},
        {"/abs/name.tar.gz", 5, false, true},
        {"\\root\\name", 6, false, false},
        {"C:\\game", 3, false, false},
        {"folder\\", 7, true, false},
        {"", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNamePosition(c.path), c.name_position);
        EXPECT_EQ(PathIsRelative(c.path), c.relative);
        EXPECT_EQ(PathHasExtension(c.path), c.extension);
    }
}

// Keeps the order of the results, so comparing the names also checks how FindFiles sorts them.
std::vector<std::string> Names(const std::vector<FindData>& found) {
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.name);
    return names;
}

TEST_F(FilesTest, FindFilesMatchesWildcardsLikeWindows) {
    for (const char* name : {"BGM01.ogg", "BGM01", "bgm02.OGG", "README", "a.b.txt"})
        sandbox_.WriteFile(std::string("program/Find/") + name, "12345");
    // Creates Sub as a side effect. Sub itself shows up in the results, but inner.txt must not,
    // not even for "*.txt", because a search does not go into subfolders.
    sandbox_.WriteFile("program/Find/Sub/inner.txt", "");

    struct Case {
        std::string pattern;
        std::vector<std::string> names;  // sorted ignoring case
    };
    const Case cases[] = {
        {"*.*", {"a.b.txt", "BGM01", "BGM01.ogg", "bgm02.OGG", "README", "Sub"}},
        {"*", {"a.b.txt", "BGM01", "BGM01.ogg", "bgm02.OGG", "README", "Sub"}},
        {"BGM01.*", {"BGM01", "BGM01.ogg"}},
        {"bgm0?.ogg", {"BGM01.ogg", "bgm02.OGG"}},
        {"*.OGG", {"BGM01.ogg", "bgm02.OGG"}},
        {"*.", {"BGM01", "README", "Sub"}},
        {"?????", {"BGM01", "Sub"}},  // '?' also matches nothing at the end of a name
        {"*.txt", {"a.b.txt"}},
        {"readme", {"README"}},
        {"a?b.txt", {}},  // '?' never matches a '.'
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<FindData> found;
        // Preset so that a call that never writes the error cannot pass the check for success.
        uint32_t error = 12345;
        bool ok = FindFiles(Root() + "PROGRAM\\find\\" + c.pattern, found, &error);
        // A search without a match is a failure with kErrorFileNotFound, not a success with an
        // empty list.
        EXPECT_EQ(ok, !c.names.empty());
        EXPECT_EQ(error, c.names.empty() ? kErrorFileNotFound : kErrorSuccess);
        EXPECT_EQ(Names(found), c.names);
    }
}

TEST_F(FilesTest, FindFilesReportsEntriesAndMissingFolders) {
    sandbox_.WriteFile("program/Find/file.bin", "12345");
    sandbox_.WriteFile("program/Find/Sub/x", "");
    std::vector<FindData> found;
    ASSERT_TRUE(FindFiles(Root() + "program/Find/*", found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "file.bin");
    EXPECT_EQ(found[0].size, 5u);
    EXPECT_EQ(found[0].attributes, kFileAttributeNormal);
    EXPECT_NE(found[0].write_time, 0u);
    EXPECT_EQ(found[1].attributes, kFileAttributeDirectory);

    uint32_t error = 0;
    // A missing folder has its own code, unlike a pattern that matches nothing in an existing
    // folder. The list still holds two entries from the search above, so it also has to be emptied
    // on failure.
    EXPECT_FALSE(FindFiles(Root() + "program\\NoSuchFolder\\*.*", found, &error));
    EXPECT_EQ(error, kErrorPathNotFound);
    EXPECT_TRUE(found.empty());
    // A file used as a folder counts as a missing path too.
    EXPECT_FALSE(FindFiles(Root() + "program\\Find\\file.bin\\*", found, &error));
    EXPECT_EQ(error, kErrorPathNotFound);
}

TEST_F(FilesTest, GetFileInfoDescribesReadOnlyFilesAndFolders) {
    sandbox_.WriteFile("program/ro.txt", "abc");
    // Mode 0444 leaves no write permission for anyone, which is what shows up as the read-only
    // attribute, in place of kFileAttributeNormal.
    chmod((Root() + "program/ro.txt").c_str(), 0444);
    FindData info;
    ASSERT_TRUE(GetFileInfo(Root() + "PROGRAM\\RO.TXT", info));
    // The name comes back as stored on disk, not as spelled in the request.
    EXPECT_EQ(info.name, "ro.txt");
    EXPECT_EQ(info.size, 3u);
    EXPECT_EQ(info.attributes, kFileAttributeReadonly);
    // The closing slash is not part of the reported name; without care the name after the last
    // separator would be empty.
    ASSERT_TRUE(GetFileInfo(Root() + "program/", info));
    EXPECT_EQ(info.name, "program");
    EXPECT_EQ(info.attributes, kFileAttributeDirectory);
    EXPECT_FALSE(GetFileInfo(Root() + "program/missing", info));
}

// What an open did: its result, the last error and the file's content afterwards.
struct OpenResult {
    bool ok;
    uint32_t error;
    std::string content;  // the file's content afterwards ("<none>" when absent)
};

TEST_F(FilesTest, OpenFollowsCreationDispositions) {
    struct Case {
        uint32_t creation;
        bool present;
        OpenResult expected;
    };
    // kCreateAlways and kOpenAlways succeed on a present file and still leave kErrorAlreadyExists
    // as the last error, so that code alone does not mean failure. The content tells them apart:
    // the first empties the file, the second keeps "old".
    const Case cases[] = {
        {kCreateNew, true, {false, kErrorFileExists, "old"}},
        {kCreateNew, false, {true, kErrorSuccess, ""}},
        {kCreateAlways, true, {true, kErrorAlreadyExists, ""}},
        {kCreateAlways, false, {true, kErrorSuccess, ""}},
        {kOpenExisting, true, {true, kErrorSuccess, "old"}},
        {kOpenExisting, false, {false, kErrorFileNotFound, "<none>"}},
        {kOpenAlways, true, {true, kErrorAlreadyExists, "old"}},
        {kOpenAlways, false, {true, kErrorSuccess, ""}},
        {kTruncateExisting, true, {true, kErrorSuccess, ""}},
        {kTruncateExisting, false, {false, kErrorFileNotFound, "<none>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "creation " << c.creation << (c.present ? " present" : " absent"));
        // Every case starts from a clean state: the file left by the previous one is removed, then
        // written again only if the case wants it present.
        const std::string relative = "program/Dispo.bin";
        ::unlink((Root() + relative).c_str());
        if (c.present) sandbox_.WriteFile(relative, "old");
        File file;
        bool ok = file.Open(Root() + "PROGRAM\\Dispo.bin", kGenericRead | kGenericWrite, 0, c.creation, 0);
        EXPECT_EQ(ok, c.expected.ok);
        EXPECT_EQ(file.IsOpen(), c.expected.ok);
        EXPECT_EQ(file.LastError(), c.expected.error);
        // Also reached after a failed open, so Close has to accept a File that holds nothing.
        file.Close();
        EXPECT_EQ(sandbox_.Exists(relative) ? sandbox_.ReadFile(relative) : "<none>", c.expected.content);
    }
}

TEST_F(FilesTest, OpenReportsMissingFoldersAndFolders) {
    File file;
    EXPECT_FALSE(file.Open(Root() + "program\\no\\such\\file", kGenericRead, 0, kOpenExisting, 0));
    EXPECT_EQ(file.LastError(), kErrorPathNotFound);
    // kCreateAlways creates the file but never the folders leading to it; CreateFolders does that.
    EXPECT_FALSE(file.Open(Root() + "program\\no\\new.txt", kGenericWrite, 0, kCreateAlways, 0));
    EXPECT_EQ(file.LastError(), kErrorPathNotFound);
    // The folder exists, so the answer is a refusal and not a path that could not be found.
    EXPECT_FALSE(file.Open(Root() + "program", kGenericRead, 0, kOpenExisting, 0));
    EXPECT_EQ(file.LastError(), kErrorAccessDenied);
    // 99 is none of the creation values, and it is rejected with a code of its own although
    // program\x does not exist either.
    EXPECT_FALSE(file.Open(Root() + "program\\x", kGenericRead, 0, 99, 0));
    EXPECT_EQ(file.LastError(), kErrorInvalidParameter);
}

TEST_F(FilesTest, ReadWriteSeekAndSize) {
    File file;
    ASSERT_TRUE(file.Open(Root() + "program/data.bin", kGenericRead | kGenericWrite, 0, kCreateAlways, 0));
    uint32_t count = 0;
    ASSERT_TRUE(file.Write("hello world", 11, &count));
    EXPECT_EQ(count, 11u);
    uint64_t size = 0, position = 0;
    ASSERT_TRUE(file.Size(size));
    EXPECT_EQ(size, 11u);
    // Origin 2 counts from the end: 11 bytes minus 5 gives position 6, where "world" begins.
    // Origin 0 counts from the start.
    ASSERT_TRUE(file.Seek(-5, 2, &position));
    EXPECT_EQ(position, 6u);
    char buffer[64] = {};
    // Asks for 64 bytes where 5 remain. A short read is a success, so callers have to go by count
    // and not by the size they asked for.
    ASSERT_TRUE(file.Read(buffer, sizeof buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "world");
    ASSERT_TRUE(file.Read(buffer, sizeof buffer, &count));  // at the end: success, nothing read
    EXPECT_EQ(count, 0u);
    // A position before the start of the file is refused.
    EXPECT_FALSE(file.Seek(-1, 0));
    EXPECT_TRUE(file.Flush());

    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Read(buffer, 1, &count));
    EXPECT_EQ(file.LastError(), kErrorInvalidHandle);

    File reader;
    ASSERT_TRUE(reader.Open(Root() + "program/data.bin", kGenericRead, 0, kOpenExisting, 0));
    // The access asked for at opening is enforced: the write fails and the file keeps its content.
    EXPECT_FALSE(reader.Write("x", 1, &count));
    EXPECT_EQ(reader.LastError(), kErrorAccessDenied);
    EXPECT_EQ(sandbox_.ReadFile("program/data.bin"), "hello world");
}

// Each failure tells its own reason: its code and the errno derived from it, never the
// reason of an earlier failure.
TEST_F(FilesTest, EachFailureTellsItsOwnSystemReason) {
    sandbox_.WriteFile("program/w.dat", "");
    File f;
    ASSERT_TRUE(f.Open(Root() + "program/w.dat", kGenericWrite, 0, kOpenExisting, 0));
    {
        // Eight bytes do not fit a limit of 4. The inner block ends the limit before the later
        // steps, and the error is read after it, so the File must have kept the reason itself.
        testing_support::FileSizeLimit limit(4);
        EXPECT_FALSE(f.Write("too long", 8, nullptr));
    }
    EXPECT_EQ(f.LastError(), kErrorFileTooLarge);
    EXPECT_EQ(f.LastSystemError(), EFBIG);
    char byte = 0;
    // Reading through a write-only file gives kErrorInvalidHandle, whereas writing through a
    // read-only one gives kErrorAccessDenied in the test above.
    EXPECT_FALSE(f.Read(&byte, 1, nullptr));  // opened for writing only
    EXPECT_EQ(f.LastError(), kErrorInvalidHandle);
    EXPECT_EQ(f.LastSystemError(), EBADF);
    EXPECT_FALSE(f.Seek(0, 7));
    EXPECT_EQ(f.LastError(), kErrorInvalidParameter);
    EXPECT_EQ(f.LastSystemError(), EINVAL);
    // A success clears the earlier failure, both the code and the errno.
    EXPECT_TRUE(f.Seek(0, 0));
    EXPECT_EQ(f.LastError(), kErrorSuccess);
    EXPECT_EQ(f.LastSystemError(), 0);
}

// The one code kept and the errno derived from it: each errno the files meet comes back
// from its code, except where Windows has one code for several; the layer's own
// failures have no errno.
TEST(FileErrors, EachCodeGivesBackTheErrnoItWasMadeFrom) {
    const struct {
        int err;
        uint32_t code;
        // What ErrnoFromError answers for the code. EACCES, EPERM and EISDIR all become
        // kErrorAccessDenied, which can only give back one of them, EACCES.
        int derived;
    } cases[] = {
        {0, kErrorSuccess, 0},
        {ENOENT, kErrorFileNotFound, ENOENT},
        {ENOTDIR, kErrorDirectory, ENOTDIR},
        {ELOOP, kErrorPathNotFound, ENOENT},
        {EACCES, kErrorAccessDenied, EACCES},
        {EPERM, kErrorAccessDenied, EACCES},
        {EISDIR, kErrorAccessDenied, EACCES},
        {EROFS, kErrorWriteProtect, EROFS},
        {EBADF, kErrorInvalidHandle, EBADF},
        {ENOMEM, kErrorNotEnoughMemory, ENOMEM},
        {EMFILE, kErrorTooManyOpenFiles, EMFILE},
        {ENFILE, kErrorTooManyOpenFiles, EMFILE},
        {EBUSY, kErrorSharingViolation, EBUSY},
        {ETXTBSY, kErrorSharingViolation, EBUSY},
        {EEXIST, kErrorFileExists, EEXIST},
        {EINVAL, kErrorInvalidParameter, EINVAL},
        {ENOSPC, kErrorDiskFull, ENOSPC},
        {EDQUOT, kErrorDiskQuotaExceeded, EDQUOT},
        {EFBIG, kErrorFileTooLarge, EFBIG},
        {EXDEV, kErrorNotSameDevice, EXDEV},
        {ENOTEMPTY, kErrorDirNotEmpty, ENOTEMPTY},
        {ENAMETOOLONG, kErrorFilenameExcedRange, ENAMETOOLONG},
        {EIO, kErrorGenFailure, EIO},
        {ENXIO, kErrorGenFailure, EIO},  // no code of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(ErrorFromErrno(c.err), c.code);
        // Depends on the code alone: after ENXIO it still answers EIO. SystemReasonOf, tested
        // below, also takes the last failure into account.
        EXPECT_EQ(ErrnoFromError(c.code), c.derived);
    }
    // The layer's own codes.
    EXPECT_EQ(ErrnoFromError(kErrorPathNotFound), ENOENT);  // a missing folder on the way
    EXPECT_EQ(ErrnoFromError(kErrorAlreadyExists), EEXIST);
    EXPECT_EQ(ErrnoFromError(kErrorHandleEof), 0);
    EXPECT_EQ(ErrnoFromError(kErrorWriteFault), 0);
    EXPECT_EQ(ErrnoFromError(kErrorReadFault), 0);
}

// Several errnos share a code; the thread's last failure keeps which one it was, while
// a code that failure did not make gives back the errno the code stands for.
TEST(FileErrors, TheLastFailureKeepsItsOwnErrnoBesideTheCode) {
    // The order of the calls matters here, as each ErrorFromErrno replaces the failure remembered
    // before. ESTALE is told for kErrorGenFailure until EPERM is recorded; from then on the same
    // question gives EIO.
    ASSERT_EQ(ErrorFromErrno(ESTALE), kErrorGenFailure);
    EXPECT_EQ(SystemReasonOf(kErrorGenFailure), ESTALE);
    EXPECT_EQ(SystemReasonOf(kErrorAccessDenied), EACCES);
    ASSERT_EQ(ErrorFromErrno(EPERM), kErrorAccessDenied);
    EXPECT_EQ(SystemReasonOf(kErrorAccessDenied), EPERM);
    EXPECT_EQ(SystemReasonOf(kErrorGenFailure), EIO);
    EXPECT_EQ(SystemReasonOf(kErrorSuccess), 0);
    // A new thread has no failure of its own, so it gets the general EACCES although this thread
    // last recorded EPERM.
    std::thread([] { EXPECT_EQ(SystemReasonOf(kErrorAccessDenied), EACCES); }).join();
}

TEST_F(FilesTest, CreateFoldersMakesEveryParent) {
    uint32_t error = 1;
    ASSERT_TRUE(CreateFolders(Root() + "program\\a\\b\\c", &error));
    EXPECT_EQ(error, kErrorSuccess);
    EXPECT_TRUE(sandbox_.Exists("program/a/b/c"));
    EXPECT_TRUE(CreateFolders(Root() + "program\\A\\B", &error));  // already there, in another case
    // The existing a was used; a second folder differing only in case would split the files
    // between the two.
    EXPECT_FALSE(sandbox_.Exists("program/A"));
    sandbox_.WriteFile("program/file", "");
    // A file stands where a folder is needed, so nothing can be created below it.
    EXPECT_FALSE(CreateFolders(Root() + "program/file/sub", &error));
    EXPECT_EQ(error, kErrorAlreadyExists);
}

TEST_F(FilesTest, CreateTempFileInMakesNewFiles) {
    std::set<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        std::string path = CreateTempFileIn(sandbox_.temp(), "sav");
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(paths.insert(path).second) << path;
        // Three letters of prefix, one to four hexadecimal digits and ".TMP" give 8 to 11
        // characters.
        const std::string name = path.substr(sandbox_.temp().size());
        ASSERT_GE(name.size(), 8u);
        ASSERT_LE(name.size(), 11u);
        EXPECT_EQ(name.substr(0, 3), "sav");
        EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
        // The search starts behind the prefix, and the first character that is no hexadecimal
        // digit must be the dot. In "sav1F.TMP" that is position 5, the length 9 minus 4.
        EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 3), name.size() - 4);
        // The file already exists, empty, when the call returns, which keeps the next call from
        // handing out the same name.
        EXPECT_EQ(sandbox_.ReadFile("temp/" + name), "");
    }
    EXPECT_EQ(sandbox_.List("temp").size(), 40u);
    uint32_t error = 0;
    EXPECT_EQ(CreateTempFileIn(sandbox_.temp() + "missing", "sav", &error), "");
    EXPECT_EQ(error, kErrorFileNotFound);
}

TEST_F(FilesTest, MoveFileReplacingReplacesTheTarget) {
    sandbox_.WriteFile("program/new.dat", "new");
    sandbox_.WriteFile("program/Save.dat", "old");
    uint32_t error = 1;
    // The target is found under its stored spelling. Without that lookup SAVE.DAT would appear
    // beside Save.dat, and the old content would stay in use.
    ASSERT_TRUE(MoveFileReplacing(Root() + "program/new.dat", Root() + "program\\SAVE.DAT", true, &error));
    EXPECT_EQ(error, kErrorSuccess);
    EXPECT_EQ(sandbox_.List("program"), std::vector<std::string>{"Save.dat"});
    EXPECT_EQ(sandbox_.ReadFile("program/Save.dat"), "new");

    // A failed move must leave the target as it was, so the missing source has to be noticed
    // before anything is replaced.
    EXPECT_FALSE(MoveFileReplacing(Root() + "program/gone.dat", Root() + "program/Save.dat", false, &error));
    EXPECT_EQ(error, kErrorFileNotFound);
    EXPECT_EQ(sandbox_.ReadFile("program/Save.dat"), "new");
    // A folder in the target's place is refused as Windows refuses it.
    sandbox_.WriteFile("program/folder/inside", "");
    EXPECT_FALSE(MoveFileReplacing(Root() + "program/Save.dat", Root() + "program/folder", false, &error));
    EXPECT_EQ(error, kErrorAccessDenied);
    EXPECT_EQ(sandbox_.ReadFile("program/Save.dat"), "new");
}

TEST_F(FilesTest, MoveFileReplacingCopiesAcrossFileSystems) {
    // /dev/shm is usually a file system of its own; without one there is nothing to test.
    const std::string other = "/dev/shm/";
    struct stat here, there;
    // Differing device numbers mean different file systems, between which rename fails with EXDEV,
    // so the move has to copy the content and then remove the source.
    if (stat(Root().c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system";
    File source;
    // The process id keeps test runs going on at the same time from sharing a file, since this
    // folder lies outside the sandbox.
    const std::string from = other + "quenlow-move-" + std::to_string(::getpid());
    ASSERT_TRUE(source.Open(from, kGenericWrite, 0, kCreateAlways, 0));
    ASSERT_TRUE(source.Write("across", 6, nullptr));
    source.Close();
    sandbox_.WriteFile("program/target", "old");
    ASSERT_TRUE(MoveFileReplacing(from, Root() + "program/target", false));
    EXPECT_EQ(sandbox_.ReadFile("program/target"), "across");
    // Just the target may remain; a helper file left over from copying would show up here.
    EXPECT_EQ(sandbox_.List("program"), std::vector<std::string>{"target"});
    struct stat gone;
    EXPECT_NE(stat(from.c_str(), &gone), 0);
}

TEST_F(FilesTest, DeleteFileAtRemovesFilesOnly) {
    sandbox_.WriteFile("program/Doomed.txt", "");
    EXPECT_TRUE(DeleteFileAt(Root() + "program\\doomed.TXT"));
    EXPECT_FALSE(sandbox_.Exists("program/Doomed.txt"));
    // The same call fails the second time, as nothing by that name is left in any case.
    EXPECT_FALSE(DeleteFileAt(Root() + "program\\doomed.TXT"));
    EXPECT_FALSE(DeleteFileAt(Root() + "program"));
}

}  // namespace files_test
