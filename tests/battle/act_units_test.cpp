// The act units' reactions and the death orders, on the recording facade.
#include "battle/act/act_units.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "battle/act/death_orders.h"
#include "battle/act/emission.h"
#include "battle/base/turn_records.h"
#include "engine/script/game_variables.h"
#include "tests/battle/act_fixture.h"

namespace quenlow {
namespace act_units_test {

using battle::act::hp_ex;
using battle_testing::FakeFacade;
using Strings = std::vector<std::string>;

// The pop-up shows the whole loss or gain where it says; the log line reports a loss
// the same way and a gain as the HP actually gained.
TEST(HpExTest, ShownDeltaShowsTheWholeLossOrGainWhereItSaysAndTheLogWhatWasHealed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Here before and after are the HP at both ends, while total is the sum of the reported
    // changes. The two can disagree, as when a heal of 14 lands on a unit that misses only 2.
    struct Case {
        double before, after, max, total;
        bool forced;
        int32_t shown, logged;
    };
    // A loss shows the total, or all the HP held before when it is forced or ends at 0. A heal
    // that ends at the maximum shows the larger of the total and the missing HP: 30 to 50 with a
    // total of 10 shows 20, 48 to 50 with a total of 14 shows 14. The log takes the shown loss
    // without its sign, but for a gain the difference of after and before.
    const Case cases[] = {
        {30, 10, 50, -20, true, -30, 30},   // forced loss: the whole remaining HP
        {30, 10, 50, -20, false, -20, 20},  // plain loss
        {30, 0, 50, -20, false, -30, 30},   // a drop to 0 shows the whole HP
        {30, 50, 50, 10, false, 20, 20},    // healed to full: at least the missing HP
        {48, 50, 50, 14, false, 14, 2},     // a heal of 14 with 2 missing: 2 were healed
        {50, 50, 50, 14, false, 14, 0},     // nothing was missing
        {30, 40, 50, 10, false, 10, 10},
        {30, 40, 50, 5, true, 20, 10},                            // forced gain: the whole missing HP
        {30, 30, 50, 0, true, 0, 0},                              // no change still has a delta of 0
        {nan, 1e300, 50, -1e300, false, 2147483647, 2147483647},  // converted through the checked helper
    };
    for (const Case& c : cases) {
        hp_ex hp;
        hp.before = c.before;
        hp.after = c.after;
        hp.max = c.max;
        hp.total = c.total;
        hp.forced = c.forced;
        EXPECT_EQ(hp.shown_delta(), c.shown) << c.before << " " << c.after << " " << c.total;
        EXPECT_EQ(hp.logged_magnitude(), c.logged) << c.before << " " << c.after << " " << c.total;
    }
}

class ReactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        lines.main_timeline.facade = lines.second_timeline.facade = &facade;
        lines.main_timeline.base = facade.main->push(facade.cmd("base"));
        // The context points at the fixture's own lines. Tests that need a clean timeline
        // therefore reset main_timeline in place, and the pointer stays valid.
        context.lines = &lines;
        context.timing = {0.2, 0.3, 0.5, 1.0, 0, 0, 0};
        context.user_kind_flags = 0x1;  // the player acts
        subject.id = 20;
        subject.area_after = {{4, 4}, {5, 5}};
        subject.kind_flags = 0x100;  // an enemy
    }
    bool Present() {
        const bool hit = battle::act::present(facade, subject, context);
        facade.RunAll();
        return hit;
    }
    // The total always equals the difference, and the change isn't forced, so the pop-up shows
    // plainly what was passed in: 30 to 12 gives -18.
    void GiveHp(double before, double after) {
        subject.hp = std::make_shared<hp_ex>();
        subject.hp->before = before;
        subject.hp->after = after;
        subject.hp->max = 50;
        subject.hp->total = after - before;
    }

    // The timelines point at the facade and the context at the timelines. Members are destroyed in
    // reverse order, so each outlives what points at it.
    FakeFacade facade;
    battle::act::action_timelines lines;
    battle::act::reaction_context_t context;
    battle::act::subject_t subject;
};

