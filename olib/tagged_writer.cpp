// Tagged value writer: scopes, values in their smallest width class, the string pool.
#include "olib/tagged_writer.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "olib/log.h"
#include "olib/tagged_value.h"

namespace quenlow {
namespace {

// Width class of an unsigned length or index field: 0 for 0, else 1, 2 or 4 bytes.
unsigned unsigned_width(uint32_t v) noexcept {
    // The result is a class, not a byte count: 300 gives class 2 (a 2-byte field) and 70000 gives
    // class 3, whose field is 4 bytes.
    return v == 0 ? 0 : v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : 3;
}

// The ranges are those of signed fields because readers sign-extend: 200 needs class 2, since its
// single byte 0xC8 would read back as -56.
unsigned signed_width(int32_t v) noexcept {
    if (v == 0) return 0;
    if (v >= -128 && v <= 127) return 1;
    if (v >= -32768 && v <= 32767) return 2;
    return 3;
}

// Counted lengths are stored in at most 4 bytes.
constexpr size_t kMaxCounted = 0xFFFFFFFFu;

}  // namespace

// ---- Scopes --------------------------------------------------------------------

tagged_writer_t::tagged_writer_t(std::shared_ptr<tagged_writer_state_t> state, bool root) noexcept
    : state_(std::move(state)), root_(root), open_(true) {}

// Creates the state that this scope and its child scopes write into. The root's tag goes in at
// once, so the byte buffer starts with the container.
tagged_writer_t tagged_writer_t::open_root(unsigned type, tagged_strings_t strings) {
    auto state = std::make_shared<tagged_writer_state_t>();
    if (strings == tagged_strings_t::pooled) state->pool = std::make_unique<tagged_string_pool_t>();
    tagged_writer_t scope(std::move(state), true);
    scope.put_tag(type, 0);
    return scope;
}

tagged_writer_t tagged_writer_t::open_root_array(tagged_strings_t strings) {
    return open_root(kTaggedArray, strings);
}

tagged_writer_t tagged_writer_t::open_root_object(tagged_strings_t strings) {
    return open_root(kTaggedObject, strings);
}

// The child appends to the same buffer as its parent, so values belong to whichever container is
// innermost in the bytes. End the child before writing to the parent again. On a scope without
// state, the child has none either and its writes do nothing.
tagged_writer_t tagged_writer_t::open_child_array() {
    put_tag(kTaggedArray, 0);
    return tagged_writer_t(state_, false);
}

tagged_writer_t tagged_writer_t::open_child_object() {
    put_tag(kTaggedObject, 0);
    return tagged_writer_t(state_, false);
}

// Drops this scope's hold on the state, so a second call does nothing. On a root, take the bytes
// first: finish returns early once the state is gone.
void tagged_writer_t::end_scope() {
    if (!state_) return;
    if (open_) {
        // A close of its own: closes appended here never merge with one another.
        open_ = false;
        state_->bytes.push_back(kTaggedClose);
        // Marks the last byte as a bare close that the next put_tag may overwrite with its own
        // tag.
        state_->pending_close = true;
    }
    state_.reset();
}

// Works only on a root that still has its state; otherwise `out` is left as it was, even when not
// appending. The state is kept but emptied, so an immediate second call yields no further bytes.
void tagged_writer_t::finish(std::vector<uint8_t>& out, bool append) {
    if (!root_ || !state_) return;
    tagged_writer_state_t& s = *state_;
    if (open_) {
        open_ = false;
        s.bytes.push_back(kTaggedClose);
        s.pending_close = true;
    }
    if (!append) out.clear();
    if (s.pool && !s.pool->table.empty()) {
        // Entries are a length byte and the text, so a zero length can mark the end because empty
        // strings are not pooled. A pool holding just "hp" comes out as 00 02 68 70 00, ahead of
        // the root's tag.
        s.pool->table.push_back(0x00);  // end of the pool
        out.insert(out.end(), s.pool->table.begin(), s.pool->table.end());
        s.pool->table.clear();
        // Cleared along with the table, because new indexes are taken from this map's size and
        // must match table positions.
        s.pool->index_of.clear();
    }
    if (out.empty()) {
        out = std::move(s.bytes);
    } else {
        out.insert(out.end(), s.bytes.begin(), s.bytes.end());
    }
    // Needed after the move as well, which leaves the vector's contents unspecified; put_tag
    // relies on finding it empty.
    s.bytes.clear();
}

std::vector<uint8_t> tagged_writer_t::close_scope() {
    std::vector<uint8_t> out;
    finish(out, false);
    return out;
}

void tagged_writer_t::close_scope_append(std::vector<uint8_t>& out) {
    finish(out, true);
}

// ---- Raw pieces ----------------------------------------------------------------

void tagged_writer_t::append_le(uint64_t value, size_t size) {
    std::vector<uint8_t>& bytes = state_->bytes;
    // Least significant byte first whatever the host's byte order: 300 in two bytes is 2C 01.
    // Callers check the state beforehand.
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        value >>= 8;
    }
}

