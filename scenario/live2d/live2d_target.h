// Drawing a figure through an offscreen target: the figure's parts are drawn into a
// render-target texture first, then the picture is put on the screen in one quad at
// the figure's opacity. A fading figure then fades as one picture: its overlapping
// parts do not show through each other.
//
// The view record holds the drawing mode (2 one target shared by every figure, the
// default; 1 a target per figure; 0 straight onto the screen), the shared target and
// the compose sprite over the visual area. A target is at least as large as the
// client area (the offscreen size), so a figure is drawn into it at client pixels and
// composed one to one. Main thread only, inside the frame's drawing.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/d3d_texture.h"
#include "platform/d3d/types.h"

namespace quenlow::scenario {

class LAppModel;

// A render target with the device state it replaced while it is drawn into. What
// the picture's composing asks of it: the end of its drawing and its colour texture.
struct live2d_target_t {
    // Puts the replaced target, depth buffer and viewport back; nothing while it is
    // not being drawn into.
    void end_draw();
    // The picture drawn into it, or null while it has none.
    D3DTexture* colour_texture() const { return size != 0 ? texture.get() : nullptr; }

    TextureRef texture;
    uint32_t size = 0;
    bool drawing = false;
    std::shared_ptr<platform::d3d::Surface> kept_target, kept_depth;
    platform::d3d::Viewport kept_viewport{};
};

struct live2d_view_record_t {
    int32_t mode = 2;
    live2d_target_t target;  // the shared one (mode 2)
    bool rebuild = true;     // the sprite is made again before the next picture
    // The compose sprite: the visual area (client pixels) and its colour.
    bool has_sprite = false;
    platform::d3d::Rect sprite{0, 0, 0, 0};
    uint32_t sprite_colour = 0xFFFFFFFFu;
    uint32_t clear_colour = 0;  // what a target is cleared to before a figure
};
live2d_view_record_t& Live2DViewRecord();

// Makes the compose sprite for the visual area as the figures see it now
// (`live2d_view`) and clears the rebuild flag.
void SetupLive2DView();
// Drops the targets and the sprite (scene reset, shut-down); the sprite is made again
// at the next picture.
void ResetLive2DTargets();

// Begins drawing `model` into its target (the shared one in mode 2, its own in mode
// 1), made at the offscreen size when missing (at the client size when that fails)
// and cleared. False in mode 0 or when no target can be made: the figure then draws
// straight onto the screen.
bool BeginLive2DTarget(live2d_view_record_t& view, LAppModel& model);
// Ends the target's drawing and puts its picture on the screen through the view's
// sprite at the model's opacity, untinted.
void FinishLive2DTargetDraw(live2d_view_record_t& view, LAppModel& model);

}  // namespace quenlow::scenario
