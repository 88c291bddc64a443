// The order in which the companions and the enemies take their turns in a stage.
#include "battle/act_build/turn_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "battle/act_build/install.h"
#include "battle/base/system.h"
#include "battle/base/turn_marks.h"
#include "battle/logic/turn_step.h"
#include "battle/screen/screen_services.h"
#include "tests/battle/act_build/turn_order_recorded.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace turn_order_test {

namespace ab = battle::act_build;
using battle::unit::unit_t;
using stratum::cell_t;

class TurnOrderTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits({BattleUnitRecord(501, {80, 10, 10, 10}, 0, 2)});  // turn priority 2
        player = Player({5, 5});
    }
    std::vector<int32_t> Sorted(std::vector<std::shared_ptr<unit_t>> list, bool enemies) {
        ab::sort_to_act_list(list, enemies, *player, -1);
        std::vector<int32_t> ids;
        for (const auto& u : list) ids.push_back(u->id);
        return ids;
    }
    std::shared_ptr<unit_t> At(cell_t cell, int32_t dir, uint32_t flags = battle::unit::kTypeEnemy,
                               int32_t record = 500) {
        auto e = Enemy(cell, 1, flags, record);
        e->set_dir(dir);
        return e;
    }
    // Five enemies in a row, the first made slow (an extra action then skips its
    // turn), the second not; after the second NPC turn the two share a new AI record
    // holding an extra action. Every NPC acts once, `on_turn` seeing it first; the
    // enemies keep their order from run to run.
    std::pair<std::shared_ptr<unit_t>, std::shared_ptr<unit_t>> ShareARecordAfterTheSecondTurn(
        std::function<void(unit_t&)> on_turn) {
        constexpr int32_t kSlow = 0x24000312;  // the second speed state: an extra action skips
        Table("btPassive", 48, {Passive(kSlow, 28, {0})});
        const auto slow = At({3, 1}, 0), fast = At({1, 1}, 0);
        At({5, 1}, 0), At({8, 2}, 0), At({10, 8}, 0);
        slow->grant_passive(kSlow, 1.0);
        namespace logic = battle::logic;
        logic::turn_services().act_in_stage = [slow, fast, on_turn, acts = 0](
                                                  battle::act::order_list_t& orders, unit_t& u, int32_t,
                                                  int32_t, bool, bool, bool, battle::act::action_t*) mutable {
            on_turn(u);
            if (++acts == 2) {  // after a read has taken the turn start's marks
                const auto shared = std::make_shared<battle::logic::ai_t>();
                fast->set_ai(shared);
                slow->set_ai(shared);
                shared->set_extra_action(-1);
            }
            orders.push_back(std::make_shared<battle::act::log_t>());
            return logic::npc_turn_result_t{1, false};
        };
        logic::turn_services().sort_to_act_list = ab::sort_to_act_list;
        logic::turn_services().make_to_act_memory = [] {
            return std::make_unique<ab::enemy_to_act_memory_t>();
        };
        return {slow, fast};
    }
    // Every walk of the kept order is checked against a fresh listing; `checks` counts them.
    static void CheckEveryKeptWalk(int32_t& checks) {
        battle::logic::turn_services().check_kept_order = [&checks](const std::vector<unit_t*>& kept,
                                                                    const std::vector<unit_t*>& fresh) {
            ++checks;
            EXPECT_EQ(kept, fresh);
        };
    }
    std::shared_ptr<unit_t> Member(cell_t cell, bool mark, uint32_t rank) {
        auto v = Valet(cell);
        system.companions.insert({{mark, rank}, v});
        return v;
    }

    // A 48-cell floor with the player amid it and twenty enemies on two rings around
    // it, none next to another: squared distances 325 and 65 from the player, south
    // of it, their mirror cells north of it free; two companions.
    void Rings() {
        WriteUnits({BattleUnitRecord(501, {80, 10, 10, 10}, 0, 2)});
        stratum::grid_width = 48;
        stratum::grid_height = 48;
        stratum::grid_cell_count = 48 * 48;
        player->set_area({{24, 24}, {25, 25}});
        for (const auto& [p, q] : {std::pair{1, 18}, {6, 17}, {10, 15}, {1, 8}, {4, 7}})
            for (const int32_t sx : {-1, 1}) {
                enemies.push_back(At({24 + sx * p, 24 + q}, static_cast<int32_t>(enemies.size()) % 8));
                enemies.push_back(At({24 + sx * q, 24 + p}, static_cast<int32_t>(enemies.size()) % 8));
            }
        members = {Member({31, 40}, false, 1), Member({9, 15}, false, 2)};
    }
    static void Step(unit_t& u, int32_t dx, int32_t dz) {
        u.place_at({std::clamp(u.area().begin.x + dx, 0, 46), std::clamp(u.area().begin.z + dz, 0, 46)});
    }
    // One writer of what the to-act list reads.
    struct Writer {
        const char* name;
        std::function<void(unit_t& enemy)> write;
    };

    std::shared_ptr<battle::unit::player_unit_t> player;
    std::vector<std::shared_ptr<unit_t>> enemies;
    std::vector<std::shared_ptr<unit_t>> members;
};

