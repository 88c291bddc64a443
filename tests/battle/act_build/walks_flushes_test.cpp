// The builders' scope flushes, order makers and appenders, and the placement
// searches, on a small battle.
#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/act_build/install.h"
#include "battle/act_build/placement.h"
#include "battle/act_build/scope_flushes.h"
#include "battle/base/logic_serial.h"
#include "battle/logic/gauge_reports.h"
#include "battle/logic/order_makers.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace walks_flushes_test {

namespace ab = battle::act_build;
namespace act = battle::act;
using stratum::cell_t;

class ActBuildWalkTest : public RangeTest {
protected:
    std::shared_ptr<battle::unit::valet_unit_t> Register(cell_t cell, uint32_t panel) {
        auto valet = Valet(cell);
        system.companions.insert({{false, panel}, valet});
        return valet;
    }
};

TEST_F(ActBuildWalkTest, MakersAddressSinglesAndPairs) {
    auto u = Player({2, 2});
    auto v = Enemy({3, 3});
    // The makers stamp this global serial into the order, so it is set before the first one is
    // made.
    battle::logic_serial = 41;
    const std::string text = "line";
    // With no second unit the order names its unit as subject, leaves the targets empty and waits
    // for units.
    auto single = battle::logic::make_log_order(*u, nullptr, text);
    EXPECT_EQ(single->subject, u->id);
    EXPECT_TRUE(single->targets.empty());
    EXPECT_TRUE(single->waits_for_units);
    EXPECT_FALSE(single->follows_last);
    EXPECT_EQ(single->logic_serial, 41u);
    EXPECT_EQ(single->text, "line");
    // A second unit switches the addressing: the subject becomes 0, both ids go into the targets
    // with the first unit leading, and the order no longer waits.
    auto pair = battle::logic::make_log_order(*u, v.get(), text);
    EXPECT_EQ(pair->subject, 0);
    EXPECT_EQ(pair->targets, (std::vector<int32_t>{u->id, v->id}));
    EXPECT_FALSE(pair->waits_for_units);
    EXPECT_DOUBLE_EQ(battle::logic::make_delayed_log_order(*u, nullptr, text, 0.5)->delay, 0.5);
    // The forms that take no unit differ in waiting: the plain log order does not wait, the text
    // log order does.
    EXPECT_FALSE(battle::logic::new_log_order(text)->waits_for_units);
    EXPECT_EQ(battle::logic::new_log_order(text)->subject, 0);
    EXPECT_TRUE(battle::logic::new_text_log_order(text)->waits_for_units);
    auto unit_line = battle::logic::new_unit_log_order(*u, text);
    EXPECT_EQ(unit_line->subject, u->id);
    EXPECT_FALSE(unit_line->waits_for_units);

    // The value depends on whether a second unit is given: 1.0 for a null pointer, 0.0 for a real
    // one.
    EXPECT_DOUBLE_EQ(battle::logic::make_singly_order(*u, nullptr, 9, u->area())->value, 1.0);
    EXPECT_FALSE(battle::logic::make_singly_order(*u, nullptr, 9, u->area())->waits_for_units);
    EXPECT_DOUBLE_EQ(battle::logic::make_singly_order(*u, v.get(), 9, u->area())->value, 0.0);
    // The footer kind and the levels gained fill fields of their own: the pop-up
    // shows for the gain only, the footer as the caller says.
    auto level = battle::logic::make_change_lv_order(*u, nullptr, *v, 7, 30.0, 40.0, 1, true, 2);
    // The order is about the unit passed by reference as third argument, so both the target and
    // the area come from v and not from u.
    EXPECT_EQ(level->target, v->id);
    EXPECT_EQ(level->level, 7);
    EXPECT_DOUBLE_EQ(level->raw_hp, 30.0);
    EXPECT_DOUBLE_EQ(level->max_hp, 40.0);
    // The last argument ends up in code: 2 here, and 0 in the call below that passes 0.
    EXPECT_EQ(level->code, 2);
    EXPECT_EQ(level->hp_low, 1);
    EXPECT_EQ(level->area, v->area());
    EXPECT_EQ(level->first, 1);
    EXPECT_EQ(level->type_bits, 0u);
    EXPECT_EQ(level->player_id, 0);
    EXPECT_EQ(battle::logic::make_change_lv_order(*u, nullptr, *v, 7, 30.0, 40.0, 0, false, 0)->code, 0);
    EXPECT_EQ(battle::logic::make_se_speak_order(*u, nullptr, *v, {}, nullptr)->cue, "");

    // The order keeps a weak reference, so the test holds the token itself; otherwise the lock at
    // the end would give null.
    std::shared_ptr<void> token = std::make_shared<int32_t>(0);
    // The last argument sets two fields in opposite ways: false gives a waiting, unchained order,
    // true an order that is chained and does not wait.
    auto waits = battle::logic::make_scope_order(*u, 3, token, false);
    EXPECT_TRUE(waits->waits_for_units);
    EXPECT_FALSE(waits->chained);
    auto at_once = battle::logic::make_scope_order(*u, 3, token, true);
    EXPECT_FALSE(at_once->waits_for_units);
    EXPECT_TRUE(at_once->chained);
    EXPECT_EQ(at_once->token.lock(), token);
}

