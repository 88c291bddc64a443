// The effect runtime's frame: 20,000 billboards with moving, fading channels stepped
// and drawn each frame. Once with a device that only counts draw calls (the runtime's
// own cost: channels, projection, batching), once on the headless OpenGL device.
// Further: recipes and emitters run to their end, every effect number started once
// and stepped for 2 s, and a particle scene of about 2,000 particles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/classes/installed_classes.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "effects/elements/blizzard.h"
#include "effects/elements/fire_breath.h"
#include "effects/elements/special_fire.h"
#include "effects/runtime/beam.h"
#include "effects/runtime/billboard.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/effect_view.h"
#include "effects/runtime/lightning.h"
#include "effects/runtime/particle_scene.h"
#include "effects/thunder/thunder_beam.h"
#include "graphics/d3d_texture.h"
#include "tests/effects/particles_in_use.h"

namespace {

namespace d3d = platform::d3d;

constexpr int kBillboards = 20000;

class CountingDevice final : public IEffectDevice {
public:
    HRESULT GetRenderState(uint32_t, uint32_t* v) override { return *v = 0, S_OK; }
    HRESULT SetRenderState(uint32_t, uint32_t) override { return S_OK; }
    HRESULT GetSamplerState(uint32_t, uint32_t, uint32_t* v) override { return *v = 0, S_OK; }
    HRESULT SetSamplerState(uint32_t, uint32_t, uint32_t) override { return S_OK; }
    HRESULT GetTextureStageState(uint32_t, uint32_t, uint32_t* v) override { return *v = 0, S_OK; }
    HRESULT SetTextureStageState(uint32_t, uint32_t, uint32_t) override { return S_OK; }
    HRESULT GetTransform(uint32_t, d3d::Matrix* m) override { return *m = d3d::Matrix::Identity(), S_OK; }
    HRESULT SetTransform(uint32_t, const d3d::Matrix&) override { return S_OK; }
    HRESULT GetViewport(d3d::Viewport* v) override { return *v = {0, 0, 1280, 720, 0, 1}, S_OK; }
    EffectCameraRecord Camera() override { return camera; }
    HRESULT SetView(const d3d::Vector3&, const d3d::Vector3&, const d3d::Vector3&) override { return S_OK; }
    HRESULT SetFVF(uint32_t) override { return S_OK; }
    HRESULT SetTexture(uint32_t, D3DTexture*) override { return S_OK; }
    HRESULT DrawPrimitiveUP(d3d::Primitive, uint32_t, const void*, uint32_t) override {
        return ++draws, S_OK;
    }
    HRESULT DrawIndexedPrimitiveUP(d3d::Primitive, uint32_t, uint32_t, uint32_t, const void* indices,
                                   d3d::Format, const void* vertices, uint32_t) override {
        benchmark::DoNotOptimize(indices);
        benchmark::DoNotOptimize(vertices);
        return ++draws, S_OK;
    }
    HRESULT SetLight(uint32_t, const d3d::Light&) override { return S_OK; }
    HRESULT LightEnable(uint32_t, bool) override { return S_OK; }
    HRESULT GetLightEnable(uint32_t, int32_t*) override { return d3d::kInvalidCall; }
    uint32_t MaxActiveLights() override { return d3d::kMaxLights; }
    HRESULT ColorFill(const RectF*, uint32_t) override { return ++draws, S_OK; }
    EffectCameraRecord camera;
    int64_t draws = 0;
};

// The camera the frame benchmarks look through: from above and behind the field.
void AimAtField(CountingDevice& device) {
    d3d::MatrixLookAtLH(&device.camera.view, {0, 15, -40}, {0, 0, 0}, {0, 1, 0});
    d3d::MatrixPerspectiveFovLH(&device.camera.projection, d3d::kPi / 4, 1280.0f / 720.0f, 1, 2000);
}

// One 1/60 s frame of a scene loop: the view, the list's step and the draw passes.
void StepAndDraw() {
    EffectView::Refresh();
    CEffect::UpdateAll(1.0 / 60);
    for (int32_t pass : {0, 2, 5, 8}) CEffect::DrawPass(pass, 0xFFFFFFFF);
}

// Billboards spread over a 40 × 40 area, each rising, turning and fading over its life.
void SpawnBillboards() {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const float rise[3] = {0, 2, 0};
    const float fade[1] = {0};
    for (int i = 0; i < kBillboards; ++i) {
        BillboardDesc desc;
        const float uv[4] = {0, 0, 1, 1};
        desc.Set({next() * 40 - 20, next() * 10, next() * 40 - 20}, 0.3f, 0.3f, 0xFFFFC080, uv,
                 next() * 6.28f);
        auto b = std::make_shared<CBillboard>(1e6, desc, i % 3 == 0 ? 5 : 2);
        b->SetChannel(CBillboard::kPosition, TweenVec3Velocity, EaseLinear, rise, nullptr);
        b->SetChannel(CBillboard::kAlpha, TweenScalarLerp, EaseLinear, fade, nullptr);
        CVertexMgr::AddPrimitive(b);
    }
}

void RunFrames(benchmark::State& state) {
    SpawnBillboards();
    CEffect::UpdateAll(0);
    for (auto _ : state) {
        StepAndDraw();
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
    CEffect::DestroyAll();
}

void BM_BillboardFrameRuntime(benchmark::State& state) {
    CountingDevice device;
    AimAtField(device);
    device.camera.eye = {0, 15, -40};
    device.camera.up = {0, 1, 0};
    SetEffectDevice(&device);
    RunFrames(state);
    state.counters["draws_per_frame"] = benchmark::Counter(
        static_cast<double>(device.draws) / static_cast<double>(std::max<int64_t>(1, state.iterations())));
    SetEffectDevice(nullptr);
}
BENCHMARK(BM_BillboardFrameRuntime)->Unit(benchmark::kMillisecond);

void BM_BillboardFrameOnDevice(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_d3d_app = D3DApplication::Create();
    d3d::PresentParameters p = g_present_template;
    p.back_buffer_width = 1280;
    p.back_buffer_height = 720;
    if (!g_d3d_app || g_d3d_app->SetDevice(&p, d3d::DeviceType::Hal) != S_OK) {
        g_d3d_app.reset();
        state.SkipWithError("no video device");
        return;
    }
    D3D_SetView({0, 15, -40}, {0, 0, 0}, {0, 1, 0});
    D3D_SetProjection(d3d::kPi / 4, 1280.0f / 720.0f, 1, 2000);
    RunFrames(state);
    g_d3d_app.reset();
}
BENCHMARK(BM_BillboardFrameOnDevice)->Unit(benchmark::kMillisecond);

// 200 lightning strips re-jittered every 0.03 s and 50 beam trails whose heads circle,
// a point added each frame, stepped and drawn each frame: the runtime's cost per frame.
void BM_StripsAndBeamsFrame(benchmark::State& state) {
    CountingDevice device;
    AimAtField(device);
    SetEffectDevice(&device);
    std::vector<std::shared_ptr<CEffectBeam>> beams;
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>(i % 20) * 2 - 20, z = static_cast<float>(i / 20) * 2 - 10;
        auto strip = NewEffect<CEffectThunder>(d3d::Vector3{x, 0, z}, d3d::Vector3{x + 0.5f, 5, z},
                                               d3d::Vector3{x, 10, z}, 0.3f, 0.5f, 0.03f);
        strip->segments = 16;
        strip->Rebuild();
        strip->last_drawn = 16;
    }
    for (int i = 0; i < 50; ++i)
        beams.push_back(NewEffect<CEffectBeam>(0xFFFFFFFFu, i % 2 == 0, 1.0, 0.4f, 1.0f));
    CEffect::UpdateAll(0);
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        for (size_t i = 0; i < beams.size(); ++i) {
            const double a = t * 3 + static_cast<double>(i);
            beams[i]->AddPoint({static_cast<float>(std::cos(a) * 10), static_cast<float>(i % 10),
                                static_cast<float>(std::sin(a) * 10)});
        }
        EffectView::Refresh();
        CEffect::UpdateAll(1.0 / 60);
        CEffect::DrawPass(5, 0xFFFFFFFF);
    }
    state.counters["draws_per_frame"] = benchmark::Counter(
        static_cast<double>(device.draws) / static_cast<double>(std::max<int64_t>(1, state.iterations())));
    beams.clear();
    CEffect::DestroyAll();
    SetEffectDevice(nullptr);
}
BENCHMARK(BM_StripsAndBeamsFrame)->Unit(benchmark::kMicrosecond);

