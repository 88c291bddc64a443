// The effect table: which numbers have rows, what the rows hand the effect-classes
// service, the pieces and sounds they make, the objects they return, and that the
// numbers of a shared row make the same effect.
#include "effects/dispatch/effect_table.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/basic/explode_emitters.h"
#include "effects/basic/hit_recipes.h"
#include "effects/dispatch/effect_classes_service.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/elements/cast_marks.h"
#include "effects/elements/fire_breath.h"
#include "effects/runtime/effect_model.h"
#include "effects/runtime/effect_sound.h"
#include "tests/effects/recipe_fixture.h"
#include "tests/effects/recording_effect_classes.h"

namespace effects_test {
namespace {

using platform::d3d::Vector3;
using Values = std::vector<std::string>;

// An object as the effect classes hand back.
class Made : public CEffect {
public:
    Made() : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, 0) {}
    bool Update(double) override { return true; }
};

class EffectTableTest : public RecipeTest {
protected:
    void SetUp() override {
        RecipeTest::SetUp();
        ClearEffectRecipes();
        SetEffectClasses(&classes_);
        quenlow::effects::InstallEffectTable();
    }
    void TearDown() override {
        SetEffectClasses(nullptr);
        ClearEffectRecipes();
        InterfaceEffectFlag = false;
        RecipeTest::TearDown();
    }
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
        out.push_back(std::to_string(EffectList().size()));
        return out;
    }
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
    for (int32_t id = 1; id <= 120; ++id)
        EXPECT_EQ(HasEffectRecipe(id), id < 106 || id > 109 || id == 107) << id;
    for (int32_t id : {142, 145, 148, 161, 225, 226, 227, 339, 340, 355, 356, 360, 361, 362, 380, 381, 599})
        EXPECT_TRUE(HasEffectRecipe(id)) << id;
}

// Rows that only hand their values to the effect classes.
TEST_F(EffectTableTest, RowsHandTheServiceTheirValues) {
    struct Case {
        int32_t id;
        float power;
        std::vector<std::pair<std::string, Values>> calls;
    };
    const std::string at = "(1, 2, 3)", to = "(4, 5, 6)";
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
          {"NewCCureBadStatus", {at, "3", "0x78ffffff"}}}},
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Reset();
        EffectRequest r = Request(c.id);
        r.power = c.power;
        EXPECT_EQ(PlayEffect(r), nullptr);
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
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds().front(), "ef805");
    EXPECT_EQ(classes_.calls.size(), 3u);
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
    for (const Case c :
         {Case{3, 0x5064FA14}, Case{1, 0x64C85050}, Case{0, 0x64FFFFFF}, Case{7, 0x64FFFFFF}}) {
        SCOPED_TRACE(c.element);
        Reset();
        EffectRequest r = Request(6);
        r.element = c.element;
        PlayEffect(r);
        ASSERT_EQ(pieces_.size(), 6u);
        const double waits[] = {0, 0.08, 0, 0.1, 0.18, 0.1};
        for (size_t i = 0; i < 6; ++i) {
            const bool rim = i % 3 == 2;
            EXPECT_EQ(pieces_[i].texture, rim ? "circle_04" : "circle_11");
            EXPECT_EQ(pieces_[i].piece->start.colour, rim ? 0x64FFFFFFu : c.colour);
            EXPECT_DOUBLE_EQ(pieces_[i].piece->time, -waits[i]);
        }
        int32_t streaks = 0;
        for (const auto& slot : EffectList())
            streaks += dynamic_cast<const efEffect::CConcentrate*>(slot.effect.get()) != nullptr;
        EXPECT_EQ(streaks, 2);
    }
}

TEST_F(EffectTableTest, ReturnedObjectsAreRegisteredAsTheRowSays) {
    for (int32_t id : {97,  100, 103, 105, 110, 111, 112, 113, 114, 115, 116,
                       117, 118, 119, 120, 121, 125, 126, 143, 149, 158}) {
        SCOPED_TRACE(id);
        Reset();
        InterfaceEffectFlag = true;
        EffectRequest r = Request(id);
        r.param1 = 0.5f;
        auto object = PlayEffect(r);
        ASSERT_TRUE(object);
        EXPECT_FALSE(object->registered());
        if (id >= 121 && id <= 125) {
            EXPECT_FALSE(InterfaceEffectFlag);
        }
        InterfaceEffectFlag = false;
    }
    for (int32_t id : {281}) {
        Reset();
        auto object = PlayEffect(Request(id));
        ASSERT_TRUE(object) << id;
        EXPECT_FALSE(object->registered()) << id;
    }
    for (float param1 : {0.0f, 1.0f}) {
        Reset();
        EffectRequest r = Request(372);
        r.param1 = param1;
        auto enchant = PlayEffect(r);
        ASSERT_TRUE(enchant);
        EXPECT_FALSE(enchant->registered());
        EXPECT_EQ(classes_.calls.size(), param1 == 0 ? 1u : 0u);
    }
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
    ASSERT_GE(sounds.size(), 5u);
    EXPECT_EQ(Values(sounds.begin(), sounds.begin() + 5),
              (Values{"ef146b", "ef153", "ef931", "ef940", "ef077b"}));
    // Rows whose object the service builds hand back what it built.
    auto made = std::make_shared<Made>();
    for (const char* op :
         {"NewCUpperHitEx", "EffectRecipe136", "NewCFlareBurst", "EffectRecipe209", "NewCPointCure"})
        classes_.results[op] = made;
    for (int32_t id : {131, 133, 156, 136, 153, 144, 209, 213, 214})
        EXPECT_EQ(PlayEffect(Request(id)), made) << id;
    for (int32_t id : {130, 150, 152}) EXPECT_EQ(PlayEffect(Request(id)), nullptr) << id;
    // Rows that build something but hand nothing back.
    for (int32_t id : {1, 4, 36, 49, 59, 211, 216}) {
        Reset();
        EXPECT_EQ(PlayEffect(Request(id)), nullptr) << id;
        EXPECT_FALSE(EffectList().empty()) << id;
    }
}

