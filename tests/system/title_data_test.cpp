// The title's data files: layout, track, balloon and page records, the cells a
// layout makes on a page, and the page table's stepping.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/settings.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/script_api/title_services.h"
#include "system/title/title_state.h"
#include "tests/graphics/graphics_fixture.h"
#include "tools/datamake/table_source.h"

namespace title_data_test {

namespace t = quenlow::system::title;
namespace sc = quenlow::scenario;

// Bytes go out lowest first whatever the host's order: 100 becomes 64 00 00 00 in hex. The cast to
// unsigned keeps the shifts well defined for negative values, so -2 becomes FE FF FF FF. The
// string must already reach at + 4; nothing here grows it.
void Put32(std::string& bytes, size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(u >> (8 * i));
}

// Copies the float's bit pattern and sends it through Put32, so floats and integers share one byte
// order: 2.0f is 0x40000000 and lands as 00 00 00 40.
void PutFloat(std::string& bytes, size_t at, float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    Put32(bytes, at, static_cast<int32_t>(u));
}

// Writes the characters without a terminating NUL, so the end of a short text comes from the zeros
// already in the buffer. The length is not checked against the field: a text longer than 32 bytes
// in a layout record would run into the field after it.
void PutText(std::string& bytes, size_t at, const std::string& text) {
    std::memcpy(&bytes[at], text.data(), text.size());
}

// A layout record of `columns` × `rows` cells of 10 × 10 pixels at (100, 50), pitch
// 20 × 30, no pictures, script "*", label "go", left result 0 and right result 100.
struct layout_t {
    // `most` caps the cells a record makes, so a test that asks for more than 99 has to raise it
    // as well as `columns` and `rows`.
    int32_t id = 1, columns = 1, rows = 1, most = 99, order = 1;
    // `left` and `right` are the results of a record's first cell, and later cells count up from
    // them. Extras -1 applies no filter, and page 0 shows the record on every page.
    int32_t left = 0, right = 100, extras = -1, page = 0;
    std::string script = "*", label = "go", picture = "*";
};

// Joins the records end to end with no header, the bare array that ReadTitleLayout splits by size.
// The offsets must agree with the column list in the CSV test at the end, which names the same
// fields.
std::string LayoutBytes(const std::vector<layout_t>& records) {
    std::string bytes;
    for (const layout_t& r : records) {
        // Starting from zeros ends each short text and leaves bytes 156 to 171, which nothing
        // below writes, at zero.
        std::string b(t::TitleLayoutRecord::kBytes, '\0');
        Put32(b, 0, r.id);
        PutText(b, 4, r.picture);
        // The second and third picture names are "*", which loads no picture for those slots.
        PutText(b, 36, "*");
        PutText(b, 68, "*");
        Put32(b, 100, 3);
        Put32(b, 104, 1);
        Put32(b, 108, r.columns);
        Put32(b, 112, r.rows);
        Put32(b, 116, r.most);
        Put32(b, 120, r.order);
        Put32(b, 124, 10);
        Put32(b, 128, 10);
        Put32(b, 132, 20);
        Put32(b, 136, 30);
        Put32(b, 140, 100);
        Put32(b, 144, 50);
        // The first source rectangle starts at (4, 6) in the picture; the tests on sources count
        // from there.
        Put32(b, 148, 4);
        Put32(b, 152, 6);
        PutText(b, 172, r.script);
        PutText(b, 204, r.label);
        Put32(b, 236, r.left);
        Put32(b, 240, r.right);
        Put32(b, 244, r.extras);
        Put32(b, 248, r.page);
        bytes += b;
    }
    return bytes;
}

// One 48-byte track with states 3, duration 2.0 and curve 1. Start, elapsed time, reverse and the
// values after `a` stay zero, so a track begins at its very start.
std::string TrackBytes(int32_t id, int32_t type, float a) {
    std::string b(t::CTitleTrack::kBytes, '\0');
    Put32(b, 0, id);
    Put32(b, 4, 3);
    PutFloat(b, 12, 2.0f);
    Put32(b, 20, type);
    Put32(b, 24, 1);
    PutFloat(b, 32, a);
    return b;
}

// Runs the title against a real graphics fixture and a sandbox of data files. The title tables,
// the balloon texts and the scene screen are globals, so they are reset both before and after each
// test; otherwise one test's page or scale would move the next one's cells.
class TitleDataTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        sc::TitleTables() = {};
        t::TitleBalloonTexts().clear();
        sc::scene_screen = {};
    }
    void TearDown() override {
        state.items.clear();  // the pictures go before the device
        sc::TitleTables() = {};
        t::TitleBalloonTexts().clear();
        sc::scene_screen = {};
        GraphicsTest::TearDown();
    }
    // Puts the file where AddItem and LoadTitleBalloonData find it by bare name: "lay" here is
    // "lay" there, without folder or extension.
    void WriteData(const std::string& name, const std::string& bytes) {
        sandbox_.WriteFile("program/data/" + name + ".dat", bytes);
    }
    // Mode 0 with `pages` pages, on page `page`.
    static void SetPage(int32_t page, int32_t pages = 5) {
        // The page tables are indexed by mode, so with mode 0 a single entry in each is enough.
        sc::TitleTables().mode = 0;
        sc::TitleTables().page_counts = {pages};
        sc::TitleTables().current_pages = {page};
    }
    // Lists the left results in item order. Tests give each record its own `left`, so the list
    // tells which records made cells and in what order.
    std::vector<int32_t> LeftResults() const {
        std::vector<int32_t> out;
        for (const auto& item : state.items) out.push_back(item->left_result);
        return out;
    }
    t::CTitleState state;
};

