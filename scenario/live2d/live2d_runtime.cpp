/*
 * Supplies the shared groundwork under the figures: range-limited parameters, keyframed motions
 * that blend into them, a list of loaded textures, and the lists of live and released models.
 * Motion::Read turns JSON into curves, StartMotionPriority queues the motion, and UpdateMotion
 * then samples it at its own running time and writes it through the store under a fade weight.
 * UpdateAllModels advances the live models from one accumulated clock. A released model leaves the
 * live list at once but is destroyed only by a later FlushReleasedModels. The lists, the clock and
 * the kept offscreen size are function-local statics, so every caller sees the same ones.
 */
#include "scenario/live2d/live2d_runtime.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "graphics/d3d_app.h"
#include "graphics/settings.h"
#include "olib/log.h"
#include "scenario/live2d/live2d_model.h"

namespace quenlow::scenario {

// ---- parameters ---------------------------------------------------------------------------------

void ParameterStore::Define(const std::string& id, float minimum, float maximum, float fallback) {
    // Defining a known id again keeps its slot and replaces its range and current value.
    auto it = index_.find(id);
    if (it == index_.end()) {
        it = index_.emplace(id, values_.size()).first;
        values_.push_back(0.0f);
        ranges_.push_back({});
    }
    // The bounds are put in order first because std::clamp requires the lower one not to exceed
    // the upper.
    ranges_[it->second] = {std::min(minimum, maximum), std::max(minimum, maximum)};
    values_[it->second] = std::clamp(fallback, ranges_[it->second].minimum, ranges_[it->second].maximum);
}

// Leaves *range untouched when it returns null, so callers must test the pointer first. The
// pointers go stale once Define adds a parameter, since that can reallocate both vectors.
float* ParameterStore::Slot(const std::string& id, range_t** range) {
    auto it = index_.find(id);
    if (it == index_.end()) return nullptr;
    *range = &ranges_[it->second];
    return &values_[it->second];
}

float ParameterStore::Get(const std::string& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? 0.0f : values_[it->second];
}

void ParameterStore::Set(const std::string& id, float value, float weight) {
    range_t* r = nullptr;
    if (float* v = Slot(id, &r))
        *v = std::clamp(*v * (1.0f - weight) + value * weight, r->minimum, r->maximum);
}
void ParameterStore::Add(const std::string& id, float value, float weight) {
    range_t* r = nullptr;
    if (float* v = Slot(id, &r)) *v = std::clamp(*v + value * weight, r->minimum, r->maximum);
}
// The weight scales the factor's distance from 1, so weight 0 changes nothing: factor 0.5 at
// weight 0.5 multiplies by 0.75.
void ParameterStore::Multiply(const std::string& id, float value, float weight) {
    range_t* r = nullptr;
    if (float* v = Slot(id, &r))
        *v = std::clamp(*v * (1.0f + (value - 1.0f) * weight), r->minimum, r->maximum);
}

// ---- motions ---------------------------------------------------------------------------------------

float motion_curve_t::ValueAt(float t) const {
    if (points.empty()) return 0.0f;
    if (t <= points.front().first) return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
        const auto& [t1, v1] = points[i];
        if (t < t1) {
            const auto& [t0, v0] = points[i - 1];
            return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
        }
    }
    return points.back().second;
}

