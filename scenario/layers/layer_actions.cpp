/*
 * Moves the action programs of planes, sprites and animated figures on by one time step. Each Run
 * function hands its program to WalkProgram, which takes an action's start values through one
 * callback and writes the interpolated values through another. Time left over from the walk then
 * drives the shake and, for planes, the texture scroll. Moves keep a base position beside the
 * shown one, and shake offsets are added to that base. A Run function returns 0 once an end action
 * is reached and 1 otherwise; the Attach functions fill the programs.
 */
#include "scenario/layers/layer_actions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "graphics/sprite.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "olib/xorshift.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"

namespace quenlow::scenario {

namespace {

constexpr double kShakePeriod = 1.0 / 60.0;
// Degrees in one radian, about 57.3: layers keep their rotation in radians, while actions give it
// in degrees.
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// Reinterprets the stored word without converting it: 0x3F800000 reads as 1.0. Bits is the
// reverse.
float F(uint32_t bits) {
    return std::bit_cast<float>(bits);
}
uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}
float Lerp(float a, float b, float g) {
    return a + (b - a) * g;
}
int32_t LerpInt(int32_t a, int32_t b, float g) {
    return float_to_i32(a + (b - a) * static_cast<double>(g));
}
// Each byte is blended by itself, so nothing carries into the neighbouring channel: 0xFF000000
// towards 0xFF0000C8 at 0.5 gives 0xFF000064.
uint32_t LerpColour(uint32_t a, uint32_t b, float g) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto ca = static_cast<int32_t>((a >> shift) & 0xFF),
                   cb = static_cast<int32_t>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::clamp(LerpInt(ca, cb, g), 0, 255)) << shift;
    }
    return out;
}

// Not negative, so the remainders taken from it are not negative either.
int32_t RandomDraw() {
    Xorshift::xorshift128_engine_t engine;
    return Xorshift::uniform_int<int32_t>(engine, 0, 0x7FFFFFFF);
}

// An offset below the amplitude: (r mod |amplitude × units|) / units. NaN, infinite
// and huge amplitudes give none.
float ShakeOffset(float amplitude, float units) {
    // An amplitude of 2.5 with units 100 gives 250, so the draw is 0 to 249 and the offset 0.00 to
    // 2.49; an amplitude of 3 with units 1 gives 0, 1 or 2.
    const double product = static_cast<double>(amplitude) * units;
    // Written as a negated comparison because NaN fails every comparison and so ends up here as
    // well.
    if (!(std::fabs(product) < 2147483647.0)) return 0.0f;
    const int32_t m = std::abs(float_to_i32(product));
    // An amplitude too small for one unit would otherwise divide by zero.
    return m == 0 ? 0.0f : static_cast<float>(RandomDraw() % m) / units;
}

float Sign() {
    return RandomDraw() % 2 == 0 ? -1.0f : 1.0f;
}

// New offsets every 1/60 s while an amplitude is set; units 100 for planes (hundredths
// of a pixel), 1 for sprites (whole pixels).
bool StepShake(double& clock, double step, float ax, float ay, float units, float* dx, float* dy) {
    // The clock also runs while no amplitude is set, so a shake that begins after a pause can show
    // on its first step.
    clock += step;
    if ((ax == 0.0f && ay == 0.0f) || clock < kShakePeriod) return false;
    // One pair of offsets is drawn however long the step was, and the whole periods are then taken
    // off the clock: 0.04 s leaves about 0.0067 s. An axis without amplitude stays at 0.
    const float ox = ShakeOffset(ax, units), oy = ShakeOffset(ay, units);
    const float sy = Sign(), sx = Sign();
    *dx = sx * ox;
    *dy = sy * oy;
    while (clock > kShakePeriod) clock -= kShakePeriod;
    return true;
}

// What the walk tells its caller besides the end.
struct walk_result_t {
    bool ended = false;    // an end action was reached
    bool rewound = false;  // a rewind returned at once
    bool moved = false;    // a timed move, a zoom off 1 or a rotation ran
    double carried = 0.0;  // the step left for shake and scroll
};

void Rearm(LayerAction& action) {
    action.state |= kActionActive;
    action.Progress(-1.0);
}

