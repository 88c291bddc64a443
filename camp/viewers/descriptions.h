// What the balloon says about the row under the cursor: an item (its name, text,
// main value and what it grants), a skill (name, text and the effect of its first
// telling action), a command with its help, or two given texts. Each opens a page and
// returns its token; the page shows while the caller holds it.
//
// Texts come from the battle's text table (group 0 unless said); texts of the table
// used as formats are checked against the arguments they get, and one that does not
// fit shows nothing and is logged. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quenlow::data {
struct item_t;
}
namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::camp {

class balloon_viewer_t;
class io_t;

// The command's text as the title, its help (variant 1) below.
std::shared_ptr<void> describe_help(balloon_viewer_t& balloon, int32_t text_id);
std::shared_ptr<void> describe_texts(balloon_viewer_t& balloon, const std::string& title,
                                     const std::string& body, bool title_emphasis, bool body_emphasis);
// `item` is the menu's copy: an undecided identification is decided (and kept) here.
// `comparison`: the change of the main value the item would make (0: none).
std::shared_ptr<void> describe_item(balloon_viewer_t& balloon, data::item_t& item, int32_t comparison,
                                    io_t* io);
// `key_id`, `key_level`: the skill's shortcut pair; `record` may be null.
std::shared_ptr<void> describe_skill(balloon_viewer_t& balloon, int32_t skill_id, int32_t key_id,
                                     int32_t key_level, const info::skillinf_t* record, io_t* io);
// A belongings command's help, with one line more for throwing an identified item.
std::shared_ptr<void> describe_command(balloon_viewer_t& balloon, int32_t text_id, data::item_t& item,
                                       io_t* io);

// The item's proper name (its own variant when it has a text of its own), with the icon
// and the level when `marks`: the title of its page shows it, the name order sorts by
// it without them.
std::string proper_item_name(const data::item_t& item, bool marks);

// ---- the pieces (shared with the tests) ----
// Text 0xB6 of the shortcut slot (1 to 9, then 0) that holds the pair; empty when none.
std::string shortcut_mark(int32_t id, int32_t level);
// What the equipment grants, joined by text 0x10B after text 0x10A; empty when nothing.
std::string passive_summary(const data::item_t& item);
// The lines of that summary in order, each with how many passives gave it.
std::vector<std::pair<std::string, int32_t>> passive_lines(const data::item_t& item);
// The segment of the first action record that tells the skill's effect; empty when none.
std::string skill_effect_summary(const info::skillinf_t& skill, bool hide_numbers);
// The main-value line of kinds 6 to 8 and other equipment; empty when none.
std::string main_value_line(const data::item_t& item, int32_t comparison, io_t* io);

}  // namespace quenlow::camp
