// The modal loop of the overlay's menus, dialogs and pages: it takes the events of
// its window, has the owner draw its picture with the loop's frame over it, and ends
// when its UI is done; and the window of its own a loop gets before its owner can
// draw.
#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/input/sdl_events.h"
#include "platform/os/loaded_libraries.h"
#include "platform/window/desktop/desktop.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/native_loss.h"
#include "platform/window/native_remake.h"
#include "platform/window/overlay/internal.h"
#include "platform/window/placement.h"
#include "platform/window/window_internal.h"

namespace platform::window {

namespace overlay_detail {

// A loop's frame: the pages of the loops it runs inside, then its own.
void DrawModalChain(modal_ui_t* ui) {
    std::vector<modal_ui_t*> behind;
    for (modal_ui_t* m = ui->outer; m && m->draw_behind; m = m->outer) behind.push_back(m);
    for (auto it = behind.rbegin(); it != behind.rend(); ++it) (*it)->draw_behind();
    ui->draw();
}

bool AnyPopupOpen() {
    return ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// An event of the loop's own window. A button that goes down or up where the last
// frame did not see the mouse waits for the next pass, with every event after it: a
// tab (and any item that may overlap another) answers a click only where the frame
// before found the mouse over it, so a move and a short click within one pass would
// light the tab and choose nothing. The move itself is taken now, so the next frame
// finds the mouse there.
void TakeModalEvent(overlay_t* o, const SDL_Event& e, std::vector<SDL_Event>& later) {
    const bool button = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
    const bool moved = button && (!o->drawn_inside || static_cast<float>(e.button.x) != o->drawn_x ||
                                  static_cast<float>(e.button.y) != o->drawn_y);
    if (!later.empty() || moved) {
        if (later.empty()) {
            o->mouse_x = static_cast<float>(e.button.x);
            o->mouse_y = static_cast<float>(e.button.y);
            o->mouse_inside = true;
        }
        later.push_back(e);
        return;
    }
    Feed(o, e);
}

// One pass of a modal loop: events, then a frame drawn by the owner's paint (or
// here when the owner draws nothing).
void ModalPass(overlay_t* o, modal_ui_t& ui) {
    std::vector<SDL_Event> kept, later;
    kept.swap(o->next_pass);
    for (const SDL_Event& k : kept) TakeModalEvent(o, k, later);
    SDL_Event e;
    while (detail::PollNativeEvent(&e)) {
        if (detail::NoteNativeEvent(e)) continue;
        // A key that goes down while the loop runs is the loop's, to its release: the
        // game under it never reads it held (an Enter that answers a box attacks
        // nothing once the box is gone).
        input::NoteTakenKeyEvent(e);
        if (e.type == SDL_QUIT) {
            // The program's own loop closes its windows once this loop has ended.
            detail::EndSession();
            continue;
        }
        const uint32_t id = EventWindowId(e);
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && FindNative(id) == o && ui.cancel) ui.cancel();
            if (ui.ends_without_focus && FindNative(id) == o) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ui.had_focus = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && ui.had_focus && ui.cancel) ui.cancel();
            }
            if (Window* w = detail::WindowFromNativeId(id); w && e.window.event == SDL_WINDOWEVENT_EXPOSED)
                InvalidateWindow(w);
        }
        // Input of other windows is dropped while the loop runs, as a modal loop does.
        if (overlay_t* target = FindNative(id); target != o) continue;
        if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
            desktop::Desktop().TellsPointer()) {
            // A button's event carries the last position SDL heard of, which is stale
            // when the pointer came from a native child window over the page (its moves
            // went to the child) or the window opened under it: the pointer is asked
            // where it is.
            int gx = 0, gy = 0, wx = 0, wy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            SDL_GetWindowPosition(o->native, &wx, &wy);
            e.button.x = gx - wx;
            e.button.y = gy - wy;
        }
        TakeModalEvent(o, e, later);
    }
    o->next_pass = std::move(later);
    // The window was destroyed under the loop: it ends as its close box would end it,
    // and the program's own loop finds the close of the window's record waiting.
    detail::PostLossCloses();
    if (detail::NativeLost(o->native) && !ui.done && ui.cancel) ui.cancel();
    if (ui.done) return;
    const uint64_t before = o->frames_drawn;
    if (o->window && IsWindow(o->window)) SendMessage(o->window, kWmPaint, 0, 0);
    if (o->frames_drawn == before) {
        // Nothing drew the owner's picture: the dialog stands on a plain ground.
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(o->native, &width, &height);
        glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
        glClearColor(0.12f, 0.12f, 0.14f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
        RenderFrame(o, [&ui] { DrawModalChain(&ui); });
        if (detail::ConfirmNative(o->native)) SDL_GL_SwapWindow(o->native);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    }
}

