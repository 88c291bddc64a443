#include "scenario/scene_services.h"

#include <algorithm>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "battle/system/battle_lifecycle.h"
#include "battle/system/script_api.h"
#include "data/game_data.h"
#include "effects/runtime/effect.h"
#include "engine/process.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "engine/script/script_events.h"
#include "engine/script/script_name.h"
#include "graphics/shell_services.h"
#include "olib/log.h"
#include "scenario/choice_menu.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/fast_forward.h"
#include "scenario/layer_script.h"
#include "scenario/layers/layer_commands.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_state.h"
#include "scenario/layers/transition_program.h"
#include "scenario/live2d/live2d_runtime.h"
#include "scenario/live2d/live2d_target.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/process/script_process.h"
#include "scenario/save_resume.h"
#include "scenario/scene_links.h"
#include "scenario/scene_reset.h"
#include "scenario/script_api/effect_test_services.h"
#include "scenario/script_api/online_services.h"
#include "scenario/script_api/script_api.h"
#include "scenario/script_api/script_families.h"
#include "scenario/script_api/title_services.h"
#include "scenario/stand_pictures.h"
#include "scenario/system_script.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/face_picture.h"
#include "scenario/windows/message_box.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"
#include "sound/music_window.h"
#include "sound/volume_settings.h"

namespace scene_services_local {

bool HoldForChoice() {
    return quenlow::scenario::StepChoice();
}

void RestartFromScene() {
    RestartScenario();
}

// Battle and camp voices follow the speaker classes too; the sound cache passes its
// speaker flag, which remembers nothing here.
int32_t SpeakerVolume(const char* name, int32_t) {
    return quenlow::scenario::GetSpeakerVoiceVolume(name, false);
}

void FigureReactions(double step, float x, float y, bool active, bool left_pressed) {
    quenlow::scenario::UpdateL2DReactions(step, {x, y, active, left_pressed});
}

bool PlayReactionVoice(const char* name) {
    return quenlow::scenario::PlayVoice(name, false);
}

}  // namespace scene_services_local

using namespace scene_services_local;

bool saveSnapshotPending = false;
system_flags_t systemFlags;

system_flags_t::reference::operator bool() const {
    return quenlow::scenario::GetSystemFlag(static_cast<int32_t>(n_)) != 0;
}

system_flags_t::reference& system_flags_t::reference::operator=(bool on) {
    quenlow::scenario::SetSystemFlag(static_cast<int32_t>(n_), on ? 1 : 0);
    return *this;
}

// ---- script windows ----------------------------------------------------------------------------

void CMenu::SetDefaultFrame(const char* path) {
    quenlow::scenario::ScriptWindow::SetDefaultFrame(path);
}
void CMenu::UpdateAll(double step) {
    quenlow::scenario::ScriptWindow::UpdateAll(step);
}
void CMenu::DrawAll() {
    quenlow::scenario::ScriptWindow::DrawAll();
}
int CMenu::HandleWindowMessage(void*, uint32_t message, uintptr_t, intptr_t) {
    // The pictures go with the window they were made for.
    constexpr uint32_t kDestroy = 0x0002;
    if (message == kDestroy) quenlow::scenario::ScriptWindow::SetDefaultFrame(nullptr);
    return 0;
}
bool AreAllMenusHidden() {
    return quenlow::scenario::AreAllScriptWindowsHidden();
}

// ---- scene -------------------------------------------------------------------------------------------

void StartScenePlayer() {
    quenlow::scenario::InstallScenePlayer();
    quenlow::scenario::scene_hooks_t& hooks = quenlow::scenario::SceneHooks();
    hooks.hold_script = &HoldForChoice;
    hooks.restart = &RestartFromScene;
    hooks.link_message = &quenlow::scenario::LinkWindowMessage;
    hooks.figure_reactions = &FigureReactions;
    quenlow::scenario::play_reaction_voice = &PlayReactionVoice;
    // The scene's commands reach the scripts through the game's script interface.
    quenlow::battle::add_script_functions(quenlow::scenario::ChoiceScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::SystemScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::LinkScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::LayerScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::VariableScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::SceneScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::StandScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::LookScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::ParticleScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::OnlineScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::TitleScriptFunctions());
    quenlow::battle::add_script_functions(quenlow::scenario::EffectTestScriptFunctions());
    quenlow::scenario::InstallSceneMusicService();
    quenlow::scenario::InstallFastForward();
    quenlow::scenario::RegisterTransitionProgram();
    quenlow::scenario::request_scene_snapshot = [] { saveSnapshotPending = true; };
    quenlow::scenario::voice_output_level = [](const std::string& voice) {
        return quenlow::scenario::VoiceOutputLevel(voice);
    };
    hooks.snapshot_readiness = [] {
        quenlow::scenario::UpdateSnapshotReadiness(quenlow::scenario::TakeSnapshotHold());
    };
    quenlow::sound::set_speaker_volume_lookup(&SpeakerVolume);
    quenlow::battle::install_script_api();
}

