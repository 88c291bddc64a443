// Fire shots and fire balls.
//
// Each is an undrawn tracker that carries the motion and the hit rectangle, a smoke
// after-image trail in the batcher, and smoke puffs the effect drops along the
// tracker's path every 0.025 s of its time. `efEffect::CFireShoot` arcs or flies flat
// and may leave two rows of ground flames where it lands, which it steps itself;
// `efEffect::CFireBall` falls along a line to the ground, `efEffect::CFireBreath2` the
// same aimed by an angle, `efEffect::CRotateFireBall` spirals out in the vertical
// plane. All four are made unregistered: the dispatcher returns them and the caller
// that keeps them registers them. A ball whose line never meets the ground has no
// tracker and ends at its first update. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/basic/effect_request.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/easing.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {
class CGroundFlame;
}

// A rising, widening smoke puff; `drift` (may be null) adds to its start velocity.
std::shared_ptr<CBillboard> SpawnRisingSmoke(const platform::d3d::Vector3& position, uint32_t colour,
                                             float scale, const platform::d3d::Vector3* drift, double life);
// The puff as the breath streams make it: a narrower spread, on the given layer.
std::shared_ptr<CBillboard> SpawnBreathSmoke(const platform::d3d::Vector3& position, uint32_t colour,
                                             float scale, int32_t unused, int32_t layer, double life);

// The after-image smoke trail of every fire ball, on the tracker's path (position
// channel function and parameters); true when the batcher took it.
bool SpawnFireTrail(const platform::d3d::Vector3& start, uint32_t colour, float size, double life,
                    ChannelFn path, const float* a, const float* b, bool depth_test);

namespace efEffect {

// The tracker-and-trail fire ball and its step, shared by the fire balls here and
// elsewhere.
class CFireBallStep : public CEffect {
public:
    CFireBallStep(int32_t category, double start_time, int32_t mode)
        : CEffect(category, kGroupWorld, 1, start_time, mode) {}
    // Advances the tracker and drops a puff per 0.025 s; false once the tracker ends.
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    double life = 0;
    platform::d3d::Vector3 start{0, 0, 0};
    platform::d3d::Vector3 target{0, 0, 0};
    float size = 0;
    uint32_t colour = 0;
    std::unique_ptr<CBillboard> tracker;

protected:
    // A straight flight from start to target over the life: tracker and trail.
    void LaunchStraight();
    // From the position (one nearer the viewer) along the direction to the ground
    // plane, or no flight when the line never meets it; then the sounds.
    void FallToGround(const platform::d3d::Vector3& position, const platform::d3d::Vector3& direction);
};

class CFireShoot : public CEffect {
public:
    CFireShoot(const platform::d3d::Vector3& position, uint32_t colour, float distance, float life,
               float arc_height, bool ground_fire, double start_time, float facing, float size);
    ~CFireShoot() override;
    bool Update(double dt) override;
    void AppendScreenRects(std::vector<ScreenRect>& rects) override;

    double life;
    platform::d3d::Vector3 start;
    platform::d3d::Vector3 target;
    float size;
    uint32_t colour;
    std::unique_ptr<CBillboard> tracker;
    std::vector<std::shared_ptr<CGroundFlame>> ground_flames;
};

class CFireBall : public CFireBallStep {
public:
    CFireBall(const platform::d3d::Vector3& position, uint32_t colour, float x, float y, double start_time,
              float size);
};

class CFireBreath2 : public CFireBallStep {
public:
    CFireBreath2(const platform::d3d::Vector3& position, uint32_t colour, float angle_fraction,
                 double start_time, float facing, float size);
};

class CRotateFireBall : public CFireBallStep {
public:
    CRotateFireBall(const platform::d3d::Vector3& position, int32_t unused, float turn_start,
                    double start_time, float size);
};

}  // namespace efEffect

std::shared_ptr<efEffect::CFireShoot> LaunchFireShoot(const EffectRequest& request, uint32_t colour, bool arc,
                                                      bool ground_fire);
std::shared_ptr<efEffect::CFireShoot> LaunchFireShootWithFlash(const EffectRequest& request);
