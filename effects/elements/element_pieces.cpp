#include "effects/elements/element_pieces.h"

namespace elements {

std::unique_ptr<CBillboard> MakeTracker(double life, const BillboardDesc& desc, int32_t layer) {
    return std::make_unique<CBillboard>(life, desc, layer);
}

bool AdvanceTracker(CBillboard& tracker, double dt) {
    tracker.time += dt;
    return tracker.Update(dt);
}

ScreenRect ShrunkRect(const CBillboard& tracker) {
    ScreenRect rect;
    tracker.GetScreenRect(&rect);
    const float w = rect.right - rect.left, h = rect.bottom - rect.top;
    rect.left += 0.2f * w;
    rect.right -= 0.2f * w;
    rect.top += 0.2f * h;
    rect.bottom -= 0.2f * h;
    return rect;
}

Vec3 TrackerPosition(const CBillboard& tracker) {
    return {tracker.current.position[0], tracker.current.position[1], tracker.current.position[2]};
}

}  // namespace elements
