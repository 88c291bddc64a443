/*
 * Carries out the scene scripts' commands for message pages, pictures, sprites, music, sounds,
 * background voices and system flags. Text gathered in the current window is drawn by
 * `AddPageText`, and `EndPage` closes the page and works out how long auto mode waits. What the
 * commands must remember between calls, such as the looping sounds, sits in one `State()` record.
 * During a fast-forward, music requests are only noted in the shared `FastForward()` record and
 * one-shot sounds are dropped.
 */
#include "scenario/commands/scene_commands.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "battle/actors/camera.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "graphics/shell_services.h"
#include "graphics/sprite.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/d3d/image.h"
#include "platform/os/text.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_page.h"
#include "scenario/message/read_marks.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/process/script_process.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/face_picture.h"
#include "scenario/windows/message_layout.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/text_variables.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/music_window.h"

namespace quenlow::scenario {

namespace scene_commands_local {

// Holds what `RestartSceneSounds` needs to start the sound again. `volume` is the script's
// percentage before the player's level is applied, so a restart picks up a changed level.
struct scene_sound_t {
    int32_t volume = 100;
    bool loop = false;
    std::string name, file;
    std::shared_ptr<DSSound> sound;
};

// `sprite_counter` only counts up, so generated layer names do not repeat. `hold_was_clear` is
// whether system flag 11 was clear at the last remembering snapshot request.
struct commands_state_t {
    std::vector<scene_sound_t> sounds;
    int32_t sprite_counter = 0;
    double page_delay = 0.0;
    int32_t saved_music = 0;
    bool hold_was_clear = true;
    bool snapshot_hold = false;  // the next readiness update takes no snapshot
};

commands_state_t& State() {
    static commands_state_t state;
    return state;
}

// The first voice of the playing-voice list still plays.
bool FirstVoicePlays() {
    const auto& voices = PlayingVoices();
    if (voices.empty() || !voices.front() || voices.front()->destroyed()) return false;
    return (voices.front()->GetStatus() & platform::sound::kStatusPlaying) != 0;
}

// Auto mode's begin or end mark, once the window buttons arrive; the wait mark shows.
void UpdateModeMark() {
    ShowWaitMark(true);
    SetPageFullyTyped(true);
}

// Lets the music interface reach the scene's music through the functions below, so its requests
// follow the same fast-forward and volume rules as the script's.
class scene_music_t : public Interface::music_service_i {
public:
    int32_t music_variable() override { return GetNamedVarInt("MusicNo"); }
    // Reports success even if nothing was stored; the number is then 0.
    bool saved_music(int32_t& number) override {
        number = State().saved_music;
        return true;
    }
    void store_saved_music(int32_t number) override { State().saved_music = number; }
    void fade_music_volume(int32_t percent, double seconds) override { FadeMusicVolume(percent, seconds); }
    void stop_scenario_music() override { StopScenarioMusic(); }
    void play_music_number(int32_t number, int32_t a, int32_t b) override { PlayMusicNumber(number, a, b); }
};

}  // namespace scene_commands_local

// ---- message window -------------------------------------------------------------------------------

void SetMessageFrame(const char* frame, const char* background, bool force) {
    // A null name counts as an empty one. Unless forced, setting the names the current window
    // already has does nothing.
    const std::string f = frame ? frame : "", b = background ? background : "";
    MessageWindow& current = CurrentWindow();
    if (!force && current.frame_name == f && current.background_name == b) return;
    current.frame_name = f;
    current.background_name = b;
    // Both windows lose what was built for the old frame, though only the current one gets the new
    // names. The zeroed text point 2 also makes `LayoutChoiceMenu` create the frame before it
    // measures.
    for (int i = 0; i < 2; ++i) {
        MessageWindow& w = Window(i);
        w.frame_sprite.reset();
        w.frame_made = false;
        w.background.reset();
        w.background_tried = false;
        w.position_x = w.position_y = -1;
        w.text_points[2] = {};
    }
}

bool AddPageText(const std::string& raw) {
    MessageWindow& w = CurrentWindow();
    message_page_t& page = MessagePage();
    const std::string text = ExpandTextVariables(raw);
    const bool had_text = w.line_index > 0;
    // Taken before anything is drawn, since drawing changes the page's sum. A page without text
    // yet starts from the auto interval.
    const int32_t before = had_text ? page.auto_accum_ms : settings::msg_auto_interval;
    CBacklog& backlog = GetBacklog();
    // A name starting with "*" is not announced. The name has to reach the backlog before the line
    // it belongs to.
    if (!w.speaker_name.empty() && w.speaker_name[0] != '*') backlog.SetName(w.speaker_name);
    backlog.AddLine(text);
    EnsureWindowFont();
    backlog.SetFont(WindowTextDesc(w));
    // On failure the text is already in the backlog, so it is not lost; the log gets a warning and
    // a dump, and the caller gets false.
    if (!PrepareMessageTextLayers()) {
        WriteLogText("\r\n");
        WriteLogLine("%s:%s: warning. %s", "script", "_text", text.c_str());
        backlog.Dump();
        WriteLogText("\r\n");
        return false;
    }
    // The speaker's name goes on the page once, then stands as "*"; a name starts the
    // page, so the text after it does not clear the page again.
    bool new_page = true;
    if (!w.speaker_name.empty() && w.speaker_name[0] != '*') {
        size_t position = 0;
        DrawPageLine(w.speaker_name, position, true, true, false, nullptr);
        w.speaker_name = "*";
        new_page = false;
    }
    size_t position = 0;
    uint32_t colour = 0;
    bool first = true;
    // `DrawPageLine` moves `position` on, and a long text takes several passes that share one
    // `colour`. The loop runs at least once, so an empty text is drawn too.
    do {
        DrawPageLine(text, position, new_page, false, first, &colour);
        first = false;
    } while (position < text.size());
    FinishMessageTextLayers();
    // Text that adds waiting time adds at least the auto interval, and never under 200 ms. With an
    // interval of 500, a sum that went from 1000 to 1100 becomes 1500; a sum that did not grow is
    // left alone.
    if (page.auto_accum_ms > before) {
        const int32_t growth = page.auto_accum_ms - before;
        page.auto_accum_ms = before + std::max(growth, std::max(settings::msg_auto_interval, 200));
    }
    return true;
}

// Closes the page: draws the waiting lines, starts the page wait and sets the auto wait. The read
// mark is settled before the lines are drawn, because their look depends on it.
void EndPage(int32_t number, double delay, bool mark_read) {
    using namespace scene_commands_local;
    scene_state_t& s = SceneState();
    MessageWindow& w = CurrentWindow();
    message_page_t& page = MessagePage();
    ++s.pages_since_save_point;
    // A page read before shows in the read colour.
    w.page_read = false;
    // A negative number never counts as read. Without `mark_read` the text is neither marked nor
    // shown as read.
    if (mark_read) w.page_read = !MarkTextRead(GetScriptFrameName(0), number) && number >= 0;
    std::vector<std::string> lines;
    lines.swap(w.text_lines);
    for (const std::string& line : lines) AddPageText(line);
    RenewThumbnailRequest();
    SetStopBeforeNext(true);
    w.speaker_name.clear();
    s.auto_wait_ms = 0;
    s.page_wait = 1;
    s.timed_wait_until = 0.0;
    // The value -1 is what system flag 22 reports as 1.
    if (s.timed_wait_state == 1) s.timed_wait_state = -1;
    UpdateModeMark();
    const double d = PieceDelay();
    const double typing_end = page.next_start;
    // Typing time still to come, in milliseconds: an end at 2.0 with a piece delay of 0.5 gives
    // 1500. A negative rest must become 0 before the cast, as an unsigned value cannot hold it.
    const uint32_t r = static_cast<uint32_t>(std::max(0.0, typing_end - d) * 1000.0);
    // A delay from the script counts even outside auto mode: 1.5 seconds after 1500 ms of typing
    // make 3000. Without a delay and without auto mode the wait stays 0.
    if (delay > 0.0) {
        State().page_delay = delay;
        s.auto_wait_ms = r + static_cast<uint32_t>(delay * 1000.0);
    } else if (s.auto_mode && FirstVoicePlays()) {
        // The voice's end is waited for by the process; the interval follows it.
        s.auto_wait_ms = static_cast<uint32_t>(std::max(0, settings::msg_auto_interval));
    } else if (s.auto_mode) {
        const uint32_t interval =
            settings::msg_auto_no_voice_to_skip ? 0u : static_cast<uint32_t>(settings::msg_auto_interval);
        // The longer of the two wins: a sum of 2500 beats 1500 of typing plus an interval of 500.
        s.auto_wait_ms = std::max(static_cast<uint32_t>(page.auto_accum_ms), r + interval);
    }
    ShowMessageWindowNow();
    // Takes back the marks set by `UpdateModeMark` when input is locked or the page has no text
    // line.
    const bool keep = !s.input_locked && w.line_index > 0;
    ShowWaitMark(keep);
    SetPageFullyTyped(keep);
}

// The first remembering request after flag 11 goes up still passes, because the flag was clear the
// time before; the next one is refused. With `remember` false the call leaves that memory alone,
// so it does not use up the last pass.
void RenewThumbnailRequest(bool remember) {
    auto& state = scene_commands_local::State();
    const bool clear = GetSystemFlag(11) == 0;
    if ((clear || state.hold_was_clear) && !snapshot_lock && request_scene_snapshot) request_scene_snapshot();
    if (remember) state.hold_was_clear = clear;
}

bool ThumbnailHoldWasClear() {
    return scene_commands_local::State().hold_was_clear;
}

void HoldNextSnapshot() {
    scene_commands_local::State().snapshot_hold = true;
}

bool TakeSnapshotHold() {
    // Reading the hold clears it, so one `HoldNextSnapshot` covers one update however often it was
    // called before.
    return std::exchange(scene_commands_local::State().snapshot_hold, false);
}

// ---- pictures
// ----------------------------------------------------------------------------------------------

void PatchPicture(const char* picture, int32_t x, int32_t y) {
    // Draws a picture over part of the current layer's texture. It gives up quietly when the
    // layer, its texture or the path for the marker file is not there.
    if (!picture || !*picture) return;
    if (settings::limit_difference_cg && (x >= 512 || y >= 512)) return;
    CLayer* plane = FindLayerPlane(CurrentLayerName().c_str());
    if (!plane || !plane->texture || !g_save_path_table) return;
    const wchar_t* marker_path = GetDataPathW(g_save_path_table, 0, L"LimitDifferenceCGCheck.dat");
    if (!marker_path) return;
    const std::wstring marker = marker_path;
    const uint32_t one = 1;
    // The marker file is on disk only while the picture is loaded and is deleted below, so it
    // stays behind if the process dies during the load.
    const bool made =
        WriteFileWith(
            marker.c_str(), [&one](_CFile& f) { return f.Write(&one, sizeof one) ? 1 : 0; }, true) != 0;
    const std::string file = std::string("visual\\") + picture;
    if (const char* path = GetDataPathA(g_data_file_table, 18, file.c_str())) {
        uint32_t size = 0;
        local_block_t bytes = LoadFileToMemoryA(path, &size, 0);
        d3d::ImageInfo info;
        if (bytes && d3d::Succeeded(d3d::GetImageInfoFromMemory(bytes.get(), size, &info))) {
            // The target has the picture's own size, so nothing is scaled: 256 by 128 at (64, 32)
            // fills the rectangle from (64, 32) to (320, 160).
            const d3d::Rect rect{x, y, x + static_cast<int32_t>(info.width),
                                 y + static_cast<int32_t>(info.height)};
            plane->texture->Load(bytes.get(), size, &rect);
        }
    }
    if (made) platform::os::DeleteFileAt(platform::os::Utf8FromWide(marker));
}

// ---- sprites ----------------------------------------------------------------------------------------------

void ShowSprite(const char* layer, const char* file, const char* animation, int32_t loops, float x, float y) {
    std::string upper = file ? file : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string name = layer ? layer : "";
    // A sprite without a layer name gets the next free one: "sp0000", then "sp0001".
    if (name.empty()) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "sp%04d", scene_commands_local::State().sprite_counter++);
        name = buffer;
    }
    CSprite* sprite = CreateSpriteLayer(name.c_str(), upper.c_str());
    // Becomes the current layer even when the sprite could not be made, and `PatchPicture` then
    // aims at this name.
    CurrentLayerName() = name;
    if (!sprite || !sprite->sprite) return;
    const scene_screen_t& sc = scene_screen;
    // `x` and `y` are fractions of a 1280 by 720 scene: 0.5 across is 640 times the scale, plus
    // the screen's left edge.
    sprite->sprite->x = static_cast<float>(x * 1280.0 * sc.scale + sc.left);
    sprite->sprite->y = static_cast<float>(y * 720.0 * sc.scale + sc.top);
    // The low byte of the loop count goes above the low four bits, which hold 8: 2 loops give 40,
    // and -1 gives 255 * 16 + 8 = 4088.
    if (animation && *animation)
        sprite->sprite->SetAnimation(animation, static_cast<uint32_t>(loops & 0xFF) * 16u + 8u, 0.0);
}

