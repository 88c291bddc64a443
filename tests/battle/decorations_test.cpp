// Decorations on actors: condition icons taking turns, the anger symbol, footers by
// kind with their clamps, show requests, gauge suppressors and the roll-up, and the
// hunger look.
#include "battle/actors/decorations.h"

#include <array>
#include <cmath>
#include <tuple>

#include "battle/actors/auras.h"
#include "battle/actors/footer.h"
#include "battle/hud/battle_presentation.h"
#include "battle/system/battle_options.h"
#include "data/btConfig.h"
#include "menu/widget/font_text.h"
#include "menu/widget/image.h"
#include "tests/battle/actors_fixture.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::battle_testing {
namespace decorations_test {

using Interface::footer_t;

class DecorationsTest : public ActorsTest {
protected:
    // Text visibility and the roll service are globals, so both are saved. With text at 0 a name
    // or number shows only while a show request lives, and with no roll service a gauge jumps
    // straight to its value; a test that wants otherwise sets it itself.
    void SetUp() override {
        ActorsTest::SetUp();
        saved_visible_ = battle::BtlTextVisible;
        saved_roll_ = Interface::footer_roll_service();
        battle::BtlTextVisible = 0;
        Interface::footer_roll_service() = nullptr;
    }
    void TearDown() override {
        battle::BtlTextVisible = saved_visible_;
        Interface::footer_roll_service() = saved_roll_;
        // Both lists are static, so an entry left by one test could change which parts the next
        // test's footers show.
        footer_t::show_requests().clear();
        footer_t::gauge_suppressors().clear();
        ActorsTest::TearDown();
    }
    std::shared_ptr<Interface::actor_t> AddKind(int32_t unit, int32_t kind) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = 1;
        init.cell = {2, 3};
        init.marker_kind = kind;
        return facade->implement->add_actor(&init);
    }
    // A view-projection that puts the actor's feet at the pixel, at the depth.
    void Project(const Interface::actor_t& a, float x, float y, float depth) {
        core::has_3d_t::implement_t::projection_t projection;
        const Interface::vec3 p = a.figure->position;
        // Inverts the viewport mapping of a 1280 by 720 screen. For x = 200, 200 / 640 - 1 =
        // -0.6875, which maps back to (-0.6875 + 1) * 640 = 200; y is flipped because clip space
        // points up. A pure translation keeps w at 1, so the depth arrives unchanged.
        platform::d3d::MatrixTranslation(&projection.view_projection, x / 640.0f - 1.0f - p.x,
                                         1.0f - y / 360.0f - p.y, depth - p.z);
        projection.projection_known = true;
        layer3d->layer().set_scene_projection(projection);
    }
    // One frame: the input pass, the per-frame pass, the prepare pass of the draw nodes.
    void Frame(double dt = 1.0 / 60.0) {
        // The roll-up moves in Step and draw_each then brings the result to the widgets, so a new
        // value can be read in the same frame. draw_all is left out, hence nothing is painted.
        inputter::state_t s;
        core->inputters.run(s);
        Step(dt);
        draw::context_t context;
        context.matrix = draw::identity_matrix();
        core->draw_nodes.draw_each(context);
    }
    std::vector<int32_t> Turns(const Interface::conditions_t& icons, int count) {
        // The first entry is the icon already on show, so count entries cover count - 1
        // half-second turns. The step of 0.125 is exact in binary: four of them make 0.5 with no
        // rounding that could move a flip to a neighbouring step.
        std::vector<int32_t> seen{icons.current_id};
        for (int i = 1; i < count; ++i) {
            Run(0.5, 0.125);
            seen.push_back(icons.current_id);
        }
        return seen;
    }
    // What a footer shows: the gauge (its picture and value) and the text.
    struct shown_t {
        bool gauge = false;
        bool text = false;
    };
    static shown_t Shown(const footer_t& f) {
        // A hidden part can keep its data while its widget is null, so both the part and its
        // widget are tested.
        return {f.hp && f.hp->gauge != nullptr, f.text && f.text->widget != nullptr};
    }

private:
    int32_t saved_visible_ = 1;
    std::function<void(Interface::rolling_number_t&, double)> saved_roll_;
};

