/*
 * Turns a page's text into positioned glyphs, one line per call. DrawPageLine works out where the
 * line starts in the current window's texture and hands a request to LayoutMessageLine, which
 * consumes source text through the caller's position and stops at a break or when the byte limit
 * is reached. Glyphs pass through a placer that either queues them on the message page or draws
 * them in runs. Row heights are kept in the window record, so each line's position depends on the
 * lines laid out before it. Lines drawn at once go to the current render target, so
 * PrepareMessageTextLayers must have succeeded first.
 */
#include "scenario/windows/message_layout.h"

#include <algorithm>
#include <cstring>

#include "graphics/d3d_font.h"
#include "platform/text/line_breaks.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/message_page.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/text_variables.h"

namespace quenlow::scenario {

namespace message_layout_local {

// One Shift-JIS full-width space: two bytes, so as an indentation it counts 2 towards the line's
// byte limit.
constexpr char kFullSpace[] = "\x81\x40";

// The length test comes first, so callers may read text[i + 1] whenever this is true, even if the
// text ends in a lone lead byte.
bool IsTwoByte(const std::string& text, size_t i) {
    return i + 1 < text.size() && CharLength(text, i) == 2;
}

int32_t Width(D3DFont* font, const std::string& s) {
    if (!font || s.empty()) return 0;
    int32_t w = 0, h = 0;
    font->Measure(s.data(), s.data() + s.size(), &w, &h);
    return w;
}

// Places pieces: typed ones on the page, the others gathered into one run per
// colour and drawn when the colour changes or the line ends.
struct placer_t {
    const layout_request_t& request;
    int32_t x;
    std::string run;
    int32_t run_x = 0;
    uint32_t run_colour = 0;

