/*
 * Queues the page's text pieces with start times on a page clock and draws the ones that are due.
 * AddTextPiece stamps a piece with next_start and then moves next_start on; DrawDuePieces compares
 * the stamps with typing_clock, which this code only reads and resets, and turns the start of a
 * drawn piece negative. That sign is the whole drawn state, so the pending tests and FinishTyping
 * look at nothing else. The auto wait and the wait mark's anchor sit in the same page record.
 */
#include "scenario/message/message_page.h"

#include <algorithm>

#include "graphics/d3d_font.h"
#include "scenario/layers/scene_settings.h"

namespace quenlow::scenario {

namespace message_page_local {

// Ordered from fastest to slowest and read backwards by TextSpeedDelay: speed 12 takes entry 0 (no
// delay), speed 0 takes entry 12 (0.115). The clamp there keeps the index inside the table.
constexpr double kDelays[13] = {0.0,  0.0025, 0.005, 0.01, 0.015, 0.02, 0.03,
                                0.04, 0.05,   0.065, 0.08, 0.095, 0.115};

// Pieces of one run: drawn, same line, font, colour and routine, and touching.
bool Joins(const TextPiece& a, const TextPiece& b) {
    return a.routine == b.routine && a.font == b.font && a.colour == b.colour && a.y == b.y && a.width > 0 &&
           a.x + a.width == b.x;
}

}  // namespace message_page_local

message_page_t& MessagePage() {
    static message_page_t page;
    return page;
}

double TextSpeedDelay(int32_t text_speed) {
    const int32_t speed = std::clamp(text_speed, 0, 12);
    return message_page_local::kDelays[12 - speed];
}

double PieceDelay() {
    const message_page_t& page = MessagePage();
    return page.piece_delay_override >= 0.0 ? page.piece_delay_override
                                            : TextSpeedDelay(settings::text_speed);
}

// Pieces not drawn yet are dropped with their fonts. The delay override, the collected auto wait
// and the anchor stay as they are.
void ClearMessageText() {
    message_page_t& page = MessagePage();
    page.typing_queue.clear();
    page.next_start = 0.0;
    page.typing_clock = 0.0;
}

void AddTextPiece(piece_routine_t routine, int32_t x, int32_t y, const std::shared_ptr<D3DFont>& font,
                  uint32_t colour, const std::string& text, bool advances_clock, int32_t width) {
    message_page_t& page = MessagePage();
    TextPiece piece;
    piece.start = page.next_start;
    piece.routine = routine;
    piece.x = x;
    piece.y = y;
    piece.font = font;
    piece.colour = colour;
    piece.text = text;
    piece.width = width;
    page.typing_queue.push_back(std::move(piece));
    // The step follows the stamp, so the first piece after a clear starts at 0. At speed 6 (0.03)
    // three advancing pieces get 0, 0.03 and 0.06; a piece that does not advance the clock shares
    // its start with the next one.
    if (advances_clock) page.next_start += PieceDelay();
    SetWaitMarkAnchor(x, y, font.get(), text);
}

bool AllPiecesStarted() {
    const auto& queue = MessagePage().typing_queue;
    // An empty queue also counts as all started.
    return std::none_of(queue.begin(), queue.end(), [](const TextPiece& p) { return p.start >= 0.0; });
}

bool AnyPiecePending() {
    return !AllPiecesStarted();
}

void FinishTyping() {
    // Drawn pieces must keep their negative start, or they would be drawn a second time.
    for (TextPiece& p : MessagePage().typing_queue)
        if (p.start >= 0.0) p.start = 0.0;
}

int DrawDuePieces() {
    message_page_t& page = MessagePage();
    auto& queue = page.typing_queue;
    int drawn = 0;
    for (size_t i = 0; i < queue.size();) {
        TextPiece& first = queue[i];
        if (first.start < 0.0 || first.start > page.typing_clock) {
            ++i;
            continue;
        }
        // One draw call for the run of due pieces that continue this one.
        std::string run = first.text;
        // Each piece is tested against the one before it, not against the run's first: a piece at
        // x 100 with width 20 joins one at x 120. A width of 0, the default, ends the run.
        size_t end = i + 1;
        while (end < queue.size() && queue[end].start >= 0.0 && queue[end].start <= page.typing_clock &&
               message_page_local::Joins(queue[end - 1], queue[end])) {
            run += queue[end].text;
            ++end;
        }
        if (first.routine) first.routine(first.x, first.y, first.font.get(), first.colour, nullptr, run);
        for (size_t k = i; k < end; ++k) {
            // Marked only after the draw call, which still needs the first piece's font. The
            // entries stay in the queue until ClearMessageText.
            queue[k].start = -1.0;
            queue[k].font.reset();
            ++drawn;
        }
        i = end;
    }
    return drawn;
}

void AccumulateAutoWait(size_t bytes) {
    message_page_t& page = MessagePage();
    if (!page.voice_started && settings::msg_auto_no_voice_to_skip) {
        // Replaces the sum, so waits collected earlier are dropped.
        page.auto_accum_ms = 1;
        return;
    }
    // Multiplying before halving lets an odd byte count: 21 bytes at unit 50 give 1050 / 2 = 525.
    const uint32_t product = static_cast<uint32_t>(bytes) * static_cast<uint32_t>(settings::msg_auto_unit);
    page.auto_accum_ms += static_cast<int32_t>(product / 2);
}

void SetWaitMarkAnchor(int32_t x, int32_t y, const D3DFont* font, const std::string& text) {
    message_page_t& page = MessagePage();
    const bool has_font = font && font->shared;
    const double width = has_font
                             ? static_cast<double>(font->shared->desc.lf.lfHeight)
                             : static_cast<double>(static_cast<int32_t>(settings::message_font_size * 1.1));
    // The byte count is halved as an integer: 10 bytes at width 26 give 5.75 × 26 = 149.5, so 149
    // is added to x.
    page.anchor_x = x + static_cast<int32_t>((static_cast<double>(text.size() / 2) + 0.75) * width);
    page.anchor_y = y + (has_font ? font->shared->baselineOffset : 0);
}

}  // namespace quenlow::scenario
