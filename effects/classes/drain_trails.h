// Drain trails: homing trails from a source to a target.
//
// `efEffect::CDrain` springs out of the source in a random, mostly upward direction and
// turns fully toward the target after 1 ÷ speed factor seconds, moving v per sixtieth
// of a second. It leaves a beam with a bright head (an effect of its own, which fades
// after the arrival and ends by itself), adds one beam point per sixtieth and sheds
// one falling spark per 45th of a second on its speed-scaled clock (one of each however
// long a frame), and ends in the update that reaches the target. A source on its
// target arrives at once. The volleys stagger three or six trails by 0.1 s.
// `SpawnRisingSparkles` raises 120 sparkles round a point. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/basic/effect_request.h"
#include "effects/runtime/beam.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace efEffect {

class CDrain : public CEffect {
public:
    struct Colours {
        uint32_t beam, head, spark;
    };
    static constexpr Colours kBlue{0xC82828B4u, 0x78283CFFu, 0xA05050B4u};
    static constexpr Colours kPurple{0xC8B428B4u, 0x78FF3CFFu, 0xA0B450B4u};
    static constexpr Colours kGreen{0xC828B428u, 0x7828FF3Cu, 0xA050B450u};

    // Draws the start direction; the trail waits `delay` seconds.
    CDrain(const platform::d3d::Vector3& source, const platform::d3d::Vector3& target, float size,
           double speed, const Colours& colours, double delay);
    bool Update(double dt) override;

    bool arrived = false;
    double point_life = 0.3;
    platform::d3d::Vector3 head;
    platform::d3d::Vector3 target;
    platform::d3d::Vector3 start_direction;
    float size;
    std::weak_ptr<CEffectBeam> beam;  // the beam is its own effect
    bool beam_made = false;
    double speed;
    Colours colours;

private:
    void MakeBeam();
};

}  // namespace efEffect

namespace effect_classes {

void SpawnDrainTrailsBlue(const platform::d3d::Vector3& source, const platform::d3d::Vector3& target,
                          float power);
void SpawnDrainTrailsPurple(const platform::d3d::Vector3& source, const platform::d3d::Vector3& target,
                            float power);
void SpawnDrainTrailsBlueDelayed(const platform::d3d::Vector3& source, const platform::d3d::Vector3& target,
                                 float power, double delay);
void SpawnDrainTrailsPurpleDelayed(const platform::d3d::Vector3& source, const platform::d3d::Vector3& target,
                                   float power, double delay);
void SpawnDrainTrailsGreenDelayed(const platform::d3d::Vector3& source, const platform::d3d::Vector3& target,
                                  float power, double delay);
// Six fast purple trails from the position moved by (value × direction, second value, 0)
// to the position.
void SpawnDrainTrailsFromRequest(const EffectRequest& request);

// The beam idiom of the homing trails: a "beam_00" strip 1.12 × size wide whose
// points live `point_life` and narrow with age, through `head`, with a "par01" head
// glow 4.2 × size across handed to it (the strip's first child).
std::shared_ptr<CEffectBeam> NewHeadedBeam(const platform::d3d::Vector3& head, float size,
                                           uint32_t beam_colour, uint32_t head_colour, double point_life);
// At the arrival at the clock value: the head glow lives `hold` seconds more, fading.
void FadeBeamHead(CEffectBeam& beam, double clock, double hold);
// One "ball_02" spark near the head that drops while it fades; with `random_alpha` its
// alpha byte is drawn, 100 to 159.
void DropBeamSpark(const platform::d3d::Vector3& head, float size, uint32_t colour, bool random_alpha);

void SpawnRisingSparkles(const platform::d3d::Vector3& p, uint32_t colour, float size, int32_t layer);
void SpawnRisingSparklesPurple(const platform::d3d::Vector3& p, float size);

}  // namespace effect_classes
