/*
 * Builds hits, slashes and blood out of short-lived billboards, each given its size, motion and
 * fade once at creation and then left to run. Small helpers make one family of pieces each, and
 * the named recipes layer several of them with fixed colours and proportions of one size. Kind
 * numbers pick colours through the tables at the top, with Row mapping unknown kinds to the last
 * row. Delays are written as a negative piece time, so a whole recipe is created at once and its
 * parts appear later. A piece that could not be made is skipped, and the rest of the recipe goes
 * on.
 */
#include "effects/basic/hit_recipes.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_sound.h"
#include "olib/float_utils.h"

using namespace spawn;
namespace d3d = platform::d3d;

namespace {

// Row kind − 1 for kinds 1..6, row 6 for any other.
size_t Row(int32_t kind) {
    return kind >= 1 && kind <= 6 ? static_cast<size_t>(kind - 1) : 6;
}

// Alpha is the top byte, then red, green and blue: 0xC8C85032 is alpha 200, red 200, green 80,
// blue 50.
constexpr uint32_t kBall[7] = {0xC8C85032, 0xC86464C8, 0xC832C832, 0xC8969632,
                               0xC8643296, 0xC8C86432, 0xC8C86432};
// The alpha byte is 0 throughout both shine tables, so these values cannot stand in for the ball
// colours, which carry their own alpha.
constexpr uint32_t kShineStart[7] = {0x00C85032, 0x006464C8, 0x0032C832, 0x00969632,
                                     0x00C86496, 0x00C86432, 0x00C86432};
constexpr uint32_t kShineEnd[7] = {0x00C83232, 0x003232C8, 0x00145014, 0x00969632,
                                   0x0028143C, 0x00C86432, 0x00C85032};
// The four columns go to the outputs a, b, c and d in this order; reordering them swaps colours
// for all callers of the palette function.
constexpr uint32_t kPalette1[7][4] = {
    {0xB4C83232, 0xFFC83232, 0xA0C85032, 0xF0C83232}, {0xB43232C8, 0xFF3232C8, 0xA06464C8, 0xF03232C8},
    {0x7864F064, 0xC864F064, 0x8C32C832, 0xF064F064}, {0x64969632, 0xC8969632, 0x8CC86432, 0xF0969632},
    {0xA0643296, 0xF0643296, 0x8CC86496, 0xF0643296}, {0x6EC86432, 0xDCC86432, 0x8C502814, 0xF0502814},
    {0x8C6464C8, 0xC86464C8, 0xB43232C8, 0xC86464C8}};
// For kind 1 this differs from the first palette in two alphas: the second colour falls from 0xFF
// to 0x78 and the third rises from 0xA0 to 0xDC.
constexpr uint32_t kPalette2[7][4] = {
    {0xB4C83232, 0x78C83232, 0xDCC85032, 0xF0C83232}, {0xB43232C8, 0x783232C8, 0xC86464C8, 0xF03232C8},
    {0x7864F064, 0x5A64F064, 0xC832C832, 0xF064F064}, {0x64969632, 0x5A969632, 0xC8C86432, 0xF0969632},
    {0xA0643296, 0x6E643296, 0xDCC86496, 0xF0643296}, {0x6EC86432, 0x64C86432, 0xDC502814, 0xF0502814},
    {0x8CC86432, 0x506464C8, 0xDCC85032, 0xF0C85032}};
// For kind 1 the second colour is that of the first palette and the third that of the second
// palette.
constexpr uint32_t kPalette3[7][4] = {
    {0xB4C83232, 0xFFC83232, 0xDCC85032, 0xF0C83232}, {0xB43232C8, 0xFF3232C8, 0xC86464C8, 0xF03232C8},
    {0x7864F064, 0xC864F064, 0xC832C832, 0xF064F064}, {0x64969632, 0xC8969632, 0xC8C86432, 0xF0969632},
    {0xA0643296, 0xDC643296, 0xDCC86496, 0xF0643296}, {0x6EC86432, 0xDCC86432, 0x8C502814, 0xF0502814},
    {0x8CC86432, 0xC8C86432, 0xDCC85032, 0xF0C85032}};
// Core and ring of the angled hit.
constexpr uint32_t kAngled[7][2] = {
    {0xB4C83232, 0xFFC83232}, {0xB43232C8, 0xFF3232C8}, {0x7864F064, 0xC864F064}, {0x64969632, 0xC8969632},
    {0xA0643296, 0xF0643296}, {0x6EC86432, 0xDCC86432}, {0x786464C8, 0xC86464C8}};

// A null output is skipped, so a caller can ask for some of the four colours. The array reference
// makes the compiler reject a row of another length.
void WritePalette(const uint32_t (&row)[4], uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
    uint32_t* out[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        if (out[i]) *out[i] = row[i];
}

// Sixteen balls leave in random directions with an added upward push. A ball's diameter is base to
// base + spread, times the size: 0.2 and 0.3 at size 2 give 0.4 to 1.0.
void BallSpray(const Vec3& position, uint32_t colour, float size, float base, float spread, double delay) {
    for (int i = 0; i < 16; ++i) {
        const double life = 0.35 + 0.15 * EffectRandomUnit();
        const float s = (base + spread * EffectRandomFloat()) * size;
        auto piece = AddBillboard("ball_03", life, Desc(position, s, s, colour), 5);
        const float speed = (0.6f + 0.6f * EffectRandomFloat()) * size;
        const Vec3 d = RandomUnitDirection();
        if (!piece) continue;
        // At size 2 the speed is 1.2 to 2.4, so the random part is 3 to 6 long and the upward part
        // 3.6. The pull of -20 does not scale, so larger sprays rise higher.
        Ballistic(*piece, d * (2.5f * speed) + Vec3{0, 1.8f * size, 0}, Vec3{0, -20, 0}, EaseSqrt);
        Fade(*piece, 0.2f, 0.8f);
        piece->depth_test = false;
        piece->time = -delay;
    }
}

// One streak of the spark family: a world quad along its path, turned to the viewer.
void Streak(const char* texture, const Vec3& position, uint32_t colour, double life, float theta,
            const Vec3& direction, float w0, float w1, float length, float m, float fade_out, double start) {
    // The quad starts with no height and grows to its length while its width goes from w0 to w1.
    BillboardDesc desc = Desc(position, w0, 0, colour);
    desc.rotation = theta;
    // The piece lives for 0.35 of the given life: 0.8 gives 0.28.
    auto piece = AddPrimitive(texture, 0.35 * life, desc, 5, true, direction);
    if (!piece) return;
    piece->face_camera = true;
    SizeTo(*piece, w1, length, EaseLinear);
    // Both spark helpers pass a negative m, so the streak travels against its direction.
    PositionTo(*piece, position + direction * m, EaseLinear);
    Fade(*piece, 0.0f, fade_out);
    piece->depth_test = false;
    piece->time = start;
}

void PlaneSparks(const Vec3& position, uint32_t colour, float radius, int32_t count, float width, double life,
                 double delay, bool flat) {
    for (int32_t i = 0; i < count; ++i) {
        const float theta = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        const float length = (0.8f + 0.4f * EffectRandomFloat()) * radius;
        const float m = (-1.2f - 0.6f * EffectRandomFloat()) * radius;
        // Spreads the starts slightly so the sparks do not appear in one frame: with life 0.8 each
        // waits up to 0.04 on top of the delay.
        const double start = -(0.05 * life * EffectRandomUnit() + delay);
        // Flat sparks fan out in the upright x-y plane, the others in the horizontal x-z plane.
        // The same theta turns the quad, so angle and direction must come from one draw.
        const Vec3 dir =
            flat ? Vec3{std::sin(theta), std::cos(theta), 0} : Vec3{std::sin(theta), 0, std::cos(theta)};
        Streak("hit2", position, colour, life, theta, dir, 0.21f * length * width, 0.07f * length * width,
               length, m, 0.7f, start);
    }
}

// Unlike the plane sparks, the direction covers the whole sphere and width does not depend on
// length. With factors 0.5 and 1.7, width 0.15 and reach 2, a streak is 0.105 to 0.158 wide,
// narrows to a third of that, and grows 1.36 to 2.04 long.
void SpaceSparks(const char* texture, const Vec3& position, uint32_t colour, float width_factor,
                 float length_factor, float width, float reach, int32_t count, double life, double delay) {
    for (int32_t i = 0; i < count; ++i) {
        const float theta = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        const float w = width_factor * (1.4f + 0.7f * EffectRandomFloat()) * width;
        const float length = length_factor * (0.4f + 0.2f * EffectRandomFloat()) * reach;
        const float m = (-1.2f - 0.6f * EffectRandomFloat()) * reach;
        const Vec3 dir = RandomUnitDirection();
        const double start = -(0.05 * life * EffectRandomUnit() + delay);
        Streak(texture, position, colour, life, theta, dir, w, w / 3, length, m, 0.8f, start);
    }
}

}  // namespace

uint32_t BallColorByKind(int32_t kind) {
    return kBall[Row(kind)];
}
uint32_t ShineStartColorByKind(int32_t kind) {
    return kShineStart[Row(kind)];
}
uint32_t ShineEndColorByKind(int32_t kind) {
    return kShineEnd[Row(kind)];
}
void HitPalette1ByKind(int32_t kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
    WritePalette(kPalette1[Row(kind)], a, b, c, d);
}
void HitPalette2ByKind(int32_t kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
    WritePalette(kPalette2[Row(kind)], a, b, c, d);
}
void HitPalette3ByKind(int32_t kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
    WritePalette(kPalette3[Row(kind)], a, b, c, d);
}

int32_t KindFromParam(float value) {
    return float_to_i32(value);
}

void SpawnBallSpray(const Vec3& position, uint32_t colour, float size, double delay) {
    BallSpray(position, colour, size, 0.2f, 0.3f, delay);
    SpawnShineFlash(position, 0x00C86432, 0x00C83232, size, 0.2, delay);
}

void SpawnBallSprayKind(const Vec3& position, uint32_t colour, float size, uint32_t shine_start,
                        uint32_t shine_end) {
    BallSpray(position, colour, size, 0.25f, 0.25f, 0);
    SpawnShineFlash(position, shine_start, shine_end, size, 0.2, 0);
    // The sound depends on the size: up to and including 3 it is the first, above that the second.
    PlayEffectSE(size <= 3 ? "sb002" : "sb000", 100, 0);
}

// Here param1 carries the kind and power the size. One kind selects all three colours, and the
// default param1 of 0 gives the last row.
void SpawnBallSprayForRequest(const EffectRequest& request) {
    const int32_t kind = KindFromParam(request.param1);
    SpawnBallSprayKind(request.position, BallColorByKind(kind), request.power, ShineStartColorByKind(kind),
                       ShineEndColorByKind(kind));
}

void SpawnBallBurst(const Vec3& position, uint32_t colour, float size) {
    // The clamp holds for the ball diameter alone; speed and upward push below follow the
    // unclamped size.
    const float c = std::clamp(size, 1.5f, 4.5f);
    // Smaller bursts fall more slowly: size 4 and above gives 33, size 3 gives 23 and size 2 gives
    // 13.
    const float gravity = 33.0f - std::max(0.0f, 10.0f * (4.0f - size));
    for (int i = 0; i < 16; ++i) {
        const double life = 0.25 + 0.1 * EffectRandomUnit();
        const float s = (0.05f + 0.07f * EffectRandomFloat()) * c;
        auto piece = AddBillboard("ball_03", life, Desc(position, s, s, colour), 5);
        const float speed = (0.6f + 0.6f * EffectRandomFloat()) * size;
        const Vec3 d = RandomUnitDirection();
        if (!piece) continue;
        Ballistic(*piece, d * (3.0f * speed) + Vec3{0, 3.0f * size, 0}, Vec3{0, -gravity, 0}, EaseSqrt);
        Fade(*piece, 0.2f, 0.8f);
        piece->depth_test = false;
    }
}

void SpawnHitSparks(const Vec3& position, uint32_t colour, float radius, int32_t count, float width,
                    double life, double delay) {
    PlaneSparks(position, colour, radius, count, width, life, delay, false);
}

void SpawnHitSparksFlat(const Vec3& position, uint32_t colour, float radius, int32_t count, float width,
                        double life, double delay) {
    PlaneSparks(position, colour, radius, count, width, life, delay, true);
}

void SpawnHitSparks3D(const Vec3& position, uint32_t colour, float width, float reach, double life,
                      double delay) {
    SpaceSparks("hit2", position, colour, 1.0f, 1.0f, width, reach, 12, life, delay);
}

// Shares its routine with the 3D hit sparks, but at half the width and 1.7 times the length, and
// with a count chosen by the caller.
void SpawnBallBurst3D(const Vec3& position, uint32_t colour, float width, float reach, int32_t count,
                      double life, double delay) {
    SpaceSparks("ball_03", position, colour, 0.5f, 1.7f, width, reach, count, life, delay);
}

void SpawnHitBurst(const Vec3& position, uint32_t core_colour, float size, float rotation,
                   uint32_t ring_colour, float stretch, bool streaks, double delay) {
    // The core and the rings go through this so that they share fade-out and delay; the streaks
    // set their own because their starts differ.
    auto finish = [&](const std::shared_ptr<CBillboard>& p, float fade_in) {
        Fade(*p, fade_in, 0.7f);
        p->depth_test = false;
        p->time = -delay;
    };
    BillboardDesc core = Desc(position, 0.3f * size * stretch, 0, core_colour);
    core.rotation = rotation;
    if (auto p = AddBillboard("ball_03", 0.2, core, 5)) {
        // The core closes to zero width while it shoots out to five times the size, which makes it
        // a thin line along the rotation.
        SizeTo(*p, 0, 5 * size, EaseLinear);
        finish(p, 0.1f);
    }
    // Width follows the stretch at 0.3 of its excess over 1, height follows it fully. At stretch
    // 1.2, k is 1.06, so the outermost piece at size 2 ends 2.54 wide and 2.88 high. A stretch
    // below 1 shortens the height and leaves the width.
    const float k = stretch > 1 ? 1 + 0.3f * (stretch - 1) : 1.0f;
    BillboardDesc ring = Desc(position, 0, 0, ring_colour);
    ring.rotation = rotation;
    for (const auto& [texture, f] :
         {std::pair{"ball_02", 0.4f}, std::pair{"ball_02", 0.9f}, std::pair{"hit1", 1.2f}}) {
        if (auto p = AddBillboard(texture, 0.2, ring, 5)) {
            SizeTo(*p, f * size * k, f * size * stretch, EaseSqrt);
            finish(p, 0.0f);
        }
    }
    if (!streaks) return;
    const float s = 1.5f * size;
    for (int i = 0; i < 2; ++i) {
        BillboardDesc d = Desc(position, 0.2f * s * stretch, 0, AlphaHalved(ring_colour));
        d.rotation = rotation;
        // The second streak sits further out on its pivot and starts 0.05 after the first.
        d.pivot[1] = 2.5f + 0.5f * static_cast<float>(i);
        if (auto p = AddBillboard("hit2", 0.2, d, 5)) {
            SizeTo(*p, 0.2f * s * stretch / 3, s, EaseLinear);
            Fade(*p, 0.0f, 0.7f);
            p->depth_test = false;
            p->time = -(0.05 * i + delay);
        }
    }
}

void SpawnRedHitBurstLite(const Vec3& position, float size, float rotation) {
    SpawnHitBurst(position, 0xA0C85032, size, rotation, 0xDCC85032, 1.2f, true, 0);
    SpawnBallBurst3D(position, 0x8CC86432, 0.15f, 1.1f * size, 8, 0.6, 0);
}

// The delay has to go to all three parts, or they would come apart in time. The lite recipe is the
// first two of them with no delay.
void SpawnRedHitBurst(const Vec3& position, float size, float rotation, double delay) {
    SpawnHitBurst(position, 0xA0C85032, size, rotation, 0xDCC85032, 1.2f, true, delay);
    SpawnBallBurst3D(position, 0x8CC86432, 0.15f, 1.1f * size, 8, 0.6, delay);
    SpawnHitSparksFlat(position, 0xF0C85032, 1.2f * size, 12, 0.5f, 0.8, delay);
}

// Besides leaving out the flat sparks, this has half the thin streaks of the full blue burst and a
// shorter reach, 0.8 instead of 1.1 times the size.
void SpawnBlueHitBurstLite(const Vec3& position, float size, float rotation) {
    SpawnHitBurst(position, 0x8C5A5AE6, size, rotation, 0xC85A5AE6, 1.0f, true, 0);
    SpawnBallBurst3D(position, 0x8C6464C8, 0.15f, 0.8f * size, 4, 0.6, 0);
}

void SpawnBlueHitBurst(const Vec3& position, float size, float rotation) {
    SpawnHitBurst(position, 0x8C5A5AE6, size, rotation, 0xC85A5AE6, 1.0f, true, 0);
    SpawnBallBurst3D(position, 0x8C6464C8, 0.15f, 1.1f * size, 8, 0.6, 0);
    SpawnHitSparksFlat(position, 0xF03232C8, 1.2f * size, 12, 0.5f, 0.8, 0);
}

void SpawnBallRingHit(const Vec3& position, float size) {
    SpawnBallBurst(position, 0xC8C86432, size);
    SpawnRingFlash(position, 0xF0C83232, size, 2, 1.4f, 0);
    SpawnHitSparksFlat(position, 0xF0C83232, 1.2f * size, 12, 1.0f, 0.8, 0);
}

void SpawnSparkShineHit(const Vec3& position, float size) {
    SpawnHitSparks3D(position, 0xC8C86432, 0.1f, size, 1.0, 0);
    // Two flashes of the same colours overlap at 1.5 and 2 times the size, which makes the middle
    // stronger than the rim.
    SpawnShineFlash(position, 0x00C86432, 0x00C83232, 1.5f * size, 0.2, 0);
    SpawnShineFlash(position, 0x00C86432, 0x00C83232, 2.0f * size, 0.2, 0);
    SpawnHitSparksFlat(position, 0xF0C83232, 1.2f * size, 12, 1.0f, 0.8, 0);
}

void SpawnBallRingHitSmall(const Vec3& position, float size) {
    SpawnBallBurst(position, 0xC8C86432, 1.5f * size);
    SpawnRingFlash(position, 0xF0C85032, size, 1, 1.4f, 0);
}

void SpawnSparkShineHitRed(const Vec3& position, float size) {
    SpawnHitSparks3D(position, 0xC8C83232, 0.15f, 1.4f * size, 0.6, 0);
    SpawnShineFlash(position, 0x00C86432, 0x00C83232, 1.5f * size, 0.2, 0);
    SpawnShineFlash(position, 0x00C86432, 0x00C83232, 2.0f * size, 0.2, 0);
}

// Runs the other way round from the hit streaks: each piece starts long and thin and collapses
// while it widens. At size 2 and stretch 1.2 it goes from 0.24 by 3 to 0.72 by 0.3.
void SpawnSlashStreaks(const Vec3& position, float size, float rotation, float stretch, double life) {
    const float s = 1.5f * size;
    const float w = 0.2f * s * stretch;
    for (int i = 0; i < 2; ++i) {
        BillboardDesc d = Desc(position, w / 3, s, 0xC8C85032);
        d.pivot[1] = -2.0f - 0.1f * static_cast<float>(i);
        d.rotation = rotation;
        auto p = AddBillboard("hit2", life, d, 5);
        if (!p) continue;
        SizeTo(*p, w, 0.1f * s, EaseLinear);
        Fade(*p, 0.1f, 0.9f);
        p->depth_test = false;
        p->time = -0.02 * i;
    }
}

void SpawnCrossSlash(const Vec3& position, float size, float angle) {
    const EffectCameraRecord camera = EffectDevice().Camera();
    Vec3 view = camera.at - camera.eye;
    // Dropping the height keeps the slash line upright however far the camera looks up or down.
    view.y = 0;
    d3d::Vec3Normalize(&view, view);
    d3d::Matrix m;
    TurnOnto(&m, Vec3{0, 0, 1}, view);
    const float a = angle - 1.2566371f;
    Vec3 d;
    // The offset is built in the x-y plane and then turned with the view, so the slash runs across
    // the screen from any camera side. Transforming it as a normal leaves out any translation.
    d3d::Vec3TransformNormal(&d, Vec3{std::sin(a), std::cos(a), 0}, m);
    d = d * (0.6f * size);
    // Two opposite rotations at three points make six calls of two streaks each, twelve pieces in
    // all. The points span 1.2 times the size.
    for (const float rho : {angle, angle + d3d::kPi})
        for (const Vec3& at : {position - d, position, position + d})
            SpawnSlashStreaks(at, size, rho, 1.2f, 0.2);
    // From here on the parts wait 0.2, the life of a slash streak, so the impact shows as the
    // first streaks end. The flashes sit at both ends of the line, the ring and thin streaks at
    // its middle.
    SpawnBallBurst3D(position, 0x8CC86432, 0.15f, 1.1f * size, 8, 0.6, 0.2);
    SpawnRingFlash(position, 0xDCC85032, size, 1, 1.1f, 0.2);
    SpawnShineFlash(position - d, 0x00C86432, 0x00C83232, 1.65f * size, 0.2, 0.2);
    SpawnShineFlash(position - d, 0x00C86432, 0x00C83232, 2.2f * size, 0.2, 0.2);
    SpawnShineFlash(position + d, 0x00C86432, 0x00C83232, 1.65f * size, 0.2, 0.2);
    SpawnShineFlash(position + d, 0x00C86432, 0x00C83232, 2.2f * size, 0.2, 0.2);
}

void SpawnAngledHit(const EffectRequest& request, double delay) {
    // In this recipe param2 is the kind and param1 the angle in degrees, unlike the ball spray,
    // where param1 is the kind.
    const size_t row = Row(KindFromParam(request.param2));
    const uint32_t core = kAngled[row][0], ring = kAngled[row][1];
    float degrees = request.param1;
    // A negative angle is first brought into range, then mirrored when the facing angle is
    // negative: -30 becomes 330, and with a negative facing 30. One turn is added, so param1 must
    // not lie below -360.
    if (degrees < 0) degrees += 360;
    if (request.angle() < 0) degrees = 360 - degrees;
    const float theta = degrees * 0.017453292f;
    const float p = request.power;
    const Vec3& at = request.position;
    auto finish = [&](const std::shared_ptr<CBillboard>& piece, float fade_in) {
        Fade(*piece, fade_in, 0.7f);
        piece->depth_test = false;
        piece->time = -delay;
    };
    BillboardDesc d = Desc(at, 0.25f * p, 0, core);
    d.rotation = theta;
    if (auto piece = AddBillboard("ball_03", 0.2, d, 5)) {
        SizeTo(*piece, 0, 5 * p, EaseLinear);
        finish(piece, 0.1f);
    }
    d = Desc(at, 0, 0, ring);
    d.rotation = theta;
    for (const auto& [texture, f] : {std::pair{"ball_02", 0.9f}, std::pair{"hit1", 1.2f}}) {
        if (auto piece = AddBillboard(texture, 0.2, d, 5)) {
            SizeTo(*piece, f * p, f * p, EaseSqrt);
            finish(piece, 0.0f);
        }
    }
    const float s = 1.5f * p;
    d = Desc(at, 0.15f * s, 0, ring);
    d.rotation = theta;
    if (auto piece = AddBillboard("hit2", 0.2, d, 5)) {
        SizeTo(*piece, 0.05f * s, s, EaseLinear);
        // Sends the streak 4 times the power away in the world's x-y plane; at theta 0 it goes
        // straight up, 8 units for a power of 2.
        PositionTo(*piece, at + Vec3{4 * p * std::sin(theta), 4 * p * std::cos(theta), 0}, EaseLinear);
        finish(piece, 0.0f);
    }
}

void SpawnAngledHitWithSound(const EffectRequest& request) {
    SpawnAngledHit(request, 0);
    PlayEffectSE("sb024", 100, 0);
}

namespace {

std::shared_ptr<CBillboard> BloodSprite(const Vec3& position, float s, float pivot, float rotation,
                                        int32_t first_frame) {
    // Plays four cells of a 4 by 4 sheet from first_frame on, over the same 0.5 as the piece
    // lives. The last start that fits is 12, since the sheet has 16 cells.
    SpriteSheet sheet;
    sheet.end_mode = SpriteSheet::kHoldLast;
    sheet.duration = 0.5;
    sheet.cell_width = sheet.cell_height = 0.25f;
    sheet.columns = sheet.rows = 4;
    sheet.frames = 4;
    sheet.first_frame = first_frame;
    BillboardDesc d = Desc(position, s, s, 0xFFFFFFFF);
    d.pivot[1] = pivot;
    d.rotation = rotation;
    auto piece = AddPiece("blood_00", std::make_shared<CBBSprite>(0.5, d, 2, sheet));
    if (!piece) return nullptr;
    SizeTo(*piece, 2 * s, 2 * s, EaseLinear);
    Fade(*piece, 0.1f, 0.8f);
    piece->depth_test = false;
    return piece;
}

void BloodSprites(const Vec3& position, float size, bool burst) {
    for (int i = 0; i < 12; ++i) {
        const float s = (0.3f + 0.3f * EffectRandomFloat()) * size;
        const float rho = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        // A burst alternates the two animations, six pieces each. A splash starts three of its
        // twelve at frame 4 and nine at frame 12.
        const int32_t frame = burst ? (i % 2 ? 12 : 4) : (i % 4 == 0 ? 4 : 12);
        auto piece = BloodSprite(position, s, 0.9f, rho, frame);
        if (!piece) continue;
        PivotTo(*piece, 0, 1.1f, EaseLinear);
        // Each sprite starts 0.005 after the one before, so the twelfth waits 0.055.
        piece->time = -0.005 * i;
    }
}

}  // namespace

void SpawnBloodSplash(const Vec3& position, float size) {
    BloodSprites(position, size, false);
}

void SpawnBloodBurst(const Vec3& position, float size) {
    BloodSprites(position, size, true);
    BloodSprite(position, 0.9f * size, 0, 0, 0);  // grows to twice its size, no pivot channel
}
