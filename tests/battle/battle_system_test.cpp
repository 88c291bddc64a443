// The battle system: its lifecycle driven by a script, its seed and generators,
// and the floor rules of a dungeon run.
#include "battle/system/battle_system.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "battle/actions/action_services.h"
#include "battle/ai/ai_services.h"
#include "battle/logic/moved_units.h"
#include "battle/logic/services.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/piece_field.h"
#include "battle/system/backup_models.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_options.h"
#include "battle/system/floor_setup.h"
#include "battle/system/lifecycle_script.h"
#include "battle/unit/create.h"
#include "data/bt_text_hooks.h"
#include "data/game_data.h"
#include "data/items.h"
#include "effects/runtime/effect.h"
#include "engine/process.h"
#include "engine/script/LuaScript.h"
#include "field/model.h"
#include "tests/battle/battle_fixture.h"
#include "tests/support/lua_userdata.h"

namespace quenlow {
namespace battle_system_test {

using data_testing::Fld1;
using data_testing::Record;

// Record takes 32-bit integer words, so a float has to go in as its exact bit pattern. An ordinary
// conversion would turn the chance 0.5 into the integer 0.
int32_t bits(float f) {
    return std::bit_cast<int32_t>(f);
}

// A btFloor record: id, second word, dungeon id, kind word, map argument, field name.
std::string FloorRecord(int32_t id, int32_t dungeon, uint32_t kind_word, int32_t map_argument = 1,
                        const char* field = "cave") {
    // The second word is fixed at 7. Tests read it back as the floor's level, through the script,
    // the logic services and variable 18.
    std::string r = Record(
        168, {{0, id}, {4, 7}, {8, dungeon}, {12, static_cast<int32_t>(kind_word)}, {16, map_argument}});
    // Copies the name without its terminating zero, so the name ends where the record's own zero
    // bytes begin. It has to fit in the 148 bytes left after offset 20.
    std::memcpy(r.data() + 20, field, std::strlen(field));
    return r;
}
// A btField record: key, rain and snow chances, flag byte.
std::string FieldRecord(const char* key, float rain, float snow, uint8_t flags = 0) {
    std::string r = Record(40, {{28, bits(rain)}, {32, bits(snow)}});
    // The key shares the record with the chances at 28 and 32 and the flag byte at 36. A key
    // longer than 28 bytes would overwrite them.
    std::memcpy(r.data(), key, std::strlen(key));
    r[36] = static_cast<char>(flags);
    return r;
}
// Packs a kind word: the floor number in the low 16 bits, the kind from bit 16 up, and single flag
// bits above it. Kind(3, 0, 2) is 0x00030002, and Kind(3, 1u << 26) is 0x04030001. The number must
// be from 0 to 0xFFFF, or it spills into the kind.
uint32_t Kind(int32_t kind, uint32_t flags = 0, int32_t number = 1) {
    return flags | (static_cast<uint32_t>(kind) << 16) | static_cast<uint32_t>(number);
}

// The facade as a recording: what it was asked, with the driver's waits run on demand.
class RecordingPresentation : public battle::presentation_t {
public:
    // std::to_string writes six decimals, so a time of 0.8 is recorded as "0.800000". Expectations
    // have to spell it that way.
    void wait_time(double s) override { calls.push_back("wait " + std::to_string(s)); }
    // Keeps the callback instead of running it, so a test can look at the state before the wait
    // ends and then let it end through RunDrives.
    void wait_drive(std::function<void()> f) override {
        calls.push_back("drive");
        drives.push_back(std::move(f));
    }
    void discard(std::shared_ptr<void>) override { calls.push_back("discard"); }
    bool driver_empty() override { return true; }
    void advance_driver(double) override {}
    void emit_orders(const battle::act::order_list_t&) override { calls.push_back("emit"); }
    void fade_in_floor(double seconds) override { calls.push_back("fade in " + std::to_string(seconds)); }
    void show_caption(const std::string& text, std::weak_ptr<void>) override {
        calls.push_back("caption " + text);
    }
    void show_alert(bool) override { calls.push_back("alert"); }
    void open_radar(int32_t mode) override { calls.push_back("radar " + std::to_string(mode)); }
    void regard_focus() override { calls.push_back("regard"); }
    void set_markers(const std::set<int32_t>&) override { calls.push_back("markers"); }
    void make_player_panels(const panel_values_t&) override { calls.push_back("panels"); }
    // The calls from here to relocate_valets leave no trace in the recording. A test that compares
    // the whole list of calls therefore does not see them.
    void set_marker_value(uint32_t) override {}
    void set_mp(int32_t, int32_t) override {}
    void flash_mp_pip(int32_t) override {}
    void play_se(const char*, float) override {}
    void set_dp(int32_t) override {}
    void relocate_valets() override {}
    // Runs the queued driver waits once (an idle driver frame).
    void RunDrives() {
        // The queue is moved out before the callbacks run. A callback that asks for another wait
        // then appends to the emptied member, which neither disturbs this loop nor runs in the
        // same round. Chained waits need one call per link.
        auto pending = std::move(drives);
        for (auto& f : pending)
            if (f) f();
    }

