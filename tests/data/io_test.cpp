// The camp's game-data interface over the persistent data: its constant answers
// outside the dungeon, the active unit's gauges and level, the status block, and
// the item operations with their result codes.
#include "data/io.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "engine/inputter.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::data_testing {
namespace io_test {

using namespace quenlow::data;

// Runs the camp's data operations against small tables and checks both the returned codes and the
// state left behind. The fixture writes the item, unit and skill records; a test then fills the
// item list or sets game values and the status section, calls the operations and reads the list or
// the output structure again. Lists and game values are shared state changed in place, so the
// order of calls within a test matters. Result codes belong to their operation: 4 is a bad index
// for take_items and unequip, but the last unit used up for use_item.
constexpr int32_t kPotion = 101;  // kind 6, stack limit 9
constexpr int32_t kHerb = 102;    // kind 10, use type 3, skill word 15
constexpr int32_t kSalve = 103;   // kind 10, use type 4, skill word 14
constexpr int32_t kSword = 111;   // kind 7
constexpr int32_t kHero = 201;

class IoTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        install_run_state_hooks();
        WriteTable("btUnit", 76,
                   {ItemRecord({.id = kPotion, .kind = 6, .flags = 0x1, .stack_limit = 9, .use_type = 2}),
                    ItemRecord({.id = kHerb, .kind = 10, .flags = 0x1, .stack_limit = 9, .use_type = 3}),
                    ItemRecord({.id = kSalve, .kind = 10, .flags = 0x1, .stack_limit = 9, .use_type = 4}),
                    ItemRecord({.id = kSword, .kind = 7, .flags = 0x1, .stack_limit = 0x02}),
                    UnitRecord(kHero, 0x02)});
        // The skill records carry the same ids as the two kind 10 items, with the skill word at
        // byte 28.
        WriteTable("btSkill", 88,
                   {RecordBytes(88).i32(0, kHerb).i32(28, 15), RecordBytes(88).i32(0, kSalve).i32(28, 14)});
    }
    // Puts items into "items": stacks for stackable ids, pieces for equipment.
    void Fill(const std::vector<std::pair<int32_t, int32_t>>& entries) {
        // Writes the entries directly, so nothing is merged or refused and an entry's index is its
        // position in the argument.
        std::vector<item_t>& items = items_list().modify_entries();
        items.clear();
        for (const auto& [id, count] : entries) {
            item_t item = item_t::make(id, 2);
            // Equipment keeps the stack that make gave it; the count passed for it is ignored.
            if (!item.is_equipment()) item.stack = count;
            items.push_back(item);
        }
    }
    // One number per entry, in list order, so a comparison shows an erased entry as well as a
    // changed stack. A piece of equipment counts as 1.
    std::vector<int32_t> Stacks() {
        std::vector<int32_t> out;
        for (const item_t& item : items_list().entries()) out.push_back(item.count());
        return out;
    }
    io_t io;
};

TEST_F(IoTest, DungeonOperationsAnswerTheirConstants) {
    camp::io_t& camp = io;
    camp::io_t::foot_info_t foot;
    // The arguments start out filled (an object, a preview that reaches below, a text), so the
    // empty answers further down cannot be leftovers of default construction.
    foot.objects.push_back(nullptr);
    camp::io_t::range_preview_t preview{std::make_shared<std::vector<std::shared_ptr<void>>>(), true};
    counted_string_t text = counted_string_t::from_cstr("x");
    std::vector<int32_t> ids{1};
    inputter::state_t frame{};
    uint8_t done = 1;
    const data::item_t item{};
    EXPECT_FALSE(camp.in_dungeon());
    EXPECT_TRUE(camp.object_at_feet(foot).objects.empty());
    EXPECT_TRUE(camp.values_visible());
    EXPECT_FALSE(camp.active_player_has_effect_37());
    EXPECT_FALSE(camp.floor_flag());
    EXPECT_TRUE(camp.saving_allowed());
    EXPECT_TRUE(camp.present_valets(ids).empty());
    EXPECT_EQ(camp.present_valet_count(), 0);
    EXPECT_FALSE(camp.is_valet_present(kHero));
    EXPECT_EQ(camp.own_cell_highlight(), nullptr);
    EXPECT_FALSE(camp.item_preview(preview, nullptr, nullptr).reaches_below);
    EXPECT_EQ(preview.drawables, nullptr);
    EXPECT_TRUE(camp.skill_note(text, nullptr).empty());
    EXPECT_EQ(camp.use_devil_skill(nullptr, frame), -1);
    EXPECT_EQ(camp.summon(nullptr, 0, frame), -1);
    EXPECT_FALSE(camp.throw_range_clear(0, 0));
    EXPECT_FALSE(camp.can_throw_item(0, false));
    EXPECT_FALSE(camp.can_put_item(0));
    EXPECT_EQ(camp.put_item(0, done), -1);
    EXPECT_FALSE(camp.can_act_on_trap(nullptr));
    EXPECT_EQ(camp.act_on_trap(nullptr), -1);
    EXPECT_EQ(camp.swap_item(item, done, 0), -1);
    // Neither put_item nor swap_item touched the flag: it still has the 1 it started with.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(io.active_player_has_effect_107());
}

