/*
 * Builds the valet lists: the youkon list, the base it shares with other valet lists, and the
 * summon list. Rows come from the valet records whose flag is 0, and a row supplies its own name,
 * count and detail parts when the list asks. Deciding a youkon row opens a sub menu through a
 * registered maker, while deciding a summon row goes straight to the io interface. Valet names and
 * levels are looked up on each request, so rows hold ids and not copied texts.
 */
#include "camp/menus/valet_menus.h"

#include <algorithm>
#include <utility>

#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/menus/belongings_menu.h"
#include "camp/menus/shop_menus.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/valet_description.h"
#include "camp/viewers/valet_panels.h"
#include "camp/viewers/youkon_viewer.h"
#include "data/camp_io.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"

namespace quenlow::camp {

namespace valet_menus_local {

// The largest 32-bit value, so valets without a unit record sort to the end.
constexpr int32_t kNoSortValue = 0x7FFFFFFF;
constexpr int32_t kYoukonTitle = 72;
constexpr int32_t kYoukonHeader = 205;
constexpr int32_t kSummonHeader = 172;
constexpr int32_t kSummonLevel = 173;

std::string group1(int32_t id) {
    const counted_string_t& text = battle::get_bt_text(1, id);
    // The text object can hold a null pointer, which must not reach the string conversion.
    return text.c_str() ? text.to_std_string() : std::string();
}

void keep_parts(parts_t& parts, std::size_t from, std::vector<std::weak_ptr<void>>& shown) {
    // Drops what the previous showing left and keeps only the parts from index from onwards. The
    // references are weak, so they do not prolong the life of a part that is no longer displayed.
    shown.clear();
    for (std::size_t i = from; i < parts.size(); ++i) shown.push_back(parts[i]);
}

}  // namespace valet_menus_local

// Sorts by the unit's file order. With values 20, 10 and 20 for the ids 3, 5 and 9, the result is
// 5, 3, 9.
std::vector<int32_t> sorted_listed_valets() {
    std::vector<std::pair<int32_t, int32_t>> order;  // {sort value, valet id}
    for (const auto& [id, record] : data::game_data().dvalet.get()) {
        if (record.flag != 0) continue;
        const info::unitinf_t* unit = find_unitinf(id);
        order.emplace_back(unit ? unit->file_order() : valet_menus_local::kNoSortValue, id);
    }
    // The map is in ascending id, so a stable sort by value keeps equal values by id.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> ids;
    ids.reserve(order.size());
    for (const auto& entry : order) ids.push_back(entry.second);
    return ids;
}

std::weak_ptr<itemlike_menu_t> weak_list(itemlike_menu_t& menu) {
    // Works only while a shared pointer owns the menu; inside the menu's constructor, for example,
    // the result is empty. Rows that store it do not keep the list alive.
    return std::dynamic_pointer_cast<itemlike_menu_t>(menu.weak_from_this().lock());
}

valet_menu_makers_t& valet_menu_makers() {
    // One table shared by all callers and created on first use, so makers can be registered
    // regardless of the order in which static objects are initialised.
    static valet_menu_makers_t makers;
    return makers;
}

// ---- the abstract valet row -------------------------------------------------------------------------

void valetslike_menu_t::data_t::show_detail(parts_t& parts, int32_t) const {
    // The mode is ignored: a valet row has a single form of detail.
    show_detail_default(parts);
}

void valetslike_menu_t::data_t::show_detail_default(parts_t& parts) const {
    // Remembering the size first separates this row's parts from those already in the list, so
    // shown_parts holds only what balloon_parts adds.
    const std::size_t from = parts.size();
    balloon_parts(parts, system ? system->balloon_part.get() : nullptr);
    valet_menus_local::keep_parts(parts, from, shown_parts);
}

// ---- the youkon, youriki and build-up rows ----------------------------------------------------------

void base_valets_menu_t::data_t::key(item_key_t& out) const {
    out = {valet_id, 0};
}

void base_valets_menu_t::data_t::name_text(std::string& out) const {
    out = valet_menus_local::group1(valet_id);
}

void base_valets_menu_t::data_t::count_text(std::string& out) const {
    out.clear();
    // A valet without a record shows no level at all, unlike the summon list, which shows 1.
    if (data::find_valet_record(valet_id)) out = std::to_string(data::valet_level(valet_id));
}

void base_valets_menu_t::data_t::balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const {
    if (balloon && system)
        if (auto sheet = make_valet_balloon(*system, valet_id, kind)) parts.push_back(std::move(sheet));
}

void base_valets_menu_t::plugin_t::window_position(point_t& out) {
    out = {trade_window_x(window_width()), 133};
}

void base_valets_menu_t::plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t& menu) {
    // make_row may return null to leave a valet out of the list.
    for (int32_t valet : sorted_listed_valets())
        if (auto row = make_row(menu, valet)) add_row(window, std::move(row));
}

// ---- the youkon list ----------------------------------------------------------------------------------

std::shared_ptr<const itemlike_data_t> make_youkon_row(system_t* camp, itemlike_menu_t& list, int32_t valet) {
    return std::make_shared<youkon_menu_t::data_t>(camp, weak_list(list), valet);
}

void youkon_menu_t::data_t::count_text(std::string& out) const {
    out = std::to_string(data::valet_record_counter(youkon_valet, 4));
}

