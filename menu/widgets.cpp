/*
 * Keeps the menu widgets in one front-to-back list and runs their input, focus, cursor, balloon
 * and drawing from it. Widgets enter the list on construction and leave it on destruction; higher
 * groups come first, and a dirty flag puts off sorting until the order is needed. Update turns
 * device state into queued events and offers them to the front group, while DrawAll paints the
 * list and stamps the widgets with a frame number. That stamp ties the two together: a widget not
 * drawn in the latest frame gets no input. Shared state is guarded by one lock, which nested calls
 * take again on the same thread, so it must be re-entrant.
 */
#include "menu/widgets.h"

#include <mutex>

#include "engine/balloon.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "menu/draw_scopes.h"
#include "menu/lock.h"
#include "menu/settings.h"
#include "olib/time_utils.h"

namespace menu2 {

namespace {

namespace rs = d3d::rs;
using Lock = std::lock_guard<quenlow::critical_section_t>;

// kUnseen: down since before the registry read input (after a reset), so held for a
// reason nothing here saw; it is ignored until released.
constexpr uint32_t kUnknown = 0, kUp = 1, kHeld = 2, kUnseen = 3;

// The largest value the format's stencil bits can hold: 1 bit gives 1, 4 bits give 15 and 8 bits
// give 255. A result of 0 makes DrawAll do without the stencil.
uint32_t StencilLimit(d3d::Format format) {
    switch (format) {
        case d3d::Format::D15S1:
            return 1;
        case d3d::Format::D24S8:
            return 255;
        case d3d::Format::D24X4S4:
            return 15;
        default:
            return 0;
    }
}

}  // namespace

// ---- advancables ----------------------------------------------------------------------------

CAdvancables& GetAdvancables() {
    // Built on first use, so an advancable constructed during static initialisation still finds a
    // live container.
    static CAdvancables container;
    return container;
}

CAdvancable::CAdvancable() {
    Lock lock(GetLock());
    CAdvancables& c = GetAdvancables();
    if (!c.Contains(this)) c.PushFront(this);
}

CAdvancable::~CAdvancable() {
    Lock lock(GetLock());
    GetAdvancables().Remove(this);
}

void AdvanceAll(double seconds) {
    // The lock is held while the Advance methods run, so other threads cannot add or remove an
    // advancable meanwhile, and a slow Advance blocks them.
    Lock lock(GetLock());
    GetAdvancables().Visit([&](CAdvancable* a) {
        a->Advance(seconds);
        return false;
    });
}

void GetScreenRects(int32_t out[4][4]) {
    // The size comes from the live back buffer when there is a device, from the template while the
    // application has none yet, and is 1280 by 720 without an application. The four rectangles
    // come out the same.
    int32_t w = 1280, h = 720;
    if (g_d3d_app && g_d3d_app->device) {
        w = static_cast<int32_t>(g_d3d_app->present.back_buffer_width);
        h = static_cast<int32_t>(g_d3d_app->present.back_buffer_height);
    } else if (g_d3d_app) {
        w = static_cast<int32_t>(g_present_template.back_buffer_width);
        h = static_cast<int32_t>(g_present_template.back_buffer_height);
    }
    for (int i = 0; i < 4; ++i) {
        out[i][0] = out[i][1] = 0;
        out[i][2] = w;
        out[i][3] = h;
    }
}

// ---- widgets ------------------------------------------------------------------------------------

CWidget::CWidget(uint64_t data) : owner_data(data) {
    Lock lock(GetLock());
    serial = AcquireSerial();
    CWidgets::GetInstance().Register(this);
}

CWidget::~CWidget() {
    {
        // The lock covers just the removal; the inner block ends it before the serial is released.
        Lock lock(GetLock());
        CWidgets::GetInstance().Unregister(this);
    }
    ReleaseSerial();
}

bool CWidget::IsFocused() const {
    return CWidgets::GetInstance().GetFocused() == this;
}

bool CWidget::IsGroupFront() const {
    return CWidgets::GetInstance().IsGroupFront(this);
}

void CWidget::SetActive(bool value) {
    active = value ? 1 : 0;
    // This raises the first active widget in list order, which need not be this one: a widget
    // activated behind another active one stays behind it. Deactivating reorders nothing.
    if (value) CWidgets::GetInstance().RaiseFirstActive();
}

bool CWidget::BringToFront() {
    if (!IsActive()) return false;
    return CWidgets::GetInstance().BringToFront(this);
}

// ---- the registry ---------------------------------------------------------------------------------

CWidgets::CWidgets() : clock([] { return GetTimeSeconds(); }) {}

CWidgets::~CWidgets() {
    request_.reset();
    balloon_.reset();
    cursor_owner_.reset();
    events.clear();
    entries.clear();
}

CWidgets& CWidgets::GetInstance() {
    static CWidgets registry;
    return registry;
}

void CWidgets::Register(CWidget* widget) {
    Lock lock(GetLock());
    // Sorting first makes the front entry the one with the highest group. It also runs the focus
    // handlers before the new widget is in the list, so none is called on a widget still under
    // construction.
    if (dirty) Sort();
    // A new widget joins the front group, or group 1 in an empty list, behind the members already
    // there. Groups 3, 3, 1 become 3, 3, 1, 3 and then sort to 3, 3, 3, 1.
    widget->group = entries.empty() ? 1 : entries.front().item->group;
    // The first entry holds the highest group, so the next new group is above all.
    top_group = widget->group;
    if (!Contains(widget)) PushBack(widget);
    // Gives the new widget two visible passes in which to ask for the mouse cursor to be moved to
    // it; see PointerMovePass.
    pointer_move_passes = 2;
    used_ = true;
}

void CWidgets::Unregister(CWidget* widget) {
    Lock lock(GetLock());
    // Removal and the clearing of both pointers come before Refresh, so that the handlers it runs
    // are never called on the widget being destroyed.
    Remove(widget);
    if (focused == widget) focused = nullptr;
    if (cursor_widget_ == widget) cursor_widget_ = nullptr;
    Refresh();
}

void CWidgets::Sort() {
    Lock lock(GetLock());
    std::deque<entry_t> before = entries;
    // Stability matters: equal groups keep their order, so a widget pushed to the front stays
    // first within its group even though higher groups go back above it.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const entry_t& a, const entry_t& b) { return a.item->group > b.item->group; });
    bool changed = false;
    for (size_t i = 0; i < entries.size(); ++i) changed = changed || entries[i].item != before[i].item;
    // Reported only when an item really moved, because RunBalloon closes the balloon when the
    // change count differs from the one it was shown with.
    if (changed) Changed();
    // Cleared before the handlers run, so one that regroups widgets sets it again and gets a new
    // sort later.
    dirty = false;
    RefreshFocus();
}

void CWidgets::Refresh() {
    if (dirty)
        Sort();
    else
        RefreshFocus();
}

// Tells widgets about changes only: first who entered or left the front group, then the old focus
// that it lost, then the new one that it gained. Handlers may alter the list, hence the second
// check for emptiness and the Contains test on the old focus.
void CWidgets::RefreshFocus() {
    if (entries.empty()) {
        focused = nullptr;
        return;
    }
    const uint32_t front = entries.front().item->group;
    Visit([&](CWidget* w) {
        const uint8_t in_front = w->group == front ? 1 : 0;
        if (w->in_front_group != in_front) {
            w->in_front_group = in_front;
            w->OnFrontGroupChanged(in_front != 0);
        }
        return false;
    });
    if (entries.empty()) return;
    CWidget* first = entries.front().item;
    if (first != focused) {
        CWidget* old = focused;
        // Stored before the handlers run, so they already see the new focus.
        focused = first;
        if (old && Contains(old)) old->OnFocusChanged(false);
        first->OnFocusChanged(true);
    }
}

bool CWidgets::BringToFront(CWidget* widget) {
    Lock lock(GetLock());
    CloseBalloon();
    // True here means there is nothing to move, and that includes a widget that is not in the
    // list. The balloon is closed in any case.
    if (entries.empty() || entries.front().item == widget || !Contains(widget)) return true;
    if (!widget->IsActive()) return false;
    Remove(widget);
    PushFront(widget);
    return true;
}

void CWidgets::RaiseFirstActive() {
    Lock lock(GetLock());
    for (const entry_t& e : entries) {
        if (e.item->IsActive()) {
            // The pointer is copied out and the loop left right after the move, because Remove and
            // PushFront alter the container being iterated.
            CWidget* w = e.item;
            if (entries.front().item != w) {
                Remove(w);
                PushFront(w);
            }
            break;
        }
    }
    CloseBalloon();
}

void CWidgets::RaiseGroup(CWidget* widget) {
    Lock lock(GetLock());
    // The old number is kept because the loop overwrites the widget's own group on the way. With
    // groups 3, 2, 2, 1 and a top of 3, raising a widget of group 2 turns both twos into 4, and
    // the sort gives 4, 4, 3, 1.
    const uint32_t old_group = widget->group;
    ++top_group;
    for (const entry_t& e : entries)
        if (e.item->group == old_group) e.item->group = top_group;
    // Covers a widget that is not in the list and so was missed by the loop.
    widget->group = top_group;
    if (widget->IsActive() && Contains(widget)) {
        Remove(widget);
        PushFront(widget);
    }
    CloseBalloon();
    dirty = true;
    Changed();
}

void CWidgets::NewTopGroup(CWidget* widget) {
    Lock lock(GetLock());
    // Splits just this widget from its group; its former companions keep their number. The list
    // order follows at the next sort.
    widget->group = ++top_group;
    CloseBalloon();
    dirty = true;
    Changed();
}

CWidget* CWidgets::GetFocused() {
    Lock lock(GetLock());
    if (dirty) Sort();
    return entries.empty() ? nullptr : entries.front().item;
}

bool CWidgets::IsGroupFront(const CWidget* widget) {
    Lock lock(GetLock());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].item != widget) continue;
        // Relies on the members of a group lying side by side, as Sort leaves them: the first of a
        // group is the one whose predecessor has another number.
        return i == 0 || entries[i - 1].item->group != widget->group;
    }
    return false;
}

