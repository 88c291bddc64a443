// The operation guide: a table of the ten actions with their keyboard and pad inputs
// (texts of input_key_text.h), drawn over the screen.
//
// One table type, `manual_draw_t`, serves two ways of showing it:
// - the guide page `manual_t`, which the dungeon screen opens with F2 and which
//   closes on a confirm or cancel input (F2 included), drawn opaque while it lives;
// - scripted guides, kept oldest first in `operation_guides`, which fade in and out
//   on a real-time clock (five times faster while the skip input is held) and which
//   the scenario scene's draw pass draws through `draw_operation_guides`.
// A table lays itself out, makes its lines and fonts and caches its cell texts once,
// at construction: later changes of the key configuration or of the screen scale are
// not seen by a table that exists. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/hud/click_wait.h"
#include "menu/draw/helpers.h"
#include "menu/draw/node.h"
#include "olib/counted_string.h"
#include "platform/d3d/math.h"

class D3DFont;
namespace menu2 {
class bokeh_t;
}
namespace quenlow::widget {
class aa_line_drawer_t;
}
namespace quenlow::graphic {
class draw_device_i;
}

namespace quenlow::Interface {

inline constexpr int32_t kOperationGuidePriority = 0x7FFF800D;

class manual_draw_t {
public:
    // vertical: the fraction of the free height above the table (NaN: 0.55); a fade
    // above 1/60 s fades the table in over that time, else it is opaque at once.
    manual_draw_t(float vertical, double fade);
    virtual ~manual_draw_t();
    manual_draw_t(const manual_draw_t&) = delete;
    manual_draw_t& operator=(const manual_draw_t&) = delete;

    // Draws the table at the current alpha.
    void draw();
    // Brings the box colours, the text colour and both fonts' colours to `alpha`.
    void apply_alpha();

    struct cell_text_t {
        counted_string_t text;
        int32_t width = 0, height = 0;
    };
    using cell_key_t = std::tuple<const D3DFont*, int32_t, int32_t>;  // font, action, column type

    // ---- layout, in window pixels ----
    float label_width = 0, cell_width = 0, row_height = 0, width = 0, height = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    int32_t clip[4] = {0, 0, 0, 0};
    // ---- drawing objects; a missing one is skipped ----
    std::unique_ptr<widget::aa_line_drawer_t> frame_line, grid_line;
    std::shared_ptr<D3DFont> header_font, body_font;
    // ---- geometry ----
    std::vector<uint32_t> base_colours;
    std::vector<graphic::flat_vertex_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<platform::d3d::Vector2> outline;
    std::vector<platform::d3d::Vector2> dividers[2];  // vertical, then horizontal
    std::map<cell_key_t, cell_text_t> text_cache;
    std::shared_ptr<menu2::bokeh_t> backdrop;
    // ---- fade ----
    bool fading = false;
    bool showing = true;
    double rate = 0.0;
    double alpha = 1.0;
    double last_time;  // NaN until the first fade step
    uint32_t text_colour = 0xFFFFFFFFu;

    // Nominal widths of the lines and the font size before scaling.
    static constexpr float kFrameWidth = 3.0f, kGridWidth = 1.0f;

private:
    void draw_row(D3DFont* font, int32_t action, float y);
    void draw_cell(D3DFont* font, float x, float y, float w, float h, int32_t action, int32_t type);
    void on_device_event(bool lost);
    graphic::draw_device_i* hooked_device_ = nullptr;
    int32_t device_hook_ = -1;
    bool device_lost_ = false;
};

// The odd pixel width of a line of a nominal width, and the fonts' size in pixels, at
// the current screen scale.
float operation_guide_line_width(float nominal);
int32_t operation_guide_font_size();

// ---- the guide page ----

class manual_t : public click_wait_t {
public:
    class drawer_t : public manual_draw_t, public draw::node_t {
    public:
        drawer_t(float vertical, double fade) : manual_draw_t(vertical, fade) {}
        void draw(const draw::context_t&) override { manual_draw_t::draw(); }
    };

    manual_t(core::core_t* core, std::function<void()> on_end);
    ~manual_t() override;
    // A confirm input of the click wait, or F2.
    bool confirm_pressed() override;

    std::shared_ptr<drawer_t> drawer;
};

// Opens the guide page over a scene core: owned by the core, registered for input
// and steps, its table in the core's draw list for as long as the page lives.
std::weak_ptr<manual_t> show_manual(core::core_t& core, std::function<void()> on_end);

// ---- scripted guides ----

// Oldest first; empty entries are erased whenever the list is walked.
std::deque<std::shared_ptr<manual_draw_t>>& operation_guides();
// Tells every shown guide to go (fading over `fade` seconds when above 1/60 s, else at
// once); with `show`, appends a new guide.
void set_operation_guide(bool show, float vertical, double fade);
// Every guide goes at once; the next draw pass erases them.
void hide_operation_guides();
// One fade step and draw of a guide; true when it has gone and may be erased.
bool draw_operation_guide(manual_draw_t& guide);
// The scenario scene's pass: draws every guide oldest first and erases the finished
// and empty entries.
void draw_operation_guides();
// Whether any guide is shown or fading in.
bool operation_guide_showing();

// The real-time clock of the fades (GetTimeSeconds) and the skip-input test
// (the core's); tests replace them.
std::function<double()>& operation_guide_clock();
std::function<bool()>& operation_guide_skip_held();
// The screen size the tables set their viewport to, taken at the first draw and kept
// (tests that change the back buffer empty it).
std::optional<std::pair<uint32_t, uint32_t>>& operation_guide_screen_size();

// Installs the guide page for the dungeon screen's F2, the dismissal of the battle
// lifecycle and the game-data reset, and the script functions' services.
void install_operation_guide();

}  // namespace quenlow::Interface
