// The tagged binary value format and its parsed tree.
//
// Configuration tables, data documents and every saved-game section are kept as a
// stream of values, each introduced by one tag byte: the type in bits 0-3, the size
// of the payload field in bits 4-6 (width class), and in bit 7 a close mark that
// ends the innermost open array or object before the tagged value is taken. A
// document is one root array or object, optionally preceded by a pool of short
// strings that pooled-string values refer to by index.
//
// tagged_parse turns a byte image into a tree of tagged_node_t. Containers own their
// children; scalar nodes are views into the caller's bytes, so the image must stay
// alive and unchanged for as long as any node made from it is used. The parser
// treats its input as outside input: a malformed or truncated document is logged
// and gives the empty node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "olib/counted_string.h"

namespace quenlow {

// ---- Tag bytes -------------------------------------------------------------

enum tagged_type_t : uint8_t {
    kTaggedUntyped = 0,  // a 0x00 at the start opens the pool; 0x80 is a bare close
    kTaggedNull = 1,
    kTaggedFalse = 2,
    kTaggedTrue = 3,
    kTaggedInt = 4,     // two's complement, sign-extended from its width
    kTaggedUint = 5,    // zero-extended
    kTaggedFloat = 6,   // width 3 single, 4 double, 0 the value 0
    kTaggedString = 7,  // payload: byte length, then the bytes
    kTaggedArray = 8,
    kTaggedObject = 9,
    kTaggedBinary = 10,  // payload: byte length, then the bytes
    kTaggedPooled = 11,  // payload: index into the document's string pool
};

inline constexpr uint8_t kTaggedCloseBit = 0x80;
inline constexpr uint8_t kTaggedClose = 0x80;  // a close and nothing else

// Deepest nesting of arrays and objects the parser accepts.
inline constexpr size_t kTaggedMaxDepth = 1000;

constexpr unsigned tagged_type_of(uint8_t tag) {
    return tag & 0x0Fu;
}
constexpr unsigned tagged_width_of(uint8_t tag) {
    return (tag >> 4) & 0x07u;
}
constexpr bool tagged_has_close(uint8_t tag) {
    return (tag & kTaggedCloseBit) != 0;
}
constexpr uint8_t tagged_make_tag(unsigned type, unsigned width) {
    return static_cast<uint8_t>(((width & 7u) << 4) | (type & 0x0Fu));
}
// Bytes of the payload field of a width class: 0, then 2^(w-1) (classes 5-7, which
// are never written, give 16, 32 and 64).
constexpr size_t tagged_field_size(unsigned width) {
    return width == 0 ? 0 : size_t{1} << (width - 1);
}

// ---- Results of the readers ------------------------------------------------

template <class T>
struct tagged_result_t {
    T value{};
    bool ok = false;
};

// The document's string pool, shared by every node of a tree.
using tagged_pool_t = std::vector<basic_string_t<char>>;
using tagged_pool_ptr = std::shared_ptr<const tagged_pool_t>;

// Counted strings as byte views and back (the empty text is the null string).
basic_string_t<char> tagged_make_string(std::string_view text);
std::string_view tagged_string_view(const basic_string_t<char>& text) noexcept;

// ---- Low-level stepping ----------------------------------------------------

// Reads the payload of a string, binary or integer tag as a length: width class 0
// gives 0, classes 1-4 the field (type 4 sign-extended, an 8-byte field its low 32
// bits), ok only when the field ends within the image; classes 5-7 and a tag at or
// after `end` are not ok. A float of width class 0, 3 or 4 is truncated toward zero.
// Null, booleans, containers, pooled strings and unused types are not ok.
tagged_result_t<uint32_t> tagged_read_length(const uint8_t* tag, const uint8_t* end);

// Moves `cursor` past the tag at it and its payload field, and for strings and
// binaries past the counted bytes too (a length that cannot be read counts as 0).
// A container tag is only its tag byte. Returns false and leaves `cursor` alone when
// the cursor is not before `end` or any part would run past `end`.
bool tagged_skip(const uint8_t*& cursor, const uint8_t* end);

// ---- The parsed tree -------------------------------------------------------

class tagged_object_t;

class tagged_node_t {
public:
    enum class kind_t : uint8_t { empty = 0, array = 1, object = 2, scalar = 3 };
    using array_t = std::vector<tagged_node_t>;

    tagged_node_t() noexcept;
    ~tagged_node_t();
    tagged_node_t(tagged_node_t&&) noexcept;
    tagged_node_t& operator=(tagged_node_t&&) noexcept;
    // Copies are deep and explicit: see clone.
    tagged_node_t(const tagged_node_t&) = delete;
    tagged_node_t& operator=(const tagged_node_t&) = delete;

    // A scalar view of the value whose tag byte is at `tag` in an image ending at `end`.
    static tagged_node_t view(const uint8_t* tag, const uint8_t* end, tagged_pool_ptr pool);
    // Empty containers (with their vector or map).
    static tagged_node_t make_array(tagged_pool_ptr pool = {});
    static tagged_node_t make_object(tagged_pool_ptr pool = {});

    kind_t kind() const noexcept;
    bool is_empty() const noexcept { return kind() == kind_t::empty; }
    bool is_array() const noexcept { return kind() == kind_t::array; }
    bool is_object() const noexcept { return kind() == kind_t::object; }
    bool is_scalar() const noexcept { return kind() == kind_t::scalar; }
    // A scalar whose tag lies before the end and whose type is string or pooled string.
    bool is_string() const noexcept;

