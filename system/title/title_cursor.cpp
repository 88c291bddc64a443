// The title's keyboard cursor, the pointer it moves and the translation of pad,
// wheel and extra mouse buttons into window messages.
#include "system/title/title_cursor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "graphics/di_application.h"
#include "graphics/input_direction.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "menu/menu2.h"
#include "olib/registry_settings.h"
#include "platform/input/key_codes.h"
#include "system/title/title_state.h"

namespace quenlow::system::title {

namespace title_cursor_local {

// Where the title last moved the pointer, and the real pointer as it read then: the
// virtual pointer stands in while the real one stays where the move left it.
struct virtual_pointer_t {
    bool active = false;
    int32_t x = 0, y = 0;
    bool had_real = false;
    int32_t real_x = 0, real_y = 0;
};
virtual_pointer_t g_virtual;
// The pointer as the title last read or set it.
struct last_pointer_t {
    bool known = false;
    int32_t x = 0, y = 0;
};
last_pointer_t g_last;

bool ReadRealPointer(int32_t* x, int32_t* y) {
    if (!app::shell_services) return false;
    float fx = 0.0f, fy = 0.0f;
    bool inside = false;
    app::shell_services->GetClientCursor(&fx, &fy, &inside);
    *x = static_cast<int32_t>(fx);
    *y = static_cast<int32_t>(fy);
    return true;
}

title_window_t DefaultWindow() {
    title_window_t w;
    w.post = [](uint32_t message, uintptr_t wparam, intptr_t lparam) {
        if (app::shell_services) app::shell_services->PostMainWindowMessage(message, wparam, lparam);
    };
    w.read_pointer = ReadRealPointer;
    w.set_pointer = [](int32_t x, int32_t y) {
        if (menu2::pointer::set_at_once) menu2::pointer::set_at_once(x, y);
    };
    w.glide_pending = [] { return menu2::pointer::glide_pending && menu2::pointer::glide_pending(); };
    return w;
}

// Squared distances in floating point: exact for any screen, and no overflow for
// rectangles from odd data.
double Squared(double dx, double dy) {
    return dx * dx + dy * dy;
}

// Whether (x, y) lies strictly beyond (from_x, from_y) in direction d (left, up,
// right, down).
bool Beyond(int d, int32_t x, int32_t y, int32_t from_x, int32_t from_y) {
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

// Whether two entries overlap across direction d: their horizontal spans for up and
// down, their vertical spans for left and right (edges touching count).
bool Overlaps(int d, const CursorEntry& a, const CursorEntry& b) {
    return d == 1 || d == 3 ? a.rect.left <= b.rect.right && b.rect.left <= a.rect.right
                            : a.rect.top <= b.rect.bottom && b.rect.top <= a.rect.bottom;
}

double CentreDistance(const CursorEntry& a, const CursorEntry& b) {
    return Squared(static_cast<double>(b.centre_x) - a.centre_x,
                   static_cast<double>(b.centre_y) - a.centre_y);
}

// The nearest entry beyond entry i in direction d, among those overlapping it across
// d when `band` is set, by a look at every entry; -1 when none.
int32_t NearestBeyond(const std::vector<CursorEntry>& entries, size_t i, int d, bool band) {
    const CursorEntry& from = entries[i];
    int32_t best = -1;
    double best_distance = 0.0;
    for (size_t j = 0; j < entries.size(); ++j) {
        const CursorEntry& other = entries[j];
        if (j == i || (band && !Overlaps(d, from, other)) ||
            !Beyond(d, other.centre_x, other.centre_y, from.centre_x, from.centre_y))
            continue;
        const double distance = CentreDistance(from, other);
        if (best < 0 || distance < best_distance) best = static_cast<int32_t>(j), best_distance = distance;
    }
    return best;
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

// A tree of the entries' centres, split at the median of the wider axis, whose nodes
// know the bounds of their centres and rectangles and their smallest entry index. A
// search starts in the leaf of its own entry and goes up: at each level it looks into
// the other child, skipping it when it cannot hold an entry beyond the start, nor one
// nearer than the nearest found (or as near and earlier in the list), nor, while the
// band is empty, one overlapping the start across the direction; and it stops once
// every split plane around the start lies farther than the nearest in the band. So a
// search costs a few leaves for any layout, rows, stacks and diagonals alike, where a
// walk along one axis meets every entry past a start with nothing in its band.
class centre_tree_t {
public:
    explicit centre_tree_t(const std::vector<CursorEntry>& entries) {
        const size_t n = entries.size();
        // Entries alike in centre and rectangle (cells stacked on one spot) share their
        // links and, as candidates, are stood for by the earliest of them: one point each.
        std::vector<std::array<int32_t, 7>> keys(n);
        for (size_t i = 0; i < n; ++i) {
            const CursorEntry& e = entries[i];
            keys[i] = {e.centre_x,
                       e.centre_y,
                       e.rect.left,
                       e.rect.top,
                       e.rect.right,
                       e.rect.bottom,
                       static_cast<int32_t>(i)};
        }
        std::sort(keys.begin(), keys.end());
        members_.resize(n);
        for (size_t m = 0; m < n; ++m) {
            const std::array<int32_t, 7>& k = keys[m];
            members_[m] = k[6];
            if (m > 0 && std::equal(k.begin(), k.begin() + 6, keys[m - 1].begin())) {
                ++points_.back().count;
                continue;
            }
            points_.push_back({k[0], k[1], k[2], k[3], k[4], k[5], k[6], static_cast<int32_t>(m), 1});
        }
        leaf_of_.resize(points_.size());
        nodes_.reserve(points_.size() / 2 + 1);  // leaves hold more than kLeaf / 2
        if (!points_.empty()) Build(0, static_cast<int32_t>(points_.size()), -1);
    }

    // The points in the tree's order: searches from one after the other start in the
    // same leaf.
    size_t size() const { return points_.size(); }
    // The entries the point at `k` stands for.
    template <class F>
    void for_each_member(size_t k, F&& f) const {
        const point_t& p = points_[k];
        for (int32_t m = p.first; m < p.first + p.count; ++m) f(members_[static_cast<size_t>(m)]);
    }

    // The link of the point at `k` in direction d: the nearest beyond it in its band,
    // else in the half plane; -1 when none lies beyond. The four directions of one
    // point share the way up from its leaf.
    int32_t Link(size_t k, int d) {
        const point_t& from = points_[k];
        if (path_of_ != k) Climb(k);
        // For each node on the way up, the least squared distance to any centre outside
        // it that may lie beyond (from the split planes of the nodes above; a child
        // wholly behind the start along the direction does not count).
        for (size_t level = path_.size() - 1; level-- > 0;)
            outside_[level] = std::min(outside_[level + 1],
                                       planes_[level + 1].behind == d ? kFar : planes_[level + 1].squared);
        nearest_t band, half;
        Search(path_[0], from, d, band, half);
        for (size_t level = 0; level + 1 < path_.size(); ++level) {
            // Nothing outside can be as near as the band's nearest.
            if (band.index >= 0 && outside_[level] > band.distance) break;
            const node_t& parent = nodes_[static_cast<size_t>(path_[level + 1])];
            Search(parent.low == path_[level] ? parent.high : parent.low, from, d, band, half);
        }
        return band.index >= 0 ? band.index : half.index;
    }

private:
    static constexpr int32_t kLeaf = 8;
    static constexpr double kFar = 1e300;
    struct point_t {
        int32_t x, y;                      // centre
        int32_t left, top, right, bottom;  // rectangle
        int32_t index;                     // the earliest entry it stands for
        int32_t first, count;              // its entries in `members_`
    };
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
        double floor;
    };

    // Whether two rectangles overlap across direction d (edges touching count).
    static bool Overlaps(int d, const point_t& a, const point_t& b) {
        return d == 1 || d == 3 ? a.left <= b.right && b.left <= a.right
                                : a.top <= b.bottom && b.top <= a.bottom;
    }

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
        path_of_ = k;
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
        outside_.assign(path_.size(), kFar);
    }

    // Offers every entry of the subtree at `root` that the nearest found does not rule out.
    void Search(int32_t root, const point_t& from, int d, nearest_t& band, nearest_t& half) {
        stack_.assign(1, {root, Floor(nodes_[static_cast<size_t>(root)], from)});
        while (!stack_.empty()) {
            const visit_t visit = stack_.back();
            stack_.pop_back();
            const node_t& node = nodes_[static_cast<size_t>(visit.node)];
            if (Skips(node, visit.floor, from, d, band, half)) continue;
            if (node.low < 0) {
                for (int32_t m = node.begin; m < node.end; ++m) {
                    const point_t& other = points_[static_cast<size_t>(m)];
                    if (other.index == from.index || !Beyond(d, other.x, other.y, from.x, from.y)) continue;
                    const double distance =
                        Squared(static_cast<double>(other.x) - from.x, static_cast<double>(other.y) - from.y);
                    half.offer(other.index, distance);
                    if (Overlaps(d, from, other)) band.offer(other.index, distance);
                }
                continue;
            }
            // The nearer child last, so that it is searched first (of two as near, the
            // one holding the earlier entry).
            const node_t& low = nodes_[static_cast<size_t>(node.low)];
            const node_t& high = nodes_[static_cast<size_t>(node.high)];
            const visit_t a{node.low, Floor(low, from)}, b{node.high, Floor(high, from)};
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
        return Squared(gap(from.x, node.min_x, node.max_x), gap(from.y, node.min_y, node.max_y));
    }

    // No entry of the node can be nearer than the nearest found (or as near and earlier).
    static bool NoNearer(const node_t& node, double floor, const nearest_t& best) {
        return best.index >= 0 &&
               (floor > best.distance || (floor == best.distance && node.min_index > best.index));
    }

    static bool Skips(const node_t& node, double floor, const point_t& from, int d, const nearest_t& band,
                      const nearest_t& half) {
        switch (d) {
            case 0:
                if (node.min_x >= from.x) return true;
                break;
            case 1:
                if (node.min_y >= from.y) return true;
                break;
            case 2:
                if (node.max_x <= from.x) return true;
                break;
            default:
                if (node.max_y <= from.y) return true;
        }
        // Whether an entry of the node may overlap across the direction: the bounds of
        // its rectangles do.
        const bool may_overlap = d == 1 || d == 3
                                     ? node.min_left <= from.right && from.left <= node.max_right
                                     : node.min_top <= from.bottom && from.top <= node.max_bottom;
        const bool band_wanted = may_overlap && !NoNearer(node, floor, band);
        // The half plane counts only while the band holds nothing.
        const bool half_wanted = band.index < 0 && !NoNearer(node, floor, half);
        return !band_wanted && !half_wanted;
    }

    std::vector<int32_t> members_;  // the entries, alike ones together, earliest first
    std::vector<point_t> points_;
    std::vector<int32_t> leaf_of_;  // per point, its leaf
    std::vector<node_t> nodes_;
    // Kept between searches.
    std::vector<visit_t> stack_;
    struct plane_t {
        double squared;
        int behind;
    };
    size_t path_of_ = SIZE_MAX;
    std::vector<int32_t> path_;
    std::vector<plane_t> planes_;
    std::vector<double> outside_;
};

// Every entry's four links: the nearest beyond it in the band across the direction,
// else in the half plane, else itself.
void LinkAll(std::vector<CursorEntry>& entries) {
    centre_tree_t tree(entries);
    for (size_t k = 0; k < tree.size(); ++k)
        for (int d = 0; d < 4; ++d) {
            const int32_t link = tree.Link(k, d);
            tree.for_each_member(k, [&entries, link, d](int32_t i) {
                entries[static_cast<size_t>(i)].links[static_cast<size_t>(d)] = link >= 0 ? link : i;
            });
        }
}

// Packs client coordinates as a mouse message's position.
intptr_t PackPosition(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                                 (static_cast<uint32_t>(x) & 0xFFFF));
}

void PostClick(bool left) {
    PostTitleMessage(left ? kTitleLeftDown : kTitleRightDown);
    PostTitleMessage(left ? kTitleLeftUp : kTitleRightUp);
}

}  // namespace title_cursor_local

title_window_t& TitleWindow() {
    static title_window_t window = title_cursor_local::DefaultWindow();
    return window;
}

void ResetTitleWindow() {
    TitleWindow() = title_cursor_local::DefaultWindow();
    title_cursor_local::g_virtual = {};
    title_cursor_local::g_last = {};
    TitleDirectionRepeat() = {};
}

bool ReadTitlePointer(int32_t* x, int32_t* y) {
    using title_cursor_local::g_last;
    using title_cursor_local::g_virtual;
    int32_t rx = 0, ry = 0;
    const bool real = TitleWindow().read_pointer && TitleWindow().read_pointer(&rx, &ry);
    if (real && g_last.known && TitleWindow().glide_pending && TitleWindow().glide_pending()) {
        // A menu's glide moves the real pointer, not the player: the title's pointer
        // stays where it stood, and after the glide until the real one moves again.
        if (!g_virtual.active) g_virtual = {true, g_last.x, g_last.y, true, rx, ry};
        g_virtual.had_real = true;
        g_virtual.real_x = rx;
        g_virtual.real_y = ry;
    }
    if (g_virtual.active) {
        // The real pointer moved since the title's move: it holds again.
        if (real && (!g_virtual.had_real || rx != g_virtual.real_x || ry != g_virtual.real_y) &&
            !(rx == g_virtual.x && ry == g_virtual.y))
            g_virtual.active = false;
        else {
            *x = g_virtual.x;
            *y = g_virtual.y;
            g_last = {true, *x, *y};
            return true;
        }
    }
    if (!real) return false;
    *x = rx;
    *y = ry;
    g_last = {true, rx, ry};
    return true;
}

void SetTitlePointer(int32_t x, int32_t y) {
    using title_cursor_local::g_virtual;
    if (TitleWindow().set_pointer) TitleWindow().set_pointer(x, y);
    int32_t rx = 0, ry = 0;
    const bool real = TitleWindow().read_pointer && TitleWindow().read_pointer(&rx, &ry);
    // Where the move did not reach the real pointer, a virtual one stands in.
    g_virtual = {};
    if (!real || rx != x || ry != y) g_virtual = {true, x, y, real, rx, ry};
    title_cursor_local::g_last = {true, x, y};
}

void ForgetVirtualTitlePointer() {
    title_cursor_local::g_virtual = {};
}

void MoveTitlePointer(int32_t x, int32_t y) {
    SetTitlePointer(x, y);
    PostTitleMessage(kTitleMouseMove, 0, title_cursor_local::PackPosition(x, y));
}

void PostTitleMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (TitleWindow().post) TitleWindow().post(message, wparam, lparam);
}

