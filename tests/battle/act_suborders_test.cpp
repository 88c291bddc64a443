// The sub-orders of an action: which commands each pushes, in which order, at which
// moment of a fixed timing record, and what they hand over; over the engine's driver
// on a virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/act/emission.h"
#include "battle/act/suborder_emission.h"
#include "battle/base/catalogue_records.h"
#include "battle/base/emission_service.h"
#include "battle/base/gauge_records.h"
#include "battle/base/item_action_records.h"
#include "battle/base/sight_records.h"
#include "battle/base/suborder_records.h"
#include "battle/base/turn_records.h"
#include "battle/unit/unit.h"
#include "tests/battle/logic_fixture.h"
#include "tests/battle/present_fixture.h"

namespace quenlow {
namespace act_suborders_test {

namespace act = battle::act;
using battle_testing::kFrame;
using battle_testing::PresentFacade;
using battle_testing::StartOf;
using Strings = std::vector<std::string>;
using Make = std::function<std::unique_ptr<act::suborder_t>()>;

// Moments 1..7: 0.1, 0 (2), the hit at 0.5, its end at 0.7, 0.6, the motion's end at
// 1.0 and its end mark at 1.2.
const act::timing_t kTiming{0.1, 0.0, 0.5, 0.7, 0.6, 1.0, 1.2};

// Builds a sub-order of the named type, lets the callback fill its fields and returns it as the
// base pointer. T must be spelled out at each call, because it cannot be deduced from a lambda
// passed as a std::function.
template <class T>
std::unique_ptr<act::suborder_t> So(std::function<void(T&)> fill) {
    // Held as the concrete type while it is filled, so the callback reaches the fields of T; the
    // return then converts the pointer to the base and hands over ownership.
    auto so = std::make_unique<T>();
    fill(*so);
    return so;
}

// Plays sub-orders of one action on a timeline that starts at time 0.
class Timeline {
public:
    // Both timelines point at the one facade and hang on the same empty root command, so
    // everything emitted lands in a single log. The emitters are installed here, before the first
    // Emit, which means the installation runs again for each Timeline a test makes.
    explicit Timeline(const act::timing_t& timing = kTiming) : timing_(timing) {
        act::install_act_emitters();
        lines.main_timeline.facade = lines.second_timeline.facade = &facade;
        lines.main_timeline.base = lines.second_timeline.base = facade.main->push(facade.cmd(""));
    }
    // Takes the sub-order by mutable reference, because emission may move tokens out of it; a test
    // can look at what is left in the record afterwards.
    void Emit(act::suborder_t& so) { act::emit_suborder(so, facade, lines, timing_); }
    // Emits the whole list before the clock moves, then runs to the end and returns a copy of the
    // log. The list is owned by this call, so the sub-orders stay alive through the run.
    Strings Play(std::vector<std::unique_ptr<act::suborder_t>> list) {
        for (auto& so : list) Emit(*so);
        facade.RunAll();
        return facade.log;
    }

    // Declared before the timelines, which keep its address: members are destroyed in reverse
    // order, so the facade outlives them. For the same reason a copied Timeline would still point
    // at the facade of its source.
    PresentFacade facade;
    act::action_timelines lines;

private:
    act::timing_t timing_;
};

// One row of a table: a label for failure traces, a factory for the sub-order, and the log it must
// give. An expected line is the start time in seconds followed by the command and its arguments;
// an empty list means that nothing is logged.
struct Case {
    const char* name;
    Make make;
    Strings expected;
};

// Each row gets a Timeline of its own, so no row sees the log or the nodes of another and rows can
// be added or reordered freely. The row's name is put in the trace because the comparison sits in
// this shared loop.
void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<act::suborder_t>> list;
        list.push_back(c.make());
        EXPECT_EQ(Timeline().Play(std::move(list)), c.expected);
    }
}

// An owner that lives as long as the program. Weak tokens made from it stay valid after the lambda
// that filled them has returned, so an entry using it counts as present.
const std::shared_ptr<int> kLive = std::make_shared<int>(0);

