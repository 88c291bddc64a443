// The dungeon's data interface as the camp menus use it: every operation with a
// dungeon answer reaches the live battle, and once the battle is released every one
// of them answers its failure value without touching it.
#include "battle/screen/io/dungeon_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/screen/dungeon_items.h"
#include "battle/screen/range_preview.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_texts.h"
#include "tests/battle/act_fixture.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/battle/dungeon_items_fixture.h"
#include "tests/battle/null_presentation.h"

namespace quenlow::battle_testing {
namespace dungeon_io_test {

// Records the falls of items onto the floor.
class FallFacade : public FakeFacade {
public:
    // The object's id is noted before the call goes on to the base facade, so the fall still gets
    // its usual node.
    Interface::node_ptr subside(int32_t unit, double factor) const override {
        falls.push_back(unit);
        return FakeFacade::subside(unit, factor);
    }
    // Mutable because subside is const in the interface it overrides.
    mutable std::vector<int32_t> falls;
};

// Hands the battle the recording facade as its command interface, so that a fall started by an
// operation ends up in the falls list the test reads.
class FallPresentation : public NullPresentation {
public:
    explicit FallPresentation(const FallFacade* facade) : facade_(facade) {}
    const Interface::interface_t* commands() const override { return facade_; }

private:
    // Not owned: the facade is a member of the fixture, and the presentation must not be used
    // after it is gone.
    const FallFacade* facade_;
};

// A skill that sends the companions back to their remembered formation, and a
// toggle summon.
constexpr int32_t kFormationSkill = 0x10000200, kToggleSkill = 0x10000201;

// Sets up a live battle with a player, a companion and the interface under test. Tests act through
// io and then read the battle, the belongings and the base fixture's counters to see what arrived.
class DungeonIoTest : public DungeonItemsTest {
protected:
    // The tests look both skills up by number, so they have to be among the skill records the
    // fixture loads.
    std::vector<std::string> MoreSkills() const override {
        return {data_testing::RecordBytes(88).i32(0, kFormationSkill).i32(0x1C, 55).i32(32, 0x220000FB),
                SkillRecord(kToggleSkill, 75)};
    }

    void SetUp() override {
        // The base set-up comes first because the battle state used below is not there before it.
        DungeonItemsTest::SetUp();
        // Text 180 is the pattern for the cost in a skill's note. The reset after the write makes
        // the texts load from this document instead of from one read earlier.
        WriteData("btText", BtTextDocument({{0, {{180, "DP %d"}}}}));
        bt::reset_bt_text();
        bs->interface = std::make_unique<FallPresentation>(&facade);
        // A living companion lets the player use deviltries.
        valet = bt::unit::create_valet(*bs, UnitInfo(600), {4, 2}, 4);
        // The companion is entered in two places: among the units, which puts it on the floor, and
        // among the companions, which the deviltry check looks at.
        bs->units.insert_or_assign(valet->id, valet);
        bs->companions.insert({{false, 0}, valet});
        io = bt::make_dungeon_io();
        ASSERT_NE(io, nullptr);
    }
    void TearDown() override {
        // The interface and the companion are let go while the battle still stands. The texts are
        // reset last, so the next test does not read this one's document.
        io.reset();
        valet.reset();
        DungeonItemsTest::TearDown();
        bt::reset_bt_text();
    }

    // Clears the belongings, the floor objects and the counters between cases.
    void Reset() {
        Items().modify_entries().clear();
        // The ids are gathered first, because removing an object changes the entries being walked.
        std::vector<int32_t> ids;
        for (const auto& e : bs->lowers_index.entries) ids.push_back(e.object->id);
        for (const int32_t id : ids) bs->lowers_index.remove_object(id);
        // These counters belong to the base fixture. Without clearing them a case could pass on
        // what the one before it did.
        stay_turns = emitted = log_lines = 0;
        command_turns.clear();
        facade.falls.clear();
    }
    // An item lying at the player's feet.
    data::item_t Lay(int32_t id, int32_t stack = 1) {
        // The caller gets a copy of the item, which is how the floor operations are told which
        // object is meant. Equipment keeps the stack it was made with; other items take the one
        // asked for.
        data::item_t item = data::item_t::make(id, 2);
        if (!item.is_equipment()) item.stack = stack;
        bs->lowers_index.add(bt::unit::create_litem(*bs, UnitInfo(id), player->area().begin, item));
        return item;
    }
    // Looks the item up by its id and not by its position, since positions shift when items come
    // and go.
    bool Owns(int32_t id) {
        for (const auto& entry : Items().entries())
            if (entry.id == id) return true;
        return false;
    }

