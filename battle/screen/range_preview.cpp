/*
 * Turns a skill record into coloured floor cells and drawables for the player on the floor. The
 * range is resolved first, then its cells are sorted into yellow, orange and object lists, and the
 * floor makes one drawable from each list plus its grid lines. The plain and the focused preview
 * share that builder; the focused one also picks a nearest target cell and may append an arrow as
 * a fifth drawable. The range resolver and the arrow maker are service slots, and an empty slot
 * leaves its part out of the preview.
 */
#include "battle/screen/range_preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/ai/special_ranges.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_targets.h"
#include "battle/screen/screen_services.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/rogue_map.h"
#include "battle/system/battle_system.h"
#include "battle/unit/record_ranges.h"
#include "battle/unit/unit.h"
#include "data/record_tables.h"
#include "data/record_types.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kRangeWeaponRandom = 0x220000F0;
constexpr int32_t kRangeWeaponRandomUnit = 0x220000F5;
constexpr int32_t kRangeItemNone = 0x220000F1;
constexpr int32_t kExtendingItemClass = 0x21000061;
constexpr int32_t kActionAlongFacing = 1;
constexpr float kCellWorld = 5.0f;

using cells_t = std::vector<stratum::cell_t>;

// Row by row order: (5,1) comes before (0,2), because z decides before x.
bool cell_less(const stratum::cell_t& a, const stratum::cell_t& b) {
    return a.z != b.z ? a.z < b.z : a.x < b.x;
}
// Equal cells must be adjacent for std::unique to drop them, so the sort comes first. The same
// order is what the later binary search relies on.
void sort_unique(cells_t& cells) {
    std::sort(cells.begin(), cells.end(), cell_less);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// The record's range-item id with the two look-alike ids counted as the random one.
int32_t range_item_id(const info::skillinf_t& record) {
    return logic::item_id_alias(record.read_i32(16));
}

logic::resolved_range_t resolve(unit::player_unit_t& player, const info::skillinf_t& record,
                                const logic::range_options_t& options, uint8_t flag, int32_t item_id) {
    // Without a resolver the range has no cells and no groups, so the preview goes on with empty
    // lists.
    const auto& resolver = logic::logic_services().resolve_range;
    if (!resolver) return {};
    logic::range_request_t ask;
    ask.record = &record;
    ask.options = options;
    ask.range_flag = flag;
    ask.user = &player;
    ask.dir = player.dir();
    ask.committed = 1;
    ask.flag_byte0 = 0;
    ask.zero = 1;
    ask.key.weapon_item_id = item_id;
    // A fixed seed, so that a random pattern previews the same way every time.
    ask.key.seed = item_id != 0 ? logic::kFixedRangeSeed : 0;
    return resolver(ask);
}

// Passes on the ids of the effect records but not their counts, and skips null records.
logic::range_options_t weapon_options(const unit::weapon_entry_t& entry) {
    logic::range_options_t options;
    options.value = entry.item_id;
    for (const auto& [record, count] : entry.kind86)
        if (record != nullptr) options.ids.insert(record->read_i32(0));
    options.flag = entry.extra;
    return options;
}

// The record's range from the player: the normal attack reads the current weapon.
logic::resolved_range_t resolve_skill(unit::player_unit_t& player, const info::skillinf_t& record) {
    // Two bits of the same byte are read separately: 0x40 becomes the range flag, and 0x80 makes
    // the current weapon supply the options. Without 0x80 the options stay at their defaults.
    const uint8_t flag = (record.raw[84] & 0x40) != 0 ? 1 : 0;
    if ((record.raw[84] & 0x80) != 0) {
        unit::weapon_entry_t entry;
        int32_t second = 0;
        player.weapon_entry(entry, second);
        return resolve(player, record, weapon_options(entry), flag, range_item_id(record));
    }
    return resolve(player, record, {}, flag, range_item_id(record));
}

bool on_floor_mark(const stratum::floor_t* floor, const stratum::cell_t& cell) {
    if (floor == nullptr || floor->rogue == nullptr) return false;
    // The unsigned casts test both ends at once: x = -1 becomes 4294967295 and fails against the
    // width. Without this check, x equal to the width would index the first cell of the next row.
    if (static_cast<uint32_t>(cell.x) >= static_cast<uint32_t>(floor->width) ||
        static_cast<uint32_t>(cell.z) >= static_cast<uint32_t>(floor->height))
        return false;
    const auto& cells = floor->rogue->cells;
    const size_t at =
        static_cast<size_t>(cell.z) * static_cast<size_t>(floor->width) + static_cast<size_t>(cell.x);
    return at < cells.size() && cells[at].floor != 0;
}

// The end is exclusive: an area from (2,3) to (4,4) adds (2,3) and (3,3). An area with equal begin
// and end on an axis adds nothing.
void add_area_cells(cells_t& out, const stratum::both_edge_t& r) {
    for (int32_t z = r.begin.z; z < r.end.z; ++z)
        for (int32_t x = r.begin.x; x < r.end.x; ++x) out.push_back({x, z});
}

std::vector<stratum::grid_no> grid_numbers(const cells_t& cells) {
    std::vector<stratum::grid_no> out;
    out.reserve(cells.size());
    for (const auto& c : cells) out.push_back(stratum::cell_to_grid_no(c));
    return out;
}

// A nearest-target range previews one target: the group whose area holds the
// player's cell comes first and the others go.
void keep_group_at_player(logic::resolved_range_t& range, const unit::unit_t& player) {
    const stratum::cell_t me = player.area().begin;
    // A one-cell area with an exclusive end, so that the overlap test can be used for a single
    // cell.
    const stratum::both_edge_t my_cell{me, {me.x + 1, me.z + 1}};
    const auto holds_me = [&](const logic::aimed_group_t& g) {
        return stratum::areas_overlap(g.area, my_cell);
    };
    const auto found = std::find_if(range.groups.begin(), range.groups.end(), holds_me);
    // The rotation moves the found group to the front and keeps the order of those it passes. If
    // no group holds the player, the first one stays. The caller has checked that there is more
    // than one group, so the resize only shortens.
    if (found != range.groups.end()) std::rotate(range.groups.begin(), found, found + 1);
    range.groups.resize(1);
}

// With focus, target cells are set apart from the rest of the range; without it, everything ends
// up yellow. A missing player or skill returns before the drawables are created.
range_preview_t build_range_preview(battle_system_t& system, const info::skillinf_t* skill,
                                    const info::skillinf_t* item, bool focus) {
    range_preview_t preview;
    const auto player = system.get_active_player();
    if (!player || skill == nullptr) return preview;

    logic::resolved_range_t range = resolve_skill(*player, *skill);
    const int32_t weapon_id = skill->read_i32(12);
    const int32_t item_id = skill->read_i32(16);
    // For this pair of ids the resolved cells are replaced by the areas of the units found. This
    // has to run before the groups are cut to one, as it gathers units from every group.
    if ((weapon_id == kRangeWeaponRandom || weapon_id == kRangeWeaponRandomUnit) &&
        logic::item_id_alias(item_id) == kRangeWeaponRandom) {
        range.cells.clear();
        for (const auto& group : range.groups)
            for (const auto& u : group.units)
                if (u) add_area_cells(range.cells, u->area());
    }
    if (range.nearest_mode && range.groups.size() > 1) keep_group_at_player(range, *player);

    cells_t yellow, range_list, object_cells;
    // This bit decides where the range's own cells go: straight to yellow here, or into the range
    // list further down. They never go to both.
    const bool covered_yellow = (skill->raw[83] & 0x08) != 0;
    if (covered_yellow) yellow = range.cells;

    // Target cells and object markers need exactly one group. With several groups left, only the
    // range's own cells are shown.
    if (range.groups.size() == 1 && !range.groups.front().cells.empty()) {
        logic::aimed_group_t& group = range.groups.front();
        for (const auto& c : group.cells)
            if (on_floor_mark(system.floor, c)) range_list.push_back(c);
        if (focus && !group.units.empty()) {
            const stratum::cell_t me = player->area().begin;
            bool found = false;
            stratum::cell_t best{};
            int64_t best_distance = 0;
            // Finds the unit cell closest to the player, counting only cells the group covers, so
            // a large unit is marked where the range touches it. From (4,4), cells (6,4) and (7,4)
            // score 4 and 9, so (6,4) wins. On a tie the first one found stays.
            for (const auto& u : group.units) {
                if (!u) continue;
                cells_t cells;
                add_area_cells(cells, u->area());
                for (const auto& c : cells) {
                    if (std::find(group.cells.begin(), group.cells.end(), c) == group.cells.end()) continue;
                    const int64_t dx = c.x - me.x, dz = c.z - me.z;
                    const int64_t d = dx * dx + dz * dz;
                    if (!found || d < best_distance) {
                        found = true;
                        best = c;
                        best_distance = d;
                    }
                }
            }
            if (found) yellow.push_back(best);
            // An item of this kind and class with a range id of its own widens the target: the
            // skill is resolved again with the item's range id in place of the skill's.
            const info::unitinf_t* item_record = item != nullptr ? find_unitinf(item->skill_id()) : nullptr;
            const int32_t extra_id = item != nullptr ? range_item_id(*item) : 0;
            if (item_record != nullptr && item_record->kind() == 10 &&
                item_record->item_class() == kExtendingItemClass && extra_id != 0 &&
                extra_id != kRangeWeaponRandom && extra_id != kRangeItemNone &&
                extra_id != kRangeWeaponRandomUnit) {
                unit::weapon_entry_t entry;
                entry.item_id = weapon_id;
                entry.kind86 = player->passive_effects_of(86);
                const uint8_t flag = (skill->raw[84] & 0x40) != 0 ? 1 : 0;
                logic::resolved_range_t second =
                    resolve(*player, *skill, weapon_options(entry), flag, extra_id);
                if (second.groups.size() == 1) {
                    yellow.insert(yellow.end(), second.groups.front().cells.begin(),
                                  second.groups.front().cells.end());
                    // The added units join the group before the object markers are built below, so
                    // they get markers too.
                    group.units.insert(group.units.end(), second.groups.front().units.begin(),
                                       second.groups.front().units.end());
                }
            }
        }
        if ((skill->raw[82] & 0x20) == 0) {
            const Interface::interface_t* facade =
                screen_services().facade ? screen_services().facade() : nullptr;
            for (const auto& u : group.units) {
                if (!u || u->is_actor_hidden()) continue;
                // Without a facade the busy test is skipped, and hidden units are still left out.
                if (facade != nullptr && facade->is_actor_busy(u->id)) continue;
                add_area_cells(object_cells, u->area());
            }
        }
    }
    if (!covered_yellow) range_list.insert(range_list.end(), range.cells.begin(), range.cells.end());

    cells_t orange;
    // Yellow wins over orange: with yellow (2,1) and a list of (1,1) and (2,1), orange keeps only
    // (1,1). Yellow must be sorted before the search, with the same comparison.
    if (focus) {
        sort_unique(yellow);
        for (const auto& c : range_list)
            if (!std::binary_search(yellow.begin(), yellow.end(), c, cell_less)) orange.push_back(c);
    } else {
        yellow.insert(yellow.end(), range_list.begin(), range_list.end());
    }
    sort_unique(orange);
    sort_unique(yellow);
    sort_unique(object_cells);

    // A larger z counts as below the player. Object cells are not considered, only orange and
    // yellow.
    const int32_t my_row = player->area().begin.z;
    auto below = [&](const cells_t& cells) {
        return std::any_of(cells.begin(), cells.end(), [&](const auto& c) { return c.z > my_row; });
    };
    preview.reaches_below = below(orange) || below(yellow);

    // The four slots exist even without a floor and are then null, so an arrow appended later
    // still lands at index 4.
    preview.drawables = std::make_shared<std::vector<std::shared_ptr<void>>>(4);
    if (stratum::floor_t* floor = system.floor) {
        auto& d = *preview.drawables;
        d[0] = floor->grid_lines();
        d[1] = floor->grid_boxes(grid_numbers(orange), kPreviewOrange);
        d[2] = floor->grid_boxes(grid_numbers(yellow), kPreviewYellow);
        d[3] = floor->grid_outline(grid_numbers(object_cells), kPreviewYellow);
    }
    return preview;
}

}  // namespace

