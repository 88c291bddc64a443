/*
 * Keeps the player's account as packed form text in the settings and tries it against the
 * installed web service on a worker thread. StartLoginTest unpacks the form and starts the worker,
 * which leaves the raw reply in a shared record; FinishLoginTest joins it, parses the reply and
 * passes on the login parameters. A joinable thread is the mark of a test under way, so no second
 * test starts until FinishLoginTest has collected the first.
 */
#include "app/online_account.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/settings.h"
#include "app/ui_text.h"
#include "app/web_service.h"
#include "olib/registry_settings.h"
#include "olib/url_codec.h"
#include "olib/zf_block.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"

namespace quenlow::app {

namespace online_account_local {

constexpr size_t kReplyLimit = 4096;
constexpr size_t kMaxPairs = 128;
constexpr size_t kMaxAccountText = 79;

// Not owned. It is atomic because the worker loads it while the main thread may exchange it; a
// replaced service must outlive a test that already uses it.
std::atomic<web_service_i*> g_service{nullptr};

// The worker and what it hands back; the main thread alone starts and joins it.
struct worker_t {
    std::thread thread;
    std::atomic<bool> done{false};
    std::mutex mutex;
    bool connected = false;
    std::string reply;

    // Destroying a thread that is still joinable would end the program, so the exit waits for a
    // running login.
    ~worker_t() {
        if (thread.joinable()) thread.join();
    }
};

worker_t& Worker() {
    static worker_t worker;
    return worker;
}

// Returns the line at `*position` and moves past its end; CR, LF and CR LF each count as one end.
// In "100 OK\r\na=1" the first call gives "100 OK" and moves to 8. The result points into `text`.
std::string_view LineAt(std::string_view text, size_t* position) {
    const size_t start = *position;
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    *position = end;
    if (*position < text.size() && text[*position] == '\r') ++*position;
    if (*position < text.size() && text[*position] == '\n') ++*position;
    return text.substr(start, end - start);
}

// The unpacked form text of the stored account (without its NUL); empty when none.
std::string AccountForm() {
    const std::string& blob = settings::UserAccount;
    if (blob.empty()) return {};
    uint32_t size = 0;
    local_block_t text = UnpackZfBlock(blob.data(), blob.size(), &size);
    if (!text) return {};
    std::string form(reinterpret_cast<const char*>(text.get()), size);
    // Writing through a volatile pointer keeps the compiler from dropping the wipe of memory that
    // is not read again.
    volatile uint8_t* bytes = text.get();
    for (uint32_t i = 0; i < size; ++i) bytes[i] = 0;
    const size_t nul = form.find('\0');
    if (nul != std::string::npos) form.resize(nul);
    return form;
}

// The value after "<name>=" up to the next "&", decoded.
std::string FormValue(const std::string& form, const char* name, size_t from, size_t* end) {
    // `name` includes its "=". When it is not found, `end` stays at `from`, so a following search
    // starts from the same place.
    const size_t at = form.find(name, from);
    if (at == std::string::npos) {
        *end = from;
        return {};
    }
    const size_t start = at + std::char_traits<char>::length(name);
    size_t stop = form.find('&', start);
    if (stop == std::string::npos) stop = form.size();
    *end = stop;
    return UrlDecode(std::string_view(form).substr(start, stop - start));
}

void RunLogin(std::string form) {
    worker_t& w = Worker();
    std::string reply;
    web_service_i* service = g_service.load();
    const bool connected = service != nullptr && service->Login(form, &reply, kReplyLimit);
    WipeText(form);
    if (reply.size() > kReplyLimit) reply.resize(kReplyLimit);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.connected = connected;
        w.reply = std::move(reply);
    }
    // Set last: a FinishLoginTest that does not wait joins only after seeing it, when the result
    // is already in place.
    w.done = true;
}

}  // namespace online_account_local

web_service_i* InstallWebService(web_service_i* service) {
    return online_account_local::g_service.exchange(service);
}

