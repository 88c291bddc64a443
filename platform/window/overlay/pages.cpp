// Settings pages in the overlay: a page's controls drawn from its description, its
// tabs, keys and help balloons, and the hosted views (a web page) placed over it.
#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/hosted_view.h"
#include "platform/window/menu.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/faces.h"
#include "platform/window/overlay/internal.h"

namespace platform::window {

using namespace overlay_detail;

namespace overlay_page_local {

// A sheet's window at a scale of 1.
constexpr float kSheetWidth = 680.0f, kSheetHeight = 600.0f;

// Focus places besides the controls' ids: none, and the page's close button.
constexpr int kNoFocus = std::numeric_limits<int>::min(), kCloseFocus = kNoFocus + 1;

// What the pages' help balloons follow.
std::function<page_balloons_t()>& BalloonSource() {
    static std::function<page_balloons_t()> source;
    return source;
}

// What a page's frames share.
struct page_ui_t {
    DialogPage* page = nullptr;
    const PageEvents* events = nullptr;
    const PageTabs* tabs = nullptr;
    float scale = 1.0f;                      // the sheet's, as SheetScale gave it when the page opened
    std::map<int, std::vector<char>> edits;  // the edit fields' buffers by control
    struct texture_t {
        GLuint name = 0;
        uint64_t version = 0;
    };
    std::map<int, texture_t> pictures;  // the pictures' textures by control
    bool first = true;
    bool closed = false;
    int tab = -1;
    bool caret_to_end = false;  // the text box's caret is still to be put at the end
    // The control with a help text under the mouse in this frame, and its balloon.
    int balloon_control = kNoBalloonControl;
    std::string balloon_text;
    balloon_clock_t balloon;
    // The controls that changed in this frame, told to the page once it is drawn.
    std::vector<int> changed;
    bool inert = false;      // drawn under a question: no input, no keys
    bool was_inert = false;  // so the page takes the focus back once the question goes
    // The control that has the keyboard (a button, a check box, a slider, a list, or the
    // close button), and those that can take it, in the order drawn last.
    int focus = kNoFocus;
    std::vector<int> focusable;
    int enter_target = kNoFocus;
    // The hosted areas drawn in this frame, in the window's pixels.
    std::map<int, Rect> hosted_areas;
};

// A page's handler may open a question box, whose loop draws frames of its own: it
// hears of its controls only after the frame that saw them ends.
void Notify(page_ui_t& ui, int id) {
    ui.changed.push_back(id);
}

void TellChanges(page_ui_t& ui) {
    std::vector<int> changed;
    changed.swap(ui.changed);
    for (int id : changed)
        if (ui.events->command) ui.events->command(*ui.page, id);
}

void NoteHelpBalloon(page_ui_t& ui, int id, const PageControl& c) {
    if (!c.has_help || c.help.empty() || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    ui.balloon_control = id;
    ui.balloon_text = c.help;
}

void ShowHelpBalloon(page_ui_t& ui) {
    const ImGuiIO& io = ImGui::GetIO();
    const page_balloons_t settings = PageBalloonSettings();
    if (ui.balloon.step(ui.balloon_control, io.MouseDown[0], ImGui::IsMouseClicked(ImGuiMouseButton_Left),
                        io.DeltaTime, settings))
        ImGui::SetTooltip("%s", ui.balloon_text.c_str());
    ui.balloon_control = kNoBalloonControl;
}

// What an edit keeps to as it is typed: its limit, and the texts it takes.
struct page_edit_t {
    edit_limit_t limit;
    const std::function<bool(const std::string&)>* accepts = nullptr;
};

int FilterPageEdit(ImGuiInputTextCallbackData* data) {
    auto* edit = static_cast<page_edit_t*>(data->UserData);
    if (data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
    data->UserData = &edit->limit;
    LimitCharacters(data);
    data->UserData = edit;
    if (!*edit->accepts || (*edit->accepts)(std::string(data->Buf, static_cast<size_t>(data->BufTextLen))))
        return 0;
    // The text before this edit comes back, the caret one place before where it stood.
    const char* before = edit->limit.before->data();
    const int caret = std::max(0, data->CursorPos - 1);
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, before);
    data->CursorPos = data->SelectionStart = data->SelectionEnd = std::min(caret, data->BufTextLen);
    return 0;
}

void DrawEdit(page_ui_t& ui, int id, PageControl& c) {
    std::vector<char>& buffer = ui.edits[id];
    const size_t capacity =
        std::max<size_t>(c.limit > 0 ? static_cast<size_t>(c.limit) * 4 + 1 : 256, c.text.size() + 1);
    if (buffer.size() != capacity || std::string(buffer.data()) != c.text) {
        buffer.assign(capacity, '\0');
        std::copy(c.text.begin(), c.text.end(), buffer.begin());
    }
    ImGui::SetNextItemWidth(c.limit > 0 && c.limit <= 5 ? 56.0f : 200.0f);
    // The limit counts characters, which the buffer's bytes do not.
    const bool filtered = c.limit > 0 || c.accepts;
    const ImGuiInputTextFlags flags =
        (c.password ? ImGuiInputTextFlags_Password : 0) | (filtered ? ImGuiInputTextFlags_CallbackEdit : 0);
    page_edit_t edit{{c.limit, &buffer}, &c.accepts};
    if (ImGui::InputText(c.label.empty() ? "##edit" : c.label.c_str(), buffer.data(), buffer.size(), flags,
                         filtered ? FilterPageEdit : nullptr, &edit)) {
        c.text = buffer.data();
        Notify(ui, id);
    }
}

// The text box grows its text as the person types; when it first takes the keyboard
// its caret goes to the end of the text.
struct text_box_edit_t {
    std::string* text = nullptr;
    bool* caret_to_end = nullptr;
};

int EditTextBox(ImGuiInputTextCallbackData* data) {
    auto* edit = static_cast<text_box_edit_t*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        edit->text->resize(static_cast<size_t>(data->BufTextLen));
        data->Buf = edit->text->data();
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways && *edit->caret_to_end) {
        data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
        *edit->caret_to_end = false;
    }
    return 0;
}

// A multi-line edit over the rest of the page, drawn as paper; it takes the keyboard
// when it opens. Escape closes the page and must not reach the edit, which would put
// back the text it had when it took the keyboard.
ImU32 ImColour(uint32_t argb) {
    return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

// A text that is shown, not edited: it takes no keyboard when the page opens, and its
// text can be selected and copied.
void DrawReadOnlyTextBox(PageControl& c) {
    ImGui::PushStyleColor(ImGuiCol_FrameBg,
                          c.back_colour ? ImColour(c.back_colour) : IM_COL32(255, 255, 255, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, c.text_colour ? ImColour(c.text_colour) : IM_COL32(0, 0, 0, 255));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, IM_COL32(51, 153, 255, 160));
    ImGui::InputTextMultiline("##text", c.text.data(), c.text.size() + 1, ImVec2(-1.0f, -1.0f),
                              ImGuiInputTextFlags_ReadOnly);
    ImGui::PopStyleColor(3);
}

// A text box shows every letter its text holds (a memo another editor wrote in Greek):
// asked for when it opens and whenever it changes.
void AskTextBoxCharacters(page_ui_t& ui, const PageControl& c, const std::string& before) {
    if (ui.first || c.text != before) AskOverlayCharacters(c.text);
}

void DrawTextBox(page_ui_t& ui, int id, PageControl& c) {
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        ImGui::Dummy(ImGui::GetContentRegionAvail());
        return;
    }
    if (c.read_only) {
        AskTextBoxCharacters(ui, c, c.text);
        DrawReadOnlyTextBox(c);
        return;
    }
    if (ui.first) {
        ImGui::SetKeyboardFocusHere();
        ui.caret_to_end = true;
    }
    const std::string before = c.text;
    text_box_edit_t edit{&c.text, &ui.caret_to_end};
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(255, 255, 255, 255));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 255));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, IM_COL32(51, 153, 255, 160));
    ImGui::InputTextMultiline("##text", c.text.data(), c.text.capacity() + 1, ImVec2(-1.0f, -1.0f),
                              ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways |
                                  ImGuiInputTextFlags_AllowTabInput,
                              EditTextBox, &edit);
    ImGui::PopStyleColor(3);
    AskTextBoxCharacters(ui, c, before);
    if (c.text != before) Notify(ui, id);
}

