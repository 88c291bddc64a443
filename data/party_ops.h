// Operations on the persistent party data behind the battle and data script
// functions: resetting levels and status after a run, resetting the run data,
// adding a companion and clearing the active companions. Main thread only.
#pragma once

#include <cstdint>
#include <utility>

namespace quenlow::data {

// Records the best experience, drops companions marked for removal and the status
// section; then either starts everyone at level 1 (full) or gives everyone their
// best experience back. Empties the active companions. True.
bool reset_party_status(bool full);
// New seeds for the next run (game values 8 to 11) from a generator kept for the
// process; drops the dungeon section and the dung2 record. True.
bool reset_run_data();
// A test set-up of the party: the player at `level` with hit points of `ratio` of
// unit 10's grown parameter 0 and the status values a, b and x; every companion at
// `companion_level` with `companion_ratio` of its hit points (full from 1.0 up).
void test_status(int32_t level, int32_t a, int32_t b, int32_t companion_level, double ratio, float x,
                 double companion_ratio);
// As test_status, with the player's hit points taken from the status block of the
// game-data interface (`ratio` of its parameter 0, rounded; full from 1.0 up), `a`, `b`
// and `x` (an integer stored as a float) as the status values, and the hit points of the
// first three companions, in id order, from their own ratios (full from 1.0 up).
void test_status_from_block(int32_t level, double ratio, int32_t a, int32_t x, int32_t b,
                            const double (&companion_ratios)[3]);
// The "exist" set holds the id.
bool player_exists(int32_t id);
// {id, true} when a companion record was made for the id; {id, false} when one
// existed; {0, false} for id 0 or an id without a unit record.
std::pair<int32_t, bool> add_valet_for_script(int32_t id);
void reset_active_valets();

}  // namespace quenlow::data
