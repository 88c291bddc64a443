// Save images: a slot file read and unpacked, and the raw bytes taken apart as an
// unpacked image.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_support.h"
#include "system/save_slot_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Folders();
    quenlow::system::SaveImage image;
    quenlow::system::ParseSaveImage(std::span<const uint8_t>(data, size), image);
    fuzz_support::WriteFile("documents/HalvessaWorks/ostralim_20_trial/save/save001.dat", data, size);
    quenlow::system::ReadSaveImage(quenlow::system::SlotFilePath(0, L".dat"), image);
    return 0;
}
