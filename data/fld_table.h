// Record tables: the game's fixed rules data, one table of fixed-size records per
// file "data\<name>.dat".
//
// A table is a process-wide fld_t<R, Less, Order> object: empty until first used,
// loaded on first use (the order step runs, then a stable sort by key), dropped by
// fld_t::reset (the persistent data's reset does this for every table) and loaded
// again on the next use. Records are used in place inside the loaded file image.
//
// A record pointer handed out by begin/find is valid until the table is reset;
// holders that must outlive a reset keep the record through share/find_shared,
// which share ownership of the file image. Record types are byte images with
// alignment 1 (files pack them without padding) and read their fields by copying.
//
// Each table has a mutex around its load and reset; lookups take no lock.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#include "olib/odlFLD.h"

namespace quenlow {

namespace fld_detail {

// An order step or comparator that does nothing (an unsorted table).
struct no_operate {
    template <class R>
    void operator()(R*, R*) const {}
};

}  // namespace fld_detail

// The raw bytes of one record of N bytes, with field readers.
template <size_t N>
struct fld_record_t {
    static constexpr size_t kSize = N;
    uint8_t raw[N];

    int32_t read_i32(size_t offset) const {
        static_assert(N >= 4);
        int32_t value;
        std::memcpy(&value, raw + offset, sizeof value);
        return value;
    }
    uint32_t read_u32(size_t offset) const { return static_cast<uint32_t>(read_i32(offset)); }
    void write_i32(size_t offset, int32_t value) { std::memcpy(raw + offset, &value, sizeof value); }
    int16_t read_i16(size_t offset) const { return read_as<int16_t>(offset); }
    uint16_t read_u16(size_t offset) const { return read_as<uint16_t>(offset); }
    float read_f32(size_t offset) const { return read_as<float>(offset); }
    double read_f64(size_t offset) const { return read_as<double>(offset); }
    void write_f32(size_t offset, float value) { std::memcpy(raw + offset, &value, sizeof value); }

    template <class T>
    T read_as(size_t offset) const {
        T value;
        std::memcpy(&value, raw + offset, sizeof value);
        return value;
    }
};

// A comparator on the signed 32-bit key at the start of a record.
struct fld_less_i32 {
    using key_type = int32_t;
    template <class R>
    static key_type key_of(const R& record) {
        return record.read_i32(0);
    }
    static bool less(key_type a, key_type b) { return a < b; }
    template <class R>
    bool operator()(const R& a, const R& b) const {
        return key_of(a) < key_of(b);
    }
};

// The same key compared as unsigned.
struct fld_less_u32 {
    using key_type = uint32_t;
    template <class R>
    static key_type key_of(const R& record) {
        return record.read_u32(0);
    }
    static bool less(key_type a, key_type b) { return a < b; }
    template <class R>
    bool operator()(const R& a, const R& b) const {
        return key_of(a) < key_of(b);
    }
};

template <class R, class Less, class Order>
class fld_t;

// The common base of every table: its name, load state and file image.
template <>
class fld_t<void, fld_detail::no_operate, fld_detail::no_operate> {
public:
    constexpr explicit fld_t(const char* table_name, bool fld_format = true)
        : name_(table_name), fld_format_(fld_format) {}
    fld_t(const fld_t&) = delete;
    fld_t& operator=(const fld_t&) = delete;
    virtual ~fld_t() = default;

    // Reads the file and adopts its sorted records (empty when it cannot be read).
    virtual void load() = 0;
    // Drops the table's share of the file image; the range becomes empty.
    virtual void unload();

    // Loads the table unless it has been loaded since the last reset.
    void ensure_loaded();
    // When loaded: back to pending, the image dropped; the next use loads again.
    void reset();

    const char* name() const { return name_; }
    bool pending() const { return pending_.load(std::memory_order_acquire); }
    // The bytes of the records (loads first).
    size_t byte_size() {
        ensure_loaded();
        return static_cast<size_t>(end_ - first_);
    }
    // Which load the records come from (loads first): it changes whenever they are
    // loaded or dropped, also when a new load lands in the memory of the last one, so a
    // cache of what was worked out of them keys on it, not on their address.
    uint64_t generation() {
        ensure_loaded();
        return generation_;
    }

protected:
    void adopt(std::shared_ptr<uint8_t> image, uint8_t* first, uint8_t* end);

    const char* name_;
    std::mutex mutex_;
    bool fld_format_;
    std::atomic<bool> pending_{true};
    std::shared_ptr<uint8_t> image_;
    uint8_t* first_ = nullptr;
    uint8_t* end_ = nullptr;
    uint64_t generation_ = 0;
};

using fld_base_t = fld_t<void, fld_detail::no_operate, fld_detail::no_operate>;

template <class R, class Less = typename R::fld_less, class Order = fld_detail::no_operate>
class fld_t : public fld_base_t {
    static_assert(std::is_trivially_copyable_v<R> && alignof(R) == 1 && sizeof(R) == R::kSize,
                  "records are packed byte images");

public:
    using record_type = R;
    using fld_base_t::fld_base_t;

    void load() override {
        fld_table_t table = fld_load(name_, fld_format_, sizeof(R));
        if (!table.block || table.first == nullptr || table.empty()) {
            unload();
            return;
        }
        R* first = reinterpret_cast<R*>(table.first);
        R* last = first + table.count(sizeof(R));
        Order{}(first, last);
        if constexpr (!std::is_same_v<Less, fld_detail::no_operate>) std::stable_sort(first, last, Less{});
        std::shared_ptr<uint8_t> image(table.block.release(), local_free_t{});
        adopt(std::move(image), table.first, reinterpret_cast<uint8_t*>(last));
    }

    const R* begin() {
        ensure_loaded();
        return reinterpret_cast<const R*>(first_);
    }
    const R* end() {
        ensure_loaded();
        return reinterpret_cast<const R*>(end_);
    }
    size_t size() { return byte_size() / sizeof(R); }
    // The record at a position, null past the end.
    const R* at(size_t index) {
        const size_t n = size();
        return index < n ? begin() + index : nullptr;
    }

    // The first record whose key equals `key`, or null.
    template <class K>
    const R* find(const K& key) {
        static_assert(!std::is_same_v<Less, fld_detail::no_operate>, "an unsorted table has no key search");
        const R* b = begin();
        const R* e = end();
        const R* it = std::lower_bound(
            b, e, key, [](const R& record, const K& k) { return Less::less(Less::key_of(record), k); });
        if (it == e || Less::less(key, Less::key_of(*it))) return nullptr;
        return it;
    }

    // A record kept alive with the file image, so that it survives a reset.
    std::shared_ptr<const R> share(const R* record) {
        if (record == nullptr) return {};
        std::lock_guard lock(mutex_);
        const auto* bytes = reinterpret_cast<const uint8_t*>(record);
        if (!image_ || bytes < first_ || bytes >= end_) return {};
        return std::shared_ptr<const R>(image_, record);
    }
    template <class K>
    std::shared_ptr<const R> find_shared(const K& key) {
        return share(find(key));
    }
};

}  // namespace quenlow
