// The system family of the scene's script functions (see system_script.h).
#include "scenario/system_script.h"

#include <strings.h>
#include <tolua++.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <lua.hpp>
#include <string>

#include "battle/stratum/rogue_random.h"
#include "battle/system/battle_services.h"
#include "battle/system/script_api.h"
#include "engine/script/LuaScript.h"
#include "engine/script/script_name.h"
#include "graphics/d3d_texture.h"
#include "graphics/shell_services.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "olib/registry_settings.h"
#include "olib/xorshift.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/speaker_voices.h"
#include "scenario/scene_reset.h"
#include "scenario/scene_services.h"
#include "scenario/windows/message_window.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"

namespace quenlow::scenario {

namespace system_script_local {

using battle::push_script_bool;
using battle::push_script_int;
using battle::script_int;

// The bound is inclusive: slots 0 to 110 give load commands 40200 to 40310 and save commands 40400
// to 40510, two ranges that do not meet.
constexpr int32_t kLastSlot = 110;
constexpr uint32_t kWmClose = 0x0010, kWmCommand = 0x0111, kQuitAtOnce = 0x0400 + 10;

// A null text becomes an empty string, so the callers can test `empty()` or pass `c_str()` on
// without a null check. The result is a copy and does not depend on the Lua stack afterwards.
std::string Text(lua_State* state, int index) {
    const char* text = battle::script_text(state, index);
    return text ? text : "";
}

bool Bool(lua_State* state, int index) {
    return lua_toboolean(state, index) != 0;
}

// Milliseconds of a fade; negative and NaN times fade at once.
uint32_t FadeMilliseconds(double seconds) {
    // The fraction of a millisecond is dropped: 1.2345 seconds gives 1234.
    const double ms = std::trunc(seconds * 1000.0);
    // Comparing NaN with 0.0 is false, so NaN takes the 0 branch. The cap of 4.0e9 stays below
    // 2^32; without it the cast of a larger double to `uint32_t` would be undefined.
    return ms > 0.0 ? static_cast<uint32_t>(std::min(ms, 4.0e9)) : 0u;
}

// The volume formulas multiply in 64 bits, where a large script volume cannot overflow; this
// brings their result back into 32 bits by saturating instead of wrapping.
int32_t ClampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---- sound, voices, registry, random -------------------------------------------------------------

// _fadesound(name, volume, seconds): toward the volume at the sound-effect level.
int FadeSound(lua_State* state) {
    const std::string name = Text(state, 1);
    const std::shared_ptr<DSSound> sound = DirectSound::FindSound(name.c_str());
    if (!sound) return 0;
    const int32_t volume = script_int(state, 2);
    sound->percent = volume;
    // The target is in DirectSound's hundredths of a decibel, where 0 is full volume and -10000
    // silence. Volume 50 at level 8000 gives 50 * 8000 / 100 - 10000 = -6000; volume 0 gives
    // -10000 at every level.
    sound->FadeVolume(ClampToInt(int64_t{volume} * settings::sound_effect_level / 100 - 10000),
                      FadeMilliseconds(lua_tonumber(state, 3)));
    return 0;
}

// _getvoicetime(name): nil or "*" asks for the playing voices' position.
int GetVoiceTime(lua_State* state) {
    const char* name = battle::script_text(state, 1);
    if (name && std::strcmp(name, "*") == 0) name = nullptr;
    lua_pushnumber(state, GetVoiceLength(name));
    return 1;
}

// No speaker class plays its voices only once.
int IsOncePlayVoice(lua_State* state) {
    return push_script_bool(state, true);
}

int GetVoiceVolume(lua_State* state) {
    return push_script_int(state, GetSpeakerVoiceVolume(Text(state, 1).c_str(), true));
}

// _fadevoice(volume, seconds): every playing voice toward the volume at the voice level.
int FadeVoice(lua_State* state) {
    const int32_t volume = script_int(state, 1);
    // The voice level is read once, so every voice in the loop gets the same target: volume 80 at
    // level 10000 gives -2000.
    const int32_t target = ClampToInt(int64_t{volume} * CurrentVoiceLevel() / 100 - 10000);
    const uint32_t ms = FadeMilliseconds(lua_tonumber(state, 2));
    for (const std::shared_ptr<DSSound>& voice : PlayingVoices()) {
        if (!voice) continue;
        voice->percent = volume;
        voice->FadeVolume(target, ms);
    }
    return 0;
}

int GetRegistry(lua_State* state) {
    const std::string name = Text(state, 1);
    // The stored DWORD is read as a signed number, the reverse of the cast in SetRegistry: -1 is
    // written as 0xFFFFFFFF and comes back as -1.
    return push_script_int(state, static_cast<int32_t>(ReadRegistryDword("Main", name.c_str())));
}

// Scripts may keep numbers of their own under "Main", but not the player's consent to
// go online, the update switch or the account.
int SetRegistry(lua_State* state) {
    const std::string name = Text(state, 1);
    for (const char* guarded : {"ConnectNetwork", "AutoUpdate", "UserAccount"}) {
        // Registry value names ignore case, so the comparison must too: "autoupdate" names the
        // same value as "AutoUpdate". A refused write is logged and returns nothing to the script,
        // just as a completed one does.
        if (strcasecmp(name.c_str(), guarded) == 0) {
            WriteLogLine("_setregistry: \"%s\" is not written by scripts", name.c_str());
            return 0;
        }
    }
    WriteRegistryDword(static_cast<uint32_t>(script_int(state, 2)), "Main", name.c_str());
    return 0;
}

int Random(lua_State* state) {
    // The draw starts at 0 because RandomBetween() needs a value that is not negative. It is made
    // before the bounds are compared, so `_random(0, 0)` calls the generator too.
    return push_script_int(state, RandomBetween(script_int(state, 1), script_int(state, 2),
                                                ROGUE::global_uniform_int(0, INT32_MAX)));
}

int FRandom(lua_State* state) {
    const auto a = static_cast<float>(lua_tonumber(state, 1)), b = static_cast<float>(lua_tonumber(state, 2));
    // Equal bounds mean a range from zero, as in RandomBetween(): `_frandom(2, 2)` scales a draw
    // from the unit range by 2, and `_frandom(0, 0)` gives 0. Otherwise the bounds may come in
    // either order. The comparison is made after narrowing to float, so doubles that differ only
    // beyond float precision count as equal.
    const float r = a == b ? random_float_between(floatRange01) * a
                           : random_float_between({std::min(a, b), std::max(a, b)});
    lua_pushnumber(state, static_cast<double>(r));
    return 1;
}

int ClearLot(lua_State*) {
    // The table outlives the script call and SetLot() only appends, so a script that wants a fresh
    // lottery has to clear it first.
    LotTable().clear();
    return 0;
}

int SetLot(lua_State* state) {
    LotTable().push_back({script_int(state, 1), script_int(state, 2)});
    return 0;
}

int TotalLot(lua_State* state) {
    // Pushed as a double and not through `push_script_int`, so a sum above INT32_MAX stays
    // positive.
    lua_pushnumber(state, static_cast<double>(LotTotal(LotTable())));
    return 1;
}

int GetLot(lua_State* state) {
    const std::vector<lot_entry_t>& table = LotTable();
    const uint32_t total = LotTotal(table);
    // A zero sum would make the remainder below divide by zero. A sum with its top bit set, which
    // negative weights can produce, counts as invalid as well and answers -1.
    if (table.empty() || total == 0 || static_cast<int32_t>(total) < 0) return push_script_int(state, -1);
    const auto r = static_cast<uint32_t>(ROGUE::global_uniform_int(0, INT32_MAX));
    // The remainder lies in 0 to total - 1, the range LotValueAt() expects.
    return push_script_int(state, LotValueAt(table, r % total));
}

// ---- labels, save points, curtain, movies, existence -----------------------------------------------

// _branch(index, labels 0 to 15)
int Branch(lua_State* state) {
    const int32_t index = script_int(state, 1);
    // An index out of range is logged, and the script goes on after the call without a jump.
    if (index < 0 || index > 15) {
        WriteLogLine("Branch(%d): error no. (%d)", 16, index);
        return 0;
    }
    // The labels start at argument 2, so index 3 reads argument 5. An empty label means no jump,
    // which lets a script leave a choice without a target.
    const std::string label = Text(state, 2 + index);
    if (!label.empty()) JumpScript(label.c_str());
    return 0;
}

// The label field of the save point's header, as an object scripts can hold.
int SavedLabel(lua_State* state) {
    // tolua pushes the address and makes no copy, so the buffer has to outlive the call. There is
    // one buffer for all calls: an object a script kept from an earlier call shows the newer label
    // after the next one.
    static char label[32] = {};
    const battle::battle_services_t& services = battle::battle_services();
    const std::string current = services.save_point_label ? services.save_point_label() : std::string();
    std::memset(label, 0, sizeof label);
    // At most 31 bytes are copied into the zeroed buffer, so the last byte stays 0 and ends the
    // string; a 40-byte label is cut to its first 31.
    std::memcpy(label, current.data(), std::min(current.size(), sizeof label - 1));
    tolua_pushusertype(state, label, "const");
    return 1;
}

int AbortSavePoint(lua_State*) {
    // Outside a fast-forward this does nothing. During one the page count is raised to the target
    // but never lowered: with a target of 10, a count of 3 becomes 10 and a count of 12 stays.
    if (FastForwardActive())
        SceneState().pages_since_save_point =
            std::max(SceneState().pages_since_save_point, FastForward().target_pages);
    return 0;
}

// _curtain(closed, seconds): only a screen with letterbox bars has a curtain.
int CurtainFn(lua_State* state) {
    if (scene_screen.left > 0 || scene_screen.top > 0) {
        Curtain().closing = Bool(state, 1) ? 1 : 0;
        const double seconds = lua_tonumber(state, 2);
        // A negative time selects the default of half a second; 0 is kept as 0.
        Curtain().wait = seconds < 0.0 ? 0.5 : seconds;
    }
    // From here on the steps run on screens without bars as well: the wait mark goes, the page no
    // longer counts as fully typed, and skipping ends unless the setting keeps it going.
    ShowWaitMark(false);
    SetPageFullyTyped(false);
    if (!settings::msg_skip_low_cancel) {
        SceneState().skip_requested = 0;
        app::skip_mode = 0;
    }
    return 0;
}

int WaitMovie(lua_State* state) {
    return push_script_bool(state, false);
}

int StopMovie(lua_State*) {
    return 0;
}

// _is_exist_label(label, script): an empty script or one starting with "*" is the
// top frame's.
int IsExistLabel(lua_State* state) {
    const std::string label = Text(state, 1), script = Text(state, 2);
    if (!GetScriptEngine()) return push_script_bool(state, false);
    // `script[0]` is read only after the test for an empty string. Passing null as the script asks
    // about the top frame; any other name is first turned into a script path.
    if (script.empty() || script[0] == '*')
        return push_script_bool(state, ScriptHasLabel(nullptr, label.c_str()));
    const std::string path = script::script_path_of(script);
    return push_script_bool(state, ScriptHasLabel(path.c_str(), label.c_str()));
}

// _is_exist(name, kind): 1 a data file, 2 a loaded texture, 3 a picture layer, 4 a
// sprite layer.
int IsExist(lua_State* state) {
    const std::string name = Text(state, 1);
    bool found = false;
    switch (script_int(state, 2)) {
        case 1:
            found = FileExistsA(name.c_str(), nullptr, nullptr) != 0;
            break;
        case 2:
            found = D3DTexture::Find(name.c_str(), true, d3d::Format::Unknown) != nullptr;
            break;
        case 3:
            found = FindLayerPlane(name.c_str()) != nullptr;
            break;
        case 4:
            found = FindLayerSprite(name.c_str()) != nullptr;
            break;
        // An unknown kind answers false and raises no script error.
        default:
            break;
    }
    return push_script_bool(state, found);
}

// A snapshot asked for whatever the thumbnail hold (flag 11) and the scripts' lock say;
// the hold counts as clear from now on. With `take` the snapshot state is brought up
// to date and a snapshot then due is taken at once, still with the two set aside.
void ForceSnapshotRequest(bool take) {
    // Both values are saved before they are cleared, because RenewThumbnailRequest() and the steps
    // under `take` have to run while the two are clear.
    const int32_t hold = GetSystemFlag(11);
    const bool lock = snapshot_lock;
    SetSystemFlag(11, 0);
    snapshot_lock = false;
    RenewThumbnailRequest(true);
    if (take) {
        // The readiness update comes first because it may change `saveSnapshotPending`, which
        // decides whether a snapshot is taken now.
        UpdateSnapshotReadiness(false);
        if (saveSnapshotPending) ::TakeSaveSnapshot();
    }
    // Hold and lock go back to what they were. An early return added above would leave both
    // cleared for the rest of the scene.
    SetSystemFlag(11, hold);
    snapshot_lock = lock;
}

int RequestSnapshotForSave(lua_State* state) {
    if (Bool(state, 1))
        ForceSnapshotRequest(false);
    else
        RenewThumbnailRequest(true);
    return 0;
}

int SnapshotForSave(lua_State* state) {
    // Without the flag nothing new is requested: a snapshot already pending is taken, and
    // otherwise the call has no effect.
    if (Bool(state, 1))
        ForceSnapshotRequest(true);
    else if (saveSnapshotPending)
        ::TakeSaveSnapshot();
    return 0;
}

// ---- screen, version, settings, game ---------------------------------------------------------------

int ClientWidth(lua_State* state) {
    return push_script_int(state, scene_screen.client_width);
}
int ClientHeight(lua_State* state) {
    return push_script_int(state, scene_screen.client_height);
}
int ClientWidthBase(lua_State* state) {
    // A fixed figure, as is the height below; unlike `_ClientWidth` it does not follow the window.
    return push_script_int(state, 1280);
}
int ClientHeightBase(lua_State* state) {
    return push_script_int(state, 720);
}
int VisualWidth(lua_State* state) {
    return push_script_int(state, scene_screen.width());
}
int VisualHeight(lua_State* state) {
    return push_script_int(state, scene_screen.height());
}

int GetVersion(lua_State* state) {
    return push_script_int(state, PackedVersion(GetProductVersion()));
}

int IsEffectSkip(lua_State* state) {
    // One answer covers both reasons to leave an effect out: a skip in progress and effects turned
    // off in the settings.
    return push_script_bool(state, SkipEffective() || !settings::adv_effect_enable);
}

int IsHSceneSkip(lua_State* state) {
    const auto& skip = SystemScriptServices().h_scene_skip;
    // The service is tested before the call because calling an empty `std::function` throws. The
    // other service calls in this family are guarded the same way.
    return push_script_bool(state, skip && skip());
}

int IsFullScreen(lua_State* state) {
    const auto& full = SystemScriptServices().is_full_screen;
    return push_script_bool(state, full && full());
}

// _SetMemory(name): an empty name is the running script's.
int SetMemory(lua_State* state) {
    std::string name = Text(state, 1);
    if (name.empty()) {
        const char* top = GetScriptFrameName(0);
        // GetScriptFrameName() may give null, which must not be assigned to a `std::string`; the
        // service then gets an empty name.
        name = top ? top : "";
    }
    if (SystemScriptServices().set_me_flag) SystemScriptServices().set_me_flag(name.c_str(), 1);
    return 0;
}

int InitVar(lua_State* state) {
    ResetGameVariables(Bool(state, 1) ? 1 : 0, 0);
    return 0;
}

int QuitGame(lua_State* state) {
    // The message is posted, so this call returns and the script step runs on before the window
    // acts on it. A true flag sends the private quit message in place of WM_CLOSE.
    if (app::shell_services)
        app::shell_services->PostMainWindowMessage(Bool(state, 1) ? kQuitAtOnce : kWmClose, 0, 0);
    return 0;
}

int FromStartScript(lua_State*) {
    // This only raises a request; the script step that called it is not interrupted here.
    SceneState().restart_requested = 1;
    return 0;
}

int SaveMenu(lua_State* state) {
    const auto& open = SystemScriptServices().open_save_menu;
    return push_script_bool(state, open && open(Bool(state, 1)));
}

int LoadMenu(lua_State* state) {
    const auto& open = SystemScriptServices().open_load_menu;
    return push_script_bool(state, open && open());
}

int32_t LatestAutoSaveSlot() {
    const auto& latest = SystemScriptServices().latest_auto_save_slot;
    return latest ? latest() : -1;
}

void PostSlotCommand(uint32_t first, int32_t slot, int32_t mode) {
    // The slot and mode travel packed in one word. Without a shell the command is dropped
    // silently.
    if (app::shell_services)
        app::shell_services->PostMainWindowMessage(kWmCommand, SlotCommandWord(first, slot, mode), 0);
}

int SaveGameFile(lua_State* state) {
    // The slot is not checked here: one outside 0 to 110 is still posted, but with command id 0.
    // Slot 3 posts 40403.
    PostSlotCommand(40400, script_int(state, 1), script_int(state, 2));
    return 0;
}

int LoadGameFile(lua_State* state) {
    int32_t slot = script_int(state, 1);
    // Only -1 stands for the latest auto-save here, while `_LoadGameData` accepts every negative
    // slot. If there is no auto-save the slot stays negative and the command goes out with id 0.
    if (slot == -1) slot = LatestAutoSaveSlot();
    PostSlotCommand(40200, slot, script_int(state, 2));
    return 0;
}

// Loading tears the script engine down, the running script with it: the load waits in
// the main window's queue until the script step has returned. The flag is the load's
// notice switch (a posted mode of 0 shows the notices, -1 none).
int LoadGameDataFn(lua_State* state) {
    int32_t slot = script_int(state, 1);
    if (slot < 0) slot = LatestAutoSaveSlot();
    // Unlike `_LoadGameFile`, a slot out of range posts nothing at all, which also covers the case
    // of no auto-save.
    if (slot >= 0 && slot <= kLastSlot) PostSlotCommand(40200, slot, Bool(state, 2) ? 0 : -1);
    return 0;
}

int ChangeScreen(lua_State*) {
    if (SystemScriptServices().toggle_screen) SystemScriptServices().toggle_screen();
    return 0;
}

}  // namespace system_script_local

system_script_services_t& SystemScriptServices() {
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // services start empty, hence the tests before each use.
    static system_script_services_t services;
    return services;
}

int32_t RandomBetween(int32_t a, int32_t b, int32_t r) {
    // Equal bounds mean 0 up to a - 1: a = b = 10 with r = 23 gives 3. Two zeros are answered
    // separately, since the remainder by 0 is undefined.
    if (a == b) return a == 0 ? 0 : r % a;
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    // Both ends are included: 3 and 7 give a span of 5, and r = 13 gives 3 + 13 % 5 = 6. The
    // subtraction is unsigned because hi - lo can exceed the signed range.
    const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    // The span wraps to 0 in one case, INT32_MIN to INT32_MAX, and a remainder by 0 would follow.
    if (span == 0) return lo;
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(r) % span);
}

