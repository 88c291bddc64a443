// The camp's balloon without a device: the page stack, splitting, positions, the
// backing's translucency and the page counter.
#include "camp/viewers/balloon_viewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/inputter.h"
#include "menu/widget/font_text.h"
#include "menu/widget/shapes.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp {
namespace balloon_viewer_test {

// Drives a balloon viewer built on a null argument and reads its state directly, with nothing
// drawn. The tests open pages or backings, hold the returned handles to keep them alive, step time
// through Advance and then look at the resulting widgets or alphas. A page change shows in the
// second Advance after it, so the tests that read text step twice, while the alpha target changes
// as soon as a backing is taken or dropped.
class Balloon : public data_testing::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        viewer = make_pre_shared<balloon_viewer_t>(nullptr);
    }
    void TearDown() override {
        viewer.reset();
        RulesTest::TearDown();
    }
    void Advance(double dt = 0.1) {
        inputter::state_t state;
        state.running = 1;
        state.step = dt;
        viewer->advance(state);
    }
    // The texts on screen, in the order built.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        // The cast is unchecked, so this helper fits only pages whose widgets are all font texts.
        for (const auto& w : viewer->displayed_widgets)
            out.push_back(static_cast<widget::font_text_t*>(w.get())->text);
        return out;
    }
    // The returned reference carries the token that keeps the page alive, so a caller that
    // discards it loses the page.
    balloon_viewer_t::page_ref_t Page(const std::string& text) {
        auto page = viewer->open_page();
        viewer->add_text_left(page, 0, text, false, false, 0);
        return page;
    }
    std::shared_ptr<balloon_viewer_t> viewer;
};

TEST_F(Balloon, TheNewestLivePageShowsAndTheOlderReturnsInTheSecondAdvanceAfterADrop) {
    auto first = Page("first");
    Advance();
    Advance();
    EXPECT_EQ(Shown(), std::vector<std::string>{"first"});
    auto second = Page("second");
    Advance();
    EXPECT_EQ(Shown(), std::vector<std::string>{"first"});
    Advance();
    EXPECT_EQ(Shown(), std::vector<std::string>{"second"});
    second.token.reset();
    Advance();
    EXPECT_EQ(Shown(), std::vector<std::string>{"second"});
    Advance();
    EXPECT_EQ(Shown(), std::vector<std::string>{"first"});
    first.token.reset();
    Advance();
    Advance();
    EXPECT_TRUE(Shown().empty());
    // Adding to a dropped page does nothing.
    EXPECT_EQ(viewer->add_text_left(first, 3, "late", false, false, 0), 3);
}

TEST_F(Balloon, PageKeysFollowTheLargestLiveKey) {
    auto a = viewer->open_page();
    auto b = viewer->open_page();
    auto c = viewer->open_page();
    EXPECT_EQ(a.key, 0);
    EXPECT_EQ(c.key, 2);
    a.token.reset();
    b.token.reset();
    // The live key 2 gives 3; the freed keys 0 and 1 are not filled in. This reference is a
    // temporary, so page 3 is gone by the next statement and dropping c then leaves no live page.
    EXPECT_EQ(viewer->open_page().key, 3);
    c.token.reset();
    auto fresh = viewer->open_page();
    EXPECT_EQ(fresh.key, 0);
}

TEST_F(Balloon, SplitTextsAdvanceByTheirSeparators) {
    struct Case {
        std::string text;
        int32_t returned;
        std::vector<int32_t> rows;
    };
    // A slash, a lone CR or a CR LF pair moves on 4 rows and a bare LF 1, and a last text adds 4
    // more: "one", LF, "two" from row 10 puts "two" at 11 and returns 15. The empty middle of
    // "a//b" still takes a part at 14, but an empty tail or an empty text adds none.
    for (const Case& k : {Case{"one/two", 18, {10, 14}}, Case{"one\ntwo", 15, {10, 11}},
                          Case{"one\r\ntwo", 18, {10, 14}}, Case{"one\rtwo", 18, {10, 14}},
                          Case{"one/", 14, {10}}, Case{"", 10, {}}, Case{"a//b", 22, {10, 14, 18}}}) {
        SCOPED_TRACE(k.text);
        auto page = viewer->open_page();
        EXPECT_EQ(viewer->add_text_left(page, 10, k.text, true, false, 0), k.returned);
        std::vector<int32_t> rows;
        for (const auto& part : viewer->pages[page.key].parts)
            rows.push_back(std::static_pointer_cast<text_part_t>(part)->row);
        EXPECT_EQ(rows, k.rows);
    }
}

