/*
 * Builds the youriki and build-up lists and the window each row opens to buy one or more raises.
 * Both follow the same path: the row's act constructs the window, open() works out the affordable
 * raises or a message saying why there are none, on_cursor previews the line's raise and on_decide
 * buys it. Each line carries its raise count as datum, which raise_of turns back into a number
 * that indexes the offers or costs found by open(). A purchase takes a snapshot first, applies the
 * raise, refreshes the money block, reports the difference and then closes the window.
 */
#include "camp/menus/youriki_menus.h"

#include <algorithm>

#include "camp/core/screen_flash.h"
#include "camp/core/system.h"
#include "camp/core/texts.h"
#include "camp/itemlike/menu_fills.h"
#include "camp/itemlike/menu_helpers.h"
#include "camp/menus/belongings_menu.h"
#include "camp/menus/shop_menus.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/valet_description.h"
#include "camp/viewers/valet_panels.h"
#include "camp/viewers/valet_report.h"
#include "camp/viewers/youkon_viewer.h"
#include "data/companions.h"
#include "data/record_tables.h"
#include "menu/menu2.h"
#include "menu/widget/menu.h"
#include "olib/any.h"

namespace quenlow::camp {

namespace youriki_menus_local {

constexpr int32_t kYourikiTitle = 79;
constexpr int32_t kYourikiHeader = 221;
constexpr int32_t kBuildUpTitle = 67;
constexpr int32_t kBuildUpHeader = 191;
constexpr int32_t kRanksLabel = 164;
constexpr int32_t kLevelsLabel = 162;
// Index of the byte in a unit's raw record whose bit 0x4 youriki_eligible tests.
constexpr std::size_t kUnitYourikiFlags = 73;

// Null without a camp or when the place shows another kind of part; callers then leave the preview
// out.
dynamic_youkon_viewer_t* youkon_block_of(system_t* camp) {
    return camp ? dynamic_cast<dynamic_youkon_viewer_t*>(camp->place_part.get()) : nullptr;
}

// The raise window: one grey line that says why when `message` is set, else the
// raises from the largest down to 1 (text `label` with the count, datum the count)
// and the back line, the cursor on the smallest raise.
void open_raise_window(menu_node_t& node, point_t anchor, int32_t message, int32_t raises, int32_t label) {
    menu_node_t::window_options_t fill;
    fill.customise = [message, raises, label](widget::menu::menu_t& window) {
        if (message != 0) {
            // The empty datum makes raise_of give -1, so deciding on this line takes the
            // out-of-range branch of on_decide, which closes the window.
            window.add_item(camp_text(message), any::CAny(), static_cast<int32_t>(0xFFFFFFFFu),
                            menu2::kItemNoCursorBar);
            window.set_message_only(true);
            return;
        }
        for (int32_t n = raises; n >= 1; --n)
            window.add_text_pair_prefixed(camp_text_with(label, n), std::string(), any::CAny(int32_t{n}));
        window.add_item(camp_text(kCommandClose), any::CAny(true));
        // Rows count from 0 with the largest raise on top: for 3 raises the rows are 3, 2, 1 and
        // back, and row 2 is the raise of 1.
        select_row_now(window, raises - 1);
    };
    // The extra row is the back line. A message ignores the anchor and takes a single row.
    node.open_window_at(20, message ? point_t{} : anchor, message ? 1 : quantity_window_rows(raises + 1), -1,
                        false, fill);
}

// The raise a window line stands for: 1 or more, 0 for the back line, -1 for none.
int32_t raise_of(widget::menu::menu_t* window, menu2::CMenu2Item* item) {
    const any::CAny* value = window && item ? window->data_of_item(item) : nullptr;
    if (value == nullptr) return -1;
    // The back line is told apart by its datum's type, a bool, so no raise count can be mistaken
    // for it.
    if (value->GetBool()) return 0;
    const int64_t* n = value->GetInt64();
    return n && *n >= 1 ? static_cast<int32_t>(*n) : -1;
}

// The act of a valet row: its raise window beside the list. A window with nothing to
// buy keeps the row's sheet shown while it stays open.
int32_t open_raise_menu(itemlike_menu_t& list, menu2::CMenu2Item* item,
                        const std::shared_ptr<menu_node_t>& sub, int32_t message,
                        const valetslike_menu_t::data_t& row) {
    // A result of 0 means the window is open. The callers pass message 0 for a null sub, so the
    // loop below never touches a missing window.
    const int32_t result = row_submenu_opened(list, item, sub, "se001");
    if (result == 0 && message != 0)
        for (const auto& shown : row.shown_parts)
            if (auto part = shown.lock()) sub->detail_parts.push_back(std::move(part));
    return result;
}

// After a raise: the flash, the sound, and the report with the new sheet (and panel)
// shown until it closes.
void report_raise(system_t& camp, int32_t valet, const valet_snapshot_t& before, parts_t panels) {
    // Call this after the raise has been applied: only the earlier state is passed in, as
    // `before`, and the panels must already show the new values.
    show_camp_flash(camp);
    play_sound("se087");
    valet_report_holder_t holder{valet, before, std::move(panels)};
    report_valet_changes(holder, camp, nullptr);
}

// The valet as build-up sees it: at the level its best build-up experience reaches.
valet_snapshot_t build_up_snapshot(int32_t valet) {
    // The view looks unused but has to live while the snapshot is taken. The result is built
    // before the view is destroyed at the end of the function.
    const data::valet_build_up_view_t view(valet);
    return take_valet_snapshot(valet);
}

}  // namespace youriki_menus_local

// A set bit 0x4 bars the valet, and a valet without a unit record is barred as well.
bool youriki_eligible(int32_t valet) {
    const info::unitinf_t* unit = find_unitinf(valet);
    return unit != nullptr && (unit->raw[youriki_menus_local::kUnitYourikiFlags] & 0x4u) == 0;
}

// Collects the ranks the valet can reach now, lowest first. With rank 2, limit 5, enough points,
// money 1000 and costs of 300, 700 and 1200 for ranks 3 to 5, it offers ranks 3 and 4 and stops at
// 5. Each cost is held against the whole purse, because an offer is priced as one purchase from
// the current rank.
youriki_offers_t youriki_offers(int32_t valet) {
    youriki_offers_t out;
    const bool eligible = youriki_eligible(valet);
    const int32_t points = data::get_vyriki(valet);
    const int32_t rank = data::get_ryriki(valet);
    const int32_t limit = data::valet_youriki_rank_limit(valet);
    const int32_t money = get_ivalue(3);
    bool money_short = false;
    bool points_short = false;
    for (int32_t target = rank + 1; target <= limit; ++target) {
        const data::youriki_rank_info_t info = data::youriki_rank_info(valet, target);
        // An entry may name another rank than the one asked for; one that does not lead above the
        // current rank is no raise and is passed over.
        if (info.target <= rank) continue;
        // A cost or requirement below 1 marks no purchasable rank and ends the search.
        if (info.cost < 1 || info.requirement < 1) break;
        // Money is tested before points, and the first shortage ends the loop, so at most one of
        // the two flags is set.
        if (money < info.cost) {
            money_short = true;
            break;
        }
        if (points < info.requirement) {
            points_short = true;
            break;
        }
        if (!eligible) break;
        out.offers.push_back({info.code, info.cost, info.requirement, info.target});
    }
    // A reason is given only when nothing can be bought; a shortage met after the first offer
    // merely shortens the list. Ineligibility outranks both shortages, and the limit message
    // covers what remains, including a search ended by an entry without a price.
    if (out.offers.empty()) {
        out.message = !eligible      ? kYourikiNotEligible
                      : money_short  ? kRaiseNoMoney
                      : points_short ? kYourikiNoPoints
                                     : kYourikiAtLimit;
    }
    return out;
}

int32_t raise_menu_t::translate_input(int32_t id, bool, bool) {
    return quantity_window_input(id);
}

// ---- youriki rows and list ---------------------------------------------------------------------------

void youriki_menu_t::data_t::count_text(std::string& out) const {
    // Shows the youriki rank where the base row shows the level.
    out = std::to_string(data::get_ryriki(valet_id));
}

// Grey marks a valet at its rank limit, for example rank 5 of 5. A valet that merely lacks money
// or points stays white and learns the reason from the window.
uint32_t youriki_menu_t::data_t::text_colour(bool enabled) const {
    const bool at_limit = data::get_ryriki(valet_id) >= data::valet_youriki_rank_limit(valet_id);
    return enabled && !at_limit ? 0xFFFFFFFFu : 0xFF808080u;
}

int32_t youriki_menu_t::data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t&,
                                    bool) const {
    // The constructor has already run open(), so sub->message is settled when it is read here.
    auto sub = make_pre_shared<youriki_menu_t>(menu.system, menu.path, *this);
    return youriki_menus_local::open_raise_menu(menu, item, sub, sub ? sub->message : 0, *this);
}

