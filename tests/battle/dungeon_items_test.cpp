// Menu actions in the dungeon over a small battle: a skill that takes no turn against
// one that does, the repeat flag, and the item operations (throw, equip, take off,
// put down, exchange) with their turns, log lines and late failures.
#include "battle/screen/dungeon_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/snapshot.h"
#include "tests/battle/act_fixture.h"
#include "tests/battle/dungeon_items_fixture.h"

namespace quenlow::battle_testing {
namespace dungeon_items_test {

TEST_F(DungeonItemsTest, ANoTurnSkillActsAtOnceAndAsACommandTakesAFullTurn) {
    const info::skillinf_t* free_skill = bt::find_skill_record(kFreeSkill);
    ASSERT_NE(free_skill, nullptr);
    EXPECT_EQ(bt::use_skill(*main, free_skill, frame), bt::kMenuCommandStarted);
    EXPECT_GT(emitted, 0);               // its orders played at once
    EXPECT_EQ(captures, 1);              // and the save point captured now
    EXPECT_TRUE(command_turns.empty());  // no turn: the enemies do not move
    EXPECT_EQ(main->last_turn_kind, bt::kTurnMenuCommand);

    // The same skill as a command, and a skill that takes a turn from the menu.
    EXPECT_EQ(bt::use_skill_command(*main, free_skill, 0, frame), bt::kMenuCommandStarted);
    EXPECT_EQ(bt::use_skill(*main, bt::find_skill_record(kTurnSkill), frame), bt::kMenuCommandStarted);
    EXPECT_EQ(command_turns, (std::vector<int32_t>{kFreeSkill, kTurnSkill}));
    EXPECT_EQ(captures, 1);

    // Nothing without a player or a record.
    EXPECT_EQ(bt::use_skill(*main, nullptr, frame), bt::kMenuRefused);
    bs->active_player.reset();
    EXPECT_EQ(bt::use_skill(*main, free_skill, frame), bt::kMenuRefused);
    EXPECT_EQ(command_turns.size(), 2u);
}

// An action that acts and leaves its user a pending move, as a walk does.
class WalkingAway : public Acting {
public:
    using Acting::Acting;
    static inline int32_t distance = 0;
    bool call(bt::act::subject_t& subject, bt::logic::unit_snapshot_t& target,
              const bt::logic::target_list_t& targets) override {
        user->pending_move = std::make_unique<bt::logic::pending_move_t>(
            bt::logic::pending_move_t{distance, true, {5, 2}, {{77, {2, 2}}}});
        return Acting::call(subject, target, targets);
    }
};

// A skill taken from the menu whose use leaves a pending move hands the controller a
// walk of that many steps, with the units it displaced to show at their new cells.
TEST_F(DungeonItemsTest, AMenuSkillsPendingMoveBecomesTheControllersWalk) {
    bt::logic::install_action_maker(
        2, [](bt::act::action_t* o, bt::logic::unit_snapshot_t* u, bt::logic::skill_use_t* s,
              const info::skillinf_t* r, const info::skillinf_t* l) {
            return std::unique_ptr<bt::logic::action_t>(std::make_unique<WalkingAway>(o, u, s, r, l));
        });
    const info::skillinf_t* free_skill = bt::find_skill_record(kFreeSkill);
    WalkingAway::distance = 0;
    EXPECT_EQ(bt::use_skill(*main, free_skill, frame), bt::kMenuCommandStarted);
    EXPECT_EQ(main->walk, nullptr) << "a move of no steps is no walk";
    WalkingAway::distance = 2;
    EXPECT_EQ(bt::use_skill(*main, free_skill, frame), bt::kMenuCommandStarted);
    ASSERT_NE(main->walk, nullptr);
    EXPECT_EQ(main->walk->remaining, 2);
    EXPECT_EQ(main->walk->last_cell, player->area().begin);
    EXPECT_EQ(main->walk->relocations, (std::map<int32_t, stratum::cell_t>{{77, {2, 2}}}));
}

TEST_F(DungeonItemsTest, TheRepeatFlagLastsOnlyWithTheKind27Passive) {
    player->get_pc()->kind27_mode = true;  // no passive of kind 27: cleared before the command
    bt::use_skill_command(*main, bt::find_skill_record(kTurnSkill), 0, frame);
    EXPECT_EQ(repeats, std::vector<bool>{false});
    EXPECT_FALSE(player->get_pc()->kind27_mode);
}

TEST_F(DungeonItemsTest, ThrowingOneOfAStackLeavesTheRest) {
    const int32_t index = Give(kStone, 5);
    ASSERT_TRUE(bt::can_throw_item_now(*bs, index, false));
    EXPECT_EQ(bt::throw_item(*main, index, frame, 0), bt::kMenuCommandStarted);
    ASSERT_EQ(Items().size(), 1);
    EXPECT_EQ(Items().at(0)->stack, 4);
    const auto lying = Lying();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->item.stack, 1);
    EXPECT_EQ(lying[0]->cell(), player->area().begin);
    EXPECT_EQ(command_turns, std::vector<int32_t>{kThrowStraight});  // a throw is always a turn

