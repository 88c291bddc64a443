// The rows of the skill shortcut menu: each of the ten slots wraps the row of the
// skill-like list its entry comes from (skills, devil arts, summons, recalls) and puts
// the slot's digit in front of the name: "1" to "9" and "0", the digits of the slots'
// default keys. The row is enabled, and describes itself, only when the shortcut menu
// found its entry available; everything else is the wrapped row's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "camp/itemlike/itemlike.h"

namespace quenlow::camp {

// The digit a slot reads: (index + 1) mod 10.
constexpr int32_t shortcut_slot_digit(int32_t index) {
    return (index + 1) % 10;
}

class shortcuts_menu_t {
public:
    // The list of the ten slots and its item rows (camp/menus/shortcuts_menu.h).
    class plugin_t;
    class common_data_t;
    class have_data_t;
    class devoid_data_t;
    class empty_data_t;

    // `Base` is an item-like row; its own constructor arguments follow the two fields.
    template <class Base>
    class skill_data_t : public Base {
    public:
        template <class... Args>
        skill_data_t(int32_t slot_digit, bool available, Args&&... args)
            : Base(std::forward<Args>(args)...), digit(slot_digit), available(available ? 1 : 0) {}

        // The digit, a blank, icon 0 and the name.
        void name_text(std::string& out) const override {
            std::string name;
            Base::name_text(name);
            out = std::to_string(digit) + " {00}" + name;
        }
        void count_text(std::string& out) const override { out.clear(); }
        bool is_enabled() const override { return available != 0 && Base::is_enabled(); }
        void show_detail(parts_t& parts, int32_t mode) const override {
            if (available) Base::show_detail(parts, mode);
        }
        void show_detail_default(parts_t& parts) const override {
            if (available) Base::show_detail_default(parts);
        }
        std::unique_ptr<itemlike_data_t> clone() const override {
            return std::make_unique<skill_data_t>(*this);
        }

        int32_t digit = 0;
        uint8_t available = 0;
    };
};

}  // namespace quenlow::camp
