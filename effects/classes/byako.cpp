/*
 * Picks the colours for the byako beam and its strike, moves the beam's head, and lays out the
 * timing of the whole strike. The strike recipe puts three rounds of sparks and flashes at the
 * start point, launches two identical beam drivers, and hands the impact recipe the flight time as
 * its delay, so that rings and explosion begin as the beams arrive. A driver makes its beam in its
 * first update and afterwards reaches it through a weak pointer. Strike, impact and drivers take
 * their colours from the same element index, so they must be given the same one.
 */
#include "effects/classes/byako.h"

#include <cmath>

#include "effects/basic/hit_recipes.h"
#include "effects/basic/spawn_recipes.h"
#include "effects/classes/class_conventions.h"
#include "effects/classes/drain_trails.h"
#include "effects/classes/explosions.h"

namespace effect_classes::byako_local {

// ARGB colours. The rows below differ in RGB alone: strip, head and spark keep the alpha bytes
// 0xC8, 0x78 and 0xA0 for every element.
struct BeamColours {
    uint32_t strip, head, spark;
};
inline BeamColours BeamColoursOf(int32_t kind) {
    switch (kind) {
        case 1:
            return {0xC8B42828u, 0x78FF3C28u, 0xA0B45050u};
        case 4:
            return {0xC88C8C28u, 0x78C8C828u, 0xA08C8C50u};
        case 5:
            return {0xC87828B4u, 0x78B43CFFu, 0xA07850B4u};
        case 7:
            return {0xC82828C8u, 0x783C3CFFu, 0xA05050C8u};
        default:
            return {0xC828A028u, 0x7828DC28u, 0xA050A050u};
    }
}

// Spark, shine and ring share one RGB value per row and differ in the alpha byte: 0xC8, 0 and
// 0x64.
struct StrikeColours {
    uint32_t spark, shine, shine_end, ring;
};
inline StrikeColours StrikeColoursOf(int32_t element) {
    switch (element) {
        case 1:
            return {0xC8C86432u, 0xC86432u, 0x00C83232u, 0x64C86432u};
        case 4:
            return {0xC8969632u, 0x969632u, 0x00502814u, 0x64969632u};
        case 5:
            return {0xC8C86496u, 0xC86496u, 0x0028143Cu, 0x64C86496u};
        case 7:
            return {0xC86464C8u, 0x6464C8u, 0x003232C8u, 0x646464C8u};
        default:
            return {0xC864FA14u, 0x64FA14u, 0x00145014u, 0x6464FA14u};
    }
}

}  // namespace effect_classes::byako_local

namespace efEffect {

namespace ec = effect_classes;
namespace byako_l = effect_classes::byako_local;
using ec::Vec3;

CByako::CByako(const Vec3& from, const Vec3& to, double flight, float size_, int32_t kind_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      flight_time(flight),
      head(from),
      start_point(from),
      end_point(to),
      size(size_),
      kind(kind_) {}

bool CByako::Update(double dt) {
    const double t = time;
    const byako_l::BeamColours colours = byako_l::BeamColoursOf(kind);
    if (!beam_made) {
        auto trail = ec::NewHeadedBeam(head, size, colours.strip, colours.head, hold_time);
        // Strip and head piece are drawn without a depth test, so scene geometry in front does not
        // hide them.
        trail->children[0]->depth_test = false;
        trail->depth_test = false;
        beam = trail;
        beam_made = true;
    }
    // The weak pointer does not keep the beam alive. If the beam has gone, the lock gives null and
    // the head still flies on to its end.
    auto trail = beam.lock();
    if (!arrived) {
        // A flight time of 0 or less is over before it starts.
        const auto u = static_cast<float>(flight_time > 0 ? t / flight_time : 1.0);
        if (u < 1) {
            // With a flight time of 0.5 s, t = 0.125 gives u = 0.25, a quarter of the way.
            head = start_point + (end_point - start_point) * u;
        } else {
            // Runs in the arrival update alone, since this effect ends with it; the beam fades on
            // by itself.
            if (trail) ec::FadeBeamHead(*trail, t, hold_time);
            arrived = true;
            head = end_point;
        }
    } else {
        head = end_point;
    }
    // Comes after the head has moved, so the arrival update still adds the exact end point to the
    // strip.
    if (trail) trail->AddPoint(head);
    // A step from 0.02 s to 0.05 s goes from interval 0 to interval 2 and still drops one spark.
    if (std::floor(t / (1.0 / 45)) != std::floor((t - dt) / (1.0 / 45)))
        ec::DropBeamSpark(head, size, colours.spark, true);
    return !arrived;
}

}  // namespace efEffect

namespace effect_classes {

namespace byako_l = byako_local;

void SpawnByakoStrike(const Vec3& p, const Vec3& t, float power, int32_t element, double flight_time) {
    const byako_l::StrikeColours colours = byako_l::StrikeColoursOf(element);
    for (int32_t i = 0; i < 3; ++i) {
        const double delay = 0.07 * i;
        SpawnHitSparks3D(p, colours.spark, 0.1f, 13.499999f, 1.0, delay);
        SpawnShineFlash(p, colours.shine, colours.shine_end, 18.75f, 0.2, delay);
    }
    for (int32_t i = 0; i < 2; ++i) NewEffect<efEffect::CByako>(p, t, flight_time, 1.2f, element);
    PlayEach({"ef044", "ef082", "ef933"});
    SpawnByakoImpact(t, element, power, flight_time);
}

void SpawnByakoImpact(const Vec3& t, int32_t element, float power, double delay) {
    const uint32_t ring = byako_l::StrikeColoursOf(element).ring;
    for (int32_t i = 0; i < 2; ++i)
        if (auto flat = SpawnPrimitiveMoving("circle_11", t, 0.4, 3 * power, ring, nullptr))
            Delay(*flat, delay + 0.08 * i);
    if (auto flat = SpawnPrimitiveMoving("circle_04", t, 0.4, 6 * power, 0x64FFFFFFu, nullptr))
        Delay(*flat, delay);
    // The explosion's clock starts at minus the delay and reaches 0 as the rings start.
    NewEffect<efEffect::CExplosion>(t, power, true, 1.0f, element)->time = -delay;
}

}  // namespace effect_classes