TEST_F(DecorationsTest, IconsTakeTurnsInAscendingOrderAndASingleOneStays) {
    Records({{}});
    auto a = Add(7);
    // The list arrives unsorted and with 5 twice; the icons sort it and drop the duplicate,
    // otherwise 5 would get two turns a round.
    Main(facade->set_conditions(7, {5, 3, 5, 9}, {}));
    ASSERT_TRUE(a->conditions);
    EXPECT_EQ(a->conditions->ids, (std::vector<int32_t>{3, 5, 9}));
    EXPECT_EQ(Turns(*a->conditions, 5), (std::vector<int32_t>{3, 5, 9, 3, 5}));
    // Paused frames do not count.
    const int32_t before = a->conditions->current_id;
    // Thirty steps make 3.75 seconds, enough for seven flips. Seven leave a remainder of one over
    // three icons, so a timer that ran while paused would end on 9 instead of 5.
    for (int i = 0; i < 30; ++i) Step(0.125, false);
    EXPECT_EQ(a->conditions->current_id, before);

    Main(facade->set_conditions(7, {4}, {}));
    const auto widget = a->conditions->current;
    EXPECT_EQ(Turns(*a->conditions, 4), (std::vector<int32_t>{4, 4, 4, 4}));
    EXPECT_EQ(a->conditions->current, widget);  // never rebuilt

    Main(facade->set_conditions(7, {}, {}));
    EXPECT_FALSE(a->conditions);
}

TEST_F(DecorationsTest, ANewListKeepsTheTurnUnlessThePictureOnShowLeftIt) {
    Records({{}});
    auto a = Add(7);
    Main(facade->set_conditions(7, {3, 5, 9}));
    auto icons = a->conditions;
    Run(0.25, 0.125);
    struct row_t {
        std::vector<int32_t> ids;
        int32_t shown;
        bool turn_kept;
        double run_after;
    } rows[] = {
        {{3, 9}, 3, true, 0.0},   // the icon on show stays: the turn runs on
        {{5, 9}, 5, false, 0.0},  // it left: the next one at once
        {{5}, 5, true, 0.5},      // single: held once its turn is over
        {{5, 7}, 7, false, 0.0},  // from one held icon to two: flips at once
    };
    // The rows share one icons object and each starts from the state the row before left: the
    // first two with 3 halfway through its turn, the third with 5 on a fresh turn, the fourth with
    // 5 held.
    for (const row_t& row : rows) {
        const double timer = icons->flip_timer;
        Main(facade->set_conditions(7, row.ids));
        EXPECT_EQ(a->conditions, icons);
        EXPECT_EQ(icons->current_id, row.shown) << row.shown;
        if (row.turn_kept) {
            EXPECT_EQ(icons->flip_timer, timer);
        } else {
            EXPECT_GE(icons->flip_timer, 0.5);
        }
        Run(row.run_after, 0.125);
        if (row.ids.size() == 1) {
            // A lone icon is held by an infinite timer. When a second id joins, that timer cannot
            // be kept, or the flip would never come, so the last row moves on to 7 at once.
            EXPECT_TRUE(std::isinf(icons->flip_timer));
        }
    }
}

TEST_F(DecorationsTest, IconsFollowTheProjectedHeadAndHideBehindTheCamera) {
    Records({{}});
    auto a = Add(7);
    Main(facade->set_conditions(7, {3}));
    auto icons = a->conditions;
    Project(*a, 200, 100, 0.5f);
    Frame();
    EXPECT_EQ(icons->alpha, 1.0);
    EXPECT_EQ(static_cast<const draw::has_children_t&>(*icons).priority(), Interface::kDecorationPriority);
    EXPECT_EQ(icons->last_x, 200);
    EXPECT_EQ(icons->last_y, 100);
    ASSERT_NE(icons->bone, nullptr);
    // m[3][0] is the x translation of a row-vector matrix. The offset of 50 is multiplied by the
    // icon's scale and shrinks with it: at scale 0.5 the bone would sit at x = 225.
    EXPECT_FLOAT_EQ(icons->bone->m[3][0], 200.0f + icons->last_scale * 50.0f);
    // The token stays in a local for the rest of the test. The depth cases below thus run with it
    // still held and expect 0 all the same, so hiding takes precedence over fading.
    auto faint = a->make_alpha_token(0.5);
    Frame();
    EXPECT_EQ(icons->alpha, 0.5);
    for (float depth : {1.5f, -0.5f}) {
        Project(*a, 200, 100, depth);
        Frame();
        EXPECT_EQ(icons->alpha, 0.0) << depth;
    }
}