// ---- music and sounds -------------------------------------------------------------------------------------

bool& ForceMusicReplay() {
    static bool force = false;
    return force;
}

void PlayMusicNumber(int32_t number, int32_t option, int32_t volume) {
    using namespace scene_commands_local;
    // The mark outlives a fast-forward, so the request its end replays takes it.
    const bool force = ForceMusicReplay();
    if (FastForwardActive()) {
        // Only the last request counts: it starts when the fast-forward ends. Recorded
        // even when it repeats the music playing: a skip that passes it keeps that music.
        fast_forward_t& f = FastForward();
        // `MusicNo` is left alone here, so it still names the music playing when the noted request
        // is carried out.
        f.music_number = number, f.music_option = option, f.music_volume = volume;
        return;
    }
    ForceMusicReplay() = false;
    // Asking again for the running music does not restart it and does not change its volume
    // either. The force mark lifts this for one request.
    if (number != 0 && number == GetNamedVarInt("MusicNo") && !force) return;
    if (number == 0) {
        StopMusic();
        SetNamedVar("MusicNo", 0);
        return;
    }
    // Set before the music window is checked, so the variable holds the number even when nothing
    // can be played.
    SetNamedVar("MusicNo", number);
    StopMusic();
    const char* path = GetDataPathA(g_data_file_table, 2, number);
    const std::string file = path ? path : "";
    if (!MusicWindowExists()) return;
    // From an audio CD the music number is the track to play.
    if (MusicWindowPlaysTracks())
        PlayMusicTrack(option, static_cast<uint32_t>(number));
    else
        PlayMusic(option, file.c_str());
    // The script's percentage scaled by the player's level: 50 with a level of 8000 gives 4000.
    // Computed in 64 bits so that a large volume cannot overflow before the clamp.
    const int64_t level = static_cast<int64_t>(volume) * settings::music_level / 100;
    SendMusicMessage(kMusicVolumeMessage, static_cast<uintptr_t>(std::clamp<int64_t>(level, 0, 10000)), 0);
}

