/*
 * Turns the map of a floor into placed mesh pieces: it checks the field name, looks up the field's
 * record, probes which piece files exist and hands each piece with its transform to the load
 * context. The inner cells come first, then a border of plain wall pieces around them, then an
 * optional grid of water. Neighbouring cells choose a piece's kind, and one seeded generator,
 * shared by all passes, chooses its variant letter, so the order of the draws is part of the
 * result. Problems are mostly gathered in a flag while loading goes on, so a false result can
 * still leave a field in place.
 */
#include "battle/stratum/field_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "battle/stratum/floor.h"
#include "battle/stratum/floor_tables.h"
#include "olib/file_ids.h"
#include "olib/log.h"

namespace quenlow::stratum {

namespace {

constexpr int kMeshFileId = 22;  // "mesh\map\%s", ".x"
// One variant for each letter from 'a' to 'z'.
constexpr int kMaxVariants = 26;
constexpr float kPieceDrop = -0.05f;
// In cells; at 5 world units per cell, water pieces stand 30 units apart.
constexpr int32_t kWaterSpacing = 6;
constexpr const char* kTileFormat = "%s\\%s_%02d%c";
constexpr const char* kCorridorFormat = "%s\\%s_bg%02d%c";
constexpr const char* kWaterFormat = "%s\\%s_water%02d%c";

// ASCII only and independent of the locale. Dots, slashes and spaces are refused; the backslash is
// handled by `field_name_valid`.
bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// How many cells the border reaches beyond the map on each side.
struct margins_t {
    int32_t left, top, right, bottom;
};

// One load: the floor, the context, the names and the draws shared by the passes.
class field_loader_t {
public:
    field_loader_t(const floor_t& floor, field_load_context_i& context, std::string folder, std::string base,
                   const ROGUE::floor_seed_t& seed, int32_t variant_mode)
        : floor_(floor),
          context_(context),
          folder_(std::move(folder)),
          base_(std::move(base)),
          engine_{seed},
          mode_(variant_mode) {}

    bool run();

private:
    // The resolved path of a piece, formatted once per load.
    const std::string& piece_path(const char* format, int32_t number, char letter) {
        // The format takes part in the key by its address, not its text, so callers should pass
        // the shared format constants. References into the map stay valid as more paths are added.
        const auto key = std::make_tuple(format, number, letter);
        auto found = paths_.find(key);
        if (found == paths_.end()) found = paths_.emplace(key, name(format, number, letter)).first;
        return found->second;
    }
    std::string name(const char* format, int32_t number, char letter) const {
        char buffer[320];
        std::snprintf(buffer, sizeof buffer, format, folder_.c_str(), base_.c_str(), number, letter);
        // A null lookup becomes an empty string, which `exists` reads as a missing piece.
        const char* path = GetDataPathA(g_data_file_table, kMeshFileId, buffer);
        return path ? std::string(path) : std::string();
    }
    bool exists(const char* format, int32_t number, char letter) const {
        const std::string path = name(format, number, letter);
        DataFindRecordA record;
        return !path.empty() && FileExistsA(path.c_str(), &record, nullptr) != 0;
    }
    bool place(int32_t x, int32_t y, int32_t kind, char letter, const char* format) {
        const float w = static_cast<float>(floor_.width), h = static_cast<float>(floor_.height);
        d3d::Matrix transform;
        // Centres the map on the origin with 5 units per cell, and rows run towards negative z. On
        // a 40 by 30 map, cell (0, 0) lands at x = -100, z = 70, and row 14 lies at z = 0.
        d3d::MatrixTranslation(&transform, (static_cast<float>(x) - w * 0.5f) * 5.0f, kPieceDrop,
                               (static_cast<float>(y) - (h * 0.5f - 1.0f)) * -5.0f);
        return context_.load_piece(piece_path(format, kind, letter), transform);
    }

    bool floor_at(int32_t x, int32_t y) const {
        const ROGUE::cell_t* c = floor_.map->cell_at(x, y);
        return c != nullptr && c->floor != 0;
    }
    // A corridor is anything that is not wall and belongs to no room. Where `cell_at` gives null,
    // the answer is false, as in `floor_at`.
    bool corridor_at(int32_t x, int32_t y) const {
        const ROGUE::cell_t* c = floor_.map->cell_at(x, y);
        return c != nullptr && c->kind != ROGUE::cell_t::kWall && c->room <= 0;
    }
    neighbours_t floor_around(int32_t x, int32_t y) const {
        // The values are matched by position, so this order (n, e, s, w, ne, se, sw, nw) must
        // follow `neighbours_t`.
        return {floor_at(x, y - 1),     floor_at(x + 1, y),     floor_at(x, y + 1),
                floor_at(x - 1, y),     floor_at(x + 1, y - 1), floor_at(x + 1, y + 1),
                floor_at(x - 1, y + 1), floor_at(x - 1, y - 1)};
    }

