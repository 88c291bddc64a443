// The battle object classes: ids and unit seeds, areas, event entries, the party
// chain, holds and put-down placement, actors, saved keys and names in messages.
#include "battle/unit/unit.h"

#include <gtest/gtest.h>

#include "battle/base/logic_records.h"
#include "battle/unit/create.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit_names.h"
#include "data/bt_text_hooks.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/items.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"
#include "olib/time_utils.h"
#include "tests/battle/battle_fixture.h"

namespace quenlow::battle_testing {
namespace unit_test {

using namespace battle::unit;
using stratum::cell_t;

// Each test gets a fresh fixture on a 20 by 20 grid, with the text hooks answering for a handful
// of ids. The grid size, the hooks, the saved game and the watch list are globals, so whatever
// SetUp or a test changes there is put back in TearDown; otherwise later tests in the same run
// would see it.
class UnitTest : public FloorTest {
protected:
    void SetUp() override {
        FloorTest::SetUp();
        ResetSavedGame();
        // The old size is kept before it is overwritten. The cell count is a separate global and
        // must agree with the two sides: 20 * 20 = 400.
        saved_width_ = stratum::grid_width;
        saved_height_ = stratum::grid_height;
        stratum::grid_width = 20;
        stratum::grid_height = 20;
        stratum::grid_cell_count = 400;
        // Ids without an entry here get an empty string, which the name tests rely on: 17 and 19
        // stand for nameless records, and the weapon and stone records (701, 702) have no text
        // either.
        bt_text_hooks::get_text = [](int32_t group, int32_t id) {
            if (group == 1 && id == 500) return counted_string_t::from_cstr("Slime");
            if (group == 1 && id == 600) return counted_string_t::from_cstr("Aide");
            if (group == 1 && id == 700) return counted_string_t::from_cstr("Spikes");
            return counted_string_t{};
        };
        // The herb's text comes from this variant hook alone; the plain hook above has no entry
        // for 800.
        bt_text_hooks::get_text_variant = [](int32_t group, int32_t id, int32_t) {
            return group == 1 && id == 800 ? counted_string_t::from_cstr("Herb") : counted_string_t{};
        };
    }
    void TearDown() override {
        bt_text_hooks::get_text = nullptr;
        bt_text_hooks::get_text_variant = nullptr;
        stratum::grid_width = saved_width_;
        stratum::grid_height = saved_height_;
        // The cell count is worked out again from the saved sides, so only those two need keeping.
        stratum::grid_cell_count = static_cast<uint32_t>(saved_width_ * saved_height_);
        // The list holds what watch_npc added during the test. Left filled, it would upset the
        // size check in a later test.
        npc_watch_list.clear();
        ResetSavedGame();
        FloorTest::TearDown();
    }
    // The sections of the saved game that units read and change.
    static void ResetSavedGame() {
        // Run both before and after each test, so that neither records left by an earlier test nor
        // those written by this one show through. Items are reset as well because the player's
        // element depends on them.
        data::game_data_t& game = data::game_data();
        game.status.reset();
        game.pc.reset();
        game.dvalet.reset();
        game.avalet.reset();
        game.ryriki.reset();
        data::items_list().reset();
    }

    // The player is also made the system's active player. The chain tests need this, since
    // companions find the player through the system and not through an argument.
    std::shared_ptr<player_unit_t> Player(cell_t cell) {
        auto player = create_player(system, &player_record, cell, 4);
        system.active_player = player;
        return player;
    }
    // Companions of one kind share their stored HP; `kind` picks one of four kinds.
    std::shared_ptr<valet_unit_t> Valet(cell_t cell, int32_t cockpit, bool flag = false, int kind = 0) {
        auto valet = create_valet(system, &valet_records[kind], cell, 4, {cockpit, flag, 0});
        // The key is the flag, then the cockpit as an unsigned number. A cockpit of -2 becomes
        // 4294967294 and so sorts behind 0 and 1, but still before entries whose flag is set.
        system.companions.emplace(battle::companion_key_t{flag, static_cast<uint32_t>(cockpit)}, valet);
        return valet;
    }
    // The enemy is made at level 3 facing 2, and is not entered in any list here. The returned
    // pointer has to be kept for as long as the test needs the unit.
    std::shared_ptr<enemy_unit_t> Enemy(cell_t cell, uint32_t flags = kTypeEnemy) {
        return create_enemy(system, &enemy_record, cell, 2, flags, 3);
    }