namespace {

// Among the active widgets of the widget's group and of its exact dynamic type (the
// menus), the one `better` picks by serial, wrapping round at the ends.
template <class Better>
CWidget* PickFocus(CWidgets& r, CWidget* widget, Better better) {
    if (!widget) widget = r.GetFocused();
    if (!widget) return nullptr;
    CWidget* pick = nullptr;
    CWidget* wrap = nullptr;
    for (const auto& e : r.entries) {
        CWidget* w = e.item;
        if (w == widget || !w->IsActive() || w->group != widget->group || typeid(*w) != typeid(*widget))
            continue;
        // pick ends as the nearest serial on the wanted side. With serials 2, 5 and 9, FocusNext
        // from 5 picks 9; from 9 nothing is larger, so it wraps to 2, and FocusPrevious from 2
        // wraps to 9. Without another candidate the widget itself is raised.
        if (better(w->serial, widget->serial) && (!pick || better(w->serial, pick->serial) == false))
            pick = w;
        if (!wrap || !better(w->serial, wrap->serial)) wrap = w;
    }
    // wrap holds the extreme on the far side: the smallest serial for FocusNext.
    CWidget* chosen = pick ? pick : (wrap ? wrap : widget);
    r.BringToFront(chosen);
    return chosen;
}

}  // namespace

