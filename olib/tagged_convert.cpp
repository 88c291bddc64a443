// Conversions of tagged values to numbers, booleans, text and binary views.
#include "olib/tagged_convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <sstream>

#include "olib/float_utils.h"
#include "platform/os/c_numbers.h"

namespace quenlow {
namespace {

// Float payloads are turned into numbers by copying their bits straight into a float or double,
// which gives the stored value only if the host uses the same layout.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the format stores IEEE-754 floats");

// Payload field of the tag at `tag` (< end), little-endian and zero-extended, with
// its size in bytes. False when the width class is 5-7 or the field runs past end.
inline bool read_field(const uint8_t* tag, const uint8_t* end, uint64_t& value, size_t& size) noexcept {
    // The caller must have checked tag < end: the tag byte is read here at once, and the room
    // check below subtracts 1 from end - tag, which would wrap to a huge size if the two were
    // equal.
    const unsigned width = tagged_width_of(*tag);
    value = 0;
    size = 0;
    // Width class 0 has no payload, so the tag alone stands for the value 0 and this is a success,
    // not a failure.
    if (width == 0) return true;
    if (width > 4) return false;
    size = tagged_field_size(width);
    // Compares sizes instead of forming tag + 1 + size, which could point beyond the image. With
    // the tag as the last byte, end - tag - 1 is 0, so a 1-byte field is refused while class 0 has
    // already succeeded above.
    if (size > static_cast<size_t>(end - tag) - 1) return false;
    value = tagged_detail::load_field_in(tag + 1, size, end);
    return true;
}

// Moves the field's top bit up to bit 63, then shifts back so that the sign fills the upper bits.
// For size 1 and value 0xFE the shift is 56 and the result is -2. Sizes 0 and 8 return early: 0
// would need a shift by 64, which is undefined, and 8 is full width already.
int64_t sign_extend(uint64_t value, size_t size) noexcept {
    if (size == 0 || size >= 8) return static_cast<int64_t>(value);
    const unsigned shift = 64 - static_cast<unsigned>(size) * 8;
    return static_cast<int64_t>(value << shift) >> shift;
}

// ---- Numbers read from text, as the C library's atoi/atoll/atof read well-formed
// decimal text: leading white space, an optional sign, digits up to the first other
// character; no digits give 0.

bool is_c_space(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Saturates instead of overflowing, so text of arbitrary length gives a defined result: too large
// gives the int64 maximum, too small the minimum. Text that is empty or has no digits after the
// optional sign leaves value at 0.
int64_t text_to_i64(std::string_view text) noexcept {
    size_t i = 0;
    while (i < text.size() && is_c_space(text[i])) ++i;
    bool negative = false;
    // At most one sign is consumed; in "+-5" the '-' is then no digit, so the loop ends at once
    // and the result is 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate toward the negative side, which holds the larger magnitude.
    int64_t value = 0;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tests whether value * 10 - digit would drop below kMin before computing it. Division
        // truncates toward zero, so the bound is exact: with value -922337203685477580, digit 8
        // gives that same bound and is accepted, landing on kMin, while digit 9 gives a bound
        // ending in 579 and saturates.
        if (value < (kMin + digit) / 10) {
            value = kMin;
            break;
        }
        value = value * 10 - digit;
    }
    if (negative) return value;
    // kMin has no positive counterpart, so negating it would overflow. "9223372036854775808"
    // accumulates to kMin and therefore comes back as the maximum, as does longer positive text
    // that was cut off above.
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

// Reads at 64 bits first and clamps afterwards, so "3000000000" gives 2147483647 instead of a
// wrapped negative number.
int32_t text_to_i32(std::string_view text) noexcept {
    const int64_t v = text_to_i64(text);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Needs no terminator on the view in the usual case, since from_chars takes both ends. It stops at
// the first character that does not fit, so "3.5kg" gives 3.5.
double text_to_double(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_c_space(text[i])) ++i;
    // from_chars skips no white space and rejects a leading '+', so both are stepped over by hand.
    // A '-' is left in place because from_chars handles it itself.
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, value);
    // On this error from_chars leaves value untouched, so returning it would turn "1e999" into 0.
    // The text is copied because a view need not end in a NUL, which a C string reader requires.
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow and underflow as strtod reports them (infinity, or a value near 0).
        const std::string copy(first, last);
        return platform::os::ReadCDouble(copy.c_str());
    }
    // Text without a number gives invalid_argument and so 0.
    return result.ec == std::errc() ? value : 0.0;
}

// ---- One value as a number ---------------------------------------------------

enum class number_kind_t { none, signed_int, unsigned_int, real, text };

// A value after decoding but before conversion to the caller's type. Only the member that matches
// kind carries meaning. text is a view into the image, the pool or the caller's text buffer, so a
// number_t must not outlive them.
struct number_t {
    number_kind_t kind = number_kind_t::none;
    int64_t s = 0;
    uint64_t u = 0;
    double d = 0;
    std::string_view text;
};

// Classifies and reads the value at `tag`. Strings come back as their text (when the
// text can be taken); everything that is not a number comes back as none.
inline number_t read_number(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool,
                            tagged_text_buffer_t& buffer) {
    // The default kind is none, so each early return of n below reports a failed read without
    // further work.
    number_t n;
    if (tag == nullptr || end == nullptr || tag >= end) return n;
    const unsigned type = tagged_type_of(*tag);
    const unsigned width = tagged_width_of(*tag);
    uint64_t field = 0;
    size_t size = 0;
    switch (type) {
        case kTaggedString:
        case kTaggedPooled: {
            // The result may point into buffer, which is why the buffer belongs to the caller and
            // not to this function.
            const auto text = tagged_text_view(tag, end, pool, buffer);
            if (text.ok) {
                n.kind = number_kind_t::text;
                n.text = text.value;
            }
            return n;
        }
        // Signed and unsigned integers share the same field; only here does the sign get applied.
        // The byte 0xFF is -1 under this type and 255 under the next one.
        case kTaggedInt:
            if (!read_field(tag, end, field, size)) return n;
            n.kind = number_kind_t::signed_int;
            n.s = sign_extend(field, size);
            return n;
        case kTaggedUint:
            if (!read_field(tag, end, field, size)) return n;
            n.kind = number_kind_t::unsigned_int;
            n.u = field;
            return n;
        case kTaggedFloat:
            // Checked before the field is read, because read_field would accept the 1- and 2-byte
            // classes, and their bits are no float. Width 0 passes and keeps the default d of 0.
            if (width != 0 && width != 3 && width != 4) return n;
            if (!read_field(tag, end, field, size)) return n;
            n.kind = number_kind_t::real;
            if (width == 3) {
                const uint32_t bits = static_cast<uint32_t>(field);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                n.d = f;
            } else if (width == 4) {
                std::memcpy(&n.d, &field, sizeof n.d);
            }
            return n;
        default:
            return n;
    }
}

// The shared core of the numeric readers: read_number decides what the value is, then one of four
// callables casts it to T. A new result type needs only its four casts, while bounds checks and
// the meaning of ok stay in one place.
template <class T, class FromSigned, class FromUnsigned, class FromReal, class FromText>
tagged_result_t<T> convert(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool,
                           FromSigned from_signed, FromUnsigned from_unsigned, FromReal from_real,
                           FromText from_text) {
    // Declared ahead of n because n.text may view it, and it has to live until from_text has run.
    tagged_text_buffer_t buffer;
    const number_t n = read_number(tag, end, pool, buffer);
    switch (n.kind) {
        case number_kind_t::signed_int:
            return {from_signed(n.s), true};
        case number_kind_t::unsigned_int:
            return {from_unsigned(n.u), true};
        case number_kind_t::real:
            return {from_real(n.d), true};
        case number_kind_t::text:
            // The number is computed even though ok is false, so a string "12" gives {12, false}.
            // Callers that test ok see a failure; callers that take value directly get 12.
            return {from_text(n.text), false};  // strings are never numbers
        default:
            return {};
    }
}

// Gives a borrowed pointer that adds no owner. The node-level readers use it only within a call
// during which the node is alive.
const tagged_pool_t* pool_of(const tagged_node_t& node) noexcept {
    return node.pool().get();
}

}  // namespace

