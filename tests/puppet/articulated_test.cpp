// The project cache and the player: loading and sharing, play and the step, and
// keyframe evaluation into ordered quads.
#include "puppet/articulated/articulated.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "puppet/articulated/shared_caches.h"
#include "puppet/holder.h"
#include "tests/puppet/articulated_fixture.h"
#include "tests/support/log_capture.h"

namespace puppet_test {
namespace articulated_test {

using namespace quenlow::articulated;

// Entries now in the project cache, live or expired.
size_t ProjectEntries() {
    std::lock_guard guard(shared::TheCaches().lock);
    return shared::TheCaches().projects.size();
}

const std::string kNoAnimes;

// One pack "main" with the parts and animations given, using the cell map "parts".
std::string MainPack(const std::string& parts, const std::string& animes, const std::string& sort = "prio") {
    return Pack("main", parts, Values({"parts.ssce"}), animes, sort);
}

// A part that is shown from frame 0 with cell "a", plus more attributes.
std::string Shown(const std::string& part, const std::string& more = "", const std::string& cell = "a") {
    return PartAnime(part, Attr("CELL", CellKey(0, cell)) + Attr("HIDE", Key(0, "0", "none")) + more);
}

class PlayerTest : public ArticulatedTest {
protected:
    std::shared_ptr<CArticulated> Make(const std::string& pack_xml) {
        WriteProject("fig", pack_xml);
        auto a = CArticulated::Create("fig");
        EXPECT_TRUE(a);
        return a;
    }
    // Names of the drawn parts in drawing order.
    static std::vector<std::string> Drawn(CArticulated& a) {
        if (a.frame_dirty()) a.Evaluate();
        std::vector<std::string> names;
        for (const PartState* s : a.draw_list()) names.push_back(s->part->name);
        return names;
    }
};

// ---- project cache ------------------------------------------------------------------

TEST_F(ArticulatedTest, AProjectLoadsOnceForEverySpellingAndAgainAfterItsLastUser) {
    WriteProject("hero", MainPack(Part("root", 0, -1), Anime("Idle", 10, 10, "")));
    Write("sub/hero2.sspj", ProjectXml({}, {}));
    const std::string key = shared::MakePathKey("hero");
    EXPECT_EQ(shared::MakeCacheKey(key), "hero.sspj");
    EXPECT_EQ(shared::MakePathKey("HERO"), key);
    EXPECT_EQ(shared::MakePathKey("sub\\..\\Hero.sspj"), key);
    EXPECT_EQ(shared::MakeCacheKey(shared::MakePathKey("sub\\hero2")), "sub/hero2.sspj");

    auto first = shared::GetProject(key);
    ASSERT_TRUE(first);
    EXPECT_EQ(shared::GetProject(shared::MakePathKey("sub/../HERO")), first);
    ASSERT_TRUE(shared::FindAnimePack(*first, "MAIN"));
    EXPECT_TRUE(shared::FindAnimationInPack(*shared::FindAnimePack(*first, "main"), "idle"));
    const size_t entries = ProjectEntries();
    std::weak_ptr<const Project> old = first;
    first.reset();
    EXPECT_TRUE(old.expired());
    auto again = shared::GetProject(key);
    EXPECT_TRUE(again);
    EXPECT_EQ(ProjectEntries(), entries);  // the expired entry is reused
}

TEST_F(ArticulatedTest, AnUnknownProjectLogsAndGivesNothing) {
    testing_support::LogCapture log;
    EXPECT_FALSE(CArticulated::Create("nobody"));
    EXPECT_TRUE(log.contains("articulated::shared::GetProject: error: Articulated project load error. \""));
    EXPECT_FALSE(CArticulated::Create(""));
    EXPECT_FALSE(CArticulated::Create(nullptr));
    EXPECT_EQ(log.count("articulated::CArticulated::Create: error: path is null."), 2u);
    // Project files outside the data folders are not read.
    sandbox_.WriteFile("outside.sspj", ProjectXml({}, {}));
    EXPECT_FALSE(CArticulated::Create("..\\..\\outside"));
}

TEST_F(ArticulatedTest, ExpiredEntriesArePurgedWhenTheCountMovesByMoreThanFifteen) {
    shared::PurgeExpired();
    const size_t base = ProjectEntries();
    for (int i = 0; i < 15; ++i) {
        Write("p" + std::to_string(i) + ".sspj", ProjectXml({}, {}));
        EXPECT_TRUE(shared::GetProject(shared::MakePathKey("p" + std::to_string(i))));  // dropped at once
    }
    EXPECT_EQ(ProjectEntries(), base + 15);
    Write("p15.sspj", ProjectXml({}, {}));
    auto kept = shared::GetProject(shared::MakePathKey("p15"));
    EXPECT_EQ(ProjectEntries(), base + 1);  // the sixteenth load purged the others
}

TEST_F(ArticulatedTest, PreparationLinksPartsAndSurvivesParentCycles) {
    // c's parent b has no part animation: c hangs under a. x's chain comes back to x
    // through y; u's chain loops between w and v, neither animated.
    const std::string parts = Part("a", 0, -1) + Part("b", 1, 0) + Part("c", 2, 1) + Part("x", 3, 4) +
                              Part("y", 4, 3) + Part("z", 5, 5) + Part("w", 6, 7) + Part("v", 7, 6) +
                              Part("u", 8, 6);
    WriteProject("links",
                 MainPack(parts, Anime("go", 10, 10,
                                       PartAnime("c", "") + PartAnime("a", "") + PartAnime("x", "") +
                                           PartAnime("z", "") + PartAnime("ghost", "") + PartAnime("u", "")) +
                                     Anime("GO", 10, 10, "")));
    auto project = shared::GetProject(shared::MakePathKey("links"));
    ASSERT_TRUE(project);
    const AnimePack& pack = project->packs[0];
    ASSERT_EQ(pack.animations.size(), 2u);
    EXPECT_EQ(shared::FindAnimationInPack(pack, "go"), &pack.animations[0]);  // the first of equal names
    const auto& pa = pack.animations[0].part_animes;
    EXPECT_EQ(pa[0].parent, 1);  // c → a
    EXPECT_EQ(pa[1].parent, -1);
    EXPECT_EQ(pa[2].parent, 2);  // x is its own nearest animated ancestor
    EXPECT_EQ(pa[3].parent, 3);  // and z its own parent
    EXPECT_EQ(pa[4].part, nullptr);
    EXPECT_EQ(pa[5].parent, -1);  // the walk ends after as many steps as there are parts
    ASSERT_EQ(pack.cell_maps.size(), 1u);
    EXPECT_TRUE(pack.cell_maps[0]);

    // Binding ends when a pass handles nothing: the looping parts get no state.
    auto a = CArticulated::Create("links");
    ASSERT_TRUE(a);
    a->Update(0);
    const auto& states = a->part_states();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].part->name, "a");
    EXPECT_EQ(states[2].part->name, "c");
    EXPECT_EQ(states[2].parent, &states[0]);
}

