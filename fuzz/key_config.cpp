// The key-configuration file: read over the default bindings, which are then
// checked for overlaps and conflicts and written back.
#include "battle/screen/key_config.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/os/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace kc = quenlow::data::KEYCFG;
    const std::wstring path =
        platform::os::WideFromUtf8(fuzz_support::WriteFile("documents/keys.dat", data, size));
    // Loading starts from a complete set of defaults, and the steps after it run whatever the load
    // returns.
    kc::key_config_t record = kc::make_default_key_config();
    kc::load_key_config_file(record, path.c_str());
    record.build_overlaps();
    std::vector<int32_t> conflicts;
    for (int32_t action = 0; action < 40; ++action) {
        record.find_conflicts(conflicts, 1, action, action);
        // The cast keeps the low eight bits: action 36 gives 252, while action 37 gives 259, which
        // wraps to 3.
        record.find_direction_conflicts(action, static_cast<uint8_t>(action * 7));
    }
    // A second file name keeps the saved result apart from the input just read.
    const std::wstring out = platform::os::WideFromUtf8(fuzz_support::Folders() + "documents/keys_out.dat");
    kc::save_key_config_file(record, out.c_str());
    return 0;
}
