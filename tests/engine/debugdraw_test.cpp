// The debug overlay's switch words, its parts' visibility and its line sources.
#include "engine/debugdraw.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core.h"
#include "tests/engine/fakes.h"

namespace quenlow {
namespace debugdraw_test {

using testing::FakeDevice;
using testing::FakeInput;
using testing::FakeShell;

// Answers a fixed list of lines.
struct lines_t : debugdraw::supplier_t {
    explicit lines_t(std::vector<const char*> l) : lines(std::move(l)) {}
    const char* line(int32_t i) override {
        return i < static_cast<int32_t>(lines.size()) ? lines[i] : nullptr;
    }
    std::vector<const char*> lines;
};

class DebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::reset_registry();
        scene = make_pre_shared<core::core_t>();
        overlay = debugdraw::debug_t::of(*scene);
    }
    // One input pass with the typed text.
    void type(const std::string& text, bool application_key = true, bool active = true) {
        shell.typed += text;
        if (application_key)
            input.keys.insert(debugdraw::kApplicationKey);
        else
            input.keys.erase(debugdraw::kApplicationKey);
        inputter::state_t state;
        state.window_active = active;
        overlay->controller->on_input(state);
    }

    FakeInput input;
    FakeShell shell;
    FakeDevice device;
    std::shared_ptr<core::core_t> scene;
    std::shared_ptr<debugdraw::debug_t> overlay;
};

TEST_F(DebugDrawTest, TypedWordSwitchesTheOverlayOnlyWithTheApplicationKey) {
    EXPECT_EQ(debugdraw::debug_t::of(*scene), overlay);  // one per core
    type("debugdraw", false);
    EXPECT_FALSE(overlay->controller->on);
    type("x", true, false);  // an inactive window reads nothing
    EXPECT_FALSE(overlay->controller->on);
    shell.typed.clear();
    type("xxDebugDRAW");
    EXPECT_TRUE(overlay->controller->on);
    EXPECT_TRUE(overlay->text->shown);
    EXPECT_TRUE(shell.typed.empty());
    EXPECT_TRUE(overlay->text_showing());
    type("debugdraw");
    EXPECT_FALSE(overlay->controller->on);
    EXPECT_FALSE(overlay->text->shown);
    EXPECT_EQ(shell.sounds, (std::vector<std::string>{"se001@1.000000", "se002@1.000000"}));
}

TEST_F(DebugDrawTest, PartVisibilityTogglesWhileTheOverlayIsOn) {
    type("t_visible");  // overlay off: ignored and kept
    EXPECT_TRUE(overlay->text->visible);
    EXPECT_EQ(shell.typed, "t_visible");
    shell.typed.clear();
    type("debugdraw");
    shell.sounds.clear();

    type("t_visible");
    EXPECT_FALSE(overlay->text->visible);
    EXPECT_FALSE(overlay->text->shown);
    EXPECT_FALSE(overlay->text_showing());
    type("t_visible");
    EXPECT_TRUE(overlay->text->shown);
    EXPECT_EQ(shell.sounds, (std::vector<std::string>{"se002@1.000000", "se001@1.000000"}));
    // A word ending in "visible" for no part is cleared without a change.
    type("q_visible");
    EXPECT_TRUE(shell.typed.empty());
    EXPECT_TRUE(overlay->text->visible);
    input.keys.clear();
    EXPECT_FALSE(overlay->text_showing());
}

TEST_F(DebugDrawTest, LinesComeFromLiveSuppliersAndSkipEmptyOnes) {
    auto a = std::make_shared<lines_t>(std::vector<const char*>{"a0", "", "a2"});
    auto b = std::make_shared<lines_t>(std::vector<const char*>{"b0"});
    overlay->add_supplier(a);
    overlay->add_supplier(b);
    auto pushed = overlay->raw_push([](basic_string_t<char>& s) { s.format("n=%d", 7); });
    EXPECT_EQ(overlay->text->collect_lines(), (std::vector<std::string>{"a0", "a2", "b0", "n=7"}));
    EXPECT_EQ(pushed->line(1), nullptr);

    // An empty function gives the shared dummy, which never registers.
    auto dummy = overlay->raw_push({});
    EXPECT_EQ(dummy, overlay->raw_push({}));
    EXPECT_EQ(dummy->line(0), nullptr);

    // A released source is skipped; its entry goes at the next registration.
    a.reset();
    EXPECT_EQ(overlay->text->collect_lines(), (std::vector<std::string>{"b0", "n=7"}));
    EXPECT_EQ(overlay->text->supplier_count(), 3u);
    overlay->add_supplier(std::make_shared<lines_t>(std::vector<const char*>{}));
    EXPECT_EQ(overlay->text->supplier_count(), 3u);  // "a" dropped at the front; the new one (dead) appended
}

}  // namespace
}  // namespace quenlow
