/*
 * Runs the typed words that change, inspect or end a battle while the console key is held.
 * main_t::run_debug_command drives it as one step of the controller: it tests the end of the typed
 * keys against one word after another, and a match empties the typed buffer so that the word acts
 * once. The helpers change the battle or the saved sections first and then queue display nodes on
 * the screen facade, since the displays show values read back after the change. Commands that end
 * the battle write the result section before the controller ends itself, and a result other than
 * -1 stops the step at its start. A local input_free flag gathers whether a command used up the
 * frame's input and is written back to the frame before the step goes on or ends.
 */
#include "battle/screen/debug_console.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <locale>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "battle/screen/controller_helpers.h"
#include "battle/screen/debug_dump.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/enemy_spawning.h"
#include "battle/system/floor_contents.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/btConfig.h"
#include "data/companions.h"
#include "data/display_names.h"
#include "data/drop_tables.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "engine/driver.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "olib/counted_string.h"
#include "olib/float_utils.h"
#include "olib/log_stream.h"

namespace quenlow::battle {

namespace {

constexpr uint32_t kEscape = 0x01;
constexpr const char* kRule = "-------------------------";

// Without an application object the key counts as not held, which leaves the console words off.
bool console_key_held() {
    return DIApplication::current != nullptr && DIApplication::current->IsKeyDown(kConsoleKey);
}

const char* typed_keys() {
    return app::shell_services ? app::shell_services->TypedKeys() : "";
}

void clear_typed_keys() {
    if (app::shell_services) app::shell_services->ClearTypedKeys();
}

// Accepts a null node and a missing facade, so callers can pass on the result of a facade call
// without testing it.
void queue(const Interface::node_ptr& node) {
    const Interface::interface_t* f = screen_facade();
    if (f != nullptr && node) f->get_main_container()->push(node);
}

// Writes result and value together and leaves the flag field alone. A caller that wants to keep
// the present value has to pass it back in, as the Escape path of run_debug_command does.
void set_result(int32_t result, int32_t value) {
    data::battle_result_t& r = data::modify_result_section();
    r.result = result;
    r.value = value;
}

// Battle configuration integer n with its fallback.
int32_t config_int(uint32_t id, int32_t fallback) {
    return config_table_get_int(id, fallback);
}

std::shared_ptr<unit::player_unit_t> active_player(battle_system_t& system) {
    return system.get_active_player();
}

void log_line(const std::string& text) {
    get_logstream() << text << log_endl;
}

// ---- the player's gauges --------------------------------------------------------------------

void show_player_hp(const unit::player_unit_t& player) {
    // The hit points appear in two places, the player gauge and the footer entry keyed by the
    // unit's id; both nodes are queued so that they do not drift apart.
    if (const Interface::interface_t* f = screen_facade()) {
        queue(f->set_pc_hp(player.raw_hp(), player.max_hp(), false));
        queue(f->set_footer_hp(player.id, player.raw_hp(), player.max_hp(), 0));
    }
}

void show_player_mp() {
    if (const Interface::interface_t* f = screen_facade())
        queue(f->set_mp(unit::get_player_mp(), unit::get_player_max_mp(), false));
}

void show_player_tp(const unit::player_unit_t& player) {
    if (const Interface::interface_t* f = screen_facade())
        queue(f->set_tp(unit::get_player_tp_clamped(), config_int(3, 1), player.id));
}

void show_player_dp() {
    if (const Interface::interface_t* f = screen_facade())
        queue(f->set_dp(float_to_i32(unit::get_player_dp()), false));
}

void show_player_level(int32_t level) {
    if (const Interface::interface_t* f = screen_facade()) queue(f->set_pc_level(level));
}

// Fills the gauges by asking for far more than they can hold, which relies on the setters to limit
// the value to the maximum. Each show call comes after its setter because it reads the current
// value back. It also serves level changes, so it has to run after the new level is in place.
void refresh(battle_system_t& system) {
    if (const auto player = active_player(system)) {
        unit::set_player_hp(&system, DBL_MAX);
        show_player_hp(*player);
        unit::set_player_mp(INT_MAX);
        show_player_mp();
        unit::set_player_tp(INT_MAX);
        show_player_tp(*player);
        unit::set_player_dp(32767.0f);
        show_player_dp();
    }
    const auto valets = unit::collect_valets(system);
    for (const auto& valet : valets) companion_hp_full(*valet);
    // Companions kept only in the status section (off the floor) recover there.
    std::vector<int32_t> living;
    // Ids are gathered before anything is written, so the writes below do not disturb the
    // container while it is walked. Entries under 1.0 hit points are left out: a companion at 0.5
    // counts as fallen and is not brought back by this loop.
    for (auto& [id, entry] : data::get_status_section().form().units)
        if (entry.get().hit_points >= 1.0) living.push_back(id);
    for (const int32_t id : living) {
        const auto on_floor =
            std::find_if(valets.begin(), valets.end(), [id](const auto& v) { return v->valet_id == id; });
        if (on_floor != valets.end())
            companion_hp_full(**on_floor);
        else
            data::status_set_unit_hp(id, DBL_MAX);
    }
}

// Raises the player to configuration integer 5, or 99 without it, then the companions on the
// floor, then the stored companion records. It does not fill the gauges; the caller asks for a
// refresh afterwards.
void full_levels(battle_system_t& system) {
    const int32_t cap = config_int(5, 99);
    bool changed = false;
    if (const auto player = active_player(system))
        changed = player->player_set_level(cap).code != info::level_unchanged;
    // Reached both without an active player and when the player unit reported no change. The level
    // record of the player section is then raised directly, so a missing unit does not keep the
    // section below the cap.
    if (!changed) {
        changed =
            level_record_set_level(data::modify_pc_section(), cap, cap, false).code != info::level_unchanged;
    }
    if (changed) show_player_level(data::get_pc_section().level);
    for (const auto& valet : unit::collect_valets(system)) companion_max_level(*valet);
    auto& records = data::game_data().dvalet.modify();
    for (auto& [id, record] : records) {
        // A record whose level did not change is skipped, so its experience and its display stay
        // untouched.
        if (level_record_set_level(record.level, data::valet_max_level(), 99, false).code ==
            info::level_unchanged)
            continue;
        data::raise_bexp_from_record(record);
        // The display is looked up through a weak reference. A companion without a unit on the
        // floor has nothing to redraw, but its record has been raised by this point.
        if (const Interface::interface_t* f = screen_facade())
            if (const auto valet = system.valet_by_record.find(id); valet != system.valet_by_record.end())
                if (const auto unit = valet->second.lock())
                    queue(f->set_valet_level(unit->id, record.level.level));
    }
}

void change_level(battle_system_t& system, int32_t delta) {
    if (const auto player = active_player(system)) {
        // The sum is not limited here: the player's setter decides, and its unchanged code leaves
        // the level display alone. With level 10 and a delta of -1 the setter is asked for 9.
        const int32_t level = data::get_pc_section().level + delta;
        if (player->player_set_level(level).code != info::level_unchanged)
            show_player_level(data::get_pc_section().level);
    }
}

// ---- radar reveal flags ---------------------------------------------------------------------------

bool toggle_radar(battle_system_t& system, bool& input_free) {
    // The position in this table picks the bit. The first word works on the whole mask; word i
    // flips bit i - 1, so \"rmap\" (1) flips 0x01 and \"ritem\" (6) flips 0x20. Reordering the
    // words would change what they reveal.
    static constexpr const char* kWords[] = {"opm", "rmap", "runit", "rportal", "rtrap", "rfount", "ritem"};
    for (int i = 0; i < 7; ++i) {
        if (!typed_word_matches(kWords[i])) continue;
        uint32_t& word = system.general.masks[4];
        bool on = false;
        if (i == 0) {
            // The first word is all or nothing, and a mask with even one bit set counts as on:
            // from 0x04 it clears to 0, and from 0 it sets all 32 bits.
            on = word == 0;
            word = on ? 0xFFFFFFFFu : 0u;
        } else {
            const uint32_t bit = 1u << (i - 1);
            word ^= bit;
            on = (word & bit) != 0;
        }
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "@%s %s", kWords[i], on ? "on " : "off");
        debug_status_line(system, prefix);
        screen_sound(on ? "se001" : "se002");
        input_free = false;
        // The change was made in masks[4] but the display is given masks[0], so the union has to
        // be brought up to date between the two.
        system.general.update_union();
        if (system.interface) system.interface->set_marker_value(system.general.masks[0]);
        return true;
    }
    return false;
}

// ---- the floor jump ---------------------------------------------------------------------------------

// 0: no jump asked for; 1: refused; 2: the controller is to end.
int floor_jump(battle_system_t& system, bool& input_free) {
    // A copy is taken because the match below keeps iterators into this string while the typed
    // buffer is cleared. The test of the last character spares the regular expression in most
    // frames.
    const std::string typed = typed_keys();
    if (typed.empty() || (typed.back() != 'f' && typed.back() != 'F')) return 0;
    // Built once and kept. The anchor at the end takes the digits directly before the final
    // letter, so \"12ab34f\" asks for floor 34.
    static const std::regex pattern("(\\d+)[fF]$");
    std::smatch match;
    if (!std::regex_search(typed, match, pattern)) return 0;
    // Digits beyond what a floor number can hold never name a floor.
    const std::string digits = match[1].str();
    // Nine digits are sure to fit, so the conversion cannot throw. A longer run becomes LLONG_MAX
    // and is refused by the limit of 1000 below, and leading zeros count toward the length:
    // \"0000000005f\" is refused too.
    const long long n = digits.size() > 9 ? LLONG_MAX : std::stoll(digits);
    if (n == 0) return 0;
    // Cleared before the checks, so a refused request sounds once and is not found again in the
    // next frame.
    clear_typed_keys();

    const data::floor_context_t& inf = data::game_data().inf;
    const int32_t mode = inf.dungeon_mode, level = inf.maze_rank;
    // Bits 16 to 23 of the kind word hold the floor type. 0x00030007 gives 3, which
    // debug_floor_line prints as boss; a jump is accepted only from type 0, normal.
    const uint32_t type = (system.floor_info.kind_word >> 16) & 0xFF;
    auto refuse = [] {
        screen_sound("se003");
        return 1;
    };
    // Numbers from 1000 up are refused because a floor id keeps the number in its last three
    // decimal digits, below the base. A result section already holding the skip exit refuses the
    // jump as well.
    if (type != 0 || mode == 2 || mode > 3 || (mode == 1 && level < 0) ||
        data::get_result_section().value == kExitSkip || n >= 1000)
        return refuse();
    // The base is the thousands part of the floor id: 0 in mode 0, the maze rank in mode 1, and 6
    // for any other mode let through above. The search starts one id before the wanted floor: rank
    // 2 and floor 15 give the key 2014, so the record after it is 2015 if there is one.
    const int64_t base = mode == 0 ? 0 : mode == 1 ? level : 6;
    const int64_t key = base * 1000 + n - 1;
    // The key is computed in 64 bits so that a large rank shows up here as too big instead of
    // wrapping when it is narrowed for the search.
    if (key > INT32_MAX) return refuse();
    const info::floorinf_t* target = find_floor_after(static_cast<int32_t>(key));
    // The search may run on past the end of a base. Asked for a floor after 2014 it could come
    // back with 3001, whose base is 3 and not 2, and the jump is refused.
    if (target == nullptr || target->floor_id() / 1000 != base) return refuse();

    log_line("@" + std::to_string(n) + "F");
    debug_status_line(system, "before");
    {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        const uint32_t kind = target->kind_word();
        debug_floor_line(out, "after ", target->floor_id(), target->second_word(), &kind);
        log_line(out.str());
    }
    // The same result pair as the \"next\" word; what makes it a jump is the destination id stored
    // in value 33. The caller still has to end the controller, which it does on the return value
    // 2.
    set_result(4, kExitNext);
    data::set_ivalue(33, target->floor_id());
    input_free = false;
    screen_sound("se001");
    return 2;
}

// ---- the dump ----------------------------------------------------------------------------------------

void write_cell(debug_dump_t& dump, stratum::cell_t cell) {
    dump << '(' << cell.x << ',' << cell.z << ')';
}

// Writes one unit on the current line of the dump and leaves the line open for the caller to end.
// The unit's dynamic type picks the extra parts, and the player's other gauges are read from
// shared functions, not from the unit.
void write_unit(debug_dump_t& dump, const unit::unit_t& u) {
    dump << u.display_name().c_str() << " Pos:";
    write_cell(dump, u.area().begin);
    dump << ',' << direction_name(u.dir()) << " Lv:" << u.level() << " HP:" << u.current_hp() << '/'
         << u.max_hp();
    if (const auto* player = dynamic_cast<const unit::player_unit_t*>(&u)) {
        (void)player;
        dump << " MP:" << unit::get_player_mp() << '/' << unit::get_player_max_mp()
             << " TP:" << unit::get_player_tp_clamped() << " DP:" << unit::get_player_dp() << '/'
             << unit::get_player_max_dp();
    } else if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&u)) {
        dump << " order:" << valet->cockpit;
    } else if (const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&u);
               enemy && enemy->status_holder) {
        if (!enemy->status_holder->carried.empty()) {
            dump << " item:";
            for (const data::item_t& item : enemy->status_holder->carried)
                dump << ' ' << item_display_name(item, 0, 5, 10, 3, 8, false, false, false).c_str();
        }
    }
    const std::vector<int32_t> conditions = u.display_condition_ids();
    if (!conditions.empty()) {
        dump << " condition:";
        for (size_t i = 0; i < conditions.size(); ++i) {
            // A condition without a text in the table is listed by its number, so it is still
            // visible in the dump.
            const counted_string_t& name = get_bt_text(1, conditions[i]);
            dump << (i ? "," : "");
            if (name.empty())
                dump << conditions[i];
            else
                dump << name.c_str();
        }
    }
    if ((u.flags() & 1u) != 0) dump << " Money:" << data::get_ivalue(3);
    if (const auto* enemy = dynamic_cast<const unit::enemy_unit_t*>(&u);
        enemy && enemy->status_holder && enemy->status_holder->take_amount != 0)
        dump << " Money:" << enemy->status_holder->take_amount;
    if ((u.flags() & 0x0Cu) != 0 || (u.flags() & 0x400u) != 0) {
        dump << " mutant";
        if ((u.flags() & 0x0Cu) != 0) dump << "(f)";
        if ((u.flags() & 0x800u) != 0) dump << "(i)";
    }
    if ((u.flags() & 0x200u) != 0) dump << " boss";
    // The order of the tests matters. \"active\" needs the race in the active table and at least
    // 1.0 hit points; a companion that misses either is \"inactive\" if it has a record and
    // \"ungained\" otherwise.
    if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&u)) {
        const auto& active = data::game_data().avalet.get();
        if (active.count(valet->race_id()) != 0 && data::status_unit_hp(valet->valet_id) >= 1.0)
            dump << " active";
        else if (data::find_valet_record(valet->valet_id) != nullptr)
            dump << " inactive";
        else
            dump << " ungained";
    }
}

