// The widget registry of the menu framework.
//
// Every live `CWidget` is registered from its constructor to its destructor in the
// one process-wide `CWidgets`, ordered by group, highest first. Each frame the shell
// calls `Update` (input becomes a queue of menu events, offered to the widgets of
// the front group only; the pointer chooses the mouse cursor; the delayed help
// balloon runs; advancables advance) and `DrawAll` (every widget bottom to top;
// with a stencil buffer, a group hides the groups below it).
//
// Widgets are held by shared pointers; the registry keeps plain pointers and
// tolerates widgets being added, removed or raised by callbacks during a traversal
// (pass stamps and a change count instead of iterators). Everything runs on the
// main thread under `GetLock()`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "menu/input_event.h"

class CBalloon;

namespace menu2 {

// A list of plain pointers that a walk can survive changes to, made by the
// callbacks it calls: a walk that sees the change count move starts again and skips
// what it has already visited. Each walk keeps its own record of what it visited,
// so that walks may nest (a callback that destroys a widget refreshes the focus).
template <class T>
class CBaseContainer {
public:
    struct entry_t {
        T item;
    };
    std::deque<entry_t> entries;
    uint32_t change_count = 1;
    bool dirty = false;

    static uint32_t Next(uint32_t v) { return v + 1 == 0 ? 1 : v + 1; }
    void Changed() { change_count = Next(change_count); }
    bool Contains(T item) const {
        return std::any_of(entries.begin(), entries.end(), [&](const entry_t& e) { return e.item == item; });
    }
    void PushFront(T item) {
        entries.push_front({item});
        dirty = true;
        Changed();
    }
    void PushBack(T item) {
        entries.push_back({item});
        dirty = true;
        Changed();
    }
    bool Remove(T item) {
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&](const entry_t& e) { return e.item == item; });
        if (it == entries.end()) return false;
        entries.erase(it);
        Changed();
        return true;
    }
    // Calls fn(item) once for every entry, first to last (or last to first); fn
    // returns true to stop the walk.
    template <class F>
    void Visit(F&& fn, bool reverse = false) {
        std::vector<T> visited;
        for (;;) {
            const uint32_t seen = change_count;
            bool restarted = false;
            for (size_t k = 0; k < entries.size(); ++k) {
                const T item = entries[reverse ? entries.size() - 1 - k : k].item;
                if (std::find(visited.begin(), visited.end(), item) != visited.end()) continue;
                visited.push_back(item);
                if (fn(item)) return;
                if (seen != change_count) {
                    restarted = true;
                    break;
                }
            }
            if (!restarted) return;
        }
    }
};

// Something that advances with the frame step; registered from construction on.
class CAdvancable {
public:
    CAdvancable();
    virtual void Advance(double seconds) = 0;
    virtual ~CAdvancable();
    CAdvancable(const CAdvancable&) = delete;
    CAdvancable& operator=(const CAdvancable&) = delete;
};
using CAdvancables = CBaseContainer<CAdvancable*>;
CAdvancables& GetAdvancables();
// Advances every advancable once.
void AdvanceAll(double seconds);

// The pointer entered (true) or left (false) the owner; true when the callback set
// the cursor itself.
class CHasChangeMouseCursor {
public:
    virtual ~CHasChangeMouseCursor() = default;
    std::function<bool(bool over)> change_mouse_cursor;
};

class CBaseWidget {
public:
    virtual ~CBaseWidget() = default;
};

class CWidget : public CBaseWidget, public std::enable_shared_from_this<CWidget> {
public:
    explicit CWidget(uint64_t owner_data = 0);
    ~CWidget() override;
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    virtual bool IsVisible() const { return visible != 0; }
    virtual bool IsActive() const { return active != 0; }
    virtual bool IsFocused() const;
    virtual bool IsGroupFront() const;
    virtual bool IsInFrontGroup() const { return in_front_group != 0; }
    virtual uint32_t GetGroup() const { return group; }
    // Moves the pointer onto the widget; true when it did.
    virtual bool MoveMouseCursor(bool /*animate*/, bool /*force*/) { return false; }
    virtual void Draw(bool stencil_pass) = 0;
    // flags: the result bits the widgets offered the event before this one reported.
    virtual uint32_t Input(const input_event_t& event, uint32_t flags) = 0;
    virtual void OnFrontGroupChanged(bool /*in_front*/) {}
    virtual void OnFocusChanged(bool /*focused*/) {}

    void SetActive(bool value);
    // Moves the widget first within its group; false when inactive.
    bool BringToFront();

