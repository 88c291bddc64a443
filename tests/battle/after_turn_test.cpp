// The after-turn pass over the floor objects under the player, driven one step at a
// time, and the devices it sets off: items picked up, traps by their kind and
// avoidance, stopped time, and the portals that end the battle with their result.
// Also the dungeon's data interface over the same battle, before and after release.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/base/logic_serial.h"
#include "battle/screen/dungeon_items.h"
#include "battle/screen/io/dungeon_io.h"
#include "battle/screen/lower_notes.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/unit/create.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "data/items.h"
#include "tests/battle/act_fixture.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace after_turn_test {

namespace bt = quenlow::battle;
using bt::main_t;
using bt::screen_services;
using data_testing::RecordBytes;

// Steps the battle controller's after-turn pass by hand and checks its effect on floor objects,
// the inventory and the battle result. The fixture puts a player on (3, 2) of a small walled floor
// and replaces the screen services with fakes that record trap skills and keep a question box's
// answer callback. Tests place items and devices in the lowers index, then either step the pass,
// whose first call collects and whose later calls act, or activate a device directly. Later tests
// reach the same battle through the dungeon interface and menu functions. Battle, services,
// inventory and result are global, so TearDown resets them.
constexpr int32_t kHerb = 0x06000001, kStone = 0x06000002, kInertItem = 0x06000003;
constexpr int32_t kSkillTrap = 0x01000010, kStickyTrap = 0x01000011, kAvoidable = 0x01000012;
constexpr int32_t kPortal = 0x01000013, kExit = 0x01000014, kInertDevice = 0x01000015;
// The top bit is set, so as int32_t the value is negative (0x80000001 becomes -2147483647); the
// cast from an unsigned literal keeps the hex form readable.
constexpr int32_t kNextCode = static_cast<int32_t>(0x80000001u);
constexpr int32_t kExitCode = static_cast<int32_t>(0x80000003u);

// kind 3 to 5, device kind, flags.
std::string Device(int32_t id, int32_t kind, int32_t device_kind, uint32_t flags = 0) {
    // Fields are written at fixed byte offsets of a 76-byte record: the kind at 12 decides how the
    // pass treats the object, the device kind at 20 what activating it does. Fields not set here
    // are left as RecordBytes creates them.
    RecordBytes r(76);
    r.i32(0, id).i32(12, kind).i32(20, device_kind).u32(68, flags);
    return r;
}