TEST_F(ReactionTest, AnHpChangeShowsPanelFooterAndPopUpAtTheReactionMoment) {
    struct Case {
        // With the moments 0.2 and 1.0 the gap is 0.8. Bit 0x40 takes the middle, (0.2 + 1.0) / 2
        // = 0.6, and 0x80 goes back a quarter of the gap, 1.0 - 0.2 = 0.8. No bit leaves the
        // reaction at 1.0.
        uint8_t delay_bits;
        uint32_t kind_flags;
        const char* at;
        // Null for an enemy, which has no panel of its own and shows only the footer and the
        // pop-up.
        const char* panel;
    };
    // point4 1.0, point1 0.2: 0x20 reacts at point1, 0x40 halfway, 0x80 a quarter earlier.
    const Case cases[] = {
        {0x00, 0x100, "1", nullptr},
        {0x20, 0x002, "0.2", "set_valet_hp 20 12 50"},
        {0x40, 0x001, "0.6", "set_pc_hp 12 50"},
        {0x80, 0x100, "0.8", nullptr},
    };
    for (const Case& c : cases) {
        FakeFacade f;
        // The timeline still belongs to the facade of the previous case. It is emptied first, then
        // given the new facade and a new base, so that nothing is pushed behind old nodes.
        lines.main_timeline = {};
        lines.main_timeline.facade = &f;
        lines.main_timeline.base = f.main->push(f.cmd("base"));
        context.delay_bits = c.delay_bits;
        context.popup_style = 1;
        subject.kind_flags = c.kind_flags;
        GiveHp(30, 12);
        EXPECT_TRUE(battle::act::present(f, subject, context));
        f.main->push(f.cmd("marker"));  // the 0.4 s pause is the reaction's own
        f.RunAll();
        Strings expected{"0 base", "0 marker"};
        const std::string at = c.at;
        // All the entries share one moment, so the comparison also fixes their sequence: panel,
        // footer, pop-up.
        if (c.panel) expected.push_back(at + " " + c.panel);
        expected.push_back(at + " set_footer_hp 20 12 50 0");
        expected.push_back(at + " pop_hp2 20 [4,4,5,5][4,4,5,5] -18 1");
        EXPECT_EQ(f.log, expected);
    }
}

// The subject carries no HP change, which makes it a miss, and present returns false. The voice
// needs a target on the other side from the acting player, or forced_voice. It doesn't depend on
// the mark: with no_miss_mark and a forced voice only the voice is left.
TEST_F(ReactionTest, AMissShowsTheMarkAndTheDodgeVoiceOfTheOtherSide) {
    struct Case {
        bool no_miss_mark;
        bool forced_voice;
        bool blocks_events;
        uint32_t kind_flags;
        Strings shown;
    };
    const Case cases[] = {
        {false, false, false, 0x100, {"0.5 speak_subject {0,0,14}", "1 pop_subject_mark 20 [4,4,5,5]"}},
        {false, false, false, 0x002, {"1 pop_subject_mark 20 [4,4,5,5]"}},  // same side: no voice
        {false, true, false, 0x002, {"0.5 speak_subject {0,0,14}", "1 pop_subject_mark 20 [4,4,5,5]"}},
        {true, false, false, 0x100, {}},  // nothing without forced voice
        {true, true, false, 0x100, {"0.5 speak_subject {0,0,14}"}},
        {false, false, true, 0x100, {"1 pop_subject_mark 20 [4,4,5,5]"}},  // silenced unit
    };
    for (const Case& c : cases) {
        FakeFacade f;
        lines.main_timeline = {};
        lines.main_timeline.facade = &f;
        lines.main_timeline.base = f.main->push(f.cmd("base"));
        subject.no_miss_mark = c.no_miss_mark;
        subject.blocks_events = c.blocks_events;
        subject.kind_flags = c.kind_flags;
        context.forced_voice = c.forced_voice;
        EXPECT_FALSE(battle::act::present(f, subject, context));
        f.RunAll();
        Strings expected{"0 base"};
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(f.log, expected);
    }
}

TEST_F(ReactionTest, ThePlayersGaugesCountAsAHit) {
    subject.kind_flags = 0x1;
    subject.gauges = std::make_unique<battle::act::gauge_changes_t>();
    // The DP goes from 100 to 90. The other gauges are left empty, and a gauge without a change
    // pushes no command.
    subject.gauges->dp = {100, 90, 0, 0};
    EXPECT_TRUE(Present());
    EXPECT_EQ(facade.log, (Strings{"0 base", "1 set_dp 90"}));

    FakeFacade f;
    lines.main_timeline = {};
    lines.main_timeline.facade = &f;
    lines.main_timeline.base = f.main->push(f.cmd("base"));
    subject.gauges->dp = {};
    subject.gauges->mp = {10, 7, 20, 0};
    // The 20 at the end of the logged set_tp is the subject's id, not part of the gauge.
    subject.gauges->tp = {80, 70, 100, 0};
    EXPECT_TRUE(battle::act::present(f, subject, context));
    f.RunAll();
    EXPECT_EQ(f.log, (Strings{"0 base", "1 set_mp 7 20 missed", "1 set_tp 70 100 20"}));
    // An enemy's gauges show nothing: it missed.
    subject.kind_flags = 0x100;
    // The same gauge changes are still attached; only the kind of unit differs. Nothing else
    // happened to the subject, so the result turns to false.
    EXPECT_FALSE(battle::act::present(f, subject, context));
}