// Most rows set few fields and leave the rest at their defaults, so a changed default in a record
// can also break them. The times read back to kTiming: 0.5 is moment 3, 0.7 moment 4, 0.6 moment
// 5, 1 moment 6 and 1.2 moment 7.
TEST(ActorSuborderTest, EachPushesItsCommandsAtItsMoment) {
    const std::vector<Case> cases = {
        {"shows skip expired owners",
         [] {
             // The empty weak pointer stands for an owner that is already gone: actor 2 must be
             // missing from the log, while 1 and 3 on either side of it are still shown.
             return So<act::show_hide_so>([](auto& s) {
                 s.entries = {{1, kLive}, {2, std::weak_ptr<int>()}, {3, kLive}};
             });
         },
         {"0.5 show 1 at_once fade1", "0.5 show 3 at_once fade1"}},
        {"hides at their timing",
         [] {
             return So<act::hides_so>([](auto& s) {
                 // The recorded timing picks the moment by its number: 5 gives 0.6 instead of the
                 // hit at 0.5. The mode of -1 comes back in the log as fade-1.
                 s.timing = 5;
                 s.entries = {{4, kLive}};
                 s.chained = 1;
                 s.mode = -1;
             });
         },
         {"0.6 hide 4 at_once fade-1"}},
        {"shows of held owners",
         [] { return So<act::shows_so>([](auto& s) {
                  // Nothing outside the entry owns this object, unlike kLive, so the show must not
                  // depend on an owner kept elsewhere.
                  s.entries = {{5, std::make_shared<int32_t>(0)}};
              }); },
         {"0.5 show 5 at_once next fade-2"}},
        {"scope",
         [] { return So<act::scope_so>([](auto& s) { s.range = 9, s.scope_flag = true; }); },
         {"0.7 scope 9 flag"}},
        {"early markers",
         [] { return So<act::marker_so>([](auto& s) {
                  // The partial flag moves the markers from moment 4 to the hit: 0.5 here, against
                  // 0.7 in the next row, which leaves it unset.
                  s.ids = {1, 2}, s.partial = true;
              }); },
         {"0.5 set_markers 1 2"}},
        {"markers", [] { return So<act::marker_so>([](auto& s) { s.ids = {3}; }); }, {"0.7 set_markers 3"}},
        {"blind markers", [] { return So<act::marker_blind_so>([](auto&) {}); }, {"0.7 blind on"}},
        {"a hug begins",
         [] { return So<act::begin_hug_so>([](auto& s) { s.unit = 1, s.partner = 2; }); },
         {"0.5 begin_hug 1 2"}},
        {"a carried actor is set down, turned, then let go",
         [] { return So<act::end_hug_so>([](auto& s) { s.unit_id = 6, s.x = 2, s.y = 3, s.dir = 4; }); },
         {"0.5 place 6 (2,3)", "0.5 set_direction 6 4", "0.5 end_hug 6"}},
        {"a late erase",
         [] { return So<act::erase_actor_t>([](auto& s) { s.unit = 7, s.late = true; }); },
         {"0.7 erase 7"}},
        {"erases with their effect, each behind its own",
         [] {
             // Unit 7 and the extra actor 8 are both erased. Both effects come first in the log
             // and both erases after them, so an effect is started while its actor still exists.
             return So<act::erase_actors_t>([](auto& s) { s.unit_id = 7, s.ids = {8}, s.erase_effect = 3; });
         },
         {"0.5 erase_effect 7 3", "0.5 erase_effect 8 3", "0.5 erase 7", "0.5 erase 8"}},
        {"a kept hide",
         [] { return So<act::hide_actor_t>([](auto& s) { s.unit_id = 9; }); },
         {"0.5 keep_with_actor 9", "0.5 hide 9 at_once fade-1"}},
        {"a modified actor with a footer text",
         [] {
             return So<act::modify_actor_s>([](auto& s) {
                 // With a text present the footer shows that text and no HP command is pushed; the
                 // next row leaves the text out and gets the HP instead, with the low flag as the
                 // last number.
                 s.unit_id = 5, s.race_id = 77, s.scale = 1.5f, s.ally_form = true, s.marker = 3;
                 s.value.text = std::make_shared<const std::string>("name");
             });
         },
         {"0.5 modify 5 77 1.5 flag m3", "0.5 footer 5 name"}},
        {"a modified actor with its HP",
         [] {
             return So<act::modify_actor_s>([](auto& s) {
                 s.unit_id = 5, s.race_id = 77, s.value.hp = 3, s.value.max_hp = 9, s.value.low = true;
             });
         },
         {"0.5 modify 5 77 1 m0", "0.5 set_footer_hp 5 3 9 1"}},
        {"markers reset with a word",
         [] { return So<act::reset_marker_t>([](auto& s) { s.mask = 4, s.ids = {1}; }); },
         {"0.5 marker_value 4", "0.5 reset_markers 1"}},
        {"markers updated without a word",
         [] { return So<act::update_marker_t>([](auto& s) { s.flag = false, s.mask = 4; }); },
         {"0.5 update_markers"}},
        {"the radar touched just before moment 5",
         [] { return So<act::touch_ladar_so>([](auto& s) {
                  // The log carries 2 for the two recorded cells, not the cells themselves.
                  s.cells = {3, 4};
              }); },
         {"0.6 radar 2"}},
        {"the first revealed trap sounds",
         [] { return So<act::ignite_actor_t>([](auto& s) { s.object_id = 3, s.shown = s.first = true; }); },
         {"0.5 visible 3 on", "0.6 play_se sb050 1"}},
        {"a later one does not",
         [] { return So<act::ignite_actor_t>([](auto& s) { s.object_id = 3, s.shown = true; }); },
         {"0.5 visible 3 on"}},
        {"a dash with the camera, recorded without a mover",
         [] {
             return So<act::dash_actor_t>([](auto& s) {
                 // No mover is set, so the commands must fall back on unit_id 4. The flag brings
                 // in the two camera commands, which come before the actor is turned and placed.
                 s.unit_id = 4, s.dir = 2, s.cell = {5, 6}, s.flag = 1;
             });
         },
         {"1 end_regard", "1 look_at3 4 (5,6)", "1 set_direction 4 2", "1 place 4 (5,6)"}},
        {"a move",
         [] {
             return So<act::move_actor_t>(
                 [](auto& s) { s.unit = s.mover = 4, s.direction = 1, s.cell_x = 2; });
         },
         {"1 set_direction 4 1", "1 place 4 (2,0)"}},
        {"condition icons",
         [] { return So<act::actor_condition_so>([](auto& s) { s.unit_id = 2, s.ids = {7}; }); },
         {"0.7 conditions 2 1/0"}},
        {"mid icons",
         [] { return So<act::actor_condition_so>([](auto& s) { s.unit_id = 2, s.late = true; }); },
         {"1 conditions 2 0/0"}},
        {"last icons",
         [] { return So<act::actor_condition_so>([](auto& s) { s.unit_id = 2, s.second = true; }); },
         {"1.2 conditions 2 0/0"}},
        {"an aura",
         [] {
             return So<act::change_aura_so>(
                 [](auto& s) { s.unit_id = 3, s.kind = 5, s.scale = 1.5f, s.on = true; });
         },
         {"0.7 aura 3 5 1.5 on"}},
        {"a companion's panel",
         [] {
             return So<act::add_valet_cockpit_so>(
                 [](auto& s) { s.unit = 8, s.race = 600, s.level = 3, s.hp = 20, s.max_hp = 30; });
         },
         {"0.7 cockpit 8 600 3 20/30"}},
        {"a marker hidden before the hit",
         [] {
             return So<act::hide_marker_t>(
                 [](auto& s) { s.object_id = 3, s.token = std::make_shared<int32_t>(0); });
         },
         {"0.4 hide_marker 3"}},
        {"a marker whose owner is gone",
         [] { return So<act::hide_marker_t>([](auto& s) { s.object_id = 3; }); },
         {}},
        {"a vanishing without animation",
         [] { return So<act::dead_to_hide_like_so>([](auto& s) { s.unit = 5, s.animate = false; }); },
         {"1.2 dead 5 false"}},
        {"a vanishing with the dead flag",
         [] { return So<act::dead_to_hide_like_so>([](auto& s) { s.unit = 5, s.dead_flag = true; }); },
         {"1.2 dead 5 true"}},
        {"a vanishing with its animation",
         [] { return So<act::dead_to_hide_like_so>([](auto& s) { s.unit = 5; }); },
         {"1.2 play_anime 5 5", "1.2 dead 5 false", "1.2 keep_with_actor 5"}},
    };
    ExpectCases(cases);
}

