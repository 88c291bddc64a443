// The dungeon screen controller's slots as the program installs them, over a battle
// with the real presentation: what they queue reaches the actors, the log, the
// script queue and the residua.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/actors/cockpit_service.h"
#include "battle/actors/facade.h"
#include "battle/actors/footer.h"
#include "battle/ai/ai_services.h"
#include "battle/base/emission_service.h"
#include "battle/base/logic_records.h"
#include "battle/base/logic_serial.h"
#include "battle/base/turn_records.h"
#include "battle/hud/battle_presentation.h"
#include "battle/hud/battle_view_services.h"
#include "battle/hud/caption_drawer.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/mp_drawer.h"
#include "battle/hud/radar.h"
#include "battle/hud/tp_drawer.h"
#include "battle/logic/turn_step.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/stratum/rogue_map.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_options.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "battle/unit/create.h"
#include "battle/unit/hidden.h"
#include "engine/has_3d.h"
#include "engine/script/has_adv.h"
#include "menu/menu2.h"
#include "menu/widget/menu.h"
#include "tests/battle/actors_fixture.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace controller_commands_test {

namespace bt = quenlow::battle;

constexpr int32_t kLook = 1;

class ControllerCommandsTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        WriteUnits();
        WriteData("btActor", data_testing::Fld1(96, {ActorRecord(With([](auto& a) { a.id = kLook; }))}));
        // As the program starts; every table these installs fill is put back afterwards.
        bt::install_screen_services();
        Interface::install_battle_presentation();
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        facade = Interface::current_facade();
        ASSERT_NE(facade, nullptr);
        DrawFloor({
            "#########",
            "#1111111#",
            "#1111111#",
            "#1111111#",
            "#########",
        });
        bs->floor = floor_.get();
        player = bt::unit::create_player(*bs, UnitInfo(400), {3, 2}, 4);
        bs->units.insert_or_assign(player->id, player);
        bs->active_player = player;
    }
    void TearDown() override {
        if (bs != nullptr) bs->floor = nullptr;
        player.reset();
        bt::btl_release();
        bt::screen_services() = saved_screen_;
        bt::battle_services() = saved_battle_;
        bt::unit::hidden_services() = saved_hidden_;
        bt::logic::ai_services() = saved_ai_;
        bt::logic::turn_services() = saved_turn_;
        Interface::cockpit_maker() = saved_cockpit_;
        RangeTest::TearDown();
    }

    std::shared_ptr<Interface::actor_t> AddActor(int32_t unit, stratum::cell_t cell, int32_t direction = 0) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = kLook;
        init.cell = cell;
        init.direction = direction;
        init.cells = 1;
        return facade->implement->add_actor(&init);
    }
    // Running sub-steps of the battle core's per-frame pass: the containers and the
    // commands that last.
    void Steps(double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            inputter::state_t s;
            s.raw_step = s.step = dt;
            s.running = s.is_top = 1;
            static_cast<core::core_t*>(bs)->advancers.for_each(s);
        }
    }
    // Until both containers are idle (or the time runs out).
    void Drive(double seconds = 5.0) {
        for (double t = 0; t < seconds && !bs->interface->driver_empty(); t += 1.0 / 60.0) Steps(1.0 / 60.0);
    }
    // The facing angle of a direction 0..7.
    static float Angle(int32_t direction) { return static_cast<float>(direction) * 6.2831855f * 0.125f; }
    std::string History() {
        std::ostringstream out;
        facade->log_history_text(out);
        return out.str();
    }

    bt::screen_services_t saved_screen_ = bt::screen_services();
    bt::battle_services_t saved_battle_ = bt::battle_services();
    bt::unit::hidden_services_t saved_hidden_ = bt::unit::hidden_services();
    bt::logic::ai_services_t saved_ai_ = bt::logic::ai_services();
    bt::logic::turn_services_t saved_turn_ = bt::logic::turn_services();
    Interface::cockpit_maker_t saved_cockpit_ = Interface::cockpit_maker();
    bt::battle_system_t* bs = nullptr;
    Interface::facade_t* facade = nullptr;
    std::shared_ptr<bt::unit::player_unit_t> player;
};

