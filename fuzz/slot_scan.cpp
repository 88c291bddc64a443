// The slot table's scan of a slot file.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "system/save_slot_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Folders();
    // ScanSaveSlots takes only a flag, so the input reaches it through this file, which has to be
    // on disk before the scan runs.
    fuzz_support::WriteFile("documents/HalvessaWorks/ostralim_20_trial/save/save005.dat", data, size);
    quenlow::system::ScanSaveSlots(true);
    quenlow::system::FindNewestSlot(0, 100);
    quenlow::system::SlotMenuText(4);
    return 0;
}