preview_services_t& preview_services() {
    static preview_services_t services;
    return services;
}

preview_arrow_t preview_arrow(const info::skillinf_t& record, stratum::cell_t cell, int32_t dir) {
    preview_arrow_t arrow;
    const float size = record.read_f32(52);
    const bool short_skill = std::fabs(size) < 1.0f;
    // With a stored reach of 5 and a size of 1 or more, 4.85 is left: 3.88 for direction 0 and
    // 5.82 for direction 4. A smaller size leaves 4.1, capped at 4 or 3.75, except in directions 2
    // and 6, which have no cap.
    float reach = static_cast<float>(record.read_i32(32)) - (short_skill ? 0.9f : 0.15f);
    switch (dir) {
        case 0:
            reach = short_skill ? std::min(reach, 4.0f) : reach * 0.8f;
            break;
        case 1:
        case 7:
            if (short_skill) reach = std::min(reach, 4.0f);
            break;
        case 3:
        case 5:
            if (short_skill) reach = std::min(reach, 3.75f);
            break;
        case 4:
            reach = short_skill ? std::min(reach, 3.75f) : reach * 1.2f;
            break;
        default:
            break;
    }
    arrow.reach = reach;
    const stratum::cell_t& step = stratum::direction_offset(dir);
    const auto at = [&](float along, float height) {
        const stratum::float2_t p{static_cast<float>(cell.x) + static_cast<float>(step.x) * along,
                                  static_cast<float>(cell.z) + static_cast<float>(step.z) * along};
        const stratum::world3_t w = stratum::grid_to_world3(p, height);
        return std::array<float, 3>{w.x, w.y, w.z};
    };
    // A short skill's arrow starts at height 3.75, level with its end; the others start at 7.5 and
    // slope down.
    arrow.start = at(0.35f, (short_skill ? 0.75f : 1.5f) * kCellWorld);
    arrow.end = at(reach, 3.75f);
    // A size of 1 gives scale 1, and a size of 0 is raised to 0.01 so that the scale does not
    // vanish.
    arrow.scale = std::max(std::pow(size, 0.8333333f), 0.01f);
    arrow.reaches_below = dir == 3 || dir == 4 || dir == 5;
    return arrow;
}

