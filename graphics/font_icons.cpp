/*
 * Loads icon pictures, cuts them into square cells and draws single cells, and keeps the
 * process-wide default sheet. A new default is built as a whole and swapped in under FontLock,
 * while readers get their own shared_ptr, so a sheet in use outlives its replacement.
 */
#include "graphics/font_icons.h"

#include <mutex>

#include "graphics/d3d_font.h"
#include "graphics/settings.h"

namespace {

std::shared_ptr<const D3DFont_UserIcon>& DefaultSheetSlot() {
    static std::shared_ptr<const D3DFont_UserIcon> sheet = std::make_shared<D3DFont_UserIcon>();
    return sheet;
}

TextureRef LoadSheetTexture(const char* path) {
    // The mip count is a global read by the load, so it is raised only around the call and then
    // put back.
    const uint32_t saved_levels = texture_mip_levels;
    if (quenlow::graphic::settings::mip_map) texture_mip_levels = 3;
    D3DTexture* t = nullptr;
    D3DTexture::NewFromFile(path, 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t);
    texture_mip_levels = saved_levels;
    return TextureRef::Adopt(t);
}

}  // namespace

D3DFont_UserIcon::D3DFont_UserIcon(const char* path, int32_t cell_size) : cellSize(cell_size) {
    texture = LoadSheetTexture(path);
    // A partial cell at the edge is not counted: 100 pixels in cells of 16 give 6 columns. The
    // size test also prevents a division by zero.
    if (texture && cell_size > 0) {
        columns = static_cast<int32_t>(texture->image_width) / cell_size;
        rows = static_cast<int32_t>(texture->image_height) / cell_size;
    } else {
        columns = rows = 1;
    }
}

RectF D3DFont_UserIcon::CellRect(int32_t index) const {
    const int32_t cols = columns > 0 ? columns : 1;
    // With 16 columns of 16 pixels, index 18 is column 2, row 1: (32, 16, 48, 32).
    const float col = static_cast<float>(index % cols), row = static_cast<float>(index / cols);
    const float size = static_cast<float>(cellSize);
    return {col * size, row * size, col * size + size, row * size + size};
}

void D3DFont_UserIcon::Draw(const RectF& dest, int32_t index, uint32_t colour) const {
    d3d::Device* device = D3DDevice();
    if (!device || !texture) return;
    // Point sampling keeps an unscaled icon sharp; only the width decides.
    const bool natural = static_cast<float>(cellSize) == dest.right - dest.left;
    const uint32_t filter = natural ? d3d::filter::kPoint : d3d::filter::kLinear;
    device->SetSamplerState(0, d3d::ss::kMinFilter, filter);
    device->SetSamplerState(0, d3d::ss::kMagFilter, filter);
    device->SetSamplerState(
        0, d3d::ss::kMipFilter,
        !natural && quenlow::graphic::settings::mip_map ? d3d::filter::kLinear : d3d::filter::kNone);
    const RectF source = CellRect(index);
    D3DTexture::DrawRectF(texture.get(), dest, &source, colour, 0);
}

std::shared_ptr<const D3DFont_UserIcon> DefaultIconSheet() {
    std::lock_guard lock(FontLock());
    return DefaultSheetSlot();
}

bool SetDefaultIconSheet(const char* path, int32_t columns, int32_t rows, int32_t cell_size) {
    auto sheet = std::make_shared<D3DFont_UserIcon>();
    sheet->texture = LoadSheetTexture(path);
    sheet->columns = columns;
    sheet->rows = rows;
    sheet->cellSize = cell_size;
    const bool loaded = static_cast<bool>(sheet->texture);
    std::lock_guard lock(FontLock());
    // The sheet is replaced even when its texture failed to load, and `loaded` is read before the
    // move empties `sheet`.
    DefaultSheetSlot() = std::move(sheet);
    return loaded;
}

void ResetDefaultIconSheet() {
    std::lock_guard lock(FontLock());
    DefaultSheetSlot() = std::make_shared<D3DFont_UserIcon>();
}

std::map<int32_t, std::shared_ptr<D3DFont_UserIcon>>& IconSheetRegistry() {
    static std::map<int32_t, std::shared_ptr<D3DFont_UserIcon>> registry;
    return registry;
}
