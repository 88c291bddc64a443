// A running battle saved with the game and restored: a second backup of the restored
// battle matches the first (but for what a restore renews on purpose), the restore
// rebuilds the presentation and takes the saved bytes once; ids of objects that did
// not come back are dropped; truncated and corrupt copies are refused and leave no
// battle behind.
#include "battle/system/battle_backup.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <lua.hpp>
#include <set>
#include <string>
#include <vector>

#include "battle/stratum/floor.h"
#include "battle/system/battle_document.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/lifecycle_script.h"
#include "battle/system/unit_script.h"
#include "battle/unit/create.h"
#include "battle/unit/hold.h"
#include "data/game_data.h"
#include "olib/tagged_convert.h"
#include "tests/battle/logic_fixture.h"
#include "tests/battle/null_presentation.h"

namespace quenlow::battle_testing {
namespace battle_backup_test {

namespace bt = quenlow::battle;

// The key is copied over the front of a 40-byte record without its terminating null, so the rest
// of the record stays as Record filled it. Nothing checks the length: a key must fit in the 40
// bytes.
std::string FieldRecord(const char* key) {
    std::string r = data_testing::Record(40, {});
    std::memcpy(r.data(), key, std::strlen(key));
    return r;
}

// The id of the n-th object a battle made.
int32_t Id(int32_t n) {
    // Objects are numbered from 1 in the order they are made, so Id(3) is 0x20000003. Tests that
    // use it depend on the order of their create calls.
    return 0x20000000 | n;
}

// The set is walked in ascending order, so equal sets give equal bytes whatever order the ids were
// added in.
std::vector<uint8_t> ArrayDocument(const std::set<int32_t>& ids) {
    tagged_writer_t a = tagged_writer_t::open_root_array();
    for (const int32_t id : ids) a.put_int32(id);
    return a.close_scope();
}

// Keeps the marked units as the facade would, and records the restore's commands.
class BackupPresentation : public NullPresentation {
public:
    // The ids go in as a complete document of their own, wrapped as one binary value, so
    // read_marker has to parse a second time to reach them.
    bool write_marker(tagged_writer_t& scope) override {
        const std::vector<uint8_t> bytes = ArrayDocument(marks);
        scope.put_string(std::string_view("marker"));
        scope.put_binary(bytes.data(), bytes.size());
        return true;
    }
    // A missing key, a node that is not a scalar, a value that is not binary and an empty value
    // all give an empty set. An element that is not a number is read as 0. The ids are returned
    // and not put back into marks.
    std::set<int32_t> read_marker(const tagged_node_t& root) override {
        std::set<int32_t> ids;
        const tagged_node_t* node = root.find("marker");
        const tagged_bytes_t bytes =
            node != nullptr && node->is_scalar() ? tagged_get_binary(*node) : tagged_bytes_t{};
        if (!bytes.ok || bytes.size() == 0) return ids;
        tagged_node_t list;
        const uint8_t* cursor = bytes.begin;
        tagged_parse(list, cursor, bytes.end, false);
        for (size_t i = 0; i < list.size(); ++i) ids.insert(tagged_to_int_or(list.at(i), 0));
        return ids;
    }
    // The token handed to keep only has to be non-null: the restore test checks that the stopped
    // time holds a handle afterwards.
    void restore_the_world(std::function<void(std::shared_ptr<void>)> keep) override {
        calls.push_back("world");
        keep(std::make_shared<int32_t>(1));
    }
    void add_actor(const bt::actor_description_t& d, int32_t flag) override {
        calls.push_back("actor " + std::to_string(d.unit_id) + " " + std::to_string(flag));
    }
    void hide_actor_while(int32_t id, std::weak_ptr<void>, uint8_t) override {
        calls.push_back("hide " + std::to_string(id));
    }
    void set_focus(int32_t id) override { calls.push_back("focus " + std::to_string(id)); }
    void hug_actor(int32_t a, int32_t b) override {
        calls.push_back("hug " + std::to_string(a) + " " + std::to_string(b));
    }
    // The size of the list is recorded for any orders, but only a show_loss_t adds an entry of its
    // own. Other kinds can be seen only through the count.
    void emit_orders(const bt::act::order_list_t& orders) override {
        calls.push_back("orders " + std::to_string(orders.size()));
        for (const auto& order : orders)
            if (const auto* loss = dynamic_cast<const bt::act::show_loss_t*>(order.get()))
                calls.push_back(loss->at_once ? "loss at once" : "loss faded");
    }

