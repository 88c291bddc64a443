/*
 * Lays out a valet's sheet on a balloon page as texts placed by row and column. A
 * valet_sheet_args_t, made by one of the call forms, says which level, rank or counter change to
 * preview; show_valet_sheet picks the level to write and describe_valet draws the sheet. Measured
 * widths push column ends outwards and later columns start from them, so the order of the layout
 * steps matters. list_skill_changes and the resistance functions work out their parts from the
 * master and passive tables. The result is a token that holds the page, the figure or both.
 */
#include "camp/viewers/valet_description.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/core/texts.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/valet_panels.h"
#include "data/btConfig.h"
#include "data/camp_io.h"
#include "data/companions.h"
#include "data/formulas.h"
#include "data/record_tables.h"
#include "menu/widget/font_text.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

namespace valet_description_local {

constexpr const char* kGreen = "[3f7f3f]";
constexpr const char* kBlue = "[3f7fff]";
constexpr const char* kRed = "[ff3f3f]";
// A slot whose first_level has this value is placed by its end_level, in a column of its own, when
// that lies from 1 to 9.
constexpr int32_t kRankSkill = 0x7FFF;
constexpr int32_t kResistanceIcons = 0x2400002E;
constexpr int32_t kConditionGroup = 3;
constexpr float kUnderlineWidth = 2.5f;

std::string text_of(int32_t group, int32_t id, int32_t variant) {
    const counted_string_t& text =
        variant == 0 ? battle::get_bt_text(group, id) : battle::get_bt_text_variant(group, id, variant);
    return text.c_str() ? text.to_std_string() : std::string();
}

// Blue for a rise, red for a fall, green when unchanged.
const char* sheet_change_colour(int64_t difference) {
    return difference > 0 ? kBlue : (difference < 0 ? kRed : kGreen);
}

// Counter 0 is left out of the sum: {7, 2, 3, 4} gives 9. The addition runs in 64 bits and is
// clamped, so extreme counters cannot overflow.
int32_t sum_stats(const std::array<int32_t, 4>& counters) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{counters[1]} + counters[2] + counters[3], INT32_MIN, INT32_MAX));
}

// Converts the four values for display and raises the first to at least 1; the other three may be
// 0.
std::array<int32_t, 4> truncated(const std::array<double, 4>& values) {
    std::array<int32_t, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) out[i] = float_to_i32(values[i]);
    out[0] = std::max(out[0], 1);
    return out;
}

// Relies on the records of one id lying next to each other, with find giving the first: the walk
// stops at the first other id. The pointers lead into btPassive itself.
std::vector<const info::passiveinf_t*> own_passives(int32_t valet) {
    std::vector<const info::passiveinf_t*> records;
    if (valet == 0) return records;
    for (const info::passiveinf_t* r = btPassive.find(valet);
         r != nullptr && r != btPassive.end() && r->passive_id() == valet; ++r)
        records.push_back(r);
    return records;
}

// The slots held at (level, rank), in slot order.
std::vector<const info::master_entry_t*> held_slots(int32_t valet, int32_t level, int32_t rank) {
    std::vector<const info::master_entry_t*> slots;
    for (const data::learned_skill_t& learned : data::open_master_skills(btMaster.find(valet), level, rank))
        slots.push_back(learned.entry);
    return slots;
}

bool holds(const std::vector<const info::master_entry_t*>& slots, int32_t skill) {
    return std::any_of(slots.begin(), slots.end(), [skill](const auto* e) { return e->skill_id() == skill; });
}

// first is shared by successive calls, so a separator also goes between two groups and none comes
// right after the bracket. A name that occurs twice in one group is written once.
void add_sorted_names(std::string& out, std::vector<std::string> names, bool& first) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const std::string separator = text_of(0, 0x1D, 1);
    for (const std::string& name : names) {
        if (!first) out += separator;
        out += name;
        first = false;
    }
}

