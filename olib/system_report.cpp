// The system report: gathering the machine's facts, the record and its log text.
#include "olib/system_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define QUENLOW_HAS_CPUID 1
#else
// On other processors read_cpuid and measure_clock are not built, so hasCpuid stays false and
// BuildSystemReport leaves out all processor lines, while the counts are still filled.
#define QUENLOW_HAS_CPUID 0
#endif

#include "olib/log.h"
#include "olib/text_convert.h"
#include "platform/os/c_numbers.h"
#include "platform/os/clock.h"
#include "platform/os/system_info.h"
#include "platform/os/text.h"

namespace {

// ---- processor naming tables ----------------------------------------------------------

struct vendor_row_t {
    const char* id;
    // Ends in a blank because NameProcessorFromTables joins it to the model name without a
    // separator.
    const char* display;
};
// The order is fixed: the vendor numbers in kModels, kIntel and kAmd are positions in this table.
// A new vendor goes at the end, and kUnknownVendor has to grow with it.
constexpr vendor_row_t kVendors[] = {
    {"GenuineIntel", "Intel "},
    {"AuthenticAMD", "AMD "},
    {"CyrixInstead", "Cyrix "},
    {"CentaurHauls", "IDT/Centaur "},
    {"RiseRiseRise", "Rise "},
    {"NexGenDriven", "NexGen "},
    {"GenuineTMx86", "Transmeta "},
    {"UMC UMC UMC ", "UMC "},
    {"SiS SiS SiS ", "SiS "},
    {"Geode by NSC", "National Semiconductor "},
    {"VIA VIA VIA ", "VIA Technologies "},
};
// One past the last row of kVendors, so it matches no row of kModels and vendor_display answers
// with the unknown name.
constexpr size_t kUnknownVendor = 11;
constexpr const char* kUnknownVendorName = "Unknown ";
constexpr size_t kIntel = 0;
constexpr size_t kAmd = 1;

struct model_row_t {
    uint32_t vendor;
    uint32_t family;
    // Highest model number the row covers, inclusive; lower ones fall to it too unless an earlier
    // row of the same vendor and family takes them.
    uint32_t max_model;
    const char* name;
};
// Searched from the top with "model <= max_model", so within one vendor and family the rows must
// stay in ascending order of max_model. A larger bound placed first would hide the rows after it.
constexpr model_row_t kModels[] = {
    {0, 4, 1, "Intel486(tm) DX"},
    {0, 4, 2, "Intel486 SX"},
    {0, 4, 3, "IntelDX2"},
    {0, 4, 4, "Intel486SL"},
    {0, 4, 5, "IntelSX2"},
    {0, 4, 7, "Write-Back Enhanced IntelDX2"},
    {0, 4, 8, "IntelDX4"},
    {0, 5, 3, "Pentium"},
    {0, 5, 4, "Pentium with MMX technology"},
    {0, 6, 1, "Pentium Pro"},
    {0, 6, 3, "PentiumII"},
    {0, 6, 5, "PentiumII or Celeron or Xeon"},
    {0, 6, 6, "Celeron w/128KB L2"},
    {0, 6, 7, "PentiumIII or Xeon"},
    {0, 6, 8, "PentiumIII or Xeon or Celeron"},
    {0, 6, 10, "PentiumIII Xeon"},
    {0, 6, 11, "PentiumIII"},
    {0, 15, 2, "Pentium4"},
    {1, 4, 0, "Am486 or Am5x86"},
    {1, 5, 3, "K5"},
    {1, 5, 7, "K6"},
    {1, 5, 8, "K6-2"},
    {1, 5, 9, "K6-III"},
    {1, 6, 0, "K7 ES"},
    {1, 6, 2, "Athlon"},
    {1, 6, 3, "Dulon"},
    {1, 6, 6, "Athlon"},
    {1, 6, 7, "Dulon"},
    {2, 4, 4, "MediaGX"},
    {2, 5, 2, "6x86"},
    {2, 5, 4, "GXm"},
    {2, 6, 0, "6x86MX or MII"},
    {2, 6, 6, "III"},
    {3, 5, 4, "WinChip C6"},
    {3, 5, 8, "WinChip 2"},
    {3, 5, 9, "WinChip 3"},
    {4, 5, 2, "mP6"},
    {4, 5, 9, "mP6-II"},
    {5, 5, 0, "Nx586"},
    {6, 5, 4, "Crusoe"},
    {6, 15, 2, "Efficeon"},
    {6, 15, 3, "Efficeon"},
};

// Brand index 1..15; null where an index has no name.
constexpr const char* kBrandNames[16] = {
    nullptr,      "Celeron",  "PentiumIII",        "PentiumIII Xeon or Celeron",
    "PentiumIII", nullptr,    "PentiumIII mobile", "Celeron mobile",
    "Pentium4",   "Pentium4", "Pentium4",          "Pentium4 Xeon",
    nullptr,      nullptr,    "Pentium4 Xeon",     nullptr,
};

// Indexed by the two type bits of the signature, so all four entries are needed.
constexpr const char* kTypeSuffixes[4] = {"", " OverDrive", " Dual", " ???"};

// Compares exactly the 12 characters of a CPUID vendor text. An empty or unlisted vendor gives
// kUnknownVendor, never an error.
size_t vendor_index(const char* vendor) {
    for (size_t i = 0; i < std::size(kVendors); ++i)
        if (std::strncmp(vendor, kVendors[i].id, 12) == 0) return i;
    return kUnknownVendor;
}
const char* vendor_display(size_t index) {
    return index < std::size(kVendors) ? kVendors[index].display : kUnknownVendorName;
}

bool bit(uint32_t word, int n) {
    return ((word >> n) & 1u) != 0;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first only measures, the second writes. The first pass uses up its
// argument list, which is why a copy is taken before it. An empty result or a formatting error
// gives an empty string.
std::string format(const char* fmt, ...) {
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // One extra byte for the NUL that vsnprintf writes; the second resize takes it off again
        // so that size() counts the text alone.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

// Copies at most `max_chars` characters into a field of `capacity` bytes, NUL-terminated.
void copy_field(char* field, size_t capacity, const std::string& text, size_t max_chars) {
    // The capacity must be at least 1, since capacity - 1 would wrap for 0. The limits count
    // bytes, and the smallest of the three wins, which always leaves room for the NUL.
    const size_t n = std::min({text.size(), max_chars, capacity - 1});
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// A fixed list rather than isspace, so the answer does not depend on the locale and bytes above
// 0x7F are simply not blanks.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// UTF-8 from the system to the thread's ANSI code page; a text that does not
// convert keeps its ASCII characters.
std::string to_ansi(const std::string& utf8) {
    if (utf8.empty()) return {};
    const std::wstring wide = platform::os::WideFromUtf8(utf8);
    std::string out = ToAnsi(wide.c_str(), static_cast<int>(wide.size()));
    // An empty result for a non-empty text is taken as a failed conversion. The loop below then
    // drops every byte of a multi-byte UTF-8 character, so "Café" becomes "Caf".
    if (!out.empty()) return out;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) < 0x80) out += c;
    return out;
}

// ---- gathering --------------------------------------------------------------------------

#if QUENLOW_HAS_CPUID
void read_cpuid(system_cpu_facts_t& cpu) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    const unsigned max_leaf = __get_cpuid_max(0, nullptr);
    // Without the instruction the facts keep their defaults, and hasCpuid false tells
    // BuildSystemReport to ignore them.
    if (max_leaf == 0) return;
    cpu.hasCpuid = true;
    __cpuid(0, a, b, c, d);
    // Leaf 0 spells the vendor in the order EBX, EDX, ECX, so the registers are not copied in
    // alphabetical order: "Genu", "ineI", "ntel".
    std::memcpy(cpu.vendor, &b, 4);
    std::memcpy(cpu.vendor + 4, &d, 4);
    std::memcpy(cpu.vendor + 8, &c, 4);
    cpu.vendor[12] = '\0';
    if (max_leaf >= 1) {
        __cpuid(1, a, b, c, d);
        cpu.signature = a;
        cpu.leaf1Ebx = b;
        cpu.leaf1Ecx = c;
        cpu.leaf1Edx = d;
    }
    // A leaf above the maximum answers with another leaf's data, so it is not asked.
    if (max_leaf >= 7) {
        // Leaf 7 is divided into subleaves chosen by ECX, so the subleaf has to be given; the
        // feature bits are in subleaf 0.
        __cpuid_count(7, 0, a, b, c, d);
        cpu.leaf7Ebx = b;
    }
    __cpuid(0x80000000u, a, b, c, d);
    cpu.extMax = a;
    // A processor without extended leaves may answer with unrelated data, so the maximum is
    // believed only within this range. Otherwise it is held at 0x80000000 or below, and the later
    // tests against 0x80000001 and 0x80000004 fail as they should.
    if (cpu.extMax >= 0x80000001u && cpu.extMax < 0x8000FFFFu) {
        __cpuid(0x80000001u, a, b, c, d);
        cpu.extEdx = d;
        cpu.extEcx = c;
    } else {
        cpu.extMax = std::min(cpu.extMax, 0x80000000u);
    }
    if (cpu.extMax >= 0x80000004u) {
        // Three leaves of 16 bytes each make 48 characters; the last byte stays zero so that the
        // text ends even when the processor fills all of them.
        char brand[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __cpuid(0x80000002u + leaf, a, b, c, d);
            const unsigned regs[4] = {a, b, c, d};
            std::memcpy(brand + 16 * leaf, regs, 16);
        }
        cpu.brand = brand;
    }
}

// Time-stamp ticks over half a millisecond of the monotonic clock, on one processor.
uint32_t measure_clock() {
    // Held until the method returns, so both time-stamp readings come from the same processor's
    // counter.
    platform::os::ThreadPinning pinning;
    const uint64_t frequency = platform::os::MonotonicFrequency();
    if (frequency == 0) return 0;
    unsigned a, b, c, d;
    const uint64_t start = platform::os::MonotonicTicks();
    // CPUID serializes the processor: earlier instructions finish before the time stamp is read.
    // Its results are not used. The clock, CPUID, time stamp order is the same in the loop, so the
    // cost of the readings largely cancels out.
    __cpuid(0, a, b, c, d);
    const uint32_t t0 = static_cast<uint32_t>(__rdtsc());
    uint32_t t1 = t0;
    for (;;) {
        const uint64_t now = platform::os::MonotonicTicks();
        __cpuid(0, a, b, c, d);
        t1 = static_cast<uint32_t>(__rdtsc());
        // Elapsed ticks converted to microseconds; the loop ends at 500 or more. The zero check on
        // the frequency above keeps this division valid.
        if ((now - start) * 1000000 / frequency >= 500) break;
    }
    // Ticks per 500 microseconds turned into units of 10 kHz: 1500000 ticks * 100 / 500 = 300000,
    // which is 3.00 GHz. The unsigned 32-bit difference stays right even if the low half of the
    // counter wraps once between the readings.
    return static_cast<uint32_t>(static_cast<uint64_t>(t1 - t0) * 100 / 500);
}
#endif

std::vector<system_drive_fact_t> drive_facts() {
    std::vector<system_drive_fact_t> drives;
    // Letters from C:, as a system without floppy drives numbers them.
    const std::vector<platform::os::Volume> volumes = platform::os::ListVolumes(24);
    for (size_t i = 0; i < volumes.size(); ++i) {
        const platform::os::Volume& v = volumes[i];
        system_drive_fact_t d;
        // Position 0 becomes 2 (C) and position 23 becomes 25 (Z), so the limit of 24 volumes
        // above and this offset belong together.
        d.drive = static_cast<int>(i) + 2;
        d.type = v.type;
        // Other drive types keep zero sizes and empty names, as the header promises for DriveInfo.
        if (v.type == platform::os::kDriveFixed || v.type == platform::os::kDriveRamDisk) {
            d.totalBytes = v.total_bytes;
            d.freeBytes = v.free_bytes;
            d.label = to_ansi(v.mount_point);
            d.fileSystem = to_ansi(v.file_system);
        }
        d.system = v.holds_system;
        d.temporary = v.holds_temporary;
        d.pageFile = v.holds_swap_file;
        drives.push_back(std::move(d));
    }
    return drives;
}

}  // namespace

