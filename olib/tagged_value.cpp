// Tagged value format: stepping over values, the node tree and the parser.
#include "olib/tagged_value.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstring>
#include <string>

#include "olib/log.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_parse_named.h"

namespace quenlow {

// ---- Counted strings ---------------------------------------------------------

basic_string_t<char> tagged_make_string(std::string_view text) {
    // Counted strings hold signed 32-bit lengths; no real image has a text that long.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return {};
    return counted_string_from_chars(text.data(), static_cast<int>(text.size()));
}

std::string_view tagged_string_view(const basic_string_t<char>& text) noexcept {
    if (text.empty()) return {};
    return {text.c_str(), static_cast<size_t>(text.length())};
}

// ---- Stepping ----------------------------------------------------------------

namespace {

// Little-endian field of `size` (1, 2, 4 or 8) bytes, zero-extended.
uint64_t load_le(const uint8_t* p, size_t size) noexcept {
    uint64_t v = 0;
    for (size_t i = size; i-- > 0;) v = (v << 8) | p[i];
    return v;
}

}  // namespace

tagged_result_t<uint32_t> tagged_read_length(const uint8_t* tag, const uint8_t* end) {
    if (tag == nullptr || end == nullptr || tag >= end) return {};
    const unsigned type = tagged_type_of(*tag);
    const unsigned width = tagged_width_of(*tag);
    switch (type) {
        case kTaggedInt:
        case kTaggedUint:
        case kTaggedString:
        case kTaggedBinary: {
            if (width == 0) return {0, true};
            if (width > 4) return {};
            const size_t field = tagged_field_size(width);
            if (field > static_cast<size_t>(end - tag) - 1) return {};
            uint64_t v = load_le(tag + 1, field);
            if (type == kTaggedInt && field < 8) {
                const unsigned shift = 64 - static_cast<unsigned>(field) * 8;
                v = static_cast<uint64_t>(static_cast<int64_t>(v << shift) >> shift);
            }
            return {static_cast<uint32_t>(v), true};
        }
        case kTaggedFloat:
            // The unsigned reader's float rules (truncation, defined out of range).
            return tagged_read_u32(tag, end, nullptr);
        default:
            return {};
    }
}

bool tagged_skip(const uint8_t*& cursor, const uint8_t* end) {
    if (cursor == nullptr || end == nullptr || cursor >= end) return false;
    const uint8_t tag = *cursor;
    const size_t remaining = static_cast<size_t>(end - cursor) - 1;  // after the tag byte
    const unsigned type = tagged_type_of(tag);
    if (type == kTaggedArray || type == kTaggedObject) {
        cursor += 1;
        return true;
    }
    const size_t field = tagged_field_size(tagged_width_of(tag));
    if (field > remaining) return false;
    size_t counted = 0;
    if (type == kTaggedString || type == kTaggedBinary) {
        const auto length = tagged_read_length(cursor, end);
        counted = length.ok ? length.value : 0;
        if (counted > remaining - field) return false;
    }
    cursor += 1 + field + counted;
    return true;
}

// ---- Keys ----------------------------------------------------------------------

namespace {

// Same sampling as the counted string's hash, so both agree on a text.
inline uint32_t sampled_hash(const char* text, size_t size) noexcept {
    uint32_t h = 0x811C9DC5u;
    const size_t step = size / 10 + 1;
    for (size_t i = 0; i < size; i += step)
        h = (h * 16777619u) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
    return h;
}

}  // namespace

uint32_t tagged_key_t::hash_of(std::string_view text) noexcept {
    return sampled_hash(text.data(), text.size());
}

uint32_t tagged_key_t::prefix_of(const char* text, size_t size) noexcept {
    uint32_t prefix = 0;
    if (size >= 4) {
        std::memcpy(&prefix, text, 4);
    } else {
        for (size_t i = 0; i < size; ++i)
            prefix |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    }
    return prefix;
}

bool tagged_key_t::matches(std::string_view text, uint32_t prefix) const noexcept {
    return size_ == text.size() && prefix_ == prefix &&
           (size_ <= 4 || std::memcmp(data_ + 4, text.data() + 4, size_ - 4) == 0);
}

tagged_key_t tagged_key_t::borrowed(std::string_view text) {
    tagged_key_t key;
    key.data_ = text.data();
    key.size_ = static_cast<uint32_t>(text.size());
    key.prefix_ = prefix_of(text.data(), text.size());
    return key;
}

basic_string_t<char> tagged_key_t::to_counted() const {
    return tagged_make_string(text());
}

// ---- Tree storage ----------------------------------------------------------------

namespace tagged_detail {

// The storage of one tree. It is made together with its first chunk in one block;
// further chunks double in size. Nothing in a chunk is destroyed one by one: bodies,
// members and nodes inside a tree own nothing but arena memory. What does need
// destroying -- the sources (they hold the pool) and trees taken over from roots
// moved in -- is listed here and released with the document.
struct document_t {
    source_t main;  // the source of the tree's own image