void write_lower(debug_dump_t& dump, const unit::lower_t& lower) {
    dump << lower.display_name().c_str() << " Pos:";
    write_cell(dump, lower.cell());
    const auto* trap = dynamic_cast<const unit::ltrap_t*>(&lower);
    if (trap == nullptr) return;
    // The number is compared unsigned because the special codes have the top bit set. Codes not
    // listed here are written in hex, so 0x80000004 appears as \" no:80000004\", while 0 adds
    // nothing.
    switch (static_cast<uint32_t>(trap->no)) {
        case 0:
            break;
        case 0x80000001u:
            dump << " next";
            break;
        case 0x80000002u:
            dump << " skip";
            break;
        case 0x80000003u:
            dump << " exit";
            break;
        case 0x80000005u:
            dump << " exit2";
            break;
        case 0x80000007u:
            dump << " retreat";
            break;
        case 0x80000008u:
            dump << " rescue";
            break;
        default: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(trap->no));
            dump << " no:" << hex;
        }
    }
    // INT32_MAX stands for no limit, so a remaining count is written only below it.
    if (trap->rem < INT32_MAX) dump << " remain:" << trap->rem;
    if (trap->ext != 0) dump << " hide";
}

// Falls back to the id as eight hex digits when it has no display name: 26 becomes 0x0000001a. The
// cast shows a negative id as its bit pattern.
std::string id_name(int32_t id) {
    const counted_string_t name = game_id_display_name(id);
    if (!name.empty()) return name.c_str();
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<uint32_t>(id));
    return hex;
}

