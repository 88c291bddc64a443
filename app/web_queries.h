// Requests to the maker's web services: the news-page server (login, screenshot rules
// and upload, the launcher's news page) and the update server.
//
// Every request carries the product query (product, edition, version); the account
// never goes into an address: the login sends it in its request body only. Nothing is
// sent while "ConnectNetwork" is off or the server's address is not set, and only
// over https to that address's origin (olib/http_client.h). Failures are logged as
// "Connect failed(%d) : %s" with the address without its query.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct http_form_t;
struct http_policy_t;

namespace quenlow::app {

inline constexpr const char* kProductId = "ostralim_20";
inline constexpr const char* kEditionWord = "trial";

// "product=…&type=…&major=…&minor=…&revision=…" of the running program.
std::string BuildProductQuery();
// The address under the product's folder of the news-page server for `path`, with
// the product query and, when not empty, "&" + `extra`; empty when no server is set.
std::string NewsPageUrl(std::string_view path, std::string_view extra);
// The policy of requests to a server address (tests may add a trusted certificate).
http_policy_t WebPolicy(const std::string& server);
// A certificate file trusted in place of the system's, for tests (empty: none).
void SetWebTrustFile(std::string path);

// GET of `path` under the product folder; the reply, at most 4096 bytes. False,
// nothing sent, without network permission, a server or an account. `stop` as for
// WebPostForm.
bool WebQuery(std::string_view path, std::string_view extra, std::string* reply,
              std::function<bool()> stop = {});
// POST of the screenshot form to "../ss_upload.php"; the reply, at most 4095 bytes.
// `stop`, asked on the calling thread while the request runs, ends it as a failure
// when it answers true (nothing is logged then: it was not the connection).
bool WebPostForm(const http_form_t& form, std::string* reply, std::function<bool()> stop = {});
// POST of the account form to "../login.html".
bool WebLogin(std::string_view account_form, std::string* reply, size_t limit);

// Installs the web service of the login test (web_service.h) at start-up.
void InstallWebQueries();

}  // namespace quenlow::app