    std::byte* cursor = nullptr;  // free room of the current chunk
    size_t left = 0;
    size_t next_chunk = 0;
    struct chunk_t {
        chunk_t* next;
    };
    chunk_t* chunks = nullptr;  // chunks after the first
    struct extra_source_t {
        source_t source;
        extra_source_t* next;
    };
    extra_source_t* sources = nullptr;  // in the arena
    document_t* adopted = nullptr;      // trees moved into this one as roots
    document_t* next_adopted = nullptr;

    // A node as it is stored in a tree.
    struct raw_t {
        const void* ref;
        uintptr_t bits;
    };

    static constexpr size_t kAlign = 8;
    static constexpr size_t kMinChunk = 256;
    static constexpr size_t kMaxChunk = size_t{16} << 20;

    static size_t header_size() noexcept { return (sizeof(document_t) + 15) & ~size_t{15}; }

    static document_t* create(size_t first_chunk, const uint8_t* end, tagged_pool_ptr pool) {
        static_assert(alignof(document_t) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        first_chunk = (first_chunk + kAlign - 1) & ~(kAlign - 1);
        void* block = ::operator new(header_size() + first_chunk);
        document_t* doc = new (block) document_t();
        doc->main.end = end;
        doc->main.pool = std::move(pool);
        doc->main.doc = doc;
        doc->cursor = static_cast<std::byte*>(block) + header_size();
        doc->left = first_chunk;
        doc->next_chunk = std::clamp(first_chunk * 2, kMinChunk * 4, kMaxChunk);
        return doc;
    }

    static void destroy(document_t* doc) noexcept {
        while (document_t* a = doc->adopted) {
            doc->adopted = a->next_adopted;
            destroy(a);
        }
        for (extra_source_t* s = doc->sources; s != nullptr; s = s->next) s->source.~source_t();
        while (chunk_t* c = doc->chunks) {
            doc->chunks = c->next;
            ::operator delete(c);
        }
        doc->~document_t();
        ::operator delete(static_cast<void*>(doc));
    }

    void* allocate(size_t bytes) {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (bytes > left) grow(bytes);
        void* p = cursor;
        cursor += bytes;
        left -= bytes;
        return p;
    }

    void grow(size_t bytes) {
        const size_t header = (sizeof(chunk_t) + kAlign - 1) & ~(kAlign - 1);
        const size_t size = std::max(next_chunk, bytes + header);
        auto* chunk = static_cast<chunk_t*>(::operator new(size));
        chunk->next = chunks;
        chunks = chunk;
        cursor = reinterpret_cast<std::byte*>(chunk) + header;
        left = size - header;
        next_chunk = std::min(size * 2, kMaxChunk);
    }

    std::string_view copy_text(std::string_view text) {
        if (text.empty()) return {};
        char* copy = static_cast<char*>(allocate(text.size()));
        std::memcpy(copy, text.data(), text.size());
        return {copy, text.size()};
    }

    // The source of this document with the same image end and pool as `like`.
    source_t* source_for(const source_t& like) {
        if (like.end == main.end && like.pool == main.pool) return &main;
        for (extra_source_t* s = sources; s != nullptr; s = s->next)
            if (like.end == s->source.end && like.pool == s->source.pool) return &s->source;
        // Sources keep their low address bits free for the nodes' flags.
        constexpr uintptr_t align = alignof(extra_source_t);
        const auto room = reinterpret_cast<uintptr_t>(allocate(sizeof(extra_source_t) + align - kAlign));
        auto* extra = new (reinterpret_cast<void*>((room + align - 1) & ~(align - 1)))
            extra_source_t{source_t{like.end, like.pool, this}, sources};
        sources = extra;
        return &extra->source;
    }

    uintptr_t bits_of(const source_t* source, tagged_node_t::kind_t kind) const noexcept {
        // The flags share the word with the source's address.
        assert((reinterpret_cast<uintptr_t>(source) & ~tagged_node_t::kSourceMask) == 0);
        return reinterpret_cast<uintptr_t>(source) | static_cast<uintptr_t>(kind);
    }

    static void place(tagged_node_t* at, raw_t raw) noexcept { new (at) tagged_node_t(raw.ref, raw.bits); }
    static void place_member(tagged_object_t::member_t* at, tagged_key_t key, raw_t raw) noexcept {
        // The node is made in place from the prvalue: no move, which would copy a node
        // of a tree.
        new (at) tagged_object_t::member_t{key, tagged_node_t(raw.ref, raw.bits)};
    }

    tagged_array_t* new_array(size_t capacity) {
        void* block = allocate(sizeof(tagged_array_t) + capacity * sizeof(tagged_node_t));
        auto* body = new (block) tagged_array_t();
        body->items_ = reinterpret_cast<tagged_node_t*>(body + 1);
        body->capacity_ = static_cast<uint32_t>(capacity);
        return body;
    }

    tagged_object_t* new_object(size_t capacity) {
        const bool indexed = capacity > tagged_object_t::kLinearLimit;
        const size_t slots = indexed ? tagged_object_t::index_slots(capacity) : 0;
        void* block = allocate(sizeof(tagged_object_t) + capacity * sizeof(tagged_object_t::member_t) +
                               slots * sizeof(uint32_t));
        auto* body = new (block) tagged_object_t();
        body->members_ = reinterpret_cast<tagged_object_t::member_t*>(body + 1);
        body->capacity_ = static_cast<uint32_t>(capacity);
        body->doc_ = this;
        if (indexed) {
            body->index_ = reinterpret_cast<uint32_t*>(body->members_ + capacity);
            std::memset(body->index_, 0, slots * sizeof(uint32_t));
        }
        return body;
    }

    // A deep copy of `node` stored in this document.
    raw_t copy(const tagged_node_t& node) {
        switch (node.kind()) {
            case tagged_node_t::kind_t::empty:
                return {nullptr, bits_of(&main, tagged_node_t::kind_t::empty)};
            case tagged_node_t::kind_t::scalar:
                // Same tag, same image end: a whole scalar stays whole.
                return {node.ref_, bits_of(source_for(*node.source()), tagged_node_t::kind_t::scalar) |
                                       (node.bits_ & tagged_node_t::kWhole)};
            case tagged_node_t::kind_t::array: {
                const tagged_array_t& from = *node.array();
                tagged_array_t* body = new_array(from.size());
                for (const tagged_node_t& e : from) place(&body->items_[body->size_++], copy(e));
                return {body, bits_of(source_for(*node.source()), tagged_node_t::kind_t::array)};
            }
            case tagged_node_t::kind_t::object: {
                const tagged_object_t& from = *node.object();
                tagged_object_t* body = new_object(from.size());
                for (const tagged_object_t::member_t& m : from) {
                    tagged_key_t key = m.key;
                    const std::string_view text = copy_text(m.key.text());
                    key = tagged_key_t::borrowed(text);
                    place_member(&body->members_[body->size_], key, copy(m.value));
                    ++body->size_;
                }
                if (body->index_ != nullptr) body->rebuild_index();
                return {body, bits_of(source_for(*node.source()), tagged_node_t::kind_t::object)};
            }
        }
        return {nullptr, bits_of(&main, tagged_node_t::kind_t::empty)};
    }

    // `node` as a node stored in this document. A root is taken over with its whole
    // storage; a node of this very document moves (leaving an empty node behind); a
    // node of another tree is copied, since that tree may go first.
    raw_t take(tagged_node_t&& node) {
        if (node.bits_ == 0) return {nullptr, bits_of(&main, tagged_node_t::kind_t::empty)};
        if ((node.bits_ & tagged_node_t::kOwner) != 0) {
            document_t* other = node.source()->doc;
            other->next_adopted = adopted;
            adopted = other;
            const raw_t raw{node.ref_, node.bits_ & ~tagged_node_t::kOwner};
            node.ref_ = nullptr;
            node.bits_ = 0;
            return raw;
        }
        if (node.source()->doc == this) {
            const raw_t raw{node.ref_, node.bits_};
            node.ref_ = nullptr;
            node.bits_ &= tagged_node_t::kSourceMask;
            return raw;
        }
        return copy(node);
    }
};

}  // namespace tagged_detail

using tagged_detail::document_t;

// ---- Objects -------------------------------------------------------------------

size_t tagged_object_t::index_slots(size_t capacity) noexcept {
    size_t slots = 32;
    while (slots < capacity * 2) slots *= 2;
    return slots;
}

size_t tagged_object_t::find_index(std::string_view key) const noexcept {
    const uint32_t prefix = tagged_key_t::prefix_of(key.data(), key.size());
    if (index_ == nullptr) {
        for (size_t i = 0; i < size_; ++i)
            if (members_[i].key.matches(key, prefix)) return i;
        return kNotFound;
    }
    const size_t mask = index_slots(capacity_) - 1;
    for (size_t slot = tagged_key_t::hash_of(key) & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = index_[slot];
        if (entry == 0) return kNotFound;
        if (members_[entry - 1].key.matches(key, prefix)) return entry - 1;
    }
}

void tagged_object_t::rebuild_index() {
    const size_t slots = index_slots(capacity_);
    if (index_ == nullptr) index_ = static_cast<uint32_t*>(doc_->allocate(slots * sizeof(uint32_t)));
    std::memset(index_, 0, slots * sizeof(uint32_t));
    const size_t mask = slots - 1;
    for (size_t i = 0; i < size_; ++i) {
        size_t slot = members_[i].key.hash() & mask;
        while (index_[slot] != 0) slot = (slot + 1) & mask;
        index_[slot] = static_cast<uint32_t>(i + 1);
    }
}

tagged_node_t* tagged_object_t::find(std::string_view key) noexcept {
    const size_t i = find_index(key);
    return i == kNotFound ? nullptr : &members_[i].value;
}

const tagged_node_t* tagged_object_t::find(std::string_view key) const noexcept {
    const size_t i = find_index(key);
    return i == kNotFound ? nullptr : &members_[i].value;
}

// ---- Nodes ---------------------------------------------------------------------

tagged_node_t::tagged_node_t(tagged_node_t&& other) {
    if (other.is_slot()) {
        // A node inside another tree: copied, since that tree may be destroyed first.
        tagged_node_t copy = other.clone();
        std::swap(ref_, copy.ref_);
        std::swap(bits_, copy.bits_);
        return;
    }
    ref_ = std::exchange(other.ref_, nullptr);
    bits_ = std::exchange(other.bits_, 0);
}

tagged_node_t& tagged_node_t::operator=(tagged_node_t&& other) {
    if (this == &other) return *this;
    if (is_slot()) {
        const document_t::raw_t raw = source()->doc->take(std::move(other));
        ref_ = raw.ref;
        bits_ = raw.bits;
        return *this;
    }
    tagged_node_t incoming(std::move(other));
    if ((bits_ & kOwner) != 0) release();
    ref_ = std::exchange(incoming.ref_, nullptr);
    bits_ = std::exchange(incoming.bits_, 0);
    return *this;
}

void tagged_node_t::release() noexcept {
    document_t::destroy(source()->doc);
    ref_ = nullptr;
    bits_ = 0;
}

tagged_node_t tagged_node_t::view(const uint8_t* tag, const uint8_t* end, tagged_pool_ptr pool) {
    document_t* doc = document_t::create(0, end, std::move(pool));
    return tagged_node_t(tag, doc->bits_of(&doc->main, kind_t::scalar) | kOwner);
}

tagged_node_t tagged_node_t::make_array(tagged_pool_ptr pool) {
    document_t* doc = document_t::create(128, nullptr, std::move(pool));
    tagged_array_t* body = doc->new_array(0);
    return tagged_node_t(body, doc->bits_of(&doc->main, kind_t::array) | kOwner);
}

tagged_node_t tagged_node_t::make_object(tagged_pool_ptr pool) {
    document_t* doc = document_t::create(128, nullptr, std::move(pool));
    tagged_object_t* body = doc->new_object(0);
    return tagged_node_t(body, doc->bits_of(&doc->main, kind_t::object) | kOwner);
}

bool tagged_node_t::is_string() const noexcept {
    const unsigned type = scalar_type();
    return type == kTaggedString || type == kTaggedPooled;
}

const tagged_node_t* tagged_node_t::find(std::string_view key) const noexcept {
    const tagged_object_t* o = object();
    return o ? o->find(key) : nullptr;
}

tagged_node_t* tagged_node_t::find(std::string_view key) noexcept {
    tagged_object_t* o = object();
    return o ? o->find(key) : nullptr;
}

void tagged_node_t::clear() noexcept {
    if ((bits_ & kOwner) != 0) {
        release();
    } else {
        // Inside a tree the node stays where it is, as an empty node.
        ref_ = nullptr;
        bits_ &= kSourceMask;
    }
}

tagged_node_t tagged_node_t::clone() const {
    if (is_empty()) return {};
    const tagged_detail::source_t* from = source();
    document_t* doc = document_t::create(256, from->end, from->pool);
    tagged_node_t root(nullptr, doc->bits_of(&doc->main, kind_t::empty) | kOwner);
    const document_t::raw_t raw = doc->copy(*this);
    root.ref_ = raw.ref;
    root.bits_ = raw.bits | kOwner;  // the root's source is the new document's own
    return root;
}

// ---- Case folding --------------------------------------------------------------

namespace {

bool is_sjis_lead(uint8_t b) noexcept {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Small letter of a double-byte capital of code page 932, or the code itself.
unsigned sjis_lower(unsigned code) noexcept {
    if (code >= 0x8260 && code <= 0x8279) return code + 0x21;  // full-width Latin
    if (code >= 0x839F && code <= 0x83B6) return code + 0x20;  // Greek
    if (code >= 0x8440 && code <= 0x8460) {                    // Cyrillic (0x847F is unused)
        const unsigned lower = 0x8470 + (code - 0x8440);
        return lower >= 0x847F ? lower + 1 : lower;
    }
    if (code >= 0x8754 && code <= 0x875D) return 0xFA40 + (code - 0x8754);  // Roman numerals
    if (code >= 0xFA4A && code <= 0xFA53) return 0xFA40 + (code - 0xFA4A);
    return code;
}

// True when tagged_fold_case would change the text.
bool needs_folding(std::string_view text) noexcept {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b >= 'A' && b <= 'Z') return true;
        if (is_sjis_lead(b) && i + 1 < text.size()) {
            const unsigned code = (static_cast<unsigned>(b) << 8) | static_cast<uint8_t>(text[i + 1]);
            if (sjis_lower(code) != code) return true;
            ++i;
        }
    }
    return false;
}

}  // namespace

void tagged_fold_case(char* text, size_t size) noexcept {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b >= 'A' && b <= 'Z') {
            text[i] = static_cast<char>(b + ('a' - 'A'));
        } else if (is_sjis_lead(b) && i + 1 < size) {
            const unsigned code = (static_cast<unsigned>(b) << 8) | static_cast<uint8_t>(text[i + 1]);
            const unsigned lower = sjis_lower(code);
            text[i] = static_cast<char>(lower >> 8);
            text[i + 1] = static_cast<char>(lower & 0xFF);
            ++i;
        }
    }
}