// ---- byte sizes -----------------------------------------------------------------------------

int FormatByteSize(char* buffer, size_t size, uint64_t count) {
    static constexpr const char* kUnits[] = {"byte", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (buffer == nullptr || size == 0) return 0;
    size_t unit = 0;
    uint64_t n = count;
    uint64_t rest = count;
    // Each step divides by 1024 and keeps the value before the division in rest, whose low 10 bits
    // are the fraction. For 1572864: rest 1572864 and n 1536, then rest 1536 and n 1. The fraction
    // is 512 * 100 >> 10 = 50, giving "1.50MB".
    while (n >= 1024 && unit + 1 < std::size(kUnits)) {
        rest = n;
        n >>= 10;
        ++unit;
    }
    int written;
    // Bytes and KB are whole numbers, so 1536 shows as "1KB". From MB on, the fraction is at most
    // 1023 * 100 >> 10 = 99 and always fits its two digits.
    if (unit < 2)
        written = std::snprintf(buffer, size, "%llu%s", static_cast<unsigned long long>(n), kUnits[unit]);
    else
        written = std::snprintf(buffer, size, "%llu.%02llu%s", static_cast<unsigned long long>(n),
                                static_cast<unsigned long long>(((rest & 0x3FF) * 100) >> 10), kUnits[unit]);
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf returns the length the whole text would have had, so a cut text is reported as the
    // size - 1 characters really stored.
    return static_cast<int>(std::min(static_cast<size_t>(written), size - 1));
}

const char* FormatByteSizeTemp(int64_t count) {
    // A result stays valid until the fourth later call on the same thread reuses its buffer. Up to
    // four results can therefore appear in one log call, but none should be kept.
    thread_local char buffers[4][32];
    thread_local unsigned next = 0;
    char* out = buffers[next];
    next = (next + 1) % 4;
    if (count < 0) {
        out[0] = '-';
        // Negating INT64_MIN would overflow, so it is shown with the magnitude of INT64_MAX.
        const uint64_t magnitude =
            count == INT64_MIN ? static_cast<uint64_t>(INT64_MAX) : static_cast<uint64_t>(-count);
        FormatByteSize(out + 1, 31, magnitude);
    } else {
        FormatByteSize(out, 32, static_cast<uint64_t>(count));
    }
    return out;
}

// ---- naming helpers ------------------------------------------------------------------------

std::string TidyBrandString(const std::string& brand) {
    // Cut at the first NUL before trimming, because padding after the text would otherwise stop
    // the trailing blanks from being found.
    const std::string text = trim(brand.substr(0, brand.find('\0')));
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Of a run of blanks only the last one stays.
        if (is_blank(text[i]) && i + 1 < text.size() && is_blank(text[i + 1])) continue;
        out += text[i];
    }
    return out;
}