    FakeSystem system;
    // The create calls take the addresses of these records, so they are members that last for the
    // whole test. A test may write to them freely, because the next test starts with new ones.
    info::unitinf_t player_record = UnitRecord(400);
    // Ids 600 to 603. Only 600 has a name in the text hook, and tests that need a companion
    // without a persistent record take another kind.
    info::unitinf_t valet_records[4] = {UnitRecord(600), UnitRecord(601), UnitRecord(602), UnitRecord(603)};
    info::unitinf_t enemy_record = UnitRecord(500, 0, 1, kEventFlag);
    info::unitinf_t big_record = UnitRecord(501, 0, 2);
    info::unitinf_t trap_record = UnitRecord(700, 4);
    info::unitinf_t weapon_record = UnitRecord(701, 7);
    info::unitinf_t stone_record = UnitRecord(702, 1);
    info::unitinf_t herb_record = UnitRecord(800, 6);

private:
    int32_t saved_width_ = 0, saved_height_ = 0;
};

// ---- ids and seeds ----

TEST_F(UnitTest, IdsComeFromTheCounterWithCategory0x20) {
    // Two below the 24-bit limit, so the third object crosses it: the counter reaches 0x01000000,
    // whose low 24 bits are 0. The counter itself runs on and is not cut back.
    system.next_object_id = 0x00FFFFFE;
    const auto a = create_lower(system, &stone_record, {1, 1});
    const auto b = create_trap(system, &trap_record, {1, 1}, 0, 0, INT_MAX);
    const auto c = Enemy({2, 2});
    EXPECT_EQ(a->id, 0x20FFFFFE);
    EXPECT_EQ(b->id, 0x20FFFFFF);
    EXPECT_EQ(c->id, 0x20000000);  // the counter's low 24 bits wrap
    EXPECT_EQ(system.next_object_id, 0x01000001u);
}

TEST_F(UnitTest, UnitSeedsFollowTheIdAndTheSeedWords) {
    // id 0x2000000A: q = id / 7 = 76695846 (q & 3 = 2, q & 31 = 6), id & 3 = 2, id mod 31 = 26.
    const seed_words_t words{0, 0, 1, 0};
    // Both picks fall on word 2, which is 1. Turned by q & 31 = 6 it gives the high half, 64, and
    // turned by id mod 31 = 26 it gives the low half, 1 << 26.
    EXPECT_EQ(unit_seed(words, 0x2000000A), (uint64_t{64} << 32) | (uint64_t{1} << 26));
    // With all words 0 the mix would be 0, a state a xorshift engine never leaves, so a fixed
    // nonzero seed is returned.
    EXPECT_EQ(unit_seed({0, 0, 0, 0}, 0x2000000A), 88172645463325252ull);
    // An enemy at (3, 5) turns the words by 6, 3, 5 and 8; only the cell's low bytes count.
    EXPECT_EQ(enemy_seed_words({1, 1, 1, 1}, {3, 5}), (seed_words_t{64, 8, 32, 256}));
    // 259 & 255 = 3, hence the same words as for x = 3.
    EXPECT_EQ(enemy_seed_words({1, 1, 1, 1}, {259, 5}), (seed_words_t{64, 8, 32, 256}));

    // The enemy's word 2 is first turned by z = 5 to 32, then by 6 and 26 for the two halves: 1 <<
    // 11 = 2048 and 1 << 31 = 0x80000000.
    system.seed = {1, 1, 1, 1};
    system.next_object_id = 10;
    const auto enemy = Enemy({3, 5});
    EXPECT_EQ(enemy->seeds.x, (uint64_t{2048} << 32) | 0x80000000ull);
    // The counter is set back so that the companion gets the same id as the enemy. The difference
    // in seed then comes from the cell alone: a companion uses the system's words unturned,
    // although it stands on the same cell.
    system.next_object_id = 10;
    const auto valet = Valet({3, 5}, 0);
    EXPECT_EQ(valet->seeds.x, (uint64_t{64} << 32) | (uint64_t{1} << 26));
}

TEST_F(UnitTest, OnlyRankEnemiesReseed) {
    system.seed = {5, 6, 7, 8};
    const auto plain = Enemy({1, 1});
    const auto rank = Enemy({1, 1}, kTypeRankEnemy);
    const auto valet = Valet({2, 2}, 0);
    const uint64_t plain_before = plain->seeds.x, rank_before = rank->seeds.x, valet_before = valet->seeds.x;
    const uint64_t engine_before = rank->get_ai()->engine_a.x;
    // A reseed advances an engine by 0 to 12 steps, so a single call may leave it as it was.
    // Repeating the call lets the change show.
    for (int i = 0; i < 13; ++i) {
        plain->reseed();
        rank->reseed();
        valet->reseed();
    }
    EXPECT_EQ(plain->seeds.x, plain_before);
    EXPECT_EQ(valet->seeds.x, valet_before);
    EXPECT_NE(rank->seeds.x, rank_before);
    EXPECT_NE(rank->get_ai()->engine_a.x, engine_before);
    EXPECT_LT(reseed_steps(), 13u);
}

// A new rank enemy reseeds as it is made: its own engine, then each engine of its AI
// record, every one by the next step count of the game's clock.
TEST_F(UnitTest, ANewRankEnemyReseedsByTheGamesClock) {
    // Static, so that the lambda can read it without a capture while the loop changes it.
    static double now = 0.0;
    SetClockOverride([] { return now; });
    system.seed = {5, 6, 7, 8};
    for (const double at : {0.0, 1.234}) {
        now = at;
        // Setting the counter back gives each new enemy the id 0x20000028, so the expected seed
        // can be computed apart from the reseeding.
        system.next_object_id = 40;
        // This call uses up one step count itself, so the unit takes the next one and its AI
        // engine the one after. If first is 12, the unit moves by 13 % 13 = 0 steps and engine_a
        // by 1.
        const uint64_t first = reseed_steps();  // the steps the next reseeds take follow this one
        const auto rank = Enemy({1, 1}, kTypeRankEnemy);
        Xorshift::xorshift_t<64> expected(unit_seed(enemy_seed_words(system.seed, {1, 1}), rank->id));
        expected.discard((first + 1) % 13);
        EXPECT_EQ(rank->seeds.x, expected.x) << at;
        // engine_a starts from the unit's engine after that one has advanced, not from the plain
        // seed. Reseeding in another order would give other numbers.
        Xorshift::xorshift_t<64> engine_a(expected);
        engine_a.discard((first + 2) % 13);
        EXPECT_EQ(rank->get_ai()->engine_a.x, engine_a.x) << at;
        // An ordinary enemy keeps the seed it was made with.
        system.next_object_id = 40;
        EXPECT_EQ(Enemy({1, 1})->seeds.x, unit_seed(enemy_seed_words(system.seed, {1, 1}), 0x20000028));
    }
    // The override is global, and TearDown does not remove it.
    SetClockOverride(nullptr);
}

// ---- shape and records ----

TEST_F(UnitTest, UnitsCoverTheirSizeInCells) {
    const auto big = create_enemy(system, &big_record, {3, 4}, 0, kTypeEnemy, 1);
    // The end of an area is exclusive: size 2 at (3, 4) covers columns 3 and 4 and rows 4 and 5.
    EXPECT_EQ(big->position_record(), (stratum::both_edge_t{{3, 4}, {5, 6}}));
    // The centre is the mean of the covered cell numbers, (3 + 4) / 2 = 3.5, and not the middle of
    // the exclusive bounds, which would be 4.
    EXPECT_EQ(big->center(), (stratum::float2_t{3.5f, 4.5f}));
    const auto stone = create_lower(system, &stone_record, {7, 8});
    EXPECT_EQ(stone->position_record(), (stratum::both_edge_t{{7, 8}, {8, 9}}));
    // A record without a size still covers one cell.
    info::unitinf_t sizeless = UnitRecord(703, 0, 0);
    const auto odd = create_enemy(system, &sizeless, {1, 1}, 0, kTypeEnemy, 1);
    EXPECT_EQ(odd->size, 1);
}

TEST_F(UnitTest, CompanionsAnswerFromTheirPersistentRecord) {
    // The braces at the end hold level 4 and peak level 6. The record is stored under 600, the id
    // of the first companion kind, and has to be there for level changes to be accepted.
    data::game_data().dvalet.modify()[600] = data::valet_record_t{600, {}, 0, {4, 6, 0}};
    data::game_data().ryriki.modify()[600] = 3;
    const auto valet = Valet({2, 2}, 0);
    EXPECT_EQ(valet->level(), 4);
    EXPECT_EQ(valet->peak_level(), 6);
    EXPECT_EQ(valet->ryriki_value(), 3);
    EXPECT_EQ(valet->max_level(), 99);  // btConfig 6, then 7, default 99
    EXPECT_EQ(valet->max_level(), data::valet_max_level());

    // Changes made through the game data show at once, and the other way round.
    data::modify_valet_record(600)->level = {9, 9, 0};
    data::game_data().ryriki.modify()[600] = 5;
    EXPECT_EQ(valet->level(), 9);
    EXPECT_EQ(valet->ryriki_value(), 5);
    // 12 is above the stored peak of 9, so the result reports a new peak and the peak moves along
    // with the level.
    EXPECT_EQ(valet->set_level(12).code, info::level_new_peak);
    EXPECT_EQ(data::find_valet_record(600)->level.level, 12);
    EXPECT_EQ(valet->peak_level(), 12);

    // Without a persistent record: the default record, and level changes are refused.
    const auto stray = Valet({3, 3}, 1, false, 1);
    EXPECT_EQ(stray->level(), 1);
    EXPECT_EQ(stray->set_level(5).code, info::level_unchanged);
    EXPECT_EQ(stray->add_experience(50).code, info::level_unchanged);
    EXPECT_EQ(stray->ryriki_value(), 0);
}

TEST_F(UnitTest, ThePlayersElementIsItsEquippedWeapons) {
    // Offset 4 of a unit record holds the element: 2 for the player, 5 for the weapon.
    player_record.write_i32(4, 2);
    weapon_record.write_i32(4, 5);
    const auto player = Player({1, 1});
    EXPECT_EQ(player->element(), 2);
    data::item_t weapon;
    weapon.id = 701;
    weapon.info = &weapon_record;
    weapon.flags = data::kItemEquipment;
    weapon.owner = 999;  // someone else's
    data::items_list().modify_entries().push_back(weapon);
    EXPECT_EQ(player->element(), 2);
    // The owner is compared with the player's record id, 400, and not with its object id, which
    // begins at 0x20000000.
    data::items_list().modify_entries().back().owner = 400;
    EXPECT_EQ(player->element(), 5);
}

TEST_F(UnitTest, CreationMakesTheRecordsEachKindNeeds) {
    const auto player = Player({1, 1});
    EXPECT_TRUE(player->pc);
    // The log is not a record of its own: for the player it is the pc record, for a companion its
    // AI record. Writing through one pointer changes the other.
    EXPECT_EQ(player->get_log(), player->pc);
    EXPECT_EQ(player->flags() & kTypePlayer, kTypePlayer);
    const auto valet = Valet({2, 2}, 3);
    EXPECT_EQ(valet->flags(), kTypeValet);
    EXPECT_EQ(valet->valet_id, 600);
    EXPECT_EQ(valet->cockpit, 3);
    EXPECT_EQ(valet->get_log(), valet->get_ai());
    // The records in place are the same ones.
    EXPECT_EQ(&player->log_record(), player->pc.get());
    EXPECT_EQ(&valet->log_record(), valet->ai().get());
    EXPECT_EQ(&valet->ai_record(), valet->ai().get());
    EXPECT_EQ(valet->side_code(), 0);
    EXPECT_EQ(Enemy({1, 1})->side_code(), 1);
    EXPECT_EQ(Enemy({1, 1}, kTypeRankEnemy)->side_code(), 2);
    EXPECT_EQ(Enemy({1, 1})->level(), 3);

    // A unit rebuilt in place keeps the links of the one it replaces.
    const auto old = Enemy({4, 4});
    old->general = 77;
    old->attachment = std::make_shared<int>(1);
    const auto old_ai = old->get_ai();
    // The last argument is the unit being replaced. Its AI record is shared with the new unit and
    // not copied, while the id is drawn afresh, so an id kept from before no longer names the
    // unit.
    const auto rebuilt = create_enemy(system, &enemy_record, {4, 4}, 0, kTypeEnemy, 1, old.get());
    EXPECT_EQ(rebuilt->general, 77);
    EXPECT_EQ(rebuilt->attachment, old->attachment);
    EXPECT_EQ(rebuilt->get_ai(), old_ai);
    EXPECT_NE(rebuilt->id, old->id);
}

TEST_F(UnitTest, EventKindsAUnitAccepts) {
    const auto enemy = Enemy({1, 1});
    // At 0 HP kinds 16 and 17 are accepted and the other kinds tried are refused. Listing follows
    // the same test, so kind 12 gives no entry even though the record has the event flag.
    enemy->set_hp(0.0, false);
    for (int32_t kind : {16, 17}) EXPECT_TRUE(enemy->accepts_event(kind)) << kind;
    for (int32_t kind : {12, 15, 22, 33}) EXPECT_FALSE(enemy->accepts_event(kind)) << kind;
    EXPECT_TRUE(enemy->event_entries(12).empty());
    EXPECT_EQ(enemy->event_entries(16), (std::vector<event_entry_t>{{500, 0, 16}}));

    enemy->set_hp(10.0, false);
    // The enemy lives again, so what is refused now is due to the passive: 12 is shut out while 22
    // still passes, and 16 is refused as well.
    enemy->passive_list_for_write()->insert({0, {0x24000005, 0, nullptr, nullptr, 3.0}});
    EXPECT_TRUE(enemy->has_passive(0x24000005));
    EXPECT_FALSE(enemy->accepts_event(16));
    EXPECT_FALSE(enemy->accepts_event(12));
    EXPECT_TRUE(enemy->accepts_event(22));

    // Without the record's event flag nothing is listed.
    const auto valet = Valet({2, 2}, 0);
    EXPECT_TRUE(valet->accepts_event(12));
    EXPECT_TRUE(valet->event_entries(12).empty());
}

TEST_F(UnitTest, InertnessFollowsTheRecordAndTheCondition) {
    info::unitinf_t inert = UnitRecord(510, 0, 1, kInertFlag);
    info::unitinf_t fragile_inert = UnitRecord(511, 0, 1, kInertFlag | kFragileFlag);
    fragile_inert.write_f32(44, 30.0f);  // its base HP: the fragile thing still has 1
    const auto a = create_enemy(system, &inert, {1, 1}, 0, kTypeEnemy, 1);
    const auto b = create_enemy(system, &fragile_inert, {1, 1}, 0, kTypeEnemy, 1);
    const auto c = Enemy({1, 1});
    // An inert unit counts as ordinary unless its record is also fragile. The condition added to c
    // further down makes it inert too, and as its record is not fragile it is of the ordinary
    // sort.
    EXPECT_TRUE(a->is_inert() && a->is_inert_ordinary());
    EXPECT_TRUE(b->is_inert() && !b->is_inert_ordinary());
    EXPECT_FALSE(c->is_inert() || c->has_inert_condition());
    c->passive_list_for_write()->insert({0, {0x24000019, 0, nullptr, nullptr, 1.0}});
    EXPECT_TRUE(c->is_inert() && c->has_inert_condition() && c->is_inert_ordinary());
    EXPECT_EQ(b->max_hp(), 1.0);
    EXPECT_EQ(b->raw_hp(), 1.0);  // made full at that maximum
}

// ---- the party chain ----

TEST_F(UnitTest, TheConnectedChainIsTheRunOfNeighboursAroundAMember) {
    // The player and near touch at a corner, which is enough. Between near in column 1 and far in
    // column 3 lies a free column, so the run breaks there and far forms a chain of its own.
    const auto player = Player({0, 0});
    const auto near = Valet({1, 1}, 0, false, 0);
    const auto far = Valet({3, 1}, 1, false, 1);
    const auto dead = Valet({1, 0}, 2, false, 2);
    dead->set_hp(0.0, false);

    const auto [far_chain, far_index] = far->connected_chain();
    EXPECT_EQ(far_chain, (std::vector<std::shared_ptr<unit_t>>{far}));
    EXPECT_EQ(far_index, 0);
    const auto [near_chain, near_index] = near->connected_chain();
    EXPECT_EQ(near_chain, (std::vector<std::shared_ptr<unit_t>>{player, near}));
    EXPECT_EQ(near_index, 1);
    EXPECT_EQ(player->connected_chain().first.size(), 2u);
    // A dead member belongs to no chain, not even one of its own: the list is empty and the index
    // is -1, so callers must check the index before using it.
    EXPECT_EQ(dead->connected_chain().second, -1);
    EXPECT_TRUE(dead->connected_chain().first.empty());
}

TEST_F(UnitTest, ChainNeighboursFollowTheContainerOrder) {
    const auto player = Player({0, 0});
    // The companions are created out of order on purpose, and far from the player: neither the
    // time of creation nor the distance counts here, only the key in the container.
    const auto no_panel = Valet({5, 5}, -2, false, 0);
    const auto flagged = Valet({5, 6}, 0, true, 1);
    const auto second = Valet({5, 7}, 1, false, 2);
    const auto first = Valet({5, 8}, 0, false, 3);
    // Order: first (0), second (1), no panel (-2 as unsigned), then flagged.
    EXPECT_EQ(player->chain_query(false), first);
    EXPECT_EQ(first->chain_query(false), second);
    EXPECT_EQ(second->chain_query(false), no_panel);
    EXPECT_EQ(no_panel->chain_query(false), flagged);
    EXPECT_EQ(flagged->chain_query(false), nullptr);
    EXPECT_EQ(player->chain_entry(false, false), nullptr);
    EXPECT_EQ(first->chain_entry(false, false), player);
    EXPECT_EQ(flagged->chain_entry(false, false), no_panel);

    // With true, chain_query passes over dead companions. In chain_entry the second argument does
    // this on the way back, while the first leaves out a dead player.
    no_panel->set_hp(0.0, false);
    EXPECT_EQ(second->chain_query(true), flagged);
    EXPECT_EQ(flagged->chain_entry(false, true), second);
    player->set_hp(0.0, false);
    EXPECT_EQ(first->chain_entry(true, false), nullptr);
    EXPECT_EQ(first->chain_entry(false, false), player);
}

// ---- holds ----

TEST_F(UnitTest, AHoldLetsGoWhereItBeganOrNextToAMovedHolder) {
    const auto holder = Enemy({4, 4});
    const auto held = Valet({5, 4}, 0);
    const auto [hug, back] = begin_hold_facing(held, holder);
    // East is 2, and the way back is the opposite direction, (2 + 4) % 8 = 6.
    EXPECT_EQ(hug->dir, 2);
    EXPECT_EQ(back, 6);
    EXPECT_EQ(holder->hug, hug);
    EXPECT_EQ(held->held_in.lock(), hug);
    EXPECT_EQ(held->held_by(), holder);
    EXPECT_EQ(holder->carried_unit(), held);
    EXPECT_TRUE(held->in_hold() && holder->in_hold());
    EXPECT_EQ(hug->release_cell(), (cell_t{5, 4}));

    // Only the hold's own coordinates change here; the holder unit stays at (4, 4). The release
    // cell is taken from the hold: one step east of (8, 1) is (9, 1).
    hug->holder_x = 8;
    hug->holder_y = 1;
    EXPECT_EQ(hug->release_cell(), (cell_t{9, 1}));

    // end_hold takes the holder's own pointer and clears it, which is why the second call below
    // finds nothing to end.
    const auto ended = end_hold(holder->hug);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->cell, (cell_t{9, 1}));
    EXPECT_EQ(ended->held, held);
    EXPECT_FALSE(holder->hug);
    EXPECT_FALSE(held->in_hold());
    EXPECT_FALSE(end_hold(holder->hug).has_value());
}

TEST_F(UnitTest, HoldsBeginAtTheHeldUnitsDrawnPlace) {
    const auto holder = Enemy({4, 4});
    auto held = Valet({9, 9}, 0);
    // The links do not keep their sources alive, so this pointer must last until the hold begins.
    // It places the held unit at (4, 5) although its cell is (9, 9), and (4, 5) lies south of the
    // holder, direction 4.
    auto source = std::make_shared<position_source_t>(position_source_t{0, 4, 5});
    held->position_links.push_back(source);
    held->position_links.push_back(std::make_shared<position_source_t>());  // expired at once
    const auto hug = begin_hold(held, holder);
    EXPECT_EQ(held->position_links.size(), 1u);
    EXPECT_EQ(hug->held_x, 4);
    EXPECT_EQ(hug->held_y, 5);
    EXPECT_EQ(hug->dir, 4);

    // A held unit that is gone ends the hold without a place.
    held.reset();
    source.reset();
    // The companion map owns the unit too, so it must be emptied as well before the hold sees its
    // held unit as gone.
    system.companions.clear();
    EXPECT_FALSE(end_hold(holder->hug).has_value());
    EXPECT_FALSE(holder->hug);
}

TEST_F(UnitTest, AHeldUnitIsPutDownOnTheNearestFreeCellTowardTheWantedOne) {
    const auto area_unit = Enemy({5, 5});
    const auto subject = Valet({1, 1}, 0);
    std::set<std::pair<int32_t, int32_t>> blocked;
    // The lambda refers to the set itself, so each later assignment to blocked takes effect
    // without setting the test again.
    system.placeable = [&](const stratum::both_edge_t& r) { return !blocked.count({r.begin.x, r.begin.z}); };

    // The wanted cell is tried first and taken if free, however far it is from the area unit: here
    // three cells away.
    EXPECT_EQ(find_place_near({8, 5}, *subject, *area_unit).cell, (cell_t{8, 5}));
    blocked = {{8, 5}};
    // Once the wanted cell is taken, the search starts over from the area unit at (5, 5) and goes
    // outward, so it ends beside that unit and not beside the wanted cell.
    const place_result_t east = find_place_near({8, 5}, *subject, *area_unit);
    EXPECT_TRUE(east.found);
    EXPECT_EQ(east.cell, (cell_t{6, 5}));
    // With (6, 5) taken too, the degree turned toward the next row decides between
    // (6, 4) and (6, 6).
    blocked = {{8, 5}, {6, 5}};
    EXPECT_EQ(find_place_near({8, 5}, *subject, *area_unit).cell, (cell_t{6, 6}));

    system.placeable = [](const stratum::both_edge_t&) { return false; };
    // Earlier searches were counted too, so the count starts again here.
    system.placement_tests = 0;
    const place_result_t none = find_place_near({8, 5}, *subject, *area_unit);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.cell, (cell_t{5, 5}));
    // One test of the wanted cell, then rings 1 to 8 around the area unit with 8 * r cells each: 1
    // + 8 * 36 = 289 tests before giving up. The cell returned is then the area unit's own, so
    // callers must look at found.
    EXPECT_EQ(system.placement_tests, 1 + 8 * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8));
}

