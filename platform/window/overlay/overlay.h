// Menus and dialogs drawn in the game's own window with Dear ImGui.
//
// A window whose device context exists gets an overlay (AttachOverlay); the frame
// draws it over the finished picture just before presenting (DrawOverlay). The
// overlay shows the menu bar while the mouse rests on the window's top edge (the
// game's picture keeps the whole client area), and the open pop-up menu or dialog.
//
// Menus and dialogs are modal, as the system's are: their loop takes the events,
// sends kWmPaint to the owner so that the game draws its picture (and with it the
// overlay), and returns when an item or a button is chosen. A window without an
// overlay (before the game window exists) gets a small window of its own for a
// dialog. When the session asks the program to end (SIGTERM, Ctrl+C) during such a
// loop, or has asked before it opens, the loop ends with its cancel answer and the
// program's own loop finds the close of every top-level window waiting
// (SessionEnding, message_queue.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/overlay/balloon.h"
#include "platform/window/window.h"

namespace platform::window {

class Menu;
struct DialogRequest;

// ---- attaching -----------------------------------------------------------------------------------
// The window's device context must be current (the device made it). False when the
// window has no native window.
bool AttachOverlay(Window* window);
// Before the device's context goes.
void DetachOverlay(Window* window);

// ---- drawing ---------------------------------------------------------------------------------------
// Draws what is open over the window's back buffer; nothing when nothing is. True when
// it drew: what it drew stays in the back buffer where the game draws nothing.
bool DrawOverlay(Window* window);

// ---- list panel ------------------------------------------------------------------------------------
// A window that stays open over the game while it runs (a developer's viewer): a
// title, columns {name, width in pixels} and the rows, asked for every frame it is
// drawn. Its close box ends it and tells `closed`. One a window; a new one replaces it.
struct ListPanel {
    std::string title;
    std::vector<std::pair<std::string, float>> columns;
    std::function<std::vector<std::vector<std::string>>()> rows;
    std::function<void()> closed;
};
void ShowListPanel(Window* window, ListPanel panel);
void CloseListPanel(Window* window);
bool ListPanelShown(Window* window);

// ---- modal menus and dialogs ------------------------------------------------------------------
// Shows the menu as a pop-up at the client point until an item is chosen or the
// menu is dismissed; the chosen command is posted as kWmCommand and returned (0 for
// none). kWmInitMenuPopup is sent before each menu opens.
uint32_t TrackPopupMenu(Window* window, Menu* menu, int32_t x, int32_t y);
// Shows the menu at the screen point in a pop-up window of its own (for a window
// that is hidden, or not the menu's place: an icon in the notification area's menu),
// opening up or left where the screen ends; the items' access keys ("&R") choose them
// and Escape or a click elsewhere dismisses it. The owner (may be null) prepares the
// menu (kWmInitMenuPopup). Returns the chosen command without posting it; 0 for none.
uint32_t TrackPopupMenuOnScreen(Window* owner, Menu* menu, int32_t x, int32_t y);
// The menu loop of the window's menu bar (kWmSysCommand with kScMouseMenu): sends
// kWmEnterMenuLoop, kWmInitMenuPopup for every menu that opens and kWmExitMenuLoop,
// and posts the chosen command. Returns it, or 0.
uint32_t TrackMenuBar(Window* window);
// Runs the dialog in its owner's window (or a window of its own while the owner is
// hidden or has no overlay); returns the
// button's result. An edit dialog leaves the text in `request.edit_text`.
int RunDialogInWindow(DialogRequest& request);
// The help balloons of settings pages follow what `source` gives each time one is about
// to open (on, and after how many milliseconds); without a source they are on after 500 ms.
void SetPageBalloonSource(std::function<page_balloons_t()> source);
page_balloons_t PageBalloonSettings();

// ---- for tests and the state trace ----------------------------------------------------------------
// Where an item was drawn last, in client coordinates: "cmd:<id>" for a menu item,
// "menu:<text>" for a menu title, "button:<result>" and "edit" in a dialog,
// "page:<id>" for a page's control and "tab:<index>" for its tab.
bool OverlayItemRect(const std::string& key, Rect* out);
// Called after every frame of a modal loop with its count (from 0).
using OverlayFrameHook = std::function<void(int frame)>;
OverlayFrameHook SetOverlayFrameHook(OverlayFrameHook hook);
// Dialogs wait for input even without a display: $QUENLOW_DIALOGS_WAIT=1.
bool DialogsWaitHeadless();

}  // namespace platform::window
