/*
 * Rescales a probability in place, linearly within its band; the bands are tested from the outside
 * in, so their order matters.
 */
#include "olib/repeat_curve.h"

namespace quenlow {

bool chance_curve(double& q, int32_t streak) {
    if (q <= 0.15) {
        q = q / 0.15 * 0.175;
        return streak >= 1;
    }
    if (q >= 0.85) {
        q = 0.825 + (q - 0.85) / 0.15 * 0.176;
        return streak >= 1;
    }
    // Values up to 0.15 have already returned, so 0.2 becomes 0.149 + 0.05 / 0.15 * 0.176, about
    // 0.208.
    if (q <= 0.3) {
        q = 0.149 + (q - 0.15) / 0.15 * 0.176;
        return streak >= 2;
    }
    if (q >= 0.7) {
        q = 0.675 + (q - 0.7) / 0.15 * 0.176;
        return streak >= 2;
    }
    if (q <= 0.45) {
        q = 0.299 + (q - 0.3) / 0.15 * 0.176;
        return false;
    }
    if (q >= 0.55) {
        q = 0.525 + (q - 0.55) / 0.15 * 0.176;
        return false;
    }
    // A NaN also ends here, since it fails every comparison above.
    return streak >= 3;
}

}  // namespace quenlow