TEST_F(UnitTest, HiddenNpcsAreWatchedOnce) {
    const auto enemy = Enemy({1, 1});
    // A state of -1 means not yet watched. The first call enters the unit and sets the state to 1,
    // and the second adds nothing.
    enemy->watch_state = -1;
    watch_npc(enemy);
    watch_npc(enemy);
    EXPECT_EQ(npc_watch_list.size(), 1u);
    EXPECT_EQ(enemy->watch_state, 1);
}

TEST_F(UnitTest, ARestoredHoldIsBegunAgainBetweenTheMappedUnits) {
    const auto holder = Enemy({4, 4});
    const auto held = Valet({6, 6}, 0);
    // The helper enters a companion only in the companion map, while the hold's partner is looked
    // up by its id among the system's units.
    system.units.insert_or_assign(held->id, held);
    auto saved = std::make_shared<hug_t>();
    saved->holder_link.id = 11;  // ids of the saved game
    saved->held_link.id = 12;
    saved->dir = 3;
    saved->holder_x = 7;
    saved->start_x = 4;
    saved->held_y = 9;
    holder->hug = saved;
    // The map leads from saved ids to new ones. The hold is begun anew, which also sets the held
    // unit's link back, and the direction and coordinates are then carried over from the saved
    // one.
    holder->relink_after_load({{11, holder->id}, {12, held->id}});
    ASSERT_TRUE(holder->hug);
    EXPECT_NE(holder->hug, saved);
    EXPECT_EQ(holder->carried_unit(), held);
    EXPECT_EQ(held->held_by(), holder);
    EXPECT_EQ(holder->hug->dir, 3);
    EXPECT_EQ(holder->hug->holder_x, 7);
    EXPECT_EQ(holder->hug->start_x, 4);
    EXPECT_EQ(holder->hug->held_y, 9);

    // A holder whose held unit is no longer there lets go.
    const auto lonely = Enemy({1, 1});
    lonely->hug = std::make_shared<hug_t>(*saved);
    // No entry for the held unit's saved id, so there is nobody to hold.
    lonely->relink_after_load({{11, lonely->id}});
    EXPECT_FALSE(lonely->hug);
}

