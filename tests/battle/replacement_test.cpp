// Replacement requests and the fall of the rank units: the HP each new unit gets,
// what a replacement writes into the use's order (token, lines, shake, sound, show
// request), the release's choice of a start cell, a replacement that found no cell,
// and the hostile units that vanish with the last rank unit; then the same through
// the skill executor's default steps.
#include "battle/logic/replacement.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/base/turn_records.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/snapshot.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace replacement_test {

using namespace battle::logic;
namespace act = battle::act;
using battle::unit::unit_t;

constexpr int32_t kSmall = 510;  // size 1, 30 HP
constexpr int32_t kLarge = 511;  // size 2
constexpr int32_t kHuge = 512;   // size 3
// Each release test picks its sound through the passive: this one's row carries 7, which becomes
// sc007, while the row of 0x24000050 carries 0 and its release plays no sound.
constexpr int32_t kReleasePassive = 0x24000049;

// Fixture for the split, transform and release requests. The spawn and cell search services are
// replaced by handlers that write down each request. The spawned units are real ones in the battle
// system, so a test can follow an id from the order's subjects to the unit itself and check its
// HP, flags and passives.
class ReplacementTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        Table("btPassive", 48,
              {Passive(kReleasePassive, 49, {kSmall, 7}), Passive(0x24000050, 49, {kSmall, 0}),
               Passive(0x24000031, 250)});
        // The first stat is the max HP that a release multiplies by its ratio. The last argument
        // is the size, left at its default for kSmall; a split takes its shake and sound from the
        // largest size among the new units.
        WriteUnits({BattleUnitRecord(kSmall, {30, 1, 1, 1}), BattleUnitRecord(kLarge, {50, 1, 1, 1}, 0, 2),
                    BattleUnitRecord(kHuge, {90, 1, 1, 1}, 0, 3)});
        // The unit id is read from offset 0 of the requested record. The new unit is a plain enemy
        // even when the request says rank, so rank is checked on the recorded request and a
        // spawned unit does not count as a rank unit in these tests.
        logic_services().spawn_enemy = [this](const spawn_request_t& r) -> std::shared_ptr<unit_t> {
            spawns.push_back(r);
            auto made = Enemy(r.cell, r.level, battle::unit::kTypeEnemy, r.record->read_i32(0));
            made->set_dir(r.dir);
            return made;
        };
        // The candidate itself when it is free, else nothing.
        logic_services().find_placeable_cell_near =
            [this](stratum::cell_t cell, int32_t dir,
                   const info::unitinf_t*) -> std::optional<stratum::cell_t> {
            // Recorded before the blocked check, so failed searches are listed too. The release
            // test counts on this when it reads the last search of a replacement that found
            // nothing.
            searches.push_back({cell, dir});
            if (blocked.count({cell.x, cell.z}) != 0) return std::nullopt;
            return cell;
        };
    }

    // A target snapshot with its subject entry in a fresh order made by the player.
    struct Target {
        std::shared_ptr<act::action_t> order = std::make_shared<act::action_t>();
        std::unique_ptr<unit_snapshot_t> snapshot;
        // Points into order->subjects and is read after a replacement has added entries there, so
        // that container has to keep its elements in place while it grows.
        act::subject_t* subject = nullptr;
    };
    // Areas are written as the first cell and one past the last: a one-cell unit at (8, 8) covers
    // {{8, 8}, {9, 9}}.
    Target Replaced(const std::shared_ptr<unit_t>& unit, stratum::both_edge_t user_rect = {{0, 0}, {1, 1}}) {
        Target t;
        // Where the use began counts; where the user stands now does not.
        t.order->user.area_before = user_rect;
        // Were this spot used instead of the one before, the small release would start at the
        // candidate (10, 8), which is nearer to (18, 0), and not at the expected (10, 10).
        t.order->user.area_after = {{18, 0}, {19, 1}};
        t.snapshot = std::make_unique<unit_snapshot_t>(unit);
        t.subject = &t.order->subjects.emplace_back();
        t.subject->id = unit->id;
        // Nothing here works with the value itself; it is a mark that the split test looks for on
        // the subjects of the new units.
        t.subject->hit_level = 3;
        return t;
    }
    // The ids must already be in the unit table when this runs, since the request holds record
    // pointers and not ids. The passive is the one a release takes its sound from, and it may be
    // null.
    static std::unique_ptr<unit_request_t> Request(std::vector<int32_t> ids, double ratio = 1.0,
                                                   const info::passiveinf_t* passive = nullptr) {
        auto r = std::make_unique<unit_request_t>();
        for (const int32_t id : ids) r->records.push_back(find_unitinf(id));
        r->ratio = ratio;
        r->passive = passive;
        return r;
    }

    std::vector<spawn_request_t> spawns;
    std::vector<std::pair<stratum::cell_t, int32_t>> searches;
    std::set<std::pair<int32_t, int32_t>> blocked;
};