// Makes the actions behind the label active again, or the whole program when no label is named.
// With the label at index 2 of six entries, 3 to 5 are rearmed and the earlier ones stay finished.
// A rewind standing behind its label rearms itself too, which is what makes the loop repeat.
void Rewind(action_program_t& program, const LayerAction& rewind) {
    size_t from = 0;
    if (!rewind.name.empty()) {
        const auto label = std::find_if(program.begin(), program.end(), [&](const LayerAction& a) {
            return a.code == kActionLabel && a.name == rewind.name;
        });
        // An unknown label is logged and the program restarts from its first action.
        if (label == program.end())
            WriteLogLine("rewind error. is not found label [%s]", rewind.name.c_str());
        else
            from = static_cast<size_t>(label - program.begin()) + 1;
    }
    for (size_t i = from; i < program.size(); ++i) Rearm(program[i]);
}

// Runs the actions of a program in order. `capture` takes an action's start values
// from the layer, `apply` applies it with a progress; both see the live program
// entry, looked up by index, since applying may change other layers' programs.
template <class Capture, class Apply>
walk_result_t WalkProgram(action_program_t& program, double step, Capture capture, Apply apply) {
    walk_result_t result;
    // The first actions get the whole step; behind a finished sequential action only its overrun
    // is left.
    result.carried = step;
    bool stopped = false;
    for (size_t i = 0; i < program.size(); ++i) {
        LayerAction& action = program[i];
        const float g = ActionProgress(action, result.carried);
        if (!action.active()) continue;
        // The bit falls before the action is applied, so the end value is still written in this
        // walk and the next walk passes the action over.
        if (g >= 1.0f) action.state &= ~kActionActive;
        // Start values are taken when the action begins and not when it is attached, so a move
        // queued behind another starts where that one left the layer.
        if (action.duration == 0.0 || g == 0.0f || action.started == 0) capture(action);
        if (action.code == kActionEnd) {
            // The actions behind the end are not reached, and the program is left uncleared.
            result.ended = true;
            return result;
        }
        if (action.code == kActionRewind) {
            // Copied because Rewind changes the entries of the program this one lives in.
            const LayerAction rewind = action;
            Rewind(program, rewind);
            // The rearmed actions wait for the next step; going on here could loop forever over
            // actions without duration.
            result.rewound = true;
            return result;
        }
        if (action.duration > 0.0 && (action.code == kActionMoveTo || action.code == kActionMoveBy))
            result.moved = true;
        apply(action, g);
        // Applying may have shortened the program, and the earlier reference may no longer hold,
        // so the entry is looked up again.
        if (i >= program.size()) break;
        LayerAction& after = program[i];
        // An action that is not sequential lets the walk go on at once, so it runs side by side
        // with the next. An active sequential one holds back all behind it. Once finished it
        // passes on its overrun: an elapsed time of 1.05 on a duration of 1.0 leaves 0.05 for the
        // actions that follow.
        if (after.sequential()) {
            if (after.active()) {
                stopped = true;
                break;
            }
            // Skipping finishes actions without their time: no overrun then.
            result.carried = std::max(0.0, after.elapsed - after.duration);
        }
    }
    // Finished entries stay in the list while anything is active, since a later rewind may need to
    // rearm them.
    if (!stopped &&
        std::none_of(program.begin(), program.end(), [](const LayerAction& a) { return a.active(); }))
        program.clear();
    return result;
}

void SetLayerPriority(SceneLayer* layer, int32_t priority) {
    // The callers pass the result of a lookup, so a null layer is ignored.
    if (layer) layer->priority = priority;
}

void SetSoundVolume(const LayerAction& action) {
    if (action.name.empty()) return;
    const std::shared_ptr<DSSound> sound = DirectSound::FindSound(action.name.c_str());
    // Shifts the script's scale to DirectSound's: 10000 becomes 0, full volume, 7000 becomes
    // -3000, and 0 becomes -10000, silence.
    if (sound) sound->SetVolume(static_cast<int32_t>(action.first) - 10000);
}

// ---- planes ----------------------------------------------------------------------------------

