// The sound device: a mixer and the output it feeds.
//
// A Device owns one software mixer and one output: SDL audio (the real one; under
// SDL_AUDIODRIVER=dummy it runs silently in real time) or the null output, which
// has no thread and no clock of its own: a test pulls mixed frames with Pull, and
// buffers advance only by what was pulled. The mixer produces 16-bit stereo at the
// output rate given to Open.
//
// The SDL output survives the loss of its device (a sound server restarted): it plays
// on silently and opens an output again on the driver that was lost, trying every two
// seconds, from the one thread that owns SDL's audio (SetOutputEvents hears of both).
//
// Lifecycle: Open → CreateBuffer / play → drop. Buffers may outlive their device;
// they then simply no longer sound. Every operation may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/sound/buffer.h"
#include "platform/sound/types.h"

namespace platform::sound {

class Mixer;

enum class OutputKind { Sdl, Null };

// One line of what is known of the output for the program's report.
struct DeviceDescription {
    std::string description;
    uint32_t version_high = 0;  // major << 16 | minor
    uint32_t version_low = 0;   // patch << 16 | build
};

// What becomes of an output while it runs: `back` false when it was lost (the mixer
// then runs on silently in real time), true when one was opened again; `what` names
// the output. Told on the output's own thread.
using OutputEvents = std::function<void(bool back, const std::string& what)>;

class Output {
public:
    virtual ~Output() = default;
    virtual void SetEvents(OutputEvents) {}
};

class Device {
public:
    // Opens a device whose mixer runs at `output`'s rate (16-bit stereo only). On
    // failure returns the code and, when given, a text saying why.
    static uint32_t Open(OutputKind kind, const WaveFormat& output, std::unique_ptr<Device>* out,
                         std::string* error_text = nullptr);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // A buffer of `size` bytes in a playable PCM format, zero-filled, at full volume,
    // centred, at its format's rate. The primary buffer is not offered.
    uint32_t CreateBuffer(uint32_t flags, const WaveFormat& format, uint32_t size,
                          std::shared_ptr<Buffer>* out);

    OutputKind kind() const { return kind_; }
    const WaveFormat& output_format() const { return output_; }
    const DeviceDescription& description() const { return description_; }

    // Null output only: mixes `frames` stereo frames into `out` (2 × frames samples)
    // and advances every playing buffer. False, with nothing mixed, for SDL output.
    bool Pull(int16_t* out, size_t frames);

    // Who hears of the output's loss and return (the null output is never lost).
    void SetOutputEvents(OutputEvents events);

    // Tests: creation with any of these flags fails with kErrInvalidParam, as on a
    // device without that capability.
    void RefuseFlags(uint32_t flags) { refused_flags_ = flags; }

private:
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    Device(PrivateTag, OutputKind kind, const WaveFormat& output);  // through Open only

private:
    const OutputKind kind_;
    const WaveFormat output_;
    DeviceDescription description_;
    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<Output> output_stream_;
    uint32_t refused_flags_ = 0;
};

// The SDL output over a mixer (sdl_output.cpp).
std::unique_ptr<Output> OpenSdlOutput(const std::shared_ptr<Mixer>& mixer, uint32_t rate,
                                      DeviceDescription* description, std::string* error_text);

}  // namespace platform::sound
