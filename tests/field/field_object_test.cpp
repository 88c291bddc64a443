// Field objects: facing, the sprite's views with their hysteresis, motions kept or
// restarted across views, the factory and the list, user values, and the mesh
// character's placement and transparency.
#include "field/field_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "field/character_object.h"
#include "field/field_extend.h"
#include "field/field_map.h"
#include "field/object_timeline.h"
#include "graphics/sprite.h"
#include "tests/field/field_mesh.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/sprite_fixture.h"
#include "tests/graphics/x_writer.h"

namespace field_object_test {

namespace d3d = platform::d3d;
// The tables below are written in degrees while the object API works in radians, so angles are
// multiplied by this on the way in and divided by it on the way out.
constexpr float kDegree = d3d::kPi / 180.0f;

// A facing is a count of eighth turns, so facing 2 is a quarter turn. Going back, GetFacing picks
// the nearest eighth, whatever turn the yaw lies in.
TEST(FieldObjectAngles, FacingAndWrapping) {
    mirabek::CObject o;
    o.SetFacing(2);
    EXPECT_FLOAT_EQ(o.GetYaw(), d3d::kPi / 2);
    // Facings past 7 wrap round: 9 is 8 + 1, one eighth, so the yaw is π/4 rather than 9π/4.
    o.SetFacing(9);
    EXPECT_FLOAT_EQ(o.GetYaw(), d3d::kPi / 4);
    struct Case {
        float degrees;
        int32_t facing;
    };
    // The borders lie half an eighth, 22.5°, to each side of a facing, which is why 22.4° and
    // 22.6° differ. The border −22.5° itself still belongs to facing 0. 337.6° is nearer to 360°
    // than to 315°, so it must come out as 0 and not as 8, and 765° is two whole turns plus 45°.
    for (const Case& c : {Case{-22.5f, 0},
                          {22.4f, 0},
                          {22.6f, 1},
                          {180.0f, 4},
                          {-90.0f, 6},
                          {337.6f, 0},
                          {720.0f + 45.0f, 1}}) {
        o.SetYaw(c.degrees * kDegree);
        EXPECT_EQ(o.GetFacing(), c.facing) << c.degrees;
    }
    EXPECT_FLOAT_EQ(mirabek::WrapAngle(-30.0f, 360.0f), 330.0f);
    // Adding one turn would leave −390 here. Three turns are needed to reach 330, so the wrap has
    // to cope with values several turns away.
    EXPECT_FLOAT_EQ(mirabek::WrapAngle(-750.0f, 360.0f), 330.0f);
    EXPECT_FLOAT_EQ(mirabek::WrapAngle(400.0f, 360.0f), 40.0f);
    // NaN fails ordered comparisons, and converting it to an integer is undefined, so it needs a
    // defined result of its own: facing 0.
    EXPECT_EQ(mirabek::FacingFromAngle(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Maps a snapped relative angle to a view number. Positive counts draw one half of the circle and
// mirror it for the other, so 91° and 269° share view 2 with eight directions. The rows with
// negative counts are never mirrored and use separate views for the two halves.
TEST(FieldObjectAngles, ViewsOfEachDirectionCount) {
    struct Case {
        int32_t count;
        float degrees;  // already snapped
        int32_t view;
        bool mirror;
    };
    // The angles sit a degree off the multiples of 45°, as the snap delivers them, so no row
    // depends on a border. The −8 rows fit (4 + angle / 45) mod 8: 91° gives 4 + 2 = 6, and 316°
    // gives 4 + 7 = 11, which wraps to 3. Counts 3 and −1 give view 0 unmirrored.
    const Case cases[] = {
        {8, 91, 2, true},    {8, 269, 2, false}, {8, 1, 4, false},   {8, 359, 4, false},  {8, 179, 0, false},
        {8, 46, 3, true},    {8, 136, 1, true},  {8, 224, 1, false}, {1, 91, 1, false},   {2, 179, 1, true},
        {2, 181, 1, false},  {4, 91, 1, true},   {4, 269, 1, false}, {4, 1, 3, true},     {-1, 91, 0, false},
        {-2, 181, 7, false}, {-2, 91, 1, false}, {-4, 91, 7, false}, {-4, 181, 1, false}, {-4, 271, 3, false},
        {-4, 1, 5, false},   {-8, 91, 6, false}, {-8, 1, 4, false},  {-8, 316, 3, false}, {3, 91, 0, false},
    };
    for (const Case& c : cases) {
        const mirabek::sprite_view_t v = mirabek::ViewForAngle(c.count, c.degrees * kDegree);
        EXPECT_EQ(v.view, c.view) << c.count << " at " << c.degrees;
        EXPECT_EQ(v.mirror, c.mirror) << c.count << " at " << c.degrees;
    }
}

TEST(FieldObjectAngles, TheSnapHoldsItsSideAtTheBorders) {
    // Rising through 180° keeps the left (mirrored) side until 205° is passed; coming
    // back to 199° then stays on the right.
    float last = 0;
    // Each result is fed back as the previous angle, so the calls form a sequence and reordering
    // them changes what is expected. The half degree keeps whole-degree inputs off the borders:
    // snap(182) really passes 182.5°.
    auto snap = [&last](float degrees) {
        last = mirabek::SnapViewAngle((degrees + 0.5f) * kDegree, last);
        return std::lround(last / kDegree);
    };
    // A rising angle is held just under the next multiple of 45°: 134 is 135 − 1, and the 179 and
    // 224 below are 180 − 1 and 225 − 1.
    EXPECT_EQ(snap(150), 134);
    EXPECT_EQ(snap(182), 179);
    EXPECT_EQ(snap(199), 179);
    EXPECT_TRUE(mirabek::ViewForAngle(2, last).mirror);
    EXPECT_EQ(snap(206), 224);
    // 199° gave 179 three calls earlier and gives 181 now, because the previous angle was 224. A
    // falling angle is held just above the multiple.
    EXPECT_EQ(snap(199), 181);
    EXPECT_FALSE(mirabek::ViewForAngle(2, last).mirror);
    // Between the bands the angle passes unchanged.
    EXPECT_EQ(snap(22), 23);  // 22.5°
    // Falling from 22.5° towards 0°, the angle stops at 1 instead of reaching the seam.
    EXPECT_EQ(snap(10), 1);
    // The seam at 360° is held like the one at 180°: from 1 the angle stays at 1 through 340° and
    // 355°, since a jump to the far side would flip the mirroring.
    EXPECT_EQ(snap(340), 1);
    EXPECT_EQ(snap(355), 1);
    // Setting the previous angle directly puts the sequence on the other side, so the same 355°
    // now ends at 359 and not at 1.
    last = 200 * kDegree;
    EXPECT_EQ(snap(355), 359);
}

// Values live in a vector that grows to the highest index written and fills the gap with zeros.
// Reading outside it gives 0 and does not grow it, while writes outside [0, kMaxUserValues) are
// logged and dropped.
TEST(FieldObjectValues, UserValuesGrowBelowTheCap) {
    mirabek::CObject o;
    EXPECT_EQ(o.GetUserValue(0), 0);
    o.SetUserValue(3, 7);
    EXPECT_EQ(o.user_values(), (std::vector<int32_t>{0, 0, 0, 7}));
    graphics_test::LogCapture log;
    o.SetUserValue(mirabek::CObject::kMaxUserValues, 1);
    // The cap has to be tested before a size is computed: index + 1 would overflow a 32-bit signed
    // integer here.
    o.SetUserValue(0x7FFFFFFF, 1);
    o.SetUserValue(-1, 1);
    // The size is still the 4 made by index 3, so none of the three refused writes resized the
    // vector before it was turned down.
    EXPECT_EQ(o.user_values().size(), 4u);
    EXPECT_EQ(log.count_containing("SetUserValue"), 3u);
    // The last index under the cap is still accepted, which pins the limit as exclusive.
    o.SetUserValue(mirabek::CObject::kMaxUserValues - 1, 2);
    EXPECT_EQ(o.GetUserValue(mirabek::CObject::kMaxUserValues - 1), 2);
    EXPECT_EQ(o.GetUserValue(-5), 0);
}

TEST(FieldObjectValues, UpdateFlagAndColourBytes) {
    mirabek::CObject o;
    o.ApplyDescription(mirabek::ObjectDescription{});
    // A default description leaves bits 0 and 1 set. Bit 0 is the one Update needs to move an
    // object.
    EXPECT_EQ(o.flags, 3);
    // 0.5 × 255 is 127.5 and rounds up to 128; truncation would give 127. The alpha and colour
    // checks further down rely on this 128.
    EXPECT_EQ(mirabek::ColorByte(0.5f), 128u);
    EXPECT_EQ(mirabek::ColorByte(1.5f), 255u);
    EXPECT_EQ(mirabek::ColorByte(-1), 0u);
    // A plain clamp can let NaN through to the integer conversion, which is undefined, so it must
    // end at 0.
    EXPECT_EQ(mirabek::ColorByte(std::numeric_limits<float>::quiet_NaN()), 0u);
}

// ---- objects with resources ------------------------------------------------------------------------

class FieldObjectTest : public graphics_test::SpriteTest {
protected:
    // The timelines, the object list and the camera environment are shared by the whole process.
    // Whatever a test leaves in them would be seen by the next one, for example in its list sizes
    // and view angles, so they are reset before the base fixture is taken down.
    void TearDown() override {
        mirabek::ObjectTimelines().clear();
        mirabek::FieldObjectList().clear();
        mirabek::FieldObjectEnvironment().camera.yaw = 0;
        SpriteTest::TearDown();
    }
    // A sprite whose motions last 150 ms: STAND_n and RUN_n for every view, and "STAND".
    std::shared_ptr<mirabek::CSpriteObj> Sprite(int32_t directions) {
        std::vector<graphics_test::SpriteFile::Animation> animations{{"STAND", "s50 p1-3"}};
        // The suffixes 0 to 7 cover the view numbers in the direction table, so a formatted motion
        // name finds an animation with any of those direction counts.
        for (int v = 0; v < 8; ++v)
            for (const char* m : {"STAND_", "RUN_"})
                animations.push_back({m + std::to_string(v), "s50 p1-3"});
        WriteSprite("walker", TwoCells(animations));
        auto object = mirabek::CreateFieldObject(mirabek::object_kind::kSprite, "walker");
        auto sprite = std::dynamic_pointer_cast<mirabek::CSpriteObj>(object);
        // Creation or the cast can fail, and a null pointer is then returned as it is. Callers
        // check the result with ASSERT_TRUE before using it.
        if (sprite) {
            // The description is changed by copying it, editing one field and applying the whole,
            // which keeps the other values the factory filled in.
            mirabek::ObjectDescription d = sprite->description();
            d.direction_count = directions;
            sprite->ApplyDescription(d);
        }
        return sprite;
    }
    // The camera's azimuth that shows the object (yaw 0) at a relative angle.
    static void ViewFrom(float degrees) { mirabek::FieldObjectEnvironment().camera.yaw = -degrees * kDegree; }
};

// Creation either succeeds and lists the object or returns null and leaves the list alone. A kind
// the factory does not make and a resource that is not there are treated alike.
TEST_F(FieldObjectTest, TheFactoryMakesCharactersAndListsThem) {
    EXPECT_EQ(mirabek::CreateFieldObject(mirabek::object_kind::kStage, "walker"), nullptr);
    EXPECT_EQ(mirabek::CreateFieldObject(mirabek::object_kind::kSprite, "missing"), nullptr);
    EXPECT_EQ(mirabek::CreateFieldObject(mirabek::object_kind::kModel, "missing"), nullptr);
    EXPECT_TRUE(mirabek::FieldObjectList().empty());

    auto a = Sprite(8);
    auto b = Sprite(8);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(mirabek::FieldObjectList().size(), 2u);
    EXPECT_EQ(a->description().kind, mirabek::object_kind::kSprite);
    EXPECT_FLOAT_EQ(a->sprite()->pixels_per_unit, 40.0f);
    EXPECT_NE(a->sprite()->suspended, 0u);  // the frame's sprite pass leaves it alone
    // Ids are not unique. With two objects under the same id the lookup returns the one listed
    // first.
    a->id = 5;
    b->id = 5;
    EXPECT_EQ(mirabek::FindObjectById(5), a);
    EXPECT_EQ(mirabek::FindObjectById(6), nullptr);
}

TEST_F(FieldObjectTest, TheSpriteFormatsItsMotionForTheView) {
    auto s = Sprite(8);
    ASSERT_TRUE(s);
    s->PlayMotion("STAND_%d", true, 0);
    struct Case {
        float degrees;
        const char* motion;
        bool mirrored;
    };
    // The cases run on one object, whose last view angle carries over from row to row, so each row
    // is also a move from the one before it. 45° and 90° need the mirror, while the front and back
    // views, 4 and 0, are drawn unmirrored.
    for (const Case& c : {Case{90, "STAND_2", true},
                          {270, "STAND_2", false},
                          {0, "STAND_4", false},
                          {180, "STAND_0", false},
                          {45, "STAND_3", true}}) {
        ViewFrom(c.degrees);
        // The view is chosen during Update, so moving the camera alone changes neither the motion
        // name nor the mirror flag.
        s->Update(0.01);
        EXPECT_EQ(s->current_motion(), c.motion) << c.degrees;
        EXPECT_EQ(s->sprite()->animation_name, c.motion) << c.degrees;
        EXPECT_EQ((s->sprite()->flags & sprite_flag::kMirrorX) != 0, c.mirrored) << c.degrees;
    }

    // Without the placeholder the name stands as it is and the raw angle mirrors.
    s->PlayMotion("STAND", true, 0);
    ViewFrom(100);
    s->Update(0.01);
    EXPECT_EQ(s->current_motion(), "STAND");
    EXPECT_TRUE(s->sprite()->flags & sprite_flag::kMirrorX);
    // Moving from 100° to 200° shows that no snap is applied here: 200° has not passed 205° and
    // would be held at 179°, still mirrored. The raw angle is already past 180° and is stored as
    // it is.
    ViewFrom(200);
    s->Update(0.01);
    EXPECT_FALSE(s->sprite()->flags & sprite_flag::kMirrorX);
    EXPECT_NEAR(s->last_view_angle(), 200 * kDegree, 1e-4);

    // A format asking for something other than one integer plays nothing new.
    s->PlayMotion("RUN_%s", true, 0);
    // The name is used as a format with one integer argument, so %s would read that integer as a
    // pointer. The format is refused and STAND keeps running.
    s->Update(0.01);
    EXPECT_EQ(s->current_motion(), "STAND");
}

// Motions are compared by their unformatted name. A new view of the same format carries the
// elapsed time over, while another format starts at the start time given to PlayMotion.
TEST_F(FieldObjectTest, AnotherViewOfTheSameMotionKeepsItsTime) {
    auto s = Sprite(8);
    ASSERT_TRUE(s);
    ViewFrom(45);  // view 3
    s->PlayMotion("STAND_%d", true, 0);
    s->Update(0.03);
    EXPECT_EQ(s->current_motion(), "STAND_3");
    EXPECT_NEAR(s->sprite()->total_time, 0.03, 1e-9);
    s->PlayMotion("RUN_%d", true, 0.01);  // another motion: starts afresh at the start time
    // PlayMotion on an updating object formats and starts the motion at once, without waiting for
    // the next Update.
    EXPECT_EQ(s->current_motion(), "RUN_3");
    EXPECT_NEAR(s->sprite()->total_time, 0.01, 1e-9);
    s->Update(0.02);
    EXPECT_NEAR(s->sprite()->total_time, 0.03, 1e-9);
    ViewFrom(90);  // view 2 of the same motion: its time goes on
    // The time goes from 0.03 to 0.05 although the animation changes from RUN_3 to RUN_2.
    // Restarting on a view change would make a walking character stutter as the camera turns.
    s->Update(0.02);
    EXPECT_EQ(s->current_motion(), "RUN_2");
    EXPECT_NEAR(s->sprite()->total_time, 0.05, 1e-9);
    // A motion requested while the object rests starts at the step of its first update.
    s->flags = 0;
    s->PlayMotion("STAND_%d", true, 0);
    s->flags = mirabek::object_flag::kUpdate;
    s->Update(0.02);
    EXPECT_EQ(s->current_motion(), "STAND_2");
    // The first update starts the motion at its own step, 0.02, and then advances it by the same
    // step, which makes 0.04.
    EXPECT_NEAR(s->sprite()->total_time, 0.04, 1e-9);
}

// PlayMotion may refresh the sprite but must not count as a frame: a timeline attached to the
// object would otherwise advance on each call.
TEST_F(FieldObjectTest, PlayMotionStartsAtTheStartTimeWithoutRunningTheTimeline) {
    auto s = Sprite(1);
    ASSERT_TRUE(s);
    auto record = std::make_shared<mirabek::TimelineRecord>();
    record->object = s;
    record->keys.push_back({});
    record->keys.back().kind = mirabek::timeline_key::kPosition;
    record->keys.back().duration = 1;
    // The key would carry the object to x = 10 within one second, so any time that reached the
    // timeline would show in its elapsed value.
    record->keys.back().target = {10, 0, 0, 0};
    mirabek::ObjectTimelines().push_back(record);
    s->PlayMotion("STAND_%d", false, 0.05);
    EXPECT_EQ(s->current_motion(), "STAND_1");
    EXPECT_NEAR(s->sprite()->total_time, 0.05, 1e-9);
    EXPECT_EQ(record->elapsed, 0);
    EXPECT_DOUBLE_EQ(s->GetMotionLength("RUN_2"), 0.15);
    // A null name asks for the length of the current motion, and an unknown name gives 0 instead
    // of failing.
    EXPECT_DOUBLE_EQ(s->GetMotionLength(nullptr), 0.15);
    EXPECT_DOUBLE_EQ(s->GetMotionLength("FLY"), 0);
}

TEST_F(FieldObjectTest, TheSpriteIsPlacedAndDrawnByItsOwner) {
    auto s = Sprite(1);
    ASSERT_TRUE(s);
    mirabek::ObjectDescription d = s->description();
    d.height_offset = 2;
    d.size = 2;
    s->ApplyDescription(d);
    s->SetPosition(1, 2, 3);
    s->SetOffset(0.5f, 0, -1);
    s->SetScale(1, 3, 1);
    s->SetColor(1, 0.5f, 0, 0.25f);
    s->SetRotation(0, 0, 0.3f);
    s->SetTimeScale(2);
    s->PlayMotion("STAND", true, 0);
    s->Update(0.01);
    const ISprite& sprite = *s->sprite();
    // Position, offset and height offset add up: x is 1 + 0.5, y is 2 + 0 + 2 and z is 3 − 1. The
    // description's size multiplies the scale, giving 2 × 1 across and 2 × 3 up.
    EXPECT_FLOAT_EQ(sprite.x, 1.5f);
    EXPECT_FLOAT_EQ(sprite.y, 4);
    EXPECT_FLOAT_EQ(sprite.z, 2);
    EXPECT_FLOAT_EQ(sprite.scale_x, 2);
    EXPECT_FLOAT_EQ(sprite.scale_y, 6);
    // Packed as ARGB with each channel rounded: 0.25 × 255 is 63.75, so 0x40, then 1 gives 0xFF,
    // 0.5 gives 0x80 and 0 gives 0x00.
    EXPECT_EQ(sprite.colour, 0x40FF8000u);
    EXPECT_FLOAT_EQ(sprite.angle, 0.3f);
    EXPECT_NEAR(sprite.total_time, 0.02, 1e-9);  // started by PlayMotion, advanced by the scaled step
    // Nothing moves while bit 0 is clear.
    s->flags = mirabek::object_flag::kDraw;
    s->SetPosition(9, 9, 9);
    // The new position is stored in the object, but only Update hands it to the sprite, which
    // therefore still stands at 1.5.
    s->Update(0.01);
    EXPECT_FLOAT_EQ(s->sprite()->x, 1.5f);
}

// ---- the mesh character -------------------------------------------------------------------------------

TEST_F(FieldObjectTest, TheMeshCharacterPlacesItsModelAndFadesAsAWhole) {
    // The factory is given only chara\doll; the program/mesh folder and the .x extension are added
    // to it.
    sandbox_.WriteFile("program/mesh/chara/doll.x", field_test::QuadMesh({{-1, -1, 1, 1, 0, 1, 0, 0, ""}}));
    auto object = mirabek::CreateFieldObject(mirabek::object_kind::kModel, "chara\\doll");
    auto doll = std::dynamic_pointer_cast<mirabek::CModelObj>(object);
    ASSERT_TRUE(doll);
    ASSERT_TRUE(doll->map() && doll->map()->model());
    quenlow::field::CModel& model = *doll->map()->model();
    // With neither flag set the model does not run on its own clock, so its time moves only by the
    // step passed to Update, checked below as 0.1.
    EXPECT_FALSE(model.flags() & quenlow::field::CModel::kAnimated);
    EXPECT_FALSE(model.flags() & quenlow::field::CModel::kGlobalTime);
    EXPECT_EQ(mirabek::FieldObjectList().size(), 1u);

    mirabek::ObjectDescription d = doll->description();
    d.height_offset = 1;
    doll->ApplyDescription(d);
    doll->SetPosition(10, 0, 0);
    doll->SetPivot(1, 0, 0);
    doll->SetRotation(d3d::kPi / 2, 0, 0);  // a quarter turn about the pivot
    doll->SetScale(2, 2, 2);
    doll->SetColor(0.2f, 0.4f, 0.6f, 0.5f);
    doll->Update(0.1);
    d3d::Vector3 at;
    // (1, 0, 0) is the pivot: scaled to (2, 0, 0), turned about (1, 0, 0) to (1, 0, -1), then moved.
    d3d::Vec3TransformCoord(&at, {1, 0, 0}, model.Local());
    // The position adds 10 to x and the height offset adds 1 to y, both after scaling and turning,
    // so they are not doubled by the scale of 2: (1, 0, −1) becomes (11, 1, −1).
    EXPECT_NEAR(at.x, 11, 1e-4);
    EXPECT_NEAR(at.y, 1, 1e-4);
    EXPECT_NEAR(at.z, -1, 1e-4);
    EXPECT_NEAR(model.time(), 0.1, 1e-9);

    // Only the alpha reaches the mesh: its vertex colours take 128, their RGB stay.
    MeshContainer* c = model.mesh()->root_frame()->container();
    // The mesh may hang on the root frame itself or on its first child, so both are tried before
    // giving up.
    if (!c) c = model.mesh()->root_frame()->child_frame()->container();
    ASSERT_NE(c, nullptr);
    const int32_t offset = GetVertexElementOffset(c->mesh.get(), d3d::DeclUsage::Color, 0);
    // A negative offset would make the copy below read in front of the vertex buffer.
    ASSERT_GE(offset, 0);
    uint32_t colour = 0;
    // The colour sits at a byte offset inside a vertex, so it is copied out instead of being read
    // through a cast pointer.
    std::memcpy(&colour, c->mesh->vertices() + offset, 4);
    EXPECT_EQ(colour >> 24, 128u);
}

// The quad has no animation sets, so asking for one leaves a single log line that names it, and
// its length reads as 0.
TEST_F(FieldObjectTest, AMissingMeshAnimationIsLoggedAndKeepsTheRunningOne) {
    sandbox_.WriteFile("program/mesh/chara/doll.x", field_test::QuadMesh({{-1, -1, 1, 1, 0, 1, 0, 0, ""}}));
    auto doll = std::dynamic_pointer_cast<mirabek::CModelObj>(
        mirabek::CreateFieldObject(mirabek::object_kind::kModel, "chara\\doll"));
    ASSERT_TRUE(doll);
    graphics_test::LogCapture log;
    mirabek::PlayMeshAnimation(*doll->map(), "WALK", 0.2);
    ASSERT_EQ(log.count_containing("D3DObject::SetAnimation: "), 1u);
    EXPECT_EQ(log.count_containing(":WALK\""), 1u);
    EXPECT_DOUBLE_EQ(doll->GetMotionLength("WALK"), 0);
    // A path leaving the data folders is refused before anything is read.
    EXPECT_EQ(mirabek::CreateFieldObject(mirabek::object_kind::kModel, "..\\..\\etc\\doll"), nullptr);
}

// Three walkers share one sprite file and differ in yaw and alpha, which exercises the mirrored,
// the plain and the translucent path in one picture.
TEST_F(FieldObjectTest, SpritesSeenFromEitherSideDrawAsTheGoldenPicture) {
    // Views 2 show both cells (red and blue on the left, green on the right), view 4 the left cell.
    WriteCells("cells.png");
    graphics_test::SpriteFile f = TwoCells({{"STAND_2", "p3"}, {"STAND_4", "p1"}});
    for (auto& part : f.parts) part.dy = -8;  // standing on the anchor
    WriteSprite("walker", f);
    struct Placed {
        float x, z, yaw_degrees, alpha;
    };
    std::vector<std::shared_ptr<mirabek::CSpriteObj>> walkers;
    // The environment's camera stays at azimuth 0, so each yaw is also the relative angle: 90°
    // gives view 2 mirrored, 270° view 2 unmirrored and 0° view 4. The third walker stands further
    // back and is half transparent.
    for (const Placed& p : {Placed{-1.3f, 0, 90, 1}, {1.3f, 0, 270, 1}, {0, 2, 0, 0.5f}}) {
        auto w = std::dynamic_pointer_cast<mirabek::CSpriteObj>(
            mirabek::CreateFieldObject(mirabek::object_kind::kSprite, "walker"));
        ASSERT_TRUE(w);
        mirabek::ObjectDescription d = w->description();
        d.direction_count = 8;
        d.size = 5;  // a cell is one world unit
        w->ApplyDescription(d);
        w->SetPosition(p.x, 0, p.z);
        w->SetYaw(p.yaw_degrees * kDegree);
        w->SetColor(1, 1, 1, p.alpha);
        w->PlayMotion("STAND_%d", true, 0);
        walkers.push_back(w);
    }
    D3D_SetViewport({0, 0, width_, height_, 0, 1});
    D3D_SetView({0, 1.5f, -6}, {0, 0.5f, 0}, {0, 1, 0});
    D3D_SetProjection(d3d::kPi / 4, static_cast<float>(width_) / static_cast<float>(height_), 1, 20);
    D3D_UpdateScreenTransform();
    device()->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xFF202020, 1.0f, 0);
    Prepare2D();
    // Taken after the clear and before any walker is drawn, so the comparison below detects a
    // single changed pixel.
    const auto before = BackBuffer();
    // A translucent character has no part in the opaque pass, and nobody draws a sprite
    // that the frame's pass advances.
    walkers[2]->DrawInPass(0, true);
    walkers[0]->DrawInPass(5, false);
    // Only the update bit is left, so this walker is skipped for its missing draw bit even in a
    // pass that would otherwise show it.
    walkers[1]->flags = mirabek::object_flag::kUpdate;
    walkers[1]->DrawInPass(5, true);
    EXPECT_EQ(BackBuffer().pixels, before.pixels);
    // The draw bit is added back; without it the picture would lack the unmirrored walker.
    walkers[1]->flags |= mirabek::object_flag::kDraw;
    for (const auto& w : walkers) w->DrawInPass(5, true);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "field_object_sprites.png", 3, 8));
}

// Uses a model with an animation controller and two sets of different length, Walk at 1.0 s and
// Idle at 0.5 s, so a length or index taken from the wrong set is noticed.
TEST_F(FieldObjectTest, TheMeshCharacterCrossFadesItsAnimationSets) {
    const std::vector<uint8_t> bytes = xwriter::SampleModel().Write(xwriter::Encoding::Text, false);
    sandbox_.WriteFile("program/mesh/chara/walker.x", std::string(bytes.begin(), bytes.end()));
    auto walker = std::dynamic_pointer_cast<mirabek::CModelObj>(
        mirabek::CreateFieldObject(mirabek::object_kind::kModel, "chara\\walker"));
    ASSERT_TRUE(walker);
    D3DObject* mesh = walker->map()->model()->mesh();
    // Without a controller there are no sets to switch, and the checks below would mean nothing.
    ASSERT_TRUE(mesh && mesh->controller);
    walker->PlayMotion("Walk", true, 0);
    EXPECT_EQ(walker->current_motion(), "Walk");
    EXPECT_EQ(mesh->current_animation, mesh->FindAnimation("Walk"));
    // The top four flag bits hold the end-of-motion mode. They are clear for a looping motion and
    // equal kHoldAtEnd for one played once, and the mask keeps unrelated low bits out of the
    // comparison.
    EXPECT_EQ(mesh->flags & 0xF0000000u, 0u);
    EXPECT_DOUBLE_EQ(walker->GetMotionLength(nullptr), 1.0);
    EXPECT_DOUBLE_EQ(walker->GetMotionLength("Idle"), 0.5);
    walker->Update(0.1);
    walker->PlayMotion("Idle", false, 0.25);
    EXPECT_EQ(walker->current_motion(), "Idle");
    EXPECT_EQ(mesh->current_animation, mesh->FindAnimation("Idle"));
    EXPECT_EQ(mesh->flags & 0xF0000000u, D3DObject::kHoldAtEnd);
    // A set the mesh lacks leaves the running one.
    graphics_test::LogCapture log;
    walker->PlayMotion("Fly", true, 0);
    EXPECT_EQ(log.count_containing("D3DObject::SetAnimation: "), 1u);
    // The failed request is logged, and Idle remains the current set.
    EXPECT_EQ(mesh->current_animation, mesh->FindAnimation("Idle"));
}

}  // namespace field_object_test
