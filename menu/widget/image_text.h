// Numbers written with an image font: digit pictures of the image table placed
// with the font's advances and kerning pairs ("btChCode"), with an optional prefix
// and suffix glyph, aligned to a position. Each glyph is an `image_box_t`.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "menu/draw/node.h"
#include "menu/widget/base.h"

namespace quenlow::widget {

class image_box_t;

// One glyph of an image font; `present` is false for indexes the font leaves out.
struct image_glyph_t {
    bool present = false;
    int32_t image_id = -1;
    float left_offset = 0, advance = 0, width = 0;
};
using image_glyphs_t = std::vector<image_glyph_t>;
// first glyph → second glyph → kerning.
using image_kerning_t = std::map<int32_t, std::map<int32_t, float>>;

// Built once per font id and kept for the process; empty for a font without entries.
std::shared_ptr<const image_glyphs_t> image_font_glyphs(int32_t font_id);
std::shared_ptr<const image_kerning_t> image_font_kerning(int32_t font_id);
// Forgets the built tables (defined by the tests' support library).
void reset_image_fonts();

namespace detail {
// The glyph and kerning tables built so far, by font id.
struct font_tables_t {
    std::map<int32_t, std::shared_ptr<const image_glyphs_t>> glyphs;
    std::map<int32_t, std::shared_ptr<const image_kerning_t>> kerning;
};
font_tables_t& FontTables();
}  // namespace detail

class image_text_t : public draw::node_t,
                     public writable_position_t<image_text_t>,
                     public writable_align_t<image_text_t>,
                     public writable_color_t<image_text_t>,
                     public writable_round_t<image_text_t> {
public:
    image_text_t(int32_t font_id, const platform::d3d::Vector2& position, double alpha, float scale);
    ~image_text_t() override;
    void prepare(const draw::context_t& context) override;
    void draw(const draw::context_t& context) override;

    image_text_t* set_number(int32_t n);
    image_text_t* set_prefix(int32_t glyph);
    image_text_t* set_suffix(int32_t glyph);
    // The sign glyph (10) in front of the number.
    image_text_t* set_sign_prefix() { return set_prefix(10); }

    struct content_t {
        int32_t number = -1, prefix = -1, suffix = -1;
    };
    struct placed_t {
        float kerning;
        image_glyph_t glyph;
        std::shared_ptr<image_box_t> box;
    };

    float scale;
    std::shared_ptr<const image_glyphs_t> glyphs;
    std::shared_ptr<const image_kerning_t> kerning;
    std::vector<int32_t> sequence;
    std::unique_ptr<content_t> content;
    float total_advance = 0, min_top = 0, max_bottom = 0;
    std::vector<placed_t> placed;

private:
    content_t& content_block();
    void build_glyphs();
    void place_glyphs();

    built_t built_layout_{layout_counter}, built_color_{color_counter}, built_content_{content_counter};
};

}  // namespace quenlow::widget
