// The money blocks above the camp's status block: what the player has of one
// currency (0 money, 1 the count of the currency item, 2 the script's "TMP_KOTODAMA").
//
// The static block shows the amount as it was when the place opened. The dynamic one
// also shows a change a menu proposes (the price of the row under the cursor) and the
// amount after it, for as long as the menu holds the change's token; the newest live
// token wins and a dropped one gives way to the older at the next frame. The dynamic
// block writes a new amount back to the game data when told to. Both are framed
// blocks of the camp layout's panel width ending at y 145. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "camp/core/base_viewer.h"
#include "engine/advancer.h"

namespace quenlow::camp {

inline constexpr int32_t kMoneyViewerPriority = 0x7FFF800D;
inline constexpr int32_t kCurrencyItemId = 0x8000001;
inline constexpr int32_t kMoneyIvalue = 3;
inline constexpr float kMoneyFrameBottom = 145.0f;
inline constexpr uint32_t kRiseColour = 0xFF6AB5FFu;
inline constexpr uint32_t kFallColour = 0xFFFF796Au;
inline constexpr uint32_t kResultColour = 0xFFFFC060u;

// What the player has of the currency now.
int32_t currency_amount(int32_t currency);
// The caption (text of group 0) of a currency's row: 0 the amount, 1 the change, 2
// the amount after it.
int32_t currency_caption(int32_t currency, int32_t row = 0);
// The colour of a change: rises blue, falls red, none white.
uint32_t change_colour(int32_t change);

class money_viewer_t : public base_viewer_t {
public:
    // The frame from `top` to the bottom, across the panel.
    money_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t* camp, int32_t currency, float top);

    int32_t value() const { return currency_amount(currency); }
    float width() const;

    // A block that only shows: nothing is written, nothing is previewed (the token
    // holds 0 and nothing watches it).
    virtual void set_value(int32_t) {}
    virtual std::shared_ptr<void> preview_change(int32_t) { return std::make_shared<int32_t>(0); }
    virtual void refresh() {}

    int32_t currency;
};

class static_money_viewer_t : public money_viewer_t {
public:
    static_money_viewer_t(const std::shared_ptr<static_money_viewer_t>& self, system_t* camp,
                          float right_margin);
};

class dynamic_money_viewer_t : public money_viewer_t, public advancer::node_t {
public:
    // A proposed change: shown while its holder keeps it.
    struct money_t {
        int32_t serial = 0;
        int32_t change = 0;
    };

    dynamic_money_viewer_t(const std::shared_ptr<dynamic_money_viewer_t>& self, system_t* camp,
                           int32_t currency, float right_margin, bool refresh_now = true);

    // Mode 0 stores the money; mode 1 removes currency items down to the amount (never
    // adds); mode 2 stores "TMP_KOTODAMA".
    void set_value(int32_t amount) override;
    std::shared_ptr<void> preview_change(int32_t change) override;
    std::shared_ptr<money_t> preview(int32_t change);
    // The amount, and the newest live change with the amount after it.
    void refresh() override;
    void advance(const inputter::state_t& state) override;

    // Replaces every text of the viewer by the money part: the caption and the amount,
    // and while a change is proposed its captions, the change and the amount after it
    // (blocks that show their own rows beside the money).
    void rebuild_money_part();

    float right_margin;
    int32_t shown_serial = 0;
    std::deque<std::weak_ptr<money_t>> changes;
    std::vector<std::shared_ptr<widget::font_text_t>> captions;

    inline static int32_t serial_counter = 0;

private:
    // The newest live change (its serial becomes the shown one), or null.
    std::shared_ptr<money_t> newest_change();
    // The amount at the money's x; with a change, the change and the amount after it.
    void add_money_numbers(const money_t* change);
};

}  // namespace quenlow::camp
