// Disc images: a cue sheet as the player's folder may hold it, beside a short
// audio file it can name ("disc.bin"), checked and read as the CD back end does.
#include "platform/sound/cd_disc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string bin = [] {
        // Two seconds of silence: room for two or three tracks of a sheet.
        const std::vector<uint8_t> audio(
            2 * platform::sound::cd_disc::kSectorsPerSecond * platform::sound::cd_disc::kSectorBytes, 0);
        return fuzz_support::WriteFile("disc/disc.bin", audio.data(), audio.size());
    }();
    (void)bin;
    const std::string cue = fuzz_support::WriteFile("disc/disc.cue", data, size);
    const platform::sound::cd_disc::disc_read_t read = platform::sound::cd_disc::ReadDisc(cue);
    if (read.disc && read.disc->starts.size() != read.disc->audio.size() + 1) __builtin_trap();
    return 0;
}
