#include "camp/viewers/descriptions.h"

#include <cstdlib>

#include "battle/system/battle_texts.h"
#include "camp/viewers/balloon_viewer.h"

namespace quenlow::camp {

std::shared_ptr<void> describe_help(balloon_viewer_t& balloon, int32_t command) {
    balloon_viewer_t::page_ref_t page = balloon.open_page();
    const counted_string_t& help = battle::get_bt_text_variant(0, std::abs(command), 1);
    balloon.add_text_left(page, 0, help.c_str() ? help.to_std_string() : std::string(), true, false, 2.0);
    return page.token;
}

}  // namespace quenlow::camp
