/*
 * Keeps a settings page as a map of controls and plays its opening and closing without a real
 * window. MakeDialogPage builds the controls, and RunDialogPage passes the page through init, the
 * installed hook and destroy, in that order. The hook is shared by the whole process, while the
 * state of the controls belongs to the page that is passed along.
 */
#include "platform/window/dialog_page.h"

#include <utility>

namespace platform::window {

namespace {

DialogPageHook& page_hook() {
    static DialogPageHook hook;
    return hook;
}

PageControl Box(const char* label) {
    // The values follow the field order of PageControl, so a field added or moved there must be
    // matched here and in MakeDialogPage.
    return {ControlKind::check_box, label, false, {}, -1, false, false, {}};
}

}  // namespace

PageControl* DialogPage::find(int id) {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

const PageControl* DialogPage::find(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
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
        // The old index would point into a list that is gone, so a selection has to be made again
        // after the entries are set.
        c->selection = -1;
    }
}

void DialogPage::Select(int id, int index) {
    PageControl* c = find(id);
    if (c == nullptr) return;
    // The sign is tested before the cast, since -1 as size_t would be huge. With three entries,
    // index 2 is kept and index 3 becomes -1; a list not yet filled gives -1 for every index.
    c->selection = index >= 0 && static_cast<size_t>(index) < c->entries.size() ? index : -1;
}

int DialogPage::Selection(int id) const {
    const PageControl* c = find(id);
    return c == nullptr ? -1 : c->selection;
}

void DialogPage::Hide(int id) {
    if (PageControl* c = find(id)) c->hidden = true;
}

void DialogPage::AttachHelpText(int id, const std::string& text) {
    PageControl* c = find(id);
    // The flag decides, not the text, so even an empty first help text blocks later ones.
    if (c == nullptr || c->has_help) return;
    c->has_help = true;
    c->help = text;
}

DialogPage MakeDialogPage(int resource) {
    if (resource != 115) return DialogPage(resource, {});
    // The general page: its battle group, the box the page hides and the reset button.
    std::map<int, PageControl> controls;
    controls[1318] = Box("");
    controls[1336] = Box("バトル中のスキップを常時有効");
    controls[1337] = Box("ユニット情報の表示を常時有効");
    controls[1358] = Box("遭遇時にびっくりして立ち止まる");
    controls[1359] = {ControlKind::drop_down, "整頓", false, {}, -1, false, false, {}};
    controls[1216] = {ControlKind::button, "このページを初期設定に戻す", false, {}, -1, false, false, {}};
    return DialogPage(resource, std::move(controls));
}

DialogPageHook SetDialogPageHook(DialogPageHook hook) {
    return std::exchange(page_hook(), std::move(hook));
}

void RunDialogPage(DialogPage& page, const PageEvents& events) {
    if (events.init) events.init(page);
    // The hook is copied before it runs, so it may install another hook or remove itself without
    // destroying the function being executed.
    if (const DialogPageHook hook = page_hook()) {
        // The callback refers to locals of this call, so the hook must use it before returning and
        // not store it. The command handler runs inside the notify call, so its changes to the
        // page are visible to the hook's next step.
        hook(page, [&](int control) {
            if (events.command) events.command(page, control);
        });
    }
    if (events.destroy) events.destroy(page);
}

}  // namespace platform::window
