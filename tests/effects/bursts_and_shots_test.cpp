// Wind cuts and ice bursts, the reppa and power bursts, the fireball shots, the
// talisman card and capture, and the element rows, resonance and strike flashes: the
// timing of their pieces, their sizes and colours by power and element, the long steps
// that cross several of their ticks, and the picture of an element fireball.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "effects/basic/explode_emitters.h"
#include "effects/classes/card_capture.h"
#include "effects/classes/element_rows.h"
#include "effects/classes/fire_effects.h"
#include "effects/classes/fireball_shots.h"
#include "effects/classes/impact_hits.h"
#include "effects/classes/power_bursts.h"
#include "effects/classes/wind_cuts.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/runtime/effect_sound.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace bursts_and_shots_test {

namespace d3d = platform::d3d;
using d3d::Vector3;

// Shared set-up for the tests below. Each one plays a request or calls a spawn function, then
// reads the recorded pieces, the played sounds and the effects still alive. Waiting shows up as
// negative time throughout: a piece at time -0.5 has half a second to go, which is why the tests
// negate time to get a wait.
class BurstsAndShotsTest : public InstalledClassesTest {
protected:
    // Fixes the geometry the expected numbers rest on: a caster at (0, 1, 0) and a target six
    // units along +x. An x of 0 therefore means "at the caster", 6 "at the target" and 3 "half
    // way". The value goes into param1, which the reppa and fireball tests use as seconds of wait
    // or flight.
    static EffectRequest Request(int32_t id, float power, float value = 0, int32_t element = 0) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 1, 0};
        r.target = {6, 1, 0};
        r.power = power;
        r.param1 = value;
        r.element = element;
        return r;
    }
    // Returns matches in the order they were recorded, which the tests rely on when they index the
    // result. The pointers are borrowed from pieces_, so fetch them again after Restart, which
    // empties it.
    std::vector<CBillboard*> Pieces(const std::string& texture) const {
        std::vector<CBillboard*> found;
        for (const auto& p : pieces_)
            if (p.texture == texture) found.push_back(p.piece.get());
        return found;
    }
    // Sounds waiting on the effect list: name and wait, in the order they were queued.
    static std::vector<std::pair<std::string, double>> Waiting() {
        std::vector<std::pair<std::string, double>> out;
        // The list mixes kinds of effect, so the cast picks out the sounds. A sound's time is
        // negative while it waits; negating it gives the seconds left.
        for (const auto& slot : EffectList())
            if (const auto* s = dynamic_cast<const CSoundEffect*>(slot.effect.get()))
                out.emplace_back(s->name, -s->time);
        return out;
    }
    // Gives the first match in queue order. A result of -1 means no such sound is on the list,
    // which is how a test tells "not queued" from a real wait.
    static double Wait(const std::string& name) {
        for (const auto& [n, wait] : Waiting())
            if (n == name) return wait;
        return -1;
    }
    // Everything a run made, as text, to compare two plays from the same seed.
    std::vector<std::string> Trace() const {
        std::vector<std::string> out;
        for (const auto& p : pieces_) {
            const BillboardDesc& d = p.piece->start;
            // Built from the start values, not the current ones. std::to_string keeps six
            // decimals, so smaller differences do not show, and the y position and second size are
            // not part of the text.
            out.push_back(p.texture + " " + std::to_string(d.colour) + " " + std::to_string(d.position[0]) +
                          " " + std::to_string(d.position[2]) + " " + std::to_string(d.size[0]) + " " +
                          std::to_string(p.piece->time) + " " + std::to_string(p.piece->life));
        }
        for (const auto& s : Sounds()) out.push_back(s);
        for (const auto& [name, wait] : Waiting()) out.push_back(name + " " + std::to_string(wait));
        return out;
    }
    // Needed between two plays in one test: without it the counts would add up and the indices
    // would point at pieces of the earlier play.
    void Restart() {
        CEffect::DestroyAll();
        pieces_.clear();
        sound_.plays.clear();
        // Putting the generator back to the same seed makes the next play draw the same random
        // numbers, so two traces can be compared for equality.
        xorshift128_state() = kRecipeSeed;
    }
};

