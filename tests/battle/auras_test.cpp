// Auras: switching, the spawn rhythm, the resident effect's ownership and the
// fast-forward of pause-group auras.
#include "battle/actors/auras.h"

#include <cstring>

#include "battle/actors/actor_record.h"
#include "battle/hud/battle_presentation.h"
#include "effects/dispatch/effect_dispatch.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace auras_test {

using Interface::vec3;

// An absolute size (power), or one relative to the actor's size when `relative`.
std::string SinglyRecord(int32_t id, int32_t effect, float power, bool relative = false) {
    std::string b(32, '\0');
    const float nan = std::nanf("");
    const float f[] = {nan, relative ? nan : power, nan, relative ? power : nan, 0.0f};
    std::memcpy(b.data(), &id, 4);
    std::memcpy(b.data() + 4, &effect, 4);
    std::memcpy(b.data() + 8, f, sizeof f);
    return b;
}

class ProbeEffect : public CEffect {
public:
    explicit ProbeEffect(int32_t mode) : CEffect(0, kGroupWorld, 1, 0.0, mode) {}
    bool Update(double dt) override {
        updates.push_back(dt);
        return true;
    }
    void SetAlpha(int32_t a) override { alpha = a; }
    std::vector<double> updates;
    int32_t alpha = -1;
};

class AurasTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        saved_ = Interface::aura_spawners();
        Interface::aura_spawners().smoke = [this](const vec3& c, float r, float) {
            spawns.push_back({c, r, InterfaceEffectFlag});
        };
        Interface::aura_spawners().pulse = [this](const vec3& c, float r, float, int32_t) {
            spawns.push_back({c, r, InterfaceEffectFlag});
        };
        WriteData("btSingly",
                  data_testing::Fld1(32, {SinglyRecord(33, 0, 1.0f), SinglyRecord(37, 0, 1.0f, true),
                                          SinglyRecord(38, 653, 2.0f)}));
        SetEffectRecipe(653, [this](const EffectRequest&) -> std::shared_ptr<CEffect> {
            auto e = NewEffect<ProbeEffect>(registered_effect ? 3 : 0);
            effect = e;
            return e;
        });
    }
    void TearDown() override {
        SetEffectRecipe(653, {});
        Interface::aura_spawners() = saved_;
        ActorsTest::TearDown();
    }
    std::shared_ptr<Interface::actor_t> AddPaused(int32_t unit, bool pause_group) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = 1;
        init.cell = {2, 3};
        init.pause_group = pause_group;
        return facade->implement->add_actor(&init);
    }
    struct Spawn {
        vec3 at;
        float radius;
        bool interface_flag;
    };
    std::vector<Spawn> spawns;
    bool registered_effect = false;
    std::weak_ptr<ProbeEffect> effect;

private:
    Interface::aura_spawners_t saved_;
};

TEST_F(AurasTest, SwitchingFillsAndClearsSlots) {
    Records({{}});
    auto a = Add(7);
    Main(facade->change_aura(7, 1, 2.0f, true));
    ASSERT_TRUE(a->auras[1]);
    EXPECT_EQ(a->aura_strength, 2.0f);
    const auto first = a->auras[1];
    Main(facade->change_aura(7, 1, 3.0f, true));
    EXPECT_NE(a->auras[1], first);  // rebuilt
    Interface::set_aura_code(*a, 6, true);
    EXPECT_EQ(a->auras[6]->strength, 3.0f);
    Main(facade->change_aura(7, 1, 1.0f, false));
    Main(facade->change_aura(7, 0, 1.0f, true));
    EXPECT_FALSE(a->auras[1]);
    EXPECT_FALSE(a->auras[0]);
}

// The creation's aura is switched on with its strength, and the record's own auras
// (here code 1) take that strength too.
TEST_F(AurasTest, AnActorIsMadeWithItsCreationAuraAndItsRecordsAurasAtTheCreationStrength) {
    Records({With([](ActorRecordSpec& s) { s.flags = Interface::kAuraOne; })});
    Interface::unit_actor_init_t init;
    init.unit = 7;
    init.record_key = 1;
    init.cell = {2, 3};
    init.aura_code = 6;
    init.aura_strength = 1.5f;
    auto a = facade->implement->add_actor(&init);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->aura_strength, 1.5f);
    ASSERT_TRUE(a->auras[6]);
    EXPECT_EQ(a->auras[6]->strength, 1.5f);
    ASSERT_TRUE(a->auras[1]);
    EXPECT_EQ(a->auras[1]->strength, 1.5f);
}

TEST_F(AurasTest, ConditionPairsKeepTheLargestStrengthPerCode) {
    EXPECT_EQ(Interface::merge_aura_pairs({{7, 0.5f}, {7, 1.5f}, {3, -2.0f}}),
              (std::vector<std::pair<int32_t, float>>{{3, 0.0f}, {7, 1.5f}}));
    Records({{}});
    auto a = Add(7);
    Main(facade->set_conditions(7, {}, {{7, 0.5f}, {3, 1.0f}}));
    EXPECT_TRUE(a->auras[7] && a->auras[3]);
    Main(facade->set_conditions(7, {}, {{3, 1.0f}}));
    EXPECT_FALSE(a->auras[7]);
    EXPECT_TRUE(a->auras[3]);
}