void StopScenarioMusic() {
    if (FastForwardActive())
        FastForward().music_number = 0;
    else
        StopMusic();
    // Cleared during a fast-forward too, so that a later request for the same number is not taken
    // for a repeat.
    SetNamedVar("MusicNo", 0);
}

void FadeMusicVolume(int32_t percent, double seconds) {
    if (FastForwardActive()) {
        // The music the fast-forward starts at its end plays at this volume.
        FastForward().music_volume = percent;
        return;
    }
    const int32_t target = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(percent) * settings::music_level / 100, 0, 10000));
    // Skipping changes the volume at once. The upper limit of 4.0e9 keeps the value within 32
    // unsigned bits.
    const double ms = SkipEffective() ? 0.0 : std::clamp(seconds * 1000.0, 0.0, 4.0e9);
    FadeMusicTo(static_cast<uint32_t>(ms), target);
}

void PlaySceneSound(const char* file, const char* name, int32_t volume, int32_t loop) {
    using namespace scene_commands_local;
    // Leaves before the sound of the same name is stopped, so a call with no file, or with the
    // effect level at 0, changes nothing.
    if (settings::sound_effect_level == 0 || !file || !*file) return;
    const std::string sound_name = name ? name : "";
    if (!sound_name.empty()) StopSceneSound(sound_name.c_str());
    // A negative `loop` lets the name decide: named sounds loop and nameless ones play once. 0
    // never loops, other values do.
    const bool looping = loop < 0 ? !sound_name.empty() : loop != 0;
    if (FastForwardActive() && !looping) return;
    const char* path = GetDataPathA(g_data_file_table, 9, file);
    std::shared_ptr<DSSound> sound;
    if (!path || static_cast<int32_t>(DirectSound::CreateWaveBuffer(path, &sound, 0, 0, 1.0f)) < 0 || !sound)
        return;
    sound->kind = 1;
    sound->percent = volume;
    if (!sound_name.empty()) sound->SetName(sound_name.c_str());
    // Attenuation from -10000 (silent) to 0 (full): with a level of 10000, volume 100 gives 0 and
    // volume 50 gives -5000.
    const int64_t attenuation = static_cast<int64_t>(volume) * settings::sound_effect_level / 100 - 10000;
    sound->SetVolume(static_cast<int32_t>(std::clamp<int64_t>(attenuation, -10000, 0)));
    if (looping) {
        sound->Play(1);
        // Only looping sounds are listed, and the list shares ownership so they can be stopped and
        // restarted. A looping sound without a name can only be stopped by stopping them all.
        State().sounds.push_back({volume, true, sound_name, file, sound});
    } else {
        sound->PlayAndDelete();
    }
}