// Covers two kinds of ownership: a weak token that emission takes out of the record, and a held
// object that must stay alive until its moment and no longer.
TEST(ActorSuborderTest, EmissionHandsOwnersOverAndReleasesHeldObjectsAtTheirMoment) {
    Timeline line;
    auto object = std::make_shared<int>(1);
    std::weak_ptr<int> watched = object;
    act::discard_object_t release;
    release.variant = 4;
    // Moved, not copied, so that the test keeps no strong reference. With a copy left here the
    // weak observer would not expire and the last check would fail.
    release.token = std::move(object);
    act::show_hide_so show;
    show.entries = {{1, kLive}};
    line.Emit(release);
    line.Emit(show);
    EXPECT_TRUE(show.entries[0].token.expired());  // handed to the request
    EXPECT_FALSE(line.facade.shown_owners.at(0).expired());
    // Stops the clock between the hit at 0.5 and moment 4 at 0.7. The object must still exist here
    // and be gone after the full run, which brackets its release.
    line.facade.RunAll(0.65);
    EXPECT_FALSE(watched.expired());
    line.facade.RunAll();
    EXPECT_TRUE(watched.expired());
}

// The word has to be in place before the markers that use it are set, although both belong to the
// hit. The node count and the log order are checked separately, since the printed times cannot
// tell the two steps apart.
TEST(ActorSuborderTest, TheMarkerWordIsSetOnAStepOfItsOwnBeforeTheHit) {
    for (const double hit : {0.5, 0.0}) {
        SCOPED_TRACE(hit);
        act::timing_t timing = kTiming;
        // Only the hit moves; the other moments keep their kTiming values, even when the hit is at
        // 0 and so comes before moment 1.
        timing.point3 = hit;
        Timeline line(timing);
        act::update_detect_so detect;
        detect.mask = 1;
        act::marker_so markers;
        markers.ids = {4};
        markers.partial = true;
        line.Emit(detect);
        line.Emit(markers);
        // A positive hit gets a node one representable step before it; a hit at 0
        // shares the node of time 0.
        const auto& nodes = line.lines.main_timeline.nodes;
        EXPECT_EQ(nodes.size(), hit > 0.0 ? 2u : 1u);
        // For a hit at 0.5 this is the largest double below 0.5. For a hit at 0 nextafter returns
        // 0 itself, so the lookup finds the shared node.
        EXPECT_EQ(nodes.count(std::nextafter(hit, 0.0)), 1u);
        line.facade.RunAll();
        const std::string at = battle_testing::Num(hit) + " ";
        // Both lines print the same time, as the single representable step is lost in the
        // formatting; what counts is that marker_value comes first.
        EXPECT_EQ(line.facade.log, (Strings{at + "marker_value 1", at + "set_markers 4"}));
    }
}

