// The two small modal boxes of the dungeon screen and the camp: a notice that shows a
// text until the player confirms or cancels it, and a yes-or-no question.
//
// Each box is a menu window owned by the scene core's suicider list; its maker hands
// back only a weak reference, which tells whether the box is still open. The result
// reaches the caller through `on_close`, called once when the box closes by a
// decision or a cancel (after "se001" for a decision or a yes, "se002" otherwise),
// never when the core itself goes. Closing consumes the input and locks input for a
// quarter of a second, so that the closing press does not reach the scene behind.
// The query box also answers to the keys Y (yes) and N (no) while its menu is the
// active widget. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/cockpit.h"
#include "engine/inputter.h"
#include "engine/pre_shared.h"
#include "engine/suicider.h"

namespace quenlow::core {
class core_t;
}

namespace quenlow::Interface {

class notice_msgbox_t : public suicider::node_t, public suicider::has_on_suicide, public has_menu_t {
public:
    notice_msgbox_t(core::core_t* core, const std::string& text, std::function<void()> on_close,
                    float offset);
    ~notice_msgbox_t() override;
    void on_suicide(bool owner_gone) override;

    core::core_t* core;
    std::shared_ptr<widget::menu::menu_t> menu;  // empty when the text was empty
    bool decided = false;
    std::function<void()> on_close;
};

class query_msgbox_t : public suicider::node_t,
                       public suicider::has_on_suicide,
                       public has_menu_t,
                       public inputter::node_t {
public:
    query_msgbox_t(core::core_t* core, const std::string& question, const std::string& yes_label,
                   std::function<void(bool yes)> on_close, bool default_yes);
    ~query_msgbox_t() override;
    void on_suicide(bool owner_gone) override;
    // The keyboard shortcut: Y answers yes (the cursor moves to yes first), N answers no.
    void on_input(inputter::state_t& state) override;

    core::core_t* core;
    std::shared_ptr<widget::menu::menu_t> menu;
    bool default_yes;
    bool answer = false;
    std::function<void(bool yes)> on_close;
};

// Offset: a horizontal shift in units of 640 pixels, 0 for centred. The reference is
// expired at once when the text is empty (nothing is shown or played then).
std::weak_ptr<notice_msgbox_t> make_notice_msgbox(core::core_t& core, const std::string& text,
                                                  std::function<void()> on_close, float offset = 0.0f);
// An empty yes label shows the battle's own word for yes.
std::weak_ptr<query_msgbox_t> make_query_msgbox(core::core_t& core, const std::string& question,
                                                const std::string& yes_label,
                                                std::function<void(bool yes)> on_close, bool default_yes);

// The rows of a notice text: split at line feeds (a carriage return before one is
// dropped); a final line without a line feed counts only when not empty.
std::vector<std::string> notice_lines(const std::string& text);

}  // namespace quenlow::Interface