TEST_F(AurasTest, PulseAurasSpawnOnTheirRhythmOnlyWhileTheActorShows) {
    Records({{}});
    auto a = Add(7);
    Main(facade->change_aura(7, 1, 1.0f, true));
    Step(0.01);
    ASSERT_EQ(spawns.size(), 1u);           // the first running frame
    EXPECT_TRUE(spawns[0].interface_flag);  // not a pause-group actor: interface particles
    for (int i = 0; i < 99; ++i) Step(0.01);
    EXPECT_EQ(spawns.size(), 10u);  // every 0.1 s
    Step(0.05, false);
    EXPECT_EQ(spawns.size(), 10u);

    auto faint = a->make_alpha_token(0.25);
    for (int i = 0; i < 50; ++i) Step(0.01);
    EXPECT_EQ(spawns.size(), 10u);
    faint.reset();
    for (int i = 0; i < 10; ++i) Step(0.01);
    EXPECT_EQ(spawns.size(), 11u);

    auto aura = std::dynamic_pointer_cast<Interface::pulse_aura_t>(a->auras[1]);
    ASSERT_TRUE(aura);
    a->auras[1].reset();
    facade->implement->erase_actor(7);
    a.reset();
    aura->tick(1.0);
    EXPECT_TRUE(std::isinf(aura->timer));
}

// The burst's radius: the aura's size (relative here: it holds the actor's resizing) by
// the figure's own scale, over 1.75; a resized actor's burst grows once, not twice.
TEST_F(AurasTest, ABurstGrowsWithTheActorsSizeOnce) {
    struct Case {
        float base_size, resize, radius;
    };
    // The record's size draws the figure larger and leaves its bursts as they are.
    const Case cases[] = {{1, 1, 5 / 1.75f}, {1, 2, 10 / 1.75f}, {1.5f, 1, 5 / 1.75f}};
    std::vector<ActorRecordSpec> records;
    for (int32_t i = 0; i < 3; ++i)
        records.push_back(With([&](ActorRecordSpec& s) {
            s.id = i + 1;
            s.base_size = cases[i].base_size;
            s.width_factor = 1;
        }));
    Records(records);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto a = Add(7 + i, i + 1);
        ASSERT_TRUE(a);
        auto resized = a->add_scale_factor(cases[i].resize);
        Main(facade->change_aura(7 + i, 3, 1.0f, true));
        spawns.clear();
        Step(0.01);
        ASSERT_EQ(spawns.size(), 1u);
        EXPECT_FLOAT_EQ(spawns[0].radius, cases[i].radius);
        a->auras[3].reset();
    }
}

TEST_F(AurasTest, FastForwardTicksOnlyPauseGroupAurasThirtyTimes) {
    Records({{}});
    auto paused = AddPaused(7, true);
    auto plain = AddPaused(8, false);
    Main(facade->change_aura(7, 1, 1.0f, true));
    Main(facade->change_aura(8, 1, 1.0f, true));
    EffectRunMask = 0xFFFFFFFFu;
    Main(facade->fast_forward_auras());
    EXPECT_EQ(EffectRunMask, 0xFFFFFFFFu);
    // 30 ticks of 1/30 s at a 0.1 s period: the first, then every fourth (three
    // thirtieths fall a rounding short of the period).
    EXPECT_EQ(spawns.size(), 8u);
    for (const Spawn& s : spawns) EXPECT_FALSE(s.interface_flag);  // field particles
}

// The battle system reaches both through its presentation: an aura after a new actor,
// and the fast-forward after a restore.
TEST_F(AurasTest, TheBattlesPresentationSwitchesAurasAndFastForwardsThem) {
    Records({{}});
    auto paused = AddPaused(7, true);
    auto presentation = Interface::make_battle_presentation(std::move(facade));
    presentation->change_aura(7, 1, true, 1.0f);
    EXPECT_TRUE(paused->auras[1]);
    spawns.clear();
    presentation->fast_forward_auras();
    EXPECT_EQ(spawns.size(), 8u);
    presentation.reset();
}

TEST_F(AurasTest, ResidentAuraOwnsItsEffect) {
    Records({{}});
    auto a = AddPaused(7, false);
    Main(facade->change_aura(7, 4, 1.0f, true));  // unregistered: the aura drives it
    auto driven = effect.lock();
    ASSERT_TRUE(driven);
    EXPECT_EQ(driven->alpha, 255);
    Step(0.02);
    EXPECT_EQ(driven->updates, (std::vector<double>{0.02}));
    driven.reset();
    Main(facade->change_aura(7, 4, 1.0f, false));
    EXPECT_TRUE(effect.expired());

    registered_effect = true;
    Main(facade->change_aura(7, 4, 1.0f, true));
    auto listed = effect.lock();
    ASSERT_TRUE(listed && listed->registered());
    listed->Unregister();  // the runtime lets an ended effect go
    listed.reset();
    EXPECT_FALSE(effect.expired());  // still the aura's
    Step(0.02);
    EXPECT_TRUE(effect.expired());
    EXPECT_TRUE(a->auras[4]);
}

}  // namespace auras_test
}  // namespace quenlow::battle_testing
