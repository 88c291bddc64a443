/*
 * Carries a save or load from the request to its result: an optional question, the file operation,
 * the report to the caller, then a sound and perhaps a box. SaveAndNotify and LoadAndNotify pack
 * their arguments into a request; a question's callback takes it to FinishSave or FinishLoad,
 * while the path without a question calls these directly. With a question open, the entry
 * functions can therefore return before anything is saved or loaded. Boxes, sounds and voices go
 * through one shared set of hooks.
 */
#include "system/save_load_actions.h"

#include <cstdio>
#include <memory>

#include "olib/module_info.h"
#include "olib/text_convert.h"
#include "system/game_save.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"

namespace quenlow::system {

namespace save_load_actions_local {

// Slots from 100 up are saved and loaded without a question, whatever `ask` says.
constexpr int32_t kActionManualSlots = 100;

// Filled with the title of the image to be saved, the slot number counted from 1 (slot 4 shows as
// 005) and the title that would be overwritten.
constexpr const char* kActionSaveQuestion =
    "   『%s』を\r\n%03d『%s』に\r\n上書き保存します。よろしいですか？";
constexpr const char* kActionLoadQuestion = "『%s』を\r\nロードします。よろしいですか？";
constexpr const char* kActionSavedText = "ゲームデータを保存しました。";
constexpr const char* kActionLoadedText = "ゲームデータをロードしました。";
constexpr const char* kActionLoadFailedText = "ゲームデータのロードに失敗しました。";
constexpr const char* kActionNoticeCaption = "お知らせ";
constexpr const char* kActionWarningCaption = "警告！";

// The fallback plays only when no system_voice hook is installed; with a null fallback nothing is
// heard then.
void ActionVoice(const char* name, const char* fallback) {
    const save_action_hooks_t& hooks = SaveActionHooks();
    if (hooks.system_voice)
        hooks.system_voice(name, fallback);
    else if (fallback && hooks.play_sound)
        hooks.play_sound(fallback);
}

void ActionSound(const char* name) {
    if (SaveActionHooks().play_sound) SaveActionHooks().play_sound(name);
}

// Without a box hook the answer is 7 (No) at once: a question counts as declined, while the box
// for a failed load still restarts the scenario.
void ActionOpenBox(bool nested, const std::string& text, const std::string& caption, uint32_t type,
                   std::function<void(int32_t)> answer) {
    const auto& open = SaveActionHooks().open_box;
    if (open)
        open(nested, text, caption, type, std::move(answer));
    else if (answer)
        answer(7);
}

// The request a question box keeps until it is answered.
struct saveload_request_t {
    int32_t slot = 0;
    // 0 means that the command is worked out from the slot.
    uint32_t command = 0;
    bool nested = false;
    int32_t notice = 0;
    saveload_callback_t callback;

