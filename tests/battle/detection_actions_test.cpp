// Detection and map actions run through the factory and the executor: lasting and
// timed detections and the traps they reveal, the sight, the predicate, jamming,
// forgetting the map around the trap that set it off, and the memory reversal.
#include <gtest/gtest.h>

#include "battle/actions/action_services.h"
#include "battle/actions/detection.h"
#include "battle/base/item_action_records.h"
#include "battle/logic/action_helpers.h"
#include "battle/unit/create.h"
#include "battle/unit/lower_index.h"
#include "data/run_state.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace detection_actions_test {

namespace act = battle::act;
using battle::actions::kSkillMarkerBase;

// The tests call Begin before anything else, because the player that Use needs does not exist
// until then.
class DetectionTest : public BelongingsTest {
protected:
    // Kinds 700 and 701 differ in bit 0x01 of byte 71, which marks a kind whose traps start
    // hidden. The player is both user and sole target unless a test changes aimed.
    void Begin(const std::vector<std::string>& skills) {
        Table("btSkill", 88, skills);
        data_testing::RecordBytes hidden(76), plain(76);
        hidden.i32(0, 700).i32(12, 4).i32(16, 1).u8(71, 0x01);
        plain.i32(0, 701).i32(12, 4).i32(16, 1);
        WriteUnits({hidden, plain});
        player = Player({5, 5});
        aimed = {player};
    }
    // An ext of 1 is a trap still hidden and 0 one in plain view. The trap has to be added to the
    // index as well, since the actions find floor objects there and not through the returned
    // pointer.
    std::shared_ptr<battle::unit::ltrap_t> Trap(int32_t kind, stratum::cell_t cell, uint8_t ext) {
        auto trap = battle::unit::create_trap(system, UnitInfo(kind), cell, 1, ext, INT_MAX);
        index.add(trap);
        return trap;
    }
    battle::floor_event_t& Event() { return system.floor_event; }
    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(DetectionTest, DetectorsLastOrTimeOutAndRevealHiddenTraps) {
    // The parameters are the mask, the turns and the sight. INT32_MAX turns make a detection
    // lasting, so its mask goes into the marker's base, while 5 turns make a timed entry.
    Begin({ActionRecord(0x10000010, 16, {0x01, INT32_MAX}, {}), ActionRecord(0x10000011, 16, {0x08, 5}, {}),
           ActionRecord(0x10000012, 16, {0x02, INT32_MAX, 3}, {})});
    auto first = Trap(700, {2, 2}, 1);
    auto shown = Trap(701, {3, 2}, 0);
    auto second = Trap(700, {4, 2}, 1);
    act::action_t* order = Use(*player);
    EXPECT_EQ(Event().marker.base[kSkillMarkerBase], 0x01);
    auto updates = SubordersOf<act::update_marker_t>(*order);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->mask, 0x01u);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{7});

    order = Use(*player, 0x10000011);
    ASSERT_EQ(Event().timed_effects.size(), 1u);
    EXPECT_EQ(Event().timed_effects[0].turns, 5);
    EXPECT_EQ(Event().timed_effects[0].mask, 0x08);
    // The lasting 0x01 and the timed 0x08 combine to 0x09.
    EXPECT_EQ(Event().marker.combined, 0x09);
    // The two hidden traps are revealed, in the order they were added. The trap already in view
    // gets no suborder, and the first flag is set on the leading one alone.
    const auto ignited = SubordersOf<act::ignite_actor_t>(*order);
    ASSERT_EQ(ignited.size(), 2u);
    EXPECT_EQ(ignited[0]->object_id, first->id);
    EXPECT_TRUE(ignited[0]->first);
    EXPECT_EQ(ignited[1]->object_id, second->id);
    EXPECT_FALSE(ignited[1]->first);
    EXPECT_EQ(first->ext, 0);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{88});

    // A new sight puts the user on the moved list; the same sight again does not.
    battle::logic::moved_object_list.clear();
    // The list is shared by the whole battle logic, so it is emptied before each use to count what
    // that use adds. The third parameter, 3, becomes the sight.
    order = Use(*player, 0x10000012);
    EXPECT_EQ(Event().sight, 3);
    EXPECT_EQ(battle::logic::moved_object_list.size(), 1u);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{86});
    battle::logic::moved_object_list.clear();
    Use(*player, 0x10000012);
    EXPECT_TRUE(battle::logic::moved_object_list.empty());
}

// The base holds 0x01 and a timed entry 0x02, which together would cover 0x03. The skill with mask
// 0x01 still answers 2 and the one with 0x03 answers 0.
TEST_F(DetectionTest, ThePredicateLooksAtTheSkillsMaskAlone) {
    Begin({ActionRecord(0x10000010, 16, {0x01}, {}), ActionRecord(0x10000011, 16, {0x03}, {})});
    Event().marker.base[kSkillMarkerBase] = 0x01;
    Event().timed_effects.push_back({3, 0x02});
    EXPECT_EQ(battle::actions::detector_usable(*player, *player, *find_skillinf_by_value(0x10000010), 0), 2);
    EXPECT_EQ(battle::actions::detector_usable(*player, *player, *find_skillinf_by_value(0x10000011), 0), 0);
}

