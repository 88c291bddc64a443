/*
 * Loads an animated figure from a JSON model setting, moves its parameters each frame and draws
 * its parts as textured quads. LoadModel fills the parameters, parts, expressions and textures,
 * and must succeed before the figure is animated or drawn. UpdateModel starts from the pose saved
 * the frame before, picks the next motion when one has ended, saves the motion's pose and lays
 * expressions, drag, breath and lips over it. Drawing and hit areas then read those parameters
 * through PartCorners, so both follow the current pose. A loaded figure stays in the shared list
 * of live models until its destructor takes it out.
 */
#include "scenario/live2d/live2d_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "graphics/d3d_app.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "olib/file.h"
#include "olib/log.h"
#include "olib/xorshift.h"

namespace quenlow::scenario {

// A rectangle of the figure in model units. As y points up there, x and y give its lower left
// corner. An effect whose parameter name is empty is off.
struct live2d_part_t {
    // Shifts the part's centre by x and y times the parameter's value; the shifts of several moves
    // add up.
    struct move_t {
        std::string parameter;
        float x = 0, y = 0;
    };
    std::string id;
    int32_t texture = 0;
    float x = 0, y = 0, width = 0, height = 0;
    // Left, top, right and bottom in the texture. The second set takes over while the swap
    // parameter is strictly above swap_above.
    float uv[4] = {0, 0, 1, 1}, swap_uv[4] = {0, 0, 1, 1};
    std::vector<move_t> moves;
    std::string turn, squash, fade, swap;
    // The turn at a parameter value of 1: with 20 degrees, a value of -0.5 turns the part by -10.
    // Positive turns run counter-clockwise in model space.
    float turn_degrees = 0, swap_above = 0;
};

namespace live2d_model_local {

using json = nlohmann::json;

// A part follows the drag point or the breath only when its file names these parameters exactly as
// spelt here.
const char* const kAngleX = "ParamAngleX";
const char* const kAngleY = "ParamAngleY";
const char* const kAngleZ = "ParamAngleZ";
const char* const kBodyAngleX = "ParamBodyAngleX";
const char* const kBreath = "ParamBreath";
const char* const kEyeBallX = "ParamEyeBallX";
const char* const kEyeBallY = "ParamEyeBallY";

// A missing key, a value of another type and a node that is no object all give the fallback, so a
// malformed entry does not throw.
float JsonFloat(const json& node, const char* key, float fallback) {
    if (!node.is_object()) return fallback;
    auto it = node.find(key);
    return it != node.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string JsonText(const json& node, const char* key) {
    if (!node.is_object()) return {};
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Anything but an array of four leaves the caller's values as they are, and an element that is no
// number keeps its own: [0, null, 0.5, 1] read over {0, 0, 1, 1} gives {0, 0, 0.5, 1}.
void JsonQuad(const json& node, float out[4]) {
    if (!node.is_array() || node.size() != 4) return;
    for (size_t i = 0; i < 4; ++i)
        if (node[i].is_number()) out[i] = node[i].get<float>();
}

// The folder must be empty or already end in its separator, as home_folder does; only the name's
// slashes are turned.
std::string FileUnder(const std::string& folder, std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return folder + name;
}

}  // namespace live2d_model_local

using namespace live2d_model_local;

// An empty path, a failed load and an empty file all come back as an empty string, so callers
// cannot tell them apart.
std::string ReadLive2DFile(const std::string& path) {
    if (path.empty()) return {};
    uint32_t size = 0;
    local_block_t block = LoadFileToMemoryA(path.c_str(), &size, 0);
    if (!block) return {};
    return std::string(reinterpret_cast<const char*>(block.get()), size);
}

// ---- eye blink and breath -------------------------------------------------------------------

void EyeBlinkEx::Update(ParameterStore& store, double step) {
    // Runs the lids through states: 0 start, 1 open and waiting, 2 closing, 3 closed, anything
    // else opening. A call moves on by one state at most, so a long step cannot skip a phase.
    clock += step;
    // The wait is spread evenly between 0 and 2 × interval - 1 seconds: an interval of 4 gives up
    // to 7 seconds, 3.5 on average.
    auto next_time = [&] { return clock + (2.0 * interval - 1.0) * (xorshift128_next() & 0x7FFF) / 32767.0; };
    double value = 1.0;
    switch (state) {
        case 0:
            state = 1;
            next_blink = next_time();
            break;
        case 1:
            if (clock > next_blink) {
                state = 2;
                state_start = clock;
            }
            break;
        case 2:
            // Falls from 1 to 0 over the closing time: 0.05 seconds into a closing time of 0.1 the
            // lids are at 0.5.
            value = 1.0 - (clock - state_start) / closing;
            if (value <= 0.0) {
                value = 0.0;
                state = 3;
                // The closed phase is timed from this update, not from the moment the lids should
                // have met, so a late frame does not shorten it.
                state_start = clock;
            }
            break;
        case 3:
            value = 0.0;
            if (clock - state_start > closed) {
                state = 4;
                state_start = clock;
            }
            break;
        default:
            value = (clock - state_start) / opening;
            if (value >= 1.0) {
                value = 1.0;
                state = 1;
                next_blink = next_time();
            }
            break;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        // The blink scales the opening the last motion left: eyes resting at 0.8 pass through 0.4
        // at half closed and return to 0.8. An id without a stored value opens to 1.
        const double base = i < base_values.size() ? base_values[i] : 1.0;
        store.Set(ids[i], static_cast<float>(value * base), 1.0f);
    }
}

// Each record is a sine wave around its offset that repeats every `cycle` seconds. The breath
// parameter joins in only while blending, at a weight that ramps up; the others sway at all times
// at their weight times the target weight.
void BreathEx::Update(ParameterStore& store, double step) {
    clock += step;
    double blend = 0.0;
    if (blending) {
        // Progress stops at the length, so the ramp holds its final weight. With length 1,
        // progress 0.25 and target weight 0.8 the blend is 0.2. A length of 0 takes the full
        // weight at once instead of dividing by it.
        progress = std::min(progress + step, length);
        blend = length > 0.0 ? progress / length * target_weight : target_weight;
    }
    const double a = clock * 2.0 * 3.14159;
    for (const record_t& r : records) {
        const float value = r.offset + r.peak * static_cast<float>(std::sin(a / r.cycle));
        if (r.id == breath_id) {
            if (blending) store.Add(r.id, value, static_cast<float>(blend) * r.weight);
        } else {
            store.Add(r.id, value, r.weight * static_cast<float>(target_weight));
        }
    }
}

// ---- loading -------------------------------------------------------------------------------------

LAppModel::LAppModel() = default;

LAppModel::~LAppModel() {
    auto& live = LiveModels();
    // The list holds plain pointers, so the figure must leave it before its memory goes. A figure
    // that never loaded is not in it and nothing is erased.
    std::erase(live, this);
    for (uint32_t id : texture_ids_) ReleaseLive2DTexture(id);
}

// Bytes that are no JSON object add nothing: the figure then has only the parameters LoadModel
// defined and no parts, and the load still succeeds.
void LAppModel::ReadParts(const std::string& bytes) {
    // With exceptions switched off a syntax error yields a discarded value, which the next line
    // tests.
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return;
    if (root.contains("Parameters") && root["Parameters"].is_array())
        for (const json& p : root["Parameters"]) {
            const std::string id = JsonText(p, "Id");
            // A parameter without an id is skipped, since parts could not refer to it.
            if (!id.empty())
                parameters_.Define(id, JsonFloat(p, "Min", -1.0f), JsonFloat(p, "Max", 1.0f),
                                   JsonFloat(p, "Default", 0.0f));
        }
    if (root.contains("Parts") && root["Parts"].is_array())
        for (const json& p : root["Parts"]) {
            if (!p.is_object()) continue;
            auto part = std::make_unique<live2d_part_t>();
            part->id = JsonText(p, "Id");
            // An index into the setting's texture list, 0 when not given. Its range is tested only
            // when the part is drawn.
            part->texture = static_cast<int32_t>(JsonFloat(p, "Texture", 0.0f));
            float rect[4] = {0, 0, 0, 0};
            if (p.contains("Rect")) JsonQuad(p["Rect"], rect);
            part->x = rect[0], part->y = rect[1], part->width = rect[2], part->height = rect[3];
            if (p.contains("UV")) JsonQuad(p["UV"], part->uv);
            if (p.contains("Move") && p["Move"].is_array())
                for (const json& m : p["Move"])
                    part->moves.push_back(
                        {JsonText(m, "Parameter"), JsonFloat(m, "X", 0), JsonFloat(m, "Y", 0)});
            if (p.contains("Turn")) {
                part->turn = JsonText(p["Turn"], "Parameter");
                part->turn_degrees = JsonFloat(p["Turn"], "Degrees", 0.0f);
            }
            if (p.contains("Squash")) part->squash = JsonText(p["Squash"], "Parameter");
            if (p.contains("Fade")) part->fade = JsonText(p["Fade"], "Parameter");
            if (p.contains("Swap")) {
                part->swap = JsonText(p["Swap"], "Parameter");
                part->swap_above = JsonFloat(p["Swap"], "Above", 0.5f);
                // Without a readable UV here the swap shows the whole texture, not the part's own
                // UV.
                if (p["Swap"].contains("UV")) JsonQuad(p["Swap"]["UV"], part->swap_uv);
            }
            // File order is drawing order: a later part covers an earlier one.
            parts_.push_back(std::move(part));
        }
}

// Fails only when the setting file has no JSON root; missing parts, expressions or textures leave
// a poorer figure but still return true. Call it once per object, because parts, textures and the
// entry in the live list are appended, not replaced.
bool LAppModel::LoadModel(const std::string& path, bool premultiply) {
    model_path = path;
    premultiplied = premultiply;
    // The cut keeps the separator, so "fig/a/m.json" gives "fig/a/"; a bare file name gives an
    // empty folder.
    const size_t cut = path.find_last_of("\\/");
    home_folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    if (debug_log) WriteLogLine("[APP]load model setting: %s", path.c_str());
    // The setting goes into a local first, so a failed load does not replace settings_, which the
    // other methods test before use.
    auto settings = std::make_unique<ModelSettingJsonEx>(ReadLive2DFile(path));
    if (!settings->HasRoot()) return false;
    settings_ = std::move(settings);
    const ModelSettingJsonEx& s = *settings_;

    // The standard parameters exist even when the parts file does not move them.
    for (const char* id : {kAngleX, kAngleY, kAngleZ}) parameters_.Define(id, -30.0f, 30.0f, 0.0f);
    // The ranges fit what UpdateModel adds at full drag: 30 for the head angles, 10 for the body
    // and 1 for the eyes.
    parameters_.Define(kBodyAngleX, -10.0f, 10.0f, 0.0f);
    parameters_.Define(kBreath, 0.0f, 1.0f, 0.0f);
    parameters_.Define(kEyeBallX, -1.0f, 1.0f, 0.0f);
    parameters_.Define(kEyeBallY, -1.0f, 1.0f, 0.0f);
    if (debug_log) WriteLogLine("[APP]create model: %s", s.GetModelFileName().c_str());
    ReadParts(ReadLive2DFile(FileUnder(home_folder, s.GetModelFileName())));

    for (int32_t i = 0; i < s.GetExpressionCount(); ++i) {
        const std::string name = s.GetExpressionName(i);
        auto e = Motion::Read(ReadLive2DFile(FileUnder(home_folder, s.GetExpressionFileName(i))));
        // An unreadable expression becomes an empty motion, so its name stays known and
        // SetExpression can still start it.
        if (!e) e = std::make_shared<Motion>();
        e->duration = -1.0;
        expressions_[name] = e;
        // The part number chooses the manager in SetExpression: expressions of different parts run
        // side by side, those of one part follow each other in the same manager.
        part_numbers_[name] = s.GetPartsNo(i);
    }
    blink_ids_ = s.GetEyeBlinkParameterIds();
    // Without blink ids eye_blink stays null, which is why each use tests it.
    if (!blink_ids_.empty()) {
        eye_blink = std::make_unique<EyeBlinkEx>();
        eye_blink->ids = blink_ids_;
    }
    breath.breath_id = kBreath;
    // Each row holds the id, offset, peak, cycle in seconds and weight. The uneven cycles keep the
    // sways from falling into step. The breath row runs from 0.5 - 0.5 to 0.5 + 0.5, which is its
    // defined range of 0 to 1.
    breath.records = {{kAngleX, 0.0f, 15.0f, 6.5345f, 0.5f},
                      {kAngleY, 0.0f, 8.0f, 3.5345f, 0.5f},
                      {kAngleZ, 0.0f, 10.0f, 5.5345f, 0.5f},
                      {kBodyAngleX, 0.0f, 4.0f, 15.5345f, 0.5f},
                      {kBreath, 0.5f, 0.5f, 3.2345f, 0.5f}};
    // A layout size of 2 is the natural one: a Width of 3 gives a scale of 1.5. Sizes of 0 or
    // below are ignored.
    const auto layout = s.GetLayoutMap();
    if (auto it = layout.find("Width"); it != layout.end() && it->second > 0)
        layout_scale_ = it->second / 2.0f;
    // There is one scale for both directions, so when both sizes are given Height, read last,
    // decides it.
    if (auto it = layout.find("Height"); it != layout.end() && it->second > 0)
        layout_scale_ = it->second / 2.0f;
    if (auto it = layout.find("X"); it != layout.end()) layout_x_ = it->second;
    if (auto it = layout.find("Y"); it != layout.end()) layout_y_ = it->second;
    // UpdateModel begins by loading the saved pose, so one has to exist before the first update.
    parameters_.Save();

    // A full mip chain while mip maps are on: a figure drawn small stays smooth.
    for (int32_t i = 0; i < s.GetTextureCount(); ++i) {
        const live2d_texture_t* t =
            LoadLive2DTexture(FileUnder(home_folder, s.GetTextureFileName(i)).c_str(), premultiply, 0);
        // A texture that fails still takes its slot, with id 0. Without it the later ones would
        // move up and the parts' texture numbers would point at the wrong pictures.
        texture_ids_.push_back(t ? t->id : 0);
    }
    initialized = true;
    LiveModels().push_back(this);
    return true;
}

// Builds the copy by reading the source's files again, then takes over its placement and drag. Its
// motion groups are started afresh, not continued from where the source's stand.
bool LAppModel::DuplicateModel(LAppModel& source) {
    if (!LoadModel(source.model_path, source.premultiplied)) return false;
    drag_target_x = source.drag_target_x, drag_target_y = source.drag_target_y;
    drag_weight = source.drag_weight;
    pivot_x = source.pivot_x, pivot_y = source.pivot_y, position_x = source.position_x,
    position_y = source.position_y, scale_x = source.scale_x, scale_y = source.scale_y,
    rotation = source.rotation, opacity = source.opacity;
    const std::string overlay = source.overlay_group;
    // The main group has to come first: starting it clears overlay_group, so an overlay started
    // before it would be lost.
    if (!source.main_group.empty()) StartMotionGroup(source.main_group, source.mode);
    if (!overlay.empty()) StartMotionGroup(overlay, 1);
    for (const auto& [part, name] : source.expression_names_) SetExpression(name);
    return true;
}

// ---- motions --------------------------------------------------------------------------------------

std::shared_ptr<Motion> LAppModel::LoadMotionFile(const std::string& group, int32_t i) {
    auto motion =
        Motion::Read(ReadLive2DFile(FileUnder(home_folder, settings_->GetMotionFileName(group, i))));
    // An unreadable file gives an empty motion, so callers can use the result without a null test.
    if (!motion) motion = std::make_shared<Motion>();
    const double in = settings_->GetMotionFadeInTimeValue(group, i);
    const double out = settings_->GetMotionFadeOutTimeValue(group, i);
    // A negative time stands for "not set" and keeps the fade the motion already has.
    if (in >= 0.0) motion->fade_in = in;
    if (out >= 0.0) motion->fade_out = out;
    return motion;
}

void LAppModel::PreloadMotionGroup(const std::string& group) {
    if (!settings_) return;
    for (int32_t i = 0; i < settings_->GetMotionCount(group); ++i) {
        // Motions are kept under group and index: the first of "idle" is "idle_0". StartMotionAt
        // builds the same key, so the two must change together.
        const std::string key = group + "_" + std::to_string(i);
        if (motions_.count(key)) continue;
        if (debug_log)
            WriteLogLine("[APP]load motion: %s => [%s] ", settings_->GetMotionFileName(group, i).c_str(),
                         key.c_str());
        motions_[key] = LoadMotionFile(group, i);
    }
}

// Mode 1 lays a group over the main one, which stays remembered and resumes afterwards. Any other
// mode replaces the main group and drops the overlay. When a main motion ends, mode 2 goes on in
// order and the rest pick at random; only mode 3 also starts at random.
void LAppModel::StartMotionGroup(const std::string& group, int32_t start_mode) {
    if (start_mode == 1) {
        overlay_group = group;
    } else {
        main_group = group;
        mode = start_mode;
        overlay_group.clear();
    }
    PreloadMotionGroup(group);
    if (updating) {
        motion_manager_.StopAllMotions();
        updating = true;
    }
    // The group names are already set here, so an empty group is remembered although nothing
    // starts.
    if (!settings_ || settings_->GetMotionCount(group) == 0) return;
    if (start_mode == 3)
        StartRandomMotionAt(group, -1);
    else
        StartMotionAt(group, 0, -1);
}

// Returns 0 when there is no such motion, -1 when an explicitly wanted priority is refused, and
// otherwise what the motion manager returns.
int32_t LAppModel::StartMotionAt(const std::string& group, int32_t at, int32_t wanted) {
    if (!settings_) return 0;
    int32_t p = wanted;
    bool force = false;
    // Without a wanted priority the new motion goes one above the current one, up to 3. From 1 it
    // asks for 2; from 2 it gets 3 and is forced, skipping the reservation.
    if (wanted == -1) {
        p = std::min(priority + 1, 3);
        force = priority >= 2;
    }
    if (p >= 3) {
        p = 3;
        force = true;
    }
    if (!force && !motion_manager_.ReserveMotion(p)) {
        if (wanted != -1) {
            if (debug_log) WriteLogLine("[APP]can't start motion.");
            return -1;
        }
        // A caller that named no priority is not turned away: the motion starts at the top one
        // instead.
        p = 3;
    }
    const int32_t count = settings_->GetMotionCount(group);
    if (count == 0 || at < 0 || at >= count) {
        if (debug_log) WriteLogLine("[APP]motion[%s] is null ", group.c_str());
        return 0;
    }
    const std::string key = group + "_" + std::to_string(at);
    std::shared_ptr<Motion> motion;
    if (auto it = motions_.find(key); it != motions_.end())
        motion = it->second;
    else
        motion = LoadMotionFile(group, at);

    const double fade_in = settings_->GetMotionFadeInTimeValue(group, at);
    if (fade_in >= 0.0) motion->fade_in = fade_in;
    // The motion playing hands over with the new motion's fade-out time.
    if (started_before_) {
        double v = settings_->GetMotionFadeOutTimeValue(group, at);
        // The group and index still describe the previous motion here, as they are updated further
        // down. A motion that follows itself after finishing hands over at once, so a loop does
        // not blend with its own end.
        if (motion_manager_.IsFinished() && group == last_group_ && at == index) v = 0.0;
        if (v >= 0.0) {
            motion_manager_.SetFadeOutOfPlaying(v);
            motion->fade_out = v;
        }
    } else {
        motion->fade_out = 0.0;  // the first motion of a figure ends without a fade
    }

    // The lids are left to the motion while it plays; UpdateModel switches the blink on again when
    // the motion has ended.
    if (eye_blink) eye_blink->enabled = false;
    settings_->GetLipIds(group, at, lip_ids);
    settings_->GetLipWeights(group, at, lip_weights);
    settings_->GetLipTimers(group, at, lip_timers);
    lip_sync = !lip_ids.empty();
    // The motion object is shared through the cache, so its ids are assigned anew; appending alone
    // would pile them up with each start.
    motion->effect_ids = blink_ids_;
    motion->effect_ids.insert(motion->effect_ids.end(), lip_ids.begin(), lip_ids.end());

    breath_weight = settings_->GetBreathWeight(group, at);
    breath.target_weight = breath_weight;
    // Holds the breath parameter back while the motion plays. After its end UpdateModel sets
    // blending and the breath returns over one second.
    breath.blending = false;
    breath.length = 1.0;
    breath.progress = 0.0;

    last_group_ = group;
    index = at;
    priority = p;
    // Arms the end-of-motion step in UpdateModel, which runs once per motion. The motion clock
    // restarts with it because the lip timers count from the motion's start.
    finished = false;
    motion_time = 0.0;
    started_before_ = true;
    if (debug_log) WriteLogLine("[APP]start motion: [%s]", key.c_str());
    return motion_manager_.StartMotionPriority(motion, p);
}

int32_t LAppModel::StartRandomMotionAt(const std::string& group, int32_t wanted) {
    if (!settings_) return 0;
    const int32_t count = settings_->GetMotionCount(group);
    // Avoids a remainder by zero; StartMotionAt logs the empty group and returns 0.
    if (count == 0) return StartMotionAt(group, 0, wanted);
    return StartMotionAt(group, static_cast<int32_t>(xorshift128_next() % static_cast<uint32_t>(count)),
                         wanted);
}

void LAppModel::SetExpression(const std::string& name) {
    // Asks with count first, because reading the map by an unknown name would add an entry. Such a
    // name falls to part 0.
    const int32_t part = part_numbers_.count(name) ? part_numbers_[name] : 0;
    // Stored before the lookup, so even an unknown name is remembered for its part and handed on
    // by DuplicateModel.
    expression_names_[part] = name;
    auto it = expressions_.find(name);
    if (it == expressions_.end()) {
        if (debug_log) WriteLogLine("[APP]expression[%s] is null ", name.c_str());
        return;
    }
    if (debug_log) WriteLogLine("[APP]expression: [%s]", name.c_str());
    MotionManager& manager = expression_managers_[part];
    manager.StartMotionPriority(it->second, 3);
    if (!settings_) return;
    for (int32_t i = 0; i < settings_->GetExpressionCount(); ++i) {
        if (settings_->GetExpressionName(i) != name) continue;
        std::vector<std::string> ids;
        // An expression without lip ids keeps the lip setup of the current motion; one with them
        // replaces it until another expression or motion sets its own.
        if (settings_->GetExpressionLipIds(i, ids) == 0) break;
        lip_ids = std::move(ids);
        settings_->GetExpressionLipWeights(i, lip_weights);
        settings_->GetExpressionLipTimers(i, lip_timers);
        lip_sync = true;
        it->second->effect_ids = blink_ids_;
        it->second->effect_ids.insert(it->second->effect_ids.end(), lip_ids.begin(), lip_ids.end());
        break;
    }
}

// ---- the update ---------------------------------------------------------------------------------------

void LAppModel::UpdateModel(double step) {
    // All clocks below run on the scaled step, so `speed` stretches motions, blinking, breath, the
    // drag and the delays between motions alike.
    const double t = step * speed;
    model_time += t;
    motion_time += t;
    // The drag point closes on its target.
    const float follow = static_cast<float>(std::clamp(t * 10.0, 0.0, 1.0));
    // At 60 frames per second each update covers a sixth of the remaining distance. A step of 0.1
    // seconds or more arrives at once; the clamp keeps it from overshooting.
    drag_x += (drag_target_x - drag_x) * follow;
    drag_y += (drag_target_y - drag_y) * follow;

    // Takes back what the last update added after its Save. Without this the drag and breath
    // offsets would grow frame by frame.
    parameters_.Load();
    if (motion_manager_.IsFinished() && settings_) {
        // Runs once per motion, on the first update that finds it ended, while the code after it
        // is reached again on each update until a new motion starts.
        if (!finished) {
            finished = true;
            if (eye_blink) {
                // Notes how far open the motion left the eyes, so that blinking returns to that
                // pose.
                eye_blink->base_values.clear();
                for (const std::string& id : eye_blink->ids)
                    eye_blink->base_values.push_back(parameters_.Get(id));
                // State 0 makes the blink draw a new waiting time instead of resuming one that the
                // motion cut off.
                if (!eye_blink->enabled) eye_blink->state = 0;
                eye_blink->enabled = true;
            }
            breath.blending = true;
            breath.target_weight = breath_weight;
            breath.progress = 0.0;
            breath.length = 1.0;
        }
        int32_t jump = -1;
        double delay = 0.0;
        const bool overlay = !overlay_group.empty();
        if (overlay) {
            jump = settings_->GetJumpIndex(overlay_group, index);
            delay = std::max(0.0, settings_->GetEndDelay(overlay_group, index));
            // An overlay may only jump forward. With jumps back or to itself dropped, its index
            // keeps rising and it reaches its end.
            if (jump <= index) jump = -1;
        } else if (mode == 2 && !main_group.empty()) {
            // The main group may jump back, which makes a loop: with index 2 jumping to 1 it plays
            // 0, 1, 2, 1, 2 and so on.
            jump = settings_->GetJumpIndex(main_group, index);
            delay = settings_->GetEndDelay(main_group, index);
        }
        bool hold = false;
        if (delay > 0.0) {
            // A delay_end of 0 means that no wait is running. The first update after the motion
            // sets it, later ones compare against it, and it returns to 0 when the time is up.
            if (delay_end == 0.0) delay_end = model_time + delay;
            if (model_time < delay_end)
                hold = true;
            else
                delay_end = 0.0;
        }
        if (!hold) {
            const int32_t next = jump >= 0 ? jump : index + 1;
            if (overlay) {
                // Past its last motion the overlay is dropped and the main group takes over again,
                // from its first motion in mode 2 and at random otherwise.
                if (next >= settings_->GetMotionCount(overlay_group)) {
                    overlay_group.clear();
                    if (!main_group.empty()) {
                        if (mode == 2)
                            StartMotionAt(main_group, 0, 1);
                        else
                            StartRandomMotionAt(main_group, 1);
                    }
                } else {
                    StartMotionAt(overlay_group, next, 1);
                }
            } else if (!main_group.empty()) {
                const int32_t count = settings_->GetMotionCount(main_group);
                // The remainder wraps the sequence: after index 2 of three motions, 3 % 3 starts
                // the first again.
                if (mode == 2 && count > 0)
                    StartMotionAt(main_group, next % count, 1);
                else if (count > 0)
                    StartRandomMotionAt(main_group, 1);
            }
        }
    }
    // Comes after the choice above, so a motion started in this update already shapes this frame's
    // pose.
    const bool applied = motion_manager_.UpdateMotion(parameters_, t);
    // Only the motion's pose is carried into the next frame; everything from here on is laid over
    // it for this frame alone.
    parameters_.Save();
    // Blinks only when the motion manager applied nothing, so the blink does not overwrite eyes
    // that a motion is moving.
    if (!applied && eye_blink && eye_blink->enabled) eye_blink->Update(parameters_, t);
    for (auto& [part, manager] : expression_managers_)
        if (!manager.IsFinished()) manager.UpdateMotion(parameters_, t);

    const float dx = static_cast<float>(drag_weight) * std::clamp(drag_x, -1.0f, 1.0f);
    const float dy = static_cast<float>(drag_weight) * std::clamp(drag_y, -1.0f, 1.0f);
    // Offsets, not absolute values: a drag of 0.5 to the side at full weight turns the head 15
    // degrees further than the motion did.
    parameters_.Add(kAngleX, 30.0f * dx);
    parameters_.Add(kAngleY, 30.0f * dy);
    // Tilts the head only on the diagonals: dx and dy of 0.5 give -7.5 degrees, and movement along
    // one axis gives none.
    parameters_.Add(kAngleZ, -30.0f * dx * dy);
    parameters_.Add(kBodyAngleX, 10.0f * dx);
    parameters_.Add(kEyeBallX, dx);
    parameters_.Add(kEyeBallY, dy);
    breath.Update(parameters_, t);

    if (lip_sync) {
        // Maps the voice level 0 to 32767 onto 0 to 1. Without a level source or a voice name the
        // last lip_value stays in use.
        if (voice_output_level && !lip_voice.empty())
            lip_value = static_cast<float>(std::clamp(voice_output_level(lip_voice), 0, 32767)) / 32767.0f;
        for (size_t i = 0; i < lip_ids.size(); ++i) {
            const float weight = i < lip_weights.size() ? lip_weights[i] : 1.0f;
            // Each lip id has its turn between the timer before it and its own. Timers of 1.5 and
            // 4 give the first id 0 to 1.5 seconds, the second 1.5 to 4 and a third the rest. A
            // missing or negative timer means no end.
            const double start = i == 0 || i - 1 >= lip_timers.size() ? 0.0 : lip_timers[i - 1];
            const double end = i < lip_timers.size() && lip_timers[i] >= 0.0
                                   ? lip_timers[i]
                                   : std::numeric_limits<double>::infinity();
            const bool inside = start <= motion_time && motion_time < end;
            // Outside its turn an id is set to 0, not skipped, so that it does not keep the value
            // the motion gave it.
            parameters_.Set(lip_ids[i], inside ? lip_value : 0.0f, weight);
        }
    }
}

// ---- drawing and hit areas
// ---------------------------------------------------------------------------------

void LAppModel::ModelToScreen(float mx, float my, float& sx, float& sy) const {
    // One model unit is half the visual width; y points up in the model.
    const float unit = static_cast<float>(live2d_view.width()) / 2.0f;
    // The order matters: layout first, then pixels with y flipped, then the pivot taken off, so
    // that scaling and turning happen around the pivot, which lands on the position. With a view
    // 1280 wide, layout scale 1 and no offsets, (0.5, 0.25) becomes (320, -160). Height uses the
    // same unit, which keeps the proportions.
    float x = ((mx * layout_scale_ + layout_x_) * unit - pivot_x) * scale_x;
    float y = (-(my * layout_scale_ + layout_y_) * unit - pivot_y) * scale_y;
    // As y now points down, a positive rotation turns the figure clockwise on the screen.
    const float c = std::cos(rotation), s = std::sin(rotation);
    sx = x * c - y * s + position_x;
    sy = x * s + y * c + position_y;
}

void LAppModel::ScreenToView(float x, float y, float& vx, float& vy) {
    // Keeps the division below valid while the view has no size.
    const float w = static_cast<float>(std::max(live2d_view.width(), 1));
    const float h = static_cast<float>(std::max(live2d_view.height(), 1));
    // Maps the view to -1 to 1 on each axis with y up: in a 1280 × 720 view at the origin, (960,
    // 180) gives (0.5, 0.5), and points outside stick to the edge. Height has its own divisor, so
    // this does not reverse ModelToScreen.
    vx = std::clamp((x - static_cast<float>(live2d_view.left)) / w * 2.0f - 1.0f, -1.0f, 1.0f);
    vy = std::clamp(1.0f - (y - static_cast<float>(live2d_view.top)) / h * 2.0f, -1.0f, 1.0f);
}

bool LAppModel::PartCorners(const live2d_part_t& part, float xy[4][2], float& alpha, float base_alpha) const {
    alpha = base_alpha;
    if (!part.fade.empty()) alpha *= std::clamp(parameters_.Get(part.fade), 0.0f, 1.0f);
    if (alpha <= 0.0f) return false;
    float cx = part.x + part.width / 2.0f, cy = part.y + part.height / 2.0f;
    for (const auto& m : part.moves) {
        const float v = parameters_.Get(m.parameter);
        cx += m.x * v;
        cy += m.y * v;
    }
    float half_h = part.height / 2.0f;
    // Flattens the part towards its centre line before it is turned: 1 is full height, 0 a line.
    if (!part.squash.empty()) half_h *= std::clamp(parameters_.Get(part.squash), 0.0f, 1.0f);
    const float half_w = part.width / 2.0f;
    const float angle =
        part.turn.empty() ? 0.0f : parameters_.Get(part.turn) * part.turn_degrees * 3.14159265f / 180.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Top left, top right, bottom left, bottom right. DrawParts lists its texture coordinates in
    // the same order, so the two must change together.
    const float corners[4][2] = {{-half_w, half_h}, {half_w, half_h}, {-half_w, -half_h}, {half_w, -half_h}};
    for (int i = 0; i < 4; ++i) {
        const float mx = cx + corners[i][0] * c - corners[i][1] * s;
        const float my = cy + corners[i][0] * s + corners[i][1] * c;
        ModelToScreen(mx, my, xy[i][0], xy[i][1]);
    }
    return true;
}

void LAppModel::DrawModel() {
    if (!initialized || updating || opacity <= 0.0f || released) return;
    // The parts are sampled smoothly whatever the layer drawn before left behind: both
    // stages linear, the mip chain of the first only while mip maps are on.
    using graphic::scoped_sampler_state_t;
    std::vector<scoped_sampler_state_t> samplers;
    // Two stages with four states each. Reserving all eight keeps the scoped objects from being
    // moved as the vector grows.
    samplers.reserve(8);
    for (uint32_t stage : {0u, 1u}) {
        samplers.emplace_back(stage, d3d::ss::kMinFilter, d3d::filter::kLinear);
        samplers.emplace_back(stage, d3d::ss::kMagFilter, d3d::filter::kLinear);
        samplers.emplace_back(stage, d3d::ss::kMipFilter,
                              stage == 0 && graphic::settings::mip_map ? d3d::filter::kLinear
                                                                        : d3d::filter::kNone);
        samplers.emplace_back(stage, d3d::ss::kMaxAnisotropy, 1u);
    }
    // Into the offscreen target the parts go at full strength (the picture takes the
    // opacity when it is composed), keeping their coverage in the target's alpha.
    live2d_view_record_t& view = Live2DViewRecord();
    // When no target is begun the parts go straight to the screen, each carrying the figure's
    // opacity itself.
    const bool offscreen = BeginLive2DTarget(view, *this);
    {
        // Premultiplied pictures add their colour as it stands and cover by their alpha;
        // the target keeps the parts' coverage in its alpha.
        const uint32_t src = premultiplied ? d3d::blend::kOne : d3d::blend::kSrcAlpha;
        graphic::scoped_render_state_t blending(d3d::rs::kAlphaBlendEnable, 1u);
        graphic::scoped_render_state_t src_blend(d3d::rs::kSrcBlend, src);
        graphic::scoped_render_state_t dest_blend(d3d::rs::kDestBlend, d3d::blend::kInvSrcAlpha);
        // Drawn directly, the alpha channel simply uses the colour factors.
        graphic::scoped_render_state_t separate(d3d::rs::kSeparateAlphaBlendEnable, offscreen ? 1u : 0u);
        graphic::scoped_render_state_t src_alpha(d3d::rs::kSrcBlendAlpha, d3d::blend::kOne);
        graphic::scoped_render_state_t dest_alpha(d3d::rs::kDestBlendAlpha, d3d::blend::kInvSrcAlpha);
        DrawParts(offscreen ? 1.0f : opacity);
    }
    // The blending scope has closed by now, so the part blending no longer applies when the
    // picture is composed.
    if (offscreen) {
        // The picture is one level at the screen's own size.
        if (d3d::Device* device = D3DDevice()) device->SetSamplerState(0, d3d::ss::kMipFilter, d3d::filter::kNone);
        FinishLive2DTargetDraw(view, *this);
    }
}

void LAppModel::DrawParts(float base_alpha) {
    // The field order must match the vertex format passed to DrawPrimitive: transformed position
    // with rhw, colour, one texture coordinate pair.
    struct vertex_t {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    const auto& textures = Live2DTextures();
    for (const auto& part : parts_) {
        float xy[4][2];
        float alpha = 0.0f;
        if (!PartCorners(*part, xy, alpha, base_alpha)) continue;
        // Stays null when the part's index lies outside the list or its id is not found; the quad
        // is submitted all the same.
        D3DTexture* texture = nullptr;
        if (part->texture >= 0 && static_cast<size_t>(part->texture) < texture_ids_.size())
            for (const auto& t : textures)
                if (t.id == texture_ids_[static_cast<size_t>(part->texture)]) texture = t.texture.get();
        const float* uv = part->uv;
        if (!part->swap.empty() && parameters_.Get(part->swap) > part->swap_above) uv = part->swap_uv;
        const auto a = static_cast<uint32_t>(std::lround(alpha * 255.0f));
        // Premultiplied pictures are added as they stand, so fading must scale the colour along
        // with the alpha: 0.5 rounds to 128 and gives 0x80808080. Otherwise only the alpha
        // changes, to 0x80FFFFFF.
        const uint32_t colour = premultiplied ? a * 0x01010101u : a << 24 | 0xFFFFFFu;
        const float us[4] = {uv[0], uv[2], uv[0], uv[2]}, vs[4] = {uv[1], uv[1], uv[3], uv[3]};
        vertex_t v[4];
        // Direct3D 9 puts pixel centres on whole coordinates, so the half pixel taken off lines
        // the texels up with the pixels. An rhw of 1 means no perspective.
        for (int i = 0; i < 4; ++i)
            v[i] = {xy[i][0] - 0.5f, xy[i][1] - 0.5f, D3D_ScreenZ, 1.0f, colour, us[i], vs[i]};
        D3DTexture::DrawPrimitive(texture, d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1), v,
                                  sizeof(vertex_t));
    }
}

// Finds the named area, takes the upright box around its part's turned corners and adjusts it by
// the area's offset and scale. On false the four outputs are left unwritten.
bool LAppModel::GetHitAreaRect(const std::string& area, float& left, float& top, float& right,
                               float& bottom) {
    if (!settings_) return false;
    for (int32_t i = 0; i < settings_->GetHitAreasCount(); ++i) {
        if (settings_->GetHitAreaName(i) != area) continue;
        const std::string id = settings_->GetHitAreaId(i);
        for (const auto& part : parts_) {
            if (part->id != id) continue;
            float xy[4][2];
            float alpha = 0.0f;
            PartCorners(*part, xy, alpha, 1.0f);  // a faded part still has its place
            float l = xy[0][0], t = xy[0][1], r = l, b = t;
            for (auto& p : xy) {
                l = std::min(l, p[0]), r = std::max(r, p[0]);
                t = std::min(t, p[1]), b = std::max(b, p[1]);
            }
            const float scale = static_cast<float>(live2d_view.scale);
            // The offset is in design pixels and grows with the view, and the scale works around
            // the shifted centre. A box from 100 to 200 with offset 10, scale 1.5 and view scale 1
            // becomes 85 to 235.
            const float cx = (l + r) / 2.0f + settings_->GetHitAreaOffsetX(i) * scale;
            const float cy = (t + b) / 2.0f + settings_->GetHitAreaOffsetY(i) * scale;
            const float hx = (r - l) / 2.0f * settings_->GetHitAreaScaleX(i);
            const float hy = (b - t) / 2.0f * settings_->GetHitAreaScaleY(i);
            left = cx - hx, right = cx + hx, top = cy - hy, bottom = cy + hy;
            return true;
        }
        // The first area of that name decides: if its part does not exist, later areas are not
        // tried.
        return false;
    }
    return false;
}

bool LAppModel::HitTest(const std::string& area, float x, float y) {
    float l, t, r, b;
    // The rectangle is read only after GetHitAreaRect has filled it. Right and bottom edges are
    // excluded, so of two areas that touch only one is hit on the shared line.
    return GetHitAreaRect(area, l, t, r, b) && x >= l && x < r && y >= t && y < b;
}

std::string LAppModel::GetMotionMemo(const std::string& group) const {
    if (!settings_) return {};
    // Without a group name the overlay comes before the main group, as it is the one playing while
    // it is set.
    const std::string& g = !group.empty() ? group : !overlay_group.empty() ? overlay_group : main_group;
    return settings_->GetMotionMemo(g);
}

}  // namespace quenlow::scenario