TEST_F(ControllerCommandsTest, TheProgramsInstallsFillTheSlotsWhoseOwnersExist) {
    const auto& s = bt::screen_services();
    const std::vector<std::pair<const char*, bool>> slots = {
        {"emit_orders", bool(s.emit_orders)},
        {"turn_actor", bool(s.turn_actor)},
        {"relocate_actor", bool(s.relocate_actor)},
        {"schedule_win_event", bool(s.schedule_win_event)},
        {"reset_actor_motion", bool(s.reset_actor_motion)},
        {"log_guarded", bool(s.log_guarded)},
        {"wait_after", bool(s.wait_after)},
        {"open_log_history", bool(s.open_log_history)},
        {"notice_box", bool(s.notice_box)},
        {"query_box", bool(s.query_box)},
        {"age_residua", bool(s.age_residua)},
        {"reaction_motion", bool(s.reaction_motion)},
        {"log", bool(s.log)},
        {"pop_exclamation", bool(s.pop_exclamation)},
        {"set_conditions", bool(s.set_conditions)},
        {"facade", bool(s.facade)},
        {"update_markers", bool(s.update_markers)},
        {"drop_motion", bool(s.drop_motion)},
        {"once_per_turn", bool(s.once_per_turn)},
        {"floor_state_orders", bool(s.floor_state_orders)},
        {"run_device_skill", bool(s.run_device_skill)},
        {"run_menu_skill", bool(s.run_menu_skill)},
        {"radar_mode", bool(s.radar_mode)},
        {"open_radar", bool(s.open_radar)},
        {"hide_radar", bool(s.hide_radar)},
        {"register_walk_token", bool(s.register_walk_token)},
        {"register_input_indicator", bool(s.register_input_indicator)},
    };
    for (const auto& [name, filled] : slots) EXPECT_TRUE(filled) << name;
}

// The walk token holds the gauges of kinds 12 and 13 back and an input indicator shows
// the footer texts, each while it lives.
TEST_F(ControllerCommandsTest, WalkTokensAndInputIndicatorsHoldFooters) {
    auto& s = bt::screen_services();
    const int32_t saved_visible = bt::BtlTextVisible;
    bt::BtlTextVisible = 0;
    auto target = AddActor(90, {5, 2});
    ASSERT_TRUE(target);
    target->marker_kind = 12;
    facade->get_main_container()->push(facade->set_footer(90, counted_string_t::from_cstr("Golem")));
    facade->get_main_container()->push(facade->set_footer_hp(90, 5, 9, 0));
    Drive();
    ASSERT_TRUE(target->footer && target->footer->hp);
    auto token = std::make_shared<int32_t>(0);
    s.register_walk_token(token);
    auto indicator = std::make_shared<int>(0);
    s.register_input_indicator(indicator);
    Drive();
    EXPECT_TRUE(target->footer->gauge_suppressed);
    EXPECT_FALSE(Interface::footer_t::show_requests().empty());
    token.reset();
    indicator.reset();
    draw::context_t context;
    context.matrix = draw::identity_matrix();
    target->footer->prepare(context);
    EXPECT_FALSE(target->footer->gauge_suppressed);
    inputter::state_t input;
    target->footer->input->on_input(input);
    EXPECT_FALSE(target->footer->input->held);
    // A walk over before its command runs still holds the gauges back once.
    auto brief = std::make_shared<int32_t>(0);
    s.register_walk_token(brief);
    const std::weak_ptr<int32_t> gone = brief;
    brief.reset();
    Drive();
    EXPECT_TRUE(target->footer->gauge_suppressed);
    EXPECT_TRUE(gone.expired()) << "the command lets the token go once it ran";
    bt::BtlTextVisible = saved_visible;
}

