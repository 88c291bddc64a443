/*
 * Places character pictures and Live2D figures on the stage and drives the figures' reactions to
 * input. ShowStand and ShowL2DStand take the same path, one for planes and one for models:
 * FindStand looks through the shared scene layers, then the call glides the stand it found,
 * replaces or removes another one, or creates a new layer at the target from PlaceTarget. Movement
 * and fades are not carried out here but attached to the plane or model as action programs.
 * UpdateL2DReactions works separately on the shared reaction list and finds its models by layer
 * name.
 */
#include "scenario/stand_pictures.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "graphics/d3d_app.h"
#include "olib/file_ids.h"
#include "olib/xorshift.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/scene_draw.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/script_api/script_api.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/face_picture.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"

namespace quenlow::scenario {

namespace stand_pictures_local {

// Row n belongs to place code n + 2, so the order must not change: code 2 is the first row and
// code 5 is {0.75, 0.45, 0.8, 109}. x and y are fractions of the stage's width and height.
constexpr stand_place_t kPlaces[] = {
    {0.5f, 0.54f, 1.2f, 120},  {0.5f, 0.45f, 0.8f, 110}, {0.25f, 0.45f, 0.8f, 108},
    {0.75f, 0.45f, 0.8f, 109}, {0.5f, 0.5f, 0.6f, 100},  {0.2f, 0.5f, 0.6f, 98},
    {0.8f, 0.5f, 0.6f, 99},    {0.2f, 0.45f, 0.8f, 106}, {0.8f, 0.45f, 0.8f, 107},
};

bool IsStandName(const std::string& name) {
    return name.size() >= 2 && (name[0] == 's' || name[0] == 'S') && name[1] == '_';
}

char Lower(char c) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// A prefix test that ignores case: "s_a01" matches the layer "S_A01b", but not the other way
// round. An empty name would match any layer, so FindStand skips its name search for one.
bool StartsWithName(const std::string& layer, const std::string& name) {
    if (layer.size() < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (Lower(layer[i]) != Lower(name[i])) return false;
    return true;
}

// Another pose of the same character: the names first differ where the given name
// has a letter after a digit (s_a01b against s_a01c).
bool IsOtherPose(const std::string& layer, const std::string& name) {
    size_t i = 0;
    while (i < name.size() && i < layer.size() && Lower(layer[i]) == Lower(name[i])) ++i;
    // If the given name runs out first it is a prefix of the layer's name, which is a match for
    // StartsWithName and not another pose.
    if (i >= name.size() || i == 0) return false;
    // Just the given name is examined at the difference. For "s_a01c" against the layer "s_a01b"
    // the difference is at index 5, with 'c' after '1'. A layer named "s_a01" gives the same
    // result, as it ends at index 5.
    return std::isalpha(static_cast<unsigned char>(name[i])) &&
           std::isdigit(static_cast<unsigned char>(name[i - 1]));
}

// The stand target of a new picture or figure.
struct target_t {
    float x = 0, y = 0, scale = 1;
    int32_t priority = 0, code = 0;
};

// Turns a place code into screen coordinates: with a stage 1280 wide starting at 0, code 4 gives x
// = 320. A code outside 2 to 10 falls back to place 3, and t.code then says 3, so the caller
// stores a code that has a place.
target_t PlaceTarget(int32_t code, bool layout_scale) {
    target_t t;
    const stand_place_t* place = StandPlace(code);
    if (!place) place = StandPlace(3);
    const scene_screen_t& s = scene_screen;
    t.x = static_cast<float>(s.left + s.width() * place->x);
    t.y = static_cast<float>(s.top + s.height() * place->y);
    t.scale = place->scale * (layout_scale ? static_cast<float>(s.scale) : 1.0f);
    t.priority = place->priority;
    t.code = StandPlace(code) ? code : 3;
    return t;
}

// The side variant of a picture without its own file: "l" left of the centre.
std::string SideVariant(const std::string& file, float x, int file_id) {
    const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, file_id, file.c_str()) : nullptr;
    if (path && FileExistsA(path, nullptr, nullptr)) return file;
    const scene_screen_t& s = scene_screen;
    // A stand exactly on the centre gets "r", because the comparison is strict. The suffixed file
    // is not looked up here; if it cannot be loaded, that shows when the caller creates the layer.
    return file + (x < static_cast<float>(s.left) + s.width() / 2.0f ? "l" : "r");
}

LayerAction Action(int32_t type, float first, float second, double seconds, int32_t ease, bool parallel) {
    LayerAction a(type, first, second, seconds, ease);
    // Clearing the sequential bit lets the next action run alongside this one. GlideProgram does
    // this for its move, so that the zoom does not wait for it.
    if (parallel) a.state &= ~kActionSequential;
    return a;
}

LayerAction FadeAction(int32_t alpha, double seconds) {
    LayerAction a(kActionFade, 0.0f, 0.0f, seconds, 0);
    // The constructor takes floats, so the alpha is stored afterwards as an integer, the form in
    // which GlideProgram reads it back.
    a.first = static_cast<uint32_t>(alpha);
    a.second = 0;
    return a;
}

// A stand gliding to a place: the move and the zoom together over the time, then back
// to the alpha the old program's last fade aimed at, within 0.3 s.
action_program_t GlideProgram(const action_program_t& old, const target_t& to, float zoom, double time,
                              int32_t ease) {
    // Stays -1 when the old program has no fade, and then the glide adds none. If a stand is moved
    // during its fade-in, whose fades aim at 0 and then 255, the last one wins and the glide still
    // ends at 255.
    int32_t last_fade = -1;
    for (const LayerAction& a : old)
        if (a.code == kActionFade) last_fade = static_cast<int32_t>(a.first);
    action_program_t program;
    program.push_back(Action(kActionMoveTo, to.x, to.y, time, ease, true));
    program.push_back(Action(kActionZoom, zoom, zoom, time, ease, false));
    if (last_fade >= 0) program.push_back(FadeAction(last_fade, std::min(time, 0.3)));
    return program;
}

action_program_t FadeOutProgram(double time) {
    return {FadeAction(0, time), Action(kActionEnd, 0, 0, 0.0, 0, false)};
}

action_program_t FadeInProgram(double time) {
    // The first fade takes no time and sets alpha 0, so that the second one rises from
    // transparent.
    return {FadeAction(0, 0.0), FadeAction(255, time)};
}

// The pointers are borrowed from the layer list and must not be used after RemoveLayer. FindStand
// sets at most one of them.
struct stand_search_t {
    SceneLayer* same = nullptr;   // the stand itself (its name starts with the given one)
    SceneLayer* other = nullptr;  // another pose, or whatever stands at the place
    bool pose = false;
};

// The stand a placement acts on: by name among the stands holding that content, then
// by the place code (code 1 counting as 3).
template <class Holds, class CodeOf>
stand_search_t FindStand(const std::string& name, int32_t code, Holds holds, CodeOf code_of) {
    stand_search_t found;
    if (!name.empty())
        for (const auto& layer : SceneLayers()) {
            if (!holds(*layer) || !IsStandName(layer->name)) continue;
            if (StartsWithName(layer->name, name)) {
                found.same = layer.get();
                return found;
            }
            if (code == 1 && IsOtherPose(layer->name, name)) {
                found.other = layer.get();
                found.pose = true;
                return found;
            }
        }
    const int32_t place = code == 1 ? 3 : code;
    for (const auto& layer : SceneLayers())
        if (holds(*layer) && code_of(*layer) == place) {
            found.other = layer.get();
            break;
        }
    return found;
}

}  // namespace stand_pictures_local

using namespace stand_pictures_local;

const stand_place_t* StandPlace(int32_t code) {
    // The bounds follow the nine rows of kPlaces; adding a row means raising the upper limit as
    // well.
    if (code < 2 || code > 10) return nullptr;
    return &kPlaces[code - 2];
}

// An empty name removes the stand at the place, and a name already shown is moved or left alone.
// Any other name replaces what stands there or appears on a free place. The ease matters just for
// the glide.
CLayer* ShowStand(const char* name_text, int32_t code, double time, int32_t ease) {
    if (!settings::adv_effect_enable) time = 0.0;
    const std::string name = name_text ? name_text : "";
    const stand_search_t found = FindStand(
        name, code, [](const SceneLayer& l) { return l.plane != nullptr; },
        [](const SceneLayer& l) { return l.plane->stand_position; });
    SceneLayer* same = found.same;
    SceneLayer* other = found.other;
    const bool pose = found.pose;
    const int32_t place = code == 1 ? 3 : code;

    const float layout = static_cast<float>(scene_screen.scale);
    if (same) {
        CLayer* plane = same->plane;
        const stand_place_t* to = StandPlace(code);
        // Code 1, the present place or a code without a place leaves the stand as it is, including
        // any program it is still running.
        if (code == 1 || plane->stand_position == code || !to) return plane;
        // Must be built before the calls below, as GlideProgram reads the old program's last fade.
        // The zoom is the bare table value, with the layout scale kept in base_scale: at layout
        // 1.5, place 3 zooms to 0.8 here, while a new plane below gets the scale 1.2.
        const action_program_t program =
            GlideProgram(plane->program, PlaceTarget(code, true), to->scale, time, ease);
        if (!plane->program.empty()) RunPlaneProgram(plane, -1.0);
        AttachPlaneActions(plane, program, 0);
        plane->stand_position = code;
        plane->base_scale = layout;
        same->priority = to->priority;
        return plane;
    }

    target_t t = PlaceTarget(place, true);
    // A new pose takes over where the old one is now, even in mid-glide, instead of the table's
    // place. The values are copied because RemoveLayer below ends the old layer.
    if (pose && other) {
        t.x = other->plane->position.x;
        t.y = other->plane->position.y;
        t.scale = other->plane->scale.x;
        t.priority = other->priority;
        t.code = other->plane->stand_position;
    }
    action_program_t fades;
    if (other) {
        if (name.empty()) {
            if (time > 0.0) {
                // With a fade time the layer stays for now, and its program fades it to 0 and
                // finishes with kActionEnd. Without one it is removed at once.
                AttachPlaneActions(other->plane, FadeOutProgram(time), 0);
            } else {
                RemoveLayer(other);
            }
            return nullptr;
        }
        // Called while the old stand is still in the scene. The screen's cross-fade covers the
        // exchange, so fades stays empty and the new stand gets no fade-in of its own.
        FadeScreen(time);
        RemoveLayer(other);
    } else {
        if (name.empty()) return nullptr;
        if (time > 0.0) fades = FadeInProgram(time);
    }

    // Without a file of its own, "s_a01" on the left half loads "stand\s_a01l". The layer is still
    // named "s_a01", so later calls find it by the name the script uses.
    const std::string file = SideVariant("stand\\" + name, t.x, 18);
    const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, 18, file.c_str()) : nullptr;
    if (!path) return nullptr;
    const std::string resolved = path;
    if (d3d::Failed(CreatePictureLayer(name.c_str(), kLayerStand, resolved.c_str(), t.priority, 1.0f, 1.0f)))
        return nullptr;
    CLayer* plane = FindLayerPlane(name.c_str());
    if (!plane) return nullptr;
    plane->position = {t.x, t.y, 0.0f};
    plane->base_x = t.x, plane->base_y = t.y;
    plane->scale = {t.scale, t.scale};
    plane->stand_position = t.code;
    plane->base_scale = layout;
    // The position was written directly, so the flag has to tell the plane that it changed.
    plane->flags |= D3DPlane::kDirtyPosition;
    if (!fades.empty()) {
        AttachPlaneActions(plane, fades, 0);
        plane->stand_position = t.code;
        // Runs the program with a zero step at once, so that the instant fade to 0 is not left
        // until the next frame.
        RunPlaneProgram(plane, 0.0);
    }
    return plane;
}

