// The shop's two lists: its goods, which the player buys (`sell_menu_t`: the shop
// sells), and the player's belongings, which the player sells (`buy_menu_t`: the shop
// buys). A decided row opens a quantity window beside it; a decided quantity pays or
// earns through the money block and moves the items through the game-data interface.
// The quantity offered is what fits the belongings, the purse and the money limit; a
// window that can offer nothing shows why instead. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camp/itemlike/item_rows.h"

namespace quenlow::camp {

class money_viewer_t;

// The money block of the running place, or null.
money_viewer_t* money_viewer_of(system_t* camp);

class trade_menu_t : public itemlike_submenu_t {
public:
    // An item row with the change of money per unit (< 0 the player pays).
    class data_t : public item_data_t {
    public:
        data_t(system_t* camp, const data::item_t& record, int32_t delta)
            : item_data_t(camp, record), money_delta(delta) {}
        void show_detail(parts_t& parts, int32_t mode) const override;
        // The money block's change for `count` units, then the item's detail.
        void preview_quantity(parts_t& parts, int32_t count) const;
        virtual int32_t detail_mode() const = 0;

        int32_t money_delta;
    };

    // Both lists: centred 50 to the left at y 133, rows after two blank icon cells, a
    // closing row.
    class plugin_t : public itemlike_plugin_t {
    public:
        explicit plugin_t(system_t* camp) : system(camp) {}
        void window_position(point_t& out) override;
        void row_prefix(std::string& out) override { out = "{00}{00}"; }
        bool has_back_row() override { return true; }
        // The quantity window opens over the list's right edge.
        float sub_window_inset() override { return kCascadeInset; }
        system_t* system;
    };

    trade_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp, const node_path_t& parent_path,
                 const itemlike_data_t& decided);

    int32_t translate_input(int32_t id, bool repeated, bool from_pointer) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    const data_t* trade_row = nullptr;
    point_t position;
    int32_t offered = 0;  // the largest quantity listed (0 for a message)
};

class sell_menu_t : public trade_menu_t {
public:
    class data_t : public trade_menu_t::data_t {
    public:
        using trade_menu_t::data_t::data_t;
        bool is_enabled() const override { return money_delta < 0; }
        int32_t detail_mode() const override { return 1; }
        void show_detail_default(parts_t& parts) const override { show_detail(parts, 1); }
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };
    // A goods row while the list is open: it shows how many the player carries.
    class data_ex : public data_t {
    public:
        data_ex(system_t* camp, const data::item_t& record, int32_t delta, int32_t carried)
            : data_t(camp, record, delta), owned(carried) {}
        void count_text(std::string& out) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        int32_t owned;
    };
    class plugin_t : public trade_menu_t::plugin_t {
    public:
        plugin_t(system_t* camp, int32_t currency_mode);
        int32_t window_width() override { return 462; }
        void title(std::string& out) override;
        void header(std::string& out) override;
        void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;

        int32_t mode;
    };

    sell_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp, const node_path_t& parent_path,
                const itemlike_data_t& decided)
        : trade_menu_t(self, camp, parent_path, decided) {
        open();
    }
    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
};

class buy_menu_t : public trade_menu_t {
public:
    class data_t : public trade_menu_t::data_t {
    public:
        data_t(system_t* camp, const data::item_t& record, int32_t delta, int32_t index)
            : trade_menu_t::data_t(camp, record, delta), held{&data::items_list(), index} {}
        void count_text(std::string& out) const override;
        bool is_enabled() const override { return money_delta > 0; }
        int32_t detail_mode() const override { return 3; }
        void show_detail_default(parts_t& parts) const override { show_detail(parts, 3); }
        const holding_t* holding() const override { return &held; }
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        holding_t held;
    };
    class plugin_t : public trade_menu_t::plugin_t, public organizable_t {
    public:
        using trade_menu_t::plugin_t::plugin_t;
        int32_t window_width() override { return 399; }
        void title(std::string& out) override;
        void header(std::string& out) override;
        void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;
        bool assigns_shortcuts() override { return true; }
        std::vector<int32_t> sort_keys() override;
        std::vector<data::item_t>* items_for_sort() override;
        std::size_t item_count() override;
        void sort(int32_t key) override;
    };

    buy_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp, const node_path_t& parent_path,
               const itemlike_data_t& decided)
        : trade_menu_t(self, camp, parent_path, decided) {
        open();
    }
    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
};

// The quantity windows' page keys: a page up (3) and down (4) become the ends.
int32_t quantity_window_input(int32_t id);
// The cursor on a quantity window's closing row (`value` true): no change of money
// and, for the closing row, its help. False for any other row.
bool closing_row_parts(system_t* camp, const any::CAny& value, parts_t& parts);

// The x of a list window of that width: centred, 50 to the left, halves to even.
int32_t trade_window_x(int32_t width);
// How many of the goods item fit the belongings (stacks filled first).
int32_t goods_room(const data::item_t& item);

}  // namespace quenlow::camp