// A split button's arrow and the menu of its entries.
void DrawSplitMenu(page_ui_t& ui, int id, PageControl& c) {
    ImGui::SameLine(0.0f, 1.0f);
    if (ImGui::ArrowButton("##split", ImGuiDir_Down)) ImGui::OpenPopup("##split_menu");
    if (!ImGui::BeginPopup("##split_menu")) return;
    for (size_t i = 0; i < c.entries.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(c.entries[i].c_str())) {
            c.selection = static_cast<int>(i);
            Notify(ui, id);
        }
        ImGui::PopID();
    }
    ImGui::EndPopup();
}

// The picture's pixels in a texture of its own, uploaded again when they changed.
void DrawPicture(page_ui_t& ui, int id, const PageControl& c) {
    if (c.picture_width == 0 || c.picture_height == 0 ||
        c.pixels.size() < size_t{c.picture_width} * c.picture_height)
        return;
    page_ui_t::texture_t& t = ui.pictures[id];
    if (t.name == 0 || t.version != c.version) {
        UploadPicture(&t.name, c.picture_width, c.picture_height, c.pixels.data());
        t.version = c.version;
    }
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.name)),
                 ImVec2(static_cast<float>(c.picture_width), static_cast<float>(c.picture_height)));
}

void DrawControlItself(page_ui_t& ui, int id, PageControl& c);
void PressFocus(page_ui_t& ui, int id);

