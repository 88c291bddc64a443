/*
 * Builds short-lived visual pieces and gives them their starting look and their tweens. Most
 * recipes fill a description, pass the piece through `AddPiece` or a wrapper of it, and set
 * channels only when that returned non-null. `Family` holds the setup shared by the plain
 * billboards and quads, and the two staggered ring recipes call `SpawnBillboard` on top of it.
 * `WaveCylinder` takes another route: it registers a model effect and has to undo that itself on
 * failure. Delays are written as a negative time once the piece has been handed over.
 */
#include "effects/basic/spawn_recipes.h"

#include <cmath>

#include "effects/basic/spawn_pieces.h"
#include "effects/runtime/effect_random.h"
#include "effects/runtime/effect_resources.h"

using namespace spawn;

namespace {

// The billboard family: texture, size grows from nothing, fade 0/0.7.
template <class Piece>
std::shared_ptr<Piece> Family(std::shared_ptr<Piece> piece, const char* texture, float size, EaseFn ease,
                              bool depth_test) {
    // `AddPiece` gives back a plain `CBillboard` pointer, so its result serves only as the test;
    // the typed argument is returned at the end and callers keep their `CPrimitive`.
    if (!AddPiece(texture, piece)) return nullptr;
    SizeTo(*piece, size, size, ease);
    Fade(*piece, 0.0f, 0.7f);
    piece->depth_test = depth_test;
    return piece;
}

std::shared_ptr<CEffectModel> WaveCylinder(const Vec3& position, uint32_t inner, uint32_t outer, float radius,
                                           float v_span, double life) {
    ModelDesc desc;
    desc.position[0] = position.x;
    desc.position[1] = position.y;
    desc.position[2] = position.z;
    // Scale starts at 0 on every axis and the scale channel below raises only x and z to the
    // radius. Because y is 0 at both ends, the cylinder never gains height and shows as a flat
    // ring.
    desc.scale[0] = desc.scale[1] = desc.scale[2] = 0;
    desc.first_colour = inner;
    desc.last_colour = outer;
    desc.uv[0] = 0;
    desc.uv[1] = 0;
    desc.uv[2] = 8;
    desc.uv[3] = v_span;
    auto model = NewEffect<CEffectModel>(life, desc, 5);
    if (!model->model.BuildCylinder(32, 0.5f, 1.0f)) {
        // `NewEffect` has already registered the model, so a failed build must take it out again;
        // otherwise an effect without a mesh would stay registered although the caller was told
        // null.
        model->Unregister();
        return nullptr;
    }
    LoadEffectTexture(model->texture, "effect06");
    const float scale[3] = {radius, 0, radius};
    model->SetChannel(CEffectModel::kScale, TweenVec3Lerp, EaseSqrt, scale, nullptr);
    const float in_end = 0, out_start = 0.7f;
    model->SetChannel(CEffectModel::kAlpha, TweenScalarFadeInOut, EaseLinear, &in_end, &out_start);
    float first[4], last[4];
    // The gradient takes floats while the description holds packed colours, hence the conversion
    // of both edges.
    ToFloats(inner, first);
    ToFloats(outer, last);
    model->model.SetColorGradient(first, last, EaseLinear);
    return model;
}

}  // namespace

std::shared_ptr<CBillboard> SpawnBillboardSoft(const char* texture, const Vec3& position, double life,
                                               float size, uint32_t colour, int32_t layer) {
    // The description starts at size 0 because `Family` tweens the size up to the requested one; a
    // start size here would make the piece pop in.
    return Family(std::make_shared<CBillboard>(life, Desc(position, 0, 0, colour), layer), texture, size,
                  EaseRoot4, false);
}

std::shared_ptr<CBillboard> SpawnBillboard(const char* texture, const Vec3& position, double life, float size,
                                           uint32_t colour, int32_t layer) {
    return Family(std::make_shared<CBillboard>(life, Desc(position, 0, 0, colour), layer), texture, size,
                  EaseSqrt, false);
}