    std::vector<std::string> calls;
    std::vector<std::function<void()>> drives;
};

// Stands in for the controller. A test sets the flag directly to say whether a command is awaited.
class FakeController : public battle::controller_t {
public:
    bool waiting_for_command() override { return waiting; }
    bool waiting = false;
};

// Shared set-up: one built-in room, two fields, and factories that hand the battle a recording
// presentation and a fake controller. Floors are left to the individual tests, which write the
// records they need.
class BattleSystemTest : public battle_testing::FloorTest {
protected:
    void SetUp() override {
        FloorTest::SetUp();
        data::game_data_reset();
        WriteRooms({battle_testing::RoomRecord(1, battle_testing::BuiltInRoomValues())});
        // A floor's bare field name "cave" is found under the doubled key CAVE\CAVE, and
        // "dun\cave" under DUN\CAVE. The name test depends on both forms and on letter case not
        // mattering.
        WriteData("btField",
                  Fld1(40, {FieldRecord("CAVE\\CAVE", 0.0f, 0.0f), FieldRecord("DUN\\CAVE", 0, 0)}));
        auto& services = battle::battle_services();
        // The battle receives ownership, while the fixture keeps a plain pointer for reading the
        // recording. That pointer is valid only as long as the presentation it came from, and a
        // later battle's presentation replaces it.
        services.make_presentation = [this](battle::battle_system_t&) {
            auto made = std::make_unique<RecordingPresentation>();
            presentation = made.get();
            return made;
        };
        // The count shows how often the battle asks for a controller. The fixture also holds a
        // shared_ptr, so the battle's weak reference in main can still be locked when a test
        // compares the two.
        services.make_controller = [this](battle::battle_system_t&,
                                          std::shared_ptr<battle::unit::player_unit_t>) {
            ++controllers_made;
            controller = std::make_shared<FakeController>();
            return controller;
        };
        // Only two texts exist: the name of dungeon 0x25000001 and template 169, whose %n the
        // formatter must refuse. Any other lookup gives a default-constructed string.
        bt_text_hooks::get_text = [](int32_t group, int32_t id) {
            if (group == 1 && id == 0x25000001) return counted_string_t::from_cstr("Cave");
            if (group == 0 && id == 169) return counted_string_t::from_cstr("%s B%n");  // refused
            return counted_string_t{};
        };
    }
    void TearDown() override {
        // The battle goes first, while its services and the text hook are still set. The factories
        // capture this fixture, so they are cleared as well and cannot be called after it is gone.
        battle::btl_release();
        battle::battle_services() = {};
        bt_text_hooks::get_text = nullptr;
        FloorTest::TearDown();
    }
    // The table is read again at its next use.
    void WriteFloors(const std::vector<std::string>& records) {
        WriteData("btFloor", Fld1(168, records));
        btFloor.reset();
    }

    // Returns a plain Lua state with the standard libraries and the battle's lifecycle functions
    // as globals. The caller owns it and has to close it.
    lua_State* Script() {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        // The function table has no stored length; an entry with a null name ends it.
        for (const luaL_Reg* f = battle::battle_lifecycle_script_functions(); f->name != nullptr; ++f)
            lua_register(L, f->name, f->func);
        return L;
    }
    // A failed Lua assert makes luaL_dostring return non-zero with its message on top of the
    // stack, which is printed here. ASSERT_EQ leaves this helper only, so the calling test carries
    // on after a failed script.
    void Run(lua_State* L, const char* code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }

    // Not owned; null until a battle has asked for its presentation.
    RecordingPresentation* presentation = nullptr;
    std::shared_ptr<FakeController> controller;
    int controllers_made = 0;
};

// True while a process of that name is registered, which is how the tests see a battle appear and
// go.
bool OnStack(const char* name) {
    return FindProcessByName(name) != nullptr;
}

TEST_F(BattleSystemTest, AScriptInitialisesLoadsRunsAndReleasesABattle) {
    // Floor 0x101 is the one of kind 3, so the boss floor search has to pass over 0x100 and return
    // 0x101. Its number 2 is what _BTL_GetFloorNo reads from the low half of the kind word.
    WriteFloors({FloorRecord(0x100, 0x25000001, Kind(0)), FloorRecord(0x101, 0x25000001, Kind(3, 0, 2))});
    CProcess scene("Script");
    lua_State* L = Script();
    // The order matters: the floor is chosen, then the battle is made, then its floor is laid.
    // _BTL_InitFloor is given a floor id here but answers with the dungeon's id. Loading leaves
    // the battle invisible and inactive; becoming active takes _BTL_Run.
    Run(L,
        "assert(_BTL_InitFloor(0x100, 0, 0, false) == 0x25000001)\n"
        "assert(_BTL_GetStageID(0x100) == 0x25000001 and _BTL_GetFloorNo(0x101) == 2)\n"
        "assert(BTL_FindBossFloorSerial(0x25000001) == 0x101 and _BTL_GetFloorLevel(0x100) == 7)\n"
        "assert(_BTL_Initialize(false))\n"
        "assert(_BTL_LoadRawStratum(1, 'cave', false))\n"
        "assert(BTL_GetRoomSizeX() == 0 and not BTL_IsVisible() and not BTL_IsActive())\n"
        "BTL_SetVisible(true)\nassert(BTL_IsVisible())");
    ASSERT_TRUE(OnStack("Battle"));
    battle::battle_system_t* system = battle::battle_system();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->floor, nullptr);
    EXPECT_EQ(system->stratum_request->kind, 1);
    EXPECT_EQ(system->stratum_request->map_argument, 1);

    // The script makes no player, so one is registered by hand, both in the unit table under its
    // own id and as the active player. Without it a run would queue nothing but a wait, as the
    // next test shows.
    auto player = battle::unit::create_player(*system, nullptr, {2, 2}, 4);
    system->units.insert_or_assign(player->id, player);
    system->active_player = player;

    // Running a battle that already runs succeeds too. The second call is there to show which
    // opening steps repeat and which do not.
    Run(L, "assert(_BTL_Run())\nassert(BTL_IsActive())\nassert(_BTL_Run())");
    EXPECT_EQ(TopProcessName(), "Battle");
    // Each run shows the caption again; the floor comes up out of black once, and the
    // factory makes the controller only once.
    EXPECT_EQ(std::count(presentation->calls.begin(), presentation->calls.end(), "caption Cave"), 2);
    // rfind with position 0 matches only at the start of the string, so this counts the fades
    // whatever their length.
    EXPECT_EQ(std::count_if(presentation->calls.begin(), presentation->calls.end(),
                            [](const std::string& c) { return c.rfind("fade in ", 0) == 0; }),
              1);
    // std::find gives the position of the first match, so this checks that the fade was asked for
    // before the first caption. A missing fade would give end() and fail the comparison.
    EXPECT_LT(std::find(presentation->calls.begin(), presentation->calls.end(), "fade in 0.800000"),
              std::find(presentation->calls.begin(), presentation->calls.end(), "caption Cave"));
    // Two rounds, because a callback run in the first may queue another wait, which RunDrives
    // leaves for the next call.
    presentation->RunDrives();
    presentation->RunDrives();
    EXPECT_EQ(controllers_made, 1);
    // main is a weak reference, so it is locked to compare it with the controller the factory
    // returned last.
    EXPECT_EQ(system->main.lock(), controller);
    EXPECT_TRUE(battle::autosave_pending);

