/*
 * Resets and sets up the party's levels, status and run seeds through the sections of the
 * persistent data. reset_party_status first gathers the best experience into bexp and only then
 * rewrites the level records, since the restoring branch reads those bests back. The player shares
 * the bexp map with the companions under id 0. The test set-ups write levels first and hit points
 * after them.
 */
#include "data/party_ops.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/companions.h"
#include "data/game_data.h"
#include "data/io.h"
#include "data/levels.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "data/run_state.h"
#include "olib/xorshift.h"

namespace quenlow::data {

namespace {

// Keeps the larger of the stored and the new value, so a stored best never drops: 500 stays 500
// when 300 comes in.
void raise_best(std::map<int32_t, int32_t>& bexp, int32_t id, int32_t experience) {
    const auto it = bexp.find(id);
    bexp[id] = it == bexp.end() ? experience : std::max(it->second, experience);
}

// Experience at least 0, the level it reaches under the cap.
void set_experience(level_record_t& record, int32_t experience, int32_t cap) {
    record.experience = std::max(experience, 0);
    // The level is derived from the experience, not the other way round. When the cap lowers the
    // result to a level the record did not have, the clamp in level_record_set_level also cuts the
    // experience to that level's band.
    level_record_set_level(record, cap, level_for_exp(record.experience), false);
}

int32_t best_of(const std::map<int32_t, int32_t>& bexp, int32_t id) {
    const auto it = bexp.find(id);
    return it == bexp.end() ? 0 : it->second;
}

// The run seeds' own 128-bit xorshift generator.
struct run_seed_generator_t {
    // The state is seeded once, when the generator is constructed; each call to next shifts the
    // four words down by one and mixes the oldest with the newest.
    std::array<uint32_t, 4> s = make_random_seed();
    uint32_t next() {
        const uint32_t t = s[0] ^ (s[0] << 11);
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
        return s[3];
    }
};

}  // namespace

bool reset_party_status(bool full) {
    game_data_t& data = game_data();
    {
        std::map<int32_t, int32_t>& bexp = data.bexp.modify();
        const int32_t own = get_pc_section().experience;
        if (own >= 1) raise_best(bexp, 0, own);
        auto& valets = data.dvalet.modify();
        for (auto it = valets.begin(); it != valets.end();) {
            // A companion with a nonzero flag goes before its experience is looked at, so it adds
            // nothing to bexp. Taking the iterator from erase keeps the loop valid.
            if (it->second.flag != 0) {
                it = valets.erase(it);
                continue;
            }
            if (it->second.level.experience >= 1) raise_best(bexp, it->first, it->second.level.experience);
            ++it;
        }
    }
    // The party passives are invalidated right after the status section is dropped, because
    // queries on the party map use that section's temporary passives as their overlay.
    data.status.reset();
    invalidate_party_passives();

    if (full) {
        level_record_t& pc = modify_pc_section();
        // The peak outlives the full reset and is at least 1; only level and experience start
        // over.
        pc = {1, std::max(pc.peak_level, 1), 0};
        for (auto& [id, valet] : data.dvalet.modify())
            valet.level = {1, std::max(valet.level.peak_level, 1), 0};
    } else {
        const std::map<int32_t, int32_t>& bexp = data.bexp.get();
        const int32_t cap = max_level_for(0);
        level_record_t& pc = modify_pc_section();
        // A player with 300 experience and a best of 500 gets 500 back, and the level follows from
        // that.
        set_experience(pc, std::max(pc.experience, best_of(bexp, 0)), cap);
        for (auto& [id, valet] : data.dvalet.modify()) {
            // Id 0 is the player's key in bexp, so a companion under it would be given the
            // player's best.
            if (id == 0) continue;
            set_experience(valet.level, std::max(valet.level.experience, best_of(bexp, id)), cap);
        }
    }
    reset_active_valets();
    return true;
}

bool reset_run_data() {
    static run_seed_generator_t generator;
    // Four successive outputs fill values 8 to 11. The generator is static, so a later reset
    // continues the sequence instead of seeding again.
    for (int32_t value = 8; value <= 11; ++value) set_ivalue(value, static_cast<int32_t>(generator.next()));
    game_data().dungeon.reset();
    game_data().dung2.reset();
    return true;
}

void test_status(int32_t level, int32_t a, int32_t b, int32_t companion_level, double ratio, float x,
                 double companion_ratio) {
    level_record_t& pc = modify_pc_section();
    level_record_set_level(pc, max_level_for(0), level, false);
    status_form_t& status = get_status_section().modify();
    // Without a record for unit 10 the stored hit points stay as they are; otherwise a ratio of 0
    // still leaves 1.
    if (btUnit.find(10) != nullptr) status.hit_points = std::max(1.0, ratio * unit_growth_value(10, level));
    status.value1 = a;
    status.value2 = b;
    status.value3 = x;
    std::vector<int32_t> ids;
    for (const auto& [id, record] : game_data().dvalet.get()) ids.push_back(id);
    // The ids were copied first so that records are not modified while the companion map is being
    // walked.
    for (int32_t id : ids) {
        valet_set_level(*modify_valet_record(id), companion_level, false);
        const double h = valet_youkon_rank_status(id, {valet_growth_value(id), 0.0, 0.0, 0.0});
        const double hp = companion_ratio < 1.0 ? std::max(1.0, h * companion_ratio) : kFullHitPoints;
        status_set_unit_hp(id, hp);
    }
}

void test_status_from_block(int32_t level, double ratio, int32_t a, int32_t x, int32_t b,
                            const double (&companion_ratios)[3]) {
    level_record_t& pc = modify_pc_section();
    level_record_set_level(pc, max_level_for(0), level, false);
    double player_hp = kFullHitPoints;
    // The status block is read after the level change and before the status section is modified,
    // and only when a partial ratio needs it.
    if (ratio < 1.0) {
        io_t io;
        camp::io_t::status_block_t block;
        io.get_status(block);
        player_hp = std::max(1.0, block.stats[0] * ratio + 0.5);
    }
    status_form_t& status = get_status_section().modify();
    status.hit_points = player_hp;
    status.value1 = a;
    status.value2 = b;
    status.value3 = static_cast<float>(x);
    size_t n = 0;
    std::vector<int32_t> ids;
    for (const auto& [id, record] : game_data().dvalet.get()) {
        // The limit matches the length of companion_ratios, which the second loop indexes with the
        // same position.
        if (n++ == 3) break;
        ids.push_back(id);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        const double r = companion_ratios[i];
        const double h = valet_youkon_rank_status(ids[i], {valet_growth_value(ids[i]), 0.0, 0.0, 0.0});
        status_set_unit_hp(ids[i], r < 1.0 ? std::max(1.0, h * r) : kFullHitPoints);
    }
}

bool player_exists(int32_t id) {
    return get_exist_section().count(id) != 0;
}

std::pair<int32_t, bool> add_valet_for_script(int32_t id) {
    if (id == 0) return {0, false};
    if (find_valet_record(id) != nullptr) return {id, false};
    const valet_added_t added = add_valet_record(id, 0x7fffffff);
    return added.record != nullptr ? std::pair<int32_t, bool>{id, true} : std::pair<int32_t, bool>{0, false};
}

void reset_active_valets() {
    game_data().avalet.modify().clear();
}

}  // namespace quenlow::data
