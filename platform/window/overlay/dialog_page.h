// Pages of the settings dialogs as sets of controls by id.
//
// A page is the state of its controls: check boxes, drop-down lists, buttons,
// sliders, edits, labels and group titles, each with a hidden and an enabled flag and
// a help text. The owner fills it when the page opens, is told of a change or a press
// by the control's id (as a dialog procedure hears WM_COMMAND or WM_HSCROLL), and reads
// it back when the page closes. Pages are drawn with Dear ImGui in the owner's window
// like the other dialogs (overlay.h), in the order their controls were added; a
// sheet of pages puts its tabs above them.
//
// Nobody waits for a person where nobody can answer: with a page hook set (tests set
// one), the hook acts as the person; without one a headless run closes the page as
// it was opened. Texts are UTF-8. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::window {

class Window;
class Menu;
class HostedView;

enum class ControlKind {
    check_box,
    drop_down,
    button,
    group,
    slider,
    edit,
    label,
    up_down,
    picture,
    progress,  // a bar filled to `value` within `min_value`..`max_value`
    text_box,  // a multi-line edit over the rest of the page; its text in `text`
    hosted,    // the rest of the page left to a native child window, `hosted`
};

// The slider's scroll codes, as the system's track bars report them.
inline constexpr int kScrollThumbPosition = 4;  // the thumb was let go
inline constexpr int kScrollThumbTrack = 5;     // the thumb is being dragged
inline constexpr int kScrollOther = 8;

struct PageControl {
    ControlKind kind = ControlKind::check_box;
    std::string label;
    bool checked = false;
    // Drop-down lists: their entries. Buttons with entries are split buttons: the arrow
    // beside them opens the entries as a menu, and choosing one selects it before the
    // press is reported (a press of the button itself leaves no entry selected).
    std::vector<std::string> entries;
    int selection = -1;  // -1: no entry chosen
    bool hidden = false;
    bool has_help = false;  // a help text is attached (only the first one counts)
    std::string help;
    bool enabled = true;
    // Sliders: the position and its range; the last scroll code reported.
    int value = 0, min_value = 0, max_value = 100;
    int scroll_code = kScrollOther;
    // Edits and labels: the text; an edit keeps at most `limit` characters (0: any).
    std::string text;
    int limit = 0;
    // Edits: a text this refuses is taken back as it is typed, the caret one place back
    // (empty: every text is taken).
    std::function<bool(const std::string&)> accepts;
    bool password = false;  // the edit shows no characters
    // Up-down arrows: the edit they step (its number, within `min_value`..`max_value`
    // given as lower and upper limit: the up arrow moves towards the upper one, which
    // may be the smaller).
    int buddy = 0;
    // Pictures: ARGB pixels, rows top first, drawn at their size; `version` changes
    // whenever the owner draws them anew.
    uint32_t picture_width = 0, picture_height = 0;
    std::vector<uint32_t> pixels;
    uint64_t version = 0;
    // Extra room above the control, in pixels (a layout spread over a hidden row).
    float space_before = 0.0f;
    // A font of the control's own: the face's file and its size in the page's units
    // (12 is the size of the page's own text); no file: the page's font.
    std::string font_file;
    float font_size = 0.0f;
    // Drawn on the line of the control before it.
    bool same_line = false;
    // Text boxes: shown, not edited (the text can still be selected and copied), in
    // colours of their own (ARGB; 0: black on white paper).
    bool read_only = false;
    uint32_t text_colour = 0, back_colour = 0;
    // Hosted areas: the child window kept over the area while the page is drawn (a
    // key of the page's own that reaches it acts on the page: Enter, Escape).
    std::shared_ptr<HostedView> hosted;
};

class DialogPage {
public:
    DialogPage() = default;
    DialogPage(int resource, std::map<int, PageControl> controls);

    int resource() const { return resource_; }
    // The control, or null when the page has none of that id.
    PageControl* find(int id);
    const PageControl* find(int id) const;
    // Adds (or replaces) a control; new ones are drawn after those before them.
    PageControl& Add(int id, PageControl control);
    // The ids in drawing order.
    const std::vector<int>& order() const { return order_; }

    // Each does nothing for a control the page lacks; an absent box reads unchecked.
    void SetCheck(int id, bool checked);
    bool IsChecked(int id) const;
    void SetEntries(int id, std::vector<std::string> entries);
    // Selects an entry; an index outside the entries leaves no entry selected.
    void Select(int id, int index);
    int Selection(int id) const;
    void Hide(int id);
    void Show(int id, bool shown);
    void Enable(int id, bool enabled);
    bool IsEnabled(int id) const;
    // A slider's range and position (the position kept within the range).
    void SetRange(int id, int min_value, int max_value);
    void SetValue(int id, int value);
    int Value(int id) const;
    // An edit's or a label's text ("" for a control the page lacks).
    void SetText(int id, const std::string& text);
    std::string Text(int id) const;
    // An up-down arrow pressed: steps its edit's number by one (a text that is no
    // number counts as 0) and keeps it within the limits. Returns the edit's id to
    // report, or 0 when nothing changed.
    int StepUpDown(int id, bool up);
    // Keeps a copy of the text as the control's help, unless it already has one.
    void AttachHelpText(int id, const std::string& text);

