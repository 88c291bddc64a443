// Files over POSIX, with Windows' path rules: '\' separators, case-insensitive
// names, CreateFile dispositions and Win32 error codes.
#include "platform/os/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/os/clock.h"

namespace platform::os {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Ignores the locale and changes nothing but a to z, so accented letters in a name must still
// match byte for byte.
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names are UTF-8, so folding ASCII letters never touches a multibyte sequence.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// Orders names for the sort in FindFiles. Letters compare as upper case, so '_' comes after them.
// Bytes compare as unsigned, since a signed char would put UTF-8 bytes from 0x80 up before ASCII.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(AsciiUpper(x)) < static_cast<unsigned char>(AsciiUpper(y));
    });
}

// lstat looks at the entry itself, so a symbolic link whose target is gone still exists here.
// IsFolder follows links instead, so a link to a folder counts as a folder.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SetError(uint32_t* error, uint32_t code) {
    if (error) *error = code;
}

// Reads the names of a folder ("" is the current folder), "." and ".." left out.
bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    // The errno of opendir stays in place for the caller; FindFiles turns it into an error code.
    if (dir == nullptr) return false;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(dir);
    return true;
}

// The entry of `folder` whose name equals `name` ignoring case. With several,
// the first in byte order, so that the choice does not depend on the folder's order.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
    std::vector<std::string> names;
    if (!ListFolder(folder, names)) return false;
    bool any = false;
    for (const auto& candidate : names) {
        // `any` guards the comparison, so what `found` held before the call plays no part. With
        // "Data" and "DATA" both present, a search for "data" gives "DATA", as 'A' (0x41) sorts
        // before 'a' (0x61).
        if (EqualIgnoringCase(candidate, name) && (!any || candidate < found)) {
            found = candidate;
            any = true;
        }
    }
    return any;
}

// The folder part of a native path, with its trailing '/', or "" when none.
std::string FolderOf(const std::string& native) {
    size_t slash = native.find_last_of('/');
    return slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
}

// Windows' wildcard rules, the way FindFirstFile applies them:
//  '?' matches one character, but matches nothing at a '.' or at the end of the name
//      (so "BGM0?.OGG" also finds "BGM0.OGG");
//  '*' matches any run; followed by '.', it may not run past the name's last '.';
//  '.' followed by '*', '?' or the end of the pattern also matches the end of the
//      name (so "*.*" and "NAME.*" find names without a dot, and "*." finds only those).
bool Matches(const char* p, const char* n, const char* last_dot) {
    // `last_dot` points into the same string as `n`, or is null for a name without a dot. Only '*'
    // recurses; the other cases advance `p` and `n` in place and go round again.
    for (;;) {
        switch (*p) {
            case '\0':
                return *n == '\0';
            case '*': {
                while (*p == '*') ++p;
                if (*p == '\0') return true;
                const char* limit = n + std::char_traits<char>::length(n);
                // For "*.TXT" on "A.B.TXT" the run may reach the second dot, where ".TXT" matches.
                // A name without a dot, or one already past its last dot, leaves the limit at the
                // end: "*.*" on "README" runs '*' to the end, where the '.' case below lets ".*"
                // match nothing.
                if (*p == '.' && last_dot != nullptr && last_dot >= n) limit = last_dot;
                // The limit itself is tried too, because the rest of the pattern may have to match
                // at the last dot or at the empty end of the name.
                for (const char* s = n; s <= limit; ++s)
                    if (Matches(p, s, last_dot)) return true;
                return false;
            }
            case '?':
                // The whole run of '?' is dropped at once and the name stays where it is. For
                // "BGM0?.OGG" on "BGM0.OGG", '?' meets the dot, is skipped, and ".OGG" then
                // matches.
                if (*n == '\0' || *n == '.') {
                    while (*p == '?') ++p;
                    continue;
                }
                ++p, ++n;
                continue;
            case '.':
                if (*n == '\0' && (p[1] == '*' || p[1] == '?' || p[1] == '\0')) {
                    ++p;
                    continue;
                }
                [[fallthrough]];
            default:
                // This also stops at the end of the name: the pattern character is not '\0' here,
                // so it differs from the terminator and `n` cannot step past it.
                if (AsciiUpper(*p) != AsciiUpper(*n)) return false;
                ++p, ++n;
                continue;
        }
    }
}

// Finds the last dot once for the whole match, since the recursion in Matches sees only the tail
// of the name and must still know where that dot is.
bool NameMatches(const std::string& pattern, const std::string& name) {
    size_t dot = name.find_last_of('.');
    return Matches(pattern.c_str(), name.c_str(), dot == std::string::npos ? nullptr : name.c_str() + dot);
}

