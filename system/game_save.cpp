/*
 * Builds, writes and loads saved games. BuildGameSave fills an in-memory image with a header, the
 * script variables and the game document; SaveGameData adds the resume record and writes the image
 * to a slot. LoadGameData goes the other way: it tears the game down, restores both parts and
 * starts the saved script at its label. Building and writing are separate, so a save asked for by
 * command stores the image as it was last built. The images, the slot table and the save state are
 * shared between these calls.
 */
#include "system/game_save.h"

#include <cstring>
#include <map>

#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_services.h"
#include "battle/system/script_api.h"
#include "data/game_data.h"
#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "engine/script/script_name.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "olib/module_info.h"
#include "olib/text_convert.h"
#include "olib/time_utils.h"
#include "platform/os/clock.h"
#include "platform/window/messages.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/save_resume.h"
#include "scenario/scene_reset.h"
#include "scenario/scene_services.h"
#include "scenario/script_api/script_api.h"
#include "sound/music_window.h"
#include "system/save_bytes.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"
#include "system/save_thumbnails.h"
#include "system/slot_copy.h"

namespace quenlow::system {

namespace game_save_local {

namespace pw = platform::window;

constexpr const char* kProductId = "ostralim_20";
// The head is three 32-bit fields: the constant 1, the step count and the number of replay entries
// that follow.
constexpr size_t kResumeHead = 12;
constexpr size_t kReplayRecordSize = 8;

// Takes the new title, the slot number counted from 1 and the title being replaced, in that order.
constexpr const char* kOverwriteQuestion =
    "   『%s』を\r\n%03d『%s』に\r\n上書き保存します。よろしいですか？";
constexpr const char* kConfirmTitle = "確認";
constexpr const char* kSavedText = "ゲームデータを保存しました。";
constexpr const char* kNoticeTitle = "お知らせ";
constexpr const char* kSaveFailedText =
    "ゲームデータの保存に失敗しました。\r\n "
    "\r\nセーブが出来ない原因としてセキュリティソフトの影響が考えられます"
    "。\r\nお手数ですが、一時的に機能を停止するか除外指定してみてください。\r\n詳しくはお使いのセキュリティソ"
    "フ"
    "トのマニュアルをご覧ください。";
constexpr const char* kWarningTitle = "警告！";

// Without a message box from the shell the answer is OK, so an overwrite question then counts as
// accepted.
int ShowBox(const std::string& text, const char* title, uint32_t style) {
    const auto& box = SaveShell().message_box;
    return box ? box(text, title, style) : pw::kIdOk;
}

void PlaySystemSound(const char* name) {
    if (SaveShell().play_system_sound) SaveShell().play_system_sound(name);
}

std::string Utf8(const std::string& shift_jis) {
    return ToMultiByte(ToWide(shift_jis, CP_THREAD_ACP), CP_UTF8);
}

// The command ids of slots 0 to 110 from a first id.
std::map<uint32_t, int32_t> BuildSlotCommandMap(uint32_t first) {
    std::map<uint32_t, int32_t> map;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) map.emplace(first + static_cast<uint32_t>(slot), slot);
    return map;
}
const std::map<uint32_t, int32_t>& SaveCommands() {
    static const std::map<uint32_t, int32_t> map = BuildSlotCommandMap(kSaveCommandFirst);
    return map;
}
const std::map<uint32_t, int32_t>& LoadCommands() {
    static const std::map<uint32_t, int32_t> map = BuildSlotCommandMap(kLoadCommandFirst);
    return map;
}
// Returns -1 for a command outside the map, which saving and loading both reject.
int32_t SlotOf(const std::map<uint32_t, int32_t>& commands, uint32_t command) {
    const auto it = commands.find(command);
    return it != commands.end() ? it->second : -1;
}

// All slots but the interrupt slot share one image, so loading any of them also replaces what the
// next normal save would write.
SaveImage& ImageOfSlot(int32_t slot) {
    return slot == kInterruptSlot ? InterruptSaveImage() : NormalSaveImage();
}

uint32_t ProgramVersion() {
    const VersionFixedInfo* version = GetProductVersion();
    if (version == nullptr) return 0;
    const uint32_t major = version->product_version_ms >> 16, minor = version->product_version_ms & 0xFFFF;
    const uint32_t third = version->product_version_ls >> 16;
    // Version 1.2.3 packs to 0x01020003; 0 stands for no version information.
    return (major & 0xFF) << 24 | (minor & 0xFF) << 16 | (third & 0xFFFF);
}

// Which file a failed save left as it was, and the system's reason.
void LogUnwrittenFile(const std::wstring& path, const std::string& reason) {
    const std::string shown = LoggedPath(ToMultiByte(path.c_str(), -1, CP_ACP).c_str());
    WriteLogLine("%s:%s: error. \"%s\": %s", "saveload", "SaveGameData", shown.c_str(), reason.c_str());
}

const char* SlotKind(int32_t slot) {
    return slot < kFirstAutoSlot ? "Normal" : slot < kInterruptSlot ? "Auto" : "Interrupt";
}

// The variables chunk as part 0 of an emptied body.
bool RebuildVariables(SaveImage& image) {
    // The variables must come first: a refresh in BuildGameSave cuts the body back to the length
    // of part 0 and keeps only that.
    image.body.clear();
    image.body.reserve(2048);
    image.parts.assign(1, SavePart{});
    if (!WriteVariableChunk(image.body, NamedVariables())) return false;
    image.parts[0].length = static_cast<uint32_t>(image.body.size());
    return true;
}

// The saved-game document as the next part of the body.
bool AppendGameDocument(SaveImage& image) {
    // The start is taken before writing and the length measured after it: behind 300 bytes of
    // variables, a 500-byte document gets start 300 and length 500.
    SavePart part{static_cast<uint32_t>(image.body.size()), 0};
    image.parts.push_back(part);
    if (!data::game_data_write(image.body)) return false;
    image.parts.back().length = static_cast<uint32_t>(image.body.size()) - part.start;
    return true;
}

std::vector<uint8_t> ResumeRecord() {
    const scenario::save_resume_t& resume = scenario::save_resume();
    std::vector<uint8_t> record;
    AppendLe32(record, 1);
    // The step count is stored only for a save point without a label and with flag 11 clear;
    // otherwise it is 0. The replay list is stored in either case.
    AppendLe32(record, resume.unlabeled_save_point && !systemFlags[11] ? scenario::ResumeStepCount() : 0);
    AppendLe32(record, static_cast<uint32_t>(resume.replay_list.size()));
    for (const scenario::replay_record_t& entry : resume.replay_list)
        record.insert(record.end(), entry.begin(), entry.end());
    return record;
}

// The resume record of a loaded image back into the scene; a record shorter than
// its count of entries says is dropped.
void RestoreResume(const SaveImage& image) {
    const std::vector<uint8_t>& record = image.resume;
    if (image.header.version < 2 || record.size() < kResumeHead) return;
    const uint32_t count = ReadLe32(record.data() + 8);
    // Dividing the space instead of multiplying the count keeps a huge count from overflowing. A
    // 28-byte record has room for (28 - 12) / 8 = 2 entries, so a count of 3 is dropped before
    // anything in the scene changes.
    if ((record.size() - kResumeHead) / kReplayRecordSize < count) return;
    scenario::save_resume_t& resume = scenario::save_resume();
    resume.step_count = ReadLe32(record.data() + 4);
    resume.replay_list.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(resume.replay_list[i].data(), record.data() + kResumeHead + i * kReplayRecordSize,
                    kReplayRecordSize);
    // Started last, when the step count and the replay list are both in place.
    if (scenario::start_fast_forward) scenario::start_fast_forward();
}

// A script name from a save is only looked up when it is a plain name: NUL-ended
// within its field, no folder separator, drive colon or ".." part.
bool PlainScriptName(const SaveHeader& header) {
    const size_t length = strnlen(header.script, sizeof header.script);
    // A length equal to the field size means that no NUL was found, so the name is refused like an
    // empty one.
    if (length == 0 || length == sizeof header.script) return false;
    const std::string name(header.script, length);
    for (size_t at = 0; at < name.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(name[at]);
        // The second byte of a Shift-JIS character can equal a backslash; skipping it with its
        // lead byte keeps such names valid.
        if (script::is_lead_byte(c) && at + 1 < name.size()) {
            ++at;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') return false;
    }
    // Two dots in a row are refused anywhere, so "a..b" fails as well.
    return name.find("..") == std::string::npos;
}

// Brings the slot table in line with a file just written, without a new scan. The time set here is
// what FindLatestAutoSave compares, and `present` is what makes a later save ask before
// overwriting.
void UpdateSlotRecord(int32_t slot, const SaveImage& image) {
    SaveSlotRecord* record = SlotRecord(slot);
    if (record == nullptr) return;
    record->header.mark = image.header.mark;
    record->header.program_version = image.header.program_version;
    std::memcpy(record->header.product, image.header.product, sizeof record->header.product);
    std::memcpy(record->header.title, image.header.title, sizeof record->header.title);
    std::memcpy(record->header.script, image.header.script, sizeof record->header.script);
    std::memcpy(record->header.label, image.header.label, sizeof record->header.label);
    record->time = platform::os::CurrentFileTime();
    record->present = 1;
}

// A script without "load_init" needs nothing after a load; calling it would count as
// a script error, which stops the scripts.
bool ScriptFunctionDefined(const char* name) {
    lua_State* L = GetScriptState();
    if (GetScriptEngine() == nullptr || L == nullptr) return false;
    lua_getglobal(L, name);
    const bool defined = lua_isfunction(L, -1);
    // The looked-up value is popped whatever its type, so the script stack keeps its height.
    lua_pop(L, 1);
    return defined;
}

int ScriptFrameCount() {
    int count = 0;
    while (GetScriptFrameName(count) != nullptr) ++count;
    return count;
}

// `_save`(title, label, write): the scripts' save point.
int SaveScript(lua_State* L) {
    scenario::save_resume_t& resume = scenario::save_resume();
    // Save points met while fast-forwarding leave the resume record, the label and the image
    // alone.
    if (resume.fast_forwarding) return 0;
    // Only a save from the outermost script frame counts; a nested one is logged and skipped, and
    // the script goes on.
    if (const int frames = ScriptFrameCount(); frames >= 2) {
        const char* name = GetScriptFrameName(0);
        WriteLogLine("Save: warning. save nest(%d) \"%s\"", frames, name != nullptr ? name : "");
        return 0;
    }
    const char* title = battle::script_text(L, 1);
    const char* label = battle::script_text(L, 2);
    const bool write = lua_toboolean(L, 3) != 0;
    std::string plain_title = title != nullptr ? title : "";
    // The star has to go here because BuildGameSave ignores a title that starts with one and would
    // keep the old title.
    if (!plain_title.empty() && plain_title[0] == '*') plain_title.erase(0, 1);
    if (plain_title.size() > 63) plain_title.resize(63);
    const bool labelled = label != nullptr && *label != '\0';
    // The resume record restarts before the image is built, since a build with `write` set stores
    // that record in the file at once. The record and the label are renewed even when flag 1 is
    // clear and no image is built.
    scenario::StartResumeRecord(labelled);
    scenario::save_label = plain_title;
    if (systemFlags[1]) BuildGameSave(plain_title.c_str(), labelled ? label : nullptr, write, true, false, 0);
    return 0;
}

}  // namespace game_save_local

using namespace game_save_local;

save_state_t& SaveState() {
    static save_state_t state;
    return state;
}

save_shell_t& SaveShell() {
    static save_shell_t shell;
    return shell;
}

void FindLatestAutoSave() {
    save_state_t& state = SaveState();
    // Starting from the last slot makes the ring begin at its first slot when no automatic save is
    // present.
    state.latest_auto_slot = kAutoSlotEnd - 1;
    ScanSaveSlots(false);
    uint64_t t = 0;
    for (int32_t slot = kFirstAutoSlot; slot < kAutoSlotEnd; ++slot) {
        const SaveSlotRecord& record = *SlotRecord(slot);
        // With >= the later slot wins among equal times.
        if (record.present && record.time >= t) {
            t = record.time;
            state.latest_auto_slot = slot;
        }
    }
    // The ring wrapped within one tick of the file clock: the last of the equal run.
    for (int32_t slot = kFirstAutoSlot; slot < kAutoSlotEnd; ++slot) {
        const SaveSlotRecord& record = *SlotRecord(slot);
        if (!record.present) continue;
        // Suppose slots 8, 9, 0 and 1 of a ten-slot ring share the newest time: the loop above
        // chose 9, and this one follows the run from 0 and ends on 1. When the first present slot
        // is older, it stops at once and 9 stays.
        if (record.time != t) break;
        state.latest_auto_slot = slot;
    }
}

// Kind 0 uses the normal image and the ring of automatic slots; any other kind uses the interrupt
// image and slot. A null title asks for a refresh, which renews the game document but leaves the
// header, and the variables if there are any, as they were. Without `write` the result stays in
// memory for a later SaveGameData.
int32_t BuildGameSave(const char* title, const char* label, bool write, bool notify, bool force,
                      int32_t kind) {
    SaveImage& image = kind == 0 ? NormalSaveImage() : InterruptSaveImage();
    if (title != nullptr) {
        SaveHeader& header = image.header;
        header.size = kSaveHeaderSize;
        header.version = kSaveVersion;
        header.mark = -1;
        header.program_version = ProgramVersion();
        SetHeaderText(header.product, kProductId);
        // An empty title, or one that starts with a star, leaves the previous title in the header.
        if (*title != '\0' && *title != '*') SetHeaderText(header.title, title);
        const char* script = GetScriptFrameName(0);
        SetHeaderText(header.script, script != nullptr ? script : "");
        const char* top_label = GetTopScriptLabel();
        // The caller's label wins, then the label the script reached, then an empty text;
        // LoadGameData passes it to ExecScript as the place to start.
        SetHeaderText(header.label, label != nullptr && *label != '\0' ? label
                                    : top_label != nullptr             ? top_label
                                                                       : "");
        if (!RebuildVariables(image)) return kSaveBroken;
    } else if (image.body.size() >= 4 && !image.parts.empty()) {
        // A refresh: the variables of the last full save point stay.
        image.body.resize(image.parts[0].length);
        // Drops the old game document, so that the new one becomes part 1 again and not a third
        // part.
        image.parts.resize(1);
    } else if (!RebuildVariables(image)) {
        return kSaveBroken;
    }
    if (!AppendGameDocument(image)) return kSaveBroken;
    if (!write) return kSaveDone;

    int32_t target = kInterruptSlot;
    if (kind == 0) {
        save_state_t& state = SaveState();
        // A negative slot means that the ring has not been looked up yet; the scan is put off
        // until the first automatic save.
        if (state.latest_auto_slot < 0) FindLatestAutoSave();
        if (state.last_loaded_slot == state.latest_auto_slot &&
            GetTimeSeconds() - state.last_load_time < 1.0) {
            // An auto-save right after loading the newest one overwrites it.
            target = state.latest_auto_slot;
        } else {
            // Forgetting the loaded slot ends the overwrite rule above, so later automatic saves
            // move through the ring.
            state.last_loaded_slot = -1;
            target = state.latest_auto_slot + 1;
            // Past the last automatic slot the ring starts over at the first, replacing the oldest
            // save there.
            if (target < kFirstAutoSlot || target >= kAutoSlotEnd) target = kFirstAutoSlot;
            state.latest_auto_slot = target;
        }
    }
    return SaveGameData(kSaveCommandFirst + static_cast<uint32_t>(target), notify, force);
}

// Writes the image of the command's slot as it stands and does not rebuild it. The slot table
// changes only after the file is written, so a failed save leaves the old entry listed.
int32_t SaveGameData(uint32_t command, bool notify, bool force) {
    const int32_t slot = SlotOf(SaveCommands(), command);
    if (slot < 0 || slot > kInterruptSlot) return kSaveUnknownCommand;
    SaveImage& image = ImageOfSlot(slot);
    ScanSaveSlots(false);
    const SaveSlotRecord& record = *SlotRecord(slot);
    // Only normal slots are protected. With `force` nothing is asked, and without `notify` an
    // occupied slot is declined silently because no question may be shown.
    if (!force && slot < kFirstAutoSlot && record.present) {
        if (!notify) return kSaveDeclined;
        char question[512];
        std::snprintf(question, sizeof question, kOverwriteQuestion,
                      Utf8(HeaderText(image.header.title)).c_str(), slot + 1,
                      Utf8(HeaderText(record.header.title)).c_str());
        // Cancel is the default button, so a hasty key press does not overwrite.
        if (ShowBox(question, kConfirmTitle, pw::kMbOkCancel | pw::kMbDefButton2) != pw::kIdOk)
            return kSaveDeclined;
    }
    // Taken at writing time, not when the image was built, so it includes replay entries added
    // since the save point.
    image.resume = ResumeRecord();
    const std::wstring path = SlotFilePath(slot, L".dat");
    std::string reason;
    if (!WriteSaveImage(path, image, &reason)) {
        WriteLogLine("%s:%s: error. %s game data save error.", "saveload", "SaveGameData", SlotKind(slot));
        LogUnwrittenFile(path, reason);
        // Failures of automatic and interrupt saves are only logged; no box interrupts the game.
        if (slot < kFirstAutoSlot && notify) ShowBox(kSaveFailedText, kWarningTitle, pw::kMbOk);
        return kSaveUnwritable;
    }
    scenario::save_resume_t& resume = scenario::save_resume();
    if (slot >= kFirstAutoSlot && slot < kAutoSlotEnd) {
        const std::wstring global = FileNumberPath(kGlobalDataFile, L".dat");
        // An automatic save also renews the global data file. The destination comes first in
        // CopyFileRetry; if the copy fails, the image is written there directly. When both fail
        // the save still counts as done, since the slot's own file exists.
        if (!CopyFileRetry(global, path) && !WriteSaveImage(global, image, &reason)) {
            WriteLogLine("%s:%s: error. Global game data save error.", "saveload", "SaveGameData");
            LogUnwrittenFile(global, reason);
        }
        // The old picture would no longer match, so it is deleted and the slot waits in a queue
        // for a new one. During fast-forwarding nothing is queued.
        DeleteSlotThumbnail(slot);
        if (!resume.fast_forwarding) resume.pending_thumbnails.push_back(slot);
    } else {
        // Other slots get the snapshot already taken, at once.
        WriteSlotThumbnail(slot, resume.snapshot.get(), resume.snapshot_flag, resume.snapshot_caption);
    }
    UpdateSlotRecord(slot, image);
    if (slot < kFirstAutoSlot && notify) ShowBox(kSavedText, kNoticeTitle, pw::kMbOk);
    return kSaveDone;
}

// The file is read before anything is torn down, so an unreadable save leaves the running game
// untouched. After the teardown a failure returns kSaveBroken and there is no game to go back to.
int32_t LoadGameData(uint32_t command, bool notify) {
    const int32_t slot = SlotOf(LoadCommands(), command);
    if (slot < 0 || slot > kInterruptSlot) return kSaveUnknownCommand;
    // Read into a local image so that a failed read does not damage the shared one, which the next
    // save would write.
    SaveImage loaded;
    if (!ReadSaveImage(SlotFilePath(slot, L".dat"), loaded)) {
        if (notify) ShowBox("", kWarningTitle, pw::kMbOk);
        return kLoadUnreadable;
    }
    SaveImage& image = ImageOfSlot(slot);
    image = loaded;

    battle::btl_release();
    TeardownGame();
    if (!image.body.empty()) {
        if (!ReadVariableChunk(NamedVariables(), std::span<const uint8_t>(image.body))) {
            WriteLogLine("%s:%s: error. Script::SetData", "script", "LoadScriptData");
            WriteLogLine("%s:%s: error. LoadScriptData", "saveload", "LoadGameData");
            return kSaveBroken;
        }
        PlaySystemSound("se001");
        // Flag 1 must be set before the script runs, because SaveScript builds no image without
        // it.
        systemFlags.set(0).set(1).set(2).reset(13);
        StopMusic();
        scenario::ForceMusicReplay() = true;
        // The variables chunk stores its end offset at byte 8, and the game document starts there.
        // The offset is read only after ReadVariableChunk has accepted the body.
        const uint8_t* chunk_end = image.body.data() + ReadLe32(image.body.data() + 8);
        if (!data::game_data_read(chunk_end, image.body.data() + image.body.size())) {
            WriteLogLine("%s:%s: error. LoadScriptData", "saveload", "LoadGameData");
            return kSaveBroken;
        }
    }
    LoadGlobalData();

    // The game is torn down by now: a save whose script cannot run leaves it so (3).
    if (!PlainScriptName(image.header)) return kSaveBroken;
    StartScriptEngine();
    const std::string path = script::script_path_of(HeaderText(image.header.script));
    if (!ExecScript(path.c_str(), HeaderText(image.header.label).c_str())) return kSaveBroken;
    // Runs before the resume record is restored, so the script's own setup is done when
    // fast-forwarding starts.
    if (ScriptFunctionDefined("load_init")) CallLuaFunction({"load_init", nullptr, 0, nullptr});
    RestoreResume(image);

    if (slot == kInterruptSlot) {
        // The interrupt save is used up; the next start brings it back unless a new one is made.
        const std::wstring interrupt = SlotFilePath(kInterruptSlot, L".dat");
        // Copied first and deleted only if the copy succeeded, so a failed copy leaves the
        // interrupt save in place.
        if (CopyFileRetry(FileNumberPath(kInterruptBackupFile, L".dat"), interrupt))
            DeleteFileRetry(interrupt);
        ScanSaveSlots(true);
    }
    // Noted only after a complete load; BuildGameSave uses the slot and the time for its
    // one-second overwrite rule.
    SaveState().last_loaded_slot = slot;
    SaveState().last_load_time = GetTimeSeconds();
    return kSaveDone;
}

const char* SaveFailedText() {
    return kSaveFailedText;
}

// Slot 0 is the quick save; the scan comes first so that its record is filled in.
bool QuickSaveExists() {
    ScanSaveSlots(false);
    return SlotRecord(0)->present != 0;
}

void InstallSaveServices() {
    battle::battle_services_t& services = battle::battle_services();
    // A battle's save point only builds the normal image and writes no file; the player's next
    // save stores it.
    services.build_game_save = [](const char* title, const char* label) {
        BuildGameSave(title, label, false, true, false, 0);
    };
    // A battle's save point renews the thumbnail request as a page end does: the
    // scripts' snapshot lock and the thumbnail hold are honoured. The scene that would
    // say whether the screen stands still is not updated under the dungeon: the
    // dungeon says it here (shown and running, it stands still), so that the
    // automatic saves made meanwhile get its picture instead of waiting for a scene
    // that may never come.
    services.request_save_snapshot = [] {
        scenario::UpdateSnapshotReadiness(false);
        scenario::RenewThumbnailRequest();
    };
    // Reads the label from the normal image, so it gives the last one built or loaded there.
    services.save_point_label = [] { return HeaderText(NormalSaveImage().header.label); };
    services.save_point_flag = [] { return systemFlags[1]; };
    services.set_save_point_flag = [](bool on) { systemFlags[1] = on; };
    scenario::write_slot_thumbnail = WriteSlotThumbnail;
    scenario::current_save_info = [] {
        const SaveHeader& h = NormalSaveImage().header;
        return scenario::save_info_t{h.size,
                                     h.version,
                                     h.program_version,
                                     HeaderText(h.product),
                                     HeaderText(h.title),
                                     HeaderText(h.script),
                                     HeaderText(h.label)};
    };
    scenario::store_memory_variables = [](const char* name) { return UpdateGlobalData(name); };
    // The null entry ends the table, and being static it outlives this call.
    static const luaL_Reg functions[] = {{"_save", SaveScript}, {nullptr, nullptr}};
    battle::add_script_functions(functions);
}

}  // namespace quenlow::system
