// The scene command functions: the message window's text, name, font, frame and page,
// the scene's colour, layers, sprites, transitions, captures and waits, music, sounds,
// background voices, the system flags and the text timing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <lua.hpp>

#include "battle/system/script_api.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/scene_link.h"
#include "engine/process.h"
#include "engine/script/LuaScript.h"
#include "engine/script/script_name.h"
#include "graphics/d3d_app.h"
#include "graphics/shell_services.h"
#include "olib/log.h"
#include "olib/registry_settings.h"
#include "olib/time_utils.h"
#include "platform/os/text.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/message_page.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/process/script_process.h"
#include "scenario/script_api/script_api.h"
#include "scenario/script_api/title_services.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/face_picture.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/text_variables.h"

namespace quenlow::scenario {

namespace scene_functions_local {

using battle::script_int;

// A string argument; nil is the empty text.
std::string Text(lua_State* state, int index) {
    // Building a std::string from a null pointer is undefined, so the null case is settled before
    // the conversion. The returned string is a copy that callers can keep after the Lua value is
    // gone.
    const char* text = battle::script_text(state, index);
    return text ? text : "";
}

// lua_tonumber gives 0 for a missing argument or one that is no number, so an omitted trailing
// argument reads as 0 in every caller.
double Number(lua_State* state, int index) {
    return lua_tonumber(state, index);
}

// Lua counts only nil and false as false: a script that passes 0 or an empty string gets true
// here, and a missing argument gets false.
bool Bool(lua_State* state, int index) {
    return lua_toboolean(state, index) != 0;
}

// Packs an opaque ARGB value. Each part keeps only its low eight bits and is not clamped: 256
// becomes 0 and -1 becomes 255. Rgb(255, 128, 0) gives 0xFFFF8000.
uint32_t Rgb(int32_t red, int32_t green, int32_t blue) {
    auto byte = [](int32_t v) { return static_cast<uint32_t>(v) & 0xFFu; };
    return 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

// Scene effects off or fast-forwarding: no time passes.
bool NoTime() {
    return !settings::adv_effect_enable || FastForwardActive();
}

// The message windows hidden at once and the wait mark put away.
void HideForWait() {
    // Wait and StrictWait call this before they work out their times, so the windows go away even
    // when the wait turns out to be zero.
    HideMessageWindow(true);
    ShowWaitMark(false);
    SetPageFullyTyped(false);
}

int Include(lua_State* state) {
    const std::string file = Text(state, 1);
    // Without a script state no load is tried, and the script gets false, as it can for a load
    // that fails.
    if (!GetScriptState()) return battle::push_script_bool(state, false);
    const std::string path = script::script_path_of(file);
    return battle::push_script_bool(state, LoadScript(path.c_str()));
}

int TextLine(lua_State* state) {
    CurrentWindow().text_lines.push_back(CutOnCharacter(Text(state, 1), kExpandedTextLimit));
    return battle::push_script_bool(state, true);
}

// _font(scale, weight, italic, underline, strike, face, red, green, blue)
int Font(lua_State* state) {
    MessageWindow& w = CurrentWindow();
    const std::string face = Text(state, 6);
    FontDesc desc = UserMessageFontDesc();
    // The player's own description is kept apart because desc is changed or replaced below, while
    // the quality choice still compares against the player's weight and quality.
    const FontDesc user = desc;
    if (!face.empty()) {
        // The size of the face field is passed as the limit, and BoundedText keeps one byte less,
        // which leaves room for the terminating zero.
        SetFaceName(desc.lf, BoundedText("_font", face.c_str(), sizeof desc.lf.lfFaceName).c_str());
        w.use_default_desc = false;
    } else {
        // An empty face drops the player's description altogether, so weight, quality and the rest
        // start from the default one. This has to happen before the script's values are laid over
        // it.
        desc = DefaultMessageFontDesc();
        w.use_default_desc = true;
    }
    // A negative weight keeps the weight of the description chosen above.
    const int32_t weight = script_int(state, 2);
    if (weight >= 0) desc.lf.lfWeight = weight;
    // The scale is a factor on the base height and the product is truncated: base 25 with scale
    // 1.3 gives 32.5 and so 32.
    desc.lf.lfHeight = static_cast<int32_t>(BaseTextHeight() * Number(state, 1));
    desc.lf.lfItalic = Bool(state, 3) ? 1 : 0;
    desc.lf.lfUnderline = Bool(state, 4) ? 1 : 0;
    desc.lf.lfStrikeOut = Bool(state, 5) ? 1 : 0;
    // The ratio is looked up by face name, so this has to follow the choice of the face above.
    desc.offsetRatio = GetFontAdjust(desc.lf.lfFaceName, true);
    // The whole "or" is the condition. The result is 4 only when the final weight equals the
    // player's and the low two bits of the player's quality are clear: with equal weights, a
    // player's quality of 4 gives 4, while 5 gives 3.
    desc.lf.lfQuality = desc.lf.lfWeight != user.lf.lfWeight || (user.lf.lfQuality & 3) != 0 ? 3 : 4;
    w.text_desc = desc;
    // The window goes on following the player's font setting only while the script asks
    // for the plain default; a size or style of its own keeps the description given.
    const FontDesc standard = DefaultMessageFontDesc();
    // The flag set by the face choice takes part in the test, so a face named by the script never
    // counts as the default, even if every other value matches.
    w.use_default_desc = w.use_default_desc && desc.lf.lfHeight == standard.lf.lfHeight &&
                         desc.lf.lfWeight == standard.lf.lfWeight && desc.lf.lfItalic == standard.lf.lfItalic &&
                         desc.lf.lfUnderline == standard.lf.lfUnderline &&
                         desc.lf.lfStrikeOut == standard.lf.lfStrikeOut;
    w.text_colour = Rgb(script_int(state, 7), script_int(state, 8), script_int(state, 9));
    // The page's next text uses the new font.
    w.font.reset();
    w.ruby_font.reset();
    return 0;
}

int Frame(lua_State* state) {
    SetMessageFrame(Text(state, 1).c_str(), Text(state, 2).c_str(), Bool(state, 3));
    return 0;
}

int Name(lua_State* state) {
    const std::string name = Text(state, 1);
    MessageWindow& w = CurrentWindow();
    // "#12" takes global word 12, and atoi makes "#abc" word 0. A leading "*" clears the name
    // whatever follows it. An empty name reaches the last branch and is stored as empty text.
    if (!name.empty() && name[0] == '#')
        w.speaker_name = GetGlobalWord(std::atoi(name.c_str() + 1));
    else if (!name.empty() && name[0] == '*')
        w.speaker_name.clear();
    else
        w.speaker_name = CutOnCharacter(name, 255);
    // A width kept from the previous name would not fit the new one, so it is set to -1 whichever
    // branch was taken.
    w.name_width = -1;
    // A new speaker takes the face away.
    SetFacePicture(nullptr, false);
    return 0;
}

int Page(lua_State* state) {
    EndPage(script_int(state, 1), Number(state, 2), Bool(state, 3));
    return 0;
}

int SetBgColor(lua_State* state) {
    // The function returns a reference, so this writes the shared colour itself. Clear without a
    // layer name puts it back to opaque black.
    SceneBackgroundColour() = Rgb(script_int(state, 1), script_int(state, 2), script_int(state, 3));
    return 0;
}

// _sprite(file, layer, x, y, animation, loop)
int Sprite(lua_State* state) {
    // The script gives the file first and the layer second, while ShowSprite takes the layer
    // first; keep the crossed indices when changing this call.
    ShowSprite(Text(state, 2).c_str(), Text(state, 1).c_str(), Text(state, 5).c_str(), Bool(state, 6) ? 1 : 0,
               static_cast<float>(Number(state, 3)), static_cast<float>(Number(state, 4)));
    return 0;
}

// _patch(picture, layer, x, y)
int Patch(lua_State* state) {
    // PatchPicture is given no layer name, so the target layer is made current before the call,
    // unlike in the functions that set the current name after their work.
    CurrentLayerName() = ResolveLayerName(Text(state, 2).c_str());
    MarkSeenForTitle(Text(state, 1));
    PatchPicture(Text(state, 1).c_str(), script_int(state, 3), script_int(state, 4));
    return 0;
}

int Rename(lua_State* state) {
    const std::string name = Text(state, 1), renamed = Text(state, 2);
    // When no layer has the name nothing changes, and the current layer name stays as it was too.
    if (SceneLayer* layer = FindLayer(name.c_str())) {
        layer->name = renamed;
        CurrentLayerName() = renamed;
    }
    return 0;
}

int BlockThumbnail(lua_State* state) {
    const std::string name = ResolveLayerName(Text(state, 1).c_str());
    if (SceneLayer* layer = FindLayer(name.c_str())) {
        // The script says whether to block, the field holds the opposite: true stores 0 and false
        // stores 1.
        layer->thumbnail = Bool(state, 2) ? 0 : 1;
        CurrentLayerName() = layer->name;
    }
    return 0;
}

int Priority(lua_State* state) {
    const std::string name = Text(state, 1);
    const int32_t priority = script_int(state, 2);
    if (SceneLayer* layer = FindLayer(name.c_str())) {
        // A negative priority leaves the layer's value alone, yet the layer still becomes the
        // current one, so a script can use the call just to select a layer.
        if (priority >= 0) layer->priority = priority;
        CurrentLayerName() = name;
    }
    return 0;
}

int Trans(lua_State* state) {
    SetLayerTransition(Text(state, 1).c_str(), Text(state, 2).c_str(), static_cast<float>(Number(state, 3)));
    return 0;
}

// _capture(layer, source, priority, scale, hold)
int Capture(lua_State* state) {
    const std::string layer = Text(state, 1), source = Text(state, 2);
    const int32_t priority = script_int(state, 3);
    D3D_SetRenderTarget(nullptr);
    // The scene is drawn before CaptureLayer runs; a picture taken earlier could miss layer
    // changes the script has just made.
    DrawScene(1.0f);
    // Empty names go on as null, and a negative priority becomes 1 while 0 stays 0.
    CaptureLayer(layer.empty() ? nullptr : layer.c_str(), source.empty() ? nullptr : source.c_str(),
                 static_cast<float>(Number(state, 4)), priority < 0 ? 1 : priority);
    CurrentLayerName() = layer.empty() ? "BG" : layer;
    // This reads the current layer name, so it must follow the line above, where an unnamed
    // capture becomes "BG". A hold of zero or less does not touch a periodic capture set up
    // earlier.
    if (const double hold = Number(state, 5); hold > 0.0) PeriodicCapture() = {CurrentLayerName(), hold, 0.0};
    return 0;
}

int Clear(lua_State* state) {
    const std::string name = Text(state, 1);
    RenewThumbnailRequest(false);
    // Only a call without a name resets the background colour; removing one named layer leaves it
    // as it is.
    if (name.empty()) SceneBackgroundColour() = 0xFF000000u;
    RemoveLayers(name.empty() ? nullptr : name.c_str());
    return 0;
}

int Skip(lua_State* state) {
    const double seconds = Number(state, 1);
    // While fast-forwarding nothing is stepped here. The seconds are only added to the shared
    // fast-forward time.
    if (FastForwardActive()) {
        FastForwardTime() += seconds;
        return 0;
    }
    EffectView::Refresh();
    effects::RunEffectLightStep();
    // Only the scene's own effects run ahead, as in the scene's frame.
    const uint32_t saved_mask = EffectRunMask;
    // The mask is a global that other effect updates read as well, so it is narrowed just for this
    // one call and put back right after it.
    EffectRunMask = CEffect::kGroupParticle;
    CEffect::UpdateAll(seconds);
    EffectRunMask = saved_mask;
    // Walks the process stack from its end and updates just one process, the first that passes the
    // test below. With the stack Field, Battle, Script the order is Script, Battle, Field: Script
    // is passed over, Battle is updated and the break leaves Field untouched.
    for (CProcess* p : [] {
             auto stack = ProcessStack();
             std::reverse(stack.begin(), stack.end());
             return stack;
         }()) {
        if (!p->active || p->name == "Script" || p->name == "SystemMenu") continue;
        p->Update(seconds);
        break;
    }
    // The figures' reactions take the skipped time as one step: the pointer stays
    // where it is and no input counts.
    if (const scene_hooks_t& hooks = SceneHooks(); hooks.figure_reactions) {
        // These values stand when there are no shell services, so the reactions then get the
        // pointer at 0, 0.
        float fx = 0.0f, fy = 0.0f;
        bool inside = false;
        if (app::shell_services) app::shell_services->GetClientCursor(&fx, &fy, &inside);
        hooks.figure_reactions(seconds, fx, fy, false, false);
    }
    // The process run ahead may have left its camera on the device; the scene goes on
    // with the transforms the graphics layer keeps.
    if (d3d::Device* device = D3DDevice()) {
        device->SetTransform(d3d::ts::kProjection, g_d3d_app->projection);
        device->SetTransform(d3d::ts::kView, g_d3d_app->view);
        device->SetTransform(d3d::ts::kWorld, g_d3d_app->world);
    }
    // The layers get the same number of seconds as the effects and the process above, which keeps
    // them in step after the skip.
    StepSceneLayers(seconds);
    return 0;
}

// _wait(layer, seconds, clear): a wait of the scene, or what a layer's program holds.
int Wait(lua_State* state) {
    // The script gets 0 for a scene wait or an unknown layer, 1 when the layer's program has no
    // active action left, and 2 while at least one is active.
    const std::string name = Text(state, 1);
    const double seconds = Number(state, 2);
    if (Bool(state, 3)) {
        save_label.clear();
        HoldNextSnapshot();
    }
    HideForWait();
    scene_state_t& s = SceneState();
    if (name.empty()) {
        // SkipEffective is asked first, so skipping gives 1 ms even when no time should pass.
        // Otherwise 1.5 seconds become 1500 ms and a negative time 0. The upper bound of 4.0e9
        // stays below the largest uint32_t, 4294967295, as converting a larger double would be
        // undefined.
        if (SkipEffective())
            s.auto_wait_ms = 1;
        else if (NoTime())
            s.auto_wait_ms = 0;
        else
            s.auto_wait_ms = static_cast<uint32_t>(std::clamp(seconds * 1000.0, 0.0, 4.0e9));
        // Fast-forwarding makes NoTime true, so the wait is 0 or 1 ms by now, and at most 0.001
        // seconds are added here, not the seconds the script asked for.
        if (FastForwardActive()) FastForwardTime() += s.auto_wait_ms / 1000.0;
        return battle::push_script_int(state, 0);
    }
    // Planes are searched first, then sprites, then models, and the first match wins. The pointer
    // refers to the layer's own program and is used only within this call.
    const action_program_t* program = nullptr;
    if (CLayer* plane = FindLayerPlane(name.c_str()))
        program = &plane->program;
    else if (CSprite* sprite = FindLayerSprite(name.c_str()))
        program = &sprite->program;
    else if (CL2DModel* model = FindLayerModel(name.c_str()))
        program = &model->program;
    if (!program) return battle::push_script_int(state, 0);
    const bool pending =
        std::any_of(program->begin(), program->end(), [](const LayerAction& a) { return a.active(); });
    return battle::push_script_int(state, pending ? 2 : 1);
}

int StrictWait(lua_State* state) {
    HideForWait();
    scene_state_t& s = SceneState();
    // The argument is a moment on the program clock, not a duration. At clock 12.0 a call with
    // 14.5 and true stores 14.5 and state 1; when skipping it stores 12.0001 instead.
    double t = NoTime() ? 0.0 : Number(state, 1);
    if (SkipEffective()) t = GetTimeSeconds() + 0.0001;
    // Written as a negated comparison so that NaN ends up as 0 along with zero and negative
    // moments. Fast-forwarding comes last and overrides even the short moment set for skipping.
    if (!(t > 0.0) || FastForwardActive()) t = 0.0;
    s.timed_wait_until = t;
    // Without the second argument the state is 0, though the moment is stored all the same. With
    // it the state is -1 when there is nothing to wait for and 1 when a moment is set.
    s.timed_wait_state = !Bool(state, 2) ? 0 : t == 0.0 ? -1 : 1;
    return 0;
}

int L2DEyes(lua_State* state) {
    L2DReaction r;
    r.layer = ResolveLayerName(Text(state, 2).c_str());
    r.kind = 1;
    // The reaction is appended, so a second call for the same layer adds another entry and does
    // not replace the first.
    L2DReactions().push_back(r);
    return 0;
}

int L2DTouch(lua_State* state) {
    L2DReaction r;
    r.layer = ResolveLayerName(Text(state, 4).c_str());
    r.kind = 2;
    // A limit of 32 keeps at most 31 bytes, and the 64 of the voices at most 63.
    r.area = BoundedText("_l2d_touch", Text(state, 1).c_str(), 32);
    r.motion = BoundedText("_l2d_touch", Text(state, 2).c_str(), 32);
    r.voices = BoundedText("_l2d_touch", Text(state, 3).c_str(), 64);
    L2DReactions().push_back(r);
    return 0;
}

int L2DFree(lua_State* state) {
    L2DReaction r;
    r.layer = ResolveLayerName(Text(state, 4).c_str());
    r.kind = 3;
    // The countdown starts at the full period, both taken from the first argument.
    r.countdown = r.period = Number(state, 1);
    r.motion = BoundedText("_l2d_free", Text(state, 2).c_str(), 32);
    r.voices = BoundedText("_l2d_free", Text(state, 3).c_str(), 80);
    L2DReactions().push_back(r);
    return 0;
}

// ---- music, sounds, voices, movie, flags, log ------------------------------------------------------

int PlayMusicFn(lua_State* state) {
    PlayMusicNumber(script_int(state, 1), script_int(state, 2), script_int(state, 3));
    return 0;
}

int StopMusicFn(lua_State*) {
    StopScenarioMusic();
    return 0;
}

int Volume(lua_State* state) {
    FadeMusicVolume(script_int(state, 1), Number(state, 2));
    return 0;
}

int PlaySound(lua_State* state) {
    PlaySceneSound(Text(state, 1).c_str(), Text(state, 2).c_str(), script_int(state, 3),
                   script_int(state, 4));
    return 0;
}

int StopSound(lua_State* state) {
    StopSceneSound(Text(state, 1).c_str());
    return 0;
}

// _backvoice(set, _, _, then ten pairs of voice and weight)
int BackVoice(lua_State* state) {
    std::vector<std::pair<std::string, int32_t>> pairs;
    // Pair i sits at arguments 4 + 2i and 5 + 2i: the first at 4 and 5, the last at 22 and 23.
    // Arguments 2 and 3 are not read, and ten entries are built whatever the script passes.
    for (int i = 0; i < 10; ++i) pairs.emplace_back(Text(state, 4 + 2 * i), script_int(state, 5 + 2 * i));
    SetBackgroundVoices(script_int(state, 1), pairs);
    return 0;
}

// _playvoice(name, force): the page's backlog entry gets the voice; while skipping
// a forced voice still plays.
int PlayVoiceFn(lua_State* state) {
    const std::string name = Text(state, 1);
    // The backlog entry is made before the fast-forward return below, so lines passed at speed
    // still have their voice in the backlog. System flag 6 turns this off.
    if (!SceneState().system_flags[6]) GetBacklog().AddVoice(name.c_str());
    if (FastForwardActive()) return battle::push_script_bool(state, true);
    WakeBackVoiceChannels();
    // The global skip mode is saved, set to 0 just around PlayVoice for a forced voice, and then
    // restored. Any return added between these lines would have to restore it too.
    const int32_t skipping = app::skip_mode;
    if (Bool(state, 2) && skipping) app::skip_mode = 0;
    const bool played = PlayVoice(name.c_str(), true);
    app::skip_mode = skipping;
    return battle::push_script_bool(state, played);
}

int StopVoiceFn(lua_State*) {
    StopAllVoices();
    // The wake comes after the stop; the other way round, the stop could silence channels just
    // woken.
    WakeBackVoiceChannels();
    return 0;
}

int StopBackVoiceFn(lua_State* state) {
    StopBackgroundVoices(script_int(state, 1));
    return 0;
}

// _RecordLog(text, name, voice, face): a line that was not typed goes into the backlog.
int RecordLogFn(lua_State* state) {
    const std::string voice = Text(state, 3);
    GetBacklog().RecordEntry(Text(state, 1), Text(state, 2), voice.c_str(), Text(state, 4));
    return 0;
}

int PlayMovieFn(lua_State* state) {
    return battle::push_script_bool(state, PlayMovie(Text(state, 1).c_str()));
}

int SetSystemFlagFn(lua_State* state) {
    // Any true Lua value is stored as 1, the value GetSystemFlagFn tests for. As 0 is true in Lua,
    // a script has to pass false or nil to turn a flag off.
    return battle::push_script_bool(state, SetSystemFlag(script_int(state, 1), Bool(state, 2) ? 1 : 0));
}

// Flags 0 and 2 are on after a reset, the settings (9, 10) stay, 22 forgets the cut
// wait; the others go off.
int ResetSystemFlagFn(lua_State* state) {
    const int32_t number = script_int(state, 1);
    if (number == 9 || number == 10) return 0;
    // Flag 22 does not go through SetSystemFlag: the state StrictWait left goes back to 0, while
    // its stored moment remains.
    if (number == 22)
        SceneState().timed_wait_state = 0;
    else
        SetSystemFlag(number, number == 0 || number == 2 ? 1 : 0);
    return 0;
}

// On only when the flag's stored value is exactly 1.
int GetSystemFlagFn(lua_State* state) {
    return battle::push_script_bool(state, GetSystemFlag(script_int(state, 1)) == 1);
}

int DispDebugMsg(lua_State* state) {
    DebugMessage(Text(state, 1).c_str());
    return 0;
}

int SetTextDrawTime(lua_State* state) {
    MessagePage().piece_delay_override = Number(state, 1);
    return 0;
}

// Fewer than one column means the default 28.
int SetTextColumn(lua_State* state) {
    const int32_t columns = script_int(state, 1);
    MessagePage().line_chars = columns < 1 ? 28 : columns;
    return 0;
}

// The program clock in seconds, the moments `_strict_wait` takes.
int GetTimer(lua_State* state) {
    // StrictWait measures against this same clock, so a script waits two seconds by passing
    // GetTimer() + 2.
    lua_pushnumber(state, GetTimeSeconds());
    return 1;
}

// The backlog view lays out 28 columns while it exists.
int GetTextColumn(lua_State* state) {
    // A column count set while the view exists is still stored, and is reported once the view is
    // gone.
    return battle::push_script_int(state, GetBacklog().view() ? 28 : MessagePage().line_chars);
}

}  // namespace scene_functions_local

// One list for the whole program, made on the first call and handed out by reference. An append
// may move the elements, so no pointer or reference to one may be kept across it.
std::vector<L2DReaction>& L2DReactions() {
    static std::vector<L2DReaction> reactions;
    return reactions;
}

// The field size includes the terminating zero: for 32, a text of 31 bytes passes unchanged and
// one of 32 is cut to 31 or fewer. Null gives empty text, and the function name serves only the
// log line.
std::string BoundedText(const char* function, const char* text, size_t field) {
    const std::string t = text ? text : "";
    // A field of 0 means no limit. Returning here also keeps field - 1 below from wrapping round
    // to a huge number.
    if (field == 0 || t.size() < field) return t;
    WriteLogLine("%s: text cut to %u bytes: %s", function, static_cast<unsigned>(field - 1), t.c_str());
    return CutOnCharacter(t, field - 1);
}

const luaL_Reg* SceneScriptFunctions() {
    using namespace scene_functions_local;
    // The names are what scripts call, so changing one breaks the scripts that use it. The table
    // is static because the caller gets a pointer to it, and new entries go before the null pair
    // that marks its end.
    static const luaL_Reg functions[] = {{"_include", Include},
                                         {"_text", TextLine},
                                         {"_font", Font},
                                         {"_frame", Frame},
                                         {"_name", Name},
                                         {"_page", Page},
                                         {"_setbgcolor", SetBgColor},
                                         {"_sprite", Sprite},
                                         {"_patch", Patch},
                                         {"_rename", Rename},
                                         {"_block_thumbnail", BlockThumbnail},
                                         {"_priority", Priority},
                                         {"_trans", Trans},
                                         {"_capture", Capture},
                                         {"_clear", Clear},
                                         {"_skip", Skip},
                                         {"_wait", Wait},
                                         {"_strict_wait", StrictWait},
                                         {"_l2d_eyes", L2DEyes},
                                         {"_l2d_touch", L2DTouch},
                                         {"_l2d_free", L2DFree},
                                         {"_playmusic", PlayMusicFn},
                                         {"_stopmusic", StopMusicFn},
                                         {"_volume", Volume},
                                         {"_playsound", PlaySound},
                                         {"_stopsound", StopSound},
                                         {"_backvoice", BackVoice},
                                         {"_playvoice", PlayVoiceFn},
                                         {"_stopvoice", StopVoiceFn},
                                         {"_stopbackvoice", StopBackVoiceFn},
                                         {"_RecordLog", RecordLogFn},
                                         {"_playmovie", PlayMovieFn},
                                         {"_SetSystemFlag", SetSystemFlagFn},
                                         {"_ResetSystemFlag", ResetSystemFlagFn},
                                         {"_GetSystemFlag", GetSystemFlagFn},
                                         {"_DispDebugMsg", DispDebugMsg},
                                         {"_SetTextDrawTime", SetTextDrawTime},
                                         {"_SetTextColumn", SetTextColumn},
                                         {"_GetTextColumn", GetTextColumn},
                                         {"GetTimer", GetTimer},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
