#include "platform/sound/cd_audio_cdio.h"

#include <cdio/cdio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "platform/sound/buffer.h"
#include "platform/sound/cd_disc.h"
#include "platform/sound/device.h"

namespace platform::sound {

namespace cd_audio_cdio_local {

using cd_disc::disc_t;
using cd_disc::kSectorBytes;
using cd_disc::kSectorFrames;
using cd_disc::kSectorsPerSecond;
constexpr uint32_t kStreamSectors = 2 * kSectorsPerSecond;  // two seconds ahead of the mixer
constexpr uint32_t kStreamFrames = kStreamSectors * kSectorFrames;
constexpr uint32_t kLineFull = 65535;
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// What the destructor waits when shutdown was not called (as long as a new piece of
// music waits for the streaming thread).
constexpr auto kDestructorWait = std::chrono::milliseconds(1000);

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

struct drive_t {
    std::string source;
    std::optional<disc_t> disc;
};

// What the back end's threads touch: each holds it, so that a thread left blocked in
// a read at shut-down outlives the back end harmlessly.
struct shared_t {
    explicit shared_t(cdio_options_t o) : options(std::move(o)) {}

    // A fault is told once: again only when it changes, or after the source read well.
    void tell(const std::string& source, const std::string& problem) {
        if (problem.empty()) {
            told.erase(source);
        } else if (told[source] != problem) {
            told[source] = problem;
            problems.push_back(source + ": " + problem);
        }
    }

    const cdio_options_t options;
    std::mutex mutex;
    std::condition_variable changed;                          // a scan or a reader ended
    bool scanning = false;                                    // guarded
    std::vector<drive_t> drives;                              // guarded
    std::deque<std::pair<uint32_t, uint32_t>> notifications;  // guarded
    std::deque<std::string> problems;                         // guarded
    std::map<std::string, std::string> told;                  // guarded: source → its fault last told
};

// One play: a range of sectors streamed into a looping buffer.
struct stream_t {
    uint32_t device = 0;
    std::string source;
    lsn_t start = 0, end = 0;
    std::shared_ptr<Buffer> buffer;
    std::atomic<uint64_t> played{0};  // frames of the range
    bool done = false;                // guarded by the shared mutex
};

// The main thread's hold on a play. The thread is joined before the stream is let go;
// a thread left blocked at shut-down is detached and keeps the stream itself.
struct play_t {
    std::shared_ptr<stream_t> stream;
    std::jthread thread;
};

// `problem`: what is wrong when the play could not be read on (empty on success).
void Finish(shared_t& shared, stream_t& stream, const std::stop_token& stop, const std::string& problem) {
    std::lock_guard lock(shared.mutex);
    if (stop.stop_requested()) return;
    shared.notifications.emplace_back(stream.device,
                                      problem.empty() ? kMediaNotifySuccessful : kMediaNotifyFailure);
    if (problem.empty()) return;
    // The disc is gone or unreadable: the drive counts as empty until read again.
    for (drive_t& d : shared.drives)
        if (d.source == stream.source) d.disc.reset();
    shared.tell(stream.source, problem + "; it counts as empty until it is read again");
}

void Run(shared_t& shared, stream_t& stream, const std::stop_token& stop) {
    const cdio_hooks_t& hooks = shared.options.hooks;
    std::string problem;
    const std::unique_ptr<cd_sector_source_i> reader =
        hooks.open_sectors ? hooks.open_sectors(stream.source, stream.start)
                           : cd_disc::OpenSectors(stream.source, stream.start, &problem);
    const uint64_t total = static_cast<uint64_t>(stream.end - stream.start) * kSectorFrames;
    uint64_t written = 0;
    std::vector<uint8_t> sector(kSectorBytes);
    const auto next_lsn = [&] { return stream.start + static_cast<lsn_t>(written / kSectorFrames); };
    // Writes whole sectors (silence after the range) until `target` frames are in.
    const auto fill_to = [&](uint64_t target) {
        while (written + kSectorFrames <= target && !stop.stop_requested()) {
            if (next_lsn() < stream.end) {
                if (!reader->read(sector.data())) return false;
            } else {
                std::fill(sector.begin(), sector.end(), uint8_t{0});
            }
            LockedRegion region;
            const auto offset = static_cast<uint32_t>(written % kStreamFrames) * 4;
            if (stream.buffer->Lock(offset, kSectorBytes, &region, 0) != kOk) return false;
            std::memcpy(region.first, sector.data(), region.first_bytes);
            stream.buffer->Unlock(region);
            written += kSectorFrames;
        }
        return true;
    };
    const auto read_failed = [&] { return "cannot be read on at " + cd_disc::SectorPlace(next_lsn()); };
    if (!reader) {
        Finish(shared, stream, stop, problem.empty() ? "cannot be opened for reading" : problem);
    } else if (!fill_to(kStreamFrames)) {
        Finish(shared, stream, stop, read_failed());
    } else {
        if (!stop.stop_requested()) {
            if (hooks.before_play) hooks.before_play(stream.device);
            // A stop asked for from here on is seen by the loop's check, and the
            // stream is stopped below: a retired play never keeps looping.
            stream.buffer->Play(kPlayLooping);
        }
        std::mutex wait_mutex;
        std::condition_variable_any wake;
        while (!stop.stop_requested()) {
            const uint64_t played = stream.buffer->PlayedFrames();
            stream.played = std::min(played, total);
            if (played >= total) {
                Finish(shared, stream, stop, {});
                break;
            }
            if (played > written) {
                // The mixer ran past what was written (a stalled read): go on from where it is.
                written = (played + kSectorFrames - 1) / kSectorFrames * kSectorFrames;
                reader->seek(next_lsn());
            }
            if (!fill_to(played + kStreamFrames)) {
                Finish(shared, stream, stop, read_failed());
                break;
            }
            std::unique_lock lock(wait_mutex);
            wake.wait_for(lock, stop, kPollInterval, [] { return false; });
        }
    }
    // Whichever way the reader ends, its stream ends with it.
    stream.buffer->Stop();
    if (hooks.reader_ended) hooks.reader_ended(stream.device);
    std::lock_guard lock(shared.mutex);
    stream.done = true;
    shared.changed.notify_all();
}

// The drives: the one the options name first, then the system's.
std::vector<std::string> ListSources(const cdio_options_t& options) {
    std::vector<std::string> sources;
    if (!options.first_drive.empty()) sources.push_back(options.first_drive);
    if (options.system_drives) {
        std::lock_guard lock(cd_disc::OpenerLock());
        if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
            for (char** d = devices; *d != nullptr; ++d)
                if (std::find(sources.begin(), sources.end(), *d) == sources.end()) sources.emplace_back(*d);
            cdio_free_device_list(devices);
        }
    }
    return sources;
}

void Scan(shared_t& shared) {
    std::vector<drive_t> found;
    std::vector<std::pair<std::string, std::string>> problems;
    for (std::string& source : ListSources(shared.options)) {
        cd_disc::disc_read_t read = cd_disc::ReadDisc(source);
        problems.emplace_back(source, std::move(read.problem));
        found.push_back({std::move(source), std::move(read.disc)});
    }
    {
        std::lock_guard lock(shared.mutex);
        shared.drives = std::move(found);
        for (const auto& [source, problem] : problems) shared.tell(source, problem);
        shared.scanning = false;
        shared.changed.notify_all();
    }
    if (shared.options.hooks.drive_scan) shared.options.hooks.drive_scan(false);
}

}  // namespace cd_audio_cdio_local

