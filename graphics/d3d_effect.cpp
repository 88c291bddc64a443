/*
 * Keeps the shared list that owns the effect records and moves each one through load, Begin, End
 * and release. New puts a record in the list before loading it, so a failed load is undone through
 * the same Release that ends a normal life. Begin, End and Release share one pointer to the
 * current effect. The device reset and the teardown walk the list under the graphics lock.
 */
#include "graphics/d3d_effect.h"

#include <mutex>

#include "graphics/d3d_texture.h"
#include "olib/file.h"
#include "olib/log.h"
#include "platform/os/text.h"

namespace {

// Points into the registry without owning a reference, so End and the last Release must clear it
// before the record goes.
D3DEffect* current_effect = nullptr;

// The flags the game's effects are made with: not cloneable, validation skipped.
constexpr uint32_t kEffectFlags = 0x802;

}  // namespace

std::list<std::unique_ptr<D3DEffect>>& EffectRegistry() {
    static std::list<std::unique_ptr<D3DEffect>> list;
    return list;
}

HRESULT D3DEffect::New(D3DEffect** out, const char* path) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    auto made = std::make_unique<D3DEffect>();
    D3DEffect* effect = made.get();
    {
        std::lock_guard lock(GraphicsLock());
        EffectRegistry().push_back(std::move(made));
    }
    // The list already owns the record here, and the lock is free again while the file is read and
    // compiled. On failure the only reference is dropped, which takes the record out of the list.
    const HRESULT r = effect->Load(path);
    if (d3d::Failed(r)) {
        effect->Release();
        return r;
    }
    *out = effect;
    return r;
}

// Drops the old effect first, so a failed reload leaves the record without one while path and name
// keep their former values. A null path, an unreadable file and an empty file all give
// E_OUTOFMEMORY. The name is set only while empty, so it stays that of the first successful load.
HRESULT D3DEffect::Load(const char* new_path) {
    effect.reset();
    uint32_t size = 0;
    local_block_t bytes = new_path ? LoadFileToMemoryA(new_path, &size, 0) : nullptr;
    if (!bytes || size == 0) return E_OUTOFMEMORY;
    std::string errors;
    const std::string file_name = FileNamePart(new_path);
    const HRESULT r =
        d3d::CreateEffect(D3DDevice(), file_name.c_str(), bytes.get(), size, kEffectFlags, &effect, &errors);
    if (d3d::Failed(r)) {
        if (!errors.empty()) WriteLogLine("%s", errors.c_str());
        LogGraphicsFailure("D3DEffect::Load", r, new_path);
        return r;
    }
    path = new_path;
    if (name.empty()) name = file_name;
    return r;
}

D3DEffect* D3DEffect::Find(const char* wanted) {
    if (!wanted) return nullptr;
    std::lock_guard lock(GraphicsLock());
    for (const auto& e : EffectRegistry())
        if (!e->path.empty() && platform::os::SameTextIgnoringCase(e->path, wanted)) return e.get();
    return nullptr;
}

D3DEffect* D3DEffect::Current() {
    return current_effect;
}

HRESULT D3DEffect::Begin() {
    std::lock_guard lock(GraphicsLock());
    // An effect that never loaded has nothing to begin; it does not displace the current one.
    if (!effect) return E_FAIL;
    // Ends and logs an effect still open from another record, since only one may be begun at a
    // time.
    if (current_effect && current_effect != this) {
        WriteLogLine("%s: %s", "D3DEffect::Begin", current_effect->label_name());
        current_effect->End();
    }
    current_effect = this;
    return effect->Begin(nullptr, 0);
}

HRESULT D3DEffect::End() {
    std::lock_guard lock(GraphicsLock());
    if (current_effect == this) current_effect = nullptr;
    return effect ? effect->End() : E_FAIL;
}

int D3DEffect::Release() {
    const int count = --refcount;
    if (count > 0) return count;
    // The lock covers both the End of a current effect and the removal. Erasing the list entry
    // destroys this object, so only the local count may be used afterwards.
    std::lock_guard lock(GraphicsLock());
    if (current_effect == this) {
        WriteLogLine("%s: %s", "D3DEffect::destructor", label_name());
        End();
    }
    effect.reset();
    EffectRegistry().remove_if([this](const std::unique_ptr<D3DEffect>& e) { return e.get() == this; });
    return count;
}

void EffectsOnLostDevice() {
    std::lock_guard lock(GraphicsLock());
    for (const auto& e : EffectRegistry())
        if (e->effect) e->effect->OnLostDevice();
}

HRESULT EffectsOnResetDevice() {
    std::lock_guard lock(GraphicsLock());
    for (const auto& e : EffectRegistry()) {
        if (!e->effect) continue;
        const HRESULT r = e->effect->OnResetDevice();
        if (d3d::Failed(r)) return r;
    }
    return S_OK;
}

void ReleaseAllEffects() {
    std::lock_guard lock(GraphicsLock());
    auto& effects = EffectRegistry();
    // Each release drops one reference; a record goes when its last one does.
    while (!effects.empty()) effects.front()->Release();
}
