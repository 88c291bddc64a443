// The slot table: the scan of the slot files, the newest slot and the menu bar's
// slot items.
#include "system/save_slot_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "olib/text_convert.h"
#include "platform/window/menu.h"
#include "tests/support/default_item.h"
#include "tests/support/log_capture.h"
#include "tests/system/save_fixture.h"

namespace save_slot_table_test {

namespace sys = quenlow::system;
using save_fixture::SaveFolderTest;

class SaveSlotTableTest : public SaveFolderTest {};

TEST_F(SaveSlotTableTest, OnlyWholeImagesWithTheMarkArePresent) {
    WriteSlot(0, "zero");
    WriteSlot(1, "unmarked", "body", 0);
    WriteSaveFile("save003.dat", "ZF");
    // An image of 211 bytes: its header is whole but its body length is not.
    const std::vector<uint8_t> short_image(211, 0xFF);
    uint32_t size = 0;
    local_block_t packed = PackZfBlock(-1, short_image.data(), 211, &size);
    WriteSaveFile("save004.dat", std::string(reinterpret_cast<const char*>(packed.get()), size));
    sys::ScanSaveSlots(false);
    EXPECT_TRUE(sys::SlotRecord(0)->present);
    EXPECT_EQ(sys::HeaderText(sys::SlotRecord(0)->header.title), "zero");
    EXPECT_NE(sys::SlotRecord(0)->time, 0u);
    for (int32_t slot : {1, 2, 3, 4}) {
        EXPECT_FALSE(sys::SlotRecord(slot)->present) << slot;
        EXPECT_EQ(sys::SlotRecord(slot)->header.size, 0u) << slot;  // all zero
    }
    // Scanned once: a new file is seen only with force.
    WriteSlot(5, "five");
    sys::ScanSaveSlots(false);
    EXPECT_FALSE(sys::SlotRecord(5)->present);
    sys::ScanSaveSlots(true);
    EXPECT_TRUE(sys::SlotRecord(5)->present);
}

// A save the player made that was emptied or cut in half is no empty slot: it says
// it is damaged, cannot be loaded, and the log names the file and what is wrong. A
// whole save that is not marked as usable stays an empty slot.
TEST_F(SaveSlotTableTest, AnEmptiedOrHalvedSaveSaysItIsDamaged) {
    static platform::window::Menu menu;
    menu = platform::window::Menu{};
    for (uint32_t id : {40200u, 40201u, 40202u, 40203u}) menu.AppendItem(id, "x");
    WriteSlot(0, "whole");
    WriteSlot(1, "halved", std::string(4000, 'b'));
    const std::string file = SaveFile("save002.dat");
    WriteSaveFile("save002.dat", file.substr(0, file.size() / 2));
    WriteSaveFile("save003.dat", "");
    WriteSlot(3, "unmarked", "body", 0);
    testing_support::LogCapture log;
    sys::FillSaveMenus(&menu);
    const auto utf8 = [](const char* text) { return ToMultiByte(ToWide(text, -1, CP_THREAD_ACP), CP_UTF8); };
    const struct {
        uint32_t item;
        const char* text;
        const char* fault;
    } cases[] = {
        {40201, "データ破損", "save002.dat: its compressed block is cut short or broken"},
        {40202, "データ破損", "save003.dat: the file is empty"},
        {40203, "データ無し", nullptr},
    };
    EXPECT_TRUE(menu.FindItem(40200)->text.ends_with(" whole"));
    for (const auto& c : cases) {
        EXPECT_EQ(menu.FindItem(c.item)->text, c.text) << c.item;
        EXPECT_FALSE(menu.FindItem(c.item)->enabled) << c.item;
        if (c.fault) {
            EXPECT_TRUE(log.contains(c.fault)) << log.text();
        }
    }
    EXPECT_EQ(utf8(sys::AbsentSlotText(*sys::SlotRecord(1))), "データ破損");
    EXPECT_EQ(log.count("the slot shows it as damaged"), 2u) << log.text();
    // The files are named as the log names every path, with this system's separator.
    EXPECT_EQ(log.text().find('\\'), std::string::npos) << log.text();
    EXPECT_TRUE(log.contains("/save002.dat: ")) << log.text();
}

TEST_F(SaveSlotTableTest, TheNewestSlotIsTheLatestTimeAndTheLowerOnATie) {
    sys::SaveSlots().scanned = true;
    EXPECT_EQ(sys::FindNewestSlot(0, 100), -1);
    auto set = [](int32_t slot, uint64_t time) {
        sys::SlotRecord(slot)->present = 1;
        sys::SlotRecord(slot)->time = time;
    };
    set(5, 100);
    EXPECT_EQ(sys::FindNewestSlot(0, 100), 5);
    set(8, 300);
    set(3, 300);
    EXPECT_EQ(sys::FindNewestSlot(0, 100), 3);
    set(104, 50);
    set(110, 900);
    EXPECT_EQ(sys::FindNewestSlot(100, 110), 104);
}

TEST_F(SaveSlotTableTest, TheMenuBarShowsEachSlotAndGreysWhatCannotBeChosen) {
    // The table remembers the menu it filled last: it must outlive the test.
    static platform::window::Menu menu;
    menu = platform::window::Menu{};
    for (uint32_t id : {40200u, 40201u, 40304u, 40310u, 40400u, 40401u}) menu.AppendItem(id, "x");
    WriteSlot(0, "first");
    WriteSlot(104, "auto");
    sys::FillSaveMenus(&menu);
    const std::string empty =
        ToMultiByte(ToWide("\x83\x66\x81\x5B\x83\x5E\x96\xB3\x82\xB5", -1, CP_THREAD_ACP), CP_UTF8);
    EXPECT_EQ(empty, "データ無し");
    EXPECT_TRUE(menu.FindItem(40200)->enabled);
    EXPECT_TRUE(menu.FindItem(40200)->text.ends_with(" first")) << menu.FindItem(40200)->text;
    EXPECT_EQ(menu.FindItem(40400)->text, menu.FindItem(40200)->text);
    EXPECT_FALSE(menu.FindItem(40201)->enabled);
    EXPECT_EQ(menu.FindItem(40201)->text, empty);
    EXPECT_TRUE(menu.FindItem(40401)->enabled);  // an empty slot can be saved to
    EXPECT_TRUE(menu.FindItem(40304)->enabled);
    EXPECT_FALSE(menu.FindItem(40310)->enabled);
    // Without a menu the one given last is filled.
    sys::SlotRecord(1)->present = 1;
    sys::FillSaveMenus(nullptr);
    EXPECT_TRUE(menu.FindItem(40201)->enabled);
}

// The newest manual save and the newest automatic one (slot 110 never counts) are
// the defaults of their load and save items; a refill after the table changed
// leaves no stale default behind.
TEST_F(SaveSlotTableTest, TheNewestManualAndAutomaticSlotsAreTheMenusDefaults) {
    // As the menu bar's "ファイル(&F)" popup: load and save popups holding page popups.
    static platform::window::Menu file;
    file = platform::window::Menu{};
    platform::window::Menu* load = file.AppendPopup("ロード(&L)");
    platform::window::Menu* manual_loads = load->AppendPopup("ロード項目 &1");
    platform::window::Menu* auto_loads = load->AppendPopup("ロード項目 &Auto");
    load->AppendItem(40310, "中断");
    platform::window::Menu* manual_saves = file.AppendPopup("セーブ(&S)")->AppendPopup("セーブ項目 &1");
    for (uint32_t n = 0; n < 10; ++n) {
        manual_loads->AppendItem(40200 + n, "x");
        auto_loads->AppendItem(40300 + n, "x");
        manual_saves->AppendItem(40400 + n, "x");
    }
    file.AppendItem(41003, "終了(&X)");
    file.SetDefaultItem(41003, true);  // not a slot's: the popup's own items keep theirs

    sys::SaveSlots().scanned = true;
    auto set = [](int32_t slot, uint64_t time) {
        sys::SlotRecord(slot)->present = 1;
        sys::SlotRecord(slot)->time = time;
    };
    auto defaults = [] {
        std::vector<uint32_t> ids;
        for (uint32_t id = 40200; id <= 40510; ++id)
            if (testing_support::IsDefaultItem(file, id)) ids.push_back(id);
        return ids;
    };
    set(2, 300);
    set(6, 500);
    set(103, 200);
    set(105, 100);
    set(110, 900);  // the interrupted game's, newer than every other
    sys::FillSaveMenus(&file);
    EXPECT_EQ(defaults(), (std::vector<uint32_t>{40206, 40303, 40406}));
    EXPECT_TRUE(testing_support::IsDefaultItem(file, 41003));

    // A newer save moves the defaults; a tie goes to the lower slot.
    set(8, 500);
    set(104, 700);
    sys::FillSaveMenus(nullptr);
    EXPECT_EQ(defaults(), (std::vector<uint32_t>{40206, 40304, 40406}));
    set(1, 800);
    sys::FillSaveMenus(nullptr);
    EXPECT_EQ(defaults(), (std::vector<uint32_t>{40201, 40304, 40401}));

    // A default set by hand below the popup is cleared by the next fill.
    file.SetDefaultItem(40309, true);
    sys::FillSaveMenus(nullptr);
    EXPECT_EQ(defaults(), (std::vector<uint32_t>{40201, 40304, 40401}));
    // No save at all: no default.
    sys::SaveSlots() = sys::SaveSlotTable{};
    sys::SaveSlots().scanned = true;
    sys::FillSaveMenus(nullptr);
    EXPECT_TRUE(defaults().empty());
}

}  // namespace save_slot_table_test
