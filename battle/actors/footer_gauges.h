// How the HUD hides the HP gauges of the actors' footers: a holder registered here
// keeps them hidden while it lives (the loss overlay registers its token). The
// footers install the slot and notice on their next pass that a holder has died.
// Without an installed slot nothing is hidden. Main thread only.
#pragma once

#include <functional>
#include <memory>

namespace quenlow::Interface {

class implement_t;

using footer_gauge_suppression_t = std::function<void(implement_t& implement, std::weak_ptr<void> holder)>;
footer_gauge_suppression_t& footer_gauge_suppression();

}  // namespace quenlow::Interface