    // The last one goes whole; an unknown throw type is refused.
    Items().modify_entries()[0].stack = 1;
    EXPECT_EQ(bt::throw_item(*main, 0, frame, 7), bt::kMenuRefused);
    EXPECT_EQ(bt::throw_item(*main, 0, frame, 0), bt::kMenuCommandStarted);
    EXPECT_EQ(Items().size(), 0);

    // Worn, unbound equipment is taken off first and flies whole.
    const int32_t worn = Give(kThrowingArmour);
    Items().modify_entries()[static_cast<size_t>(worn)].owner = player->data_id();
    EXPECT_EQ(bt::throw_item(*main, worn, frame, 0), bt::kMenuCommandStarted);
    EXPECT_EQ(Items().size(), 0);
    EXPECT_EQ(Lying().back()->item.id, kThrowingArmour);
    EXPECT_EQ(Lying().back()->item.owner, 0);
}

TEST_F(DungeonItemsTest, EquippingABindingItemLogsTwoLinesAndPassesTheTurn) {
    const int32_t binding = Give(kBindingArmour);
    EXPECT_EQ(bt::equip_item(*main, binding, frame), bt::kMenuCommandStarted);
    EXPECT_EQ(log_lines, 2);  // put on, then bound
    EXPECT_EQ(stay_turns, 1);
    EXPECT_TRUE(Items().at(binding)->is_bound());

    // A plain one: one line and the turn; taking it off is free.
    const int32_t plain = Give(kArmour);
    log_lines = 0;
    EXPECT_EQ(bt::equip_item(*main, plain, frame), bt::kMenuCommandStarted);
    EXPECT_EQ(log_lines, 1);
    EXPECT_EQ(stay_turns, 2);
    EXPECT_EQ(bt::unequip_item(*bs, plain), bt::kItemsChanged);
    EXPECT_EQ(Items().at(plain)->owner, 0);
    EXPECT_EQ(stay_turns, 2);
}

// Putting something on refreshes the player's floor state (its marker, how it stands),
// whose orders play on the presentation.
TEST_F(DungeonItemsTest, EquippingRefreshesThePlayersFloorState) {
    int checks = 0;
    screen_services().floor_state_orders = [&](bt::battle_system_t& system) {
        EXPECT_EQ(&system, bs);
        ++checks;
        return bt::act::order_list_t{};
    };
    EXPECT_EQ(bt::equip_item(*main, Give(kArmour), frame), bt::kMenuCommandStarted);
    EXPECT_EQ(checks, 1);
}

// The facade's log lines as commands of their own.
class LineFacade : public FakeFacade {
public:
    Interface::node_ptr log(uint64_t, counted_string_t text) const override {
        return wait("log " + text.to_std_string(), 1.0);
    }
};

// Taking equipment off and putting an item down change the lists without a turn:
// their lines stand in the second container, beside the put-down's sound, not
// behind the actors' motions of the first.
TEST_F(DungeonItemsTest, TheLinesOfChangesWithoutATurnStandInTheSecondContainer) {
    LineFacade facade;
    std::vector<std::string>& started = static_cast<FakeFacade&>(facade).log;  // hidden by the line maker
    screen_services().facade = [&facade]() -> const Interface::interface_t* { return &facade; };
    struct Case {
        const char* what;
        std::function<int32_t()> run;
    } cases[] = {
        {"unequip_item", [&] { return bt::unequip_item(*bs, Give(kArmour)); }},
        {"put_item",
         [&] {
             uint8_t done = 1;
             return bt::put_item(*bs, Give(kStone, 3), done);
         }},
    };
    for (const Case& c : cases) {
        Items().modify_entries().clear();
        facade.RunAll();
        started.clear();
        EXPECT_EQ(c.run(), bt::kItemsChanged) << c.what;
        EXPECT_FALSE(facade.get_sub_container()->detail->empty()) << c.what;
        EXPECT_EQ(log_lines, 0) << c.what;
        facade.RunAll();
        EXPECT_TRUE(std::any_of(started.begin(), started.end(), [](const std::string& line) {
            return line.find(" log") != std::string::npos;
        })) << c.what;
    }
    screen_services().facade = nullptr;
}

// The binding's look plays after the gauge and holds its tracked state for the
// wait before letting it go, one command after another.
class BindingFacade : public FakeFacade {
public:
    Interface::node_ptr discard_all(std::vector<std::shared_ptr<void>>) const override {
        return cmd("discard_all");
    }
};

TEST_F(DungeonItemsTest, TheBindingsLookHoldsItsStateForTheWait) {
    BindingFacade facade;
    screen_services().facade = [&facade]() -> const Interface::interface_t* { return &facade; };
    facade.get_main_container()->push(facade.wait("earlier motion", 0.5));
    EXPECT_EQ(bt::equip_item(*main, Give(kBindingArmour), frame), bt::kMenuCommandStarted);
    facade.RunAll();
    // The start time of the first command whose text begins so (-1: none).
    auto start = [&facade](const std::string& prefix) {
        for (const std::string& line : facade.log) {
            const size_t space = line.find(' ');
            if (line.compare(space + 1, prefix.size(), prefix) == 0) return std::stod(line.substr(0, space));
        }
        return -1.0;
    };
    const double gauge = start("set_pc_hp"), singly = start("play_singly 34 ");
    EXPECT_GE(gauge, 0.5);
    EXPECT_GE(singly, gauge);
    EXPECT_GE(start("play_anime " + std::to_string(player->id) + " 8"), singly);
    EXPECT_GE(start("discard_all"), singly + 0.75 - 1e-9);
    screen_services().facade = nullptr;
}

TEST_F(DungeonItemsTest, AFailedExchangeOrPutDownLeavesTheBelongings) {
    Give(kStone, 3);
    Give(kArmour);
    Items().set_capacity(5);
    const std::vector<data::item_t> before = Items().entries();

    // The item at the feet is worn by someone: the pick-up takes nothing.
    data::item_t worn = data::item_t::make(kArmour, 2);
    worn.owner = 600;
    auto lying = bt::unit::create_litem(*bs, UnitInfo(kArmour), player->area().begin, worn);
    bs->lowers_index.add(lying);
    uint8_t done = 1;
    EXPECT_EQ(bt::swap_with_foot_item(*main, worn, done, 1), bt::kMenuRefused);
    ASSERT_EQ(Items().size(), 2);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(Items().entries()[i].id, before[i].id);
        EXPECT_EQ(Items().entries()[i].stack, before[i].stack);
    }
    EXPECT_EQ(Items().capacity(), 5);
    EXPECT_EQ(done, 1);

