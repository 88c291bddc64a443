// Registry settings over the platform's registry files. Key paths and value names
// are handed to the platform as UTF-8; value data is stored as given.
#include "olib/registry_settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "olib/kept_state.h"
#include "olib/text_convert.h"
#include "platform/os/registry.h"
#include "platform/os/text.h"

namespace os = platform::os;

// The colour in use. SaveWndColorHSV compares it with kDefaultWndColorHSV to decide whether
// anything has to be stored.
WndColorHSV g_wnd_color_hsv = kDefaultWndColorHSV;

namespace olib_kept {
// Guards key_custom and key_custom_read. The table holds stored values only once the flag is true,
// and GetKeyCustom holds the mutex from the check of the flag to the read of the entry.
std::mutex key_custom_mutex;
uint32_t key_custom[12] = {};
bool key_custom_read = false;
}  // namespace olib_kept

namespace {

constexpr const char* kCompany = "HalvessaWorks";
constexpr const char* kProduct = "ostralim_20_trial";
constexpr const char* kCompanyShared = "Common";

// Shift-JIS text as UTF-8; nullopt when it is not valid Shift-JIS.
std::optional<std::string> Utf8FromAnsi(const char* text) {
    // Null and empty text give an empty string, not nullopt. They must be answered here, because
    // below an empty conversion result counts as a failure.
    if (!text || !*text) return std::string();
    std::wstring wide = ToWide(text, -1, CP_ACP);
    if (wide.empty()) return std::nullopt;
    return os::Utf8FromWide(wide);
}

// The key path of a root and subkey, formed within `capacity` characters.
std::optional<std::string> KeyPath(RegRoot root, const char* subkey, size_t capacity) {
    const char* second;
    if (root == kRegCurrentUser)
        second = kProduct;
    else if (root == kRegCompanyRoot)
        second = kCompanyShared;
    else
        return std::nullopt;  // only the current user's keys are kept
    std::optional<std::string> sub = Utf8FromAnsi(subkey);
    if (!sub) return std::nullopt;
    std::string path = std::string("Software\\") + kCompany + "\\" + second;
    if (!sub->empty()) path += "\\" + *sub;
    // The capacity counts UTF-8 bytes including a terminating null, so with 4096 the longest
    // accepted path has 4095 bytes.
    if (path.size() + 1 > capacity) return std::nullopt;
    return path;
}

constexpr size_t kKeyPathCapacity = 4096;
constexpr size_t kDeleteKeyPathCapacity = 32768;

// Shared by the existence test and all the readers. A root without a path, text that does not
// convert, a missing key and a missing value all come out as nullopt, so callers cannot tell them
// apart.
std::optional<os::RegistryValue> QueryValue(RegRoot root, const char* subkey, const char* name) {
    std::optional<std::string> key = KeyPath(root, subkey, kKeyPathCapacity);
    std::optional<std::string> value_name = Utf8FromAnsi(name);
    if (!key || !value_name || !os::RegistryKeyExists(*key)) return std::nullopt;
    return os::RegistryQueryValue(*key, *value_name);
}

// Reads into `buffer` when the value fits in `capacity` bytes (0: any size).
int ReadValue(RegRoot root, const char* subkey, const char* name, void* buffer, uint32_t capacity,
              uint32_t* size_out) {
    // Cleared before anything can fail, so after a return of 0 the caller sees size 0.
    if (size_out) *size_out = 0;
    std::optional<os::RegistryValue> value = QueryValue(root, subkey, name);
    if (!value) return 0;
    // Keeps the narrowing below from wrapping to a small size that would then pass the capacity
    // test.
    if (value->data.size() > UINT32_MAX) return 0;
    const uint32_t size = static_cast<uint32_t>(value->data.size());
    if (buffer) {
        // A value that does not fit is not read at all, as the registry does.
        if (capacity != 0 && size > capacity) return 0;
        if (size) std::memcpy(buffer, value->data.data(), size);
    }
    if (size_out) *size_out = size;
    return 1;
}

// Assembles up to four bytes, lowest first, whatever the byte order of the machine. Missing high
// bytes count as zero: the two bytes 34 12 give 0x1234. Bytes past the fourth are ignored.
uint32_t LittleEndian32(const uint8_t* bytes, uint32_t count) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < count && i < 4; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

// The stored type is not checked. A value of one to three bytes is widened with zeros and an empty
// one reads as 0, while one longer than four bytes does not fit the buffer and gives nullopt, as a
// missing one does.
std::optional<uint32_t> ReadDword(const char* subkey, const char* name) {
    uint8_t bytes[4] = {};
    uint32_t size = 0;
    if (!ReadValue(kRegCurrentUser, subkey, name, bytes, sizeof bytes, &size)) return std::nullopt;
    return LittleEndian32(bytes, size);
}

// Size used by WriteRegistryValue when the caller passes 0. Strings count their terminator, so
// "abc" gives 4. Types not listed, binary among them, stay at 0 and are stored empty.
uint32_t DerivedSize(uint32_t type, const void* data) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    switch (type) {
        case os::kRegSz:
            return data ? static_cast<uint32_t>(std::strlen(static_cast<const char*>(data)) + 1) : 0;
        case os::kRegDword:
            return 4;
        case os::kRegMultiSz: {
            if (!data) return 0;
            // Stops at the first two zero bytes in a row, then counts both. For the bytes a 0 b 0
            // 0 it stops at n = 3 and returns 5. The data must contain such a pair, since nothing
            // else ends the scan.
            uint32_t n = 0;
            while (bytes[n] != 0 || bytes[n + 1] != 0) ++n;
            return n + 2;
        }
        case os::kRegQword:
            return 8;
        default:
            return 0;
    }
}

