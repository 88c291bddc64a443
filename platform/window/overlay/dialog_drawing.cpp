// Dialogs in the overlay: a message box or an edit question drawn over its owner's
// picture, or in a window of its own while there is none; the looks and keys of their
// buttons, which the pages share.
#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/internal.h"

namespace platform::window {

namespace overlay_detail {

// "&X" marks the access key of a label; ImGui shows none, so the marks go. A tab
// separates the key name, which becomes the shortcut column.
std::string WithoutAccessMarks(const std::string& label) {
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] != '&') {
            out += label[i];
        } else if (i + 1 < label.size() && label[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

bool KeyPressed(ImGuiKey_ key) {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

// The button Enter presses wears a frame of the highlight colour, as a dialog's
// default button does.
void PushEnterButtonLook() {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(120, 180, 255, 255));
}
void PopEnterButtonLook() {
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// Tab (Shift+Tab back) moves the keyboard's focus to the next of `count` places,
// round; -1 when Tab was not pressed.
int TabbedFocus(int at, int count) {
    if (count <= 0 || !KeyPressed(ImGuiKey_Tab)) return -1;
    const bool back = ImGui::GetIO().KeyShift;
    if (at < 0 || at >= count) return back ? count - 1 : 0;
    return (at + (back ? count - 1 : 1)) % count;
}

// Keeps an edit text to its limit in characters, as a text box refuses what would
// pass it. Asked after each frame's edits, when the text is there to count (a
// character filter is told the character alone): the characters just typed end at the
// cursor, and those past the limit are taken back; a text that was longer from the
// start stays as it is, and shortens as the player deletes.
int LimitCharacters(ImGuiInputTextCallbackData* data) {
    const auto* limit = static_cast<const edit_limit_t*>(data->UserData);
    if (limit->limit <= 0 || data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
    const auto characters = [](const char* text, int bytes) {
        int count = 0;
        for (int i = 0; i < bytes; ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
        return count;
    };
    const int now = characters(data->Buf, data->BufTextLen);
    const int before = limit->before ? characters(limit->before->data(),
                                                  static_cast<int>(std::strlen(limit->before->data())))
                                     : 0;
    int start = std::clamp(data->CursorPos, 0, data->BufTextLen);
    const int end = start;
    for (int excess = std::min(now - limit->limit, now - before); excess > 0 && start > 0; --excess) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(data->Buf[start]) & 0xC0) == 0x80) --start;
    }
    if (start < end) data->DeleteChars(start, end - start);
    return 0;
}

// Where a dialog stands. Over its owner's picture it is a box centred in the window;
// in a window of its own it is the whole window, which RunDialogInWindow sizes to
// `wanted`, the box as the screen's free area (`room`) holds it.
struct dialog_place_t {
    bool own_window = false;
    ImVec2 room;
    ImVec2 wanted;                     // out
    unsigned int picture_texture = 0;  // the request's picture, once uploaded
    float beside_height = 0.0f;        // the text and buttons as the last frame drew them
};

// One line of debug output on a dialog, as dialogs.cpp notes its opening and answer.
void SayOfDialog(const DialogRequest& request, const std::string& what) {
    OverlaySay("Dialog \"" + request.caption + "\": " + request.text + ": " + what);
}

// The text, flush left or each line centred in the room the box gives it.
void DrawDialogText(const std::string& text, bool centred) {
    if (!centred) {
        ImGui::TextUnformatted(text.c_str());
        return;
    }
    const float left = ImGui::GetCursorPosX(), room = ImGui::GetContentRegionAvail().x;
    ImGui::BeginGroup();
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const float width = ImGui::CalcTextSize(line.c_str()).x;
        ImGui::SetCursorPosX(left + std::max(0.0f, (room - width) * 0.5f));
        ImGui::TextUnformatted(line.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    ImGui::EndGroup();
}

// `focus` is the button that has the keyboard (Enter and the space bar press it):
// the default one at first, then where Tab or the arrow keys moved it.
void DrawDialog(DialogRequest& request, std::vector<char>& buffer, bool first, int* focus, int* answer,
                dialog_place_t& place) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                             ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    dialog_layout_t layout;
    if (place.own_window) {
        place.wanted = LayoutDialog(request, place.room, true).box;
        layout = LayoutDialog(request, size, true);
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        flags |= ImGuiWindowFlags_NoTitleBar;
    } else {
        const ImVec2 margin(style.DisplaySafeAreaPadding.x * 2.0f, style.DisplaySafeAreaPadding.y * 2.0f);
        layout = LayoutDialog(request, ImVec2(size.x - margin.x, size.y - margin.y), false);
        ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        flags |= ImGuiWindowFlags_AlwaysAutoResize;
    }
    const std::string caption = (request.caption.empty() ? std::string(" ") : request.caption) + "##dialog";
    // A click beside the box (on the page it stands over) leaves it the active one.
    if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow)) ImGui::SetNextWindowFocus();
    if (place.own_window) ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin(caption.c_str(), nullptr, flags);
    if (place.own_window) ImGui::PopStyleVar();
    const bool picture = layout.picture_side > 0.0f;
    if (picture) {
        const IconPicture& p = request.picture;
        if (place.picture_texture == 0)
            UploadPicture(&place.picture_texture, p.width, p.height, p.argb.data());
        // A picture that fills the height takes what the text and buttons measured.
        const float own = static_cast<float>(std::max(p.width, p.height));
        const float side = request.picture_fills_height && place.beside_height > 0.0f
                               ? std::max(own, place.beside_height)
                               : layout.picture_side;
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(place.picture_texture)),
                     ImVec2(side, side));
        KeepItemRect("picture");
        ImGui::SameLine();
        ImGui::BeginGroup();
    }
    if (layout.text_height < layout.text_size.y) {
        ImGui::BeginChild("##text", ImVec2(layout.text_size.x + style.ScrollbarSize, layout.text_height));
        DrawDialogText(layout.text, request.centre_text);
        ImGui::EndChild();
    } else {
        DrawDialogText(layout.text, request.centre_text);
    }
    KeepItemRect("text");
    bool entered = false;
    if (request.edit) {
        if (first) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(std::min(size.x * 0.6f, 420.0f));
        edit_limit_t limit{request.edit_limit, &buffer};
        entered = ImGui::InputText("##edit", buffer.data(), buffer.size(),
                                   ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit,
                                   LimitCharacters, &limit);
        KeepItemRect("edit");
    }
    ImGui::Spacing();
    const int count = static_cast<int>(request.buttons.size());
    size_t row = 0;
    for (int i = 0; i < count; ++i) {
        const DialogButton& b = request.buttons[static_cast<size_t>(i)];
        if (static_cast<size_t>(i) == layout.row_ends[row])
            ++row;
        else if (i > 0)
            ImGui::SameLine();
        const std::string label = WithoutAccessMarks(b.label) + "##" + std::to_string(b.result);
        if (i == *focus) PushEnterButtonLook();
        if (ImGui::Button(label.c_str())) *answer = b.result;
        if (i == *focus) PopEnterButtonLook();
        KeepItemRect("button:" + std::to_string(b.result));
    }
    if (picture) {
        ImGui::EndGroup();
        place.beside_height = ImGui::GetItemRectSize().y;
    }
    ImGui::End();
    if (*answer) return;
    // An edit being typed in keeps its keys.
    const bool typing = ImGui::IsAnyItemActive();
    const bool has_focus = *focus >= 0 && *focus < count;
    if (!typing) {
        if (const int tabbed = TabbedFocus(*focus, count); tabbed >= 0) *focus = tabbed;
        if (count > 0 && KeyPressed(ImGuiKey_LeftArrow)) *focus = has_focus ? std::max(0, *focus - 1) : 0;
        if (count > 0 && KeyPressed(ImGuiKey_RightArrow))
            *focus = has_focus ? std::min(count - 1, *focus + 1) : count - 1;
        if (has_focus && KeyPressed(ImGuiKey_Space))
            *answer = request.buttons[static_cast<size_t>(*focus)].result;
    }
    const bool enter = entered || KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter);
    if (enter)
        *answer = has_focus ? request.buttons[static_cast<size_t>(*focus)].result : request.default_result;
    if (*answer) return;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        *answer = request.cancel_result ? request.cancel_result : UnattendedAnswer(request);
}

}  // namespace overlay_detail

