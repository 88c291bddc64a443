/*
 * Builds the beam trail that thunder effects own and step themselves, and appends hit rectangles
 * doubled along one axis.
 */
#include "effects/thunder/thunder_pieces.h"

#include "effects/basic/spawn_pieces.h"
#include "effects/runtime/effect_resources.h"

namespace thunder {

std::shared_ptr<CEffectBeam> MakeOwnedTrail(const TrailLook& look, const platform::d3d::Vector3& head) {
    auto trail =
        NewEffect<CEffectBeam>(0x96FFFFFFu, look.fade_by_alpha, look.fade_time, look.half_width, -20.0f);
    // The trail is marked as its owner's and then unregistered, so the caller must hold the
    // returned pointer and step and draw the trail.
    trail->flags |= CEffect::kKeptByOwner;
    LoadEffectTexture(trail->texture, look.texture);
    trail->u0 = look.u0;
    trail->u1 = look.u0 + 0.25f;
    trail->depth_test = false;
    trail->Unregister();
    for (const char* name : {"shine_00", "ball_02"}) {
        auto child = std::make_unique<CBillboard>(
            look.child_life, spawn::Desc(head, look.child_size, look.child_size, look.child_colour), 5);
        LoadEffectTexture(child->texture, name);
        spawn::Fade(*child, 0.1f, 0.8f);
        child->depth_test = false;
        trail->AddChild(std::move(child));
    }
    return trail;
}

void AppendStretchedRect(const CBillboard* area, bool wider, std::vector<ScreenRect>& rects) {
    if (!area) return;
    ScreenRect rect;
    area->GetScreenRect(&rect);
    if (wider) {
        // Half the size is taken before either edge moves: 10 to 30 gives half 10 and becomes 0 to
        // 40.
        const float half = (rect.right - rect.left) / 2;
        rect.left -= half;
        rect.right += half;
    } else {
        const float half = (rect.bottom - rect.top) / 2;
        rect.top -= half;
        rect.bottom += half;
    }
    rects.push_back(rect);
}

}  // namespace thunder