    uint32_t serial = 0;
    uint32_t dirty = 0xFFFFFFFFu;
    uint8_t visible = 1, active = 1;
    // 0 none, 1 requested with a glide of the pointer, 2 with the pointer set at once.
    uint32_t pointer_move_request = 1;
    uint8_t pointer_move_argument = 0;
    uint64_t owner_data = 0;
    uint32_t group = 1;
    uint8_t in_front_group = 0;
    uint32_t last_drawn_frame = 0;
};

// Fills four rectangles with (0, 0, screen width, screen height) of the current
// screen size; menus start their limit rectangles from them.
void GetScreenRects(int32_t out[4][4]);

// What the registry needs of the rest of the game: the help balloon's maker.
using balloon_maker_t = std::function<std::unique_ptr<CBalloon>(int32_t x, int32_t y)>;

class CWidgets : public CBaseContainer<CWidget*> {
public:
    static CWidgets& GetInstance();
    ~CWidgets();

    // ---- the frame -------------------------------------------------------------------
    void Update(double seconds);
    void DrawAll();
    // In place of DrawAll on a frame that is not drawn (a replay running without
    // pictures): the widgets DrawAll would draw count as shown, so that input
    // reaches them as it would after a drawn frame.
    void PassUndrawn();

    // ---- order and focus --------------------------------------------------------------
    bool BringToFront(CWidget* widget);
    void RaiseFirstActive();
    void RaiseGroup(CWidget* widget);
    void NewTopGroup(CWidget* widget);
    CWidget* GetFocused();
    bool IsGroupFront(const CWidget* widget);
    CWidget* FocusNext(CWidget* widget);
    CWidget* FocusPrevious(CWidget* widget);
    void Refresh();
    void Sort();
    void RefreshFocus();

    // ---- balloon -------------------------------------------------------------------------
    // Asks for a help balloon at a client position after the balloon delay; the id,
    // or 0 when balloons are off or the text is empty.
    uint32_t ShowBalloon(const char* text, float x, float y);
    void CloseBalloon();
    const CBalloon* shown_balloon() const { return balloon_.get(); }
    uint32_t shown_balloon_id() const { return balloon_id_; }
    uint32_t pending_balloon_id() const { return request_ ? request_->id : 0; }

    // ---- registration (widget constructor and destructor) --------------------------------------
    void Register(CWidget* widget);
    void Unregister(CWidget* widget);

    // ---- input state ------------------------------------------------------------------------------
    void ResetInput();
    // The clock of key repeats (GetTimeSeconds unless a test sets one).
    std::function<double()> clock;

    // ---- fields ---------------------------------------------------------------------------------
    uint32_t top_group = 1;
    CWidget* focused = nullptr;
    uint32_t min_drawn_group = 0;
    std::deque<input_event_t> events;
    uint8_t input_started = 1;
    int32_t wheel_accumulator = 0;
    // 0 unknown, 1 up, 2 held, 3 held since before input was read (ignored until released)
    uint32_t input_states[kInputIdCount + 1] = {};
    double next_repeat[kInputIdCount + 1] = {};
    int32_t last_x = 0, last_y = 0;
    uint8_t pointer_over = 0;
    uint8_t synthetic_move = 0;
    int32_t pointer_move_passes = 0;
    int32_t stencil_state = 0;  // 0 unchecked, -1 none, 1 usable
    uint32_t largest_stencil = 0;
    uint32_t frame_number = 2;
    uint32_t last_drawn_frame = 1;
    // Called with every event before it is offered (tests watch the queue with it).
    std::function<void(const input_event_t&)> on_dispatch;

private:
    CWidgets();
    struct balloon_request_t {
        uint32_t id = 0;
        balloon_maker_t maker;
        float x = 0, y = 0;
        double delay = 0;
    };

    void Queue(uint32_t id, uint32_t flags, int32_t x, int32_t y) { events.push_back({id, flags, x, y}); }
    void PostWheel(uint32_t id, uint32_t mask, int32_t x, int32_t y);
    void PointerMovePass();
    void Dispatch(const input_event_t& event, uint32_t front_group);
    void LeaveCursor();
    void ApplyCursor(CWidget* widget);
    void SetCursor(int32_t kind);
    void RunBalloon(double seconds);
    void DrawBalloon();
    bool Drawable(const CWidget* w) const {
        return w->last_drawn_frame != frame_number && w->IsVisible() && w->GetGroup() >= min_drawn_group;
    }

    std::weak_ptr<CHasChangeMouseCursor> cursor_owner_;
    CWidget* cursor_widget_ = nullptr;  // the frame's cursor widget, found by Dispatch
    int32_t cursor_kind_ = 0;           // the kind last set
    std::unique_ptr<balloon_request_t> request_;
    std::unique_ptr<CBalloon> balloon_;
    uint32_t balloon_id_ = 0;
    uint32_t balloon_change_ = 0;
    uint32_t balloon_counter_ = 0;
    bool used_ = false;
};

}  // namespace menu2