// Shared battle for the tests. Fakes capture the fixture and write into its members, so a test
// reads skills_run, window and answer to learn what the controller asked for.
class AfterTurnTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        WriteUnits({data_testing::ItemRecord({kHerb, 6}), data_testing::ItemRecord({kStone, 6}),
                    data_testing::ItemRecord({kInertItem, 6, bt::kLowerInert}), Device(kSkillTrap, 3, 1),
                    Device(kStickyTrap, 5, 1), Device(kAvoidable, 4, 1), Device(kPortal, 3, 2),
                    Device(kExit, 3, 3, bt::kDeviceRemove | bt::kDeviceReveal), Device(kInertDevice, 3, 5)});
        // Tables first: the units point into them.
        Table("btSkill", 88,
              {SkillRecord(kSkillTrap, 2), SkillRecord(kStickyTrap, 2), SkillRecord(kAvoidable, 2)});
        // Has to succeed before battle_system() is used below; the ASSERT leaves SetUp early on
        // failure, with bs still null, which TearDown allows for.
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        DrawFloor({
            "#########",
            "#1111111#",
            "#1111111#",
            "#1111111#",
            "#########",
        });
        // The battle gets a plain pointer while the fixture keeps the floor in floor_, so the
        // pointer has to be cleared before the battle is released.
        bs->floor = floor_.get();
        player = bt::unit::create_player(*bs, UnitInfo(400), {3, 2}, 4);
        bs->units.insert_or_assign(player->id, player);
        bs->active_player = player;

        auto& s = screen_services();
        s.now = [] { return 1.0; };
        s.play_sound = [](const char*, float) {};
        s.turn_step = [this](bt::unit::unit_t&, const bt::logic::turn_command&, bool, bool) {
            ++turns;
            return bt::act::order_list_t{};
        };
        // Records which device fired and returns skill_result, so a test picks the outcome of a
        // trap skill without running one.
        s.run_device_skill = [this](bt::unit::ltrap_t& device, const info::skillinf_t&, bt::unit::unit_t&,
                                    bt::act::order_list_t&) {
            skills_run.push_back(device.data_id());
            return skill_result;
        };
        // Stands in for a yes/no box: nothing is answered here. The test calls the stored callback
        // itself, which lets it check the state between question and answer.
        s.query_box = [this](const std::string&, const std::string&, std::function<void(bool)> on_answer) {
            window = std::make_shared<int>(0);
            answer = std::move(on_answer);
            return window;
        };
        main = bt::make_main(*bs);
        bs->main = main;
        // -1 marks that no result is set; the portal tests compare against it, so a value left by
        // an earlier test would mislead them.
        data::modify_result_section().result = -1;
    }
    void TearDown() override {
        main.reset();
        // bs is null when a test has already released the battle itself, and then there is no
        // floor pointer to clear.
        if (bs != nullptr) bs->floor = nullptr;
        bt::btl_release();
        // The fakes hold a pointer to this fixture, which is destroyed after TearDown, so they are
        // dropped here.
        screen_services() = {};
        data::game_data().items.modify_entries().clear();
        data::modify_result_section().result = -1;
        RangeTest::TearDown();
    }

    std::shared_ptr<bt::unit::litem_t> Item(int32_t id, stratum::cell_t cell) {
        auto item = bt::unit::create_litem(*bs, UnitInfo(id), cell, data::item_t::make(id, 0));
        bs->lowers_index.add(item);
        return item;
    }
    std::shared_ptr<bt::unit::ltrap_t> Trap(int32_t id, stratum::cell_t cell, int32_t code = 0) {
        auto trap = bt::unit::create_trap(*bs, UnitInfo(id), cell, code, 1, 0x7FFFFFFF);
        bs->lowers_index.add(trap);
        return trap;
    }
    bool OnFloor(int32_t id) {
        // Matches the id of the placed object, not its data record id, so two herbs on the floor
        // are told apart.
        for (const auto& e : bs->lowers_index.entries)
            if (e.object->id == id) return true;
        return false;
    }
    std::vector<int32_t> Inventory() {
        std::vector<int32_t> ids;
        for (const auto& item : data::game_data().items.entries()) ids.push_back(item.id);
        return ids;
    }
    // Starts the pass as a turn runner leaves it.
    void TurnEnded() {
        // Step 0 is the collecting step. A reference cell of -1 matches no real cell, so the
        // player's cell counts as new; if it kept the old cell, the pass would collect nothing, as
        // the end of the next test shows.
        main->after_turn_step = 0;
        bs->state.reference_cell = -1;
        bs->step_count = 2;
        bs->turn_number = 2;
    }

    // Not owned. A test that calls btl_release itself must set this to null, or TearDown would
    // write through a dangling pointer.
    bt::battle_system_t* bs = nullptr;
    std::shared_ptr<bt::unit::player_unit_t> player;
    std::shared_ptr<main_t> main;
    int turns = 0;
    // What the fake trap skill returns: 0 by default, while a negative value makes the pass drop
    // its list and start collecting again.
    int32_t skill_result = 0;
    std::vector<int32_t> skills_run;
    // The fixture holds the strong reference to the fake box, so resetting it is how a test closes
    // the box.
    std::shared_ptr<int> window;
    std::function<void(bool)> answer;
};