namespace l = cd_audio_cdio_local;

cdio_options_t CdioOptionsFromEnvironment() {
    cdio_options_t options;
    if (const char* first = std::getenv("QUENLOW_CD_DEVICE")) options.first_drive = first;
    return options;
}

struct cdio_audio_t::impl_t {
    struct open_t {
        std::string source;
        l::disc_t disc;
        uint32_t track = 0;
        std::unique_ptr<l::play_t> play;
    };

    explicit impl_t(cdio_options_t o) : shared(std::make_shared<l::shared_t>(std::move(o))) {}

    ~impl_t() { shutdown(l::kDestructorWait); }

    void start_scan() {
        {
            std::lock_guard lock(shared->mutex);
            if (closed || shared->scanning) return;
            shared->scanning = true;
        }
        if (shared->options.hooks.drive_scan) shared->options.hooks.drive_scan(true);
        if (scanner.joinable()) scanner.join();  // it has finished: scanning was clear
        scanner = std::jthread([shared = shared] { l::Scan(*shared); });
    }

    // "e:\" → 4; -1 for anything else.
    static int drive_index(const std::string& root) {
        if (root.empty()) return -1;
        const int letter = std::tolower(static_cast<unsigned char>(root[0]));
        return letter >= 'a' && letter <= 'z' ? letter - 'a' : -1;
    }

    // Silences a play at once; its thread ends at its next sector and is joined later,
    // so that no message waits on a slow drive. The stop is asked for before the
    // stream is stopped: a reader that starts its stream after this stop sees the
    // request at its next check and stops the stream again.
    void retire(uint32_t id, open_t& device) {
        if (device.play) {
            {
                std::lock_guard lock(shared->mutex);
                device.play->thread.request_stop();
                std::erase_if(shared->notifications, [id](const auto& n) { return n.first == id; });
            }
            device.play->stream->buffer->Stop();
            retired.push_back(std::move(device.play));
        }
        std::vector<std::unique_ptr<l::play_t>> ended;
        {
            std::lock_guard lock(shared->mutex);
            for (auto& p : retired)
                if (p->stream->done) ended.push_back(std::move(p));
            std::erase(retired, nullptr);
        }
        // Joined outside the lock: a reader takes it as it ends.
        ended.clear();
    }