TEST_F(ReactionTest, CrashesOfThePileUpPopUpAtTheirMomentsBeforeTheSubjectsOwnChange) {
    using battle::act::crash_record_t;
    using battle::act::pileup_t;
    GiveHp(30, 25);
    const auto crash = [](int32_t id, const std::shared_ptr<pileup_t>& source, stratum::both_edge_t before,
                          stratum::both_edge_t after) {
        auto record = std::make_unique<crash_record_t>();
        record->hp = {20, 15, 20, -5, false, 0};
        // The record doesn't keep its source alive. Whoever builds a pile-up has to hold the push
        // until it is presented, as the local variables below do; otherwise its crash time is lost
        // and counts as 0.
        record->source = source;
        record->id = id;
        record->kind_flags = 0x100;
        record->area_before = before;
        record->area_after = after;
        record->direction = 2;  // east
        return record;
    };
    // The subject's own record names a push that has died: crash time 0.
    subject.crash = crash(50, std::make_shared<pileup_t>(), {{8, 4}, {9, 5}}, {{9, 4}, {10, 5}});
    // Unit 40 is pushed along and 0.3 s in runs into unit 30, which does not move: one
    // cell back against the push.
    auto pushed = std::make_shared<pileup_t>();
    pushed->id = 40;
    pushed->crash_time = 0.3;
    // The type inherits a crash member from each of two bases, so the name has to be qualified.
    // This one is what the pushed unit runs into, and the other, set below, is what runs into the
    // subject.
    pushed->pre_subject_t::crash = crash(30, pushed, {{6, 4}, {7, 5}}, {{6, 4}, {7, 5}});
    // The subject itself is run into: where it stood, no earlier than 1/60 s.
    auto earlier = std::make_shared<pileup_t>();
    earlier->crash_time = -1.0;
    // The crash time of the earlier push is -1.0, which would fall before the reaction. It is
    // raised to 1/60 s, and the pop-up comes that much after 1.0.
    pushed->crash_timing_t::crash = crash(20, earlier, {{3, 4}, {4, 5}}, {{4, 4}, {5, 5}});
    subject.next = pushed;
    EXPECT_TRUE(subject.is_crashed());
    EXPECT_TRUE(battle::act::present(facade, subject, context));
    facade.RunAll();
    const auto at = [&](const char* entry) { return battle_testing::StartOf(facade.log, entry); };
    EXPECT_NEAR(at("pop_hp2 50 [9,4,10,5][9,4,10,5] -5 1"), 1.0, battle_testing::kFrame);
    // The reaction is at 1.0 and the crash 0.3 s later. Direction 2 is east, so the second area
    // lies one cell to the west: [6,4,7,5] becomes [5,4,6,5]. Unit 50 did move, and both of its
    // areas are the place it reached.
    EXPECT_NEAR(at("pop_hp2 30 [6,4,7,5][5,4,6,5] -5 1"), 1.3, battle_testing::kFrame);
    EXPECT_NEAR(at("pop_hp2 20 [4,4,5,5][3,4,4,5] -5 1"), 1.0 + 1.0 / 60, battle_testing::kFrame);
    EXPECT_NEAR(at("pop_hp2 20 [4,4,5,5][4,4,5,5] -5 0"), 1.0, battle_testing::kFrame);
}

TEST(ActUnitTest, NotedHpChangesAddUpAndCopiesShareThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    battle::act::user_t user;
    // The start is unset, so the second call supplies 45. The later call also decides after and
    // max, while the totals add up: -10 and -10 give -20.
    user.note_hp(nan, 40, 50, -10, 0);
    user.note_hp(45, 30, 60, -10, 1);  // an unset start takes this change's
    user.aux_a = 7;
    const battle::act::user_t copy = user;
    // The copy is const, yet its HP record can be written, because both copies hold the same one.
    // The change is then read back through the first unit.
    copy.hp->after = 25;
    EXPECT_EQ(user.hp->before, 45);
    EXPECT_EQ(user.hp->after, 25);
    EXPECT_EQ(user.hp->max, 60);
    EXPECT_EQ(user.hp->total, -20);
    EXPECT_EQ(user.hp->hp_low, 1);
    EXPECT_EQ(copy.aux_a, 0);  // per copy
    EXPECT_FALSE(copy.is_crashed());
}