bool AdvExecScript(const char* script, const char* label) {
    return quenlow::scenario::AdvExecScript(script, label);
}

void RestartScenario() {
    TeardownGame();
    ResetGameVariables(1, 0);
    AdvExecScript("trial", "restart");
}

void TeardownGame() {
    // The dungeon goes with the game: left on the stack it would show beneath the next
    // game's scenes and keep its party. Its models go back to the script state, so
    // before the engine stops.
    quenlow::battle::btl_release();
    quenlow::scenario::CloseChoice();
    quenlow::scenario::ClearLinks();
    StopAllVoices();
    StopScriptEngine();
    quenlow::scenario::ReleaseScriptProcesses();
    quenlow::scenario::keep_layers_once = false;
    quenlow::scenario::ClearScene(true);
    quenlow::scenario::PendingLayerActions().clear();
    quenlow::scenario::StopSceneSound("");
    StopMusic();
    quenlow::scenario::ClearBackgroundVoices();
    quenlow::scenario::GetBacklog().Reset();
    quenlow::scenario::CloseMessageBoxes();
    // The effect test belongs to the game torn down.
    if (quenlow::scenario::EffectTestServices() && quenlow::scenario::EffectTestServices()->exists())
        quenlow::scenario::EffectTestServices()->release();
    if (auto close = quenlow::scenario::SceneHooks().close_toplevel_menus) close();
    // So does the title: a load chosen from its load screen would leave it frozen
    // beneath the loaded game.
    if (quenlow::scenario::TitleServices()) quenlow::scenario::TitleServices()->release_title();
    // And the credits, when the way back to the title was taken while they rolled.
    if (quenlow::scenario::StaffrollServices()) quenlow::scenario::StaffrollServices()->end_staffroll();
    // Every effect goes with the game, the particle scene too: the opening's falling
    // flakes must not go on falling over the title that follows.
    CEffect::DestroyAll();
    quenlow::scenario::ResetSceneAfterTeardown();
    // A snapshot asked for by the game torn down is not taken for the next one, nor a
    // frame skip it asked for.
    saveSnapshotPending = false;
    if (quenlow::app::shell_services) quenlow::app::shell_services->SetFrameSkip(0, -1);
}

void ToggleSkipMode() {
    quenlow::scenario::ToggleSkipMode();
}
void ToggleAutoMode() {
    quenlow::scenario::ToggleAutoMode();
}
void DumpSceneState() {
    quenlow::scenario::DumpSaveInfo();
}
void TakeSaveSnapshot() {
    saveSnapshotPending = false;
    quenlow::scenario::TakeSaveSnapshot();
}
bool IsSkipModeOn() {
    return quenlow::scenario::SkipEffective();
}
bool IsAutoModeOn() {
    return quenlow::scenario::SceneState().auto_mode != 0;
}

// ---- message window and voices --------------------------------------------------------------------

void ResetGameVariables(int reset_data, int keep_data) {
    StartScriptEngine();
    ClearNamedVariables();
    const quenlow::scenario::system_script_services_t& services = quenlow::scenario::SystemScriptServices();
    if (services.load_memory_variables) services.load_memory_variables();
    if (lua_State* state = GetScriptState()) lua_gc(state, LUA_GCCOLLECT, 0);
    if (reset_data && !keep_data) quenlow::data::game_data_reset();
    const std::vector<ScriptValue> arguments = {ScriptValue::Boolean(reset_data != 0)};
    CallLuaFunction({"initialized", nullptr, 0, &arguments});
    if (lua_State* state = GetScriptState()) lua_gc(state, LUA_GCCOLLECT, 0);
}

void ReadVoiceSettings() {
    quenlow::scenario::LoadVoiceSwitches();
}
void StopAllVoices() {
    quenlow::scenario::StopAllVoices();
}
void PauseLoopingSounds(bool paused) {
    quenlow::scenario::PauseSceneSounds(paused);
}
bool BacklogHasEntries() {
    return !quenlow::scenario::GetBacklog().entries().empty();
}
void OpenBacklog() {
    quenlow::scenario::OpenBacklogIfAllowed();
}

// ---- Live2D --------------------------------------------------------------------------------------------

bool StartLive2D(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    // The figures draw with the fixed-function device through the shared offscreen
    // target; its sprite is made for the scene's view at the first picture.
    quenlow::scenario::live2d_view_record_t& view = quenlow::scenario::Live2DViewRecord();
    view.mode = 2;
    view.rebuild = true;
    return true;
}
void ReleaseLive2D() {
    quenlow::scenario::ResetLive2DTargets();
    quenlow::scenario::ReleaseAllModels();
    quenlow::scenario::FlushReleasedModels(true);
    quenlow::scenario::ReleaseAllLive2DTextures();
    quenlow::scenario::ReleaseFacePictures();
}
