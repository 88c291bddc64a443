// Tagged value format: stepping over values, the node tree and the parser.
#include "olib/tagged_value.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "olib/log.h"
#include "olib/tagged_convert.h"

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

uint32_t tagged_key_t::hash_of(std::string_view text) noexcept {
    // Same sampling as the counted string's hash, so both agree on a text.
    uint32_t h = 0x811C9DC5u;
    if (text.empty()) return h;
    const size_t step = text.size() / 10 + 1;
    for (size_t i = 0; i < text.size(); i += step)
        h = (h * 16777619u) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
    return h == 0 ? 1 : h;
}

tagged_key_t tagged_key_t::borrowed(std::string_view text) {
    tagged_key_t key;
    key.data_ = text.data();
    key.size_ = static_cast<uint32_t>(text.size());
    key.hash_ = hash_of(text);
    return key;
}

tagged_key_t tagged_key_t::owned(basic_string_t<char> text) {
    tagged_key_t key;
    key.owned_ = std::move(text);
    const std::string_view view = tagged_string_view(key.owned_);
    // The counted string's block does not move with the key, so the view stays good.
    key.data_ = view.data();
    key.size_ = static_cast<uint32_t>(view.size());
    key.hash_ = hash_of(view);
    return key;
}

basic_string_t<char> tagged_key_t::to_counted() const {
    if (!owned_.empty()) return owned_;
    return tagged_make_string(text());
}

// ---- Objects -------------------------------------------------------------------

size_t tagged_object_t::find_index(std::string_view key, uint32_t hash) const noexcept {
    if (index_.empty()) {
        for (size_t i = 0; i < members_.size(); ++i) {
            const tagged_key_t& k = members_[i].key;
            if (k.hash() == hash && k.text() == key) return i;
        }
        return kNotFound;
    }
    const size_t mask = index_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = index_[slot];
        if (entry == 0) return kNotFound;
        const tagged_key_t& k = members_[entry - 1].key;
        if (k.hash() == hash && k.text() == key) return entry - 1;
    }
}

void tagged_object_t::rebuild_index() {
    // Sized for the members' capacity: an object reserved at its final size builds
    // its index once.
    size_t capacity = 16;
    while (capacity < std::max(members_.size(), members_.capacity()) * 2) capacity *= 2;
    index_.assign(capacity, 0);
    const size_t mask = capacity - 1;
    for (size_t i = 0; i < members_.size(); ++i) {
        size_t slot = members_[i].key.hash() & mask;
        while (index_[slot] != 0) slot = (slot + 1) & mask;
        index_[slot] = static_cast<uint32_t>(i + 1);
    }
}

tagged_node_t* tagged_object_t::find(std::string_view key) noexcept {
    const size_t i = find_index(key, tagged_key_t::hash_of(key));
    return i == kNotFound ? nullptr : &members_[i].value;
}

const tagged_node_t* tagged_object_t::find(std::string_view key) const noexcept {
    const size_t i = find_index(key, tagged_key_t::hash_of(key));
    return i == kNotFound ? nullptr : &members_[i].value;
}

std::pair<tagged_node_t*, bool> tagged_object_t::insert(tagged_key_t key, tagged_node_t&& value) {
    const size_t existing = find_index(key.text(), key.hash());
    if (existing != kNotFound) return {&members_[existing].value, false};
    members_.push_back(member_t{std::move(key), std::move(value)});
    const size_t count = members_.size();
    if (count > kLinearLimit) {
        // Keep the load at most one half; grow by rebuilding.
        if (index_.empty() || count * 2 > index_.size()) {
            rebuild_index();
        } else {
            const size_t mask = index_.size() - 1;
            size_t slot = members_.back().key.hash() & mask;
            while (index_[slot] != 0) slot = (slot + 1) & mask;
            index_[slot] = static_cast<uint32_t>(count);
        }
    }
    return {&members_.back().value, true};
}