// ---- Parser --------------------------------------------------------------------

namespace {

// What the parser needs to know of a tag byte (close bit cleared).
enum tag_class_t : uint8_t {
    kClassBad = 0,      // not a usable value: unused types, widths 5-7, float widths 1-2
    kClassScalar = 1,   // payload field only
    kClassCounted = 2,  // binary: a length field, then that many bytes
    kClassString = 3,   // string: as a binary; its text can be a key as it stands
    kClassContainer = 4,
};

struct tag_info_t {
    uint8_t cls;
    uint8_t field;  // bytes of the payload field
};

constexpr tag_info_t classify(unsigned tag) {
    const unsigned type = tag & 0x0F;
    const unsigned width = (tag >> 4) & 0x07;
    if (type == kTaggedArray || type == kTaggedObject) return {kClassContainer, 0};
    const uint8_t field = static_cast<uint8_t>(width == 0 ? 0 : 1u << (width - 1));
    if (width > 4) return {kClassBad, field};
    switch (type) {
        case kTaggedNull:
        case kTaggedFalse:
        case kTaggedTrue:
        case kTaggedInt:
        case kTaggedUint:
        case kTaggedPooled:
            return {kClassScalar, field};
        case kTaggedFloat:
            return {width == 0 || width == 3 || width == 4 ? kClassScalar : kClassBad, field};
        case kTaggedString:
            return {kClassString, field};
        case kTaggedBinary:
            return {kClassCounted, field};
        default:
            return {kClassBad, field};
    }
}

struct tag_table_t {
    tag_info_t info[128];
    constexpr tag_table_t() : info() {
        for (unsigned t = 0; t < 128; ++t) info[t] = classify(t);
    }
};
constexpr tag_table_t kTagTable;

inline tag_info_t info_of(unsigned tag) noexcept {
    return kTagTable.info[tag & 0x7F];
}

// A length field of 0, 1, 2, 4 or 8 bytes, little-endian; an 8-byte one gives its low half.
inline uint32_t load_length(const uint8_t* p, size_t field) noexcept {
    return static_cast<uint32_t>(tagged_detail::load_field(p, field));
}

// tagged_key_t::prefix_of of a text inside the image, by one load where the image
// has four bytes from the text on.
inline uint32_t quick_prefix(const char* text, size_t size, const uint8_t* end) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        if (reinterpret_cast<const uint8_t*>(text) + 4 <= end) {
            uint32_t prefix;
            std::memcpy(&prefix, text, 4);
            return size >= 4 ? prefix : prefix & ((uint32_t{1} << (8 * size)) - 1);
        }
    }
    return tagged_key_t::prefix_of(text, size);
}

