// The software mixer under a full scene: 64 voices of mixed formats (stereo and
// mono, 16- and 8-bit, at the output rate and resampled), each with its own volume
// and pan, mixed into 10 s of 44.1 kHz stereo through the sound device's null output.
//
// The "rtf" counter is the real-time factor: seconds of audio mixed per second of
// time. The game needs well above 1; the mixer runs on the audio thread beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sound/direct_sound.h"
#include "sound/ds_sound.h"

namespace {

constexpr int kVoices = 64;
constexpr size_t kSeconds = 10;
constexpr size_t kRate = 44100;
constexpr size_t kChunk = 1024;  // frames per pull, as an audio callback would ask

platform::sound::WaveFormat Format(uint16_t channels, uint32_t rate, uint16_t bits) {
    platform::sound::WaveFormat f;
    f.format_tag = platform::sound::kFormatPcm;
    f.channels = channels;
    f.samples_per_sec = rate;
    f.bits_per_sample = bits;
    f.block_align = static_cast<uint16_t>(channels * bits / 8);
    f.avg_bytes_per_sec = rate * f.block_align;
    return f;
}

// Two seconds of a tone in the voice's format.
std::vector<uint8_t> Tone(const platform::sound::WaveFormat& f, double hz) {
    const size_t frames = f.samples_per_sec * 2;
    std::vector<uint8_t> bytes(frames * f.block_align);
    for (size_t i = 0; i < frames; ++i) {
        const double v = std::sin(2.0 * M_PI * hz * static_cast<double>(i) / f.samples_per_sec);
        for (int c = 0; c < f.channels; ++c) {
            if (f.bits_per_sample == 16) {
                const auto s = static_cast<int16_t>(v * 8000);
                std::memcpy(&bytes[i * f.block_align + static_cast<size_t>(c) * 2], &s, 2);
            } else {
                bytes[i * f.block_align + static_cast<size_t>(c)] = static_cast<uint8_t>(128 + v * 30);
            }
        }
    }
    return bytes;
}

void BM_MixSixtyFourVoices(benchmark::State& state) {
    DirectSound::Initialize(nullptr, platform::sound::OutputKind::Null);
    const platform::sound::WaveFormat formats[4] = {Format(2, 44100, 16), Format(1, 22050, 16),
                                                    Format(2, 32000, 16), Format(1, 11025, 8)};
    std::vector<std::shared_ptr<DSSound>> sounds;
    for (int i = 0; i < kVoices; ++i) {
        const platform::sound::WaveFormat& f = formats[i % 4];
        const std::vector<uint8_t> pcm = Tone(f, 110.0 * (1 + i % 7));
        std::shared_ptr<DSSound> sound;
        DirectSound::CreateBuffer(&sound,
                                  platform::sound::kBufferCtrlVolume | platform::sound::kBufferCtrlPan, f,
                                  pcm.data(), static_cast<uint32_t>(pcm.size()));
        sound->SetVolume(-100 * (i % 20));
        sound->SetPan((i % 9 - 4) * 1000);
        sound->Play(platform::sound::kPlayLooping);
        sounds.push_back(std::move(sound));
    }
    std::vector<int16_t> out(kChunk * 2);
    for (auto _ : state) {
        for (size_t done = 0; done < kSeconds * kRate; done += kChunk)
            DirectSound::PullOutput(out.data(), kChunk);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rtf"] = benchmark::Counter(
        static_cast<double>(kSeconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    sounds.clear();
    DirectSound::Shutdown();
}
BENCHMARK(BM_MixSixtyFourVoices)->Unit(benchmark::kMillisecond);

}  // namespace
