/*
 * Builds a random floor in three stages and answers questions about the result. SplitRect places
 * rooms and passages on a coarse grid of blocks, SetPass settles which block sides are walls or
 * ways, and SetTip turns the blocks into cells; each stage reads the blocks and rooms the one
 * before left, so the order is fixed. FillOpen replaces all three for an open floor. The mark of a
 * block is scratch space shared by CountRegions, BlockDistance and FindExtensions, so its value is
 * lost at the next such call. Adding or reordering a random draw changes the floors that seeds
 * give.
 */
#include "battle/stratum/rogue_map.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <stdexcept>
#include <string>

#include "battle/stratum/rogue_random.h"
#include "olib/log.h"

namespace quenlow::ROGUE {

namespace {

// Retry bounds: far above what any sound record needs, low enough to fail quickly.
constexpr int kMaxSplitAttempts = 10000;
constexpr int kMaxIdleScans = 1000;
constexpr int kMaxTipRetries = 1 << 20;

// Neighbour steps in side order: left, up, right, down.
constexpr int32_t kSideDx[4] = {-1, 0, 1, 0};
constexpr int32_t kSideDy[4] = {0, -1, 0, 1};

// Side 0 (left) faces 2 (right) and 1 (up) faces 3 (down), so a way or wall on side d of a block
// lies on this side of its neighbour.
constexpr int opposite(int d) {
    return (d + 2) % 4;
}

// A side opened by a dead end next door counts as closed here. The block that was opened into can
// thus be a dead end itself and be given a way onward.
bool is_wall_or_opened(int32_t side) {
    return side == block_t::kSideWall || side == block_t::kSideOpenedFromOther;
}

bool is_door_side(int32_t side) {
    return side == 2 || side == 3 || side == block_t::kSideOpenedFromOther;
}

// The offset of a corridor point inside a block of `width` cells.
int32_t tip_offset(int32_t width) {
    // The general formula would give the empty range 2 to 1 for this width, so the offset is fixed
    // and nothing is drawn. A width of 7 gives offsets 2 to 4.
    if (width == 4) return 2;
    const int32_t a = std::min(width - 2, 2);
    const int32_t b = std::max(width - 2, 2) - 1;
    return global_uniform_int(a, b);
}

// The smallest and largest value tip_offset can give for a width.
std::pair<int32_t, int32_t> tip_offset_range(int32_t width) {
    // Must follow the formula in tip_offset, because draw_span uses it to reject spans that no
    // draw could reach.
    if (width == 4) return {2, 2};
    return {std::min(width - 2, 2), std::max(width - 2, 2) - 1};
}

// p into [lo, hi], the lower bound tested first.
int32_t clamp_low_first(int32_t p, int32_t lo, int32_t hi) {
    // When the bounds cross, the lower one wins: p 4 with lo 5 and hi 3 gives 5. std::clamp does
    // not allow crossed bounds.
    return lo > std::min(hi, p) ? lo : std::min(p, hi);
}

// A door position inside a block's span of cells.
int32_t door_position(int32_t start, int32_t width, int32_t lo, int32_t hi) {
    const int32_t v = width > 0 ? global_uniform_int(0, width - 1) : 0;
    int32_t p = start + v;
    // The position is first moved into the room's span, then into the block's own cells without
    // its first one, and this second limit wins. With start 8, width 7, a span of 11 to 20 and a
    // draw of 1, p goes from 9 to 11 and stays there, since the block allows 9 to 14.
    p = clamp_low_first(p, lo, hi);
    return clamp_low_first(p, start + 1, start + width - 1);
}

// Draws the two ends of a room's span along one axis until it is at least `margin`
// long. False when the widths cannot give such a span, or luck never does.
bool draw_span(const std::vector<int32_t>& start, const std::vector<int32_t>& width, int32_t first,
               int32_t last, int32_t margin, int32_t& lo, int32_t& hi) {
    const auto [min1, max1] = tip_offset_range(width[first]);
    const auto [min2, max2] = tip_offset_range(width[last]);
    (void)max1;
    (void)min2;
    // Compares the longest span the widths allow with the margin. One block 7 wide has offsets 2
    // to 4, so it can reach 3 cells: a margin of 3 passes and 4 fails without a draw.
    if (static_cast<int64_t>(start[last]) + max2 - (static_cast<int64_t>(start[first]) + min1) + 1 < margin)
        return false;
    // Both ends are drawn again after a miss. For one 7 wide block and margin 3, just the pair 2
    // and 4 fits, which is one chance in nine. The margin also rejects ends that come out in the
    // wrong order.
    for (int attempt = 0; attempt < kMaxTipRetries; ++attempt) {
        const int32_t d1 = tip_offset(width[first]);
        const int32_t d2 = tip_offset(width[last]);
        lo = start[first] + d1;
        hi = start[last] + d2;
        if (hi - lo + 1 >= margin) return true;
    }
    return false;
}

// A negative coordinate means the point was not set; SetTip draws no corridor when either end is
// missing.
bool tip_set(const stratum::cell_t& tip) {
    return tip.x >= 0 && tip.z >= 0;
}

}  // namespace

// ---- regions, sides and dead ends ----------------------------------------------------------------

int32_t CRogueMap::CountRegions() {
    // Mark 0 means not reached yet; the flood fill below gives each region its own label, counting
    // from 1.
    for (block_t& b : blocks) b.mark = 0;
    int32_t label = 1;
    std::vector<int32_t> stack;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind == block_t::kEmpty || blocks[i].mark != 0) continue;
        blocks[i].mark = label;
        stack.assign(1, static_cast<int32_t>(i));
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            const int32_t x = at % cols, y = at / cols;
            for (int d = 0; d < 4; ++d) {
                const int32_t nx = x + kSideDx[d], ny = y + kSideDy[d];
                if (!inside(nx, ny)) continue;
                block_t& n = block(nx, ny);
                // The wall is looked for on the neighbour's facing side, not on the side being
                // left, so a wall must be set on both blocks at once, as SetPass does. Empty
                // blocks are neither counted nor crossed.
                if (n.side[opposite(d)] == block_t::kSideWall || n.kind == block_t::kEmpty || n.mark != 0)
                    continue;
                n.mark = label;
                stack.push_back(ny * cols + nx);
            }
        }
        const bool more = std::any_of(blocks.begin(), blocks.end(), [](const block_t& b) {
            return b.kind != block_t::kEmpty && b.mark == 0;
        });
        // The label grows only while an unreached block remains, so at the end it equals the
        // number of regions. A grid with nothing but empty blocks also answers 1.
        if (more) ++label;
    }
    return label;
}

