// Machine facts from Linux: sysinfo, uname, /etc/os-release, /proc and /sys, statvfs.
#include "platform/os/system_info.h"

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/os/folders.h"

namespace platform::os {

namespace {

// False when the file cannot be opened or is empty. A blank first line still counts as read and
// gives an empty text.
bool ReadFirstLine(const std::string& path, std::string& out) {
    std::ifstream in(path);
    return static_cast<bool>(std::getline(in, out));
}

// "MemAvailable:   1234 kB" → bytes; false when the key is absent.
bool MeminfoValue(const std::string& key, uint64_t& out) {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        // The match is anchored at the line's start and includes the colon, so a key such as
        // "Swap" does not match "SwapTotal:".
        if (line.rfind(key + ":", 0) != 0) continue;
        std::istringstream fields(line.substr(key.size() + 1));
        uint64_t kb = 0;
        if (!(fields >> kb)) return false;
        out = kb * 1024;
        return true;
    }
    return false;
}

// Unquotes an os-release value ("..." or '...', with backslash escapes).
std::string OsReleaseValue(const std::string& raw) {
    // Only a value with the same quote at both ends is unquoted; anything else is returned as it
    // stands.
    if (raw.size() < 2 || (raw.front() != '"' && raw.front() != '\'') || raw.back() != raw.front())
        return raw;
    std::string out;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        // The backslash is dropped and the next character kept, so "a\"b" becomes a"b. The bound
        // leaves a backslash right before the closing quote as a plain character, so the closing
        // quote never enters the result.
        if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
        out += raw[i];
    }
    return out;
}

// The second path is tried when the first cannot be opened and also when it has no PRETTY_NAME
// line. Empty when neither has one.
std::string PrettyName() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("PRETTY_NAME=", 0) == 0) return OsReleaseValue(line.substr(12));
    }
    return {};
}

// "0-3,6,8-9" → bits 0..63.
uint64_t ParseCpuList(const std::string& list) {
    // The example list sets 0xF for 0-3, 0x40 for 6 and 0x300 for 8-9, 0x34F together.
    uint64_t mask = 0;
    std::istringstream in(list);
    std::string part;
    while (std::getline(in, part, ',')) {
        const size_t dash = part.find('-');
        char* end = nullptr;
        const unsigned long lo = std::strtoul(part.c_str(), &end, 10);
        // A part that does not start with a number is skipped, and the others still count.
        if (end == part.c_str()) continue;
        unsigned long hi = lo;
        if (dash != std::string::npos) hi = std::strtoul(part.c_str() + dash + 1, nullptr, 10);
        // A single number has hi equal to lo and sets one bit. Stopping at 64 keeps the shift
        // within the mask's width, so higher processors are left out.
        for (unsigned long cpu = lo; cpu <= hi && cpu < 64; ++cpu) mask |= uint64_t{1} << cpu;
    }
    return mask;
}

// /proc/mounts escapes blanks and backslashes as octal (\040).
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only with three octal digits after it: \040 is 32, a
        // blank. Otherwise it is copied like any other character.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool IsRemoteFileSystem(const std::string& type) {
    static const char* const kRemote[] = {"nfs",        "nfs4", "cifs", "smb3", "smbfs",
                                          "fuse.sshfs", "9p",   "afs",  "ceph"};
    return std::any_of(std::begin(kRemote), std::end(kRemote), [&](const char* r) { return type == r; });
}
bool IsMemoryFileSystem(const std::string& type) {
    return type == "tmpfs" || type == "ramfs";
}
bool IsOpticalFileSystem(const std::string& type) {
    return type == "iso9660" || type == "udf";
}

// The removable flag of a block device or of the disk a partition belongs to.
bool IsRemovableDevice(const std::string& source) {
    char resolved[PATH_MAX];
    // Resolves links, such as those under /dev/disk, to the device node, because sysfs lists block
    // devices by the node's own name.
    if (realpath(source.c_str(), resolved) == nullptr) return false;
    const std::string name = std::string(resolved).substr(std::string(resolved).rfind('/') + 1);
    std::string flag;
    // A partition has no removable file of its own. Its sysfs entry is a link into the directory
    // of its disk, so ".." from there reaches the disk's flag.
    if (ReadFirstLine("/sys/class/block/" + name + "/removable", flag) ||
        ReadFirstLine("/sys/class/block/" + name + "/../removable", flag))
        return flag == "1";
    return false;
}

bool DeviceOf(const std::string& path, dev_t& out) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    out = info.st_dev;
    return true;
}

// Devices holding swap files (not partitions).
std::set<dev_t> SwapFileDevices() {
    std::set<dev_t> devices;
    std::ifstream in("/proc/swaps");
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path, type;
        // Swap partitions are left out here: the path of one is a device node, and stat would give
        // the device of the file system holding that node.
        if (!(fields >> path >> type) || type != "file") continue;
        dev_t device;
        if (DeviceOf(UnescapeMountField(path), device)) devices.insert(device);
    }
    return devices;
}

}  // namespace

