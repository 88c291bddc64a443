// The toppable orders between actions: which commands each pushes behind its push
// point, in which order, and whether a unit's next chained order waits for them;
// the orders that change the emission pass's context.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/base/gauge_records.h"
#include "battle/base/sight_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/turn_records.h"
#include "engine/driver.h"
#include "tests/battle/present_fixture.h"

namespace quenlow {
namespace act_toppable_orders_test {

namespace act = battle::act;
using battle_testing::kFrame;
using battle_testing::PresentFacade;
using battle_testing::StartOf;
using Strings = std::vector<std::string>;

// Builds an order of the concrete type, lets the case fill it in and returns it as the common
// base, so rows for different order types fit one table. Untouched fields keep the type's
// defaults.
template <class T>
std::shared_ptr<act::toppable_t> Order(std::function<void(T&)> fill) {
    auto order = std::make_shared<T>();
    fill(*order);
    return order;
}

// A chained order of unit 1 whose last command is a 0.2 s wait: the order's commands
// start at 0.2; the result is its push point when the last command stays that wait.
struct Played {
    Strings log;
    // True means the unit's next chained order starts where this one did; false means this order
    // left a later command for it to wait for.
    bool returned_point = false;
};
// Overwrites the chaining fields whatever the case put there, so that each order played joins the
// chain of unit 1 in the same way. The order's target may still be another unit.
Played PlayChained(const std::shared_ptr<act::toppable_t>& order, PresentFacade& f) {
    act::install_act_emitters();
    order->subject = 1;
    order->follows_last = true;
    order->waits_for_units = false;
    Played out;
    {
        act::emit_context_t context(&f);
        // The wait has an empty name and leaves no entry in the log, so the expected lists hold
        // the order's own commands alone. It also has to be stored in last_command[1], which a
        // chained order of unit 1 starts behind.
        const auto last = f.main->push(f.wait("", 0.2, {1}));
        context.last_command[1] = last;
        act::emit_order(*order, context);
        // Compared by node identity, and inside the block because the context ends with it. An
        // order may push commands and still leave the same node here, as a scope does.
        out.returned_point = context.last_command[1] == last;
    }
    f.RunAll();
    out.log = f.log;
    return out;
}

struct Case {
    const char* name;
    std::function<std::shared_ptr<act::toppable_t>()> make;
    Strings expected;
    bool returns_point;
};

void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentFacade f;
        const Played played = PlayChained(c.make(), f);
        EXPECT_EQ(played.log, c.expected);
        EXPECT_EQ(played.returned_point, c.returns_point);
    }
}

// Held for the whole run, so a token taken from it can't be expired when an order is emitted. A
// case that needs a dead owner uses an empty weak pointer instead.
const std::shared_ptr<int> kLive = std::make_shared<int>(0);

