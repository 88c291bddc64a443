// The callbacks of the action catalogue: the player's order collectors, the
// follow-up test the turn step asks, passive visitors on small passive lists, floor
// filters and counters, and the count lines of the defeat reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "battle/actions/action_services.h"
#include "battle/actions/standing_callbacks.h"
#include "battle/actions/turn_callbacks.h"
#include "battle/ai/step_service.h"
#include "battle/logic/defeat_reports.h"
#include "battle/logic/floor_filters.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/turn_step.h"
#include "battle/unit/unit.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace actions_callbacks_test {

namespace actions = battle::actions;
namespace logic = battle::logic;
namespace act = battle::act;

// Marks an unused slot of a passive. The follow-up test must not match it against a skill, and the
// level map stops reading at it.
constexpr int32_t kUnset = std::numeric_limits<int32_t>::min();
// Stands in a chance column, where it has to behave like a chance of 0 and not lead to a draw.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Makes a record without the table, for visitors that are handed their list directly. The second
// argument of Passive, by which a unit's passives are picked (90 in the sum test), is therefore 0.
// The bytes must be at least as long as raw, since the copy takes that many.
info::passiveinf_t Rec(int32_t id, std::array<int32_t, 4> p = {}, std::array<float, 3> f = {}) {
    info::passiveinf_t r{};
    const std::string bytes = Passive(id, 0, p, f);
    std::memcpy(r.raw, bytes.data(), sizeof r.raw);
    return r;
}

// Visits the list as a passive walk does; the index where the visitor stopped, or -1.
template <class Visitor>
int Walk(const std::vector<info::passiveinf_t>& list, const Visitor& visitor) {
    // The first visitor that answers true ends the walk, so later records stay unseen. An empty
    // list gives -1, like one that was walked to its end.
    for (size_t i = 0; i < list.size(); ++i)
        if (visitor(list[i])) return static_cast<int>(i);
    return -1;
}

// Adds passives and units to the logic fixture. Visitors are tested on lists made with Rec, while
// tests that go through a unit grant it passives from the table filled here.
class ActionsTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // The first slot of the 127 rows says whom the skill must have hit: 0x2 the other side,
        // 0x4 the unit itself; the other slots list the skills. In the 90 rows the first slot
        // names a passive that must be held and the second one that must not be, with 0 for no
        // condition.
        Table("btPassive", 48,
              {Passive(0x24300001, 127, {0x2, 0x10000010, 0x10000011, 0x10000012}),
               Passive(0x24300002, 127, {0x4, 0x10000020, kUnset, kUnset}), Passive(0x24300003, 250),
               Passive(0x24300004, 90, {0, 0x24300003}, {0.5f}),
               Passive(0x24300005, 90, {0x24300003, 0}, {0.25f}), Passive(0x24300006, 90, {0, 0}, {2.0f}),
               Passive(0x24300007, 79)});
        WriteUnits({BattleUnitRecord(700, {1, 1, 1, 1}), BattleUnitRecord(701, {1, 1, 1, 1}),
                    BattleUnitRecord(702, {1, 1, 1, 1}), BattleUnitRecord(1014, {1, 1, 1, 1})});
    }
    void TearDown() override {
        // Both service tables are global. Callbacks installed by one test would still answer in
        // the next, and the step test below relies on there being none.
        actions::action_services() = {};
        battle::logic::turn_services() = {};
        LogicTest::TearDown();
    }
    void SetKind(int32_t id, int32_t kind, int32_t item_class = 0, int32_t klass = 0) {
        // Writes through to the loaded table record, so later UnitInfo calls for that id see the
        // new values. It has to run before a trap or item is made from the record.
        auto* record = const_cast<info::unitinf_t*>(UnitInfo(id));
        record->write_i32(12, kind);
        record->write_i32(8, item_class);
        record->write_i32(20, klass);
    }
};

// ---- order collectors ----

