/*
 * Builds the controls of a settings page, keeps their state by id and takes a page from opening to
 * closing. Builders return filled-in controls by value; a DialogPage stores them in a map beside a
 * separate drawing order. Its setters and getters look the id up first, so an unknown one is
 * ignored or reads as a neutral value. RunDialogPage then lets the installed hook answer or,
 * without one, the drawn window if somebody can. Event callbacks change the page meanwhile, and
 * the tab to show next comes back through the page's own request field.
 */
#include "platform/window/overlay/dialog_page.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/os/debug_output.h"
#include "platform/window/hosted_view.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace dialog_page_local {

// A function-local static is built on first use, so a hook can be installed even while other
// globals are still being initialised. It starts empty.
DialogPageHook& page_hook() {
    static DialogPageHook hook;
    return hook;
}

PageControl Made(ControlKind kind, const std::string& label) {
    PageControl c;
    c.kind = kind;
    c.label = label;
    return c;
}

}  // namespace dialog_page_local

PageControl CheckBoxControl(const std::string& label) {
    return dialog_page_local::Made(ControlKind::check_box, label);
}

PageControl ButtonControl(const std::string& label) {
    return dialog_page_local::Made(ControlKind::button, label);
}

PageControl DropDownControl(const std::string& label) {
    return dialog_page_local::Made(ControlKind::drop_down, label);
}

PageControl SliderControl(const std::string& label, int min_value, int max_value) {
    PageControl c = dialog_page_local::Made(ControlKind::slider, label);
    c.min_value = min_value;
    c.max_value = max_value;
    // The default position 0 may lie outside the range: for 10..50 the slider has to start at 10.
    c.value = min_value;
    return c;
}

PageControl EditControl(const std::string& label, int limit) {
    PageControl c = dialog_page_local::Made(ControlKind::edit, label);
    c.limit = limit;
    return c;
}

PageControl PasswordControl(const std::string& label, int limit) {
    PageControl c = EditControl(label, limit);
    c.password = true;
    return c;
}

PageControl UpDownControl(int buddy, int lower, int upper) {
    PageControl c = dialog_page_local::Made(ControlKind::up_down, "");
    // The limits stay in the order given, because StepUpDown reads its direction from it. The
    // number itself lives in the buddy edit's text, not in `value`.
    c.buddy = buddy;
    c.min_value = lower;
    c.max_value = upper;
    return c;
}

PageControl PictureControl(uint32_t width, uint32_t height) {
    PageControl c = dialog_page_local::Made(ControlKind::picture, "");
    c.picture_width = width;
    c.picture_height = height;
    // Widening before the multiplication keeps the product from wrapping at 32 bits. The pixels
    // start as opaque white.
    c.pixels.assign(size_t{width} * height, 0xFFFFFFFFu);
    return c;
}

PageControl LabelControl(const std::string& text) {
    PageControl c = dialog_page_local::Made(ControlKind::label, "");
    // The words go into `text`, so SetText can change them later; a group's title sits in `label`,
    // which SetText leaves alone.
    c.text = text;
    return c;
}

PageControl ProgressControl(int min_value, int max_value) {
    PageControl c = dialog_page_local::Made(ControlKind::progress, "");
    c.min_value = min_value;
    c.max_value = max_value;
    c.value = min_value;
    return c;
}

PageControl TextBoxControl() {
    return dialog_page_local::Made(ControlKind::text_box, "");
}

PageControl ReadOnlyTextBoxControl(uint32_t text_colour, uint32_t back_colour) {
    PageControl c = dialog_page_local::Made(ControlKind::text_box, "");
    c.read_only = true;
    c.text_colour = text_colour;
    c.back_colour = back_colour;
    return c;
}

PageControl HostedControl(std::shared_ptr<HostedView> view) {
    PageControl c = dialog_page_local::Made(ControlKind::hosted, "");
    c.hosted = std::move(view);
    return c;
}

PageControl GroupControl(const std::string& title) {
    return dialog_page_local::Made(ControlKind::group, title);
}

PageControl SameLine(PageControl control) {
    control.same_line = true;
    return control;
}

DialogPage::DialogPage(int resource, std::map<int, PageControl> controls)
    : resource_(resource), controls_(std::move(controls)) {
    // A map iterates by ascending id, so controls given here are drawn in id order, whatever order
    // they were listed in.
    for (const auto& [id, control] : controls_) order_.push_back(id);
}

