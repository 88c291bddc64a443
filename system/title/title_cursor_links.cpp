// The title cursor's links. Alike entries (one centre and rectangle: cells stacked
// on one spot) are one point. Whether a point has anything beyond it in its band is
// known first, for every point and direction, from one sweep per direction; then each
// link is found by a short walk outward along the direction's axis, and the few that
// such a walk cannot settle in a handful of looks (a band that holds only far points,
// long runs of points with nothing nearer) by reading the few points of the band
// where it holds few, else by a search of a tree of the centres. A
// crowded layout, where the walks would mostly not settle, goes to the tree at once,
// with no sweep. So a small or tidy layout costs no tree, and any layout costs
// near-linear time.
#include "system/title/title_cursor_links.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

namespace quenlow::system::title {

bool CursorBeyond(int d, int32_t x, int32_t y, int32_t from_x, int32_t from_y) {
    switch (d) {
        case 0:
            return x < from_x;
        case 1:
            return y < from_y;
        case 2:
            return x > from_x;
        default:
            return y > from_y;
    }
}

namespace title_links_local {

// Whether two rectangles overlap across direction d: their horizontal spans for up and
// down, their vertical spans for left and right (edges touching count).
template <class A, class B>
bool Overlaps(int d, const A& a, const B& b) {
    return d == 1 || d == 3 ? a.left <= b.right && b.left <= a.right : a.top <= b.bottom && b.top <= a.bottom;
}

// The nearest candidate so far: the smaller distance, the earlier entry on a tie
// (as a scan in list order that keeps the first of equals finds it).
struct nearest_t {
    int32_t index = -1;
    double distance = 0.0;
    void offer(int32_t j, double d) {
        if (index < 0 || d < distance || (d == distance && j < index)) index = j, distance = d;
    }
};

// One point per set of alike entries, which share their links and, as candidates,
// are stood for by the earliest of them.
struct point_t {
    int32_t x, y;                      // centre
    int32_t left, top, right, bottom;  // rectangle
    int32_t index;                     // the earliest entry it stands for
    int32_t first, count;              // its entries in `members`
    int32_t id;                        // its place in the list of points
};

struct points_t {
    std::vector<point_t> list;     // by centre x, then y, then rectangle
    std::vector<int32_t> members;  // the entries, alike ones together, earliest first
    bool shared_centres = false;   // two points have one centre (their rectangles differ)
};

// A coordinate as an unsigned value in the same order.
inline uint64_t Ordered(int32_t v) {
    return static_cast<uint32_t>(v) ^ 0x80000000u;
}

struct centre_key_t {
    uint64_t centre;  // x, then y
    uint64_t index;
    // Alike centres are put in order by the rectangle sort below.
    bool operator<(const centre_key_t& o) const { return centre < o.centre; }
};

// Sorted by centre first, in 16-byte keys that compare in one or two steps; only runs
// of one centre (cells stacked on a spot) are then sorted by their rectangles.
void MakePoints(const std::vector<CursorEntry>& entries, std::vector<centre_key_t>& keys, points_t& out) {
    using key_t = centre_key_t;
    const size_t n = entries.size();
    keys.resize(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = {Ordered(entries[i].centre_x) << 32 | Ordered(entries[i].centre_y), i};
    // A merge sort: the quick sort's pivots fall badly on layouts that run down and up
    // again (the two arms of a V), as the edges' and centres' orders below do too.
    std::stable_sort(keys.begin(), keys.end());
    const auto rect_of = [&entries](const key_t& k) -> const title_rect_t& { return entries[k.index].rect; };
    const auto same_rect = [](const title_rect_t& a, const title_rect_t& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    out.list.clear();
    out.list.reserve(n);
    out.shared_centres = false;
    out.members.resize(n);
    for (size_t begin = 0; begin < n;) {
        size_t end = begin + 1;
        while (end < n && keys[end].centre == keys[begin].centre) ++end;
        if (end - begin > 1)
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin),
                      keys.begin() + static_cast<std::ptrdiff_t>(end),
                      [&rect_of](const key_t& a, const key_t& b) {
                          const title_rect_t &ra = rect_of(a), &rb = rect_of(b);
                          if (ra.left != rb.left) return ra.left < rb.left;
                          if (ra.top != rb.top) return ra.top < rb.top;
                          if (ra.right != rb.right) return ra.right < rb.right;
                          if (ra.bottom != rb.bottom) return ra.bottom < rb.bottom;
                          return a.index < b.index;
                      });
        for (size_t m = begin; m < end; ++m) {
            const int32_t i = static_cast<int32_t>(keys[m].index);
            out.members[m] = i;
            const CursorEntry& e = entries[static_cast<size_t>(i)];
            if (m > begin && same_rect(e.rect, rect_of(keys[m - 1]))) {
                ++out.list.back().count;
                continue;
            }
            // A second rectangle about this centre.
            out.shared_centres = out.shared_centres || m > begin;
            const int32_t id = static_cast<int32_t>(out.list.size());
            out.list.push_back({e.centre_x, e.centre_y, e.rect.left, e.rect.top, e.rect.right, e.rect.bottom,
                                i, static_cast<int32_t>(m), 1, id});
        }
        begin = end;
    }
}

// The points along one axis: their ids in the order of their centres on it, and per
// place in that order the run of equal centres it belongs to.
struct axis_order_t {
    std::vector<int32_t> ids;
    std::vector<int32_t> place;               // per point id, its place in `ids`
    std::vector<int32_t> run_begin, run_end;  // per place
    // Where points share centres: per place, the places of its spot (those of its
    // centre, next to each other in either order), from `spot_begin` to before
    // `spot_end`, and the spot's least entry index. Empty where no two points share a
    // centre.
    std::vector<int32_t> spot_begin, spot_end, spot_least;
};

void OrderAlong(const std::vector<point_t>& points, int axis, bool shared_centres, axis_order_t& o) {
    const size_t n = points.size();
    const auto centre = [&points, axis](int32_t id) {
        const point_t& p = points[static_cast<size_t>(id)];
        return axis == 0 ? p.x : p.y;
    };
    o.ids.resize(n);
    for (size_t k = 0; k < n; ++k) o.ids[k] = static_cast<int32_t>(k);
    // The list is in the order of the centres' x already.
    if (axis != 0)
        std::stable_sort(o.ids.begin(), o.ids.end(),
                         [&centre](int32_t a, int32_t b) { return centre(a) < centre(b); });
    o.place.resize(n);
    o.run_begin.resize(n);
    o.run_end.resize(n);
    for (size_t q = 0; q < n; ++q) {
        o.place[static_cast<size_t>(o.ids[q])] = static_cast<int32_t>(q);
        o.run_begin[q] =
            q > 0 && centre(o.ids[q - 1]) == centre(o.ids[q]) ? o.run_begin[q - 1] : static_cast<int32_t>(q);
    }
    for (size_t q = n; q-- > 0;)
        o.run_end[q] = q + 1 < n && centre(o.ids[q + 1]) == centre(o.ids[q]) ? o.run_end[q + 1]
                                                                             : static_cast<int32_t>(q + 1);
    o.spot_begin.clear();
    o.spot_end.clear();
    o.spot_least.clear();
    if (!shared_centres) return;
    o.spot_begin.resize(n);
    o.spot_end.resize(n);
    o.spot_least.resize(n);
    const auto at = [&points, &o](size_t q) -> const point_t& {
        return points[static_cast<size_t>(o.ids[q])];
    };
    for (size_t begin = 0; begin < n;) {
        size_t end = begin + 1;
        int32_t least = at(begin).index;
        for (; end < n && at(end).x == at(begin).x && at(end).y == at(begin).y; ++end)
            least = std::min(least, at(end).index);
        for (size_t q = begin; q < end; ++q)
            o.spot_begin[q] = static_cast<int32_t>(begin), o.spot_end[q] = static_cast<int32_t>(end),
            o.spot_least[q] = least;
        begin = end;
    }
}

// The points' ids in the order of a value of theirs.
void SortedBy(const std::vector<point_t>& points, int32_t (*value)(const point_t&),
              std::vector<uint64_t>& keys, std::vector<int32_t>& ids) {
    keys.resize(points.size());
    for (size_t k = 0; k < points.size(); ++k)
        keys[k] = static_cast<uint64_t>(static_cast<uint32_t>(value(points[k])) ^ 0x80000000u) << 32 | k;
    std::stable_sort(keys.begin(), keys.end());
    ids.resize(points.size());
    for (size_t k = 0; k < keys.size(); ++k) ids[k] = static_cast<int32_t>(keys[k] & 0xFFFFFFFFu);
}

// Per direction and point: whether a point beyond it overlaps it across the direction.
// A sweep from the far end of the direction's axis adds the points beyond, a run of
// equal centres at a time, into a prefix-maximum tree over the near edges of their
// spans across (in their sorted order): one of them overlaps a span when the largest
// far edge among those whose near edge is at most the span's far edge reaches the
// span's near edge.
struct bands_held_t {
    std::array<std::vector<uint8_t>, 4> held;  // per direction and point id
    // Per axis across (0: the vertical spans, 1: the horizontal ones), the points' ids
    // in the order of their near edges.
    std::array<std::vector<int32_t>, 2> by_near;
    // Worked with on the way.
    std::vector<int32_t> by_far;
    std::vector<uint64_t> keys;
    std::vector<int64_t> largest;
    std::vector<uint32_t> near_place, at_most;
};

void BandsHeld(const std::vector<point_t>& points, const axis_order_t (&along)[2], bands_held_t& bands) {
    const size_t n = points.size();
    std::array<std::vector<uint8_t>, 4>& held = bands.held;
    constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
    std::vector<int64_t>& largest = bands.largest;
    std::vector<uint32_t>&near_place = bands.near_place, &at_most = bands.at_most;
    largest.resize(n + 1);
    near_place.resize(n);
    at_most.resize(n);
    for (int across_x = 0; across_x < 2; ++across_x) {
        // Up and down look across the horizontal spans, left and right the vertical ones.
        const auto near_edge =
            across_x ? +[](const point_t& p) { return p.left; } : +[](const point_t& p) { return p.top; };
        const auto far_edge =
            across_x ? +[](const point_t& p) { return p.right; } : +[](const point_t& p) { return p.bottom; };
        std::vector<int32_t>& by_near = bands.by_near[static_cast<size_t>(across_x)];
        SortedBy(points, near_edge, bands.keys, by_near);
        std::vector<int32_t>& by_far = bands.by_far;
        SortedBy(points, far_edge, bands.keys, by_far);
        for (size_t r = 0; r < n; ++r) near_place[static_cast<size_t>(by_near[r])] = static_cast<uint32_t>(r);
        // How many near edges lie at or below each far edge.
        for (size_t r = 0, count = 0; r < n; ++r) {
            const int32_t edge = far_edge(points[static_cast<size_t>(by_far[r])]);
            while (count < n && near_edge(points[static_cast<size_t>(by_near[count])]) <= edge) ++count;
            at_most[static_cast<size_t>(by_far[r])] = static_cast<uint32_t>(count);
        }
        const axis_order_t& o = along[across_x];
        for (int d = across_x; d < 4; d += 2) {
            std::vector<uint8_t>& out = held[static_cast<size_t>(d)];
            out.assign(n, 0);
            std::fill(largest.begin(), largest.end(), kNone);
            const bool from_high = d >= 2;  // right and down: beyond is the higher centre
            for (size_t step = 0; step < n;) {
                // The run of equal centres at this step of the sweep.
                const size_t q = from_high ? n - 1 - step : step;
                const size_t begin = static_cast<size_t>(o.run_begin[q]),
                             end = static_cast<size_t>(o.run_end[q]);
                for (size_t r = begin; r < end; ++r) {
                    const size_t id = static_cast<size_t>(o.ids[r]);
                    int64_t most = kNone;
                    for (size_t i = at_most[id]; i > 0; i &= i - 1) most = std::max(most, largest[i]);
                    out[id] = most >= near_edge(points[id]);
                }
                for (size_t r = begin; r < end; ++r) {
                    const size_t id = static_cast<size_t>(o.ids[r]);
                    const int64_t edge = far_edge(points[id]);
                    for (size_t i = near_place[id] + 1; i <= n; i += i & (~i + 1))
                        largest[i] = std::max(largest[i], edge);
                }
                step += end - begin;
            }
        }
    }
}

constexpr int32_t kUnsettled = -2;

// Per axis across, the points in the order of the near edges of their spans across:
// those overlapping a given span have their near edge at most its far edge and at
// least its near edge less the longest span of all, a run of this order that is read
// straight through. Where a band holds few points but far away (cells scattered over a
// large area), reading that run is cheaper than a search of the centres' tree, whose
// nodes across such a band are nearly all wide enough to overlap it.
class band_lists_t {
public:
    static constexpr size_t kMost = 48;  // points a run may hold before the tree is asked

