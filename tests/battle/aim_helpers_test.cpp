// The aim helpers: skill substitution, target tests, the group filters, worth
// screening, the main-target pick and the option pickers.
#include "battle/ai/aim_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "battle/ai/ai_services.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace aim_helpers_test {

namespace bl = battle::logic;
using bl::aim_option_t;
using bl::unit_ptr_t;
using stratum::cell_t;

constexpr int32_t kSkill = 0x10000300;
constexpr int32_t kMark = 0x24000300;       // a passive a target may hold
constexpr int32_t kScreen = 0x24000301;     // kind 116: targets without kMark are screened
constexpr int32_t kInvert = 0x24000302;     // kind 130: targets holding kMark are kept
constexpr int32_t kSpareInt = 0x24000303;   // kind 121: spares data id 600 (an integer)
constexpr int32_t kSpareReal = 0x24000304;  // kind 121: spares data id 500 (12.7-style real)
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class AimHelpersTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        Table("btPassive", 48,
              {Passive(kMark, 200), Passive(kScreen, 116, {kMark, kSkill, 0}),
               Passive(kInvert, 130, {kMark, kSkill, 1}), Passive(kSpareInt, 121, {kSkill, 0, 600, 0}),
               Passive(kSpareReal, 121, {kSkill, 0, 0, 0}, {kNaN, 500.7f, 0})});
        WriteUnits();
        skill.write_i32(0, kSkill);
        context.skill = &skill;
        context.system = &system;
    }
    void TearDown() override {
        battle::logic::ai_services() = {};
        RangeTest::TearDown();
    }
    void Acting(const unit_ptr_t& unit) {
        actor = unit;
        context.unit = unit.get();
    }
    void AddCompanion(const std::shared_ptr<battle::unit::valet_unit_t>& valet) {
        system.companions.emplace(
            battle::companion_key_t{false, static_cast<uint32_t>(system.companions.size())}, valet);
    }

    info::skillinf_t skill{};
    bl::aim_context_t context;
    unit_ptr_t actor;
};

TEST_F(AimHelpersTest, SubstitutionEditsTheCandidateList) {
    info::master_entry_t a{}, b{}, c{};
    a.write_i32(0, 0x10000001);
    b.write_i32(0, 0x10000002);
    c.write_i32(0, 0x10000001);
    auto enemy = Enemy({3, 3});
    const std::map<int32_t, unit_ptr_t> units{{enemy->id, enemy}};
    struct {
        const char* what;
        int32_t int0, int1, int2, int3;
        float mode;
        uint8_t floor_type;
        std::vector<int32_t> left;  // candidate ids after the visit
        int added;                  // -1: nothing added, else the new entry's extra flag
    } cases[] = {
        {"mode 0.95 is 1: floor type matches",
         3,
         0x10000001,
         0x10000009,
         0x00050002,
         0.95f,
         3,
         {0x10000002},
         0},
        {"mode 1, another floor type",
         3,
         0x10000001,
         0x10000009,
         0,
         0.95f,
         2,
         {0x10000001, 0x10000002, 0x10000001},
         -1},
        {"mode 3.95 is 4: nothing",
         3,
         0x10000001,
         0x10000009,
         0,
         3.95f,
         3,
         {0x10000001, 0x10000002, 0x10000001},
         -1},
        {"a NaN mode is none",
         3,
         0x10000001,
         0x10000009,
         0,
         kNaN,
         3,
         {0x10000001, 0x10000002, 0x10000001},
         -1},
        {"int1 absent from the list: extra",
         0,
         0x10000077,
         0x10000009,
         0,
         0.0f,
         0,
         {0x10000001, 0x10000002, 0x10000001},
         1},
        {"int2 unset only removes", 0, 0x10000001, INT32_MIN, 0, 0.0f, 0, {0x10000002}, -1},
        {"mode 2: a living unit of the race",
         500,
         0,
         0x10000009,
         0,
         2.0f,
         0,
         {0x10000001, 0x10000002, 0x10000001},
         1},
        {"mode 3: no living unit of the race",
         500,
         0,
         0x10000009,
         0,
         3.0f,
         0,
         {0x10000001, 0x10000002, 0x10000001},
         -1},
    };
    for (const auto& t : cases) {
        data::learned_skills_t candidates{{&a, false}, {&b, true}, {&c, false}};
        bl::added_skills_t added;
        const auto passive = PassiveImage(123, {t.int0, t.int1, t.int2, t.int3}, {1.5f, t.mode, 0});
        EXPECT_FALSE(bl::substitute_skill(t.floor_type, units, candidates, added, passive)) << t.what;
        std::vector<int32_t> left;
        for (const auto& e : candidates) left.push_back(e.entry->skill_id());
        EXPECT_EQ(left, t.left) << t.what;
        ASSERT_EQ(added.size(), t.added < 0 ? 0u : 1u) << t.what;
        if (t.added < 0) continue;
        EXPECT_EQ(added[0].extra, t.added == 1) << t.what;
        EXPECT_EQ(added[0].entry.skill_id(), t.int2);
        EXPECT_EQ(added[0].entry.read_i16(4), static_cast<int16_t>(t.int3 & 0xFFFF));
        EXPECT_EQ(added[0].entry.read_i16(6), static_cast<int16_t>(t.int3 >> 16));
        EXPECT_FLOAT_EQ(added[0].entry.read_f32(8), 1.5f);
    }
    // A moved entry with extra set passes it on.
    data::learned_skills_t candidates{{&a, false}, {&b, true}};
    bl::added_skills_t added;
    bl::substitute_skill(0, units, candidates, added, PassiveImage(123, {0, 0x10000002, 0x10000009, 0}, {}));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].extra);
}