int32_t youkon_menu_t::data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t& input,
                                   bool) const {
    std::shared_ptr<menu_node_t> sub;
    // If no maker is registered, or the maker declines, sub stays null and row_submenu_opened
    // decides the result.
    if (const auto& maker = valet_menu_makers().youkon_sub_menu) sub = maker(menu, youkon_valet);
    const int32_t result = row_submenu_opened(menu, item, sub, "se001");
    // Only a result of 0 blocks further input through this state; otherwise the caller's input
    // stays as it was.
    if (result == 0) input.input_allowed = 0;
    return result;
}

void youkon_menu_t::data_t::balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const {
    if (balloon && system) {
        if (auto sheet = make_valet_balloon(*system, valet_id, kValetRowYoukon)) parts.push_back(std::move(sheet));
        if (auto marks = show_youkon_marks(youkon_valet, 4, nullptr, 0)) parts.push_back(std::move(marks));
    }
    // The figure needs only the system, so it is shown even when there is no balloon to hold the
    // sheet and the marks.
    if (system)
        if (auto figure = show_figure(*system, youkon_valet)) parts.push_back(std::move(figure));
}

youkon_menu_t::plugin_t::plugin_t(system_t* camp) : base_valets_menu_t::plugin_t(camp) {
    // The cast gives null when the place part is missing or is another kind of viewer; the list
    // then works without registering a target.
    auto* block = camp ? dynamic_cast<dynamic_youkon_viewer_t*>(camp->place_part.get()) : nullptr;
    if (block) youkon_token = block->add_target(std::make_shared<int32_t>(kPoolTarget), true);
}

void youkon_menu_t::plugin_t::title(std::string& out) {
    out = camp_text(valet_menus_local::kYoukonTitle);
}

void youkon_menu_t::plugin_t::header(std::string& out) {
    out = camp_text(valet_menus_local::kYoukonHeader);
}

std::shared_ptr<const itemlike_data_t> youkon_menu_t::plugin_t::make_row(itemlike_menu_t& menu, int32_t valet) {
    return make_youkon_row(system, menu, valet);
}

// ---- the summon list ----------------------------------------------------------------------------------

void summon2_menu_t::data_t::key(item_key_t& out) const {
    // The skill comes first and the valet second, so the same valet has different keys under
    // different skills. Without a skill the key is {0, 0}.
    out = skill ? item_key_t{skill->skill_id(), valet_id} : item_key_t{0, 0};
}

void summon2_menu_t::data_t::name_text(std::string& out) const {
    out = valet_menus_local::group1(valet_id);
}

void summon2_menu_t::data_t::count_text(std::string& out) const {
    const int32_t level = data::find_valet_record(valet_id) ? data::valet_level(valet_id) : 1;
    out = camp_text_with(valet_menus_local::kSummonLevel, level);
}

bool summon2_menu_t::data_t::is_enabled() const {
    io_t* io = system ? system->io_raw : nullptr;
    // A null skill disables the row before io is asked; fill_rows uses this to disable the whole
    // list.
    return skill != nullptr && io != nullptr && io->can_summon_valet(valet_id);
}

uint32_t summon2_menu_t::data_t::text_colour(bool enabled) const {
    io_t* io = system ? system->io_raw : nullptr;
    // Presence is tested first, so a valet already present keeps its own colour whether or not the
    // row is enabled. Otherwise the text is opaque white or grey.
    if (io && io->is_valet_present(valet_id)) return kValetPresentColour;
    return enabled ? 0xFFFFFFFFu : 0xFF808080u;
}

void summon2_menu_t::data_t::show_detail_default(parts_t& parts) const {
    if (system && system->balloon_part)
        if (auto sheet = make_valet_balloon(*system, valet_id, 0)) parts.push_back(std::move(sheet));
}

int32_t summon2_menu_t::data_t::act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t& input,
                                    bool) const {
    io_t* io = system ? system->io_raw : nullptr;
    // A row without a usable skill never reaches summon and is refused with -1.
    const int32_t result = skill && io ? io->summon(skill, valet_id, input) : -1;
    play_sound(result != -1 ? "se001" : "se003");
    return result;
}

// A null record is accepted: the id becomes 0 and the rows are later made without a skill.
summon2_menu_t::plugin_t::plugin_t(system_t* camp, const info::skillinf_t* record)
    : system(camp), skill_id(record ? record->skill_id() : 0), skill(record) {}

void summon2_menu_t::plugin_t::title(std::string& out) {
    out = valet_menus_local::group1(skill_id);
}

void summon2_menu_t::plugin_t::header(std::string& out) {
    out = camp_text(valet_menus_local::kSummonHeader);
}

void summon2_menu_t::plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) {
    io_t* io = system ? system->io_raw : nullptr;
    // Whether the skill can be used is asked once per filling, and the answer reaches the rows as
    // a skill or null. If that changes while the list is open, the rows must be filled again to
    // follow it.
    const info::skillinf_t* usable = skill && io && io->can_use_skill(skill) ? skill : nullptr;
    // These rows follow the ascending ids of the map, not the file order that sorted_listed_valets
    // gives.
    for (const auto& [id, record] : data::game_data().dvalet.get())
        if (record.flag == 0) add_row(window, std::make_shared<data_t>(system, id, usable));
}

std::unique_ptr<itemlike_plugin_t> make_summon_command_plugin(system_t& camp) {
    const info::skillinf_t* record = find_skillinf_by_value(kSummonCommandSkill);
    // The plugin is made even when the skill lookup finds nothing; the list then opens with its
    // rows disabled.
    return std::make_unique<summon2_menu_t::plugin_t>(&camp, record);
}

}  // namespace quenlow::camp
