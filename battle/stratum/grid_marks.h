// The marks the battle screen draws on the 3D floor: the grid of cell borders,
// outlines and filled squares over a list of cells, straight lines of cells in a
// direction, the diagonals around a cell and a textured frame around an area.
//
// A mark is a drawing object held by shared pointers of the code that shows it; the
// floor's get-or-make operations (floor.h) keep weak references, so that asking
// twice for the same mark gives the same object while it lives. A mark registers its
// drawers in the draw and per-frame containers of the scene core behind the floor's
// 3D layer when it is made (none without a layer); they leave with the mark.
//
// Lines and boxes draw in two passes: a depth-tested one with the colour's alpha
// scaled by 191/255 and, five draw-order steps later, one without depth test at
// 64/255, so that parts hidden behind walls stay faintly visible; neither writes
// depth. Points are projected to the screen once per frame, in the prepare pass
// (while the 3D layer's view and projection are set); a primitive is kept when one
// of its points lies on the screen and none lies behind the eye. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"
#include "engine/advancer.h"
#include "menu/draw/node.h"

namespace quenlow::core {
class layer_3d_i;
class core_t;
}  // namespace quenlow::core

namespace quenlow::graphic {
class texture_t;
}

namespace quenlow::stratum {

class floor_t;

namespace implement_t {

using points_t = std::vector<world3_t>;

// Draw orders (negative ones draw inside the 3D scene, the others over it).
inline constexpr int32_t kGridLineOrder = static_cast<int32_t>(0x80000001u);
inline constexpr int32_t kMarkLineOrder = static_cast<int32_t>(0x80000004u);
inline constexpr int32_t kBoxOrder = static_cast<int32_t>(0x80000003u);
inline constexpr int32_t kBoxOverOrder = 5;
inline constexpr int32_t kFrameLowOrder = static_cast<int32_t>(0x8000000Du);
inline constexpr int32_t kFrameHighOrder = 15;

// Mark heights above the floor plane.
inline constexpr float kLineHeight = 0.2f;
inline constexpr float kBoxHeight = 0.175f;

// The alpha of a pass: the colour's alpha × share / 255 (integer arithmetic).
uint32_t pass_colour(uint32_t argb, uint32_t share);

// Where marks register: the scene core behind a 3D layer (null when the layer is
// not one of a core), and its 3D layer's frame counter (null without one).
struct mark_layer_t {
    core::core_t* core = nullptr;
    std::weak_ptr<const uint32_t> frame;
};
mark_layer_t resolve_mark_layer(core::layer_3d_i* layer);

// ---- point lists ----
// The four corners of a cell square (four world units wide) at a height.
void append_cell_square(points_t& out, cell_t cell, float height, bool closed);
// One primitive of NaN points: what an empty list of cells draws (nothing).
void append_nothing(points_t& out, size_t points_per_primitive);
// The segments along the borders of every floor cell of the map.
points_t floor_grid_segments(const floor_t& floor);
// The closed squares of the floor cells from one step past the start in the
// direction while the cells are floor; nothing for a direction outside 0..7.
points_t ray_squares(const floor_t& floor, cell_t start, int32_t direction);

// Screen points of one frame: x, y in pixels, z in the viewport's depth range.
struct screen_point_t {
    float x, y, z;
};
// Projects with the device's view, projection and viewport into `out` and answers
// which primitives to keep (a point on screen, none behind the eye or NaN).
std::vector<uint32_t> project_primitives(const points_t& points, size_t per_primitive,
                                         std::vector<screen_point_t>& out);

// ---- lines ----
// Line primitives of N points each (2: segments, 5: closed squares) drawn as
// antialiased strips `width` pixels wide.
class base_line_t {
public:
    class drawer_t;

    base_line_t(size_t points_per_primitive, std::shared_ptr<const points_t> points, uint32_t colour,
                float width, int32_t order);
    virtual ~base_line_t();
    base_line_t(const base_line_t&) = delete;
    base_line_t& operator=(const base_line_t&) = delete;