void CapturePlane(CLayer* p, LayerAction& a) {
    // Start values are stored in the unit of the targets, or the interpolation would mix two
    // scales. Zoom is taken relative to base_scale, so a scale of 3 with base_scale 2 is stored as
    // 1.5; rotation is stored in degrees and alpha as an integer from 0 to 255.
    switch (a.code) {
        case kActionPivot:
            a.start1 = Bits(p->pivot.x), a.start2 = Bits(p->pivot.y);
            break;
        case kActionMoveTo:
        case kActionMoveBy:
            a.start1 = Bits(p->position.x), a.start2 = Bits(p->position.y);
            break;
        case kActionFade:
            a.start1 = p->colour >> 24;
            break;
        case kActionZoom:
            a.start1 = Bits(p->scale.x / p->base_scale), a.start2 = Bits(p->scale.y / p->base_scale);
            break;
        case kActionRotate:
            a.start1 = Bits(p->rotation * kDegrees);
            break;
        case kActionShake:
            a.start1 = Bits(p->shake_x), a.start2 = Bits(p->shake_y);
            break;
        case kActionScroll:
            a.start1 = Bits(p->scroll_u), a.start2 = Bits(p->scroll_v);
            break;
        case kActionColour:
            a.start1 = p->colour;
            break;
        default:
            break;
    }
}

void ApplyPlane(CLayer* p, const LayerAction& a, float g, bool* moved) {
    // Worked out for each type, but used only by those with float words; the integer types read
    // the words directly below.
    const float x = Lerp(F(a.start1), F(a.first), g), y = Lerp(F(a.start2), F(a.second), g);
    switch (a.code) {
        case kActionPivot:
            // Only an instant pivot shifts the position: from 0 to 10 with base_scale 2 adds 20.
            // The base shifts by the same amount, or the next shake would set the picture back to
            // its old place.
            if (a.duration == 0.0) {
                // The picture stays where it is.
                p->position.x += (F(a.first) - F(a.start1)) * p->base_scale;
                p->position.y += (F(a.second) - F(a.start2)) * p->base_scale;
                p->base_x += (F(a.first) - F(a.start1)) * p->base_scale;
                p->base_y += (F(a.second) - F(a.start2)) * p->base_scale;
            }
            p->pivot = {x, y};
            break;
        case kActionMoveTo:
            p->position = {x, y, 0.0f};
            p->base_x = x, p->base_y = y;
            break;
        case kActionMoveBy: {
            // The target is a distance here, not an end point: from 100 with a distance of 50,
            // progress 0.5 gives 125.
            const float bx = F(a.start1) + F(a.first) * g, by = F(a.start2) + F(a.second) * g;
            p->position = {bx, by, 0.0f};
            p->base_x = bx, p->base_y = by;
            break;
        }
        case kActionFade:
            p->SetAlpha(static_cast<uint32_t>(std::clamp(
                LerpInt(static_cast<int32_t>(a.start1), static_cast<int32_t>(a.first), g), 0, 255)));
            return;
        case kActionZoom:
            p->scale = {x * p->base_scale, y * p->base_scale};
            if (x != 1.0f || y != 1.0f) *moved = true;
            break;
        case kActionRotate:
            p->rotation = x / kDegrees;
            if (x != 0.0f) *moved = true;
            break;
        case kActionShake:
            p->shake_x = x, p->shake_y = y;
            // StepShake gives no more offsets once both amplitudes are 0, so the last one has to
            // be removed here.
            if (x == 0.0f && y == 0.0f) p->position = {p->base_x, p->base_y, 0.0f};
            break;
        case kActionBlend: {
            static constexpr uint32_t kFactors[5][2] = {
                {d3d::blend::kOne, d3d::blend::kZero},
                {d3d::blend::kSrcAlpha, d3d::blend::kInvSrcAlpha},
                {d3d::blend::kSrcAlpha, d3d::blend::kOne},
                {d3d::blend::kZero, d3d::blend::kInvSrcColor},
                {d3d::blend::kZero, d3d::blend::kInvDestColor},
            };
            // Modes 0 to 4 pick a pair of blend factors, among them 0 opaque, 1 ordinary alpha and
            // 2 additive. A negative mode sets the mosaic from the second value instead, and 5 or
            // more changes nothing.
            const auto mode = static_cast<int32_t>(a.first);
            if (mode < 0) {
                p->mosaic = static_cast<int32_t>(a.second);
            } else if (mode < 5) {
                p->src_blend = kFactors[mode][0];
                p->dest_blend = kFactors[mode][1];
            }
            return;
        }
        case kActionPriority:
            SetLayerPriority(LayerOfPlane(p), static_cast<int32_t>(a.first));
            return;
        case kActionScroll:
            // These are speeds in texture units per second and outlast the action: StepScroll goes
            // on applying them until another scroll action changes them.
            p->scroll_u = x, p->scroll_v = y;
            return;
        case kActionSoundVolume:
            SetSoundVolume(a);
            return;
        case kActionColour:
            p->colour = LerpColour(a.start1, a.first, g);
            p->flags |= D3DPlane::kDirtyColour;
            return;
        default:
            return;
    }
    // Reached by the pivot, move, zoom, rotation and shake cases, which change the geometry; the
    // others have returned.
    p->flags |= D3DPlane::kDirtyPosition;
}