    // After the release the script functions still answer: running and loading return false
    // instead of raising a Lua error.
    Run(L,
        "_BTL_SetActive(false, true)\nassert(not BTL_IsActive())\n_BTL_Release()\n"
        "assert(not _BTL_Run())\nassert(not _BTL_LoadStratum(false))");
    EXPECT_FALSE(OnStack("Battle"));
    EXPECT_EQ(battle::battle_system(), nullptr);
    lua_close(L);
}

// With no active player the opening asks for a single wait and shows no caption, fade or panels.
// Running that wait makes no controller either.
TEST_F(BattleSystemTest, ABattleWithoutAPlayerOpensWithNothingButAnEmptyWait) {
    CProcess scene("Script");
    ASSERT_TRUE(battle::btl_initialize(false, true));
    ASSERT_TRUE(battle::btl_run());
    EXPECT_EQ(presentation->calls, std::vector<std::string>{"drive"});
    presentation->RunDrives();
    EXPECT_EQ(controllers_made, 0);
}

// A new item's identification rolls only while a battle runs: before the first run
// and after the release an item without a record of its own comes identified, during
// the run it follows the chance (0 without a setting).
TEST_F(BattleSystemTest, TheItemRollKnowsWhetherABattleRuns) {
    // Connects the item code to the battle's state. The hook is global, so it is set to null again
    // at the end of the test.
    battle::install_battle_running_hook();
    CProcess scene("Script");
    Xorshift::xorshift_t<64> engine(7);
    // A fresh item is used for each roll, so an earlier identification cannot carry over. The
    // result depends on the battle's state and not on luck, since the chance during a run is 0.
    const auto roll = [&] {
        data::item_t item;
        item.id = 4321;
        item.roll_identified(engine);
        return item.is_identified();
    };
    EXPECT_TRUE(roll());
    ASSERT_TRUE(battle::btl_initialize(false, true));
    // Making a battle does not count as running it, so the item still comes identified here. The
    // change comes with btl_run.
    EXPECT_FALSE(battle::battle_body_running());
    EXPECT_TRUE(roll());
    ASSERT_TRUE(battle::btl_run());
    EXPECT_TRUE(battle::battle_body_running());
    EXPECT_FALSE(roll());
    battle::btl_release();
    EXPECT_TRUE(roll());
    data::item_hooks::battle_running = nullptr;
}

// A new game (the game data's reset) ends the battle that stood, and keeps whatever
// else the reset releases.
TEST_F(BattleSystemTest, TheGameDataResetReleasesTheBattle) {
    auto& release = data::game_data_hooks::release_game_bodies;
    // The hook is global and referred to by reference, so its old value is copied before the
    // counter replaces it.
    const auto saved = release;
    int others = 0;
    release = [&others] { ++others; };
    // Must come after the counter is set, because it builds on the function already installed.
    // Assigning the counter afterwards would drop the battle's release.
    battle::release_battle_on_reset();
    CProcess scene("Script");
    ASSERT_TRUE(battle::btl_initialize(false, true));
    ASSERT_TRUE(battle::btl_run());
    // A weak pointer watches the battle's body without keeping it alive, so expiry proves that the
    // reset let go of the last owner.
    std::weak_ptr<process::common::process_t::body_t> body = battle::battle_process_object().body;
    data::game_data_reset();
    EXPECT_TRUE(body.expired());
    EXPECT_EQ(battle::battle_system(), nullptr);
    EXPECT_FALSE(OnStack("Battle"));
    EXPECT_EQ(others, 1);
    data::game_data_reset();  // without a battle
    EXPECT_EQ(others, 2);
    // The installed function refers to the local counter. Left in place, it would write to a dead
    // variable at the next reset, which the set-up of a following test performs.
    release = saved;
}

TEST_F(BattleSystemTest, ANewBattleIsPlacedUnderTheMenusAboveTheScene) {
    CProcess scene("Script");
    CProcess camp("Camp");
    ASSERT_TRUE(battle::btl_initialize(false, true));
    // The stack is listed from bottom to top. Initialising slips the battle in between the two
    // existing processes, and running it then lifts it above the menu.
    std::vector<std::string> names;
    for (CProcess* p : ProcessStack()) names.push_back(p->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Script", "Battle", "Camp"}));
    ASSERT_TRUE(battle::btl_run());
    EXPECT_EQ(TopProcessName(), "Battle");
}

TEST_F(BattleSystemTest, InitialisingRaisesTheMpByOneAndReleaseResetsTheFloorGlobals) {
    data::set_ivalue(14, 0);  // the maximum is then 1, but the clamp to 0 hides the change
    ASSERT_TRUE(battle::btl_initialize(false, true));
    EXPECT_EQ(data::get_status_section().get().value1, 1);
    EXPECT_FALSE(battle::battle_system()->mp_raised);
    data::set_ivalue(14, 5);
    // Starts below the maximum that variable 14 now allows, so a raise by one is visible: 2 stays
    // 2 in the next call and becomes 3 in the one after.
    battle::unit::set_player_mp(2);
    // The wave schedule of the last battle's turns does not carry into the next one,
    // except through a restore.
    data::get_dungeon_section().modify().next_spawn_turn = 40;
    // With false as the second argument the battle is taken up as it was: the spawn turn stays 40
    // and the MP stays 2. With true, below, the turn goes to 0 and the MP to 3.
    ASSERT_TRUE(battle::btl_initialize(false, false));
    EXPECT_EQ(data::get_dungeon_section().get().next_spawn_turn, 40);
    EXPECT_EQ(data::get_status_section().get().value1, 2);
    ASSERT_TRUE(battle::btl_initialize(true, true));  // the previous battle ends
    EXPECT_EQ(data::get_status_section().get().value1, 3);
    EXPECT_EQ(data::get_dungeon_section().get().next_spawn_turn, 0);
    EXPECT_TRUE(battle::battle_system()->mp_raised);
    EXPECT_FALSE(battle::battle_system()->floor_start_pending);

    // Non-zero values first, so that the zeroes after the release are a visible change.
    data::game_data().inf = {2, 1, 9, true};
    battle::btl_release();
    // A second release finds no battle and has to be harmless.
    battle::btl_release();  // without a battle too
    EXPECT_EQ(data::game_data().inf.maze_rank, 0);
    EXPECT_EQ(data::game_data().inf.floor_parameter, 0);
    EXPECT_FALSE(data::game_data().inf.floor_flag);
}

// An effect that never ends by itself, as a standing cut-in.
class Standing : public CEffect {
public:
    Standing() : CEffect(kCategoryNoDraw, kGroupInterface, 1, 0.0, 1) {}
    // Returning true tells the effect list to keep the effect, so it goes only when something else
    // destroys it.
    bool Update(double) override { return true; }
};

TEST_F(BattleSystemTest, TheEndOfABattleTakesTheEffectsStandingInIt) {
    // The effect list is the owner. The weak pointer shows whether the effect still stands without
    // holding it there.
    std::weak_ptr<CEffect> before = NewEffect<Standing>();
    battle::btl_release();  // no battle, no scene to end: it stands
    EXPECT_FALSE(before.expired());
    // Clears the list so that its emptiness at the end of the loop says something about the
    // battle's own effect alone.
    CEffect::DestroyAll();

    // A battle can end in two ways, by a release or by another battle taking its place. Both have
    // to clear the effects.
    for (const bool by_a_new_battle : {false, true}) {
        SCOPED_TRACE(by_a_new_battle);
        ASSERT_TRUE(battle::btl_initialize(false, true));
        std::weak_ptr<CEffect> standing = NewEffect<Standing>();
        // One update passes first, to show that the effect outlives a frame and does not vanish by
        // itself.
        CEffect::UpdateAll(1.0);
        ASSERT_FALSE(standing.expired());
        if (by_a_new_battle)
            ASSERT_TRUE(battle::btl_initialize(false, true));
        else
            battle::btl_release();
        EXPECT_TRUE(standing.expired());
        EXPECT_TRUE(EffectList().empty());
    }
}

TEST_F(BattleSystemTest, FastForwardIsSlowOnlyWhileTheControllerWaits) {
    ASSERT_TRUE(battle::btl_initialize(false, true));
    battle::battle_system_t* system = battle::battle_system();
    EXPECT_EQ(system->fast_forward_rate(), 5.0);  // no controller yet
    // main does not own the controller, so this local pointer has to live until the last check. If
    // it expired, the rate would be 5.0 again for want of a controller.
    auto waiting = std::make_shared<FakeController>();
    waiting->waiting = true;
    system->main = waiting;
    EXPECT_EQ(system->fast_forward_rate(), 1.0);
    // The skip setting outweighs the waiting controller. It is a global, so it is put back to 0
    // for the tests that follow.
    battle::BtlSkipEnable = 1;
    EXPECT_EQ(system->fast_forward_rate(), 5.0);
    battle::BtlSkipEnable = 0;
}

TEST_F(BattleSystemTest, MakingABattleInstallsTheServicesThatWaitForIt) {
    WriteFloors({FloorRecord(0x100, 0x25000001, Kind(0))});
    // load_stratum takes its floor from the game variables: 7 holds the floor id and 6 the kind
    // word. Both have to agree with a written record before the load.
    data::set_ivalue(7, 0x100);
    data::set_ivalue(6, static_cast<int32_t>(Kind(0)));
    ASSERT_TRUE(battle::btl_initialize(false, true));
    battle::battle_system_t* system = battle::battle_system();
    ASSERT_TRUE(system->load_stratum(false));
    EXPECT_EQ(battle::logic::logic_services().floor_level(), 7);
    EXPECT_TRUE(battle::logic::logic_services().resolve_range != nullptr);
    EXPECT_TRUE(battle::logic::position_services().wake_all_enemies != nullptr);
    EXPECT_FALSE(battle::logic::ai_services().time_stopped());
    // Time counts as stopped while this object exists; the services look at the battle's current
    // state at the moment they are asked.
    system->floor_event.stw = std::make_unique<battle::stopped_time_t>();
    EXPECT_TRUE(battle::logic::ai_services().time_stopped());
    // A token of the catalogue keeps the core busy while it lives.
    const size_t held = system->keep_alive_count();
    auto token = std::make_shared<int32_t>(0);
    battle::actions::action_services().register_wait_token(token);
    EXPECT_EQ(system->keep_alive_count(), held + 1);
    // The DP a turn start grants: the difficulty's amount factor, rounded half up.
    info::difficultyinf_t difficulty{};
    // Rounding half up takes 2.4 to 2 and 2.5 to 3; a factor of 0 grants nothing. The factor is
    // written as a float at byte 24 of the difficulty record.
    for (const auto& [factor, reward] : {std::pair{2.4f, 2}, {2.5f, 3}, {0.0f, 0}}) {
        difficulty.write_f32(24, factor);
        // The system keeps only the address of this local record, so the record has to outlive the
        // calls that read it.
        system->difficulty = &difficulty;
        EXPECT_EQ(battle::logic::logic_services().turn_dp_reward(), reward) << factor;
    }
    system->miasma.stage = 0;
    EXPECT_EQ(battle::logic::logic_services().turn_dp_reward(), 0);
    battle::btl_release();
    // The services stay installed after the release and have to answer without a battle: time is
    // not stopped and the level is 0.
    EXPECT_FALSE(battle::logic::ai_services().time_stopped());  // no battle
    EXPECT_EQ(battle::logic::logic_services().floor_level(), 0);
}

// ---- seed and generators ----

TEST(BattleSeedTest, TheSameVariablesGiveTheSameSeedAndGenerators) {
    // The position in the list is the variable's number, so 0x00030000 at index 6 is a kind word
    // of kind 3, and 0x105 at index 7 is the floor id.
    const std::vector<int32_t> vars{0, 0, 0, 0, 0, 0, 0x00030000, 0x105, 11, 22, 33, 44};
    const auto a = battle::derive_battle_seed(vars);
    EXPECT_EQ(a, battle::derive_battle_seed(vars));
    const auto ga = battle::make_battle_generators(a);
    const auto gb = battle::make_battle_generators(battle::derive_battle_seed(vars));
    // Comparing the state word x is enough here: two generators of the same type with equal state
    // go on to give the same numbers.
    for (auto [x, y] : {std::pair{ga.locate, gb.locate},
                        {ga.trap, gb.trap},
                        {ga.reloc, gb.reloc},
                        {ga.item, gb.item},
                        {ga.acquire, gb.acquire},
                        {ga.bomb, gb.bomb}})
        EXPECT_EQ(x.x, y.x);
    std::vector<int32_t> other = vars;
    // Only the floor id moves, by one, which must be enough to change the seed.
    other[7] = 0x106;
    EXPECT_NE(a, battle::derive_battle_seed(other));
    // The generators made from one seed must not all start alike, or placing and relocating would
    // draw the same sequence.
    EXPECT_NE(ga.locate.x, ga.reloc.x);
}

TEST(BattleSeedTest, FloorIdsWithTheSameStirDifferOnlyByTheirSwap) {
    // Varies the floor id at index 7 and holds the other variables fixed, so a difference between
    // two seeds can come only from the id.
    auto seed_for = [](int32_t f) {
        return battle::derive_battle_seed({0, 0, 0, 0, 0, 0, 0, f, 1, 2, 3, 4});
    };
    // Equal low five bits give the same number of steps; a negative id swaps nothing.
    EXPECT_EQ(seed_for(-1), seed_for(-33));
    EXPECT_EQ(seed_for(7), seed_for(231));  // both multiples of 7: no swap
    EXPECT_NE(seed_for(6), seed_for(38));   // swaps 2 and 3, and 0 and 3
}

// A xorshift generator whose state is zero gives zero forever, so a seed of zeroes must not reach
// the generators. With no variables given, the result still has to be non-zero.
TEST(BattleSeedTest, AnAllZeroSeedComesFromTheSeedSource) {
    const auto seed = battle::derive_battle_seed({});
    EXPECT_NE(seed, (battle::battle_seed_t{}));
}

// ---- floor kinds ----

struct ApplyCase {
    uint32_t kind_word;
    int32_t level;
    uint32_t expected_kind_word;
    bool counter_cleared;
};

TEST_F(BattleSystemTest, AFloorRecordSetsTheFloorVariablesByItsKind) {
    // At level 0 the word 0x00030001 becomes 0x02020001: the kind drops from 3 to 2 and bit 25 is
    // set. At level 1 the same 0x02020001 goes back to 0x00030001, with bit 25 cleared.
    const ApplyCase cases[] = {
        {Kind(3), 0, Kind(2, 1u << 25), true},            // kind 3 becomes 2 without bit 26
        {Kind(3), 1, Kind(3), true},                      // ... and stays 3 at a level
        {Kind(3, 1u << 26), 0, Kind(3, 1u << 26), true},  // bit 26 keeps it
        {Kind(2, 1u << 25), 1, Kind(3), true},            // a level turns 2 into 3
        {Kind(1), 0, Kind(1), false},                     // kind 1 keeps the counter
    };
    for (const ApplyCase& c : cases) {
        WriteFloors({FloorRecord(0x100, 0x25000001, c.kind_word)});
        data::game_data().inf.maze_rank = c.level;
        // Starts from a non-zero counter, so that a cleared one can be told from one left alone.
        data::set_ivalue(22, 9);
        battle::apply_floor_record(*find_floorinf(0x100));
        EXPECT_EQ(static_cast<uint32_t>(data::get_ivalue(6)), c.expected_kind_word)
            << std::hex << c.kind_word;
        // Variable 7 receives the record's id and variable 18 its level, the fixed 7 of
        // FloorRecord, whatever the kind.
        EXPECT_EQ(data::get_ivalue(7), 0x100);
        EXPECT_EQ(data::get_ivalue(18), 7);
        EXPECT_EQ(data::get_ivalue(22) == 0, c.counter_cleared);
    }
}

// The flags a, b and c are the three arguments of btl_next_floor in order. The last two fields are
// what variables 6 and 7 must hold afterwards.
struct NextCase {
    int32_t kind;
    bool a, b, c;
    int32_t counter;   // variable 22
    int32_t override;  // variable 33
    bool result;
    int32_t next_kind;
    int32_t next_floor;
};

TEST_F(BattleSystemTest, NextFloorFollowsTheKindTransitions) {
    // The ids leave a gap after 0x101, so an override of 0x103 matches no record exactly and has
    // to move on to 0x105.
    WriteFloors({FloorRecord(0x100, 0x25000001, Kind(0)), FloorRecord(0x101, 0x25000001, Kind(0, 0, 2)),
                 FloorRecord(0x105, 0x25000001, Kind(0, 0, 3))});
    // The cases fall into two groups: a change of kind that stays on floor 0x100, and an advance
    // that takes the next record and its kind. Kind 2 shows both: with a false it becomes kind 3
    // on the same floor, and with a true it moves on to 0x101.
    const NextCase cases[] = {
        {0, false, false, true, 0, 0, true, 4, 0x100},       // c wins
        {0, false, true, false, 1, 0, true, 1, 0x100},       // the counter enters kind 1 without a roll
        {3, false, true, false, 5, 0, true, 3, 0x100},       // kind 3 stays
        {2, false, false, false, 5, 0, true, 3, 0x100},      // 2 with a false
        {2, true, false, false, 5, 0, true, 0, 0x101},       // 2 with a true advances
        {4, false, false, false, 5, 0, true, 0, 0x100},      // 4 back to 0
        {0, false, false, false, 0, 0, true, 0, 0x101},      // advances
        {0, false, false, false, 0, 0x103, true, 0, 0x105},  // the override: first id at least 0x103
    };
    for (const NextCase& c : cases) {
        // All four variables are set again for each case, since the call before has changed the
        // floor and the kind.
        data::set_ivalue(7, 0x100);
        data::set_ivalue(6, static_cast<int32_t>(Kind(c.kind)));
        data::set_ivalue(22, c.counter);
        data::set_ivalue(33, c.override);
        EXPECT_EQ(battle::btl_next_floor(c.a, c.b, c.c), c.result) << c.kind;
        EXPECT_EQ(battle::floor_kind_of(static_cast<uint32_t>(data::get_ivalue(6))), c.next_kind) << c.kind;
        EXPECT_EQ(data::get_ivalue(7), c.next_floor) << c.kind;
        // The override is used up by the call; left standing, it would redirect the next change of
        // floor as well.
        EXPECT_EQ(data::get_ivalue(33), 0);
    }
    data::set_ivalue(7, 0x105);
    EXPECT_FALSE(battle::btl_next_floor(false, false, false));  // past the last floor
    // An empty kind word means that no floor is set. The call fails even with c true, which wins
    // in the table above.
    data::set_ivalue(6, 0);
    EXPECT_FALSE(battle::btl_next_floor(false, false, true));  // no floor set
}

TEST_F(BattleSystemTest, InitFloorTakesTheDungeonsModeAndLevel) {
    WriteFloors({FloorRecord(0x100, 0x25100005, Kind(0)), FloorRecord(0x200, 0x25000001, Kind(0))});
    // A dungeon id is accepted as well as a floor id. It leads to the dungeon's entry floor, so
    // variable 7 becomes 0x100.
    EXPECT_EQ(battle::btl_init_floor(0x25100005, 1, 42, true), 0x25100005);
    EXPECT_EQ(data::game_data().inf.dungeon_mode, 1);
    EXPECT_EQ(data::game_data().inf.maze_rank, 2);
    EXPECT_EQ(data::game_data().inf.floor_parameter, 42);
    EXPECT_EQ(data::get_ivalue(7), 0x100);
    // An id that matches neither a floor nor a dungeon gives 0 and a logged error, which prints
    // the id in hexadecimal.
    EXPECT_EQ(battle::btl_init_floor(0x300, 1, 0, false), 0);
    EXPECT_TRUE(log.contains("battle\\btSystem(5758): error: floor not found. 300"));
    // A floor id is its own entry; a dungeon id is resolved to the dungeon's floor.
    EXPECT_EQ(battle::btl_find_entry_floor_serial(0x200), 0x200);
    EXPECT_EQ(battle::btl_find_entry_floor_serial(0x25100005), 0x100);
}

// The expected request for one kind word and map argument. Cells x and z are compared only for
// request kind 2, the fixed floor.
struct BuildCase {
    uint32_t kind_word;
    int32_t map_argument;  // as x in the low and z in the high half
    int32_t request_kind;
    int32_t x, z;
};

TEST_F(BattleSystemTest, TheFloorKindChoosesHowTheFloorIsBuilt) {
    const int32_t at_cell = (4 << 16) | 3;  // x 3, z 4
    // A map argument is taken as a cell size only when its high half is filled. So 0x00040003
    // gives a fixed floor of 3 by 4, while 1 under the same kind word gives request kind 1. Kinds
    // 2 and 5 do not need an argument for their fixed 5 by 5 and 9 by 9.
    const BuildCase cases[] = {
        {Kind(0), 1, 1, 0, 0},
        {Kind(0, 1u << 29), at_cell, 2, 3, 4},
        {Kind(0, 1u << 29), 1, 1, 0, 0},
        {Kind(1), 1, 1, 0, 0},
        {Kind(2), 1, 2, 5, 5},
        {Kind(3, 1u << 26), 1, 1, 0, 0},
        {Kind(3, 1u << 26), at_cell, 2, 3, 4},
        {Kind(4), 1, 1, 0, 0},
        {Kind(5), 1, 2, 9, 9},
    };
    ASSERT_TRUE(battle::btl_initialize(false, true));
    battle::battle_system_t* system = battle::battle_system();
    for (const BuildCase& c : cases) {
        WriteFloors({FloorRecord(0x100, 0x25000001, c.kind_word, c.map_argument)});
        data::set_ivalue(7, 0x100);
        data::set_ivalue(6, static_cast<int32_t>(c.kind_word));
        EXPECT_TRUE(system->load_stratum(false)) << std::hex << c.kind_word;
        ASSERT_NE(system->stratum_request, nullptr);
        EXPECT_EQ(system->stratum_request->kind, c.request_kind) << std::hex << c.kind_word;
        EXPECT_EQ(system->mode, battle::floor_kind_of(c.kind_word));
        ASSERT_NE(system->floor, nullptr) << std::hex << c.kind_word;
        if (c.request_kind == 2) {
            EXPECT_EQ(system->stratum_request->x, c.x);
            EXPECT_EQ(system->stratum_request->z, c.z);
            // A fixed floor is one open room of that many cells inside its border.
            EXPECT_EQ(system->floor_info.room_size_x, c.x);
            EXPECT_EQ(system->floor_info.room_size_z, c.z);
            EXPECT_EQ(system->floor->stratum_room_of_cell(stratum::cell_to_grid_no({2, 2})), 0);
            // The room starts at cell 2, so its last cell is 1 plus the size. For x 3 and z 4 the
            // cells 2 to 4 and 2 to 5 belong to room 0, and x 5 already lies outside, giving -1.
            EXPECT_EQ(system->floor->stratum_room_of_cell(stratum::cell_to_grid_no({1 + c.x, 1 + c.z})), 0);
            EXPECT_EQ(system->floor->stratum_room_of_cell(stratum::cell_to_grid_no({2 + c.x, 2})), -1);
        }
    }
    // The enemy lottery of the last floor is emptied for the new one; its engines go on.
    system->enemy_distributer =
        std::make_unique<battle::race_distributer_t>(battle::make_race_distributer(system->seed, 1));
    // An entry is added by hand so that the emptying has something to remove. The engine's state
    // is noted because a load that reseeded it would repeat earlier draws.
    system->enemy_distributer->entries.push_back({1.0, 7});
    const uint64_t engine = system->enemy_distributer->engine.x;
    EXPECT_TRUE(system->load_stratum(false));
    EXPECT_TRUE(system->enemy_distributer->entries.empty());
    EXPECT_EQ(system->enemy_distributer->engine.x, engine);
}

// A floor the build cannot make leaves no floor behind and says why in the log; the
// battle can load the next floor afterwards.
TEST_F(BattleSystemTest, AFloorThatCannotBeBuiltIsDroppedWithALoggedError) {
    const int32_t too_wide = (0x7FFF << 16) | 0x7FFF;  // 32767 x 32767 cells
    ASSERT_TRUE(battle::btl_initialize(false, true));
    battle::battle_system_t* system = battle::battle_system();
    const struct {
        const char* what;
        uint32_t kind_word;
        int32_t map_argument;
        const char* field;
    } failures[] = {
        {"a fixed cell beyond any map", Kind(0, 1u << 29), too_wide, "cave"},
        {"a field without its record", Kind(2), 1, "nowhere"},
    };
    // A good floor is loaded before the bad one, so the failure has to drop a floor that really
    // stood. Loading the good one again afterwards shows that the failed build leaves the battle
    // usable.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        WriteFloors({FloorRecord(0x100, 0x25000001, Kind(0)),
                     FloorRecord(0x101, 0x25000001, f.kind_word, f.map_argument, f.field)});
        data::set_ivalue(7, 0x100);
        data::set_ivalue(6, static_cast<int32_t>(Kind(0)));
        ASSERT_TRUE(system->load_stratum(false));
        ASSERT_NE(system->floor, nullptr);
        data::set_ivalue(7, 0x101);
        data::set_ivalue(6, static_cast<int32_t>(f.kind_word));
        EXPECT_FALSE(system->load_stratum(false));
        EXPECT_EQ(system->floor, nullptr);
        // The floor is reachable by two routes, from the system and from its stratum, and neither
        // may keep the old one after a failure.
        EXPECT_EQ(system->stratum.floor, nullptr);
        EXPECT_TRUE(log.contains("error: the floor cannot be built. 101"));
        data::set_ivalue(7, 0x100);
        data::set_ivalue(6, static_cast<int32_t>(Kind(0)));
        EXPECT_TRUE(system->load_stratum(false));
        EXPECT_NE(system->floor, nullptr);
    }
}

