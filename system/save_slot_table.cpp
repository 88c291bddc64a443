/*
 * Keeps a record per slot, read from the headers of the slot files, and shows these records in the
 * save and load menus. ScanSaveSlots fills the table once and then does nothing until it is
 * forced, so code that changes slot files must force a scan or update the record. The lookups and
 * texts use the table as it stands. FillSaveMenus ties it together: scan, clear the old defaults,
 * find the newest slots, then set each slot's items.
 */
#include "system/save_slot_table.h"

#include <algorithm>
#include <cstring>

#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "olib/text_convert.h"
#include "olib/zf_block.h"
#include "platform/os/clock.h"
#include "platform/window/menu.h"
#include "system/game_save.h"

namespace quenlow::system {

namespace {

// An exclusive end: slot 99 is the last manual one, and 100 begins the automatic saves.
constexpr int32_t kManualSlotEnd = 100;
// "データ無し" and "データ破損" (Shift-JIS).
constexpr const char* kEmptySlotText = "\x83\x66\x81\x5B\x83\x5E\x96\xB3\x82\xB5";
constexpr const char* kDamagedSlotText = "\x83\x66\x81\x5B\x83\x5E\x94\x6A\x91\xB9";

// A plain pointer that owns nothing: the menu must outlive later calls of FillSaveMenus that pass
// null.
platform::window::Menu*& RememberedMenu() {
    static platform::window::Menu* menu = nullptr;
    return menu;
}

// The header of a slot file, when the file holds a usable save.
bool ScanSlot(int32_t slot, SaveSlotRecord& record) {
    // False means an empty slot. A damaged file returns true, with damaged set and present left 0.
    const std::wstring path = SlotFilePath(slot, L".dat");
    DataFindRecord found;
    if (path.empty() || FindDataFileW(path.c_str(), &found, nullptr) == 0) return false;
    uint32_t size = 0;
    local_block_t file = LoadFileToMemory(path.c_str(), &size, 0);
    std::string fault;
    if (!file || !ReadSlotHeader(std::span<const uint8_t>(file.get(), size), record.header, &fault)) {
        // The player made this save: its slot says it is damaged, and the log says why.
        if (!file) fault = "it cannot be read";
        // No fault text means the header was complete but its mark was not -1; such a file counts
        // as no save and is not logged.
        if (fault.empty()) return false;
        WriteLogLineW(L"Save: %ls: %ls; the slot shows it as damaged", LoggedPathW(path.c_str()).c_str(),
                      ToWide(fault, CP_UTF8).c_str());
        // ReadSlotHeader may already have copied a header in, so the record is wiped before it is
        // marked.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.damaged = 1;
        return true;
    }
    // The time is the file's last write, not a value stored in the save; it decides which slot is
    // newest.
    record.time = found.write_time;
    record.present = 1;
    return true;
}

// Decoding goes through the calling thread's code page, so that page has to be the Shift-JIS one
// for the text to come out right.
std::string Utf8FromShiftJis(const std::string& text) {
    return ToMultiByte(ToWide(text, CP_THREAD_ACP), CP_UTF8);
}

}  // namespace

// The header is left alone until the block has unpacked to at least 212 bytes. After that it is
// filled even when the result is false, so callers must not use it then.
bool ReadSlotHeader(std::span<const uint8_t> file, SaveHeader& header, std::string* fault) {
    const auto say = [fault](const char* what) {
        if (fault) *fault = what;
        return false;
    };
    if (file.empty()) return say("the file is empty");
    if (file.size() < kZfHeaderSize) return say("the file is shorter than its block's header");
    uint32_t unpacked_size = 0;
    local_block_t unpacked = UnpackZfBlock(file.data(), file.size(), &unpacked_size);
    if (!unpacked) return say("its compressed block is cut short or broken");
    // The header and the body length must both be there.
    if (unpacked_size < kMinSaveImageSize) return say("the save in it is shorter than its header");
    std::memcpy(&header, unpacked.get(), kSaveHeaderSize);
    if (header.size == 0) return say("its header is empty");
    // A wrong mark fails without a fault text, which is how ScanSlot tells a foreign file from a
    // broken one.
    return header.mark == -1;
}

SaveSlotTable& SaveSlots() {
    static SaveSlotTable table;
    return table;
}

// Null for -1 as well as for 111 and the work slot 112, so callers have to test the result.
SaveSlotRecord* SlotRecord(int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    return &SaveSlots().records[static_cast<size_t>(slot)];
}

// Without force, a table already scanned is kept and the disk is not touched.
void ScanSaveSlots(bool force) {
    SaveSlotTable& table = SaveSlots();
    if (force) table.scanned = false;
    if (table.scanned) return;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        SaveSlotRecord& record = table.records[static_cast<size_t>(slot)];
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        // Wiped again because a refused file may have left its header behind. Zero bytes are used
        // because a default-built header would carry size 208 and version 5.
        if (!ScanSlot(slot, record)) std::memset(static_cast<void*>(&record), 0, sizeof record);
    }
    table.scanned = true;
}