// Wraps the texture coordinates back towards [-1, 1] once the quad has left it.
void WrapAxis(std::vector<D3DPlane::Vertex1*>& quad, float D3DPlane::Vertex1::*axis) {
    // The same whole number is taken off each vertex, so the quad keeps its width in the texture
    // and a repeating texture shows no jump: 1.2 to 2.2 becomes 0.2 to 1.2, and -2.3 to -1.3
    // becomes -1.3 to -0.3. The list must not be empty.
    float lo = quad[0]->*axis, hi = lo;
    for (auto* v : quad) lo = std::min(lo, v->*axis), hi = std::max(hi, v->*axis);
    float whole = 0.0f;
    if (hi < -1.0f)
        whole = std::trunc(hi);
    else if (lo > 1.0f)
        whole = std::trunc(lo);
    if (whole != 0.0f)
        for (auto* v : quad) v->*axis -= whole;
}

void StepScroll(CLayer* p, double step) {
    // A vertex shorter than Vertex1 has no room for the coordinates written below.
    if ((p->scroll_u == 0.0f && p->scroll_v == 0.0f) || !p->vertex_buffer ||
        p->stride < sizeof(D3DPlane::Vertex1))
        return;
    // Holds pointers into the plane's own vertex data, which must not be resized before the
    // wrapping is done.
    std::vector<D3DPlane::Vertex1*> quad;
    for (uint32_t i = 0; i < p->vertex_count; ++i) {
        // The first texture set follows x, y, z, rhw and the colour in both formats.
        auto* v = reinterpret_cast<D3DPlane::Vertex1*>(p->vertices.data() + size_t{i} * p->stride);
        v->u += static_cast<float>(p->scroll_u * step);
        v->v += static_cast<float>(p->scroll_v * step);
        quad.push_back(v);
    }
    if (quad.empty()) return;
    WrapAxis(quad, &D3DPlane::Vertex1::u);
    WrapAxis(quad, &D3DPlane::Vertex1::v);
    p->Transform(true);
}

bool IsWhole(float v) {
    return std::trunc(v) == v;
}

}  // namespace

float ActionProgress(LayerAction& action, double step) {
    return action.Progress(step);
}

int32_t RunPlaneProgram(CLayer* plane, double step) {
    bool moved = false;
    const walk_result_t walk = WalkProgram(
        plane->program, step, [plane](LayerAction& a) { CapturePlane(plane, a); },
        [plane, &moved](const LayerAction& a, float g) { ApplyPlane(plane, a, g, &moved); });
    // A program that ended or rewound skips shake, scroll and the filter choice for this step.
    if (walk.ended) return 0;
    if (walk.rewound) return 1;
    float dx = 0.0f, dy = 0.0f;
    if (StepShake(plane->shake_clock, walk.carried, plane->shake_x, plane->shake_y, 100.0f, &dx, &dy)) {
        // Set from the base rather than added to the shown position, so the offsets do not pile
        // up.
        plane->position = {plane->base_x + dx, plane->base_y + dy, 0.0f};
        plane->flags |= D3DPlane::kDirtyPosition;
    }
    StepScroll(plane, walk.carried);
    const bool scrolling = plane->scroll_u != 0.0f || plane->scroll_v != 0.0f;
    // Point sampling needs texels to fall exactly on pixels. Scrolling, a timed move, zoom,
    // rotation, a scaled screen or a fractional pivot such as 0.5 breaks that, and linear
    // filtering is used.
    const bool point = !scrolling && !walk.moved && !moved && scene_screen.scale == 1.0 &&
                       plane->scale.x == 1.0f && plane->scale.y == 1.0f && plane->rotation == 0.0f &&
                       IsWhole(plane->pivot.x) && IsWhole(plane->pivot.y);
    plane->filter = point ? d3d::filter::kPoint : d3d::filter::kLinear;
    return 1;
}

