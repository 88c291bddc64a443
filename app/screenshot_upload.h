// The screenshot upload (window command 41006): after the shot is saved, and when the
// player allows the network and has an account for this run, the news-page server's
// posting rules are shown, the player names the picture (and may mark it a
// spoiler), confirms, and the picture goes to the server with its base name only.
// The server's one-line answer is shown.
#pragma once

#include <string>
#include <string_view>

namespace platform::window {
class Window;
}

namespace quenlow::app {

// What the player is told of an upload reply: "<code> <message>" on its first line.
// 100: the message as news; 0 to 99 (or no number): the connection failure; above
// 100 (a negative code counts as above): the message as an error; an empty reply:
// "Error".
struct upload_outcome_t {
    std::string caption, text;  // UTF-8, as shown
};
upload_outcome_t ParseUploadReply(std::string_view reply);

// Runs the whole dialog for the saved shot at `path` (modal, in dialog mode).
void RunScreenshotUpload(platform::window::Window* owner, const std::string& path);

}  // namespace quenlow::app