std::vector<lot_entry_t>& LotTable() {
    static std::vector<lot_entry_t> table;
    return table;
}

uint32_t LotTotal(const std::vector<lot_entry_t>& table) {
    uint32_t total = 0;
    // The sum wraps modulo 2^32, so a negative weight still subtracts: weights 5 and -2 add up to
    // 3.
    for (const lot_entry_t& e : table) total += static_cast<uint32_t>(e.weight);
    return total;
}

// With {10, 1}, {20, 0}, {30, 3} the weight sum is 4: t = 0 gives 10, and t = 1 to 3 give 30. The
// value 20 is never drawn.
int32_t LotValueAt(const std::vector<lot_entry_t>& table, uint32_t t) {
    int64_t running = 0;
    for (const lot_entry_t& e : table) {
        if (e.weight == 0) continue;
        running += e.weight;
        // The comparison is strict so that each entry covers exactly as many values of t as its
        // weight; with >=, t = 1 would still fall to the first entry in the example.
        if (running > int64_t{t}) return e.value;
    }
    return -1;
}

int32_t PackedVersion(const VersionFixedInfo* version) {
    // 256 is also what version 1.0.0 packs to.
    if (!version) return 256;
    const uint32_t major = version->product_version_ms >> 16, minor = version->product_version_ms & 0xFFFFu;
    const uint32_t build = version->product_version_ls >> 16;
    // Version 1.2.3 gives 256 + 23 = 279. Each part is capped so that it stays within its byte:
    // 1.30.0 would add 300 and is held at 256 + 255 = 511.
    return static_cast<int32_t>(std::min(major, 255u) * 256u + std::min(minor * 10u + build, 255u));
}