TEST(TitleRecordsTest, ReadersTakeWholeRecordsAndBoundTheirTexts) {
    std::string layout = LayoutBytes({layout_t{}});
    // Every text field full, without its NUL.
    for (size_t at : {4u, 36u, 68u, 172u, 204u}) std::memset(&layout[at], 'x', 32);
    layout += std::string(100, '\x7f');  // a trailing part
    const auto records = t::ReadTitleLayout(layout);
    ASSERT_EQ(records.size(), 1u);
    // Exactly 32 characters: the reader stops at the field's end. Without that bound this text
    // would run on into the number at offset 100.
    EXPECT_EQ(records[0].pictures[2], std::string(32, 'x'));
    EXPECT_EQ(records[0].label, std::string(32, 'x'));
    EXPECT_EQ(records[0].sources[0][0], 4);
    EXPECT_EQ(records[0].right_result, 100);

    // 48 + 47 bytes is one short of two records, so a single track comes back.
    const auto tracks = t::ReadTitleTracks(TrackBytes(7, 1, 3.5f) + std::string(47, '\0'));
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].record_id, 7);
    EXPECT_EQ(tracks[0].duration, 2.0f);
    EXPECT_EQ(tracks[0].a, 3.5f);

    // The first text fills its 64 bytes, the second ends at its NUL, and the lone "z" is too short
    // to be a third.
    const auto texts = t::ReadTitleBalloonTexts(std::string(64, 'y') + "ab" + std::string(62, '\0') + "z");
    EXPECT_EQ(texts, (std::vector<std::string>{std::string(64, 'y'), "ab"}));
    // The explicit length 9 is needed because the literal holds NULs and would otherwise end after
    // its first byte. Two counts are read and the ninth byte is dropped.
    EXPECT_EQ(t::ReadTitlePageCounts(std::string("\x05\0\0\0\x03\0\0\0\x09", 9)),
              (std::vector<int32_t>{5, 3}));
}

