// Icon sheets for the icon mark-up of texts.
//
// A sheet is one picture cut into square cells of `cellSize` pixels, numbered row by
// row. A font handle may have a sheet of its own; otherwise the process-wide default
// sheet is used (the script's user icon sheet; none at start). The widget framework
// keeps shared sheets by cell size in `IconSheetRegistry`. The default sheet and the
// registry are changed under FontLock; drawing runs on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "graphics/d3d_texture.h"

class D3DFont_UserIcon {
public:
    D3DFont_UserIcon() = default;
    // Loads the picture (with 3 mip levels when mipmaps are on).
    D3DFont_UserIcon(const char* path, int32_t cell_size);

    // Draws cell `index` into `dest` (pixels) tinted by `colour`.
    void Draw(const RectF& dest, int32_t index, uint32_t colour) const;
    RectF CellRect(int32_t index) const;

    TextureRef texture;
    int32_t columns = 16, rows = 16, cellSize = 16;
};

// The default sheet (never null; without a texture when none is set).
std::shared_ptr<const D3DFont_UserIcon> DefaultIconSheet();
// Loads a new default sheet; true when its texture loaded.
bool SetDefaultIconSheet(const char* path, int32_t columns, int32_t rows, int32_t cell_size);
void ResetDefaultIconSheet();

// Shared sheets by cell size (filled by the widget framework).
std::map<int32_t, std::shared_ptr<D3DFont_UserIcon>>& IconSheetRegistry();