TEST_F(DecorationsTest, TheAngerAuraFlipsItsSymbolAndPassesItsStrengthOn) {
    Records({{}});
    auto a = Add(7);
    Main(facade->change_aura(7, 8, 1.5f, true));
    auto aura = std::dynamic_pointer_cast<Interface::angry_aura_t>(a->auras[8]);
    ASSERT_TRUE(aura && aura->manpu);
    EXPECT_EQ(aura->manpu->ids, (std::vector<int32_t>{1019, 1020}));
    EXPECT_EQ(aura->manpu->size, 1.5f);
    EXPECT_EQ(aura->size, 1.0f);
    EXPECT_EQ(aura->manpu->current_id, 1019);
    Run(0.5, 0.125);
    EXPECT_EQ(aura->manpu->current_id, 1020);
    Run(0.5, 0.125);
    EXPECT_EQ(aura->manpu->current_id, 1019);
    aura->set_strength(2.0f);
    EXPECT_EQ(aura->manpu->size, 2.0f);
    EXPECT_FLOAT_EQ(aura->manpu->image_scale(100.0f), 2.0f / 80.0f * 100.0f / 1.25f);
    std::weak_ptr<Interface::manpu_t> symbol = aura->manpu;
    // The local shared pointer has to go first, or it would keep the aura and its symbol alive
    // after the actor dropped them.
    aura.reset();
    Main(facade->change_aura(7, 8, 1.0f, false));
    EXPECT_TRUE(symbol.expired());
}

TEST_F(DecorationsTest, FooterHpClampsAndNumbersByKind) {
    // The percentage is current / maximum cut to a whole number and held to 0 to 100: 5.5 of 9
    // gives 61, 130 of 120 gives 100. A current below 1 counts as none, so 0.5 of 10 gives 0 and
    // not 5. A maximum of 0 and NaN give 0 too. The number is cut the same way, 5.5 to 5, and
    // capped at the maximum, 130 to 120.
    struct row_t {
        int32_t kind;
        double maximum, current;
        bool low;
        int32_t percent;
        const char* number;  // null: no number
    } rows[] = {
        {7, 0, 0.4, false, 0, "0"},       {7, 120, 130, false, 100, "120"}, {7, 9, 5.5, true, 61, "5"},
        {7, 10, 0.5, false, 0, "0"},      {7, 2.5, 0.9999, false, 0, "0"},  {8, NAN, NAN, false, 0, "0"},
        {12, 50, 25, false, 50, nullptr}, {3, 50, 60, true, 100, nullptr},
    };
    Records({{}});
    int32_t unit = 10;
    for (const row_t& row : rows) {
        auto a = AddKind(++unit, row.kind);
        Main(facade->set_footer_hp(unit, row.current, row.maximum, row.low ? 1 : 0));
        ASSERT_TRUE(a->footer) << row.kind;
        const footer_t& f = *a->footer;
        ASSERT_TRUE(f.hp);
        EXPECT_EQ(f.hp->number.target, row.percent) << row.maximum << " " << row.current;
        EXPECT_EQ(f.hp->number.shown, row.percent);
        EXPECT_EQ(f.hp->low, row.low);
        if (row.number == nullptr) {
            EXPECT_FALSE(f.text);
            continue;
        }
        ASSERT_TRUE(f.text);
        EXPECT_EQ(f.text->text, row.number) << row.maximum << " " << row.current;
        EXPECT_TRUE(f.text->emphasised);
        EXPECT_EQ(f.text->colour, row.low ? Interface::kFooterLowColour : 0xFFFFFFFFu);
    }
}

