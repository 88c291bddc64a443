/*
 * Supplies the skill, devil and repos lists and the rows they are made of, which the shortcut menu
 * wraps as well. A row looks up its record once, when it is built, and reads its cost, kind and
 * preview from it. Whether it may be used, and the use itself, are left to the game-data interface
 * reached through the system; without that interface only the summon row stays enabled. The skill
 * and devil lists show what the interface lists for the player, while the repos list goes through
 * the whole skill table.
 */
#include "camp/menus/skill_menus.h"

#include <cstdio>
#include <vector>

#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/core/texts.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "data/camp_io.h"
#include "data/drop_tables.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "engine/script/game_variables.h"
#include "menu/widget/menu.h"

namespace quenlow::camp {

namespace skill_menus_local {

// Byte offsets into a skill record's raw data, except kDifficultyOptions, which belongs to the
// difficulty record.
constexpr std::size_t kCostByte = 4;
constexpr std::size_t kSkillValue = 6;
constexpr std::size_t kReposRange = 12;
constexpr std::size_t kReposTarget = 16;
constexpr std::size_t kActionType = 28;
constexpr std::size_t kReposReach = 32;
constexpr std::size_t kDevilFlags = 80;
constexpr std::size_t kListFlags = 82;
constexpr std::size_t kGroupFlags = 84;
constexpr std::size_t kDifficultyOptions = 120;
// The largest int8_t value, so the marker can be compared with the cost byte after that has been
// read as signed.
constexpr int8_t kNoCostShown = 0x7F;

bool avalet_present() {
    return !data::game_data().avalet.get().empty();
}

}  // namespace skill_menus_local

const info::skillinf_t* skill_record(int32_t skill_id) {
    // The lookup needs the table loaded, so callers can ask for a record without preparing
    // anything.
    btSkill.ensure_loaded();
    return find_skillinf_by_value(skill_id);
}

bool is_normal_attack(const info::skillinf_t* record) {
    // Null answers false, here and in is_repos_skill, so the result of skill_record can be passed
    // on unchecked.
    return record != nullptr && (record->raw[skill_menus_local::kGroupFlags] & 0x80u) != 0;
}

bool is_repos_skill(const info::skillinf_t* record) {
    return record != nullptr && (record->raw[skill_menus_local::kListFlags] & 0x20u) != 0;
}

// Difficulty 0 is not looked up and hides nothing; neither does a chosen number that has no
// record.
bool difficulty_hides_skill_cost() {
    const int32_t chosen = GetNamedVarInt("Difficulty");
    if (chosen == 0) return false;
    const info::difficultyinf_t* difficulty = find_difficultyinf_for(chosen);
    return difficulty != nullptr && (difficulty->raw[skill_menus_local::kDifficultyOptions] & 0x2u) != 0;
}

// A text entry without a string gives an empty name.
std::string name_text_of(int32_t id) {
    const counted_string_t& text = battle::get_bt_text(1, id);
    return text.c_str() ? text.to_std_string() : std::string();
}

// ---- the rows' base ----------------------------------------------------------------------------------

skill_list_row_t::skill_list_row_t(system_t* camp, int32_t id)
    : system(camp), skill_id(id), record(skill_record(id)) {}

io_t* skill_list_row_t::data_io() const {
    return system ? system->io_raw : nullptr;
}

void skill_list_row_t::describe(parts_t& parts, const info::skillinf_t* previewed) const {
    if (system == nullptr) return;
    // The description needs the balloon part, the reach only the data interface, so either can
    // appear without the other. key() is virtual: for a normal attack it hands over the shared key
    // as the shortcut id, while skill_id remains the real skill.
    if (system->balloon_part) {
        item_key_t shortcut;
        key(shortcut);
        parts.push_back(describe_skill(*system->balloon_part, skill_id, shortcut.id, shortcut.level, record,
                                       system->io_raw));
    }
    if (previewed && system->io_raw) {
        io_t::range_preview_t range;
        system->add_detail_parts(parts,
                                 {system->io_raw->skill_preview(range, previewed, nullptr).drawables, false});
    }
}

// ---- skills --------------------------------------------------------------------------------------------

skill_menu_t::data_t::data_t(system_t* camp, int32_t id)
    : skill_list_row_t(camp, id),
      difficulty_hides_cost(difficulty_hides_skill_cost()),
      is_summon(id == kSummonCommandSkill) {}

// Normal attacks give up their own id here, so a slot holding this key stays valid when the
// player's attack changes. The shortcut list turns the key back into the attack the player has at
// that time.
void skill_menu_t::data_t::key(item_key_t& out) const {
    out = {is_normal_attack(record) ? kNormalAttackKey : skill_id, 0};
}

void skill_menu_t::data_t::count_text(std::string& out) const {
    // Tested before the marker, so a difficulty that hides costs shows 0 even for a skill that
    // would otherwise show text 232.
    if (record == nullptr || difficulty_hides_cost) {
        out = "   0";
        return;
    }
    const auto cost = static_cast<int8_t>(record->raw[skill_menus_local::kCostByte]);
    if (cost == skill_menus_local::kNoCostShown) {
        out = camp_text(232);
        return;
    }
    // The cost is a signed byte but is printed as a number, not a character: a byte of 12 gives "
    // 12".
    out = "   " + std::to_string(cost);
}

bool skill_menu_t::data_t::is_enabled() const {
    // The summon row only opens a list, so it needs neither a record nor the data interface to be
    // enabled.
    if (is_summon) return true;
    io_t* io = data_io();
    return record != nullptr && io != nullptr && io->can_use_skill(record);
}

int32_t skill_menu_t::data_t::act(itemlike_menu_t& menu, menu2::CMenu2Item*, inputter::state_t& input,
                                  bool) const {
    if (!is_summon) return data_io() ? data_io()->use_skill(record, input) : -1;
    // The companions this skill can call, below the skill list.
    std::unique_ptr<camp::plugin_t> plugin = std::make_unique<summon2_menu_t::plugin_t>(system, record);
    // The result is 0 whether or not the list opened; only the sound tells the two apart. The
    // plugin's type is written camp::plugin_t because a bare plugin_t would mean skill_menu_t's
    // own class here.
    play_sound(open_itemlike_menu(menu, input, plugin) ? "se001" : "se003");
    return 0;
}

void skill_menu_t::plugin_t::title(std::string& out) {
    out = camp_text(kCommandSkills);
}

void skill_menu_t::plugin_t::header(std::string& out) {
    out = camp_text(171);
}

// Entries without a skill are skipped, so a row's number need not match its place in the
// interface's list.
void skill_menu_t::plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) {
    if (system == nullptr || system->io_raw == nullptr) return;
    std::vector<io_t::skill_entry_t> entries;
    for (const io_t::skill_entry_t& entry : system->io_raw->skill_list(entries))
        if (entry.entry) add_row(window, std::make_shared<data_t>(system, entry.entry->skill_id()));
}