// A plain test without the fixture, so it clears the tables itself at both ends.
TEST(TitlePagesTest, PagesWrapBothWays) {
    sc::TitleTables() = {};
    sc::TitleTables().mode = 0;
    sc::TitleTables().page_counts = {5};
    sc::TitleTables().current_pages = {5};
    // Pages are numbered from 1, so a step on from 5 of 5 gives 1, not 0 or 6.
    t::StepTitlePage(1);
    EXPECT_EQ(t::CurrentTitlePage(), 1);
    t::StepTitlePage(-1);
    EXPECT_EQ(t::CurrentTitlePage(), 5);
    t::StepTitlePage(-1);
    EXPECT_EQ(t::CurrentTitlePage(), 4);
    // No current page yet: back goes to the last page.
    sc::TitleTables().current_pages.clear();
    // With a mode but no page entry the current page reads as -1, the same answer as without a
    // mode.
    EXPECT_EQ(t::CurrentTitlePage(), -1);
    t::StepTitlePage(-1);
    EXPECT_EQ(t::CurrentTitlePage(), 5);
    // Without a mode nothing moves.
    sc::TitleTables().mode = -1;
    t::StepTitlePage(1);
    EXPECT_EQ(t::CurrentTitlePage(), -1);
    sc::TitleTables() = {};
}

TEST_F(TitleDataTest, PageFilterChoosesRecords) {
    // The least filter would be every page but 2^31: there is none such, so every page.
    WriteData("lay", LayoutBytes({layout_t{.left = 1, .page = -2}, layout_t{.left = 2, .page = 0},
                                  layout_t{.left = 3, .page = 3}, layout_t{.left = 4, .page = INT32_MIN}}));
    // A positive filter shows its record on that page alone, a negative one on every page but that
    // one. So -2 (left 1) is missing on page 2, and 3 (left 3) appears on page 3.
    const std::vector<std::vector<int32_t>> expected = {{1, 2, 4}, {2, 4}, {1, 2, 3, 4}};
    for (int32_t page = 1; page <= 3; ++page) {
        SetPage(page);
        // AddItem appends to the list, so the cells of the page before must go first.
        state.items.clear();
        ASSERT_TRUE(state.AddItem("lay", ""));
        EXPECT_EQ(LeftResults(), expected[static_cast<size_t>(page - 1)]) << "page " << page;
    }
}

TEST_F(TitleDataTest, CellsFollowTheOrderAndTheScreen) {
    // Screen positions are scaled, then shifted: the first cell at (100, 50) lands at 100 × 0.5 +
    // 8 = 58 and 50 × 0.5 + 4 = 29.
    sc::scene_screen.scale = 0.5;
    sc::scene_screen.left = 8;
    sc::scene_screen.top = 4;
    WriteData("lay", LayoutBytes({layout_t{.columns = 3, .rows = 3, .most = 99, .order = 3},
                                  layout_t{.id = 2, .columns = 2, .rows = 2, .most = 3, .order = 2}}));
    ASSERT_TRUE(state.AddItem("lay", ""));
    ASSERT_EQ(state.items.size(), 12u);
    // Order 3: nine cells on the three diagonal positions.
    const int32_t diagonal[9] = {0, 1, 2, 1, 1, 2, 2, 2, 2};
    for (size_t n = 0; n < 9; ++n) {
        const t::CTitleItem& item = *state.items[n];
        // The position is the larger of the cell's column and row, max(n % 3, n / 3): cell 5 has
        // column 2 and row 1, so it sits at 2. Several cells therefore share one spot.
        const int32_t k = diagonal[n];
        EXPECT_EQ(item.screen.left, static_cast<int32_t>((100 + 20 * k) * 0.5 + 8)) << n;
        EXPECT_EQ(item.screen.top, static_cast<int32_t>((50 + 30 * k) * 0.5 + 4)) << n;
        EXPECT_EQ(item.screen.right - item.screen.left, 5);
        // Sources step by the cell size of 10, not by the pitch of 20, and are not scaled: k = 2
        // gives 24.
        EXPECT_EQ(item.sources[0].left, 4 + 10 * k);
        // Results follow the cell number n, not the position k, so cells stacked on one spot still
        // answer differently.
        EXPECT_EQ(item.left_result, static_cast<int32_t>(n));
        EXPECT_EQ(item.right_result, 100 + static_cast<int32_t>(n));
        EXPECT_EQ(item.script, "title");
        EXPECT_EQ(item.label, "go");
    }
    // Order 2, at most three: the y index runs fastest.
    const int32_t xs[3] = {0, 0, 1}, ys[3] = {0, 1, 0};
    // The four positions in order are (0,0), (0,1), (1,0) and (1,1); the cap of three drops the
    // last.
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(state.items[9 + n]->screen.left, static_cast<int32_t>((100 + 20 * xs[n]) * 0.5 + 8));
        EXPECT_EQ(state.items[9 + n]->screen.top, static_cast<int32_t>((50 + 30 * ys[n]) * 0.5 + 4));
    }
}