TEST_F(IoTest, EmptyGameValuesGiveNoUnit) {
    // Without game values there is no entry to name the active unit, and its id reads as 0.
    game_data().ivalue.modify().clear();
    EXPECT_EQ(io.active_player(), 0);
    // Starts at 5 so that the zeros prove the call wrote both fields.
    camp::io_t::magic_points_t mp{5, 5};
    io.secondary_gauge(mp);
    EXPECT_EQ(mp.current, 0);
    EXPECT_EQ(mp.maximum, 0);
    Fill({{kSword, 1}});
    // An unequipped piece has owner 0, the same number as the missing unit's id. Matching owner
    // against unit alone would list this sword as worn.
    items_list().modify_entries()[0].owner = 0;
    camp::io_t::status_block_t block;
    io.get_status(block);
    for (const counted_string_t& t : block.texts) EXPECT_TRUE(t.empty());
}

TEST_F(IoTest, GaugesReadTheStatusSection) {
    get_status_section().modify().hit_points = -3.0;
    camp::io_t::hit_points_t hp{1, 1};
    io.hp(hp);
    EXPECT_EQ(hp.current, 0.0);
    EXPECT_EQ(hp.maximum, 0.0);

    struct {
        int32_t value14;
        int32_t ceiling;
        int32_t expected;
    } const cases[] = {{50, 30, 30}, {20, 30, 20}, {-5, 30, 0}, {50, -4, 0}};
    // The reading is the smaller of value 14 and the ceiling, then raised to at least 0, and it
    // fills both fields. The order counts: for 50 and -4 the minimum is -4 and becomes 0, while
    // raising first would end at -4.
    for (const auto& c : cases) {
        set_ivalue(14, c.value14);
        get_status_section().modify().value1 = c.ceiling;
        camp::io_t::magic_points_t mp;
        io.secondary_gauge(mp);
        EXPECT_EQ(mp.current, c.expected) << c.value14 << " " << c.ceiling;
        EXPECT_EQ(mp.maximum, c.expected);
    }
}

TEST_F(IoTest, LevelRecordStopsAtTheCap) {
    std::vector<std::string> levels;
    // A row's position is the level it belongs to, so the experience needed to reach level 3 is in
    // row 3, here 30.
    for (int32_t threshold : {0, 0, 10, 30, 60}) levels.push_back(RecordBytes(12).i32(8, threshold));
    WriteTable("btLevel", 12, levels);
    // Setting 5 is the level cap, here 4.
    WriteConfig({{5, 4}});
    set_ivalue(0, kHero);
    // Level 4 is the cap, so the stored experience of 70 is reported as 0 with nothing needed.
    modify_pc_section() = {4, 4, 70};
    camp::io_t::level_info_t info;
    io.level_record(info);
    EXPECT_EQ(info.unit_id, kHero);
    EXPECT_EQ(info.level, 4);
    EXPECT_EQ(info.experience, 0);
    EXPECT_EQ(info.needed, 0);
    EXPECT_TRUE(info.flag);
    // Level 4 starts at 60, and 60 - 80 would be -20; below the cap the amount needed never drops
    // under 1.
    modify_pc_section() = {3, 4, 80};  // already past the next threshold
    io.level_record(info);
    EXPECT_EQ(info.experience, 80);
    EXPECT_EQ(info.needed, 1);
    // 30 for level 3 minus the 12 already earned leaves 18.
    modify_pc_section() = {2, 4, 12};
    io.level_record(info);
    EXPECT_EQ(info.needed, 18);

    // Without the setting this reading's cap is 1, so even level 1 reports nothing to gain.
    WriteConfig({});
    // Level 1 equals the cap and level 3 lies above it; both must count as capped, or the 40 would
    // show through.
    for (int32_t level : {1, 3}) {
        modify_pc_section() = {level, level, 40};
        io.level_record(info);
        EXPECT_EQ(info.experience, 0) << level;
        EXPECT_EQ(info.needed, 0) << level;
    }
}

