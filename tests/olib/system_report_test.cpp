// The system report: byte-size texts, processor naming, the record and its log text
// built from fixed facts, and one real collection on this machine.
#include "olib/system_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <ostream>
#include <string>

#include "olib/log.h"
#include "platform/os/debug_output.h"
#include "platform/os/system_info.h"

namespace system_report_test {

// ---- byte sizes ---------------------------------------------------------------------------

struct SizeCase {
    uint64_t count;
    const char* text;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.count;
}

class ByteSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The return value is the length of the text without its terminator, which is why it is compared
// with strlen.
TEST_P(ByteSizeTest, Formats) {
    char buffer[32];
    const int n = FormatByteSize(buffer, sizeof(buffer), GetParam().count);
    EXPECT_STREQ(buffer, GetParam().text);
    EXPECT_EQ(n, static_cast<int>(std::strlen(GetParam().text)));
}

// Units grow by 1024, so EB is 2^60 and the largest uint64_t is just under 16 EB.
constexpr uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024, PB = TB * 1024, EB = PB * 1024;

// Bytes and KB are printed as whole numbers, so 1536 gives "1KB"; from MB on there are two
// decimals. A unit is used from exactly its own size: MB - 1 is still "1023KB". GB + GB / 100 is
// about 1.00999 GB, which rounding would show as 1.01 but cutting shows as 1.00.
INSTANTIATE_TEST_SUITE_P(SystemReport, ByteSizeTest,
                         ::testing::Values(SizeCase{0, "0byte"}, SizeCase{1, "1byte"},
                                           SizeCase{1023, "1023byte"}, SizeCase{1024, "1KB"},
                                           SizeCase{1536, "1KB"}, SizeCase{MB - 1, "1023KB"},
                                           SizeCase{MB, "1.00MB"}, SizeCase{MB + MB / 2, "1.50MB"},
                                           // The fraction is truncated, never rounded up.
                                           SizeCase{2 * GB - 1, "1.99GB"}, SizeCase{GB + GB / 100, "1.00GB"},
                                           SizeCase{8 * GB, "8.00GB"}, SizeCase{3 * TB + TB / 4, "3.25TB"},
                                           SizeCase{PB, "1.00PB"}, SizeCase{EB, "1.00EB"},
                                           // No unit past EB.
                                           SizeCase{std::numeric_limits<uint64_t>::max(), "15.99EB"}));

TEST(SystemReport, ByteSizeIsCutToTheBuffer) {
    char buffer[4];
    // The full text would be "1.50GB". Four bytes hold three characters and the terminator, and
    // the result counts what was written, not the length the full text would have had as snprintf
    // does.
    EXPECT_EQ(FormatByteSize(buffer, sizeof(buffer), 1536 * MB), 3);
    EXPECT_STREQ(buffer, "1.5");
    // With a size of 0 there is no room even for a terminator, so the result is 0.
    EXPECT_EQ(FormatByteSize(buffer, 0, 1), 0);
}

TEST(SystemReport, TemporaryByteSizes) {
    // A negative count is formatted by its magnitude with a minus sign in front, so the KB value
    // is cut toward zero.
    EXPECT_STREQ(FormatByteSizeTemp(-1536), "-1KB");
    EXPECT_STREQ(FormatByteSizeTemp(static_cast<int64_t>(MB + MB / 2)), "1.50MB");
    // The magnitude of the smallest int64_t, 2^63, does not fit in an int64_t. The expected text
    // is that of 2^63 - 1, 7.99EB, and not 8.00EB.
    EXPECT_STREQ(FormatByteSizeTemp(std::numeric_limits<int64_t>::min()), "-7.99EB");
    // Four buffers used in turn: a text lives until four more have been asked for.
    const char* texts[4];
    // All four texts are fetched before any is checked, so a buffer reused too early would show a
    // later digit in an earlier text.
    for (int i = 0; i < 4; ++i) texts[i] = FormatByteSizeTemp(i);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i][0], '0' + i);
    // The fifth request wraps round to the buffer of the first. Comparing with texts[0] works
    // wherever the rotation stood when the test began.
    EXPECT_EQ(FormatByteSizeTemp(9), texts[0]);
}

