/*
 * Turns a text and a type into rows of a menu list, and reduces menu decisions, letter keys, the
 * space bar or the platform box's result to one answer code. The constructor reads the type, setup
 * fills the list, and only then is the box pushed. From there on_select takes what the menu
 * reports, while on_message handles the ticks and the posted native result. Both end in answer,
 * which closes the box and runs the callback. The key states are one static array, so making a box
 * blocks the keys for every other box too.
 */
#include "system/messagebox.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "graphics/di_application.h"
#include "graphics/shell_services.h"
#include "menu/lock.h"
#include "menu/menu2.h"
#include "olib/module_info.h"
#include "platform/input/key_codes.h"
#include "platform/input/key_layout.h"
#include "platform/os/text.h"
#include "scenario/commands/scene_commands.h"

namespace quenlow::system {

namespace messagebox_local {

// Key states shared by every box: 0 just pressed, 1 held, 2 just released, 3 up,
// 4 blocked until released (every key is blocked when a box is made).
enum key_state_t : uint8_t { kJustPressed = 0, kHeld = 1, kJustReleased = 2, kUp = 3, kBlocked = 4 };

// One kUp for each entry of kKeyLetters. A key added there needs one here as well, since a missing
// entry would start as 0, which is kJustPressed.
uint8_t (&KeyStates())[messagebox_t::kKeyCount] {
    static uint8_t states[messagebox_t::kKeyCount] = {kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp};
    return states;
}

// "ＯＫ", "キャンセル", "中止", "再試行", "無視", "はい", "いいえ", "再実行", "続行" in Shift-JIS.
constexpr const char* kOkText = "\x82\x6e\x82\x6a";
constexpr const char* kCancelText = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";
constexpr const char* kAbortText = "\x92\x86\x8e\x7e";
constexpr const char* kRetryText = "\x8d\xc4\x8e\x8e\x8d\x73";
constexpr const char* kIgnoreText = "\x96\xb3\x8e\x8b";
constexpr const char* kYesText = "\x82\xcd\x82\xa2";
constexpr const char* kNoText = "\x82\xa2\x82\xa2\x82\xa6";
constexpr const char* kTryAgainText = "\x8d\xc4\x8e\xc0\x8d\x73";
constexpr const char* kContinueText = "\x91\xb1\x8d\x73";
// "お知らせ"
constexpr const char* kNoticeCaption = "\x82\xa8\x92\x6d\x82\xe7\x82\xb9";

struct button_t {
    const char* text;
    int result;
};

// The order here is the order of the rows, and each code goes into its row's data, where on_select
// and answer_key read it back. Sets 7 to 15 all give a lone OK.
std::vector<button_t> ButtonSet(uint32_t set) {
    switch (set) {
        case 0:
            return {};
        case 1:
            return {{kOkText, 1}, {kCancelText, 2}};
        case 2:
            return {{kAbortText, 3}, {kRetryText, 4}, {kIgnoreText, 5}};
        case 3:
            return {{kYesText, 6}, {kNoText, 7}, {kCancelText, 2}};
        case 4:
            return {{kYesText, 6}, {kNoText, 7}};
        case 5:
            return {{kRetryText, 4}, {kCancelText, 2}};
        case 6:
            return {{kCancelText, 2}, {kTryAgainText, 10}, {kContinueText, 11}};
        default:
            return {{kOkText, 1}};
    }
}

// `found` tells a stored 0 from no integer at all: a text line carries 0 and is found, while a
// null item or one without integer data is not.
int32_t ItemInteger(const menu2::CMenu2Item* item, bool* found) {
    *found = false;
    if (!item) return 0;
    if (const int64_t* v = item->data.GetInt64()) {
        *found = true;
        return static_cast<int32_t>(*v);
    }
    if (const uint64_t* v = item->data.GetUInt64()) {
        *found = true;
        return static_cast<int32_t>(*v);
    }
    return 0;
}

}  // namespace messagebox_local

using namespace messagebox_local;

// A null text becomes one line holding a space, but an empty text gives no line at all. Blank
// lines vanish: "a\r\n\r\nb" gives just "a" and "b".
std::vector<std::string> MessageBoxLines(const char* text) {
    std::vector<std::string> lines;
    const std::string all = text ? text : " ";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string::npos) end = all.size();
        std::string piece = all.substr(start, end - start);
        if (piece.size() > messagebox_t::kLongestLine) {
            // Cut on a character boundary: a lead byte never stays without its trail.
            size_t keep = 0;
            while (keep < piece.size()) {
                const size_t width =
                    platform::os::IsShiftJisLeadByte(static_cast<unsigned char>(piece[keep])) ? 2 : 1;
                // With 4094 bytes kept, a double-byte character would make 4096, over the limit of
                // 4095, so the piece ends at 4094.
                if (keep + width > messagebox_t::kLongestLine) break;
                keep += width;
            }
            piece.resize(keep);
        }
        if (!piece.empty()) lines.push_back(std::move(piece));
        start = end + 1;
    }
    return lines;
}

