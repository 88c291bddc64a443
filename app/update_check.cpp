/*
 * Asks the update server for a newer version, offers it to the player and fetches the listed files
 * into the temporary folder. CheckForUpdate leads the way: it empties the folder, queries and
 * parses the reply, asks the player and opens the progress dialog. DownloadUpdateFiles does the
 * transfer in two passes, so that a bad name or size stops it before any file is written.
 * Permission to use the network is tested in the query, which comes before the download on this
 * path.
 */
#include "app/update_check.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/settings.h"
#include "app/web_queries.h"
#include "olib/file_ids.h"
#include "olib/http_client.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"

namespace quenlow::app {

namespace update_check_local {

constexpr size_t kReplyLimit = 4096;
// No update file of this game comes near this; a larger one is refused.
constexpr uint64_t kFileCap = uint64_t{1} << 31;
constexpr const char* kDeclinedHint = "環境設定でアップデートのチェックを行わないようにすることが出来ます。";

// Slashes, backslashes, colons and percent signs are all outside this set, so a name that passes
// cannot contain a folder, a drive or an escape.
bool PlainNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// The view is copied because atoi needs a terminated string. Text that does not start with a
// number gives 0, and only the low 16 bits are kept, so 65537 becomes 1.
uint16_t Number(std::string_view text) {
    return static_cast<uint16_t>(std::atoi(std::string(text).c_str()));
}

std::string TempPath(const char* name) {
    wchar_t buffer[1024] = {};
    const wchar_t* path = GetTempDataPathW(buffer, name);
    return path ? platform::os::NativePath(platform::os::Utf8FromWide(path)) : std::string();
}

}  // namespace update_check_local

update_info_t ParseUpdateReply(std::string_view reply) {
    update_info_t info;
    const size_t first = reply.find_first_of(" \r\n");
    // A reply of "101" alone and one starting "101 " both give status 101. A reply with no
    // separator has no further lines, so the parse ends just below with the other fields at their
    // defaults.
    info.status = std::atoi(std::string(reply.substr(0, first)).c_str());
    if (first == std::string_view::npos) return info;
    bool have_name = false, have_exec = false;
    // Lines end with LF alone; the rest of the first line counts as a line too.
    size_t position = first + 1;
    // A position equal to the size still gives one last empty line, which matches no key. The
    // position then moves past the size and ends the loop, also when the text has no final line
    // feed.
    while (position <= reply.size()) {
        size_t end = reply.find('\n', position);
        if (end == std::string_view::npos) end = reply.size();
        const std::string_view line = reply.substr(position, end - position);
        position = end + 1;
        static constexpr std::string_view kKeys[] = {"name", "major", "minor", "revision", "file", "exec"};
        for (size_t k = 0; k < std::size(kKeys); ++k) {
            // A line "names=x" begins with "name", but the next character is not "=", so the line
            // is dropped and no other key is tried.
            if (line.substr(0, kKeys[k].size()) != kKeys[k]) continue;
            // The first key the line begins with decides, "=" or not.
            if (line.size() > kKeys[k].size() && line[kKeys[k].size()] == '=') {
                const std::string_view value = line.substr(kKeys[k].size() + 1);
                switch (k) {
                    case 0:
                        // The flag, not an empty string, marks the first line as seen: an empty
                        // "name=" still keeps later ones out.
                        if (!have_name) info.name = value, have_name = true;
                        break;
                    case 1:
                        info.major = update_check_local::Number(value);
                        break;
                    case 2:
                        info.minor = update_check_local::Number(value);
                        break;
                    case 3:
                        info.revision = update_check_local::Number(value);
                        break;
                    case 4:
                        info.files.emplace_back(value);
                        break;
                    default:
                        if (!have_exec) info.exec = value, have_exec = true;
                        break;
                }
            }
            break;
        }
    }
    return info;
}

std::string ShownVersion(const update_info_t& info) {
    // Revision 1 becomes "a" and 2 becomes "b", since 96 is the code just before "a". Version 1,
    // 5, 2 of "X" is shown as "X ver.1.05b".
    const char letter = info.revision == 0 ? ' ' : static_cast<char>(96 + info.revision);
    char text[64];
    std::snprintf(text, sizeof text, " ver.%d.%02d%c", info.major, info.minor, letter);
    return info.name + text;
}

std::string UpdateFileName(std::string_view url) {
    // The query is cut off first, so a slash or dot inside it cannot affect the name.
    // "dir/patch?x=1" leaves "dir/patch", then "patch", and is stored as "patch.tmp".
    url = url.substr(0, url.find_first_of("?#"));
    // A climbing path is refused whole, whatever the server would make of it.
    if (url.find("..") != std::string_view::npos) return {};
    const size_t slash = url.rfind('/');
    std::string name(slash == std::string_view::npos ? url : url.substr(slash + 1));
    // An address ending in a slash leaves an empty name and is refused here.
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return {};
    for (const char c : name)
        if (!update_check_local::PlainNameChar(c)) return {};
    if (name.find('.') == std::string::npos) name += ".tmp";
    return name;
}

int32_t UpdatePermille(uint64_t done, uint64_t total) {
    // The zero total must be tested first, or the next line would report 1000 for it. The product
    // is formed in 128 bits so that it cannot overflow; 1 of 3 bytes gives 333.
    if (total == 0) return 0;
    if (done >= total) return 1000;
    return static_cast<int32_t>(static_cast<unsigned __int128>(done) * 1000 / total);
}

std::string UpdateQueryUrl() {
    if (settings::UpdateServer.empty()) return {};
    const std::string query = BuildProductQuery();
    return settings::UpdateServer + "?" + query;
}

bool QueryUpdateServer(std::string* reply) {
    reply->clear();
    if (!settings::ConnectNetwork || settings::UpdateServer.empty()) return false;
    const std::string url = UpdateQueryUrl();
    HttpClient client(WebPolicy(settings::UpdateServer));
    if (client.Get(url, reply, update_check_local::kReplyLimit) != http_result_t::ok) {
        // A failed request leaves the reply empty, while an answer with another status than 101
        // stays in it although the result is false.
        WriteLogLine("Connect failed(%d) : %s", static_cast<int>(client.status()), UrlForLog(url).c_str());
        reply->clear();
        return false;
    }
    return ParseUpdateReply(*reply).status == 101;
}

std::string UpdateFolder() {
    // The folder is found by building the path of a sample file and cutting off its name and the
    // separator, ten characters. An empty path stays empty: the count wraps to a huge value, which
    // substr limits to the text's length.
    const std::string probe = update_check_local::TempPath("probe.tmp");
    return probe.substr(0, probe.size() - std::char_traits<char>::length("probe.tmp") - 1);
}

void DeleteUpdateTempFiles() {
    // Errors are collected here and ignored: a missing folder simply gives no entries, and a file
    // that cannot be removed is left behind.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(UpdateFolder(), ec))
        if (entry.is_regular_file(ec)) std::filesystem::remove(entry.path(), ec);
}

bool DownloadUpdateFiles(const update_info_t& info, const std::atomic<bool>& cancel,
                         const update_progress_t& progress) {
    namespace l = update_check_local;
    HttpClient client(WebPolicy(settings::UpdateServer));
    // First pass: every name checked and every size asked before anything is written.
    std::vector<std::string> names;
    // Names and sizes share their index with info.files. Any refusal returns at once, so the
    // second pass only runs with all three equally long.
    std::vector<uint64_t> sizes;
    uint64_t total = 0;
    for (const std::string& url : info.files) {
        const std::string name = UpdateFileName(url);
        uint64_t size = 0;
        if (name.empty()) {
            WriteLogLine("Update file refused: %s", UrlForLog(url).c_str());
            return false;
        }
        // The cap applies to each file, not to the sum. A file over it ends the whole download and
        // is logged with the same line as a failed connection.
        if (client.Size(url, &size) != http_result_t::ok || size > l::kFileCap) {
            WriteLogLine("Connect failed(%d) : %s", static_cast<int>(client.status()),
                         UrlForLog(url).c_str());
            return false;
        }
        names.push_back(name);
        sizes.push_back(size);
        total += size;
    }
    std::error_code ec;
    std::filesystem::create_directories(UpdateFolder(), ec);
    uint64_t overall = 0;
    for (size_t i = 0; i < info.files.size() && !cancel; ++i) {
        const std::string path = l::TempPath(names[i].c_str());
        // The callback receives the bytes of the current file, so the sum of the finished ones is
        // kept apart. With files of 100 and 300 bytes, 150 bytes into the second make 250 of 400,
        // or 625 permille.
        const uint64_t before = overall;
        uint64_t file_done = 0;
        const http_result_t result = client.Fetch(info.files[i], path, l::kFileCap, [&](uint64_t bytes) {
            file_done = bytes;
            overall = before + bytes;
            if (progress) progress(names[i], file_done, sizes[i], UpdatePermille(overall, total));
            return !cancel.load();
        });
        // Cancelling is tested before the result, so a transfer the player stopped is not logged
        // as an error.
        if (cancel) break;
        if (result != http_result_t::ok) {
            WriteLogLine("%s のダウンロードでエラーが発生しました。", UrlForLog(info.files[i]).c_str());
            // Files that had already arrived stay in the folder; the next CheckForUpdate deletes
            // them when it starts.
            return false;
        }
        if (progress) progress(names[i], file_done, sizes[i], UpdatePermille(overall, total));
    }
    // This also holds when cancel is set after the last file arrived: the complete set is deleted
    // and the result is false.
    if (cancel) {
        DeleteUpdateTempFiles();
        return false;
    }
    return true;
}

int CheckForUpdate(platform::window::Window* owner) {
    namespace pw = platform::window;
    namespace l = update_check_local;
    // Leftovers of an earlier download go first, even if the query then finds no update or is not
    // permitted.
    DeleteUpdateTempFiles();
    std::string reply;
    if (!QueryUpdateServer(&reply)) return 0;
    const update_info_t info = ParseUpdateReply(reply);
    const std::string shown = ShownVersion(info);
    if (pw::MessageBox(owner, shown + " が見つかりました。\nアップデートを行いますか？", "確認",
                       pw::kMbYesNo | pw::kMbIconQuestion) != pw::kIdYes) {
        pw::MessageBox(owner, l::kDeclinedHint, "お知らせ", pw::kMbIconInformation);
        return 0;
    }
    // Nothing fetched is started: the player installs the update from the folder.
    bool cancelled = false;
    // The dialog's result does not tell a failure from a stop by the player, so the flag decides
    // whether the error box appears.
    if (RunUpdateProgressDialog(owner, shown + " をダウンロードしています...", info, &cancelled) == 1) {
        pw::MessageBox(owner, "更新ファイルを次のフォルダにダウンロードしました。\n" + UpdateFolder(),
                       "お知らせ", pw::kMbIconInformation);
    } else if (!cancelled) {
        pw::MessageBox(owner, shown + " のダウンロードでエラーが発生しました。\nアップデートを中断します。",
                       "エラー", pw::kMbIconError);
    }
    return 0;
}

}  // namespace quenlow::app
