#include "platform/os/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sandbox.h"

namespace registry_test {

using namespace platform::os;
using testing_support::Sandbox;

const char kKey[] = "Software\\Company\\Product\\main";
const char kKeyFile[] = "config/Company/Product/main.reg";

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

bool Set(const std::string& key, const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
    return RegistrySetValue(key, name, type, data.data(), data.size());
}

class RegistryTest : public ::testing::Test {
protected:
    Sandbox sandbox_;
};

TEST_F(RegistryTest, KeyPathsMapToFilesBelowTheSettingsFolder) {
    EXPECT_EQ(RegistryKeyFile(kKey), sandbox_.root() + kKeyFile);
    EXPECT_EQ(RegistryKeyFile("Software/Company/Common"), sandbox_.config() + "Company/Common.reg");
    EXPECT_EQ(RegistryKeyFile("Software\\..\\..\\etc"), "");
    EXPECT_EQ(RegistryKeyFile("Software\\"), "");

    EXPECT_FALSE(RegistryKeyExists(kKey));
    ASSERT_TRUE(RegistryCreateKey(kKey));
    EXPECT_TRUE(RegistryKeyExists(kKey));
    EXPECT_TRUE(RegistryKeyExists("software\\COMPANY\\product\\Main"));  // keys ignore case too
    EXPECT_EQ(sandbox_.ReadFile(kKeyFile), "");
    EXPECT_FALSE(RegistryQueryValue(kKey, "anything"));
}

TEST_F(RegistryTest, ValuesRoundTripByteForByte) {
    std::vector<uint8_t> every_byte;
    for (int i = 0; i < 256; ++i) every_byte.push_back(static_cast<uint8_t>(i));
    struct Case {
        std::string name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"Count", kRegDword, {0x0a, 0, 0, 0}},
        {"Big", kRegQword, {1, 2, 3, 4, 5, 6, 7, 0x80}},
        {"Title", kRegSz, Bytes(std::string("\x93\xfa\x96\x7b \"q\" \\ \n", 12) + '\0')},
        {"\x83\x66\x81\x5b\x83\x5e", kRegBinary, every_byte},  // a Shift-JIS name
        {"Empty", kRegBinary, {}},
        {"ShortDword", kRegDword, {1, 2}},
        {"SzWithoutNul", kRegSz, Bytes("abc")},
        {"Multi", kRegMultiSz, Bytes(std::string("a\0b\0\0", 5))},
    };
    for (const auto& c : cases) ASSERT_TRUE(Set(kKey, c.name, c.type, c.data)) << c.name;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = RegistryQueryValue(kKey, c.name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
}

TEST_F(RegistryTest, FileIsReadableText) {
    const uint32_t count = 10;
    ASSERT_TRUE(RegistrySetValue(kKey, "Count", kRegDword, &count, 4));
    ASSERT_TRUE(Set(kKey, "Name", kRegSz, Bytes(std::string("Ab\x93\xfa", 4) + '\0')));
    ASSERT_TRUE(Set(kKey, "Blob", kRegBinary, {0x01, 0xff}));
    // The key's unnamed default value, and a value really named "@".
    const uint32_t hundred = 100, one = 1;
    ASSERT_TRUE(RegistrySetValue(kKey, "", kRegDword, &hundred, 4));
    ASSERT_TRUE(RegistrySetValue(kKey, "@", kRegDword, &one, 4));
    const std::string text = sandbox_.ReadFile(kKeyFile);
    EXPECT_NE(text.find("\n\"Count\"=dword:0000000a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\"Name\"=sz:\"Ab\\x93\\xfa\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\"Blob\"=hex(3):01,ff\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n@=dword:00000064\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\"@\"=dword:00000001\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"\"="), std::string::npos) << text;
    // Both read back as what they were.
    EXPECT_EQ(RegistryQueryValue(kKey, "")->data, (std::vector<uint8_t>{100, 0, 0, 0}));
    EXPECT_EQ(RegistryQueryValue(kKey, "@")->data, (std::vector<uint8_t>{1, 0, 0, 0}));
    // A file that wrote the default value with an empty quoted name still reads.
    sandbox_.WriteFile(kKeyFile, "\"\"=dword:00000007\n");
    EXPECT_EQ(RegistryQueryValue(kKey, "")->data, (std::vector<uint8_t>{7, 0, 0, 0}));
}

TEST_F(RegistryTest, AbsentDiffersFromZeroAndDeleteRemoves) {
    const uint32_t zero = 0;
    ASSERT_TRUE(RegistrySetValue(kKey, "Zero", kRegDword, &zero, 4));
    auto value = RegistryQueryValue(kKey, "Zero");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->data, std::vector<uint8_t>(4, 0));
    EXPECT_FALSE(RegistryQueryValue(kKey, "Missing"));
    EXPECT_FALSE(RegistryQueryValue("Software\\Company\\Nowhere", "Zero"));

