/*
 * Gathers what each page showed and spoke into a current entry, commits it to a list, and shows
 * that list again in a view of four slots. Slots and `top` hold entry numbers that count from
 * `first_`, so `first_` is subtracted before `entries_` is indexed. Recording does nothing while
 * the view is open, which keeps the list still beneath it. HandleInput() reduces wheel, mouse,
 * keys and pad to one command per call and hands it to ScrollUp(), ScrollDown() or Close(). Open()
 * hides the message windows, script windows and wait mark and notes which were showing, so that
 * Close() can bring back just those. The skip and auto mode toggles are here as well.
 */
#include "scenario/windows/backlog.h"

#include <algorithm>
#include <cfloat>

#include "engine/process.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "menu/settings.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/registry_settings.h"
#include "olib/trace.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/read_marks.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"
#include "scenario/windows/window_buttons.h"
#include "sound/ds_sound.h"
#include "sound/volume_settings.h"

namespace quenlow::scenario {

namespace backlog_local {

// DirectInput key codes the view reads.
constexpr uint32_t kKeyEscape = 0x01, kKeyBackspace = 0x0E, kKeyReturn = 0x1C, kKeyPad8 = 0x48,
                   kKeyPad2 = 0x50, kKeyPadEnter = 0x9C, kKeyHome = 0xC7, kKeyUp = 0xC8, kKeyPageUp = 0xC9,
                   kKeyEnd = 0xCF, kKeyDown = 0xD0, kKeyPageDown = 0xD1;
constexpr int kRoleDecide = 4, kRoleCancel = 5;
// Commands from ScrollPartCommand() and the key tests to the switch in HandleInput(); 0 means no
// command.
constexpr int32_t kClose = 1, kToOldest = 199, kLineUp = 200, kPageUp = 201, kToNewest = 207, kLineDown = 208,
                  kPageDown = 209;
constexpr double kFadeSeconds = 0.2;

// A page holds something to read: a character other than spaces and line breaks.
bool HasVisibleText(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        for (size_t i = 0; i < line.size(); ++i) {
            // `char` may be signed, in which case a comparison with 0x81 would never match.
            const unsigned char c = static_cast<unsigned char>(line[i]);
            // In Shift-JIS the full-width space is the byte pair 0x81 0x40. Both bytes are
            // skipped, since 0x40 alone would count as a visible "@". Every other non-blank byte
            // ends the search, so the loop never lands in the middle of a two-byte character.
            if (c == 0x81 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) == 0x40) {
                ++i;  // the full-width space
                continue;
            }
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return true;
        }
    return false;
}

FontDesc CurrentFont() {
    return WindowTextDesc(CurrentWindow());
}

// The index is not checked. Flag 6 keeps pages out of the backlog, and flag 5 keeps the backlog
// from opening.
bool FlagSet(int n) {
    return SceneState().system_flags[n] != 0;
}

bool SceneOnTop() {
    const CProcess* top = GetTopProcess();
    return top && top->name == "Script";
}

bool Inside(const d3d::Rect& r, int32_t x, int32_t y) {
    // The right and bottom edges are excluded, so neighbouring parts never both claim a pixel, and
    // a rectangle without width or height contains nothing.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The mouse on the scroll parts: the buttons (repeating while held), the bar above or
// below the thumb, and dragging the thumb. `by_button` tells that a line command came
// from a button.
int32_t ScrollPartCommand(CBacklogView& v, const DIApplicationState& in, int32_t x, int32_t y,
                          bool& by_button) {
    const backlog_scroll_parts_t parts = BacklogScrollParts(v);
    // A drag lasts until the button is released and shuts out the other parts. It returns no
    // command; HandleInput() looks at `dragging` to know that the mouse was used.
    if (v.dragging) {
        if (!in.mouse_down(0)) {
            v.dragging = false;
            return 0;
        }
        // Farther than 426 pixels to the side of the thumb's middle, the drag pauses but does not
        // end; moving back resumes it.
        if (std::abs(x - (parts.thumb.left + parts.thumb.right) / 2) <= 426 && parts.track_length > 0) {
            // Measured from where the drag began, not from the last call, so rounding does not add
            // up.
            v.thumb_offset = v.drag_start_offset + (y - v.drag_start_y);
            const int32_t offset = std::clamp(v.thumb_offset, 0, parts.track_length);
            // Adding 0.5 rounds to the nearest entry: offset 50 on a track of 200 with a range of
            // 10 gives 2.5, and the view goes to 3.
            const auto top =
                static_cast<int64_t>(static_cast<double>(offset) * v.scroll_range / parts.track_length + 0.5);
            GetBacklog().ScrollTo(top);
        }
        return 0;
    }
    const bool fires = in.mouse_fires(0) || in.mouse_triggered(0);
    if (!fires) return 0;
    // Set ahead of the two button tests so that their returns carry it, then cleared again for the
    // track and the thumb.
    by_button = true;
    if (Inside(parts.up, x, y)) return kLineUp;
    if (Inside(parts.down, x, y)) return kLineDown;
    by_button = false;
    // The track and the thumb need a fresh press. A held button repeats for the line buttons only,
    // so resting on the track does not page on and on.
    if (!in.mouse_triggered(0) || parts.track_length <= 0 || x < parts.thumb.left || x >= parts.thumb.right)
        return 0;
    if (Inside(parts.thumb, x, y)) {
        v.dragging = true;
        v.drag_start_offset = v.thumb_offset;
        v.drag_start_y = y;
        return 0;
    }
    if (y >= parts.track_start && y < parts.thumb.top) return kPageUp;
    // `track_length` is the thumb's travel and leaves out the thumb's own height, which is added
    // back here to reach the end of the visible track.
    if (y >= parts.thumb.bottom &&
        y < parts.track_start + parts.track_length + (parts.thumb.bottom - parts.thumb.top))
        return kPageDown;
    return 0;
}

const DIApplicationState* InputState() {
    // Null without an application; HandleInput() then reads no input but still runs its timers.
    return DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
}

}  // namespace backlog_local

void PlayWindowSound(const char* name) {
    // At level 0 the effects are muted, so the file is not even looked up.
    if (!g_data_file_table || settings::sound_effect_level == 0) return;
    const char* path = GetDataPathA(g_data_file_table, 9, name);
    // The level becomes a DirectSound volume: 10000 gives 0, full volume, and 4000 gives -6000.
    if (path) PlayOneShotSound(settings::sound_effect_level - 10000, path, 0, 1.0f);
}

CBacklog& GetBacklog() {
    static CBacklog backlog;
    return backlog;
}

bool CBacklog::IsOpen() const {
    // Both tests are needed: Close() clears `open` but keeps the view object so that its fade can
    // run out.
    return view_ && view_->open;
}

bool CBacklog::SlotHasEntry(int32_t slot) const {
    return IsOpen() && slot >= 0 && slot < 4 && view_->slots[slot] >= 0;
}

bool CBacklog::SlotHasPlayableVoice(int32_t slot) const {
    if (!SlotHasEntry(slot) || SceneState().system_menu_open || sound::volume_settings().voice_level <= 0)
        return false;
    // The slot holds an entry number, not a position in the list; SlotHasEntry() has already ruled
    // out -1 and a closed view.
    const BacklogEntry& e = entries_[static_cast<size_t>(view_->slots[slot]) - first_];
    return std::any_of(e.voices.begin(), e.voices.end(), [](const std::string& v) {
        return !v.empty() && GetSpeakerVoiceVolume(v.c_str(), false) > 0;
    });
}

// ---- building entries ----------------------------------------------------------------------------

void CBacklog::AddVoice(const char* name) {
    // A null name is kept as an empty one, so code that reads the voices has to skip empty names.
    if (!IsOpen()) current_.voices.emplace_back(name ? name : "");
}
void CBacklog::AddLine(const std::string& text) {
    if (!IsOpen()) current_.lines.push_back(text);
}
void CBacklog::SetName(const std::string& name) {
    if (!IsOpen()) current_.name = name;
}
void CBacklog::SetFace(const std::string& face) {
    if (!IsOpen()) current_.face = face;
}
void CBacklog::SetFont(const FontDesc& font) {
    if (!IsOpen()) current_.font = font;
}

void CBacklog::Commit() {
    using namespace backlog_local;
    // A page without visible text is still kept when it has a voice. An open view or flag 6
    // discards the page.
    if (!IsOpen() && !FlagSet(6) && (!current_.voices.empty() || HasVisibleText(current_.lines)))
        entries_.push_back(std::move(current_));
    // The reset happens whether or not the page was kept. After the move `current_` is in an
    // unspecified state, so it has to be assigned before anything is added to it.
    current_ = BacklogEntry{};
    current_.font = CurrentFont();
}

void CBacklog::RecordEntry(const std::string& text, const std::string& name, const char* voice,
                           const std::string& face) {
    // The page being built is set aside, because Commit() clears `current_`; it comes back below,
    // so this entry slips in ahead of the unfinished page.
    BacklogEntry kept = std::move(current_);
    current_ = BacklogEntry{};
    // With the view open `current_` stays empty, and Commit() has nothing to add.
    if (!IsOpen()) {
        current_.name = name;
        current_.face = face;
        AddVoice(voice);
        current_.font = backlog_local::CurrentFont();
        AddLine(text);
    }
    Commit();
    current_ = std::move(kept);
}

// ---- the view ---------------------------------------------------------------------------------------

size_t CBacklog::LastTop() const {
    // The highest `top` that still fills four slots: 10 entries give `first_` + 6. With four or
    // fewer it is `first_`, and the view cannot scroll.
    return first_ + (entries_.size() > 4 ? entries_.size() - 4 : 0);
}

// Returns the last filled slot, or -1 when none is. Entry numbers are consecutive, so filled slots
// come first: with 6 entries from 0 and `top` at 2, the slots hold 2 to 5 and the result is 3. The
// view must exist.
int32_t CBacklog::FillSlots() {
    int32_t filled = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t index = view_->top + static_cast<size_t>(i);
        view_->slots[i] = index < first_ + entries_.size() ? static_cast<int64_t>(index) : -1;
        if (view_->slots[i] >= 0) ++filled;
    }
    view_->dirty = true;
    return filled - 1;
}

