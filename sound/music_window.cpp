/*
 * Plays background music by streaming a file into a looping sound buffer from a thread of its own.
 * The main thread sends messages to the installed window; since a message carries only numbers, a
 * path is first stored as a request and its id sent. Playing a request ends the previous stream
 * thread and starts a new one, which fills the buffer, starts the sound and then keeps replacing
 * the part already played. Both threads share the playback state under mutex_, and the stream
 * thread releases its sound before it ends. Fades run on the main thread from a window timer and
 * change only the volume.
 */
#include "sound/music_window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "olib/text_convert.h"
#include "platform/os/clock.h"
#include "platform/os/text.h"
#include "platform/sound/types.h"
#include "sound/decode.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/music_procedure.h"
#include "sound/timer_window.h"

// Read when a song starts and at each volume message or fade tick, so a new cap is not heard until
// the next of these.
std::atomic<int32_t> music_volume_cap{10000};

namespace {

// Files are read raw after this many bytes: position N in the sound data is byte N + 44 of the
// file.
constexpr uint32_t kWavHeaderBytes = 44;
constexpr uint32_t kMusicFadeTickMs = 50;
constexpr size_t kMaxPendingRequests = 16;

class default_pacer_t final : public music_pacer_t {
public:
    // The predicate is always false, so the wait ends after 100 ms or as soon as a stop is
    // requested. That wake-up keeps stop_thread from waiting out the full pause.
    void wait(std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
    }

private:
    std::mutex mutex_;
    std::condition_variable_any cv_;
};

// Case-insensitive in ASCII letters only; the second byte of a Shift-JIS character
// is compared as it is.
bool same_name_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // A second byte can have the value of an ASCII letter, so folding it would make two
        // different characters equal. The pair is compared exactly and then skipped together.
        if (platform::os::IsShiftJisLeadByte(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        auto fold = [](unsigned char c) {
            return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
        };
        if (fold(x) != fold(y)) return false;
    }
    return true;
}

// The loop file's name: the character before the last '.' advanced by one.
std::string loop_file_name(const std::string& path) {
    size_t dot = std::string::npos;
    for (size_t i = 0; i < path.size();) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c == '.') dot = i;
        i += platform::os::IsShiftJisLeadByte(c) && i + 1 < path.size() ? 2 : 1;
    }
    std::string name = path;
    // "song_a.wav" becomes "song_b.wav". A path without a dot, or with its only dot in front,
    // comes back unchanged.
    if (dot != std::string::npos && dot > 0) name[dot - 1] = static_cast<char>(name[dot - 1] + 1);
    return name;
}

std::unique_ptr<_CFile> open_music_file(const std::string& path) {
    auto file = std::make_unique<_CFile>();
    const std::wstring wide = ToWide(path.c_str(), -1, CP_THREAD_ACP);
    if (!file->Open(wide.c_str(), platform::os::kGenericRead, platform::os::kFileShareRead,
                    platform::os::kOpenExisting, platform::os::kFileFlagSequentialScan))
        return nullptr;
    return file;
}

// What the stream thread plays. Other threads see it only under mutex_, and an empty value means
// that no song is loaded.
struct music_stream_t {
    std::shared_ptr<DSSound> sound;
    bool looping = false;
    std::unique_ptr<_CFile> file;
    std::unique_ptr<_CFile> loop_file;
    // Length of the sound data in `file`, header not counted; loop_total is the same for
    // loop_file.
    uint32_t total = 0;
    uint32_t loop_total = 0;
    // Position in the sound data of the next byte to put into the buffer.
    uint32_t read_offset = 0;
    // Position in the ring buffer where the next refill starts: everything from the play cursor up
    // to here is still to be heard.
    uint32_t last_cursor = 0;
    bool ended = false;  // mode 0 past its end: silence
};

// The streaming window. Its public methods run on the main thread; stream() and the helpers that
// read the file run on thread_.
class music_window_t final : public music_procedure_i {
public:
    // A pacer given in the options is only borrowed and must outlive the window. Without one the
    // window makes its own.
    music_window_t(quenlow::sound::timer_window_t* timers, const music_window_options_t& options)
        : timers_(timers), pacer_(options.pacer), now_ms_(options.now_ms) {
        if (pacer_ == nullptr) {
            own_pacer_ = std::make_unique<default_pacer_t>();
            pacer_ = own_pacer_.get();
        }
    }
    ~music_window_t() override { stop_thread(); }

