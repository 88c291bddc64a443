// Ice crystals and the glaciation, ice needles and the column, the ice field and the
// ice recipes: how many crystals come when, how long and where, and how they break.
#include <cmath>

#include "effects/elements/ice_crystals.h"
#include "effects/elements/ice_field.h"
#include "effects/elements/ice_needles.h"
#include "effects/runtime/billboard_variants.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_view.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace ice_effects_test {

using platform::d3d::Vector3;

// Steps the ice effects through chosen frame times and inspects the crystals, which are live
// CEffectModel objects, as well as the billboards and sounds they cause. A crystal is measured by
// its channels' targets, not its current scale, so its final size is known as soon as it is
// spawned. Broken crystals turn into triangles held by a vertex manager, which the fixture counts
// separately. Tests that loop over cases call DestroyAll between them, because crystals outlive
// the effect variable's turn and would be counted again.
class IceTest : public ElementsTest {
protected:
    static std::vector<CEffectModel*> Crystals() { return Live<CEffectModel>(); }
    // The length a crystal grows to (its scale channel's target height).
    static float Length(const CEffectModel* m) { return m->channels[CEffectModel::kScale].a[1]; }
    // Target of the x scale, the partner of Length.
    static float Width(const CEffectModel* m) { return m->channels[CEffectModel::kScale].a[0]; }
    // The start position, which for a crystal that moves is where it begins, not where it is now.
    static Vector3 Foot(const CEffectModel* m) {
        return {m->start.position[0], m->start.position[1], m->start.position[2]};
    }
    static size_t Triangles() {
        // No manager for the layer means that nothing was broken yet, so null counts as zero
        // triangles.
        CVertexMgr* mgr = CVertexMgr::ForLayer(5);
        return mgr ? mgr->held() : 0;
    }
};

