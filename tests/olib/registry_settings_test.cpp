// Registry settings access over the registry files of a sandbox.
#include "olib/registry_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "olib/text_convert.h"
#include "platform/os/registry.h"
#include "tests/support/sandbox.h"

namespace registry_settings_test {

namespace os = platform::os;
using testing_support::Sandbox;

// Root used for kRegCurrentUser: a subkey such as "main" is appended to it. The font key below
// lies beside it, not under it, and is reached through kRegCompanyRoot.
const std::string kProductKey = "Software\\HalvessaWorks\\ostralim_20_trial";
const std::string kFontKey = "Software\\HalvessaWorks\\Common\\v1_font";

// Built from iterators rather than a C string, so zero bytes inside the text are kept and
// compared.
std::vector<uint8_t> Data(const std::string& bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The four bytes of the float as they lie in memory, which is the form GetFontAdjust expects in
// the registry.
std::string FloatBytes(float value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

class RegistrySettingsTest : public ::testing::Test {
protected:
    // The key table cache and the window colour are globals that outlive a test. Without this
    // reset a test would see the keys or the colour left by an earlier one.
    void SetUp() override {
        ResetKeyCustomCache();
        g_wnd_color_hsv = kDefaultWndColorHSV;
    }
    void TearDown() override { ResetKeyCustomCache(); }

    // A value of any type, written beside the functions under test.
    void Seed(const std::string& key, const std::string& name, uint32_t type, const std::string& bytes) {
        // A fatal failure leaves only this helper, not the test that called it.
        ASSERT_TRUE(os::RegistrySetValue(key, name, type, bytes.data(), bytes.size()));
    }
    // Gives an empty optional if the value does not exist, so test it before reading through it
    // where the value may be absent.
    std::optional<os::RegistryValue> Stored(const std::string& key, const std::string& name) {
        return os::RegistryQueryValue(key, name);
    }

    Sandbox sandbox;
};

struct DwordCase {
    const char* name;
    uint32_t type;
    std::string bytes;
    uint32_t expected;  // ReadRegistryDword
    // Needed apart from the expected number, because a stored 0 and a failed read both make
    // ReadRegistryDword return 0.
    bool read;          // ReadMainDword takes the value rather than the default
};
void PrintTo(const DwordCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadDwordTest : public RegistrySettingsTest, public ::testing::WithParamInterface<DwordCase> {};

TEST_P(ReadDwordTest, ValueBytesAsANumber) {
    const DwordCase& c = GetParam();
    Seed(kProductKey + "\\main", "Value", c.type, c.bytes);
    EXPECT_EQ(ReadRegistryDword("main", "Value"), c.expected);
    // The default differs from every expected number, so getting it back proves that the value was
    // not taken.
    EXPECT_EQ(ReadMainDword("Value", 0xDEFAu), c.read ? c.expected : 0xDEFAu);
}

// The stored type plays no part, only the size: up to four bytes are read, lowest first, and
// missing ones count as 0. So 34 12 gives 0x1234, and the string "abc" with its terminator gives
// 0x00636261. Five or eight bytes do not fit and are refused whole, not cut. An empty value still
// counts as read and gives 0, not the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDwordTest,
    ::testing::Values(
        DwordCase{"Dword", os::kRegDword, std::string("\x78\x56\x34\x12", 4), 0x12345678u, true},
        DwordCase{"FourByteString", os::kRegSz, std::string("abc\0", 4), 0x00636261u, true},
        DwordCase{"FourByteBinary", os::kRegBinary, std::string("\x01\x00\x00\x80", 4), 0x80000001u, true},
        DwordCase{"FiveByteString", os::kRegSz, std::string("abcd\0", 5), 0, false},
        DwordCase{"Qword", os::kRegQword, std::string(8, '\x01'), 0, false},
        DwordCase{"TwoBytesFillTheLowEnd", os::kRegBinary, std::string("\x34\x12", 2), 0x1234u, true},
        DwordCase{"ZeroIsNotAbsent", os::kRegDword, std::string(4, '\0'), 0, true},
        DwordCase{"EmptyValue", os::kRegBinary, std::string(), 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistrySettingsTest, MissingValuesGiveZeroOrTheDefault) {
    EXPECT_EQ(ReadRegistryDword("main", "Nothing"), 0u);
    EXPECT_EQ(ReadMainDword("Nothing", 42), 42u);
    // Now the key itself exists, so the next read covers a missing value in an existing key;
    // before this the key was missing as well.
    WriteRegistryDword(5, "main", "Other");
    EXPECT_EQ(ReadMainDword("Nothing", 42), 42u);
    EXPECT_EQ(ReadMainDword("other", 42), 5u);  // names ignore case
    EXPECT_EQ(RegValueExists("main", "Nothing"), 0);
    // The value exists under "main" only; another subkey does not see it.
    EXPECT_EQ(RegValueExists("voice", "Other"), 0);
    EXPECT_EQ(RegValueExists("main", "Other"), 1);
}

TEST_F(RegistrySettingsTest, ReadRegistryValue) {
    Seed(kProductKey + "\\main", "Font", os::kRegBinary, "0123456789");
    char buffer[16] = {};
    // Starts at a value no read returns, so the check shows that the size was really set.
    uint32_t size = 99;
    EXPECT_EQ(ReadRegistryValue("main", "Font", buffer, 16, &size), 1);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string(buffer, size), "0123456789");

    // A value that does not fit is not read; the size says so.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ReadRegistryValue("main", "Font", buffer, 4, &size), 0);
    EXPECT_EQ(size, 0u);
    // A refused read leaves the buffer as it was, without a partial copy of the first four bytes.
    EXPECT_EQ(buffer[0], 'x');

    // A capacity of 0 asks for the size only: it succeeds with 10, with or without a buffer. So a
    // return of 1 does not mean that bytes were copied.
    EXPECT_EQ(ReadRegistryValue("main", "Font", buffer, 0, &size), 1);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(ReadRegistryValue("main", "Font", nullptr, 0, &size), 1);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(ReadRegistryValue("main", "Missing", buffer, 16, &size), 0);
    EXPECT_EQ(size, 0u);
}

TEST_F(RegistrySettingsTest, WriteValueDerivesTheSizeFromTheType) {
    // A size of 0 means that the size follows from the type; for a string it is the length plus
    // the terminator, 5 + 1 = 6.
    ASSERT_EQ(WriteRegistryValue(kRegCurrentUser, "main", "Text", os::kRegSz, "hello", 0), 1);
    EXPECT_EQ(Stored(kProductKey + "\\main", "Text")->data, Data(std::string("hello\0", 6)));

    // The list ends at its empty string: 3 bytes for "ab", 2 for "c" and 1 for the end make 6, and
    // "tail" is not stored.
    const char multi[] = "ab\0c\0\0tail";
    ASSERT_EQ(WriteRegistryValue(kRegCurrentUser, "main", "Multi", os::kRegMultiSz, multi, 0), 1);
    EXPECT_EQ(Stored(kProductKey + "\\main", "Multi")->data, Data(std::string("ab\0c\0\0", 6)));

    const uint64_t qword = 0x0102030405060708ull;
    // A null subkey and an empty one both mean the product key itself.
    ASSERT_EQ(WriteRegistryValue(kRegCurrentUser, nullptr, "Q", os::kRegQword, &qword, 0), 1);
    EXPECT_EQ(Stored(kProductKey, "Q")->data.size(), 8u);

    // Binary data has no size that could be derived, so 0 stores an empty value. Callers have to
    // pass the real size, as the font write below does with 4.
    ASSERT_EQ(WriteRegistryValue(kRegCurrentUser, "", "Bin", os::kRegBinary, "xyz", 0), 1);
    EXPECT_TRUE(Stored(kProductKey, "Bin")->data.empty());

    ASSERT_EQ(WriteRegistryValue(kRegCompanyRoot, "v1_font", "Face", os::kRegBinary, "1234", 4), 1);
    EXPECT_EQ(Stored(kFontKey, "Face")->data, Data("1234"));
    EXPECT_FALSE(Stored(kProductKey + "\\v1_font", "Face"));

    // A root that is neither of the known ones is refused with 0.
    EXPECT_EQ(WriteRegistryValue(0x12345, "main", "Other", os::kRegDword, &qword, 0), 0);
}

TEST_F(RegistrySettingsTest, WriteDwordIfChanged) {
    // The last two arguments are the new value and the default. When they are equal and nothing is
    // stored, nothing is written and the result is -1, which is no failure.
    EXPECT_EQ(WriteRegistryDwordIfChanged("main", "Speed", 1, 1), -1);
    EXPECT_EQ(RegValueExists("main", "Speed"), 0);

    EXPECT_EQ(WriteRegistryDwordIfChanged("main", "Speed", 3, 1), 1);
    EXPECT_EQ(ReadRegistryDword("main", "Speed"), 3u);
    // Back to the default: the existing value is written, not left at 3.
    EXPECT_EQ(WriteRegistryDwordIfChanged("main", "Speed", 1, 1), 1);
    EXPECT_EQ(ReadRegistryDword("main", "Speed"), 1u);
    EXPECT_EQ(Stored(kProductKey + "\\main", "Speed")->type, os::kRegDword);
}

TEST_F(RegistrySettingsTest, DeleteValue) {
    // Deleting reports 1 also when the key or the value is absent, so the result does not tell
    // whether anything was removed.
    EXPECT_EQ(DeleteRegistryValue(kRegCurrentUser, "nokey", "Value"), 1);
    WriteRegistryDword(7, "main", "Value");
    EXPECT_EQ(DeleteRegistryValue(kRegCurrentUser, "main", "Missing"), 1);
    // Deleting a name that is not there leaves its neighbours in the key alone.
    EXPECT_EQ(RegValueExists("main", "Value"), 1);
    EXPECT_EQ(DeleteRegistryValue(kRegCurrentUser, "main", "Value"), 1);
    EXPECT_EQ(RegValueExists("main", "Value"), 0);

    Seed(kFontKey, "Face", os::kRegBinary, "abcd");
    EXPECT_EQ(DeleteRegistryValue(kRegCompanyRoot, "v1_font", "Face"), 1);
    EXPECT_FALSE(Stored(kFontKey, "Face"));
}

TEST_F(RegistrySettingsTest, SaveWindowColour) {
    // SetUp has put the default colour in place and nothing is stored yet, so the save is skipped
    // with -1.
    EXPECT_EQ(SaveWndColorHSV(), -1);
    EXPECT_EQ(RegValueExists("main", "WndColorHSV"), 0);

    g_wnd_color_hsv = {210, 170, 48, -1};
    EXPECT_EQ(SaveWndColorHSV(), 1);
    auto stored = Stored(kProductKey + "\\main", "WndColorHSV");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, os::kRegBinary);
    // Four 32-bit numbers, lowest byte first, make 16 bytes: 210 is d2, 170 is aa, 48 is 30, and
    // -1 is four times ff.
    EXPECT_EQ(stored->data, Data(std::string("\xd2\0\0\0\xaa\0\0\0\x30\0\0\0\xff\xff\xff\xff", 16)));

    // Once it exists, the default is written too.
    g_wnd_color_hsv = kDefaultWndColorHSV;
    EXPECT_EQ(SaveWndColorHSV(), 1);
    EXPECT_EQ(Stored(kProductKey + "\\main", "WndColorHSV")->data,
              Data(std::string("\0\0\0\0\0\0\0\0\xff\0\0\0\x99\0\0\0", 16)));
}

TEST_F(RegistrySettingsTest, KeyCustomFillsFromTheStoredBytes) {
    // Eight bytes fill the first two of twelve entries: 39 01 00 00 becomes 0x139. The entries not
    // covered by the stored data read as 0.
    Seed(kProductKey + "\\custom", "KeyCustom", os::kRegBinary, std::string("\x1c\0\0\0\x39\x01\0\0", 8));
    EXPECT_EQ(GetKeyCustom(0), 0x1cu);
    EXPECT_EQ(GetKeyCustom(1), 0x139u);
    for (int i = 2; i < 12; ++i) EXPECT_EQ(GetKeyCustom(i), 0u) << i;
    // Valid indices run from 0 to 11; one on either side gives 0 instead of reading outside the
    // table.
    EXPECT_EQ(GetKeyCustom(12), 0u);
    EXPECT_EQ(GetKeyCustom(-1), 0u);

    // Kept for the run: a later change is not seen.
    Seed(kProductKey + "\\custom", "KeyCustom", os::kRegBinary, std::string("\x02\0\0\0", 4));
    EXPECT_EQ(GetKeyCustom(0), 0x1cu);
}

TEST_F(RegistrySettingsTest, KeyCustomFailedReadIsTriedAgain) {
    // Nothing is stored yet, and this failure must not be cached, or the later reads would stay at
    // 0 for good. The table holds 12 * 4 = 48 bytes: 49 are refused whole, and 48 fill it to the
    // last entry.
    EXPECT_EQ(GetKeyCustom(0), 0u);
    Seed(kProductKey + "\\custom", "KeyCustom", os::kRegBinary, std::string(49, '\x01'));
    EXPECT_EQ(GetKeyCustom(0), 0u);  // longer than the table: not read
    Seed(kProductKey + "\\custom", "KeyCustom", os::kRegBinary, std::string(48, '\x01'));
    EXPECT_EQ(GetKeyCustom(11), 0x01010101u);
}

struct FontCase {
    const char* name;
    std::string face;
    float expected;
};
void PrintTo(const FontCase& c, std::ostream* os) {
    *os << c.name;
}

class FontAdjustTableTest : public RegistrySettingsTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontAdjustTableTest, BuiltInRatio) {
    // The second argument allows a stored ratio to override the built-in one. The same literals
    // are used on both sides, so exact float comparison is right here.
    EXPECT_EQ(GetFontAdjust(GetParam().face.c_str(), false), GetParam().expected);
    EXPECT_EQ(GetFontAdjust(GetParam().face.c_str(), true), GetParam().expected);  // nothing stored
}

// Names match whole and by case: "gabriola" gets 0, not 0.5. Unknown and empty names give 0 as
// well. The Japanese names are converted to the system's ANSI code page, because GetFontAdjust
// takes its name as narrow text.
INSTANTIATE_TEST_SUITE_P(
    Faces, FontAdjustTableTest,
    ::testing::Values(FontCase{"Gabriola", "Gabriola", 0.5f}, FontCase{"CambriaMath", "Cambria Math", 2.48f},
                      FontCase{"Gadugi", "Gadugi", -0.07f}, FontCase{"SitkaSmall", "Sitka Small", 0.43f},
                      FontCase{"LastOfLeftColumn", "MV Boli", 0.0f},
                      FontCase{"YaHeiUi", "Microsoft YaHei UI", 0.21f},
                      FontCase{"JapaneseExtraLight", ToMultiByte(L"源ノ角ゴシック ExtraLight", CP_ACP),
                               0.25f},
                      FontCase{"JapaneseHeavy", ToMultiByte(L"源ノ角ゴシック Heavy", CP_ACP), 0.34f},
                      FontCase{"Unknown", "Arial", 0.0f}, FontCase{"CaseMatters", "gabriola", 0.0f},
                      FontCase{"Empty", "", 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistrySettingsTest, FontAdjustFromTheCompanyKey) {
    Seed(kFontKey, "Gabriola", os::kRegBinary, FloatBytes(1.5f));
    EXPECT_EQ(GetFontAdjust("Gabriola", true), 1.5f);
    EXPECT_EQ(GetFontAdjust("Gabriola", false), 0.5f);

    const std::string japanese = ToMultiByte(L"源ノ角ゴシック Bold", CP_ACP);
    // Written through the function under test, so the name passes the same narrow-text conversion
    // as the lookup that follows.
    ASSERT_EQ(WriteRegistryValue(kRegCompanyRoot, "v1_font", japanese.c_str(), os::kRegBinary,
                                 FloatBytes(-0.125f).data(), 4),
              1);
    EXPECT_EQ(GetFontAdjust(japanese.c_str(), true), -0.125f);
    EXPECT_EQ(GetFontAdjust(japanese.c_str(), false), 0.3f);

    // Only a whole float counts.
    Seed(kFontKey, "Candara", os::kRegBinary, std::string("\x00\x3f", 2));
    EXPECT_EQ(GetFontAdjust("Candara", true), 0.07f);
    Seed(kFontKey, "Candara", os::kRegBinary, FloatBytes(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(GetFontAdjust("Candara", true), 0.07f);
    Seed(kFontKey, "Candara", os::kRegBinary, FloatBytes(1.0f) + "x");
    EXPECT_EQ(GetFontAdjust("Candara", true), 0.07f);
    // The product's own key does not count.
    Seed(kProductKey + "\\v1_font", "Arial", os::kRegBinary, FloatBytes(2.0f));
    EXPECT_EQ(GetFontAdjust("Arial", true), 0.0f);
}

}  // namespace
