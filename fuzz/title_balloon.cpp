// The title's balloon text file, read directly and through its loader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "system/title/title_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace t = quenlow::system::title;
    fuzz_support::Folders();
    t::ReadTitleBalloonTexts(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz_support::WriteFile("program/data/fuzz_balloon.dat", data, size);
    t::LoadTitleBalloonData("fuzz_balloon");
    t::TitleBalloonTexts().clear();
    return 0;
}