// Reads the pool that opens a document: 0x00, entries of a length byte (1-255) and
// that many bytes, then 0x00. An entry that runs past the end ends the pool there
// and fails, as does a pool without its closing byte.
bool read_pool(const uint8_t*& p, const uint8_t* end, tagged_pool_ptr& out) {
    auto pool = std::make_shared<tagged_pool_t>();
    ++p;
    while (p < end && *p != 0) {
        const size_t length = *p;
        if (length > static_cast<size_t>(end - p) - 1) {
            p = end;
            return false;
        }
        pool->push_back(tagged_make_string({reinterpret_cast<const char*>(p + 1), length}));
        p += 1 + length;
    }
    if (p >= end) return false;
    ++p;
    out = std::move(pool);
    return true;
}

// A child waiting for its container to close: an object member's key (unused in
// arrays) and the node.
struct pending_t {
    tagged_key_t key;
    const void* ref;
    uintptr_t bits;
};

// One open container: its kind and where its children start on the pending stack.
struct frame_t {
    size_t first;
    bool is_object;
};

// The parser's working stacks, kept per thread so that parsing allocates nothing but
// the tree once they have grown.
struct scratch_t {
    std::vector<pending_t> pending;
    std::vector<frame_t> frames;
    bool busy = false;
};

thread_local scratch_t t_scratch;

