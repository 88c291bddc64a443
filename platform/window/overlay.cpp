#include "platform/window/overlay.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/imgui_impl_opengl2.h"
#include "platform/input/sdl_events.h"
#include "platform/os/debug_output.h"
#include "platform/os/loaded_libraries.h"
#include "platform/text/line_breaks.h"
#include "platform/window/dialog_page.h"
#include "platform/window/dialogs.h"
#include "platform/window/hosted_view.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay_faces.h"
#include "platform/window/window_internal.h"

namespace platform::window {

namespace overlay_local {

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

std::vector<std::unique_ptr<overlay_t>>& Overlays() {
    static std::vector<std::unique_ptr<overlay_t>> overlays;
    return overlays;
}

overlay_t* Find(Window* window) {
    for (auto& o : Overlays())
        if (window && o->window == window) return o.get();
    return nullptr;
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

bool g_wait_headless = false;

// Fonts of single controls, added to the shared atlas when first asked for. The atlas
// cannot change while a frame is built, so a new one is made before the next frame,
// and every overlay uploads the atlas again (its generation changed).
struct control_font_key_t {
    std::string file;
    int pixels = 0;
    auto operator<=>(const control_font_key_t&) const = default;
};
std::map<control_font_key_t, ImFont*> g_control_fonts;
std::vector<control_font_key_t> g_font_requests;
int g_font_generation = 0;

void OverlaySay(const std::string& text) {
    os::DebugOutput((text + "\n").c_str());
}

// Glyph ranges (pairs of first and last character, then 0) of ascending characters.
// The atlas keeps pointers to them, and it lives as long as the process: so do they.
const ImWchar* KeptRanges(const std::vector<char32_t>& characters) {
    static std::list<std::vector<ImWchar>> kept;
    std::vector<ImWchar>& ranges = kept.emplace_back();
    for (size_t i = 0; i < characters.size();) {
        size_t j = i;
        while (j + 1 < characters.size() && characters[j + 1] == characters[j] + 1) ++j;
        if (characters[j] <= 0xFFFF) {  // beyond what the atlas's characters hold
            ranges.push_back(static_cast<ImWchar>(characters[i]));
            ranges.push_back(static_cast<ImWchar>(characters[j]));
        }
        i = j + 1;
    }
    ranges.push_back(0);
    return ranges.data();
}

// Adds a font of the face in the file at the size with every character the game's
// texts can hold, the ones the face lacks merged in from faces that have them.
ImFont* AddFaceWithFallbacks(ImFontAtlas* atlas, const std::string& file, float pixels) {
    ImFont* font = nullptr;
    for (const face_part_t& part : OverlayFaces(file, 0, OverlayCharacters())) {
        ImFontConfig config;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.FontNo = part.index;
        config.MergeMode = font != nullptr;
        if (!config.MergeMode && part.file != file) return nullptr;  // the face itself cannot be read
        ImFont* added =
            atlas->AddFontFromFileTTF(part.file.c_str(), pixels, &config, KeptRanges(part.characters));
        if (!font) font = added;
        if (!font) return nullptr;
    }
    return font;
}

// One atlas for every overlay: its glyphs are rasterised once per process.
ImFontAtlas* SharedAtlas() {
    static ImFontAtlas* atlas = [] {
        auto* a = new ImFontAtlas();  // lives as long as the process: contexts keep pointers to it
        const std::string file = JapaneseFontFile();
        if (file.empty() || !AddFaceWithFallbacks(a, file, kFontPixels)) {
            OverlaySay("Overlay: no Japanese face found; the built-in face is used");
            a->AddFontDefault();
        }
        return a;
    }();
    return atlas;
}

// Adds the fonts asked for since the last frame (outside any frame).
void AddRequestedFonts() {
    ImFontAtlas* atlas = SharedAtlas();
    // A dialog opened from inside a frame draws while the atlas is in use: later.
    if (g_font_requests.empty() || atlas->Locked) return;
    for (const control_font_key_t& key : g_font_requests) {
        if (g_control_fonts.count(key)) continue;
        // A face that cannot be loaded is remembered as missing: the page's font stands in.
        g_control_fonts[key] = AddFaceWithFallbacks(atlas, key.file, static_cast<float>(key.pixels));
        if (!g_control_fonts[key]) OverlaySay("Overlay: the control font " + key.file + " cannot be loaded");
    }
    g_font_requests.clear();
    atlas->Build();
    ++g_font_generation;
}

// The control's own font, or null (the page's) until it has been added.
ImFont* ControlFont(const std::string& file, float size) {
    if (file.empty() || size <= 0.0f) return nullptr;
    const control_font_key_t key{file, std::max(6, static_cast<int>(size * kFontPixels / 12.0f))};
    const auto it = g_control_fonts.find(key);
    if (it != g_control_fonts.end()) return it->second;
    if (std::find(g_font_requests.begin(), g_font_requests.end(), key) == g_font_requests.end())
        g_font_requests.push_back(key);
    return nullptr;
}

struct context_scope_t {
    explicit context_scope_t(overlay_t* o) : previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(o->context);
    }
    ~context_scope_t() { ImGui::SetCurrentContext(previous); }
    ImGuiContext* previous;
};

overlay_t* Create(Window* window, SDL_Window* native) {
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
            if (input::IsPressWithAlt(e)) break;
            if (code >= 0 && code < 512) Latch(o->keys[code], o->keys_pressed[code], e.type == SDL_KEYDOWN);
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

// "&X" marks the access key of a label; ImGui shows none, so the marks go. A tab
// separates the key name, which becomes the shortcut column.
std::string WithoutAccessMarks(const std::string& label) {
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '&') {
            out += label[i];
        } else if (i + 1 < label.size() && label[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

bool KeyPressed(ImGuiKey_ key) {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

// The button Enter presses wears a frame of the highlight colour, as a dialog's
// default button does.
void PushEnterButtonLook() {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(120, 180, 255, 255));
}
void PopEnterButtonLook() {
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// Tab (Shift+Tab back) moves the keyboard's focus to the next of `count` places,
// round; -1 when Tab was not pressed.
int TabbedFocus(int at, int count) {
    if (count <= 0 || !KeyPressed(ImGuiKey_Tab)) return -1;
    const bool back = ImGui::GetIO().KeyShift;
    if (at < 0 || at >= count) return back ? count - 1 : 0;
    return (at + (back ? count - 1 : 1)) % count;
}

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
    int32_t x = static_cast<int32_t>(std::floor(o->mouse_x)), y = static_cast<int32_t>(std::floor(o->mouse_y));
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
    const SDL_Keymod mod = SDL_GetModState();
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

// The X server can say where the pointer is; without a display (the offscreen
// driver) the events are all there is.
bool PointerCanBeAsked() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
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
    while (SDL_PollEvent(&e)) {
        if (detail::NoteNativeEvent(e)) continue;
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
        if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && PointerCanBeAsked()) {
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
        if (!ui.done) SDL_Delay(15);
    }
    o->modal = outer;
}

// A dialog before its owner can draw: a small window of its own, with a context.
struct own_window_t {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Window* previous_window = nullptr;
    SDL_GLContext previous_context = nullptr;
    overlay_t* overlay = nullptr;

    bool Open(const std::string& title, uint32_t flags = 0, int x = SDL_WINDOWPOS_CENTERED,
              int y = SDL_WINDOWPOS_CENTERED) {
        previous_window = SDL_GL_GetCurrentWindow();
        previous_context = SDL_GL_GetCurrentContext();
        window =
            SDL_CreateWindow(title.c_str(), x, y, 520, 220, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | flags);
        if (!window) return false;
        detail::WatchNative(window);
        context = SDL_GL_CreateContext(window);
        for (const char* gl : {"_dri.so", "libEGL_", "libGLX_", "libgallium", "libLLVM"})
            platform::os::KeepLibrariesLoadedUnderLeakCheck(gl);
        if (!context) return false;
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(1);
        overlay = Create(nullptr, window);
        return true;
    }
    SDL_Rect Room() {
        SDL_PumpEvents();
        return detail::ClientRoom(window);
    }
    // Takes the size, or as much of it as the room holds, and stands centred in it.
    void Fit(int width, int height) {
        const SDL_Rect room = Room();
        const int w = std::max(1, std::min(width, room.w)), h = std::max(1, std::min(height, room.h));
        SDL_SetWindowSize(window, w, h);
        SDL_SetWindowPosition(window, room.x + (room.w - w) / 2, room.y + (room.h - h) / 2);
        fitted = {room.x, room.y, width, height};
    }
    // Fits again when the size asked for or the room changed (the frame came).
    void Refit(int width, int height) {
        const SDL_Rect room = Room();
        if (fitted.x != room.x || fitted.y != room.y || fitted.w != width || fitted.h != height)
            Fit(width, height);
    }
    SDL_Rect fitted{-1, -1, 0, 0};  // the room's corner and the size of the last fit
    ~own_window_t() {
        if (overlay) Destroy(overlay);
        if (context) SDL_GL_DeleteContext(context);
        if (window) {
            detail::ForgetNative(window);
            SDL_DestroyWindow(window);
        }
        if (previous_context) SDL_GL_MakeCurrent(previous_window, previous_context);
    }
};

// The text broken into lines that fit `width` pixels in the current font: at a space
// between words, between any two Japanese characters, but not before a closing mark
// nor after an opening one (platform/text/line_breaks.h); a word longer than a line is cut where it must.
std::string WrapToWidth(const std::string& text, float width) {
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const auto wide = [&](size_t from, size_t to) {
        return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data() + from, text.data() + to).x;
    };
    std::string out;
    size_t line = 0;  // where the current line starts
    size_t brk = 0;   // the last place the line may break (0: none yet)
    char32_t previous = 0;
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const size_t next = std::min(text.size(), at + n);
        char32_t ch = n == 1 ? lead : lead & (0x3F >> (n - 1));
        for (size_t i = at + 1; i < next; ++i) ch = (ch << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (ch == U'\n') {
            out.append(text, line, next - line);
            line = next;
            brk = 0;
            previous = 0;
            at = next;
            continue;
        }
        const bool word = previous < 0x80 && ch < 0x80 && previous != U' ' && ch != U' ';
        if (at > line && !word && ch != U' ' && !platform::text::IsClosingMark(ch) &&
            !platform::text::IsOpeningMark(previous)) brk = at;
        if (at > line && ch != U' ' && wide(line, next) > width) {
            const size_t cut = brk > line ? brk : at;
            size_t end = cut;
            while (end > line && text[end - 1] == ' ') --end;
            out.append(text, line, end - line);
            out += '\n';
            line = cut;
            while (line < text.size() && text[line] == ' ') ++line;
            brk = 0;
        }
        previous = ch;
        at = next;
    }
    out.append(text, line, std::string::npos);
    return out;
}

// Keeps an edit text to its limit in characters.
int LimitCharacters(ImGuiInputTextCallbackData* data) {
    const auto* request = static_cast<const DialogRequest*>(data->UserData);
    if (request->edit_limit <= 0) return 0;
    int count = 0;
    for (int i = 0; i < data->BufTextLen; ++i)
        if ((static_cast<unsigned char>(data->Buf[i]) & 0xC0) != 0x80) ++count;
    return count >= request->edit_limit ? 1 : 0;
}

// Where a dialog stands. Over its owner's picture it is a box centred in the window;
// in a window of its own it is the whole window, which RunDialogInWindow sizes to
// `wanted`, the box as the screen's free area (`room`) holds it.
struct dialog_place_t {
    bool own_window = false;
    ImVec2 room;
    ImVec2 wanted;  // out
};

// A dialog's box in the room it may take: its text broken into lines no wider than
// most of the room; the buttons in rows, as many a row as the room's width holds; the
// text scrolling in the height the buttons leave when it needs more, so that every
// button stays inside the room.
struct dialog_layout_t {
    std::string text;
    ImVec2 text_size;
    float text_height = 0.0f;      // below text_size.y: the text scrolls
    std::vector<size_t> row_ends;  // one past each row's last button
    ImVec2 box;
};

float ButtonWidth(const std::string& label) {
    return ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

dialog_layout_t LayoutDialog(const DialogRequest& request, ImVec2 room, bool own_window) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 pad = style.WindowPadding;
    const float inner = std::max(1.0f, room.x - pad.x * 2.0f);
    const float spacing = style.ItemSpacing.y, frame = ImGui::GetFrameHeight();
    dialog_layout_t l;
    // Over a picture the box leaves most of it in sight; a window of its own is the box,
    // its caption on the window's frame.
    const float wrap = std::min(own_window ? inner : room.x * 0.8f - pad.x, 560.0f - pad.x);
    const auto break_text = [&](float width) {
        l.text = WrapToWidth(request.text, std::max(1.0f, width));
        l.text_size = ImGui::CalcTextSize(l.text.c_str());
    };
    break_text(wrap);
    float buttons = 0.0f, row = 0.0f;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        const float w = ButtonWidth(WithoutAccessMarks(request.buttons[i].label));
        if (i > 0 && row + style.ItemSpacing.x + w > inner) {
            l.row_ends.push_back(i);
            row = 0.0f;
        }
        row += (row > 0.0f ? style.ItemSpacing.x : 0.0f) + w;
        buttons = std::max(buttons, row);
    }
    l.row_ends.push_back(request.buttons.size());
    const float edit = request.edit ? std::min(room.x * 0.6f, 420.0f) : 0.0f;
    const auto rows = static_cast<float>(l.row_ends.size());
    // The text, the edit, a spacing and the rows of buttons, each after its spacing.
    const float below =
        spacing + (request.edit ? frame + spacing : 0.0f) + spacing + rows * frame + (rows - 1.0f) * spacing;
    const float chrome = (own_window ? 0.0f : ImGui::GetFrameHeight()) + pad.y * 2.0f;
    l.text_height = l.text_size.y;
    float text_width = l.text_size.x;
    if (chrome + l.text_height + below > room.y) {
        // The lines leave room for the scroll bar beside them.
        break_text(std::min(wrap, inner - style.ScrollbarSize));
        l.text_height = std::max(ImGui::GetTextLineHeight(), room.y - chrome - below);
        text_width = l.text_size.x + style.ScrollbarSize;
    }
    const float width = std::max({text_width, buttons, edit});
    l.box = ImVec2(std::ceil(width + pad.x * 2.0f), std::ceil(chrome + l.text_height + below));
    return l;
}

// `focus` is the button that has the keyboard (Enter and the space bar press it):
// the default one at first, then where Tab or the arrow keys moved it.
void DrawDialog(DialogRequest& request, std::vector<char>& buffer, bool first, int* focus, int* answer,
                dialog_place_t& place) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    dialog_layout_t layout;
    if (place.own_window) {
        place.wanted = LayoutDialog(request, place.room, true).box;
        layout = LayoutDialog(request, size, true);
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        flags |= ImGuiWindowFlags_NoTitleBar;
    } else {
        const ImVec2 margin(style.DisplaySafeAreaPadding.x * 2.0f, style.DisplaySafeAreaPadding.y * 2.0f);
        layout = LayoutDialog(request, ImVec2(size.x - margin.x, size.y - margin.y), false);
        ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        flags |= ImGuiWindowFlags_AlwaysAutoResize;
    }
    const std::string caption = (request.caption.empty() ? std::string(" ") : request.caption) + "##dialog";
    // A click beside the box (on the page it stands over) leaves it the active one.
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow)) ImGui::SetNextWindowFocus();
    if (place.own_window) ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin(caption.c_str(), nullptr, flags);
    if (place.own_window) ImGui::PopStyleVar();
    if (layout.text_height < layout.text_size.y) {
        ImGui::BeginChild("##text", ImVec2(layout.text_size.x + style.ScrollbarSize, layout.text_height));
        ImGui::TextUnformatted(layout.text.c_str());
        ImGui::EndChild();
    } else {
        ImGui::TextUnformatted(layout.text.c_str());
    }
    KeepItemRect("text");
    bool entered = false;
    if (request.edit) {
        if (first) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(std::min(size.x * 0.6f, 420.0f));
        entered =
            ImGui::InputText("##edit", buffer.data(), buffer.size(),
                             ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCharFilter,
                             LimitCharacters, &request);
        KeepItemRect("edit");
    }
    ImGui::Spacing();
    const int count = static_cast<int>(request.buttons.size());
    size_t row = 0;
    for (int i = 0; i < count; ++i) {
        const DialogButton& b = request.buttons[static_cast<size_t>(i)];
        if (static_cast<size_t>(i) == layout.row_ends[row])
            ++row;
        else if (i > 0)
            ImGui::SameLine();
        const std::string label = WithoutAccessMarks(b.label) + "##" + std::to_string(b.result);
        if (i == *focus) PushEnterButtonLook();
        if (ImGui::Button(label.c_str())) *answer = b.result;
        if (i == *focus) PopEnterButtonLook();
        KeepItemRect("button:" + std::to_string(b.result));
    }
    ImGui::End();
    if (*answer) return;
    // An edit being typed in keeps its keys.
    const bool typing = ImGui::IsAnyItemActive();
    const bool has_focus = *focus >= 0 && *focus < count;
    if (!typing) {
        if (const int tabbed = TabbedFocus(*focus, count); tabbed >= 0) *focus = tabbed;
        if (count > 0 && KeyPressed(ImGuiKey_LeftArrow)) *focus = has_focus ? std::max(0, *focus - 1) : 0;
        if (count > 0 && KeyPressed(ImGuiKey_RightArrow))
            *focus = has_focus ? std::min(count - 1, *focus + 1) : count - 1;
        if (has_focus && KeyPressed(ImGuiKey_Space))
            *answer = request.buttons[static_cast<size_t>(*focus)].result;
    }
    const bool enter = entered || KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter);
    if (enter)
        *answer = has_focus ? request.buttons[static_cast<size_t>(*focus)].result : request.default_result;
    if (*answer) return;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        *answer = request.cancel_result ? request.cancel_result : UnattendedAnswer(request);
}

}  // namespace overlay_local