// ---- the cursor -----------------------------------------------------------------------------------

bool CCursor::BuildLinks(const CTitleState& state) {
    entries.clear();
    for (const std::unique_ptr<CTitleItem>& item : state.items) {
        if (item->left_result == -1) continue;
        CursorEntry e;
        e.rect = item->screen;
        e.centre_x = static_cast<int32_t>((int64_t{e.rect.left} + e.rect.right) / 2);
        e.centre_y = static_cast<int32_t>((int64_t{e.rect.top} + e.rect.bottom) / 2);
        e.hot_key = item->left_result == 1001 ? kVkPrior : item->left_result == 1002 ? kVkNext : 0;
        entries.push_back(e);
    }
    title_cursor_local::LinkAll(entries);
    return !entries.empty();
}

int32_t CCursor::NeighbourInBand(size_t i, int d) const {
    return title_cursor_local::NearestBeyond(entries, i, d, true);
}

int32_t CCursor::NeighbourInHalfPlane(size_t i, int d) const {
    return title_cursor_local::NearestBeyond(entries, i, d, false);
}

void CCursor::StartFromFirst(int32_t x, int32_t y) {
    from_first_ = true;
    start_x_ = x;
    start_y_ = y;
}

bool CCursor::OnKey(int32_t x, int32_t y, uint32_t key) {
    if (entries.empty()) return false;
    const bool first = std::exchange(from_first_, false) && x == start_x_ && y == start_y_;
    for (const CursorEntry& e : entries)
        if (e.hot_key != 0 && e.hot_key == key) {
            MovePointerTo(e.rect);
            title_cursor_local::PostClick(true);
            return true;
        }
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) return false;
    const size_t which = static_cast<size_t>(found - keys.begin());
    if (which == 4 || which == 5) {
        title_cursor_local::PostClick(which == 4);
        return true;
    }
    const int d = static_cast<int>(which);
    int32_t target = first ? 0 : -1;
    for (const CursorEntry& e : entries)
        if (target == -1 && e.rect.contains(x, y)) {
            target = e.links[which];
            break;
        }
    if (target == -1) {
        // Over no item: the nearest beyond the pointer that way, else the nearest at all.
        double best_beyond = 0.0, best_any = 0.0;
        int32_t beyond = -1, any = -1;
        for (size_t j = 0; j < entries.size(); ++j) {
            const CursorEntry& e = entries[j];
            if (e.rect.contains(x, y)) continue;
            const double distance = title_cursor_local::Squared(static_cast<double>(e.centre_x) - x,
                                                                static_cast<double>(e.centre_y) - y);
            if (any < 0 || distance < best_any) any = static_cast<int32_t>(j), best_any = distance;
            if (title_cursor_local::Beyond(d, e.centre_x, e.centre_y, x, y) &&
                (beyond < 0 || distance < best_beyond))
                beyond = static_cast<int32_t>(j), best_beyond = distance;
        }
        target = beyond >= 0 ? beyond : any;
    }
    if (target < 0 || static_cast<size_t>(target) >= entries.size()) return false;
    MovePointerTo(entries[static_cast<size_t>(target)].rect);
    return true;
}

