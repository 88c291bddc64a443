// The youkon blocks of the rest camp and the barn: a money block with the party's
// youkon pool beside the money.
//
// The static block shows money and pool as they were when the place opened. The
// dynamic block shows money alone until a menu puts a target on it (the pool, key
// -2); then the money moves left and the pool stands at the right edge, and while a
// menu holds a modification of that target (a payment it previews) the change and
// the total after it follow on two more lines. The block keeps targets and
// modifications weakly: the newest live ones are shown, and one that its menu drops
// gives way to the older one at the next frame. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "camp/viewers/money_viewer.h"

namespace quenlow::camp {

inline constexpr int32_t kPoolTarget = -2;
inline constexpr int32_t kYoukonIvalue = 4;
inline constexpr int32_t kYoukonLabel = 207;
inline constexpr float kYoukonMoneyMargin = 112.5f;

class static_youkon_viewer_t : public static_money_viewer_t {
public:
    static_youkon_viewer_t(const std::shared_ptr<static_youkon_viewer_t>& self, system_t* camp);
};

class dynamic_youkon_viewer_t : public dynamic_money_viewer_t {
public:
    // A change of the target's value that a menu previews.
    struct modify_t {
        int32_t delta = 0;
        std::shared_ptr<int32_t> target;
    };

    dynamic_youkon_viewer_t(const std::shared_ptr<dynamic_youkon_viewer_t>& self, system_t* camp);

    void refresh() override;
    void advance(const inputter::state_t& state) override;

    // Shows the target (a key; -2 the pool) while the caller holds it.
    std::shared_ptr<int32_t> add_target(std::shared_ptr<int32_t> target, bool refresh_now);
    std::shared_ptr<modify_t> add_modification(std::shared_ptr<modify_t> modification);
    // A change of the pool shown until the returned token is dropped.
    std::shared_ptr<modify_t> preview(int32_t delta);

    std::deque<std::weak_ptr<int32_t>> targets;
    std::deque<std::weak_ptr<modify_t>> modifications;
    bool has_target = false;
    std::weak_ptr<int32_t> shown_target;
    bool has_modification = false;
    std::weak_ptr<modify_t> shown_modification;
    std::shared_ptr<D3DFont_UserIcon> icon_sheet;
};

}  // namespace quenlow::camp