// ---- wind cuts and ice bursts ---------------------------------------------------------------

TEST_F(BurstsAndShotsTest, AWindCutBurstsWhenItsBladeArrives) {
    // The last pass leaves its 0.4 s blade in place, and the checks after the loop go on with that
    // one.
    for (const double flight : {0.0, 0.4}) {
        SCOPED_TRACE(flight);
        Restart();
        effect_classes::SpawnWindCut({0, 1, 0}, {6, 1, 0}, 2, true, false, flight);
        auto blades = Pieces("wind_00");
        ASSERT_EQ(blades.size(), 1u);
        EXPECT_DOUBLE_EQ(blades[0]->life, flight);
        EXPECT_EQ(blades[0]->time, 0);
        EXPECT_EQ(blades[0]->start.colour, 0xC86464C8u);
        // Everything at the target waits for the blade.
        for (const char* t : {"hit2", "circle_11", "circle_30"})
            for (CBillboard* piece : Pieces(t)) EXPECT_GE(-piece->time, flight) << t;
        // The flight time decides which sound comes first. With no flight sb020 is not on the
        // waiting list at all, so the next check expects -1 and not 0.
        EXPECT_EQ(Sounds().front(), flight == 0 ? "ef061" : "ef907");
        EXPECT_EQ(Wait("sb020"), flight == 0 ? -1 : flight);
    }
    // The blade turns about a point half its size off its centre and ends at the target.
    CBillboard* blade = Pieces("wind_00")[0];
    // The zero step adds no time, so the blade is then 0.2 s into its 0.4 s flight: half way, at x
    // = 3. The expected angle is π less one and a half turns, or -2π.
    Frame(0);
    Frame(0.2);
    EXPECT_NEAR(blade->current.pivot[0], 0, 1e-6);
    EXPECT_NEAR(blade->current.pivot[1], -0.5f, 1e-6);
    EXPECT_NEAR(blade->current.position[0], 3, 1e-5);
    EXPECT_NEAR(blade->current.rotation, d3d::kPi - 3 * d3d::kPi, 1e-4);
}

TEST_F(BurstsAndShotsTest, TheSlashCutTakesItsOwnBladeColourWhateverTheBlueFlag) {
    // The second flag is true here, unlike in the test above. With it set both passes expect
    // 0xC8969632, where the blue blade above was 0xC86464C8.
    for (const bool blue : {true, false}) {
        Restart();
        effect_classes::SpawnWindCut({0, 1, 0}, {6, 1, 0}, 2, blue, true, 0.3);
        auto blades = Pieces("wind_00");
        ASSERT_EQ(blades.size(), 1u);
        EXPECT_EQ(blades[0]->start.colour, 0xC8969632u);
    }
}

TEST_F(BurstsAndShotsTest, AnIceBurstSeriesStandsAtOnePointATenthOfASecondApart) {
    PlayEffect(Request(564, 2));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef026", "ef300"}));
    auto shards = Pieces("hit2");
    ASSERT_EQ(shards.size(), 8u * 16u);
    for (size_t i = 0; i < shards.size(); ++i) {
        // Integer division gives the burst a shard belongs to: shard 40 is in burst 2, so 0.2 s
        // comes off its wait. What is left is the shard's own delay within its burst, from 0 up to
        // but not including 0.04 s.
        const double wait = -shards[i]->time - 0.1 * static_cast<double>(i / 16);
        EXPECT_GE(wait, 0) << i;
        EXPECT_LT(wait, 0.04) << i;
        // x = 0 is the request's position and not its target at x = 6, so the whole series stands
        // at the caster's end.
        EXPECT_FLOAT_EQ(shards[i]->start.position[0], 0);
        EXPECT_FLOAT_EQ(shards[i]->start.position[1], 1);
        EXPECT_EQ(shards[i]->start.size[1], 0);  // a point growing into a streak
        // The shard flies in the x-y plane along its own length.
        const auto* quad = dynamic_cast<CPrimitive*>(shards[i]);
        // The cast gives null for any other kind of billboard; the assertion ends the test before
        // the pointer is used.
        ASSERT_NE(quad, nullptr);
        EXPECT_TRUE(quad->align && quad->face_camera);
        EXPECT_EQ(quad->up.z, 0);
    }
    auto rings = Pieces("circle_04");
    ASSERT_EQ(rings.size(), 8u * 4u);
    // The eighth burst starts at 0.7 s, which leaves 0.08 s as the delay of its last ring.
    EXPECT_NEAR(-rings.back()->time, 0.78, 1e-9);
    Restart();
    // The same power under id 491 plays ef026 alone, without the ef300 that the series adds.
    PlayEffect(Request(491, 2));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ef026"});
}

