// The implement object: one per battle, behind the facade.
//
// It owns the two driver containers in which every presentation chain runs (the main
// one advances first each sub-step, the second next; the implement object itself
// advances after the ordinary per-frame nodes), the cockpit, and the actor registry
// with its two-entry lookup cache and the residua of destroyed actors.
//
// Made only by `make_implement`; the battle's facade holds it. Commands and actors
// keep weak references to it, so nothing they do after the battle touches it.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "battle/actors/actor.h"
#include "battle/actors/camera.h"
#include "battle/actors/cockpit_service.h"
#include "battle/actors/markers.h"
#include "battle/base/cells.h"
#include "engine/advancer.h"
#include "engine/driver.h"
#include "engine/has_3d.h"
#include "engine/pre_shared.h"

namespace quenlow::core {
class core_t;
class has_adv_t;
}  // namespace quenlow::core

namespace quenlow::puppet {
class scene_i;
}

namespace quenlow::Interface {

class interface_t;

inline constexpr int32_t kMainDriverPriority = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t kSecondDriverPriority = static_cast<int32_t>(0x80000003u);
inline constexpr int32_t kDriveWatcherPriority = static_cast<int32_t>(0x80000004u);
inline constexpr int32_t kImplementPriority = 0x7ffffffd;
// Turns a residuum outlives its actor.
inline constexpr uint32_t kResiduumTurns = 3;

class implement_t : public advancer::node_t, public pre_shared::enable_pre_shared_from_this<implement_t> {
public:
    implement_t(core::core_t* core, core::has_adv_t* scene_adv, const interface_t* facade);
    implement_t(const implement_t&) = delete;
    implement_t& operator=(const implement_t&) = delete;
    ~implement_t() override;

    // The camera follow runs here, after the motions of the same sub-step.
    void advance(const inputter::state_t& state) override;

    // ---- registry
    // Builds and registers the actor of a unit record; empty for unit 0, an unknown
    // record key or another kind of record.
    std::shared_ptr<actor_t> add_actor(const actor_init_t* init);
    // Hides the unit's actor and drops it from the registry (it dies with its last holder).
    void erase_actor(int32_t unit);
    std::shared_ptr<actor_t> find_actor(int32_t unit);
    // The live actor, else what its destroyed actor left, else null.
    const action_informer_t* find_informer(int32_t unit);
    const vec3* actor_position(int32_t unit);
    // Every residuum grows one turn older; one that reaches `kResiduumTurns` goes.
    void age_residua();
    // The floor's cell link of a cell (the cell number when the floor gives none).
    int32_t cell_link_at(stratum::cell_t cell) const;

    // ---- the 3D scene
    // The viewport and view-projection of the view the 3D layer applied last; null
    // without a layer or before its first draw.
    const core::has_3d_t::implement_t::projection_t* screen_projection() const;
    // The viewport pixel of a world point; false when there is no projection yet.
    bool project_to_screen(const vec3& world, vec3& screen) const;

    // ---- camera and lights (requests written into the 3D layer)
    // Starts or refreshes following the unit's actor; ends the regard without one.
    void regard(int32_t unit);
    // A live regard target and no live suspending holder.
    bool is_regarding();
    // One step of the follow (the per-frame work).
    void update_regard();
    // Screen offset of the focused actor from the look-at point, in pixels.
    std::array<float, 2> focus_screen_offset();
    // Requests the look-at point; NaN parts: nothing; NaN speed: the far speeds.
    void look_at_point(float x, float y, float z, float speed);
    // NaN values keep the camera, or restore the default once after a set value.
    void set_view(float yaw, float pitch, float distance, float speed);
    void set_perspective(float fov, float aspect, float speed);
    // A light in a free slot of the table; it shows only when registered (see `facade_t::light`).
    std::shared_ptr<light_t> light(const std::shared_ptr<void>& owner, const platform::d3d::Light& light,
                                   double fade_in, double fade_out);
    core::has_3d_t::implement_t* layer_3d() const { return scene_3d ? &scene_3d->layer() : nullptr; }
    camera_defaults_t& camera_defaults();

    camera_state_t camera;

    // ---- preloaded figures
    // Builds the figure of a record once, hidden far below the floor, so that actors of
    // that record appear without loading; a record key without a record is tried again.
    void preload_puppet(int32_t key);
    using hidden_figure_t = std::pair<std::shared_ptr<figure_t>, std::shared_ptr<double>>;
    std::map<int32_t, hidden_figure_t> preloads;
    // Such a figure with the alpha modifier that hides it, not kept; empty without a record.
    hidden_figure_t make_hidden_puppet(int32_t key) const;

    // ---- markers
    // Evaluates every marker (ascending unit id), then keeps the floor reveal in step
    // with bit 0 of the detection word.
    void update_markers();
    marker_book_t markers;

    core::core_t* core;
    core::has_3d_t* scene_3d = nullptr;  // the core's 3D layer, null for a core without one
    // The puppet scene the actors' figures join (drawn by the core's 3D layer).
    std::shared_ptr<puppet::scene_i> puppet_scene;
    core::has_adv_t* scene_adv;
    const interface_t* facade;
    std::shared_ptr<driver::container_t> main_driver;
    std::shared_ptr<driver::container_t> second_driver;
    std::shared_ptr<cockpit_i> cockpit;
    std::shared_ptr<std::map<int32_t, residuum_t>> residua;
    std::map<int32_t, std::shared_ptr<actor_t>> actors;
    int32_t actor_serial = 0;
    struct cache_entry_t {
        int32_t unit = 0;
        std::weak_ptr<actor_t> actor;
    };
    cache_entry_t actor_cache[2];
    uint64_t registry_searches = 0;  // lookups the cache could not answer
    std::function<int32_t(stratum::cell_t)> cell_link;
    // The bundle of the newest time stop (time_stop.h), weakly.
    std::weak_ptr<void> stop_bundle;
};

std::shared_ptr<implement_t> make_implement(core::core_t* core, core::has_adv_t* scene_adv,
                                            const interface_t* facade);

}  // namespace quenlow::Interface