// The counterpart of ShowStand for figures, with the same cases in the same order. Motions and
// expressions started by script set stand_position to 0, so after one a figure is no longer found
// by a code from 2 to 10, though its name still finds it.
CL2DModel* ShowL2DStand(const char* name_text, int32_t code, double time, int32_t ease) {
    if (!settings::adv_effect_enable) time = 0.0;
    const std::string name = name_text ? name_text : "";
    const stand_search_t found = FindStand(
        name, code, [](const SceneLayer& l) { return l.model != nullptr; },
        [](const SceneLayer& l) { return l.model->stand_position; });
    SceneLayer* same = found.same;
    SceneLayer* other = found.other;
    const bool pose = found.pose;
    const int32_t place = code == 1 ? 3 : code;
    // Figures take the table's scale as it stands: they have no base scale.
    if (same) {
        CL2DModel* model = same->model;
        const stand_place_t* to = StandPlace(code);
        if (code == 1 || model->stand_position == code || !to) return model;
        const action_program_t program =
            GlideProgram(model->program, PlaceTarget(code, false), to->scale, time, ease);
        if (!model->program.empty()) RunModelProgram(model, -1.0);
        AttachModelActions(model, program, 0);
        model->stand_position = code;
        same->priority = to->priority;
        return model;
    }
    target_t t = PlaceTarget(place, false);
    if (pose && other) {
        t.x = other->model->position_x;
        t.y = other->model->position_y;
        t.scale = other->model->scale_x;
        t.priority = other->priority;
        t.code = other->model->stand_position;
    }
    action_program_t fades;
    if (other) {
        if (name.empty()) {
            if (time > 0.0)
                AttachModelActions(other->model, FadeOutProgram(time), 0);
            else
                RemoveLayer(other);
            return nullptr;
        }
        FadeScreen(time);
        RemoveLayer(other);
    } else {
        if (name.empty()) return nullptr;
        if (time > 0.0) fades = FadeInProgram(time);
    }
    // The side letter goes on the file part alone: "s_b" on the right half becomes "s_b\s_br",
    // still in the folder "s_b".
    const std::string file = SideVariant(name + "\\" + name, t.x, 17);
    CL2DModel* model = CreateL2DLayer(name.c_str(), kLayerL2DStand, file.c_str(), t.priority);
    if (!model) return nullptr;
    model->position_x = model->base_x = t.x;
    model->position_y = model->base_y = t.y;
    model->scale_x = model->scale_y = t.scale;
    model->stand_position = t.code;
    if (!fades.empty()) {
        AttachModelActions(model, fades, 0);
        RunModelProgram(model, 0.0);
    }
    return model;
}

