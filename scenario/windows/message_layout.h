// The page layout: one line of a page at a time, character by character, into the
// current window's text texture, with colour tags, ruby, text variables, the
// indentation of a line and the rule that keeps closing marks off the start of a
// line. Typed lines queue their pieces on the message page; the speaker's name and
// lines laid out while skipping are drawn at once.
//
// Text is Shift-JIS and counted in bytes: a line holds 2 × columns bytes. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class D3DFont;

namespace quenlow::scenario {

// Characters per line: the script's column setting plus 2.
int32_t GetLineColumns();

// What one call of the layout engine needs.
struct layout_request_t {
    int32_t x = 0, y = 0;
    const std::string* text = nullptr;
    size_t* position = nullptr;  // consumed position, moved past what was placed
    std::string prefix;          // the line buffer's start (the indentation)
    uint32_t line_colour = 0xFFFFFFFFu;
    uint32_t* colour = nullptr;  // in/out: the colour in force
    bool escapes = true;
    std::shared_ptr<D3DFont> font;
    bool typed = false;
    int32_t line_number = 1;
};

// Lays out one line; returns its length in bytes (the prefix included).
size_t LayoutMessageLine(const layout_request_t& request);

// One line of the current page (or, with `name_line`, the speaker's name): returns
// false when the window has no text layers.
bool DrawPageLine(const std::string& text, size_t& position, bool new_page, bool name_line, bool first_line,
                  uint32_t* colour);

// The Shift-JIS character at text[i] is one of the marks that may hang at a line's end.
bool IsNoBreakBefore(const std::string& text, size_t i);
// The character at text[i] is an opening bracket or the full-width space.
bool IsOpening(const std::string& text, size_t i);

}  // namespace quenlow::scenario
