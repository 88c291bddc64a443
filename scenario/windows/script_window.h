// Script windows: a framed list of text entries with a cursor, scrolling and an
// owner callback answering numbered events. All windows form one list; the active
// one takes the keys. Every frame `UpdateAll` reads the keys (arrows, page keys,
// Return, Escape and their number-pad forms), the pad (its left stick and its confirm,
// cancel and page buttons), the pointer and the wheel for the windows (before the
// processes run) and `DrawAll` draws them over
// everything the processes drew: the frame's five default pictures (background,
// side edges, top and bottom edges, corners, scroll-bar cells) scaled by the row
// height, the entries and the cursor's glow.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/types.h"

class D3DFont;
struct RectF;
namespace menu2 {
class bokeh_t;
}

namespace quenlow::scenario {

struct CMenuEntry {
    uint32_t flags = 0;  // 8 disabled, 0x10 not chosen by Return, 2 no highlight, 4 the owner's
    std::string text;
    int32_t value = -1;
    std::string help;
    int32_t height = 0;
    int32_t colour = -1;  // -1: the window's text colour
};

// The frame layout file "mainFrame.dat": sixteen little-endian ints, used only when
// the file is exactly 64 bytes long; otherwise every value is 0.
std::array<int32_t, 16> ParseFrameLayout(const std::string& bytes);

class ScriptWindow {
public:
    using callback_t = int32_t (*)(ScriptWindow* window, int32_t code, intptr_t parameter, void* user);

    static constexpr uint32_t kInactive = 2, kHidden = 4, kFreeScroll = 8, kWrap = 0x40, kModal = 0x80,
                              kKeyMoved = 0x400, kSuppressed = 0x8000;
    // The pointer follows the keyboard cursor (0x2000 is set by the arrow and page
    // keys); up and down stay on the visible page (0x4000).
    static constexpr uint32_t kPointerFollows = 0x1000, kKeyFollow = 0x2000, kPageRelative = 0x4000;
    static constexpr uint32_t kEntryDisabled = 8, kEntryNoReturn = 0x10, kEntryNoHighlight = 2;
    static constexpr uint32_t kDrawn = 1, kNoDownArrow = 0x10, kNoThumb = 0x20, kNoEdges = 0x100,
                              kNoBackground = 0x200;
    static constexpr int32_t kAuto = static_cast<int32_t>(0x80000000u);
    // The background is drawn over a blurred copy of what lies behind it (requested),
    // and the blur was drawn (applied).
    static constexpr uint32_t kBlurRequested = 0x20000, kBlurApplied = 0x40000;
    // The frame setting: style bits the windows that follow it (choices, message boxes)
    // add to their own; the blurred backdrop while it is on.
    static inline uint32_t frame_style = kBlurRequested;

    ScriptWindow();
    ~ScriptWindow();
    ScriptWindow(const ScriptWindow&) = delete;
    ScriptWindow& operator=(const ScriptWindow&) = delete;

    // Stores the request and sends code 0; false (the caller destroys the window) when
    // the owner refuses it.
    bool Open(int32_t item_height, int32_t visible_height, callback_t callback, void* user, uint32_t flags);
    int32_t AddEntry(const CMenuEntry& entry);
    int32_t CallCallback(int32_t code, intptr_t parameter);
    void MoveCursor(int32_t delta);
    void Activate();
    void Deactivate();

    uint32_t flags = 0;
    int32_t cursor = 0;
    int32_t scroll = 0;
    int32_t item_height = 30;
    int32_t visible_height = 0x7FFFFFFF;  // the requested height; the content's when not set
    int32_t content_height = 0;
    std::vector<CMenuEntry> entries;

    // ---- layout and drawing (client pixels) ----
    int32_t x = kAuto, y = kAuto;  // the text area's top-left; kAuto centres it
    int32_t width = kAuto;         // the requested width; kAuto the content's
    int32_t content_width = 0;
    int32_t level = 0;  // windows of a higher level lie further back
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t text_colour = 0xFFFFFFFFu, disabled_colour = 0xFF808080u;
    std::shared_ptr<D3DFont> font;
    int32_t border_x = 0, border_y = 0, corner_w = 0, corner_h = 0;
    platform::d3d::Rect outer{0, 0, 0, 0}, inner{0, 0, 0, 0};
    platform::d3d::Rect up_arrow{0, 0, 0, 0}, down_arrow{0, 0, 0, 0}, thumb{0, 0, 0, 0};
    int32_t wheel = 0;  // pending wheel movement

    void Layout();
    void Draw();
    // The row of an entry (the cursor's for a negative index), clipped to the text
    // area; false past the end.
    bool GetItemRect(platform::d3d::Rect* out, int32_t index) const;

    // The window list (creation order), the active window, and the per-frame keys.
    static std::vector<ScriptWindow*>& All();
    static ScriptWindow* Active();
    // Keys of the frame, as DirectInput states; `step` counts the key repeat.
    static void UpdateAll(double step);
    // Forgets the key hold and repeat (tests, teardown).
    static void ResetInput();
    // Every shown window, the active one in front, then the owners' overlay pass.
    static void DrawAll();
    // The pointer moved to a client point: the window under it takes the cursor.
    static void UpdateHover(int32_t x, int32_t y);
    // The default frame: for "frame.png" the pictures "frame0.png" to "frame4.png"
    // that exist; null releases them.
    static void SetDefaultFrame(const char* path);

private:
    // A key of the frame acts on the window; false when the window is gone.
    static bool RunKey(ScriptWindow* w, int key);
    void ScrollToCursor();
    // The blurred backdrop under the background's box (client pixels), when requested.
    void DrawBlur(const RectF& box);
    int32_t VisibleHeight() const;

    callback_t callback_ = nullptr;
    void* user_ = nullptr;
    std::unique_ptr<menu2::bokeh_t> blur_;  // made when the blur is first drawn
};

// True when every script window is hidden or none exists.
bool AreAllScriptWindowsHidden();

// Takes the pointer to a client point after a keyboard or pad move: it glides there
// while "CursorAutoMove" is on, else (or with `at_once`) it is put there at once.
void MovePointerTo(int32_t x, int32_t y, bool at_once = false);
// True while the pointer glides to such a point: the moves on its way hover nothing.
bool PointerGliding();

}  // namespace quenlow::scenario
