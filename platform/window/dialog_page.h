// Pages of the settings dialogs as sets of controls by id.
//
// A page is the state of its controls: check boxes, drop-down lists with their
// entries and selection, buttons, a hidden flag and a help text each. The owner fills
// it when the page opens, is told of a list choice or a button press by the control's
// id, and reads it back when the page closes. Nobody waits for a person where nobody
// can answer: with a page hook set (tests set one), the hook acts as the person;
// without one the page closes as it was opened. Texts are UTF-8.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::window {

enum class ControlKind { check_box, drop_down, button, group };

struct PageControl {
    ControlKind kind = ControlKind::check_box;
    std::string label;
    bool checked = false;
    std::vector<std::string> entries;
    int selection = -1;  // -1: no entry chosen
    bool hidden = false;
    bool has_help = false;  // a help text is attached (only the first one counts)
    std::string help;
};

class DialogPage {
public:
    DialogPage() = default;
    DialogPage(int resource, std::map<int, PageControl> controls)
        : resource_(resource), controls_(std::move(controls)) {}

    int resource() const { return resource_; }
    // The control, or null when the page has none of that id.
    PageControl* find(int id);
    const PageControl* find(int id) const;

    // Each does nothing for a control the page lacks; an absent box reads unchecked.
    void SetCheck(int id, bool checked);
    bool IsChecked(int id) const;
    void SetEntries(int id, std::vector<std::string> entries);
    // Selects an entry; an index outside the entries leaves no entry selected.
    void Select(int id, int index);
    int Selection(int id) const;
    void Hide(int id);
    // Keeps a copy of the text as the control's help, unless it already has one.
    void AttachHelpText(int id, const std::string& text);

private:
    int resource_ = 0;
    std::map<int, PageControl> controls_;
};

// The controls of a settings page by its dialog resource (empty for an unknown one).
DialogPage MakeDialogPage(int resource);

struct PageEvents {
    std::function<void(DialogPage&)> init;
    // A drop-down choice or a button press, by control id.
    std::function<void(DialogPage&, int control)> command;
    // The page's window goes away.
    std::function<void(DialogPage&)> destroy;
};

// The person's part: changes the controls and reports each choice or press through
// `notify`, as the page's window would.
using DialogPageHook = std::function<void(DialogPage& page, const std::function<void(int control)>& notify)>;
// Installs a hook (an empty one removes it); returns the previous hook.
DialogPageHook SetDialogPageHook(DialogPageHook hook);

// Opens the page: init, then the person (or the hook), then destroy.
void RunDialogPage(DialogPage& page, const PageEvents& events);

}  // namespace platform::window