using namespace overlay_local;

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

bool HasOverlay(Window* window) {
    return Find(window) != nullptr;
}

bool OverlayDrawsCharacter(char32_t c) {
    ImFontAtlas* atlas = SharedAtlas();
    if (!atlas->IsBuilt() && !atlas->Locked) atlas->Build();
    return c <= 0xFFFF && !atlas->Fonts.empty() &&
           atlas->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

namespace detail {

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

}  // namespace detail

// ---- drawing -------------------------------------------------------------------------------------------

void DrawOverlay(Window* window) {
    overlay_t* o = Find(window);
    if (!o) return;
    if (o->modal) {
        modal_ui_t* modal = o->modal;
        RenderFrame(o, [modal] { DrawModalChain(modal); });
        return;
    }
    const bool wanted =
        GetMenu(window) && o->mouse_inside && MouseInPicture(o).y <= BarHeight() + kBarRevealRows;
    if (!wanted && !o->bar_shown && !o->panel) return;
    RenderFrame(o, [o, wanted] {
        if (wanted || o->bar_shown) DrawIdleBar(o);
        if (o->panel) DrawListPanel(o);
    });
}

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
    ui.draw = [&] {
        draw(loop);
        ++loop.frame;
        ui.done = loop.done || loop.chosen != 0;
    };
    SendMessage(window, kWmEnterMenuLoop, popup, 0);
    RunModal(o, ui);
    SendMessage(window, kWmExitMenuLoop, popup, 0);
    if (loop.chosen) PostMessage(window, kWmCommand, loop.chosen, 0);
    return loop.chosen;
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
    int frame = 0, shown_w = 0, shown_h = 0;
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
            }
        }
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