struct consume_case_t {
    const char* name;
    int32_t stack;
    int32_t index;
    int32_t count;
    camp::io_t::result_id result;
    // Units really removed, which can be fewer than the count asked for.
    int32_t taken;
    std::vector<int32_t> left;
};

TEST_F(IoTest, ConsumeTakesUnitsThenTheEntry) {
    // The second entry, a stack of 7, is there to show that a shortfall is not made up from the
    // next entry. With 2 in the stack and 3 asked for, 2 are taken, the entry goes and the 7
    // stays. A count of 0 or -2 still answers 2 but takes nothing, so a negative count cannot add
    // units. Two entries make index 2 the first one past the end, answered with 4.
    const consume_case_t cases[] = {
        {"stack of 2, count 3", 2, 0, 3, 2, 2, {7}},
        {"stack of 5, count 3", 5, 0, 3, 2, 3, {2, 7}},
        {"count 0", 5, 0, 0, 2, 0, {5, 7}},
        {"negative count", 5, 0, -2, 2, 0, {5, 7}},
        {"index past the end", 5, 2, 1, 4, 0, {5, 7}},
        {"negative index", 5, -1, 1, 4, 0, {5, 7}},
    };
    for (const consume_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        Fill({{kPotion, c.stack}, {kHerb, 7}});
        camp::io_t::count_result_t out;
        io.take_items(out, items_list(), c.index, c.count);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.count, c.taken);
        EXPECT_EQ(Stacks(), c.left);
    }
}

TEST_F(IoTest, ConsumingEquippedEquipmentUnequipsAndErases) {
    Fill({{kSword, 1}, {kPotion, 2}});
    items_list().modify_entries()[0].owner = kHero;
    // Being worn does not stop an entry from being taken, but being bound does; index 2 is past
    // the end and is refused as well.
    EXPECT_TRUE(io.can_take_entry(items_list(), 0));
    items_list().modify_entries()[0].flags |= kItemBound;
    EXPECT_FALSE(io.can_take_entry(items_list(), 0));
    EXPECT_FALSE(io.can_take_entry(items_list(), 2));
    items_list().modify_entries()[0].flags &= ~kItemBound;
    // Read after the direct edits and just before the call, so a difference afterwards comes from
    // take_items itself.
    const uint32_t generation = passive_generation();
    camp::io_t::count_result_t out;
    // Five are asked for, but a piece of equipment is a single unit, so 1 is reported and the
    // entry is erased.
    io.take_items(out, items_list(), 0, 5);
    EXPECT_EQ(out.result, 2);
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(Stacks(), (std::vector<int32_t>{2}));
    EXPECT_NE(passive_generation(), generation);

    // Bound equipment that is taken all the same (sold) stops counting as worn too.
    Fill({{kSword, 1}});
    items_list().modify_entries()[0].owner = kHero;
    items_list().modify_entries()[0].flags |= kItemBound;
    const uint32_t before = passive_generation();
    // take_items does not repeat the bound check of can_take_entry; a caller that must respect it
    // has to ask first.
    io.take_items(out, items_list(), 0, 1);
    EXPECT_EQ(out.count, 1);
    EXPECT_TRUE(Stacks().empty());
    EXPECT_NE(passive_generation(), before);
}