// ---- processor naming -------------------------------------------------------------------

TEST(SystemReport, BrandStringIsTidied) {
    // Blanks at both ends go and each inner run becomes one blank; the next case shows that tabs
    // count as blanks too.
    EXPECT_EQ(TidyBrandString("  Intel(R)   Core(TM)  "), "Intel(R) Core(TM)");
    EXPECT_EQ(TidyBrandString("\t AMD \t Ryzen"), "AMD Ryzen");
    // The explicit length 7 keeps the three NULs in the std::string; built from the bare literal
    // it would end at "Name" and test nothing.
    EXPECT_EQ(TidyBrandString(std::string("Name\0\0\0", 7)), "Name");
    EXPECT_EQ(TidyBrandString("   "), "");
}

// One processor as the naming tables see it, before its numbers are packed into a signature.
struct NameCase {
    const char* vendor;
    uint32_t type, family, model;
    uint32_t brand_index;
    const char* name;
};
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class ProcessorNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProcessorNameTest, FromTables) {
    const NameCase& c = GetParam();
    // The packing follows the CPUID signature: stepping in bits 0 to 3, model from bit 4, family
    // from bit 8, type from bit 12. Type 0, family 6, model 2 becomes 0x623. The stepping is fixed
    // at 3 and appears in none of the names.
    const uint32_t signature = (c.type << 12) | (c.family << 8) | (c.model << 4) | 3;
    EXPECT_EQ(NameProcessorFromTables(c.vendor, signature, c.brand_index), c.name);
}

// In the Intel rows the type adds a suffix: 1 gives "OverDrive" and 2 gives "Dual". A brand index
// of 0 leaves the model's own name in force. Where no name is found, the text falls back to the
// type, family and model numbers after the vendor's display name.
INSTANTIATE_TEST_SUITE_P(
    SystemReport, ProcessorNameTest,
    ::testing::Values(
        NameCase{"GenuineIntel", 0, 6, 2, 0, "Intel PentiumII Processor"},
        NameCase{"GenuineIntel", 0, 6, 4, 0, "Intel PentiumII or Celeron or Xeon Processor"},
        NameCase{"GenuineIntel", 1, 5, 4, 0, "Intel Pentium with MMX technology OverDrive Processor"},
        NameCase{"GenuineIntel", 2, 15, 0, 0, "Intel Pentium4 Dual Processor"},
        // The brand index replaces the model's name...
        NameCase{"GenuineIntel", 0, 6, 8, 2, "Intel PentiumIII Processor"},
        NameCase{"GenuineIntel", 0, 15, 2, 11, "Intel Pentium4 Xeon Processor"},
        // ... also with none; the display name keeps its trailing blank.
        NameCase{"GenuineIntel", 0, 6, 8, 5, "Intel  Unknown Processor (Type:00 Family:6, Model:8)"},
        NameCase{"AuthenticAMD", 0, 6, 5, 0, "AMD Athlon Processor"},
        NameCase{"AuthenticAMD", 0, 6, 8, 0, "AMD  Unknown Processor (Type:00 Family:6, Model:8)"},
        NameCase{"CentaurHauls", 0, 5, 9, 0, "IDT/Centaur WinChip 3 Processor"},
        NameCase{"GenuineTMx86", 3, 15, 3, 0, "Transmeta Efficeon ??? Processor"},
        NameCase{"SomeoneElse!", 0, 6, 2, 0, "Unknown  Unknown Processor (Type:00 Family:6, Model:2)"}));

