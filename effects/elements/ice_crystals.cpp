/*
 * Builds ice crystals as models that grow, slide their texture and break up through an end
 * callback, and launches them in a burst or singly. MakeIceCrystal sets up the model and hangs the
 * shatter function on it, so whoever asked for the crystal need not follow it further. CGlaciation
 * walks a shared table of directions, one crystal per entry, and gives each the life that remains,
 * so that they all break at the same moment. Its constructor has to fill that table before the
 * first Update reads it.
 */
#include "effects/elements/ice_crystals.h"

#include <cmath>
#include <cstring>

#include "effects/basic/spawn_pieces.h"
#include "effects/elements/aura_particles.h"
#include "effects/elements/element_pieces.h"
#include "effects/elements/flame_effects.h"
#include "effects/elements/sparkle_recipes.h"
#include "effects/runtime/effect_sound.h"
#include "graphics/d3d_texture.h"
#include "olib/float_utils.h"

using namespace spawn;
using elements::kPi;
using elements::kTwoPi;
using elements::r;

namespace {

constexpr uint32_t kIceBlue = 0x6464C8u;

Vec3 ModelPosition(const CEffectModel& model) {
    return {model.position[0], model.position[1], model.position[2]};
}

std::vector<Vec3>& DirectionTable() {
    static std::vector<Vec3> table;
    return table;
}

// Fills the table once; later calls find it filled and return. One vertical entry and rings of 3,
// 6, 9 and 6 make 25, which must stay equal to `kCrystals` because CGlaciation uses its spawn
// counter as the index. The rings run from steep (67.5 degrees) down to level, and so does the
// order in which crystals appear.
void FillDirections() {
    std::vector<Vec3>& t = DirectionTable();
    if (!t.empty()) return;
    t.push_back({0, 1, 0});
    struct Ring {
        int count;
        float first, step, elevation;
    };
    const Ring rings[] = {{3, 0, kTwoPi / 3, 3 * kPi / 8},
                          {6, kPi / 3, kTwoPi / 6, kPi / 4},
                          {9, kPi / 6, kTwoPi / 9, kPi / 8},
                          {6, kPi / 9, kTwoPi / 6, 0}};
    for (const Ring& ring : rings)
        for (int i = 0; i < ring.count; ++i)
            t.push_back(DirectionFromAngles(ring.first + static_cast<float>(i) * ring.step, ring.elevation));
}

}  // namespace

std::shared_ptr<CEffectModel> MakeIceCrystal(const IceCrystalSpec& spec) {
    const ModelDesc desc = elements::MakeModelDesc(spec.position, Vec3{spec.width, 0, spec.width}, 0,
                                                   kIceBlue, kIceBlue, {0, 0, 2, 3});
    auto model = NewEffect<CEffectModel>(spec.life, desc, 5);
    if (!model->model.BuildSphere(3 + elements::LowBit(), 2, 0, kPi)) {
        // NewEffect has already handed the model over to be run, so dropping the local pointer is
        // not enough to get rid of it.
        model->Unregister();
        return nullptr;
    }
    LoadEffectTexture(model->texture, "ice_00");
    // The callback is stored in the model itself. A shared pointer captured there would keep the
    // model alive for ever, so it takes a raw one, which is valid as long as the model that owns
    // the callback. Radius and end function are copied because `spec` belongs to the caller.
    CEffectModel* raw = model.get();
    const int32_t radius = spec.shatter_radius;
    auto* end = spec.end ? spec.end : IceCrystalShatter;
    model->end_function = [raw, radius, end] { return end(*raw, radius); };
    model->model.SetAlphaGradient(255, -240, EaseLinear);
    const float u0 = 0.1f * r();
    const float v0 = 0.1f + 0.2f * r();
    // Only the first corner moves, from 0, 0 to u0, v0; the far corner stays at 2, 3, so the
    // texture shrinks slightly as it slides.
    const float slide[4] = {u0, v0, 2, 3};
    model->SetChannel(CEffectModel::kUv, TweenVec4Lerp, EaseLinear, slide, nullptr);
    if (spec.axis) {
        model->align_axis = true;
        // The axis is copied by value, which lets callers pass the address of a local variable.
        model->axis = *spec.axis;
    }
    const float full[3] = {spec.width, spec.length, spec.width};
    model->SetChannel(CEffectModel::kScale, TweenVec3Lerp, spec.scale_ease, full, nullptr);
    return model;
}

std::string ShatterTextureName(const CEffectModel& model) {
    if (!model.texture) return {};
    // The folder goes first, so a dot in a folder name cannot cut the name short. Only the last
    // extension is removed: "a.b.png" gives "a.b".
    std::string name = FileNamePart(model.texture->path.c_str());
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    if (name.size() > 511) name.resize(511);
    return name;
}

