// Effects on actors: pop-ups, the erase burst, the white flash, the flying item, single
// effects and effect orders, seen through a recording effect runtime.
#include "battle/actors/actor_effects.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "battle/actors/motions.h"
#include "effects/dispatch/effect_dispatch.h"
#include "menu/widget/shapes.h"
#include "olib/xorshift.h"
#include "sound/volume_settings.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace actor_effects_test {

using Interface::vec3;
constexpr float kPi = std::numbers::pi_v<float>;

// Snapshot of one effect request together with two globals read while the recipe runs. Both are
// copied because the code under test puts them back afterwards, so reading them later would show
// the restored values.
struct Seen {
    EffectRequest request;
    bool interface_flag;
    int32_t sound_level;
};

// Packs one 32-byte record: id at 0, effect at 4, five floats from 8 to 27 with the fifth fixed at
// zero, flags in byte 28. The remaining bytes stay zero. A NaN passed for a float marks that value
// as not given.
std::string SinglyRecord(int32_t id, int32_t effect, float height, float power, float height_factor,
                         float power_factor, uint8_t flags) {
    std::string b(32, '\0');
    const float f[] = {height, power, height_factor, power_factor, 0.0f};
    std::memcpy(b.data(), &id, 4);
    std::memcpy(b.data() + 4, &effect, 4);
    std::memcpy(b.data() + 8, f, sizeof f);
    b[28] = static_cast<char>(flags);
    return b;
}

// The defaults describe a plain order with id 1 and effect 600, an id that the fixture records.
// Tests change just the fields they are about.
struct OrderSpec {
    int32_t id = 1, effect = 600;
    uint32_t flags = 0;
    float power = 1, depth = 0, start_angle = 0, start_radius = 0, start_height = 0;
    float end_angle = 0, end_radius = 0, end_height = 0, value1 = 0, value2 = 0;
    double timings[4] = {0, 0, 0, 0};
};
// Packs one 92-byte record. Bytes 32 to 35 and 48 to 51 are left zero, and the four doubles fill
// 60 to 91 exactly. Since 60 is not a multiple of eight, the doubles are copied as bytes instead
// of being written through a typed pointer.
std::string OrderRecord(const OrderSpec& s) {
    std::string b(92, '\0');
    // Copies without a bounds check, so offset plus size must stay within the 92 bytes.
    auto put = [&b](size_t at, const void* p, size_t n) { std::memcpy(b.data() + at, p, n); };
    put(0, &s.id, 4);
    put(4, &s.effect, 4);
    put(8, &s.flags, 4);
    const float a[] = {s.power, s.depth, s.start_angle, s.start_radius, s.start_height};
    put(12, a, sizeof a);
    const float e[] = {s.end_angle, s.end_radius, s.end_height};
    put(36, e, sizeof e);
    put(52, &s.value1, 4);
    put(56, &s.value2, 4);
    put(60, s.timings, sizeof s.timings);
    return b;
}

class ActorEffectsTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        saved_puff_ = Interface::smoke_puff();
        // Puffs go through a replaceable hook instead of the recipes, so they need their own
        // recorder. The flag is sampled inside the call, as for effects.
        Interface::smoke_puff() = [this](const vec3& p, float size) {
            puffs.push_back({p, size, InterfaceEffectFlag});
        };
        // An effect is recorded only if its id is listed here. TearDown repeats the same list, so
        // a new id must be added in both places.
        for (int32_t id : {600, 601, 682, 683, 686, 687})
            SetEffectRecipe(id, [this](const EffectRequest& r) -> std::shared_ptr<CEffect> {
                seen.push_back({r, InterfaceEffectFlag, sound::volume_settings().sound_effect_level});
                // No effect object is created, so the tests see the requests alone and nothing
                // plays on.
                return nullptr;
            });
    }
    // The recipes and the puff hook capture this fixture. They have to be replaced before it is
    // destroyed, or a later test would call into a dead object.
    void TearDown() override {
        for (int32_t id : {600, 601, 682, 683, 686, 687}) SetEffectRecipe(id, {});
        Interface::smoke_puff() = saved_puff_;
        ActorsTest::TearDown();
    }
    void Start(Interface::node_ptr n) { Main(std::move(n)); }

    struct Puff {
        vec3 at;
        float size;
        bool flag;
    };
    // Grows in call order and is not emptied between calls. A test that indexes it after a second
    // action clears it first or counts on from the earlier entries.
    std::vector<Seen> seen;
    std::vector<Puff> puffs;

