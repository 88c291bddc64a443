#include "platform/sound/cd_disc.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/sound/cd_cue_check.h"

namespace platform::sound::cd_disc {

namespace {

namespace fs = std::filesystem;

static_assert(kSectorBytes == CDIO_CD_FRAMESIZE_RAW);

struct cdio_closer_t {
    void operator()(CdIo_t* p) const { cdio_destroy(p); }
};
using cdio_ptr_t = std::unique_ptr<CdIo_t, cdio_closer_t>;

bool EndsWith(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != ending[i]) return false;
    return true;
}

// ---- libcdio's messages ------------------------------------------------------------------
// While a thread opens a source, the most severe message libcdio gives (the first of
// them) is kept for that thread; other messages are errors only, on stderr as before.
thread_local std::string* t_heard = nullptr;
thread_local int t_heard_level = 0;

void OnCdioMessage(cdio_log_level_t level, const char* message) {
    if (t_heard == nullptr) {
        if (level >= CDIO_LOG_ERROR) std::fprintf(stderr, "libcdio: %s\n", message);
        return;
    }
    if (level <= t_heard_level || message == nullptr) return;
    t_heard_level = level;
    // A damaged file can put any bytes into the message: printable ASCII only, cut short.
    t_heard->clear();
    for (const char* c = message; *c != '\0' && t_heard->size() < 160; ++c)
        t_heard->push_back(*c >= 0x20 && *c < 0x7f ? *c : '?');
}

class heard_t {
public:
    heard_t() {
        static std::once_flag installed;
        std::call_once(installed, [] {
            cdio_log_set_handler(OnCdioMessage);
            cdio_loglevel_default = CDIO_LOG_INFO;
        });
        t_heard = &text;
        t_heard_level = 0;
    }
    ~heard_t() { t_heard = nullptr; }
    heard_t(const heard_t&) = delete;
    heard_t& operator=(const heard_t&) = delete;

    std::string text;
};

cdio_ptr_t OpenSource(const std::string& source, std::string* heard) {
    std::lock_guard lock(OpenerLock());
    heard_t messages;
    cdio_ptr_t cdio;
    if (EndsWith(source, ".cue") || EndsWith(source, ".bin"))
        cdio.reset(cdio_open_bincue(source.c_str()));
    else if (EndsWith(source, ".toc"))
        cdio.reset(cdio_open_cdrdao(source.c_str()));
    else
        cdio.reset(cdio_open(source.c_str(), DRIVER_DEVICE));
    if (heard != nullptr) *heard = std::move(messages.text);
    return cdio;
}

// libcdio reads a cue sheet's audio from the .bin of the same name beside it.
std::string DataFileOf(const std::string& source) {
    if (EndsWith(source, ".bin")) return source;
    if (EndsWith(source, ".cue")) return fs::path(source).replace_extension(".bin").string();
    return {};
}

// Why an image libcdio could not open cannot be read, once a cue sheet has passed
// our own check (ReadDisc).
std::string OpenProblem(const std::string& source, const std::string& heard) {
    std::error_code error;
    if (EndsWith(source, ".cue") && !fs::is_regular_file(DataFileOf(source), error))
        return "its audio is read from " + DataFileOf(source) +
               " (the cue sheet's own name), which is missing";
    if (!heard.empty()) return "cannot be read (libcdio: " + heard + ")";
    return "cannot be read as a disc image";
}

std::string TrackRange(uint32_t first, uint32_t last) {
    return first == last ? "track " + std::to_string(first)
                         : "tracks " + std::to_string(first) + " to " + std::to_string(last);
}

// Data that end before the cue sheet's last track: that track and the ones after it
// are empty, the one the end falls in stops there.
std::string ClipToData(const std::string& source, disc_t* disc) {
    const int32_t end = disc->starts.back();
    uint32_t cut = disc->tracks();  // the first track without data
    while (cut > 0 && disc->starts[cut - 1] >= end) --cut;
    if (cut < disc->tracks()) {
        const bool at_a_start = disc->starts[cut] == end;  // the track the end falls in is whole
        for (uint32_t t = cut; t < disc->tracks(); ++t) disc->starts[t] = end;
        const std::string lost = TrackRange(cut + 1, disc->tracks()) + " cannot be played";
        const std::string where = "the audio in " + DataFileOf(source) + " ends at " + SectorPlace(end);
        if (at_a_start) return where + ", where track " + std::to_string(cut + 1) + " should start: " + lost;
        return where + ", within track " + std::to_string(cut) + ": that track stops there, and " + lost;
    }
    // Not whole sectors: the file was cut, and where its last track should end is not known.
    std::error_code error;
    const std::string data = DataFileOf(source);
    const uintmax_t bytes = data.empty() ? 0 : fs::file_size(data, error);
    if (!error && bytes % kSectorBytes != 0)
        return data + " is " + std::to_string(bytes) + " bytes, not whole sectors of " +
               std::to_string(kSectorBytes) + ": it is cut short, and track " +
               std::to_string(disc->tracks()) + " ends early";
    return {};
}

// Reads audio sectors one after another through libcdio.
class cdio_sectors_t final : public cd_sector_source_i {
public:
    ~cdio_sectors_t() override {
        if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
        if (drive_ != nullptr) cdio_cddap_close_no_free_cdio(drive_);
    }

