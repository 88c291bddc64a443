// Inside the overlay (overlay.h): what its parts share. Each part has a file of its
// own:
//   frame.cpp          the overlays of the windows, the events they are fed, the
//                      frame's render and the drawing over the game;
//   fonts.cpp          the font atlas every overlay shares, with its fallbacks and the
//                      controls' own fonts (faces.h: the faces found for it);
//   menus.cpp          the menu bar, the list panel and the pop-up menus;
//   modal.cpp          the modal loop, and the window of its own a loop gets before
//                      its owner can draw;
//   dialog_drawing.cpp the dialogs, and the looks and keys of their buttons;
//   dialog_layout.cpp  where a dialog's text breaks and its buttons stand;
//   pages.cpp          the settings pages, with their hosted views.
// The dialogs' and pages' fronts (dialogs.h, dialog_page.h) answer without a person or
// hand the question to these.
// Main thread only.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "platform/window/overlay/overlay.h"

namespace platform::window {

struct DialogRequest;
class Menu;

namespace overlay_detail {

constexpr float kFontPixels = 16.0f;
// The menu bar shows while the mouse is this close to the window's top edge.
constexpr int kBarRevealRows = 6;

// What a modal loop shows; `draw` runs inside an ImGui frame and sets `done`.
struct modal_ui_t {
    std::function<void()> draw;
    std::function<void()> cancel;  // the session ends the program, or the window closes
    // After each pass, outside any frame: what the frame's controls asked for, which
    // may run a dialog loop of its own (a question box), is done here.
    std::function<void()> after_frame;
    // A page under a question it asked: drawn first, still and deaf to input.
    std::function<void()> draw_behind;
    modal_ui_t* outer = nullptr;  // the loop this one runs inside, in the same window
    bool done = false;
    bool prompt = false;  // the next pass comes at once, without the loop's rest
    // A pop-up of its own ends (cancel) once its window had the keyboard and lost it:
    // the player clicked elsewhere.
    bool ends_without_focus = false;
    bool had_focus = false;
};

struct overlay_t {
    Window* window = nullptr;  // null for a dialog's own window
    SDL_Window* native = nullptr;
    ImGuiContext* context = nullptr;
    // Mouse and keys as the events left them; a press seen and released between two
    // frames still counts as down for one frame, so no click is lost.
    float mouse_x = -1.0f, mouse_y = -1.0f;
    bool mouse_inside = false;
    bool buttons[3] = {};
    bool pressed[3] = {};
    bool keys[512] = {};
    bool keys_pressed[512] = {};
    // The modifiers held at this frame's key presses: a quick Ctrl+Tab is let go before
    // the frame reads the modifiers.
    uint16_t pressed_mod = 0;
    // Alt+Enter went down since a menu loop last looked: the window's key, which the
    // overlay's own widgets never see.
    bool alt_enter_pressed = false;
    int wheel = 0;
    std::string text;
    uint64_t last_ticks = 0;
    uint64_t frames_drawn = 0;
    int font_generation = 0;  // of the shared atlas as this overlay's texture holds it
    // This overlay's upload of the shared atlas. The atlas names one texture, the last
    // set by any overlay (a closing one clears it): each frame names its own again.
    ImTextureID font_texture = nullptr;
    bool bar_shown = false;  // the menu bar was drawn in the last frame
    modal_ui_t* modal = nullptr;
    std::unique_ptr<ListPanel> panel;  // a list window that stays open over the game
    // Where the last frame saw the mouse, and the events a modal loop keeps for the
    // next pass (see TakeModalEvent).
    float drawn_x = -1.0f, drawn_y = -1.0f;
    bool drawn_inside = false;
    std::vector<SDL_Event> next_pass;
};

// ---- frame.cpp ----
std::vector<std::unique_ptr<overlay_t>>& Overlays();
overlay_t* Find(Window* window);
overlay_t* FindNative(uint32_t window_id);
// The items drawn last, by key (OverlayItemRect).
std::map<std::string, Rect>& ItemRects();
OverlayFrameHook& FrameHook();
void OverlaySay(const std::string& text);

struct context_scope_t {
    explicit context_scope_t(overlay_t* o) : previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(o->context);
    }
    ~context_scope_t() { ImGui::SetCurrentContext(previous); }
    ImGuiContext* previous;
};

overlay_t* Create(Window* window, SDL_Window* native);
void Destroy(overlay_t* o);
// Sees every mouse and window event before the window layer does; true when it was
// meant for the menu bar and not for the game.
bool OverlayTakesEvent(const SDL_Event& e);
// The window an input or window event is meant for; 0 for other events.
uint32_t EventWindowId(const SDL_Event& e);
// Events of the overlay's window, as ImGui sees them.
void Feed(overlay_t* o, const SDL_Event& e);
// The item just drawn is kept under the key, for tests that point at it.
void KeepItemRect(const std::string& key);
// The mouse in the pixels of the window's picture (window.h).
ImVec2 MouseInPicture(const overlay_t* o);
// Runs one ImGui frame of the overlay with `draw`, and renders it into the bound
// framebuffer (the device's back buffer, or the window's own) without disturbing
// the device's state.
void RenderFrame(overlay_t* o, const std::function<void()>& draw);

// ---- pictures (pages.cpp) ----
// Puts ARGB pixels (rows top first) into the texture `*name` (made when 0), drawn
// pixel for pixel, leaving the bound texture and the unpack state as they were.
void UploadPicture(unsigned int* name, uint32_t width, uint32_t height, const uint32_t* argb);

// ---- fonts.cpp ----
// One atlas for every overlay: its glyphs are rasterised once per process.
ImFontAtlas* SharedAtlas();
// Adds the fonts asked for since the last frame (outside any frame).
void AddRequestedFonts();
// The control's own font, or null (the page's) until it has been added.
ImFont* ControlFont(const std::string& file, float size);
// Asks for the characters of a text (UTF-8) that the atlas lacks: they are drawn from
// the next frame on, from whichever face has them.
void AskOverlayCharacters(const std::string& utf8);
// Counts the atlas's builds: an overlay uploads it again when this changed.
extern int g_font_generation;

// ---- menus.cpp ----
// Draws the items of an open menu; a submenu that opens is prepared by its window
// first (kWmInitMenuPopup). Returns the chosen command, 0 for none.
uint32_t DrawMenuItems(Window* window, Menu* menu, std::vector<Menu*>& open_now);
float BarHeight();
// The menu bar outside a menu loop: shown while the mouse is at the top edge.
void DrawIdleBar(overlay_t* o);
// The list window: its title bar closes it; the rows are asked for anew each frame.
void DrawListPanel(overlay_t* o);

// ---- modal.cpp ----
// A loop's frame: the pages of the loops it runs inside, then its own.
void DrawModalChain(modal_ui_t* ui);
bool AnyPopupOpen();
// Runs the modal loop until the UI is done.
void RunModal(overlay_t* o, modal_ui_t& ui);

// A dialog before its owner can draw: a small window of its own, with a context.
struct own_window_t {
    detail::native_window_t window;
    SDL_GLContext context = nullptr;
    SDL_Window* previous_window = nullptr;
    SDL_GLContext previous_context = nullptr;
    overlay_t* overlay = nullptr;
    SDL_Rect fitted{-1, -1, 0, 0};  // the room's corner and the size of the last fit
    bool show_when_fitted = false;  // made hidden, to be shown at its first fit
    std::string title;
    uint32_t flags = 0;  // as opened