void youriki_menu_t::data_t::balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const {
    if (system == nullptr) return;
    if (balloon)
        if (auto sheet = make_valet_balloon(*system, valet_id, kValetRowYouriki))
            parts.push_back(std::move(sheet));
    // The row previews the price of the next single rank, negated because it is spent. This does
    // not depend on the balloon being there.
    if (auto* block = youriki_menus_local::youkon_block_of(system))
        parts.push_back(block->preview_change(-data::youriki_rank_info_delta(valet_id, 1).cost));
    if (auto panel = show_youriki_ranks(valet_id, 0)) parts.push_back(std::move(panel));
}

void youriki_menu_t::plugin_t::title(std::string& out) {
    out = camp_text(youriki_menus_local::kYourikiTitle);
}

void youriki_menu_t::plugin_t::header(std::string& out) {
    out = camp_text(youriki_menus_local::kYourikiHeader);
}

std::shared_ptr<const itemlike_data_t> youriki_menu_t::plugin_t::make_row(itemlike_menu_t& menu,
                                                                          int32_t valet) {
    // The row gets a weak reference to the list, so rows do not keep the list that holds them
    // alive.
    return std::make_shared<data_t>(system, weak_list(menu), valet);
}

// ---- the youriki window ------------------------------------------------------------------------------

