// What the active player can do with skills: the skill list (command 50), the devil
// list (51) and the repos list (78, the skills that move companions about). Each is an
// item-like list whose rows are skill records of the skill table; a row is used as the
// player's turn inside the dungeon, while outside it the game-data interface answers
// that nothing is usable (every row but the summon row is grey there). The same rows
// are the shortcut menu's skill rows.
//
// A row keeps a plain pointer into the skill table (null for an id the table does not
// hold), valid until the tables are reset; menus do not outlive that. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "camp/itemlike/itemlike.h"
#include "camp/menus/valet_menus.h"

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::camp {

// Every normal attack sorts and sits on a shortcut under this one id.
inline constexpr int32_t kNormalAttackKey = 0x10000001;
// The repos skill whose companion target the preview stands in for.
inline constexpr int32_t kReposActionType = 55;
inline constexpr int32_t kReposPreviewTarget = 0x220000F0;

// The skill's record from the table (loaded on first use), or null.
const info::skillinf_t* skill_record(int32_t skill_id);
// A normal attack (bit 7 of the record's byte 84).
bool is_normal_attack(const info::skillinf_t* record);
// A repos skill (bit 5 of the record's flag byte 82).
bool is_repos_skill(const info::skillinf_t* record);
// The chosen difficulty lets skills cost nothing (bit 1 of its option byte 120).
bool difficulty_hides_skill_cost();
// The group 1 text of an id (skill, valet or item names).
std::string name_text_of(int32_t id);

// What the three lists' rows share: a skill of the table by id, its name, its place on
// a shortcut key, and the balloon's description (with the skill's reach) as detail.
class skill_list_row_t : public itemlike_data_t {
public:
    skill_list_row_t(system_t* camp, int32_t id);

    void key(item_key_t& out) const override { out = {skill_id, 0}; }
    void name_text(std::string& out) const override { out = name_text_of(skill_id); }
    bool is_marked() const override { return true; }
    void show_detail(parts_t& parts, int32_t) const override { show_detail_default(parts); }
    void show_detail_default(parts_t& parts) const override { describe(parts, record); }

    // The description, and the reach of `previewed` (none: no reach) on the floor.
    void describe(parts_t& parts, const info::skillinf_t* previewed) const;
    io_t* data_io() const;

    system_t* system;
    int32_t skill_id;
    const info::skillinf_t* record;
};

// The lists' shared metrics: automatic size, and their rows go on shortcut keys.
class skill_list_plugin_t : public itemlike_plugin_t {
public:
    explicit skill_list_plugin_t(system_t* camp) : system(camp) {}
    int32_t visible_rows() override { return -1; }
    int32_t window_width() override { return -1; }
    bool reopen_on_switch() override { return true; }
    bool assigns_shortcuts() override { return true; }

    system_t* system;
};

class skill_menu_t {
public:
    class data_t : public skill_list_row_t {
    public:
        data_t(system_t* camp, int32_t id);

        void key(item_key_t& out) const override;
        void count_text(std::string& out) const override;
        bool is_enabled() const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        bool difficulty_hides_cost;
        bool is_summon;
    };

    class plugin_t : public skill_list_plugin_t {
    public:
        using skill_list_plugin_t::skill_list_plugin_t;
        void title(std::string& out) override;
        void header(std::string& out) override;
        void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;
    };
};

class devil_menu_t {
public:
    class data_t : public skill_list_row_t {
    public:
        data_t(system_t* camp, int32_t id, bool usable_now)
            : skill_list_row_t(camp, id), usable(usable_now) {}

        void count_text(std::string& out) const override;
        bool is_enabled() const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

        bool usable;
    };

    class plugin_t : public skill_list_plugin_t {
    public:
        using skill_list_plugin_t::skill_list_plugin_t;
        void title(std::string& out) override;
        void header(std::string& out) override;
        void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;
    };
};

class repos_menu_t {
public:
    class data_t : public skill_list_row_t {
    public:
        using skill_list_row_t::skill_list_row_t;

        void count_text(std::string& out) const override { out.clear(); }
        bool is_enabled() const override;
        // An enabled row's reach: a companion swap aims at the companions' stand-in.
        void show_detail_default(parts_t& parts) const override;
        int32_t act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                    bool repeat) const override;
        std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    };

    class plugin_t : public skill_list_plugin_t {
    public:
        using skill_list_plugin_t::skill_list_plugin_t;
        void title(std::string& out) override;
        void fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) override;
        bool reopen_on_switch() override { return false; }
    };
};

}  // namespace quenlow::camp
