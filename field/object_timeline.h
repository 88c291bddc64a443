// Object timelines: timed keys that drive a field object.
//
// A timeline record names its object weakly and holds the elapsed time, the base
// values its curves start from (position, offset, scale, pivot, rotation, colour) and
// its keys. Curve keys (kinds 7 to 12) move a channel from where the previous key of
// that channel ended towards their target along an easing; the fired kinds act once,
// in the update whose elapsed time passes their start. Every kind's `Update` runs
// its object's timeline with the scaled step. Records live in the process-wide
// `ObjectTimelines` until a kind-1 key ends them or the registry is emptied. Nothing
// in the game makes records yet; the registry and the keys are ready for a producer.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field/field_object.h"

namespace mirabek {

// Key kinds.
namespace timeline_key {
inline constexpr int32_t kEnd = 1;
inline constexpr int32_t kTimeScale = 2;
inline constexpr int32_t kUpdateFlag = 3;
inline constexpr int32_t kDrawFlag = 4;
inline constexpr int32_t kRemoveFlag = 5;
inline constexpr int32_t kUserValue = 6;
inline constexpr int32_t kPosition = 7;
inline constexpr int32_t kOffset = 8;
inline constexpr int32_t kScale = 9;
inline constexpr int32_t kPivot = 10;
inline constexpr int32_t kRotation = 11;
inline constexpr int32_t kColor = 12;
inline constexpr int32_t kMotion = 13;
inline constexpr int32_t kSaveState = 14;
inline constexpr int32_t kRestoreState = 15;
}  // namespace timeline_key

using EasingFunction = float (*)(double progress);

struct TimelineKey {
    int32_t kind = 0;
    double start = 0;
    double duration = 0;
    EasingFunction easing = nullptr;
    std::string easing_script;  // a global script function when there is no easing; empty: linear
    // Payload by kind: the time scale (2); a byte (3-5); index and value (6); a target
    // of 3 or 4 reals, NaN leaving a component alone (7-12); a motion and its loop (13).
    double time_scale = 0;
    uint8_t byte = 0;
    int32_t index = 0, value = 0;
    std::array<float, 4> target{};
    char motion[16] = {};
    bool loop = false;
};

// The six values a timeline drives, in key order (position .. colour).
struct TimelineValues {
    Vector3 position, offset, scale{1, 1, 1}, pivot, rotation;
    ObjectColor color{1, 1, 1, 1};
};

struct TimelineRecord {
    std::weak_ptr<CObject> object;
    double elapsed = 0;
    TimelineValues base;
    std::vector<TimelineKey> keys;
};

// ---- the registry ---------------------------------------------------------------------------------
std::vector<std::shared_ptr<TimelineRecord>>& ObjectTimelines();
// The first record of the object (records of destroyed objects never match).
std::shared_ptr<TimelineRecord> FindTimeline(const CObject* object);
// Erases the object's first record; false without one.
bool RemoveTimeline(const CObject* object);
// Advances the object's timeline and applies its values; false when it has none.
bool RunTimeline(CObject& object, double step);
// The global script function of that name at the progress; the progress itself for an
// empty name, a failed call or a missing engine; 0 for a result that is no number.
float EaseByScript(const std::string& name, double progress);

}  // namespace mirabek
