// Conversions of single tagged values, and the text form of a parsed tree.
//
// Everything that reads a value out of a tagged document goes through these
// readers. A tag-level reader takes the address of a value's tag byte, the end of the
// byte image and, where strings may be involved, the document's string pool, and
// answers {value, ok}. A node-level reader does the same for a tagged_node_t (a
// container or the empty node is never a value). The forms ending in _or take the
// caller's default in place of a failed conversion.
//
// No reader throws or logs, and none reads past the end of the image: a payload or
// counted region that would end beyond it gives 0 (or empty) and not ok. Strings
// never convert to numbers successfully; their number is still given, as the C
// library's decimal readers would read the text, for callers that ignore the flag.
//
// Float to integer: a float is truncated toward zero; NaN gives 0; a value the target
// cannot hold saturates. The unsigned readers take the truncated value modulo their
// width like an integer payload, so -1.0 reads as 0xFFFFFFFF through the 32-bit reader.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

#include "olib/tagged_value.h"

namespace quenlow {

// ---- Tag-level readers -----------------------------------------------------

// Integers: type 4 sign-extended, type 5 zero-extended, then cut to the result's
// width (an 8-byte payload gives its low half to the 32-bit readers). Floats:
// width 0 is 0, 3 a single, 4 a double, other classes not ok.
tagged_result_t<int32_t> tagged_read_i32(const uint8_t* tag, const uint8_t* end,
                                         const tagged_pool_t* pool = nullptr);
tagged_result_t<uint32_t> tagged_read_u32(const uint8_t* tag, const uint8_t* end,
                                          const tagged_pool_t* pool = nullptr);
tagged_result_t<int64_t> tagged_read_i64(const uint8_t* tag, const uint8_t* end,
                                         const tagged_pool_t* pool = nullptr);
tagged_result_t<uint64_t> tagged_read_u64(const uint8_t* tag, const uint8_t* end,
                                          const tagged_pool_t* pool = nullptr);
tagged_result_t<float> tagged_read_float(const uint8_t* tag, const uint8_t* end,
                                         const tagged_pool_t* pool = nullptr);
tagged_result_t<double> tagged_read_double(const uint8_t* tag, const uint8_t* end,
                                           const tagged_pool_t* pool = nullptr);

// true/false; integers and floats as value != 0 (NaN is true); strings and binaries
// report whether a length field is present, with ok false; pooled strings true with
// ok false; everything else false, not ok.
tagged_result_t<bool> tagged_to_bool(const uint8_t* tag, const uint8_t* end);

// The bytes of a binary value (type 10 only); width class 0 is an empty view, ok.
struct tagged_bytes_t {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    bool ok = false;
    size_t size() const noexcept { return static_cast<size_t>(end - begin); }
};
tagged_bytes_t tagged_binary_view(const uint8_t* tag, const uint8_t* end);

// The text of one value: strings as themselves, pooled strings from the pool,
// "null", "false", "true", numbers in decimal (floats as printf's %g), and for the
// rest "(array?)", "(object?)", "binary(size:N)" or "unknown" with ok false.
tagged_result_t<basic_string_t<char>> tagged_to_text(const uint8_t* tag, const uint8_t* end,
                                                     const tagged_pool_t* pool);

// Room for the text of a value that has none to view (numbers and the like); see
// tagged_text_view.
struct tagged_text_buffer_t {
    char data[40];
};

// ---- Node-level readers ----------------------------------------------------

tagged_result_t<int32_t> tagged_to_int(const tagged_node_t& node);
tagged_result_t<int64_t> tagged_get_int64(const tagged_node_t& node);
tagged_result_t<uint64_t> tagged_get_uint64(const tagged_node_t& node);
tagged_result_t<double> tagged_get_double(const tagged_node_t& node);
tagged_result_t<bool> tagged_to_bool(const tagged_node_t& node);

namespace tagged_detail {
// Walks call the readers once per value, often from recursive code that the compiler
// will not inline into on its own; their common paths are a few instructions.
#define QUENLOW_TAGGED_QUICK [[gnu::always_inline]] inline

// The full readers behind the inline ones below.
tagged_result_t<std::string_view> text_view(const uint8_t* tag, const uint8_t* end, const tagged_pool_t* pool,
                                            tagged_text_buffer_t& buffer);
tagged_result_t<int64_t> get_int64(const tagged_node_t& node);
tagged_result_t<uint64_t> get_uint64(const tagged_node_t& node);
tagged_result_t<double> get_double(const tagged_node_t& node);
tagged_result_t<bool> to_bool(const tagged_node_t& node);

// A payload field of 0, 1, 2, 4 or 8 bytes, little-endian, zero-extended.
inline uint64_t load_field(const uint8_t* p, size_t size) noexcept {
    switch (size) {
        case 0:
            return 0;
        case 1:
            return p[0];
        case 2:
            return static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[1]) << 8;
        case 4:
            return static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[1]) << 8 |
                   static_cast<uint64_t>(p[2]) << 16 | static_cast<uint64_t>(p[3]) << 24;
        default: {
            uint64_t field = 0;
            for (size_t i = 8; i-- > 0;) field = (field << 8) | p[i];
            return field;
        }
    }
}

