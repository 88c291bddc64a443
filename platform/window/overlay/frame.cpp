// The overlays of the windows: made and ended with their windows, fed the events of
// their windows, and the frame that renders them over the game's picture.
#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "backends/imgui_impl_opengl2.h"
#include "platform/input/sdl_events.h"
#include "platform/os/debug_output.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/overlay/internal.h"
#include "platform/window/picture.h"
#include "platform/window/window_internal.h"

namespace platform::window {

namespace overlay_detail {

std::vector<std::unique_ptr<overlay_t>>& Overlays() {
    static std::vector<std::unique_ptr<overlay_t>> overlays;
    return overlays;
}

overlay_t* Find(Window* window) {
    for (auto& o : Overlays())
        if (window && o->window == window) return o.get();
    return nullptr;
}

// The window's native window was made anew (back from full screen): its overlay draws
// into the new one and hears its events.
void FollowNative(Window* window) {
    if (overlay_t* o = Find(window)) o->native = static_cast<SDL_Window*>(NativeWindow(window));
}

overlay_t* FindNative(uint32_t window_id) {
    for (auto& o : Overlays())
        if (o->native && SDL_GetWindowID(o->native) == window_id) return o.get();
    return nullptr;
}

std::map<std::string, Rect>& ItemRects() {
    static std::map<std::string, Rect> rects;
    return rects;
}

OverlayFrameHook& FrameHook() {
    static OverlayFrameHook hook;
    return hook;
}

void OverlaySay(const std::string& text) {
    os::DebugOutput((text + "\n").c_str());
}

overlay_t* Create(Window* window, SDL_Window* native) {
    // From the first overlay on, the window layer tells the overlays of its events.
    static const bool linked = [] {
        detail::LinkOverlay({OverlayTakesEvent, DetachOverlay, FollowNative, TrackMenuBar});
        return true;
    }();
    (void)linked;
    auto o = std::make_unique<overlay_t>();
    o->window = window;
    o->native = native;
    o->context = ImGui::CreateContext(SharedAtlas());
    context_scope_t scope(o.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigInputTextCursorBlink = false;  // a steady caret: the same picture every frame
    io.LogFilename = nullptr;
    const int keys[][2] = {{ImGuiKey_Tab, SDL_SCANCODE_TAB},
                           {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
                           {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
                           {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
                           {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
                           {ImGuiKey_Home, SDL_SCANCODE_HOME},
                           {ImGuiKey_End, SDL_SCANCODE_END},
                           {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
                           {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
                           {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
                           {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
                           {ImGuiKey_Space, SDL_SCANCODE_SPACE},
                           {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
                           {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
                           {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
                           {ImGuiKey_A, SDL_SCANCODE_A},
                           {ImGuiKey_C, SDL_SCANCODE_C},
                           {ImGuiKey_V, SDL_SCANCODE_V},
                           {ImGuiKey_X, SDL_SCANCODE_X}};
    for (const auto& k : keys) io.KeyMap[k[0]] = k[1];
    io.SetClipboardTextFn = [](void*, const char* text) { SDL_SetClipboardText(text); };
    io.GetClipboardTextFn = [](void*) -> const char* {
        static std::string kept;
        char* text = SDL_GetClipboardText();
        kept = text ? text : "";
        SDL_free(text);
        return kept.c_str();
    };
    ImGui::StyleColorsDark();
    // Dialogs and pop-ups stand on solid ground, as windows do: the game's picture
    // (a notice's bright text) must not read through them.
    ImGuiStyle& style = ImGui::GetStyle();
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;
    ImGui_ImplOpenGL2_Init();
    Overlays().push_back(std::move(o));
    return Overlays().back().get();
}

void Destroy(overlay_t* o) {
    {
        context_scope_t scope(o);
        ImGui_ImplOpenGL2_Shutdown();
    }
    ImGui::DestroyContext(o->context);
    std::erase_if(Overlays(), [o](const std::unique_ptr<overlay_t>& p) { return p.get() == o; });
}

// The window an input or window event is meant for; 0 for other events.
uint32_t EventWindowId(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_MOUSEWHEEL:
            return e.wheel.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return e.key.windowID;
        case SDL_TEXTINPUT:
            return e.text.windowID;
        default:
            return 0;
    }
}

// A button or key goes down or up; a press is kept until the next frame has seen it.
void Latch(bool& state, bool& pressed, bool down) {
    state = down;
    if (down) pressed = true;
}

// Events of the overlay's window, as ImGui sees them.
void Feed(overlay_t* o, const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            o->mouse_x = static_cast<float>(e.motion.x);
            o->mouse_y = static_cast<float>(e.motion.y);
            o->mouse_inside = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            o->mouse_x = static_cast<float>(e.button.x);
            o->mouse_y = static_cast<float>(e.button.y);
            o->mouse_inside = true;
            const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                          : e.button.button == SDL_BUTTON_RIGHT  ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
            if (b >= 0) Latch(o->buttons[b], o->pressed[b], e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL:
            o->wheel += e.wheel.y;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int code = e.key.keysym.scancode;
            // A key pressed with Alt is the window's (Alt+Enter), not the page's: its
            // Enter would press the page's default button.
            if (input::IsPressWithAlt(e)) {
                if (e.type == SDL_KEYDOWN && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))
                    o->alt_enter_pressed = true;
                break;
            }
            if (code >= 0 && code < 512) Latch(o->keys[code], o->keys_pressed[code], e.type == SDL_KEYDOWN);
            if (e.type == SDL_KEYDOWN) o->pressed_mod |= e.key.keysym.mod;
            break;
        }
        case SDL_TEXTINPUT:
            o->text += e.text.text;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) o->mouse_inside = false;
            break;
        default:
            break;
    }
}

// The item just drawn is kept under the key, for tests that point at it.
void KeepItemRect(const std::string& key) {
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ItemRects()[key] = {static_cast<int32_t>(min.x), static_cast<int32_t>(min.y), static_cast<int32_t>(max.x),
                        static_cast<int32_t>(max.y)};
}

// Mirrors the draw data top to bottom: its triangles and clip rectangles.
void FlipVertically(ImDrawData* data, float height) {
    for (int n = 0; n < data->CmdListsCount; ++n) {
        ImDrawList* list = data->CmdLists[n];
        for (ImDrawVert& v : list->VtxBuffer) v.pos.y = height - v.pos.y;
        for (ImDrawCmd& cmd : list->CmdBuffer) {
            const float top = cmd.ClipRect.y, bottom = cmd.ClipRect.w;
            cmd.ClipRect.y = height - bottom;
            cmd.ClipRect.w = height - top;
        }
    }
}

// The mouse in the pixels of the window's picture (window.h).
ImVec2 MouseInPicture(const overlay_t* o) {
    int32_t x = static_cast<int32_t>(std::floor(o->mouse_x)),
            y = static_cast<int32_t>(std::floor(o->mouse_y));
    if (o->window) detail::WindowToPicture(o->window, &x, &y);
    return ImVec2(static_cast<float>(x), static_cast<float>(y));
}

// Runs one ImGui frame of the overlay with `draw`, and renders it into the bound
// framebuffer (the device's back buffer, or the window's own) without disturbing
// the device's state.
void RenderFrame(overlay_t* o, const std::function<void()>& draw) {
    context_scope_t scope(o);
    ImGuiIO& io = ImGui::GetIO();
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // Into the device's back buffer the frame draws in the window's picture, which
    // stands fitted in the window: the mouse is taken into its pixels.
    const bool in_picture = framebuffer != 0 && o->window && o->window->picture_width > 0;
    int width = 0, height = 0;
    if (in_picture) {
        width = o->window->picture_width;
        height = o->window->picture_height;
    } else {
        SDL_GL_GetDrawableSize(o->native, &width, &height);
        if (width <= 0 || height <= 0) SDL_GetWindowSize(o->native, &width, &height);
    }
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    const uint64_t ticks = SDL_GetTicks64();
    io.DeltaTime =
        o->last_ticks ? std::max(0.001f, static_cast<float>(ticks - o->last_ticks) / 1000.0f) : 1.0f / 60.0f;
    o->last_ticks = ticks;
    io.MousePos = !o->mouse_inside ? ImVec2(-FLT_MAX, -FLT_MAX)
                  : in_picture     ? MouseInPicture(o)
                                   : ImVec2(o->mouse_x, o->mouse_y);
    o->drawn_x = o->mouse_x;
    o->drawn_y = o->mouse_y;
    o->drawn_inside = o->mouse_inside;
    for (int b = 0; b < 3; ++b) {
        io.MouseDown[b] = o->buttons[b] || o->pressed[b];
        o->pressed[b] = false;
    }
    io.MouseWheel = static_cast<float>(o->wheel);
    o->wheel = 0;
    for (int k = 0; k < 512; ++k) {
        io.KeysDown[k] = o->keys[k] || o->keys_pressed[k];
        o->keys_pressed[k] = false;
    }
    const int mod = SDL_GetModState() | o->pressed_mod;
    o->pressed_mod = 0;
    io.KeyCtrl = (mod & KMOD_CTRL) != 0;
    io.KeyShift = (mod & KMOD_SHIFT) != 0;
    io.KeyAlt = (mod & KMOD_ALT) != 0;
    if (!o->text.empty()) {
        io.AddInputCharactersUTF8(o->text.c_str());
        o->text.clear();
    }

    AddRequestedFonts();
    if (o->font_generation != g_font_generation) {
        ImGui_ImplOpenGL2_DestroyFontsTexture();  // NewFrame uploads the atlas again
        o->font_generation = g_font_generation;
        o->font_texture = nullptr;
    } else if (o->font_texture) {
        io.Fonts->SetTexID(o->font_texture);
    }
    ImGui_ImplOpenGL2_NewFrame();
    o->font_texture = io.Fonts->TexID;
    ImGui::NewFrame();
    draw();
    ImGui::Render();

    // The device keeps its own copy of the state it set: everything changed here is
    // put back, including what the fixed-function draw of ImGui cannot live with.
    GLint program = 0, active_texture = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active_texture);
    // The device's back buffer keeps its rows top first, the window's bottom first.
    if (framebuffer != 0) FlipVertically(ImGui::GetDrawData(), io.DisplaySize.y);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLint attribs = 0, units = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attribs);
    for (GLint i = 0; i < std::min(attribs, 16); ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    for (GLint i = std::min(units, 8) - 1; i >= 0; --i) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
    }
    glClientActiveTexture(GL_TEXTURE0);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    for (GLint i = std::min(units, 8) - 1; i >= 0; --i) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
    glActiveTexture(static_cast<GLenum>(active_texture));
    glUseProgram(static_cast<GLuint>(program));
    ++o->frames_drawn;
}

}  // namespace overlay_detail

using namespace overlay_detail;

// ---- attaching -------------------------------------------------------------------------------------

bool AttachOverlay(Window* window) {
    if (!window || Find(window)) return Find(window) != nullptr;
    auto* native = static_cast<SDL_Window*>(NativeWindow(window));
    if (!native || !SDL_GL_GetCurrentContext()) return false;
    Create(window, native);
    return true;
}

void DetachOverlay(Window* window) {
    if (overlay_t* o = Find(window)) Destroy(o);
}

namespace overlay_detail {

bool OverlayTakesEvent(const SDL_Event& e) {
    if (e.type != SDL_MOUSEMOTION && e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEBUTTONUP &&
        e.type != SDL_WINDOWEVENT)
        return false;
    const uint32_t id = EventWindowId(e);
    overlay_t* o = FindNative(id);
    if (!o) return false;
    const bool was_shown = o->bar_shown;
    Feed(o, e);
    // The game keeps its picture, and its mouse, unless the bar is showing under it.
    if (e.type == SDL_MOUSEMOTION && !was_shown && GetMenu(o->window) &&
        MouseInPicture(o).y <= BarHeight() + kBarRevealRows)
        InvalidateWindow(o->window);  // a paused game still shows the bar
    return (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && was_shown &&
           MouseInPicture(o).y <= BarHeight();
}

}  // namespace overlay_detail

// ---- drawing -------------------------------------------------------------------------------------------

bool DrawOverlay(Window* window) {
    overlay_t* o = Find(window);
    if (!o) return false;
    if (o->modal) {
        modal_ui_t* modal = o->modal;
        RenderFrame(o, [modal] { DrawModalChain(modal); });
        return true;
    }
    const bool wanted =
        GetMenu(window) && o->mouse_inside && MouseInPicture(o).y <= BarHeight() + kBarRevealRows;
    if (!wanted && !o->bar_shown && !o->panel) return false;
    RenderFrame(o, [o, wanted] {
        if (wanted || o->bar_shown) DrawIdleBar(o);
        if (o->panel) DrawListPanel(o);
    });
    return true;
}

// ---- for tests ------------------------------------------------------------------------------------------

bool OverlayItemRect(const std::string& key, Rect* out) {
    auto it = ItemRects().find(key);
    if (it == ItemRects().end()) return false;
    if (out) *out = it->second;
    return true;
}

OverlayFrameHook SetOverlayFrameHook(OverlayFrameHook hook) {
    OverlayFrameHook previous = std::move(FrameHook());
    FrameHook() = std::move(hook);
    return previous;
}

}  // namespace platform::window
