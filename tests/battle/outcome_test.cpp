// What follows a change of a unit's conditions, in a small battle: the outcome's
// steps and their callbacks, the message table, the two standard callback sets and
// the per-unit sub-order reporters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/base/logic_serial.h"
#include "battle/logic/action_helpers.h"
#include "battle/logic/outcome_reporters.h"
#include "battle/logic/services.h"
#include "battle/logic/unit_outcome.h"
#include "battle/unit/hold.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace outcome_test {

using namespace battle::logic;
namespace act = battle::act;

// Picks the entries whose dynamic type is T or derived from it, in list order. The pointers are
// borrowed from the list's unique_ptrs, so they dangle once the list is cleared or destroyed.
template <class T>
std::vector<const T*> Of(const std::vector<std::unique_ptr<act::suborder_t>>& list) {
    std::vector<const T*> out;
    for (const auto& so : list)
        if (const auto* t = dynamic_cast<const T*>(so.get())) out.push_back(t);
    return out;
}

// Callbacks that write what they are told as lines.
struct Recorder {
    // One line per callback, in call order. Comparing the whole vector therefore checks the order
    // of the steps and also that no other callback ran.
    std::vector<std::string> events;
    // The answer the doom callback gives; true tells the outcome that the doom finished the unit.
    bool doom_answer = false;

    // The lambdas capture this, so the recorder has to stay alive and in place for as long as the
    // returned set is in use.
    outcome_callbacks_t callbacks() {
        outcome_callbacks_t c;
        c.message = [this](std::string& text, CL_TIMING timing, bool emphasis) {
            events.push_back("message " + text + " " + std::to_string(timing) + (emphasis ? " !" : ""));
        };
        c.spare = [this](bool) { events.push_back("spare"); };
        // The two flags are written without a space between them and the HP is cut to a whole
        // number. "footer 0 00 0 50" thus reads as race 0, both flags false, marker 0, HP 50. The
        // float is ignored.
        c.footer = [this](int32_t race, float, bool in_form, bool disguise_only, Interface::marker marker,
                          act::footer_value_t& value) {
            events.push_back("footer " + std::to_string(race) + " " + std::to_string(in_form) +
                             std::to_string(disguise_only) + " " + std::to_string(marker) + " " +
                             std::to_string(static_cast<int>(value.hp)));
        };
        c.moved = [this](bool held) { events.push_back(std::string("moved ") + (held ? "1" : "0")); };
        c.carry = [this](battle::unit::unit_t& u, bool ended) {
            events.push_back("carry " + std::to_string(u.left()) + "," + std::to_string(u.top()) +
                             (ended ? " ended" : " started"));
        };
        c.cover = [this](bool on) { events.push_back(std::string("cover ") + (on ? "1" : "0")); };
        c.doom_ended = [this] {
            events.push_back("doom");
            return doom_answer;
        };
        // Writes the result code, then the finished text, so the wording that came from the level
        // service can be checked as well.
        c.level = [this](info::level_result_t r, std::string& text) {
            events.push_back("level " + std::to_string(r.code) + " " + text);
        };
        return c;
    }
};

class OutcomeTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        std::vector<std::string> passives;
        // The range is inclusive, so ids 0x24000001 to 0x2400002d give 45 records, which cover the
        // condition ids used in these tests.
        for (int32_t id = 0x24000001; id <= 0x2400002d; ++id) passives.push_back(Passive(id, 0));
        Table("btPassive", 48, passives);
        // The two records a fixed form can switch to: 290 for the ordinary enemy and 291 for the
        // rank enemy of size 1.
        WriteUnits({BattleUnitRecord(290, {200, 10, 10, 10}), BattleUnitRecord(291, {300, 10, 10, 10})});
        // Stands in for the real level change: it counts the call and returns a text built from
        // the delta. A delta of 1 gives "up1", which comes back as argument 6 of message T302.
        logic_services().change_unit_level = [this](battle::unit::unit_t&, int32_t delta) {
            ++level_changes;
            return level_change_t{"up" + std::to_string(delta), {info::level_up, 1, 2}, true};
        };
    }
    // Kept apart from the recorder's lines, so a test can show that the service was not even
    // asked, not merely that nothing was reported.
    int level_changes = 0;
};

