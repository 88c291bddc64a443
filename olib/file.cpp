// The file layer over the platform's files: paths arrive as wide text and go to the
// platform as UTF-8; errors are kept as Win32 codes.
#include "olib/file.h"

#include <cstring>
#include <vector>

#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "olib/pak.h"
#include "olib/text_convert.h"
#include "platform/os/errors.h"
#include "platform/os/registry.h"
#include "platform/os/text.h"

namespace os = platform::os;

bool _CFile::Open(const wchar_t* path, uint32_t access, uint32_t share, uint32_t creation, uint32_t flags) {
    Close();
    if (!path) {
        last_error_ = os::kErrorInvalidParameter;
        return false;
    }
    std::string native = os::Utf8FromWide(path);
    bool ok = file_.Open(native, access, share, creation, flags);
    if (!ok && (access & os::kGenericWrite) && file_.LastError() == os::kErrorPathNotFound) {
        // A file written for the first time may need its folders.
        size_t cut = os::FileNamePosition(native);
        if (cut > 0) {
            os::CreateFolders(native.substr(0, cut));
            ok = file_.Open(native, access, share, creation, flags);
        }
    }
    if (ok)
        last_error_ = 0;
    else
        Failed();
    return ok;
}

void _CFile::Failed() {
    last_error_ = file_.LastError();
}

bool _CFile::Seek(int32_t low, const int32_t* high) {
    int64_t offset = high ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                                 static_cast<uint32_t>(low))
                          : static_cast<int64_t>(low);
    if (!file_.Seek(offset, 0)) {
        Failed();
        return false;
    }
    return true;
}

bool _CFile::Seek64(uint64_t offset) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        last_error_ = os::kErrorInvalidParameter;
        return false;
    }
    if (!file_.Seek(static_cast<int64_t>(offset), 0)) {
        Failed();
        return false;
    }
    return true;
}

bool _CFile::Read(void* data, uint32_t size, uint32_t* read) {
    if (read) *read = 0;
    uint32_t got = 0;
    if (!file_.Read(data, size, &got)) {
        Failed();
        return false;
    }
    if (read) *read = got;
    return true;
}

bool _CFile::ReadExact(void* data, uint32_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    while (done < size) {
        uint32_t got = 0;
        if (!file_.Read(bytes + done, size - done, &got)) {
            Failed();
            return false;
        }
        if (got == 0) {
            last_error_ = os::kErrorHandleEof;
            return false;
        }
        done += got;
    }
    return true;
}

bool _CFile::Write(const void* data, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < size) {
        uint32_t written = 0;
        if (!file_.Write(bytes + done, size - done, &written)) {
            Failed();
            return false;
        }
        if (written == 0) {
            last_error_ = os::kErrorWriteFault;
            return false;
        }
        done += written;
    }
    return true;
}

bool _CFile::Flush() {
    if (!file_.Flush()) {
        Failed();
        return false;
    }
    return true;
}

// Closing does not force the data to the disk: what was written is already in the
// system's hands and visible to every reader. The writers flush when asked to.
void _CFile::Close() {
    if (file_.IsOpen()) file_.Close();
}

namespace {

void LogNotFound(const wchar_t* path) {
    const std::string shown = path ? LoggedPath(ToMultiByte(path, -1, CP_ACP).c_str()) : LoggedPath(nullptr);
    WriteLogLine("%s \"%s\"", "File not found.", shown.c_str());
}

// Reads up to `size` bytes, as many calls as the system needs.
uint32_t ReadUpTo(_CFile& file, uint8_t* data, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        uint32_t got = 0;
        if (!file.Read(data + done, size - done, &got) || got == 0) break;
        done += got;
    }
    return done;
}

int CallWriter(const FileWriter& writer, _CFile& file) {
    try {
        return writer(file);
    } catch (...) {
        return 0;  // a writer that throws has not written its content
    }
}

}  // namespace

local_block_t LoadFileToMemory(const wchar_t* path, uint32_t* size_out, uint32_t limit, int* where_out) {
    DataFindRecord record;
    int where = 1;
    if (!FindDataFileW(path, &record, &where)) {
        LogNotFound(path);
        return nullptr;
    }
    uint32_t n = static_cast<uint32_t>(record.size);
    if (limit != 0 && limit < n) n = limit;

    local_block_t block = LocalAllocBlock(static_cast<size_t>(n) + 4);
    if (!block) return nullptr;
    std::memset(block.get() + n, 0, 4);

    uint32_t got = 0;
    bool ok = false;
    if (where == 0) {
        _CFile file;
        if (file.Open(record.name.c_str(), os::kGenericRead, os::kFileShareRead, os::kOpenExisting,
                      os::kFileFlagSequentialScan | os::kFileAttributeNormal)) {
            got = ReadUpTo(file, block.get(), n);
            ok = true;
        }
    } else {
        ok = PakReadMember(path, block.get(), n, &got);
    }
    // A file that shrank since the lookup would leave the block's tail undefined.
    if (got != n) ok = false;

    if (size_out) *size_out = got;
    if (!ok) {
        // An archive member's failure is logged with its archive by the archive layer.
        if (where == 0) {
            const std::string shown = LoggedPath(ToMultiByte(path, -1, CP_ACP).c_str());
            WriteLogLine("%s \"%s\"", "File cannot be read.", shown.c_str());
        }
        return nullptr;
    }
    if (where_out) *where_out = where;
    return block;
}

