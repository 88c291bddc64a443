// The staff roll's reader of its record file, then one drawing pass over what it read
// (no device: no fonts, no pictures).
#include "system/staff_roll.h"

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Folders();
    quenlow::system::CStaffRoll roll;
    roll.LoadRecords(data, size);
    roll.extra = 5000.0;
    roll.Draw();
    return 0;
}