// Grown working stacks are kept up to this many pending children.
constexpr size_t kKeptPending = size_t{1} << 16;

}  // namespace

class tagged_parser_t {
public:
    tagged_parser_t(const uint8_t* end, bool fold_keys, scratch_t& scratch)
        : end_(end), fold_keys_(fold_keys), scratch_(scratch) {}
    ~tagged_parser_t() {
        if (doc_ != nullptr) document_t::destroy(doc_);
    }

    // Returns null on success, else what was wrong; `p` ends where parsing stopped.
    const char* run(tagged_node_t& out, const uint8_t*& p);

private:
    using raw_t = document_t::raw_t;

    // Makes room for one more pending child and returns it.
    pending_t* push() {
        if (top_ == limit_) grow();
        return top_++;
    }
    void grow() {
        const size_t used = static_cast<size_t>(top_ - base_);
        std::vector<pending_t>& v = scratch_.pending;
        v.resize(std::max<size_t>(256, v.size() * 2));
        base_ = v.data();
        top_ = base_ + used;
        limit_ = base_ + v.size();
    }
    // The key at `p` (already known to be a usable scalar); moves `p` past it.
    const char* read_key(const uint8_t*& p, tagged_key_t& key);
    // Builds the container of `frame` from its pending children and pops them.
    raw_t close(const frame_t& frame);