    // Draws the gathered run from where it began. The carry starts at zero for each run, so no
    // colour leaks from one run into the next.
    void flush() {
        if (run.empty()) return;
        uint32_t carry = 0;
        DrawMessageGlyphs(run_x, request.y, request.font.get(), run_colour, &carry, run);
        run.clear();
    }
    // The pen moves by the measured width in both modes, so typed and immediate lines advance
    // alike.
    void place(const std::string& ch, uint32_t colour) {
        const int32_t w = Width(request.font.get(), ch);
        if (request.typed) {
            AddTextPiece(&DrawMessageGlyphs, x, request.y, request.font, colour, ch, true, w);
        } else {
            // Flushing empties the run, so the next test starts a new one at this character's x
            // and colour.
            if (!run.empty() && colour != run_colour) flush();
            if (run.empty()) {
                run_x = x;
                run_colour = colour;
            }
            run += ch;
        }
        x += w;
    }
};

// The ruby above a base that starts at `base_x` and is `base_width` wide.
void PlaceRuby(const layout_request_t& request, const std::string& ruby, int32_t base_x, int32_t base_width,
               uint32_t colour) {
    MessageWindow& w = CurrentWindow();
    const int32_t l = LineHeight();
    // Ruby is 4/9 of the line height: a line height of 27 gives 12.
    const int32_t r = (4 * l) / 9;
    // Made on first use and kept in the window; RefreshWindowFont drops it so that the next ruby
    // picks up the new description.
    if (!w.ruby_font) {
        FontDesc desc = WindowTextDesc(w);
        desc.lf.lfHeight = r;
        w.ruby_font = NewMessageFont(desc);
    }
    if (!w.ruby_font || r <= 0) return;
    // A byte count: a two-byte character counts 2 and is taken as r wide, so r * n / 2 estimates
    // the width of the whole ruby.
    const int32_t n = static_cast<int32_t>(ruby.size());
    const int32_t y = request.y - r + static_cast<int32_t>(scene_screen.scale * 0.25);
    for (size_t k = 0; k < ruby.size();) {
        const size_t len = CharLength(ruby, k);
        const int32_t kk = static_cast<int32_t>(k);
        int32_t x = 0;
        // Ruby wider than its base is centred and overhangs both sides; otherwise the characters
        // are spread evenly over the base. With l = 27 and r = 12, six bytes over a base 27 wide
        // land at -5, 7 and 19, while four bytes over a base 54 wide land at 7 and 34.
        if ((r * n) / 2 > base_width)
            x = base_width / 2 - (r * n) / 4 + (r * kk) / 2 + r / 2 - (4 * l) / 18;
        else
            x = ((kk + 1) * base_width) / n - (4 * l) / 18;
        const std::string ch = ruby.substr(k, len);
        if (request.typed) {
            AddTextPiece(&DrawMessageGlyphs, base_x + x, y, w.ruby_font, colour, ch, false,
                         Width(w.ruby_font.get(), ch));
        } else {
            uint32_t carry = 0;
            DrawMessageGlyphs(base_x + x, y, w.ruby_font.get(), colour, &carry, ch);
        }
        k += len;
    }
}

}  // namespace message_layout_local

bool IsNoBreakBefore(const std::string& text, size_t i) {
    return message_layout_local::IsTwoByte(text, i) &&
           platform::text::IsClosingMarkShiftJis(static_cast<unsigned char>(text[i]),
                                                 static_cast<unsigned char>(text[i + 1]));
}

bool IsOpening(const std::string& text, size_t i) {
    using namespace message_layout_local;
    return IsTwoByte(text, i) &&
           (text.compare(i, 2, kFullSpace) == 0 ||
            platform::text::IsOpeningMarkShiftJis(static_cast<unsigned char>(text[i]),
                                                  static_cast<unsigned char>(text[i + 1])));
}

int32_t GetLineColumns() {
    return MessagePage().line_chars + 2;
}

// The result counts bytes placed, with the prefix and expanded variables, and so differs from the
// source bytes consumed. Progress through the text is reported only through the request's
// position.
size_t LayoutMessageLine(const layout_request_t& request) {
    using namespace message_layout_local;
    const std::string& text = *request.text;
    size_t& pos = *request.position;
    int32_t columns = std::max(1, GetLineColumns());
    if (request.line_number >= 3) columns *= 2;
    // A line always has room for one character beyond its indentation.
    const size_t limit = std::max(static_cast<size_t>(2 * columns), request.prefix.size() + 2);
    placer_t placer{request, request.x, {}, 0, 0};
    // Zero means that no colour is in force, and the line's own colour is used.
    uint32_t colour = request.colour && *request.colour ? *request.colour : request.line_colour;
    // The indentation takes room but draws nothing.
    size_t placed = request.prefix.size();
    placer.x += Width(request.font.get(), request.prefix);
    while (pos < text.size() && placed < limit) {
        const char c = text[pos];
        if (request.escapes) {
            // These are the visible characters backslash, r, backslash, n; real control characters
            // are tested below. A break is consumed before leaving, so the next call starts behind
            // it.
            if (text.compare(pos, 4, "\\r\\n") == 0) {
                pos += 4;
                break;
            }
            if (text.compare(pos, 2, "\\n") == 0) {
                pos += 2;
                break;
            }
            if (c == '\r') {
                pos += pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
                break;
            }
            if (c == '\n') {
                ++pos;
                break;
            }
        }
        // Hex digits between the brackets set the red, green and blue parts and keep the alpha:
        // "[FF8000]" turns 0xFFFFFFFF into 0xFFFF8000. A tag without digits returns to the line's
        // colour; zero or a value from 0xFF000000 up changes nothing.
        if (c == '[') {
            size_t j = pos + 1;
            uint32_t value = 0;
            bool empty = true;
            while (j < text.size() && text[j] != ']') {
                const char h = text[j];
                const int digit = h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : -1;
                if (digit >= 0) {
                    value = value << 4 | static_cast<uint32_t>(digit);
                    empty = false;
                }
                // Steps by whole characters, because the second byte of a Shift-JIS character can
                // equal "]".
                j += CharLength(text, j);
            }
            if (empty)
                colour = request.line_colour;
            else if (value != 0 && value < 0xFF000000u)
                colour = (colour & 0xFF000000u) | (value & 0xFFFFFFu);
            // A tag that is never closed swallows the rest of the text.
            pos = j < text.size() ? j + 1 : j;
            continue;
        }
        // A "{base/ruby}" group; without a slash the ruby stays empty and only the base is placed.
        if (c == '{') {
            size_t j = pos + 1;
            std::string base, ruby;
            while (j < text.size() && text[j] != '/' && text[j] != '}') {
                const size_t n = CharLength(text, j);
                base.append(text, j, n);
                j += n;
            }
            if (j < text.size() && text[j] == '/') {
                ++j;
                while (j < text.size() && text[j] != '}') {
                    const size_t n = CharLength(text, j);
                    ruby.append(text, j, n);
                    j += n;
                }
            }
            if (j < text.size()) ++j;
            // The base is not split: if it does not fit, the line ends with pos still at the brace
            // and the next call reads the group again. On a line holding only its indentation it
            // is placed regardless, or the layout would never advance.
            if (placed + base.size() > limit - 2 && placed > request.prefix.size()) break;
            const int32_t base_x = placer.x;
            for (size_t k = 0; k < base.size();) {
                const size_t n = CharLength(base, k);
                placer.place(base.substr(k, n), colour);
                k += n;
            }
            placed += base.size();
            if (settings::msg_use_ruby && !ruby.empty()) {
                // The base must be drawn and the pen moved past it first, since the pen's travel
                // gives the ruby its base width.
                placer.flush();
                PlaceRuby(request, ruby, base_x, placer.x - base_x, colour);
            }
            pos = j;
            continue;
        }
        // "#" and a digit insert that global word. It moves to the next line whole when too long,
        // and its characters are placed as they are, so tags inside it are not interpreted.
        if (c == '#' && pos + 1 < text.size() && text[pos + 1] >= '0' && text[pos + 1] <= '9') {
            const std::string word = GetGlobalWord(text[pos + 1] - '0');
            if (placed + word.size() > limit && placed > request.prefix.size()) break;
            for (size_t k = 0; k < word.size();) {
                const size_t n = CharLength(word, k);
                placer.place(word.substr(k, n), colour);
                k += n;
            }
            placed += word.size();
            pos += 2;
            continue;
        }
        const size_t n = CharLength(text, pos);
        // The last two bytes are kept for a hanging mark: with a limit of 56, ordinary characters
        // stop at 54 and one closing mark may fill the line to 56.
        if (placed >= limit - 2 && placed > request.prefix.size()) {
            // Only a closing mark may still hang here, and not when another follows it.
            if (!IsNoBreakBefore(text, pos) || IsNoBreakBefore(text, pos + n)) break;
        }
        std::string ch = text.substr(pos, n);
        if (n == 1 && (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E))
            ch = " ";
        placer.place(ch, colour);
        placed += n;
        pos += n;
    }
    placer.flush();
    // Hands the colour on, so a tag stays in force on the following line.
    if (request.colour) *request.colour = colour;
    return placed;
}

bool DrawPageLine(const std::string& text, size_t& position, bool new_page, bool name_line, bool first_line,
                  uint32_t* colour) {
    using namespace message_layout_local;
    MessageWindow& w = CurrentWindow();
    if (w.line_index < 0) w.line_index = 0;
    // A name line leaves line_index at 0, so passing new_page again for the first text line after
    // it would erase the name.
    if (new_page && w.line_index == 0) {
        ClearMessageTexture();
        ClearMessageText();
        MessagePage().auto_accum_ms = settings::msg_auto_interval;
    }
    EnsureWindowFont();
    const int32_t l = LineHeight(), s = LineSpacing();
    const point_t p1 = w.text_points[1], p2 = w.text_points[2];
    size_t bytes = 0;
    if (name_line) {
        if (text.empty()) {
            position = text.size();
            return true;
        }
        // The name is a shortened copy, so it is laid out with its own counter and the caller's
        // position is set to the end of the full text.
        const std::string name = CutOnCharacter(text, 255);
        layout_request_t request;
        request.text = &name;
        size_t consumed = 0;
        request.position = &consumed;
        request.font = w.name_font ? w.name_font : w.font;
        request.x = p1.x - Width(request.font.get(), name) / 2;
        request.y = 0;
        request.line_colour = w.name_colour;
        request.escapes = false;
        request.typed = false;
        bytes = LayoutMessageLine(request);
        position = text.size();
    } else {
        if (text.empty() || position >= text.size()) {
            position += 1;
            return true;
        }
        const uint32_t line_colour = settings::msg_already_color && w.page_read ? 0xFF00C0FFu : w.text_colour;
        int32_t x = p2.x - l;
        if (w.face_shown && w.face_side == 1) x -= 2 * l;
        // Measured from the texture's top, which is the higher of the two text points: with l =
        // 28, p1.y = 400 and p2.y = 430 the first line starts at 44.
        int32_t first_y = l / 2 + (p1.y < p2.y ? p2.y - p1.y : 0);
        if (TextDrawPointSet(MessagePage())) {
            // The planes go to the script's draw point: the text starts at the texture's corner.
            const auto quarter = static_cast<int32_t>(scene_screen.scale * 0.25);
            x = quarter;
            first_y = quarter + 4 * l / 9;
        }
        const int32_t font_height = DescOf(w.font.get()) ? DescOf(w.font.get())->lf.lfHeight : l;
        // Stored per line, so a later font change does not move lines already placed. With l = 28
        // and s = 40, a font height of 36 gives an advance of 48.
        const int32_t advance = font_height + s - l;
        int32_t y = first_y;
        const int32_t stored = std::min(w.line_index, 10);
        for (int32_t i = 0; i < stored; ++i) y += w.line_advances[i];
        // Lines past the tenth reuse the last stored advance.
        if (w.line_index > 10) y += (w.line_index - 10) * w.line_advances[9];
        if (w.line_index < 10) w.line_advances[w.line_index] = advance;
        layout_request_t request;
        request.text = &text;
        request.position = &position;
        request.font = w.font;
        request.line_colour = line_colour;
        request.colour = colour;
        request.escapes = true;
        request.typed = !SkipEffective();
        request.line_number = w.line_index + 1;
        // An opening mark stands in the indentation's place instead of behind it. In a
        // proportional font the line is shifted by the difference in width, so the text after the
        // mark stays aligned: a space of 28 and a bracket of 14 move it right by 14.
        if (!IsOpening(text, position) || (first_line && text.compare(position, 2, kFullSpace) == 0)) {
            request.prefix = kFullSpace;
        } else if (DescOf(w.font.get()) && (DescOf(w.font.get())->flags & kFontProportional)) {
            x += Width(w.font.get(), kFullSpace) - Width(w.font.get(), text.substr(position, 2));
        }
        request.x = x;
        request.y = y;
        bytes = LayoutMessageLine(request);
        ++w.line_index;
    }
    AccumulateAutoWait(bytes);
    return true;
}

}  // namespace quenlow::scenario
