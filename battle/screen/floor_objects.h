// The records of the after-turn pass over the floor objects under the player and of
// the devices (traps and portals) the player sets off.
//
// After every turn the controller collects the objects in the rectangles the player
// entered (`trail`), keeps them as weak entries (an object removed meanwhile is
// simply gone) and acts on one of them per step of the pass, nearest first. What an
// action queued on screen comes back as the chain its commands went into, so that
// the note lines follow them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/base/interface.h"

namespace quenlow::battle {

namespace unit {
class lower_t;
class litem_t;
}  // namespace unit

// A floor object waiting for the after-turn pass; `stopped`: the player stopped on
// its cell (an object only passed over acts only when it acts on passers).
struct lower_entry_t {
    std::weak_ptr<unit::lower_t> object;
    bool stopped = false;
};

// The objects still to be handled after a turn; the last entry is the next one.
struct lowers_t {
    std::vector<lower_entry_t> entries;
};

// What acting on one floor object did. `chain`: the node behind which the object's
// note lines go (null: the root container).
struct lower_result_t {
    bool sealed = false;  // a device held back by stopped time
    bool stop = false;    // a skill trap reported a negative result: collect again
    bool acted = false;   // the device went off (an inert one, or one sealed, did not)
    int32_t index = -1;   // a picked-up item's position in the inventory, else -1
    std::weak_ptr<void> window;
    Interface::node_ptr chain;
};

// What the automatic pick-up did at the cell a unit entered.
struct auto_pick_up_t {
    std::vector<std::shared_ptr<unit::litem_t>> left;
    std::vector<std::shared_ptr<unit::litem_t>> picked;
    bool blocked = false;
};

// The record's flag word bits the pass reads.
inline constexpr uint32_t kLowerChangesPassives = 0x40u;
inline constexpr uint32_t kDeviceReveal = 0x01000000u;
inline constexpr uint32_t kDeviceRemove = 0x02000000u;
inline constexpr uint32_t kDevicePortalPause = 0x04000000u;
inline constexpr uint32_t kLowerInert = 0x08000000u;

}  // namespace quenlow::battle
