// The footer: a small panel at an actor's feet with an HP gauge, an HP number or a
// short text such as a name.
//
// The actor owns its footer and makes a new one whenever its marker kind changed
// before the next footer operation. A footer keeps two drawers, the text and the HP
// gauge, and builds their widgets lazily when a frame shows them. What shows depends
// on the marker kind: kinds 6 to 13 keep their gauge always (unless a gauge
// suppressor holds kinds 12 and 13 back), texts and numbers and the other gauges
// show while the footer input is held ("BtlTextVisible", the skip input, or a live
// show request); kind 2 also needs bit 5 of the detection word. Show requests and
// gauge suppressors are weak: a holder that dies ends its request. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/record_types.h"
#include "engine/advancer.h"
#include "engine/inputter.h"
#include "menu/draw/group.h"
#include "olib/counted_string.h"

namespace quenlow::core {
class core_t;
}
namespace quenlow::widget {
class font_text_t;
class image_box_t;
class image_gauge_t;
}  // namespace quenlow::widget

namespace quenlow::Interface {

class actor_t;
class implement_t;

inline constexpr int32_t kFooterPriority = 0x7FFF8001;
inline constexpr uint32_t kFooterLowColour = 0xFFFF952Bu;

// The number that rolls toward its target (the panels' roll-up).
struct rolling_number_t {
    int32_t target = INT_MIN;
    double shown = std::numeric_limits<double>::quiet_NaN();
    bool rolling = false;
};
// The roll-up of one frame; the HUD, which owns the roll-up, installs it. Without it
// the shown value jumps to the target.
std::function<void(rolling_number_t& number, double step)>& footer_roll_service();

class footer_t : public draw::has_children_t {
public:
    class drawer_t {
    public:
        virtual ~drawer_t() = default;
        virtual bool has_widgets() const = 0;
        virtual void clear() = 0;
        // Shows the widgets for the value (0 hides them); true when it built widgets.
        virtual bool update(footer_t& footer, int32_t value) = 0;
        bool dirty = true;
    };
    class text_t;
    class hp_t;
    class input_t;
    struct slot_t {
        bool visible = false;
        input_t* input = nullptr;
        bool detect_bit = false;
        std::shared_ptr<drawer_t> drawer;
    };

    footer_t(std::weak_ptr<actor_t> owner, core::core_t* core, std::weak_ptr<implement_t> implement,
             int32_t kind);

    // ---- process-wide holders, weak
    static std::vector<std::weak_ptr<void>>& show_requests();
    static std::vector<std::weak_ptr<void>>& gauge_suppressors();
    // Texts (and gauges that follow the input) show while the holder lives.
    static void request_show(std::weak_ptr<void> holder);

    // ---- contents
    void set_text(const std::string& text, bool emphasised, uint32_t colour);
    // Drops the HP gauge and shows the text in white.
    void set_text_only(const std::string& text);
    void set_hp(const actorinf_t* info, bool low, double maximum, double current);
    // Holds the HP gauge hidden until the suppressors have all gone.
    void suppress_gauge();

    void prepare(const draw::context_t& parent) override;
    void draw(const draw::context_t& parent) override;

    std::weak_ptr<actor_t> owner;
    std::weak_ptr<implement_t> implement;  // its detection word is the marker word
    int32_t kind;
    bool kind_pinned, kind_numbered, kind_detect;
    int32_t last_x = 0, last_y = 0;
    std::shared_ptr<input_t> input;
    slot_t text_slot, hp_slot;
    std::shared_ptr<text_t> text;
    std::shared_ptr<hp_t> hp;
    bool gauge_suppressed = false;
    core::core_t* core;

private:
    int32_t marker_word() const;
    // Brings a slot up to date; true when its drawer has widgets.
    bool refresh(slot_t& slot, std::shared_ptr<drawer_t> drawer);
    void place();
};

class footer_t::text_t : public drawer_t {
public:
    text_t(std::string text, bool emphasised, uint32_t colour);
    bool has_widgets() const override { return widget != nullptr; }
    void clear() override { widget.reset(); }
    bool update(footer_t& footer, int32_t value) override;

    std::shared_ptr<widget::font_text_t> widget;
    std::string text;
    uint32_t colour;
    bool emphasised;
};

class footer_t::hp_t : public drawer_t, public advancer::node_t {
public:
    explicit hp_t(bool low) : low(low) {}
    bool has_widgets() const override { return frame != nullptr || gauge != nullptr; }
    void clear() override;
    bool update(footer_t& footer, int32_t value) override;
    void advance(const inputter::state_t& state) override;

    rolling_number_t number;
    bool low;
    std::shared_ptr<widget::image_box_t> frame;
    std::shared_ptr<widget::image_gauge_t> gauge;
};

// The input node of one core that all its footers share: `held` is taken every input pass.
class footer_t::input_t : public inputter::node_t {
public:
    explicit input_t(core::core_t* core) : core(core) { priority = 1; }
    void on_input(inputter::state_t& state) override;
    // The core's node, made and registered when there is none.
    static std::shared_ptr<input_t> acquire(core::core_t* core);

    bool held = false;
    core::core_t* core;
};

// The frame and gauge pictures of a footer kind.
struct footer_pictures_t {
    int32_t frame, gauge;
};
footer_pictures_t footer_pictures(int32_t kind, bool low);

// ---- the actor's footer operations
// The actor's footer, new when its marker kind changed since the footer was made.
footer_t& ensure_footer(actor_t& actor);
void set_footer_text(actor_t& actor, const std::string& text);
void set_footer_hp(actor_t& actor, bool low, double current, double maximum);
// The text alone for actors whose record has the no-gauge flag, else the HP.
void set_footer_value(actor_t& actor, const std::string& text, bool low, double current, double maximum);
// The hunger look: a looping "HUNGRY" passive animation while on.
void set_hungry(actor_t& actor, bool on);

// Holds the gauges of kinds 12 and 13 hidden while the holder lives.
void suppress_footer_gauges(implement_t& implement, const std::weak_ptr<void>& holder);

}  // namespace quenlow::Interface
