/*
 * Plays named sound effects now or after a delay, and fades running sounds through tasks. Direct
 * plays and delayed CSoundEffects meet in PlayNow, which asks the repeat guard, works out the
 * attenuation and hands the path to the current sink. EffectSoundFrame must run with the frame
 * time, because it alone ages the guard entries and steps the tasks; EffectSoundReset clears both.
 */
#include "effects/runtime/effect_sound.h"

#include <algorithm>
#include <map>
#include <vector>

#include "olib/file_ids.h"
#include "sound/ds_sound.h"
#include "sound/volume_settings.h"

namespace {

class SoundLayerSink final : public IEffectSoundSink {
public:
    int32_t PlayOneShot(const char* path, int32_t attenuation, uint32_t flags) override {
        return static_cast<int32_t>(PlayOneShotSound(attenuation, path, flags, 1.0f));
    }
};

SoundLayerSink g_layer_sink;
IEffectSoundSink* g_sink = nullptr;
std::map<std::string, double> g_guard;
std::vector<EffectSoundTask> g_tasks;

constexpr uint32_t kOneShotFlags = 0xC0;

// Playing a sound now; a direct play also drops the sound under a context volume of 0.
int32_t PlayNow(const std::string& name, int32_t percent, bool direct) {
    // Blocks the name before the volume is looked at, so a sound dropped as silent still holds off
    // repeats.
    if (!EffectSERepeatGuard_Check(name)) return 1;
    const int32_t master = quenlow::sound::volume_settings().sound_effect_level;
    if (master == 0 || (direct && EffectSEVolume == 0)) return 1;
    // The 64-bit product cannot overflow on large percentages. With a context volume of 10000,
    // percent 50 and master 80, v is 5000, then 4000, and the attenuation passed on is -6000.
    int64_t v = (int64_t{EffectSEVolume} * percent) / 100 * master / 100;
    v = std::clamp<int64_t>(v, 0, 10000);
    if (!g_data_file_table) return 1;
    const char* path = GetDataPathA(g_data_file_table, 9, name.c_str());
    return EffectSoundSink().PlayOneShot(path, static_cast<int32_t>(v) - 10000, kOneShotFlags);
}

}  // namespace

IEffectSoundSink& EffectSoundSink() {
    return g_sink ? *g_sink : g_layer_sink;
}
void SetEffectSoundSink(IEffectSoundSink* sink) {
    g_sink = sink;
}
void InstallSoundLayerEffectSink() {
    SetEffectSoundSink(&g_layer_sink);
}

bool EffectSERepeatGuard_Check(const std::string& name) {
    if (g_guard.count(name)) return false;
    g_guard.emplace(name, 0.05);
    return true;
}

int32_t PlayEffectSE(const char* name, int32_t percent, double delay) {
    if (!name) return 1;
    if (delay > 0) {
        NewEffect<CSoundEffect>(name, percent, delay);
        return 1;
    }
    return PlayNow(name, percent, true);
}

CSoundEffect::CSoundEffect(std::string name_, int32_t percent_, double delay)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, -delay, 1), name(std::move(name_)), percent(percent_) {}

bool CSoundEffect::Update(double) {
    // The context is this effect's SE volume, taken from its creator.
    PlayNow(name, percent, false);
    // Ends the effect with its first update, so the sound is played once.
    return false;
}

bool EffectSoundTask::Step(double dt) {
    elapsed += dt;
    // Ends the task before any volume is set, so the fade-out approaches the end value without a
    // final step to it.
    if (elapsed >= duration) return false;
    auto set = [this](int32_t v) {
        if (v == current) return;
        current = v;
        if (sound) sound->SetVolume(v);
    };
    if (fade_in != 0 && target != start) {
        if (elapsed < fade_in) {
            set(start + static_cast<int32_t>((target - start) * elapsed / fade_in));
        } else {
            set(target);
            // Switches the fade-in off, so later steps do not put the target volume back during
            // the fade-out.
            start = target;
            fade_in = 0;
        }
    }
    // A zero start time means no fade-out. Here elapsed lies between fade_out_start and duration,
    // so the divisor below is positive.
    if (fade_out_start != 0 && end != target && elapsed > fade_out_start) {
        set(target +
            static_cast<int32_t>((end - target) * (elapsed - fade_out_start) / (duration - fade_out_start)));
    }
    return true;
}

namespace {

void ReleaseTask(EffectSoundTask& task) {
    // Destroy comes before the pointer is dropped, so it is called even when others still share
    // the sound.
    if (task.sound) task.sound->Destroy();
    task.sound.reset();
}

}  // namespace

void EffectSoundFrame(double dt) {
    for (auto it = g_guard.begin(); it != g_guard.end();) {
        it->second -= dt;
        it = it->second <= 0 ? g_guard.erase(it) : std::next(it);
    }
    for (size_t i = 0; i < g_tasks.size();) {
        if (g_tasks[i].Step(dt)) {
            ++i;
        } else {
            ReleaseTask(g_tasks[i]);
            // The next task moves into slot i, so the index stays put after an erase.
            g_tasks.erase(g_tasks.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void EffectSoundReset() {
    g_guard.clear();
    for (auto& t : g_tasks) ReleaseTask(t);
    g_tasks.clear();
}
