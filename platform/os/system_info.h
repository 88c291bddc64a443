// Facts about the machine, for the system report and the places that size
// themselves by it: memory, the operating system's release, processors, the user's
// locale and the mounted volumes.
//
// Every query answers what Linux can tell and falls back to "unknown" (0, empty)
// when a source cannot be read; none of them fails loudly. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::os {

struct MemoryStatus {
    uint32_t load = 0;  // percent of physical memory in use
    uint64_t total_physical = 0;
    uint64_t available_physical = 0;
    uint64_t total_page_file = 0;  // physical memory plus swap: the commit limit
    uint64_t available_page_file = 0;
    uint64_t total_virtual = 0;  // the process's user address space
    uint64_t available_virtual = 0;
};
// False when nothing could be read (the status is then all 0).
bool QueryMemoryStatus(MemoryStatus& out);
// The total physical memory in bytes (sysinfo); false when it cannot be read.
bool QueryTotalPhysicalMemory(uint64_t& out);
// The same from the page count, as a 32-bit count (capped at 0xFFFFFFFF): the older
// query a caller falls back to.
bool QueryTotalPhysicalMemory32(uint32_t& out);

struct OsRelease {
    std::string pretty_name;  // PRETTY_NAME of os-release, e.g. "Debian GNU/Linux 12 (bookworm)"
    std::string system;       // kernel name, e.g. "Linux"
    std::string release;      // kernel release, e.g. "6.1.0-18-amd64"
    std::string machine;      // e.g. "x86_64"
    // Leading numbers of the kernel release ("6.1.0-18" gives 6, 1, 0).
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
};
bool QueryOsRelease(OsRelease& out);

// The user's message locale (LC_ALL, then LC_MESSAGES, then LANG), e.g.
// "ja_JP.UTF-8"; empty when none is set.
std::string UserLocaleName();

// Processors the system has (configured), at least 1.
uint32_t ConfiguredProcessorCount();
// Processor cores, counted as distinct (package, core) pairs; 0 when unknown.
uint32_t PhysicalCoreCount();
// Online processors 0..63 as bits; 0 when unknown.
uint64_t OnlineProcessorMask();

// Drive types, numbered as the game stores them.
inline constexpr uint32_t kDriveUnknown = 0;
inline constexpr uint32_t kDriveRemovable = 2;
inline constexpr uint32_t kDriveFixed = 3;
inline constexpr uint32_t kDriveRemote = 4;
inline constexpr uint32_t kDriveCdRom = 5;
inline constexpr uint32_t kDriveRamDisk = 6;

struct Volume {
    std::string mount_point;
    std::string source;  // the device or remote name
    std::string file_system;
    uint32_t type = kDriveUnknown;
    uint64_t total_bytes = 0;
    uint64_t free_bytes = 0;
    bool holds_system = false;     // the root file system
    bool holds_temporary = false;  // holds the temporary folder
    bool holds_swap_file = false;  // a swap file lies on it
};
// The volumes a user would call drives: the root file system first, then every
// mounted block device, remote file system, and the memory file system of the
// temporary folder, in mount order; one entry per file system (bind mounts and
// repeated mounts are left out). At most `limit` entries.
std::vector<Volume> ListVolumes(size_t limit);

// Binds the calling thread to the lowest processor it may run on, for a short
// measurement; the destructor restores its previous set of processors.
class ThreadPinning {
public:
    ThreadPinning();
    ~ThreadPinning();
    ThreadPinning(const ThreadPinning&) = delete;
    ThreadPinning& operator=(const ThreadPinning&) = delete;
    bool pinned() const { return pinned_; }

private:
    bool pinned_ = false;
    std::vector<unsigned char> saved_;  // the previous cpu_set_t
};

}  // namespace platform::os
