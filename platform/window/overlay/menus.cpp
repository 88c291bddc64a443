// Menus in the overlay: the menu bar (at rest and in its menu loop), the list panel
// over the game, pop-up menus in the window and in a window of their own.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/key_codes.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/internal.h"
#include "platform/window/placement.h"

namespace platform::window {

namespace overlay_detail {

// The face has no bold weight of its own: the default item's label is drawn a
// second time one pixel to the right, over the one the menu item drew (items have
// no icons, so their labels start at the item's left edge).
void DrawLabelBoldened(const ImVec2& at, const std::string& label, bool enabled) {
    if (!enabled) ImGui::BeginDisabled();
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + 1.0f, at.y), ImGui::GetColorU32(ImGuiCol_Text),
                                        label.c_str());
    if (!enabled) ImGui::EndDisabled();
}

// Draws the items of an open menu; a submenu that opens is prepared by its window
// first (kWmInitMenuPopup). Returns the chosen command, 0 for none.
uint32_t DrawMenuItems(Window* window, Menu* menu, std::vector<Menu*>& open_now) {
    uint32_t chosen = 0;
    int index = 0;
    for (MenuItem& item : menu->items()) {
        ImGui::PushID(index++);
        if (item.separator) {
            ImGui::Separator();
        } else if (item.submenu) {
            const std::string title = WithoutAccessMarks(item.text);
            const bool open = ImGui::BeginMenu(title.c_str(), item.enabled);
            KeepItemRect("menu:" + title);
            if (open) {
                open_now.push_back(item.submenu.get());
                if (const uint32_t c = DrawMenuItems(window, item.submenu.get(), open_now)) chosen = c;
                ImGui::EndMenu();
            }
        } else {
            std::string text = item.text, shortcut;
            if (const size_t tab = text.find('\t'); tab != std::string::npos) {
                shortcut = text.substr(tab + 1);
                text.resize(tab);
            }
            text = WithoutAccessMarks(text);
            const ImVec2 label_at = ImGui::GetCursorScreenPos();
            if (ImGui::MenuItem(text.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(), item.checked,
                                item.enabled))
                chosen = item.id;
            if (item.is_default) DrawLabelBoldened(label_at, text, item.enabled);
            KeepItemRect("cmd:" + std::to_string(item.id));
        }
        ImGui::PopID();
    }
    return chosen;
}

// Menus that were not open in the last frame are prepared before they are drawn:
// the window greys and checks their items then.
void PrepareMenus(Window* window, const std::vector<Menu*>& open_before, const std::vector<Menu*>& open_now) {
    for (Menu* m : open_now)
        if (std::find(open_before.begin(), open_before.end(), m) == open_before.end() && window)
            SendMessage(window, kWmInitMenuPopup, reinterpret_cast<uintptr_t>(m), 0);
}

float BarHeight() {
    return kFontPixels + ImGui::GetStyle().FramePadding.y * 2.0f;
}

// The menu bar outside a menu loop: shown while the mouse is at the top edge; a
// click on a title starts the menu loop (as the system's menu bar does).
void DrawIdleBar(overlay_t* o) {
    Menu* bar = GetMenu(o->window);
    o->bar_shown = false;
    if (!bar || !o->mouse_inside || MouseInPicture(o).y > BarHeight() + kBarRevealRows) return;
    if (!ImGui::BeginMainMenuBar()) return;
    o->bar_shown = true;
    bool clicked = false;
    int index = 0;
    for (MenuItem& item : bar->items()) {
        if (!item.submenu) continue;
        ImGui::PushID(index++);
        const std::string title = WithoutAccessMarks(item.text);
        if (ImGui::BeginMenu(title.c_str(), item.enabled)) {
            clicked = true;  // drawn by the menu loop from its first frame on
            ImGui::EndMenu();
        }
        KeepItemRect("menu:" + title);
        ImGui::PopID();
    }
    ImGui::EndMainMenuBar();
    if (clicked) PostMessage(o->window, kWmSysCommand, kScMouseMenu, 0);
}

// The list window: its title bar closes it; the rows are asked for anew each frame.
void DrawListPanel(overlay_t* o) {
    ListPanel& panel = *o->panel;
    float width = 16.0f;
    for (const auto& column : panel.columns) width += column.second + 8.0f;
    ImGui::SetNextWindowSize(ImVec2(width, 320.0f), ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin(panel.title.c_str(), &open, 0)) {
        const int n = static_cast<int>(panel.columns.size());
        constexpr ImGuiTableFlags kTable = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                           ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingFixedFit;
        if (n > 0 && ImGui::BeginTable("rows", n, kTable)) {
            for (const auto& column : panel.columns)
                ImGui::TableSetupColumn(column.first.c_str(), ImGuiTableColumnFlags_WidthFixed,
                                        column.second);
            ImGui::TableSetupScrollFreeze(0, 1);
            ImGui::TableHeadersRow();
            const std::vector<std::vector<std::string>> rows =
                panel.rows ? panel.rows() : std::vector<std::vector<std::string>>{};
            for (const std::vector<std::string>& row : rows) {
                ImGui::TableNextRow();
                for (int c = 0; c < n && static_cast<size_t>(c) < row.size(); ++c) {
                    ImGui::TableSetColumnIndex(c);
                    ImGui::TextUnformatted(row[static_cast<size_t>(c)].c_str());
                }
            }
            ImGui::EndTable();
        }
    }
    ImGui::End();
    if (!open) {
        std::function<void()> closed = std::move(panel.closed);
        o->panel.reset();
        if (closed) closed();
    }
}

}  // namespace overlay_detail