    void on_create() override {
        std::lock_guard lock(mutex_);
        state_.enabled = true;
        state_.playing = false;
        state_.target_volume = state_.current_volume = 10000;
    }

    void on_destroy() override {
        // First, and without the lock, because the stream thread needs mutex_ to finish.
        stop_thread();
        {
            std::lock_guard lock(mutex_);
            state_.playing = false;
        }
        if (timers_ != nullptr) timers_->kill_timer(kMusicFadeTimer);
    }

    intptr_t handle(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        switch (message) {
            case kMusicPlayMessage:
                on_play(static_cast<int32_t>(wparam), static_cast<uint32_t>(lparam));
                return 0;
            case kMusicStopMessage:
                on_stop();
                return 0;
            case kMusicPauseMessage:
                on_pause(static_cast<int32_t>(wparam));
                return 0;
            case kMusicVolumeMessage:
                // Limited before the cast so that a large value cannot turn negative: 0xFFFFFFFF
                // becomes 0x7FFFFFFF, and the volume cap brings it down from there.
                on_volume(static_cast<int32_t>(std::min<uintptr_t>(wparam, 0x7FFFFFFF)));
                return 0;
            case kMusicPlayTimeMessage:
                return play_time();
            default:
                return 0;
        }
    }

    uint32_t add_request(const char* path) override {
        if (path == nullptr) return 0;
        // Reads at most kMaxDataPath characters, so a text without an end in that range is refused
        // and not read further.
        const size_t n = strnlen(path, kMaxDataPath);
        if (n >= static_cast<size_t>(kMaxDataPath)) return 0;  // longer than any data path
        std::lock_guard lock(requests_mutex_);
        // Requests that were never played must not pile up. The map is ordered by id, so its first
        // entry is the oldest; a seventeenth request pushes it out, and playing that id then does
        // nothing.
        if (requests_.size() >= kMaxPendingRequests) requests_.erase(requests_.begin());
        uint32_t id = ++next_request_;
        // 0 is the answer for failure, so the counter steps over it when it wraps.
        if (id == 0) id = ++next_request_;
        requests_[id] = std::string(path, n);
        return id;
    }

    // Hands a path out once. Playing the same id a second time finds nothing and is ignored.
    std::optional<std::string> take_request(uint32_t id) {
        std::lock_guard lock(requests_mutex_);
        auto it = requests_.find(id);
        if (it == requests_.end()) return std::nullopt;
        std::string path = std::move(it->second);
        requests_.erase(it);
        return path;
    }

    void fade_to(uint32_t duration_ms, int32_t target) override {
        {
            std::lock_guard lock(mutex_);
            if (!state_.enabled) return;
            state_.begin_fade(duration_ms, kMusicFadeTickMs, target);
        }
        // Set after begin_fade has stored the step, and outside the lock, since the tick takes the
        // lock itself.
        if (timers_ != nullptr) timers_->set_timer(kMusicFadeTimer, kMusicFadeTickMs, &OnMusicFadeTimer);
    }

    void fade_tick() override {
        int32_t volume;
        {
            std::lock_guard lock(mutex_);
            // The running volume is kept as a float so that steps below 1 add up; adding to the
            // whole-number volume would lose them.
            state_.fade_accumulator += state_.fade_step;
            volume = float_to_i32(state_.fade_accumulator);
            // Stops at the target in either direction. If rounding leaves the volume just short of
            // it, the next tick passes it and is brought back here, so the fade does end.
            if ((state_.fade_step > 0.0f && volume > state_.target_volume) ||
                (state_.fade_step < 0.0f && volume < state_.target_volume))
                volume = state_.target_volume;
        }
        // on_volume takes mutex_, which a thread cannot take twice. That is why this method holds
        // it in two separate blocks.
        on_volume(volume);
        bool done;
        {
            std::lock_guard lock(mutex_);
            // Also true on the first tick of a fade that starts at its target, where the step is
            // 0.
            done = state_.current_volume == state_.target_volume;
            if (done) state_.fade_step = 0.0f;
        }
        if (done && timers_ != nullptr) timers_->kill_timer(kMusicFadeTimer);
    }

