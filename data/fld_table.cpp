#include "data/fld_table.h"

#include <utility>

namespace quenlow {

void fld_base_t::unload() {
    image_.reset();
    first_ = nullptr;
    end_ = nullptr;
    ++generation_;
}

void fld_base_t::ensure_loaded() {
    if (!pending_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(mutex_);
    if (!pending_.load(std::memory_order_relaxed)) return;
    // Cleared when the load ends, also when it throws: a failed load is not retried
    // until a reset. The release store publishes the records to lock-free readers.
    struct clear_on_exit_t {
        std::atomic<bool>& flag;
        ~clear_on_exit_t() { flag.store(false, std::memory_order_release); }
    } clear_on_exit{pending_};
    load();
}

void fld_base_t::reset() {
    std::lock_guard lock(mutex_);
    if (pending_.load(std::memory_order_relaxed)) return;
    pending_.store(true, std::memory_order_release);
    unload();
}

void fld_base_t::adopt(std::shared_ptr<uint8_t> image, uint8_t* first, uint8_t* end) {
    image_ = std::move(image);
    first_ = first;
    end_ = end;
    ++generation_;
}

}  // namespace quenlow