void CBacklog::UpdateButtons() {
    if (entries_.size() <= 4) {
        view_->up_enabled = view_->down_enabled = false;
        // A range of 0 also makes BacklogScrollParts() return before it divides by the range.
        view_->scroll_range = 0;
        return;
    }
    view_->up_enabled = view_->top != first_;
    view_->down_enabled = view_->top != LastTop();
    view_->scroll_position = static_cast<int32_t>(view_->top - first_);
    // Ten entries give a range of 6, and positions run from 0 to 6.
    view_->scroll_range = static_cast<int32_t>(entries_.size() - 4);
}

void CBacklog::CursorSound() const {
    PlayWindowSound("se004");
}

void CBacklog::Open(bool to_oldest) {
    using namespace backlog_local;
    if (IsOpen()) return;
    // A closed view may still be here while its fade runs; the new one starts from nothing.
    view_.reset();
    scene_state_t& s = SceneState();
    if (s.auto_mode || s.skip_requested) {
        s.auto_wait_ms = 0;
        s.auto_mode = 0;
        // With this setting skipping survives the opening of the backlog; auto mode ends either
        // way.
        if (!settings::msg_skip_low_cancel) {
            s.skip_requested = 0;
            app::skip_mode = 0;
        }
        // The buttons and the mark stop showing the mode that ended.
        UpdateButtonEnables();
        UpdateModeMark();
    }
    view_ = std::make_unique<CBacklogView>();
    ClearFontCache();
    if (to_oldest) {
        view_->top = first_;
        FillSlots();
        view_->cursor = 3;
        for (int i = 0; i < 3; ++i)
            if (view_->slots[i] >= 0) {
                view_->cursor = i;
                break;
            }
    } else {
        view_->top = LastTop();
        // FillSlots() gives -1 for an empty list, which must not become a cursor index.
        view_->cursor = std::max(0, FillSlots());
    }
    lock_time = 0.2;
    // Windows that were hidden already are not noted, so Close() does not reveal them.
    for (ScriptWindow* w : ScriptWindow::All())
        if (!(w->flags & ScriptWindow::kHidden)) {
            w->flags |= ScriptWindow::kHidden;
            view_->hidden_menus.push_back(w);
        }
    UpdateButtons();
    for (int i = 0; i < 2; ++i) {
        view_->window_shown[i] = Window(i).state == 2;
        if (view_->window_shown[i]) {
            const int saved = s.message_window_index;
            // HideMessageWindow() takes no window number, so the current index is switched for the
            // call and put back afterwards.
            s.message_window_index = i;
            HideMessageWindow(true);
            s.message_window_index = saved;
        }
    }
    // The mark's state has to be read before the next line hides it.
    view_->mark_shown = WaitMarkShown();
    ShowWaitMark(false);
    view_->fade = settings::adv_effect_enable ? kFadeSeconds : 0.0;
    if (settings::voice_skip && !PlayingVoices().empty()) StopAllVoices();
    WriteTraceLine("the backlog opens");
}

