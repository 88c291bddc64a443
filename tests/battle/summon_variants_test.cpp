// The call family's variants through the factory and the executor on a drawn
// floor: the party ambush with its kinds, rings and levels, the "deliverable" lists
// over successive uses, the ring summon's order, refill and wish, the crowd summon
// up to its limit, and the bomb throw nearest first; and their usability tests.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>

#include "battle/actions/call_variant_services.h"
#include "battle/actions/call_variants.h"
#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/suborder_records.h"
#include "battle/system/battle_service_install.h"
#include "battle/unit/create.h"
#include "data/battle_params.h"
#include "data/run_state.h"
#include "olib/tagged_writer.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace summon_variants_test {

namespace act = battle::act;
namespace actions = battle::actions;

constexpr int32_t kSkill = 0x10000010;
constexpr int32_t kSecond = 0x10000011;
constexpr int32_t kNoLimit = 0x7FFFFFFF;
constexpr int32_t kInert = 0x00020000;  // byte 70, bit 0x02

class SummonVariantsTest : public BelongingsTest {
protected:
    void TearDown() override {
        btparam_reset(nullptr);
        actions::call_variant_services() = {};
        battle::summon_forbidden = 0;
        BelongingsTest::TearDown();
    }
    // A 20 x 20 floor of one room inside a wall; the player at (10, 10), an enemy
    // at (15, 15); enemies come from the fake spawner.
    void Begin(const std::vector<std::string>& skills, std::vector<std::string> units = {}) {
        Table("btSkill", 88, skills);
        units.push_back(BattleUnitRecord(7, {10, 1, 1, 1}));
        units.push_back(BattleUnitRecord(8, {10, 1, 1, 1}));
        units.push_back(BattleUnitRecord(9, {10, 1, 1, 1}));
        units.push_back(BattleUnitRecord(30, {10, 1, 1, 1}, kInert));
        WriteUnits(std::move(units));
        std::vector<std::string> rows(20, "#111111111111111111#");
        rows.front() = rows.back() = std::string(20, '#');
        DrawFloor(rows);
        battle::install_summon_services();
        auto& v = actions::call_variant_services();
        v.spawn_enemy = [this](const actions::enemy_request_t& r) -> std::shared_ptr<battle::unit::unit_t> {
            requests.push_back(r);
            if (refuse) return nullptr;
            auto e = battle::unit::create_enemy(system, r.record, r.cell, r.dir, battle::unit::kTypeEnemy,
                                                r.level == INT_MIN ? 1 : r.level);
            system.units.insert_or_assign(e->id, e);
            return e;
        };
        v.draw_race = [this] { return race; };
        v.floor_enemy_kinds = [this] { return floor_kinds; };
        v.room_cells = [this] { return room; };
        player = Player({10, 10});
        enemy = Enemy({15, 15});
        aimed = {player};
    }
    // "deliverable" of the skill: an array of objects {weight: kinds}.
    void Deliverable(const std::vector<std::vector<int32_t>>& elements, bool malformed = false) {
        tagged_writer_t root = tagged_writer_t::open_root_object();
        for (const int32_t id : {kSkill, kSecond}) {
            root.put_string(std::to_string(id));
            tagged_writer_t o = root.open_child_object();
            o.put_string("deliverable");
            if (malformed) {
                o.put_int32(7);
            } else {
                tagged_writer_t a = o.open_child_array();
                for (const auto& kinds : elements) {
                    tagged_writer_t element = a.open_child_object();
                    element.put_string("1");
                    if (kinds.size() == 1) {
                        element.put_int32(kinds[0]);
                    } else {
                        tagged_writer_t ids = element.open_child_array();
                        for (int32_t kind : kinds) ids.put_int32(kind);
                    }
                }
            }
        }
        WriteData("btParam", root.close_scope());
        btparam_reset(nullptr);
    }
    std::vector<int32_t> Kinds(size_t from = 0) const {
        std::vector<int32_t> out;
        for (size_t i = from; i < requests.size(); ++i) out.push_back(requests[i].record->game_id());
        return out;
    }
    static int32_t Chebyshev(stratum::cell_t a, stratum::cell_t b) {
        return std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
    std::vector<actions::enemy_request_t> requests;
    bool refuse = false;
    int32_t race = 0;
    std::vector<float> floor_kinds;
    std::vector<int32_t> room;
};

// ---- the party ambush ----

TEST_F(SummonVariantsTest, AmbushFillsBothRingsAroundTheParty) {
    // Sixteen enemies around a lone player at distance 2: every cell of both rings,
    // each facing the player, none of them acting this turn.
    Begin({ActionRecord(kSkill, 41, {7, 3, 16, kNoLimit, 2}, {1.0f})});
    act::action_t* order = Use(*enemy, kSkill);
    ASSERT_EQ(requests.size(), 16u);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const actions::enemy_request_t& r : requests) {
        EXPECT_EQ(r.record->game_id(), 7);
        EXPECT_EQ(r.level, 3);
        EXPECT_EQ(r.level_mode, 1);
        EXPECT_TRUE(r.silent);
        const int32_t dx = r.cell.x - 10, dz = r.cell.z - 10;
        const int32_t d = Chebyshev(r.cell, {10, 10});
        EXPECT_TRUE(d == 2 || d == 3);
        EXPECT_TRUE((dx == 0 || std::abs(dx) == d) && (dz == 0 || std::abs(dz) == d));
        // Facing back along the ray to the player.
        const stratum::cell_t back = stratum::direction_offset(r.dir);
        EXPECT_EQ(back.x * d, -dx);
        EXPECT_EQ(back.z * d, -dz);
        cells.insert({r.cell.x, r.cell.z});
    }
    EXPECT_EQ(cells.size(), 16u);
    EXPECT_EQ(enemy->get_ai()->summon_count, 1u);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(SubordersOf<act::add_actor_t>(*order).size(), 16u);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{114});
    const auto first = system.units.find(SubordersOf<act::add_actor_t>(*order)[0]->unit_id)->second;
    EXPECT_EQ(first->get_ai()->turn_done(), 1);
}