// One body per result type, shared by the tag-level and node-level readers.
namespace {

// Integers keep their low 32 bits and do not saturate: an unsigned payload of 0x1FFFFFFFF becomes
// 0xFFFFFFFF and reads as -1. Floats and text go through helpers that clamp instead.
inline tagged_result_t<int32_t> read_i32(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return convert<int32_t>(
        tag, end, pool, [](int64_t v) { return static_cast<int32_t>(v); },
        [](uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }, float_to_i32, text_to_i32);
}

// Text goes through the signed reader and is then cast, so "-1" gives 0xFFFFFFFF, while
// "4294967295" is first clamped and gives 2147483647.
inline tagged_result_t<uint32_t> read_u32(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return convert<uint32_t>(
        tag, end, pool, [](int64_t v) { return static_cast<uint32_t>(v); },
        [](uint64_t v) { return static_cast<uint32_t>(v); }, float_to_u32,
        [](std::string_view t) { return static_cast<uint32_t>(text_to_i32(t)); });
}

// An unsigned payload keeps its bits, so values from 2^63 upward come out negative, still with ok
// set.
inline tagged_result_t<int64_t> read_i64(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return convert<int64_t>(
        tag, end, pool, [](int64_t v) { return v; }, [](uint64_t v) { return static_cast<int64_t>(v); },
        float_to_i64, text_to_i64);
}

// A signed payload of -1 becomes 2^64 - 1. Text is limited to the int64 range before the cast, so
// text above 9223372036854775807 stays at that number.
inline tagged_result_t<uint64_t> read_u64(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return convert<uint64_t>(
        tag, end, pool, [](int64_t v) { return static_cast<uint64_t>(v); }, [](uint64_t v) { return v; },
        float_to_u64, [](std::string_view t) { return static_cast<uint64_t>(text_to_i64(t)); });
}

inline tagged_result_t<float> read_float(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    // 64-bit integers go through double; a stored single survives the trip through
    // double exactly, and a stored double is rounded to single.
    return convert<float>(
        tag, end, pool, [](int64_t v) { return static_cast<float>(static_cast<double>(v)); },
        [](uint64_t v) { return static_cast<float>(static_cast<double>(v)); },
        [](double d) { return static_cast<float>(d); },
        [](std::string_view t) { return static_cast<float>(text_to_double(t)); });
}

// Integers beyond 2^53 in magnitude may be rounded, and ok stays true all the same.
inline tagged_result_t<double> read_double(const uint8_t* tag, const uint8_t* end,
                                           const tagged_pool_t* pool) {
    return convert<double>(
        tag, end, pool, [](int64_t v) { return static_cast<double>(v); },
        [](uint64_t v) { return static_cast<double>(v); }, [](double d) { return d; }, text_to_double);
}

}  // namespace

