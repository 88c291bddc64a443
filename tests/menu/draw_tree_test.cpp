// The draw tree: context composition, filter choice, scopes, ordering and helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/draw/container.h"
#include "menu/draw/group.h"
#include "menu/draw/helpers.h"
#include "tests/engine/fakes.h"

namespace quenlow {
namespace draw_tree_test {

namespace d3d = platform::d3d;
using draw::matrix_ptr;

// Each call allocates a fresh matrix, so even an identity made here is a different pointer from
// draw::identity_matrix(). The tests depend on that, because comparing two matrix_ptr compares
// addresses and not contents.
matrix_ptr make(const d3d::Matrix& m) {
    return std::make_shared<d3d::Matrix>(m);
}
matrix_ptr translation(float x, float y) {
    d3d::Matrix m;
    d3d::MatrixTranslation(&m, x, y, 0);
    return make(m);
}
matrix_ptr scaling(float x, float y, float z) {
    d3d::Matrix m;
    d3d::MatrixScaling(&m, x, y, z);
    return make(m);
}
matrix_ptr rotation(float angle) {
    d3d::Matrix m;
    d3d::MatrixRotationZ(&m, angle);
    return make(m);
}

// Stands in for the context a tree is drawn from. The point flag follows the filter: root(1) gives
// point sampling, root(2) does not. The remaining fields keep the defaults of context_t.
draw::context_t root(int32_t filter = 1) {
    draw::context_t c;
    c.matrix = draw::identity_matrix();
    c.filter = filter;
    c.point = filter <= 1;
    return c;
}

TEST(DrawMatrix, CompositionSharesWhatItCan) {
    const matrix_ptr& id = draw::identity_matrix();
    auto t = translation(10, 0);
    auto s = scaling(2, 2, 1);
    // These comparisons are by address: when either side is the shared identity, the other pointer
    // itself comes back and no matrix is allocated.
    EXPECT_EQ(draw::compose_matrix(id, id), id);
    EXPECT_EQ(draw::compose_matrix(t, id), t);
    EXPECT_EQ(draw::compose_matrix(id, s), s);
    // The bone applies first: (1, 0) moves to (11, 0), then doubles.
    auto both = draw::compose_matrix(t, s);
    ASSERT_NE(both, t);
    ASSERT_NE(both, s);
    // The numbers tell the two orders apart: translating first gives (1 + 10) * 2 = 22, while
    // scaling first would give 1 * 2 + 10 = 12.
    draw::context_t c;
    c.matrix = both;
    const d3d::Vector2 p = graphic::transform_point(c, {1, 0});
    EXPECT_FLOAT_EQ(p.x, 22.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_EQ(draw::make_offset_matrix(0.0f, 0.0f), id);
    EXPECT_NE(draw::make_offset_matrix(0.0f, 1.0f), id);
}

// A nonzero own filter wins outright; 0 inherits the parent's. An inherited 1 becomes 2 once the
// matrix does more than translate, since rotated, scaled or mirrored texels no longer map one to
// one onto pixels.
TEST(DrawMatrix, FilterChoiceKeepsPointSamplingForPureTranslations) {
    struct filter_case {
        const char* what;
        int32_t own, parent;
        matrix_ptr matrix;
        int32_t chosen;
    };
    // The full turn and the 1.001 scale bracket the tolerance: the sine of a rounded 2 pi is not
    // exactly zero and must still pass as a translation, whereas a deviation of 0.001 must already
    // count as scaling.
    const filter_case cases[] = {
        {"own filter", 2, 1, draw::identity_matrix(), 2},
        {"own point under linear", 1, 2, draw::identity_matrix(), 1},
        {"linear parent", 0, 2, translation(3, 4), 2},
        {"shared identity", 0, 1, draw::identity_matrix(), 1},
        {"identity by value", 0, 1, make(d3d::Matrix::Identity()), 1},
        {"translation", 0, 1, translation(3.5f, -2), 1},
        {"full turn", 0, 1, rotation(2.0f * d3d::kPi), 1},
        {"quarter turn", 0, 1, rotation(d3d::kPi / 2), 2},
        {"scale 1.001", 0, 1, scaling(1.001f, 1.001f, 1), 2},
        {"scale of exactly one", 0, 1, scaling(1, 1, 1), 1},
        {"mirror", 0, 1, scaling(-1, 1, 1), 2},
    };
    for (const auto& c : cases) {
        // choose_filter may replace the pointer it is given, so it gets a copy and the const table
        // stays untouched.
        matrix_ptr m = c.matrix;
        EXPECT_EQ(draw::choose_filter(c.own, c.parent, m), c.chosen) << c.what;
    }
    // An identity recognised by value is swapped for the shared one, which lets later compositions
    // take the cheap pointer comparison.
    matrix_ptr by_value = make(d3d::Matrix::Identity());
    draw::choose_filter(0, 1, by_value);
    EXPECT_EQ(by_value, draw::identity_matrix());
}

// A group that records the context it draws its content with.
struct probe_t : draw::has_bone_t {
    explicit probe_t(draw::priority_id p = 0, float depth = 0) : draw::has_bone_t(p, depth) {}
    // Keeps the composed context of the latest draw only; the second argument, the parent's
    // context, is ignored.
    void draw_local(const draw::context_t& composed, const draw::context_t&) override { seen = composed; }
    draw::context_t seen;
};

TEST(DrawGroup, ComposedContextInheritsBlendAndMultipliesAlpha) {
    probe_t probe;
    probe.alpha = 0.5;
    draw::context_t parent = root();
    parent.alpha = 0.5;
    parent.blend = 2;
    probe.draw(parent);
    EXPECT_EQ(probe.seen.blend, 2);
    EXPECT_EQ(probe.seen.parent_blend, 2);
    EXPECT_DOUBLE_EQ(probe.seen.alpha, 0.25);
    EXPECT_EQ(probe.seen.matrix, draw::identity_matrix());  // both identity: passed on unchanged
    EXPECT_TRUE(probe.seen.point);

    probe.bone = draw::make_offset_matrix(3, 4);
    probe.draw(root());
    EXPECT_EQ(probe.seen.matrix, probe.bone);
    EXPECT_EQ(probe.seen.filter, 1);  // a translation keeps point sampling and snapping
    EXPECT_TRUE(probe.seen.point);
}

TEST(DrawGroup, FilterScopeOpensOnlyWhereTheFilterChanges) {
    testing::FakeDevice device;
    // The scope restores what it read from the device, so the starting values are seeded here and
    // reappear as the last two log entries.
    device.sampler[d3d::ss::kMagFilter] = 1;
    device.sampler[d3d::ss::kMinFilter] = 1;
    auto outer = std::make_shared<draw::has_children_t>();
    outer->filter = 2;
    // The returned handles must stay in scope until the draw: a list does not keep its nodes
    // alive. Both nodes inherit filter 2 from outer, so they add nothing to the log.
    auto inner = outer->add(std::make_shared<draw::has_children_t>());
    auto leaf = inner->add(std::make_shared<probe_t>());
    outer->draw(root(1));
    EXPECT_EQ(leaf->seen.filter, 2);
    EXPECT_FALSE(leaf->seen.point);
    // One scope: set both filters to linear, restore both.
    EXPECT_EQ(device.log, (std::vector<std::string>{"ss 5=2", "ss 6=2", "ss 6=1", "ss 5=1"}));
}

TEST(DrawGroup, BlendScopeSetsThePresetAndRestoresTheCapturedTriple) {
    testing::FakeDevice device;
    // Seeded so that the restored triple (2, 1, 1) differs from the preset (5, 2, 3) in every
    // state, making a missed restore visible.
    device.render[d3d::rs::kSrcBlend] = d3d::blend::kOne;
    device.render[d3d::rs::kDestBlend] = d3d::blend::kZero;
    device.render[d3d::rs::kBlendOp] = d3d::blendop::kAdd;
    probe_t probe;
    probe.blend = 6;
    probe.draw(root());
    EXPECT_EQ(device.log, (std::vector<std::string>{"rs 19=5", "rs 20=2", "rs 171=3",  // subtractive
                                                    "rs 19=2", "rs 20=1", "rs 171=1"}));

    // A state that cannot be read: nothing is set, nothing restored.
    device.log.clear();
    // One unreadable state of the three is enough to drop the whole scope, as a partly captured
    // triple could not be put back.
    device.failing_reads.insert(d3d::rs::kBlendOp);
    probe.draw(root());
    EXPECT_TRUE(device.log.empty());

    // The same mode as the parent opens no scope.
    device.failing_reads.clear();
    // Reads succeed again here, so the empty log comes from the equal modes and not from a failed
    // capture.
    probe.blend = 1;
    probe.draw(root());
    EXPECT_TRUE(device.log.empty());
}

// Writes its name to a log shared by reference, so the vector has to outlive the node. The name
// goes in before on_draw runs, which puts a node ahead of anything its action causes.
struct named_t : draw::node_t {
    named_t(std::vector<std::string>& log, std::string name, draw::priority_id p, float depth)
        : draw::node_t(p, depth), log_(log), name_(std::move(name)) {}
    void prepare(const draw::context_t&) override { log_.push_back("prepare " + name_); }
    void draw(const draw::context_t&) override {
        log_.push_back(name_);
        if (auto action = std::move(on_draw)) action();  // once
    }
    std::vector<std::string>& log_;
    std::string name_;
    std::function<void()> on_draw;
};

TEST(DrawList, DrawsByPriorityThenLargerDepthThenInsertion) {
    std::vector<std::string> log;
    draw::container_t list;
    auto a = list.add(std::make_shared<named_t>(log, "a", 5, 1.0f));
    auto b = list.add(std::make_shared<named_t>(log, "b", 5, 3.0f));
    auto c = list.add(std::make_shared<named_t>(log, "c", -1, 0.0f));
    auto d = list.add(std::make_shared<named_t>(log, "d", 5, 1.0f));
    auto e = list.add(std::make_shared<named_t>(log, "e", 9, 0.0f));
    list.draw_each(root());  // the prepare pass keeps the list order
    EXPECT_EQ(log,
              (std::vector<std::string>{"prepare a", "prepare b", "prepare c", "prepare d", "prepare e"}));
    log.clear();
    list.draw_all(root());
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a", "d", "e"}));
    log.clear();
    // Both bounds are inclusive: 5 to 5 still draws all three nodes of priority 5, leaving out c
    // at -1 and e at 9.
    list.draw_range(5, 5, root());
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "d"}));
}