// Code 9 always gives 1 here and code 5 gives 0. Code 8 depends on the list, where a single -1
// turns 0 into 1, and code 4 on the last argument, where 3 gives 1 and -1 gives 0.
TEST(PopupStyleTest, ByTypeCode) {
    EXPECT_EQ(battle::act::popup_style(9, {0, 0, 0}, -1), 1);
    EXPECT_EQ(battle::act::popup_style(8, {0, 0, 0}, -1), 0);
    EXPECT_EQ(battle::act::popup_style(8, {0, -1, 0}, -1), 1);
    EXPECT_EQ(battle::act::popup_style(4, {0, 0, 0}, 3), 1);
    EXPECT_EQ(battle::act::popup_style(4, {0, 0, 0}, -1), 0);
    EXPECT_EQ(battle::act::popup_style(5, {-1, -1, -1}, 1), 0);
}

// ---- death orders ----

using battle_testing::kFrame;
using battle_testing::StartOf;

class DeathOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        battle::act::install_act_emitters();
        // The variables are global and keep their values from test to test. Since the orders write
        // 0 or 1 as the result, -1 shows that nothing was written.
        SetNamedVar("BtlParam", -1);
        SetNamedVar("BtlResult", -1);
    }
    static std::shared_ptr<battle::act::dead_to_hide_t> Death(int32_t reason, bool friendly = false,
                                                              bool dead_flag = false,
                                                              bool result_flag = false) {
        auto order = std::make_shared<battle::act::dead_to_hide_t>();
        order->subject = 20;
        order->follows_last = 1;
        order->waits_for_units = 0;
        order->target = 20;
        order->race = 0x777;
        order->area = {{1, 1}, {2, 2}};
        order->friendly = friendly;
        order->result_flag = result_flag;
        order->dead_flag = dead_flag;
        order->reason = reason;
        return order;
    }
    // Unit 20 is busy for 0.5 s; the order, then a chained order of the same unit.
    static void Play(FakeFacade& f, std::shared_ptr<battle::act::toppable_t> order) {
        // This order animates unit 21 but belongs to the chain of unit 20, so the start of its
        // animation tells when the chain of 20 goes on. Both orders go through one emission pass,
        // because the chain is kept in its context.
        auto next = std::make_shared<battle::act::dead_anime_t>();
        next->subject = 20;
        next->follows_last = 1;
        next->waits_for_units = 0;
        next->target = 21;
        f.main->push(f.wait("busy", 0.5, {20}));
        battle::act::emit_orders(f, {order, next});
        f.RunAll();
    }
};