// Returns null only when the bytes are not a JSON object; a missing or mistyped field falls back
// to a default, and malformed curves or points are skipped.
std::shared_ptr<Motion> Motion::Read(std::string_view bytes) {
    using json = nlohmann::json;
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return nullptr;
    auto motion = std::make_shared<Motion>();
    auto number = [&](const char* key, double fallback) {
        auto it = root.find(key);
        return it != root.end() && it->is_number() ? it->get<double>() : fallback;
    };
    // A negative duration means no end of its own: such a motion plays until another start fades
    // it out or the manager is stopped.
    motion->duration = number("Duration", -1.0);
    motion->fade_in = std::max(0.0, number("FadeInTime", 0.0));
    motion->fade_out = std::max(0.0, number("FadeOutTime", 0.0));
    auto loop = root.find("Loop");
    motion->loop = loop != root.end() && loop->is_boolean() && loop->get<bool>();
    auto curves = root.find("Curves");
    if (curves != root.end() && curves->is_array())
        for (const json& c : *curves) {
            // The object is const, and operator[] on a const json must not be given a missing key,
            // so contains has to come first.
            if (!c.is_object() || !c.contains("Id") || !c["Id"].is_string()) continue;
            motion_curve_t curve;
            curve.id = c["Id"].get<std::string>();
            const std::string blend =
                c.contains("Blend") && c["Blend"].is_string() ? c["Blend"].get<std::string>() : "";
            curve.blend = blend == "Add" ? 1 : blend == "Multiply" ? 2 : 0;
            if (c.contains("Points") && c["Points"].is_array())
                for (const json& p : c["Points"])
                    if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                        curve.points.emplace_back(p[0].get<float>(), p[1].get<float>());
            // Stable, so keys with equal times keep their file order; past the first key, such a
            // pair makes the curve jump to the later value.
            std::stable_sort(curve.points.begin(), curve.points.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            motion->curves.push_back(std::move(curve));
        }
    return motion;
}

void Motion::Apply(ParameterStore& store, double time, float weight) const {
    double t = time;
    // Only the sampling time wraps, for example 9.5 in a loop of 4 samples at 1.5. The caller's
    // running time goes on, so a loop does not repeat its fade-in.
    if (loop && duration > 0.0) t = std::fmod(time, duration);
    for (const motion_curve_t& c : curves) {
        // Parameters listed in effect_ids are left unwritten by this motion, even though it has
        // curves for them.
        if (std::find(effect_ids.begin(), effect_ids.end(), c.id) != effect_ids.end()) continue;
        const float v = c.ValueAt(static_cast<float>(t));
        if (c.blend == 1)
            store.Add(c.id, v, weight);
        else if (c.blend == 2)
            store.Multiply(c.id, v, weight);
        else
            store.Set(c.id, v, weight);
    }
}

// An equal priority is refused too. The reservation holds until a start with the same priority
// clears it.
bool MotionManager::ReserveMotion(int32_t priority) {
    if (priority <= reserve_priority_ || priority <= current_priority_) return false;
    reserve_priority_ = priority;
    return true;
}

// Overrides the fade-out of the motions in the list now; motions started later use their own.
void MotionManager::SetFadeOutOfPlaying(double seconds) {
    for (entry_t& e : entries_) e.fade_out = seconds;
}

// Does not compare priorities itself: whatever is passed becomes the current one, so callers that
// want refusal go through ReserveMotion first.
int32_t MotionManager::StartMotionPriority(std::shared_ptr<Motion> motion, int32_t priority, double) {
    if (!motion) return -1;
    if (priority == reserve_priority_) reserve_priority_ = 0;
    current_priority_ = priority;
    // The motions already playing fade out from now.
    for (entry_t& e : entries_)
        if (e.fade_out_at < 0.0) e.fade_out_at = e.time;
    entry_t e;
    e.motion = std::move(motion);
    e.handle = next_handle_++;
    entries_.push_back(std::move(e));
    return entries_.back().handle;
}

bool MotionManager::UpdateMotion(ParameterStore& store, double step) {
    bool applied = false;
    // Runs oldest first, so a newer motion blends over what the older ones wrote and takes over as
    // its fade-in weight rises.
    for (entry_t& e : entries_) {
        e.time += step;
        const Motion& m = *e.motion;
        float weight = 1.0f;
        if (m.fade_in > 0.0) weight = static_cast<float>(std::min(1.0, e.time / m.fade_in));
        const double fade_out = e.fade_out >= 0.0 ? e.fade_out : m.fade_out;
        double end_at = -1.0;
        if (e.fade_out_at >= 0.0) end_at = e.fade_out_at + fade_out;
        // The earlier end wins. Interrupted at 2 with a fade-out of 0.5, a motion of length 5 ends
        // at 2.5; interrupted at 4.8, it still ends at 5.
        if (!m.loop && m.duration >= 0.0 && (end_at < 0.0 || m.duration < end_at)) end_at = m.duration;
        if (end_at >= 0.0 && e.time >= end_at) {
            // An empty motion pointer marks the entry for the erase below, which keeps this loop's
            // iterators valid.
            e.motion.reset();
            continue;
        }
        // The fade-out is counted back from the end: with an end at 5 and a fade-out of 1, the
        // weight at 4.5 is halved. It multiplies the fade-in, so a short motion can carry both.
        if (end_at >= 0.0 && fade_out > 0.0 && e.time > end_at - fade_out)
            weight *= static_cast<float>(std::clamp((end_at - e.time) / fade_out, 0.0, 1.0));
        m.Apply(store, e.time, weight);
        applied = true;
    }
    std::erase_if(entries_, [](const entry_t& e) { return !e.motion; });
    // With nothing playing, the priority drops to 0 so that lower requests can be reserved again.
    if (entries_.empty()) current_priority_ = 0;
    return applied;
}

void MotionManager::StopAllMotions() {
    entries_.clear();
    current_priority_ = 0;
}

// ---- textures -----------------------------------------------------------------------------------------

namespace live2d_runtime_local {

std::vector<live2d_texture_t>& Textures() {
    static std::vector<live2d_texture_t> textures;
    return textures;
}

// Releasing a texture does not give its number back, so an old id does not come to name a newer
// texture.
uint32_t& NextTextureId() {
    static uint32_t id = 1;
    return id;
}

// Every level: a smaller level left straight would brighten the edges of a figure
// drawn small under the premultiplied blending.
void Premultiply(D3DTexture& texture) {
    d3d::Texture* plain = texture.plain();
    if (!plain || texture.format != d3d::Format::A8R8G8B8) return;
    for (uint32_t level = 0; level < plain->level_count(); ++level) {
        d3d::SurfaceDesc desc{};
        d3d::LockedRect locked;
        // Failure of either call skips the level before anything is locked, so no unlock is owed.
        if (d3d::Failed(plain->GetLevelDesc(level, &desc)) ||
            d3d::Failed(plain->LockRect(level, &locked, nullptr, 0)))
            continue;
        for (uint32_t y = 0; y < desc.height; ++y) {
            // Rows are stepped by the pitch in bytes, which may be larger than width × 4.
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t{y} * locked.pitch);
            for (uint32_t x = 0; x < desc.width; ++x) row[x] = PremultiplyPixel(row[x]);
        }
        plain->UnlockRect(level);
    }
}

}  // namespace live2d_runtime_local

