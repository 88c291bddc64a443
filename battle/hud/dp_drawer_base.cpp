/*
 * Keeps the one maker slot, which stays empty until a maker is assigned.
 */
#include "battle/hud/dp_drawer_base.h"

namespace quenlow::Interface {

dp_drawer_maker_t& dp_drawer_maker() {
    static dp_drawer_maker_t maker;
    return maker;
}

}  // namespace quenlow::Interface
