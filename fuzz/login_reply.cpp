// Login replies: a server's answer to the connection test, parsed into its status,
// message and key and value pairs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/online_account.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const quenlow::app::login_reply_t reply =
        quenlow::app::ParseLoginReply(std::string_view(reinterpret_cast<const char*>(data), size));
    if (reply.pairs.size() > 128) __builtin_trap();
    return 0;
}
