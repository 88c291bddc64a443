// The screen overlays as the battle code reaches them: facade commands that the
// cockpit turns into the scope, the loss of the panels' numbers, the alert with its
// alarm and the miasma; their owners, strengths and times.
#include <cmath>
#include <cstring>
#include <limits>

#include "battle/actors/footer_gauges.h"
#include "battle/hud/alert.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/dp_drawer_base.h"
#include "battle/hud/loss.h"
#include "battle/hud/miasma.h"
#include "battle/hud/scope.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "menu/widget/image.h"
#include "platform/sound/types.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "tests/battle/actors_fixture.h"
#include "tests/data/rules_fixture.h"
#include "tests/support/wav_bytes.h"

namespace quenlow::battle_testing {
namespace overlays_test {

using Interface::cockpit_t;
namespace ps = platform::sound;

// Puts the real cockpit behind the facade, so that a command travels from the interface through
// the main chain to the overlay it creates or changes. Tests then look at the overlay through the
// cockpit's weak pointers.
class OverlaysTest : public ActorsTest {
protected:
    void SetUp() override {
        saved_maker_ = Interface::cockpit_maker();
        // Has to come before ActorsTest::SetUp, which builds the facade and its cockpit with the
        // maker installed at that moment. The static_cast below relies on the result being a
        // cockpit_t.
        Interface::install_cockpit();
        ActorsTest::SetUp();
        cockpit = static_cast<cockpit_t*>(facade->implement->cockpit.get());
    }
    void TearDown() override {
        // The facade goes first, while the maker it was built with is still in place; then the
        // saved one returns for other tests.
        ActorsTest::TearDown();
        Interface::cockpit_maker() = saved_maker_;
    }
    // Runs the command as the battle code would: through the interface, on the main chain.
    void Do(Interface::node_ptr command) { Main(std::move(command)); }
    // Shows that the commands called through it need no more than a const interface.
    const Interface::interface_t& F() const { return *facade; }