CWidget* CWidgets::FocusNext(CWidget* widget) {
    Lock lock(GetLock());
    return PickFocus(*this, widget, [](uint32_t a, uint32_t b) { return a > b; });
}

CWidget* CWidgets::FocusPrevious(CWidget* widget) {
    Lock lock(GetLock());
    return PickFocus(*this, widget, [](uint32_t a, uint32_t b) { return a < b; });
}

// ---- input ---------------------------------------------------------------------------------------------

void CWidgets::SetCursor(int32_t kind) {
    // The kind is remembered even without shell services, since ResetInput consults it later.
    cursor_kind_ = kind;
    if (quenlow::app::shell_services) quenlow::app::shell_services->SetCursorKind(kind);
}

void CWidgets::ResetInput() {
    Lock lock(GetLock());
    input_started = 0;
    const DIApplicationState* s = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    wheel_accumulator = s ? s->wheel_start : 0;
    // State 0 is kUnknown, so a key that is down at the next Update becomes kUnseen and sends
    // nothing until it has been released and pressed again.
    std::fill(std::begin(input_states), std::end(input_states), 0u);
    events.clear();
    // Makes the next Update send a pointer move even if the mouse stands still, so that new
    // widgets learn where it is.
    synthetic_move = 1;
    if (pointer_over) {
        pointer_over = 0;
        if (cursor_kind_ == 2) LeaveCursor();
    }
}