void tagged_writer_t::put_tag(unsigned type, unsigned width) {
    if (!state_) return;
    tagged_writer_state_t& s = *state_;
    const uint8_t tag = tagged_make_tag(type, width);
    // A finished root keeps its pending flag with no bytes left: nothing to merge into.
    if (s.pending_close && !s.bytes.empty()) {
        // Folds the close into the new tag. For [[1], 2] the buffer holds 08 08 14 01 80 when 2
        // arrives; the 80 becomes 94, then 02 follows. The flag decides this, not the byte's
        // value, since a payload may also end in 0x80.
        s.bytes.back() = static_cast<uint8_t>(kTaggedCloseBit | tag);
    } else {
        s.bytes.push_back(tag);
    }
    s.pending_close = false;
}

void tagged_writer_t::put_payload(unsigned width, uint32_t payload) {
    if (!state_) return;
    // The payload is widened with zeros, so a negative number cannot go through here as class 4;
    // put_int64 writes its 8-byte field itself.
    append_le(payload, tagged_field_size(width & 7u));
}

void tagged_writer_t::put_tag_payload(unsigned type, unsigned width, uint32_t payload) {
    put_tag(type, width);
    put_payload(width, payload);
}

// ---- Values --------------------------------------------------------------------

void tagged_writer_t::put_null() {
    put_tag(kTaggedNull, 0);
}

void tagged_writer_t::put_bool(bool value) {
    put_tag(value ? kTaggedTrue : kTaggedFalse, 0);
}

void tagged_writer_t::put_int32(int32_t value) {
    // The field keeps the low bytes of the two's complement form: -300 is 0xFFFFFED4, stored in
    // class 2 as D4 FE.
    put_tag_payload(kTaggedInt, signed_width(value), static_cast<uint32_t>(value));
}

void tagged_writer_t::put_uint32(uint32_t value) {
    put_tag_payload(kTaggedUint, unsigned_width(value), value);
}

void tagged_writer_t::put_int64(int64_t value) {
    // 3000000000 fits 32 bits only as unsigned, so here it takes the 8-byte field.
    if (value >= INT32_MIN && value <= INT32_MAX) {
        put_int32(static_cast<int32_t>(value));
        return;
    }
    put_tag(kTaggedInt, 4);
    if (state_) append_le(static_cast<uint64_t>(value), 8);
}

void tagged_writer_t::put_unsigned(uint64_t value) {
    if ((value >> 32) == 0) {
        put_uint32(static_cast<uint32_t>(value));
        return;
    }
    put_tag(kTaggedUint, 4);
    if (state_) append_le(value, 8);
}

void tagged_writer_t::put_float(float value) {
    // The upper bound is exclusive because 2^31 does not fit an int32_t, and converting an
    // out-of-range float is undefined. NaN fails both comparisons and goes on to the float form.
    if (value >= -2147483648.0f && value < 2147483648.0f) {
        const int32_t i = static_cast<int32_t>(value);
        // Whole numbers are stored as integers: 3.0 becomes 14 03, while 2.5 stays a float. -0.0
        // equals 0 and is stored as integer 0, without its sign.
        if (static_cast<float>(i) == value) {
            put_int32(i);
            return;
        }
    }
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_tag(kTaggedFloat, 3);
    if (state_) append_le(bits, 4);
}

void tagged_writer_t::put_double(double value) {
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        const int64_t i = static_cast<int64_t>(value);
        if (static_cast<double>(i) == value) {
            put_int64(i);
            return;
        }
    }
    // NaN and the infinities keep their meaning as singles; so does any value a
    // single holds exactly.
    const bool as_single = !std::isfinite(value) || (std::fabs(value) <= FLT_MAX &&
                                                     static_cast<double>(static_cast<float>(value)) == value);
    // 0.5 survives the round trip through float and takes 4 bytes; 0.1 does not and takes 8. The
    // FLT_MAX test comes before the narrowing, which is undefined for finite values beyond float's
    // range.
    if (as_single) {
        const float single = static_cast<float>(value);
        uint32_t bits;
        std::memcpy(&bits, &single, sizeof bits);
        put_tag(kTaggedFloat, 3);
        if (state_) append_le(bits, 4);
        return;
    }
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put_tag(kTaggedFloat, 4);
    if (state_) append_le(bits, 8);
}

