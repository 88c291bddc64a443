// The shared-font factory of the menus.
#include <cmath>
#include <mutex>

#include "graphics/d3d_font.h"
#include "graphics/font_faces.h"

namespace {

std::mutex& FactoryLock() {
    static std::mutex lock;
    return lock;
}

// The glyph texture edge that holds about `cells` cells of the description's size.
uint32_t TextureSizeForCells(const FontDesc& desc, int32_t cells) {
    // Zero cells leaves the size argument of D3DFont::New at 0.
    if (cells <= 0) return 0;
    const uint32_t cell = static_cast<uint32_t>(std::abs(desc.lf.lfHeight)) + 2;
    const uint32_t per_row = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(cells))));
    // The edge is a power of two from 64 to 4096. For 100 cells of height 24, 10 per row at 26
    // pixels need 260, so 512.
    uint32_t size = 64;
    while (size < per_row * cell && size < 4096) size *= 2;
    return size;
}

}  // namespace

std::shared_ptr<D3DFont> D3DFont::CreateShared(const FontSpec& spec) {
    std::lock_guard lock(FactoryLock());
    if (spec.face < 0 || spec.face >= kFacePresetCount) return nullptr;
    // Picks one of four records: a set second switch gives 0 or 1, a clear one 2 or 3.
    const int variant = (spec.first_switch ? 1 : 0) + (spec.second_switch ? 0 : 2);
    FontDesc desc = FacePresets()[spec.face].records[variant];
    desc.lf.lfHeight = spec.size;
    // NaN means no override; face 2 then takes 0.35 and other faces keep their preset's ratio.
    if (!std::isnan(spec.parameter))
        desc.offsetRatio = spec.parameter;
    else if (spec.face == 2)
        desc.offsetRatio = 0.35f;
    desc.flags = (desc.flags & 3u) | spec.flags;
    D3DFont* font = nullptr;
    const HRESULT r = D3DFont::New(&font, &desc, TextureSizeForCells(desc, spec.cells));
    if (!font) return nullptr;
    // New can fail and still hand back an object, whose reference must be released here.
    if (d3d::Failed(r)) {
        font->Release();
        return nullptr;
    }
    // The deleter gives back the one reference from New instead of deleting the font.
    return std::shared_ptr<D3DFont>(font, [](D3DFont* f) { f->Release(); });
}

std::shared_ptr<D3DFont> D3DFont::MakeShared(int32_t size, int32_t face, bool first_switch, int32_t cells,
                                             float parameter) {
    FontSpec spec;
    spec.size = size;
    spec.face = face;
    spec.first_switch = first_switch ? 1 : 0;
    spec.second_switch = 1;
    spec.cells = cells;
    spec.parameter = parameter;
    return CreateShared(spec);
}