// A wheel notch has no duration, so it is sent as a press and a release together. If the input
// counts as held already, it becomes a repeat and no release is added.
void CWidgets::PostWheel(uint32_t id, uint32_t mask, int32_t x, int32_t y) {
    if (input_states[id] == kHeld) {
        Queue(id, mask | kEventPressed | kEventRepeated, x, y);
    } else {
        Queue(id, mask | kEventPressed, x, y);
        Queue(id, mask, x, y);
    }
}

void CWidgets::PointerMovePass() {
    if (pointer_move_passes <= 0) return;
    bool visible = false, found = false, moved = false;
    const uint32_t front = entries.empty() ? 0 : entries.front().item->group;
    Visit([&](CWidget* w) {
        // Widgets not drawn in the latest frame do not count. With none visible the number of
        // passes is left alone, so the chance waits until something has been shown.
        if (w->last_drawn_frame != last_drawn_frame) return false;
        visible = true;
        if ((w->pointer_move_request == 1 || w->pointer_move_request == 2) && w->IsActive() &&
            w->group == front) {
            found = true;
            // The first move that succeeds wins; later requests are still noted as found but do
            // not move the cursor again.
            if (!moved)
                moved = w->MoveMouseCursor(w->pointer_move_request == 2, w->pointer_move_argument != 0);
        }
        return false;
    });
    if (found)
        pointer_move_passes = 0;
    else if (visible)
        --pointer_move_passes;
    if (pointer_move_passes < 1)
        for (const entry_t& e : entries) e.item->pointer_move_request = 0;
}

void CWidgets::Dispatch(const input_event_t& event, uint32_t front_group) {
    Lock lock(GetLock());
    if (on_dispatch) on_dispatch(event);
    // Each widget learns what the widgets asked before it reported for this event.
    uint32_t gathered = 0;
    Visit([&](CWidget* w) {
        // The group is passed in by Update and stays the same for the whole queue, so an event
        // that opens a new top group does not let later events of that batch reach it.
        if (!w->IsActive() || w->group != front_group || w->last_drawn_frame != last_drawn_frame)
            return false;
        const uint32_t result = w->Input(event, gathered) | kResultOffered;
        gathered |= result;
        if (result & kResultPointerOver) {
            pointer_over = 1;
            // The first widget under the pointer that has a cursor callback keeps the claim; those
            // visited later cannot take it over.
            if (!cursor_widget_) {
                auto* has = dynamic_cast<CHasChangeMouseCursor*>(w);
                if (has && has->change_mouse_cursor) cursor_widget_ = w;
            }
        }
        return (result & kResultConsumed) != 0;
    });
}

void CWidgets::LeaveCursor() {
    std::shared_ptr<CHasChangeMouseCursor> owner = cursor_owner_.lock();
    cursor_owner_.reset();
    // A callback that returns true has set the cursor itself, so the default is left out. The
    // owner is held weakly and may be gone by now.
    if (owner && owner->change_mouse_cursor && owner->change_mouse_cursor(false)) return;
    SetCursor(1);
}

void CWidgets::ApplyCursor(CWidget* widget) {
    std::shared_ptr<CHasChangeMouseCursor> owner = cursor_owner_.lock();
    if (!widget) {
        if (owner && owner->change_mouse_cursor && owner->change_mouse_cursor(true)) return;
        SetCursor(2);
        return;
    }
    auto* has = dynamic_cast<CHasChangeMouseCursor*>(widget);
    // The previous owner is told to let go before the new one is asked, unless they are the same
    // object.
    if (owner && owner.get() != has && owner->change_mouse_cursor) owner->change_mouse_cursor(false);
    std::shared_ptr<CWidget> self = widget->weak_from_this().lock();
    // The pointer shares ownership with the widget but points at its cursor part, so the weak
    // reference expires along with the widget. A widget not held by a shared_ptr leaves no owner
    // behind.
    cursor_owner_ = self ? std::shared_ptr<CHasChangeMouseCursor>(self, has) : nullptr;
    // has cannot be null: Dispatch picks a cursor widget only after the same cast has succeeded.
    if (!has->change_mouse_cursor(true)) SetCursor(2);
}

