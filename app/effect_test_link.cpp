/*
 * Joins the scenario's script services to the field's effect-test process in both directions.
 * Script calls pass through one stateless adapter to the process held by
 * mirabek::EffectTestInstance(), and the process reaches the cursor, the window size and the
 * effects through host callbacks. A script has to create the process before load can succeed.
 */
#include "app/effect_test_link.h"

#include "app/cursor.h"
#include "app/shell_state.h"
#include "effects/runtime/effect.h"
#include "field/effect_test_scene.h"
#include "platform/window/placement.h"
#include "platform/window/window.h"
#include "scenario/script_api/effect_test_services.h"

namespace quenlow::app {

namespace effect_test_link_local {

// The scenario's view of the scene: one process at a time, made, set up, begun and
// released by the scripts.
class effect_test_link_t final : public scenario::effect_test_services_i {
public:
    bool create() override {
        // The new process is built before the assignment destroys the one held until now. Without
        // a scene the result is false, yet the process stays held and exists() still answers true.
        mirabek::EffectTestInstance() = std::make_unique<mirabek::CEffTestProc>();
        return mirabek::EffectTestInstance()->scene != nullptr;
    }
    bool exists() override { return mirabek::EffectTestInstance() != nullptr; }
    void release() override { mirabek::EffectTestRelease(); }
    bool load(const std::string& field_name, const std::string& character_name) override {
        mirabek::CEffTestProc* process = mirabek::EffectTestInstance().get();
        return process && process->scene && process->scene->Setup(field_name.c_str(), character_name.c_str());
    }
    void set_enable(bool on) override { mirabek::EffectTestSetEnable(on); }
    bool add_object(const std::string& name, const float values[9]) override {
        return mirabek::EffectTestAddObject(name.c_str(), values);
    }
    bool set_exit(float x, float z, float radius) override { return mirabek::EffectTestSetExit(x, z, radius); }
    void draw_once() override { mirabek::EffectTestDrawOnce(); }
    bool begin() override { return mirabek::EffectTestBegin(); }
};

}  // namespace effect_test_link_local

void InstallEffectTestLink() {
    // Static, so the pointer handed over below outlives this call.
    static effect_test_link_local::effect_test_link_t link;
    scenario::InstallEffectTestServices(&link);
    mirabek::effect_test_host_t& host = mirabek::EffectTestHost();
    host.cursor_kind = [] { return g_cursor.requested_kind; };
    host.client_size = [](int32_t* width, int32_t* height) {
        // With no window the outputs stay untouched; an empty client area, such as 0 by 0, writes
        // them and still answers false.
        if (!g_main_window) return false;
        const platform::window::Rect client = platform::window::GetClientRect(g_main_window);
        *width = client.right - client.left;
        *height = client.bottom - client.top;
        return *width > 0 && *height > 0;
    };
    host.destroy_effects = [] { CEffect::DestroyAll(); };
}

void ReleaseEffectTest() {
    mirabek::EffectTestRelease();
}

}  // namespace quenlow::app