// A cancel input means No in sets 3 and 4, although set 3 has a Cancel button of its own, and
// Cancel in sets 1, 5 and 6. In set 2 and from 7 up it does nothing. Blocking the keys stops one
// that is still held from earlier from answering the new box.
messagebox_t::messagebox_t(bool nested, uint32_t type, callback_t callback)
    : toplevel_menu_ex(nested), callback_(std::move(callback)), type_(type) {
    const uint32_t set = type & 0xF;
    notice_ = set == 0;
    silent_ = (type & kBoxSilent) != 0;
    no_on_cancel_ = set == 3 || set == 4;
    cancel_allowed_ = set == 1 || set == 5 || set == 6;
    for (uint8_t& state : KeyStates()) state = kBlocked;
}

// Drops the callback without calling it: a box destroyed unanswered reports nothing.
messagebox_t::~messagebox_t() {
    callback_ = nullptr;
    toplevel_t::disconnect(connection_);
}

void messagebox_t::setup(const char* text, const char* caption) {
    toplevel_shell_t& shell = ToplevelShell();
    // System flag 7: the application is ending.
    if (scenario::GetSystemFlag(7) != 0) {
        // Nothing of the game is drawn any more: the platform's box asks.
        native_ = true;
        std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
        list_->Clear();
        list_->visible = 0;
        if (shell.native_box)
            native_result_ = shell.native_box(text ? text : "", caption ? caption : kNoticeCaption, type_);
        // Posted rather than answered here, because the box is not on the top-level menus yet;
        // on_message picks the result up. Without native_box the result stays 0.
        if (shell.post) shell.post(kMessageNativeAnswer, 0, 0);
        return;
    }
    std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
    menu2::CMenu2& menu = *list_;
    menu.SetWrap(menu.wrap_horizontal != 0, true);
    for (const std::string& line : MessageBoxLines(text)) {
        const uint32_t colour = notice_ ? 0xFFFFFFFFu : 0xFF7FF4FFu;
        menu2::CMenu2Item item(notice_ ? 0x2u : 0x1Au, line, colour, any::CAny(int32_t{0}));
        // Halves each colour channel; the mask removes the bit shifted in from the channel above.
        // 0xFF7FF4FF gives 0xFF3F7A7F.
        item.colours[2] = 0xFF000000u | ((colour >> 1) & 0x007F7F7Fu);
        menu.AddItem(std::move(item));
    }
    if (notice_) {
        // No buttons: any decide or cancel input anywhere reaches on_select.
        menu.confirm_anywhere = 1;
        menu.cancel_anywhere = 1;
        menu.show_cursor = 0;
        return;
    }
    const auto first_button = static_cast<int32_t>(menu.GetRowCount());
    const std::vector<button_t> buttons = ButtonSet(type_ & 0xF);
    for (const button_t& b : buttons)
        menu.AddItem(menu2::CMenu2Item(0, b.text, any::CAny(int32_t{b.result})));
    const auto last_button = first_button + static_cast<int32_t>(buttons.size()) - 1;
    const uint32_t code = (type_ & 0xF00) >> 8;
    // Codes 1 to 3 count on from the first button, so 1 is the second; any other code picks the
    // last. With two text lines and Yes/No, first_button is 2 and last_button 3: codes 0 and 1
    // both give row 3 (No), and code 3 gives 5, clamped to 3.
    int32_t row = code >= 1 && code <= 3 ? first_button + static_cast<int32_t>(code) : last_button;
    row = std::clamp(row, first_button, last_button);
    menu.SelectItem({0, row}, false);
}

int32_t messagebox_t::cursor_row() {
    std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
    return list_->GetCursor().row;
}