void CWidgets::Update(double seconds) {
    Lock lock(GetLock());
    if (entries.empty()) {
        // Runs once after the last widget goes, since ResetInput clears input_started. Balloon and
        // advancables go on without widgets.
        if (input_started && used_) ResetInput();
        RunBalloon(seconds);
        if (!GetAdvancables().entries.empty()) AdvanceAll(seconds);
        return;
    }
    DIApplication* input = DIApplication::current;
    const DIApplicationState* s = input ? input->DeviceState() : nullptr;
    if (s) {
        input_started = 1;
        if (dirty) Sort();
        PointerMovePass();
        const uint32_t mask = ModifierMask(*s);

        // While the main window is inactive the pointer counts as being nowhere. Losing activation
        // therefore shows up as a move to kNoPosition.
        int32_t x = kNoPosition, y = kNoPosition;
        if (quenlow::app::shell_services && quenlow::app::shell_services->IsMainWindowActive()) {
            float fx = 0, fy = 0;
            bool inside = false;
            quenlow::app::shell_services->GetClientCursor(&fx, &fy, &inside);
            x = static_cast<int32_t>(fx);
            y = static_cast<int32_t>(fy);
        }
        if (x != last_x || y != last_y) {
            last_x = x;
            last_y = y;
            Queue(kInputPointerMove, mask, x, y);
        } else if (synthetic_move) {
            Queue(kInputPointerMove, mask | kEventSynthetic, x, y);
        }
        synthetic_move = 0;

        const auto down = DownInputs(*s);
        const double now = clock();
        for (uint32_t id = 1; id <= 24; ++id) {
            if (!down[id]) {
                // A release is sent only for a press that was sent. An input that was kUnseen
                // turns to kUp silently, and its next press counts.
                if (input_states[id] == kHeld) Queue(id, mask, x, y);
                input_states[id] = kUp;
                continue;
            }
            // A key still held from before the first widget appeared (the walk that
            // opened a box, the press that opened a menu) belongs to the scene behind.
            if (input_states[id] == kUnknown || input_states[id] == kUnseen) {
                input_states[id] = kUnseen;
                continue;
            }
            if (input_states[id] != kHeld) {
                input_states[id] = kHeld;
                next_repeat[id] = now + s->repeat_delay;
                Queue(id, mask | kEventPressed, x, y);
            } else if (now >= next_repeat[id]) {
                // Half the lateness is carried over, so repeats neither drift nor bunch up after a
                // slow frame. Due at 10.00 but handled at 10.04 with an interval of 0.05, the next
                // falls at 10.00 + 0.02 + 0.05 = 10.07. An input repeats at most once per Update.
                next_repeat[id] = next_repeat[id] + (now - next_repeat[id]) * 0.5 + s->repeat_interval;
                Queue(id, mask | kEventPressed | kEventRepeated, x, y);
            }
        }

        const int32_t threshold = s->wheel_notch;
        if (settings::wheel_enable && threshold > 0) {
            wheel_accumulator += s->mouse.wheel;
            // The comparison is strict: with a notch of 100, a total of -100 is not enough and
            // -101 posts. The total is then replaced, so the excess is dropped and a fast spin
            // gives one event per Update in this direction.
            if (wheel_accumulator < -threshold) {
                wheel_accumulator = s->wheel_start;
                PostWheel(kInputWheelDown, mask, x, y);
            }
            if (wheel_accumulator > threshold) {
                wheel_accumulator = -s->wheel_start;
                PostWheel(kInputWheelUp, mask, x, y);
            }
        }

        // Sorted again because the pointer pass above called into widgets, which may have
        // regrouped themselves.
        if (dirty) Sort();
        const uint32_t front = entries.empty() ? 0 : entries.front().item->group;
        pointer_over = 0;
        cursor_widget_ = nullptr;
        while (!events.empty()) {
            // Copied and removed before dispatch, so a handler may queue or clear events freely;
            // anything it queues is handled in this same loop.
            const input_event_t e = events.front();
            events.pop_front();
            Dispatch(e, front);
        }
        if (!pointer_over)
            LeaveCursor();
        else
            ApplyCursor(cursor_widget_);
    }
    RunBalloon(seconds);
    if (!GetAdvancables().entries.empty()) AdvanceAll(seconds);
}

// ---- balloon ----------------------------------------------------------------------------------------------

void CWidgets::CloseBalloon() {
    // Drops a waiting request as well as a visible balloon. The counter is not reset, so the next
    // balloon gets a new id.
    request_.reset();
    balloon_.reset();
    balloon_id_ = 0;
}