TEST(SystemReport, LanguageNames) {
    EXPECT_EQ(LanguageNameOfLocale("ja_JP.UTF-8"), "Japanese");
    EXPECT_EQ(LanguageNameOfLocale("en_US.UTF-8"), "English (United States)");
    EXPECT_EQ(LanguageNameOfLocale("en_GB"), "English (United Kingdom)");
    // A region without an entry of its own falls back to the bare language, while en_US and en_GB
    // have names with their country.
    EXPECT_EQ(LanguageNameOfLocale("en_IN.UTF-8"), "English");
    EXPECT_EQ(LanguageNameOfLocale("C.UTF-8"), "Language Neutral");
    EXPECT_EQ(LanguageNameOfLocale(""), "Language Neutral");
    // An unknown language is returned as its locale code, with the encoding after the dot and the
    // modifier after the at sign removed.
    EXPECT_EQ(LanguageNameOfLocale("xx_YY.UTF-8@mod"), "xx_YY");
}

// ---- the record and its text from fixed facts -----------------------------------------------

// A quad-core Intel machine with a brand string, two drives and one processor group.
system_facts_t Facts() {
    // Each call builds a fresh set of facts, so a test can change its copy without touching any
    // other.
    system_facts_t f;
    f.cpuCount = 4;
    f.cpu.hasCpuid = true;
    // Thirteen bytes are the twelve letters of the vendor and the terminator.
    std::memcpy(f.cpu.vendor, "GenuineIntel", 13);
    // The 9 above these fields is the extended model, which does not enter the report: the log
    // shows Model:0e and not 9e.
    f.cpu.signature = 0x000906EA;  // type 0, family 6, model 14, stepping 10
    // The low byte is the brand index. It is 0 here, so the record's cpuBrandIndex is 0.
    f.cpu.leaf1Ebx = 0x00100800;
    // Bits 0, 4, 23, 25 and 26 are FPU, time stamp counter, MMX, SSE and SSE2.
    f.cpu.leaf1Edx = (1u << 0) | (1u << 4) | (1u << 23) | (1u << 25) | (1u << 26);
    // These are SSE3, SSSE3, FMA, SSE4.1, SSE4.2 and AVX. The feature line names just the highest
    // SSE and AVX level, so all the SSE bits together give "SSE4.2".
    f.cpu.leaf1Ecx = (1u << 0) | (1u << 9) | (1u << 12) | (1u << 19) | (1u << 20) | (1u << 28);
    // BMI1, AVX2 and BMI2; the log shows AVX2 in place of AVX and BMI2 in place of BMI1.
    f.cpu.leaf7Ebx = (1u << 3) | (1u << 5) | (1u << 8);
    // The highest extended leaf decides what else counts: the extended feature bits need
    // 0x80000001, and the brand string needs the leaves up to 0x80000004.
    f.cpu.extMax = 0x80000008u;
    // Bit 29 is 64-bit long mode, shown as "Intel64" for this vendor.
    f.cpu.extEdx = 1u << 29;
    f.cpu.extEcx = 0;
    // CPUID delivers the brand string as 48 bytes from three leaves of 16. The text with its two
    // leading blanks has 41 characters, and seven NULs fill the rest.
    f.cpu.brand = std::string("  Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz") + std::string(7, '\0');
    // The clock counts units of 10 kHz: 320012 is 3.20012 GHz, printed as 3.20GHz.
    f.cpu.clock = 320012;
    f.physicalCores = 4;
    f.logicalProcessors = 8;
    // The caption has blanks at both ends and CSDVersion is empty, so the expected OS line shows
    // the trimming and that an empty property adds no stray blank.
    f.osProperties = {{"Caption", " Debian GNU/Linux 12 (bookworm) "},
                      {"OSArchitecture", "x86_64"},
                      {"Version", "6.1.0-18-amd64"},
                      {"CSDVersion", ""}};
    f.userLanguage = "Japanese";
    f.memory.totalPhys = 16 * GB;
    f.memory.availPhys = 9 * GB;
    // The first number is the drive's index, with 0 for A:, so 2 is C:. The three flags at the end
    // stand for system, temporary files and page file, in that order.
    f.drives = {
        {2, platform::os::kDriveFixed, 100 * GB, 40 * GB + GB / 2, "/", "ext4", true, false, true},
        {3, platform::os::kDriveRamDisk, 2 * GB, 2 * GB, "/tmp", "tmpfs", false, true, false},
        {4, platform::os::kDriveCdRom, 0, 0, "", "", false, false, false},
    };
    return f;
}

