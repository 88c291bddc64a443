// The radar minimap's textures: the floor drawn a few pixels a cell, and the mask
// of what the player discovered, which only ever grows between redraws.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/stratum/floor.h"
#include "battle/stratum/rogue_map.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "graphics/settings.h"

namespace quenlow::ROGUE {

namespace {

constexpr uint32_t kWallEdge = 0xFFC0C0C0u;
constexpr uint32_t kFloorFill = 0xFF0000FFu;
constexpr uint32_t kOpen = 0xFFFFFFFFu;
// The alpha of 0x60 is 96 of 255, so the radar is drawn at about 38 percent strength over the
// scene.
constexpr uint32_t kRadarTint = 0x60FFFFFFu;

// A texture of the radar, cleared; empty when it cannot be made.
TextureRef MakeRadarTexture(uint32_t width, uint32_t height) {
    D3DTexture* t = nullptr;
    if (d3d::Failed(D3DTexture::New(width, height, d3d::kUsageRenderTarget, d3d::Format::A4R4G4B4,
                                    d3d::Pool::Default, &t)) ||
        t == nullptr)
        return {};
    TextureRef ref = TextureRef::Adopt(t);
    ref->ColorFill(nullptr, 0);
    return ref;
}

// The radar's fills are sent as one batch: a floor has thousands of them.
void Fill(std::vector<d3d::FillRect>& fills, int32_t left, int32_t top, int32_t right, int32_t bottom,
          uint32_t argb) {
    fills.push_back({{left, top, right, bottom}, argb});
}

}  // namespace

bool CRogueMap::CreateRadar(int32_t pixels, bool with_open_map) {
    ReleaseRadar();
    // Both values are stored before the checks below, so RadarReset can build the radar later even
    // if this call fails, for example for want of a device.
    cell_pixels = pixels;
    has_open_map = with_open_map ? 1 : 0;
    if (pixels <= 0 || cell_cols <= 0 || cell_rows <= 0 || D3DDevice() == nullptr) return false;
    const uint32_t w = static_cast<uint32_t>(pixels * cell_cols),
                   h = static_cast<uint32_t>(pixels * cell_rows);
    radar_map = MakeRadarTexture(w, h);
    if (!radar_map) return false;
    if (with_open_map) {
        open_map = MakeRadarTexture(w, h);
        if (!open_map) return false;
    }
    const int32_t p = pixels;
    // A position outside the map counts as wall. Border cells can therefore ask for all eight
    // neighbours without a bounds check, and no edge is drawn toward the outside.
    auto wall = [this](int32_t x, int32_t y) {
        const cell_t* c = cell_at(x, y);
        return c == nullptr || c->kind == cell_t::kWall;
    };
    std::vector<d3d::FillRect> fills;
    for (int32_t y = 0; y < cell_rows; ++y) {
        for (int32_t x = 0; x < cell_cols; ++x) {
            const int32_t X = x * p, Y = y * p, X2 = (x + 1) * p, Y2 = (y + 1) * p;
            if (!wall(x, y)) {
                Fill(fills, X, Y, X2, Y2, kFloorFill);
                continue;
            }
            // A wall cell gets a one pixel line along each side that faces floor, and a single
            // pixel where only the diagonal neighbour is floor, which closes the outline at
            // corners. With 4 pixels a cell, wall cell (2, 1) covers x 8 to 12 and y 4 to 8; floor
            // on its right fills x 11 to 12 over that height.
            if (!wall(x - 1, y - 1)) Fill(fills, X, Y, X + 1, Y + 1, kWallEdge);
            if (!wall(x, y - 1)) Fill(fills, X, Y, X2, Y + 1, kWallEdge);
            if (!wall(x + 1, y - 1)) Fill(fills, X2 - 1, Y, X2, Y + 1, kWallEdge);
            if (!wall(x - 1, y)) Fill(fills, X, Y, X + 1, Y2, kWallEdge);
            if (!wall(x + 1, y)) Fill(fills, X2 - 1, Y, X2, Y2, kWallEdge);
            if (!wall(x - 1, y + 1)) Fill(fills, X, Y2 - 1, X + 1, Y2, kWallEdge);
            if (!wall(x, y + 1)) Fill(fills, X, Y2 - 1, X2, Y2, kWallEdge);
            if (!wall(x + 1, y + 1)) Fill(fills, X2 - 1, Y2 - 1, X2, Y2, kWallEdge);
        }
    }
    if (!fills.empty()) radar_map->ColorFills(fills);
    radar_map->SetName("RadarMap");
    radar_map->Backup();
    if (open_map) {
        open_map->SetName("OpenMap");
        open_map->Backup();
    }
    return true;
}

void CRogueMap::ReleaseRadar() {
    // Only the textures go. cell_pixels and has_open_map stay, since RadarReset rebuilds from
    // them.
    radar_map.reset();
    open_map.reset();
}

void CRogueMap::ClearOpenMap() {
    // The cells keep their flags, so a later RedrawRadar paints them back unless the caller clears
    // them too, as radar_forget does.
    if (open_map) open_map->ColorFill(nullptr, 0);
}

void CRogueMap::RedrawRadar() {
    if (!open_map) return;
    const int32_t p = cell_pixels;
    // The first fill wipes the whole mask, so it must stay ahead of the open cells in the batch.
    std::vector<d3d::FillRect> fills{
        {{0, 0, static_cast<int32_t>(open_map->width), static_cast<int32_t>(open_map->height)}, 0}};
    auto open_where = [&](uint32_t mask) {
        for (int32_t y = 0; y < cell_rows; ++y)
            for (int32_t x = 0; x < cell_cols; ++x)
                if (cells[static_cast<size_t>(y) * cell_cols + x].flags & mask)
                    Fill(fills, x * p - 1, y * p - 1, (x + 1) * p + 1, (y + 1) * p + 1, kOpen);
    };
    // Each open cell is painted one pixel larger on every side, so the wall lines next to it show
    // as well. With 4 pixels a cell, cell (2, 1) opens x 7 to 13 and y 3 to 9.
    open_where(stratum::kRadarSeen | stratum::kRadarRevealed);
    open_where(stratum::kRadarVisited);
    open_map->ColorFills(fills);
}

void CRogueMap::MarkSeen(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, cell_cols - 1);
    y1 = std::min(y1, cell_rows - 1);
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            cells[static_cast<size_t>(y) * cell_cols + x].flags |= stratum::kRadarSeen;
    // A rectangle that lies wholly outside the map comes out of the clamping reversed: it set no
    // flag above and paints nothing here.
    if (!open_map || x0 > x1 || y0 > y1) return;
    const int32_t p = cell_pixels;
    std::vector<d3d::FillRect> fills;
    Fill(fills, x0 * p - 1, y0 * p - 1, (x1 + 1) * p + 1, (y1 + 1) * p + 1, kOpen);
    // Visited cells up to one cell outside the rectangle are painted again. Nothing is wiped
    // first, so the mask can only gain area here.
    for (int32_t y = std::max(y0 - 1, 0); y <= std::min(y1 + 1, cell_rows - 1); ++y)
        for (int32_t x = std::max(x0 - 1, 0); x <= std::min(x1 + 1, cell_cols - 1); ++x)
            if (cells[static_cast<size_t>(y) * cell_cols + x].flags & stratum::kRadarVisited)
                Fill(fills, x * p - 1, y * p - 1, (x + 1) * p + 1, (y + 1) * p + 1, kOpen);
    open_map->ColorFills(fills);
}