TEST_F(DecorationsTest, FooterPicturesByKindAndLowState) {
    struct row_t {
        int32_t kind, frame, gauge;
    } rows[] = {{8, 1215, 1225},  {9, 1216, 1226}, {11, 1216, 1226}, {12, 1213, 1223},
                {13, 1212, 1222}, {6, 1214, 1224}, {0, 1214, 1224}};
    for (const row_t& row : rows) {
        const auto normal = Interface::footer_pictures(row.kind, false);
        const auto low = Interface::footer_pictures(row.kind, true);
        EXPECT_EQ(normal.frame, row.frame);
        EXPECT_EQ(normal.gauge, row.gauge);
        // Low pictures lie five above the normal ones in both series. Over these kinds normal
        // frames take 1212 to 1216, low frames 1217 to 1221, gauges 1222 to 1226 and low gauges
        // 1227 to 1231, so the ranges do not overlap.
        EXPECT_EQ(low.frame, row.frame + 5);
        EXPECT_EQ(low.gauge, row.gauge + 5);
    }
}

TEST_F(DecorationsTest, ValueFootersAndTextsReplaceOneAnother) {
    Records({With([](auto& s) { s.id = 1; }), With([](auto& s) {
                 s.id = 2;
                 s.flags = Interface::kNoGauge;
             })});
    battle::BtlTextVisible = 1;
    auto plain = AddKind(7, 12);
    Interface::unit_actor_init_t init;
    init.unit = 8;
    init.record_key = 2;
    init.cell = {4, 4};
    init.marker_kind = 12;
    auto no_gauge = facade->implement->add_actor(&init);
    ASSERT_TRUE(plain && no_gauge);
    Main(facade->set_footer_value(8, counted_string_t::from_cstr("Golem"), 1, 5, 9));
    Main(facade->set_footer_hp(8, 5, 9, 0));
    Frame();
    ASSERT_TRUE(no_gauge->footer && no_gauge->footer->text);
    // The record's kNoGauge wins over both calls: set_footer_value with 5 of 9 and the later
    // set_footer_hp leave hp null and the name as it was.
    EXPECT_FALSE(no_gauge->footer->hp);
    ASSERT_TRUE(no_gauge->footer->text->widget);
    EXPECT_EQ(no_gauge->footer->text->widget->size, 15);
    EXPECT_EQ(no_gauge->footer->text->widget->color, 0xFFFFFFFFu);
    EXPECT_EQ(no_gauge->footer->text->widget->text, "Golem");

    Main(facade->set_footer_value(7, counted_string_t::from_cstr("Slime"), 0, 5, 9));
    Frame();
    ASSERT_TRUE(plain->footer->hp);
    EXPECT_TRUE(Shown(*plain->footer).gauge);
    // A text takes the gauge away until the next HP value.
    Main(facade->set_footer(7, counted_string_t::from_cstr("Slime")));
    Frame();
    EXPECT_FALSE(plain->footer->hp);
    EXPECT_EQ(plain->footer->text->widget->text, "Slime");
    Main(facade->set_footer_hp(7, 3, 9, 0));
    Frame();
    EXPECT_TRUE(Shown(*plain->footer).gauge);
    EXPECT_EQ(plain->footer->text->text, "Slime");  // kind 12 has no number
}

TEST_F(DecorationsTest, AMarkerKindChangeGivesANewFooter) {
    Records({{}});
    battle::BtlTextVisible = 1;
    auto a = AddKind(7, 7);
    Main(facade->set_footer_hp(7, 5, 9, 0));
    Frame();
    // Weak pointers watch the old objects without keeping them alive. The lock() further down
    // yields a temporary that dies with its statement, so it does not prolong the footer either.
    std::weak_ptr<footer_t> old = a->footer;
    std::weak_ptr<widget::image_gauge_t> old_gauge = a->footer->hp->gauge;
    ASSERT_FALSE(old_gauge.expired());
    Main(facade->set_footer_hp(7, 4, 9, 0));
    EXPECT_EQ(a->footer, old.lock());
    // The kind is changed on the actor directly; the next HP value finds a footer of kind 7, drops
    // it with its gauge and makes one of kind 12.
    a->marker_kind = 12;
    Main(facade->set_footer_hp(7, 4, 9, 0));
    EXPECT_TRUE(old.expired());
    EXPECT_TRUE(old_gauge.expired());
    EXPECT_EQ(a->footer->kind, 12);
}