TEST(ActorSuborderTest, MomentsBeforeTheStartOfTheTimelineAreClamped) {
    act::timing_t timing = kTiming;
    // A hit at -0.3 also puts the marker's hiding at -0.3 - 0.1 = -0.4. Both must start at 0, and
    // the order of emission is kept.
    timing.point3 = -0.3;
    std::vector<std::unique_ptr<act::suborder_t>> list;
    list.push_back(So<act::begin_hug_so>([](auto& s) { s.unit = 1, s.partner = 2; }));
    list.push_back(
        So<act::hide_marker_t>([](auto& s) { s.object_id = 3, s.token = std::make_shared<int32_t>(0); }));
    EXPECT_EQ(Timeline(timing).Play(std::move(list)), (Strings{"0 begin_hug 1 2", "0 hide_marker 3"}));
}

TEST(ActorSuborderTest, DroppedItemsRiseBehindTheirPredecessorAndFallOnceHeldIsReleased) {
    Timeline line;
    // A command that runs until 1.0 and serves as the predecessor of item 11.
    const auto before = line.facade.main->push(line.facade.wait("running", 1.0, {}));
    act::drop_items_t drop;
    drop.held = std::make_shared<int>(0);
    // Item 11 waits for its predecessor and starts at 1.0. Item 12 has none and takes the release
    // of the held object at 0.7. Both times are compared within one frame, because the clock
    // advances in steps.
    drop.items = {{11, before}, {12, {}}};
    line.Emit(drop);
    line.facade.RunAll();
    const Strings& log = line.facade.log;
    EXPECT_NEAR(StartOf(log, "height 12 1.5"), 0.7, kFrame);  // fell back to the release
    EXPECT_NEAR(StartOf(log, "subside 12 1"), 0.7, kFrame);
    EXPECT_NEAR(StartOf(log, "height 11 1.5"), 1.0, kFrame);
    EXPECT_NEAR(StartOf(log, "subside 11 1"), 1.0, kFrame);
    // Emission must take the held object out of the record; a reference left here would keep it
    // alive past its release.
    EXPECT_TRUE(drop.held == nullptr);
}

