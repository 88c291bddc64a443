// Headless pictures of the effect classes played by number through the installed
// service: the slash of 323, the healing of 22 at its burst, a damage number with a
// miss, an arrow in flight, a trap's glow, a laid trap darkening the ground under its
// web, and a revival at its burst.
#include <bit>
#include <string>

#include "effects/classes/installed_classes.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "graphics/d3d_object.h"
#include "tests/effects/elements_draw_fixture.h"

namespace effects_test {
namespace effect_classes_draw_test {

// An arrow along +y: two crossed thin quads for the shaft and a wider pair at the head.
const char* const kArrowMesh = R"(xof 0303txt 0032
Mesh {
 16;
 -0.06;-1.5;0.0;, -0.06;1.0;0.0;, 0.06;1.0;0.0;, 0.06;-1.5;0.0;,
 0.0;-1.5;-0.06;, 0.0;1.0;-0.06;, 0.0;1.0;0.06;, 0.0;-1.5;0.06;,
 -0.25;1.0;0.0;, 0.0;1.5;0.0;, 0.0;1.5;0.0;, 0.25;1.0;0.0;,
 0.0;1.0;-0.25;, 0.0;1.5;0.0;, 0.0;1.5;0.0;, 0.0;1.0;0.25;;
 4;
 4;0,1,2,3;, 4;4,5,6,7;, 4;8,9,10,11;, 4;12,13,14,15;;
}
)";

class EffectClassesDrawTest : public ElementsDrawTest {
protected:
    void SetUp() override {
        ElementsDrawTest::SetUp();
        for (const char* name : {"spark_ball", "hit1", "hit2", "bt_number", "bt_miss", "smoke_00", "ball_02",
                                 "ball_03", "thunder_04"})
            WriteTexture(name, false);
        for (const char* name : {"circle_11", "circle_04", "s_ring0", "circle_17", "s_spiderweb"})
            WriteTexture(name, true);
        for (const char* name : {"circle_02", "effect01"}) WriteTexture(name, false);
        sandbox_.WriteFile("program/mesh/obj/arrow01.x", kArrowMesh);
        SetEffectClasses(&service_);
        ClearEffectRecipes();
        quenlow::effects::InstallEffectTable();
    }
    void TearDown() override {
        SetEffectClasses(nullptr);
        ClearEffectRecipes();
        ElementsDrawTest::TearDown();
    }
    static void Play(int32_t id, const d3d::Vector3& at, float power, float param1, float param2 = 0,
                     const d3d::Vector3& target = {}) {
        EffectRequest r;
        r.id = id;
        r.position = at;
        r.target = target;
        r.power = power;
        r.param1 = param1;
        r.param2 = param2;
        PlayEffect(r);
    }
    quenlow::effects::InstalledEffectClasses service_;
};

TEST_F(EffectClassesDrawTest, SlashHit) {
    Play(323, {0, 3, 0}, 2, 30);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.2), "slash_hit_323.png", 3, 24));
}

TEST_F(EffectClassesDrawTest, HealingAtItsBurst) {
    Play(22, {0, 0, 0}, 2, 5);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.5), "healing_22.png", 3, 24));
    // Mid-life, the end of the scene lets go of the textures the healing and its
    // crosses hold.
    const std::string cross = EffectTexturePath("cross_00");
    ASSERT_NE(D3DTexture::Find(cross.c_str(), false, d3d::Format::Unknown), nullptr);
    CEffect::DestroyAll();
    EXPECT_EQ(D3DTexture::Find(cross.c_str(), false, d3d::Format::Unknown), nullptr);
}

TEST_F(EffectClassesDrawTest, DamageNumberAndMiss) {
    Play(687, {-2, 4, 0}, 1, std::bit_cast<float>(int32_t{-1234}));
    Play(682, {3, 3, 0}, 1, 0);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.3), "popups_687_682.png", 3, 24));
}

TEST_F(EffectClassesDrawTest, ArrowInFlight) {
    Play(19, {-6, 2, 0}, 1, 1.0f, 3, {6, 2, 0});
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.4), "arrow_19.png", 3, 24));
    // The end of the scene in mid-flight lets go of the arrow's mesh and pictures.
    ASSERT_NE(D3DObject::FindByName("arrow01"), nullptr);
    CEffect::DestroyAll();
    EXPECT_EQ(D3DObject::FindByName("arrow01"), nullptr);
}

TEST_F(EffectClassesDrawTest, TrapGlow) {
    // Held as its owner holds it: registered, kept.
    EffectRequest r;
    r.id = 469;
    r.position = {0, 1, 0};
    r.power = 3;
    std::shared_ptr<CEffect> trap = PlayEffect(r);
    ASSERT_NE(trap, nullptr);
    trap->flags |= CEffect::kKeptByOwner;
    trap->Register(1);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(1.0), "trap_glow_469.png", 3, 24));
}

TEST_F(EffectClassesDrawTest, LaidTrapDarkensTheGround) {
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF8090A0, 1.0f, 0);
    Play(278, {0, 1, 0}, 3, 0);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(1.4), "set_trap_278.png", 3, 24));
}

TEST_F(EffectClassesDrawTest, RevivalAtItsBurst) {
    Play(25, {0, 0, 0}, 1, 4);
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(1.3), "revival_25.png", 3, 24));
}

}  // namespace effect_classes_draw_test
}  // namespace effects_test
