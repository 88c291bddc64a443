// The parts of a scene core that other parts of the engine build: its script call
// queue and its 3D layer. The core knows them only through these interfaces.
#pragma once

#include <cstdint>
#include <functional>

class CProcess;

namespace quenlow::core {

class core_t;

// The script call queue of the system that owns a core (`has_adv_t`). While calls
// are pending it keeps a token in the core's keep-alive list (`core_t::keep_alive`).
class script_queue_i {
public:
    virtual ~script_queue_i() = default;
    // At each sub-step and pass while the record accepts input: makes the token when
    // calls wait, calls a pending one-shot function, and runs the queued calls when
    // `owner` is the top process. True when a call took over (the core ends the step).
    virtual bool gate(core_t& core, CProcess* owner) = 0;
    // At each draw: makes or gives up the token.
    virtual void on_draw(core_t& core, CProcess* owner) = 0;
};

// The 3D world of a core. It draws the world and calls the core back to prepare its
// 2D nodes and to draw 2D layer 0 (priorities below 0) and layer 1 (0 and above).
class layer_3d_i {
public:
    struct draw_request_t {
        std::function<void()> prepare;
        std::function<void(int32_t layer)> draw_layer;
    };
    virtual ~layer_3d_i() = default;
    // Records the core and registers the layer in its containers.
    virtual void attach(core_t& core) = 0;
    virtual void draw(core_t& core, const draw_request_t& request) = 0;
};

}  // namespace quenlow::core