TEST_F(AimHelpersTest, SparedUnitsAndTargetRules) {
    auto enemy = Enemy({3, 3});
    auto valet = Valet({5, 3});
    auto player = Player({7, 3});
    enemy->grant_passive(kSpareInt, 1);
    EXPECT_TRUE(bl::unit_spared_by_skill(*enemy, kSkill, *valet));
    EXPECT_FALSE(bl::unit_spared_by_skill(*enemy, kSkill, *player));
    EXPECT_FALSE(bl::unit_spared_by_skill(*enemy, kSkill + 1, *valet));
    // A real parameter 500.7 names data id 500; the NaN before it names nobody.
    valet->grant_passive(kSpareReal, 1);
    EXPECT_TRUE(bl::unit_spared_by_skill(*valet, kSkill, *enemy));

    Acting(enemy);
    context.check_spared = true;
    EXPECT_FALSE(bl::target_allowed(context, *valet));  // spared
    EXPECT_TRUE(bl::target_allowed(context, *player));
    context.check_spared = false;
    EXPECT_TRUE(bl::target_allowed(context, *valet));
    skill.raw[80] |= 0x01;  // flags bit 0: no companion targets
    EXPECT_FALSE(bl::target_allowed(context, *valet));
    skill.raw[80] = 0;

    // A companion with flags bit 14 spares the player.
    Acting(valet);
    skill.raw[81] |= 0x40;
    EXPECT_FALSE(bl::target_allowed(context, *player));
    context.confused = true;
    EXPECT_TRUE(bl::target_allowed(context, *player));
    context.confused = false;
    skill.raw[81] = 0;

    // Sight: in a room the room decides, blind lets everyone through.
    DrawFloor({
        "##########",
        "#1111#222#",
        "#1111.222#",
        "##########",
    });
    valet->place_at({1, 1});
    player->place_at({3, 2});
    enemy->place_at({7, 1});
    context.sight = {2, false};
    EXPECT_TRUE(bl::target_allowed_in_sight(context, *player));
    EXPECT_FALSE(bl::target_allowed_in_sight(context, *enemy));
    context.sight = {0, true};
    EXPECT_TRUE(bl::target_allowed_in_sight(context, *enemy));
}

