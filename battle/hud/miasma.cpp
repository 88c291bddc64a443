/*
 * Turns a level into an opacity target from the configuration table and rolls the picture's alpha
 * toward it. set_level starts the roll, advance moves it on running steps, and apply writes the
 * alpha and decides whether the roll goes on. With at_once the alpha is written without waiting
 * for a step.
 */
#include "battle/hud/miasma.h"

#include <algorithm>
#include <cmath>

#include "battle/hud/screen_layout.h"
#include "data/btConfig.h"
#include "engine/core.h"
#include "menu/widget/image.h"
#include "olib/float_utils.h"

namespace quenlow::Interface {

namespace {

constexpr uint32_t kLevelCount = 52;
constexpr uint32_t kFirstOpacity = 54;

}  // namespace

void miasma_t::set_level(int32_t level, bool at_once) {
    const int32_t count = config_table_get_int(kLevelCount, 0);
    const uint32_t top = static_cast<uint32_t>(std::max(count - 1, 0));
    // A negative level becomes a huge unsigned number and so takes the top entry. With a count of
    // 4, level 2 reads id 60, and 7 or -1 reads id 63.
    const uint32_t i = static_cast<uint32_t>(level) < top ? static_cast<uint32_t>(level) : top;
    const double v = config_table_get_double(kFirstOpacity + 3 * i, 0.0);
    opacity.set_display_target(float_to_i32(v * 255.0), at_once);
    animating = true;
    if (at_once) apply();
}

void miasma_t::apply() {
    const double whole = std::isnan(opacity.shown) ? 0.0 : std::trunc(opacity.shown);
    if (picture) picture->set_alpha(whole / 255.0);
    // The truncated value is compared, so 100.7 counts as having reached 100.
    animating = whole != static_cast<double>(opacity.target);
}

void miasma_t::advance(const inputter::state_t& state) {
    if (!state.running || !animating) return;
    opacity.approach_display_value(state.step * 0.2);
    apply();
}

std::shared_ptr<miasma_t> make_miasma(core::core_t& core) {
    auto miasma = make_pre_shared<miasma_t>();
    miasma->opacity.set_display_target(0, false);
    miasma->picture = make_centre_picture(core, miasma_t::kImage, miasma_t::kDrawOrder);
    core.advancers.add(std::static_pointer_cast<advancer::node_t>(miasma));
    core.adopt(miasma);
    return miasma;
}

}  // namespace quenlow::Interface
