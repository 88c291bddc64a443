// Texts drawn with a texture font of the graphics layer, aligned to a position,
// with an optional shadow or outline. The font is picked by its pixel size under
// the current transform, so zooming a panel changes the font size rather than
// scaling glyphs; fonts of one size, face and style are shared through one cache.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "menu/draw/node.h"
#include "menu/widget/base.h"

class D3DFont;
class D3DFont_UserIcon;

namespace quenlow::widget {

class font_text_t : public draw::node_t,
                    public writable_position_t<font_text_t>,
                    public writable_align_t<font_text_t>,
                    public writable_color_t<font_text_t> {
public:
    // Shared by every live font text: the last transform seen and the font cache.
    struct data_t {
        static std::shared_ptr<data_t> acquire();
        draw::matrix_ptr matrix;
        float vertical_factor = 1.0f;
        // pixel size → face → (style off, style on)
        std::map<uint32_t, std::map<int32_t, std::weak_ptr<D3DFont>[2]>> fonts;
    };

    font_text_t(int32_t size, const platform::d3d::Vector2& position, uint32_t color, double alpha);
    static std::shared_ptr<font_text_t> make(int32_t size, const platform::d3d::Vector2& position,
                                             uint32_t color) {
        return std::make_shared<font_text_t>(size, position, color, 1.0);
    }
    ~font_text_t() override;
    void prepare(const draw::context_t& context) override;
    void draw(const draw::context_t& context) override;

    font_text_t* set_text(std::string text);

    std::shared_ptr<data_t> data;
    bool transform_dirty = true;
    int32_t size;
    int32_t face = 0;
    bool style = false;
    int32_t edge_mode = 0;  // 0 none, 1 shadow, 2 outline, 3 thick outline
    uint32_t edge_color = 0xFF000000u;
    uint32_t text_flags = 0x10C00;
    std::string text;
    float offset_x = 0, offset_y = 0;
    std::shared_ptr<D3DFont> font;
    std::shared_ptr<D3DFont_UserIcon> icon_sheet;

private:
    built_t built_layout_{layout_counter}, built_content_{content_counter};
};

// The icon sheet of an image record: its picture (picture folder) cut into cells
// as wide as the record; null when the id is not in the image table.
std::shared_ptr<D3DFont_UserIcon> make_icon_sheet(int32_t image_id);

// Draws a text with an edge of samples first (mode 1 shadow, 2 outline, 3 thick).
void draw_text_with_edge(int32_t x, D3DFont* font, int32_t y, uint32_t color, int32_t edge_mode,
                         uint32_t edge_color, uint32_t flags, const std::string& text);

}  // namespace quenlow::widget
