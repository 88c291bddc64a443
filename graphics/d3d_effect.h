// Shader effects loaded by file path.
//
// A `D3DEffect` wraps one device effect with a reference count and its path, and is
// registered so that a device reset can tell the effect before and after. At most
// one effect is begun at a time: `Current` names it between its Begin and its End.
// The device layer runs no compiled effect file (platform/d3d/effect.h): a load
// succeeds only for a file with a program of our own ("NormalMap", "ShadowMap", "transition");
// other loads fail with their log line and callers take their fixed-function paths.
//
// Lifecycle: New (count 1, registered, loaded) → (Begin → passes through `effect`
// → End)* → Release to 0. Registration, search, Begin, End and the last release
// take the graphics lock; loads run on the main thread.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "graphics/d3d_app.h"
#include "platform/d3d/effect.h"

class D3DEffect {
public:
    // A registered effect loaded from a path, or the load's failure with `out` null.
    static HRESULT New(D3DEffect** out, const char* path);
    HRESULT Load(const char* path);
    // The first registered effect of that path (case ignored), no reference added.
    static D3DEffect* Find(const char* path);

    HRESULT Begin();
    HRESULT End();
    // The effect between its Begin and its End, or null.
    static D3DEffect* Current();

    void AddRef() { ++refcount; }
    // The new count; at 0 the effect is ended if current, unregistered and destroyed.
    int Release();

    int32_t refcount = 1;
    std::string path;  // empty: none
    std::string name;  // the path's file-name part; empty: none
    std::shared_ptr<d3d::Effect> effect;

private:
    const char* label_name() const { return name.empty() ? "(no name)" : name.c_str(); }
};

// Inside the graphics layer: the effect registry (under the graphics lock) and what
// the device reset and teardown do with it.
std::list<std::unique_ptr<D3DEffect>>& EffectRegistry();
void EffectsOnLostDevice();
// The first failure stops the walk (the effects after it are not told) and is returned.
HRESULT EffectsOnResetDevice();
void ReleaseAllEffects();
