// Rewards falling onto the floor, the scripts' kotodama and youkon decisions and
// pop-ups, and the gains of a turn played as script events once the screen is ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <lua.hpp>
#include <string>
#include <vector>

#include "battle/base/logic_serial.h"
#include "battle/screen/youkon_kotodama.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/enemy_spawning.h"
#include "battle/system/floor_contents.h"
#include "battle/system/presentation_script.h"
#include "battle/system/record_layout.h"
#include "battle/system/rewards.h"
#include "battle/system/script_api.h"
#include "battle/system/unit_factories.h"
#include "battle/unit/object.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "engine/script/script_hooks.h"
#include "tests/battle/act_fixture.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/battle/drawn_map.h"
#include "tests/battle/logic_fixture.h"
#include "tests/battle/null_presentation.h"

namespace quenlow {
namespace gains_test {

namespace bt = quenlow::battle;
using battle_testing::DrawnMap;
using battle_testing::RoomBlock;
using data_testing::ItemRecord;
using data_testing::RecordBytes;
using stratum::cell_t;

constexpr int32_t kFloor = 0x100;
constexpr int32_t kWord = 0x08100032;  // kotodama of kind 1, value 50
constexpr int32_t kAccessory = 0x04000001, kProtection = 0x03000001, kLoot = 0x06000010;
constexpr int32_t kWeapon = 0x02000001;
constexpr int32_t kSummonable = 0x10000005;
constexpr int32_t kFresh = 0x06000020, kRotten = 0x06000021, kRotPassive = 0x24000070;

// A cell whose x is `kUnsetCoord` prints as "none", so an expected line can tell a gain without a
// place from one at a real cell such as "(5,3)".
std::string Cell(cell_t c) {
    if (c.x == stratum::kUnsetCoord) return "none";
    return "(" + std::to_string(c.x) + "," + std::to_string(c.z) + ")";
}

// The facade with the commands of gains, falls, footers and the camera recorded.
class GainFacade : public battle_testing::FakeFacade {
public:
    Interface::node_ptr log(uint64_t, counted_string_t text) const override {
        return cmd(std::string("log ") + text.c_str());
    }
    Interface::node_ptr pop_kotodama_at(cell_t cell, int32_t id) const override {
        return cmd("kotodama " + Cell(cell) + " " + std::to_string(id));
    }
    Interface::node_ptr pop_kotodama_at2(cell_t cell, int32_t count) const override {
        return cmd("youkon " + Cell(cell) + " " + std::to_string(count));
    }
    Interface::node_ptr set_footer(int32_t unit, counted_string_t text) const override {
        return cmd("footer " + std::to_string(unit) + " " + text.c_str(), {unit});
    }
    Interface::node_ptr set_height(int32_t unit, double height) const override {
        return cmd("height " + std::to_string(unit) + " " + battle_testing::Num(height), {unit});
    }
    Interface::node_ptr set_camera(float fov, float, float speed) const override {
        return cmd("camera " + battle_testing::Num(fov) + " " + battle_testing::Num(speed));
    }
    Interface::node_ptr set_view(float yaw, float, float, float speed) const override {
        return cmd("view " + battle_testing::Num(yaw) + " " + battle_testing::Num(speed));
    }
    Interface::node_ptr look_at_world(int32_t unit, const platform::d3d::Vector3& p,
                                      float speed) const override {
        return cmd("look " + std::to_string(unit) + " " + battle_testing::Num(p.x) + "," +
                   battle_testing::Num(p.y) + "," + battle_testing::Num(p.z) + " " +
                   battle_testing::Num(speed));
    }
    // Keeps the owner only weakly: a strong pointer here would hold the light alive, and the
    // camera test could never see it go out. The list is mutable because the commands are const.
    Interface::node_ptr light(std::shared_ptr<void> owner, const platform::d3d::Light& l, double,
                              double) const override {
        lights.push_back(owner);
        return cmd("light " + battle_testing::Num(l.diffuse.r) + " " + battle_testing::Num(l.range));
    }
    // What was logged, with and without the times (the fake's own record; `log` is a
    // command here).
    const std::vector<std::string>& Logged() const { return FakeFacade::log; }
    // Cuts through the first space, which ends the time: "0.25 log 3 souls" becomes "log 3 souls".
    // Tests that care about timing compare `Logged()` instead.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const std::string& line : Logged()) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }

