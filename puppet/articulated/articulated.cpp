// The player's clock: creation, animation choice, play, and the per-frame step.
#include "puppet/articulated/articulated.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "olib/float_utils.h"
#include "olib/log.h"

namespace quenlow::articulated {

namespace {

// Turns elapsed time into a frame number for one figure. Load picks a default animation that the
// next Update starts unless Play comes first; Update passes its time to Advance, which moves
// time_, wraps a loop, or stops at the end and calls end_callback. Play has to come before
// Advance, which divides by the length_ that Play sets. Changes are only marked here: a new frame
// sets frame_dirty_, and most setters mark the matrix or the geometry for drawing to rebuild.
constexpr double kSlice = 1.0 / 15.0;  // longest step while an end callback waits
constexpr const char* kCreate = "articulated::CArticulated::Create";

// NaN equals NaN here, so setting a ground height that is already unset (NaN) to NaN again counts
// as no change.
bool SameFloat(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

CArticulated::~CArticulated() = default;

std::shared_ptr<CArticulated> CArticulated::Create(const char* path) {
    if (!path || !*path) {
        WriteLogLine("%s: error: %s", kCreate, "path is null.");
        return nullptr;
    }
    const std::string canonical = shared::MakePathKey(path);
    std::unique_ptr<CArticulated> instance(new (std::nothrow) CArticulated());
    if (!instance) {
        WriteLogLine("%s: error: %s \"%s\"", kCreate, "bad alloc.", path);
        return nullptr;
    }
    if (!instance->Load(canonical)) return nullptr;  // the cache has said why
    std::shared_ptr<CArticulated> owner(instance.release());
    // Advance locks this to keep the instance alive during end_callback; a strong pointer would
    // make the instance own itself and never be freed.
    owner->self_ = owner;
    return owner;
}

bool CArticulated::Load(const std::string& canonical_path) {
    project_ = shared::GetProject(canonical_path);
    if (!project_) return false;
    for (const AnimePack& pack : project_->packs) {
        if (!pack.animations.empty()) {
            // These pointers lead into project_, which must stay held as long as they are used.
            // Without any animation Load still succeeds, and Update then does nothing.
            current_ = {&pack, &pack.animations.front()};
            restart_pending_ = true;
            break;
        }
    }
    return true;
}

// ---- animation choice ---------------------------------------------------------------

AnimationRef CArticulated::FindAnimationIn(const std::string& pack_name, const std::string& name) const {
    if (!project_) return {};
    const AnimePack* pack = shared::FindAnimePack(*project_, pack_name);
    if (!pack) return {};
    return {pack, shared::FindAnimationInPack(*pack, name)};
}

AnimationRef CArticulated::FindAnimation(const std::string& name) const {
    if (!project_) return {};
    const size_t colon = name.find(':');
    // Only the first colon splits: "a:b:c" looks for "b:c" in pack "a" and tries no other pack.
    if (colon != std::string::npos) return FindAnimationIn(name.substr(0, colon), name.substr(colon + 1));
    if (current_.pack)
        if (const Animation* a = shared::FindAnimationInPack(*current_.pack, name)) return {current_.pack, a};
    if (const AnimePack* pack = shared::FindAnimePack(*project_, name); pack && pack->animations.size() == 1)
        return {pack, &pack->animations.front()};
    for (const AnimePack& pack : project_->packs) {
        if (&pack == current_.pack) continue;
        if (const Animation* a = shared::FindAnimationInPack(pack, name)) return {&pack, a};
    }
    return {};
}

double CArticulated::AnimationLength(const AnimationRef& ref) {
    if (ref.empty()) return 0;
    const kit::Animation& a = *ref.animation->source;
    // Never 0 for a found animation: callers divide by it and take it as "found".
    if (a.fps <= 0 || a.frame_count <= 0) return DBL_MIN;
    return std::max(static_cast<double>(a.frame_count) / a.fps, DBL_MIN);
}

int32_t CArticulated::FrameAt(double time) const {
    const double fps = current_.empty() ? 0 : current_.animation->source->fps;
    // The clamp matters at both ends: 30 frames at 60 fps last 0.5 s, where 60 * 0.5 = 30 becomes
    // frame 29, and a negative time gives frame 0.
    return std::clamp(float_to_i32(fps * time), 0, last_frame_);
}

bool CArticulated::Play(const AnimationRef& ref, bool loop, double start) {
    // Even an empty ref cancels the pending default start, but it leaves a running animation as it
    // is.
    restart_pending_ = false;
    if (ref.empty()) return false;
    playing_ = true;
    current_ = ref;
    length_ = AnimationLength(ref);
    if (start >= length_) {
        if (loop) {
            // A start of 1.3 in a loop of 0.5 s begins at 0.3.
            time_ = std::fmod(start, length_);
        } else {
            time_ = length_;
            playing_ = false;
        }
    } else {
        // A negative start acts as a delay: frame 0 stays until the time passes zero.
        time_ = start;
    }
    last_frame_ = std::max(ref.animation->source->frame_count - 1, 0);
    loop_ = loop;
    frame_ = FrameAt(time_);
    BindParts(ref);
    return true;
}

// ---- the step -------------------------------------------------------------------------

void CArticulated::Update(double dt) {
    // Declared first so that it goes last: when an end callback dropped every other
    // owner, the instance is destroyed here, after its last use.
    std::shared_ptr<CArticulated> self;
    if (restart_pending_) Play(current_, true, 0);
    // Written as a negation so that a NaN step is refused too.
    if (!playing_ || !(dt > 0)) return;
    if (dt > kSlice && end_callback) {
        // A step of 0.1 s runs as 0.067 and 0.033. If the callback starts another animation, the
        // slices still left advance that one; a true from Advance drops them.
        for (double remaining = dt;;) {
            const double slice = std::min(remaining, kSlice);
            if (Advance(slice, self) || remaining < kSlice) return;
            remaining -= slice;
        }
    }
    Advance(dt, self);
}

bool CArticulated::Advance(double step, std::shared_ptr<CArticulated>& self) {
    time_ += step;
    if (time_ < length_) {
        const int32_t f = FrameAt(time_);
        if (f != frame_) {
            frame_ = f;
            frame_dirty_ = true;
        }
        return false;
    }
    if (!loop_ && !end_callback) {
        StopAtEnd();
        playing_ = false;
        return true;
    }
    double r = time_ - length_ * std::trunc(time_ / length_);
    // Rounding can leave the remainder equal to the length, which would be a time past the last
    // frame.
    if (r >= length_) r = std::nextafter(length_, -DBL_MAX);
    r = std::max(r, 0.0);
    if (loop_) {
        time_ = r;
        SyncFrame();
        return false;
    }
    // The stop is complete before the callback runs, so a Play made inside it is not undone
    // afterwards.
    StopAtEnd();
    playing_ = false;
    if (!self) self = self_.lock();
    const EndCallback callback = end_callback;  // it may replace or reset the slot
    callback(self, r);
    // A count of 1 means that only Update's own pointer is left, so the remaining slices are
    // pointless.
    return self.use_count() == 1 || !playing_;
}

void CArticulated::StopAtEnd() {
    time_ = std::max(0.0, std::nextafter(length_, -DBL_MAX));
    if (frame_ != last_frame_) {
        frame_ = last_frame_;
        frame_dirty_ = true;
    }
}

void CArticulated::SyncFrame() {
    const int32_t f = FrameAt(time_);
    if (f != frame_) {
        frame_ = f;
        frame_dirty_ = true;
    }
}

// ---- placement and colour -------------------------------------------------------------

bool CArticulated::SetWorldAnchor(const platform::d3d::Vector3& p) {
    // Set even when the point is unchanged, since an anchor equal to the initial one must still
    // switch the figure to world placement.
    world_anchored_ = true;
    const bool changed = !SameFloat(p.x, world_anchor_.x) || !SameFloat(p.y, world_anchor_.y) ||
                         !SameFloat(p.z, world_anchor_.z);
    world_anchor_ = p;
    return changed;
}

bool CArticulated::SetWorldExtent(float x, float y) {
    const bool changed = !SameFloat(x, world_extent_[0]) || !SameFloat(y, world_extent_[1]);
    world_extent_[0] = x;
    world_extent_[1] = y;
    return changed;
}

void CArticulated::SetGroundHeight(float height) {
    if (SameFloat(height, ground_height_)) return;
    ground_height_ = height;
    geometry_dirty_ = true;
}

void CArticulated::SetColor(uint32_t argb) {
    if (argb == color_) return;
    color_ = argb;
    if (!frame_dirty_) UpdateVertexColors();  // a dirty frame gets its colours when evaluated
}

void CArticulated::SetFlipX(bool flip) {
    if (flip == flip_x_) return;
    flip_x_ = flip;
    matrix_dirty_ = true;
}

}  // namespace quenlow::articulated