// What each kind shows with the input released and held, and kind 2 with the detection bit.
TEST_F(DecorationsTest, FooterPartsShowByKindInputAndDetection) {
    struct row_t {
        int32_t kind;
        bool held, detect;
        shown_t shown;
    } rows[] = {
        {7, false, false, {true, false}},  {7, true, false, {true, true}},
        {12, false, false, {true, false}}, {12, true, false, {true, true}},
        {3, false, false, {false, false}}, {3, true, false, {true, true}},
        {2, true, false, {false, false}},  {2, true, true, {true, true}},
        {2, false, true, {false, false}},
    };
    Records({{}});
    int32_t unit = 10;
    for (const row_t& row : rows) {
        auto a = AddKind(++unit, row.kind);
        // set_footer takes the gauge away and the second HP value brings it back, so both parts
        // exist as data and only the kind, the request and the detection bit decide what shows.
        Main(facade->set_footer_hp(unit, 5, 9, 0));
        Main(facade->set_footer(unit, counted_string_t::from_cstr("x")));
        Main(facade->set_footer_hp(unit, 5, 9, 0));
        // Kind 2 needs bit 0x20 together with the request; either alone shows nothing.
        facade->implement->markers.detection = row.detect ? 0x20 : 0;
        auto request = std::make_shared<int>(0);
        if (row.held) footer_t::request_show(request);
        Frame();
        const shown_t shown = Shown(*a->footer);
        EXPECT_EQ(shown.gauge, row.shown.gauge) << row.kind << " " << row.held << " " << row.detect;
        EXPECT_EQ(shown.text, row.shown.text) << row.kind << " " << row.held << " " << row.detect;
        // The request ends with its holder.
        request.reset();
        Frame();
        EXPECT_FALSE(Shown(*a->footer).text) << row.kind;
        a->footer.reset();
    }
}

TEST_F(DecorationsTest, GaugeSuppressorsHideKinds12And13UntilTheLastOneDies) {
    Records({{}});
    auto k12 = AddKind(7, 12);
    auto k7 = AddKind(8, 7);
    for (int32_t unit : {7, 8}) Main(facade->set_footer_hp(unit, 5, 9, 0));
    Frame();
    ASSERT_TRUE(Shown(*k12->footer).gauge && Shown(*k7->footer).gauge);
    auto first = std::make_shared<int>(0), second = std::make_shared<int>(0);
    Sub(facade->make_suppress_footer_gauges_command(first));
    Sub(facade->make_suppress_footer_gauges_command(second));
    Sub(facade->make_suppress_footer_gauges_command(std::shared_ptr<int>()));  // a dead holder: nothing
    Frame();
    EXPECT_FALSE(Shown(*k12->footer).gauge);
    EXPECT_TRUE(Shown(*k7->footer).gauge);
    // Releasing one of two holders changes nothing, whichever was added later; the gauge returns
    // once both are gone.
    second.reset();
    Frame();
    EXPECT_FALSE(Shown(*k12->footer).gauge);
    first.reset();
    Frame();
    EXPECT_TRUE(Shown(*k12->footer).gauge);
}