void CBacklog::Close() {
    if (!IsOpen()) return;
    // Cleared first, so that IsOpen() is already false for everything called below. The view
    // object stays, because the code below still needs its notes and HandleInput() runs down its
    // fade.
    view_->open = false;
    WriteTraceLine("the backlog closes");
    scene_state_t& s = SceneState();
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        if (!view_->window_shown[i]) continue;
        any = true;
        const int saved = s.message_window_index;
        s.message_window_index = i;
        ShowMessageWindow();
        s.message_window_index = saved;
    }
    if (any && !settings::adv_effect_enable) s.message_fade = 0.0;
    if (view_->mark_shown) ShowWaitMark(true);
    // The hidden script windows come back (those still open); the last one leads.
    ScriptWindow* last = nullptr;
    for (ScriptWindow* w : view_->hidden_menus) {
        const auto& all = ScriptWindow::All();
        // A script window may have been destroyed while the backlog was open. The search compares
        // pointers without following them, so a stale one is skipped and never dereferenced.
        if (std::find(all.begin(), all.end(), w) == all.end()) continue;
        w->flags &= ~ScriptWindow::kHidden;
        last = w;
    }
    view_->hidden_menus.clear();
    if (last) last->Activate();
    view_->fade = settings::adv_effect_enable ? backlog_local::kFadeSeconds : 0.0;
    ClearFontCache();
    if (DIApplication::current) DIApplication::current->Refresh();
}

