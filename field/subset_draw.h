// Drawing one subset of a field map: the callbacks the field map gives its subsets.
//
// The standard draw (ordinary, pocket and water subsets) skips what the pass must not
// show, picks the animation frame, scrolls and billboards, shades through the field
// shader in the main pass (normal-mapped, reflecting and water techniques, or the
// plain one) or with the fixed-function stages, and draws the casters into the
// shadow map and the receivers over the screen in the shadow passes. The clip draw
// only marks the stencil. Translucent subsets fade out while they hide the camera's
// target or a figure the player leads, and draw in two steps while faded. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "field/model.h"

namespace quenlow::field {

// The feet of the figures the camera follows or the player leads: a translucent piece
// that hides one of them fades as one that hides the focus does, so that no figure of
// the party loses its legs behind a wall. Whoever places the figures fills the list
// (the dungeon's actors, every frame) and empties it when they go.
std::vector<d3d::Vector3>& FadeFigures();

bool StandardDraw(CModel& model, MeshFrame* frame, MeshContainer* container, SSubset& subset, void* context);
bool ClipDraw(CModel& model, MeshFrame* frame, MeshContainer* container, SSubset& subset, void* context);
bool TranslucentDraw(CModel& model, MeshFrame* frame, MeshContainer* container, SSubset& subset,
                     void* context);
// True when the half-line from `from` through `to` passes clear of the box (in the
// space `world` takes it to) by a margin far above rounding. Only for an affine,
// well-conditioned matrix, so that whenever it answers true the
// test in the mesh's own space would have found no hit (and would not have given up
// on a matrix it cannot invert).
bool RayClearOfBox(const d3d::Vector3& from, const d3d::Vector3& to, const d3d::Matrix& world,
                   const float box_min[3], const float box_max[3]);
// The fade's rays as they stand. A list refilled with the same figures changes nothing;
// the figures are compared at each call, so a walk over many models takes it once
// and hands it on.
const fade_rays_t& FadeRays();
// The fade's rays run from the focus (ray 0) and from each figure through the eye;
// none without a camera (the fade then does nothing).
size_t FadeRayCount();
d3d::Vector3 FadeRayStart(size_t ray);
// The update of translucent subsets: fades the model's own piece by 2 per second
// towards the translucency alpha while the ray from the focus, or from one of the
// figures, towards the eye meets it, else towards 1.
void TranslucentFade(CModel& model, MeshFrame* frame, MeshContainer* container, SSubset& subset,
                     void* context, double step);
// Draws the subset under its material's depth and culling states.
HRESULT DrawWithMaterialStates(MeshContainer* container, const SSubset& subset, bool mirrored);

// The animation frame at time t: floor(n × t / period) mod n (0 without a period).
uint32_t AnimationFrame(uint32_t frames, double period, double time);
// The scroll phase at time t: t, or cos(2π (t mod period) / period) with a period.
double ScrollPhase(double period, double time);
// The fractional offset of a speed at a phase: s·x − trunc(s·x).
float ScrollOffset(float speed, double phase);

}  // namespace quenlow::field
