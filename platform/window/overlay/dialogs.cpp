/*
 * Gets an answer to a modal question, from code or from a person. Calls meet in ShowEditDialog,
 * which tries the installed hook, then the unattended answer, and only then runs the dialog in a
 * window; message boxes come to it with a request built from their style bits. One hook serves the
 * whole process, and answers not given by it are written to the debug output.
 */
#include "platform/window/overlay/dialogs.h"

#include "platform/os/debug_output.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"

namespace platform::window {

namespace {

DialogAnswerHook& Hook() {
    static DialogAnswerHook hook;
    return hook;
}

// Resource 12 with caption Quit and text Save? answered 7 gives: Dialog 12 "Quit": Save? -> 7
// (unattended). Resource 0 leaves the number out.
void Note(const DialogRequest& request, int answer, const char* why) {
    std::string line = "Dialog";
    if (request.resource) {
        line += ' ';
        line += std::to_string(request.resource);
    }
    line += " \"" + request.caption + "\": " + request.text + " -> " + std::to_string(answer) + " (" + why +
            ")\n";
    os::DebugOutput(line.c_str());
}

int DefaultAnswer(const DialogRequest& request) {
    // A result of 0 counts as not set, so the first button stands in, and kIdOk when there are no
    // buttons.
    if (request.default_result) return request.default_result;
    return request.buttons.empty() ? kIdOk : request.buttons.front().result;
}

}  // namespace

int UnattendedAnswer(const DialogRequest& request) {
    if (request.safe_result) return request.safe_result;
    if (request.cancel_result) return request.cancel_result;
    return DefaultAnswer(request);
}

DialogAnswerHook SetDialogAnswerHook(DialogAnswerHook hook) {
    DialogAnswerHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int ShowEditDialog(DialogRequest& request) {
    // The hook gets the caller's own request, so edit text it changes reaches the caller.
    if (Hook()) return Hook()(request);
    if (Unattended() || (IsHeadless() && !DialogsWaitHeadless())) {
        const int answer = UnattendedAnswer(request);
        Note(request, answer, Unattended() ? "unattended" : "no display");
        return answer;
    }
    // The open line names the answer Enter gives.
    Note(request, DefaultAnswer(request), "open, Enter gives this");
    const int answer = RunDialogInWindow(request);
    Note(request, answer, "answered");
    return answer;
}

int ShowDialog(const DialogRequest& request) {
    // A hook may write to the request it is given; the copy keeps such changes from the caller's
    // const one.
    DialogRequest copy = request;
    return ShowEditDialog(copy);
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
        default:
            request.buttons = {{kIdOk, "OK"}};
            request.cancel_result = kIdOk;
            break;
    }
    // The third-button bit is tested first, so it wins when both are set. A position past the last
    // button falls back to the first: kMbYesNo with kMbDefButton3 gives index 2 for 2 buttons, so
    // index 0, and Enter means Yes.
    size_t index = (style & kMbDefButton3) ? 2 : (style & kMbDefButton2) ? 1 : 0;
    if (index >= request.buttons.size()) index = 0;
    request.default_result = request.buttons[index].result;
    return request;
}

int MessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t style) {
    return ShowDialog(MessageBoxRequest(owner, text, caption, style));
}

}  // namespace platform::window
