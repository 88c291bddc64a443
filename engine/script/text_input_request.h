// The text-input request a script makes with `_input_text` and collects with
// `_inputed_text`.
//
// The script side keeps the pending request; the main window is told only the
// request's id (message 0x417, wParam), takes the request by that id and runs its
// dialog over it: BeginTextInput when the dialog opens, AcceptTextInput on "OK".
// Nothing but ids crosses the message queue, so a stale or forged message finds no
// request and does nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quenlow::script {

struct INPUTTEXTINFO {
    std::string prompt;
    std::string text;
    int32_t max_length = 2147483647;  // 0: no limit
    int32_t state = 0;                // 0 made, 2 dialog open, 4 replaced by a newer request before opening
    bool accepted = false;
};

// What the shell installs: posting the request's id to the main window, dropping
// the thread's pending keyboard messages and refreshing the input devices. A hook
// that is not installed is skipped (the request then waits unanswered).
namespace text_input_hooks {
inline std::function<void(uint32_t request_id)> post_request;
inline std::function<void()> flush_keyboard_messages;
inline std::function<void()> refresh_input_devices;
}  // namespace text_input_hooks

// ---- script side -------------------------------------------------------------------------------
// Makes a request and posts its id; a pending request not yet shown is marked
// replaced (state 4). Returns the id (never 0).
uint32_t StartTextInputRequest(const std::string& prompt, const std::string& text);
// Takes the pending request (null when none); it is forgotten either way.
std::shared_ptr<INPUTTEXTINFO> TakePendingTextInput();
// Forgets every request (defined by the tests' support library).
void ResetTextInputRequests();

// ---- window side -------------------------------------------------------------------------------
// Takes the request posted under the id; null for an unknown or already taken id.
std::shared_ptr<INPUTTEXTINFO> TakePostedTextInput(uint32_t request_id);
// The dialog opened: the record's state is 2 and its accepted flag cleared.
void BeginTextInput(INPUTTEXTINFO& request);
// "OK": the entered text replaces the record's text and the request is accepted.
void AcceptTextInput(INPUTTEXTINFO& request, std::string text);

namespace detail {
struct requests_t {
    std::shared_ptr<INPUTTEXTINFO> pending;
    // Posted and not yet taken by the window: the message holds only the id.
    std::map<uint32_t, std::shared_ptr<INPUTTEXTINFO>> posted;
    uint32_t last_id = 0;
};
requests_t& Requests();
}  // namespace detail

}  // namespace quenlow::script
