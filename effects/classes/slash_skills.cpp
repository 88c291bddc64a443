/*
 * Builds critical hits and sword skill hits out of short-lived textured pieces, started either by
 * timed effects or by one-shot recipes. The two effects draw nothing themselves: `Update` watches
 * the clock, spawns pieces when a mark is passed and returns false once its last slash or line is
 * out. The short and long skill hits fill in a default scale and pass on to `SpawnSkillSlashHit`,
 * which picks the charged or plain look and then starts the line effect. The critical hit shares
 * its glyph flash and sparks with other callers through `SpawnReciteFlash` and `SpawnSparkBalls`.
 * Adding a piece can yield null, so its tweens are set after a check.
 */
#include "effects/classes/slash_skills.h"

#include <cfloat>
#include <cmath>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/slash_hits.h"
#include "effects/classes/thrust_hits.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"

namespace ec = effect_classes;

namespace effect_classes::slash_skills_local {

constexpr float kDegree = kPi / 180;

// A glyph of "recite_0" at P growing to the size by the curve and fading out from 70 %.
std::shared_ptr<CBillboard> Glyph(std::shared_ptr<CBillboard> piece, float size, EaseFn ease) {
    // The caller sets the texture window and the starting size of 0 in the piece's description
    // beforehand; growth, fade and depth state are set here, after the piece has been accepted.
    auto added = spawn::AddPiece("recite_0", std::move(piece));
    if (!added) return nullptr;
    spawn::SizeTo(*added, size, size, ease);
    spawn::Fade(*added, 0, 0.7f);
    added->depth_test = false;
    return added;
}

// Two "hit1" flashes 0.05 s apart growing to the size.
void HitFlashes(const Vec3& p, float size, uint32_t colour) {
    for (int j = 0; j < 2; ++j) {
        auto flash = spawn::AddBillboard("hit1", 0.2, spawn::Desc(p, 0, 0, colour), 5);
        if (!flash) continue;
        spawn::SizeTo(*flash, size, size, EaseSqrt);
        spawn::Fade(*flash, 0, 0.7f);
        flash->depth_test = false;
        Delay(*flash, 0.05 * j);
    }
}

// Three equal rings with delays of 0, 0.05 and 0.1 s, so they follow one another outward. A
// refused ring is skipped and the others keep their own delays.
void Circle30Rings(const Vec3& p, float size) {
    for (int i = 0; i < 3; ++i)
        if (auto ring = SpawnBillboard("circle_30", p, 0.3, size, 0x64C86496u, 5)) Delay(*ring, 0.05 * i);
}

}  // namespace effect_classes::slash_skills_local