TEST_F(AimHelpersTest, GroupFiltersRemoveUnitsAndExactlyTheirCells) {
    auto enemy = Enemy({1, 1});
    Acting(enemy);
    auto marked = Valet({3, 1});
    auto plain = Player({4, 1});
    marked->grant_passive(kMark, 1);
    const std::vector<cell_t> cells{{3, 1}, {4, 1}, {5, 1}};
    auto groups = [&] { return std::vector<bl::target_group_t>{{{}, cells, {marked, nullptr, plain}}}; };

    // Kind 116 with int2 0 screens a target without the mark.
    enemy->grant_passive(kScreen, 1);
    auto g = groups();
    bl::screen_group_targets(context, g, 116, false);
    EXPECT_EQ(g[0].units, (std::vector<unit_ptr_t>{marked, nullptr}));
    EXPECT_EQ(g[0].cells, (std::vector<cell_t>{{3, 1}, {5, 1}}));

    // Kind 130 inverted: the one whose condition does not hold leaves.
    enemy->grant_passive(kInvert, 1);
    g = groups();
    bl::screen_group_targets(context, g, 130, true);
    EXPECT_EQ(g[0].units, (std::vector<unit_ptr_t>{marked, nullptr}));
    EXPECT_EQ(g[0].cells, (std::vector<cell_t>{{3, 1}, {5, 1}}));

    // A spared unit leaves every group of the direction, with its cells.
    enemy->grant_passive(kSpareInt, 1);
    context.check_spared = true;
    std::vector<bl::target_group_t> two{{{}, cells, {marked}}, {{}, {{3, 1}, {6, 1}}, {plain}}};
    bl::remove_spared_targets(context, two);
    EXPECT_TRUE(two[0].units.empty());
    EXPECT_EQ(two[0].cells, (std::vector<cell_t>{{4, 1}, {5, 1}}));
    EXPECT_EQ(two[1].units, (std::vector<unit_ptr_t>{plain}));
    EXPECT_EQ(two[1].cells, (std::vector<cell_t>{{6, 1}}));
}

TEST_F(AimHelpersTest, BlindFilterKeepsOnlyTheDirection) {
    const stratum::float2_t c{3.0f, 3.0f};
    EXPECT_TRUE(bl::cell_off_direction(c, 0, {3, 3}));  // the own cell has no direction
    EXPECT_FALSE(bl::cell_off_direction(c, 0, {3, 1}));
    EXPECT_FALSE(bl::cell_off_direction(c, 3, {5, 5}));
    EXPECT_TRUE(bl::cell_off_direction(c, 2, {5, 5}));
    EXPECT_TRUE(bl::cell_off_direction(c, 2, {stratum::kUnsetCoord, 3}));
    EXPECT_TRUE(bl::unit_off_direction(c, 2, nullptr));

    auto enemy = Enemy({3, 3});
    auto east = Player({6, 3});
    Acting(enemy);
    std::vector<bl::target_group_t> g{{{}, {{3, 3}, {4, 3}, {4, 4}}, {east, nullptr}}};
    bl::remove_off_direction(context, g, 2);
    EXPECT_EQ(g[0].cells, (std::vector<cell_t>{{4, 3}}));
    EXPECT_EQ(g[0].units, (std::vector<unit_ptr_t>{east}));
}