// HandleInput() calls this when the view has already closed; Close() then returns at once, and
// what remains is the sound and the click cooldown.
void CBacklog::Cancel() {
    Close();
    PlayWindowSound("se002");
    SceneState().click_cooldown = 0.5;
}

// The offset counts from the oldest entry and is clamped: with 7 entries the last offset is 3, so
// 5 becomes 3. False means the top did not move, and the paging commands take that as the sign to
// move the cursor instead.
bool CBacklog::ScrollTo(int64_t offset) {
    if (!view_) return false;
    const int64_t last = static_cast<int64_t>(LastTop() - first_);
    offset = std::clamp<int64_t>(offset, 0, last);
    const size_t top = first_ + static_cast<size_t>(offset);
    if (top == view_->top) return false;
    view_->top = top;
    UpdateButtons();
    FillSlots();
    return true;
}

// Kind 3 goes to the oldest entry, 2 moves a page, 1 scrolls the view and 0 moves the cursor
// first. On a closed backlog it may open the view, yet still returns false.
bool CBacklog::ScrollUp(int32_t kind) {
    if (entries_.empty()) return false;
    if (!IsOpen()) {
        const scene_state_t& s = SceneState();
        if (s.page_wait && CurrentWindow().state == 2 && BacklogMayOpen()) Open(kind == 3);
        return false;
    }
    TrimFontCache();
    CBacklogView& v = *view_;
    if (kind == 3) {
        v.top = first_;
        FillSlots();
        UpdateButtons();
        for (int i = 0; i < 4; ++i)
            if (v.slots[i] >= 0) {
                v.cursor = i;
                break;
            }
        CursorSound();
        return true;
    }
    // A page is three entries, so one of the four stays visible for orientation. Near the top the
    // step is shortened: from offset 2 it goes to 0.
    if (kind == 2 && ScrollTo(static_cast<int64_t>(v.top - first_) - 3)) return true;
    bool moved = false;
    // A line scroll (kind 1) moves the cursor only once the view is at the oldest entry. A page
    // step gets here when the view could not move, and then takes the cursor up by as much as
    // three slots.
    if (v.top == first_ || kind == 0 || kind == 2) {
        for (int n = 0; n < (kind == 2 ? 3 : 1); ++n) {
            int32_t c = v.cursor - 1;
            while (c >= 0 && v.slots[c] < 0) --c;
            if (c < 0) break;
            v.cursor = c;
            v.dirty = true;
            moved = true;
        }
        if (moved) {
            UpdateButtons();
            CursorSound();
            return true;
        }
    }
    if (v.top == first_) return false;
    // The cursor keeps its slot while the entries shift, so it now stands on an entry one older.
    --v.top;
    FillSlots();
    UpdateButtons();
    return true;
}

