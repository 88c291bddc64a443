// The shared counted string: blocks, formatting, hashing and conversions.
#include "olib/counted_string.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

#include "olib/text_convert.h"
#include "platform/os/c_numbers.h"
#include "platform/os/text.h"

namespace quenlow {

// The heap block behind a non-empty string: a 12-byte header, the text, its NUL
// and four spare bytes, allocated with malloc as one piece.
struct basic_string_t<char>::block_t {
    // The creator holds the first share, so the count starts at 1 and adopt takes it over without
    // adding one.
    explicit block_t(int32_t n) : refcount(1), length(n), cached_hash(0) {}

    std::atomic<int32_t> refcount;
    int32_t length;
    // 0 = not computed yet. Racing writers store the same value.
    std::atomic<uint32_t> cached_hash;

    // The text begins directly behind the header, which is why allocate asserts the header's size.
    char* text() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// A 5-byte text takes 22 bytes: 12 of header, 5 of text, 1 NUL and 4 spare.
constexpr size_t kBlockExtra = 17;  // header, NUL and four spare bytes
constexpr uint32_t kHashBasis = 0x811C9DC5u;
constexpr uint32_t kHashPrime = 16777619u;

// Stored with release and loaded with acquire, so what the installing thread wrote beforehand is
// visible to the thread that calls the filter.
std::atomic<battle_text_filter_fn> g_battle_text_filter{nullptr};

}  // namespace

// Returns an unshared block whose text is uninitialised apart from the final NUL. The caller fills
// it and hands it to adopt.
basic_string_t<char>::block_t* basic_string_t<char>::allocate(size_t length) {
    static_assert(sizeof(block_t) == 12);
    // The constant is subtracted from the limit rather than added to length, so the test itself
    // cannot overflow. Past it, the length fits an int32_t.
    if (length > static_cast<size_t>(INT32_MAX) - kBlockExtra)
        throw std::length_error("counted string too long");
    void* memory = std::malloc(length + kBlockExtra);
    if (memory == nullptr) throw std::bad_alloc();
    block_t* block = ::new (memory) block_t(static_cast<int32_t>(length));
    block->text()[length] = '\0';
    return block;
}

namespace {

// Frees a block that no string refers to any more.
template <typename Block>
void free_block(Block* block) noexcept {
    // The block came from malloc and placement new, so it needs an explicit destructor call and
    // free; delete would not match.
    block->~Block();
    std::free(block);
}

}  // namespace

// Takes a freshly built block; a block that ended up with no text is freed so
// that the empty string stays the null pointer.
basic_string_t<char> basic_string_t<char>::adopt(block_t* block) noexcept {
    if (block != nullptr && block->length <= 0) {
        free_block(block);
        block = nullptr;
    }
    // A formatter may have lowered length since allocate placed its NUL, so the terminator is set
    // again at the final length.
    if (block != nullptr) block->text()[block->length] = '\0';
    return basic_string_t(block);
}

basic_string_t<char>::basic_string_t(const basic_string_t& other) noexcept : block_(other.block_) {
    // Relaxed order is enough here: the other string's own share keeps the block alive during the
    // copy, and the increment publishes nothing.
    if (block_ != nullptr) block_->refcount.fetch_add(1, std::memory_order_relaxed);
}

basic_string_t<char>& basic_string_t<char>::operator=(const basic_string_t& other) noexcept {
    if (other.block_ != nullptr) other.block_->refcount.fetch_add(1, std::memory_order_relaxed);
    release();
    block_ = other.block_;
    return *this;
}

basic_string_t<char>& basic_string_t<char>::operator=(basic_string_t&& other) noexcept {
    // Without this test a self-move would release the text and leave the string empty.
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void basic_string_t<char>::release() noexcept {
    block_t* block = block_;
    block_ = nullptr;
    // fetch_sub returns the count before the decrement, so 1 means this was the last share. The
    // acquire-release order makes other threads' use of the block finish before it is freed.
    if (block != nullptr && block->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) free_block(block);
}

basic_string_t<char> basic_string_t<char>::from_cstr(const char* text) {
    return counted_string_from_chars(text, -1);
}

basic_string_t<char> basic_string_t<char>::from_std_string(const std::string& text) {
    // Tested before the cast, because a larger size could turn negative, and -1 would be taken as
    // "up to the NUL".
    if (text.size() > static_cast<size_t>(INT_MAX)) throw std::length_error("counted string too long");
    return counted_string_from_chars(text.data(), static_cast<int>(text.size()));
}

const char* basic_string_t<char>::c_str() const noexcept {
    // The pointer is good only while some string holds the block; a modifying call on this one may
    // free it.
    return block_ != nullptr ? block_->text() : "";
}

int basic_string_t<char>::length() const noexcept {
    return block_ != nullptr ? block_->length : 0;
}

std::string basic_string_t<char>::to_std_string() const {
    // Built from the length, so NUL bytes inside the text survive.
    return std::string(c_str(), static_cast<size_t>(length()));
}

basic_string_t<char>& basic_string_t<char>::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vformat(format, args);
    va_end(args);
    return *this;
}

// Measures first, then prints straight into a block of the exact size. A null format, a formatting
// error or an empty result all leave the string empty.
basic_string_t<char>& basic_string_t<char>::vformat(const char* format, va_list args) {
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    basic_string_t result;
    if (format != nullptr) {
        va_list measure;
        va_copy(measure, args);
        const int n = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (n > 0) {
            block_t* block = allocate(static_cast<size_t>(n));
            const int written = std::vsnprintf(block->text(), static_cast<size_t>(n) + 1, format, args);
            // The smaller count keeps the length within the allocation, and a failed second pass
            // gives 0, which adopt turns into the empty string.
            block->length = written < 0 ? 0 : std::min(n, written);
            result = adopt(block);
        }
    }
    // The arguments may point into the old block, so it goes only now.
    *this = std::move(result);
    return *this;
}

basic_string_t<char>& basic_string_t<char>::append_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vappend_format(format, args);
    va_end(args);
    return *this;
}

