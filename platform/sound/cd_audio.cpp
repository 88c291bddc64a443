#include "platform/sound/cd_audio.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/sound/cd_audio_cdio.h"

namespace platform::sound {

namespace {

cd_audio_i* g_backend = nullptr;
cdio_audio_t* g_system_backend = nullptr;  // once made
std::atomic<Device*> g_output{nullptr};

}  // namespace

cd_audio_i& cd_audio() {
    if (g_backend == nullptr) {
        // The system's drives, made on first use: their list is read from then on, in the
        // background. Installed as any back end is, until another takes its place.
        static cdio_audio_t system_backend(CdioOptionsFromEnvironment());
        g_system_backend = &system_backend;
        set_cd_audio(&system_backend);
    }
    return *g_backend;
}

std::vector<std::string> ShutdownCdAudio(uint32_t bound_ms) {
    if (g_system_backend == nullptr) return {};
    return g_system_backend->shutdown(std::chrono::milliseconds(bound_ms));
}

void set_cd_audio(cd_audio_i* backend) {
    g_backend = backend;
}

void SetCdAudioOutput(Device* device) {
    g_output = device;
}

Device* CdAudioOutput() {
    return g_output;
}

}  // namespace platform::sound
