/*
 * Moves save images between memory and packed files, and keeps the memory variables in a global
 * file of the same format. Writing runs from SerializeSaveImage through the packer to the disk;
 * reading runs back through the unpacker to ParseSaveImage. The global data functions go through
 * the same pair and work on the variables chunk at the start of the body. Paths come from the
 * installed path table, and until it exists they are empty, which reading and writing report as
 * failure.
 */
#include "system/save_slot_files.h"

#include <algorithm>
#include <cstring>

#include "engine/script/game_variables.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/zf_block.h"
#include "platform/os/errors.h"
#include "system/save_bytes.h"
#include "system/save_slot_table.h"
#include "system/slot_copy.h"

namespace quenlow::system {

namespace {

// An empty path, as given before the path table is installed, counts as a missing file.
bool FileExists(const std::wstring& path) {
    return !path.empty() && FindDataFileW(path.c_str(), nullptr, nullptr) != 0;
}

// The variables chunk at the start of a body, read into a map.
bool ReadBodyVariables(const SaveImage& image, NamedVarMap& out) {
    return !image.body.empty() && ReadVariableChunk(out, std::span<const uint8_t>(image.body));
}

}  // namespace

SaveImage::SaveImage() {
    Reset();
}

void SaveImage::Reset() {
    header = SaveHeader{};
    body.clear();
    body.reserve(2048);
    parts.clear();
    resume.clear();
}

// Built on the first call and kept until exit; each caller gets the same object, so filling it
// replaces what the last save point left.
SaveImage& NormalSaveImage() {
    static SaveImage image;
    return image;
}
SaveImage& InterruptSaveImage() {
    static SaveImage image;
    return image;
}

// Slot 0 gives 1 and slot 110 gives 111. The work slot keeps 112, the number slot 111 would get,
// so the slot count must not grow past 111 without moving it.
int32_t SlotFileNumber(int32_t slot) {
    return slot == kWorkSlot ? kWorkSlot : slot + 1;
}

std::wstring FileNumberPath(int32_t number, const wchar_t* extension) {
    if (g_save_path_table == nullptr) return {};
    std::wstring path = GetDataPathW(g_save_path_table, 1, number);
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    // A dot is an extension only after the last separator: "my.saves\save001" keeps its folder
    // name whole.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.resize(dot);
    return path + (extension != nullptr ? extension : L"");
}

std::wstring SlotFilePath(int32_t slot, const wchar_t* extension) {
    return FileNumberPath(SlotFileNumber(slot), extension);
}

// Both length fields are written even when they are 0, so an empty image takes 216 bytes. A body
// of 100 and a resume record of 20 make 336.
std::vector<uint8_t> SerializeSaveImage(const SaveImage& image) {
    std::vector<uint8_t> out;
    out.reserve(std::max<size_t>(2048, kMinSaveImageSize + 4 + image.body.size() + image.resume.size()));
    const auto* header = reinterpret_cast<const uint8_t*>(&image.header);
    out.insert(out.end(), header, header + kSaveHeaderSize);
    AppendLe32(out, static_cast<uint32_t>(image.body.size()));
    out.insert(out.end(), image.body.begin(), image.body.end());
    AppendLe32(out, static_cast<uint32_t>(image.resume.size()));
    out.insert(out.end(), image.resume.begin(), image.resume.end());
    const uint32_t total = static_cast<uint32_t>(out.size());
    // The total goes over the first four bytes, where the header's size field lies; that field
    // must stay first in SaveHeader. The caller's image is not changed.
    std::memcpy(out.data(), &total, 4);
    return out;
}

bool ParseSaveImage(std::span<const uint8_t> bytes, SaveImage& image) {
    image.Reset();
    // The header copy and the body length need all their bytes.
    if (bytes.size() < kMinSaveImageSize) return false;
    std::memcpy(&image.header, bytes.data(), kSaveHeaderSize);
    const size_t size = bytes.size();
    const uint32_t body = ReadLe32(bytes.data() + kSaveHeaderSize);
    size_t at = kMinSaveImageSize;
    // The length is compared with the bytes that remain, not added to the position first, so a
    // huge value cannot wrap around. The subtraction is sound because at least 212 bytes are
    // present.
    if (body != 0 && body <= size - at) {
        image.body.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                          bytes.begin() + static_cast<ptrdiff_t>(at + body));
        at += body;
    }
    // Images of version 1 are read without a resume record, and so are those that end before its
    // length field.
    if (image.header.version >= 2 && size - at >= 4) {
        const uint32_t resume = ReadLe32(bytes.data() + at);
        at += 4;
        if (resume != 0 && resume <= size - at)
            image.resume.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                                bytes.begin() + static_cast<ptrdiff_t>(at + resume));
    }
    return true;
}