// ---- reppa and power bursts -------------------------------------------------------------------

TEST_F(BurstsAndShotsTest, TheReppaWaitsForTheThreeBladesThrownAtIt) {
    PlayEffect(Request(64, 0, 0.5f));
    auto reppas = AliveEffects<efEffect::CReppa>();
    ASSERT_EQ(reppas.size(), 1u);
    EXPECT_EQ(reppas[0]->size, 5);  // power 0
    EXPECT_DOUBLE_EQ(reppas[0]->time, -0.5);
    EXPECT_FLOAT_EQ(reppas[0]->position.x, 6);
    auto blades = Pieces("wind_00");
    ASSERT_EQ(blades.size(), 3u);
    // The blades leave at 0, 0.1 and 0.2 s and fly for 0.5 s each, so the burst's wait of 0.5 s
    // ends as the first blade arrives.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(blades[i]->life, 0.5);
        EXPECT_NEAR(-blades[i]->time, 0.1 * static_cast<double>(i), 1e-12);
        EXPECT_FLOAT_EQ(blades[i]->start.size[0], 4);
    }
    // Nothing of the burst before its wait has run; all of it in one update after.
    const size_t before = pieces_.size();
    // 0.49 s stops just short of the 0.5 s wait and the next 0.02 s crosses it. The counts below
    // are totals, so they also show that the throw itself made no "ball_02" or "circle_30".
    Frame(0.49);
    EXPECT_EQ(pieces_.size(), before);
    Frame(0.02);
    EXPECT_TRUE(AliveEffects<efEffect::CReppa>().empty());
    EXPECT_EQ(Count("ball_02"), 32u);
    EXPECT_EQ(Count("circle_30"), 3u);

    // Alone, the burst takes the power as its size, 5 for a power of 0.
    for (const auto& [power, size] : {std::pair{3.0f, 3.0f}, std::pair{0.0f, 5.0f}}) {
        Restart();
        PlayEffect(Request(615, power));
        // Asserted first because the next two lines index element 0.
        ASSERT_EQ(AliveEffects<efEffect::CReppa>().size(), 1u);
        EXPECT_EQ(AliveEffects<efEffect::CReppa>()[0]->size, size) << power;
        EXPECT_EQ(AliveEffects<efEffect::CReppa>()[0]->time, 0) << power;
    }
}

