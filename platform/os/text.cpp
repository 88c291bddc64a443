// Code page conversions over glibc's iconv.
#include "platform/os/text.h"

#include <errno.h>
#include <iconv.h>

#include <map>
#include <utility>
#include <vector>

namespace platform::os {
namespace {

// POSIX iconv_open reports failure with the value (iconv_t)-1, not null, so each check in this
// file compares against this constant.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The game's "ANSI" code pages are all Shift-JIS; "CP932" (not "SHIFT_JIS") keeps
// the vendor extensions the data uses.
std::string CodePageName(uint32_t code_page) {
    // The name goes straight to iconv_open. A number without its own case becomes "CP" plus its
    // digits, so 1252 gives "CP1252"; whether such a converter exists is found out only when it is
    // opened.
    switch (code_page) {
        case kCodePageAcp:
        case kCodePageThreadAcp:
        case kCodePageShiftJis:
            return "CP932";
        case kCodePageUtf8:
            return "UTF-8";
        default:
            return "CP" + std::to_string(code_page);
    }
}

// Opening a converter is costly and a converter must not be shared between
// threads, so each thread keeps the ones it has used.
class ConverterCache {
public:
    ~ConverterCache() {
        // Failed opens are cached as well, and those entries hold no converter to close.
        for (auto& [key, cd] : converters_)
            if (cd != kNoConverter) iconv_close(cd);
    }
    // The pair is ordered target first, like iconv_open's arguments. A failed open is stored too,
    // so asking again for an unknown code page costs only a map lookup. The converter stays owned
    // by the cache; callers must not close it.
    iconv_t Get(const std::string& to, const std::string& from) {
        auto key = std::make_pair(to, from);
        auto it = converters_.find(key);
        if (it == converters_.end())
            it = converters_.emplace(key, iconv_open(to.c_str(), from.c_str())).first;
        // A conversion that failed midway can leave shift state behind, which would leak into the
        // next text converted with the same descriptor.
        if (it->second != kNoConverter) iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // reset state
        return it->second;
    }

private:
    std::map<std::pair<std::string, std::string>, iconv_t> converters_;
};

ConverterCache& Converters() {
    // One cache per thread; its destructor closes the converters when the thread ends.
    thread_local ConverterCache cache;
    return cache;
}

// glibc names its wchar_t encoding "WCHAR_T"; fall back to the 32-bit form.
const std::string& WideName() {
    // The probe runs once per process, on first use; its converter is closed at once because only
    // the name is wanted.
    static const std::string name = [] {
        iconv_t cd = iconv_open("WCHAR_T", "UTF-8");
        if (cd == kNoConverter) return std::string("UTF-32LE");
        iconv_close(cd);
        return std::string("WCHAR_T");
    }();
    return name;
}

// Runs the whole input through `cd`. Any invalid, incomplete or unmappable
// sequence fails the conversion.
bool Convert(iconv_t cd, const char* in, size_t in_size, std::vector<char>& out) {
    // Four output bytes per input byte plus a margin: three bytes of input start with 28. One-byte
    // characters that widen to a four-byte wchar_t therefore fit without growing.
    out.assign(in_size * 4 + 16, 0);
    char* in_ptr = const_cast<char*>(in);
    size_t in_left = in_size;
    // Progress is kept as an offset, not a pointer, because the resize below may move the buffer.
    // Empty input succeeds with nothing used.
    size_t used = 0;
    for (;;) {
        char* out_ptr = out.data() + used;
        size_t out_left = out.size() - used;
        size_t r = in_left ? iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left)
                           : iconv(cd, nullptr, nullptr, &out_ptr, &out_left);  // flush shift state
        used = out.size() - out_left;
        if (r != static_cast<size_t>(-1)) {
            // glibc counts irreversible conversions; treat them as characters the
            // target lacks.
            if (r != 0) return false;
            if (in_left == 0) break;
            continue;
        }
        // E2BIG means only that the output is full: iconv has already advanced the input pointer
        // and count, so after doubling the buffer the loop resumes where it stopped. Any other
        // error ends the conversion.
        if (errno != E2BIG) return false;
        out.resize(out.size() * 2);
    }
    out.resize(used);
    return true;
}

}  // namespace

bool MultiByteToWide(uint32_t code_page, std::string_view text, std::wstring& out, bool* unknown_code_page) {
    out.clear();
    if (unknown_code_page) *unknown_code_page = false;
    iconv_t cd = Converters().Get(WideName(), CodePageName(code_page));
    if (cd == kNoConverter) {
        if (unknown_code_page) *unknown_code_page = true;
        return false;
    }
    // Converting into a separate buffer keeps `out` empty if the conversion fails partway.
    std::vector<char> bytes;
    if (!Convert(cd, text.data(), text.size(), bytes)) return false;
    // The converter yields bytes; the result must be a whole number of wchar_t units before it is
    // copied into the string.
    if (bytes.size() % sizeof(wchar_t) != 0) return false;
    out.resize(bytes.size() / sizeof(wchar_t));
    if (!out.empty()) std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(out.data()));
    return true;
}

bool WideToMultiByte(uint32_t code_page, std::wstring_view text, std::string& out, bool* unknown_code_page) {
    out.clear();
    if (unknown_code_page) *unknown_code_page = false;
    iconv_t cd = Converters().Get(CodePageName(code_page), WideName());
    if (cd == kNoConverter) {
        if (unknown_code_page) *unknown_code_page = true;
        return false;
    }
    std::vector<char> bytes;
    // Convert counts bytes, so the length in characters is scaled by the size of wchar_t.
    if (!Convert(cd, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), bytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// UTF-8 is decoded by hand: it never fails, and malformed input becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        // Surrogates and values above U+10FFFF have no UTF-8 form. A negative wchar_t turns into a
        // huge unsigned value here and is replaced too.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+3042 takes this branch: the top bits give E3, the middle six 81 and the low six
            // 82.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            out += static_cast<wchar_t>(b0);
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t c = 0;
        // Smallest value the sequence length may encode; a lower result is an overlong form and is
        // rejected below.
        uint32_t min = 0;
        // C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF, so they
        // match no branch, as does a stray continuation byte. Length then stays 0 and one byte
        // becomes U+FFFD.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2, c = b0 & 0x1F, min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3, c = b0 & 0x0F, min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4, c = b0 & 0x07, min = 0x10000;
        }
        size_t n = 1;  // bytes taken by this sequence, valid or not
        bool valid = length != 0;
        for (; valid && n < length; ++n) {
            if (i + n >= text.size()) {
                valid = false;
                break;
            }
            const auto b = static_cast<unsigned char>(text[i + n]);
            // The offending byte is not counted in `n`, so it is read again as the start of the
            // next character: E3 81 41 gives U+FFFD followed by "A".
            if ((b & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
        }
        // Well-formed bytes can still encode a forbidden value: E0 80 80 is overlong, ED A0 80 is
        // a surrogate and F4 90 80 80 lies past U+10FFFF. Each is replaced as a whole by one
        // U+FFFD.
        if (valid && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
        out += valid ? static_cast<wchar_t>(c) : L'\uFFFD';
        i += n;
    }
    return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        // Testing `a` alone is enough: if only `b` has a lead byte here, the bytes differ and
        // folding leaves lead bytes unchanged. A lead byte at the very end has no trail byte and
        // is compared as a single byte.
        if (IsShiftJisLeadByte(ca) && i + 1 < a.size()) {
            if (ca != cb || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (lower(ca) != lower(cb)) return false;
    }
    return true;
}

}  // namespace platform::os
