// What the SDL output asks of SDL's audio and of the clock.
//
// The output owns SDL's audio from one thread of its own: that thread starts the
// subsystem, opens and watches the device, starts a lost driver again and stops the
// subsystem, so every call here is made on it. Behind this interface a test stands
// in for a driver that is lost and comes back, and for the time in between.
//
// Lifecycle: StartSubsystem → OpenDevice → (DeviceStopped → CloseDevice →
// RestartDriver → OpenDevice)* → CloseDevice → StopSubsystem.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::sound {

// Fills `bytes` of 16-bit stereo; called on the driver's own thread.
using AudioFill = void (*)(void* user, uint8_t* stream, int bytes);

class AudioSystem {
public:
    virtual ~AudioSystem() = default;

    // ---- the subsystem: started once, stopped once --------------------------------
    virtual bool StartSubsystem() = 0;
    virtual void StopSubsystem() = 0;
    // Stops every driver and starts `driver` alone ("" lets the system choose): a
    // lost sound server's connection does not come back by itself.
    virtual bool RestartDriver(const std::string& driver) = 0;
    // The driver running now, "" when none.
    virtual std::string CurrentDriver() = 0;
    // Why the last call failed.
    virtual std::string LastError() = 0;

    // ---- the one device ---------------------------------------------------------------
    // Opens 16-bit stereo at `rate` and starts it; converting to what the hardware
    // takes is the system's work.
    virtual bool OpenDevice(uint32_t rate, AudioFill fill, void* user) = 0;
    // True once an open device has stopped for good (its server went away).
    virtual bool DeviceStopped() = 0;
    // Closes the open device, after a running fill returns.
    virtual void CloseDevice() = 0;

    // ---- time ---------------------------------------------------------------------------
    virtual std::chrono::steady_clock::time_point Now() = 0;
};

// SDL's audio and the steady clock (sdl_audio_system.cpp).
std::unique_ptr<AudioSystem> MakeSdlAudioSystem();

}  // namespace platform::sound
