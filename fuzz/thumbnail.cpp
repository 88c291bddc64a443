// Save thumbnails: a picture file checked and taken apart, renumbered, and its bytes
// read as a caption.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "system/save_slot_files.h"
#include "system/save_thumbnails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace sys = quenlow::system;
    fuzz_support::Folders();
    sys::ThumbnailContent content;
    // The same bytes go in twice: here straight from memory, and below through a slot file that
    // must be written first.
    sys::ParseThumbnail(std::span<const uint8_t>(data, size), 0, content);
    std::string caption;
    uint32_t flag = 0;
    fuzz_support::WriteFile("documents/HalvessaWorks/ostralim_20_trial/save/save001.bmp", data, size);
    sys::ReadSlotThumbnail(0, nullptr, &flag, &caption);
    fuzz_support::WriteFile("documents/HalvessaWorks/ostralim_20_trial/save/save112.snap.wrk", data, size);
    // The renumbering works on a path, so the work slot's file is written just before it.
    sys::RenumberThumbnail(sys::SlotFilePath(sys::kWorkSlot, L".snap.wrk"), 1, 0);
    // The explicit size keeps NUL bytes inside the string instead of ending it at the first.
    sys::PlainCommentText(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