bool WriteSaveImage(const std::wstring& path, const SaveImage& image, std::string* reason) {
    const auto fail = [reason](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    if (path.empty()) return fail("no save path");
    const std::vector<uint8_t> bytes = SerializeSaveImage(image);
    uint32_t packed_size = 0;
    local_block_t packed = PackZfBlock(-1, bytes.data(), static_cast<uint32_t>(bytes.size()), &packed_size);
    if (!packed) return fail("the save could not be packed");
    uint32_t error = 0;
    // Here a result other than 0 means success.
    if (WriteBufferSafely(path.c_str(), packed.get(), packed_size, true, &error) != 0) return true;
    const int system_reason = platform::os::SystemReasonOf(error);
    return fail(system_reason != 0 ? platform::os::ErrnoText(system_reason)
                                   : "the file could not be written");
}

// After any failure the image is in its reset state, not holding the previous save.
bool ReadSaveImage(const std::wstring& path, SaveImage& image) {
    image.Reset();
    if (!FileExists(path)) return false;
    uint32_t size = 0;
    local_block_t file = LoadFileToMemory(path.c_str(), &size, 0);
    if (!file || size < kZfHeaderSize) return false;
    uint32_t unpacked_size = 0;
    local_block_t unpacked = UnpackZfBlock(file.get(), size, &unpacked_size);
    // The unpacked block is separate memory, so the packed file can go before the image's vectors
    // are filled.
    file.reset();
    if (!unpacked) return false;
    return ParseSaveImage(std::span<const uint8_t>(unpacked.get(), unpacked_size), image);
}

bool LoadGlobalData() {
    const std::wstring path = FileNumberPath(kGlobalDataFile, L".dat");
    if (!FileExists(path)) return false;
    SaveImage image;
    NamedVarMap saved;
    if (!ReadSaveImage(path, image) || !ReadBodyVariables(image, saved)) return false;
    // The loop follows the names the program knows: one missing from the file is set to 0, and
    // unknown names in the file are ignored. A file that cannot be read returns earlier, with the
    // variables untouched.
    for (const std::string& name : MemoryVariableNames()) {
        auto it = saved.find(name);
        SetNamedVarBits(name, it != saved.end() ? it->second : 0);
    }
    return true;
}

bool UpdateGlobalData(const char* name) {
    const std::wstring path = FileNumberPath(kGlobalDataFile, L".dat");
    SaveImage image;
    NamedVarMap values;
    // The file's values are read first so that updating one name keeps the others as they were
    // saved.
    if (!ReadSaveImage(path, image) || !ReadBodyVariables(image, values)) return false;
    if (name == nullptr) {
        for (const std::string& memory : MemoryVariableNames()) values[memory] = GetNamedVarBits(memory);
    } else if (*name != '\0') {
        // All 64 bits: a memory variable may hold a real or two halves.
        values[name] = GetNamedVarBits(name);
    } else {
        return false;
    }
    // A span cannot grow the body, so the chunk is rewritten within its present bytes and the
    // image is written back whole.
    if (!UpdateVariableChunk(std::span<uint8_t>(image.body), values)) return false;
    return WriteSaveImage(path, image);
}

bool RecoverInterruptSave() {
    const std::wstring interrupt = SlotFilePath(kInterruptSlot, L".dat");
    const std::wstring backup = FileNumberPath(kInterruptBackupFile, L".dat");
    // An interrupt file that exists is newer than the backup and wins; the backup is used only
    // when that file is gone.
    if (!FileExists(interrupt) && FileExists(backup)) {
        // The destination comes first. The backup is deleted only after a successful copy, so a
        // failed one can be tried again at the next start.
        if (CopyFileRetry(interrupt, backup)) {
            DeleteFileRetry(backup);
            DeleteFileRetry(SlotFilePath(kInterruptSlot, L".bmp"));
        }
        // A forced scan, since the table may already list slot 110 as it was before the copy.
        ScanSaveSlots(true);
    }
    return true;
}

}  // namespace quenlow::system
