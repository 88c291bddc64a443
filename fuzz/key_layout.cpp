// The keyboard layout's letters: the characters the desktop reports for the main
// block's keys (any value a key map can give), then every letter asked for by its key
// and every key's name.
#include "platform/input/key_layout.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/fake_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace in = platform::input;
    // Four bytes (little-endian) a key, from scan code 0x02 ("1") on; a key past the
    // input's end, or given 0, prints what a US keyboard prints.
    in::fake_input_system_t input;
    for (size_t k = 0; k + 4 <= size && 0x02 + k / 4 < 256; k += 4)
        input.state().layout[0x02 + k / 4] = static_cast<char32_t>(
            data[k] | data[k + 1] << 8 | data[k + 2] << 16 | static_cast<uint32_t>(data[k + 3]) << 24);
    for (int c = 0; c < 256; ++c) {
        const uint8_t key = in::ScanCodeOfLetter(static_cast<char>(c));
        if (key != 0 && (key < 0x02 || key > 0x35)) __builtin_trap();
    }
    for (int key = 0; key < 256; ++key) {
        const std::string name = in::KeyLetterName(static_cast<uint8_t>(key));
        const bool main_block = key >= 0x02 && key <= 0x35;
        if ((!main_block && !name.empty()) || name.size() > 4) __builtin_trap();
    }
    return 0;
}