// The rest of the page, left to the child window that the loop places over it after
// the frame. Under a question the child goes, or it would cover the question's box.
void DrawHostedArea(page_ui_t& ui, int id, PageControl& c) {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImGui::Dummy(ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, 1.0f)));
    if (!c.hosted) return;
    if (ui.inert) {
        c.hosted->Hide();
        return;
    }
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ui.hosted_areas[id] = Rect{static_cast<int32_t>(min.x), static_cast<int32_t>(min.y),
                               static_cast<int32_t>(max.x), static_cast<int32_t>(max.y)};
    // A click anywhere the page's window hears it is a click outside the child.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) c.hosted->Blur();
    switch (c.hosted->TakePageKey()) {
        case kVkEscape:
            ui.closed = true;
            break;
        case kVkReturn:
            if (ui.enter_target != kNoFocus) PressFocus(ui, ui.enter_target);
            break;
        default:
            break;
    }
}

// After each frame: the hosted children stand over their areas (or go when their
// area was not drawn) and their engines run what they have ready.
void PlaceHostedViews(page_ui_t& ui, SDL_Window* native, bool closing) {
    for (int id : ui.page->order()) {
        PageControl* c = ui.page->find(id);
        if (!c || c->kind != ControlKind::hosted || !c->hosted) continue;
        const auto area = ui.hosted_areas.find(id);
        if (closing || c->hidden || area == ui.hosted_areas.end())
            c->hosted->Hide();
        else
            c->hosted->Place(native, area->second);
        c->hosted->RunEvents();
    }
}

