// The state of a game in progress, kept with the persistent game data: the status
// section (the active player's gauges, the temporary passives and one entry per
// unit), the dungeon section (the current run's random generators, counters and the
// item identification map) and the dung2 record (further per-run state).
//
// All three are absent after the game-data reset; their accessors create them with
// their defaults on first use, and only existing ones are saved. Like every other
// section they keep the bytes they were loaded from until someone changes them.
// The meaning of most individual values belongs to the battle code that sets them;
// here they only have their order, widths, defaults and saved form.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "data/game_data_section.h"
#include "data/passives.h"
#include "olib/xorshift.h"

namespace quenlow::data {

// ---- status ------------------------------------------------------------------------------------------

inline constexpr double kFullHitPoints = 1.7976931348623157e308;  // DBL_MAX: full

struct status_entry_form_t {
    double hit_points = kFullHitPoints;
    timed_passive_map_t temporary;
};

// One unit's status, parsed on its first use.
class status_entry_t : public form_section_t<status_entry_form_t> {
protected:
    void clear_form() override { form_ = {}; }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

struct status_form_t {
    double hit_points = kFullHitPoints;
    int32_t value1 = INT32_MAX;  // the magic-point ceiling
    int32_t value2 = INT32_MAX;
    float value3 = 0.0f;
    timed_passive_map_t temporary;
    // Entries are neither copied nor moved (they own their saved bytes).
    std::map<int32_t, status_entry_t> units;
    // Reset to their defaults when the party passives are invalidated; not saved.
    std::array<int32_t, 3> derived{0, -1, 0};
};

class status_section_t : public form_section_t<status_form_t> {
public:
    // The unit's entry, created when missing (the caller marks what it changes).
    status_entry_t& entry(int32_t unit_id);

protected:
    void clear_form() override;
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

// Created with the defaults on first use.
status_section_t& get_status_section();
// The unit's hit points; kFullHitPoints without an entry.
double status_unit_hp(int32_t unit_id);
// Finds or creates the unit's entry and stores the value; false for id 0.
bool status_set_unit_hp(int32_t unit_id, double hit_points);

// ---- dungeon -----------------------------------------------------------------------------------------

// Item id -> 1 unidentified, 2 identified.
class record_map_section_t : public form_section_t<std::map<int32_t, uint8_t>> {
protected:
    void clear_form() override { form_.clear(); }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

struct dungeon_sub_record_t {
    int32_t a = INT32_MIN;
    int32_t b = INT32_MIN;
    int32_t c = -1;
    int32_t d = 0;
    int32_t e = 0;
    std::set<int32_t> ids;
    bool operator==(const dungeon_sub_record_t&) const = default;
};

using keyed_pair_map_t = std::map<int32_t, std::pair<uint32_t, int32_t>>;

// The purposes of the run's saved 32-bit xorshift engines. Each purpose owns one
// state word of the record, so a restored game continues every sequence where the
// save left it; the words keep their saved positions (see `dungeon_engine_word`).
enum class dungeon_engine_t : int32_t {
    walk_first,  // the two walk engines, advanced by the elapsed time at every load
    walk_second,
    chance,           // the confusion test
    reaction,         // counter chance, reaction skills
    direction,        // a confused unit's direction
    lethal,           // lethal blows
    critical,         // critical hits
    evasion,          // evasion of attacks
    range,            // uniform integers in a closed range, and the plain rolls
    condition_party,  // condition chances and cures of units of side code 0
    condition_other,  // the same for the other side codes
    duration,         // condition durations and shuffles
    drain,            // TP and life drains
    split,            // split requests
    wear,             // weapon wear
    breakage,         // thrown and broken items
    reflection,       // reflected skills
    summon_shuffle,   // summon shuffles and the capture roll
    cell_shuffle,     // cell shuffles of summons and scatters
    recall,           // recalled companions
    hit,              // hit rolls against rank class 0
    hit_marked,       // hit rolls against rank classes 1 and 2
    pick,             // uniform picks of curse and appraise
    steal,            // steals and takes
    warp,             // warp destinations
    cremation,        // burning of items
    drop_order,       // the order of dropped items
    combine,          // combining items
    count,
    general = range,  // the plain rolls where no purpose of their own is named
    weather = range,  // the floor's weather and side-floor chances
};
inline constexpr size_t kDungeonEngineCount = static_cast<size_t>(dungeon_engine_t::count);
// The record word (index into `dungeon_record_t::words`) of a purpose.
size_t dungeon_engine_word(dungeon_engine_t purpose);

// The run record in its saved order (the identification map is kept by the section).
// `words` are the run's 28 seeds and engine states; they are saved in groups between
// the counters (see the section's reader), words 1 and 2 being the walk engines that
// a load advances by the elapsed time.
struct dungeon_record_t {
    // All words 0 (the default engine constructor would draw from the seed source).
    template <size_t... I>
    static constexpr std::array<Xorshift::xorshift_t<32>, sizeof...(I)> zeros(std::index_sequence<I...>) {
        return {Xorshift::xorshift_t<32>(static_cast<uint32_t>(I * 0))...};
    }
    static constexpr std::array<Xorshift::xorshift_t<32>, kDungeonEngineCount> zero_words() {
        return zeros(std::make_index_sequence<kDungeonEngineCount>{});
    }
    uint32_t head = 0;
    std::array<Xorshift::xorshift_t<32>, kDungeonEngineCount> words = zero_words();
    // The player's arrival voice is asked for at the next battle's first ready moment.
    bool arrival_voice_pending = false;
    // The music playing when the dungeon was entered, played again after a scene
    // (0: none).
    int32_t music_number = 0;
    // The player's condition advance at which the floor's next wave of objects is
    // due (0: none scheduled).
    int32_t next_spawn_turn = 0;
    std::array<int32_t, 2> counters2{};
    keyed_pair_map_t key_map;
    // The giver's data id of the player's condition 0x24000007 (its party byte is
    // `second_cause_party`).
    int32_t second_cause_giver = 0;
    // Set with `marked_cells` during a turn; both are cleared at the player's next
    // condition advance.
    bool per_turn_flag = false;
    // The floor whose bosses last spoke on the player's arrival (a run speaks once a floor).
    int32_t last_voiced_battle = 0;
    // The run's count of ring summons (the recall mark beside it is flag2).
    int32_t ring_summon_runs = 0;
    bool flag2 = false;
    // The run's count of mutants made by the initial-enemy filler's one try.
    int32_t mutant_count = 0;
    std::optional<dungeon_sub_record_t> sub;
    uint32_t tail = 0;
    // Saved after the tail when not 0: a run saved without it reads 0.
    int32_t second_cause_party = 0;
    // Cell numbers that skills mark on the floor (saved in the slot that stays null
    // while the set is empty). This is the run's per-turn set: the player's condition
    // advance empties it.
    std::set<int32_t> marked_cells;