using namespace overlay_detail;

void ShowListPanel(Window* window, ListPanel panel) {
    if (overlay_t* o = Find(window)) o->panel = std::make_unique<ListPanel>(std::move(panel));
}

void CloseListPanel(Window* window) {
    if (overlay_t* o = Find(window)) o->panel.reset();
}

bool ListPanelShown(Window* window) {
    const overlay_t* o = Find(window);
    return o && o->panel;
}

// ---- modal menus and dialogs ------------------------------------------------------------------------

namespace overlay_menu_local {

// What the frames of a menu loop share.
struct menu_loop_t {
    uint32_t chosen = 0;
    int frame = 0;  // frames drawn before this one
    std::vector<Menu*> open_before;
    bool done = false;
};

// Runs a menu loop whose frames `draw` makes; posts the chosen command.
uint32_t RunMenuLoop(overlay_t* o, Window* window, uintptr_t popup,
                     const std::function<void(menu_loop_t&)>& draw) {
    menu_loop_t loop;
    modal_ui_t ui;
    ui.cancel = [&ui] { ui.done = true; };
    bool alt_enter = false;
    o->alt_enter_pressed = false;
    ui.draw = [&] {
        draw(loop);
        ++loop.frame;
        // Escape closes the menu, as a desktop's menus close; Alt+Enter closes it and
        // goes on to the window as the key it is (its accelerator, the screen mode).
        if (KeyPressed(ImGuiKey_Escape)) loop.done = true;
        if (std::exchange(o->alt_enter_pressed, false)) {
            alt_enter = true;
            loop.done = true;
        }
        ui.done = loop.done || loop.chosen != 0;
    };
    SendMessage(window, kWmEnterMenuLoop, popup, 0);
    RunModal(o, ui);
    SendMessage(window, kWmExitMenuLoop, popup, 0);
    if (loop.chosen) PostMessage(window, kWmCommand, loop.chosen, 0);
    if (alt_enter && !loop.chosen)
        PostMessage(
            window, kWmSysKeyDown, input::vk::kReturn,
            static_cast<intptr_t>(input::KeyMessageLParam(input::dik::kReturn, 1, true, false, false)));
    return loop.chosen;
}

// Keeps the current window whole on the picture: a menu opened at the pointer may
// start in a letterbox bar (full screen on a screen of another shape) or at an edge.
void KeepOnDisplay() {
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 kept(std::clamp(pos.x, 0.0f, std::max(0.0f, display.x - size.x)),
                      std::clamp(pos.y, 0.0f, std::max(0.0f, display.y - size.y)));
    if (kept.x != pos.x || kept.y != pos.y) ImGui::SetWindowPos(kept);
}

}  // namespace overlay_menu_local

using namespace overlay_menu_local;

uint32_t TrackPopupMenu(Window* window, Menu* menu, int32_t x, int32_t y) {
    overlay_t* o = Find(window);
    if (!o || !menu) return 0;
    return RunMenuLoop(o, window, 1, [&](menu_loop_t& loop) {
        if (loop.frame == 0) {
            SendMessage(window, kWmInitMenuPopup, reinterpret_cast<uintptr_t>(menu), 0);
            ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)), ImGuiCond_Always,
                                    ImVec2(0.5f, 0.0f));
            ImGui::OpenPopup("##popup");
        }
        std::vector<Menu*> open_now{menu};
        if (ImGui::BeginPopup("##popup")) {
            KeepOnDisplay();
            loop.chosen = DrawMenuItems(window, menu, open_now);
            ImGui::EndPopup();
        } else if (loop.frame > 0) {
            loop.done = true;  // dismissed
        }
        PrepareMenus(window, loop.open_before, open_now);
        loop.open_before = open_now;
    });
}

uint32_t TrackMenuBar(Window* window) {
    overlay_t* o = Find(window);
    Menu* bar = GetMenu(window);
    if (!o || !bar) return 0;
    const uint32_t chosen = RunMenuLoop(o, window, 0, [&](menu_loop_t& loop) {
        std::vector<Menu*> open_now;
        if (ImGui::BeginMainMenuBar()) {
            int index = 0;
            for (MenuItem& item : bar->items()) {
                if (!item.submenu) continue;
                ImGui::PushID(index++);
                const std::string title = WithoutAccessMarks(item.text);
                const bool open = ImGui::BeginMenu(title.c_str(), item.enabled);
                KeepItemRect("menu:" + title);
                if (open) {
                    open_now.push_back(item.submenu.get());
                    // A menu is prepared before its items are shown, so a frame late.
                    const auto& before = loop.open_before;
                    if (std::find(before.begin(), before.end(), item.submenu.get()) != before.end())
                        if (const uint32_t c = DrawMenuItems(window, item.submenu.get(), open_now))
                            loop.chosen = c;
                    ImGui::EndMenu();
                }
                ImGui::PopID();
            }
            ImGui::EndMainMenuBar();
        }
        PrepareMenus(window, loop.open_before, open_now);
        // The loop ends with a choice, or once no menu is open any more.
        if (open_now.empty() && loop.frame > 1 && !AnyPopupOpen()) loop.done = true;
        loop.open_before = open_now;
    });
    o->bar_shown = false;
    return chosen;
}

