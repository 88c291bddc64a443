// The barn's two ways of raising a companion for money: youriki (command 79) raises
// its youriki rank, build-up (command 67) its level. Each is a valet list; a chosen
// valet opens a small window of how far it can be raised now (plus one, plus two …,
// the price previewed on the money block and the change on the valet's sheet), and a
// chosen line pays, raises, flashes the screen, reports what changed and closes the
// window. When nothing can be bought the window is one grey line saying why.
//
// The money, point and level rules are the game data's (data/companions.h). Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camp/menus/valet_menus.h"

namespace quenlow::camp {

// The lines of a raise window that say why nothing can be bought.
enum raise_message_t : int32_t {
    kRaiseNoMoney = 154,
    kYourikiNoPoints = 223,
    kYourikiNotEligible = 224,
    kYourikiAtLimit = 225,
    kBuildUpAtLimit = 226,
};

// One youriki rank the player can buy now.
struct youriki_offer_t {
    int32_t status = 0;
    int32_t cost = 0;
    int32_t points = 0;
    int32_t rank = 0;
};

// What the youriki window offers a valet: the ranks in order, or (none) the reason.
struct youriki_offers_t {
    std::vector<youriki_offer_t> offers;
    int32_t message = 0;
};
youriki_offers_t youriki_offers(int32_t valet);

// A valet whose youriki may be raised (bit 2 of its btUnit byte 73 clear).
bool youriki_eligible(int32_t valet);

// What the two raise windows share: opened one row below the valet's row, the keys
// of the quantity windows, and the valet's sheet shown while the window is open.
class raise_menu_t : public itemlike_submenu_t {
public:
    using itemlike_submenu_t::itemlike_submenu_t;

    bool node_query() override { return false; }
    int32_t translate_input(int32_t id, bool repeated, bool from_pointer) override;

    // The reason nothing can be bought (a text id), or 0.
    int32_t message = 0;
    point_t anchor;
    std::shared_ptr<void> row_preview;
};

class youriki_menu_t : public raise_menu_t {
public:
    class data_t : public base_valets_menu_t::data_t {
    public:
        data_t(system_t* camp, std::weak_ptr<itemlike_menu_t> list, int32_t valet)
            : base_valets_menu_t::data_t(camp, std::move(list), valet, kValetRowYouriki) {}

        // The valet's youriki rank.
        void count_text(std::string& out) const override;
        bool is_enabled() const override { return true; }
        // Grey at the valet's rank limit.
        uint32_t text_colour(bool enabled) const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        // The sheet, the price of one rank more on the youkon block and the rank panel.
        void balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const override;
    };

    class plugin_t : public base_valets_menu_t::plugin_t {
    public:
        using base_valets_menu_t::plugin_t::plugin_t;
        // The ranks of a row open over the list's right edge.
        float sub_window_inset() override { return kCascadeInset; }
        void title(std::string& out) override;
        void header(std::string& out) override;
        std::shared_ptr<const itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet) override;
    };

    youriki_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp, const node_path_t& parent_path,
                   const data_t& chosen);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    std::vector<youriki_offer_t> offers;
    const data_t* valet_row = nullptr;
};

class buildup_menu_t : public raise_menu_t {
public:
    class data_t : public base_valets_menu_t::data_t {
    public:
        data_t(system_t* camp, std::weak_ptr<itemlike_menu_t> list, int32_t valet)
            : base_valets_menu_t::data_t(camp, std::move(list), valet, kValetRowBuildUp) {}

        // The level build-up raises (the one the sheet beside it shows); grey at the
        // maximum level.
        void count_text(std::string& out) const override;
        bool is_enabled() const override { return true; }
        uint32_t text_colour(bool enabled) const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        // The sheet and the price of one level on the money block.
        void balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const override;
    };

    class plugin_t : public base_valets_menu_t::plugin_t {
    public:
        // Registers its flag with the build-up flags: while the list lives, the valet
        // sheet shows the valet at the level build-up raises.
        explicit plugin_t(system_t* camp);
        // The levels of a row open over the list's right edge.
        float sub_window_inset() override { return kCascadeInset; }
        void title(std::string& out) override;
        void header(std::string& out) override;
        std::shared_ptr<const itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet) override;

        std::shared_ptr<bool> flag;
    };

    buildup_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp, const node_path_t& parent_path,
                   const data_t& chosen);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    // The price of i levels at index i (0 is not offered), as far as the money pays.
    std::vector<int32_t> costs;
    const data_t* valet_row = nullptr;
};

}  // namespace quenlow::camp