bool CBacklog::ScrollDown(int32_t kind) {
    if (!IsOpen()) return false;
    TrimFontCache();
    CBacklogView& v = *view_;
    if (kind == 3) {
        const size_t top = LastTop();
        const int32_t old_cursor = v.cursor;
        const size_t old_top = v.top;
        v.top = top;
        const int32_t last = FillSlots();
        v.cursor = std::max(0, last);
        UpdateButtons();
        if (v.top != old_top || v.cursor != old_cursor) {
            CursorSound();
            return true;
        }
        // Nothing changed, so the view was already at the newest entry. Neither the page step nor
        // the cursor can move then, and the call ends by closing the view.
        kind = 2;
    }
    if (kind == 2 && ScrollTo(static_cast<int64_t>(v.top - first_) + 3)) return true;
    // A line scroll moves the view before the cursor, the reverse of kind 0, which gets to the
    // same step further down once the cursor is in the last slot.
    if (v.top < LastTop() && kind == 1) {
        ++v.top;
        FillSlots();
        UpdateButtons();
        return true;
    }
    bool moved = false;
    for (int n = 0; n < (kind == 2 ? 3 : 1); ++n) {
        int32_t c = v.cursor + 1;
        while (c < 4 && v.slots[c] < 0) ++c;
        if (c >= 4) break;
        v.cursor = c;
        v.dirty = true;
        moved = true;
    }
    if (moved) {
        CursorSound();
        return true;
    }
    if (v.top < LastTop()) {
        ++v.top;
        FillSlots();
        UpdateButtons();
        return true;
    }
    // Past the newest entry: the view closes.
    Close();
    return true;
}