private:
    std::function<void(const vec3&, float)> saved_puff_;
};

TEST_F(ActorEffectsTest, NumberPopUpsPickTheirEffectAndClampTheValue) {
    struct Case {
        double amount;
        bool zero_as_damage;
        int32_t id, value;
    } cases[] = {{-0.4, false, 687, 0},
                 {0.4, false, 686, 0},
                 {0.0, true, 687, 0},
                 {0.0, false, 686, 0},
                 {-12.9, false, 687, 12},
                 {1e300, false, 686, INT32_MAX},
                 {-1e300, false, 687, INT32_MAX},
                 {std::nan(""), false, 686, 0}};
    Records({{}});
    Add(7, 1, {2, 3});
    for (const Case& c : cases) {
        seen.clear();
        Start(facade->pop_hp({{2, 3}, {3, 4}}, 7, c.amount, c.zero_as_damage));
        ASSERT_EQ(seen.size(), 1u) << c.amount;
        EXPECT_EQ(seen[0].request.id, c.id) << c.amount;
        // The float parameter carries the bit pattern of an integer, so it is compared through
        // Bits and not as a float.
        EXPECT_EQ(EffectRequest::Bits(seen[0].request.param1), c.value) << c.amount;
        EXPECT_TRUE(seen[0].interface_flag);
        // The flag is raised just for the request and must be down again once the call is over.
        EXPECT_FALSE(InterfaceEffectFlag);
    }
    // The loop clears the list at the start of each pass, so this looks at the request of the last
    // case, NaN. It sits over the middle of the area, raised by the second component of the
    // actor's size.
    const vec3 centre = stratum::grid_area_center_world({{2, 3}, {3, 4}});
    EXPECT_FLOAT_EQ(seen[0].request.position.x, centre.x);
    EXPECT_FLOAT_EQ(seen[0].request.position.z, centre.z);
    EXPECT_FLOAT_EQ(seen[0].request.position.y, facade->get_actor_size(7)[1]);
    EXPECT_EQ(seen[0].request.power, 1.0f);
}

// Actor 99 is never added. The pop-ups must still appear at their areas, and with no actor to give
// a height the number stays at y 0.
TEST_F(ActorEffectsTest, PopUpsBetweenAreasAndWithoutActor) {
    Start(facade->pop_hp2({{2, 2}, {3, 3}}, {{2, 2}, {3, 3}}, 99, 5.0, 0));
    Start(facade->pop_subject_mark({{4, 4}, {5, 5}}, 99));
    Start(facade->pop_level_up({{4, 4}, {5, 5}}, 99, false));
    ASSERT_EQ(seen.size(), 3u);
    const vec3 centre = stratum::grid_area_center_world({{2, 2}, {3, 3}});
    EXPECT_FLOAT_EQ(seen[0].request.position.x, centre.x);
    EXPECT_FLOAT_EQ(seen[0].request.position.z, centre.z);
    EXPECT_EQ(seen[0].request.position.y, 0.0f);
    EXPECT_EQ(seen[1].request.id, 682);
    EXPECT_EQ(seen[2].request.id, 683);
}

TEST_F(ActorEffectsTest, EraseBurstOfSizeZeroDrawsNothingAndPutsPuffsAtFixedOffsets) {
    Records({{}});
    auto actor = Add(7, 1, {2, 3});
    // The generator state is compared byte for byte around the call, which proves that a burst of
    // size 0 consumes no random numbers and leaves later random results unchanged.
    const auto before = xorshift128_state();
    Start(facade->erase_actors_effect(7, 0));
    const auto after = xorshift128_state();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    ASSERT_EQ(puffs.size(), 8u);
    // Size 0 removes the scatter, so the fixed part of the layout shows: four puffs 3.3 in front
    // of the actor's ground point along -z, then four at 6.65, each of size 0.
    for (size_t i = 0; i < puffs.size(); ++i) {
        EXPECT_EQ(puffs[i].at.x, actor->ground.x);
        EXPECT_EQ(puffs[i].at.y, actor->ground.y);
        EXPECT_FLOAT_EQ(puffs[i].at.z, actor->ground.z + (i < 4 ? -3.3f : -6.65f));
        EXPECT_EQ(puffs[i].size, 0.0f);
        EXPECT_TRUE(puffs[i].flag);
    }
    puffs.clear();
    Start(facade->erase_actors_effect(8, 2));  // no actor: nothing
    EXPECT_TRUE(puffs.empty());
}

