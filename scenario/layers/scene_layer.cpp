/*
 * Keeps the scene's live layers in one shared list and holds each layer's plane, sprite or model
 * from creation to removal. A creator clears the wanted name, builds the visual and appends the
 * layer at the end, so an existing layer is replaced rather than doubled. Once per frame
 * StepSceneLayers sorts the list, runs the layers' programs over a copy of it, drops those that
 * report their end, then refreshes the Live2D view and updates the models. Lookups return borrowed
 * pointers that the list can invalidate at the next removal.
 */
#include "scenario/layers/scene_layer.h"

#include <cmath>

#include "engine/script/script_name.h"
#include "graphics/sprite.h"
#include "olib/file_ids.h"
#include "olib/float_utils.h"
#include "olib/time_utils.h"
#include "scenario/layers/l2d_layer.h"
#include "scenario/layers/layer_actions.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/live2d/live2d_target.h"

namespace quenlow::scenario {

namespace {

// While on, frames advance by measured time and `last` holds the previous clock reading in
// seconds; the caller's step is then ignored.
struct real_time_t {
    bool on = false;
    double last = 0.0;
};

real_time_t& RealTime() {
    static real_time_t state;
    return state;
}

// An empty prefix matches every text; a text shorter than the prefix never matches.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           script::equal_ignoring_case(std::string_view(text).substr(0, prefix.size()), prefix);
}

const char* OrDefault(const char* name) {
    return name && *name ? name : "BG";
}

// A new layer at the end of the list; the creator fills its visual.
SceneLayer& AppendLayer(const char* name, int32_t kind, int32_t priority) {
    // Shared ownership lets the frame walk keep a layer alive after it has left the list. The
    // returned reference stays good when the list grows, because the layer itself does not move.
    auto layer = std::make_shared<SceneLayer>();
    layer->name = name;
    layer->kind = kind;
    layer->priority = priority;
    SceneLayers().push_back(layer);
    return *layer;
}

// Four pre-transformed vertices of a w × h quad from (0, 0), shifted half a pixel,
// showing the texture up to (u_max, v_max).
void MakeQuad(D3DPlane::Vertex1 out[4], float w, float h, float u_max, float v_max, uint32_t colour) {
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines texels up
    // with pixels: a quad 640 wide runs from -0.5 to 639.5. The order is top left, top right,
    // bottom left, bottom right, as a triangle strip needs.
    out[0] = {-0.5f, -0.5f, 0, 1, colour, 0, 0};
    out[1] = {w - 0.5f, -0.5f, 0, 1, colour, u_max, 0};
    out[2] = {-0.5f, h - 0.5f, 0, 1, colour, 0, v_max};
    out[3] = {w - 0.5f, h - 0.5f, 0, 1, colour, u_max, v_max};
}

// A stable merge sort: the order is not a strict weak ordering (a sprite between two
// planes of the same priority), so the standard sorts are not used.
template <class Before>
void MergeSort(layer_list_t& list, layer_list_t& scratch, size_t lo, size_t hi, Before before) {
    // `scratch` must be at least as long as the list, since the merge writes to it at the list's
    // own indexes.
    if (hi - lo < 2) return;
    const size_t mid = lo + (hi - lo) / 2;
    MergeSort(list, scratch, lo, mid, before);
    MergeSort(list, scratch, mid, hi, before);
    // The right half's element goes first only when it is strictly before the left one; on a tie
    // the left is taken, which keeps equal layers in their earlier order.
    size_t a = lo, b = mid, out = lo;
    while (a < mid && b < hi) scratch[out++] = before(*list[b], *list[a]) ? list[b++] : list[a++];
    while (a < mid) scratch[out++] = list[a++];
    while (b < hi) scratch[out++] = list[b++];
    // Moving back empties the scratch entries, so no extra references to the layers remain there.
    for (size_t i = lo; i < hi; ++i) list[i] = std::move(scratch[i]);
}

}  // namespace

