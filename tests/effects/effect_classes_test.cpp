// The hit, heal, fire, slash, pop-up and projectile classes: their conventions (first
// update, long steps, caps, the interface group, the undrawn category), the numbers of
// each class, every effect number of the classes played through the installed service
// (the owned ones held as their owners hold them), and the end of the scene in the
// middle of their lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "effects/classes/fire_effects.h"
#include "effects/classes/healing.h"
#include "effects/classes/installed_classes.h"
#include "effects/classes/popup.h"
#include "effects/classes/projectile.h"
#include "effects/classes/slash_hits.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "effects/runtime/effect_view.h"
#include "tests/effects/recipe_fixture.h"

namespace effects_test {
namespace effect_classes_test {

using platform::d3d::Vector3;

class EffectClassesTest : public RecipeTest {
protected:
    void SetUp() override {
        RecipeTest::SetUp();
        device_.LookAt({0, 10, -20}, {0, 0, 0});
    }
    void TearDown() override {
        InterfaceEffectFlag = false;
        RecipeTest::TearDown();
    }
    size_t Count(const std::string& texture) const {
        const auto names = Textures();
        return static_cast<size_t>(std::count(names.begin(), names.end(), texture));
    }
    static std::shared_ptr<efEffect::CFire> SmokeOnlyFire() {
        return NewEffect<efEffect::CFire>(Vector3{0, 0, 0}, 0.4f, 6.0f, 8, 0xA0C85032u, 0xC8F0321Fu, false,
                                          0.0, 1.2, 2.0f, 0.0f);
    }
};

TEST_F(EffectClassesTest, TheClockRulesOfTheClasses) {
    // The first update has a step of 0 and emits nothing; a 0.05 s step makes five puffs.
    auto fire = SmokeOnlyFire();
    Frame(0);
    EXPECT_TRUE(pieces_.empty());
    Frame(0.05);
    EXPECT_EQ(Count("smoke_00"), 5u);
    // It ends in the first update at 0.5 s or later.
    while (fire->registered()) Frame(0.05);
    EXPECT_GE(fire->time, 0.5);
    EXPECT_LT(fire->time, 0.55);

    // A cap reached in the middle of an update's ticks ends the effect there: four
    // sparkle pairs of a healing, though the step spans eight ticks.
    auto heal = NewEffect<efEffect::CHealing>(Vector3{0, 0, 0}, 2.0f, 4.0f, 1.0f, 0xC86464C8u, 4, 0.0f);
    Frame(0);
    while (heal->time < 7.0 / 15) Frame(1.0 / 60);  // the spiral and the burst
    EXPECT_TRUE(heal->registered());
    pieces_.clear();
    Frame(0.4);
    EXPECT_FALSE(heal->registered());
    EXPECT_EQ(Count("cross_01"), 8u);  // four pairs of sparkles, one cross each
}

// A point cure's burst at 0.4 s sounds a tenth of a second after it: "ef014" with
// the star, "ef228" without.
TEST_F(EffectClassesTest, APointCuresBurstSoundsATenthOfASecondLater) {
    for (const bool star : {false, true}) {
        SCOPED_TRACE(star);
        sound_.plays.clear();
        auto cure = NewEffect<efEffect::CPointCure>(Vector3{0, 1, 0}, 2.0f, 0xC8C86496u, star, 1.0f);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"ef70z"});
        Frame(0);
        while (cure->registered()) Frame(0.05);
        EXPECT_EQ(Sounds().size(), 1u) << "the burst's sound waits";
        Frame(0.05);
        Frame(0.04);
        EXPECT_EQ(Sounds().size(), 1u);
        Frame(0.02);
        EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z", star ? "ef014" : "ef228"}));
    }
}

