// The grid menu without a device (no font: rows are 24 pixels high): columns and
// items, the cell grid and view, scrolling with its clamp and snap, selection past
// unselectable rows and the reveal at the ends, the arrows of a wrapping list.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "menu/menu2.h"

namespace grid_menu_test {

using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::grid_t;
using menu2::vec2_t;

std::shared_ptr<CMenu2> MakeMenu(vec2_t size, int rows, std::set<int> unselectable = {}) {
    auto menu = std::make_shared<CMenu2>(vec2_t{100, 100}, size, nullptr);
    for (int k = 0; k < rows; ++k)
        menu->AddItem(CMenu2Item(unselectable.count(k) ? menu2::kItemUnselectable : 0u, "item"));
    return menu;
}

TEST(GridMenu, ColumnsItemsAndColours) {
    auto menu = MakeMenu({300, 120}, 0);
    EXPECT_TRUE(menu->SetColumnCount(0));
    EXPECT_EQ(menu->GetColumnCount(), 1u);
    ASSERT_TRUE(menu->SetColumnCount(4));
    menu->current_column = 3;
    EXPECT_FALSE(menu->SetColumnCount(2));
    EXPECT_EQ(menu->GetColumnCount(), 4u);
    menu->current_column = -1;
    menu->AddItem(CMenu2Item(0, "fixed"));
    EXPECT_NE(menu->GetItem({-1, 0}), nullptr);
    EXPECT_EQ(menu->GetItem({-2, 0}), nullptr);
    EXPECT_EQ(menu->GetItem({0, -1}), nullptr);
    // An empty header text does not count as a header.
    menu->SetColumnHeader(CMenu2Item(0, ""), 0);
    EXPECT_FALSE(menu->HasColumnHeaders());
    const CMenu2Item coloured(0, "x", 0x80FF8040u);
    EXPECT_EQ(coloured.colours[2], 0x807F4020u);
}

TEST(GridMenu, CellsShareTheWidthWithTheFixedColumnBeforeTheFirstDraw) {
    auto menu = MakeMenu({300, 120}, 2);
    menu->SetColumnCount(3);
    EXPECT_EQ(menu->GetCellSize().x, 100.0f);
    EXPECT_EQ(menu->FixedWidth(), 0.0f);
    menu->current_column = -1;
    menu->AddItem(CMenu2Item(0, "label"));
    EXPECT_EQ(menu->GetCellSize().x, 75.0f);
    EXPECT_EQ(menu->FixedWidth(), 75.0f);
}

TEST(GridMenu, ScrollIsClampedSnappedAndReportedOnlyOnChange) {
    auto menu = MakeMenu({200, 120}, 10);
    int calls = 0;
    menu->on_scroll = [&](CMenu2&, vec2_t, vec2_t) { ++calls; };
    menu->Refresh();
    ASSERT_TRUE(menu->VerticalScrollNeeded());
    EXPECT_EQ(menu->ContentSize().y, 240.0f);
    EXPECT_TRUE(menu->SetScroll({0, 130}));
    EXPECT_EQ(menu->GetScroll().y, 120.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(menu->SetScroll({0, 130}));
    EXPECT_EQ(calls, 1);
    struct case_t {
        float wanted, applied;
    };
    for (const case_t c : {case_t{30, 24}, case_t{37, 48}, case_t{11, 0}}) {
        menu->SetScroll({0, c.wanted});
        EXPECT_EQ(menu->GetAppliedScroll().y, c.applied) << c.wanted;
    }
    // A cell less than a pixel outside the view does not scroll it.
    menu->snap_vertical = 0;
    menu->SetScroll({0, 24.5f});
    const float before = menu->GetScroll().y;
    menu->ScrollIntoView({0, 1});
    EXPECT_EQ(menu->GetScroll().y, before);
}

TEST(GridMenu, SelectionSkipsUnselectableRowsAndTurnsBackAtTheEnd) {
    auto menu = MakeMenu({200, 72}, 5, {3, 4});
    ASSERT_TRUE(menu->SelectItem({0, 2}, false));
    EXPECT_FALSE(menu->SelectItem({0, 3}, false));
    EXPECT_EQ(menu->GetCursor(), (grid_t{0, 2}));
    // Down finds nothing: the cursor stays, the labels below come into view.
    EXPECT_FALSE(menu->DoInput(2, false, true));
    EXPECT_EQ(menu->GetCursor().row, 2);
    EXPECT_EQ(menu->GetScroll().y, 48.0f);
    // With the vertical wrap on, a fresh Down goes to the top; a repeated one does not.
    menu->SetWrap(false, true);
    EXPECT_FALSE(menu->DoInput(2, true, true));
    EXPECT_TRUE(menu->DoInput(2, false, true));
    EXPECT_EQ(menu->GetCursor().row, 0);
    EXPECT_EQ(menu->GetScroll().y, 0.0f);
}

TEST(GridMenu, TheCursorMayRestBelowAShortColumnAndConfirmsThere) {
    auto menu = MakeMenu({200, 120}, 5);
    menu->SetColumnCount(2);
    menu->current_column = 1;
    menu->AddItem(CMenu2Item(0, "a"));
    menu->AddItem(CMenu2Item(0, "b"));
    std::vector<grid_t> chosen;
    menu->on_choice = [&](CMenu2&, bool confirmed, const CMenu2::position_t& p, bool) {
        if (confirmed && p) chosen.push_back(*p);
    };
    ASSERT_TRUE(menu->SelectItem({1, 4}, false));
    menu->DoInput(19, false, true);
    EXPECT_EQ(chosen, (std::vector<grid_t>{{1, 4}}));
}

TEST(GridMenu, HorizontalScrollPicksTheFirstVisibleColumnByHalfCells) {
    auto menu = MakeMenu({200, 120}, 2);
    menu->SetColumnCount(5);
    menu->SetCellSize({100, 24});
    menu->SetScroll({60, 0});
    EXPECT_EQ(menu->GetFirstVisible().column, 1);
    menu->SetScroll({40, 0});
    EXPECT_EQ(menu->GetFirstVisible().column, 0);
}

TEST(GridMenu, AWrappingListShowsBothVerticalArrowsAtTheTop) {
    auto menu = MakeMenu({200, 72}, 10);
    menu->SetWrap(false, true);
    menu2::CWidgets::GetInstance().Refresh();
    ASSERT_TRUE(menu->IsInFrontGroup());
    menu->LayoutDecorations();
    EXPECT_TRUE(menu->ArrowShown(0));
    EXPECT_TRUE(menu->ArrowShown(2));
    menu->SetWrap(false, false);
    menu->LayoutDecorations();
    EXPECT_FALSE(menu->ArrowShown(0));
    EXPECT_TRUE(menu->ArrowShown(2));
}

}  // namespace
