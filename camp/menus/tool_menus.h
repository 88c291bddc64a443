// The target lists of the tools that act on another item the player carries: an
// appraisal tool identifies it, an extra tool raises or lowers its plus value or seals
// it, a transfer tool sends it to the storage.
//
// Each list is the belongings ("items") whose rows remember the tool: by its id and
// where it lay when the list opened (it is looked up again by id when used, since it
// may have moved), or by the record of a tool lying at the player's feet. A row is
// enabled by the tool's own test; deciding it applies the change and uses the tool
// through the game-data interface. The change is kept only when that use succeeds: a
// refused use leaves the target and the tool as they were. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "camp/itemlike/item_rows.h"
#include "data/items.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::camp {

// The tool a target list works with.
struct tool_ref_t {
    int32_t tool_id = 0;
    int32_t tool_index = 0;
    std::shared_ptr<const data::item_t> floor_tool;  // a tool lying at the feet, else empty

    // {found, index in "items"}: {true, -1} for a floor tool; the belongings are searched
    // for the id from `tool_index` on, then from the start.
    std::pair<bool, int32_t> find_tool() const;
    int32_t item_id() const { return floor_tool ? floor_tool->id : tool_id; }
    // Uses the tool found at `index` (or the floor tool) on the target.
    int32_t use(io_t& io, int32_t index, inputter::state_t& input, const data::item_t* before,
                const data::item_t* target) const;
};

// What the three lists share: the belongings, titled with the tool's name, beside the
// list they came from, sorted on every open with the automatic sort, no organize row.
class tool_plugin_t : public belongings_plugin_t {
public:
    tool_plugin_t(system_t* camp, int32_t tool_id, int32_t tool_index);

    float child_x(float x, float width, float offset) override {
        return beside ? x + width + offset : x + 68;
    }
    void title(std::string& out) override;
    bool reopen_on_switch() override { return true; }
    bool assigns_shortcuts() override { return false; }
    int32_t auto_sort_policy() override { return 2; }
    std::vector<int32_t> sort_keys() override { return {}; }

    tool_ref_t tool;
    bool beside = false;  // opened from the menu of what lies at the feet
};

// A row of a tool list: the target entry and the tool.
class tool_row_t : public belongings_item_data_t {
public:
    tool_row_t(system_t* camp, const data::item_t& record, int32_t index, tool_ref_t with)
        : belongings_item_data_t(camp, record, index), tool(std::move(with)) {}
    void show_detail_default(parts_t& parts) const override { show_detail(parts, 1); }
    // The target's index lies inside "items".
    bool inside() const;

    tool_ref_t tool;
};

// A tool list whose rows are `Row`.
template <class Row>
class tool_list_plugin_t : public tool_plugin_t {
public:
    using tool_plugin_t::tool_plugin_t;
    std::shared_ptr<const itemlike_data_t> make_row(const data::item_t& item, int32_t index) override {
        return std::make_shared<Row>(system, item, index, tool);
    }
};

class appraise_menu_t {
public:
    class data_t : public tool_row_t {
    public:
        using tool_row_t::tool_row_t;
        bool is_enabled() const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };
    using plugin_t = tool_list_plugin_t<data_t>;
};

class extra_menu_t {
public:
    class data_t : public tool_row_t {
    public:
        data_t(system_t* camp, const data::item_t& record, int32_t index, tool_ref_t with);
        bool is_enabled() const override;
        // The raise the tool can still give, as a negative mode (1 otherwise).
        void preview_value(int32_t& out) const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        const info::skillinf_t* tool_skill = nullptr;
    };
    using plugin_t = tool_list_plugin_t<data_t>;
};

class transfer_menu_t {
public:
    class data_t : public tool_row_t {
    public:
        using tool_row_t::tool_row_t;
        // A disabled row's colour tags are darkened to about half.
        void name_text(std::string& out) const override;
        bool is_enabled() const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        mutable int32_t enabled_cache = 0;  // 0 not yet known, 1 enabled, -1 disabled
    };
    using plugin_t = tool_list_plugin_t<data_t>;
};

// A consumable that acts on another carried item: its target list by use kind (1
// appraise, 3 extra, 6 transfer, and 4 extra outside the dungeon), else null.
std::unique_ptr<tool_plugin_t> make_tool_plugin(system_t* camp, const data::item_t& tool, int32_t index,
                                                bool in_dungeon);

// Each hexadecimal digit of every colour tag "[...]" becomes (d + 1) / 2.
std::string darken_colour_tags(const std::string& text);

}  // namespace quenlow::camp