// Traces five calls: collect (step 0 to 1), pick up the herb (stays 1), run out of objects (stays
// 1, list dropped), move on (2), end the turn (4). The stone on (2, 2) enters through the trail,
// not the player's cell, and passed items are not picked up.
TEST_F(AfterTurnTest, OneObjectActsPerStepNearestFirstAndPassedItemsStay) {
    const auto near = Item(kHerb, {3, 2});
    const auto far = Item(kStone, {2, 2});
    const auto inert = Item(kInertItem, {3, 2});
    TurnEnded();
    main->trail.push_back({{{2, 2}, {3, 3}}, false});  // passed over during a walk

    main->after_turn_pass();  // collect
    ASSERT_NE(main->lowers, nullptr);
    EXPECT_EQ(main->after_turn_step, 1);
    main->after_turn_pass();  // the nearest: picked up; the step stays
    EXPECT_EQ(Inventory(), std::vector<int32_t>{kHerb});
    EXPECT_FALSE(OnFloor(near->id));
    EXPECT_EQ(main->after_turn_step, 1);
    main->after_turn_pass();  // the inert item is skipped, the passed item left lying
    EXPECT_EQ(main->after_turn_step, 1);
    EXPECT_TRUE(OnFloor(far->id));
    EXPECT_TRUE(OnFloor(inert->id));
    EXPECT_EQ(main->lowers, nullptr);
    main->after_turn_pass();  // nothing left: on to the end of the turn
    EXPECT_EQ(main->after_turn_step, 2);
    // Cleared just before the last call, so the true seen afterwards must come from that call.
    bt::autosave_pending = false;
    main->after_turn_pass();  // the turn ends and the save point is marked
    EXPECT_EQ(main->after_turn_step, 4);
    EXPECT_EQ(bs->state.turn.seen_turns, (std::array<uint32_t, 2>{2, 2}));
    EXPECT_TRUE(bt::autosave_pending);
    EXPECT_EQ(Inventory(), std::vector<int32_t>{kHerb});

    // The same cell again collects nothing new.
    main->after_turn_step = 0;
    main->after_turn_pass();
    EXPECT_EQ(main->lowers, nullptr);
}

// With a capacity of 0 the pick-up on the second call fails, and the herb must stay in the index
// instead of being lost between floor and inventory.
TEST_F(AfterTurnTest, AFullInventoryLeavesTheItem) {
    data::game_data().items.set_capacity(0);
    const auto herb = Item(kHerb, {3, 2});
    TurnEnded();
    main->after_turn_pass();
    main->after_turn_pass();
    EXPECT_TRUE(OnFloor(herb->id));
    EXPECT_TRUE(Inventory().empty());
    // The capacity is global and this fixture's TearDown clears just the entries, so the test sets
    // it back itself.
    data::game_data().items.set_capacity(-1);
}

// Kind 3 fires when the player stops on it, even in stopped time, but not when passed over. Kind 5
// fires when merely passed over, and is held while time is stopped. Each case needs two calls, one
// to collect and one to act.
TEST_F(AfterTurnTest, TrapsActByKindAndStoppedTimeHoldsAllButKindThree) {
    struct Case {
        int32_t id;
        bool stopped_on, time_stopped;
        bool runs;
    } cases[] = {
        {kSkillTrap, true, false, true},   {kSkillTrap, false, false, false},
        {kStickyTrap, false, false, true}, {kStickyTrap, true, true, false},
        {kSkillTrap, true, true, true},
    };
    for (const Case& c : cases) {
        bs->lowers_index.entries.clear();
        // The entries were cleared directly rather than through the index's own methods, so the
        // revision is bumped by hand to mark the change.
        bs->lowers_index.bump_revision();
        skills_run.clear();
        const auto trap = Trap(c.id, c.stopped_on ? stratum::cell_t{3, 2} : stratum::cell_t{4, 2});
        // A non-null stw is what means stopped time; it is reset at the end of the loop so the
        // next case starts with time running.
        if (c.time_stopped) bs->floor_event.stw = std::make_unique<bt::stopped_time_t>();
        TurnEnded();
        // The trap lies on (4, 2), beside the player, so this trail entry is what brings it into
        // the collection.
        if (!c.stopped_on) main->trail.push_back({{{4, 2}, {5, 3}}, false});
        main->after_turn_pass();
        main->after_turn_pass();
        EXPECT_EQ(skills_run.size(), c.runs ? 1u : 0u) << c.id << c.stopped_on << c.time_stopped;
        bs->floor_event.stw.reset();
    }
}