int RunDialogInWindow(DialogRequest& request) {
    // A hidden owner shows nothing: the question stands in a window of its own.
    overlay_t* o = IsVisible(request.owner) ? Find(request.owner) : nullptr;
    std::unique_ptr<own_window_t> own;
    if (!o) {
        own = std::make_unique<own_window_t>();
        if (!own->Open(request.caption)) {
            OverlaySay(std::string("Dialog: no window can show it: ") + SDL_GetError());
            return UnattendedAnswer(request);
        }
        o = own->overlay;
    }
    // Room for the limit in UTF-8 (four bytes a character at most); no limit, or a
    // limit beyond any name, still ends at a generous line.
    constexpr size_t kLongestEdit = 1024;
    const size_t characters = request.edit_limit > 0
                                  ? std::min(static_cast<size_t>(request.edit_limit), kLongestEdit)
                                  : kLongestEdit;
    const size_t capacity = std::max(characters * 4 + 1, request.edit_text.size() + 1);
    std::vector<char> buffer(capacity, '\0');
    std::copy(request.edit_text.begin(), request.edit_text.end(), buffer.begin());
    int answer = 0;
    bool first = true;
    int focus = -1;
    for (size_t i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i].result == request.default_result) focus = static_cast<int>(i);
    dialog_place_t place;
    place.own_window = own != nullptr;
    modal_ui_t ui;
    ui.cancel = [&] {
        answer = request.cancel_result ? request.cancel_result : UnattendedAnswer(request);
        ui.done = true;
    };
    ui.draw = [&] {
        if (own) {
            const SDL_Rect room = own->Room();
            place.room = ImVec2(static_cast<float>(room.w), static_cast<float>(room.h));
        }
        DrawDialog(request, buffer, first, &focus, &answer, place);
        first = false;
        if (answer) ui.done = true;
    };
    // A window of its own takes the box's size, within the screen it stands on.
    if (own)
        ui.after_frame = [&] {
            if (place.wanted.x >= 1.0f)
                own->Refit(static_cast<int>(place.wanted.x), static_cast<int>(place.wanted.y));
        };
    RunModal(o, ui);
    if (request.edit) request.edit_text = buffer.data();
    return answer;
}

