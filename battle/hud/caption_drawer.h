// The caption banner: a dark blue band across the top centre of the screen with one
// line of text (the callers show the floor's name). A caption stays while the object
// that asked for it lives; when it goes, the newest earlier caption whose owner still
// lives comes back, and without one the banner fades out. The band fades in and out
// over half a second; its widgets exist only while a caption is shown or fading.
//
// The cockpit keeps the banner for the battle. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/hud/widgets_drawer.h"
#include "engine/advancer.h"
#include "menu/draw/group.h"
#include "menu/widget/font_text.h"
#include "menu/widget/shapes.h"
#include "olib/counted_string.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

inline constexpr draw::priority_id kCaptionPanelPriority = 0x7FFF800C;

struct caption_entry {
    bool at_once = false;
    std::weak_ptr<void> owner;
    counted_string_t text;
};

class caption_drawer_t : public widgets_drawer_t, public advancer::node_t {
public:
    enum state_t : int32_t { hidden = 0, fading_in = 1, shown = 2, fading_out = 3 };

    caption_drawer_t(const std::shared_ptr<caption_drawer_t>& self, core::core_t* core);

    // Asks for a caption that stays while the owner lives (a null text does nothing).
    void show(const counted_string_t& text, std::weak_ptr<void> owner, bool at_once);
    // Shows the text in the band, making the band's widgets when missing.
    void push(const counted_string_t& text, bool at_once);
    void advance(const inputter::state_t& state) override;

    std::vector<caption_entry> entries;  // newest last
    int32_t state = hidden;
    std::shared_ptr<draw::has_children_t> band;
    std::shared_ptr<widget::gradation_box_t> halves[2];
    std::shared_ptr<widget::font_text_t> text;
    bool at_once = false;
};

std::shared_ptr<caption_drawer_t> make_caption_drawer(core::core_t& core);

}  // namespace quenlow::Interface
