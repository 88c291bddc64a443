#include "camp/core/texts.h"

#include "battle/system/battle_texts.h"

namespace quenlow::camp {

std::string camp_text(int32_t id) {
    const counted_string_t& text = battle::get_bt_text(0, id);
    return text.c_str() ? text.to_std_string() : std::string();
}

}  // namespace quenlow::camp
