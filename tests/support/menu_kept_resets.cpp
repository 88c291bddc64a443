// The menus' process-wide tables, forgotten between test cases.
#include <mutex>

#include "menu/frame_appearance.h"
#include "menu/lock.h"
#include "menu/widget/image_text.h"

namespace menu2 {

void ResetMainFrameData() {
    std::lock_guard lock(GetLock());
    detail::MainFrame() = detail::main_frame_t{};
}

}  // namespace menu2

namespace quenlow::widget {

void reset_image_fonts() {
    detail::FontTables() = {};
}

}  // namespace quenlow::widget
