// SDL's audio behind the AudioSystem interface.
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/sound/audio_system.h"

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

class SdlAudioSystem final : public AudioSystem {
public:
    bool StartSubsystem() override {
        TakeLastAlsaMessage();
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    void StopSubsystem() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

    // The driver is named to SDL itself, so SDL_AUDIODRIVER (or SDL's own order of
    // drivers, where the hardware may come before a server that is still starting) has
    // no say; the environment is left as it is, since other threads read it.
    bool RestartDriver(const std::string& driver) override {
        TakeLastAlsaMessage();
        SDL_AudioQuit();
        const bool started = SDL_AudioInit(driver.empty() ? nullptr : driver.c_str()) == 0;
        TakeLastAlsaMessage();  // a server still away is no news
        return started;
    }

    std::string CurrentDriver() override {
        const char* driver = SDL_GetCurrentAudioDriver();
        return driver != nullptr ? driver : "";
    }

    // SDL keeps its error per thread: this is read on the thread that failed.
    std::string LastError() override {
        std::string text = SDL_GetError();
        if (const std::string alsa = TakeLastAlsaMessage(); !alsa.empty()) text += " (ALSA: " + alsa + ")";
        return text;
    }

    bool OpenDevice(uint32_t rate, AudioFill fill, void* user) override {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = fill;
        want.userdata = user;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device needs
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    bool DeviceStopped() override {
        return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    }

    void CloseDevice() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
        device_ = 0;
    }

    std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }

private:
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioSystem> MakeSdlAudioSystem() {
    return std::make_unique<SdlAudioSystem>();
}

}  // namespace platform::sound
