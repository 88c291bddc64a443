/*
 * Keeps a shared list of the scene's menu windows, at most one of them active, and runs their
 * input, scrolling and drawing. UpdateAll turns keyboard, pad and mouse into a single key and
 * hands it to RunKey, which asks the window's callback first and then moves the cursor or scrolls.
 * DrawAll paints the windows back to front and records the arrow and thumb rectangles that the
 * next UpdateAll tests for clicks. Layout must have run before drawing or hit tests, as both read
 * its rectangles. Callbacks may destroy windows, so a window is often looked up in the list again
 * after a call.
 */
#include "scenario/windows/script_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/balloon.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/render_scopes.h"
#include "graphics/shell_services.h"
#include "menu/bokeh.h"
#include "menu/menu2.h"
#include "menu/settings.h"
#include "olib/file.h"
#include "olib/file_ids.h"

namespace quenlow::scenario {

namespace script_window_local {

// DirectInput keys in the order the windows scan them.
constexpr uint32_t kKeyUp = 0xC8, kKeyPad8 = 0x48, kKeyDown = 0xD0, kKeyPad2 = 0x50, kKeyLeft = 0xCB,
                   kKeyPad4 = 0x4B, kKeyRight = 0xCD, kKeyPad6 = 0x4D, kKeyPageUp = 0xC9, kKeyPageDown = 0xD1,
                   kKeyReturn = 0x1C, kKeyPadEnter = 0x9C, kKeyEscape = 0x01, kKeyBackspace = 0x0E,
                   kKeySpace = 0x39;
// The pad's buttons as the menus read them: confirm, cancel and the page buttons.
constexpr uint32_t kPadConfirm[] = {0, 3}, kPadCancel[] = {1, 2}, kPadPageUp = 4, kPadPageDown = 5;
// One key is kept per update: the keyboard gives the first, the pad may replace it, and a mouse
// click replaces both.
enum class key_t { none, up, down, decide, cancel, left, right, page_up, page_down };

// One state for the whole process. The list holds plain pointers in order of construction and owns
// nothing: the window's constructor adds to it and its destructor removes.
struct windows_state_t {
    std::vector<ScriptWindow*> list;
    ScriptWindow* active = nullptr;
    // While true, keys are ignored until an update finds no key at all. Open sets it so that an
    // arrow still held from the window before does not move the new window's cursor.
    bool key_hold = false;
    key_t last_key = key_t::none;
    // Seconds until a held key acts again; it belongs to last_key.
    double repeat_timer = 0.0;
    // The default frame pictures and the layout block of "mainFrame.dat".
    TextureRef frame[5];
    // Values 0 and 1 are the border sizes, 2 to 5 the background's left, top, right and bottom
    // insets, and 6 to 11 the x and y offsets of the thumb, the up arrow and the down arrow. A
    // border size of 0 means that it is taken from the pictures.
    std::array<int32_t, 16> layout{};
    bool layout_loaded = false;
    double hover_time = 0.0;  // seconds since the cursor last moved (the glow's phase)
    // A position no pointer has, so the first one read counts as a move and is tested against the
    // windows.
    int32_t pointer_x = 0x7FFFFFFF, pointer_y = 0x7FFFFFFF;
    // The cursor entry's help: shown once the cursor rested long enough.
    double help_countdown_ms = 500.0;
    std::unique_ptr<CBalloon> help;
    const ScriptWindow* help_owner = nullptr;
    bool wheel_moved = false;  // this frame: Up and Down then tell the owner so
};

// Kept to the end of the process: the frame pictures must not be released after the
// graphics layer has gone (the main window's destruction releases them first).
windows_state_t& Windows() {
    static windows_state_t* const state = new windows_state_t;
    return *state;
}

void CloseHelp() {
    windows_state_t& s = Windows();
    s.help.reset();
    s.help_owner = nullptr;
}

// Step 8 of a frame: the balloon closes with the settings or its window out of sight,
// and opens over the cursor row when the countdown has run out.
void UpdateHelp(const ScriptWindow& w) {
    windows_state_t& s = Windows();
    const bool out_of_sight = (w.flags & (ScriptWindow::kHidden | ScriptWindow::kSuppressed)) != 0;
    if (s.help && (!menu2::settings::balloon_enable || out_of_sight || s.help_owner != &w)) CloseHelp();
    // The cursor is checked against the entries here because the next step indexes them with it.
    if (!menu2::settings::balloon_enable || s.help || s.help_countdown_ms > 0.0 || out_of_sight ||
        w.inner.right <= w.inner.left || w.inner.bottom <= w.inner.top || w.cursor < 0 ||
        w.cursor >= static_cast<int32_t>(w.entries.size()))
        return;
    const std::string& text = w.entries[static_cast<size_t>(w.cursor)].help;
    d3d::Rect row{};
    if (text.empty() || !w.GetItemRect(&row, -1)) return;
    // Centred on the text area, at the top of the cursor's row. If no balloon comes back the owner
    // stays unset, and the next update tries again.
    s.help = CBalloon::CreateText((w.inner.left + w.inner.right) / 2, row.top, text.c_str());
    if (s.help) s.help_owner = &w;
}

// The keyboard's key of the frame: the moves while held, the decisions on the frame
// they go down. `follow` tells that an arrow or page key was found.
key_t KeyboardKey(const DIApplicationState& in, bool& follow) {
    follow = true;
    // The order settles keys held together: with Up and Right both down, Up wins.
    if (in.key_down(kKeyUp) || in.key_down(kKeyPad8)) return key_t::up;
    if (in.key_down(kKeyDown) || in.key_down(kKeyPad2)) return key_t::down;
    if (in.key_down(kKeyLeft) || in.key_down(kKeyPad4)) return key_t::left;
    if (in.key_down(kKeyRight) || in.key_down(kKeyPad6)) return key_t::right;
    if (in.key_down(kKeyPageUp)) return key_t::page_up;
    if (in.key_down(kKeyPageDown)) return key_t::page_down;
    follow = false;
    if (in.key_triggered(kKeyReturn) || in.key_triggered(kKeyPadEnter)) return key_t::decide;
    if (in.key_triggered(kKeyEscape) || in.key_triggered(kKeyBackspace) || in.key_triggered(kKeySpace))
        return key_t::cancel;
    return key_t::none;
}

// The pad over the keyboard's key: the left stick far over acts as an arrow (sideways
// only when no key was found), then the buttons that went down, each later one in
// place of an earlier one.
key_t PadKey(const DIApplicationState& in, key_t key, bool& follow) {
    if (!(in.devices & kInputPad)) return key;
    // Half the stick's travel. With pad_min -1000 and pad_max 1000, range is 1000 and centre 0: a
    // deflection under 450 counts as none and one beyond 900 acts.
    const double range = (static_cast<double>(in.pad_max) - in.pad_min) / 2.0;
    if (range > 0.0) {
        const double centre = (static_cast<double>(in.pad_max) + in.pad_min) / 2.0;
        double x = in.pad.joy.x - centre, y = in.pad.joy.y - centre;
        if (std::fabs(x) < range * 0.45) x = 0.0;
        if (std::fabs(y) < range * 0.45) y = 0.0;
        // A diagonal keeps its larger axis, so one push gives one direction: x 950 with y 920
        // becomes x alone. On a tie x stays.
        if (x != 0.0 && y != 0.0) (std::fabs(x) >= std::fabs(y) ? y : x) = 0.0;
        // Unlike the vertical case below, a sideways push leaves follow as the keyboard set it, so
        // by itself it does not ask for the mouse pointer to be moved.
        if (std::fabs(x) > range * 0.9 && key == key_t::none) key = x < 0.0 ? key_t::left : key_t::right;
        if (std::fabs(y) > range * 0.9) {
            key = y < 0.0 ? key_t::up : key_t::down;
            follow = true;
        }
    }
    for (uint32_t b : kPadConfirm)
        if (in.pad_triggered(b)) key = key_t::decide;
    for (uint32_t b : kPadCancel)
        if (in.pad_triggered(b)) key = key_t::cancel;
    if (in.pad_triggered(kPadPageUp)) {
        key = key_t::page_up;
        follow = true;
    }
    if (in.pad_triggered(kPadPageDown)) {
        key = key_t::page_down;
        follow = true;
    }
    return key;
}

// The index must lie within the entries; it is not checked here.
bool Disabled(const ScriptWindow& w, int32_t index) {
    return (w.entries[static_cast<size_t>(index)].flags & ScriptWindow::kEntryDisabled) != 0;
}

// Compares addresses without reading through the pointer, so it can be asked about a window that a
// callback has just destroyed.
bool Listed(const ScriptWindow* w) {
    const auto& list = Windows().list;
    return std::find(list.begin(), list.end(), w) != list.end();
}

void LoadLayoutBlock() {
    windows_state_t& s = Windows();
    if (s.layout_loaded) return;
    // Set before the attempt, so a missing file is not looked for again with each new window. The
    // block then stays all zero.
    s.layout_loaded = true;
    const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, 5, "mainFrame") : nullptr;
    if (!path) return;
    uint32_t size = 0;
    local_block_t block = LoadFileToMemoryA(path, &size, 0);
    if (block) s.layout = ParseFrameLayout(std::string(reinterpret_cast<const char*>(block.get()), size));
}

// Picture 0 is the background, 1 the side edges, 2 the top and bottom edges, 3 the corners and 4
// the scroll bar. Null when that picture is not loaded.
D3DTexture* FrameImage(int i) {
    return Windows().frame[i].get();
}

// A missing picture measures 0, so a border derived from it is 0 wide as well.
float ImageWidth(int i) {
    const D3DTexture* t = FrameImage(i);
    return t ? static_cast<float>(t->image_width) : 0.0f;
}
float ImageHeight(int i) {
    const D3DTexture* t = FrameImage(i);
    return t ? static_cast<float>(t->image_height) : 0.0f;
}

// Right and bottom lie outside, so neighbouring rows share no pixel, and a rectangle of zeros
// contains no point. That is how an arrow that was not drawn ignores clicks.
bool InRect(const d3d::Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A picture's part `source` (image pixels; beyond the image it repeats) over `dest`.
void DrawPiece(int image, const RectF& dest, const RectF& source, uint32_t colour) {
    D3DTexture* t = FrameImage(image);
    // Empty targets are dropped here, so Draw can pass borders of width 0 without testing them.
    if (!t || dest.right <= dest.left || dest.bottom <= dest.top) return;
    D3DTexture::DrawRectF(t, dest, &source, colour, 0.0f);
}

void DrawText(D3DFont* font, int32_t x, int32_t y, uint32_t colour, const std::string& text) {
    if (!font || text.empty()) return;
    // The default colour is changed for this one text and put back afterwards, so other users of
    // the same font keep theirs.
    const uint32_t saved = font->defaultColor;
    font->defaultColor = colour;
    font->pendingColor = 0;
    font->Draw(x, y, nullptr, 0, text.data(), text.data() + text.size());
    font->defaultColor = saved;
}

}  // namespace script_window_local

std::array<int32_t, 16> ParseFrameLayout(const std::string& bytes) {
    std::array<int32_t, 16> values{};
    // Sixteen 32-bit values make 64 bytes. A block of another length is ignored as a whole and
    // gives sixteen zeros.
    if (bytes.size() == 64) std::memcpy(values.data(), bytes.data(), 64);
    return values;
}

// The list keeps this object's address, so the window must stay at the same place in memory until
// its destructor takes it off.
ScriptWindow::ScriptWindow() {
    script_window_local::Windows().list.push_back(this);
    script_window_local::LoadLayoutBlock();
}

ScriptWindow::~ScriptWindow() {
    if (script_window_local::Windows().help_owner == this) script_window_local::CloseHelp();
    auto& list = script_window_local::Windows().list;
    // Off the list before the callback: during code 20 the window already counts as unlisted.
    // Deactivate comes last and passes the active role on if this window still holds it.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    CallCallback(20, 0);
    Deactivate();
}

bool ScriptWindow::Open(int32_t height, int32_t visible, callback_t callback, void* user,
                        uint32_t open_flags) {
    // Replaces whatever flags were set before. With kKeyMoved the first Draw may put the mouse
    // pointer on the cursor's row.
    flags = open_flags | kKeyMoved;
    // A height of 0 or less becomes 30, the row height at which Draw paints the frame at scale 1.
    item_height = height > 0 ? height : 30;
    visible_height = visible;
    callback_ = callback;
    user_ = user;
    // A window opened with one of these flags leaves key_hold alone, so a key held for the active
    // window keeps repeating.
    if (!(flags & (kInactive | kHidden | 0x800u | kSuppressed)))
        script_window_local::Windows().key_hold = true;
    // Code 0 announces the opening, and a non-zero answer makes Open return false. Opening does
    // not make the window active; that takes Activate.
    return CallCallback(0, 0) == 0;
}

// Stores a copy whose height is forced to the window's row height, and returns its index. The text
// widens content_width only if the font is already set, so set the font first when the width is
// automatic. The layout is computed anew after each entry.
int32_t ScriptWindow::AddEntry(const CMenuEntry& entry) {
    entries.push_back(entry);
    entries.back().height = item_height;
    content_height += item_height;
    if (font && !entry.text.empty()) {
        int32_t w = 0, h = 0;
        font->Measure(entry.text.data(), entry.text.data() + entry.text.size(), &w, &h);
        content_width = std::max(content_width, w);
    }
    Layout();
    return static_cast<int32_t>(entries.size()) - 1;
}

// Sends an event code to the owner. Without a callback the answer is 0, which the callers take as
// leave to do their default action; for many codes a non-zero answer replaces that action. The
// owner may destroy the window during some codes, so check Listed before touching it again.
int32_t ScriptWindow::CallCallback(int32_t code, intptr_t parameter) {
    return callback_ ? callback_(this, code, parameter, user_) : 0;
}

int32_t ScriptWindow::VisibleHeight() const {
    // A short list shrinks the window: three rows of 30 in a height of 200 give 90.
    return std::min(visible_height, content_height);
}

void ScriptWindow::ScrollToCursor() {
    const int32_t visible = VisibleHeight();
    // First the row's top is brought into view, then its bottom. With rows of 30, 90 visible,
    // scroll 0 and cursor 4, the second step gives 150 - 90 = 60, so rows 2 to 4 show.
    scroll = std::min(scroll, cursor * item_height);
    scroll = std::max(scroll, (cursor + 1) * item_height - visible);
    // When the whole list fits, an offset of a row or more left from earlier is dropped.
    if (content_height <= visible_height && scroll >= item_height) scroll = 0;
}

void ScriptWindow::MoveCursor(int32_t delta) {
    using script_window_local::Disabled;
    if (flags & (kInactive | kSuppressed)) return;
    const auto n = static_cast<int32_t>(entries.size());
    if (n == 0) {
        cursor = 0;
        return;
    }
    const int32_t old = cursor;
    int32_t c = cursor + delta;
    // The double remainder keeps a negative target in range: from row 0 of 5, a step of -1 gives
    // -1, then 4, then 4. Without kWrap the move stops at the first or last row.
    c = (flags & kWrap) ? ((c % n) + n) % n : std::clamp(c, 0, n - 1);
    if (Disabled(*this, c)) {
        // Past disabled entries in the direction of the move; at an end a wrapping
        // single step goes on from the other end once, otherwise the search turns.
        int32_t dir = delta < 0 ? -1 : 1;
        const int32_t start = c;
        bool wrapped = false, turned = false;
        for (int32_t i = c;;) {
            i += dir;
            if (i < 0 || i >= n) {
                // After wrapping, the row at the other end is tested at once by the check below.
                // Page moves do not wrap in this search, though their first target may have
                // wrapped above.
                if ((flags & kWrap) && (delta == 1 || delta == -1) && !wrapped) {
                    wrapped = true;
                    i = i < 0 ? n - 1 : 0;
                } else if (!turned) {
                    turned = true;
                    dir = -dir;
                    // The search restarts from the first target in the other direction. With row 0
                    // disabled and the cursor on row 1, a step up targets 0, runs off the top,
                    // turns and comes back to row 1, so the cursor stays.
                    i = start;
                    continue;
                } else {
                    // Both directions have run out, so the cursor keeps its row. This and the two
                    // one-time flags make the loop end even when no entry is enabled.
                    c = old;
                    break;
                }
            }
            if (i == old || !Disabled(*this, i)) {
                c = i;
                break;
            }
        }
    }
    cursor = c;
    // Done even if the cursor stayed where it was: the glow starts again from dark and the help
    // waits its full half second.
    script_window_local::Windows().hover_time = 0.0;
    script_window_local::Windows().help_countdown_ms = 500.0;
    script_window_local::CloseHelp();
    ScrollToCursor();
    // Sent last, because the owner may destroy the window in this call and no member may be read
    // after it.
    if (cursor != old) CallCallback(14, cursor);
}

void ScriptWindow::Activate() {
    auto& s = script_window_local::Windows();
    if (s.active == this) return;
    // The old window learns of the change through code 21, with the new window as parameter. If it
    // answers 0 it is also told that it has no cursor, by code 14 with -1.
    if (s.active && s.active->CallCallback(21, reinterpret_cast<intptr_t>(this)) == 0)
        s.active->CallCallback(14, -1);
    s.active = this;
    if (CallCallback(22, cursor) == 0) CallCallback(14, cursor);
    // With the timer at 0, an arrow still held acts at the next check instead of waiting out the
    // delay, unless key_hold is set.
    s.repeat_timer = 0.0;
    flags |= kKeyMoved;
}

void ScriptWindow::Deactivate() {
    auto& s = script_window_local::Windows();
    if (s.active != this) return;
    // Cleared before a successor is activated, so Activate sends no codes 21 and 14 to the window
    // that is leaving.
    s.active = nullptr;
    // The search runs from the newest window back. One without entries, or out of use by its
    // flags, is passed over; if none fits, no window is active.
    for (auto it = s.list.rbegin(); it != s.list.rend(); ++it) {
        ScriptWindow* w = *it;
        if (w != this && !w->entries.empty() && !(w->flags & (kInactive | kHidden | kSuppressed))) {
            w->Activate();
            break;
        }
    }
}

// This is the live list. A loop that calls callbacks should run over a copy, as DrawAll does,
// since a destroyed window removes itself from it.
std::vector<ScriptWindow*>& ScriptWindow::All() {
    return script_window_local::Windows().list;
}

ScriptWindow* ScriptWindow::Active() {
    return script_window_local::Windows().active;
}

void ScriptWindow::ResetInput() {
    auto& s = script_window_local::Windows();
    s.key_hold = false;
    // With no last key, a key that is still down counts as newly pressed and acts at the next
    // update.
    s.last_key = script_window_local::key_t::none;
    s.repeat_timer = 0.0;
    s.hover_time = 0.0;
    s.pointer_x = s.pointer_y = 0x7FFFFFFF;
    s.help_countdown_ms = 500.0;
    script_window_local::CloseHelp();
}

void ScriptWindow::UpdateAll(double step) {
    using namespace script_window_local;
    windows_state_t& s = Windows();
    s.hover_time += step;
    s.help_countdown_ms = std::max(0.0, s.help_countdown_ms - step * 1000.0);
    // Draw sets the flag again, so after drawing it tells which windows were reached in this
    // round.
    for (ScriptWindow* each : s.list) each->flags &= ~kDrawn;
    ScriptWindow* w = s.active;
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    // A hidden window (under the backlog view) takes no input.
    if (!w || !in || (w->flags & kHidden)) return;
    bool follow = false;
    key_t key = PadKey(*in, KeyboardKey(*in, follow), follow);
    if (follow) w->flags |= kKeyFollow;
    s.wheel_moved = in->mouse.wheel != 0;
    // The pointer: a left click on the cursor's row decides it, a right click cancels.
    if (app::shell_services) {
        float fx = 0, fy = 0;
        bool inside = false;
        app::shell_services->GetClientCursor(&fx, &fy, &inside);
        const auto px = static_cast<int32_t>(fx), py = static_cast<int32_t>(fy);
        if (px != s.pointer_x || py != s.pointer_y) {
            s.pointer_x = px;
            s.pointer_y = py;
            // While the pointer glides to a row by itself, the rows it crosses must not take the
            // cursor.
            if (!PointerGliding()) UpdateHover(px, py);
            // The hover may have activated another window or, through a callback, left none
            // active.
            w = s.active;
            if (!w) return;
        }
        d3d::Rect row{};
        // The hover test above has already moved the cursor to an enabled row under the pointer,
        // so one click can both choose and decide it.
        if (in->mouse_triggered(0)) {
            if (InRect(w->up_arrow, px, py)) {
                key = key_t::up;
            } else if (InRect(w->down_arrow, px, py)) {
                key = key_t::down;
            } else if (w->GetItemRect(&row, -1) && InRect(row, px, py)) {
                key = key_t::decide;
            } else if ((w->flags & (kInactive | kModal)) && !(w->flags & kSuppressed)) {
                // A click beside the arrows and the cursor's row reaches an inactive or modal
                // window as a decision with index -1. An owner that destroys the window here must
                // answer non-zero, as the code below still uses it.
                if (w->CallCallback(1, -1) != 0) return;
            }
        } else if (in->mouse_triggered(1)) {
            key = key_t::cancel;
        }
    }
    // The wheel scrolls by whole rows.
    if (menu2::settings::wheel_enable && in->wheel_notch > 0 && in->mouse.wheel != 0) {
        // Part turns add up until they make a notch. With a notch of 120, two turns of 60 give
        // rows = -1 and remainder 0; a negative total gives positive rows and scrolls down.
        w->wheel += in->mouse.wheel;
        const int32_t rows = -(w->wheel / in->wheel_notch);
        if (rows != 0) {
            w->wheel %= in->wheel_notch;
            // The owner may take over the scrolling by answering non-zero, and must do so if it
            // destroys the window. The default moves the view and leaves the cursor where it is.
            if (w->CallCallback(13, rows) == 0) {
                const int32_t limit = std::max(0, w->content_height - w->VisibleHeight());
                w->scroll = std::clamp(w->scroll + rows * w->item_height, 0, limit);
            }
            if (!Listed(w)) return;
        }
    }
    if (key == key_t::none) {
        s.key_hold = false;
        s.last_key = key_t::none;
    } else if (!s.key_hold) {
        // A key held since the last frame acts again after the delay, then every period.
        bool acts = true;
        // The first press acts at once and loads the delay. Adding the interval to the overrun
        // keeps the pace even: at -0.01 with an interval of 0.1 the next wait is 0.09. Decide and
        // cancel do not repeat.
        if (key == s.last_key) {
            s.repeat_timer -= step;
            if (key == key_t::decide || key == key_t::cancel || s.repeat_timer > 0.0)
                acts = false;
            else
                s.repeat_timer += in->repeat_interval;
        } else {
            s.last_key = key;
            s.repeat_timer = in->repeat_delay;
        }
        // False means that the window was destroyed while the key was handled, so nothing may
        // touch it any more.
        if (acts && !RunKey(w, static_cast<int>(key))) return;
    } else {
        // While keys are held off, the help and the owner's poll are skipped too.
        return;
    }
    if (Listed(w) && s.active == w) UpdateHelp(*w);
    // The owner's poll (a choice's hotkeys).
    if (Listed(w) && s.active == w) w->CallCallback(17, w->cursor);
}

// Carries out one key for the window and returns false if a callback destroyed it. The key comes
// as an int because key_t is local to this source file. kSuppressed stops decide and cancel here,
// while the other keys still reach the owner.
bool ScriptWindow::RunKey(ScriptWindow* w, int key_code) {
    using namespace script_window_local;
    const auto key = static_cast<key_t>(key_code);
    const bool suppressed = (w->flags & kSuppressed) != 0;
    switch (key) {
        case key_t::cancel:
            if (!suppressed) w->CallCallback(2, w->cursor);
            return Listed(w);
        case key_t::decide:
            // A disabled entry, or one marked kEntryNoReturn, swallows the decision without
            // telling the owner.
            if (!suppressed && w->cursor < static_cast<int32_t>(w->entries.size()) &&
                !(w->entries[static_cast<size_t>(w->cursor)].flags & (kEntryDisabled | kEntryNoReturn)))
                w->CallCallback(1, w->cursor);
            return Listed(w);
        case key_t::left:
        case key_t::right:
            w->CallCallback(key == key_t::left ? 7 : 8, w->cursor);
            return Listed(w);
        case key_t::up:
        case key_t::down:
        case key_t::page_up:
        case key_t::page_down: {
            const bool upward = key == key_t::up || key == key_t::page_up;
            const bool page = key == key_t::page_up || key == key_t::page_down;
            // A page is the number of whole rows in view, at least 1: 90 pixels of 30-pixel rows
            // give 3.
            const int32_t rows = page ? std::max(1, w->VisibleHeight() / std::max(1, w->item_height)) : 1;
            int32_t delta = upward ? -rows : rows;
            const int32_t code = page ? (upward ? 5 : 6)
                                      : Windows().wheel_moved ? (upward ? 11 : 12) : (upward ? 9 : 10);
            // The owner is asked before the move, and a non-zero answer means that it dealt with
            // the key itself.
            if (w->CallCallback(code, w->cursor) != 0) return Listed(w);
            if (!Listed(w)) return false;
            const int32_t before = w->cursor;
            if (!page && (w->flags & kPageRelative) && w->item_height > 0) {
                // From the visible page's edge: the row just above it or just below it.
                const int32_t first = w->scroll / w->item_height;
                // With scroll 60, 90 visible and rows of 30, first is 2 and last is 4. Down then
                // aims at row 5 and up at row 1, wherever the cursor stands, and delta is the
                // distance from it.
                const int32_t last = (w->scroll + w->VisibleHeight()) / w->item_height - 1;
                delta = (upward ? first - 1 : last + 1) - before;
            }
            w->MoveCursor(delta);
            if (!Listed(w)) return false;
            // At an end the list scrolls instead (a heading above comes back into view).
            if (w->cursor == before) {
                // The limit is the offset at which the last row touches the bottom; a list that
                // fits has 0 and cannot scroll.
                const int32_t limit = std::max(0, w->content_height - w->VisibleHeight());
                w->scroll = std::clamp(w->scroll + delta * w->item_height, 0, limit);
            }
            w->flags |= kKeyMoved;
            return true;
        }
        case key_t::none:
            break;
    }
    return true;
}

// ---- layout and drawing ---------------------------------------------------------------------------

void ScriptWindow::Layout() {
    using namespace script_window_local;
    const std::array<int32_t, 16>& block = Windows().layout;
    auto half = [](float v) { return static_cast<int32_t>(v / 2); };
    // A size from the layout block counts only if its picture exists; without a block value, half
    // the picture is used, as one picture holds both opposite sides. The corner and vertical sizes
    // follow the same rule.
    border_x = block[0] != 0 ? (FrameImage(1) ? block[0] : 0) : half(ImageWidth(1));
    corner_w = block[0] != 0 ? (FrameImage(3) ? block[0] : 0) : half(ImageWidth(3));
    border_y = block[1] != 0 ? (FrameImage(2) ? block[1] : 0) : half(ImageHeight(2));
    corner_h = block[1] != 0 ? (FrameImage(3) ? block[1] : 0) : half(ImageHeight(3));
    const int32_t w = width != kAuto ? width : content_width;
    const int32_t h = VisibleHeight();
    const int32_t client_w = g_d3d_app ? static_cast<int32_t>(g_d3d_app->viewport.width) : 1280;
    const int32_t client_h = g_d3d_app ? static_cast<int32_t>(g_d3d_app->viewport.height) : 720;
    int32_t left = x != kAuto ? x : (client_w - w) / 2;
    int32_t top = y != kAuto ? y : (client_h - h) / 2;
    // A window over the right edge is pushed back with its border: in 1280 pixels, left 1000,
    // width 300 and border 10 exceed by 30, so left becomes 970.
    if (left + w + border_x > client_w) left -= left + w + border_x - client_w;
    if (top + h + border_y > client_h) top -= top + h + border_y - client_h;
    // Applied last, so a window too large for the screen keeps its left and top in view and runs
    // over on the other sides.
    left = std::max(left, border_x);
    top = std::max(top, border_y);
    inner = {left, top, left + w, top + h};
    outer = {left - border_x, top - border_y, left + w + border_x, top + h + border_y};
}

// Draws the blurred scene under the background while kBlurRequested is set, and frees the blur
// object once it is not. kBlurApplied records whether the last attempt succeeded.
void ScriptWindow::DrawBlur(const RectF& box) {
    if (!(flags & kBlurRequested)) {
        blur_.reset();
        flags &= ~kBlurApplied;
        return;
    }
    if (!blur_) blur_ = std::make_unique<menu2::bokeh_t>();
    // Rounded outwards, so the blur covers pixels the background touches in part. Its strength is
    // the alpha byte of the window colour: 0x80 gives about 0.5.
    const int32_t pixels[4] = {
        static_cast<int32_t>(std::floor(box.left)), static_cast<int32_t>(std::floor(box.top)),
        static_cast<int32_t>(std::ceil(box.right)), static_cast<int32_t>(std::ceil(box.bottom))};
    if (blur_->Draw(pixels, static_cast<float>(colour >> 24) / 255.0f))
        flags |= kBlurApplied;
    else
        flags &= ~kBlurApplied;
}

bool ScriptWindow::GetItemRect(d3d::Rect* out, int32_t index) const {
    if (index < 0) index = cursor;
    if (index >= static_cast<int32_t>(entries.size())) return false;
    // The row is cut to the text area: with top 100, rows of 30 and scroll 45, row 1 starts at 85
    // and comes out as 100 to 115. A row out of view still returns true, but with its bottom at or
    // above its top.
    const int32_t top = inner.top + index * item_height - scroll;
    *out = {inner.left, std::max(top, inner.top), inner.right, std::min(top + item_height, inner.bottom)};
    return true;
}

void ScriptWindow::Draw() {
    using namespace script_window_local;
    windows_state_t& st = Windows();
    if (flags & kHidden) return;
    // Set before the next two exits, so a suppressed window, or one whose owner answers code 15
    // with non-zero, counts as drawn too.
    flags |= kDrawn;
    if (flags & kSuppressed) {
        flags &= ~kKeyMoved;
        return;
    }
    if (CallCallback(15, 0) != 0) return;
    // The frame pictures are made for rows of 30, so rows of 45 enlarge borders and arrows by 1.5.
    // At scale 1 point sampling keeps them sharp.
    const float s = static_cast<float>(item_height) / 30.0f;
    const std::array<int32_t, 16>& block = st.layout;
    const float left = static_cast<float>(inner.left), top = static_cast<float>(inner.top);
    const float w = static_cast<float>(inner.right - inner.left),
                h = static_cast<float>(inner.bottom - inner.top);
    const float bx = static_cast<float>(border_x), by = static_cast<float>(border_y);
    graphic::scoped_render_state_t blend(d3d::rs::kAlphaBlendEnable, 1u);
    graphic::scoped_render_state_t src(d3d::rs::kSrcBlend, d3d::blend::kSrcAlpha);
    graphic::scoped_render_state_t dst(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
    const uint32_t filter = s == 1.0f ? d3d::filter::kPoint : d3d::filter::kLinear;
    graphic::scoped_sampler_pair_t filters(0, d3d::ss::kMinFilter, filter, d3d::ss::kMagFilter, filter);
    // The edges and the background ask for more picture than there is; wrapping repeats it instead
    // of stretching the last pixels.
    graphic::scoped_sampler_state_t wrap_u(0, d3d::ss::kAddressU, d3d::address::kWrap);
    graphic::scoped_sampler_state_t wrap_v(0, d3d::ss::kAddressV, d3d::address::kWrap);
    // The background: the text area at one picture pixel per screen pixel, over the
    // blurred scene when the window asks for it.
    if (!(flags & kNoBackground)) {
        const float il = static_cast<float>(block[2]), it = static_cast<float>(block[3]);
        const float ir = static_cast<float>(block[4]), ib = static_cast<float>(block[5]);
        const RectF source{il, it, 2 * bx - ir + w, 2 * by - ib + h};
        const float ox = left - bx * s, oy = top - by * s;
        // Insets and borders are scaled, the text area is not. With left 100, border 10, scale 1.5
        // and insets of 4, the box runs from 85 + 6 = 91 to 109 + w, which is 6 inside the frame
        // on both sides.
        const RectF dest{ox + std::trunc(il * s), oy + std::trunc(it * s),
                         ox + std::trunc((2 * bx - ir) * s) + w, oy + std::trunc((2 * by - ib) * s) + h};
        DrawBlur(dest);
        DrawPiece(0, dest, source, colour);
    }
    if (!(flags & kNoEdges)) {
        const float cw = static_cast<float>(corner_w), ch = static_cast<float>(corner_h);
        const float ol = left - std::trunc(bx * s), ot = top - std::trunc(by * s);
        const float orr = left + w + std::trunc(bx * s), ob = top + h + std::trunc(by * s);
        if (cw > 0 && ch > 0) {
            const float iw = ImageWidth(3), ih = ImageHeight(3);
            const float sw = std::trunc(cw * s), sh = std::trunc(ch * s);
            DrawPiece(3, {ol, ot, ol + sw, ot + sh}, {0, 0, cw, ch}, colour);
            DrawPiece(3, {orr - sw, ot, orr, ot + sh}, {iw - cw, 0, iw, ch}, colour);
            DrawPiece(3, {ol, ob - sh, ol + sw, ob}, {0, ih - ch, cw, ih}, colour);
            DrawPiece(3, {orr - sw, ob - sh, orr, ob}, {iw - cw, ih - ch, iw, ih}, colour);
        }
        const float w1 = ImageWidth(1), h2 = ImageHeight(2);
        // Dividing the length by the scale keeps the pattern in proportion: 90 screen pixels at
        // 1.5 show 60 picture pixels. The near side uses the picture's first bx columns, the far
        // side its last.
        DrawPiece(1, {ol, top, left, top + h}, {0, 0, bx, h / s}, colour);
        DrawPiece(1, {left + w, top, orr, top + h}, {w1 - bx, 0, w1, h / s}, colour);
        DrawPiece(2, {left, ot, left + w, top}, {0, 0, w / s, by}, colour);
        DrawPiece(2, {left, top + h, left + w, ob}, {0, h2 - by, w / s, h2}, colour);
    }
    // The scroll bar: a thumb in the upper right cell, the arrows below.
    up_arrow = down_arrow = thumb = d3d::Rect{0, 0, 0, 0};
    const int32_t visible = VisibleHeight();
    if (entries.size() > 1 && FrameImage(4)) {
        const float cw = ImageWidth(4) / 2, ch = ImageHeight(4) / 2;
        const float sw = std::trunc(cw * s), sh = std::trunc(ch * s);
        if (content_height > visible && !(flags & (kSuppressed | kNoThumb | kInactive))) {
            // The thumb's length is the visible share of the list, at most one cell: 90 of 300
            // gives 90 * 90 / 300 = 27. At scroll 105 of 210 it stands halfway down the remaining
            // 63, at 31.5. The check above rules out a division by 0.
            const float th = std::min(static_cast<float>(visible) * visible / content_height, sh);
            const float ty = top + block[7] * s +
                             static_cast<float>(scroll) * (static_cast<float>(visible) - th) /
                                 static_cast<float>(content_height - visible);
            const float tx = left + w + block[6] * s;
            DrawPiece(4, {tx, ty, tx + sw, ty + th}, {cw, 1, 2 * cw, ch - 1}, colour);
            thumb = {static_cast<int32_t>(tx), static_cast<int32_t>(ty), static_cast<int32_t>(tx + sw),
                     static_cast<int32_t>(ty + th)};
        }
        const float ax = left + w / 2 - sw / 2;
        const bool last = cursor >= static_cast<int32_t>(entries.size()) - 1;
        // More rows below are not enough: on the last entry the arrow is left out, as the cursor
        // has nowhere to go. The up arrow does the same on the first.
        if (scroll + visible < content_height && !last && !(flags & kNoDownArrow)) {
            const float dx = ax + block[10] * s, dy = top + h + block[11] * s;
            DrawPiece(4, {dx, dy, dx + sw, dy + sh}, {0, ch, cw, 2 * ch}, colour);
            down_arrow = {static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(dx + sw),
                          static_cast<int32_t>(dy + sh)};
        }
        if (scroll > 0 && cursor > 0) {
            const float ux = ax + block[8] * s, uy = top - sh + block[9] * s;
            DrawPiece(4, {ux, uy, ux + sw, uy + sh}, {cw, ch, 2 * cw, 2 * ch}, colour);
            up_arrow = {static_cast<int32_t>(ux), static_cast<int32_t>(uy), static_cast<int32_t>(ux + sw),
                        static_cast<int32_t>(uy + sh)};
        }
    }
    // The entries from the first visible row; the cursor's row glows.
    const auto n = static_cast<int32_t>(entries.size());
    const int32_t first = (flags & kFreeScroll) ? scroll / item_height : scroll / item_height;
    for (int32_t i = std::max(0, first); i < n; ++i) {
        d3d::Rect row{};
        const int32_t row_top = inner.top + i * item_height - scroll;
        if (row_top >= inner.bottom) break;
        // Rows outside the text area come back with no height.
        if (!GetItemRect(&row, i) || row.bottom <= row.top) continue;
        const CMenuEntry& e = entries[static_cast<size_t>(i)];
        if (i == cursor && st.active == this && !(e.flags & kEntryNoHighlight) &&
            !(flags & (kInactive | kSuppressed))) {
            graphic::scoped_render_state_t add(d3d::rs::kDestBlend, d3d::blend::kOne);
            // The alpha swings as the absolute value of a sine: 0 right after a move, full after
            // about 0.79 seconds, and 0 again after about 1.57.
            const auto glow = static_cast<uint32_t>(std::fabs(std::sin(2.0 * st.hover_time)) * 255.0);
            const RectF glow_rect{static_cast<float>(row.left) - 0.5f, static_cast<float>(row.top) - 0.5f,
                                  static_cast<float>(row.right) - 0.5f,
                                  static_cast<float>(row.bottom) - 0.5f};
            D3D_ColorFill(&glow_rect, glow << 24 | 0x0000A0u);
            // The pointer is moved only after a key or an activation, so it stays free otherwise.
            // It lands on the cursor's own row, so the hover test that follows changes nothing.
            if ((flags & kKeyMoved) && (flags & (kPointerFollows | kKeyFollow))) {
                MovePointerTo((row.left + row.right) / 2, (row.top + row.bottom) / 2);
                flags &= ~kKeyFollow;
            }
        }
        // A non-zero answer means that this entry's text is not drawn here. The owner must not add
        // or remove entries in this call, since the loop goes on with the same reference and
        // count.
        if (CallCallback(16, reinterpret_cast<intptr_t>(&e)) != 0) continue;
        // Rows cut by the text area's edge are left out rather than drawn over the frame.
        if (row.bottom - row.top < item_height) continue;
        // An entry colour of -1 means none of its own; any other value wins even over the disabled
        // colour.
        const uint32_t text = e.colour != -1 ? static_cast<uint32_t>(e.colour)
                                             : ((e.flags & kEntryDisabled) ? disabled_colour : text_colour);
        int32_t tw = 0, th = 0;
        if (font) font->Measure(e.text.data(), e.text.data() + e.text.size(), &tw, &th);
        // Centred in the row by its measured height: a text 18 high in a row of 30 starts 6 lower.
        DrawText(font.get(), row.left, row.top + (item_height - th) / 2, text, e.text);
    }
    // The flags are written after this call, so the owner must leave the window alive here.
    CallCallback(18, 0);
    flags &= ~kKeyMoved;
}

void ScriptWindow::DrawAll() {
    using namespace script_window_local;
    windows_state_t& s = Windows();
    if (s.list.empty()) return;
    graphic::scoped_render_state_t zenable(d3d::rs::kZEnable, 0u);
    graphic::scoped_render_state_t zwrite(d3d::rs::kZWriteEnable, 0u);
    graphic::scoped_render_state_t test(d3d::rs::kAlphaTestEnable, 0u);
    // Back to front: the other windows by level (higher further back), the active one last.
    std::vector<ScriptWindow*> order(s.list.begin(), s.list.end());
    // The sort works on a copy, because Deactivate relies on the list's own order. Windows of
    // equal level keep their order of construction.
    std::stable_sort(order.begin(), order.end(),
                     [](const ScriptWindow* a, const ScriptWindow* b) { return a->level > b->level; });
    for (ScriptWindow* w : order)
        if (w != s.active) w->Draw();
    if (s.active && Listed(s.active)) s.active->Draw();
    // Code 19 may destroy windows: the copy keeps the loop valid, and the check skips those
    // already gone.
    const std::vector<ScriptWindow*> shown(s.list.begin(), s.list.end());
    for (ScriptWindow* w : shown)
        if (Listed(w) && !(w->flags & kHidden)) w->CallCallback(19, 0);
}

// Finds the window under the pointer, tells its owner, and moves the cursor to the row there.
// UpdateAll calls it when the pointer has moved, so a resting pointer does not pull the cursor
// back from a row chosen by key.
void ScriptWindow::UpdateHover(int32_t px, int32_t py) {
    using namespace script_window_local;
    windows_state_t& s = Windows();
    ScriptWindow* active = s.active;
    ScriptWindow* found = nullptr;
    bool scroll_part = false;
    auto test = [&](ScriptWindow* w) {
        if (InRect(w->up_arrow, px, py) || InRect(w->down_arrow, px, py) || InRect(w->thumb, px, py)) {
            scroll_part = true;
            return true;
        }
        return InRect(w->inner, px, py);
    };
    // The active window is tested first and wins where windows overlap.
    if (active && !(active->flags & (kInactive | kSuppressed | kHidden)) && test(active)) found = active;
    for (size_t i = 0; !found && i < s.list.size(); ++i) {
        ScriptWindow* w = s.list[i];
        // Windows with a lower level than the active one are left out.
        if ((active && w->level < active->level) || (w->flags & (kInactive | kSuppressed | kHidden)))
            continue;
        if (test(w)) found = w;
    }
    if (!found) return;
    // The position travels in one number, y above the low 16 bits and x in them: x 300, y 200
    // gives 200 * 65536 + 300.
    const intptr_t packed = static_cast<intptr_t>(py) << 16 | (px & 0xFFFF);
    found->CallCallback(scroll_part ? 4 : 3, packed);
    if (!Listed(found) || scroll_part || found->entries.empty()) return;
    // Under a modal active window the others still hear of the pointer through the callback, but
    // cannot take the cursor or become active.
    if (found != active && active && (active->flags & kModal)) return;
    // With the text area's top at 100, scroll 30 and rows of 30, a pointer at y 175 gives 105 / 30
    // = row 3.
    const int32_t index = (py - found->inner.top + found->scroll) / std::max(1, found->item_height);
    if (index < 0 || index >= static_cast<int32_t>(found->entries.size()) || Disabled(*found, index)) return;
    found->Activate();
    // Activate has called the owners, so the window is looked up again before its cursor is
    // changed.
    if (!Listed(found) || index == found->cursor) return;
    found->cursor = index;
    s.hover_time = 0.0;
    found->CallCallback(14, index);
    s.repeat_timer = 0.0;
}

// Loads the frame pictures the windows share, or releases them for a null path. Borders are
// computed in Layout, so a window already laid out keeps its old sizes until it is laid out again.
void ScriptWindow::SetDefaultFrame(const char* path) {
    using namespace script_window_local;
    windows_state_t& s = Windows();
    if (!path) {
        for (TextureRef& t : s.frame) t = TextureRef();
        return;
    }
    const std::string name = path;
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    // The digit goes before the extension: "frame.png" gives "frame0.png" to "frame4.png". A dot
    // inside a folder name does not count, so "a.b/frame" gives "a.b/frame0".
    const size_t at =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
    for (int i = 0; i < 5; ++i) {
        const std::string file = name.substr(0, at) + static_cast<char>('0' + i) + name.substr(at);
        // A picture without a file keeps the one loaded before.
        if (!FileExistsA(file.c_str(), nullptr, nullptr)) continue;
        D3DTexture* t = nullptr;
        if (d3d::Succeeded(D3DTexture::NewFromFile(file.c_str(), D3DTexture::kOptionPrivateCopy, 0,
                                                   d3d::Format::Unknown, d3d::Pool::Managed, &t)) &&
            t)
            s.frame[i] = TextureRef::Adopt(t);
        else if (t)
            t->Release();
    }
}

// True as well when there are no windows. A suppressed window does not count as hidden.
bool AreAllScriptWindowsHidden() {
    for (const ScriptWindow* w : ScriptWindow::All())
        if (!(w->flags & ScriptWindow::kHidden)) return false;
    return true;
}

bool PointerGliding() {
    return menu2::settings::cursor_auto_move && menu2::pointer::glide_pending &&
           menu2::pointer::glide_pending();
}

// Glides when the setting and the hook allow it, otherwise jumps. With neither hook set the
// pointer stays where it is.
void MovePointerTo(int32_t x, int32_t y, bool at_once) {
    if (!at_once && menu2::settings::cursor_auto_move && menu2::pointer::glide_to)
        menu2::pointer::glide_to(x, y);
    else if (menu2::pointer::set_at_once)
        menu2::pointer::set_at_once(x, y);
}

}  // namespace quenlow::scenario