    // What the backup writes under "marker". Tests fill it by hand, and a newly made presentation
    // starts with none.
    std::set<int32_t> marks;
    std::vector<std::string> calls;
};

// Saves and restores go through the real game data and battle system; only the presentation is
// replaced, by one that logs its calls. Every battle made during a test gets a new presentation
// from the factory set in SetUp.
class BattleBackupTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // Tables first: the units point into them.
        RecordBytes trap(76);
        trap.i32(0, 800).i32(12, 3).i32(16, 1);
        RecordBytes item(76);
        item.i32(0, 900).i32(12, 6).i32(16, 1);
        WriteUnits({trap, item, BattleUnitRecord(501, {60, 9, 9, 9})});
        WriteData("btRoom", Fld1(68, {RoomRecord(1, BuiltInRoomValues())}));
        Table("btField", 40, {FieldRecord("CAVE\\CAVE")});
        // The battle owns the presentation and the fixture keeps a bare pointer to it. Each new
        // battle, a restored one included, overwrites that pointer, so after a restore it shows
        // the calls of the restored battle only.
        bt::battle_services().make_presentation = [this](bt::battle_system_t&) {
            auto made = std::make_unique<BackupPresentation>();
            presentation = made.get();
            return made;
        };
        bt::install_battle_backup();
    }
    // The battle is released first, while the services and tables it was made with are still
    // there. The save hook is then cleared so that it does not stay installed for later tests.
    void TearDown() override {
        bt::btl_release();
        bt::battle_services() = {};
        data::game_data_hooks::write_battle_backup = nullptr;
        LogicTest::TearDown();
    }

    // A battle set up and running (as the script's run makes it: only a running
    // battle is saved with the game).
    bt::battle_system_t& Start() {
        // The order matters: the battle system exists only after the initialization, the floor is
        // loaded into it, and only then is it set active. The returned reference is good until the
        // battle is released, which SaveAndLoad does.
        EXPECT_TRUE(bt::btl_initialize(false, false));
        bt::battle_system_t* s = bt::battle_system();
        EXPECT_TRUE(s->load_raw_stratum(0, 1, counted_string_t::from_cstr("cave"), 2, false));
        bt::btl_set_active(true, false);
        return *s;
    }
    // Makes a whole game save and looks for the "battle" key at its top level, so it tests the
    // decision to include a battle and not the battle's content.
    static bool SavedWithABattle() {
        std::vector<uint8_t> saved;
        EXPECT_TRUE(data::game_data_write(saved));
        tagged_node_t root;
        const uint8_t* cursor = saved.data();
        tagged_parse(root, cursor, saved.data() + saved.size(), false);
        return root.find("battle") != nullptr;
    }

