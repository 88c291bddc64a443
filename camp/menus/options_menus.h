// The camp's options: the options menu that the command menu's "options" opens (key
// configuration, battle options, back) and the battle-options page, where the three
// on/off battle options and the item sorting mode are chosen by rows with check
// marks.
//
// A choice takes effect at once: the process-wide option changes, the registry value
// under "main" is written when it differs from its default or exists already, and the
// page is rebuilt with the new marks. While the page is open it also follows changes
// made elsewhere (the battle-text key, the settings sheet), which the window reports
// with its settings-changed message. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "camp/core/menu_tree.h"

namespace quenlow::camp {

class config_menu_t : public menu_node_t {
public:
    config_menu_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    std::shared_ptr<void> shown;  // the balloon's show token
};

class any_config_menu_t : public menu_node_t {
public:
    any_config_menu_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path);
    ~any_config_menu_t() override;

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    std::shared_ptr<void> shown;
    // Registered with the camp core for the settings-changed message while it lives.
    std::shared_ptr<void> refresh_token;

private:
    void register_refresh();
};

// The row text of a check row: icon 0 as an indent, the label, and the check mark in
// the right column when marked.
std::string check_row_text(const std::string& label, bool marked);
// The balloon body of sorting mode `index` (0 to 3), cut from the sorting help text:
// the mode's own line and, except for mode 2, the note on the Shift key.
std::string sort_mode_help(int32_t index);
// The four sorting modes' row texts.
const char* sort_mode_label(int32_t mode);

}  // namespace quenlow::camp