TEST(ActBuildAppenders, AppendInOrderAndTheFrontFormFirst) {
    act::action_t action;
    battle::logic_serial = 5;
    std::string moved = "moved";
    battle::logic::add_show_log(action, std::move(moved), 4);
    battle::logic::add_show_log(action, "second", 4);
    battle::logic::add_erase_actors(action, std::vector<int32_t>{12});
    // Null sub-orders are dropped by both the back and the front form, so five calls leave three
    // entries.
    battle::logic::add_suborder(action, nullptr);
    battle::logic::add_suborder_front(action, nullptr);
    ASSERT_EQ(action.suborders.size(), 3u);
    battle::logic::add_suborder_front(action, battle::logic::new_show_log("opening"));
    ASSERT_EQ(action.suborders.size(), 4u);
    const auto& front = dynamic_cast<const act::show_log_t&>(*action.suborders[0]);
    EXPECT_EQ(front.text, "opening");
    // The opening line was made without a timing and gets 0, while the appended lines keep the 4
    // they were given.
    EXPECT_EQ(front.timing, 0);
    EXPECT_EQ(front.logic_serial, 5u);
    EXPECT_EQ(dynamic_cast<const act::show_log_t&>(*action.suborders[1]).text, "moved");
    EXPECT_EQ(dynamic_cast<const act::show_log_t&>(*action.suborders[2]).text, "second");
    EXPECT_EQ(dynamic_cast<const act::show_log_t&>(*action.suborders[2]).timing, 4);
    EXPECT_EQ(dynamic_cast<const act::erase_actors_t&>(*action.suborders[3]).ids, std::vector<int32_t>{12});

    auto token = std::make_shared<int32_t>(0);
    std::weak_ptr<int32_t> watch = token;
    // The token is moved in, which leaves the sub-order as its sole owner; clearing the list below
    // must therefore destroy it.
    battle::logic::add_discard_object(action, 3, std::move(token));
    EXPECT_FALSE(watch.expired());  // the sub-order holds it
    action.suborders.clear();
    EXPECT_TRUE(watch.expired());
}

// ---- scope flushes ----

class ActBuildScopeTest : public ActBuildWalkTest {
protected:
    void SetUp() override {
        ActBuildWalkTest::SetUp();
        unit = Player({2, 2});
    }
    // Returns follows_last first and waits_for_units second. A bad index or an order of another
    // kind throws and fails the test instead of reading something wrong.
    static std::pair<bool, bool> Chain(const act::order_list_t& orders, size_t i) {
        const auto& t = dynamic_cast<const act::toppable_t&>(*orders.at(i));
        return {t.follows_last, t.waits_for_units};
    }
    // Queues one hidden entry, enough for a flush to make exactly one hides order.
    void Hide(battle::logic::scoped_t& scope) { scope.hidden.push_back({7, hidden_token}); }

    std::shared_ptr<battle::unit::player_unit_t> unit;
    // Scopes are built on this marker and flushes write the shown state back into it, so it lives
    // in the fixture and outlasts them.
    battle::logic::pc_t::scope_marker_t marker;
    std::shared_ptr<int32_t> hidden_token = std::make_shared<int32_t>(0);
};

