/*
 * Creates, registers and finds a scene's field objects and holds their shared time, angle and
 * colour arithmetic. CreateFieldObject describes an object, loads it and only then appends it to
 * the process-wide list that FindObjectById searches. Facing has no field of its own: SetFacing
 * writes a yaw, and GetFacing derives the direction from it.
 */
#include "field/field_object.h"

#include <cmath>

#include "field/character_object.h"
#include "field/field_extend.h"
#include "field/field_map.h"
#include "field/object_timeline.h"
#include "olib/float_utils.h"
#include "olib/log.h"

namespace mirabek {

CObject::CObject() = default;
CObject::~CObject() = default;

bool CObject::Load(const char* /*path*/) {
    WriteLogLine("%s Loading.", ClassName());
    return true;
}

void CObject::SetFacing(int32_t direction) {
    SetYaw(static_cast<float>(direction % 8) * (platform::d3d::kPi / 4));
}

int32_t CObject::GetFacing() const {
    return FacingFromAngle(GetYaw());
}

void CObject::Update(double step) {
    if (!(flags & object_flag::kUpdate)) return;
    // A scaled step of zero or less is dropped in AdvanceTimeline, so a time scale of 0 pauses the
    // timeline.
    AdvanceTimeline(step * time_scale_);
}

void CObject::AdvanceTimeline(double scaled_step) {
    if (scaled_step > 0) RunTimeline(*this, scaled_step);
}

void CObject::SetUserValue(int32_t index, int32_t value) {
    if (index < 0 || index >= kMaxUserValues) {
        WriteLogLine("%s::SetUserValue: index %d is out of range.", ClassName(), index);
        return;
    }
    // The range check above must come first: it caps this growth at 256 entries. Writing index 5
    // into an empty vector leaves zeros at 0 to 4.
    if (static_cast<size_t>(index) >= user_values_.size())
        user_values_.resize(static_cast<size_t>(index) + 1, 0);
    user_values_[static_cast<size_t>(index)] = value;
}

int32_t CObject::GetUserValue(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= user_values_.size()) return 0;
    return user_values_[static_cast<size_t>(index)];
}

std::vector<ObjectRef>& FieldObjectList() {
    static std::vector<ObjectRef> list;
    return list;
}

quenlow::field::SFieldExtend& FieldObjectEnvironment() {
    static quenlow::field::SFieldExtend environment;
    return environment;
}

ObjectRef CreateFieldObject(int32_t kind, const char* path) {
    ObjectRef object;
    if (kind == object_kind::kSprite)
        object = std::make_shared<CSpriteObj>();
    else if (kind == object_kind::kModel)
        object = std::make_shared<CModelObj>();
    else
        return nullptr;
    ObjectDescription description;
    description.kind = kind;
    object->ApplyDescription(description);
    if (!object->Load(path)) return nullptr;
    if (kind == object_kind::kModel) {
        // The mesh character keeps a time of its own, not the field's.
        const auto& map = static_cast<CModelObj&>(*object).map();
        if (map && map->model())
            map->model()->SetFlags(map->model()->flags() &
                                   static_cast<uint8_t>(~quenlow::field::CModel::kGlobalTime));
    }
    FieldObjectList().push_back(object);
    return object;
}

ObjectRef FindObjectById(int32_t id) {
    for (const ObjectRef& o : FieldObjectList())
        if (o && o->id == id) return o;
    return nullptr;
}

float WrapAngle(float value, float period) {
    // Lifts a negative value to zero or more: -400 with period 360 gains 2 * 360 and becomes 320.
    // Exactly -360 becomes 360, which fmod then turns into 0.
    if (value < 0) value += (1.0f - std::trunc(value / period)) * period;
    return std::fmod(value, period);
}

int32_t FacingFromAngle(float radians) {
    const float d = WrapAngle(radians * 57.295776f, 360.0f);
    // Adding 22.5 centres each sector on its direction. 350° gives 372.5 / 45, about 8.3, and the
    // remainder turns 8 back into direction 0.
    return float_to_i32((d + 22.5f) / 45.0f) % 8;
}

uint32_t ColorByte(float c) {
    if (c >= 1) return 255;
    if (!(c > 0)) return 0;  // NaN too
    return static_cast<uint32_t>(float_to_i32(c * 255.0f + 0.5f));
}

}  // namespace mirabek