// Runs when the last holder lets go, which for a layer removed during the frame walk is later than
// its removal from the list.
SceneLayer::~SceneLayer() {
    if (plane) plane->Release();
    if (sprite && sprite->sprite) sprite->sprite->Destroy();
    if (model) ReleaseModel(model);
}

layer_list_t& SceneLayers() {
    static layer_list_t layers;
    return layers;
}

std::string& CurrentLayerName() {
    static std::string name;
    return name;
}

// A non-empty name becomes the current one; null or empty falls back to the last name given. After
// "A", an empty name yields "A" again.
std::string ResolveLayerName(const char* name) {
    if (name && *name) CurrentLayerName() = name;
    return CurrentLayerName();
}

// ---- lookup ------------------------------------------------------------------------------

SceneLayer* FindLayer(const char* name) {
    // Matches by prefix, ignoring case, so "ch" finds "CH01". Null or empty matches the first
    // layer in the list. When several match, the earliest in list order wins.
    const std::string_view prefix = name ? name : "";
    for (const auto& layer : SceneLayers())
        if (StartsWithNoCase(layer->name, prefix)) return layer.get();
    return nullptr;
}

namespace {

// The first layer named exactly `name` whose content `has` accepts.
template <class Has>
SceneLayer* FindExact(const char* name, Has has) {
    // The content test lets the search pass over a layer of the right name that holds another kind
    // of visual. A null name looks for a layer whose name is empty.
    const std::string_view wanted = name ? name : "";
    for (const auto& layer : SceneLayers())
        if (has(*layer) && script::equal_ignoring_case(layer->name, wanted)) return layer.get();
    return nullptr;
}

}  // namespace

// Adds no reference: a caller that needs the plane beyond a possible removal must take its own, as
// CreatePictureLayer does.
CLayer* FindLayerPlane(const char* name) {
    SceneLayer* layer = FindExact(name, [](const SceneLayer& l) { return l.plane != nullptr; });
    return layer ? layer->plane : nullptr;
}

CSprite* FindLayerSprite(const char* name) {
    SceneLayer* layer = FindExact(name, [](const SceneLayer& l) { return l.sprite != nullptr; });
    return layer ? layer->sprite.get() : nullptr;
}

CL2DModel* FindLayerModel(const char* name) {
    SceneLayer* layer = FindExact(name, [](const SceneLayer& l) { return l.model != nullptr; });
    return layer ? layer->model : nullptr;
}

SceneLayer* LayerOfPlane(const D3DPlane* plane) {
    // The null test matters because sprite and model layers have a null plane and would otherwise
    // match a null argument.
    for (const auto& layer : SceneLayers())
        if (plane && layer->plane == plane) return layer.get();
    return nullptr;
}

// ---- creating and removing ------------------------------------------------------------------

void RemoveLayers(const char* name) {
    // Null removes everything, while an empty string removes only layers with an empty name. A
    // leading '*' inverts the choice: "*BG" removes all layers but "BG", and a bare "*" spares
    // only those with an empty name.
    layer_list_t& layers = SceneLayers();
    const bool all = name == nullptr;
    const std::string_view wanted = name ? name : "";
    const bool keep_only = !wanted.empty() && wanted[0] == '*';
    std::erase_if(layers, [&](const std::shared_ptr<SceneLayer>& layer) {
        const bool gone = all || script::equal_ignoring_case(layer->name, wanted) ||
                          (keep_only && !script::equal_ignoring_case(layer->name, wanted.substr(1)));
        // The flag tells a walk that still holds this layer in its copy to skip it.
        if (gone) layer->removed = true;
        return gone;
    });
}

// Goes by identity, not by name: if a program put a new layer under its own name while running,
// ending the old one leaves the new one in place.
void RemoveLayer(SceneLayer* layer) {
    std::erase_if(SceneLayers(), [layer](const std::shared_ptr<SceneLayer>& l) {
        if (l.get() != layer) return false;
        l->removed = true;
        return true;
    });
}