basic_string_t<char>& basic_string_t<char>::vappend_format(const char* format, va_list args) {
    // With no old text to keep, vformat does the whole job; args has not been touched yet.
    if (empty()) return vformat(format, args);
    if (format == nullptr) return *this;
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // An error or an empty addition keeps the old text, whereas vformat would end up empty.
    if (n <= 0) return *this;
    const size_t old_length = static_cast<size_t>(length());
    block_t* block = allocate(old_length + static_cast<size_t>(n));
    std::memcpy(block->text(), c_str(), old_length);
    // Starts on the position just behind the old text: "HP " with "%d" and 25 gives 3 + 2 = 5
    // characters, and n + 1 leaves room for the NUL. The old block is still held, so arguments may
    // point into this string.
    const int written = std::vsnprintf(block->text() + old_length, static_cast<size_t>(n) + 1, format, args);
    block->length = static_cast<int32_t>(old_length) + (written < 0 ? 0 : std::min(n, written));
    *this = adopt(block);
    return *this;
}

basic_string_t<char>& basic_string_t<char>::append(const basic_string_t& other) {
    if (other.empty()) return *this;
    // Takes a share of the other block instead of copying bytes.
    if (empty()) return *this = other;
    const size_t a = static_cast<size_t>(length());
    const size_t b = static_cast<size_t>(other.length());
    block_t* block = allocate(a + b);
    std::memcpy(block->text(), c_str(), a);
    // Both sources are read before the old block is released, so appending a string to itself
    // works.
    std::memcpy(block->text() + a, other.c_str(), b);
    *this = adopt(block);
    return *this;
}

basic_string_t<char>& basic_string_t<char>::to_upper() {
    if (empty()) return *this;
    const size_t n = static_cast<size_t>(length());
    // The old block may be shared, so the change goes into a new one, which also starts without a
    // cached hash.
    block_t* block = allocate(n);
    char* text = block->text();
    std::memcpy(text, c_str(), n);
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Lead and trail byte are skipped together: in 0x83 0x61 the second byte would otherwise
        // pass for 'a' and become 'A', making a different character. A lead byte at the very end
        // has no partner and counts as a single byte.
        if (platform::os::IsShiftJisLeadByte(c) && i + 1 < n) {
            i += 2;  // the trail byte may look like ASCII; it is not a letter
            continue;
        }
        if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
        ++i;
    }
    *this = adopt(block);
    return *this;
}

