/*
 * Keeps the list of live effects, steps them once per frame and draws them by category. An effect
 * enters the list in its constructor, gains the list's owning reference through Adopt, and is
 * stepped and drawn only from then on. UpdateAll must have run an effect's first update before a
 * draw pass shows it. The globals carry the frame time, sound volume and pass settings to the
 * effects while they run.
 */
#include "effects/runtime/effect.h"

#include <optional>

#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_resources.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"

bool InterfaceEffectFlag = false;
uint32_t EffectRunMask = 0xFFFFFFFFu;
int32_t EffectSEVolume = 100;
double EffectFrameTime = 0;
int32_t EffectPassCategory = 16;
uint32_t EffectPassMask = 0xFFFFFFFFu;

namespace {

// The lists outlive every effect: an effect that a static of another file still
// holds at exit unregisters itself from them after this file's statics are gone.
std::vector<EffectSlot>& g_list = *new std::vector<EffectSlot>;
// Indices of empty slots in g_list. Slots are emptied rather than erased, so that the other
// effects' indices stay valid.
std::vector<int32_t>& g_free = *new std::vector<int32_t>;
int32_t g_category_count[CEffect::kCategoryCount] = {};

bool ValidCategory(int32_t c) {
    return c >= 0 && c < CEffect::kCategoryCount;
}

}  // namespace

const std::vector<EffectSlot>& EffectList() {
    return g_list;
}
const std::vector<int32_t>& EffectFreeSlots() {
    return g_free;
}
int32_t EffectCategoryCount(int32_t category) {
    return ValidCategory(category) ? g_category_count[category] : 0;
}

CEffect::CEffect(int32_t category_, uint32_t group, uint32_t layer, double start_time, int32_t mode)
    : category(category_), layer_mask(layer), se_volume(EffectSEVolume), time(start_time) {
    // While an interface effect is updating, the effects it creates join the interface group too,
    // except those in the always group.
    group_mask = InterfaceEffectFlag && group != kGroupAlways ? kGroupInterface : group;
    Register(mode);
}

CEffect::~CEffect() {
    if (flags & kRegistered) Unregister();
}

void CEffect::Register(int32_t mode) {
    if (flags & kRegistered) return;
    const bool front_categories = category == 1 || category == 2;
    int32_t at;
    switch (mode) {
        case 1:
            at = ListAdd(this);
            break;
        case 2:
            at = ListInsertFront(this);
            break;
        case 3:
            at = ListAppend(this);
            break;
        case 4:
            at = front_categories ? ListInsertFront(this) : ListAdd(this);
            break;
        case 5:
            at = front_categories ? ListAppend(this) : ListAdd(this);
            break;
        default:
            return;
    }
    flags |= kRegistered;
    index = at;
    // Unregister lowers the count of the category held at that time, so the category must not
    // change while the effect is registered.
    if (ValidCategory(category)) ++g_category_count[category];
}

// During construction no shared pointer exists yet, so the slot holds just the raw pointer. This
// call, made once a shared pointer owns the effect, fills in the reference that the update and
// draw loops look for.
void CEffect::Adopt() {
    if (!(flags & kRegistered) || index < 0 || static_cast<size_t>(index) >= g_list.size()) return;
    EffectSlot& slot = g_list[static_cast<size_t>(index)];
    if (slot.raw == this && !slot.effect) slot.effect = shared_from_this();
}

void CEffect::Unregister() {
    if (!(flags & kRegistered)) return;
    // Cleared first, so that a destructor run by the release below finds the effect unregistered
    // and does nothing more. That release may destroy this object, so no member may be touched
    // after it.
    flags &= ~kRegistered;
    std::shared_ptr<CEffect> held;
    if (index >= 0 && static_cast<size_t>(index) < g_list.size()) {
        EffectSlot& slot = g_list[static_cast<size_t>(index)];
        held = std::move(slot.effect);
        slot.effect.reset();
        slot.raw = nullptr;
        g_free.push_back(index);
    }
    if (ValidCategory(category)) --g_category_count[category];
    index = -1;
    // The list's reference goes last, when the bookkeeping is consistent again.
    held.reset();
}

namespace {

EffectSlot MakeSlot(CEffect* effect) {
    EffectSlot slot;
    slot.raw = effect;
    slot.effect = effect->weak_from_this().lock();  // empty while the constructor runs
    return slot;
}

}  // namespace

int32_t CEffect::ListAppend(CEffect* effect) {
    const auto at = static_cast<int32_t>(g_list.size());
    g_list.push_back(MakeSlot(effect));
    return at;
}

int32_t CEffect::ListAdd(CEffect* effect) {
    if (g_free.empty()) return ListAppend(effect);
    const int32_t at = g_free.back();
    g_free.pop_back();
    g_list[static_cast<size_t>(at)] = MakeSlot(effect);
    return at;
}

int32_t CEffect::ListInsertFront(CEffect* effect) {
    g_list.insert(g_list.begin(), MakeSlot(effect));
    // Everything moves up by one, so stored indices must follow: the effect at 0 becomes 1, and a
    // free slot 2 becomes 3.
    for (size_t i = 1; i < g_list.size(); ++i)
        if (g_list[i].raw) g_list[i].raw->index = static_cast<int32_t>(i);
    for (int32_t& f : g_free) ++f;
    return 0;
}

// Does not touch the effects' own flags or indices, so registered effects must be unregistered
// beforehand.
void CEffect::ClearList() {
    g_list.clear();
    g_list.shrink_to_fit();
    g_free.clear();
}

