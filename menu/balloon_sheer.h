// Level requests on the camp's balloon viewer.
//
// The viewer takes as its target level the level of its newest living request (a
// sheer), or 1.0 while none lives. A caller holds the sheer it was given for as long
// as it wants the level; when the sheer goes it asks the viewer, if that still
// lives, to take the level of its newest living sheer again. The viewer part that
// keeps the sheers is `sheer_host_t`; the camp's balloon viewer derives from it and
// reads the wanted levels from the battle configuration. Main thread only.
#pragma once

#include <memory>
#include <vector>

namespace quenlow::camp {

class sheer_host_t;

class balloon_sheer_t {
public:
    // An empty viewer reference leaves `viewer` empty.
    balloon_sheer_t(const std::shared_ptr<sheer_host_t>& viewer, double level);
    virtual ~balloon_sheer_t();
    balloon_sheer_t(const balloon_sheer_t&) = delete;
    balloon_sheer_t& operator=(const balloon_sheer_t&) = delete;

    std::weak_ptr<sheer_host_t> viewer;
    double level;
};

class sheer_host_t {
public:
    // Levels within this of a living sheer's reuse that sheer.
    static constexpr double kSameLevel = 0.01;

    virtual ~sheer_host_t() = default;
    // Drops expired sheers from the newest end; the target is the newest living
    // sheer's level, 1.0 when none lives.
    void refresh_sheer_level();
    // The newest living sheer when its level is within kSameLevel of `wanted`, else a
    // new sheer made from `self` (this host's own shared reference).
    std::shared_ptr<balloon_sheer_t> make_sheer(const std::shared_ptr<sheer_host_t>& self, double wanted);

    std::vector<std::weak_ptr<balloon_sheer_t>> sheers;
    double target_level = 1.0;
};

}  // namespace quenlow::camp