// ---- playing ----------------------------------------------------------------------------

TEST_F(PlayerTest, AFreshInstanceStartsItsFirstAnimationOnTheFirstUpdate) {
    Write("two.sspj", ProjectXml({}, {"two/empty.ssae", "two/main.ssae"}));
    Write("two/empty.ssae", Pack("empty", "", "", ""));
    Write("two/main.ssae",
          MainPack(Part("p", 0, -1), Anime("first", 10, 20, "") + Anime("second", 10, 5, "")));
    auto a = CArticulated::Create("two");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->restart_pending());
    EXPECT_FALSE(a->playing());
    a->Update(0);
    EXPECT_TRUE(a->playing());
    EXPECT_TRUE(a->loop());
    EXPECT_EQ(a->current_animation().animation->source->name, "first");
    EXPECT_EQ(a->time(), 0.0);
}

TEST_F(PlayerTest, PlayPlacesTheStartAndEndsNonLoopingAnimations) {
    auto a = Make(MainPack(Part("p", 0, -1), Anime("run", 10, 20, "")));
    const AnimationRef run = a->FindAnimation("RUN");
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(CArticulated::AnimationLength(run), 2.0);

    ASSERT_TRUE(a->Play(run, true, 5.0));  // 2.5 lengths
    EXPECT_DOUBLE_EQ(a->time(), 1.0);
    EXPECT_EQ(a->current_frame(), 10);

    ASSERT_TRUE(a->Play(run, false, 2.0));
    EXPECT_FALSE(a->playing());
    EXPECT_EQ(a->time(), 2.0);
    EXPECT_EQ(a->current_frame(), 19);

    a->Play(run, false, 1.5);
    a->Update(1.0);
    EXPECT_FALSE(a->playing());
    EXPECT_EQ(a->time(), std::nextafter(2.0, 0.0));
    EXPECT_EQ(a->current_frame(), 19);

    a->Play(run, true, 1.5);
    a->Update(1.0);
    EXPECT_TRUE(a->playing());
    EXPECT_DOUBLE_EQ(a->time(), 0.5);
    EXPECT_FALSE(a->Play(AnimationRef{}, true, 0));
}