const std::vector<live2d_texture_t>& Live2DTextures() {
    return live2d_runtime_local::Textures();
}

// Using a + 1 over 256 keeps opaque colours exact (alpha 255) and takes alpha 0 to black; a
// channel of 200 at alpha 128 becomes 100.
uint32_t PremultiplyPixel(uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto channel = [&](int shift) { return (((argb >> shift) & 0xFFu) * (a + 1) / 256) << shift; };
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

// Each successful call adds a record with its own id, even for a path already loaded, so each
// needs its own release. The returned pointer points into the list and may dangle after the next
// load or release; keep the id instead.
const live2d_texture_t* LoadLive2DTexture(const char* path, bool premultiply, uint32_t mip_levels) {
    if (!path || !*path) return nullptr;
    TextureRef texture = TextureRef::Share(D3DTexture::Find(path, true, d3d::Format::Unknown));
    bool fresh = false;
    if (!texture) {
        D3DTexture* loaded = nullptr;
        // The level count is a global that other loads read too, so it is put back after success
        // and failure alike.
        const uint32_t saved_levels = texture_mip_levels;
        texture_mip_levels = graphic::settings::mip_map ? mip_levels : 1;
        if (d3d::Succeeded(
                D3DTexture::NewFromFile(path, 0, 0, d3d::Format::A8R8G8B8, d3d::Pool::Managed, &loaded)))
            texture = TextureRef::Adopt(loaded);
        else if (loaded)
            loaded->Release();
        texture_mip_levels = saved_levels;
        fresh = true;
    }
    if (!texture || !texture->plain()) {
        WriteLogLine("Texture Load Error : %s", path);
        return nullptr;
    }
    // A shared texture was converted (or not) by its first load: converting it again
    // would darken it twice.
    if (premultiply && fresh) live2d_runtime_local::Premultiply(*texture.get());
    auto& list = live2d_runtime_local::Textures();
    live2d_texture_t record;
    record.id = live2d_runtime_local::NextTextureId()++;
    record.width = texture->width;
    record.height = texture->height;
    record.path = path;
    record.texture = std::move(texture);
    list.push_back(std::move(record));
    return &list.back();
}

void ReleaseLive2DTexture(uint32_t id) {
    auto& list = live2d_runtime_local::Textures();
    auto it = std::find_if(list.begin(), list.end(), [&](const live2d_texture_t& t) { return t.id == id; });
    if (it != list.end()) list.erase(it);
}

void ReleaseAllLive2DTextures() {
    live2d_runtime_local::Textures().clear();
}

// ---- the view
// ----------------------------------------------------------------------------------------------

namespace live2d_runtime_local {
uint32_t& KeptOffscreenSize() {
    static uint32_t size = 0;
    return size;
}
}  // namespace live2d_runtime_local

uint32_t GetOffscreenSize() {
    uint32_t& kept = live2d_runtime_local::KeptOffscreenSize();
    if (kept == 0) {
        // The floor of 1 keeps a zero or negative client size from turning into a huge unsigned
        // number.
        const uint32_t need = static_cast<uint32_t>(
            std::max({live2d_view.client_width, live2d_view.client_height, int32_t{1}}));
        // Doubles from 2048 until the longer side fits, so 2560 × 1440 gives 4096. The result is
        // kept when the client size changes later, until ResetOffscreenSize.
        kept = 2048;
        while (kept < need && kept < (1u << 30)) kept *= 2;
    }
    return kept;
}

void KeepOffscreenSize(uint32_t side) {
    live2d_runtime_local::KeptOffscreenSize() = side;
}

void ResetOffscreenSize() {
    live2d_runtime_local::KeptOffscreenSize() = 0;
}

// ---- models -----------------------------------------------------------------------------------------------

namespace live2d_runtime_local {
struct released_model_t {
    std::unique_ptr<LAppModel> model;
    int32_t count = 2;
};
std::vector<released_model_t>& ReleaseList() {
    static std::vector<released_model_t> list;
    return list;
}
}  // namespace live2d_runtime_local

live2d_clock_t& Live2DClock() {
    static live2d_clock_t clock;
    return clock;
}

std::vector<LAppModel*>& LiveModels() {
    static std::vector<LAppModel*> models;
    return models;
}

void UpdateAllModels(double step) {
    if (step == 0.0) return;
    live2d_clock_t& clock = Live2DClock();
    clock.accumulated += step * clock.time_scale;
    // Small steps are saved up rather than dropped: at time scale 1, two steps of 0.0015 produce
    // one update of 0.003.
    if (clock.accumulated < 0.002) return;
    clock.model_step = clock.accumulated;
    // UpdateModel must not add or remove live models, as that would invalidate this loop's
    // iterators.
    for (LAppModel* model : LiveModels())
        if (model->initialized && !model->released) model->UpdateModel(clock.model_step);
    clock.accumulated = 0.0;
}

void ReleaseAllModels() {
    auto& list = live2d_runtime_local::ReleaseList();
    for (LAppModel* model : LiveModels()) {
        model->released = true;
        // The live list holds plain pointers; ownership passes to the unique_ptr here, and
        // clearing that list afterwards destroys nothing.
        list.push_back({std::unique_ptr<LAppModel>(model), 2});
    }
    LiveModels().clear();
}

void ReleaseModel(LAppModel* model) {
    auto& live = LiveModels();
    auto it = std::find(live.begin(), live.end(), model);
    // A model that is not live is ignored, so a second release cannot create a second owner.
    if (it == live.end()) return;
    live.erase(it);
    model->released = true;
    live2d_runtime_local::ReleaseList().push_back({std::unique_ptr<LAppModel>(model), 2});
}

void FlushReleasedModels(bool all) {
    auto& list = live2d_runtime_local::ReleaseList();
    // Walks backwards so that an erase does not shift entries still to be visited. A count of 2
    // survives the first ordinary flush and goes at the second; with all set, everything goes at
    // once.
    for (size_t i = list.size(); i-- > 0;)
        if (all || --list[i].count <= 0) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace quenlow::scenario
