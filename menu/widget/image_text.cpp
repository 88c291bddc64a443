/*
 * Turns a number with an optional prefix and suffix into a row of picture boxes, using glyph and
 * kerning tables cached by font id. The setters only record content and move a counter; prepare
 * does the work in stages, where new content forces placement and new placement forces colouring,
 * because freshly made boxes start at the origin with no colour passed on. The text itself
 * forwards prepare and draw to its boxes.
 */
#include "menu/widget/image_text.h"

#include <cfloat>
#include <cmath>

#include "data/record_tables.h"
#include "menu/data/image_table.h"
#include "menu/draw/helpers.h"
#include "menu/widget/image.h"
#include "olib/float_utils.h"
#include "olib/log.h"

namespace quenlow::widget {

namespace {

using detail::FontTables;

// Glyph indexes come from a data file: a bad one must not grow the table without end.
constexpr int32_t kMaxGlyphIndex = 4095;

}  // namespace

std::shared_ptr<const image_glyphs_t> image_font_glyphs(int32_t font_id) {
    auto& cache = FontTables().glyphs;
    if (auto it = cache.find(font_id); it != cache.end()) return it->second;
    auto table = std::make_shared<image_glyphs_t>();
    const auto [first, last] = charcode_records(font_id);
    for (const charcodeinf_t* r = first; r != last; ++r)
        for (int k = 0; k < charcodeinf_t::kEntryCount; ++k) {
            const charcodeinf_t::entry_t e = r->entry(k);
            const int32_t index = e.glyph_index();
            if (index < 0) continue;
            if (index > kMaxGlyphIndex) {
                WriteLogLine("error: image font %d glyph index %d out of range", font_id, index);
                continue;
            }
            // The table is indexed directly by glyph, so it grows to the highest index seen; slots
            // skipped on the way keep present false. A repeated index overwrites the earlier
            // entry.
            if (table->size() <= static_cast<size_t>(index)) table->resize(static_cast<size_t>(index) + 1);
            (*table)[static_cast<size_t>(index)] = {true, e.image_id(), e.left_offset(), e.advance(),
                                                    e.width()};
        }
    // An empty table is stored too, so a font without entries is not searched again.
    cache[font_id] = table;
    return table;
}

std::shared_ptr<const image_kerning_t> image_font_kerning(int32_t font_id) {
    auto& cache = FontTables().kerning;
    if (auto it = cache.find(font_id); it != cache.end()) return it->second;
    auto table = std::make_shared<image_kerning_t>();
    const auto [first, last] = charcode_records(font_id);
    for (const charcodeinf_t* r = first; r != last; ++r)
        for (int k = 0; k < charcodeinf_t::kEntryCount; ++k) {
            const charcodeinf_t::entry_t e = r->entry(k);
            if (!e.is_kerning_pair() || e.is_empty_pair()) continue;
            (*table)[e.first_glyph()][e.second_glyph()] = e.kerning();
        }
    cache[font_id] = table;
    return table;
}

detail::font_tables_t& detail::FontTables() {
    static font_tables_t tables;
    return tables;
}

// Content stays null until a setter is called, and until then prepare builds no glyphs. Horizontal
// and vertical 0 centre the text on its position.
image_text_t::image_text_t(int32_t font_id, const platform::d3d::Vector2& at, double a, float s)
    : scale(s), glyphs(image_font_glyphs(font_id)), kerning(image_font_kerning(font_id)) {
    position = at;
    alpha = a;
    horizontal = 0;
    vertical = 0;
    round = false;
}

image_text_t::~image_text_t() = default;

image_text_t::content_t& image_text_t::content_block() {
    if (!content) content = std::make_unique<content_t>();
    return *content;
}

image_text_t* image_text_t::set_number(int32_t n) {
    content_t& c = content_block();
    // Setting the same number again leaves the counter alone, so a caller may do it every frame
    // without rebuilding the boxes.
    if (c.number != n) {
        c.number = n;
        ++content_counter;
    }
    return this;
}

image_text_t* image_text_t::set_prefix(int32_t glyph) {
    content_t& c = content_block();
    if (c.prefix != glyph) {
        c.prefix = glyph;
        ++content_counter;
    }
    return this;
}

image_text_t* image_text_t::set_suffix(int32_t glyph) {
    content_t& c = content_block();
    if (c.suffix != glyph) {
        c.suffix = glyph;
        ++content_counter;
    }
    return this;
}

void image_text_t::build_glyphs() {
    sequence.clear();
    if (content->prefix != -1) sequence.push_back(content->prefix);
    // The number is read as unsigned, most significant digit first.
    const std::string digits = std::to_string(static_cast<uint32_t>(content->number));
    // Glyph indexes 0 to 9 are the digits: prefix 10 with number 305 gives the sequence 10, 3, 0,
    // 5.
    for (char d : digits) sequence.push_back(d - '0');
    if (content->suffix != -1) sequence.push_back(content->suffix);

    placed.clear();
    total_advance = 0;
    min_top = FLT_MAX;
    max_bottom = -FLT_MAX;
    int32_t previous = -1;
    for (int32_t g : sequence) {
        // A glyph the font lacks is dropped without touching previous, so kerning applies between
        // the neighbours that are really placed.
        if (g < 0 || static_cast<size_t>(g) >= glyphs->size() || !(*glyphs)[static_cast<size_t>(g)].present)
            continue;
        const image_glyph_t& glyph = (*glyphs)[static_cast<size_t>(g)];
        const imageinf_t* record = find_imageinf(glyph.image_id);
        // A glyph without an image record still gets a box and takes up its advance, but adds
        // nothing to the vertical extent.
        if (record) {
            const float top = image_anchor_y(*record);
            min_top = std::min(min_top, top);
            max_bottom = std::max(max_bottom, top + (record->source_bottom() - record->source_top()));
        }
        float kern = 0;
        if (auto a = kerning->find(previous); a != kerning->end())
            if (auto b = a->second.find(g); b != a->second.end()) kern = b->second;
        auto box = std::make_shared<image_box_t>(record, platform::d3d::Vector2{0, 0}, 1.0, 1.0f);
        box->set_round(round);
        placed.push_back({kern, glyph, std::move(box)});
        total_advance += kern + glyph.advance;
        previous = g;
    }
    // The last glyph counts with its width, as no glyph follows it: two glyphs of advance 10 and
    // width 8, without kerning, make 18, not 20.
    if (!placed.empty()) total_advance += placed.back().glyph.width - placed.back().glyph.advance;
}

void image_text_t::place_glyphs() {
    if (placed.empty()) return;
    const float r = round_half_even_f(position.x);
    // Off the pixel edge, so that rounding later does not flip between neighbours.
    float x0 = r > position.x ? r - 0.15f : r + 0.15f;
    const float first_left = placed.front().glyph.left_offset, last_left = placed.back().glyph.left_offset;
    // With total_advance 18, both left offsets 1 and scale 2, the start moves by +2 for -1, by -16
    // for 0 and by -34 otherwise.
    if (horizontal == -1)
        x0 += first_left * scale;
    else if (horizontal == 0)
        x0 -= (total_advance * 0.5f - 0.5f * (first_left + last_left)) * scale;
    else
        x0 -= (total_advance - last_left) * scale;
    float y;
    // With min_top -20, max_bottom 4, position 100 and scale 1, y becomes 120 for -1, 108 for 0,
    // 100 for 1 and 96 otherwise. Only 1 ignores the extent and puts the glyph anchors on the
    // position itself.
    if (vertical == -1)
        y = position.y - min_top * scale;
    else if (vertical == 0)
        y = position.y - ((max_bottom - min_top) * 0.5f + min_top) * scale;
    else if (vertical == 1)
        y = position.y;
    else
        y = position.y - max_bottom * scale;
    y = round_half_even_f(y);
    for (placed_t& p : placed) {
        // Kerning shifts a glyph before it is placed and the advance follows after, matching the
        // sum that build_glyphs made for the alignment.
        const float x = x0 + scale * p.kerning;
        p.box->set_position(x, y)->set_scale(scale, scale);
        x0 = x + scale * p.glyph.advance;
    }
}

void image_text_t::prepare(const draw::context_t& context) {
    if (built_content_.moved(content_counter)) {
        built_layout_.reset();
        if (content) build_glyphs();
    }
    if (built_layout_.moved(layout_counter)) {
        built_color_.reset();
        place_glyphs();
    }
    if (built_color_.moved(color_counter))
        for (placed_t& p : placed) p.box->set_color(color)->set_alpha(alpha);
    // This comes last so that the boxes compute their corners from the positions and scales just
    // set.
    for (placed_t& p : placed) p.box->prepare(context);
}

void image_text_t::draw(const draw::context_t& context) {
    if (round) {
        for (placed_t& p : placed) p.box->draw(context);
        return;
    }
    // One filter scope spans the whole row, since unrounded glyphs may fall between pixels.
    graphic::filter_scope_t linear(2);
    for (placed_t& p : placed) p.box->draw(context);
}

}  // namespace quenlow::widget
