/*
 * Keeps the two message windows and the wait mark, and draws them over the scene.
 * PrepareMessageTextLayers redirects rendering into the current window's texture,
 * DrawMessageGlyphs writes each text there twice, as a dark mask in the upper half and as coloured
 * words in the lower, and FinishMessageTextLayers returns to the back buffer. DrawMessageWindows
 * then lays backgrounds, frames, buttons, faces and text planes over the scene. Showing and hiding
 * only change window states and start a fade, which MessageFadeFactor turns into the one factor
 * used for both windows.
 */
#include "scenario/windows/message_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/render_scopes.h"
#include "graphics/sprite.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/time_utils.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/message_page.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/face_picture.h"
#include "scenario/windows/window_buttons.h"

namespace quenlow::scenario {

namespace message_window_local {

namespace g = graphic;

// Window 0 stands on the bottom of the scene, window 1 near its top. A state of 2 is shown, 1 is
// hidden but to be brought back by ShowMessageWindow in two-window mode, and 0 is off.
MessageWindow g_windows[2];

// The mark needs both shown and typed before it is drawn. sprite_tested limits the search for its
// picture to one try until DestroyWaitMark.
struct wait_mark_t {
    bool shown = false;
    bool typed = false;
    bool sprite_tested = false;
    std::shared_ptr<ISprite> sprite;
};
wait_mark_t g_wait_mark;

// The back buffer's viewport and depth buffer while glyphs go into a text texture:
// a depth buffer smaller than the texture would clip its lower half.
bool g_drawing_glyphs = false;
d3d::Viewport g_saved_viewport;
std::shared_ptr<d3d::Surface> g_saved_depth;

// Both the value a fade starts from and the divisor in MessageFadeFactor, so a fresh fade begins
// at exactly 1.
constexpr double kFadeSeconds = 0.2;

bool DataFileExists(int id, const char* name) {
    const char* path = GetDataPathA(g_data_file_table, id, name);
    return path && FileExistsA(path, nullptr, nullptr) != 0;
}

// The frame's current frame may carry up to four anchor points (a point list of the
// frame's number, each value x and y as signed 16-bit design pixels): they replace
// the text points, scaled and offset by the window's origin.
void ApplyAnchorPoints(MessageWindow& w) {
    const ISprite& sprite = *w.frame_sprite;
    // Without a point list for this frame the defaults set by MakeFrame stay; a short list
    // replaces only the points it has.
    if (!sprite.data || sprite.frame >= sprite.data->point_lists.size()) return;
    const std::vector<uint32_t>& values = sprite.data->point_lists[sprite.frame].values;
    const double s = scene_screen.scale;
    for (size_t i = 0; i < values.size() && i < 4; ++i) {
        const auto px = static_cast<int16_t>(values[i] & 0xFFFFu);
        const auto py = static_cast<int16_t>(values[i] >> 16);
        // Points 1 and 2 place text inside the texture, so their x takes no window origin; points
        // 0 and 3 are client positions. At scale 1.5 with the base line at 720, the value
        // 0xFF9C0064 is (100, -100) and gives an offset of 150 and y = 570.
        w.text_points[i] = {static_cast<int32_t>(px * s) + (i == 1 || i == 2 ? 0 : w.origin_x),
                            static_cast<int32_t>(py * s) + w.base_line_y};
    }
}

// The window's origin, base line and text points at the layout's defaults.
void MakeFrame(int index) {
    MessageWindow& w = g_windows[index];
    const scene_screen_t& sc = scene_screen;
    const int32_t l = LineHeight(), s = LineSpacing();
    w.origin_x = sc.left;
    // The upper window's base line is set far enough down for its rows: with l = 28 and s = 40 it
    // lies 250 below the scene's top, the first text row at 70 and the name at 30.
    w.base_line_y = index == 0 ? sc.bottom : sc.top + 4 * s + s / 2 + 3 * l - l / 2;
    const int32_t block = 28 * l;
    // A block 28 line heights wide, centred, with the text point one line height inside it. For a
    // width of 1280 and l = 28 that is 276; DrawPageLine steps back by l for the indentation, to
    // 248.
    const int32_t x2 = (sc.width() - block) / 2 + l;
    const int32_t y2 = w.base_line_y - 4 * s - s / 2;
    w.text_points[2] = {x2, y2};
    w.text_points[1] = {x2 + 2 * l, y2 - s};
    w.text_points[0] = {sc.left + x2 + block, w.base_line_y - s};
    w.text_points[3] = {sc.left, w.base_line_y};
    // The frame picture: "message" when it exists, none for "*".
    const std::string name = w.frame_name.empty() ? "message" : w.frame_name;
    // Dropped first, so a rebuild whose picture is missing or switched off does not keep the old
    // frame.
    w.frame_sprite.reset();
    if (name[0] != '*' && DataFileExists(6, name.c_str())) {
        w.frame_sprite = ISprite::CreateFromFile(name.c_str(), 1);
        if (w.frame_sprite) {
            w.frame_sprite->SetAnimation("FRAME", 25, 0.0);
            w.frame_sprite->scale_x = w.frame_sprite->scale_y = static_cast<float>(sc.scale);
            w.frame_sprite->filter = sc.scale == 1.0 ? 1 : 2;
            w.frame_sprite->x = static_cast<float>(sc.left);
            w.frame_sprite->y = static_cast<float>(w.base_line_y);
            // Drawn with its window only (not over a battle or camp that covers the scene).
            w.frame_sprite->suspended = 1;
            // Must follow the defaults above, since it overwrites only the points the picture
            // carries.
            ApplyAnchorPoints(w);
        }
    }
    w.frame_made = true;
    // The buttons are tied to window 0's frame, and the call is made even when that window has no
    // frame picture.
    if (index == 0) CreateWindowButtons(w.frame_sprite);
}

// The window colour with its alpha scaled by (255 − int(x × 255)) / 255.
uint32_t FadedColour(uint32_t colour, double x) {
    // Needs x within 0 to 1, or the unsigned subtraction wraps. An alpha of 128 at x = 0.5 gives
    // keep = 128 and a result of 64.
    const uint32_t keep = 255u - static_cast<uint32_t>(x * 255.0);
    const uint32_t alpha = (colour >> 24) * keep / 255u;
    return (colour & 0xFFFFFFu) | (alpha << 24);
}

// The band: transparent 32 pixels above the message area, the window colour from the
// area's top down to the base line.
void DrawBand(const MessageWindow& w, uint32_t colour) {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    struct vertex_t {
        float x, y, z, rhw;
        uint32_t colour;
    };
    const scene_screen_t& sc = scene_screen;
    // The half pixel lines up pre-transformed vertices with Direct3D 9's pixel centres.
    const float left = static_cast<float>(sc.left) - 0.5f, right = static_cast<float>(sc.right) - 0.5f;
    const float top = static_cast<float>(MessageAreaTop(w)) - 0.5f;
    const float bottom = static_cast<float>(w.base_line_y) - 0.5f;
    // Same colour with no alpha, so the upper strip fades in opacity without changing hue.
    const uint32_t clear = colour & 0xFFFFFFu;
    const vertex_t v[6] = {
        {left, top - 32.0f, D3D_ScreenZ, 1.0f, clear}, {right, top - 32.0f, D3D_ScreenZ, 1.0f, clear},
        {left, top, D3D_ScreenZ, 1.0f, colour},        {right, top, D3D_ScreenZ, 1.0f, colour},
        {left, bottom, D3D_ScreenZ, 1.0f, colour},     {right, bottom, D3D_ScreenZ, 1.0f, colour}};
    device->SetTexture(0, nullptr);
    device->SetFVF(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
    // Six vertices make four triangles: two for the fading strip and two for the solid area.
    device->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, 4, v, sizeof(vertex_t));
}

// The background picture of the window (its own name, "MsgBack.png" when empty, none
// for "*"), loaded once.
D3DTexture* Background(MessageWindow& w) {
    if (!w.background_tried) {
        // Set before the attempt, so a missing or broken picture is not searched for again on each
        // frame. Only a fresh window record clears it.
        w.background_tried = true;
        const std::string name = w.background_name.empty() ? "MsgBack.png" : w.background_name;
        if (name[0] != '*' && DataFileExists(6, name.c_str())) {
            D3DTexture* t = nullptr;
            const char* path = GetDataPathA(g_data_file_table, 6, name.c_str());
            if (d3d::Succeeded(D3DTexture::NewFromFile(path, D3DTexture::kOptionPrivateCopy, 0,
                                                       d3d::Format::Unknown, d3d::Pool::Managed, &t)) &&
                t)
                w.background = TextureRef::Adopt(t);
            else if (t)
                t->Release();
        }
    }
    return w.background.get();
}

void DrawBackground(MessageWindow& w, double x) {
    const uint32_t colour = FadedColour(settings::window_colour, x);
    D3DTexture* picture = Background(w);
    if (!picture) {
        DrawBand(w, colour);
        return;
    }
    const scene_screen_t& sc = scene_screen;
    const float s = static_cast<float>(sc.scale);
    const float width = static_cast<float>(picture->image_width) * s;
    const float height = static_cast<float>(picture->image_height) * s;
    // The picture stands on the base line; its height is cut to whole pixels so that the top edge
    // falls on a pixel.
    float left = static_cast<float>(sc.left), top = static_cast<float>(w.base_line_y) - std::trunc(height);
    // A position counts only when both coordinates are zero or more; it is used as client pixels,
    // without the scene's scale.
    if (w.position_x >= 0 && w.position_y >= 0) {
        left = static_cast<float>(w.position_x);
        top = static_cast<float>(w.position_y);
    }
    // Only the alpha of the window colour reaches the picture; white leaves its own colours as
    // they are.
    const uint32_t tint = (colour & 0xFF000000u) | 0xFFFFFFu;
    D3DTexture::DrawRectF(picture, {left, top, left + width, top + height}, nullptr, tint, 0.0f);
}

// Where a window's text planes stand (client pixels): at the script's text draw point
// while it is set (the text then starts at the texture's corner), else at the visual
// left and the message area's top.
void TextPlaneOrigin(const MessageWindow& w, float& left, float& top) {
    const scene_screen_t& sc = scene_screen;
    const message_page_t& page = MessagePage();
    left = static_cast<float>(sc.left);
    top = static_cast<float>(w.text_top);
    if (!TextDrawPointSet(page)) return;
    // DrawPageLine adds the same quarter to x and y while a draw point is set, so subtracting it
    // here cancels out. The 4/9 is the ruby's share of the line height, which is also added there
    // to leave room above the first line.
    const auto quarter = static_cast<int32_t>(sc.scale * 0.25);
    const auto f = static_cast<int32_t>(settings::message_font_size * -1.1);
    left = static_cast<float>(static_cast<int32_t>(page.text_point_x * sc.scale + sc.left) - quarter);
    top = static_cast<float>(static_cast<int32_t>(page.text_point_y * sc.scale + sc.top) -
                             4 * std::abs(f) / 9 - quarter);
}

// Shadow and mask darken what lies beneath (zero, inverse source colour); the words add.
void DrawTextPlanes(const MessageWindow& w, double x, bool current) {
    D3DTexture* t = w.text_texture.get();
    if (!t) return;
    const scene_screen_t& sc = scene_screen;
    // During a fade the shadow drifts up to four pixels right and down, while the mask and the
    // words drift the same distance left and up.
    const float shift = static_cast<float>(4.0 * x);
    // These blends ignore alpha, so the fade works through brightness: x = 0.25 gives 192, or
    // 0xFFC0C0C0.
    const uint32_t grey = 255u - static_cast<uint32_t>(x * 255.0);
    const uint32_t colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
    const uint32_t half = (grey / 2) << 16 | (grey / 2) << 8 | (grey / 2);
    const float width = static_cast<float>(sc.client_width), height = static_cast<float>(w.text_half);
    float left = 0.0f, top = 0.0f;
    TextPlaneOrigin(w, left, top);
    const RectF upper{0, 0, width, height};
    const RectF lower{0, height, width, 2 * height};
    {
        // The result is the scene times one minus the source: black texels leave it untouched, and
        // the mask's 0xC0 grey keeps about a quarter of it. The plane is drawn twice, first as the
        // offset shadow and then right under the words.
        g::scoped_render_state_t src(d3d::rs::kSrcBlend, d3d::blend::kZero);
        g::scoped_render_state_t dst(d3d::rs::kDestBlend, d3d::blend::kInvSrcColor);
        D3DTexture::DrawRectF(
            t, {left + 2 + shift, top + 2 + shift, left + 2 + shift + width, top + 2 + shift + height},
            &upper, colour, 0.0f);
        D3DTexture::DrawRectF(t, {left - shift, top - shift, left - shift + width, top - shift + height},
                              &upper, colour, 0.0f);
    }
    g::scoped_render_state_t src(d3d::rs::kSrcBlend, d3d::blend::kOne);
    g::scoped_render_state_t dst(d3d::rs::kDestBlend, d3d::blend::kOne);
    // The lower half is added to the darkened scene, where black adds nothing. The window that is
    // not current gets its words at half brightness.
    D3DTexture::DrawRectF(t, {left - shift, top - shift, left - shift + width, top - shift + height}, &lower,
                          current ? colour : 0xFF000000u | half, 0.0f);
}

}  // namespace message_window_local

// ---- the records ----------------------------------------------------------------------------------

MessageWindow& Window(int index) {
    // An index other than 1 gives window 0, so the result always refers to a real record. The
    // records are static and are reset in place, so references to them stay valid.
    return message_window_local::g_windows[index == 1 ? 1 : 0];
}

int CurrentWindowIndex() {
    return SceneState().message_window_index == 1 ? 1 : 0;
}

MessageWindow& CurrentWindow() {
    return Window(CurrentWindowIndex());
}

void ResetMessageWindow(MessageWindow& window) {
    // Assigning a fresh record also lets go of the old fonts, sprite and textures and clears the
    // flags that guard their creation.
    window = MessageWindow{};
}

void ResetMessageWindows() {
    ResetMessageWindow(Window(0));
    ResetMessageWindow(Window(1));
    ClearMessageText();
    DestroyWaitMark();
    DestroyWindowButtons();
}

// ---- layout values -------------------------------------------------------------------------------------

int32_t LineHeight() {
    return BaseTextHeight();
}

int32_t LineSpacing() {
    // Cut to a whole number: a line height of 28 gives 40.
    return static_cast<int32_t>(LineHeight() * 1.45);
}

void CreateMessageFrame() {
    const int index = CurrentWindowIndex();
    // Making window 0 also creates the window buttons, so it is made first even when the upper
    // window is the one in use.
    if (index == 1 && !Window(0).frame_made) message_window_local::MakeFrame(0);
    message_window_local::MakeFrame(index);
}

int32_t MessageAreaTop(const MessageWindow& window) {
    // Whichever of the name row and the text row is higher. The text texture starts here, so both
    // rows must be measured from this line.
    return std::min(window.text_points[1].y, window.text_points[2].y);
}

// ---- font -------------------------------------------------------------------------------------------------

FontDesc WindowTextDesc(const MessageWindow& window) {
    // The default follows the user's font setting. In a window's own description a height of zero
    // stands for the base text height.
    if (window.use_default_desc) return UserMessageFontDesc();
    FontDesc desc = window.text_desc;
    if (desc.lf.lfHeight == 0) desc.lf.lfHeight = BaseTextHeight();
    return desc;
}

void EnsureWindowFont() {
    MessageWindow& w = CurrentWindow();
    // Keeps an existing font, so a changed description shows only after RefreshWindowFont. A font
    // that could not be made is tried again on the next call.
    if (w.font) return;
    w.font = NewMessageFont(WindowTextDesc(w));
}

void RefreshWindowFont() {
    // Both windows: the one not current would otherwise keep the old font for good.
    for (int i = 0; i < 2; ++i) {
        MessageWindow& w = Window(i);
        w.font.reset();
        w.ruby_font.reset();
        w.font = NewMessageFont(WindowTextDesc(w));
        // Records the description of the font actually made, or the user's description when none
        // was made. The ruby font stays empty until PlaceRuby needs it.
        if (w.use_default_desc) {
            const FontDesc* made = DescOf(w.font.get());
            w.text_desc = made ? *made : UserMessageFontDesc();
        }
        if (w.text_desc.lf.lfHeight == 0) w.text_desc.lf.lfHeight = BaseTextHeight();
    }
}

// ---- show and hide
// --------------------------------------------------------------------------------------------

void HideMessageWindow(bool at_once) {
    scene_state_t& s = SceneState();
    MessageWindow& current = CurrentWindow();
    if (s.two_window_mode) {
        // Read before the loop, which changes the current window's state as well.
        const bool current_shown = current.state == 2;
        for (int i = 0; i < 2; ++i) {
            MessageWindow& w = Window(i);
            // With the current window shown, shown windows become 1 and the others 0: (2, 2)
            // becomes (1, 1), and (2, 1) with window 0 current becomes (1, 0). With it already
            // hidden, earlier 1s are kept, so a second hide does not forget which windows to bring
            // back.
            if (current_shown)
                w.state = w.state == 2 ? 1 : 0;
            else if (w.state == 2)
                w.state = 1;
        }
    } else {
        Window(0).state = 0;
        Window(1).state = 0;
    }
    s.message_fade = at_once || !settings::adv_effect_enable ? 0.0 : message_window_local::kFadeSeconds;
}

void ShowMessageWindow() {
    scene_state_t& s = SceneState();
    for (int i = 0; i < 2; ++i) {
        MessageWindow& w = Window(i);
        // Windows hidden together come back together in two-window mode; in single mode the mark
        // is dropped and only the current window is shown.
        if (w.state == 1) w.state = s.two_window_mode ? 2 : 0;
    }
    CurrentWindow().state = 2;
    s.message_fade = settings::adv_effect_enable ? message_window_local::kFadeSeconds : 0.0;
}

void ShowMessageWindowNow() {
    ShowMessageWindow();
    // Has to come after the call, which starts a fade of its own.
    SceneState().message_fade = 0.0;
}

// 0 is fully visible and 1 is gone, in both directions: with message_fade at 0.05 a window being
// shown gives 0.25 and one being hidden gives 0.75.
double MessageFadeFactor() {
    double x = SceneState().message_fade / message_window_local::kFadeSeconds;
    x = std::clamp(x, 0.0, 1.0);
    if (CurrentWindow().state != 2) x = 1.0 - x;
    return x;
}

// ---- text layers
// ---------------------------------------------------------------------------------------------------

bool PrepareMessageTextLayers() {
    // Each successful call must be paired with FinishMessageTextLayers, or later drawing keeps
    // going into the text texture. On false nothing may be drawn.
    MessageWindow& w = CurrentWindow();
    if (!w.frame_made || w.text_points[2].y == 0) CreateMessageFrame();
    if (!w.text_texture) {
        const scene_screen_t& sc = scene_screen;
        const int32_t top = MessageAreaTop(w);
        // The texture reaches from the message area's top to the bottom of the client area, twice
        // over: a client height of 720 and a top of 500 give halves of 220 and a height of 440.
        const int32_t half = sc.client_height - top;
        uint32_t width = static_cast<uint32_t>(std::max(1, sc.width()));
        uint32_t height = static_cast<uint32_t>(std::max(1, half) * 2);
        if (g_d3d_app && (g_d3d_app->caps.texture_caps & d3d::kTextureCapsPow2)) {
            // Gives the next power of two above the value, even when it is one already: 1000
            // becomes 1024 and 1024 becomes 2048. text_half keeps the unrounded height, so the
            // lower half's first row does not move.
            auto raise = [](uint32_t v) {
                uint32_t p = 1;
                while (p <= v) p <<= 1;
                return p;
            };
            width = raise(width);
            height = raise(height);
        }
        D3DTexture* t = nullptr;
        HRESULT r = D3DTexture::New(width, height, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8,
                                    d3d::Pool::Default, &t);
        if (d3d::Failed(r) || !t) {
            if (t) t->Release();
            t = nullptr;
            // Second try with the format left to the library, for devices that refuse an alpha
            // render target.
            r = D3DTexture::New(width, height, d3d::kUsageRenderTarget, d3d::Format::Unknown,
                                d3d::Pool::Default, &t);
        }
        if (d3d::Failed(r) || !t) {
            if (t) t->Release();
            return false;
        }
        w.text_texture = TextureRef::Adopt(t);
        // Black is neutral in both blends of DrawTextPlanes, so the empty texture does not show.
        t->ColorFill(nullptr, 0xFF000000u);
        t->SetName(CurrentWindowIndex() == 0 ? "MSG" : "UpperMSG");
        // Kept with the texture, so the planes stay where it was laid out even if the text points
        // change later.
        w.text_top = top;
        w.text_half = std::max(1, half);
    }
    using message_window_local::g_drawing_glyphs;
    d3d::Device* device = D3DDevice();
    if (!device) return false;
    // Saved only on the first of several calls before a finish; a repeated call would otherwise
    // save the texture's viewport as the one to return to.
    if (!g_drawing_glyphs) {
        message_window_local::g_saved_viewport = g_d3d_app->viewport;
        device->GetDepthStencilSurface(&message_window_local::g_saved_depth);
    }
    if (d3d::Failed(D3D_SetRenderTarget(w.text_texture.get()))) return false;
    device->SetDepthStencilSurface(nullptr);
    g_drawing_glyphs = true;
    // The whole texture: its lower half lies below the back buffer's height.
    D3DTexture* t = w.text_texture.get();
    D3D_SetViewport({0, 0, t->width, t->height, 0.0f, 1.0f});
    {
        // Set without a scope: FinishMessageTextLayers restores the target, depth buffer and
        // viewport but not these states.
        device->SetSamplerState(0, d3d::ss::kMinFilter, d3d::filter::kPoint);
        device->SetSamplerState(0, d3d::ss::kMagFilter, d3d::filter::kPoint);
        device->SetRenderState(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
        device->SetRenderState(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        device->SetRenderState(d3d::rs::kAlphaBlendEnable, 1);
        device->SetRenderState(d3d::rs::kAlphaTestEnable, 0);
        device->SetRenderState(d3d::rs::kZWriteEnable, 0);
        device->SetRenderState(d3d::rs::kZEnable, 0);
    }
    return true;
}

void FinishMessageTextLayers() {
    // Done even when no glyph drawing is under way. The viewport is restored after it, because in
    // Direct3D 9 a change of render target resets the viewport.
    D3D_SetRenderTarget(nullptr);
    if (!message_window_local::g_drawing_glyphs) return;
    if (d3d::Device* device = D3DDevice())
        device->SetDepthStencilSurface(message_window_local::g_saved_depth);
    // A reference kept here would hold the surface alive and make a later device reset fail.
    message_window_local::g_saved_depth.reset();
    D3D_SetViewport(message_window_local::g_saved_viewport);
    message_window_local::g_drawing_glyphs = false;
}

void ClearMessageTexture() {
    if (D3DTexture* t = CurrentWindow().text_texture.get()) t->ColorFill(nullptr, 0xFF000000u);
}

void DrawMessageGlyphs(int32_t x, int32_t y, D3DFont* font, uint32_t colour, uint32_t* carry,
                       const std::string& text) {
    // Draws into whatever target is set, and uses the current window's text_half for the lower
    // copy. The target must therefore be that window's texture.
    if (!font || text.empty()) return;
    const MessageWindow& w = CurrentWindow();
    graphic::scoped_render_state_t reference(d3d::rs::kAlphaRef, 1u);
    const uint32_t flags = font->drawFlags, saved_colour = font->defaultColor;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Four copies one pixel apart thicken the mask up and to the left, so the words lie on a
    // darker edge.
    static const FontOffset kOutline[4] = {{0, 0}, {-1, -1}, {-1, 0}, {0, -1}};
    // The mask must be one even grey, so colours in the text are ignored and the pending colour is
    // cleared.
    font->drawFlags = flags | kFontIgnoreColours | kFontNoIcons;
    font->defaultColor = 0xFFC0C0C0u;
    font->pendingColor = 0;
    font->Draw(x, y, kOutline, 4, begin, end);
    font->drawFlags = flags;
    font->defaultColor = colour;
    // A nonzero carry takes precedence over the colour passed in, and the font's last colour is
    // handed back through it for the next piece.
    font->pendingColor = carry && *carry ? *carry : 0;
    font->Draw(x, y + w.text_half, nullptr, 0, begin, end);
    if (carry) *carry = font->currentColor;
    // The font is shared with other callers, so its default colour is put back.
    font->defaultColor = saved_colour;
}

// ---- drawing
// -----------------------------------------------------------------------------------------------------------

void DrawMessageWindows() {
    using namespace message_window_local;
    const scene_state_t& s = SceneState();
    const int current = CurrentWindowIndex();
    // One factor from the current window's state serves both windows. States are not tested before
    // drawing: once a hide has finished, x is 1 and the planes and frames have faded out.
    const double x = MessageFadeFactor();
    g::scoped_sampler_state_t address_u(0, d3d::ss::kAddressU, d3d::address::kClamp);
    g::scoped_sampler_state_t address_v(0, d3d::ss::kAddressV, d3d::address::kClamp);
    g::scoped_render_state_t test(d3d::rs::kAlphaTestEnable, 0u);
    g::scoped_render_state_t blend(d3d::rs::kAlphaBlendEnable, 1u);
    g::scoped_render_state_t fog(d3d::rs::kFogEnable, 0u);
    g::scoped_render_state_t lighting(d3d::rs::kLighting, 0u);
    g::scoped_render_state_t zwrite(d3d::rs::kZWriteEnable, 0u);
    g::scoped_render_state_t src(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    g::scoped_render_state_t dst(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    bool drawn[2] = {false, false};
    // The current window comes last, so its background lies over the other's where they overlap.
    for (int index : {1 - current, current}) {
        MessageWindow& w = Window(index);
        // In single mode a window counts only once it has a line of text; in two-window mode
        // having a texture is enough.
        const bool has_page = s.two_window_mode ? true : w.line_index > 0;
        if (!has_page || !w.text_texture) continue;
        if (!w.frame_made) MakeFrame(index);
        DrawBackground(w, x);
        if (w.frame_sprite) {
            const double alpha = std::clamp((1.0 - x) * 255.0, 0.0, 255.0);
            if (!(s.two_window_mode && alpha == 0.0)) {
                w.frame_sprite->colour = (w.frame_sprite->colour & 0xFFFFFFu) | static_cast<uint32_t>(alpha)
                                                                                    << 24;
                w.frame_sprite->Draw(true);
            }
        }
        drawn[index] = true;
    }
    if (drawn[0] || drawn[1]) DrawWindowButtons(1.0 - x);
    // At rest the planes match the screen pixel for pixel and point sampling keeps the text sharp.
    // A fade shifts them by fractions of a pixel, which needs smoothing.
    const uint32_t filter = s.message_fade == 0.0 ? d3d::filter::kPoint : d3d::filter::kLinear;
    g::scoped_sampler_pair_t filters(0, d3d::ss::kMinFilter, filter, d3d::ss::kMagFilter, filter);
    // A second pass, so that neither window's background can cover the other's face or text.
    for (int index = 0; index < 2; ++index) {
        if (!drawn[index]) continue;
        DrawFacePicture(index, x);
        DrawTextPlanes(Window(index), x, index == current);
        // A page on screen is recorded in the backlog.
        if (Window(index).state == 2) GetBacklog().Commit();
    }
    DrawWaitMark();
}

void ShowWaitMark(bool visible) {
    message_window_local::g_wait_mark.shown = visible;
    // Keeps the lowest flag bit of the sprite in step with shown; without a sprite only the record
    // changes.
    if (auto& sprite = message_window_local::g_wait_mark.sprite)
        sprite->flags = visible ? sprite->flags | 1u : sprite->flags & ~1u;
}

void SetPageFullyTyped(bool typed) {
    message_window_local::g_wait_mark.typed = typed;
}

// Null until DrawWaitMark has looked for the picture, and also when there is none. The mark keeps
// ownership, so the pointer must not be used after DestroyWaitMark.
ISprite* WaitMarkSprite() {
    return message_window_local::g_wait_mark.sprite.get();
}

bool WaitMarkShown() {
    return message_window_local::g_wait_mark.shown;
}

void DestroyWaitMark() {
    auto& mark = message_window_local::g_wait_mark;
    mark.shown = false;
    mark.typed = false;
    mark.sprite.reset();
    // The next scene makes its mark anew.
    mark.sprite_tested = false;
}

void DrawWaitMark() {
    using namespace message_window_local;
    wait_mark_t& mark = g_wait_mark;
    // Comes before the visibility tests, so the picture is loaded on the first drawn frame even
    // while no mark is due.
    if (!mark.sprite_tested) {
        mark.sprite_tested = true;
        if (settings::wait_mark_animated && DataFileExists(6, "dibo"))
            mark.sprite = ISprite::CreateFromFile("dibo", 1);
    }
    if (!mark.shown || !mark.typed) return;
    if (!MessagePage().mark_on || MessagePage().mark_hidden) return;
    const MessageWindow& w = CurrentWindow();
    if (w.state != 2 || !w.text_texture) return;
    const scene_screen_t& sc = scene_screen;
    const message_page_t& page = MessagePage();
    // Behind the last piece while it follows the text (not while skipping), else at the
    // window's own wait-mark point.
    const bool follows = page.mark_follows && !SkipEffective();
    int32_t x = w.text_points[0].x, y = w.text_points[0].y;
    if (follows) {
        float left = 0.0f, top = 0.0f;
        // The anchor is in the texture's pixels; adding the planes' origin turns it into client
        // pixels.
        message_window_local::TextPlaneOrigin(w, left, top);
        x = page.anchor_x + static_cast<int32_t>(left);
        y = page.anchor_y + static_cast<int32_t>(top);
        if (mark.sprite) y -= static_cast<int32_t>(LineHeight() * 0.35);
    }
    if (mark.sprite) {
        mark.sprite->x = static_cast<float>(x);
        mark.sprite->y = static_cast<float>(y);
        mark.sprite->Draw(true);
        return;
    }
    if (!w.font) return;
    // Half of this shifts the glyph left so that it is centred on x: a line height of 28 moves it
    // by 14.
    const int32_t c = -LineHeight();
    const double t = GetTimeSeconds() * 1000.0;
    // The mark dips by 0 to 4 pixels at scale 1. Taking the absolute value makes it bounce about
    // once every 1.05 seconds.
    const int32_t bob = static_cast<int32_t>(std::fabs(std::sin(t / 333.0)) * 4.0 * sc.scale);
    static const char kMark[] = "\x81\xA5";  // ▼
    D3DFont* font = w.font.get();
    // This is the window's text font, so the white set for the mark must not outlast this call.
    const uint32_t saved = font->defaultColor;
    font->defaultColor = 0xFFFFFFFFu;
    font->pendingColor = 0;
    font->Draw(x + c / 2, y + bob, nullptr, 0, kMark, kMark + 2);
    font->defaultColor = saved;
}

}  // namespace quenlow::scenario
