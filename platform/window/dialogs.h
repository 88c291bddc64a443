// Message boxes and modal dialogs.
//
// A dialog here is a caption, a text and a row of buttons, each ending the dialog
// with its result. SDL's message box shows it; a dialog whose resource needs more
// controls shows its essential text and buttons that way until the game draws its
// own dialogs. Texts are UTF-8.
//
// Nothing waits for a person where nobody can answer: with an answer hook set, the
// hook answers every dialog (tests set one); without one, a headless run (offscreen
// or dummy video) or a failed message box answers with the default button, and the
// question and the answer are written to the debug output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace platform::window {

struct DialogButton {
    int result = 0;
    std::string label;
};

struct DialogRequest {
    int resource = 0;  // the dialog's resource number; 0 for a message box
    Window* owner = nullptr;
    std::string caption;
    std::string text;
    uint32_t style = 0;  // message box style (icon and default button bits)
    std::vector<DialogButton> buttons;
    int default_result = 0;  // the button Enter presses
    int cancel_result = 0;   // what Esc or closing the box gives
};

using DialogAnswerHook = std::function<int(const DialogRequest&)>;
// Installs a hook (an empty one removes it); returns the previous hook.
DialogAnswerHook SetDialogAnswerHook(DialogAnswerHook hook);

// Shows a modal dialog and returns the result of the button chosen.
int ShowDialog(const DialogRequest& request);

// The request of a message box: buttons by the style's low four bits (kMbOk,
// kMbOkCancel, kMbYesNoCancel, kMbYesNo, kMbRetryCancel), the default by
// kMbDefButton2/3, cancel by the box's Cancel or No button.
DialogRequest MessageBoxRequest(Window* owner, std::string_view text, std::string_view caption,
                                uint32_t style);
// Shows a message box; returns kIdOk, kIdCancel, kIdYes, kIdNo or kIdRetry.
int MessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t style);

}  // namespace platform::window