    mutable std::vector<std::weak_ptr<void>> lights;
};

class Presentation : public battle_testing::NullPresentation {
public:
    explicit Presentation(GainFacade* facade) : facade_(facade) {}
    const Interface::interface_t* commands() const override { return facade_; }

private:
    GainFacade* facade_;
};

// A drop-table row with the same weight on every floor from 1 to 99.
std::string DropRow(int32_t id, int16_t percent) {
    // The row is 32 bytes, the width passed for "btDropped" in `WriteDrops`. The floors 1 and 99
    // sit at 16 and 18, and the percentage is written twice, at 20 and 22, so both ends of the
    // range weigh the same.
    RecordBytes r(32);
    r.i32(0, id).i16(16, 1).i16(18, 99).i16(20, percent).i16(22, percent);
    return r;
}

// The floor record: level 7, youkon chances of 100 and 0 percent, counts 2 and 3.
std::string FloorRecord() {
    RecordBytes r(168);
    r.i32(0, kFloor).i32(4, 7).i32(8, 0x25000001);
    // Chances and counts are pairs: the first of each serves drop kind 1 and the second count
    // serves kind 2. The 100 and 0 percent leave nothing to luck, so the tests can expect exact
    // kinds.
    r.f32(bt::kYoukonChanceOffset, 100.0f).f32(bt::kYoukonChanceOffset + 4, 0.0f);
    r.u8(bt::kYoukonCountOffset, 2).u8(bt::kYoukonCountOffset + 1, 3);
    return r;
}

// One room of 7 x 5 cells well away from the origin.
DrawnMap OffsetRoom() {
    // The map is 14 cells wide and 8 high. The room covers x 4 to 10 and z 2 to 6, so its centre
    // is ((4 + 10) / 2, (2 + 6) / 2) = (7, 4). The tests of pending gains also rely on the width
    // of 14 for their cell indices.
    return {{
                "##############",
                "##############",
                "####1111111###",
                "####1111111###",
                "####1111111###",
                "####1111111###",
                "####1111111###",
                "##############",
            },
            {RoomBlock(1, {})},
            1,
            {{0, 0, 1, 1}}};
}

// The lines that begin with the word, in order.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& word) {
    // The space is part of the comparison, so "log" matches "log 3 souls" but not a longer command
    // that merely starts with those letters, and "youkon" does not match "push_order youkon".
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.compare(0, word.size() + 1, word + " ") == 0) out.push_back(line);
    return out;
}

std::vector<uint8_t> TextDocument() {
    // The first group names words and skills by id; the second holds the log lines with their
    // placeholders. 263 is the line for a single youkon and 264 the one for several, which is why
    // the tests see "One soul" beside "3 souls".
    return battle_testing::BtTextDocument({
        {1, {{kWord, "Hope"}, {kSummonable, "Blaze"}}},
        {2, {{262, "Won <item>"}, {263, "One soul"}, {264, "<num> souls"}, {291, "Now <skill>"}}},
    });
}

