// The camp's sub-menu openers against a fake camp.
#include "engine/camp_openers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace quenlow::camp {
// The openers reach the camp through the global camp_services, which the fake sets to itself. Each
// opener asks it for a node and succeeds only if some owner holds that node afterwards; it then
// saves the window's cursor in the opener and uses up the input. The tests switch the fake between
// adopting, not adopting and throwing, and check what the opener and the input state keep.
class plugin_t {};

namespace camp_openers_test {

// The node reports its end through a reference, so the flag can still be read after the node is
// gone.
struct node_t : suicider::node_t {
    explicit node_t(bool& gone) : destroyed(gone) {}
    ~node_t() override { destroyed = true; }
    bool& destroyed;
};

struct fake_camp_t : camp_services_i {
    fake_camp_t() { camp_services = this; }
    ~fake_camp_t() override {
        // The global pointer is cleared first, so nothing can reach the fake while its nodes are
        // released.
        camp_services = nullptr;
        suicider::release_all(nodes);
    }
    // The window is never looked into: its cursor is the fake's.
    window_cursor_t read_window_cursor(const widget::menu::menu_t&) override { return cursor; }
    std::shared_ptr<suicider::node_t> make(std::string what) {
        // The call is recorded before a possible throw, so failed calls show up in the text too.
        made += what;
        if (fail) throw std::runtime_error("maker");
        auto node = std::make_shared<node_t>(destroyed);
        // Without this adoption the returned pointer is the node's only owner, and the node dies
        // when the opener drops it.
        if (places) suicider::adopt(nodes, node);
        return node;
    }
    std::shared_ptr<suicider::node_t> make_itemlike_menu(system_t*, const menu_chain_t& chain,
                                                         std::unique_ptr<plugin_t>& plugin) override {
        // Taking the plugin by move leaves the caller's pointer empty, which the first test
        // checks.
        taken = std::move(plugin);
        return make("itemlike/" + std::to_string(chain.size()));
    }
    std::shared_ptr<suicider::node_t> make_config_menu(system_t*, const menu_chain_t&) override {
        return make("config");
    }
    std::shared_ptr<suicider::node_t> make_kc_reception_node(system_t*, const menu_chain_t&, int32_t mode,
                                                             int32_t target) override {
        return make("kc/" + std::to_string(mode) + "/" + std::to_string(target));
    }
    window_cursor_t cursor{2.5f, 4};
    bool places = true, fail = false, destroyed = false;
    std::string made;
    std::unique_ptr<plugin_t> taken;
    // Declared after destroyed, so nodes still held here die before the flag they write to.
    suicider::owner_t nodes;
};

class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A window reference that stands for a menu without being one.
        opener.window = std::shared_ptr<widget::menu::menu_t>(
            window_owner, reinterpret_cast<widget::menu::menu_t*>(window_owner.get()));
        opener.menu_chain.resize(2);
        state.input_allowed = 1;
    }
    fake_camp_t camp;
    std::shared_ptr<int> window_owner = std::make_shared<int>(0);
    menu_opener_t opener;
    inputter::state_t state;
};

TEST_F(OpenerTest, AnOpenedNodeKeepsTheCursorAndUsesUpTheInput) {
    auto plugin = std::make_unique<plugin_t>();
    EXPECT_TRUE(open_itemlike_menu(opener, state, plugin));
    EXPECT_FALSE(plugin);
    EXPECT_TRUE(camp.taken);
    EXPECT_EQ(opener.saved_scroll, 2.5f);
    EXPECT_EQ(opener.saved_row, 4);
    EXPECT_EQ(state.input_allowed, 0);
    EXPECT_FALSE(camp.destroyed);  // lives on through its owner

    EXPECT_TRUE(open_config_menu(opener, state));
    EXPECT_TRUE(open_key_reception(opener, state, 2, 104));
    EXPECT_EQ(camp.made, "itemlike/2configkc/2/104");
}

TEST_F(OpenerTest, ANodeWithoutOwnerIsDroppedAndNothingIsKept) {
    camp.places = false;
    EXPECT_FALSE(open_config_menu(opener, state));
    EXPECT_TRUE(camp.destroyed);
    // NaN and kNoSavedRow mark a cursor that was not saved.
    EXPECT_TRUE(std::isnan(opener.saved_scroll));
    EXPECT_EQ(opener.saved_row, kNoSavedRow);
    EXPECT_EQ(state.input_allowed, 1);

    camp.fail = true;
    // The exception passes through the opener, and the input must still be unused afterwards.
    EXPECT_THROW(open_key_reception(opener, state, 1, 3), std::runtime_error);
    EXPECT_EQ(opener.saved_row, kNoSavedRow);
    EXPECT_EQ(state.input_allowed, 1);
}

TEST_F(OpenerTest, AnOpenerWithoutWindowStoresNoCursor) {
    opener.window.reset();
    EXPECT_TRUE(open_config_menu(opener, state));
    EXPECT_TRUE(std::isnan(opener.saved_scroll));
    EXPECT_EQ(opener.saved_row, -1);
}

}  // namespace
}  // namespace quenlow::camp
