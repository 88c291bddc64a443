/*
 * Looks up the overlay rectangle of each key in turn and writes the joined centres as one trace
 * line, giving up without writing at the first key not placed.
 */
#include "app/page_trace.h"

#include "olib/trace.h"
#include "platform/window/overlay/overlay.h"

namespace quenlow::app {

bool TracePageShown(const std::string& what, int tab, std::initializer_list<const char*> keys) {
    namespace pw = platform::window;
    if (!TraceEnabled()) return true;
    std::string where;
    for (const char* key : keys) {
        pw::Rect r;
        // An empty rectangle, or one starting left of or above the picture, counts as not placed.
        if (!pw::OverlayItemRect(key, &r) || r.width() <= 0 || r.height() <= 0 || r.left < 0 || r.top < 0)
            return false;
        where += std::string(where.empty() ? "" : ", ") + key + " at " +
                 std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2);
    }
    WriteTraceLine("%s tab %d shown: %s", what.c_str(), tab, where.c_str());
    return true;
}

}  // namespace quenlow::app