void ShatterCrystalMesh(CEffectModel& model) {
    const std::string name = ShatterTextureName(model);
    // Turns the current texture window into a scale and an offset, so the triangles show the ice
    // as it stood at the end of the slide. A window of 0.05, 0.2, 2, 3 gives scales 1.95 and 2.8
    // and offset 0.05, 0.2.
    platform::d3d::Matrix uv_matrix = platform::d3d::Matrix::Identity();
    uv_matrix.m[0][0] = model.uv[2] - model.uv[0];
    uv_matrix.m[1][1] = model.uv[3] - model.uv[1];
    uv_matrix.m[2][2] = 0;
    uv_matrix.m[3][0] = model.uv[0];
    uv_matrix.m[3][1] = model.uv[1];
    platform::d3d::Matrix world;
    model.WorldMatrix(&world);
    model.model.Shatter(name.c_str(), model.category, &world, &uv_matrix, 1.0, 13.0f);
}

void SpawnShatterStreaks(CEffectModel& model, int32_t radius, bool raised) {
    const Vec3 from = ModelPosition(model);
    for (int i = 0; i < 2; ++i) {
        const Vec3 direction = RandomUnitDirection();  // elevation drawn first
        const float d = (0.7f + 0.6f * r()) * static_cast<float>(radius);
        Vec3 to = from + direction * d;
        // The lift equals the distance travelled, so even a streak aimed straight down ends no
        // lower than it began.
        if (raised) to.y += d;
        const uint32_t alpha = 80 + xorshift128_next() % 100;
        const double life = 0.7 + 0.4 * r();
        const float size = 0.6f + 0.6f * r();
        auto streak = SpawnPulseStreak(from, &to, (alpha << 24) | kIceBlue, 0, life, size);
        // The cast also covers a streak that was not made, since a null pointer casts to null.
        if (auto* after = dynamic_cast<CBBAfter*>(streak.get())) after->after_life = life / 3;
    }
}

bool IceCrystalShatter(CEffectModel& model, int32_t shatter_radius) {
    ShatterCrystalMesh(model);
    if (shatter_radius > 0) SpawnShatterStreaks(model, shatter_radius, false);
    return false;
}

const std::vector<Vec3>& GlaciationDirections() {
    return DirectionTable();
}

namespace {

// A glow on layer 5: "ball_02", fade 0.1/0.9, depth off.
void IceGlow(const Vec3& at, float size, uint32_t colour, double life) {
    auto glow = AddBillboard("ball_02", life, Desc(at, size, size, colour), 5);
    if (!glow) return;
    Fade(*glow, 0.1f, 0.9f);
    glow->depth_test = false;
}

}  // namespace

