#include "scenario/scene_services.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/system/script_api.h"
#include "engine/process.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "engine/script/script_events.h"
#include "engine/script/script_name.h"
#include "olib/log.h"
#include "scenario/choice_menu.h"
#include "scenario/save_resume.h"

namespace {

// The process of one script frame: each frame it advances the frame stack.
class CScriptProcess : public CProcess {
public:
    CScriptProcess() : CProcess("Script") {}
    int32_t Update(double) override {
        // While a choice is open the script waits for the answer.
        if (!quenlow::scenario::StepChoice()) RunScript();
        return 1;
    }
};

class scene_player_t : public quenlow::script::scene_player_i {
public:
    void create_script_process() override { processes_.push_back(std::make_unique<CScriptProcess>()); }
    void release_process(CProcess* process) override {
        auto it =
            std::find_if(processes_.begin(), processes_.end(),
                         [process](const std::unique_ptr<CScriptProcess>& p) { return p.get() == process; });
        if (it != processes_.end()) processes_.erase(it);
    }
    bool call_script(const char* path, const char* label) override {
        return PushScriptFrame(path, label, ": CallScript:");
    }
    void clear_auto_mode() override {}
    void toggle_skip_mode() override {}

    void clear() { processes_.clear(); }

private:
    std::vector<std::unique_ptr<CScriptProcess>> processes_;
};

scene_player_t& ScenePlayer() {
    static scene_player_t player;
    return player;
}

}  // namespace

bool saveSnapshotPending = false;
std::bitset<32> systemFlags;

// ---- script windows ----------------------------------------------------------------------------

void CMenu::SetDefaultFrame(const char*) {}
void CMenu::UpdateAll(double) {}
void CMenu::DrawAll() {}
int CMenu::HandleWindowMessage(void*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}
bool AreAllMenusHidden() {
    return true;
}

// ---- scene -------------------------------------------------------------------------------------------

void StartScenePlayer() {
    quenlow::script::scene_player = &ScenePlayer();
    // The scene's commands reach the scripts through the game's script interface.
    quenlow::battle::add_script_functions(quenlow::scenario::ChoiceScriptFunctions());
    quenlow::battle::install_script_api();
}

bool AdvExecScript(const char* script, const char* label) {
    const std::string path = quenlow::script::script_path_of(script ? script : "");
    return ExecScript(path.c_str(), label);
}

void RestartScenario() {
    TeardownGame();
    ResetGameVariables(1, 0);
    AdvExecScript("trial", "restart");
}

void TeardownGame() {
    quenlow::scenario::CloseChoice();
    StopAllVoices();
    StopScriptEngine();
    ScenePlayer().clear();
}

void ToggleSkipMode() {}
void ToggleAutoMode() {}
void DumpSceneState() {
    WriteLogLine("[Scene] processes: %d", static_cast<int>(ProcessStack().size()));
}
void TakeSaveSnapshot() {
    saveSnapshotPending = false;
    // The auto-save slots waiting for a picture get the latest snapshot.
    auto& resume = quenlow::scenario::save_resume();
    const auto& write = quenlow::scenario::write_slot_thumbnail;
    for (int32_t slot : resume.pending_thumbnails)
        if (write) write(slot, resume.snapshot.get(), resume.snapshot_flag, resume.snapshot_caption);
    resume.pending_thumbnails.clear();
}
bool IsSkipModeOn() {
    return false;
}
bool IsAutoModeOn() {
    return false;
}

// ---- message window and voices --------------------------------------------------------------------

void ResetGameVariables(int, int) {
    StartScriptEngine();
    ClearNamedVariables();
    CallLuaFunction({"initialized", nullptr, 0, nullptr});
}

void ReadVoiceSettings() {}
void StopAllVoices() {}
void PauseLoopingSounds(bool) {}
bool BacklogHasEntries() {
    return false;
}
void OpenBacklog() {}

// ---- Live2D --------------------------------------------------------------------------------------------

bool StartLive2D(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return false;
}
void ReleaseLive2D() {}