TEST_F(ActBuildScopeTest, HidesChainByTheFollowFlagAndForm) {
    struct Case {
        bool basic, follow;
        std::pair<bool, bool> chain;
    };
    // Without following, both forms give a waiting order that does not follow the last. With
    // following, the full form sets follows_last, while the basic form clears the wait and leaves
    // follows_last false.
    const Case cases[] = {{false, false, {false, true}},
                          {false, true, {true, false}},
                          {true, false, {false, true}},
                          {true, true, {false, false}}};
    for (const Case& c : cases) {
        battle::logic::scoped_t scope(marker);
        Hide(scope);
        act::order_list_t orders;
        if (c.basic)
            ab::flush_scope_orders_basic(orders, scope, *unit, c.follow);
        else
            ab::flush_scope_orders(orders, scope, *unit, c.follow, marker.blind_state, false);
        ASSERT_EQ(orders.size(), 1u) << c.basic << c.follow;
        const auto& hides = dynamic_cast<const act::hides_t&>(*orders[0]);
        EXPECT_EQ(hides.subject, unit->id);
        EXPECT_EQ(hides.at_once, c.follow);
        EXPECT_EQ(hides.entries.size(), 1u);
        EXPECT_EQ(Chain(orders, 0), c.chain) << c.basic << c.follow;
        // The flush takes the entries out of the scope, so a later flush cannot send the same
        // hides twice.
        EXPECT_TRUE(scope.hidden.empty());
    }
}

