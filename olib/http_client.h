// A small blocking web client for the maker's web services, and its encoders.
//
// Requests go only over https, only to the one origin (scheme, host and port) the
// client was made for, with the server's certificate and name checked; redirects are
// never followed, so an answer that points elsewhere is a failure and nothing goes
// there. A refused address sends nothing at all. Replies are kept up to a limit;
// a longer one is cut and reported as truncated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct http_policy_t {
    // The origin requests may go to, as an address "https://host[:port]/…"; empty or
    // not https: every request is refused.
    std::string origin;
    // A certificate file trusted in place of the system's (tests); empty: the system's.
    std::string ca_file;
    long timeout_seconds = 20;
    // Asked on the request's thread while it runs (often, and at least about once a
    // second while it waits for the server): true ends it at once as a failure, so
    // that a program that is ending need not wait for the timeout.
    std::function<bool()> stop;
};

struct form_field_t {
    std::string name, value;
};
// A file part: `path` names the file to send (its base name is the part's file name),
// or, with `path` empty, `data` holds the bytes (sent under InMemoryFileName).
struct form_file_t {
    std::string name, path, data;
};
struct http_form_t {
    std::vector<form_field_t> fields;
    std::vector<form_file_t> files;
};

enum class http_result_t {
    ok,         // a 2xx answer, kept whole
    truncated,  // a 2xx answer longer than the limit: the first bytes are kept
    refused,    // the address is not allowed (or a file part is missing): nothing sent
    failed,     // no connection, a bad certificate, or an answer other than 2xx
};

class HttpClient {
public:
    explicit HttpClient(http_policy_t policy);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET: the answer's bytes, at most `limit`, go to `reply`.
    http_result_t Get(std::string_view url, std::string* reply, size_t limit);
    // POST of a form: URL-encoded without file parts, multipart with them.
    http_result_t Post(std::string_view url, const http_form_t& form, std::string* reply, size_t limit);
    // POST of a ready URL-encoded body (the caller wipes its own copy); a body that
    // does not fit kFormBodyRoom is refused.
    http_result_t PostBody(std::string_view url, std::string_view body, std::string* reply, size_t limit);

    // HEAD: the answer's declared size in `size` (0 when it declares none).
    http_result_t Size(std::string_view url, uint64_t* size);
    // GET into the file at `path` (made anew), at most `cap` bytes (more: truncated);
    // `chunk` is told the bytes so far after each piece and stops the transfer by
    // answering false (then failed).
    http_result_t Fetch(std::string_view url, const std::string& path, uint64_t cap,
                        const std::function<bool(uint64_t)>& chunk);

    // The HTTP status of the last answer (0 when none came) and the transport's error
    // text of the last failure.
    long status() const { return status_; }
    const std::string& error() const { return error_; }

    // Whether a request to `url` may go out under the policy.
    bool Allowed(std::string_view url) const;

private:
    struct request_t;
    struct sink_t;
    http_result_t Run(std::string_view url, const request_t& request, sink_t& sink);

    http_policy_t policy_;
    long status_ = 0;
    uint64_t head_size_ = 0;
    std::string error_;
};

// Room for a URL-encoded form body, its terminating NUL included: a longer body is
// refused, never sent.
inline constexpr size_t kFormBodyRoom = 2084;

// Base64 of the bytes; with `escape`, "+" and "/" are written "%2b" and "%2f". A CR LF
// follows each character that brings the output so far (escapes and breaks included)
// to a multiple of 76, so lines hold 76, then 74 characters; the "=" padding counts
// Base64 characters (an escape once, breaks not at all).
std::string Base64Encode(const void* data, size_t length, bool escape);
// The file name an in-memory file part is sent under: lower-case hexadecimal.
std::string InMemoryFileName(std::string_view data);
// The URL-encoded form body "name=value&…" (both percent-encoded).
std::string FormBody(const std::vector<form_field_t>& fields);
// The address without its query and fragment, for log lines.
std::string UrlForLog(std::string_view url);