// Items knocked out or dropped: at the hit each shows at the unit's centre once its
// token goes, flies to its cell, and a broken one is erased where it lands; a stack
// that lost pieces logs its line.
TEST(ActorSuborderTest, ScatteredItemsFlyFromTheUnitsCentreToTheirCells) {
    Timeline line;
    act::scatter_items_so scatter;
    scatter.centre_x = 2.5f;
    scatter.centre_y = 3.5f;
    // An entry gives the item, the token that hides it, its target cell, a number for what became
    // of it, and a log text. Here that number is 0: the item flies to (4,3) and is neither erased
    // nor logged.
    scatter.entries.push_back({21, std::make_shared<int32_t>(0), {}, 4, 3, 0, ""});
    // A weak observer taken before emission, so that the test does not itself keep the item
    // hidden.
    const std::weak_ptr<int32_t> watched = scatter.entries[0].token;
    // No token, so this item has nothing to wait for and flies ahead of 21, although it was
    // recorded after it. The 1 before the text makes it the broken one, erased after its flight.
    scatter.entries.push_back({22, nullptr, {}, 1, 3, 1, ""});
    // The 2 marks the stack that lost pieces: its line is logged and the item itself is not
    // erased.
    scatter.entries.push_back({23, nullptr, {}, 2, 5, 2, "Two of the stones broke."});
    line.Emit(scatter);
    line.facade.RunAll();
    // The fake's commands end at once; the hidden item flies once its token went.
    EXPECT_EQ(line.facade.log,
              (Strings{"0.5 place_at 21 2.5,3.5 0", "0.5 place_at 22 2.5,3.5 0", "0.5 place_at 23 2.5,3.5 0",
                       "0.5 fly 22 (1,3) 0.25", "0.5 fly 23 (2,5) 0.25", "0.5 fly 21 (4,3) 0.25",
                       "0.5 erase 22", "0.5 log 0 Two of the stones broke."}));
    EXPECT_TRUE(watched.expired()) << "the token that hid the item is let go";
}

// ---- effects, sounds, log lines and gauges ----

