/*
 * Drives the scene script in a tight loop, either to replay a loaded game's pages or to reach the
 * next decision. Each loop opens the shared record with Begin, calls FastStep until a stop mark, a
 * page target or the step cap ends it, and closes with Finish. Progress is read from the scene
 * state's page counter, which the loops compare but do not advance themselves. The sound device
 * stays muted until Finish has restarted music and looping sounds. InstallFastForward ties the two
 * loops to the save code and the window buttons.
 */
#include "scenario/fast_forward.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/process.h"
#include "engine/script/LuaScript.h"
#include "engine/script/scene_command.h"
#include "olib/log.h"
#include "scenario/choice_menu.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/process/script_process.h"
#include "scenario/save_resume.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"
#include "scenario/windows/window_buttons.h"
#include "sound/direct_sound.h"

namespace quenlow::scenario {

namespace fast_forward_local {

// Silences the sound device for its lifetime: the volume comes back on every way out.
class silence_t {
public:
    // The old volume is read before the body mutes the device; -10000 is DirectSound's lowest
    // volume, -100 dB.
    silence_t() : saved_(DirectSound::GetMasterVolume()) { DirectSound::SetMasterVolume(-10000); }
    ~silence_t() { DirectSound::SetMasterVolume(saved_); }
    // A copy would put the volume back a second time, possibly while another silence still runs.
    silence_t(const silence_t&) = delete;
    silence_t& operator=(const silence_t&) = delete;

private:
    int32_t saved_;
};

void Begin(bool skip_ahead, int32_t target) {
    fast_forward_t& f = FastForward();
    // Finish leaves the stop mark and the music request in the record, so both are wiped here; an
    // old stop mark would keep SkipAhead's loop from running at all.
    f = fast_forward_t{};
    f.active = true;
    f.skip_ahead = skip_ahead;
    f.target_pages = target;
    save_resume().fast_forwarding = true;
}

// The ends of a restore and a skip: the music asked for last, and the looping sounds.
void Finish() {
    fast_forward_t& f = FastForward();
    // Cleared ahead of the music call below, so that call is made with the fast-forward already
    // over.
    f.active = false;
    f.target_pages = 0;
    save_resume().fast_forwarding = false;
    if (f.music_number != 0)
        PlayMusicNumber(f.music_number, f.music_option, f.music_volume);
    else
        StopScenarioMusic();
    RestartSceneSounds();
}

// FastStep sets the index of a dismissed page to -1, so such a window counts as empty until new
// lines are queued or laid out.
bool WindowHasText() {
    const MessageWindow& w = CurrentWindow();
    return w.line_index > 0 || !w.text_lines.empty();
}

bool ScriptAlive() {
    return ProcessStack().size() > 0 && ProcessStack().back()->name == "Script";
}

bool SaveOrLoadScreenOpen() {
    const system_menu_link_t& link = SystemMenuLink();
    return link.save_load_menu_open && link.save_load_menu_open();
}

}  // namespace fast_forward_local

using namespace fast_forward_local;

// Dismisses the page the last step left waiting, runs the script once, then moves the layers on by
// the time that step would have taken.
void FastStep() {
    scene_state_t& s = SceneState();
    if (s.page_wait && CurrentWindow().state != 0) {
        s.page_wait = 0;
        s.auto_wait_ms = 0;
        s.timed_wait_until = 0.0;
        if (s.timed_wait_state == 1) s.timed_wait_state = -1;
        // With two windows only the other window's index is reset; a single window resets its own
        // and is hidden.
        if (s.two_window_mode) {
            Window(1 - CurrentWindowIndex()).line_index = -1;
        } else {
            CurrentWindow().line_index = -1;
            HideMessageWindow(true);
        }
        if (settings::voice_skip) StopAllVoices();
    }
    s.auto_mode = 0;
    s.skip_requested = 0;
    s.wheel_accumulator = 0;
    // Zeroed before the script runs, since what is added during the run is the measure for the
    // layer steps below.
    FastForward().fast_forward_time = 0.0;
    // Every layer action the step makes adds its duration, unless flag 20 says not.
    script::g_scene_command_total = 0.0;
    const scene_hooks_t& hooks = SceneHooks();
    if (hooks.run_script && !hooks.run_script()) FastForward().stop = true;  // the script ended
    if (!GetSystemFlag(20)) FastForward().fast_forward_time += script::g_scene_command_total;
    // One step more than the whole tenths: 0.25 s gives 2, so three steps of 0.1 s run, and a time
    // of 0 still gives one. NaN fails the test below, and the limit of 10000 is applied before the
    // cast so that a huge time cannot overflow it.
    const double n = std::trunc(FastForward().fast_forward_time / 0.1);
    if (n >= 0.0)
        for (int32_t i = 0; i <= static_cast<int32_t>(std::min(n, 10000.0)); ++i) StepSceneLayers(0.1);
}

bool RestoreSceneAfterLoad() {
    scene_state_t& s = SceneState();
    if (!SceneHooks().run_script) return false;
    // Nothing to replay: sound, music and the record are left as they are.
    if (s.pages_since_save_point == 0) return true;
    {
        const silence_t silence;
        const int32_t target = s.pages_since_save_point;
        // The counter brings in the target and is then counted up again from 0 during the replay.
        s.pages_since_save_point = 0;
        Begin(false, target);
        int32_t quiet_steps = 0, last_pages = 0;
        do {
            FastStep();
            if (WindowHasText()) {
                if (s.pages_since_save_point < target) {
                    // Pages before the last are committed with flag 6 forced to 1, then the
                    // script's own value returns; the last page is committed under that value and
                    // its window shown.
                    const int32_t kept = GetSystemFlag(6);
                    SetSystemFlag(6, 1);
                    GetBacklog().Commit();
                    SetSystemFlag(6, kept);
                } else {
                    GetBacklog().Commit();
                    ShowMessageWindowNow();
                }
            }
            if (s.pages_since_save_point != last_pages) {
                last_pages = s.pages_since_save_point;
                // The cap limits the steps between two pages, not the whole replay.
                quiet_steps = 0;
            } else if (++quiet_steps >= kFastForwardStepCap) {
                WriteLogLine("[Scene] replay stopped: no page in %d steps", kFastForwardStepCap);
                break;
            }
        } while (!FastForward().stop && s.pages_since_save_point < target);
        Finish();
    }
    // Also true when the replay gave up or a decision stopped it early.
    return true;
}

bool SkipAhead() {
    scene_state_t& s = SceneState();
    if (!ScriptAlive() || s.system_menu_open || SaveOrLoadScreenOpen() || s.input_locked ||
        GetSystemFlag(12) || GetBacklog().IsOpen() || !AreAllScriptWindowsHidden() || ChoiceActive() ||
        s.links_active || !SceneHooks().run_script)
        return false;
    const silence_t silence;
    Begin(true, 0);
    // Unlike the replay, the page counter runs on from its current value, so the comparison starts
    // there.
    int32_t quiet_steps = 0, last_pages = s.pages_since_save_point;
    while (!FastForward().stop) {
        FastStep();
        if (WindowHasText()) GetBacklog().Commit();
        if (s.pages_since_save_point != last_pages) {
            last_pages = s.pages_since_save_point;
            quiet_steps = 0;
        } else if (++quiet_steps >= kFastForwardStepCap) {
            WriteLogLine("[Scene] skip stopped: no page in %d steps", kFastForwardStepCap);
            break;
        }
    }
    Finish();
    return true;
}

void DumpSaveInfo() {
    const char* const kDashes = "--------------------------------------------";
    // Without the save code's function an empty header is written.
    const save_info_t info = current_save_info ? current_save_info() : save_info_t{};
    WriteLogLine("%s", "");
    WriteLogLine("AutoSave   : %s", info.auto_save_name.c_str());
    WriteLogLine("%s", kDashes);
    WriteLogLine("size       : %u", info.size);
    WriteLogLine("version    : %u", info.version);
    WriteLogLine("ProductVer : %u.%u.%u", 0u, 0u, info.product_version);
    WriteLogLine("ProductName: %s", info.product_name.c_str());
    WriteLogLine("filename   : %s", info.file_name.c_str());
    WriteLogLine("label      : %s", info.label.c_str());
    WriteLogLine("%s", "");
    int32_t frames = 0;
    while (GetScriptFrameName(frames)) ++frames;
    const std::vector<CProcess*>& stack = ProcessStack();
    WriteLogLine("ProcessStack: %d", static_cast<int>(stack.size()));
    WriteLogLine("ScriptStack: %d", static_cast<int>(frames));
    WriteLogLine("%s", kDashes);
    std::string indent;
    int32_t scripts = 0;
    // From the top of the stack downwards, two more spaces for each level. Script frames are
    // matched in the same order: the topmost "Script" process gets frame 0, the next one frame 1,
    // whatever processes lie between them.
    for (auto at = stack.rbegin(); at != stack.rend(); ++at, indent += "  ") {
        const std::string& name = (*at)->name;
        if (name != "Script") {
            WriteLogLine("%s|- %s", indent.c_str(), name.c_str());
            continue;
        }
        const char* file = GetScriptFrameName(scripts);
        const char* label = GetScriptFrameLabel(scripts);
        ++scripts;
        WriteLogLine("%s|- %s \"%s\" [%s]", indent.c_str(), name.c_str(), file ? file : "",
                     label ? label : "");
    }
    WriteLogLine("%s", "");
    WriteLogLine("ScreenInfo");
    WriteLogLine("%s", kDashes);
    GetBacklog().Dump();
    if (const ScriptWindow* window = ScriptWindow::Active()) {
        WriteLogLine("<select>");
        for (const CMenuEntry& entry : window->entries) WriteLogLine("%s", entry.text.c_str());
    }
    WriteLogLine("%s", "");
}

void InstallFastForward() {
    start_fast_forward = [] {
        save_resume_t& resume = save_resume();
        // RestoreSceneAfterLoad takes its target from this counter, so the counter and the answers
        // must be filled in before the call.
        SceneState().pages_since_save_point = static_cast<int32_t>(resume.step_count);
        auto& history = ChoiceHistory();
        history.clear();
        for (const replay_record_t& r : resume.replay_list) history.push_back(ReplayAnswer(r));
        RestoreSceneAfterLoad();
    };
    skip_ahead_command = &SkipAhead;
}

}  // namespace quenlow::scenario
