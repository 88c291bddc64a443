/*
 * Runs two bombs as chains of invisible effects that emit visible pieces and start the next stage
 * as they end. A lime bomb bursts into fires, and each fire ends by launching a meteor, whose beam
 * is a separate effect. A ruruva bomb bursts into fires that simply stop and into ice crystals
 * whose clocks start below zero. Stages share no state: each gets its position, size and life when
 * it is made. One-shot steps compare the clock before and after the frame instead of setting
 * flags, so the clock must advance by exactly the `dt` passed to `Update`.
 */
#include "effects/classes/bombs.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/explosions.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/sparkle_recipes.h"

namespace effect_classes {

float EaseHoldThenRamp(double x) {
    if (x < 0.2) return 0.0f;
    // At 0.35 this gives 0.15 / 0.3 = 0.5. A fuse ring lives for the bomb's whole duration, so at
    // the burst, at 0.3, its colour is a third of the way over.
    return static_cast<float>(std::min(1.0, (x - 0.2) / 0.3));
}

float EaseSqrtFirstFifth(double x) {
    // At 0.05 this gives √0.25 = 0.5. The end is reached at 0.2, the moment the bombs send out
    // their pulse.
    return static_cast<float>(std::sqrt(std::min(1.0, x / 0.2)));
}

namespace bombs_local {

constexpr float kRingTurn = 0.2199115f;  // 0.07π

// The bomb's ring on the ground: turning, fading, changing colour towards `to`.
std::shared_ptr<CPrimitive> FuseRing(const Vec3& at, float size, uint32_t colour, double life,
                                     const float to[4]) {
    auto ring = spawn::AddPrimitive("s_ring0", life, spawn::Desc(at, size, size, colour), 5);
    if (!ring) return nullptr;
    spawn::RotationTo(*ring, kRingTurn, EaseLinear);
    spawn::Fade(*ring, 0.2f, 0.9f);
    spawn::ColourTo(*ring, to, EaseHoldThenRamp);
    return ring;
}

void FusePulse(const Vec3& p, float s, uint32_t colour) {
    // The pulse lasts 0.7 s whatever the fuse length, and lies 0.1 above the target like the fuse
    // rings.
    auto pulse = spawn::AddPrimitive("s_ring0", 0.7, spawn::Desc(p + Vec3{0, 0.1f, 0}, s, s, colour), 5);
    if (!pulse) return;
    spawn::RotationTo(*pulse, kRingTurn, EaseLinear);
    spawn::Fade(*pulse, 0, 0.5f);
    spawn::SizeTo(*pulse, 1.8f * s, 1.8f * s, EaseSqrt);
}

// True in the one frame whose interval, open at its start and closed at its end, contains x. With
// dt 0.02 and a clock of 0.50, x = 0.49 fires; the frame before, ending at 0.48, does not. An x at
// or below the starting clock does not fire.
bool At(const CEffect& e, double dt, double x) {
    return e.time >= x && e.time - dt < x;
}

void RisingGlows(const CEffect& e, double dt, double life, const Vec3& p, uint32_t colour, float s) {
    // Tests the clock at the start of the frame, so the frame that crosses the end of the life
    // still emits its glows.
    if (e.time - dt >= life) return;
    for (int64_t i = 0, n = Ticks(e.time, dt, 0.05); i < n; ++i) SpawnRisingGlow(p, colour, 0.7, s, 0);
}

uint32_t SparkAlphaByte(float a) {
    // Rounds to the nearest byte after clamping: 0.5 gives 128 and 0.6 gives 153.
    if (a >= 1) return 255;
    if (a <= 0) return 0;
    return static_cast<uint32_t>(std::floor(a * 255 + 0.5f));
}

struct CrystalRow {
    double delay;
    float angle;  // NaN: the centre
    float scale;
};
// Delays are fractions of the bomb's duration and scales are multiples of its size. The last row
// must stay last: the bomb picks the centre crystal by index 6 and does not read that row's angle,
// while the 0 in the fifth row is a real direction.
constexpr CrystalRow kCrystals[7] = {
    {0.30, kPi / 3, 0.4f}, {0.36, kPi, 0.4f},          {0.42, -kPi / 3, 0.4f}, {0.48, 2 * kPi / 3, 0.4f},
    {0.54, 0, 0.4f},       {0.62, -2 * kPi / 3, 0.4f}, {0.82, 0, 0.6f}};

void CrystalGlows(const Vec3& q, const Vec3& d, float s, double r) {
    // Each pass puts one glow at the foot, two coloured ones at random points along the axis and
    // one sparkle. The reach of 3 s matches the crystal's length. The glows last for r, the
    // crystal's remaining life, but a sparkle runs for its own 1.5 to 2.2 s.
    for (int twice = 0; twice < 2; ++twice) {
        if (auto glow =
                spawn::AddBillboard("ball_02", r, spawn::Desc(q, 0.6f * s, 0.6f * s, 0x406464C8u), 5)) {
            spawn::Fade(*glow, 0.1f, 0.9f);
            glow->depth_test = false;
        }
        for (const uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
            const Vec3 at = q + d * (U(0, 1) * 3 * s);
            if (auto glow =
                    spawn::AddBillboard("ball_02", r, spawn::Desc(at, 0.4f * s, 0.4f * s, colour), 5)) {
                spawn::Fade(*glow, 0.1f, 0.9f);
                glow->depth_test = false;
            }
        }
        const double life = 1.5 + 0.7 * R01();
        const Vec3 at = q + d * (U(0, 1) * 3 * s);
        const float size = U(2, 4) * s;
        SpawnHealSparkle(at, 0xFF6464C8u, life, size, kPi / 4, 0);
    }
}

}  // namespace bombs_local

namespace bl = bombs_local;

std::shared_ptr<CBillboard> SpawnRisingGlow(const Vec3& q, uint32_t colour, double life, float s,
                                            double start_clock) {
    const float z = U(0.4f, 0.6f) * s;
    BillboardDesc desc = spawn::Desc(q, z, z, colour);
    desc.rotation = U(0, kTwoPi);
    auto glow = spawn::AddBillboard("ball_02", life, desc, 5);
    const float theta = U(0, kTwoPi);
    const float v = 5 * U(0, 1) * s;
    const float g = -U(1.3f, 1.6f);
    const float w = U(5, 8) * s;
    if (!glow) return nullptr;
    // The first vector is divided by the life and the second by its square, so a longer life slows
    // the flight without lengthening it. The negative g brakes the sideways drift while w builds
    // up the lift. The life must be above zero.
    const float l = static_cast<float>(life), l2 = l * l;
    const float c = std::cos(theta), sn = std::sin(theta);
    spawn::Ballistic(*glow, {v * c / l, s / l, v * sn / l}, {g * v * c / l2, w / l2, g * v * sn / l2},
                     EaseLinear);
    spawn::SizeTo(*glow, 2.4f * z, 2.4f * z, EaseLinear);
    spawn::Fade(*glow, 0.2f, 0.6f);
    glow->depth_test = false;
    // Set after creation, so a caller can let the glow join its flight partway.
    glow->time = start_clock;
    if (InterfaceEffectFlag) glow->group_mask = CEffect::kGroupInterface;
    return glow;
}

void SpawnMeteorSpark(const Vec3& q, float s, double base) {
    const double life = U(0.4f, 0.6f) * base;
    const float w = U(0.02f, 0.06f) * s;
    const float h = U(0.8f, 1.6f) * s;
    const float rho = U(0.7f, 0.9f) * s;
    const float theta = U(0, kTwoPi);
    const Vec3 a0 = q + Vec3{std::cos(theta), 0, std::sin(theta)} * rho;
    const uint32_t alpha = bl::SparkAlphaByte(U(0.6f, 1.0f));
    // The alpha byte, 153 to 255, is moved into the top eight bits: 204 gives 0xCCFF5032.
    auto spark =
        spawn::AddPrimitive("effect06", life, spawn::Desc(a0, w, h, alpha * 0x1000000u + 0xFF5032u), 5);
    const Vec3 a1 = q + Vec3{1.25f * rho * std::cos(theta), (2 + U(0, 1)) * s, 1.25f * rho * std::sin(theta)};
    if (!spark) return;
    spawn::PositionTo(*spark, a1, EaseLinear);
    spawn::Fade(*spark, 0.2f, 0.8f);
    // The streak points along its path. It rises by at least 2 s, so a positive size keeps the
    // difference from being zero.
    Vec3 up;
    platform::d3d::Vec3Normalize(&up, a1 - a0);
    spark->up = up;
    spark->align = true;
    spark->face_camera = true;
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;
namespace bl = effect_classes::bombs_local;
using ec::Vec3;

CLimeBomb::CLimeBomb(const Vec3& position_, float size_, double duration_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      duration(duration_),
      position(position_),
      size(size_) {
    static constexpr float kOrange[4] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1};
    // The ring closes in from six times the size to the size itself during the first fifth of the
    // fuse.
    if (auto ring = bl::FuseRing(position + Vec3{0, 0.1f, 0}, 6 * size, 0xB4286408u, duration, kOrange))
        spawn::SizeTo(*ring, size, size, ec::EaseSqrtFirstFifth);
}

bool CLimeBomb::Update(double dt) {
    const Vec3& p = position;
    const float s = size;
    if (bl::At(*this, dt, 0.2 * duration)) bl::FusePulse(p, s, 0x50286408u);
    // Up to the burst the bomb just waits; the frame that crosses 0.3 of the duration creates
    // everything and ends it. With a duration of 3 s that is at 0.9 s.
    if (!bl::At(*this, dt, 0.3 * duration)) return true;
    for (int i = 0; i < 16; ++i) {
        // Sixteen steps of π/8 make a full circle, with one fire at the full radius and one at
        // half of it. The inner fires are silent, which halves the number of meteor sounds.
        const float a = static_cast<float>(i) * 0.3926991f;
        const Vec3 v{std::cos(a), 0, std::sin(a)};
        NewEffect<CLimeBombFire>(p + v * s, 0.1f * s, (0.3 + 0.4 * ec::R01()) * duration, false, true);
        NewEffect<CLimeBombFire>(p + v * (0.5f * s), 0.1f * s, (0.3 + 0.4 * ec::R01()) * duration, false,
                                 false);
    }
    // Its life of 0.8 of the duration is longer than the 0.3 to 0.7 of the others, so the centre
    // meteor is launched last.
    NewEffect<CLimeBombFire>(p, 0.3f * s, 0.8 * duration, true, true);
    ec::PlayEach({"ef063", "ef064", "ef077"});
    return false;
}

CLimeBombFire::CLimeBombFire(const Vec3& position_, float size_, double life_, bool centre_, bool sound_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      life(life_),
      position(position_),
      size(size_),
      centre(centre_),
      sound(sound_) {}

bool CLimeBombFire::Update(double dt) {
    const Vec3& p = position;
    const float s = size;
    if (!centre) bl::RisingGlows(*this, dt, life, p, 0xC8C85032u, s);
    // The warning glow lights up half a second before the launch; a fire that lives 0.5 s or less
    // goes without it.
    if (bl::At(*this, dt, life - 0.5))
        if (auto glow = spawn::AddPrimitive(
                "ball_03", 1.0, spawn::Desc(p + Vec3{0, 0.1f, 0}, 1.4f * s, 1.4f * s, 0xFFC86432u), 5))
            spawn::Fade(*glow, 0.5f, 0.5f);
    if (time < life) return true;
    SpawnDebrisBurst("ball_05", p, s, 15 * s, 0.3f * s, 0xC8C85032u, 5, 4, true, 0);
    // The centre flag becomes the meteor's high start. The fall time is 1 s, and the size passed
    // on is 0.7 of the fire's.
    NewEffect<CLimeBombMeteo>(p, 30.0f, centre, sound, 1.0, 0.7f * s);
    return false;
}

CLimeBombMeteo::CLimeBombMeteo(const Vec3& position_, float height_, bool high_start_, bool sound_,
                               double fall_, float size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      fall(fall_),
      position(position_),
      size(size_),
      height(height_),
      high_start(high_start_),
      sound(sound_) {
    // The beam is registered as an effect in its own right and this one keeps a weak pointer, so
    // the beam may end first without being held alive.
    auto trail = NewEffect<CEffectBeam>(0xFFB47832u, true, afterglow, size, 1.0f);
    LoadEffectTexture(trail->texture, "beam_00");
    trail->u0 = 0.5f;
    trail->u1 = 0.75f;
    trail->AddPoint(high_start ? position + Vec3{0, height, 0} : position);
    auto head = std::make_unique<CBillboard>(fall + afterglow,
                                             spawn::Desc(position, 2 * size, 2 * size, 0xDCFF3C28u), 5);
    LoadEffectTexture(head->texture, "ball_03");
    // With a fall of 1 s and an afterglow of 0.6 s this is 0.625, so the head starts to fade as it
    // lands.
    spawn::Fade(*head, 0, static_cast<float>(fall / (fall + afterglow)));
    // Ownership passes to the beam here, so the head must be fully set up before this line.
    trail->AddChild(std::move(head));
    trail->depth_test = false;
    beam = trail;
    if (sound) ec::PlayEach({"ef933"});
}

bool CLimeBombMeteo::Update(double dt) {
    const Vec3& p = position;
    const float s = size;
    const double t = time;
    // The impact stands outside the beam check below, so it happens even when the beam has already
    // gone.
    if (bl::At(*this, dt, fall)) {
        const Vec3 g = p + Vec3{0, 0.1f, 0};
        SpawnPrimitive("circle_11", g, 0.7, 10 * s, 0xC8C85032u, 5);
        if (high_start) {
            for (int i = 0; i < 2; ++i)
                if (auto glow = spawn::AddPrimitive("ball_03", 1.1 * afterglow,
                                                    spawn::Desc(g, 1.4f * s, 1.4f * s, 0xFFC86432u), 5))
                    spawn::Fade(*glow, 0.1f, 0.8f);
            NewEffect<CExplosion>(g, 5 * s, sound, 1.0f, 1);
        } else {
            NewEffect<CExplode>(g, 3 * s, false, 0x8CC85032u, 1, false, 0.5, 3 * s, 0.0f);
            SpawnDebrisBurst("stone_01", g, 3 * s, 12 * s, s, 0xFFFFDCC8u, 2, 2, true, 0);
            if (sound) ec::PlayEach({"ef060", "ef061"});
        }
    }
    if (auto trail = beam.lock(); trail && trail->registered()) {
        const float u = static_cast<float>(std::min(1.0, t / fall));
        // A meteor from the ground follows the whole arch. One with a high start has its first
        // point at full height already and waits for the second half, when the arch comes down.
        if (high_start && u < 0.5f) return true;
        const Vec3 head{p.x, p.y + height * EaseSineArchAbs(u), p.z};
        // The fixed tick gives the trail 60 points per second at any frame rate; a slow frame adds
        // the same point several times. After landing u stays at 1, so points go on piling up at
        // the target during the afterglow.
        for (int64_t i = 0, n = ec::Ticks(t, dt, 1.0 / 60); i < n; ++i) trail->AddPoint(head);
        // Sparks fly during the falling half and stop at the impact.
        if (t >= 0.5 * fall && t < fall)
            for (int64_t i = 0, n = ec::Ticks(t, dt, 0.01); i < n; ++i)
                ec::SpawnMeteorSpark(head, 1.8f * s, 0.5);
    }
    return t < fall + afterglow;
}

CRuruvaBomb::CRuruvaBomb(const Vec3& position_, float size_, double duration_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      duration(duration_),
      position(position_),
      size(size_) {
    static constexpr float kViolet[4] = {80 / 255.0f, 50 / 255.0f, 200 / 255.0f, 1};
    // Three rings 120° apart start six sizes out and slide together on the target in the first
    // fifth of the fuse, keeping their size.
    for (const float a : {ec::kPi / 3, -ec::kPi / 3, ec::kPi}) {
        const Vec3 at = position + Vec3{6 * size * std::cos(a), 0.1f, 6 * size * std::sin(a)};
        if (auto ring = bl::FuseRing(at, size, 0x8C141450u, duration, kViolet))
            spawn::PositionTo(*ring, position + Vec3{0, 0.1f, 0}, ec::EaseSqrtFirstFifth);
    }
}

bool CRuruvaBomb::Update(double dt) {
    const Vec3& p = position;
    const float s = size;
    if (bl::At(*this, dt, 0.2 * duration)) bl::FusePulse(p, s, 0x64141450u);
    if (!bl::At(*this, dt, 0.3 * duration)) return true;
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 0.3926991f;
        const Vec3 v{std::cos(a), 0, std::sin(a)};
        const uint32_t colour = i % 2 == 1 ? 0xC83232C8u : 0xC85032C8u;
        NewEffect<CRuruvaBombFire>(p + v * s, 0.1f * s, (0.3 + 0.4 * ec::R01()) * duration, colour);
        NewEffect<CRuruvaBombFire>(p + v * (0.5f * s), 0.1f * s, (0.3 + 0.4 * ec::R01()) * duration, colour);
    }
    for (int j = 0; j < 7; ++j) {
        const bl::CrystalRow& row = bl::kCrystals[j];
        const double delay = row.delay * duration;
        // v points away from the centre, and the crystal stands on the opposite side, at -v. For
        // angle 0 it stands half a size towards -x and its tilt is (-1, 2, 0) normalised, so it
        // leans outwards. The centre crystal has v = 0 and stands upright.
        const Vec3 v = j == 6 ? Vec3{0, 0, 0} : Vec3{std::cos(row.angle), 0, std::sin(row.angle)};
        Vec3 tilt;
        platform::d3d::Vec3Normalize(&tilt, {-v.x, 2, -v.z});
        auto crystal =
            NewEffect<CCrushIce>(p - v * (0.5f * s), tilt, s * row.scale, j == 6, duration - delay);
        // The clock starts at minus the delay and the life is the duration less that delay, so all
        // seven end together, one duration after the burst. With 3 s the first waits 0.9 s and
        // lives 2.1 s; the last waits 2.46 s and lives 0.54 s.
        crystal->time = -delay;
    }
    ec::PlayEach({"ef063", "ef064", "ef077"});
    return false;
}

CRuruvaBombFire::CRuruvaBombFire(const Vec3& position_, float size_, double life_, uint32_t colour_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      life(life_),
      position(position_),
      size(size_),
      colour(colour_) {}

bool CRuruvaBombFire::Update(double dt) {
    // Unlike a lime fire, this one starts nothing when it ends.
    bl::RisingGlows(*this, dt, life, position, colour, size);
    return time < life;
}

CCrushIce::CCrushIce(const Vec3& position_, const Vec3& tilt_, float size_, bool centre_, double life_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      life(life_),
      position(position_),
      tilt(tilt_),
      size(size_),
      centre(centre_) {
    // The constructor runs at the bomb's burst, so the textures are requested before the crystal's
    // delay has passed.
    for (const char* name : {"ice_00", "cross_00", "wind_00"}) holder.PreloadTexture(name);
}

CCrushIce::~CCrushIce() {
    holder.Clear();
}

bool CCrushIce::Update(double dt) {
    const Vec3& q = position;
    const float s = size;
    if (bl::At(*this, dt, 0.01)) ec::PlayEach({"ef376", "ef051"});
    // The counter serves as a flag: the crystal is made once, at the first tick after the delay.
    if (crystals == 0 && ec::Ticks(time, dt, 0.01) > 0) {
        crystals = 1;
        // The crystal and its glows get the time that is left, not the full life, so they end with
        // this effect even if the first tick came late.
        const double r = life - time;
        IceCrystalSpec spec;
        spec.position = q;
        spec.width = s;
        spec.length = 3 * s;
        spec.life = r;
        spec.axis = &tilt;
        // Grows with the crystal and is cut to a whole number: size 1.2 gives 6 and size 1.8 gives
        // 9.
        spec.shatter_radius = static_cast<int32_t>(std::floor(5 * s));
        if (auto crystal = MakeIceCrystal(spec)) {
            const float opaque = 1.0f;
            crystal->SetChannel(CEffectModel::kAlpha, TweenScalarLerp, EaseOne, &opaque, nullptr);
        }
        for (int pair = 0; pair < 2; ++pair) {
            const double swirl_life = 0.7 + 0.2 * ec::R01();
            const float reach = 3.5f * s * ec::U(0.8f, 1.2f);
            SpawnWindSwirl(q, 0x78FFFFFFu, swirl_life, 0.4f * reach, reach, 2);
            SpawnWindSwirl(q, 0x78FFFFFFu, swirl_life, 0.2f * reach, 0.7f * reach, 2);
        }
        bl::CrystalGlows(q, tilt, s, r);
    }
    // Every crystal ends with its life (its visuals end with it); the centre one sounds.
    if (crystals == 0 || time < life) return true;
    if (centre) {
        ec::PlayEach({"ef095", "ef376"});
        // The sounds add up with size. The centre crystal is 0.6 of the bomb, so a bomb of size
        // 1.5 gives 0.9 and plays all four.
        if (s >= 0.6f) ec::PlayEach({"ef806"});
        if (s >= 0.8f) ec::PlayEach({"ef803"});
    }
    return false;
}

}  // namespace efEffect