// The parenthesised list of what a telling skill gives (items, kind-19 abilities and
// the abilities its passives name); empty when nothing.
std::string skill_gifts(const std::vector<const info::passiveinf_t*>& passives,
                        const std::vector<const info::master_entry_t*>& all, std::set<int32_t>& mentioned) {
    std::vector<int32_t> items;
    std::vector<std::string> second, third;
    // A record without a condition passes. With flag 0x04 its condition skill must be absent from
    // all; otherwise the first slot of that skill must exist and open at level 1 or below.
    auto let_through = [&all](const info::passiveinf_t& record) {
        const int32_t target = record.skill_condition();
        if (target == 0) return true;
        const auto first =
            std::find_if(all.begin(), all.end(), [target](const auto* e) { return e->skill_id() == target; });
        if ((record.flag_byte() & 0x04) != 0) return first == all.end();
        return first != all.end() && (*first)->first_level() <= 1 && (*first)->first_level() != kRankSkill;
    };
    for (const info::passiveinf_t* record : passives) {
        if (!let_through(*record)) continue;
        const int32_t target = record->skill_condition();
        const int32_t kind = record->effect_kind();
        bool mention = false;
        if (kind == 2) {
            if (record->parameter(0) != 0) items.push_back(record->parameter(0));
            mention = true;
        } else if (kind == 19) {
            second.push_back(text_of(0, 0x172, 0));
            mention = true;
        } else if (target != 0 && mentioned.count(target) == 0) {
            // Variant 3 of the skill's name sorts it: "@Abc" goes to the third group as "Abc", any
            // other text to the second, and an empty one is passed over and stays unmentioned.
            const std::string name = text_of(1, target, 3);
            if (!name.empty() && name[0] == '@') {
                third.push_back(name.substr(1));
                mention = true;
            } else if (!name.empty()) {
                second.push_back(name);
                mention = true;
            }
        }
        // list_skill_changes gives a mentioned id no further entry, apart from certain kRankSkill
        // slots. A record with flag 0x04 names a skill that must be absent, so 0 is stored in its
        // place.
        if (mention) mentioned.insert((record->flag_byte() & 0x04) != 0 ? 0 : target);
    }
    if (items.empty() && second.empty() && third.empty()) return {};
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    std::vector<std::string> item_names;
    for (int32_t item : items) item_names.push_back(text_of(1, item, 0));
    std::string out = "(";
    bool first = true;
    // The item names keep the order of their ids.
    const std::string separator = text_of(0, 0x1D, 1);
    for (const std::string& name : item_names) {
        if (!first) out += separator;
        out += name;
        first = false;
    }
    add_sorted_names(out, std::move(second), first);
    add_sorted_names(out, std::move(third), first);
    return out + ")";
}

struct joined_token_t {
    std::shared_ptr<void> page;
    std::shared_ptr<void> figure;
};

}  // namespace valet_description_local

// ---- call forms ---------------------------------------------------------------------------------------

valet_sheet_args_t valet_sheet_plain(int32_t highlight) {
    valet_sheet_args_t args;
    args.highlight = highlight;
    return args;
}

// levels counts from the build-up level, not from the level on show. levels_set tells a preview of
// 0 levels apart from no preview: even then the remaining experience is not drawn.
valet_sheet_args_t valet_sheet_build_up(int32_t levels, int32_t highlight) {
    valet_sheet_args_t args;
    args.levels = levels;
    args.levels_set = true;
    args.highlight = highlight;
    return args;
}

// rank_change is added to the present rank, so 1 previews the next one. Without rank_set
// describe_valet would ignore it.
valet_sheet_args_t valet_sheet_youriki(int32_t rank_change, int32_t highlight) {
    valet_sheet_args_t args;
    args.rank_change = rank_change;
    args.rank_set = true;
    args.highlight = highlight;
    return args;
}

// The counters are added to the valet's own. change is the part of them, within stat, whose effect
// is coloured: describe_valet compares the preview with the same counters without it.
valet_sheet_args_t valet_sheet_youkon_stat(const std::array<int32_t, 4>& counters, int32_t stat,
                                           int32_t change) {
    valet_sheet_args_t args;
    args.counters = counters;
    args.stat = stat;
    args.change = change;
    args.highlight = 2;
    return args;
}

valet_sheet_args_t valet_sheet_youkon_whole(const std::array<int32_t, 4>& counters, int32_t highlight) {
    valet_sheet_args_t args;
    args.counters = counters;
    args.counters_replace = true;
    args.highlight = highlight;
    return args;
}