TEST(EffectSuborderTest, EachPushesItsCommandsAtItsMoment) {
    // Marks a cost that was not paid. A real value, 0 included, is shown, so the mark has to lie
    // outside the range of real values.
    constexpr int32_t kUnchanged = std::numeric_limits<int32_t>::min();
    // The three shakes start at their moment minus y times lead, held at 0 or above: 0.5 - 0.4 *
    // 1.0 = 0.1 for the first, 0.7 - 0.4 * 0.5 = 0.5 for the late one, and 0.5 - 0.4 * 2.0 = -0.3,
    // raised to 0, for the last.
    const std::vector<Case> cases = {
        {"a shake that ends on the hit",
         [] { return So<act::shake_so>([](auto& s) { s.x = 0.5, s.y = 0.4, s.lead = 1.0; }); },
         {"0.1 shake 0.5 0.4"}},
        {"a late shake centred",
         [] { return So<act::shake_so>([](auto& s) { s.x = 1, s.y = 0.4, s.lead = 0.5, s.late = true; }); },
         {"0.5 shake 1 0.4"}},
        {"a shake leading the start",
         [] { return So<act::shake_so>([](auto& s) { s.x = 1, s.y = 0.4, s.lead = 2.0; }); },
         {"0 shake 1 0.4"}},
        {"a late effect",
         [] {
             return So<act::singly_so>([](auto& s) {
                 // The flag moves the effect to the end mark and the value is added as a delay:
                 // 1.2 + 0.2 = 1.4.
                 s.effect = 12, s.second_unit_id = 2, s.area = {{1, 1}, {2, 2}}, s.value = 0.2, s.flag = 1;
             });
         },
         {"1.4 play_singly 12 2 [1,1,2,2]"}},
        {"an effect with a negative delay",
         [] {
             // A negative delay does not pull the effect forward: it stays at the hit, 0.5, rather
             // than going to 0.2.
             return So<act::singly_so>([](auto& s) { s.effect = 12, s.second_unit_id = 2, s.value = -0.3; });
         },
         {"0.5 play_singly 12 2 [0,0,0,0]"}},
        {"a flash",
         [] { return So<act::flash_unit_so>([](auto& s) { s.second_unit_id = 4; }); },
         {"0.5 play_singly 25 4 [0,0,0,0]"}},
        {"an effect aimed at its own area",
         [] {
             return So<act::effect_so>([](auto& s) { s.effect = 5, s.dir = 2, s.area = {{1, 1}, {3, 3}}; });
         },
         {"0.5 play_effect 5 d2 aims 1.5,1.5 hits 1.5,1.5"}},
        {"a late sound",
         [] { return So<act::sound_so>([](auto& s) { s.name = "sc165", s.volume = 0.75, s.flag = true; }); },
         {"0.7 play_se2 sc165 0.75"}},
        {"a footer",
         [] { return So<act::footer_so>([](auto& s) { s.unit = 3, s.text = "x3"; }); },
         {"1.2 footer 3 x3"}},
        {"a line at the start",
         [] { return So<act::show_log_t>([](auto& s) { s.text = "a", s.logic_serial = 7; }); },
         {"0 log 7 a"}},
        {"a line a frame after the end mark",
         [] {
             return So<act::show_log_t>(
                 [](auto& s) { s.text = "b", s.timing = 8, s.skip = std::make_shared<bool>(); });
         },
         {"1.23333 log 0 b skip?"}},
        {"the player's HP",
         [] {
             return So<act::show_hp_t>([](auto& s) {
                 // The unit flags choose the gauge: 1 adds the player's own, 2 in the next row a
                 // companion's, and 0x100 further down neither. The footer is updated in all
                 // three.
                 s.unit_id = 1, s.unit_flags = 1, s.raw_hp = 20, s.max_hp = 30, s.low = true;
             });
         },
         {"1.2 set_pc_hp 20 30", "1.2 set_footer_hp 1 20 30 1"}},
        {"a companion's HP at once",
         [] {
             return So<act::show_hp_t>([](auto& s) {
                 // The immediate flag moves both commands from the end mark at 1.2 to time 0.
                 s.unit_id = 2, s.unit_flags = 2, s.raw_hp = 5, s.max_hp = 9, s.immediate = true;
             });
         },
         {"0 set_valet_hp 2 5 9", "0 set_footer_hp 2 5 9 0"}},
        {"an enemy's HP",
         [] {
             return So<act::show_hp_t>(
                 [](auto& s) { s.unit_id = 3, s.unit_flags = 0x100, s.raw_hp = 5, s.max_hp = 9; });
         },
         {"1.2 set_footer_hp 3 5 9 0"}},
        {"DP", [] { return So<act::show_dp_t>([](auto& s) { s.dp = 5; }); }, {"1.2 set_dp 5"}},
        {"only MP paid",
         [] {
             return So<act::show_consumed_t>(
                 [](auto& s) { s.mp = 3, s.max_mp = 10, s.tp = s.dp = kUnchanged; });
         },
         {"0.1 set_mp 3 10"}},
        {"every cost and a speech",
         [] {
             return So<act::show_consumed_t>([](auto& s) {
                 s.unit_id = 1, s.hp = 8, s.max_hp = 9, s.mp = 3, s.max_mp = 10, s.tp = 50, s.max_tp = 100,
                 s.dp = 2;
                 // The costs are shown at moment 1, but the speech waits until after the end mark,
                 // at 1.25.
                 s.events = {{400, 0, 7}};
             });
         },
         {"0.1 set_pc_hp 8 9", "0.1 set_mp 3 10", "0.1 set_tp 50 100 1", "0.1 set_dp 2", "1.25 speak 1"}},
        {"the alert", [] { return So<act::show_alert_so>([](auto& s) { s.on = true; }); }, {"0.5 alert on"}},
        {"the loss", [] { return So<act::show_loss_so>([](auto&) {}); }, {"0.5 loss on"}},
        {"the darkness lifted", [] { return So<act::show_dark_so>([](auto&) {}); }, {"0.5 show_dark 0"}},
        {"the player's level-up",
         [] {
             return So<act::show_levelup_t>([](auto& s) {
                 // A code of 1 adds the level_up command for the player, between the gauge and the
                 // footer. The companion's row with -1 gets no such command, and neither does the
                 // enemy's, although its code is 1.
                 s.flags = 1, s.unit_id = 1, s.level = 4, s.raw_hp = 20, s.max_hp = 30, s.code = 1,
                 s.first = 1;
             });
         },
         {"1.2 pc_level 4", "1.2 set_pc_hp 20 30", "1.2 level_up 1 flag", "1.2 set_footer_hp 1 20 30 0"}},
        {"a companion's level down",
         [] {
             return So<act::show_levelup_t>([](auto& s) {
                 s.flags = 2, s.unit_id = 2, s.level = 2, s.raw_hp = 5, s.max_hp = 9, s.code = -1;
             });
         },
         {"1.2 valet_level 2 2", "1.2 set_valet_hp 2 5 9", "1.2 set_footer_hp 2 5 9 0"}},
        {"an enemy's level-up",
         [] {
             return So<act::show_levelup_t>(
                 [](auto& s) { s.unit_id = 3, s.raw_hp = 5, s.max_hp = 9, s.code = 1; });
         },
         {"1.2 set_footer_hp 3 5 9 0"}},
        {"a companion's turn", [] { return So<act::show_valet_turn_t>([](auto&) {}); }, {}},
    };
    ExpectCases(cases);
}