TEST_F(BurstsAndShotsTest, TheBigPowerBurstDoublesItsRingsCloudsAndBeams) {
    // One row per id and power. Ids 387 and 614 double the counts of 87, and they differ from each
    // other in the side on which their beams open.
    struct Case {
        int32_t id;
        float power;
        size_t rings, balls, beams;
        float flash;  // the size of the first "circle_04"
    };
    // The flash is a factor times the size, and a power of 0 stands for a size of 7: id 87 gives
    // 5.2 × 7 = 36.4 at power 0 and 5.2 × 2 = 10.4 at power 2.
    const Case cases[] = {{87, 0, 3, 32, 3, 5.2f * 7},
                          {87, 2, 3, 32, 3, 5.2f * 2},
                          {387, 0, 6, 64, 6, 3.8f * 7},
                          {614, 2, 6, 64, 6, 3.8f * 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Restart();
        PlayEffect(Request(c.id, c.power));
        EXPECT_EQ(Count("circle_30"), c.rings);
        EXPECT_EQ(Count("ball_02"), c.balls);
        std::vector<CBillboard*> beams;
        // The texture alone does not single out the beams, so they are picked by colour as well.
        // The alpha is 0x78 for id 87 and 0x5A for the other two ids.
        for (CBillboard* b : Pieces("ball_03"))
            if (b->start.colour == (c.id == 87 ? 0x78C85032u : 0x5AC85032u)) beams.push_back(b);
        ASSERT_EQ(beams.size(), c.beams);
        const bool upright = c.id == 614;
        for (CBillboard* b : beams) {
            // A beam starts with no extent on one side: its height for id 614, its width for the
            // others.
            EXPECT_EQ(b->start.size[upright ? 1 : 0], 0);
            EXPECT_FLOAT_EQ(b->start.rotation, -0.1f);
        }
        EXPECT_FLOAT_EQ(Pieces("circle_04")[0]->current.size[0], 0);
        EXPECT_NEAR(beams.back()->time, -0.12, 1e-12);
        // The first flash grows to its size by its end.
        CBillboard* flash = Pieces("circle_04")[0];
        // Setting the time by hand and updating by 0 evaluates the curves at that moment without
        // moving on. The time stays a hair under 0.4 s because an update at the end of a life
        // would finish the piece. The tolerance scales with the size, about 0.036 for a flash of
        // 36.4.
        flash->time = 0.39999;
        flash->Update(0);
        EXPECT_NEAR(flash->current.size[0], c.flash, 1e-3f * c.flash);
    }
}

TEST_F(BurstsAndShotsTest, TheCrossBurstsAndTheRotateHitSquareKeepTheirRows) {
    PlayEffect(Request(401, 2));
    std::vector<double> waits;
    for (CBillboard* r : Pieces("circle_11")) waits.push_back(-r->time);
    ASSERT_EQ(waits.size(), 12u);
    // These counts compare doubles exactly. A ring with no wait gives -0.0 after the negation,
    // which still equals 0.0.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 0.0), 4);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 0.2), 4);

    Restart();
    PlayEffect(Request(703, 10));
    // Glow-ring pillars on a 3 × 3 square 5 apart, the rows 0.18, 0.2 and 0.22 s late.
    auto pillars = Pieces("ball_05");
    ASSERT_EQ(pillars.size(), 9u);
    // The first pillar is at (-5, -5), so the square is centred on the request's position and not
    // on its target. Its spacing is 5 although the power is 10.
    EXPECT_FLOAT_EQ(pillars[0]->start.position[0], -5);
    EXPECT_FLOAT_EQ(pillars[0]->start.position[2], -5);
    EXPECT_NEAR(pillars[0]->time, -0.18, 1e-12);
    EXPECT_NEAR(pillars[8]->time, -0.22, 1e-12);
    auto hits = AliveEffects<efEffect::CRotateHit>();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0]->time, -0.2);
    // The sound waits exactly as long as the rotate hit above, so the two start together.
    EXPECT_EQ(Wait("ef810"), 0.2);
}

// ---- fireball shots ---------------------------------------------------------------------------------