youriki_menu_t::youriki_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                               const node_path_t& parent_path, const data_t& chosen)
    : raise_menu_t(self, camp, parent_path, chosen) {
    // Points into the row the base class holds, so it must not outlive `row`. If the cast fails it
    // is null, open() builds no window and the handlers do nothing with the raise.
    valet_row = dynamic_cast<const data_t*>(row.get());
    if (valet_row && camp && camp->balloon_part)
        row_preview = make_valet_balloon(*camp, valet_row->valet_id, kValetRowYouriki);
    // Must precede open(), which places the window by it.
    anchor = row_position(0, 1);
    open();
}

void youriki_menu_t::open() {
    if (!valet_row) return;
    // Worked out afresh on every open(), so a rebuilt window follows the current money, points and
    // rank.
    youriki_offers_t found = youriki_offers(valet_row->valet_id);
    offers = std::move(found.offers);
    message = found.message;
    youriki_menus_local::open_raise_window(*this, anchor, message, static_cast<int32_t>(offers.size()),
                                           youriki_menus_local::kRanksLabel);
}

// Pushes the previews for the line under the cursor. The back line shows a change of 0 and the
// ranks as they are; a message line gives -1 and adds nothing.
void youriki_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    if (!valet_row || !system) return;
    const int32_t valet = valet_row->valet_id;
    const int32_t n = youriki_menus_local::raise_of(window.get(), item);
    auto* block = youriki_menus_local::youkon_block_of(system);
    if (n == 0) {
        if (block) parts.push_back(block->preview_change(0));
        if (system->balloon_part) parts.push_back(describe_help(*system->balloon_part, kCommandClose));
        if (auto panel = show_youriki_ranks(valet, 0)) parts.push_back(std::move(panel));
        return;
    }
    if (n < 1 || n > static_cast<int32_t>(offers.size())) return;
    // Raises count from 1 and offers from 0, so the raise of 1 is offers[0].
    const youriki_offer_t& offer = offers[static_cast<std::size_t>(n - 1)];
    // The sheet wants the difference in ranks, which need not equal n because youriki_offers can
    // skip ranks: from rank 2 with offers for 4 and 6, the second line is a change of 4.
    const int32_t change = offer.rank - data::get_ryriki(valet);
    if (auto sheet = show_valet_sheet(*system, valet, valet_sheet_youriki(change, kValetRowYouriki)))
        parts.push_back(std::move(sheet));
    if (block) parts.push_back(block->preview_change(-offer.cost));
    if (auto panel = show_youriki_ranks(valet, n)) parts.push_back(std::move(panel));
}

