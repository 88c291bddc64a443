#include "camp/viewers/money_viewer.h"

#include "camp/core/system.h"
#include "data/game_data.h"
#include "data/items.h"
#include "engine/script/game_variables.h"
#include "menu/draw/group.h"
#include "olib/float_utils.h"

namespace quenlow::camp {

namespace money_viewer_local {

constexpr float kStaticTop = 145.0f - 0.6f * 24.0f;
constexpr float kDynamicTop = 145.0f - 2.6f * 24.0f;

}  // namespace money_viewer_local

int32_t currency_amount(int32_t currency) {
    switch (currency) {
        case 0:
            return data::get_ivalue(kMoneyIvalue);
        case 1: {
            int32_t count = 0;
            for (const data::item_t& item : data::items_list().entries())
                if (item.id == kCurrencyItemId) count += (item.flags & 1u) != 0 ? 1 : item.stack;
            return count;
        }
        case 2:
            return GetNamedVarInt("TMP_KOTODAMA");
        default:
            return 0;
    }
}

int32_t currency_caption(int32_t currency) {
    return currency == 0 ? 0x93 : 0x96;
}

money_viewer_t::money_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t* camp, int32_t mode,
                               float top)
    : base_viewer_t(self, camp, kMoneyViewerPriority), currency(mode) {
    const camp_layout_t& layout = camp_layout();
    const float y = round_half_even_f(top);
    root->bone = draw::make_offset_matrix(layout.camp_panel_left, y);
    add_frame(layout.camp_panel_width, kMoneyFrameBottom - y);
}

float money_viewer_t::width() const {
    return camp_layout().camp_panel_width;
}

static_money_viewer_t::static_money_viewer_t(const std::shared_ptr<static_money_viewer_t>& self,
                                             system_t* camp, float right_margin)
    : money_viewer_t(self, camp, 0, money_viewer_local::kStaticTop) {
    add_bt_label(currency_caption(0), 0.0f, 10.0f);
    add_number(value(), round_half_even_f(width() - right_margin), 10.0f);
}

dynamic_money_viewer_t::dynamic_money_viewer_t(const std::shared_ptr<dynamic_money_viewer_t>& self,
                                               system_t* camp, int32_t mode, float margin)
    : money_viewer_t(self, camp, mode, money_viewer_local::kDynamicTop), right_margin(margin) {
    if (camp && self)
        camp->advancers.add(std::shared_ptr<advancer::node_t>(self, static_cast<advancer::node_t*>(this)));
    rebuild_money_part();
}

void dynamic_money_viewer_t::rebuild_money_part() {
    clear_texts();
    add_bt_label(currency_caption(currency), 0.0f, 6.0f);
    add_number(value(), round_half_even_f(width() - right_margin), 6.0f);
}

}  // namespace quenlow::camp
