// The window-frame values ("mainFrame.dat"): read from the data folder afresh.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "menu/frame_appearance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::WriteFile("program/data/mainFrame.dat", data, size);
    int64_t sum = 0;
    for (int32_t v : menu2::ReadMainFrameData()) sum += v;
    volatile int64_t sink = sum;
    (void)sink;
    return 0;
}
