// Feeds the mixer to an audio system's device, from the one thread that owns it.
#include "platform/sound/sdl_output.h"

#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sound/mixer.h"

namespace platform::sound {

namespace {

// The device, owned and watched by a thread of its own: a sound server that goes away
// (killed, restarted, the desktop switching outputs) stops the device for good, so
// the output then runs the mixer silently in real time, as a device would, and opens
// the output again on the same driver once one can be opened there.
class SdlOutput final : public Output {
public:
    SdlOutput(std::unique_ptr<AudioSystem> system, std::shared_ptr<Mixer> mixer, uint32_t rate)
        : system_(std::move(system)), mixer_(std::move(mixer)), rate_(rate) {}
    ~SdlOutput() override {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (owner_.joinable()) owner_.join();
    }

    // Starts the owner thread and waits for its first open.
    bool Start(DeviceDescription* description, std::string* error_text) {
        owner_ = std::thread([this] { Own(); });
        std::unique_lock guard(lock_);
        wake_.wait(guard, [this] { return started_.has_value(); });
        if (!*started_) {
            guard.unlock();
            owner_.join();
            if (error_text != nullptr) *error_text = start_error_;
            return false;
        }
        SDL_version version;
        SDL_GetVersion(&version);
        description->description = DriverText(driver_);
        description->version_high = static_cast<uint32_t>(version.major) << 16 | version.minor;
        description->version_low = static_cast<uint32_t>(version.patch) << 16;
        return true;
    }

    void SetEvents(OutputEvents events) override {
        std::lock_guard guard(lock_);
        events_ = std::move(events);
    }

private:
    static constexpr auto kWatchEvery = std::chrono::milliseconds(200);

    static std::string DriverText(const std::string& driver) {
        return "SDL audio (" + (driver.empty() ? std::string("?") : driver) + ")";
    }

    bool OpenDevice() { return system_->OpenDevice(rate_, &SdlOutput::Fill, this); }

    void Tell(bool back, const std::string& what) {
        OutputEvents events;
        {
            std::lock_guard guard(lock_);
            events = events_;
        }
        if (events) events(back, what);
    }

    // The owner thread: the subsystem's start, the device's life and the subsystem's
    // stop all happen here.
    void Own() {
        const bool subsystem = system_->StartSubsystem();
        const bool opened = subsystem && OpenDevice();
        {
            std::lock_guard guard(lock_);
            if (opened)
                driver_ = system_->CurrentDriver();
            else
                start_error_ = system_->LastError();
            started_ = opened;
        }
        wake_.notify_all();
        if (opened) Watch();
        system_->CloseDevice();
        if (subsystem) system_->StopSubsystem();
    }

    // A lost device is closed; the driver it ran on is started anew before each
    // attempt to open another, every kReopenEvery: each start of a driver may take the
    // hardware, so the output never goes looking on other drivers and never tries so
    // often that a server coming back finds its device taken.
    void Watch() {
        std::unique_lock guard(lock_);
        bool open = true;
        auto silent_since = system_->Now();
        auto next_try = silent_since;
        std::vector<int16_t> silence;
        while (!wake_.wait_for(guard, kWatchEvery, [this] { return stopping_; })) {
            guard.unlock();
            const auto now = system_->Now();
            if (open && system_->DeviceStopped()) {
                system_->CloseDevice();
                open = false;
                silent_since = now;
                next_try = now + kReopenEvery;
                Tell(false, DriverText(driver_));
            }
            if (!open) {
                // Sounds go on as if heard, so that whatever waits for one to end goes on.
                const auto frames = static_cast<size_t>(
                    std::chrono::duration<double>(now - silent_since).count() * static_cast<double>(rate_));
                silent_since = now;
                silence.resize(frames * 2);
                if (frames > 0) mixer_->Mix(silence.data(), frames);
                if (now >= next_try) {
                    open = system_->RestartDriver(driver_) && OpenDevice();
                    if (open)
                        Tell(true, DriverText(system_->CurrentDriver()));
                    else
                        next_try = now + kReopenEvery;
                }
            }
            guard.lock();
        }
    }

    static void Fill(void* user, uint8_t* stream, int bytes) {
        auto* self = static_cast<SdlOutput*>(user);
        self->mixer_->Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
    }

    // Used by the owner thread only (Start reads its results behind the lock).
    const std::unique_ptr<AudioSystem> system_;
    const std::shared_ptr<Mixer> mixer_;
    const uint32_t rate_;
    std::mutex lock_;
    std::condition_variable wake_;
    // Guarded by lock_ until started_ is set; the owner thread alone writes them.
    std::optional<bool> started_;
    std::string start_error_;
    std::string driver_;  // the driver the first open found, the one every reopen starts
    // Guarded by lock_.
    bool stopping_ = false;
    OutputEvents events_;
    std::thread owner_;
};

}  // namespace

std::unique_ptr<Output> OpenOutputOver(std::unique_ptr<AudioSystem> system,
                                       const std::shared_ptr<Mixer>& mixer, uint32_t rate,
                                       DeviceDescription* description, std::string* error_text) {
    auto output = std::make_unique<SdlOutput>(std::move(system), mixer, rate);
    if (!output->Start(description, error_text)) return nullptr;
    return output;
}

std::unique_ptr<Output> OpenSdlOutput(const std::shared_ptr<Mixer>& mixer, uint32_t rate,
                                      DeviceDescription* description, std::string* error_text) {
    return OpenOutputOver(MakeSdlAudioSystem(), mixer, rate, description, error_text);
}

}  // namespace platform::sound