void CBacklog::HandleInput(int32_t cursor_x, int32_t cursor_y, double& step, bool& consumed) {
    using namespace backlog_local;
    // The view object outlives Close(), so the closing fade is counted down here too.
    if (view_) view_->fade = std::max(0.0, view_->fade - step);
    if (lock_time > 0.0) lock_time = std::max(0.0, lock_time - step);
    const DIApplicationState* in = InputState();
    const bool was_open = IsOpen();
    const scene_state_t& s = SceneState();
    int32_t command = 0;
    bool by_wheel = false, part_used = false;
    // From outside, the backlog opens only during a page wait with the message window shown. The
    // wheel is the one input below that is read while the view is closed.
    const bool may_open = !was_open && s.page_wait && CurrentWindow().state == 2 && !entries_.empty();
    if (in && !consumed && ((was_open && !s.system_menu_open) || may_open)) {
        // The wheel: more than a notch either way.
        if (menu2::settings::wheel_enable && in->wheel_notch > 0) {
            // Movement adds up across calls and must exceed one notch: with a notch of 120, a
            // single 120 does nothing and the next one fires. The sum then returns to 0, and any
            // excess is dropped.
            wheel_ += in->mouse.wheel;
            if (wheel_ > in->wheel_notch) {
                command = kLineUp;
                by_wheel = true;
                wheel_ = 0;
            } else if (wheel_ < -in->wheel_notch) {
                command = kLineDown;
                by_wheel = true;
                wheel_ = 0;
            }
        }
        // The stick must pass 90% of its range, so 900 of 1000. The minimum of 1 matters when the
        // range is 0: a resting stick would otherwise satisfy `y <= -threshold`.
        const int32_t threshold = std::max(1, in->pad_max * 9 / 10);
        const uint32_t cancel_key = GetKeyCustom(kRoleCancel);
        if (command == 0 && was_open) {
            // `by_wheel` doubles as the button flag, so the line buttons scroll the view as the
            // wheel does, while the arrow keys move the cursor.
            command = ScrollPartCommand(*view_, *in, cursor_x, cursor_y, by_wheel);
            part_used = command != 0 || view_->dragging;
        }
        if (command == 0 && was_open) {
            // A custom key of 0 is not looked up; the same holds for the decide key further down.
            if (in->key_triggered(kKeyEscape) || in->key_triggered(kKeyBackspace) ||
                (cancel_key && in->key_triggered(cancel_key)) || in->pad_triggered(1))
                command = kClose;
            else if (in->key_fires(kKeyUp) || in->key_fires(kKeyPad8) || in->pad.joy.y <= -threshold)
                command = kLineUp;
            else if (in->key_fires(kKeyDown) || in->key_fires(kKeyPad2) || in->pad.joy.y >= threshold)
                command = kLineDown;
            else if (in->key_fires(kKeyHome))
                command = kToOldest;
            else if (in->key_fires(kKeyEnd))
                command = kToNewest;
            else if (in->key_fires(kKeyPageUp) || in->pad_triggered(4) || in->pad_triggered(6))
                command = kPageUp;
            else if (in->key_fires(kKeyPageDown) || in->pad_triggered(5) || in->pad_triggered(7))
                command = kPageDown;
        }
    }
    const int32_t line_kind = by_wheel ? 1 : 0;
    switch (command) {
        case kClose:
            Close();
            break;
        case kToOldest:
            ScrollUp(3);
            break;
        case kLineUp:
            ScrollUp(line_kind);
            break;
        case kPageUp:
            ScrollUp(2);
            break;
        case kToNewest:
            ScrollDown(3);
            break;
        case kLineDown:
            ScrollDown(line_kind);
            break;
        case kPageDown:
            ScrollDown(2);
            break;
        default:
            break;
    }
    if (part_used && IsOpen()) consumed = true;
    // Comparing with the state at entry catches both ways of closing, the close command and
    // scrolling past the newest entry.
    if (was_open && !IsOpen()) {
        Cancel();
        consumed = true;
    } else if (!was_open && IsOpen()) {
        PlayWindowSound("se001");
        consumed = true;
    }
    if (!IsOpen() || consumed || !in) {
        // The caller's time step shrinks to the smallest normal positive double: time practically
        // stands still, but a test for `step > 0` still holds. A step of 0 stays 0.
        if (IsOpen() && step > 0.0) step = DBL_MIN;
        return;
    }
    // The mouse over the slots moves the cursor.
    const scene_screen_t& sc = scene_screen;
    // At a height of 720 a row is 180, so 400 pixels down is slot 2. The minimum of 1 keeps the
    // division below from dividing by zero.
    const int32_t row = std::max(1, (sc.bottom - sc.top) / 4);
    // Only a mouse that moved takes the cursor along; a resting one would otherwise undo each move
    // made with the keys. The rightmost 166 pixels do not select.
    if ((cursor_x != view_->hover_x || cursor_y != view_->hover_y) && cursor_x >= sc.left &&
        cursor_x < sc.right - 166 && cursor_y >= sc.top && cursor_y < sc.bottom) {
        view_->hover_x = cursor_x;
        view_->hover_y = cursor_y;
        // The row height is rounded down, so the last pixels can compute to 4: at height 722, 721
        // / 180 is 4 and is held at 3.
        const int32_t slot = std::min(3, (cursor_y - sc.top) / row);
        if (view_->slots[slot] >= 0 && slot != view_->cursor) {
            view_->cursor = slot;
            view_->dirty = true;
            PlayWindowSound("se004");
        }
    }
    // Replaying the cursor's voices.
    const uint32_t decide_key = GetKeyCustom(kRoleDecide);
    if (in->mouse_triggered(0) || in->key_triggered(kKeyReturn) || in->key_triggered(kKeyPadEnter) ||
        (decide_key && in->key_triggered(decide_key)) || in->pad_triggered(0) || in->pad_triggered(3)) {
        if (view_->slots[view_->cursor] >= 0 && sound::volume_settings().voice_level > 0) {
            const BacklogEntry& e = entries_[static_cast<size_t>(view_->slots[view_->cursor]) - first_];
            bool any = false;
            // PlayVoice() stands on the left of `||` so that it runs for every voice; the other
            // way round, the first success would stop the rest from playing.
            for (const std::string& voice : e.voices)
                if (!voice.empty()) any = PlayVoice(voice.c_str(), true, true) || any;
            if (any) SetStopBeforeNext(true);
        }
        // The press counts as used even when the entry has no voice to play.
        consumed = true;
    }
    if (step > 0.0) step = DBL_MIN;
}