class GainsTest : public battle_testing::LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // Tables first: the units point into them.
        std::vector<std::string> units{
            data_testing::UnitRecord(10, 1),  // the first template: weapons of type 1
            ItemRecord({kWeapon, 7, 0, 1}),
            ItemRecord({kWeapon + 1, 7, 0, 1}),
            ItemRecord({kWeapon + 2, 7, 0, 1}),
            ItemRecord({kWeapon + 3, 7, 0, 1}),
            ItemRecord({kWeapon + 4, 7, 0, 2}),  // a type no template wields
            ItemRecord({kProtection, 8}),
            ItemRecord({kProtection + 1, 8}),
            ItemRecord({kAccessory, 9}),
            ItemRecord({kLoot, 10, 0, 1, 0x21000060}),
            // Made three at a time.
            ItemRecord(
                {.id = kLoot + 1, .kind = 10, .stack_limit = 5, .item_class = 0x21000061, .stack_init = 3}),
            ItemRecord({kLoot + 2, 10, 0, 1, 0x21000062}),
        };
        // Eight items of kind 6, ids 0x06300001 to 0x06300008. They have no drop row, so they can
        // reach the floor only as the rare item, and the rare-item test checks exactly this range.
        for (int32_t i = 0; i < 8; ++i) units.push_back(ItemRecord({0x06300001 + i, 6}));
        units.push_back(ItemRecord({kFresh, 6, data::kUnitIdentifiedAtStart}));
        units.push_back(ItemRecord({kRotten, 6}));
        WriteUnits(units);
        WriteDrops(100);
        Table("btFloor", 168, {FloorRecord()});
        // Fresh food rots into rotten food; it ages by 10 a turn up to 5.
        // A deviltry that opens with the first valet of the roster, and one open at once.
        Table("btDeviltry", 28,
              {RecordBytes(28).i32(0, kSummonable).u16(6, 1).u16(10, 1).i32(12, 1),
               RecordBytes(28).i32(0, kSummonable + 1).u16(6, 0).u16(10, 1).i32(12, 1)});
        // Both deviltries have a skill record, but only `kSummonable` has a name in the texts. The
        // other is open from the start and should never be announced.
        Table("btSkill", 88,
              {battle_testing::SkillRecord(kSummonable, 0), battle_testing::SkillRecord(kSummonable + 1, 0)});
        // The two ids are what rots and what it turns into; the two numbers are the step and the
        // ceiling. A value of 0 therefore becomes 5, not 10, after one turn.
        Table("btPassive", 48, {battle_testing::Passive(kRotPassive, 110, {kFresh, kRotten}, {10.0f, 5.0f})});
        WriteConfig({{42, 1.0}});
        WriteData("btText", TextDocument());
        bt::install_battle_texts();
        bt::reset_bt_text();

        // The presentation gets a bare pointer to the fixture's facade and the lambda captures
        // `this`. `TearDown` therefore releases the battle and empties the services before the
        // fixture is destroyed.
        bt::battle_services().make_presentation = [this](bt::battle_system_t&) {
            return std::make_unique<Presentation>(&facade);
        };
        // The script functions are installed before the engine starts, and the state is fetched
        // after it, since `L` must be the state of the running engine.
        bt::install_script_api();
        StartScriptEngine();
        L = GetScriptState();

        Start();
    }
    // Every reward item of the table at the percentage on every floor (0: none).
    void WriteDrops(int16_t percent) {
        // This row stays even at 0 percent, so the table is never empty and a battle with no
        // reward items still has a valid drop table.
        std::vector<std::string> rows{DropRow(0x01000001, 100)};  // a trap: never a reward
        if (percent > 0)
            for (const int32_t id : {kWeapon, kWeapon + 1, kWeapon + 2, kWeapon + 3, kWeapon + 4, kProtection,
                                     kProtection + 1, kAccessory, kLoot, kLoot + 1, kLoot + 2})
                rows.push_back(DropRow(id, percent));
        Table("btDropped", 32, rows);
    }
    // A new battle with other drops: the tables are written before the battle points
    // into them.
    void Restart(int16_t percent) {
        bt::btl_release();
        WriteDrops(percent);
        Start();
    }
    void Start() {
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        // The fixture owns the floor and the battle only borrows it through `bs->floor`. `Restart`
        // releases the old battle before this assignment destroys the old floor. The fixed seed
        // keeps the floor the same from run to run.
        drawn_ = std::make_unique<stratum::floor_t>(ROGUE::floor_seed_t{1, 2, 3, 4}, nullptr, nullptr,
                                                    OffsetRoom());
        bs->floor = drawn_.get();
        bs->floor_info.record = find_floorinf(kFloor);
        bs->floor_info.floor_word = 7;
        bs->init_token.reset();
    }
    void TearDown() override {
        // The battle goes first, while the script engine, the services and the floor it uses still
        // exist. `drawn_` is a member, so it is destroyed only after `TearDown` has finished. The
        // hook and function table are cleared once no engine can call them.
        bt::btl_release();
        StopScriptEngine();
        script_hooks::open_script_api = nullptr;
        bt::clear_script_functions();
        bt::battle_services() = {};
        bt::reset_bt_text();
        LogicTest::TearDown();
    }
    // Returns an empty string on success and the Lua message otherwise, so `EXPECT_EQ(Run(...),
    // "")` prints the reason of a failure. A failed `assert` inside the chunk arrives the same
    // way. The message is popped to keep the stack level between calls.
    std::string Run(const std::string& chunk) {
        if (luaL_dostring(L, chunk.c_str()) == 0) return "";
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    // The items lying on the floor, in the order they were made.
    std::vector<std::pair<int32_t, cell_t>> Items() {
        // The rectangle spans the whole floor and the index's own order is not relied on: sorting
        // by unit id gives the order of making. New items thus come after the old ones, which the
        // tests use to tell one reward from the next.
        std::vector<std::shared_ptr<bt::unit::lower_t>> objects =
            bs->lowers_index.objects_in_rect({{0, 0}, {bs->floor->width, bs->floor->height}});
        std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
        std::vector<std::pair<int32_t, cell_t>> out;
        for (const auto& o : objects)
            if (const auto* item = dynamic_cast<const bt::unit::litem_t*>(o.get()))
                out.push_back({item->item.id, item->cell()});
        return out;
    }

    GainFacade facade;
    lua_State* L = nullptr;
    bt::battle_system_t* bs = nullptr;
    std::unique_ptr<stratum::floor_t> drawn_;
};