// The text as the log receives it.
std::string Render(const std::vector<system_report_piece_t>& pieces) {
    std::string out;
    // A raw piece brings its own line ends; any other piece is one line and gets its CR LF here.
    for (const auto& p : pieces) out += p.raw ? p.text : p.text + "\r\n";
    return out;
}

TEST(SystemReport, LogTextOfAFixedMachine) {
    SystemReport report;
    // BuildSystemReport fills the record and returns the log pieces in one call. Comparing the
    // whole text also fixes the line order, the column padding and the continuation lines.
    const std::string text = Render(BuildSystemReport(Facts(), report));
    EXPECT_EQ(text,
              "\r\n[Information]\r\n"
              "CPU Vendor:      GenuineIntel\r\n"
              "CPU Feature:     FPU TimeStamp MMX SSE4.2 AVX2 BMI2 FMA Intel64 \r\n"
              "CPU ID:          Type:00 Family:06 Model:0e Stepping:0a\r\n"
              "CPU Detected:    Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\r\n"
              "CPU Frequency:   3.20GHz\r\n"
              "CPU Number of    Physical cores:     4\r\n"
              "                 Logical threads:    8\r\n"
              "                 Logical processors: 4\r\n"
              "OS:              Debian GNU/Linux 12 (bookworm) (x86_64) 6.1.0-18-amd64\r\n"
              "User Language:   Japanese\r\n"
              "Memory:          16.00GB\r\n"
              "Drive List:      C: HDD ext4 [/] 100.00GB(free: 40.50GB), system, pagefile\r\n"
              "                 D: RAM Drive tmpfs [/tmp] 2.00GB(free: 2.00GB), temporary\r\n"
              "                 E: ODD\r\n");
}

TEST(SystemReport, RecordOfAFixedMachine) {
    SystemReport report;
    // With a filler of 0xAB, a field that BuildSystemReport skipped would keep a value that fails
    // the checks below, where a zeroed record could hide it.
    std::memset(&report, 0xAB, sizeof(report));  // every field is written
    BuildSystemReport(Facts(), report);
    EXPECT_EQ(report.size, 600u);
    EXPECT_EQ(report.cpuFeaturesEdx, Facts().cpu.leaf1Edx);
    EXPECT_EQ(report.cpuFeaturesEcx, Facts().cpu.leaf1Ecx);
    EXPECT_EQ(report.cpuFeatures7Ebx, Facts().cpu.leaf7Ebx);
    EXPECT_EQ(report.cpuExtFeaturesEdx, 1u << 29);
    // The reserved bytes must be cleared on purpose, or the filler would still be in them.
    for (uint8_t b : report.reserved) EXPECT_EQ(b, 0);
    EXPECT_EQ(report.cpuClock, 320012u);
    EXPECT_EQ(report.cpuBrandIndex, 0u);
    EXPECT_STREQ(report.cpuVendor, "GenuineIntel");
    // This is the tidied brand string, without the leading blanks and the NUL filler of the facts.
    EXPECT_STREQ(report.cpuName, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    EXPECT_EQ(report.cpuCount, 4u);
    EXPECT_EQ(report.physicalCores, 4u);
    EXPECT_EQ(report.logicalProcessors, 8u);
    EXPECT_EQ(report.osVersionBits, 0u);
    EXPECT_STREQ(report.userLanguage, "Japanese");
    EXPECT_EQ(report.memory.length, 64u);
    EXPECT_EQ(report.memory.totalPhys, 16 * GB);
    // The array has one entry per drive letter, index 0 for A: to 25 for Z:. A letter that is not
    // among the facts has no bits set.
    EXPECT_EQ(report.drives[0], 0u);
    EXPECT_EQ(report.drives[2], kDriveExists | kDriveFixedOrRam | kDriveHoldsSystem | kDriveHoldsPageFile);
    EXPECT_EQ(report.drives[3], kDriveExists | kDriveFixedOrRam | kDriveHoldsTemporary);
    // An optical drive exists but is neither fixed nor RAM, so a single bit remains.
    EXPECT_EQ(report.drives[4], kDriveExists);
    EXPECT_EQ(report.drives[25], 0u);
}

// Variations of the fixed machine and the lines they change.
struct VariantCase {
    const char* label;
    // Applied to a fresh copy of Facts(), so each variant states just what differs from the fixed
    // machine.
    std::function<void(system_facts_t&)> change;
    // Searched as substrings. A fragment that runs on into the next line, such as one ending in
    // "\r\nOS:", also proves that nothing stands between the two lines.
    std::vector<std::string> present;
    std::vector<std::string> absent;
};
void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.label;
}

class ReportVariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ReportVariantTest, Lines) {
    // The parameter is shared and constant, so the change is made on a local copy before the
    // report is built.
    system_facts_t facts = Facts();
    GetParam().change(facts);
    SystemReport report;
    const std::string text = Render(BuildSystemReport(facts, report));
    for (const std::string& s : GetParam().present)
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const std::string& s : GetParam().absent)
        EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
}

// The count lines appear for counts above 1, and the first one printed carries the "CPU Number of"
// heading: with only the logical threads at 8, the heading moves to them. A clock of 95000 units
// is 950 MHz, below 1 GHz, so its unit changes. Without CPUID every CPU line disappears, the
// counts included.
INSTANTIATE_TEST_SUITE_P(
    SystemReport, ReportVariantTest,
    ::testing::Values(
        VariantCase{"OneProcessor",
                    [](system_facts_t& f) { f.cpuCount = f.physicalCores = f.logicalProcessors = 1; },
                    {"CPU Frequency:   3.20GHz\r\nOS:"},
                    {"CPU Number of"}},
        VariantCase{"OnlyLogicalThreads",
                    [](system_facts_t& f) { f.cpuCount = f.physicalCores = 1; },
                    {"CPU Number of    Logical threads:    8\r\nOS:"},
                    {"Physical cores", "Logical processors"}},
        VariantCase{"GigahertzClock",
                    [](system_facts_t& f) { f.cpu.clock = 250000; },
                    {"CPU Frequency:   2.50GHz\r\n"},
                    {}},
        VariantCase{"MegahertzClock",
                    [](system_facts_t& f) { f.cpu.clock = 95000; },
                    {"CPU Frequency:   950.00MHz\r\n"},
                    {}},
        VariantCase{"NoTimeStampCounter",
                    [](system_facts_t& f) { f.cpu.leaf1Edx &= ~(1u << 4); },
                    {"CPU Feature:     FPU MMX "},
                    {"CPU Frequency", "TimeStamp"}},
        VariantCase{"NoBrandString",
                    [](system_facts_t& f) {
                        // The brand text is still in the facts, but the highest leaf is now below
                        // 0x80000004, so it must be ignored and the name comes from the tables.
                        f.cpu.extMax = 0x80000001u;
                        // Type 0, family 6, model 2, stepping 3, which the tables name PentiumII.
                        f.cpu.signature = 0x00000623;
                    },
                    {"CPU Detected:    Intel PentiumII Processor\r\n"},
                    {"i7-8700"}},
        VariantCase{
            "AmdFeatures",
            [](system_facts_t& f) {
                std::memcpy(f.cpu.vendor, "AuthenticAMD", 13);
                // SSSE3 is set but must not be listed, because SSE4A from the extended bits takes
                // its place in the line.
                f.cpu.leaf1Ecx = 1u << 9;
                // Clears AVX2 and both BMI levels, so that they do not appear in the expected
                // line.
                f.cpu.leaf7Ebx = 0;
                // Bits 22, 29, 30 and 31 are the MMX extensions, long mode, extended 3DNow! and
                // 3DNow!. The extended form is the one printed, and long mode reads "AMD64" for
                // this vendor.
                f.cpu.extEdx = (1u << 22) | (1u << 29) | (1u << 30) | (1u << 31);
                // Bits 6, 8 and 16 are SSE4A, the 3DNow! prefetch and FMA4.
                f.cpu.extEcx = (1u << 6) | (1u << 8) | (1u << 16);
            },
            {"CPU Feature:     FPU TimeStamp MMX(AMD) SSE4A FMA4 3DNow!(Ex) 3DNowPrefetch AMD64 \r\n"},
            {"Intel64", "SSSE3"}},
        VariantCase{"OtherVendorFeatures",
                    [](system_facts_t& f) {
                        std::memcpy(f.cpu.vendor, "CentaurHauls", 13);
                        f.cpu.leaf1Ecx = 0;
                        // Replaces the whole register, so the FPU, time stamp and MMX names vanish
                        // from the line as well.
                        f.cpu.leaf1Edx = 1u << 25;
                        // Bit 16 is the AVX-512 foundation. The long mode bit from Facts() is
                        // still set and gets the neutral name "x86-64" for a vendor other than
                        // Intel and AMD.
                        f.cpu.leaf7Ebx = 1u << 16;
                    },
                    {"CPU Feature:     SSE AVX-512 x86-64 \r\n"},
                    {}},
        // Without extended leaves their registers do not count.
        VariantCase{"NoExtendedLeaves",
                    [](system_facts_t& f) { f.cpu.extMax = 0x80000000u; },
                    {"FMA \r\n"},
                    {"Intel64"}},
        VariantCase{"NoCpuid",
                    [](system_facts_t& f) { f.cpu.hasCpuid = false; },
                    {"\r\n[Information]\r\nOS:"},
                    {"CPU"}},
        VariantCase{"NoOsProperties",
                    [](system_facts_t& f) {
                        // Without properties the line is built from the three version numbers, and
                        // it keeps a trailing blank.
                        f.osProperties.clear();
                        f.osMajor = 6;
                        f.osMinor = 1;
                        f.osBuild = 0;
                    },
                    {"OS:              Unknown OS Version 6.1.0 \r\n"},
                    {}},
        VariantCase{"EmptyArchitectureIsSkipped",
                    [](system_facts_t& f) { f.osProperties[1].second = "  "; },
                    {"OS:              Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64\r\n"},
                    {"()"}},
        VariantCase{"NoDrives", [](system_facts_t& f) { f.drives.clear(); }, {"Drive List:     \r\n"}, {}},
        VariantCase{"RemovableAndRemote",
                    [](system_facts_t& f) {
                        // A removable drive is called FDD at A: but Removable at D:. The drive at
                        // D: has its page file flag set, yet the text must not mention it. Type 0
                        // gives "Unknown Drive".
                        f.drives = {{0, platform::os::kDriveRemovable, 0, 0, "", "", false, false, false},
                                    {3, platform::os::kDriveRemovable, 0, 0, "", "", false, true, true},
                                    {5, platform::os::kDriveRemote, 0, 0, "", "", false, false, false},
                                    {6, 0, 0, 0, "", "", false, false, false}};
                    },
                    {"Drive List:      A: FDD\r\n", "                 D: Removable, temporary\r\n",
                     "                 F: Remote Drive\r\n", "                 G: Unknown Drive\r\n"},
                    {"pagefile"}},
        VariantCase{"DirectX",
                    [](system_facts_t& f) {
                        f.hasDirectX = true;
                        // The version is split into 16-bit halves: 0x00040009 gives 4.9, and the
                        // revision 0x00000904 gives 0.2308.
                        f.directXVersion = 0x00040009;
                        f.directXRevision = 0x00000904;
                    },
                    {"DirectX:         4.9.0.2308\r\n"},
                    {}}),
    [](const ::testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.label); });