int32_t RunSpriteProgram(CSprite* owner, double step) {
    ISprite* s = owner->sprite.get();
    // Without a sprite the program stands still, and the layer is not reported as ended.
    if (!s) return 1;
    const float layout = static_cast<float>(scene_screen.scale);
    auto capture = [s](LayerAction& a) {
        switch (a.code) {
            case kActionMoveTo:
            case kActionMoveBy:
                a.start1 = Bits(s->x), a.start2 = Bits(s->y);
                break;
            case kActionFade:
                a.start1 = s->colour >> 24;
                break;
            case kActionZoom:
                a.start1 = Bits(s->scale_x), a.start2 = Bits(s->scale_y);
                break;
            case kActionColour:
                a.start1 = s->colour;
                break;
            default:
                break;
        }
    };
    auto apply = [owner, s, layout](const LayerAction& a, float g) {
        const float x = Lerp(F(a.start1), F(a.first), g), y = Lerp(F(a.start2), F(a.second), g);
        // Pivot, rotation and scroll have no case for sprites: such an action passes through the
        // program without changing the picture.
        switch (a.code) {
            case kActionMoveTo:
                s->x = owner->base_x = x;
                s->y = owner->base_y = y;
                break;
            case kActionMoveBy:
                s->x = owner->base_x = F(a.start1) + F(a.first) * g;
                s->y = owner->base_y = F(a.start2) + F(a.second) * g;
                break;
            case kActionFade:
                s->colour =
                    (s->colour & 0x00FFFFFFu) |
                    (static_cast<uint32_t>(std::clamp(
                         LerpInt(static_cast<int32_t>(a.start1), static_cast<int32_t>(a.first), g), 0, 255))
                     << 24);
                break;
            case kActionZoom:
                // The captured scale already contains the screen scale, so only the target is
                // multiplied by it: at screen scale 1.5, going from 1.5 to a target of 2 ends at
                // 3.0 and stands at 2.25 halfway.
                s->scale_x = F(a.start1) + (layout * F(a.first) - F(a.start1)) * g;
                s->scale_y = F(a.start2) + (layout * F(a.second) - F(a.start2)) * g;
                break;
            case kActionShake:
                owner->shake_x = x, owner->shake_y = y;
                if (x == 0.0f && y == 0.0f) s->x = owner->base_x, s->y = owner->base_y;
                break;
            case kActionBlend:
                s->blend_mode = static_cast<int32_t>(a.first);
                break;
            case kActionAnimate:
                // Once (9) or looped (25), visible and playing.
                s->SetAnimation(a.name.c_str(), a.first != 0 ? 25u : 9u, 0.0);
                break;
            case kActionPriority:
                SetLayerPriority(FindLayer(owner->layer_name.c_str()), static_cast<int32_t>(a.first));
                break;
            case kActionSoundVolume:
                SetSoundVolume(a);
                break;
            case kActionColour:
                s->colour = LerpColour(a.start1, a.first, g);
                break;
            default:
                break;
        }
    };
    const walk_result_t walk = WalkProgram(owner->program, step, capture, apply);
    if (walk.ended) return 0;
    if (walk.rewound) return 1;
    float dx = 0.0f, dy = 0.0f;
    if (StepShake(owner->shake_clock, walk.carried, owner->shake_x, owner->shake_y, 1.0f, &dx, &dy)) {
        s->x = owner->base_x + dx;
        s->y = owner->base_y + dy;
    }
    s->filter = s->scale_x == 1.0f && s->scale_y == 1.0f ? d3d::filter::kPoint : d3d::filter::kLinear;
    return 1;
}