// ---- devil skills ----------------------------------------------------------------------------------------

void devil_menu_t::data_t::count_text(std::string& out) const {
    // Cleared first, so a missing record or a value of 0 leaves the column blank.
    out.clear();
    if (record == nullptr) return;
    // This flag wins over the number: the row shows text 181 whatever the record's value is.
    if ((record->raw[skill_menus_local::kDevilFlags] & 0x20u) != 0) {
        out = camp_text(181);
        return;
    }
    const int16_t value = record->read_i16(skill_menus_local::kSkillValue);
    if (value == 0) return;
    char text[32];
    // Padded to three places so the numbers line up: 45 becomes three blanks, then " 45", followed
    // by text 13.
    std::snprintf(text, sizeof text, "   %3d", value);
    out = text + camp_text(13);
}

bool devil_menu_t::data_t::is_enabled() const {
    // `usable` is the flag the devil list gave for this entry. It is checked first and can only
    // forbid: a true flag still needs the interface's consent.
    return usable && data_io() != nullptr && data_io()->can_use_devil_skill(record);
}

int32_t devil_menu_t::data_t::act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t& input,
                                  bool) const {
    return data_io() ? data_io()->use_devil_skill(record, input) : -1;
}

void devil_menu_t::plugin_t::title(std::string& out) {
    out = camp_text(kCommandDevil);
}

void devil_menu_t::plugin_t::header(std::string& out) {
    out = camp_text(171);
}

void devil_menu_t::plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) {
    if (system == nullptr || system->io_raw == nullptr) return;
    std::vector<deviltry_entry_t> entries;
    for (const deviltry_entry_t& entry : system->io_raw->devil_list(entries))
        if (entry.runtime)
            add_row(window, std::make_shared<data_t>(system, entry.runtime->skill_id(), entry.flag));
}

// ---- repos skills ----------------------------------------------------------------------------------------

bool repos_menu_t::data_t::is_enabled() const {
    // Without a companion present the row is grey, whatever the interface would say about the
    // skill.
    return skill_menus_local::avalet_present() && data_io() != nullptr && data_io()->can_use_skill(record);
}

void repos_menu_t::data_t::show_detail_default(parts_t& parts) const {
    // A skill that moves a companion is previewed as aimed at the companions'
    // stand-in target, reaching as far as its own reach.
    info::skillinf_t shown{};
    const info::skillinf_t* previewed = nullptr;
    // A disabled row leaves `previewed` null, so it gets its description but no reach.
    if (record && is_enabled()) {
        // The change is made on a copy, since `record` points into the skill table that the other
        // rows share.
        shown = *record;
        if (shown.read_i32(skill_menus_local::kActionType) == kReposActionType) {
            shown.write_i32(skill_menus_local::kReposTarget, kReposPreviewTarget);
            shown.write_i32(skill_menus_local::kReposRange, shown.read_i32(skill_menus_local::kReposReach));
        }
        previewed = &shown;
    }
    // `shown` is declared outside the block above because `previewed` may point to it and has to
    // be valid during this call.
    describe(parts, previewed);
}

int32_t repos_menu_t::data_t::act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t& input,
                                  bool) const {
    return data_io() ? data_io()->use_skill(record, input) : -1;
}

void repos_menu_t::plugin_t::title(std::string& out) {
    out = camp_text(kCommandRepos);
}

void repos_menu_t::plugin_t::fill_rows(widget::menu::menu_t& window, itemlike_menu_t&) {
    // The loop walks the table directly, without skill_record, so it has to load it first. Every
    // repos skill gets a row, whether or not the player can use it; is_enabled() sorts that out.
    btSkill.ensure_loaded();
    for (const info::skillinf_t& skill : btSkill)
        if (is_repos_skill(&skill)) add_row(window, std::make_shared<data_t>(system, skill.skill_id()));
}

}  // namespace quenlow::camp