std::string NameProcessorFromTables(const char* vendor, uint32_t signature, uint32_t brand_index) {
    const size_t v = vendor_index(vendor);
    // The signature holds stepping in bits 0-3, model in 4-7, family in 8-11 and type in 12-13.
    // For Intel with 0x673 that is type 0, family 6, model 7, and with brand index 0 the result is
    // "Intel PentiumIII or Xeon Processor".
    const uint32_t type = (signature >> 12) & 3;
    const uint32_t family = (signature >> 8) & 0xF;
    const uint32_t model = (signature >> 4) & 0xF;
    const char* name = nullptr;
    for (const model_row_t& row : kModels)
        if (row.vendor == v && row.family == family && model <= row.max_model) {
            name = row.name;
            break;
        }
    brand_index &= 0xFF;
    // A brand index of 1 to 15 takes precedence over the model table for every vendor. Where that
    // index has no name, the table's match is given up too and the unknown text follows.
    if (brand_index >= 1 && brand_index <= 15) name = kBrandNames[brand_index];
    if (name != nullptr) return format("%s%s%s Processor", vendor_display(v), name, kTypeSuffixes[type]);
    return format("%s Unknown Processor (Type:%02d Family:%d, Model:%d)", vendor_display(v),
                  static_cast<int>(type), static_cast<int>(family), static_cast<int>(model));
}

