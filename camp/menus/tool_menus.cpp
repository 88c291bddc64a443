/*
 * Applies a carried or floor tool to another item in the belongings. make_tool_plugin picks the
 * list for a tool, the plugin hands its tool reference to the rows it makes, and a decided row
 * finds the tool again, copies both item lists, changes the target and only then uses the tool.
 * Because the change comes before the use, a use that returns -1 is undone by putting the copies
 * back. The acts share that order and end in the same helper, which turns the result into a sound.
 */
#include "camp/menus/tool_menus.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "battle/actions/small_actions.h"
#include "battle/system/battle_texts.h"
#include "data/btConfig.h"
#include "data/camp_io.h"
#include "data/passives.h"
#include "data/record_tables.h"

namespace quenlow::camp {

namespace tool_menus_local {

constexpr int32_t kNoticeStorageFull = 240;
constexpr int32_t kNoticeBound = 241;
constexpr uint32_t kUnitNoTransfer = 0x2;

// Passes the result through so that an act can end in one return. Anything but -1 sounds like
// success, including the 6 a transfer returns when the storage is full.
int32_t finish(int32_t result) {
    play_sound(result != -1 ? "se001" : "se003");
    return result;
}

// The lists as they were before a change, put back when the tool's use is refused.
struct lists_before_t {
    // Both lists are copied in full on construction, so the object must exist before the first
    // change. The storage is included because a transfer alters it as well.
    std::vector<data::item_t> items = data::items_list().entries();
    std::vector<data::item_t> strage = data::strage_list().entries();
    // Replaces the whole contents of both lists, so entry pointers taken earlier must not be used
    // afterwards.
    void restore() const {
        data::items_list().modify_entries() = items;
        data::strage_list().modify_entries() = strage;
    }
};

}  // namespace tool_menus_local

// ---- the tool -----------------------------------------------------------------------------------------

std::pair<bool, int32_t> tool_ref_t::find_tool() const {
    // A floor tool takes precedence over the id. Its -1 is not a failure, so callers must test the
    // flag and not the index.
    if (floor_tool) return {true, -1};
    if (tool_id == 0) return {false, -1};
    const std::vector<data::item_t>& items = data::items_list().entries();
    const auto size = static_cast<int32_t>(items.size());
    // Several stacks may share one id, so the search begins where the tool was: remembered at 4,
    // with the id now at 1 and 6, it yields 6. A negative place counts as 0, and a place past the
    // end leaves the work to the second loop.
    for (int32_t i = std::max(tool_index, 0); i < size; ++i)
        if (items[static_cast<size_t>(i)].id == tool_id) return {true, i};
    for (int32_t i = 0; i < size; ++i)
        if (items[static_cast<size_t>(i)].id == tool_id) return {true, i};
    return {false, -1};
}

int32_t tool_ref_t::use(io_t& io, int32_t index, inputter::state_t& input, const data::item_t* before,
                        const data::item_t* target) const {
    // The floor tool is used through its own record, and index is ignored; a carried tool needs
    // the index that find_tool returned, corrected for any entry removed since.
    if (floor_tool) return io.use_skill_on_item(*floor_tool, input, before, target);
    if (tool_id == 0) return -1;
    return io.use_item(index, input, before, target);
}

// floor_tool starts empty. For a tool at the feet it has to be set before the rows are made, since
// make_row copies the reference into each row.
tool_plugin_t::tool_plugin_t(system_t* camp, int32_t tool_id, int32_t tool_index)
    : belongings_plugin_t(camp), tool{tool_id, tool_index, nullptr} {}

void tool_plugin_t::title(std::string& out) {
    const counted_string_t& name = battle::get_bt_text(1, tool.item_id());
    out = name.c_str() ? name.to_std_string() : std::string();
}

// A row keeps the index it was built with, while the list may have shrunk since. The acts rely on
// this test before they dereference items.at(held.index), which they do without checking for null.
bool tool_row_t::inside() const {
    return held.index >= 0 && held.index < data::items_list().size();
}

std::unique_ptr<tool_plugin_t> make_tool_plugin(system_t* camp, const data::item_t& tool, int32_t index,
                                                bool in_dungeon) {
    // The info test must come first, because use_type is read through that pointer below.
    if (!tool.info || !consumable_kind(tool.kind())) return nullptr;
    switch (tool.info->use_type()) {
        case 1:
            return std::make_unique<appraise_menu_t::plugin_t>(camp, tool.id, index);
        case 3:
            return std::make_unique<extra_menu_t::plugin_t>(camp, tool.id, index);
        case 4:
            if (in_dungeon) return nullptr;
            return std::make_unique<extra_menu_t::plugin_t>(camp, tool.id, index);
        case 6:
            return std::make_unique<transfer_menu_t::plugin_t>(camp, tool.id, index);
        default:
            return nullptr;
    }
}

// ---- appraisal ----------------------------------------------------------------------------------------

bool appraise_menu_t::data_t::is_enabled() const {
    // The test runs on a copy, so it cannot alter the row's own record.
    data::item_t target = item;
    return inside() && is_unidentified(target);
}

int32_t appraise_menu_t::data_t::act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t& input,
                                     bool) const {
    const auto [found, index] = tool.find_tool();
    if (!inside() || !found || !system || !system->io_raw) return tool_menus_local::finish(-1);
    data::item_list_t& items = data::items_list();
    // Taken before the target is marked as identified, so that a refused use hides its identity
    // again.
    const tool_menus_local::lists_before_t before;
    items.modify();
    data::item_t* target = items.at(held.index);
    if (target->id != 0) target->set_identified(true);
    // The use gets a copy of the identified target, which stays valid even if using up the tool
    // shifts or removes entries in the list.
    const data::item_t copy = *target;
    const int32_t result = tool.use(*system->io_raw, index, input, nullptr, &copy);
    if (result == -1) before.restore();
    return tool_menus_local::finish(result);
}