HRESULT CreateColorLayer(const char* name, uint32_t argb, int32_t priority, int32_t width, int32_t height) {
    name = OrDefault(name);
    // The old layer goes before the new one is built, so a failure below leaves the name without a
    // layer.
    RemoveLayers(name);
    const scene_screen_t& screen = scene_screen;
    const auto w = static_cast<float>(width * screen.scale);
    const auto h = static_cast<float>(height * screen.scale);
    CLayer* plane = D3DPlane::Make<CLayer>();
    D3DPlane::Vertex1 v[4];
    // There is no texture, so the texture coordinates stay 0 and the colour comes from the
    // vertices.
    MakeQuad(v, w, h, 0.0f, 0.0f, argb);
    plane->colour = argb;
    plane->position = {static_cast<float>(screen.left), static_cast<float>(screen.top), 0.0f};
    plane->base_x = plane->position.x;
    plane->base_y = plane->position.y;
    const HRESULT r =
        plane->CreateVB(d3d::Primitive::TriangleStrip, D3DPlane::kFvfTex1, v, 4, 0, d3d::Pool::SystemMem);
    if (d3d::Failed(r)) {
        // No layer owns the plane until AppendLayer's result takes it, so each failure path must
        // release it.
        plane->Release();
        return r;
    }
    plane->drawn_width = w;
    plane->drawn_height = h;
    plane->SetName(name);
    AppendLayer(name, kLayerPicture, priority).plane = plane;
    return S_OK;
}

namespace {

// The new plane shares the source's texture and takes its looks and its program.
HRESULT CopyPictureLayer(CLayer* plane, const CLayer* source) {
    // A source name that was not found arrives here as null and fails the copy.
    if (!source || !source->vertex_buffer || source->vertices.empty()) return E_FAIL;
    const HRESULT r = plane->CreateVB(source->primitive_type, source->fvf, source->vertices.data(),
                                      source->vertex_count, 0, d3d::Pool::SystemMem);
    if (d3d::Failed(r)) return r;
    if (source->texture) {
        // Both planes hold the same texture, so the copy takes a reference of its own and either
        // plane can go first.
        plane->texture = source->texture;
        plane->texture->AddRef();
        plane->flags |= D3DPlane::kHasTexture;
    }
    plane->surface_width = source->surface_width;
    plane->surface_height = source->surface_height;
    plane->pivot = source->pivot;
    plane->position = {source->position.x, source->position.y, 0.0f};
    plane->scale = source->scale;
    plane->rotation = source->rotation;
    plane->colour = source->colour;
    plane->filter = source->filter;
    plane->src_blend = source->src_blend;
    plane->dest_blend = source->dest_blend;
    plane->program = source->program;
    plane->tex_scale_u = source->tex_scale_u;
    plane->tex_scale_v = source->tex_scale_v;
    // Shake, scroll and base values come across as they stand, so the copy starts from the
    // source's present state and not from rest.
    plane->shake_x = source->shake_x;
    plane->shake_y = source->shake_y;
    plane->base_x = source->base_x;
    plane->base_y = source->base_y;
    plane->shake_clock = source->shake_clock;
    plane->scroll_u = source->scroll_u;
    plane->scroll_v = source->scroll_v;
    plane->base_scale = source->base_scale;
    plane->drawn_width = source->drawn_width;
    plane->drawn_height = source->drawn_height;
    // Position and alpha are marked as changed before Transform, since the assignments above set
    // the fields directly.
    plane->flags |= D3DPlane::kDirtyPosition | D3DPlane::kDirtyAlpha;
    return plane->Transform(true);
}

HRESULT LoadPictureLayer(CLayer* plane, const char* path, int32_t kind, float u, float v) {
    HRESULT r = plane->LoadTexture(path, 0, d3d::Format::Unknown, d3d::Pool::Managed);
    if (d3d::Failed(r)) return r;
    const D3DTexture* t = plane->texture;
    // The size of the original image is preferred; when it is recorded as 0, the size of the
    // texture's content stands in.
    const auto image_w = static_cast<float>(t->image_width ? t->image_width : t->content_width);
    const auto image_h = static_cast<float>(t->image_height ? t->image_height : t->content_height);
    const scene_screen_t& screen = scene_screen;
    // Stand pictures keep their own pixel size; other kinds follow the screen's scale.
    const float scale = kind == kLayerStand ? 1.0f : static_cast<float>(screen.scale);
    // Pivot and position are offset by the same unscaled half image. With the visual area at (0,
    // 0), an 800 × 600 image gets both at (400, 300).
    plane->pivot = {image_w * 0.5f, image_h * 0.5f};
    plane->position = {screen.left + image_w * 0.5f, screen.top + image_h * 0.5f, 0.0f};
    plane->base_x = plane->position.x;
    plane->base_y = plane->position.y;
    plane->tex_scale_u = u;
    plane->tex_scale_v = v;
    const float w = image_w * u * scale, h = image_h * v * scale;
    // The texture may be larger than its content, so the coordinates stop where the content does:
    // 800 pixels in a texture 1024 wide give 0.78125 for u = 1. With u = 2 both the coordinate
    // (1.5625) and the quad's width double. A texture size of 0 gives 0 instead of a division by
    // zero.
    const float u_max = t->width ? static_cast<float>(t->content_width) / t->width * u : 0.0f;
    const float v_max = t->height ? static_cast<float>(t->content_height) / t->height * v : 0.0f;
    D3DPlane::Vertex1 quad[4];
    MakeQuad(quad, w, h, u_max, v_max, 0xFFFFFFFFu);
    r = plane->CreateVB(d3d::Primitive::TriangleStrip, D3DPlane::kFvfTex1, quad, 4, 0, d3d::Pool::SystemMem);
    plane->drawn_width = w;
    plane->drawn_height = h;
    return r;
}

}  // namespace