// A null or empty name ends each listed sound but leaves one-shots playing. A given name also ends
// a one-shot, which is not in the list and is looked up in `DirectSound`.
void StopSceneSound(const char* name) {
    auto& sounds = scene_commands_local::State().sounds;
    const std::string n = name ? name : "";
    for (auto it = sounds.begin(); it != sounds.end();) {
        if (n.empty() || it->name == n) {
            if (it->sound) it->sound->Destroy();
            it = sounds.erase(it);
        } else {
            ++it;
        }
    }
    if (!n.empty())
        if (auto playing = DirectSound::FindSound(n.c_str())) playing->Destroy();
}

// Pausing stops the sounds without destroying them, so the list stays intact and the same objects
// play on.
void PauseSceneSounds(bool paused) {
    for (const auto& s : scene_commands_local::State().sounds) {
        if (!s.loop || !s.sound) continue;
        if (paused)
            s.sound->Stop();
        else
            s.sound->Play(1);
    }
}

void RestartSceneSounds() {
    // Works on a copy, because `StopSceneSound` empties the list and `PlaySceneSound` fills it
    // again during the loop.
    const std::vector<scene_commands_local::scene_sound_t> kept = scene_commands_local::State().sounds;
    StopSceneSound("");
    for (const auto& s : kept)
        if (s.loop) PlaySceneSound(s.file.c_str(), s.name.c_str(), s.volume, 1);
    // Turns on the voice sets that were filled during a fast-forward, which `SetBackgroundVoices`
    // does not enable by itself.
    for (auto& [set, v] : BackVoiceChannels()) v.enabled = !v.candidates.empty();
}

