// Writing documents in the tagged binary value format.
//
// A tagged_writer_t is one open array or object. A root scope (open_root_array /
// open_root_object) owns the writer state: the growing byte stream, the close that
// the next tag may absorb, and optionally a string pool. Child scopes opened inside
// it write into the same state; ending a child (its destructor, or end_scope) closes
// its container. Values always go to the innermost open scope, in document order.
// The root is finished once with close_scope or close_scope_append; it is not
// written to afterwards.
//
// Every value takes the smallest width class that holds it. A close is a byte 0x80
// that the next tag absorbs as its bit 7, so no lengths are back-patched; two closes
// in a row stay two bytes. With a pool, strings of 1 to 255 bytes are written once
// into a pool put in front of the values and referred to by index.
//
// In an object, write each member as a key (put_string) followed by its value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "olib/counted_string.h"

namespace quenlow {

// Strings gathered into a document's pool.
struct tagged_string_pool_t {
    std::unordered_map<basic_string_t<char>, uint32_t> index_of;
    // 0x00, then a length byte and the bytes per entry; the closing 0x00 is added when
    // the document is finished.
    std::vector<uint8_t> table;
};

struct tagged_writer_state_t {
    std::unique_ptr<tagged_string_pool_t> pool;  // null: strings always inline
    std::vector<uint8_t> bytes;
    bool pending_close = false;  // the last byte is a close the next tag may absorb
};

enum class tagged_strings_t { inline_only, pooled };

class tagged_writer_t {
public:
    // ---- Scopes
    static tagged_writer_t open_root_array(tagged_strings_t strings = tagged_strings_t::inline_only);
    static tagged_writer_t open_root_object(tagged_strings_t strings = tagged_strings_t::inline_only);
    // A nested container in this scope (in an object, write its key first).
    tagged_writer_t open_child_array();
    tagged_writer_t open_child_object();

    // A moved-from scope is closed and writes nothing more.
    tagged_writer_t(tagged_writer_t&& other) noexcept
        : state_(std::move(other.state_)), root_(other.root_), open_(std::exchange(other.open_, false)) {}
    tagged_writer_t& operator=(tagged_writer_t&& other) noexcept {
        if (this != &other) {
            end_scope();
            state_ = std::move(other.state_);
            root_ = other.root_;
            open_ = std::exchange(other.open_, false);
        }
        return *this;
    }
    tagged_writer_t(const tagged_writer_t&) = delete;
    tagged_writer_t& operator=(const tagged_writer_t&) = delete;
    ~tagged_writer_t() { end_scope(); }

    // Closes this scope's container if still open and lets go of the state.
    void end_scope();
    // Root only: closes the root, puts the pool (if any) in front and returns the
    // document. A child scope returns nothing and changes nothing.
    std::vector<uint8_t> close_scope();
    // Root only: the same, appended after what `out` holds.
    void close_scope_append(std::vector<uint8_t>& out);

    // ---- Values
    void put_null();
    void put_bool(bool value);
    void put_int32(int32_t value);
    void put_uint32(uint32_t value);
    void put_int64(int64_t value);
    void put_unsigned(uint64_t value);
    void put_uint64_ref(const uint64_t& value) { put_unsigned(value); }
    // Integral values are written as integers, others as a single (or double when a
    // single does not hold the value exactly).
    void put_float(float value);
    void put_double(double value);
    // `length` -1: up to the NUL; a null text is the empty string. `source`, when
    // given, holds the same text and is shared by the pool instead of copied.
    void put_string(const char* text, ptrdiff_t length = -1, const basic_string_t<char>* source = nullptr);
    void put_string(const basic_string_t<char>& text);
    void put_string(std::string_view text);
    void put_binary(const void* begin, const void* end);
    void put_binary(const void* data, size_t size);
    // One object member: the key, then the unsigned value.
    void put_key_uint64(const basic_string_t<char>& key, uint64_t value);

    // ---- Raw pieces (for callers that lay out a value themselves)
    void put_tag(unsigned type, unsigned width);
    // A tag and the low 2^(width-1) bytes of `payload` (width 0 to 3).
    void put_tag_payload(unsigned type, unsigned width, uint32_t payload);
    // The low 2^(width-1) bytes of `payload` without a tag (width 0 to 3).
    void put_payload(unsigned width, uint32_t payload);

    bool is_open() const noexcept { return open_; }

private:
    tagged_writer_t(std::shared_ptr<tagged_writer_state_t> state, bool root) noexcept;
    static tagged_writer_t open_root(unsigned type, tagged_strings_t strings);
    void append_le(uint64_t value, size_t size);
    // The pool index of a string, or -1 when it is not pooled.
    int64_t pool_index(std::string_view text, const basic_string_t<char>* source);
    void finish(std::vector<uint8_t>& out, bool append);

    // Child scopes share the state, so a scope that outlives its root stays harmless.
    std::shared_ptr<tagged_writer_state_t> state_;
    bool root_ = false;
    bool open_ = false;
};

}  // namespace quenlow