TEST_F(BurstsAndShotsTest, AFireballFliesItsTimeSheddingSmokeAlongItsPath) {
    PlayEffect(Request(654, 2, 0.5f, 1));
    auto balls = AliveEffects<efEffect::CFireball>();
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->colour, 0xC8C85032u);
    EXPECT_EQ(balls[0]->size, 2);
    auto fires = AliveEffects<efEffect::CFire>();
    ASSERT_EQ(fires.size(), 5u);
    // The middle fire flares first and alone throws embers; the others stand 7 and 14 out.
    EXPECT_DOUBLE_EQ(fires[0]->time, -0.5);
    EXPECT_EQ(fires[0]->ember_count, 18);
    // Power 2 gives 4 × 2 / 3, about 2.67.
    EXPECT_FLOAT_EQ(fires[0]->smoke_size, 4 * 2.0f / 3);
    // The fires stand in a row across the line of flight: the shot travels along x, the row runs
    // along z and alternates sides, and x stays at the target's 6.
    const float zs[5] = {0, 7, -7, 14, -14};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(fires[i]->position.z, zs[i]);
        EXPECT_FLOAT_EQ(fires[i]->position.x, 6);
    }
    // The outermost fire lights 0.3 s after the landing at 0.5 s.
    EXPECT_NEAR(fires[4]->time, -0.8, 1e-12);
    EXPECT_EQ(fires[4]->ember_count, 0);
    EXPECT_EQ(Wait("ef704"), 0.5);
    // A long step spreads its puffs along the path by their index.
    const size_t before = Count("smoke");
    Frame(0);
    Frame(0.11);
    // Smoke is counted as a difference because the launch may already have made some. The last of
    // the four puffs has index 3, which at 0.025 s a puff is 0.075 s into the flight, so it sits
    // at x = 6 × 0.075 / 0.5 = 0.9. Reading it through back() relies on the puffs being the newest
    // pieces.
    EXPECT_EQ(Count("smoke") - before, 4u);
    EXPECT_FLOAT_EQ(pieces_.back().piece->start.position[0], 6 * 0.075f / 0.5f);
    Frame(0.45);
    EXPECT_TRUE(AliveEffects<efEffect::CFireball>().empty());
}

TEST_F(BurstsAndShotsTest, AFireballWithoutAFlightTimeLandsAtOnce) {
    PlayEffect(Request(78, 1, 0));
    const size_t before = Count("smoke");
    // The fires keep the 0.3 s spread they have after a flight, now counted from zero.
    for (auto* fire : AliveEffects<efEffect::CFire>()) EXPECT_GE(fire->time, -0.3);
    EXPECT_EQ(AliveEffects<efEffect::CFire>()[0]->time, 0);
    // With no flight the landing sounds ef704 and ef703 play at once together with the launch
    // sounds, instead of waiting on the effect list.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef064", "ef063", "ef704", "ef703"}));
    Frame(0);
    // A zero step is enough to end a ball whose flight is 0, and it goes without shedding a puff.
    EXPECT_TRUE(AliveEffects<efEffect::CFireball>().empty());
    EXPECT_EQ(Count("smoke"), before);
}

TEST_F(BurstsAndShotsTest, AnElementFireballOfPowerZeroIsTheRedOrTheBlueShot) {
    for (const auto& [element, fixed] : {std::pair{1, 78}, std::pair{7, 79}}) {
        Restart();
        PlayEffect(Request(654, 0, 0.5f, element));
        const auto element_shot = Trace();
        Restart();
        // Power 5 and element 4 are passed on purpose as values that differ from the first play.
        // Equal traces, which include sizes and colours, show that ids 78 and 79 take neither from
        // the request.
        PlayEffect(Request(fixed, 5, 0.5f, 4));
        EXPECT_EQ(Trace(), element_shot) << element;
    }
    // Elements outside 1, 4, 5 and 7 are white.
    for (const int32_t element : {0, 2, 3, 6, 8, -1}) {
        Restart();
        PlayEffect(Request(654, 3, 0.5f, element));
        ASSERT_EQ(AliveEffects<efEffect::CFireball>().size(), 1u);
        EXPECT_EQ(AliveEffects<efEffect::CFireball>()[0]->colour, 0x96FFFFFFu);
        EXPECT_EQ(AliveEffects<efEffect::CFire>()[0]->fire_colour, 0x78FFFFFFu);
    }
}

