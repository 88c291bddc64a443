// The sample game's battle texts as the player meets them: the btText document built
// into the sample game folder is read by the real loader, and the screen's own
// readers (the stairs' question, a pick-up, the defeat box, a use line) make their
// lines from it. Every line must come out whole: not empty, and no placeholder or
// format left unfilled.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "battle/logic/skill_executor.h"
#include "battle/screen/lower_notes.h"
#include "battle/system/battle_texts.h"
#include "data/bt_text_hooks.h"
#include "data/game_data.h"
#include "tests/battle/dungeon_items_fixture.h"

namespace quenlow::battle_testing {
namespace sample_texts_test {

namespace fs = std::filesystem;

constexpr int32_t kHeroine = 400;
constexpr int32_t kSampleHerb = 0x06000001, kSampleStairs = 0x01000011;
static_assert(kSampleHerb == kStone);  // the fixture's stone stands for the herb

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A line as the player reads it: the colour and icon mark-up taken out.
std::string Shown(const std::string& line) {
    static const std::regex markup(R"(\[[0-9a-fA-F]{0,6}\]|\{[0-9a-fA-F]{2}\})");
    return std::regex_replace(line, markup, "");
}

// Whole: something to read, and nothing of a template left in it.
::testing::AssertionResult Whole(const std::string& line) {
    const std::string shown = Shown(line);
    if (shown.empty()) return ::testing::AssertionFailure() << "an empty line";
    if (shown.find('<') != std::string::npos || shown.find('%') != std::string::npos)
        return ::testing::AssertionFailure() << "unfilled: \"" << shown << "\"";
    return ::testing::AssertionSuccess();
}

class SampleTextsTest : public DungeonItemsTest {
protected:
    void SetUp() override {
        DungeonItemsTest::SetUp();
        const fs::path document = fs::path(QUENLOW_SAMPLE_GAME) / "data" / "btText.dat";
        ASSERT_TRUE(fs::is_regular_file(document)) << document;
        WriteData("btText", ReadFile(document));
        saved_get_text_ = bt_text_hooks::get_text;
        saved_get_variant_ = bt_text_hooks::get_text_variant;
        bt::reset_bt_text();
        bt::install_battle_texts();
        data::set_ivalue(0, kHeroine);
        screen_services().query_box = [this](const std::string& text, const std::string& yes,
                                             std::function<void(bool)>) {
            boxes.push_back({text, yes});
            return std::make_shared<int>(0);
        };
    }
    void TearDown() override {
        bt::reset_bt_text();
        bt_text_hooks::get_text = saved_get_text_;
        bt_text_hooks::get_text_variant = saved_get_variant_;
        DungeonItemsTest::TearDown();
    }

    // The sample's stairs: a portal (device kind 2) on the floor.
    std::vector<std::string> MoreUnits() const override {
        return {data_testing::RecordBytes(76).i32(0, kSampleStairs).i32(12, 3).i32(20, 2)};
    }

    std::vector<std::pair<std::string, std::string>> boxes;  // {question, yes answer}

private:
    decltype(bt_text_hooks::get_text) saved_get_text_;
    decltype(bt_text_hooks::get_text_variant) saved_get_variant_;
};

// Every placeholder of the source document is one the battle fills.
TEST(SampleTextsSource, EveryPlaceholderIsOneTheBattleFills) {
    const std::string source = ReadFile(fs::path(QUENLOW_SOURCE_DIR) / "game/data-src/documents/btText.json");
    ASSERT_FALSE(source.empty());
    const std::set<std::string> known = {"<unit>", "<skill>", "<item>", "<item2>",
                                         "<trap>", "<num>",   "<str>",  "<col>"};
    const std::regex tag("<[^<>\"]*>");
    int tags = 0;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), tag); it != std::sregex_iterator();
         ++it) {
        ++tags;
        EXPECT_EQ(known.count(it->str()), 1u) << it->str();
    }
    EXPECT_GT(tags, 0);
}

