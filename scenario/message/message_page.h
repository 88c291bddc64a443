// The typed page: every piece of text the page layout places is queued with the page
// clock time at which it appears; the "Script" process draws a piece once the clock
// has passed its time. The per-piece delay follows `TextSpeed` (or the script's
// override), and the page collects the minimum wait auto mode gives it.
//
// The page is one process-wide record. Pieces hold one reference of their font until
// they are drawn or dropped. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class D3DFont;

namespace quenlow::scenario {

// Draws a piece's text at (x, y); `carry` (may be null) is the colour a previous
// colour tag left, handed back with the colour reached.
using piece_routine_t = void (*)(int32_t x, int32_t y, D3DFont* font, uint32_t colour, uint32_t* carry,
                                 const std::string& text);

struct TextPiece {
    double start = 0.0;  // page clock; negative once drawn
    piece_routine_t routine = nullptr;
    int32_t x = 0, y = 0;
    std::shared_ptr<D3DFont> font;
    uint32_t colour = 0;
    std::string text;
    int32_t width = 0;  // measured advance, so that neighbours can be drawn as one run
};

struct message_page_t {
    std::vector<TextPiece> typing_queue;
    double next_start = 0.0;
    double typing_clock = 0.0;
    double piece_delay_override = -1.0;  // negative: TextSpeed decides
    double page_wait_seconds = 0.0;
    int32_t anchor_x = 0, anchor_y = 0;
    // The script's text draw point (design pixels): the page's text is drawn from it
    // while both are set; INT_MAX: unset.
    int32_t text_point_x = INT_MAX, text_point_y = INT_MAX;
    int32_t line_chars = 28;
    int32_t auto_accum_ms = 0;
    // A voice was started since the voices were last stopped (the voices' own flag
    // until they arrive).
    bool voice_started = false;
    // The wait mark as the script set it (`_SetEnterCursor`): drawn at all, following
    // the text, hidden for now.
    bool mark_on = true, mark_follows = true, mark_hidden = false;
};
message_page_t& MessagePage();
// The text draw point is set (both coordinates).
inline bool TextDrawPointSet(const message_page_t& page) {
    return page.text_point_x != INT_MAX && page.text_point_y != INT_MAX;
}

// The delay table's entry for a text speed (above 12 counts as 12).
double TextSpeedDelay(int32_t text_speed);
// The per-piece delay in force: the override when it is 0 or more, else the table's.
double PieceDelay();

void ClearMessageText();
// Appends a piece starting at the page's next start; with `advances_clock` the next
// start moves on by the per-piece delay. The wait mark's anchor follows the piece.
void AddTextPiece(piece_routine_t routine, int32_t x, int32_t y, const std::shared_ptr<D3DFont>& font,
                  uint32_t colour, const std::string& text, bool advances_clock, int32_t width = 0);
// True when every piece has been drawn.
bool AllPiecesStarted();
// A click during typing: every piece not drawn yet becomes due at once.
void FinishTyping();
// True when some piece waits to be drawn.
bool AnyPiecePending();
// Draws every pending piece whose time has come (neighbouring pieces on one line in
// one colour and font as one run) and marks them drawn. The count of pieces drawn.
int DrawDuePieces();

// The auto wait a text of `bytes` bytes adds to the page (`MsgAutoUnit` per two bytes),
// or 1 when no voice was started and `MsgAutoNoVoiceToSkip` is set.
void AccumulateAutoWait(size_t bytes);

// The wait mark's anchor behind a piece: x + (bytes / 2 + 0.75) × the character width.
void SetWaitMarkAnchor(int32_t x, int32_t y, const D3DFont* font, const std::string& text);

}  // namespace quenlow::scenario