    // A battle with something in every section of the document.
    void Populate(bt::battle_system_t& s) {
        // The order of creation fixes the ids the tests expect: player 1, valet 2, boss 3, held
        // enemy 4, trap 5, item 6. Putting another object in between shifts all that follow.
        auto player = bt::unit::create_player(s, UnitInfo(400), {5, 5}, 4);
        s.units.insert_or_assign(player->id, player);
        s.active_player = player;
        auto valet = bt::unit::create_valet(s, UnitInfo(600), {6, 5}, 4);
        s.units.insert_or_assign(valet->id, valet);
        s.companions.emplace(bt::companion_key_t{false, 0}, valet);
        // Of the two enemies only this one carries the type bit 0x200, and only this one is
        // expected in the boss list after a restore.
        auto boss = bt::unit::create_enemy(s, UnitInfo(500), {8, 8}, 2, bt::unit::kTypeEnemy | 0x200, 3);
        s.units.insert_or_assign(boss->id, boss);
        auto held = bt::unit::create_enemy(s, UnitInfo(501), {9, 8}, 2, bt::unit::kTypeEnemy, 2);
        s.units.insert_or_assign(held->id, held);
        // The held unit comes first and the holder second: it is the boss whose hug later answers
        // with the held enemy.
        bt::unit::begin_hold(held, boss);
        s.lowers_index.add(bt::unit::create_trap(s, UnitInfo(800), {2, 2}, 7, 1, 3));
        s.lowers_index.add(bt::unit::create_litem(s, UnitInfo(900), {3, 3}, data::item_t::make(900, 0)));

        s.state.turn.seen_turns = {6, 4};
        s.step_count = 7;
        s.turn_number = 5;
        s.condition_advance_count = 0;  // must not read back as a default
        s.blocked_advance_count = 2;
        s.valet_turn_start_due = 0;
        s.enemy_turn_start_due = 1;
        s.state.reference_cell = -1;
        s.state.win_event = 2;
        s.state.status_accumulator = -40;
        s.state.reserve_mutant = 1;
        s.state.reserve_zako = true;
        s.floor_event.marker.base[1] = 0x30;
        s.floor_event.marker.base[2] = 0x70000;
        s.floor_event.timed_effects = {{3, 0x100}, {5, 0x200}};
        // Must follow the writes to base and timed_effects, which it combines: 0x30, 0x70000,
        // 0x100 and 0x200 give the 0x70330 that the restore test looks for.
        s.floor_event.recompute_marker();
        s.floor_event.sight = 4;
        s.floor_event.sacrifice_state = -1;
        s.floor_weather = 0x0402;
        s.floor_event.alert = std::make_unique<bt::alert_state_t>(bt::alert_state_t{3, 0.5f, 2});
        s.floor_event.loss = 4;
        // The field is an integer that carries the bits of a float, so 0.75 is stored as
        // 0x3F400000. A plain conversion would store 0.
        s.floor_event.dkfh = std::bit_cast<int32_t>(0.75f);
        s.floor_event.stw = std::make_unique<bt::stopped_time_t>();
        s.floor_event.stw->turns = 2;
        s.priority_turns = std::make_unique<std::deque<int32_t>>(std::deque<int32_t>{held->id});
        s.lyki = {7, 9};
        s.enemy_distributer = std::make_unique<bt::race_distributer_t>(bt::make_race_distributer(s.seed, 1));
        // Five draws from each generator move them off their starting states. A restore that
        // merely seeded them again would then give a different document.
        for (int i = 0; i < 5; ++i) s.rng_trap(), s.state.rng_bomb(), s.enemy_distributer->second();
        // Uses the presentation of the running battle, so Start must have been called before.
        presentation->marks = {boss->id};
        // A running battle has its units' decision records (a restore makes them).
        for (auto& [id, unit] : s.units)
            if (unit != player) unit->get_ai();
    }

    // The saved game's bytes, read back after the battle ended (loading a game
    // reloads the tables the units point into): the backup now waits for the script.
    std::vector<uint8_t> SaveAndLoad() {
        // The save has to come before the release, since only a running battle is written. After
        // the release, references to the old battle and the presentation pointer are stale until
        // another battle is made. The bytes are returned as a copy; the originals stay in the game
        // data for the restore to take.
        std::vector<uint8_t> saved;
        EXPECT_TRUE(data::game_data_write(saved));
        bt::btl_release();
        EXPECT_TRUE(data::game_data_read(saved.data(), saved.data() + saved.size()));
        return data::game_data().battle_backup_bytes;
    }
    std::vector<uint8_t> Backup() {
        tagged_writer_t root = tagged_writer_t::open_root_object();
        EXPECT_TRUE(bt::btl_backup_data(*bt::battle_system(), root));
        return root.close_scope();
    }
    static std::string Text(const std::vector<uint8_t>& bytes) {
        tagged_node_t root;
        const uint8_t* cursor = bytes.data();
        tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
        return tagged_print_text(root);
    }
    // The document's text without "marker" and the units' "ai".
    static std::string Comparable(const std::vector<uint8_t>& bytes) {
        // Works on the parsed document because the two omitted parts lie at different depths:
        // "marker" is a top-level member, "ai" a field inside each unit. Members are added in
        // document order, so a changed order of keys counts as a difference too. The document must
        // be an object and its "units" an array of objects, since both are dereferenced unchecked.
        tagged_node_t root;
        const uint8_t* cursor = bytes.data();
        tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
        std::string text;
        for (const auto& member : *root.object()) {
            const std::string key(member.key.text());
            if (key == "marker") continue;
            text += key + ":";
            if (key != "units") {
                text += tagged_print_text(member.value) + "\n";
                continue;
            }
            for (const tagged_node_t& unit : *member.value.array()) {
                for (const auto& field : *unit.object())
                    if (field.key.text() != "ai")
                        text += std::string(field.key.text()) + "=" + tagged_print_text(field.value) + ",";
                text += "\n";
            }
        }
        return text;
    }
    // Gives a new Lua state with the battle functions registered as globals. Both lists end at an
    // entry with a null name. The caller closes the state.
    lua_State* Script() {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        for (auto* list : {bt::battle_lifecycle_script_functions(), bt::battle_unit_script_functions()})
            for (const luaL_Reg* f = list; f->name != nullptr; ++f) lua_register(L, f->name, f->func);
        return L;
    }

