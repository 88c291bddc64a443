// The process-wide sound device and its list of sounds.
//
// All audio goes through one DirectSound object, made by the shell's start-up
// after the main window exists (Initialize) and torn down at shut-down. It owns the
// output device, the list of every live sound (DSSound, in creation order), the
// next sound number and the master volume that caps every sound. Without it (before
// start-up, or when no output could be opened) every creation fails with E_FAIL and
// the game runs silent.
//
// Volumes are attenuations in hundredths of a decibel, -10000 silent to 0 full;
// VolumeToAttenuation and ScaleAttenuation convert to and from linear volumes.
//
// Threads: the main thread makes, plays and destroys sounds; the music thread makes
// its own stream sound. `sound_lock` (re-entrant) guards the device pointer, the
// list and every sound's state; the functions here take it themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "olib/critical_section.h"
#include "platform/sound/device.h"
#include "platform/sound/types.h"

class DSSound;
namespace quenlow::sound {
class timer_window_t;
}

extern quenlow::critical_section_t sound_lock;

// What the report says of the output device.
struct sound_driver_info_t {
    std::string description;
    std::string driver;  // driver file name, else the hardware id; empty when neither is known
    uint32_t version_high = 0;
    uint32_t version_low = 0;
};
// Emptied and refilled by each DirectSound::Initialize. Main thread only.
extern std::vector<sound_driver_info_t> sound_driver_list;

// Linear volume (0..1) to attenuation: log10(volume) × 3320.0000000000005 truncated,
// -10000 at or below 0, 0 at or above 1.
int32_t VolumeToAttenuation(double volume);
// An attenuation scaled by a linear factor, through the linear volume.
int32_t ScaleAttenuation(int32_t attenuation, double factor);
// The same conversion under the name the shell's settings pages use.
inline int32_t AttenuationToVolume(int32_t attenuation, double factor) {
    return ScaleAttenuation(attenuation, factor);
}

class DirectSound {
public:
    // ---- lifecycle (main thread) -----------------------------------------------------
    // Replaces any existing object by a new one whose sounds' timers run on `window`
    // (may be null: play-once sounds then never free themselves). The output is SDL
    // audio, or the null output for tests. Returns the result; on failure no object
    // remains.
    static uint32_t Initialize(quenlow::sound::timer_window_t* window,
                               platform::sound::OutputKind output = platform::sound::OutputKind::Sdl);
    // Destroys every sound still in the list and the object itself.
    static void Shutdown();
    static bool Exists();

    // ---- sounds ------------------------------------------------------------------------
    // A sound holding one reference, linked into the list, at the master volume. `pcm`
    // (may be null) is copied into the buffer; it must hold `size` bytes.
    static uint32_t CreateBuffer(std::shared_ptr<DSSound>* out, uint32_t flags,
                                 const platform::sound::WaveFormat& format, const void* pcm, uint32_t size);
    // Decodes a sound file (no larger limit than `min_size` bytes, when given) and
    // makes a sound of at least `min_size` bytes from it.
    static uint32_t CreateWaveBuffer(const char* path, std::shared_ptr<DSSound>* out, uint32_t flags,
                                     uint32_t min_size, float gain);
    // The first sound in list order whose name equals `name` exactly, or null.
    static std::shared_ptr<DSSound> FindSound(const char* name);
    // The live sounds in list order.
    static std::vector<std::shared_ptr<DSSound>> Sounds();
    // True when `sound` is in the list; it then moves to the end of the list.
    static bool TouchSound(const DSSound* sound);

    // ---- master volume -------------------------------------------------------------------
    // Stores the cap and re-applies every sound whose limit differs; without an object
    // only the fallback is stored, which the next object starts from.
    static void SetMasterVolume(int32_t attenuation);
    static int32_t GetMasterVolume();

    // ---- tests and replays ---------------------------------------------------------------
    // Null output only: mixes `frames` stereo frames (2 × frames samples).
    static bool PullOutput(int16_t* out, size_t frames);

private:
    friend class DSSound;
    // The sound tests refuse buffer flags, as a device without them would.
    friend struct direct_sound_test_access_t;
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    explicit DirectSound(PrivateTag) {}

private:
    static uint32_t CreateBufferFrom(std::shared_ptr<DSSound>* out, uint32_t flags,
                                     const platform::sound::WaveFormat& format, const void* pcm,
                                     uint32_t pcm_bytes, uint32_t size);
    void DestroyAllLocked();

    // The object (read and replaced only under sound_lock), and the buffer flags that
    // every object's device refuses from its start.
    static std::unique_ptr<DirectSound> object_;
    static uint32_t refused_flags_;

    std::unique_ptr<platform::sound::Device> device_;
    quenlow::sound::timer_window_t* window_ = nullptr;
    std::vector<std::shared_ptr<DSSound>> sounds_;  // creation order
    int32_t next_number_ = 0;
    int32_t master_volume_ = 0;
};