uint64_t FileTime(const struct timespec& ts) {
    return FileTimeFromUnix(ts.tv_sec, static_cast<uint32_t>(ts.tv_nsec));
}

// Fills `out` from the entry at `native`; symbolic links describe their target.
bool Describe(const std::string& native, const std::string& name, FindData& out) {
    struct stat st;
    // stat fails on a link whose target is gone; lstat then describes the link itself, so the
    // entry is still reported.
    if (stat(native.c_str(), &st) != 0 && lstat(native.c_str(), &st) != 0) return false;
    out.name = name;
    out.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    // Read-only is judged by the owner's write bit alone, not by whether this process may write
    // the file.
    if (S_ISDIR(st.st_mode))
        out.attributes = kFileAttributeDirectory;
    else
        out.attributes = (st.st_mode & S_IWUSR) ? kFileAttributeNormal : kFileAttributeReadonly;
    out.write_time = FileTime(st.st_mtim);
    out.access_time = FileTime(st.st_atim);
    // The file system may not keep a birth time; the last change is the closest.
    out.creation_time = std::min(out.write_time, FileTime(st.st_ctim));
    struct statx sx;
    // A successful statx does not mean the birth time was filled in; the mask bit tells. Without
    // it the estimate above stands.
    if (statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        out.creation_time = FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    return true;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. On failure
// errno is left as write set it, and CopyReplacing reads it.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a new or renamed entry in the folder durable, which syncing the file itself does not
// promise. Done as best it can: a failure is not reported, as the move has already happened.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Copies `from` over `to` through a temporary file beside `to`, so that `to` is
// never seen half-written. Returns an errno value, 0 on success.
int CopyReplacing(const std::string& from, const std::string& to, bool write_through) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st;
    // errno is saved in `err` before close can overwrite it. Anything but a regular file is turned
    // down with EISDIR.
    if (int err = fstat(in, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EISDIR); err != 0) {
        close(in);
        return err;
    }
    // It must lie in the target's folder: the final rename works only within one file system.
    // O_TRUNC below empties a leftover of the same name.
    std::string temp = to + ".moving";
    int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int err = errno;
        close(in);
        return err;
    }
    int err = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
            err = errno;
            break;
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (err == 0 && write_through && fsync(out) != 0) err = errno;
    // close can report a write error that was held back, so it is checked before the rename. An
    // earlier error is kept, as it is the cause.
    if (close(out) != 0 && err == 0) err = errno;
    close(in);
    if (err == 0 && rename(temp.c_str(), to.c_str()) != 0) err = errno;
    // On any failure up to here the source is untouched and the target is as it was; only the
    // temporary file has to go.
    if (err != 0) {
        unlink(temp.c_str());
        return err;
    }
    // The source goes last, after the target is complete, so there is a full copy at every moment.
    unlink(from.c_str());
    return 0;
}

}  // namespace

std::string NativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    // An exact match wins over any other case and saves the folder scans. Returning the empty path
    // here also keeps native[0] and native.back() below valid.
    if (native.empty() || Exists(native)) return native;

    std::string result = native[0] == '/' ? "/" : "";
    bool resolving = true;  // false once a component exists in no case
    size_t start = 0;
    while (start < native.size()) {
        size_t end = native.find('/', start);
        if (end == std::string::npos) end = native.size();
        std::string component = native.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;  // doubled or leading separators
        if (!result.empty() && result.back() != '/') result += '/';
        // With "data/BGM" on disk, "Data\bgm\new.ogg" becomes "data/BGM/new.ogg": two components
        // are corrected, the last is kept as given. Once one is missing, nothing below it can be
        // found, so scanning stops.
        if (resolving && component != "." && component != ".." && !Exists(result + component)) {
            std::string found;
            // `result` is "" or ends in '/' here, and ListFolder takes "" as the current folder.
            if (FindIgnoringCase(result, component, found))
                component = found;
            else
                resolving = false;
        }
        result += component;
    }
    // The loop drops a trailing separator. It is put back because FindFiles appends entry names
    // directly to the folder it gets from here.
    if (native.back() == '/' && !result.empty() && result.back() != '/') result += '/';
    return result;
}

// For "a\b.txt" the result is 2. A path ending in a separator gives its own length, meaning an
// empty last component.
size_t FileNamePosition(const std::string& path) {
    size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? 0 : separator + 1;
}