TEST_F(ReplacementTest, ASplitHalvesTheHpRoundingUpAndHandsTheOrderOver) {
    // Each new unit gets half of the former HP, rounded up: 7 / 2 = 3.5 gives 4, 8 / 2 gives 4,
    // and 0.3 / 2 = 0.15 gives 1, so nobody arrives with 0 HP. The two shares can add up to more
    // than there was, as 4 + 4 does for 7.
    for (const auto& [hp, share] :
         std::vector<std::pair<double, double>>{{7.0, 4.0}, {0.3, 1.0}, {8.0, 4.0}}) {
        auto enemy = Enemy({8, 8}, 4, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
        enemy->set_dir(1);
        enemy->grant_passive(0x24000031, 1);
        enemy->set_hp(hp, false);
        Target t = Replaced(enemy);
        t.snapshot->split_request = Request({kSmall, kLarge});
        // Both lists belong to the fixture and would still hold the previous round's requests,
        // which would break the count of two spawns and the look at the first search.
        spawns.clear();
        searches.clear();
        play_split_request(*t.order, *t.subject, *t.snapshot);

        ASSERT_EQ(spawns.size(), 2u) << hp;
        for (const spawn_request_t& s : spawns) {
            EXPECT_EQ(s.level, 4);
            EXPECT_EQ(s.dir, 1);
            EXPECT_TRUE(s.rank);
            EXPECT_FALSE(s.form);
            EXPECT_EQ(s.token, spawns[0].token);  // one token for the request
        }
        // Searched from the former origin, from the direction opposite the facing;
        // the replaced unit's own cell counted as free and its area came back.
        EXPECT_EQ(searches.at(0), (std::pair<stratum::cell_t, int32_t>{{8, 8}, 5}));
        EXPECT_EQ(enemy->area(), (stratum::both_edge_t{{8, 8}, {9, 9}}));
        ASSERT_EQ(t.order->subjects.size(), 3u);
        // Entry 0 is the replaced unit's own subject, so the new units begin at 1.
        for (size_t i = 1; i < 3; ++i) {
            const auto& made = system.units.at(t.order->subjects[i].id);
            EXPECT_DOUBLE_EQ(made->raw_hp(), share) << hp;
            EXPECT_EQ(t.order->subjects[i].hit_level, 3);
            EXPECT_TRUE(made->has_passive(0x24000031));  // the passive list was copied
        }
        // INT_MIN in the old unit's entry marks it as replaced. A replacement that fails leaves
        // the 0 the entry started with.
        EXPECT_EQ(t.subject->dead_value, INT_MIN);
        const auto erase = SubordersOf<act::erase_actors_t>(*t.order);
        ASSERT_EQ(erase.size(), 1u);
        EXPECT_EQ(erase[0]->unit_id, enemy->id);
        // The erase carries the same token as the spawns, which ties the old unit's going to the
        // new units' coming.
        EXPECT_EQ(erase[0]->token, spawns[0].token);
        EXPECT_EQ(SubordersOf<act::show_hp_t>(*t.order).size(), 2u);
        EXPECT_EQ(SubordersOf<act::actor_condition_so>(*t.order).size(), 2u);
        const auto logs = SubordersOf<act::show_log_t>(*t.order);
        ASSERT_EQ(logs.size(), 1u);
        // Each kind of replacement has its own line: T206 for a split, T215 for a transform and
        // T142 for a release.
        EXPECT_EQ(logs[0]->text.substr(0, 4), "T206");
        EXPECT_EQ(logs[0]->timing, 4);
        // The largest new unit has size 2: a shake of 0.5 and "sc165".
        const auto shake = SubordersOf<act::shake_so>(*t.order);
        ASSERT_EQ(shake.size(), 1u);
        EXPECT_DOUBLE_EQ(shake[0]->x, 0.5);
        const auto sound = SubordersOf<act::sound_so>(*t.order);
        ASSERT_EQ(sound.size(), 1u);
        EXPECT_EQ(sound[0]->name, "sc165");
        EXPECT_DOUBLE_EQ(sound[0]->volume, 1.0);
    }
}

TEST_F(ReplacementTest, AReplacementThatFindsNoCellLeavesTheUnitAndTheOrderAlone) {
    auto enemy = Enemy({8, 8});
    // The search handler only ever answers with the cell it was asked about, so blocking the
    // unit's own cell is enough to make all three kinds fail.
    blocked = {{8, 8}};
    for (int kind = 0; kind < 3; ++kind) {
        // A fresh order each round, so that anything one kind wrote would show under its own
        // number. All three requests are filled in every time, and kind picks the one that is
        // played.
        Target t = Replaced(enemy);
        t.snapshot->transform_request = std::make_unique<transform_request_t>(find_unitinf(kSmall));
        t.snapshot->split_request = Request({kSmall, kSmall});
        t.snapshot->release_request = Request({kSmall}, 0.5, btPassive.find(kReleasePassive));
        if (kind == 0) play_transform_request(*t.order, *t.subject, *t.snapshot);
        if (kind == 1) play_split_request(*t.order, *t.subject, *t.snapshot);
        if (kind == 2) play_release_request(*t.order, *t.subject, *t.snapshot);
        EXPECT_EQ(t.subject->dead_value, 0) << kind;
        EXPECT_TRUE(t.order->suborders.empty()) << kind;
        EXPECT_EQ(t.order->subjects.size(), 1u) << kind;
    }
    EXPECT_TRUE(spawns.empty());
    // The search has to come before the old unit is taken away. Otherwise a failed replacement
    // would leave the battle without the old unit and without a new one.
    EXPECT_TRUE(system.units.count(enemy->id));
}

TEST_F(ReplacementTest, ATransformKeepsTheHpAndShowsIt) {
    auto enemy = Enemy({8, 8});
    enemy->set_hp(12.0, false);
    Target t = Replaced(enemy);
    t.snapshot->transform_request = std::make_unique<transform_request_t>(find_unitinf(kHuge));
    play_transform_request(*t.order, *t.subject, *t.snapshot);
    ASSERT_EQ(spawns.size(), 1u);
    const auto& made = system.units.at(t.order->subjects.at(1).id);
    // The present HP is carried over unscaled: 12 stays 12 although the kHuge record has 90.
    EXPECT_DOUBLE_EQ(made->raw_hp(), 12.0);
    const auto show = SubordersOf<act::show_hp_t>(*t.order);
    ASSERT_EQ(show.size(), 1u);
    EXPECT_EQ(show[0]->unit_id, made->id);
    EXPECT_DOUBLE_EQ(show[0]->raw_hp, 12.0);
    EXPECT_EQ(show[0]->unit_flags, made->flags())
        << "the panel that follows is chosen by the new unit's kind";
    EXPECT_EQ(SubordersOf<act::show_log_t>(*t.order).at(0)->text.substr(0, 4), "T215");
    EXPECT_EQ(t.subject->dead_value, INT_MIN);
    // The new unit has size 3, yet a transform does not shake the screen as a split or a release
    // of a large unit does.
    EXPECT_TRUE(SubordersOf<act::shake_so>(*t.order).empty());
}

TEST_F(ReplacementTest, AReleaseStartsFromTheRatioAndPlaysItsSound) {
    // The expected HP values below are worked out from this 30, so a changed record shows up here
    // first and not as a wrong ratio.
    ASSERT_DOUBLE_EQ(Enemy({1, 1}, 1, battle::unit::kTypeEnemy, kSmall)->max_hp(), 30.0);
    // A release starts at max HP times ratio, but not below 1: 30 * 0.5 = 15, 30 * 0.01 = 0.3 is
    // raised to 1, and 30 * 1.0 = 30. The former unit's HP plays no part. A null sound means that
    // no sound may be written.
    struct Case {
        double ratio;
        int32_t passive;
        bool busy;
        double hp;
        const char* sound;
    } cases[] = {{0.5, kReleasePassive, false, 15.0, "sc007"},
                 {0.01, 0x24000050, true, 1.0, nullptr},
                 {1.0, kReleasePassive, false, 30.0, "sc007"}};
    for (const Case& c : cases) {
        auto enemy = Enemy({8, 8}, 1, battle::unit::kTypeEnemy, kLarge);
        enemy->size = 2;
        // Placed again after the size is set, so that the unit takes up 2 x 2 cells.
        enemy->place_at({8, 8});
        Target t = Replaced(enemy);
        t.snapshot->release_request = Request({kSmall}, c.ratio, btPassive.find(c.passive));
        std::vector<int32_t> shown_now;
        // Both handlers hold references to this pass's locals. That works because the release is
        // played within the same pass and the next one installs its own.
        logic_services().is_actor_busy = [&](int32_t) { return c.busy; };
        logic_services().show_unit_now = [&](int32_t id, const std::shared_ptr<int32_t>&) {
            shown_now.push_back(id);
        };
        spawns.clear();
        play_release_request(*t.order, *t.subject, *t.snapshot);
        ASSERT_EQ(spawns.size(), 1u);
        EXPECT_DOUBLE_EQ(system.units.at(t.order->subjects.at(1).id)->raw_hp(), c.hp) << c.ratio;
        EXPECT_EQ(t.subject->dead_value, INT_MIN);
        const auto shows = SubordersOf<act::shows_so>(*t.order);
        // The new unit is shown in one of two ways and not both: with a busy actor the old id and
        // the spawn token go into the order to be played later, otherwise show_unit_now is called
        // at once.
        if (c.busy) {
            ASSERT_EQ(shows.size(), 1u);
            EXPECT_EQ(shows[0]->entries.at(0), (std::pair{enemy->id, spawns[0].token}));
            EXPECT_EQ(shows[0]->value, -2);
            EXPECT_TRUE(shown_now.empty());
        } else {
            EXPECT_TRUE(shows.empty());
            EXPECT_EQ(shown_now, std::vector<int32_t>{enemy->id});
        }
        EXPECT_EQ(SubordersOf<act::show_log_t>(*t.order).at(0)->text.substr(0, 4), "T142");
        EXPECT_EQ(SubordersOf<act::shake_so>(*t.order).size(), 1u);  // the replaced unit has size 2
        const auto sound = SubordersOf<act::sound_so>(*t.order);
        if (c.sound == nullptr) {
            EXPECT_TRUE(sound.empty());
        } else {
            ASSERT_EQ(sound.size(), 1u);
            EXPECT_EQ(sound[0]->name, c.sound);
            EXPECT_DOUBLE_EQ(sound[0]->volume, 0.875);
        }
    }
    // The number is padded to three digits: 7 gives sc007 and 123 gives sc123.
    EXPECT_EQ(release_sound_name(123), "sc123");
}

TEST_F(ReplacementTest, ASmallReleaseStartsAtTheCandidateNearestTheFormerAreaThenTheUser) {
    // A 3-cell unit at (8, 8) releasing 1-cell units: nine candidates, the corners
    // touch the former area; the user stands to the lower right.
    auto enemy = Enemy({8, 8}, 1, battle::unit::kTypeEnemy, kHuge);
    enemy->size = 3;
    enemy->place_at({8, 8});
    Target t = Replaced(enemy, {{14, 12}, {15, 13}});
    t.snapshot->release_request = Request({kSmall, kSmall}, 1.0, nullptr);
    play_release_request(*t.order, *t.subject, *t.snapshot);
    ASSERT_EQ(searches.size(), 11u);  // nine candidates, then one search per record
    // The four corners tie on the first rule, so the user decides. From (10, 10) the user at (14,
    // 12) is 4 and 2 cells away, from (8, 8) it is 6 and 4.
    EXPECT_EQ(searches[9].first, (stratum::cell_t{10, 10}));
    // The second record is searched from the same start cell. The test's handler does not look at
    // who stands there, so it gives (10, 10) twice.
    EXPECT_EQ(searches[10].first, (stratum::cell_t{10, 10}));
    // Blocked candidates are skipped; with none left the former origin stays.
    searches.clear();
    for (int y = 8; y < 11; ++y)
        for (int x = 8; x < 11; ++x) blocked.insert({x, y});
    Target u = Replaced(enemy);
    u.snapshot->release_request = Request({kSmall}, 1.0, nullptr);
    play_release_request(*u.order, *u.subject, *u.snapshot);
    // The fallback cell is blocked as well, so this last search fails and the order stays empty.
    EXPECT_EQ(searches.back().first, (stratum::cell_t{8, 8}));
    EXPECT_TRUE(u.order->suborders.empty());
}

TEST_F(ReplacementTest, TheLastRankUnitTakesEveryHostileUnitIntoTheOrder) {
    auto player = Player();
    auto rank = Enemy({2, 2}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
    auto other = Enemy({3, 3});
    // Only this enemy carries something, which is why the drop list below names it and not the
    // rank unit.
    other->status().carried.push_back(data::item_t::make(kSmall, 0));
    int kind4 = 0;
    std::vector<int32_t> dropped, reported;
    logic_services().remove_kind4_objects_in_action = [&](act::action_t&) { ++kind4; };
    logic_services().drop_defeat_item_in_action = [&](act::action_t&, unit_t& u, const data::item_t& item,
                                                      double flight) {
        dropped.push_back(u.id);
        EXPECT_EQ(item.id, kSmall);
        EXPECT_DOUBLE_EQ(flight, 0.1);
    };
    act::action_t order;
    const vanish_report_t report = [&](unit_t& u) { reported.push_back(u.id); };
    rank->set_hp(1.0, false);
    clear_hostiles_into_order(order, report, *player);  // one rank unit stands at 1 HP
    EXPECT_EQ(kind4, 0);
    EXPECT_TRUE(order.suborders.empty());

    // A rank unit stands while it has at least 1 HP: 1.0 kept everything in place above, and 0.5
    // counts as fallen although it is more than zero.
    rank->set_hp(0.5, false);
    clear_hostiles_into_order(order, report, *player);
    EXPECT_EQ(kind4, 1);
    EXPECT_EQ(reported, (std::vector<int32_t>{rank->id, other->id}));
    EXPECT_EQ(dropped, std::vector<int32_t>{other->id});
    // The drop handler only takes notes, so it is clear_hostiles_into_order itself that has to
    // empty the list. An item left here could be dropped a second time.
    EXPECT_TRUE(other->status().carried.empty());
    ASSERT_EQ(order.rare().fallen_units.size(), 2u);
    EXPECT_EQ(order.rare().fallen_units.at(other->id).fell, INT_MIN);
    const auto gone = SubordersOf<act::dead_to_hide_like_so>(order);
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[1]->unit, other->id);
    EXPECT_EQ(gone[1]->race, 500);
    EXPECT_TRUE(gone[1]->animate);
}

// ---- through the executor ----

// Type 3: splits a target standing at x = 6, captures one at x = 8.
class ReplacingAction : public action_t {
public:
    using action_t::action_t;
    // The call only leaves a wish behind: a split request on the snapshot or a capture on the
    // subject. The executor's later steps carry it out. The target's x picks the path, so one
    // action serves both halves of the test.
    bool call(act::subject_t& subject, unit_snapshot_t& t, const target_list_t&) override {
        if (t.unit->left() == 6) {
            auto r = std::make_unique<unit_request_t>();
            r->records.push_back(find_unitinf(kSmall));
            t.split_request = std::move(r);
        } else if (t.unit->left() == 8) {
            subject.capture = 2;
        }
        return true;
    }
};

TEST_F(ReplacementTest, TheExecutorPlaysRequestsAndTheFallOfTheRankUnits) {
    Table("btSkill", 88, {SkillRecord({0x10000010, 3, 0, 0, 0, {}})});
    WriteUnits({BattleUnitRecord(kSmall, {30, 1, 1, 1})});
    install_action_maker(3,
                         [](act::action_t* o, unit_snapshot_t* u, skill_use_t* s, const info::skillinf_t* r,
                            const info::skillinf_t* l) -> std::unique_ptr<action_t> {
                             return std::make_unique<ReplacingAction>(o, u, s, r, l);
                         });
    auto player = Player({5, 5});
    auto split = Enemy({6, 5});
    split->set_hp(9.0, false);
    // The target is named directly, so the test does not depend on how a range is worked out. The
    // enemy's area is read at the moment of the use.
    logic_services().resolve_range = [&](const range_request_t&) {
        resolved_range_t range;
        range.groups = {{split->area(), {}, {split}}};
        return range;
    };
    act::order_list_t orders;
    skill_use_t use(find_skillinf_by_value(0x10000010), 0, {}, 0);
    execute_skill_use(orders, *player, use, nullptr, nullptr, 0);
    ASSERT_EQ(spawns.size(), 1u);
    const auto* order = dynamic_cast<act::action_t*>(orders.at(0).get());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(SubordersOf<act::erase_actors_t>(*order).size(), 1u);
    // One new unit still gets half and not everything: 9 / 2 = 4.5, rounded up to 5. The share
    // does not depend on how many units arrive.
    EXPECT_DOUBLE_EQ(system.units.at(order->subjects.at(1).id)->raw_hp(), 5.0);

    // Capturing the last rank unit takes the other hostile units away, and pays.
    WriteConfig({{24, 1.0}});
    // The counter starts at 100 and the capture adds the unit's take_amount of 40, hence the 140
    // below.
    data::set_ivalue(3, 100);
    auto rank = Enemy({8, 5}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
    rank->status().take_amount = 40;
    rank->status().take_amount_set = true;
    // The earlier handler would still name the split enemy, so it has to be replaced before the
    // second use.
    logic_services().resolve_range = [&](const range_request_t&) {
        resolved_range_t range;
        range.groups = {{rank->area(), {}, {rank}}};
        return range;
    };
    orders.clear();
    skill_use_t capture(find_skillinf_by_value(0x10000010), 0, {}, 0);
    execute_skill_use(orders, *player, capture, nullptr, nullptr, 0);
    EXPECT_EQ(data::get_ivalue(3), 140);
    EXPECT_FALSE(system.units.count(rank->id));
    // The captured unit has left the battle, and whoever remains must have no hostile flags.
    for (const auto& [id, u] : system.units) EXPECT_EQ(u->hostile_flags(), 0) << id;
    const auto* second = dynamic_cast<act::action_t*>(orders.at(0).get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SubordersOf<act::dead_to_hide_like_so>(*second).size(), 2u);  // the split enemy and its spawn
    // The makers are shared by the whole program, so the one for type 3 must not stay behind for
    // other tests.
    reset_action_makers();
}

}  // namespace replacement_test
}  // namespace quenlow::battle_testing
