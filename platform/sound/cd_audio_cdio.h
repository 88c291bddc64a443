// The system's audio CDs over libcdio, played through our own mixer.
//
// The drives stand in a list: the device or disc image the options name first (a
// cue sheet with its .bin, or a cdrdao .toc), then the CD drives the system lists,
// in its order; the n-th of them answers to the n-th drive letter from a. Their
// tables of contents are read on a thread of their own, since a drive can take
// seconds to spin up: the queries answer from what was last read and never wait,
// and a search (a query of drive a) reads the list again in the background.
//
// A play reads the disc on a thread of its own into a looping stream of the sound
// device (CdAudioOutput), whose gain is the CD line of the mixer (read_channels /
// write_channels: 0..65535 per channel, full at the start and kept across windows);
// its end is reported through take_notification, successful when the range played
// to its end, failed when the disc could not be read on (taken out, unreadable),
// after which the drive counts as empty until it is read again.
//
// Main thread only, apart from the threads it keeps itself.
#pragma once

#include <memory>
#include <string>

#include "platform/sound/cd_audio.h"

namespace platform::sound {

struct cdio_options_t {
    std::string first_drive;    // a device or a disc image; empty: none
    bool system_drives = true;  // also the drives libcdio lists
};

// The options the program runs with: $QUENLOW_CD_DEVICE first, then the system's drives.
cdio_options_t CdioOptionsFromEnvironment();

class cdio_audio_t final : public cd_audio_i {
public:
    explicit cdio_audio_t(cdio_options_t options);
    ~cdio_audio_t() override;
    cdio_audio_t(const cdio_audio_t&) = delete;
    cdio_audio_t& operator=(const cdio_audio_t&) = delete;

    bool is_cd_drive(const std::string& root) override;
    uint32_t open(const std::string& root) override;
    bool set_time_format(uint32_t device) override;
    bool track_count(uint32_t device, uint32_t* count) override;
    bool play(uint32_t device, uint32_t from, uint32_t to) override;
    bool position(uint32_t device, cd_position_t* out) override;
    bool stop(uint32_t device) override;
    void close(uint32_t device) override;
    bool take_notification(uint32_t* device, uint32_t* code) override;

    bool find_mixer_control(cd_mixer_control_t* out) override;
    bool read_channels(std::vector<uint32_t>* values) override;
    bool write_channels(const std::vector<uint32_t>& values) override;

    // Waits until the drive list read in the background is current (tests).
    void wait_for_drives();

private:
    struct impl_t;
    std::unique_ptr<impl_t> impl_;
};

}  // namespace platform::sound
