/*
 * Packs a comma-separated text into fixed-size binary records. build_table walks the lines with
 * two flags: the first line that is neither blank nor a comment sets the record size, the next is
 * parsed into columns, and each later one becomes a record. parse_column checks that a field lies
 * inside the record, which lets put_cell write at its offset without checking again. The first
 * error ends the run and discards the records packed so far.
 */
#include "tools/datamake/table_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/os/c_numbers.h"
#include "tools/datamake/source_text.h"

namespace quenlow::datamake {

namespace {

enum class field_kind { integer, real, text };

struct column_t {
    std::string name;
    field_kind kind = field_kind::integer;
    bool is_signed = false;
    uint32_t size = 0;  // bytes of the field
    uint32_t offset = 0;
};

std::string trim(const std::string& s) {
    // Carriage returns count as blanks because getline leaves them on lines that end in CRLF.
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// There is no quoting, so a text cell cannot contain a comma. "1,,3" gives three cells with the
// middle one empty, and a trailing comma adds an empty last cell.
std::vector<std::string> split_cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (const char c : line) {
        if (c == ',') {
            cells.push_back(trim(cell));
            cell.clear();
        } else {
            cell.push_back(c);
        }
    }
    cells.push_back(trim(cell));
    return cells;
}

bool parse_u64(const std::string& text, uint64_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 0);
    // The whole text must be consumed, so "12x" fails. strtoull would accept "-1" and wrap it to
    // 2^64 - 1, hence the look at the first character. out may have changed even when the result
    // is false.
    return errno == 0 && end != nullptr && *end == '\0' && text[0] != '-' && text[0] != '+';
}

// Splits "id:u16@4" into the name id, the type u16 and the offset 4; the digits after the type's
// letter are bits, so 16 becomes a size of 2 bytes.
bool parse_column(const std::string& cell, uint32_t record_size, column_t& column) {
    const size_t colon = cell.find(':');
    const size_t at = cell.find('@');
    if (colon == std::string::npos || at == std::string::npos || at < colon) return false;
    column.name = cell.substr(0, colon);
    const std::string type = cell.substr(colon + 1, at - colon - 1);
    uint64_t offset = 0;
    if (!parse_u64(cell.substr(at + 1), offset)) return false;
    if (type == "i8" || type == "u8" || type == "i16" || type == "u16" || type == "i32" || type == "u32") {
        column.kind = field_kind::integer;
        column.is_signed = type[0] == 'i';
        column.size = static_cast<uint32_t>(std::atoi(type.c_str() + 1) / 8);
    } else if (type == "f32" || type == "f64") {
        column.kind = field_kind::real;
        column.size = type == "f32" ? 4 : 8;
    } else if (type.size() > 1 && type[0] == 's') {
        uint64_t n = 0;
        if (!parse_u64(type.substr(1), n) || n == 0 || n > record_size) return false;
        column.kind = field_kind::text;
        column.size = static_cast<uint32_t>(n);
    } else {
        return false;
    }
    // The offset is compared first so that the subtraction cannot wrap. In an 8-byte record a u32
    // at 6 fails, as 4 is more than the 2 bytes left.
    if (offset > record_size || column.size > record_size - offset) return false;
    column.offset = static_cast<uint32_t>(offset);
    return true;
}

// Writes one cell into its record; the error text when it does not fit.
std::string put_cell(const column_t& c, const std::string& cell, char* record) {
    if (cell.empty()) return {};
    if (c.kind == field_kind::text) {
        const std::optional<std::string> text = to_game_text(cell);
        if (!text) return "text without a Shift-JIS form in " + c.name;
        // Counts converted bytes and keeps room for a NUL: an s8 takes at most 7.
        if (text->size() >= c.size) return "text too long for " + c.name;
        std::memcpy(record + c.offset, text->data(), text->size());
        return {};
    }
    if (c.kind == field_kind::real) {
        errno = 0;
        char* end = nullptr;
        const double value = platform::os::ReadCDouble(cell.c_str(), &end);
        if (errno != 0 || end == nullptr || *end != '\0') return "not a number in " + c.name + ": " + cell;
        if (c.size == 4) {
            const float f = static_cast<float>(value);
            std::memcpy(record + c.offset, &f, 4);
        } else {
            std::memcpy(record + c.offset, &value, 8);
        }
        return {};
    }
    const int bits = static_cast<int>(c.size * 8);
    const bool hex = cell.rfind("0x", 0) == 0 || cell.rfind("0X", 0) == 0;
    uint64_t bitsvalue = 0;
    if (hex || cell[0] != '-') {
        if (!parse_u64(cell, bitsvalue)) return "not an integer in " + c.name + ": " + cell;
        // Hex gives raw bits while decimal gives a value: an i8 takes 0xFF, the byte of -1, but
        // decimal stops at 127.
        const uint64_t limit =
            (hex || !c.is_signed) ? (bits == 64 ? ~0ull : (1ull << bits) - 1) : (1ull << (bits - 1)) - 1;
        if (bitsvalue > limit) return "out of range in " + c.name + ": " + cell;
    } else {
        if (!c.is_signed) return "negative value in unsigned " + c.name + ": " + cell;
        errno = 0;
        char* end = nullptr;
        // Base 10 makes "-0x10" stop at the x and fail.
        const long long v = std::strtoll(cell.c_str(), &end, 10);
        if (errno != 0 || end == nullptr || *end != '\0') return "not an integer in " + c.name + ": " + cell;
        if (v < -(1ll << (bits - 1))) return "out of range in " + c.name + ": " + cell;
        // The low bytes of the wider two's complement value are the field's own: -2 in an i16 is
        // written as FE FF.
        bitsvalue = static_cast<uint64_t>(v);
    }
    for (uint32_t i = 0; i < c.size; ++i)
        record[c.offset + i] = static_cast<char>((bitsvalue >> (8 * i)) & 0xFFu);
    return {};
}

}  // namespace

