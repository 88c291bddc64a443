// What the shell needs of the maker's web service.
//
// The online part of the shell implements this over its HTTP client and installs it
// at start-up; while none is installed every query fails, as it does with the
// network switched off, and nothing is sent. Queries block, and the connection test
// runs them on a worker thread: an implementation touches no dialog and no setting
// but its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quenlow::app {

class web_service_i {
public:
    virtual ~web_service_i() = default;
    // Logs the account in: `account_form` is the form text "username=…&password=…"
    // (values percent-encoded), to be sent only in a request body, never in an address
    // or a log line. The reply's bytes, at most `limit`, go to `reply`. False when
    // nothing could be sent or no reply came.
    virtual bool Login(std::string_view account_form, std::string* reply, size_t limit) = 0;
};

// Installs the service (null removes it); returns the previous one. Installing is
// done on the main thread while no query runs.
web_service_i* InstallWebService(web_service_i* service);

}  // namespace quenlow::app