// The stairs ask with a question and two answers, and the log says what they are.
TEST_F(SampleTextsTest, TheStairsAskAWholeQuestion) {
    const auto stairs = bt::unit::create_trap(*bs, UnitInfo(kSampleStairs), player->area().begin, 0, 0, 1);
    ASSERT_NE(stairs, nullptr);
    bt::lower_notes_t notes(*bs);
    notes.add(*stairs);
    main->activate_device(*stairs, player.get(), notes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Whole(boxes[0].first));
    EXPECT_TRUE(Whole(boxes[0].second));
    EXPECT_TRUE(Whole(bt::get_bt_text(0, 16).to_std_string()));  // the box's other answer
    ASSERT_FALSE(notes.lines.empty());
    for (const std::string& line : notes.lines) EXPECT_TRUE(Whole(line));
    EXPECT_NE(Shown(notes.lines[0]).find("Stairs"), std::string::npos) << notes.lines[0];
}

// What lies at the feet is offered by one command (135) whether it is a trap or the
// stairs: its name and its help fit both, so the stairs are not called a trap.
TEST_F(SampleTextsTest, TheCommandAtTheFeetFitsTheStairsToo) {
    const std::string name = bt::get_bt_text(0, 135).to_std_string();
    const std::string help = bt::get_bt_text_variant(0, 135, 1).to_std_string();
    for (const std::string& text : {name, help}) {
        EXPECT_TRUE(Whole(text));
        EXPECT_EQ(Shown(text).find("the trap"), std::string::npos) << text;
    }
    EXPECT_NE(Shown(help).find("stairs"), std::string::npos) << help;
}

// A herb picked up is named in the log; a herb not known yet has a name too.
TEST_F(SampleTextsTest, APickUpNamesTheItem) {
    data::item_t unknown = data::item_t::make(kSampleHerb, 0);
    unknown.set_identified(false);
    EXPECT_TRUE(Whole(data::item_display_name(unknown, 0, 5, 10, 3, 8, true, true, false).to_std_string()));

    data::item_t herb = data::item_t::make(kSampleHerb, 0);
    herb.set_identified(true);
    const auto lying = bt::unit::create_litem(*bs, UnitInfo(kSampleHerb), player->area().begin, herb);
    ASSERT_NE(lying, nullptr);
    bt::lower_notes_t notes(*bs);
    notes.add(*lying);
    ASSERT_EQ(notes.lines.size(), 1u);  // lying underfoot
    EXPECT_TRUE(Whole(notes.lines[0]));
    main->pick_up_item(*lying, notes);
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_TRUE(Whole(notes.lines[0]));
    EXPECT_NE(Shown(notes.lines[0]).find("Healing Herb"), std::string::npos) << notes.lines[0];
}

// The heroine's fall opens the defeat box with her name and an answer.
TEST_F(SampleTextsTest, TheDefeatBoxNamesTheHeroine) {
    bs->units.erase(player->id);
    bs->active_player.reset();
    // The screen has seen the turn: it is idle, and without a heroine.
    if (main->turn_seen != nullptr) *main->turn_seen = {bs->step_count, bs->turn_number};
    main->check_battle_end(frame);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Whole(boxes[0].first));
    EXPECT_NE(boxes[0].first.find("Aya"), std::string::npos) << boxes[0].first;
    EXPECT_TRUE(Whole(boxes[0].second));
}

// A plain attack opens its order with a whole line naming the attacker.
TEST_F(SampleTextsTest, AnAttackIsLoggedByName) {
    bt::logic::skill_use_t use(find_skillinf_by_value(kFreeSkill), 0, {}, 1);
    bt::act::order_list_t orders;
    ASSERT_NE(bt::logic::execute_skill_use(orders, *player, use, nullptr, nullptr, 0), 0);
    ASSERT_FALSE(orders.empty());
    const auto* order = dynamic_cast<const bt::act::action_t*>(orders[0].get());
    ASSERT_NE(order, nullptr);
    const auto lines = SubordersOf<bt::act::show_log_t>(*order);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Whole(lines[0]->text));
    EXPECT_NE(Shown(lines[0]->text).find("Aya"), std::string::npos) << lines[0]->text;
}

