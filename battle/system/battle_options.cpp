/*
 * Moves the battle options between their global values, the registry and the settings page. One
 * table of name, value and default drives loading, saving and resetting, so those three treat each
 * option alike, while the page code names the globals directly. The page is filled from the
 * globals, a choice in the sort list changes its global at once, and the check boxes are read back
 * when the page is taken, which also saves all options.
 */
#include "battle/system/battle_options.h"

#include <array>
#include <string>

#include "olib/registry_settings.h"
#include "olib/unreadable_setting.h"
#include "platform/window/overlay/dialog_page.h"

namespace quenlow::battle {

namespace battle_options_local {

// Compares the text, not the pointer, so a name from any source matches; case matters.
const battle_option_t* find_option(const char* name) {
    for (const battle_option_t& option : kBattleOptions)
        if (std::string(option.name) == name) return &option;
    return nullptr;
}

// The default goes along because the registry helper needs it to decide whether a value is to be
// stored.
void save_option(const battle_option_t& option) {
    WriteRegistryDwordIfChanged("main", option.name, static_cast<uint32_t>(*option.value),
                                static_cast<uint32_t>(option.default_value));
}

// The position of an entry is the stored mode: 0 is the first and 2, the default, the third.
// Reordering them would change the meaning of values already saved.
const std::array<const char*, 4> kSortEntries = {"整頓しない", "ダンジョンでは整頓しない", "整頓できる",
                                                 "自動で整頓する"};

struct help_entry_t {
    int control;
    const char* text;
};
const std::array<help_entry_t, 5> kHelpTexts = {{
    {kSkipBox, "敵と接近中や、何かの上に乗ってもスキップ状態を解除しません。"},
    {kTextBox, "敵の残りＨＰや、罠の名前などを常に表示します。"},
    {kReopenBox, "ターンを消費しない行動を行った後、コマンドメニューを開きなおします。"},
    {kSortList,
     "道具を整頓するかどうかを決めます。\n\n整頓しない\t\t整頓コマンドが表示されません。\n"
     "ダンジョンでは整頓しない\tダンジョン内では整頓コマンドが表示されません。\n"
     "整頓できる\t\t整頓コマンドが表示されます。\n"
     "自動で整頓する\t\t道具一覧を開くたびに自動で整頓します。\n\n"
     "Shiftキーを押しながら道具一覧を開いたときは この設定を無視し、整頓コマンドを表示します。"},
    {kExclamationBox, "通路で敵と遭遇した時に、！マークを表示し一瞬立ち止まります。"},
}};

void show_options(platform::window::DialogPage& page) {
    page.SetCheck(kSkipBox, BtlSkipEnable != 0);
    page.SetCheck(kTextBox, BtlTextVisible != 0);
    page.SetCheck(kExclamationBox, BtlExclamation != 0);
    page.SetCheck(kReopenBox, BtlReopen != 0);
    // A stored mode outside the entries shows no selection.
    page.Select(kSortList, BtlSortMode);
}

}  // namespace battle_options_local

using namespace battle_options_local;

void load_battle_options() {
    for (const battle_option_t& option : kBattleOptions) {
        uint32_t stored = 0;
        // The number is taken without a range check, so a stored sort mode of 7 is held as 7.
        if (ReadStrictDword("main", option.name, &stored) == 1)
            *option.value = static_cast<int32_t>(stored);
        else
            LogUnreadableNumberSetting("main", option.name, *option.value);
    }
}

void save_battle_options() {
    for (const battle_option_t& option : kBattleOptions) save_option(option);
}

bool save_battle_option(const char* name) {
    const battle_option_t* option = name ? find_option(name) : nullptr;
    if (option == nullptr) return false;
    save_option(*option);
    return true;
}

void reset_battle_options() {
    for (const battle_option_t& option : kBattleOptions) {
        *option.value = option.default_value;
        // Deleting instead of storing the default lets a later save leave the registry without the
        // value.
        DeleteRegistryValue(kRegCurrentUser, "main", option.name);
    }
}

void init_battle_options_page(platform::window::DialogPage& page) {
    // The entries must be in the list before show_options selects one of them.
    page.SetEntries(kSortList, {kSortEntries.begin(), kSortEntries.end()});
    show_options(page);
    page.Hide(kHiddenBox);
    for (const help_entry_t& entry : kHelpTexts) page.AttachHelpText(entry.control, entry.text);
}

void battle_options_page_command(platform::window::DialogPage& page, int control) {
    if (control == kSortList) {
        const int chosen = page.Selection(kSortList);
        // A negative index means no selection; the mode then stays as it was.
        if (chosen >= 0) BtlSortMode = chosen;
    } else if (control == kResetButton) {
        reset_battle_options();
        show_options(page);
    }
}

// The sort mode is not read here, as the command handler has already stored it in its global; the
// save below covers it too.
void take_battle_options_page(platform::window::DialogPage& page) {
    BtlSkipEnable = page.IsChecked(kSkipBox) ? 1 : 0;
    BtlTextVisible = page.IsChecked(kTextBox) ? 1 : 0;
    // A page without the box leaves the option as it is.
    if (page.find(kReopenBox)) BtlReopen = page.IsChecked(kReopenBox) ? 1 : 0;
    BtlExclamation = page.IsChecked(kExclamationBox) ? 1 : 0;
    save_battle_options();
}

}  // namespace quenlow::battle