// One list for the whole program. Entries are weak, so a flag counts only while its owner keeps
// it; show_valet_sheet reads the newest live one from the back.
std::vector<std::weak_ptr<bool>>& build_up_flags() {
    static std::vector<std::weak_ptr<bool>> flags;
    return flags;
}

// ---- the front ----------------------------------------------------------------------------------------

std::shared_ptr<void> show_valet_sheet(system_t& camp, int32_t valet, const valet_sheet_args_t& args) {
    if (!camp.balloon_part) return {};
    io_t* io = camp.io_raw;
    bool build_up_open = false;
    if (io != nullptr && !io->in_dungeon()) {
        std::vector<std::weak_ptr<bool>>& flags = build_up_flags();
        while (!flags.empty() && flags.back().expired()) flags.pop_back();
        if (!flags.empty())
            if (const std::shared_ptr<bool> newest = flags.back().lock()) build_up_open = *newest;
    }
    // -2 is below 1, so describe_valet writes the valet's recorded level instead.
    if (!build_up_open) return describe_valet(*camp.balloon_part, io, valet, -2, args);
    // The build-up menu shows the valet at the level build-up raises.
    const data::valet_build_up_view_t view(valet);
    // view stays in force until the function returns, so this lookup and everything describe_valet
    // reads happen under it.
    const data::valet_record_t* record = data::find_valet_record(valet);
    return describe_valet(*camp.balloon_part, io, valet, record ? record->level.level : -2, args);
}

// Kinds 1 to 3 underline the levels, the youkon group or the youriki group; other kinds underline
// nothing.
std::shared_ptr<void> make_valet_balloon(system_t& camp, int32_t valet, int32_t kind) {
    return show_valet_sheet(camp, valet, valet_sheet_plain(kind >= 1 && kind <= 3 ? kind : 0));
}

// ---- the pieces ---------------------------------------------------------------------------------------

int32_t resistance_grade(double positive, double negative) {
    // Both sides become whole percent, the negative one with its sign turned: -0.8 gives n = 80
    // and 0x136, 0.8 gives p = 80 and 0x133. The positive side is tested first, so 0.3 together
    // with -0.9 still yields 0x134.
    const int32_t p = float_to_i32(positive * 100.0 + 0.5);
    const int32_t n = float_to_i32(0.5 - negative * 100.0);
    if (p >= 100) return 0x132;
    if (p >= 80) return 0x133;
    if (p >= 1) return 0x134;
    if (n >= 80) return 0x136;
    if (n >= 1) return 0x135;
    return 0x137;
}

std::string valet_specials(int32_t valet) {
    std::string out;
    for (const info::passiveinf_t* record : valet_description_local::own_passives(valet))
        if (record->effect_kind() == 138) out.append(" ").append(camp_text(record->skill_condition()));
    return out;
}