TEST_F(IoTest, PlusValuesStopAtTheLimit) {
    Fill({{kSword, 1}, {kPotion, 1}});
    // The value stays within -99 to 99, and count reports the change that fitted: 98 with 5 added
    // stops at 99, a change of 1. The result is 2 even when nothing fitted; in this table only a
    // change of 0 answers -1.
    struct {
        int32_t before;
        int32_t delta;
        camp::io_t::result_id result;
        int32_t change;
        int32_t after;
    } const cases[] = {{98, 5, 2, 1, 99},    {99, 1, 2, 0, 99},     {0, 0, -1, 0, 0},
                      {5, -2, 2, -2, 3},    {-98, -5, 2, -1, -99}, {-99, -1, 2, 0, -99},
                      {-99, 3, 2, 3, -96}};
    for (const auto& c : cases) {
        items_list().modify_entries()[0].plus_value = c.before;
        camp::io_t::count_result_t out;
        io.refine(out, items_list(), 0, c.delta);
        EXPECT_EQ(out.result, c.result) << c.before << " " << c.delta;
        EXPECT_EQ(out.count, c.change);
        EXPECT_EQ(items_list().entries()[0].plus_value, c.after);
    }
    camp::io_t::count_result_t out;
    // An index past the end also answers 2, unlike take_items, so the count of 0 is what tells the
    // caller that nothing happened.
    io.refine(out, items_list(), 7, 1);
    EXPECT_EQ(out.result, 2);
    EXPECT_EQ(out.count, 0);

    items_list().modify_entries()[0].plus_value = 99;
    // The answer depends on the direction: at 99 there is no room upwards but still room
    // downwards, and the reverse at -99.
    EXPECT_FALSE(io.can_refine(items_list(), 0, 1));
    EXPECT_TRUE(io.can_refine(items_list(), 0, -1));
    items_list().modify_entries()[0].plus_value = -99;
    EXPECT_TRUE(io.can_refine(items_list(), 0, 1));
    EXPECT_FALSE(io.can_refine(items_list(), 0, -1));
    EXPECT_FALSE(io.can_refine(items_list(), 1, 1));  // not kind 7 to 9
    EXPECT_FALSE(io.can_refine(items_list(), 2, 1));
}

TEST_F(IoTest, UsingEntries) {
    Fill({{kPotion, 3}, {kHerb, 1}, {kSalve, 2}, {kSword, 1}});
    EXPECT_EQ(io.use_item_rank(0), 1);  // use type 2
    EXPECT_EQ(io.use_item_rank(1), 1);  // use type 3, skill word 15
    EXPECT_EQ(io.use_item_rank(2), 1);  // use type 4, skill word 14
    EXPECT_EQ(io.use_item_rank(3), 0);  // equipment
    EXPECT_EQ(io.use_item_rank(4), 0);

    inputter::state_t frame{};
    // Stand as the two targets; the calls that pass nullptr for one of them must be turned down
    // before a unit is spent.
    const item_t a{}, b{};
    // The potion has rank 1 above and is still refused here, so a rank of 1 does not promise that
    // use_item will accept the entry.
    EXPECT_EQ(io.use_item(0, frame, &a, &b), -1);       // use type 2 is not used here
    EXPECT_EQ(io.use_item(1, frame, nullptr, &b), -1);  // no target
    EXPECT_EQ(io.use_item(1, frame, &a, nullptr), -1);  // no second target
    EXPECT_EQ(io.use_item(9, frame, &a, &b), -1);
    // Entry 2 is used before entry 1 because spending the last herb erases entry 1 and moves the
    // salve down to its index.
    EXPECT_EQ(io.use_item(2, frame, &a, &b), 1);
    EXPECT_EQ(io.use_item(1, frame, &a, &b), 4);  // the last unit
    // The potion's 3 shows that the refused calls took nothing; the salve went from 2 to 1 and the
    // herb's entry is gone.
    EXPECT_EQ(Stacks(), (std::vector<int32_t>{3, 1, 1}));
}

TEST_F(IoTest, EquipAndUnequipCheckTheirIndex) {
    // Game value 0 holds the active unit's id, which equip writes into the item's owner field.
    set_ivalue(0, kHero);
    Fill({{kSword, 1}});
    inputter::state_t frame{};
    EXPECT_TRUE(io.can_equip(0, false));
    EXPECT_FALSE(io.can_equip(1, true));
    // As the code is the same for a bad index and for success, the owner has to be read to learn
    // whether anything was equipped.
    EXPECT_EQ(io.equip(5, frame), 2);  // 2 whatever happened
    EXPECT_EQ(io.equip(-1, frame), 2);
    EXPECT_EQ(items_list().entries()[0].owner, 0);
    EXPECT_EQ(io.equip(0, frame), 2);
    EXPECT_EQ(items_list().entries()[0].owner, kHero);
    EXPECT_TRUE(io.can_unequip(0, false));
    EXPECT_FALSE(io.can_unequip(3, true));

    // A bad index is told apart here: 4, with the owner left as it was, against 2 for a piece that
    // was taken off.
    EXPECT_EQ(io.unequip(5), 4);
    EXPECT_EQ(io.unequip(-7), 4);
    EXPECT_EQ(items_list().entries()[0].owner, kHero);
    EXPECT_EQ(io.unequip(0), 2);
    EXPECT_EQ(items_list().entries()[0].owner, 0);
}

