/*
 * Keeps a process-wide list of timeline records and advances the one that belongs to a field
 * object. RunTimeline finds the record, adds the step to its elapsed time and walks the keys in
 * list order with two copies of the record's base values: one collects what is shown now, the
 * other holds where the next key of a channel starts. The record's own base stays unchanged, so
 * values are worked out afresh in each run. Easing comes from a native function or, without one,
 * from a Lua global through EaseByScript.
 */
#include "field/object_timeline.h"

#include <algorithm>
#include <cmath>
#include <lua.hpp>

#include "engine/script/LuaScript.h"
#include "engine/script/lua_call.h"

namespace mirabek {

namespace object_timeline_local {

float Ease(const TimelineKey& key, double progress) {
    return key.easing ? key.easing(progress) : EaseByScript(key.easing_script, progress);
}

// One channel of a curve key: the current value from the running base, then the
// running base moved to where the key ends.
void Curve(float* current, float* base, const float* target, int count, float e, float e1) {
    for (int i = 0; i < count; ++i) {
        // A NaN target leaves both arrays alone for that component. Otherwise the current value
        // comes first, because the line after it overwrites the base it reads: base 10, target 30,
        // e 0.5 and e1 1 give current 20 and base 30.
        if (std::isnan(target[i])) continue;
        current[i] = base[i] + (target[i] - base[i]) * e;
        base[i] = base[i] + (target[i] - base[i]) * e1;
    }
}

// The pointer is walked as consecutive floats: x, y, z for a vector, four for the colour, so the
// caller's count must fit the kind. A kind not listed here falls to the colour.
float* Channel(TimelineValues& v, int32_t kind) {
    switch (kind) {
        case timeline_key::kPosition:
            return &v.position.x;
        case timeline_key::kOffset:
            return &v.offset.x;
        case timeline_key::kScale:
            return &v.scale.x;
        case timeline_key::kPivot:
            return &v.pivot.x;
        case timeline_key::kRotation:
            return &v.rotation.x;
        default:
            return v.color.data();
    }
}

TimelineValues ReadValues(const CObject& object) {
    return {object.GetPosition(), object.GetOffset(),   object.GetScale(),
            object.GetPivot(),    object.GetRotation(), object.GetColor()};
}

void SetFlagBit(CObject& object, uint8_t bit, uint8_t byte) {
    // Bit 0 alone decides: a byte of 3 sets the flag, a byte of 2 clears it.
    if (byte & 1)
        object.flags |= bit;
    else
        object.flags &= static_cast<uint8_t>(~bit);
}

}  // namespace object_timeline_local

std::vector<std::shared_ptr<TimelineRecord>>& ObjectTimelines() {
    static std::vector<std::shared_ptr<TimelineRecord>> timelines;
    return timelines;
}

std::shared_ptr<TimelineRecord> FindTimeline(const CObject* object) {
    // An expired record locks to null, so without this check a null object would match it.
    if (!object) return nullptr;
    for (const auto& record : ObjectTimelines())
        if (record && record->object.lock().get() == object) return record;
    return nullptr;
}

bool RemoveTimeline(const CObject* object) {
    if (!object) return false;
    auto& list = ObjectTimelines();
    const auto found = std::find_if(list.begin(), list.end(), [object](const auto& record) {
        return record && record->object.lock().get() == object;
    });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

bool RunTimeline(CObject& object, double step) {
    namespace local = object_timeline_local;
    // Held for the run: a key's action may end the timeline or empty the registry.
    const std::shared_ptr<TimelineRecord> record = FindTimeline(&object);
    if (!record) return false;
    if (record->keys.empty()) {
        RemoveTimeline(&object);
        return true;
    }
    const double previous = record->elapsed;
    record->elapsed += step;
    const double elapsed = record->elapsed;
    TimelineValues current = record->base;
    TimelineValues base = record->base;
    bool ended = false;

    for (const TimelineKey& key : record->keys) {
        if (key.start >= elapsed) continue;
        // True in the one run that crosses the start. With start 0.5 and steps of 0.25, the run
        // from 0.5 to 0.75 fires; the one before stops at 0.5 and skips the key, the one after
        // begins at 0.75.
        const bool fired = previous <= key.start;
        // A key without duration counts as finished at once, which also avoids the division by
        // zero.
        double u = key.duration > 0 ? (elapsed - key.start) / key.duration : 1.0;
        u = std::clamp(u, 0.0, 1.0);
        const float e = local::Ease(key, u);
        const float e1 = local::Ease(key, 1.0);
        switch (key.kind) {
            case timeline_key::kEnd:
                ended = true;
                break;
            case timeline_key::kTimeScale:
                if (fired) object.SetTimeScale(key.time_scale);
                break;
            case timeline_key::kUpdateFlag:
                if (fired) local::SetFlagBit(object, object_flag::kUpdate, key.byte);
                break;
            case timeline_key::kDrawFlag:
                if (fired) local::SetFlagBit(object, object_flag::kDraw, key.byte);
                break;
            case timeline_key::kRemoveFlag:
                if (fired) local::SetFlagBit(object, object_flag::kRemove, key.byte);
                break;
            case timeline_key::kUserValue:
                if (fired) object.SetUserValue(key.index, key.value);
                break;
            case timeline_key::kPosition:
            case timeline_key::kOffset:
            case timeline_key::kScale:
            case timeline_key::kPivot:
            case timeline_key::kRotation:
            case timeline_key::kColor:
                local::Curve(local::Channel(current, key.kind), local::Channel(base, key.kind),
                             key.target.data(), key.kind == timeline_key::kColor ? 4 : 3, e, e1);
                break;
            case timeline_key::kMotion:
                if (fired) {
                    // One byte longer than the key's field, so a name that fills all 16 characters
                    // still ends in a zero.
                    char name[sizeof key.motion + 1] = {};
                    std::copy(std::begin(key.motion), std::end(key.motion), name);
                    object.ResetMotion();
                    object.PlayMotion(name, key.loop, elapsed - key.start);
                }
                break;
            case timeline_key::kSaveState:
                if (fired) object.SaveState();
                break;
            case timeline_key::kRestoreState:
                // Not tied to `fired`: both working copies start again from the record's base in
                // each run, so the restored values have to be read anew for the keys that follow.
                object.RestoreState();
                current = base = local::ReadValues(object);
                break;
            default:
                break;
        }
    }

    object.SetPosition(current.position);
    object.SetOffset(current.offset);
    object.SetScale(current.scale);
    object.SetPivot(current.pivot);
    object.SetRotation(current.rotation);
    object.SetColor(current.color);
    if (ended) RemoveTimeline(&object);
    return true;
}

float EaseByScript(const std::string& name, double progress) {
    if (name.empty()) return static_cast<float>(progress);
    lua_State* state = GetScriptState();
    if (!state) return static_cast<float>(progress);
    quenlow::lua::call_t call(state);
    lua_getglobal(state, name.c_str());
    lua_pushnumber(state, progress);
    const quenlow::lua::LuaCallResult result = call.call();
    if (!result.success) return static_cast<float>(progress);
    // The type is tested exactly, so a numeric string does not count as a number and gives 0.
    if (result.count > 0 && lua_type(state, result.index(0)) == LUA_TNUMBER)
        return static_cast<float>(lua_tonumber(state, result.index(0)));
    return 0;
}

}  // namespace mirabek
