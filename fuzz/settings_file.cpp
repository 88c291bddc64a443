// Settings files: a key's text file is read through the settings functions, then
// rewritten by a write of one value.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "olib/registry_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::WriteFile("config/HalvessaWorks/ostralim_20_trial/main.reg", data, size);
    for (const char* name : {"TextSpeed", "MasterVolume", "WndColor", "ScreenWidth", ""}) {
        ReadMainDword(name, 7);
        RegValueExists("main", name);
    }
    std::array<uint8_t, 64> buffer{};
    uint32_t got = 0;
    for (const char* name : {"WndColorHSV", "WindowRect", "MessageFont", "UserAccount"})
        ReadRegistryValue("main", name, buffer.data(), buffer.size(), &got);
    WriteRegistryDword(3, "main", "TextSpeed");
    ReadMainDword("TextSpeed", 0);
    return 0;
}
