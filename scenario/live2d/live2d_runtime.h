// The runtime under the animated figures: the parameter store every model draws
// from, motions (curves of parameter values over time, read from JSON) and the
// motion manager that plays them with priorities and fades, the figures' textures,
// the list of live models with its deferred release, the shared clock and the
// offscreen size.
//
// Motion file (JSON): {"Duration": seconds (negative: endless), "Loop": bool,
// "FadeInTime", "FadeOutTime": seconds, "Curves": [{"Id": parameter, "Blend":
// "Overwrite" | "Add" | "Multiply", "Points": [[time, value], ...]}]}; values between
// points are linear, a curve with one point holds it. An expression file has the same
// form with an endless duration. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/d3d_texture.h"

namespace quenlow::scenario {

// ---- parameters --------------------------------------------------------------------------------
class ParameterStore {
public:
    // Adds a parameter (or redefines it); its value starts at the default.
    void Define(const std::string& id, float minimum, float maximum, float fallback);
    bool Has(const std::string& id) const { return index_.count(id) != 0; }
    float Get(const std::string& id) const;
    // value × weight + old × (1 − weight), kept inside the parameter's range.
    void Set(const std::string& id, float value, float weight = 1.0f);
    void Add(const std::string& id, float value, float weight = 1.0f);
    void Multiply(const std::string& id, float value, float weight = 1.0f);
    // The base state: Save keeps the values, Load brings them back.
    void Save() { saved_ = values_; }
    void Load() {
        if (saved_.size() == values_.size()) values_ = saved_;
    }

private:
    struct range_t {
        float minimum, maximum;
    };
    std::map<std::string, size_t> index_;
    std::vector<float> values_, saved_;
    std::vector<range_t> ranges_;
    float* Slot(const std::string& id, range_t** range);
};

// ---- motions ---------------------------------------------------------------------------------------
struct motion_curve_t {
    std::string id;
    int32_t blend = 0;  // 0 overwrite, 1 add, 2 multiply
    std::vector<std::pair<float, float>> points;
    float ValueAt(float t) const;
};

class Motion {
public:
    // Null when the bytes are not a motion.
    static std::shared_ptr<Motion> Read(std::string_view bytes);
    double duration = -1.0;  // negative: endless
    bool loop = false;
    double fade_in = 0.0, fade_out = 0.0;
    std::vector<motion_curve_t> curves;
    // Parameters the motion leaves to the blink and the lip sync.
    std::vector<std::string> effect_ids;
    // Applies the curves at `time` seconds with `weight`.
    void Apply(ParameterStore& store, double time, float weight) const;
};

// Motions playing on one model: starting one fades the others out; the one started
// with the highest priority is the current one.
class MotionManager {
public:
    // Asks to reserve a priority: refused when a motion of that priority or higher runs
    // or is reserved.
    bool ReserveMotion(int32_t priority);
    // Starts a motion; a handle above 0.
    int32_t StartMotionPriority(std::shared_ptr<Motion> motion, int32_t priority,
                                double fade_out_others = -1.0);
    // Applies every playing motion; true when one applied. Ended ones are dropped.
    bool UpdateMotion(ParameterStore& store, double step);
    bool IsFinished() const { return entries_.empty(); }
    void StopAllMotions();
    int32_t CurrentPriority() const { return current_priority_; }
    int32_t ReservePriority() const { return reserve_priority_; }
    // Gives the playing motions a fade-out time (the hand-over to a new motion).
    void SetFadeOutOfPlaying(double seconds);

private:
    struct entry_t {
        std::shared_ptr<Motion> motion;
        double time = 0.0;
        double fade_out = -1.0;     // seconds of the fade-out (negative: the motion's own)
        double fade_out_at = -1.0;  // time the fade-out started (negative: none)
        int32_t handle = 0;
    };
    std::vector<entry_t> entries_;
    int32_t current_priority_ = 0, reserve_priority_ = 0, next_handle_ = 1;
};

// ---- textures ---------------------------------------------------------------------------------------
struct live2d_texture_t {
    uint32_t id = 0;
    uint32_t width = 0, height = 0;
    std::string path;
    TextureRef texture;
};
// Loads a texture for a figure; an already loaded path shares its texture and makes a
// record of its own. While mip maps are on it gets `mip_levels` levels (0: a full
// chain), else one. Null (logged) when the file does not load.
const live2d_texture_t* LoadLive2DTexture(const char* path, bool premultiply, uint32_t mip_levels);
void ReleaseLive2DTexture(uint32_t id);
void ReleaseAllLive2DTextures();
const std::vector<live2d_texture_t>& Live2DTextures();
// One pixel (ARGB) with its colour channels multiplied by its alpha: c × (a + 1) / 256.
uint32_t PremultiplyPixel(uint32_t argb);

// ---- the view ----------------------------------------------------------------------------------------
// The scene's screen as the figures see it (client pixels): the visual area, the
// client size and the layout scale. The scene's layers keep it current.
struct live2d_view_t {
    int32_t left = 0, top = 0, right = 1280, bottom = 720;
    int32_t client_width = 1280, client_height = 720;
    double scale = 1.0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};
inline live2d_view_t live2d_view;

// The smallest of 2048, 4096, 8192 … at least the larger client dimension; kept once
// computed (`ResetOffscreenSize` forgets it). A target that had to fall back to a
// smaller side keeps that side instead (`KeepOffscreenSize`), so that it is not made
// again at every drawing.
uint32_t GetOffscreenSize();
void KeepOffscreenSize(uint32_t side);
void ResetOffscreenSize();

// ---- models ---------------------------------------------------------------------------------------
class LAppModel;
struct live2d_clock_t {
    double accumulated = 0.0;
    double time_scale = 1.0;
    double model_step = 0.0;
};
live2d_clock_t& Live2DClock();
// The live models in load order.
std::vector<LAppModel*>& LiveModels();
// Steps every live model once 2 ms have gathered on the clock.
void UpdateAllModels(double step);
// Marks every model released; each is destroyed at the second scene drawing after.
void ReleaseAllModels();
// The same for one model (its layer went).
void ReleaseModel(LAppModel* model);
// One scene drawing's pass over the release list.
void FlushReleasedModels(bool all = false);

// The output level 0..32767 of the voice playing under a name (0 when none);
// installed by the scene's voices.
inline int32_t (*voice_output_level)(const std::string& voice) = nullptr;

}  // namespace quenlow::scenario