TEST_F(EffectClassesTest, InterfaceEffectsAndTheirPiecesJoinTheInterfaceGroup) {
    InterfaceEffectFlag = true;
    auto fire = SmokeOnlyFire();
    InterfaceEffectFlag = false;
    EXPECT_EQ(fire->group_mask, CEffect::kGroupInterface);
    Frame(0);
    Frame(0.02);
    ASSERT_FALSE(pieces_.empty());
    for (const auto& p : pieces_) EXPECT_EQ(p.piece->group_mask, CEffect::kGroupInterface);
}

TEST_F(EffectClassesTest, CategorySixteenIsNeverDrawn) {
    auto fire = SmokeOnlyFire();
    auto heal = NewEffect<efEffect::CHealing>(Vector3{0, 0, 0}, 2.0f, 4.0f, 1.0f, 0xC86464C8u, 4, 0.0f);
    auto popup = NewEffect<efEffect::CPopup>(Vector3{0, 0, 0}, 5, 0, false);
    for (const CEffect* e : {static_cast<CEffect*>(fire.get()), static_cast<CEffect*>(heal.get()),
                             static_cast<CEffect*>(popup.get())})
        EXPECT_EQ(e->category, CEffect::kCategoryNoDraw);
    for (int32_t c = 0; c < 16; ++c) CEffect::DrawPass(c, 0xFFFFFFFFu);
    EXPECT_TRUE(device_.draws.empty());
}

TEST_F(EffectClassesTest, NumbersPopOutAlongTheCameraRight) {
    EffectView& view = TheEffectView();
    view.distance = 20;
    view.forward = {0, 0, 1};
    NewEffect<efEffect::CPopup>(Vector3{1, 2, 3}, -1234, 1, false);
    Frame(0);
    ASSERT_EQ(pieces_.size(), 4u);
    const float offsets[4] = {1.68f, 0.56f, -0.56f, -1.68f};
    for (size_t i = 0; i < 4; ++i) {
        const CBillboard& d = *pieces_[i].piece;
        EXPECT_EQ(pieces_[i].texture, "bt_number");
        EXPECT_EQ(d.layer, 8);
        EXPECT_FALSE(d.depth_test);
        EXPECT_DOUBLE_EQ(d.life, 0.7);
        EXPECT_NEAR(d.start.position[0], 1 + offsets[i], 1e-5f);
        EXPECT_FLOAT_EQ(d.start.size[0], 0.7812f);
        EXPECT_FLOAT_EQ(d.start.size[1], 0.9765f);
        const float digit = static_cast<float>(4 - i);
        EXPECT_FLOAT_EQ(d.start.uv[0], (32 * digit + 1) / 320);
        EXPECT_FLOAT_EQ(d.start.uv[1], 41.0f / 192);
    }

    // Zero is one digit; the most negative number shows all ten of its digits; a
    // camera straight above lays the row along the view's right, with no NaN.
    struct Case {
        int32_t value;
        size_t digits;
    };
    view.forward = {0, -1, 0};
    view.right = {1, 0, 0};
    for (const Case& c : {Case{0, 1}, Case{INT_MIN, 10}}) {
        pieces_.clear();
        NewEffect<efEffect::CPopup>(Vector3{0, 0, 0}, c.value, 4, true);
        Frame(0);
        ASSERT_EQ(pieces_.size(), c.digits) << c.value;
        for (const auto& p : pieces_) EXPECT_FALSE(std::isnan(p.piece->start.position[0]));
        EXPECT_FLOAT_EQ(pieces_[0].piece->start.uv[3], 1.0f);
    }
    EXPECT_FLOAT_EQ(pieces_[9].piece->start.uv[0], (32 * 2 + 1) / 320.0f);  // 2147483648
}