    void stop_music() override {
        int32_t target;
        {
            std::lock_guard lock(mutex_);
            state_.fade_step = 0.0f;
            // Kept before stopping: an interrupted fade still leaves its final volume behind for
            // the next song.
            target = state_.target_volume;
        }
        if (timers_ != nullptr) timers_->kill_timer(kMusicFadeTimer);
        // The sound is stopped before the volume jumps to the target. In the other order the jump
        // would be heard at the end of a fade that was cut short.
        on_stop();
        on_volume(target);
    }

    music_status_t status() override {
        // Copies everything under one lock, so the stream fields belong to the same moment as the
        // playback state.
        std::lock_guard lock(mutex_);
        music_status_t s;
        state_.fill(s);
        s.current_file = current_file_;
        s.thread_running = thread_running_.load();
        s.stream_sound = stream_.sound;
        s.looping = stream_.looping;
        s.total_bytes = stream_.total;
        s.read_offset = stream_.read_offset;
        s.last_cursor = stream_.last_cursor;
        s.loop_file_open = stream_.loop_file != nullptr;
        return s;
    }

private:
    uint32_t now() const { return now_ms_ != nullptr ? now_ms_() : platform::os::MonotonicMilliseconds(); }

    // Asks the stream thread to end and waits for it; never with the lock held.
    void stop_thread() {
        // True until the thread is joined, even if its function has already returned, so a song
        // that ended by itself is cleaned up here too.
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            state_.playing = false;
        }
        // Wakes the pacer's wait. On its way out the thread takes mutex_ to release its sound, so
        // a caller holding that mutex would wait for ever.
        thread_.request_stop();
        thread_.join();
    }

    void on_play(int32_t mode, uint32_t request) {
        std::optional<std::string> path = take_request(request);
        if (!path) return;
        {
            std::lock_guard lock(mutex_);
            if (!state_.enabled) return;
            // Asking for the song that is already playing lets it go on without a restart. The
            // request has been used up all the same.
            if (state_.playing && same_name_ignoring_case(*path, current_file_)) return;
        }
        stop_thread();
        {
            std::lock_guard lock(mutex_);
            // Changed only after the old thread has ended: fill_region reads the mode at the end
            // of the file, and the old song would otherwise follow the new song's rule.
            state_.mode = mode;
        }
        // Set before the thread exists, so status() does not report it as ended while it is
        // starting.
        thread_running_ = true;
        thread_ = std::jthread([this, p = std::move(*path)](std::stop_token stop) {
            stream(stop, p);
            thread_running_ = false;
        });
    }

    void on_stop() {
        stop_thread();
        std::lock_guard lock(mutex_);
        state_.playing = false;
        state_.paused = false;
        state_.start_time = 0;
    }

    void on_pause(int32_t flag) {
        std::lock_guard lock(mutex_);
        const bool pause = flag != 0;
        // Acts on the buffer only when the state really changes, so a repeated pause or resume
        // does not touch it. The flag is stored below even without a song, and stream() then loads
        // the next one without starting it.
        if (state_.playing && stream_.sound && pause != state_.paused) {
            if (pause)
                stream_.sound->Stop();
            else
                stream_.sound->Play(stream_.looping ? platform::sound::kPlayLooping : 0);
        }
        state_.paused = pause;
        // A song loaded while paused gets no start time from stream(), so a 0 is replaced here.
        if (state_.start_time == 0) state_.start_time = now();
    }

    void on_volume(int32_t volume) {
        std::lock_guard lock(mutex_);
        // Stored without the cap, so the wanted volume comes back at the next message after the
        // cap is raised.
        state_.current_volume = volume;
        if (stream_.sound) stream_.sound->SetVolume(applied_attenuation_locked());
    }

    int32_t applied_attenuation_locked() const {
        // Volumes run from 0 to 10000. 5000 gives 0.5 and so -999; 10000 under a cap of 8000 gives
        // 0.8 and so -321.
        return VolumeToAttenuation(std::min(state_.current_volume, music_volume_cap.load()) / 10000.0);
    }

    intptr_t play_time() {
        std::lock_guard lock(mutex_);
        // Clock time since the start, not the amount played: time spent paused counts once the
        // music resumes. The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0
        // to 0x10 is 32 ms.
        return state_.playing && !state_.paused ? static_cast<intptr_t>(now() - state_.start_time) : 0;
    }

    // ---- the stream thread -------------------------------------------------------------

    // `n` bytes of the open file, zeros past its end or when none is open.
    void read_into(uint8_t* out, uint32_t n) {
        // Stays 0 when nothing is read, so a missing file becomes silence and not whatever the
        // buffer held before.
        uint32_t got = 0;
        if (!stream_.ended && stream_.file) stream_.file->Read(out, n, &got);
        if (got < n) std::memset(out + got, 0, n - got);
    }

    // Writes exactly n bytes, crossing the end of the file as often as needed. With 100000 bytes
    // of data, 90000 already read and n = 30000, it reads 10000, goes back to the start and reads
    // 20000 more. Called with mutex_ held.
    void fill_region(uint8_t* out, uint32_t n) {
        while (n > 0) {
            // A total of 0 has to be caught here: nothing would be left to read on any round and
            // the loop would not end.
            if (stream_.ended || stream_.total == 0) {
                std::memset(out, 0, n);
                return;
            }
            const uint32_t left =
                stream_.total > stream_.read_offset ? stream_.total - stream_.read_offset : 0;
            if (left >= n) {
                read_into(out, n);
                stream_.read_offset += n;
                return;
            }
            read_into(out, left);
            out += left;
            n -= left;
            // The file is used up. What follows depends on the mode: silence, the loop file, or
            // the same file from its start.
            stream_.read_offset = 0;
            if (state_.mode == kMusicPlayOnce) {
                stream_.ended = true;  // the buffer keeps looping over silence until stopped
                continue;
            }
            if (state_.mode == kMusicIntroThenLoop && stream_.loop_file) {
                // Moving the loop file in closes the intro and leaves loop_file empty, so from the
                // next end on this step is skipped and the loop file repeats.
                stream_.file = std::move(stream_.loop_file);
                stream_.total = stream_.loop_total;
                stream_.loop_total = 0;
            }
            // Back to the first byte of sound data, past the header, to match the read_offset of
            // 0.
            if (stream_.file) stream_.file->Seek(static_cast<int32_t>(kWavHeaderBytes), nullptr);
        }
    }

    void release_stream_locked() {
        stream_.file.reset();
        stream_.loop_file.reset();
        // If the sound is no longer in the list, it was already destroyed, for example by
        // DirectSound::Shutdown, and there is no reference left to give up.
        if (stream_.sound && DirectSound::TouchSound(stream_.sound.get())) {
            stream_.sound->Stop();
            stream_.sound->Release();
        }
        stream_ = music_stream_t{};
    }

    // The stream thread's whole life: measure the file, make and fill the buffer, start it, then
    // refill it until asked to stop. Decoding and waiting happen without mutex_, so volume and
    // pause messages are not held up by them.
    void stream(std::stop_token stop, const std::string& path) {
        {
            std::lock_guard lock(mutex_);
            release_stream_locked();
        }
        if (!DirectSound::Exists()) return;
        // Called without places for the format or the samples: only the length is wanted here.
        const uint32_t length = DecodeWaveFile(path.c_str(), nullptr, nullptr, 0, 1.0f);
        if (length == 0) return;
        int32_t mode;
        {
            std::lock_guard lock(mutex_);
            mode = state_.mode;
        }
        // A file of kMusicStreamBytes or more does not fit a fixed buffer and is streamed. An
        // intro is streamed however short it is, because the loop file has to follow it in the
        // same buffer.
        const bool streams = length > kMusicStreamBytes - 1 || mode == kMusicIntroThenLoop;
        // A short file gets a buffer of exactly its own length, so the device can repeat it
        // without a gap and no refill is needed.
        const uint32_t buffer_size = streams ? kMusicStreamBytes : length;
        std::shared_ptr<DSSound> sound;
        if (DirectSound::CreateWaveBuffer(path.c_str(), &sound, platform::sound::kBufferCtrlVolume,
                                          buffer_size, 1.0f) != platform::sound::kOk ||
            !sound)
            return;

        std::string current = path;
        {
            std::lock_guard lock(mutex_);
            stream_.sound = sound;
            // Only a play-once file that fills its buffer exactly plays without looping. A longer
            // one needs the ring to go round, and fill_region puts silence after its end.
            stream_.looping = mode != kMusicPlayOnce || buffer_size != length;
            stream_.total = length;
            // The new buffer already holds the start of the file, so reading goes on after that
            // part.
            stream_.read_offset = std::min(buffer_size, length);
            // For an intro shorter than the ring, the real data ends at this position. With the
            // cursor still at 0, the distance computed in the loop below is the rest of the ring,
            // so the first refill writes the loop file directly after the intro. A full buffer
            // starts at 0.
            stream_.last_cursor = stream_.read_offset < kMusicStreamBytes ? stream_.read_offset : 0;
            sound->SetVolume(applied_attenuation_locked());
            stream_.file = open_music_file(path);
            if (stream_.file)
                stream_.file->Seek(static_cast<int32_t>(stream_.read_offset + kWavHeaderBytes), nullptr);
        }
        if (mode == kMusicIntroThenLoop) {
            current = loop_file_name(path);
            const uint32_t loop_length = DecodeWaveFile(current.c_str(), nullptr, nullptr, 0, 1.0f);
            // Without a usable loop file the pointer stays null, and fill_region repeats the
            // intro.
            std::unique_ptr<_CFile> loop_file = loop_length != 0 ? open_music_file(current) : nullptr;
            if (loop_file) {
                loop_file->Seek(static_cast<int32_t>(kWavHeaderBytes), nullptr);
                // Taken only for handing the file over, after the slow decoding and opening are
                // done.
                std::lock_guard lock(mutex_);
                stream_.loop_file = std::move(loop_file);
                stream_.loop_total = loop_length;
            }
        }
        {
            std::lock_guard lock(mutex_);
            // If a pause arrived while loading, the sound stays ready but silent. A later resume
            // starts it through on_pause, which needs stream_.sound and `playing` to be set.
            if (!state_.paused) {
                sound->Play(stream_.looping ? platform::sound::kPlayLooping : 0);
                state_.start_time = now();
            }
            if (!stop.stop_requested()) state_.playing = true;
            // With an intro this is the loop file's name, and on_play compares new requests with
            // it.
            current_file_ = current;
        }

        while (!stop.stop_requested()) {
            {
                std::lock_guard lock(mutex_);
                // Each break in this block also frees the block's lock, which has to happen before
                // the lock is taken again after the loop.
                if (!state_.playing) break;
                // Checked on every round because the sound can be destroyed from the main thread.
                // The stream is then dropped without a Release.
                if (!DirectSound::TouchSound(sound.get())) {
                    stream_ = music_stream_t{};
                    break;
                }
                // False while paused: nothing is refilled and last_cursor stays, so the stream
                // goes on in step after a resume.
                const bool buffer_plays = (sound->GetStatus() & platform::sound::kStatusPlaying) != 0;
                uint32_t cursor = 0;
                if (buffer_plays) sound->GetPlayPosition(&cursor);
                if (streams && buffer_plays) {
                    // The distance from last_cursor forward to the play cursor, across the end of
                    // the ring: 100 bytes before the end to position 400 is 500. A wait as long as
                    // a full turn of the ring would not show here, so the pacer must return well
                    // before that.
                    const uint32_t played =
                        (cursor + kMusicStreamBytes - stream_.last_cursor) % kMusicStreamBytes;
                    // Waits for a larger piece to collect, so the file is not read for a few bytes
                    // on each round.
                    if (played > kMusicRefillBytes) {
                        ds_lock_t region;
                        // Locks only what has been heard. The piece may wrap round the end and
                        // come in two parts; they are filled in order, since read_offset carries
                        // on from one to the other.
                        if (sound->Lock(stream_.last_cursor, played, &region) != platform::sound::kOk) break;
                        fill_region(region.region.first, region.region.first_bytes);
                        if (region.region.second != nullptr)
                            fill_region(region.region.second, region.region.second_bytes);
                        sound->Unlock(&region);
                        stream_.last_cursor = cursor;
                    }
                }
            }
            // Outside the block above, so the main thread can take mutex_ during the pause.
            pacer_->wait(stop);
        }

        std::lock_guard lock(mutex_);
        release_stream_locked();
        state_.playing = false;
    }

    quenlow::sound::timer_window_t* const timers_;
    music_pacer_t* pacer_;
    std::unique_ptr<music_pacer_t> own_pacer_;
    uint32_t (*const now_ms_)();

    // Taken before sound_lock, which the calls into DSSound and DirectSound take while it is held.
    // Code that holds sound_lock must not wait for this mutex, or the two threads could block each
    // other.
    std::mutex mutex_;  // everything below except the requests and the thread
    music_state_t state_;
    std::string current_file_;
    music_stream_t stream_;

    std::atomic<bool> thread_running_{false};
    std::jthread thread_;  // main thread only

    std::mutex requests_mutex_;
    std::map<uint32_t, std::string> requests_;
    uint32_t next_request_ = 0;
};

