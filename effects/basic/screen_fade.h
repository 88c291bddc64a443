// Screen and field fades.
//
// `efEffect::CScreenFade` tints the whole screen with one colour whose alpha rises,
// holds and falls over a fixed duration (special attacks black out the picture behind
// them with it); it draws in category 8. `efEffect::CFieldFade` draws nothing: the
// field-changing specials start it when they dim or restore the field, and it only
// occupies the effect list for its delay plus duration. Both belong to the effect list
// from construction on.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"

namespace efEffect {

class CScreenFade : public CEffect {
public:
    // Fade-in end and fade-out start are fractions of the duration.
    CScreenFade(uint32_t colour, double duration, float fade_in_end, float fade_out_start);
    bool Update(double dt) override;
    bool Draw() override;

    double duration = 0;
    uint32_t colour = 0;
    uint32_t base_alpha = 0;
    BillboardChannel alpha_channel;
};

class CFieldFade : public CEffect {
public:
    CFieldFade(double duration, float target_level, double delay);
    bool Update(double dt) override;

    double duration = 0;
    double delay = 0;
    float current_level = 1.0f;
    float target_level = 0;
};

}  // namespace efEffect

std::shared_ptr<efEffect::CScreenFade> CreateScreenFade(uint32_t argb, double duration, double fade_in_end,
                                                        double fade_out_start);
// Null, creating nothing, when duration and delay are both 0.
std::shared_ptr<efEffect::CFieldFade> CreateFieldFade(double duration, float target_level, double delay);