TEST_F(PlayerTest, AnimationsWithoutFramesStillHaveALength) {
    auto a = Make(MainPack(Part("p", 0, -1), Anime("still", 0, 0, "")));
    const AnimationRef still = a->FindAnimation("still");
    EXPECT_EQ(CArticulated::AnimationLength(still), DBL_MIN);
    EXPECT_EQ(CArticulated::AnimationLength(AnimationRef{}), 0.0);
    a->Play(still, true, 0);
    a->Update(0.5);
    EXPECT_EQ(a->current_frame(), 0);
}

TEST_F(PlayerTest, LongStepsAreSlicedForTheEndCallbackWhichGetsTheOvershoot) {
    // 15 fps, 1 frame: 1/15 s long, so the end falls in the first slice of 1/15 s.
    auto a = Make(MainPack(Part("p", 0, -1), Anime("hit", 30, 3, "") + Anime("next", 10, 10, "")));
    const AnimationRef hit = a->FindAnimation("hit"), next = a->FindAnimation("next");
    std::vector<double> overshoots;
    a->end_callback = [&](const std::shared_ptr<CArticulated>& self, double overshoot) {
        overshoots.push_back(overshoot);
        self->end_callback = nullptr;
        self->Play(next, false, overshoot);
    };
    a->Play(hit, false, 0.05);
    a->Update(0.2);  // slices 1/15, 1/15, 1/15 and the rest
    ASSERT_EQ(overshoots.size(), 1u);
    EXPECT_NEAR(overshoots[0], 0.05 + 1.0 / 15 - 0.1, 1e-12);
    EXPECT_EQ(a->current_animation(), next);
    EXPECT_NEAR(a->time(), 0.05 + 0.2 - 0.1, 1e-12);

    // Without a callback a long step is one step.
    a->Play(hit, true, 0);
    a->Update(0.25);
    EXPECT_NEAR(a->time(), 0.05, 1e-12);
}

TEST_F(PlayerTest, ACallbackThatDropsTheLastOwnerEndsTheStep) {
    auto a = Make(MainPack(Part("p", 0, -1), Anime("hit", 10, 1, "")));
    std::weak_ptr<CArticulated> watch = a;
    int calls = 0;
    a->end_callback = [&](const std::shared_ptr<CArticulated>& self, double) {
        ++calls;
        a.reset();                                         // the owner lets go
        self->Play(self->FindAnimation("hit"), false, 0);  // and it would play again
    };
    CArticulated* raw = a.get();
    raw->Play(raw->FindAnimation("hit"), false, 0);
    raw->Update(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.expired());
}

// A counted play of an articulated part runs the animation that many times, each run
// ending in the callback that starts the next one, and then stops the part.
TEST_F(PlayerTest, ACountedPlayOfTheFigureRunsThatManyTimesAndStops) {
    auto a = Make(MainPack(Part("p", 0, -1), Anime("hit", 10, 10, "")));  // 1 s
    quenlow::puppet::articulated_t part(a, 0);
    const auto hit = quenlow::counted_string_t::from_cstr("hit");
    ASSERT_TRUE(part.play_count(hit, 0.5, 2));
    part.update(1.0);  // the first run ends after 0.5 s; the second starts from 0
    EXPECT_TRUE(part.playing);
    EXPECT_TRUE(a->playing());
    EXPECT_GT(a->time(), 0.4);  // the rest of the step, slice by slice
    EXPECT_LT(a->time(), 0.5);
    part.update(1.1);
    EXPECT_FALSE(part.playing);
    EXPECT_FALSE(a->playing());

    ASSERT_TRUE(part.play_count(hit, 0, 0));  // no run left: the last frame, stopped
    part.update(0.01);
    EXPECT_FALSE(part.playing);
    EXPECT_EQ(a->current_frame(), 9);
}