TEST_F(AfterTurnTest, ANegativeTrapResultRestartsTheCollection) {
    Trap(kSkillTrap, {3, 2});
    Item(kHerb, {3, 2});
    // The herb shares the cell, so an empty inventory at the end proves that the pass stopped
    // after the trap instead of going on to the next object.
    skill_result = -1;
    TurnEnded();
    main->after_turn_pass();
    main->after_turn_pass();  // the trap (higher kind) acts first and stops the list
    EXPECT_EQ(skills_run.size(), 1u);
    EXPECT_EQ(main->lowers, nullptr);
    EXPECT_EQ(main->after_turn_step, 0);
    EXPECT_TRUE(Inventory().empty());
}

TEST_F(AfterTurnTest, AvoidanceByTheConfiguredChance) {
    // The chances 0 and 1 take luck out of the test: at 0 the trap must fire, at 1 it must be
    // avoided. Neither outcome seals the result.
    for (const double chance : {0.0, 1.0}) {
        WriteConfig({{29, chance}});
        bs->lowers_index.entries.clear();
        bs->lowers_index.bump_revision();
        skills_run.clear();
        const auto trap = Trap(kAvoidable, {3, 2});
        bt::lower_notes_t notes(*bs);
        const bt::lower_result_t result = main->activate_device(*trap, player.get(), notes);
        EXPECT_FALSE(result.sealed);
        EXPECT_EQ(skills_run.size(), chance == 0.0 ? 1u : 0u) << chance;
    }
}

// Device kind 2 treats the answer as a real choice: on no, the result stays -1 and game value 22
// stays 0. Device kind 3 in the next test finishes on the same answer.
TEST_F(AfterTurnTest, APortalAnsweredNoLeavesTheBattleRunning) {
    const auto portal = Trap(kPortal, {3, 2}, kNextCode);
    bt::lower_notes_t notes(*bs);
    const bt::lower_result_t result = main->activate_device(*portal, player.get(), notes);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(result.window.expired());
    answer(false);
    EXPECT_EQ(data::get_result_section().result, -1);
    EXPECT_EQ(data::get_ivalue(22), 0);
}

// The device leaves the floor on activation, before the question is answered; the local pointer
// keeps the object alive for the id check.
TEST_F(AfterTurnTest, AConfirmedExitSetsTheResultOnceAndIsRemoved) {
    const auto exit = Trap(kExit, {3, 2}, kExitCode);
    bt::lower_notes_t notes(*bs);
    main->activate_device(*exit, player.get(), notes);
    EXPECT_FALSE(OnFloor(exit->id));  // removal wins over revealing
    ASSERT_TRUE(answer);
    answer(false);  // no review: the exit finishes at once
    EXPECT_EQ(data::get_result_section().result, 4);
    EXPECT_EQ(data::get_result_section().value, kExitCode);

    // A later portal does not overwrite the result.
    const auto other = Trap(kExit, {3, 2}, kNextCode);
    // Emptied so that the ASSERT after the activation proves a second question was asked, rather
    // than finding the first callback still stored.
    answer = nullptr;
    main->activate_device(*other, player.get(), notes);
    ASSERT_TRUE(answer);
    answer(false);
    EXPECT_EQ(data::get_result_section().value, kExitCode);
}

// With no box service there is nobody to ask, so activation itself writes result 4 and returns an
// empty window reference, which reads as expired.
TEST_F(AfterTurnTest, WithoutABoxThePortalFinishesAtOnce) {
    screen_services().query_box = nullptr;
    const auto exit = Trap(kExit, {3, 2}, kExitCode);
    bt::lower_notes_t notes(*bs);
    const bt::lower_result_t result = main->activate_device(*exit, player.get(), notes);
    EXPECT_TRUE(result.window.expired());
    EXPECT_EQ(data::get_result_section().result, 4);
}