// Candidates with a weight of zero or less cannot be drawn and are left out of the list.
void write_lottery(debug_dump_t& dump, const drop_lottery_t& lottery) {
    for (const drop_candidate_t& c : lottery.candidates)
        if (c.weight > 0.0) dump.write_entry(id_name(c.id));
}

// The floor's drop tables: fixed ids and lottery names of items, appends, traps and stops.
void write_drop_tables(debug_dump_t& dump, const battle_system_t& system) {
    const int32_t f = system.floor_info.floor_word;
    const data::floor_context_t& inf = data::game_data().inf;
    // The floor parameter counts only in a maze of rank 1 or more; elsewhere the stop tables are
    // asked with 0.
    const int32_t k = inf.maze_rank >= 1 ? inf.floor_parameter : 0;

    dump << "item";
    for (const int32_t id : fixed_item_ids_for_floor(f)) dump.write_entry(id_name(id));
    write_lottery(dump, item_lottery_for_floor(f));
    dump.end_line();

    dump << "extra";
    // The first of two passes over the same table: here the records that fall on fixed floors,
    // below the ones with a drop weight. With first floor 5 and period 10, floor 25 is listed ((25
    // - 5) % 10 is 0) and floor 26 is not. The test for a zero period has to come before the
    // remainder. A record that meets both conditions is listed twice.
    for (const info::droppedinf_t* r = drop_table_begin(); r != nullptr && r != drop_table_end(); ++r) {
        if (r->key() >= 0x01000000 || r->period() == 0 || f < r->first_floor() || f > r->last_floor())
            continue;
        if ((static_cast<int64_t>(f) - r->first_floor()) % r->period() == 0)
            dump.write_entry(seal_name(r->key()).c_str());
    }
    for (const info::droppedinf_t* r = drop_table_begin(); r != nullptr && r != drop_table_end(); ++r)
        if (r->key() < 0x01000000 && drop_weight_for_floor(r, f) > 0.0)
            dump.write_entry(seal_name(r->key()).c_str());
    dump.end_line();

    dump << "trap";
    for (const int32_t id : fixed_trap_ids_for_floor(f)) dump.write_entry(id_name(id));
    write_lottery(dump, trap_lottery_for_floor(f));
    dump.end_line();

    dump << "stopper";
    for (const int32_t id : fixed_stop_ids_for_floor(f, k)) dump.write_entry(id_name(id));
    write_lottery(dump, stop_lottery_for_floor(f, k));
    dump.end_line();
}