    // Not owned. It is null until the first battle is made and follows the latest one from then
    // on.
    BackupPresentation* presentation = nullptr;
};

TEST_F(BattleBackupTest, ARestoredBattleBacksUpAsItWasSaved) {
    bt::battle_system_t& first = Start();
    Populate(first);
    const std::vector<uint8_t> backup = Backup();
    const std::vector<uint8_t> saved = SaveAndLoad();
    // The backup taken directly and the one that went through the game's save file are the same
    // bytes, so writing a backup does not change what the next one contains.
    EXPECT_EQ(saved, backup);

    lua_State* L = Script();
    // The second half of the script checks that the restore used the bytes up: nothing is left to
    // restore, and a second attempt returns false.
    ASSERT_EQ(luaL_dostring(L,
                            "assert(BTL_HasRestore())\n"
                            "assert(BTL_RestoreData())\n"
                            "assert(not BTL_HasRestore() and not BTL_RestoreData())"),
              0)
        << lua_tostring(L, -1);
    lua_close(L);
    // The system has to be fetched again, because the reference taken at the start belongs to the
    // battle that SaveAndLoad released.
    bt::battle_system_t* s = bt::battle_system();
    ASSERT_NE(s, nullptr);

    // The objects keep their ids, so the document matches but for what a restore
    // renews on purpose: the units' decision generators (a
    // restored battle must not repeat its draws) and the facade's marker set (empty
    // until the battle runs again).
    EXPECT_EQ(Comparable(Backup()), Comparable(saved));

    // Logic: party, hold, bosses, marks, queue, the derived flags.
    ASSERT_TRUE(s->get_active_player());
    EXPECT_EQ(s->companions.size(), 1u);
    EXPECT_EQ(s->valet_key_by_id.size(), 1u);
    auto boss = s->units.at(Id(3)), held = s->units.at(Id(4));
    ASSERT_TRUE(boss->hug);
    EXPECT_EQ(boss->hug->held(), held);
    ASSERT_EQ(s->state.boss_list.size(), 1u);
    EXPECT_EQ(s->state.boss_list[0].lock(), boss);
    EXPECT_EQ(*s->marked_units, std::set<int32_t>{Id(3)});
    EXPECT_FALSE(s->state.first_enemy_turn);
    EXPECT_EQ(data::get_ivalue(25), 1);
    // Masked, so that other bits may be set as well. The next check expects the same bits in the
    // first general mask, which the combined marker feeds.
    EXPECT_EQ(s->floor_event.marker.combined & 0x70330, 0x70330);
    EXPECT_EQ(s->general.masks[0] & 0x70330u, 0x70330u);
    EXPECT_EQ(s->turn_number, 5u);
    EXPECT_EQ(s->turn_number, 5u);
    EXPECT_TRUE(s->floor_event.stw->handle);
    // Two objects lie on the floor, the trap and the item, so the count has moved on to 2 after
    // both were added again.
    EXPECT_EQ(s->state.next_lower_id, 2);

    // Presentation: every actor in restore mode, the player in focus, the hold, the
    // time stop, and the loss and darkness orders.
    const auto& c = presentation->calls;
    // The log holds decimal ids: Id(1) is 536870913, so the player's entry reads "actor 536870913
    // 1".
    auto n = [](int32_t i) { return std::to_string(Id(i)); };
    // Each call is only looked for somewhere in the log. Neither the order of the calls nor
    // additional ones are checked.
    for (const std::string& call :
         {"actor " + n(1) + " 1", "actor " + n(4) + " 1", "actor " + n(5) + " 1", "actor " + n(6) + " 1",
          "focus " + n(1), "hug " + n(3) + " " + n(4), std::string("world"), std::string("orders 2"),
          std::string("loss at once")})
        EXPECT_NE(std::find(c.begin(), c.end(), call), c.end()) << call;
}

