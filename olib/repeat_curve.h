// The easing curve that damps repeated outcomes of a random choice.
//
// A share (the probability of the outcome about to repeat) is remapped by bands, and
// the band tells after how many repetitions in a row a further one is held back.
// The AI's damped choices and the streak-aware chance tests both go through it, so
// that a saved game replays the same choices.
#pragma once

#include <cstdint>

namespace quenlow {

// Rewrites q by its band and returns whether the repetition rule applies after
// `streak` repetitions: q <= 0.15 and q >= 0.85 from 1, q <= 0.3 and q >= 0.7 from
// 2, q <= 0.45 and q >= 0.55 never, the middle band (q unchanged) from 3.
bool chance_curve(double& q, int32_t streak);

// The same curve under the name the damped kind choice uses.
inline bool ease_repeat_test(double& share, int32_t n) {
    return chance_curve(share, n);
}

}  // namespace quenlow
