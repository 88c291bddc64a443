// The save slot table: for every slot whether it holds a save, its header and when
// it was written, so that the menus need not open the slot files each time.
//
// One scan fills it from the slot files; saves, loads, copies, swaps and deletes
// keep it current in place. FillSaveMenus writes it into the menu bar's load and
// save items (40200 + slot, 40400 + slot). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "system/save_slot_files.h"

namespace platform::window {
class Menu;
}

namespace quenlow::system {

struct SaveSlotRecord {
    SaveHeader header;
    uint64_t time = 0;  // file time (100 ns since 1601, UTC) of the last write
    uint8_t present = 0;
    // Not present although a slot file is there: the file cannot be read as a save
    // (cut short, emptied, its block broken).
    uint8_t damaged = 0;
};

struct SaveSlotTable {
    std::array<SaveSlotRecord, kSlotCount> records{};
    bool scanned = false;
};

SaveSlotTable& SaveSlots();
// The record of a slot 0 to 110 (null for any other).
SaveSlotRecord* SlotRecord(int32_t slot);

// The header of a slot file's bytes; true when it holds a usable save (a whole
// header and body length, size field not 0, mark -1). Otherwise `fault`, when
// given, says what is wrong; it stays empty for a whole save not marked as usable.
bool ReadSlotHeader(std::span<const uint8_t> file, SaveHeader& header, std::string* fault = nullptr);
// Fills the table from the slot files; nothing when it was scanned and force is off.
void ScanSaveSlots(bool force);
// The newest present slot in [first, end) (equal times: the lower slot); -1 for none.
int32_t FindNewestSlot(int32_t first, int32_t end);
// The text of a slot's menu items: date, time and title, or "データ無し" (Shift-JIS).
std::string SlotMenuText(int32_t slot);
// What a slot without a save shows (Shift-JIS): "データ無し", or "データ破損" when
// its file is damaged.
const char* AbsentSlotText(const SaveSlotRecord& record);

// Writes a slot's record into its load and save items (40200 + slot, 40400 + slot;
// items the menu lacks are skipped): the text, the enabled state, and the default
// (bold) state when it is the newest save.
void SetSlotMenuItem(platform::window::Menu& menu, int32_t slot, bool newest);
// No item below the popup's own items keeps the default state.
void ClearMenuDefaults(platform::window::Menu& popup);
// Writes the table into the load and save items of the menu (the menu given last
// when null), the newest manual save (slots 0 to 99) and the newest automatic one
// (100 to 109) as the defaults. The menu's texts are UTF-8.
void FillSaveMenus(platform::window::Menu* menu);

}  // namespace quenlow::system