TEST_F(AimHelpersTest, WorthScreeningAsksEveryActionRecord) {
    auto enemy = Enemy({3, 3});
    auto target = Player({5, 3});
    Acting(enemy);
    info::skillinf_t a{}, b{};
    context.actions = {&a, nullptr, &b};
    bl::aim_memo_t memo;
    context.memo = &memo;
    // Per record: whether it takes part, and the code it answers.
    std::map<const info::skillinf_t*, int32_t> codes;
    int calls = 0;
    bl::ai_services().target_usability = [&](battle::unit::unit_t& user, battle::unit::unit_t&,
                                             const info::skillinf_t& record, bl::usability_memo_t&,
                                             bool& worth, std::set<int32_t>& dirs) {
        ++calls;
        const int32_t code = codes[&record];
        if (code == 3) return false;
        if (code == 0) worth = true;
        if (code == 1) dirs.insert(user.dir());
        return true;
    };
    struct {
        int32_t a, b;
        bool worthwhile;
    } cases[] = {{3, 3, true}, {0, 3, true}, {2, 3, false}, {0, 1, false}, {2, 0, true}};
    for (const auto& t : cases) {
        codes = {{&a, t.a}, {&b, t.b}};
        context.screening = true;
        EXPECT_EQ(bl::target_worthwhile(context, *target), t.worthwhile) << t.a << "," << t.b;
    }
    EXPECT_EQ(calls, 10);  // the null record is skipped
    EXPECT_EQ(memo.size(), 2u);
    context.screening = false;
    codes = {{&a, 2}, {&b, 2}};
    EXPECT_TRUE(bl::target_worthwhile(context, *target));
}

TEST_F(AimHelpersTest, MainTargetPick) {
    WriteRanges(
        {{0x22000300, 1, FlagsOnly(battle::logic::kRangeNearestTarget)}, {0x22000301, 1, FlagsOnly(0)}});
    auto valet = Valet({5, 5});
    auto near = Enemy({7, 5});  // east, distance 2
    auto far = Enemy({9, 5});   // east, distance 4
    auto side = Enemy({5, 7});  // south, distance 2
    auto same = Enemy({3, 5});  // west, distance 2
    Acting(valet);
    EXPECT_EQ(bl::pick_main_target(context, 2, {}), nullptr);
    EXPECT_EQ(bl::pick_main_target(context, 2, {far}), far);
    // A companion takes the nearest in the direction; the first on a full tie.
    EXPECT_EQ(bl::pick_main_target(context, 2, {far, side, near}), near);
    EXPECT_EQ(bl::pick_main_target(context, 4, {far, near, side}), side);
    EXPECT_EQ(bl::pick_main_target(context, 0, {far, near, side, same}), near);

    // An enemy only when its reach aims at the nearest target (worked out once).
    auto enemy = Enemy({5, 3});
    Acting(enemy);
    skill.write_i32(12, 0x22000300);
    EXPECT_EQ(bl::pick_main_target(context, 4, {far, near}), near);
    EXPECT_EQ(context.nearest_cache, 1);

    // Otherwise, or confused, or blind: engine_b steps once and picks by its output.
    struct {
        const char* what;
        int32_t range;
        bool confused, blind;
    } random_cases[] = {{"reach not nearest", 0x22000301, false, false},
                        {"confused", 0x22000300, true, false},
                        {"blind", 0x22000300, false, true}};
    for (const auto& t : random_cases) {
        context.nearest_cache = 0;
        skill.write_i32(12, t.range);
        context.confused = t.confused;
        context.sight.blind = t.blind;
        const std::vector<unit_ptr_t> candidates{far, near, side};
        Xorshift::xorshift_t<64> copy = enemy->get_ai()->engine_b;
        const uint32_t draw = copy();
        EXPECT_EQ(bl::pick_main_target(context, 4, candidates), candidates[draw % 3]) << t.what;
        EXPECT_EQ(enemy->get_ai()->engine_b.x, copy.x) << t.what;
    }

    // Excluded candidates are dropped first.
    context.confused = false;
    context.sight.blind = false;
    context.excluded_units = {near.get()};
    EXPECT_EQ(bl::pick_main_target_unexcluded(context, 2, {near, far}), far);
}