// The window; made, used and destroyed on the main thread.
std::unique_ptr<music_procedure_i> g_music_window;

}  // namespace

bool CreateMusicWindow(quenlow::sound::timer_window_t* timers, const music_window_options_t& options) {
    DestroyMusicWindow();
    // Tested after the old window is gone, so without a sound device no music window remains.
    if (!DirectSound::Exists()) return false;
    InstallMusicWindow(std::make_unique<music_window_t>(timers, options));
    return true;
}

void InstallMusicWindow(std::unique_ptr<music_procedure_i> window) {
    DestroyMusicWindow();
    // Installed before on_create and the volume message, because SendMusicMessage delivers to
    // g_music_window. `window` must not be null.
    g_music_window = std::move(window);
    g_music_window->on_create();
    SendMusicMessage(kMusicVolumeMessage, 10000, 0);
}

void music_state_t::begin_fade(uint32_t duration_ms, uint32_t tick_ms, int32_t target) {
    target_volume = target;
    // 2000 ms in ticks of 50 ms make 40 ticks, so going from 10000 to 0 takes -250 per tick. At
    // least one tick is counted, which turns a duration shorter than a tick into a single jump and
    // avoids dividing by 0.
    const uint32_t ticks = std::max<uint32_t>(tick_ms != 0 ? duration_ms / tick_ms : 0, 1);
    fade_step = static_cast<float>(target - current_volume) / static_cast<float>(ticks);
    fade_accumulator = static_cast<float>(current_volume);
}