    bool open(const std::string& source, int32_t start, std::string* problem) {
        cdio_ = OpenSource(source, problem);
        if (!cdio_) return false;
        if (!IsImage(source)) {
            drive_ = cdio_cddap_identify_cdio(cdio_.get(), CDDA_MESSAGE_FORGETIT, nullptr);
            if (drive_ == nullptr || cdio_cddap_open(drive_) != 0) return false;
            paranoia_ = cdio_paranoia_init(drive_);
            if (paranoia_ == nullptr) return false;
            cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        }
        seek(start);
        return true;
    }

    void seek(int32_t lsn) override {
        next_ = lsn;
        if (paranoia_ != nullptr) cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
    }

    bool read(uint8_t* out) override {
        if (paranoia_ != nullptr) {
            const int16_t* samples = cdio_paranoia_read(paranoia_, nullptr);
            if (samples == nullptr || cdio_get_media_changed(cdio_.get()) == 1) return false;
            std::memcpy(out, samples, kSectorBytes);
        } else if (cdio_read_audio_sectors(cdio_.get(), out, next_, 1) != DRIVER_OP_SUCCESS) {
            return false;
        }
        ++next_;
        return true;
    }

private:
    cdio_ptr_t cdio_;
    cdrom_drive_t* drive_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    lsn_t next_ = 0;
};

}  // namespace

bool IsImage(const std::string& source) {
    return EndsWith(source, ".cue") || EndsWith(source, ".bin") || EndsWith(source, ".toc");
}

std::mutex& OpenerLock() {
    static std::mutex lock;
    return lock;
}

std::string SectorPlace(int32_t lsn) {
    const int32_t s = lsn < 0 ? 0 : lsn;
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d.%02d (sector %d)", s / (60 * 75), s / 75 % 60, s % 75, s);
    return text;
}

disc_read_t ReadDisc(const std::string& source) {
    disc_read_t result;
    const bool image = IsImage(source);
    // A cue sheet that is plainly broken is not given to libcdio, whose parser leaks
    // on some of its failures (and the scan runs again at every search).
    std::error_code missing;
    if (image && !fs::exists(source, missing)) {
        result.problem = "no such file";
        return result;
    }
    if (EndsWith(source, ".cue")) {
        result.problem = CueSheetProblem(source);
        if (!result.problem.empty()) return result;
    }
    std::string heard;
    const cdio_ptr_t cdio = OpenSource(source, &heard);
    if (!cdio) {
        // A drive without a disc is no fault; a device named that does not exist is.
        std::error_code error;
        if (image)
            result.problem = OpenProblem(source, heard);
        else if (!fs::exists(source, error))
            result.problem = "no such device";
        return result;
    }
    const track_t first = cdio_get_first_track_num(cdio.get());
    const track_t count = cdio_get_num_tracks(cdio.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
        if (image) result.problem = "holds no tracks";
        return result;
    }
    disc_t disc;
    for (int t = first; t < first + count; ++t) {
        const auto track = static_cast<track_t>(t);
        disc.starts.push_back(cdio_get_track_lsn(cdio.get(), track));
        disc.audio.push_back(cdio_get_track_format(cdio.get(), track) == TRACK_FORMAT_AUDIO);
    }
    disc.starts.push_back(cdio_get_track_lsn(cdio.get(), CDIO_CDROM_LEADOUT_TRACK));
    for (size_t i = 0; i < disc.starts.size(); ++i) {
        // The tracks must follow each other; the lead-out is checked against the data below.
        const bool out_of_order = i > 0 && i < disc.tracks() && disc.starts[i] <= disc.starts[i - 1];
        if (disc.starts[i] == CDIO_INVALID_LSN || disc.starts[i] < 0 || out_of_order) {
            if (image)
                result.problem = "its table of contents makes no sense (track " + std::to_string(i + 1) + ")";
            return result;
        }
    }
    if (disc.starts.back() <= disc.starts.front()) {
        if (image) result.problem = "holds no audio data";
        return result;
    }
    if (image) result.problem = ClipToData(source, &disc);
    result.disc = std::move(disc);
    return result;
}

std::unique_ptr<cd_sector_source_i> OpenSectors(const std::string& source, int32_t start,
                                                std::string* problem) {
    auto sectors = std::make_unique<cdio_sectors_t>();
    std::string heard;
    if (sectors->open(source, start, &heard)) return sectors;
    if (problem != nullptr)
        *problem = heard.empty() ? "cannot be opened for reading"
                                 : "cannot be opened for reading (libcdio: " + heard + ")";
    return nullptr;
}

}  // namespace platform::sound::cd_disc