// ---- extras -------------------------------------------------------------------------------------------

extra_menu_t::data_t::data_t(system_t* camp, const data::item_t& record, int32_t index, tool_ref_t with)
    : tool_row_t(camp, record, index, std::move(with)) {
    tool_skill = find_skillinf_by_value(tool.item_id());
    // The lookup can return a record with another id; such a record is dropped, and a row without
    // a tool skill stays disabled.
    if (tool_skill && tool_skill->skill_id() != tool.item_id()) tool_skill = nullptr;
}

bool extra_menu_t::data_t::is_enabled() const {
    if (!tool_skill || !inside() || !item.is_identified() || !system || !system->io_raw) return false;
    switch (tool_skill->word28()) {
        case kRefineEffect:
            return item.kind() == tool_skill->read_i32(kEffectTargetKind) &&
                   system->io_raw->can_refine(data::items_list(), held.index,
                                              tool_skill->read_i32(kEffectAmount));
        case kSealEffect:
            // try_seal only asks, using the row's own copy of the item; act later calls apply_seal
            // on the entry in the list.
            return item.kind() == 7 && item.try_seal(tool_skill->read_i32(kEffectAmount));
        default:
            return false;
    }
}

void extra_menu_t::data_t::preview_value(int32_t& out) const {
    if (!tool_skill || tool_skill->word28() != kRefineEffect || !item.is_equipment() || !item.is_identified())
        return;
    // Equipment that is identified gets 1 even when its row is disabled; for other items out is
    // left as the caller set it.
    out = 1;
    if (!is_enabled()) return;
    const int64_t limit = config_table_get_int(9, 99);
    const int64_t p = item.plus_value;
    // Clamping the sum before subtracting gives the raise that really remains. With a limit of 99,
    // plus 97 and an amount of 5, the sum 102 becomes 99, d is 2 and out is -2. At plus 99, or
    // with a lowering tool, d is not positive and out stays 1. The 64-bit type keeps the sum from
    // overflowing.
    const int64_t d = std::clamp<int64_t>(p + tool_skill->read_i32(kEffectAmount), -limit, limit) - p;
    if (d > 0) out = static_cast<int32_t>(-d);
}

int32_t extra_menu_t::data_t::act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t& input,
                                  bool) const {
    const auto [found, index] = tool.find_tool();
    io_t* io = system ? system->io_raw : nullptr;
    if (!inside() || !found || !io || !tool_skill) return tool_menus_local::finish(-1);
    data::item_list_t& items = data::items_list();
    const tool_menus_local::lists_before_t before;
    items.modify();
    // The use receives the target both as it was and as it became, so this copy has to be made
    // before the change.
    const data::item_t unchanged = *items.at(held.index);
    switch (tool_skill->word28()) {
        case kRefineEffect: {
            io_t::count_result_t out;
            if (io->refine(out, items, held.index, tool_skill->read_i32(kEffectAmount)).result == -1)
                return tool_menus_local::finish(-1);
            break;
        }
        case kSealEffect:
            if (!items.at(held.index)->apply_seal(tool_skill->read_i32(kEffectAmount))) {
                before.restore();
                return tool_menus_local::finish(-1);
            }
            break;
        default:
            return tool_menus_local::finish(-1);
    }
    // The target may be equipment whose plus value or seal has just changed, so passives worked
    // out earlier are discarded before the tool is used.
    data::invalidate_party_passives();
    const data::item_t changed = *items.at(held.index);
    const int32_t result = tool.use(*io, index, input, &unchanged, &changed);
    if (result == -1) {
        before.restore();
        // Invalidated a second time, because the use may have caused passives to be worked out
        // from the change that was just undone.
        data::invalidate_party_passives();
    }
    return tool_menus_local::finish(result);
}