TEST_F(TitleDataTest, ExtrasFilterMatchesSeenItemsAndUnseenCellsAreNotClickable) {
    // Entry 2 is named "*" and has no flags. It matches neither filter below, so it gets no cell
    // even among the unseen ones.
    sc::TitleTables().names = {"a", "b", "*", "d", "e"};
    sc::TitleTables().flags = {1, 0, 0, 2, 0};
    WriteData("lay", LayoutBytes({layout_t{.columns = 5, .most = 5, .left = 0, .extras = 2},
                                  layout_t{.columns = 5, .most = 5, .left = 0, .extras = 1}}));
    SetPage(1);
    ASSERT_TRUE(state.AddItem("lay", ""));
    // Filter 2 takes the entries with a nonzero flag, 0 and 3; filter 1 takes the unseen ones, 1
    // and 4. That makes two cells from each record.
    ASSERT_EQ(state.items.size(), 4u);
    EXPECT_EQ(state.items[0]->extras_index, 0);
    EXPECT_EQ(state.items[1]->extras_index, 3);
    EXPECT_EQ(state.items[0]->left_result, 0);
    // The result counts positions in the record, including those the filter skipped, so the second
    // cell made answers 3 and not 1.
    EXPECT_EQ(state.items[1]->left_result, 3);
    // Not seen: shown but never left-clickable.
    EXPECT_EQ(state.items[2]->extras_index, 1);
    EXPECT_EQ(state.items[3]->extras_index, 4);
    EXPECT_EQ(state.items[2]->left_result, -1);
    EXPECT_EQ(state.items[3]->left_result, -1);

    // On page 0 the extras indexes start one lower: the first position matches nothing.
    state.items.clear();
    // The four positions now stand for indexes -1, 0, 1 and 2. The first is out of range, 0 is
    // seen and 2 is "*", which leaves index 1 alone.
    SetPage(0);
    WriteData("lay2", LayoutBytes({layout_t{.columns = 4, .most = 4, .left = 0, .extras = 1}}));
    ASSERT_TRUE(state.AddItem("lay2", ""));
    ASSERT_EQ(state.items.size(), 1u);
    EXPECT_EQ(state.items[0]->extras_index, 1);
}

TEST_F(TitleDataTest, ALayoutAskingForMoreCellsThanAScreenHoldsIsRefusedPastTheCap) {
    graphics_test::LogCapture log;
    WriteData("many",
              LayoutBytes(std::vector<layout_t>(8, layout_t{.columns = 32, .rows = 32, .most = 1024})));
    // Eight records of 1024 cells ask for 8192. Four of them fill the cap of 4096 exactly, and the
    // fifth makes the call fail.
    EXPECT_FALSE(state.AddItem("many", ""));
    EXPECT_EQ(log.count_containing("Title: layout many asks for more than 4096 cells"), 1u);
    EXPECT_EQ(state.items.size(), 4096u) << "the records within the cap stay";
    EXPECT_TRUE(state.BuildCursorLinks());
}

