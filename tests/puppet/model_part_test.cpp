// Model parts on a scripted model: cross-fade times from the switch history, the
// history's bound, counted plays, turning towards the facing, and locaters that
// outlive their puppet.
#include <gtest/gtest.h>

#include <cmath>

#include "olib/file_ids.h"
#include "tests/puppet/puppet_fakes.h"
#include "tests/puppet/tagged_doc.h"
#include "tests/support/sandbox.h"

namespace puppet_test {
namespace model_part_test {

using namespace quenlow::puppet;

// Runs model_t, and whole puppets built around it, against a FakeModel whose clock and end
// callback the tests work by hand. A test sets the model's time to say how long the current set
// has run, calls play, and reads back the fades, log and flag word that the part left on the
// model. Counted plays advance only when the test calls the model's end callback. The last two
// cases create a puppet through the global model_loader and check what outlives it or is merely
// borrowed by it.
constexpr double kPi = 3.141592653589793;

// The sets get indexes 0, 1 and 2 in this order, which the history test relies on.
struct ModelFixture {
    std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
    model_t part{false, 0};
    ModelFixture() {
        model->sets = {{"IDLE", 2.0}, {"WALK", 2.0}, {"HIT", 1.0}};
        part.attach(model, nullptr);
    }
};

TEST(ModelPart, CrossFadesFollowTheTimeSpentInTheCurrentSet) {
    ModelFixture f;
    ASSERT_TRUE(f.part.play(N("IDLE"), true));
    f.model->time = 1.0;
    ASSERT_TRUE(f.part.play(N("WALK"), false));
    // Nine tenths of the 1.0 s run would be 0.9 s, so the limit of 0.25 s applies. After only 0.2
    // s the same rule gives 0.18 s.
    EXPECT_NEAR(f.model->fades.back(), 0.25, 1e-12);
    f.model->time = 0.2;
    ASSERT_TRUE(f.part.play(N("IDLE"), false));
    EXPECT_NEAR(f.model->fades.back(), 0.18, 1e-12);

    // 0.05 s later: back to the oldest set that ran at least 0.25 s (IDLE at 1.0),
    // then fade from there over 0.9 × min(2.0, 2.0 − 1.0).
    f.model->time = 0.05;
    // Cleared so that the log holds just the sets this one play goes through.
    f.model->log.clear();
    ASSERT_TRUE(f.part.play(N("HIT"), false));
    EXPECT_EQ(f.model->log, (std::vector<std::string>{"set IDLE", "set HIT"}));
    EXPECT_NEAR(f.model->fades.back(), 0.25, 1e-12);
    // A refused name leaves HIT current, which is why FLY's length below is HIT's 1.0 s.
    EXPECT_FALSE(f.part.play(N("FLY"), false));
    EXPECT_DOUBLE_EQ(f.part.variant_length(N("HIT")), 1.0);
    EXPECT_DOUBLE_EQ(f.part.variant_length(N("FLY")), 1.0);  // index −1: the current set's
}

TEST(ModelPart, TheHistoryKeepsTenSwitches) {
    ModelFixture f;
    // Even passes play IDLE and odd ones WALK. Of the eleven switches the first goes, leaving WALK
    // from pass 1 at the front and IDLE from pass 10 at the back.
    for (int i = 0; i < 11; ++i) {
        f.model->time = 1.0;
        ASSERT_TRUE(f.part.play(N(i % 2 ? "WALK" : "IDLE"), false));
    }
    ASSERT_EQ(f.part.history().size(), model_t::kHistory);
    EXPECT_EQ(f.part.history().front().index, 1);  // the first IDLE was dropped
    EXPECT_EQ(f.part.history().back().index, 0);
}

TEST(ModelPart, CountedPlaysStopAfterTheirCycles) {
    ModelFixture f;
    ASSERT_TRUE(f.part.play_count(N("HIT"), 0.0, 2));
    // No play-once flag while runs remain: the first end uses up one run, and the second sets the
    // flag and stops the part.
    EXPECT_EQ(f.model->flag_word, 0u);
    ASSERT_TRUE(f.model->end);
    f.model->end();
    EXPECT_TRUE(f.part.playing);
    f.model->end();
    EXPECT_FALSE(f.part.playing);
    EXPECT_EQ(f.model->flag_word, model_t::kPlayOnce);

    ASSERT_TRUE(f.part.play_count(N("HIT"), 0.0, 0));  // shows the end at once
    EXPECT_EQ(f.model->flag_word, model_t::kPlayOnce);
    f.model->end();
    EXPECT_FALSE(f.part.playing);
}

TEST(ModelPart, TurnsTheShortWayAndSnapsAtATenthOfADegree) {
    ModelFixture f;
    f.part.facing = static_cast<float>(350 * kPi / 180);
    f.part.update(0.0);  // the first update takes the facing
    EXPECT_FLOAT_EQ(f.part.displayed_angle(), f.part.facing);
    // From 350° to 10° the short way is 20° up through 360°, not 340° back.
    f.part.facing = static_cast<float>(10 * kPi / 180);
    f.part.update(0.05);  // 20° to go, a quarter of it this step: 355°
    EXPECT_NEAR(f.part.displayed_angle(), 355 * kPi / 180, 1e-5);
    // Covering a quarter of the rest each step would only approach the facing; the snap makes
    // exact equality reachable. At that rate 20° falls below 0.1° after 19 steps, and the limit of
    // 400 keeps a failure from looping forever.
    for (int i = 0; i < 400 && f.part.displayed_angle() != f.part.facing; ++i) f.part.update(0.05);
    EXPECT_EQ(f.part.displayed_angle(), f.part.facing);
    f.part.reset_turn();
    // NaN stands for no angle yet. It is unequal even to itself, so it has to be tested with
    // isnan.
    EXPECT_TRUE(std::isnan(f.part.displayed_angle()));
}

TEST(ModelPart, LocatersFollowFramesWhileThePuppetLives) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    auto model = std::make_shared<FakeModel>();
    model->sets = {{"STAND", 1.0}};
    model->frames["Head"] = {0, 2, 0};
    model_loader = [&](const char*, bool) { return model; };
    auto scene = std::make_shared<FakeScene>();
    puppet_t handle;
    handle = implement_t::create(&handle, scene, 'M', N("orc"), 1.0f, false, false);
    // The loader captures a local by reference, so the global must be cleared before this test
    // returns.
    model_loader = nullptr;
    ASSERT_TRUE(model->mesh);
    handle->base_position = {5, 0, 0};
    handle->draw({});
    auto head = handle->make_locater("Head");
    ASSERT_TRUE(head);
    EXPECT_FALSE(handle->make_locater("Tail"));
    const d3d::Vector3 p = head->position();
    // The base position gives x = 5 and the frame's own offset gives y = 2.
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    // With handle and scene gone the locater must fall back to an identity matrix, a zero position
    // and a scale of 1.
    handle = {};
    scene.reset();
    const d3d::Matrix m = head->matrix();
    EXPECT_TRUE(m == d3d::Matrix::Identity());
    const d3d::Vector3 gone = head->position();
    EXPECT_EQ(gone.x, 0);
    EXPECT_EQ(gone.y, 0);
    EXPECT_EQ(head->scale().x, 1);
}

TEST(ModelPart, MeshesOfSomeKindsDrawInvertedWhileAnInvertFlagLives) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    auto model = std::make_shared<FakeModel>();
    model_loader = [&](const char*, bool) { return model; };
    auto scene = std::make_shared<FakeScene>();
    puppet_t handle;
    handle = implement_t::create(&handle, scene, 'M', N("orc"), 1.0f, false, true);
    model_loader = nullptr;
    int called = 0;
    handle->set_render_callback([&](render_callback_param_t& p) {
        ++called;
        // The cast is unchecked and relies on a model puppet passing the model's own parameter
        // type.
        return static_cast<model_render_callback_param_t&>(p).kind == 4;
    });
    // The mesh call returns the callback's answer: true for kind 4, false for kind 5.
    EXPECT_TRUE(model->mesh(true, 4, 0, 0));
    EXPECT_FALSE(model->mesh(true, 5, 0, 0));
    EXPECT_EQ(called, 2);
    auto flag = std::make_shared<bool>(true);
    handle->add_invert_flag(flag);
    EXPECT_TRUE(handle->is_inverted());
    // The puppet does not keep the flag alive, so dropping the only owner ends the inversion.
    flag.reset();
    EXPECT_FALSE(handle->is_inverted());
}

}  // namespace
}  // namespace puppet_test
