// The camp's white flash over everything: menus and balloons included. It is drawn by
// the shell's top-level draw list (run after the balloons), not by the camp's own
// draw pass, and fades out over half a second. The camp core owns it: it ends by
// itself or with the camp, and in both cases leaves the draw list. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/advancer.h"
#include "engine/suicider.h"

namespace quenlow::camp {

class system_t;

// Puts an object on the top-level draw list for its lifetime.
class has_toplevel_draw_t {
public:
    virtual void draw() = 0;
    virtual ~has_toplevel_draw_t();

protected:
    // Entries of a priority draw in the order they were made.
    void register_toplevel(int32_t priority);

private:
    bool registered_ = false;
};

class solid_flash_t : public advancer::node_t, public suicider::node_t, public has_toplevel_draw_t {
public:
    solid_flash_t();
    void advance(const inputter::state_t& state) override;
    void draw() override;
    // The alpha of the colour now: truncated toward zero, clamped to 0..255.
    uint32_t vertex_colour() const;

    uint32_t colour = 0xFFFFFFFFu;
    double duration = 0.5;
    double elapsed = 0.0;
};

// A flash owned by the camp core (the caller may drop the pointer at once).
std::shared_ptr<solid_flash_t> make_solid_flash(system_t& core);
// What the refine, build-up and youriki menus call before their "se087".
void show_camp_flash(system_t& core);

}  // namespace quenlow::camp
