// Auras: lasting particle or effect decorations around an actor, one per aura code
// 1..12 in the actor's slots.
//
// Pulse auras spawn a burst of particles at the actor every period through the aura
// spawners; the resident aura starts one effect of the runtime and keeps it on the
// actor. An aura lives exactly as long as its actor's slot holds it. Auras of actors
// in the pause group are also listed (weakly) for the fast-forward, which runs them
// and the field's effects one second ahead at once. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/record_types.h"
#include "engine/advancer.h"
#include "platform/d3d/math.h"

class CEffect;

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

class actor_t;
class manpu_t;
using vec3 = platform::d3d::Vector3;

inline constexpr int32_t kAuraCodeCount = 13;

// The particle spawners the pulse auras call (the effect library's unless a test
// installs others).
struct aura_spawners_t {
    std::function<void(const vec3&centre, float radius, float size)> smoke, watery, red;
    std::function<void(const vec3& centre, float radius, float size, int32_t colour)> pulse;
};
aura_spawners_t& aura_spawners();

class aura_i {
public:
    virtual ~aura_i() = default;
    virtual void tick(double step) = 0;
    // Pulse and resident auras of pause-group actors, weakly.
    static std::vector<std::weak_ptr<aura_i>>& fast_forward_list();
};

class base_aura_t {
public:
    base_aura_t(const std::shared_ptr<actor_t>& actor, float strength, const singlyinf_t* record);
    // 0: the actor is gone; -1: too faint to show (nothing written); 1: written.
    int32_t locate(vec3& position, float& scale, float& alpha) const;
    // The actor's newest colour-inversion request freezes it (only pause-group auras).
    bool is_paused() const;

    std::weak_ptr<actor_t> owner;
    float size = 5.0f;
    float depth = 0.0f;
    bool pause_group = false;
    float strength = 0.0f;
};

class aura_t : public base_aura_t {
public:
    using base_aura_t::base_aura_t;
    virtual ~aura_t() = default;
    virtual void set_strength(float value) { strength = value; }
};

class pulse_aura_t : public aura_t, public aura_i, public advancer::node_t {
public:
    using spawn_t = std::function<void(const vec3& position, float scale)>;
    pulse_aura_t(const std::shared_ptr<actor_t>& actor, float strength, int32_t singly_id, double period,
                 spawn_t spawn);
    void advance(const inputter::state_t& state) override;
    void tick(double step) override;

    double period;
    double timer = 0.0;
    spawn_t spawn;
};

class resident_aura_t : public aura_t, public aura_i, public advancer::node_t {
public:
    resident_aura_t(const std::shared_ptr<actor_t>& actor, float strength, int32_t singly_id);
    ~resident_aura_t() override;
    void advance(const inputter::state_t& state) override;
    void tick(double step) override;
    void drop_effect();

    // The aura is the effect's one owner: the runtime only unregisters it when it ends.
    std::shared_ptr<CEffect> effect;
    bool effect_registered = false;

private:
    void start_effect();

    int32_t singly_id_ = 0;
    // The actor stood hidden at the last tick, and the effect ended then: it starts
    // again when the actor shows.
    bool hidden_ = false;
    bool restart_on_show_ = false;
};

// An aura shown as a comic symbol over the actor; the strength is the symbol's size.
class manpu_aura_t : public aura_t {
public:
    manpu_aura_t(const std::shared_ptr<actor_t>& actor, float strength, std::vector<int32_t> pictures);
    void set_strength(float value) override;

    std::shared_ptr<manpu_t> manpu;
};

// The anger symbol (code 8), flipping between its two pictures.
class angry_aura_t : public manpu_aura_t {
public:
    angry_aura_t(const std::shared_ptr<actor_t>& actor, float strength)
        : manpu_aura_t(actor, strength, {kAngryPictures[0], kAngryPictures[1]}) {}
    static constexpr int32_t kAngryPictures[2] = {1019, 1020};
};

// Builds the aura of a code (null for code 0 and codes without a class) and registers
// it in the actor's core.
std::shared_ptr<aura_t> make_aura(const std::shared_ptr<actor_t>& actor, int32_t code, float strength);

// Switches one code of the actor; on rebuilds its aura, off (or code 0) clears it.
void set_aura(actor_t& actor, int32_t code, float strength, bool on);
// With the actor's current aura strength.
void set_aura_code(actor_t& actor, int32_t code, bool on);
// The aura map of a condition list: per code the largest strength (at least 0).
std::vector<std::pair<int32_t, float>> merge_aura_pairs(const std::vector<std::pair<int32_t, float>>& pairs);
// Switches every code: on for the listed ones, off for those that were on before.
void apply_aura_pairs(actor_t& actor, const std::vector<std::pair<int32_t, float>>& pairs);

// Ticks every listed aura and the field's effects 30 times by 1/30 s.
void fast_forward_auras();

}  // namespace quenlow::Interface