// An empty path counts as relative, and "C:name" does not, even with no separator after the colon.
bool PathIsRelative(const std::string& path) {
    if (!path.empty() && IsSeparator(path[0])) return false;
    // "C:..." is a drive path on Windows; the game's own paths never start so.
    bool drive = path.size() >= 2 && path[1] == ':' &&
                 ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return !drive;
}

// The search starts at the last component, so the dot in "v1.2\readme" does not count, while
// ".cfg" and "name." do.
bool PathHasExtension(const std::string& path) {
    return path.find('.', FileNamePosition(path)) != std::string::npos;
}

bool FindFiles(const std::string& pattern, std::vector<FindData>& out, uint32_t* error) {
    out.clear();
    size_t name_at = FileNamePosition(pattern);
    std::string folder = NativePath(pattern.substr(0, name_at));
    std::string name_pattern = pattern.substr(name_at);
    // An empty folder means the pattern had no folder part; the current folder is then listed
    // without this check.
    if (!folder.empty() && !IsFolder(folder)) {
        SetError(error, kErrorPathNotFound);
        return false;
    }
    std::vector<std::string> names;
    if (!ListFolder(folder, names)) {
        // The folder can vanish after the check above. ENOENT then means the folder is missing,
        // not a file in it, hence the other code.
        SetError(error,
                 ErrorFromErrno(errno) == kErrorFileNotFound ? kErrorPathNotFound : ErrorFromErrno(errno));
        return false;
    }
    // readdir gives names in no particular order; sorting makes the result the same on every file
    // system.
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    for (const auto& name : names) {
        // A pattern ending in a separator has an empty name part, matches nothing and ends in
        // kErrorFileNotFound.
        if (name_pattern.empty() || !NameMatches(name_pattern, name)) continue;
        FindData data;
        // An entry deleted since the listing cannot be described and is left out without failing
        // the search.
        if (Describe(folder + name, name, data)) out.push_back(std::move(data));
    }
    if (out.empty()) {
        SetError(error, kErrorFileNotFound);
        return false;
    }
    SetError(error, kErrorSuccess);
    return true;
}

bool GetFileInfo(const std::string& path, FindData& out) {
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    // Trailing slashes are gone by now, so "save/" is reported as "save". Without any slash, npos
    // + 1 wraps to 0 and the whole path is the name. For "/" the name is empty.
    return Describe(native, native.substr(native.find_last_of('/') + 1), out);
}

bool CreateFolders(const std::string& path, uint32_t* error) {
    std::string native = NativePath(path);
    if (native.empty()) {
        SetError(error, kErrorPathNotFound);
        return false;
    }
    // The loop makes a folder at each slash, so the last component needs one after it as well.
    if (native.back() != '/') native += '/';
    // Starting at 1 skips the root: "/a/b/" yields "/a", then "/a/b". Folders made before a
    // failure stay.
    for (size_t slash = native.find('/', 1); slash != std::string::npos;
         slash = native.find('/', slash + 1)) {
        std::string prefix = native.substr(0, slash);
        if (mkdir(prefix.c_str(), 0777) == 0) continue;
        // Saved before IsFolder, whose stat may change errno.
        const int err = errno;
        // Creating first and checking afterwards leaves no gap in which another process could make
        // the folder. An existing folder is accepted whatever reason mkdir gave.
        if (IsFolder(prefix)) continue;
        // An existing file in the way is reported like Windows does.
        SetError(error, err == EEXIST ? kErrorAlreadyExists : ErrorFromErrno(err));
        return false;
    }
    SetError(error, kErrorSuccess);
    return true;
}

// unlink removes a symbolic link itself rather than its target, and fails on a folder.
bool DeleteFileAt(const std::string& path) {
    return unlink(NativePath(path).c_str()) == 0;
}

bool MoveFileReplacing(const std::string& from, const std::string& to, bool write_through, uint32_t* error) {
    std::string source = NativePath(from);
    std::string target = NativePath(to);
    int err = 0;
    // Checked first because rename would let a source folder replace an empty target folder.
    if (IsFolder(target)) {
        err = EISDIR;  // refused as Windows refuses it: access denied
    } else {
        // Puts the contents on disk before the target's name leads to them. If the source cannot
        // be opened here, the rename below decides the outcome.
        if (write_through) {
            int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                fsync(fd);
                close(fd);
            }
        }
        err = rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
        // EXDEV means the two paths lie on different file systems, where a rename is impossible.
        if (err == EXDEV) err = CopyReplacing(source, target, write_through);
    }
    SetError(error, ErrorFromErrno(err));
    if (err != 0) return false;
    // The rename changed the folder, not the file, so the folder needs its own sync, and only
    // after the move.
    if (write_through) SyncFolder(FolderOf(target));
    return true;
}

