// Audio CDs: the media commands of a "cdaudio" device and the CD line of the audio
// mixer, as the CD-audio music window uses them.
//
// `cd_audio()` is the installed back end. The system one (cd_audio_cdio.h) reads
// the drives libcdio lists, and a disc image named by $QUENLOW_CD_DEVICE before
// them, and plays their tracks through our own mixer; its CD line is the gain of
// that stream. Tests install a fake drive, or a back end of their own over an
// image, with `set_cd_audio`. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::sound {

// The window message of a finished media command; wParam 1 when it succeeded.
inline constexpr uint32_t kMediaNotifyMessage = 0x3B9;
inline constexpr uint32_t kMediaNotifySuccessful = 1;
inline constexpr uint32_t kMediaNotifyFailure = 8;  // the disc could not be read on

struct cd_position_t {
    uint32_t track = 0, minutes = 0, seconds = 0, frames = 0;  // 75 frames a second
};

// The volume control of the mixer's CD line.
struct cd_mixer_control_t {
    std::string mixer_name;
    uint32_t minimum = 0, maximum = 0;
    uint32_t channels = 1;
};

class cd_audio_i {
public:
    virtual ~cd_audio_i() = default;

    // ---- drives and the media device (device 0 is none) ---------------------------
    virtual bool is_cd_drive(const std::string& root) = 0;
    // Opens "cdaudio" on the drive, shareable; 0 on failure.
    virtual uint32_t open(const std::string& root) = 0;
    // Time format tracks/minutes/seconds/frames.
    virtual bool set_time_format(uint32_t device) = 0;
    virtual bool track_count(uint32_t device, uint32_t* count) = 0;
    // Plays from the start of `from` to the start of `to` (0: to the end of the disc)
    // and posts the notify message when done.
    virtual bool play(uint32_t device, uint32_t from, uint32_t to) = 0;
    virtual bool position(uint32_t device, cd_position_t* out) = 0;
    // Stop and close wait for the command to finish.
    virtual bool stop(uint32_t device) = 0;
    virtual void close(uint32_t device) = 0;
    // A play that has ended since the last call: its device and kMediaNotifySuccessful
    // or kMediaNotifyFailure. The window turns each into its notify message.
    virtual bool take_notification(uint32_t* /*device*/, uint32_t* /*code*/) { return false; }
    // A disc that could not be read, or only in part, since the last call: one line
    // naming the drive or image and what is wrong, told once for each fault found.
    virtual bool take_problem(std::string* /*text*/) { return false; }

    // ---- the mixer -------------------------------------------------------------------
    // The first mixer's CD line volume control (speaker destinations); false without.
    virtual bool find_mixer_control(cd_mixer_control_t* out) = 0;
    virtual bool read_channels(std::vector<uint32_t>* values) = 0;
    virtual bool write_channels(const std::vector<uint32_t>& values) = 0;
};

class Device;

cd_audio_i& cd_audio();
// Installs a back end (null: the system one again); the caller keeps it alive.
void set_cd_audio(cd_audio_i* backend);
// Ends the system back end's plays and drive reads before the program exits, waiting
// at most `bound_ms` for their threads (a read of a scratched disc can block for
// minutes); the drives whose reader was still blocked are returned, left to end by
// themselves. Nothing plays afterwards. Does nothing when the system back end was
// never used.
std::vector<std::string> ShutdownCdAudio(uint32_t bound_ms);

// The sound device whose mixer plays the discs (null: none, and nothing plays). The
// sound subsystem sets it when it opens its device and clears it before the device
// goes; a stream already made keeps playing into a device that outlives it, and is
// silent otherwise.
void SetCdAudioOutput(Device* device);
Device* CdAudioOutput();

}  // namespace platform::sound