TEST(SystemReport, LongTextsAreBounded) {
    system_facts_t facts = Facts();
    facts.osProperties = {{"Caption", std::string(400, 'w')}};
    facts.userLanguage = std::string(50, 'l');
    // The brand fills all 48 bytes and has no NUL of its own, so the end of the name must come
    // from the string's length.
    facts.cpu.brand = std::string(48, 'b');
    SystemReport report;
    BuildSystemReport(facts, report);
    // Each text is cut one short of its field to leave room for the terminator: 400 characters
    // become 255 and 50 become 31. The 48-character name fits whole.
    EXPECT_EQ(std::strlen(report.osName), 255u);
    EXPECT_EQ(std::strlen(report.userLanguage), 31u);
    EXPECT_EQ(std::strlen(report.cpuName), 48u);
}

// ---- this machine ----------------------------------------------------------------------------

TEST(SystemReport, CollectsOnceOnThisMachine) {
    std::mutex mutex;
    std::string logged;
    // The log switch is a global; its old value is kept so that the test can put it back.
    const int saved_enabled = g_log_enabled;
    g_log_enabled = 1;
    // The hook captures mutex and logged by reference, so it must be removed before they go out of
    // scope. The lock keeps output from several threads from mixing inside the string.
    auto previous = platform::os::SetDebugOutputHook([&](const char* text) {
        std::lock_guard lock(mutex);
        logged += text;
    });
    // The log is written by the first collection in the process. An earlier call to
    // CollectSystemReport() would leave nothing to capture here.
    const SystemReport* first = CollectSystemReport();
    const SystemReport* second = CollectSystemReport();
    // The hook and the switch are restored before the first ASSERT, since a failing ASSERT leaves
    // the test at once and would skip the clean-up.
    platform::os::SetDebugOutputHook(previous);
    g_log_enabled = saved_enabled;

    ASSERT_NE(first, nullptr);
    // The same pointer shows that the second call returns the stored record and does not build
    // another one.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->size, 600u);
    EXPECT_GE(first->physicalCores, 1u);
    EXPECT_GE(first->logicalProcessors, 1u);
    EXPECT_GE(first->cpuCount, 1u);
    EXPECT_GT(first->memory.totalPhys, 0u);
    EXPECT_EQ(first->memory.totalPhys, GetTotalPhysicalMemory());
    EXPECT_NE(first->osName[0], '\0');
    EXPECT_NE(first->userLanguage[0], '\0');
    // The root file system is drive C:.
    EXPECT_NE(first->drives[2] & kDriveExists, 0u);
    EXPECT_NE(first->drives[2] & kDriveHoldsSystem, 0u);

    // Logged once, by the first call.
    const size_t heading = logged.find("[Information]");
    ASSERT_NE(heading, std::string::npos) << logged;
    // The search starts one character past the first heading, so a second report in the log would
    // be found.
    EXPECT_EQ(logged.find("[Information]", heading + 1), std::string::npos);
    EXPECT_NE(logged.find("Memory:          "), std::string::npos);
    EXPECT_NE(logged.find("Drive List:      C: "), std::string::npos);

    // Index 2 is drive C:, which maps to the root file system. A container or live system may have
    // its root in memory, so a RAM disk is accepted too.
    const DriveInfo root(2);
    EXPECT_TRUE(root.type == platform::os::kDriveFixed || root.type == platform::os::kDriveRamDisk)
        << root.type;
    EXPECT_GT(root.totalBytes, 0u);
    EXPECT_EQ(root.volumeLabel, "/");
    // Indices 0 to 25 cover A: to Z:, so 26 is the first one past the letters. It still builds an
    // object, whose type is 1.
    EXPECT_EQ(DriveInfo(25 + 1).type, 1u);
}

}  // namespace
