/*
 * Sends HTTPS requests through libcurl to one permitted origin and collects the answer in a string
 * or a file, up to a byte limit. The public calls describe what to send in a request_t and where
 * the answer goes in a sink_t, then pass both to Run, which checks the address, sets up a new
 * handle, performs the transfer and sorts the outcome into an http_result_t. While data arrives,
 * sink_t::Write may end the transfer and leaves a flag that Run reads afterwards. Status, declared
 * length and error text are members that the next call overwrites, so calls on one client must not
 * overlap.
 */
#include "olib/http_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "olib/url_codec.h"

namespace http_client_local {

// The parts of an address that decide where a request goes.
struct origin_t {
    std::string scheme, host, port;
    bool ok = false;
};

// Returns `ok` false, with the strings empty, when the address cannot be parsed, lacks a part or
// carries a user name.
origin_t SplitOrigin(std::string_view url) {
    origin_t out;
    CURLU* handle = curl_url();
    if (!handle) return out;
    const std::string text(url);
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr, *user = nullptr;
        const bool parts = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                           curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                           curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
        // Credentials in an address would end up in logs and proxies: never allowed.
        const bool has_user = curl_url_get(handle, CURLUPART_USER, &user, 0) == CURLUE_OK;
        if (parts && !has_user) {
            out.scheme = scheme;
            out.host = host;
            out.port = port;
            // Scheme and host ignore case, but Allowed compares them with `==`, so both are
            // brought to lower case here.
            for (char& c : out.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : out.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.ok = true;
        }
        // Parts that were not obtained are still null, which curl_free accepts, so one clean-up
        // serves success and failure.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
        curl_free(user);
    }
    curl_url_cleanup(handle);
    return out;
}

// libcurl's global set-up must happen once, before the first handle; call_once also makes clients
// built on other threads wait until it is done.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace http_client_local

// Where an answer's bytes go: a text in memory or a file, up to a limit.
struct HttpClient::sink_t {
    // `reply`, `file` and `chunk` are borrowed and must outlive the transfer. `received` counts
    // the bytes kept and never passes `limit`, so the subtraction in Write cannot wrap.
    std::string* reply = nullptr;
    std::FILE* file = nullptr;
    uint64_t limit = 0, received = 0;
    const std::function<bool(uint64_t)>* chunk = nullptr;
    bool truncated = false, stopped = false, write_failed = false;

    // libcurl's write callback. Returning a number other than the bytes offered makes libcurl
    // abort, so the flag set before each `return 0` is what tells Run the reason.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* sink = static_cast<sink_t*>(user);
        const size_t bytes = size * count;
        const uint64_t room = sink->limit - sink->received;
        // With a limit of 10 and 8 bytes received, a block of 5 keeps 2, sets `truncated` and
        // stops. An answer of exactly 10 bytes is not truncated.
        const size_t take = bytes > room ? static_cast<size_t>(room) : bytes;
        if (sink->reply) sink->reply->append(data, take);
        if (sink->file && std::fwrite(data, 1, take, sink->file) != take) {
            sink->write_failed = true;
            return 0;
        }
        sink->received += take;
        if (take < bytes) {
            sink->truncated = true;
            return 0;  // stops the transfer: the rest is not wanted
        }
        // Called after the block is stored, with the running total; false ends the transfer. Both
        // a null pointer and an empty function mean nobody is listening.
        if (sink->chunk && *sink->chunk && !(*sink->chunk)(sink->received)) {
            sink->stopped = true;
            return 0;
        }
        return bytes;
    }
};

namespace http_client_local {

// Calls the function without testing it, because Run installs this callback only when
// `policy_.stop` is set.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* stop = static_cast<const std::function<bool()>*>(user);
    return (*stop)() ? 1 : 0;  // non-zero aborts the transfer
}

}  // namespace http_client_local

// Holds only views of the caller's data, so body and form must stay alive until Run returns. A
// default request is a GET.
struct HttpClient::request_t {
    enum class kind_t { get, head, body, form } kind = kind_t::get;
    std::string_view body;
    const http_form_t* form = nullptr;
};

HttpClient::HttpClient(http_policy_t policy) : policy_(std::move(policy)) {
    http_client_local::GlobalInit();
}

// Scheme, host and port must match the policy's origin; the path is not compared. If the policy's
// own origin is not a valid https address, all requests are refused.
bool HttpClient::Allowed(std::string_view url) const {
    namespace l = http_client_local;
    const l::origin_t own = l::SplitOrigin(policy_.origin);
    if (!own.ok || own.scheme != "https") return false;
    const l::origin_t target = l::SplitOrigin(url);
    return target.ok && target.scheme == "https" && target.host == own.host && target.port == own.port;
}

