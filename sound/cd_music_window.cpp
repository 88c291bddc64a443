/*
 * Plays music from audio CD tracks behind the common music window interface. Requests arrive as
 * messages in handle(), which plays, stops, pauses or sets the mixer volume, while two timers
 * drive the fades and collect what the drive reports. The drive is searched for when the window is
 * created and again by the next play after a failure; the device is held open only while a track
 * plays. All methods share state_, where a start_time of 0 means that the play position must be
 * read from the drive again.
 */
#include "sound/cd_music_window.h"

#include <algorithm>
#include <cstdio>

#include "olib/log.h"
#include "platform/os/clock.h"
#include "platform/sound/cd_audio.h"
#include "sound/music_procedure.h"
#include "sound/timer_window.h"

namespace {

namespace ps = platform::sound;

// Used both as the timer's interval and for computing the step in fade_to; if the two differed,
// fades would last longer or shorter than asked.
constexpr uint32_t kFadeTickMs = 50;
// Top of the volume scale used by the messages; set_mixer_volume maps 0..10000 onto the mixer
// control's own range.
constexpr int32_t kFullVolume = 10000;
// Asks the drive for plays that have ended: the media notify messages come from it.
constexpr uint32_t kCdNotifyTimer = 3;
constexpr uint32_t kCdNotifyPollMs = 100;
// How long the exit waits for the drives' threads: as long as a new piece of music
// waits for the streaming thread.
constexpr uint32_t kCdShutdownWaitMs = 1000;

// Declared ahead because on_create needs its address, while its body needs the complete class.
void OnCdNotifyTimer(uint32_t id);

class cd_music_window_t final : public music_procedure_i {
public:
    cd_music_window_t(quenlow::sound::timer_window_t* timers, const music_window_options_t& options)
        : timers_(timers), now_ms_(options.now_ms) {}

    void on_create() override {
        drive_.clear();
        search_drive();
        // Set even when no disc was found: on_play searches again, so a CD put in later still
        // works.
        state_.enabled = true;
        state_.playing = false;
        ps::cd_mixer_control_t control;
        has_mixer_ = ps::cd_audio().find_mixer_control(&control);
        if (has_mixer_) {
            control_ = control;
            WriteLogLine("Audio Mixer: %s", control_.mixer_name.c_str());
        }
        state_.target_volume = state_.current_volume = kFullVolume;
        // Needs has_mixer_ and control_ set above. The previous volume it returns is what
        // on_destroy writes back, so the system's CD volume does not stay changed.
        remembered_mixer_volume_ = set_mixer_volume(kFullVolume);
        if (timers_ != nullptr) timers_->set_timer(kCdNotifyTimer, kCdNotifyPollMs, &OnCdNotifyTimer);
    }

    bool plays_tracks() const override { return true; }

    void on_destroy() override {
        // The timers go first so that no fade tick or notification comes in during the teardown;
        // the music stops before the old volume returns, so it does not jump in loudness.
        if (timers_ != nullptr) {
            timers_->kill_timer(kMusicFadeTimer);
            timers_->kill_timer(kCdNotifyTimer);
        }
        if (!state_.enabled) return;
        stop_cd_audio();
        set_mixer_volume(remembered_mixer_volume_);
    }

    intptr_t handle(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        switch (message) {
            case ps::kMediaNotifyMessage:
                if (wparam == ps::kMediaNotifySuccessful)
                    on_notify();
                else if (wparam == ps::kMediaNotifyFailure)
                    on_failed(static_cast<uint32_t>(lparam));
                return 0;
            case kMusicPlayMessage:
                return on_play(static_cast<int32_t>(wparam), static_cast<uint32_t>(lparam));
            case kMusicStopMessage:
                if (!state_.enabled) return 0;
                state_.start_time = 0;
                return stop_cd_audio();
            case kMusicPauseMessage:
                on_pause(wparam != 0);
                return 0;
            case kMusicVolumeMessage: {
                // Limited before the cast, since a larger wparam could turn into a negative
                // volume.
                const int32_t volume = static_cast<int32_t>(std::min<uintptr_t>(wparam, 0x7FFFFFFF));
                state_.current_volume = volume;
                set_mixer_volume(static_cast<uint32_t>(
                    std::clamp(std::min(volume, music_volume_cap.load()), 0, kFullVolume)));
                return 0;
            }
            case kMusicPlayTimeMessage:
                return play_time();
            default:
                return 0;
        }
    }

    void fade_to(uint32_t duration_ms, int32_t target) override {
        if (!state_.enabled) return;
        // Works out the step per tick: 1000 ms at 50 ms a tick makes 20 steps.
        state_.begin_fade(duration_ms, kFadeTickMs, target);
        if (timers_ != nullptr) timers_->set_timer(kMusicFadeTimer, kFadeTickMs, &OnMusicFadeTimer);
    }

