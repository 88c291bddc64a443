/*
 * Shows MP as pips and a number that share one clamped value but move separately. set rebuilds the
 * pips at once when the numbers change and gives the number a target, which advance rolls toward
 * on running steps. The loss factor fades pips and number through update_loss and leaves the label
 * alone. The cockpit functions at the end pass requests on and do nothing without a panel.
 */
#include "battle/hud/mp_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle/hud/cockpit.h"
#include "engine/core.h"
#include "engine/suicider.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace {

constexpr int32_t kLabelImage = 1101;
constexpr int32_t kEmptyPipImage = 1003;
constexpr int32_t kFilledPipImage = 1004;
constexpr int32_t kNumberFont = 11;
constexpr double kFlashSeconds = 0.75;

// A filled pip that grows to four times its size and fades out, then ends itself.
class flasher_t : public advancer::node_t, public suicider::node_t {
public:
    flasher_t(const std::shared_ptr<mp_drawer_t>& parent, platform::d3d::Vector2 position)
        : image(std::make_shared<widget::image_box_t>(kFilledPipImage, position, 1.0, 1.0f)) {
        parent->add(image);
    }
    void advance(const inputter::state_t& state) override {
        if (!state.running || !owner) return;
        t += state.step;
        if (t < duration) {
            // The square root makes the flash start fast: a quarter of the way through, k is 0.5,
            // the scale 2.5 and the alpha 0.5.
            const double k = std::sqrt(t / duration);
            const auto s = static_cast<float>(1.0 + 3.0 * k);
            image->set_scale(s, s);
            image->set_alpha(1.0 - k);
            return;
        }
        suicide();
    }

    double t = 0.0;
    double duration = kFlashSeconds;
    std::shared_ptr<widget::image_box_t> image;
};

}  // namespace

// Takes a shared pointer to the object itself, because it joins the advancers while still being
// built, when shared_from_this would not work yet. make_pre_shared supplies that pointer.
mp_drawer_t::mp_drawer_t(const std::shared_ptr<mp_drawer_t>& self, core::core_t* scene_core, int32_t v,
                         int32_t m, bool show)
    : widgets_drawer_t(self, scene_core, kMpPanelPriority) {
    if (scene_core) scene_core->advancers.add(std::shared_ptr<advancer::node_t>(self));
    label = std::make_shared<widget::image_box_t>(kLabelImage, platform::d3d::Vector2{0, 0}, 0.0, 1.0f);
    mp_text = std::make_shared<widget::image_text_t>(kNumberFont, platform::d3d::Vector2{82, 23}, 0.0, 1.0f);
    mp_text->set_align(0, 1);
    max_mp = std::max(0, m);
    // The maximum is raised to 0 first, since std::clamp needs an upper bound that is not below
    // the lower one.
    value = std::clamp(v, 0, max_mp);
    mp.set_display_target(value, true);
    add(label);
    add(mp_text);
    bone = draw::make_offset_matrix(280.0f, 10.0f);
    // Without show, the label keeps alpha 0 and there are no pips until rebuild runs.
    if (show) {
        mp_text->set_number(float_to_i32(mp.shown));
        rebuild();
    }
}

std::shared_ptr<mp_drawer_t> make_mp_drawer(core::core_t& core, int32_t value, int32_t max_mp, bool show) {
    return pre_shared::make_pre_shared<mp_drawer_t>(&core, value, max_mp, show);
}

platform::d3d::Vector2 mp_drawer_t::pip_position(int32_t index) {
    // In doubles: an index from a caller may be far outside the pips.
    const int32_t odd = index % 2;
    const double x = 109.0 + 22.0 * static_cast<double>(index / 2) + 11.0 * odd;
    const double y = 9.0 + 12.0 * odd;
    return {static_cast<float>(x), static_cast<float>(y)};
}

void mp_drawer_t::set(int32_t v, int32_t m, bool immediate) {
    const int32_t top = std::max(0, m);
    const int32_t clamped = std::clamp(v, 0, top);
    if (clamped == value && top == max_mp) {
        mp.set_display_target(clamped, immediate);
        return;
    }
    value = clamped;
    max_mp = top;
    mp.set_display_target(clamped, immediate);
    rebuild();
}

void mp_drawer_t::rebuild() {
    const double a = loss_alpha;
    label->set_alpha(1.0);
    pips.clear();
    // The constructor and set keep max_mp at 0 or more; a negative one would become an enormous
    // size in this cast.
    pips.reserve(static_cast<size_t>(max_mp));
    for (int32_t i = 0; i < max_mp; ++i) {
        const int32_t image = i < value ? kFilledPipImage : kEmptyPipImage;
        // New pips take the present loss factor, so a change of MP during the loss overlay does
        // not bring them back into view.
        pips.push_back(add(std::make_shared<widget::image_box_t>(image, pip_position(i), a, 1.0f)));
    }
    mp_text->set_alpha(a);
}

void mp_drawer_t::update_loss() {
    for (auto& pip : pips) pip->set_alpha(loss_alpha);
    mp_text->set_alpha(loss_alpha);
}

void mp_drawer_t::advance(const inputter::state_t& state) {
    if (state.running && mp.approach_display_value(state.step)) mp_text->set_number(float_to_i32(mp.shown));
}

void mp_drawer_t::mp_flash(core::core_t& core, const std::shared_ptr<mp_drawer_t>& parent,
                           platform::d3d::Vector2 position) {
    if (!parent) return;
    auto flasher = std::make_shared<flasher_t>(parent, position);
    core.advancers.add(std::shared_ptr<advancer::node_t>(flasher));
    // The flash steps only while it has an owner, so it needs this adoption to play and to end.
    core.adopt(std::shared_ptr<suicider::node_t>(flasher));
}

void cockpit_t::set_mp(int32_t value, int32_t max_mp, bool immediate) {
    if (mp_drawer) mp_drawer->set(value, max_mp, immediate);
}

void cockpit_t::flash_mp_pip(int32_t index) {
    if (mp_drawer && core) mp_drawer_t::mp_flash(*core, mp_drawer, mp_drawer_t::pip_position(index));
}

}  // namespace quenlow::Interface