// ---- actors ----

TEST_F(UnitTest, DetachingAnActorRemovesTheAttachment) {
    const auto player = Player({1, 1});
    const auto valet = Valet({2, 2}, 0);
    auto player_actor = std::make_shared<FakeActor>();
    auto valet_actor = std::make_shared<FakeActor>();
    system.actors[player->id] = player_actor;
    system.actors[valet->id] = valet_actor;
    const auto node = std::make_shared<int>(5);
    player->attachment = node;
    player->pc->pending_node = std::make_shared<int>(6);
    player->detach_actor();
    EXPECT_EQ(player_actor->removed, (std::vector<std::shared_ptr<void>>{node}));
    ASSERT_EQ(player_actor->adopted.size(), 1u);
    EXPECT_FALSE(player->attachment);
    EXPECT_FALSE(player->pc->pending_node);

    // Half a hit point already counts as dead at the detach, not only 0.
    valet->set_hp(0.5, false);
    valet->attachment = node;
    valet->detach_actor();
    EXPECT_EQ(valet->first_detach, 0);
    EXPECT_EQ(valet->dead, 1);
    valet->set_hp(5.0, false);
    valet->detach_actor();
    EXPECT_EQ(valet->dead, 1);  // decided at the first detach only
    // The first detach cleared the attachment, so the second had nothing left to remove.
    EXPECT_EQ(valet_actor->removed.size(), 1u);
}