uint32_t CWidgets::ShowBalloon(const char* text, float x, float y) {
    Lock lock(GetLock());
    CloseBalloon();
    if (!settings::balloon_enable || !text || !*text) return 0;
    balloon_counter_ = Next(balloon_counter_);
    auto request = std::make_unique<balloon_request_t>();
    request->id = balloon_counter_;
    // The text is copied into the maker because the balloon is built only after the delay, when
    // the caller's buffer may be gone.
    request->maker = [copy = std::string(text)](int32_t px, int32_t py) {
        texture_divisor_scope_t divisor;
        return CBalloon::CreateText(px, py, copy.c_str());
    };
    request->x = x;
    request->y = y;
    // The setting is in milliseconds: 500 waits 0.5 seconds, and a negative value means no wait,
    // so the balloon appears at the next RunBalloon.
    request->delay = settings::balloon_time < 0 ? 0.0 : settings::balloon_time / 1000.0;
    request_ = std::move(request);
    // A pending sort is done before the change count is noted; otherwise it would count as a
    // change later and close the new balloon at once.
    if (dirty) Sort();
    balloon_change_ = change_count;
    return balloon_counter_;
}

void CWidgets::RunBalloon(double seconds) {
    if (request_) {
        request_->delay -= seconds;
        if (request_->delay <= 0) {
            if (!settings::balloon_enable) {
                balloon_.reset();
            } else {
                balloon_ = request_->maker(static_cast<int32_t>(request_->x + 0.5f),
                                           static_cast<int32_t>(request_->y + 0.5f));
                if (balloon_) balloon_->flags |= CBalloon::kHidden;
                balloon_id_ = request_->id;
            }
            request_.reset();
        }
    }
    // Checked after creation, so a request that comes due after the widget order has changed is
    // closed again before it can be drawn.
    if ((balloon_ || request_) && (balloon_change_ != change_count || !settings::balloon_enable))
        CloseBalloon();
}

// ---- drawing
// -----------------------------------------------------------------------------------------------

void CWidgets::DrawBalloon() {
    // Called last in DrawAll with the depth test off, so the balloon lies over the widgets.
    if (!balloon_) return;
    rs_scope_t z(rs::kZEnable, 0), zw(rs::kZWriteEnable, 0), zf(rs::kZFunc, d3d::cmp::kLessEqual);
    rs_scope_t at(rs::kAlphaTestEnable, 1), af(rs::kAlphaFunc, d3d::cmp::kGreater), ar(rs::kAlphaRef, 0);
    filter_scope_t filter(d3d::filter::kPoint);
    depth_2d_scope_t depth(0.0f);
    balloon_->Draw();
}