TEST(DrawList, PriorityChangesResortAtTheNextDrawPass) {
    std::vector<std::string> log;
    draw::container_t list;
    auto a = list.add(std::make_shared<named_t>(log, "a", 1, 0.0f));
    auto b = list.add(std::make_shared<named_t>(log, "b", 2, 0.0f));
    list.draw_all(root());
    // The stamp is shared by all lists, so only its change from this saved value means anything.
    // The draw before it has already sorted the list, leaving set_priority as the sole cause of a
    // later resort.
    const uint32_t stamp = draw::order_stamp;
    b->set_priority(2, 0.0f);  // unchanged: no new stamp
    EXPECT_EQ(draw::order_stamp, stamp);
    b->set_priority(0, 0.0f);
    EXPECT_EQ(draw::order_stamp, stamp + 1);
    log.clear();
    list.draw_each(root());  // never sorts
    list.draw_all(root());
    EXPECT_EQ(log, (std::vector<std::string>{"prepare a", "prepare b", "b", "a"}));
}

TEST(DrawList, ChangesDuringADrawPassWaitForTheNextOne) {
    std::vector<std::string> log;
    auto group = std::make_shared<draw::has_children_t>();
    auto a = group->add(std::make_shared<named_t>(log, "a", 1, 0.0f));
    auto b = group->add(std::make_shared<named_t>(log, "b", 2, 0.0f));
    std::shared_ptr<named_t> late;
    a->on_draw = [&] {
        b.reset();  // released during the pass: not drawn, the list forgets it
        // The handle is stored outside the lambda because the node would otherwise die when the
        // action returns. Its priority 0 puts it ahead of a only in the second pass.
        late = group->add(std::make_shared<named_t>(log, "late", 0, 0.0f));
    };
    group->draw(root());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));  // appended, not sorted in this pass
    log.clear();
    group->draw(root());
    EXPECT_EQ(log, (std::vector<std::string>{"late", "a"}));
    EXPECT_EQ(group->children.size(), 2u);
}