TEST_F(EffectClassesTest, MissesAndLevelUpsBounceWithTheirEchoes) {
    TheEffectView().distance = 20;
    struct Case {
        int32_t kind;
        const char* picture;
        std::vector<double> delays;
    };
    for (const Case& c :
         {Case{10, "bt_miss", {0, 0.36}}, Case{11, "B_lvup", {0, 0.36, 0.46}}, Case{7, "", {}}}) {
        pieces_.clear();
        auto popup = NewEffect<efEffect::CPopup>(Vector3{0, 0, 0}, c.kind);
        Frame(0);
        EXPECT_FALSE(popup->registered());
        ASSERT_EQ(pieces_.size(), c.delays.size()) << c.kind;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            EXPECT_EQ(pieces_[i].texture, c.picture);
            EXPECT_NEAR(-pieces_[i].piece->time, c.delays[i], 1e-9);
        }
    }
    EXPECT_FLOAT_EQ(EasePopBounce(0.15), 1.0f);
    EXPECT_FLOAT_EQ(EasePopBounce(0.4), 0.75f);
    EXPECT_FLOAT_EQ(EasePopBounce(0.9), 0.5f);
}

TEST_F(EffectClassesTest, SlashLinesTurnByAngleAndMirror) {
    struct Case {
        float angle, mirror;
        float degrees;  // < 0: no line
    };
    for (const Case& c : {Case{-30, 1, 330}, Case{-30, -1, 30}, Case{90, -1, 270}, Case{FLT_MAX, 1, -1}}) {
        pieces_.clear();
        effect_classes::SpawnSlashHit({0, 0, 0}, 1.0f, c.angle, c.mirror, 1, 0, false, 4, 0, false);
        const size_t lines = Count("spark_ball");
        if (c.degrees < 0) {
            EXPECT_EQ(lines, 0u);
            EXPECT_EQ(Count("hit1"), 2u);
            continue;
        }
        ASSERT_EQ(lines, 3u);
        EXPECT_NEAR(pieces_[0].piece->start.rotation, c.degrees * 0.017453292f, 1e-5f) << c.angle;
    }
    // 0° points up the screen: the direction has no part along the camera's right.
    const Vector3 up = effect_classes::SlashDirection(0, 1);
    EXPECT_NEAR(up.x, 0, 1e-5f);
    EXPECT_GT(up.y, 0);
}

TEST_F(EffectClassesTest, TheSlashOf321SoundsItsCutThenItsHit) {
    quenlow::effects::InstalledEffectClasses service;
    SetEffectClasses(&service);
    quenlow::effects::InstallEffectTable();
    EffectRequest r;
    r.id = 321;
    r.power = 2;
    r.param1 = 30;
    PlayEffect(r);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ef909"});
    Frame(0);
    Frame(0.1);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef909", "ef060", "ef061"}));
    SetEffectClasses(nullptr);
    ClearEffectRecipes();
}

TEST_F(EffectClassesTest, AMoveFireWithoutADurationArrivesAtOnce) {
    auto shot = NewEffect<efEffect::CMoveFire>(Vector3{0, 0, 0}, Vector3{4, 0, 0}, 0xA0C85032u, 0.0, 1.0f);
    Frame(0);
    Frame(0.02);
    EXPECT_FALSE(shot->registered());
    ASSERT_EQ(Count("smoke_00"), 3u);
    for (const auto& p : pieces_) EXPECT_FLOAT_EQ(p.piece->start.position[0], 4.0f);
}