std::shared_ptr<CPrimitive> SpawnPrimitive(const char* texture, const Vec3& position, double life, float size,
                                           uint32_t colour, int32_t layer) {
    auto piece =
        std::make_shared<CPrimitive>(Desc(position, 0, 0, colour), layer, false, Vec3{0, 1, 0}, life);
    // Quads lying in the world keep the depth test, so nearer geometry can hide them, unlike the
    // two billboard recipes above.
    return Family(piece, texture, size, EaseRoot4, true);
}

std::shared_ptr<CPrimitive> SpawnPrimitiveMoving(const char* texture, const Vec3& position, double life,
                                                 float size, uint32_t colour, const Vec3* facing) {
    // One pointer drives both arguments: null gives no alignment and the default up vector, and it
    // is dereferenced only when set.
    auto piece = std::make_shared<CPrimitive>(Desc(position, 0, 0, colour), 5, facing != nullptr,
                                              facing ? *facing : Vec3{0, 1, 0}, life);
    return Family(piece, texture, size, EaseSqrt, true);
}

std::shared_ptr<CEffectModel> SpawnWaveCylinder(const Vec3& position, uint32_t inner_colour,
                                                uint32_t outer_colour, float radius, float v_span,
                                                double life) {
    return WaveCylinder(position, inner_colour, outer_colour, radius, v_span, life);
}

std::shared_ptr<CEffectModel> SpawnWaveCylinderNoDepth(const Vec3& position, uint32_t inner_colour,
                                                       uint32_t outer_colour, float radius, float v_span,
                                                       double life) {
    // The ring is changed only if it was built; a null from `WaveCylinder` is passed on to the
    // caller.
    auto model = WaveCylinder(position, inner_colour, outer_colour, radius, v_span, life);
    if (model) {
        model->face_camera = true;
        model->depth_test = false;
    }
    return model;
}

void SpawnShineFlash(const Vec3& position, uint32_t start_colour, uint32_t end_colour, float size,
                     double life, double delay) {
    struct Piece {
        const char* texture;
        float scale;
        uint32_t alpha;
        float rotation;
    };
    // Scale, alpha and rotation differ per glow. With size 2 the pieces measure 1.2, 2.8 and 0.8,
    // and the widest is also the faintest (0x64), which gives a bright core with a soft halo.
    static constexpr Piece kPieces[] = {
        {"shine_00", 0.6f, 0xC8, 0}, {"shine_00", 1.4f, 0x64, 0.1f}, {"ball_03", 0.4f, 0xF0, 0}};
    for (const Piece& p : kPieces) {
        BillboardDesc desc = Desc(position, p.scale * size, p.scale * size, WithAlpha(start_colour, p.alpha));
        desc.rotation = p.rotation;
        auto piece = AddBillboard(p.texture, life, desc, 5);
        if (!piece) continue;
        // No `Fade` is set here, so the alpha of the end colour decides whether the glow vanishes;
        // `SpawnRingFlash` passes 0x00 for that reason.
        ColourTo(*piece, end_colour);
        piece->depth_test = false;
        piece->time = -delay;
    }
}

void SpawnRingFlash(const Vec3& position, uint32_t colour, float size, int32_t ring_count, float flash_scale,
                    double delay) {
    // Both colours carry alpha 0: at the start it is replaced by each glow's own alpha, at the end
    // it lets the glow die away. The flashes last 0.2 and differ only in size, 1.5 against 2.0.
    SpawnShineFlash(position, 0x00C86432, 0x00C83232, 1.5f * size * flash_scale, 0.2, delay);
    SpawnShineFlash(position, 0x00C86432, 0x00C83232, 2.0f * size * flash_scale, 0.2, delay);
    const uint32_t ring = AlphaHalved(colour);
    // Each texture restarts the stagger at i = 0, so rings of equal index begin together. With
    // three rings and delay 0.1 the times are -0.1, -0.15 and -0.2 for both textures. A
    // `ring_count` of 0 or less leaves just the glows.
    for (const auto& [texture, scale] : {std::pair{"circle_11", 1.5f}, std::pair{"circle_30", 2.8f}}) {
        for (int32_t i = 0; i < ring_count; ++i) {
            auto piece = SpawnBillboard(texture, position, 0.3, scale * size, ring, 5);
            if (piece) piece->time = -(0.05 * i + delay);
        }
    }
}