// The four values (parameters 0 to 3 of a unit record: HP, attack, defence, speed) go
// by one name everywhere: the status block's rows and the youkon marks' headings
// (0x157 + i) say what the companion sheet's rows (0xF6 + i) say, whose last three are
// also the distribute grid's stats; a shifted table put "Marks of Defence" over the
// attack's marks.
TEST_F(SampleTextsTest, EachOfTheFourValuesHasOneName) {
    for (int32_t i = 0; i < 4; ++i) {
        const std::string named = bt::get_bt_text(0, 0x157 + i).to_std_string();
        EXPECT_TRUE(Whole(named)) << i;
        EXPECT_EQ(named, bt::get_bt_text(0, 0xF6 + i).to_std_string()) << "value " << i;
    }
}

// A skill's or an item's balloon (the skill lists, the shop, the belongings) shows
// its name and, below it, variant 1 of its text as the description: every skill a
// unit of the sample uses, and every item, says what it is there, rather than its
// name again or nothing.
TEST_F(SampleTextsTest, EverySkillAndItemDescribesItselfInItsBalloon) {
    struct Case {
        const char* table;
        uint32_t mask, kind;  // the head records of units' skills; items (kinds 6 and 7)
        int least;
    };
    for (const Case& c : {Case{"btSkill.csv", 0xFF800000u, 0x10000000u, 20},
                          Case{"btUnit.csv", 0xFE000000u, 0x06000000u, 5}}) {
        SCOPED_TRACE(c.table);
        std::ifstream table(fs::path(QUENLOW_SOURCE_DIR) / "game/data-src/tables" / c.table);
        ASSERT_TRUE(table.good());
        int described = 0;
        for (std::string line; std::getline(table, line);) {
            if (line.rfind("0x", 0) != 0) continue;
            const auto id = static_cast<int32_t>(std::stoul(line.substr(0, line.find(',')), nullptr, 16));
            if ((static_cast<uint32_t>(id) & c.mask) != c.kind) continue;
            ++described;
            const std::string name = Shown(bt::get_bt_text(1, id).to_std_string());
            const std::string description = bt::get_bt_text_variant(1, id, 1).to_std_string();
            EXPECT_TRUE(Whole(description)) << std::hex << id;
            EXPECT_NE(Shown(description), name) << std::hex << id;
        }
        EXPECT_GE(described, c.least);
    }
}

// The lists mark a worn piece of equipment with its wearer's icon: picture 0x21100000
// with the wearer's unit id names the icon's cell on the lists' sheet. The heroine
// and her companion have one each, and the sheet holds those cells.
TEST(SampleIcons, TheHeroineAndHerCompanionMarkWhatTheyWear) {
    const std::string table = ReadFile(fs::path(QUENLOW_SAMPLE_GAME) / "data" / "btImage.dat");
    ASSERT_GE(table.size(), 16u);
    ASSERT_EQ(table.substr(0, 4), "FLD1");
    const auto word = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, table.data() + at, 4);
        return v;
    };
    const uint32_t size = word(8), count = word(12);
    ASSERT_EQ(size, 64u);
    ASSERT_GE(table.size(), 16u + size_t{size} * count);
    const std::string sheet = ReadFile(fs::path(QUENLOW_SAMPLE_GAME) / "bmp" / "battle" / "bt_icons16.png");
    ASSERT_GE(sheet.size(), 24u);
    const uint32_t sheet_width = (static_cast<uint8_t>(sheet[16]) << 24) |
                                 (static_cast<uint8_t>(sheet[17]) << 16) |
                                 (static_cast<uint8_t>(sheet[18]) << 8) | static_cast<uint8_t>(sheet[19]);
    std::set<uint32_t> icons;
    for (const uint32_t wearer : {400u, 600u}) {
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i) {
            const size_t at = 16 + size_t{size} * i;
            if (word(at) != (0x21100000u | wearer)) continue;
            found = true;
            const uint32_t icon = word(at + 4);
            EXPECT_NE(icon, 0u) << wearer;  // cell 0 is the blank one
            EXPECT_LE((icon + 1) * 20, sheet_width) << wearer;
            icons.insert(icon);
        }
        EXPECT_TRUE(found) << wearer;
    }
    EXPECT_EQ(icons.size(), 2u);
}

}  // namespace sample_texts_test
}  // namespace quenlow::battle_testing