TEST_F(SummonVariantsTest, AmbushLevelsFollowTheBaseTheFloorAndTheFactor) {
    struct Case {
        int32_t base, floor;
        float factor;
        int32_t level;
    } cases[] = {
        {3, 40, 1.0f, 3},    // a level of its own
        {0, 10, kNaN, 10},   // the floor's level, no factor
        {-2, 10, 1.5f, 12},  // below the floor, scaled and rounded half to even
        {50, 0, 3.0f, 99},   // capped
        {0, 0, 1.0f, 1},     // at least 1
    };
    std::vector<std::string> records;
    for (size_t i = 0; i < std::size(cases); ++i)
        records.push_back(ActionRecord(kSkill + static_cast<int32_t>(i), 41,
                                       {7, cases[i].base, 1, kNoLimit, 1}, {cases[i].factor}));
    Begin(records);
    for (size_t i = 0; i < std::size(cases); ++i) {
        battle::logic::logic_services().floor_level = [&, i] { return cases[i].floor; };
        requests.clear();
        Use(*enemy, kSkill + static_cast<int32_t>(i));
        ASSERT_EQ(requests.size(), 1u) << i;
        EXPECT_EQ(requests[0].level, cases[i].level) << i;
    }
}

TEST_F(SummonVariantsTest, DeliverableListsServeSuccessiveUsesAndPicks) {
    Begin({ActionRecord(kSkill, 41, {-1, 1, 2, kNoLimit, 1}, {1.0f}),
           ActionRecord(kSecond, 41, {-2, 1, 3, kNoLimit, 1}, {1.0f})});
    Deliverable({{7}, {8, 9}});
    // Index 0 first, then the last element for every later use.
    Use(*enemy, kSkill);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{7, 7}));
    for (int use = 0; use < 3; ++use) {
        const size_t from = requests.size();
        Use(*enemy, kSkill);
        for (int32_t kind : Kinds(from)) EXPECT_TRUE(kind == 8 || kind == 9);
        EXPECT_EQ(requests.size(), from + 2);
    }
    EXPECT_EQ(enemy->get_ai()->summon_count, 4u);
    // By pick: pick 0 from element 0, the others from element 1.
    requests.clear();
    Use(*enemy, kSecond);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(Kinds()[0], 7);
    EXPECT_NE(Kinds()[1], 7);
    EXPECT_NE(Kinds()[2], 7);

    // A player draws from an AI record made on its first use.
    aimed = {enemy};
    EXPECT_FALSE(player->ai());
    requests.clear();
    Use(*player, kSkill);
    ASSERT_TRUE(player->ai());
    EXPECT_EQ(player->ai()->summon_count, 1u);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{7, 7}));
}