void CCursor::MovePointerTo(const title_rect_t& rect) {
    const int32_t x = static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2);
    const int32_t y =
        static_cast<int32_t>(int64_t{rect.bottom} - 1 < INT32_MIN ? INT32_MIN : int64_t{rect.bottom} - 1);
    MoveTitlePointer(x, y);
}

// ---- input translation --------------------------------------------------------------------------

direction_repeat_t& TitleDirectionRepeat() {
    static direction_repeat_t repeat;
    return repeat;
}

namespace title_cursor_local {

// One axis of the direction reader: -1, 0 or +1 from the pad's axis (or a wheel
// movement), with the first-press delay and then the repeat interval.
int32_t ReadAxis(size_t axis, int32_t value, bool pad, int32_t threshold, int32_t wheel, double step,
                 const DIApplicationState& in) {
    direction_repeat_t& r = TitleDirectionRepeat();
    int32_t result = 0;
    if (wheel != 0) {
        // Each wheel notch moves at once.
        result = wheel < 0 ? -1 : 1;
        r.countdown[axis] = 0.0;
        r.first[axis] = true;
        return result;
    }
    if (r.countdown[axis] <= 0.0) {
        r.countdown[axis] = 0.0;
        if (pad && (value <= -threshold || value >= threshold)) {
            result = value < 0 ? -1 : 1;
            r.countdown[axis] = r.first[axis] ? in.repeat_delay : in.repeat_interval;
            r.first[axis] = false;
        } else {
            r.first[axis] = true;
        }
    } else {
        r.countdown[axis] = std::max(0.0, r.countdown[axis] - step);
    }
    return result;
}

}  // namespace title_cursor_local