// The rows differ in whether a later order of unit 1 has to wait. A hide and a discard both start
// at 0.2, but the hide gives the wait back as the point while the discard has moved
// last_command[1] on. Whole logs are compared, so the order of commands within a row matters too.
TEST(ActorOrderTest, EachPushesItsCommandsAndReturnsItsPointOrTail) {
    const std::vector<Case> cases = {
        {"a discard",
         [] { return Order<act::discard_t>([](auto& o) { o.tokens = {kLive}; }); },
         {"0.2 discard_all 1"},
         false},
        {"a scope",
         [] { return Order<act::scope_t>([](auto& o) { o.range = 3, o.chained = true; }); },
         {"0.2 scope 3 flag"},
         true},
        {"a hide",
         [] { return Order<act::hide_t>([](auto& o) { o.unit_id = 4, o.token = kLive, o.flag_a = true; }); },
         {"0.2 hide 4 at_once fade2"},
         true},
        {"a show",
         [] { return Order<act::show_t>([](auto& o) { o.unit_id = 4, o.token = kLive; }); },
         {"0.2 show 4 at_once fade1"},
         true},
        {"hides skip expired owners",
         [] {
             return Order<act::hides_t>([](auto& o) {
                 // The pointer of unit 5 never had an owner and counts as expired. It is passed
                 // over without stopping the rest: 4 and 6 are still hidden.
                 o.entries = {{4, kLive}, {5, std::weak_ptr<int>()}, {6, kLive}};
             });
         },
         {"0.2 hide 4 fade-1", "0.2 hide 6 fade-1"},
         true},
        {"markers",
         [] { return Order<act::marker_t>([](auto& o) {
                  o.ids = {2, 3};
              }); },
         {"0.2 set_markers 2 3"},
         false},
        {"blind markers",
         [] { return Order<act::marker_blind_t>([](auto& o) { o.mode = false; }); },
         {"0.2 blind off"},
         false},
        {"a marker update with its word",
         [] { return Order<act::upd_marker_t>([](auto& o) { o.mask = 1; }); },
         {"0.2 marker_value 1", "0.2 update_markers"},
         false},
        {"a marker update alone",
         [] { return Order<act::upd_marker_t>([](auto& o) { o.flag = false; }); },
         {"0.2 update_markers"},
         false},
        {"a carried actor set down",
         [] { return Order<act::end_hug_t>([](auto& o) { o.target = 5, o.x = 1, o.y = 2, o.dir = 3; }); },
         {"0.2 place 5 (1,2)", "0.2 set_direction 5 3", "0.2 end_hug 5"},
         false},
        {"an actor removed",
         [] { return Order<act::del_unit_actor_t>([](auto& o) { o.unit_id = 9; }); },
         {"0.2 erase 9"},
         true},
        {"condition icons",
         [] { return Order<act::actor_condition_t>([](auto& o) {
                  o.target = 5, o.ids = {1, 2};
              }); },
         {"0.2 conditions 5 2/0"},
         true},
        {"an aura",
         [] { return Order<act::change_aura_t>([](auto& o) { o.target = 5, o.kind = 2; }); },
         {"0.2 aura 5 2 1"},
         true},
        {"a flash",
         [] { return Order<act::flash_unit_t>([](auto& o) { o.unit_id = 5; }); },
         {"0.2 flash_unit 25 5"},
         true},
        {"a companion's panel",
         [] {
             return Order<act::add_valet_cockpit_t>([](auto& o) { o.unit = 8, o.race = 600, o.level = 2; });
         },
         {"0.2 cockpit 8 600 2 0/0"},
         true},
        {"time flows again",
         [] { return Order<act::restore_the_world_t>([](auto&) {}); },
         {"0.2 music_control 2"},
         true},
        {"a mirror holds its unit half a second",
         [] { return Order<act::mirror_t>([](auto& o) {
                  o.target = 5, o.area = {{1, 1}, {2, 2}};
              }); },
         {"0.2 play_se ef906 1", "0.2 play_singly 46 5 [1,1,2,2]"},
         false},
        {"an actor modified without effects",
         [] {
             // With disguise_only the modification starts right at 0.2 and the point comes back,
             // whereas a run with effects can put it off to 0.7. No HP was filled in, hence the
             // zeros in the footer.
             return Order<act::modify_actor_t>(
                 [](auto& o) { o.target = 5, o.race_id = 7, o.disguise_only = true; });
         },
         {"0.2 modify 5 7 1 m0", "0.2 set_footer_hp 5 0 0 0"},
         true},
    };
    ExpectCases(cases);
}

