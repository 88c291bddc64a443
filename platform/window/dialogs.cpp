/*
 * Turns a dialog request into an answer, by the first route that applies: the installed hook, the
 * default button when there is no display, or SDL's message box. MessageBox only builds a request
 * from style bits and sends it down the same path, so a hook sees message boxes and other dialogs
 * alike. Answers picked without a person are written to the debug output with the reason, except
 * those given by a hook. The hook is the one piece of state shared between calls.
 */
#include "platform/window/dialogs.h"

#include <SDL.h>

#include "platform/os/debug_output.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform::window {

namespace {

DialogAnswerHook& Hook() {
    static DialogAnswerHook hook;
    return hook;
}

void Note(const DialogRequest& request, int answer, const char* why) {
    std::string line = "Dialog";
    if (request.resource) line += " " + std::to_string(request.resource);
    line += " \"" + request.caption + "\": " + request.text + " -> " + std::to_string(answer) + " (" + why +
            ")\n";
    os::DebugOutput(line.c_str());
}

// "&X" marks the access key of a label; a message box has none, so the marks go.
std::string WithoutAccessMarks(const std::string& label) {
    // A single mark is dropped and a doubled one stands for a real ampersand: "&Yes" becomes
    // "Yes", and "A && B" becomes "A & B". A mark at the very end is dropped too.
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

int DefaultAnswer(const DialogRequest& request) {
    // Zero means that no default was named; then the first button counts, or kIdOk when the
    // request has no buttons.
    if (request.default_result) return request.default_result;
    return request.buttons.empty() ? kIdOk : request.buttons.front().result;
}

}  // namespace

DialogAnswerHook SetDialogAnswerHook(DialogAnswerHook hook) {
    DialogAnswerHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int ShowDialog(const DialogRequest& request) {
    // The hook comes before the display check, so it also answers in headless runs, and its result
    // is returned as it is, without being matched against the buttons.
    if (Hook()) return Hook()(request);
    if (IsHeadless()) {
        const int answer = DefaultAnswer(request);
        Note(request, answer, "no display");
        return answer;
    }
    // All labels are stored before any pointer into them is taken. SDL's button data holds bare
    // char pointers, and a label added later could move the strings and leave those pointers
    // dangling.
    std::vector<std::string> labels;
    for (const DialogButton& b : request.buttons) labels.push_back(WithoutAccessMarks(b.label));
    std::vector<SDL_MessageBoxButtonData> buttons;
    // SDL lays buttons out from the right in this order on some systems; the order
    // given is the reading order of the request.
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        const DialogButton& b = request.buttons[i];
        SDL_MessageBoxButtonData data{};
        data.buttonid = b.result;
        data.text = labels[i].c_str();
        // One button may carry both flags, as in a plain OK box, where Enter and Esc give the same
        // result.
        if (b.result == request.default_result) data.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.result == request.cancel_result) data.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(data);
    }
    SDL_MessageBoxData data{};
    // Bits 4 to 7 of the style hold the icon as one value, not as separate flags, so they are
    // masked and compared whole. An icon other than error or warning is shown as information.
    const uint32_t icon = request.style & 0xF0;
    data.flags = icon == kMbIconError     ? SDL_MESSAGEBOX_ERROR
                 : icon == kMbIconWarning ? SDL_MESSAGEBOX_WARNING
                                          : SDL_MESSAGEBOX_INFORMATION;
    data.window = static_cast<SDL_Window*>(NativeWindow(request.owner));
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    // A nonzero return means that the box could not be shown, so nobody has answered and the
    // default stands in; SDL's error text becomes the logged reason.
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        const int answer = DefaultAnswer(request);
        Note(request, answer, SDL_GetError());
        return answer;
    }
    // Closing the box without a button counts as its cancel button.
    if (chosen < 0) return request.cancel_result ? request.cancel_result : DefaultAnswer(request);
    return chosen;
}

DialogRequest MessageBoxRequest(Window* owner, std::string_view text, std::string_view caption,
                                uint32_t style) {
    DialogRequest request;
    request.owner = owner;
    request.text = std::string(text);
    request.caption = std::string(caption);
    request.style = style;
    switch (style & 0xF) {
        case kMbOkCancel:
            request.buttons = {{kIdOk, "OK"}, {kIdCancel, "キャンセル"}};
            request.cancel_result = kIdCancel;
            break;
        case kMbYesNoCancel:
            request.buttons = {{kIdYes, "はい"}, {kIdNo, "いいえ"}, {kIdCancel, "キャンセル"}};
            request.cancel_result = kIdCancel;
            break;
        case kMbYesNo:
            request.buttons = {{kIdYes, "はい"}, {kIdNo, "いいえ"}};
            request.cancel_result = kIdNo;
            break;
        case kMbRetryCancel:
            request.buttons = {{kIdRetry, "再試行"}, {kIdCancel, "キャンセル"}};
            request.cancel_result = kIdCancel;
            break;
        // Covers the plain OK box and any button value not listed above, so a request built here
        // has at least one button and the indexing below is valid.
        default:
            request.buttons = {{kIdOk, "OK"}};
            request.cancel_result = kIdOk;
            break;
    }
    // The third-button bit is tested first and wins if both are set. A default beyond the row
    // falls back to the first button: kMbYesNo with kMbDefButton3 gives index 2 of two buttons, so
    // Yes becomes the default.
    size_t index = (style & kMbDefButton3) ? 2 : (style & kMbDefButton2) ? 1 : 0;
    if (index >= request.buttons.size()) index = 0;
    request.default_result = request.buttons[index].result;
    return request;
}

int MessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t style) {
    return ShowDialog(MessageBoxRequest(owner, text, caption, style));
}

}  // namespace platform::window
