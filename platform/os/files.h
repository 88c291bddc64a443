// Files and finding files, with Windows path rules over a POSIX file system.
//
// Paths are UTF-8 and may use '\' or '/' as separator. When a path does not name
// an existing entry exactly, every component is looked up without regard to case
// (the game's data names files the way Windows would). Errors are Win32 error
// codes (errors.h), never exceptions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/errors.h"

namespace platform::os {

// Access, share, creation and flag values keep their Win32 numbers.
inline constexpr uint32_t kGenericRead = 0x80000000u;
inline constexpr uint32_t kGenericWrite = 0x40000000u;
inline constexpr uint32_t kFileShareRead = 1;
inline constexpr uint32_t kFileShareWrite = 2;
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;
inline constexpr uint32_t kFileAttributeReadonly = 0x01;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeNormal = 0x80;
inline constexpr uint32_t kFileFlagRandomAccess = 0x10000000u;
inline constexpr uint32_t kFileFlagSequentialScan = 0x08000000u;

// '\' becomes '/', then the path is matched component by component without regard
// to case where the exact name does not exist. Components that exist in no case are
// kept as given, so the result can name a file still to be created.
std::string NativePath(const std::string& path);

// Windows path helpers, separator '\' or '/'.
size_t FileNamePosition(const std::string& path);  // where the last component starts
bool PathIsRelative(const std::string& path);
bool PathHasExtension(const std::string& path);  // an extension in the last component

struct FindData {
    std::string name;  // the entry's own name, without folder
    uint64_t size = 0;
    uint32_t attributes = 0;
    uint64_t creation_time = 0;  // file times: 100 ns ticks since 1601
    uint64_t access_time = 0;
    uint64_t write_time = 0;
};

// Lists the entries of a folder that match the last component of `pattern`, which
// may hold '*' and '?' (matched without regard to case; "*.*" matches every name).
// Only the last component may hold wildcards. "." and ".." are never reported.
// Returns false with kErrorFileNotFound / kErrorPathNotFound when nothing matches.
bool FindFiles(const std::string& pattern, std::vector<FindData>& out, uint32_t* error = nullptr);

bool GetFileInfo(const std::string& path, FindData& out);
bool CreateFolders(const std::string& path, uint32_t* error = nullptr);  // every missing parent too
bool DeleteFileAt(const std::string& path);
// Replaces `to` with `from` (rename; copies across file systems). `error` (may be
// null) receives the error code of a failure (a folder in the target's place: access
// denied), 0 after a success; SystemReasonOf (errors.h) gives the system's reason.
bool MoveFileReplacing(const std::string& from, const std::string& to, bool write_through,
                       uint32_t* error = nullptr);
// Creates a new empty file named prefix + up to four hex digits + ".TMP" in the
// folder and returns its path; empty on failure, with its error code in `error`
// (may be null).
std::string CreateTempFileIn(const std::string& folder, const std::string& prefix, uint32_t* error = nullptr);
// Deletes the files CreateTempFileIn left in the folder with that prefix (those of a
// write that never finished). Returns how many were deleted.
size_t RemoveTempFilesIn(const std::string& folder, const std::string& prefix);

// An open file. Not copyable; closes itself.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // CreateFile semantics: access, share (advisory here), creation disposition,
    // flags and attributes. On failure returns false and sets `LastError`. Like
    // Windows, a create-or-open that finds the file already there succeeds with
    // LastError kErrorAlreadyExists.
    bool Open(const std::string& path, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags);
    bool IsOpen() const { return fd_ >= 0; }
    // Reads up to `size` bytes; `read` receives what was read (0 at the end).
    bool Read(void* data, uint32_t size, uint32_t* read);
    bool Write(const void* data, uint32_t size, uint32_t* written);
    // `origin`: 0 from the start, 1 from the current position, 2 from the end.
    bool Seek(int64_t offset, int origin, uint64_t* new_position = nullptr);
    bool Size(uint64_t& size) const;
    bool Flush();
    void Close();
    // Each open, read, write, seek and flush sets it, so that no code of an earlier
    // failure stays behind a later one.
    uint32_t LastError() const { return error_; }
    // The system's errno behind the last error, kept beside the code (several errnos
    // share a code, and ErrnoText gives its reason in the system's words); 0 when the
    // failure was not the system's or nothing failed, EEXIST after a create-or-open
    // that found the file.
    int LastSystemError() const { return system_error_; }

private:
    // Sets the last error; `system_error` -1: the errno the code stands for.
    void Note(uint32_t code, int system_error = -1);

    int fd_ = -1;
    uint32_t error_ = 0;
    int system_error_ = 0;
};

}  // namespace platform::os