TEST(EffectSuborderTest, StoppedTimeKeepsThePresentationsHandle) {
    // The smallest system that can be instantiated: the overrides give fixed answers, and the test
    // uses only the floor event.
    struct System : battle::system_t {
        bool can_place_rect(const stratum::both_edge_t&, const info::unitinf_t*) override { return true; }
        std::shared_ptr<battle::actors::actor_t> find_actor(int32_t) override { return nullptr; }
        int32_t living_chain_count(int32_t) override { return 0; }
    };
    // Runs once with a stopped-time record and once without. The command must start at moment 6
    // both times; in the second run there is no record to store the handle in, and emission has to
    // cope with the null pointer.
    for (const bool stopped : {true, false}) {
        // Declared before the Timeline, so it is destroyed after it; the sub-order keeps only its
        // address.
        System system;
        if (stopped) system.floor_event.stw = std::make_unique<battle::stopped_time_t>();
        Timeline line;
        act::the_world_so world;
        world.system = &system;
        line.Emit(world);
        line.facade.RunAll();
        EXPECT_NEAR(StartOf(line.facade.log, "the_world"), 1.0, kFrame);
        if (stopped) {
            // The handle kept in the floor event must be the very one the facade gave out.
            EXPECT_EQ(system.floor_event.stw->handle, line.facade.world_token);
        }
    }
}

// ---- new actors ----

class AddActorTest : public battle_testing::LogicTest {
protected:
    // Puts a real enemy at (8,8) and replaces the global service that creates actors with one that
    // notes the unit's pose when called, or throws if the test asks for it.
    void SetUp() override {
        LogicTest::SetUp();
        WriteUnits();
        unit = Enemy({8, 8});
        battle::act::emission_services().push_unit_actor = [this](const Interface::interface_t& f,
                                                                  const Interface::node_ptr& node,
                                                                  battle::unit::unit_t& u) {
            // Thrown before anything is noted or pushed, so a failed creation leaves no "create"
            // in the log.
            if (fail) throw std::runtime_error("no actor");
            // Read during the call, because the unit carries the recorded pose only while its
            // actor is being built; afterwards it is back at its own.
            created_at = u.area();
            created_dir = u.dir();
            node->push(static_cast<const PresentFacade&>(f).cmd("create", {u.id}));
        };
    }
    void TearDown() override {
        // The service is global and its callback captures this fixture, so it has to be cleared
        // before the fixture is destroyed.
        battle::act::emission_services().push_unit_actor = nullptr;
        LogicTest::TearDown();
    }
    // The recorded cell (3,4) and direction 6 differ on purpose from the unit's own (8,8) and 2,
    // so a test can tell which pose was used.
    std::unique_ptr<act::add_actor_t> Entrance(int32_t entrance) {
        auto so = std::make_unique<act::add_actor_t>();
        so->unit = unit;
        so->cell_x = 3, so->cell_y = 4, so->direction = 6;
        so->unit_id = 50, so->hp = 7, so->max_hp = 9, so->entrance = entrance;
        // A second reference to the fixture's object; the use count later shows whether emission
        // and the run have let go of it.
        so->held = {held};
        return so;
    }
    Strings Play(std::unique_ptr<act::suborder_t> so) {
        std::vector<std::unique_ptr<act::suborder_t>> list;
        list.push_back(std::move(so));
        return Timeline().Play(std::move(list));
    }