// A unit entering during an action: its actor is made behind the node it was pushed
// behind, from the unit as it is then, with its condition icons.
TEST_F(ControllerCommandsTest, AUnitsActorIsCreatedBehindTheNodeItWasPushedBehind) {
    WriteData("btActor", data_testing::Fld1(96, {ActorRecord(With([](auto& a) { a.id = 0; })),
                                                 ActorRecord(With([](auto& a) { a.id = kLook; })),
                                                 ActorRecord(With([](auto& a) { a.id = 400; }))}));
    const Interface::node_ptr wait = facade->get_main_container()->push(facade->wait_time(0.5));
    bt::act::emission_services().push_unit_actor(*facade, wait, *player);
    Steps(0.25);
    EXPECT_EQ(facade->implement->find_actor(player->id), nullptr) << "made only once the node has run";
    Drive();
    EXPECT_NE(facade->implement->find_actor(player->id), nullptr);
}

TEST(BattleViewTest, AWorldPointShowsWhenItProjectsInsideTheViewRectangle) {
    core::has_3d_t scene;
    const platform::d3d::Rect view{0, 0, 1280, 720};
    EXPECT_FALSE(Interface::world_point_in_view(scene, {0.0f, 0.0f, 0.5f}, view)) << "no view drawn yet";
    core::has_3d_t::implement_t::projection_t projection;  // identity: clip space straight onto 1280 x 720
    projection.projection_known = true;
    scene.layer().set_scene_projection(projection);
    struct Case {
        platform::d3d::Vector3 point;
        bool shown;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.5f}, true},    // the centre
        {{-1.0f, 1.0f, 0.5f}, true},   // the top left corner is inside
        {{1.0f, 0.0f, 0.5f}, false},   // the right edge is not
        {{0.0f, -1.0f, 0.5f}, false},  // nor the bottom edge
        {{2.0f, 0.0f, 0.5f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Interface::world_point_in_view(scene, c.point, view), c.shown)
            << c.point.x << "," << c.point.y;
    EXPECT_FALSE(Interface::world_point_in_view(scene, {0.0f, 0.0f, 0.5f}, {700, 0, 1280, 720}));
}

TEST_F(ControllerCommandsTest, ActorsTurnAndMoveToTheirNewCells) {
    const auto walker = AddActor(player->id, {3, 2}, 4);
    const auto other = AddActor(90, {5, 2}, 0);
    ASSERT_TRUE(walker && other);
    bt::screen_services().turn_actor(player->id, 2);
    bt::screen_services().relocate_actor(90, 6, {1, 3});
    Drive();
    EXPECT_FLOAT_EQ(walker->direction_angle, Angle(2));
    EXPECT_EQ(walker->last_cell, (stratum::cell_t{3, 2}));
    EXPECT_FLOAT_EQ(other->direction_angle, Angle(6));
    EXPECT_EQ(other->last_cell, (stratum::cell_t{1, 3}));
}

// Lines chain one after another behind the head, a wait holds what follows it, and a
// set skip flag drops its line when its turn comes.
TEST_F(ControllerCommandsTest, LogLinesAndWaitsChainBehindTheHead) {
    auto& s = bt::screen_services();
    auto skip = std::make_shared<bool>(false);
    Interface::node_ptr tail = s.log_guarded(nullptr, 7, "first", {});
    ASSERT_NE(tail, nullptr);
    tail = s.wait_after(tail, 0.5);
    tail = s.log_guarded(tail, 8, "second", skip);
    s.log_guarded(tail, 9, "skipped", skip);
    Steps(0.1);
    EXPECT_EQ(History(), "7: first\r\n");
    // The flag is read when a line's turn comes, not when it was queued.
    *skip = true;
    Drive();
    EXPECT_EQ(History(), "7: first\r\n");

    *skip = false;
    s.log_guarded(nullptr, 10, "again", skip);
    Drive();
    EXPECT_EQ(History(), "7: first\r\n10: again\r\n");
}

