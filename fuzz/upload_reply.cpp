// Upload replies: the news-page server's one-line answer to a screenshot upload,
// turned into what the player is told.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/screenshot_upload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const quenlow::app::upload_outcome_t outcome =
        quenlow::app::ParseUploadReply(std::string_view(reinterpret_cast<const char*>(data), size));
    if (outcome.caption.empty()) __builtin_trap();
    return 0;
}