    bool operator==(const dungeon_record_t&) const = default;
};

// A fresh record: every seed drawn in field order from a seed sequence started from
// the game values 8 to 11.
dungeon_record_t make_fresh_dungeon_record();

class dungeon_section_t : public form_section_t<dungeon_record_t> {
public:
    // The engine of a purpose, stepped in place in the record; the section is taken
    // for modification, so the next save writes the new state. A zero state (which
    // would stay zero) restarts from the standard xorshift seed.
    Xorshift::xorshift_t<32>& engine(dungeon_engine_t purpose);
    // The identification map (saved inside the dungeon section), after the record.
    const std::map<int32_t, uint8_t>& identification_map();
    // The item's state in the identification map (0: none).
    int32_t identification_state(int32_t item_id);
    void mark_identified(int32_t item_id);
    // Forgets every item's state (the items of a new run start unknown again).
    void clear_identification();

protected:
    void clear_form() override;
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;

private:
    // Parsed only after the record (whose parse hands it its bytes); changing it
    // marks both changed.
    mutable record_map_section_t identification_;
};

// Created with a fresh record on first use.
dungeon_section_t& get_dungeon_section();

// ---- dung2 -------------------------------------------------------------------------------------------

struct dung2_record_t {
    int32_t a = INT32_MAX;
    uint32_t b = 0xFFFFFFFFu;
    int32_t c = -1;
    bool d = false;
    int32_t e = 0;
    int32_t f = 0;
    keyed_pair_map_t key_map;
    std::vector<std::pair<int32_t, uint32_t>> pairs;
    std::deque<uint32_t> queue;

    bool operator==(const dung2_record_t&) const = default;
};

// Saved inline (a tagged array in the document, not a binary block).
class dung2_section_t : public form_section_t<dung2_record_t> {
protected:
    void clear_form() override { form_ = {}; }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

// Created with the defaults on first use; the record may be changed (it is saved
// again from its fields).
dung2_record_t& get_dung2_record();

// ---- draws -------------------------------------------------------------------------------------------

// True when p >= 1, or when p > 0 and above a uniform double in [0, 1) drawn from
// the engine (nothing is drawn for p >= 1 or p <= 0).
bool chance_test(Xorshift::xorshift_t<64>& engine, double p);
bool chance_test(Xorshift::xorshift_t<64>& first, Xorshift::xorshift_t<64>& second, bool use_second,
                 double p);

// Installs the hooks through which the party passives and the items reach these
// sections (done by the game data's construction; tests that clear hooks call it
// again).
void install_run_state_hooks();

}  // namespace quenlow::data