TEST_F(ActorEffectsTest, WhiteFlashFadesInHoldsAndFadesOut) {
    // {long, seconds at which the box is first fully white, seconds until it is gone}
    struct Case {
        bool long_flash;
        double lit, gone;
    } cases[] = {{false, 0.1, 0.5}, {true, 0.1, 1.2}};
    for (const Case& c : cases) {
        Interface::white_t white(nullptr, c.long_flash);
        inputter::state_t paused;
        // A paused step has real time in raw_step but none in step. The flash must not advance on
        // raw time.
        paused.step = 0.0;
        paused.raw_step = 0.05;
        white.advance(paused);  // a step that does not run changes nothing
        EXPECT_EQ(white.state, 0);
        inputter::state_t s;
        s.running = 1;
        s.step = 0.01;
        white.advance(s);  // the first running step only starts the fade
        EXPECT_EQ(white.state, 1);
        // Time is counted after the starting step, which is why that step is not part of the
        // expected 0.1, 0.5 and 1.2 seconds.
        double t = 0.0;
        double lit_at = -1.0;
        // State 4 is the end of the flash. The 3-second limit keeps a flash that never ends from
        // hanging the test; it would then fail the check on t.
        while (white.state < 4 && t < 3.0) {
            white.advance(s);
            t += s.step;
            // Keeps the first moment of full white only. If the box never gets there, lit_at stays
            // at -1 and the check below fails.
            if (lit_at < 0.0 && white.box->alpha >= 1.0) lit_at = t;
        }
        // The tolerances are one and a half and two and a half steps of 0.01, leaving room for
        // rounding and for changes of state that take a step of their own.
        EXPECT_NEAR(lit_at, c.lit, 0.015) << c.long_flash;
        EXPECT_NEAR(t, c.gone, 0.025) << c.long_flash;
        EXPECT_EQ(white.box->alpha, 0.0);
    }
}

TEST_F(ActorEffectsTest, FlyingItemWithoutDurationLandsOnTheFirstRunningStep) {
    EffectRequest request;
    request.position = {0, 0, 0};
    request.target = {10, 4, -5};
    // Zero is the duration here, so the flight has no time to spread over and the first running
    // step must go straight to the target.
    request.param1 = 0.0f;
    request.power = 1.0f;
    auto item = std::make_shared<Interface::fly_appearance_t>(core.get(), nullptr, request, "ITEM005");
    core->advancers.add(item);
    core->adopt(item);
    ASSERT_TRUE(item->puppet);
    EXPECT_EQ(FigurePassive(*item->puppet), "ITEM005");
    std::weak_ptr<Interface::fly_appearance_t> weak = item;
    // Gives up the test's own reference, so that from here on the weak pointer tells whether the
    // core still keeps the item.
    item.reset();
    Step(1.0 / 60.0, false);
    ASSERT_FALSE(weak.expired());
    // Holds the figure alone, so its final position can be read after the item has gone. The
    // temporary lock ends with this statement and does not prolong the item's life.
    auto figure = weak.lock()->puppet;
    Step(1.0 / 60.0);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(figure->position.x, 10.0f);
    EXPECT_EQ(figure->position.y, 4.0f);
    EXPECT_EQ(figure->position.z, -5.0f);
}

// Id 4 falls in a gap between records and 10 lies past the last one. Neither may return a
// neighbour. Only record 5 has effect 601, so a wrong hit would show.
TEST_F(ActorEffectsTest, RecordLookupsFindOnlyExactIds) {
    WriteData("btSingly", data_testing::Fld1(
                              32, {SinglyRecord(3, 600, 0, 0, 0, 0, 0), SinglyRecord(5, 601, 0, 0, 0, 0, 0),
                                   SinglyRecord(9, 600, 0, 0, 0, 0, 0)}));
    ASSERT_TRUE(Interface::find_singly(5));
    EXPECT_EQ(Interface::find_singly(5)->effect_id(), 601);
    EXPECT_FALSE(Interface::find_singly(4));
    EXPECT_FALSE(Interface::find_singly(10));
}