void CEffect::Step(std::shared_ptr<CEffect> effect) {
    // An effect whose group is masked out is still updated, but with no time passing.
    double t = (effect->group_mask & EffectRunMask) ? EffectFrameTime : 0.0;
    if (effect->time < 0) {
        effect->time += t;
        if (effect->time < 0) return;
        effect->time = 0;  // the rest of the delay is dropped
    }
    // The first update gets no time, so an effect begins in its start state even after a long
    // frame.
    if (!(effect->flags & kStarted)) t = 0;
    if (effect->group_mask & kGroupInterface) InterfaceEffectFlag = true;
    const int32_t saved_volume = EffectSEVolume;
    // New effects copy this global when constructed, so those created during the update inherit
    // the volume of their creator.
    EffectSEVolume = effect->se_volume;
    effect->time += t;
    if (effect->Update(t)) {
        effect->flags |= kStarted;
    } else if (effect->flags & kKeptByOwner) {
        effect->Unregister();
        // Stays marked as started, so an owner that registers it again does not get the
        // zero-length first step a second time.
        effect->flags |= kStarted;
    } else {
        effect->Unregister();
    }
    InterfaceEffectFlag = false;
    EffectSEVolume = saved_volume;
}

void CEffect::UpdateAll(double dt) {
    EffectCamera& camera = EffectCamera::Get();
    camera.Advance(dt);
    camera.Apply();
    EffectFrameTime = dt;
    // Effects appended during this loop lie beyond the count and wait for the next frame, while
    // one that takes a free slot further on is still stepped in this frame. The second bound
    // covers a list that shrinks meanwhile.
    const size_t count = g_list.size();
    for (size_t i = 0; i < count && i < g_list.size(); ++i) {
        if (g_list[i].effect) Step(g_list[i].effect);  // the copy keeps it alive for the step
    }
    if (EffectFrameTime != 0) EffectSoundFrame(EffectFrameTime);
    EffectFrameTime = 0;
}

void CEffect::DrawCategory() {
    const size_t count = g_list.size();
    for (size_t i = 0; i < count && i < g_list.size(); ++i) {
        std::shared_ptr<CEffect> e = g_list[i].effect;
        // Skips effects still waiting out their delay or not yet updated once.
        if (!e || e->time < 0 || !(e->layer_mask & EffectPassMask) || e->category != EffectPassCategory ||
            !(e->flags & kStarted))
            continue;
        e->Draw();
    }
}

void CEffect::DrawPass(int32_t category, uint32_t mask) {
    if (!ValidCategory(category)) return;
    // Category 3 has no case of its own below but is also drawn by the passes for 2 and 5, so its
    // count matters to them.
    const bool with_three = category == 2 || category == 5;
    // A pass with nothing to draw costs nothing.
    if (EffectCategoryCount(category) == 0 && (!with_three || EffectCategoryCount(3) == 0)) return;
    if (EffectList().empty() || EffectList().size() == EffectFreeSlots().size()) return;
    EffectView::Refresh();
    IEffectDevice& device = EffectDevice();
    d3d::Matrix world = d3d::Matrix::Identity();
    const bool world_saved = device.GetTransform(d3d::ts::kWorld, &world) == S_OK;
    EffectPassCategory = category;
    EffectPassMask = mask;
    namespace rs = d3d::rs;
    switch (category) {
        case 0: {
            RenderStateGuard ref(rs::kAlphaRef, 8), func(rs::kAlphaFunc, d3d::cmp::kGreaterEqual),
                test(rs::kAlphaTestEnable, 1), blend(rs::kAlphaBlendEnable, 1),
                src(rs::kSrcBlend, d3d::blend::kSrcAlpha), dest(rs::kDestBlend, d3d::blend::kInvSrcAlpha);
            DrawCategory();
            break;
        }
        case 1:
            DrawCategory();
            DrawCategory();
            break;
        case 2:
            DrawCategory();
            EffectPassCategory = 3;
            DrawCategory();
            break;
        case 4:
        case 5: {
            {
                // The doubled colour applies to the first draw only. Category 4 is then drawn
                // again with the previous stage state, whereas the pass for 5 goes on to category
                // 3.
                TextureStageStateGuard modulate(d3d::tss::kColorOp, d3d::top::kModulate2x);
                DrawCategory();
            }
            if (category == 5) EffectPassCategory = 3;
            DrawCategory();
            break;
        }
        case 7: {
            RenderStateGuard specular(rs::kSpecularEnable, 0), fog(rs::kFogEnable, 0),
                lighting(rs::kLighting, 0);
            DrawCategory();
            break;
        }
        default:
            DrawCategory();
            break;
    }
    // Undoes the switch to category 3 made by two of the cases.
    EffectPassCategory = category;
    if (world_saved) device.SetTransform(d3d::ts::kWorld, world);
}

void CEffect::DestroyAll() {
    // A destructor may start an effect of its own (a field fade), which may take a slot
    // already passed: the list is walked again until a pass finds none registered, so
    // that clearing it below destroys no registered effect.
    for (bool found = true; found;) {
        found = false;
        for (size_t i = 0; i < g_list.size(); ++i) {
            std::shared_ptr<CEffect> e = g_list[i].effect;
            // A kept effect still held by its owner is only let go by the list.
            if (!e) continue;
            found = true;
            e->Unregister();
        }
    }
    ClearList();
    // Comes after the list is emptied, so that effects destroyed above still find the shared
    // resources in place.
    EffectResourceCache::Global().Clear();
    ForgetMissingEffectPictures();
    EffectSoundReset();
    EffectSEVolume = 100;
    EffectCamera::Get().Clear();
    EffectView::Reset();
}