    const uint8_t* end_;
    bool fold_keys_;
    scratch_t& scratch_;
    tagged_pool_ptr pool_;
    document_t* doc_ = nullptr;
    pending_t* base_ = nullptr;
    pending_t* top_ = nullptr;
    pending_t* limit_ = nullptr;
    tagged_text_buffer_t text_buffer_;
};

const char* tagged_parser_t::read_key(const uint8_t*& p, tagged_key_t& key) {
    const tag_info_t info = info_of(*p);
    const size_t remaining = static_cast<size_t>(end_ - p) - 1;
    std::string_view text;
    if (info.cls == kClassString) {
        // A string key is a view of the image as it stands.
        if (info.field > remaining) return "an object key runs past the end";
        const size_t length = load_length(p + 1, info.field);
        if (length > remaining - info.field) return "an object key runs past the end";
        text = {reinterpret_cast<const char*>(p + 1 + info.field), length};
        p += 1 + info.field + length;
    } else {
        // Any other scalar: its text whatever its ok flag (a pooled index out of range
        // is the empty key). Pool entries and fixed words live as long as the tree;
        // numbers were written into the buffer and are copied.
        text = tagged_text_view(p, end_, pool_.get(), text_buffer_).value;
        const uint8_t* after = p;
        if (!tagged_skip(after, end_)) return "an object key runs past the end";
        p = after;
        if (text.data() >= text_buffer_.data && text.data() < text_buffer_.data + sizeof text_buffer_.data)
            text = doc_->copy_text(text);
    }
    if (fold_keys_ && needs_folding(text)) {
        char* folded = static_cast<char*>(doc_->allocate(text.size()));
        std::memcpy(folded, text.data(), text.size());
        tagged_fold_case(folded, text.size());
        text = {folded, text.size()};
    }
    key.data_ = text.data();
    key.size_ = static_cast<uint32_t>(text.size());
    key.prefix_ = tagged_key_t::prefix_of(text.data(), text.size());
    return nullptr;
}