TEST_F(PlayerTest, FindAnimationSearchOrder) {
    Write("many.sspj", ProjectXml({}, {"many/a.ssae", "many/b.ssae", "many/solo.ssae", "many/c.ssae"}));
    Write("many/a.ssae", Pack("a", "", "", Anime("walk", 10, 10, "")));
    Write("many/b.ssae", Pack("b", "", "", Anime("run", 10, 10, "") + Anime("Jump", 10, 10, "")));
    Write("many/solo.ssae", Pack("Solo", "", "", Anime("only", 10, 10, "")));
    Write("many/c.ssae", Pack("", "", "", Anime("run", 10, 10, "")));
    auto a = CArticulated::Create("many");
    ASSERT_TRUE(a);
    auto pack_of = [&](const AnimationRef& r) { return r.empty() ? std::string("-") : r.pack->source->name; };
    EXPECT_EQ(pack_of(a->FindAnimation("RUN")), "b");  // a, the current pack, has none
    a->Play(a->FindAnimation("b:jump"), true, 0);
    a->Play(a->FindAnimationIn("", "run"), true, 0);
    EXPECT_EQ(pack_of(a->FindAnimation("run")), "");  // the current pack first
    EXPECT_EQ(pack_of(a->FindAnimation("solo")), "Solo");
    EXPECT_EQ(pack_of(a->FindAnimation(":run")), "");
    EXPECT_EQ(pack_of(a->FindAnimation("b:")), "-");
    EXPECT_EQ(pack_of(a->FindAnimation("zz:run")), "-");
    EXPECT_EQ(pack_of(a->FindAnimation("nothing")), "-");
}

// ---- evaluation ---------------------------------------------------------------------------

TEST_F(PlayerTest, HiddenBeforeTheFirstHideKeyAndInheritedHiding) {
    const std::string parts =
        Part("body", 0, -1) + Part("hat", 1, 0, "<inheritType>self</inheritType>") +
        Part("pin", 2, 0, "<inheritType>self</inheritType><inheritRates><HIDE>0</HIDE></inheritRates>") +
        Part("late", 3, -1);
    const std::string animes =
        PartAnime("body", Attr("CELL", CellKey(0, "a")) + Attr("HIDE", Key(0, "1", "none"))) + Shown("hat") +
        Shown("pin") + PartAnime("late", Attr("CELL", CellKey(0, "b")) + Attr("HIDE", Key(10, "0", "none")));
    auto a = Make(MainPack(parts, Anime("go", 10, 20, animes)));
    a->Play(a->FindAnimation("go"), true, 0.5);
    EXPECT_EQ(Drawn(*a), (std::vector<std::string>{"pin"}));
    a->Play(a->FindAnimation("go"), true, 1.0);
    EXPECT_EQ(Drawn(*a), (std::vector<std::string>{"pin", "late"}));
}

