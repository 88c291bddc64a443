/*
 * Loads one picture and draws it as ten stacked or trailing copies in screen pixels. The
 * constructor picks the picture and the sounds and, for number 10, has SetupFlyThrough fill the
 * keyframe track. Update then moves trail[0] and flash along that track, steps the streak planes
 * and shifts older positions down the trail. Draw reads that state and changes none of it: planes
 * first, then the copies from oldest to newest. Without a track, Update never ends the effect and
 * the copies stay on one spot.
 */
#include "effects/classes/cut_in.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/basic/spawn_pieces.h"
#include "effects/classes/class_conventions.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_view.h"
#include "graphics/d3d_texture.h"
#include "olib/file_ids.h"

namespace efEffect {

namespace ec = effect_classes;
namespace d3d = platform::d3d;
using ec::Vec3;

namespace cut_in_local {

d3d::Viewport CurrentViewport() {
    d3d::Viewport vp;
    // A failed query gives an empty viewport, which makes the layout scale 0 instead of leaving it
    // to unset memory.
    if (EffectDevice().GetViewport(&vp) != S_OK) vp = {};
    return vp;
}

// The smaller of the screen's width ÷ 1280 and height ÷ 720.
float ScreenLayoutScale() {
    const d3d::Viewport vp = CurrentViewport();
    // Taking the smaller ratio keeps the layout inside both dimensions: 1024 by 768 gives min(0.8,
    // 1.07) = 0.8.
    return std::min(static_cast<float>(vp.width) / 1280.0f, static_cast<float>(vp.height) / 720.0f);
}

// The picture through "bmp\%s" (png, else jpg); null when it does not load.
TextureRef LoadPicture(EffectResourceCache& holder, const std::string& name) {
    if (name.empty() || !g_data_file_table) return {};
    // The resolver's buffers rotate: keep our own copy at once.
    const std::string path = GetDataPathA(g_data_file_table, 18, name.c_str());
    D3DTexture* made = nullptr;
    if (D3DTexture::NewFromFile(path.c_str(), 0, 0, ChooseEffectTextureFormat(path.c_str()),
                                d3d::Pool::Managed, &made) != S_OK ||
        !made)
        return {};
    // The holder takes over the reference that creation returned, and the caller gets a second one
    // to the same texture. CCutIn drops its own first and clears the holder last.
    holder.AddTexture(TextureRef::Adopt(made));
    return TextureRef::Share(made);
}

std::unique_ptr<C2DPlane> StreakPlane(const d3d::Viewport& vp, float l, float rotation, int j) {
    BillboardDesc desc = spawn::Desc({static_cast<float>(vp.x) + static_cast<float>(vp.width) / 2,
                                      static_cast<float>(vp.y) + static_cast<float>(vp.height) / 2, 5},
                                     0.6f * l, 0.6f * l, j == 0 ? 0xC8FFFFFFu : 0x64FFFFFFu);
    desc.rotation = rotation;
    desc.uv[2] = j == 0 ? 2.0f : 1.5f;
    // The life equals the three moving segments of the track, 0.267 + 0.6 + 0.267 s, so a change
    // to those durations has to be repeated here and for the streak in SetupFlyThrough.
    auto plane = std::make_unique<C2DPlane>(1.1333333333333333, desc, 5);
    LoadEffectTexture(plane->texture, "cutin");
    spawn::Fade(*plane, j == 0 ? 0.25f : 0.5f, 0.75f);
    const float v = j == 0 ? 1.0f : 1.5f;
    // Both v coordinates move at the same speed, so the texture scrolls without stretching. It
    // soon leaves the 0 to 1 range, which is why Draw sets wrap addressing.
    const float scroll[4] = {0, v, 0, v};
    plane->SetChannel(CBillboard::kUv, TweenVec4Velocity, EaseSquare, scroll, nullptr);
    if (j == 1) plane->time = 0.1;
    return plane;
}

}  // namespace cut_in_local

namespace ci = cut_in_local;

// A negative letter picks the plain "cut" names and 0 to 25 the "cutin" names: 123 with letter 2
// gives "effect\cutin123c". The empty name for other letters makes LoadPicture return null.
std::string CCutIn::PictureName(int32_t number, int32_t letter) {
    char name[48];
    if (letter < 0) {
        std::snprintf(name, sizeof name, number < 1000 ? "effect\\cut%03d" : "effect\\cut%04d", number);
    } else if (letter <= 25) {
        const char c = static_cast<char>('a' + letter);
        const char* pattern = number < 100    ? "effect\\cutin%02d%c"
                              : number < 1000 ? "effect\\cutin%03d%c"
                                              : "effect\\cutin%04d%c";
        std::snprintf(name, sizeof name, pattern, number, c);
    } else {
        return {};
    }
    return name;
}

CCutIn::CCutIn(int32_t number, int32_t letter, float master_alpha_, const Vec3* offset,
               const d3d::Vector2* scale_, bool mirrored_, bool alternate_sound)
    : CEffect(8, kGroupWorld, 1, 0.0, ec::kListPushBack),
      layout_scale(ci::ScreenLayoutScale()),
      master_alpha(master_alpha_),
      mirrored(mirrored_),
      scale(*scale_) {
    picture = ci::LoadPicture(holder, PictureName(number, letter));
    if (number == 10) {
        offset_x = 50;
        offset_y = 190;
        // The track replaces both the offset and the scale passed in, so for number 10 those
        // arguments have no effect.
        SetupFlyThrough({1, -3, 0}, {3, -1, 0});
    } else {
        for (Vec3& p : trail) p = *offset;
    }
    if (alternate_sound) {
        ec::PlayEach({"ef70z2"});
        ec::PlayEach({"ef906", "ef907"}, 0.9);
    } else {
        ec::PlayEach({"ef720"});
    }
}

CCutIn::~CCutIn() {
    for (auto& plane : planes) plane.reset();
    segments.clear();
    picture.reset();
    holder.Clear();
}

void CCutIn::Create(int32_t number, int32_t letter, float s, int32_t mirror_source, bool alternate_sound) {
    // The flag must stay set until construction is over, because the constructor can itself spawn
    // a further piece, the streak in SetupFlyThrough.
    InterfaceEffectFlag = true;
    // A letter outside a to z (the requests carry any integer) shows no picture.
    if (letter < 0 || letter > 25) letter = 26;
    const Vec3 offset{0, 0, 0};
    const d3d::Vector2 scale_pair{s, s};
    NewEffect<CCutIn>(number, letter, 1.0f, &offset, &scale_pair, mirror_source < 0, alternate_sound);
    InterfaceEffectFlag = false;
}

void CCutIn::SetupFlyThrough(const Vec3& a, const Vec3& b) {
    const d3d::Viewport vp = ci::CurrentViewport();
    const float l = std::sqrt(static_cast<float>(vp.width) * static_cast<float>(vp.width) +
                              static_cast<float>(vp.height) * static_cast<float>(vp.height));
    Vec3 na, nb;
    d3d::Vec3Normalize(&na, a);
    d3d::Vec3Normalize(&nb, b);
    // The first three segments run from key i to key i + 1. The one without an easing must come
    // last, since it holds its own key and has none after it. The durations add up to 1.8 s.
    segments = {{0.26666666666666666, EaseSqrt},
                {0.6, EaseLinear},
                {0.26666666666666666, EaseSquare},
                {kTrailCount * kTrailPeriod, nullptr}};
    // At 1280 by 720 l is about 1469, so the picture enters from about (−929, 2787), crosses from
    // (−13, 38) to (13, −38) and leaves toward (2787, −929), as offsets from its resting place
    // with y downward.
    key_positions = {na * (-2 * l), na * -40.0f, na * 40.0f, nb * (2 * l)};
    key_flashes = {0, 0, 0, 1};
    for (Vec3& p : trail) p = key_positions[0];
    scale = {1, 1};
    const float turn = std::atan2(nb.y, nb.x);
    for (int j = 0; j < 2; ++j) planes[j] = ci::StreakPlane(vp, l, turn + ec::kPi / 2, j);
    BillboardDesc desc = spawn::Desc({static_cast<float>(vp.x) + static_cast<float>(vp.width) / 2,
                                      static_cast<float>(vp.y) + static_cast<float>(vp.height) / 2, 0},
                                     0.6f * l, 0.6f * l, 0x80FFFFFFu);
    desc.rotation = turn + ec::kPi;
    desc.uv[0] = 0.1f;
    desc.uv[1] = 0.6f;
    desc.uv[2] = 0.4f;
    desc.uv[3] = 1.4f;
    if (auto streak = spawn::AddPiece("effect06", std::make_shared<C2DPlane>(1.1333333333333333, desc, 5)))
        spawn::Fade(*streak, 0.25f, 0.75f);
}

bool CCutIn::Update(double dt) {
    const double t = time, t0 = time - dt;
    double start = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& segment = segments[i];
        if (!segment.ease) {
            if (t >= start + segment.duration) return false;
            trail[0] = key_positions[i];
            flash = key_flashes[i];
            break;
        }
        if (start + segment.duration > t) {
            // At t = 0.5 the first segment has been passed, start is 0.267 and u is 0.39. The
            // easing bends only the position; the flash follows u itself, so at t = 1.0 it is 0.5.
            const double u = (t - start) / segment.duration;
            trail[0] = key_positions[i] + (key_positions[i + 1] - key_positions[i]) * segment.ease(u);
            flash = key_flashes[i] + (key_flashes[i + 1] - key_flashes[i]) * static_cast<float>(u);
            break;
        }
        start += segment.duration;
    }
    // The cut-in owns these planes and they are in no effect list, so their clocks advance here.
    // One that reports its end is freed at once.
    for (auto& plane : planes) {
        if (!plane) continue;
        plane->time += dt;
        if (plane->time >= 0 && !plane->Update(dt)) plane.reset();
    }
    // More shifts than copies leave every copy on the current position.
    const int64_t shifts = std::min<int64_t>(
        static_cast<int64_t>(std::floor(t / kTrailPeriod) - std::floor(t0 / kTrailPeriod)), kTrailCount);
    // Copying from the old end forward keeps each position until it has been passed on; the other
    // direction would smear trail[0] over all ten. A step from 0.12 to 0.21 s crosses two periods
    // and shifts twice.
    for (int64_t n = 0; n < shifts; ++n)
        for (int32_t j = kTrailCount - 2; j >= 0; --j) trail[j + 1] = trail[j];
    return true;
}