TEST_F(AfterTurnTest, TheDungeonInterfaceAnswersFromTheLiveBattleUntilItIsReleased) {
    const uint64_t serial = bt::logic_serial;
    std::shared_ptr<bt::io_t> io = bt::make_dungeon_io();
    ASSERT_NE(io, nullptr);
    // Making the interface raises the global serial by exactly one.
    EXPECT_EQ(bt::logic_serial, serial + 1);
    EXPECT_TRUE(io->in_dungeon());
    EXPECT_TRUE(io->has_active_player());
    EXPECT_TRUE(io->values_visible());

    // HP is reported without its fraction: 0.5 comes out as 0.0, while the maximum is passed on
    // unchanged.
    player->set_hp(0.5, false);
    camp::io_t::hit_points_t hp;
    io->hp(hp);
    EXPECT_EQ(hp.current, 0.0);
    EXPECT_EQ(hp.maximum, player->max_hp());
    // The MP gauge's maximum is game value 14; the stored MP is capped by it.
    data::set_ivalue(14, 0);
    camp::io_t::magic_points_t mp;
    io->secondary_gauge(mp);
    EXPECT_EQ(mp.current, 0);
    EXPECT_EQ(mp.maximum, 0);

    // The interface lists the valet's valet_id, and a valet already present may not be summoned
    // again.
    auto valet = bt::unit::create_valet(*bs, UnitInfo(600), {4, 2}, 4);
    bs->units.insert_or_assign(valet->id, valet);
    std::vector<int32_t> ids;
    EXPECT_EQ(io->present_valets(ids), std::vector<int32_t>{valet->valet_id});
    EXPECT_EQ(io->present_valet_count(), 1);
    EXPECT_FALSE(io->can_summon_valet(valet->valet_id));  // already on the floor

    bs->floor_event.loss = 3;
    EXPECT_FALSE(io->values_visible());

    // The menu stays open while the battle ends: everything answers failure.
    main.reset();
    // Same order as TearDown: detach the fixture's floor, release, then null bs so that TearDown
    // does not touch it.
    bs->floor = nullptr;
    bt::btl_release();
    bs = nullptr;
    EXPECT_FALSE(io->has_active_player());
    EXPECT_FALSE(io->values_visible());
    EXPECT_FALSE(io->is_valet_present(600));
    EXPECT_EQ(io->present_valet_count(), 0);
    // hp still holds the player's maximum from the earlier call, so reading 0.0 shows that the
    // released interface overwrites the output instead of leaving it alone.
    io->hp(hp);
    EXPECT_EQ(hp.maximum, 0.0);
    EXPECT_EQ(bt::make_dungeon_io(), nullptr);
}

TEST_F(AfterTurnTest, NoInterfaceWithoutAController) {
    // The fixture's own pointer still keeps the controller alive; the interface is refused because
    // the battle no longer refers to it.
    bs->main.reset();
    EXPECT_EQ(bt::make_dungeon_io(), nullptr);
}

}  // namespace after_turn_test
}  // namespace quenlow::battle_testing

