// Sound files (WAV, Ogg Vorbis, MP3): decoded whole, to a limit, for the format
// only, and with a gain.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "sound/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_support::WriteFile("program/sound/fuzz.wav", data, size);
    platform::sound::WaveFormat format{};
    local_block_t pcm;
    DecodeWaveFile(path.c_str(), &format, &pcm, 0, 1.0f);
    DecodeWaveFile(path.c_str(), &format, &pcm, 4096, 0.5f);
    DecodeWaveFile(path.c_str(), &format, nullptr, 0, 1.0f);
    return 0;
}
