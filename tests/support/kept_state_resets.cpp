// The support library's kept state, forgotten between test cases.
#include <cstring>
#include <mutex>

#include "olib/kept_state.h"
#include "olib/log.h"
#include "olib/registry_settings.h"

// Dropping the ready flag marks the path as not worked out; both texts are emptied under the same
// mutex.
void ResetLogPathForTests() {
    std::lock_guard lock(olib_kept::log_path_mutex);
    olib_kept::log_path_ready.store(false, std::memory_order_release);
    olib_kept::log_path[0] = L'\0';
    olib_kept::log_path_native[0] = '\0';
}

// Clears the array along with its flag, so no earlier test's keys remain.
void ResetKeyCustomCache() {
    std::lock_guard lock(olib_kept::key_custom_mutex);
    olib_kept::key_custom_read = false;
    std::memset(olib_kept::key_custom, 0, sizeof olib_kept::key_custom);
}
