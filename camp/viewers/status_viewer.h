// The status block right of the camp's menus: the active player's name, level and
// experience, four values with the change the item under the cursor would make, and
// the three equipment slots.
//
// A menu previews an item by holding the `equipment_t` token `preview` gives, and
// underlines one of the four values by holding a `remarkable_t` from `remark`; the
// block keeps both weakly, shows the newest live preview, falls back to the older
// one at the next frame once the newer is dropped, and to the plain values when none
// is left. The block is rebuilt when the active player changes. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/base_viewer.h"
#include "camp/core/system.h"
#include "data/camp_io.h"
#include "engine/advancer.h"

namespace quenlow::camp {

inline constexpr int32_t kStatusViewerPriority = 0x7FFF8011;
inline constexpr uint32_t kRemarkColour = 0xFF6E69F1u;

// The frame's bottom: 457, or 493 with the extra line (integer values 15 and 16 set).
float status_frame_bottom();

class status_viewer_t : public base_viewer_t, public on_switch_player_t, public advancer::node_t {
public:
    struct equipment_t {
        int32_t serial = 0;
        io_t::status_block_t block;
    };
    struct remarkable_t {
        std::weak_ptr<base_viewer_t> viewer;
        int32_t index = 0;
        ~remarkable_t();
    };

    status_viewer_t(const std::shared_ptr<status_viewer_t>& self, system_t* camp);

    void rebuild() override;
    void on_switch_player(int32_t) override { rebuild(); }
    void advance(const inputter::state_t& state) override;

    // Shows the values with `item` (as equipped when `replace`) while the token lives;
    // the sign colours the item's line (blue above 0, red below).
    std::shared_ptr<equipment_t> preview(const data::item_t* item, bool replace, int32_t sign);
    // Underlines value `index` (0 to 3) while the token lives.
    std::shared_ptr<remarkable_t> remark(int32_t index);
    void refresh_values();

    std::shared_ptr<D3DFont_UserIcon> icon_sheet;
    std::vector<std::shared_ptr<void>> header_widgets;
    std::vector<std::shared_ptr<void>> value_widgets;
    bool first_build_pending = true;
    int32_t shown_serial = 0;
    std::deque<std::weak_ptr<equipment_t>> previews;
    std::vector<std::weak_ptr<remarkable_t>> remarks;

    inline static int32_t serial_counter = 0;

private:
    // Moves what the label helpers made since `from` into `list`.
    void take_texts(std::vector<std::shared_ptr<void>>& list);
    std::shared_ptr<widget::font_text_t> add_icon_label(float x, float y, std::string text,
                                                        int32_t alignment);
};

// The companion's skills as the status block lists them, one row per skill entry of its
// btMaster record in record order. A skill the companion has now (at its level and
// youriki rank) reads as its name; any other is written after `colour_prefix`, and is
// flagged when it would be had at `level` and `rank`.
struct skill_row_t {
    uint8_t flag = 0;
    int32_t entry = 0;  // the entry's index in the record
    int32_t skill = 0;
    std::string text;
};
std::vector<skill_row_t> skill_rows(int32_t valet, int32_t level, int32_t rank,
                                    const std::string& colour_prefix);

}  // namespace quenlow::camp