TEST_F(EffectTableTest, GroundFiresComeBackRunForward) {
    struct Case {
        int32_t id;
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
        EXPECT_FALSE(fire->registered());
        ASSERT_EQ(classes_.calls.size(), 1u);
        EXPECT_EQ(classes_.calls[0].values[2], c.size);
        EXPECT_EQ(classes_.calls[0].values[3], c.colour);
    }
}

TEST_F(EffectTableTest, HitAnglesAreDegreesMirroredByTheFacing) {
    struct Case {
        float param1, angle, degrees;
    };
    for (const Case c : {Case{-90, 0, 270}, Case{-90, -1, 90}, Case{30, 0, 30}, Case{30, -1, 330}}) {
        SCOPED_TRACE(c.degrees);
        Reset();
        EffectRequest r = Request(292);
        r.param1 = c.param1;
        r.rotation[0] = c.angle;
        r.param2 = 2;
        PlayEffect(r);
        const auto row = Trace();
        Reset();
        uint32_t first, second, third, fourth;
        HitPalette1ByKind(2, &first, &second, &third, &fourth);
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
    EXPECT_EQ(classes_.calls[0].values[1], "(7, 12, 6)");
    EXPECT_EQ(classes_.calls[6].values[1], "(4, 12, 6)");
}

TEST_F(EffectTableTest, ScatteredRowsDrawTheirKindsAndLaps) {
    // The square of glow rings: two laps of sixteen, the second 0.256 s after the first.
    PlayEffect(Request(580));
    ASSERT_EQ(classes_.calls.size(), 33u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(classes_.calls[i].values[0], classes_.calls[i + 16].values[0]);
        EXPECT_NEAR(std::stod(classes_.calls[i + 16].values[5]) - std::stod(classes_.calls[i].values[5]),
                    0.256, 1e-9);
    }
    EXPECT_EQ(classes_.calls[0].values[0], "(11, 2, 3)");
    EXPECT_EQ(classes_.calls[32].name, "EffectRecipe542");

    // Kind 5 is kept; a negative one draws 0..11.
    for (const float param1 : {5.0f, -1.0f}) {
        for (int32_t run = 0; run < 8; ++run) {
            Reset();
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
    PlayEffect(Request(585));
    EXPECT_FALSE(InterfaceEffectFlag);
}

TEST_F(EffectTableTest, InterfaceRowsLeaveTheFlagFalse) {
    struct Case {
        int32_t id;
        bool before;
        size_t combos;
    };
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
    for (const Case& c : {Case{0, {0}}, Case{1, {0}}, Case{4, {0, 0.05, 0.1, 0.15}}}) {
        SCOPED_TRACE(c.count);
        Reset();
        EffectRequest r = Request(154);
        r.param1 = c.count;
        PlayEffect(r);
        std::vector<double> waits;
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
        EXPECT_NEAR(times.back(), -0.2 * (count - 1), 1e-9);
    }
    // Wave rings 0.07 s apart.
    Reset();
    PlayEffect(Request(320));
    std::vector<double> waits;
    for (const auto& slot : EffectList())
        if (dynamic_cast<const CEffectModel*>(slot.effect.get())) waits.push_back(-slot.effect->time);
    ASSERT_EQ(waits.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(waits[i], 0.07 * static_cast<double>(i), 1e-9);
}

TEST_F(EffectTableTest, RotatingHitScattersEightHitsAroundThePosition) {
    PlayEffect(Request(84));
    ASSERT_EQ(classes_.calls.size(), 9u);
    EXPECT_EQ(classes_.calls[0].name, "NewCRotateHit");
    EXPECT_EQ(classes_.calls[1].values[0], "(6, 2.75, 8)");
    EXPECT_EQ(classes_.calls[8].values[0], "(1, 2.75, -2)");
    for (size_t i = 1; i < 9; ++i) {
        EXPECT_EQ(classes_.calls[i].name, "EffectRecipe013");
        EXPECT_EQ(classes_.calls[i].values[1], "1.5");
        const float angle = std::stof(classes_.calls[i].values[2]);
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 2 * platform::d3d::kPi);
    }
    EXPECT_EQ(Sounds(), (Values{"ef810", "ef061", "ef014"}));
}

TEST_F(EffectTableTest, SharedRowsMakeTheSameEffect) {
    const std::pair<int32_t, int32_t> pairs[] = {
        {12, 161},  {24, 599},  {29, 360},  {45, 148},  {57, 339},  {58, 340},  {74, 225},
        {76, 227},  {96, 142},  {99, 145},  {159, 376}, {189, 259}, {204, 304}, {129, 332},
        {237, 327}, {245, 325}, {248, 270}, {267, 379}, {290, 294}, {407, 408}, {491, 564}};
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(b);
        Reset();
        const bool first_object = PlayEffect(Request(a)) != nullptr;
        const auto first = Trace();
        Reset();
        const bool second_object = PlayEffect(Request(b)) != nullptr;
        EXPECT_EQ(Trace(), first);
        EXPECT_EQ(first_object, second_object);
    }
}

}  // namespace
}  // namespace effects_test