// The field of `size` bytes (0, 1, 2, 4 or 8) at `p`, read as one word and masked:
// eight bytes from `p` must lie inside the image (little-endian machines only). The
// field's size varies from value to value, and a branch on it is mispredicted as often.
QUENLOW_TAGGED_QUICK uint64_t load_field_word(const uint8_t* p, size_t size) noexcept {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word & (size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1);
}
// load_field of a field that starts at `p` in an image ending at `end` (the field
// itself lies inside it): one load where eight bytes remain.
QUENLOW_TAGGED_QUICK uint64_t load_field_in(const uint8_t* p, size_t size, const uint8_t* end) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        if (static_cast<size_t>(end - p) >= 8) return load_field_word(p, size);
    }
    return load_field(p, size);
}

// A field of `size` bytes (0 to 8) sign-extended from its width.
QUENLOW_TAGGED_QUICK int64_t sign_extend_field(uint64_t field, size_t size) noexcept {
    // Sizes 0 and 8 shift by nothing: 0 is already 0, 8 already full.
    const unsigned shift = (64 - static_cast<unsigned>(size) * 8) & 63;
    return static_cast<int64_t>(field << shift) >> shift;
}

// The common case, answered inline: a scalar whose tag lies in the image, of width
// class 0 to 4, with its payload field inside the image. Gives the tag byte and the
// field, little-endian and zero-extended, with the field's size.
QUENLOW_TAGGED_QUICK bool quick_field(const tagged_node_t& node, uint8_t& tag, uint64_t& field,
                                      size_t& size) noexcept {
    const uint8_t* t = node.tag();
    if constexpr (std::endian::native == std::endian::little) {
        if (node.is_whole()) {
            // What the checks below would find, the parser found already.
            tag = *t;
            size = tagged_field_size(tagged_width_of(tag));
            field = load_field_word(t + 1, size);
            return true;
        }
    }
    if (t == nullptr) return false;
    const uint8_t* end = node.end();
    if (t >= end) return false;
    tag = *t;
    const unsigned width = tagged_width_of(tag);
    if (width > 4) return false;
    size = tagged_field_size(width);
    if (size > static_cast<size_t>(end - t) - 1) return false;
    field = load_field_in(t + 1, size, end);
    return true;
}
}  // namespace tagged_detail

QUENLOW_TAGGED_QUICK tagged_result_t<int64_t> tagged_get_int64(const tagged_node_t& node) {
    uint8_t tag;
    uint64_t field;
    size_t size;
    if (tagged_detail::quick_field(node, tag, field, size)) {
        if (tagged_type_of(tag) == kTaggedInt) return {tagged_detail::sign_extend_field(field, size), true};
        if (tagged_type_of(tag) == kTaggedUint) return {static_cast<int64_t>(field), true};
    }
    return tagged_detail::get_int64(node);
}

