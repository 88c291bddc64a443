// The title's extras: seen marks, the scrambled flag file (read through the title
// script function, written through the title service) and the scene menu.
#include "system/title/title_extras.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scenario/script_api/title_services.h"
#include "scenario/windows/script_window.h"
#include "system/game_save.h"
#include "system/title/title_link.h"
#include "tests/system/save_fixture.h"
#include "tests/system/title_fixture.h"
#include "tests/system/title_uninstall.h"

namespace title_extras_test {

namespace sc = quenlow::scenario;
namespace tt = quenlow::system::title;

using title_fixture::CallTitleFunction;

// Each test works on process-wide title state (the tables, the menu and the save shell's
// callbacks), so setup and teardown both reset it and no test sees another's marks.
class TitleExtrasTest : public save_fixture::SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        tt::InstallTitle();
        sc::TitleTables() = {};
        tt::ExtrasMenu().Close();
        // The callback captures this and writes to sounds, so TearDown replaces the whole
        // SaveShell before the fixture goes; otherwise a later sound would reach a dead object.
        quenlow::system::SaveShell().play_system_sound = [this](const char* name) { sounds.push_back(name); };
    }
    void TearDown() override {
        tt::ExtrasMenu().Close();
        quenlow::system_testing::UninstallTitle();
        sc::TitleTables() = {};
        quenlow::system::SaveShell() = {};
        SaveFolderTest::TearDown();
    }
    // An item's name joins its parts with +, and its flag byte gives part k bit k: in "a+b", b
    // alone seen is 0x02. Every item gets one zero byte. Names already in seen_names stay, since
    // only names, flags and the code are replaced.
    void UseItems(std::vector<std::string> names, uint32_t code = 0x01000193u) {
        sc::title_tables_t& t = sc::TitleTables();
        t.names = std::move(names);
        t.flags.assign(t.names.size(), 0);
        t.scramble_code = code;
    }
    // Takes ints so that values above 0x7F need no cast at the call, and keeps zero bytes, which
    // would end a plain string literal.
    static std::string Bytes(std::initializer_list<int> values) {
        std::string s;
        for (const int v : values) s += static_cast<char>(v);
        return s;
    }
    // The seen names a flag file holds (its body descrambled).
    static std::string SeenIn(const std::string& file, uint32_t code) {
        // The header is two 32-bit words, the mode and then the seed, so anything under 8 bytes
        // cannot be descrambled.
        if (file.size() < 8) return "<short>";
        uint32_t head[2];
        std::memcpy(head, file.data(), 8);
        std::string body = file.substr(8);
        // Scrambling is its own inverse, so the call that scrambles also descrambles here. It
        // returns false for a mode it does not know.
        if (!tt::ScrambleTitleFlags(head[0], head[1], code, reinterpret_cast<uint8_t*>(body.data()),
                                    body.size()))
            return "<mode>";
        return body;
    }

    std::vector<std::string> sounds;
};

TEST_F(TitleExtrasTest, AFlagFileLoadsItsSeenNamesAndIsWrittenAgainWithANewSeed) {
    UseItems({"a+b", "c"});
    WriteSaveFile("save950.dat", Bytes({0x02, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0x78, 0xAB, 0xA8, 0xEE}));
    ASSERT_TRUE(CallTitleFunction("LoadTitleFlagData", {950}));
    // In "a+b" the seen b is the second part, bit 1, giving 0x02; c is the first part of its item,
    // giving 0x01.
    EXPECT_EQ(sc::TitleTables().flags, (std::vector<uint8_t>{0x02, 0x01}));
    EXPECT_TRUE(tt::FindFlag("B"));
    EXPECT_FALSE(tt::FindFlag("a"));
    EXPECT_EQ(sc::TitleTables().seen_names, std::string("b\0c\0", 4));
    // Loading has written the file back: 8 header bytes plus the 4 bytes of two names with their
    // terminators. The new seed is read from the file itself, so the scrambled bytes are not
    // compared directly.
    const std::string rewritten = SaveFile("save950.dat");
    ASSERT_EQ(rewritten.size(), 12u);
    EXPECT_EQ(rewritten.substr(0, 4), Bytes({2, 0, 0, 0}));
    EXPECT_EQ(SeenIn(rewritten, 0x01000193u), std::string("b\0c\0", 4));
}

