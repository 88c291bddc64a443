/*
 * Mixes the playing voices into 16-bit stereo, resampling each to the output rate. Mix holds the
 * mutex, has MixVoiceLocked render one voice at a time into a scratch buffer, measures its peak,
 * and adds it to a float total that is rounded and clamped last. The Locked functions take no lock
 * themselves, so their caller must hold it. A voice's playing flag and its entry in the playing
 * list change together.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sound {

namespace {

// 2^-32 turns the low half of a position into a fraction of a frame: 0x80000000 becomes 0.5.
constexpr float kFracScale = 1.0f / 4294967296.0f;

// One frame of a voice as two floats on the 16-bit scale.
template <int Bits, int Channels>
inline void ReadFrame(const uint8_t* data, uint32_t frame, float& left, float& right) {
    if constexpr (Bits == 16) {
        int16_t s[Channels];
        std::memcpy(s, data + static_cast<size_t>(frame) * 2 * Channels, sizeof s);
        left = s[0];
        // For mono this is index 0 again, so both sides get the same sample.
        right = s[Channels - 1];
    } else {
        const uint8_t* p = data + static_cast<size_t>(frame) * Channels;
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        left = static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
        right = static_cast<float>((static_cast<int>(p[Channels - 1]) - 128) * 256);
    }
}

// Mixes until `frames` are done or a one-shot voice ends; returns false when it
// ended. `position` is in 32.32 frames; the caller keeps it within the voice.
template <int Bits, int Channels>
bool MixFrames(const Voice& voice, uint64_t& position, uint64_t step, float* accum, size_t frames) {
    const uint8_t* data = voice.data.data();
    const uint32_t count = voice.frames;
    const uint64_t end = static_cast<uint64_t>(count) << 32;
    const float gl = voice.gain_left;
    const float gr = voice.gain_right;
    const bool looping = voice.looping;
    for (size_t i = 0; i < frames; ++i) {
        if (position >= end) {
            if (!looping) return false;
            // A remainder, not one subtraction, since a large step can pass the end of a short
            // loop more than once.
            position %= end;
        }
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        const uint32_t frac = static_cast<uint32_t>(position);
        float left;
        float right;
        ReadFrame<Bits, Channels>(data, index, left, right);
        if (frac != 0) {
            // Linear interpolation toward the next frame; a one-shot voice holds its last.
            uint32_t next = index + 1;
            if (next >= count) next = looping ? 0 : index;
            float nl;
            float nr;
            ReadFrame<Bits, Channels>(data, next, nl, nr);
            const float t = static_cast<float>(frac) * kFracScale;
            left += (nl - left) * t;
            right += (nr - right) * t;
        }
        accum[2 * i] += left * gl;
        accum[2 * i + 1] += right * gr;
        position += step;
    }
    // Tested again after the last step, so a one-shot voice that has just used its last frame ends
    // in this pass, and a looping one leaves with its position inside the voice.
    if (position >= end) {
        if (!looping) return false;
        position %= end;
    }
    return true;
}

}  // namespace

void Mixer::StartLocked(const std::shared_ptr<Voice>& voice) {
    // A second entry in the list would mix the voice twice in each pass and advance it at double
    // speed.
    if (!voice || voice->playing) return;
    voice->playing = true;
    playing_.push_back(voice);
}

void Mixer::StopLocked(Voice& voice) {
    if (!voice.playing) return;
    voice.playing = false;
    voice.output_level = 0;
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [&](const std::shared_ptr<Voice>& v) { return v.get() == &voice; });
    if (it != playing_.end()) playing_.erase(it);
}

// Mixing reads only the two gains, so a new volume or pan is not heard until this has run.
// AttenuationToGain gets the pan as a negative number for either side.
void Mixer::UpdateGainsLocked(Voice& voice) {
    const float gain = AttenuationToGain(voice.volume);
    // A pan to one side attenuates the other channel only.
    voice.gain_left = voice.pan > 0 ? gain * AttenuationToGain(-voice.pan) : gain;
    voice.gain_right = voice.pan < 0 ? gain * AttenuationToGain(voice.pan) : gain;
}

bool Mixer::MixVoiceLocked(Voice& voice, float* accum, size_t frames) {
    const uint32_t rate = voice.format.samples_per_sec;
    // Source frames per output frame in 32.32: 22050 Hz into 44100 Hz gives 0x80000000, half a
    // frame. The shift needs the 64-bit cast.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / output_rate_;
    const bool stereo = voice.format.channels == 2;
    const bool wide = voice.format.bits_per_sample == 16;
    const uint64_t before = voice.position;
    bool alive;
    if (wide)
        alive = stereo ? MixFrames<16, 2>(voice, voice.position, step, accum, frames)
                       : MixFrames<16, 1>(voice, voice.position, step, accum, frames);
    else
        alive = stereo ? MixFrames<8, 2>(voice, voice.position, step, accum, frames)
                       : MixFrames<8, 1>(voice, voice.position, step, accum, frames);
    // An ended voice counts only what was left up to its end, not the overshoot of the last step.
    // In a loop of 100 frames, going from 90 round to 10 counts 100 - 90 + 10 = 20.
    const uint64_t length = static_cast<uint64_t>(voice.frames) << 32;
    if (!alive)
        voice.consumed += length - std::min(before, length);
    else if (voice.position >= before)
        voice.consumed += voice.position - before;
    else
        voice.consumed += length - before + voice.position;  // wrapped round a loop
    // Back to the beginning, so that starting the voice again does not end it at once.
    if (!alive) voice.position = 0;
    return alive;
}

void Mixer::Mix(int16_t* out, size_t frames) {
    std::lock_guard guard(mutex_);
    accum_.assign(frames * 2, 0.0f);
    for (size_t i = 0; i < playing_.size();) {
        Voice& voice = *playing_[i];
        // Each voice is summed on its own first, so that its level can be read.
        voice_accum_.assign(frames * 2, 0.0f);
        const bool alive = MixVoiceLocked(voice, voice_accum_.data(), frames);
        float peak = 0.0f;
        for (size_t k = 0; k < frames * 2; ++k) {
            accum_[k] += voice_accum_[k];
            peak = std::max(peak, std::fabs(voice_accum_[k]));
        }
        // A full negative peak of 32768 is reported as 32767; a voice that ended in this pass
        // reads 0.
        voice.output_level = alive ? static_cast<int32_t>(std::min(peak, 32767.0f)) : 0;
        if (alive) {
            // The index moves only past a voice that stays: after an erase the next voice has slid
            // into this slot.
            ++i;
        } else {
            // Done before the erase, which may drop the last reference to the voice.
            voice.playing = false;
            playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (size_t i = 0; i < frames * 2; ++i) {
        const float v = std::nearbyint(accum_[i]);
        // The clamp must precede the cast, as converting an out-of-range float is undefined: a sum
        // of 40000 becomes 32767.
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
}

}  // namespace platform::sound
