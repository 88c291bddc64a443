/*
 * Decides what a choice, a command or a drop does to a slot on the save and load screens. Cursor
 * choices enter at choose_slot and drops onto a slot at drag_release; while editing, both meet in
 * edit_slot, which takes a source, asks a question or writes the files. Most steps end in
 * set_state, which resets the marks and has the screen rebuilt through the virtual page_changed. A
 * question returns at once, so the work goes on in a handler that first checks alive_. When slots
 * have changed, set_state is told to refresh, and find_newest then scans the slots again.
 */
#include "system/save_load_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scenario/scene_services.h"
#include "system/save_load_actions.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"
#include "system/slot_copy.h"

namespace quenlow::system {

namespace save_load_editor_local {

constexpr int32_t kEditorManualSlots = 100;
// How far the pointer must travel from the press before it counts as a drag; a shorter move stays
// a plain click.
constexpr float kDragDistance = 16.0f;

// Indexed by the edit state, so the order must follow the state numbers. Entry 0 is a placeholder,
// as set_state takes default_prompt for state 0.
constexpr const char* kPrompts[6] = {
    "",
    "コピーするデータを選んでください",
    "移動するデータを選んでください",
    "削除するデータを選んでください",
    "コピー先を選んでください",
    "移動先を選んでください",
};
// The numbers shown are slot + 1: slot 0 reads 001 and slot 36 reads 037.
constexpr const char* kDeleteQuestion = "%03d『%s』を\r\n削除します。よろしいですか？";
constexpr const char* kCopyQuestion = "%03d『%s』を\r\n%03d『%s』に\r\n上書きコピーします。よろしいですか？";
constexpr const char* kSaveRefused = "セーブ禁止です。";
constexpr const char* kLoadRefused = "ロード禁止です。";
constexpr const char* kEditorNoticeCaption = "お知らせ";

// The state a drag or the Delete key goes back to from a state.
int32_t ReturnStateOf(int32_t state) {
    // A state that chooses a destination goes back to the one that chooses its source, 4 to 1 and
    // 5 to 2, because the source picked before the drag is not kept.
    switch (state) {
        case 1:
        case 4:
            return 1;
        case 2:
        case 5:
            return 2;
        case 3:
            return 3;
        default:
            return 0;
    }
}

}  // namespace save_load_editor_local

using namespace save_load_editor_local;

// Page 3, index 7 is slot 37. On the interrupt page index 0 is the interrupt slot itself; indexes
// 1 to 9 give numbers above it that hold no save, so callers must still check the result.
int32_t SlotOfCell(int32_t page, int32_t index) {
    if (index < 0 || index > 9) return -1;
    if (page >= 0 && page < kAutoPage) return page * 10 + index;
    if (page == kAutoPage) return kFirstAutoSlot + index;
    if (page == kInterruptPage) return kInterruptSlot + index;
    return -1;
}

// The reverse of SlotOfCell: slot 37 gives page 3. The numbers after the interrupt slot that fill
// up its page count as that page too.
int32_t PageOfSlot(int32_t slot) {
    if (slot < 0) return -1;
    if (slot < kEditorManualSlots) return slot / 10;
    if (slot < kAutoSlotEnd) return kAutoPage;
    if (slot < kInterruptSlot + 10) return kInterruptPage;
    return -1;
}

save_load_editor_t::save_load_editor_t(bool save_mode, bool nested_flag)
    : is_save(save_mode), page_count(save_mode ? kSaveMenuPages : kLoadMenuPages), is_nested(nested_flag) {}

// Handlers still waiting for an answer hold a weak pointer to this flag. Clearing it stops them
// even while the members are being torn down.
save_load_editor_t::~save_load_editor_t() {
    *alive_ = false;
}

bool save_load_editor_t::slot_info(int32_t slot) const {
    const SaveSlotRecord* record = SlotRecord(slot);
    return record && record->present;
}

// A copy may start from an auto-save, a move from manual slots only, and a delete also reaches the
// interrupt save. Destinations are the manual slots, empty or used; a used one is dealt with in
// edit_slot.
bool save_load_editor_t::slot_enabled(int32_t slot) const {
    const bool present = slot_info(slot);
    switch (state) {
        case 0:
            return slot_allowed(slot);
        case 1:
            return present && slot >= 0 && slot < kAutoSlotEnd;
        case 2:
            return present && slot >= 0 && slot < kEditorManualSlots;
        case 3:
            return present && ((slot >= 0 && slot < kEditorManualSlots) || slot == kInterruptSlot);
        case 4:
        case 5:
            return slot >= 0 && slot < kEditorManualSlots;
        default:
            return false;
    }
}

int32_t save_load_editor_t::slot_kind(int32_t slot) const {
    if (slot == 0) return 4;
    if (slot == newest || slot == newest_auto) return 5;
    return 1;
}

// The scan comes first, because the searches below read the table it brings up to date. The
// short-circuit on newest < 0 keeps the time comparison from reading a record that does not exist.
void save_load_editor_t::find_newest() {
    ScanSaveSlots(false);
    newest = FindNewestSlot(1, kEditorManualSlots);
    const SaveSlotRecord* interrupt = SlotRecord(kInterruptSlot);
    // A later slot wins only with a strictly later time.
    if (interrupt && interrupt->present && (newest < 0 || interrupt->time > SlotRecord(newest)->time))
        newest = kInterruptSlot;
    newest_auto = FindNewestSlot(kFirstAutoSlot, kAutoSlotEnd);
}

int32_t save_load_editor_t::first_page(int32_t requested) const {
    int32_t page =
        requested >= 0 && requested < page_count ? requested : (newest >= 0 ? PageOfSlot(newest) : 0);
    // The newest save can lie on a page this mode lacks. When it is the interrupt save, the page
    // is 11, and the save screen with its 10 pages opens on page 9.
    return std::min(page, page_count - 1);
}

// Returns false without touching anything when the state stays the same, no refresh is wanted and
// no source is given. new_state must be 0 to 5, as it indexes kPrompts. The newest saves are found
// before page_changed, since the rebuilt cells take their kind from them.
bool save_load_editor_t::set_state(int32_t new_state, bool refresh, int32_t new_source) {
    if (new_state == state && !refresh && new_source < 0) return false;
    state = new_state;
    source = new_source;
    pending = -1;
    loading = -1;
    prompt = new_state == 0 ? default_prompt() : ShiftJis(kPrompts[new_state]);
    if (refresh) find_newest();
    state_changed();
    page_changed(refresh);
    return true;
}

void save_load_editor_t::sound(const char* name) const {
    if (SaveActionHooks().play_sound) SaveActionHooks().play_sound(name);
}

void save_load_editor_t::ask(const std::string& text, std::function<void(bool yes)> then) {
    const auto& open = SaveActionHooks().open_box;
    // The handler must not own the flag: a shared pointer here would outlive the screen along with
    // the box.
    std::weak_ptr<bool> alive = alive_;
    auto answer = [alive, then = std::move(then)](int32_t result) {
        const auto live = alive.lock();
        if (live && *live) then(result == kSaveAnswerYes);
    };
    if (open)
        open(is_nested, text, ProgramCaption(), kSilentYesNo, std::move(answer));
    else
        answer(7);
}

std::string save_load_editor_t::slot_title(int32_t slot) const {
    const SaveSlotRecord* record = SlotRecord(slot);
    return record && record->present ? HeaderText(record->header.title) : std::string();
}

void save_load_editor_t::choose_slot(int32_t slot, bool enabled) {
    if (!enabled || slot < 0) {
        sound("se003");
        return;
    }
    if (state == 0) {
        pick(slot);
        return;
    }
    edit_slot(slot, -1);
}

// Marks the slot as pending while the box is open and does the deletion in the answer. The return
// state is -1 for a cursor choice, which leaves the screen in state 3 so that further slots can be
// deleted.
void save_load_editor_t::ask_delete(int32_t slot, int32_t return_state) {
    if (!slot_info(slot)) {
        sound("se003");
        return;
    }
    sound("se001");
    pending = slot;
    page_changed(false);
    char text[512];
    std::snprintf(text, sizeof text, ShiftJis(kDeleteQuestion).c_str(), slot + 1, slot_title(slot).c_str());
    ask(text, [this, slot, return_state](bool yes) {
        if (!yes) {
            if (return_state >= 0) set_state(return_state, false, -1);
            // set_state clears the mark only when it changes something, and it is skipped for a
            // cursor choice, so the mark is cleared here in either case.
            pending = -1;
            page_changed(false);
            sound("se002");
            return;
        }
        const bool deleted = DeleteSaveSlot(slot);
        sound(deleted ? "se001" : "se003");
        set_state(return_state >= 0 ? return_state : 3, true, -1);
    });
}

void save_load_editor_t::copy_to(int32_t slot, int32_t return_state) {
    // Taken before any set_state call, which would overwrite source. After a failed cursor choice
    // it is handed back, so that the player can choose another destination for the same save.
    const int32_t from = source;
    if (CopySaveSlot(slot, from)) {
        set_state(return_state >= 0 ? return_state : 1, true, -1);
        sound("se001");
    } else {
        if (return_state >= 0)
            set_state(return_state, true, -1);
        else
            set_state(4, true, from);
        sound("se003");
    }
}

void save_load_editor_t::edit_slot(int32_t slot, int32_t return_state) {
    switch (state) {
        case 1:
        case 2:
            // The chosen slot becomes the source and the state moves from source to destination: 1
            // to 4, 2 to 5.
            set_state(state + 3, false, slot);
            sound("se001");
            return;
        case 3:
            ask_delete(slot, return_state);
            return;
        case 4:
        case 5:
            break;
        default:
            sound("se003");
            return;
    }
    if (!slot_info(source)) {
        sound("se003");
        return;
    }
    if (slot >= kEditorManualSlots) {
        set_state(0, true, -1);
        sound("se003");
        return;
    }
    // Choosing the source as its own destination ends the edit without touching a file.
    if (slot == source) {
        set_state(0, true, -1);
        sound("se001");
        return;
    }
    if (state == 5) {
        // A move never asks, also onto a used slot.
        const int32_t from = source;
        if (SwapSaveSlots(slot, from)) {
            set_state(return_state >= 0 ? return_state : 2, true, -1);
            sound("se001");
        } else {
            if (return_state >= 0)
                set_state(return_state, true, -1);
            else
                set_state(5, true, from);
            sound("se003");
        }
        return;
    }
    // An empty destination loses nothing, so the copy runs without a question. For a used one
    // copy_to runs from the answer and reads source then, so source has to stay in place while the
    // box is open.
    if (!slot_info(slot)) {
        copy_to(slot, return_state);
        return;
    }
    sound("se001");
    pending = slot;
    page_changed(false);
    char text[768];
    std::snprintf(text, sizeof text, ShiftJis(kCopyQuestion).c_str(), source + 1, slot_title(source).c_str(),
                  slot + 1, slot_title(slot).c_str());
    ask(text, [this, slot, return_state](bool yes) {
        if (yes) {
            copy_to(slot, return_state);
            return;
        }
        if (return_state >= 0) set_state(return_state, false, -1);
        pending = -1;
        page_changed(false);
        sound("se002");
    });
}

// Goes back one step at a time: a destination choice returns to its source choice, an edit command
// to state 0, and from state 0 the screen closes through pick(-1).
void save_load_editor_t::cancel() {
    if (dragging()) {
        sound("se003");
        return;
    }
    sound("se002");
    switch (state) {
        case 1:
        case 2:
        case 3:
            set_state(0, false, -1);
            return;
        case 4:
            set_state(1, false, -1);
            return;
        case 5:
            set_state(2, false, -1);
            return;
        default:
            pick(-1);
    }
}

void save_load_editor_t::edit_command(int32_t data) {
    if (data < 1 || data > 3) {
        sound("se003");
        return;
    }
    // The running command's entry ends it ("コピー" in state 4 goes back to 1).
    const int32_t wanted = state == data ? 0 : data;
    sound(set_state(wanted, false, -1) ? "se001" : "se003");
}

void save_load_editor_t::side_command(int32_t data) {
    if (data == 2) {
        cancel();
        return;
    }
    const int32_t mode = is_save ? 1 : 0;
    if (data == mode) {
        if (state != 0) {
            set_state(0, false, -1);
            sound("se001");
        } else {
            sound("se003");
        }
        return;
    }
    if (data != 0 && data != 1) {
        sound("se003");
        return;
    }
    // Saving needs system flag 1, loading system flag 0.
    if (!::systemFlags[data == 1 ? 1 : 0]) {
        const auto& open = SaveActionHooks().open_box;
        if (open)
            open(is_nested, ShiftJis(data == 1 ? kSaveRefused : kLoadRefused), ShiftJis(kEditorNoticeCaption),
                 kBoxOk, {});
        sound("se001");
        return;
    }
    sound("se001");
    // Has to be the last step, since the switch closes this screen.
    switch_mode(data);
}

void save_load_editor_t::delete_key(int32_t slot) {
    if (dragging() || !slot_info(slot) ||
        !((slot >= 0 && slot < kEditorManualSlots) || slot == kInterruptSlot)) {
        sound("se003");
        return;
    }
    // Read before state is overwritten, as it depends on the state the key was pressed in.
    const int32_t return_state = ReturnStateOf(state);
    state = 3;
    source = -1;
    prompt.clear();
    ask_delete(slot, return_state);
}

// A refusal (-1) or an error takes the marks off and leaves the screen open for another try. After
// a load the whole stack of menus closes as interrupted; after a save a screen that is not nested
// closes by itself.
void save_load_editor_t::on_result(int32_t result) {
    if (result != 0) {
        pending = -1;
        loading = -1;
        page_changed(false);
        return;
    }
    if (!is_save) {
        close_nested(true);
        return;
    }
    if (is_nested)
        close_nested(false);
    else
        close_screen();
}

void save_load_editor_t::drag_press(int32_t slot, float x, float y) {
    press_slot = slot;
    press_x = x;
    press_y = y;
}

// A move of 10 across and 12 down is about 15.6 and starts nothing; 12 and 12 is about 17 and
// does. The press is used up once the distance is passed, so a press on an empty cell cannot turn
// into a drag later on.
bool save_load_editor_t::drag_move(float x, float y, bool in_cell) {
    if (dragging() || press_slot < 0) return false;
    if (std::hypot(x - press_x, y - press_y) < kDragDistance) return false;
    const int32_t slot = press_slot;
    press_slot = -1;
    if (!in_cell || !slot_info(slot) || slot == kInterruptSlot) return false;
    switch (state) {
        case 0:
            // From state 0 a manual slot is moved, while an auto-save is copied and so stays where
            // it is.
            drag_mode = slot < kEditorManualSlots ? 5 : 4;
            break;
        case 1:
        case 4:
            drag_mode = 4;
            break;
        default:
            drag_mode = 5;
    }
    drag_return = ReturnStateOf(state);
    drag_source = slot;
    set_state(drag_mode, false, slot);
    return true;
}

void save_load_editor_t::drag_keys(bool shift, bool control) {
    if (!dragging()) return;
    // Worked out from the mode the drag began with and not from the current state, so letting go
    // of the key brings the first mode back.
    int32_t wanted = drag_mode;
    if (drag_mode == 4 && shift) wanted = 5;
    if (drag_mode == 5 && control) wanted = 4;
    if (wanted != state) set_state(wanted, false, drag_source);
}

void save_load_editor_t::drag_release(int32_t target_slot, bool on_bin) {
    if (!dragging()) {
        press_slot = -1;
        return;
    }
    const int32_t from = drag_source, back = drag_return;
    // Cleared before the edit step, so that dragging() is already false when the steps below
    // change the state or open a box. The source was copied out first.
    drag_source = -1;
    press_slot = -1;
    if (target_slot >= 0) {
        source = from;
        edit_slot(target_slot, back);
        return;
    }
    if (on_bin && from < kEditorManualSlots) {
        state = 3;
        source = -1;
        prompt.clear();
        ask_delete(from, back);
        return;
    }
    // Reached over no slot, or over the bin with an auto-save, which cannot be deleted this way;
    // the sound tells the two apart.
    sound(on_bin ? "se003" : "se002");
    if (back != state) set_state(back, false, -1);
}

}  // namespace quenlow::system