TEST_F(PlayerTest, SortModes) {
    const std::string parts = Part("p1", 0, -1) + Part("p2", 1, -1) + Part("p3", 2, -1);
    const std::string animes = Shown("p1", Attr("PRIO", Key(0, "2.0")) + Attr("POSZ", Key(0, "3"))) +
                               Shown("p2", Attr("PRIO", Key(0, "1.9995")) + Attr("POSZ", Key(0, "1"))) +
                               Shown("p3", Attr("PRIO", Key(0, "1")) + Attr("POSZ", Key(0, "2")));
    struct Case {
        const char* pack_sort;
        std::string extra;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"prio", "", {"p3", "p1", "p2"}},  // 1.9995 and 2.0 fall on one step: evaluation order
        {"z", "", {"p2", "p3", "p1"}},
        {"none", "", {"p1", "p2", "p3"}},
        {"prio",
         "<overrideSettings>1</overrideSettings><settings><sortMode>z</sortMode></settings>",
         {"p2", "p3", "p1"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "sort" + std::to_string(n++);
        WriteProject(name, MainPack(parts, Anime("go", 10, 10, animes, c.extra), c.pack_sort));
        auto a = CArticulated::Create(name.c_str());
        ASSERT_TRUE(a);
        a->Update(0);
        EXPECT_EQ(Drawn(*a), c.order) << c.pack_sort << c.extra;
    }
}

TEST_F(PlayerTest, QuadsPivotsFlipsAndColours) {
    const std::string animes =
        Shown("p",
              Attr("POSX", Key(0, "100")) + Attr("POSY", Key(0, "50")) + Attr("ALPH", Key(0, "0.5")) +
                  Attr("VERT", Key(0, "<LT>-2 0</LT><RT>0 0</RT><LB>0 0</LB><RB>0 0</RB>")),
              "b") +
        PartAnime("q", Attr("CELL", CellKey(0, "a")) + Attr("HIDE", Key(0, "0", "none")) +
                           Attr("FLPH", Key(0, "1", "none")) + Attr("PVTX", Key(0, "0.5")) +
                           Attr("VCOL", Key(0,
                                            "<target>whole</target><blendType>mul</blendType><color><rgba>"
                                            "FF808080</rgba><rate>1</rate></color>")));
    auto a = Make(MainPack(Part("p", 0, -1) + Part("q", 1, 0), Anime("go", 10, 10, animes)));
    a->Update(0);
    a->SetColor(0xFFFFFFFFu);
    a->Evaluate();
    ASSERT_EQ(a->draw_list().size(), 2u);
    const PartState& p = *a->draw_list()[0];
    // Cell b is 8 x 8, centred on the part's position (y points down).
    EXPECT_EQ(p.deformed, 1);
    EXPECT_FLOAT_EQ(p.positions[0].x, 100 - 4 - 2);
    EXPECT_FLOAT_EQ(p.positions[0].y, -50 - 4);
    EXPECT_FLOAT_EQ(p.positions[3].x, 104);
    EXPECT_EQ(p.vertices[0].color, 0x80FFFFFFu);
    const PartState& q = *a->draw_list()[1];
    // Cell a is 8 x 4; a pivot of 0.5 puts the origin at its right edge, the flip mirrors it.
    EXPECT_FLOAT_EQ(q.positions[0].x, 100 + 8);
    EXPECT_FLOAT_EQ(q.positions[1].x, 100);
    EXPECT_FLOAT_EQ(q.alpha, 0.5f);
    EXPECT_EQ(q.vertices[0].color, 0x80808080u);  // multiplied by the instance colour, alpha halved
    // A new instance colour recolours at once.
    a->SetColor(0xFF000000u);
    EXPECT_EQ(p.vertices[0].color, 0x80000000u);
    EXPECT_FALSE(a->frame_dirty());
}

TEST_F(PlayerTest, CellsAreFoundInTheNamedMapOrAnyOther) {
    Write("cells.sspj", ProjectXml({"cells/one.ssce", "cells/two.ssce"}, {"cells/pack.ssae"}));
    Write("cells/one.ssce", CellMap("one", "one.png", Cell("a", "0 0", "4 4")));
    Write("cells/two.ssce", CellMap("two", "two.png", Cell("b", "0 0", "6 6")));
    const std::string anime =
        PartAnime("p", Attr("CELL", CellKey(0, "a", 1) + CellKey(5, "b", 0) + CellKey(8, "missing", 1)) +
                           Attr("HIDE", Key(0, "0", "none")));
    Write("cells/pack.ssae", Pack("main", Part("p", 0, -1), Values({"one.ssce", "gone.ssce", "two.ssce"}),
                                  Anime("go", 10, 10, anime)));
    auto a = CArticulated::Create("cells");
    ASSERT_TRUE(a);
    a->Update(0);
    struct Case {
        double step;
        const char* cell;
        int map_index;
    };
    // Stepped, not replayed: a cell found nowhere leaves the part its previous one.
    for (const Case& c : {Case{0.0, "a", 0}, Case{0.5, "b", 2}, Case{0.3, "b", 2}}) {
        a->Update(c.step);
        a->Evaluate();
        ASSERT_EQ(a->draw_list().size(), 1u) << c.step;
        EXPECT_EQ(a->draw_list()[0]->cell->name, c.cell) << c.step;
        EXPECT_EQ(a->draw_list()[0]->cell_map_index, c.map_index) << c.step;
    }
}

}  // namespace articulated_test
}  // namespace puppet_test