TEST_F(EffectClassesTest, ProjectilesFlyTheirCurveSpinAndLand) {
    // A picture kind has no axis offset, so the world matrix carries the path point.
    auto shot =
        NewEffect<efEffect::CProjectile>(6, Vector3{0, 0, 0}, Vector3{4, 4, 0}, Vector3{8, 0, 0}, 1.0f, 1.0);
    Frame(0);
    const Vector3 expected[4] = {{2, 3, 0}, {4, 4, 0}, {6, 3, 0}, {8, 0, 0}};
    for (const Vector3& e : expected) {
        Frame(0.25);
        EXPECT_NEAR(shot->world(3, 0), e.x, 1e-4f);
        EXPECT_NEAR(shot->world(3, 1), e.y, 1e-4f);
        EXPECT_NEAR(shot->world(3, 2), e.z, 1e-4f);
    }
    EXPECT_EQ(
        NewEffect<efEffect::CProjectile>(0, Vector3{}, Vector3{}, Vector3{1, 0, 0}, 1.0f, 0.5)->HalfTurns(),
        32);
    EXPECT_EQ(
        NewEffect<efEffect::CProjectile>(4, Vector3{}, Vector3{}, Vector3{1, 0, 0}, 1.0f, 0.5)->HalfTurns(),
        8);

    // Kind 2 bursts and ends at its flight time; kinds 0 and 1 rest 0.2 s more. A
    // flight time of 0 is there at once, without NaN.
    struct Case {
        int32_t kind;
        double flight, ends;
    };
    for (const Case& c : {Case{2, 0.5, 0.5}, Case{0, 0.5, 0.7}, Case{1, 0.5, 0.7}, Case{0, 0, 0.2}}) {
        auto p = NewEffect<efEffect::CProjectile>(c.kind, Vector3{0, 0, 0}, Vector3{1, 1, 0},
                                                  Vector3{2, 0, 0}, 1.0f, c.flight);
        Frame(0);
        EXPECT_FALSE(std::isnan(p->world(3, 0)));
        for (int i = 0; i < 100 && p->registered(); ++i) Frame(0.05);
        EXPECT_NEAR(p->time, c.ends, 0.05 + 1e-9) << c.kind;
    }
}

