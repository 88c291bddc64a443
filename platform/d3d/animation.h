// Keyframed animation of frame matrices and the controller that plays it.
//
// An `AnimationSet` holds, per animated frame (a channel), keys of scale,
// rotation and translation in ticks, plus callback keys. Its key data is shared:
// rebuilding a set with other callback keys reuses the same data. Sets loop.
//
// The `AnimationController` writes the registered output matrices (the frames'
// own matrices) from the sets on its tracks. Each track has a set, a position in
// seconds, a speed, a weight and an enable switch; timed events change a track's
// enable, speed or weight (linearly over a duration) at a global time.
// `AdvanceTime` moves the global time and every enabled track, applies the
// events, writes the outputs blended by weight (tracks of weight 0 and disabled
// tracks take no part; with none, the outputs keep their last values), and then
// calls the handler for every callback key the tracks passed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3d/types.h"

namespace platform::d3d {

template <typename T>
struct AnimationKey {
    double tick = 0;
    T value;
};

struct AnimationChannel {
    std::string frame;
    std::vector<AnimationKey<Vector3>> scale;
    std::vector<AnimationKey<Quaternion>> rotation;
    std::vector<AnimationKey<Vector3>> translation;
};

struct CallbackKey {
    double tick = 0;
    const void* data = nullptr;
};

class AnimationSet {
public:
    using Channels = std::vector<AnimationChannel>;
    AnimationSet(std::string name, double ticks_per_second, std::shared_ptr<const Channels> channels,
                 std::vector<CallbackKey> callbacks = {});

    const std::string& name() const { return name_; }
    double ticks_per_second() const { return ticks_per_second_; }
    // Seconds from the first tick to the last key of any channel.
    double period() const { return period_; }
    double PeriodicPosition(double position) const;
    const std::shared_ptr<const Channels>& channels() const { return channels_; }
    const std::vector<CallbackKey>& callbacks() const { return callbacks_; }
    // Channel of a frame, or -1.
    int32_t FindChannel(const std::string& frame) const;
    // Scale, rotation and translation of a channel at a periodic position in seconds.
    void Sample(uint32_t channel, double position, Vector3* scale, Quaternion* rotation,
                Vector3* translation) const;

private:
    std::string name_;
    double ticks_per_second_;
    double period_ = 0;
    std::shared_ptr<const Channels> channels_;
    std::vector<CallbackKey> callbacks_;
    std::unordered_map<std::string, int32_t> by_frame_;
};

class AnimationCallbackHandler {
public:
    virtual ~AnimationCallbackHandler() = default;
    virtual Result HandleCallback(uint32_t track, const void* data) = 0;
};

struct TrackDesc {
    float weight = 1, speed = 1;
    double position = 0;
    bool enable = false;
};

class AnimationController {
public:
    AnimationController(uint32_t max_outputs, uint32_t max_sets, uint32_t max_tracks, uint32_t max_events);
    uint32_t max_outputs() const { return max_outputs_; }
    uint32_t max_sets() const { return max_sets_; }
    uint32_t max_tracks() const { return static_cast<uint32_t>(tracks_.size()); }
    uint32_t max_events() const { return max_events_; }

    // ---- outputs and sets ------------------------------------------------------------------
    Result RegisterOutput(const std::string& name, Matrix* matrix);
    Result RegisterAnimationSet(std::shared_ptr<AnimationSet> set);
    Result UnregisterAnimationSet(const AnimationSet* set);
    uint32_t animation_set_count() const { return static_cast<uint32_t>(sets_.size()); }
    std::shared_ptr<AnimationSet> GetAnimationSet(uint32_t index) const;

    // ---- tracks --------------------------------------------------------------------------------
    Result SetTrackAnimationSet(uint32_t track, std::shared_ptr<AnimationSet> set);
    std::shared_ptr<AnimationSet> GetTrackAnimationSet(uint32_t track) const;
    Result SetTrackEnable(uint32_t track, bool enable);
    Result SetTrackPosition(uint32_t track, double position);
    Result SetTrackSpeed(uint32_t track, float speed);
    Result SetTrackWeight(uint32_t track, float weight);
    Result GetTrackDesc(uint32_t track, TrackDesc* out) const;

    // ---- events --------------------------------------------------------------------------------
    Result KeyTrackEnable(uint32_t track, bool enable, double start_time);
    Result KeyTrackWeight(uint32_t track, float weight, double start_time, double duration);
    Result UnkeyAllTrackEvents(uint32_t track);
    size_t pending_event_count() const { return events_.size(); }

    // ---- time ----------------------------------------------------------------------------------
    double GetTime() const { return time_; }
    void ResetTime();
    Result AdvanceTime(double step, AnimationCallbackHandler* handler);

    // The same sets and track states, no outputs and no events.
    std::shared_ptr<AnimationController> Clone() const;

private:
    struct Track {
        std::shared_ptr<AnimationSet> set;
        TrackDesc desc;
    };
    struct Event {
        enum class Kind : uint8_t { Enable, Weight } kind;
        uint32_t track;
        double start, duration;
        float target;
        bool enable;
        bool started = false;
        float from = 0;
    };
    struct Output {
        std::string name;
        Matrix* matrix;
    };
    void ApplyEvents();
    void WriteOutputs();

    uint32_t max_outputs_, max_sets_, max_events_;
    std::vector<Output> outputs_;
    std::vector<std::shared_ptr<AnimationSet>> sets_;
    std::vector<Track> tracks_;
    std::vector<Event> events_;
    double time_ = 0;
};

}  // namespace platform::d3d
