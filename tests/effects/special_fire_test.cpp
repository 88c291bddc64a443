// The special fire's launches, impacts and end, and the catastrophe stone's motion.
#include "effects/elements/special_fire.h"

#include <cmath>
#include <map>
#include <string>

#include "effects/basic/explode_emitters.h"
#include "puppet/field_model.h"
#include "tests/effects/elements_fixture.h"

namespace effects_test {
namespace special_fire_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// Runs the special fire, its balls and the falling stone in stepped frames and checks what they
// spawn, play and place. A stub service answers model loads, and a placement hook copies matrices
// into g_placed, so the stone's motion can be read without a real mesh. The fixture installs both
// before a test and removes them afterwards. RunOut gives the end on the effect's own clock, so
// frames already run on that effect count.
class StubFieldMap : public puppet::field_map_i {
public:
    D3DObject* mesh_object() override { return nullptr; }
    void compute_bounding_box(Vector3*, Vector3*) override {}
    void walk_mesh_containers(const std::function<void(MeshContainer*)>&) override {}
};

// Loads any path but the one named missing.
class StubFieldModels : public puppet::field_model_service_i {
public:
    // Nothing is found by path, so a model can come only from load, which gives a fresh stub each
    // time or null.
    std::shared_ptr<puppet::field_map_i> find_by_path(const char*) override { return nullptr; }
    std::shared_ptr<puppet::field_map_i> load(const char* path) override {
        if (std::string(path).find("missing") != std::string::npos) return nullptr;
        return std::make_shared<StubFieldMap>();
    }
};

// Placements in call order: the front is the first, the back the latest. It outlives a test, so
// SetUp empties it.
std::vector<d3d::Matrix> g_placed;

class SpecialFireTest : public ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        g_placed.clear();
        saved_models_ = puppet::field_model_service;
        // The global now points at a member of this fixture; without the restore in TearDown it
        // would dangle once the test object is destroyed.
        puppet::field_model_service = &models_;
        SetFieldMapPlacement([](puppet::field_map_i&, const d3d::Matrix& m) { g_placed.push_back(m); });
    }
    void TearDown() override {
        SetFieldMapPlacement(nullptr);
        puppet::field_model_service = saved_models_;
        ElementsTest::TearDown();
    }
    StubFieldModels models_;
    puppet::field_model_service_i* saved_models_ = nullptr;
};

TEST_F(SpecialFireTest, LaunchesTenBallsInALongFrameAndAlternatesItsImpacts) {
    auto fire = NewEffect<efEffect::CSpecialFire>(Vector3{0, 0, 0}, 1.0f, -0.4712389f);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef147", "ef148"}));
    Frame(0);
    // One long step has to make up every launch it crosses, not just one.
    Frame(0.15);
    EXPECT_EQ(Live<efEffect::CSpFire>().size(), 10u);

    // Stops half a step short of 0.8, so the next frames end at 0.825, 0.875, 0.925 and 0.975.
    // Each impact then falls well inside a frame, and rounding cannot push it into a neighbour.
    for (int i = 0; i < 5; ++i) Frame(0.125);  // t = 0.775
    // Each frame of 0.05 s from 0.8 s makes one impact: light, heavy, light, heavy ...
    std::vector<size_t> stones;
    for (int i = 0; i < 4; ++i) {
        const size_t before = Count("stone_01");
        Frame(0.05);
        stones.push_back(Count("stone_01") - before);
    }
    EXPECT_EQ(stones, (std::vector<size_t>{0, 16, 0, 16}));
    EXPECT_EQ(fire->bursts_made, 4);

    const double end = RunOut(*fire, 1.0 / 32);
    // An update notices the end, so it can come up to one step late.
    EXPECT_GE(end, 3.2);
    EXPECT_LT(end, 3.2 + 1.0 / 32);
    EXPECT_EQ(CountSound("ef077b"), 1u);
}

TEST_F(SpecialFireTest, ASpFireComesFromItsAngleAndLivesItsFlight) {
    struct Case {
        float angle;
        Vector3 start;
    };
    // The angle runs from +y toward +x at radius 30: the start is (30 sin a, 30 cos a).
    for (const Case& c : {Case{0, {0, 30, -1}}, Case{3.14159265f / 2, {30, 0, -1}}}) {
        ResetEffectRuntime();
        auto ball = NewEffect<efEffect::CSpFire>(Vector3{0, 0, 0}, 4.0f, c.angle, 0.8, 30.0f);
        EXPECT_NEAR(ball->start.x, c.start.x, 1e-4) << c.angle;
        EXPECT_NEAR(ball->start.y, c.start.y, 1e-4) << c.angle;
        EXPECT_FLOAT_EQ(ball->start.z, -1) << c.angle;
        EXPECT_FLOAT_EQ(ball->target.z, -1) << c.angle;
        const double end = RunOut(*ball, 1.0 / 32);
        // Steps of 1/32 first pass 0.8 at the 26th, at 0.8125.
        EXPECT_NEAR(end, 0.8, 1.0 / 32 + 1e-9) << c.angle;
    }
}

TEST_F(SpecialFireTest, CatastropheStoneFallsWithTheSquareOfItsLife) {
    auto stone = NewEffect<efEffect::CCatasStone>("effect\\space_stone01", Vector3{2, 2, 2},
                                                  Vector3{0, 50, 0}, -40.0f, 3.0f, 2.0);
    ASSERT_EQ(g_placed.size(), 1u);
    // Construction already places the mesh, with zero scale; row 3 of the matrix holds the
    // translation.
    EXPECT_EQ(g_placed[0].m[0][0], 0) << "invisible until its first update";
    EXPECT_EQ(g_placed[0].m[3][1], 50);
    Frame(0);
    for (int i = 0; i < 32; ++i) Frame(1.0 / 32);
    // Halfway through its life of 2 s: 50 - 40 × 0.5² = 40. The angle grows linearly instead, 3 ×
    // 0.5 = 1.5.
    EXPECT_NEAR(stone->position.y, 40, 1e-4);
    EXPECT_NEAR(g_placed.back().m[3][1], 40, 1e-4);
    EXPECT_NEAR(stone->angle - stone->start_angle, 1.5f, 1e-5);
    const double end = RunOut(*stone, 1.0 / 32);
    EXPECT_NEAR(end, 2.0, 1e-9);
    // The update that reaches 2.0 ends the stone without moving it, so the height is still that of
    // 63/32 s, about 11.24 and not 10.
    EXPECT_NEAR(stone->position.y, 50 - 40 * (63.0 / 64) * (63.0 / 64), 1e-3);

    auto missing = NewEffect<efEffect::CCatasStone>("effect\\missing", Vector3{1, 1, 1}, Vector3{0, 0, 0},
                                                    -40.0f, 3.0f, 2.0);
    EXPECT_EQ(RunOut(*missing, 1.0 / 32), 0) << "no mesh: it ends at its first update";
}

}  // namespace special_fire_test
}  // namespace effects_test
