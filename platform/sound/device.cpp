/*
 * Joins one mixer to the output that draws from it. Open validates the format and builds the
 * device, and CreateBuffer hands each buffer a share of the same mixer. With the null output there
 * is no stream, and Pull runs the mixer instead.
 */
#include "platform/sound/device.h"

#include <utility>

#include "platform/sound/mixer.h"

namespace platform::sound {

Device::Device(PrivateTag, OutputKind kind, const WaveFormat& output)
    : kind_(kind), output_(output), mixer_(std::make_shared<Mixer>(output.samples_per_sec)) {}

Device::~Device() {
    // The output stops calling the mixer before anything else goes.
    output_stream_.reset();
}

uint32_t Device::Open(OutputKind kind, const WaveFormat& output, std::unique_ptr<Device>* out,
                      std::string* error_text) {
    if (out == nullptr) return kErrInvalidParam;
    // Cleared before the checks, so a failed call leaves null and never an earlier device.
    out->reset();
    if (!IsPlayablePcm(output) || output.channels != 2 || output.bits_per_sample != 16) {
        if (error_text != nullptr) *error_text = "the output must be 16-bit stereo PCM";
        return kErrBadFormat;
    }
    auto device = std::make_unique<Device>(PrivateTag{}, kind, output);
    if (kind == OutputKind::Sdl) {
        device->output_stream_ =
            OpenSdlOutput(device->mixer_, output.samples_per_sec, &device->description_, error_text);
        // Returning here destroys the half-built device; the caller's pointer is still null.
        if (!device->output_stream_) return kErrNoDriver;
    } else {
        device->description_.description = "Null output";
    }
    *out = std::move(device);
    return kOk;
}

uint32_t Device::CreateBuffer(uint32_t flags, const WaveFormat& format, uint32_t size,
                              std::shared_ptr<Buffer>* out) {
    if (out == nullptr) return kErrInvalidParam;
    out->reset();
    if ((flags & refused_flags_) != 0 || (flags & kBufferPrimary) != 0) return kErrInvalidParam;
    if (!IsPlayablePcm(format)) return kErrBadFormat;
    // The block_align test ensures room for at least one whole frame, even where the minimum size
    // is smaller than a block.
    if (size < kBufferSizeMin || size > kBufferSizeMax || size < format.block_align) return kErrInvalidParam;
    auto voice = std::make_shared<Voice>(format, flags, size);
    *out = std::make_shared<Buffer>(mixer_, std::move(voice));
    return kOk;
}

bool Device::Pull(int16_t* out, size_t frames) {
    // An SDL device is refused because a second reader of its mixer would move the buffers ahead
    // of what is heard.
    if (kind_ != OutputKind::Null || out == nullptr) return false;
    mixer_->Mix(out, frames);
    return true;
}

void Device::SetOutputEvents(OutputEvents events) {
    if (output_stream_) output_stream_->SetEvents(std::move(events));
}

}  // namespace platform::sound