http_result_t HttpClient::Get(std::string_view url, std::string* reply, size_t limit) {
    std::string discard;
    sink_t sink;
    sink.reply = reply ? reply : &discard;
    sink.limit = limit;
    return Run(url, request_t{}, sink);
}

// Asks for the headers only and takes the size from the declared content length. The result can be
// ok with a size of 0 when the server declares no length.
http_result_t HttpClient::Size(std::string_view url, uint64_t* size) {
    request_t request;
    request.kind = request_t::kind_t::head;
    sink_t sink;
    *size = 0;
    const http_result_t result = Run(url, request, sink);
    if (result == http_result_t::ok) *size = head_size_;
    return result;
}

http_result_t HttpClient::Fetch(std::string_view url, const std::string& path, uint64_t cap,
                                const std::function<bool(uint64_t)>& chunk) {
    // Checked here as well as in Run, because opening with "wb" would already have emptied an
    // existing file by the time Run refused the address.
    if (!Allowed(url)) {
        error_ = "address not allowed";
        return http_result_t::refused;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error_ = "cannot create " + path;
        return http_result_t::failed;
    }
    sink_t sink;
    sink.file = file;
    sink.limit = cap;
    sink.chunk = &chunk;
    http_result_t result = Run(url, request_t{}, sink);
    // Closing writes out buffered data and can fail, for instance on a full disk, so an ok result
    // is withdrawn then. Another result is kept as it is. What arrived before a failure or cut
    // stays in the file.
    if (std::fclose(file) != 0 && result == http_result_t::ok) result = http_result_t::failed;
    return result;
}

http_result_t HttpClient::PostBody(std::string_view url, std::string_view body, std::string* reply,
                                   size_t limit) {
    // The services read a form body of at most this size; a longer one is not sent cut.
    if (body.size() >= kFormBodyRoom) {
        error_ = "form too long";
        return http_result_t::refused;
    }
    request_t request;
    request.kind = request_t::kind_t::body;
    request.body = body;
    std::string discard;
    sink_t sink;
    sink.reply = reply ? reply : &discard;
    sink.limit = limit;
    return Run(url, request, sink);
}

http_result_t HttpClient::Post(std::string_view url, const http_form_t& form, std::string* reply,
                               size_t limit) {
    // Without files the fields go as one URL-encoded body, under PostBody's size limit; with files
    // the form goes as multipart.
    if (form.files.empty()) {
        std::string body = FormBody(form.fields);
        // The result is held in a variable so that the encoded fields can be wiped from memory
        // after the transfer, whatever its outcome.
        const http_result_t result = PostBody(url, body, reply, limit);
        WipeText(body);
        return result;
    }
    for (const form_file_t& file : form.files) {
        std::error_code ec;
        // An empty path marks a file whose content is in memory. Files on disk are checked before
        // anything is sent, and the `ec` overload reports an error as "not a file" instead of
        // throwing.
        if (!file.path.empty() && !std::filesystem::is_regular_file(file.path, ec)) {
            error_ = "file not found";
            return http_result_t::refused;
        }
    }
    request_t request;
    request.kind = request_t::kind_t::form;
    request.form = &form;
    std::string discard;
    sink_t sink;
    sink.reply = reply ? reply : &discard;
    sink.limit = limit;
    return Run(url, request, sink);
}