// ---- settings pages ----------------------------------------------------------------------------------

namespace overlay_page_local {

// Focus places besides the controls' ids: none, and the page's close button.
constexpr int kNoFocus = std::numeric_limits<int>::min(), kCloseFocus = kNoFocus + 1;

// Help balloons of the pages: on, and the rest before one shows.
bool g_balloons_enabled = true;
int g_balloon_delay_ms = 500;

// What a page's frames share.
struct page_ui_t {
    DialogPage* page = nullptr;
    const PageEvents* events = nullptr;
    const PageTabs* tabs = nullptr;
    std::map<int, std::vector<char>> edits;  // the edit fields' buffers by control
    struct texture_t {
        GLuint name = 0;
        uint64_t version = 0;
    };
    std::map<int, texture_t> pictures;  // the pictures' textures by control
    bool first = true;
    bool closed = false;
    int tab = -1;
    bool caret_to_end = false;  // the text box's caret is still to be put at the end
    int hovered = 0;            // the control the mouse rests on, and for how long
    float hovered_for = 0.0f;
    // The controls that changed in this frame, told to the page once it is drawn.
    std::vector<int> changed;
    bool inert = false;      // drawn under a question: no input, no keys
    bool was_inert = false;  // so the page takes the focus back once the question goes
    // The control that has the keyboard (a button or a check box, or the close
    // button), and those that can take it, in the order drawn last.
    int focus = kNoFocus;
    std::vector<int> focusable;
    int enter_target = kNoFocus;
    // The hosted areas drawn in this frame, in the window's pixels.
    std::map<int, Rect> hosted_areas;
};

// A page's handler may open a question box, whose loop draws frames of its own: it
// hears of its controls only after the frame that saw them ends.
void Notify(page_ui_t& ui, int id) {
    ui.changed.push_back(id);
}

void TellChanges(page_ui_t& ui) {
    std::vector<int> changed;
    changed.swap(ui.changed);
    for (int id : changed)
        if (ui.events->command) ui.events->command(*ui.page, id);
}

void HelpBalloon(page_ui_t& ui, int id, const PageControl& c) {
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    if (ui.hovered != id) {
        ui.hovered = id;
        ui.hovered_for = 0.0f;
    }
    ui.hovered_for += ImGui::GetIO().DeltaTime;
    if (g_balloons_enabled && c.has_help && !c.help.empty() &&
        ui.hovered_for * 1000.0f >= static_cast<float>(g_balloon_delay_ms))
        ImGui::SetTooltip("%s", c.help.c_str());
}

void DrawEdit(page_ui_t& ui, int id, PageControl& c) {
    std::vector<char>& buffer = ui.edits[id];
    const size_t capacity =
        std::max<size_t>(c.limit > 0 ? static_cast<size_t>(c.limit) * 4 + 1 : 256, c.text.size() + 1);
    if (buffer.size() != capacity || std::string(buffer.data()) != c.text) {
        buffer.assign(capacity, '\0');
        std::copy(c.text.begin(), c.text.end(), buffer.begin());
    }
    ImGui::SetNextItemWidth(c.limit > 0 && c.limit <= 5 ? 56.0f : 200.0f);
    const ImGuiInputTextFlags flags = c.password ? ImGuiInputTextFlags_Password : 0;
    if (ImGui::InputText(c.label.empty() ? "##edit" : c.label.c_str(), buffer.data(), buffer.size(), flags)) {
        c.text = buffer.data();
        Notify(ui, id);
    }
}

// The text box grows its text as the person types; when it first takes the keyboard
// its caret goes to the end of the text.
struct text_box_edit_t {
    std::string* text = nullptr;
    bool* caret_to_end = nullptr;
};

int EditTextBox(ImGuiInputTextCallbackData* data) {
    auto* edit = static_cast<text_box_edit_t*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        edit->text->resize(static_cast<size_t>(data->BufTextLen));
        data->Buf = edit->text->data();
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways && *edit->caret_to_end) {
        data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
        *edit->caret_to_end = false;
    }
    return 0;
}

