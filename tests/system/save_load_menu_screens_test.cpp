// The save and load screens' behaviour: the page they open on, which slots each
// edit state enables, copying with and without the question, moving, deleting,
// cancelling, dragging with Shift and Control, and what follows a save or load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system/save_load_actions.h"
#include "system/save_load_editor.h"
#include "tests/system/save_fixture.h"

namespace save_load_menu_screens_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

// An editor whose screen records what it was asked to do.
class editor_t : public sys::save_load_editor_t {
public:
    editor_t(bool save, bool nested) : save_load_editor_t(save, nested) {}
    void pick(int32_t slot) override { picks.push_back(slot); }
    bool slot_allowed(int32_t slot) const override {
        return is_save ? slot >= 0 && slot < 100 : slot_info(slot) && slot >= 0 && slot <= 110;
    }
    std::vector<int32_t> picks;
    int closed = 0, nested_closed = 0, interrupted_closes = 0;
    std::vector<int32_t> switches;

protected:
    void close_screen() override { ++closed; }
    void close_nested(bool interrupted) override {
        ++nested_closed;
        interrupted_closes += interrupted ? 1 : 0;
    }
    void switch_mode(int32_t mode) override { switches.push_back(mode); }
};

class ScreensTest : public SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        sys::save_action_hooks_t& hooks = sys::SaveActionHooks();
        hooks.play_sound = [this](const char* name) { sounds.push_back(name); };
        hooks.open_box = [this](bool, const std::string& text, const std::string&, uint32_t type,
                                std::function<void(int32_t)> answer) {
            boxes.push_back(text);
            types.push_back(type);
            pending = std::move(answer);
        };
    }
    void TearDown() override {
        sys::SaveActionHooks() = {};
        SaveFolderTest::TearDown();
    }
    // Slots with saves written at increasing file times, in the order given.
    void Saves(const std::vector<int32_t>& slots) {
        uint64_t time = 1000;
        for (int32_t slot : slots) WriteSlot(slot, "t" + std::to_string(slot));
        sys::ScanSaveSlots(true);
        for (int32_t slot : slots) sys::SlotRecord(slot)->time = time++;
    }
    void Answer(bool yes) {
        ASSERT_TRUE(pending);
        auto answer = std::move(pending);
        pending = nullptr;
        answer(yes ? 6 : 7);
    }
    std::string LastSound() const { return sounds.empty() ? "" : sounds.back(); }

    std::vector<std::string> sounds, boxes;
    std::vector<uint32_t> types;
    std::function<void(int32_t)> pending;
};

TEST_F(ScreensTest, PagesHoldTheirSlotsAndTheLoadScreenOpensOnTheNewestSave) {
    EXPECT_EQ(sys::SlotOfCell(0, 0), 0);
    EXPECT_EQ(sys::SlotOfCell(3, 9), 39);
    EXPECT_EQ(sys::SlotOfCell(10, 2), 102);
    EXPECT_EQ(sys::SlotOfCell(11, 0), 110);
    EXPECT_EQ(sys::PageOfSlot(110), 11);
    EXPECT_EQ(sys::PageOfSlot(105), 10);

    // Slot 0 is written last, yet the newest save is slot 57; auto-save 103 is the newest of the ring.
    Saves({101, 57, 103, 0});
    editor_t load(false, false);
    load.find_newest();
    EXPECT_EQ(load.newest, 57);
    EXPECT_EQ(load.newest_auto, 103);
    EXPECT_EQ(load.first_page(-1), 5);
    EXPECT_EQ(load.first_page(10), 10);
    EXPECT_EQ(load.slot_kind(0), 4);
    EXPECT_EQ(load.slot_kind(57), 5);
    EXPECT_EQ(load.slot_kind(103), 5);
    EXPECT_EQ(load.slot_kind(101), 1);
    EXPECT_EQ(load.page_count, 12);

    // An interrupt save written later is newer; the save screen, with ten pages, clamps its page.
    sys::SlotRecord(57)->time = 5;
    WriteSlot(110, "interrupt");
    Saves({57, 110});
    editor_t save(true, false);
    save.find_newest();
    EXPECT_EQ(save.newest, 110);
    EXPECT_EQ(save.first_page(-1), 9);
    EXPECT_EQ(save.page_count, 10);

    // Nothing saved: the first page.
    sys::SaveSlots() = {};
    sys::SaveSlots().scanned = true;
    editor_t empty(false, false);
    empty.find_newest();
    EXPECT_EQ(empty.first_page(-1), 0);
}

