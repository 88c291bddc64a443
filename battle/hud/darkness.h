// The darkness overlay: dims the 3D scene's ambient light and adds a directional light
// of negative colour along the camera's line of sight. Requesters ask for levels under
// keys of their own; the strongest level wins, and every request while some level
// stays positive starts a new darkness that fades in while the previous one fades out.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/actors/cockpit_service.h"
#include "engine/advancer.h"
#include "engine/suicider.h"
#include "platform/d3d/types.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

class implement_t;

class dark_t : public suicider::node_t, public advancer::node_t, public suicider::has_on_suicide {
public:
    dark_t(std::weak_ptr<implement_t> implement, float level, uint32_t base_ambient);
    void advance(const inputter::state_t& state) override;
    void on_suicide(bool owner_ends) override;
    void update_light();

    int32_t state = 0;  // 0 fading in, 1 holding, 2 fading out, 3 ended
    bool keep = true;
    double level;
    double timer = 0.0;
    double current = 0.0;
    int32_t light_slot = -1;
    platform::d3d::Light light;
    bool active = true;
    // Weak: the presentation may go before the scene core that ends this darkness.
    std::weak_ptr<implement_t> implement;
    uint32_t base_ambient;

private:
    void fade_out_step();
};

// The darkness requests of one cockpit.
class darkness_book_t {
public:
    void show(implement_t& implement, float level, int32_t key);
    // The current darkness's light for drawing some figures without it.
    dark_light_t dark_light() const;

    std::unique_ptr<std::unordered_map<int32_t, float>> levels;
    std::weak_ptr<dark_t> current;
    uint32_t base_ambient = 0;

private:
    void end_current();
    std::vector<std::weak_ptr<dark_t>> darks_;  // every darkness still fading
};

}  // namespace quenlow::Interface