void SetFace(const char* name) {
    SetFacePicture(name, GetSystemFlag(18) != 0);
}

// ---- reactions --------------------------------------------------------------------------------------------

namespace stand_pictures_local {

// One voice of a list separated by blanks, commas or slashes, picked at random.
std::string PickVoice(const std::string& list) {
    std::vector<std::string> names;
    std::string current;
    for (char c : list) {
        if (c == ' ' || c == ',' || c == '/') {
            // Empty pieces are dropped, so "a, b" gives two names although a comma and a blank
            // stand between them.
            if (!current.empty()) names.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) names.push_back(current);
    if (names.empty()) return {};
    // The check above keeps the divisor from being 0. A list without names returns earlier and
    // draws no random number.
    return names[xorshift128_next() % names.size()];
}

void React(CL2DModel* model, const L2DReaction& r) {
    const std::string voice = PickVoice(r.voices);
    // The voice is stored for the lips only if the player is installed and reports success. The
    // motion below starts either way, so a reaction without a voice still moves the figure.
    if (!voice.empty() && play_reaction_voice && play_reaction_voice(voice.c_str())) model->lip_voice = voice;
    model->PreloadMotionGroup(r.motion);
    if (model->updating) model->StartMotionGroup(r.motion, 2);
    model->StartMotionAt(r.motion, 0, -1);
    model->drawn = false;
}

}  // namespace stand_pictures_local

void UpdateL2DReactions(double step, const reaction_input_t& in) {
    auto& reactions = L2DReactions();
    if (reactions.empty()) return;
    const scene_state_t& s = SceneState();
    // Returning here leaves the countdowns as they are, so idle lines neither advance nor restart
    // while a menu, the backlog or a script window is open.
    if (s.system_menu_open || GetBacklog().IsOpen() || !AreAllScriptWindowsHidden()) return;
    SyncLive2DView();
    const scene_screen_t& screen = scene_screen;
    const bool inside = in.cursor_x >= screen.left && in.cursor_x < screen.right &&
                        in.cursor_y >= screen.top && in.cursor_y < screen.bottom;
    // The index advances at the end of the body instead of here: erasing moves the next reaction
    // into slot i, and a further step would skip it.
    for (size_t i = 0; i < reactions.size();) {
        L2DReaction& r = reactions[i];
        CL2DModel* model = FindLayerModel(r.layer.c_str());
        if (!model) {
            reactions.erase(reactions.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A motion of priority 1 or lower does not count as playing, so it does not hold reactions
        // back.
        const bool playing = !model->Motions().IsFinished() && model->priority > 1;
        if (r.kind == 1) {
            if (playing) {
                r.countdown = 0.0;
            } else {
                // Input sets 8 seconds, which then run down without it. At zero vx and vy stay 0,
                // and the gaze drifts back to the middle.
                r.countdown = in.active ? 8.0 : std::max(0.0, r.countdown - step);
                float vx = 0, vy = 0;
                if (r.countdown > 0.0) {
                    LAppModel::ScreenToView(std::clamp(in.cursor_x, float(screen.left), float(screen.right)),
                                            std::clamp(in.cursor_y, float(screen.top), float(screen.bottom)),
                                            vx, vy);
                }
                // The share of the remaining distance covered in this frame: 0.3 at 1/60 s and 0.6
                // at 1/30 s. The upper limit of 1 keeps a long frame from overshooting the target.
                const float k = static_cast<float>(std::clamp(step * 0.3 / (1.0 / 60.0), 0.03, 1.0));
                model->drag_target_x += (vx - model->drag_target_x) * k;
                model->drag_target_y += (vy - model->drag_target_y) * k;
                // Full weight 0.4 holds while the countdown is above 5, the first 3 seconds after
                // input, then falls evenly: 2.5 seconds left give 0.2.
                model->drag_weight = 0.4 * std::min(r.countdown, 5.0) / 5.0;
            }
        } else if (r.kind == 2) {
            if (r.enabled && in.left_pressed && !playing && inside &&
                model->HitTest(r.area, in.cursor_x, in.cursor_y))
                React(model, r);
        } else if (r.kind == 3) {
            // Input or a playing motion restarts the full period, so an idle line needs that much
            // unbroken quiet. With a period of 30, a key at 29 seconds means waiting another 30.
            if (playing || in.active) {
                r.countdown = r.period;
            } else {
                r.countdown -= step;
                if (r.countdown <= 0.0) {
                    r.countdown = r.period;
                    React(model, r);
                }
            }
        }
        ++i;
    }
}

}  // namespace quenlow::scenario
