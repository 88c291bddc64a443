/*
 * Serves HTTPS on a loopback port from one background thread. The constructor writes a self-signed
 * certificate, loads it into a TLS context, listens and starts the thread; Serve then accepts one
 * connection at a time, and Handle reads one request, stores it and sends the handler's answer.
 * The handler runs on that thread, so state it shares with the test needs its own protection. If
 * the certificate or the listening fails, no thread starts and port() stays 0.
 */
#include "tls_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace testing_support {

namespace tls_test_server_local {

bool WriteCertificate(const std::string& cert_file, const std::string& key_file) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return false;
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::rand() % 100000 + 1));
    // Starts an hour back, so a small clock difference doesn't make the certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    // Issuer and subject are the same, which together with signing by its own key makes the
    // certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // The signature covers everything set above, so later changes to the certificate would
    // invalidate it.
    X509_sign(cert, key, EVP_sha256());
    FILE* c = std::fopen(cert_file.c_str(), "wb");
    FILE* k = std::fopen(key_file.c_str(), "wb");
    const bool ok = c && k && PEM_write_X509(c, cert) &&
                    PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace tls_test_server_local

TlsTestServer::TlsTestServer(const std::string& folder, handler_t handler) : handler_(std::move(handler)) {
    // A client that hangs up before the answer (a request the client stopped) must not
    // end the test program: the answer's write then fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Numbers the servers of this process, so two in one folder use different files:
    // tls0-cert.pem, then tls1-cert.pem.
    static std::atomic<int> serial{0};
    const std::string stem = folder + "/tls" + std::to_string(serial++);
    cert_file_ = stem + "-cert.pem";
    key_file_ = stem + "-key.pem";
    if (!tls_test_server_local::WriteCertificate(cert_file_, key_file_)) return;
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx, cert_file_.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx, key_file_.c_str(), SSL_FILETYPE_PEM);
    ctx_ = ctx;
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_fd_, 8) != 0)
        return;
    // The port was left 0 in `addr`, so the system picked a free one at bind; this asks which.
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

TlsTestServer::~TlsTestServer() {
    stop_ = true;
    // Wakes the thread blocked in accept. The descriptor is closed and the context freed only
    // after the join, because Serve and Handle use them until then.
    if (listen_fd_ >= 0) shutdown(listen_fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) close(listen_fd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::vector<tls_request_t> TlsTestServer::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TlsTestServer::Serve() {
    while (!stop_) {
        const int fd = accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) break;
        // Counted before the handshake, so a client that rejects the certificate counts here but
        // adds no request.
        ++connections_;
        Handle(fd);
        close(fd);
    }
}

void TlsTestServer::Handle(int fd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) <= 0) {
        SSL_free(ssl);
        // Errors queue up per thread; clearing them keeps this failure from showing up during the
        // next connection.
        ERR_clear_error();
        return;
    }
    std::string data;
    char buffer[4096];
    size_t header_end = std::string::npos;
    size_t want = 0;
    for (;;) {
        if (header_end == std::string::npos) {
            header_end = data.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                const std::string head = data.substr(0, header_end);
                for (const char* field : {"Content-Length: ", "content-length: "}) {
                    const size_t at = head.find(field);
                    // 16 is the length of "Content-Length: ". Without either spelling `want` stays
                    // 0 and the body is not waited for.
                    if (at != std::string::npos) want = std::strtoul(head.c_str() + at + 16, nullptr, 10);
                }
            }
        }
        // With the header end at 100 and a length of 5, reading stops once 109 bytes are there.
        if (header_end != std::string::npos && data.size() >= header_end + 4 + want) break;
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    if (header_end != std::string::npos) {
        tls_request_t request;
        const size_t line_end = data.find("\r\n");
        const std::string line = data.substr(0, line_end);
        const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
        request.method = line.substr(0, sp1);
        // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the target is the 2 characters from
        // 5.
        request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        request.headers = data.substr(line_end + 2, header_end - line_end - 2);
        request.body = data.substr(header_end + 4);
        {
            std::lock_guard lock(mutex_);
            // Stored before the answer is sent, so a client holding its answer finds the request
            // in requests(). The lock ends before the handler runs, so the handler may call
            // requests() too.
            requests_.push_back(request);
        }
        const std::string answer = handler_(request);
        const size_t split = answer.find("\r\n\r\n");
        const std::string head = answer.substr(0, split);
        // An answer without a blank line is all head and gets Content-Length 0.
        const std::string body = split == std::string::npos ? std::string() : answer.substr(split + 4);
        const std::string out = "HTTP/1.1 " + head + "\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
        SSL_write(ssl, out.data(), static_cast<int>(out.size()));
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

}  // namespace testing_support
