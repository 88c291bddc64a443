// The floor preview of a skill's range from the player: the arrow's reach by facing,
// and whether the preview reaches below the player's row.
#include "battle/screen/range_preview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/logic/services.h"
#include "battle/logic/skill_executor.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/unit/create.h"
#include "battle/unit/unit.h"
#include "data/record_types.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {
namespace range_preview_test {

namespace bt = quenlow::battle;

// The record starts zeroed and gets four fields by offset: a fixed id, the action type, the range
// and the size. A test that needs another field must write it too, or the code under test reads
// zero there.
info::skillinf_t Reach(int32_t action_type, int32_t range, float size) {
    info::skillinf_t record{};
    record.write_i32(0, 0x10000100);
    record.write_i32(28, action_type);
    record.write_i32(32, range);
    record.write_f32(52, size);
    return record;
}

TEST(PreviewArrowTest, ReachByFacingForShortAndLongSkills) {
    struct Case {
        float size;
        int32_t range, dir;
        float reach;
        bool below;
    } cases[] = {
        {0.5f, 5, 0, 4.0f, false},  {0.5f, 5, 4, 3.75f, true},   {0.5f, 5, 1, 4.0f, false},
        {0.5f, 5, 3, 3.75f, true},  {0.5f, 5, 2, 4.1f, false},   {0.5f, 3, 0, 2.1f, false},
        {1.0f, 5, 0, 3.88f, false}, {1.0f, 5, 4, 5.82f, true},   {1.0f, 5, 2, 4.85f, false},
        {1.0f, 5, 5, 4.85f, true},  {-2.0f, 5, 7, 4.85f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " range " << c.range << " dir " << c.dir);
        const bt::preview_arrow_t arrow = bt::preview_arrow(Reach(1, c.range, c.size), {4, 4}, c.dir);
        EXPECT_NEAR(arrow.reach, c.reach, 1e-5f);
        EXPECT_EQ(arrow.reaches_below, c.below);
        EXPECT_FLOAT_EQ(arrow.end[1], 3.75f);
        // The start depends on the magnitude of the size, not its sign: -2.0 starts at 7.5 just as
        // 1.0 does, while 0.5 starts at 3.75, level with the end.
        EXPECT_FLOAT_EQ(arrow.start[1], std::fabs(c.size) < 1.0f ? 3.75f : 7.5f);
    }
    // The scale is the size to the power 0.8333333, at least 0.01.
    EXPECT_NEAR(bt::preview_arrow(Reach(1, 5, 2.0f), {4, 4}, 0).scale, std::pow(2.0f, 0.8333333f), 1e-5f);
    // Zero to that power is 0, so this input can only yield the lower bound. The size 2.0 above
    // gives about 1.78 and stays clear of it.
    EXPECT_FLOAT_EQ(bt::preview_arrow(Reach(1, 5, 0.0f), {4, 4}, 0).scale, 0.01f);
}

// Runs the preview against a battle started by btl_initialize, with two global service slots
// replaced: resolve_range answers from a member the test sets, and make_arrow counts its calls.
class RangePreviewTest : public RangeTest {
protected:
    // The unit data is written before the battle starts and before the player is made from unit
    // 400. The player stands at (4, 2), so rows 3 and 4 of the room lie below it.
    void SetUp() override {
        RangeTest::SetUp();
        WriteUnits();
        ASSERT_TRUE(bt::btl_initialize(false, true));
        bs = bt::battle_system();
        DrawFloor({
            "#########",
            "#1111111#",
            "#1111111#",
            "#1111111#",
            "#1111111#",
            "#########",
        });
        // DrawFloor sets the floor on the fixture's own system only, so this battle needs the
        // pointer as well. The floor stays owned by floor_.
        bs->floor = floor_.get();
        player = bt::unit::create_player(*bs, UnitInfo(400), {4, 2}, 0);
        bs->units.insert_or_assign(player->id, player);
        bs->active_player = player;
        // Reads the cells member at call time, so a test changes the answer by assigning cells,
        // without installing the slot again.
        bt::logic::logic_services().resolve_range = [this](const bt::logic::range_request_t&) {
            bt::logic::resolved_range_t out;
            out.cells = cells;
            return out;
        };
        // The counter is the evidence that an arrow was requested; the returned object is a dummy
        // that is merely not null.
        bt::preview_services().make_arrow = [this](const std::array<float, 3>&, const std::array<float, 3>&,
                                                   float) {
            ++arrows;
            return std::make_shared<int>(0);
        };
    }
    // Order matters: the borrowed floor pointer is cleared while bs is still valid, then the
    // battle is released, and RangeTest frees the floor last.
    void TearDown() override {
        player.reset();
        bs->floor = nullptr;
        bt::btl_release();
        // The battle installed its own skill-use steps; later tests run the plain ones.
        bt::logic::install_skill_use_steps(nullptr);
        // Both slots hold lambdas that capture this fixture and would outlive it, so they are
        // emptied before the next test.
        bt::logic::logic_services().resolve_range = nullptr;
        bt::preview_services() = {};
        RangeTest::TearDown();
    }