    // Makes the two pass drawers and registers them in the layer.
    void attach(const mark_layer_t& layer);
    // Projects the points, at most once per frame of the layer.
    void prepare_frame();
    void draw_pass(bool depth_test, uint32_t colour) const;

    const std::shared_ptr<const points_t>& points() const { return points_; }
    uint32_t colour() const { return colour_; }
    size_t kept_primitives() const { return kept_.size(); }

private:
    size_t per_primitive_;
    std::shared_ptr<const points_t> points_;
    uint32_t colour_;
    float width_;
    int32_t order_;
    std::weak_ptr<const uint32_t> frame_;
    uint32_t last_frame_ = 0;
    bool prepared_once_ = false;
    std::vector<screen_point_t> screen_;
    std::vector<uint32_t> kept_;
    std::shared_ptr<drawer_t> drawers_[2];
};

class base_line_t::drawer_t : public draw::node_t {
public:
    drawer_t(base_line_t& owner, bool depth_test, uint32_t colour, int32_t order)
        : draw::node_t(order), owner_(owner), depth_test_(depth_test), colour_(colour) {}
    void prepare(const draw::context_t&) override { owner_.prepare_frame(); }
    void draw(const draw::context_t&) override { owner_.draw_pass(depth_test_, colour_); }

private:
    base_line_t& owner_;
    bool depth_test_;
    uint32_t colour_;
};

// The grid of cell borders over the whole floor (white, one pixel at the layout scale).
class grid_line_t : public base_line_t {
public:
    explicit grid_line_t(std::shared_ptr<const points_t> segments);
};

// Outlined squares of a list of cells (three pixels at the layout scale).
class raw_grid_pts_t : public base_line_t {
public:
    raw_grid_pts_t(const std::vector<grid_no>& cells, uint32_t colour);
    const std::vector<grid_no> cells;
};

// Outlined squares along a straight line of floor cells.
class raw_grid_dir_t : public base_line_t {
public:
    raw_grid_dir_t(const floor_t& floor, cell_t start, int32_t direction, uint32_t colour);
    const cell_t start;
    const int32_t direction;
};

// ---- boxes ----
// Filled quads drawn as screen-space triangles; each pass pulses its alpha.
class base_box_n {
public:
    class drawer_t;

    base_box_n(std::shared_ptr<const points_t> quads, uint32_t colour);
    virtual ~base_box_n();
    base_box_n(const base_box_n&) = delete;
    base_box_n& operator=(const base_box_n&) = delete;

    void attach(const mark_layer_t& layer);
    void prepare_frame();
    void draw_pass(bool depth_test, uint32_t colour, float factor);

    uint32_t colour() const { return colour_; }
    size_t kept_quads() const { return kept_.size(); }
    drawer_t& drawer(int pass) { return *drawers_[pass]; }

private:
    struct vertex_t {
        float x, y, z, rhw;
        uint32_t colour;
    };
    std::shared_ptr<const points_t> quads_;
    uint32_t colour_;
    std::weak_ptr<const uint32_t> frame_;
    uint32_t last_frame_ = 0;
    bool prepared_once_ = false;
    std::vector<uint32_t> kept_;
    std::vector<vertex_t> vertices_;
    std::vector<uint16_t> indices_;
    std::shared_ptr<drawer_t> drawers_[2];
};

class base_box_n::drawer_t : public draw::node_t, public advancer::node_t {
public:
    drawer_t(base_box_n& owner, bool depth_test, uint32_t colour, int32_t order)
        : draw::node_t(order), owner_(owner), depth_test_(depth_test), colour_(colour) {}
    void prepare(const draw::context_t&) override { owner_.prepare_frame(); }
    void draw(const draw::context_t&) override { owner_.draw_pass(depth_test_, colour_, factor); }
    // The phase moves by twice the step while the layer runs; the factor is |cos|.
    void advance(const inputter::state_t& state) override;

