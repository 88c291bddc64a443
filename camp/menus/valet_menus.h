// The camp's companion ("valet") lists: the summon list a summoning skill opens, and
// the barn's youkon list (command 72) whose rows open a valet's youkon sub-menu. The
// youkon, youriki and build-up lists share one row base and one list behaviour: the
// valets of the valet map not left out of the camp's lists, ordered by their btUnit
// sort value (equal values by valet id, a valet without a btUnit record last), each
// row showing the valet's name, a count and the valet's sheet in the balloon.
//
// A row kind names the list a valet row belongs to: 1 build-up, 2 youkon, 3 youriki;
// the sheet underlines the value that list changes. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camp/itemlike/itemlike.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::camp {

class balloon_viewer_t;

inline constexpr int32_t kValetRowBuildUp = 1;
inline constexpr int32_t kValetRowYoukon = 2;
inline constexpr int32_t kValetRowYouriki = 3;
// A valet that stands on the floor with the player.
inline constexpr uint32_t kValetPresentColour = 0xFFFFFF00u;
// The summoning skill that command 106 lists the valets for.
inline constexpr int32_t kSummonCommandSkill = 0x1000002C;
inline constexpr int32_t kCommandSummon = 106;

// The order of the valet lists: the valets of the valet map whose flag byte is 0, by
// btUnit sort value (0x7FFFFFFF without a record), equal values by valet id.
std::vector<int32_t> sorted_listed_valets();

// The abstract valet row: its detail is the parts `balloon_parts` adds (the valet's
// sheet and whatever the list previews with it), remembered weakly in `shown_parts`.
class valetslike_menu_t {
public:
    class data_t : public itemlike_data_t {
    public:
        explicit data_t(system_t* camp) : system(camp) {}

        void show_detail(parts_t& parts, int32_t mode) const override;
        void show_detail_default(parts_t& parts) const override;
        // `balloon` is the camp's balloon viewer, or null.
        virtual void balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const = 0;

        system_t* system;
        mutable std::vector<std::weak_ptr<void>> shown_parts;
    };
};

// The rows and the list behaviour of the youkon, youriki and build-up lists.
class base_valets_menu_t {
public:
    class data_t : public valetslike_menu_t::data_t {
    public:
        data_t(system_t* camp, std::weak_ptr<itemlike_menu_t> list, int32_t valet, int32_t row_kind)
            : valetslike_menu_t::data_t(camp),
              list_menu(std::move(list)),
              valet_id(valet),
              valet_id_copy(valet),
              kind(row_kind) {}

        // {valet_id, 0}
        void key(item_key_t& out) const override;
        // The valet's name (group 1).
        void name_text(std::string& out) const override;
        // The valet's level; empty for a valet without a map entry.
        void count_text(std::string& out) const override;
        // The valet's sheet underlining what the row's kind changes.
        void balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const override;

        std::weak_ptr<itemlike_menu_t> list_menu;
        int32_t valet_id = 0;
        int32_t valet_id_copy = 0;
        int32_t kind = 0;
    };

    // The list: its window left of the centre, one row per listed valet (made by
    // `make_row`), a back row. No organize row (the list sorts itself).
    class plugin_t : public itemlike_plugin_t {
    public:
        explicit plugin_t(system_t* camp) : system(camp) {}

        void window_position(point_t& out) override;
        void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;
        bool has_back_row() override { return true; }
        // The row of a valet; `menu` is the list being filled (rows keep it weakly).
        virtual std::shared_ptr<const itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet) = 0;

        system_t* system;
    };
};

// A weak reference to the list menu a row is made for.
std::weak_ptr<itemlike_menu_t> weak_list(itemlike_menu_t& menu);

// The barn's youkon list (command 72).
class youkon_menu_t {
public:
    class data_t : public base_valets_menu_t::data_t {
    public:
        data_t(system_t* camp, std::weak_ptr<itemlike_menu_t> list, int32_t valet)
            : base_valets_menu_t::data_t(camp, std::move(list), valet, kValetRowYoukon),
              youkon_valet(valet) {}

        // The sum of the valet's three youkon values.
        void count_text(std::string& out) const override;
        bool is_enabled() const override { return true; }
        // Opens the valet's youkon sub-menu beside the list.
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
        // The sheet, the valet's youkon marks and its figure.
        void balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const override;

        int32_t youkon_valet = 0;
    };

    class plugin_t : public base_valets_menu_t::plugin_t {
    public:
        // Takes a change token of the place's youkon block (for no valet) when the place
        // shows one.
        explicit plugin_t(system_t* camp);

        // A row's youkon sub-menu opens further inside the list's right edge.
        float sub_window_inset() override { return kCascadeInset + static_cast<float>(kYoukonSubMenuInset); }
        void title(std::string& out) override;
        void header(std::string& out) override;
        int32_t empty_text_id() override { return 175; }
        std::shared_ptr<const itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet) override;

        std::shared_ptr<void> youkon_token;
    };
};

// The youkon row of a valet for a list (the row factory the sub-menus share).
std::shared_ptr<const itemlike_data_t> make_youkon_row(system_t* camp, itemlike_menu_t& list, int32_t valet);

// The summon list: the valets a summoning skill can call onto the floor.
class summon2_menu_t {
public:
    class data_t : public itemlike_data_t {
    public:
        // `usable_skill`: the list's skill when it could be used when the list was filled.
        data_t(system_t* camp, int32_t valet, const info::skillinf_t* usable_skill)
            : system(camp), valet_id(valet), skill(usable_skill) {}

        // {skill id, valet id}, {0, 0} without a skill.
        void key(item_key_t& out) const override;
        void name_text(std::string& out) const override;
        // Text 173 with the valet's level (1 without a map entry).
        void count_text(std::string& out) const override;
        bool is_enabled() const override;
        // Yellow while the valet stands on the floor.
        uint32_t text_colour(bool enabled) const override;
        void show_detail(parts_t&, int32_t) const override {}
        // The valet's sheet.
        void show_detail_default(parts_t& parts) const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        system_t* system;
        int32_t valet_id = 0;
        const info::skillinf_t* skill = nullptr;
    };

    class plugin_t : public camp::plugin_t {
    public:
        // `record`: the summoning skill's record, or null.
        plugin_t(system_t* camp, const info::skillinf_t* record);

        float child_x(float x, float, float) override { return x + 68; }
        void title(std::string& out) override;
        void header(std::string& out) override;
        void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;
        bool reopen_on_switch() override { return true; }

        system_t* system;
        int32_t skill_id = 0;
        const info::skillinf_t* skill = nullptr;
    };
};

// The summon list of command 106 (skill 0x1000002C, with its record when the skill
// table has it).
std::unique_ptr<itemlike_plugin_t> make_summon_command_plugin(system_t& camp);

// What the valet lists open that is built beside them; an empty slot refuses
// ("se003").
struct valet_menu_makers_t {
    // The youkon sub-menu of a valet, a child of the list (null or without a window
    // when it could not be made).
    std::function<std::shared_ptr<menu_node_t>(itemlike_menu_t& list, int32_t valet)> youkon_sub_menu;
};
valet_menu_makers_t& valet_menu_makers();

}  // namespace quenlow::camp