// ---- Tag-level readers -------------------------------------------------------

tagged_result_t<int32_t> tagged_read_i32(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return read_i32(tag, end, pool);
}

tagged_result_t<uint32_t> tagged_read_u32(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return read_u32(tag, end, pool);
}

tagged_result_t<int64_t> tagged_read_i64(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return read_i64(tag, end, pool);
}

tagged_result_t<uint64_t> tagged_read_u64(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return read_u64(tag, end, pool);
}

tagged_result_t<float> tagged_read_float(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool) {
    return read_float(tag, end, pool);
}

tagged_result_t<double> tagged_read_double(const uint8_t* tag, const uint8_t* end,
                                           const tagged_pool_t* pool) {
    return read_double(tag, end, pool);
}

// Works without a pool because the content of a string is not looked at: the text "false" gives
// {true, false} just like other strings that have a length field.
tagged_result_t<bool> tagged_to_bool(const uint8_t* tag, const uint8_t* end) {
    if (tag == nullptr || end == nullptr || tag >= end) return {};
    const unsigned type = tagged_type_of(*tag);
    const unsigned width = tagged_width_of(*tag);
    uint64_t field = 0;
    size_t size = 0;
    switch (type) {
        case kTaggedFalse:
            return {false, true};
        case kTaggedTrue:
            return {true, true};
        case kTaggedInt:
        case kTaggedUint:
            // Comparing the raw field with 0 is enough for both integer types, since sign
            // extension cannot turn a nonzero field into 0 or the reverse.
            if (!read_field(tag, end, field, size)) return {};
            return {field != 0, true};
        case kTaggedFloat: {
            if (width == 0) return {false, true};
            if ((width != 3 && width != 4) || !read_field(tag, end, field, size)) return {};
            double d;
            if (width == 3) {
                const uint32_t bits = static_cast<uint32_t>(field);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                d = f;
            } else {
                std::memcpy(&d, &field, sizeof d);
            }
            // Compares as a number and not as bits, so -0.0 counts as false although its sign bit
            // is set.
            return {d != 0.0, true};  // NaN counts as true
        }
        case kTaggedString:
        case kTaggedBinary:
            // Tests the width class, not the length: a string whose 1-byte length field holds 0
            // still gives true.
            return {width != 0, false};
        case kTaggedPooled:
            return {true, false};
        default:
            return {};
    }
}