// The floor has to exist: it is used here without a test, and the \"route\" command checks it
// before calling.
void write_route(const battle_system_t& system, stratum::cell_t from, stratum::cell_t to) {
    const std::vector<stratum::grid_no> cells =
        system.floor->floor_route(stratum::cell_to_grid_no(from), stratum::cell_to_grid_no(to), {});
    std::ostringstream out;
    out.imbue(std::locale::classic());
    const int64_t width = stratum::grid_width, count = width * stratum::grid_height;
    // Turns grid numbers back into cells, counted row by row: with a width of 10, number 23 is
    // (3,2). A number outside the grid is written with INT32_MIN for both coordinates, which keeps
    // its place in the route visible.
    for (size_t i = 0; i < cells.size(); ++i) {
        const int64_t n = static_cast<int64_t>(cells[i]);
        int64_t x = INT32_MIN, z = INT32_MIN;
        if (width > 0 && n >= 0 && n < count) {
            x = n % width;
            z = n / width;
        }
        out << (i ? ", " : "") << '(' << x << ',' << z << ')';
    }
    log_line(out.str());
}

}  // namespace

// One shared instance, created on first use. Its hooks may be unset, so the code here tests a hook
// before calling it.
console_services_t& console_services() {
    static console_services_t services;
    return services;
}