TEST_F(TitleExtrasTest, ShortUnknownOrMissingFlagFilesLoadAsTheirRulesSay) {
    struct Case {
        const char* what;
        std::string file;  // empty: no file
        bool loads;
        bool rewritten;
    };
    // A missing file or a body of at most one byte still counts as loaded but is not written back.
    // An unknown mode fails and leaves the file alone, while mode 0 loads and is rewritten.
    const Case cases[] = {
        {"none", "", true, false},
        {"8 bytes", Bytes({2, 0, 0, 0, 1, 2, 3, 4}), true, false},
        {"9 bytes", Bytes({2, 0, 0, 0, 1, 2, 3, 4, 'c'}), true, false},
        {"mode 3", Bytes({3, 0, 0, 0, 1, 2, 3, 4, 'c', 0}), false, false},
        {"mode 0", Bytes({0, 0, 0, 0, 1, 2, 3, 4, 'c', 0}), true, true},
    };
    int number = 960;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseItems({"a+b", "c"});
        // The number is raised before use, so the cases take files 961 to 965 and never read each
        // other's.
        const std::string file = "save" + std::to_string(++number) + ".dat";
        if (!c.file.empty()) WriteSaveFile(file, c.file);
        EXPECT_EQ(CallTitleFunction("LoadTitleFlagData", {static_cast<double>(number)}), c.loads);
        if (c.file.empty()) continue;
        EXPECT_EQ(SaveFile(file) != c.file, c.rewritten);
        if (c.rewritten) {
            EXPECT_EQ(sc::TitleTables().flags, (std::vector<uint8_t>{0, 1}));
        }
    }
    // Without a scramble code nothing loads and the flag bytes are emptied.
    UseItems({"a"});
    sc::TitleTables().scramble_code = 0;
    // The missing file is not what fails here: the "none" case above loads without one.
    EXPECT_FALSE(CallTitleFunction("LoadTitleFlagData", {951}));
    EXPECT_TRUE(sc::TitleTables().flags.empty());
}

TEST_F(TitleExtrasTest, AByteSetByHandIsRebuiltFromTheSeenNamesAtTheNextLoad) {
    UseItems({"a+b", "c"});
    // There is no such file yet, but the load must come first, because saving marks needs the path
    // it supplies.
    ASSERT_TRUE(CallTitleFunction("LoadTitleFlagData", {952}));
    ASSERT_TRUE(tt::SetMeFlag("c", true));
    CallTitleFunction("SetSave99Flag", {0, 3});  // no answer
    // The byte 3 claims both a and b, yet neither is in the seen names, so the next load drops it
    // to 0 while c keeps its 1.
    EXPECT_EQ(sc::TitleTables().flags[0], 3);
    ASSERT_TRUE(CallTitleFunction("LoadTitleFlagData", {952}));
    EXPECT_EQ(sc::TitleTables().flags, (std::vector<uint8_t>{0, 1}));
}