// The game is saved with the battle only while one runs: not while it is being set
// up, not once its core has finished; held, it still counts as running.
TEST_F(BattleBackupTest, OnlyARunningBattleIsSavedWithTheGame) {
    EXPECT_FALSE(SavedWithABattle());
    ASSERT_TRUE(bt::btl_initialize(false, false));
    EXPECT_FALSE(SavedWithABattle());
    bt::battle_process_object().run();
    EXPECT_TRUE(SavedWithABattle());
    bt::btl_set_active(false, true);
    EXPECT_TRUE(SavedWithABattle());
    // The battle system still exists after this, as the next line asserts, yet the save leaves it
    // out. Existence alone therefore does not decide whether a battle is saved.
    bt::battle_process_object().suspend();
    ASSERT_NE(bt::battle_system(), nullptr);
    EXPECT_FALSE(SavedWithABattle());
}

// Objects come back under the ids they were saved with, whatever order made them and
// whichever fell in between; the next object made takes an id past them all.
TEST_F(BattleBackupTest, ObjectsComeBackUnderTheirSavedIds) {
    bt::battle_system_t& s = Start();
    auto player = bt::unit::create_player(s, UnitInfo(400), {5, 5}, 4);
    s.units.insert_or_assign(player->id, player);
    s.active_player = player;
    s.lowers_index.add(bt::unit::create_trap(s, UnitInfo(800), {2, 2}, 7, 1, 3));
    // The returned pointer is dropped, so the enemy is gone at once, but it has used up id 3. The
    // next enemy gets 4 and the item 5, which leaves a gap that a restore numbering from 1 would
    // close.
    bt::unit::create_enemy(s, UnitInfo(500), {8, 8}, 2, bt::unit::kTypeEnemy, 1);  // fell: not kept
    auto enemy = bt::unit::create_enemy(s, UnitInfo(501), {9, 8}, 2, bt::unit::kTypeEnemy, 2);
    s.units.insert_or_assign(enemy->id, enemy);
    enemy->get_ai();
    s.lowers_index.add(bt::unit::create_litem(s, UnitInfo(900), {3, 3}, data::item_t::make(900, 0)));
    // The id is copied out because the pointers are let go before the battle is released.
    const int32_t enemy_id = enemy->id;
    player.reset();
    enemy.reset();
    const std::vector<uint8_t> saved = SaveAndLoad();

    lua_State* L = Script();
    ASSERT_EQ(luaL_dostring(L, "assert(BTL_RestoreData())"), 0) << lua_tostring(L, -1);
    lua_close(L);
    bt::battle_system_t* restored = bt::battle_system();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Comparable(Backup()), Comparable(saved));
    EXPECT_EQ(restored->units.count(enemy_id), 1u);
    // A counter that started over after the restore would hand out an id that is already in use.
    // The highest saved id is the item's, Id(5).
    EXPECT_GT(bt::unit::take_object_id(*restored), Id(5));
}

