// The saved form of a floor's map, and its checked reading.
#include <cstring>

#include "battle/stratum/floor.h"
#include "olib/log.h"

namespace quenlow::stratum {

namespace {

constexpr int32_t kSavedVersion = 1;
// These sizes must match what write_map_bytes emits per record, since read_map_bytes checks a
// whole array against them before reading it. Here kind, room and mark take 12 bytes, the sides
// and tips the other 48.
constexpr size_t kBlockBytes = 60;
constexpr size_t kRectBytes = 16;
// Block, kind and room take 12 bytes, floor 1, flags 4 and the reserved bytes 8, which makes 25.
constexpr size_t kCellBytes = 25;

// Integers are appended in the machine's own byte order, without padding; byte_reader_t copies
// them back the same way.
class byte_writer_t {
public:
    void i32(int32_t v) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    void u32(uint32_t v) { i32(static_cast<int32_t>(v)); }
    void u8(uint8_t v) { out.push_back(v); }
    void rect(const ROGUE::rect_t& r) {
        i32(r.x);
        i32(r.y);
        i32(r.w);
        i32(r.h);
    }
    std::vector<uint8_t> out;
};

// A read that does not fit returns false and leaves both the position and the target as they were.
// A rect can still be partly filled, as it is four separate reads.
class byte_reader_t {
public:
    // A null pointer counts as zero bytes, so the first read fails instead of following it.
    byte_reader_t(const uint8_t* p, size_t n) : p_(p), left_(p != nullptr ? n : 0) {}
    bool i32(int32_t& v) {
        if (left_ < 4) return false;
        std::memcpy(&v, p_, 4);
        p_ += 4;
        left_ -= 4;
        return true;
    }
    bool u8(uint8_t& v) {
        if (left_ < 1) return false;
        v = *p_++;
        --left_;
        return true;
    }
    bool skip(size_t n) {
        if (left_ < n) return false;
        p_ += n;
        left_ -= n;
        return true;
    }
    bool rect(ROGUE::rect_t& r) { return i32(r.x) && i32(r.y) && i32(r.w) && i32(r.h); }
    // True when `count` records of `each` bytes can still be read.
    bool holds(int64_t count, size_t each) const {
        // Dividing avoids the overflow that count * each could have. With 130 bytes left and
        // records of 60, two fit and a count of 3 is refused.
        return count >= 0 && static_cast<uint64_t>(count) <= left_ / each;
    }
    size_t left() const { return left_; }

private:
    const uint8_t* p_;
    size_t left_;
};

// The result is always false, so a caller can log and fail in one return statement.
bool refuse(int line, const char* what) {
    WriteLogLine("battle\\stratum\\floor_save(%d): error: %s radar", line, what);
    return false;
}

// The sums are made in 64 bits so that a huge x plus w cannot wrap round and pass. In 10 columns,
// x = 8 with w = 2 fits and w = 3 does not.
bool rect_inside(const ROGUE::rect_t& r, int32_t cols, int32_t rows, int32_t min_size) {
    return r.x >= 0 && r.y >= 0 && r.w >= min_size && r.h >= min_size &&
           static_cast<int64_t>(r.x) + r.w <= cols && static_cast<int64_t>(r.y) + r.h <= rows;
}

}  // namespace

// The order of these writes is the format, and read_map_bytes must follow it step by step. Each
// array is preceded by its count.
std::vector<uint8_t> write_map_bytes(const ROGUE::CRogueMap& map) {
    byte_writer_t w;
    w.i32(kSavedVersion);
    w.i32(map.cols);
    w.i32(map.rows);
    w.i32(static_cast<int32_t>(map.blocks.size()));
    for (const ROGUE::block_t& b : map.blocks) {
        w.i32(b.kind);
        w.i32(b.room);
        w.i32(b.mark);
        for (int32_t side : b.side) w.i32(side);
        for (const cell_t& tip : b.tip) {
            w.i32(tip.x);
            w.i32(tip.z);
        }
    }
    w.i32(static_cast<int32_t>(map.rooms.size()));
    for (const ROGUE::rect_t& r : map.rooms) w.rect(r);
    w.i32(map.cell_cols);
    w.i32(map.cell_rows);
    w.i32(static_cast<int32_t>(map.cells.size()));
    for (const ROGUE::cell_t& c : map.cells) {
        w.i32(c.block);
        w.i32(c.kind);
        w.i32(c.room);
        w.u8(c.floor);
        w.u32(c.flags);
        for (uint8_t byte : c.reserved) w.u8(byte);
    }
    w.i32(static_cast<int32_t>(map.room_rects.size()));
    for (const ROGUE::rect_t& r : map.room_rects) w.rect(r);
    // A member is not moved implicitly on return; without std::move the whole buffer would be
    // copied.
    return std::move(w.out);
}

// All reading and checking is done on a local map, and `out` is assigned only at the end, so a
// refused input leaves the caller's map unchanged. The cell grid's size comes from the caller, and
// the saved one has to equal it.
bool read_map_bytes(const uint8_t* bytes, size_t size, int32_t cell_cols, int32_t cell_rows,
                    ROGUE::CRogueMap& out) {
    byte_reader_t r(bytes, size);
    int32_t version = 0, cols = 0, rows = 0, block_count = 0;
    if (!r.i32(version) || !r.i32(cols) || !r.i32(rows) || !r.i32(block_count))
        return refuse(__LINE__, "truncated header of");
    // Negative sizes are ruled out first, since -2 by -3 would otherwise agree with a count of 6.
    // The match also proves block_count is not negative before it is used as a size.
    if (cols < 0 || rows < 0 || static_cast<int64_t>(cols) * rows != block_count ||
        block_count > ROGUE::kMaxBlocks)
        return refuse(__LINE__, "block grid size does not match the block count of");
    // Every block owns at least one cell column and row of the floor's grid, and a
    // grid without blocks has neither columns nor rows.
    if (cols > cell_cols || rows > cell_rows || (cols == 0) != (rows == 0))
        return refuse(__LINE__, "block grid larger than the cell grid in");
    // This check covers the whole array, which is why the reads in the loop ignore their results.
    // It also keeps a false count from causing a large allocation.
    if (!r.holds(block_count, kBlockBytes)) return refuse(__LINE__, "truncated blocks of");
    ROGUE::CRogueMap m;
    m.cols = cols;
    m.rows = rows;
    m.blocks.resize(static_cast<size_t>(block_count));
    for (ROGUE::block_t& b : m.blocks) {
        r.i32(b.kind);
        r.i32(b.room);
        r.i32(b.mark);
        for (int32_t& side : b.side) r.i32(side);
        for (cell_t& tip : b.tip) {
            r.i32(tip.x);
            r.i32(tip.z);
        }
    }
    int32_t room_count = 0;
    if (!r.i32(room_count) || room_count < 0 || room_count > block_count || !r.holds(room_count, kRectBytes))
        return refuse(__LINE__, "bad room count in");
    m.rooms.resize(static_cast<size_t>(room_count));
    for (ROGUE::rect_t& room : m.rooms) {
        r.rect(room);
        if (!rect_inside(room, cols, rows, 1)) return refuse(__LINE__, "room outside the block grid in");
    }
    int32_t saved_cols = 0, saved_rows = 0, cell_total = 0;
    if (!r.i32(saved_cols) || !r.i32(saved_rows) || !r.i32(cell_total))
        return refuse(__LINE__, "truncated cells of");
    if (saved_cols != cell_cols || saved_rows != cell_rows ||
        static_cast<int64_t>(saved_cols) * saved_rows != cell_total)
        return refuse(__LINE__, "cell grid differs from the floor's in");
    if (!r.holds(cell_total, kCellBytes)) return refuse(__LINE__, "truncated cells of");
    m.cell_cols = saved_cols;
    m.cell_rows = saved_rows;
    m.cells.resize(static_cast<size_t>(cell_total));
    for (ROGUE::cell_t& c : m.cells) {
        // The reader has no unsigned 32-bit read, so the flags are gathered as four bytes and
        // copied over in stored order.
        uint8_t flag_bytes[4];
        r.i32(c.block);
        r.i32(c.kind);
        r.i32(c.room);
        r.u8(c.floor);
        for (uint8_t& byte : flag_bytes) r.u8(byte);
        std::memcpy(&c.flags, flag_bytes, 4);
        r.skip(8);  // kept as zeros
        // The open floor draws its cells for block 1 of a single block.
        const bool block_ok =
            c.block == -1 || (c.block >= 0 && c.block < block_count) || (block_count == 1 && c.block == 1);
        if (!block_ok || c.kind < ROGUE::cell_t::kWall || c.kind > ROGUE::cell_t::kRoom || c.room < -1 ||
            c.room > room_count)
            return refuse(__LINE__, "cell out of range in");
    }
    // Blocks are checked only now because their tips are tested with cell_at, which needs the cell
    // grid read above.
    for (const ROGUE::block_t& b : m.blocks) {
        if (b.kind < ROGUE::block_t::kUndecided || b.kind > ROGUE::block_t::kRoom || b.room < -1 ||
            b.room > room_count)
            return refuse(__LINE__, "block out of range in");
        for (const cell_t& tip : b.tip) {
            // Only the pair (-1, -1) means no tip; something like (-1, 4) still has to name a cell
            // and is refused if cell_at finds none.
            const bool unset = tip.x == -1 && tip.z == -1;
            if (!unset && m.cell_at(tip.x, tip.z) == nullptr)
                return refuse(__LINE__, "tip outside the grid in");
        }
    }
    int32_t rect_count = 0;
    if (!r.i32(rect_count) || rect_count != room_count || !r.holds(rect_count, kRectBytes))
        return refuse(__LINE__, "bad room rectangle count in");
    m.room_rects.resize(static_cast<size_t>(rect_count));
    for (ROGUE::rect_t& rect : m.room_rects) {
        r.rect(rect);
        // A minimum size of 0 lets an empty rectangle through here, while the rooms in blocks
        // above must be at least 1 by 1.
        if (!rect_inside(rect, saved_cols, saved_rows, 0))
            return refuse(__LINE__, "room rectangle outside the grid in");
    }
    if (r.left() != 0) return refuse(__LINE__, "trailing bytes in");
    (void)version;  // written as 1; not interpreted
    out = std::move(m);
    return true;
}

}  // namespace quenlow::stratum
