/*
 * Turns one skill use into the units and cells it is aimed at. resolve_skill_targets has
 * choose_range build the range key, takes target groups from the fixed target or the resolve_range
 * service, and settles on one group as the focus, whose units are narrowed further for item uses.
 * The focus area and cells go into the order, while the units and the committed flag are returned.
 * Along the way the user's log may gain a random engine and a player's reached_units is rewritten.
 */
#include "battle/logic/skill_targets.h"

#include <algorithm>
#include <limits>

#include "battle/logic/action_helpers.h"
#include "battle/logic/services.h"
#include "battle/logic/skill_use.h"
#include "battle/stratum/area_geometry.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_names.h"

namespace quenlow::battle::logic {

namespace {

constexpr int32_t kTextUnnamedUse = 203;

// End coordinates are exclusive: a rectangle from (2, 3) to (4, 4) gives the cells (2, 3) and (3,
// 3), and one whose end does not exceed its begin gives none.
std::vector<stratum::cell_t> rect_cells(const stratum::both_edge_t& r) {
    std::vector<stratum::cell_t> cells;
    for (int32_t y = r.begin.z; y < r.end.z; ++y)
        for (int32_t x = r.begin.x; x < r.end.x; ++x) cells.push_back({x, y});
    return cells;
}

bool is_item_use(const info::skillinf_t& skill) {
    return skill.read_i32(0x1C) == 1;
}

// The earliest group with the least distance of its centre to the user's.
const aimed_group_t* nearest_group(const std::vector<aimed_group_t>& groups,
                                   const stratum::both_edge_t& user) {
    // The groups must not be empty, since front() is the fallback when no distance compares below
    // infinity. The strict comparison below keeps the earlier group on a tie.
    const aimed_group_t* best = nullptr;
    float best_d = std::numeric_limits<float>::infinity();
    for (const aimed_group_t& g : groups) {
        const float d = centre_distance_sq(g.area, user);
        if (d < best_d) {
            best_d = d;
            best = &g;
        }
    }
    return best != nullptr ? best : &groups.front();
}

}  // namespace

float centre_distance_sq(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    const stratum::float2_t ca = stratum::grid_area_center(a);
    const stratum::float2_t cb = stratum::grid_area_center(b);
    const float dx = ca.x - cb.x, dz = ca.z - cb.z;
    return dx * dx + dz * dz;
}

range_choice_t choose_range(unit::unit_t& user, const skill_use_t& use, const info::skillinf_t& skill) {
    const info::skillinf_t& range_record = use.display_record != nullptr ? *use.display_record : skill;
    range_choice_t choice;
    int32_t weapon = range_record.read_i32(0x10);
    choice.range_flag = (range_record.raw[0x54] & 0x40) != 0 ? 1 : 0;
    // The 0x80 bit is read from the skill itself even when a display record supplied the values
    // above; the player's weapon then replaces both of them.
    if ((skill.raw[0x54] & 0x80) != 0 && (user.party_flags() & unit::kTypePlayer) != 0 && user.has_weapon()) {
        // The player's weapon gives the range: its reach (the options), flag and the
        // effect area of its attack (the key).
        unit::weapon_entry_t entry;
        int32_t second = 0;
        user.weapon_entry(entry, second);
        weapon = second;
        choice.range_flag = entry.flag0 ? 1 : 0;
        choice.options.value = entry.item_id;
        for (const auto& [record, count] : entry.kind86) choice.options.ids.insert(record->read_i32(0));
        choice.options.flag = entry.extra;
    }
    choice.key.weapon_item_id = weapon;
    if (weapon == kRandomRangeWeapon || weapon == kRandomUnitRangeWeapon) {
        const std::shared_ptr<log_t> log = user.get_log();
        if (!log->own_engine) {
            // The engine is seeded once and kept in the log, so later random ranges continue its
            // sequence instead of repeating the first draw.
            log->own_engine = std::make_shared<Xorshift::xorshift_t<64>>(user.seeds);
            xorshift64_discard(*log->own_engine, 4);
        }
        // Drawing from 1 upwards keeps a random seed apart from 0, which marks a use with no
        // weapon id.
        choice.key.seed = Xorshift::uniform_int64(*log->own_engine, 1, std::numeric_limits<uint64_t>::max());
    } else {
        choice.key.seed = weapon != 0 ? kFixedRangeSeed : 0;
    }
    return choice;
}

skill_targets_t resolve_skill_targets(const target_request_t& request, act::action_t& order) {
    unit::unit_t& user = *request.user;
    const info::skillinf_t& skill = *request.skill;
    const range_choice_t choice = choose_range(user, *request.use, skill);
    skill_targets_t out;
    out.committed = request.commit == 1 || request.confused ||
                    choice.key.weapon_item_id == kRandomRangeWeapon ||
                    choice.key.weapon_item_id == kRandomUnitRangeWeapon || request.has_warp;

    resolved_range_t range;
    if (request.fixed_target) {
        // A fixed target bypasses the range service: the group covers the user's own area, not the
        // target's, and holds that one unit.
        range.groups.push_back({user.area(), rect_cells(user.area()), {request.fixed_target}});
        range.cells = rect_cells(user.area());
        order.fixed_target = 1;
    } else if (logic_services().resolve_range) {
        range_request_t ask;
        ask.record = &skill;
        ask.options = choice.options;
        ask.range_flag = choice.range_flag;
        ask.user = &user;
        ask.dir = user.dir();
        ask.committed = out.committed ? 1 : 0;
        ask.flag_byte0 = request.flag_byte0;
        ask.zero = 0;
        ask.key = choice.key;
        range = logic_services().resolve_range(ask);
    }

    const bool item_use = is_item_use(skill);
    // An item group with no unit overlapping its area loses its units but stays in the list, so
    // its area can still become the focus.
    if (item_use)
        for (aimed_group_t& g : range.groups)
            if (std::none_of(g.units.begin(), g.units.end(),
                             [&](const auto& u) { return u && stratum::areas_overlap(u->area(), g.area); }))
                g.units.clear();

    std::vector<aimed_group_t>& groups = range.groups;
    const aimed_group_t* winner = nullptr;
    // Also taken when no range service is installed: the focus falls on the user and the order's
    // focus cells are left as they were.
    if (groups.empty()) {
        order.focus_area = user.area();
    } else if (groups.size() == 1 && groups.front().units.empty()) {
        order.focus_area = groups.front().area;
        order.focus_cells = groups.front().cells;
    } else {
        if (const std::shared_ptr<unit::unit_t> aimed = request.aimed.lock()) {
            for (const aimed_group_t& g : groups) {
                const bool candidate = std::any_of(g.units.begin(), g.units.end(), [&](const auto& u) {
                    return u && stratum::areas_overlap(u->area(), aimed->area());
                });
                // Among groups holding a unit that overlaps the aimed unit, the one with the most
                // units wins, and the first of equals: sizes 2, 3 and 3 choose the second.
                if (candidate && (winner == nullptr || g.units.size() > winner->units.size())) winner = &g;
            }
        }
        if (winner == nullptr) winner = nearest_group(groups, user.area());
        order.focus_area = winner->area;
        order.focus_cells = winner->cells;
        out.focus_units = winner->units;
    }

    if (item_use) {
        std::vector<std::shared_ptr<unit::unit_t>> passing;
        for (const auto& u : out.focus_units) {
            if (!u || !stratum::areas_overlap(u->area(), order.focus_area)) continue;
            const bool passes = request.user_in_smoke
                                    ? u->area() != user.area()
                                    : u->system != nullptr && in_smoke(*u->system, u->area());
            if (passes) passing.push_back(u);
        }
        // The narrowed list is used only if it leaves someone; otherwise all focus units stay.
        if (!passing.empty()) out.focus_units = std::move(passing);
    }

    if (request.unnamed_use) {
        for (const auto& u : out.focus_units) {
            // Units with the 0x02 bit are passed over, and one without data counts as lacking it.
            // The first unit left ends the search, even when no text was found.
            if (!u || (u->data() != nullptr && (u->data()->raw[0x46] & 0x02) != 0)) continue;
            if (auto message = plain_text(kTextUnnamedUse)) {
                unit::append_unit_name(*message, user);
                order.rare_to_write().subject_logs.emplace_back(u->id, narrow_text(*message));
            }
            break;
        }
    }

    if ((user.party_flags() & unit::kTypePlayer) != 0)
        if (const std::shared_ptr<pc_t> pc = user.get_pc())
            pc->reached_units = out.focus_units.empty() ? 0 : 1;
    return out;
}

}  // namespace quenlow::battle::logic