tagged_bytes_t tagged_binary_view(const uint8_t* tag, const uint8_t* end) {
    if (tag == nullptr || end == nullptr || tag >= end || tagged_type_of(*tag) != kTaggedBinary) return {};
    uint64_t field = 0;
    size_t size = 0;
    // Width class 0 passes with field and size 0, so begin is just after the tag and the view is
    // empty but ok.
    if (!read_field(tag, end, field, size)) return {};
    const uint8_t* begin = tag + 1 + size;
    const size_t length = static_cast<uint32_t>(field);  // an 8-byte length gives its low half
    // The length is compared with the bytes that remain, before begin + length is formed, so an
    // oversized length cannot produce a pointer beyond the image. With 4 bytes left, a length of 4
    // is accepted and 5 is refused.
    if (length > static_cast<size_t>(end - begin)) return {};
    return {begin, begin + length, true};
}

// The full reader behind tagged_text_view, which answers strings of width class 1 to 3 that fit
// and passes everything else on to here. A failed read may still return text, such as "0" or
// "(array?)", so ok has to be checked to tell it from a real value.
tagged_result_t<std::string_view> tagged_detail::text_view(const uint8_t* tag, const uint8_t* end,
                                                           const tagged_pool_t* pool,
                                                           tagged_text_buffer_t& buffer) {
    // Relies on the text having fitted, because snprintf returns the length it wanted to write
    // even when it cut the output. The integer forms need at most 20 characters and
    // "binary(size:4294967295)" needs 23, well under the 40 of the buffer.
    auto written = [&buffer](int n, bool ok) -> tagged_result_t<std::string_view> {
        if (n < 0) return {{}, false};
        return {std::string_view(buffer.data, static_cast<size_t>(n)), ok};
    };
    // String literals live for the whole program, so these views stay valid without using the
    // buffer.
    auto literal = [](const char* text, bool ok) -> tagged_result_t<std::string_view> {
        return {std::string_view(text), ok};
    };
    if (tag == nullptr || end == nullptr || tag >= end) return literal("unknown", false);
    const unsigned type = tagged_type_of(*tag);
    const unsigned width = tagged_width_of(*tag);
    char* out = buffer.data;
    const size_t room = sizeof buffer.data;
    uint64_t field = 0;
    size_t size = 0;
    switch (type) {
        case kTaggedNull:
            return literal("null", true);
        case kTaggedFalse:
            return literal("false", true);
        case kTaggedTrue:
            return literal("true", true);
        case kTaggedInt:
            if (!read_field(tag, end, field, size)) return literal("0", false);
            if (width == 4)
                return written(std::snprintf(out, room, "%lld", static_cast<long long>(field)), true);
            // The remaining widths hold at most 4 bytes, so the sign-extended value fits an int.
            // Only the 8-byte class needs the long long form above, where the field is already
            // full width.
            return written(std::snprintf(out, room, "%d", static_cast<int>(sign_extend(field, size))), true);
        case kTaggedUint:
            if (!read_field(tag, end, field, size)) return literal("0", false);
            if (width == 4)
                return written(std::snprintf(out, room, "%llu", static_cast<unsigned long long>(field)),
                               true);
            return written(std::snprintf(out, room, "%u", static_cast<unsigned>(field)), true);
        case kTaggedFloat: {
            if (width == 0) return literal("0", true);
            // Classes 1 and 2 and those above 4 give empty text, whereas an allowed class whose
            // payload runs past the end gives "0" below; both are not ok.
            if (width != 3 && width != 4) return literal("", false);
            // No pool is needed, since the type is known to be a float and the reader touches the
            // pool only for pooled strings.
            const auto d = tagged_read_double(tag, end, nullptr);
            if (!d.ok) return literal("0", false);
            return written(std::snprintf(out, room, "%s", platform::os::WriteCNumber(d.value).c_str()), true);
        }
        case kTaggedString: {
            // A string without a length field is the empty string and ok, unlike the empty text of
            // the failures that follow.
            if (width == 0) return literal("", true);
            const auto length = tagged_read_length(tag, end);
            if (!length.ok) return literal("", false);
            const uint8_t* text = tag + 1 + tagged_field_size(width);
            // Checked against the bytes that remain after the length field, so the view returned
            // below ends inside the image.
            if (length.value > static_cast<size_t>(end - text)) return literal("", false);
            return {std::string_view(reinterpret_cast<const char*>(text), length.value), true};
        }
        case kTaggedArray:
            return literal("(array?)", false);
        case kTaggedObject:
            return literal("(object?)", false);
        case kTaggedBinary: {
            const auto length = tagged_read_length(tag, end);
            return written(std::snprintf(out, room, "binary(size:%u)", length.ok ? length.value : 0u), false);
        }
        case kTaggedPooled: {
            // An index takes at most 4 bytes here. read_field would accept the 8-byte class, so it
            // has to be refused separately, and tagged_to_text applies the same limit.
            if (width > 3) return literal("", false);
            // An index field beyond the end reads as index 0.
            if (!read_field(tag, end, field, size)) field = 0;
            // Also covers an empty pool, where even index 0 fails, including the 0 put in place of
            // a cut-off index.
            if (pool == nullptr || field >= pool->size()) return literal("", false);
            return {tagged_string_view((*pool)[static_cast<size_t>(field)]), true};
        }
        default:
            return literal("unknown", false);
    }
}