// The camp menu's caption shows in the battle's banner while the menu lives.
TEST_F(ControllerCommandsTest, ACaptionShowsWhileItsOwnerLives) {
    auto cockpit = std::dynamic_pointer_cast<Interface::cockpit_t>(facade->implement->cockpit);
    ASSERT_TRUE(cockpit);
    if (!cockpit->caption_drawer) cockpit->caption_drawer = Interface::make_caption_drawer(*bs);
    auto& banner = *cockpit->caption_drawer;
    ASSERT_TRUE(bt::screen_services().show_caption);
    auto window = std::make_shared<int>(0);
    bt::screen_services().show_caption("B3F", window);
    Drive();
    ASSERT_TRUE(banner.text);
    EXPECT_EQ(banner.text->text, "B3F");
    Steps(1.0);
    EXPECT_EQ(banner.state, Interface::caption_drawer_t::shown);
    window.reset();
    Steps(1.0);
    EXPECT_EQ(banner.state, Interface::caption_drawer_t::hidden);
}

// A floor start makes the standing panels; the battle's MP, TP, DP and caption
// requests reach them through the presentation.
TEST_F(ControllerCommandsTest, TheFloorStartsPanelsFollowTheBattle) {
    auto cockpit = std::dynamic_pointer_cast<Interface::cockpit_t>(facade->implement->cockpit);
    ASSERT_TRUE(cockpit);
    bs->run_floor_start(*player);
    ASSERT_TRUE(cockpit->mp_drawer);
    ASSERT_TRUE(cockpit->tp_drawer);
    ASSERT_TRUE(cockpit->floor_drawer);
    ASSERT_TRUE(cockpit->caption_drawer);
    EXPECT_EQ(cockpit->floor_drawer->floor,
              std::max(1, static_cast<int32_t>(bs->floor_info.kind_word & 0xFFFF)));

    bs->interface->set_mp(2, 4);
    bs->interface->flash_mp_pip(1);
    bs->interface->set_tp(25, 100, player->id);
    bs->interface->set_dp(6);
    auto token = std::make_shared<int>(0);
    bs->interface->show_caption("B4F", token);
    Drive();
    Steps(2.0);
    EXPECT_EQ(cockpit->mp_drawer->value, 2);
    EXPECT_EQ(cockpit->mp_drawer->pips.size(), 4u);
    EXPECT_EQ(cockpit->mp_drawer->mp.shown, 2.0);
    EXPECT_EQ(cockpit->tp_drawer->percent.shown, 25.0);
    EXPECT_EQ(cockpit->dp_value, 6);
    ASSERT_TRUE(cockpit->caption_drawer->text);
    EXPECT_EQ(cockpit->caption_drawer->text->text, "B4F");
}

TEST_F(ControllerCommandsTest, TheHistoryOpensOnlyOverLines) {
    auto& s = bt::screen_services();
    int closed = 0;
    EXPECT_EQ(s.open_log_history(1, [&closed] { ++closed; }), nullptr);
    s.log(3, "a line");
    Drive();
    // Opened before any camp or box set the menus' outline colour in this run.
    widget::menu::menu_t::outline_colour = 0;
    const std::shared_ptr<void> window = s.open_log_history(-1, [&closed] { ++closed; });
    ASSERT_NE(window, nullptr);
    auto& menu = *std::static_pointer_cast<Interface::stable_log_t>(window)->menu;
    EXPECT_EQ(menu.item_outline, 0xFF000000u);
    EXPECT_EQ(menu.grid().show_cursor, 0);
    EXPECT_EQ(menu.grid().confirm_anywhere, 1);
    std::static_pointer_cast<Interface::stable_log_t>(window)->suicide();
    EXPECT_EQ(closed, 1);
}