    bt::battle_system_t* bs = nullptr;
    std::shared_ptr<bt::unit::player_unit_t> player;
    std::vector<stratum::cell_t> cells;
    int arrows = 0;
};

// Two sources can set reaches_below: a cell in a row under the player's, shown or not, and a
// south-facing arrow, which counts only when the preview is shown and the action type is 1.
TEST_F(RangePreviewTest, ReachesBelowFollowsTheCellsAndTheSouthernArrow) {
    struct Case {
        std::vector<stratum::cell_t> cells;
        int32_t action_type, dir;
        bool show;
        bool below;
        int arrows;
    } cases[] = {
        {{{4, 1}, {5, 2}, {3, 2}}, 0, 0, false, false, 0},  // the player's row and above
        {{{4, 3}}, 0, 0, false, true, 0},                   // a cell below
        {{{4, 3}}, 0, 0, true, true, 0},
        {{}, 1, 4, true, true, 1},  // the arrow facing south
        {{}, 1, 3, true, true, 1},
        {{}, 1, 0, true, false, 1},
        {{}, 1, 4, false, false, 0},  // no arrow without the focus
        {{}, 0, 4, true, false, 0},   // no arrow for other actions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cells.size() << " cells, type " << c.action_type << " dir "
                                          << c.dir << (c.show ? " shown" : ""));
        cells = c.cells;
        // The counter runs on across calls, so each case starts it from zero.
        arrows = 0;
        player->set_dir(c.dir);
        const info::skillinf_t skill = Reach(c.action_type, 5, 0.5f);
        const bt::range_preview_t preview = c.show ? bt::show_range_preview(*bs, &skill, nullptr)
                                                   : bt::get_range_preview(*bs, &skill, nullptr);
        ASSERT_NE(preview.drawables, nullptr);  // four drawables even when they draw nothing
        EXPECT_EQ(preview.reaches_below, c.below);
        EXPECT_EQ(arrows, c.arrows);
    }
}

// A nearest-target range with several target groups previews the one whose area
// holds the player's cell: its enemy gets the outline and the focus cell.
TEST_F(RangePreviewTest, NearestTargetKeepsTheGroupAtThePlayer) {
    // The player at (4, 2) lies in the area (4, 2) to (6, 3), whose enemy is near, and outside (1,
    // 4) to (4, 5), whose enemy is far. The far group is listed first, so simply taking the first
    // group would fail.
    auto near = bt::unit::create_enemy(*bs, UnitInfo(500), {5, 2}, 2, bt::unit::kTypeEnemy, 1);
    auto far = bt::unit::create_enemy(*bs, UnitInfo(500), {2, 4}, 2, bt::unit::kTypeEnemy, 1);
    bs->units.insert_or_assign(near->id, near);
    bs->units.insert_or_assign(far->id, far);
    for (const bool nearest : {true, false}) {
        SCOPED_TRACE(nearest ? "nearest target" : "other range");
        // Captures the loop variable by reference, so the slot is installed anew in each round and
        // is meant to be called within it.
        bt::logic::logic_services().resolve_range = [&](const bt::logic::range_request_t&) {
            bt::logic::resolved_range_t out;
            out.nearest_mode = nearest;
            out.groups.push_back({{{1, 4}, {4, 5}}, {{1, 4}, {2, 4}, {3, 4}}, {far}});
            out.groups.push_back({{{4, 2}, {6, 3}}, {{4, 2}, {5, 2}}, {near}});
            return out;
        };
        const info::skillinf_t skill = Reach(0, 5, 0.5f);
        const bt::range_preview_t preview = bt::show_range_preview(*bs, &skill, nullptr);
        ASSERT_NE(preview.drawables, nullptr);
        const auto& d = *preview.drawables;
        const auto outline = floor_->grid_outline({stratum::cell_to_grid_no({5, 2})}, bt::kPreviewYellow);
        const auto focus = floor_->grid_boxes({stratum::cell_to_grid_no({5, 2})}, bt::kPreviewYellow);
        // Slot 3 holds the outline and slot 2 the focus cell. The round with nearest false must
        // not match, which ties the choice to nearest_mode and not to the group data.
        EXPECT_EQ(d[3] == outline, nearest);
        EXPECT_EQ(d[2] == focus, nearest);
    }
    bs->units.erase(near->id);
    bs->units.erase(far->id);
}

// A missing player gives null drawables, unlike an empty range, which still gives four. The action
// type is 1, so an arrow would otherwise be due.
TEST_F(RangePreviewTest, NothingWithoutAPlayer) {
    // Only active_player is cleared; the player stays in the unit map, so the preview must not
    // fall back on that map.
    bs->active_player.reset();
    const info::skillinf_t skill = Reach(1, 5, 0.5f);
    const bt::range_preview_t preview = bt::show_range_preview(*bs, &skill, nullptr);
    EXPECT_EQ(preview.drawables, nullptr);
    EXPECT_FALSE(preview.reaches_below);
    EXPECT_EQ(arrows, 0);
    EXPECT_EQ(bt::make_foot_marker(*bs), nullptr);
}

}  // namespace range_preview_test
}  // namespace quenlow::battle_testing