QUENLOW_TAGGED_QUICK tagged_result_t<uint64_t> tagged_get_uint64(const tagged_node_t& node) {
    uint8_t tag;
    uint64_t field;
    size_t size;
    if (tagged_detail::quick_field(node, tag, field, size) && tagged_type_of(tag) == kTaggedUint)
        return {field, true};
    return tagged_detail::get_uint64(node);
}

QUENLOW_TAGGED_QUICK tagged_result_t<double> tagged_get_double(const tagged_node_t& node) {
    uint8_t tag;
    uint64_t field;
    size_t size;
    if (tagged_detail::quick_field(node, tag, field, size) && tagged_type_of(tag) == kTaggedFloat) {
        if (size == 4) {
            const uint32_t bits = static_cast<uint32_t>(field);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return {f, true};
        }
        if (size == 8) {
            double d;
            std::memcpy(&d, &field, sizeof d);
            return {d, true};
        }
    }
    return tagged_detail::get_double(node);
}

QUENLOW_TAGGED_QUICK tagged_result_t<bool> tagged_to_bool(const tagged_node_t& node) {
    const uint8_t* t = node.tag();
    if (node.is_whole() || (t != nullptr && t < node.end())) {
        if ((*t & 0x7F) == kTaggedTrue) return {true, true};
        if ((*t & 0x7F) == kTaggedFalse) return {false, true};
    }
    return tagged_detail::to_bool(node);
}

// The text of tagged_to_text without copying where it can: a string is a view of the
// image, a pooled string a view of its pool entry (valid while the pool lives),
// anything else is written into `buffer`. Strings with a 1- to 4-byte length field,
// the usual case, are answered inline.
QUENLOW_TAGGED_QUICK tagged_result_t<std::string_view> tagged_text_view(const uint8_t* tag,
                                                                        const uint8_t* end,
                                                                        const tagged_pool_t* pool,
                                                                        tagged_text_buffer_t& buffer) {
    if (tag != nullptr && end != nullptr && tag < end && tagged_type_of(*tag) == kTaggedString) {
        const unsigned width = tagged_width_of(*tag);
        if (width >= 1 && width <= 3) {
            const size_t size = tagged_field_size(width);
            const size_t room = static_cast<size_t>(end - tag) - 1;
            if (size <= room) {
                const uint64_t length = tagged_detail::load_field_in(tag + 1, size, end);
                if (length <= room - size)
                    return {std::string_view(reinterpret_cast<const char*>(tag + 1 + size), length), true};
            }
        }
    }
    return tagged_detail::text_view(tag, end, pool, buffer);
}
// Containers give the empty string, not ok.
tagged_result_t<basic_string_t<char>> tagged_to_string(const tagged_node_t& node);
tagged_bytes_t tagged_get_binary(const tagged_node_t& node);

double tagged_to_double(const tagged_node_t& node, double fallback);
float tagged_to_float(const tagged_node_t& node, float fallback);
int32_t tagged_to_int_or(const tagged_node_t& node, int32_t fallback);
int32_t tagged_to_int_or(const tagged_node_t* node, int32_t fallback);  // null: the fallback
uint32_t tagged_to_uint_or(const tagged_node_t& node, uint32_t fallback);
uint32_t tagged_to_uint_or(const tagged_node_t* node, uint32_t fallback);
basic_string_t<char> tagged_to_string_or(const tagged_node_t& node, basic_string_t<char> fallback);

// ---- Text form of a tree (for logs and messages) ---------------------------

// One line, no spaces: arrays as [a,b], objects as {"key":value,...} in member order,
// strings in double quotes without escaping, floats as %g, binaries as
// (binary:N), the empty node as (empty).
void tagged_print(const tagged_node_t& node, std::ostream& out);
// The same as one string (defined by the tests' support library).
std::string tagged_print_text(const tagged_node_t& node);

}  // namespace quenlow