    double phase = 0.0;
    float factor = 1.0f;

private:
    base_box_n& owner_;
    bool depth_test_;
    uint32_t colour_;
};

class base_box_t : public base_box_n {
public:
    using base_box_n::base_box_n;
};

// Filled squares of a list of cells.
class raw_grid_box_t : public base_box_t {
public:
    raw_grid_box_t(const std::vector<grid_no>& cells, uint32_t colour);
    const std::vector<grid_no> cells;
};

// ---- groups ----
// Straight lines leaving an area in one direction (orange): from every cell of the
// edge facing an axis direction, or from the corner cell facing a diagonal.
class grid_dir_t {
public:
    grid_dir_t(const floor_t& floor, const both_edge_t& area, int32_t direction, const mark_layer_t& layer);
    const both_edge_t area;
    const int32_t direction;
    std::vector<std::shared_ptr<raw_grid_dir_t>> lines;
};

// The four diagonal lines from a cell (yellow).
class grid_oblique_t {
public:
    grid_oblique_t(const floor_t& floor, cell_t cell, const mark_layer_t& layer);
    const cell_t cell;
    std::vector<std::shared_ptr<raw_grid_dir_t>> lines;
};

// A textured frame around an area: a shadow band on the floor and a raised band in
// two passes (quads 0 and 1 low, quad 2 high).
class grid_enclosed_t {
public:
    struct vertex_t {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    class drawer_t;
    class lo_t;
    class hi_t;

    grid_enclosed_t(const both_edge_t& area, const mark_layer_t& layer);
    ~grid_enclosed_t();
    grid_enclosed_t(const grid_enclosed_t&) = delete;
    grid_enclosed_t& operator=(const grid_enclosed_t&) = delete;

    // Draws quads [first, first + count) with the frame's texture and vertex format.
    void draw_quads(int first, int count) const;

    const both_edge_t area;
    vertex_t vertices[12];

private:
    std::shared_ptr<graphic::texture_t> texture_;
    std::shared_ptr<drawer_t> lo_, hi_;
};

class grid_enclosed_t::drawer_t : public draw::node_t {
public:
    drawer_t(const grid_enclosed_t& owner, int32_t order) : draw::node_t(order), owner_(owner) {}

protected:
    const grid_enclosed_t& owner_;
};

// Quads 0 and 1, depth-tested: opaque texels (alpha above 96) writing depth, then the
// others without.
class grid_enclosed_t::lo_t : public grid_enclosed_t::drawer_t {
public:
    explicit lo_t(const grid_enclosed_t& owner) : drawer_t(owner, kFrameLowOrder) {}
    void draw(const draw::context_t&) override;
};

// Quad 2, without depth test or depth writing.
class grid_enclosed_t::hi_t : public grid_enclosed_t::drawer_t {
public:
    explicit hi_t(const grid_enclosed_t& owner) : drawer_t(owner, kFrameHighOrder) {}
    void draw(const draw::context_t&) override;
};

// The weak caches of a floor's marks.
struct mark_caches_t {
    std::shared_ptr<const points_t> grid_segments;  // made once per floor
    std::weak_ptr<grid_line_t> grid;
    std::vector<std::weak_ptr<raw_grid_pts_t>> outlines;
    std::vector<std::weak_ptr<raw_grid_box_t>> boxes;
    std::vector<std::weak_ptr<raw_grid_dir_t>> rays;
    std::vector<std::weak_ptr<grid_dir_t>> area_lines;
    std::vector<std::weak_ptr<grid_oblique_t>> diagonals;
    struct area_less {
        bool operator()(const both_edge_t& a, const both_edge_t& b) const;
    };
    std::map<both_edge_t, std::weak_ptr<grid_enclosed_t>, area_less> frames;
};

}  // namespace implement_t

}  // namespace quenlow::stratum
