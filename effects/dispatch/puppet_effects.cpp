/*
 * Turns a puppet's request into a dispatcher call and gives the puppet a handle on the effect that
 * results. The handle keeps the effect alive, passes position and scale on to it, and unregisters
 * it when destroyed. The interface flag is shared global state, so it is set around each call and
 * then restored. Grey smoke takes a shorter path and returns no handle.
 */
#include "effects/dispatch/puppet_effects.h"

#include <memory>
#include <utility>

#include "effects/basic/effect_request.h"
#include "effects/basic/smoke_emitters.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/runtime/effect.h"
#include "puppet/services.h"

namespace quenlow::effects {
namespace {

// Sets the interface-effect flag for one call and puts the caller's value back.
class interface_flag_scope_t {
public:
    // The initialiser saves the old value before the body overwrites it, so nested scopes unwind
    // correctly.
    explicit interface_flag_scope_t(bool on) : saved_(InterfaceEffectFlag) { InterfaceEffectFlag = on; }
    ~interface_flag_scope_t() { InterfaceEffectFlag = saved_; }
    interface_flag_scope_t(const interface_flag_scope_t&) = delete;
    interface_flag_scope_t& operator=(const interface_flag_scope_t&) = delete;

private:
    bool saved_;
};

// The holder's effect: kept for it while it runs, ended when the holder lets go.
class held_effect_t final : public puppet::effect_i {
public:
    // The pointer must not be empty, as it is used at once; play() checks that first.
    explicit held_effect_t(std::shared_ptr<CEffect> effect) : effect_(std::move(effect)) {
        effect_->flags |= CEffect::kKeptByOwner;
        // Some numbers hand their main object back unregistered, for the holder to show.
        if (!effect_->registered()) effect_->Register(1);
    }
    ~held_effect_t() override {
        // The effect may have left the registry already while this handle still kept the object
        // alive.
        if (effect_->registered()) effect_->Unregister();
    }
    held_effect_t(const held_effect_t&) = delete;
    held_effect_t& operator=(const held_effect_t&) = delete;

    void set_position(const platform::d3d::Vector3& position) override { effect_->SetPosition(&position); }
    void set_scale(float scale) override { effect_->SetScale(scale); }

private:
    std::shared_ptr<CEffect> effect_;
};

class puppet_effects_t final : public puppet::effect_service_i {
public:
    std::unique_ptr<puppet::effect_i> play(const puppet::effect_request_t& request, bool world) override {
        EffectRequest r;
        r.id = request.number;
        r.time = request.time;
        r.position = request.position;
        r.target = request.target;
        for (int i = 0; i < 3; ++i) r.rotation[i] = request.rotation[i];
        r.power = request.power;
        r.element = request.element;
        r.param1 = request.param1;
        r.param2 = request.param2;
        std::shared_ptr<CEffect> effect;
        {
            // World effects run with the flag off, others with it on. The block ends before the
            // handle is made, so a late Register sees the caller's value again.
            const interface_flag_scope_t scope(!world);
            effect = PlayEffect(r);
        }
        if (!effect) return nullptr;
        return std::make_unique<held_effect_t>(std::move(effect));
    }

    void spawn_grey_smoke(const platform::d3d::Vector3& at, float size, bool cloud) override {
        const interface_flag_scope_t scope(true);
        if (cloud)
            SpawnGreySmokeRing(at, size);
        else
            SpawnGreySmokePuff(at, size);
    }
};

}  // namespace

void InstallPuppetEffects() {
    // Being static, the object outlives this call and the stored pointer stays valid.
    static puppet_effects_t service;
    puppet::effect_service = &service;
}

}  // namespace quenlow::effects