table_build_t build_table(const std::string& source) {
    table_build_t out;
    std::istringstream in(source);
    std::string line;
    std::vector<column_t> columns;
    bool have_size = false, have_header = false;
    int number = 0;
    auto fail = [&](const std::string& what) {
        out.records.clear();
        out.error = "line " + std::to_string(number) + ": " + what;
        return out;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so errors name the line as numbered
        // in the source.
        ++number;
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        if (!have_size) {
            uint64_t size = 0;
            std::string size_text = text.rfind("@record ", 0) == 0 ? trim(text.substr(8)) : std::string();
            constexpr std::string_view kBare = " bare";
            // For "@record 16 bare" size_text is "16 bare" here and is cut to "16". The size test
            // comes first so that the subtraction cannot wrap.
            if (size_text.size() > kBare.size() &&
                size_text.compare(size_text.size() - kBare.size(), kBare.size(), kBare) == 0) {
                out.bare = true;
                size_text = trim(size_text.substr(0, size_text.size() - kBare.size()));
            }
            if (size_text.empty() || !parse_u64(size_text, size) || size == 0 || size > 65536)
                return fail("expected \"@record <size>\"");
            out.record_size = static_cast<uint32_t>(size);
            have_size = true;
            continue;
        }
        const std::vector<std::string> cells = split_cells(text);
        if (!have_header) {
            for (const std::string& cell : cells) {
                column_t column;
                if (!parse_column(cell, out.record_size, column)) return fail("bad column \"" + cell + "\"");
                columns.push_back(column);
            }
            have_header = true;
            continue;
        }
        if (cells.size() > columns.size()) return fail("more cells than columns");
        // Starting from zeros covers empty cells, cells left off the end of a line and bytes that
        // belong to no column.
        std::string record(out.record_size, '\0');
        for (size_t i = 0; i < cells.size(); ++i) {
            const std::string error = put_cell(columns[i], cells[i], record.data());
            if (!error.empty()) return fail(error);
        }
        out.records += record;
    }
    // Columns without any record line are accepted and leave records empty, so callers must tell
    // failure by error.
    if (!have_header) return fail("no record size or column line");
    return out;
}

}  // namespace quenlow::datamake