TEST_F(AimHelpersTest, OptionPickers) {
    auto player = Player({1, 1});
    auto valet = Valet({4, 4});
    auto v1 = Valet({6, 4});  // distance 2 from the valet
    auto v2 = Valet({5, 5});  // distance 1
    auto v3 = Valet({4, 6});  // distance 2
    auto enemy = Enemy({8, 8});
    auto boss = Enemy({9, 9}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy);
    for (const auto& v : {valet, v1, v2, v3}) AddCompanion(v);
    Acting(enemy);
    const bl::aim_options_t options{{0, 0, {nullptr, valet}}, {2, 0, {v1, v2, v3}}, {4, 0, {player, boss}}};

    auto kept_dirs = [](const bl::aim_options_t& kept) {
        std::vector<int32_t> dirs;
        for (const auto& o : kept) dirs.push_back(o.direction);
        return dirs;
    };
    auto kept = bl::options_hitting_player(context, options);
    EXPECT_EQ(kept_dirs(kept), std::vector<int32_t>{4});
    EXPECT_EQ(context.main_targets, (std::map<int32_t, unit_ptr_t>{{4, player}}));

    kept = bl::options_hitting_boss(context, options);
    EXPECT_EQ(context.main_targets, (std::map<int32_t, unit_ptr_t>{{4, boss}}));

    // Companions at distances 2, 1 and 2 from the acting unit: the first and the
    // third are the candidates.
    Acting(enemy);
    enemy->place_at({4, 2});  // v1 (6,4): 2, v2 (5,5): 3, v3 (4,6): 4
    kept = bl::options_hitting_companions(context, options);
    EXPECT_EQ(kept_dirs(kept), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(context.main_targets.at(2), v1);
    enemy->place_at({6, 6});  // v1: 2, v2: 1, v3: 2
    // Option 0 has a single candidate and draws nothing.
    Xorshift::xorshift_t<64> copy = enemy->get_ai()->engine_b;
    const uint32_t draw = copy();
    bl::options_hitting_companions(context, options);
    EXPECT_EQ(context.main_targets.at(2), (draw % 2 == 0 ? v1 : v3));

    // Others never names the acting unit; exclusion drops a target.
    Acting(valet);
    context.excluded_units = {player.get()};
    kept = bl::options_hitting_others(context, options);
    EXPECT_EQ(kept_dirs(kept), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(context.main_targets.at(4), boss);

    // Without an active player the map stays as it was.
    const auto before = context.main_targets;
    system.active_player.reset();
    EXPECT_TRUE(bl::options_hitting_player(context, options).empty());
    EXPECT_EQ(context.main_targets, before);
    system.active_player = player;
    context.excluded_units.clear();

    // Without a living companion the companion picker keeps nothing.
    for (const auto& v : {valet, v1, v2, v3}) v->set_hp(0, false);
    EXPECT_TRUE(bl::options_hitting_companions(context, options).empty());
}

TEST_F(AimHelpersTest, PickerChainByActorAndSide) {
    auto player = Player({1, 1});
    auto enemy = Enemy({5, 5});
    auto other = Enemy({7, 7});
    Acting(enemy);
    skill.raw[84] = 0x20;  // at foes
    bl::aim_options_t options{{0, 0, {other}}, {4, 0, {player}}};
    bl::apply_option_pickers(context, options);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].direction, 4);

    // An enemy aiming at foes that hits nobody gives the skill up.
    options = {{0, 0, {nullptr}}};
    bl::apply_option_pickers(context, options);
    EXPECT_TRUE(options.empty());
    // Aiming at allies, the options hitting someone else are kept; when there are
    // none, the options stay as they were.
    skill.raw[84] = 0x10;
    options = {{0, 0, {enemy}}, {2, 0, {other}}};
    bl::apply_option_pickers(context, options);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].direction, 2);
    options = {{0, 0, {enemy}}};
    bl::apply_option_pickers(context, options);
    EXPECT_EQ(options.size(), 1u);
}

}  // namespace aim_helpers_test
}  // namespace quenlow::battle_testing
