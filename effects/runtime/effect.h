// The effect base and the one effect list.
//
// Every visual or audible effect derives from `CEffect`. Live effects sit in one
// process-wide list: each frame a scene loop steps them all (`CEffect::UpdateAll`),
// draws them in category passes (`CEffect::DrawPass`) and, when the scene ends,
// drops them all (`CEffect::DestroyAll`). An effect ends itself: its `Update`
// returns false and the list lets it go.
//
// Ownership: the list holds a shared reference to every registered effect. Nobody
// else keeps a registered effect alive, except the owner of an effect marked kept
// by owner (flag kKeptByOwner), which holds its own reference; such an effect is
// only unregistered when it ends. Others keep weak references and test liveness by
// locking them. Make effects with `NewEffect<T>(...)`, which registers them in the
// mode their constructor asked for at the place that constructor took in the list.
//
// Indexes are stable: a slot whose effect left is nulled and reused later (last
// freed, first reused); the list only grows, by one entry per append, until
// `DestroyAll`. Main thread only; effects may create, register and drop other
// effects from `Update`, `Draw` and their destructors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/math.h"

// A screen rectangle in pixels.
struct ScreenRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class CEffect;

// One slot of the list: the shared reference, and the effect's address, which is
// there from registration on (also while the constructor still runs).
struct EffectSlot {
    std::shared_ptr<CEffect> effect;
    CEffect* raw = nullptr;
};

class CEffect : public std::enable_shared_from_this<CEffect> {
public:
    // Flags.
    static constexpr uint32_t kRegistered = 1, kStarted = 2, kKeptByOwner = 4;
    // Run groups.
    static constexpr uint32_t kGroupWorld = 1, kGroupInterface = 2, kGroupParticle = 0x80000000u,
                              kGroupAlways = 0xFFFFFFFFu;
    static constexpr int32_t kCategoryCount = 17;
    static constexpr int32_t kCategoryNoDraw = 16;

    // Mode 0 leaves the effect unregistered; 1..5 register it (see Register).
    CEffect(int32_t category, uint32_t group_mask, uint32_t layer_mask, double start_time, int32_t mode);
    virtual ~CEffect();
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    // ---- operations effects override ------------------------------------------------
    virtual void SetPosition(const platform::d3d::Vector3*) {}
    virtual void SetScale(float) {}
    virtual void SetColor(uint32_t) {}
    virtual void SetAlpha(int32_t) {}
    virtual bool SetSwitch(int32_t, int32_t) { return false; }
    virtual void SetParam(int32_t, int32_t) {}
    // Advances the effect; false when it has finished.
    virtual bool Update(double dt) = 0;
    virtual bool Draw() { return true; }
    virtual int32_t Query(int32_t) { return 1; }
    virtual void AppendScreenRects(std::vector<ScreenRect>&) {}

    // ---- registration ------------------------------------------------------------------
    // 1 reuse the last freed slot, else append; 2 insert at index 0; 3 append; 4 insert
    // at 0 for categories 1 and 2, else as 1; 5 append for categories 1 and 2, else as 1.
    // Nothing when registered already or for any other mode.
    void Register(int32_t mode);
    // Nulls the slot and frees its index; the list's reference goes (last of all).
    void Unregister();
    bool registered() const { return (flags & kRegistered) != 0; }

    // ---- the list ------------------------------------------------------------------------
    static void UpdateAll(double dt);
    static void DrawPass(int32_t category, uint32_t mask);
    static void DestroyAll();
    // Slot reuse: the last freed index, else append. Places the effect only.
    static int32_t ListAdd(CEffect* effect);
    static int32_t ListAppend(CEffect* effect);
    static int32_t ListInsertFront(CEffect* effect);
    static void ClearList();

    // ---- fields ----------------------------------------------------------------------------
    int32_t index = -1;
    int32_t category = 0;
    uint32_t flags = 0;
    uint32_t group_mask = kGroupWorld;
    uint32_t layer_mask = 1;
    int32_t se_volume = 100;
    double time = 0;
    uint32_t base_values[3] = {0, 0, 0};

private:
    template <class T, class... A>
    friend std::shared_ptr<T> NewEffect(A&&... args);
    // Gives a slot reserved during construction its shared reference.
    void Adopt();
    static void Step(std::shared_ptr<CEffect> effect);
    static void DrawCategory();
};

// Makes an effect and completes the registration its constructor asked for.
template <class T, class... A>
std::shared_ptr<T> NewEffect(A&&... args) {
    auto effect = std::make_shared<T>(std::forward<A>(args)...);
    effect->Adopt();
    return effect;
}

// ---- process-wide state ------------------------------------------------------------------
const std::vector<EffectSlot>& EffectList();
const std::vector<int32_t>& EffectFreeSlots();
// Registered effects per category 0..16.
int32_t EffectCategoryCount(int32_t category);
// Effects constructed while set join run group 2 (interface effects).
extern bool InterfaceEffectFlag;
// Effects advance only when their group mask shares a bit with it.
extern uint32_t EffectRunMask;
// The SE volume context in percent.
extern int32_t EffectSEVolume;
// The frame time while UpdateAll runs, 0 otherwise.
extern double EffectFrameTime;
// The category and layer mask of the pass being drawn (kept after a pass).
extern int32_t EffectPassCategory;
extern uint32_t EffectPassMask;

// The forwarder some scene loops call.
inline void update_effects(double dt) {
    CEffect::UpdateAll(dt);
}