TEST_F(BurstsAndShotsTest, ACasterOnItsTargetThrowsAlongZ) {
    // Same draws, same throw: the puffs of a shot at its own cell are those of a shot
    // thrown along +z.
    effect_classes::SpawnElementFireball({2, 0, 2}, {2, 0, 2}, 3, 1, 0.5);
    std::vector<std::vector<float>> on_target;
    for (CBillboard* puff : Pieces("smoke")) {
        const auto& a = puff->channels[CBillboard::kPosition].a;
        // A throw from a point to itself has no direction, and dividing by its zero length would
        // give NaN. NaN also never compares equal, so the comparison at the end depends on this.
        for (float v : a) EXPECT_TRUE(std::isfinite(v));
        on_target.push_back({a[0], a[1], a[2]});
    }
    // Resets the generator, so that both throws take the same random draws and only the target
    // differs.
    Restart();
    effect_classes::SpawnElementFireball({2, 0, 2}, {2, 0, 9}, 3, 1, 0.5);
    std::vector<std::vector<float>> along_z;
    for (CBillboard* puff : Pieces("smoke")) {
        const auto& a = puff->channels[CBillboard::kPosition].a;
        along_z.push_back({a[0], a[1], a[2]});
    }
    ASSERT_EQ(on_target.size(), along_z.size());
    // Compares exactly, since the draws are the same. The bound leaves the last puff out, and
    // writing it as i + 1 < size keeps it from wrapping when the list is empty.
    for (size_t i = 0; i + 1 < on_target.size(); ++i) EXPECT_EQ(on_target[i], along_z[i]) << i;
}

// ---- talisman card and capture ----------------------------------------------------------------

TEST_F(BurstsAndShotsTest, TalismanCardsSettleOrFallAndCloseAfterTheLastCard) {
    EffectRequest r = Request(642, 2, 1.0f, 8);
    PlayEffect(r);
    auto cards = Pieces("fuda");
    ASSERT_EQ(cards.size(), 3u * 3u);
    // The mask drops the alpha, so only the red, green and blue of each card are compared.
    for (CBillboard* card : cards) EXPECT_EQ(card->start.colour & 0xFFFFFF, 0xFFFFFFu);  // element 8 white
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ef037"});
    EXPECT_NEAR(Wait("ef906"), 0.86, 1e-12);
    EXPECT_NEAR(Wait("ef014"), 0.86, 1e-12);
    EXPECT_EQ(Count("cross_01"), 6u);

    Restart();
    r = Request(640, 2, 0.0f, 3);
    PlayEffect(r);
    cards = Pieces("fuda");
    ASSERT_EQ(cards.size(), 2u);  // the spin, then the fall
    EXPECT_EQ(cards[0]->start.colour, 0xFF6EDC6Eu);
    EXPECT_NEAR(Wait("se023"), 0.7, 1e-12);
    // Just before the fall ends at 0.8 s the card has dropped 3 from its start at y = 1, which
    // puts it at -2.
    cards[1]->time = 0.8 - 1e-9;
    cards[1]->Update(0);
    EXPECT_NEAR(cards[1]->current.position[1], 1 - 3.0f, 1e-5);
    EXPECT_EQ(Count("cross_01"), 0u);
    EXPECT_EQ(effect_classes::TalismanCardColour(0), 0xFFFFFFFFu);
}