    bool existed = false;
    EXPECT_TRUE(RegistryDeleteValue(kKey, "ZERO", &existed));
    EXPECT_TRUE(existed);
    EXPECT_FALSE(RegistryQueryValue(kKey, "Zero"));
    EXPECT_TRUE(RegistryDeleteValue(kKey, "Zero", &existed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(RegistryDeleteValue("Software\\Company\\Nowhere", "Zero", &existed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(RegistryKeyExists(kKey));  // deleting the last value keeps the key
}

// A miss is remembered while the key's folder stays as it was; a key file written
// by another program (not through these functions) is seen at the next read, in
// any case of its name, whether the folder had long been quiet or just changed.
TEST_F(RegistryTest, AKeyWrittenByAnotherProgramIsSeenAfterItWasMissing) {
    struct Case {
        const char* file;   // below the product's folder
        bool folder_quiet;  // its times lie well in the past at the first read
    };
    const Case cases[] = {{"custom.reg", true}, {"CUSTOM.reg", true}, {"custom.reg", false}};
    const char kCustom[] = "Software\\Company\\Product\\custom";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.folder_quiet ? " quiet" : " fresh"));
        std::filesystem::remove_all(sandbox_.config());
        ASSERT_TRUE(RegistryCreateKey(kKey));  // the folder exists, the key does not
        const std::string folder = sandbox_.config() + "Company/Product";
        if (c.folder_quiet) {
            const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), old, 0), 0);
        }
        for (int again = 0; again < 2; ++again) {
            EXPECT_FALSE(RegistryKeyExists(kCustom));
            EXPECT_FALSE(RegistryQueryValue(kCustom, "KeyCustom"));
        }
        sandbox_.WriteFile(std::string("config/Company/Product/") + c.file, "\"KeyCustom\"=dword:00000007\n");
        EXPECT_TRUE(RegistryKeyExists(kCustom));
        const auto value = RegistryQueryValue(kCustom, "KeyCustom");
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->data, std::vector<uint8_t>({7, 0, 0, 0}));
    }
}

TEST_F(RegistryTest, NamesIgnoreAsciiCaseButNotShiftJisTrailBytes) {
    ASSERT_TRUE(Set(kKey, "Volume", kRegDword, {1, 0, 0, 0}));
    ASSERT_TRUE(Set(kKey, "VOLUME", kRegDword, {2, 0, 0, 0}));
    auto value = RegistryQueryValue(kKey, "volume");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->data[0], 2);
    const std::string text = sandbox_.ReadFile(kKeyFile);
    EXPECT_NE(text.find("\"Volume\"="), std::string::npos);  // the first spelling stays
    EXPECT_EQ(text.find("\"VOLUME\""), std::string::npos);

    // 0x83 0x61 and 0x83 0x41 are two different Shift-JIS characters whose trail
    // bytes happen to be 'a' and 'A'.
    ASSERT_TRUE(Set(kKey, "\x83\x61", kRegDword, {3, 0, 0, 0}));
    ASSERT_TRUE(Set(kKey, "\x83\x41", kRegDword, {4, 0, 0, 0}));
    EXPECT_EQ(RegistryQueryValue(kKey, "\x83\x61")->data[0], 3);
    EXPECT_EQ(RegistryQueryValue(kKey, "\x83\x41")->data[0], 4);
}