void CWidgets::DrawAll() {
    Lock lock(GetLock());
    d3d::Device* device = D3DDevice();
    if (device) {
        menu_draw_state_scope_t state(false);
        // 0 means not asked yet, 1 a usable stencil and -1 none. The surface is queried once and
        // the answer kept while the state is not 0.
        if (stencil_state == 0) {
            std::shared_ptr<d3d::Surface> ds;
            largest_stencil = 0;
            d3d::SurfaceDesc desc;
            if (d3d::Succeeded(device->GetDepthStencilSurface(&ds)) && ds &&
                d3d::Succeeded(ds->GetDesc(&desc)))
                largest_stencil = StencilLimit(desc.format);
            stencil_state = largest_stencil ? 1 : -1;
        }
        if (dirty) Sort();
        const uint32_t front = entries.empty() ? 0 : entries.front().item->group;
        uint32_t layers = 0;
        if (stencil_state == 1) {
            bool any = false;
            uint32_t previous = 0;
            Visit(
                [&](CWidget* w) {
                    if (!Drawable(w)) return false;
                    // Counts runs of equal group among the drawable widgets. A single layer has
                    // nothing to hide beneath it, so the stencil passes are skipped.
                    if (!any || w->GetGroup() != previous) ++layers;
                    any = true;
                    previous = w->GetGroup();
                    return false;
                },
                true);
        }
        if (stencil_state == 1 && layers > 1) {
            const uint32_t largest = largest_stencil;
            // Clears the stencil alone and leaves colour and depth as they are. The same clear
            // after the passes removes the marks they made.
            device->Clear(0, nullptr, d3d::kClearStencil, 0, 1.0f, 0);
            rs_scope_t at(rs::kAlphaTestEnable, 1), af(rs::kAlphaFunc, d3d::cmp::kGreater),
                ar(rs::kAlphaRef, 0);
            rs_scope_t z(rs::kZEnable, 1), zw(rs::kZWriteEnable, 0), se(rs::kStencilEnable, 1);
            rs_scope_t sm(rs::kStencilMask, 0xFFFFFFFFu), swm(rs::kStencilWriteMask, 0xFFFFFFFFu);
            // In the first pass the depth test always fails, so no colour is written and the
            // depth-fail operation stores the layer number instead. The alpha test comes earlier
            // in the pipeline, so fully transparent pixels leave no mark.
            rs_scope_t zf(rs::kZFunc, d3d::cmp::kNever), sf(rs::kStencilFunc, d3d::cmp::kAlways);
            rs_scope_t sfail(rs::kStencilFail, d3d::stencilop::kKeep);
            rs_scope_t szfail(rs::kStencilZFail, d3d::stencilop::kReplace);
            rs_scope_t spass(rs::kStencilPass, d3d::stencilop::kKeep);
            rs_scope_t sref(rs::kStencilRef);
            // Leaves room for one value per layer below the maximum. With 15 as the largest and 3
            // layers it starts at 12, so the back groups get 13 and 14 and the front one 15. With
            // too few values, as with a 1-bit stencil, the back groups share one and simply paint
            // over each other.
            const uint32_t first_layer = largest > layers ? std::max(largest - layers, 1u) : 1u;
            const uint32_t limit = largest > 0 ? largest - 1 : 0;
            for (int pass_no = 1; pass_no <= 2; ++pass_no) {
                if (pass_no == 2) {
                    // The second pass paints: depth now always passes and the marks are kept
                    // unchanged.
                    device->SetRenderState(rs::kZFunc, d3d::cmp::kAlways);
                    device->SetRenderState(rs::kStencilZFail, d3d::stencilop::kKeep);
                }
                uint32_t layer = first_layer;
                bool any = false;
                uint32_t previous = 0;
                Visit(
                    [&](CWidget* w) {
                        if (!Drawable(w)) return false;
                        const bool in_front = w->GetGroup() == front;
                        // The first group counts as a change too, so that the front
                        // group of n layers is the only one at the largest value.
                        if (!any || w->GetGroup() != previous) layer = std::min(layer + 1, limit);
                        any = true;
                        previous = w->GetGroup();
                        if (pass_no == 1) {
                            device->SetRenderState(rs::kStencilRef, in_front ? largest : layer);
                        } else {
                            // A back group shows only where its number is at least the stored one,
                            // which means no higher layer has marked that pixel. The front group
                            // needs no test.
                            device->SetRenderState(rs::kStencilFunc,
                                                   in_front ? d3d::cmp::kAlways : d3d::cmp::kGreaterEqual);
                            device->SetRenderState(rs::kStencilRef, layer);
                        }
                        w->last_drawn_frame = frame_number;
                        w->Draw(pass_no == 1);
                        // The marking pass takes its stamp back, so a widget counts as drawn only
                        // through the painting pass.
                        if (pass_no == 1) w->last_drawn_frame = frame_number - 1;
                        return false;
                    },
                    true);
            }
            device->Clear(0, nullptr, d3d::kClearStencil, 0, 1.0f, 0);
        } else {
            Visit(
                [&](CWidget* w) {
                    if (!Drawable(w)) return false;
                    w->last_drawn_frame = frame_number;
                    w->Draw(false);
                    return false;
                },
                true);
        }
        DrawBalloon();
    }
    // Moves on even without a device. The widgets then carry an older stamp, so Dispatch offers
    // them nothing until they are drawn again.
    last_drawn_frame = frame_number;
    frame_number = Next(frame_number);
}

// Stands in for DrawAll in a frame that paints nothing: drawable widgets are stamped and the frame
// number advances, so they go on receiving input.
void CWidgets::PassUndrawn() {
    Lock lock(GetLock());
    if (dirty) Sort();
    Visit(
        [&](CWidget* w) {
            if (Drawable(w)) w->last_drawn_frame = frame_number;
            return false;
        },
        true);
    last_drawn_frame = frame_number;
    frame_number = Next(frame_number);
}

}  // namespace menu2
