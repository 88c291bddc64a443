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
// A damaged image plays what can be read: a .bin cut short keeps the tracks up to
// where its data ends (the last of them cut there). What is wrong with a disc (a
// missing data file, a file that is no cue sheet, data cut short, a disc that cannot
// be read on) is told through take_problem, once for each fault.
//
// shutdown ends the plays and the drive scan with a bounded wait; the destructor
// does the same when it was not called. A thread still blocked in a read after the
// wait is left to end by itself: it holds what it uses, never the back end.
//
// Main thread only, apart from the threads it keeps itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/cd_audio.h"

namespace platform::sound {

// The audio sectors of a play, read one after another from a start.
class cd_sector_source_i {
public:
    virtual ~cd_sector_source_i() = default;
    virtual void seek(int32_t lsn) = 0;
    // One sector of 2352 bytes, 16-bit little-endian stereo; false when the disc
    // cannot be read on. May block for as long as the drive takes.
    virtual bool read(uint8_t* out) = 0;
};

// Where tests step into a play's reader thread and the drive scan; every one may be empty.
struct cdio_hooks_t {
    // Opens the sectors of a play from `start` on (null: they cannot be read); empty:
    // libcdio's reader of the source.
    std::function<std::unique_ptr<cd_sector_source_i>(const std::string& source, int32_t start)> open_sectors;
    // The reader has found no stop request and is about to start its stream.
    std::function<void(uint32_t device)> before_play;
    // The reader has stopped its stream and ends.
    std::function<void(uint32_t device)> reader_ended;
    // A scan of the drives starts (true, on the thread that asked for it) or has read
    // the list, which queries answer from now (false, on the scan's thread).
    std::function<void(bool started)> drive_scan;
};

struct cdio_options_t {
    std::string first_drive;    // a device or a disc image; empty: none
    bool system_drives = true;  // also the drives libcdio lists
    cdio_hooks_t hooks;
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
    bool take_problem(std::string* text) override;

    bool find_mixer_control(cd_mixer_control_t* out) override;
    bool read_channels(std::vector<uint32_t>* values) override;
    bool write_channels(const std::vector<uint32_t>& values) override;

    // Ends every play and the drive scan, waiting at most `bound` for their threads;
    // returns the sources whose reader was still blocked (left to end by itself).
    // Nothing plays or scans afterwards; a second call does nothing.
    std::vector<std::string> shutdown(std::chrono::milliseconds bound);

private:
    struct impl_t;
    std::unique_ptr<impl_t> impl_;
};

}  // namespace platform::sound