std::string LanguageNameOfLocale(const std::string& locale) {
    // "ja_JP.UTF-8@euro" → language "ja", territory "JP".
    const std::string base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return "Language Neutral";
    const std::string language = base.substr(0, base.find('_'));
    const std::string territory = base.find('_') == std::string::npos ? "" : base.substr(base.find('_') + 1);
    struct row_t {
        const char* language;
        const char* territory;  // null: any
        const char* name;
    };
    // The first match wins, so rows with a territory must come before the row of the same language
    // that takes any: "en_GB" finds its own row, "en_NZ" ends at "English". The comparison is
    // case-sensitive.
    static constexpr row_t kNames[] = {
        {"ja", nullptr, "Japanese"},
        {"en", "US", "English (United States)"},
        {"en", "GB", "English (United Kingdom)"},
        {"en", "AU", "English (Australia)"},
        {"en", "CA", "English (Canada)"},
        {"en", nullptr, "English"},
        {"zh", "CN", "Chinese (Simplified)"},
        {"zh", "TW", "Chinese (Traditional)"},
        {"zh", nullptr, "Chinese"},
        {"ko", nullptr, "Korean"},
        {"de", nullptr, "German"},
        {"fr", nullptr, "French"},
        {"es", nullptr, "Spanish"},
        {"it", nullptr, "Italian"},
        {"ru", nullptr, "Russian"},
        {"pt", "BR", "Portuguese (Brazil)"},
        {"pt", nullptr, "Portuguese"},
    };
    for (const row_t& row : kNames)
        if (language == row.language && (row.territory == nullptr || territory == row.territory))
            return row.name;
    // An unlisted language is shown as its locale name without encoding or modifier: "sv_SE.UTF-8"
    // gives "sv_SE".
    return base;
}