TEST_F(Balloon, RowsSitSevenPixelsApartFromSixteen) {
    auto page = viewer->open_page();
    viewer->add_text_left(page, 0, "zero", false, false, 3);
    viewer->add_text_right(page, 1, "one", 10);
    viewer->add_text_left(page, 4, "four", false, true, 0);
    Advance();
    Advance();
    ASSERT_EQ(viewer->displayed_widgets.size(), 3u);
    std::vector<float> ys, xs;
    for (const auto& w : viewer->displayed_widgets) {
        auto* t = static_cast<widget::font_text_t*>(w.get());
        ys.push_back(t->position.y);
        xs.push_back(t->position.x);
    }
    // A row's y is 16 + 7 * row, so row 4 sits at 16 + 28 = 44.
    EXPECT_EQ(ys, (std::vector<float>{16, 23, 44}));
    // Both kinds of indent count in tens of pixels: 3 gives 30 and 10 gives 100.
    EXPECT_EQ(xs, (std::vector<float>{30, 100, 0}));
    auto* emphasised = static_cast<widget::font_text_t*>(viewer->displayed_widgets[2].get());
    EXPECT_NE(emphasised->text_flags & 0x2000000u, 0u);
    EXPECT_EQ(emphasised->text_flags & 0x800u, 0u);
}

TEST_F(Balloon, TheBoxMovesTowardTheBackingAlphaTwoUnitsASecond) {
    auto shown = viewer->show();
    EXPECT_EQ(viewer->show(), shown);
    EXPECT_DOUBLE_EQ(viewer->root->alpha, 0.0);
    Advance(0.1);
    EXPECT_DOUBLE_EQ(viewer->root->alpha, 1.0);
    EXPECT_DOUBLE_EQ(viewer->box->alpha, 1.0);
    auto backing = viewer->backing(0);
    EXPECT_TRUE(viewer->box->backdrop_on);
    EXPECT_DOUBLE_EQ(viewer->target_level, 0.5);
    std::vector<double> alphas;
    for (int i = 0; i < 4; ++i) {
        Advance(0.1);
        alphas.push_back(viewer->box->alpha);
    }
    // Each step takes 2 * 0.1 = 0.2 off the starting 1.0; the third would reach 0.4 and stops at
    // the target 0.5.
    EXPECT_NEAR(alphas[0], 0.8, 1e-9);
    EXPECT_NEAR(alphas[1], 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(alphas[2], 0.5);
    EXPECT_DOUBLE_EQ(alphas[3], 0.5);
    EXPECT_DOUBLE_EQ(viewer->root->alpha, 1.0);
    // Equal alphas share a sheer; dropping the backing restores 1.0 and the blur.
    auto again = viewer->backing(0);
    EXPECT_EQ(again->first, backing->first);
    backing.reset();
    again.reset();
    EXPECT_DOUBLE_EQ(viewer->target_level, 1.0);
    EXPECT_FALSE(viewer->box->backdrop_on);
    // Dropping the handle hides the root at once, whereas showing it took an Advance.
    shown.reset();
    EXPECT_DOUBLE_EQ(viewer->root->alpha, 0.0);
}

TEST_F(Balloon, TheBackingOfADifferentTranslucencyStacksAndUnstacks) {
    WriteConfig({{207, 0.5}, {208, 0.8}});
    auto zero = viewer->backing(0);
    auto one = viewer->backing(1);
    EXPECT_NE(one->first, zero->first);
    EXPECT_DOUBLE_EQ(viewer->target_level, 0.8);
    // The first backing is still held, so its 0.5 becomes the target again.
    one.reset();
    EXPECT_DOUBLE_EQ(viewer->target_level, 0.5);
}

TEST_F(Balloon, ThePageCounterWrapsPastTheTopToOne) {
    viewer->page_counter = 0xFFFFFFFEu;
    auto a = viewer->open_page();
    EXPECT_EQ(viewer->pages[a.key].serial, static_cast<int32_t>(0xFFFFFFFFu));
    // One more than 0xFFFFFFFF would be 0, which is skipped, so serial 1 follows the serial that
    // reads as -1.
    auto b = viewer->open_page();
    EXPECT_EQ(viewer->page_counter, 1u);
    EXPECT_EQ(viewer->pages[b.key].serial, 1);
}

}  // namespace balloon_viewer_test
}  // namespace quenlow::camp
