// The game's own message boxes: questions and notices drawn as top-level menus over
// the frozen screen, with the button sets and answers of the platform's message box.
//
// The type's low four bits choose the buttons (0 a notice without buttons, 1 OK and
// Cancel, 2 Abort, Retry and Ignore, 3 Yes, No and Cancel, 4 Yes and No, 5 Retry and
// Cancel, 6 Cancel, Try Again and Continue, 7 and above OK), bits 8 to 11 the
// default button, and bit 28 (0x10000000) silences the cancel sound. The answer is
// the platform's result code, handed to the callback after the box has closed.
// While the application is ending the platform's own box is shown instead.
//
// Boxes are made with `OpenMessageBox`, which pushes them on the top-level deque.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/toplevel.h"

namespace quenlow::system {

inline constexpr uint32_t kBoxSilent = 0x10000000u;
inline constexpr int kAnswerOk = 1, kAnswerCancel = 2, kAnswerAbort = 3, kAnswerRetry = 4, kAnswerIgnore = 5,
                     kAnswerYes = 6, kAnswerNo = 7, kAnswerTryAgain = 10, kAnswerContinue = 11;

class messagebox_t : public toplevel_menu_ex {
public:
    using callback_t = std::function<void(int result)>;

    // Use OpenMessageBox (or MakeMessageBox): the box is set up after it is shared.
    messagebox_t(bool nested, uint32_t type, callback_t callback);
    ~messagebox_t() override;

    void on_select(menu2::CMenu2& menu, bool decided, const int32_t* cursor_row) override;
    bool on_message(window_handle_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    // Plays the cancel sound when due, closes the box, then calls the callback.
    void answer(int result);

    bool notice() const { return notice_; }
    bool native() const { return native_; }
    int32_t native_result() const { return native_result_; }
    // The cursor's row in the list (text lines first, then the buttons).
    int32_t cursor_row();

    // Fills the list: the text lines, the buttons and the default button.
    void setup(const char* text, const char* caption);

    // The longest line a box shows, in bytes.
    static constexpr size_t kLongestLine = 4095;
    // The keys a box reads, by the letter the player's keyboard prints on them, and the
    // answers they give (0: the space bar, last, which answers the button under the
    // cursor).
    static constexpr int kKeyCount = 9;
    static constexpr char kKeyLetters[kKeyCount] = {'A', 'R', 'I', 'Y', 'N', 'H', 'T', 'C', ' '};
    static constexpr int kKeyAnswers[kKeyCount] = {3, 4, 5, 6, 7, 9, 10, 11, 0};

private:
    bool answer_key(int result);
    void update_keys();

    callback_t callback_;
    int32_t native_result_ = 0;
    bool notice_ = false, silent_ = false, native_ = false;
    bool cancel_allowed_ = false, no_on_cancel_ = false;
    int32_t pressed_row_ = -1;
    uint32_t type_ = 0;
};

// The quit question: found by its type.
class end_messagebox_t : public messagebox_t {
public:
    using messagebox_t::messagebox_t;
};

// Splits a box's text at CR and LF, dropping empty pieces; a piece longer than
// kLongestLine bytes is cut there, never inside a double-byte character.
std::vector<std::string> MessageBoxLines(const char* text);

// A box set up but not yet pushed.
template <class Box = messagebox_t>
std::shared_ptr<Box> MakeMessageBox(bool nested, const char* text, const char* caption, uint32_t type,
                                    messagebox_t::callback_t callback) {
    auto box = std::make_shared<Box>(nested, type, std::move(callback));
    box->attach();
    box->setup(text, caption);
    return box;
}

// Makes a box and pushes it at the front of the top-level menus.
std::shared_ptr<messagebox_t> OpenMessageBox(bool nested, const char* text, const char* caption,
                                             uint32_t type, messagebox_t::callback_t callback = {});

}  // namespace quenlow::system