// A delay moves the commands but not the point: the first pop-up starts at 0.2 + 0.3 = 0.5 and the
// order still returns the wait, so the unit's next order isn't held up by it.
TEST(GaugeOrderTest, EachPushesItsCommandsAndReturnsItsPointOrTail) {
    const std::vector<Case> cases = {
        {"a zero pop-up as damage",
         [] { return Order<act::pop_hp_t>([](auto& o) { o.target = 5, o.damage = true, o.delay = 0.3; }); },
         {"0.5 pop_hp 5 [0,0,0,0] 0 damage"},
         true},
        {"an enemy's HP with its pop-up",
         [] {
             // The HP goes from 30 to 10 and the recorded total is -20, but the forced flag makes
             // the pop-up show the whole 30 that was left. With the delay both commands start at
             // 0.2 + 0.2 = 0.4.
             return Order<act::change_hp_t>(
                 [](auto& o) { o.target = 5, o.hp = {30, 10, 40, -20, true, 1}, o.zero = 1, o.delay = 0.2; });
         },
         {"0.4 set_footer_hp 5 10 40 1", "0.4 pop_hp 5 [0,0,0,0] -30 damage"},
         true},
        {"the player's HP without a change",
         [] {
             return Order<act::change_hp_t>([](auto& o) {
                 o.target = 1, o.type_bits = 1, o.hp = {10, 10, 40, 0, false, 0}, o.zero = 1;
             });
         },
         {"0.2 set_pc_hp 10 40", "0.2 set_footer_hp 1 10 40 0"},
         true},
        {"a companion's HP",
         [] {
             // Here type_bits 2 selects the companion's panel, as 1 selects the player's above.
             // The field zero stays at its default, and no pop-up appears although the HP rises
             // from 1 to 5.
             return Order<act::change_hp_t>(
                 [](auto& o) { o.target = 2, o.type_bits = 2, o.hp = {1, 5, 9, 4, false, 0}; });
         },
         {"0.2 set_valet_hp 2 5 9", "0.2 set_footer_hp 2 5 9 0"},
         true},
        {"TP",
         [] { return Order<act::change_tp_t>([](auto& o) { o.unit_id = 1, o.tp = 30, o.max_tp = 100; }); },
         {"0.2 set_tp 30 100 1"},
         true},
        {"DP", [] { return Order<act::change_dp_t>([](auto& o) { o.dp = 4; }); }, {"0.2 set_dp 4"}, true},
        {"a companion's turn", [] { return Order<act::change_valet_turn_t>([](auto&) {}); }, {}, true},
        {"the player's level-up with the camera",
         [] {
             return Order<act::change_lv_t>([](auto& o) {
                 o.target = 1, o.type_bits = 1, o.level = 5, o.raw_hp = 20, o.max_hp = 30, o.code = 2;
                 o.first = 1, o.player_id = 1;
             });
         },
         {"0.2 pc_level 5", "0.2 set_pc_hp 20 30", "0.2 level_up 1 flag", "0.2 set_footer_hp 1 20 30 0",
          "0.2 play_singly 81 1 [0,0,0,0]"},
         false},
        {"an enemy's level-up without the camera",
         [] {
             return Order<act::change_lv_t>(
                 [](auto& o) { o.target = 6, o.raw_hp = 5, o.max_hp = 9, o.code = 1; });
         },
         {"0.2 set_footer_hp 6 5 9 0"},
         true},
        {"an enemy's level-up watched",
         [] {
             // The camera turns at 0.2, the footer and the effect follow 0.5 s later at 0.7, and
             // the view goes back to unit 1 another 0.75 s later, at 1.45. The point moves on, so
             // the next chained order waits.
             return Order<act::change_lv_t>(
                 [](auto& o) { o.target = 6, o.raw_hp = 5, o.max_hp = 9, o.code = 1, o.player_id = 1; });
         },
         {"0.2 end_regard", "0.2 look_at2 0 [0,0,0,0] nan", "0.7 set_footer_hp 6 5 9 0",
          "0.7 play_singly 81 6 [0,0,0,0]", "1.45 regard 1"},
         false},
        {"a line",
         [] { return Order<act::log_t>([](auto& o) { o.text = "hit", o.logic_serial = 3; }); },
         {"0.2 log 3 hit"},
         true},
        {"an effect later",
         [] {
             return Order<act::singly_od>([](auto& o) {
                 o.effect = 9, o.rect = {{1, 1}, {2, 2}}, o.value = 0.1;
             });
         },
         {"0.3 play_singly 9 1 [1,1,2,2]"},
         true},
        {"a footer",
         [] { return Order<act::footer_t>([](auto& o) { o.target = 4, o.text = "3"; }); },
         {"0.2 footer 4 3"},
         true},
        {"speech",
         [] { return Order<act::speak_t>([](auto& o) {
                  o.events = {{1, 0, 2}};
              }); },
         {"0.2 speak 1"},
         true},
        {"a cue and speech",
         [] { return Order<act::se_speak_t>([](auto& o) {
                  o.cue = "sb050", o.events = {{1, 0, 2}};
              }); },
         {"0.2 play_se sb050 1", "0.2 speak 1"},
         true},
        {"neither cue nor speech", [] { return Order<act::se_speak_t>([](auto&) {}); }, {}, true},
        {"the alert down", [] { return Order<act::show_alert_t>([](auto&) {}); }, {"0.2 alert off"}, true},
        {"the loss down", [] { return Order<act::show_loss_t>([](auto&) {}); }, {"0.2 loss off"}, true},
        {"the loss of a restored battle",
         [] { return Order<act::show_loss_t>([](auto& o) { o.shown = o.at_once = true; }); },
         {"0.2 loss on at once"},
         true},
        {"the darkness", [] { return Order<act::show_dark_t>([](auto&) {}); }, {"0.2 show_dark 0"}, true},
    };
    ExpectCases(cases);
}