void CRogueMap::InitSides() {
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < cols; ++x) {
            block_t& b = block(x, y);
            if (b.kind == block_t::kEmpty) {
                std::fill(std::begin(b.side), std::end(b.side), block_t::kSideWall);
                continue;
            }
            for (int d = 0; d < 4; ++d) {
                const int32_t nx = x + kSideDx[d], ny = y + kSideDy[d];
                // Undecided marks a border that SetPass still has to settle. A room block that got
                // no room has room -1, the same as a passage, so its side toward a passage falls
                // under the same-room case below, while the passage sees an undecided side.
                b.side[d] = block_t::kSideUndecided;
                if (!inside(nx, ny) || block(nx, ny).kind == block_t::kEmpty)
                    b.side[d] = block_t::kSideWall;
                else if (b.kind == block_t::kRoom && block(nx, ny).room == b.room)
                    b.side[d] = block_t::kSideSameRoom;
            }
        }
    }
}

int32_t CRogueMap::CountRoomSides(int32_t room, int32_t value) const {
    // Room numbers start at 1, so room n is rooms[n - 1]. A number out of range gives -1, which
    // cannot be mistaken for a count.
    if (room < 1 || static_cast<size_t>(room) > rooms.size()) return -1;
    const rect_t& r = rooms[room - 1];
    int32_t count = 0;
    for (int32_t y = r.y; y < r.y + r.h; ++y)
        for (int32_t x = r.x; x < r.x + r.w; ++x) {
            if (!inside(x, y)) continue;
            for (int32_t side : block(x, y).side) count += side == value ? 1 : 0;
        }
    return count;
}

bool CRogueMap::room_is_dead_end(int32_t room) const {
    if (room < 1 || static_cast<size_t>(room) > rooms.size()) return false;
    const rect_t& r = rooms[room - 1];
    // A room of w by h blocks has 2 * (w + h) outer sides, and it is a dead end when all but one
    // are closed. A 2 by 1 room has 6, so 5 closed sides make it one.
    return CountRoomSides(room, block_t::kSideWall) + CountRoomSides(room, block_t::kSideOpenedFromOther) ==
           2 * (r.w + r.h) - 1;
}

bool CRogueMap::room_has_open_side(int32_t room) const {
    return CountRoomSides(room, block_t::kSideUndecided) > 0;
}

bool CRogueMap::IsDeadEnd(int32_t index) const {
    const block_t& b = blocks[index];
    if (b.kind == block_t::kEmpty) return false;
    // Any block of a room answers for the whole room. A room block without a room number gets
    // false, so it is never a dead end.
    if (b.kind == block_t::kRoom) return room_is_dead_end(b.room);
    // Exactly three: a passage closed on all four sides is not a dead end.
    return std::count_if(std::begin(b.side), std::end(b.side), is_wall_or_opened) == 3;
}