std::string CreateTempFileIn(const std::string& folder, const std::string& prefix, uint32_t* error) {
    SetError(error, kErrorSuccess);
    std::string base = NativePath(folder);
    if (!base.empty() && base.back() != '/') base += '/';
    // Start somewhere that differs between calls and processes, then try each
    // of the 65535 numbers once.
    const uint32_t start =
        static_cast<uint32_t>(MonotonicTicks() / 1000 + static_cast<uint64_t>(getpid()) * 7919);
    for (uint32_t i = 0; i < 0xFFFF; ++i) {
        // The remainder is 0 to 65534, so `unique` is 1 to 65535 and the name has "1" to "FFFF",
        // at most four digits. A sum of 65535 gives 0 + 1 = 1. RemoveTempFilesIn relies on this
        // width.
        uint32_t unique = (start + i) % 0xFFFF + 1;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%X", unique);
        std::string path = base + prefix + digits + ".TMP";
        // O_EXCL makes the test and the creation one step, so two processes cannot both be given
        // the same name.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        // Only a taken name is worth another number; a missing folder or a lack of rights would
        // fail for each of them.
        if (errno != EEXIST) {
            SetError(error, ErrorFromErrno(errno));
            return {};
        }
    }
    SetError(error, kErrorFileExists);  // every name is taken
    return {};
}

size_t RemoveTempFilesIn(const std::string& folder, const std::string& prefix) {
    std::string base = NativePath(folder);
    if (!base.empty() && base.back() != '/') base += '/';
    DIR* dir = opendir(base.empty() ? "." : base.c_str());
    if (dir == nullptr) return 0;
    // Names are collected first and deleted after closedir, since removing entries during readdir
    // can affect what it returns.
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        // prefix, one to four hex digits, ".TMP": exactly the names made above.
        const std::string name = entry->d_name;
        // The 5 is one digit plus ".TMP". This length test must come first, as the positions and
        // lengths below are found by subtraction. With prefix "sav", "sav1F.TMP" has 9 characters,
        // so the digits take 9 - 3 - 4 = 2.
        if (name.size() < prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(name.size() - 4, 4, ".TMP") != 0) continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            }))
            continue;
        stale.push_back(base + name);
    }
    closedir(dir);
    size_t removed = 0;
    for (const std::string& path : stale) {
        struct stat st;
        // lstat and S_ISREG spare folders and links that happen to carry such a name. Files that
        // could not be deleted are not counted.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

File::~File() {
    Close();
}

bool File::Open(const std::string& path, uint32_t access, uint32_t /*share*/, uint32_t creation,
                uint32_t flags) {
    // The old file is closed before anything is checked, so a failed Open leaves the object
    // closed, not on its former file.
    Close();
    const bool reading = (access & kGenericRead) != 0;
    const bool writing = (access & kGenericWrite) != 0;
    // Access with neither bit set opens for reading.
    int mode_flags = writing ? (reading ? O_RDWR : O_WRONLY) : O_RDONLY;
    mode_flags |= O_CLOEXEC;
    // The mode applies only to a file created by this call. A new read-only file can still be
    // written through this descriptor.
    const mode_t create_mode = (flags & kFileAttributeReadonly) ? 0444 : 0666;

    // The range test relies on the five dispositions being the consecutive values 1 to 5.
    if (creation < kCreateNew || creation > kTruncateExisting ||
        (creation == kTruncateExisting && !writing)) {  // Windows asks for write access to truncate
        Note(kErrorInvalidParameter);
        return false;
    }
    const std::string native = NativePath(path);

    int fd = -1;
    bool existed = false;
    if (creation == kCreateNew) {
        fd = open(native.c_str(), mode_flags | O_CREAT | O_EXCL, create_mode);
    } else if (creation == kOpenExisting || creation == kTruncateExisting) {
        fd = open(native.c_str(), mode_flags | (creation == kTruncateExisting ? O_TRUNC : 0));
    } else {
        // Create-or-open: try to create first so we know whether the file was there
        // (Windows reports that through the last error on success).
        const int truncate = creation == kCreateAlways ? O_TRUNC : 0;
        // Another process may delete the file between the two opens, hence the retries. The bound
        // matters for a link whose target is gone: the first open gives EEXIST and the second
        // ENOENT every time, so the loop ends with ENOENT after eight rounds.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            fd = open(native.c_str(), mode_flags | O_CREAT | O_EXCL, create_mode);
            if (fd >= 0 || errno != EEXIST) break;
            fd = open(native.c_str(), mode_flags | truncate);
            if (fd >= 0)
                existed = true;
            else if (errno != ENOENT)
                break;  // ENOENT: removed meanwhile, try again
        }
    }
    if (fd < 0) {
        int err = errno;
        // Windows tells a missing file from a missing folder, while POSIX has ENOENT for both. For
        // "save/x.dat" the folder "save/" is tested; an empty parent is the current folder.
        if (err == ENOENT) {
            std::string parent = FolderOf(native);
            Note((parent.empty() || IsFolder(parent)) ? kErrorFileNotFound : kErrorPathNotFound);
        } else {
            Note(ErrorFromErrno(err), err);
        }
        return false;
    }
    // A folder opens on Linux but not as a file on Windows.
    struct stat st;
    // Opening a folder for reading succeeds on POSIX, so it has to be caught here; with write
    // access, open itself has already failed with EISDIR.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        Note(ErrorFromErrno(EISDIR), EISDIR);
        return false;
    }
    if (flags & kFileFlagSequentialScan) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (flags & kFileFlagRandomAccess) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    // Set after the last check, so IsOpen is true only when Open succeeded.
    fd_ = fd;
    Note(existed ? kErrorAlreadyExists : kErrorSuccess);
    return true;
}

