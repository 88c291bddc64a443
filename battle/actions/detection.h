// Detection and map actions: detector (type 16) switches detection kinds on, for
// some turns or for good, may set the player's sight and reveals hidden traps;
// jamming (67) switches kinds off; forget map (27) makes the party forget the floor,
// the detections skills granted, the sight and the revealed traps; reverse log (25)
// makes a unit forget its recent trail. With the usability predicate of type 16.
//
// The detection word is the floor event's combined marker mask: the OR of its four
// base masks (the skills' one is kSkillMarkerBase) and its timed effects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/logic/action_classes.h"

namespace quenlow::battle::actions {

inline constexpr size_t kSkillMarkerBase = 1;

class detector_action_t : public logic::detector_t {
public:
    using logic::detector_t::detector_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class jamming_action_t : public logic::jamming_t {
public:
    using logic::jamming_t::jamming_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class forget_map_action_t : public logic::forget_map_t {
public:
    using logic::forget_map_t::forget_map_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class rev_log_action_t : public logic::rev_log_t {
public:
    using logic::rev_log_t::rev_log_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

// 0 when the record switches on a kind the skills' mask lacks, else 2.
int32_t detector_usable(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                        int32_t previous);

void install_detection_actions();

}  // namespace quenlow::battle::actions
