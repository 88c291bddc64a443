/*
 * Builds one row for each shortcut slot and carries out what a held item can do. The list reads
 * the slots, the belongings and the player's skills and devil skills once, then picks a row type
 * for each slot from the top byte of its id. Skill slots get the rows of the skill and valet menus
 * inside a wrapper. A carried item's row settles on one action code and keeps it, so that whether
 * it is enabled, what it previews on the floor and what it does when chosen all follow the same
 * answer. That row also keeps a belongings index, so it fits the belongings as they stood when the
 * list was filled.
 */
#include "camp/menus/shortcuts_menu.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <vector>

#include "camp/core/system.h"
#include "camp/core/texts.h"
#include "camp/itemlike/menu_helpers.h"
#include "camp/menus/belongings_menu.h"
#include "camp/menus/skill_menus.h"
#include "camp/menus/tool_menus.h"
#include "camp/menus/valet_menus.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "data/camp_io.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "menu/data/image_table.h"
#include "menu/widget/menu.h"

namespace quenlow::camp {

namespace shortcuts_menu_local {

constexpr int32_t kShortcutsTitle = 64;
constexpr int32_t kEmptySlotText = 144;
// Compared with the top byte of a slot's id: 0x10000020 >> 24 is 0x10, a skill. An id of neither
// category is looked up as an item.
constexpr uint32_t kSkillCategory = 0x10u;
constexpr uint32_t kDevilCategory = 0x12u;
// Byte offset into a unit record's raw data; code() tests bit 2 there before it offers plain use.
constexpr std::size_t kUnitUseFlags = 71;
// The skill records of the three throws, by mode.
constexpr int32_t kThrowSkills[3] = {0x10000020, 0x10000029, 0x1000002A};

// The mask keeps the tag at exactly two hex digits: digit 3 with icon 0x1A gives "3 {1a}", and
// icon 0 gives "3 {00}". Even the longest int32_t digit fits the 24 bytes.
std::string slot_prefix(int32_t digit, int32_t icon) {
    char text[24];
    std::snprintf(text, sizeof text, "%d {%02x}", digit, icon & 0xFF);
    return text;
}

// Icon 0 stands for no wearer, for an item that is not equipment and for an owner without an image
// entry. The image key keeps the owner's low 20 bits and swaps the rest for a fixed prefix, so an
// owner ending in 0x00005 is looked up as 0x21100005.
int32_t wearer_icon(const data::item_t& item) {
    if (!item.is_equipment() || item.owner == 0) return 0;
    const imageinf_t* image = find_imageinf((item.owner & 0xFFFFF) | 0x21100000);
    return image ? image->icon_number() : 0;
}

// The cast comes before the shift so that an id with its top bit set yields a plain 0 to 255
// instead of a sign-extended value.
uint32_t category(int32_t id) {
    return static_cast<uint32_t>(id) >> 24;
}

// The act of a row that ran an operation of the game-data interface: anything but -1
// closes every menu (the dungeon's turn goes on).
int32_t operation_result(int32_t result, inputter::state_t& input) {
    // Only -1 counts as refusal, so a result of 0 is a success too. A refusal leaves input_allowed
    // alone.
    if (result == -1) {
        play_sound("se003");
        return -1;
    }
    input.input_allowed = 0;
    play_sound("se001");
    return 6;
}

// The act of a row that opens a tool's target list below the shortcuts. A shortcut
// acts at once: whatever the tool then did on its target closes every menu.
int32_t open_tool_list(itemlike_menu_t& menu, std::unique_ptr<itemlike_plugin_t> plugin,
                       inputter::state_t& input) {
    return adopt_item_menu(menu, make_delegating_itemlike_menu(menu.system, menu.path, std::move(plugin)), input)
               ? 0
               : -1;
}

// The wrapper's constructor takes the digit and the availability first; whatever follows goes to
// Row's own constructor, so the trailing arguments in fill_rows differ from row to row.
template <class Row>
using shortcut_skill_row_t = shortcuts_menu_t::skill_data_t<Row>;

// Entries may have a null `entry`; those never match.
bool in_skill_list(const std::vector<io_t::skill_entry_t>& skills, int32_t id) {
    return std::any_of(skills.begin(), skills.end(),
                       [id](const io_t::skill_entry_t& e) { return e.entry && e.entry->skill_id() == id; });
}

}  // namespace shortcuts_menu_local

// The pattern is compiled once, on the first call. It takes out braces that hold only hex digits,
// the empty pair included: "{1a}Herb" becomes "Herb", while "{gold}" stays because of its other
// letters.
std::string strip_icon_tags(const std::string& text) {
    static const std::regex tag("\\{[0123456789abcdefABCDEF]*\\}");
    return std::regex_replace(text, tag, "");
}

// ---- the held item ---------------------------------------------------------------------------------------

void shortcuts_menu_t::have_data_t::name_text(std::string& out) const {
    // The display name's own tags are stripped before the prefix is added, so the wearer's icon is
    // the one hex tag left in the text. A name without a string becomes an empty one.
    const counted_string_t name = data::item_display_name(item, 0, 5, 10, 3, 8, true, true, false);
    out = shortcuts_menu_local::slot_prefix(digit, shortcuts_menu_local::wearer_icon(item)) +
          strip_icon_tags(name.c_str() ? name.to_std_string() : std::string());
}

// Action codes start at 1, so 0 can mean "not worked out yet". Once stored, the code is not worked
// out again, and a clone copies it, so a later change to the item or the dungeon does not reach
// this row. The tests run in order of preference: wear or take off, then use, then throw.
int32_t shortcuts_menu_t::have_data_t::code() const {
    if (action_code != 0) return action_code;
    io_t* io = system ? system->io_raw : nullptr;
    if (io == nullptr) return action_code = kShortcutRefused;
    const int32_t i = held.index;
    // An item worn by the active player can only be taken off here; one that is unworn or worn by
    // someone else can only be put on. Equipment that may do neither is not refused yet but goes
    // on to the use and throw tests.
    if (item.is_equipment()) {
        if (item.owner == io->active_player()) {
            if (io->can_unequip(i, false)) return action_code = kShortcutUnequip;
        } else if (io->can_equip(i, false)) {
            return action_code = kShortcutEquip;
        }
    }
    // The sign decides the path: a negative rank refuses the item altogether, throwing included, 0
    // skips the use tests and goes on to throwing, and a positive rank may be used.
    const int32_t rank = io->use_item_rank(i);
    if (rank < 0) return action_code = kShortcutRefused;
    if (rank > 0 && item.info) {
        const int32_t kind = item.info->kind();
        // Only these kinds are sorted by use type. A use type without a case here, or another
        // kind, goes on to the flag test below.
        if (kind == 6 || kind == 10 || kind == 11) {
            switch (item.info->use_type()) {
                case 1:
                    return action_code = kShortcutAppraise;
                case 2:
                    return action_code = kShortcutUseKind2;
                case 3:
                    return action_code = kShortcutExtra;
                case 6:
                    return action_code = kShortcutTransfer;
                default:
                    break;
            }
        }
        // With bit 2 set the item is not offered for use, even with a positive rank, and can only
        // be thrown.
        if ((item.info->raw[shortcuts_menu_local::kUnitUseFlags] & 0x4u) == 0)
            return action_code = kShortcutUse;
    }
    // The first fitting throw wins: mode 0 if its range is clear, mode 2 if its range is marked,
    // mode 1 if clear, mode 2 if clear. When none fits, the far throw is still returned, so an
    // item that may be thrown keeps an enabled row whatever the ranges say.
    if (!io->can_throw_item(i, false)) return action_code = kShortcutRefused;
    if (io->throw_range_clear(i, 0)) return action_code = kShortcutThrow;
    if (io->throw_range_marked(i, 2)) return action_code = kShortcutThrowArc;
    if (io->throw_range_clear(i, 1)) return action_code = kShortcutThrowFar;
    if (io->throw_range_clear(i, 2)) return action_code = kShortcutThrowArc;
    return action_code = kShortcutThrowFar;
}

void shortcuts_menu_t::have_data_t::show_detail_default(parts_t& parts) const {
    io_t* io = system ? system->io_raw : nullptr;
    if (io == nullptr) return;
    // Equip, unequip and refused rows add nothing. The four actions of the first group only mark
    // the player's own cell, if there is a highlight, and show no skill's reach.
    const int32_t action = code();
    switch (action) {
        case kShortcutAppraise:
        case kShortcutUseKind2:
        case kShortcutExtra:
        case kShortcutTransfer:
            if (auto highlight = io->own_cell_highlight()) parts.push_back(std::move(highlight));
            break;
        case kShortcutUse:
            // The item's own id doubles as the key of the skill record that its use runs; without
            // such a record nothing is drawn.
            if (const info::skillinf_t* skill = find_skillinf_by_value(item.id)) {
                io_t::range_preview_t range;
                system->add_detail_parts(parts, {io->skill_preview(range, skill, nullptr).drawables, false});
            }
            break;
        case kShortcutThrow:
        case kShortcutThrowFar:
        case kShortcutThrowArc: {
            // The subtraction turns the action into a throw mode: kShortcutThrowArc is 10, 10 - 8
            // = 2, which picks 0x1000002A. The three throw codes must therefore stay consecutive
            // and in the order of kThrowSkills.
            const info::skillinf_t* thrown =
                find_skillinf_by_value(shortcuts_menu_local::kThrowSkills[action - kShortcutThrow]);
            if (thrown == nullptr) break;
            // The item's own skill is passed along only when the item is identified; otherwise the
            // preview is asked for with the throw alone. Equipment passes no skill of its own
            // either.
            const info::skillinf_t* own =
                !item.is_equipment() && item.is_identified() ? find_skillinf_by_value(item.id) : nullptr;
            io_t::range_preview_t range;
            system->add_detail_parts(parts, {io->item_preview(range, thrown, own).drawables, false});
            break;
        }
        default:
            break;
    }
}

int32_t shortcuts_menu_t::have_data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item*,
                                           inputter::state_t& input, bool) const {
    io_t* io = system ? system->io_raw : nullptr;
    // This is the code that enabled the row, not a fresh check. The operation below can still fail
    // with -1, which operation_result turns into the refusal sound while the menus stay open.
    const int32_t action = code();
    if (io == nullptr || action == kShortcutRefused) {
        play_sound("se003");
        return -1;
    }
    const int32_t i = held.index;
    switch (action) {
        case kShortcutAppraise:
            return shortcuts_menu_local::open_tool_list(
                menu, std::make_unique<appraise_menu_t::plugin_t>(system, item.id, i), input);
        case kShortcutExtra:
            return shortcuts_menu_local::open_tool_list(
                menu, std::make_unique<extra_menu_t::plugin_t>(system, item.id, i), input);
        case kShortcutTransfer:
            return shortcuts_menu_local::open_tool_list(
                menu, std::make_unique<transfer_menu_t::plugin_t>(system, item.id, i), input);
        // A consumable of use kind 2 needs no target: it is used at once, as from the
        // belongings.
        case kShortcutUseKind2:
        case kShortcutUse:
            return shortcuts_menu_local::operation_result(use_carried_item(*io, i, item, input), input);
        case kShortcutEquip:
            return shortcuts_menu_local::operation_result(io->equip(i, input), input);
        case kShortcutUnequip:
            return shortcuts_menu_local::operation_result(io->unequip(i), input);
        case kShortcutThrow:
        case kShortcutThrowFar:
        case kShortcutThrowArc:
            // The same subtraction as in the preview gives the throw mode, so the item is thrown
            // the way it was shown.
            return shortcuts_menu_local::operation_result(io->throw_item(i, input, action - kShortcutThrow),
                                                          input);
        default:
            play_sound("se003");
            return -1;
    }
}