    // Asks the page's sheet to show another tab: the page then closes (-1: none).
    void RequestTab(int index) { requested_tab_ = index; }
    int requested_tab() const { return requested_tab_; }
    // Asks the page's window to close (a button that ends the dialog).
    void RequestClose() { close_requested_ = true; }
    bool close_requested() const { return close_requested_; }
    // Asks for the next frame at once, without the loop's rest between frames: a tick
    // that does a piece of longer work a frame has it done sooner. For one frame.
    void RequestPromptFrame() { prompt_frame_ = true; }
    bool TakePromptFrame() { return std::exchange(prompt_frame_, false); }
    // Each opening starts without a request (RunDialogPage clears them).
    void ClearRequests() {
        requested_tab_ = -1;
        close_requested_ = false;
        prompt_frame_ = false;
    }

    // How the page's window looks: the close button under the controls (on unless
    // the page has buttons of its own), the whole window covered without a title bar,
    // a menu bar whose chosen item is reported by its command id.
    void SetCloseButton(bool shown) { close_button_ = shown; }
    bool close_button() const { return close_button_; }
    // The button Enter presses while the keyboard's focus is on no other button (Tab
    // and Shift+Tab move the focus over the buttons and check boxes, the space bar
    // presses or ticks the focused one); 0: the close button, where it is shown.
    void SetDefaultButton(int id) { default_button_ = id; }
    int default_button() const { return default_button_; }
    void SetFillsWindow(bool fills) { fills_window_ = fills; }
    bool fills_window() const { return fills_window_; }
    void SetMenuBar(Menu* menu) { menu_bar_ = menu; }
    Menu* menu_bar() const { return menu_bar_; }
    // A function key (virtual key kVkF1 and on) reported as a command while the page
    // is open, as an accelerator would.
    void SetKeyCommand(uint16_t virtual_key, int command) { key_commands_[virtual_key] = command; }
    const std::map<uint16_t, int>& key_commands() const { return key_commands_; }

private:
    int resource_ = 0;
    std::map<int, PageControl> controls_;
    std::vector<int> order_;
    int requested_tab_ = -1;
    bool close_requested_ = false;
    bool prompt_frame_ = false;
    bool close_button_ = true;
    int default_button_ = 0;
    bool fills_window_ = false;
    Menu* menu_bar_ = nullptr;
    std::map<uint16_t, int> key_commands_;
};

// Control builders for the pages' layouts.
PageControl CheckBoxControl(const std::string& label);
PageControl ButtonControl(const std::string& label);
PageControl DropDownControl(const std::string& label);
PageControl SliderControl(const std::string& label, int min_value, int max_value);
PageControl EditControl(const std::string& label, int limit);
PageControl PasswordControl(const std::string& label, int limit);
PageControl UpDownControl(int buddy, int lower, int upper);
PageControl PictureControl(uint32_t width, uint32_t height);
PageControl LabelControl(const std::string& text);
PageControl ProgressControl(int min_value, int max_value);
PageControl TextBoxControl();
// A multi-line text over the rest of the page that is shown, not edited, in its own colours.
PageControl ReadOnlyTextBoxControl(uint32_t text_colour, uint32_t back_colour);
PageControl HostedControl(std::shared_ptr<HostedView> view);
PageControl GroupControl(const std::string& title);
// The control, drawn on the line of the one before it.
PageControl SameLine(PageControl control);

struct PageEvents {
    std::function<void(DialogPage&)> init;
    // A change or a press, by control id (a slider's scroll code is in its control).
    std::function<void(DialogPage&, int control)> command;
    // Called on every drawn frame while the page is open (the page's timers).
    std::function<void(DialogPage&)> tick;
    // The page's window goes away.
    std::function<void(DialogPage&)> destroy;
    // Once the page's first frame is on the screen (right after init when nothing draws
    // it): for work slow enough that the window should not wait for it.
    std::function<void(DialogPage&)> shown;
};

// The person's part: changes the controls and reports each choice or press through
// `notify`, as the page's window would.
using DialogPageHook = std::function<void(DialogPage& page, const std::function<void(int control)>& notify)>;
// Installs a hook (an empty one removes it); returns the previous hook.
DialogPageHook SetDialogPageHook(DialogPageHook hook);

// The tabs of a sheet drawn above its page.
struct PageTabs {
    std::string caption;
    std::vector<std::string> labels;
    int selected = 0;
    // The sheet's window, its text and its spacing grow by this (the desktop's DPI over
    // 96, so that its text is as large as the desktop's own).
    float scale = 1.0f;
};

// A page opened now would be answered: by the hook, or by a person at a display.
bool SomeoneAnswersPages();
// Opens the page: init, then the person (the hook, or the page drawn in the owner's
// window while someone can answer), then destroy. Returns the tab the person asked
// for, or -1 when the page was closed.
int RunDialogPage(DialogPage& page, const PageEvents& events, Window* owner = nullptr,
                  const PageTabs* tabs = nullptr);

// While one lives, pages opened without an owner share one window of their own: a
// sheet whose tabs are pages keeps its window, place and size across tab changes.
class SharedPageWindow {
public:
    SharedPageWindow();
    ~SharedPageWindow();
    SharedPageWindow(const SharedPageWindow&) = delete;
    SharedPageWindow& operator=(const SharedPageWindow&) = delete;
};

// ---- drawing (the overlay) ----------------------------------------------------------------------
// Draws the page in the owner's window (or a window of its own) until it is closed or
// another tab is chosen; returns that tab or -1.
int RunPageInWindow(DialogPage& page, const PageEvents& events, Window* owner, const PageTabs* tabs);

}  // namespace platform::window
