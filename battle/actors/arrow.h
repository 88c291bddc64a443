// The direction arrow: a translucent curved ribbon with an arrow head, drawn in the
// 3D scene between two world points, with an antialiased outline.
//
// The ribbon's width is chosen in screen pixels for the camera of the moment it is
// built (its geometry is then fixed in world space); it arcs `height` above the
// straight line. The 3D layer keeps the arrow weakly in its last render layer, so it
// shows exactly as long as its caller holds it. Two coinciding points give no arc
// and no head, and before the scene's first view there is no width to measure: such
// an arrow draws nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/has_3d.h"
#include "platform/d3d/math.h"

namespace quenlow::widget {
class aa_line_drawer_t;
}

namespace quenlow::Interface {

class arrow_t : public core::rendered_t {
public:
    struct vertex_t {
        float x, y, z;
        uint32_t colour;
    };
    // The view the width is measured in: the scene viewport and view-projection.
    using projection_t = core::has_3d_t::implement_t::projection_t;

    arrow_t(uint32_t colour, const platform::d3d::Vector3& from, const platform::d3d::Vector3& to,
            float height, const projection_t& projection, float ui_scale);
    ~arrow_t() override;
    arrow_t(const arrow_t&) = delete;
    arrow_t& operator=(const arrow_t&) = delete;

    void render() override;

    // Samples 0..head_start form the shaft, head_start..30 the head.
    static constexpr int32_t kSamples = 30;
    int32_t head_start = 0;
    float depth = 1.0f;
    std::vector<vertex_t> vertices;               // world space, all in the fill colour
    std::vector<uint16_t> indices;                // triangle list
    std::vector<platform::d3d::Vector3> outline;  // closed loop in world space
    std::unique_ptr<widget::aa_line_drawer_t> line;
    uint32_t outline_colour = 0;
};

// The arrow in red (0xFFFF0000) in the 3D layer's render layer 7, or null without a layer.
std::shared_ptr<arrow_t> make_arrow(core::has_3d_t* scene, const platform::d3d::Vector3& from,
                                    const platform::d3d::Vector3& to, float height);

}  // namespace quenlow::Interface
