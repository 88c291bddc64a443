// The two message windows of a scene: 0 the lower one (its text layers named "MSG"),
// 1 the upper one ("UpperMSG"). The scene commands choose the current window (system
// flags 17 and 19); a page is laid out line by line into the current window's text
// texture, whose upper half holds the glyphs' outlines (a mask that darkens the
// scene) and whose lower half the words (added on top).
//
// The window's frame is made on first use: its text points come from the layout's
// defaults (a 28-character text block centred at the bottom, or near the top for
// the upper window). Its background is the picture "MsgBack.png" of the sprite
// folder (or the window's own), or, without one, a band in the window colour that
// fades in over 32 pixels above the speaker's name. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_texture.h"
#include "graphics/font_desc.h"

class D3DFont;
class ISprite;

namespace quenlow::scenario {

struct point_t {
    int32_t x = 0, y = 0;
};

struct MessageWindow {
    std::string frame_name, background_name;
    bool frame_made = false;  // the frame's layout (text points) is computed
    std::shared_ptr<ISprite> frame_sprite;
    int32_t origin_x = 0, base_line_y = 0;
    // 0 wait-mark anchor (client pixels), 1 speaker name, 2 first text line (x from the
    // visual left), 3 spare; point 2's y of 0: not computed yet.
    point_t text_points[4];
    int32_t position_x = -1, position_y = -1;  // the background's own position; -1 not set
    TextureRef background;                     // the background picture, when loaded
    bool background_tried = false;
    TextureRef text_texture;
    int32_t text_top = 0;     // client y of the text planes (the message area's top)
    int32_t text_half = 0;    // height of one half of the text texture
    int32_t face_side = 0;    // 0 left, 1 right
    bool face_shown = false;  // a face picture is shown
    std::shared_ptr<D3DFont> font, name_font, ruby_font;
    FontDesc text_desc{};
    bool use_default_desc = true;
    uint32_t name_colour = 0xFFFFFFFFu, text_colour = 0xFFFFFFFFu;
    int32_t state = 0;  // 0 hidden, 1 fading out, 2 shown
    std::vector<std::string> text_lines;
    int32_t line_index = -1;
    std::string speaker_name;
    int32_t name_width = -1;
    // The advances of the page's lines (index 0 to 9).
    int32_t line_advances[10] = {};
    bool page_read = false;  // the page was read before (read marks)
};

// ---- the records ----------------------------------------------------------------------------
MessageWindow& Window(int index);
// The current window (`message_window_index`).
MessageWindow& CurrentWindow();
int CurrentWindowIndex();
// Back to a new record: names, texts, speaker, layers and fonts released.
void ResetMessageWindow(MessageWindow& window);
// Both records reset and the typed page cleared (a scene's teardown, tests).
void ResetMessageWindows();

// ---- layout values ----------------------------------------------------------------------------
// L = int(S × 1.1) and W = int(L × 1.45) of the base message font size S.
int32_t LineHeight();
int32_t LineSpacing();
// The window's origin, base line and default text points.
void CreateMessageFrame();
// The top of the message area: the smaller y of text points 1 and 2.
int32_t MessageAreaTop(const MessageWindow& window);

// ---- font ----------------------------------------------------------------------------------------
// Makes the current window's text font from its description (or the default).
void EnsureWindowFont();
// After the message font setting changed: both windows make their fonts again, a
// window on the default description takes the new one, and a stored height of 0
// becomes the base text height.
void RefreshWindowFont();
// The current window's text description (the default one while it uses that).
FontDesc WindowTextDesc(const MessageWindow& window);

// ---- show and hide ------------------------------------------------------------------------------
void HideMessageWindow(bool at_once);
void ShowMessageWindow();
void ShowMessageWindowNow();
// x of the planes' fade: 0 fully shown, 1 gone.
double MessageFadeFactor();

// ---- text layers ---------------------------------------------------------------------------------
// Makes the current window's text texture and makes it the render target with the
// glyph states; false when it cannot be made.
bool PrepareMessageTextLayers();
// Back to the back buffer after drawing glyphs.
void FinishMessageTextLayers();
// The page's glyph drawer: outlines into the upper half, the words in their colour
// into the lower half.
void DrawMessageGlyphs(int32_t x, int32_t y, D3DFont* font, uint32_t colour, uint32_t* carry,
                       const std::string& text);
// Clears the current window's text texture to opaque black.
void ClearMessageTexture();

// ---- drawing ----------------------------------------------------------------------------------------
// Both windows' backgrounds, frames and text planes, then the wait mark.
void DrawMessageWindows();
// The wait mark: shown or hidden, and whether the page is fully typed (the mark
// shows only then).
void ShowWaitMark(bool visible);
void SetPageFullyTyped(bool typed);
bool WaitMarkShown();
// The animated mark, or null while it is drawn as text.
ISprite* WaitMarkSprite();
void DestroyWaitMark();
void DrawWaitMark();

}  // namespace quenlow::scenario