void CRogueMap::DrawRadar(float size, uint8_t where) {
    if (!radar_map || g_d3d_app == nullptr || cell_pixels <= 0) return;
    placement = where;
    // size is the wanted width of a cell on screen before screen_scale. With size 6, a screen
    // scale of 1 and 4 pixels a cell, the factor is 1.5 and a 200 pixel texture is drawn 300 wide.
    draw_scale = size * quenlow::graphic::settings::screen_scale / static_cast<float>(cell_pixels);
    draw_width = static_cast<float>(radar_map->width) * draw_scale;
    draw_height = static_cast<float>(radar_map->height) * draw_scale;
    // The drawing area: the device's viewport.
    const d3d::Viewport& vp = g_d3d_app->viewport;
    const float left = static_cast<float>(vp.x), top = static_cast<float>(vp.y);
    // The free space is divided by where + 1: 0 puts the radar at the right and bottom, 1 centres
    // it, and larger values move it toward the top left. With a 1280 wide viewport and a 300 wide
    // radar, 0 gives x 980 and 1 gives 490.
    const float x = left + (static_cast<float>(vp.width) - draw_width) / static_cast<float>(where + 1);
    const float y = top + (static_cast<float>(vp.height) - draw_height) / static_cast<float>(where + 1);
    d3d::Device* device = D3DDevice();
    if (device == nullptr) return;
    if (open_map) {
        // The second stage multiplies the floor's colour and alpha by the mask, so undiscovered
        // parts vanish. Coordinate set 0 is shared, as both textures have the same size.
        const HRESULT r = device->SetTexture(1, open_map->texture);
        if (d3d::Failed(r)) LogGraphicsFailure("D3D_SetTexture", r);
        device->SetTextureStageState(1, d3d::tss::kColorOp, d3d::top::kModulate);
        device->SetTextureStageState(1, d3d::tss::kAlphaOp, d3d::top::kModulate);
        device->SetTextureStageState(1, d3d::tss::kTexCoordIndex, 0);
    }
    const RectF dest{x, y, x + draw_width, y + draw_height};
    D3DTexture::DrawRectF(radar_map.get(), dest, nullptr, kRadarTint, 0.0f);
    // The second stage is switched off again so that later draws are not multiplied by the mask.
    device->SetTextureStageState(1, d3d::tss::kColorOp, d3d::top::kDisable);
    device->SetTextureStageState(1, d3d::tss::kAlphaOp, d3d::top::kDisable);
    device->SetTextureStageState(1, d3d::tss::kTexCoordIndex, 1);
    device->SetTexture(1, nullptr);
}

void CRogueMap::RadarReset(int phase, int ok, uintptr_t user) {
    (void)ok;
    auto* map = reinterpret_cast<CRogueMap*>(user);
    if (map == nullptr) return;
    // Phase 0 gives up the textures, which live in the default pool and must be gone before a
    // Direct3D device reset; any other phase builds them again.
    if (phase == 0) {
        map->ReleaseRadar();
        return;
    }
    if (map->cell_pixels > 0) {
        map->CreateRadar(map->cell_pixels, map->has_open_map != 0);
        // The new mask starts cleared; the flags in the cells bring the discovered area back.
        map->RedrawRadar();
    }
}

}  // namespace quenlow::ROGUE