TEST_F(TitleDataTest, TracksGoToTheirRecordsCells) {
    WriteData("lay", LayoutBytes({layout_t{.id = 4, .columns = 2}, layout_t{.id = 9}}));
    // The tracks stand in another order than the records, so they must be matched by id. Among
    // tracks of one id the file's order is kept: type 2, then type 3.
    WriteData("trk", TrackBytes(9, 1, 1.0f) + TrackBytes(4, 2, 2.0f) + TrackBytes(4, 3, 3.0f));
    ASSERT_TRUE(state.AddItem("lay", "trk"));
    ASSERT_EQ(state.items.size(), 3u);
    for (size_t n = 0; n < 2; ++n) {
        ASSERT_TRUE(state.items[n]->tracks);
        ASSERT_EQ(state.items[n]->tracks->size(), 2u);
        EXPECT_EQ((*state.items[n]->tracks)[0].type, 2);
        EXPECT_EQ((*state.items[n]->tracks)[1].type, 3);
    }
    ASSERT_TRUE(state.items[2]->tracks);
    ASSERT_EQ(state.items[2]->tracks->size(), 1u);
    EXPECT_EQ((*state.items[2]->tracks)[0].a, 1.0f);
    // A missing track file is no error; an empty one is.
    EXPECT_TRUE(state.AddItem("lay", "absent"));
    WriteData("empty", "");
    EXPECT_FALSE(state.AddItem("lay", "empty"));
    EXPECT_FALSE(state.AddItem("absent", ""));
}

// The cells of the records of one id share one list of their tracks, however many
// cells and records there are, so that a track file costs its own size once; a list
// shared by many cells advances once a step, as each cell's own copy did; the cells of
// a later AddItem start their tracks afresh.
TEST_F(TitleDataTest, CellsOfOneRecordIdShareTheirTracksAndAdvanceThemOnce) {
    WriteData("lay", LayoutBytes({layout_t{.id = 4, .columns = 8, .rows = 8, .most = 64}, layout_t{.id = 9},
                                  layout_t{.id = 4, .columns = 3, .most = 3}, layout_t{.id = 5}}));
    std::string track_bytes = TrackBytes(9, 1, 1.0f);
    for (int k = 0; k < 50; ++k) track_bytes += TrackBytes(4, 2, static_cast<float>(k));
    WriteData("trk", track_bytes);
    ASSERT_TRUE(state.AddItem("lay", "trk"));
    // 64 + 1 + 3 + 1 cells: items 0 to 63 and 65 to 67 have id 4, item 64 has id 9 and item 68 has
    // id 5.
    ASSERT_EQ(state.items.size(), 69u);
    // A reference, not a copy: a copied pointer would itself count as an owner and raise the use
    // count below from 67 to 68.
    const auto& first = state.items[0]->tracks;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 50u);
    for (size_t n : {1u, 63u, 65u, 66u, 67u}) EXPECT_EQ(state.items[n]->tracks, first) << "cell " << n;
    ASSERT_TRUE(state.items[64]->tracks);
    EXPECT_NE(state.items[64]->tracks, first);
    EXPECT_EQ(state.items[64]->tracks->size(), 1u);
    EXPECT_FALSE(state.items[68]->tracks) << "a record without tracks has none";
    // 50 tracks for 67 cells: one list of 50, held by those cells alone.
    EXPECT_EQ(first.use_count(), 67);

    const float duration = (*first)[0].duration, elapsed = (*first)[0].elapsed;
    // Two steps of 0.25 follow, and both must stay inside the first run for the sums below to
    // hold.
    ASSERT_GT(duration, 0.5f);
    state.AdvanceTracks(0.25);
    EXPECT_FLOAT_EQ((*first)[0].elapsed, elapsed + 0.25f) << "advanced once, not once per cell";
    EXPECT_FLOAT_EQ((*state.items[64]->tracks)[0].elapsed, elapsed + 0.25f);
    // Loads the same two files again, adding 69 more cells. Their list is a new one that starts
    // from the file's elapsed time, not from where the first list has got to.
    ASSERT_TRUE(state.AddItem("lay", "trk"));
    ASSERT_EQ(state.items.size(), 138u);
    EXPECT_NE(state.items[69]->tracks, first);
    EXPECT_FLOAT_EQ((*state.items[69]->tracks)[0].elapsed, elapsed);
    state.AdvanceTracks(0.25);
    // The older list has now taken two steps and the newer one a single step.
    EXPECT_FLOAT_EQ((*first)[0].elapsed, elapsed + 0.5f);
    EXPECT_FLOAT_EQ((*state.items[69]->tracks)[0].elapsed, elapsed + 0.25f);
}