// A multi-line edit over the rest of the page, drawn as paper; it takes the keyboard
// when it opens. Escape closes the page and must not reach the edit, which would put
// back the text it had when it took the keyboard.
void DrawTextBox(page_ui_t& ui, int id, PageControl& c) {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        ImGui::Dummy(ImGui::GetContentRegionAvail());
        return;
    }
    if (ui.first) {
        ImGui::SetKeyboardFocusHere();
        ui.caret_to_end = true;
    }
    const std::string before = c.text;
    text_box_edit_t edit{&c.text, &ui.caret_to_end};
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(255, 255, 255, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 255));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, IM_COL32(51, 153, 255, 160));
    ImGui::InputTextMultiline("##text", c.text.data(), c.text.capacity() + 1, ImVec2(-1.0f, -1.0f),
                              ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways |
                                  ImGuiInputTextFlags_AllowTabInput,
                              EditTextBox, &edit);
    ImGui::PopStyleColor(3);
    if (c.text != before) Notify(ui, id);
}

// A split button's arrow and the menu of its entries.
void DrawSplitMenu(page_ui_t& ui, int id, PageControl& c) {
    ImGui::SameLine(0.0f, 1.0f);
    if (ImGui::ArrowButton("##split", ImGuiDir_Down)) ImGui::OpenPopup("##split_menu");
    if (!ImGui::BeginPopup("##split_menu")) return;
    for (size_t i = 0; i < c.entries.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(c.entries[i].c_str())) {
            c.selection = static_cast<int>(i);
            Notify(ui, id);
        }
        ImGui::PopID();
    }
    ImGui::EndPopup();
}