bool CRogueMap::IsDeadEndAt(int32_t x, int32_t y) const {
    return inside(x, y) && IsDeadEnd(y * cols + x);
}

int32_t CRogueMap::BlockDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    // The mark holds the number of steps from the start, with INT_MAX for not reached. That is
    // also the answer when there is no way, or when either end is outside the grid or empty.
    for (block_t& b : blocks) b.mark = INT_MAX;
    if (inside(ax, ay) && block(ax, ay).kind != block_t::kEmpty) {
        // Breadth first gives the same fixed point as relaxing in any order.
        std::deque<int32_t> queue;
        block(ax, ay).mark = 0;
        queue.push_back(ay * cols + ax);
        while (!queue.empty()) {
            const int32_t at = queue.front();
            queue.pop_front();
            const int32_t x = at % cols, y = at / cols;
            const block_t& b = blocks[at];
            for (int d = 0; d < 4; ++d) {
                const int32_t nx = x + kSideDx[d], ny = y + kSideDy[d];
                // Unlike CountRegions, this tests the side of the block being left.
                if (b.side[d] == block_t::kSideWall || !inside(nx, ny)) continue;
                block_t& n = block(nx, ny);
                if (n.kind == block_t::kEmpty || n.mark <= b.mark + 1) continue;
                n.mark = b.mark + 1;
                queue.push_back(ny * cols + nx);
            }
        }
    }
    return inside(bx, by) ? block(bx, by).mark : INT_MAX;
}

// ---- SplitRect ------------------------------------------------------------------------------------

bool CRogueMap::SplitRect(int32_t min_count, int32_t max_count, int32_t c, int32_t r, int32_t min_w,
                          int32_t min_h, int32_t max_w, int32_t max_h) {
    // A record must allow rooms of at least one block, on a grid of a sane size.
    if (min_w < 1 || min_h < 1 || max_w < 1 || max_h < 1 || c <= 0 || r <= 0 ||
        static_cast<int64_t>(c) * r > kMaxBlocks) {
        cols = rows = 0;
        blocks.clear();
        rooms.clear();
        return false;
    }
    for (int attempt = 0;; ++attempt) {
        cols = c;
        rows = r;
        // The first test counts how many rooms of the smallest size the grid can hold. A 10 wide,
        // 8 high grid with rooms of at least 3 by 3 holds 2 * 3 = 6, so asking for 7 fails before
        // anything is drawn.
        if (static_cast<int64_t>(r / min_h) * (c / min_w) < min_count || attempt >= kMaxSplitAttempts)
            return false;
        blocks.assign(static_cast<size_t>(r) * c, block_t{});
        rooms.clear();
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < cols; ++x) {
                // Room 0 means not visited yet. Blocks covered by a room placed earlier in the
                // scan already have its number and are passed over.
                if (block(x, y).room != 0) continue;
                block_t& b = block(x, y);
                if (static_cast<int64_t>(rooms.size()) < max_count) {
                    // Empty, passage and room have one chance in three each. A room roll sets the
                    // kind now, before the space is known.
                    const int32_t roll = R() % 3;
                    b.room = -1;
                    b.kind = roll == 0 ? block_t::kEmpty : roll == 1 ? block_t::kPassage : block_t::kRoom;
                    if (roll != 2) continue;
                    // Looking along the top row and the left column is enough to find the free
                    // space. Rooms are placed in scan order, so one that reached into the
                    // rectangle from above would also cross this row.
                    int32_t xx = x + 1;
                    while (xx < cols && block(xx, y).room == 0) ++xx;
                    int32_t yy = y + 1;
                    while (yy < rows && block(x, yy).room == 0) ++yy;
                    const int32_t free_w = xx - x, free_h = yy - y;
                    // The block stays a room block with room -1; SetTip later draws it as a
                    // junction of corridors.
                    if (free_w < min_w || free_h < min_h) continue;
                    const int32_t wl = std::min(free_w, max_w);
                    const int32_t w = random_between(min_w, wl);
                    const int32_t hl = std::min(free_h, max_h);
                    const int32_t h = random_between(min_h, hl);
                    rooms.push_back({x, y, w, h});
                    // The number is taken after the push, so the first room is 1.
                    const int32_t number = static_cast<int32_t>(rooms.size());
                    for (int32_t ry = y; ry < y + h && ry < rows; ++ry)
                        for (int32_t rx = x; rx < x + w && rx < cols; ++rx) {
                            block(rx, ry).kind = block_t::kRoom;
                            block(rx, ry).room = number;
                        }
                } else {
                    // Once max_count rooms stand, the remaining blocks are empty or passage by a
                    // coin toss, so the maximum is never passed.
                    b.kind = (R() & 1) ? block_t::kEmpty : block_t::kPassage;
                    b.room = -1;
                }
            }
        }
        // With too few rooms the whole grid is thrown away and rolled again, which also uses up
        // more random numbers.
        if (static_cast<int64_t>(rooms.size()) >= min_count) break;
    }
    // Join the regions by turning empty blocks into passages.
    int idle_scans = 0;
    // One empty block is turned per scan and the regions are counted again, so no more are turned
    // after the grid is joined. The scan starts at the top left each time, so blocks there are
    // more likely to be taken.
    while (CountRegions() >= 2) {
        bool converted = false;
        for (block_t& b : blocks) {
            if (b.kind != block_t::kEmpty) continue;
            if ((R() & 1) == 0) {
                b.kind = block_t::kPassage;
                converted = true;
                break;
            }
        }
        // Only scans in which every toss failed are counted, over the whole loop and not in a row.
        if (!converted && ++idle_scans > kMaxIdleScans) return false;
    }
    return true;
}

