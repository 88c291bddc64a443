// The lists that move items between the player's lists: entrusting belongings to the
// storage, withdrawing from the storage, taking what the delivery box holds, and in
// the dungeon swapping a carried item for the one lying at the player's feet.
//
// A decided row moves one unit, or the whole stack while a Ctrl key is held, and the
// list is rebuilt; a move the receiving list cannot take is refused ("se003"). The
// three storage lists are titled with how full the receiving list is. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "camp/itemlike/item_rows.h"
#include "data/items.h"

namespace quenlow::camp {

// A row that moves its entry into `target` when decided.
class moving_row_t : public item_data_t {
public:
    moving_row_t(system_t* camp, const data::item_t& record, data::item_list_t& from, int32_t index,
                 data::item_list_t& to, int32_t detail_mode)
        : item_data_t(camp, record), held{&from, index}, target(&to), mode(detail_mode) {}
    const holding_t* holding() const override { return &held; }
    void show_detail_default(parts_t& parts) const override { show_detail(parts, mode); }
    int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                bool repeat) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<moving_row_t>(*this); }

    holding_t held;
    data::item_list_t* target;
    int32_t mode;
};

// One of the three storage lists: the list it shows, the list it fills, the title's
// format and command text.
class storage_plugin_t : public packed_itemlike_plugin_t {
public:
    storage_plugin_t(system_t* camp, data::item_list_t& shown, data::item_list_t& receiving, int32_t format,
                     int32_t command, int32_t detail_mode)
        : packed_itemlike_plugin_t(camp, shown),
          target(&receiving),
          format_id(format),
          command_id(command),
          mode(detail_mode) {}
    void window_position(point_t& out) override;
    void title(std::string& out) override;
    bool has_back_row() override { return true; }
    bool wide_cursor() override { return true; }
    std::shared_ptr<const itemlike_data_t> make_row(const data::item_t& item, int32_t index) override {
        return std::make_shared<moving_row_t>(system, item, *list, index, *target, mode);
    }

    data::item_list_t* target;
    int32_t format_id;
    int32_t command_id;
    int32_t mode;
};

class entrust_menu_t {
public:
    class plugin_t : public storage_plugin_t {
    public:
        explicit plugin_t(system_t* camp);
        bool assigns_shortcuts() override { return true; }
    };
};

class withdraw_menu_t {
public:
    class plugin_t : public storage_plugin_t {
    public:
        explicit plugin_t(system_t* camp);
    };
};

class delivery_menu_t {
public:
    class plugin_t : public storage_plugin_t {
    public:
        explicit plugin_t(system_t* camp);
    };
};

class swap_menu_t {
public:
    class data_t : public belongings_item_data_t {
    public:
        data_t(system_t* camp, const data::item_t& record, int32_t index,
               std::shared_ptr<const data::item_t> on_floor)
            : belongings_item_data_t(camp, record, index), floor_item(std::move(on_floor)) {}
        bool is_enabled() const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        std::shared_ptr<const data::item_t> floor_item;
    };
    class plugin_t : public belongings_plugin_t {
    public:
        plugin_t(system_t* camp, std::shared_ptr<const data::item_t> on_floor, std::string name)
            : belongings_plugin_t(camp), floor_name(std::move(name)), floor_item(std::move(on_floor)) {}
        void title(std::string& out) override { out = floor_name; }
        bool reopen_on_switch() override { return true; }
        std::shared_ptr<const itemlike_data_t> make_row(const data::item_t& item, int32_t index) override {
            return std::make_shared<data_t>(system, item, index, floor_item);
        }

        std::string floor_name;
        std::shared_ptr<const data::item_t> floor_item;
    };
};

// Either Ctrl key is held (the keyboard state the camp reads).
bool ctrl_held();

}  // namespace quenlow::camp
