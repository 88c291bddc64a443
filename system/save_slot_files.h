// The save slots on disk: slot numbers and file names, the packed container, the
// save image inside it, and the global data file of the memory variables.
//
// A save image is a 208-byte header, the body (the variables chunk, then the saved
// game's document) and the resume record of the scenario. Save points fill one of
// the two process-wide images (normal, interrupt) and slot writes store it; a file
// holds the image packed into one "ZF" block. Slot files are outside input: every
// length read from them is checked against the bytes really there.
//
// Slots 0 to 99 are manual, 100 to 109 the auto-save ring, 110 the interrupt slot;
// slot n lives in "save%03d.dat" with n + 1. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quenlow::system {

inline constexpr int32_t kSlotCount = 111;  // 0 to 110, the real slots
inline constexpr int32_t kFirstAutoSlot = 100;
inline constexpr int32_t kAutoSlotEnd = 110;
inline constexpr int32_t kInterruptSlot = 110;
inline constexpr int32_t kWorkSlot = 112;  // names the temporaries of copies and swaps
// File numbers that are not slot + 1.
inline constexpr int32_t kGlobalDataFile = 980;
inline constexpr int32_t kInterruptBackupFile = 311;

inline constexpr uint32_t kSaveHeaderSize = 208;
inline constexpr uint32_t kSaveVersion = 5;
// The header and the body length field: the least image a reader accepts.
inline constexpr uint32_t kMinSaveImageSize = kSaveHeaderSize + 4;

struct SaveHeader {
    uint32_t size = kSaveHeaderSize;  // in a file: the whole unpacked image
    uint32_t version = kSaveVersion;
    int32_t mark = 0;  // -1 in every image the game builds
    uint32_t program_version = 0;
    char product[64] = {};
    char title[64] = {};
    char script[32] = {};
    char label[32] = {};
};
static_assert(sizeof(SaveHeader) == kSaveHeaderSize);

// A header string up to its NUL, never past its field.
template <size_t N>
std::string HeaderText(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string(field, length);
}
// Copies at most N - 1 bytes and a NUL; the bytes after the NUL are left as they were.
template <size_t N>
void SetHeaderText(char (&field)[N], const std::string& text) {
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, length);
    field[length] = '\0';
}

struct SavePart {
    uint32_t start = 0;
    uint32_t length = 0;
};

struct SaveImage {
    SaveImage();
    void Reset();

    SaveHeader header;
    std::vector<uint8_t> body;
    std::vector<SavePart> parts;  // in memory only: the variables chunk, the document
    std::vector<uint8_t> resume;
};

// The two images of the run.
SaveImage& NormalSaveImage();
SaveImage& InterruptSaveImage();

// The file of a slot (or of a file number above, for 112, 311 and 980 pass the file
// number through `FileNumberPath`) with its extension replaced (".dat", ".bmp", a
// temporary's). Empty when the save paths are not installed.
std::wstring SlotFilePath(int32_t slot, const wchar_t* extension);
std::wstring FileNumberPath(int32_t number, const wchar_t* extension);
// 112 for the work slot, else slot + 1.
int32_t SlotFileNumber(int32_t slot);

// The unpacked form: header, body length and body, resume length and record, the
// header's size field set to the total.
std::vector<uint8_t> SerializeSaveImage(const SaveImage& image);
// Takes an unpacked image apart (after a reset); false for fewer than 212 bytes. A
// body or resume record that runs past the end is taken as empty.
bool ParseSaveImage(std::span<const uint8_t> bytes, SaveImage& image);
// Packs and writes through a flushed temporary beside the file; on failure `reason`
// (may be null) receives why, in the system's words where the system refused.
bool WriteSaveImage(const std::wstring& path, const SaveImage& image, std::string* reason = nullptr);
// Resets the image, then reads the file; false when it is missing, short or bad.
bool ReadSaveImage(const std::wstring& path, SaveImage& image);

// The memory variables from save980.dat; false when the file is missing or bad.
bool LoadGlobalData();
// Puts the memory variables (every one without a name, else that one) into
// save980.dat's chunk, in place; false when the file is missing or bad, or the
// name is empty.
bool UpdateGlobalData(const char* name);

// Start-up: brings back the interrupt save that a load consumed, when no new one
// was made since. Always true.
bool RecoverInterruptSave();

}  // namespace quenlow::system
