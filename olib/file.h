// The engine's thin file layer.
//
// _CFile is an open file that remembers its last error and creates missing folders
// when it is opened for writing. LoadFileToMemory reads a loose file or an archive
// member whole. The writers take the file's content as a function object, and
// WriteFileSafely writes into a temporary file beside the target that then
// replaces it, so that a failure never leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "olib/local_block.h"
#include "platform/os/files.h"

class _CFile {
public:
    _CFile() = default;
    ~_CFile() { Close(); }
    _CFile(const _CFile&) = delete;
    _CFile& operator=(const _CFile&) = delete;

    // CreateFile arguments (platform/os/files.h constants). Missing folders are made
    // when the access includes writing.
    bool Open(const wchar_t* path, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags);
    // Positions at the 64-bit offset {low, *high}, or at `low` sign-extended when
    // `high` is null.
    bool Seek(int32_t low, const int32_t* high);
    bool Seek64(uint64_t offset);
    // Reads exactly `size` bytes; a short read is a failure (kErrorHandleEof).
    bool ReadExact(void* data, uint32_t size);
    // Reads up to `size` bytes; `read` receives the count.
    bool Read(void* data, uint32_t size, uint32_t* read);
    bool Write(const void* data, uint32_t size);
    bool Flush();
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // The Win32 code of the last failure; SystemReasonOf (platform/os/errors.h) gives
    // the system's reason behind it.
    uint32_t last_error() const { return last_error_; }

private:
    void Failed();

    platform::os::File file_;
    uint32_t last_error_ = 0;
};

// Non-zero when the content was written.
using FileWriter = std::function<int(_CFile&)>;

// Loads a whole file, followed by four zero bytes. `limit` 0 means no limit.
// Returns null when the file is missing (logged) or cannot be read whole;
// `size_out` (may be null) receives the bytes read; `where_out` (may be null) 0 for
// a loose file, 1 for an archive member.
local_block_t LoadFileToMemory(const wchar_t* path, uint32_t* size_out, uint32_t limit,
                               int* where_out = nullptr);
local_block_t LoadFileToMemoryA(const char* path, uint32_t* size_out, uint32_t limit);

// Start-up: deletes the temporary files that safe writes interrupted by a crash
// left in the folders the game writes safely into (the per-user folder, its save
// and edit folders, the documents' save folder) and in the settings' keys.
// Returns how many were deleted.
size_t RemoveStaleSafeWriteFiles();

// Each returns 1 when the content was written, else 0; `error` (may be null) then
// receives the error code of the step that failed, whose system reason the caller logs
// with the file (a read-only folder, a full disk); 0 when nothing failed (the writer
// gave up).
int WriteFileWith(const wchar_t* path, const FileWriter& writer, bool flush, uint32_t* error = nullptr);
int WriteFileSafely(const wchar_t* path, const FileWriter& writer, bool flush, uint32_t* error = nullptr);
int WriteBufferSafely(const wchar_t* path, const void* data, uint32_t size, bool flush,
                      uint32_t* error = nullptr);