namespace efEffect {

namespace ssl = effect_classes::slash_skills_local;
using ec::Vec3;

CCriticalHit::CCriticalHit(const Vec3& p, uint32_t slash, uint32_t flash, float s)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      slash_colour(slash),
      flash_colour(flash),
      scale(s) {
    // The cache holds the glyph texture from construction until the destructor clears it, so it is
    // requested before the first slash at 0.01 s.
    holder.PreloadTexture("recite_0");
    NewEffect<CConcentrate>(p, 0x786464C8u, 5, 0.15, 0.005, 40 * s, 0.2f);
}

CCriticalHit::~CCriticalHit() {
    holder.Clear();
}

bool CCriticalHit::Update(double dt) {
    const double t = time;
    // A mark fires in the frame that passes it, which relies on `time` already including `dt`.
    // With dt = 0.02 the first slash comes at t = 0.02, since the previous time was 0. A single
    // 0.2 s frame passes both marks and still draws slash 0 before slash 1, because the counter
    // hands out its old value.
    if (t >= 0.01 && t - dt < 0.01) Slash(slashes++);
    if (t >= 0.15 && t - dt < 0.15) Slash(slashes++);
    return slashes < 2;
}

// Draws one slash: k = 0 leans steeply to a random side, k = 1 stays near level and is larger.
// Both the glyph and its circle take the same normal `n`, so they share one plane.
void CCriticalHit::Slash(int32_t k) {
    const EffectView& view = TheEffectView();
    const Vec3 up = EffectDevice().Camera().up;
    Vec3 side;
    d3d::Vec3Cross(&side, up, view.forward);
    d3d::Vec3Normalize(&side, side);
    const float beta0 = (k == 0 ? -25.0f : -15.0f) * ssl::kDegree;
    // Tilt is the base angle, plus or minus up to 5°, plus the camera's pitch. For k = 0 a draw of
    // 0.75 gives -25 + 0.5 × 5 = -22.5° before the pitch is added.
    const float beta = beta0 + (ec::U(0, 1) * 2 - 1) * 5 * ssl::kDegree + view.pitch;
    float gamma0 = 0;
    if (k == 0) gamma0 = (xorshift128_next() & 1u) != 0 ? 45 * ssl::kDegree : -45 * ssl::kDegree;
    const float gamma = gamma0 + (ec::U(0, 1) * 2 - 1) * 15 * ssl::kDegree;
    d3d::Matrix yaw, tilt, roll;
    d3d::MatrixRotationY(&yaw, view.yaw);
    d3d::MatrixRotationAxis(&tilt, side, beta);
    d3d::MatrixRotationZ(&roll, gamma);
    // Row-vector order: the roll acts first, then the camera's yaw, then the tilt. The tilt must
    // come last because `side` is a world axis taken from the camera as it stands after its yaw.
    const d3d::Matrix m = roll * (yaw * tilt);
    Vec3 n;
    d3d::Vec3TransformNormal(&n, {0, 1, 0}, m);
    const float s = k == 1 ? 1.2f * scale : scale;
    // At scale 1 the first slash is 40.5 to 49.5 wide and the second, 1.2 times larger, 48.6 to
    // 59.4.
    const float w = (ec::U(0, 1) * 0.2f + 0.9f) * 45 * s;
    BillboardDesc glyph = spawn::Desc(position, 0, 0, slash_colour);
    const float slash_uv[4] = {0.6f, 0.1f, 0.9f, 0.4f};
    for (int i = 0; i < 4; ++i) glyph.uv[i] = slash_uv[i];
    ssl::Glyph(std::make_shared<CPrimitive>(glyph, 5, true, n, 0.5), w, EaseRoot4);
    auto circle =
        spawn::AddPrimitive("circle_01", 0.5, spawn::Desc(position, 0, 0, slash_colour), 5, true, n);
    if (circle) {
        spawn::SizeTo(*circle, 0.87f * w, 0.87f * w, EaseRoot4);
        spawn::Fade(*circle, 0, 0.7f);
        circle->depth_test = false;
    }
    // Flash and sparks use the plain `scale`, not `s`, so the second slash's enlargement does not
    // reach them.
    SpawnFlash();
    ec::SpawnSparkBalls(position, 8 * scale, 0xFFC86432u);
}

void CCriticalHit::SpawnFlash() {
    ec::SpawnReciteFlash(position, flash_colour, scale);
}

// `p` is dereferenced at once and copied, so it must not be null, but the caller's vector need not
// outlive the call.
CIbukiSkill1::CIbukiSkill1(float l, const Vec3* p, uint32_t c, float a)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(*p),
      length(l),
      colour(c),
      angle(a) {}

bool CIbukiSkill1::Update(double dt) {
    // A slow frame may owe several ticks, and the loop pays them one by one. `count` carries over
    // between frames, and the third line ends the effect even when more ticks are due in that
    // frame.
    for (int64_t n = ec::Ticks(time, dt, 0.04); n > 0; --n) {
        BillboardDesc desc = spawn::Desc(position, 0, 3, colour);
        desc.rotation = angle;
        if (auto line = spawn::AddBillboard("ball_03", 0.2, desc, 5)) {
            // The line starts with no length and a thickness of 3, then reaches full length as its
            // thickness falls to 0.
            spawn::SizeTo(*line, length, 0, EaseLinear);
            spawn::Fade(*line, 0.1f, 0.7f);
            line->depth_test = false;
        }
        if (++count >= 3) return false;
    }
    return true;
}

}  // namespace efEffect