// Each row: two enemies made in this order (so id order is the made order) and
// whether the second is expected to go first.
TEST_F(TurnOrderTest, EnemiesGoBySideThenPriorityThenFacingThenDistance) {
    struct Row {
        const char* name;
        cell_t a_cell;
        int32_t a_dir;
        uint32_t a_flags;
        int32_t a_record;
        cell_t b_cell;
        int32_t b_dir;
        bool b_first;
    };
    constexpr uint32_t kRank = battle::unit::kTypeRankEnemy;
    constexpr uint32_t kPlain = battle::unit::kTypeEnemy;
    const Row rows[] = {
        {"side bit 0 first", {9, 9}, 3, kRank, 500, {15, 15}, 3, true},
        {"smaller priority first", {6, 6}, 3, kPlain, 501, {15, 15}, 3, true},
        {"facing north: smaller row first", {10, 11}, 0, kPlain, 500, {10, 10}, 0, true},
        {"facing east: greater column first", {11, 10}, 2, kPlain, 500, {10, 10}, 2, false},
        {"facing south: greater row first", {10, 10}, 4, kPlain, 500, {10, 11}, 4, true},
        {"facing west: smaller column first", {10, 10}, 6, kPlain, 500, {11, 10}, 6, false},
        {"side by side facing north: equal", {10, 10}, 0, kPlain, 500, {11, 10}, 0, false},
        {"diagonal facing: nearer first", {8, 8}, 1, kPlain, 500, {7, 7}, 1, true},
        {"apart: nearer first", {15, 15}, 0, kPlain, 500, {8, 8}, 0, true},
        {"apart: farther second", {8, 8}, 0, kPlain, 500, {15, 15}, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto a = At(r.a_cell, r.a_dir, r.a_flags, r.a_record);
        auto b = At(r.b_cell, r.b_dir);
        const std::vector<int32_t> expected =
            r.b_first ? std::vector<int32_t>{b->id, a->id} : std::vector<int32_t>{a->id, b->id};
        EXPECT_EQ(Sorted({a, b}, true), expected);
        system.units.erase(a->id);
        system.units.erase(b->id);
    }
}

// Two enemies of two by two cells, one row edge against the other, go by their facing
// as touching units do, not by their distance from the player (at 5, 5).
TEST_F(TurnOrderTest, LargeEnemiesTouchingOnARowEdgeGoByTheirFacing) {
    const struct {
        const char* name;
        cell_t a_cell, b_cell;
        int32_t dir;
    } rows[] = {
        {"facing south: the lower one first", {10, 10}, {10, 12}, 4},
        {"facing north: the upper one first", {10, 2}, {10, 0}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto a = At(r.a_cell, r.dir);
        auto b = At(r.b_cell, r.dir);
        for (const auto& e : {a, b}) {
            const cell_t at = e->area().begin;
            e->set_area({at, {at.x + 2, at.z + 2}});
        }
        EXPECT_EQ(Sorted({a, b}, true), (std::vector<int32_t>{b->id, a->id}));
        system.units.erase(a->id);
        system.units.erase(b->id);
    }
}

TEST_F(TurnOrderTest, EqualDistancesGoByTheNearestCompanion) {
    auto a = At({5, 10}, 0);
    auto b = At({10, 5}, 0);
    Member({12, 5}, false, 0);
    EXPECT_EQ(Sorted({a, b}, true), (std::vector<int32_t>{b->id, a->id}));
}

TEST_F(TurnOrderTest, CompanionsOnASharedCellGoFirstThenByPartyOrder) {
    auto ranked_last = Member({7, 7}, false, 9);
    auto marked = Member({8, 7}, true, 0);
    auto unlisted = Valet({9, 7});
    auto ranked_first = Member({10, 7}, false, 2);
    EXPECT_EQ(Sorted({ranked_last, marked, unlisted, ranked_first}, false),
              (std::vector<int32_t>{ranked_first->id, ranked_last->id, unlisted->id, marked->id}));

    // A companion on the player's cell, and two sharing a cell, come first.
    auto on_player = Member({5, 5}, true, 5);
    auto pair_a = Member({12, 12}, true, 7);
    auto pair_b = Member({12, 12}, true, 6);
    EXPECT_EQ(Sorted({ranked_first, pair_a, on_player, pair_b}, false),
              (std::vector<int32_t>{on_player->id, pair_b->id, pair_a->id, ranked_first->id}));
}

// The game's start-up gives the turn step its order and its reaction aim, and the
// screen its player turns.
TEST_F(TurnOrderTest, TheInstallerFillsTheTurnStepsAndTheScreensSlots) {
    const battle::screen_services_t saved_screen = battle::screen_services();
    ab::install_act_build();
    auto& turn = battle::logic::turn_services();
    ASSERT_TRUE(turn.sort_to_act_list);
    EXPECT_TRUE(turn.skill_reaches_unit && turn.skill_allowed_by_passives);
    EXPECT_TRUE(battle::screen_services().player_attack_turn &&
                battle::screen_services().player_command_turn);
    auto far = At({15, 15}, 0);
    auto near = At({7, 7}, 0);
    std::vector<std::shared_ptr<unit_t>> list{far, near};
    turn.sort_to_act_list(list, true, *player, -1);
    EXPECT_EQ(list.front(), near);
    turn = {};
    battle::screen_services() = saved_screen;
}

// 256 units placed from a fixed seed, on a crowded floor (many adjacent pairs, so
// the facing rule cuts across the distance rule) and on a spread one (none
// adjacent): each list's order is the one recorded from the game before its sort
// was rewritten, as positions in the made order.
TEST_F(TurnOrderTest, ASeededTurnOf256UnitsKeepsItsRecordedOrder) {
    WriteUnits(
        {BattleUnitRecord(501, {80, 10, 10, 10}, 0, 2), BattleUnitRecord(502, {80, 10, 10, 10}, 0, 3)});
    stratum::grid_width = 64;
    stratum::grid_height = 64;
    stratum::grid_cell_count = 64 * 64;
    struct Layout {
        const char* name;
        bool crowded;
        const std::vector<int32_t>* enemies;
        const std::vector<int32_t>* valets;
    };
    const Layout layouts[] = {{"crowded", true, &kCrowdedEnemyOrder, &kCrowdedValetOrder},
                              {"spread", false, &kSpreadEnemyOrder, &kSpreadValetOrder}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::mt19937 draw(81);  // raw draws only: the same numbers in every library
        const auto below = [&draw](uint32_t n) { return static_cast<int32_t>(draw() % n); };
        const auto cell = [&](int32_t i) -> cell_t {
            if (layout.crowded) return {below(40), below(40)};
            return {1 + 4 * (i % 16), 1 + 4 * (i / 16)};
        };
        std::vector<std::shared_ptr<unit_t>> enemies, valets;
        std::map<const unit_t*, int32_t> made;
        for (int32_t i = 0; i < 224; ++i) {
            const int32_t kind = below(8);
            const uint32_t flags = below(4) == 0 ? battle::unit::kTypeRankEnemy : battle::unit::kTypeEnemy;
            auto e = At(cell(i), below(8), flags, kind < 6 ? 500 : kind == 6 ? 501 : 502);
            made[e.get()] = i;
            enemies.push_back(e);
        }
        for (int32_t i = 224; i < 256; ++i) {
            const cell_t c = below(4) == 0 ? cell_t{5, 5} : cell(i);
            auto v = below(5) == 0 ? Valet(c) : Member(c, below(3) == 0, static_cast<uint32_t>(below(12)));
            made[v.get()] = i;
            valets.push_back(v);
        }
        const auto order = [&](std::vector<std::shared_ptr<unit_t>> list, bool of_enemies) {
            ab::sort_to_act_list(list, of_enemies, *player, -1);
            std::vector<int32_t> positions;
            for (const auto& u : list) positions.push_back(made[u.get()]);
            return positions;
        };
        EXPECT_EQ(order(enemies, true), *layout.enemies);
        EXPECT_EQ(order(valets, false), *layout.valets);
        for (const auto& [unit, position] : made) system.units.erase(unit->id);
        system.companions.clear();
    }
}

// The to-act list kept across a turn's runs of a stage answers every run as a fresh
// sort of that run's candidates would, whatever changed in between: each row is one
// writer of what the order reads. The enemies stand on two rings around the player,
// none next to another, so that their order is decided by the nearest companion and
// most runs take the kept answer; a step next to another enemy brings in the rule
// of adjacent pairs.
TEST_F(TurnOrderTest, TheKeptListAnswersEachRunAsAFreshSortWhateverChanged) {
    Rings();
    std::vector<std::shared_ptr<unit_t>> left;  // enemies out of the list for now

    std::mt19937 draw(23);  // raw draws only: the same numbers in every library
    const auto below = [&draw](size_t n) { return static_cast<size_t>(draw() % n); };
    const Writer writers[] = {
        {"nothing", [](unit_t&) {}},
        {"an enemy acts and leaves the list",
         [&](unit_t& e) {
             std::erase_if(enemies, [&](const auto& u) {
                 if (u.get() != &e) return false;
                 left.push_back(u);
                 return true;
             });
         }},
        {"an enemy that left comes back",
         [&](unit_t&) {
             if (left.empty()) return;
             enemies.push_back(left.back());
             left.pop_back();
         }},
        {"an enemy steps", [&](unit_t& e) { Step(e, static_cast<int32_t>(below(3)) - 1, 1); }},
        {"an enemy steps round the ring", [&](unit_t& e) { Step(e, 0, 48 - 2 * e.area().begin.z); }},
        {"an enemy steps next to another",
         [&](unit_t& e) {
             const unit_t& other = *enemies[below(enemies.size())];
             e.set_area(other.area());
             Step(e, 1, 0);
         }},
        {"an enemy turns", [&](unit_t& e) { e.set_dir((e.dir() + 1) % 8); }},
        {"an enemy changes side",
         [](unit_t& e) {
             e.set_flags(e.flags() ^ (battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy));
         }},
        {"an enemy changes kind",
         [&](unit_t& e) { e.set_data(UnitInfo(e.data() == UnitInfo(500) ? 501 : 500), false); }},
        {"the player steps", [&](unit_t&) { Step(*player, 1, static_cast<int32_t>(below(3)) - 1); }},
        {"a companion steps",
         [&](unit_t&) {
             Step(*members[below(members.size())], static_cast<int32_t>(below(5)) - 2,
                  static_cast<int32_t>(below(5)) - 2);
         }},
        {"a companion leaves the party",
         [&](unit_t&) {
             if (members.size() > 1) {
                 system.units.erase(members.back()->id);
                 members.pop_back();
             }
         }},
        {"an enemy arrives",
         [&](unit_t&) {
             enemies.push_back(At({44, 2 + static_cast<int32_t>(below(40))}, 0));
         }},
    };
    ab::enemy_to_act_memory_t kept;
    for (int32_t run = 0; run < 400 && enemies.size() >= 2; ++run) {
        // First most of the enemies act one by one, so that the kept list goes on
        // with the greater part of its units gone; then anything happens.
        const Writer& writer = writers[run < 26 ? run % 2 : below(std::size(writers))];
        SCOPED_TRACE(std::string("run ") + std::to_string(run) + ": " + writer.name);
        writer.write(*enemies[below(enemies.size())]);
        std::vector<std::shared_ptr<unit_t>> candidates = enemies;
        std::sort(candidates.begin(), candidates.end(),
                  [](const auto& a, const auto& b) { return a->id < b->id; });
        std::vector<std::shared_ptr<unit_t>> fresh = candidates;
        ab::sort_to_act_list(fresh, true, *player, -1);
        std::vector<unit_t*> listed;
        for (const auto& c : candidates) listed.push_back(c.get());
        kept.order(listed, true, *player, -1);
        std::vector<unit_t*> fresh_listed;
        for (const auto& c : fresh) fresh_listed.push_back(c.get());
        ASSERT_EQ(listed, fresh_listed);
    }
}

// Every run of a turn that walks the kept order after handing it only the marked
// units lists what a fresh listing would: every unit read again, sorted afresh. The
// NPCs' turns write what the list reads, of any unit, each through its own writer;
// the enemies stand on the rings of the test above, so most runs walk the kept
// order.
TEST_F(TurnOrderTest, EveryRunWalksTheKeptOrderAsAFreshListingWhateverTheTurnsWrote) {
    constexpr int32_t kSlow = 0x24000312;  // the second speed state: an extra action skips
    Table("btPassive", 48, {Passive(kSlow, 28, {0})});
    Rings();
    std::mt19937 draw(29);  // raw draws only: the same numbers in every library
    const auto below = [&draw](size_t n) { return static_cast<size_t>(draw() % n); };
    const Writer writers[] = {
        {"nothing", [](unit_t&) {}},
        {"an enemy steps", [&](unit_t& e) { Step(e, static_cast<int32_t>(below(3)) - 1, 1); }},
        {"an enemy steps next to another",
         [&](unit_t& e) {
             e.set_area(enemies[below(enemies.size())]->area());
             Step(e, 1, 0);
         }},
        {"an enemy turns", [&](unit_t& e) { e.set_dir((e.dir() + 1) % 8); }},
        {"an enemy faces the way of one next to it",
         [&](unit_t& e) {
             for (const auto& other : enemies)
                 if (other.get() != &e && std::abs(other->area().begin.x - e.area().begin.x) <= 1 &&
                     std::abs(other->area().begin.z - e.area().begin.z) <= 1)
                     e.set_dir(other->dir());
         }},
        {"an enemy changes side",
         [](unit_t& e) {
             e.set_flags(e.flags() ^ (battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy));
         }},
        {"an enemy changes kind",
         [&](unit_t& e) { e.set_data(UnitInfo(e.data() == UnitInfo(500) ? 501 : 500), false); }},
        {"an enemy is done", [](unit_t& e) { e.ai_record().set_turn_done(1); }},
        {"an enemy passes", [](unit_t& e) { e.ai_record().set_turn_skip_a(1); }},
        {"an enemy is left out", [](unit_t& e) { e.ai_record().set_excluded(1); }},
        {"an enemy's turn bytes are reset", [](unit_t& e) { e.ai_record().reset(); }},
        {"an enemy gets a fresh AI record",
         [](unit_t& e) { e.set_ai(std::make_shared<battle::logic::ai_t>()); }},
        {"an enemy takes another's AI record",
         [&](unit_t& e) { e.set_ai(enemies[below(enemies.size())]->get_ai()); }},
        {"a slow enemy waits a turn", [](unit_t& e) { e.ai_record().set_extra_action(-1); }},
        {"an enemy slows", [](unit_t& e) { e.grant_passive(kSlow, 1.0); }},
        {"an enemy's slowness ends", [](unit_t& e) { e.remove_passive(kSlow); }},
        {"the player steps", [&](unit_t&) { Step(*player, 1, static_cast<int32_t>(below(3)) - 1); }},
        {"a companion steps",
         [&](unit_t&) {
             Step(*members[below(members.size())], static_cast<int32_t>(below(5)) - 2,
                  static_cast<int32_t>(below(5)) - 2);
         }},
        {"an enemy arrives",
         [&](unit_t&) {
             enemies.push_back(At({44, 2 + static_cast<int32_t>(below(40))}, 0));
         }},
        {"an enemy leaves",
         [&](unit_t& e) {
             if (enemies.size() <= 4) return;
             system.units.erase(e.id);
             std::erase_if(enemies, [&](const auto& u) { return u.get() == &e; });
         }},
    };
    std::string last_write;
    namespace logic = battle::logic;
    logic::turn_services().act_in_stage = [&](battle::act::order_list_t& orders, unit_t&, int32_t, int32_t,
                                              bool, bool, bool, battle::act::action_t*) {
        // The write falls on any enemy, the acting one or another; often on one of a
        // few, so that writes meet (a slow enemy gains an extra action, then its
        // slowness ends; an enemy next to another turns).
        const Writer& writer = writers[below(std::size(writers))];
        last_write = writer.name;
        writer.write(*enemies[below(2) == 0 ? below(3) : below(enemies.size())]);
        if (below(2) == 0) orders.push_back(std::make_shared<battle::act::log_t>());
        return logic::npc_turn_result_t{static_cast<int32_t>(below(4)) - 1, false};
    };
    logic::turn_services().sort_to_act_list = ab::sort_to_act_list;
    logic::turn_services().make_to_act_memory = [] { return std::make_unique<ab::enemy_to_act_memory_t>(); };
    int32_t walks = 0;
    logic::turn_services().check_kept_order = [&](const std::vector<unit_t*>& kept,
                                                  const std::vector<unit_t*>& fresh) {
        SCOPED_TRACE(last_write);
        ++walks;
        ASSERT_EQ(kept, fresh);
    };
    for (int32_t turn = 0; turn < 150; ++turn) {
        SCOPED_TRACE(turn);
        for (const auto& [id, u] : system.units)
            if (u != player) u->ai_record().reset();
        system.valet_turn_start_due = system.enemy_turn_start_due = 1;
        logic::battle_turn_step(*player, nullptr, false, turn % 3 == 2);
    }
    logic::turn_services() = {};
    EXPECT_GT(walks, 200);
}

// What the to-act list reads of a unit is written through setters that mark the
// unit. Four enemies in a row below the player go nearest first; when the first has
// acted, one left out by its AI record stands to act once a new record replaces it,
// and one whose new data record has turn priority 0 goes before the rest.
TEST_F(TurnOrderTest, ALaterWriteThroughASetterReordersTheTurn) {
    WriteUnits(
        {BattleUnitRecord(501, {80, 10, 10, 10}, 0, 2), BattleUnitRecord(502, {80, 10, 10, 10}, 0, 0)});
    const auto a = At({1, 1}, 0), b = At({3, 1}, 0), c = At({5, 1}, 0), d = At({7, 1}, 0);
    b->ai_record().set_excluded(1);
    namespace logic = battle::logic;
    std::vector<int32_t> acted;
    logic::turn_services().act_in_stage = [&](battle::act::order_list_t& orders, unit_t& u, int32_t, int32_t,
                                              bool, bool, bool, battle::act::action_t*) {
        acted.push_back(u.id);
        if (acted.size() == 1) {
            b->set_ai(std::make_shared<logic::ai_t>());  // no longer left out
            d->set_data(UnitInfo(502), false);           // turn priority 0: before the others
        }
        orders.push_back(std::make_shared<battle::act::log_t>());
        return logic::npc_turn_result_t{1, false};
    };
    logic::turn_services().sort_to_act_list = ab::sort_to_act_list;
    logic::turn_services().make_to_act_memory = [] { return std::make_unique<ab::enemy_to_act_memory_t>(); };
    system.valet_turn_start_due = system.enemy_turn_start_due = 0;
    logic::battle_turn_step(*player, nullptr, false, false);
    logic::turn_services() = {};
    EXPECT_EQ(acted, (std::vector<int32_t>{c->id, d->id, b->id, a->id}));
}

// Units may share one AI record, and reading a unit's extra action resets it when the
// unit is not slow: a run reads the marked units in map order, as a whole listing
// does, so a slow unit before its fast sharer still finds the record unread and
// waits. Here the fast one is marked first: it takes the new record first.
TEST_F(TurnOrderTest, UnitsSharingAnAIRecordAreReadInMapOrder) {
    namespace logic = battle::logic;
    int32_t acts = 0, checks = 0;
    const auto [slow, fast] = ShareARecordAfterTheSecondTurn([&](unit_t&) { ++acts; });
    CheckEveryKeptWalk(checks);
    system.valet_turn_start_due = system.enemy_turn_start_due = 0;
    logic::battle_turn_step(*player, nullptr, false, false);
    logic::turn_services() = {};
    EXPECT_EQ(acts, 5);
    EXPECT_GT(checks, 0);
    EXPECT_EQ(fast->ai_record().extra_action(), 0);
    EXPECT_EQ(slow->get_ai(), fast->get_ai());
}

// The check of the kept order lists every unit afresh, as a run reads them, but on
// a copy of what the run found: it writes no record. The turn then runs as it runs
// without the check, and no record is marked as changed by it (a mark makes the
// next run read the record's units again).
TEST_F(TurnOrderTest, CheckingTheKeptOrderWritesNoRecord) {
    namespace logic = battle::logic;
    struct outcome_t {
        std::vector<int32_t> acted;  // by place of creation
        size_t record_marks = 0;
        int32_t fast_extra = 0;
        bool operator==(const outcome_t&) const = default;
    };
    const auto run = [&](bool check) {
        erase_if(system.units, [&](const auto& entry) { return entry.second != player; });
        outcome_t out;
        auto reader = battle::turn_marks().open();
        const auto take = [&] {
            battle::turn_marks().take(
                reader, [](int32_t) {}, [&](const void*) { ++out.record_marks; });
        };
        int32_t first = 0;
        const auto [slow, fast] = ShareARecordAfterTheSecondTurn([&](unit_t& u) {
            take();
            out.acted.push_back(u.id - first);
        });
        first = slow->id;
        int32_t checks = 0;
        if (check) {
            CheckEveryKeptWalk(checks);
        }
        system.valet_turn_start_due = system.enemy_turn_start_due = 0;
        logic::battle_turn_step(*player, nullptr, false, false);
        take();
        battle::turn_marks().close();
        logic::turn_services() = {};
        EXPECT_EQ(checks > 0, check);
        out.fast_extra = fast->ai_record().extra_action();
        return out;
    };
    const outcome_t unchecked = run(false);
    const outcome_t checked = run(true);
    EXPECT_EQ(checked.acted, unchecked.acted);
    EXPECT_EQ(checked.record_marks, unchecked.record_marks);
    EXPECT_EQ(checked.fast_extra, 0);
    EXPECT_TRUE(checked == unchecked);
}

}  // namespace turn_order_test
}  // namespace quenlow::battle_testing