// ---- weather ----

TEST_F(BattleSystemTest, WeatherAlwaysComesOnTheFirstPossibleFloorAndThenByChance) {
    WriteData("btField",
              Fld1(40, {FieldRecord("SNOW\\SNOW", 0.0f, 0.5f, 0x08), FieldRecord("RAIN\\RAIN", 1.0f, 0.0f),
                        FieldRecord("DRY\\DRY", 0.0f, 0.0f)}));
    WriteFloors({FloorRecord(0x100, 0x25000001, Kind(0), 1, "snow"),
                 FloorRecord(0x101, 0x25000001, Kind(0), 1, "rain"),
                 FloorRecord(0x102, 0x25000001, Kind(2), 1, "snow"),
                 FloorRecord(0x103, 0x25000001, Kind(0), 1, "dry")});
    // Takes the kind word from the record itself, so the result does not depend on variables 6 and
    // 7. The id has to be one written above, as the record is used without a null check.
    auto weather = [](int32_t id) {
        battle::floor_info_t info;
        info.record = find_floorinf(id);
        info.kind_word = info.record->kind_word();
        return battle::compute_floor_weather(info);
    };
    // The low byte is the weather, 1 for rain and 2 for snow. Above it, 0x0100 marks the first of
    // its kind, 0x0200 hunger and 0x0400 the field's flag, so the first snow is 2 + 0x0100 +
    // 0x0200 + 0x0400 = 0x0702.
    EXPECT_EQ(weather(0x100), 0x0702u);  // snow, first of its kind, the field's flag, hunger
    EXPECT_EQ(data::get_ivalue(36), 4);
    // The snow before it does not use up the first rain, since each kind of weather has its own
    // first time. The second call loses just the 0x0100 and goes from 0x0301 to 0x0201.
    EXPECT_EQ(weather(0x101), 0x0301u);  // the first rain
    EXPECT_EQ(weather(0x101), 0x0201u);  // a chance of 1 always holds
    EXPECT_EQ(weather(0x102), 0u);       // kind 2 has none
    // Both chances are 0 here, so the rule that the first time always comes does not apply.
    EXPECT_EQ(weather(0x103), 0u);
    int snowy = 0;
    // The first snow is already spent, so these calls really roll. Of 200 at 0.5 about 100 are
    // expected with a deviation near 7, which leaves the bounds of 50 and 150 some seven
    // deviations away.
    for (int i = 0; i < 200; ++i) snowy += (weather(0x100) & 0xFF) == 2 ? 1 : 0;
    EXPECT_GT(snowy, 50);  // later floors roll the chance of 0.5
    EXPECT_LT(snowy, 150);
}