void CBacklog::Dump() const {
    if (entries_.empty()) {
        WriteLogLine("<none>");
        return;
    }
    auto dump = [](const BacklogEntry& e) {
        WriteLogLine(" name  : %s", e.name.c_str());
        if (!e.face.empty()) WriteLogLine(" face  : %s", e.face.c_str());
        for (const std::string& v : e.voices) WriteLogLine(" voice : %s", v.c_str());
        for (size_t i = 0; i < e.lines.size(); ++i)
            WriteLogLine(i == 0 ? " msg   : %s" : "         %s", e.lines[i].c_str());
    };
    // Slots fill from the front, so a filled fourth slot means all four are. With fewer entries,
    // or the view closed, just the newest entry is written.
    if (IsOpen() && view_->slots[3] >= 0) {
        for (int i = 0; i < 4; ++i) {
            if (view_->slots[i] < 0) continue;
            WriteLogLine("<back %d>", i);
            dump(entries_[static_cast<size_t>(view_->slots[i]) - first_]);
        }
        WriteLogLine("<new>");
    }
    dump(entries_.back());
}

void CBacklog::Reset() {
    // The view goes without Close(), so the windows and the mark it had hidden are not shown again
    // here. Entry numbers restart at 0 together with the list.
    view_.reset();
    entries_.clear();
    first_ = 0;
    current_ = BacklogEntry{};
    lock_time = 0.0;
    wheel_ = 0;
}