    std::vector<std::string> shutdown(std::chrono::milliseconds bound) {
        if (closed) return {};
        closed = true;
        for (auto& [id, device] : open) retire(id, device);
        open.clear();
        std::vector<std::string> left;
        {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait_for(lock, bound, [&] {
                return !shared->scanning && std::all_of(retired.begin(), retired.end(),
                                                        [](const auto& p) { return p->stream->done; });
            });
            for (auto& p : retired)
                if (!p->stream->done) {
                    left.push_back(p->stream->source);
                    p->thread.detach();
                }
            if (shared->scanning) {
                left.emplace_back("(the drive list)");
                scanner.detach();
            }
        }
        retired.clear();
        if (scanner.joinable()) scanner.join();
        return left;
    }

    open_t* find(uint32_t id) {
        auto it = open.find(id);
        return it == open.end() ? nullptr : &it->second;
    }

    const std::shared_ptr<l::shared_t> shared;
    std::jthread scanner;
    bool closed = false;

    std::map<uint32_t, open_t> open;
    uint32_t next_id = 1;
    std::vector<uint32_t> line{l::kLineFull, l::kLineFull};
    std::vector<std::unique_ptr<l::play_t>> retired;
};

cdio_audio_t::cdio_audio_t(cdio_options_t options) : impl_(std::make_unique<impl_t>(std::move(options))) {
    impl_->start_scan();
}

cdio_audio_t::~cdio_audio_t() = default;

std::vector<std::string> cdio_audio_t::shutdown(std::chrono::milliseconds bound) {
    return impl_->shutdown(bound);
}

bool cdio_audio_t::is_cd_drive(const std::string& root) {
    const int index = impl_t::drive_index(root);
    // A search starts at a: the list is read again for the next one.
    if (index == 0) impl_->start_scan();
    std::lock_guard lock(impl_->shared->mutex);
    return index >= 0 && static_cast<size_t>(index) < impl_->shared->drives.size();
}

uint32_t cdio_audio_t::open(const std::string& root) {
    const int index = impl_t::drive_index(root);
    std::lock_guard lock(impl_->shared->mutex);
    const std::vector<l::drive_t>& drives = impl_->shared->drives;
    if (impl_->closed || index < 0 || static_cast<size_t>(index) >= drives.size()) return 0;
    const l::drive_t& drive = drives[static_cast<size_t>(index)];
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
    const lsn_t start = d->disc.starts[from - 1];
    const lsn_t end = d->disc.starts[to == 0 ? d->disc.tracks() : to - 1];
    // A track past the end of a cut image has nothing to play.
    if (end <= start) return false;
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
    auto stream = std::make_shared<l::stream_t>();
    if (output->CreateBuffer(kBufferCtrlVolume | kBufferCtrlPan, format, l::kStreamSectors * l::kSectorBytes,
                             &stream->buffer) != kOk)
        return false;
    l::ApplyLine(*stream->buffer, impl_->line);
    stream->device = device;
    stream->source = d->source;
    stream->start = start;
    stream->end = end;
    auto play = std::make_unique<l::play_t>();
    play->stream = stream;
    play->thread = std::jthread(
        [shared = impl_->shared, stream](std::stop_token stop) { l::Run(*shared, *stream, stop); });
    d->track = from;
    d->play = std::move(play);
    return true;
}

bool cdio_audio_t::position(uint32_t device, cd_position_t* out) {
    const impl_t::open_t* d = impl_->find(device);
    if (d == nullptr || out == nullptr) return false;
    const uint64_t sectors = d->play ? d->play->stream->played.load() / l::kSectorFrames : 0;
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
    std::lock_guard lock(impl_->shared->mutex);
    if (impl_->shared->notifications.empty()) return false;
    std::tie(*device, *code) = impl_->shared->notifications.front();
    impl_->shared->notifications.pop_front();
    return true;
}

bool cdio_audio_t::take_problem(std::string* text) {
    std::lock_guard lock(impl_->shared->mutex);
    if (impl_->shared->problems.empty() || text == nullptr) return false;
    *text = std::move(impl_->shared->problems.front());
    impl_->shared->problems.pop_front();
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
        if (device.play) l::ApplyLine(*device.play->stream->buffer, impl_->line);
    return true;
}

}  // namespace platform::sound
