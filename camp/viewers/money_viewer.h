// The money blocks above the camp's status block: what the player has of one
// currency (0 money, 1 the count of the currency item, 2 the script's "TMP_KOTODAMA").
//
// The static block shows the amount as it was when the place opened; the dynamic one
// is rebuilt on demand with its numbers a margin left of the frame's right edge, so
// that a derived viewer can put a second value beside them (the youkon pool). Both
// are framed blocks of the camp layout's panel width ending at y 145. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/core/base_viewer.h"
#include "engine/advancer.h"

namespace quenlow::camp {

inline constexpr int32_t kMoneyViewerPriority = 0x7FFF800D;
inline constexpr int32_t kCurrencyItemId = 0x8000001;
inline constexpr int32_t kMoneyIvalue = 3;
inline constexpr float kMoneyFrameBottom = 145.0f;

// What the player has of the currency now.
int32_t currency_amount(int32_t currency);
// The caption (text of group 0) of a currency's amount.
int32_t currency_caption(int32_t currency);

class money_viewer_t : public base_viewer_t {
public:
    // The frame from `top` to the bottom, across the panel.
    money_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t* camp, int32_t currency, float top);

    int32_t value() const { return currency_amount(currency); }
    float width() const;

    int32_t currency;
};

class static_money_viewer_t : public money_viewer_t {
public:
    static_money_viewer_t(const std::shared_ptr<static_money_viewer_t>& self, system_t* camp,
                          float right_margin);
};

class dynamic_money_viewer_t : public money_viewer_t, public advancer::node_t {
public:
    dynamic_money_viewer_t(const std::shared_ptr<dynamic_money_viewer_t>& self, system_t* camp,
                           int32_t currency, float right_margin);

    // Replaces every text of the viewer by the caption and the amount.
    void rebuild_money_part();
    // Shows the current state; the base shows the amount.
    virtual void refresh() { rebuild_money_part(); }
    void advance(const inputter::state_t&) override {}

    float right_margin;
};

}  // namespace quenlow::camp