uint32_t SlotCommandWord(uint32_t first, int32_t slot, int32_t mode) {
    const uint32_t id =
        slot >= 0 && slot <= system_script_local::kLastSlot ? first + static_cast<uint32_t>(slot) : 0u;
    // In a WM_COMMAND word the low half is the command id and the high half the notification code,
    // which carries the mode here. Saving to slot 3 with mode -1 gives 0x7F01 above 40403
    // (0x9DD3), so 0x7F019DD3. The highest id, 40510, still fits in 16 bits.
    const uint32_t high = mode < 0 ? 0x7F01u : mode == 0 ? 0u : 0x7F00u;
    return high << 16 | id;
}

const luaL_Reg* SystemScriptFunctions() {
    using namespace system_script_local;
    // The pair of nulls marks the end for code that walks the table, so new functions go above it.
    // The table is static because its address is handed out.
    static const luaL_Reg functions[] = {{"_fadesound", FadeSound},
                                         {"_getvoicetime", GetVoiceTime},
                                         {"_is_onceplayvoice", IsOncePlayVoice},
                                         {"_getvoicevolume", GetVoiceVolume},
                                         {"_fadevoice", FadeVoice},
                                         {"_getregistry", GetRegistry},
                                         {"_setregistry", SetRegistry},
                                         {"_random", Random},
                                         {"_frandom", FRandom},
                                         {"_clearlot", ClearLot},
                                         {"_setlot", SetLot},
                                         {"_totallot", TotalLot},
                                         {"_getlot", GetLot},
                                         {"_branch", Branch},
                                         {"_saved_label", SavedLabel},
                                         {"_abort_save_point", AbortSavePoint},
                                         {"_curtain", CurtainFn},
                                         {"_waitmovie", WaitMovie},
                                         {"_stopmovie", StopMovie},
                                         {"_is_exist_label", IsExistLabel},
                                         {"_is_exist", IsExist},
                                         {"_request_snapshot_for_save", RequestSnapshotForSave},
                                         {"_snapshot_for_save", SnapshotForSave},
                                         {"_ClientWidth", ClientWidth},
                                         {"_ClientHeight", ClientHeight},
                                         {"_ClientWidthBase", ClientWidthBase},
                                         {"_ClientHeightBase", ClientHeightBase},
                                         {"_VisualWidth", VisualWidth},
                                         {"_VisualHeight", VisualHeight},
                                         {"_GetVersion", GetVersion},
                                         {"_IsEffectSkip", IsEffectSkip},
                                         {"_IsHSceneSkip", IsHSceneSkip},
                                         {"_IsFullScreen", IsFullScreen},
                                         {"_SetMemory", SetMemory},
                                         {"_InitVar", InitVar},
                                         {"_QuitGame", QuitGame},
                                         {"_FromStartScript", FromStartScript},
                                         {"_SaveMenu", SaveMenu},
                                         {"_LoadMenu", LoadMenu},
                                         {"_SaveGameFile", SaveGameFile},
                                         {"_LoadGameFile", LoadGameFile},
                                         {"_LoadGameData", LoadGameDataFn},
                                         {"_ChangeScreen", ChangeScreen},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