    int32_t corridor_wall_kind(int32_t x, int32_t y) const;
    void place_corridor(int32_t x, int32_t y);
    void place_tile(int32_t x, int32_t y, int32_t kind);
    int32_t draw_variant(int32_t kind, int32_t count);
    uint32_t draw() { return engine_(); }

    const floor_t& floor_;
    field_load_context_i& context_;
    std::string folder_, base_;
    // One stream serves every draw, so an added, removed or reordered draw changes all variants
    // chosen after it.
    ROGUE::xorshift128_t engine_;
    int32_t mode_;
    std::array<int32_t, kPieceKinds> counts_{};
    std::array<int32_t, kPieceKinds> last_{};  // a kind not drawn yet counts as 0
    bool corridor_style_ = false, corridor_shapes_ = false, water_ = false;
    bool ok_ = true;
    std::map<std::tuple<const char*, int32_t, char>, std::string> paths_;
};

// Picks the straight wall facing a room where the plain rule would see a corner. With a corridor
// to the south and room floor to the west and southwest, it returns 6, the piece for floor on the
// west alone, where `plain_wall_kind` would return 11. The first match wins, in the order west,
// east, north, south.
int32_t field_loader_t::corridor_wall_kind(int32_t x, int32_t y) const {
    const bool fn = floor_at(x, y - 1), fe = floor_at(x + 1, y), fs = floor_at(x, y + 1),
               fw = floor_at(x - 1, y);
    const bool fne = floor_at(x + 1, y - 1), fse = floor_at(x + 1, y + 1), fsw = floor_at(x - 1, y + 1),
               fnw = floor_at(x - 1, y - 1);
    const bool cn = corridor_at(x, y - 1), ce = corridor_at(x + 1, y), cs = corridor_at(x, y + 1),
               cw = corridor_at(x - 1, y);
    const bool cne = corridor_at(x + 1, y - 1), cse = corridor_at(x + 1, y + 1),
               csw = corridor_at(x - 1, y + 1), cnw = corridor_at(x - 1, y - 1);
    // A wall beside a corridor that opens into a room around the corner.
    auto opening = [](bool f_side, bool f_diagonal, bool c_side, bool c_diagonal) {
        return f_side && f_diagonal && c_side && !c_diagonal;
    };
    if (fw && (opening(fs, fsw, cs, csw) || opening(fn, fnw, cn, cnw))) return 6;
    if (fe && (opening(fs, fse, cs, cse) || opening(fn, fne, cn, cne))) return 4;
    if (fn && (opening(fe, fne, ce, cne) || opening(fw, fnw, cw, cnw))) return 8;
    if (fs && (opening(fe, fse, ce, cse) || opening(fw, fsw, cw, csw))) return 2;
    return kPlainWallPiece;
}

void field_loader_t::place_corridor(int32_t x, int32_t y) {
    int32_t piece = 5;
    char letter = 'a';
    if (corridor_shapes_) {
        const bool n = floor_at(x, y - 1), e = floor_at(x + 1, y), s = floor_at(x, y + 1),
                   w = floor_at(x - 1, y);
        // 'a' when both or neither neighbour along the run is a corridor, else the
        // letter of the side that is.
        auto run_letter = [](bool first, bool second) { return first == second ? 'a' : first ? 'b' : 'c'; };
        // A bit mask of the sides with floor: north 8, east 4, south 2, west 1. Room floor counts
        // too, so a corridor's mouth still joins the room.
        const int sides = (n ? 8 : 0) | (e ? 4 : 0) | (s ? 2 : 0) | (w ? 1 : 0);
        switch (sides) {
            case 8 | 2:
                // 'b' means only the south goes on as corridor, 'c' only the north. The east-west
                // case below reads east and west in the same way.
                piece = 2, letter = run_letter(corridor_at(x, y + 1), corridor_at(x, y - 1));
                break;
            case 4 | 1:
                piece = 1, letter = run_letter(corridor_at(x + 1, y), corridor_at(x - 1, y));
                break;
            case 4 | 2:
                piece = 3, letter = 'a';
                break;
            case 2 | 1:
                piece = 3, letter = 'b';
                break;
            case 8 | 4:
                piece = 3, letter = 'c';
                break;
            case 8 | 1:
                piece = 3, letter = 'd';
                break;
            case 8 | 2 | 1:
                piece = 4, letter = 'a';
                break;
            case 8 | 4 | 2:
                piece = 4, letter = 'b';
                break;
            case 4 | 2 | 1:
                piece = 4, letter = 'c';
                break;
            case 8 | 4 | 1:
                piece = 4, letter = 'd';
                break;
            // No floor beside it, a single side or all four keep piece 5 'a'.
            default:
                break;
        }
    }
    if (place(x, y, piece, letter, kCorridorFormat)) return;
    ok_ = false;
    if (piece != 5 || letter != 'a') place(x, y, 5, 'a', kCorridorFormat);
}

int32_t field_loader_t::draw_variant(int32_t kind, int32_t n) {
    if (mode_ >= kVariantMostlyFirst) {
        // Returns without drawing, so kinds with a single variant do not move the generator on.
        if (n == 1) return 0;
        // Two 32-bit draws form one 64-bit fraction, low half first. They stay in separate
        // statements because the order of calls inside one expression is not fixed.
        const double d1 = draw();
        const double d2 = draw();
        const double u = (d1 + d2 * 4294967296.0) / 18446744073709551616.0;
        // The first variant gets half of the cases and the others share the rest: of four
        // variants, 'a' comes about every second time.
        if (u < 0.5) return 0;
        return n == 2 ? 1 : ROGUE::uniform_int(1, n - 1, engine_);
    }
    int32_t v = ROGUE::uniform_int(0, n - 1, engine_);
    if (mode_ == kVariantAvoidRepeat && n >= 2) {
        // At most three redraws, so a repeat stays possible; with two variants it survives about
        // one time in sixteen. As `last_` starts at 0, the first draw of a kind also avoids 'a'.
        for (int redraws = 0; v == last_[kind] && redraws < 3; ++redraws)
            v = ROGUE::uniform_int(0, n - 1, engine_);
        last_[kind] = v;
    }
    return v;
}

void field_loader_t::place_tile(int32_t x, int32_t y, int32_t kind) {
    int32_t n = counts_[kind];
    // A kind without files becomes the plain wall piece without marking a failure. Only when that
    // is missing too does the load fail, and the cell stays empty. Since `kind` itself is
    // replaced, the repeat memory is also that of the plain piece.
    if (n == 0) {
        kind = kPlainWallPiece;
        n = counts_[kind];
        if (n == 0) {
            ok_ = false;
            return;
        }
    }
    const int32_t v = draw_variant(kind, n);
    if (!place(x, y, kind, static_cast<char>('a' + v), kTileFormat)) ok_ = false;
}

bool field_loader_t::run() {
    // Without a description the default camera is set and the pieces are still loaded, but the
    // result will be false.
    if (!context_.read_description(name("%s\\%s_env.txt", 0, 0))) {
        context_.default_description(kFallbackCameraAngle, kFallbackCameraDistance, kFallbackFieldOfView);
        ok_ = false;
    }
    bool any = false;
    for (int32_t kind = 0; kind < kPieceKinds; ++kind) {
        // Counting stops at the first gap: with files a, b and d, the count is 2 and d is never
        // used.
        while (counts_[kind] < kMaxVariants &&
               exists(kTileFormat, kind, static_cast<char>('a' + counts_[kind])))
            ++counts_[kind];
        any = any || counts_[kind] > 0;
    }
    // With no tile of any kind, corridors, border and water are skipped as well. That alone is not
    // a failure: the result then depends only on the description.
    if (!any) return ok_;
    corridor_style_ = exists(kCorridorFormat, 5, 'a');
    // Only shape 1 'a' is probed for the whole set; a missing shape is met later by the fallback
    // in `place_corridor`.
    corridor_shapes_ = exists(kCorridorFormat, 1, 'a');
    water_ = exists(kWaterFormat, 1, 'a');

    const int32_t w = floor_.width, h = floor_.height;
    // The outermost ring of the map is left out here because the border bands cover it.
    for (int32_t y = 1; y <= h - 2; ++y)
        for (int32_t x = 1; x <= w - 2; ++x) {
            if (floor_at(x, y)) {
                if (corridor_style_ && corridor_at(x, y))
                    place_corridor(x, y);
                else
                    place_tile(x, y, kFloorPiece);
                continue;
            }
            bool near_corridor = false;
            // Looks at all eight neighbours, since a wall that meets a corridor only at a corner
            // must also go through the corridor rule.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    near_corridor = near_corridor || corridor_at(x + dx, y + dy);
            place_tile(x, y,
                       corridor_style_ && near_corridor ? corridor_wall_kind(x, y)
                                                        : plain_wall_kind(floor_around(x, y)));
        }

    const margins_t m =
        (fieldinf_flags(floor_.field) & 4) != 0 ? margins_t{6, 7, 6, 1} : margins_t{6, 5, 6, 2};
    // Without this test every border cell would reach the failure branch of `place_tile` and turn
    // the result false.
    if (counts_[kPlainWallPiece] > 0) {
        // Each band is {first x, first y, end x, end y} with exclusive ends. For a 40 by 30 map
        // with margins 6, 5, 6, 2, the top band covers columns -5 to 44 and rows -4 to 0.
        const int32_t bands[4][4] = {{1 - m.left, 1 - m.top, w - 1 + m.right, 1},
                                     {1 - m.left, h - 1, w - 1 + m.right, h - 1 + m.bottom},
                                     {1 - m.left, 2 - m.top, 1, h - 2 + m.bottom},
                                     {w - 1, 2 - m.top, w - 1 + m.right, h - 2 + m.bottom}};
        for (const auto& band : bands)
            for (int32_t y = band[1]; y < band[3]; ++y)
                for (int32_t x = band[0]; x < band[2]; ++x) place_tile(x, y, kPlainWallPiece);
    }

    if (water_) {
        const std::string path = name(kWaterFormat, 1, 'a');
        const double ex = w + m.left + m.right, ey = h + m.top + m.bottom;
        // Rounded up so the grid spans the map and its margins: 40 columns plus 6 on each side are
        // 52, which needs 9 pieces. Water draws nothing from the generator.
        const int32_t across = static_cast<int32_t>(std::ceil(ex / kWaterSpacing));
        const int32_t down = static_cast<int32_t>(std::ceil(ey / kWaterSpacing));
        for (int32_t j = 0; j < down; ++j)
            for (int32_t i = 0; i < across; ++i) {
                d3d::Matrix transform;
                d3d::MatrixTranslation(&transform, static_cast<float>((kWaterSpacing * i - ex * 0.5) * 5.0),
                                       0.0f,
                                       static_cast<float>((kWaterSpacing * j - (ey * 0.5 - 1.0)) * -5.0));
                context_.load_piece(path, transform);  // a missing water piece leaves the result alone
            }
    }
    return ok_;
}

}  // namespace

bool field_name_valid(std::string_view name) {
    if (name.empty() || name.size() > kMaxFieldName) return false;
    int separators = 0;
    bool part_start = true;
    for (const char c : name) {
        // A separator must follow a non-empty part and may occur once, so a leading one, a doubled
        // one and a second one are all refused. A trailing one leaves `part_start` set and fails
        // at the return.
        if (c == '\\') {
            if (part_start || ++separators > 1) return false;
            part_start = true;
            continue;
        }
        if (!name_char(c)) return false;
        part_start = false;
    }
    return !part_start;
}

std::pair<std::string, std::string> split_field_path(std::string_view name) {
    const size_t cut = name.rfind('\\');
    // A name without a separator serves as both folder and base, so "cave" gives "cave" twice.
    if (cut == std::string_view::npos) return {std::string(name), std::string(name)};
    return {std::string(name.substr(0, std::min<size_t>(cut, 259))), std::string(name.substr(cut + 1))};
}

// Brings both spellings to one form, so a bare name and the same name written as folder and base
// find the same record.
std::string field_key(std::string_view name) {
    const auto [folder, base] = split_field_path(name);
    return folder + "\\" + base;
}

// One open side gives a straight wall and two neighbouring sides a corner, so south and west give
// 11. Opposite sides, or three and more, give the plain piece. Diagonals matter only when no side
// is open, and the first match wins in the order se, sw, ne, nw.
int32_t plain_wall_kind(const neighbours_t& f) {
    const int sides = (f.n ? 1 : 0) + (f.e ? 1 : 0) + (f.s ? 1 : 0) + (f.w ? 1 : 0);
    if (sides == 1) return f.s ? 2 : f.e ? 4 : f.w ? 6 : 8;
    if (sides == 2) {
        if (f.e && f.s) return 10;
        if (f.s && f.w) return 11;
        if (f.n && f.e) return 12;
        if (f.n && f.w) return 13;
        return kPlainWallPiece;
    }
    if (sides == 0) {
        if (f.se) return 1;
        if (f.sw) return 3;
        if (f.ne) return 7;
        if (f.nw) return 9;
    }
    return kPlainWallPiece;
}

bool floor_t::load_field_model(field_load_context_i& context, const ROGUE::floor_seed_t& seed,
                               int32_t variant_mode, const std::string& field_name) {
    // The file table and the map are required because the loader uses both without testing them. A
    // refusal sets the default camera and leaves `field` as it was.
    if (!field_name_valid(field_name) || !g_data_file_table || !map) {
        WriteLogLine("%s: refused field name \"%s\"", "floor_t::load_field_model", field_name.c_str());
        context.default_description(kFallbackCameraAngle, kFallbackCameraDistance, kFallbackFieldOfView);
        return false;
    }
    auto [folder, base] = split_field_path(field_name);
    // Must be set before the loader runs, which reads the flags of `field` to choose the border
    // margins.
    field = find_fieldinf_by_name(field_key(field_name).c_str());
    field_loader_t loader(*this, context, std::move(folder), std::move(base), seed, variant_mode);
    return loader.run();
}

}  // namespace quenlow::stratum