// ---- SetPass --------------------------------------------------------------------------------------

std::vector<std::vector<int32_t>> CRogueMap::FindExtensions(int32_t x, int32_t y, int32_t length,
                                                            bool require) {
    // Neighbours in the order left, right, up, down.
    static constexpr int32_t kDx[4] = {-1, 1, 0, 0};
    static constexpr int32_t kDy[4] = {0, 0, -1, 1};
    for (block_t& b : blocks) b.mark = 0;
    std::vector<std::vector<int32_t>> found;
    // Tests the three blocks beyond the new one: straight ahead and to both sides, leaving out the
    // one the path came from. With a step of (1, 0) these are (nx + 1, ny), (nx, ny + 1) and (nx,
    // ny - 1).
    auto around_dead_end = [this](int32_t nx, int32_t ny, int32_t dx, int32_t dy) {
        return IsDeadEndAt(nx + dx, ny + dy) || IsDeadEndAt(nx + dy, ny + dx) ||
               IsDeadEndAt(nx - dy, ny - dx);
    };
    auto visit = [&](auto& self, int32_t bx, int32_t by, int32_t remaining,
                     std::vector<int32_t> path) -> void {
        block_t& b = block(bx, by);
        // A block is branched from once, but the last block of a path is not marked and can end
        // several paths.
        if (b.mark != 0) return;
        --remaining;
        b.mark = 1;
        for (int k = 0; k < 4; ++k) {
            const int32_t nx = bx + kDx[k], ny = by + kDy[k];
            if (!inside(nx, ny) || block(nx, ny).kind != block_t::kEmpty) continue;
            path.push_back(ny * cols + nx);
            if (remaining == 0) {
                // With require set, a path is kept only if it ends beside another dead end, so
                // that one extension joins two of them.
                if (!require || around_dead_end(nx, ny, kDx[k], kDy[k])) found.push_back(path);
            } else {
                self(self, nx, ny, remaining, path);
            }
            path.pop_back();
        }
    };
    if (inside(x, y) && length >= 1) visit(visit, x, y, length, {});
    return found;
}

bool CRogueMap::FixDeadEnds() {
    // Every restart turns at least one empty block into a passage.
    for (size_t pass = 0; pass <= blocks.size(); ++pass) {
        // The dead end tests read the sides, and the passage added by the last pass changed them,
        // so they are worked out again.
        InitSides();
        bool extended = false;
        for (size_t i = 0; i < blocks.size() && !extended; ++i) {
            if (blocks[i].kind == block_t::kEmpty || !IsDeadEnd(static_cast<int32_t>(i))) continue;
            const int32_t x = static_cast<int32_t>(i) % cols, y = static_cast<int32_t>(i) / cols;
            // The order is a preference: one block that meets another dead end, then two blocks
            // that do, then any single empty neighbour. A dead end with no empty neighbour is left
            // as it is.
            auto candidates = FindExtensions(x, y, 1, true);
            if (candidates.empty()) candidates = FindExtensions(x, y, 2, true);
            if (candidates.empty()) candidates = FindExtensions(x, y, 1, false);
            if (candidates.empty()) continue;
            const size_t k = static_cast<size_t>(R()) % candidates.size();
            for (int32_t index : candidates[k]) blocks[index].kind = block_t::kPassage;
            extended = true;
        }
        // The sides were set at the top of this pass and no block changed since, so SetPass can
        // start from them directly.
        if (!extended) return true;
    }
    return false;
}