TEST_F(OutcomeTest, EndedConditionsGetTheirTableTexts) {
    auto enemy = Enemy();
    struct Case {
        int32_t id;
        int32_t text;  // 0: no message
        int32_t timing;
        bool emphasis;
    };
    // An expected text is "T", the message number, and argument 0 with the coloured unit name.
    // Several ids may share a number: 0x24000008 and 0x24000009 both give 58. In this table
    // 0x24000004 alone is emphasised and 0x24000015 alone has a timing other than 0.
    for (const Case& c :
         {Case{0x24000001, 40, 0, false}, Case{0x24000004, 49, 0, true}, Case{0x24000007, 201, 0, false},
          Case{0x24000008, 58, 0, false}, Case{0x24000009, 58, 0, false}, Case{0x2400000b, 66, 0, false},
          Case{0x24000017, 66, 0, false}, Case{0x24000015, 63, 2, false}, Case{0x24000023, 283, 0, false},
          Case{0x24000012, 0, 0, false}, Case{0x24000019, 0, 0, false}, Case{0x24000024, 0, 0, false}}) {
        const condition_end_message_t m = condition_end_message(*enemy, c.id, 1);
        // For an id without a message the empty text is the whole answer, so timing and emphasis
        // are not compared.
        if (c.text == 0) {
            EXPECT_TRUE(m.text.empty()) << std::hex << c.id;
            continue;
        }
        EXPECT_EQ(m.text, "T" + std::to_string(c.text) + "|0=[ff8000]Slime") << std::hex << c.id;
        EXPECT_EQ(m.timing, c.timing) << std::hex << c.id;
        EXPECT_EQ(m.emphasis, c.emphasis) << std::hex << c.id;
    }
}

TEST_F(OutcomeTest, OnlyEndingsOutsideTheExcludedSetAreMessaged) {
    auto enemy = Enemy();
    Recorder r;
    // The sets are the conditions before, those after, and the excluded ones. Here before equals
    // after, so nothing has ended and no callback may run.
    apply_unit_outcome(*enemy, {0x24000001, 0x24000002}, {0x24000001, 0x24000002}, {}, 0, r.callbacks());
    EXPECT_TRUE(r.events.empty());
    // 0x24000001 and 0x24000008 are missing from the second set, so both have ended, but
    // 0x24000008 is excluded. 0x24000003 is new, and its start is silent. One message is left,
    // T40.
    apply_unit_outcome(*enemy, {0x24000001, 0x24000002, 0x24000008}, {0x24000002, 0x24000003}, {0x24000008},
                       0, r.callbacks());
    EXPECT_EQ(r.events, std::vector<std::string>{"message T40|0=[ff8000]Slime 0"});
}

TEST_F(OutcomeTest, ADoomThatFinishesTheUnitSkipsFormMovesAndLevels) {
    auto enemy = Enemy();
    // A mix of endings, so that a single call reaches the doom, move, level and message steps and
    // their order can be seen.
    const condition_ids_t before{0x24000001, 0x24000006, 0x24000028, 0x2400002d};
    Recorder finished;
    finished.doom_answer = true;
    apply_unit_outcome(*enemy, before, {}, {}, 0, finished.callbacks());
    // The doom is asked first. Its true answer cuts out the move and level steps, but the messages
    // at the end are still written.
    EXPECT_EQ(finished.events, (std::vector<std::string>{"doom", "message T40|0=[ff8000]Slime 0",
                                                         "message T55|0=[ff8000]Slime 0"}));
    EXPECT_EQ(level_changes, 0);

    Recorder lived;
    // The same endings with a doom answer of false: the move and the level step now run between
    // the doom and the messages.
    apply_unit_outcome(*enemy, before, {}, {}, 0, lived.callbacks());
    EXPECT_EQ(lived.events,
              (std::vector<std::string>{"doom", "moved 0", "level 1 T302|6=up1",
                                        "message T40|0=[ff8000]Slime 0", "message T55|0=[ff8000]Slime 0"}));
    // The player never gains a level from the condition's end.
    auto player = Player();
    Recorder p;
    apply_unit_outcome(*player, {0x2400002d}, {}, {}, 0, p.callbacks());
    EXPECT_TRUE(p.events.empty());
    // Still the one call made for the enemy above: for a player the service is not called at all.
    EXPECT_EQ(level_changes, 1);
}

