// Update replies: the update server's answer, parsed into its status, the product
// name, the version and the files to fetch; every listed file's stored name is plain.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace app = quenlow::app;
    const app::update_info_t info =
        app::ParseUpdateReply(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)app::ShownVersion(info);
    for (const auto& url : info.files) {
        const std::string name = app::UpdateFileName(url);
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
            (!name.empty() && name[0] == '.'))
            __builtin_trap();
    }
    return 0;
}