// Compares with the end of the typed keys, so \"xxlog\" matches \"log\". A match consumes the
// whole buffer, and later tests in the same frame then see none of it. A null word matches nothing
// but still clears the buffer.
bool typed_word_matches(const char* word) {
    if (word == nullptr) {
        clear_typed_keys();
        return false;
    }
    if (!app::TypedKeysEndWith(word)) return false;
    clear_typed_keys();
    return true;
}

// Stores the result and marks the input as used, but does not end the controller; the caller does
// that when this returns true. The value argument matters only in the default case, the other
// kinds leave the stored value as it was.
bool end_battle_by_word(battle_system_t& system, bool& input_free, const char* word, int32_t kind,
                        int32_t value) {
    if (!typed_word_matches(word)) return false;
    input_free = false;
    screen_sound("se001");
    data::battle_result_t& r = data::modify_result_section();
    switch (kind) {
        case 1:
            r.result = 1;
            break;
        case 2:
            r.result = 2;
            break;
        case 3: {
            r.result = 3;
            // The flag records whether a living unit with bit 0x200 is present, the bit that
            // write_unit labels as boss. Empty entries are skipped before their flags are read.
            r.flag = std::any_of(system.units.begin(), system.units.end(), [](const auto& entry) {
                return entry.second && (entry.second->flags() & 0x200u) != 0 &&
                       unit::unit_is_alive(*entry.second);
            });
            break;
        }
        default:
            r.result = 4;
            r.value = value;
            break;
    }
    return true;
}