// ---- an item no longer carried, an empty slot
// --------------------------------------------------------------

void shortcuts_menu_t::devoid_data_t::name_text(std::string& out) const {
    // Icon 0, since nobody wears an item that is no longer carried. The plus is written with its
    // sign, as in " +3" or " -1", and left out when it is 0 or the item is not equipment.
    out = shortcuts_menu_local::slot_prefix(digit, 0) + name_text_of(item.id);
    if (item.is_equipment() && item.plus_value != 0) {
        char plus[16];
        std::snprintf(plus, sizeof plus, " %+d", item.plus_value);
        out += plus;
    }
}

// The row is disabled, but it still describes the item from the record built in fill_rows.
void shortcuts_menu_t::devoid_data_t::show_detail_default(parts_t& parts) const {
    if (system && system->balloon_part)
        parts.push_back(describe_item(*system->balloon_part, item, 0, system->io_raw));
}

void shortcuts_menu_t::empty_data_t::name_text(std::string& out) const {
    out = shortcuts_menu_local::slot_prefix(digit, 0) + camp_text(shortcuts_menu_local::kEmptySlotText);
}

// ---- the list
// ----------------------------------------------------------------------------------------------

void shortcuts_menu_t::plugin_t::title(std::string& out) {
    out = camp_text(shortcuts_menu_local::kShortcutsTitle);
}