    void fade_tick() override {
        state_.fade_accumulator += state_.fade_step;
        // Held within 0..10000: an accumulator a rounding below 0 must not wrap to full.
        const int32_t volume = static_cast<int32_t>(std::clamp(state_.fade_accumulator, 0.0f, 10000.0f));
        // Goes through the same message as a direct change, so music_volume_cap limits every step
        // of a fade too.
        handle(kMusicVolumeMessage, static_cast<uintptr_t>(volume), 0);
        if (state_.current_volume == 0 || state_.current_volume == kFullVolume ||
            state_.current_volume == state_.target_volume) {
            if (timers_ != nullptr) timers_->kill_timer(kMusicFadeTimer);
            state_.fade_step = 0.0f;
        }
    }

    void stop_music() override {
        // The fade ends first, or a later tick would change the volume set below.
        state_.fade_step = 0.0f;
        if (timers_ != nullptr) timers_->kill_timer(kMusicFadeTimer);
        handle(kMusicStopMessage, 0, 0);
        // Leaves the volume at the fade's target, not where the fade was broken off. The lower
        // bound of 0 is needed because a negative target cast to unsigned would arrive as a huge
        // volume.
        handle(kMusicVolumeMessage, static_cast<uintptr_t>(std::max(state_.target_volume, 0)), 0);
    }

    music_status_t status() override {
        music_status_t s;
        state_.fill(s);
        s.drive = drive_;
        s.device = device_;
        s.track_count = track_count_;
        s.current_track = current_track_;
        s.has_mixer = has_mixer_;
        s.remembered_mixer_volume = remembered_mixer_volume_;
        return s;
    }

    // Each play the drive reports ended becomes the notify message; each fault it
    // found with a disc, a log line.
    void poll_notifications() {
        ps::cd_audio_i& cd = ps::cd_audio();
        std::string problem;
        // Both loops run until the drive has nothing more to tell, as several reports can gather
        // between two polls.
        while (cd.take_problem(&problem)) {
            // The music the player chose is silent, or partly so: the log and stderr say why.
            WriteLogLine("CD audio: %s", problem.c_str());
            std::fprintf(stderr, "quenlow: CD audio: %s\n", problem.c_str());
        }
        uint32_t device = 0, code = 0;
        while (cd.take_notification(&device, &code))
            handle(ps::kMediaNotifyMessage, code, static_cast<intptr_t>(device));
    }

private:
    // The clock can be replaced through the options; without one it is the platform's monotonic
    // clock.
    uint32_t now() const { return now_ms_ != nullptr ? now_ms_() : platform::os::MonotonicMilliseconds(); }

    // The first drive a to z that holds an audio CD of more than one track.
    void search_drive() {
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            // Exactly enough for a letter, the colon, the backslash and the terminating zero.
            char root[4];
            std::snprintf(root, sizeof root, "%c:\\", letter);
            if (find_cd_audio_drive(root)) return;
        }
    }

    // Expects drive_ to be empty. The device is opened just to count the tracks and closed again
    // before returning.
    bool find_cd_audio_drive(const std::string& root) {
        ps::cd_audio_i& cd = ps::cd_audio();
        if (!cd.is_cd_drive(root)) return false;
        const uint32_t device = cd.open(root);
        if (device == 0) return false;
        uint32_t count = 0;
        if (cd.set_time_format(device) && cd.track_count(device, &count)) {
            track_count_ = std::min(count, kMaxCdTracks);
            if (track_count_ > 1) drive_ = root;
        }
        cd.close(device);
        // Both are tested because track_count_ may still hold the count of an earlier disc when
        // this drive could not be read; drive_ is filled only by a count that was really taken.
        return track_count_ > 1 && !drive_.empty();
    }

    // From the track to the next one, or to the end of the disc for the last track.
    bool play_track(uint32_t track) {
        ps::cd_audio_i& cd = ps::cd_audio();
        if (!cd.set_time_format(device_)) return false;
        // An end of 0 stands for the end of the disc: with 12 tracks, track 5 plays up to 6 and
        // track 12 up to 0.
        return cd.play(device_, track, track < track_count_ ? track + 1 : 0);
    }

    // Returns 1 only when the drive has started playing; a refused track, one already playing and
    // one merely noted during a pause all give 0.
    intptr_t on_play(int32_t mode, uint32_t track) {
        if (!state_.enabled) return 0;
        if (drive_.empty()) search_drive();
        if (drive_.empty()) return 0;
        // Asking for the track that is already playing leaves it running instead of starting it
        // over. Track numbers begin at 1.
        if (track == 0 || track > track_count_ || (state_.playing && track == current_track_)) return 0;
        state_.mode = mode;
        stop_cd_audio();
        current_track_ = track;
        // With the paused flag still set the track is only noted; on_pause(false) starts it later
        // from the stored mode and track.
        if (state_.paused) {
            state_.playing = true;
            return 0;
        }
        device_ = ps::cd_audio().open(drive_);
        if (device_ != 0 && play_track(track)) {
            state_.start_time = 0;
            state_.playing = true;
            return 1;
        }
        // The next play searches again.
        if (device_ != 0) ps::cd_audio().close(device_);
        device_ = 0;
        drive_.clear();
        return 0;
    }