using olib_kept::key_custom;
using olib_kept::key_custom_mutex;
using olib_kept::key_custom_read;

struct FontAdjust {
    const char* face;
    float ratio;
};

// Faces whose glyphs sit off the usual place in the character box. The Japanese
// faces are Shift-JIS, as the face names the game compares them with.
#define GENSHIN_GOTHIC "\x8c\xb9\x83\x6d\x8a\x70\x83\x53\x83\x56\x83\x62\x83\x4e"
// GetFontAdjust scans this up to the entry with the null face, so that entry must stay last; of
// two equal names the first would win.
constexpr FontAdjust kFontAdjustTable[] = {
    {"Cambria Math", 2.48f},
    {"Candara", 0.07f},
    {"Gabriola", 0.5f},
    {"Gadugi", -0.07f},
    {"Lucida Sans Unicode", 0.0f},
    {"Malgun Gothic", 0.16f},
    {"Microsoft Himalaya", -0.07f},
    {"Microsoft JhengHei", -0.07f},
    {"Microsoft New Tai Lue", 0.16f},
    {"Microsoft Sans Serif", 0.16f},
    {"Microsoft Tai Le", 0.16f},
    {"Microsoft YaHei", 0.16f},
    {"Microsoft YaHei UI", 0.21f},
    {"MS Reference Sans Serif", 0.16f},
    {"MV Boli", 0.0f},
    {"PMingLiU-ExtB", 0.0f},
    {"Sitka Banner", 0.38f},
    {"Sitka Display", 0.38f},
    {"Sitka Heading", 0.38f},
    {"Sitka Small", 0.43f},
    {"Sitka Subheading", 0.38f},
    {"Sitka Text", 0.38f},
    {GENSHIN_GOTHIC " ExtraLight", 0.25f},
    {GENSHIN_GOTHIC " Light", 0.2f},
    {GENSHIN_GOTHIC " Normal", 0.2f},
    {GENSHIN_GOTHIC " Regular", 0.2f},
    {GENSHIN_GOTHIC " Medium", 0.25f},
    {GENSHIN_GOTHIC " Bold", 0.3f},
    {GENSHIN_GOTHIC " Heavy", 0.34f},
    {nullptr, 0.0f},
};
#undef GENSHIN_GOTHIC

}  // namespace

int RegValueExists(const char* subkey, const char* name) {
    return QueryValue(kRegCurrentUser, subkey, name) ? 1 : 0;
}

int ReadRegistryValue(const char* subkey, const char* name, void* buffer, uint32_t max_size,
                      uint32_t* size_out) {
    return ReadValue(kRegCurrentUser, subkey, name, buffer, max_size, size_out);
}

uint32_t ReadRegistryDword(const char* subkey, const char* name) {
    return ReadDword(subkey, name).value_or(0);
}

// The default stands in only when ReadDword gives nothing. A stored 0, or an empty value, is
// returned as 0.
uint32_t ReadMainDword(const char* name, uint32_t default_value) {
    return ReadDword("main", name).value_or(default_value);
}

// Unlike ReadRegistryDword, this accepts only a value of DWORD type with exactly four bytes, and
// it tells a stored 0 from a missing value. On failure *out is left untouched.
int ReadStrictDword(const char* subkey, const char* name, uint32_t* out) {
    const std::optional<os::RegistryValue> value = QueryValue(kRegCurrentUser, subkey, name);
    if (!out || !value || value->type != os::kRegDword || value->data.size() != 4) return 0;
    const std::vector<uint8_t>& b = value->data;
    *out = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return 1;
}

// Returns 0 only when stored text exists that does not count as a number, and only then fills
// `stored`. A value with nothing stored, or a name that cannot be converted, also returns 1.
int StoredAsNumber(const char* subkey, const char* name, std::string* stored) {
    const std::optional<os::RegistryValue> value = QueryValue(kRegCurrentUser, subkey, name);
    // The size alone is not enough: the string "abc" with its terminator also takes four bytes, so
    // the text types are excluded by name.
    if (value && value->data.size() == 4 && value->type != os::kRegSz && value->type != os::kRegExpandSz &&
        value->type != os::kRegMultiSz)
        return 1;
    std::optional<std::string> key = KeyPath(kRegCurrentUser, subkey, kKeyPathCapacity);
    std::optional<std::string> value_name = Utf8FromAnsi(name);
    if (!key || !value_name) return 1;
    // Without a value, a line of that name may still be there that does not read.
    std::optional<std::string> text = os::RegistryStoredText(*key, *value_name);
    if (!text) return 1;
    if (stored) *stored = std::move(*text);
    return 0;
}

