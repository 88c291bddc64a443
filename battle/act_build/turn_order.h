// The order in which the companions and the enemies take their turns within one
// stage of the turn schedule.
//
// A turn_comparator_t is made for one sort: it remembers the commanding unit's cell as
// it was when the sort began and caches the per-unit answers (the shared cell and
// the engagement) for that sort only. The lists it sorts hold their units, so none
// can be gone while it runs. Main thread only.
//
// "Equal" here is not transitive: two adjacent enemies facing the same way go by
// their facing whatever their distances, and a unit that is no companion is equal
// to every other in the companions' order. The sort therefore reads each unit once
// into a key; when no pair of the list meets such an exception, the order is a
// plain ordering of the keys and a stable sort gives exactly what an insertion sort
// gives; otherwise the list is sorted by insertion, whose answer with such an order
// depends on its own sequence of comparisons, which no faster sort repeats.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "battle/base/cells.h"
#include "battle/logic/turn_step.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
}

namespace act_build {

// What the enemies' order reads of one enemy, read once per sort; the engagement
// and the nearest companion's distance only when a comparison asks for them.
struct enemy_turn_key_t {
    const unit::unit_t* unit = nullptr;
    uint8_t side = 0;
    int32_t priority = 0;
    int32_t room = -1;
    int64_t distance = 0;         // squared, to the turn unit's cell
    int64_t valet_distance = -1;  // squared, to the nearest companion; -1 until asked
    int32_t engaged = -1;         // -1 until asked
};

// What the companions' order reads of one unit.
struct valet_turn_key_t {
    bool valet = false;
    bool shares_cell = false;
    bool mark = false;
    int64_t rank = 0;
};

class turn_comparator_t {
public:
    // room: the stratum room index of the commanding unit's cell (-1 for none).
    turn_comparator_t(system_t& system, const unit::unit_t& turn_unit, int32_t room);

    // Another unit stands on the valet's top-left cell: the turn unit (as it stood
    // when the sort began) or another companion.
    bool shares_turn_cell(const unit::unit_t& unit);
    // 1 when the enemy engages the turn unit or can strike a companion, else 0.
    int32_t engaged_rank(const unit::unit_t& unit);

    enemy_turn_key_t enemy_key(const unit::unit_t& unit) const;
    valet_turn_key_t valet_key(const unit::unit_t& unit);
    bool enemy_key_less(enemy_turn_key_t& a, enemy_turn_key_t& b);
    static bool valet_key_less(const valet_turn_key_t& a, const valet_turn_key_t& b);
    // The enemies' order without the rule of adjacent pairs: an ordering of the keys.
    bool enemy_rank_less(enemy_turn_key_t& a, enemy_turn_key_t& b);
    // Whether the enemies' order is the ordering of enemy_rank_less over these keys:
    // true when every adjacent pair that the adjacency rule decides is decided the
    // same way by the ranks.
    bool enemy_ranks_hold(std::vector<enemy_turn_key_t>& keys);
    // Whether some comparison asked a unit's engagement, which reads more of the
    // battle than the keys hold.
    bool engagement_asked() const { return !ranks_.empty(); }

private:
    // The rule of two adjacent enemies: true when it decides, with a_first its answer.
    bool adjacent_rule(enemy_turn_key_t& a, enemy_turn_key_t& b, bool& a_first);
    int32_t engaged_of(enemy_turn_key_t& key);
    int64_t valet_distance_of(enemy_turn_key_t& key);