using namespace overlay_detail;

int RunDialogInWindow(DialogRequest& request) {
    // A hidden owner shows nothing: the question stands in a window of its own.
    overlay_t* o = IsVisible(request.owner) ? Find(request.owner) : nullptr;
    std::unique_ptr<own_window_t> own;
    if (!o) {
        own = std::make_unique<own_window_t>();
        if (!own->Open(request.caption)) {
            OverlaySay(std::string("Dialog: no window can show it: ") + SDL_GetError());
            return UnattendedAnswer(request);
        }
        o = own->overlay;
    }
    // Room for the limit in UTF-8 (four bytes a character at most); no limit, or a
    // limit beyond any name, still ends at a generous line.
    constexpr size_t kLongestEdit = 1024;
    const size_t characters = request.edit_limit > 0
                                  ? std::min(static_cast<size_t>(request.edit_limit), kLongestEdit)
                                  : kLongestEdit;
    const size_t capacity = std::max(characters * 4 + 1, request.edit_text.size() + 1);
    std::vector<char> buffer(capacity, '\0');
    std::copy(request.edit_text.begin(), request.edit_text.end(), buffer.begin());
    int answer = 0;
    bool first = true;
    int focus = -1;
    bool keyboard_told = false;
    for (size_t i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i].result == request.default_result) focus = static_cast<int>(i);
    dialog_place_t place;
    place.own_window = own != nullptr;
    modal_ui_t ui;
    ui.cancel = [&] {
        answer = request.cancel_result ? request.cancel_result : UnattendedAnswer(request);
        ui.done = true;
    };
    ui.draw = [&] {
        if (own) {
            const SDL_Rect room = own->Room();
            place.room = ImVec2(static_cast<float>(room.w), static_cast<float>(room.h));
        }
        const int focus_before = focus;
        DrawDialog(request, buffer, first, &focus, &answer, place);
        first = false;
        if (answer) ui.done = true;
        // For whoever answers from outside: when keys reach the dialog, and where they
        // moved its focus.
        if (!keyboard_told && (SDL_GetWindowFlags(o->native) & SDL_WINDOW_INPUT_FOCUS)) {
            keyboard_told = true;
            SayOfDialog(request, "the keyboard is here");
        }
        if (focus != focus_before && focus >= 0 && static_cast<size_t>(focus) < request.buttons.size())
            SayOfDialog(request, "the focus on " +
                                     WithoutAccessMarks(request.buttons[static_cast<size_t>(focus)].label));
    };
    // A window of its own takes the box's size, within the screen it stands on.
    // Shown once it has that size and place (a first frame measures it).
    if (own)
        ui.after_frame = [&] {
            if (place.wanted.x < 1.0f) return;
            own->Refit(static_cast<int>(place.wanted.x), static_cast<int>(place.wanted.y));
            own->Show();
        };
    RunModal(o, ui);
    if (place.picture_texture != 0) glDeleteTextures(1, &place.picture_texture);
    if (request.edit) request.edit_text = buffer.data();
    return answer;
}

bool DialogsWaitHeadless() {
    const char* env = std::getenv("QUENLOW_DIALOGS_WAIT");
    return env && std::strcmp(env, "1") == 0;
}

}  // namespace platform::window
