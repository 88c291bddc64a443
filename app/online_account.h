// The online account of the launcher's settings page and its connection test.
//
// The account (a user name and a password) is kept for this run only, in
// `settings::UserAccount`, as a ZF block of the form text "username=…&password=…"
// with its values percent-encoded; it is never written to the settings, and every
// buffer that held it in the clear is zeroed before it is released.
//
// The connection test runs the login on a worker thread through the installed web
// service (web_service.h). The worker touches neither the page nor the login state:
// the page's main thread picks its result up (FinishLoginTest), fills the login
// parameters and `loggedIn`, and tells the person.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/login_params.h"

namespace platform::window {
class Window;
}

namespace quenlow::app {

// ---- the reply -------------------------------------------------------------------------------
// A first line "<status> <message>", then up to 128 lines "<key>=<value>" (CR LF).
// A reply without a status reads as -1 with the message "Error" and no pairs.
struct login_reply_t {
    int32_t status = -1;
    std::string message;
    std::vector<login_param_t> pairs;
};
login_reply_t ParseLoginReply(std::string_view reply);

// ---- the account -----------------------------------------------------------------------------
// Packs the account (Shift-JIS texts, at most 79 bytes each are taken); forgets the
// login (`loggedIn` false).
void SetAccount(const std::string& user, const std::string& password);
// The stored account, decoded; false (both emptied) when there is none.
bool ReadAccount(std::string* user, std::string* password);
// Forgets the account, the login parameters and the login; deletes a stored
// "UserAccount" value.
void ClearAccount();

// ---- the connection test -------------------------------------------------------------------
// Starts the worker; false when one runs already.
bool StartLoginTest();
bool LoginTestRunning();
// On the main thread: when the worker has ended, joins it, takes its result and, with
// `tell`, shows it in a message box over `owner`; true when a result was taken.
// `wait` waits for a running worker first.
bool FinishLoginTest(platform::window::Window* owner, bool tell, bool wait = false);

}  // namespace quenlow::app