    // `by_near`: per axis across, the ids in the order of their near edges.
    void Fill(const std::vector<point_t>& points, const std::array<std::vector<int32_t>, 2>& by_near) {
        for (int across_x = 0; across_x < 2; ++across_x) {
            axis_t& a = axes_[across_x];
            const std::vector<int32_t>& ids = by_near[static_cast<size_t>(across_x)];
            a.near.clear();
            a.points.clear();
            a.longest = 0;
            a.near.reserve(points.size());
            a.points.reserve(points.size());
            for (const int32_t id : ids) {
                const point_t& p = points[static_cast<size_t>(id)];
                const int32_t near = across_x ? p.left : p.top, far = across_x ? p.right : p.bottom;
                a.near.push_back(near);
                a.points.push_back({far, p.x, p.y, p.index, id});
                a.longest = std::max(a.longest, int64_t{far} - near);
            }
            // Each point's run starts where the near edges reach its own less the longest
            // span: in the near edges' order these starts only grow, so one pass finds
            // them all (a search per point costs a guess per halving).
            a.start.resize(points.size());
            for (size_t r = 0, begin = 0; r < ids.size(); ++r) {
                const int64_t lowest = int64_t{a.near[r]} - a.longest;
                while (int64_t{a.near[begin]} < lowest) ++begin;
                a.start[static_cast<size_t>(ids[r])] = static_cast<uint32_t>(begin);
            }
        }
    }

