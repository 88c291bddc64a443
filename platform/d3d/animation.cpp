/*
 * Turns keyed samples into matrices in two layers: the set finds the keys around a tick and
 * interpolates, and the controller blends what the sets return. The two meet by name, since an
 * output takes part in a track only if the track's set has a channel of the same name. Controller
 * calls change only track settings, lists or the clock; matrices are written nowhere but inside
 * AdvanceTime. A call that returns kInvalidCall does so before changing anything.
 */
#include "platform/d3d/animation.h"

#include <algorithm>
#include <cmath>

namespace platform::d3d {

namespace {

// At most this many loops of a set are searched for callback keys in one step.
constexpr int kMaxCallbackLoops = 64;

// Binary search, so keys must be in ascending tick order. With keys at 0, 10 and 20, tick 10 gives
// index 1 and tick -1 gives 0. Among keys of equal tick the last one wins. An empty list also
// gives 0, so callers test for that before indexing.
template <typename T>
size_t KeyBefore(const std::vector<AnimationKey<T>>& keys, double tick) {
    // The last key at or before the tick (0 when the tick is before every key).
    auto it = std::upper_bound(keys.begin(), keys.end(), tick,
                               [](double t, const AnimationKey<T>& k) { return t < k.tick; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

float Fraction(double a, double b, double tick) {
    // Keeps two keys on the same tick from dividing by zero. Otherwise ticks 10 and 20 sampled at
    // 15 give 0.5.
    if (b <= a) return 0.0f;
    return static_cast<float>(std::clamp((tick - a) / (b - a), 0.0, 1.0));
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 SampleVector(const std::vector<AnimationKey<Vector3>>& keys, double tick, const Vector3& none) {
    if (keys.empty()) return none;
    const size_t i = KeyBefore(keys, tick);
    // Holds the end values instead of extrapolating: the last key has no successor, and a tick
    // before the first key still yields index 0. An exact hit also returns its key without
    // interpolation.
    if (i + 1 >= keys.size() || tick <= keys[i].tick) return keys[i].value;
    return Lerp(keys[i].value, keys[i + 1].value, Fraction(keys[i].tick, keys[i + 1].tick, tick));
}

Quaternion SampleRotation(const std::vector<AnimationKey<Quaternion>>& keys, double tick) {
    if (keys.empty()) return Quaternion{};
    const size_t i = KeyBefore(keys, tick);
    // Same end rules as SampleVector; between keys the rotation is interpolated spherically, not
    // component by component.
    if (i + 1 >= keys.size() || tick <= keys[i].tick) return keys[i].value;
    Quaternion q;
    QuaternionSlerp(&q, keys[i].value, keys[i + 1].value, Fraction(keys[i].tick, keys[i + 1].tick, tick));
    return q;
}

}  // namespace

// ---- sets --------------------------------------------------------------------------------

AnimationSet::AnimationSet(std::string name, double ticks_per_second,
                           std::shared_ptr<const Channels> channels, std::vector<CallbackKey> callbacks)
    : name_(std::move(name)),
      ticks_per_second_(ticks_per_second > 0 ? ticks_per_second : 4800.0),
      channels_(channels ? std::move(channels) : std::make_shared<const Channels>()),
      callbacks_(std::move(callbacks)) {
    // The initialisers have already replaced a rate that is not positive with 4800 and a null
    // channel list with an empty one, so the loop and the division below need no checks.
    double last = 0;
    for (size_t i = 0; i < channels_->size(); ++i) {
        const AnimationChannel& c = (*channels_)[i];
        // Reads only the last key of each list, which is the latest one because the keys are in
        // tick order. Callback keys do not lengthen the period.
        if (!c.scale.empty()) last = std::max(last, c.scale.back().tick);
        if (!c.rotation.empty()) last = std::max(last, c.rotation.back().tick);
        if (!c.translation.empty()) last = std::max(last, c.translation.back().tick);
        // emplace keeps the existing entry, so when two channels name the same frame the first is
        // the one FindChannel returns.
        by_frame_.emplace(c.frame, static_cast<int32_t>(i));
    }
    period_ = last / ticks_per_second_;
    // Stable, so callbacks on the same tick keep the order they were given in and are fired in
    // that order.
    std::stable_sort(callbacks_.begin(), callbacks_.end(),
                     [](const CallbackKey& a, const CallbackKey& b) { return a.tick < b.tick; });
}

double AnimationSet::PeriodicPosition(double position) const {
    // A set with no keys, or with keys only at tick 0, has period 0, and fmod by zero would give
    // NaN.
    if (!(period_ > 0) || !std::isfinite(position)) return 0;
    double p = std::fmod(position, period_);
    // fmod keeps the sign of its first argument. With a period of 2, position -0.5 becomes 1.5,
    // while 2.0 wraps to 0, so the last key's exact time samples the start.
    if (p < 0) p += period_;
    return p;
}

int32_t AnimationSet::FindChannel(const std::string& frame) const {
    auto it = by_frame_.find(frame);
    return it == by_frame_.end() ? -1 : it->second;
}

void AnimationSet::Sample(uint32_t channel, double position, Vector3* scale, Quaternion* rotation,
                          Vector3* translation) const {
    // The index is not checked; it must come from FindChannel and not be -1. A list without keys
    // falls back to scale 1, translation 0 or a default Quaternion.
    const AnimationChannel& c = (*channels_)[channel];
    const double tick = position * ticks_per_second_;
    *scale = SampleVector(c.scale, tick, Vector3{1, 1, 1});
    *rotation = SampleRotation(c.rotation, tick);
    *translation = SampleVector(c.translation, tick, Vector3{});
}

// ---- controller ------------------------------------------------------------------------------

AnimationController::AnimationController(uint32_t max_outputs, uint32_t max_sets, uint32_t max_tracks,
                                         uint32_t max_events)
    : max_outputs_(max_outputs), max_sets_(max_sets), max_events_(max_events), tracks_(max_tracks) {}

// A name already registered is pointed at the new matrix, which works even when the list is full.
// The matrix is not owned: its address is kept and written on later steps, so it must stay valid
// or be replaced under the same name.
Result AnimationController::RegisterOutput(const std::string& name, Matrix* matrix) {
    if (!matrix) return kInvalidCall;
    for (Output& o : outputs_) {
        if (o.name == name) {
            o.matrix = matrix;
            return kOk;
        }
    }
    if (outputs_.size() >= max_outputs_) return kInvalidCall;
    outputs_.push_back({name, matrix});
    return kOk;
}

Result AnimationController::RegisterAnimationSet(std::shared_ptr<AnimationSet> set) {
    if (!set || sets_.size() >= max_sets_) return kInvalidCall;
    for (const auto& s : sets_)
        if (s == set) return kInvalidCall;
    sets_.push_back(std::move(set));
    return kOk;
}

Result AnimationController::UnregisterAnimationSet(const AnimationSet* set) {
    for (auto it = sets_.begin(); it != sets_.end(); ++it) {
        if (it->get() != set) continue;
        // Tracks hold their own references, so they are emptied too; otherwise the set would go on
        // playing. Their weight, speed and position stay.
        for (Track& t : tracks_)
            if (t.set.get() == set) t.set.reset();
        sets_.erase(it);
        return kOk;
    }
    return kInvalidCall;
}

std::shared_ptr<AnimationSet> AnimationController::GetAnimationSet(uint32_t index) const {
    return index < sets_.size() ? sets_[index] : nullptr;
}

// A null set empties the track. The track's settings are kept, so a new set starts at the old
// position unless that is set as well.
Result AnimationController::SetTrackAnimationSet(uint32_t track, std::shared_ptr<AnimationSet> set) {
    if (track >= tracks_.size()) return kInvalidCall;
    tracks_[track].set = std::move(set);
    return kOk;
}

std::shared_ptr<AnimationSet> AnimationController::GetTrackAnimationSet(uint32_t track) const {
    return track < tracks_.size() ? tracks_[track].set : nullptr;
}

Result AnimationController::SetTrackEnable(uint32_t track, bool enable) {
    if (track >= tracks_.size()) return kInvalidCall;
    tracks_[track].desc.enable = enable;
    return kOk;
}

Result AnimationController::SetTrackPosition(uint32_t track, double position) {
    if (track >= tracks_.size()) return kInvalidCall;
    tracks_[track].desc.position = position;
    return kOk;
}

Result AnimationController::SetTrackSpeed(uint32_t track, float speed) {
    if (track >= tracks_.size()) return kInvalidCall;
    tracks_[track].desc.speed = speed;
    return kOk;
}

Result AnimationController::SetTrackWeight(uint32_t track, float weight) {
    if (track >= tracks_.size()) return kInvalidCall;
    tracks_[track].desc.weight = weight;
    return kOk;
}

Result AnimationController::GetTrackDesc(uint32_t track, TrackDesc* out) const {
    if (track >= tracks_.size() || !out) return kInvalidCall;
    *out = tracks_[track].desc;
    return kOk;
}

Result AnimationController::KeyTrackEnable(uint32_t track, bool enable, double start_time) {
    // The limit counts pending events only; ApplyEvents erases finished ones, which frees their
    // places.
    if (track >= tracks_.size() || events_.size() >= max_events_) return kInvalidCall;
    events_.push_back({Event::Kind::Enable, track, start_time, 0, 0, enable});
    return kOk;
}

Result AnimationController::KeyTrackWeight(uint32_t track, float weight, double start_time, double duration) {
    if (track >= tracks_.size() || events_.size() >= max_events_) return kInvalidCall;
    // A negative duration becomes 0, which makes the weight jump at the start time.
    events_.push_back({Event::Kind::Weight, track, start_time, std::max(0.0, duration), weight, false});
    return kOk;
}

Result AnimationController::UnkeyAllTrackEvents(uint32_t track) {
    if (track >= tracks_.size()) return kInvalidCall;
    std::erase_if(events_, [track](const Event& e) { return e.track == track; });
    return kOk;
}

void AnimationController::ResetTime() {
    // Track positions and pending events are untouched; event start times are compared with the
    // restarted clock.
    time_ = 0;
}

// Runs through events in the order they were keyed, so when two due events set the same value of a
// track, the later keyed one has the last word.
void AnimationController::ApplyEvents() {
    for (auto it = events_.begin(); it != events_.end();) {
        Event& e = *it;
        if (time_ < e.start) {
            ++it;
            continue;
        }
        TrackDesc& d = tracks_[e.track].desc;
        bool done = true;
        if (e.kind == Event::Kind::Enable) {
            d.enable = e.enable;
        } else {
            float& value = d.weight;
            // The starting weight is taken when the event first comes due, not when it was keyed,
            // so the change begins from whatever the weight is by then.
            if (!e.started) {
                e.started = true;
                e.from = value;
            }
            // Going from weight 1 to 0, starting at 2 with duration 4, time 3 gives t = 0.25 and
            // weight 0.75. A step past the end is clamped to 1, so the weight lands on the target
            // before the event is removed.
            const double t = e.duration > 0 ? std::min(1.0, (time_ - e.start) / e.duration) : 1.0;
            value = e.from + (e.target - e.from) * static_cast<float>(t);
            done = t >= 1.0;
        }
        it = done ? events_.erase(it) : it + 1;
    }
}

void AnimationController::WriteOutputs() {
    for (const Output& o : outputs_) {
        float total = 0;
        Vector3 scale{}, translation{};
        Quaternion rotation;
        for (const Track& t : tracks_) {
            if (!t.desc.enable || !t.set || !(t.desc.weight > 0)) continue;
            const int32_t c = t.set->FindChannel(o.name);
            if (c < 0) continue;
            Vector3 s, tr;
            Quaternion q;
            t.set->Sample(static_cast<uint32_t>(c), t.set->PeriodicPosition(t.desc.position), &s, &q, &tr);
            const float w = t.desc.weight;
            total += w;
            // Weights 1, 1 and 2 give shares 1, 1/2 and 1/2, which leaves the tracks with 1/4, 1/4
            // and 1/2 of the result. Weights therefore need not add up to 1.
            const float share = w / total;  // running blend: the first track sets, later ones mix in
            scale = Vector3{scale.x + (s.x - scale.x) * share, scale.y + (s.y - scale.y) * share,
                            scale.z + (s.z - scale.z) * share};
            translation = Vector3{translation.x + (tr.x - translation.x) * share,
                                  translation.y + (tr.y - translation.y) * share,
                                  translation.z + (tr.z - translation.z) * share};
            if (total == w)
                rotation = q;
            else
                QuaternionSlerp(&rotation, rotation, q, share);
        }
        if (!(total > 0)) continue;
        Matrix s, r, tr;
        MatrixScaling(&s, scale.x, scale.y, scale.z);
        // The rotation matrix formula expects a unit quaternion, and neither keys nor blending are
        // required to deliver one.
        QuaternionNormalize(&rotation, rotation);
        MatrixRotationQuaternion(&r, rotation);
        MatrixTranslation(&tr, translation.x, translation.y, translation.z);
        *o.matrix = s * r * tr;
    }
}

Result AnimationController::AdvanceTime(double step, AnimationCallbackHandler* handler) {
    if (!std::isfinite(step) || step < 0) return kInvalidCall;
    time_ += step;
    // Events come before the tracks move, so a track enabled in this step also advances by the
    // whole step.
    ApplyEvents();
    struct Fired {
        uint32_t track;
        const void* data;
    };
    std::vector<Fired> fired;
    for (uint32_t i = 0; i < tracks_.size(); ++i) {
        Track& t = tracks_[i];
        if (!t.desc.enable) continue;
        const double from = t.desc.position;
        const double to = from + step * t.desc.speed;
        t.desc.position = to;
        // Standing still or playing backwards fires no callbacks, though the position still moves.
        if (!t.set || t.set->callbacks().empty() || !(to > from)) continue;
        const double period = t.set->period();
        const double tps = t.set->ticks_per_second();
        // Keys at positions in [from, to), over each pass of the set.
        double base = period > 0 ? std::floor(from / period) * period : 0;
        // With a period of 2, moving from 3.5 to 4.5 starts at base 2. A key at 0.25 s gives 2.25,
        // which is outside, then 4.25, which fires. A key exactly at the end is left for the next
        // step, which begins there.
        for (int loop = 0; loop < kMaxCallbackLoops && base < to; ++loop) {
            for (const CallbackKey& k : t.set->callbacks()) {
                const double at = base + k.tick / tps;
                if (at >= from && at < to) fired.push_back({i, k.data});
            }
            // Without a period the base would never grow, so the callbacks are tried for one pass
            // only.
            if (!(period > 0)) break;
            base += period;
        }
    }
    WriteOutputs();
    // Called last, from the collected list, so handlers see the new matrices and can change tracks
    // without disturbing the loop above. The order is track by track, not by time across tracks.
    if (handler) {
        for (const Fired& f : fired) handler->HandleCallback(f.track, f.data);
    }
    return kOk;
}

std::shared_ptr<AnimationController> AnimationController::Clone() const {
    auto c = std::make_shared<AnimationController>(max_outputs_, max_sets_,
                                                   static_cast<uint32_t>(tracks_.size()), max_events_);
    // Copies pointers, so both controllers play the same set objects while their track positions
    // and clocks run apart.
    c->sets_ = sets_;
    c->tracks_ = tracks_;
    c->time_ = time_;
    return c;
}

}  // namespace platform::d3d