TEST_F(DeathOrderTest, EachReasonGivesItsAnimationEventAndEffect) {
    struct Case {
        int32_t reason;
        // The flag decides the result only for reasons 0 and -1. From 1 on the reason does: 1 and
        // 4 give 1 with the flag down, 2 and 6 give 0 with it up.
        bool result_flag;
        bool anime;
        const char* event;
        int32_t result;
        bool effect;
    };
    const Case cases[] = {
        {0, true, true, "kill", 1, false},    {-1, false, true, "kill", 0, false},
        {1, false, true, "seize", 1, false},  {2, true, true, "seize", 0, false},
        {3, false, false, "seize", 0, false}, {4, false, true, "seize", 1, true},
        {5, false, true, "seize", 0, true},   {6, true, true, "seize", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        FakeFacade f;
        Play(f, Death(c.reason, false, false, c.result_flag));
        EXPECT_NEAR(StartOf(f.log, "play_anime 20 5"), c.anime ? 0.5 : -1.0, kFrame);
        EXPECT_NEAR(StartOf(f.log, std::string("push_order ") + c.event), 0.5, kFrame);
        EXPECT_NEAR(StartOf(f.log, "play_singly 31 20 [1,1,2,2]"), c.effect ? 0.5 : -1.0, kFrame);
        const double dead = StartOf(f.log, "dead 20 false");
        EXPECT_GE(dead, StartOf(f.log, "wait_adv"));
        EXPECT_NEAR(dead, 0.5, kFrame);
        // The unit's next order does not wait for the death.
        EXPECT_NEAR(StartOf(f.log, "play_anime 21 5"), 0.5, kFrame);
        EXPECT_EQ(GetNamedVarInt("BtlParam"), 0x777);
        EXPECT_EQ(GetNamedVarInt("BtlResult"), c.result);
    }
}

TEST_F(DeathOrderTest, ADeadFlagSkipsAnimationEventAndWaits) {
    FakeFacade f;
    // A wait for the animation would move the death to 1.5 or later. It stays at 0.5, where the
    // unit's busy time ends, and the effect of reason 4 is still played.
    f.anime_lengths[20] = 1.0;
    Play(f, Death(4, false, true));
    EXPECT_EQ(StartOf(f.log, "play_anime 20 5"), -1.0);
    EXPECT_EQ(StartOf(f.log, "push_order seize"), -1.0);
    EXPECT_NEAR(StartOf(f.log, "play_singly 31 20 [1,1,2,2]"), 0.5, kFrame);
    EXPECT_NEAR(StartOf(f.log, "dead 20 true"), 0.5, kFrame);
    // The result is written along with the event. No event was queued, so the value from SetUp
    // remains.
    EXPECT_EQ(GetNamedVarInt("BtlResult"), -1);
}

TEST_F(DeathOrderTest, AFriendlyUnitQueuesNoEventAndWaitsForItsAnimation) {
    struct Case {
        bool exact;
        double dead_at;
    };
    // The animation lasts 1.0 s. The exact form takes the actor down right at its end, the other
    // one 0.5 s after it.
    for (const Case c : {Case{false, 1.5}, Case{true, 1.0}}) {
        FakeFacade f;
        f.anime_lengths[20] = 1.0;
        battle::act::death_request_t request;
        request.unit = 20;
        request.friendly = true;
        request.waits = {true, c.exact};
        std::weak_ptr<int> token;
        {
            // The only owner is moved into the sequence, so from then on the weak pointer tells
            // whether the facade's actor or the sequence still holds the token.
            auto held = std::make_shared<int>(0);
            token = held;
            battle::act::death_sequence(f, f.main->push(f.cmd("p")), request, std::move(held));
        }
        f.RunAll();
        EXPECT_EQ(StartOf(f.log, "push_order kill"), -1.0);
        EXPECT_NEAR(StartOf(f.log, "play_anime 20 5"), 0.0, kFrame);
        EXPECT_NEAR(StartOf(f.log, "dead 20 false"), c.dead_at, kFrame);
        // The actor keeps the animation token; the sequence dropped its own.
        EXPECT_FALSE(token.expired());
        f.kept.clear();
        EXPECT_TRUE(token.expired());
    }
}

TEST_F(DeathOrderTest, ALikeOrderWaitsItsDelayAndTheAnimationThenTakesTheActorDown) {
    FakeFacade f;
    f.anime_lengths[20] = 1.0;
    const Interface::node_ptr point = f.main->push(f.cmd("p"));
    // The motion of unit 20 starts behind a wait of 0.5 s and is waited for in full, so its death
    // comes at 0.5 + 1.0 = 1.5. The order for unit 30 doesn't queue behind it and needs only its
    // own 0.25 s.
    battle::act::death_motion(f, point->push(f.wait("", 0.5)), 20, false, std::make_shared<int>(0),
                              {true, true});
    auto like = std::make_shared<battle::act::dead_to_hide_like_t>();
    like->subject = 30;
    like->target = 30;
    like->dead_flag = true;  // the vanishing form: no animation, no wait
    like->delay = 0.25;
    battle::act::emit_orders(f, {like});
    f.RunAll();
    EXPECT_NEAR(StartOf(f.log, "dead 20 false"), 1.5, kFrame);
    EXPECT_NEAR(StartOf(f.log, "dead 30 true"), 0.25, kFrame);
}

TEST_F(DeathOrderTest, AnAnimationOrderStartsAfterItsDelay) {
    for (const double delay : {0.0, 0.3}) {
        FakeFacade f;
        auto order = std::make_shared<battle::act::dead_anime_t>();
        order->subject = 20;
        order->target = 20;
        order->delay = delay;
        battle::act::emit_orders(f, {order});
        f.RunAll();
        EXPECT_NEAR(StartOf(f.log, "play_anime 20 5"), delay, kFrame);
    }
}

}  // namespace
}  // namespace quenlow
