// Replay scripts: the text parsed into keys, pictures and an end frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quenlow::app::replay_script_t script;
    std::string error;
    quenlow::app::ParseReplay(std::string_view(reinterpret_cast<const char*>(data), size), &script, &error);
    quenlow::app::ReplayKeyCode(std::string_view(reinterpret_cast<const char*>(data), size < 8 ? size : 8));
    return 0;
}
