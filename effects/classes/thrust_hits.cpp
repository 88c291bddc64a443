/*
 * Builds thrust impacts from short-lived rings, sparks, cones and tubes. Free functions choose the
 * mix and its sounds, and effect classes release pieces as their clocks pass set moments and
 * periods. CHitThrust3 holds the main timeline and spawns models aligned to the thrust, which then
 * play out by themselves; CHitThrust2 reuses it. CIceNeedle2 ticks out a row of crystals in the
 * same manner, while CFlareBurst draws nothing and supplies a screen rectangle.
 */
#include "effects/classes/thrust_hits.h"

#include <algorithm>
#include <cmath>

#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/model_pieces.h"
#include "effects/classes/upper_hits.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/ice_crystals.h"
#include "effects/elements/ice_needles.h"
#include "effects/runtime/effect_sound.h"
#include "effects/thunder/side_bolts.h"

namespace effect_classes {

// Colour 0 stands for white. For size 1, s is 0.35 and m runs from 2.4 to 3.9, giving streaks
// about 0.84 to 1.37 long and 0.2% to 2% of that wide. Random start delays of up to 0.2 s keep the
// 24 streaks from flashing as one.
int32_t SpawnRadialSparks(const Vec3& p, uint32_t colour, float size) {
    const float s = 0.35f * size;
    const uint32_t rgb = colour == 0 ? 0xFFFFFFu : colour;
    for (int i = 0; i < 24; ++i) {
        const double life = R01() * 0.1 + 0.4;
        const float m = (U(0, 1) * 0.99999988f + 1.6f) * 1.5f;
        const float rho = U(0, 1) * kTwoPi;
        const float l = s * m;
        const float w = (U(0, 1) * 0.018f + 0.002f) * l;
        const uint32_t alpha = 160 + xorshift128_next() % 80;
        const float pivot = U(0, 1) * 0.5f + 2.7f;
        if (auto streak = SpawnSparkStreak(p, WithAlpha(rgb, alpha), life, w, l, rho, pivot))
            Delay(*streak, R01() * 0.2);
    }
    return 0;
}

// Variant 0 is the red form. The thrust waits through its negative clock and the sounds through
// their own argument, so both need the same delay to stay together.
void SpawnHitThrust3(const Vec3& position, Vec3 direction, float size, double delay) {
    auto thrust = NewEffect<efEffect::CHitThrust3>(position, direction, uint8_t{0}, 0.5f * size);
    thrust->time = -delay;
    for (const char* name : {"ef704", "ef044"}) PlayEffectSE(name, 100, delay);
}

// The angle turns from +z towards +x: 0 gives (0, 0, 1) and π/2 gives (1, 0, 0). The length is 1,
// and CHitThrust3 multiplies this vector by distances.
void SpawnHitThrust3Toward(const Vec3& position, float size, float angle) {
    SpawnHitThrust3(position, {std::sin(angle), 0, std::cos(angle)}, size, 0);
}

void SpawnThrustImpact(const Vec3& position, Vec3 direction, float size) {
    SpawnPrimitiveMoving("circle_11", position, 0.4, 2 * size, 0x646464C8u, &direction);
    if (auto second = SpawnPrimitiveMoving("circle_11", position, 0.4, 2 * size, 0x646464C8u, &direction))
        Delay(*second, 0.08);
    SpawnPrimitiveMoving("circle_04", position, 0.4, 4 * size, 0x64FFFFFFu, &direction);
    SpawnRadialSparks(position, 0, size);
    NewEffect<efEffect::CHitThrust3>(position, direction, uint8_t{1}, 0.5f * size);
    for (const char* name : {"ef704", "ef933", "ef061", "ef806"}) PlayEffectSE(name, 100, 0);
}

void SpawnThrustImpactToward(const Vec3& position, float size, float angle) {
    SpawnThrustImpact(position, {std::sin(angle), 0, std::cos(angle)}, size);
}

void SpawnThrustImpactThunder(const Vec3& position, float size, float angle) {
    EffectRequest request;
    request.id = 0;
    request.position = position;
    request.rotation[0] = angle;
    request.power = 0.3f * size;
    request.param1 = 2 * size;
    request.param2 = 0;
    SpawnThunderStrike(request, true);
    SpawnThrustImpact(position, {std::sin(angle), 0, std::cos(angle)}, size);
}

int32_t SpawnThrustHitSparks(const EffectRequest& request) {
    SpawnRadialSparks(request.position, 0, request.power);
    for (const char* name : {"ef061", "sb006"}) PlayEffectSE(name, 100, 0);
    return 0;
}

// Only the CHitThrust2 is returned; shards and sparks run on by themselves. Its constructor plays
// two sounds of its own on top of the four started here and in SpawnThrustHitSparks.
std::shared_ptr<CEffect> SpawnIceThrustHit(const EffectRequest& request) {
    SpawnBurstShards(request.position, request.power, "ice_01", false);
    for (const char* name : {"ef703", "ef095"}) PlayEffectSE(name, 100, 0);
    SpawnThrustHitSparks(request);
    return NewEffect<efEffect::CHitThrust2>(request.position, Vec3{request.angle(), 0, 0}, uint8_t{1},
                                            0.5f * request.power);
}

}  // namespace effect_classes