void shortcuts_menu_t::plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) {
    using namespace shortcuts_menu_local;
    io_t* io = system ? system->io_raw : nullptr;
    if (io == nullptr) return;
    // Slots, items and both skill lists are read before the loop, so the ten rows are judged
    // against one state. Without a data interface the list stays empty.
    const data::shortcut_slots_t slots = data::get_shortcut_section();
    data::item_list_t& items = data::items_list();
    const int32_t player = io->active_player();
    std::vector<io_t::skill_entry_t> skills;
    io->skill_list(skills);
    std::vector<deviltry_entry_t> devils;
    io->devil_list(devils);
    for (int32_t i = 0; i < static_cast<int32_t>(slots.size()); ++i) {
        // `a` is the id, 0 for an empty slot. The meaning of `b` depends on it: the valet of a
        // summon, or for an item the value that helps find the belongings entry and becomes the
        // plus of lost equipment.
        const int32_t id = slots[static_cast<std::size_t>(i)].a;
        const int32_t extra = slots[static_cast<std::size_t>(i)].b;
        const int32_t n = shortcut_slot_digit(i);
        std::shared_ptr<const itemlike_data_t> row;
        if (id != 0 && category(id) == kSkillCategory) {
            // Null for an id the skill table does not hold. The tests below accept null, so such a
            // slot still gets a row.
            const info::skillinf_t* record = skill_record(id);
            if (id == kNormalAttackKey) {
                // The normal attack follows whichever one the player now has.
                int32_t found = 0;
                for (const io_t::skill_entry_t& e : skills)
                    if (e.entry && is_normal_attack(skill_record(e.entry->skill_id()))) {
                        found = e.entry->skill_id();
                        break;
                    }
                // When the player has no normal attack, the row falls back to the slot's stored id
                // for its name and is disabled.
                row = std::make_shared<shortcut_skill_row_t<skill_menu_t::data_t>>(n, found != 0, system,
                                                                                   found != 0 ? found : id);
            } else if (is_repos_skill(record)) {
                // The repos test comes before the valet lookup, so a repos skill gets its own row
                // whatever its second value is.
                row = std::make_shared<shortcut_skill_row_t<repos_menu_t::data_t>>(
                    n, !data::game_data().avalet.get().empty(), system, id);
            } else if (data::game_data().dvalet.get().count(extra) != 0) {
                // A summon kept with the valet it calls.
                row = std::make_shared<shortcut_skill_row_t<summon2_menu_t::data_t>>(
                    n, in_skill_list(skills, id), system, extra, record);
            } else {
                // A skill the player does not have now keeps its place and name, but its row is
                // disabled.
                row = std::make_shared<shortcut_skill_row_t<skill_menu_t::data_t>>(
                    n, in_skill_list(skills, id), system, id);
            }
        } else if (id != 0 && category(id) == kDevilCategory) {
            const auto entry = std::find_if(devils.begin(), devils.end(), [id](const deviltry_entry_t& e) {
                return e.runtime && e.runtime->skill_id() == id;
            });
            const bool listed = entry != devils.end();
            // An unlisted devil skill has no flag to copy. The `true` given instead does not
            // enable the row, because the wrapper's availability is false and is checked first.
            row = std::make_shared<shortcut_skill_row_t<devil_menu_t::data_t>>(n, listed, system, id,
                                                                               listed ? entry->flag : true);
        } else {
            // An empty slot looks up index -1 and relies on at() giving null for it, as it must
            // for an item that was not found.
            const int32_t index = id != 0 ? data::find_belongings_entry(id, extra, player) : -1;
            const data::item_t* held = items.at(index);
            const info::unitinf_t* unit = id != 0 ? find_unitinf(id) : nullptr;
            if (held) {
                row = std::make_shared<have_data_t>(system, *held, index, n);
            } else if (unit) {
                // Nothing is carried to copy from, so the row gets a fresh record of the unit.
                // Only equipment takes its plus from the slot; for other items the second value is
                // not a plus.
                data::item_t record;
                record.init_from_info(unit, 2);
                if (record.is_equipment()) record.plus_value = extra;
                row = std::make_shared<devoid_data_t>(system, record, n);
            } else {
                row = std::make_shared<empty_data_t>(n);
            }
        }
        // Each branch above sets a row, even for an empty slot, so row i is slot i. The plugin's
        // initial_row() depends on this when it returns the pressed slot as a row number.
        add_row(window, std::move(row));
    }
}

}  // namespace quenlow::camp
