// The title's track file: records read and applied to an item in every state.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "system/title/title_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace t = quenlow::system::title;
    const auto tracks = t::ReadTitleTracks(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int32_t state = 0; state < 3; ++state) {
        const t::track_values_t v = t::ApplyTitleTracks(tracks, state);
        t::TitleColourByte(v.red);
        t::TitleColourByte(v.alpha);
    }
    return 0;
}