    std::shared_ptr<battle::unit::enemy_unit_t> unit;
    std::shared_ptr<int> held = std::make_shared<int>(0);
    stratum::both_edge_t created_at{};
    int32_t created_dir = -1;
    bool fail = false;
};

TEST_F(AddActorTest, EachEntranceBuildsTheActorAtTheRecordedPose) {
    // The entrances differ in when the actor is built and what surrounds it: 1 builds it high up
    // and lowers it, 2 plays an effect first and builds at moment 4, 4 builds it hidden, and 5
    // plays its entry animation.
    const std::vector<std::pair<int32_t, Strings>> cases = {
        {1,
         {"0.5 create", "0.5 height 50 10", "0.5 set_footer_hp 50 7 9 0", "0.5 discard_all 1",
          "0.5 conditions 50 0/0", "0.5 subside 50 1", "0.5 play_singly 41 50 [3,4,4,5]"}},
        {2,
         {"0.5 play_singly 35 50 [3,4,4,5]", "0.5 discard_all 1", "0.7 create", "0.7 set_footer_hp 50 7 9 0",
          "0.7 conditions 50 0/0"}},
        {4,
         {"0.5 discard_all 1", "0.5 create", "0.5 hide 50 at_once fade-1", "0.5 set_footer_hp 50 7 9 0",
          "0.5 conditions 50 0/0"}},
        {5, {"0.5 create", "0.5 anime 50 ENTRY loop", "0.5 set_footer_hp 50 7 9 0", "0.5 conditions 50 0/0"}},
    };
    const stratum::both_edge_t where = unit->area();
    for (const auto& [entrance, expected] : cases) {
        SCOPED_TRACE(entrance);
        EXPECT_EQ(Play(Entrance(entrance)), expected);
        // The cell (3,4) as an area with an exclusive far edge, which makes it {3,4} to {4,5}; the
        // effects in the log use the same four numbers.
        EXPECT_EQ(created_at, (stratum::both_edge_t{{3, 4}, {4, 5}}));
        EXPECT_EQ(created_dir, 6);
        // Checked after each entrance, so a pose left behind by one cannot pass unnoticed into the
        // next.
        EXPECT_EQ(unit->area(), where);
        EXPECT_EQ(unit->dir(), 2);
    }
    // Only the fixture's own reference is left, also after entrance 5, whose log has no
    // discard_all.
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(AddActorTest, AHiddenEntranceShowsTheActorAfterASecond) {
    Timeline line;
    auto so = Entrance(4);
    line.Emit(*so);
    // The actor is hidden at the hit, 0.5, and shown a second later, at 1.5. At 1.4 the token that
    // keeps it hidden must still be alive.
    line.facade.RunAll(1.4);
    ASSERT_EQ(line.facade.hidden_owners.size(), 1u);
    EXPECT_FALSE(line.facade.hidden_owners[0].expired());
    line.facade.RunAll();
    EXPECT_TRUE(line.facade.hidden_owners[0].expired());
}

TEST_F(AddActorTest, AGoneUnitOrAFailedCreationLeavesThePoseAsItWas) {
    auto gone = Entrance(1);
    // Without its unit the sub-order must push nothing at all, not even the effect or the
    // discarding of held objects.
    gone->unit.reset();
    EXPECT_TRUE(Play(std::move(gone)).empty());
    fail = true;
    const stratum::both_edge_t where = unit->area();
    // The exception must not leave emission, or this call would throw. The empty log shows that
    // the commands which follow the creation are dropped too, and the checks below that the unit's
    // pose is restored on this path as well.
    EXPECT_TRUE(Play(Entrance(1)).empty());
    EXPECT_EQ(unit->area(), where);
    EXPECT_EQ(unit->dir(), 2);
}

}  // namespace act_suborders_test
}  // namespace quenlow