tagged_result_t<basic_string_t<char>> tagged_to_text(const uint8_t* tag, const uint8_t* end,
                                                     const tagged_pool_t* pool) {
    // A pooled string shares the pool's block instead of copying it.
    if (tag != nullptr && end != nullptr && tag < end && tagged_type_of(*tag) == kTaggedPooled &&
        pool != nullptr) {
        // Repeats the index rules of text_view, so a change to one must be made in the other, or
        // the copying and the viewing reader would disagree on the same value. Without a pool the
        // general path below is taken, which answers empty and not ok.
        const unsigned width = tagged_width_of(*tag);
        uint64_t field = 0;
        size_t size = 0;
        if (width > 3) return {};
        if (!read_field(tag, end, field, size)) field = 0;
        if (field >= pool->size()) return {};
        return {(*pool)[static_cast<size_t>(field)], true};
    }
    // Must outlive text, which may view it until tagged_make_string has built the result.
    tagged_text_buffer_t buffer;
    const auto text = tagged_text_view(tag, end, pool, buffer);
    // The text is handed over even when ok is false, so an array value gives "(array?)" with ok
    // false.
    return {tagged_make_string(text.value), text.ok};
}

// ---- Node-level readers ------------------------------------------------------

tagged_result_t<int32_t> tagged_to_int(const tagged_node_t& node) {
    return read_i32(node.tag(), node.end(), pool_of(node));
}

// Reached from the inline tagged_get_int64 when the value is not an integer or its field could not
// be read there. It decodes again from the tag and depends on nothing the inline attempt found.
tagged_result_t<int64_t> tagged_detail::get_int64(const tagged_node_t& node) {
    return read_i64(node.tag(), node.end(), pool_of(node));
}

// The inline form answers only unsigned payloads, so signed integers are handled here too and
// wrap: -1 gives 2^64 - 1.
tagged_result_t<uint64_t> tagged_detail::get_uint64(const tagged_node_t& node) {
    return read_u64(node.tag(), node.end(), pool_of(node));
}

// Besides failures, this serves floats of width class 0, integers and strings, since the inline
// form answers only the 4- and 8-byte floats.
tagged_result_t<double> tagged_detail::get_double(const tagged_node_t& node) {
    return read_double(node.tag(), node.end(), pool_of(node));
}

tagged_result_t<bool> tagged_detail::to_bool(const tagged_node_t& node) {
    return tagged_to_bool(node.tag(), node.end());
}

tagged_result_t<basic_string_t<char>> tagged_to_string(const tagged_node_t& node) {
    // Without this test a container or empty node could come back with placeholder text such as
    // "unknown"; here it gives the empty string.
    if (!node.is_scalar()) return {};
    return tagged_to_text(node.tag(), node.end(), pool_of(node));
}

tagged_bytes_t tagged_get_binary(const tagged_node_t& node) {
    return tagged_binary_view(node.tag(), node.end());
}

double tagged_to_double(const tagged_node_t& node, double fallback) {
    const auto r = tagged_get_double(node);
    // A string node gives the fallback even when its text is a number, because strings are read
    // with ok false. The other readers with a fallback behave the same way.
    return r.ok ? r.value : fallback;
}