tagged_parser_t::raw_t tagged_parser_t::close(const frame_t& frame) {
    const pending_t* first = base_ + frame.first;
    const size_t count = static_cast<size_t>(top_ - first);
    const uintptr_t source = reinterpret_cast<uintptr_t>(&doc_->main);
    top_ = base_ + frame.first;
    if (!frame.is_object) {
        tagged_array_t* body = doc_->new_array(count);
        tagged_node_t* items = body->items_;
        for (size_t i = 0; i < count; ++i) document_t::place(&items[i], {first[i].ref, first[i].bits});
        body->size_ = static_cast<uint32_t>(count);
        return {body, source | static_cast<uintptr_t>(tagged_node_t::kind_t::array)};
    }
    tagged_object_t* body = doc_->new_object(count);
    tagged_object_t::member_t* members = body->members_;
    size_t kept = 0;
    // The first member under a key wins; a repeated one is dropped here.
    if (body->index_ == nullptr) {
        // One bit per key seen, from its size and first bytes: keys are compared
        // only when their bits meet, which in a well-formed object is seldom.
        uint64_t seen = 0;
        for (size_t i = 0; i < count; ++i) {
            const tagged_key_t& key = first[i].key;
            const uint64_t bit = uint64_t{1} << (((key.prefix_ + key.size_) * 0x9E3779B1u) >> 26);
            bool repeated = false;
            if ((seen & bit) != 0) {
                for (size_t j = 0; j < kept && !repeated; ++j)
                    repeated = members[j].key.matches(key.text(), key.prefix_);
            }
            seen |= bit;
            if (repeated) continue;
            document_t::place_member(&members[kept++], key, {first[i].ref, first[i].bits});
        }
    } else {
        uint32_t* index = body->index_;
        const size_t mask = tagged_object_t::index_slots(count) - 1;
        for (size_t i = 0; i < count; ++i) {
            const tagged_key_t& key = first[i].key;
            size_t slot = key.hash() & mask;
            bool repeated = false;
            for (; index[slot] != 0; slot = (slot + 1) & mask) {
                if (members[index[slot] - 1].key.matches(key.text(), key.prefix_)) {
                    repeated = true;
                    break;
                }
            }
            if (repeated) continue;
            document_t::place_member(&members[kept], key, {first[i].ref, first[i].bits});
            index[slot] = static_cast<uint32_t>(++kept);
        }
    }
    body->size_ = static_cast<uint32_t>(kept);
    return {body, source | static_cast<uintptr_t>(tagged_node_t::kind_t::object)};
}