int32_t RunModelProgram(CL2DModel* m, double step) {
    auto capture = [m](LayerAction& a) {
        switch (a.code) {
            case kActionPivot:
                a.start1 = Bits(m->pivot_x), a.start2 = Bits(m->pivot_y);
                break;
            case kActionMoveTo:
            case kActionMoveBy:
                a.start1 = Bits(m->position_x), a.start2 = Bits(m->position_y);
                break;
            case kActionFade:
            case kActionColour:
                // Opacity from 0 to 1 is stored as 0 to 255, the range of the fade targets: 0.5
                // becomes 128.
                a.start1 =
                    static_cast<uint32_t>(std::clamp(float_to_i32(std::round(m->opacity * 255.0f)), 0, 255));
                break;
            case kActionZoom:
                a.start1 = Bits(m->scale_x), a.start2 = Bits(m->scale_y);
                break;
            case kActionRotate:
                a.start1 = Bits(m->rotation * kDegrees);
                break;
            case kActionShake:
                a.start1 = Bits(m->shake_x), a.start2 = Bits(m->shake_y);
                break;
            default:
                break;
        }
    };
    auto apply = [m](const LayerAction& a, float g) {
        const float x = Lerp(F(a.start1), F(a.first), g), y = Lerp(F(a.start2), F(a.second), g);
        // The figure has only an opacity: a colour acts through its alpha byte.
        const auto opacity = [m, &a, g](int32_t target) {
            m->opacity =
                static_cast<float>(std::clamp(LerpInt(static_cast<int32_t>(a.start1), target, g), 0, 255)) /
                255.0f;
        };
        // Blend and scroll have no case for figures and leave them unchanged.
        switch (a.code) {
            case kActionPivot:
                if (a.duration == 0.0) {
                    // The figure stays where it is.
                    const float dx = F(a.first) - F(a.start1), dy = F(a.second) - F(a.start2);
                    m->position_x += dx, m->position_y += dy;
                    m->base_x += dx, m->base_y += dy;
                }
                m->pivot_x = x, m->pivot_y = y;
                break;
            case kActionMoveTo:
                m->position_x = m->base_x = x;
                m->position_y = m->base_y = y;
                break;
            case kActionMoveBy:
                m->position_x = m->base_x = F(a.start1) + F(a.first) * g;
                m->position_y = m->base_y = F(a.start2) + F(a.second) * g;
                break;
            case kActionFade:
                opacity(static_cast<int32_t>(a.first));
                break;
            case kActionColour:
                // The top byte is the target: 0x80FFFFFF fades towards 128, about half opacity.
                opacity(static_cast<int32_t>(a.first >> 24));
                break;
            case kActionZoom:
                m->scale_x = x, m->scale_y = y;
                break;
            case kActionRotate:
                m->rotation = x / kDegrees;
                break;
            case kActionShake:
                m->shake_x = x, m->shake_y = y;
                if (x == 0.0f && y == 0.0f) m->position_x = m->base_x, m->position_y = m->base_y;
                break;
            case kActionAnimate:
                m->StartMotionGroup(a.name, static_cast<int32_t>(a.first));
                m->finished = false;
                break;
            case kActionPriority:
                SetLayerPriority(FindLayer(m->layer_name.c_str()), static_cast<int32_t>(a.first));
                break;
            case kActionSoundVolume:
                SetSoundVolume(a);
                break;
            default:
                break;
        }
    };
    const walk_result_t walk = WalkProgram(m->program, step, capture, apply);
    if (walk.ended) return 0;
    if (walk.rewound) return 1;
    float dx = 0.0f, dy = 0.0f;
    if (StepShake(m->shake_clock, walk.carried, m->shake_x, m->shake_y, 100.0f, &dx, &dy))
        m->position_x = m->base_x + dx, m->position_y = m->base_y + dy;
    return 1;
}

void AttachLayerActions(action_program_t& program, const action_program_t& actions, int32_t mode) {
    // Mode 0 drops the running actions, whose values stay where the last step put them; mode 1
    // puts the new ones in front, and other modes put them at the end. The actions must not be the
    // program itself, since a vector cannot insert its own range.
    if (mode == 0)
        program = actions;
    else if (mode == 1)
        program.insert(program.begin(), actions.begin(), actions.end());
    else
        program.insert(program.end(), actions.begin(), actions.end());
}

namespace {

// A program holding a move places its stand by script (code 1).
bool HoldsMove(const action_program_t& program) {
    return std::any_of(program.begin(), program.end(), [](const LayerAction& a) {
        return a.code == kActionMoveTo || a.code == kActionMoveBy;
    });
}

}  // namespace

size_t AttachPlaneActions(CLayer* plane, const action_program_t& actions, int32_t mode) {
    AttachLayerActions(plane->program, actions, mode);
    // Checked on the combined program, so a fade attached behind a move that is still listed sets
    // the code too. Nothing here sets it back.
    if (HoldsMove(plane->program)) plane->stand_position = 1;
    // The size of the whole program, not the number of actions just added.
    return plane->program.size();
}

size_t AttachModelActions(CL2DModel* model, const action_program_t& actions, int32_t mode) {
    AttachLayerActions(model->program, actions, mode);
    if (HoldsMove(model->program)) model->stand_position = 1;
    return model->program.size();
}

}  // namespace quenlow::scenario