tagged_object_t tagged_object_t::clone() const {
    tagged_object_t copy;
    copy.members_.reserve(members_.size());
    for (const member_t& m : members_) copy.members_.push_back(member_t{m.key, m.value.clone()});
    copy.index_ = index_;
    return copy;
}

// ---- Nodes ---------------------------------------------------------------------

tagged_node_t::tagged_node_t() noexcept = default;
tagged_node_t::~tagged_node_t() = default;
tagged_node_t::tagged_node_t(tagged_node_t&&) noexcept = default;
tagged_node_t& tagged_node_t::operator=(tagged_node_t&&) noexcept = default;

tagged_node_t tagged_node_t::view(const uint8_t* tag, const uint8_t* end, tagged_pool_ptr pool) {
    tagged_node_t node;
    node.ref_ = view_t{tag, end};
    node.pool_ = std::move(pool);
    return node;
}

tagged_node_t tagged_node_t::make_array(tagged_pool_ptr pool) {
    tagged_node_t node;
    node.ref_ = std::make_unique<array_t>();
    node.pool_ = std::move(pool);
    return node;
}

tagged_node_t tagged_node_t::make_object(tagged_pool_ptr pool) {
    tagged_node_t node;
    node.ref_ = std::make_unique<tagged_object_t>();
    node.pool_ = std::move(pool);
    return node;
}

tagged_node_t::kind_t tagged_node_t::kind() const noexcept {
    switch (ref_.index()) {
        case 1:
            return kind_t::array;
        case 2:
            return kind_t::object;
        case 3:
            return kind_t::scalar;
        default:
            return kind_t::empty;
    }
}

const uint8_t* tagged_node_t::tag() const noexcept {
    const view_t* v = std::get_if<view_t>(&ref_);
    return v ? v->tag : nullptr;
}

const uint8_t* tagged_node_t::end() const noexcept {
    const view_t* v = std::get_if<view_t>(&ref_);
    return v ? v->end : nullptr;
}

unsigned tagged_node_t::scalar_type() const noexcept {
    const view_t* v = std::get_if<view_t>(&ref_);
    if (v == nullptr || v->tag == nullptr || v->end == nullptr || v->tag >= v->end) return kTaggedUntyped;
    return tagged_type_of(*v->tag);
}

bool tagged_node_t::is_string() const noexcept {
    const unsigned type = scalar_type();
    return type == kTaggedString || type == kTaggedPooled;
}

tagged_node_t::array_t* tagged_node_t::array() noexcept {
    auto* p = std::get_if<std::unique_ptr<array_t>>(&ref_);
    return p ? p->get() : nullptr;
}

const tagged_node_t::array_t* tagged_node_t::array() const noexcept {
    auto* p = std::get_if<std::unique_ptr<array_t>>(&ref_);
    return p ? p->get() : nullptr;
}

tagged_object_t* tagged_node_t::object() noexcept {
    auto* p = std::get_if<std::unique_ptr<tagged_object_t>>(&ref_);
    return p ? p->get() : nullptr;
}

const tagged_object_t* tagged_node_t::object() const noexcept {
    auto* p = std::get_if<std::unique_ptr<tagged_object_t>>(&ref_);
    return p ? p->get() : nullptr;
}

size_t tagged_node_t::size() const noexcept {
    if (const array_t* a = array()) return a->size();
    if (const tagged_object_t* o = object()) return o->size();
    return 0;
}

const tagged_node_t* tagged_node_t::at(size_t index) const noexcept {
    const array_t* a = array();
    return a != nullptr && index < a->size() ? &(*a)[index] : nullptr;
}

const tagged_node_t* tagged_node_t::find(std::string_view key) const noexcept {
    const tagged_object_t* o = object();
    return o ? o->find(key) : nullptr;
}

tagged_node_t* tagged_node_t::find(std::string_view key) noexcept {
    tagged_object_t* o = object();
    return o ? o->find(key) : nullptr;
}

void tagged_node_t::append(tagged_node_t&& node) {
    if (array_t* a = array()) a->push_back(std::move(node));
}

void tagged_node_t::clear() noexcept {
    ref_ = std::monostate{};
    pool_.reset();
}