bool QueryTotalPhysicalMemory(uint64_t& out) {
    out = 0;
    struct sysinfo info;
    if (sysinfo(&info) != 0) return false;
    // The kernel counts memory in units of mem_unit bytes. A unit of 0 is taken as 1, so the
    // product does not become zero.
    out = static_cast<uint64_t>(info.totalram) * (info.mem_unit != 0 ? info.mem_unit : 1);
    return true;
}

bool QueryTotalPhysicalMemory32(uint32_t& out) {
    out = 0;
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return false;
    const uint64_t total = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
    // Capped instead of truncated: 8 GiB is 0x200000000, whose low 32 bits are 0, and is reported
    // as 0xFFFFFFFF.
    out = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
    return true;
}

bool QueryMemoryStatus(MemoryStatus& out) {
    out = MemoryStatus{};
    struct sysinfo info;
    if (sysinfo(&info) != 0) return false;
    const uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
    out.total_physical = static_cast<uint64_t>(info.totalram) * unit;
    uint64_t available = 0;
    // Where /proc/meminfo has no such line, free plus buffer memory stands in. That figure leaves
    // out the page cache, so it is usually lower.
    if (!MeminfoValue("MemAvailable", available))
        available = (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit;
    // The two figures come from different sources read at different moments. The cap keeps the
    // unsigned subtraction for the load from wrapping.
    out.available_physical = std::min(available, out.total_physical);
    // Percentage in use, rounded down: 16 GiB in total with 4 GiB available gives 75. With a total
    // of 0 the division is skipped.
    if (out.total_physical != 0)
        out.load =
            static_cast<uint32_t>((out.total_physical - out.available_physical) * 100 / out.total_physical);
    const uint64_t swap_total = static_cast<uint64_t>(info.totalswap) * unit;
    const uint64_t swap_free = static_cast<uint64_t>(info.freeswap) * unit;
    // The page file figures are physical memory and swap added together, not swap alone.
    out.total_page_file = out.total_physical + swap_total;
    out.available_page_file = out.available_physical + swap_free;

    // The user half of the address space (47 bits on 64-bit Linux, 3 GB on 32-bit).
    out.total_virtual = sizeof(void*) == 8 ? (uint64_t{1} << 47) : (uint64_t{3} << 30);
    uint64_t used_pages = 0;
    std::ifstream statm("/proc/self/statm");
    // The first field of statm is the process's whole virtual size in pages. If it cannot be read,
    // available_virtual stays as reset above.
    if (statm >> used_pages) {
        const uint64_t used = used_pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        out.available_virtual = used < out.total_virtual ? out.total_virtual - used : 0;
    }
    return true;
}

bool QueryOsRelease(OsRelease& out) {
    out = OsRelease{};
    out.pretty_name = PrettyName();
    struct utsname names;
    // Without uname the distribution's name alone is enough for success; the other fields stay as
    // reset.
    if (uname(&names) != 0) return !out.pretty_name.empty();
    out.system = names.sysname;
    out.release = names.release;
    out.machine = names.machine;
    uint32_t* parts[] = {&out.major, &out.minor, &out.patch};
    const char* p = names.release;
    // Reads up to three numbers separated by dots and stops at the first other character:
    // "6.8.0-45-generic" gives 6, 8 and 0. Parts that are not there keep their reset value.
    for (uint32_t* part : parts) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(p, &end, 10);
        if (end == p) break;
        *part = static_cast<uint32_t>(value);
        if (*end != '.') break;
        p = end + 1;
    }
    return true;
}

std::string UserLocaleName() {
    // In the order of precedence POSIX gives these variables; one that is set but empty counts as
    // unset. The value is returned whole, with any encoding suffix, as in "en_US.UTF-8".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return {};
}

uint32_t ConfiguredProcessorCount() {
    const long n = sysconf(_SC_NPROCESSORS_CONF);
    return n > 0 ? static_cast<uint32_t>(n) : 1;
}

uint32_t PhysicalCoreCount() {
    // Hardware threads of one core share the same pair of package and core id, so 8 processors
    // with two threads per core leave 4 entries. The package is part of the pair because core ids
    // can repeat between packages.
    std::set<std::pair<std::string, std::string>> cores;
    const uint32_t count = ConfiguredProcessorCount();
    for (uint32_t cpu = 0; cpu < count; ++cpu) {
        const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        std::string package, core;
        // Processors without readable topology are not counted, so the result is 0 when none has
        // it.
        if (!ReadFirstLine(base + "physical_package_id", package) || !ReadFirstLine(base + "core_id", core))
            continue;
        cores.emplace(package, core);
    }
    return static_cast<uint32_t>(cores.size());
}