TEST_F(BattleBackupTest, WritesFuzzCorpusWhenAsked) {
    // Without the variable the test skips itself, so ordinary runs write no files.
    const char* dir = std::getenv("QUENLOW_WRITE_BATTLE_CORPUS");
    if (!dir) GTEST_SKIP() << "set QUENLOW_WRITE_BATTLE_CORPUS to a folder";
    auto write = [dir](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Without a floor: the plain sections only.
    ASSERT_TRUE(bt::btl_initialize(false, false));
    bt::battle_system_t* bare = bt::battle_system();
    bare->floor_event.timed_effects = {{3, 0x100}};
    bare->floor_event.loss = 2;
    bare->priority_turns = std::make_unique<std::deque<int32_t>>(std::deque<int32_t>{5});
    write("no_floor.bin", Backup());
    Populate(Start());
    write("populated.bin", Backup());
}

TEST_F(BattleBackupTest, IdsOfObjectsThatDidNotComeBackAreDropped) {
    bt::battle_system_t& s = Start();
    Populate(s);
    // No object has this id, nor the one marked on the next line; they stand for references whose
    // object is missing at the restore.
    s.priority_turns->push_back(0x20FFFFFF);
    presentation->marks.insert(0x20FFFFFE);
    const std::vector<uint8_t> saved = SaveAndLoad();
    // The held enemy's kind is gone from the tables: it is skipped, and so is the hold.
    WriteUnits({BattleUnitRecord(8000, {1, 1, 1, 1})});
    // Set again after the unit table was replaced, so the restore surely starts from this copy.
    data::game_data().battle_backup_bytes = saved;
    ASSERT_TRUE(bt::btl_restore_pending());
    bt::battle_system_t* r = bt::battle_system();
    // Four units were saved; the held enemy, of kind 501, is the one that cannot be made again.
    EXPECT_EQ(r->units.size(), 3u);
    EXPECT_FALSE(r->units.at(Id(3))->hug);
    // Unknown ids in the queue turn into 0 and keep their places, so two entries stay two. An
    // unknown marked id is left out of its set altogether.
    EXPECT_EQ(*r->priority_turns, (std::deque<int32_t>{0, 0}));
    EXPECT_EQ(*r->marked_units, std::set<int32_t>{Id(3)});
}

TEST_F(BattleBackupTest, TruncatedAndCorruptCopiesAreRefusedWithoutABattle) {
    bt::battle_system_t& s = Start();
    Populate(s);
    const std::vector<uint8_t> saved = Backup();
    std::vector<std::vector<uint8_t>> copies;
    // The cuts run from a single byte to the whole document less its last byte, so the break falls
    // in the opening bytes, in the middle and right at the end.
    for (const size_t cut : {size_t{1}, size_t{2}, size_t{9}, saved.size() / 3, saved.size() / 2,
                             saved.size() - 2, saved.size() - 1})
        copies.emplace_back(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));

    // A field name that would leave the game's folders.
    s.stratum_request->field_name = counted_string_t::from_cstr("..\\cave");
    copies.push_back(Backup());
    // The good name is put back so that the copies that follow are refused for their radar and not
    // for the name.
    s.stratum_request->field_name = counted_string_t::from_cstr("cave");
    // A radar stream whose block count is larger than its bytes.
    stratum::floor_t* floor = s.stratum.floor.get();
    std::vector<uint8_t> radar = floor->radar_saved_bytes();
    radar[12] = 0xFF;
    floor->radar_bytes = radar;
    copies.push_back(Backup());
    // A radar cut short.
    floor->radar_bytes.resize(floor->radar_bytes.size() / 2);
    // The radar still has the changed count from the step before, so this copy is both miscounted
    // and short.
    copies.push_back(Backup());
    // Units that are not objects.
    {
        tagged_writer_t root = tagged_writer_t::open_root_object();
        root.put_string(std::string_view("units"));
        tagged_writer_t units = root.open_child_array();
        units.put_int32(5);
        units.end_scope();
        copies.push_back(root.close_scope());
    }

    // The index in a failure message tells the copy: 0 to 6 are the cuts, 7 the field name, 8 and
    // 9 the radars, 10 the units. The populated battle is still there on the first pass and must
    // be gone after it, so s and floor are not to be used from here on.
    for (size_t i = 0; i < copies.size(); ++i) {
        data::game_data().battle_backup_bytes = copies[i];
        EXPECT_FALSE(bt::btl_restore_pending()) << i;
        EXPECT_EQ(bt::battle_system(), nullptr) << i;
        // A refused backup is used up just like a good one, so the same bytes are not tried again.
        EXPECT_TRUE(data::game_data().battle_backup_bytes.empty()) << i;
    }
}

TEST_F(BattleBackupTest, AnEmptyBattleWritesOnlyTheKeysThatAreAlwaysThere) {
    Start();
    tagged_node_t root;
    const std::vector<uint8_t> bytes = Backup();
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    std::vector<std::string> keys;
    for (const auto& member : *root.object()) keys.emplace_back(member.key.text());
    // Compared as a list, so the order of the keys is fixed too. Optional sections such as "gacnd"
    // and "hi" must be absent, not written empty.
    EXPECT_EQ(keys, (std::vector<std::string>{"turn", "general", "radar", "result", "seeds", "reloc",
                                              "rlocate", "ritem", "rtrap", "racq", "rbomb", "stratum",
                                              "marker", "units", "lowers"}));
}