const char* tagged_parser_t::run(tagged_node_t& out, const uint8_t*& p) {
    if (*p == 0x00 && !read_pool(p, end_, pool_)) return "the string pool runs past the end";
    if (p >= end_) return "the document has no root value";
    if (tagged_has_close(*p)) return "a close with no open container";
    if (info_of(*p).cls != kClassContainer) return "the root value is not an array or object";

    // Most trees take about four times their image; a bigger one grows in chunks.
    const size_t image = static_cast<size_t>(end_ - p);
    const size_t first_chunk = std::clamp(image * 4, size_t{256}, size_t{8} << 20);
    doc_ = document_t::create(first_chunk, end_, pool_);
    const uintptr_t scalar_bits =
        reinterpret_cast<uintptr_t>(&doc_->main) | static_cast<uintptr_t>(tagged_node_t::kind_t::scalar);

    std::vector<frame_t>& frames = scratch_.frames;
    frames.clear();
    base_ = scratch_.pending.data();
    top_ = base_;
    limit_ = base_ + scratch_.pending.size();

    frame_t current{0, tagged_type_of(*p) == kTaggedObject};
    ++p;

    for (;;) {
        if (p >= end_) return "the document ends before its root is closed";
        // A full word: a byte kept across the key's call is reloaded wider, which
        // stalls on the narrow store.
        unsigned tag = *p;
        if (tagged_has_close(tag)) {
            const raw_t closed = close(current);
            if (frames.empty()) {
                out = tagged_node_t(closed.ref, closed.bits | tagged_node_t::kOwner);
                doc_ = nullptr;  // owned by `out` now
                // The root is complete. A value merged into its close is not part of
                // the document but is stepped over, as far as it lies in the image.
                const uint8_t* after = p;
                p = tagged_type_of(tag) != kTaggedUntyped && tagged_skip(after, end_) ? after : p + 1;
                return nullptr;
            }
            // The container's own slot waits just below its children.
            pending_t& slot = base_[current.first - 1];
            slot.ref = closed.ref;
            slot.bits = closed.bits;
            current = frames.back();
            frames.pop_back();
            if (tagged_type_of(tag) == kTaggedUntyped) {
                if (tagged_width_of(tag) != 0) return "a close mark with a payload";
                ++p;
                continue;
            }
            // Otherwise the tag is also the next value of the enclosing container.
        }

        pending_t* slot;
        if (current.is_object) {
            const uint8_t key_class = info_of(tag).cls;
            if (key_class == kClassBad || key_class == kClassContainer)
                return "an object key of an unusable type";
            // The key is made in its slot: a copy through the stack costs a stall.
            slot = push();
            const tag_info_t key_info = info_of(tag);
            const size_t remaining = static_cast<size_t>(end_ - p) - 1;
            if (key_info.cls == kClassString && !fold_keys_ && key_info.field <= remaining) {
                // The usual key, a string as it stands, without the general path.
                const size_t length = load_length(p + 1, key_info.field);
                if (length > remaining - key_info.field) return "an object key runs past the end";
                const char* text = reinterpret_cast<const char*>(p + 1 + key_info.field);
                slot->key.data_ = text;
                slot->key.size_ = static_cast<uint32_t>(length);
                slot->key.prefix_ = quick_prefix(text, length, end_);
                p += 1 + key_info.field + length;
            } else if (const char* fault = read_key(p, slot->key)) {
                return fault;
            }
            if (p >= end_) return "the document ends after an object key";
            tag = *p;
            if (tagged_has_close(tag)) return "an object member has no value";
        } else {
            slot = push();
        }

        const tag_info_t info = info_of(tag);
        if (info.cls == kClassScalar) {
            const size_t remaining = static_cast<size_t>(end_ - p) - 1;
            if (info.field > remaining) return "a value runs past the end";
            slot->ref = p;
            slot->bits = scalar_bits | (remaining >= 8 ? tagged_node_t::kWhole : 0);
            p += 1 + info.field;
            continue;
        }
        if (info.cls == kClassContainer) {
            if (frames.size() + 1 >= kTaggedMaxDepth) return "arrays and objects nest too deeply";
            frames.push_back(current);
            current = {static_cast<size_t>(top_ - base_), tagged_type_of(tag) == kTaggedObject};
            ++p;
            continue;
        }
        if (info.cls == kClassBad) return "a value of an unusable type";
        // A string or binary: the length field, then the counted bytes.
        const size_t remaining = static_cast<size_t>(end_ - p) - 1;
        if (info.field > remaining) return "a value runs past the end";
        const size_t length = load_length(p + 1, info.field);
        if (length > remaining - info.field) return "a value runs past the end";
        slot->ref = p;
        slot->bits = scalar_bits | (remaining >= 8 ? tagged_node_t::kWhole : 0);
        p += 1 + info.field + length;
    }
}

void tagged_parse(tagged_node_t& out, const uint8_t*& cursor, const uint8_t* end, bool fold_keys) {
    tagged_parse_named(out, cursor, end, fold_keys, nullptr);
}

void tagged_parse_named(tagged_node_t& out, const uint8_t*& cursor, const uint8_t* end, bool fold_keys,
                        const char* source) {
    out.clear();
    if (cursor == nullptr || end == nullptr || cursor >= end) return;
    const uint8_t* p = cursor;
    // A parse started while another runs on this thread (from a log hook) gets
    // stacks of its own.
    scratch_t local;
    scratch_t& scratch = t_scratch.busy ? local : t_scratch;
    scratch.busy = true;
    tagged_node_t root;
    const char* fault;
    {
        tagged_parser_t parser(end, fold_keys, scratch);
        fault = parser.run(root, p);
    }
    scratch.busy = false;
    if (scratch.pending.size() > kKeptPending) {
        scratch.pending = {};
        scratch.frames = {};
    }
    if (fault != nullptr) {
        if (source != nullptr)
            WriteLogLine("tagged_parse: error: %s (offset %zu of %zu bytes) \"%s\"", fault,
                         static_cast<size_t>(p - cursor), static_cast<size_t>(end - cursor), source);
        else
            WriteLogLine("tagged_parse: error: %s (offset %zu of %zu bytes)", fault,
                         static_cast<size_t>(p - cursor), static_cast<size_t>(end - cursor));
        root.clear();
    }
    out = std::move(root);
    cursor = p;
}

}  // namespace quenlow
