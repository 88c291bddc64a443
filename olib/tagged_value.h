// The tagged binary value format and its parsed tree.
//
// Configuration tables, data documents and every saved-game section are kept as a
// stream of values, each introduced by one tag byte: the type in bits 0-3, the size
// of the payload field in bits 4-6 (width class), and in bit 7 a close mark that
// ends the innermost open array or object before the tagged value is taken. A
// document is one root array or object, optionally preceded by a pool of short
// strings that pooled-string values refer to by index.
//
// tagged_parse turns a byte image into a tree of tagged_node_t. The root owns one
// compact store for the whole tree (a handful of allocations per document); scalar
// nodes and most keys are views into the caller's bytes or the string pool, so the
// image must stay alive and unchanged for as long as any node made from it is used. The parser
// treats its input as outside input: a malformed or truncated document is logged
// and gives the empty node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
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

class tagged_node_t;
class tagged_array_t;
class tagged_object_t;

namespace tagged_detail {

// The storage of one tree: an arena that holds every container body, member and
// made key of the tree, freed all at once with the tree's root. Defined in the
// implementation.
struct document_t;

// What the scalar views of one byte image share: the image's end and the string
// pool. Every node carries a pointer to its source instead of its own copies.
struct alignas(16) source_t {
    const uint8_t* end = nullptr;
    tagged_pool_ptr pool;
    document_t* doc = nullptr;  // the tree storage this source belongs to
};

}  // namespace tagged_detail

// One node of a tree: the empty node, an array, an object or a scalar view.
//
// A node made by tagged_parse, make_array, make_object, view or clone is a root: it
// owns the storage of its whole tree, and moving it moves the tree. The nodes inside
// a tree (elements, members' values) live in that storage and are reached by pointer
// or reference; they stay valid, unmoved, until the root is destroyed or cleared.
// Moving or assigning into a node inside a tree keeps the tree consistent: a root
// moved in is taken over by the tree, a node of another tree is copied.
class tagged_node_t {
public:
    enum class kind_t : uint8_t { empty = 0, array = 1, object = 2, scalar = 3 };
    using array_t = tagged_array_t;

    tagged_node_t() noexcept = default;
    ~tagged_node_t() {
        if ((bits_ & kOwner) != 0) release();
    }
    tagged_node_t(tagged_node_t&& other);
    tagged_node_t& operator=(tagged_node_t&& other);
    // Copies are deep and explicit: see clone.
    tagged_node_t(const tagged_node_t&) = delete;
    tagged_node_t& operator=(const tagged_node_t&) = delete;

    // A scalar view of the value whose tag byte is at `tag` in an image ending at `end`.
    static tagged_node_t view(const uint8_t* tag, const uint8_t* end, tagged_pool_ptr pool);
    // Empty containers.
    static tagged_node_t make_array(tagged_pool_ptr pool = {});
    static tagged_node_t make_object(tagged_pool_ptr pool = {});

    kind_t kind() const noexcept { return static_cast<kind_t>(bits_ & kKindMask); }
    bool is_empty() const noexcept { return kind() == kind_t::empty; }
    bool is_array() const noexcept { return kind() == kind_t::array; }
    bool is_object() const noexcept { return kind() == kind_t::object; }
    bool is_scalar() const noexcept { return kind() == kind_t::scalar; }
    // A scalar whose tag lies before the end and whose type is string or pooled string.
    bool is_string() const noexcept;

    // Scalar views: the tag address and the end of the image (null otherwise).
    const uint8_t* tag() const noexcept { return is_scalar() ? static_cast<const uint8_t*>(ref_) : nullptr; }
    const uint8_t* end() const noexcept { return is_scalar() ? source()->end : nullptr; }
    // The type of a scalar's tag (kTaggedUntyped for a tag at or after the end and
    // for containers and the empty node).
    unsigned scalar_type() const noexcept;
    // A scalar the parser found whole: its width class is one the format uses, its
    // payload field (and a string's or binary's counted bytes) lies inside the image,
    // and eight bytes follow the tag byte, so that its field is read in one load
    // without looking at the image's end.
    bool is_whole() const noexcept { return (bits_ & kWhole) != 0; }

    // The document's string pool; null for the empty node and documents without one.
    const tagged_pool_ptr& pool() const noexcept;

    // The element sequence of an array, the members of an object; null otherwise.
    array_t* array() noexcept {
        return is_array() ? static_cast<array_t*>(const_cast<void*>(ref_)) : nullptr;
    }
    const array_t* array() const noexcept { return is_array() ? static_cast<const array_t*>(ref_) : nullptr; }
    tagged_object_t* object() noexcept {
        return is_object() ? static_cast<tagged_object_t*>(const_cast<void*>(ref_)) : nullptr;
    }
    const tagged_object_t* object() const noexcept {
        return is_object() ? static_cast<const tagged_object_t*>(ref_) : nullptr;
    }

    // Elements or members; 0 for scalars and the empty node.
    size_t size() const noexcept;
    // The element at `index` of an array; null when out of range or not an array.
    const tagged_node_t* at(size_t index) const noexcept;
    // The member under `key` of an object; null when absent or not an object.
    const tagged_node_t* find(std::string_view key) const noexcept;
    tagged_node_t* find(std::string_view key) noexcept;

    // Back to the empty node, dropping children and the pool.
    void clear() noexcept;