basic_string_t<char>& basic_string_t<char>::filter_through_wide() {
    if (empty()) return *this;
    std::wstring wide = ToWide(c_str(), length(), CP_THREAD_ACP);
    if (wide.empty()) return *this;  // not convertible: keep the text rather than lose it
    // The pointer is loaded once into a local, so a concurrent SetBattleTextFilter cannot make it
    // null between the test and the call.
    if (battle_text_filter_fn filter = g_battle_text_filter.load(std::memory_order_acquire)) filter(wide);
    // The conversion succeeded above, so an empty text here means the filter removed everything,
    // and the string has to become empty too.
    if (wide.empty()) {
        release();
        return *this;
    }
    std::string narrow = ToMultiByte(wide, CP_THREAD_ACP);
    // If the way back fails, the string keeps the text it had before the filter.
    if (narrow.empty()) return *this;
    *this = from_std_string(narrow);
    return *this;
}

uint32_t basic_string_t<char>::hash() const noexcept {
    if (block_ == nullptr) return kHashBasis;
    uint32_t h = block_->cached_hash.load(std::memory_order_relaxed);
    if (h != 0) return h;
    // Long texts are sampled at about ten positions.
    const int32_t n = block_->length;
    // 9 bytes give step 1 and every byte counts; 25 bytes give step 3 and nine samples, at 0, 3
    // and so on to 24. Texts that differ only between samples collide, so table lookups rely on
    // operator== to tell them apart.
    const int32_t step = n / 10 + 1;
    const char* text = block_->text();
    h = kHashBasis;
    // Bytes enter sign-extended, 0x83 as 0xFFFFFF83. Dropping the int8_t cast would change the
    // hash of texts with high bytes.
    for (int32_t i = 0; i < n; i += step)
        h = (h * kHashPrime) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
    // 0 is the mark for "not computed", so a real 0 is moved to 1; otherwise it would be worked
    // out again on every call.
    if (h == 0) h = 1;
    block_->cached_hash.store(h, std::memory_order_relaxed);
    return h;
}

basic_string_t<char> counted_string_from_chars(const char* text, int length) {
    if (text == nullptr || length < -1) return {};
    // With an explicit length the text needs no terminator and may contain NUL bytes.
    const size_t n = length == -1 ? std::strlen(text) : static_cast<size_t>(length);
    if (n == 0) return {};
    auto* block = basic_string_t<char>::allocate(n);
    std::memcpy(block->text(), text, n);
    return basic_string_t<char>::adopt(block);
}

basic_string_t<char> concat_cstr(const basic_string_t<char>& string, const char* text) {
    // Nothing to add, so the result shares the string's block.
    if (text == nullptr || text[0] == '\0') return string;
    const size_t a = static_cast<size_t>(string.length());
    const size_t b = std::strlen(text);
    auto* block = basic_string_t<char>::allocate(a + b);
    // An empty string has a = 0 and copies nothing, so the result is just the text.
    std::memcpy(block->text(), string.c_str(), a);
    std::memcpy(block->text() + a, text, b);
    return basic_string_t<char>::adopt(block);
}

std::ostream& counted_string_write(std::ostream& stream, const counted_string_t& string) {
    if (!string.empty()) stream.write(string.c_str(), string.length());
    return stream;
}

bool counted_string_differs(const counted_string_t& a, const counted_string_t& b) {
    // Bytes behind a NUL are not seen: two texts that differ only there count as the same here but
    // as unequal for operator==.
    return std::strcmp(a.c_str(), b.c_str()) != 0;
}

bool operator==(const counted_string_t& a, const counted_string_t& b) noexcept {
    // The lengths are compared first because memcmp reads a.length() bytes from both sides and
    // would run past a shorter b.
    return a.length() == b.length() &&
           std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.length())) == 0;
}

void SetBattleTextFilter(battle_text_filter_fn filter) {
    g_battle_text_filter.store(filter, std::memory_order_release);
}

counted_string_t string_cast_t<char, wchar_t>::work(const wchar_t* text, size_t length) {
    // This test comes before the one for null, so an oversized length throws even without a text.
    if (length > static_cast<size_t>(INT_MAX))
        throw std::length_error(
            "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
    if (text == nullptr || length == 0) return {};
    return counted_string_t::from_std_string(ToMultiByte(text, static_cast<int>(length), CP_THREAD_ACP));
}

std::wstring string_cast_t<wchar_t, char>::work(const char* text, size_t length) {
    if (length > static_cast<size_t>(INT_MAX))
        throw std::length_error(
            "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
    if (text == nullptr || length == 0) return {};
    return ToWide(text, static_cast<int>(length), CP_THREAD_ACP);
}

}  // namespace quenlow
