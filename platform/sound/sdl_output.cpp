// Feeds the mixer to an SDL audio device.
#include <SDL.h>

#include "platform/sound/device.h"
#include "platform/sound/mixer.h"

namespace platform::sound {

namespace {

class SdlOutput final : public Output {
public:
    explicit SdlOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    ~SdlOutput() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
        if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Start(uint32_t rate, DeviceDescription* description, std::string* error_text) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(error_text);
        subsystem_started_ = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device needs
        if (device_ == 0) return Fail(error_text);
        const char* driver = SDL_GetCurrentAudioDriver();
        SDL_version version;
        SDL_GetVersion(&version);
        description->description = std::string("SDL audio (") + (driver != nullptr ? driver : "?") + ")";
        description->version_high = static_cast<uint32_t>(version.major) << 16 | version.minor;
        description->version_low = static_cast<uint32_t>(version.patch) << 16;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void Callback(void* user, Uint8* stream, int length) {
        auto* self = static_cast<SdlOutput*>(user);
        self->mixer_->Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
    }

    static bool Fail(std::string* error_text) {
        if (error_text != nullptr) *error_text = SDL_GetError();
        return false;
    }

    std::shared_ptr<Mixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_started_ = false;
};

}  // namespace

std::unique_ptr<Output> OpenSdlOutput(const std::shared_ptr<Mixer>& mixer, uint32_t rate,
                                      DeviceDescription* description, std::string* error_text) {
    auto output = std::make_unique<SdlOutput>(mixer);
    if (!output->Start(rate, description, error_text)) return nullptr;
    return output;
}

}  // namespace platform::sound
