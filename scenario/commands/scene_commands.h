// The scene commands: what the scene's script functions do to the scene. Each acts at
// once on the shared scene state (the message windows, the typed page, the layers,
// the scene's sounds and the music window, the waits); nothing blocks. Time-based
// results show in the "Script" process's next update and draw. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quenlow::scenario {

struct BackVoicePlayer;

// ---- message window ----------------------------------------------------------------------
// The current window's frame and background picture; without `force` nothing happens
// when both are the same already. Both windows rebuild their frames on next use.
void SetMessageFrame(const char* frame, const char* background, bool force);
// Ends the page: its queued lines are laid out, the window shows at once and waits for
// the player, auto mode or skipping; `delay` seconds above 0 advance by themselves.
void EndPage(int32_t number, double delay, bool mark_read);
// Lays one text out on the current page; false when the window's text layers are
// missing (the text and the page are written to the log).
bool AddPageText(const std::string& text);

// ---- save thumbnails ------------------------------------------------------------------------
// Asks for a screen snapshot for the save thumbnails (installed at the scene player's
// start; nothing is asked until then).
inline void (*request_scene_snapshot)() = nullptr;
// A page end, a battle's start or its auto-save: a snapshot is asked for when the
// thumbnail hold (flag 11) is clear or was clear at the last renewal; `remember`
// false leaves the remembered hold as it was (`_clear`).
void RenewThumbnailRequest(bool remember = true);
// The comment the next save thumbnails carry (the last save point's title).
inline std::string save_label;
// Set by the scripts' snapshot command: nothing asks for a snapshot by itself then.
inline bool snapshot_lock = false;
// The thumbnail hold (flag 11) was clear at the last renewal.
bool ThumbnailHoldWasClear();
// Tells the next readiness update to take no snapshot (a wait that clears the
// thumbnail's comment); reading it clears it.
void HoldNextSnapshot();
bool TakeSnapshotHold();

// ---- pictures ----------------------------------------------------------------------------------
// Draws the picture "visual\<picture>" into the current picture layer's texture at
// (x, y); refused at 512 or beyond while "LimitDifferenceCG" is set. A marker file
// "LimitDifferenceCGCheck.dat" in the per-user folder exists only while it loads.
void PatchPicture(const char* picture, int32_t x, int32_t y);

// ---- sprites ------------------------------------------------------------------------------
// A sprite layer (an empty name becomes "sp%04d" with a running number) at a design
// position, its animation started with (loops & 0xFF) × 16 + 8.
void ShowSprite(const char* layer, const char* file, const char* animation, int32_t loops, float x, float y);

// ---- music and sounds --------------------------------------------------------------------
// A number equal to "MusicNo" plays again only with the force mark set; a request
// outside a fast-forward takes the mark.
void PlayMusicNumber(int32_t number, int32_t option, int32_t volume);
// The force mark: a load sets it, since it stops the music "MusicNo" still names.
bool& ForceMusicReplay();
void StopScenarioMusic();
// While fast-forwarding only the percent is kept, for the music started at its end.
void FadeMusicVolume(int32_t percent, double seconds);
void PlaySceneSound(const char* file, const char* name, int32_t volume, int32_t loop);
// An empty name stops every scene sound.
void StopSceneSound(const char* name);
// After a fast-forward: the looping sounds start again and every background voice
// channel with candidates runs.
void RestartSceneSounds();
// While the game is paused the scene's looping sounds are stopped; they loop again
// when it resumes.
void PauseSceneSounds(bool paused);
// A background voice channel's candidates {voice, volume}; it runs while it has any.
void SetBackgroundVoices(int32_t set, const std::vector<std::pair<std::string, int32_t>>& pairs);
// Channel `set` (0: every channel) stops picking voices and fades its voice out.
void StopBackgroundVoices(int32_t set);
// Every channel released at once (the scene's teardown).
void ClearBackgroundVoices();
// Clears the face and every layer; no movie is played: false.
bool PlayMovie(const char* name);

// ---- system flags -----------------------------------------------------------------------------
// Sets flag 0..25 to value & 0xFF; true when the old value was 1. Flags without storage
// (7, 15, 22, above 25) change nothing and give false; 14 and 23 toggle skip mode and
// give false.
bool SetSystemFlag(int32_t number, int32_t value);
int32_t GetSystemFlag(int32_t number);
// Every stored flag back to 0 (the scene-effects setting, flag 9, stays).
void ResetSystemFlags();

// ---- log -------------------------------------------------------------------------------------------
void DebugMessage(const char* text);

// ---- fast-forward ----------------------------------------------------------------------------------
// The replay of a loaded game to its save point, or a skip to the next decision.
struct fast_forward_t {
    bool active = false;
    bool skip_ahead = false;  // stop at the next decision
    bool stop = false;        // a decision was reached: the loop ends after this step
    int32_t target_pages = 0;
    int32_t replay_position = 0;     // next answer of the choice history
    double fast_forward_time = 0.0;  // what the last step's actions and waits would have taken
    // The last music request seen while active (number 0: none).
    int32_t music_number = 0, music_option = 0, music_volume = 0;
};
fast_forward_t& FastForward();
bool FastForwardActive();
double& FastForwardTime();

// ---- music service ------------------------------------------------------------------------------------
// Installs the scene's music operations as the battle screen's music service.
void InstallSceneMusicService();

}  // namespace quenlow::scenario