tagged_node_t tagged_node_t::clone() const {
    tagged_node_t copy;
    copy.pool_ = pool_;
    if (const view_t* v = std::get_if<view_t>(&ref_)) {
        copy.ref_ = *v;
    } else if (auto* a = std::get_if<std::unique_ptr<array_t>>(&ref_)) {
        if (*a) {
            auto elements = std::make_unique<array_t>();
            elements->reserve((*a)->size());
            for (const tagged_node_t& e : **a) elements->push_back(e.clone());
            copy.ref_ = std::move(elements);
        } else {
            copy.ref_ = std::unique_ptr<array_t>();
        }
    } else if (auto* o = std::get_if<std::unique_ptr<tagged_object_t>>(&ref_)) {
        copy.ref_ =
            *o ? std::make_unique<tagged_object_t>((*o)->clone()) : std::unique_ptr<tagged_object_t>();
    }
    return copy;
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

// Tags a well-formed document may hold as a scalar value or key: a used type, a
// payload field the readers accept, and for floats the widths of 0, single and double.
bool is_scalar_tag(uint8_t tag) noexcept {
    const unsigned type = tagged_type_of(tag);
    const unsigned width = tagged_width_of(tag);
    if (width > 4) return false;
    switch (type) {
        case kTaggedNull:
        case kTaggedFalse:
        case kTaggedTrue:
        case kTaggedInt:
        case kTaggedUint:
        case kTaggedString:
        case kTaggedBinary:
        case kTaggedPooled:
            return true;
        case kTaggedFloat:
            return width == 0 || width == 3 || width == 4;
        default:
            return false;
    }
}

bool is_container_tag(uint8_t tag) noexcept {
    const unsigned type = tagged_type_of(tag);
    return type == kTaggedArray || type == kTaggedObject;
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

// One open container. Its children wait on the parser's scratch stacks until its
// close, so that its vector or map is allocated once, at its final size.
struct open_frame_t {
    bool is_object;
    size_t first_node;  // index of its first child in nodes_
    size_t first_key;   // index of its first key in keys_ (objects)
};

class parser_t {
public:
    parser_t(const uint8_t* end, bool fold_keys) : end_(end), fold_keys_(fold_keys) {}

    // Returns null on success, else what was wrong; `p` ends where parsing stopped.
    const char* run(tagged_node_t& out, const uint8_t*& p);

private:
    tagged_key_t make_key(const uint8_t* tag);
    // Builds the innermost open container from its waiting children and pops it.
    tagged_node_t close_container();

    const uint8_t* end_;
    bool fold_keys_;
    tagged_pool_ptr pool_;
    std::vector<open_frame_t> stack_;
    std::vector<tagged_node_t> nodes_;
    std::vector<tagged_key_t> keys_;
    std::string fold_buffer_;
    tagged_text_buffer_t text_buffer_;
};

tagged_key_t parser_t::make_key(const uint8_t* tag) {
    const auto text = tagged_text_view(tag, end_, pool_.get(), text_buffer_);
    // Keys use the text whatever its ok flag (a pooled index out of range is the empty key).
    const std::string_view view = text.value;
    if (fold_keys_ && needs_folding(view)) {
        fold_buffer_.assign(view);
        tagged_fold_case(fold_buffer_.data(), fold_buffer_.size());
        return tagged_key_t::owned(tagged_make_string(fold_buffer_));
    }
    // A string's text views the image and a pooled string's its pool entry, both of
    // which live as long as the tree's keys; other texts were made in the buffer.
    const unsigned type = tagged_type_of(*tag);
    if (text.ok && (type == kTaggedString || type == kTaggedPooled)) return tagged_key_t::borrowed(view);
    return tagged_key_t::owned(tagged_make_string(view));
}

tagged_node_t parser_t::close_container() {
    const open_frame_t frame = stack_.back();
    stack_.pop_back();
    const auto first = nodes_.begin() + static_cast<ptrdiff_t>(frame.first_node);
    tagged_node_t node;
    if (frame.is_object) {
        node = tagged_node_t::make_object(pool_);
        tagged_object_t& object = *node.object();
        object.reserve(nodes_.size() - frame.first_node);
        auto key = keys_.begin() + static_cast<ptrdiff_t>(frame.first_key);
        // The first member under a key wins; a repeated one is dropped here.
        for (auto value = first; value != nodes_.end(); ++value, ++key)
            object.insert(std::move(*key), std::move(*value));
        keys_.resize(frame.first_key);
    } else {
        node = tagged_node_t::make_array(pool_);
        tagged_node_t::array_t& elements = *node.array();
        if (frame.first_node == 0 && stack_.empty()) {
            // The root's elements are the whole scratch stack: take it as it is.
            elements.swap(nodes_);
            return node;
        }
        elements.reserve(nodes_.size() - frame.first_node);
        elements.insert(elements.end(), std::make_move_iterator(first),
                        std::make_move_iterator(nodes_.end()));
    }
    nodes_.erase(first, nodes_.end());
    return node;
}

const char* parser_t::run(tagged_node_t& out, const uint8_t*& p) {
    if (*p == 0x00 && !read_pool(p, end_, pool_)) return "the string pool runs past the end";
    if (p >= end_) return "the document has no root value";
    if (tagged_has_close(*p)) return "a close with no open container";
    if (!is_container_tag(*p)) return "the root value is not an array or object";

    stack_.reserve(32);
    nodes_.reserve(256);
    keys_.reserve(64);
    stack_.push_back({tagged_type_of(*p) == kTaggedObject, 0, 0});
    ++p;

    for (;;) {
        if (p >= end_) return "the document ends before its root is closed";
        uint8_t tag = *p;
        if (tagged_has_close(tag)) {
            tagged_node_t closed = close_container();
            if (stack_.empty()) {
                out = std::move(closed);
                // The root is complete. A value merged into its close is not part of
                // the document but is stepped over, as far as it lies in the image.
                const uint8_t* after = p;
                p = tagged_type_of(tag) != kTaggedUntyped && tagged_skip(after, end_) ? after : p + 1;
                return nullptr;
            }
            nodes_.push_back(std::move(closed));
            if (tagged_type_of(tag) == kTaggedUntyped) {
                if (tagged_width_of(tag) != 0) return "a close mark with a payload";
                ++p;
                continue;
            }
            // Otherwise the tag is also the next value of the enclosing container.
        }

        if (stack_.back().is_object) {
            if (!is_scalar_tag(tag)) return "an object key of an unusable type";
            keys_.push_back(make_key(p));
            if (!tagged_skip(p, end_)) return "an object key runs past the end";
            if (p >= end_) return "the document ends after an object key";
            tag = *p;
            if (tagged_has_close(tag)) return "an object member has no value";
        }

        if (is_container_tag(tag)) {
            if (stack_.size() >= kTaggedMaxDepth) return "arrays and objects nest too deeply";
            stack_.push_back({tagged_type_of(tag) == kTaggedObject, nodes_.size(), keys_.size()});
            ++p;
            continue;
        }

        if (!is_scalar_tag(tag)) return "a value of an unusable type";
        const uint8_t* value = p;
        if (!tagged_skip(p, end_)) return "a value runs past the end";
        nodes_.push_back(tagged_node_t::view(value, end_, pool_));
    }
}

}  // namespace

void tagged_parse(tagged_node_t& out, const uint8_t*& cursor, const uint8_t* end, bool fold_keys) {
    out.clear();
    if (cursor == nullptr || end == nullptr || cursor >= end) return;
    const uint8_t* p = cursor;
    parser_t parser(end, fold_keys);
    if (const char* fault = parser.run(out, p)) {
        WriteLogLine("tagged_parse: error: %s (offset %zu of %zu bytes)", fault,
                     static_cast<size_t>(p - cursor), static_cast<size_t>(end - cursor));
        out.clear();
    }
    cursor = p;
}

}  // namespace quenlow