    // The nearest point beyond `from` in direction d among those overlapping it across
    // d, or kUnsettled when the run that holds them is longer than kMost.
    int32_t Nearest(const point_t& from, int d) const {
        const bool across_x = d == 1 || d == 3;
        const axis_t& a = axes_[across_x ? 1 : 0];
        const int64_t near = across_x ? from.left : from.top, far = across_x ? from.right : from.bottom;
        size_t r = a.start[static_cast<size_t>(from.id)];
        nearest_t band;
        for (size_t read = 0; r < a.near.size() && a.near[r] <= far; ++r) {
            if (++read > kMost) return kUnsettled;
            const entry_t& other = a.points[r];
            if (other.far < near || other.id == from.id || !CursorBeyond(d, other.x, other.y, from.x, from.y))
                continue;
            band.offer(other.index, CursorSquared(static_cast<double>(other.x) - from.x,
                                                  static_cast<double>(other.y) - from.y));
        }
        return band.index;
    }

private:
    struct entry_t {
        int32_t far, x, y, index, id;
    };
    struct axis_t {
        std::vector<int32_t> near;    // in their order
        std::vector<entry_t> points;  // the same order
        int64_t longest = 0;          // the longest span (none is shorter than 0)
        std::vector<uint32_t> start;  // per point id, where its run starts
    };
    axis_t axes_[2];
};

// Looks a walk may take before the tree is asked instead; a look takes in a whole spot
// (the points of one centre, next to each other along either axis, all as near), so
// that cells stacked deep on their spots are walked past as cheaply as single ones.
constexpr int32_t kWalkLooks = 8;

// The link of point k in direction d by a walk outward along the direction's axis that
// stops once the distance along the axis alone passes the nearest that wins (in the
// band when one is held, else in the half plane); kUnsettled after kWalkLooks looks,
// with `band_seen` telling whether a point in the band was met by then.
// Compiled apart for layouts with spots and without, so that the common walk past
// single points costs no more for them.
template <bool kSpots>
int32_t WalkOf(const std::vector<point_t>& points, const axis_order_t& o, size_t k, int d, bool band_held,
               bool* band_seen) {
    const point_t& from = points[k];
    const bool along_x = d == 0 || d == 2;
    const int32_t own = along_x ? from.x : from.y;
    const size_t n = points.size();
    const size_t place = static_cast<size_t>(o.place[k]);
    const bool forward = d >= 2;
    nearest_t band, half;
    int32_t looks = 0;
    for (size_t q = forward ? static_cast<size_t>(o.run_end[place]) : static_cast<size_t>(o.run_begin[place]);
         forward ? q < n : q > 0;) {
        const size_t at = forward ? q : q - 1;
        if (++looks > kWalkLooks) {
            if (band_seen) *band_seen = band.index >= 0;
            return kUnsettled;
        }
        const point_t& other = points[static_cast<size_t>(o.ids[at])];
        const size_t begin = kSpots ? static_cast<size_t>(o.spot_begin[at]) : at,
                     end = kSpots ? static_cast<size_t>(o.spot_end[at]) : at + 1;
        q = forward ? end : begin;
        const double along = static_cast<double>(along_x ? other.x : other.y) - own;
        const double floor = along * along;
        if (band_held) {
            if (band.index >= 0 && floor > band.distance) break;
        } else if (half.index >= 0 && floor > half.distance) {
            break;
        }
        if constexpr (!kSpots) {
            const bool overlaps = band_held && Overlaps(d, from, other);
            if (!overlaps && half.index >= 0 && floor > half.distance) continue;
            const double distance =
                CursorSquared(static_cast<double>(other.x) - from.x, static_cast<double>(other.y) - from.y);
            half.offer(other.index, distance);
            if (overlaps) band.offer(other.index, distance);
        } else {
            const double distance =
                CursorSquared(static_cast<double>(other.x) - from.x, static_cast<double>(other.y) - from.y);
            half.offer(o.spot_least[at], distance);
            if (!band_held || (band.index >= 0 && distance > band.distance)) continue;
            for (size_t r = begin; r < end; ++r) {
                const point_t& member = points[static_cast<size_t>(o.ids[r])];
                if (Overlaps(d, from, member)) band.offer(member.index, distance);
            }
        }
    }
    return band.index >= 0 ? band.index : half.index;
}

int32_t Walk(const std::vector<point_t>& points, const axis_order_t& o, size_t k, int d, bool band_held,
             bool* band_seen = nullptr) {
    return o.spot_end.empty() ? WalkOf<false>(points, o, k, d, band_held, band_seen)
                              : WalkOf<true>(points, o, k, d, band_held, band_seen);
}

// A tree of the points' centres, split at the median of the wider axis, whose nodes
// know the bounds of their centres and rectangles and their smallest entry index. A
// search starts in the leaf of its own point and goes up: at each level it looks into
// the other child, skipping it when it cannot hold a point beyond the start, nor one
// nearer than the nearest found (or as near and earlier in the list), nor, while the
// band is empty, one overlapping the start across the direction; and it stops once
// every split plane around the start lies farther than the nearest that wins. One
// search finds a point's four links together, its nodes and distances shared. So a
// search costs a few leaves for any layout, rows, stacks and diagonals alike.
class centre_tree_t {
public:
    // Made again over these points; `points` is left holding what the tree held before.
    void Take(std::vector<point_t>& points) {
        points_.swap(points);
        leaf_of_.resize(points_.size());
        nodes_.clear();
        nodes_.reserve(points_.size() / 2 + 1);  // leaves hold more than kLeaf / 2
        if (!points_.empty()) Build(0, static_cast<int32_t>(points_.size()), -1);
    }

