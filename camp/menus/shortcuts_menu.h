// The shortcuts menu: the ten shortcut slots (keys 1 to 9 and 0) in key order with
// what each holds, an item, a skill, a devil skill, a repos skill or a summon, and the
// held thing used straight from the list. The command menu opens it (command 64), and
// so does the dungeon's shortcut key.
//
// Item slots become one of three rows: the belongings entry the slot stands for
// (`have_data_t`, used the way its kind is used: equipped, used, thrown or a tool's
// target list), an item no longer carried (`devoid_data_t`, grey, with its name and
// plus), or an empty slot (`empty_data_t`, text 144). Skill slots wrap the skill
// lists' rows (shortcut_rows.h). The list is filled once per open. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "camp/itemlike/item_rows.h"
#include "camp/menus/shortcut_rows.h"

namespace quenlow::camp {

// What the held item's row does: 1 nothing, 2 appraise, 3 use (a consumable of use
// kind 2), 4 extra tool, 5 use, 6 equip, 7 unequip, 8 to 10 throw (modes 0 to 2), 11
// transfer tool.
enum shortcut_action_t : int32_t {
    kShortcutRefused = 1,
    kShortcutAppraise = 2,
    kShortcutUseKind2 = 3,
    kShortcutExtra = 4,
    kShortcutUse = 5,
    kShortcutEquip = 6,
    kShortcutUnequip = 7,
    kShortcutThrow = 8,
    kShortcutThrowFar = 9,
    kShortcutThrowArc = 10,
    kShortcutTransfer = 11,
};

class shortcuts_menu_t::common_data_t {
public:
    explicit common_data_t(int32_t slot_digit) : digit(slot_digit) {}
    int32_t digit;
};

class shortcuts_menu_t::have_data_t : public belongings_item_data_t, public common_data_t {
public:
    have_data_t(system_t* camp, const data::item_t& record, int32_t index, int32_t slot_digit)
        : belongings_item_data_t(camp, record, index), common_data_t(slot_digit) {}

    void name_text(std::string& out) const override;
    void count_text(std::string& out) const override { out.clear(); }
    bool is_enabled() const override { return code() != kShortcutRefused; }
    void show_detail_default(parts_t& parts) const override;
    int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                bool repeat) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<have_data_t>(*this); }

    // The action code, computed on first use.
    int32_t code() const;

    mutable int32_t action_code = 0;
};

class shortcuts_menu_t::devoid_data_t : public item_data_t, public common_data_t {
public:
    devoid_data_t(system_t* camp, const data::item_t& record, int32_t slot_digit)
        : item_data_t(camp, record), common_data_t(slot_digit) {}

    void name_text(std::string& out) const override;
    void count_text(std::string& out) const override { out.clear(); }
    bool is_enabled() const override { return false; }
    void show_detail_default(parts_t& parts) const override;
    int32_t act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t&, bool) const override { return -1; }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<devoid_data_t>(*this); }
};

class shortcuts_menu_t::empty_data_t : public itemlike_data_t, public common_data_t {
public:
    explicit empty_data_t(int32_t slot_digit) : common_data_t(slot_digit) {}

    void key(item_key_t& out) const override { out = {0, 0}; }
    void name_text(std::string& out) const override;
    void count_text(std::string& out) const override { out.clear(); }
    bool is_enabled() const override { return false; }
    void show_detail(parts_t&, int32_t) const override {}
    void show_detail_default(parts_t&) const override {}
    int32_t act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t&, bool) const override { return -1; }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<empty_data_t>(*this); }
};

class shortcuts_menu_t::plugin_t : public itemlike_plugin_t {
public:
    // `pressed`: the slot whose key opened the menu in the dungeon (its row takes the
    // cursor), -1 for none.
    explicit plugin_t(system_t* camp, int32_t pressed = -1) : system(camp), pressed_slot(pressed) {}

    int32_t visible_rows() override { return -1; }
    int32_t window_width() override { return -1; }
    void window_position(point_t& at) override { at = {160, 140}; }
    void title(std::string& out) override;
    void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;
    int32_t initial_row() override { return pressed_slot >= 0 && pressed_slot <= 9 ? pressed_slot : -1; }
    bool rows_by_number() override { return true; }
    bool reopen_on_switch() override { return true; }
    bool uses_balloon() override { return false; }

    system_t* system;
    int32_t pressed_slot;
};

// The item-removed display name without its icon tags ("{..}").
std::string strip_icon_tags(const std::string& text);

}  // namespace quenlow::camp
