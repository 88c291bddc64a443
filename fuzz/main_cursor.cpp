// The cursor designs ("mainCursor.dat"): read from the data folder into the design
// list, and every design's values looked at.
#include <cstddef>
#include <cstdint>

#include "app/cursor.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::WriteFile("program/data/mainCursor.dat", data, size);
    quenlow::app::LoadCursorDesigns();
    int64_t sum = quenlow::app::CurrentCursorDesign();
    for (const quenlow::app::cursor_design_t& d : quenlow::app::CursorDesigns()) {
        sum +=
            static_cast<int64_t>(d.name.size() + d.sheet.size()) + d.cell_width + d.cell_height + d.system();
        for (int k = 0; k < quenlow::app::kCursorKinds; ++k)
            sum += int64_t{d.frame_count[k]} + d.hotspot[k][0];  // two int32 sums can overflow
    }
    volatile int64_t sink = sum;
    (void)sink;
    return 0;
}
