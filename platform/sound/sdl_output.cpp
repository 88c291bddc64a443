// Feeds the mixer to an SDL audio device.
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/sound/device.h"
#include "platform/sound/mixer.h"

namespace platform::sound {

namespace {

// ALSA prints every step of a failed open to stderr (eight lines on a machine with
// no sound card). SDL reaches ALSA through the same shared library, so its messages
// are taken here instead and the last one goes into the reason of a failed start.
struct alsa_messages_t {
    std::mutex lock;
    std::string last;
};

alsa_messages_t& AlsaMessages() {
    static alsa_messages_t messages;
    return messages;
}

void KeepAlsaMessage(const char*, int, const char*, int, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    alsa_messages_t& m = AlsaMessages();
    std::lock_guard guard(m.lock);
    m.last = text;
}

// Quiets ALSA for the process; returns what it said last (and forgets it).
std::string TakeLastAlsaMessage() {
    static std::once_flag installed;
    std::call_once(installed, [] { snd_lib_error_set_handler(&KeepAlsaMessage); });
    alsa_messages_t& m = AlsaMessages();
    std::lock_guard guard(m.lock);
    return std::exchange(m.last, std::string());
}

class SdlOutput final : public Output {
public:
    explicit SdlOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    ~SdlOutput() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
        if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Start(uint32_t rate, DeviceDescription* description, std::string* error_text) {
        TakeLastAlsaMessage();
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
        if (error_text == nullptr) return false;
        *error_text = SDL_GetError();
        if (const std::string alsa = TakeLastAlsaMessage(); !alsa.empty())
            *error_text += " (ALSA: " + alsa + ")";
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