TEST_F(IceTest, GlaciationSpawnsItsCrystalsByTheHundredthOfASecond) {
    struct Case {
        double dt;
        size_t after_one, after_two;
    };
    // First update (dt 0) makes nothing; each frame then makes a crystal per 0.01 s crossed.
    const Case cases[] = {{0.05, 5, 10}, {0.3, 25, 25}, {1.0 / 60, 1, 3}};
    for (const Case& c : cases) {
        auto g = NewEffect<efEffect::CGlaciation>(Vector3{0, 0, 0}, 1.0f, 1.3, 0.0);
        Frame(0);
        EXPECT_EQ(Crystals().size(), 0u);
        EXPECT_EQ(Count("wind_00"), 0u);
        Frame(c.dt);
        EXPECT_EQ(g->crystals_spawned, c.after_one) << c.dt;
        Frame(c.dt);
        EXPECT_EQ(g->crystals_spawned, c.after_two) << c.dt;
        EXPECT_EQ(Crystals().size(), c.after_two);
        // Live crystals and recorded pieces both have to go, or the next case would find them in
        // its zero checks.
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(IceTest, GlaciationDirectionsAndCrystalLengths) {
    auto first = NewEffect<efEffect::CGlaciation>(Vector3{0, 0, 0}, 2.0f, 1.3, 0.0);
    const std::vector<Vector3>& table = GlaciationDirections();
    ASSERT_EQ(table.size(), 25u);
    // A copy, not a reference, so that a rebuilt table would show as a difference.
    const Vector3 kept = table[7];
    // A second effect with another place and scale must leave the shared table as it is: same
    // object, same 25 entries, same values.
    NewEffect<efEffect::CGlaciation>(Vector3{5, 0, 0}, 1.0f, 1.3, 0.0);
    EXPECT_EQ(&GlaciationDirections(), &table);
    EXPECT_EQ(table.size(), 25u);
    EXPECT_FLOAT_EQ(table[7].x, kept.x);
    // The order matters: entry 0 points straight up and the last six lie flat, and crystals are
    // spawned in that order.
    EXPECT_FLOAT_EQ(table[0].y, 1.0f);
    for (size_t i = 19; i < 25; ++i) EXPECT_NEAR(table[i].y, 0.0f, 1e-6f) << i;
    for (const Vector3& d : table) EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f);

    CEffect::DestroyAll();
    auto g = NewEffect<efEffect::CGlaciation>(Vector3{0, 0, 0}, 2.0f, 1.3, 0.0);
    Frame(0);
    // One long frame brings out all 25 crystals together, so front and back can be compared.
    Frame(0.3);
    const auto crystals = Crystals();
    ASSERT_EQ(crystals.size(), 25u);
    EXPECT_NEAR(Length(crystals.front()), 48.0f, 1e-4f);  // straight up: 24·scale
    EXPECT_NEAR(Length(crystals.back()), 24.0f, 1e-4f);   // the flat ring: 12·scale
    // A crystal's life is what remains of the effect's: spawned at 0.3 s out of 1.3 s, it gets 1.0
    // s.
    EXPECT_EQ(crystals.front()->life, 1.3 - 0.3);
    EXPECT_TRUE(crystals.back()->align_axis);
}

TEST_F(IceTest, GlaciationEndsWithItsSoundsOnlyOnceAllCrystalsAreOut) {
    struct Case {
        double life, dt;
        size_t end_sounds;
    };
    // With a life of 0.2 and frames of 0.1 the life passes while 20 crystals are out.
    const Case cases[] = {{1.3, 0.1, 1}, {0.2, 0.1, 0}, {0.2, 0.25, 1}};
    // The third case has the same short life as the second, but its first full frame of 0.25 s
    // already makes all 25 crystals, so the end sound plays.
    for (const Case& c : cases) {
        sound_.plays.clear();
        auto g = NewEffect<efEffect::CGlaciation>(Vector3{0, 0, 0}, 1.0f, c.life, 0.0);
        const double end = RunOut(*g, c.dt);
        EXPECT_EQ(CountSound("ef806"), c.end_sounds) << c.life << " " << c.dt;
        // The effect stays for 1.9 s after its life, and ends on the first frame at or past that
        // moment, hence the upper bound of one more frame.
        EXPECT_GE(end, c.life + 1.9);
        EXPECT_LT(end, c.life + 1.9 + c.dt + 1e-9);
        CEffect::DestroyAll();
    }
}

TEST_F(IceTest, GlaciationHitAreaFollowsTheScale) {
    device_.LookAt({0, 10, -60}, {0, 10, 0});
    // The view is refreshed after moving the camera so that the screen rectangles are worked out
    // for the new position.
    EffectView::Refresh();
    auto small = NewEffect<efEffect::CGlaciation>(Vector3{0, 0, 0}, 0.5f, 1.3, 0.0);
    auto large = NewEffect<efEffect::CGlaciation>(Vector3{0, 0, 0}, 1.0f, 1.3, 0.0);
    for (int i = 0; i < 30; ++i) Frame(0.02);
    // The width does not grow in proportion: scale 0.5 gives 6 and scale 1 gives 100.
    EXPECT_FLOAT_EQ(small->hit_area->current.size[0], 6.0f);
    EXPECT_FLOAT_EQ(small->hit_area->current.pivot[1], 1.0f);
    EXPECT_FLOAT_EQ(large->hit_area->current.size[0], 100.0f);
    std::vector<ScreenRect> rects;
    small->AppendScreenRects(rects);
    large->AppendScreenRects(rects);
    ASSERT_EQ(rects.size(), 2u);
    // Absolute heights are compared, so the check doesn't depend on which edge has the larger
    // coordinate.
    EXPECT_LT(std::fabs(rects[0].bottom - rects[0].top), std::fabs(rects[1].bottom - rects[1].top));
}

TEST_F(IceTest, CrystalsShatterIntoTrianglesAndStreaks) {
    const Vector3 up{0, 1, 0};
    struct Case {
        int32_t radius;
        size_t streaks;
    };
    // Radius 0 still breaks the crystal into triangles but adds no streaks; radius 3 adds two.
    for (const Case& c : {Case{0, 0}, Case{3, 2}}) {
        IceCrystalSpec spec;
        spec.position = {1, 0, 2};
        spec.width = 1;
        spec.length = 6;
        spec.life = 0.2;
        // The spec holds a pointer, so the vector must stay alive while the crystal is being made.
        spec.axis = &up;
        spec.shatter_radius = c.radius;
        auto crystal = MakeIceCrystal(spec);
        ASSERT_NE(crystal, nullptr);
        Frame(0);
        // Ten frames of 0.05 s are 0.5 s, well past the life of 0.2 s.
        for (int i = 0; i < 10; ++i) Frame(0.05);
        EXPECT_FALSE(crystal->registered());
        EXPECT_GT(Triangles(), 0u);
        EXPECT_EQ(Count("cross_00"), c.streaks) << c.radius;
        for (const auto& s : With("cross_00")) {
            auto* after = dynamic_cast<CBBAfter*>(s.piece.get());
            ASSERT_NE(after, nullptr);
            // The afterimage lasts a third of the streak's own life.
            EXPECT_NEAR(after->after_life, after->life / 3, 1e-9);
        }
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(IceTest, SingleCrystalRecipe) {
    auto crystal = SpawnIceCrystal(Vector3{1, 0, 1}, 0.5f);
    ASSERT_NE(crystal, nullptr);
    // Length is 24 × scale, as for the upright crystal of a glaciation: 24 × 0.5 = 12.
    EXPECT_FLOAT_EQ(Length(crystal.get()), 12.0f);
    EXPECT_FLOAT_EQ(Width(crystal.get()), 2.0f);
    EXPECT_DOUBLE_EQ(crystal->life, 0.8);
    EXPECT_EQ(Count("wind_00"), 4u);
    EXPECT_EQ(Count("ball_02"), 3u);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef376", "ef051", "ef095"}));
}

TEST_F(IceTest, NeedleClustersGrowAlongTheRowAndEndTogether) {
    EffectRequest q;
    q.position = {0, 0, 0};
    q.param1 = 3;
    q.rotation[0] = 1;
    q.power = 2;
    auto needle = LaunchIceNeedle(q);
    // The launcher returns the needle unregistered; no cluster appears until Register and a frame.
    ASSERT_FALSE(needle->registered());
    needle->Register(5);
    struct Step {
        double dt;
        int32_t clusters;
    };
    // The first update spawns the first cluster; then one as T crosses 0.18 and 0.36.
    for (const Step& s : {Step{0, 1}, Step{0.1, 1}, Step{0.1, 2}, Step{0.2, 3}}) {
        Frame(s.dt);
        EXPECT_EQ(needle->clusters_spawned, s.clusters) << needle->time;
    }
    const auto crystals = Crystals();
    // Three clusters of five needles, stored cluster after cluster, so 5 * k is the centre needle
    // of cluster k.
    ASSERT_EQ(crystals.size(), 15u);
    // Clusters widen along the row until the last reaches the full size of 2: 2 × 2/3, 2 × 5/6, 2
    // × 1.
    const float widths[3] = {4.0f / 3, 5.0f / 3, 2.0f};
    // The distances fit k × 1.5 × width: 1 × 1.5 × 5/3 = 2.5 and 2 × 1.5 × 2 = 6.
    const float xs[3] = {0, 2.5f, 6.0f};
    for (int k = 0; k < 3; ++k) {
        const CEffectModel* centre = crystals[5 * k];
        EXPECT_NEAR(Width(centre), widths[k], 1e-5f);
        EXPECT_NEAR(Foot(centre).x, xs[k], 1e-5f);
        // The centre needle is 2.3 times as long as the one at offset 3: 9.2 against 4 in the
        // first cluster.
        EXPECT_NEAR(Length(centre), 2.3f * 3 * widths[k], 1e-4f);
        EXPECT_NEAR(Length(crystals[5 * k + 3]), 3 * widths[k], 1e-4f);
        // The outer needles lean apart: to −x and to +x of the centre one's axis.
        EXPECT_LT(crystals[5 * k + 1]->axis.x, centre->axis.x);
        EXPECT_GT(crystals[5 * k + 2]->axis.x, centre->axis.x);
    }
    EXPECT_EQ(needle->hit_areas.size(), 3u);
    // The tolerance is a little over one frame of 0.01 s, since the end falls on a frame.
    EXPECT_NEAR(RunOut(*needle, 0.01), 1.16, 0.011);
    EXPECT_GT(CountSound("ef095"), 1u);  // asked for every frame from 0.8 s on
}

TEST_F(IceTest, NeedleRowDirectionFromTheRequest) {
    struct Case {
        float param1, angle;
        int32_t count;
        float dx;
    };
    // The sign of param1 gives the side and its whole part the number of clusters: -2 makes two
    // towards -x, and 2.9 makes two. Zero and a value that is no number both make one cluster
    // towards +x. The rotation scales dx.
    const Case cases[] = {{-2, 1, 2, -1}, {0, 1, 1, 1}, {2.9f, 0.5f, 2, 0.5f}, {std::nanf(""), 1, 1, 1}};
    for (const Case& c : cases) {
        EffectRequest q;
        q.param1 = c.param1;
        q.rotation[0] = c.angle;
        auto needle = LaunchIceNeedle(q);
        EXPECT_EQ(needle->cluster_count, c.count) << c.param1;
        EXPECT_FLOAT_EQ(needle->dx, c.dx) << c.param1;
    }
    // An upright cluster: every needle on (0, 1, 0), the hit area 1.5·w × 3.45·w.
    EffectRequest q;
    q.param1 = 1;
    // Zero rotation takes away the lean as well as the row's direction, so all five needles stand
    // upright.
    q.rotation[0] = 0;
    q.power = 2;
    auto upright = LaunchIceNeedle(q);
    upright->Register(5);
    Frame(0);
    for (const CEffectModel* m : Crystals()) {
        EXPECT_FLOAT_EQ(m->axis.x, 0.0f);
        EXPECT_FLOAT_EQ(m->axis.y, 1.0f);
    }
    Frame(0.3);
    EXPECT_FLOAT_EQ(upright->hit_areas[0]->current.size[0], 1.5f * 2);  // w = size for one cluster
    EXPECT_FLOAT_EQ(upright->hit_areas[0]->current.size[1], 3.45f * 2);
}

TEST_F(IceTest, NeedleShardsOnlyWithARadius) {
    struct Case {
        float size;
        size_t shards, streaks;
    };
    // Width 0.4 gives radius ⌊0.8⌋ = 0: the crystals break without streaks or shards.
    for (const Case& c : {Case{0.4f, 0, 0}, Case{2.0f, 20, 10}}) {
        // One cluster only, so its width equals the size and the radius follows directly from it.
        auto needle = NewEffect<efEffect::CIceNeedle>(Vector3{0, 0, 0}, 1, true, 0.0, 0.0f, c.size);
        RunOut(*needle, 0.05);
        // A few more frames after the needle's own end, so the broken crystals' pieces are in
        // place before they are counted.
        for (int i = 0; i < 3; ++i) Frame(0.05);
        EXPECT_EQ(Count("ice_01"), c.shards) << c.size;
        // At size 2 the five needles leave two streaks each, the same number as a single crystal
        // of radius 3.
        EXPECT_EQ(Count("cross_00"), c.streaks) << c.size;
        EXPECT_GT(Triangles(), 0u);
        CEffect::DestroyAll();
        pieces_.clear();
    }
}

TEST_F(IceTest, IceColumnStacksEighteenClustersTopFirst) {
    EffectRequest q;
    q.position = {0, 0, 0};
    q.power = 1;
    auto column = LaunchIceSpecial(q);
    ASSERT_FALSE(column->registered());
    const auto needles = Live<efEffect::CIceNeedle>();
    // The clusters are separate live needles made by the launch itself, before the column is
    // registered.
    ASSERT_EQ(needles.size(), 18u);
    EXPECT_FLOAT_EQ(needles.front()->position.y, 30.0f);
    EXPECT_EQ(needles.front()->time, 0.0);
    EXPECT_FLOAT_EQ(needles.back()->position.y, 0.0f);
    // Start times run from 0 at the top to 0.2 s later at the ground, so the column forms
    // downwards.
    EXPECT_DOUBLE_EQ(needles.back()->time, -0.2);
    EXPECT_FLOAT_EQ(needles[2]->size, 2.25f);
    column->Register(1);
    Frame(0);
    ASSERT_EQ(column->hit_areas.size(), 1u);
    EXPECT_NEAR(RunOut(*column, 0.1), 1.2, 1e-9);
}

TEST_F(IceTest, EasingCurves) {
    // Both rises follow a square root and then stay at 1: 0.05 of 0.2 is a quarter, whose root is
    // 0.5, and so is 0.1 of 0.4.
    EXPECT_FLOAT_EQ(EaseRiseFifth(0.05), 0.5f);
    EXPECT_FLOAT_EQ(EaseRiseFifth(0.2), 1.0f);
    EXPECT_FLOAT_EQ(EaseRiseTwoFifths(0.1), 0.5f);
    EXPECT_FLOAT_EQ(EaseRiseTwoFifths(0.7), 1.0f);
    // This one squares instead and starts slowly: 0.25 is half of the rise, and half squared is
    // 0.25.
    EXPECT_FLOAT_EQ(EaseSquareRiseHalf(0.25), 0.25f);
    EXPECT_FLOAT_EQ(EaseSquareRiseHalf(0.5), 1.0f);
}

TEST_F(IceTest, IceFieldRowsAndEndSounds) {
    struct Case {
        float scale;
        bool ef806, ef803;
    };
    // The three scales lie on either side of two limits: ef806 joins between 0.5 and 0.7, ef803
    // between 0.7 and 0.8.
    for (const Case& c : {Case{0.5f, false, false}, Case{0.7f, true, false}, Case{0.8f, true, true}}) {
        sound_.plays.clear();
        auto ice = LaunchIce(Vector3{0, 0, 0}, 0.0f, c.scale);
        Frame(0);
        Frame(0.1);
        const auto crystals = Crystals();
        // Six rows of three, in row order: i / 3 is the row and i % 3 the lane, with the middle
        // lane first.
        ASSERT_EQ(crystals.size(), 18u);
        for (size_t i = 0; i < 18; ++i) {
            // Rows 5 units apart along the direction (+z), lanes 5 apart across it.
            EXPECT_FLOAT_EQ(Foot(crystals[i]).z, 5.0f * static_cast<float>(i / 3 + 1)) << i;
            // Only the distance from the middle is checked, so the order of the two side lanes is
            // left open.
            EXPECT_FLOAT_EQ(std::fabs(Foot(crystals[i]).x), i % 3 == 0 ? 0.0f : 5.0f) << i;
        }
        EXPECT_NEAR(RunOut(*ice, 0.1), 0.85, 0.0501);  // the first frame at or past 0.8
        EXPECT_EQ(CountSound("ef806"), c.ef806 ? 1u : 0u) << c.scale;
        EXPECT_EQ(CountSound("ef803"), c.ef803 ? 1u : 0u) << c.scale;
        CEffect::DestroyAll();
    }
}

TEST_F(IceTest, IceClusterCountsAndLives) {
    struct Case {
        int32_t count;
        size_t crystals;
    };
    // A cluster has at most nine crystals: 12 gives 9, and zero or a negative count gives none.
    for (const Case& c : {Case{1, 1}, Case{9, 9}, Case{12, 9}, Case{0, 0}, Case{-3, 0}}) {
        SpawnIceCluster(Vector3{0, 0, 0}, 6.0f, c.count, 0);
        const auto crystals = Crystals();
        ASSERT_EQ(crystals.size(), c.crystals) << c.count;
        // Lives shorten by 0.01 s per crystal, from 0.8 down to 0.72 for the ninth.
        for (size_t i = 0; i < crystals.size(); ++i) EXPECT_NEAR(crystals[i]->life, 0.8 - 0.01 * i, 1e-12);
        if (!crystals.empty()) {
            EXPECT_FLOAT_EQ(Length(crystals[0]), 24 * 1.3f);
        }
        CEffect::DestroyAll();
    }
}

TEST_F(IceTest, IciclesFallAndOrbsGrowFromNothing) {
    SpawnIcicleFall(Vector3{0, 0, 0}, 6.0f, 5, 1);
    const auto icicles = Crystals();
    ASSERT_EQ(icicles.size(), 5u);
    // An icicle starts 20 units up, and its position channel brings it down to the ground at y =
    // 0.
    EXPECT_FLOAT_EQ(icicles[0]->start.position[1], 20.0f);
    EXPECT_FLOAT_EQ(icicles[0]->channels[CEffectModel::kPosition].a[1], 0.0f);
    // The splash glows of icicle i wait half its life.
    const auto glows = With("ball_02");
    ASSERT_EQ(glows.size(), 15u);
    // With three glows per icicle, index 3 is the first glow of icicle 1, whose life is 1.6 - 0.1
    // = 1.5 s, so it waits 0.75 s.
    EXPECT_NEAR(glows[3].piece->time, -(1.6 - 0.1) / 2, 1e-12);
    CEffect::DestroyAll();

    // Destroying the effects doesn't empty the recorded pieces, so the orb's first glow is found
    // after the ones already there.
    const size_t earlier_glows = With("ball_02").size();
    // Saved before the spawn so that the orb's random draws can be repeated below.
    const xorshift128_state_t before = xorshift128_state();
    SpawnIceOrb(Vector3{0, 0, 0}, 2.0f);
    const auto orbs = Crystals();
    ASSERT_EQ(orbs.size(), 2u);
    {
        // The first glow's random direction draws its elevation first, then its azimuth.
        const xorshift128_state_t after = xorshift128_state();
        xorshift128_state() = before;
        // These draws come before the glow's and are thrown away; skipping them would shift the
        // values that follow.
        for (int i = 0; i < 3; ++i) EffectRandomFloat();  // the turn and the two sizes
        const float elevation = EffectRandomFloat() * 2 * platform::d3d::kPi;
        const float azimuth = EffectRandomFloat() * 2 * platform::d3d::kPi;
        // The root of a uniform number times the size, so the distance stays within 2.
        const float reach = std::sqrt(EffectRandomFloat()) * 2;
        // Puts the generator back to where the spawn left it, so the replay doesn't change later
        // draws.
        xorshift128_state() = after;
        const Vector3 expected = DirectionFromAngles(azimuth, elevation) * reach;
        const auto& glow = *With("ball_02").at(earlier_glows).piece;
        EXPECT_NEAR(glow.start.position[0], expected.x, 1e-5);
        EXPECT_NEAR(glow.start.position[1], expected.y, 1e-5);
        EXPECT_NEAR(glow.start.position[2], expected.z, 1e-5);
    }
    Frame(0);
    Frame(0.15);
    // By 0.15 s the orb has reached its full scale, having started from zero.
    EXPECT_FLOAT_EQ(orbs[0]->scale[0], orbs[0]->channels[CEffectModel::kScale].a[0]);
    EXPECT_EQ(orbs[0]->start.scale[0], 0.0f);
}

}  // namespace ice_effects_test
}  // namespace effects_test