TEST_F(SummonVariantsTest, MalformedDeliverableBringsNothingButCountsTheUse) {
    Begin({ActionRecord(kSkill, 41, {-1, 1, 2, kNoLimit, 1}, {1.0f})});
    Deliverable({}, true);
    act::action_t* order = Use(*enemy, kSkill);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(enemy->get_ai()->summon_count, 1u);
    EXPECT_TRUE(order == nullptr || LogIds(*order).empty());
}

TEST_F(SummonVariantsTest, AmbushAndBombPredicatesCountLivingEnemies) {
    Begin({ActionRecord(kSkill, 41, {7, 1, 1, 2, 1}, {}),
           ActionRecord(kSecond, 41, {7, 1, 1, kNoLimit, 1}, {}),
           ActionRecord(0x10000012, 45, {7, 1, 1, 0, 1}, {})});
    const info::skillinf_t& limited = *find_skillinf_by_value(kSkill);
    const info::skillinf_t& open = *find_skillinf_by_value(kSecond);
    const info::skillinf_t& bombs = *find_skillinf_by_value(0x10000012);
    Enemy({3, 3});
    EXPECT_EQ(actions::e_summon_usability(*enemy, *player, limited, 0), 0);  // two
    auto third = Enemy({4, 3});
    EXPECT_EQ(actions::e_summon_usability(*enemy, *player, limited, 0), 2);  // three
    EXPECT_EQ(actions::e_summon_usability(*enemy, *player, open, 0), 0);
    third->set_hp(0.0, false);
    EXPECT_EQ(actions::e_summon_usability(*enemy, *player, limited, 0), 0);
    // The bomb throw minds inert enemies only.
    EXPECT_EQ(actions::take_bomb_usability(*enemy, *player, bombs, 0), 0);
    Enemy({5, 3}, 1, battle::unit::kTypeEnemy, 30);
    EXPECT_EQ(actions::take_bomb_usability(*enemy, *player, bombs, 0), 2);
}

// ---- the ring summon ----

TEST_F(SummonVariantsTest, RingStartsAheadAndAlternatesNegativeSideFirst) {
    for (int32_t facing = 0; facing < 8; ++facing) {
        const auto ring = actions::summon_ring({{5, 5}, {6, 6}}, facing);
        ASSERT_EQ(ring.size(), 8u);
        const int32_t turns[8] = {0, -1, 1, -2, 2, -3, 3, 4};
        const int32_t relative[8] = {0, 1, 1, 2, 2, 3, 3, 4};
        for (size_t i = 0; i < 8; ++i) {
            const stratum::cell_t step = stratum::direction_offset(((facing + turns[i]) % 8 + 8) % 8);
            EXPECT_EQ(ring[i].cell, (stratum::cell_t{5 + step.x, 5 + step.z})) << facing << " " << i;
            EXPECT_EQ(ring[i].relative_dir, relative[i]) << facing << " " << i;
        }
    }
    // A 2 x 2 user has twelve cells around it; no facing, no ring.
    EXPECT_EQ(actions::summon_ring({{5, 5}, {7, 7}}, 2).size(), 12u);
    EXPECT_TRUE(actions::summon_ring({{5, 5}, {6, 6}}, 8).empty());
    EXPECT_TRUE(actions::summon_ring({{5, 5}, {6, 6}}, -1).empty());
}

