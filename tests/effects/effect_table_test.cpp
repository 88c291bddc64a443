// The effect table: which numbers have rows, what the rows hand the effect-classes
// service, the pieces and sounds they make, the objects they return, and that the
// numbers of a shared row make the same effect.
#include "effects/dispatch/effect_table.h"

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/dispatch/effect_classes_service.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/elements/blizzard.h"
#include "effects/elements/cast_marks.h"
#include "effects/elements/enchant_effects.h"
#include "effects/elements/fire_breath.h"
#include "effects/elements/ice_crystals.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_sound.h"
#include "effects/thunder/thunder_field.h"
#include "tests/effects/recipe_fixture.h"
#include "tests/effects/recording_effect_classes.h"

namespace effects_test {
namespace effect_table_test {

using platform::d3d::Vector3;
using Values = std::vector<std::string>;

// An object as the effect classes hand back.
class Made : public CEffect {
public:
    // Made directly rather than through the effect list, so it starts unregistered and a test can
    // compare the pointer a row returns with the one it handed in.
    Made() : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 0) {}
    bool Update(double) override { return true; }
};

// Installs the real table over a recording service. A test plays a number and then compares the
// recorded calls, pieces, sounds and effect list.
class EffectTableTest : public RecipeTest {
protected:
    void SetUp() override {
        RecipeTest::SetUp();
        // Clearing first means that a row found by a test comes from the installation two lines
        // down and not from an earlier test.
        ClearEffectRecipes();
        SetEffectClasses(&classes_);
        quenlow::effects::InstallEffectTable();
    }
    void TearDown() override {
        // The global service pointer refers to a member of this fixture, so it has to be dropped
        // before the fixture is destroyed. The recipes and the interface flag are global as well
        // and would carry over into the next test.
        SetEffectClasses(nullptr);
        ClearEffectRecipes();
        InterfaceEffectFlag = false;
        RecipeTest::TearDown();
    }
    // The base request the expected texts are written against: position (1, 2, 3), target (4, 5,
    // 6), power 3, param1 2.5 and param2 1. A test overrides what it needs before playing.
    static EffectRequest Request(int32_t id) {
        EffectRequest r;
        r.id = id;
        r.position = {1, 2, 3};
        r.target = {4, 5, 6};
        r.power = 3;
        r.param1 = 2.5f;
        r.param2 = 1;
        return r;
    }
    // Everything a run left behind, as text, to compare two numbers' effects.
    std::vector<std::string> Trace() const {
        // Groups the text by kind: service calls, then pieces, then sounds. Two runs therefore
        // compare equal even if calls and sounds were interleaved differently; order between kinds
        // needs its own test.
        std::vector<std::string> out;
        for (const auto& call : classes_.calls) {
            std::string line = call.name;
            for (const auto& v : call.values) line += " " + v;
            out.push_back(line);
        }
        for (const auto& p : pieces_)
            out.push_back(p.texture + " " + std::to_string(p.piece->start.colour) + " " +
                          std::to_string(p.piece->time) + " " + std::to_string(p.piece->start.rotation));
        for (const auto& s : Sounds()) out.push_back(s);
        // The size of the effect list catches objects that show up neither as a call nor as a
        // piece.
        out.push_back(std::to_string(EffectList().size()));
        return out;
    }
    // Returns to a clean start between two runs in one test. Reseeding the generator is what lets
    // two runs with random draws be compared as text. The prepared results of the recorder are not
    // cleared, so they keep applying after a reset.
    void Reset() {
        classes_.calls.clear();
        pieces_.clear();
        sound_.plays.clear();
        CEffect::DestroyAll();
        xorshift128_state() = kRecipeSeed;
    }
    RecordingEffectClasses classes_;
};

TEST_F(EffectTableTest, EveryNumberOfTheTablesAndItsSharersHasARow) {
    // In this range 106, 108 and 109 have no row. 107 does, which is why it is named apart from
    // the gap.
    for (int32_t id = 1; id <= 120; ++id)
        EXPECT_EQ(HasEffectRecipe(id), id < 106 || id > 109 || id == 107) << id;
    for (int32_t id : {142, 145, 148, 161, 225, 226, 227, 339, 340, 355, 356, 360, 361, 362, 380, 381, 599})
        EXPECT_TRUE(HasEffectRecipe(id)) << id;
}

// Rows that only hand their values to the effect classes.
TEST_F(EffectTableTest, RowsHandTheServiceTheirValues) {
    struct Case {
        int32_t id;
        // Set per case because some rows branch on it: number 63 passes 5 for a power of 0 and the
        // power itself for 2.
        float power;
        std::vector<std::pair<std::string, Values>> calls;
    };
    // How the recorder prints the base request's position and target. The order matters in several
    // rows: the second call of number 399 has them swapped.
    const std::string at = "(1, 2, 3)", to = "(4, 5, 6)";
    // Calls are listed in the order the row makes them, with every argument as text. Some values
    // are derived: number 195 passes 7.5 = 3 × 2.5, power times param1. Number 234 makes one call,
    // then ten more with delays from 0 to 0.45 in steps of 0.05. Number 430 goes outwards in z
    // from the position, 3, 8, −2, 13, −7, alternating sides by steps of 5. Number 190 appears
    // twice because its last two arguments change with the power.
    const Case cases[] = {
        {26, 3, {{"EffectRecipe026", {at, "1"}}}},
        {24, 3, {{"EffectRecipe024", {at, "3", "2.5"}}}},
        {25, 3, {{"NewCRevival", {at, "3", "2", "3", "1"}}}},
        {41, 3, {{"NewCUpper", {at, "3", "0xc8c85032", "1", "1", "5"}}}},
        {86, 3, {{"NewCUpper", {at, "3", "0xc8000000", "1", "1", "2"}}}},
        {52, 3, {{"EffectRecipe051", {at, "2", "3", "true"}}}},
        {53, 3, {{"EffectRecipe053", {at, "3", "2", "true"}}}},
        {63, 0, {{"EffectRecipe063", {at, to, "5", "2.5", "1", "0"}}}},
        {63, 2, {{"EffectRecipe063", {at, to, "2", "2.5", "1", "0"}}}},
        {73, 3, {{"NewCProjectile", {"2", at, "(2.5, 4.5, 4.5)", to, "4.5", "2.5"}}}},
        {82, 3, {{"EffectRecipe082", {at, to, "3", "0"}}}},
        {92, 3, {{"EffectRecipe029", {at, "9"}}, {"EffectRecipe081", {at, to, "3", "0"}}}},
        {89,
         3,
         {{"NewCHealing", {at, "3", "2.5", "0.9", "0xc86464c8", "0", "0"}},
          {"NewCCureBadStatus", {at, "3", "0x78ffffff", "1"}}}},
        {22, 3, {{"NewCHealing", {at, "3", "2.5", "1", "0xc86464c8", "6", "10.8"}}}},
        {90, 3, {{"EffectRecipe090", {at, "3", "0", "(0, 0, 1)"}}}},
        {19, 3, {{"BuildCProjectile", {"request 19"}}}},
        {5, 3, {{"EffectRecipe005", {at, "0", "3"}}}},
        {144,
         3,
         {{"EffectRecipe144", {at, "3", "0", "1", "1.4", "4.5", "0", "0"}},
          {"EffectRecipe137", {"request 144"}},
          {"NewCHitThrust2", {at, "(0, 0, 0)", "1.5", "0"}},
          {"NewCFlareBurst", {at, "0", "3", "0.6", "0"}}}},
        {190, 3, {{"NewCIceNeedle2", {at, "(0, 0, 1)", "1", "3.5"}}}},
        {190, 12, {{"NewCIceNeedle2", {at, "(0, 0, 1)", "2", "4"}}}},
        {199, 3, {{"EffectRecipe199", {at, "3", "2.5", "0"}}}},
        {229, 3, {{"EffectRecipe229", {at, "3", "2", "1"}}}},
        {189, 3, {{"EffectRecipe189", {at, "3", "0"}}}},
        {183, 3, {{"EffectRecipe061", {at, "3"}}}},
        {212, 3, {{"NewCRuruvaBomb", {at, "17", "3"}}}},
        {213, 3, {{"NewCPointCure", {"(1, 5, 3)", "3", "0xc8c86496", "0", "1"}}}},
        {195, 3, {{"NewCSwordSkill", {at, "3", "7.5", "0", "1"}}}},
        {234,
         3,
         {{"EffectRecipe234", {at, "3", "9", "s_ring0"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.05"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.1"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.15"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.2"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.25"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.3"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.35"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.4"}},
          {"EffectRecipe234B", {at, "3", "9", "0.5", "0.45"}}}},
        {252, 3, {{"EffectRecipe144", {at, "3", "162", "0", "1", "0", "0", "0"}}}},
        {270, 3, {{"EffectRecipe201", {at, "3", "180", "0"}}}},
        {311, 3, {{"EffectRecipe081", {at, to, "1", "0"}}}},
        {315, 3, {{"NewCDrain", {at, to, "1"}}}},
        {317, 3, {{"NewCRevival", {at, "3", "2", "0", "0"}}}},
        {321, 3, {{"SpawnSlashHit", {at, "3", "2.5", "0", "1", "0", "false", "4", "0", "false"}}}},
        {323, 3, {{"SpawnSlashHit", {at, "3", "2.5", "0", "3", "6", "true", "4", "0", "true"}}}},
        {309, 3, {{"EffectRecipe308", {at, "3", "2.5", "0", "1.4", "4.5", "0"}}}},
        {347, 3, {{"NewCDarkMagic", {at, "7.5", "1", "20", "1", "1"}}}},
        {333, 20, {{"NewCMolotov", {at, "20", "0", "1.3", "60", "8", "0.04", "1.2"}}}},
        {335, 20, {{"NewCMolotov", {at, "20", "20", "1.3", "60", "18", "0.03", "1.6"}}}},
        {244, 3, {{"EffectRecipe210", {"request 244"}}}},
        {399,
         3,
         {{"EffectRecipe063", {at, to, "5", "2.5", "0", "0"}}, {"EffectRecipe082", {to, at, "1", "2.5"}}}},
        {406, 3, {{"LaunchInterfaceCutIn", {"2", "1", "3", "0", "0"}}}},
        {608, 3, {{"EffectRecipe608", {at, "0", "3"}}}},
        {417, 3, {{"NewCRevival", {at, "3", "4", "0", "1"}}}},
        {425, 4, {{"NewCIceberg", {at, "(2.8, 1, 2.8)", "1.4"}}}},
        {427, 5, {{"NewCTempest", {at, "3"}}}},
        {468,
         3,
         {{"SpawnSlashHit", {at, "3", "3.40282e+38", "3.40282e+38", "3", "6", "true", "4", "0", "true"}}}},
        {449, 3, {{"EffectRecipe448", {"sword_n", at, to}}}},
        {543,
         3,
         {{"SpawnGlowRings", {at, "0", "3", "6", "0.3", "0"}},
          {"SpawnGlowRings", {at, "0", "3", "6", "0.3", "0.02"}}}},
        {557, 3, {{"NewCCutIn", {"2", "-1", "1", "(0, 0, 0)", "1", "1", "false", "0"}}}},
        {556, 3, {{"NewCCutIn", {"20", "-1", "1", "(0, 0, 0)", "1", "1", "false", "0"}}}},
        {589, 3, {{"EffectRecipe016", {at, "3", "0"}}, {"NewCDownHitEx", {at, "1.5"}}}},
        {591,
         3,
         {{"SpawnSlashHit", {at, "3", "3.40282e+38", "3.40282e+38", "3", "0", "true", "3", "0", "true"}}}},
        {532,
         3,
         {{"NewCFire", {at, "3", "3", "0.45", "9", "13", "0x786464c8", "0xc83232c8", "0", "0.035", "1.4"}}}},
        {574, 3, {{"NewCHitThrust2", {at, "(0, 0, 1)", "3", "1"}}}},
        {491, 3, {{"EffectRecipe491", {at, "3"}}}},
        {564, 3, {{"EffectRecipe564", {at, "3"}}}},
        {654, 0, {{"EffectRecipe654", {at, to, "3", "0", "2.5"}}}},
        {654, 2, {{"EffectRecipe654", {at, to, "2", "0", "2.5"}}}},
        {430,
         4,
         {{"EffectRecipe430", {"(1, 3, 3)", "2"}},
          {"EffectRecipe430", {"(1, 3, 8)", "2"}},
          {"EffectRecipe430", {"(1, 3, -2)", "2"}},
          {"EffectRecipe430", {"(1, 3, 13)", "2"}},
          {"EffectRecipe430", {"(1, 3, -7)", "2"}},
          {"EffectRecipe430B", {at, "4"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Reset();
        EffectRequest r = Request(c.id);
        r.power = c.power;
        // These rows return no object, even where the service built something.
        EXPECT_EQ(PlayEffect(r), nullptr);
        // Stops this test on a wrong count, so the loop below cannot index past the recorded
        // calls.
        ASSERT_EQ(classes_.calls.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(classes_.calls[i].name, c.calls[i].first);
            EXPECT_EQ(classes_.calls[i].values, c.calls[i].second);
        }
    }
}

TEST_F(EffectTableTest, RowsPlayTheirSoundsInOrder) {
    struct Case {
        int32_t id;
        float power;
        Values sounds;
    };
    // Lists the sounds that start at once; delayed ones are still waiting on the effect list.
    // Number 60 shows the power steps: two sounds at 4, a third at 5 and a fourth at 7.
    const Case cases[] = {
        {7, 3, {"ef082", "ef109"}},
        {34, 3, {"ef072", "ef098"}},
        {60, 4, {"ef064", "ef228"}},
        {60, 5, {"ef064", "ef228", "ef704"}},
        {60, 7, {"ef064", "ef228", "ef704", "ef703"}},
        {65, 3, {"sb022"}},
        {64, 3, {"ef907"}},  // the other two wait 0.1 and 0.2 s
        {94, 3, {"ef077c"}},
        {175, 3, {"sb020"}},
        {176, 3, {"sb020", "sb023"}},
        {215, 7, {"ef063", "ef064", "ef704", "ef703"}},
        {216, 3, {"ef064", "ef063"}},
        {184, 3, {"ef078c", "ef079"}},
        {285, 3, {"sb002", "sb005", "ef064"}},
        {286, 3, {"sb002", "sb005", "ef064", "ef060"}},
        {292, 3, {"sb020"}},
        {293, 3, {"sb021"}},
        {297, 3, {"sb024"}},
        {299, 3, {"sb021", "sb023"}},
        {320, 3, {"ef70z2", "ef933"}},
        {331, 3, {"ef109"}},
        {333, 3, {"ef063", "ef064"}},
        {335, 3, {"ef063", "ef064", "ef704", "ef703"}},
        {343, 3, {}},  // both wait param1 seconds
        {373, 3, {"sc015"}},
        {413, 3, {"ef153", "ef931", "ef930b", "ef803"}},
        {453, 3, {"ef098"}},
        {455, 3, {"sb020"}},  // the other four wait for their hits
        {456, 3, {}},
        {505, 3, {"sb005"}},
        {533, 3, {"ef063", "ef064", "ef704", "ef703"}},
        {528, 3, {"ef063", "ef064"}},
        {539, 3, {"ef153", "ef931", "ef930", "ef803"}},
        {583, 3, {"ef109", "ef805", "se910", "se911", "ef060", "ef073"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Reset();
        EffectRequest r = Request(c.id);
        r.power = c.power;
        PlayEffect(r);
        EXPECT_EQ(Sounds(), c.sounds);
    }
    // Number 9 plays its sound before the magic squares are built.
    Reset();
    PlayEffect(Request(9));
    // front() needs a sound to be there, so an empty list ends the test here.
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds().front(), "ef805");
    EXPECT_EQ(classes_.calls.size(), 3u);
    // The last of the three calls ends in 0.6.
    EXPECT_EQ(classes_.calls[2].values.back(), "0.6");
    // Number 220 too: its sounds come before the flash's pieces exist.
    Reset();
    PlayEffect(Request(220));
    EXPECT_EQ(Sounds(), (Values{"ef925b", "ef077c", "ef048", "ef082", "ef810"}));
}

TEST_F(EffectTableTest, ElementPulsesTakeTheElementColour) {
    struct Case {
        int32_t element;
        uint32_t colour;
    };
    // Elements 3 and 1 have colours of their own; 0 and 7 both fall back to white.
    for (const Case c :
         {Case{3, 0x5064FA14}, Case{1, 0x64C85050}, Case{0, 0x64FFFFFF}, Case{7, 0x64FFFFFF}}) {
        SCOPED_TRACE(c.element);
        Reset();
        EffectRequest r = Request(6);
        r.element = c.element;
        PlayEffect(r);
        ASSERT_EQ(pieces_.size(), 6u);
        // Two groups of three pieces, the second 0.1 s behind the first: 0, 0.08, 0 becomes 0.1,
        // 0.18, 0.1. A waiting piece has a negative time, so a wait of 0.08 is stored as −0.08.
        const double waits[] = {0, 0.08, 0, 0.1, 0.18, 0.1};
        for (size_t i = 0; i < 6; ++i) {
            // Pieces 2 and 5 are the rims, which stay white whatever the element is.
            const bool rim = i % 3 == 2;
            EXPECT_EQ(pieces_[i].texture, rim ? "circle_04" : "circle_11");
            EXPECT_EQ(pieces_[i].piece->start.colour, rim ? 0x64FFFFFFu : c.colour);
            EXPECT_DOUBLE_EQ(pieces_[i].piece->time, -waits[i]);
        }
        // The streaks are effects of their own and not pieces, so they are counted by type on the
        // effect list.
        int32_t streaks = 0;
        for (const auto& slot : EffectList())
            streaks += dynamic_cast<const efEffect::CConcentrate*>(slot.effect.get()) != nullptr;
        EXPECT_EQ(streaks, 2);
    }
}

TEST_F(EffectTableTest, ReturnedObjectsAreRegisteredAsTheRowSays) {
    // These numbers return an object that is not on the effect list; putting it there is left to
    // the caller.
    for (int32_t id : {97,  100, 103, 105, 110, 111, 112, 113, 114, 115, 116,
                       117, 118, 119, 120, 121, 125, 126, 143, 149, 158}) {
        SCOPED_TRACE(id);
        Reset();
        // Raised before the call so that a row which lowers it can be told apart: the numbers in
        // the list from 121 to 125 leave it false.
        InterfaceEffectFlag = true;
        EffectRequest r = Request(id);
        r.param1 = 0.5f;
        auto object = PlayEffect(r);
        ASSERT_TRUE(object);
        EXPECT_FALSE(object->registered());
        if (id >= 121 && id <= 125) {
            EXPECT_FALSE(InterfaceEffectFlag);
        }
        // Lowered again so the next number does not start with the flag this one may have left
        // raised.
        InterfaceEffectFlag = false;
    }
    for (int32_t id : {281}) {
        Reset();
        auto object = PlayEffect(Request(id));
        ASSERT_TRUE(object) << id;
        EXPECT_FALSE(object->registered()) << id;
    }
    // The enchant is returned either way, but a param1 of 0 adds one call to the service.
    for (float param1 : {0.0f, 1.0f}) {
        Reset();
        EffectRequest r = Request(372);
        r.param1 = param1;
        auto enchant = PlayEffect(r);
        ASSERT_TRUE(enchant);
        EXPECT_FALSE(enchant->registered());
        EXPECT_EQ(classes_.calls.size(), param1 == 0 ? 1u : 0u);
    }
    // These objects are already on the effect list when they come back, so a caller must not treat
    // them like the group above.
    for (int32_t id : {101, 102, 107, 127, 129, 146, 348, 349}) {
        SCOPED_TRACE(id);
        Reset();
        auto object = PlayEffect(Request(id));
        ASSERT_TRUE(object);
        EXPECT_TRUE(object->registered());
    }
    // The black hole's and the blizzard's row sounds come before the object's own.
    Reset();
    PlayEffect(Request(107));
    const Values sounds = Sounds();
    // Guards the range of five taken below. More sounds may follow, since the object plays its
    // own.
    ASSERT_GE(sounds.size(), 5u);
    EXPECT_EQ(Values(sounds.begin(), sounds.begin() + 5),
              (Values{"ef146b", "ef153", "ef931", "ef940", "ef077b"}));
    // Rows whose object the service builds hand back what it built.
    auto made = std::make_shared<Made>();
    // The recorder returns this object from the named operations, which lets the test tell a row
    // that passes the result on from one that drops it.
    for (const char* op :
         {"NewCUpperHitEx", "EffectRecipe136", "NewCFlareBurst", "EffectRecipe209", "NewCPointCure"})
        classes_.results[op] = made;
    for (int32_t id : {131, 133, 156, 136, 153, 144, 209, 213, 214})
        EXPECT_EQ(PlayEffect(Request(id)), made) << id;
    // These return null even with the results above prepared.
    for (int32_t id : {130, 150, 152}) EXPECT_EQ(PlayEffect(Request(id)), nullptr) << id;
    // Rows that build something but hand nothing back.
    for (int32_t id : {1, 36, 49, 59, 211, 216}) {
        Reset();
        EXPECT_EQ(PlayEffect(Request(id)), nullptr) << id;
        EXPECT_FALSE(EffectList().empty()) << id;
    }
    // The smoke ball and its disc are the service's.
    Reset();
    EXPECT_EQ(PlayEffect(Request(4)), nullptr);
    ASSERT_EQ(classes_.calls.size(), 1u);
    EXPECT_EQ(classes_.calls[0].name, "SpawnSmokeBall");
}

TEST_F(EffectTableTest, GroundFiresComeBackRunForward) {
    struct Case {
        int32_t id;
        // The seconds on the fire's clock when the row returns it. The row has already run the
        // fire forward, so it looks as if it had been burning for that long.
        double ran;
        std::string size, colour;
    };
    for (const Case& c : {Case{282, 0.6, "12", "0xa0c85032"}, Case{283, 3.0, "51", "0xa0a0a0a0"}}) {
        SCOPED_TRACE(c.id);
        Reset();
        auto fire = std::make_shared<Made>();
        classes_.results["NewCGroundFire"] = fire;
        EXPECT_EQ(PlayEffect(Request(c.id)), fire);
        EXPECT_NEAR(fire->time, c.ran, 1e-9);
        // Having been run forward does not put it on the effect list.
        EXPECT_FALSE(fire->registered());
        ASSERT_EQ(classes_.calls.size(), 1u);
        // The third and fourth arguments are the ones that differ between the two numbers: size
        // and colour.
        EXPECT_EQ(classes_.calls[0].values[2], c.size);
        EXPECT_EQ(classes_.calls[0].values[3], c.colour);
    }
}

TEST_F(EffectTableTest, HitAnglesAreDegreesMirroredByTheFacing) {
    struct Case {
        float param1, angle, degrees;
    };
    // The angle is brought into 0 to 360, and a negative facing negates it first. −90 becomes 270,
    // or 90 when mirrored; 30 stays 30, or becomes −30 = 330.
    for (const Case c : {Case{-90, 0, 270}, Case{-90, -1, 90}, Case{30, 0, 30}, Case{30, -1, 330}}) {
        SCOPED_TRACE(c.degrees);
        Reset();
        EffectRequest r = Request(292);
        r.param1 = c.param1;
        r.rotation[0] = c.angle;
        r.param2 = 2;
        PlayEffect(r);
        // The row's output is kept as text, then the same hit is built by hand from the same seed.
        // Equal traces show that the row adds nothing of its own and makes its random draws in the
        // same order.
        const auto row = Trace();
        Reset();
        uint32_t first, second, third, fourth;
        // Kind 2 comes from param2 of the request; the palette gives four colours, of which the
        // burst takes two and the balls the third.
        HitPalette1ByKind(2, &first, &second, &third, &fourth);
        // Degrees are turned into radians here, so the mirrored angle has to match the row's
        // exactly for the rotation texts to agree.
        SpawnHitBurst(r.position, first, r.power, c.degrees * (platform::d3d::kPi / 180), second, 1.2f, true,
                      0);
        SpawnBallBurst3D(r.position, third, 0.15f, 1.1f * r.power, 8, 0.6, 0);
        PlayEffectSE("sb020", 100, 0);
        EXPECT_EQ(Trace(), row);
    }
    // Kinds outside 1..6 take the default colours.
    for (int32_t id : {297, 300, 302}) {
        Reset();
        EffectRequest r = Request(id);
        r.param1 = 0;
        PlayEffect(r);
        const auto none = Trace();
        Reset();
        // 9 lies above the range and 0 below it, and both must give the same trace.
        r.param1 = 9;
        PlayEffect(r);
        EXPECT_EQ(Trace(), none) << id;
    }
}

TEST_F(EffectTableTest, HakutoFacingSnapsToAnAxis) {
    struct Case {
        Vector3 target;
        std::string facing;
    };
    // The longer of the x and z distances from (1, 2, 3) decides the axis, and its sign the
    // direction. Target (−5, 2, 4) is −6 in x and 1 in z, so it faces −x; target (2, 2, −1) is 1
    // in x and −4 in z, so it faces −z. The tiny values in place of 0 are what float sine and
    // cosine give at π/2 and π, so the texts also pin down that the direction is computed from an
    // angle.
    const Case cases[] = {
        {{-5, 2, 4}, "(-1, 0, -4.37114e-08)"},  // |dx| >= |dz|, dx < 0
        {{6, 2, 3}, "(1, 0, -4.37114e-08)"},    // tie goes to x
        {{1, 2, 9}, "(0, 0, 1)"},
        {{2, 2, -1}, "(-8.74228e-08, 0, -1)"},
    };
    for (const Case& c : cases) {
        Reset();
        EffectRequest r = Request(450);
        r.target = c.target;
        PlayEffect(r);
        ASSERT_EQ(classes_.calls.size(), 1u);
        EXPECT_EQ(classes_.calls[0].values[3], c.facing);
    }
    Reset();
    PlayEffect(Request(447));
    ASSERT_EQ(classes_.calls.size(), 7u);
    // The first of the seven calls is aimed 3 units along x from the target (4, 5, 6) and 7 above
    // it. The last, below, is straight over the target at the same height.
    EXPECT_EQ(classes_.calls[0].values[1], "(7, 12, 6)");
    EXPECT_EQ(classes_.calls[6].values[1], "(4, 12, 6)");
}

TEST_F(EffectTableTest, ScatteredRowsDrawTheirKindsAndLaps) {
    // The square of glow rings: two laps of sixteen, the second 0.256 s after the first.
    PlayEffect(Request(580));
    // Two laps of 16 rings and one closing call.
    ASSERT_EQ(classes_.calls.size(), 33u);
    for (size_t i = 0; i < 16; ++i) {
        // A ring of the second lap sits where its partner in the first lap does; the sixth
        // argument, the delay, is what changes.
        EXPECT_EQ(classes_.calls[i].values[0], classes_.calls[i + 16].values[0]);
        EXPECT_NEAR(std::stod(classes_.calls[i + 16].values[5]) - std::stod(classes_.calls[i].values[5]),
                    0.256, 1e-9);
    }
    // The square starts 10 units along x from the position.
    EXPECT_EQ(classes_.calls[0].values[0], "(11, 2, 3)");
    EXPECT_EQ(classes_.calls[32].name, "EffectRecipe542");

    // Kind 5 is kept; a negative one draws 0..11.
    for (const float param1 : {5.0f, -1.0f}) {
        // Eight different seeds, so the range check does not rest on a single draw.
        for (int32_t run = 0; run < 8; ++run) {
            Reset();
            // Has to come after Reset, which puts the fixed seed back.
            xorshift128_state() = xorshift128_state_t{1u + static_cast<uint32_t>(run), 7, 9, 11};
            EffectRequest r = Request(598);
            r.param1 = param1;
            PlayEffect(r);
            ASSERT_EQ(classes_.calls.size(), 1u);
            const int kind = std::stoi(classes_.calls[0].values[1]);
            if (param1 > 0) {
                EXPECT_EQ(kind, 5);
            } else {
                EXPECT_GE(kind, 0);
                EXPECT_LT(kind, 12);
            }
        }
    }
    // Cut-ins by number leave the caller's flag alone.
    InterfaceEffectFlag = true;
    PlayEffect(Request(555));
    EXPECT_TRUE(InterfaceEffectFlag);
    // Unlike number 555, this one ends with the flag lowered.
    PlayEffect(Request(585));
    EXPECT_FALSE(InterfaceEffectFlag);
}

TEST_F(EffectTableTest, InterfaceRowsLeaveTheFlagFalse) {
    struct Case {
        int32_t id;
        bool before;
        size_t combos;
    };
    // The flag before the call differs between cases, because the rows must end with it false
    // whichever way it came in.
    for (const Case c : {Case{10, true, 2}, Case{178, false, 1}, Case{179, true, 1}, Case{331, false, 1}}) {
        SCOPED_TRACE(c.id);
        Reset();
        InterfaceEffectFlag = c.before;
        PlayEffect(Request(c.id));
        EXPECT_FALSE(InterfaceEffectFlag);
        size_t combos = 0;
        for (const auto& slot : EffectList()) {
            if (!dynamic_cast<const efEffect::CCombo*>(slot.effect.get())) continue;
            ++combos;
            // The combo belongs to the interface group even when the flag was false on entry, so
            // the row raises the flag itself before building it and lowers it afterwards.
            EXPECT_EQ(slot.effect->group_mask, CEffect::kGroupInterface);
        }
        EXPECT_EQ(combos, c.combos);
    }
}

TEST_F(EffectTableTest, RepeatedPiecesFollowTheirCounts) {
    // Angled hits: param1 is the count; one hit at least, the later ones 0.05 s apart.
    struct Case {
        float count;
        std::vector<double> waits;
    };
    // Counts 0 and 1 both give one hit; a count of 4 gives waits of 0, 0.05, 0.1 and 0.15 s.
    for (const Case& c : {Case{0, {0}}, Case{1, {0}}, Case{4, {0, 0.05, 0.1, 0.15}}}) {
        SCOPED_TRACE(c.count);
        Reset();
        EffectRequest r = Request(154);
        r.param1 = c.count;
        PlayEffect(r);
        std::vector<double> waits;
        // One piece with this texture stands for one hit; the hit's other pieces are ignored.
        for (const auto& p : pieces_)
            if (p.texture == "ball_03") waits.push_back(-p.piece->time);
        ASSERT_EQ(waits.size(), c.waits.size());
        for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], c.waits[i], 1e-9);
        EXPECT_EQ(Sounds(), Values{"sb024"});  // the others wait
    }
    // Fire breaths: one per 0.2 of param1, at least one, 0.2 s apart.
    for (const auto& [param1, count] : {std::pair{0.1f, 1}, std::pair{1.0f, 5}}) {
        Reset();
        EffectRequest r = Request(217);
        r.param1 = param1;
        PlayEffect(r);
        std::vector<double> times;
        for (const auto& slot : EffectList())
            if (dynamic_cast<const efEffect::CFireBreath*>(slot.effect.get()))
                times.push_back(slot.effect->time);
        ASSERT_EQ(times.size(), static_cast<size_t>(count)) << param1;
        // The last of five breaths waits 4 × 0.2 = 0.8 s, and a single breath starts at once.
        EXPECT_NEAR(times.back(), -0.2 * (count - 1), 1e-9);
    }
    // Wave rings 0.07 s apart.
    Reset();
    PlayEffect(Request(320));
    std::vector<double> waits;
    for (const auto& slot : EffectList())
        if (dynamic_cast<const CEffectModel*>(slot.effect.get())) waits.push_back(-slot.effect->time);
    // Eight rings, so the last one waits 7 × 0.07 = 0.49 s.
    ASSERT_EQ(waits.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(waits[i], 0.07 * static_cast<double>(i), 1e-9);
}

TEST_F(EffectTableTest, RotatingHitScattersEightHitsAroundThePosition) {
    PlayEffect(Request(84));
    ASSERT_EQ(classes_.calls.size(), 9u);
    EXPECT_EQ(classes_.calls[0].name, "NewCRotateHit");
    // Offset from the position (1, 2, 3) by 5 in x, 0.75 in y and 5 in z. The last hit sits
    // straight behind it, at −5 in z.
    EXPECT_EQ(classes_.calls[1].values[0], "(6, 2.75, 8)");
    EXPECT_EQ(classes_.calls[8].values[0], "(1, 2.75, -2)");
    for (size_t i = 1; i < 9; ++i) {
        EXPECT_EQ(classes_.calls[i].name, "EffectRecipe013");
        EXPECT_EQ(classes_.calls[i].values[1], "1.5");
        const float angle = std::stof(classes_.calls[i].values[2]);
        // The third argument is an angle, held here only to one full turn from 0 up to 2π.
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 2 * platform::d3d::kPi);
    }
    EXPECT_EQ(Sounds(), (Values{"ef810", "ef061", "ef014"}));
}

TEST_F(EffectTableTest, StatusRisersRiseOnlyForARequestOfValue0) {
    // The five numbers share one shape and differ in the colour they pass.
    const std::pair<int32_t, const char*> rows[] = {{350, "0xc8c83232"},
                                                    {351, "0xc8c86432"},
                                                    {352, "0xc8643296"},
                                                    {353, "0xc864f064"},
                                                    {354, "0xc83232c8"}};
    for (const auto& [id, colour] : rows) {
        SCOPED_TRACE(id);
        // The test is for exactly 0: values above and below it make neither a call nor a sound.
        for (const float value : {0.0f, 2.5f, -1.0f}) {
            Reset();
            EffectRequest r = Request(id);
            r.param1 = value;
            PlayEffect(r);
            if (value == 0) {
                ASSERT_EQ(classes_.calls.size(), 1u);
                EXPECT_EQ(classes_.calls[0].values, (Values{"(1, 2, 3)", "3", colour, "1", "1", "5"}));
            } else {
                EXPECT_TRUE(classes_.calls.empty()) << value;
                EXPECT_TRUE(Sounds().empty()) << value;
            }
        }
    }
}

// The critical hit's row sound starts before the hit exists.
TEST_F(EffectTableTest, TheCriticalHitSoundsFirst) {
    // Records like the usual service and also notes how many sounds had started when the hit was
    // requested. Text traces cannot show this, since they list calls and sounds apart.
    struct NotingSounds : RecordingEffectClasses {
        explicit NotingSounds(const RecordingSoundSink& sink) : sink(sink) {}
        void NewCCriticalHit(const Vec3& position, float value, uint32_t colour, uint32_t colour2) override {
            RecordingEffectClasses::NewCCriticalHit(position, value, colour, colour2);
            // Read during the call itself; afterwards the count would be the same whichever came
            // first.
            sounds_before = sink.plays.size();
        }
        const RecordingSoundSink& sink;
        size_t sounds_before = 0;
    };
    NotingSounds noting(sound_);
    SetEffectClasses(&noting);
    PlayEffect(Request(507));
    // The noting service is local to this test, so the global pointer goes back to the fixture's
    // recorder before it disappears.
    SetEffectClasses(&classes_);
    ASSERT_EQ(noting.calls.size(), 1u);
    EXPECT_EQ(noting.calls[0].values, (Values{"(1, 2, 3)", "1", "0x7864b4dc", "0xa06464c8"}));
    EXPECT_EQ(Sounds(), (Values{"ef933"}));
    EXPECT_EQ(noting.sounds_before, 1u);
}

// The request's direction is a heading in radians; an upper hit drifts by its sideways
// part: fully to the side it faces across the screen, not at all up or down it.
TEST_F(EffectTableTest, UpperHitsDriftByTheSidewaysPartOfTheirHeading) {
    constexpr float kPi = platform::d3d::kPi;
    // The expected drift is the sine of the heading: 1 at π/2, −1 at −π/2, 0 at 0 and π, and
    // 0.7071 at π/4.
    const std::pair<float, float> cases[] = {
        {0.5f * kPi, 1}, {-0.5f * kPi, -1}, {kPi, 0}, {0, 0}, {0.25f * kPi, 0.7071068f}};
    for (const int32_t id : {131, 133, 156})
        for (const auto& [heading, side] : cases) {
            SCOPED_TRACE(testing::Message() << id << " heading " << heading);
            Reset();
            EffectRequest r = Request(id);
            r.rotation[0] = heading;
            PlayEffect(r);
            ASSERT_EQ(classes_.calls.size(), 1u);
            ASSERT_EQ(classes_.calls[0].name, "NewCUpperHitEx");
            // Compared as a number with a tolerance, since the float sine of π is not exactly 0
            // and its text would differ.
            EXPECT_NEAR(std::stof(classes_.calls[0].values[1]), side, 1e-5f);
            EXPECT_EQ(classes_.calls[0].values[2], "3");
        }
}

TEST_F(EffectTableTest, SharedRowsMakeTheSameEffect) {
    // Pairs of numbers served by one row. Playing both from the same seed must leave identical
    // traces.
    const std::pair<int32_t, int32_t> pairs[] = {
        {12, 161},  {24, 599},  {29, 360},  {45, 148},  {57, 339},  {58, 340},  {74, 225},
        {76, 227},  {96, 142},  {99, 145},  {159, 376}, {189, 259}, {204, 304}, {129, 332},
        {237, 327}, {245, 325}, {248, 270}, {267, 379}, {290, 294}, {407, 408}, {93, 396}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(b);
        Reset();
        // Only whether an object came back is kept. The returned pointer is dropped at once, so
        // the traces compare what the rows left on the effect list and in the recorders.
        const bool first_object = PlayEffect(Request(a)) != nullptr;
        const auto first = Trace();
        Reset();
        const bool second_object = PlayEffect(Request(b)) != nullptr;
        EXPECT_EQ(Trace(), first);
        EXPECT_EQ(first_object, second_object);
    }
}

// ---- numbers 601 to 711 ----------------------------------------------------------------------

// Sounds waiting on the effect list: name and wait, in the order they were queued.
std::vector<std::pair<std::string, double>> WaitingSounds() {
    // A waiting sound has a negative time, so negating it gives the seconds left. Sounds queued by
    // other effects on the list appear here as well.
    std::vector<std::pair<std::string, double>> out;
    for (const auto& slot : EffectList())
        if (const auto* s = dynamic_cast<const CSoundEffect*>(slot.effect.get()))
            out.emplace_back(s->name, -s->time);
    return out;
}

TEST_F(EffectTableTest, EveryNumberUpTo711HasARowBut106To109) {
    // The count is the highest number in use; the same three numbers stay without a row.
    for (int32_t id = 1; id <= kEffectNumberCount; ++id)
        EXPECT_EQ(HasEffectRecipe(id), id != 106 && id != 108 && id != 109) << id;
}

TEST_F(EffectTableTest, RowsFrom601HandTheServiceTheirValues) {
    struct Case {
        int32_t id;
        std::vector<std::pair<std::string, Values>> calls;
    };
    const std::string at = "(1, 2, 3)", to = "(4, 5, 6)";
    // Several numbers share one operation and differ in a few arguments: 618, 623 and 632 call
    // EffectRecipe592 with different final pairs, and 601, 676 and 678 call NewCHealing with other
    // colours and sizes. Two-step rows repeat the call with a later delay, 0.08 s for number 641
    // and 0.1 s for number 656.
    const Case cases[] = {
        {601, {{"NewCHealing", {at, "3", "2.5", "1", "0xc8a050f0", "6", "10.8"}}}},
        {676, {{"NewCHealing", {at, "3", "2.5", "0.9", "0xc850c810", "0", "0"}}}},
        {678, {{"NewCHealing", {at, "3", "2.5", "1", "0xc850c810", "6", "10.8"}}}},
        {602, {{"SpawnHitBurstLine", {at, "3", "2.5", "0x8c6464c8", "0xc86464c8"}}}},
        {603, {{"SpawnHitBurstLine", {at, "3", "2.5", "0x8cc85032", "0xc8c85032"}}}},
        {604, {{"EffectRecipe604", {at, "3", "2.5"}}}},
        {607, {{"EffectRecipe607", {at, to, "3", "1", "2.5"}}}},
        {611, {{"NewCHoumeizan", {at, "3"}}}},
        {614, {{"EffectRecipe614", {at, "3"}}}},
        {615, {{"NewCReppa", {at, "3", "0"}}}},
        {617, {{"NewCCureBadStatus", {at, "3", "0xa0c83232", "1"}}}},
        {618, {{"EffectRecipe592", {at, "3", "1", "1"}}}},
        {623, {{"EffectRecipe592", {at, "3", "7", "3"}}}},
        {632, {{"EffectRecipe592", {at, "3", "3", "3"}}}},
        {637, {{"NewCUpperHitEx2", {at, "3", "1"}}}},
        {638, {{"NewCUpper", {at, "3", "0xc832c832", "1", "1", "5"}}}},
        {639, {{"NewCUpper", {at, "3", "0xc8c83232", "1", "1", "2"}}}},
        {641,
         {{"EffectRecipe640", {at, "0", "3", "true", "0"}},
          {"EffectRecipe640", {at, "0", "3", "true", "0.08"}}}},
        {646, {{"EffectRecipe646", {at, "request 646", "3"}}}},
        {652, {{"NewCCutIn", {"2", "0", "1", "(0, 0, 0)", "3", "3", "false", "0"}}}},
        {654, {{"EffectRecipe654", {at, to, "3", "0", "2.5"}}}},
        {655, {{"EffectRecipe655", {at, "0xc8dc4669", "3"}}}},
        {656, {{"EffectRecipe656", {at, "3", "0"}}, {"EffectRecipe656", {at, "3", "0.1"}}}},
        {657, {{"SpawnRandomLightning", {at, "3", "0.1", "0.1"}}}},
        {661, {{"EffectRecipe428", {at, "3", "2"}}}},
        {673, {{"NewCPointCure", {at, "3", "0xc8ffd700", "0", "1"}}}},
        {675, {{"NewCPointCure", {at, "3", "0xffff6446", "1", "1"}}}},
        {683, {{"NewCPopup", {at, "11"}}}},
        {696, {{"EffectRecipe696", {at, "3", "2.5", "1"}}}},
        {699, {{"EffectRecipe699", {at, "3", "2.5", "1"}}}},
        {702, {{"EffectRecipe702", {at, "3", "2.5", "0"}}}},
        {703, {{"EffectRecipe703", {at, "3"}}}},
        {704, {{"EffectRecipe704", {at}}}},
        {710, {{"EffectRecipe710", {at}}}},
        {711, {{"EffectRecipe711", {at, "3"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Reset();
        EXPECT_EQ(PlayEffect(Request(c.id)), nullptr);
        ASSERT_EQ(classes_.calls.size(), c.calls.size());
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(classes_.calls[i].name, c.calls[i].first);
            EXPECT_EQ(classes_.calls[i].values, c.calls[i].second);
        }
    }
    // The whole rotation reaches the thrust; the wrappers' zero rotation stays zero.
    Reset();
    // Three different angles, so a dropped or swapped component would show in the text.
    EffectRequest r = Request(645);
    r.rotation[0] = 0.5f;
    r.rotation[1] = -1;
    r.rotation[2] = 2;
    PlayEffect(r);
    ASSERT_EQ(classes_.calls.size(), 1u);
    EXPECT_EQ(classes_.calls[0].values, (Values{at, "(0.5, -1, 2)", "1.5", "1"}));
    EXPECT_EQ(Sounds(), (Values{"ef704", "ef044"}));
    Reset();
    // With no rotation given, this wrapper has to arrive as zeros and not as a heading towards the
    // target.
    PlayEffectToward(645, {1, 2, 3}, nullptr, 3);
    EXPECT_EQ(classes_.calls[0].values[1], "(0, 0, 0)");
    // The mirrored cut-in: a negative whole part of the angle.
    for (const auto& [angle, mirrored] : {std::pair{-1.5f, "true"}, std::pair{-0.5f, "false"}}) {
        Reset();
        EffectRequest cut = Request(652);
        cut.rotation[0] = angle;
        PlayEffect(cut);
        EXPECT_EQ(classes_.calls[0].values[6], mirrored) << angle;
    }
    // Five small pillars on a circle of the power, their clocks not delayed, and one
    // half as large again in the middle; a power of 0 stands for 6.
    for (const auto& [power, outer, size, centre] :
         {std::tuple{3.0f, "(4, 2, 3)", "3", "4.5"}, std::tuple{0.0f, "(7, 2, 3)", "6", "9"}}) {
        Reset();
        EffectRequest pillars = Request(612);
        pillars.power = power;
        PlayEffect(pillars);
        ASSERT_EQ(classes_.calls.size(), 6u);
        EXPECT_EQ(classes_.calls[0].values, (Values{outer, size, "0", "0.2", "false"}));
        EXPECT_EQ(classes_.calls[5].values, (Values{at, centre, "0", "0", "false"}));
        // The three pieces are the same for both powers.
        EXPECT_EQ(Textures(), (Values{"circle_11", "circle_11", "circle_04"}));
    }
}

TEST_F(EffectTableTest, RowsFrom601PlayTheirSoundsInOrder) {
    struct Case {
        int32_t id;
        Values now;
        std::vector<std::pair<std::string, double>> later;
    };
    // Number 636 plays its four sounds at once and queues the same four for 0.15 and 0.3 s later,
    // so one round is heard and eight sounds wait.
    const Case cases[] = {
        {602, {"sb020", "sb023"}, {}},
        {603, {"sb020", "sb023"}, {}},
        {666, {"ef073", "ef060", "ef061"}, {}},
        {636,
         {"ef909", "ef933", "ef044", "ef703"},
         {{"ef909", 0.15},
          {"ef933", 0.15},
          {"ef044", 0.15},
          {"ef703", 0.15},
          {"ef909", 0.3},
          {"ef933", 0.3},
          {"ef044", 0.3},
          {"ef703", 0.3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Reset();
        PlayEffect(Request(c.id));
        EXPECT_EQ(Sounds(), c.now);
        const auto later = WaitingSounds();
        ASSERT_EQ(later.size(), c.later.size());
        for (size_t i = 0; i < later.size(); ++i) {
            EXPECT_EQ(later[i].first, c.later[i].first);
            EXPECT_NEAR(later[i].second, c.later[i].second, 1e-9);
        }
    }
    // Talismans close after the time their last card reports, with or without the flag.
    classes_.recipe640_time = 0.75;
    for (const float param1 : {1.0f, 0.0f}) {
        Reset();
        EffectRequest r = Request(642);
        r.param1 = param1;
        PlayEffect(r);
        // Three cards, the last one 0.16 s behind the start.
        ASSERT_EQ(classes_.calls.size(), 3u);
        EXPECT_EQ(classes_.calls[2].values.back(), "0.16");
        // A param1 other than 0 queues two sounds, "ef906" and the closing "ef014" after the
        // reported 0.75 s. With 0 there is a single closing sound, "se023", at that same time. The
        // opening "ef037" plays in both cases.
        if (param1 != 0) {
            EXPECT_EQ(Sounds(), Values{"ef037"});
            const auto later = WaitingSounds();
            ASSERT_EQ(later.size(), 2u);
            EXPECT_EQ(later[0].first, "ef906");
            EXPECT_EQ(later[1].first, "ef014");
            EXPECT_DOUBLE_EQ(later[1].second, 0.75);
            for (const auto& slot : EffectList()) {
                const auto* s = dynamic_cast<const CSoundEffect*>(slot.effect.get());
                if (s && s->name == "ef906") {
                    // Played at 90 percent; the volume is stored on the waiting sound, so it can
                    // be checked before it starts.
                    EXPECT_EQ(s->percent, 90);
                }
            }
        } else {
            EXPECT_EQ(Sounds(), Values{"ef037"});
            const auto later = WaitingSounds();
            ASSERT_EQ(later.size(), 1u);
            EXPECT_EQ(later[0].first, "se023");
            EXPECT_DOUBLE_EQ(later[0].second, 0.75);
        }
    }
}

TEST_F(EffectTableTest, RowsFrom601ReturnWhatTheTableSays) {
    auto made = std::make_shared<Made>();
    for (const char* op : {"NewCTwinkle", "NewCCircleTrap", "NewCMagicBarrier", "NewCEncount", "NewCYinyang",
                           "BuildCEnergyBall", "BuildCMagma", "NewCPointCure"})
        classes_.results[op] = made;
    // What the service built is handed on unchanged.
    for (int32_t id : {665, 667, 691, 692, 693, 694, 701}) {
        Reset();
        EXPECT_EQ(PlayEffect(Request(id)), made) << id;
    }
    // The point cures build an object but the number hands nothing back.
    EXPECT_EQ(PlayEffect(Request(671)), nullptr);

    // The aria comes back registered.
    Reset();
    auto aria = PlayEffect(Request(644));
    ASSERT_TRUE(aria);
    // The aria is already on the effect list, unlike the enchant below, which is left to the
    // caller.
    EXPECT_TRUE(aria->registered());
    EXPECT_NE(dynamic_cast<const efEffect::CAria*>(aria.get()), nullptr);

    // The enchant comes back unregistered after interface combo and upper; the flag ends false.
    struct Case {
        int32_t element;
        uint32_t half, rim;
    };
    // For a given element the half colour goes to the enchant and to the combo's first colour, and
    // the rim colour to the combo's second.
    for (const Case c : {Case{1, 0x64C86432, 0x78C83232}, Case{7, 0x646464C8, 0x783232C8},
                         Case{2, 0x6432C832, 0x78145014}}) {
        SCOPED_TRACE(c.element);
        Reset();
        InterfaceEffectFlag = false;
        EffectRequest r = Request(653);
        r.element = c.element;
        auto enchant = PlayEffect(r);
        ASSERT_TRUE(enchant);
        EXPECT_FALSE(enchant->registered());
        EXPECT_FALSE(InterfaceEffectFlag);
        const auto* e = dynamic_cast<const efEffect::CEffectEnchant*>(enchant.get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->colour, c.half);
        // The enchant is in the world group while the combo made by the same row is in the
        // interface group. The flag must therefore be lowered between the two, since raising it
        // for the whole row would move the enchant as well.
        EXPECT_EQ(enchant->group_mask, CEffect::kGroupWorld);
        size_t combos = 0;
        for (const auto& slot : EffectList())
            if (const auto* combo = dynamic_cast<const efEffect::CCombo*>(slot.effect.get())) {
                ++combos;
                EXPECT_EQ(combo->group_mask, CEffect::kGroupInterface);
                EXPECT_EQ(combo->colour_a, c.half);
                EXPECT_EQ(combo->colour_b, c.rim);
            }
        EXPECT_EQ(combos, 1u);
        ASSERT_EQ(classes_.calls.size(), 1u);
        // The one service call is the upper, with 5 as its last argument and a third of the power,
        // 3 / 3 = 1, as its size.
        EXPECT_EQ(classes_.calls[0].values[5], "5");
        EXPECT_EQ(classes_.calls[0].values[3], "1");  // p / 3
    }
    // The cut-in leaves the flag false too.
    InterfaceEffectFlag = true;
    // Raised just before, so a false afterwards is the row's doing.
    PlayEffect(Request(652));
    EXPECT_FALSE(InterfaceEffectFlag);
}

TEST_F(EffectTableTest, VoltFieldRepeatsItsPatternAndLeavesTheGeneratorAlone) {
    // Plays the field from a clean start and returns the position and start time of each bolt as
    // text, so two runs can be compared in order.
    auto run = [this] {
        Reset();
        EffectRequest r = Request(659);
        r.param1 = 0.5f;
        PlayEffect(r);
        std::vector<std::string> out;
        for (const auto& slot : EffectList())
            if (const auto* volt = dynamic_cast<const efEffect::CThunderVolt*>(slot.effect.get())) {
                EXPECT_LE(volt->time, 0);
                // A bolt starts at a time from 0 down to, but not reaching, −1.2: the field is
                // spread over 1.2 s. The param1 of 0.5 is kept apart, as the bolt's delay.
                EXPECT_GT(volt->time, -1.2);
                EXPECT_DOUBLE_EQ(volt->delay, 0.5);
                out.push_back(std::to_string(volt->position.x) + " " + std::to_string(volt->position.z) +
                              " " + std::to_string(volt->time));
            }
        return out;
    };
    const auto first = run();
    EXPECT_EQ(first.size(), 16u);
    // Another state before the call: the same bolts, and the state goes on as it would have.
    Reset();
    xorshift128_state() = xorshift128_state_t{5, 6, 7, 8};
    PlayEffect(Request(659));
    // Copied straight after the call, before the next run reseeds the generator. The first and
    // last words are unchanged, so the field's random pattern leaves no mark on the shared state.
    const xorshift128_state_t after = xorshift128_state();
    EXPECT_EQ(after.x, 5u);
    EXPECT_EQ(after.w, 8u);
    // This run also leaves its effects on the list, so the sounds examined below belong to a field
    // with param1 0.5.
    EXPECT_EQ(run(), first);
    // Each bolt's two sounds wait for its own start; the closing one for param1 (the
    // bolts queue sounds of their own too).
    size_t bolt_sounds = 0;
    for (const auto& [name, wait] : WaitingSounds())
        if (name == "ef933") {
            ++bolt_sounds;
            // The wait is param1 plus the bolt's own start, 0.5 + [0, 1.2), so it lies from 0.5 up
            // to 1.7.
            EXPECT_GE(wait, 0.5);
            EXPECT_LT(wait, 1.7);
        }
    EXPECT_EQ(bolt_sounds, 16u);
    ASSERT_FALSE(WaitingSounds().empty());
    // The closing sound is queued last but waits just param1, so it is heard no later than the
    // bolts' sounds.
    EXPECT_EQ(WaitingSounds().back().first, "ef930");
    EXPECT_NEAR(WaitingSounds().back().second, 0.5, 1e-9);
}

TEST_F(EffectTableTest, PopupsReadTheCallersIntegerAndFlagBits) {
    struct Case {
        int32_t id;
        int32_t value;
        float param2;
        std::string kind, flag;
    };
    // param2 is read by its bits as well: −0.0 equals 0 as a number and 1e-45 is the smallest step
    // above it, yet both raise the flag, while a plain 0.0 has no bit set. The integers include a
    // negative one and 0, which must arrive unchanged.
    const Case cases[] = {
        {684, -42, 0.0f, "0", "false"}, {685, 1234, -0.0f, "3", "true"},  // -0.0 has its sign bit set
        {686, 7, 1e-45f, "0", "true"},  {687, 0, 0.0f, "1", "false"},    {688, 99999, 0.0f, "2", "false"},
        {689, 1, 0.0f, "3", "false"},   {690, -1, 0.0f, "4", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Reset();
        EffectRequest r = Request(c.id);
        // Puts the integer's bits into the float field. An ordinary conversion would store 1234.0,
        // whose bits are a different integer, and −42 as bits is not a number at all, so the row
        // may not do arithmetic on it.
        r.param1 = std::bit_cast<float>(c.value);
        r.param2 = c.param2;
        PlayEffect(r);
        ASSERT_EQ(classes_.calls.size(), 1u);
        EXPECT_EQ(classes_.calls[0].name, "NewCPopupValues");
        EXPECT_EQ(classes_.calls[0].values, (Values{"(1, 2, 3)", std::to_string(c.value), c.kind, c.flag}));
    }
}

TEST_F(EffectTableTest, ScatteredRowsFrom601) {
    // Aura rings by element: colour, and layer 2 for element 12.
    struct Case {
        int32_t element;
        uint32_t colour;
        int32_t layer;
    };
    // Element 12 is the one here that leaves layer 5 for layer 2, and element 0 takes the white
    // default.
    for (const Case c :
         {Case{1, 0x3CC85032, 5}, Case{7, 0x503232C8, 5}, Case{12, 0x3C000000, 2}, Case{0, 0x32FFFFFF, 5}}) {
        SCOPED_TRACE(c.element);
        Reset();
        EffectRequest r = Request(681);
        r.element = c.element;
        PlayEffect(r);
        ASSERT_EQ(pieces_.size(), 10u);
        for (const auto& p : pieces_) {
            EXPECT_EQ(p.piece->layer, c.layer);
            const auto& at = p.piece->start.position;
            // Measured in the ground plane from (1, 3): the ten rings lie on a circle whose radius
            // is the power, 3.
            EXPECT_NEAR(std::hypot(at[0] - 1, at[2] - 3), 3.0, 1e-4);
        }
    }
    // Three passes of three rings and two halos, each pass 0.15 s after the one before.
    Reset();
    PlayEffect(Request(636));
    std::vector<double> waits;
    for (const auto& p : pieces_) waits.push_back(-p.piece->time);
    // One pass is three rings at 0, 0.05 and 0.1 followed by two halos at 0 and 0.08. The next two
    // passes are the same five values plus 0.15 and plus 0.3, listed pass by pass.
    const std::vector<double> expected = {0,    0.05, 0.1, 0,    0.08, 0.15, 0.2, 0.25,
                                          0.15, 0.23, 0.3, 0.35, 0.4,  0.3,  0.38};
    ASSERT_EQ(waits.size(), expected.size());
    for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], expected[i], 1e-9) << i;
    ASSERT_EQ(classes_.calls.size(), 3u);
    // One service call per pass, the last with the third pass's delay.
    EXPECT_EQ(classes_.calls[2].values.back(), "0.3");
    // Icicles in a disc of 18·p, then one glaciation.
    Reset();
    PlayEffect(Request(651));
    // Counted by type, because the icicles of the same row are on the list too.
    size_t glaciations = 0;
    for (const auto& slot : EffectList())
        glaciations += dynamic_cast<const efEffect::CGlaciation*>(slot.effect.get()) != nullptr;
    EXPECT_EQ(glaciations, 1u);
    // Twin blizzards, the second spread wider.
    Reset();
    PlayEffect(Request(679));
    std::vector<float> spreads;
    for (const auto& slot : EffectList())
        if (const auto* b = dynamic_cast<const efEffect::CBlizzard*>(slot.effect.get()))
            spreads.push_back(b->spread);
    ASSERT_EQ(spreads.size(), 2u);
    // The second spread is 1.3 times the first: 36 × 1.3 = 46.8.
    EXPECT_FLOAT_EQ(spreads[0], 36);
    EXPECT_FLOAT_EQ(spreads[1], 46.8f);
}

TEST_F(EffectTableTest, LaterNumbersSharingARowMakeTheSameEffect) {
    // Both numbers make a popup of kind 0. The base request has the same param1 and param2 for
    // both, so value and flag agree as well.
    const std::pair<int32_t, int32_t> pairs[] = {{684, 686}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(b);
        Reset();
        PlayEffect(Request(a));
        const auto first = Trace();
        Reset();
        PlayEffect(Request(b));
        EXPECT_EQ(Trace(), first);
    }
}

}  // namespace effect_table_test
}  // namespace effects_test