// ---- the record and its text ----------------------------------------------------------------

std::vector<system_report_piece_t> BuildSystemReport(const system_facts_t& facts, SystemReport& report) {
    std::vector<system_report_piece_t> out;
    auto line = [&out](std::string text) { out.push_back({std::move(text), false}); };
    auto raw = [&out](std::string text) { out.push_back({std::move(text), true}); };

    // Clears whatever the caller's record held, so fields that are skipped below, such as the
    // processor fields without CPUID, read as zero or empty text.
    std::memset(&report, 0, sizeof(report));
    report.size = sizeof(SystemReport);
    report.cpuCount = std::max(facts.cpuCount, 1u);
    // The counts do not depend on the processor's identification, and their users
    // size pools by them, so they are kept even without it.
    report.physicalCores = std::max(facts.physicalCores, 1u);
    report.logicalProcessors = std::max(facts.logicalProcessors, 1u);

    line("\r\n[Information]");

    const system_cpu_facts_t& cpu = facts.cpu;
    if (cpu.hasCpuid) {
        report.cpuFeaturesEdx = cpu.leaf1Edx;
        report.cpuFeaturesEcx = cpu.leaf1Ecx;
        report.cpuFeatures7Ebx = cpu.leaf7Ebx;
        // Extended feature words count only if the leaf exists; otherwise they are taken as zero,
        // so no extended bit can add a feature name.
        const bool has_ext = cpu.extMax >= 0x80000001u;
        const uint32_t ext_edx = has_ext ? cpu.extEdx : 0;
        const uint32_t ext_ecx = has_ext ? cpu.extEcx : 0;
        report.cpuExtFeaturesEdx = ext_edx;
        report.cpuExtFeaturesEcx = ext_ecx;
        if (cpu.extMax >= 0x80000004u)
            copy_field(report.cpuName, sizeof(report.cpuName), TidyBrandString(cpu.brand), 63);

        const size_t v = vendor_index(cpu.vendor);
        copy_field(report.cpuVendor, sizeof(report.cpuVendor),
                   std::string(cpu.vendor, strnlen(cpu.vendor, 12)), 12);
        line(format("CPU Vendor:      %s", report.cpuVendor));

        const uint32_t edx = cpu.leaf1Edx, ecx = cpu.leaf1Ecx, ebx7 = cpu.leaf7Ebx;
        std::string features = "CPU Feature:     ";
        if (bit(edx, 0)) features += "FPU ";
        if (bit(edx, 4)) features += "TimeStamp ";
        if (v == kAmd && bit(ext_edx, 22))
            features += "MMX(AMD) ";
        else if (bit(edx, 23))
            features += "MMX ";
        // Only the highest level found is named, so the tests run from newest to oldest; the AVX
        // and BMI chains below work the same way. SSE4A is looked up for AMD alone.
        if (bit(ecx, 20))
            features += "SSE4.2 ";
        else if (bit(ecx, 19))
            features += "SSE4.1 ";
        else if (v == kAmd && bit(ext_ecx, 6))
            features += "SSE4A ";
        else if (bit(ecx, 9))
            features += "SSSE3 ";
        else if (bit(ecx, 0))
            features += "SSE3 ";
        else if (bit(edx, 26))
            features += "SSE2 ";
        else if (bit(edx, 25))
            features += "SSE ";
        if (bit(ebx7, 16))
            features += "AVX-512 ";
        else if (bit(ebx7, 5))
            features += "AVX2 ";
        else if (bit(ecx, 28))
            features += "AVX ";
        if (bit(ebx7, 8))
            features += "BMI2 ";
        else if (bit(ebx7, 3))
            features += "BMI1 ";
        if (bit(ecx, 12)) features += "FMA ";
        if (v == kAmd && bit(ext_ecx, 16)) features += "FMA4 ";
        if (v == kIntel) {
            if (bit(ext_edx, 29)) features += "Intel64 ";
        } else if (v == kAmd) {
            if (bit(ext_edx, 30))
                features += "3DNow!(Ex) ";
            else if (bit(ext_edx, 31))
                features += "3DNow! ";
            if (bit(ext_ecx, 8)) features += "3DNowPrefetch ";
            if (bit(ext_edx, 29)) features += "AMD64 ";
        } else if (bit(ext_edx, 29)) {
            features += "x86-64 ";
        }
        line(features);

        const uint32_t eax = cpu.signature;
        line(format("CPU ID:          Type:%02x Family:%02x Model:%02x Stepping:%02x", (eax >> 12) & 3,
                    (eax >> 8) & 0xF, (eax >> 4) & 0xF, eax & 0xF));

        report.cpuBrandIndex = cpu.leaf1Ebx & 0xFF;
        // Reached without brand leaves and also when the brand text is blank. It needs
        // cpuBrandIndex, which is set just above.
        if (report.cpuName[0] == '\0')
            copy_field(report.cpuName, sizeof(report.cpuName),
                       NameProcessorFromTables(cpu.vendor, eax, report.cpuBrandIndex), 63);
        line(format("CPU Detected:    %s", report.cpuName));

        if (bit(edx, 4)) {
            report.cpuClock = cpu.clock;
            const uint32_t c = report.cpuClock;
            // The clock is in units of 10 kHz, so 100000 is 1 GHz. 93312 gives "933.12MHz"; 350000
            // gives 350000 / 100000 = 3 and (350000 / 1000) % 100 = 50, so "3.50GHz".
            if (c < 100000)
                line(format("CPU Frequency:   %d.%02dMHz", static_cast<int>(c / 100),
                            static_cast<int>(c % 100)));
            else
                line(format("CPU Frequency:   %d.%02dGHz", static_cast<int>(c / 100000),
                            static_cast<int>((c / 1000) % 100)));
        }

        // The raw label has no line end, so it may be written only when at least one of the three
        // lines below follows to complete it. The first of them continues the label; the prefix
        // then turns to blanks that align the others beneath it.
        if (report.cpuCount > 1 || report.physicalCores > 1 || report.logicalProcessors > 1) {
            raw("CPU Number of    ");
            const char* prefix = "";
            if (report.physicalCores > 1) {
                line(format("%sPhysical cores:     %d", prefix, static_cast<int>(report.physicalCores)));
                prefix = "                 ";
            }
            if (report.logicalProcessors > 1) {
                line(format("%sLogical threads:    %d", prefix, static_cast<int>(report.logicalProcessors)));
                prefix = "                 ";
            }
            if (report.cpuCount > 1)
                line(format("%sLogical processors: %d", prefix, static_cast<int>(report.cpuCount)));
        }
    }

    // Operating system: the name parts joined by single blanks.
    std::string os_name;
    // With Caption "Linux", OSArchitecture "x86_64" and Version "6.1.0" this gives "Linux (x86_64)
    // 6.1.0". Parts come out in the order of the list, and a blank one leaves no double space.
    for (const auto& [key, value] : facts.osProperties) {
        const std::string text = trim(value);
        if (text.empty()) continue;
        if (!os_name.empty()) os_name += ' ';
        os_name += key == "OSArchitecture" ? "(" + text + ")" : text;
    }
    if (os_name.empty())
        os_name = format("Unknown OS Version %d.%d.%d %s", static_cast<int>(facts.osMajor),
                         static_cast<int>(facts.osMinor), static_cast<int>(facts.osBuild),
                         facts.osServicePack.c_str());
    copy_field(report.osName, sizeof(report.osName), os_name, 255);
    line(format("OS:              %s", report.osName));

    copy_field(report.userLanguage, sizeof(report.userLanguage), facts.userLanguage, 31);
    line(format("User Language:   %s", report.userLanguage));

    report.memory = facts.memory;
    // Set here rather than taken from the facts, so the length is right even when the memory query
    // failed and the figures are zero.
    report.memory.length = sizeof(memory_status_t);
    char total[32];
    FormatByteSize(total, sizeof(total), report.memory.totalPhys);
    line(format("Memory:          %s", total));

    raw("Drive List:     ");
    bool first = true;
    for (const system_drive_fact_t& d : facts.drives) {
        // The letter indexes the 26 words of report.drives, so anything outside A to Z is skipped
        // before the array is touched.
        if (d.drive < 0 || d.drive > 25) continue;
        uint32_t& word = report.drives[d.drive];
        word |= kDriveExists;
        if (d.system) word |= kDriveHoldsSystem;
        if (d.temporary) word |= kDriveHoldsTemporary;
        const bool fixed = d.type == platform::os::kDriveFixed || d.type == platform::os::kDriveRamDisk;
        if (fixed) {
            word |= kDriveFixedOrRam;
            if (d.pageFile) word |= kDriveHoldsPageFile;
        }
        // Built from the stored bits rather than from the facts, so the log agrees with the
        // record: a page file is mentioned only on a fixed drive or RAM disk.
        std::string flags;
        if (word & kDriveHoldsSystem) flags += ", system";
        if (word & kDriveHoldsTemporary) flags += ", temporary";
        if (word & kDriveHoldsPageFile) flags += ", pagefile";
        const char* prefix = first ? "" : "                ";
        const char letter = static_cast<char>('A' + d.drive);
        if (d.type == platform::os::kDriveRemovable) {
            line(format("%s %c: %s%s", prefix, letter, d.drive <= 2 ? "FDD" : "Removable", flags.c_str()));
        } else if (fixed) {
            char total_text[32], free_text[32];
            FormatByteSize(total_text, sizeof(total_text), d.totalBytes);
            FormatByteSize(free_text, sizeof(free_text), d.freeBytes);
            line(format("%s %c: %s %s [%s] %s(free: %s)%s", prefix, letter,
                        d.type == platform::os::kDriveFixed ? "HDD" : "RAM Drive", d.fileSystem.c_str(),
                        d.label.c_str(), total_text, free_text, flags.c_str()));
        } else if (d.type == platform::os::kDriveRemote) {
            line(format("%s %c: Remote Drive%s", prefix, letter, flags.c_str()));
        } else if (d.type == platform::os::kDriveCdRom) {
            line(format("%s %c: ODD%s", prefix, letter, flags.c_str()));
        } else {
            line(format("%s %c: Unknown Drive%s", prefix, letter, flags.c_str()));
        }
        first = false;
    }
    // With no drive listed, an empty line ends the raw "Drive List:" label, so that the next text
    // starts on its own line.
    if (first) line("");

    // Each word holds two 16-bit numbers, the high half first: a version of 0x00040009 prints as
    // "4.9".
    if (facts.hasDirectX)
        line(format("DirectX:         %d.%d.%d.%d", static_cast<int>(facts.directXVersion >> 16),
                    static_cast<int>(facts.directXVersion & 0xFFFF),
                    static_cast<int>(facts.directXRevision >> 16),
                    static_cast<int>(facts.directXRevision & 0xFFFF)));
    return out;
}

