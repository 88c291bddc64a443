/*
 * Builds a seven-entry menu, greys what can't be used now and turns the chosen entry into a pushed
 * screen, a closed menu or a posted window message. An entry's command travels as the item's data:
 * setup stores it, on_select switches on it, and the window-mode refresh finds its item by it.
 * Window mode, settings, title and quit are not carried out here but posted through the shell. The
 * first two of these also have a branch in on_message. Code that reads or changes the item list in
 * setup and on_message holds the menu lock.
 */
#include "system/system_menu.h"

#include <mutex>

#include "menu/lock.h"
#include "menu/menu2.h"
#include "scenario/commands/scene_commands.h"
#include "system/system_services.h"
#include "system/toplevel_actions.h"

namespace quenlow::system {

namespace system_menu_local {

// The entries' texts in Shift-JIS.
constexpr const char* kSaveText = "\x83\x5a\x81\x5b\x83\x75";  // "セーブ"
constexpr const char* kLoadText = "\x83\x8d\x81\x5b\x83\x68";  // "ロード"
// The second byte of 表 is 0x5C, the ASCII backslash, so code that walks this text must step by
// Shift-JIS characters, not by bytes.
constexpr const char* kToWindowText =                          // "ウィンドウ表示にする"
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x95\x5c\x8e\xa6\x82\xc9\x82\xb7\x82\xe9";
constexpr const char* kToFullScreenText =  // "フルスクリーンにする"
    "\x83\x74\x83\x8b\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93\x82\xc9\x82\xb7\x82\xe9";
constexpr const char* kSettingsText = "\x8a\xc2\x8b\xab\x90\xdd\x92\xe8";  // "環境設定"
constexpr const char* kTitleText =
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe9";                // "タイトルに戻る"
constexpr const char* kQuitText = "\x83\x51\x81\x5b\x83\x80\x8f\x49\x97\xb9";  // "ゲーム終了"
constexpr const char* kBackText = "\x96\xdf\x82\xe9";                          // "戻る"

// The colour is only the look of an entry; what disables it is the command 0 stored beside it in
// setup.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u;

// Without a post function in the shell the message is dropped silently.
void Post(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (ToplevelShell().post) ToplevelShell().post(message, wparam, lparam);
}

bool SlotScreenOpen() {
    return IsSaveLoadMenuOpen();
}

}  // namespace system_menu_local

using namespace system_menu_local;

// Built on the first call, so code that fills it during start-up finds it ready whatever the order
// of initialisation.
slot_screen_link_t& SlotScreenLink() {
    static slot_screen_link_t link;
    return link;
}

system_menu_t::system_menu_t() : toplevel_menu_ex(true) {}

const char* system_menu_t::WindowModeText() {
    const toplevel_shell_t& shell = ToplevelShell();
    // A shell that can't tell its mode counts as windowed, so the entry then offers full screen.
    const bool windowed = !shell.windowed || shell.windowed();
    return windowed ? kToFullScreenText : kToWindowText;
}

// Availability is judged once, here: flags that change while the menu is open don't recolour the
// entries or change their commands.
void system_menu_t::setup() {
    std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
    menu2::CMenu2& menu = *list_;
    // Turns vertical wrapping on and hands the horizontal setting back as it was.
    menu.SetWrap(menu.wrap_horizontal != 0, true);
    // Saving and loading both need a way to make the screen and no slot screen already open; each
    // then has a system flag of its own.
    const bool slot_free = !SlotScreenOpen() && SlotScreenLink().make_nested;
    const bool can_save = slot_free && scenario::GetSystemFlag(1) != 0;
    const bool can_load = slot_free && scenario::GetSystemFlag(0) != 0;
    const bool can_title = scenario::GetSystemFlag(2) != 0;
    const auto add = [&](const char* text, int32_t command, bool enabled) {
        menu.AddItem(
            menu2::CMenu2Item(0x10000, text, enabled ? kWhite : kGrey, any::CAny(enabled ? command : 0)));
    };
    add(kSaveText, kSystemMenuSave, can_save);
    add(kLoadText, kSystemMenuLoad, can_load);
    add(WindowModeText(), kSystemMenuWindowMode, true);
    add(kSettingsText, kSystemMenuSettings, true);
    add(kTitleText, kSystemMenuTitle, can_title);
    add(kQuitText, kSystemMenuQuit, true);
    add(kBackText, kSystemMenuBack, true);
}

// Not decided means cancelled: it sounds and closes like the Back entry.
void system_menu_t::on_select(menu2::CMenu2& menu, bool decided, const int32_t* cursor_row) {
    if (!decided) {
        PlayMenuSound("se002");
        CloseNestedMenus(false);
        return;
    }
    // A decide without a row (the cursor away from the items) stands on row 0.
    const int32_t row = cursor_row ? *cursor_row : menu.GetCursor().row;
    // Guards the lookup on an empty menu too: row 0 is then not below the row count of 0.
    if (row < 0 || row >= static_cast<int32_t>(menu.GetRowCount())) return;
    FlushChoiceInput();
    const menu2::CMenu2Item* item = menu.GetItem({0, row});
    const int64_t* command = item ? item->data.GetInt64() : nullptr;
    if (!command) {
        PlayMenuSound("se003");
        return;
    }
    switch (*command) {
        case kSystemMenuSave:
        case kSystemMenuLoad: {
            const slot_screen_link_t& link = SlotScreenLink();
            // The link is tested again here; an empty link or a null result buzzes and leaves the
            // menu open.
            std::shared_ptr<toplevel_menu_t> screen =
                link.make_nested ? link.make_nested(*command == kSystemMenuSave) : nullptr;
            if (!screen) {
                PlayMenuSound("se003");
                return;
            }
            PlayMenuSound("se001");
            // The screen goes on top and this menu is not closed.
            PushToplevelMenu(std::move(screen));
            return;
        }
        case kSystemMenuBack:
            PlayMenuSound("se002");
            CloseNestedMenus(false);
            return;
        case kSystemMenuWindowMode:
            PlayMenuSound("se001");
            // The menu stays open, which is why its text has to be refreshed afterwards; see
            // on_message.
            Post(kMessageCommand, kCommandWindowMode, 0);
            return;
        case kSystemMenuSettings:
            PlayMenuSound("se001");
            // The nested menus close before the command is posted, and no member is used after the
            // close.
            CloseNestedMenus(false);
            Post(kMessageCommand, kCommandSettings, 0);
            return;
        case kSystemMenuTitle:
            Post(kMessageCommand, kCommandBackToTitle, 0);
            return;
        case kSystemMenuQuit:
            Post(kMessageClose, 0, 0);
            return;
        // Disabled entries arrive here with command 0, which matches none of the cases.
        default:
            PlayMenuSound("se003");
            return;
    }
}

bool system_menu_t::on_message(window_handle_t, uint32_t message, uintptr_t wparam, intptr_t) {
    // The low word of a command message is the identifier; the high word is 1 when it comes from
    // an accelerator. So 0x1A02C still matches 41004 (0xA02C).
    if (message == kMessageCommand && (wparam & 0xFFFF) == kCommandWindowMode) {
        Post(kMessageRefreshWindowMode, 0, 0);
        return true;
    }
    if (message == kMessageCommand && (wparam & 0xFFFF) == kCommandSettings) {
        // The settings open over the game itself: every menu closes first and the
        // command comes back once the overlay is gone.
        CloseAllToplevelMenus();
        // Both stay 0 when the shell can't report the cursor.
        int32_t x = 0, y = 0;
        if (ToplevelShell().client_cursor) ToplevelShell().client_cursor(&x, &y);
        // Packs y into the high word and x into the low one: (300, 200) gives 0x00C8012C. The
        // masks keep a negative coordinate from spilling into the other half.
        Post(kMessageMouseMove, 0,
             static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF)));
        // Must follow the closing of the menus: if this menu still received messages, the command
        // would come back to this branch and be posted again without end. Nothing after the close
        // touches a member.
        Post(kMessageCommand, kCommandSettings, 0);
        return false;
    }
    if (message == kMessageRefreshWindowMode) {
        std::lock_guard<quenlow::critical_section_t> lock(menu2::GetLock());
        const char* text = WindowModeText();
        if (std::deque<menu2::CMenu2Item>* items = list_->Items()) {
            for (menu2::CMenu2Item& item : *items) {
                const int64_t* command = item.data.GetInt64();
                // Skips items without a command, other entries, and an entry whose text is right
                // already.
                if (!command || *command != kSystemMenuWindowMode || item.text == text) continue;
                item.SetText(text);
            }
        }
        // Set even when no text changed, so the message also serves to force a new layout.
        list_->dirty |= menu2::kDirtyItems | menu2::kDirtyPlacement;
        return true;
    }
    return true;
}

}  // namespace quenlow::system
