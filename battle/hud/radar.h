// The radar: the floor's cell map with a marker over every shown actor, and the
// rings some kinds of actor send out.
//
// Mode 1 hides it, mode 2 puts a small map at the bottom-right corner of the view,
// mode 3 a large one in its middle. The floor draws its own cell map; the radar
// places its markers over that map from the size the map reports after drawing and
// draws every marker and ring as pre-transformed quads in one call. The cockpit
// makes it on the first request and keeps it for the battle. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/advancer.h"
#include "menu/draw/node.h"
#include "platform/d3d/math.h"

namespace quenlow::stratum {
class floor_t;
}

namespace quenlow::graphic {
class file_texture_t;
}

namespace quenlow::Interface {

class implement_t;
class actor_t;

inline constexpr int32_t kRadarPriority = 0x7FFF8007;
inline constexpr int32_t kRadarKinds = 14;
inline constexpr int32_t kRadarUnlimitedRings = 0x7FFFFFFF;

// How one marker kind looks; the quadrant indexes the 2 x 2 atlas (0 top left,
// 1 top right, 2 bottom left, 3 bottom right).
struct radar_style_t {
    uint32_t colour = 0;
    float scale = 0.0f;
    int32_t ring_limit = 0;
    int32_t quadrant = 1;
    bool blink = false;
};
// The style of a marker kind; null for kind 0 and kinds outside the table.
const radar_style_t* radar_style(int32_t kind);

// A pre-transformed, coloured, textured vertex (28 bytes).
struct radar_vertex_t {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(radar_vertex_t) == 28);

class radar_t : public draw::node_t, public advancer::node_t {
public:
    using floor_source_t = std::function<stratum::floor_t*()>;

    radar_t(implement_t* implement, floor_source_t floor);
    ~radar_t() override;

    // Runs the clocks on running frames.
    void advance(const inputter::state_t& state) override;
    // The floor's map (twice), then the markers and rings.
    void draw(const draw::context_t& context) override;

    // Stores the mode and sets the scale it needs; coming back from hidden redraws
    // the floor's whole cell map.
    void set_mode(int32_t mode);
    // Builds this frame's quads (the map's placement given) without drawing them.
    void build(float x0, float y0);

    struct pulse_t {
        std::weak_ptr<actor_t> actor;
        double age = 0.0;
        platform::d3d::Vector3 position;
        const radar_style_t* style = nullptr;
    };

    implement_t* implement;
    floor_source_t floor;
    bool closed = false;
    int32_t mode = 1;
    float scale = 0.0f;
    double pulse_clock = 10.0;
    double blink_clock = 0.0;
    float base_scale = 5.0f;
    std::array<int32_t, kRadarKinds> pulse_counts{};
    std::shared_ptr<graphic::file_texture_t> texture;
    int32_t actors_version = 0;
    std::vector<std::weak_ptr<actor_t>> actors;
    std::deque<pulse_t> pulses;
    std::vector<radar_vertex_t> vertices;
    std::vector<uint16_t> indices;

private:
    void rebuild_actors();
    void add_quad(float cx, float cy, float half, uint32_t colour, int32_t quadrant);
    // The on-screen centre of a world position, in window pixels.
    void place(const platform::d3d::Vector3& position, float x0, float y0, float& x, float& y) const;
    void render();
};

// The mode-3 cell size for a floor of w x h cells: half-even rounding of
// 720 / max(w, h) x 0.75, at most 8.
float radar_centred_scale(int32_t w, int32_t h);

}  // namespace quenlow::Interface