// ---- rewards ----

TEST_F(GainsTest, RankOneFillsItsSlotsInOrderAroundTheFirstRoomsCentre) {
    // The result carries two outcomes by its sign: a youkon count comes back negative, as here,
    // while a kotodama comes back as its positive kind, as in
    // `TheOpenedKotodamaIsAskedOfTheScriptByTens`. The unset cell leaves the choice of place to
    // the function.
    const int32_t result =
        bt::btl_add_reward_item(*bs, {stratum::kUnsetCoord, stratum::kUnsetCoord}, 9, 0.0f, 0);
    // No kotodama level: the boss youkon of the floor (3).
    EXPECT_EQ(result, -3);
    const auto items = Items();
    std::vector<int32_t> ids;
    for (const auto& [id, cell] : items) ids.push_back(id);
    // Slots 4, 5, 6, 0, 0, 0, 7, 3, 3: the smallest items first, one per entry.
    EXPECT_EQ(ids, (std::vector<int32_t>{kAccessory, kLoot, kLoot + 1, kWeapon, kWeapon + 1, kWeapon + 2,
                                         kLoot + 2, kProtection, kProtection + 1}));
    ASSERT_FALSE(items.empty());
    // The first falls on the room's own centre (the room starts at (4, 2)).
    EXPECT_EQ(items[0].second, (cell_t{7, 4}));
    for (const auto& o : bs->lowers_index.objects_in_rect({{0, 0}, {14, 8}})) {
        const auto* item = dynamic_cast<const bt::unit::litem_t*>(o.get());
        // A null cast would mean that something other than an item landed on the floor, so this
        // also proves that the reward made nothing else.
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->item.is_identified()) << item->item.id;
    }
    // A stackable find comes in the record's own count.
    for (const auto& o : bs->lowers_index.objects_in_rect({{0, 0}, {14, 8}})) {
        const auto* item = dynamic_cast<const bt::unit::litem_t*>(o.get());
        if (item != nullptr && !item->item.is_equipment()) {
            // `kLoot + 1` has a `stack_init` of 3 under a limit of 5, so it comes as 3; the other
            // loot comes singly. Equipment is skipped above because its stack is not the subject
            // here.
            EXPECT_EQ(item->item.stack, item->item.id == kLoot + 1 ? 3 : 1) << item->item.id;
        }
    }
    // So does an item laid on the floor at its start.
    EXPECT_EQ(bt::roll_floor_item(*bs, *find_unitinf(kLoot + 1), nullptr).stack, 3);
    EXPECT_EQ(bt::roll_floor_item(*bs, *find_unitinf(kLoot), nullptr).stack, 1);
    // Each item shows its name, rises and sinks back.
    facade.RunAll();
    const auto lines = facade.Lines();
    // A rectangle of one cell, (7, 4), gives the unit whose rise and sinking are looked for. The
    // lines are searched rather than compared as a whole, since the commands of the other items
    // stand among them.
    const int32_t first = bs->lowers_index.objects_in_rect({{7, 4}, {8, 5}}).front()->id;
    for (const std::string& expected :
         {"height " + std::to_string(first) + " 2", "subside " + std::to_string(first) + " 1"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

TEST_F(GainsTest, TheSameStateGivesTheSameRewardAndKeepsTheGenerators) {
    // Half chances: the draws decide which items come.
    Restart(50);
    // Copies of the engines, not references, so the later comparisons show whether the call left
    // the battle's own generators where they were.
    const auto item_engine = bs->state.rng_item;
    const auto acquire_engine = bs->state.rng_acquire;

    bt::btl_add_reward_item(*bs, {7, 3}, 0, 1.0f, 0);
    const auto first = Items();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(bs->state.rng_item, item_engine);
    EXPECT_EQ(bs->state.rng_acquire, acquire_engine);
    bt::btl_add_reward_item(*bs, {7, 3}, 0, 1.0f, 0);
    const auto both = Items();
    ASSERT_EQ(both.size(), 2 * first.size());
    // The second batch has the higher ids, so item i of it stands at `first.size() + i`. Only the
    // item ids are compared: the first batch already occupies cells, so the second may land
    // elsewhere.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(both[first.size() + i].first, first[i].first) << i;
    EXPECT_EQ(bs->state.rng_item, item_engine);
}

TEST_F(GainsTest, TheRareItemFollowsItsChance) {
    // With no reward rows in the drop table, an item that appears can only be the rare one.
    Restart(0);
    info::difficultyinf_t difficulty{};
    difficulty.write_f32(bt::kRareFactorOffset, 100.0f);
    bs->difficulty = &difficulty;
    struct Case {
        float factor;
        size_t items;
    } cases[] = {{0.0f, 0}, {1e-9f, 0}, {1.0f, 1}};
    for (const Case& c : cases) {
        // Items of earlier cases stay on the floor, so each case counts the difference. The factor
        // 1e-9 is above zero yet must still give nothing, which separates a small chance from a
        // certain one.
        const size_t before = Items().size();
        bt::btl_add_reward_item(*bs, {7, 4}, 4, c.factor, 0);
        const auto items = Items();
        ASSERT_EQ(items.size() - before, c.items) << c.factor;
        if (c.items == 1) {
            EXPECT_GE(items.back().first, 0x06300001);
            EXPECT_LE(items.back().first, 0x06300008);
        }
    }
    // `difficulty` is a local of this test, so the battle must let go of it before `TearDown`
    // releases the battle.
    bs->difficulty = nullptr;
}

// ---- grants ----

TEST_F(GainsTest, TheOpenedKotodamaIsAskedOfTheScriptByTens) {
    // The script is asked about the value rounded down to tens, 57 becoming 50. Only the number 0
    // for an answer yields the word; 1, a string, an error or a missing function all yield no
    // kotodama.
    struct Case {
        const char* script;
        bool boss_allowed;
        int32_t expected;
    } cases[] = {
        {"function BTL_GetOpenedKotodama(v) asked = v return 0 end", true, kWord},
        {"function BTL_GetOpenedKotodama(v) asked = v return 1 end", true, 0},
        {"function BTL_GetOpenedKotodama(v) asked = v return 'no' end", true, 0},
        {"function BTL_GetOpenedKotodama(v) asked = v error('broken') end", true, 0},
        {"BTL_GetOpenedKotodama = nil asked = 50", true, 0},
        {"function BTL_GetOpenedKotodama(v) asked = v return 0 end", false, 0},
    };
    for (const Case& c : cases) {
        // `asked` is cleared first so that a value from the previous case cannot satisfy the check
        // below. Where the function is missing, the chunk sets `asked` itself, because nothing
        // would.
        ASSERT_EQ(Run(std::string("asked = nil ") + c.script), "") << c.script;
        // Despite its name, a true `cancel_flags` entry permits: with entry 1 false the answer is
        // 0 even though the script said 0 for this word. The script is still asked.
        bs->state.cancel_flags[1] = c.boss_allowed;
        EXPECT_EQ(bt::btl_get_opened_kotodama(*bs, 57, true), c.expected) << c.script;
        EXPECT_EQ(Run("assert(asked == 50)"), "") << c.script;
    }
    // The kind is the four bits above bit 20: 0x08100032 >> 20 is 0x081, and its low four bits are
    // 1. The value is in the low bits, 0x32 = 50.
    EXPECT_EQ((kWord >> 20) & 0x0F, 1);
    // A kotodama with the reward answers its kind.
    ASSERT_EQ(Run("function BTL_GetOpenedKotodama(v) return 0 end"), "");
    // The last case left the flag false, which would turn the reward below into youkon.
    bs->state.cancel_flags[1] = true;
    EXPECT_EQ(bt::btl_add_reward_item(*bs, {7, 4}, 4, 0.0f, 57), 1);
}

TEST_F(GainsTest, YoukonDropsNeedTheirAllowanceAndTheLimit) {
    // The floor's first chance is 100 percent, its second 0.
    EXPECT_EQ(bt::youkon_drop_kind(*bs, false, false), 1);
    EXPECT_EQ(bt::youkon_drop_kind(*bs, false, true), 0);
    // Kind 2 comes although the second chance is 0 percent, so the first argument bypasses the
    // chances.
    EXPECT_EQ(bt::youkon_drop_kind(*bs, true, true), 2);
    EXPECT_EQ(bt::youkon_count(*bs, 1), 2);
    EXPECT_EQ(bt::youkon_count(*bs, 2), 3);
    EXPECT_EQ(bt::youkon_count(*bs, 0), 0);
    bs->state.cancel_flags[2] = false;
    // The first chance is 100 percent, so a 0 here comes from the flag and not from a draw. The
    // flag bars kind 1 only; kind 2 still drops on the next line.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bt::youkon_drop_kind(*bs, false, false), 0);
    EXPECT_EQ(bt::youkon_drop_kind(*bs, true, false), 2);
    // At the player's youkon limit nothing drops.
    data::set_ivalue(4, 999);
    // The limit outranks everything else, even kind 2, which neither the chances nor the flag
    // could stop.
    EXPECT_EQ(bt::youkon_drop_kind(*bs, true, false), 0);
}

TEST_F(GainsTest, ScriptPopupsShowTheWordThenItsLogLine) {
    EXPECT_EQ(Run("_BTL_PopupKotodama(57, 1, true) _BTL_PopupYoukon(3, true)"), "");
    facade.RunAll();
    EXPECT_TRUE(facade.Logged().empty());  // no player: nothing
    auto player = bt::make_player_from_save(*bs, 400, {6, 3}, 4, true);
    ASSERT_TRUE(player);
    bs->active_player = player;
    // The last argument asks for the log line: the single youkon with false pops up silently. A
    // kind or count of 0 shows nothing at all, neither pop-up nor line.
    EXPECT_EQ(Run("_BTL_PopupKotodama(57, 1, true) _BTL_PopupYoukon(3, true) _BTL_PopupYoukon(1, false) "
                  "_BTL_PopupKotodama(57, 0, true) _BTL_PopupYoukon(0, true)"),
              "");
    facade.RunAll();
    // Compared with the times, because the timing is the point: the pop-ups come at 0 and their
    // lines a quarter second later. All appear at the player's cell (6, 3), and the value 57 finds
    // the word of 50.
    EXPECT_EQ(facade.Logged(), (std::vector<std::string>{"0 kotodama (6,3) " + std::to_string(kWord),
                                                         "0 youkon (6,3) 3", "0 youkon (6,3) 1",
                                                         "0.25 log Won [ffff40]Hope[]", "0.25 log 3 souls"}));
}

// ---- items ----

TEST_F(GainsTest, CarriedItemsRotAndAgeWithinTheirBounds) {
    auto player = bt::make_player_from_save(*bs, 400, {6, 3}, 4, true);
    ASSERT_TRUE(player);
    bs->active_player = player;
    const info::passiveinf_t* rot = &*btPassive.begin();
    // The passive is filed under its effect number, 110, and points into the table record, so the
    // rotting code finds the pair of items and the two rates from there.
    data::get_status_section().modify().temporary.insert({110, {kRotPassive, 0, rot, nullptr, 9.0}});
    // The `rot` value doubles as the chance in percent, so 100 makes rotting certain and 0 rules
    // it out, whatever is drawn.
    auto fresh = [](float value) {
        data::item_t item = data::item_t::make(kFresh, 0);
        item.rot = value;
        return item;
    };
    // On a floor of accelerated hunger nothing changes.
    data::items_list().modify_entries() = {fresh(100.0f), fresh(0.0f)};
    bs->floor_weather = 0x0400;
    EXPECT_FALSE(bt::btl_rot_items(*bs));
    EXPECT_EQ(data::items_list().entries()[0].id, kFresh);
    EXPECT_EQ(data::items_list().entries()[1].rot, 0.0f);

    bs->floor_weather = 0;
    EXPECT_TRUE(bt::btl_rot_items(*bs));
    const auto& items = data::items_list().entries();
    ASSERT_EQ(items.size(), 2u);
    // Certain rot (100): the rotten item, its value cleared; none (0): ages to the maximum.
    EXPECT_EQ(items[0].id, kRotten);
    EXPECT_EQ(items[0].rot, 0.0f);
    EXPECT_EQ(items[1].id, kFresh);
    EXPECT_EQ(items[1].rot, 5.0f);
    facade.RunAll();
    // The queue was not run after the first pass, so a sound queued under the hungry weather would
    // show up here as a second line.
    EXPECT_EQ(Starting(facade.Lines(), "play_se"), (std::vector<std::string>{"play_se ef098 1"}));
}

TEST_F(GainsTest, NewlySummonableDeviltriesAreAnnounced) {
    // This must run before the valet is added: the announcement is the difference from the roster
    // remembered here. The deviltry that is open at once is already part of it and so stays
    // unmentioned.
    bt::current_deviltry_lists();  // the roster as it was: no valet
    data::game_data().dvalet.modify()[600].id = 600;
    bt::btl_added_summons(*bs);
    facade.RunAll();
    EXPECT_EQ(Starting(facade.Lines(), "log"), (std::vector<std::string>{"log Now [ff80ff]Blaze[]"}));
    // Nothing new: nothing said.
    bt::btl_added_summons(*bs);
    facade.RunAll();
    // The facade's record accumulates, so a count still at 1 means the second call added no line:
    // the first had already updated the remembered roster.
    EXPECT_EQ(Starting(facade.Lines(), "log").size(), 1u);
}

// ---- the camera ----

TEST_F(GainsTest, TheCameraFramesTheBossesUnderALightAndComesBackToThePlayer) {
    const float nan = std::nanf("");
    EXPECT_FALSE(bt::btl_look_boss(*bs, 1, nan, nan, nan, nan, nan, nan, nan, 1.0f, 0.5f));
    facade.RunAll();
    EXPECT_TRUE(facade.Logged().empty());  // no boss: nothing queued

    bt::enemy_options_t boss;
    boss.record = UnitInfo(500);
    boss.cell = {8, 4};
    boss.boss = true;
    ASSERT_TRUE(bt::spawn_enemy(*bs, boss));
    // Yaw in degrees; the light's range is the distance squared.
    EXPECT_EQ(Run("assert(_BTL_LookBoss(1, QuietNaN, 0, QuietNaN, 90, QuietNaN, 20, QuietNaN, 0.5, 1))"), "");
    facade.RunAll();
    const auto at = stratum::grid_to_world3({8.0f, 4.0f}, 0.0f);
    using battle_testing::Num;
    EXPECT_EQ(Starting(facade.Lines(), "look"),
              (std::vector<std::string>{"look 0 " + Num(at.x) + "," + Num(at.y) + "," + Num(at.z) + " 1"}));
    EXPECT_EQ(Starting(facade.Lines(), "view"), (std::vector<std::string>{"view 1.5708 1"}));
    EXPECT_EQ(Starting(facade.Lines(), "light"), (std::vector<std::string>{"light 0.5 400"}));
    ASSERT_EQ(facade.lights.size(), 1u);
    // The facade holds the owner weakly, so a live pointer here shows that the battle itself keeps
    // the light burning after the queue has run.
    EXPECT_FALSE(facade.lights[0].expired());

    // Back to the player (none here): the spotlight goes out.
    EXPECT_EQ(Run("assert(_BTL_LookPlayer(0.5) == false)"), "");
    facade.RunAll();
    EXPECT_TRUE(facade.lights[0].expired());
    EXPECT_FALSE(bs->spotlight);
}

// ---- the turn's gains ----

TEST_F(GainsTest, YoukonGainsAtOneCellAreOneEventInOrderOfFirstAppearance) {
    // A cell is stored as z x width + x on the map of 14 columns: (5, 3) is 47 and (8, 4) is 64.
    const uint32_t a = 3 * 14 + 5, b = 4 * 14 + 8;
    // Cell b appears first, three times, then a twice. 9999 lies beyond the 14 x 8 = 112 cells, so
    // its youkon is still announced but has no cell, hence "youkon none 1".
    data::get_dung2_record().queue = {b, a, b, b, a, 9999};
    EXPECT_TRUE(bt::play_pending_youkon(*bs));
    EXPECT_TRUE(data::get_dung2_record().queue.empty());
    facade.RunAll();
    EXPECT_EQ(Starting(facade.Lines(), "push_order"), (std::vector<std::string>(3, "push_order youkon")));
    EXPECT_EQ(Starting(facade.Lines(), "log"),
              (std::vector<std::string>{"log 3 souls", "log 2 souls", "log One soul"}));
    EXPECT_EQ(Starting(facade.Lines(), "youkon"),
              (std::vector<std::string>{"youkon (8,4) 3", "youkon (5,3) 2", "youkon none 1"}));
    // The variables keep what the last event left: the one soul of the entry without a cell.
    EXPECT_EQ(GetNamedVarInt("BtlArg1"), 1);
}

TEST_F(GainsTest, KotodamaWonTwiceAtOneCellIsOneEvent) {
    const uint32_t a = 3 * 14 + 5, b = 4 * 14 + 8;
    // Equal pairs of word and cell collapse without being counted, unlike youkon, whose repeats
    // add up. The same word at another cell remains an event of its own, so three entries give
    // two.
    data::get_dung2_record().pairs = {{kWord, a}, {kWord, b}, {kWord, a}};
    EXPECT_TRUE(bt::play_pending_kotodama(*bs));
    EXPECT_TRUE(data::get_dung2_record().pairs.empty());
    facade.RunAll();
    const std::string word = std::to_string(kWord);
    EXPECT_EQ(Starting(facade.Lines(), "push_order"), (std::vector<std::string>(2, "push_order kotodama")));
    EXPECT_EQ(Starting(facade.Lines(), "log"), (std::vector<std::string>(2, "log Won [ffff40]Hope[]")));
    EXPECT_EQ(Starting(facade.Lines(), "kotodama"),
              (std::vector<std::string>{"kotodama (5,3) " + word, "kotodama (8,4) " + word}));
    // For kotodama the two arguments are the value and the kind: `kWord` splits into 0x32 and 1.
    EXPECT_EQ(GetNamedVarInt("BtlArg0"), 0x32);
    EXPECT_EQ(GetNamedVarInt("BtlArg1"), 1);
}

TEST_F(GainsTest, NothingPendingQueuesNothing) {
    EXPECT_FALSE(bt::play_pending_youkon(*bs));
    EXPECT_FALSE(bt::play_pending_kotodama(*bs));
    // Both queues are inspected directly, without running them, so even a command that logs
    // nothing would be noticed.
    EXPECT_TRUE(facade.main->detail->empty());
    EXPECT_TRUE(facade.sub->detail->empty());
}

}  // namespace gains_test
}  // namespace quenlow