namespace quenlow::battle_testing {
namespace after_turn_test {

TEST_F(AfterTurnTest, TheDungeonInterfaceListsWhatLiesAtThePlayersFeet) {
    auto herb = Item(kHerb, {3, 2});
    Item(kStone, {3, 2});
    auto hidden = Trap(kSkillTrap, {3, 2});
    // A non-zero ext hides the trap from the foot list, yet can_act_on_trap still accepts its
    // record, because that check asks what lies there, not what is shown.
    hidden->ext = 1;
    auto shown = Trap(kStickyTrap, {3, 2});
    shown->ext = 0;
    Item(kHerb, {4, 2});  // next to the player
    std::shared_ptr<bt::io_t> io = bt::make_dungeon_io();
    ASSERT_NE(io, nullptr);

    camp::io_t::foot_info_t foot;
    io->object_at_feet(foot);
    ASSERT_EQ(foot.items.size(), 2u);
    EXPECT_EQ(foot.items[0].id, kHerb);
    EXPECT_EQ(foot.items[1].id, kStone);
    EXPECT_EQ(foot.objects, (std::vector<const info::unitinf_t*>{shown->data()}));
    EXPECT_TRUE(io->can_act_on_trap(shown->data()));
    EXPECT_TRUE(io->can_act_on_trap(hidden->data()));  // hidden from the list, still there
    EXPECT_FALSE(io->can_act_on_trap(UnitInfo(kAvoidable)));

    // The notice box holds the controller until it closes; the log line is queued.
    std::vector<std::string> lines;
    screen_services().notice_box = [this](const std::string&) {
        window = std::make_shared<int>(0);
        return window;
    };
    screen_services().log_guarded = [&lines](const Interface::node_ptr&, uint64_t, const std::string& line,
                                             std::weak_ptr<bool>) {
        lines.push_back(line);
        return Interface::node_ptr{};
    };
    io->show_notice(counted_string_t::from_cstr("full"), 0);
    io->show_message(counted_string_t::from_cstr("line"));
    EXPECT_TRUE(main->is_busy());
    EXPECT_EQ(lines, std::vector<std::string>{"line"});
    // Dropping the last strong reference plays the closing of the box, and the controller stops
    // being busy without any callback.
    window.reset();
    EXPECT_FALSE(main->is_busy());

    main.reset();
    bs->floor = nullptr;
    bt::btl_release();
    bs = nullptr;
    io->object_at_feet(foot);
    EXPECT_TRUE(foot.items.empty());
    EXPECT_FALSE(io->can_act_on_trap(shown->data()));
    // window was reset above, so it stays null only if the released interface opens no new box.
    io->show_notice(counted_string_t::from_cstr("gone"), 0);
    EXPECT_EQ(window, nullptr);
}

// What a menu does at the feet is played as the pass after a turn plays it: a
// pick-up's line, then the pause that lets it be read; a device that does nothing
// is refused, one that goes off starts the command.
TEST_F(AfterTurnTest, AMenuPickUpPausesForItsLineAndAnInertDeviceIsRefused) {
    WriteData("btText", BtTextDocument({{2, {{15, "picked up"}}}}));
    // The loaded texts are dropped so that the document just written is read; the same call at the
    // end keeps these lines out of later tests.
    bt::reset_bt_text();
    std::vector<std::string> events;
    screen_services().log_guarded = [&events](const Interface::node_ptr& head, uint64_t,
                                              const std::string& line, std::weak_ptr<bool>) {
        events.push_back("log " + line);
        return head;
    };
    screen_services().wait_after = [&events](const Interface::node_ptr& head, double seconds) {
        events.push_back("wait " + Num(seconds));
        return head;
    };
    auto herb = Item(kHerb, {3, 2});
    uint8_t done = 1;
    EXPECT_EQ(bt::pick_up(*main, herb->item, done), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"log picked up", "wait 0.5"}));

    struct Case {
        int32_t device;
        int32_t result;
    } cases[] = {{kInertDevice, -1}, {kSkillTrap, 6}};
    for (const Case& c : cases) {
        Trap(c.device, {3, 2});
        // Device kind 5 does nothing and gives -1, while the skill trap gives 6. Both traps lie on
        // the cell by the second round, so the record passed in selects the one used.
        EXPECT_EQ(bt::use_foot_trap(*main, UnitInfo(c.device)), c.result) << std::hex << c.device;
    }
    bt::reset_bt_text();
}

// A menu's log line waits for everything the first container still shows, even
// with no chain to follow.
TEST_F(AfterTurnTest, AMenusLogLineWaitsForTheFirstContainer) {
    FakeFacade facade;
    facade.get_main_container()->push(facade.wait("motion", 0.5));
    screen_services().facade = [&facade]() -> const Interface::interface_t* { return &facade; };
    screen_services().log_guarded = [&facade](const Interface::node_ptr& head, uint64_t,
                                              const std::string& line, std::weak_ptr<bool>) {
        const Interface::node_ptr node = facade.cmd("log " + line);
        // Follows the given head when there is one and otherwise goes straight into the main
        // container; the start time checked below shows that the line waited out the 0.5 second
        // motion.
        return head ? head->push(node) : facade.get_main_container()->push(node);
    };
    std::shared_ptr<bt::io_t> io = bt::make_dungeon_io();
    ASSERT_NE(io, nullptr);
    io->show_message(counted_string_t::from_cstr("line"));
    facade.RunAll();
    EXPECT_EQ(StartOf(facade.log, "motion"), 0.0);
    EXPECT_GE(StartOf(facade.log, "log line"), 0.5);
}

}  // namespace after_turn_test
}  // namespace quenlow::battle_testing
