// The camp's key configuration: the kind menu (keyboard or pad), the target list of a
// kind with the key or button bound to every target, and the reception node that
// takes the next key or button for one target.
//
// All three change the process-wide key record in place and write the key file after
// every change, so the dungeon sees a new binding as soon as the camp closes. The
// reception node is a window (clear the binding, back) and an input node at once: the
// first newly pressed key (keyboard kind) or pad button (pad kind) is bound to the
// target and taken from the targets of its conflict groups; Escape cancels, reserved
// keys are refused with a notice. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/core/menu_tree.h"

namespace quenlow::data::KEYCFG {
struct key_config_t;
}

namespace quenlow::camp {

class balloon_viewer_t;

inline constexpr int32_t kKindKeyboard = 1;
inline constexpr int32_t kKindPad = 2;
inline constexpr int32_t kRestoreDefaultsRow = static_cast<int32_t>(0x80000000u);

// The targets in list order with the kind that does not list them (-1: none).
inline constexpr std::array<std::pair<int32_t, int32_t>, 31> kKeyTargets = {{
    {2, -1},  {3, -1},  {51, 2},  {50, 2},  {53, 2},  {52, 2},  {54, 2},  {57, 2},
    {56, 2},  {55, 2},  {1, -1},  {4, -1},  {5, -1},  {6, -1},  {7, -1},  {8, -1},
    {9, -1},  {10, -1}, {11, -1}, {12, -1}, {13, -1}, {100, 2}, {101, 2}, {102, 2},
    {103, 2}, {104, 2}, {105, 2}, {106, 2}, {107, 2}, {108, 2}, {109, 2},
}};

// A balloon page with a title and a body, each cut into lines when asked.
std::shared_ptr<void> balloon_texts(balloon_viewer_t& balloon, const std::string& title,
                                    const std::string& body, bool split_title, bool split_body);

class key_config_base_t : public menu_node_t {
public:
    key_config_base_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path);

    data::KEYCFG::key_config_t* record;
    std::shared_ptr<void> shown;  // the balloon's show token
};

class key_config_menu_t : public key_config_base_t {
public:
    key_config_menu_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;
};

class kc_targets_menu_t : public key_config_base_t {
public:
    kc_targets_menu_t(const std::shared_ptr<node_t>& self, system_t* camp, const node_path_t& parent_path,
                      int32_t kind);

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;

    // The restore question: on yes the kind's bindings go back to the defaults (the
    // other kind's stay), the file is written and a notice says so.
    void ask_restore();
    void restore_defaults();
    // After a box over the list: the pointer goes back onto the list's selection when
    // the CursorAutoMove setting is on.
    void pointer_to_selection();

    int32_t kind;
};

class kc_reception_node_t : public key_config_base_t, public inputter::node_t {
public:
    kc_reception_node_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                        const node_path_t& parent_path, int32_t kind, int32_t target);
    ~kc_reception_node_t() override;

    void open() override;
    void on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool repeat) override;
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;
    void on_window_created(menu_node_t& node, widget::menu::menu_t& window) override;
    void on_input(inputter::state_t& state) override;

    // The target holds a key (keyboard kind; direction bytes included) or a button.
    bool is_bound(int32_t id) const;
    bool unassign_key(int32_t id, uint8_t code);
    bool unassign_button(int32_t id, int32_t button);

    int32_t kind;
    int32_t target;
    std::shared_ptr<void> target_balloon;
    bool first_describe = true;
    bool ready = false;

private:
    // Binds a newly pressed key or button; true when the node is done.
    bool take_key(inputter::state_t& state, uint8_t key);
    bool take_button(inputter::state_t& state, int32_t button);
    bool bind(inputter::state_t& state, const std::vector<int32_t>& holders,
              const std::function<bool(int32_t id, bool clear)>& assign);
    void finish(inputter::state_t& state, const char* sound);
};

// The texts of the target list's rows: (target name, binding text), text 25 for a
// target without a binding.
std::pair<std::string, std::string> key_target_texts(int32_t kind, int32_t id);

}  // namespace quenlow::camp