void youriki_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    const int32_t n = youriki_menus_local::raise_of(window.get(), item);
    if (n == 0) {
        play_sound("se002");
        handle_result(2, state);
        return;
    }
    // Also reached from the message line, whose -1 closes the window without buying.
    if (n < 1 || n > static_cast<int32_t>(offers.size()) || !valet_row || !system) {
        handle_result(2, state);
        return;
    }
    const int32_t valet = valet_row->valet_id;
    // Has to be taken before the raise, as the report compares against it.
    const valet_snapshot_t before = take_valet_snapshot(valet);
    // A refused raise leaves the window open, so another line can be chosen.
    if (!data::raise_youriki_rank(valet, n).raised) {
        play_sound("se003");
        return;
    }
    // Holds the window until this function returns, since the closing steps below may drop its
    // other owners while members are still in use.
    auto keep = pre_shared_from_this();
    if (money_viewer_t* money = money_viewer_of(system)) money->refresh();
    // Made after the raise, so the sheet and the rank panel show the new rank.
    parts_t shown;
    if (system->balloon_part)
        if (auto sheet = make_valet_balloon(*system, valet, kValetRowYouriki))
            shown.push_back(std::move(sheet));
    if (auto panel = show_youriki_ranks(valet, 0)) shown.push_back(std::move(panel));
    youriki_menus_local::report_raise(*system, valet, before, std::move(shown));
    handle_result(2, state);
}

// ---- build-up rows and list --------------------------------------------------------------------------

void buildup_menu_t::data_t::count_text(std::string& out) const {
    // Stays empty for a valet without a record. The level shown is the one build-up counts from,
    // not necessarily the record's current level.
    out.clear();
    if (const data::valet_record_t* record = data::find_valet_record(valet_id))
        out = std::to_string(data::valet_build_up_level(*record));
}

uint32_t buildup_menu_t::data_t::text_colour(bool enabled) const {
    // The level build-up raises from (the best one reached), as its prices count.
    const data::valet_record_t* record = data::find_valet_record(valet_id);
    // A missing record counts as being at the top, and testing it first keeps the dereference from
    // running on null.
    const bool at_top = record == nullptr || data::valet_build_up_level(*record) >= data::valet_max_level();
    return enabled && !at_top ? 0xFFFFFFFFu : 0xFF808080u;
}

int32_t buildup_menu_t::data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item* item, inputter::state_t&,
                                    bool) const {
    auto sub = make_pre_shared<buildup_menu_t>(menu.system, menu.path, *this);
    return youriki_menus_local::open_raise_menu(menu, item, sub, sub ? sub->message : 0, *this);
}

void buildup_menu_t::data_t::balloon_parts(parts_t& parts, balloon_viewer_t* balloon) const {
    if (system == nullptr) return;
    if (balloon)
        if (auto sheet = make_valet_balloon(*system, valet_id, kValetRowBuildUp))
            parts.push_back(std::move(sheet));
    // With false the list includes prices the player cannot afford, so the row shows the next
    // level's price even when money is short. Entry n is the price of n levels, so fewer than two
    // entries means there is no level to buy.
    const std::vector<int32_t> costs = data::valet_build_up_costs(valet_id, false);
    if (costs.size() >= 2)
        if (money_viewer_t* money = money_viewer_of(system))
            parts.push_back(money->preview_change(-costs[1]));
}

buildup_menu_t::plugin_t::plugin_t(system_t* camp)
    : base_valets_menu_t::plugin_t(camp), flag(std::make_shared<bool>(true)) {
    // The plugin and the shared list refer to the same flag, and each plugin constructed adds an
    // entry of its own.
    build_up_flags().push_back(flag);
}

void buildup_menu_t::plugin_t::title(std::string& out) {
    out = camp_text(youriki_menus_local::kBuildUpTitle);
}

