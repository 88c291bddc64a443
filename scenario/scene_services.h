// What the application shell uses of the scenario scene player and the message
// window: the script windows, the start-up script, the scene's teardown and restart,
// the message modes, the game variables, voices and the Live2D start.
//
// The "Script" processes and the scene's layers are the scene player's own
// (scenario/process, scenario/layers); the parts that arrive with the message window
// (script windows, backlog, voices, Live2D) have bodies that do nothing yet. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- script windows ----------------------------------------------------------------------
class CMenu {
public:
    // Loads the default window frame of the script windows ("frame.png").
    static void SetDefaultFrame(const char* path);
    static void UpdateAll(double step);
    static void DrawAll();
    // The script windows' hook on the main window's messages; non-zero consumes it.
    static int HandleWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
};
// True when every script window is hidden or none exists.
bool AreAllMenusHidden();

// ---- scene -------------------------------------------------------------------------------------
// Starts the scene player: it answers the script host's frame events with "Script"
// processes from now on. Start-up calls it before the first script runs.
void StartScenePlayer();
// Replaces the current script frame by the script at the label ("trial", "top").
bool AdvExecScript(const char* script, const char* label);
// Tears the scene down and runs the label "restart" of the start-up script.
void RestartScenario();
// Stops music and voices, stops the script engine and clears the scene. The shell
// clears its own skip-draw flag after it.
void TeardownGame();
void ToggleSkipMode();
void ToggleAutoMode();
// Writes the save information and the scene's state to the log (Shift+Print Screen).
void DumpSceneState();
// A save thumbnail is waiting to be taken; TakeSaveSnapshot takes it.
extern bool saveSnapshotPending;
void TakeSaveSnapshot();
// The system flags the scripts set (`_SetSystemFlag`): 0 load allowed, 1 save
// allowed, 2 back to title allowed, 13 screenshot upload allowed, and the scene's own.
// A view of the scene's flags: reading gives whether a flag is non-zero, writing sets
// it through the scene's flag command.
class system_flags_t {
public:
    class reference {
    public:
        reference(size_t n) : n_(n) {}
        operator bool() const;
        reference& operator=(bool on);

    private:
        size_t n_;
    };
    reference operator[](size_t n) { return reference(n); }
    bool operator[](size_t n) const { return static_cast<bool>(reference{n}); }
    system_flags_t& set(size_t n, bool on = true) {
        reference{n} = on;
        return *this;
    }
    system_flags_t& reset(size_t n) { return set(n, false); }
};
extern system_flags_t systemFlags;
// The message window's skip and auto modes.
bool IsSkipModeOn();
bool IsAutoModeOn();

// ---- message window and voices --------------------------------------------------------------
// Clears the game variables (and the game data when asked), starts the script engine
// when needed and calls the script function "initialized".
void ResetGameVariables(int reset_data, int flag);
// The per-character voice settings under the key "voice".
void ReadVoiceSettings();
// Stops and releases every playing voice.
void StopAllVoices();
// Stops or resumes the scene's looping sounds (the activation handling).
void PauseLoopingSounds(bool paused);
bool BacklogHasEntries();
void OpenBacklog();

// ---- Live2D ----------------------------------------------------------------------------------
// The Live2D framework's start with the view over the letterbox and the client area,
// and its release at shut-down. False when it does not start.
bool StartLive2D(int32_t letterbox_left, int32_t letterbox_top, int32_t letterbox_right,
                 int32_t letterbox_bottom, int32_t client_width, int32_t client_height);
void ReleaseLive2D();
