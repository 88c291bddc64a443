// The camp's description balloon: a translucent box across the bottom of the screen
// with lines of marked-up text about the row under the cursor.
//
// The balloon does not decide what to say. A menu opens a page, adds text and
// underline parts to it and holds the page's token for as long as the text is to be
// shown; pages stack and the newest live page is displayed (its widgets are built in
// the second advance after the change). A menu makes the balloon visible by holding
// the `show` token, and sets how see-through the box is, with the screen behind it
// blurred, by holding a `backing`. Everything a holder drops undoes itself. One
// balloon exists per camp body. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/core/base_viewer.h"
#include "engine/advancer.h"
#include "menu/balloon_sheer.h"

class D3DFont_UserIcon;

namespace quenlow::widget {
class balloon_box_t;
}

namespace quenlow::camp {

class balloon_viewer_t;

inline constexpr int32_t kBalloonPriority = 0x7FFF800E;
inline constexpr int32_t kBalloonAdvancePriority = 0x7FFFFFFB;
inline constexpr uint32_t kUnderlineColour = 0xFF4937ECu;

// One part of a page: builds its widgets into the viewer's root node.
class balloon_part_t {
public:
    virtual ~balloon_part_t() = default;
    virtual void build(draw::has_children_t& root, std::vector<std::shared_ptr<void>>& out,
                       balloon_viewer_t& viewer) = 0;
};

class text_part_t : public balloon_part_t {
public:
    void build(draw::has_children_t& root, std::vector<std::shared_ptr<void>>& out,
               balloon_viewer_t& viewer) override;

    double column = 0;  // half-width character columns (10 pixels)
    int32_t row = 0;    // quarter lines (7 pixels)
    int32_t alignment = -1;
    std::string text;
    int32_t advance = 4;
    uint32_t colour = 0xFF000000u;
    bool emphasis = false;
    std::shared_ptr<D3DFont_UserIcon> icon_sheet;
};

class under_line_part_t : public balloon_part_t {
public:
    void build(draw::has_children_t& root, std::vector<std::shared_ptr<void>>& out,
               balloon_viewer_t& viewer) override;

    double first_column = 0, last_column = 0;
    int32_t row = 0;
    float width = 1.0f;
    uint32_t colour = kUnderlineColour;
};

// A piece of a split text and the rows it advances (1 after a lone line feed, else 4).
struct split_piece_t {
    std::string text;
    int32_t advance = 4;
};
std::vector<split_piece_t> split_lines(const std::string& text);

class balloon_viewer_t : public base_viewer_t, public advancer::node_t, public sheer_host_t {
public:
    struct page_t {
        std::vector<std::shared_ptr<balloon_part_t>> parts;
        std::weak_ptr<int32_t> token;
        int32_t serial = 0;
    };
    // The page a caller writes to while it holds the token.
    struct page_ref_t {
        std::shared_ptr<int32_t> token;
        int32_t key = 0;
    };
    using backing_t = std::shared_ptr<std::pair<std::shared_ptr<balloon_sheer_t>, std::shared_ptr<void>>>;

    balloon_viewer_t(const std::shared_ptr<balloon_viewer_t>& self, system_t* camp);
    ~balloon_viewer_t() override;

    // The show token: the balloon is visible from the next advance while it lives.
    std::shared_ptr<void> show();
    // The translucency of configuration value 207 + k with the blurred backdrop.
    backing_t backing(uint8_t k);
    page_ref_t open_page();
    // Each returns the row below what it added; nothing happens for a dead page.
    int32_t add_text(const page_ref_t& page, int32_t row, int32_t alignment, const std::string& text,
                     bool split, bool emphasis, double column);
    int32_t add_text_left(const page_ref_t& page, int32_t row, const std::string& text, bool split,
                          bool emphasis, double column) {
        return add_text(page, row, -1, text, split, emphasis, column);
    }
    int32_t add_text_right(const page_ref_t& page, int32_t row, const std::string& text, double column) {
        return add_text(page, row, 1, text, false, false, column);
    }
    void add_under_line(const page_ref_t& page, int32_t row, double first_column, double last_column,
                        float width);
    // How many half-width columns a text part of `text` takes on the screen, measured
    // with the font that draws it (0 when no font can be made: no device).
    double text_columns(const std::string& text) const;
    void push_icon_sheet(std::shared_ptr<D3DFont_UserIcon> sheet) { icon_sheets.push_back(std::move(sheet)); }
    void pop_icon_sheet() {
        if (!icon_sheets.empty()) icon_sheets.pop_back();
    }

    void advance(const inputter::state_t& state) override;

    std::weak_ptr<void> show_token;
    std::weak_ptr<void> bokeh;
    bool just_shown = true;
    std::shared_ptr<D3DFont_UserIcon> default_icon_sheet;
    uint32_t page_counter = 0;  // wraps past 0xFFFFFFFF to 1, never 0
    std::map<int32_t, page_t> pages;
    int32_t displayed_serial = 0;
    std::vector<std::shared_ptr<void>> displayed_widgets;
    int32_t rebuild_countdown = 0;
    std::shared_ptr<widget::balloon_box_t> box;
    bool in_dungeon = false;
    std::vector<std::weak_ptr<int32_t>> tokens;
    std::vector<std::shared_ptr<D3DFont_UserIcon>> icon_sheets;

private:
    page_t* live_page(const page_ref_t& page);
};

}  // namespace quenlow::camp