namespace efEffect {

namespace ec = effect_classes;

// The travelling cones take their gradient's base colour from travel_base_rgb and the other pieces
// from variant, so a derived class can recolour those cones alone.
CHitThrust3::CHitThrust3(const ec::Vec3& at, const ec::Vec3& d, uint8_t variant_, float size_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(at),
      direction(d),
      size(size_),
      variant(variant_),
      travel_base_rgb(variant_ == 0 ? 0xFF6446u : 0x1E91FFu) {
    for (const char* name : {"ball_02", "explo_00", "circle_11", "effect06", "effect09"})
        holder.PreloadTexture(name);
}

CHitThrust3::~CHitThrust3() {
    holder.Clear();
}

// Three spawners share one clock: a pair of cones at 0.005 s, travelling cones every 0.045 s, and
// tubes with rings every 0.035 s. A model that cannot be built ends the whole effect, not just its
// own piece.
bool CHitThrust3::Update(double dt) {
    const bool red = variant == 0;
    const float z = size;
    const ec::Vec3& p = position;
    const ec::Vec3& d = direction;
    if (ec::Passes(time, dt, 0.005)) {
        for (int i = 0; i < 2; ++i) {
            ec::CylinderCard card;
            card.life = 0.3;
            card.position = p - d * 2.25f;
            card.scale = {0, 3, 0};
            card.colour_a = card.colour_b = red ? 0xFFFF6446u : 0xFF87CDEBu;
            card.uv[1] = 0.01f;
            card.uv[2] = 2;
            card.slices = 16;
            card.top_radius = 0.1f;
            card.bottom_radius = 1.4f;
            auto cone = ec::NewCylinderModel(card);
            if (!cone) return false;
            ec::ModelScaleTo(*cone, {2 * z, 3, 2 * z}, EaseSqrt);
            const float turn = (i == 0 ? 1.0f : -1.0f) * (ec::U(0, 1) * ec::kPi / 4);
            cone->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
            ec::ModelFade(*cone, 0.3f, 0.4f);
            ec::ModelGradient(*cone, 0xFFFFFFu, red ? 0xC83232u : 0x3232C8u);
            ec::SetModelStartAlphas(*cone, 100, 100);
            ec::AlignModel(*cone, d);
        }
    }
    for (int64_t n = ec::Ticks(time, dt, 0.045); n > 0; --n) {
        // At 0.175 s k is 0.5: the cone sits 1.5 × z along the direction and opens to 2 × z ×
        // √0.5, about 1.41 × z. Later cones are further out and narrower. The cap at 1 keeps f
        // from going negative, where the square root would give no number.
        const float k = std::min(1.0f, static_cast<float>(time / 0.35));
        const float f = 1 - k;
        ec::CylinderCard card;
        card.life = 0.225;
        card.position = p + d * (3 * z * k);
        card.scale = {0, 2, 0};
        card.rotation = ec::U(0, 1) * ec::kTwoPi;
        card.colour_a = card.colour_b = red ? 0x00C86432u : 0x006464C8u;
        card.uv[1] = 0.01f;
        card.uv[2] = 6;
        card.slices = 20;
        card.top_radius = 0.4f;
        card.bottom_radius = 1.0f;
        auto cone = ec::NewCylinderModel(card);
        if (!cone) return false;
        const float width = 2 * z * std::sqrt(f);
        ec::ModelScaleTo(*cone, {width, 2, width}, EaseSqrt);
        ec::ModelFade(*cone, 0.35f, 0.4f);
        ec::ModelGradient(*cone, 0xFFFFFFu, travel_base_rgb);
        ec::SetModelStartAlphas(*cone, 150, 100);
        ec::AlignModel(*cone, d);
    }
    // The cap of four stops the tubes well before the effect ends. The count rises with each tube,
    // even when its flat ring could not be made.
    for (int64_t n = ec::Ticks(time, dt, 0.035); n > 0 && rings < 4; --n) {
        ec::CylinderCard card;
        card.life = 0.2;
        card.position = p;
        card.scale = {z, 0, z};
        card.rotation = ec::U(0, 1) * ec::kTwoPi;
        card.colour_a = card.colour_b = red ? 0xFFFF6446u : 0xFF87CDEBu;
        card.uv[1] = 0.01f;
        card.uv[2] = 3;
        card.uv[3] = 0.8f;
        card.slices = 16;
        card.texture = "effect01";
        auto tube = ec::NewCylinderModel(card);
        if (!tube) return false;
        // The tube starts z wide with no height and ends 6 × z long with no width, so it shoots
        // out as a thinning line.
        ec::ModelScaleTo(*tube, {0, 6 * z, 0}, EaseSqrt);
        const float uv_to[4] = {0, 0, 1, 1};
        tube->SetChannel(CEffectModel::kUv, TweenVec4Lerp, EaseSqrt, uv_to, nullptr);
        ec::ModelFade(*tube, 0.3f, 0.6f);
        const uint32_t tube_rgb = red ? 0xC85032u : 0x87CDEBu;
        ec::ModelGradient(*tube, tube_rgb, tube_rgb);
        ec::SetModelStartAlphas(*tube, 50, 100);
        ec::AlignModel(*tube, d);
        if (auto ring = spawn::AddPrimitive(
                "circle_11", 0.4, spawn::Desc(p, 0, 0, red ? 0x64C89664u : 0x646464C8u), 5, true, d)) {
            spawn::SizeTo(*ring, 1.3f * z, 1.3f * z, EaseSqrt);
            spawn::Fade(*ring, 0.2f, 0.3f);
        }
        ++rings;
    }
    return time < 0.35;
}

// The base constructor has already chosen a colour from the variant, so this assignment must
// follow it. The sounds start on construction; setting the clock back afterwards does not delay
// them.
CHitThrust2::CHitThrust2(const ec::Vec3& at, const ec::Vec3& d, uint8_t variant_, float size_)
    : CHitThrust3(at, d, variant_, size_) {
    travel_base_rgb = 0x1E91FFu;
    for (const char* name : {"ef704", "ef933"}) PlayEffectSE(name, 100, 0);
}

CIceNeedle2::CIceNeedle2(const ec::Vec3& at, const ec::Vec3& d, int32_t count_, float size_)
    : CEffect(5, kGroupWorld, 1, 0.0, ec::kListAdd), position(at), direction(d), size(size_), count(count_) {
    for (const char* name : {"ice_00", "cross_00", "wind_00"}) holder.PreloadTexture(name);
}

CIceNeedle2::~CIceNeedle2() {
    holder.Clear();
}

// Places lie 1.5 × z apart for a direction of length 1, so 3 apart for size 2. The made counter
// goes up even when a crystal or glow failed, which keeps the row's spacing.
bool CIceNeedle2::Update(double dt) {
    const float z = size;
    static const ec::Vec3 kUp{0, 1, 0};
    int32_t in_update = 0;
    for (int64_t n = ec::Ticks(time, dt, needle_period); n > 0 && made < count; --n, ++in_update) {
        const auto i = static_cast<float>(made);
        const ec::Vec3 q = position + direction * (1.5f * z * i) + ec::Vec3{0, 0.3f, 0};
        for (int k = 0; k < 2; ++k) {
            IceCrystalSpec spec;
            spec.position = q;
            spec.width = z;
            spec.length = 3 * z;
            spec.life = needle_life;
            spec.axis = &kUp;
            // The cast drops the fraction: size 1.2 gives 2, and a size under 0.5 gives 0.
            spec.shatter_radius = static_cast<int32_t>(2 * z);
            spec.scale_ease = EaseSqrtFirstQuarter;
            spec.end = IceNeedleShatterHook;
            auto needle = MakeIceCrystal(spec);
            if (!needle) continue;
            const float one = 1;
            needle->SetChannel(CEffectModel::kAlpha, TweenScalarLerp, EaseOne, &one, nullptr);
            // Gives the crystal the age it would have had if made exactly at needle_period × made,
            // which evens out long updates. With a period of 0.1 s, made = 2 and a clock of 0.23
            // s, it starts 0.03 s old.
            needle->time = time - needle_period * made;
        }
        for (const uint32_t colour : {0xA0643296u, 0xA06464C8u}) {
            auto glow =
                spawn::AddBillboard("ball_02", needle_life, spawn::Desc(q, 1.4f * z, 1.4f * z, colour), 5);
            if (!glow) continue;
            spawn::Fade(*glow, 0.1f, 0.9f);
            glow->depth_test = false;
        }
        for (int k = 0; k < 2; ++k) {
            const float r = 2.8f * z * (ec::U(0, 1) * 0.4f + 0.8f);
            SpawnWindSwirl(q, 0x64FFFFFFu, 0.5, 0.4f * r, r, 2);
            SpawnWindSwirl(q, 0x64FFFFFFu, 0.5, 0.2f * r, 0.7f * r, 2);
            // Rings from places made in the same update still open 0.08 s apart, because in_update
            // restarts at 0 with each call.
            if (auto ring = SpawnPrimitiveMoving("circle_04", q, 0.4, 1.2f * r, 0x3CFFFFFFu, nullptr))
                ec::Delay(*ring, 0.08 * in_update);
        }
        PlayEffectSE("ef051", 100, 0);
        ++made;
    }
    if (time >= needle_life)
        for (const char* name : {"ef095", "ef376"}) PlayEffectSE(name, 100, 0);
    // The last place is due at (count − 1) × needle_period and then needs its full life; a count
    // of 1 leaves needle_life alone.
    return time < (count - 1) * needle_period + needle_life;
}

// The sign of side picks which way the pivot shifts the box: 1 gives −0.6 and −1 gives 0.6.
CFlareBurst::CFlareBurst(const ec::Vec3& at, float side, float s, double life, double start_time)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, start_time, 0) {
    BillboardDesc desc = spawn::Desc(at, 1.4f * s, 1.2f * s, 0xFFFFFFFFu);
    desc.pivot[0] = -0.6f * side;
    hit_area = elements::MakeTracker(life, desc, 5);
}

// Without a tracker the effect ends at its first update; otherwise the tracker's own life decides.
bool CFlareBurst::Update(double dt) {
    if (!hit_area) return false;
    return elements::AdvanceTracker(*hit_area, ec::GatedStep(*this, dt));
}

void CFlareBurst::AppendScreenRects(std::vector<ScreenRect>& rects) {
    if (!hit_area) return;
    ScreenRect rect;
    hit_area->GetScreenRect(&rect);
    rects.push_back(rect);
}

}  // namespace efEffect