TEST_F(OutcomeTest, AFixedFormSwitchesTheRecordAndReportsItsFooter) {
    auto enemy = Enemy();
    // A value unlike the stats in the form's record, so HP taken over from record 290 would show.
    enemy->set_hp(50.0, false);
    Recorder r;
    // Nothing ends here: 0x24000011 is in the second set alone, so this is the start of the form.
    apply_unit_outcome(*enemy, {}, {0x24000011}, {}, 0, r.callbacks());
    ASSERT_NE(enemy->data(), nullptr);
    EXPECT_EQ(enemy->data()->game_id(), 290);
    // The stats come from the unit's own kind: no gain, so HP stays.
    EXPECT_EQ(enemy->raw_hp(), 50.0);
    // No cover aura: a stored 0 becomes -1 and is reported once.
    EXPECT_EQ(r.events, (std::vector<std::string>{"footer 0 00 0 50", "cover 0"}));
    // The stored state is now -1, so it records that the missing cover has been reported.
    EXPECT_EQ(enemy->get_log()->standing_state, -1);

    // A rank enemy of size 1 takes 291; the way back is its own record.
    auto rank = Enemy({3, 3}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
    Recorder rr;
    apply_unit_outcome(*rank, {}, {0x24000011}, {}, 0, rr.callbacks());
    EXPECT_EQ(rank->data()->game_id(), 291);
    // With before and after swapped the form ends, and the unit returns to record 500, the one it
    // was created with.
    apply_unit_outcome(*rank, {0x24000011}, {}, {}, 0, rr.callbacks());
    EXPECT_EQ(rank->data()->game_id(), 500);
    // The recorder still holds the lines of the first call, so just the newest one is compared.
    EXPECT_EQ(rr.events.back(), "message T92|0=[ff8000]Slime 0");
}

TEST_F(OutcomeTest, AnEndedCarrySetsTheCarriedUnitDown) {
    auto carrier = Enemy({5, 5});
    auto carried = Enemy({6, 5});
    // The first argument is the held unit, the second the holder. The link runs both ways: hug on
    // the carrier, held_in on the carried unit.
    battle::unit::begin_hold(carried, carrier);
    carrier->place_at({9, carrier->top()});  // the carrier moved on; the carried unit lands beside it
    // The hold keeps the holder's column itself, so it is changed together with the carrier's
    // place.
    carrier->hug->holder_x = 9;
    Recorder r;
    apply_unit_outcome(*carrier, {0x24000007}, {}, {}, 1, r.callbacks());
    EXPECT_EQ(carrier->hug, nullptr);
    EXPECT_TRUE(carried->held_in.expired());
    // The callback reads the unit's position, so "10,5" shows that it had already been set down
    // when it ran: one column to the right of the carrier at 9,5.
    EXPECT_EQ(r.events, (std::vector<std::string>{"carry 10,5 ended", "message T201|0=[ff8000]Slime 0"}));
    // Once on the ground, the carried unit's area is as wide as its size again.
    EXPECT_EQ(carried->size, carried->area().end.x - carried->area().begin.x);
}

TEST_F(OutcomeTest, TimedLinesLandAtTheirTimingPoints) {
    // A recognisable serial, so the check below compares against a value set here.
    battle::logic_serial = 41;
    struct Case {
        CL_TIMING timing, fallback;
        int32_t point;  // -1: no line
    };
    // Timings -4 to 4 land at the timing plus 4, so -3 gives 1 and 4 gives 8. Timing 0 takes the
    // fallback first: with fallback 2 the point is 6. Outside that range 5 drops the line, whereas
    // 9 lands at 4 like a plain 0.
    for (const Case& c : {Case{-4, 0, 0}, Case{-3, 0, 1}, Case{-1, 0, 3}, Case{1, 0, 5}, Case{3, 0, 7},
                          Case{0, 0, 4}, Case{9, 0, 4}, Case{4, 0, 8}, Case{5, 0, -1}, Case{0, 2, 6}}) {
        act::action_t order;
        add_timed_log(order, "x", c.timing, c.fallback);
        const auto lines = Of<act::show_log_t>(order.suborders);
        if (c.point < 0) {
            EXPECT_TRUE(lines.empty()) << c.timing;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.timing;
        EXPECT_EQ(lines[0]->timing, c.point) << c.timing;
        // The history sorts by serial: a line without the step's serial would jump
        // to the top of the battle's log.
        EXPECT_EQ(lines[0]->logic_serial, battle::logic_serial) << c.timing;
    }
}

TEST_F(OutcomeTest, TheActionSetReportsFooterCoverAndLevelAsSuborders) {
    auto enemy = Enemy();
    act::action_t order;
    // 0x2400002d ends and 0x24000011 starts in the same call, so form and level steps land in one
    // order and their sequence can be checked by index.
    apply_unit_outcome_to_orders(order, *enemy, {0x2400002d}, {0x24000011}, {});
    ASSERT_EQ(order.suborders.size(), 6u);
    // The first three sub-orders take the place of the recorder's one footer line: HP, actor
    // change and an aura of kind 5. Cover follows as kind 2, then the level with its text.
    EXPECT_NE(dynamic_cast<act::show_hp_t*>(order.suborders[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<act::modify_actor_s*>(order.suborders[1].get()), nullptr);
    const auto* form = dynamic_cast<act::change_aura_so*>(order.suborders[2].get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->kind, 5);
    const auto* cover = dynamic_cast<act::change_aura_so*>(order.suborders[3].get());
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->kind, 2);
    EXPECT_FALSE(cover->on);
    const auto* level = dynamic_cast<act::show_levelup_t*>(order.suborders[4].get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->first, 1);
    const auto* line = dynamic_cast<act::show_log_t*>(order.suborders[5].get());
    ASSERT_NE(line, nullptr);
    // 0x2400002d has no end message of its own, so this line carries the level text. Point 8 is
    // where add_timed_log puts timing 4.
    EXPECT_EQ(line->timing, 8);
}

TEST_F(OutcomeTest, ACarryEndMovesEveryRecordOfTheCarriedUnit) {
    moved_object_list.clear();  // an earlier test in the same process may leave moves behind
    auto carried = Enemy({4, 4});
    auto other = Enemy({7, 7});
    act::action_t order;
    order.user.id = carried->id;
    // Made by hand because the report writes its flag into this record.
    order.user.carry = std::make_shared<act::carry_record_t>();
    // The carried unit appears twice with another unit between, so a search that stopped at the
    // first match would leave the third record behind.
    for (const auto& u : {carried, other, carried}) {
        act::subject_t& s = order.subjects.emplace_back();
        s.id = u->id;
        s.area_after = u->area();
    }
    // A start changes the carry record's flag alone; no sub-order is added.
    report_carry_to_action(order, *carried, false);
    EXPECT_TRUE(order.suborders.empty());
    EXPECT_EQ(order.user.carry->flag, 0);
    // Moved before the report, which takes the landing cell and the new areas from the unit as it
    // stands now.
    carried->place_at({2, 3});
    report_carry_to_action(order, *carried, true);
    const auto ends = Of<act::end_hug_so>(order.suborders);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->x, 2);
    EXPECT_EQ(ends[0]->y, 3);
    EXPECT_EQ(order.subjects[0].area_after, carried->area());
    EXPECT_EQ(order.subjects[2].area_after, carried->area());
    // The records are matched by unit id, so the other unit's area stays as it was.
    EXPECT_EQ(order.subjects[1].area_after, other->area());
    EXPECT_EQ(order.user.area_after, carried->area());
    EXPECT_EQ(moved_object_list.size(), 2u);
    // The list is global and outlives the test, so its two moves are removed here.
    moved_object_list.clear();
}

TEST_F(OutcomeTest, ConditionIconsChangeLateOnlyAtTimingTwo) {
    auto enemy = Enemy();
    // Each value rules out a looser test: -2 shows that the sign counts, 3 that 2 is not a lower
    // bound.
    for (int32_t timing : {2, 0, -2, 3}) {
        act::action_t order;
        emit_actor_condition(order, *enemy, timing);
        const auto icons = Of<act::actor_condition_so>(order.suborders);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0]->late, timing == 2);
        EXPECT_FALSE(icons[0]->second);
        EXPECT_TRUE(icons[0]->ids.empty());
    }
}