TEST_F(TitleDataTest, PicturesLoadFromTheTitleFolderAndSourcesWrap) {
    // Written under title/ while the record says just "pic": the loader adds the folder.
    WritePicture("title/pic", 16, 8, std::vector<uint32_t>(16 * 8, 0xFF336699u));
    layout_t r{.columns = 3, .picture = "pic"};
    WriteData("lay", LayoutBytes({r}));
    ASSERT_TRUE(state.AddItem("lay", ""));
    ASSERT_EQ(state.items.size(), 3u);
    ASSERT_TRUE(state.items[2]->pictures[0]);
    EXPECT_EQ(state.items[2]->picture_names[0], "pic");
    // Source x 4 + 2 × 10 = 24 wraps to 8 in a picture 16 wide; y 6 stays.
    EXPECT_EQ(state.items[2]->sources[0].left, 8);
    // The left edge is wrapped first and the width of 10 added after, so the right edge may pass
    // the picture's width of 16.
    EXPECT_EQ(state.items[2]->sources[0].right, 18);
    EXPECT_EQ(state.items[2]->sources[0].top, 6);
    EXPECT_FALSE(state.items[0]->pictures[1]);

    // A missing picture fails at its cell; the cells before it stay.
    state.items.clear();
    WriteData("bad", LayoutBytes({layout_t{.left = 7}, layout_t{.picture = "missing"}}));
    // The call fails as a whole, but the first record's cell, left result 7, was already added and
    // is kept.
    EXPECT_FALSE(state.AddItem("bad", ""));
    EXPECT_EQ(LeftResults(), (std::vector<int32_t>{7}));
    // A picture name that leaves the title folder loads nothing.
    WriteData("out", LayoutBytes({layout_t{.picture = "../title/pic"}}));
    // The path would lead back to the picture written above, so the failure comes from the name
    // itself and not from a missing file.
    EXPECT_FALSE(state.AddItem("out", ""));
}

TEST_F(TitleDataTest, AScriptNameThatLeavesTheScriptFolderRunsNothing) {
    graphics_test::LogCapture log;
    WriteData("lay", LayoutBytes({layout_t{.script = "..\\evil"}, layout_t{.script = "a:b"},
                                  layout_t{.script = "sub/x"}, layout_t{.script = "opening"}}));
    ASSERT_TRUE(state.AddItem("lay", ""));
    ASSERT_EQ(state.items.size(), 4u);
    // A refused script does not refuse the cell: it is still made, with its label emptied.
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(state.items[n]->label, "") << n;
    EXPECT_EQ(state.items[3]->script, "opening");
    EXPECT_EQ(state.items[3]->label, "go");
    EXPECT_EQ(log.count_containing("Title: refused script name"), 3u);
}

TEST_F(TitleDataTest, BalloonFileReplacesTheTextsOrFails) {
    t::TitleBalloonTexts() = {"old"};
    // A missing file counts as success and leaves the texts alone.
    EXPECT_TRUE(t::LoadTitleBalloonData("absent"));
    EXPECT_EQ(t::TitleBalloonTexts(), (std::vector<std::string>{"old"}));
    WriteData("short", std::string(63, 'a'));
    graphics_test::LogCapture log;
    // 63 bytes hold no whole 64-byte text. The load fails, and the old texts survive because they
    // are replaced on success alone.
    EXPECT_FALSE(t::LoadTitleBalloonData("short"));
    EXPECT_EQ(log.count_containing("Title: LoadBalloon error."), 1u);
    EXPECT_EQ(t::TitleBalloonTexts(), (std::vector<std::string>{"old"}));
    WriteData("ok", std::string("first") + std::string(59, '\0') + "*none" + std::string(59, '\0'));
    EXPECT_TRUE(t::LoadTitleBalloonData("ok"));
    EXPECT_EQ(t::TitleBalloonTexts(), (std::vector<std::string>{"first", "*none"}));
}

}  // namespace title_data_test