    // The point at a place in the tree's order (its id in the list the tree was made
    // from): searches from one after the other start in the same leaf.
    int32_t IdAt(size_t at) const { return points_[at].id; }
    const point_t& PointAt(size_t at) const { return points_[at]; }

    // The links of the point at `k` in the directions of `wanted` (bit d for direction
    // d): per direction the nearest beyond it in its band, else in the half plane; -1
    // when none lies beyond (and in a direction not wanted). `band_held` (per direction):
    // whether any point beyond overlaps it across the direction; without one the band is
    // not searched for. The directions share one way up and one walk of the tree: a
    // node is skipped once no direction still wants it, and a direction drops out once
    // nothing outside can be nearer than its nearest.
    std::array<int32_t, 4> Links(size_t k, uint32_t wanted, const std::array<bool, 4>& band_held) {
        const point_t& from = points_[k];
        Climb(k);
        found_t found;
        uint32_t open = wanted & 0xFu;
        Search(path_[0], from, open, band_held, found);
        for (size_t level = 0; level + 1 < path_.size() && open; ++level) {
            // A direction is settled once nothing outside this node can be as near as
            // its nearest that wins.
            for (uint32_t rest = open; rest; rest &= rest - 1) {
                const int d = __builtin_ctz(rest);
                const nearest_t& winner = band_held[static_cast<size_t>(d)] ? found.band[d] : found.half[d];
                if (winner.index >= 0 && Outside(level, d) > winner.distance) open &= ~(1u << d);
            }
            if (!open) break;
            const node_t& parent = nodes_[static_cast<size_t>(path_[level + 1])];
            Search(parent.low == path_[level] ? parent.high : parent.low, from, open, band_held, found);
        }
        std::array<int32_t, 4> links{-1, -1, -1, -1};
        for (int d = 0; d < 4; ++d)
            if (wanted >> d & 1u)
                links[static_cast<size_t>(d)] =
                    found.band[d].index >= 0 ? found.band[d].index : found.half[d].index;
        return links;
    }

private:
    static constexpr int32_t kLeaf = 8;
    static constexpr double kFar = 1e300;
    struct node_t {
        int32_t begin = 0, end = 0;   // the node's points
        int32_t low = -1, high = -1;  // children; none in a leaf
        int32_t parent = -1;
        bool by_x = true;  // the split's axis
        // Along it, the low child's centres lie at or below `low_to`, the high child's at
        // or above `high_from`.
        int32_t low_to = 0, high_from = 0;
        int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;                // centres
        int32_t min_left = 0, max_right = 0, min_top = 0, max_bottom = 0;  // rectangles
        int32_t min_index = 0;
    };
    struct visit_t {
        int32_t node;
        uint32_t open;  // the directions that may still want it
        double floor;
    };