system_facts_t GatherSystemFacts() {
    system_facts_t facts;

    const uint64_t online = platform::os::OnlineProcessorMask();
    if (online != 0) {
        // Counts upward from processor 0 and stops at the first gap or at 32: mask 0x0B
        // (processors 0, 1 and 3) gives 2. A mask of 0 means unknown and leaves the default of 1.
        facts.cpuCount = 1;
        while (facts.cpuCount < 32 && ((online >> facts.cpuCount) & 1) != 0) ++facts.cpuCount;
    }

#if QUENLOW_HAS_CPUID
    read_cpuid(facts.cpu);
    // The measurement reads the time stamp, so it runs only when leaf 1 reports that counter (EDX
    // bit 4). It busy-waits for half a millisecond.
    if (facts.cpu.hasCpuid && bit(facts.cpu.leaf1Edx, 4)) facts.cpu.clock = measure_clock();
#endif
    const uint32_t cores = platform::os::PhysicalCoreCount();
    facts.physicalCores = cores != 0 ? cores : 1;
    facts.logicalProcessors = platform::os::ConfiguredProcessorCount();

    platform::os::OsRelease os;
    if (platform::os::QueryOsRelease(os)) {
        facts.osProperties = {{"Caption", to_ansi(!os.pretty_name.empty() ? os.pretty_name : os.system)},
                              {"OSArchitecture", to_ansi(os.machine)},
                              {"Version", to_ansi(os.release)},
                              {"CSDVersion", ""}};
        facts.osMajor = os.major;
        facts.osMinor = os.minor;
        facts.osBuild = os.patch;
    }

    facts.userLanguage = LanguageNameOfLocale(platform::os::UserLocaleName());

    platform::os::MemoryStatus memory;
    // If the query fails, the memory figures stay zero and the report shows "0byte".
    if (platform::os::QueryMemoryStatus(memory)) {
        facts.memory.length = sizeof(memory_status_t);
        facts.memory.memoryLoad = memory.load;
        facts.memory.totalPhys = memory.total_physical;
        facts.memory.availPhys = memory.available_physical;
        facts.memory.totalPageFile = memory.total_page_file;
        facts.memory.availPageFile = memory.available_page_file;
        facts.memory.totalVirtual = memory.total_virtual;
        facts.memory.availVirtual = memory.available_virtual;
    }

    facts.drives = drive_facts();
    // No DirectX here: its line is left out, as when its version cannot be read.
    return facts;
}