TEST_F(SummonVariantsTest, RingSummonRefillsItsRingAndMarksTheRun) {
    Table("btCondition", 54, {ConditionRecord({0x24000040, Turns(4), 0, 0, 0, 0, {}, {}})});
    Table("btPassive", 48, {Passive(0x24000040, 5)});
    Begin({ActionRecord(kSkill, 73, {10, 2, 4, 0x24000040, 0}, {}),
           ActionRecord(kSecond, 73, {2, 3, 0, 0, INT_MIN}, {})});
    // Every search answers its start, so the ring cells show.
    std::vector<stratum::cell_t> starts;
    actions::call_variant_services().kind_cell_near = [&](const battle::system_t*, const info::unitinf_t&,
                                                          stratum::cell_t start, int32_t) {
        starts.push_back(start);
        return std::optional<stratum::cell_t>(start);
    };
    floor_kinds = {7.0f, 8.9f, 9.0f};
    enemy->set_dir(0);
    data::get_dungeon_section().modify().flag2 = true;
    act::action_t* order = Use(*enemy, kSkill);
    ASSERT_EQ(requests.size(), 10u);
    const auto ring = actions::summon_ring(enemy->area(), 0);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(starts[i], ring[i % 8].cell) << i;
        EXPECT_EQ(requests[i].cell, ring[i % 8].cell) << i;
        // Facing away from the user, along its side of the ring.
        const stratum::cell_t step = stratum::direction_offset(requests[i].dir);
        EXPECT_EQ((stratum::cell_t{15 + step.x, 15 + step.z}), requests[i].cell) << i;
        EXPECT_EQ(requests[i].level, 1);
    }
    // The first two kinds of the floor's list (8.9 truncates to 8), each once per bag.
    const std::vector<int32_t> kinds = Kinds();
    std::multiset<int32_t> bag(kinds.begin(), kinds.begin() + 2);
    EXPECT_EQ(bag, (std::multiset<int32_t>{7, 8}));
    ASSERT_NE(order, nullptr);
    for (const auto* actor : SubordersOf<act::add_actor_t>(*order)) {
        EXPECT_EQ(actor->entrance, 2);
        const auto& made = system.units.at(actor->unit_id);
        EXPECT_TRUE(made->has_passive(0x24000040));
        EXPECT_EQ(SubjectOf(*order, made->id)->hit_level, 2);
        EXPECT_EQ(made->get_ai()->turn_done(), 0);  // they may act at once
    }
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{114});
    EXPECT_EQ(data::get_dungeon_section().get().ring_summon_runs, 1);
    EXPECT_FALSE(data::get_dungeon_section().get().flag2);

    // Floor kinds without a record: the race lottery serves instead.
    floor_kinds = {99.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    race = 9;
    requests.clear();
    Use(*enemy, kSecond);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{9, 9}));
}

TEST_F(SummonVariantsTest, RingSummonLevelsLeaveRoomForTheFloorsBonus) {
    Begin({ActionRecord(kSkill, 73, {1, 1, 0, 0, 0}, {})});
    WriteConfig({{102, 5}});
    // Ordinary: offset 2 up to floor level 5, 4 up to 20; second class: 7 up to 20.
    difficulty.write_i32(20, (2 << 16) | 5);
    difficulty.write_i32(24, (4 << 16) | 20);
    difficulty.write_i32(44, (7 << 16) | 20);
    system.difficulty = &difficulty;
    floor_kinds = {7.0f};
    struct Case {
        uint32_t flags;
        int32_t level, floor, expected;
    } cases[] = {
        {0x0100, 10, 3, 8},           // ordinary
        {0x0100, 10, 10, 6},          // a deeper floor
        {0x0200, 10, 10, 3},          // second class
        {0x0100 | 0x0400, 10, 3, 3},  // strengthened: less the configured 5
        {0x0100, 1, 10, 1},           // at least 1
    };
    for (const Case& c : cases) {
        battle::logic::logic_services().floor_level = [&c] { return c.floor; };
        auto user = Enemy({5, 5}, c.level, c.flags);
        user->set_dir(0);
        requests.clear();
        Use(*user, kSkill);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].level, c.expected) << c.flags << " " << c.floor;
        system.units.erase(user->id);
    }
}

TEST_F(SummonVariantsTest, RingSummonIsWantedOncePerRunWhenHurtOrAfterARecall) {
    Begin({ActionRecord(kSkill, 73, {1}, {1.0f, 0.0f}), ActionRecord(kSecond, 73, {1}, {0.5f, 1.0f})});
    const info::skillinf_t& middle_only = *find_skillinf_by_value(kSkill);
    const info::skillinf_t& rolled = *find_skillinf_by_value(kSecond);
    const double m = enemy->max_hp();
    struct Case {
        double hp;
        bool pending;
        int32_t runs;
        uint8_t forbidden;
        bool wanted;
    } cases[] = {
        {m / 3.0, false, 0, 0, true},         // exactly a third: the middle band
        {m * 2.0 / 3.0, false, 0, 0, false},  // exactly two thirds: not hurt enough
        {m * 0.1, false, 0, 0, false},        // the low band's chance is 0
        {m, true, 0, 0, true},                // a recall just happened
        {m * 0.1, true, 1, 0, false},         // once per run
        {m * 0.5, true, 0, 1, false},         // summons forbidden
    };
    for (const Case& c : cases) {
        enemy->set_hp(c.hp, false);
        data::dungeon_record_t& run = data::get_dungeon_section().modify();
        run.flag2 = c.pending;
        run.ring_summon_runs = c.runs;
        battle::summon_forbidden = c.forbidden;
        EXPECT_EQ(actions::y_summon_wanted(*enemy, middle_only), c.wanted) << c.hp;
        EXPECT_EQ(actions::y_summon_usability(*enemy, *player, middle_only, 0), c.wanted ? 0 : 2);
    }
    // A chance between 0 and 1 rolls the user's engine d; sure ones do not.
    battle::summon_forbidden = 0;
    data::get_dungeon_section().modify() = {};
    enemy->set_hp(m * 0.1, false);
    const Xorshift::xorshift_t<64> before = enemy->get_ai()->engine_d;
    EXPECT_TRUE(actions::y_summon_wanted(*enemy, rolled));
    EXPECT_EQ(enemy->get_ai()->engine_d.x, before.x);
    enemy->set_hp(m * 0.5, false);
    actions::y_summon_wanted(*enemy, rolled);
    EXPECT_NE(enemy->get_ai()->engine_d.x, before.x);
}

