// Drawing the scene: the layers in priority order into the visual area (over the
// process beneath the scene when one is visible), with their rule-image transitions,
// then the scenario's effects, the operation guides and the curtain over the screen
// margins. Also the "FADE" cross-fade, the copy of the back buffer into a layer and
// the transition command.
//
// The "transition" shader is not available, so a transition takes one of the two
// paths without an effect: a negative smoothness multiplies the layer by the rule
// image (a plain mask); any other runs the alpha test against the rule image, so
// that as the layer's alpha rises the rule's brightest parts appear first. A
// rule-image layer at alpha 0 draws nothing. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/d3d_app.h"

class D3DPlane;

namespace quenlow::scenario {

// The curtain over the margins outside the visual area: its remaining time (the
// scene's `curtain_wait`, counted down by the "Script" process) and its direction
// (0 opening, 1 closing).
struct curtain_t {
    double wait = 0.0;
    int32_t closing = 0;
};
curtain_t& Curtain();

// The colour the visual area is cleared to (opaque black at start).
uint32_t& SceneBackgroundColour();

// Draws the whole scene; `scale` multiplies the visual area of the viewport.
void DrawScene(float scale);
// Stretches the back buffer into the plane's texture.
HRESULT CopyBackBufferToLayer(D3DPlane* plane);
// The periodic capture's turn, after the scene is drawn: once its time has come the
// back buffer goes into its layer; a layer gone ends it.
void RunPeriodicCapture();
// The scene captured into a layer "FADE" on top that fades out over `seconds` and
// ends: 1, or 0 when the capture failed.
int32_t FadeScreen(double seconds);
// The rule image "trans\<rule>" of a layer's transition with its smoothness; an empty
// rule removes it. Nothing without such a layer.
void SetLayerTransition(const char* layer, const char* rule, float smoothness);

}  // namespace quenlow::scenario