    // No free cell anywhere: nothing is put down.
    DrawFloor({"###", "#1#", "###"});
    bs->floor = floor_.get();
    player->set_area({{1, 1}, {2, 2}});
    bs->lowers_index.entries.clear();
    bs->lowers_index.add(
        bt::unit::create_litem(*bs, UnitInfo(kStone), {1, 1}, data::item_t::make(kStone, 2)));
    EXPECT_FALSE(bt::can_put_item(*bs, 0));
    EXPECT_EQ(bt::put_item(*bs, 0, done), bt::kMenuRefused);
    EXPECT_EQ(Items().size(), 2);
    EXPECT_EQ(Items().at(0)->stack, 3);
}

TEST_F(DungeonItemsTest, PuttingDownPlacesTheWholeEntryNextToThePlayer) {
    const int32_t index = Give(kStone, 3);
    uint8_t done = 1;
    ASSERT_TRUE(bt::can_put_item(*bs, index));
    EXPECT_EQ(bt::put_item(*bs, index, done), bt::kItemsChanged);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Items().size(), 0);
    const auto lying = Lying();
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->item.stack, 3);
    EXPECT_EQ(log_lines, 1);
    EXPECT_EQ(stay_turns, 0);
}

TEST_F(DungeonItemsTest, ItemUseStateByKindRecordAndMeans) {
    const int32_t herb = Give(kHerb, 2), charm = Give(kCharm), odd = Give(kNoRecord, 1);
    EXPECT_EQ(bt::get_item_use_state(*bs, herb), 1);
    EXPECT_EQ(bt::get_item_use_state(*bs, charm), 0);  // a kind outside 6 to 10 has no use here
    EXPECT_EQ(bt::get_item_use_state(*bs, odd), 1);    // judged by its skill alone
    bs->active_player.reset();
    EXPECT_EQ(bt::get_item_use_state(*bs, herb), 0);
}

TEST_F(DungeonItemsTest, IdentifyingAPieceMarksItAndTheUnknownOnesOnTheFloor) {
    const int32_t scroll = Give(kScroll);
    data::item_t unknown = data::item_t::make(kArmour, 1);
    Items().modify();
    const int32_t armour = data_testing::PushCopy(Items(), unknown);
    ASSERT_FALSE(Items().at(armour)->is_identified());
    auto far = bt::unit::create_litem(*bs, UnitInfo(kArmour), {1, 1}, data::item_t::make(kArmour, 1));
    auto known = bt::unit::create_litem(*bs, UnitInfo(kArmour), {2, 1}, data::item_t::make(kArmour, 2));
    bs->lowers_index.add(far);
    bs->lowers_index.add(known);

    const data::item_t* target = Items().at(armour);
    EXPECT_EQ(bt::use_item_on_items(*main, scroll, frame, target, target), bt::kMenuCommandStarted);
    EXPECT_TRUE(Items().at(armour)->is_identified());
    EXPECT_EQ(command_turns, std::vector<int32_t>{kScroll});
    ASSERT_TRUE(last_callback);

    // At playback: the line, then a name over the floor piece not yet known only.
    std::vector<std::unique_ptr<bt::act::suborder_t>> suborders;
    last_callback(suborders);
    ASSERT_EQ(suborders.size(), 2u);
    EXPECT_NE(dynamic_cast<bt::act::show_log_t*>(suborders[0].get()), nullptr);
    const auto* footer = dynamic_cast<bt::act::footer_so*>(suborders[1].get());
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->unit, far->id);
    EXPECT_TRUE(far->item.is_identified());
}

}  // namespace dungeon_items_test
}  // namespace quenlow::battle_testing