bool File::Read(void* data, uint32_t size, uint32_t* read) {
    if (read) *read = 0;
    if (fd_ < 0) {
        Note(kErrorInvalidHandle);
        return false;
    }
    auto* bytes = static_cast<char*>(data);
    uint32_t total = 0;
    // One read may return less than asked, so the loop runs until the buffer is full or the file
    // ends. After a success, a count below `size` therefore means the end was reached.
    while (total < size) {
        ssize_t n = ::read(fd_, bytes + total, size - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Note(ErrorFromErrno(errno), errno);
            // Bytes read before the error are in the buffer and the file position has moved past
            // them, so the count is still given.
            if (read) *read = total;
            return false;
        }
        if (n == 0) break;
        total += static_cast<uint32_t>(n);
    }
    if (read) *read = total;
    Note(kErrorSuccess);
    return true;
}

bool File::Write(const void* data, uint32_t size, uint32_t* written) {
    if (written) *written = 0;
    if (fd_ < 0) {
        Note(kErrorInvalidHandle);
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    uint32_t total = 0;
    while (total < size) {
        ssize_t n = ::write(fd_, bytes + total, size - total);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, since going on without progress could loop forever.
        if (n <= 0) {
            // EBADF on an open file: it was opened without write access.
            if (n == 0)
                Note(kErrorWriteFault);
            else if (errno == EBADF)
                Note(kErrorAccessDenied, EBADF);
            else
                Note(ErrorFromErrno(errno), errno);
            if (written) *written = total;
            return false;
        }
        total += static_cast<uint32_t>(n);
    }
    if (written) *written = total;
    Note(kErrorSuccess);
    return true;
}

bool File::Seek(int64_t offset, int origin, uint64_t* new_position) {
    if (fd_ < 0) {
        Note(kErrorInvalidHandle);
        return false;
    }
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Keeps `origin` inside the table, whose order follows the Win32 numbers 0, 1 and 2.
    if (origin < 0 || origin > 2) {
        Note(kErrorInvalidParameter);
        return false;
    }
    // A position past the end is allowed, and the file grows only when something is written there.
    // One before the start fails.
    off_t position = lseek(fd_, static_cast<off_t>(offset), kWhence[origin]);
    if (position < 0) {
        Note(ErrorFromErrno(errno), errno);
        return false;
    }
    if (new_position) *new_position = static_cast<uint64_t>(position);
    Note(kErrorSuccess);
    return true;
}

// Being const, it leaves LastError as it was, and `size` is untouched on failure.
bool File::Size(uint64_t& size) const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool File::Flush() {
    if (fd_ < 0) {
        Note(kErrorInvalidHandle);
        return false;
    }
    if (fsync(fd_) != 0 && errno != EINVAL) {  // EINVAL: a special file that cannot sync
        Note(ErrorFromErrno(errno), errno);
        return false;
    }
    Note(kErrorSuccess);
    return true;
}

// Without an explicit errno the code is translated back into one. Callers that know the real errno
// pass it, as Write does with EBADF beside kErrorAccessDenied.
void File::Note(uint32_t code, int system_error) {
    error_ = code;
    system_error_ = system_error >= 0 ? system_error : ErrnoFromError(code);
}

// Resetting fd_ makes a second call harmless, which Open and the destructor count on. The last
// error is kept, so it can still be read after closing.
void File::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

}  // namespace platform::os