TEST_F(DetectionTest, JammingClearsBitsAndDropsEmptyTimedEntries) {
    Begin({ActionRecord(0x10000010, 67, {0x08}, {})});
    Event().marker.base[kSkillMarkerBase] = 0x0c;
    // Jamming 0x08 empties the first entry, which is dropped, and turns 0x09 into 0x01 with its 2
    // turns kept. The base goes from 0x0c to 0x04, so the update carries 0x04 | 0x01 = 0x05.
    Event().timed_effects = {{3, 0x08}, {2, 0x09}};
    act::action_t* order = Use(*player);
    ASSERT_EQ(Event().timed_effects.size(), 1u);
    EXPECT_EQ(Event().timed_effects[0].turns, 2);
    EXPECT_EQ(Event().timed_effects[0].mask, 0x01);
    EXPECT_EQ(Event().marker.base[kSkillMarkerBase], 0x04);
    EXPECT_EQ(SubordersOf<act::update_marker_t>(*order).at(0)->mask, 0x05u);
}

TEST_F(DetectionTest, ForgettingTheMapKeepsOtherSourcesAndTheLastTwoSkillBits) {
    Begin({ActionRecord(0x10000010, 27, {}, {})});
    // The second pass adds a marker from another source in slot 2. Word 148 is then left out,
    // though the skill bits 0xc0 survive in both passes, so those bits do not hold it back.
    for (const bool other_source : {false, true}) {
        Event() = {};
        Event().marker.base[kSkillMarkerBase] = 0xff;
        Event().marker.base[2] = other_source ? 0x01 : 0;
        Event().timed_effects = {{3, 0x02}};
        Event().sight = 4;
        // The base and the timed list were written directly, so the combined mask has to be worked
        // out again before the skill runs.
        Event().recompute_marker();
        act::action_t* order = Use(*player);
        EXPECT_EQ(Event().marker.base[kSkillMarkerBase], 0xc0);
        EXPECT_TRUE(Event().timed_effects.empty());
        EXPECT_EQ(Event().sight, 0);
        EXPECT_EQ(LogIds(*order),
                  other_source ? std::vector<int32_t>{147} : (std::vector<int32_t>{147, 148}));
        // No floor objects and no inert units: the word alone.
        EXPECT_EQ(SubordersOf<act::update_detect_so>(*order).size(), 1u);
        EXPECT_TRUE(SubordersOf<act::reset_marker_t>(*order).empty());
    }
}

TEST_F(DetectionTest, TheTrapThatSetOffTheForgettingStaysVisible) {
    Begin({ActionRecord(0x10000010, 27, {}, {})});
    // This trap shares the player's cell and the kind named as the source below, which is what
    // spares it. The other trap of that kind lies elsewhere and is hidden again.
    auto under = Trap(700, {5, 5}, 0);
    auto other = Trap(700, {2, 2}, 0);
    auto plain = Trap(701, {3, 3}, 0);
    act::action_t* order = UseWith(*player, 0x10000010, [&](battle::logic::skill_use_t& use) {
        use.source_record = UnitInfo(700);
        use.source_id = 0;
    });
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(under->ext, 0);
    EXPECT_EQ(other->ext, 1);
    EXPECT_EQ(plain->ext, 0);  // its kind does not start hidden
    // The same suborder that announced a revealed trap in the first test goes here to the trap
    // being hidden.
    const auto hidden = SubordersOf<act::ignite_actor_t>(*order);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0]->object_id, other->id);
    const auto reset = SubordersOf<act::reset_marker_t>(*order);
    ASSERT_EQ(reset.size(), 1u);
    // The reset names the three traps, including the two whose ext did not change.
    EXPECT_EQ(reset[0]->ids, (std::set<int32_t>{under->id, other->id, plain->id}));
    // The linked use of the player cues the user's own record, not its target record.
    EXPECT_EQ(order->user.voice_kinds, std::vector<int32_t>{13});
    ASSERT_NE(SubjectOf(*order, player->id), nullptr);
    EXPECT_TRUE(SubjectOf(*order, player->id)->voice_kinds.empty());
    // A linked use whose effects do not apply forgets nothing.
    other->ext = 0;
    UseWith(*player, 0x10000010, [&](battle::logic::skill_use_t& use) {
        use.source_record = UnitInfo(700);
        use.source_tested = 0;
    });
    // The earlier use had set this to 1 and the test put it back to 0, so a 0 here shows that the
    // hiding did not run a second time.
    EXPECT_EQ(other->ext, 0);
}

TEST_F(DetectionTest, TheMemoryReversalReachesNonPlayerTargetsOnly) {
    Begin({ActionRecord(0x10000010, 25, {}, {})});
    DrawFloor({"..........", "..........", "..........", "..........", "..........", "..........",
               "..........", "..........", "..........", ".........."});
    std::vector<int32_t> reversed;
    // The recorder stands in for the real reversal and keeps the column of the cell it is given.
    // The player is in column 5 and the enemy in column 7, so the column tells them apart.
    battle::actions::action_services().reverse_memory = [&](battle::logic::ai_t&, const stratum::floor_t&,
                                                            stratum::cell_t cell) {
        reversed.push_back(cell.x);
    };
    auto enemy = Enemy({7, 5});
    // Both are aimed at, so the player's absence from the result comes from the action and not
    // from the choice of targets.
    aimed = {player, enemy};
    Use(*player);
    EXPECT_EQ(reversed, std::vector<int32_t>{7});
}

}  // namespace
}  // namespace quenlow::battle_testing