    // Scalar views: the tag address and the end of the image (null otherwise).
    const uint8_t* tag() const noexcept;
    const uint8_t* end() const noexcept;
    // The type of a scalar's tag (kTaggedUntyped for a tag at or after the end and
    // for containers and the empty node).
    unsigned scalar_type() const noexcept;

    const tagged_pool_ptr& pool() const noexcept { return pool_; }

    // The element vector of an array, the member map of an object; null otherwise.
    array_t* array() noexcept;
    const array_t* array() const noexcept;
    tagged_object_t* object() noexcept;
    const tagged_object_t* object() const noexcept;

    // Elements or members; 0 for scalars and the empty node.
    size_t size() const noexcept;
    // The element at `index` of an array; null when out of range or not an array.
    const tagged_node_t* at(size_t index) const noexcept;
    // The member under `key` of an object; null when absent or not an object.
    const tagged_node_t* find(std::string_view key) const noexcept;
    tagged_node_t* find(std::string_view key) noexcept;

    // Moves `node` to the end of this array's vector (ignored unless this is an array).
    void append(tagged_node_t&& node);
    // Back to the empty node, dropping children and the pool.
    void clear() noexcept;

    // Deep copy: new vectors and maps, scalars still viewing the same image, the pool
    // shared.
    tagged_node_t clone() const;

private:
    struct view_t {
        const uint8_t* tag;
        const uint8_t* end;
    };
    std::variant<std::monostate, std::unique_ptr<array_t>, std::unique_ptr<tagged_object_t>, view_t> ref_;
    tagged_pool_ptr pool_;
};

// An object member's key. The parser keeps a key as a view of the image or of a pool
// entry when it can, and holds its own counted string only when the text had to be
// made (numbers, folded case). Keys are compared by their bytes.
class tagged_key_t {
public:
    tagged_key_t() = default;
    // A view of bytes that outlive the key (the image, a pool entry).
    static tagged_key_t borrowed(std::string_view text);
    // A key that holds its text.
    static tagged_key_t owned(basic_string_t<char> text);

    std::string_view text() const noexcept { return {data_, size_}; }
    uint32_t hash() const noexcept { return hash_; }
    // The key as a counted string (shares the owned text, else copies).
    basic_string_t<char> to_counted() const;

    // The counted string's sampled hash over a text (equal texts hash equally).
    static uint32_t hash_of(std::string_view text) noexcept;

private:
    const char* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t hash_ = 0;
    basic_string_t<char> owned_;
};

// An object's members: kept in document order, looked up by key through a hash index
// once the object is big enough for a linear search to cost more. A key appears at
// most once.
class tagged_object_t {
public:
    struct member_t {
        tagged_key_t key;
        tagged_node_t value;
    };
    using iterator = std::vector<member_t>::iterator;
    using const_iterator = std::vector<member_t>::const_iterator;

    size_t size() const noexcept { return members_.size(); }
    bool empty() const noexcept { return members_.empty(); }
    iterator begin() noexcept { return members_.begin(); }
    iterator end() noexcept { return members_.end(); }
    const_iterator begin() const noexcept { return members_.begin(); }
    const_iterator end() const noexcept { return members_.end(); }

    tagged_node_t* find(std::string_view key) noexcept;
    const tagged_node_t* find(std::string_view key) const noexcept;
    // Adds the member unless the key is already there, in which case the existing
    // member stays and `value` is dropped. Returns the member's node and whether it
    // was added. The returned pointer is valid until the next insertion.
    std::pair<tagged_node_t*, bool> insert(tagged_key_t key, tagged_node_t&& value);
    // Room for `count` members, so that inserting them allocates nothing more.
    void reserve(size_t count) { members_.reserve(count); }

    tagged_object_t clone() const;

private:
    static constexpr size_t kLinearLimit = 16;
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    size_t find_index(std::string_view key, uint32_t hash) const noexcept;
    void rebuild_index();

    std::vector<member_t> members_;
    // Open addressing over members_: position + 1, 0 for a free slot. Empty while the
    // object is small.
    std::vector<uint32_t> index_;
};

// ---- Parsing ---------------------------------------------------------------

// Parses the document that starts at `cursor` and ends before `end`. `out` receives
// the root array or object; with `fold_keys` object keys are lower-cased (ASCII
// capitals, and the double-byte capitals of the Shift-JIS code page). On return the
// cursor points past the root's close.
//
// A null cursor or an empty range gives the empty node silently. Anything malformed
// -- a truncated document or payload, a length or pool entry that runs past the end,
// an unused tag type or width class, a close with nothing open, a root that is not a
// container, nesting deeper than kTaggedMaxDepth -- writes one log line and gives the
// empty node, with the cursor left on the byte where the fault was found. When an
// object repeats a key, the first member wins and the repeated value is skipped.
void tagged_parse(tagged_node_t& out, const uint8_t*& cursor, const uint8_t* end, bool fold_keys);

// Lower-cases Shift-JIS text in place: ASCII capitals, and the full-width Latin,
// Greek, Cyrillic and Roman-numeral capitals of code page 932. Trail bytes are never
// taken for letters.
void tagged_fold_case(char* text, size_t size) noexcept;

}  // namespace quenlow