title_direction_t ReadDirectionRepeat(double step) {
    title_direction_t out;
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    if (!in) return out;
    const bool pad = (in->devices & kInputPad) != 0;
    const int32_t threshold = std::max(1, in->pad_max * 9 / 10);
    // The wheel turns up (positive) to move up.
    int32_t wheel = 0;
    if (input_info::wheel_enable != 0 && in->mouse.wheel != 0) wheel = in->mouse.wheel > 0 ? -1 : 1;
    out.dx = title_cursor_local::ReadAxis(0, in->pad.joy.x, pad, threshold, 0, step, *in);
    out.dy = title_cursor_local::ReadAxis(1, in->pad.joy.y, pad, threshold, wheel, step, *in);
    if (out.dx != 0 && out.dy != 0) {
        const int64_t mx = std::abs(static_cast<int64_t>(in->pad.joy.x));
        const int64_t my = std::abs(static_cast<int64_t>(in->pad.joy.y));
        if (wheel == 0 && my > mx)
            out.dx = 0;
        else
            out.dy = 0;
    }
    return out;
}

void TranslateTitleInput(CTitleState& state, double step) {
    namespace dik = platform::input::dik;
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    if (state.wait_for_release) {
        bool held = false;
        if (in) {
            for (uint32_t b = 0; b < 8; ++b) held = held || in->pad_down(b);
            for (uint32_t b : {0u, 1u, 3u, 4u}) held = held || in->mouse_down(b);
            for (uint32_t k : {dik::kNumpadEnter, dik::kBackspace, dik::kSpace})
                held = held || in->key_down(k);
        }
        if (!held) state.wait_for_release = false;
    }
    state.left_button_down = 0;
    state.right_button_down = 0;
    if (!in) return;
    // Pad buttons are numbered from 1; the state counts them from 0.
    const auto pad_pressed = [in](uint32_t button) { return in->pad_triggered(button - 1); };
    const auto mouse_released = [in](uint32_t button) {
        return !in->mouse_down(button) && (in->previous_mouse.buttons[button] & 0x80) != 0;
    };
    const uint32_t skip_key = GetKeyCustom(6);
    const bool fast = in->key_down(dik::kLeftControl) || in->key_down(dik::kRightControl) ||
                      (skip_key != 0 && skip_key < 256 && in->key_triggered(skip_key)) || in->pad_down(2);
    const title_direction_t direction = ReadDirectionRepeat(fast ? step * 10.0 : step);
    if (direction.dx != 0) PostTitleMessage(kTitleKeyDown, direction.dx < 0 ? kVkLeft : kVkRight);
    if (direction.dy != 0) PostTitleMessage(kTitleKeyDown, direction.dy < 0 ? kVkUp : kVkDown);
    if (in->mouse_triggered(0)) PostTitleMessage(kTitleLeftDown);
    if (mouse_released(0)) PostTitleMessage(kTitleLeftUp);
    if (in->mouse_triggered(1)) PostTitleMessage(kTitleRightDown);
    if (mouse_released(1)) PostTitleMessage(kTitleRightUp);
    if (pad_pressed(1) || pad_pressed(4) || in->key_triggered(dik::kNumpadEnter))
        PostTitleMessage(kTitleKeyDown, kVkReturn);
    if (pad_pressed(2) || pad_pressed(3) || in->key_triggered(dik::kBackspace) ||
        in->key_triggered(dik::kSpace))
        PostTitleMessage(kTitleKeyDown, kVkEscape);
    if (in->mouse_triggered(3) || pad_pressed(5) || pad_pressed(7)) PostTitleMessage(kTitleKeyDown, kVkPrior);
    if (in->mouse_triggered(4) || pad_pressed(6) || pad_pressed(8)) PostTitleMessage(kTitleKeyDown, kVkNext);
}

}  // namespace quenlow::system::title