TEST_F(ActorEffectsTest, Helpers) {
    const vec3 a{1, 2, 3};
    // Equal ends come back bit for bit, even when the factor is NaN. NaN ends do not compare equal
    // to themselves, so the next case goes through the arithmetic and stays NaN.
    const vec3 same = Interface::lerp3(std::nanf(""), a, a);
    EXPECT_EQ(std::memcmp(&same, &a, sizeof a), 0);
    const vec3 n{std::nanf(""), 0, 0};
    EXPECT_TRUE(std::isnan(Interface::lerp3(0.5f, n, n).x));
    const vec3 half = Interface::lerp3(0.5f, a, {3, 4, 5});
    EXPECT_EQ(half.x, 2.0f);
    EXPECT_FALSE(Interface::area_differs({{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}));
    EXPECT_TRUE(Interface::area_differs({{1, 2}, {3, 4}}, {{1, 2}, {3, 5}}));
    // The first angle turns around the vertical axis starting from +z, the second tilts, and a
    // positive tilt lowers the point. With radius 2 the offset is roughly (0.93, -0.49, 1.70).
    const vec3 o = Interface::orbit_offset(0.5f, 0.25f, 2.0f);
    EXPECT_NEAR(o.x, 2 * std::cos(0.25f) * std::sin(0.5f), 1e-6);
    EXPECT_NEAR(o.y, -2 * std::sin(0.25f), 1e-6);
    EXPECT_NEAR(o.z, 2 * std::cos(0.25f) * std::cos(0.5f), 1e-6);
}

TEST_F(ActorEffectsTest, SingleEffectsPlaceAndSizeTheirPoints) {
    const float nan = std::nanf("");
    WriteData("btSingly", data_testing::Fld1(32, {SinglyRecord(1, 600, 3.0f, 2.0f, nan, nan, 0),
                                                  SinglyRecord(2, 600, nan, nan, nan, nan, 0),
                                                  SinglyRecord(3, 600, nan, nan, 0.5f, 2.0f, 0),
                                                  SinglyRecord(4, 0x10001, 3.0f, 2.0f, nan, nan, 0)}));
    const stratum::both_edge_t source{{1, 1}, {2, 2}}, target{{4, 5}, {5, 6}};
    const vec3 centre = stratum::grid_area_center_world(target);
    std::vector<int32_t> asked;
    // Logs which unit is asked for and reports an unknown width with a height of 4, so that a
    // factor of 0.5 gives y 2 and a power factor of 2 on the substitute width gives 5.
    const Interface::size_function_t size = [&asked](Interface::rs_volume_t& v, int32_t unit) {
        asked.push_back(unit);
        v = {std::nanf(""), 4.0f};
        return true;
    };
    const auto run = [&](int32_t id) {
        seen.clear();
        // The work is empty for an unknown id or an empty target list, hence the test before
        // calling it.
        auto work = Interface::make_singly_work(core.get(), id, source, {{7, target}, {8, target}}, size);
        if (work) work();
    };
    run(1);  // fixed height and power: toward-requests
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].request.position.x, centre.x);
    EXPECT_EQ(seen[0].request.position.y, 3.0f);
    EXPECT_EQ(seen[0].request.power, 2.0f);
    EXPECT_TRUE(seen[0].interface_flag);
    run(3);  // factors of the size: width NaN counts as 2.5
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0].request.position.y, 2.0f);
    EXPECT_FLOAT_EQ(seen[0].request.power, 5.0f);
    // The log is not cleared between runs. It shows that the size is asked once per target in both
    // runs, even in the first, where the record fixes height and power.
    EXPECT_EQ(asked, (std::vector<int32_t>{7, 8, 7, 8}));
    run(2);  // orbit: beside the target on the side facing the source, 1..6 up, power 1
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        // Distance is measured in the ground plane, since the height varies within its range and
        // is checked separately.
        const float dx = s.request.position.x - centre.x, dz = s.request.position.z - centre.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.75f, 1e-4);
        EXPECT_GE(s.request.position.y, 1.0f);
        EXPECT_LT(s.request.position.y, 6.0f);
        EXPECT_EQ(s.request.power, 1.0f);
    }
    run(4);  // the no-effect id plays nothing
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(Interface::make_singly_work(core.get(), 99, source, {{7, target}}, size));
    EXPECT_FALSE(Interface::make_singly_work(core.get(), 1, source, {}, size));
}