float tagged_to_float(const tagged_node_t& node, float fallback) {
    const auto r = read_float(node.tag(), node.end(), pool_of(node));
    return r.ok ? r.value : fallback;
}

int32_t tagged_to_int_or(const tagged_node_t& node, int32_t fallback) {
    const auto r = tagged_to_int(node);
    return r.ok ? r.value : fallback;
}

int32_t tagged_to_int_or(const tagged_node_t* node, int32_t fallback) {
    return node != nullptr ? tagged_to_int_or(*node, fallback) : fallback;
}

uint32_t tagged_to_uint_or(const tagged_node_t& node, uint32_t fallback) {
    const auto r = read_u32(node.tag(), node.end(), pool_of(node));
    return r.ok ? r.value : fallback;
}

uint32_t tagged_to_uint_or(const tagged_node_t* node, uint32_t fallback) {
    return node != nullptr ? tagged_to_uint_or(*node, fallback) : fallback;
}

basic_string_t<char> tagged_to_string_or(const tagged_node_t& node, basic_string_t<char> fallback) {
    auto r = tagged_to_string(node);
    // r is deliberately not const: a move from a const result would quietly become a copy.
    return r.ok ? std::move(r.value) : std::move(fallback);
}

// ---- Text form ---------------------------------------------------------------

void tagged_print(const tagged_node_t& node, std::ostream& out) {
    // Containers are printed by recursion, one call level for each level of nesting, and return
    // from inside this switch. Only scalars leave it and go on to the switch on the stored type.
    switch (node.kind()) {
        case tagged_node_t::kind_t::empty:
            out << "(empty)";
            return;
        case tagged_node_t::kind_t::array: {
            const tagged_node_t::array_t* elements = node.array();
            // A null list is kept apart from an empty one: it prints "[array?]", while an array
            // without elements prints "[]".
            if (elements == nullptr) {
                out << "[array?]";
                return;
            }
            out << '[';
            // The comma goes in front of each element but the first, so there is no trailing comma
            // to take back.
            bool first = true;
            for (const tagged_node_t& e : *elements) {
                if (!first) out << ',';
                first = false;
                tagged_print(e, out);
            }
            out << ']';
            return;
        }
        case tagged_node_t::kind_t::object: {
            const tagged_object_t* members = node.object();
            // As with arrays, missing members print a marker, and an object without members prints
            // "{}".
            if (members == nullptr) {
                out << "{object?}";
                return;
            }
            out << '{';
            bool first = true;
            for (const tagged_object_t::member_t& m : *members) {
                if (!first) out << ',';
                first = false;
                out << '"' << m.key.text() << "\":";
                tagged_print(m.value, out);
            }
            out << '}';
            return;
        }
        case tagged_node_t::kind_t::scalar:
            break;
    }
    switch (node.scalar_type()) {
        case kTaggedUntyped:
            out << "(unknown)";
            break;
        case kTaggedNull:
            out << "null";
            break;
        case kTaggedFalse:
            out << "false";
            break;
        case kTaggedTrue:
            out << "true";
            break;
        case kTaggedInt:
            out << tagged_get_int64(node).value;  // 0 when not ok
            break;
        case kTaggedUint:
            out << tagged_get_uint64(node).value;
            break;
        case kTaggedFloat:
            // The ok flag is ignored, so a float that cannot be read prints as 0, where
            // tagged_to_text may give empty text.
            out << platform::os::WriteCNumber(tagged_get_double(node).value);
            break;
        case kTaggedString:
        case kTaggedPooled:
            // A string that cannot be read, such as a pooled one whose index is outside the pool,
            // prints as a pair of quotes with nothing between them, the same as an empty string.
            out << '"' << tagged_to_string(node).value << '"';
            break;
        case kTaggedArray:
            out << "(array?)";
            break;
        case kTaggedObject:
            out << "(object?)";
            break;
        case kTaggedBinary: {
            const tagged_bytes_t bytes = tagged_get_binary(node);
            // Prints only the byte count. A binary that cannot be viewed shows 0, so it looks the
            // same as an empty one.
            out << "(binary:" << (bytes.ok ? bytes.size() : 0) << ')';
            break;
        }
        default:
            out << "(error)";
            break;
    }
}

}  // namespace quenlow
