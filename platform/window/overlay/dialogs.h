// Message boxes and modal dialogs.
//
// A dialog here is a caption, a text, an optional edit field and a row of buttons,
// each ending the dialog with its result. It is drawn in its owner's window (or a
// window of its own) by the overlay (overlay.h); a dialog whose resource needs more
// controls shows its essential text and buttons. Texts are UTF-8.
//
// Nothing waits for a person where nobody can answer: with an answer hook set, the
// hook answers every dialog (tests set one); without one, a headless run (offscreen
// or dummy video, unless dialogs are asked to wait) answers with the safe answer,
// and the question and the answer are written to the debug output.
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
    // What is answered when no person can: the answer that changes nothing (a
    // question's No). 0: the cancel answer, else the default.
    int safe_result = 0;
    // An edit field under the text: its text (in and out) and the longest text in
    // characters (0: no limit).
    bool edit = false;
    std::string edit_text;
    int32_t edit_limit = 0;
    // Each line of the text centred in the box (an about box), not flush left.
    bool centre_text = false;
    // A picture at the box's top left, the text and buttons beside it (an about box's
    // program icon): at its own size, or, with `picture_fills_height`, a square as high
    // as the text and buttons together when they stand higher than the picture.
    IconPicture picture;
    bool picture_fills_height = false;
};

// The answer given without a person.
int UnattendedAnswer(const DialogRequest& request);

// A hook may change the edit text of an edit dialog.
using DialogAnswerHook = std::function<int(DialogRequest&)>;
// Installs a hook (an empty one removes it); returns the previous hook.
DialogAnswerHook SetDialogAnswerHook(DialogAnswerHook hook);

// Shows a modal dialog and returns the result of the button chosen.
int ShowDialog(const DialogRequest& request);
// The same for a dialog with an edit field; the entered text is left in
// `request.edit_text` (unchanged unless the hook or the person changed it).
int ShowEditDialog(DialogRequest& request);

// The request of a message box: buttons by the style's low four bits (kMbOk,
// kMbOkCancel, kMbYesNoCancel, kMbYesNo, kMbRetryCancel), the default by
// kMbDefButton2/3, cancel (and the safe answer) by the box's Cancel or No button.
DialogRequest MessageBoxRequest(Window* owner, std::string_view text, std::string_view caption,
                                uint32_t style);
// Shows a message box; returns kIdOk, kIdCancel, kIdYes, kIdNo or kIdRetry.
int MessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t style);

}  // namespace platform::window