local_block_t LoadFileToMemoryA(const char* path, uint32_t* size_out, uint32_t limit) {
    if (!path) return LoadFileToMemory(nullptr, size_out, limit);
    std::wstring wide = ToWide(path, -1, CP_THREAD_ACP);
    return LoadFileToMemory(wide.c_str(), size_out, limit);
}

size_t RemoveStaleSafeWriteFiles() {
    size_t removed = 0;
    if (g_save_path_table != nullptr) {
        // The folders of the save-path table's entries: per-user (with its save and
        // edit folders) and the documents' save folder.
        std::vector<wchar_t> buffer(kMaxDataPath);
        wchar_t* path = buffer.data();
        std::vector<std::string> folders;
        if (FormatDataPathW(path, g_save_path_table, 0, L"x") != nullptr) {
            const std::string user = os::Utf8FromWide(path);
            const std::string base = user.substr(0, os::FileNamePosition(user));
            folders = {base, base + "save", base + "edit"};
        }
        if (FormatDataPathW(path, g_save_path_table, 2, 0) != nullptr) {
            const std::string save = os::Utf8FromWide(path);
            folders.push_back(save.substr(0, os::FileNamePosition(save)));
        }
        for (const std::string& folder : folders) removed += os::RemoveTempFilesIn(folder, "HVS");
    }
    removed += os::RemoveStaleRegistryFiles("Software\\HalvessaWorks");
    return removed;
}

int WriteFileWith(const wchar_t* path, const FileWriter& writer, bool flush, uint32_t* error) {
    if (error) *error = 0;
    if (!writer) return 0;  // nothing to write: leave the file as it is
    _CFile file;
    if (!file.Open(path, os::kGenericWrite, os::kFileShareRead, os::kCreateAlways,
                   os::kFileFlagSequentialScan | os::kFileAttributeNormal)) {
        if (error) *error = file.last_error();
        return 0;
    }
    int result = CallWriter(writer, file);
    if (result == 0 && error) *error = file.last_error();
    if (flush) file.Flush();
    file.Close();
    return result != 0 ? 1 : 0;
}

int WriteFileSafely(const wchar_t* path, const FileWriter& writer, bool flush, uint32_t* error) {
    uint32_t failure = 0;  // the error code of the step that failed
    const auto failed = [&](uint32_t code) {
        if (error) *error = code;
        return 0;
    };
    if (error) *error = 0;
    if (!path || !writer) return 0;
    std::string target = os::Utf8FromWide(path);

    // In place only when there is nothing to lose: an existing target would be
    // truncated before the writer ran. It then fails for the reason the temporary
    // file did.
    auto write_in_place = [&]() {
        os::FindData existing;
        if (os::GetFileInfo(target, existing)) return failed(failure);
        return WriteFileWith(path, writer, flush, error);
    };

    std::string folder = target.substr(0, os::FileNamePosition(target));
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (folder.empty()) folder.push_back('.');  // the current folder, like a bare file name

    std::string temp = os::CreateTempFileIn(folder, "HVS", &failure);
    if (temp.empty()) return write_in_place();

    std::wstring temp_wide = os::WideFromUtf8(temp);
    _CFile file;
    if (!file.Open(temp_wide.c_str(), os::kGenericWrite, 0, os::kCreateAlways,
                   os::kFileFlagSequentialScan | os::kFileAttributeNormal)) {
        failure = file.last_error();
        os::DeleteFileAt(temp);
        return write_in_place();
    }
    int result = CallWriter(writer, file);
    if (result == 0) failure = file.last_error();
    if (flush) file.Flush();
    file.Close();

    if (result != 0 && os::MoveFileReplacing(temp, target, flush, &failure)) return 1;
    os::DeleteFileAt(temp);
    return failed(failure);
}

int WriteBufferSafely(const wchar_t* path, const void* data, uint32_t size, bool flush, uint32_t* error) {
    return WriteFileSafely(
        path,
        [data, size](_CFile& file) {
            if (!data) return 1;  // an empty file
            return file.Write(data, size) ? 1 : 0;
        },
        flush, error);
}