    // Made at the size given (as much of it as the screen's free area holds) and, unless
    // placed, centred in that area, hidden until its first fit.
    bool Open(const std::string& title, uint32_t flags = 0, int x = SDL_WINDOWPOS_CENTERED,
              int y = SDL_WINDOWPOS_CENTERED, int width = 520, int height = 220);
    // The screen's free area the window may take.
    SDL_Rect Room();
    // Takes the size, or as much of it as the room holds, and stands centred in it;
    // the first fit shows a window opened without SDL_WINDOW_HIDDEN. A window not shown
    // yet is made anew there rather than moved where the desktop's manager takes a
    // window's place only from where it was made (MovedByRemaking): it takes a move or
    // resize of a window it has not mapped as a move to a place of its own.
    void Fit(int width, int height);
    // Shows it where it stands (once), if it was to be shown and is not yet.
    void Show();
    // A new native window at that place and size, hidden, taking over the context and
    // the overlay; false (the old one kept) when it cannot be made.
    bool Remake(int x, int y, int width, int height);
    // Fits again when the size asked for or the room changed (the frame came).
    void Refit(int width, int height);
    ~own_window_t();
};

// ---- dialog_drawing.cpp ----
// "&X" marks the access key of a label; ImGui shows none, so the marks go. A tab
// separates the key name, which becomes the shortcut column.
std::string WithoutAccessMarks(const std::string& label);
bool KeyPressed(ImGuiKey_ key);
// The button Enter presses wears a frame of the highlight colour, as a dialog's
// default button does.
void PushEnterButtonLook();
void PopEnterButtonLook();
// Tab (Shift+Tab back) moves the keyboard's focus to the next of `count` places,
// round; -1 when Tab was not pressed.
int TabbedFocus(int at, int count);
// An edit's limit in characters and its text as the last frame left it, handed to
// LimitCharacters as the callback's user data (with ImGuiInputTextFlags_CallbackEdit):
// the characters typed past the limit are taken back, as a text box refuses them.
struct edit_limit_t {
    int32_t limit = 0;
    const std::vector<char>* before = nullptr;
};
int LimitCharacters(ImGuiInputTextCallbackData* data);

// ---- dialog_layout.cpp ----
// The text broken into lines that fit `width` pixels in the current font
// (platform/text/line_breaks.h); a word longer than a line is cut where it must.
std::string WrapToWidth(const std::string& text, float width);
// A dialog's box in the room it may take: its text broken into lines no wider than
// most of the room; the buttons in rows, as many a row as the room's width holds; the
// text scrolling in the height the buttons leave when it needs more, so that every
// button stays inside the room.
struct dialog_layout_t {
    std::string text;
    ImVec2 text_size;
    float text_height = 0.0f;      // below text_size.y: the text scrolls
    std::vector<size_t> row_ends;  // one past each row's last button
    float picture_side = 0.0f;     // the picture's square side; 0 without one
    ImVec2 box;
};
dialog_layout_t LayoutDialog(const DialogRequest& request, ImVec2 room, bool own_window);

}  // namespace overlay_detail
}  // namespace platform::window
