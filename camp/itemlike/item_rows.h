// The rows of the camp's item lists and the lists that show one saved item list entry
// by entry.
//
// `item_data_t` is a row over a copy of one item record: its name with the wearer's
// icon, its count, whether it may go on a shortcut key, and its detail view (the
// range preview, the status block's comparison and the balloon's description).
// `belongings_item_data_t` also knows which belongings entry it shows. The packed
// plugin fills a list from an item list section and sorts it; each menu makes its
// own row type. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camp/itemlike/itemlike.h"
#include "data/items.h"

namespace quenlow::camp {

class status_viewer_t;

// An item's effect record (the btSkill record of its id) that changes the plus value
// of the user's equipped piece of one kind: the amount and that kind.
inline constexpr int32_t kRefineEffect = 14;
inline constexpr int32_t kSealEffect = 15;
inline constexpr std::size_t kEffectAmount = 32;
inline constexpr std::size_t kEffectTargetKind = 36;

// The btUnit kinds that are used up (stacking consumables).
inline bool consumable_kind(int32_t kind) {
    return kind == 6 || kind == 10 || kind == 11;
}

// Which list entry a row shows.
struct holding_t {
    data::item_list_t* list = nullptr;
    int32_t index = 0;
};

// The active player's equipped piece as the item's refining effect would leave it.
void add_refine_preview(parts_t& parts, const data::item_t& item, status_viewer_t& status, io_t& io);

// Not yet decided identification is decided now (and kept in the record's flags).
bool is_unidentified(data::item_t& item);

class item_data_t : public itemlike_data_t {
public:
    item_data_t(system_t* camp, const data::item_t& record) : system(camp), item(record) {}

    void key(item_key_t& out) const override;
    void name_text(std::string& out) const override;
    void count_text(std::string& out) const override;
    bool is_enabled() const override { return true; }
    bool is_marked() const override;
    // Modes: 1 compare as equipped, 2 compare with the equipped entry, 3 decide (2
    // for the active player's own equipment, else 1); a negative mode after
    // `preview_value` previews the item raised by that many levels.
    void show_detail(parts_t& parts, int32_t mode) const override;
    void show_detail_default(parts_t& parts) const override { show_detail(parts, 3); }
    void preview_value(int32_t&) const override {}

    // The belongings entry the row shows, when it shows one.
    virtual const holding_t* holding() const { return nullptr; }

    system_t* system;
    mutable data::item_t item;

protected:
    // The status block's comparison with the item as equipped (when it could be).
    void add_equip_comparison(parts_t& parts, const data::item_t& shown) const;
};

class belongings_item_data_t : public item_data_t {
public:
    belongings_item_data_t(system_t* camp, const data::item_t& record, int32_t index);
    const holding_t* holding() const override { return &held; }

    holding_t held;
};

class packed_itemlike_plugin_t : public itemlike_plugin_t, public organizable_t {
public:
    packed_itemlike_plugin_t(system_t* camp, data::item_list_t& shown) : system(camp), list(&shown) {}

    void row_prefix(std::string& out) override { out = "{00}{00}"; }
    void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;
    std::vector<int32_t> sort_keys() override;
    std::vector<data::item_t>* items_for_sort() override;
    std::size_t item_count() override { return list->entries().size(); }
    void sort(int32_t key) override;
    virtual std::shared_ptr<const itemlike_data_t> make_row(const data::item_t& item, int32_t index) = 0;

    system_t* system;
    data::item_list_t* list;
};

class belongings_plugin_t : public packed_itemlike_plugin_t {
public:
    explicit belongings_plugin_t(system_t* camp) : packed_itemlike_plugin_t(camp, data::items_list()) {}
    bool assigns_shortcuts() override { return true; }
};

// The organize keys of a packed list.
const std::vector<int32_t>& packed_sort_keys();

}  // namespace quenlow::camp
