/*
 * Keeps weakly held level requests in order of creation: the newest one still alive sets the
 * host's target level, and a dying request makes the host choose again.
 */
#include "menu/balloon_sheer.h"

#include <cmath>

namespace quenlow::camp {

balloon_sheer_t::balloon_sheer_t(const std::shared_ptr<sheer_host_t>& viewer_ref, double wanted)
    : viewer(viewer_ref), level(wanted) {}

balloon_sheer_t::~balloon_sheer_t() {
    // A shared sheer has no owner left by now, so the host's weak reference to it no longer locks
    // and the refresh can't choose it again.
    if (auto host = viewer.lock()) host->refresh_sheer_level();
    viewer.reset();
}

void sheer_host_t::refresh_sheer_level() {
    while (!sheers.empty()) {
        if (auto newest = sheers.back().lock()) {
            target_level = newest->level;
            return;
        }
        sheers.pop_back();
    }
    target_level = 1.0;
}

std::shared_ptr<balloon_sheer_t> sheer_host_t::make_sheer(const std::shared_ptr<sheer_host_t>& self,
                                                          double wanted) {
    std::shared_ptr<balloon_sheer_t> sheer;
    while (!sheers.empty() && !(sheer = sheers.back().lock())) sheers.pop_back();
    if (!sheer || std::fabs(sheer->level - wanted) > kSameLevel) {
        sheer = std::make_shared<balloon_sheer_t>(self, wanted);
        sheers.push_back(sheer);
    }
    refresh_sheer_level();
    return sheer;
}

}  // namespace quenlow::camp
