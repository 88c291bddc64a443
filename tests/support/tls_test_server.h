// A local HTTPS server for the web client's tests: loopback only, with a certificate
// for "localhost" made when it starts and trusted by nothing but the test's client
// (through `cert_file()`). Each request is kept, and answered by the test's handler.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct tls_request_t {
    std::string method, target, headers, body;
};

class TlsTestServer {
public:
    // The handler returns the whole answer after the status line's "HTTP/1.1 ",
    // e.g. "200 OK\r\n\r\nbody"; Content-Length and Connection are added.
    using handler_t = std::function<std::string(const tls_request_t&)>;
    TlsTestServer(const std::string& folder, handler_t handler);
    ~TlsTestServer();

    int port() const { return port_; }
    const std::string& cert_file() const { return cert_file_; }
    std::string origin() const { return "https://localhost:" + std::to_string(port_) + "/"; }
    // Requests received whole (after a good handshake).
    std::vector<tls_request_t> requests();
    int connections() const { return connections_.load(); }

private:
    void Serve();
    void Handle(int fd);

    handler_t handler_;
    std::string cert_file_, key_file_;
    void* ctx_ = nullptr;
    int listen_fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<tls_request_t> requests_;
    std::thread thread_;
};

}  // namespace testing_support