HRESULT CreatePictureLayer(const char* name, int32_t kind, const char* path, int32_t priority, float u,
                           float v) {
    name = OrDefault(name);
    // The source of a copy is looked up before the new layer's name clears the list.
    CLayer* source = path && path[0] == '#' ? FindLayerPlane(path + 1) : nullptr;
    // The extra reference keeps the source's plane alive through the removal below, as when "BG"
    // is made again from "#BG".
    if (source) source->AddRef();
    RemoveLayers(name);
    CLayer* plane = D3DPlane::Make<CLayer>();
    HRESULT r;
    // A copy keeps the source's own texture factors; `u` and `v` count only for a loaded file.
    if (path && path[0] == '#') {
        r = CopyPictureLayer(plane, source);
        if (source) source->Release();
    } else {
        r = LoadPictureLayer(plane, path, kind, u, v);
    }
    if (d3d::Failed(r)) {
        plane->Release();
        return r;
    }
    plane->SetName(name);
    AppendLayer(name, kind, priority).plane = plane;
    return S_OK;
}

HRESULT CaptureLayer(const char* name, const char* source_name, float scale, int32_t priority) {
    name = OrDefault(name);
    d3d::Device* device = D3DDevice();
    if (!device) return E_FAIL;
    std::shared_ptr<d3d::Surface> source;
    uint32_t source_w = 0, source_h = 0;
    // A null source name means the back buffer; otherwise the top level of the named plane's
    // texture is copied.
    if (source_name) {
        const CLayer* layer = FindLayerPlane(source_name);
        d3d::Texture* texture = layer && layer->texture ? layer->texture->plain() : nullptr;
        if (texture) {
            source = texture->GetSurfaceLevel(0);
            source_w = texture->width();
            source_h = texture->height();
        }
        if (!source) {
            // Nothing to copy: the name is taken all the same.
            RemoveLayers(name);
            return S_OK;
        }
    } else {
        HRESULT r = device->GetBackBuffer(0, 0, &source);
        // Failing here leaves an existing layer of this name in place; failures after the removal
        // below do not.
        if (d3d::Failed(r) || !source) return d3d::Failed(r) ? r : E_FAIL;
        source_w = source->width();
        source_h = source->height();
    }
    // The source surface is already held, so a layer can be captured into its own name.
    RemoveLayers(name);
    // A texture needs at least one pixel each way, so a scale of 0 still gives 1 × 1.
    const auto w =
        static_cast<uint32_t>(std::max<int64_t>(1, float_to_i64(source_w * static_cast<double>(scale))));
    const auto h =
        static_cast<uint32_t>(std::max<int64_t>(1, float_to_i64(source_h * static_cast<double>(scale))));
    CLayer* plane = D3DPlane::Make<CLayer>();
    HRESULT r = plane->CreateTexture(w, h, d3d::Format::A8R8G8B8);
    std::shared_ptr<d3d::Surface> target;
    if (d3d::Succeeded(r)) {
        target = plane->texture->plain()->GetSurfaceLevel(0);
        if (!target) r = E_FAIL;
    }
    // At scale 1 source and target have the same size, and point filtering copies the pixels
    // unblended.
    if (d3d::Succeeded(r))
        r = device->StretchRect(source.get(), nullptr, target.get(), nullptr,
                                scale == 1.0f ? d3d::filter::kPoint : d3d::filter::kLinear);
    if (d3d::Failed(r)) {
        LogGraphicsFailure("CaptureLayer", r, name);
        plane->Release();
        return r;
    }
    const scene_screen_t& screen = scene_screen;
    // The pivot is the capture's middle and the position the middle of the visual area, in whole
    // pixels: edges 0 and 1279 give 639.5, which becomes 640.
    plane->pivot = {w * 0.5f, h * 0.5f};
    // Rounded half up.
    plane->position = {std::floor((screen.left + screen.right) / 2.0f + 0.5f),
                       std::floor((screen.top + screen.bottom) / 2.0f + 0.5f), 0.0f};
    plane->base_x = plane->position.x;
    plane->base_y = plane->position.y;
    plane->drawn_width = static_cast<float>(w);
    plane->drawn_height = static_cast<float>(h);
    plane->captured = 1;
    plane->flags |= D3DPlane::kDirtyPosition;
    plane->SetName(name);
    plane->texture->SetName(name);
    AppendLayer(name, kLayerPicture, priority).plane = plane;
    return S_OK;
}

