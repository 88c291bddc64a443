// The resident aura with the effects it really holds: the twinkle of a sleeping unit
// (691), registered and stepped by the runtime, a trap's glow (470), unregistered and
// stepped by the aura, and the flower light of the stairs (402); all follow the actor's
// alpha and go with the aura.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/actor_record.h"
#include "battle/actors/auras.h"
#include "effects/basic/spawn_pieces.h"
#include "effects/classes/flower_light.h"
#include "effects/classes/installed_classes.h"
#include "effects/classes/resident_auras.h"
#include "effects/classes/trap_effects.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace aura_effects_test {

std::string AuraSingly(int32_t effect) {
    std::string b(32, '\0');
    const int32_t id = 38;
    const float nan = std::nanf("");
    const float f[] = {nan, 1.0f, nan, nan, 0.0f};
    std::memcpy(b.data(), &id, 4);
    std::memcpy(b.data() + 4, &effect, 4);
    std::memcpy(b.data() + 8, f, sizeof f);
    return b;
}

class AuraEffectsTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        SetEffectClasses(&service_);
        ClearEffectRecipes();
        effects::InstallEffectTable();
        spawn::SetSpawnRecorder(&pieces_);
    }
    void TearDown() override {
        spawn::SetSpawnRecorder(nullptr);
        CEffect::DestroyAll();
        ClearEffectRecipes();
        SetEffectClasses(nullptr);
        ActorsTest::TearDown();
    }
    // The aura's tick, then the runtime's frame.
    void Frame(double dt) {
        Step(dt);
        CEffect::UpdateAll(dt);
    }
    std::shared_ptr<CEffect> Held(Interface::actor_t& a) {
        auto aura = std::dynamic_pointer_cast<Interface::resident_aura_t>(a.auras[4]);
        return aura ? aura->effect : nullptr;
    }

    effects::InstalledEffectClasses service_;
    std::vector<spawn::SpawnedPiece> pieces_;
};

TEST_F(AuraEffectsTest, ASleeperTwinklesWhileItShows) {
    WriteData("btSingly", data_testing::Fld1(32, {AuraSingly(691)}));
    Records({{}});
    auto a = Add(7);
    Main(facade->change_aura(7, 4, 1.0f, true));
    std::weak_ptr<CEffect> twinkle = Held(*a);
    ASSERT_TRUE(std::dynamic_pointer_cast<efEffect::CTwinkle>(twinkle.lock()));
    EXPECT_TRUE(twinkle.lock()->registered());
    for (int i = 0; i < 30; ++i) Frame(1.0 / 30);
    EXPECT_GT(pieces_.size(), 0u);

    // Fully faded, the actor's twinkle stops; the effect stays the aura's.
    auto hidden = a->make_alpha_token(0.0);
    Frame(1.0 / 30);
    pieces_.clear();
    for (int i = 0; i < 30; ++i) Frame(1.0 / 30);
    EXPECT_TRUE(pieces_.empty());
    EXPECT_FALSE(twinkle.expired());

    Main(facade->change_aura(7, 4, 1.0f, false));
    EXPECT_TRUE(twinkle.expired());
}

TEST_F(AuraEffectsTest, ATrapGlowsThroughItsAuraAndGoesWithIt) {
    WriteData("btSingly", data_testing::Fld1(32, {AuraSingly(470)}));
    Records({{}});
    auto a = Add(7);
    Main(facade->change_aura(7, 4, 1.0f, true));
    std::weak_ptr<CEffect> glow = Held(*a);
    ASSERT_TRUE(std::dynamic_pointer_cast<efEffect::CTrap>(glow.lock()));
    EXPECT_FALSE(glow.lock()->registered());  // the aura steps it
    for (int i = 0; i < 30; ++i) Frame(1.0 / 30);
    size_t rings = 0;
    for (const auto& p : pieces_) rings += p.texture == "s_ring0" ? 1 : 0;
    EXPECT_GE(rings, 8u);  // a ring every 0.1 s, thirty thirtieths a rounding short of 1 s

    // The scene ends under the aura: its later drop is safe.
    CEffect::DestroyAll();
    a->auras[4].reset();
    EXPECT_TRUE(glow.expired());
}

// The stairs' light: its record switches the resident aura on when the actor is made;
// held at the actor and lit while it shows; once the actor has faded out, its alpha 0
// puts the light out for good and the aura lets go of it.
TEST_F(AuraEffectsTest, TheFlowerLightGlowsAtItsActorUntilTheActorFadesOut) {
    WriteData("btSingly", data_testing::Fld1(32, {AuraSingly(402)}));
    Records({With([](ActorRecordSpec& s) { s.flags = Interface::kAuraFour; })});
    auto a = Add(7);
    std::weak_ptr<CEffect> light = Held(*a);
    ASSERT_TRUE(std::dynamic_pointer_cast<efEffect::CFlowerLight>(light.lock()));
    EXPECT_TRUE(light.lock()->registered());
    for (int i = 0; i < 30; ++i) Frame(1.0 / 30);
    size_t glows = 0;
    for (const auto& p : pieces_) glows += p.texture == "circle_02" ? 1 : 0;
    EXPECT_GE(glows, 16u);  // two pieces every 0.1 s
    for (const auto& p : pieces_) {
        if (p.texture == "circle_02") {
            EXPECT_NEAR(p.piece->start.position[0], a->drawn_position.x, 1e-3);
        }
    }

    auto hidden = a->make_alpha_token(0.0);
    for (int i = 0; i < 3; ++i) Frame(1.0 / 30);
    EXPECT_TRUE(light.expired());
    EXPECT_EQ(Held(*a), nullptr);

    // Shown again (the stairs come into sight), the stairs stand with their light.
    hidden.reset();
    for (int i = 0; i < 3; ++i) Frame(1.0 / 30);
    auto again = std::dynamic_pointer_cast<efEffect::CFlowerLight>(Held(*a));
    ASSERT_TRUE(again) << "the stairs seen again have no light";
    pieces_.clear();
    for (int i = 0; i < 30; ++i) Frame(1.0 / 30);
    size_t lit = 0;
    for (const auto& p : pieces_) lit += p.texture == "circle_02" ? 1 : 0;
    EXPECT_GE(lit, 16u);
}

// Stairs out of sight when the floor is made (hidden from the start): their light
// waits, and lights when they come into sight.
TEST_F(AuraEffectsTest, StairsHiddenFromTheStartLightWhenTheyShow) {
    WriteData("btSingly", data_testing::Fld1(32, {AuraSingly(402)}));
    Records({{}});
    auto a = Add(7);
    auto hidden = a->make_alpha_token(0.0);
    Main(facade->change_aura(7, 4, 1.0f, true));
    for (int i = 0; i < 5; ++i) Frame(1.0 / 30);
    EXPECT_EQ(Held(*a), nullptr);
    hidden.reset();
    for (int i = 0; i < 3; ++i) Frame(1.0 / 30);
    ASSERT_TRUE(std::dynamic_pointer_cast<efEffect::CFlowerLight>(Held(*a)));
    pieces_.clear();
    for (int i = 0; i < 30; ++i) Frame(1.0 / 30);
    EXPECT_FALSE(pieces_.empty());
}

}  // namespace aura_effects_test
}  // namespace quenlow::battle_testing
