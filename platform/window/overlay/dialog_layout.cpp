// A dialog's layout: where its text breaks into lines and how its buttons stand in
// rows, in the room the dialog may take.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "platform/text/line_breaks.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/internal.h"

namespace platform::window {

namespace overlay_detail {

// The text broken into lines that fit `width` pixels in the current font, where
// platform/text/line_breaks.h lets a line break; a word longer than a line is cut
// where it must.
std::string WrapToWidth(const std::string& text, float width) {
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const auto wide = [&](size_t from, size_t to) {
        return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data() + from, text.data() + to).x;
    };
    std::string out;
    size_t line = 0;  // where the current line starts
    size_t brk = 0;   // the last place the line may break (0: none yet)
    char32_t previous = 0;
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const size_t next = std::min(text.size(), at + n);
        char32_t ch = n == 1 ? lead : lead & (0x3F >> (n - 1));
        for (size_t i = at + 1; i < next; ++i) ch = (ch << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (ch == U'\n') {
            out.append(text, line, next - line);
            line = next;
            brk = 0;
            previous = 0;
            at = next;
            continue;
        }
        if (at > line && platform::text::MayBreakBetween(previous, ch)) brk = at;
        if (at > line && ch != U' ' && wide(line, next) > width) {
            const size_t cut = brk > line ? brk : at;
            size_t end = cut;
            while (end > line && text[end - 1] == ' ') --end;
            out.append(text, line, end - line);
            out += '\n';
            line = cut;
            while (line < text.size() && text[line] == ' ') ++line;
            brk = 0;
        }
        previous = ch;
        at = next;
    }
    out.append(text, line, std::string::npos);
    return out;
}

float ButtonWidth(const std::string& label) {
    return ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

dialog_layout_t LayoutDialog(const DialogRequest& request, ImVec2 room, bool own_window) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 pad = style.WindowPadding;
    const float inner = std::max(1.0f, room.x - pad.x * 2.0f);
    const float spacing = style.ItemSpacing.y, frame = ImGui::GetFrameHeight();
    dialog_layout_t l;
    const IconPicture& picture = request.picture;
    const bool has_picture = picture.width > 0 && picture.height > 0 &&
                             picture.argb.size() == size_t{picture.width} * picture.height;
    const float own_side = has_picture ? static_cast<float>(std::max(picture.width, picture.height)) : 0.0f;
    const float beside = has_picture ? own_side + style.ItemSpacing.x : 0.0f;
    // Over a picture the box leaves most of it in sight; a window of its own is the box,
    // its caption on the window's frame.
    const float wrap =
        std::max(1.0f, std::min(own_window ? inner : room.x * 0.8f - pad.x, 560.0f - pad.x) - beside);
    const auto break_text = [&](float width) {
        l.text = WrapToWidth(request.text, std::max(1.0f, width));
        l.text_size = ImGui::CalcTextSize(l.text.c_str());
    };
    break_text(wrap);
    float buttons = 0.0f, row = 0.0f;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        const float w = ButtonWidth(WithoutAccessMarks(request.buttons[i].label));
        if (i > 0 && row + style.ItemSpacing.x + w > inner) {
            l.row_ends.push_back(i);
            row = 0.0f;
        }
        row += (row > 0.0f ? style.ItemSpacing.x : 0.0f) + w;
        buttons = std::max(buttons, row);
    }
    l.row_ends.push_back(request.buttons.size());
    const float edit = request.edit ? std::min(room.x * 0.6f, 420.0f) : 0.0f;
    const auto rows = static_cast<float>(l.row_ends.size());
    // The text, the edit, a spacing and the rows of buttons, each after its spacing.
    const float below =
        spacing + (request.edit ? frame + spacing : 0.0f) + spacing + rows * frame + (rows - 1.0f) * spacing;
    const float chrome = (own_window ? 0.0f : ImGui::GetFrameHeight()) + pad.y * 2.0f;
    l.text_height = l.text_size.y;
    float text_width = l.text_size.x;
    if (chrome + l.text_height + below > room.y) {
        // The lines leave room for the scroll bar beside them.
        break_text(std::min(wrap, inner - style.ScrollbarSize));
        l.text_height = std::max(ImGui::GetTextLineHeight(), room.y - chrome - below);
        text_width = l.text_size.x + style.ScrollbarSize;
    }
    // The text and buttons stand beside the picture, which at its biggest is as high as
    // they are.
    const float content = l.text_height + below;
    l.picture_side =
        has_picture ? (request.picture_fills_height ? std::max(own_side, content) : own_side) : 0.0f;
    const float width =
        std::max({text_width, buttons, edit}) + (has_picture ? l.picture_side + style.ItemSpacing.x : 0.0f);
    const float height = std::max(content, l.picture_side);
    l.box = ImVec2(std::ceil(width + pad.x * 2.0f), std::ceil(chrome + height));
    return l;
}

}  // namespace overlay_detail

using namespace overlay_detail;

}  // namespace platform::window