PageControl* DialogPage::find(int id) {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

const PageControl* DialogPage::find(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

// A replaced control keeps its place in the drawing order but loses all its old state, help text
// included. Map nodes do not move, so the returned reference stays valid while other controls are
// added.
PageControl& DialogPage::Add(int id, PageControl control) {
    if (std::find(order_.begin(), order_.end(), id) == order_.end()) order_.push_back(id);
    PageControl& slot = controls_[id];
    slot = std::move(control);
    return slot;
}

void DialogPage::SetCheck(int id, bool checked) {
    if (PageControl* c = find(id)) c->checked = checked;
}

bool DialogPage::IsChecked(int id) const {
    const PageControl* c = find(id);
    return c != nullptr && c->checked;
}

void DialogPage::SetEntries(int id, std::vector<std::string> entries) {
    if (PageControl* c = find(id)) {
        c->entries = std::move(entries);
        // The old index could point past the new list, so a caller has to select again after
        // setting entries.
        c->selection = -1;
    }
}

void DialogPage::Select(int id, int index) {
    PageControl* c = find(id);
    if (c == nullptr) return;
    c->selection = index >= 0 && static_cast<size_t>(index) < c->entries.size() ? index : -1;
}

int DialogPage::Selection(int id) const {
    const PageControl* c = find(id);
    return c == nullptr ? -1 : c->selection;
}

void DialogPage::Hide(int id) {
    Show(id, false);
}

void DialogPage::Show(int id, bool shown) {
    if (PageControl* c = find(id)) c->hidden = !shown;
}

void DialogPage::Enable(int id, bool enabled) {
    if (PageControl* c = find(id)) c->enabled = enabled;
}

bool DialogPage::IsEnabled(int id) const {
    const PageControl* c = find(id);
    return c != nullptr && c->enabled;
}

void DialogPage::SetRange(int id, int min_value, int max_value) {
    PageControl* c = find(id);
    if (c == nullptr) return;
    c->min_value = min_value;
    // std::clamp needs ordered bounds, so the upper end is raised first: 10 and 5 become 10..10,
    // and a position of 50 then moves to 10.
    c->max_value = std::max(min_value, max_value);
    c->value = std::clamp(c->value, c->min_value, c->max_value);
}

void DialogPage::SetValue(int id, int value) {
    if (PageControl* c = find(id)) c->value = std::clamp(value, c->min_value, c->max_value);
}

int DialogPage::Value(int id) const {
    const PageControl* c = find(id);
    return c == nullptr ? 0 : c->value;
}

void DialogPage::SetText(int id, const std::string& text) {
    if (PageControl* c = find(id)) c->text = text;
}

std::string DialogPage::Text(int id) const {
    const PageControl* c = find(id);
    return c == nullptr ? std::string() : c->text;
}

// Reads the number from the buddy's text, steps it, clamps it and writes it back. With limits
// 1..10, up turns "9" into "10"; another press clamps 11 to 10, finds the same text and returns 0.
int DialogPage::StepUpDown(int id, bool up) {
    const PageControl* arrows = find(id);
    if (arrows == nullptr || arrows->kind != ControlKind::up_down) return 0;
    PageControl* edit = find(arrows->buddy);
    if (edit == nullptr) return 0;
    const int lower = arrows->min_value, upper = arrows->max_value;
    long number = 0;
    if (!edit->text.empty()) {
        char* end = nullptr;
        number = std::strtol(edit->text.c_str(), &end, 10);
        // Anything left after the digits voids the whole number: "12a" counts as 0, not 12.
        if (end == nullptr || *end != '\0') number = 0;
    }
    // With lower 10 and upper 1, up means minus one, so "5" becomes "4". The clamp below therefore
    // sorts the limits itself.
    const int towards_upper = upper >= lower ? 1 : -1;
    long next = number + (up ? towards_upper : -towards_upper);
    next = std::clamp<long>(next, std::min(lower, upper), std::max(lower, upper));
    const std::string text = std::to_string(next);
    // Text is compared, not numbers, so "05" held at a limit of 5 is still rewritten as "5" and
    // reported.
    if (text == edit->text) return 0;
    edit->text = text;
    return arrows->buddy;
}

void DialogPage::AttachHelpText(int id, const std::string& text) {
    PageControl* c = find(id);
    // The flag decides, not the string, so even an empty first help text blocks later ones.
    if (c == nullptr || c->has_help) return;
    c->has_help = true;
    c->help = text;
}

DialogPageHook SetDialogPageHook(DialogPageHook hook) {
    // Handing back the old hook lets a caller restore it afterwards.
    return std::exchange(dialog_page_local::page_hook(), std::move(hook));
}

bool SomeoneAnswersPages() {
    return static_cast<bool>(dialog_page_local::page_hook()) ||
           (!Unattended() && (!IsHeadless() || DialogsWaitHeadless()));
}

int RunDialogPage(DialogPage& page, const PageEvents& events, Window* owner, const PageTabs* tabs) {
    // Cleared before init, so that a request made by init itself survives.
    page.ClearRequests();
    if (events.init) events.init(page);
    // The hook is copied, so it can install another one while running without destroying the
    // function being executed.
    if (const DialogPageHook hook = dialog_page_local::page_hook()) {
        if (events.shown) events.shown(page);
        hook(page, [&](int control) {
            if (events.command) events.command(page, control);
        });
    } else if (SomeoneAnswersPages()) {
        // As a dialog does: a run watched from outside knows when the page waits.
        os::DebugOutput(("Page " + std::to_string(page.resource()) + ": open\n").c_str());
        // The window's result replaces any tab requested while it was open.
        page.RequestTab(RunPageInWindow(page, events, owner, tabs));
    }
    if (events.destroy) events.destroy(page);
    // Read after destroy, so a tab requested there still counts.
    return page.requested_tab();
}

}  // namespace platform::window