CSprite* CreateSpriteLayer(const char* name, const char* file) {
    std::shared_ptr<ISprite> sprite;
    if (file && file[0] == '#') {
        const CSprite* source = FindLayerSprite(file + 1);
        if (source && source->sprite) sprite = source->sprite->Copy();
    } else if (file) {
        sprite = ISprite::CreateFromFile(file, 1);
    }
    // Unlike the picture creators, this one removes the old layer only once the new sprite exists,
    // so a failed load changes nothing.
    if (!sprite) return nullptr;
    // The name is copied before any removal, so it stays valid even if it belonged to a layer
    // about to go. A null name stays empty here and does not become "BG".
    const std::string layer_name = name ? name : "";
    RemoveLayers(layer_name.c_str());
    const scene_screen_t& screen = scene_screen;
    sprite->scale_x = sprite->scale_y = static_cast<float>(screen.scale);
    sprite->filter = screen.scale == 1.0 ? d3d::filter::kPoint : d3d::filter::kLinear;
    auto owned = std::make_unique<CSprite>();
    owned->sprite = std::move(sprite);
    owned->layer_name = layer_name;
    // Taken before the move below, which leaves `owned` empty.
    CSprite* raw = owned.get();
    AppendLayer(layer_name.c_str(), kLayerSprite, 110).sprite = std::move(owned);
    return raw;
}

void SyncLive2DView() {
    // The comparison has to come before the record is overwritten. A change of scale alone is
    // stored without asking for a rebuild.
    const scene_screen_t& s = scene_screen;
    const live2d_view_t now{s.left, s.top, s.right, s.bottom, s.client_width, s.client_height, s.scale};
    // A changed view makes the compose sprite again before the next picture.
    if (now.left != live2d_view.left || now.top != live2d_view.top || now.right != live2d_view.right ||
        now.bottom != live2d_view.bottom || now.client_width != live2d_view.client_width ||
        now.client_height != live2d_view.client_height)
        Live2DViewRecord().rebuild = true;
    live2d_view = now;
}