namespace efEffect {

CGlaciation::CGlaciation(const Vec3& position_, float scale_, double life_, double delay)
    : CEffect(5, kGroupWorld, 1, 0.0, 1), life(life_), position(position_), scale(scale_) {
    // Below scale 1 the tracked area grows from nothing to 12 times the scale; from 1 upwards it
    // is a fixed 100 by 100.
    if (scale < 1) {
        BillboardDesc desc = Desc(position, 0, 0, 0xFFFFFFFFu);
        desc.pivot[1] = 1;
        hit_area = elements::MakeTracker(life, desc, 5);
        SizeTo(*hit_area, 12 * scale, 12 * scale, EaseRiseThreeTwentieths);
    } else {
        hit_area = elements::MakeTracker(life, Desc(position, 100, 100, 0xFFFFFFFFu), 5);
    }
    FillDirections();
    for (const char* name : {"ice_00", "cross_00", "wind_00"}) holder.PreloadTexture(name);
    PlayEffectSE("ef376", 100, delay);
    PlayEffectSE("ef051", 100, delay);
    // The clock starts below zero, so it reaches 0 when the delayed sounds are due.
    time = -delay;
}

bool CGlaciation::Update(double dt) {
    if (!hit_area) return false;
    elements::AdvanceTracker(*hit_area, dt);
    const double t = time, p = t - dt;
    // The start of the step is tested, so a long step that begins before 0.6 s still makes its
    // wind.
    if (p < 0.6) {
        const int64_t n = DueCount(t, dt, 0.1);
        for (int64_t i = 0; i < n; ++i) {
            const double wind_life = 0.7 + 0.2 * r();
            const float s = scale * 23.8f * (0.8f + 0.4f * r());
            SpawnWindSwirl(position, 0xC8FFFFFFu, wind_life, 0.4f * s, s, 2);
            SpawnWindSwirl(position, 0xC8FFFFFFu, wind_life, 0.2f * s, 0.7f * s, 2);
        }
    }
    if (crystals_spawned < kCrystals) {
        const int64_t n = DueCount(t, dt, 0.01);
        for (int64_t i = 0; i < n && crystals_spawned < kCrystals; ++i) {
            const Vec3 d = GlaciationDirections()[crystals_spawned];
            const float w = 3 * scale * (0.8f + 0.4f * r());
            // Steeper crystals are longer: at scale 1 a level one measures 12, one at 45 degrees
            // 18 and the vertical one 24.
            const float length = (std::asin(d.y) / (kPi / 2) + 1) * 12 * scale;
            IceCrystalSpec spec;
            spec.position = position;
            spec.width = w;
            spec.length = length;
            // Later crystals live shorter. With a life of 1.3 s, one made at 0.2 s gets 1.1 s and
            // breaks together with the first.
            spec.life = life - t;
            spec.axis = &d;
            // Rounded down: scale 0.5 gives 8, and a scale below 1/17 gives 0, which means no
            // streaks.
            spec.shatter_radius = float_to_i32(std::floor(17 * scale));
            if (MakeIceCrystal(spec)) {
                for (const uint32_t colour : {0xA0643296u, 0xA06464C8u})
                    IceGlow(position + d * (length * std::sqrt(r())), 0.8f * w, colour, life - t);
            }
            const Vec3 dir = RandomUnitDirection();  // elevation drawn first
            const float reach = 8.5f * scale * (1 + 0.5f * r());
            const Vec3 at = position + Vec3{0, 8.5f * scale, 0} + dir * (reach * std::sqrt(r()));
            const double sparkle_life = 1.5 + 0.7 * r();
            const float sparkle_size = (2 + 2 * r()) * scale;
            SpawnHealSparkle(at, 0xFF6464C8u, sparkle_life, sparkle_size, kPi / 4, 0);
            // Counts the direction as used even when no crystal could be built, so the burst moves
            // on and does not try the same one again.
            ++crystals_spawned;
        }
    }
    // True only in the step that crosses `life`, so the breaking sounds play once, together with
    // the end of the crystals.
    if (crystals_spawned == kCrystals && p < life && life <= t)
        for (const char* name : {"ef095", "ef376", "ef806", "ef803"}) PlayEffectSE(name, 100, 0);
    // The same crossing test, 1.9 s later: with a life of 1.3 s the effect ends in the step that
    // passes 3.2 s.
    return !(p < life + 1.9 && life + 1.9 <= t);
}

void CGlaciation::AppendScreenRects(std::vector<ScreenRect>& rects) {
    // The area stops counting when the crystals break, although the effect itself runs on.
    if (time >= life || !hit_area) return;
    ScreenRect rect;
    hit_area->GetScreenRect(&rect);
    rects.push_back(rect);
}

}  // namespace efEffect

std::shared_ptr<efEffect::CGlaciation> LaunchGlaciation(const EffectRequest& request) {
    const Vec3 at{request.position.x, request.position.y, request.position.z - 1.0f};
    return NewEffect<efEffect::CGlaciation>(at, request.power, 1.3, 0.0);
}

// Makes everything in one call, with no effect left to update. The wind, glows, sparkle and sounds
// come even when the model could not be built, so a null result does not mean that nothing was
// shown.
std::shared_ptr<CEffectModel> SpawnIceCrystal(const Vec3& position, float s) {
    const Vec3 up{0, 1, 0};
    IceCrystalSpec spec;
    spec.position = position;
    spec.width = 4 * s;
    spec.length = 24 * s;
    spec.life = 0.8;
    spec.axis = &up;
    spec.shatter_radius = float_to_i32(std::floor(17 * s));
    auto model = MakeIceCrystal(spec);
    for (int i = 0; i < 2; ++i) {
        const double wind_life = 0.7 + 0.2 * EffectRandomUnit();
        const float size = (0.8f + 0.4f * r()) * 7 * s;
        SpawnWindSwirl(position, 0xC8FFFFFFu, wind_life, 0.4f * size, size, 2);
        SpawnWindSwirl(position, 0xC8FFFFFFu, wind_life, 0.2f * size, 0.7f * size, 2);
    }
    // The glows are 1.2 and 0.8 times the crystal's width of 4 * s, and they last as long as the
    // crystal.
    IceGlow(position, 4.8f * s, 0x406464C8u, 0.8);
    for (const uint32_t colour : {0xA0643296u, 0xA03232C8u})
        IceGlow(position + Vec3{0, r() * 24 * s, 0}, 3.2f * s, colour, 0.8);
    const Vec3 at = position + Vec3{0, r() * 24 * s, 0};
    const double sparkle_life = 1.5 + 0.7 * EffectRandomUnit();
    SpawnHealSparkle(at, 0xFF6464C8u, sparkle_life, (4 + 4 * r()) * s, kPi / 4, 0);
    for (const char* name : {"ef376", "ef051", "ef095"}) PlayEffectSE(name, 100, 0);
    return model;
}