bool CCutIn::Draw() {
    // Returning true keeps the effect alive. This test comes before the planes, so they are not
    // drawn either when there is no picture.
    if (master_alpha == 0 || !picture) return true;
    const d3d::Viewport vp = ci::CurrentViewport();
    TextureStageStateGuard colour_op(d3d::tss::kColorOp, d3d::top::kModulate);
    RenderStateGuard blending(d3d::rs::kAlphaBlendEnable, 1);
    RenderStateGuard source(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    RenderStateGuard destination(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    RenderStateGuard depth(d3d::rs::kZEnable, 0);
    RenderStateGuard depth_writes(d3d::rs::kZWriteEnable, 0);
    for (auto& plane : planes) {
        if (!plane || plane->time < 0) continue;
        SamplerStateGuard wrap_u(d3d::ss::kAddressU, d3d::address::kWrap);
        SamplerStateGuard wrap_v(d3d::ss::kAddressV, d3d::address::kWrap);
        // Planes are additive. The guard ends with each pass of the loop, which puts back the
        // ordinary blend that the trail needs.
        RenderStateGuard add(d3d::rs::kDestBlend, d3d::blend::kOne);
        plane->DrawImmediate();
    }
    DrawTrail(static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y), static_cast<float>(vp.width) / 2,
              static_cast<float>(vp.height) / 2);
    return true;
}

void CCutIn::DrawTrail(int32_t x, int32_t y, float centre_x, float centre_y) const {
    const float w = static_cast<float>(picture->image_width), h = static_cast<float>(picture->image_height);
    if (w == 0 || h == 0) return;
    // A mirrored picture has a negative width: its destination runs right to left over
    // the whole source, so it shows reversed.
    const float aspect = (mirrored ? -w : w) / h;
    // The picture stays full until the flash reaches 0.5, then fades: 0.75 gives 0.5 and 1 gives
    // 0. The alpha built from this serves both passes below, so nothing of the trail shows during
    // the final hold.
    const float fade = flash < 0.5f ? 1.0f : 2 - 2 * flash;
    const int32_t dx =
        static_cast<int32_t>(layout_scale * scale.x * offset_x + centre_x + static_cast<float>(x));
    const int32_t dy =
        static_cast<int32_t>(layout_scale * scale.y * offset_y + centre_y + static_cast<float>(y));
    const d3d::Rect source{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    for (int32_t j = kTrailCount - 1; j >= 0; --j) {
        const float half_w = 512 * layout_scale * scale.x * aspect;
        // At scale 1 the picture is 1024 layout units high whatever its pixel size, and its width
        // follows the aspect.
        const float half_h = 512 * layout_scale * scale.y;
        const Vec3& c = trail[j];
        const d3d::Rect dest{static_cast<int32_t>(c.x - half_w) + dx, static_cast<int32_t>(c.y - half_h) + dy,
                             static_cast<int32_t>(c.x + half_w) + dx,
                             static_cast<int32_t>(c.y + half_h) + dy};
        // With no fade the alphas are 255 for the newest copy, 91 for the next (0.9 × 0.4) and 10
        // for the oldest. The newest is drawn last and so lies on top.
        const float copy = static_cast<float>(kTrailCount - j) / kTrailCount;
        const uint32_t alpha = static_cast<uint32_t>(
            std::clamp(fade * master_alpha * copy * (j != 0 ? 0.4f : 1.0f) * 255, 0.0f, 255.0f));
        D3DTexture::DrawRect(picture.get(), dest, &source, alpha << 24 | 0xFFFFFFu, 0);
        if (flash > 0) {
            TextureStageStateGuard brighter(d3d::tss::kColorOp, d3d::top::kModulate4x);
            RenderStateGuard add(d3d::rs::kDestBlend, d3d::blend::kOne);
            const uint32_t white = static_cast<uint32_t>(std::clamp(flash * 255, 0.0f, 255.0f));
            D3DTexture::DrawRect(picture.get(), dest, &source, alpha << 24 | white * 0x10101u, 0);
        }
    }
}

}  // namespace efEffect
