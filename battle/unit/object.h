// Everything that stands or lies on a battle floor: the root battle object, the
// floor objects (items and traps lying on a cell) and the creation record every
// object is built from.
//
// Objects are made only by the creation functions (create.h) as shared objects and
// owned by the battle system (its unit map and floor object index); they refer to
// the battle system by a plain pointer. Each object has a fresh id (category 0x20)
// and two btUnit records: `race`, its own, and `data`, the one it currently uses
// (they differ for a transformed unit). Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"
#include "data/items.h"
#include "data/record_types.h"
#include "olib/counted_string.h"

namespace quenlow {
class tagged_writer_t;
}

namespace quenlow::battle {
class system_t;
namespace logic {
class log_t;
class ai_t;
class pc_t;
class warping_t;
}  // namespace logic
}  // namespace quenlow::battle

namespace quenlow::battle::unit {

struct hug_t;

// Unit record flag word bits.
inline constexpr uint32_t kFragileFlag = 0x00004000u;  // maximum HP 1
inline constexpr uint32_t kInertFlag = 0x00020000u;    // does not act
inline constexpr uint32_t kEventFlag = 0x00200000u;    // has event entries

// An event entry: the unit id of the object's `data`, 0, and the event kind.
struct event_entry_t {
    int32_t unit_id = 0;
    int32_t zero = 0;
    int32_t kind = 0;

    friend bool operator==(const event_entry_t&, const event_entry_t&) = default;
};

// Saved id -> fresh id, used when links are restored.
using id_map_t = std::map<int32_t, int32_t>;

// The creation record, filled by the creation functions and consumed by every
// constructor.
struct object_params_t {
    system_t* system = nullptr;
    int32_t id = 0;
    const info::unitinf_t* record = nullptr;
    std::shared_ptr<void> attachment;  // handed over from a template unit
    stratum::cell_t cell{0, 0};        // a floor object's cell, a unit's left/top cell
    int32_t dir = 0;                   // units: facing 0..7; traps: the trap number
    uint64_t seed = 0;                 // units: the generator state
    uint8_t trap_ext = 0;              // traps: the "ext" flag
    int32_t trap_rem = INT_MAX;        // traps: the remaining count
    uint32_t flags = 0;                // units: the type word
    std::shared_ptr<logic::log_t> log;
    std::shared_ptr<logic::ai_t> ai;
    std::shared_ptr<logic::pc_t> pc;
    int32_t general = 0;
    std::shared_ptr<hug_t> hug;
    struct valet_extension_t {
        int32_t cockpit = -2;
        bool cockpit_flag = false;
        int32_t spare = 0;
    } valet;
    struct enemy_extension_t {
        bool is_new = true;
        int32_t level = INT_MIN;  // INT_MIN: the floor's level
        std::vector<uint8_t> document;
    } enemy;
    data::item_t item;  // floor items
};

class object_t : public std::enable_shared_from_this<object_t> {
public:
    explicit object_t(const object_params_t& params);
    object_t(const object_t&) = delete;
    object_t& operator=(const object_t&) = delete;
    virtual ~object_t();

    // ---- the table of operations, in order ----
    // Writes the object's keys into the object scope opened for it.
    virtual void save(tagged_writer_t& writer) const;
    virtual void relink_after_load(const id_map_t& ids);
    // Removes `attachment` from the object's actor.
    virtual void detach_actor();
    virtual counted_string_t base_name() const;
    virtual counted_string_t detailed_name() const;
    virtual counted_string_t display_name() const;
    virtual std::vector<event_entry_t> event_entries(int32_t kind) const;
    virtual void append_event_entry(std::vector<event_entry_t>& list, int32_t kind) const;
    virtual bool accepts_event(int32_t kind) const;
    // The cells the object covers.
    virtual stratum::both_edge_t position_record() const = 0;
    virtual bool is_shown() const;

    // The unit id of `data` (0 without a record).
    int32_t data_id() const;
    int32_t race_id() const;

    // The btUnit record the object uses now (its own `race` or a form's).
    const info::unitinf_t* data() const { return data_; }

    system_t* system;
    int32_t id;
    std::shared_ptr<void> attachment;
    const info::unitinf_t* race;

protected:
    // The one writer of `data`: the to-act list reads the record's flags and turn
    // priority, so a change is told to data_written.
    void set_data_record(const info::unitinf_t* record) {
        if (data_ == record) return;
        data_ = record;
        data_written();
    }
    virtual void data_written() {}

private:
    const info::unitinf_t* data_;
};

// The cell of a floor object.
struct has_lt_t {
    int32_t x = 0;
    int32_t z = 0;
};

// An object lying on the floor, occupying one cell.
class lower_t : public object_t, public has_lt_t {
public:
    explicit lower_t(const object_params_t& params);

    void save(tagged_writer_t& writer) const override;
    stratum::both_edge_t position_record() const override;

    stratum::cell_t cell() const { return {x, z}; }
};

class ltrap_t : public lower_t {
public:
    explicit ltrap_t(const object_params_t& params);

    void save(tagged_writer_t& writer) const override;
    // "%s(%d)" with the remaining count, when it has one.
    counted_string_t detailed_name() const override;

    uint8_t ext;
    int32_t rem;  // INT_MAX: none
    int32_t no;   // 0: none
};

class litem_t : public lower_t {
public:
    explicit litem_t(const object_params_t& params);

    void save(tagged_writer_t& writer) const override;
    counted_string_t base_name() const override;
    counted_string_t detailed_name() const override;
    counted_string_t display_name() const override;

    data::item_t item;
};

}  // namespace quenlow::battle::unit