int32_t FindNewestSlot(int32_t first, int32_t end) {
    int32_t newest = -1;
    uint64_t newest_time = 0;
    for (int32_t slot = std::max(first, 0); slot < end && slot < kSlotCount; ++slot) {
        const SaveSlotRecord& record = SaveSlots().records[static_cast<size_t>(slot)];
        if (!record.present) continue;
        // Times must be strictly later to win, so equal ones keep the lower slot: 50, 70, 70 in
        // slots 3, 4, 5 gives 4. The first present slot is taken even if its time is 0.
        if (newest < 0 || record.time > newest_time) {
            newest = slot;
            newest_time = record.time;
        }
    }
    return newest;
}

std::string SlotMenuText(int32_t slot) {
    const SaveSlotRecord* record = SlotRecord(slot);
    if (record == nullptr) return kEmptySlotText;
    if (!record->present) return AbsentSlotText(*record);
    return platform::os::FormatLocalDateTime(record->time) + " " + HeaderText(record->header.title);
}

// Meant for records whose present flag is 0, which it does not test itself.
const char* AbsentSlotText(const SaveSlotRecord& record) {
    return record.damaged ? kDamagedSlotText : kEmptySlotText;
}

void SetSlotMenuItem(platform::window::Menu& menu, int32_t slot, bool newest) {
    const SaveSlotRecord* record = SlotRecord(slot);
    if (record == nullptr) return;
    const std::string text = Utf8FromShiftJis(SlotMenuText(slot));
    const uint32_t save = kSaveCommandFirst + static_cast<uint32_t>(slot);
    menu.SetItemText(save, text);
    // Only manual slots can be chosen for saving; the automatic and interrupt slots are listed but
    // disabled.
    menu.EnableItem(save, slot < kManualSlotEnd);
    menu.SetDefaultItem(save, newest);
    const uint32_t load = kLoadCommandFirst + static_cast<uint32_t>(slot);
    menu.SetItemText(load, text);
    // A damaged slot has present 0, so it shows its text but cannot be loaded.
    menu.EnableItem(load, record->present != 0);
    menu.SetDefaultItem(load, newest);
}

// Clears the defaults inside submenus at every depth; the items of the menu passed in keep theirs.
void ClearMenuDefaults(platform::window::Menu& popup) {
    for (platform::window::MenuItem& item : popup.items()) {
        if (!item.submenu) continue;
        for (platform::window::MenuItem& inner : item.submenu->items()) inner.is_default = false;
        ClearMenuDefaults(*item.submenu);
    }
}

void FillSaveMenus(platform::window::Menu* menu) {
    if (menu != nullptr) RememberedMenu() = menu;
    menu = RememberedMenu();
    // The scan comes before the menu test, so the table is filled even when no menu has been given
    // yet.
    ScanSaveSlots(false);
    if (menu == nullptr) return;
    // The automatic saves' newest leaves out slot 110, the interrupted game's.
    const int32_t newest_manual = FindNewestSlot(0, kManualSlotEnd);
    // The end is exclusive, so this covers slots 100 to 109.
    const int32_t newest_auto = FindNewestSlot(kFirstAutoSlot, kAutoSlotEnd);
    // A save since the last fill may have moved the newest: no stale default stays.
    ClearMenuDefaults(*menu);
    // Slot 110 is compared with the newest automatic slot, which is at most 109, so it never
    // becomes a default. A search that found nothing gives -1, which matches no slot.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        SetSlotMenuItem(*menu, slot, slot == (slot < kManualSlotEnd ? newest_manual : newest_auto));
}

}  // namespace quenlow::system