TEST_F(OutcomeTest, TheOrderListSetAddressesItsOrders) {
    auto enemy = Enemy();
    auto valet = Valet();
    act::order_list_t orders;
    // An emphasised line about a hostile unit on a party member's behalf stays chained.
    apply_unit_outcome_to_order_list(orders, *enemy, {0x24000001, 0x24000004}, {}, {}, valet);
    ASSERT_EQ(orders.size(), 2u);
    const auto* plain = dynamic_cast<act::log_t*>(orders[0].get());
    const auto* emphasised = dynamic_cast<act::log_t*>(orders[1].get());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(emphasised, nullptr);
    EXPECT_EQ(plain->targets, (std::vector<int32_t>{enemy->id, valet->id}));
    EXPECT_FALSE(plain->waits_for_units);
    EXPECT_EQ(emphasised->targets, plain->targets);
    EXPECT_TRUE(emphasised->waits_for_units);

    // An ended carry of a unit that is not an NPC: only the end order.
    orders.clear();
    // Counts calls to the replaced service, which is handed the order list but adds nothing to it.
    // The later size checks therefore see just what the outcome itself added.
    int npc_updates = 0;
    logic_services().update_npc_position_to_orders = [&](act::order_list_t&, battle::unit::unit_t&,
                                                         stratum::cell_t, bool) { ++npc_updates; };
    auto player = Player({2, 2});
    // Stays cleared for the rest of the test; the level order at the end depends on it.
    system.active_player.reset();
    battle::unit::begin_hold(player, enemy);
    // Excluding 0x24000007 silences its message but not its effect: the hold still ends, and the
    // end order is the single entry.
    apply_unit_outcome_to_order_list(orders, *enemy, {0x24000007}, {}, {0x24000007}, nullptr);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_NE(dynamic_cast<act::end_hug_t*>(orders[0].get()), nullptr);
    EXPECT_EQ(npc_updates, 0);
    // A started carry of an NPC adds its position update and nothing else.
    auto carried = Enemy({9, 8});
    // The hold has to exist before the outcome runs, since the carried unit is found through it.
    // The enemy is free to take a new one because the call above ended the first.
    battle::unit::begin_hold(carried, enemy);
    orders.clear();
    apply_unit_outcome_to_order_list(orders, *enemy, {}, {0x24000007}, {}, nullptr);
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(npc_updates, 1);

    // Without an active player the level order names player 0.
    orders.clear();
    apply_unit_outcome_to_order_list(orders, *enemy, {0x2400002d}, {}, {}, nullptr);
    ASSERT_EQ(orders.size(), 2u);
    // The level order comes before the log line with its text.
    const auto* level = dynamic_cast<act::change_lv_t*>(orders[0].get());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->player_id, 0);
    EXPECT_EQ(level->subject, enemy->id);
    EXPECT_NE(dynamic_cast<act::log_t*>(orders[1].get()), nullptr);
}

}  // namespace outcome_test
}  // namespace quenlow::battle_testing