TEST_F(BurstsAndShotsTest, TheCaptureRingsTurnAgainstEachOther) {
    PlayEffect(Request(586, 2, 0, 1));
    auto rings = AliveEffects<efEffect::CHokaku>();
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_FLOAT_EQ(rings[0]->size, 2.6f);
    EXPECT_EQ(rings[0]->spin, -1);
    EXPECT_EQ(rings[0]->colour, 0x37FA5032u);
    EXPECT_EQ(rings[1]->spin, 1);
    Frame(0);
    Frame(0.25);  // two ticks each
    // Two rings with two ticks each make four quads, grouped by ring: 0 and 1 belong to the first,
    // 2 and 3 to the second. The rotations are therefore -0.25 and 0.25, following the spins of -1
    // and 1.
    auto quads = Pieces("s_ring0");
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[0]->start.rotation, -0.25f);
    EXPECT_FLOAT_EQ(quads[0]->start.position[1], 1.3f);
    EXPECT_FLOAT_EQ(quads[2]->start.rotation, 0.25f);
    Frame(0.8);
    EXPECT_TRUE(AliveEffects<efEffect::CHokaku>().empty());

    // A gather of scale 0 still makes all its sparks and streaks, at the target, of no size.
    Restart();
    effect_classes::SpawnHokakuGather({1, 0, 1}, 0x6EFA5032u, 0, 0.5);
    // Asserted before the loop, which would pass without checking anything if no pieces had been
    // made.
    ASSERT_EQ(pieces_.size(), 120u);
    for (const auto& p : pieces_) {
        EXPECT_FLOAT_EQ(p.piece->start.position[0], 1);
        EXPECT_FLOAT_EQ(p.piece->start.position[1], 0);
        EXPECT_EQ(p.piece->start.size[0], 0);
        // The alpha passed in is 0x6E, or 110, and 0.6 × 110 = 66.
        EXPECT_EQ(p.piece->start.colour >> 24, 66u);  // 0.6 of the alpha
        EXPECT_GE(-p.piece->time, 0.5);
    }
    EXPECT_NEAR(-pieces_.back().piece->time, 0.5 + 0.59, 1e-12);
}

// ---- element rows, resonance and strike flashes ---------------------------------------------------

TEST_F(BurstsAndShotsTest, ElementRowsSpreadAlongXByThePowerButNoCloserThanFour) {
    // There is no Restart between these types, so a piece or sound left by one would also fail the
    // checks of those after it.
    for (const int32_t type : {5, 0, 8, -1}) {
        effect_classes::SpawnElementRow({0, 0, 0}, type, 5, 3);
        EXPECT_TRUE(pieces_.empty() && Sounds().empty() && Waiting().empty()) << type;
        EXPECT_TRUE(AliveEffects<efEffect::CFire>().empty()) << type;
    }
    struct Case {
        float power;
        float spacing;
    };
    // The spacing is the power with a floor of 4: power 2 still spaces the fires 4 apart, while
    // power 10 spaces them 10 apart.
    for (const Case c : {Case{2, 4}, Case{10, 10}}) {
        Restart();
        effect_classes::SpawnElementRow({0, 0, 0}, 1, c.power, 3);
        auto fires = AliveEffects<efEffect::CFire>();
        ASSERT_EQ(fires.size(), 7u);
        // Level 3 is the centre fire and three pairs working outwards, each pair 0.18 s later and
        // a tenth smaller than the one before. At power 10 the last pair stands at x = ±30 with a
        // smoke size of 0.8 × (0.7 × 10) + 0.1 = 5.7.
        const float xs[7] = {0, 1, -1, 2, -2, 3, -3};
        const double waits[7] = {0, 0.18, 0.18, 0.36, 0.36, 0.54, 0.54};
        const float factors[7] = {1, 0.9f, 0.9f, 0.8f, 0.8f, 0.7f, 0.7f};
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_FLOAT_EQ(fires[i]->position.x, xs[i] * c.spacing);
            EXPECT_DOUBLE_EQ(-fires[i]->time, waits[i]);
            EXPECT_FLOAT_EQ(fires[i]->smoke_size, 0.8f * (factors[i] * c.power) + 0.1f);
        }
        // The level sounds after the bursts: level 3 plays level 2's too.
        const auto sounds = Sounds();
        // Makes sure that end() - 3 stays inside the list. Only the last three sounds are
        // compared; those of the bursts come before them.
        ASSERT_GE(sounds.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(sounds.end() - 3, sounds.end()),
                  (std::vector<std::string>{"ef704", "ef703", "ef077"}));
    }
    Restart();
    PlayEffect(Request(618, 2));
    EXPECT_EQ(AliveEffects<efEffect::CFire>().size(), 1u);
}