// The picture's pixels in a texture of its own, uploaded again when they changed.
void DrawPicture(page_ui_t& ui, int id, const PageControl& c) {
    if (c.picture_width == 0 || c.picture_height == 0 ||
        c.pixels.size() < size_t{c.picture_width} * c.picture_height)
        return;
    page_ui_t::texture_t& t = ui.pictures[id];
    if (t.name == 0 || t.version != c.version) {
        // The device layer keeps its own record of the bound texture: put it back.
        GLint bound = 0, row_length = 0, alignment = 4;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        if (t.name == 0) glGenTextures(1, &t.name);
        glBindTexture(GL_TEXTURE_2D, t.name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(c.picture_width),
                     static_cast<GLsizei>(c.picture_height), 0, GL_BGRA, GL_UNSIGNED_BYTE, c.pixels.data());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        t.version = c.version;
    }
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.name)),
                 ImVec2(static_cast<float>(c.picture_width), static_cast<float>(c.picture_height)));
}

void DrawControlItself(page_ui_t& ui, int id, PageControl& c);
void PressFocus(page_ui_t& ui, int id);

// The rest of the page, left to the child window that the loop places over it after
// the frame. Under a question the child goes, or it would cover the question's box.
void DrawHostedArea(page_ui_t& ui, int id, PageControl& c) {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImGui::Dummy(ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f)));
    if (!c.hosted) return;
    if (ui.inert) {
        c.hosted->Hide();
        return;
    }
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ui.hosted_areas[id] = Rect{static_cast<int32_t>(min.x), static_cast<int32_t>(min.y),
                               static_cast<int32_t>(max.x), static_cast<int32_t>(max.y)};
    // A click anywhere the page's window hears it is a click outside the child.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) c.hosted->Blur();
    switch (c.hosted->TakePageKey()) {
        case kVkEscape:
            ui.closed = true;
            break;
        case kVkReturn:
            if (ui.enter_target != kNoFocus) PressFocus(ui, ui.enter_target);
            break;
        default:
            break;
    }
}

// After each frame: the hosted children stand over their areas (or go when their
// area was not drawn) and their engines run what they have ready.
void PlaceHostedViews(page_ui_t& ui, SDL_Window* native, bool closing) {
    for (int id : ui.page->order()) {
        PageControl* c = ui.page->find(id);
        if (!c || c->kind != ControlKind::hosted || !c->hosted) continue;
        const auto area = ui.hosted_areas.find(id);
        if (closing || c->hidden || area == ui.hosted_areas.end())
            c->hosted->Hide();
        else
            c->hosted->Place(native, area->second);
        c->hosted->RunEvents();
    }
}

void DrawControl(page_ui_t& ui, int id, PageControl& c) {
    if (c.space_before > 0.0f) ImGui::Dummy(ImVec2(0.0f, c.space_before));
    ImFont* font = ControlFont(c.font_file, c.font_size);
    if (font) ImGui::PushFont(font);
    DrawControlItself(ui, id, c);
    if (font) ImGui::PopFont();
    KeepItemRect("page:" + std::to_string(id));
    HelpBalloon(ui, id, c);
}

