// Speech and help balloons.
//
// A `CBalloon` is a rectangle drawn from a nine-slice frame picture ("balloon",
// a 4 × 4 grid of tiles) with a tail aimed at an anchor point. It holds lines of
// text (an optional title above them) or content its owner draws through a
// callback. Every balloon is kept in one process-wide list in creation order; the
// frame clears the drawn bit of each before drawing, and `DrawAll` at the end of
// the frame draws those nobody drew, over everything else. An owner that draws its
// balloon itself sets the hidden bit around its own `Draw` call.
//
// Balloons are made with `CreateText` / `CreateCustom` and owned by their maker
// (unique_ptr); the destructor takes them out of the list. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "graphics/d3d_texture.h"

class D3DFont;

class CBalloon {
public:
    // Flags.
    static constexpr uint32_t kDrawn = 0x1;
    static constexpr uint32_t kHidden = 0x4;
    static constexpr uint32_t kNoTiles = 0x100;
    static constexpr uint32_t kNotClamped = 0x10000;
    static constexpr uint32_t kTailAlwaysUp = 0x1000000;
    static constexpr uint32_t kTailNeverUp = 0x2000000;
    static constexpr uint32_t kCentredOnAnchor = 0x4000000;

    // Callback events.
    static constexpr int kEventCreated = 0;
    static constexpr int kEventBeforeDraw = 1;
    static constexpr int kEventAfterDraw = 2;
    static constexpr int kEventDestroyed = 3;
    struct origin_t {
        int32_t x = 0, y = 0;
    };
    // (balloon, event, data: an origin_t* for event 2, else null, user value).
    using callback_t = int32_t (*)(CBalloon* balloon, int event, const void* data, uintptr_t user);

    // ---- making --------------------------------------------------------------------
    // A text balloon; "/" breaks lines as well as "\n" unless `newline_only`. Null when
    // the frame picture or the font cannot be made.
    static std::unique_ptr<CBalloon> CreateText(int32_t anchor_x, int32_t anchor_y, const char* text,
                                                const char* title = nullptr, bool newline_only = false);
    // A balloon whose content the callback draws; null when the frame picture cannot
    // be loaded or the callback refuses event 0.
    static std::unique_ptr<CBalloon> CreateCustom(int32_t anchor_x, int32_t anchor_y, int32_t content_width,
                                                  int32_t content_height, callback_t callback, uintptr_t user,
                                                  uint32_t flags);
    ~CBalloon();
    CBalloon(const CBalloon&) = delete;
    CBalloon& operator=(const CBalloon&) = delete;

    // ---- drawing -----------------------------------------------------------------------
    // Draws this balloon now.
    void Draw();
    // The end-of-frame pass over every balloon not drawn and not hidden.
    static void DrawAll();
    // Clears the drawn bit of every balloon (the frame, before drawing).
    static void ClearDrawnFlags();
    // The live balloons in creation order.
    static const std::list<CBalloon*>& List();

    // Places the rectangle around the anchor (also after the owner moved the anchor).
    void Place();

    // ---- fields -------------------------------------------------------------------------
    TextureRef frame;
    TextureRef icon;
    D3DFont* font = nullptr;  // one reference held
    int32_t text_visible = 0;
    int32_t alive = 0;
    int32_t no_tail = 0;
    int32_t newline_only = 0;
    uint32_t flags = 0;
    int32_t anchor_x = 0, anchor_y = 0;
    // Custom balloons: the content size; text balloons: the longest line in bytes
    // (colour tags not counted) and the number of lines.
    int32_t content_width = 0, content_height = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t line_height = 1;
    std::string title;  // empty: none
    std::string text;
    uint32_t tint = 0xFFFFFFFFu;
    callback_t callback = nullptr;
    uintptr_t user = 0;

    int32_t tile_width() const;
    int32_t tile_height() const;

private:
    CBalloon();
    bool LoadFrame();
};

// Line count and the longest line in bytes outside "[...]" colour tags, the text cut
// at "\n" and, unless `newline_only`, at "/".
void CountBalloonLines(const std::string& text, bool newline_only, int32_t* longest, int32_t* lines);