// ---- names ----

TEST_F(BattleSystemTest, FieldNamesNameFilesOnlyAsPlainIdentifiersWithARecord) {
    // "rock" is well formed and fails for want of a record. The other refusals include steps to a
    // parent folder, leading, doubled or trailing separators, a drive prefix and an empty name, so
    // that a name cannot lead out of the map folder.
    const std::pair<const char*, bool> cases[] = {
        {"cave", true},      {"dun\\cave", true}, {"CAVE", true},    {"rock", false},
        {"..\\cave", false}, {"/cave", false},    {"\\cave", false}, {"dun\\\\cave", false},
        {"cave\\", false},   {"c:cave", false},   {"", false},       {"cavecavecavecave", false},
    };
    for (const auto& [name, usable] : cases) EXPECT_EQ(battle::field_name_usable(name), usable) << name;

    ASSERT_TRUE(battle::btl_initialize(false, true));
    // The loader applies the name rule itself: it returns false and logs the name instead of
    // looking for files.
    EXPECT_FALSE(
        battle::battle_system()->load_raw_stratum(0, 1, counted_string_t::from_cstr("..\\cave"), 2, false));
    EXPECT_TRUE(log.contains("bad field name"));
}

TEST_F(BattleSystemTest, ARawFloorLaysItsFieldPiecesIntoTheBattlesLayer) {
    ASSERT_TRUE(battle::btl_initialize(false, true));
    battle::battle_system_t& system = *battle::battle_system();
    ASSERT_TRUE(system.load_raw_stratum(1, 1, counted_string_t::from_cstr("cave"), 2, false));
    // No piece files here: the field is laid anyway, with the fallback view.
    EXPECT_TRUE(std::dynamic_pointer_cast<stratum::piece_field_t>(system.layer().field));
}

