// The scope overlay: the screen dimmed except for a hole (the picture "battle\hole")
// near the view's centre, or over the focused actor while the camera follows no
// regard target, in five sizes. It lasts while any object that asked for it lives,
// then fades out over 1/3 s and removes itself; the cockpit holds it weakly.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/advancer.h"
#include "engine/suicider.h"
#include "menu/draw/node.h"

namespace quenlow::core {
class core_t;
}
namespace quenlow::graphic {
class file_texture_t;
}

namespace quenlow::Interface {

class implement_t;

class scope_t : public suicider::node_t, public draw::node_t, public advancer::node_t {
public:
    static constexpr int32_t kDrawOrder = 0x7FFF8003;
    // A pre-transformed vertex (XYZRHW | DIFFUSE | TEX1).
    struct vertex_t {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    using grid_t = std::array<vertex_t, 16>;  // index = 4 × row + column

    scope_t(std::weak_ptr<implement_t> implement, int32_t size_class, bool visible);
    ~scope_t() override;
    void advance(const inputter::state_t& state) override;
    void draw(const draw::context_t& context) override;
    // Places the grid's rows and columns around the hole moved by (ox, oy) pixels.
    void place(grid_t& grid, float ox, float oy) const;

    // Weak: the scene core may draw the scope after the presentation is gone.
    std::weak_ptr<implement_t> implement;
    std::shared_ptr<graphic::file_texture_t> hole;
    grid_t grid{};
    std::unique_ptr<grid_t> moved_grid;
    float half_width = 0, half_height = 0;
    float centre_x = 0.5f, centre_y = 0.5f;
    double intensity = 0.0;
    std::vector<std::weak_ptr<void>> owners;
    int32_t size_class;
};

// The scope colour at an opacity m: 0x60000000 at exactly 1, else black with alpha
// (int)(0x60 × m) clamped to a byte.
uint32_t scope_colour(double m);

// Makes a scope, registered in the core's draw, advancer and suicider lists.
std::shared_ptr<scope_t> make_scope(core::core_t& core, std::weak_ptr<implement_t> implement,
                                    int32_t size_class, bool visible);

}  // namespace quenlow::Interface
