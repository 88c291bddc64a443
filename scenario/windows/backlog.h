// The backlog: every message page seen since the program started (speaker, face,
// voices, font and lines), shown on request four entries at a time over the scene,
// newest at the bottom; an entry's voices can be played again from it. While the
// view is open the scene stands still: the "Script" process hands the view its input
// first and steps the scene with a step too small to matter.
//
// One process-wide backlog; the view exists while it is open and while it fades out.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_texture.h"
#include "graphics/font_desc.h"
#include "platform/d3d/types.h"

class D3DFont;
class ISprite;

namespace quenlow::scenario {

class ScriptWindow;

struct BacklogEntry {
    std::string name;
    std::string face;
    std::vector<std::string> voices;
    FontDesc font{};
    std::vector<std::string> lines;
};

struct CBacklogView {
    size_t top = 0;                       // absolute index of the entry in slot 0
    int64_t slots[4] = {-1, -1, -1, -1};  // absolute entry indices; -1 empty
    int32_t cursor = 3;
    bool up_enabled = false, down_enabled = false;
    int32_t scroll_position = 0, scroll_range = 0;
    bool open = true;
    bool dirty = true;
    double fade = 0.0;
    bool window_shown[2] = {false, false};
    bool mark_shown = false;
    int32_t hover_x = 0x7FFFFFFF, hover_y = 0x7FFFFFFF;
    std::vector<std::shared_ptr<D3DFont>> slot_fonts;
    // The script windows the opening hid, shown again when the view closes.
    std::vector<ScriptWindow*> hidden_menus;
    // The scroll bar: the thumb's offset along the track and a drag in progress.
    int32_t thumb_offset = 0;
    bool dragging = false;
    int32_t drag_start_offset = 0, drag_start_y = 0;
    // The picture "frame4" of the scroll buttons and bar, loaded on first need.
    TextureRef scroll_picture;
    bool scroll_picture_tried = false;
    std::shared_ptr<ISprite> voice_marks[4];
};

// Where the view's scroll parts lie (client pixels): the up button at the top of the
// area's right edge, the down button at its bottom, the track between them and the
// thumb on it. Empty rectangles where a part is not shown.
struct backlog_scroll_parts_t {
    platform::d3d::Rect up{0, 0, 0, 0}, down{0, 0, 0, 0}, thumb{0, 0, 0, 0};
    int32_t track_start = 0, track_length = 0;
};
backlog_scroll_parts_t BacklogScrollParts(CBacklogView& view);

class CBacklog {
public:
    bool IsOpen() const;
    bool SlotHasEntry(int32_t slot) const;
    bool SlotHasPlayableVoice(int32_t slot) const;

    // Building the page's entry; each does nothing while the view is open.
    void AddVoice(const char* name);
    void AddLine(const std::string& text);
    void SetName(const std::string& name);
    void SetFace(const std::string& face);
    void SetFont(const FontDesc& font);
    // Ends the page's entry: stored when it has a voice or a visible character.
    void Commit();
    // A whole entry in one call (choices, recorded lines); the entry being built stays.
    void RecordEntry(const std::string& text, const std::string& name, const char* voice,
                     const std::string& face);

    void Open(bool to_oldest);
    void Close();
    // Closed by the player: the cancel sound, and the wheel rests half a second.
    void Cancel();
    // kind 0 line by key, 1 line by wheel or button, 2 page, 3 to the end.
    bool ScrollUp(int32_t kind);
    bool ScrollDown(int32_t kind);
    bool ScrollTo(int64_t offset);
    // The frame's input; `step` becomes the smallest positive step while the view is open.
    void HandleInput(int32_t cursor_x, int32_t cursor_y, double& step, bool& consumed);
    void Dump() const;
    // Draws the view and destroys it once its fade-out has run (see backlog_view.cpp).
    void Draw();
    // Everything forgotten (the game's teardown).
    void Reset();

    const std::deque<BacklogEntry>& entries() const { return entries_; }
    size_t first() const { return first_; }
    const BacklogEntry& current() const { return current_; }
    CBacklogView* view() const { return view_.get(); }
    // The remaining time in which page input does not act after opening.
    double lock_time = 0.0;

private:
    int32_t FillSlots();
    void UpdateButtons();
    size_t LastTop() const;
    void CursorSound() const;

    std::unique_ptr<CBacklogView> view_;
    std::deque<BacklogEntry> entries_;
    size_t first_ = 0;
    BacklogEntry current_;
    int32_t wheel_ = 0;
};

CBacklog& GetBacklog();
// The LOG command (menu bar, accelerator, window button): opens the view when the
// scene allows it.
bool OpenBacklogIfAllowed();
// Whether the backlog may open now: the top process is the scene, no system menu, no
// input lock (flag 8), no backlog lock (flag 5) and entries to show.
bool BacklogMayOpen();

// Plays a system sound of the scene ("se001" decide, "se002" cancel, "se003" refused,
// "se004" cursor) at the sound-effect level.
void PlayWindowSound(const char* name);

// ---- reading modes ----------------------------------------------------------------------------
// The skip switch: on only where the page marked last was read (or "MsgSkipUnseen").
void ToggleSkipMode();
// The auto switch: closes an open backlog view when it comes on.
void ToggleAutoMode();

}  // namespace quenlow::scenario