void DrawControl(page_ui_t& ui, int id, PageControl& c) {
    if (c.space_before > 0.0f) ImGui::Dummy(ImVec2(0.0f, c.space_before));
    ImFont* font = ControlFont(c.font_file, c.font_size);
    if (font) ImGui::PushFont(font);
    DrawControlItself(ui, id, c);
    if (font) ImGui::PopFont();
    KeepItemRect("page:" + std::to_string(id));
    NoteHelpBalloon(ui, id, c);
}

void DrawControlItself(page_ui_t& ui, int id, PageControl& c) {
    const std::string label = WithoutAccessMarks(c.label);
    switch (c.kind) {
        case ControlKind::check_box: {
            bool v = c.checked;
            if (ImGui::Checkbox(label.c_str(), &v)) {
                c.checked = v;
                Notify(ui, id);
            }
            break;
        }
        case ControlKind::button:
            if (ImGui::Button(label.empty() ? " " : label.c_str())) {
                c.selection = -1;
                Notify(ui, id);
            }
            if (!c.entries.empty()) DrawSplitMenu(ui, id, c);
            break;
        case ControlKind::up_down:
            for (const bool up : {true, false}) {
                ImGui::SameLine(0.0f, up ? -1.0f : 1.0f);
                if (ImGui::ArrowButton(up ? "##up" : "##down", up ? ImGuiDir_Up : ImGuiDir_Down))
                    if (const int edit = ui.page->StepUpDown(id, up)) Notify(ui, edit);
            }
            break;
        case ControlKind::picture:
            DrawPicture(ui, id, c);
            break;
        case ControlKind::drop_down: {
            const char* shown = c.selection >= 0 && static_cast<size_t>(c.selection) < c.entries.size()
                                    ? c.entries[static_cast<size_t>(c.selection)].c_str()
                                    : "";
            ImGui::SetNextItemWidth(340.0f);
            if (ImGui::BeginCombo(label.empty() ? "##list" : label.c_str(), shown)) {
                for (size_t i = 0; i < c.entries.size(); ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    if (ImGui::Selectable(c.entries[i].c_str(), static_cast<int>(i) == c.selection)) {
                        c.selection = static_cast<int>(i);
                        Notify(ui, id);
                    }
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
            break;
        }
        case ControlKind::slider: {
            int v = c.value;
            ImGui::SetNextItemWidth(260.0f);
            const bool changed =
                ImGui::SliderInt(label.empty() ? "##slider" : label.c_str(), &v, c.min_value, c.max_value);
            if (changed) {
                c.value = v;
                c.scroll_code = ImGui::IsItemActive() ? kScrollThumbTrack : kScrollOther;
                Notify(ui, id);
            }
            if (ImGui::IsItemDeactivated()) {
                c.scroll_code = kScrollThumbPosition;
                Notify(ui, id);
            }
            break;
        }
        case ControlKind::edit:
            DrawEdit(ui, id, c);
            break;
        case ControlKind::text_box:
            DrawTextBox(ui, id, c);
            break;
        case ControlKind::progress: {
            const float span = static_cast<float>(c.max_value - c.min_value);
            const float filled = span > 0.0f ? static_cast<float>(c.value - c.min_value) / span : 0.0f;
            ImGui::ProgressBar(std::clamp(filled, 0.0f, 1.0f), ImVec2(-1.0f, 0.0f), "");
            break;
        }
        case ControlKind::label:
            // Kept within the page: a long text goes on over as many lines as it needs.
            ImGui::TextUnformatted(WrapToWidth(c.text, ImGui::GetContentRegionAvail().x).c_str());
            break;
        case ControlKind::hosted:
            DrawHostedArea(ui, id, c);
            break;
        case ControlKind::group:
            ImGui::Spacing();
            ImGui::Separator();
            if (!label.empty()) ImGui::TextUnformatted(label.c_str());
            break;
    }
}

void DrawTabs(page_ui_t& ui) {
    if (!ui.tabs || ui.tabs->labels.empty() || !ImGui::BeginTabBar("##tabs")) return;
    for (size_t i = 0; i < ui.tabs->labels.size(); ++i) {
        const int index = static_cast<int>(i);
        const ImGuiTabItemFlags flags =
            ui.first && index == ui.tabs->selected ? ImGuiTabItemFlags_SetSelected : 0;
        if (ImGui::BeginTabItem(ui.tabs->labels[i].c_str(), nullptr, flags)) {
            if (!ui.first && index != ui.tabs->selected) ui.tab = index;
            ImGui::EndTabItem();
        }
        KeepItemRect("tab:" + std::to_string(index));
    }
    ImGui::EndTabBar();
}

// The page's menu bar; a chosen item is reported as a command.
void DrawPageMenuBar(page_ui_t& ui) {
    Menu* bar = ui.page->menu_bar();
    if (!bar || !ImGui::BeginMenuBar()) return;
    std::vector<Menu*> open_now;
    if (const uint32_t chosen = DrawMenuItems(nullptr, bar, open_now)) Notify(ui, static_cast<int>(chosen));
    ImGui::EndMenuBar();
}

bool Pressable(const DialogPage& page, int id, ControlKind kind) {
    const PageControl* c = page.find(id);
    return c && c->kind == kind && !c->hidden && c->enabled;
}

// The button Enter presses: the focused one, else the page's default.
int EnterTarget(const page_ui_t& ui) {
    const DialogPage& page = *ui.page;
    if (ui.focus == kCloseFocus && page.close_button()) return kCloseFocus;
    if (ui.focus != kNoFocus && Pressable(page, ui.focus, ControlKind::button)) return ui.focus;
    if (page.default_button() != 0 && Pressable(page, page.default_button(), ControlKind::button))
        return page.default_button();
    return page.close_button() ? kCloseFocus : kNoFocus;
}

// What a click on the place does, from the keyboard.
void PressFocus(page_ui_t& ui, int id) {
    if (id == kCloseFocus) {
        ui.closed = true;
    } else if (PageControl* c = ui.page->find(id); c && Pressable(*ui.page, id, ControlKind::button)) {
        c->selection = -1;
        Notify(ui, id);
    } else if (c && Pressable(*ui.page, id, ControlKind::check_box)) {
        c->checked = !c->checked;
        Notify(ui, id);
    }
}

// Ctrl+Tab and Ctrl+Page Down go to the next tab, with Shift or Page Up to the one
// before, round; -1 when none of them was pressed.
int SwitchedTab(const PageTabs* tabs) {
    if (!tabs || tabs->labels.size() < 2 || !ImGui::GetIO().KeyCtrl) return -1;
    const int count = static_cast<int>(tabs->labels.size());
    const bool tab = KeyPressed(ImGuiKey_Tab);
    const bool back = tab ? ImGui::GetIO().KeyShift : KeyPressed(ImGuiKey_PageUp);
    if (!tab && !back && !KeyPressed(ImGuiKey_PageDown)) return -1;
    return (std::clamp(tabs->selected, 0, count - 1) + (back ? count - 1 : 1)) % count;
}

// A focused slider moves as a track bar does: the arrows by one (Right and Up up),
// Page Up and Page Down by a fifth of its range, Home and End to its ends.
bool StepFocusedSlider(PageControl& c) {
    const int page = std::max(1, (c.max_value - c.min_value) / 5);
    int v = c.value;
    if (KeyPressed(ImGuiKey_RightArrow) || KeyPressed(ImGuiKey_UpArrow))
        v += 1;
    else if (KeyPressed(ImGuiKey_LeftArrow) || KeyPressed(ImGuiKey_DownArrow))
        v -= 1;
    else if (KeyPressed(ImGuiKey_PageUp))
        v += page;
    else if (KeyPressed(ImGuiKey_PageDown))
        v -= page;
    else if (KeyPressed(ImGuiKey_Home))
        v = c.min_value;
    else if (KeyPressed(ImGuiKey_End))
        v = c.max_value;
    v = std::clamp(v, c.min_value, c.max_value);
    if (v == c.value) return false;
    c.value = v;
    c.scroll_code = kScrollOther;
    return true;
}

// A focused closed list changes its choice as a combo box does: Up and Down by one,
// Home and End to its ends.
bool StepFocusedList(PageControl& c) {
    const int last = static_cast<int>(c.entries.size()) - 1;
    if (last < 0) return false;
    int at = c.selection;
    if (KeyPressed(ImGuiKey_DownArrow))
        at = at < 0 ? 0 : at + 1;
    else if (KeyPressed(ImGuiKey_UpArrow))
        at = at < 0 ? 0 : at - 1;
    else if (KeyPressed(ImGuiKey_Home))
        at = 0;
    else if (KeyPressed(ImGuiKey_End))
        at = last;
    at = std::clamp(at, 0, last);
    if (at == c.selection) return false;
    c.selection = at;
    return true;
}

// Tab, the space bar and Enter, the tabs' keys and a focused slider's or list's, unless
// an edit or an open list has the keys.
void PageKeys(page_ui_t& ui, int enter_target) {
    if (ImGui::IsAnyItemActive() || AnyPopupOpen()) return;
    if (const int tab = SwitchedTab(ui.tabs); tab >= 0) {
        ui.tab = tab;
        return;
    }
    const std::vector<int>& order = ui.focusable;
    const auto at = std::find(order.begin(), order.end(), ui.focus);
    const int index = at == order.end() ? -1 : static_cast<int>(at - order.begin());
    PageControl* focused = index >= 0 && ui.focus != kCloseFocus ? ui.page->find(ui.focus) : nullptr;
    // Ctrl+Tab is the tabs' alone, even on a page without them.
    const int tabbed = ImGui::GetIO().KeyCtrl ? -1 : TabbedFocus(index, static_cast<int>(order.size()));
    if (tabbed >= 0)
        ui.focus = order[static_cast<size_t>(tabbed)];
    else if (focused && focused->enabled && focused->kind == ControlKind::slider &&
             StepFocusedSlider(*focused))
        Notify(ui, ui.focus);
    else if (focused && focused->enabled && focused->kind == ControlKind::drop_down &&
             StepFocusedList(*focused))
        Notify(ui, ui.focus);
    else if (index >= 0 && KeyPressed(ImGuiKey_Space))
        PressFocus(ui, ui.focus);
    else if (enter_target != kNoFocus && (KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter)))
        PressFocus(ui, enter_target);
}

// A sheet's scale as the overlay can draw it, within what its font atlas holds; scaled
// up, the sheet's window stays within the screen's usable area (a small screen set to a
// high DPI), though never below the scale of 1.
float SheetScale(const PageTabs* tabs) {
    const float asked = tabs ? tabs->scale : 1.0f;
    float scale = std::isfinite(asked) ? std::clamp(asked, 0.5f, 4.0f) : 1.0f;
    SDL_Rect usable{};
    if (scale > 1.0f && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        scale = std::max(1.0f, std::min({scale, static_cast<float>(usable.w) / kSheetWidth,
                                         static_cast<float>(usable.h) / kSheetHeight}));
    return scale;
}

// The page's face at the sheet's scale, a font of its own in the atlas (rasterised at
// that size, not stretched); null at 1, and until the atlas has it.
ImFont* SheetFont(float scale) {
    if (scale == 1.0f) return nullptr;
    static const std::string file = JapaneseFontFile();
    return ControlFont(file, 12.0f * scale);
}

// For one frame of a scaled sheet: its font, and the style's sizes scaled with it.
class sheet_scale_scope_t {
public:
    explicit sheet_scale_scope_t(float scale) : kept_(ImGui::GetStyle()), font_(SheetFont(scale)) {
        if (scale != 1.0f) ImGui::GetStyle().ScaleAllSizes(scale);
        if (font_) ImGui::PushFont(font_);
    }
    ~sheet_scale_scope_t() {
        if (font_) ImGui::PopFont();
        ImGui::GetStyle() = kept_;
    }
    sheet_scale_scope_t(const sheet_scale_scope_t&) = delete;
    sheet_scale_scope_t& operator=(const sheet_scale_scope_t&) = delete;

private:
    ImGuiStyle kept_;
    ImFont* font_;
};

void DrawPage(page_ui_t& ui) {
    if (ui.events->tick) ui.events->tick(*ui.page);
    const float scale = ui.scale;
    const sheet_scale_scope_t scaled(scale);
    const int enter_target = EnterTarget(ui);
    ui.enter_target = enter_target;
    ui.focusable.clear();
    ui.hosted_areas.clear();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const bool fills = ui.page->fills_window();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    if (ui.page->menu_bar()) flags |= ImGuiWindowFlags_MenuBar;
    if (ui.inert) flags |= ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (fills) {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        flags |= ImGuiWindowFlags_NoTitleBar;
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    } else {
        ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(
            ImVec2(std::min(size.x, kSheetWidth * scale), std::min(size.y, kSheetHeight * scale)),
            ImGuiCond_Always);
    }
    const std::string caption =
        (ui.tabs && !ui.tabs->caption.empty() ? ui.tabs->caption : std::string(" ")) + "##page";
    if (ui.was_inert && !ui.inert) ImGui::SetNextWindowFocus();
    ui.was_inert = ui.inert;
    ImGui::Begin(caption.c_str(), nullptr, flags);
    if (fills) ImGui::PopStyleVar();
    DrawPageMenuBar(ui);
    DrawTabs(ui);
    const bool close_button = ui.page->close_button();
    const float close_row =
        close_button ? ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y : 0.0f;
    ImGui::BeginChild("##controls", ImVec2(0.0f, -close_row), false,
                      ui.inert ? ImGuiWindowFlags_NoInputs : 0);
    for (int id : ui.page->order()) {
        PageControl* c = ui.page->find(id);
        if (c == nullptr || c->hidden) continue;
        ImGui::PushID(id);
        if (c->same_line) ImGui::SameLine();
        ImGui::BeginDisabled(!c->enabled);
        if (id == enter_target) PushEnterButtonLook();
        DrawControl(ui, id, *c);
        if (id == enter_target) PopEnterButtonLook();
        if (c->enabled && (c->kind == ControlKind::button || c->kind == ControlKind::check_box ||
                           c->kind == ControlKind::slider || c->kind == ControlKind::drop_down)) {
            ui.focusable.push_back(id);
            // A focused check box, slider or list is outlined; a focused button is the one
            // Enter presses.
            if (id == ui.focus && c->kind != ControlKind::button) {
                const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
                ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 2.0f, min.y - 2.0f),
                                                    ImVec2(max.x + 2.0f, max.y + 2.0f),
                                                    IM_COL32(120, 180, 255, 255));
            }
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (close_button) {
        if (enter_target == kCloseFocus) PushEnterButtonLook();
        if (ImGui::Button("閉じる##close")) ui.closed = true;
        if (enter_target == kCloseFocus) PopEnterButtonLook();
        KeepItemRect("button:close");
        ui.focusable.push_back(kCloseFocus);
    }
    ImGui::End();
    ShowHelpBalloon(ui);
    if (ui.inert) return;
    PageKeys(ui, enter_target);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ui.closed = true;
    // Function keys act as the page's accelerators.
    for (const auto& [key, command] : ui.page->key_commands())
        if (key >= kVkF1 && key < kVkF1 + 12 &&
            ImGui::IsKeyPressed(static_cast<int>(SDL_SCANCODE_F1) + (key - kVkF1), false))
            Notify(ui, command);
    ui.first = false;
}

}  // namespace overlay_page_local

namespace overlay_detail {

void UploadPicture(unsigned int* name, uint32_t width, uint32_t height, const uint32_t* argb) {
    // The device layer keeps its own record of the bound texture: put it back.
    GLint bound = 0, row_length = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (*name == 0) glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, argb);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

}  // namespace overlay_detail

void SetPageBalloonSource(std::function<page_balloons_t()> source) {
    overlay_page_local::BalloonSource() = std::move(source);
}

page_balloons_t PageBalloonSettings() {
    const auto& source = overlay_page_local::BalloonSource();
    return source ? source() : page_balloons_t{};
}

namespace {
// The window that pages without an owner share while a SharedPageWindow lives.
struct shared_page_window_t {
    int users = 0;
    std::unique_ptr<own_window_t> window;
};
shared_page_window_t& SharedPage() {
    static shared_page_window_t shared;
    return shared;
}
}  // namespace

SharedPageWindow::SharedPageWindow() {
    ++SharedPage().users;
}

SharedPageWindow::~SharedPageWindow() {
    if (--SharedPage().users == 0) SharedPage().window.reset();
}

int RunPageInWindow(DialogPage& page, const PageEvents& events, Window* owner, const PageTabs* tabs) {
    overlay_t* o = Find(owner);
    std::unique_ptr<own_window_t> own;
    // Asked once: the screen's usable area is a question to the desktop.
    const float scale = overlay_page_local::SheetScale(tabs);
    if (!o) {
        shared_page_window_t& shared = SharedPage();
        own_window_t* window = shared.users > 0 ? shared.window.get() : nullptr;
        if (!window) {
            own = std::make_unique<own_window_t>();
            const int width = static_cast<int>(overlay_page_local::kSheetWidth * scale),
                      height = static_cast<int>(overlay_page_local::kSheetHeight * scale);
            if (!own->Open(tabs ? tabs->caption : std::string(" "), 0, SDL_WINDOWPOS_CENTERED,
                           SDL_WINDOWPOS_CENTERED, width, height)) {
                OverlaySay(std::string("Page: no window can show it: ") + SDL_GetError());
                return -1;
            }
            own->Fit(width, height);
            window = own.get();
            if (shared.users > 0) shared.window = std::move(own);
        }
        o = window->overlay;
    }
    overlay_page_local::page_ui_t state;
    state.page = &page;
    state.events = &events;
    state.tabs = tabs;
    state.scale = scale;
    modal_ui_t ui;
    ui.cancel = [&] {
        state.closed = true;
        ui.done = true;
    };
    // A page ends when closed, asked to close (by a handler or its tick) or left for a tab.
    const auto settle = [&] {
        if (page.close_requested()) state.closed = true;
        if (state.closed || state.tab >= 0) ui.done = true;
    };
    ui.draw = [&] {
        overlay_page_local::DrawPage(state);
        settle();
    };
    ui.draw_behind = [&] {
        // Disabled as a whole, so nothing in it answers, but not dimmed.
        state.inert = true;
        ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
        ImGui::BeginDisabled(true);
        overlay_page_local::DrawPage(state);
        ImGui::EndDisabled();
        ImGui::PopStyleVar();
        state.inert = false;
    };
    // Asked for before the first frame, which then has it.
    overlay_page_local::SheetFont(scale);
    bool shown = false;
    ui.after_frame = [&] {
        if (!shown && !ui.done) {
            shown = true;
            if (events.shown) events.shown(page);
        }
        overlay_page_local::PlaceHostedViews(state, o->native, false);
        overlay_page_local::TellChanges(state);
        settle();
        ui.prompt = page.TakePromptFrame();
    };
    RunModal(o, ui);
    overlay_page_local::PlaceHostedViews(state, o->native, true);
    for (auto& [id, texture] : state.pictures)
        if (texture.name != 0) glDeleteTextures(1, &texture.name);
    return state.closed ? -1 : state.tab;
}

}  // namespace platform::window
