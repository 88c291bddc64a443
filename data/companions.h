// The companions' ("valets'") persistent records and the rules that change them.
//
// Each valet the player owns has one record in the "dvalet" section: its level
// record, four counters (1 to 3 are the youkon counters, sharing one pool) and a
// flag from its unit record. Around it sit the valet sections of the persistent
// data: "avalet" (active valets), "bexp" (best build-up experience), "vyriki" and
// "ryriki" (youriki value and rank) and "cvalet".
//
// Every operation on id 0 or on a valet without a record answers a neutral value
// and changes nothing. Values are clamped rather than refused; build-up and youriki
// ranks refuse when the price or the requirement is not met. Every change marks its
// section changed. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "data/game_data_section.h"
#include "data/levels.h"
#include "olib/start_globals.h"

namespace quenlow::data {

struct valet_record_t {
    int32_t id = 0;
    std::array<int32_t, 4> counters{};  // counter 0 is not saved
    uint8_t flag = 0;
    level_record_t level;
};

// "dvalet": id -> record, saved as seven parallel columns.
class valet_section_t : public form_section_t<std::map<int32_t, valet_record_t>> {
protected:
    void clear_form() override { form_.clear(); }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

// ---- records ---------------------------------------------------------------------------------------
const valet_record_t* find_valet_record(int32_t id);
// The record with the section marked changed, or null.
valet_record_t* modify_valet_record(int32_t id);

struct valet_added_t {
    valet_record_t* record = nullptr;
    bool created = false;
};
// Null for id 0 or an id without a btUnit record; an existing record is answered as
// it is.
valet_added_t add_valet_record(int32_t id, int32_t start_level);
// add_valet_record, and a valet that exists afterwards leaves "cvalet".
valet_added_t add_valet(int32_t id, int32_t start_level);
void set_avalet(int32_t id, bool active);

// ---- levels and experience ---------------------------------------------------------------------------
int32_t valet_level(int32_t id);
int32_t valet_remaining_exp(int32_t id);
// btConfig 6 (default btConfig 7, default 99), read once per process.
int32_t valet_max_level();
// The largest btLevel index whose threshold is at most the experience, at least 1.
int32_t level_for_exp(int32_t experience);
info::level_result_t valet_set_level(valet_record_t& record, int32_t level, bool reset);
info::level_result_t valet_add_exp(valet_record_t& record, int32_t amount);
void valet_clamp_exp(valet_record_t& record, bool reset);

// ---- build-up -----------------------------------------------------------------------------------------
void raise_bexp_from_record(const valet_record_t& record);
void raise_bexp_from_valet(int32_t id);
int32_t valet_build_up_level(const valet_record_t& record);
// Element n: the price of raising n levels from `from` (element 0 is 0).
std::vector<int32_t> build_up_cost_list(int32_t from, int32_t to, bool affordable_only);
std::vector<int32_t> valet_build_up_costs(int32_t id, bool affordable_only);
struct build_up_result_t {
    int32_t code = 0;
    int32_t old_peak = 0;
    int32_t new_peak = 0;
    bool done = false;
};
build_up_result_t build_up_valet(int32_t id, int32_t levels);
// Puts the record on its best build-up experience and the level that reaches (what
// build-up buys, and the level the valet enters the dungeon with); the experience it
// had is answered, for putting it back.
int32_t valet_enter_build_up(valet_record_t& record);

// ---- youkon ---------------------------------------------------------------------------------------------
// Index 4: the sum of counters 1 to 3. 0 outside 0..4.
int32_t valet_record_counter(int32_t id, int32_t index);
std::array<int32_t, 4> valet_record_counters(int32_t id);
int32_t valet_counter_limit(int32_t id, int32_t index);
// The applied change (index 0 to 3).
int32_t add_valet_youkon(int32_t id, int32_t index, int32_t delta);
int32_t compute_add_youkon_cost(int32_t id, int32_t index, int32_t delta);
// The change of game value 4.
int32_t set_youkon(int32_t value);

// ---- youriki --------------------------------------------------------------------------------------------
int32_t get_vyriki(int32_t id);
int32_t set_vyriki(int32_t id, int32_t current, int32_t value);
int32_t get_ryriki(int32_t id);
int32_t set_ryriki(int32_t id, int32_t value);
int32_t valet_youriki_rank_limit(int32_t id);
int32_t youriki_value_limit();
int32_t youriki_rank_requirement(int32_t rank);
struct youriki_rank_info_t {
    int32_t code = 0;
    int32_t cost = 0;
    int32_t requirement = 0;
    int32_t target = 0;
};
youriki_rank_info_t youriki_rank_info(int32_t id, int32_t target);
youriki_rank_info_t youriki_rank_info_delta(int32_t id, int32_t delta);
struct youriki_raise_t {
    int32_t result = 0;
    bool raised = false;
};
youriki_raise_t raise_youriki_rank(int32_t id, int32_t delta);

// ---- hit points -------------------------------------------------------------------------------------------
// Parameter 0 of the unit grown to the level (its btGrow record; the base stats
// without one); 1.0 without a unit record.
double unit_growth_value(int32_t unit_id, int32_t level);
// unit_growth_value at the valet's level (the unit's initial level without a
// record), at least 1.0.
double valet_growth_value(int32_t id);
// The hit points `base` gives the valet with the passives of its level and youriki
// rank.
double valet_youkon_rank_status(int32_t id, const std::array<double, 4>& base);

// ---- the valet's sheet ---------------------------------------------------------------------------------
// The four values of the valet at a level: the grown stats of its btUnit record with
// the passives of the skills held at (level, rank) and of its youkon counters
// (`counters` in place of the record's when given). Zeros without a btUnit record.
std::array<double, 4> valet_values(int32_t id, int32_t level, int32_t rank,
                                   const std::array<int32_t, 4>* counters);

// Keeps a valet's record as it was when the guard was taken: a change made while it
// lives (a preview trying a level or counters) is put back when it goes.
class valet_level_guard_t {
public:
    explicit valet_level_guard_t(int32_t id);
    ~valet_level_guard_t();
    valet_level_guard_t(const valet_level_guard_t&) = delete;
    valet_level_guard_t& operator=(const valet_level_guard_t&) = delete;

private:
    int32_t id_;
    std::optional<valet_record_t> saved_;
};

// A level guard whose record stands at its build-up level while it lives: the sheet
// of the build-up menu, and the snapshots that report a build-up, see the level that
// build-up raises.
class valet_build_up_view_t {
public:
    explicit valet_build_up_view_t(int32_t id);

private:
    valet_level_guard_t guard_;
};

// Installs the valet counter hook of the party passives.
void install_companion_hooks();

}  // namespace quenlow::data