// The command whose access key ("&R") was pressed among the menu's own items; 0 for none.
uint32_t AccessKeyChoice(const Menu& menu) {
    for (const MenuItem& item : menu.items()) {
        if (!item.enabled || item.separator || item.submenu || item.id == 0) continue;
        const size_t mark = item.text.find('&');
        if (mark == std::string::npos || mark + 1 >= item.text.size()) continue;
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(item.text[mark + 1])));
        int code = -1;
        if (c >= 'A' && c <= 'Z') code = SDL_SCANCODE_A + (c - 'A');
        if (c >= '1' && c <= '9') code = SDL_SCANCODE_1 + (c - '1');
        if (c == '0') code = SDL_SCANCODE_0;
        if (code >= 0 && ImGui::IsKeyPressed(code, false)) return item.id;
        // The letter as typed, too: the key's place differs between keyboards.
        for (const ImWchar typed : ImGui::GetIO().InputQueueCharacters)
            if (typed < 0x80 && std::toupper(static_cast<int>(typed)) == c) return item.id;
    }
    return 0;
}

uint32_t TrackPopupMenuOnScreen(Window* owner, Menu* menu, int32_t x, int32_t y) {
    if (!menu) return 0;
    own_window_t own;
    constexpr uint32_t kPopup =
        SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    // Hidden until it has its size: its first frames measure the items.
    if (!own.Open("", kPopup | SDL_WINDOW_HIDDEN, x, y)) {
        OverlaySay(std::string("Menu: no window can show it: ") + SDL_GetError());
        return 0;
    }
    // The screen's edge the menu must stay inside: it opens up or left of the point
    // where there is no room below or to the right (an area at the screen's foot).
    SDL_Rect screen{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(own.window);
    SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen);
    {
        // The window is the menu's size: nothing may keep the menu off its edges, or
        // the menu would shrink the window frame by frame.
        context_scope_t scope(own.overlay);
        ImGui::GetStyle().DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);
    }
    if (owner) SendMessage(owner, kWmInitMenuPopup, reinterpret_cast<uintptr_t>(menu), 0);
    uint32_t chosen = 0;
    int frame = 0, shown_w = 0, shown_h = 0, shown_frame = 0;
    modal_ui_t ui;
    ui.ends_without_focus = true;
    ui.cancel = [&ui] { ui.done = true; };
    ui.draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
        constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration |
                                            ImGuiWindowFlags_AlwaysAutoResize |
                                            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
        ImGui::Begin("##screen_popup", nullptr, kFlags);
        std::vector<Menu*> open_now{menu};
        chosen = DrawMenuItems(owner, menu, open_now);
        if (!chosen) chosen = AccessKeyChoice(*menu);
        const ImVec2 size = ImGui::GetWindowSize();
        ImGui::End();
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        // The size fits the items from the second frame on (the first only measures).
        if (++frame >= 2 && w > 1 && h > 1 && (w != shown_w || h != shown_h)) {
            const bool first = shown_w == 0;
            shown_w = w;
            shown_h = h;
            int left = x + w > screen.x + screen.w ? x - w : x;
            int top = y + h > screen.y + screen.h ? y - h : y;
            left = std::max(screen.x, left);
            top = std::max(screen.y, top);
            SDL_SetWindowSize(own.window, w, h);
            SDL_SetWindowPosition(own.window, left, top);
            if (first) {
                SDL_ShowWindow(own.window);
                SDL_RaiseWindow(own.window);
                OverlaySay("Menu: shown on the screen at " + std::to_string(left) + "," +
                           std::to_string(top));
                shown_frame = frame;
            }
        }
        // The frame that showed the window and the next one, at its new size, have been
        // presented by now: the items stand in it.
        if (shown_frame != 0 && frame == shown_frame + 2) OverlaySay("Menu: drawn on the screen");
        // The keyboard comes to a pop-up only once it is on the screen, which may take
        // a few frames; asked again until it has it (a short while at most).
        constexpr int kFocusFrames = 60;
        if (shown_w != 0 && frame < kFocusFrames &&
            !(SDL_GetWindowFlags(own.window) & SDL_WINDOW_INPUT_FOCUS))
            SDL_SetWindowInputFocus(own.window);
        if (chosen || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ui.done = true;
    };
    RunModal(own.overlay, ui);
    return chosen;
}

}  // namespace platform::window