std::vector<valet_skill_entry_t> list_skill_changes(int32_t valet, int32_t target_level,
                                                    int32_t target_rank) {
    using namespace valet_description_local;
    std::vector<valet_skill_entry_t> entries;
    const data::valet_record_t* record = data::find_valet_record(valet);
    if (record == nullptr) return entries;
    const data::valet_level_guard_t guard(valet);
    const int32_t level = record->level.level;
    const int32_t rank = data::get_ryriki(valet);
    const auto current = held_slots(valet, level, rank);
    const auto target = held_slots(valet, target_level, target_rank);
    // The slots held at the highest level and the rank limit, so that skills still to come have
    // their place in the list as well.
    const auto all = held_slots(valet, data::valet_max_level(), data::valet_youriki_rank_limit(valet));
    const auto passives = own_passives(valet);
    std::set<int32_t> mentioned;
    int32_t k = 0;
    for (const info::master_entry_t* slot : all) {
        const int32_t id = slot->skill_id();
        const bool rank_skill = slot->first_level() == kRankSkill;
        const int32_t bound = slot->end_level();
        // Gifts are collected while the loop runs, so a skill is dropped only when its slot
        // follows the one that mentions it. Slots marked by kRankSkill with an end level below 10
        // keep their own entry.
        if (mentioned.count(id) != 0 && !(rank_skill && bound < 10)) continue;
        valet_skill_entry_t entry;
        if (!holds(target, id)) {
            entry.text = camp_text(0x8F);
        } else {
            entry.text = text_of(1, id, 0);
            const info::skillinf_t* skill = find_skillinf_by_value(id);
            // The record found must carry the id asked for, or its flags would belong to another
            // skill. Bit 0x80 of byte 84 asks for the list of gifts after the name.
            if (skill && skill->skill_id() == id && (skill->raw[84] & 0x80) != 0)
                entry.text += skill_gifts(passives, all, mentioned);
            // Blue marks what the target adds: held there but not now. A skill held now and lost
            // at the target has already been given text 0x8F above.
            if (!holds(current, id)) entry.text = kBlue + entry.text;
        }
        // Bounds 1 to 9 fix the row, 3 giving row 13. Other slots go into the grid by k: k = 0 at
        // 35.5 in row 5, then pairs, k = 1 and 2 in row 9 at 35.5 and 52.5, k = 3 in row 13. k
        // counts grid entries only, so skipped slots leave no gap.
        if (rank_skill && bound >= 1 && bound <= 9) {
            entry.column = 69.5;
            entry.row = 4 * bound + 1;
        } else {
            if (k == 0) {
                entry.column = 35.5;
                entry.row = 5;
            } else {
                entry.column = 35.5 + ((k - 1) % 2) * 17;
                entry.row = ((k - 1) / 2) * 4 + 9;
            }
            ++k;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// ---- the sheet ----------------------------------------------------------------------------------------

namespace valet_description_local {

// A blank column between a caption and its value when the texts are measured.
constexpr double kGap = 1.0;

struct sheet_t {
    balloon_viewer_t& balloon;
    const balloon_viewer_t::page_ref_t& page;
    void left(int32_t row, double column, const std::string& text) const {
        balloon.add_text(page, row, -1, text, false, false, column);
    }
    void right(int32_t row, double column, const std::string& text) const {
        balloon.add_text(page, row, 1, text, false, false, column);
    }
    // The columns the text takes as drawn (0 when it cannot be measured).
    double width(const std::string& text) const { return balloon.text_columns(text); }
    // Where a value ending at `column` must end instead so that it starts a gap after
    // a caption at `caption_column`: the sheet's columns suit short captions, the
    // measured texts keep longer ones clear of their values.
    double value_end(double column, double caption_column, const std::string& caption,
                     const std::string& value) const {
        // With column 15, a caption at 2 that is 10 wide and a value 4 wide, the end moves to 2 +
        // 10 + 1 + 4 = 17; with widths 3 and 2 the sum is 8 and 15 stays. If either text cannot be
        // measured, the column is kept.
        const double caption_width = width(caption), value_width = width(value);
        if (caption_width <= 0.0 || value_width <= 0.0) return column;
        return std::max(column, caption_column + caption_width + kGap + value_width);
    }
};

// One resistance: its short name and grade from `x`; returns where the next one
// starts (`step` after it, or further when the measured texts need it).
float add_resistance(const sheet_t& sheet, float x, const std::string& name, int32_t grade, float step) {
    // From x = 20 with a step of 5.25, a name 3 wide puts the grade at 24 instead of 22.05, and a
    // grade 2 wide then moves the next start to 28 instead of 25.25.
    const std::string grade_text = camp_text(grade);
    sheet.left(17, x, kGreen + name);
    // Names and grades longer than the sheet's places keep a blank column between name
    // and grade and two before the next name, so that each pair reads as one.
    float grade_x = x + 2.05f;
    if (const double w = sheet.width(kGreen + name); w > 0.0)
        grade_x = std::max(grade_x, static_cast<float>(x + w + kGap));
    sheet.left(17, grade_x, grade_text);
    float next = x + step;
    if (const double w = sheet.width(grade_text); w > 0.0)
        next = std::max(next, static_cast<float>(grade_x + w + 2 * kGap));
    return next;
}

// The resistances from column `x`: the conditions first (kind 3 names a condition, as
// the battle reads it when a condition is given), each condition of the condition
// table with a short name (variant 2 of its name) in table order; then the elements 0
// to 2 (kind 5, the damage elements) under their short names of group 3.
void add_resistances(const sheet_t& sheet, int32_t valet, float x) {
    // Per resisted id of each kind: the largest positive and the most negative value.
    std::map<std::pair<int32_t, int32_t>, std::pair<double, double>> extremes;
    for (const info::passiveinf_t* record : own_passives(valet)) {
        const int32_t kind = record->effect_kind();
        if (kind != 3 && kind != 5) continue;
        // A new entry starts at 0 for both ends, so an id with only positive values keeps a
        // negative end of 0. Values are not added up: 0.5 and 0.85 for one id grade as 0.85. The
        // kind in the key keeps condition 1 apart from element 1.
        auto& [positive, negative] = extremes[{kind, record->parameter(0)}];
        const double value = record->value();
        positive = std::max(positive, value);
        negative = std::min(negative, value);
    }
    auto grade = [&extremes](int32_t kind, int32_t id) {
        const auto it = extremes.find({kind, id});
        return it == extremes.end() ? resistance_grade(0, 0)
                                    : resistance_grade(it->second.first, it->second.second);
    };
    constexpr float kStep = 5.25f;
    // The sheet is pushed for these texts alone and popped at the end; an early return in between
    // would leave it on for whatever is drawn next.
    sheet.balloon.push_icon_sheet(widget::make_icon_sheet(kResistanceIcons));
    for (const info::conditioninf_t* c = btCondition.begin(); c != nullptr && c != btCondition.end(); ++c) {
        const std::string name = text_of(1, c->condition_id(), 2);
        // A condition without a short name takes no room, while a nameless element below still
        // moves x by a step.
        if (!name.empty()) x = add_resistance(sheet, x, name, grade(3, c->condition_id()), kStep);
    }
    // The elements stand a little further off than the conditions stand apart.
    x += 6.3f - kStep;
    for (int32_t id = 0; id < 3; ++id) {
        const std::string name = text_of(kConditionGroup, id, 2);
        x = name.empty() ? x + kStep : add_resistance(sheet, x, name, grade(5, id), kStep);
    }
    sheet.balloon.pop_icon_sheet();
}

}  // namespace valet_description_local

// The parameter level only replaces the written level, and only from 1 up; the values are still
// worked out from the recorded one. Without a record no page is opened and the figure token, which
// may be empty, is the result.
std::shared_ptr<void> describe_valet(balloon_viewer_t& balloon, io_t* io, int32_t valet, int32_t level,
                                     const valet_sheet_args_t& args) {
    using namespace valet_description_local;
    std::shared_ptr<void> figure =
        balloon.system && valet != 0 ? show_figure(*balloon.system, valet) : nullptr;
    const data::valet_record_t* found = valet != 0 ? data::find_valet_record(valet) : nullptr;
    if (found == nullptr) return figure;
    const data::valet_record_t record = *found;

    const balloon_viewer_t::page_ref_t page = balloon.open_page();
    const sheet_t sheet{balloon, page};
    const int32_t r = data::get_ryriki(valet);
    const int32_t p = data::get_vyriki(valet);
    const int32_t S = record.level.level;
    const int32_t B = data::valet_build_up_level(record);
    // A build-up preview counts from B: B = 10 and levels = 3 aim at 13. Further down the level
    // arrow is tested against B, but the preview of the values against S.
    const int32_t target_level = args.levels_set ? B + args.levels : S;
    const int32_t target_rank = args.rank_set ? r + args.rank_change : r;
    const std::array<int32_t, 4> own = record.counters;
    const std::array<int32_t, 4> zero{};
    const std::array<int32_t, 4>& base_counters = args.counters_replace ? zero : own;
    char buffer[96];

    // Row 1: name, shortcut mark, youriki points and youkon total.
    const std::string name = text_of(1, valet, 0);
    sheet.left(1, 0, name);
    if (args.has_key)
        sheet.left(1, std::max(30.0, sheet.width(name) + kGap), shortcut_mark(args.key_id, args.key_level));
    int64_t total = sum_stats(base_counters);
    const char* total_colour = kGreen;
    if (args.counters) {
        const int32_t d = sum_stats(*args.counters);
        total += d;
        // A non-zero change outranks the whole sum: counters of +3 with a change of -1 raise the
        // total yet colour it red. A total from replacing counters stays green.
        if (!args.counters_replace) total_colour = sheet_change_colour(args.change != 0 ? args.change : d);
    }
    std::snprintf(buffer, sizeof buffer, "%s%d[] / %2d", total_colour,
                  static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)),
                  config_table_get_int(170, 50));
    // The total ends at the sheet's right edge, so a long caption moves left.
    const std::string youkon_caption = kGreen + camp_text(0xCD);
    // value_end tells how far the total would be pushed right of 89; the caption moves left by
    // that much instead. An end of 92 gives 77 - 3 = 74, with the mark at 72.
    const double youkon_at = 77 - (sheet.value_end(89, 77, youkon_caption, buffer) - 89);
    sheet.left(1, youkon_at - 2, camp_text(0xCE));
    sheet.left(1, youkon_at, youkon_caption);
    sheet.right(1, 89, buffer);
    const std::string youriki_caption = kGreen + camp_text(0xDC);
    std::snprintf(buffer, sizeof buffer, "%s%d[] /", kGreen, p);
    const std::string points = buffer;
    double youriki_at = 57;
    double points_end = sheet.value_end(66.9, youriki_at, youriki_caption, points);
    // At the limit the next rank is the limit itself, so its own requirement is written; with no
    // rank to aim at the number is 0.
    const int32_t next_rank = std::min(r + 1, config_table_get_int(180, 0));
    const std::string needed = std::to_string(next_rank < 1 ? 0 : data::youriki_rank_requirement(next_rank));
    double needed_end = points_end + 4.1;
    if (const double w = sheet.width(needed); w > 0.0)
        needed_end = std::max(needed_end, points_end + kGap / 2 + w);
    // The youriki group gives way to the youkon group when wide captions or numbers
    // would run the two together: two blank columns stay before the youkon mark.
    if (const double overlap = needed_end + 2 * kGap - (youkon_at - 2); overlap > 0.0) {
        // The three edges move by the same amount, which keeps the gaps inside the group. With
        // needed_end = 71 and youkon_at = 74 the overlap is 71 + 2 - 72 = 1.
        youriki_at -= overlap;
        points_end -= overlap;
        needed_end -= overlap;
    }
    sheet.left(1, youriki_at, youriki_caption);
    sheet.right(1, points_end, points);
    sheet.right(1, needed_end, needed);

    // Level, peak and experience: their values end in one column.
    const std::string level_caption = kGreen + camp_text(0xF2), peak_caption = kGreen + camp_text(0xF3);
    const std::string level_text = std::to_string(level >= 1 ? level : S), peak_text = std::to_string(B);
    const char* target_colour = target_level >= B ? kBlue : kRed;
    const std::string arrow = target_colour + camp_text(0x14);
    const std::string target_text = target_colour + std::to_string(target_level);
    double levels_end = std::max(sheet.value_end(15, 2, level_caption, level_text),
                                 sheet.value_end(15, 4, peak_caption, peak_text));
    if (args.levels_set && target_level != B)
        levels_end = std::max(levels_end, sheet.value_end(15, 3, arrow, target_text));
    sheet.left(5, 2, level_caption);
    sheet.right(5, levels_end, level_text);
    sheet.left(9, 4, peak_caption);
    sheet.right(9, levels_end, peak_text);
    // A level preview gives up the remaining experience; when it aims at B itself, rows 13 and 17
    // stay empty in this column.
    if (!args.levels_set) {
        sheet.left(13, 2, kGreen + camp_text(0xF5));
        sheet.right(17, levels_end, std::to_string(data::valet_remaining_exp(valet)));
    } else if (target_level != B) {
        sheet.left(13, 3, arrow);
        sheet.right(13, levels_end, target_text);
    }

    // The four values and their preview: captions in one column after the levels,
    // values and previewed values each ending in one column.
    const double values_at = std::max(18.0, levels_end + 3);
    double values_end = values_at + 9, preview_end = values_end + 7;
    if (find_unitinf(valet) != nullptr) {
        const bool visible = io == nullptr || io->values_visible();
        const std::array<int32_t, 4> now = truncated(data::valet_values(valet, S, r, &base_counters));
        std::array<std::string, 4> captions, values, arrows, previews;
        for (std::size_t i = 0; i < 4; ++i) {
            captions[i] = kGreen + camp_text(0xF6 + static_cast<int32_t>(i));
            values[i] = visible ? std::to_string(now[i]) : camp_text(0x1F);
            values_end =
                std::max(values_end, sheet.value_end(values_at + 9, values_at, captions[i], values[i]));
        }
        if (visible && (target_level != S || args.counters || target_rank != r)) {
            std::array<int32_t, 4> counters = base_counters;
            if (args.counters && sum_stats(*args.counters) != 0)
                for (std::size_t i = 0; i < 4; ++i) counters[i] += (*args.counters)[i];
            const std::array<int32_t, 4> after =
                truncated(data::valet_values(valet, target_level, target_rank, &counters));
            // For a step in one counter the preview is compared with the same target without that
            // step. A change of -1 on counters of +3 compares +3 with +4, so a drop in a value
            // shows red even where it stays above the present one.
            std::array<int32_t, 4> compared = now;
            if (args.counters && args.stat >= 1 && args.stat <= 3) {
                std::array<int32_t, 4> without = counters;
                without[static_cast<std::size_t>(args.stat)] -= args.change;
                compared = truncated(data::valet_values(valet, target_level, target_rank, &without));
            }
            for (std::size_t i = 0; i < 4; ++i) {
                const char* colour = sheet_change_colour(int64_t{after[i]} - compared[i]);
                arrows[i] = colour + camp_text(0x14);
                previews[i] = colour + std::to_string(after[i]);
            }
        }
        // values_end may have grown in the loop above, so the preview column is set anew from it.
        preview_end = values_end + 7;
        for (std::size_t i = 0; i < 4; ++i)
            if (!previews[i].empty())
                preview_end = std::max(
                    preview_end, sheet.value_end(values_end + 7, values_end + 0.5, arrows[i], previews[i]));
        for (std::size_t i = 0; i < 4; ++i) {
            const auto row = static_cast<int32_t>(1 + 4 * i);
            sheet.left(row, values_at, captions[i]);
            sheet.right(row, values_end, values[i]);
            if (previews[i].empty()) continue;
            sheet.left(row, values_end + 0.5, arrows[i]);
            sheet.right(row, preview_end, previews[i]);
        }
    }

    // Resistances and specials.
    const std::string resist_caption = kGreen + camp_text(0xFC);
    sheet.left(17, values_at, resist_caption);
    const double resist_width = sheet.width(resist_caption);
    // The caption stands as far from the first name as the graded pairs stand apart,
    // so that it is not read as part of that name.
    add_resistances(
        sheet, valet,
        static_cast<float>(resist_width > 0.0 ? std::max(values_at + 5.5, values_at + resist_width + 2 * kGap)
                                              : values_at + 5.5));
    if (const std::string specials = valet_specials(valet); !specials.empty()) sheet.right(17, 89, specials);

    // Skills, from a column after the previews.
    const double skills_shift = std::max(0.0, preview_end + 1.5 - 35.5);
    for (const valet_skill_entry_t& entry : list_skill_changes(valet, target_level, target_rank))
        sheet.left(entry.row, entry.column + skills_shift, entry.text);

    // The underlines use the moved edges, so they have to come after the layout above.
    switch (args.highlight) {
        case 1:
            balloon.add_under_line(page, 9, 2, levels_end, kUnderlineWidth);
            break;
        case 2:
            balloon.add_under_line(page, 1, youkon_at - 2, 89, kUnderlineWidth);
            break;
        case 3:
            balloon.add_under_line(page, 1, youriki_at, needed_end, kUnderlineWidth);
            break;
        default:
            break;
    }
    if (!figure) return page.token;
    auto joined = std::make_shared<joined_token_t>();
    joined->page = page.token;
    joined->figure = std::move(figure);
    return joined;
}

}  // namespace quenlow::camp
