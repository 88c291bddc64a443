// An animated figure: a model description (model_settings.h) with its parts file,
// textures, motion groups and expressions. It plays motion groups with chaining and
// lip-sync windows, layers expressions by part number, blinks, breathes and follows
// a drag point, and draws its parts as textured quads.
//
// Parts file (JSON, named by the description's "Moc"): {"Parameters": [{"Id", "Min",
// "Max", "Default"}], "Parts": [{"Id", "Texture": index, "Rect": [x, y, width,
// height] in model units (y up, 1 unit = half the visual width at scale 1), "UV":
// [u0, v0, u1, v1], "Move": [{"Parameter", "X", "Y"}] (units per parameter unit),
// "Turn": {"Parameter", "Degrees"} (about the part's centre, per parameter unit),
// "Squash": {"Parameter"} (height × value, about the centre), "Fade": {"Parameter"}
// (opacity × value), "Swap": {"Parameter", "Above", "UV"} (other picture while the
// value is above)}]}. A hit area names a part; its rectangle is the part's quad.
// Physics and pose files are not read. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scenario/live2d/live2d_runtime.h"
#include "scenario/live2d/live2d_target.h"
#include "scenario/live2d/model_settings.h"

namespace quenlow::scenario {

struct live2d_part_t;

// Blinking of the eye parameters once no motion drives them.
struct EyeBlinkEx {
    int32_t state = 0;  // 0 first, 1 open, 2 closing, 3 closed, 4 opening
    std::vector<std::string> ids;
    std::vector<float> base_values;
    double next_blink = 0.0, state_start = 0.0, clock = 0.0;
    double interval = 4.0, closing = 0.1, closed = 0.05, opening = 0.15;
    bool enabled = false;
    void Update(ParameterStore& store, double step);
};

struct BreathEx {
    struct record_t {
        std::string id;
        float offset, peak, cycle, weight;
    };
    std::vector<record_t> records;
    std::string breath_id;
    double clock = 0.0;
    bool blending = false;
    double target_weight = 1.0, length = 1.0, progress = 0.0;
    void Update(ParameterStore& store, double step);
};

class LAppModel {
public:
    LAppModel();
    virtual ~LAppModel();
    LAppModel(const LAppModel&) = delete;
    LAppModel& operator=(const LAppModel&) = delete;

    // Reads the description and its files and joins the live models; false when the
    // description does not parse (the model then stays out of the list).
    bool LoadModel(const std::string& path, bool premultiplied);
    bool DuplicateModel(LAppModel& source);

    void PreloadMotionGroup(const std::string& group);
    // Mode 1 plays the group as an overlay; 2 chains the main group in order, 3 and
    // others at random.
    void StartMotionGroup(const std::string& group, int32_t mode);
    // A handle; −1 refused; 0 when the group has no motions. Priority −1 is automatic.
    int32_t StartMotionAt(const std::string& group, int32_t index, int32_t priority);
    int32_t StartRandomMotionAt(const std::string& group, int32_t priority);
    void SetExpression(const std::string& name);

    void UpdateModel(double step);
    void DrawModel();

    virtual bool HitTest(const std::string& area, float x, float y);
    // The area's screen rectangle (client pixels); false when there is no such area.
    bool GetHitAreaRect(const std::string& area, float& left, float& top, float& right, float& bottom);
    std::string GetMotionMemo(const std::string& group) const;
    // True while a motion of a named group plays.
    bool PlaysNamedMotion() const { return !main_group.empty() || !overlay_group.empty(); }
    // Where the figure looks: −1..1 each way, smoothed by the update.
    void SetDragging(float x, float y) {
        drag_target_x = x;
        drag_target_y = y;
    }
    // A client point in the figure's view coordinates (−1..1 over the visual area).
    static void ScreenToView(float x, float y, float& vx, float& vy);
    ParameterStore& Parameters() { return parameters_; }
    const ModelSettingJsonEx* Settings() const { return settings_.get(); }
    const MotionManager& Motions() const { return motion_manager_; }

    // ---- state (read and set by the scene) ----------------------------------------------
    std::string home_folder, model_path;
    bool premultiplied = false, debug_log = false;
    bool initialized = false, updating = false, released = false;
    std::string main_group, overlay_group;
    int32_t mode = 2, index = 0, priority = 0;
    bool finished = false;
    double motion_time = 0.0, model_time = 0.0, delay_end = 0.0;
    double speed = 1.0, drag_weight = 1.0, breath_weight = 1.0;
    bool lip_sync = false;
    float lip_value = 0.0f;
    std::string lip_voice;  // the voice whose level drives the lip value
    std::vector<std::string> lip_ids;
    std::vector<float> lip_weights, lip_timers;
    std::unique_ptr<EyeBlinkEx> eye_blink;
    BreathEx breath;
    float pivot_x = 0, pivot_y = 0, position_x = 0, position_y = 0, scale_x = 1, scale_y = 1, rotation = 0;
    float opacity = 1.0f;
    live2d_target_t own_target;  // the figure's own offscreen target (drawing mode 1)
    float drag_x = 0, drag_y = 0, drag_target_x = 0, drag_target_y = 0;

protected:
    std::unique_ptr<ModelSettingJsonEx> settings_;
    ParameterStore parameters_;
    MotionManager motion_manager_;
    std::map<std::string, std::shared_ptr<Motion>> motions_, expressions_;
    std::map<std::string, int32_t> part_numbers_;
    std::map<int32_t, MotionManager> expression_managers_;
    std::map<int32_t, std::string> expression_names_;
    std::vector<std::unique_ptr<live2d_part_t>> parts_;
    std::vector<uint32_t> texture_ids_;
    std::vector<std::string> blink_ids_;
    float layout_scale_ = 1.0f, layout_x_ = 0.0f, layout_y_ = 0.0f;
    std::string last_group_;
    bool started_before_ = false;

    std::shared_ptr<Motion> LoadMotionFile(const std::string& group, int32_t i);
    void ReadParts(const std::string& bytes);
    // A part's quad corners in client pixels (top-left, top-right, bottom-left,
    // bottom-right) and its alpha from `base_alpha`; false when the part is hidden.
    bool PartCorners(const live2d_part_t& part, float xy[4][2], float& alpha, float base_alpha) const;
    void ModelToScreen(float mx, float my, float& sx, float& sy) const;
    // The parts as textured quads, each at `base_alpha` × its own fade.
    void DrawParts(float base_alpha);
};

// Reads a data file whole (loose or archived); empty when it cannot be read.
std::string ReadLive2DFile(const std::string& path);

}  // namespace quenlow::scenario
