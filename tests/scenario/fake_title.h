// A title with items, recording what the title functions ask of it (the pictures,
// models and motions marked seen among them).
#pragma once

#include <string>
#include <vector>

#include "scenario/script_api/title_services.h"

namespace scenario_test {

class FakeTitle final : public quenlow::scenario::title_services_i {
public:
    bool has_title_data() override { return data; }
    void init_title_state() override {}
    bool load_balloon(const std::string&) override { return true; }
    bool title_running() override { return running; }
    void start_title() override { running = true; }
    void end_title() override {}
    void draw_title_once() override {}
    void reset_mouse() override { ++mouse_resets; }
    void activate_mouse() override {}
    size_t item_count() override { return items.size(); }
    bool add_item(const std::string& text, const std::string& help) override {
        items.push_back(text + "|" + help);
        return true;
    }
    void remove_first_items(size_t count) override { items.erase(items.begin(), items.begin() + count); }
    void rebuild_items() override {}
    void remove_balloon() override { ++balloon_removals; }
    void step_title_page(int32_t) override {}
    void set_me_flag(const std::string& name, int32_t) override { seen.push_back(name); }
    bool find_flag(const std::string&) override { return false; }
    bool set_full_comp_flag(bool) override { return true; }
    bool unscramble_flags(uint32_t, uint32_t, std::string&) override { return true; }
    bool save_title_flags() override { return ++writes > 0; }
    void open_extras_menu(int32_t item, const std::vector<std::string>& c) override {
        menu_item = item;
        captions = c;
    }
    bool data = true, running = false;
    int mouse_resets = 0, balloon_removals = 0, writes = 0;
    int32_t menu_item = -1;
    std::vector<std::string> items, seen, captions;
};

}  // namespace scenario_test