TEST_F(ScreensTest, EachStateEnablesItsSlots) {
    Saves({3, 104, 110});
    editor_t load(false, false);
    struct row_t {
        int32_t state;
        bool used3, empty4, auto104, interrupt110;
    };
    const row_t rows[] = {
        {0, true, false, true, true},    // load: slots holding data
        {1, true, false, true, false},   // copy source: 0 to 109
        {2, true, false, false, false},  // move source: 0 to 99
        {3, true, false, false, true},   // delete: 0 to 99 and 110
        {4, true, true, false, false},   // destinations: 0 to 99, empty too
        {5, true, true, false, false},
    };
    for (const row_t& row : rows) {
        load.state = row.state;
        SCOPED_TRACE(row.state);
        EXPECT_EQ(load.slot_enabled(3), row.used3);
        EXPECT_EQ(load.slot_enabled(4), row.empty4);
        EXPECT_EQ(load.slot_enabled(104), row.auto104);
        EXPECT_EQ(load.slot_enabled(110), row.interrupt110);
    }
    editor_t save(true, false);
    EXPECT_TRUE(save.slot_enabled(4));
    EXPECT_FALSE(save.slot_enabled(104));
}

TEST_F(ScreensTest, CopyAsksOnlyOntoAUsedSlotAndMoveNeverAsks) {
    Saves({1, 2});
    editor_t menu(false, false);
    menu.edit_command(1);
    EXPECT_EQ(menu.state, 1);
    EXPECT_FALSE(menu.prompt.empty());
    menu.choose_slot(1, menu.slot_enabled(1));
    EXPECT_EQ(menu.state, 4);
    EXPECT_EQ(menu.source, 1);

    // Onto an empty slot: at once, back to choosing a source.
    menu.choose_slot(5, menu.slot_enabled(5));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(SlotTitle(5), "t1");
    EXPECT_EQ(menu.state, 1);
    EXPECT_EQ(LastSound(), "se001");

    // Onto a used slot: the overwrite question first; No keeps the slot.
    menu.choose_slot(1, true);
    menu.choose_slot(2, true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(types[0], sys::kSilentYesNo);
    EXPECT_EQ(menu.pending, 2);
    Answer(false);
    EXPECT_EQ(SlotTitle(2), "t2");
    EXPECT_EQ(menu.pending, -1);
    EXPECT_EQ(LastSound(), "se002");
    menu.choose_slot(2, true);
    Answer(true);
    EXPECT_EQ(SlotTitle(2), "t1");
    EXPECT_EQ(menu.state, 1);

    // A move swaps at once, also onto a used slot.
    menu.edit_command(2);
    menu.choose_slot(5, true);
    menu.choose_slot(1, true);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(menu.state, 2);
    EXPECT_EQ(SlotTitle(1), "t1");  // slot 5 held a copy of slot 1
    EXPECT_TRUE(sys::SlotRecord(5)->present);
}

TEST_F(ScreensTest, DestinationChecksAndCancelSteps) {
    Saves({1});
    editor_t menu(false, false);
    menu.edit_command(1);
    menu.choose_slot(1, true);
    // The source itself ends the copy.
    menu.choose_slot(1, true);
    EXPECT_EQ(menu.state, 0);
    EXPECT_EQ(LastSound(), "se001");
    // A destination of 100 or more is refused and ends it too.
    menu.edit_command(1);
    menu.choose_slot(1, true);
    menu.edit_slot(104, -1);
    EXPECT_EQ(menu.state, 0);
    EXPECT_EQ(LastSound(), "se003");

    // "コピー" again in state 4 goes back to 1; cancel in 4 goes to 1 and forgets the source.
    menu.edit_command(1);
    menu.choose_slot(1, true);
    menu.cancel();
    EXPECT_EQ(menu.state, 1);
    EXPECT_EQ(menu.source, -1);
    menu.cancel();
    EXPECT_EQ(menu.state, 0);
    EXPECT_TRUE(menu.picks.empty());
    menu.cancel();
    EXPECT_EQ(menu.picks, std::vector<int32_t>{-1});
    // A slot that is not enabled buzzes.
    menu.choose_slot(7, false);
    EXPECT_EQ(LastSound(), "se003");
}

TEST_F(ScreensTest, DeleteAsksAndTheDeleteKeyReturnsToTheStateItCameFrom) {
    Saves({1, 2});
    editor_t menu(false, false);
    menu.edit_command(3);
    menu.choose_slot(1, true);
    ASSERT_EQ(boxes.size(), 1u);
    Answer(true);
    EXPECT_FALSE(sys::SlotRecord(1)->present);
    EXPECT_EQ(menu.state, 3);

    menu.edit_command(3);  // back to 0
    ASSERT_EQ(menu.state, 0);
    menu.delete_key(2);
    EXPECT_EQ(menu.state, 3);
    Answer(false);
    EXPECT_EQ(menu.state, 0);
    EXPECT_TRUE(sys::SlotRecord(2)->present);
    // Empty slots and auto-saves cannot be deleted with the key.
    menu.delete_key(4);
    EXPECT_EQ(LastSound(), "se003");
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ScreensTest, DraggingCopiesOrMovesAndShiftAndControlSwitchIt) {
    Saves({1, 2, 104});
    editor_t menu(false, false);
    // A press that never travels 16 pixels starts nothing.
    menu.drag_press(1, 100, 100);
    EXPECT_FALSE(menu.drag_move(110, 105, true));
    menu.drag_release(-1, false);
    EXPECT_EQ(menu.state, 0);

    // A manual slot moves; Control makes it a copy while held.
    menu.drag_press(1, 100, 100);
    ASSERT_TRUE(menu.drag_move(120, 100, true));
    EXPECT_EQ(menu.state, 5);
    menu.drag_keys(false, true);
    EXPECT_EQ(menu.state, 4);
    menu.drag_release(7, false);
    EXPECT_EQ(SlotTitle(7), "t1");
    EXPECT_EQ(SlotTitle(1), "t1");
    EXPECT_EQ(menu.state, 0);

    // An auto-save copies; Shift turns it into a move while held.
    menu.drag_press(104, 0, 0);
    ASSERT_TRUE(menu.drag_move(0, 20, true));
    EXPECT_EQ(menu.state, 4);
    menu.drag_keys(true, false);
    EXPECT_EQ(menu.state, 5);
    menu.drag_keys(false, false);
    EXPECT_EQ(menu.state, 4);
    menu.drag_release(8, false);
    EXPECT_EQ(SlotTitle(8), "t104");

    // Dropped nowhere: "se002" and back to the state it came from.
    menu.drag_press(2, 0, 0);
    ASSERT_TRUE(menu.drag_move(30, 0, true));
    EXPECT_TRUE(menu.dragging());
    menu.cancel();
    EXPECT_EQ(LastSound(), "se003");
    menu.drag_release(-1, false);
    EXPECT_EQ(LastSound(), "se002");
    EXPECT_EQ(menu.state, 0);
    // Dropped on the bin: the delete question.
    menu.drag_press(2, 0, 0);
    ASSERT_TRUE(menu.drag_move(30, 0, true));
    menu.drag_release(-1, true);
    ASSERT_FALSE(boxes.empty());
    Answer(true);
    EXPECT_FALSE(sys::SlotRecord(2)->present);
    EXPECT_EQ(menu.state, 0);
    // Empty slots and the interrupt slot do not drag.
    menu.drag_press(9, 0, 0);
    EXPECT_FALSE(menu.drag_move(30, 0, true));
}

TEST_F(ScreensTest, ResultsCloseTheScreenOrKeepItOpen) {
    editor_t save(true, false), nested_save(true, true), load(false, true);
    save.pending = 3;
    save.on_result(2);
    EXPECT_EQ(save.pending, -1);
    EXPECT_EQ(save.closed, 0);
    save.on_result(0);
    EXPECT_EQ(save.closed, 1);
    nested_save.on_result(0);
    EXPECT_EQ(nested_save.nested_closed, 1);
    EXPECT_EQ(nested_save.interrupted_closes, 0);
    load.on_result(0);
    EXPECT_EQ(load.interrupted_closes, 1);
}

TEST_F(ScreensTest, SwitchingModeNeedsItsSystemFlag) {
    editor_t save(true, true);
    save.side_command(0);
    EXPECT_TRUE(save.switches.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(types[0], sys::kBoxOk);
    systemFlags.set(0);
    save.side_command(0);
    EXPECT_EQ(save.switches, std::vector<int32_t>{0});
    // The current mode's entry buzzes in state 0.
    save.side_command(1);
    EXPECT_EQ(LastSound(), "se003");
    // "戻る" cancels.
    save.side_command(2);
    EXPECT_EQ(save.picks, std::vector<int32_t>{-1});
}

TEST_F(ScreensTest, AnAnswerAfterTheScreenEndedDoesNothing) {
    Saves({1});
    auto menu = std::make_unique<editor_t>(false, false);
    menu->edit_command(3);
    menu->choose_slot(1, true);
    menu.reset();
    Answer(true);
    EXPECT_TRUE(sys::SlotRecord(1)->present);
}

}  // namespace save_load_menu_screens_test