// ---- saved keys ----

std::vector<std::string> SavedKeys(const object_t& object) {
    // Saves the object to bytes and parses them back, so the result shows what a reader would
    // find, in the order written. The callers compare whole lists, and a changed key order fails
    // as well as a missing key.
    tagged_writer_t root = tagged_writer_t::open_root_object();
    object.save(root);
    const std::vector<uint8_t> bytes = root.close_scope();
    tagged_node_t node;
    const uint8_t* cursor = bytes.data();
    tagged_parse(node, cursor, bytes.data() + bytes.size(), false);
    std::vector<std::string> keys;
    if (const tagged_object_t* members = node.object())
        for (const auto& member : *members) keys.emplace_back(member.key.text());
    return keys;
}

TEST_F(UnitTest, FloorObjectsWriteOnlyTheKeysTheyNeed) {
    const auto plain = create_trap(system, &trap_record, {2, 3}, 0, 0, INT_MAX);
    EXPECT_EQ(SavedKeys(*plain), (std::vector<std::string>{"unit", "race", "x", "z"}));
    // Each of the last three arguments differs from its default (0, 0, INT_MAX) and so brings its
    // own key: 4 as no, 1 as ext and 3 as rem.
    const auto armed = create_trap(system, &trap_record, {2, 3}, 4, 1, 3);
    EXPECT_EQ(SavedKeys(*armed), (std::vector<std::string>{"unit", "race", "x", "z", "no", "ext", "rem"}));
    const auto holder = Enemy({1, 1});
    const auto held = Valet({2, 1}, 0);
    // A hold is saved once, on the holder's side under hug2. The held unit writes nothing about it
    // and gets its link back when the holder is relinked after loading.
    begin_hold(held, holder);
    EXPECT_EQ(SavedKeys(*held), (std::vector<std::string>{"unit", "race", "x", "z", "dir", "seeds", "type",
                                                          "general", "valet"}));
    EXPECT_EQ(SavedKeys(*holder), (std::vector<std::string>{"unit", "race", "x", "z", "dir", "seeds", "type",
                                                            "general", "hug2", "npc"}));
}