backlog_scroll_parts_t BacklogScrollParts(CBacklogView& v) {
    backlog_scroll_parts_t parts;
    if (v.scroll_range <= 0) return parts;
    if (!v.scroll_picture_tried) {
        // Set before the attempt, so a missing picture is not looked for again on every call for
        // this view.
        v.scroll_picture_tried = true;
        const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, 18, "frame4") : nullptr;
        D3DTexture* t = nullptr;
        if (path && FileExistsA(path, nullptr, nullptr) &&
            d3d::Succeeded(D3DTexture::NewFromFile(path, D3DTexture::kOptionPrivateCopy, 0,
                                                   d3d::Format::Unknown, d3d::Pool::Managed, &t)) &&
            t)
            v.scroll_picture = TextureRef::Adopt(t);
        else if (t)
            t->Release();
    }
    const D3DTexture* picture = v.scroll_picture.get();
    if (!picture) return parts;
    const scene_screen_t& sc = scene_screen;
    // The picture is two cells wide and two high; each button and the thumb take the size of one
    // cell.
    const auto w = static_cast<int32_t>(picture->image_width) / 2,
               h = static_cast<int32_t>(picture->image_height) / 2;
    if (v.up_enabled) parts.up = {sc.right - w, sc.top, sc.right, sc.top + h};
    if (v.down_enabled) parts.down = {sc.right - w, sc.bottom - h, sc.right, sc.bottom};
    // The track runs between the buttons; the thumb is one cell long.
    parts.track_start = sc.top + h;
    // One more cell is taken off for the thumb itself. From 0 to 720 with a cell of 40, the track
    // starts at 40 and the travel is 600; position 3 of 6 puts the thumb at offset 300, from 340
    // to 380.
    parts.track_length = std::max(0, sc.bottom - h - parts.track_start - h);
    // During a drag the thumb follows the mouse pixel by pixel; otherwise it sits at the position
    // of the top entry.
    const int32_t offset = v.dragging ? std::clamp(v.thumb_offset, 0, parts.track_length)
                                      : parts.track_length * v.scroll_position / v.scroll_range;
    // Written back because ScrollPartCommand() takes this offset as the starting point of the next
    // drag.
    v.thumb_offset = offset;
    parts.thumb = {sc.right - w, parts.track_start + offset, sc.right, parts.track_start + offset + h};
    return parts;
}

bool BacklogMayOpen() {
    const scene_state_t& s = SceneState();
    // The page wait is not part of this test; ScrollUp() checks that separately before it opens
    // the view.
    return backlog_local::SceneOnTop() && !s.system_menu_open && !s.input_locked &&
           !backlog_local::FlagSet(5) && !GetBacklog().entries().empty();
}

bool OpenBacklogIfAllowed() {
    CBacklog& b = GetBacklog();
    // A backlog that is already open is refused with the same sound as one that may not open.
    if (b.IsOpen() || !BacklogMayOpen()) {
        PlayWindowSound("se003");
        return false;
    }
    b.Open(false);
    PlayWindowSound("se001");
    return true;
}

// ---- reading modes --------------------------------------------------------------------------------

void ToggleSkipMode() {
    scene_state_t& s = SceneState();
    // Skipping can be turned on only if the page was read before or unread text may be skipped,
    // and with no script window showing. Otherwise the request is cleared, even when it was off.
    if ((settings::msg_skip_unseen || !IsPageUnread()) && AreAllScriptWindowsHidden())
        s.skip_requested = s.skip_requested ? 0 : 1;
    else
        s.skip_requested = 0;
    s.auto_mode = 0;
    // The request is kept while input is locked or skipping is disabled, but the application-wide
    // mode stays 0 in that case.
    app::skip_mode = (s.skip_requested && !s.input_locked && !s.skip_disabled) ? 1 : 0;
    UpdateButtonEnables();
    UpdateModeMark();
}

void ToggleAutoMode() {
    scene_state_t& s = SceneState();
    s.auto_mode = AreAllScriptWindowsHidden() && !s.auto_mode ? 1 : 0;
    s.skip_requested = 0;
    // Auto mode does not run beneath the open view. Close() is called directly, so neither the
    // cancel sound nor the click cooldown follows.
    if (s.auto_mode && GetBacklog().IsOpen()) GetBacklog().Close();
    UpdateButtonEnables();
    UpdateModeMark();
}

}  // namespace quenlow::scenario