CL2DModel* CreateL2DLayer(const char* name, int32_t kind, const char* file, int32_t priority) {
    if (!file || !*file) return nullptr;
    // Brings the view record up to date before the model is loaded or duplicated.
    SyncLive2DView();
    // Held by a unique_ptr so that the early returns below free the model; they also leave any
    // existing layer of the name untouched.
    auto model = std::make_unique<CL2DModel>();
    const bool copy = file[0] == '#';
    if (copy) {
        // The copy is made before a layer of its own name goes, which may be its source.
        CL2DModel* source = FindLayerModel(file + 1);
        if (!source || !model->DuplicateModel(*source)) return nullptr;
    } else {
        // Without a file table the name is used as a path directly; with one, a lookup that finds
        // nothing ends the creation.
        const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, 17, file) : file;
        if (!path || !model->LoadModel(path, false)) return nullptr;
    }
    const std::string layer_name = name && *name ? name : kind == kLayerL2D ? "BG" : "";
    RemoveLayers(layer_name.c_str());
    const scene_screen_t& screen = scene_screen;
    // Only a loaded model is centred in the visual area; a copy keeps the position it has after
    // duplication.
    if (!copy) {
        model->position_x = static_cast<float>(screen.left + screen.width() / 2.0);
        model->position_y = static_cast<float>(screen.top + screen.height() / 2.0);
    }
    model->base_x = model->position_x, model->base_y = model->position_y;
    model->layer_name = layer_name;
    CL2DModel* raw = model.release();  // the live list owns it from here
    AppendLayer(layer_name.c_str(), kind, priority).model = raw;
    return raw;
}

// ---- per frame --------------------------------------------------------------------------------

void SortSceneLayers() {
    // Lower priorities come first. Among planes of equal priority the one further right comes
    // first: x = 500 precedes x = 200. Any other tie keeps its order.
    layer_list_t& layers = SceneLayers();
    layer_list_t scratch(layers.size());
    MergeSort(layers, scratch, 0, layers.size(), [](const SceneLayer& a, const SceneLayer& b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.plane && b.plane && a.plane->position.x > b.plane->position.x;
    });
}

void SetRealTimeStepping(bool on) {
    RealTime().on = on;
    // Resetting the clock keeps the first measured step from including the time before the switch.
    RealTime().last = GetTimeSeconds();
}

void StepSceneLayers(double step) {
    if (RealTime().on) {
        const double now = GetTimeSeconds();
        // With a last reading of 10.00 and a present one of 10.05, the frame advances 0.05 seconds
        // whatever the caller passed.
        step = now - RealTime().last;
        RealTime().last = now;
    }
    // Sorting before the copy makes programs run in layer order. Layers created during the walk
    // are not in the copy and first run in the next call.
    SortSceneLayers();
    // A copy: programs may remove layers (their own or others') while they run.
    const layer_list_t walk = SceneLayers();
    for (const auto& layer : walk) {
        // An earlier program in this same walk may have removed this layer.
        if (layer->removed) continue;
        // A layer without a visual has no program to end it, so it stays.
        int32_t alive = 1;
        if (layer->plane)
            alive = RunPlaneProgram(layer->plane, step);
        else if (layer->sprite)
            alive = RunSpriteProgram(layer->sprite.get(), step);
        else if (layer->model)
            alive = RunModelProgram(layer->model, step);
        // The copy still holds the layer, so its visual is not destroyed under the loop; what was
        // removed goes when this function returns, after the models' update.
        if (!alive) RemoveLayer(layer.get());
    }
    // Repeated after the programs, so the models are updated against the screen values as they now
    // stand.
    SyncLive2DView();
    UpdateAllModels(step);
    // A period of 0 or less means no capture is running, and its time stands still.
    if (PeriodicCapture().period > 0.0) PeriodicCapture().elapsed += step;
}

periodic_capture_t& PeriodicCapture() {
    static periodic_capture_t capture;
    return capture;
}

}  // namespace quenlow::scenario
