// The battle benchmarks' small fixtures: a battle system that places anything, and
// record and record-table images written as bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/system.h"
#include "battle/logic/services.h"
#include "battle/unit/create.h"
#include "battle/unit/lower_index.h"
#include "battle/unit/placed_units.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "tests/support/sandbox.h"

namespace battle_bench {

namespace battle = quenlow::battle;
namespace stratum = quenlow::stratum;

class BenchSystem : public battle::system_t {
public:
    bool can_place_rect(const stratum::both_edge_t&, const quenlow::info::unitinf_t*) override {
        return true;
    }
    std::shared_ptr<battle::actors::actor_t> find_actor(int32_t) override { return nullptr; }
    int32_t living_chain_count(int32_t) override { return 0; }
};

inline std::string Record(size_t size, const std::vector<std::pair<size_t, int32_t>>& words) {
    std::string bytes(size, '\0');
    for (const auto& [offset, value] : words) std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

// A record table image: "FLD1", the image size, the record size and count, the records.
inline std::string Table(uint32_t record_size, const std::vector<std::string>& records) {
    std::string body;
    for (const auto& r : records) body += r;
    const uint32_t header[3] = {static_cast<uint32_t>(16 + body.size()), record_size,
                                static_cast<uint32_t>(records.size())};
    std::string image = "FLD1";
    image.append(reinterpret_cast<const char*>(header), sizeof header);
    return image + body;
}

// How the enemies stand: on one grid three cells apart (those at its edges have fewer
// neighbours, so a bigger grid gives each more), or in fours, a square three cells
// a side, ten cells from the next four (within three cells every enemy has the
// same three neighbours however many there are).
enum class Layout { kGrid, kFours };

// A 32 x 32 floor with 64 enemies of unit 500 (80 HP, stats 10) on a grid three
// cells apart, eight to a row (a 64 x 64 floor sixteen to a row for more units;
// a 96 x 96 floor for the fours), and a stand-in range: every unit within `reach`
// cells of the user, as one group. The skill records are the caller's. Everything
// is put back on destruction.
//
// A turn is the turn of `units[0]`, which does not act in it. With `turn_unit_apart`
// that unit is one more, in a corner out of everyone's reach, so that all `count`
// enemies act and none of them is struck less for standing beside it.
class EnemyFloor {
public:
    EnemyFloor(const std::vector<std::string>& skills, int32_t reach, int32_t count = 64,
               Layout layout = Layout::kGrid, bool turn_unit_apart = false) {
        InstallFileIdTables();
        std::string unit = Record(76, {{0, 500}, {4, -1}, {12, 1}, {16, 1}});
        const float base[4] = {80, 10, 10, 10};
        std::memcpy(unit.data() + 44, base, sizeof base);
        sandbox_.WriteFile("program/data/btUnit.dat", Table(76, {unit}));
        sandbox_.WriteFile("program/data/btSkill.dat", Table(88, skills));
        quenlow::reset_record_tables();
        quenlow::data::game_data_reset();
        saved_width_ = stratum::grid_width;
        saved_height_ = stratum::grid_height;
        const int32_t side = layout == Layout::kFours ? 96 : count <= 64 ? 32 : 64;
        const int32_t row = count <= 64 ? 8 : 16;
        const auto cell_of = [&](int32_t i) -> stratum::cell_t {
            if (layout == Layout::kGrid) return {2 + 3 * (i % row), 2 + 3 * (i / row)};
            const int32_t four = i / 4, at = i % 4;
            return {2 + 10 * (four % 8) + 3 * (at % 2), 2 + 10 * (four / 8) + 3 * (at / 2)};
        };
        stratum::grid_width = side;
        stratum::grid_height = side;
        stratum::grid_cell_count = static_cast<uint32_t>(side * side);
        system.lower_index = &index_;
        for (int32_t i = turn_unit_apart ? -1 : 0; i < count; ++i) {
            const stratum::cell_t at = i < 0 ? stratum::cell_t{side - 3, side - 3} : cell_of(i);
            auto enemy = battle::unit::create_enemy(system, quenlow::find_unitinf(500), at, (i + 8) % 8,
                                                    battle::unit::kTypeEnemy, 1);
            system.units.insert_or_assign(enemy->id, enemy);
            units.push_back(enemy);
        }
        battle::logic::logic_services().resolve_range = [this,
                                                         reach](const battle::logic::range_request_t& r) {
            battle::logic::resolved_range_t range;
            const stratum::both_edge_t around{{r.user->left() - reach, r.user->top() - reach},
                                              {r.user->left() + reach + 1, r.user->top() + reach + 1}};
            battle::logic::aimed_group_t group{around, {}, {}};
            // Walked as the game's range walks the map: over the placed units near it.
            battle::unit::placed_units_near(system.units, around.begin, {around.end.x - 1, around.end.z - 1},
                                            near_);
            for (const auto* entry : near_) {
                const stratum::cell_t at = entry->area.begin;
                if (entry->unit != r.user && at.x >= around.begin.x && at.x < around.end.x &&
                    at.z >= around.begin.z && at.z < around.end.z)
                    group.units.push_back(*entry->held);
            }
            range.groups.push_back(std::move(group));
            return range;
        };
    }
    ~EnemyFloor() {
        battle::logic::logic_services() = {};
        units.clear();
        system.units.clear();
        stratum::grid_width = saved_width_;
        stratum::grid_height = saved_height_;
        stratum::grid_cell_count = static_cast<uint32_t>(saved_width_ * saved_height_);
        quenlow::data::game_data_reset();
        quenlow::reset_record_tables();
    }

    BenchSystem system;
    std::vector<std::shared_ptr<battle::unit::unit_t>> units;

private:
    std::vector<const battle::unit::placed_unit_t*> near_;
    testing_support::Sandbox sandbox_;
    battle::unit::lower_index_t index_;
    int32_t saved_width_ = 0, saved_height_ = 0;
};

}  // namespace battle_bench
