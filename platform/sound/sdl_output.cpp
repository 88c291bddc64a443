// Feeds the mixer to an SDL audio device.
#include <SDL.h>
#include <alsa/asoundlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// The SDL device, watched on a thread of its own: a sound server that goes away
// (killed, restarted, the desktop switching outputs) stops the device for good, so
// the output then runs the mixer silently in real time, as a device would, and opens
// the output again as soon as one can be opened.
class SdlOutput final : public Output {
public:
    explicit SdlOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    ~SdlOutput() override {
        {
            std::lock_guard guard(watch_lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (watcher_.joinable()) watcher_.join();
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
        if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Start(uint32_t rate, DeviceDescription* description, std::string* error_text) {
        TakeLastAlsaMessage();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(error_text);
        subsystem_started_ = true;
        rate_ = rate;
        if (!OpenDevice()) return Fail(error_text);
        SDL_version version;
        SDL_GetVersion(&version);
        description->description = DriverText();
        description->version_high = static_cast<uint32_t>(version.major) << 16 | version.minor;
        description->version_low = static_cast<uint32_t>(version.patch) << 16;
        watcher_ = std::thread([this] { Watch(); });
        return true;
    }

    void SetEvents(OutputEvents events) override {
        std::lock_guard guard(watch_lock_);
        events_ = std::move(events);
    }

private:
    static constexpr auto kWatchEvery = std::chrono::milliseconds(200);

    bool OpenDevice() {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(rate_);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device needs
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    static std::string DriverText() {
        const char* driver = SDL_GetCurrentAudioDriver();
        return std::string("SDL audio (") + (driver != nullptr ? driver : "?") + ")";
    }

    void Tell(bool back, const std::string& what) {
        OutputEvents events;
        {
            std::lock_guard guard(watch_lock_);
            events = events_;
        }
        if (events) events(back, what);
    }

    // A lost device is closed, and the whole audio driver started anew before each
    // attempt to open another: a sound server's connection does not come back by itself.
    void Watch() {
        std::unique_lock guard(watch_lock_);
        auto silent_since = std::chrono::steady_clock::now();
        std::vector<int16_t> silence;
        while (!wake_.wait_for(guard, kWatchEvery, [this] { return stopping_; })) {
            guard.unlock();
            if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
                SDL_CloseAudioDevice(device_);
                device_ = 0;
                silent_since = std::chrono::steady_clock::now();
                Tell(false, DriverText());
            }
            if (device_ == 0) {
                // Sounds go on as if heard, so that whatever waits for one to end goes on.
                const auto now = std::chrono::steady_clock::now();
                const auto frames = static_cast<size_t>(
                    std::chrono::duration<double>(now - silent_since).count() * static_cast<double>(rate_));
                silent_since = now;
                silence.resize(frames * 2);
                if (frames > 0) mixer_->Mix(silence.data(), frames);
                TakeLastAlsaMessage();
                SDL_AudioQuit();
                if (SDL_AudioInit(nullptr) == 0 && OpenDevice()) Tell(true, DriverText());
                TakeLastAlsaMessage();
            }
            guard.lock();
        }
    }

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
    uint32_t rate_ = 0;
    // Written by Start, then by the watcher only (the destructor joins it first).
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_started_ = false;
    std::mutex watch_lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    OutputEvents events_;
    std::thread watcher_;
};

}  // namespace

std::unique_ptr<Output> OpenSdlOutput(const std::shared_ptr<Mixer>& mixer, uint32_t rate,
                                      DeviceDescription* description, std::string* error_text) {
    auto output = std::make_unique<SdlOutput>(mixer);
    if (!output->Start(rate, description, error_text)) return nullptr;
    return output;
}

}  // namespace platform::sound