// The three records differ only in their flags: 1 mutes, 2 halves, and with 3 muting wins. Both
// copies must get the same level, and the global level must be back in place after the work.
TEST_F(ActorEffectsTest, SingleEffectFlagsMuteOrHalveAllCopies) {
    const float nan = std::nanf("");
    WriteData("btSingly", data_testing::Fld1(32, {SinglyRecord(1, 600, 1.0f, nan, nan, nan, 1),
                                                  SinglyRecord(2, 600, 1.0f, nan, nan, nan, 2),
                                                  SinglyRecord(3, 600, 1.0f, nan, nan, nan, 3)}));
    // Half volume is the level the settings give for half the configured loudness.
    sound::volume_settings_t& v = sound::volume_settings();
    // The settings are global, so a full copy is kept and written back at the end for the tests
    // that follow.
    const sound::volume_settings_t kept = v;
    v.master_percent = 100;
    v.sound_percent = 80;
    v.sound_effect_level = sound::level_for_percentage(100, 80, false, 100.0);
    const int32_t level = v.sound_effect_level;
    const int32_t expected[] = {0, sound::level_for_percentage(100, 80, false, 50.0), 0};
    // Levels count hundredths of a decibel below 10000: 10000 - 321 = 9679. Halving the loudness
    // costs another 10 dB, or 1000, which gives 8679.
    ASSERT_EQ(level, 9679);        // 80 % of full: -3.21 dB
    ASSERT_EQ(expected[1], 8679);  // 40 %: -13.21 dB, not half the level
    for (int32_t id = 1; id <= 3; ++id) {
        seen.clear();
        Interface::make_singly_work(core.get(), id, {}, {{0, {{1, 1}, {2, 2}}}, {0, {{3, 3}, {4, 4}}}}, {})();
        ASSERT_EQ(seen.size(), 2u);
        for (const Seen& s : seen) EXPECT_EQ(s.sound_level, expected[id - 1]) << id;
        EXPECT_EQ(sound::volume_settings().sound_effect_level, level);
    }
    v = kept;
}

// Without an actor the effect falls back to x 0 but still takes height 2 and power 3 from the
// record. The factors of 9 leave no trace in the result.
TEST_F(ActorEffectsTest, FlashUnitPlaysAtTheActorWithTheRecordsHeight) {
    WriteData("btSingly", data_testing::Fld1(32, {SinglyRecord(1, 600, 2.0f, 3.0f, 9.0f, 9.0f, 1)}));
    Start(facade->flash_unit(1, 99));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].request.position.x, 0.0f);
    EXPECT_EQ(seen[0].request.position.y, 2.0f);
    EXPECT_EQ(seen[0].request.power, 3.0f);
}

// Three aims give three copies, of which a single one keeps the sound. The plain order plays aims
// 1, 2, 0 and sounds 0; the record with 0x4000 added plays 2, 1, 0 and sounds 2.
TEST_F(ActorEffectsTest, EffectOrdersSoundOneCopyAndFillTheRequest) {
    OrderSpec plain;
    plain.value1 = 1.5f;
    plain.value2 = 7.9f;
    plain.flags = 0x80;
    plain.power = 2.0f;
    OrderSpec last_first = plain;
    last_first.id = 2;
    last_first.flags |= 0x4000;
    OrderSpec zero = plain;
    zero.id = 3;
    // Replaces the copied flags instead of adding to them. value1 is still 1.5 in this record, so
    // the 0 expected in param1 below comes from these flags.
    zero.flags = 0x20400;
    WriteData("btEffect",
              data_testing::Fld1(92, {OrderRecord(plain), OrderRecord(last_first), OrderRecord(zero)}));
    Interface::active_player_race() = [] { return 42; };
    const stratum::both_edge_t source{{1, 1}, {2, 2}};
    const std::vector<stratum::float2_t> aims{{5, 1}, {1, 6}, {8, 8}};
    // Translates requests back to aim indices by position, because a request does not name its
    // aim. The level is read after the effects have run, when it is the configured one again, so a
    // copy counts as sounded if it saw that same level.
    const auto order_of_aims = [&] {
        std::vector<std::pair<int, bool>> out;  // aim index, sounded
        const int32_t level = sound::volume_settings().sound_effect_level;
        for (const Seen& s : seen)
            for (int i = 0; i < 3; ++i) {
                const vec3 w = stratum::grid_to_world3(aims[i], 0.0f);
                // Each point comes 0.5 nearer the camera.
                if (std::fabs(s.request.position.x - w.x) < 1.0f &&
                    std::fabs(s.request.position.z - w.z) < 1.0f)
                    out.push_back({i, s.sound_level == level});
            }
        return out;
    };
    Start(facade->play_effect(1, source, 2, aims, aims, {}, nullptr));
    EXPECT_EQ(order_of_aims(), (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {0, true}}));
    // value2 is cut to an integer and sent as bits, 7.9 becoming 7, while value1 travels as an
    // ordinary float.
    EXPECT_EQ(EffectRequest::Bits(seen[0].request.param2), 7);
    EXPECT_EQ(seen[0].request.param1, 1.5f);
    EXPECT_NEAR(seen[0].request.power, 2.0f, 0.1f);
    const vec3 start = stratum::grid_area_center_world(source);
    const vec3 end = stratum::grid_to_world3(aims[0], 0.0f);
    // Entry 2 is the copy for aim 0, as the order above shows. Its target is the source centre,
    // and its angle points from source to aim, measured from +z towards +x.
    EXPECT_NEAR(seen[2].request.target.x, start.x, 0.5f);
    EXPECT_FLOAT_EQ(seen[2].request.angle(), std::atan2(end.x - start.x, end.z - start.z));
    seen.clear();
    Start(facade->play_effect(2, source, 2, aims, aims, {}, nullptr));
    EXPECT_EQ(order_of_aims(), (std::vector<std::pair<int, bool>>{{2, true}, {1, false}, {0, false}}));
    seen.clear();
    Start(facade->play_effect(3, source, 2, aims, aims, {}, nullptr));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].request.param1, 0.0f);
    EXPECT_TRUE(seen[0].interface_flag);
    // This class's TearDown does not reset this hook, so the test clears it itself.
    Interface::active_player_race() = nullptr;
}

