// Memo files: the editor disguise's "memo.txt" in any encoding, read as narrow text
// with CR LF line ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/memo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text =
        quenlow::app::DecodeMemo(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) __builtin_trap();
    return 0;
}