// ---- the crowd summon ----

TEST_F(SummonVariantsTest, CrowdFillsUpToTheLimitNearTheParty) {
    Begin({ActionRecord(kSkill, 77, {7, 5}, {})});
    Enemy({2, 2});
    Enemy({3, 2});
    act::action_t* order = Use(*enemy, kSkill);  // three ordinary enemies: room for two
    ASSERT_EQ(requests.size(), 2u);
    for (const actions::enemy_request_t& r : requests) {
        EXPECT_EQ(r.record->game_id(), 7);
        EXPECT_EQ(r.level, player->level());
        EXPECT_LE(Chebyshev(r.cell, {10, 10}), 3);
    }
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(SubordersOf<act::add_actor_t>(*order).size(), 2u);
    EXPECT_EQ(SubordersOf<act::add_actor_t>(*order)[0]->entrance, 5);
    EXPECT_EQ(LogIds(*order), std::vector<int32_t>{114});
    // Five ordinary enemies now: nothing more comes.
    requests.clear();
    Use(*enemy, kSkill);
    EXPECT_TRUE(requests.empty());
}

TEST_F(SummonVariantsTest, CrowdIsLikelierTheFewerOrdinaryEnemies) {
    Begin({ActionRecord(kSkill, 77, {7, 5, 4}, {0.0f, 2.0f}),
           ActionRecord(kSecond, 77, {7, 5, 4}, {0.5f, 0.5f})});
    const info::skillinf_t& ramp = *find_skillinf_by_value(kSkill);
    const info::skillinf_t& flat = *find_skillinf_by_value(kSecond);
    // One ordinary enemy (the user): t = 0.75, chance 1.5.
    EXPECT_TRUE(actions::z_summon_wanted(*enemy, ramp));
    Enemy({2, 2});
    Enemy({3, 2});
    Enemy({4, 2});  // four: the chance is fparam0, 0
    EXPECT_FALSE(actions::z_summon_wanted(*enemy, ramp));
    Enemy({5, 2});  // five, above the start
    EXPECT_FALSE(actions::z_summon_wanted(*enemy, flat));
    EXPECT_EQ(actions::z_summon_usability(*enemy, *player, flat, 0), 2);
    // No ordinary enemy at all: wanted without a roll.
    for (auto& [id, u] : system.units)
        if (u->hostile_flags() != 0) u->set_hp(0.0, false);
    const Xorshift::xorshift_t<64> before = enemy->get_ai()->engine_d;
    EXPECT_TRUE(actions::z_summon_wanted(*enemy, flat));
    EXPECT_EQ(enemy->get_ai()->engine_d.x, before.x);
}

// ---- the bomb throw ----