// An ended battle leaves its floor's models to the scripts, hidden, until the battle
// system is released; without a script engine they go with the battle.
TEST_F(BattleSystemTest, AnEndedBattleLeavesItsFloorModelsToTheScripts) {
    // The real model files are copied from the source tree into the sandbox, because a field
    // without piece files has no models to watch. Binary mode keeps their bytes unchanged.
    const std::filesystem::path cave =
        std::filesystem::path(QUENLOW_SOURCE_DIR) / "game" / "mesh" / "map" / "cave";
    for (const auto& entry : std::filesystem::directory_iterator(cave)) {
        std::ifstream in(entry.path(), std::ios::binary);
        sandbox.WriteFile("program/mesh/map/cave/" + entry.path().filename().string(),
                          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Returns a weak pointer, so the test itself does not keep the model alive. The count is
    // tested again before front() because EXPECT_TRUE does not stop the lambda, and front() on an
    // empty list is undefined.
    const auto lay_floor = [] {
        EXPECT_TRUE(battle::btl_initialize(false, true));
        battle::battle_system_t& system = *battle::battle_system();
        EXPECT_TRUE(system.load_raw_stratum(1, 1, counted_string_t::from_cstr("cave"), 2, false));
        auto field = std::dynamic_pointer_cast<stratum::piece_field_t>(system.layer().field);
        EXPECT_TRUE(field && field->model_count() > 0);
        return field && field->model_count() > 0
                   ? std::weak_ptr<quenlow::field::CModel>(field->models().front())
                   : std::weak_ptr<quenlow::field::CModel>();
    };

    // No script engine: nothing keeps them.
    std::weak_ptr<quenlow::field::CModel> model = lay_floor();
    // Releases the process object directly, which ends the battle but is less than btl_release.
    // The difference matters below, where the models outlive this call and go with the other.
    battle::battle_process_object().release();
    EXPECT_TRUE(model.expired());

    StartScriptEngine();
    lua_State* L = GetScriptState();
    ASSERT_NE(L, nullptr);
    model = lay_floor();
    battle::battle_process_object().release();
    ASSERT_FALSE(model.expired());
    // The kept model still exists but must be neither drawn nor animated, so both flags have to be
    // clear.
    EXPECT_EQ(model.lock()->flags() & (quenlow::field::CModel::kVisible | quenlow::field::CModel::kAnimated),
              0);
    lua_getglobal(L, "btl_backuped_resource");
    // The scripts hold the models through this global userdata. The cast gives null for a wrong or
    // missing object, which the assertion below catches before it is used.
    auto* kept = dynamic_cast<battle::backed_up_models_t*>(testing_support::to_full_userdata(L, -1));
    // Popping the value does not free it, since the global still refers to it; kept stays valid
    // until btl_release.
    lua_pop(L, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_GT(kept->size(), 0u);
    battle::btl_release();  // the scripts let go
    EXPECT_TRUE(model.expired());
    StopScriptEngine();
}

TEST_F(BattleSystemTest, FloorNamesUseTheirTemplatesOnlyThroughTheCheckedFormatter) {
    // Bit 24 on floor 0x100 selects template 169. The second floor belongs to a dungeon for which
    // the text hook has no name.
    WriteFloors({FloorRecord(0x100, 0x25000001, Kind(0, 1u << 24)), FloorRecord(0x101, 0x25000002, Kind(0))});
    // A refused template falls back to the bare dungeon name, so a bad text costs the suffix and
    // not the whole name.
    EXPECT_EQ(battle::btl_get_floor_name(0x100), "Cave");  // "%s B%n" is refused
    EXPECT_EQ(battle::btl_get_floor_name(0x101), "");      // no dungeon name
    // Replaces the fixture's texts with templates the formatter accepts; TearDown clears the hook
    // again.
    bt_text_hooks::get_text = [](int32_t group, int32_t id) {
        if (group == 1) return counted_string_t::from_cstr("Cave");
        if (group == 0 && id == 169) return counted_string_t::from_cstr("%s B");
        if (group == 0 && id == 165) return counted_string_t::from_cstr("%s %dF");
        return counted_string_t{};
    };
    EXPECT_EQ(battle::btl_get_floor_name(0x100), "Cave B");
    // btl_get_floor_name_ex reads the kind word in variable 6 rather than the record's. That word
    // has number 12 and no bit 24, so template 165 is used and gives "Cave 12F", although the
    // record itself says number 1.
    data::set_ivalue(6, static_cast<int32_t>(Kind(0, 0, 12)));
    EXPECT_EQ(battle::btl_get_floor_name_ex(0x100), "Cave 12F");
}

}  // namespace battle_system_test
}  // namespace quenlow
