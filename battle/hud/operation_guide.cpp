/*
 * Lays out, fades and draws a table of action names and input texts over the screen, and keeps the
 * list of scripted tables. A table works out its pixel layout, geometry, lines and fonts in its
 * constructor; draw() then puts down backdrop, boxes, lines and cell texts in that order,
 * measuring a text the first time its cell is drawn. set_operation_guide() marks the present
 * guides as leaving and may append a new one, while draw_operation_guides() moves the fades by the
 * clock, draws, and erases what has finished. Both work through the guide's showing, fading, rate,
 * alpha and last_time, so a leaving guide stays in the list until a draw pass finds its fade over.
 */
#include "battle/hud/operation_guide.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "battle/hud/input_key_text.h"
#include "battle/hud/screen_layout.h"
#include "engine/core.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/draw_device.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "menu/bokeh.h"
#include "menu/draw/font_calls.h"
#include "menu/widget/line.h"
#include "olib/float_utils.h"
#include "olib/time_utils.h"

namespace quenlow::Interface {

namespace d3d = platform::d3d;

namespace {

constexpr int32_t kRows = 11;
// The rows use consecutive actions: 358 is the header, 359 to 368 are the ten below it.
constexpr int32_t kFirstAction = 358;
constexpr float kDefaultVertical = 0.55f;
// Fades no longer than this count as none, which also keeps 1 / fade finite for a fade of zero.
constexpr double kShortestFade = 1.0 / 60.0;
constexpr uint32_t kFontDrawFlags = 0x10C00;
constexpr int32_t kFontFace = 2;
// Header band, name column, input cells.
constexpr uint32_t kBoxColours[3] = {0xB300000Eu, 0xB3113172u, 0xB3222121u};

// Gives null when the font can't be made; apply_alpha() and draw() test for that and leave the
// font out.
std::shared_ptr<D3DFont> make_font(bool header) {
    std::shared_ptr<D3DFont> font = D3DFont::MakeShared(operation_guide_font_size(), kFontFace, header, 0,
                                                        std::numeric_limits<float>::quiet_NaN());
    if (!font) return nullptr;
    font->drawFlags = kFontDrawFlags;
    font->defaultColor = 0xFFFFFFFFu;
    font->pendingColor = 0;
    return font;
}

// n points give n - 1 segments. Starting at 1 makes an empty or single-point list draw nothing.
void draw_polyline(const widget::aa_line_drawer_t& line, const std::vector<d3d::Vector2>& points,
                   uint32_t colour) {
    for (size_t i = 1; i < points.size(); ++i) line.draw(points[i - 1], points[i], colour);
}

}  // namespace

// At scale 1 a nominal 3 gives 3 * 1.25 * 0.5 = 1.875, floored to 1, so 2 * 1 + 1 = 3 pixels; a
// nominal 1 gives floor(0.625) = 0 and so 1 pixel, the thinnest result.
float operation_guide_line_width(float nominal) {
    // An odd number of pixels, so that the line sits centred on its pixel row.
    return static_cast<float>(2.0 * std::floor(ui_scale() * nominal * 125.0 / 100.0 * 0.5) + 1.0);
}

// 20 pixels at scale 1, 30 at scale 1.5.
int32_t operation_guide_font_size() {
    return float_to_i32(ui_scale() * 16.0 * 125.0 / 100.0);
}

// ---- the table ----------------------------------------------------------------------------------

manual_draw_t::manual_draw_t(float vertical, double fade)
    : last_time(std::numeric_limits<double>::quiet_NaN()) {
    // Each basic size is rounded by itself and the totals are summed from the rounded ones, so the
    // inner lines fall on whole pixels and add up exactly to the edges. At scale 1: 200 + 3 * 275
    // = 1025 wide and 11 * 40 = 440 high.
    const double s = ui_scale();
    label_width = static_cast<float>(round_half_even(200.0 * s));
    cell_width = static_cast<float>(round_half_even(275.0 * s));
    row_height = static_cast<float>(round_half_even(40.0 * s));
    width = 3.0f * cell_width + label_width;
    height = static_cast<float>(kRows) * row_height;
    const d3d::Rect view = view_rect();
    const float v = std::isnan(vertical) ? kDefaultVertical : vertical;
    // Centred across the view: in one 1280 wide starting at 0, (1280 - 1025) / 2 = 127.5 becomes
    // 128. The top takes its share of the free height instead: with 720 high and 0.55, 280 * 0.55
    // = 154.
    left = static_cast<float>(round_half_even((static_cast<float>(view.right - view.left) - width) * 0.5 +
                                              static_cast<float>(view.left)));
    top = static_cast<float>(round_half_even(
        static_cast<double>((static_cast<float>(view.bottom - view.top) - height) * v) + view.top));
    right = left + width;
    bottom = top + height;
    // Rounded inwards on all four sides, so the backdrop's rectangle can't reach past the table.
    clip[0] = float_to_i32(std::ceil(left));
    clip[1] = float_to_i32(std::ceil(top));
    clip[2] = float_to_i32(std::floor(right));
    clip[3] = float_to_i32(std::floor(bottom));

    // Boxes, back to front: four corners clockwise from the top-left, two triangles.
    const float boxes[3][4] = {
        {left, top, right, top + row_height},
        {left, top + row_height, left + label_width, bottom},
        {left + label_width, top + row_height, right, bottom},
    };
    for (int i = 0; i < 3; ++i) {
        const auto [l, t, r, b] = boxes[i];
        // Index of this box's first vertex: 0, 4, then 8. base_colours grows in step with
        // vertices, because apply_alpha() pairs the two by position.
        const auto first = static_cast<uint16_t>(vertices.size());
        for (const auto& [x, y] : {std::pair{l, t}, std::pair{r, t}, std::pair{r, b}, std::pair{l, b}}) {
            vertices.push_back({x, y, 0.0f, 1.0f, kBoxColours[i]});
            base_colours.push_back(kBoxColours[i]);
        }
        for (uint16_t k : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<uint16_t>(first + k));
    }
    // The first corner is repeated at the end to close the frame, as draw_polyline() does not join
    // the last point to the first.
    outline = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    // Each direction's dividers as one zigzag polyline.
    std::vector<float> xs{left + label_width};
    // The strict comparison leaves out the right edge, which belongs to the frame. With left at
    // 128 the dividers are 328, 603 and 878; the next, 1153, equals right and ends the loop.
    for (float x = left + label_width + cell_width; x < right; x += cell_width) xs.push_back(x);
    for (size_t i = 0; i < xs.size(); ++i) {
        // Alternating the direction makes each joining segment run along the table's top or bottom
        // edge, where the frame, drawn later in the same colour, covers it. Without the flip the
        // joins would cut diagonally through the cells.
        const bool down = i % 2 == 0;
        dividers[0].push_back({xs[i], down ? top : bottom});
        dividers[0].push_back({xs[i], down ? bottom : top});
    }
    // The same zigzag lying down, with joins on the left and right edges. Ten lines come out; the
    // eleventh y equals bottom and is left to the frame.
    size_t row = 0;
    for (float y = top + row_height; y < bottom; y += row_height, ++row) {
        const bool across = row % 2 == 0;
        dividers[1].push_back({across ? left : right, y});
        dividers[1].push_back({across ? right : left, y});
    }

    // A NaN fade fails this test too, and the table then keeps its field defaults: opaque and not
    // fading. The rate is alpha per second, so a fade of 0.5 s gives 2.
    if (fade > kShortestFade) {
        fading = true;
        rate = 1.0 / fade;
        alpha = 0.0;
    }
    apply_alpha();

    frame_line = std::make_unique<widget::aa_line_drawer_t>();
    frame_line->set_width(operation_guide_line_width(kFrameWidth));
    grid_line = std::make_unique<widget::aa_line_drawer_t>();
    grid_line->set_width(operation_guide_line_width(kGridWidth));
    if (graphic::draw_device) {
        hooked_device_ = graphic::draw_device;
        // The callback holds a bare this, so it has to be removed before the table dies; the
        // deleted copy operations keep a second object from sharing the hook.
        device_hook_ = hooked_device_->add_reset_callback([this](bool lost) { on_device_event(lost); });
    }
    header_font = make_font(true);
    body_font = make_font(false);
    // Needed again after the fonts exist: make_font() leaves them opaque white, which would show
    // at full strength in a table that starts its fade at 0.
    apply_alpha();
}

// Without a draw device at construction the hook is still -1 and there is nothing to remove. The
// stored pointer is compared first and used only when it is still the current device.
manual_draw_t::~manual_draw_t() {
    // Only from the device layer it was added to: a replaced one has dropped it.
    if (device_hook_ >= 0 && hooked_device_ != nullptr && graphic::draw_device == hooked_device_)
        hooked_device_->remove_reset_callback(device_hook_);
}

void manual_draw_t::on_device_event(bool lost) {
    // The lines hold no device objects of their own here; they are only kept from
    // drawing while the device is lost.
    device_lost_ = lost;
}

// Works from base_colours, not from the vertices' present colours, so repeated steps don't
// multiply up. The header band's 0xB3 (179) becomes 89 at alpha 0.5, and its RGB bits stay as they
// are.
void manual_draw_t::apply_alpha() {
    for (size_t i = 0; i < vertices.size() && i < base_colours.size(); ++i) {
        const uint32_t base = base_colours[i];
        const auto a = static_cast<uint32_t>(float_to_i32(static_cast<double>(base >> 24) * alpha));
        vertices[i].color = (std::min(a, 255u) << 24) | (base & 0x00FFFFFFu);
    }
    const auto a = static_cast<uint32_t>(std::clamp(float_to_i32(alpha * 255.0), 0, 255));
    text_colour = (a << 24) | 0x00FFFFFFu;
    // Both pointers are still null on the constructor's first call.
    for (D3DFont* font : {header_font.get(), body_font.get()}) {
        if (!font) continue;
        font->defaultColor = text_colour;
        font->pendingColor = 0;
    }
}

void manual_draw_t::draw() {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    graphic::flat_draw_scope_t flat;
    graphic::begin_flat_draw(flat);

    // Taken once and shared by all tables; later draws reuse the stored size.
    if (!operation_guide_screen_size() && graphic::draw_device)
        operation_guide_screen_size() =
            std::pair{graphic::draw_device->screen_width(), graphic::draw_device->screen_height()};
    d3d::Viewport saved_viewport;
    // The flag guards both the change and the restore: if the viewport can't be read, it is
    // neither replaced nor written back. The world matrix below follows the same rule.
    const bool viewport_saved = d3d::Succeeded(device->GetViewport(&saved_viewport));
    if (viewport_saved && operation_guide_screen_size()) {
        d3d::Viewport full;
        full.width = operation_guide_screen_size()->first;
        full.height = operation_guide_screen_size()->second;
        full.min_z = 0.0f;
        full.max_z = 2000.0f;
        device->SetViewport(full);
    }
    d3d::Matrix saved_world;
    const bool world_saved = d3d::Succeeded(device->GetTransform(d3d::ts::kWorld, &saved_world));
    if (world_saved) graphic::scoped_world_transform_t::apply(d3d::Matrix::Identity());
    {
        // Made on the first draw and kept, so a table that is never drawn makes none.
        if (!backdrop) backdrop = std::make_shared<menu2::bokeh_t>();
        backdrop->Draw(clip, static_cast<float>(alpha));

        {
            // The vertices are already in screen pixels (XYZRHW). The inner block ends this scope
            // before the lines and texts are drawn.
            graphic::scoped_fvf_t fvf(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
            device->DrawIndexedPrimitiveUP(
                d3d::Primitive::TriangleList, 0, static_cast<uint32_t>(vertices.size()),
                static_cast<uint32_t>(indices.size() / 3), indices.data(), d3d::Format::Index16,
                vertices.data(), sizeof(graphic::flat_vertex_t));
        }
        if (!device_lost_) {
            // Grid before frame, so that the frame ends up over the zigzag joins on the edges.
            if (grid_line) {
                draw_polyline(*grid_line, dividers[0], text_colour);
                draw_polyline(*grid_line, dividers[1], text_colour);
            }
            if (frame_line) draw_polyline(*frame_line, outline, text_colour);
        }
        // The header row has its own font; rows 1 to 10 step down by row_height and share the body
        // font.
        if (header_font) draw_row(header_font.get(), kFirstAction, top);
        if (body_font)
            for (int32_t k = 1; k < kRows; ++k)
                draw_row(body_font.get(), kFirstAction + k, top + static_cast<float>(k) * row_height);
    }
    if (world_saved) graphic::scoped_world_transform_t::apply(saved_world);
    if (viewport_saved) device->SetViewport(saved_viewport);
    graphic::end_flat_draw(flat);
}

// Type 0 is the name column. Types 1 to 3 are the input cells, type 3 starting at left +
// label_width + 2 * cell_width.
void manual_draw_t::draw_row(D3DFont* font, int32_t action, float y) {
    draw_cell(font, left, y, label_width, row_height, action, 0);
    for (int32_t type = 1; type <= 3; ++type)
        draw_cell(font, left + label_width + static_cast<float>(type - 1) * cell_width, y, cell_width,
                  row_height, action, type);
}

void manual_draw_t::draw_cell(D3DFont* font, float x, float y, float w, float h, int32_t action,
                              int32_t type) {
    // The font is part of the key because the stored extent was measured with it.
    const cell_key_t key{font, action, type};
    auto it = text_cache.find(key);
    if (it == text_cache.end()) {
        cell_text_t cell;
        cell.text = input_key_text(action, type, 1, false);
        // The previous cell may have left the font squeezed, so the scale is reset before
        // measuring; the cached extent must be the unscaled one that the fitting below expects.
        font->scaleX = 1.0f;
        font->scaleY = 1.0f;
        const graphic::text_extent_t extent =
            graphic::measure_font_text(font, font->drawFlags, cell.text.c_str());
        cell.width = extent.width;
        cell.height = extent.height;
        it = text_cache.emplace(key, std::move(cell)).first;
    }
    const cell_text_t& cell = it->second;
    // As doubles, a zero width makes the division below infinite, and the minimum turns that into
    // a scale of 1.
    const double tw = cell.width, th = cell.height;
    // A text wider than 97 % of its cell is squeezed across, and less so down.
    const double sx = std::min(1.0, static_cast<double>(w) * 0.97 / tw);
    // A text 400 wide in a 275 cell gets sx = 266.75 / 400 = 0.667 and sy = 0.817.
    const double sy = std::sqrt(sx);
    font->scaleX = static_cast<float>(sx);
    font->scaleY = static_cast<float>(sy);
    // Half the scaled text is taken off the cell's centre. In the same example the text starts
    // 137.5 - 133.4, about 4 pixels, inside the cell.
    const int32_t px = float_to_i32(static_cast<double>(w) * 0.5 + x - tw * 0.5 * sx);
    const int32_t py = float_to_i32(static_cast<double>(h) * 50.0 / 100.0 + y - th * 0.5 * sy);
    graphic::draw_font_text(font, px, py, cell.text.c_str());
}

// ---- scripted guides ----------------------------------------------------------------------------

std::deque<std::shared_ptr<manual_draw_t>>& operation_guides() {
    static std::deque<std::shared_ptr<manual_draw_t>> guides;
    return guides;
}

std::function<double()>& operation_guide_clock() {
    static std::function<double()> clock = [] { return GetTimeSeconds(); };
    return clock;
}

std::function<bool()>& operation_guide_skip_held() {
    static std::function<bool()> held = [] { return core::core_t::skip_input_held(); };
    return held;
}

std::optional<std::pair<uint32_t, uint32_t>>& operation_guide_screen_size() {
    static std::optional<std::pair<uint32_t, uint32_t>> size;
    return size;
}

namespace {
void erase_empty_guides() {
    auto& guides = operation_guides();
    guides.erase(std::remove(guides.begin(), guides.end(), nullptr), guides.end());
}
}  // namespace

void set_operation_guide(bool show, float vertical, double fade) {
    erase_empty_guides();
    for (const auto& guide : operation_guides()) {
        if (!guide->showing) continue;
        // Alpha is left as it is, so a guide caught fading in turns back from where it stands: at
        // 0.4 with a fade of 0.5 s it is gone after 0.2 s. Guides already leaving were skipped
        // above and keep their own rate.
        guide->showing = false;
        guide->fading = fade > kShortestFade;
        if (guide->fading) {
            guide->rate = 1.0 / fade;
        } else {
            guide->rate = std::numeric_limits<double>::max();
            // The colours need no update here, since the next step reports the guide as gone
            // before drawing it.
            guide->alpha = 0.0;
        }
        // Restarts the timing, so time that passed before this call doesn't count towards the
        // fade.
        guide->last_time = std::numeric_limits<double>::quiet_NaN();
    }
    // Appended after the loop, otherwise the new guide would be told to go as well.
    if (show) operation_guides().push_back(std::make_shared<manual_draw_t>(vertical, fade));
}

void hide_operation_guides() {
    set_operation_guide(false, std::numeric_limits<float>::quiet_NaN(), 0.0);
}

bool draw_operation_guide(manual_draw_t& g) {
    const double now = operation_guide_clock() ? operation_guide_clock()() : GetTimeSeconds();
    // The first step after a start is tiny but positive.
    if (std::isnan(g.last_time)) g.last_time = next_double_down(now);
    const auto& skip = operation_guide_skip_held();
    const double m = skip && skip() ? 5.0 : 1.0;
    // With a rate of 2, a 16 ms frame moves alpha by 0.032, or by 0.16 while skip is held.
    double step = m * (now - g.last_time);
    // Stored even when nothing fades or the clock has gone back, so the next step is measured from
    // here.
    g.last_time = now;
    if (g.fading && step > 0.0) {
        step *= g.rate;
        if (g.showing) {
            const double a = g.alpha + step;
            if (1.0 > a) {
                g.alpha = a;
            } else {
                g.alpha = 1.0;
                g.fading = false;
            }
        } else {
            const double a = g.alpha - step;
            if (a > 0.0) {
                g.alpha = a;
            } else {
                g.alpha = 0.0;
                g.fading = false;
            }
        }
        g.apply_alpha();
    }
    // Tested after the step: a guide that has just reached 0 is reported without another draw,
    // while one that has just reached 1 is still drawn.
    if (!g.showing && !g.fading) return true;
    g.draw();
    return false;
}

void draw_operation_guides() {
    auto& guides = operation_guides();
    for (size_t i = 0; i < guides.size();) {
        // A copy of the pointer, so the guide stays alive through its own draw even if the list
        // changes.
        const std::shared_ptr<manual_draw_t> guide = guides[i];
        // After an erase the next guide moves into slot i, so i must not advance.
        if (!guide || draw_operation_guide(*guide))
            guides.erase(guides.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// A guide that is fading out does not count, though it is still being drawn.
bool operation_guide_showing() {
    erase_empty_guides();
    for (const auto& guide : operation_guides())
        if (guide->showing) return true;
    return false;
}

}  // namespace quenlow::Interface