    // Deep copy: new containers, scalars still viewing the same image, the pool shared.
    tagged_node_t clone() const;

private:
    friend class tagged_object_t;
    friend struct tagged_detail::document_t;
    friend class tagged_parser_t;

    // Low bits of bits_: the kind, whether this node owns its tree's storage and
    // whether it is a whole scalar. The rest is the address of the node's source
    // (null only for a free empty node).
    static constexpr uintptr_t kKindMask = 3;
    static constexpr uintptr_t kOwner = 4;
    static constexpr uintptr_t kWhole = 8;
    static constexpr uintptr_t kSourceMask = ~uintptr_t{15};
    static_assert(alignof(tagged_detail::source_t) >= 16);

    tagged_node_t(const void* ref, uintptr_t bits) noexcept : ref_(ref), bits_(bits) {}
    tagged_detail::source_t* source() const noexcept {
        return reinterpret_cast<tagged_detail::source_t*>(bits_ & kSourceMask);
    }
    // A node inside some tree's storage (not a root, not free).
    bool is_slot() const noexcept { return (bits_ & kOwner) == 0 && (bits_ & kSourceMask) != 0; }
    void release() noexcept;

    const void* ref_ = nullptr;  // scalar: the tag byte; container: its body
    uintptr_t bits_ = 0;
};

// An array's elements, in document order.
class tagged_array_t {
public:
    using value_type = tagged_node_t;
    using iterator = tagged_node_t*;
    using const_iterator = const tagged_node_t*;

    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    iterator begin() noexcept { return items_; }
    iterator end() noexcept { return items_ + size_; }
    const_iterator begin() const noexcept { return items_; }
    const_iterator end() const noexcept { return items_ + size_; }
    tagged_node_t& operator[](size_t index) noexcept { return items_[index]; }
    const tagged_node_t& operator[](size_t index) const noexcept { return items_[index]; }
    const tagged_node_t* data() const noexcept { return items_; }

private:
    friend class tagged_node_t;
    friend struct tagged_detail::document_t;
    friend class tagged_parser_t;

    tagged_node_t* items_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
};

// An object member's key: a view of its text, which lies in the byte image, a pool
// entry or the tree's own storage. Keys are compared by their bytes; the first few
// are kept beside the view, so that most keys that differ are told apart without
// reading their text.
class tagged_key_t {
public:
    tagged_key_t() = default;
    // A view of bytes that outlive the key (the image, a pool entry).
    static tagged_key_t borrowed(std::string_view text);

    std::string_view text() const noexcept { return {data_, size_}; }
    // The counted string's sampled hash of the text.
    uint32_t hash() const noexcept { return hash_of(text()); }
    // The key as a new counted string.
    basic_string_t<char> to_counted() const;

    // The counted string's sampled hash over a text (equal texts hash equally).
    static uint32_t hash_of(std::string_view text) noexcept;
    // Up to the first four bytes of a text, as one word (equal texts, equal words).
    static uint32_t prefix_of(const char* text, size_t size) noexcept;
    // Whether this key is `text`, whose prefix_of is `prefix`.
    bool matches(std::string_view text, uint32_t prefix) const noexcept;

private:
    friend class tagged_parser_t;
    const char* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t prefix_ = 0;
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
    using iterator = member_t*;
    using const_iterator = const member_t*;

    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    iterator begin() noexcept { return members_; }
    iterator end() noexcept { return members_ + size_; }
    const_iterator begin() const noexcept { return members_; }
    const_iterator end() const noexcept { return members_ + size_; }

    tagged_node_t* find(std::string_view key) noexcept;
    const tagged_node_t* find(std::string_view key) const noexcept;

private:
    friend class tagged_node_t;
    friend struct tagged_detail::document_t;
    friend class tagged_parser_t;

    static constexpr size_t kLinearLimit = 16;
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    // Slots of the hash index for a capacity (a power of two, at most half full).
    static size_t index_slots(size_t capacity) noexcept;
    size_t find_index(std::string_view key) const noexcept;
    void rebuild_index();

    member_t* members_ = nullptr;
    uint32_t size_ = 0;
    uint32_t capacity_ = 0;
    // Open addressing over members_: position + 1, 0 for a free slot; null while
    // the object is small.
    uint32_t* index_ = nullptr;
    tagged_detail::document_t* doc_ = nullptr;
};

// The pool of nodes that have none.
inline const tagged_pool_ptr kTaggedNoPool{};

inline unsigned tagged_node_t::scalar_type() const noexcept {
    if (is_whole()) return tagged_type_of(*static_cast<const uint8_t*>(ref_));
    if (!is_scalar()) return kTaggedUntyped;
    const uint8_t* t = static_cast<const uint8_t*>(ref_);
    const uint8_t* e = source()->end;
    if (t == nullptr || e == nullptr || t >= e) return kTaggedUntyped;
    return tagged_type_of(*t);
}

inline const tagged_pool_ptr& tagged_node_t::pool() const noexcept {
    return is_empty() ? kTaggedNoPool : source()->pool;
}

inline size_t tagged_node_t::size() const noexcept {
    if (const array_t* a = array()) return a->size();
    if (const tagged_object_t* o = object()) return o->size();
    return 0;
}

inline const tagged_node_t* tagged_node_t::at(size_t index) const noexcept {
    const array_t* a = array();
    return a != nullptr && index < a->size() ? &(*a)[index] : nullptr;
}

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