    FallFacade facade;
    std::shared_ptr<bt::unit::valet_unit_t> valet;
    std::shared_ptr<bt::io_t> io;
};

TEST_F(DungeonIoTest, TheFreeCostBitLetsASkillPastTheSecondaryGauge) {
    // The change is made on a copy, so the loaded record keeps its own cost for the other tests.
    info::skillinf_t costly = *bt::find_skill_record(kTurnSkill);
    costly.raw[4] = 100;
    info::difficultyinf_t difficulty{};
    // The battle keeps a bare pointer to the difficulty, and the one set here is a local. The
    // saved pointer has to go back before the test ends.
    const info::difficultyinf_t* saved = bs->difficulty;
    bs->difficulty = &difficulty;
    EXPECT_FALSE(io->can_use_skill(&costly));
    // Nothing but this bit changes between the two checks, so it alone turns the refusal into a
    // yes.
    difficulty.write_i32(120, 0x02);
    EXPECT_TRUE(io->can_use_skill(&costly));
    bs->difficulty = saved;
}

// Each case pairs the value an operation answers with a trace it leaves in the battle, so an
// operation that merely returned the right number would fail. The throw cases also show that one
// piece leaves the stack: two stones lying at the player's feet end as two floor objects, one left
// behind and one thrown.
TEST_F(DungeonIoTest, EveryBoundOperationReachesTheBattle) {
    const info::skillinf_t* free_skill = bt::find_skill_record(kFreeSkill);
    const info::skillinf_t* turn_skill = bt::find_skill_record(kTurnSkill);
    ASSERT_NE(free_skill, nullptr);
    // Operations that take this flag clear it on success, so it has to be 1 beforehand for the
    // change to show.
    uint8_t done = 1;
    int traps_set_off = 0;
    // Replaces the runner of device skills with a counter, so that setting off a trap can be seen
    // without the effects of its skill.
    screen_services().run_device_skill = [&](bt::unit::ltrap_t&, const info::skillinf_t&, bt::unit::unit_t&,
                                             bt::act::order_list_t&) {
        ++traps_set_off;
        return 0;
    };
    // The answers are functions and not values because items are given and laid inside them. They
    // must run after the reset of their own case, not while the table is built.
    struct Case {
        const char* name;
        std::function<int32_t()> answer;
        int32_t expected;
        std::function<bool()> reached;  // what the battle shows of it
    } cases[] = {
        {"use_devil_skill", [&] { return io->use_devil_skill(free_skill, frame); }, 6,
         [&] { return emitted > 0; }},
        {"use_skill", [&] { return io->use_skill(free_skill, frame); }, 6, [&] { return emitted > 0; }},
        {"summon", [&] { return io->summon(free_skill, 3, frame); }, 6,
         [&] { return command_turns == std::vector<int32_t>{kFreeSkill}; }},
        {"use_item_direct", [&] { return io->use_item_direct(Give(kHerb), 0, frame); }, 6,
         [&] { return command_turns == std::vector<int32_t>{kHerb}; }},
        {"use_item",
         [&] {
             // The armour is given after the scroll, and the pointer to it is taken once both are
             // in, so no further addition comes between taking the pointer and using it.
             const int32_t scroll = Give(kScroll);
             const data::item_t* target = Items().at(Give(kArmour));
             return io->use_item(scroll, frame, target, target);
         },
         6, [&] { return command_turns == std::vector<int32_t>{kScroll}; }},
        {"throw_item", [&] { return io->throw_item(Give(kStone, 5), frame, 0); }, 6,
         [&] { return Lying().size() == 1 && command_turns == std::vector<int32_t>{kThrowStraight}; }},
        {"equip", [&] { return io->equip(Give(kArmour), frame); }, 6,
         [&] { return Items().at(0)->owner == player->data_id() && stay_turns == 1; }},
        {"unequip",
         [&] {
             const int32_t worn = Give(kArmour);
             // The armour is marked as worn by writing the owner directly. Going through equip
             // would count a turn and spoil the check that taking it off counts none.
             Items().modify_entries()[static_cast<size_t>(worn)].owner = player->data_id();
             return io->unequip(worn);
         },
         2, [&] { return Items().at(0)->owner == 0 && stay_turns == 0; }},
        {"put_item (falls in)", [&] { return io->put_item(Give(kStone, 3), done); }, 2,
         [&] {
             // The whole stack of three leaves the belongings as one floor object, and the fall
             // recorded must be that of this very object.
             return Items().size() == 0 && Lying().size() == 1 && done == 0 &&
                    facade.falls == std::vector<int32_t>{Lying()[0]->id};
         }},
        {"pick_up", [&] { return io->pick_up(Lay(kHerb), done); }, 2,
         [&] { return Owns(kHerb) && Lying().empty() && done == 0; }},
        {"swap_item",
         [&] {
             // The stone's position is fixed before the herb is laid. The herb goes to the floor
             // and not into the belongings, so the position stays valid.
             const int32_t stone = Give(kStone);
             return io->swap_item(Lay(kHerb), done, stone);
         },
         5,
         [&] {
             // The two have changed places: the single object now lying there is the stone.
             return Owns(kHerb) && !Owns(kStone) && Lying().size() == 1 && Lying()[0]->item.id == kStone;
         }},
        {"use_floor_item", [&] { return io->use_floor_item(Lay(kHerb), 0, frame); }, 6,
         [&] { return command_turns == std::vector<int32_t>{kHerb}; }},
        {"use_skill_on_item",
         [&] {
             // Here the item used lies on the floor while its target is in the belongings, the
             // reverse of nothing in use_item, where both are carried.
             const data::item_t* target = Items().at(Give(kArmour));
             return io->use_skill_on_item(Lay(kScroll), frame, target, target);
         },
         6, [&] { return command_turns == std::vector<int32_t>{kScroll}; }},
        {"throw_floor_item", [&] { return io->throw_floor_item(Lay(kStone, 2), frame, 0); }, 6,
         [&] { return Lying().size() == 2 && command_turns == std::vector<int32_t>{kThrowStraight}; }},
        {"equip_floor_item", [&] { return io->equip_floor_item(Lay(kArmour), 0, frame); }, 6,
         [&] { return Owns(kArmour) && Items().at(0)->owner == player->data_id() && Lying().empty(); }},
        {"act_on_trap",
         [&] {
             // The trap is placed in the player's own cell, and the operation is then given just
             // the record of its kind.
             bs->lowers_index.add(
                 bt::unit::create_trap(*bs, UnitInfo(kSkillTrap), player->area().begin, 0, 1, 0));
             return io->act_on_trap(UnitInfo(kSkillTrap));
         },
         6, [&] { return traps_set_off == 1; }},
        // The checks answer what the battle allows.
        {"can_use_skill", [&] { return int32_t{io->can_use_skill(turn_skill)}; }, 1, nullptr},
        {"can_use_devil_skill", [&] { return int32_t{io->can_use_devil_skill(free_skill)}; }, 1, nullptr},
        {"can_throw_item", [&] { return int32_t{io->can_throw_item(Give(kStone), false)}; }, 1, nullptr},
        {"can_put_item", [&] { return int32_t{io->can_put_item(Give(kStone))}; }, 1, nullptr},
        {"can_swap_item", [&] { return int32_t{io->can_swap_item(Give(kStone))}; }, 1, nullptr},
        {"use_item_rank", [&] { return io->use_item_rank(Give(kHerb)); }, 1, nullptr},
        {"can_use_item", [&] { return int32_t{io->can_use_item(Give(kHerb))}; }, 1, nullptr},
        {"can_use_floor_item", [&] { return int32_t{io->can_use_floor_item(Lay(kHerb))}; }, 1, nullptr},
        {"can_throw_floor_item", [&] { return int32_t{io->can_throw_floor_item(Lay(kStone))}; }, 1, nullptr},
        {"can_equip_floor_item", [&] { return int32_t{io->can_equip_floor_item(Lay(kArmour))}; }, 1, nullptr},
        {"can_pick_up", [&] { return int32_t{io->can_pick_up(Lay(kHerb))}; }, 1, nullptr},
        {"can_swap_with_floor_item",
         [&] {
             // A swap needs something to give in return, and the reset has left the belongings
             // empty.
             Give(kStone);
             return int32_t{io->can_swap_with_floor_item(Lay(kHerb))};
         },
         1, nullptr},
        // Last: nothing in the throw's way.
        {"throw_range_clear",
         [&] {
             // An empty range has no groups and so nobody in the way. Reset does not undo this
             // replacement, so a case added after this one would see the empty range too.
             bt::logic::logic_services().resolve_range = [](const bt::logic::range_request_t&) {
                 return bt::logic::resolved_range_t{};
             };
             return int32_t{io->throw_range_clear(Give(kStone), 0)};
         },
         1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing before each case and not after it also removes what the set-up left. The flag
        // is set again separately because Reset does not touch it.
        Reset();
        done = 1;
        // The answer has to come first, as this call is what performs the operation that the next
        // check looks for.
        EXPECT_EQ(c.answer(), c.expected);
        // The checks have no trace to look at, and calling an empty function would throw.
        if (c.reached) {
            EXPECT_TRUE(c.reached());
        }
    }
}

TEST_F(DungeonIoTest, SkillTextsListsAndPreviewsComeFromTheBattle) {
    const info::skillinf_t* free_skill = bt::find_skill_record(kFreeSkill);
    counted_string_t text;
    // The cost of 30 goes through the pattern "DP %d" written in SetUp; the two spaces at the end
    // are part of the note.
    EXPECT_EQ(io->skill_note(text, free_skill).to_std_string(), "DP 30  ");
    EXPECT_TRUE(io->skill_note(text, bt::find_skill_record(kTurnSkill)).empty());  // no record

    std::vector<deviltry_entry_t> deviltries;
    io->devil_list(deviltries);
    // One deviltry is expected, the free skill. The turn skill has no deviltry record, which is
    // also why its note above is empty.
    ASSERT_EQ(deviltries.size(), 1u);
    EXPECT_EQ(deviltries[0].runtime->skill_id(), kFreeSkill);

    camp::io_t::range_preview_t preview;
    EXPECT_NE(io->skill_preview(preview, free_skill, nullptr).drawables, nullptr);
    EXPECT_NE(io->item_preview(preview, free_skill, nullptr).drawables, nullptr);
    EXPECT_NE(io->own_cell_highlight(), nullptr);

    // Without a companion the deviltry cannot be used.
    bs->companions.clear();
    // The companion is still among the units here, so it is the companion list that decides.
    EXPECT_FALSE(io->can_use_devil_skill(free_skill));
}

// A nearest-target range with two target groups, previewed from a menu: the group at
// the player stays, so its enemy shows its outline and its cell the focus.
TEST_F(DungeonIoTest, ANearestTargetPreviewFromTheMenuShowsTheTargetAtThePlayer) {
    auto near = bt::unit::create_enemy(*bs, UnitInfo(400), {4, 2}, 2, bt::unit::kTypeEnemy, 1);
    auto far = bt::unit::create_enemy(*bs, UnitInfo(400), {1, 3}, 2, bt::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(near->id, near);
    bs->units.insert_or_assign(far->id, far);
    // The far group comes first on purpose: a preview that simply took the leading group would
    // show the wrong enemy. The area's end is exclusive, so {3, 2} to {5, 3} spans the cells {3,
    // 2} and {4, 2}.
    bt::logic::logic_services().resolve_range = [&](const bt::logic::range_request_t&) {
        bt::logic::resolved_range_t out;
        out.nearest_mode = true;
        out.groups.push_back({{{1, 3}, {2, 4}}, {{1, 3}}, {far}});
        out.groups.push_back({{{3, 2}, {5, 3}}, {{3, 2}, {4, 2}}, {near}});
        return out;
    };
    camp::io_t::range_preview_t preview;
    io->item_preview(preview, bt::find_skill_record(kFreeSkill), nullptr);
    ASSERT_NE(preview.drawables, nullptr);
    // The near group covers two cells, but just the one the enemy stands in is expected to be
    // marked.
    const std::vector<stratum::grid_no> at_near{stratum::cell_to_grid_no({4, 2})};
    // Slot 3 of the drawables holds the outline and slot 2 the filled boxes of the focus, both for
    // the same cell and in the same colour.
    EXPECT_EQ(preview.drawables->at(3), floor_->grid_outline(at_near, bt::kPreviewYellow));
    EXPECT_EQ(preview.drawables->at(2), floor_->grid_boxes(at_near, bt::kPreviewYellow));
    bs->units.erase(near->id);
    bs->units.erase(far->id);
}

// Back to the formation only while the remembered one is the party's own: the
// clear-request flag set and exactly the active companions remembered.
TEST_F(DungeonIoTest, ReturningToTheFormationNeedsTheFormationOfThisParty) {
    const info::skillinf_t* formation = bt::find_skill_record(kFormationSkill);
    ASSERT_NE(formation, nullptr);
    // These two are the active companions that the remembered formation is compared with.
    data::game_data().avalet.modify() = {600, 601};
    // The wrong formations rule out weaker comparisons. {600, 602} has the right count but another
    // member, and {600, 601, 602} contains the whole party but has one too many, so neither the
    // count nor the members alone would do.
    struct Case {
        const char* what;
        bool flag;
        std::vector<int32_t> remembered;
        bool usable;
    } cases[] = {
        {"the party's formation", true, {600, 601}, true},
        {"no formation remembered", false, {600, 601}, false},
        {"a companion missing", true, {600}, false},
        {"another party's", true, {600, 602}, false},
        {"a companion more", true, {600, 601, 602}, false},
    };
    for (const Case& c : cases) {
        data::dungeon_record_t& run = data::get_dungeon_section().modify();
        run.per_turn_flag = c.flag;
        // The map is filled anew for each case, or companions from the case before would stay
        // remembered. The stored place is the same for every id, so the ids alone make the
        // difference.
        run.key_map.clear();
        for (const int32_t id : c.remembered) run.key_map[id] = {0u, 4};
        EXPECT_EQ(io->can_use_skill(formation), c.usable) << c.what;
    }
    // Any other skill is not held to it.
    EXPECT_TRUE(io->can_use_skill(bt::find_skill_record(kTurnSkill)));
    // The party and the dungeon record are shared run data that outlive the fixture's battle, so
    // they are emptied for the tests that follow.
    data::game_data().avalet.modify().clear();
    data::get_dungeon_section().modify() = {};
}

// A toggle summon is named by its third variant while its companion stands on the
// floor, by its first otherwise.
TEST_F(DungeonIoTest, AToggleSummonIsNamedByWhatItDoesNow) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string("1");
    {
        // The braces end the group's writer before the root is closed below, so that the group is
        // finished when the document is taken.
        tagged_writer_t group = root.open_child_object();
        // Both skills get the same four variants. The one without the toggle could therefore be
        // named "dismiss" as well, if the rule were wrongly applied to it.
        for (const int32_t id : {kToggleSkill, kTurnSkill}) {
            group.put_string(std::to_string(id));
            tagged_writer_t variants = group.open_child_array();
            for (const char* text : {"plain", "summon", "second", "dismiss"}) variants.put_string(text);
        }
    }
    WriteData("btText", root.close_scope());
    bt::reset_bt_text();
    const info::skillinf_t* toggle = bt::find_skill_record(kToggleSkill);
    const info::skillinf_t* other = bt::find_skill_record(kTurnSkill);
    counted_string_t text;
    // The companion is already on the floor here but was not brought by this skill, so the first
    // variant, "summon", is used.
    EXPECT_EQ(io->skill_text(text, kToggleSkill, toggle).to_std_string(), "summon");
    valet->spare = kToggleSkill;  // the companion this skill brought
    EXPECT_EQ(io->skill_text(text, kToggleSkill, toggle).to_std_string(), "dismiss");
    // A skill without the toggle keeps its name.
    valet->spare = kTurnSkill;
    // The companion now carries this skill's number, which for a toggle would give variant 3. This
    // skill stays with variant 1.
    EXPECT_EQ(io->skill_text(text, kTurnSkill, other).to_std_string(), "summon");
}

// A throw at friends (its effect aims at them and the item does not come back) is
// marked by a friend in its range and, as every throw, by an enemy there; the clear
// check then passes whoever stands there.
TEST_F(DungeonIoTest, AThrowAtFriendsIsMarkedByAFriendOrAnEnemyInItsRange) {
    // The loaded record is edited in place, because the throw looks it up by itself and cannot be
    // handed a copy. The byte saved below is put back at the end.
    auto* effect = const_cast<info::skillinf_t*>(bt::find_skill_record(kThrowEffect));
    ASSERT_NE(effect, nullptr);
    const uint8_t saved = effect->raw[85];
    // The throw's direction reaches the eight cells around the thrower and meets
    // either side.
    constexpr int32_t kAround = 77;
    // The shape lists x and y offsets in pairs: {0, -1}, {1, -1}, {1, 0} and so on around to {-1,
    // -1}, eight cells without the centre.
    WriteRanges({{kAround, 1, Shape(0, {0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0, -1, -1})}});
    auto* direction = const_cast<info::skillinf_t*>(bt::throw_type_skill(0));
    ASSERT_NE(direction, nullptr);
    // The whole direction record is kept, since two of its fields are overwritten below.
    const info::skillinf_t kept = *direction;
    // The record is raw bytes, so the range number is copied in at its offset instead of being
    // assigned through a cast pointer.
    std::memcpy(direction->raw + 16, &kAround, sizeof kAround);
    direction->raw[84] = 0x30;
    // The enemy stands where the companion stood, next to the player.
    const auto enemy =
        bt::unit::create_enemy(*bs, UnitInfo(400), valet->area().begin, 2, bt::unit::kTypeEnemy, 1);
    ASSERT_NE(enemy, nullptr);
    const int32_t stone = Give(kStone);
    // The two answers part ways by case. A friend met by a plain throw blocks it and leaves it
    // unmarked; the same friend met by a throw at friends gives clear and marked, just as an enemy
    // does.
    const struct {
        const char* what;
        bool at_friends;
        std::vector<std::shared_ptr<bt::unit::unit_t>> units;
        bool clear, marked;
    } cases[] = {
        {"an enemy, a plain throw", false, {enemy}, true, true},
        {"a friend, a plain throw", false, {valet}, false, false},
        {"an enemy, a throw at friends", true, {enemy}, true, true},
        {"a friend, a throw at friends", true, {valet}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        effect->raw[85] = c.at_friends ? 0x04 : 0x00;
        // Both units share one cell, so both are taken off first and the one the case names is put
        // back. Otherwise the other would still be in range and could decide the answer.
        bs->units.erase(valet->id);
        bs->units.erase(enemy->id);
        for (const auto& u : c.units) bs->units.insert_or_assign(u->id, u);
        EXPECT_EQ(io->throw_range_clear(stone, 0), c.clear);
        EXPECT_EQ(io->throw_range_marked(stone, 0), c.marked);
    }
    // The companion returns to the floor and the enemy leaves it, as SetUp had it, whichever case
    // ran last.
    bs->units.erase(enemy->id);
    bs->units.insert_or_assign(valet->id, valet);
    effect->raw[85] = saved;
    *direction = kept;
}

// The interface was made while the battle was live and is kept past its release. Its operations
// must notice that the battle is gone at the time of the call.
TEST_F(DungeonIoTest, ReleasedBattleAnswersFailureEverywhere) {
    const info::skillinf_t* free_skill = bt::find_skill_record(kFreeSkill);
    // The positions and the laid item are taken while the battle still exists, so the calls below
    // get arguments that were valid before the release.
    const int32_t stone = Give(kStone, 3), herb = Give(kHerb);
    const data::item_t lying = Lay(kHerb);
    // The herb's record serves as the trap here: with no battle the answer must be a failure
    // whatever record is given.
    const info::unitinf_t* trap = UnitInfo(kHerb);
    const std::vector<int32_t> before_turns = command_turns;

    // The test's own handles to battle objects go first, so that none of them outlives the
    // release.
    main.reset();
    player.reset();
    valet.reset();
    // The floor is detached while the battle state can still be reached; the test's pointer to
    // that state is cleared right after the release.
    bs->floor = nullptr;
    bt::btl_release();
    bs = nullptr;

    // Stays 1 through the failing operations, unlike the successful ones, which clear it. The
    // cases for put_item, pick_up and swap_item check this along with the answer.
    uint8_t done = 1;
    counted_string_t text;
    camp::io_t::range_preview_t preview;
    std::vector<deviltry_entry_t> deviltries;
    // Each function is true when the operation gave its failure value: -1 for an action, false for
    // a check, 0 for the rank, and an empty or null result for lists, texts and previews.
    struct Case {
        const char* name;
        std::function<bool()> failed;
    } cases[] = {
        {"devil_list", [&] { return io->devil_list(deviltries).empty(); }},
        {"own_cell_highlight", [&] { return io->own_cell_highlight() == nullptr; }},
        {"skill_preview",
         [&] { return io->skill_preview(preview, free_skill, nullptr).drawables == nullptr; }},
        {"item_preview", [&] { return io->item_preview(preview, free_skill, nullptr).drawables == nullptr; }},
        {"skill_text", [&] { return io->skill_text(text, kFreeSkill, free_skill).empty(); }},
        {"can_use_devil_skill", [&] { return !io->can_use_devil_skill(free_skill); }},
        {"use_devil_skill", [&] { return io->use_devil_skill(free_skill, frame) == -1; }},
        {"skill_note", [&] { return io->skill_note(text, free_skill).empty(); }},
        {"can_use_skill", [&] { return !io->can_use_skill(free_skill); }},
        {"summon", [&] { return io->summon(free_skill, 0, frame) == -1; }},
        {"use_skill", [&] { return io->use_skill(free_skill, frame) == -1; }},
        {"throw_range_clear", [&] { return !io->throw_range_clear(stone, 0); }},
        {"throw_range_marked", [&] { return !io->throw_range_marked(stone, 0); }},
        {"can_use_item", [&] { return !io->can_use_item(herb); }},
        {"use_item_rank", [&] { return io->use_item_rank(herb) == 0; }},
        {"can_throw_item", [&] { return !io->can_throw_item(stone, false); }},
        {"can_put_item", [&] { return !io->can_put_item(stone); }},
        {"use_item", [&] { return io->use_item(herb, frame, nullptr, nullptr) == -1; }},
        {"throw_item", [&] { return io->throw_item(stone, frame, 0) == -1; }},
        {"use_item_direct", [&] { return io->use_item_direct(herb, 0, frame) == -1; }},
        {"equip", [&] { return io->equip(stone, frame) == -1; }},
        {"unequip", [&] { return io->unequip(stone) == -1; }},
        {"put_item", [&] { return io->put_item(stone, done) == -1 && done == 1; }},
        {"can_use_floor_item", [&] { return !io->can_use_floor_item(lying); }},
        {"can_throw_floor_item", [&] { return !io->can_throw_floor_item(lying); }},
        {"can_equip_floor_item", [&] { return !io->can_equip_floor_item(lying); }},
        {"can_pick_up", [&] { return !io->can_pick_up(lying); }},
        {"can_swap_item", [&] { return !io->can_swap_item(stone); }},
        {"can_swap_with_floor_item", [&] { return !io->can_swap_with_floor_item(lying); }},
        {"can_act_on_trap", [&] { return !io->can_act_on_trap(trap); }},
        {"use_skill_on_item", [&] { return io->use_skill_on_item(lying, frame, nullptr, nullptr) == -1; }},
        {"throw_floor_item", [&] { return io->throw_floor_item(lying, frame, 0) == -1; }},
        {"use_floor_item", [&] { return io->use_floor_item(lying, 0, frame) == -1; }},
        {"equip_floor_item", [&] { return io->equip_floor_item(lying, 0, frame) == -1; }},
        {"pick_up", [&] { return io->pick_up(lying, done) == -1 && done == 1; }},
        {"swap_item", [&] { return io->swap_item(lying, done, stone) == -1 && done == 1; }},
        {"act_on_trap", [&] { return io->act_on_trap(trap) == -1; }},
        {"active_player_has_effect_107", [&] { return !io->active_player_has_effect_107(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.failed());
    }
    // The belongings are as they were: nothing reached the data either.
    ASSERT_EQ(Items().size(), 2);
    EXPECT_EQ(Items().at(stone)->stack, 3);
    // No command may have been counted since the copy was taken before the release.
    EXPECT_EQ(command_turns, before_turns);
}

}  // namespace dungeon_io_test
}  // namespace quenlow::battle_testing