http_result_t HttpClient::Run(std::string_view url, const request_t& request, sink_t& sink) {
    // Results of the previous request are cleared before the first early return, so a refused call
    // does not show an old status or reply.
    status_ = 0;
    head_size_ = 0;
    error_.clear();
    if (sink.reply) sink.reply->clear();
    if (!Allowed(url)) {
        error_ = "address not allowed";
        return http_result_t::refused;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error_ = "no transport";
        return http_result_t::failed;
    }
    CURL* c = curl.get();
    const std::string address(url);
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Allowed has checked only this address, and a redirect could lead to another host. A 3xx
    // answer is therefore not followed and ends as a failure such as "HTTP 302".
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which does not work well in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, policy_.timeout_seconds);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &sink_t::Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (!policy_.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, policy_.ca_file.c_str());
    if (policy_.stop) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &http_client_local::Progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &policy_.stop);
        // libcurl leaves progress reporting off by default, and without this line the stop
        // function would never be called.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    // libcurl keeps only the pointer to this list, so the list has to live until the transfer is
    // over.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
    for (const char* header :
         {"Accept: */*", "Accept-Language: ja-JP", "Connection: Keep-Alive", "Cache-Control: no-cache"})
        headers.reset(curl_slist_append(headers.release(), header));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(nullptr, curl_mime_free);
    if (request.kind == request_t::kind_t::head) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (request.kind == request_t::kind_t::body) {
        // The body is a view without a terminator, so its length must be given. libcurl does not
        // copy the bytes; the caller's text is read during the transfer.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    } else if (request.kind == request_t::kind_t::form) {
        // File parts first, then the fields, as the services expect.
        mime.reset(curl_mime_init(c));
        for (const form_file_t& file : request.form->files) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, file.name.c_str());
            if (!file.path.empty()) {
                curl_mime_filedata(part, file.path.c_str());
                // Only the base name: the player's folders stay on the machine.
                curl_mime_filename(part, std::filesystem::path(file.path).filename().string().c_str());
            } else {
                curl_mime_data(part, file.data.data(), file.data.size());
                curl_mime_filename(part, InMemoryFileName(file.data).c_str());
            }
            curl_mime_type(part, "application/octet-stream");
        }
        for (const form_field_t& field : request.form->fields) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, field.name.c_str());
            curl_mime_data(part, field.value.data(), field.value.size());
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    }

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status_);
    // Stays -1 or is set to -1 when the length is unknown, and `head_size_` then keeps its 0.
    curl_off_t declared = -1;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0)
        head_size_ = static_cast<uint64_t>(declared);
    // The sink's flags come before libcurl's code: a stop from Write reaches libcurl as a write
    // error, which would hide the real reason.
    if (sink.write_failed || sink.stopped) {
        error_ = sink.stopped ? "stopped" : "write failed";
        return http_result_t::failed;
    }
    // A cut answer counts as truncated only with a 2xx status; a cut error page is a plain
    // failure.
    if (sink.truncated)
        return status_ >= 200 && status_ < 300 ? http_result_t::truncated : http_result_t::failed;
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        error_ = "stopped";
        return http_result_t::failed;
    }
    if (code != CURLE_OK) {
        // The error buffer has the more detailed text but can be empty, in which case the general
        // text for the code is used.
        error_ = error_text[0] ? error_text : curl_easy_strerror(code);
        return http_result_t::failed;
    }
    if (status_ < 200 || status_ >= 300) {
        error_ = "HTTP " + std::to_string(status_);
        return http_result_t::failed;
    }
    return http_result_t::ok;
}

std::string Base64Encode(const void* data, size_t length, bool escape) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string out;
    // The servers split lines where the count of everything written so far, escapes and
    // earlier breaks included, reaches a multiple of 76: lines of 76, then 74 characters.
    size_t written = 0;
    size_t symbols = 0;  // Base64 characters, an escape counting once: for the padding
    auto emit = [&](char c) {
        out += c;
        // The first break comes after 76 characters and brings the count to 78. The next multiple
        // is 152, which leaves 74 characters for the following line.
        if (++written % 76 == 0) {
            out += "\r\n";
            written += 2;
        }
    };
    // An escape goes out as three characters, each counted for the line length, so a break can
    // fall inside it. It still counts as one symbol for the padding.
    auto put = [&](char c) {
        if (escape && (c == '+' || c == '/')) {
            for (char e : std::string_view(c == '+' ? "%2b" : "%2f")) emit(e);
        } else {
            emit(c);
        }
        ++symbols;
    };
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < length ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < length ? bytes[i + 2] : 0;
        const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        // One leftover byte gives 2 symbols and two give 3; padding completes the four. The single
        // byte "M" (0x4D) becomes "TQ" and then "TQ==".
        const size_t count = length - i >= 3 ? 4 : length - i + 1;
        for (size_t k = 0; k < count; ++k) put(kAlphabet[(group >> (18 - 6 * k)) & 63]);
    }
    while (symbols % 4 != 0) put('=');
    return out;
}

std::string InMemoryFileName(std::string_view data) {
    // Named in lower-case hexadecimal like a buffer's address, but from the bytes
    // themselves (FNV-1a), so that no address of this process leaves the machine.
    uint32_t hash = 2166136261u;
    // Equal content gives equal names, and empty data gives the starting value, "811c9dc5". The
    // arithmetic wraps at 32 bits, so the name has at most 8 digits and fits the buffer.
    for (unsigned char c : data) hash = (hash ^ c) * 16777619u;
    char text[12];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(hash));
    return text;
}

// Keeps the order of the fields: a=1 and b=2 give "a=1&b=2". No fields give an empty body.
std::string FormBody(const std::vector<form_field_t>& fields) {
    std::string body;
    for (const form_field_t& field : fields) {
        if (!body.empty()) body += '&';
        body += UrlEncode(field.name);
        body += '=';
        body += UrlEncode(field.value);
    }
    return body;
}

std::string UrlForLog(std::string_view url) {
    const size_t cut = url.find_first_of("?#");
    return std::string(url.substr(0, cut));
}
