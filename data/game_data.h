// The persistent game data: everything about the player's progress that outlives a
// battle, and its saved form.
//
// The data is a set of process-wide sections (game_data_section.h), each saved as a
// binary block under one key of one tagged object. game_data_write gives the
// document; game_data_read restores it (only a document that parses as an object
// is taken: anything else leaves the data in memory as it was); game_data_reset
// starts a new game. Readers parse a section on first use; the modify accessors
// mark it changed so that the next save serialises it.
//
// The typed game values ("ivalue", "fvalue", "svalue") are sparse vectors addressed
// by a value number: a number past the end reads as zero, trailing zeros are not
// kept, and numbers at or above kGameValueLimit (or negative) are refused.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "data/companions.h"
#include "data/game_data_section.h"
#include "data/items.h"
#include "data/run_state.h"
#include "olib/counted_string.h"
#include "olib/start_globals.h"
#include "olib/xorshift.h"

namespace quenlow::data {

// Value numbers from here on are refused (they come from scripts and saves).
inline constexpr int32_t kGameValueLimit = 0x10000;

// "inf": where the player is; plain values, not a section.
struct floor_context_t {
    int32_t maze_rank = 0;     // 0..3
    int32_t dungeon_mode = 0;  // 0 Normal, 1 Kaerazu, 2 _rouge, 3 Kodoku
    int32_t floor_parameter = 0;
    bool floor_flag = false;
};

// The level state of the player and of each companion (shared with the battle code).
using level_record_t = quenlow::level_record_t;

struct shortcut_slot_t {
    int32_t a = 0;
    int32_t b = 0;
};
using shortcut_slots_t = std::array<shortcut_slot_t, 10>;

// A persistent random generator of the battle's item set-up.
struct rdrp_generator_t {
    Xorshift::xorshift_t<64> engine{1};
    uint8_t cached_flag = 0;
    int32_t cached_value = 0;
};
using rdrp_generators_t = std::array<rdrp_generator_t, 2>;

// The latest battle result.
struct battle_result_t {
    int32_t result = -1;
    int32_t value = 0;
    uint32_t flags = 0;
    bool flag = false;
};

// ---- sections --------------------------------------------------------------------------------

class ivalue_section_t : public form_section_t<std::vector<int32_t>> {
protected:
    void clear_form() override { form_.clear(); }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

class fvalue_section_t : public form_section_t<std::vector<double>> {
protected:
    void clear_form() override { form_.clear(); }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

class svalue_section_t : public form_section_t<std::vector<counted_string_t>> {
protected:
    void clear_form() override { form_.clear(); }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

class pc_section_t : public form_section_t<level_record_t> {
protected:
    void clear_form() override { form_ = {}; }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

// Both generators are reseeded from the seed source when the form is reset.
class rdrp_section_t : public form_section_t<rdrp_generators_t> {
protected:
    void clear_form() override;
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

class shortcut_section_t : public form_section_t<shortcut_slots_t> {
protected:
    void clear_form() override { form_ = {}; }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

class result_section_t : public form_section_t<battle_result_t> {
protected:
    void clear_form() override { form_ = {}; }
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;
};

struct game_data_t {
    game_data_t();

    floor_context_t inf;
    ivalue_section_t ivalue;
    fvalue_section_t fvalue;
    svalue_section_t svalue;
    pc_section_t pc;
    id_set_section_t exist;
    valet_section_t dvalet;
    id_set_section_t avalet;
    id_value_section_t cvalet;
    id_value_section_t vyriki;
    id_value_section_t ryriki;
    rdrp_section_t rdrp;
    item_list_t items{item_list_kind::items};
    item_list_t strage{item_list_kind::strage};
    item_list_t delivery{item_list_kind::delivery};
    shortcut_section_t shortcut;
    id_set_section_t kill;
    id_value_section_t bexp;
    // Present only from their first use or from a loaded document that holds them.
    std::unique_ptr<status_section_t> status;
    std::unique_ptr<dungeon_section_t> dungeon;
    // "dung2" is saved inline (its bytes are a root array of their own).
    std::unique_ptr<dung2_section_t> dung2;
    result_section_t result;
    // The battle system's backup from the loaded document; never parsed here.
    std::vector<uint8_t> battle_backup_bytes;
};

game_data_t& game_data();

// ---- document ---------------------------------------------------------------------------------
// Appends the document to `out`; true.
bool game_data_write(std::vector<uint8_t>& out);
// Restores a document; false (and nothing changed) when it is not a tagged object.
bool game_data_read(const uint8_t* begin, const uint8_t* end);
// The new-game reset.
void game_data_reset();
// Every section to its default (part of the reset).
void reset_sections();

// ---- typed values -----------------------------------------------------------------------------
const std::vector<int32_t>& get_ivalues();
const std::vector<double>& get_fvalues();
const std::vector<counted_string_t>& get_svalues();
int32_t get_ivalue(int32_t index);
double get_fvalue(int32_t index);
// The string at index, or one shared empty string.
const counted_string_t& get_svalue(int32_t index);
// false when the index is refused; an unchanged value leaves the section as it was.
bool set_ivalue(int32_t index, int32_t value);
bool set_fvalue(int32_t index, double value);
bool set_svalue(int32_t index, counted_string_t value);

// ---- section accessors (parse on first use; modify marks the section changed) --------------------
const level_record_t& get_pc_section();
level_record_t& modify_pc_section();
const std::set<int32_t>& get_exist_section();
std::set<int32_t>& modify_exist_section();
const shortcut_slots_t& get_shortcut_section();
shortcut_slots_t& modify_shortcut_section();
const battle_result_t& get_result_section();
battle_result_t& modify_result_section();
// The generators are drawn from in place; the drawer then marks the section changed
// (game_data().rdrp.mark_changed()).
rdrp_generators_t& get_rdrp_generators();
const std::vector<uint8_t>& result_section_bytes();

// ---- what the reset and the save call in other parts of the game ---------------------------------
namespace game_data_hooks {
// Releases the running camp and battle bodies and resets the dungeon screen's
// operation guide (first step of the reset).
inline std::function<void()> release_game_bodies;
// Called after the party passive cache was invalidated (data/passives.h) by a
// reset or by a change of game value 0, 15 or 16.
inline std::function<void()> invalidate_party_passives;
// Writes the running battle's backup into the open root object; true when one was
// written. Not installed or false: no "battle" key.
inline std::function<bool(tagged_writer_t& root)> write_battle_backup;
// Caches that depend on a game in progress (sound cache, battle texts, range table,
// battle parameters), emptied by the last step of the reset.
inline std::vector<std::function<void()>> clear_game_caches;
}  // namespace game_data_hooks

}  // namespace quenlow::data