TEST_F(RegistryTest, DamagedLinesAreSkipped) {
    sandbox_.WriteFile(kKeyFile,
                       "; header\r\n"
                       "\"Good\"=dword:00000005\r\n"
                       "\"NoEnd=dword:00000001\n"
                       "\"BadHex\"=dword:0000000g\n"
                       "\"TooLong\"=dword:123456789\n"
                       "\"BadEscape\"=sz:\"\\q\"\n"
                       "\"Trailing\"=sz:\"x\"y\n"
                       "\"Comma\"=hex(3):01,\n"
                       "\"Wide\"=hex(3):001\n"
                       "garbage\n"
                       "\"Unknown\"=float:1.0\n"
                       "\"Text\"=sz:\"ok\"\n"
                       "\"Cut\"=hex(3");
    auto good = RegistryQueryValue(kKey, "Good");
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->data, (std::vector<uint8_t>{5, 0, 0, 0}));
    ASSERT_TRUE(RegistryQueryValue(kKey, "Text").has_value());
    for (const char* bad :
         {"NoEnd", "BadHex", "TooLong", "BadEscape", "Trailing", "Comma", "Wide", "Unknown", "Cut"})
        EXPECT_FALSE(RegistryQueryValue(kKey, bad)) << bad;

    // A change rewrites the file with the values that could be read, and keeps the
    // lines that could not as they were: a failed read loses no setting for good.
    ASSERT_TRUE(Set(kKey, "New", kRegDword, {7, 0, 0, 0}));
    EXPECT_TRUE(RegistryQueryValue(kKey, "Good").has_value());
    EXPECT_TRUE(RegistryQueryValue(kKey, "Text").has_value());
    EXPECT_TRUE(RegistryQueryValue(kKey, "New").has_value());
    const std::string rewritten = sandbox_.ReadFile(kKeyFile);
    for (const char* kept : {"\r\ngarbage\r\n", "\"BadHex\"=dword:0000000g\r\n", "\"Cut\"=hex(3\r\n"})
        EXPECT_NE(rewritten.find(kept), std::string::npos) << kept;
}

// A key whose file is there but cannot be read (here a link that leads nowhere but
// to itself) is never written over.
TEST_F(RegistryTest, AnUnreadableKeyIsNotOverwritten) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(sandbox_.root()) / kKeyFile;
    fs::create_directories(file.parent_path());
    fs::create_symlink(file.filename(), file);
    EXPECT_FALSE(Set(kKey, "New", kRegDword, {7, 0, 0, 0}));
    bool existed = false;
    EXPECT_FALSE(RegistryDeleteValue(kKey, "New", &existed));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_FALSE(RegistryQueryValue(kKey, "New").has_value());
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                const uint32_t v = static_cast<uint32_t>(t * 100 + i);
                RegistrySetValue(kKey, "v" + std::to_string(v), kRegDword, &v, 4);
            }
        });
    for (auto& w : writers) w.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i) {
            const uint32_t v = static_cast<uint32_t>(t * 100 + i);
            auto value = RegistryQueryValue(kKey, "v" + std::to_string(v));
            ASSERT_TRUE(value.has_value()) << v;
            EXPECT_EQ(value->data,
                      (std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0, 0}));
        }
    EXPECT_EQ(sandbox_.List("config/Company/Product"),
              std::vector<std::string>{"main.reg"});  // no temp files left
}

}  // namespace registry_test
