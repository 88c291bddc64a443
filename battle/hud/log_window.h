// The on-screen message log: at most five recent lines at the bottom-left of the
// screen over a dark band. A new line enters at the bottom and pushes the others up;
// lines stay for two seconds after the last push that found them alive (or while
// their guard lives), then rise to their slot and fade; the window fades out with its
// last line and removes itself.
//
// Owned by the core's suicider list; the cockpit keeps a weak reference. Advances
// only on running steps. Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "engine/advancer.h"
#include "engine/pre_shared.h"
#include "engine/suicider.h"
#include "menu/draw/group.h"
#include "menu/widget/font_text.h"
#include "menu/widget/shapes.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

inline constexpr int32_t kLogWindowPriority = 0x7FFF8006;

class dynamic_log_t : public suicider::node_t, public advancer::node_t, public draw::has_children_t {
public:
    struct line_t {
        std::weak_ptr<void> guard;
        double life = 2.0;
        double row = 5.0;
        std::shared_ptr<widget::font_text_t> text;
        uint64_t serial = 0;  // the logic step that wrote it; 0 when unknown
    };

    explicit dynamic_log_t(core::core_t* core);
    // A line of an earlier logic step than lines still shown (its action's hit came
    // after the next unit's action began) goes in above them, so that the window
    // keeps the order of the turn.
    void push_line(const std::string& text, std::weak_ptr<void> guard, uint64_t serial = 0);
    void advance(const inputter::state_t& state) override;

    std::deque<line_t> lines;
    std::shared_ptr<widget::gradation_box_t> background;
    core::core_t* core;

private:
    static void place(line_t& line);
};

// Makes a log window owned by the core and drawn and advanced by it.
std::shared_ptr<dynamic_log_t> make_log_window(core::core_t& core);

}  // namespace quenlow::Interface