TEST_F(BurstsAndShotsTest, OneLongStepMakesTheWholeResonance) {
    PlayEffect(Request(583, 2));
    auto resonance = AliveEffects<efEffect::CResonance>();
    ASSERT_EQ(resonance.size(), 1u);
    const size_t before = Count("circle_18");
    Frame(0);
    // A single step covers all seven ticks, and the effect ends within it. Each tick makes one
    // ring and one cone.
    Frame(0.7);
    EXPECT_TRUE(AliveEffects<efEffect::CResonance>().empty());
    EXPECT_EQ(Count("circle_18") - before, 7u);
    auto cones = ModelsWithLife(0.4);
    ASSERT_EQ(cones.size(), 7u);
    // The cone fades in: its first and last colours share red, green and blue, and only the alpha
    // rises from 0 to 0x7D.
    EXPECT_EQ(cones[0]->start.first_colour, 0x00C83232u);
    EXPECT_EQ(cones[0]->start.last_colour, 0x7DC83232u);
    EXPECT_EQ(cones[6]->start.last_colour, 0x7D643296u);
    // Each ring moves toward the next colour at five eighths of its alpha.
    CBillboard* last = Pieces("circle_18").back();
    last->time = 0.4 - 1e-9;
    last->Update(0);
    // The last ring ends on the colour of the first cone, 0xC83232, so the run of colours wraps
    // round. Each channel is compared on its own with a margin of 1 for rounding.
    const uint32_t c = last->current.colour;
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 0xC8, 1);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x32, 1);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 0x32, 1);
}

TEST_F(BurstsAndShotsTest, TheBoltImpactStrikesTwiceATenthOfASecondLate) {
    PlayEffect(Request(584, 2));
    std::vector<double> waits;
    for (const auto& [name, wait] : Waiting())
        if (name == "ef044" || name == "ef048") waits.push_back(wait);
    // Two sounds for each strike, in queue order: the first pair waits 0.1 s and the second
    // follows 0.15 s later.
    ASSERT_EQ(waits.size(), 4u);
    EXPECT_NEAR(waits[0], 0.1, 1e-12);
    EXPECT_NEAR(waits[1], 0.1, 1e-12);
    EXPECT_NEAR(waits[2], 0.25, 1e-12);
    EXPECT_NEAR(waits[3], 0.25, 1e-12);

    Restart();
    PlayEffect(Request(579, 2));
    auto blinks = Pieces("circle_11");
    ASSERT_EQ(blinks.size(), 3u);
    EXPECT_NEAR(-blinks[2]->time, 0.104 + 0.26 / 3, 1e-12);
    EXPECT_EQ(Count("circle_02"), 3u);
}

// ---- pictures ------------------------------------------------------------------------------------

class BurstsAndShotsDrawTest : public InstalledDrawTest {
protected:
    void SetUp() override {
        InstalledDrawTest::SetUp();
        for (const char* name :
             {"smoke", "smoke_00", "ball_02", "ball_03", "ball_05", "shine_00", "effect09"})
            WriteTexture(name, false);
        for (const char* name : {"circle_18", "circle_02"}) WriteTexture(name, true);
    }
};

TEST_F(BurstsAndShotsDrawTest, ElementFireballInFlight) {
    D3D_SetView({0, 6, -16}, {0, 1, 0}, {0, 1, 0});
    EffectRequest r;
    r.id = 654;
    r.position = {-6, 1, 0};
    r.target = {5, 0, 0};
    r.power = 2;
    r.element = 1;
    // The picture is taken at 0.45 s of this 0.6 s flight, three quarters of the way, so on a
    // straight path the ball is at x = -6 + 0.75 × 11 = 2.25.
    r.param1 = 0.6f;
    PlayEffect(r);
    // Most of the way: the red ball with its trail, the fires not yet lit.
    EXPECT_TRUE(graphics_test::MatchesGolden(Run(0.45), "element_fireball_654.png", 3, 24));
}

}  // namespace bursts_and_shots_test
}  // namespace effects_test