// ---- transfer -----------------------------------------------------------------------------------------

std::string darken_colour_tags(const std::string& text) {
    std::string out = text;
    // Example: "[ff8040]" becomes "[884020]", since f gives 8, 8 gives 4 and 4 gives 2. The length
    // never changes, so positions found earlier stay valid while the text is edited.
    for (size_t open = out.find('['); open != std::string::npos; open = out.find('[', open + 1)) {
        const size_t close = out.find(']', open + 1);
        if (close == std::string::npos) break;
        if (close == open + 1) continue;
        bool hex = true;
        for (size_t i = open + 1; i < close && hex; ++i)
            hex = std::isxdigit(static_cast<unsigned char>(out[i])) != 0;
        // open is left at this bracket, so the next search can still find a tag that begins inside
        // the rejected text, as in "[x[ff]".
        if (!hex) continue;
        for (size_t i = open + 1; i < close; ++i) {
            const char c = out[i];
            // Setting bit 0x20 turns A to F into lower case, so both cases are read alike; the
            // result is written in lower case.
            const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            out[i] = "0123456789abcdef"[(d + 1) / 2];
        }
        open = close;
    }
    return out;
}

void transfer_menu_t::data_t::name_text(std::string& out) const {
    item_data_t::name_text(out);
    if (!is_enabled()) out = darken_colour_tags(out);
}

bool transfer_menu_t::data_t::is_enabled() const {
    // The answer is kept for the life of the row and goes along with its clones, so later changes
    // to the lists do not show here. act therefore checks the move again.
    if (enabled_cache != 0) return enabled_cache > 0;
    io_t* io = system ? system->io_raw : nullptr;
    // The last condition covers the row of the carried tool itself: one unit has to remain to be
    // used, so a stack of 1 is disabled and a stack of 2 is allowed.
    bool enabled = io && io->in_dungeon() && inside() && item.info &&
                   (item.unit_flags() & tool_menus_local::kUnitNoTransfer) == 0 && item.is_identified() &&
                   (tool.floor_tool || tool.tool_index != held.index || item.stack > 1);
    if (enabled) {
        const int32_t check = data::strage_list().check_move(data::items_list(), held.index);
        // A full storage leaves the row enabled, so that deciding it can show the notice
        // explaining why nothing moves.
        enabled = check == data::item_result::kFits || check == data::item_result::kNoRoom;
    }
    enabled_cache = enabled ? 1 : -1;
    return enabled;
}

int32_t transfer_menu_t::data_t::act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t& input,
                                     bool) const {
    const auto [found, index] = tool.find_tool();
    io_t* io = system ? system->io_raw : nullptr;
    if (!inside() || !found || !io) return tool_menus_local::finish(-1);
    data::item_list_t& items = data::items_list();
    data::item_list_t& strage = data::strage_list();
    switch (strage.check_move(items, held.index)) {
        case data::item_result::kFits:
            break;
        case data::item_result::kNoRoom:
            io->show_notice(battle::get_bt_text(0, tool_menus_local::kNoticeStorageFull), 0);
            return tool_menus_local::finish(6);
        case data::item_result::kBound:
            io->show_notice(battle::get_bt_text(0, tool_menus_local::kNoticeBound), 0);
            return tool_menus_local::finish(-1);
        default:
            return tool_menus_local::finish(-1);
    }
    const tool_menus_local::lists_before_t before;
    items.modify();
    // Copied before the move, because the entry may be gone from the belongings once its units are
    // in the storage.
    const data::item_t copy = *items.at(held.index);
    if (io->in_dungeon())
        battle::actions::register_item_fill(static_cast<uint32_t>(io->active_player()),
                                            static_cast<uint32_t>(tool.item_id()), &copy);
    const int32_t size_before = items.size();
    strage.move_units(items, held.index, false);
    int32_t tool_at = index;
    // If the target's entry vanished, the entries behind it moved up by one. With the tool at 5
    // and the target at 2, the tool is now at 4. A stack that merely shrank shifts nothing, and
    // the -1 of a floor tool is never above the target.
    if (tool_at > held.index && items.size() < size_before) --tool_at;
    const int32_t result = tool.use(*io, tool_at, input, nullptr, &copy);
    if (result == -1) before.restore();
    return tool_menus_local::finish(result);
}

}  // namespace quenlow::camp
