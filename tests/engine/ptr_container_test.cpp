/*
 * Checks when a container of weak or shared entries drops its dead entries, and in what order it
 * visits the live ones. Expired entries are not removed at once: an addition trims both ends, and
 * the outermost pass unlinks those it meets. Sorting is put off in the same way, until a stamp
 * shared by all lists of one kind has moved. The later tests run the advancers and inputters on
 * top of these rules, where priority sets the order and an input lock can override it.
 */
#include "olib/ptr_container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/advancer.h"
#include "engine/inputter.h"

namespace quenlow {
namespace ptr_container_test {

struct item_t {
    explicit item_t(int v, int k = 0) : value(v), key(k) {}
    int value;
    int key;
};

inline uint32_t item_stamp = 0;
struct item_key {
    // Returns a reference so that the container can advance the stamp. Every `list_t` in these
    // tests shares it, so its value is compared with an earlier reading and never with a fixed
    // number.
    static uint32_t& stamp() { return item_stamp; }
    static bool less(const item_t& a, const item_t& b) { return a.key < b.key; }
};

using list_t = ptr_container::container_t<item_t, item_key>;

// This is itself an outermost pass, so it also unlinks expired entries. Sizes read before and
// after a call may therefore differ.
std::vector<int> values(list_t& list) {
    std::vector<int> out;
    list.for_each([&](item_t& i) { out.push_back(i.value); });
    return out;
}

TEST(PtrContainer, AddDropsExpiredEntriesAtBothEndsOnly) {
    list_t list;
    // The list holds only a weak entry. Without keeping the returned pointer the item would expire
    // at once.
    auto a = list.add(std::make_shared<item_t>(1));
    auto b = list.add(std::make_shared<item_t>(2));
    auto c = list.add(std::make_shared<item_t>(3));
    auto d = list.add(std::make_shared<item_t>(4));
    a.reset();
    c.reset();
    // The list is 1, 2, 3, 4 with 1 and 3 expired. The addition trims 1 at the front, stops at the
    // live 2, and appends 5, so four entries remain with the dead 3 among them.
    auto e = list.add(std::make_shared<item_t>(5));
    EXPECT_EQ(list.size(), 4u);  // a went from the front; c stays between live entries
    EXPECT_EQ(values(list), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(list.size(), 3u);  // the outermost pass unlinked c

    d.reset();
    e.reset();
    auto f = list.add(std::make_shared<item_t>(6));
    EXPECT_EQ(list.size(), 2u);  // d and e went from the back
    EXPECT_EQ(values(list), (std::vector<int>{2, 6}));
}

TEST(PtrContainer, AddAdvancesTheKindsStampAndIgnoresNull) {
    list_t list;
    const uint32_t before = item_stamp;
    EXPECT_EQ(list.add(std::shared_ptr<item_t>()), nullptr);
    // Null adds no entry, so the stamp must stand still, or all lists of the kind would sort again
    // for nothing.
    EXPECT_EQ(item_stamp, before);
    auto a = list.add(std::make_shared<item_t>(1));
    EXPECT_EQ(item_stamp, before + 1);
    EXPECT_EQ(list.size(), 1u);
}

TEST(PtrContainer, NodeReleasedDuringPassIsSkippedAndUnlinkedByOutermostPassOnly) {
    list_t list;
    auto a = std::make_shared<item_t>(1), b = std::make_shared<item_t>(2), c = std::make_shared<item_t>(3);
    list.add(a);
    list.add(b);
    list.add(c);
    std::vector<int> outer, inner;
    std::size_t size_after_inner = 0;
    list.for_each([&](item_t& i) {
        outer.push_back(i.value);
        if (i.value == 1) {
            b.reset();  // released before the pass reaches it
            // The outer pass still stands on an entry of this list. If the nested pass unlinked
            // entries, it could take away the one the outer pass goes to next.
            list.for_each([&](item_t& j) { inner.push_back(j.value); });
            size_after_inner = list.size();
        }
    });
    EXPECT_EQ(outer, (std::vector<int>{1, 3}));
    EXPECT_EQ(inner, (std::vector<int>{1, 3}));
    EXPECT_EQ(size_after_inner, 3u);  // the nested pass removed nothing
    EXPECT_EQ(list.size(), 2u);
}

TEST(PtrContainer, EntryAppendedDuringPassIsReachedBehindTheRememberedNext) {
    list_t list;
    auto a = std::make_shared<item_t>(1), b = std::make_shared<item_t>(2);
    list.add(a);
    list.add(b);
    std::shared_ptr<item_t> late;
    std::vector<int> seen;
    list.for_each([&](item_t& i) {
        seen.push_back(i.value);
        // `late` keeps the new item alive until the pass reaches it; otherwise the entry would be
        // expired and skipped.
        if (i.value == 1) late = list.add(std::make_shared<item_t>(3));
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(PtrContainer, SortIsStableLazyAndPutsExpiredLast) {
    list_t list;
    auto a = list.add(std::make_shared<item_t>(1, 5));
    auto b = list.add(std::make_shared<item_t>(2, 1));
    // Has the lowest key of all, so only the rule that expired entries go last keeps it from the
    // front.
    auto gone = list.add(std::make_shared<item_t>(99, 0));
    auto c = list.add(std::make_shared<item_t>(3, 5));
    auto d = list.add(std::make_shared<item_t>(4, 1));
    gone.reset();
    list.sort_if_due();
    // The keys are 5, 1, 5, 1 for the items 1, 2, 3, 4. The two with key 1 come first, and equal
    // keys keep the order in which they were added.
    EXPECT_EQ(values(list), (std::vector<int>{2, 4, 1, 3}));

    // Without an addition the stamp stands and a key change is not seen.
    a->key = 0;
    list.sort_if_due();
    EXPECT_EQ(values(list), (std::vector<int>{2, 4, 1, 3}));
    // An addition to any list of the kind makes every such list sort again.
    list_t other;
    // The stamp is shared, so this moves it for `list` as well. Item 1, now with key 0, goes to
    // the front.
    auto e = other.add(std::make_shared<item_t>(7));
    list.sort_if_due();
    EXPECT_EQ(values(list), (std::vector<int>{1, 2, 4, 3}));
}

TEST(PtrContainer, NoSortWhileAPassRuns) {
    list_t list;
    auto a = list.add(std::make_shared<item_t>(1, 2));
    auto b = list.add(std::make_shared<item_t>(2, 1));
    std::vector<int> seen;
    list.for_each([&](item_t& i) {
        // Reordering under a running pass could skip or repeat entries, so the call does nothing
        // here. The sort stays due, and the call after the pass carries it out.
        list.sort_if_due();
        seen.push_back(i.value);
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    list.sort_if_due();
    EXPECT_EQ(values(list), (std::vector<int>{2, 1}));
}

TEST(PtrContainer, ClearDuringPassEmptiesEntriesInPlace) {
    list_t list;
    auto a = list.add(std::make_shared<item_t>(1)), b = list.add(std::make_shared<item_t>(2));
    std::vector<int> seen;
    list.for_each([&](item_t& i) {
        seen.push_back(i.value);
        // Both entries stay linked but are emptied, because the pass still stands on the first
        // one. Item 2 is alive through `b` and yet is not visited, as its entry no longer refers
        // to it.
        list.clear();
        EXPECT_EQ(list.size(), 2u);
    });
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(list.size(), 1u);  // the outermost pass unlinked the one after its position
    list.clear();
    EXPECT_EQ(list.size(), 0u);
}

TEST(PtrContainer, SharedEntriesCountAsExpiredOnceEmptied) {
    ptr_container::container_t<item_t, ptr_container::none_key, ptr_container::shared_ref> list;
    auto a = list.add(std::make_shared<item_t>(1));
    auto b = list.add(std::make_shared<item_t>(2));
    // Empties the entry and reports true. The second call finds no entry that still holds the item
    // and reports false.
    EXPECT_TRUE(list.expire(a.get()));
    EXPECT_FALSE(list.expire(a.get()));
    EXPECT_EQ(a.use_count(), 1);  // the list let go of it
    EXPECT_TRUE(list.any_live());
    // The emptied entry of `a` is at the front and goes, while the live one of `b` stops the
    // trimming.
    list.trim_front();
    EXPECT_EQ(list.size(), 1u);
    list.expire(b.get());
    EXPECT_FALSE(list.any_live());
}

// ---- the keyed containers of the core ----------------------------------------------------

struct recording_advancer : advancer::node_t {
    recording_advancer(std::vector<std::string>& log, std::string name, int32_t order)
        : log_(log), name_(name) {
        // Set before the node is added, so the first sort already sees it.
        priority = order;
    }
    void advance(const inputter::state_t&) override { log_.push_back(name_); }
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(AdvancerContainer, RunsByPriorityKeepingInsertionOrderAmongEquals) {
    std::vector<std::string> log;
    advancer::container_t advancers;
    auto b = advancers.add(std::make_shared<recording_advancer>(log, "b", 5));
    auto a = advancers.add(std::make_shared<recording_advancer>(log, "a", -1));
    auto c = advancers.add(std::make_shared<recording_advancer>(log, "c", 5));
    auto d = advancers.add(std::make_shared<recording_advancer>(log, "d", 0));
    // No separate sort call is needed: this container's pass puts itself in order first, unlike
    // the plain list above.
    advancers.for_each(inputter::state_t{});
    EXPECT_EQ(log, (std::vector<std::string>{"a", "d", "b", "c"}));
}

struct recording_inputter : inputter::node_t {
    recording_inputter(std::vector<std::string>& log, std::string name, int32_t order)
        : log_(log), name_(name) {
        priority = order;
    }
    void on_input(inputter::state_t& state) override {
        auto current = state.current_node.lock();
        // The question mark shows a call made without `current_node` naming this very node, so the
        // run must set it anew before each call.
        log_.push_back(name_ + (current.get() == this ? "" : "?"));
    }
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(InputterContainer, LockHolderGoesFirstAndOnlyOnce) {
    std::vector<std::string> log;
    inputter::container_t inputters;
    auto a = inputters.add(std::make_shared<recording_inputter>(log, "a", 1));
    auto b = inputters.add(std::make_shared<recording_inputter>(log, "b", 2));
    auto c = inputters.add(std::make_shared<recording_inputter>(log, "c", 3));
    // c has the highest number and would come last. The lock puts it first, and its regular place
    // is then skipped so that it does not get the input twice.
    inputters.lock = c;
    inputter::state_t state;
    inputters.run(state);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
    // All three nodes are still alive, so this can only be expired because the run cleared it at
    // the end.
    EXPECT_TRUE(state.current_node.expired());
}

TEST(InputterContainer, OtherSideKeyPairsTheModifiers) {
    // These are the same keys that the key configuration folds, written in decimal: 29 and 157 are
    // 0x1D and 0x9D. Here the mapping works in both directions.
    const std::pair<uint8_t, uint8_t> pairs[] = {{29, 157}, {42, 54}, {56, 184}, {219, 220}};
    for (auto [left, right] : pairs) {
        EXPECT_EQ(inputter::other_side_key(left), right);
        EXPECT_EQ(inputter::other_side_key(right), left);
    }
    // 0 stands for no partner, so a caller must test for it before using the result as a key.
    EXPECT_EQ(inputter::other_side_key(0x1C), 0);
    EXPECT_EQ(inputter::other_side_key(0), 0);
}

}  // namespace
}  // namespace quenlow