// Every effect number of these classes, played through the installed service, makes
// something and leaves nothing behind when the scene ends in the middle of it.
TEST_F(EffectClassesTest, EveryNumberPlaysThroughTheInstalledService) {
    quenlow::effects::InstalledEffectClasses service;
    SetEffectClasses(&service);
    ClearEffectRecipes();
    quenlow::effects::InstallEffectTable();
    const int32_t numbers[] = {
        19, 21, 22, 60, 68, 73, 89, 144, 199, 200, 201, 213, 214, 215, 248, 252, 268, 269, 270, 305, 306, 307,
        308, 309, 310, 321, 322, 323, 333, 334, 335, 434, 468, 526, 527, 528, 529, 530, 531, 532, 533, 590,
        591, 600, 601, 655, 656, 657, 671, 676, 682, 683, 684, 685, 686, 687, 688, 689, 690, 711,
        // the owned effects, cures, area healing and ring columns
        20, 23, 24, 25, 27, 28, 234, 235, 236, 247, 262, 263, 278, 279, 282, 283, 317, 366, 367, 368, 369,
        370, 371, 377, 390, 392, 393, 416, 417, 418, 469, 470, 471, 472, 473, 474, 475, 476, 477, 478, 479,
        599, 616, 617, 691, 692, 693, 694,
        // upper, thrust, rotate and impact hits, glow rings and the crush
        55, 84, 90, 130, 131, 132, 133, 134, 135, 136, 137, 138, 141, 150, 151, 152, 153, 156, 189, 190, 191,
        231, 232, 233, 249, 259, 260, 261, 381, 385, 409, 456, 457, 542, 543, 544, 547, 548, 549, 550, 551,
        552, 573, 580, 587, 588, 613, 637, 645, 646,
        // fire storm and god power, explosions, skill, pillar and sword hits, status clouds
        7, 8, 9, 10, 29, 30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 47, 61, 67, 77, 88, 92, 93, 175, 176, 181,
        182, 183, 184, 185, 193, 194, 196, 197, 198, 202, 205, 210, 223, 224, 240, 241, 242, 244, 253, 254,
        255, 256, 257, 264, 285, 286, 288, 289, 344, 355, 356, 357, 358, 359, 360, 361, 362, 363, 364, 365,
        374, 375, 383, 391, 395, 396, 433, 451, 452, 463, 546, 566, 567, 575, 581, 602, 604, 611, 612,
        // cut-ins, laser, last curse, halv strike, pillars, thrusts and bombs
        555, 556, 557, 652, 406, 585, 220, 221, 208, 695, 180, 222, 188, 258, 62, 192, 280, 554, 608, 211,
        212,
        // dark magic, fatal hits, poison vortex and ring bursts, crush and ice fields, thunder
        // grids and fire blasts
        345, 346, 347, 459, 658, 330, 394, 94, 397, 706, 388, 633, 643, 410, 411, 56, 380, 48, 414, 50, 412,
        413, 51, 52, 53, 54, 46, 710, 709,
        // element combos and coloured hits, critical and skill slashes, knives, machine gun and
        // shear hits, bubbles and blood, drains and upper bursts
        5, 13, 14, 15, 16, 17, 26, 41, 42, 43, 44, 45, 65, 66, 72, 81, 82, 83, 85, 86, 148, 155, 157, 159,
        186, 187, 203, 204, 206, 207, 209, 228, 229, 230, 243, 246, 250, 251, 277, 303, 304, 311, 312, 313,
        314, 315, 316, 350, 351, 352, 353, 354, 372, 376, 378, 386, 389, 398, 399, 403, 404, 405, 435, 453,
        458, 460, 464, 465, 467, 507, 508, 513, 540, 541, 545, 553, 565, 576, 577, 589, 609, 610, 636, 638,
        639, 653, 702, 705, 707,
        // talismans, flying weapons, the galaxy and energy balls and the byako beam
        400, 424, 436, 438, 439, 445, 446, 447, 448, 449, 450, 647, 665,
        // magma pool, magic circle, world end, wind helix, upper star, iceberg,
        // catastrophe and tempest
        415, 419, 420, 421, 423, 425, 426, 427, 667,
        // wind cuts and ice bursts, reppa and power bursts, fireball shots, talisman card and
        // capture, element rows, resonance and strike flashes
        63, 64, 607, 704, 491, 564, 615, 87, 387, 614, 401, 444, 703, 654, 78, 79, 80, 430, 431, 432, 640,
        641, 642, 586, 592, 593, 594, 618, 619, 620, 621, 622, 623, 624, 625, 626, 627, 628, 629, 630, 631,
        632, 579, 583, 584,
        // yin-yang field, leaf showers and the rising bubble, fortune, morning shot, curse
        // rain and smoke ball
        701, 696, 697, 698, 699, 284, 708, 95, 422, 4};
    for (const int32_t id : numbers) {
        EffectRequest r;
        r.id = id;
        r.position = {0, 1, 0};
        r.target = {6, 1, 0};
        r.power = 2;
        // The pop-ups take an integer; the status risers rise only at value 0.
        r.param1 = id >= 684 && id <= 690   ? std::bit_cast<float>(int32_t{-42})
                   : id >= 350 && id <= 354 ? 0.0f
                                            : 0.5f;
        r.param2 = 1;
        pieces_.clear();
        sound_.plays.clear();
        // An owner registers what comes back unregistered and keeps it.
        std::shared_ptr<CEffect> held = PlayEffect(r);
        if (held) held->flags |= CEffect::kKeptByOwner;
        if (held && !held->registered()) held->Register(1);
        for (int i = 0; i < 10; ++i) Frame(1.0 / 30);
        EXPECT_TRUE(!pieces_.empty() || !sound_.plays.empty() ||
                    EffectList().size() > EffectFreeSlots().size())
            << id;
        CEffect::DestroyAll();
        EXPECT_EQ(EffectList().size(), EffectFreeSlots().size()) << id;
        for (int32_t c = 0; c < CEffect::kCategoryCount; ++c) EXPECT_EQ(EffectCategoryCount(c), 0) << id;
        for (const auto& p : pieces_) EXPECT_EQ(p.piece.use_count(), 1) << id;  // only the record holds it
        held.reset();  // the owner lets go after the scene's end
    }
    SetEffectClasses(nullptr);
    ClearEffectRecipes();
}

}  // namespace effect_classes_test
}  // namespace effects_test