void DrawControlItself(page_ui_t& ui, int id, PageControl& c) {
    const std::string label = WithoutAccessMarks(c.label);
    switch (c.kind) {
        case ControlKind::check_box: {
            bool v = c.checked;
            if (ImGui::Checkbox(label.c_str(), &v)) {
                c.checked = v;
                Notify(ui, id);
            }
            break;
        }
        case ControlKind::button:
            if (ImGui::Button(label.empty() ? " " : label.c_str())) {
                c.selection = -1;
                Notify(ui, id);
            }
            if (!c.entries.empty()) DrawSplitMenu(ui, id, c);
            break;
        case ControlKind::up_down:
            for (const bool up : {true, false}) {
                ImGui::SameLine(0.0f, up ? -1.0f : 1.0f);
                if (ImGui::ArrowButton(up ? "##up" : "##down", up ? ImGuiDir_Up : ImGuiDir_Down))
                    if (const int edit = ui.page->StepUpDown(id, up)) Notify(ui, edit);
            }
            break;
        case ControlKind::picture:
            DrawPicture(ui, id, c);
            break;
        case ControlKind::drop_down: {
            const char* shown = c.selection >= 0 && static_cast<size_t>(c.selection) < c.entries.size()
                                    ? c.entries[static_cast<size_t>(c.selection)].c_str()
                                    : "";
            ImGui::SetNextItemWidth(340.0f);
            if (ImGui::BeginCombo(label.empty() ? "##list" : label.c_str(), shown)) {
                for (size_t i = 0; i < c.entries.size(); ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    if (ImGui::Selectable(c.entries[i].c_str(), static_cast<int>(i) == c.selection)) {
                        c.selection = static_cast<int>(i);
                        Notify(ui, id);
                    }
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
            break;
        }
        case ControlKind::slider: {
            int v = c.value;
            ImGui::SetNextItemWidth(260.0f);
            const bool changed =
                ImGui::SliderInt(label.empty() ? "##slider" : label.c_str(), &v, c.min_value, c.max_value);
            if (changed) {
                c.value = v;
                c.scroll_code = ImGui::IsItemActive() ? kScrollThumbTrack : kScrollOther;
                Notify(ui, id);
            }
            if (ImGui::IsItemDeactivated()) {
                c.scroll_code = kScrollThumbPosition;
                Notify(ui, id);
            }
            break;
        }
        case ControlKind::edit:
            DrawEdit(ui, id, c);
            break;
        case ControlKind::text_box:
            DrawTextBox(ui, id, c);
            break;
        case ControlKind::progress: {
            const float span = static_cast<float>(c.max_value - c.min_value);
            const float filled = span > 0.0f ? static_cast<float>(c.value - c.min_value) / span : 0.0f;
            ImGui::ProgressBar(std::clamp(filled, 0.0f, 1.0f), ImVec2(-1.0f, 0.0f), "");
            break;
        }
        case ControlKind::label:
            // Kept within the page: a long text goes on over as many lines as it needs.
            ImGui::TextUnformatted(WrapToWidth(c.text, ImGui::GetContentRegionAvail().x).c_str());
            break;
        case ControlKind::hosted:
            DrawHostedArea(ui, id, c);
            break;
        case ControlKind::group:
            ImGui::Spacing();
            ImGui::Separator();
            if (!label.empty()) ImGui::TextUnformatted(label.c_str());
            break;
    }
}

void DrawTabs(page_ui_t& ui) {
    if (!ui.tabs || ui.tabs->labels.empty() || !ImGui::BeginTabBar("##tabs")) return;
    for (size_t i = 0; i < ui.tabs->labels.size(); ++i) {
        const int index = static_cast<int>(i);
        const ImGuiTabItemFlags flags =
            ui.first && index == ui.tabs->selected ? ImGuiTabItemFlags_SetSelected : 0;
        if (ImGui::BeginTabItem(ui.tabs->labels[i].c_str(), nullptr, flags)) {
            if (!ui.first && index != ui.tabs->selected) ui.tab = index;
            ImGui::EndTabItem();
        }
        KeepItemRect("tab:" + std::to_string(index));
    }
    ImGui::EndTabBar();
}

// The page's menu bar; a chosen item is reported as a command.
void DrawPageMenuBar(page_ui_t& ui) {
    Menu* bar = ui.page->menu_bar();
    if (!bar || !ImGui::BeginMenuBar()) return;
    std::vector<Menu*> open_now;
    if (const uint32_t chosen = DrawMenuItems(nullptr, bar, open_now)) Notify(ui, static_cast<int>(chosen));
    ImGui::EndMenuBar();
}

bool Pressable(const DialogPage& page, int id, ControlKind kind) {
    const PageControl* c = page.find(id);
    return c && c->kind == kind && !c->hidden && c->enabled;
}

// The button Enter presses: the focused one, else the page's default.
int EnterTarget(const page_ui_t& ui) {
    const DialogPage& page = *ui.page;
    if (ui.focus == kCloseFocus && page.close_button()) return kCloseFocus;
    if (ui.focus != kNoFocus && Pressable(page, ui.focus, ControlKind::button)) return ui.focus;
    if (page.default_button() != 0 && Pressable(page, page.default_button(), ControlKind::button))
        return page.default_button();
    return page.close_button() ? kCloseFocus : kNoFocus;
}

// What a click on the place does, from the keyboard.
void PressFocus(page_ui_t& ui, int id) {
    if (id == kCloseFocus) {
        ui.closed = true;
    } else if (PageControl* c = ui.page->find(id); c && Pressable(*ui.page, id, ControlKind::button)) {
        c->selection = -1;
        Notify(ui, id);
    } else if (c && Pressable(*ui.page, id, ControlKind::check_box)) {
        c->checked = !c->checked;
        Notify(ui, id);
    }
}

// Tab, the space bar and Enter, unless an edit or an open list has the keys.
void PageKeys(page_ui_t& ui, int enter_target) {
    if (ImGui::IsAnyItemActive() || AnyPopupOpen()) return;
    const std::vector<int>& order = ui.focusable;
    const auto at = std::find(order.begin(), order.end(), ui.focus);
    const int index = at == order.end() ? -1 : static_cast<int>(at - order.begin());
    if (const int tabbed = TabbedFocus(index, static_cast<int>(order.size())); tabbed >= 0)
        ui.focus = order[static_cast<size_t>(tabbed)];
    else if (index >= 0 && KeyPressed(ImGuiKey_Space))
        PressFocus(ui, ui.focus);
    else if (enter_target != kNoFocus && (KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter)))
        PressFocus(ui, enter_target);
}

void DrawPage(page_ui_t& ui) {
    if (ui.events->tick) ui.events->tick(*ui.page);
    const int enter_target = EnterTarget(ui);
    ui.enter_target = enter_target;
    ui.focusable.clear();
    ui.hosted_areas.clear();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const bool fills = ui.page->fills_window();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    if (ui.page->menu_bar()) flags |= ImGuiWindowFlags_MenuBar;
    if (ui.inert) flags |= ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (fills) {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        flags |= ImGuiWindowFlags_NoTitleBar;
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    } else {
        ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(std::min(size.x, 680.0f), std::min(size.y, 600.0f)),
                                 ImGuiCond_Always);
    }
    const std::string caption =
        (ui.tabs && !ui.tabs->caption.empty() ? ui.tabs->caption : std::string(" ")) + "##page";
    if (ui.was_inert && !ui.inert) ImGui::SetNextWindowFocus();
    ui.was_inert = ui.inert;
    ImGui::Begin(caption.c_str(), nullptr, flags);
    if (fills) ImGui::PopStyleVar();
    DrawPageMenuBar(ui);
    DrawTabs(ui);
    const bool close_button = ui.page->close_button();
    const float close_row =
        close_button ? ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y : 0.0f;
    ImGui::BeginChild("##controls", ImVec2(0.0f, -close_row), false,
                      ui.inert ? ImGuiWindowFlags_NoInputs : 0);
    for (int id : ui.page->order()) {
        PageControl* c = ui.page->find(id);
        if (c == nullptr || c->hidden) continue;
        ImGui::PushID(id);
        if (c->same_line) ImGui::SameLine();
        ImGui::BeginDisabled(!c->enabled);
        if (id == enter_target) PushEnterButtonLook();
        DrawControl(ui, id, *c);
        if (id == enter_target) PopEnterButtonLook();
        if (c->enabled && (c->kind == ControlKind::button || c->kind == ControlKind::check_box)) {
            ui.focusable.push_back(id);
            // A focused check box is outlined; a focused button is the one Enter presses.
            if (id == ui.focus && c->kind == ControlKind::check_box) {
                const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
                ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 2.0f, min.y - 2.0f),
                                                    ImVec2(max.x + 2.0f, max.y + 2.0f),
                                                    IM_COL32(120, 180, 255, 255));
            }
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (close_button) {
        if (enter_target == kCloseFocus) PushEnterButtonLook();
        if (ImGui::Button("閉じる##close")) ui.closed = true;
        if (enter_target == kCloseFocus) PopEnterButtonLook();
        KeepItemRect("button:close");
        ui.focusable.push_back(kCloseFocus);
    }
    ImGui::End();
    if (ui.inert) return;
    PageKeys(ui, enter_target);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ui.closed = true;
    // Function keys act as the page's accelerators.
    for (const auto& [key, command] : ui.page->key_commands())
        if (key >= kVkF1 && key < kVkF1 + 12 &&
            ImGui::IsKeyPressed(static_cast<int>(SDL_SCANCODE_F1) + (key - kVkF1), false))
            Notify(ui, command);
    ui.first = false;
}

}  // namespace overlay_page_local