namespace title_data_test {

TEST_F(TitleDataTest, OddCountsAndPositionsFromDataStayBounded) {
    graphics_test::LogCapture log;
    // The product of columns and rows, 10^10, does not fit in 32 bits, and `left` is 15 below the
    // largest int32, so both the cell count and the results meet their limits.
    layout_t huge{.columns = 100000, .rows = 100000, .most = 0x7FFFFFFF, .left = 0x7FFFFFF0, .right = -5};
    WriteData("lay", LayoutBytes({huge}));
    ASSERT_TRUE(state.AddItem("lay", ""));
    EXPECT_EQ(state.items.size(), 1024u);
    EXPECT_EQ(log.count_containing("Title: too many cells in record 1"), 1u);
    // Results that would pass the 32-bit range stop at its end.
    EXPECT_EQ(state.items.back()->left_result, 0x7FFFFFFF);
    // The last cell is number 1023, and -5 + 1023 = 1018 is well within range.
    EXPECT_EQ(state.items.back()->right_result, 1018);
}

}  // namespace title_data_test

namespace title_data_test {

// The sample's title data is written as CSV and built into bare record arrays; the
// title reads them back field by field.
TEST(TitleRecordSourcesTest, CsvSourcesBuildIntoRecordsTheTitleReads) {
    namespace dm = quenlow::datamake;
    // The header gives each column its type and byte offset, as in LayoutBytes. Neighbouring
    // fields mostly hold different values, so a column at a wrong offset would show up in the
    // checks.
    const dm::table_build_t layout = dm::build_table(
        "@record 252\n"
        "id:i32@0, normal:s32@4, hovered:s32@36, decided:s32@68, layer:i32@100, flags:u32@104, "
        "columns:i32@108, "
        "rows:i32@112, most:i32@116, order:i32@120, width:i32@124, height:i32@128, pitch_x:i32@132, "
        "pitch_y:i32@136, x:i32@140, y:i32@144, sx0:i32@148, sy0:i32@152, script:s32@172, label:s32@204, "
        "left:i32@236, right:i32@240, extras:i32@244, page:i32@248\n"
        "3, new_game, new_game_on, *, 2, 3, 1, 1, 1, 1, 240, 48, 0, 0, 520, 420, 0, 48, *, *, 1, -1, -1, "
        "0\n");
    ASSERT_EQ(layout.error, "");
    const auto records = t::ReadTitleLayout(layout.records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pictures[1], "new_game_on");
    // Flags are 3 and the layer before them is 2, so reading four bytes too early would give 2.
    EXPECT_EQ(records[0].flags, 3u);
    EXPECT_EQ(records[0].sources[0][1], 48);
    EXPECT_EQ(records[0].left_result, 1);
    EXPECT_EQ(records[0].extras_filter, -1);

    const dm::table_build_t tracks = dm::build_table(
        "@record 48\n"
        "id:i32@0, states:u32@4, start:f32@8, duration:f32@12, elapsed:f32@16, type:i32@20, curve:i32@24, "
        "reverse:i32@28, a:f32@32, b:f32@36, c:f32@40, d:f32@44\n"
        "3, 1, 0.25, 0.5, 0, 1, 3, 1, -40, 0, 0, 0\n");
    ASSERT_EQ(tracks.error, "");
    const auto read = t::ReadTitleTracks(tracks.records);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].start, 0.25f);
    EXPECT_EQ(read[0].a, -40.0f);
    EXPECT_EQ(read[0].reverse, 1);

    const dm::table_build_t balloons = dm::build_table("@record 64\ntext:s64@0\nBegin a new journey\n*\n");
    ASSERT_EQ(balloons.error, "");
    // The spaces inside a text survive, and "*" comes back as plain text: the reader gives it no
    // special meaning.
    EXPECT_EQ(t::ReadTitleBalloonTexts(balloons.records),
              (std::vector<std::string>{"Begin a new journey", "*"}));
}

}  // namespace title_data_test