uint64_t OnlineProcessorMask() {
    std::string list;
    if (ReadFirstLine("/sys/devices/system/cpu/online", list)) {
        const uint64_t mask = ParseCpuList(list);
        // An empty mask, from a list that does not parse or names no processor below 64, falls
        // through to the affinity query.
        if (mask != 0) return mask;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    // This mask holds the processors the calling thread may run on, which can be fewer than those
    // online.
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
    return mask;
}

// Reads the mount table, puts the root first, then keeps one entry per device, up to `limit`. The
// order decides which mount of a device is listed and which ones the limit cuts off.
std::vector<Volume> ListVolumes(size_t limit) {
    struct Mount {
        std::string source, point, type;
    };
    std::vector<Mount> mounts;
    {
        std::ifstream in("/proc/self/mounts");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            Mount m;
            if (fields >> m.source >> m.point >> m.type) {
                // Unescaped only after the line is split, since a decoded blank in a path would
                // shift the fields behind it.
                m.source = UnescapeMountField(m.source);
                m.point = UnescapeMountField(m.point);
                mounts.push_back(std::move(m));
            }
        }
    }
    // The root first; later mounts over the same point hide earlier ones, so the
    // last mount of "/" is the one in force.
    std::stable_partition(mounts.begin(), mounts.end(), [](const Mount& m) { return m.point == "/"; });
    // The partition is stable, so the root mounts now stand in front in mount order. With three of
    // them the first two are erased.
    const auto roots =
        std::count_if(mounts.begin(), mounts.end(), [](const Mount& m) { return m.point == "/"; });
    if (roots > 1) mounts.erase(mounts.begin(), mounts.begin() + (roots - 1));

    dev_t root_device{}, temp_device{};
    const bool has_root = DeviceOf("/", root_device);
    const bool has_temp = DeviceOf(TempFolder(), temp_device);
    const std::set<dev_t> swap_devices = SwapFileDevices();

    std::vector<Volume> volumes;
    std::set<dev_t> seen;
    for (const Mount& m : mounts) {
        if (volumes.size() >= limit) break;
        struct stat info;
        // Mount points that cannot be reached are passed over, and so are single files that are
        // mounted over.
        if (stat(m.point.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        const bool is_temp = has_temp && info.st_dev == temp_device;
        // Drops kernel file systems such as proc and sysfs. A memory file system is listed only
        // when the temporary folder lies on it, and the root whatever its source.
        const bool wanted = m.point == "/" || m.source.rfind("/dev/", 0) == 0 || IsRemoteFileSystem(m.type) ||
                            (IsMemoryFileSystem(m.type) && is_temp);
        // The device is recorded only for a wanted mount, so a skipped one cannot hide a later
        // one. Further mounts of a device already listed, such as bind mounts, are dropped.
        if (!wanted || !seen.insert(info.st_dev).second) continue;

        Volume v;
        v.mount_point = m.point;
        v.source = m.source;
        v.file_system = m.type;
        // The file system's type is tested before the device's flag, so a disc in a drive marked
        // removable is still reported as kDriveCdRom.
        if (IsRemoteFileSystem(m.type))
            v.type = kDriveRemote;
        else if (IsOpticalFileSystem(m.type))
            v.type = kDriveCdRom;
        else if (IsMemoryFileSystem(m.type))
            v.type = kDriveRamDisk;
        else if (m.source.rfind("/dev/", 0) == 0 && IsRemovableDevice(m.source))
            v.type = kDriveRemovable;
        else
            v.type = kDriveFixed;
        // Sizes are filled in for fixed and RAM disks only; other volumes keep the values they
        // start with. Blocks are counted in f_frsize units, and f_bfree includes those reserved
        // for the superuser.
        if (v.type == kDriveFixed || v.type == kDriveRamDisk) {
            struct statvfs fs;
            if (statvfs(m.point.c_str(), &fs) == 0) {
                v.total_bytes = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
                v.free_bytes = static_cast<uint64_t>(fs.f_bfree) * fs.f_frsize;
            }
        }
        v.holds_system = has_root && info.st_dev == root_device;
        v.holds_temporary = is_temp;
        v.holds_swap_file = swap_devices.count(info.st_dev) != 0;
        volumes.push_back(std::move(v));
    }
    return volumes;
}

// Narrows the calling thread to the lowest processor it is already allowed to use. If any step
// fails the thread keeps its affinity and pinned_ is not set, which makes the destructor do
// nothing.
ThreadPinning::ThreadPinning() {
    cpu_set_t current;
    CPU_ZERO(&current);
    if (pthread_getaffinity_np(pthread_self(), sizeof(current), &current) != 0) return;
    int lowest = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &current)) {
            lowest = cpu;
            break;
        }
    if (lowest < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(lowest, &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) != 0) return;
    // The full earlier mask is kept as raw bytes, and pinned_ is set only once it is stored, so
    // the destructor never reads an empty buffer.
    saved_.resize(sizeof(current));
    std::memcpy(saved_.data(), &current, sizeof(current));
    pinned_ = true;
    sched_yield();
}

// Restores the mask on whichever thread runs the destructor, so the object must be destroyed on
// the thread that created it.
ThreadPinning::~ThreadPinning() {
    if (!pinned_) return;
    cpu_set_t previous;
    std::memcpy(&previous, saved_.data(), sizeof(previous));
    pthread_setaffinity_np(pthread_self(), sizeof(previous), &previous);
}

}  // namespace platform::os