void SetPageBalloons(bool enabled, int delay_ms) {
    overlay_page_local::g_balloons_enabled = enabled;
    overlay_page_local::g_balloon_delay_ms = std::max(0, delay_ms);
}

namespace {
// The window that pages without an owner share while a SharedPageWindow lives.
struct shared_page_window_t {
    int users = 0;
    std::unique_ptr<own_window_t> window;
};
shared_page_window_t& SharedPage() {
    static shared_page_window_t shared;
    return shared;
}
}  // namespace

SharedPageWindow::SharedPageWindow() {
    ++SharedPage().users;
}

SharedPageWindow::~SharedPageWindow() {
    if (--SharedPage().users == 0) SharedPage().window.reset();
}

int RunPageInWindow(DialogPage& page, const PageEvents& events, Window* owner, const PageTabs* tabs) {
    overlay_t* o = Find(owner);
    std::unique_ptr<own_window_t> own;
    if (!o) {
        shared_page_window_t& shared = SharedPage();
        own_window_t* window = shared.users > 0 ? shared.window.get() : nullptr;
        if (!window) {
            own = std::make_unique<own_window_t>();
            if (!own->Open(tabs ? tabs->caption : std::string(" "))) {
                OverlaySay(std::string("Page: no window can show it: ") + SDL_GetError());
                return -1;
            }
            own->Fit(680, 600);
            window = own.get();
            if (shared.users > 0) shared.window = std::move(own);
        }
        o = window->overlay;
    }
    overlay_page_local::page_ui_t state;
    state.page = &page;
    state.events = &events;
    state.tabs = tabs;
    modal_ui_t ui;
    ui.cancel = [&] {
        state.closed = true;
        ui.done = true;
    };
    // A page ends when closed, asked to close (by a handler or its tick) or left for a tab.
    const auto settle = [&] {
        if (page.close_requested()) state.closed = true;
        if (state.closed || state.tab >= 0) ui.done = true;
    };
    ui.draw = [&] {
        overlay_page_local::DrawPage(state);
        settle();
    };
    ui.draw_behind = [&] {
        // Disabled as a whole, so nothing in it answers, but not dimmed.
        state.inert = true;
        ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
        ImGui::BeginDisabled(true);
        overlay_page_local::DrawPage(state);
        ImGui::EndDisabled();
        ImGui::PopStyleVar();
        state.inert = false;
    };
    bool shown = false;
    ui.after_frame = [&] {
        if (!shown && !ui.done) {
            shown = true;
            if (events.shown) events.shown(page);
        }
        overlay_page_local::PlaceHostedViews(state, o->native, false);
        overlay_page_local::TellChanges(state);
        settle();
    };
    RunModal(o, ui);
    overlay_page_local::PlaceHostedViews(state, o->native, true);
    for (auto& [id, texture] : state.pictures)
        if (texture.name != 0) glDeleteTextures(1, &texture.name);
    return state.closed ? -1 : state.tab;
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

void SetDialogsWaitHeadless(bool wait) {
    g_wait_headless = wait;
}

bool DialogsWaitHeadless() {
    if (g_wait_headless) return true;
    const char* env = std::getenv("QUENLOW_DIALOGS_WAIT");
    return env && std::strcmp(env, "1") == 0;
}

}  // namespace platform::window