    int32_t Build(int32_t begin, int32_t end, int32_t parent) {
        const int32_t at = static_cast<int32_t>(nodes_.size());
        nodes_.emplace_back();
        node_t node;
        node.begin = begin, node.end = end, node.parent = parent;
        const point_t& first = points_[static_cast<size_t>(begin)];
        node.min_x = node.max_x = first.x, node.min_y = node.max_y = first.y;
        node.min_left = first.left, node.max_right = first.right;
        node.min_top = first.top, node.max_bottom = first.bottom;
        node.min_index = first.index;
        for (int32_t m = begin + 1; m < end; ++m) {
            const point_t& p = points_[static_cast<size_t>(m)];
            node.min_x = std::min(node.min_x, p.x), node.max_x = std::max(node.max_x, p.x);
            node.min_y = std::min(node.min_y, p.y), node.max_y = std::max(node.max_y, p.y);
            node.min_left = std::min(node.min_left, p.left),
            node.max_right = std::max(node.max_right, p.right);
            node.min_top = std::min(node.min_top, p.top),
            node.max_bottom = std::max(node.max_bottom, p.bottom);
            node.min_index = std::min(node.min_index, p.index);
        }
        if (end - begin > kLeaf) {
            node.by_x = int64_t{node.max_x} - node.min_x >= int64_t{node.max_y} - node.min_y;
            const bool by_x = node.by_x;
            const auto coordinate = [by_x](const point_t& p) { return by_x ? p.x : p.y; };
            const auto first = points_.begin() + begin, last = points_.begin() + end;
            int32_t middle = begin + (end - begin) / 2;
            std::nth_element(
                first, points_.begin() + middle, last,
                [&coordinate](const point_t& a, const point_t& b) { return coordinate(a) < coordinate(b); });
            const int32_t median = coordinate(points_[static_cast<size_t>(middle)]);
            node.low_to = node.high_from = median;
            if ((by_x ? node.min_x != node.max_x : node.min_y != node.max_y)) {
                // Centres equal to the median go to one side, the one nearer the middle,
                // so that the split plane lies between two centres: a stack of equal
                // centres stays in one child.
                const auto below =
                    std::partition(first, last, [&](const point_t& p) { return coordinate(p) < median; });
                const auto above =
                    std::partition(below, last, [&](const point_t& p) { return coordinate(p) == median; });
                const int32_t low_end = static_cast<int32_t>(below - points_.begin());
                const int32_t high_start = static_cast<int32_t>(above - points_.begin());
                const bool before =
                    low_end > begin && (high_start == end || middle - low_end <= high_start - middle);
                middle = before ? low_end : high_start;
                int32_t low_to = coordinate(*first), high_from = coordinate(*(last - 1));
                for (auto p = first; p != points_.begin() + middle; ++p)
                    low_to = std::max(low_to, coordinate(*p));
                for (auto p = points_.begin() + middle; p != last; ++p)
                    high_from = std::min(high_from, coordinate(*p));
                node.low_to = low_to, node.high_from = high_from;
            }
            node.low = Build(begin, middle, at);
            node.high = Build(middle, end, at);
        } else {
            for (int32_t m = begin; m < end; ++m) leaf_of_[static_cast<size_t>(m)] = at;
        }
        nodes_[static_cast<size_t>(at)] = node;
        return at;
    }