// ---- names ----

TEST_F(UnitTest, NamesOfObjects) {
    info::unitinf_t nameless = UnitRecord(17);
    const auto unknown = create_enemy(system, &nameless, {1, 1}, 0, kTypeEnemy, 1);
    EXPECT_TRUE(unknown->base_name().empty());
    // Without a text the display name falls back to the record id, while base_name stays empty so
    // that callers can tell the two cases apart.
    EXPECT_STREQ(unknown->display_name().c_str(), "R(17)");
    EXPECT_STREQ(Enemy({1, 1})->display_name().c_str(), "Slime");

    const auto counted = create_trap(system, &trap_record, {1, 1}, 0, 0, 3);
    EXPECT_STREQ(counted->detailed_name().c_str(), "Spikes(3)");
    EXPECT_STREQ(create_trap(system, &trap_record, {1, 1}, 0, 0, INT_MAX)->detailed_name().c_str(), "Spikes");
    info::unitinf_t nameless_trap = UnitRecord(19, 4);
    // The detailed name has no such fallback: an empty name is followed directly by the count.
    EXPECT_STREQ(create_trap(system, &nameless_trap, {1, 1}, 0, 0, 2)->detailed_name().c_str(), "(2)");
}

TEST_F(UnitTest, NamesInMessagesCarryTheirColour) {
    struct Case {
        std::shared_ptr<unit_t> unit;
        const char* expected;
    };
    // With no type flags the enemy belongs to no side, and its name is written with an empty
    // colour.
    auto neutral = Enemy({1, 1}, 0);
    const Case cases[] = {
        {Valet({1, 1}, 0), "0:[80ffff]:Aide"},
        {Enemy({1, 1}), "0:[ff8000]:Slime"},
        {neutral, "0:[]:Slime"},
    };
    for (const Case& c : cases) {
        RecordingMessage message;
        append_unit_name(message, *c.unit);
        EXPECT_EQ(message.fills, (std::vector<std::string>{c.expected}));
    }

    RecordingMessage lowers;
    append_lower_name(lowers, *create_trap(system, &trap_record, {1, 1}, 0, 0, INT_MAX));
    append_lower_name(lowers, *create_lower(system, &weapon_record, {1, 1}));
    append_lower_name(lowers, *create_lower(system, &stone_record, {1, 1}));
    // The leading number is not the record's kind: kind 7 is written as 2 and kind 1 as 0, though
    // a trap's 4 stays 4. The stone has no colour at all, shown as a dash, which differs from the
    // empty brackets above.
    EXPECT_EQ(lowers.fills, (std::vector<std::string>{"4:[40ff40]:Spikes", "2:[ffff40]:", "0:-:"}));
}

TEST_F(UnitTest, FloorItemsAreNamedWithTheirCount) {
    data::item_t herbs;
    herbs.id = 800;
    herbs.info = &herb_record;
    herbs.flags = data::kItemIdentified;
    herbs.stack = 3;
    const auto item = create_litem(system, &herb_record, {1, 1}, herbs);
    RecordingMessage message;
    append_lower_name(message, *item);
    ASSERT_EQ(message.fills.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // without fixing the rest of the text.
    EXPECT_EQ(message.fills[0].rfind("2:[ffff40]:", 0), 0u);
    EXPECT_NE(message.fills[0].find("Herb x3"), std::string::npos);

    herbs.stack = 1;
    RecordingMessage single;
    append_lower_name(single, *create_litem(system, &herb_record, {1, 1}, herbs));
    // A single piece carries no count. The plain display name leaves it out even for the stack of
    // three.
    EXPECT_EQ(single.fills[0].find(" x"), std::string::npos);
    EXPECT_STREQ(item->display_name().c_str(), "Herb");
}

}  // namespace unit_test
}  // namespace quenlow::battle_testing
