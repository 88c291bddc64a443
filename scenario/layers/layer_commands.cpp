/*
 * Turns scene commands into layers and into action programs for them. Actions gather in one shared
 * pending list, their targets already converted to client pixels, opacity or packed colour where
 * the type needs it. A call of type 0 then moves them to a layer, behind what its program still
 * holds, and runs that program once with a zero step. The order of calls matters: the actions come
 * first, the hand-over last. Showing a picture also sets the current layer name, on which a later
 * hand-over without a name relies.
 */
#include "scenario/layers/layer_commands.h"

#include <bit>
#include <string>

#include "engine/script/script_name.h"
#include "graphics/image_cache.h"
#include "graphics/shell_services.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/scene_layer.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"

namespace quenlow::scenario {

namespace {

// This value and the next are markers compared exactly, so a real duration of 1000 seconds cannot
// be asked for: it becomes 0.
constexpr double kNoDuration = 1000.0;
constexpr int32_t kDefaultEase = 1000;

// The first and second target words of an action by type (float bits or integers).
void SetTargets(LayerAction& a, int32_t alpha, int32_t red, int32_t green, int32_t blue, float x, float y) {
    const scene_screen_t& s = scene_screen;
    const double scale = s.scale;
    auto set = [&a](float first, float second) {
        a.first = std::bit_cast<uint32_t>(first);
        a.second = std::bit_cast<uint32_t>(second);
    };
    switch (a.code) {
        case kActionPivot:
        case kActionMoveBy:
            set(static_cast<float>(x * 1280.0 * scale), static_cast<float>(y * 720.0 * scale));
            break;
        // Unlike a relative move, an absolute one adds the picture's margin. With scale 1.5 and
        // left 300, x = 0.5 gives 0.5 * 1280 * 1.5 + 300 = 1260.
        case kActionMoveTo:
            set(static_cast<float>(x * 1280.0 * scale + s.left),
                static_cast<float>(y * 720.0 * scale + s.top));
            break;
        case kActionFade:
            a.first = static_cast<uint32_t>(float_to_i32(x * 255.0));
            a.second = 0;
            break;
        case kActionZoom:
        case kActionScroll:
            set(x, y);
            break;
        case kActionRotate:
            set(x * 360.0f, 0.0f);
            break;
        case kActionShake:
            set(static_cast<float>(x * scale), static_cast<float>(y * scale));
            break;
        case kActionBlend:
            a.first = static_cast<uint32_t>(float_to_i32(x));
            a.second = static_cast<uint32_t>(float_to_i32(y));
            break;
        case kActionPriority:
        case kActionAnimate:
            a.first = static_cast<uint32_t>(float_to_i32(x));
            a.second = 0;
            break;
        case kActionSoundVolume:
            // Multiplied before the integer division, so small volumes keep their precision: x =
            // 80 at level 50 gives 40.
            a.first = static_cast<uint32_t>(float_to_i32(x) * settings::sound_effect_level / 100);
            a.second = 0;
            break;
        case kActionColour:
            // Packed by addition: 255, 16, 32, 48 give 0xFF102030. A part outside 0..255 would
            // carry into its neighbour.
            a.first = (static_cast<uint32_t>(alpha) << 24) + (static_cast<uint32_t>(red) << 16) +
                      (static_cast<uint32_t>(green) << 8) + static_cast<uint32_t>(blue);
            a.second = 0;
            break;
        default:
            set(0.0f, 0.0f);
            break;
    }
}

// The list is emptied before the layer is looked up, so a name that matches nothing still discards
// the gathered actions. With four pending, x = 2 hands over the last two; an index past the end
// hands over none, yet the layer's program still runs.
void HandOver(const char* name, float x) {
    action_program_t& pending = PendingLayerActions();
    const int32_t first = x >= 1.0f ? float_to_i32(x) : 0;
    action_program_t actions;
    if (first >= 0 && static_cast<size_t>(first) < pending.size())
        actions.assign(pending.begin() + first, pending.end());
    pending.clear();
    const std::string layer_name = ResolveLayerName(name);
    // Held for the run: its end action takes it out of the list.
    std::shared_ptr<SceneLayer> layer;
    for (const auto& l : SceneLayers())
        if (script::equal_ignoring_case(l->name, layer_name) && (l->plane || l->sprite || l->model)) {
            layer = l;
            break;
        }
    if (!layer) return;
    int32_t alive = 1;
    if (layer->plane) {
        AttachPlaneActions(layer->plane, actions, 2);
        alive = RunPlaneProgram(layer->plane, 0.0);
    } else if (layer->model) {
        AttachModelActions(layer->model, actions, 2);
        alive = RunModelProgram(layer->model, 0.0);
    } else {
        CSprite* sprite = layer->sprite.get();
        AttachLayerActions(sprite->program, actions, 2);
        // The whole program is searched, so a move left from an earlier hand-over also marks the
        // sprite as placed.
        for (const LayerAction& a : sprite->program)
            if (a.code == kActionMoveTo || a.code == kActionMoveBy) sprite->placed = true;
        alive = RunSpriteProgram(sprite, 0.0);
    }
    if (!alive) RemoveLayer(layer.get());
}

}  // namespace

action_program_t& PendingLayerActions() {
    static action_program_t pending;
    return pending;
}

uint32_t ShowPicture(const char* picture, const char* layer, uint32_t argb, int32_t priority, float w,
                     float h) {
    const bool named = layer && *layer;
    const std::string name = named ? layer : "BG";
    if (priority < 0) priority = named ? 1 : 0;
    // Set before anything is created, so the name stays current even when the picture cannot be
    // found.
    CurrentLayerName() = name;
    if (!picture || !*picture) {
        return CreateColorLayer(name.c_str(), argb, priority, w < 0.0f ? 1280 : float_to_i32(w),
                                h < 0.0f ? 720 : float_to_i32(h));
    }
    const float u = w < 0.0f ? 1.0f : w, v = h < 0.0f ? 1.0f : h;
    // A scene's picture is shown once: it is not kept in the image cache.
    const image_cache_bypass_t uncached;
    if (picture[0] == '#') {
        const std::string copy = picture[1] ? picture : "#BG";
        return CreatePictureLayer(name.c_str(), kLayerPicture, copy.c_str(), priority, u, v);
    }
    const std::string file = std::string("visual\\") + picture;
    const char* path = GetDataPathA(g_data_file_table, 18, file.c_str());
    if (!path) return E_FAIL;
    const std::string resolved = path;
    return CreatePictureLayer(name.c_str(), kLayerPicture, resolved.c_str(), priority, u, v);
}

void AddLayerAction(int32_t type, int32_t alpha, int32_t red, int32_t green, int32_t blue, const char* name,
                    int32_t ease, float x, float y, double duration) {
    if (type == 0) {
        HandOver(name, x);
        return;
    }
    // Scene effects switched off, or skipping: every action completes at once.
    double seconds = settings::adv_effect_enable && app::skip_mode == 0 ? duration : 0.0;
    // Tested after the skip rule; either way the action ends up with no duration.
    if (seconds == kNoDuration) seconds = 0.0;
    if (ease == kDefaultEase) ease = 0;
    LayerAction action(type, 0.0f, 0.0f, seconds, ease);
    SetTargets(action, alpha, red, green, blue, x, y);
    if (name) action.name = name;
    PendingLayerActions().push_back(std::move(action));
}

}  // namespace quenlow::scenario