    // The way up from the point's leaf, and at each node the split plane that parts it
    // from its sibling: its squared distance from the point, and the direction in which
    // the sibling lies wholly behind the point (none when across the split's axis).
    void Climb(size_t k) {
        const point_t& from = points_[k];
        path_.clear();
        for (int32_t node = leaf_of_[k]; node >= 0; node = nodes_[static_cast<size_t>(node)].parent)
            path_.push_back(node);
        planes_.assign(path_.size(), {kFar, -1});
        for (size_t level = 1; level < path_.size(); ++level) {
            const node_t& parent = nodes_[static_cast<size_t>(path_[level])];
            const int32_t own = parent.by_x ? from.x : from.y;
            const bool in_low = parent.low == path_[level - 1];
            const double plane = in_low ? static_cast<double>(parent.high_from) - own
                                        : static_cast<double>(own) - parent.low_to;
            // The high child lies right of (below) the point, the low one left of (above) it.
            planes_[level] = {plane * plane, parent.by_x ? (in_low ? 0 : 2) : (in_low ? 1 : 3)};
        }
        // Per node on the way up and direction, the least squared distance to any centre
        // outside the node that may lie beyond (from the split planes of the nodes above).
        outside_.assign(path_.size(), {kFar, kFar, kFar, kFar});
        for (size_t level = path_.size() - 1; level-- > 0;)
            for (int d = 0; d < 4; ++d)
                outside_[level][static_cast<size_t>(d)] =
                    std::min(outside_[level + 1][static_cast<size_t>(d)],
                             planes_[level + 1].behind == d ? kFar : planes_[level + 1].squared);
    }

    double Outside(size_t level, int d) const { return outside_[level][static_cast<size_t>(d)]; }

    // The nearest found so far per direction, in the band and in the half plane.
    struct found_t {
        nearest_t band[4], half[4];
    };

