// The system report: what the machine is, gathered once and written to the log.
//
// CollectSystemReport fills one process-wide 600-byte SystemReport on its first call
// (processor, clock, core counts, operating system, user language, memory, drives)
// and logs it under "[Information]"; later calls return the same record at once.
// The mesh worker pool sizes itself from physicalCores, the system information page
// shows the texts.
//
// Gathering and formatting are separate: GatherSystemFacts reads the machine,
// BuildSystemReport turns any set of facts into the record and the log text, so
// that fixed facts can be fed to it. FormatByteSize is the byte-size text of every
// report of sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Memory figures laid out as the report stores them (64 bytes).
struct memory_status_t {
    uint32_t length;  // 64
    uint32_t memoryLoad;
    uint64_t totalPhys;
    uint64_t availPhys;
    uint64_t totalPageFile;
    uint64_t availPageFile;
    uint64_t totalVirtual;
    uint64_t availVirtual;
    uint64_t availExtendedVirtual;
};
static_assert(sizeof(memory_status_t) == 64);

// Drive bits of SystemReport::drives (one word per letter A..Z).
inline constexpr uint32_t kDriveFixedOrRam = 1;
inline constexpr uint32_t kDriveHoldsSystem = 2;
inline constexpr uint32_t kDriveHoldsTemporary = 4;
inline constexpr uint32_t kDriveHoldsPageFile = 8;
inline constexpr uint32_t kDriveExists = 1u << 16;

struct SystemReport {
    uint32_t size;  // 600
    uint32_t cpuFeaturesEdx;
    uint32_t cpuFeaturesEcx;
    uint32_t cpuFeatures7Ebx;
    uint32_t cpuExtFeaturesEdx;
    uint32_t cpuExtFeaturesEcx;
    uint8_t reserved[12];
    uint32_t cpuClock;  // in 10 kHz; 0 when not measured
    uint32_t cpuBrandIndex;
    char cpuVendor[16];
    char cpuName[64];
    uint32_t cpuCount;           // online processors counted from 0 while consecutive, at least 1
    uint32_t physicalCores;      // at least 1
    uint32_t logicalProcessors;  // processors of the system
    uint32_t osVersionBits;      // Windows NT versions only: 0 here
    char osName[256];
    char userLanguage[36];
    memory_status_t memory;
    uint32_t drives[26];
};
static_assert(offsetof(SystemReport, cpuClock) == 36);
static_assert(offsetof(SystemReport, cpuVendor) == 44);
static_assert(offsetof(SystemReport, cpuName) == 60);
static_assert(offsetof(SystemReport, cpuCount) == 124);
static_assert(offsetof(SystemReport, osName) == 140);
static_assert(offsetof(SystemReport, userLanguage) == 396);
static_assert(offsetof(SystemReport, memory) == 432);
static_assert(offsetof(SystemReport, drives) == 496);
static_assert(sizeof(SystemReport) == 600);

// Collects and logs on the first call (thread-safe); the same record afterwards.
const SystemReport* CollectSystemReport();

// "<n>byte", "<n>KB", then "<n>.<2 digits><unit>" from MB to EB in powers of 1024,
// the fraction truncated. Returns the characters written (the text is cut to fit the
// buffer, which always ends in NUL).
int FormatByteSize(char* buffer, size_t size, uint64_t count);
// The same into one of four 32-byte buffers of the calling thread, used in turn;
// negative counts get a leading "-" (the smallest value shows the largest magnitude).
const char* FormatByteSizeTemp(int64_t count);

// One drive letter (0 = A .. 25 = Z). Sizes and names are filled for fixed drives
// and RAM disks only. Drives are the machine's mounted file systems, the root first
// at C:; the label is the mount point.
struct DriveInfo {
    explicit DriveInfo(int drive);
    uint32_t type = 0;  // 0 unknown, 1 none, 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    std::string volumeLabel;
    std::string fileSystemName;
};

uint64_t GetTotalPhysicalMemory();

// ---- gathering and formatting -------------------------------------------------------

struct system_cpu_facts_t {
    bool hasCpuid = false;
    char vendor[13] = {};    // leaf 0
    uint32_t signature = 0;  // leaf 1 EAX
    uint32_t leaf1Ebx = 0;
    uint32_t leaf1Ecx = 0;
    uint32_t leaf1Edx = 0;
    uint32_t leaf7Ebx = 0;
    uint32_t extMax = 0;  // leaf 0x80000000 EAX
    uint32_t extEdx = 0;
    uint32_t extEcx = 0;
    std::string brand;   // leaves 0x80000002..4 as read; empty without them
    uint32_t clock = 0;  // measured, in 10 kHz
};

struct system_drive_fact_t {
    int drive = 0;  // 0 = A
    uint32_t type = 0;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
    std::string label;
    std::string fileSystem;
    bool system = false;
    bool temporary = false;
    bool pageFile = false;
};

struct system_facts_t {
    uint32_t cpuCount = 1;
    system_cpu_facts_t cpu;
    uint32_t physicalCores = 1;
    uint32_t logicalProcessors = 1;
    // The operating system's name parts in order (caption, architecture, version,
    // service pack); empty values are skipped, the architecture is put in parentheses.
    std::vector<std::pair<std::string, std::string>> osProperties;
    // For the name when no property is known.
    uint32_t osMajor = 0;
    uint32_t osMinor = 0;
    uint32_t osBuild = 0;
    std::string osServicePack;
    std::string userLanguage;
    memory_status_t memory{};
    std::vector<system_drive_fact_t> drives;  // letters ascending
    bool hasDirectX = false;
    uint32_t directXVersion = 0;
    uint32_t directXRevision = 0;
};

// One piece of log text: a line (CR LF appended when written) or raw text.
struct system_report_piece_t {
    std::string text;
    bool raw = false;
};

system_facts_t GatherSystemFacts();
// Fills `report` from the facts and returns the log text in order.
std::vector<system_report_piece_t> BuildSystemReport(const system_facts_t& facts, SystemReport& report);

// The processor's display name from the vendor and model tables, for a processor
// without a brand string: "<vendor display name><model name><type suffix> Processor",
// or "<vendor display name> Unknown Processor (Type:.. Family:.., Model:..)".
std::string NameProcessorFromTables(const char* vendor, uint32_t signature, uint32_t brand_index);
// Leading and trailing blanks removed, runs of blanks shortened to one character.
std::string TidyBrandString(const std::string& brand);
// The user's language as a name ("Japanese", "English (United States)") from a
// locale name; "Language Neutral" for C, POSIX or none.
std::string LanguageNameOfLocale(const std::string& locale);