    void on_notify() {
        // Repeats by playing the same track again, unless the mode is to play once.
        if (state_.mode == kMusicPlayOnce || !state_.playing || device_ == 0) return;
        if (play_track(current_track_)) state_.start_time = 0;
    }

    // The disc went or could not be read on: the track ends and, as after a failed
    // play, the next play searches for a drive again.
    void on_failed(uint32_t device) {
        // A late report about a device closed in the meantime must not stop the current track. 0
        // is ruled out separately, as it would match device_ while none is open.
        if (device == 0 || device != device_) return;
        stop_cd_audio();
        drive_.clear();
        state_.start_time = 0;
    }

    void on_pause(bool pause) {
        if (pause == state_.paused) return;
        if (pause) {
            // Stopping clears the paused flag, so it is set after the stop.
            stop_cd_audio();
            state_.paused = true;
        } else {
            state_.paused = false;
            // Cleared so that on_play does not take the track for one already playing and refuse
            // it. The music resumes from the start of the track, not from where it was paused.
            state_.playing = false;
            on_play(state_.mode, current_track_);
        }
    }

    // May be called at any time: without a playing track it changes nothing, the paused flag
    // included, and it returns 1 in every case.
    intptr_t stop_cd_audio() {
        if (!state_.playing) return 1;
        if (device_ != 0) {
            ps::cd_audio().stop(device_);
            ps::cd_audio().close(device_);
        }
        device_ = 0;
        state_.playing = false;
        state_.paused = false;
        return 1;
    }

    intptr_t play_time() {
        if (!state_.playing || state_.paused) return 0;
        if (state_.start_time == 0) {
            ps::cd_position_t p;
            if (device_ != 0 && ps::cd_audio().position(device_, &p))
                state_.start_time = now() - p.minutes * 60000 - p.seconds * 1000 - p.frames * 1000 / 75;
            else
                state_.start_time = now();
        }
        return static_cast<intptr_t>(now() - state_.start_time);
    }

    // Returns the mixer's previous volume (0 without a mixer).
    uint32_t set_mixer_volume(uint32_t volume) {
        // An empty range is refused along with a missing mixer, as it would lead to a division by
        // zero below.
        if (!has_mixer_ || control_.maximum <= control_.minimum) return 0;
        std::vector<uint32_t> values;
        if (!ps::cd_audio().read_channels(&values) || values.empty()) return 0;
        const uint64_t range = control_.maximum - control_.minimum;
        const uint32_t first = std::clamp(values[0], control_.minimum, control_.maximum);
        // The first channel stands for all of them. In a range of 0 to 65535 a reading of 32768
        // becomes 5000; in the other direction a volume of 5000 writes 32767. The products are 64
        // bits wide so that a large range does not overflow.
        const auto previous = static_cast<uint32_t>((first - control_.minimum) * uint64_t{10000} / range);
        const auto value = static_cast<uint32_t>(control_.minimum + uint64_t{volume} * range / 10000);
        // Every channel gets the same value, so a balance set between left and right is evened
        // out.
        std::fill(values.begin(), values.end(), value);
        ps::cd_audio().write_channels(values);
        state_.current_volume = static_cast<int32_t>(volume);
        return previous;
    }

    // Not owned. When null, no timer runs, so there are neither fade ticks nor drive reports.
    quenlow::sound::timer_window_t* const timers_;
    uint32_t (*const now_ms_)();

    music_state_t state_;

    // Root of the drive in use; empty makes the next play search for one.
    std::string drive_;
    // Handle of the open device, 0 when none is open.
    uint32_t device_ = 0;
    uint32_t track_count_ = 0;
    // Kept after a stop, because resuming from a pause plays this track again.
    uint32_t current_track_ = 0;
    bool has_mixer_ = false;
    ps::cd_mixer_control_t control_;
    uint32_t remembered_mixer_volume_ = 0;
};

void OnCdNotifyTimer(uint32_t) {
    // The current music window may be of another kind, or there may be none; the cast then gives
    // null and the tick is ignored.
    if (auto* window = dynamic_cast<cd_music_window_t*>(CurrentMusicWindow())) window->poll_notifications();
}

}  // namespace

// Returns true whether or not a disc is present, as the search for a drive belongs to on_create.
bool CreateCdMusicWindow(quenlow::sound::timer_window_t* timers, const music_window_options_t& options) {
    InstallMusicWindow(std::make_unique<cd_music_window_t>(timers, options));
    return true;
}

void ShutDownCdAudio() {
    // A drive whose read does not finish in the time given is logged and left alone, so it cannot
    // hold up the program's exit.
    for (const std::string& left : ps::ShutdownCdAudio(kCdShutdownWaitMs))
        WriteLogLine("CD audio: %s: a read still blocked at exit is left to end by itself", left.c_str());
}