TEST_F(ControllerCommandsTest, TheWinEventWaitsThenQueuesTheScriptEvent) {
    auto& queue = static_cast<core::has_adv_t&>(*bs).entries;
    queue.clear();
    int after = 0;
    bt::screen_services().schedule_win_event(2.0, [&after] { ++after; });
    Steps(1.0);
    EXPECT_TRUE(queue.empty());
    Drive();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().script.to_std_string(), "win_event");
    ASSERT_TRUE(queue.front().on_complete);
    queue.front().on_complete();
    EXPECT_EQ(after, 1);
}

TEST_F(ControllerCommandsTest, ResiduaGoAfterThreeTurns) {
    AddActor(91, {1, 1});
    facade->implement->erase_actor(91);
    ASSERT_NE(facade->implement->find_informer(91), nullptr);
    for (int turn = 1; turn <= 2; ++turn) {
        bt::screen_services().age_residua();
        EXPECT_NE(facade->implement->find_informer(91), nullptr) << turn;
    }
    bt::screen_services().age_residua();
    EXPECT_EQ(facade->implement->find_informer(91), nullptr);
}

// Once the turn counters have caught up, the controller's end of the turn opens the
// next one: the player's turn start runs and the companions' and enemies' turn
// starts become due.
TEST_F(ControllerCommandsTest, TheEndOfATurnOpensTheNextOne) {
    auto main = bt::make_main(*bs);
    bs->main = main;
    bs->step_count = bs->turn_number = 3;
    bs->valet_turn_start_due = bs->enemy_turn_start_due = 0;
    ASSERT_EQ(player->get_log()->turn_seen, 0);
    const uint64_t serial = bt::logic_serial;
    main->end_turn_step();
    EXPECT_EQ(player->get_log()->turn_seen, 1);
    EXPECT_EQ(bs->valet_turn_start_due, 1);
    EXPECT_EQ(bs->enemy_turn_start_due, 1);
    EXPECT_GT(bt::logic_serial, serial);
}

TEST_F(ControllerCommandsTest, AReactionMotionGivesTheChainTheDeviceFollows) {
    AddActor(player->id, {3, 2}, 4);
    const Interface::node_ptr node = bt::screen_services().reaction_motion(*player, 0x23000001);
    ASSERT_NE(node, nullptr);
    std::vector<std::string> ran;
    node->push(
        Interface::make_command<Interface::callback_t>(facade->owner, [&ran] { ran.push_back("next"); }));
    Drive();
    EXPECT_EQ(ran, (std::vector<std::string>{"next"}));
}

// The battle opens the radar in the kept mode, the controller cycles and closes it;
// the battle order's touch marks cells on the battle's floor.
TEST_F(ControllerCommandsTest, TheRadarFollowsTheBattleAndTheControllersModes) {
    auto& s = bt::screen_services();
    EXPECT_EQ(s.radar_mode(), 1);  // none yet
    bs->interface->open_radar(0);
    EXPECT_EQ(s.radar_mode(), 2);
    s.open_radar(3);
    EXPECT_EQ(s.radar_mode(), 3);
    auto cockpit = std::dynamic_pointer_cast<Interface::cockpit_t>(facade->implement->cockpit);
    EXPECT_EQ(cockpit->radar->scale, 8.0f);

    facade->get_main_container()->push(facade->touch_radar({1 * 9 + 2, 3 * 9 + 4, 0xFFFFFFFFu, 45}));
    Drive();
    for (const stratum::cell_t c : {stratum::cell_t{2, 1}, stratum::cell_t{4, 3}})
        EXPECT_NE(floor_->map->cell_at(c.x, c.z)->flags & stratum::kRadarVisited, 0u) << c.x;
    EXPECT_EQ(floor_->map->cell_at(3, 2)->flags & stratum::kRadarVisited, 0u);

    // After the battle the radar keeps its mode and neither runs nor draws again.
    s.hide_radar();
    const double clock = cockpit->radar->blink_clock;
    Steps(0.5);
    EXPECT_EQ(cockpit->radar->blink_clock, clock);
    EXPECT_EQ(s.radar_mode(), 3);
}

}  // namespace controller_commands_test
}  // namespace quenlow::battle_testing
