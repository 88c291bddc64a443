#include "platform/sound/cd_audio_cdio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "platform/sound/buffer.h"
#include "platform/sound/device.h"

namespace platform::sound {

namespace cd_audio_cdio_local {

constexpr uint32_t kSectorBytes = CDIO_CD_FRAMESIZE_RAW;  // 2352: 588 stereo frames
constexpr uint32_t kSectorFrames = kSectorBytes / 4;
constexpr uint32_t kSectorsPerSecond = 75;
constexpr uint32_t kStreamSectors = 2 * kSectorsPerSecond;  // two seconds ahead of the mixer
constexpr uint32_t kStreamFrames = kStreamSectors * kSectorFrames;
constexpr uint32_t kLineFull = 65535;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// What a table of contents tells: the start of every track and, last, of the lead-out.
struct disc_t {
    std::vector<lsn_t> starts;
    std::vector<bool> audio;

    uint32_t tracks() const { return static_cast<uint32_t>(audio.size()); }
};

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

bool IsImage(const std::string& source) {
    return EndsWith(source, ".cue") || EndsWith(source, ".bin") || EndsWith(source, ".toc");
}

// libcdio's openers must not run at once: its cue-sheet parser keeps its place in the
// C library's one strtok state, so a scan and a play opening images together read
// each other's lines ("not recognized as a CUE file"). One opener at a time.
std::mutex& OpenerLock() {
    static std::mutex lock;
    return lock;
}

cdio_ptr_t OpenSource(const std::string& source) {
    std::lock_guard lock(OpenerLock());
    if (EndsWith(source, ".cue") || EndsWith(source, ".bin"))
        return cdio_ptr_t(cdio_open_bincue(source.c_str()));
    if (EndsWith(source, ".toc")) return cdio_ptr_t(cdio_open_cdrdao(source.c_str()));
    return cdio_ptr_t(cdio_open(source.c_str(), DRIVER_DEVICE));
}

// The disc in the drive, or none (no disc, no drive, a table that makes no sense).
std::optional<disc_t> ReadDisc(const std::string& source) {
    const cdio_ptr_t cdio = OpenSource(source);
    if (!cdio) return std::nullopt;
    const track_t first = cdio_get_first_track_num(cdio.get());
    const track_t count = cdio_get_num_tracks(cdio.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return std::nullopt;
    disc_t disc;
    for (int t = first; t < first + count; ++t) {
        const auto track = static_cast<track_t>(t);
        disc.starts.push_back(cdio_get_track_lsn(cdio.get(), track));
        disc.audio.push_back(cdio_get_track_format(cdio.get(), track) == TRACK_FORMAT_AUDIO);
    }
    disc.starts.push_back(cdio_get_track_lsn(cdio.get(), CDIO_CDROM_LEADOUT_TRACK));
    for (size_t i = 0; i < disc.starts.size(); ++i)
        if (disc.starts[i] == CDIO_INVALID_LSN || disc.starts[i] < 0 ||
            (i > 0 && disc.starts[i] <= disc.starts[i - 1]))
            return std::nullopt;
    return disc;
}

// Reads audio sectors one after another: through paranoia on a drive (it mends
// what a worn disc gets wrong), straight from the file for an image.
class sector_reader_t {
public:
    ~sector_reader_t() {
        if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
        if (drive_ != nullptr) cdio_cddap_close_no_free_cdio(drive_);
    }

    bool open(const std::string& source, lsn_t start) {
        cdio_ = OpenSource(source);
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

    void seek(lsn_t lsn) {
        next_ = lsn;
        if (paranoia_ != nullptr) cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
    }

    // One sector of 16-bit little-endian stereo; false when the disc cannot be read on.
    bool read(uint8_t* out) {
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

int32_t LineAttenuation(uint32_t value) {
    if (value == 0) return kVolumeSilent;
    const double decibels = 2000.0 * std::log10(static_cast<double>(std::min(value, kLineFull)) / kLineFull);
    return std::max(kVolumeSilent, static_cast<int32_t>(std::lround(decibels)));
}

// The CD line's channels as the stream's volume and pan.
void ApplyLine(Buffer& buffer, const std::vector<uint32_t>& line) {
    const int32_t left = LineAttenuation(line[0]);
    const int32_t right = LineAttenuation(line.size() > 1 ? line[1] : line[0]);
    buffer.SetVolume(std::max(left, right));
    buffer.SetPan(std::clamp(right - left, kPanLeft, kPanRight));
}

// One play: a range of sectors streamed into a looping buffer by a thread of its own.
struct stream_t {
    uint32_t device = 0;
    std::string source;
    lsn_t start = 0, end = 0;
    std::shared_ptr<Buffer> buffer;
    std::atomic<uint64_t> played{0};  // frames of the range
    std::atomic<bool> done{false};
    std::jthread thread;
};

}  // namespace cd_audio_cdio_local

namespace l = cd_audio_cdio_local;

cdio_options_t CdioOptionsFromEnvironment() {
    cdio_options_t options;
    if (const char* first = std::getenv("QUENLOW_CD_DEVICE")) options.first_drive = first;
    return options;
}

struct cdio_audio_t::impl_t {
    struct drive_t {
        std::string source;
        std::optional<l::disc_t> disc;
    };
    struct open_t {
        std::string source;
        l::disc_t disc;
        uint32_t track = 0;
        std::unique_ptr<l::stream_t> stream;
    };

    explicit impl_t(cdio_options_t o) : options(std::move(o)) {}

    ~impl_t() {
        for (auto& [id, device] : open) retire(id, device);
        // Threads stop at their next sector or poll; each is joined here.
        retired.clear();
        std::unique_lock lock(mutex);
        scanned.wait(lock, [&] { return !scanning; });
    }

    // ---- the drive list ---------------------------------------------------------------------
    std::vector<std::string> list_sources() const {
        std::vector<std::string> sources;
        if (!options.first_drive.empty()) sources.push_back(options.first_drive);
        if (options.system_drives) {
            std::lock_guard lock(l::OpenerLock());
            if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
                for (char** d = devices; *d != nullptr; ++d)
                    if (std::find(sources.begin(), sources.end(), *d) == sources.end())
                        sources.emplace_back(*d);
                cdio_free_device_list(devices);
            }
        }
        return sources;
    }

    void start_scan() {
        {
            std::lock_guard lock(mutex);
            if (scanning) return;
            scanning = true;
        }
        if (scanner.joinable()) scanner.join();  // it has finished: scanning was clear
        scanner = std::jthread([this] {
            std::vector<drive_t> found;
            for (std::string& source : list_sources()) {
                std::optional<l::disc_t> disc = l::ReadDisc(source);
                found.push_back({std::move(source), std::move(disc)});
            }
            std::lock_guard lock(mutex);
            drives = std::move(found);
            scanning = false;
            scanned.notify_all();
        });
    }

    // "e:\" → 4; -1 for anything else.
    static int drive_index(const std::string& root) {
        if (root.empty()) return -1;
        const int letter = std::tolower(static_cast<unsigned char>(root[0]));
        return letter >= 'a' && letter <= 'z' ? letter - 'a' : -1;
    }

    // ---- plays ---------------------------------------------------------------------------------
    void finish(l::stream_t& stream, const std::stop_token& stop, uint32_t code) {
        std::lock_guard lock(mutex);
        if (!stop.stop_requested()) {
            notifications.emplace_back(stream.device, code);
            // The disc is gone or unreadable: the drive counts as empty until read again.
            if (code != kMediaNotifySuccessful)
                for (drive_t& d : drives)
                    if (d.source == stream.source) d.disc.reset();
        }
    }

    void run(l::stream_t& stream, const std::stop_token& stop) {
        l::sector_reader_t reader;
        const uint64_t total = static_cast<uint64_t>(stream.end - stream.start) * l::kSectorFrames;
        uint64_t written = 0;
        std::vector<uint8_t> sector(l::kSectorBytes);
        // Writes whole sectors (silence after the range) until `target` frames are in.
        const auto fill_to = [&](uint64_t target) {
            while (written + l::kSectorFrames <= target && !stop.stop_requested()) {
                const lsn_t lsn = stream.start + static_cast<lsn_t>(written / l::kSectorFrames);
                if (lsn < stream.end) {
                    if (!reader.read(sector.data())) return false;
                } else {
                    std::fill(sector.begin(), sector.end(), uint8_t{0});
                }
                LockedRegion region;
                const auto offset = static_cast<uint32_t>(written % l::kStreamFrames) * 4;
                if (stream.buffer->Lock(offset, l::kSectorBytes, &region, 0) != kOk) return false;
                std::memcpy(region.first, sector.data(), region.first_bytes);
                stream.buffer->Unlock(region);
                written += l::kSectorFrames;
            }
            return true;
        };
        if (!reader.open(stream.source, stream.start) || !fill_to(l::kStreamFrames)) {
            finish(stream, stop, kMediaNotifyFailure);
            stream.done = true;
            return;
        }
        if (!stop.stop_requested()) stream.buffer->Play(kPlayLooping);
        std::mutex wait_mutex;
        std::condition_variable_any wake;
        while (!stop.stop_requested()) {
            const uint64_t played = stream.buffer->PlayedFrames();
            stream.played = std::min(played, total);
            if (played >= total) {
                stream.buffer->Stop();
                finish(stream, stop, kMediaNotifySuccessful);
                break;
            }
            if (played > written) {
                // The mixer ran past what was written (a stalled read): go on from where it is.
                written = (played + l::kSectorFrames - 1) / l::kSectorFrames * l::kSectorFrames;
                reader.seek(stream.start + static_cast<lsn_t>(written / l::kSectorFrames));
            }
            if (!fill_to(played + l::kStreamFrames)) {
                stream.buffer->Stop();
                finish(stream, stop, kMediaNotifyFailure);
                break;
            }
            std::unique_lock lock(wait_mutex);
            wake.wait_for(lock, stop, l::kPollInterval, [] { return false; });
        }
        stream.done = true;
    }

    // Silences a play at once; its thread ends at its next sector and is joined later,
    // so that no message waits on a slow drive.
    void retire(uint32_t id, open_t& device) {
        if (!device.stream) return;
        device.stream->buffer->Stop();
        {
            std::lock_guard lock(mutex);
            device.stream->thread.request_stop();
            std::erase_if(notifications, [id](const auto& n) { return n.first == id; });
        }
        retired.push_back(std::move(device.stream));
        std::erase_if(retired, [](const std::unique_ptr<l::stream_t>& s) { return s->done.load(); });
    }

    open_t* find(uint32_t id) {
        auto it = open.find(id);
        return it == open.end() ? nullptr : &it->second;
    }

    const cdio_options_t options;

    std::mutex mutex;
    std::condition_variable scanned;
    bool scanning = false;                                    // guarded
    std::vector<drive_t> drives;                              // guarded
    std::deque<std::pair<uint32_t, uint32_t>> notifications;  // guarded
    std::jthread scanner;

    std::map<uint32_t, open_t> open;
    uint32_t next_id = 1;
    std::vector<uint32_t> line{l::kLineFull, l::kLineFull};
    std::vector<std::unique_ptr<l::stream_t>> retired;
};

cdio_audio_t::cdio_audio_t(cdio_options_t options) : impl_(std::make_unique<impl_t>(std::move(options))) {
    // libcdio reports every drive it cannot open; a missing drive is no error here.
    cdio_loglevel_default = CDIO_LOG_ERROR;
    impl_->start_scan();
}

cdio_audio_t::~cdio_audio_t() = default;

void cdio_audio_t::wait_for_drives() {
    std::unique_lock lock(impl_->mutex);
    impl_->scanned.wait(lock, [&] { return !impl_->scanning; });
}

bool cdio_audio_t::is_cd_drive(const std::string& root) {
    const int index = impl_t::drive_index(root);
    // A search starts at a: the list is read again for the next one.
    if (index == 0) impl_->start_scan();
    std::lock_guard lock(impl_->mutex);
    return index >= 0 && static_cast<size_t>(index) < impl_->drives.size();
}

uint32_t cdio_audio_t::open(const std::string& root) {
    const int index = impl_t::drive_index(root);
    std::lock_guard lock(impl_->mutex);
    if (index < 0 || static_cast<size_t>(index) >= impl_->drives.size()) return 0;
    const impl_t::drive_t& drive = impl_->drives[static_cast<size_t>(index)];
    if (!drive.disc) return 0;
    const uint32_t id = impl_->next_id++;
    impl_->open[id] = impl_t::open_t{drive.source, *drive.disc, 0, nullptr};
    return id;
}

bool cdio_audio_t::set_time_format(uint32_t device) {
    return impl_->find(device) != nullptr;
}

bool cdio_audio_t::track_count(uint32_t device, uint32_t* count) {
    const impl_t::open_t* d = impl_->find(device);
    if (d == nullptr || count == nullptr) return false;
    // A disc of fewer than two audio tracks holds no music: its audio tracks only.
    const auto audio = static_cast<uint32_t>(std::count(d->disc.audio.begin(), d->disc.audio.end(), true));
    *count = audio >= 2 ? d->disc.tracks() : audio;
    return true;
}

bool cdio_audio_t::play(uint32_t device, uint32_t from, uint32_t to) {
    impl_t::open_t* d = impl_->find(device);
    if (d == nullptr || from == 0 || from > d->disc.tracks() || !d->disc.audio[from - 1]) return false;
    if (to != 0 && (to <= from || to > d->disc.tracks())) return false;
    Device* output = CdAudioOutput();
    if (output == nullptr) return false;
    impl_->retire(device, *d);

    WaveFormat format;
    format.format_tag = kFormatPcm;
    format.channels = 2;
    format.samples_per_sec = 44100;
    format.avg_bytes_per_sec = 44100 * 4;
    format.block_align = 4;
    format.bits_per_sample = 16;
    auto stream = std::make_unique<l::stream_t>();
    if (output->CreateBuffer(kBufferCtrlVolume | kBufferCtrlPan, format, l::kStreamSectors * l::kSectorBytes,
                             &stream->buffer) != kOk)
        return false;
    l::ApplyLine(*stream->buffer, impl_->line);
    stream->device = device;
    stream->source = d->source;
    stream->start = d->disc.starts[from - 1];
    stream->end = d->disc.starts[to == 0 ? d->disc.tracks() : to - 1];
    l::stream_t& s = *stream;
    impl_t* impl = impl_.get();
    stream->thread = std::jthread([impl, &s](std::stop_token stop) { impl->run(s, stop); });
    d->track = from;
    d->stream = std::move(stream);
    return true;
}

bool cdio_audio_t::position(uint32_t device, cd_position_t* out) {
    const impl_t::open_t* d = impl_->find(device);
    if (d == nullptr || out == nullptr) return false;
    const uint64_t sectors = d->stream ? d->stream->played.load() / l::kSectorFrames : 0;
    out->track = d->track;
    out->minutes = static_cast<uint32_t>(sectors / (60 * l::kSectorsPerSecond));
    out->seconds = static_cast<uint32_t>(sectors / l::kSectorsPerSecond % 60);
    out->frames = static_cast<uint32_t>(sectors % l::kSectorsPerSecond);
    return true;
}

bool cdio_audio_t::stop(uint32_t device) {
    impl_t::open_t* d = impl_->find(device);
    if (d == nullptr) return false;
    impl_->retire(device, *d);
    return true;
}

void cdio_audio_t::close(uint32_t device) {
    stop(device);
    impl_->open.erase(device);
}

bool cdio_audio_t::take_notification(uint32_t* device, uint32_t* code) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->notifications.empty()) return false;
    std::tie(*device, *code) = impl_->notifications.front();
    impl_->notifications.pop_front();
    return true;
}

bool cdio_audio_t::find_mixer_control(cd_mixer_control_t* out) {
    const Device* output = CdAudioOutput();
    if (output == nullptr || out == nullptr) return false;
    out->mixer_name = "Software mixer (" + output->description().description + ")";
    out->minimum = 0;
    out->maximum = l::kLineFull;
    out->channels = static_cast<uint32_t>(impl_->line.size());
    return true;
}

bool cdio_audio_t::read_channels(std::vector<uint32_t>* values) {
    if (values == nullptr) return false;
    *values = impl_->line;
    return true;
}

bool cdio_audio_t::write_channels(const std::vector<uint32_t>& values) {
    if (values.size() != impl_->line.size()) return false;
    for (size_t i = 0; i < values.size(); ++i) impl_->line[i] = std::min(values[i], l::kLineFull);
    for (auto& [id, device] : impl_->open)
        if (device.stream) l::ApplyLine(*device.stream->buffer, impl_->line);
    return true;
}

}  // namespace platform::sound