TEST_F(IoTest, AddingAndMovingItems) {
    const item_t potion = item_t::make(kPotion, 2);
    EXPECT_TRUE(io.can_receive_item(potion));
    EXPECT_EQ(io.receive_item(potion), 2);
    item_t sword = item_t::make(kSword, 2);
    // An owner marks the piece as equipped, and such a piece cannot be received.
    sword.owner = kHero;
    EXPECT_FALSE(io.can_receive_item(sword));
    EXPECT_TRUE(io.can_move_item(strage_list(), items_list(), 0));
    // The destination comes first and the source second. The potion received above leaves the item
    // list and ends up in the other one.
    EXPECT_EQ(io.move_item(strage_list(), items_list(), 0, true), 1);
    EXPECT_EQ(strage_list().size(), 1);
    EXPECT_EQ(items_list().size(), 0);
    // The source is empty now, so index 0 no longer names an entry.
    EXPECT_FALSE(io.can_move_item(strage_list(), items_list(), 0));
}

TEST_F(IoTest, StatusBlockMarksTheComparedItem) {
    set_ivalue(0, kHero);
    Fill({{kSword, 1}});
    items_list().modify_entries()[0].owner = kHero;
    item_t compared = item_t::make(kSword, 2);
    compared.plus_value = 3;
    // Refers into the list's own storage, so the list must not gain or lose entries while this is
    // in use.
    const item_t& equipped = items_list().entries()[0];

    camp::io_t::status_block_t block;
    io.status_block(block, &compared, true, 0xFF8080);
    const std::string name = item_display_name(equipped, 0, 3, 8, 3, 8, true, false, false).to_std_string();
    // The mark consists of the colour as lower-case hex digits in brackets, the compared item's +3
    // and a closing pair of empty brackets.
    EXPECT_EQ(block.texts[0].to_std_string(), name + " [ff8080]+3[]");
    EXPECT_TRUE(block.texts[1].empty());

    // The same block is filled again, so the marked text must be replaced rather than added to.
    // The expected name now sets the eighth argument of item_display_name, which was false above.
    io.status_block(block, &compared, false, 0xFF8080);  // no colour without replace
    EXPECT_EQ(block.texts[0].to_std_string(),
              item_display_name(equipped, 0, 3, 8, 3, 8, true, true, false).to_std_string());
}

TEST_F(IoTest, PassiveBonusReadsTheTemporaryPassives) {
    WriteTable("btPassive", 48,
               {PassiveRecord({.id = 900, .kind = 1, .parameter = {2, 0, 0}, .value = 3.0f, .rate = 0.5f}),
                PassiveRecord({.id = 901, .kind = 1, .parameter = {7, 0, 0}, .value = 3.0f})});
    timed_passive_map_t& temporary = get_status_section().modify().temporary;
    for (int32_t id : {900, 900, 901})
        temporary.emplace(1, timed_passive_t{id, 0, btPassive.find(id), nullptr, 2.0});
    camp::io_t::stat_quad_t bonus;
    io.passive_totals(bonus, {1.0, 1.0, 10.0, 1.0});
    // Each copy of 900 gives its value plus its rate times the base, 3 + 0.5 * 10 = 8, and two
    // make 16. Parameter 2 is the index into the four values, and the base of 10 itself is not
    // part of the bonus.
    EXPECT_EQ(bonus, (camp::io_t::stat_quad_t{0.0, 0.0, 16.0, 0.0}));  // parameter 7 is ignored
}

TEST_F(IoTest, NameTextIsTheNameVariant) {
    texts[{1, 42, 1}] = "Name";
    counted_string_t out;
    EXPECT_EQ(io.skill_text(out, 42, nullptr).to_std_string(), "Name");
    // No text is stored for 43, and the name read just before must not show up again through the
    // reused string.
    EXPECT_TRUE(io.skill_text(out, 43, nullptr).empty());
}

}  // namespace io_test
}  // namespace quenlow::data_testing