int32_t CRogueMap::choose_pass_block() const {
    int32_t last_room = 0;
    int32_t fallback = -1;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const block_t& b = blocks[i];
        const auto index = static_cast<int32_t>(i);
        if (b.kind == block_t::kRoom) {
            // Rooms are numbered in scan order, so this looks at each room once, at its first
            // block. Room -1 is skipped here too; undecided sides of such a block are settled from
            // the neighbour.
            if (b.room <= last_room) continue;
            last_room = b.room;
            if (!room_has_open_side(b.room)) continue;
            if (CountRoomSides(b.room, block_t::kSideWall) < 0 || !room_is_dead_end(b.room)) {
                if (fallback < 0) fallback = index;
                continue;
            }
            return index;
        }
        if (std::find(std::begin(b.side), std::end(b.side), block_t::kSideUndecided) == std::end(b.side))
            continue;
        // Dead ends go first because their last undecided side has to become a way. Otherwise the
        // first block or room with an undecided side is taken.
        if (IsDeadEnd(index)) return index;
        if (fallback < 0) fallback = index;
    }
    return fallback;
}

bool CRogueMap::SetPass() {
    // This also leaves every side set to its starting value.
    if (!FixDeadEnds()) return false;
    const auto block_count = static_cast<int32_t>(blocks.size());
    // Every round decides at least one undecided side.
    for (int64_t round = 0;; ++round) {
        // There are four sides to a block, so this bound cannot be reached while each round
        // settles at least one.
        if (round > 4 * static_cast<int64_t>(block_count)) return false;
        const int32_t chosen = choose_pass_block();
        if (chosen < 0) break;
        int32_t a_index = chosen;
        if (blocks[chosen].kind == block_t::kRoom) {
            const rect_t& r = rooms[blocks[chosen].room - 1];
            // The chosen index is just the room's first block; the undecided side may belong to
            // another of its blocks, so that one is searched for.
            a_index = -1;
            for (int32_t y = r.y; y < r.y + r.h && a_index < 0; ++y)
                for (int32_t x = r.x; x < r.x + r.w && a_index < 0; ++x) {
                    if (!inside(x, y)) continue;
                    const block_t& b = block(x, y);
                    if (std::find(std::begin(b.side), std::end(b.side), 0) != std::end(b.side))
                        a_index = y * cols + x;
                }
            if (a_index < 0) return false;
        }
        block_t& a = blocks[a_index];
        const int d =
            static_cast<int>(std::find(std::begin(a.side), std::end(a.side), 0) - std::begin(a.side));
        const int32_t nx = a_index % cols + kSideDx[d], ny = a_index / cols + kSideDy[d];
        if (d >= 4 || !inside(nx, ny)) return false;
        block_t& n = block(nx, ny);
        const int od = opposite(d);
        auto reopen = [&] {
            // A way is stored as the kind of the block it leads to, on both blocks.
            a.side[d] = n.kind;
            n.side[od] = a.kind;
        };
        // All other sides are closed, so this one must open. Take a passage with walls left, up
        // and right: it opens downward, and the block below notes that it was opened from the
        // other side. If that block has two walls besides, it now counts as a dead end and is
        // opened onward in a later round.
        if (IsDeadEnd(chosen)) {
            a.side[d] = n.kind;
            n.side[od] = block_t::kSideOpenedFromOther;
            continue;
        }
        // The wall is put up on trial, so that the checks below see the grid with it in place.
        a.side[d] = block_t::kSideWall;
        n.side[od] = block_t::kSideWall;
        // A wall that cuts the floor in two is taken back.
        if (CountRegions() >= 2) {
            reopen();
            continue;
        }
        if (IsDeadEnd(a_index) || IsDeadEnd(ny * cols + nx)) {
            // A wall that makes a dead end is kept with one chance in 2 * block_count, so on a
            // grid of 48 blocks in 1 of 96 cases.
            if (R() % (2 * block_count) != 0) {
                reopen();
                continue;
            }
        }
        // A wall with no such effect stays half of the time.
        if (R() & 1) reopen();
    }
    // Shortcuts between neighbours that are far apart through the maze.
    const int32_t m = std::max(cols, rows);
    // On an 8 by 6 grid, neighbours get a way between them when the walk takes 9 steps or more.
    // Blocks of the same room are one step apart and so never qualify. Distances are measured
    // afresh for each pair and include the shortcuts already made.
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < cols; ++x) {
            if (x <= cols - 2 && block(x, y).kind != block_t::kEmpty &&
                block(x + 1, y).kind != block_t::kEmpty && BlockDistance(x, y, x + 1, y) > m) {
                block(x, y).side[2] = block(x + 1, y).kind;
                block(x + 1, y).side[0] = block(x, y).kind;
            }
            if (y <= rows - 2 && block(x, y).kind != block_t::kEmpty &&
                block(x, y + 1).kind != block_t::kEmpty && BlockDistance(x, y, x, y + 1) > m) {
                block(x, y).side[3] = block(x, y + 1).kind;
                block(x, y + 1).side[1] = block(x, y).kind;
            }
        }
    }
    // SetTip relies on this: the floor hangs together and no side is left undecided.
    if (CountRegions() != 1) return false;
    for (const block_t& b : blocks)
        if (std::find(std::begin(b.side), std::end(b.side), 0) != std::end(b.side)) return false;
    return true;
}