TEST(ActorOrderTest, ReleasesWaitTheirDelayAndEmptyOnesAreNotEmitted) {
    struct Case {
        double delay;
        bool with_object;
        double released_at;  // -1: nothing pushed
    };
    // No chain is set up here, so the release starts at its bare delay: 0 or 0.4. Without a token
    // even the delayed order pushes nothing, and StartOf answers -1 for an entry that isn't in the
    // log.
    for (const Case c : {Case{0.0, true, 0.0}, Case{0.4, true, 0.4}, Case{0.4, false, -1.0}}) {
        SCOPED_TRACE(c.delay);
        PresentFacade f;
        auto waited = std::make_shared<act::waited_discard_t>();
        waited->wait = c.delay;
        if (c.with_object) waited->tokens.push_back(std::make_shared<int>(0));
        auto empty = std::make_shared<act::discard_t>();
        // Each test installs the emitters before its first emission, because tests can be run
        // alone or shuffled. Installing again, as this loop does for each case, has to stay
        // harmless.
        act::install_act_emitters();
        act::emit_orders(f, {waited, empty});
        f.RunAll();
        EXPECT_NEAR(StartOf(f.log, "discard_all 1"), c.released_at, kFrame);
        EXPECT_EQ(f.log.size(), c.with_object ? 1u : 0u);
        // An order without tokens keeps its pending flag, which shows that the emission passed it
        // over instead of emitting it with no commands.
        EXPECT_TRUE(empty->pending);
    }
}

// Made for a unit, the waited release follows what that unit's orders pushed before it.
TEST(ActorOrderTest, AWaitedReleaseOfAUnitWaitsForTheUnitFirst) {
    PresentFacade f;
    auto waited = std::make_shared<act::waited_discard_t>();
    waited->wait = 0.1;
    waited->tokens.push_back(std::make_shared<int>(0));
    PlayChained(waited, f);
    // The unit's wait of 0.2 s comes first and the order's own 0.1 s is added to it. A start at
    // 0.1 would mean that the chain was ignored.
    EXPECT_NEAR(StartOf(f.log, "discard_all 1"), 0.3, kFrame);
}

TEST(ActorOrderTest, ABusyActorIsModifiedWithoutEffectsUnlessAskedAndQuickWaitsAreShort) {
    struct Case {
        bool busy;
        bool effect_when_busy;
        bool quick;
        double modified_at;
        bool effects;
    };
    // A busy actor loses the effects and is modified at once, at 0.2. When asked for through the
    // field one, they are played all the same and the modification comes 0.5 s later, at 0.7. With
    // zero set the effects are kept but the wait is gone, so it is back at 0.2.
    for (const Case c : {Case{true, false, false, 0.2, false}, Case{true, true, false, 0.7, true},
                         Case{false, false, true, 0.2, true}}) {
        PresentFacade f;
        if (c.busy) f.busy.insert(5);
        auto order = std::make_shared<act::modify_actor_t>();
        order->head = 5;
        order->one = c.effect_when_busy;
        order->zero = c.quick;
        PlayChained(order, f);
        EXPECT_NEAR(StartOf(f.log, "modify 5 0 1 m0"), c.modified_at, kFrame);
        EXPECT_EQ(StartOf(f.log, "play_se sc112 1") >= 0.0, c.effects);
        if (c.effects) {
            // Four effects one after the other, the sound, then the modification.
            const Strings first(f.log.begin(), f.log.begin() + 5);
            // All five entries carry the time 0.2, so the sequence is checked by their position in
            // the log and not by their start times.
            EXPECT_EQ(first, (Strings{"0.2 singly 40 5[0,0,0,0]", "0.2 singly 41 5[0,0,0,0]",
                                      "0.2 singly 42 5[0,0,0,0]", "0.2 singly 43 5[0,0,0,0]",
                                      "0.2 play_se sc112 1"}));
        }
    }
}