void music_state_t::fill(music_status_t& s) const {
    s.exists = true;
    s.enabled = enabled;
    s.playing = playing;
    s.paused = paused;
    s.mode = mode;
    s.target_volume = target_volume;
    s.current_volume = current_volume;
    s.fade_step = fade_step;
    s.start_time = start_time;
}

music_procedure_i* CurrentMusicWindow() {
    return g_music_window.get();
}

void DestroyMusicWindow() {
    if (!g_music_window) return;
    // Called while the window is still installed and whole; for the streaming window it ends the
    // thread and the fade timer.
    g_music_window->on_destroy();
    g_music_window.reset();
}

bool MusicWindowExists() {
    return g_music_window != nullptr;
}

intptr_t SendMusicMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return g_music_window ? g_music_window->handle(message, wparam, lparam) : 0;
}

uint32_t RegisterMusicRequest(const char* path) {
    return g_music_window ? g_music_window->add_request(path) : 0;
}

intptr_t PlayMusic(int32_t mode, const char* path) {
    const uint32_t request = RegisterMusicRequest(path);
    // 0 means that nothing was stored: there is no window, the path was refused, or the window
    // keeps no paths because it plays tracks.
    if (request == 0) return 0;
    return SendMusicMessage(kMusicPlayMessage, static_cast<uintptr_t>(mode), static_cast<intptr_t>(request));
}

bool MusicWindowPlaysTracks() {
    return g_music_window != nullptr && g_music_window->plays_tracks();
}

intptr_t PlayMusicTrack(int32_t mode, uint32_t track) {
    // The same message carries a track number here and a request id in PlayMusic. A streaming
    // window would look the track number up as a request, so it is not sent there.
    if (!MusicWindowPlaysTracks()) return 0;
    return SendMusicMessage(kMusicPlayMessage, static_cast<uintptr_t>(mode), static_cast<intptr_t>(track));
}

void StopMusic() {
    // More than the stop message: it also ends a running fade and leaves the volume at the fade's
    // target.
    if (g_music_window) g_music_window->stop_music();
}

intptr_t PauseMusic(int32_t flag) {
    return SendMusicMessage(kMusicPauseMessage, static_cast<uintptr_t>(flag), 0);
}

void FadeMusicTo(uint32_t duration_ms, int32_t target) {
    if (g_music_window) g_music_window->fade_to(duration_ms, target);
}

void OnMusicFadeTimer(uint32_t id) {
    // A tick can arrive after the window was destroyed, or with another timer's id, and is then
    // ignored.
    if (g_music_window && id == kMusicFadeTimer) g_music_window->fade_tick();
}