// ---- SetTip ---------------------------------------------------------------------------------------

void CRogueMap::fill_cells(stratum::cell_t a, stratum::cell_t b, const cell_t& value) {
    // The corners may come in any order and both belong to the rectangle, which lets SetTip draw
    // corridors in either direction.
    const int32_t x0 = std::max(std::min(a.x, b.x), 0), x1 = std::min(std::max(a.x, b.x), cell_cols - 1);
    const int32_t y0 = std::max(std::min(a.z, b.z), 0), y1 = std::min(std::max(a.z, b.z), cell_rows - 1);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) cells[static_cast<size_t>(y) * cell_cols + x] = value;
}

bool CRogueMap::SetTip(int32_t w1, int32_t h1, int32_t w2, int32_t h2, int32_t margin_x, int32_t margin_y) {
    if (blocks.empty() || cols <= 0 || rows <= 0) return false;
    // Widths below 7 are raised to 7. The margin is held to wmax - 4 because offsets run from 2 to
    // width - 3, so one block can hold a span of at most width - 4 cells. With w1 5, w2 9 and
    // margin_x 8, blocks are 7 to 9 wide and the margin becomes 5.
    const int32_t wmin = std::max(7, w1), hmin = std::max(7, h1);
    const int32_t wmax = std::max(w2, wmin), hmax = std::max(h2, hmin);
    const int32_t mx = std::min(std::max(3, margin_x), wmax - 4);
    const int32_t my = std::min(std::max(3, margin_y), hmax - 4);

    std::vector<int32_t> col_x(cols), col_w(cols), row_y(rows), row_h(rows);
    int64_t total_cols = 0, total_rows = 0;
    for (int32_t j = 0; j < cols; ++j) {
        col_x[j] = static_cast<int32_t>(std::min<int64_t>(total_cols, INT_MAX));
        col_w[j] = wmin == wmax ? wmin : global_uniform_int(wmin, wmax);
        // The extra cell is the dividing line between two blocks, where corridors bend. Widths 7,
        // 8 and 7 start at 0, 8 and 17 and make a map 25 cells wide.
        total_cols += static_cast<int64_t>(col_w[j]) + 1;
    }
    for (int32_t j = 0; j < rows; ++j) {
        row_y[j] = static_cast<int32_t>(std::min<int64_t>(total_rows, INT_MAX));
        row_h[j] = hmin == hmax ? hmin : global_uniform_int(hmin, hmax);
        total_rows += static_cast<int64_t>(row_h[j]) + 1;
    }
    // Checked in 64 bits before the totals are narrowed and the cells allocated.
    if (total_cols * total_rows > kMaxCells) return false;
    cell_cols = static_cast<int32_t>(total_cols);
    cell_rows = static_cast<int32_t>(total_rows);
    cells.assign(static_cast<size_t>(total_cols * total_rows), cell_t{});
    // This gives the list its size; the entry of each room is replaced below by its rectangle in
    // cells.
    room_rects = rooms;

    // Corridor points of every block side.
    int32_t last_room = 0;
    for (int32_t by = 0; by < rows; ++by) {
        for (int32_t bx = 0; bx < cols; ++bx) {
            block_t& b = block(bx, by);
            if (b.kind == block_t::kPassage) {
                // One point serves all four sides, so every way through the passage meets there.
                // The height is drawn before the width, an order the seed's result depends on.
                const int32_t dy = tip_offset(row_h[by]);
                const int32_t dx = tip_offset(col_w[bx]);
                for (auto& tip : b.tip) tip = {col_x[bx] + dx, row_y[by] + dy};
            } else if (b.kind == block_t::kRoom && b.room == -1) {
                // A room roll that did not fit: a junction at the block's middle.
                for (auto& tip : b.tip) tip = {col_x[bx] + col_w[bx] / 2, row_y[by] + row_h[by] / 2};
            } else if (b.kind == block_t::kRoom && b.room > last_room) {
                // Numbers grow in scan order, so each room is handled once, at its first block,
                // and its draws happen once.
                last_room = b.room;
                if (static_cast<size_t>(b.room) > rooms.size()) return false;
                const rect_t r = rooms[b.room - 1];
                if (r.w < 1 || r.h < 1 || r.x < 0 || r.y < 0 || r.x + r.w > cols || r.y + r.h > rows)
                    return false;
                int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
                if (!draw_span(col_x, col_w, r.x, r.x + r.w - 1, mx, x1, x2)) return false;
                if (!draw_span(row_y, row_h, r.y, r.y + r.h - 1, my, y1, y2)) return false;
                // From block to cell units: the ends are inclusive, hence the + 1.
                room_rects[b.room - 1] = {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
                // Each outer block side gets its own door, one cell outside the room and away from
                // its corners. The room starts at least 2 cells into its first block, so a door at
                // y1 - 1 still lies inside that block.
                for (int32_t c = r.x; c < r.x + r.w; ++c)
                    block(c, r.y).tip[1] = {door_position(col_x[c], col_w[c], x1 + 1, x2 - 1), y1 - 1};
                for (int32_t c = r.x; c < r.x + r.w; ++c)
                    block(c, r.y + r.h - 1).tip[3] = {door_position(col_x[c], col_w[c], x1 + 1, x2 - 1),
                                                      y2 + 1};
                for (int32_t rr = r.y; rr < r.y + r.h; ++rr)
                    block(r.x, rr).tip[0] = {x1 - 1, door_position(row_y[rr], row_h[rr], y1 + 1, y2 - 1)};
                for (int32_t rr = r.y; rr < r.y + r.h; ++rr)
                    block(r.x + r.w - 1, rr).tip[2] = {x2 + 1,
                                                       door_position(row_y[rr], row_h[rr], y1 + 1, y2 - 1)};
            }
        }
    }

    // Rooms and corridors into the cells.
    int32_t last_drawn = 0;
    // A second pass is needed because a corridor joins the points of two blocks, and those of the
    // right and lower neighbour must be set by then.
    for (int32_t by = 0; by < rows; ++by) {
        for (int32_t bx = 0; bx < cols; ++bx) {
            const int32_t i = by * cols + bx;
            const block_t& b = block(bx, by);
            // A room roll that did not fit (room -1) is drawn as a junction: its
            // openings toward passages and other such blocks are ways like any other.
            const bool room_block = b.kind == block_t::kRoom && b.room >= 1;
            if (room_block && b.room > last_drawn) {
                last_drawn = b.room;
                const rect_t& rr = room_rects[b.room - 1];
                fill_cells({rr.x, rr.y}, {rr.x + rr.w - 1, rr.y + rr.h - 1},
                           cell_t{i, cell_t::kRoom, b.room, 1});
            }
            const cell_t here{i, cell_t::kCorridor, -1, 1};
            // Only the right and lower sides are handled, so each pair of neighbours is drawn
            // once. Between blocks of one room there is nothing to draw.
            if (bx + 1 < cols && b.side[2] != block_t::kSideWall &&
                !(room_block && block(bx + 1, by).room == b.room)) {
                const block_t& n = block(bx + 1, by);
                const int32_t sx = col_x[bx] + col_w[bx];
                if (tip_set(b.tip[2]) && tip_set(n.tip[0])) {
                    // The corridor runs from each point to the dividing line and then along it.
                    // With points (5, 3) and (10, 6) and the line at x 7, it fills row 3 from 5 to
                    // 7, row 6 from 7 to 10, and column 7 from 3 to 6. The cells on the line
                    // belong to the left block.
                    fill_cells(b.tip[2], {sx, b.tip[2].z}, here);
                    fill_cells(n.tip[0], {sx, n.tip[0].z}, cell_t{i + 1, cell_t::kCorridor, -1, 1});
                    fill_cells({sx, b.tip[2].z}, {sx, n.tip[0].z}, here);
                }
            }
            if (by + 1 < rows && b.side[3] != block_t::kSideWall &&
                !(room_block && block(bx, by + 1).room == b.room)) {
                const block_t& n = block(bx, by + 1);
                const int32_t sy = row_y[by] + row_h[by];
                if (tip_set(b.tip[3]) && tip_set(n.tip[1])) {
                    // The same shape turned: both ends run down or up to the dividing row, which
                    // belongs to the upper block.
                    fill_cells(b.tip[3], {b.tip[3].x, sy}, here);
                    fill_cells(n.tip[1], {n.tip[1].x, sy}, cell_t{i + cols, cell_t::kCorridor, -1, 1});
                    fill_cells({b.tip[3].x, sy}, {n.tip[1].x, sy}, here);
                }
            }
        }
    }
    return true;
}

// ---- the open floor -------------------------------------------------------------------------------

void CRogueMap::FillOpen(int32_t width, int32_t height) {
    // The size is tested in 64 bits, so large arguments cannot overflow before the limit applies.
    if (width < 1 || height < 1 ||
        (static_cast<int64_t>(width) + 4) * (static_cast<int64_t>(height) + 5) > kMaxCells)
        throw std::domain_error("rouge map error.");
    // A border of 2 cells is kept at the left, right and top and 3 at the bottom. A 10 by 8 floor
    // becomes a 14 by 13 map, open from x 2 to 11 and y 2 to 9.
    cell_cols = width + 4;
    cell_rows = height + 5;
    cells.assign(static_cast<size_t>(cell_cols) * cell_rows, cell_t{});
    for (int32_t y = 2; y < 2 + height; ++y)
        for (int32_t x = 2; x < 2 + width; ++x)
            cells[static_cast<size_t>(y) * cell_cols + x] = cell_t{1, cell_t::kRoom, 1, 1};
    // A single block with room 1 stands in for the grid, so that the queries by room number work
    // here too.
    cols = rows = 1;
    block_t only;
    only.kind = block_t::kRoom;
    only.room = 1;
    blocks.assign(1, only);
    rooms.assign(1, rect_t{0, 0, 1, 1});
    // This rectangle takes in the border, whereas GetRoomBounds answers with the open cells alone.
    room_rects.assign(1, rect_t{0, 0, cell_cols, cell_rows});
}

// ---- queries --------------------------------------------------------------------------------------

bool CRogueMap::GetRoomDoors(int32_t room, std::vector<stratum::cell_t>& out) const {
    // The list is emptied even when the number is out of range. False covers both that case and a
    // room without doors.
    out.clear();
    if (room < 1 || static_cast<size_t>(room) > rooms.size()) return false;
    const rect_t& r = rooms[room - 1];
    auto add = [&](int32_t x, int32_t y, int side) {
        if (!inside(x, y)) return;
        const block_t& b = block(x, y);
        // The points were placed by SetTip, so before that stage they are not door positions.
        if (is_door_side(b.side[side])) out.push_back(b.tip[side]);
    };
    // In a room one block high both calls look at the same block, once for its upper and once for
    // its lower side.
    for (int32_t c = r.x; c < r.x + r.w; ++c) {
        add(c, r.y, 1);
        add(c, r.y + r.h - 1, 3);
    }
    for (int32_t rr = r.y; rr < r.y + r.h; ++rr) {
        add(r.x, rr, 0);
        add(r.x + r.w - 1, rr, 2);
    }
    return !out.empty();
}

bool CRogueMap::GetRoomBounds(int32_t room, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
    // These starting values give way to the first matching cell. If no cell has the number, they
    // are what the caller gets along with false.
    x0 = y0 = INT_MAX;
    x1 = y1 = -1;
    bool any = false;
    for (int32_t y = 0; y < cell_rows; ++y)
        for (int32_t x = 0; x < cell_cols; ++x) {
            if (cells[static_cast<size_t>(y) * cell_cols + x].room != room) continue;
            any = true;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    return any;
}

const cell_t* CRogueMap::cell_at(int32_t x, int32_t y) const {
    // CreateRadar relies on the null to treat everything beyond the map as wall.
    if (x < 0 || y < 0 || x >= cell_cols || y >= cell_rows) return nullptr;
    return &cells[static_cast<size_t>(y) * cell_cols + x];
}

void CRogueMap::DumpBlocks() {
    WriteLogLine("---------------------------------");
    WriteLogLine("room: %d", static_cast<int>(rooms.size()));
    // CountRegions overwrites the marks, which is why this dump cannot be const.
    WriteLogLine("rink: %d", CountRegions());
    WriteLogLine("%s", "");
    for (int32_t y = 0; y < rows; ++y) {
        std::string top, bottom;
        for (int32_t x = 0; x < cols; ++x) {
            const block_t& b = block(x, y);
            // Each kind takes three characters to keep the columns aligned. A room block without a
            // room shows as 000, and numbers from 1000 on show their last three digits.
            char kind[8];
            if (b.kind == block_t::kEmpty)
                format_small(kind, "   ");
            else if (b.kind == block_t::kPassage)
                format_small(kind, "-+-");
            else if (b.kind == block_t::kRoom)
                format_small(kind, "%03d", b.room < 0 ? 0 : b.room % 1000);
            else
                format_small(kind, "???");
            top += kind;
            // Only the right and lower sides are printed; the left and upper ones appear with the
            // neighbouring block, as that block sees them.
            const int32_t right = b.side[2];
            top += right == block_t::kSideWall              ? "   "
                   : right == block_t::kSideOpenedFromOther ? "-,-"
                   : right == block_t::kSideUndecided       ? " . "
                                                            : "---";
            const int32_t down = b.side[3];
            bottom += down == block_t::kSideWall              ? "   "
                      : down == block_t::kSideOpenedFromOther ? " ' "
                      : down == block_t::kSideUndecided       ? " . "
                                                              : " | ";
            bottom += "   ";
        }
        WriteLogLine("%s", top.c_str());
        WriteLogLine("%s", bottom.c_str());
    }
    WriteLogLine("%s", "");
    WriteLogLine("---------------------------------");
}

}  // namespace quenlow::ROGUE