TEST_F(ActBuildScopeTest, AFullScopeFlushesInItsFixedSequence) {
    // The stored state 2 differs from the 1 passed below, and the shown ids {4} differ from the
    // marked {4, 9}, so both a blind order and a marker order are due.
    marker.blind_state = 2;
    marker.ids = {4};
    battle::logic::scoped_t scope(marker);
    Hide(scope);
    scope.revealed.push_back(std::make_shared<int32_t>(1));
    scope.marked = {4, 9};
    act::order_list_t orders;
    ab::flush_scope_group_orders(orders, scope, {5, 9}, false, 1, false);
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_NE(dynamic_cast<const act::hides_t*>(orders[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const act::discard_t*>(orders[1].get()), nullptr);
    const auto* blind = dynamic_cast<const act::marker_blind_t*>(orders[2].get());
    ASSERT_NE(blind, nullptr);
    EXPECT_TRUE(blind->mode);
    const auto* markers = dynamic_cast<const act::marker_t*>(orders[3].get());
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->ids, (std::set<int32_t>{4, 9}));
    // The group form addresses every order to the passed ids: subject 0, with 5 and 9 as targets
    // in the given order.
    for (const auto& o : orders) {
        const auto& t = dynamic_cast<const act::toppable_t&>(*o);
        EXPECT_EQ(t.subject, 0);
        EXPECT_EQ(t.targets, (std::vector<int32_t>{5, 9}));
    }
    EXPECT_EQ(Chain(orders, 0), std::make_pair(false, true));
    EXPECT_EQ(Chain(orders, 1), std::make_pair(true, false));  // discards always follow
    EXPECT_EQ(Chain(orders, 3), std::make_pair(false, true));
    // The passed state is stored in the marker. That is why the second flush, passing 1 again,
    // makes no blind order.
    EXPECT_EQ(marker.blind_state, 1);
    // The marked set and the changed flag are reset by the flush; left standing, they could make
    // the next flush send the markers again.
    EXPECT_TRUE(scope.marked.empty());
    EXPECT_FALSE(scope.changed);

    // Flushed again: nothing left, the blind state unchanged.
    act::order_list_t again;
    ab::flush_scope_group_orders(again, scope, {5, 9}, false, 1, false);
    EXPECT_TRUE(again.empty());
}

TEST_F(ActBuildScopeTest, BlindStatesAndMarkerDecisions) {
    act::order_list_t orders;
    // A stored 0 and a passed 0: nothing; a passed 0 after 2 is stored without an order.
    marker.blind_state = 2;
    {
        battle::logic::scoped_t scope(marker);
        // The state goes from 2 to 0, yet a change to 0 is recorded in the marker without
        // producing an order.
        ab::flush_scope_orders(orders, scope, *unit, false, 0, false);
    }
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(marker.blind_state, 0);
    // The basic form resets a stored state without an order.
    marker.blind_state = 1;
    {
        battle::logic::scoped_t scope(marker);
        ab::flush_scope_orders_basic(orders, scope, *unit, false);
    }
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(marker.blind_state, 0);

    // Markers equal to the shown set: none, unless forced or already changed.
    marker.ids = {3, 4};
    struct Case {
        bool force, changed;
        std::set<int32_t> marked;
        size_t made;
    };
    // The set {3, 5} differs from the shown {3, 4} and is sent unasked. An empty set counts as
    // nothing to say unless the scope was changed; then one order with no ids goes out.
    const Case cases[] = {{false, false, {3, 4}, 0}, {true, false, {3, 4}, 1}, {false, true, {3, 4}, 1},
                          {false, false, {3, 5}, 1}, {false, false, {}, 0},    {false, true, {}, 1}};
    for (const Case& c : cases) {
        // A flush rewrites the shown ids, as the empty cases prove below, so each case needs them
        // set afresh.
        marker.ids = {3, 4};
        battle::logic::scoped_t scope(marker);
        scope.marked = c.marked;
        scope.changed = c.changed;
        act::order_list_t made;
        // Passing the stored blind state back means no blind order can arise, so the count covers
        // marker orders alone.
        ab::flush_scope_orders(made, scope, *unit, true, marker.blind_state, c.force);
        ASSERT_EQ(made.size(), c.made) << c.force << c.changed << c.marked.size();
        if (c.made == 1) {
            EXPECT_EQ(dynamic_cast<const act::marker_t&>(*made[0]).ids, c.marked);
        }
        // The shown ids are emptied for an empty marked set even when no order was made.
        if (c.marked.empty()) {
            EXPECT_TRUE(marker.ids.empty());
        }
    }
}

TEST(ActBuildScope, TheScopeSubOrderKeepsOnlyAWeakToken) {
    auto token = std::make_shared<uint32_t>(3);
    auto so = ab::new_scope_so(6, token, true);
    EXPECT_EQ(so->range, 6);
    EXPECT_TRUE(so->scope_flag);
    // A count of 1 means the sub-order took no share in the token. Whoever creates the token must
    // keep it alive for as long as the scope should last.
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(so->token.expired());
}

// ---- placement ----

TEST_F(ActBuildWalkTest, PlacementSearchesTowardAPointTakeTheFirstOnATie) {
    // The floor is open all around (3, 2), so the three neighbours in column 4 are free and the
    // choice between them rests on the search rule.
    DrawFloor({
        "#########",
        "#1111111#",
        "#1111111#",
        "#1111111#",
        "#1111111#",
        "#########",
    });
    const battle::logic::placement_params_t request{500, 1, 1, false, &system};
    auto enemy = Enemy({3, 2});
    // The first accepted cell of the spiral; the centre itself is taken.
    const auto first = ab::find_placeable_cell(enemy->area().begin, 2, request);
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.cell, (cell_t{4, 2}));
    // The point (5, 2) is 1 column from all three cells of column 4: by the larger
    // difference they tie and the spiral's first wins, by the squared distance the
    // middle one does.
    bool differs = false;
    // The direction changes the order in which the spiral visits the ring, and with it which cell
    // of column 4 comes first.
    for (int32_t dir = 0; dir < 8; ++dir) {
        cell_t expected{};
        // Steps 0 to 8 cover the centre and its first ring, so the loop is sure to meet column 4.
        for (int32_t n = 0; n <= 8; ++n) {
            const cell_t c = battle::logic::spiral_cell({3, 2}, n, dir);
            if (c.x == 4) {
                expected = c;
                break;
            }
        }
        const auto toward =
            battle::logic::find_placeable_cell_toward({3, 2}, dir, request, stratum::float2_t{5, 2});
        // Measured from (5, 2), the cells (4, 1), (4, 2) and (4, 3) all have a larger difference
        // of 1, so the one visited first is kept.
        EXPECT_EQ(toward.cell, expected) << dir;
        const auto near =
            battle::logic::find_placeable_cell_near({3, 2}, dir, request, 0, stratum::float2_t{5, 2}, 0);
        // By squared distance (4, 2) scores 1 and its two neighbours score 1 + 1 = 2, so the
        // direction has no influence.
        EXPECT_EQ(near.cell, (cell_t{4, 2})) << dir;
        differs = differs || !(expected == cell_t{4, 2});
    }
    // At least one direction must lead to a cell other than (4, 2); otherwise the loop could not
    // tell the two searches apart.
    EXPECT_TRUE(differs);
    // Without a free cell in the first ring the rest of the spiral serves; none at all
    // gives the centre with found false.
    const auto far = battle::logic::find_placeable_cell_toward({40, 40}, 0, request, stratum::float2_t{0, 0});
    EXPECT_FALSE(far.found);
    // The cell is filled in even on failure, so a caller has to check found before using it.
    EXPECT_EQ(far.cell, (cell_t{40, 40}));
}

}  // namespace walks_flushes_test
}  // namespace quenlow::battle_testing