// Writes no line end, so callers can append to the line. The low half of the kind word is the
// floor, the high half its type and markers: 0x04010007 gives floor:7 and type:monster:no_rest. A
// null kind word counts as 0 and prints as a normal floor 0.
void debug_floor_line(std::ostream& out, const char* prefix, int32_t floor_id, int32_t floor_level,
                      const uint32_t* kind_word) {
    if (prefix != nullptr && *prefix != '\0') out << prefix << '\t';
    const uint32_t kind = kind_word ? *kind_word : 0;
    const uint32_t word = kind >> 16;
    out << "serial:" << floor_id << " floor:" << (kind & 0xFFFF) << " level:" << floor_level << " type:";
    static constexpr const char* kTypes[] = {"normal", "monster", "rest", "boss", "event", "rescue"};
    const uint32_t type = word & 0xFF;
    if (type < 6)
        out << kTypes[type];
    else
        out << '(' << type << ')';
    // These bits are tested against the upper half already shifted down, so 0x100 here is bit 24
    // of the kind word. The order of the table is the order of the output.
    static constexpr struct {
        uint32_t bit;
        const char* name;
    } kMarkers[] = {{0x400, ":no_rest"},
                    {0x1000, ":pre_rest"},
                    {0x200, ":pre_boss"},
                    {0x100, ":last"},
                    {0x800, ":all_last"}};
    for (const auto& m : kMarkers)
        if ((word & m.bit) != 0) out << m.name;
}

void debug_status_line(const battle_system_t& system, const char* prefix) {
    std::ostringstream out;
    // The classic locale keeps digit grouping of a global locale out of the numbers, so the log
    // reads the same everywhere.
    out.imbue(std::locale::classic());
    const floor_info_t& f = system.floor_info;
    debug_floor_line(out, prefix, f.floor_id, f.floor_word, &f.kind_word);
    const data::floor_context_t& inf = data::game_data().inf;
    out << " style:" << dungeon_mode_name(inf.dungeon_mode).c_str();
    if (const info::floorinf_t* items = stop_source_floor_record(system, false))
        out << " item:" << items->read_i32(0);
    if (const info::floorinf_t* traps = stop_source_floor_record(system, true))
        out << " trap:" << traps->read_i32(0);
    if (inf.maze_rank >= 1) {
        out << " maze_like:" << inf.maze_rank;
        if (inf.floor_parameter != 0) out << ':' << inf.floor_parameter;
    }
    if (system.difficulty != nullptr) out << " difficulty:" << system.difficulty->threshold();
    out << " turn:pc" << system.step_count << ":ex" << system.condition_advance_count << ":en"
        << system.turn_number;
    if (system.blocked_advance_count != 0) out << ":tw" << system.blocked_advance_count;
    log_line(out.str());
}

// Writes the status line straight to the log and gathers the rest in a dump that is flushed at the
// end. Anything here that logs on its own while the dump holds text needs a flush before it, or
// its lines come out ahead of earlier ones.
void write_battle_dump(battle_system_t& system) {
    debug_status_line(system, "@LOG");
    debug_dump_t dump;
    dump << kRule;
    dump.end_line();
    // The inventory entries that change the party's passives or that the player wears.
    const auto player = system.get_active_player();
    for (const data::item_t& item : data::game_data().items.entries()) {
        // Without an active player nothing counts as worn, and the list is reduced to the entries
        // with unit flag 0x40.
        const bool worn = player && item.is_equipment() && item.owner == player->data_id();
        if ((item.unit_flags() & 0x40u) == 0 && !worn) continue;
        dump << item_display_name(item, 0, 5, 10, 3, 8, false, false, false).c_str();
        dump.end_line();
    }
    dump << kRule;
    dump.end_line();
    std::vector<const unit::unit_t*> units;
    for (const auto& [id, u] : system.units)
        if (u) units.push_back(u.get());
    // The sort is stable, so units that compare equal keep the order of the container and two
    // dumps of the same state agree. The pointers are borrowed and hold because the dump changes
    // no units.
    std::stable_sort(units.begin(), units.end(), [](auto* a, auto* b) { return dump_unit_less(*a, *b); });
    for (const unit::unit_t* u : units) {
        write_unit(dump, *u);
        dump.end_line();
    }
    std::vector<const unit::lower_t*> lowers;
    for (const auto& entry : system.lowers_index.entries)
        if (entry.object) lowers.push_back(entry.object.get());
    std::stable_sort(lowers.begin(), lowers.end(), [](auto* a, auto* b) { return dump_lower_less(*a, *b); });
    for (const unit::lower_t* lower : lowers) {
        write_lower(dump, *lower);
        dump.end_line();
    }
    dump << kRule;
    dump.end_line();
    if (system.floor != nullptr) {
        // The floor lists its grid into the log itself: what is held goes first.
        dump.flush();
        system.floor->dump_grid();
    }
    dump << kRule;
    dump.end_line();
    write_drop_tables(dump, system);
    if (console_services().history_text) {
        console_services().history_text(dump.stream());
        dump.end_line();
    }
    dump << kRule;
    dump.end_line();
    dump.flush();
}

// ---- the controller's step
// ---------------------------------------------------------------------------------