TEST_F(DecorationsTest, TheGaugeRollsTowardANewValue) {
    Records({{}});
    auto a = AddKind(7, 7);
    // The first value, 90 percent, is set while no roll service is installed, so the roll below
    // starts from a settled 90.
    Main(facade->set_footer_hp(7, 9, 10, 0));
    Frame();
    // A stand-in roll-up: ten points a frame.
    std::vector<double> steps;
    // Moves at most 10 points and lands on the target when it is that near, so 90 to 60 reads 80,
    // 70, 60 and the fourth frame shows that it stops there. It captures steps by reference, and
    // so must be replaced before the test body ends.
    Interface::footer_roll_service() = [&steps](Interface::rolling_number_t& n, double step) {
        steps.push_back(step);
        const double d = n.target - n.shown;
        n.shown += std::fabs(d) <= 10.0 ? d : std::copysign(10.0, d);
        n.rolling = n.shown != n.target;
    };
    Main(facade->set_footer_hp(7, 6, 10, 0));
    const auto gauge = a->footer->hp->gauge;
    std::vector<double> values;
    for (int i = 0; i < 4; ++i) {
        Frame(0.02);
        values.push_back(gauge->value);
    }
    EXPECT_EQ(values, (std::vector<double>{80, 70, 60, 60}));
    EXPECT_EQ(steps.front(), 0.02);
    // The panels' roll-up as the program installs it: fast while far, then onto the target.
    Interface::install_footer_roll();
    Main(facade->set_footer_hp(7, 10, 10, 0));
    values.clear();
    for (int i = 0; i < 40 && values.size() < 2; ++i) {
        Frame(0.05);
        if (values.empty() || values.back() != gauge->value) values.push_back(gauge->value);
    }
    // The first frame moves by trunc(40^0.75 * 0.05 * 15): 40^0.75 is about 15.9 and the product
    // about 11.9, so the gauge goes from 60 to 71. The loop's cap of 40 frames ends it even if the
    // value never changes.
    EXPECT_EQ(values.front(), 60 + std::trunc(std::pow(40.0, 0.75) * 0.05 * 15.0));
    Run(2.0);
    Frame();
    EXPECT_EQ(gauge->value, 100);
    EXPECT_FALSE(a->footer->hp->number.rolling);
    // Without a roll-up the value jumps.
    Interface::footer_roll_service() = nullptr;
    Main(facade->set_footer_hp(7, 1, 10, 0));
    Frame();
    EXPECT_EQ(gauge->value, 10);
}

TEST_F(DecorationsTest, TheHungerLookHoldsOnePassiveAnimation) {
    Records({{}});
    auto a = Add(7);
    auto kept = std::make_shared<int>(0);
    a->anime_keep.push_back(kept);
    Interface::set_hungry(*a, true);
    EXPECT_EQ(FigurePassive(*a->figure), "HUNGRY");
    EXPECT_TRUE(a->anime_keep.empty());
    // A second call with true must leave the same handle in place, so the passive animation is not
    // replaced while the hunger lasts.
    const void* handle = a->hunger.get();
    Interface::set_hungry(*a, true);
    EXPECT_EQ(a->hunger.get(), handle);
    Interface::set_hungry(*a, false);
    EXPECT_FALSE(a->hunger);
    EXPECT_EQ(FigurePassive(*a->figure), "");
}

TEST_F(DecorationsTest, TheTpShareBelowTheConfiguredOneSwitchesTheHungerLookOn) {
    Records({{}});
    WriteData("btConfig", data_testing::ConfigDoc({{25, 0.25}}));
    // Drops the settings read earlier so that the file just written is used; the reset at the end
    // does the same for later tests.
    btConfig.reset();
    auto a = Add(7);
    // 1/5 is below a quarter, 1/2 is not; a maximum of 0 divides to infinity (not hungry).
    const std::array<std::tuple<int32_t, int32_t, bool>, 4> cases{
        {{20, 100, true}, {50, 100, false}, {1, 5, true}, {3, 0, false}}};
    for (const auto& [tp, tp_max, hungry] : cases) {
        // One actor takes all four cases, so the look goes on, off, on and off again and each call
        // has to undo the one before. The share must be a floating-point quotient, because 3 / 0
        // in integers is undefined.
        Main(facade->set_tp(tp, tp_max, 7));
        EXPECT_EQ(a->hunger != nullptr, hungry) << tp << "/" << tp_max;
    }
    btConfig.reset();
}

}  // namespace decorations_test
}  // namespace quenlow::battle_testing