// Returns the text's pool index, adding it on first use, or -1 when it must be written inline. A
// non-null `source` must hold the same text: it becomes the lookup key, while the table receives
// the bytes of `text`.
int64_t tagged_writer_t::pool_index(std::string_view text, const basic_string_t<char>* source) {
    tagged_string_pool_t* pool = state_->pool.get();
    if (pool == nullptr || text.empty()) return -1;  // the empty string is never pooled
    basic_string_t<char> key = source != nullptr ? *source : tagged_make_string(text);
    if (auto found = pool->index_of.find(key); found != pool->index_of.end()) return found->second;
    // An entry's length has a single byte in the table.
    if (text.size() > 255) return -1;
    // Taken before the insertion, so the first entry gets 0 and indexes follow table order.
    const uint32_t index = static_cast<uint32_t>(pool->index_of.size());
    pool->index_of.emplace(std::move(key), index);
    if (pool->table.empty()) {
        pool->table.reserve(4096);
        pool->table.push_back(0x00);  // opens the pool
    }
    pool->table.push_back(static_cast<uint8_t>(text.size()));
    pool->table.insert(pool->table.end(), text.begin(), text.end());
    return index;
}

void tagged_writer_t::put_string(const char* text, ptrdiff_t length, const basic_string_t<char>* source) {
    if (!state_) return;
    std::string_view view;
    // A negative length means zero-terminated text; null text is written as the empty string.
    if (text != nullptr)
        view = length < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(length));
    if (view.size() > kMaxCounted) {
        // Not representable: keep the document well-formed rather than cut the text.
        WriteLogLine("tagged_writer_t::put_string: error: a text of %zu bytes is too long", view.size());
        view = {};
    }
    const int64_t index = pool_index(view, source);
    // Index 0 is a valid entry, written as the lone tag 0x0B with no payload.
    if (index >= 0) {
        const uint32_t i = static_cast<uint32_t>(index);
        put_tag_payload(kTaggedPooled, unsigned_width(i), i);
        return;
    }
    const uint32_t size = static_cast<uint32_t>(view.size());
    put_tag_payload(kTaggedString, unsigned_width(size), size);
    state_->bytes.insert(state_->bytes.end(), view.begin(), view.end());
}

void tagged_writer_t::put_string(const basic_string_t<char>& text) {
    const std::string_view view = tagged_string_view(text);
    // Passing the string itself lets pool_index use it as the key instead of building one from the
    // bytes.
    put_string(view.data(), static_cast<ptrdiff_t>(view.size()), &text);
}

void tagged_writer_t::put_string(std::string_view text) {
    put_string(text.data(), static_cast<ptrdiff_t>(text.size()), nullptr);
}

void tagged_writer_t::put_binary(const void* data, size_t size) {
    if (!state_) return;
    if (data == nullptr) size = 0;
    if (size > kMaxCounted) {
        WriteLogLine("tagged_writer_t::put_binary: error: a binary of %zu bytes is too long", size);
        // An empty binary still takes the value's place, so a key already written keeps a value
        // after it.
        size = 0;
    }
    const uint32_t n = static_cast<uint32_t>(size);
    put_tag_payload(kTaggedBinary, unsigned_width(n), n);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (n != 0) state_->bytes.insert(state_->bytes.end(), bytes, bytes + n);
}

void tagged_writer_t::put_binary(const void* begin, const void* end) {
    const uint8_t* b = static_cast<const uint8_t*>(begin);
    const uint8_t* e = static_cast<const uint8_t*>(end);
    // A null `begin`, or an `end` not after it, gives an empty binary.
    put_binary(begin, b != nullptr && e > b ? static_cast<size_t>(e - b) : 0);
}

void tagged_writer_t::put_key_uint64(const basic_string_t<char>& key, uint64_t value) {
    // The key goes first, as an ordinary string value: it may be pooled, and its tag absorbs the
    // close of a nested scope that has just ended.
    put_string(key);
    put_unsigned(value);
}

}  // namespace quenlow
