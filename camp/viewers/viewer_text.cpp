// The viewers' text helpers (declared with the viewer base in the core).
#include <cstdarg>

#include "camp/core/base_viewer.h"
#include "camp/core/texts.h"
#include "menu/widget/font_text.h"
#include "menu/widget/shapes.h"
#include "olib/counted_string.h"

namespace quenlow::camp {

namespace viewer_text_local {

constexpr int32_t kLabelSize = 20;

// Reading consumes `args`, so the caller must bracket this call with va_start and va_end and not
// use the list again in between.
std::string vformat(const char* format, va_list args) {
    counted_string_t text;
    text.vformat(format, args);
    return text.to_std_string();
}

}  // namespace viewer_text_local

// The other text helpers below end here. With no root the label is still made, kept in `texts` and
// returned, so the result is never null and callers can set further fields on it directly.
std::shared_ptr<widget::font_text_t> base_viewer_t::add_string(float x, float y, std::string text,
                                                               int32_t alignment) {
    auto label = std::make_shared<widget::font_text_t>(viewer_text_local::kLabelSize,
                                                       platform::d3d::Vector2{x, y}, 0xFFFFFFFFu, 1.0);
    label->edge_mode = 2;
    label->edge_color = 0xFF000000u;
    label->set_align(alignment, 1);
    label->set_text(std::move(text));
    if (root) root->add(label);
    texts.push_back(label);
    return label;
}

std::shared_ptr<widget::font_text_t> base_viewer_t::add_bt_label(int32_t id, float x, float y) {
    return add_string(x, y, camp_text(id), -1);
}

std::shared_ptr<widget::font_text_t> base_viewer_t::add_bt_label_right(int32_t id, float x, float y) {
    return add_string(x, y, camp_text(id), 1);
}

std::shared_ptr<widget::font_text_t> base_viewer_t::add_number(int32_t value, float x, float y) {
    return add_string(x, y, std::to_string(value), 1);
}

// The arguments must match the conversions in `format` by type and order. The text is fully built
// before va_end, so pointers passed in need to live only for the call.
std::shared_ptr<widget::font_text_t> base_viewer_t::add_format_right(float x, float y, const char* format,
                                                                     ...) {
    va_list args;
    va_start(args, format);
    std::string text = viewer_text_local::vformat(format, args);
    va_end(args);
    return add_string(x, y, std::move(text), 1);
}

// Only the viewer's own references go. Nothing is taken off the root here, so a label lives on
// while something else holds it.
void base_viewer_t::clear_texts() {
    texts.clear();
}

// The frame is kept in `owned` rather than `texts`, so clear_texts does not drop it along with the
// labels.
void base_viewer_t::add_frame(float width, float height) {
    auto frame = std::make_shared<widget::frame_box_t>(widget::rect_t{0.0f, 0.0f, width, height});
    if (root) root->add(frame);
    owned.push_back(frame);
}

}  // namespace quenlow::camp