TEST_F(ActorEffectsTest, EffectOrderGeometryAndTimings) {
    OrderSpec grow;
    grow.flags = 0x1;
    // With this order the first timing is a delay per cell. From the source to the aim at {5, 1}
    // is 4 cells, so the start is 4 * 0.05 = 0.2, and the others are added to it: 0.2 + 0.2 = 0.4,
    // then 0.5 and 0.6.
    grow.timings[0] = 0.05;
    grow.timings[1] = 0.2;
    grow.timings[2] = 0.3;
    grow.timings[3] = 0.4;
    OrderSpec at_source;
    at_source.id = 2;
    at_source.flags = 0x10;
    at_source.start_radius = 1.0f;
    OrderSpec swapped;
    swapped.id = 3;
    swapped.flags = 0x2;
    WriteData("btEffect",
              data_testing::Fld1(92, {OrderRecord(grow), OrderRecord(at_source), OrderRecord(swapped)}));
    const stratum::both_edge_t source{{1, 1}, {2, 2}};
    const auto t = Interface::effect_offsets(1, source, {5, 1});
    EXPECT_NEAR(t[0], 0.2, 1e-6);
    EXPECT_NEAR(t[1], 0.4, 1e-6);
    EXPECT_NEAR(t[2], 0.5, 1e-6);
    EXPECT_NEAR(t[3], 0.6, 1e-6);
    // An unknown order id is no error and gives four zeros.
    EXPECT_EQ(Interface::effect_offsets(9, source, {5, 1}), (std::array<double, 4>{}));

    // Direction 2 faces +x in cell space: the start lies one cell toward +x.
    Start(facade->play_effect(2, source, 2, {}, {}, {}, nullptr));
    ASSERT_EQ(seen.size(), 1u);
    const vec3 one_right = stratum::grid_to_world3({2, 1}, 0.0f);
    EXPECT_NEAR(seen[0].request.target.x, one_right.x, 0.5);
    EXPECT_NEAR(seen[0].request.target.z, one_right.z, 0.5);

    // Swapped: the adjuster still gets the point at the source.
    std::vector<vec3> adjusted;
    auto work = Interface::make_effect_order_work(facade->owner, 3, source, 0, {{{6, 1}}, {}, {}},
                                                  [&adjusted](vec3& p) { adjusted.push_back(p); });
    work();
    ASSERT_EQ(adjusted.size(), 1u);
    const vec3 centre = stratum::grid_area_center_world(source);
    // The comparison is exact, unlike the checks with a tolerance above: the adjuster receives the
    // source centre itself, without the shift towards the camera.
    EXPECT_EQ(adjusted[0].x, centre.x);
    EXPECT_EQ(adjusted[0].z, centre.z);
}

}  // namespace actor_effects_test
}  // namespace quenlow::battle_testing