const SystemReport* CollectSystemReport() {
    static SystemReport report{};
    static std::once_flag collected;
    // Threads that arrive during the first call wait until the record is filled and logged, so
    // nobody sees it half done. The log functions used inside must not call CollectSystemReport
    // themselves, as that would enter the same once_flag again.
    std::call_once(collected, [] {
        for (const system_report_piece_t& piece : BuildSystemReport(GatherSystemFacts(), report)) {
            // Line text goes through "%s" because it can contain a percent sign, for example from
            // a mount point, which must not be read as a format.
            if (piece.raw)
                WriteLogRaw(piece.text.c_str());
            else
                WriteLogLine("%s", piece.text.c_str());
        }
    });
    return &report;
}

DriveInfo::DriveInfo(int drive) {
    type = 1;  // no such drive
    if (drive < 0 || drive > 25) return;
    // Lists the volumes anew for each object, so the free space is current, unlike the figures
    // logged by the report. A letter that is not found keeps type 1 with zero sizes and empty
    // names.
    for (const system_drive_fact_t& d : drive_facts()) {
        if (d.drive != drive) continue;
        type = d.type;
        freeBytes = d.freeBytes;
        totalBytes = d.totalBytes;
        volumeLabel = d.label;
        fileSystemName = d.fileSystem;
    }
}

// Asks the system on each call instead of using the shared record, so it neither triggers the
// report nor writes to the log.
uint64_t GetTotalPhysicalMemory() {
    platform::os::MemoryStatus memory;
    platform::os::QueryMemoryStatus(memory);
    return memory.total_physical;
}
