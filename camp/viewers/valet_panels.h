// What the companion menus show beside themselves: a detail panel in a balloon at the
// left of the screen (what a companion gains at each youriki rank or at each mark of
// a youkon counter, a pending purchase previewed in colour), and the companion's
// figure at the lower right once the cursor has rested on the companion.
//
// A panel lives while its caller holds the returned pointer. A figure holder waits
// the key-repeat interval plus a tenth of a second before it loads the figure, so that
// scrolling past companions loads nothing; asking again for the same companion before
// then returns the same holder with its wait restarted. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/advancer.h"

class D3DFont;

namespace quenlow::Interface {
struct actorinf_t;
}

namespace quenlow::camp {

class system_t;

// One row of a panel: its cells, colour, height and whether it sizes the columns.
struct panel_cell_t {
    std::string text;
    int32_t width = 0;
    int32_t alignment = -1;  // -1 left, 0 centred, 1 right in its column
    bool gap = false;
};
struct panel_row_t {
    std::vector<panel_cell_t> cells;
    uint32_t colour = 0xFF000000u;
    int32_t height = 0;
    bool sizes_columns = false;
};

inline constexpr uint32_t kPanelHeadingColour = 0xFF3F7F3Fu;
inline constexpr uint32_t kPanelReachedColour = 0xFF000000u;
inline constexpr uint32_t kPanelOpenColour = 0xFFA0A0A0u;
inline constexpr uint32_t kPanelGainColour = 0xFF3F7FFFu;
inline constexpr uint32_t kPanelLossColour = 0xFFFF3F3Fu;

class valet_panel_t {
public:
    // Sizes from the screen scale (font size, line height, width, margin).
    valet_panel_t();

    void add_heading(const std::string& text);
    void add_rank_row(int32_t rank_value, const std::string& text);
    void add_mark_row(int32_t value, const std::string& text, uint32_t colour);
    // Measures the cells (with the font when there is one) and sums the heights.
    void layout();
    void draw(int32_t x, int32_t y);

    int32_t font_size;
    int32_t line_height;
    int32_t width;
    int32_t margin;
    std::shared_ptr<D3DFont> font;
    std::vector<panel_row_t> rows;
    std::vector<int32_t> columns;
    int32_t height = 0;
};

// The panels' rows (shared with the tests); empty when the companion has no record.
std::vector<panel_row_t> youkon_mark_rows(int32_t valet, int32_t counter, const int32_t* pending,
                                          int32_t sign, int32_t line_height);
std::vector<panel_row_t> youriki_rank_rows(int32_t valet, int32_t extra_ranks, int32_t line_height);

// The panels in their balloons; empty when there is nothing to show.
std::shared_ptr<void> show_youriki_ranks(int32_t valet, int32_t extra_ranks);
// counter 1 to 3: that counter; any other: all. `pending`: four additions or null.
std::shared_ptr<void> show_youkon_marks(int32_t valet, int32_t counter, const int32_t* pending, int32_t sign);

// The figure holder: an advancer of the camp core.
class figure_holder_t : public advancer::node_t {
public:
    void advance(const inputter::state_t& state) override;

    system_t* camp = nullptr;
    int32_t race = 0;
    double delay = 0.0;
    bool loaded = false;
    std::shared_ptr<void> puppet;
};

// Makes the puppet of a sprite figure at a window position and scale (start-up puts
// `make_figure_puppet` here; empty: the holder loads no picture).
using figure_puppet_maker_t = std::function<std::shared_ptr<void>(
    system_t& camp, const Interface::actorinf_t& record, float x, float y, float scale)>;
figure_puppet_maker_t& figure_puppet_maker();

// The holder of the companion's figure; empty for race 0.
std::shared_ptr<figure_holder_t> show_figure(system_t& camp, int32_t race);

}  // namespace quenlow::camp
