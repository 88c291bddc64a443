// The flower light: a standing yellow-green glow that marks a spot until its owner
// lets it go.
//
// Soft discs pulse on the ground every 0.1 s, rings spread from it every 0.9 s, and
// thin streaks and tall glows rise around it every 0.1 s. It never ends by itself: the
// owner moves and resizes it (each emission reads both afresh), pauses and resumes it
// through its switch, and removes it by setting its alpha to 0 (the next update ends
// it). Its clock runs on while paused, so emissions carry on from the effect's time
// with no catch-up burst. Main thread only.
#pragma once

#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CFlowerLight : public CEffect {
public:
    CFlowerLight(const platform::d3d::Vector3& position, float scale);
    void SetPosition(const platform::d3d::Vector3* at) override;
    void SetScale(float value) override;
    // 0 marks it gone; any other value takes that back.
    void SetAlpha(int32_t value) override;
    // Lit while `on` is not 0; returns that truth value.
    bool SetSwitch(int32_t on, int32_t other) override;
    bool Update(double dt) override;

    platform::d3d::Vector3 position;
    float scale;
    bool lit = true;
    bool gone = false;

private:
    void EmitGroundGlow() const;
    void EmitRings() const;
    void EmitStreak() const;
    void EmitRisingGlow() const;
};

}  // namespace efEffect
