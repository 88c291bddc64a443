/*
 * Puts a scaled font file and size on one page control and remembers page and control number, so
 * that a later release can clear them again. The control is looked up by number each time, and no
 * pointer to it is kept.
 */
#include "app/control_font.h"

#include <cstring>

#include "app/ui_text.h"
#include "graphics/font_desc.h"
#include "olib/dpi.h"
#include "platform/text/font.h"
#include "platform/window/overlay/dialog_page.h"

namespace quenlow::app {

int ControlFont::Apply(platform::window::DialogPage* page, int control, const FontDesc& desc, int32_t size) {
    // Comes first, so a failed call also leaves the earlier control without the holder's font.
    Release();
    platform::window::PageControl* target = page ? page->find(control) : nullptr;
    if (target == nullptr) return 0;
    float scale_x = 1.0f, scale_y = 1.0f;
    GetWindowDpiScale(nullptr, &scale_x, &scale_y);
    const int32_t height = static_cast<int32_t>(static_cast<float>(size) * scale_y);
    platform::text::FontSpec spec;
    spec.face =
        Utf8FromAnsi(std::string(desc.lf.lfFaceName, strnlen(desc.lf.lfFaceName, sizeof desc.lf.lfFaceName)));
    spec.height = -height;
    const std::shared_ptr<platform::text::Font> font = platform::text::Font::Open(spec);
    if (!font || font->file().empty() || height <= 0) return 0;
    target->font_file = font->file();
    target->font_size = static_cast<float>(height);
    // Recorded only after success; a failed call leaves nothing to release.
    page_ = page;
    control_ = control;
    return 1;
}

void ControlFont::Release() {
    if (page_ != nullptr) {
        if (platform::window::PageControl* target = page_->find(control_)) {
            target->font_file.clear();
            target->font_size = 0.0f;
        }
    }
    page_ = nullptr;
    control_ = 0;
}

}  // namespace quenlow::app