TEST_F(ActionsTest, StayAndStepCollectorsOverwriteTheLastCommand) {
    // Without this service a step gives no order at all, which the next test checks.
    battle::logic::install_step_service();
    struct Case {
        const char* name;
        bool stay;
        int32_t dir;
        bool answer;
        int32_t skill;
        stratum::cell_t cell;
        int32_t facing;
        size_t orders;
    };
    // The player starts at (5,5) facing 4. Direction 2 moves it to (6,5) and turns it; 8 gives an
    // order without a move; 9 and -1 lie outside the directions and give none. In each case the
    // command is recorded and the answer is false.
    const Case cases[] = {
        {"stay", true, 0, false, actions::kStayCommandSkill, {5, 5}, 4, 1},
        {"step east", false, 2, false, actions::kStepCommandSkill, {6, 5}, 2, 1},
        // 8 steps in place: a move order, no move, the facing kept.
        {"step in place", false, 8, false, actions::kStepCommandSkill, {5, 5}, 4, 1},
        {"no direction", false, 9, false, actions::kStepCommandSkill, {5, 5}, 4, 0},
        {"negative", false, -1, false, actions::kStepCommandSkill, {5, 5}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the new player as the sole unit, so the one of the case before cannot stand in
        // its way.
        system.units.clear();
        auto player = Player({5, 5});
        player->set_dir(4);
        auto pc = player->get_pc();
        // Values that no command writes, so that the checks below show the collectors replace all
        // three fields, also when no order results.
        pc->last_command_skill = 0x10000099;
        pc->last_command_arg = 7;
        pc->last_command_kind = 3;
        act::order_list_t orders;
        std::shared_ptr<act::action_t> action;
        int32_t flick = 0;
        const bool answer = c.stay ? actions::stay_command_t{*player, 11}(orders, action, flick)
                                   : actions::step_command_t{*player, c.dir}(orders, action, flick);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(pc->last_command_skill, c.skill);
        EXPECT_EQ(pc->last_command_arg, 0);
        EXPECT_EQ(pc->last_command_kind, 0);
        EXPECT_EQ(player->area().begin, c.cell);
        EXPECT_EQ(player->dir(), c.facing);
        ASSERT_EQ(orders.size(), c.orders);
        if (c.stay) {
            const auto stills = OrdersOf<act::still_t>(orders);
            ASSERT_EQ(stills.size(), 1u);
            EXPECT_EQ(stills[0]->unit_id, player->id);
            EXPECT_EQ(stills[0]->value, 11);
        } else if (c.orders != 0) {
            const auto moves = OrdersOf<act::move_t>(orders);
            ASSERT_EQ(moves.size(), 1u);
            // For the step in place the order carries the kept facing, 4, and not the 8 that was
            // asked for.
            EXPECT_EQ(moves[0]->dir, c.facing);
        }
    }
}

TEST_F(ActionsTest, StepWithoutAUnitStepDoesNothing) {
    auto player = Player();
    act::order_list_t orders;
    std::shared_ptr<act::action_t> action;
    int32_t flick = 0;
    EXPECT_FALSE((actions::step_command_t{*player, 2}(orders, action, flick)));
    EXPECT_TRUE(orders.empty());
    // The command is recorded even though no step was made.
    EXPECT_EQ(player->get_pc()->last_command_skill, actions::kStepCommandSkill);
    EXPECT_FALSE(actions::no_command_t{}(orders, action, flick));
}

// ---- the follow-up test of kind 127, through the turn step's services ----

TEST_F(ActionsTest, FollowUpAsksForTargetsOfTheSideAndTheSkill) {
    actions::install_turn_callbacks();
    auto player = Player();
    auto valet = Valet();
    auto enemy = Enemy();
    const auto& follows = battle::logic::turn_services().follows_up;
    // An empty callback must end the test here, because it is called further down.
    ASSERT_TRUE(follows);

    info::skillinf_t skill11{}, skill20{}, other{};
    // The skill's id is at offset 0 of its record; these three records need nothing else.
    skill11.write_i32(0, 0x10000011);
    skill20.write_i32(0, 0x10000020);
    other.write_i32(0, 0x10000030);
    // The flags are copied into the subject when the order is made, so the unit must be on the map
    // at that moment: at() throws otherwise. The action points at the skill, which has to outlive
    // it.
    auto order = [&](const info::skillinf_t& skill, std::vector<int32_t> targets) {
        act::action_t a;
        a.display_record = &skill;
        for (int32_t id : targets) {
            act::subject_t& subject = a.subjects.emplace_back();
            subject.id = id;
            subject.kind_flags = system.units.at(id)->flags();
        }
        return a;
    };
    // 0x24300001: a target of the other side, skills 0x10000010 to 12.
    valet->grant_passive(0x24300001, 5);
    // 0x10000011 is the second skill of that passive and the enemy is on the other side, so both
    // conditions hold. The next two lines break one each: a target of the valet's own side, then a
    // skill that is not listed.
    EXPECT_TRUE(follows(*valet, order(skill11, {enemy->id})));
    EXPECT_FALSE(follows(*valet, order(skill11, {player->id})));
    EXPECT_FALSE(follows(*valet, order(other, {enemy->id})));
    // A target the use defeated has left the map; its side is the one it was taken in with.
    const auto defeated = order(skill11, {enemy->id});
    // The order was made first, while the enemy could still be looked up. The test must then go by
    // the flags stored in the subject, as the unit is gone from the map.
    system.units.erase(enemy->id);
    EXPECT_TRUE(follows(*valet, defeated));
    // Put back because the enemy is used again below.
    system.units.insert_or_assign(enemy->id, enemy);
    // 0x24300002: the unit itself, skill 0x10000020; the unset slots match nothing.
    enemy->grant_passive(0x24300002, 5);
    // The enemy is among its own targets, which meets 0x4. With the player as the sole target it
    // does not, and the player itself holds no such passive.
    EXPECT_TRUE(follows(*enemy, order(skill20, {player->id, enemy->id})));
    EXPECT_FALSE(follows(*enemy, order(skill20, {player->id})));
    EXPECT_FALSE(follows(*player, order(skill20, {player->id})));
}

// ---- passive visitors ----

TEST_F(ActionsTest, RestrictionVisitors) {
    // The three masks join to 0x0108 | 0x0002 | 0x0030 = 0x013A. The walk for cannot_act stops at
    // index 1, the record with bit 0x0002.
    const std::vector<info::passiveinf_t> list = {Rec(1, {0x0108}), Rec(2, {0x0002}), Rec(3, {0x0030})};
    uint32_t bits = 0;
    EXPECT_EQ(Walk(list, logic::restriction_bits_visitor_t{bits}), -1);
    EXPECT_EQ(bits, 0x013Au);
    EXPECT_EQ(Walk(list, logic::cannot_act_visitor_t{}), 1);

    uint32_t categories = 0x0F38;
    // The joined mask 0x013A is taken out of the categories: 0x0F38 without it leaves 0x0E00, as
    // does 0x0F3A further down.
    EXPECT_EQ(Walk(list, logic::category_clear_visitor_t{categories, false}), -1);
    EXPECT_EQ(categories, 0x0E00u);
    categories = 0x0F3A;
    Walk(list, logic::category_clear_visitor_t{categories, true});
    EXPECT_EQ(categories, 0x0E00u);
}

TEST_F(ActionsTest, RangeOverridesStopAtTheirSkill) {
    const std::vector<info::passiveinf_t> list = {Rec(1, {0x10000001, 0x22000005, 1}),
                                                  Rec(2, {0x10000002, 0x22000006, 0}),
                                                  Rec(3, {0x10000002, 0x22000007, 1})};
    int32_t range = 0;
    bool all = false;
    // Two records name skill 0x10000002 and the first wins: index 1 gives 0x22000006 with all
    // false, and the later one with 1 is not reached. Their order in the list matters.
    EXPECT_EQ(Walk(list, logic::reach_override_visitor_t{0x10000002, range, all}), 1);
    EXPECT_EQ(range, 0x22000006);
    EXPECT_FALSE(all);
    int32_t area = 0, variant = 0;
    EXPECT_EQ(Walk(list, logic::effect_area_override_visitor_t{0x10000001, area, variant}), 0);
    EXPECT_EQ(area, 0x22000005);
    EXPECT_EQ(variant, 0);
    // Without a match the outputs keep what they had, so a caller has to set them beforehand.
    EXPECT_EQ(Walk(list, logic::reach_override_visitor_t{0x10000009, range, all}), -1);
    EXPECT_EQ(range, 0x22000006);
}

TEST_F(ActionsTest, ExecutorVisitorsGatherWithoutStopping) {
    // 0x10000009 has no record here, which is why it is missing from the map below although the
    // first passive lists it.
    Table("btSkill", 88, {SkillRecord(0x10000005, 2), SkillRecord(0x10000006, 2)});
    // Key 3, level -2 then 4; the unset slot ends a passive's list.
    const int32_t key3_minus2 = static_cast<int32_t>(0x0003FFFEu);
    const std::vector<info::passiveinf_t> levels = {Rec(1, {key3_minus2, 0x10000005, 0x10000009, 0x10000006}),
                                                    Rec(2, {0x00030004, 0x10000005, kUnset, 0x10000006})};
    logic::skill_level_map_t map;
    EXPECT_EQ(Walk(levels, logic::skill_level_map_visitor_t{map}), -1);
    // The second passive replaces -2 by 4 for skill 5, rather than adding up to 2. Its unset slot
    // comes before skill 6, so that one keeps -2 from the first passive.
    EXPECT_EQ(map, (logic::skill_level_map_t{{3, {{0x10000005, 4}, {0x10000006, -2}}}}));

    // Column 1: 1.0 counts without a draw, 0 and NaN never draw.
    const std::vector<info::passiveinf_t> chances = {Rec(1, {}, {0, 1.0f}), Rec(2, {}, {1, 0.0f}),
                                                     Rec(3, {}, {1, kNaN})};
    // Column 0 is 1 in the two records that must not be chosen, so a visitor reading the wrong
    // column would be noticed.
    Xorshift::xorshift_t<32> engine{88675123u};
    const Xorshift::xorshift_t<32> before = engine;
    std::vector<const info::passiveinf_t*> chosen;
    EXPECT_EQ(Walk(chances, logic::chance_column_visitor_t{1, engine, chosen}), -1);
    ASSERT_EQ(chosen.size(), 1u);
    // The result points into the list and does not hold copies, so the list has to live as long as
    // chosen is used.
    EXPECT_EQ(chosen[0], &chances[0]);
    // An unchanged generator shows that none of the three chances was drawn for.
    EXPECT_EQ(engine.y, before.y);
}

TEST_F(ActionsTest, SetVisitorsCollectIds) {
    const std::vector<info::passiveinf_t> list = {Rec(1, {5, 0, 6, 0}), Rec(2, {0, 7, 5, 8})};
    std::set<int32_t> ids;
    // Zeros are skipped wherever they stand and do not end the record: {0, 7, 5, 8} still gives 7
    // and 8. The 5 found twice is kept once.
    EXPECT_EQ(Walk(list, logic::id_set_visitor_t{ids}), -1);
    EXPECT_EQ(ids, (std::set<int32_t>{5, 6, 7, 8}));
    std::set<int32_t> stripped;
    EXPECT_EQ(Walk(list, logic::summon_strip_visitor_t{stripped}), -1);
    // This id is in neither record, so it comes from the visitor and not from the slots.
    EXPECT_EQ(stripped, (std::set<int32_t>{0x2400002B}));
}

TEST_F(ActionsTest, ConditionalSumSkipsByHeldPassives) {
    auto enemy = Enemy();
    // 0x24300004 counts unless 0x24300003 is held; 0x24300005 only while it is.
    enemy->grant_passive(0x24300004, 5);
    enemy->grant_passive(0x24300005, 5);
    enemy->grant_passive(0x24300006, 5);
    // 0x24300003 is not held, so 0x24300004 counts with 0.5 and 0x24300005 does not: 0.5 + 2.0 =
    // 2.5.
    EXPECT_DOUBLE_EQ(logic::conditional_passive_sum(*enemy, 90), 2.5);
    // Swaps the two conditional passives: 0.25 + 2.0 = 2.25. The granted one is of kind 250 and
    // adds nothing to the sum for 90 itself.
    enemy->grant_passive(0x24300003, 5);
    EXPECT_DOUBLE_EQ(logic::conditional_passive_sum(*enemy, 90), 2.25);
}

TEST_F(ActionsTest, HpWindowAndHeldPassive) {
    const std::vector<info::passiveinf_t> windows = {Rec(1, {11}, {0.25f, 0.9f}), Rec(2, {12}, {0.5f, 0.9f}),
                                                     Rec(3, {13}, {0.1f, 0.4f})};
    std::set<int32_t> first;
    // An id is gathered when 0.5 is not strictly inside the window. 0.25 to 0.9 contains it, so 11
    // is left out; 0.5 to 0.9 has it on the lower edge, which lets 12 in; 0.1 to 0.4 lies below,
    // which lets 13 in.
    EXPECT_EQ(Walk(windows, logic::hp_window_visitor_t{0.5, first}), -1);
    EXPECT_EQ(first, (std::set<int32_t>{12, 13}));

    auto enemy = Enemy();
    enemy->grant_passive(0x24300003, 5);
    const std::vector<info::passiveinf_t> held = {
        Rec(1, {0x24300003, 21, 1, 1}),  // held, asked held: first set
        Rec(2, {0x24300003, 22, 0, 1}),  // held, asked not held: nothing
        Rec(3, {0x24300009, 23, 0, 0}),  // not held, asked not held: second set
        Rec(4, {0x24300009, 24, 1, 0})};
    std::set<int32_t> a, b;
    // The third slot says whether the passive should be held and must agree with the unit. The
    // fourth then picks the set: 1 the first, 0 the second. The last record wants 0x24300009 held,
    // which it is not, so 24 lands nowhere.
    EXPECT_EQ(Walk(held, logic::held_passive_visitor_t{*enemy, a, b}), -1);
    EXPECT_EQ(a, (std::set<int32_t>{21}));
    EXPECT_EQ(b, (std::set<int32_t>{23}));
}

TEST_F(ActionsTest, AttackedStanceDecidesOncePerPassive) {
    auto enemy = Enemy();
    auto ai = enemy->get_ai();
    struct Case {
        const char* name;
        uint32_t attacker_kinds;
        int32_t third;
        float chance;
        bool counts;
    };
    // While the stance is open the id counts whatever the chance. Once it is closed the chance
    // decides: 0 refuses and 1 accepts. With the third slot 0 the kind 0x0002 closes it; with 1
    // just bit 0 does, so the same 0x0002 leaves it open.
    const Case cases[] = {
        {"not attacked: open", 0x0000, 0, 0.0f, true},
        {"attacked by the party, chance 0", 0x0002, 0, 0.0f, false},
        {"third set: only bit 0 closes", 0x0002, 1, 0.0f, true},
        {"closed, chance 1", 0x0001, 1, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ai->attacker_kinds = c.attacker_kinds;
        // A decision kept from the case before would be reused, so the map is emptied first.
        ai->seen_map.clear();
        std::set<int32_t> first, second;
        const std::vector<info::passiveinf_t> list = {Rec(1, {31, 1, c.third}, {c.chance})};
        EXPECT_EQ(Walk(list, logic::attacked_stance_visitor_t{*enemy, *ai, first, second}), -1);
        EXPECT_EQ(first.count(31), c.counts ? 1u : 0u);
        EXPECT_TRUE(second.empty());
    }
    // A drawn decision is kept in the seen map and reused without drawing again.
    ai->attacker_kinds = 0x0001;
    ai->seen_map.clear();
    // The second slot is 0 here and was 1 above, which sends the id to the second set. A chance of
    // 0.5 with a closed stance forces a real draw.
    const std::vector<info::passiveinf_t> list = {Rec(1, {32, 0, 1}, {0.5f})};
    std::set<int32_t> first, second;
    logic::attacked_stance_visitor_t visitor{*enemy, *ai, first, second};
    Walk(list, visitor);
    ASSERT_EQ(ai->seen_map.count(32), 1u);
    // The draw may go either way, so its result is read back and the set is checked against it
    // rather than against a fixed answer.
    const bool decided = ai->seen_map[32] != 0;
    // Copied after the first walk, which was allowed to draw. Three more walks must leave the
    // state as it is.
    const auto engine = ai->engine_c;
    for (int i = 0; i < 3; ++i) Walk(list, visitor);
    EXPECT_EQ(ai->engine_c.x, engine.x);
    EXPECT_EQ(second.count(32), decided ? 1u : 0u);
    EXPECT_TRUE(first.empty());
}

// ---- floor filters and counters ----

TEST_F(ActionsTest, FloorFiltersAndTrapCounters) {
    // Sets the kinds before the objects are made: 4 is what the trap filters accept, and the class
    // 5 of unit 700 is what trap_class5_filter_t asks for in addition.
    SetKind(700, 4, 0, 5);
    SetKind(701, 4);
    SetKind(702, 7);
    auto shown = battle::unit::create_trap(system, UnitInfo(700), {2, 2}, 1, 0, INT_MAX);
    auto hidden = battle::unit::create_trap(system, UnitInfo(701), {3, 2}, 1, 0, INT_MAX);
    auto item = battle::unit::create_lower(system, UnitInfo(702), {4, 2});
    shown->ext = 0;
    hidden->ext = 1;
    // The two traps are cast to the common base because the list in the loop needs one element
    // type.
    for (const auto& o : {std::static_pointer_cast<battle::unit::lower_t>(shown),
                          std::static_pointer_cast<battle::unit::lower_t>(hidden), item})
        index.add(o);

    EXPECT_TRUE(logic::trap_filter_t{}(*hidden));
    EXPECT_FALSE(logic::trap_filter_t{}(*item));
    EXPECT_TRUE(logic::trap_class5_filter_t{}(*shown));
    EXPECT_FALSE(logic::trap_class5_filter_t{}(*hidden));
    EXPECT_TRUE(logic::data_id_filter_t{702}(*item));
    // An object does not block its own placing: the id given is the one to leave out. With id + 1
    // the same item does block.
    EXPECT_FALSE(logic::placement_blocker_t{item->id}(*item));
    EXPECT_TRUE(logic::placement_blocker_t{item->id}(*shown));
    EXPECT_TRUE(logic::placement_blocker_t{item->id + 1}(*item));

    EXPECT_EQ((logic::trap_counter_t{system, false}()), 2u);
    EXPECT_EQ((logic::trap_counter_t{system, true}()), 1u);
    battle::unit::lower_index_t empty;
    // The counters look through the system's index, so an empty one must give 0 even though the
    // traps still exist.
    system.lower_index = &empty;
    EXPECT_EQ((logic::trap_counter_t{system, false}()), 0u);
    // The empty index is local to this test, and the system must not keep pointing at it.
    system.lower_index = &index;

    auto player = Player();
    auto pc = player->get_pc();
    // Called for its effect on the player, not for its answer: the filter adds matching ids to
    // pending_object, and of the three objects the shown trap alone gets there.
    for (const auto& o : index.entries) logic::warp_trap_filter_t{*pc}(*o.object);
    ASSERT_TRUE(pc->pending_object);
    EXPECT_EQ(*pc->pending_object, (std::set<int32_t>{shown->id}));

    act::action_t order;
    // The filter writes its log line into the order while the index searches. All three objects
    // lie in the rectangle, yet one line results.
    EXPECT_TRUE(index.any_in_rect_if({{0, 0}, {10, 10}}, logic::zone_log_filter_t{order}));
    const auto lines = SubordersOf<act::show_log_t>(order);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->timing, 4);
    // rfind with position 0 looks at the start of the text alone, which makes this a test for the
    // beginning.
    EXPECT_EQ(lines[0]->text.rfind("T127", 0), 0u);
}

TEST_F(ActionsTest, FriendlyAndDistanceCounters) {
    // No player has been made yet, so there is no distance and the count is 0. This enemy stays in
    // the system and is counted further down.
    EXPECT_EQ((logic::player_distance_counter_t{*Enemy({9, 9})}()), 0u);
    auto player = Player({5, 5});
    auto valet = Valet({6, 5});
    auto enemy = Enemy({9, 7});
    auto fallen = Enemy({2, 2});
    fallen->set_hp(0, false);
    // The unit itself is included: valet and player make 2. Three enemies were made, and the one
    // with 0 HP is left out, which gives 2 again.
    EXPECT_EQ((logic::friendly_counter_t{*valet}()), 2u);
    EXPECT_EQ((logic::friendly_counter_t{*enemy}()), 2u);
    // The distance is the larger of the two differences: (5,5) to (9,7) is max(4, 2) = 4.
    EXPECT_EQ((logic::player_distance_counter_t{*enemy}()), 4u);
    EXPECT_EQ((logic::player_distance_counter_t{*valet}()), 1u);
}

TEST_F(ActionsTest, LootFilter) {
    SetKind(702, 7, 0x21000060);
    SetKind(701, 6, 0x21000061);
    // Value-initialised, so none has no record; the filter must refuse it instead of reading
    // through a null info.
    data::item_t money{}, other{}, none{};
    money.info = UnitInfo(702);
    other.info = UnitInfo(701);
    // A copy, so that the bit set below does not change the table record of unit 500.
    auto thief = *UnitInfo(500);
    EXPECT_TRUE(logic::loot_filter_t{thief}(other));
    EXPECT_FALSE(logic::loot_filter_t{thief}(none));
    thief.raw[72] |= 0x02;
    // With bit 0x02 in byte 72 the thief no longer takes the item of kind 6 that it took before,
    // while the item of kind 7 passes.
    EXPECT_FALSE(logic::loot_filter_t{thief}(other));
    EXPECT_TRUE(logic::loot_filter_t{thief}(money));
}

// ---- defeat and award reports ----

TEST_F(ActionsTest, CountLinesByReportSink) {
    auto player = Player();
    auto enemy = Enemy();
    struct Case {
        const char* name;
        int sink;  // 0 orders, 1 per-target defeat, 2 award
        int32_t n;
        std::vector<int32_t> texts;
    };
    // A count of 0 is left out by both defeat sinks but still reported by the award, which also
    // asks for text 231 where the defeats ask for 33.
    const Case cases[] = {
        {"defeat, counts", 0, 3, {275, 253, 33}}, {"defeat, zero", 0, 0, {}},
        {"per target, zero", 1, 0, {}},           {"per target, counts", 1, 2, {275, 253, 33}},
        {"award, zero", 2, 0, {275, 253, 231}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture goes on collecting requested texts, so the list is emptied before each case.
        asked_texts.clear();
        act::order_list_t orders;
        act::action_t order;
        // The sink writes into orders or order, which are therefore made first and live as long as
        // the case.
        const logic::report_sink_t sink =
            c.sink == 0   ? logic::report_sink_t::to_orders(orders, *enemy, nullptr, false)
            : c.sink == 1 ? logic::report_sink_t::to_action(order)
                          : logic::report_sink_t::to_award(order);
        logic::unit_count_report_t{sink}(*enemy, c.n);
        logic::race_count_report_t{sink}(500, *enemy, c.n);
        logic::defeat_count_report_t{sink}(*player, *enemy, c.n);
        EXPECT_EQ(asked_texts, c.texts);
        // The first sink makes log_t orders, the other two put show_log_t into the action, so the
        // lines have to be counted in different places.
        const size_t lines =
            c.sink == 0 ? OrdersOf<act::log_t>(orders).size() : SubordersOf<act::show_log_t>(order).size();
        EXPECT_EQ(lines, c.texts.size());
        // The defeat's own lines are shown for the defeated unit, after its commands.
        for (const auto* line : OrdersOf<act::log_t>(orders)) EXPECT_EQ(line->subject, enemy->id);
        // The container the sink did not use is empty, so both loops can run in each case.
        for (const auto* line : SubordersOf<act::show_log_t>(order)) EXPECT_EQ(line->timing, 8);
    }
}

TEST_F(ActionsTest, DarknessEndsByReportSink) {
    auto enemy = Enemy();
    act::order_list_t orders;
    act::action_t order;
    // The second value is the number of lines the sink should show. The award shows none and
    // leaves the darkness in place; the other two show one and end it.
    const std::pair<logic::report_sink_t, size_t> sinks[] = {
        {logic::report_sink_t::to_award(order), 0},
        {logic::report_sink_t::to_action(order), 1},
        {logic::report_sink_t::to_orders(orders, *enemy, nullptr, false), 1}};
    for (const auto& [sink, shown] : sinks) {
        // Set again in each round, because the sinks that end the darkness clear it.
        system.floor_event.dkfh = 2;
        logic::darkness_report_t{sink, system}();
        EXPECT_EQ(system.floor_event.dkfh.has_value(), shown == 0);
    }
    // Award and action sink share this order, so exactly one entry means that the award added
    // none.
    EXPECT_EQ(SubordersOf<act::show_dark_so>(order).size(), 1u);
    EXPECT_EQ(OrdersOf<act::show_dark_t>(orders).size(), 1u);
}

TEST_F(ActionsTest, StandingStateCallbacks) {
    auto unit = Enemy({5, 5});
    unit->grant_passive(0x24300007, 5);
    // Lies in the unit's own cell, (5,5), so that the unit stands covered when the state is first
    // checked.
    index.add(battle::unit::create_lower(system, UnitInfo(1014), {5, 5}));
    auto log = unit->get_log();
    act::order_list_t orders;
    EXPECT_TRUE(
        battle::logic::update_cover_state(*unit, *log, actions::standing_aura_order_t{orders, *unit}));
    // Going from uncovered to covered calls the callback once, and it turns the aura on for that
    // unit.
    const auto auras = OrdersOf<act::change_aura_t>(orders);
    ASSERT_EQ(auras.size(), 1u);
    EXPECT_EQ(auras[0]->target, unit->id);
    EXPECT_TRUE(auras[0]->on);

    // Starts as true, so that the false found below must have been written by the callback.
    bool flag = true;
    unit->place_at({7, 5});
    // Moving away from the object changes the state again. The answer is true although the unit is
    // now uncovered, so it tells of a change and not of cover; the new state goes to the callback.
    EXPECT_TRUE(battle::logic::update_cover_state(*unit, *log, actions::flag_store_t{flag}));
    EXPECT_FALSE(flag);
}

}  // namespace actions_callbacks_test
}  // namespace quenlow::battle_testing
