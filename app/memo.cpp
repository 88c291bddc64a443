/*
 * Turns the bytes of a memo file into UTF-8 text and writes the text back as UTF-8 with a mark.
 * Loading prefers the text held in g_memo by an earlier save and goes to the file only when
 * nothing is held. Saving updates the held text first and then the file, unless the last load set
 * load_failed. Both directions pass through wide text to normalise line ends.
 */
#include "app/memo.h"

#include <filesystem>

#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/text_convert.h"
#include "olib/text_fixes.h"
#include "platform/os/files.h"
#include "platform/os/text.h"

namespace quenlow::app {

memo_state_t g_memo;

namespace memo_local {

constexpr uint32_t kMemoLimit = 16u << 20;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool Starts(std::string_view bytes, std::string_view mark) {
    // substr clamps to the view's end, so input shorter than the mark compares unequal instead of
    // reading past it.
    return bytes.substr(0, mark.size()) == mark;
}

// Code units of `width` bytes in the given order; UTF-16 pairs are joined.
std::wstring DecodeUnits(std::string_view bytes, size_t width, bool big_endian) {
    std::wstring out;
    uint32_t pending_high = 0;
    // Leftover bytes too few for a whole unit at the end are ignored.
    for (size_t i = 0; i + width <= bytes.size(); i += width) {
        uint32_t unit = 0;
        for (size_t k = 0; k < width; ++k) {
            // The cast to uint8_t stops a signed char of 0x80 or more from spreading its sign into
            // the higher bits.
            const uint32_t byte = static_cast<uint8_t>(bytes[i + k]);
            // Little-endian bytes 42 30 give 0x42 | 0x30 << 8 = 0x3042; big-endian reverses the
            // shifts, so 30 42 gives the same.
            unit |= byte << (8 * (big_endian ? width - 1 - k : k));
        }
        if (width == 2 && unit >= 0xD800 && unit < 0xDC00) {
            pending_high = unit;
            continue;
        }
        if (width == 2 && unit >= 0xDC00 && unit < 0xE000 && pending_high) {
            // D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, pushed below as a single
            // wchar_t.
            unit = 0x10000 + ((pending_high - 0xD800) << 10) + (unit - 0xDC00);
        } else if (unit > 0x10FFFF || (unit >= 0xD800 && unit < 0xE000)) {
            unit = 0xFFFD;
        }
        pending_high = 0;
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

std::string MemoPath() {
    // A null path becomes an empty string, which LoadMemo takes as no memo yet and SaveMemo as a
    // failed write.
    const wchar_t* path = GetDataPathW(g_save_path_table, 0, L"memo.txt");
    return path ? platform::os::Utf8FromWide(path) : std::string();
}

}  // namespace memo_local

std::string DecodeMemo(std::string_view bytes, bool* unreadable) {
    namespace l = memo_local;
    if (unreadable) *unreadable = false;
    std::wstring wide;
    // The four-byte marks must be tested first, since FF FE 00 00 also begins with the UTF-16 mark
    // FF FE. The explicit length 4 keeps the zero bytes, where a plain literal would end at the
    // first one.
    if (l::Starts(bytes, std::string_view("\xFF\xFE\0\0", 4)))
        wide = l::DecodeUnits(bytes.substr(4), 4, false);
    else if (l::Starts(bytes, std::string_view("\0\0\xFE\xFF", 4)))
        wide = l::DecodeUnits(bytes.substr(4), 4, true);
    else if (l::Starts(bytes, l::kUtf8Mark))
        wide = ToWide(std::string(bytes.substr(3)), CP_UTF8);
    else if (l::Starts(bytes, "\xFF\xFE"))
        wide = l::DecodeUnits(bytes.substr(2), 2, false);
    else if (l::Starts(bytes, "\xFE\xFF"))
        wide = l::DecodeUnits(bytes.substr(2), 2, true);
    else if (!platform::os::MultiByteToWide(CP_UTF8, bytes, wide)) {
        // Without a mark: UTF-8 as another editor (or a copy) saves it, where it is valid
        // UTF-8, which the game's narrow text (Shift-JIS) with any letter beyond ASCII
        // hardly ever is; else the narrow text of older runs.
        wide = ToWide(std::string(bytes), CP_THREAD_ACP);
        // Only text without a mark can be reported unreadable, when the narrow conversion too
        // yields nothing.
        if (wide.empty() && unreadable) *unreadable = true;
    }
    return platform::os::Utf8FromWide(NormalizeLineEndsW(wide.c_str(), static_cast<int>(wide.size())));
}

bool LoadMemo(std::string* text) {
    namespace l = memo_local;
    text->clear();
    g_memo.load_failed = false;
    if (g_memo.held_valid) {
        *text = g_memo.held;
        return true;
    }
    const std::string path = l::MemoPath();
    std::error_code ec;
    // A missing file is a success with empty text; passing ec keeps exists from throwing.
    if (path.empty() || !std::filesystem::exists(platform::os::NativePath(path), ec)) return true;
    uint32_t size = 0;
    const local_block_t bytes =
        LoadFileToMemory(platform::os::WideFromUtf8(path).c_str(), &size, l::kMemoLimit);
    if (!bytes) {
        g_memo.load_failed = true;
        WriteLogLine("Error: TDISGUISE_NOTEPAD: %s", "The memo cannot be read.");
        return false;
    }
    bool unreadable = false;
    *text = DecodeMemo(std::string_view(reinterpret_cast<const char*>(bytes.get()), size), &unreadable);
    if (unreadable) {
        // Neither UTF-8 nor the narrow text: what the player wrote stays in the file.
        g_memo.load_failed = true;
        WriteLogLine("Error: TDISGUISE_NOTEPAD: %s", "The memo's text cannot be read.");
        return false;
    }
    return true;
}

bool SaveMemo(const std::string& text) {
    namespace l = memo_local;
    const std::wstring wide = platform::os::WideFromUtf8(text);
    // Held before any write is tried, so a later LoadMemo returns this text even when the write
    // fails.
    g_memo.held = platform::os::Utf8FromWide(NormalizeLineEndsW(wide.c_str(), static_cast<int>(wide.size())));
    g_memo.held_valid = true;
    if (g_memo.load_failed) return false;
    // The mark says UTF-8 to the reader: a memo without one is the game's narrow text.
    const std::string bytes = std::string(l::kUtf8Mark) + g_memo.held;
    const std::string path = l::MemoPath();
    if (path.empty() || !WriteBufferSafely(platform::os::WideFromUtf8(path).c_str(), bytes.data(),
                                           static_cast<uint32_t>(bytes.size()), false)) {
        WriteLogLine("Error: TDISGUISE_NOTEPAD: %s", "The memo cannot be written.");
        return false;
    }
    return true;
}

}  // namespace quenlow::app
