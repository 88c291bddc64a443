// Discs over libcdio for the CD back end (cd_audio_cdio.h): a drive's or an image's
// table of contents, with what is wrong when it cannot be read whole, and the reader
// of a play's audio sectors.
//
// libcdio's own messages are taken while it opens a source, so that a failure can
// say why; its openers run one at a time (see OpenerLock).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/cd_audio_cdio.h"

namespace platform::sound::cd_disc {

inline constexpr uint32_t kSectorBytes = 2352;  // 588 stereo frames
inline constexpr uint32_t kSectorFrames = kSectorBytes / 4;
inline constexpr uint32_t kSectorsPerSecond = 75;

// The start of every track and, last, of the lead-out (the end of what can be read).
struct disc_t {
    std::vector<int32_t> starts;
    std::vector<bool> audio;

    uint32_t tracks() const { return static_cast<uint32_t>(audio.size()); }
};

struct disc_read_t {
    std::optional<disc_t> disc;  // none: no disc, or nothing of it can be read
    // What is wrong, for the log; empty when nothing is (an empty drive is no fault).
    std::string problem;
};

bool IsImage(const std::string& source);

// libcdio's openers must not run at once: its cue-sheet parser keeps its place in the
// C library's one strtok state, so a scan and a play opening images together read
// each other's lines ("not recognized as a CUE file"). One opener at a time.
std::mutex& OpenerLock();

// The table of contents. An image whose data ends before its cue sheet's last track
// keeps the tracks up to that end: the one it cuts ends there, the ones after are
// empty (start and end at the lead-out), and the problem says so.
disc_read_t ReadDisc(const std::string& source);

// A play's sectors from `start` on: through paranoia on a drive (it mends what a worn
// disc gets wrong), straight from the file for an image; null when they cannot be
// read, with the reason in `problem`.
std::unique_ptr<cd_sector_source_i> OpenSectors(const std::string& source, int32_t start,
                                                std::string* problem);

// "m:ss.ff (sector n)", the place of a sector on the disc.
std::string SectorPlace(int32_t lsn);

}  // namespace platform::sound::cd_disc