// The callback is copied and runs last, so it may open another box and does not depend on this one
// outliving close. `keep` holds caller_ until the callback has returned.
void messagebox_t::answer(int result) {
    std::shared_ptr<caller_t> keep = caller_;
    FlushChoiceInput();
    if (!silent_ && (result == kAnswerCancel || result == kAnswerNo)) PlayMenuSound("se002");
    callback_t callback = callback_;
    close(false);
    if (callback) callback(result);
}

// A notice answers OK to a cancel as well as to a decision. A question answers with the data of
// the decided row and ignores a missing or out-of-range row.
void messagebox_t::on_select(menu2::CMenu2& menu, bool decided, const int32_t* cursor_row) {
    if (notice_) {
        answer(kAnswerOk);
        return;
    }
    if (decided) {
        if (native_ || !cursor_row || *cursor_row < 0 ||
            *cursor_row >= static_cast<int32_t>(menu.GetRowCount()))
            return;
        bool found = false;
        const int32_t value = ItemInteger(menu.GetItem({0, *cursor_row}), &found);
        answer(found ? value : 0);
        return;
    }
    if (no_on_cancel_)
        answer(kAnswerNo);
    else if (cancel_allowed_)
        answer(kAnswerCancel);
}

// Moves each key on by one step per tick. A blocked key that is still down becomes held, not just
// pressed, so it must be let go and pressed again to count. Without an input object the keys read
// as up.
void messagebox_t::update_keys() {
    DIApplication* input = DIApplication::current;
    uint8_t(&states)[kKeyCount] = KeyStates();
    for (int i = 0; i < kKeyCount; ++i) {
        const uint8_t key = kKeyLetters[i] == ' ' ? platform::input::dik::kSpace
                                                  : platform::input::ScanCodeOfLetter(kKeyLetters[i]);
        const bool down = input && input->IsKeyDown(key);
        uint8_t& s = states[i];
        if (down)
            s = (s == kJustPressed || s == kHeld || s == kBlocked) ? kHeld : kJustPressed;
        else
            s = (s == kJustPressed || s == kHeld) ? kJustReleased : kUp;
    }
}

// Only a code that some row carries can answer: Y does nothing in an OK/Cancel box, and H (9)
// never answers, as no button set holds 9. On true the box is already closed, so the caller
// returns at once.
bool messagebox_t::answer_key(int result) {
    menu2::CMenu2& menu = *list_;
    const size_t rows = menu.GetRowCount();
    for (size_t row = 0; row < rows; ++row) {
        bool found = false;
        const int32_t value =
            ItemInteger(menu.GetItem({menu.current_column, static_cast<int32_t>(row)}), &found);
        if (found && value == result) {
            answer(result);
            return true;
        }
    }
    return false;
}

bool messagebox_t::on_message(window_handle_t, uint32_t message, uintptr_t, intptr_t) {
    if (message == kMessageNativeAnswer) {
        answer(native_result_);
        return false;
    }
    if (message != kMessageToplevelTick || native_) return true;
    update_keys();
    const uint8_t(&states)[kKeyCount] = KeyStates();
    // Leaves out the space bar, whose 0 is no answer. Keys are tried in table order, so Y and N
    // pressed in the same tick answer Yes.
    for (int i = 0; i + 1 < kKeyCount; ++i)
        if (states[i] == kJustPressed && answer_key(kKeyAnswers[i])) return false;
    // Space answers on release, and only if the cursor is on the same row as at the press. A space
    // bar held since before the box opened leaves pressed_row_ at -1, so its release is ignored.
    const uint8_t space = states[kKeyCount - 1];
    if (space == kJustPressed) {
        pressed_row_ = cursor_row();
    } else if (space == kJustReleased) {
        const int32_t remembered = pressed_row_;
        pressed_row_ = -1;
        if (remembered >= 0 && remembered == cursor_row()) {
            bool found = false;
            const int32_t value = ItemInteger(list_->GetItem({0, remembered}), &found);
            // Text lines carry 0, so space on one of them answers nothing.
            if (found && value != 0) {
                answer(value);
                return false;
            }
        }
    }
    return true;
}

std::shared_ptr<messagebox_t> OpenMessageBox(bool nested, const char* text, const char* caption,
                                             uint32_t type, messagebox_t::callback_t callback) {
    auto box = MakeMessageBox<messagebox_t>(nested, text, caption, type, std::move(callback));
    PushToplevelMenu(box);
    return box;
}

}  // namespace quenlow::system