TEST(ActorOrderTest, AMirrorHandsTheNextFocusToTheMainContainer) {
    act::install_act_emitters();
    PresentFacade f;
    auto mirror = std::make_shared<act::mirror_t>();
    mirror->target = 5;
    act::emit_context_t context(&f);
    // The focus starts out with values other than the defaults, so that the reset is visible.
    // Afterwards only focus_on_main is set, to the mirror's target.
    context.focus_mode = 2;
    context.focus_tag = 3;
    context.focused_units = {4};
    act::emit_order(*mirror, context);
    EXPECT_EQ(context.focus_mode, 0);
    EXPECT_EQ(context.focus_tag, 0);
    EXPECT_TRUE(context.focused_units.empty());
    EXPECT_EQ(context.focus_on_main, 5);
}

// After a queued warp, the pending join starts once in the main container and the
// next action focus waits for it and for the order's own point.
TEST(ActorOrderTest, AnEnemysUpkeepStartsThePendingJoinOnceAndTheNextFocusWaitsForBoth) {
    struct Case {
        double join;
        double point;
        double focus_at;
    };
    // The focus starts at the later of the two ends. A join of 1.0 outlasts a point of 0.2 and
    // gives 1.0; a join of 0.1 ends before a point of 0.6 and gives 0.6.
    for (const Case c : {Case{1.0, 0.2, 1.0}, Case{0.1, 0.6, 0.6}}) {
        SCOPED_TRACE(c.join);
        act::install_act_emitters();
        PresentFacade f;
        {
            act::emit_context_t context(&f);
            context.warp_queued = true;
            // The join is created but not pushed anywhere. It is the upkeep that puts it into the
            // main container, and if that didn't happen the count of its log entries below would
            // be 0.
            context.join_all = f.wait("join", c.join);
            const auto last = f.main->push(f.wait("", c.point, {1}));
            context.last_command[1] = last;
            auto upkeep = std::make_shared<act::on_enemy_t>();
            upkeep->subject = 1;
            upkeep->follows_last = true;
            upkeep->waits_for_units = false;
            act::emit_order(*upkeep, context);
            EXPECT_NE(context.last_command[1], last);
            context.begin_action_focus(7, {}, 0, false)->push(f.cmd("focus"));
        }
        f.RunAll();
        // The exact text also fixes the time: the join starts at 0, beside the unit's wait and not
        // behind it. A join pushed by both the upkeep and the focus would be counted twice.
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "0 join"), 1);
        EXPECT_NEAR(StartOf(f.log, "focus"), c.focus_at, kFrame);
    }
}

TEST(ActorOrderTest, AnEnemysUpkeepWithoutAQueuedWarpChangesNothing) {
    act::install_act_emitters();
    PresentFacade f;
    act::emit_context_t context(&f);
    // A join is pending, but warp_queued is left alone, and that flag is what lets the upkeep
    // start it. The pointer saved below must still be the one in the context.
    context.join_all = f.wait("join", 1.0);
    const auto join = context.join_all;
    act::on_enemy_t upkeep;
    act::emit_order(upkeep, context);
    EXPECT_EQ(context.join_all, join);
}

}  // namespace act_toppable_orders_test
}  // namespace quenlow
