/*
 * Builds product-tagged URLs under the news server's folder and sends queries, form uploads and
 * logins to them. Each request clears the caller's reply, checks whether sending is allowed,
 * builds its URL and policy, and lets one helper turn the client's result into true or false. The
 * path of the trust file is shared state behind a mutex, so it can be set while another thread
 * builds a policy. The login is also offered to the rest of the program through a service object.
 */
#include "app/web_queries.h"

#include <cstdio>
#include <mutex>

#include "app/settings.h"
#include "app/web_service.h"
#include "olib/http_client.h"
#include "olib/log.h"
#include "olib/module_info.h"

namespace quenlow::app {

namespace web_queries_local {

constexpr size_t kQueryReplyLimit = 4096;
constexpr size_t kUploadReplyLimit = 4095;

std::mutex g_trust_mutex;
std::string g_trust_file;

// The account is required as on the servers' side; the network switch and the
// server address decide whether anything may go out at all.
bool MaySend() {
    return settings::ConnectNetwork != 0 && !settings::NewsServer.empty() && !settings::UserAccount.empty();
}

// Adds the slash only where it is missing: "news" and "news/" both give "news/", then the product
// id and a closing slash.
std::string ServerFolder() {
    std::string url = settings::NewsServer;
    if (!url.empty() && url.back() != '/') url += '/';
    return url + kProductId + "/";
}

std::string WithQuery(std::string url, std::string_view extra) {
    // A URL that already has a query is continued with '&', otherwise '?' begins one.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += BuildProductQuery();
    if (!extra.empty()) {
        url += '&';
        url += extra;
    }
    return url;
}

bool Finish(http_result_t result, const HttpClient& client, const std::string& url) {
    // A reply is read up to its buffer's size and used as far as it came.
    if (result == http_result_t::ok || result == http_result_t::truncated) return true;
    // A stop asked for by the caller is a failure for the return value but is not logged.
    if (client.error() == "stopped") return false;  // the caller ended it
    WriteLogLine("Connect failed(%d) : %s", static_cast<int>(client.status()), UrlForLog(url).c_str());
    return false;
}

class web_service_t final : public web_service_i {
public:
    bool Login(std::string_view account_form, std::string* reply, size_t limit) override {
        return WebLogin(account_form, reply, limit);
    }
};

}  // namespace web_queries_local

std::string BuildProductQuery() {
    const VersionFixedInfo* version = GetProductVersion();
    // Without a version record the numbers are 0. Major and minor are the two halves of the upper
    // word, so 0x00010000 gives major 1 and minor 0; the revision is the high half of the lower
    // word.
    const uint32_t ms = version ? version->product_version_ms : 0;
    const uint32_t ls = version ? version->product_version_ls : 0;
    char text[160];
    std::snprintf(text, sizeof text, "product=%s&type=%s&major=%u&minor=%u&revision=%u", kProductId,
                  kEditionWord, ms >> 16, ms & 0xFFFF, ls >> 16);
    return text;
}

std::string NewsPageUrl(std::string_view path, std::string_view extra) {
    namespace l = web_queries_local;
    if (settings::NewsServer.empty()) return {};
    return l::WithQuery(l::ServerFolder() + std::string(path), extra);
}

http_policy_t WebPolicy(const std::string& server) {
    // The guard is held until the returned policy has its own copy of the path.
    std::lock_guard lock(web_queries_local::g_trust_mutex);
    return http_policy_t{server, web_queries_local::g_trust_file, 20, {}};
}

void SetWebTrustFile(std::string path) {
    std::lock_guard lock(web_queries_local::g_trust_mutex);
    web_queries_local::g_trust_file = std::move(path);
}

bool WebQuery(std::string_view path, std::string_view extra, std::string* reply, std::function<bool()> stop) {
    namespace l = web_queries_local;
    // The reply is emptied before the checks, so a refused request leaves no old text in it.
    reply->clear();
    if (!l::MaySend()) return false;
    const std::string url = NewsPageUrl(path, extra);
    http_policy_t policy = WebPolicy(settings::NewsServer);
    policy.stop = std::move(stop);
    HttpClient client(std::move(policy));
    return l::Finish(client.Get(url, reply, l::kQueryReplyLimit), client, url);
}

bool WebPostForm(const http_form_t& form, std::string* reply, std::function<bool()> stop) {
    namespace l = web_queries_local;
    reply->clear();
    if (!l::MaySend()) return false;
    // The product folder ends the base URL, so "../" leads to the folder above it.
    const std::string url = NewsPageUrl("../ss_upload.php", {});
    http_policy_t policy = WebPolicy(settings::NewsServer);
    policy.stop = std::move(stop);
    HttpClient client(std::move(policy));
    return l::Finish(client.Post(url, form, reply, l::kUploadReplyLimit), client, url);
}

bool WebLogin(std::string_view account_form, std::string* reply, size_t limit) {
    namespace l = web_queries_local;
    reply->clear();
    // An empty form is refused before anything is sent. Unlike the other two requests, this one
    // takes no stop callback.
    if (!l::MaySend() || account_form.empty()) return false;
    const std::string url = NewsPageUrl("../login.html", {});
    HttpClient client(WebPolicy(settings::NewsServer));
    return l::Finish(client.PostBody(url, account_form, reply, limit), client, url);
}

void InstallWebQueries() {
    // Static because InstallWebService receives its address; the object must outlive this call.
    static web_queries_local::web_service_t service;
    InstallWebService(&service);
}

}  // namespace quenlow::app
