// Sprite animation: frames on time, labels, sounds and ends, movements, speed, the
// list pass and sprites destroyed from callbacks, and an animated sprite drawn on
// the device against its golden picture.
#include "graphics/sprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/graphics/golden.h"
#include "tests/graphics/sprite_fixture.h"

namespace graphics_test {
namespace sprite_test {

// Plays short scripts on real sprites and checks what each time step does to the frame, position,
// callbacks and sounds. Most tests get a sprite from Play, which writes a file, loads it, connects
// the callbacks to the fixture's Events and starts the animation; the test then calls Advance with
// seconds and compares. Callbacks find their record through the integer user value, which holds a
// pointer, so the record must outlive the calls. The last tests destroy sprites from within
// callbacks and compare a drawn picture with the golden one.
constexpr uint32_t kPlay = sprite_flag::kPlaying;
constexpr uint32_t kLoop = sprite_flag::kPlaying | sprite_flag::kLooping;

struct Events {
    std::vector<char> labels;
    std::vector<double> ends;
    int advances = 0;
};

// Returning 1 keeps the sprite alive, whereas 0 destroys it, as DestroySelf does below.
int OnLabel(ISprite*, uint8_t letter, uintptr_t user) {
    reinterpret_cast<Events*>(user)->labels.push_back(static_cast<char>('a' + letter));
    return 1;
}
// The overflow is the time in seconds by which the step ran past the end of the animation.
int OnEnd(ISprite*, double overflow, uintptr_t user) {
    reinterpret_cast<Events*>(user)->ends.push_back(overflow);
    return 1;
}
int OnAdvance(ISprite*, double, uintptr_t user) {
    ++reinterpret_cast<Events*>(user)->advances;
    return 1;
}

class SpritePlayTest : public SpriteTest {
protected:
    // The callbacks are connected before SetAnimation because that call already shows the first
    // frame. Loading failures are reported without ending the test, so the result may be null.
    std::shared_ptr<ISprite> Play(const std::string& script, uint32_t flags, const char* magic = "SPA4") {
        // A file of its own each time: a loaded file is shared by its name.
        const std::string name = "anim" + std::to_string(++files_);
        WriteSprite(name, TwoCells({{"a", script}}, magic));
        auto sprite = ISprite::CreateFromFile(name.c_str(), 1);
        EXPECT_TRUE(sprite);
        if (!sprite) return nullptr;
        sprite->label_callback = OnLabel;
        sprite->label_user = reinterpret_cast<uintptr_t>(&events_);
        sprite->end_callback = OnEnd;
        sprite->end_user = reinterpret_cast<uintptr_t>(&events_);
        sprite->advance_callback = OnAdvance;
        sprite->advance_user = reinterpret_cast<uintptr_t>(&events_);
        EXPECT_EQ(sprite->SetAnimation("A", flags, 0), 1);
        return sprite;
    }
    Events events_;
    int files_ = 0;
};

TEST_F(SpritePlayTest, FramesFollowTheirDurations) {
    auto s = Play("s50 p1-4", kPlay);
    EXPECT_EQ(s->frame, 1u);
    // Steps of 16 ms: the next frame shows once more than 50 ms have passed.
    const uint32_t expected[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (uint32_t want : expected) {
        s->Advance(0.016);
        EXPECT_EQ(s->frame, want);
    }
    EXPECT_TRUE(s->flags & kPlay);
    s->Advance(0.016);  // 0.208 s: past the list's 0.2 s
    EXPECT_FALSE(s->flags & kPlay);
    // A finished animation keeps showing its last frame.
    EXPECT_EQ(s->frame, 4u);
    EXPECT_EQ(events_.ends.size(), 1u);
}

TEST_F(SpritePlayTest, ALargeStepFiresEveryLabelOnceAndPlaysNoSound) {
    auto s = Play("s50 p1 a (step) 2 b p3 c (step)", kPlay);
    ASSERT_EQ(sounds_.played.size(), 0u);
    // One step covers the whole 150 ms, so the labels must arrive in script order from a single
    // call, while the sounds passed on the way stay silent.
    s->Advance(1.0);
    EXPECT_EQ(events_.labels, (std::vector<char>{'a', 'b', 'c'}));
    EXPECT_TRUE(sounds_.played.empty());
    EXPECT_FALSE(s->flags & kPlay);
    EXPECT_EQ(s->frame, 3u);
}

TEST_F(SpritePlayTest, SoundsAndLabelsFireAtTheirFrames) {
    // Events between two frames fire when the second frame shows.
    auto s = Play("s50 p1 (step) 2 a 3", kPlay);
    EXPECT_TRUE(sounds_.played.empty());
    s->Advance(0.06);
    EXPECT_EQ(s->frame, 2u);
    EXPECT_EQ(sounds_.played.size(), 1u);
    EXPECT_TRUE(events_.labels.empty());
    // 110 ms in total, past the 100 ms at which frame 3 is due.
    s->Advance(0.05);
    EXPECT_EQ(s->frame, 3u);
    EXPECT_EQ(events_.labels, std::vector<char>{'a'});
}

TEST_F(SpritePlayTest, ALoopWrapsWithItsOverflowAndCallsTheEndEachTime) {
    auto s = Play("s50 p1-2", kLoop);
    s->Advance(0.13);  // 100 ms per pass: wraps once, 30 ms into the next pass
    ASSERT_EQ(events_.ends.size(), 1u);
    EXPECT_NEAR(events_.ends[0], 0.03, 1e-9);
    EXPECT_EQ(s->frame, 1u);
    EXPECT_NEAR(s->total_time, 0.03, 1e-9);
    s->Advance(0.25);
    // 30 ms carried over plus 250 ms is 280 ms, which passes the end twice more and stops 80 ms
    // into a pass.
    EXPECT_EQ(events_.ends.size(), 3u);
    EXPECT_TRUE(s->flags & kPlay);
}

TEST_F(SpritePlayTest, MovementsSpreadOverTheFramesOfTheirList) {
    struct Case {
        const char* script;
        uint32_t flags;
        float x;
    };
    // A movement is divided by the frame count of the list before it, in whole pixels: 10 over
    // four frames is 2 each, so the sprite stops at 8 and not 10. In the third case 8 / 4 = 2 goes
    // on through two more frames, (4 + 2) × 2 = 12.
    const Case cases[] = {
        {"s10 p1-4 m10,0", kPlay, 8},  // 2 per frame
        {"s10 p1-4 m10,0", kPlay | sprite_flag::kMirrorX, -8},
        {"s10 p1-4 m8,0 p1-2", kPlay, 12},  // the next list keeps the step
        {"s10 m10,0 p1-2", kPlay, 10},      // no list before it: at once
    };
    for (const Case& c : cases) {
        auto s = Play(c.script, c.flags);
        s->Advance(1.0);
        EXPECT_EQ(s->x, c.x) << c.script;
    }
    auto s = Play("s10 p1-4 m10,0", kPlay);
    s->Advance(0.011);
    EXPECT_EQ(s->frame, 2u);
    EXPECT_EQ(s->x, 4);  // the first frame moved at once, the second after 10 ms
    auto world = Play("s10 p1-2 m1,2,3", kPlay, "SPX4");
    world->Advance(1.0);
    // With an "SPX" file the three numbers go to world_offset and leave the screen position x
    // untouched.
    EXPECT_EQ(world->world_offset[2], 3.0f);
    EXPECT_EQ(world->x, 0.0f);
}

TEST_F(SpritePlayTest, SpeedScalesTimeAndZeroFreezesIt) {
    auto s = Play("s50 p1-4", kPlay);
    s->speed = 2;
    // 26 ms at double speed count as 52 ms, just past the first frame's 50.
    s->Advance(0.026);
    EXPECT_EQ(s->frame, 2u);
    s->speed = 0;
    const int before = events_.advances;
    s->Advance(1.0);
    EXPECT_EQ(s->frame, 2u);
    // At speed 0 the step is dropped before the advance callback, so its count stands still too.
    EXPECT_EQ(events_.advances, before);
}

TEST_F(SpritePlayTest, LoopsThatLastNoTimeEndInsteadOfSpinning) {
    // A pass through these scripts uses up no time, so wrapping until 0.5 s were spent would never
    // finish. The last one still reports the 60 ms counted before the stray character, so a total
    // above zero does not prove that a pass takes time.
    for (const char* script : {"p", "s0 p1-3", "m4,4", "a", "p1-3 #"}) {
        auto s = Play(script, kLoop);
        s->Advance(0.5);
        EXPECT_FALSE(s->flags & kPlay) << script;
    }
}

TEST_F(SpritePlayTest, AdvanceAllWithoutTimeClearsDrawnEvenOfSuspendedSprites) {
    auto s = Play("p1", kLoop);
    s->drawn = 1;
    s->suspended = 1;
    ISprite::AdvanceAll(0);
    EXPECT_EQ(s->drawn, 0u);
}

// Callbacks that destroy sprites, theirs or another, during the list pass.
struct Destroyer {
    // Points at the test's own shared_ptr, so that a callback can drop that owner and not just a
    // copy.
    std::shared_ptr<ISprite>* victim = nullptr;
    int calls = 0;
};
// Destroys the sprite through the return value alone; the test's shared_ptr still holds the
// object.
int DestroySelf(ISprite*, uint8_t, uintptr_t user) {
    ++reinterpret_cast<Destroyer*>(user)->calls;
    return 0;
}
int DropOther(ISprite*, uint8_t, uintptr_t user) {
    auto* d = reinterpret_cast<Destroyer*>(user);
    ++d->calls;
    d->victim->reset();
    return 1;
}

TEST_F(SpritePlayTest, SpritesDestroyedFromCallbacksLeaveNothingDangling) {
    // Labels fire with the frame after them, so the first "a" comes with frame 2, after 10 ms. An
    // 11 ms step is enough to trigger it.
    WriteSprite("anim", TwoCells({{"a", "s10 p1 a 2 a 3 a"}}));
    auto first = ISprite::CreateFromFile("anim", 1);
    auto second = ISprite::CreateFromFile("anim", 1);
    auto third = ISprite::CreateFromFile("anim", 1);
    ASSERT_TRUE(first && second && third);
    Destroyer self_destroyer, other_destroyer;
    other_destroyer.victim = &third;
    first->label_callback = DestroySelf;
    first->label_user = reinterpret_cast<uintptr_t>(&self_destroyer);
    second->label_callback = DropOther;
    second->label_user = reinterpret_cast<uintptr_t>(&other_destroyer);
    EXPECT_EQ(first->SetAnimation("a", kLoop, 0), 1);
    EXPECT_EQ(first->Advance(0.011), 0);  // its first label destroys it
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(first->data, nullptr);
    // The owner may still call a destroyed sprite: its data is gone, and Advance returns 0 without
    // running the callback again, which the final count of 1 confirms.
    EXPECT_EQ(first->Advance(0.1), 0);
    second->SetAnimation("a", kLoop, 0);
    EXPECT_EQ(second->Advance(0.011), 1);  // drops the third sprite's last owner
    EXPECT_FALSE(third);
    // "first" is destroyed though still held, and the third sprite is gone, which leaves "second"
    // as the one live sprite.
    EXPECT_EQ(LiveSprites().size(), 1u);
    third = ISprite::CreateFromFile("anim", 1);
    third->label_callback = DropOther;
    third->label_user = reinterpret_cast<uintptr_t>(&other_destroyer);
    third->SetAnimation("a", kLoop, 0);  // "second" is gone before the pass starts
    other_destroyer.victim = &third;
    second = nullptr;
    // The third sprite's callback now resets the third sprite's own last owner, so both the pass
    // and the running Advance have to survive losing the sprite they are working on.
    ISprite::AdvanceAll(0.05);
    EXPECT_EQ(LiveSprites().size(), 0u);
    EXPECT_EQ(self_destroyer.calls, 1);
}

class SpriteDrawTest : public SpriteTest {
protected:
    // The constructor runs before SetUp, so the size is in place when the fixture starts.
    SpriteDrawTest() {
        width_ = 48;
        height_ = 24;
    }
};

TEST_F(SpriteDrawTest, AnAnimatedSpriteDrawsItsFramesAsTheGoldenPicture) {
    WriteSprite("anim", TwoCells({{"walk", "s50 p1-3"}}));
    auto a = ISprite::CreateFromFile("anim", 1);
    auto b = ISprite::CreateFromFile("anim", 1);
    auto c = ISprite::CreateFromFile("anim", 1);
    ASSERT_TRUE(a && b && c);
    for (auto* s : {a.get(), b.get(), c.get()}) s->SetAnimation("walk", kPlay | sprite_flag::kVisible, 0);
    b->Advance(0.06);  // frame 2
    c->Advance(0.11);  // frame 3: both cells, the left one at offset -8
    c->flags |= sprite_flag::kMirrorY;
    a->x = 2, a->y = 2;
    b->x = 14, b->y = 2;
    c->x = 32, c->y = 12;
    b->colour = 0x80FFFFFF;
    device()->Clear(0, nullptr, d3d::kClearTarget, 0xFF202020, 1.0f, 0);
    Prepare2D();
    a->Draw(true);
    ISprite::DrawUndrawn();  // draws b and c, not a again
    EXPECT_TRUE(b->drawn && c->drawn);
    d3d::Rect bounds;
    c->GetBoundingRect(&bounds);
    // Frame 3 reaches from its left cell at 32 - 8 = 24 to the right cell's edge at 32 + 8 = 40.
    // Mirrored in y, the 8 rows extend upwards from 12 to 4.
    EXPECT_EQ(bounds.left, 24);
    EXPECT_EQ(bounds.right, 40);
    EXPECT_EQ(bounds.top, 4);
    EXPECT_EQ(bounds.bottom, 12);
    const auto image = BackBuffer();
    // Sprite a sits at (2, 2), so this is pixel (1, 1) of the left cell, in its red half; the next
    // check reads row 6, in the blue half.
    EXPECT_EQ(At(image, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(At(image, 3, 8), 0xFF0000FFu);
    EXPECT_TRUE(MatchesGolden(image, "sprite_frames.png", 2, 0));
}

}  // namespace sprite_test
}  // namespace graphics_test