namespace quenlow::battle_testing {
namespace walks_flushes_test {

// The logic's scans flush through the builders once they are installed: discards
// always follow the last command, hides show at once when following, a marker set
// equal to the one shown is sent again only when forced, and a new token's scope
// sub-order carries the follow flag.
TEST_F(ActBuildScopeTest, TheLogicsScansFlushThroughTheBuilders) {
    // The builder slots are global and may already be filled by an earlier test, so they are
    // emptied to show the behaviour before installation.
    battle::logic::scope_builders() = {};
    {
        battle::logic::scoped_t scope(marker);
        scope.revealed.push_back(std::make_shared<int32_t>(0));
        act::order_list_t orders;
        battle::logic::append_scope_orders(orders, scope, *unit, false, 2, false);
        EXPECT_TRUE(orders.empty());  // nothing without the builders
        // Without builders the scope keeps its contents, so the revealed token is not lost.
        EXPECT_EQ(scope.revealed.size(), 1u);
    }
    ab::install_scope_builders();
    for (const bool follow : {false, true}) {
        // The first pass stores blind state 1 in the marker. Without this reset the second pass
        // would see no change and make two orders instead of three.
        marker = {};
        battle::logic::scoped_t scope(marker);
        Hide(scope);
        scope.revealed.push_back(std::make_shared<int32_t>(0));
        act::order_list_t orders;
        battle::logic::append_scope_orders(orders, scope, *unit, follow, 1, false);
        ASSERT_EQ(orders.size(), 3u) << follow;
        EXPECT_EQ(dynamic_cast<const act::hides_t&>(*orders[0]).at_once, follow);
        EXPECT_EQ(Chain(orders, 1), (std::pair<bool, bool>{true, false})) << follow;
        EXPECT_TRUE(dynamic_cast<const act::marker_blind_t&>(*orders[2]).mode);
    }
    marker.ids = {4, 9};
    for (const bool force : {false, true}) {
        battle::logic::scoped_t scope(marker);
        scope.marked = {4, 9};
        act::order_list_t orders;
        // The set equals the shown one and the blind state is passed back unchanged, so force
        // alone decides between no order and one.
        battle::logic::append_scope_orders(orders, scope, *unit, false, marker.blind_state, force);
        EXPECT_EQ(orders.size(), force ? 1u : 0u);
    }
    // The group form addresses the given ids, even none.
    {
        battle::logic::scoped_t scope(marker);
        Hide(scope);
        act::order_list_t orders;
        const std::vector<int32_t> nobody;
        // The pointer selects the group form, not the number of ids: an empty list still gives
        // subject 0 instead of the unit's id.
        battle::logic::append_scope_orders(orders, scope, *unit, false, marker.blind_state, false, &nobody);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(dynamic_cast<const act::toppable_t&>(*orders[0]).subject, 0);
    }
    auto token = std::make_shared<int32_t>(3);
    const auto so = battle::logic::scope_builders().new_scope_so(3, token, true);
    EXPECT_TRUE(so->scope_flag);
    // The local token is still alive here, so the sub-order's reference can be locked and compared
    // with it.
    EXPECT_EQ(so->token.lock(), token);
}

}  // namespace walks_flushes_test
}  // namespace quenlow::battle_testing