bool main_t::run_debug_command(inputter::state_t& frame) {
    // A result of -1 means that the battle is undecided. Once a command has stored another result,
    // this test keeps a later step from overwriting it. The function returns true only after the
    // controller has ended itself.
    if (!ready || frame.input_allowed == 0 || data::get_result_section().result != -1) return false;
    battle_system_t& bs = *system;
    bool input_free = frame.input_allowed != 0;
    auto take = [&] { frame.input_allowed = input_free ? 1 : 0; };
    // The frame is updated before the controller ends itself, and the caller returns at once
    // afterwards.
    auto end_here = [&] {
        take();
        suicide();
        return true;
    };
    bool wants_refresh = false;
    int32_t level_change = 0;
    auto acted = [&] {
        screen_sound("se001");
        input_free = false;
    };

    if (console_key_held()) {
        const int jump = floor_jump(bs, input_free);
        if (jump == 2) return end_here();
        // A refused jump has used up the typed keys but not the input, so the frame is left as it
        // was. The remaining words and the Escape test are skipped for this step.
        if (jump == 1) return false;
        // Writing the log does not take the frame's input, unlike the words that go through
        // acted().
        if (typed_word_matches("log")) {
            write_battle_dump(bs);
            screen_sound("se001");
        }
        if (end_battle_by_word(bs, input_free, "lose", 3, 0)) {
            // Kind 3 does not store a value, so the exit value is set here, after the word has
            // matched.
            data::modify_result_section().value = kExitNext;
            debug_status_line(bs, "@LOSE");
            return end_here();
        }
        static constexpr struct {
            const char* word;
            const char* prefix;
            int32_t kind;
            int32_t value;
        } kEnds[] = {{"esc", "@ESC", 1, 0}, {"out", "@OUT", 2, 0}, {"next", "@NEXT", 4, kExitNext}};
        for (const auto& e : kEnds) {
            if (end_battle_by_word(bs, input_free, e.word, e.kind, e.value)) {
                debug_status_line(bs, e.prefix);
                return end_here();
            }
        }
        // Tries two ways to win. An exit trap with a result ends the battle at once with the
        // trap's value; failing that, the massacre orders are handed out and the battle goes on to
        // carry them out. With neither, the refusal sound is played.
        if (typed_word_matches("win")) {
            const exit_result_t exit = find_exit_trap(bs);
            if (exit.trap && exit.result != -1) set_result(4, exit.value);
            // The result was -1 when the step began, so another value here means that the exit has
            // supplied one.
            if (data::get_result_section().result != -1) {
                debug_status_line(bs, "@WIN");
                acted();
                return end_here();
            }
            act::order_list_t orders;
            if (console_services().massacre_orders) orders = console_services().massacre_orders(bs);
            if (!orders.empty()) {
                debug_status_line(bs, "@WIN massacre");
                if (screen_services().emit_orders)
                    screen_services().emit_orders(bs, orders);
                else if (bs.interface)
                    bs.interface->emit_orders(orders);
                screen_sound("se001");
                take();
                return false;
            }
            screen_sound("se003");
        }
        if (typed_word_matches("save")) {
            if (bs.state.save_disabled) {
                screen_sound("se003");
            } else {
                const auto& services = battle_services();
                // A missing reader hook counts as off, so the word then asks for on.
                const bool now_on = !(services.save_point_flag && services.save_point_flag());
                if (services.set_save_point_flag) services.set_save_point_flag(now_on);
                screen_sound(now_on ? "se001" : "se002");
                debug_status_line(bs, now_on ? "@SAVE on " : "@SAVE off");
            }
        }
        toggle_radar(bs, input_free);
        if (typed_word_matches("cure")) {
            debug_status_line(bs, "@CURE");
            // Only noted here. The refill runs once near the end of the step, after any level
            // change.
            wants_refresh = true;
        }
        if (typed_word_matches("full")) {
            debug_status_line(bs, "@FULL");
            full_levels(bs);
            wants_refresh = true;
        }
        // May be null. The words below are consumed and logged even so, and skip the part that
        // needs a player.
        const auto player = active_player(bs);
        if (typed_word_matches("dying")) {
            debug_status_line(bs, "@DYING");
            if (player) {
                unit::set_player_hp(&bs, 1.0);
                show_player_hp(*player);
            }
            acted();
        }
        if (typed_word_matches("barely")) {
            debug_status_line(bs, "@BARELY");
            for (const auto& valet : unit::collect_valets(bs)) companion_hp_barely(*valet);
            acted();
        }
        if (typed_word_matches("flabby")) {
            debug_status_line(bs, "@FLABBY");
            if (player) {
                unit::set_player_mp(0);
                show_player_mp();
            }
            acted();
        }
        if (typed_word_matches("denied")) {
            debug_status_line(bs, "@DENIED");
            if (player && unit::get_player_dp() > 0.0f) {
                unit::set_player_dp(0.0f);
                show_player_dp();
            }
            acted();
        }
        if (typed_word_matches("hungry")) {
            debug_status_line(bs, "@HUNGRY");
            if (player) {
                unit::set_player_tp(0);
                show_player_tp(*player);
            }
            acted();
        }
        for (const int32_t step : {2, -2}) {
            if (!typed_word_matches(step > 0 ? "spup" : "spdn")) continue;
            debug_status_line(bs, step > 0 ? "@SPUP" : "@SPDN");
            if (!player) continue;
            const int32_t max = data::get_ivalue(14);
            // The maximum moves by 2, held at INT32_MAX above and at 2 below: 10 goes to 12 or 8,
            // and 3 goes down to 2. The upper test comes before the addition so that it cannot
            // overflow.
            const int32_t next =
                step > 0 ? (max > INT32_MAX - 2 ? INT32_MAX : max + 2) : std::max(max - 2, 2);
            data::set_ivalue(14, next);
            // The current points are set again from their raw value so that they are judged
            // against the new maximum; the gauge is drawn after that.
            unit::set_player_mp(unit::get_player_mp_raw());
            show_player_mp();
            acted();
        }
        if (typed_word_matches("sweetfruit")) {
            debug_status_line(bs, "@SWEETFRUIT");
            const info::unitinf_t* record = find_unitinf(0x06000004);
            std::shared_ptr<unit::litem_t> placed;
            if (player && record != nullptr) {
                data::item_t item;
                item.init_from_info(record, 0);
                placed = btl_add_select_item(bs, *record, player->area().begin, item, true);
            }
            // No player, no record and a failed placement all end here as an empty pointer and
            // share the refusal sound.
            if (placed) {
                if (screen_services().update_markers) screen_services().update_markers();
                acted();
            } else {
                screen_sound("se003");
            }
        }
        if (typed_word_matches("itm")) {
            debug_status_line(bs, "@ITM");
            btl_add_initial_item(true);
            if (screen_services().update_markers) screen_services().update_markers();
            acted();
        }
        if (typed_word_matches("trp")) {
            debug_status_line(bs, "@TRP");
            btl_add_initial_trap(true, false);
            if (screen_services().update_markers) screen_services().update_markers();
            acted();
        }
        // The word is tested first, so it is consumed even when there is no player or floor to
        // route on. The route runs from the first cell of the player's area to the cell under the
        // cursor.
        if (typed_word_matches("route") && player && bs.floor != nullptr) {
            debug_status_line(bs, "@ROUTE");
            write_route(bs, player->area().begin, cursor.cell);
            acted();
        }
        if (typed_word_matches("lvu")) {
            // The flag stays set after this step and lets the short words \"uu\" and \"nn\" change
            // the level without the console key.
            bs.general.flag = true;
            level_change = 1;
            debug_status_line(bs, "@LVU");
        }
        if (typed_word_matches("lvd")) {
            bs.general.flag = true;
            level_change = -1;
            debug_status_line(bs, "@LVD");
        }
    } else if (bs.general.flag) {
        if (typed_word_matches("uu")) {
            level_change = 1;
            debug_status_line(bs, "@UU");
        }
        if (typed_word_matches("nn")) {
            level_change = -1;
            debug_status_line(bs, "@NN");
        }
    }

    // The level changes before the refill, so that the gauges are filled to the maximum of the new
    // level.
    if (level_change != 0 || wants_refresh) {
        if (level_change != 0) change_level(bs, level_change);
        refresh(bs);
        acted();
    }
    take();

    // A battle started with the escape option ends on Escape, the right button or
    // the pad's first button (while no trigger is held).
    const DIApplicationState* s = screen_input_state();
    if (bs.state.script_flag && s != nullptr) {
        const bool pad = s->pad_triggered(1) && DIApplication::current->GetPadTriggers() == 0;
        if (s->key_triggered(kEscape) || s->mouse_triggered(1) || pad) {
            // Written to the frame directly because take() has already run; calling it again could
            // put the input back.
            frame.input_allowed = 0;
            screen_sound("se002");
            // Passes the stored value back in, so only the result changes, to the same 1 that the
            // \"esc\" word gives.
            set_result(1, data::get_result_section().value);
            suicide();
            return true;
        }
    }
    return false;
}

}  // namespace quenlow::battle
