// The engine's shared narrow string and its conversions to and from wide text.
//
// quenlow::basic_string_t<char> is one pointer. The null pointer is the empty
// string; any other text lives in a reference-counted block that is never changed
// once it may be shared: copies share the block, and every modifying operation
// builds a new block and releases the old one. A string never holds a block of
// length 0. The block caches a sampled hash so that long texts are cheap table keys.
// Texts are Shift-JIS bytes; formatting is printf's.
//
// string_cast_t converts between wide text and the thread's ANSI code page.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace quenlow {

template <typename Char>
class basic_string_t;

template <>
class basic_string_t<char> {
public:
    basic_string_t() noexcept = default;
    basic_string_t(const basic_string_t& other) noexcept;
    basic_string_t(basic_string_t&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    basic_string_t& operator=(const basic_string_t& other) noexcept;
    basic_string_t& operator=(basic_string_t&& other) noexcept;
    ~basic_string_t() { release(); }

    // A null or empty text gives the empty string.
    static basic_string_t from_cstr(const char* text);
    static basic_string_t from_std_string(const std::string& text);

    const char* c_str() const noexcept;  // "" for the empty string
    int length() const noexcept;
    bool empty() const noexcept { return block_ == nullptr; }
    std::string to_std_string() const;

    // Drops this string's share of its block (freed with the last share); the
    // string is empty afterwards.
    void release() noexcept;

    // Replace the text with printf-formatted text / append formatted text.
    basic_string_t& format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    basic_string_t& vformat(const char* format, va_list args);
    basic_string_t& append_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    basic_string_t& vappend_format(const char* format, va_list args);
    basic_string_t& append(const basic_string_t& other);

    // Upper-cases ASCII letters into a private copy; the second byte of a
    // Shift-JIS character is never touched.
    basic_string_t& to_upper();
    // Runs the text through the battle text filter in wide form (see
    // SetBattleTextFilter). A text that does not convert is left as it is.
    basic_string_t& filter_through_wide();

    // Sampled hash of the bytes, cached in the block; 0x811C9DC5 for the empty
    // string. Equal texts always hash equally.
    uint32_t hash() const noexcept;

private:
    struct block_t;
    explicit basic_string_t(block_t* block) noexcept : block_(block) {}
    static block_t* allocate(size_t length);
    static basic_string_t adopt(block_t* block) noexcept;
    friend basic_string_t<char> counted_string_from_chars(const char* text, int length);
    friend basic_string_t<char> concat_cstr(const basic_string_t<char>& string, const char* text);

    block_t* block_ = nullptr;
};

using counted_string_t = basic_string_t<char>;

// From a text and a length (-1: up to the NUL).
counted_string_t counted_string_from_chars(const char* text, int length);
// string + text as a new string (the string itself when text is null).
counted_string_t concat_cstr(const counted_string_t& string, const char* text);
// Writes the characters (nothing for the empty string).
std::ostream& counted_string_write(std::ostream& stream, const counted_string_t& string);
// True when the texts differ, compared up to the first NUL as the multibyte
// comparison does (the empty string equals "").
bool counted_string_differs(const counted_string_t& a, const counted_string_t& b);

// Exact equality of length and bytes (consistent with hash(), for table keys).
bool operator==(const counted_string_t& a, const counted_string_t& b) noexcept;
inline std::ostream& operator<<(std::ostream& stream, const counted_string_t& string) {
    return counted_string_write(stream, string);
}

// The battle HUD's text filter, applied by filter_through_wide. It belongs to a
// later subsystem, which installs it; with none installed the text is unchanged.
using battle_text_filter_fn = void (*)(std::wstring& text);
void SetBattleTextFilter(battle_text_filter_fn filter);

template <typename To, typename From>
struct string_cast_t;

// Wide text to a counted string in the thread's ANSI code page. A length that
// does not fit a signed 32-bit count throws std::length_error; text that does not
// convert gives the empty string.
template <>
struct string_cast_t<char, wchar_t> {
    template <typename R = counted_string_t>
    static R work_t(const wchar_t* text, size_t length) {
        return R(work(text, length));
    }
    static counted_string_t work(const wchar_t* text, size_t length);
};

// Thread-code-page text to a wide string; the same rules.
template <>
struct string_cast_t<wchar_t, char> {
    template <typename R = std::wstring>
    static R work_t(const char* text, size_t length) {
        return R(work(text, length));
    }
    static std::wstring work(const char* text, size_t length);
};

}  // namespace quenlow

template <>
struct std::hash<quenlow::counted_string_t> {
    size_t operator()(const quenlow::counted_string_t& s) const noexcept { return s.hash(); }
};