void SpawnDoubleRing(const Vec3& position, uint32_t colour, float size, double delay) {
    for (int i = 0; i < 2; ++i) {
        // Rings use half the caller's alpha because they overlap: 0xC8 becomes 0x64. The second
        // one starts 0.05 after the first.
        auto piece = SpawnBillboard("circle_11", position, 0.4, 1.5f * size, AlphaHalved(colour), 5);
        if (piece) piece->time = -(0.05 * i + delay);
    }
}

void SpawnSmallHitFlash(const Vec3& position, uint32_t colour, float size, double delay) {
    struct Piece {
        const char* texture;
        float scale;
    };
    static constexpr Piece kPieces[] = {{"ball_02", 0.4f}, {"ball_02", 0.9f}, {"hit1", 1.2f}};
    for (const Piece& p : kPieces) {
        // All three pieces start at size 0 and grow within 0.2; with size 10 they end at 4, 9 and
        // 12.
        auto piece = AddBillboard(p.texture, 0.2, Desc(position, 0, 0, colour), 5);
        if (!piece) continue;
        SizeTo(*piece, p.scale * size, p.scale * size, EaseSqrt);
        Fade(*piece, 0.0f, 0.7f);
        piece->depth_test = false;
        piece->time = -delay;
    }
}

std::shared_ptr<CBillboard> SpawnSparkStreak(const Vec3& position, uint32_t colour, double life, float width,
                                             float height, float rotation, float slide) {
    // Starts at 70 % of the final size, so the streak is visible at once and still grows: width 10
    // goes from 7 to 10.
    BillboardDesc desc = Desc(position, 0.7f * width, 0.7f * height, colour);
    desc.rotation = rotation;
    desc.uv[2] = 0.25f;
    auto piece = AddBillboard("spark_ball", life, desc, 5);
    if (!piece) return nullptr;
    SizeTo(*piece, width, height, EaseSqrt);
    PivotTo(*piece, 0, slide, EaseSqrt);
    Fade(*piece, 0.1f, 0.8f);
    piece->depth_test = false;
    return piece;
}

std::shared_ptr<CBillboard> SpawnSparkStreakFlipped(const Vec3& position, uint32_t colour, float width,
                                                    float height, float rotation, float pivot_height,
                                                    double life) {
    BillboardDesc desc = Desc(position, width, height, colour);
    desc.pivot[1] = pivot_height;
    desc.rotation = rotation;
    // The v ends are swapped, 1 to 0 rather than 0 to 1, which turns the texture upside down.
    desc.uv[1] = 1;
    desc.uv[2] = 0.25f;
    desc.uv[3] = 0;
    auto piece = AddBillboard("spark_ball", life, desc, 5);
    if (!piece) return nullptr;
    // Unlike `SpawnSparkStreak` this one shrinks, to 40 % of its size, while the pivot height
    // moves from `pivot_height` to a fixed 0.4.
    SizeTo(*piece, 0.4f * width, 0.4f * height, EaseSqrt);
    PivotTo(*piece, 0, 0.4f, EaseSquare);
    Fade(*piece, 0.2f, 0.9f);
    piece->depth_test = false;
    return piece;
}

std::shared_ptr<CPrimitive> SpawnGlowStreak(const Vec3& start, uint32_t colour, float width, float height,
                                            const Vec3& direction, float distance, double life) {
    // The direction goes in as the quad's up vector, which stretches the glow along its path once
    // `face_camera` is set below.
    auto piece =
        AddPrimitive("ball_03", life, Desc(start, 0.7f * width, 0.7f * height, colour), 2, false, direction);
    if (!piece) return nullptr;
    SizeTo(*piece, width, height, EaseSqrt);
    // `direction` should have unit length, as it is not normalised here: a length of 2 with
    // distance 3 would carry the glow 6 units.
    PositionTo(*piece, start + direction * distance, EaseSqrt);
    Fade(*piece, 0.1f, 0.8f);
    piece->face_camera = true;
    return piece;
}

bool SpawnSkillRing(const Vec3& position, double life, float start_size, float end_size, uint32_t colour,
                    int32_t layer, bool depth_test) {
    auto piece = AddPrimitive("circle_18", life, Desc(position, start_size, start_size, colour), layer);
    if (piece) {
        SizeTo(*piece, end_size, end_size, EaseLinear);
        piece->depth_test = depth_test;
        Fade(*piece, 0.0f, 0.7f);
    }
    // True is returned even when the ring was refused, so the result says nothing about whether a
    // piece exists.
    return true;
}

