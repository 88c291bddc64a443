// Self-removing nodes and shared ownership while constructing.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/pre_shared.h"
#include "engine/suicider.h"
#include "olib/ptr_container.h"

namespace quenlow {
namespace ownership_test {

// ---- suicider ---------------------------------------------------------------------------

struct told_node : suicider::node_t, suicider::has_on_suicide {
    // The log belongs to the test and outlives the node, so even the destructor can write to it.
    told_node(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~told_node() override { log_.push_back("~" + name_); }
    void on_suicide(bool owner_ends) override { log_.push_back(name_ + (owner_ends ? ":owner" : ":self")); }
    std::vector<std::string>& log_;
    std::string name_;
};

struct plain_node : suicider::node_t {};

TEST(Suicider, UnownedNodeRefusesAndCallsNothing) {
    std::vector<std::string> log;
    auto node = std::make_shared<told_node>(log, "a");
    // Without an owner there is no reference to take out, so the call reports false and the node
    // is neither told nor destroyed.
    EXPECT_FALSE(node->suicide());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(node->detach(), nullptr);
}

TEST(Suicider, SuicideTakesTheReferenceOutKeepingOrderThenIsTold) {
    std::vector<std::string> log;
    suicider::owner_t owner;
    auto a = std::make_shared<told_node>(log, "a");
    auto b = std::make_shared<told_node>(log, "b");
    auto c = std::make_shared<plain_node>();
    suicider::adopt(owner, a);
    suicider::adopt(owner, b);
    suicider::adopt(owner, c);
    told_node* raw = b.get();
    // Leaves the owner with the only reference to b. `raw` is valid just until the next call
    // returns and must not be used after it.
    b.reset();
    EXPECT_TRUE(raw->suicide());  // destroys it: the owner held the last reference
    // The node is told while it still exists and destroyed afterwards, so `on_suicide` may use its
    // members.
    EXPECT_EQ(log, (std::vector<std::string>{"b:self", "~b"}));
    ASSERT_EQ(owner.size(), 2u);
    EXPECT_EQ(owner[0], a);
    // c moved down from position 2 to 1: the gap is closed by shifting, not by swapping in the
    // last entry.
    EXPECT_EQ(owner[1], c);
    EXPECT_EQ(a->owner, &owner);
}

TEST(Suicider, DetachHandsTheOwningReferenceOverWithoutTelling) {
    std::vector<std::string> log;
    suicider::owner_t owner;
    suicider::adopt(owner, std::make_shared<told_node>(log, "a"));
    // `ref` now holds the node, so the empty log shows two things: it was not told, and it was not
    // destroyed.
    auto ref = owner[0]->detach();
    EXPECT_TRUE(owner.empty());
    EXPECT_EQ(ref->owner, nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(Suicider, TeardownTellsEveryNodeInReverseOrder) {
    std::vector<std::string> log;
    suicider::owner_t owner;
    for (const char* name : {"a", "b", "c"}) suicider::adopt(owner, std::make_shared<told_node>(log, name));
    suicider::adopt(owner, std::make_shared<plain_node>());
    suicider::release_all(owner);
    // Each node is told and destroyed before the next one is touched. The plain node goes first,
    // being last in the owner, and leaves no line because it has no `on_suicide`.
    EXPECT_EQ(log, (std::vector<std::string>{"c:owner", "~c", "b:owner", "~b", "a:owner", "~a"}));
    EXPECT_TRUE(owner.empty());
}

// ---- pre_shared ------------------------------------------------------------------------------

int g_destructions = 0;

struct registering_t : pre_shared::enable_pre_shared_from_this<registering_t> {
    // Registers itself while constructed; throws when asked to.
    registering_t(const std::shared_ptr<registering_t>& self,
                  ptr_container::container_t<registering_t>* weak_list,
                  std::shared_ptr<registering_t>* strong_slot, bool fail) {
        // Hands `self` out before construction is complete. A weak entry does not keep the memory,
        // so it expires when the constructor fails.
        if (weak_list) weak_list->add(self);
        // A strong copy does keep the memory, even if the constructor then throws and no object
        // ever comes to exist.
        if (strong_slot) *strong_slot = self;
        if (fail) throw std::runtime_error("construction failed");
        // Set after the possible throw, so 42 tells a finished construction from the initial 0.
        value = 42;
    }
    ~registering_t() { ++g_destructions; }
    int value = 0;
};

class PreShared : public ::testing::Test {
protected:
    // The counter is global, so it must start from zero in each test.
    void SetUp() override { g_destructions = 0; }
};

TEST_F(PreShared, ThrowingConstructorLeavesAnExpiredWeakEntryAndNoDestructorCall) {
    ptr_container::container_t<registering_t> list;
    EXPECT_THROW(make_pre_shared<registering_t>(&list, nullptr, true), std::runtime_error);
    // The size counts entries, live or not. The failed object's entry is still linked, and only
    // `any_live` tells that it is dead.
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(list.any_live());
    // In C++ an object whose constructor threw was never alive, so the deleter must free its
    // memory without running the destructor.
    EXPECT_EQ(g_destructions, 0);
}

TEST_F(PreShared, ReferenceHandedOutByAFailedConstructorKeepsTheBlockUntilDropped) {
    std::shared_ptr<registering_t> kept;
    std::weak_ptr<registering_t> watch;
    EXPECT_THROW(make_pre_shared<registering_t>(nullptr, &kept, true), std::runtime_error);
    ASSERT_TRUE(kept);
    // `kept` points to memory without a live object. The test only copies, watches and drops the
    // pointer, and never reads `value`.
    watch = kept;
    EXPECT_FALSE(watch.expired());
    kept.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(g_destructions, 0);
}

TEST_F(PreShared, MadeObjectSharesItselfAndIsDestroyedOnce) {
    std::shared_ptr<registering_t> kept;
    auto made = make_pre_shared<registering_t>(nullptr, &kept, false);
    EXPECT_EQ(made, kept);
    EXPECT_EQ(made->value, 42);
    // `pre_shared_from_this` must join the existing ownership. A second, separate owner would
    // destroy the object twice, which the count of 1 below rules out.
    EXPECT_EQ(made->pre_shared_from_this(), made);
    made.reset();
    kept.reset();
    EXPECT_EQ(g_destructions, 1);
}

TEST_F(PreShared, DeleterIsFoundOnlyByItsOwnType) {
    auto made = make_pre_shared<registering_t>(nullptr, nullptr, false);
    // `std::get_deleter` answers null unless the type asked for is exactly the stored deleter's
    // type, so this is a way to recognise pointers from `make_pre_shared`.
    EXPECT_NE(std::get_deleter<pre_shared::detail::_deleter_t>(made), nullptr);
    EXPECT_EQ(std::get_deleter<std::default_delete<registering_t>>(made), nullptr);
    EXPECT_EQ(std::get_deleter<void (*)(registering_t*)>(made), nullptr);
    auto plain = std::make_shared<int>(1);
    // `std::make_shared` stores no deleter of this type, so its pointers are told apart.
    EXPECT_EQ(std::get_deleter<pre_shared::detail::_deleter_t>(plain), nullptr);
}

// A class without a `self` parameter whose weak self lives in a base.
struct base_with_self : pre_shared::detail::_has_weak_this_t<base_with_self> {
    virtual ~base_with_self() = default;
};
struct derived_without_self : base_with_self {
    explicit derived_without_self(int v) : value(v) {}
    int value;
};

TEST_F(PreShared, WeakSelfOfABaseIsFilledAfterConstruction) {
    auto made = make_pre_shared<derived_without_self>(7);
    EXPECT_EQ(made->value, 7);
    // The constructor takes only `v`, so `make_pre_shared` must both accept a class without `self`
    // and find the weak member inherited from the base.
    EXPECT_EQ(made->_weak_this.lock(), made);
}

TEST_F(PreShared, OveralignedObjectsAreAligned) {
    struct alignas(64) wide_t {
        char bytes[64];
    };
    // 64 is above the alignment that plain `new` usually gives, so the block must place the object
    // by its own alignment.
    auto made = make_pre_shared<wide_t>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made.get()) % 64, 0u);
}

}  // namespace
}  // namespace quenlow
