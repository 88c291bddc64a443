// Talisman attacks: a paper card ("fuda") flies from the caster to a point.
//
// `efEffect::CHakutoAttack` only flies. `efEffect::CHakutoHold` turns three times on
// its way and bursts into glows, smoke and a fail-item cloud where it lands.
// `efEffect::CHakutoGourai` crackles with small bolts in flight, waits spinning faster
// and faster, and calls bolts, a glow and a thunder ball down onto the ground under it.
// `efEffect::CHakutoSexy` is the spinning card of `SpawnHakutoSexy`, which opens two
// turns of hearts round a point.
//
// Each card is a piece the effect owns: never handed to a batcher, stepped by the
// effect's update and drawn by `DrawTalisman` in the effect's own pass (category 2).
// An effect whose card could not be made keeps its timeline and shows no card. Make
// them with `NewEffect`. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

namespace effect_classes {

// Draws an owned piece at once with lighting off and the world reset to identity; a
// piece on the darkening layer 6 darkens what lies under it. Nothing for null.
void DrawTalisman(CBillboard* piece);

// Advances an owned piece by the owner's gated step, runs its channels and places it
// at the point (and the rotation, when given). Nothing for null.
void StepOwnedPiece(const CEffect& owner, CBillboard* piece, double dt, const platform::d3d::Vector3& at,
                    const float* rotation);

// A small bolt with pointed ends along a random direction d, from centre + inner × d
// to centre + outer × d, its jitter U(1.8, 2.2) × the scale, 4 to 7 segments; the
// texture is the bolt's own unless named.
void SpawnCrackleBolt(const platform::d3d::Vector3& centre, float inner, float outer, float width,
                      float jitter_scale, double life, const char* texture);

// Two turns of hearts and flashes round the centre at the radius, after three cards
// flew to the first of them.
void SpawnHakutoSexy(const platform::d3d::Vector3& centre, float radius);

}  // namespace effect_classes

namespace efEffect {

// What the four talismans share: the straight flight and the owned card.
class CTalisman : public CEffect {
public:
    CTalisman(const platform::d3d::Vector3& from, const platform::d3d::Vector3& to, float size,
              float rotation);
    ~CTalisman() override;
    bool Draw() override;

    // The straight flight at constant speed, u from 0 to 1.
    platform::d3d::Vector3 FlightPoint(float u) const;

    platform::d3d::Vector3 start_point, end_point;
    float size;
    float base_rotation;
    std::unique_ptr<CBillboard> card;  // neither batched nor stepped by anyone else

protected:
    // A world quad lying flat, turned about the vertical, or a screen billboard.
    void MakeCard(bool flat, double life, uint32_t colour);
    // Advances the card by the gated step and places it.
    void StepCard(double dt, const platform::d3d::Vector3& at, const float* rotation);
};

class CHakutoAttack : public CTalisman {
public:
    CHakutoAttack(const platform::d3d::Vector3& from, const platform::d3d::Vector3& to, float rotation,
                  double life, float size);
    bool Update(double dt) override;

    double life;
};

class CHakutoHold : public CTalisman {
public:
    CHakutoHold(const platform::d3d::Vector3& from, const platform::d3d::Vector3& to, float rotation,
                double flight, double hold, float size);
    bool Update(double dt) override;

    double total, flight, hold;
    float flight_fraction;

private:
    void Arrive();
};

class CHakutoGourai : public CTalisman {
public:
    CHakutoGourai(const platform::d3d::Vector3& from, const platform::d3d::Vector3& to, float rotation,
                  double flight, double hold, float size);
    bool Update(double dt) override;

    // Where the card is at a clock value, and its rotation there.
    platform::d3d::Vector3 CardPoint(double clock) const;
    float CardRotation(double clock) const;

    double total;
    float flight_fraction;

private:
    void Crackle(const platform::d3d::Vector3& at, float s);
    void StrikeDown();
};

class CHakutoSexy : public CTalisman {
public:
    // Waits `delay` seconds.
    CHakutoSexy(const platform::d3d::Vector3& from, const platform::d3d::Vector3& to, double life,
                double delay);
    bool Update(double dt) override;

    double life;
};

}  // namespace efEffect