std::shared_ptr<CBillboard> SpawnSmokePuff(const Vec3& position, uint32_t colour, float size,
                                           const Vec3* velocity) {
    // Both draws come before the piece is offered, so a refused puff uses up as many random
    // numbers as an accepted one. A draw of 0.5 with size 2 gives s = 1, growing to 2.
    const float s = (0.4f + 0.2f * EffectRandomFloat()) * size;
    const double life = 0.7 + 0.2 * EffectRandomUnit();
    auto piece = AddBillboard("smoke", life, Desc(position, s, s, colour), 2);
    if (!piece) return nullptr;
    if (velocity) Drift(*piece, *velocity);
    SizeTo(*piece, 2 * s, 2 * s, EaseLinear);
    Fade(*piece, 0.15f, 0.7f);
    return piece;
}

bool SpawnSmokePuffPair(const Vec3& position, uint32_t colour, float size, const Vec3* velocity,
                        double start_time) {
    // The first puff makes its own two draws here, before the three below; swapping the puffs
    // would change the picture for a given seed.
    if (auto first = SpawnSmokePuff(position + Vec3{0, 0.25f * size, 0}, colour, size, velocity))
        first->time = start_time;
    const float theta = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
    const float k = 0.7f - 0.2f * EffectRandomFloat();
    const float m = 0.5f + 0.2f * EffectRandomFloat();
    // Places the second puff on a circle around the first at the same height. For size 2, an angle
    // of 0 and k = 0.6 the offset is (1.2, 0.5, 0).
    const Vec3 beside{k * size * std::cos(theta), 0.25f * size, k * size * std::sin(theta)};
    if (auto second = SpawnSmokePuff(position + beside, colour, m * size, velocity))
        second->time = start_time;
    return true;
}

bool SpawnSmokeCloud(const Vec3& position, uint32_t colour, float size, const Vec3* drift, double start_time,
                     double speed) {
    // One shared random angle turns the whole trio, so clouds differ while their three puffs stay
    // evenly spread.
    const float phi = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
    for (int i = 0; i < 3; ++i) {
        const float s = (0.4f + 0.2f * EffectRandomFloat()) * size;
        const float rho = (2.0f * ::platform::d3d::kPi) * EffectRandomFloat();
        // `speed` divides the life and must not be 0; the velocities are left as they are. A draw
        // of 0.5 at speed 2 gives (0.8 + 0.2) / 2 = 0.5.
        const double life = (0.8 + 0.4 * EffectRandomUnit()) / speed;
        BillboardDesc desc = Desc(position, s, s, colour);
        desc.rotation = rho;
        auto piece = AddBillboard("smoke_00", life, desc, 2);
        const float theta = static_cast<float>(i) * (2.0f * ::platform::d3d::kPi) / 3.0f + phi;
        const float k = 1.5f + EffectRandomFloat();
        Vec3 v{k * size * std::cos(theta), 0, k * size * std::sin(theta)};
        if (drift) v = v + *drift;
        const float rise = 3.0f * EffectRandomFloat() * size;
        // Maps a draw from 0 to 1 onto a turn between -45 and +45 degrees, so puffs rotate either
        // way.
        const float turn = platform::d3d::kPi / 2 * EffectRandomFloat() - platform::d3d::kPi / 4;
        // The test waits until the last draw of the round, so a refused puff does not shift the
        // random sequence for whatever spawns next.
        if (!piece) continue;
        Ballistic(*piece, v, Vec3{0, rise, 0}, EaseLinear);
        SizeTo(*piece, 2.4f * s, 2.4f * s, EaseLinear);
        RotationTo(*piece, rho + turn, EaseLinear);
        Fade(*piece, 0.2f, 0.7f);
        // Clears the alpha the piece holds right now, in keeping with a fade-in that only
        // completes at 0.2 of the life.
        piece->current.colour &= 0x00FFFFFFu;
        piece->depth_test = false;
        piece->time = start_time;
    }
    return true;
}