    // Offers every entry of the subtree at `root` to the directions of `open` whose
    // nearest found does not rule it out.
    void Search(int32_t root, const point_t& from, uint32_t open, const std::array<bool, 4>& band_held,
                found_t& found) {
        stack_.assign(1, {root, open, Floor(nodes_[static_cast<size_t>(root)], from)});
        while (!stack_.empty()) {
            const visit_t visit = stack_.back();
            stack_.pop_back();
            const node_t& node = nodes_[static_cast<size_t>(visit.node)];
            const uint32_t live = Wanted(node, visit.floor, from, visit.open, band_held, found);
            if (!live) continue;
            if (node.low < 0) {
                for (int32_t m = node.begin; m < node.end; ++m) {
                    const point_t& other = points_[static_cast<size_t>(m)];
                    uint32_t offered = Beyond(other.x, other.y, other.x, other.y, from) & live;
                    if (!offered || other.index == from.index) continue;
                    const double distance = CursorSquared(static_cast<double>(other.x) - from.x,
                                                          static_cast<double>(other.y) - from.y);
                    for (; offered; offered &= offered - 1) {
                        const int d = __builtin_ctz(offered);
                        found.half[d].offer(other.index, distance);
                        if (band_held[static_cast<size_t>(d)] && Overlaps(d, from, other))
                            found.band[d].offer(other.index, distance);
                    }
                }
                continue;
            }
            // The nearer child last, so that it is searched first (of two as near, the
            // one holding the earlier entry).
            const node_t& low = nodes_[static_cast<size_t>(node.low)];
            const node_t& high = nodes_[static_cast<size_t>(node.high)];
            const visit_t a{node.low, live, Floor(low, from)}, b{node.high, live, Floor(high, from)};
            const bool low_first =
                a.floor < b.floor || (a.floor == b.floor && low.min_index < high.min_index);
            stack_.push_back(low_first ? b : a);
            stack_.push_back(low_first ? a : b);
        }
    }

    // The least squared distance from the point's centre to any centre in the node
    // (never more than the distance computed for one of them).
    static double Floor(const node_t& node, const point_t& from) {
        const auto gap = [](int32_t c, int32_t lo, int32_t hi) {
            return c < lo ? static_cast<double>(lo) - c : c > hi ? static_cast<double>(c) - hi : 0.0;
        };
        return CursorSquared(gap(from.x, node.min_x, node.max_x), gap(from.y, node.min_y, node.max_y));
    }

    // No entry of the node can be nearer than the nearest found (or as near and earlier).
    static bool NoNearer(const node_t& node, double floor, const nearest_t& best) {
        return best.index >= 0 &&
               (floor > best.distance || (floor == best.distance && node.min_index > best.index));
    }

    // The directions (bit d for direction d) in which a centre within these bounds may
    // lie beyond the start.
    static uint32_t Beyond(int32_t min_x, int32_t min_y, int32_t max_x, int32_t max_y, const point_t& from) {
        return static_cast<uint32_t>(min_x < from.x) | static_cast<uint32_t>(min_y < from.y) << 1 |
               static_cast<uint32_t>(max_x > from.x) << 2 | static_cast<uint32_t>(max_y > from.y) << 3;
    }

    // The directions of `open` for which an entry of the node may lie beyond the start
    // and be nearer than the nearest found (or as near and earlier): in the band, where
    // the bounds of the node's rectangles overlap the start across the direction, or in
    // the half plane while the band holds nothing.
    static uint32_t Wanted(const node_t& node, double floor, const point_t& from, uint32_t open,
                           const std::array<bool, 4>& band_held, const found_t& found) {
        const uint32_t beyond = Beyond(node.min_x, node.min_y, node.max_x, node.max_y, from);
        const bool across_x = node.min_left <= from.right && from.left <= node.max_right;
        const bool across_y = node.min_top <= from.bottom && from.top <= node.max_bottom;
        uint32_t live = 0;
        for (uint32_t rest = open & beyond; rest; rest &= rest - 1) {
            const int d = __builtin_ctz(rest);
            const bool may_overlap =
                band_held[static_cast<size_t>(d)] && (d == 1 || d == 3 ? across_x : across_y);
            const nearest_t& band = found.band[d];
            const bool band_wanted = may_overlap && !NoNearer(node, floor, band);
            const bool half_wanted = band.index < 0 && !NoNearer(node, floor, found.half[d]);
            if (band_wanted || half_wanted) live |= 1u << d;
        }
        return live;
    }

