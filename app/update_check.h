// The update check: asks the update server whether a newer version exists and, when
// the player agrees, downloads the files it lists into the program's temporary
// folder on a worker thread.
//
// Nothing downloaded is ever run: the reply's "exec" line is read but not acted on,
// and the player is told where the files are. A file is stored only under a plain
// name (letters, digits, ".", "_", "-"; no leading dot, no ".."); the reply decides
// nothing else about paths. The update query never carries the account.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::window {
class Window;
class DialogPage;
}  // namespace platform::window

namespace quenlow::app {

struct update_info_t {
    int32_t status = 0;                           // 101: an update exists
    std::string name;                             // the first "name" line
    uint16_t major = 0, minor = 0, revision = 0;  // the last line of each
    std::vector<std::string> files;               // in order of arrival
    std::string exec;                             // the first "exec" line (never run)
};
update_info_t ParseUpdateReply(std::string_view reply);
// "<name> ver.<major>.<minor 2 digits><letter>", the letter a space for revision 0.
std::string ShownVersion(const update_info_t& info);
// The name a listed file is stored under: the last path component of its address
// (without query), ".tmp" added without an extension; empty when it is not a plain
// name.
std::string UpdateFileName(std::string_view url);
// Progress in permille of `done` of `total` bytes; 0 when the total is 0.
int32_t UpdatePermille(uint64_t done, uint64_t total);

// The update query of the running program: "<server>?product=…&type=…&major=…&…".
std::string UpdateQueryUrl();
// Asks the update server; true when it answers 101 (an update exists). `reply`
// receives the answer. Nothing is sent without network permission or a server.
bool QueryUpdateServer(std::string* reply);

// Progress of a download: called on the worker thread with the file's name, its
// bytes so far and its size, and the permille over all files.
using update_progress_t =
    std::function<void(const std::string& file, uint64_t done, uint64_t size, int32_t permille)>;
// Downloads the listed files into the update folder; stops early when `cancel` is
// set (the folder's files are then deleted). True when every file arrived.
bool DownloadUpdateFiles(const update_info_t& info, const std::atomic<bool>& cancel,
                         const update_progress_t& progress);
// Deletes every file (not folders) of the update folder.
void DeleteUpdateTempFiles();
std::string UpdateFolder();

// The progress dialog of a download (dialog 130, the title as its caption): the file,
// its bytes and the percentage, a bar, and a cancel button that asks first. The
// download runs on a worker that only posts its progress; the dialog shows it on its
// own frames and joins the worker before it returns. 1 when every file arrived, 3
// when the download stopped (`cancelled` tells whether the player stopped it).
int RunUpdateProgressDialog(platform::window::Window* owner, const std::string& title,
                            const update_info_t& info, bool* cancelled);
// The dialog's controls, and the progress shown in them.
platform::window::DialogPage UpdateProgressPage();
void ShowUpdateProgress(platform::window::DialogPage& page, const std::string& text, int32_t permille);
// The progress text: "<file> をダウンロードしています(<done>/<size>)\n<p>.<p>% 完了しました。"
std::string UpdateProgressText(const std::string& file, uint64_t done, uint64_t size, int32_t permille);

// The whole check with its questions (owner may be null). Returns 1 when the program
// must end for an update, which never happens here: nothing downloaded is run.
int CheckForUpdate(platform::window::Window* owner);

}  // namespace quenlow::app
