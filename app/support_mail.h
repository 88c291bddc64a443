// The support mail: the report of the last run on the clipboard and a new mail to
// the support address.
//
// The report is the log file followed at once by "support.txt" (folder "doc"), as
// one zero-terminated text. The address is a setting ("SupportMailAddress", a string
// under "main"), empty unless the game's maker sets one: without a usable address
// the mail opens with none. What was done goes to the log. Main thread only.
#pragma once

#include <string>

namespace platform::window {
class Window;
}

namespace quenlow::app {

// The clipboard text: the log, then the support text, then one zero byte; empty
// when the log cannot be read.
std::string BuildSupportReport();
// The stored address when it is a plain address (letters, digits, ". _ % + -" and
// one "@"), else empty: anything else could add fields to the mail.
std::string SupportMailAddress();
// "mailto:<address>?subject=<description>:サポート依頼&body=…"
std::string SupportMailLink(const std::string& address, const std::string& description);
// Fills the clipboard, opens the mail (to nobody without an address) and logs both.
void SendSupportMail(platform::window::Window* owner);

}  // namespace quenlow::app
