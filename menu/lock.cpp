/*
 * Hands out serials from one counter and counts their holders, both under the shared menu lock.
 */
#include "menu/lock.h"

#include <cstdint>
#include <mutex>

namespace menu2 {

namespace {
uint32_t g_serial_counter = 0;
uint32_t g_live_count = 0;
}  // namespace

quenlow::critical_section_t& GetLock() {
    static quenlow::critical_section_t lock;
    return lock;
}

uint32_t AcquireSerial() {
    std::lock_guard guard(GetLock());
    ++g_live_count;
    return ++g_serial_counter;
}

void ReleaseSerial() {
    std::lock_guard guard(GetLock());
    // The zero check keeps a surplus release from wrapping the unsigned count.
    if (g_live_count > 0 && --g_live_count == 0) g_serial_counter = 0;
}

}  // namespace menu2