TEST_F(BattleBackupTest, SectionsReadWithTheirDefaultsAndLimits) {
    bt::battle_system_t& s = Start();
    // Seed and generator state are copied before the read, to show that the unusable values below
    // leave them as they were.
    const std::array<uint32_t, 4> seed = s.seed;
    const uint64_t reloc = s.rng_reloc.x;
    tagged_writer_t root = tagged_writer_t::open_root_object();
    root.put_string(std::string_view("general"));
    {
        tagged_writer_t g = root.open_child_array();
        // Nulls stand for missing values and take the defaults: a step count of 1, the valets'
        // turn start due, a reference cell of -1. The bool after them is the eighth element and
        // reads as 1.
        for (int i = 0; i < 7; ++i) g.put_null();
        g.put_bool(true);  // the sacrifice state as a bool
    }
    root.put_string(std::string_view("gacnd"));
    {
        tagged_writer_t g = root.open_child_array();
        // Three ids against two masks: only the pairs that are complete count, which gives two
        // conditions, and the masks 4 and 8 together give the 0xC checked below. This scope is
        // ended before its sibling opens; the masks and the outer array end with the block, the
        // inner one first.
        tagged_writer_t ids = g.open_child_array();
        for (int32_t id : {1, 2, 3}) ids.put_int32(id);
        ids.end_scope();
        tagged_writer_t masks = g.open_child_array();
        for (uint32_t m : {4u, 8u}) masks.put_uint32(m);
    }
    root.put_string(std::string_view("hi"));
    root.open_child_array().end_scope();
    root.put_string(std::string_view("seeds"));
    // The seed is four 32-bit words, 16 bytes. With one byte too few it is not taken over in part:
    // the old seed stays whole.
    root.put_binary(std::vector<uint8_t>(15, 1).data(), 15);
    root.put_string(std::string_view("reloc"));
    root.put_unsigned(0);  // a zero state would draw zeros for ever
    const std::vector<uint8_t> bytes = root.close_scope();
    tagged_node_t parsed;
    const uint8_t* cursor = bytes.data();
    tagged_parse(parsed, cursor, bytes.data() + bytes.size(), false);

    // A queue is put in place first so that the check for none means something: the empty "hi"
    // list has to remove it.
    s.priority_turns = std::make_unique<std::deque<int32_t>>();
    // Reads straight into the running battle, without the release and rebuilding of a full
    // restore, so whatever the document does not replace can be compared with its earlier value.
    bt::read_battle_state(s, parsed);
    EXPECT_EQ(s.step_count, 1u);
    EXPECT_TRUE(s.valet_turn_start_due);
    EXPECT_EQ(s.state.reference_cell, -1);
    EXPECT_EQ(s.floor_event.sacrifice_state, 1);
    EXPECT_EQ(data::get_ivalue(25), 1);
    EXPECT_EQ(s.general.global_conditions.size(), 2u);
    EXPECT_EQ(s.floor_event.timed_effects.size(), 2u);
    EXPECT_EQ(s.step_count, 1u);
    EXPECT_EQ(s.general.masks[0] & 0xC, 0xCu);
    EXPECT_FALSE(s.priority_turns);
    EXPECT_EQ(s.seed, seed);
    EXPECT_EQ(s.rng_reloc.x, reloc);
}

TEST_F(BattleBackupTest, TheFloorRequestKeepsOnlyTheKeysOfItsKind) {
    const struct {
        bt::stratum_request_t request;
        const char* text;
    } cases[] = {
        {{1, 2, 5, 0, 0, counted_string_t::from_cstr("cave")},
         "{\"type\":1,\"ver\":2,\"name\":\"cave\",\"rank\":5}"},
        {{2, 0, 0, 300, -3, {}}, "{\"type\":2,\"ver\":0,\"name\":\"\",\"x\":300,\"z\":-3}"},
    };
    // Kind 1 writes a rank but no x and z, kind 2 the reverse; the name is written for both, even
    // when empty. The text comparison fixes the order of the keys as well.
    for (const auto& c : cases) {
        tagged_writer_t root = tagged_writer_t::open_root_object();
        bt::stratum_record_write(c.request, root);
        const std::vector<uint8_t> bytes = root.close_scope();
        EXPECT_EQ(Text(bytes), c.text);
        tagged_node_t parsed;
        const uint8_t* cursor = bytes.data();
        tagged_parse(parsed, cursor, bytes.data() + bytes.size(), false);
        const bt::stratum_request_t back = bt::stratum_record_read(parsed);
        EXPECT_EQ(back.kind, c.request.kind);
        EXPECT_EQ(back.map_argument, c.request.map_argument);
        // For kind 1 neither x nor z is in the document, so this also checks that absent
        // coordinates read back as 0.
        EXPECT_EQ(back.x, c.request.x);
        EXPECT_EQ(back.z, c.request.z);
        EXPECT_EQ(back.field_name.to_std_string(), c.request.field_name.to_std_string());
    }
}

}  // namespace battle_backup_test
}  // namespace quenlow::battle_testing