void SetBackgroundVoices(int32_t set, const std::vector<std::pair<std::string, int32_t>>& pairs) {
    // Set 0 means every set in `StopBackgroundVoices`, so it cannot be a set of its own.
    if (set == 0) return;
    BackVoicePlayer& v = BackVoiceChannels()[set];
    v.candidates.clear();
    v.bag.clear();
    for (const auto& pair : pairs)
        if (!pair.first.empty()) v.candidates.push_back(pair);
    if (!FastForwardActive()) v.enabled = !v.candidates.empty();
}

void StopBackgroundVoices(int32_t set) {
    for (auto& [number, channel] : BackVoiceChannels())
        if (set == 0 || number == set) channel.Clear();
}

void ClearBackgroundVoices() {
    for (auto& [number, channel] : BackVoiceChannels()) {
        // Fading voices are released after `Clear`, so those in the list by then go too, and
        // before the map that holds them is emptied.
        channel.Clear();
        for (auto& fading : channel.fading)
            if (fading.first && !fading.first->destroyed()) fading.first->Release();
    }
    BackVoiceChannels().clear();
}

bool PlayMovie(const char*) {
    SetFacePicture(nullptr, false);
    RemoveLayers(nullptr);
    return false;
}

// ---- system flags
// ------------------------------------------------------------------------------------------