TEST_F(SummonVariantsTest, BombsLandNearestGroupFirstAndAreThrownTogether) {
    Begin({ActionRecord(kSkill, 45, {7, 3, 3, 0, 2}, {})});
    texts[{1, 7, -1}] = "Bomb";
    for (int32_t y = 1; y < 19; ++y)
        for (int32_t x = 1; x < 19; ++x) room.push_back(y * 20 + x);
    act::action_t* order = Use(*player, kSkill);
    ASSERT_EQ(requests.size(), 3u);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (const actions::enemy_request_t& r : requests) {
        EXPECT_LE(Chebyshev(r.cell, {10, 10}), 2);
        EXPECT_FALSE(r.cell == (stratum::cell_t{10, 10}));
        EXPECT_FALSE(r.silent);
        EXPECT_EQ(r.level_mode, 0);
        EXPECT_EQ(r.level, INT_MIN);
        EXPECT_EQ(r.dir, 4);
        ASSERT_TRUE(r.tag);
        cells.insert({r.cell.x, r.cell.z});
    }
    EXPECT_EQ(cells.size(), 3u);
    ASSERT_NE(order, nullptr);
    const auto thrown = SubordersOf<act::scatter_items_so>(*order);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0]->centre_x, 10.0f);
    EXPECT_EQ(thrown[0]->centre_y, 10.0f);
    ASSERT_EQ(thrown[0]->entries.size(), 3u);
    const auto actors = SubordersOf<act::add_actor_t>(*order);
    ASSERT_EQ(actors.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const act::knocked_item_t& entry = thrown[0]->entries[i];
        EXPECT_EQ(entry.kind, 0);
        EXPECT_EQ(entry.token, requests[i].tag);
        // One group token for the pass, held by every actor.
        EXPECT_EQ(entry.handle.lock(), thrown[0]->entries[0].handle.lock());
        EXPECT_EQ(actors[i]->entrance, 0);
        EXPECT_FALSE(actors[i]->entrance_flag);
        ASSERT_EQ(actors[i]->held.size(), 1u);
        EXPECT_EQ(actors[i]->held[0], entry.handle.lock());
    }
    ASSERT_EQ(LogIds(*order), std::vector<int32_t>{205});
    const std::string& line = SubordersOf<act::show_log_t>(*order)[0]->text;
    EXPECT_NE(line.find("Hero"), std::string::npos);
    EXPECT_NE(line.find("6=Bomb"), std::string::npos);
}

TEST_F(SummonVariantsTest, BombCountsAndEmptyFloors) {
    struct Case {
        int32_t low, high;
        size_t attempts;
    } cases[] = {{3, 1, 1}, {0, 0, 1}, {2, 2, 2}, {INT_MIN, INT_MIN, 1}};
    std::vector<std::string> records;
    for (size_t i = 0; i < std::size(cases); ++i)
        records.push_back(
            ActionRecord(kSkill + static_cast<int32_t>(i), 45, {7, cases[i].low, cases[i].high, 0, 1}, {}));
    records.push_back(ActionRecord(0x10000020, 45, {12345, 1, 1, 0, 1}, {}));
    Begin(records);
    for (int32_t y = 1; y < 19; ++y)
        for (int32_t x = 1; x < 19; ++x) room.push_back(y * 20 + x);
    for (size_t i = 0; i < std::size(cases); ++i) {
        requests.clear();
        Use(*player, kSkill + static_cast<int32_t>(i));
        EXPECT_EQ(requests.size(), cases[i].attempts) << i;
    }
    // No room cells, or a kind without a record: nothing, no line, still a use.
    room.clear();
    requests.clear();
    act::action_t* order = Use(*player, kSkill);
    EXPECT_TRUE(requests.empty());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->use_state, 2);
    EXPECT_TRUE(LogIds(*order).empty());
    EXPECT_TRUE(SubordersOf<act::scatter_items_so>(*order).empty());
    room = {10 * 20 + 12};
    order = Use(*player, 0x10000020);
    EXPECT_TRUE(requests.empty());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->use_state, 2);
}

TEST_F(SummonVariantsTest, BombsAvoidLivingUnitsAndTheirNeighbours) {
    // Only the ring at distance 1 and 2 is offered; an inert enemy at (12, 10) and
    // the player cover their cells, and the inert one's neighbours are avoided.
    Begin({ActionRecord(kSkill, 45, {7, 6, 6, 0, 2}, {})});
    auto rock = Enemy({12, 10}, 1, battle::unit::kTypeEnemy, 30);
    for (int32_t y = 8; y <= 12; ++y)
        for (int32_t x = 8; x <= 12; ++x) room.push_back(y * 20 + x);
    Use(*player, kSkill);
    ASSERT_EQ(requests.size(), 6u);
    for (const actions::enemy_request_t& r : requests) {
        EXPECT_FALSE(r.cell == (stratum::cell_t{10, 10}));
        EXPECT_FALSE(r.cell == (stratum::cell_t{12, 10}));
    }
}

}  // namespace summon_variants_test
}  // namespace quenlow::battle_testing