login_reply_t ParseLoginReply(std::string_view reply) {
    namespace l = online_account_local;
    login_reply_t out;
    size_t position = 0;
    const std::string_view first = l::LineAt(reply, &position);
    const size_t blank = first.find(' ');
    // A first line without a blank, or beginning with one, carries no status: even "100" alone
    // gives "Error" and no pairs.
    if (blank == std::string_view::npos || blank == 0) {
        out.message = "Error";
        return out;
    }
    // A status that is not a number becomes 0.
    out.status = static_cast<int32_t>(std::strtol(std::string(first.substr(0, blank)).c_str(), nullptr, 10));
    out.message = std::string(first.substr(blank + 1));
    while (out.pairs.size() < l::kMaxPairs && position < reply.size()) {
        const size_t line_start = position;
        const std::string_view line = l::LineAt(reply, &position);
        const size_t equals = line.find('=');
        // A line without a key, or a last line that ends at "=", ends the list.
        if (equals == std::string_view::npos || equals == 0) break;
        // "a=" at the very end of the reply is dropped, while "a=" followed by a line end is kept
        // with an empty value.
        if (line_start + equals + 1 >= reply.size()) break;
        // Only the first "=" divides: "a=b=c" gives the key "a" and the value "b=c".
        out.pairs.emplace_back(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    return out;
}

void SetAccount(const std::string& user, const std::string& password) {
    namespace l = online_account_local;
    std::string form = "username=" + UrlEncode(std::string_view(user).substr(0, l::kMaxAccountText)) +
                       "&password=" + UrlEncode(std::string_view(password).substr(0, l::kMaxAccountText));
    // The NUL is packed with the text; AccountForm cuts it off again.
    form.push_back('\0');
    uint32_t total = 0;
    local_block_t block = PackZfBlock(6, form.data(), static_cast<uint32_t>(form.size()), &total);
    WipeText(form);
    // The old account goes before the new one is stored, so a failed packing leaves none.
    WipeText(settings::UserAccount);
    if (block) settings::UserAccount.assign(reinterpret_cast<const char*>(block.get()), total);
    loggedIn = false;
}

bool ReadAccount(std::string* user, std::string* password) {
    namespace l = online_account_local;
    user->clear();
    password->clear();
    std::string form = l::AccountForm();
    if (form.empty()) return false;
    size_t end = 0;
    *user = l::FormValue(form, "username=", 0, &end);
    *password = l::FormValue(form, "password=", end, &end);
    WipeText(form);
    return true;
}

void ClearAccount() {
    WipeText(settings::UserAccount);
    DeleteRegistryValue(kRegCurrentUser, "main", "UserAccount");
    SetLoginParams({});
    loggedIn = false;
}

bool StartLoginTest() {
    namespace l = online_account_local;
    l::worker_t& w = l::Worker();
    if (w.thread.joinable()) return false;
    // Without the player's leave to go online, or without an account, nothing is sent.
    std::string form = settings::ConnectNetwork ? l::AccountForm() : std::string();
    // Must come before the thread starts. Set afterwards, it could erase the mark of a worker that
    // had already finished, and a FinishLoginTest that does not wait would never collect it.
    w.done = false;
    if (form.empty()) {
        w.connected = false;
        w.reply.clear();
        // An empty worker lets this case end like any other: FinishLoginTest joins it and reports
        // that there was no connection.
        w.thread = std::thread([] { l::Worker().done = true; });
        return true;
    }
    w.thread = std::thread(l::RunLogin, std::move(form));
    return true;
}

bool LoginTestRunning() {
    return online_account_local::Worker().thread.joinable();
}

// True means that a test was collected, not that the login succeeded. With `wait` it blocks until
// the worker ends; without, it returns false while the worker is still busy.
bool FinishLoginTest(platform::window::Window* owner, bool tell, bool wait) {
    namespace l = online_account_local;
    namespace pw = platform::window;
    l::worker_t& w = l::Worker();
    if (!w.thread.joinable() || (!wait && !w.done)) return false;
    w.thread.join();
    bool connected = false;
    std::string reply;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        connected = w.connected;
        reply = std::move(w.reply);
        w.reply.clear();
    }
    if (!connected) {
        if (tell)
            pw::MessageBox(
                owner,
                "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けて"
                "から試してみてください。",
                "エラー", pw::kMbOk);
        return true;
    }
    login_reply_t parsed = ParseLoginReply(reply);
    SetLoginParams(std::move(parsed.pairs));
    if (parsed.status == 100) loggedIn = true;
    if (tell)
        pw::MessageBox(owner, Utf8FromAnsi(parsed.message),
                       parsed.status == 100 ? "ログインに成功しました" : "エラー", pw::kMbOk);
    return true;
}

}  // namespace quenlow::app