TEST(DrawHelpers, ScaleAlphaMultipliesOnlyTheAlphaByte) {
    struct alpha_case {
        double node, context;
        uint32_t color, expected;
    };
    // The product is clamped to 0..255 and then truncated: 0xff * 0.25 = 63.75 gives 0x3f, 0x80 *
    // 2 = 256 gives 0xff, and 1 * 0.999 falls to 0.
    const alpha_case cases[] = {
        {0.5, 1.0, 0x80112233u, 0x40112233u},  {1.0, 1.0, 0x7f010203u, 0x7f010203u},
        {2.0, 1.0, 0x80ffffffu, 0xffffffffu},  {0.5, 0.5, 0xff000000u, 0x3f000000u},
        {-1.0, 1.0, 0xffabcdefu, 0x00abcdefu}, {0.999, 1.0, 0x01000000u, 0x00000000u},
    };
    for (const auto& c : cases) {
        draw::context_t context = root();
        context.alpha = c.context;
        EXPECT_EQ(graphic::scale_alpha(context, c.color, c.node), c.expected) << c.node;
    }
}

TEST(DrawHelpers, HalfPixelOffsetMovesPositionsOnly) {
    graphic::flat_tex_vertex_t v[2] = {{10, 20, 0.5f, 1, 0xffffffffu, 0.25f, 0.75f}, {0, 0, 0, 1, 0, 1, 1}};
    graphic::half_pixel_offset(v, 2);
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[0].y, 19.5f);
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[1].x, -0.5f);
    graphic::flat_vertex_t w = {1, 1, 0, 1, 0};
    graphic::half_pixel_offset(&w, 1);
    EXPECT_FLOAT_EQ(w.y, 0.5f);
    // These sizes serve as the vertex stride, so padding would misplace every vertex after the
    // first: four floats and a colour make 20 bytes, two texture coordinates bring it to 28.
    static_assert(sizeof(graphic::flat_vertex_t) == 20 && sizeof(graphic::flat_tex_vertex_t) == 28);
}

}  // namespace
}  // namespace quenlow