void buildup_menu_t::plugin_t::header(std::string& out) {
    out = camp_text(youriki_menus_local::kBuildUpHeader);
}

std::shared_ptr<const itemlike_data_t> buildup_menu_t::plugin_t::make_row(itemlike_menu_t& menu,
                                                                          int32_t valet) {
    return std::make_shared<data_t>(system, weak_list(menu), valet);
}

// ---- the build-up window -----------------------------------------------------------------------------

buildup_menu_t::buildup_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                               const node_path_t& parent_path, const data_t& chosen)
    : raise_menu_t(self, camp, parent_path, chosen) {
    // As in the youriki window, this is a typed pointer into the held row, and valet_row and
    // anchor must be set before open() runs.
    valet_row = dynamic_cast<const data_t*>(row.get());
    if (valet_row && camp && camp->balloon_part)
        row_preview = make_valet_balloon(*camp, valet_row->valet_id, kValetRowBuildUp);
    anchor = row_position(0, 1);
    open();
}

void buildup_menu_t::open() {
    if (!valet_row) return;
    costs = data::valet_build_up_costs(valet_row->valet_id, true);
    // Cleared first because open() can run again, and an old message would otherwise hide raises
    // that are now affordable.
    message = 0;
    // The list without the money limit tells the two reasons apart: if it is also too short the
    // valet is at its limit, otherwise only money is missing.
    if (costs.size() < 2)
        message = data::valet_build_up_costs(valet_row->valet_id, false).size() < 2 ? kBuildUpAtLimit
                                                                                    : kRaiseNoMoney;
    youriki_menus_local::open_raise_window(*this, anchor, message,
                                           message ? 0 : static_cast<int32_t>(costs.size()) - 1,
                                           youriki_menus_local::kLevelsLabel);
}

void buildup_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    if (!valet_row || !system) return;
    const int32_t n = youriki_menus_local::raise_of(window.get(), item);
    money_viewer_t* money = money_viewer_of(system);
    if (n == 0) {
        if (money) parts.push_back(money->preview_change(0));
        if (system->balloon_part) parts.push_back(describe_help(*system->balloon_part, kCommandClose));
        return;
    }
    // costs is indexed by n itself, so n must stay below its size; the youriki window, indexing by
    // n - 1, allows n to equal the size.
    if (n < 1 || n >= static_cast<int32_t>(costs.size())) return;
    if (money) parts.push_back(money->preview_change(-costs[static_cast<std::size_t>(n)]));
    if (auto sheet =
            show_valet_sheet(*system, valet_row->valet_id, valet_sheet_build_up(n, kValetRowBuildUp)))
        parts.push_back(std::move(sheet));
}

void buildup_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    const int32_t n = youriki_menus_local::raise_of(window.get(), item);
    if (n == 0) {
        play_sound("se002");
        handle_result(2, state);
        return;
    }
    if (n < 1 || n >= static_cast<int32_t>(costs.size()) || !valet_row || !system) {
        handle_result(2, state);
        return;
    }
    const int32_t valet = valet_row->valet_id;
    // Build-up raises the level the valet starts from (its own record is put back), so
    // the report compares that level, before and after.
    const valet_snapshot_t before = youriki_menus_local::build_up_snapshot(valet);
    // A refusal changes neither the window nor the money block, and the player may pick another
    // line.
    if (!data::build_up_valet(valet, n).done) {
        play_sound("se003");
        return;
    }
    // Keeps the window alive through the report and handle_result, as in the youriki window.
    auto keep = pre_shared_from_this();
    if (money_viewer_t* money = money_viewer_of(system)) {
        // The block is given the money left after the purchase before it redraws.
        money->set_value(get_ivalue(3));
        money->refresh();
    }
    parts_t shown;
    if (system->balloon_part)
        if (auto sheet = make_valet_balloon(*system, valet, kValetRowBuildUp))
            shown.push_back(std::move(sheet));
    // The report must see the valet the way `before` did, so the view stays in force until the
    // function ends. Declared after `keep`, it is destroyed before the window is let go.
    const data::valet_build_up_view_t view(valet);
    youriki_menus_local::report_raise(*system, valet, before, std::move(shown));
    handle_result(2, state);
}

}  // namespace quenlow::camp