std::shared_ptr<void> make_foot_marker(battle_system_t& system) {
    const auto player = system.get_active_player();
    if (!player || system.floor == nullptr) return nullptr;
    return system.floor->grid_boxes({stratum::cell_to_grid_no(player->area().begin)}, kPreviewYellow);
}

range_preview_t get_range_preview(battle_system_t& system, const info::skillinf_t* skill,
                                  const info::skillinf_t* item) {
    return build_range_preview(system, skill, item, false);
}

// The arrow is added only when the record's action value marks it as acting along the facing. Past
// that check both player and skill exist, so the builder has created the drawables that the arrow
// is pushed to.
range_preview_t show_range_preview(battle_system_t& system, const info::skillinf_t* skill,
                                   const info::skillinf_t* item) {
    range_preview_t preview = build_range_preview(system, skill, item, true);
    const auto player = system.get_active_player();
    if (!player || skill == nullptr || skill->read_i32(28) != kActionAlongFacing) return preview;
    const preview_arrow_t arrow = preview_arrow(*skill, player->area().begin, player->dir());
    if (preview_services().make_arrow)
        preview.drawables->push_back(preview_services().make_arrow(arrow.start, arrow.end, arrow.scale));
    // Only ever raises the flag, so what the cells already reported is kept. It applies even when
    // no arrow maker is installed.
    if (arrow.reaches_below) preview.reaches_below = true;
    return preview;
}

}  // namespace quenlow::battle
