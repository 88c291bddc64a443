// Process-wide state that the support library computes once and keeps for the run:
// the log file's path and the key customisation table. Only the owning files write
// it; the tests' support library forgets it between cases.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "olib/file_ids.h"

namespace olib_kept {

// The path lives in static arrays so that it stays usable while other statics are
// torn down at exit. It is written once (under log_path_mutex) before
// log_path_ready is set and only read afterwards, so writers need no lock.
extern wchar_t log_path[kMaxDataPath];
extern char log_path_native[kMaxDataPath * 4];
extern std::atomic<bool> log_path_ready;
extern std::mutex log_path_mutex;

// The key customisation table, from its first successful read on.
extern std::mutex key_custom_mutex;
extern uint32_t key_custom[12];
extern bool key_custom_read;

}  // namespace olib_kept