    std::vector<point_t> points_;
    std::vector<int32_t> leaf_of_;  // per point, its leaf
    std::vector<node_t> nodes_;
    // Kept between searches.
    std::vector<visit_t> stack_;
    struct plane_t {
        double squared;
        int behind;
    };
    std::vector<int32_t> path_;
    std::vector<plane_t> planes_;
    std::vector<std::array<double, 4>> outside_;
};

}  // namespace title_links_local

struct cursor_links_work_t::lists_t {
    std::vector<title_links_local::centre_key_t> keys;
    title_links_local::points_t points;
    title_links_local::axis_order_t along[2];
    title_links_local::bands_held_t bands;
    std::vector<std::array<int32_t, 4>> links;
    title_links_local::band_lists_t band_lists;
    std::vector<title_links_local::point_t> tree_points;
    title_links_local::centre_tree_t tree;
};

cursor_links_work_t::cursor_links_work_t() : lists(std::make_unique<lists_t>()) {}
cursor_links_work_t::~cursor_links_work_t() = default;
cursor_links_work_t::cursor_links_work_t(cursor_links_work_t&&) noexcept = default;
cursor_links_work_t& cursor_links_work_t::operator=(cursor_links_work_t&&) noexcept = default;

void LinkCursorEntries(std::vector<CursorEntry>& entries) {
    cursor_links_work_t work;
    LinkCursorEntries(entries, work);
}

void LinkCursorEntries(std::vector<CursorEntry>& entries, cursor_links_work_t& work) {
    using namespace title_links_local;
    cursor_links_work_t::lists_t& lists = *work.lists;
    points_t& points = lists.points;
    MakePoints(entries, lists.keys, points);
    const size_t n = points.list.size();
    // A point's links go to every entry it stands for; none is the entry itself.
    const auto give = [&entries, &points](const point_t& p, const std::array<int32_t, 4>& link) {
        for (int32_t m = p.first; m < p.first + p.count; ++m) {
            const int32_t i = points.members[static_cast<size_t>(m)];
            for (size_t d = 0; d < 4; ++d)
                entries[static_cast<size_t>(i)].links[d] = link[d] >= 0 ? link[d] : i;
        }
    };
    axis_order_t(&along)[2] = lists.along;
    OrderAlong(points.list, 0, points.shared_centres, along[0]);
    // A first look at a few points, left and right: walks that run out of looks with a
    // point of their band met mean a crowded layout, whose bands are nearly all held and
    // where the tree answers every link cheaper, with no order along y nor bands worked
    // out. Otherwise the bands are worked out and the walks go on.
    const size_t probe = std::min<size_t>(n, 16);
    size_t crowded = 0;
    for (size_t k = 0; k < probe; ++k)
        for (int d = 0; d < 4; d += 2) {
            bool band_seen = false;
            crowded += Walk(points.list, along[0], k, d, true, &band_seen) == kUnsettled && band_seen;
        }
    if (crowded * 4 >= probe) {
        // Searched for as held: the search finds the band empty where it is.
        centre_tree_t& tree = lists.tree;
        tree.Take(points.list);
        // In the tree's order, so that searches one after the other start in one leaf.
        for (size_t at = 0; at < n; ++at)
            give(tree.PointAt(at), tree.Links(at, 0xFu, {true, true, true, true}));
        return;
    }
    OrderAlong(points.list, 1, points.shared_centres, along[1]);
    BandsHeld(points.list, along, lists.bands);
    const std::array<std::vector<uint8_t>, 4>& held = lists.bands.held;
    std::vector<std::array<int32_t, 4>>& links = lists.links;
    links.resize(n);
    size_t unsettled = 0;
    // Walks while they mostly settle; once they mostly do not, the tree answers the rest.
    bool walking = true;
    for (size_t k = 0; k < n; ++k)
        for (int d = 0; d < 4; ++d) {
            const bool band_held = held[static_cast<size_t>(d)][k] != 0;
            int32_t& link = links[k][static_cast<size_t>(d)];
            link = walking ? Walk(points.list, along[d == 0 || d == 2 ? 0 : 1], k, d, band_held) : kUnsettled;
            if (link != kUnsettled) continue;
            ++unsettled;
            walking = walking && unsettled * 4 < 64 + k * 4;
        }
    // A band held by few points: its list answers; the tree the rest.
    if (unsettled > 0) {
        band_lists_t& bands = lists.band_lists;
        bands.Fill(points.list, lists.bands.by_near);
        unsettled = 0;
        for (size_t k = 0; k < n; ++k)
            for (size_t d = 0; d < 4; ++d) {
                int32_t& link = links[k][d];
                if (link != kUnsettled) continue;
                if (held[d][k]) link = bands.Nearest(points.list[k], static_cast<int>(d));
                unsettled += link == kUnsettled;
            }
    }
    if (unsettled > 0) {
        centre_tree_t& tree = lists.tree;
        lists.tree_points.assign(points.list.begin(), points.list.end());
        tree.Take(lists.tree_points);
        for (size_t at = 0; at < n; ++at) {
            const size_t k = static_cast<size_t>(tree.IdAt(at));
            uint32_t wanted = 0;
            std::array<bool, 4> band_held{};
            for (size_t d = 0; d < 4; ++d) {
                wanted |= static_cast<uint32_t>(links[k][d] == kUnsettled) << d;
                band_held[d] = held[d][k] != 0;
            }
            if (!wanted) continue;
            const std::array<int32_t, 4> found = tree.Links(at, wanted, band_held);
            for (size_t d = 0; d < 4; ++d)
                if (wanted >> d & 1u) links[k][d] = found[d];
        }
    }
    for (size_t k = 0; k < n; ++k) give(points.list[k], links[k]);
}

}  // namespace quenlow::system::title