    void Report(int32_t result) const {
        if (callback) callback(result);
    }
};

// Saving to slot 4 gives 40404. A slot past the last gives 0, which lies in neither command range.
uint32_t ActionSlotCommand(uint32_t first, int32_t slot) {
    return slot > kInterruptSlot ? 0 : first + static_cast<uint32_t>(slot);
}

// A declined question reports -1, a value that save_result_t does not use, so the caller can tell
// it from a failed save.
void FinishSave(const saveload_request_t& request, int32_t answer) {
    if (answer != kSaveAnswerYes) {
        request.Report(-1);
        ActionSound("se002");
        return;
    }
    const uint32_t command =
        request.command ? request.command : ActionSlotCommand(kSaveCommandFirst, request.slot);
    // Forced and without notify, because any asking is over by now and the boxes below do the
    // telling.
    const int32_t result = SaveGameData(command, false, true);
    // The caller hears first, so that its screen is up to date under the notice.
    request.Report(result);
    if (result == kSaveDone) {
        ActionVoice("post_save", "se001");
        // A notice of 0 still shows this box, whereas FinishLoad needs more than 0. The failure
        // boxes of both ignore the notice value.
        if (request.notice >= 0)
            ActionOpenBox(request.nested, ShiftJis(kActionSavedText), ShiftJis(kActionNoticeCaption), kBoxOk,
                          {});
        return;
    }
    ActionSound("se003");
    ActionOpenBox(request.nested, ShiftJis(SaveFailedText()), ShiftJis(kActionWarningCaption), kBoxOk, {});
}

void FinishLoad(const saveload_request_t& request, int32_t answer) {
    if (answer != kSaveAnswerYes) {
        request.Report(-1);
        ActionSound("se002");
        return;
    }
    const uint32_t command =
        request.command ? request.command : ActionSlotCommand(kLoadCommandFirst, request.slot);
    // Results 0 and 3 mean that the old game is gone. After kLoadUnreadable it is still there, so
    // its menus are not marked as interrupted.
    const int32_t result = LoadGameData(command, false);
    // The menus opened over the old game end as interrupted once it is gone.
    if ((result == kSaveDone || result == kSaveBroken) && SaveActionHooks().mark_interrupted)
        SaveActionHooks().mark_interrupted();
    request.Report(result);
    if (result == kSaveDone) {
        ActionVoice("post_load", nullptr);
        if (request.notice > 0)
            ActionOpenBox(request.nested, ShiftJis(kActionLoadedText), ShiftJis(kActionNoticeCaption), kBoxOk,
                          {});
        return;
    }
    ActionSound("se003");
    // The game may be torn down already: whatever the answer, the scenario starts again.
    ActionOpenBox(request.nested, ShiftJis(kActionLoadFailedText), ShiftJis(kActionWarningCaption), kBoxOk,
                  [](int32_t) {
                      if (SaveActionHooks().restart_scenario) SaveActionHooks().restart_scenario();
                  });
}

// A negative number goes with a format that has a single %s; `b` is then unused. The result is cut
// to 1023 bytes.
std::string ActionFormat(const char* utf8_format, const std::string& a, int32_t number,
                         const std::string& b) {
    const std::string format = ShiftJis(utf8_format);
    char text[1024];
    if (number >= 0)
        std::snprintf(text, sizeof text, format.c_str(), a.c_str(), number, b.c_str());
    else
        std::snprintf(text, sizeof text, format.c_str(), a.c_str());
    return text;
}

}  // namespace save_load_actions_local

using namespace save_load_actions_local;

// One set for the whole program. Each hook is tested before it is called, so any of them may stay
// empty.
save_action_hooks_t& SaveActionHooks() {
    static save_action_hooks_t hooks;
    return hooks;
}

// Converts to the thread's ANSI code page, which is Shift-JIS only where that page is 932. Null
// becomes an empty string.
std::string ShiftJis(const char* utf8) {
    return ToMultiByte(ToWide(utf8 ? utf8 : "", CP_UTF8), CP_THREAD_ACP);
}

std::string ProgramCaption() {
    return GetFileDescription();
}

// The scan comes first so that the record tells whether the slot is taken. An empty slot is
// written without a question even when `ask` is 0 or more.
void SaveAndNotify(int32_t slot, uint32_t command, bool nested, int32_t ask, int32_t notice,
                   saveload_callback_t callback) {
    saveload_request_t request{slot, command, nested, notice, std::move(callback)};
    ScanSaveSlots(false);
    const SaveSlotRecord* record = SlotRecord(slot);
    if (ask >= 0 && slot < kActionManualSlots && record && record->present) {
        ActionVoice("pre_save", nullptr);
        ActionSound("se001");
        const std::string text = ActionFormat(kActionSaveQuestion, HeaderText(NormalSaveImage().header.title),
                                              slot + 1, HeaderText(record->header.title));
        ActionOpenBox(nested, text, ProgramCaption(), kSilentYesNo,
                      [request = std::move(request)](int32_t answer) { FinishSave(request, answer); });
        return;
    }
    ActionVoice("pre_save_no_ask", nullptr);
    FinishSave(request, kSaveAnswerYes);
}

// Unlike saving, this asks about an empty slot too, showing an empty title; whether the slot can
// be loaded only turns out in FinishLoad.
void LoadAndNotify(int32_t slot, uint32_t command, bool nested, int32_t ask, int32_t notice,
                   saveload_callback_t callback) {
    saveload_request_t request{slot, command, nested, notice, std::move(callback)};
    if (ask >= 0 && slot < kActionManualSlots) {
        ActionVoice("pre_load", nullptr);
        ActionSound("se001");
        ScanSaveSlots(false);
        const SaveSlotRecord* record = SlotRecord(slot);
        const std::string title =
            record && record->present ? HeaderText(record->header.title) : std::string();
        ActionOpenBox(nested, ActionFormat(kActionLoadQuestion, title, -1, {}), ProgramCaption(),
                      kSilentYesNo,
                      [request = std::move(request)](int32_t answer) { FinishLoad(request, answer); });
        return;
    }
    ActionVoice("pre_load_no_ask", nullptr);
    FinishLoad(request, kSaveAnswerYes);
}

// 40404 saves to slot 4 and 40204 loads it. The return value tells the kind of command, not the
// outcome: the question may still be open or have been declined.
bool OnSaveLoadCommand(uint32_t command, int32_t ask, int32_t notice) {
    if (command >= kSaveCommandFirst && command <= kSaveCommandFirst + kInterruptSlot) {
        SaveAndNotify(static_cast<int32_t>(command - kSaveCommandFirst), command, false, ask, notice, {});
        return false;
    }
    if (command >= kLoadCommandFirst && command <= kLoadCommandFirst + kInterruptSlot) {
        LoadAndNotify(static_cast<int32_t>(command - kLoadCommandFirst), command, false, ask, notice, {});
        return true;
    }
    ActionSound("se003");
    return false;
}

}  // namespace quenlow::system
