/*
 * Both effects are driven by `time`, which the update methods compare with the stored lengths to
 * report whether the effect goes on. The screen fade derives its alpha anew from `time` on each
 * draw, so nothing accumulates between frames. The field fade has a wait in front of its span and
 * no draw method here.
 */
#include "effects/basic/screen_fade.h"

#include <algorithm>

#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_view.h"
#include "olib/float_utils.h"

namespace efEffect {

namespace d3d = platform::d3d;

CScreenFade::CScreenFade(uint32_t colour_, double duration_, float fade_in_end, float fade_out_start)
    : CEffect(8, kGroupWorld, 1, 0.0, 1), duration(duration_), colour(colour_), base_alpha(colour_ >> 24) {
    alpha_channel.function = TweenScalarFadeInOut;
    alpha_channel.ease = EaseLinear;
    alpha_channel.a[0] = fade_in_end;
    alpha_channel.b[0] = fade_out_start;
}

bool CScreenFade::Update(double) {
    return time < duration;
}

bool CScreenFade::Draw() {
    TextureStageStateGuard op(d3d::tss::kColorOp, d3d::top::kModulate);
    RenderStateGuard src(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    RenderStateGuard dest(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    RenderStateGuard z(d3d::rs::kZEnable, 0);
    RenderStateGuard z_write(d3d::rs::kZWriteEnable, 0);
    const float one = 1.0f;
    float factor = 1.0f;
    RunScalarChannel(alpha_channel, &factor, &one, time, duration);
    // Scales the alpha taken from the colour's top byte, which is then masked out of the colour
    // below so that the old and new alpha do not mix. For 0x80000000 and a factor of 0.5, 128
    // becomes 64 and the fill colour 0x40000000.
    const uint32_t alpha = float_to_u32(static_cast<float>(base_alpha) * factor) & 0xFF;
    EffectDevice().ColorFill(nullptr, (colour & 0x00FFFFFFu) | (alpha << 24));
    return true;
}

CFieldFade::CFieldFade(double duration_, float target_level_, double delay_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 1),
      duration(duration_),
      delay(delay_),
      target_level(target_level_) {}

bool CFieldFade::Update(double) {
    if (time < delay) return true;
    // Tested before the division below, so a zero duration ends the effect as soon as its delay is
    // over.
    if (duration == 0) return false;
    return std::min(1.0, (time - delay) / duration) < 1;
}

}  // namespace efEffect

std::shared_ptr<efEffect::CScreenFade> CreateScreenFade(uint32_t argb, double duration, double fade_in_end,
                                                        double fade_out_start) {
    return NewEffect<efEffect::CScreenFade>(argb, duration, static_cast<float>(fade_in_end),
                                            static_cast<float>(fade_out_start));
}

std::shared_ptr<efEffect::CFieldFade> CreateFieldFade(double duration, float target_level, double delay) {
    if (duration == 0 && delay == 0) return nullptr;
    return NewEffect<efEffect::CFieldFade>(duration, target_level, delay);
}