TEST_F(TitleExtrasTest, MarkingFindsTheFirstHolderIgnoresCaseAndListsANameOnce) {
    UseItems({"x+Pic", "pic", "1+2+3+4+5+6+7+8+pic", "*hidden"});
    EXPECT_TRUE(tt::SetMeFlag("PIC", false));
    EXPECT_TRUE(tt::SetMeFlag("pic", false));
    // Both "x+Pic" and "pic" hold the name, but only the first is marked, at bit 1. The second
    // call succeeds without adding to the list, which keeps the spelling of the first mark.
    EXPECT_EQ(sc::TitleTables().flags, (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(sc::TitleTables().seen_names, std::string("PIC\0", 4));
    // A ninth part is past the flag byte: the item is skipped.
    EXPECT_FALSE(tt::SetMeFlag("nope", false));
    EXPECT_TRUE(tt::SetMeFlag("8", false));
    // The eighth part takes bit 7, the last one in the byte.
    EXPECT_EQ(sc::TitleTables().flags[2], 0x80);
    // A name that is empty or starts with a star cannot be marked, even when an item is called
    // exactly that.
    for (const char* name : {"", "*hidden", "*"}) EXPECT_FALSE(tt::SetMeFlag(name, false)) << name;
    EXPECT_FALSE(tt::FindFlag("*hidden"));
    // The scene's pictures reach the marks through the title service; copies do not.
    sc::MarkSeenForTitle("#x");
    EXPECT_FALSE(tt::FindFlag("x"));
    sc::MarkSeenForTitle("X");
    EXPECT_TRUE(tt::FindFlag("x"));
    // Nothing was saved: no flag file path was given.
    EXPECT_FALSE(tt::SaveTitleFlags());
}

TEST_F(TitleExtrasTest, FullCompletionCountsPlaceholdersAsSeen) {
    UseItems({"a+*b+c", "d"});
    EXPECT_FALSE(sc::CheckFullCompFlag());
    ASSERT_TRUE(tt::SetFullCompFlag(false));
    // Bits 0 and 2 are set for a and c. The placeholder *b keeps its bit clear and its name off
    // the list, yet the completion check passes.
    EXPECT_EQ(sc::TitleTables().flags, (std::vector<uint8_t>{0x05, 0x01}));
    EXPECT_EQ(sc::TitleTables().seen_names, std::string("a\0c\0d\0", 6));
    EXPECT_TRUE(sc::CheckFullCompFlag());
    // Fewer flag bytes than items: refused.
    sc::TitleTables().flags.resize(1);
    EXPECT_FALSE(tt::SetFullCompFlag(false));
}

TEST_F(TitleExtrasTest, TheScrambleTurnsItsKeyEvery256WordsAndLeavesTheTailPlain) {
    for (const uint32_t mode : {1u, 2u}) {
        // This makes 258 whole words and 3 odd bytes, so the data runs past the key change at word
        // 256 and ends in a tail that is not a full word.
        std::string data(256 * 4 + 8 + 3, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
        std::string scrambled = data;
        auto* bytes = reinterpret_cast<uint8_t*>(scrambled.data());
        ASSERT_TRUE(tt::ScrambleTitleFlags(mode, 0x12345678u, 0x01000193u, bytes, scrambled.size()));
        EXPECT_EQ(scrambled.substr(scrambled.size() - 3), data.substr(data.size() - 3));
        EXPECT_NE(scrambled.substr(0, 4), data.substr(0, 4));
        ASSERT_TRUE(tt::ScrambleTitleFlags(mode, 0x12345678u, 0x01000193u, bytes, scrambled.size()));
        EXPECT_EQ(scrambled, data);
    }
    // Mode 1's key restarts at 1 or 0 (logical negation) at word 256.
    std::string zeros(257 * 4, '\0');
    // Over zero input the output shows the key words themselves, and 257 words are just enough to
    // reach the first one after the change.
    auto* z = reinterpret_cast<uint8_t*>(zeros.data());
    ASSERT_TRUE(tt::ScrambleTitleFlags(1, 0, 5, z, zeros.size()));
    uint32_t first = 0, at256 = 0;
    std::memcpy(&first, z, 4);
    std::memcpy(&at256, z + 256 * 4, 4);
    EXPECT_EQ(first, 6u);  // v = !0 = 1, + 5
    EXPECT_EQ(at256, 5u);  // v = !(nonzero) = 0, + 5
    EXPECT_FALSE(tt::ScrambleTitleFlags(3, 0, 5, z, zeros.size()));
}

TEST_F(TitleExtrasTest, TheSceneMenuShowsUnseenScenesDisabledAndReportsAChosenRow) {
    UseItems({"one", "s1+*s2+s3"});
    // With a single scene there is nothing to pick: row 0 is chosen at once and no window opens.
    tt::OpenExtrasMenu(0, {"A"});
    EXPECT_EQ(tt::ExtrasMenu().chosen, 0);
    EXPECT_FALSE(tt::ExtrasMenu().IsOpen());
    tt::ExtrasMenu().Close();

    // 0x05 marks s1 and s3 as seen, leaving the placeholder in the middle unseen, so row 1 is the
    // disabled one.
    sc::TitleTables().flags[1] = 0x05;
    tt::OpenExtrasMenu(1, {"First", "Second", "Third", "", "", "", "", ""});
    ASSERT_TRUE(tt::ExtrasMenu().IsOpen());
    sc::ScriptWindow* window = tt::ExtrasMenu().window;
    // Eight titles are passed, but the empty ones make no rows.
    ASSERT_EQ(window->entries.size(), 3u);
    EXPECT_EQ(tt::ExtrasMenu().rows, 3u);
    EXPECT_EQ(window->entries[1].flags, 8u);
    EXPECT_EQ(window->entries[1].colour, static_cast<int32_t>(0xFF808080u));
    EXPECT_EQ(window->entries[2].text, "Third");
    // A disabled row is refused and the menu stays.
    EXPECT_EQ(tt::OnExtrasMenuEvent(window, 1, 1, nullptr), 1);
    EXPECT_TRUE(tt::ExtrasMenu().IsOpen());
    // The handler answers 1 for a refused row as well as an accepted one, so only the menu's state
    // and the sound tell them apart.
    EXPECT_EQ(tt::OnExtrasMenuEvent(window, 1, 2, nullptr), 1);
    EXPECT_FALSE(tt::ExtrasMenu().IsOpen());
    // The choice outlives the window: the title process copies it to "Result" at its next update
    // and then sets it back to -1.
    EXPECT_EQ(tt::ExtrasMenu().chosen, 2);
    EXPECT_EQ(sounds, (std::vector<std::string>{"se003", "se001"}));

    tt::ExtrasMenu().Close();
    tt::OpenExtrasMenu(1, {"First", "Second", "Third"});
    ASSERT_TRUE(tt::ExtrasMenu().IsOpen());
    // Event 2 cancels: the row argument 0 is not taken as a choice, and chosen becomes -1. The
    // window is fetched again because the menu was reopened.
    EXPECT_EQ(tt::OnExtrasMenuEvent(tt::ExtrasMenu().window, 2, 0, nullptr), 1);
    EXPECT_FALSE(tt::ExtrasMenu().IsOpen());
    EXPECT_EQ(tt::ExtrasMenu().chosen, -1);
    EXPECT_EQ(sounds.back(), "se002");
}

}  // namespace title_extras_test
