/*
 * Turns a field object's position, rotation, scale and colour into a visible character, either a
 * sprite that shows one of a few views or a mesh that is really rotated. PlayMotion records the
 * wanted motion and calls Update with a negative step; Update switches when the wanted and current
 * motions differ, then advances the animation and copies the placement over. For sprites it also
 * derives the view from the facing relative to the camera, with the last angle as memory. Load has
 * to succeed first, since Update returns early without a sprite or map.
 */
#include "field/character_object.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "field/field_extend.h"
#include "field/field_map.h"
#include "field/field_settings.h"
#include "field/model.h"
#include "field/xfile_extend.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite.h"
#include "olib/checked_format.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "olib/log.h"

namespace mirabek {

namespace character_object_local {

constexpr float kDegrees = 57.295776f;
constexpr float kTurn = 2 * platform::d3d::kPi;
constexpr size_t kMaxMotionName = 31;

int SpriteEventIgnored(ISprite*, double, uintptr_t) {
    return 1;
}
int SpriteLabelIgnored(ISprite*, uint8_t, uintptr_t) {
    return 1;
}

// Sets the texture reduction for a load and puts it back to 1 afterwards.
struct ReductionScope {
    explicit ReductionScope(uint32_t divisor) { texture_reduction = divisor; }
    ~ReductionScope() { texture_reduction = 1; }
    ReductionScope(const ReductionScope&) = delete;
    ReductionScope& operator=(const ReductionScope&) = delete;
};

// The scaled step of a character's update: a negative step counts as none.
double ScaledStep(double step, double time_scale) {
    return step < 0 ? 0 : step * time_scale;
}

std::string CutMotionName(std::string name) {
    if (name.size() > kMaxMotionName) name.resize(kMaxMotionName);
    return name;
}

}  // namespace character_object_local

// ---- views ------------------------------------------------------------------------------------------

float SnapViewAngle(float r, float last) {
    // Near a border between views the side held last time wins, so a facing that trembles there
    // does not flip the view. With r at 220 degrees, a last angle of 200 gives 224 and one of 250
    // gives 226. The caller passes the result back as last, and 224 still lies within 45 to 224,
    // so the side is kept. The four-degree gaps between bands, such as 21 to 24 or 66 to 69,
    // return r unchanged.
    const int32_t d = float_to_i32(r * character_object_local::kDegrees);
    const int32_t l = float_to_i32(last * character_object_local::kDegrees);
    auto in = [d](int32_t low, int32_t high) { return d >= low && d <= high; };
    int32_t snapped;
    if (d < 21 || d > 339)
        snapped = l < 180 ? 1 : 359;
    else if (in(70, 110))
        snapped = 91;
    else if (in(160, 200))
        snapped = l < 180 ? 179 : 181;
    else if (in(250, 290))
        snapped = 269;
    else if (in(25, 65))
        snapped = l >= 45 && l <= 224 ? 46 : 44;
    else if (in(115, 155))
        snapped = l >= 135 && l <= 314 ? 136 : 134;
    else if (in(205, 245))
        snapped = l >= 45 && l <= 224 ? 224 : 226;
    else if (in(295, 335))
        snapped = l >= 135 && l <= 314 ? 314 : 316;
    else
        return r;
    return static_cast<float>(snapped) / character_object_local::kDegrees;
}

// Positive counts above 1 reuse views by mirroring them for the left half of the circle; negative
// counts pick a separate view and never mirror. At 91 degrees, count 4 gives view 1 mirrored (91 /
// 90 is 1, and 91 is below 180), while count -4 gives view 7 unmirrored. Unknown counts fall back
// to view 0.
sprite_view_t ViewForAngle(int32_t direction_count, float snapped) {
    const float d = WrapAngle(snapped * character_object_local::kDegrees, 360.0f);
    const int32_t q90 = float_to_i32(d / 90.0f);
    const int32_t q180 = float_to_i32(d / 180.0f);
    const int32_t k = float_to_i32((d + 22.5f) / 45.0f);
    const bool left = d < 180.0f;
    switch (direction_count) {
        case 1:
            return {1, false};
        case 2:
            return {1, left};
        case 4:
            return {q90 == 1 || q90 == 2 ? 1 : 3, left};
        case 8: {
            static constexpr int32_t kViews[8] = {4, 3, 2, 1, 0, 1, 2, 3};  // k 8 is k 0
            // Views 4 and 0, at k 0 and 4, have no mirrored twin, so only k 1 to 3 mirror: 134
            // degrees gives k 3 and view 1 mirrored, 359 gives k 8, masked to 0, and view 4.
            return {kViews[k & 7], k >= 1 && k <= 3};
        }
        case -1:
            return {0, false};
        case -2:
            return {q180 == 1 ? 7 : 1, false};
        case -4: {
            static constexpr int32_t kViews[4] = {5, 7, 1, 3};
            return {kViews[q90 & 3], false};
        }
        case -8: {
            static constexpr int32_t kViews[8] = {4, 5, 6, 7, 0, 1, 2, 3};
            return {kViews[k & 7], false};
        }
        default:
            return {0, false};
    }
}

// ---- the sprite character ---------------------------------------------------------------------------

CSpriteObj::~CSpriteObj() {
    CSpriteObj::Release();
}

void CSpriteObj::Release() {
    sprite_.reset();
}

bool CSpriteObj::Load(const char* path) {
    Release();
    {
        quenlow::field::field_settings_t settings = quenlow::field::FieldSettings();
        character_object_local::ReductionScope reduction(quenlow::field::CharReduceDivisor(settings));
        sprite_ = ISprite::CreateFromFile(path, 1);
    }
    if (!sprite_) return false;
    sprite_->pixels_per_unit = kPixelsPerUnit;
    sprite_->suspended = 1;  // advanced here, not by the frame's sprite pass
    return true;
}

void CSpriteObj::PlayMotion(const char* name, bool loop, double start) {
    requested_motion_ = name ? name : "";
    play_flags_ = sprite_flag::kVisible | sprite_flag::kPlaying | (loop ? sprite_flag::kLooping : 0);
    // A negative step asks Update for a switch without passing time: a start of 1.5 becomes a =
    // 1.5 and s = 0. While kUpdate is clear, Update returns at once and the request waits in
    // requested_motion_.
    Update(-start);
}

double CSpriteObj::GetMotionLength(const char* name) {
    if (!sprite_) return 0;
    const SpriteAnimation* a = name ? sprite_->FindAnimationRecord(name)
                                    : sprite_->FindAnimationRecord(sprite_->animation_name.c_str());
    return a ? a->total_ms * 0.001 : 0;
}

void CSpriteObj::Update(double step) {
    namespace local = character_object_local;
    if (!(flags & object_flag::kUpdate) || !sprite_) return;
    const double a = std::fabs(step);
    const double s = local::ScaledStep(step, time_scale_);
    AdvanceTimeline(s);
    if (!sprite_) return;  // a timeline key may have released it

    // The view depends on the facing relative to the camera, so it can change when either turns. A
    // yaw of 2.0 seen from an azimuth of 0.5 leaves r at 1.5, about 86 degrees, which snaps to 91;
    // with a direction count of 4 the request "walk_%d" becomes "walk_1", mirrored.
    const float azimuth = FieldObjectEnvironment().camera.yaw;
    const float r =
        WrapAngle(WrapAngle(GetYaw(), local::kTurn) - WrapAngle(azimuth, local::kTurn), local::kTurn);
    std::string motion;
    size_t cut = 0;
    bool mirror;
    const size_t n = requested_motion_.size();
    // A percent sign as the second-last character asks for a view number; other names keep a
    // single picture, mirrored for the left half of the circle, and store the angle unsnapped.
    if (n >= 2 && requested_motion_[n - 2] == '%') {
        last_view_angle_ = SnapViewAngle(r, last_view_angle_);
        const sprite_view_t view = ViewForAngle(description_.direction_count, last_view_angle_);
        mirror = view.mirror;
        // The requested name comes from a script: only one integer conversion is taken.
        if (!quenlow::checked_format(motion, requested_motion_.c_str(), "d", view.view)) motion.clear();
        motion = local::CutMotionName(std::move(motion));
        cut = 2;
    } else {
        last_view_angle_ = r;
        mirror = WrapAngle(r * local::kDegrees, 360.0f) < 180.0f;
        motion = local::CutMotionName(requested_motion_);
    }

    if (!requested_motion_.empty() && !motion.empty() &&
        (current_motion_.empty() || strcasecmp(current_motion_.c_str(), motion.c_str()) != 0)) {
        // The last two characters are left out so that a mere change of view counts as the same
        // motion: "walk_1" to "walk_3" compares only "walk", and the new view carries on from
        // total_time instead of starting again.
        const size_t compare = motion.size() > cut ? motion.size() - cut : 0;
        const bool same_motion =
            !current_motion_.empty() && strncasecmp(current_motion_.c_str(), motion.c_str(), compare) == 0;
        const double start = same_motion ? sprite_->total_time : a;
        sprite_->SetAnimation(motion.c_str(), play_flags_, start);
        current_motion_ = motion;
    }

    sprite_->end_callback = &local::SpriteEventIgnored;
    sprite_->end_user = reinterpret_cast<uintptr_t>(this);
    sprite_->label_callback = &local::SpriteLabelIgnored;
    sprite_->label_user = reinterpret_cast<uintptr_t>(this);
    if (mirror)
        sprite_->flags |= sprite_flag::kMirrorX;
    else
        sprite_->flags &= ~sprite_flag::kMirrorX;
    // The sprite is held across its own advance, which may run callbacks.
    const std::shared_ptr<ISprite> sprite = sprite_;
    sprite->Advance(s);

    const float size = description_.size;
    sprite->x = position_.x + offset_.x;
    sprite->y = position_.y + offset_.y + description_.height_offset;
    sprite->z = position_.z + offset_.z;
    sprite->scale_x = scale_.x * size;
    sprite->scale_y = scale_.y * size;
    // The bytes are packed as alpha, red, green, blue: 64, 255, 128 and 0 give 0x40FF8000.
    sprite->colour = ColorByte(color_[3]) << 24 | ColorByte(color_[0]) << 16 | ColorByte(color_[1]) << 8 |
                     ColorByte(color_[2]);
    sprite->angle = rotation_.z;
}

// Load sets suspended to 1, so a sprite left that way is drawn only when owner_driven is true. An
// alpha byte of 255 follows the mode as given; anything lower draws nothing in mode 0 and makes up
// for it by drawing both 0 and 1 when mode 1 comes.
void CSpriteObj::DrawInPass(int32_t mode, bool owner_driven) {
    if (!(flags & object_flag::kDraw) || !sprite_) return;
    if ((sprite_->suspended != 0) != owner_driven) return;
    if ((sprite_->colour >> 24) == 255) {
        sprite_->DrawInWorld(mode);
    } else if (mode == 1) {
        sprite_->DrawInWorld(0);
        sprite_->DrawInWorld(1);
    } else if (mode != 0) {
        sprite_->DrawInWorld(mode);
    }
}

// ---- the mesh character -------------------------------------------------------------------------------

CModelObj::CModelObj() = default;
CModelObj::~CModelObj() {
    CModelObj::Release();
}

void CModelObj::Release() {
    map_.reset();
}

bool CModelObj::Load(const char* path) {
    Release();
    // Release has already run, so a refused name or a failed load leaves the object with no model;
    // map_ is set only at the end, once a model exists.
    if (!path || !quenlow::field::IsSafeDataName(path, "CModelObj mesh")) return false;
    auto map = std::make_shared<quenlow::field::CFieldMap>();
    std::shared_ptr<quenlow::field::CModel> model;
    {
        character_object_local::ReductionScope reduction(
            quenlow::field::FieldReduceDivisor(quenlow::field::FieldSettings()));
        const std::string resolved = GetDataPathA(g_data_file_table, 21, path);
        const std::unique_ptr<quenlow::field::CXFileExtend> extension =
            quenlow::field::LoadMaterialExtension(resolved.c_str());
        model = map->Load(resolved.c_str(), extension.get(), nullptr, nullptr, true);
    }
    if (!model) return false;
    // The object advances its model itself.
    model->SetFlags(model->flags() & static_cast<uint8_t>(~quenlow::field::CModel::kAnimated));
    map_ = std::move(map);
    return true;
}

void CModelObj::PlayMotion(const char* name, bool loop, double start) {
    requested_motion_ = name ? name : "";
    if (map_ && map_->model() && map_->model()->mesh()) {
        D3DObject* mesh = map_->model()->mesh();
        mesh->flags &= ~0xF0000000u;
        if (!loop) mesh->flags |= D3DObject::kHoldAtEnd;
    }
    Update(-start);
}

double CModelObj::GetMotionLength(const char* name) {
    D3DObject* mesh = map_ && map_->model() ? map_->model()->mesh() : nullptr;
    if (!mesh) return 0;
    const int32_t n = name ? mesh->FindAnimation(name) : mesh->current_animation;
    return n < 0 ? 0 : mesh->GetAnimationLength(n);
}

void CModelObj::Update(double step) {
    if (!(flags & object_flag::kUpdate) || !map_) return;
    const double a = std::fabs(step);
    const double s = character_object_local::ScaledStep(step, time_scale_);
    AdvanceTimeline(s);
    // A timeline key may have released the map: keep it for this update.
    const std::shared_ptr<quenlow::field::CFieldMap> map = map_;
    if (!map || !map->model()) return;
    quenlow::field::CModel& model = *map->model();
    D3DObject* mesh = model.mesh();

    // The first motion has nothing to blend from and starts with 0; later ones use 0.2. Names are
    // compared with case here, unlike in the sprite character. Without a controller the request
    // stays pending.
    if (mesh && mesh->controller && !requested_motion_.empty() && current_motion_ != requested_motion_) {
        PlayMeshAnimation(*map, requested_motion_.c_str(), current_motion_.empty() ? 0.0 : 0.2);
        // After PlayMotion with a start of 1.5, a is 1.5 and moves the new animation to its start,
        // while s is 0 and the closing AdvanceModel adds no time.
        if (a > 0) quenlow::field::AdvanceModel(model, a, nullptr);
        // Recorded even when PlayMeshAnimation failed, so an unknown name is logged once and not
        // on every update.
        current_motion_ = requested_motion_;
    }
    if (mesh) mesh->event_callback = [](D3DObject*, const std::string&, const MeshEvent*, uint32_t) {};

    namespace d3d = platform::d3d;
    const float size = description_.size;
    d3d::Matrix scaling, rotation, placement;
    d3d::MatrixScaling(&scaling, size * scale_.x, size * scale_.y, size * scale_.z);
    d3d::MatrixRotationYawPitchRoll(&rotation, rotation_.y, rotation_.x, rotation_.z);
    d3d::Quaternion q;
    d3d::QuaternionRotationMatrix(&q, rotation);
    const Vector3 translation{position_.x + offset_.x, position_.y + offset_.y + description_.height_offset,
                              position_.z + offset_.z};
    d3d::MatrixTransformation(&placement, nullptr, nullptr, nullptr, &pivot_, &q, &translation);
    // The product scales first, then turns about pivot_, then translates, so pivot_ is measured in
    // scaled units; swapping the factors would scale the position as well.
    model.SetMatrix(scaling * placement);
    if (mesh) mesh->SetFrameAlpha(mesh->root_frame(), static_cast<int32_t>(ColorByte(color_[3])));
    quenlow::field::AdvanceModel(model, s, nullptr);
}

void PlayMeshAnimation(quenlow::field::CFieldMap& map, const char* name, double blend) {
    D3DObject* mesh = map.model() ? map.model()->mesh() : nullptr;
    if (!mesh) return;
    // A null or unknown name never reaches SetAnimation; it becomes E_FAIL and is logged the same
    // way as a failed switch.
    const int32_t n = name ? mesh->FindAnimation(name) : -1;
    const HRESULT result = n < 0 ? E_FAIL : mesh->SetAnimation(n, blend);
    if (platform::d3d::Failed(result))
        WriteLogLine("D3DObject::SetAnimation: %s \"%s:%s\"", HResultText(static_cast<uint32_t>(result)),
                     mesh->name.empty() ? "(no name)" : mesh->name.c_str(), name ? name : "(NULL)");
}

}  // namespace mirabek
