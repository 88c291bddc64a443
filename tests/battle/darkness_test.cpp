// The darkness overlay: requests by key, fades, the negative light and the ambient.
#include "battle/hud/darkness.h"

#include "engine/has_3d.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace darkness_test {

// The layer pointer is borrowed from the facade. The book refers to its darkness only weakly, so
// tests lock it to keep it for inspection.
class DarknessTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        layer = facade->implement->layer_3d();
        ASSERT_TRUE(layer);
        layer->view.ambient = 0xFF808080u;
    }
    core::has_3d_t::implement_t* layer = nullptr;
    Interface::darkness_book_t book;
};

TEST_F(DarknessTest, TheStrongestKeyWinsAndEveryRequestStartsAFreshDarkness) {
    book.show(*facade->implement, 0.3f, 1);
    book.show(*facade->implement, 0.6f, 2);
    auto strong = book.current.lock();
    ASSERT_TRUE(strong);
    EXPECT_DOUBLE_EQ(strong->level, 0.6f);
    // A level of 0 withdraws key 2. Key 1 takes over with its 0.3 in a new object, while the old
    // one loses keep and can fade out.
    book.show(*facade->implement, 0.0f, 2);
    auto weak_one = book.current.lock();
    ASSERT_TRUE(weak_one && weak_one != strong);
    EXPECT_DOUBLE_EQ(weak_one->level, 0.3f);
    EXPECT_FALSE(strong->keep);
    EXPECT_TRUE(weak_one->keep);
    book.show(*facade->implement, -1.0f, 1);
    // With the last key withdrawn, the book holds no levels at all.
    EXPECT_FALSE(book.levels);
    EXPECT_FALSE(weak_one->keep);
}

TEST_F(DarknessTest, TheAmbientSinksStepByStepAndANegativeLightIsAdded) {
    book.show(*facade->implement, 0.5f, 1);
    // Held weakly, so the check at the end can see the darkness being released.
    std::weak_ptr<Interface::dark_t> dark = book.current;
    Step(0.375);  // half way in, at 0.25: a quarter off the base
    // 0x80 is 128; a quarter off gives 96, or 0x60, and the next halving gives 48, or 0x30.
    EXPECT_EQ(layer->view.ambient, 0xFF606060u);
    Step(0.375);  // holding at 0.5: what the last step left is halved again
    ASSERT_EQ(dark.lock()->state, 1);
    EXPECT_EQ(layer->view.ambient, 0xFF303030u);
    Run(1.0);  // down to where the rounding holds it
    EXPECT_EQ(layer->view.ambient, 0xFF010101u);
    const int32_t slot = dark.lock()->light_slot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(layer->view.lights[slot].enabled, 1);
    EXPECT_FLOAT_EQ(layer->view.lights[slot].light.diffuse.r, -0.5f);

    // Cleared, the scene's own ambient returns at once.
    book.show(*facade->implement, 0.0f, 1);
    // Longer than the fade-out of 1.5, so the light is already off.
    Run(1.6);
    EXPECT_EQ(layer->view.ambient, 0xFF808080u);
    EXPECT_EQ(layer->view.lights[slot].enabled, 0);
    Run(0.1);
    EXPECT_TRUE(dark.expired());
}

TEST_F(DarknessTest, EndedWhileFadingInFadesOutFromTheFullLevel) {
    book.show(*facade->implement, 0.8f, 1);
    auto dark = book.current.lock();
    // Well short of the 0.75 a full fade-in takes.
    Run(0.2);
    book.show(*facade->implement, 0.0f, 1);
    Step(0.01);
    EXPECT_EQ(dark->state, 2);
    EXPECT_NEAR(dark->current, 0.8, 1e-6);
    Run(1.0);
    // One second of the 1.5 has passed, so a third of 0.8 is left, about 0.27.
    EXPECT_NEAR(dark->current, 0.8 * (1.0 - 1.0 / 1.5), 0.02);
}

TEST_F(DarknessTest, WithoutAFreeLightOnlyTheAmbientDims) {
    // With every light taken, the darkness finds no slot and keeps -1.
    for (auto& l : layer->view.lights) l.enabled = 1;
    book.show(*facade->implement, 0.5f, 1);
    Run(1.0);
    EXPECT_EQ(book.current.lock()->light_slot, -1);
    EXPECT_FALSE(book.dark_light().active);
    EXPECT_EQ(layer->view.ambient, 0xFF010101u);
}

}  // namespace
}  // namespace quenlow::battle_testing