int WriteRegistryValue(RegRoot root, const char* subkey, const char* name, uint32_t type, const void* data,
                       uint32_t size) {
    if (size == 0) size = DerivedSize(type, data);
    // Runs after the size is derived, so null data is refused for a DWORD (derived size 4) but
    // accepted for an empty value of size 0.
    if (size != 0 && !data) return 0;
    std::optional<std::string> key = KeyPath(root, subkey, kKeyPathCapacity);
    std::optional<std::string> value_name = Utf8FromAnsi(name);
    if (!key || !value_name) return 0;
    return os::RegistrySetValue(*key, *value_name, type, data, size) ? 1 : 0;
}

int WriteRegistryDword(uint32_t value, const char* subkey, const char* name) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return WriteRegistryValue(kRegCurrentUser, subkey, name, os::kRegDword, bytes, sizeof bytes);
}

int WriteRegistryDwordIfChanged(const char* subkey, const char* name, uint32_t value,
                                uint32_t default_value) {
    // -1 means that nothing was written because the default is in force anyway. If a value is
    // already stored, even the default must be written, or the old setting would come back at the
    // next read.
    if (value == default_value && !RegValueExists(subkey, name)) return -1;
    return WriteRegistryDword(value, subkey, name);
}

// Success means the value is absent afterwards, so a missing key or value also returns 1. After a
// failed delete the value is queried again, and 0 is returned only if it is still there.
int DeleteRegistryValue(RegRoot root, const char* subkey, const char* name) {
    std::optional<std::string> key = KeyPath(root, subkey, kDeleteKeyPathCapacity);
    std::optional<std::string> value_name = Utf8FromAnsi(name);
    if (!key || !value_name) return 0;
    if (!os::RegistryKeyExists(*key)) return 1;
    if (os::RegistryDeleteValue(*key, *value_name)) return 1;
    return os::RegistryQueryValue(*key, *value_name) ? 0 : 1;
}

int SaveWndColorHSV() {
    if (g_wnd_color_hsv == kDefaultWndColorHSV && !RegValueExists("main", "WndColorHSV")) return -1;
    uint8_t bytes[16];
    for (size_t i = 0; i < 4; ++i) {
        const uint32_t v = static_cast<uint32_t>(g_wnd_color_hsv[i]);
        // Four components of four bytes, lowest byte first: component i starts at offset i * 4, so
        // the third fills bytes 8 to 11.
        for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    return WriteRegistryValue(kRegCurrentUser, "main", "WndColorHSV", os::kRegBinary, bytes, sizeof bytes);
}

uint32_t GetKeyCustom(int index) {
    if (index < 0 || index >= 12) return 0;
    std::lock_guard lock(key_custom_mutex);
    if (!key_custom_read) {
        uint8_t bytes[48] = {};
        uint32_t size = 0;
        if (ReadValue(kRegCurrentUser, "custom", "KeyCustom", bytes, sizeof bytes, &size)) {
            // A shorter stored table fills only the front. With 10 bytes, entries 0 and 1 are
            // complete, entry 2 takes the two bytes left, and entries 3 to 11 are 0. Testing i * 4
            // < size first also keeps the unsigned subtraction from wrapping.
            for (uint32_t i = 0; i < 12; ++i)
                key_custom[i] = i * 4 < size ? LittleEndian32(bytes + i * 4, size - i * 4) : 0;
            // Set only after a successful read. From then on calls answer from the table without
            // querying the registry, so a later change to the stored value is not seen here while
            // the flag stays set.
            key_custom_read = true;
        } else {
            return 0;  // the default table; tried again next time
        }
    }
    return key_custom[index];
}

// A ratio stored under the shared root takes precedence over the built-in table, even when it is
// 0. Faces found in neither place, and a null face, give 0.
float GetFontAdjust(const char* face, bool use_registry) {
    if (!face) return 0.0f;
    if (use_registry) {
        uint8_t bytes[4] = {};
        uint32_t size = 0;
        // The ratio is stored as the four bytes of a float, lowest first: 00 00 80 3E gives the
        // bits 0x3E800000, which is 0.25. Any other size, or a NaN, falls through to the table.
        if (ReadValue(kRegCompanyRoot, "v1_font", face, bytes, sizeof bytes, &size) && size == 4) {
            const uint32_t bits = LittleEndian32(bytes, 4);
            float ratio;
            std::memcpy(&ratio, &bits, sizeof ratio);
            if (!std::isnan(ratio)) return ratio;
        }
    }
    for (const FontAdjust* entry = kFontAdjustTable; entry->face; ++entry)
        if (std::strcmp(entry->face, face) == 0) return entry->ratio;
    return 0.0f;
}