namespace effect_classes {

namespace ssl = slash_skills_local;

void SpawnMoteCloud(const Vec3& p, float s, uint32_t colour) {
    for (int i = 0; i < 32; ++i) {
        const float pitch = U(0, 1) * kTwoPi;
        const float yaw = U(0, 1) * kTwoPi;
        const Vec3 d = DirectionFromAngles(yaw, pitch);
        // The square root moves motes toward the outer part of the cloud; without it they would
        // bunch at the centre. With s = 6 the largest rho is 4.8, and that mote drifts from 2.4 to
        // 4.32 away from the centre.
        const float rho = std::sqrt(U(0, 1)) * s * 0.8f;
        const float z = 1.05f * U(0, 1) + 0.15f;
        auto mote = spawn::AddBillboard("ball_02", 0.4,
                                        spawn::Desc(p + d * (0.5f * rho), 0.5f * z, 0.5f * z, colour), 5);
        if (!mote) continue;
        spawn::PositionTo(*mote, p + d * (0.9f * rho), EaseLinear);
        spawn::SizeTo(*mote, z, z, EaseSqrt);
        spawn::Fade(*mote, 0.1f, 0.7f);
        mote->time = EffectRandomRange(-0.2, 0);
        mote->depth_test = false;
    }
}

void SpawnReciteFlash(const Vec3& p, uint32_t colour, float s) {
    struct Card {
        int32_t layer;
        double life;
        bool own_colour;
        float uv[4];
        float size;
    };
    // The first and third cards share one texture window. The middle card uses the window beside
    // it and is gone after 0.28 s, while the others last 0.4 s.
    static constexpr Card kCards[3] = {{5, 0.4, true, {0.5f, 0.5f, 1, 1}, 7.5f},
                                       {5, 0.28, true, {0, 0.5f, 0.5f, 1}, 12},
                                       {6, 0.4, false, {0.5f, 0.5f, 1, 1}, 12}};
    for (const Card& card : kCards) {
        BillboardDesc desc = spawn::Desc(p, 0, 0, card.own_colour ? colour : 0x3CFFFFFFu);
        for (int i = 0; i < 4; ++i) desc.uv[i] = card.uv[i];
        ssl::Glyph(std::make_shared<CBillboard>(card.life, desc, card.layer), card.size * s, EaseSqrt);
    }
}

void SpawnSparkBalls(const Vec3& p, float radius, uint32_t colour) {
    for (int i = 0; i < 24; ++i) {
        const double life = static_cast<double>(U(0.3f, 0.5f));
        const float q = U(0.3f, 0.7f) * 0.7f;
        // Alpha falls between 128 and 254, so no spark starts less than half opaque.
        const uint32_t alpha = xorshift128_next() % 127 + 128;
        auto spark = spawn::AddBillboard("ball_03", life, spawn::Desc(p, q, q, WithAlpha(colour, alpha)), 5);
        const float d = U(0.6f, 1.2f) * radius;
        const float elevation = U(0, kTwoPi);
        const Vec3 v = DirectionFromAngles(U(0, kTwoPi), elevation);
        // The check comes after the random draws, so a refused spark uses up as many numbers as an
        // accepted one and the sequence stays in step.
        if (!spark) continue;
        spawn::PositionTo(*spark, p + v * (1.5f * d), EaseSqrt);
        spawn::Fade(*spark, 0.2f, 0.8f);
        spark->depth_test = false;
    }
}

void SpawnIbukiSkill1Hit(const Vec3& p) {
    ssl::HitFlashes(p, 12, 0xA06464C8u);
    SpawnBallSpray(p, 0xC8C86432u, 6, 0);
    NewEffect<efEffect::CIbukiSkill1>(70.0f, &p, 0x786464C8u, -0.1f);
}

void SpawnSkillSlashHit(const Vec3& p, bool charged, float s, float length, float angle) {
    SpawnBallSpray(p, charged ? 0xC8969632u : 0xC8C86432u, s, 0);
    if (charged) {
        // The angle FLT_MAX leaves out the sweeping line of the slash hit, since the line effect
        // started at the end of this function takes its place.
        SpawnSlashHit(p, 0.5f * s, FLT_MAX, FLT_MAX, 3, s, true, 4, 0, true);
    } else {
        ssl::Circle30Rings(p, 1.5f * s);
        SpawnHitSparks(p, 0xC8C85032u, s, 16, 1.0f, 1.2, 0);
    }
    SpawnMoteCloud(p, s, charged ? 0xC8969632u : 0xC8C85032u);
    NewEffect<efEffect::CIbukiSkill1>(length, &p, charged ? 0x78969632u : 0x78C85032u, angle);
}

void SpawnSkillSlashHitShort(const Vec3& p, bool charged, float s) {
    SpawnSkillSlashHit(p, charged, s == 0 ? 6.0f : s, 40, -0.1f);
}

void SpawnSkillSlashHitLong(const Vec3& p, bool charged, float s) {
    // The default has to be set before anything is spawned, because every size below derives from
    // `s`: 12 gives two rings of 24 and one of 48.
    if (s == 0) s = 12;
    SpawnRadialSparks(p, 0, s);
    const uint32_t ring = charged ? 0x64969632u : 0x64C85032u;
    SpawnBillboard("circle_11", p, 0.4, 2 * s, ring, 5);
    if (auto second = SpawnBillboard("circle_11", p, 0.4, 2 * s, ring, 5)) Delay(*second, 0.05);
    SpawnBillboard("circle_04", p, 0.4, 4 * s, 0x64FFFFFFu, 5);
    PlayEach({"ef061", "sb006"});
    SpawnSkillSlashHit(p, charged, s, 80, -0.1f);
}

void SpawnSkillSlashBurst(const Vec3& p, float s) {
    ssl::HitFlashes(p, 2 * s, 0xA06464C8u);
    SpawnBallSpray(p, 0xC8C86432u, s, 0);
    ssl::Circle30Rings(p, 1.5f * s);
    SpawnHitSparks(p, 0x64C86496u, 2.5f * s, 16, 1.0f, 1.2, 0);
    SpawnMoteCloud(p, s, 0xC8C86496u);
    // The second wave starts at time -0.1 and so trails the first by 0.1 s. Unlike the other skill
    // hits, the burst starts no slash line.
    for (int i = 0; i < 2; ++i)
        if (auto wave = SpawnWaveCylinderNoDepth(p, 0x32C86496u, 0x64C86496u, 5 * s, 0.4f, 0.6))
            wave->time = -0.1 * i;
    PlayEach({"ef061", "sb006", "sb023"});
}

}  // namespace effect_classes
