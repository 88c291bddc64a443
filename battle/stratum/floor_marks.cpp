// The floor's get-or-make operations for its marks.
#include <algorithm>

#include "battle/stratum/floor.h"
#include "battle/stratum/grid_marks.h"

namespace quenlow::stratum {

namespace {

using namespace implement_t;

// The first live entry that matches; expired entries met on the way are dropped by
// moving the last entry into their place.
template <class T, class Match>
std::shared_ptr<T> find_live(std::vector<std::weak_ptr<T>>& cache, const Match& match) {
    // The index moves on only past a live entry. After a drop, slot i holds what was the last
    // entry, which still has to be tested: from [expired, A, B] the first pass leaves [B, A] and
    // then looks at B. The order of the cache is therefore not kept.
    for (size_t i = 0; i < cache.size();) {
        // The strong pointer is held through the match and returned, so the mark cannot be
        // destroyed between the test and its use by the caller.
        std::shared_ptr<T> live = cache[i].lock();
        if (!live) {
            cache[i] = std::move(cache.back());
            cache.pop_back();
            continue;
        }
        if (match(*live)) return live;
        ++i;
    }
    return nullptr;
}

// The mark over a list of cells in a colour: the live one, or a new one.
template <class T>
std::shared_ptr<T> cells_mark(std::vector<std::weak_ptr<T>>& cache, const std::vector<grid_no>& cells,
                              uint32_t colour, core::layer_3d_i* layer) {
    // List equality counts order and duplicates, so a request for {3, 7} does not match a mark
    // holding {7, 3}.
    if (auto live = find_live(cache, [&](const T& m) { return m.colour() == colour && m.cells == cells; }))
        return live;
    auto made = std::make_shared<T>(cells, colour);
    made->attach(resolve_mark_layer(layer));
    // Only a weak reference is stored, so this entry does not keep the mark alive; it expires with
    // the last strong owner, and a later search drops it.
    cache.push_back(made);
    return made;
}

mark_caches_t& caches_of(std::unique_ptr<mark_caches_t>& marks) {
    if (!marks) marks = std::make_unique<mark_caches_t>();
    return *marks;
}

}  // namespace

std::shared_ptr<grid_line_t> floor_t::grid_lines() {
    mark_caches_t& c = caches_of(marks);
    if (auto live = c.grid.lock()) return live;
    // The segments are held by a strong pointer, so they outlive the mark made from them; a later
    // call that finds the mark gone builds a new one without computing them again.
    if (!c.grid_segments) c.grid_segments = std::make_shared<const points_t>(floor_grid_segments(*this));
    auto made = std::make_shared<grid_line_t>(c.grid_segments);
    made->attach(resolve_mark_layer(layer_a));
    c.grid = made;
    return made;
}

std::shared_ptr<raw_grid_pts_t> floor_t::grid_outline(const std::vector<grid_no>& cells, uint32_t colour) {
    return cells_mark(caches_of(marks).outlines, cells, colour, layer_a);
}

std::shared_ptr<raw_grid_box_t> floor_t::grid_boxes(const std::vector<grid_no>& cells, uint32_t colour) {
    return cells_mark(caches_of(marks).boxes, cells, colour, layer_a);
}

std::shared_ptr<raw_grid_dir_t> floor_t::grid_ray(cell_t start, int32_t direction, uint32_t colour) {
    mark_caches_t& c = caches_of(marks);
    if (auto live = find_live(c.rays, [&](const raw_grid_dir_t& m) {
            return m.colour() == colour && m.direction == direction && m.start == start;
        }))
        return live;
    auto made = std::make_shared<raw_grid_dir_t>(*this, start, direction, colour);
    made->attach(resolve_mark_layer(layer_a));
    c.rays.push_back(made);
    return made;
}

// The key is the area and direction alone, as no colour is asked for. The layer goes in through
// the constructor, so no attach call follows, unlike in grid_ray.
std::shared_ptr<grid_dir_t> floor_t::grid_area_dir(const both_edge_t& area, int32_t direction) {
    mark_caches_t& c = caches_of(marks);
    if (auto live = find_live(
            c.area_lines, [&](const grid_dir_t& m) { return m.direction == direction && m.area == area; }))
        return live;
    auto made = std::make_shared<grid_dir_t>(*this, area, direction, resolve_mark_layer(layer_a));
    c.area_lines.push_back(made);
    return made;
}

std::shared_ptr<grid_oblique_t> floor_t::grid_diagonals(cell_t cell) {
    mark_caches_t& c = caches_of(marks);
    if (auto live = find_live(c.diagonals, [&](const grid_oblique_t& m) { return m.cell == cell; }))
        return live;
    auto made = std::make_shared<grid_oblique_t>(*this, cell, resolve_mark_layer(layer_a));
    c.diagonals.push_back(made);
    return made;
}

std::shared_ptr<grid_enclosed_t> floor_t::grid_frame(const both_edge_t& area) {
    mark_caches_t& c = caches_of(marks);
    // Frames are looked up by area in a map instead of scanned. An entry whose mark has expired
    // falls through, and the assignment below reuses its key.
    if (auto found = c.frames.find(area); found != c.frames.end())
        if (auto live = found->second.lock()) return live;
    auto made = std::make_shared<grid_enclosed_t>(area, resolve_mark_layer(layer_a));
    c.frames[area] = made;
    // Sweeping happens only when a frame is added. The new entry survives it because `made` still
    // owns the mark.
    std::erase_if(c.frames, [](const auto& entry) { return entry.second.expired(); });
    return made;
}

}  // namespace quenlow::stratum