int32_t GetSystemFlag(int32_t number) {
    const scene_state_t& s = SceneState();
    switch (number) {
        case 3:
            return s.auto_mode;
        case 4:
            return s.skip_disabled;
        case 7:
            return SceneHooks().quitting && SceneHooks().quitting() ? 1 : 0;
        case 8:
            return s.input_locked;
        case 9:
            return settings::adv_effect_enable;
        case 14:
            return SkipEffective() ? 1 : 0;
        case 15:
            return settings::msg_skip_low_cancel;
        case 22:
            return s.timed_wait_state == -1 ? 1 : 0;
        case 23:
            return s.skip_requested;
        case 16:
            return app::shell_services ? app::shell_services->FrameSkip() & 0xFF : 0;
        case 17:
            return s.message_window_index;
        case 19:
            return s.two_window_mode;
        default:
            return number >= 0 && number < kSystemFlagCount ? s.system_flags[number] : 0;
    }
}

// Returns whether the flag was exactly 1 before. False also comes back for refused numbers (7, 15
// and 22 can only be read) and for 14 and 23. Only the low byte of the value counts: 256 is stored
// as 0.
bool SetSystemFlag(int32_t number, int32_t value) {
    scene_state_t& s = SceneState();
    if (number < 0 || number >= kSystemFlagCount || number == 7 || number == 15 || number == 22) return false;
    const int32_t v = value & 0xFF;
    const bool old_was_one = GetSystemFlag(number) == 1;
    switch (number) {
        case 3:
            s.auto_mode = v;
            break;
        case 4:
            s.skip_disabled = v;
            if (v) {
                s.skip_requested = 0;
                app::skip_mode = 0;
            }
            break;
        case 8:
            s.input_locked = v;
            // Locking input also ends auto mode and skipping; unlocking does not bring them back.
            if (v) {
                s.auto_mode = 0;
                s.skip_requested = 0;
                app::skip_mode = 0;
            }
            break;
        case 9:
            settings::adv_effect_enable = v;
            break;
        case 5:
            if (v && GetBacklog().IsOpen()) GetBacklog().Close();
            s.system_flags[number] = static_cast<uint8_t>(v);
            break;
        case 14:
            // `ToggleSkipMode` flips the state, so it may be called only when the wanted state
            // differs from the present one.
            if ((SkipEffective() ? 1 : 0) != (v ? 1 : 0)) ToggleSkipMode();
            return false;
        case 23:
            if ((s.skip_requested ? 1 : 0) != (v ? 1 : 0)) ToggleSkipMode();
            return false;
        case 17:
            s.message_window_index = v;
            break;
        case 19:
            // The windows are reset only on a real change; setting the same mode again leaves
            // their text alone.
            if (s.two_window_mode != v) {
                for (int i = 0; i < 2; ++i) {
                    Window(i).state = 0;
                    Window(i).line_index = -1;
                    ResetMessageWindow(Window(i));
                }
            }
            s.two_window_mode = v;
            break;
        case 21:
            s.system_flags[number] = static_cast<uint8_t>(v);
            SetRealTimeStepping(v != 0);
            break;
        case 16:
            // The shell's frame skip request: its two halves clear themselves.
            if (app::shell_services) app::shell_services->SetFrameSkip(v, v);
            break;
        default:
            s.system_flags[number] = static_cast<uint8_t>(v);
            break;
    }
    return old_was_one;
}

// Writes the fields directly, without the side effects of `SetSystemFlag`. The skip request and
// the settings behind flags 9 and 15 keep their values.
void ResetSystemFlags() {
    scene_state_t& s = SceneState();
    for (uint8_t& f : s.system_flags) f = 0;
    s.auto_mode = s.skip_disabled = s.input_locked = 0;
    s.message_window_index = 0;
    s.two_window_mode = 0;
}

// ---- log
// ------------------------------------------------------------------------------------------------------

void DebugMessage(const char* text) {
    // Longer text is cut at 32767 bytes before the line end is added. Null logs an empty line.
    std::string line = text ? std::string(text).substr(0, 32767) : std::string();
    line += "\r\n";
    WriteLogText(line.c_str());
}

// ---- fast-forward
// --------------------------------------------------------------------------------------------

fast_forward_t& FastForward() {
    // The record shared by the music commands here and the choice's replay, which reads its
    // answers at `replay_position`.
    static fast_forward_t record;
    return record;
}

bool FastForwardActive() {
    return FastForward().active;
}

double& FastForwardTime() {
    return FastForward().fast_forward_time;
}

void InstallSceneMusicService() {
    // Static, because the interface keeps a plain pointer to it. Calling this again installs the
    // same object.
    static scene_commands_local::scene_music_t service;
    Interface::music_service() = &service;
}

}  // namespace quenlow::scenario
