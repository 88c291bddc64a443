// What the save and load screens do, apart from their look: the page shown, the
// edit state (save or load a slot, or copy, move and delete slots), which slots
// may be chosen in each state, the questions before a copy or a delete, dragging
// a slot onto another or onto the bin, and what follows a save or load.
//
// Edit states: 0 a chosen slot is saved or loaded; 1 copy and 2 move choose their
// source, 3 delete chooses its slot; 4 copy and 5 move choose their destination.
// The screen (save_load_menu.h) shows the pages and feeds the choices in; the
// questions are the game's message boxes (save_load_actions.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quenlow::system {

inline constexpr int32_t kSaveMenuPages = 10;
inline constexpr int32_t kLoadMenuPages = 12;
inline constexpr int32_t kAutoPage = 10;
inline constexpr int32_t kInterruptPage = 11;

// The slot shown at a page's cell (index 0 to 9: the first column top to bottom,
// then the second).
int32_t SlotOfCell(int32_t page, int32_t index);
// The page a slot lies on (-1 for none).
int32_t PageOfSlot(int32_t slot);

class save_load_editor_t {
public:
    save_load_editor_t(bool save_mode, bool nested);
    virtual ~save_load_editor_t();
    save_load_editor_t(const save_load_editor_t&) = delete;
    save_load_editor_t& operator=(const save_load_editor_t&) = delete;

    // ---- what the two modes differ in ----------------------------------------------------------
    // Saves or loads the slot (through the actions); -1 closes the screen.
    virtual void pick(int32_t slot) = 0;
    virtual std::string default_prompt() const { return {}; }
    // The slot holds a save (slots above 110 never do).
    virtual bool slot_info(int32_t slot) const;
    virtual bool slot_allowed(int32_t slot) const = 0;

    // ---- the state ------------------------------------------------------------------------------
    // Whether a slot may be chosen in the current state.
    bool slot_enabled(int32_t slot) const;
    // 4 for slot 0, 5 for the newest save and auto-save, else 1.
    int32_t slot_kind(int32_t slot) const;
    // The newest manual save (slot 0 aside; slot 110 after 1 to 99) and auto-save.
    void find_newest();
    // The page the screen opens on: the requested one when valid, else the newest
    // save's, clamped to the last page.
    int32_t first_page(int32_t requested) const;
    // True when something changed; the shown page is rebuilt.
    bool set_state(int32_t state, bool refresh, int32_t source);

    // ---- the player's choices --------------------------------------------------------------------
    // A decide on a page's slot (enabled: the cell may be chosen).
    void choose_slot(int32_t slot, bool enabled);
    // A copy, move or delete step on a slot; return_state -1 for a cursor choice,
    // else the state to go back to (a drag or the Delete key).
    void edit_slot(int32_t slot, int32_t return_state);
    void cancel();
    // "コピー" 1, "移動" 2, "削除" 3 (0 without a cursor position).
    void edit_command(int32_t data);
    // "セーブ" 1, "ロード" 0, "戻る" 2.
    void side_command(int32_t data);
    // The Delete key with the cursor on a slot.
    void delete_key(int32_t slot);
    // What a save or load started by pick ended with.
    void on_result(int32_t result);

    // ---- dragging a slot with the mouse ------------------------------------------------------------
    // The left button went down on a cell of the current page (slot -1: elsewhere).
    void drag_press(int32_t slot, float x, float y);
    // The mouse moved with the button held; `in_cell` when the press point still lies in
    // the pressed cell. True when a drag started.
    bool drag_move(float x, float y, bool in_cell);
    // Shift turns a copy into a move, Control a move into a copy, while held.
    void drag_keys(bool shift, bool control);
    // The button was released over a slot (-1: none) or over the bin.
    void drag_release(int32_t target_slot, bool on_bin);
    bool dragging() const { return drag_source >= 0; }

    // ---- fields ---------------------------------------------------------------------------------
    const bool is_save;
    const int32_t page_count;
    const bool is_nested;
    bool switch_offered = false;
    int32_t state = 0;
    int32_t source = -1, pending = -1, loading = -1;
    std::string prompt;
    int32_t newest = -1, newest_auto = -1;
    int32_t current_page = -1, last_manual_page = 0;
    int32_t drag_mode = 0, drag_return = 0, drag_source = -1;
    int32_t press_slot = -1;
    float press_x = 0, press_y = 0;

protected:
    // The screen shows the current page again (enabling, kinds, backing).
    virtual void page_changed(bool refreshed) { (void)refreshed; }
    // The prompt or the edit menu's highlight changed.
    virtual void state_changed() {}
    // Closes this screen (not interrupted).
    virtual void close_screen() = 0;
    // Closes every menu opened from the system menu.
    virtual void close_nested(bool interrupted) = 0;
    // Replaces the screen by the other mode's (1 save, 0 load).
    virtual void switch_mode(int32_t mode) = 0;
    // Asks a yes/no question with the delete or copy text.
    void ask(const std::string& text, std::function<void(bool yes)> then);
    void sound(const char* name) const;
    // Survives the screen: answers that arrive after it ended do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    void copy_to(int32_t slot, int32_t return_state);
    void ask_delete(int32_t slot, int32_t return_state);
    std::string slot_title(int32_t slot) const;
};

}  // namespace quenlow::system