class SilentSink final : public IEffectSoundSink {
public:
    int32_t PlayOneShot(const char*, int32_t, uint32_t) override { return 0; }
};

// 50 red hit bursts and 50 explosions started in one frame and stepped and drawn for
// 2 s: the recipes' and emitters' cost, reported per frame (frame_time).
void BM_HitBurstsAndExplosions(benchmark::State& state) {
    CountingDevice device;
    AimAtField(device);
    SetEffectDevice(&device);
    SilentSink sink;
    SetEffectSoundSink(&sink);
    constexpr int kFrames = 120;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            const float x = static_cast<float>(i % 10) * 4 - 20, z = static_cast<float>(i / 10) * 4 - 10;
            SpawnRedHitBurst({x, 1, z}, 1.5f, 0.3f, 0);
            SpawnExplosion({x, 0, z + 2}, 4);
        }
        CEffect::UpdateAll(0);
        for (int f = 0; f < kFrames; ++f) {
            StepAndDraw();
        }
        CEffect::DestroyAll();
    }
    state.counters["frame_time"] =
        benchmark::Counter(static_cast<double>(kFrames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    SetEffectSoundSink(nullptr);
    SetEffectDevice(nullptr);
}
BENCHMARK(BM_HitBurstsAndExplosions)->Unit(benchmark::kMillisecond);

size_t HeldBillboards() {
    size_t held = 0;
    for (int32_t layer = 0; layer < 16; ++layer)
        if (const CVertexMgr* m = CVertexMgr::ForLayer(layer)) held += m->held();
    return held;
}

// Steps what `start` makes to its end in 1/60 s frames, drawing each frame: mean time
// per frame (frame_time), the slowest frame (worst_frame_s) and the most billboards the
// batchers held at once (peak_billboards).
template <class Start>
void RunToEnd(benchmark::State& state, Start start) {
    CountingDevice device;
    AimAtField(device);
    SetEffectDevice(&device);
    SilentSink sink;
    SetEffectSoundSink(&sink);
    int64_t frames = 0;
    size_t peak = 0;
    double worst = 0.0;
    for (auto _ : state) {
        start();
        CEffect::UpdateAll(0);
        for (int f = 0; f < 600 && EffectCategoryCount(CEffect::kCategoryNoDraw) + EffectCategoryCount(5) > 0;
             ++f) {
            const auto begin = std::chrono::steady_clock::now();
            StepAndDraw();
            worst = std::max(worst,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            peak = std::max(peak, HeldBillboards());
            ++frames;
        }
        CEffect::DestroyAll();
    }
    state.counters["frame_time"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_billboards"] = benchmark::Counter(static_cast<double>(peak));
    state.counters["worst_frame_s"] = benchmark::Counter(worst);
    SetEffectSoundSink(nullptr);
    SetEffectDevice(nullptr);
}

// A special fire's rain of fire balls, impacts and explosions over its 3.2 s.
void BM_SpecialFireToEnd(benchmark::State& state) {
    RunToEnd(state, [] { NewEffect<efEffect::CSpecialFire>(d3d::Vector3{0, 0, 0}, 1.0f, -0.4712389f); });
}
BENCHMARK(BM_SpecialFireToEnd)->Unit(benchmark::kMillisecond);

// A fire-breath fan of five streams lasting 1 s.
void BM_FireBreathFanToEnd(benchmark::State& state) {
    RunToEnd(state, [] { LaunchFireBreathFan({0, 2, 0}, {0, 2, 30}, 2.0f, 1, 1.0); });
}
BENCHMARK(BM_FireBreathFanToEnd)->Unit(benchmark::kMillisecond);

// A thunder bomb's 0.7 s of sphere and outward bolts and 140 sparks.
void BM_ThunderBombToEnd(benchmark::State& state) {
    RunToEnd(state, [] { NewEffect<efEffect::CThunderBomb>(d3d::Vector3{0, 2, 0}, 2.0f); });
}
BENCHMARK(BM_ThunderBombToEnd)->Unit(benchmark::kMillisecond);

// Four blizzards with their rings blowing streaks and flakes for 3 s.
void BM_DoubleBlizzardToEnd(benchmark::State& state) {
    RunToEnd(state, [] { LaunchBlizzardDouble({0, 2, 0}, 1.0f); });
}
BENCHMARK(BM_DoubleBlizzardToEnd)->Unit(benchmark::kMillisecond);

// The busiest special attacks, each started by its number through the installed
// effect classes and stepped to its end: time per frame (frame_time) and the most
// billboards held at once. Without a field-model service the iceberg (425) ends at
// once, as it does in a game without meshes.
void BM_SpecialAttackToEnd(benchmark::State& state) {
    quenlow::effects::InstallEffectClasses();
    ClearEffectRecipes();
    quenlow::effects::InstallEffectTable();
    const auto id = static_cast<int32_t>(state.range(0));
    std::shared_ptr<CEffect> kept;
    RunToEnd(state, [id, &kept] {
        EffectRequest r;
        r.id = id;
        r.position = {0, 0, 0};
        r.target = {0, 0, 10};
        r.power = 1.0f;
        r.element = 1;
        // A handed-back effect runs as its holder would keep it.
        if (auto object = PlayEffect(r)) {
            object->Register(1);
            kept = std::move(object);
        }
        InterfaceEffectFlag = false;
    });
    kept.reset();
    ClearEffectRecipes();
}
BENCHMARK(BM_SpecialAttackToEnd)
    ->Arg(424)
    ->Arg(419)
    ->Arg(426)
    ->Arg(429)
    ->Arg(662)
    ->Arg(422)
    ->Arg(425)
    ->Arg(211)
    ->Unit(benchmark::kMillisecond);

// Every effect number 1..711 started once, spread over a 40 × 40 area, then the list
// stepped and drawn for 2 s: time per frame (frame_time), classes of the effect-classes
// service building nothing.
void BM_EveryNumberFor2s(benchmark::State& state) {
    CountingDevice device;
    AimAtField(device);
    SetEffectDevice(&device);
    SilentSink sink;
    SetEffectSoundSink(&sink);
    ClearEffectRecipes();
    quenlow::effects::InstallEffectTable();
    constexpr int kFrames = 120;
    std::vector<std::shared_ptr<CEffect>> kept;
    for (auto _ : state) {
        for (int32_t id = 1; id <= kEffectNumberCount; ++id) {
            EffectRequest r;
            r.id = id;
            r.position = {static_cast<float>(id % 27) * 1.5f - 20, 0,
                          static_cast<float>(id / 27) * 1.5f - 20};
            r.target = r.position + d3d::Vector3{5, 0, 5};
            r.power = 1.5f;
            r.element = id % 7;
            r.param1 = 0.5f;
            // Returned objects are held and run as their holders would.
            if (auto object = PlayEffect(r)) {
                object->Register(1);
                object->flags |= CEffect::kKeptByOwner;
                kept.push_back(std::move(object));
            }
            InterfaceEffectFlag = false;
        }
        CEffect::UpdateAll(0);
        for (int f = 0; f < kFrames; ++f) {
            StepAndDraw();
        }
        CEffect::DestroyAll();
        kept.clear();
    }
    state.counters["frame_time"] =
        benchmark::Counter(static_cast<double>(kFrames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ClearEffectRecipes();
    SetEffectSoundSink(nullptr);
    SetEffectDevice(nullptr);
}
BENCHMARK(BM_EveryNumberFor2s)->Unit(benchmark::kMillisecond);

// Falling streaks at the rate that keeps about 2,000 particles alive, pre-run, then
// stepped and drawn in the particle pass each frame: time per frame.
void BM_ParticleScene2000(benchmark::State& state) {
    CountingDevice device;
    SetEffectDevice(&device);
    SceneSettings::Get().SetInfo(SceneSettings::kStreaks, 1, 1, 9, "");
    auto scene = CSceneMgr::Create();
    scene->Start(true);
    EffectRunMask = CEffect::kGroupParticle;
    CEffect::UpdateAll(0);
    for (auto _ : state) {
        CEffect::UpdateAll(1.0 / 60);
        CEffect::DrawPass(5, 0x80000000u);
    }
    state.counters["particles"] = benchmark::Counter(static_cast<double>(ParticlesInUse(*scene)));
    state.counters["draws_per_frame"] = benchmark::Counter(
        static_cast<double>(device.draws) / static_cast<double>(std::max<int64_t>(1, state.iterations())));
    scene.reset();
    CEffect::DestroyAll();
    EffectRunMask = 0xFFFFFFFFu;
    SceneSettings::Get() = SceneSettings{};
    SetEffectDevice(nullptr);
}
BENCHMARK(BM_ParticleScene2000)->Unit(benchmark::kMicrosecond);

}  // namespace