    // Borrowed from the facade's implement, so it is valid until ActorsTest::TearDown.
    cockpit_t* cockpit = nullptr;

private:
    Interface::cockpit_maker_t saved_maker_;
};

// ---- scope -------------------------------------------------------------------------------------------

TEST_F(OverlaysTest, ScopeSizesClampToTheFiveShapesAndTheHoleSitsOnThePixelGrid) {
    // The expected sizes below are for the unscaled layout.
    graphic::settings::screen_scale = 1.0f;
    struct row_t {
        int32_t size_class;
        float half_width, half_height, centre_y;
    };
    // Classes -3 and 9 clamp to 0 and 4. The base half size grows by 60 per class from 80 to 320,
    // and the centre moves down by 0.0175 per class, from 0.43 to 0.5. From class 2 on the hole is
    // also stretched sideways and flattened.
    const row_t rows[] = {{-3, 80, 80, 0.43f},
                          {0, 80, 80, 0.43f},
                          {1, 140, 140, 0.4475f},
                          {2, 1.1f * 200, 0.966f * 200, 0.465f},
                          {3, 1.2f * 260, 0.933f * 260, 0.4825f},
                          {9, 1.3f * 320, 0.9f * 320, 0.5f}};
    for (const row_t& r : rows) {
        Interface::scope_t scope({}, r.size_class, true);
        EXPECT_FLOAT_EQ(scope.half_width, r.half_width) << r.size_class;
        EXPECT_FLOAT_EQ(scope.half_height, r.half_height) << r.size_class;
        EXPECT_FLOAT_EQ(scope.centre_y, r.centre_y) << r.size_class;
    }
    // Size 0 on the 1280 × 720 layout: the hole's centre is (640, 309.6).
    Interface::scope_t scope({}, 0, true);
    // The grid has four rows of four points, so g[4] begins the second row. Edges are rounded to
    // whole pixels and moved by half a pixel: 640 - 80 gives 559.5, and 309.6 - 80 = 229.6 becomes
    // 230, then 229.5.
    const auto& g = scope.grid;
    EXPECT_FLOAT_EQ(g[0].x, -0.5f);
    EXPECT_FLOAT_EQ(g[1].x, 559.5f);
    EXPECT_FLOAT_EQ(g[2].x, 719.5f);
    EXPECT_FLOAT_EQ(g[3].x, 1279.5f);
    EXPECT_FLOAT_EQ(g[4].y, 229.5f);
    EXPECT_FLOAT_EQ(g[8].y, 389.5f);
    EXPECT_FLOAT_EQ(g[12].y, 719.5f);
    // The middle cell, points 5, 6, 9 and 10, spans the whole hole picture.
    EXPECT_EQ(g[5].u, 0.0f);
    EXPECT_EQ(g[6].u, 1.0f);
    EXPECT_EQ(g[9].v, 1.0f);
    // A hole reaching past an edge collapses the cell beyond it.
    Interface::scope_t huge({}, 9, true);
    // The left edge would be 640 - 2000 = -1360. It is held at the screen's edge, so the outer
    // columns get no width instead of folding over. place has to run again, because the
    // constructor laid the grid out for the old width.
    huge.half_width = 2000.0f;
    huge.place(huge.grid, 0.0f, 0.0f);
    EXPECT_EQ(huge.grid[0].x, huge.grid[1].x);
    EXPECT_EQ(huge.grid[2].x, huge.grid[3].x);
}

TEST_F(OverlaysTest, ScopeColourFollowsTheOpacity) {
    // The alpha is the opacity times 0x60, cut to a whole number: 0.999 × 96 = 95.9 gives 0x5F. It
    // is limited to 0 and 0xFF, so 3.0 (288) gives 0xFF, and a NaN counts as 0.
    const std::pair<double, uint32_t> cases[] = {{1.0, 0x60000000u},
                                                 {0.5, 0x30000000u},
                                                 {0.999, 0x5F000000u},
                                                 {0.0, 0u},
                                                 {-1.0, 0u},
                                                 {3.0, 0xFF000000u},
                                                 {std::numeric_limits<double>::quiet_NaN(), 0u}};
    for (const auto& [m, colour] : cases) EXPECT_EQ(Interface::scope_colour(m), colour) << m;
}

TEST_F(OverlaysTest, AScopeLastsWhileAnyOwnerLivesThenFadesOutInAThirdOfASecond) {
    auto first = std::make_shared<int>(1), second = std::make_shared<int>(2);
    Do(F().show_scope(1, first, true));
    // The same size joins the scope already shown instead of making a second one, hence two owners
    // on one object.
    Do(F().show_scope(1, second, true));
    auto scope = cockpit->scope.lock();
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->owners.size(), 2u);
    EXPECT_EQ(scope->intensity, 1.0);
    first.reset();
    Run(0.5);
    EXPECT_EQ(scope->intensity, 1.0);
    second.reset();
    std::weak_ptr<Interface::scope_t> weak = scope;
    // The test's own reference has to go too, or the weak pointer could not expire when the fade
    // is over.
    scope.reset();
    Run(0.25);
    ASSERT_FALSE(weak.expired());
    // A quarter of a second is three quarters of the fade, so 0.25 of the strength is left. The
    // next 0.1 s passes the full third.
    EXPECT_NEAR(weak.lock()->intensity, 0.25, 0.02);
    Run(0.1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(OverlaysTest, AnotherSizeReplacesTheScopeWhileTheOldOneFadesOut) {
    auto owner = std::make_shared<int>(1);
    Do(F().show_scope(0, owner, true));
    std::weak_ptr<Interface::scope_t> old = cockpit->scope;
    // The owner is still alive, yet the old scope loses it: the change of size empties its owner
    // list, and that starts its fade.
    Do(F().show_scope(4, owner, false));
    auto now = cockpit->scope.lock();
    ASSERT_TRUE(now && now != old.lock());
    EXPECT_TRUE(old.lock()->owners.empty());
    EXPECT_EQ(now->intensity, 0.0);  // not visible: fades in
    // Half of the third of a second: the two scopes cross at 0.5, one rising and one sinking.
    Run(1.0 / 6.0);
    EXPECT_NEAR(now->intensity, 0.5, 0.02);
    EXPECT_NEAR(old.lock()->intensity, 0.5, 0.02);
    Run(0.2);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(now->intensity, 1.0);
    // An owner already gone joins as an empty entry, dropped at the next step.
    Do(F().show_scope(4, std::weak_ptr<void>(std::make_shared<int>(0)), true));
    // The dead entry is counted until a step clears it out. The living owner keeps the scope at
    // full strength meanwhile.
    EXPECT_EQ(now->owners.size(), 2u);
    Step(0.01);
    EXPECT_EQ(now->owners.size(), 1u);
    EXPECT_EQ(now->intensity, 1.0);
}

// ---- loss -----------------------------------------------------------------------------------------------

// A panel from the bases: it counts the loss factors it was told.
class fake_panel_t : public Interface::dp_drawer_base_t {
public:
    // The base wants the shared pointer to the object under construction, so the panel is created
    // with make_pre_shared, which supplies self.
    fake_panel_t(const std::shared_ptr<fake_panel_t>& self, core::core_t* core)
        : dp_drawer_base_t(self, core, {0, 0}) {}
    void show(bool) override {}
    void hide(bool) override {}
    void set_dp(int32_t, bool) override {}
    // Adds an entry per call, so the length of seen tells how often the factor was written, not
    // just its last value.
    void update_loss() override { seen.push_back(loss_alpha); }
    std::vector<double> seen;
};

class LossTest : public OverlaysTest {
protected:
    void SetUp() override {
        // The base comes first because the panel is hung into the cockpit it sets up.
        OverlaysTest::SetUp();
        saved_slot_ = Interface::footer_gauge_suppression();
        // Replaces the hiding of the footer gauges by a list of the holders handed over. They are
        // weak, so an expired entry means that the loss has let the gauges go.
        Interface::footer_gauge_suppression() = [this](Interface::implement_t& i,
                                                       std::weak_ptr<void> holder) {
            EXPECT_EQ(&i, facade->implement);
            holders.push_back(std::move(holder));
        };
        panel = make_pre_shared<fake_panel_t>(core.get());
        cockpit->dp_drawer = panel;
    }
    void TearDown() override {
        // The installed function captures this fixture and may not outlive it. The panel is
        // released before the base takes down the core it was built on.
        Interface::footer_gauge_suppression() = saved_slot_;
        panel.reset();
        OverlaysTest::TearDown();
    }
    std::shared_ptr<fake_panel_t> panel;
    std::vector<std::weak_ptr<void>> holders;

private:
    Interface::footer_gauge_suppression_t saved_slot_;
};

TEST_F(LossTest, AtOnceTheNumbersVanishAndComeBackWithinAStep) {
    EXPECT_EQ(cockpit->loss_factor(), 1.0);
    Do(F().show_loss(true, true));
    ASSERT_EQ(panel->seen.size(), 1u);
    // Even "at once" does not write an exact 0: the factor stops just above it, and the next step
    // completes the change.
    EXPECT_GT(panel->seen[0], 0.0);
    EXPECT_LT(panel->seen[0], 1e-300);
    Step(1.0 / 60.0);
    EXPECT_EQ(panel->loss_alpha, 0.0);
    Step(1.0 / 60.0);
    // Two writes in all: one from the command and one from the first step.
    EXPECT_EQ(panel->seen.size(), 2u);  // unchanged factors are not written again

    Do(F().show_loss(false, true));
    EXPECT_LT(panel->loss_alpha, 1.0);
    // The way back works alike: just below 1 after the command, exactly 1 after a step.
    EXPECT_GT(panel->loss_alpha, 0.999999);
    std::weak_ptr<Interface::loss_t> loss = cockpit->loss;
    Step(1.0 / 60.0);
    EXPECT_EQ(panel->loss_alpha, 1.0);
    // Fully back, the loss has no more to do and removes itself; without one the cockpit's factor
    // is 1.
    EXPECT_TRUE(loss.expired());
    EXPECT_EQ(cockpit->loss_factor(), 1.0);
}

TEST_F(LossTest, OnTwiceHidesTheGaugesOnceAndTheNumbersFadeOverHalfASecond) {
    Do(F().show_loss(true, false));
    Do(F().show_loss(true, false));
    // The second command finds the loss already on and asks for no second holder.
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_FALSE(holders[0].expired());
    Run(0.25);
    // The fade takes half a second, so 0.25 s leaves 0.5; another 0.3 s runs past the end and
    // stops at exactly 0.
    EXPECT_NEAR(cockpit->loss_factor(), 0.5, 0.02);
    EXPECT_NEAR(panel->loss_alpha, 0.5, 0.02);
    Run(0.3);
    EXPECT_EQ(cockpit->loss_factor(), 0.0);

    Do(F().show_loss(false, false));
    // The gauges are released with the command itself, while the numbers still need half a second
    // to return.
    EXPECT_TRUE(holders[0].expired());
    Run(0.25);
    EXPECT_NEAR(panel->loss_alpha, 0.5, 0.02);
    // On again while fading back: a new holder, fading out from where it is.
    Do(F().show_loss(true, false));
    ASSERT_EQ(holders.size(), 2u);
    // From about 0.5, a tenth of a second takes away 0.1 / 0.5 = 0.2, which leaves 0.3. A fade
    // restarted from 1 would stand at 0.8.
    Run(0.1);
    EXPECT_NEAR(panel->loss_alpha, 0.3, 0.03);
}

TEST_F(LossTest, WithoutItsCockpitTheLossStillKeepsItsToken) {
    // An empty weak pointer stands for a cockpit that is gone. Both calls must then do without the
    // gauges and the panel, and just make and drop the token.
    Interface::loss_t loss{std::weak_ptr<cockpit_t>()};
    loss.set(true, true);
    EXPECT_TRUE(loss.token);
    EXPECT_TRUE(holders.empty());
    EXPECT_TRUE(panel->seen.empty());
    loss.set(false, false);
    EXPECT_FALSE(loss.token);
}

// ---- alert ---------------------------------------------------------------------------------------------

using testing_support::SilentWav;

class AlertTest : public OverlaysTest {
protected:
    void SetUp() override {
        OverlaysTest::SetUp();
        // The null output plays nothing, so the tests need no sound card; the alarm's file is a
        // silent one.
        ASSERT_EQ(DirectSound::Initialize(nullptr, ps::OutputKind::Null), ps::kOk);
        sandbox.WriteFile("program/sound/sc700.wav", SilentWav(44100));
        Interface::open_alert_fades();
        app::main_window_destroyed = false;
    }
    void TearDown() override {
        // Fading alarms are stopped while the sound device still exists. After Shutdown the fades
        // are opened again, so the global state is left as later tests expect it.
        Interface::end_alert_fades();
        OverlaysTest::TearDown();
        DirectSound::Shutdown();
        Interface::open_alert_fades();
        app::main_window_destroyed = false;
    }
    // Steps of 1/64 s, exact in binary.
    void RunExact(double seconds) {
        // The added 0.5 rounds to the nearest number of steps, so a length such as 1.0 / 64.0
        // gives exactly one.
        for (int i = 0; i < static_cast<int>(seconds * 64 + 0.5); ++i) Step(1.0 / 64.0);
    }
    std::shared_ptr<Interface::alert_t> Alert() { return cockpit->alert.lock(); }
};

TEST_F(AlertTest, BlinksInTheFourStepsOfItsCycle) {
    Do(F().show_alert(true, false));
    auto alert = Alert();
    ASSERT_TRUE(alert && alert->picture);
    struct row_t {
        double at;
        int32_t state;
        double alpha;
    };
    // State 0 fades in for 0.75 s, 1 holds for 0.5 s, 2 fades out for 1.5 s and 3 stays dark for
    // 1.5 s, so the cycle starts again at 4.25 s. At 2.0 s the fade-out is 0.75 s old, half done,
    // hence 0.5.
    const row_t rows[] = {{0.375, 0, 0.5}, {0.75, 1, 1.0}, {1.25, 2, 1.0}, {2.0, 2, 0.5},
                          {2.75, 3, 0.0},  {4.25, 0, 0.0}, {4.625, 0, 0.5}};
    double t = 0.0;
    for (const row_t& r : rows) {
        // The rows hold times from the start, so just the difference to the row before is run.
        RunExact(r.at - t);
        t = r.at;
        EXPECT_EQ(alert->state, r.state) << r.at;
        EXPECT_NEAR(alert->alpha, r.alpha, 1e-9) << r.at;
        EXPECT_NEAR(alert->picture->alpha, r.alpha, 1e-9) << r.at;
    }
}

TEST_F(AlertTest, SwitchedOffWhileFadingInItFinishesTheBlinkAndGoes) {
    Do(F().show_alert(true, false));
    std::weak_ptr<Interface::alert_t> alert = cockpit->alert;
    RunExact(0.25);
    Do(F().show_alert(false, false));
    // 0.25 + 0.5 s completes the fade-in although the alert is already off.
    RunExact(0.5);
    EXPECT_EQ(alert.lock()->state, 1);
    // Switched off, the bright phase ends after a single step instead of half a second, and the
    // fade-out keeps its full 1.5 s.
    RunExact(1.0 / 64.0);
    EXPECT_EQ(alert.lock()->state, 2);
    RunExact(1.5);
    EXPECT_EQ(alert.lock()->state, 3);
    // The dark phase is cut short too: the first step in it removes the alert.
    RunExact(1.0 / 64.0);
    EXPECT_TRUE(alert.expired());
}

TEST_F(AlertTest, TheAlarmSoundsEveryTwelveSecondsAndFadesInTenthsAfterOff) {
    Do(F().show_alert(true, false));
    auto alert = Alert();
    // The first alarm is due after 2 s, so half-way there is none yet.
    RunExact(1.0);
    EXPECT_TRUE(alert->sounds.empty());
    RunExact(1.0);
    ASSERT_EQ(alert->sounds.size(), 1u);
    auto first = alert->sounds[0];
    // At 14 s the second alarm takes the place of the first, so the list still has one entry, but
    // a different sound.
    RunExact(12.0);
    ASSERT_EQ(alert->sounds.size(), 1u);
    EXPECT_NE(alert->sounds[0], first);
    EXPECT_TRUE(first->destroyed());  // released when the next alarm replaced it
    auto sound = alert->sounds[0];

    Do(F().show_alert(false, false));
    // The alert hands its sound over to the global fades, where a timer lowers it independently of
    // the alert's own blinking.
    EXPECT_TRUE(alert->sounds.empty());
    EXPECT_EQ(Interface::alert_fades()->groups.size(), 1u);
    EXPECT_NE(Interface::alert_fades()->timer, 0u);
    // On again while fading: it blinks on, and its next alarm is 2 s away.
    Do(F().show_alert(true, false));
    // The alert had not finished its blink, so it is kept instead of being replaced; the old sound
    // goes on fading by itself.
    EXPECT_EQ(Alert(), alert);
    EXPECT_TRUE(alert->keep);
    EXPECT_EQ(alert->sound_countdown, 2.0);

    std::vector<int32_t> volumes;
    for (int i = 0; i < 12 && Interface::alert_fades()->groups.size() != 0; ++i) {
        // The timer's work is done by hand, which keeps the test independent of real time. The
        // limit of 12 ends the loop even if a group were never finished.
        Interface::alert_fade_tick();
        volumes.push_back(sound->volume());
    }
    // Linear steps of a tenth; truncating the attenuation may leave a sliver for an 11th.
    ASSERT_GE(volumes.size(), 10u);
    ASSERT_LE(volumes.size(), 11u);
    // The volume falls linearly and is then turned into an attenuation: 0.9 after the first tick,
    // 0.5 after the fifth.
    EXPECT_EQ(volumes[0], VolumeToAttenuation(0.9));
    EXPECT_NEAR(volumes[4], VolumeToAttenuation(0.5), 10);
    EXPECT_TRUE(sound->destroyed());
    // With the last group gone the timer is stopped as well.
    EXPECT_EQ(Interface::alert_fades()->timer, 0u);
}

TEST_F(AlertTest, OnceTheDeviceOrTheWindowIsGoingTheAlarmIsReleasedAtOnce) {
    // Two ways in which fading is no longer possible: the fades are closed, or the main window is
    // destroyed. Both must give the same result.
    for (const bool window_gone : {false, true}) {
        Do(F().show_alert(true, false));
        auto alert = Alert();
        RunExact(2.0);
        ASSERT_EQ(alert->sounds.size(), 1u);
        auto sound = alert->sounds[0];
        if (window_gone)
            app::main_window_destroyed = true;
        else
            Interface::end_alert_fades();
        Do(F().show_alert(false, false));
        // No group may be started, as there would be nothing left to drive its timer.
        EXPECT_EQ(Interface::alert_fades()->groups.size(), 0u) << window_gone;
        // Long enough for the blink to run out from any state, after which the alert leaves the
        // chain.
        RunExact(5.0);
        EXPECT_EQ(alert->owner, nullptr) << window_gone;  // removed itself
        alert.reset();
        EXPECT_TRUE(sound->destroyed()) << window_gone;
        app::main_window_destroyed = false;
        // Opens the fades for the next pass and for the part after the loop, which needs a working
        // fade.
        Interface::open_alert_fades();
    }
    // Closing stops what is still fading.
    Do(F().show_alert(true, false));
    RunExact(2.0);
    auto sound = Alert()->sounds.at(0);
    Do(F().show_alert(false, false));
    ASSERT_EQ(Interface::alert_fades()->groups.size(), 1u);
    // The group is still at full length, so the sound can be destroyed here just by the closing
    // itself.
    Interface::end_alert_fades();
    EXPECT_TRUE(sound->destroyed());
    EXPECT_EQ(Interface::alert_fades()->timer, 0u);
}

// ---- miasma ---------------------------------------------------------------------------------------------

TEST_F(OverlaysTest, MiasmaLevelsPickTheirOpacityAndOutOfRangeOnesTheLast) {
    struct row_t {
        int32_t count, level, target;
    };
    // The opacities 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153. Levels 7 and -1 both take the
    // last of the three. With a count of 1 the last is the first, and a count of 0 is treated like
    // 1.
    const row_t rows[] = {{3, 0, 51},   {3, 1, 102}, {3, 2, 153}, {3, 7, 153},
                          {3, -1, 153}, {1, 1, 51},  {0, 5, 51}};
    for (const row_t& r : rows) {
        WriteData("btConfig", data_testing::ConfigDoc({{52, r.count}, {54, 0.2}, {57, 0.4}, {60, 0.6}}));
        // Drops the loaded configuration, so that the next use reads the file just written;
        // without it a row would see the values of the one before.
        btConfig.reset();
        Interface::miasma_t miasma;
        // Starts from a display of 0, so a target of 51 or more can have come from set_level
        // alone.
        miasma.opacity.set_display_target(0, false);
        miasma.set_level(r.level, true);
        EXPECT_EQ(miasma.opacity.target, r.target) << r.count << " " << r.level;
    }
}

TEST_F(OverlaysTest, MiasmaRollsItsPictureTowardTheLevelAndStays) {
    WriteData("btConfig", data_testing::ConfigDoc({{52, 2}, {54, 0.5}}));
    btConfig.reset();
    // Not at once: the picture starts at 0 and rolls toward 0.5 × 255 = 127.5, cut to 127.
    Do(facade->set_miasma(0, false));
    auto miasma = cockpit->miasma.lock();
    ASSERT_TRUE(miasma && miasma->picture);
    EXPECT_EQ(miasma->picture->alpha, 0.0);
    EXPECT_TRUE(miasma->animating);
    Run(0.5);
    const double part = miasma->picture->alpha;
    EXPECT_GT(part, 0.0);
    EXPECT_LT(part, 127.0 / 255.0);
    // Far longer than the roll needs: it has to stop exactly on the target and, unlike the scope,
    // the overlay stays.
    Run(10.0);
    EXPECT_DOUBLE_EQ(miasma->picture->alpha, 127.0 / 255.0);
    EXPECT_FALSE(miasma->animating);
    // A new level at once, through the same overlay.
    WriteData("btConfig", data_testing::ConfigDoc({{52, 2}, {54, 0.1}}));
    btConfig.reset();
    Do(facade->set_miasma(0, true));
    EXPECT_EQ(cockpit->miasma.lock(), miasma);
    // 0.1 × 255 = 25.5 is cut to 25, and with the flag set the picture has it without a step in
    // between.
    EXPECT_DOUBLE_EQ(miasma->picture->alpha, 25.0 / 255.0);
    EXPECT_FALSE(miasma->animating);
}

}  // namespace overlays_test
}  // namespace quenlow::battle_testing