// Runs the modal loop until the UI is done.
void RunModal(overlay_t* o, modal_ui_t& ui) {
    modal_ui_t* outer = o->modal;
    ui.outer = outer;
    o->modal = &ui;
    // Keys go to the game between loops, so a key let go there still reads as held
    // here, and its repeat would press the next dialog's buttons: a press counts only
    // from inside the loop. The clock starts anew, or the time between the loops
    // would be the first frame's.
    std::fill(std::begin(o->keys), std::end(o->keys), false);
    std::fill(std::begin(o->keys_pressed), std::end(o->keys_pressed), false);
    o->pressed_mod = 0;
    o->next_pass.clear();
    o->last_ticks = 0;
    int frame = 0;
    for (;;) {
        // Once the session asked the program to end, every loop ends with its cancel
        // answer, also one that opens afterwards (the signal is not told twice).
        if (SessionEnding() && !ui.done && ui.cancel) ui.cancel();
        if (ui.done) break;
        ModalPass(o, ui);
        if (ui.after_frame) ui.after_frame();
        if (FrameHook()) FrameHook()(frame);
        ++frame;
        if (!ui.done && !std::exchange(ui.prompt, false)) SDL_Delay(15);
    }
    o->modal = outer;
}

bool own_window_t::Open(const std::string& title, uint32_t flags, int x, int y, int width, int height) {
    previous_window = SDL_GL_GetCurrentWindow();
    previous_context = SDL_GL_GetCurrentContext();
    // Made at its place and size, hidden, and shown once fitted: a window manager (or a
    // compositor) may take a window's first place and size for good and ignore later
    // moves and resizes.
    show_when_fitted = (flags & SDL_WINDOW_HIDDEN) == 0;
    this->title = title;
    this->flags = flags & ~static_cast<uint32_t>(SDL_WINDOW_HIDDEN);
    SDL_Rect room{0, 0, width, height};
    if (SDL_GetDisplayUsableBounds(0, &room) != 0) room = {0, 0, width, height};
    width = std::max(1, std::min(width, room.w));
    height = std::max(1, std::min(height, room.h));
    if (x == SDL_WINDOWPOS_CENTERED) x = room.x + (room.w - width) / 2;
    if (y == SDL_WINDOWPOS_CENTERED) y = room.y + (room.h - height) / 2;
    window =
        detail::MakeNative(title.c_str(), x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | flags);
    if (!window) return false;
    detail::PutNativeIcon(window, ProgramIcon());
    context = SDL_GL_CreateContext(window);
    for (const char* gl : {"_dri.so", "libEGL_", "libGLX_", "libgallium", "libLLVM"})
        platform::os::KeepLibrariesLoadedUnderLeakCheck(gl);
    if (!context) return false;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);
    overlay = Create(nullptr, window);
    return true;
}

SDL_Rect own_window_t::Room() {
    detail::PumpNativeEvents();
    return detail::ClientRoom(window);
}

void own_window_t::Fit(int width, int height) {
    const SDL_Rect room = Room();
    const int w = std::max(1, std::min(width, room.w)), h = std::max(1, std::min(height, room.h));
    const int x = room.x + (room.w - w) / 2, y = room.y + (room.h - h) / 2;
    fitted = {room.x, room.y, width, height};
    int now_x = 0, now_y = 0, now_w = 0, now_h = 0;
    SDL_GetWindowPosition(window, &now_x, &now_y);
    SDL_GetWindowSize(window, &now_w, &now_h);
    if (now_x == x && now_y == y && now_w == w && now_h == h) {
        Show();
        return;
    }
    // Not shown yet: a window manager that places the windows it maps itself (weston's
    // for X) takes a window's place from where it was made, and a move or resize asked
    // before mapping as a move to a corner of its own. Any other takes the move.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) && detail::MovedByRemaking(window) &&
        Remake(x, y, w, h)) {
        Show();
        return;
    }
    SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, x, y);
    Show();
}

bool own_window_t::Remake(int x, int y, int width, int height) {
    detail::native_window_t fresh =
        detail::MakeNativeTakingContext(title.c_str(), x, y, width, height, flags, window, context);
    if (!fresh) return false;
    window = std::move(fresh);
    detail::PutNativeIcon(window, ProgramIcon());
    if (overlay) overlay->native = window;
    return true;
}

void own_window_t::Show() {
    if (!show_when_fitted) return;
    show_when_fitted = false;
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

void own_window_t::Refit(int width, int height) {
    const SDL_Rect room = Room();
    if (fitted.x != room.x || fitted.y != room.y || fitted.w != width || fitted.h != height)
        Fit(width, height);
}

own_window_t::~own_window_t() {
    if (overlay) Destroy(overlay);
    if (context) SDL_GL_DeleteContext(context);
    window.reset();
    if (previous_context) SDL_GL_MakeCurrent(previous_window, previous_context);
}

}  // namespace overlay_detail

using namespace overlay_detail;

}  // namespace platform::window