    system_t& system_;
    const unit::unit_t& turn_unit_;
    stratum::cell_t turn_cell_;
    int32_t room_;
    std::map<const unit::unit_t*, bool> shares_cell_;
    std::map<const unit::unit_t*, int32_t> ranks_;
};

// Sorts two or more candidates of a stage: companions (enemies false) or enemies.
void sort_to_act_list(std::vector<std::shared_ptr<unit::unit_t>>& candidates, bool enemies,
                      unit::unit_t& turn_unit, int32_t room);

// The enemies' to-act list kept across the runs of a turn's stages. A run whose
// candidates were all in the kept list, each with the key and the place it had,
// while the turn unit's cell, its room and the companions' cells stay as they
// were, gets the kept list less the units that are no candidates any more: a
// stable sort of part of a list keeps the part's order. Any other run sorts
// afresh, and keeps its answer when it was the stable sort of the keys and asked
// no unit's engagement. The companions are sorted afresh every run.
//
// Between runs it may be handed only the units whose standing may have changed:
// those no more listed are dropped, and it answers while every one still listed is
// in the kept list with the key and the place it had, under the same turn unit,
// room and companions; else the run sorts afresh.
class enemy_to_act_memory_t final : public logic::to_act_memory_t {
public:
    void order(std::vector<unit::unit_t*>& candidates, bool enemies, unit::unit_t& commanding,
               int32_t room) override;
    bool update(std::span<const change_t> changes, unit::unit_t& commanding, int32_t room) override;
    unit::unit_t* next(size_t& cursor) const override;
    bool lists(const unit::unit_t* unit) const override;
    void forget() override { valid_ = false; }

private:
    struct kept_unit_t {
        std::weak_ptr<unit::unit_t> unit;
        unit::unit_t* listed = nullptr;  // the same unit, for the walks
        int32_t id = 0;
        enemy_turn_key_t key;
        stratum::both_edge_t area;
        int32_t dir = 0;
    };
    struct companion_t {
        const unit::unit_t* unit = nullptr;
        stratum::both_edge_t area;
        friend bool operator==(const companion_t&, const companion_t&) = default;
    };

    // False when some companion is gone from the registry (a walk would drop it).
    static bool read_companions(const system_t& system, std::vector<companion_t>& out);
    // Whether the kept list was sorted under this turn unit, cell, room, floor and
    // these companions.
    bool same_scene(const system_t& system, const unit::unit_t& commanding, int32_t room);
    // Whether a listed unit stands in the kept list as it was kept.
    bool stands_as_kept(const kept_unit_t& was, const unit::unit_t& unit,
                        const turn_comparator_t& order) const;
    // Fills taken_ with each kept unit's place in the candidates; false when the
    // kept list does not answer for them.
    bool answers_for(const std::vector<unit::unit_t*>& candidates, turn_comparator_t& order);
    // Marks the kept units that no candidate took gone from the later runs' walks;
    // they stay in place, so that the kept order needs no renumbering, until they
    // are the greater part of the list: then the list is closed up at once.
    void drop_untaken();
    void close_up();
    void keep(const std::vector<unit::unit_t*>& candidates, const std::vector<enemy_turn_key_t>& keys,
              const std::vector<uint32_t>& positions);

    bool valid_ = false;
    std::vector<kept_unit_t> kept_;  // in map order
    std::vector<uint32_t> turn_;     // places in kept_, in turn order
    std::vector<int64_t> taken_;     // per kept unit: its place in the candidates, -1 for none
    std::vector<uint8_t> gone_;      // per kept unit: 1 once a run went without it
    size_t gone_count_ = 0;
    size_t front_ = 0;  // no place of turn_ before it holds a unit still listed
    const unit::unit_t* turn_unit_ = nullptr;
    stratum::cell_t turn_cell_;
    int32_t room_ = -1;
    const void* floor_ = nullptr;
    std::vector<companion_t> companions_;
    std::vector<companion_t> companions_now_;  // storage, reused
    std::vector<unit::unit_t*> sorted_;        // storage of the answer, reused
};

// Whether the enemy stands where its normal attack reaches the turn unit, which it
// may strike.
bool is_in_contact(const unit::unit_t& unit, const unit::unit_t& turn_unit);

}  // namespace act_build
}  // namespace quenlow::battle
