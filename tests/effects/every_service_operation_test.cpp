// Every operation of the effect-classes service, as the game installs it, called with
// ordinary values: each must make something — an effect object, a piece, a sound, a
// field mesh — and an operation that hands an object back must hand one back.
// Operation by operation what is made is each recipe's own test; this one sees that the
// installed service leaves none of them empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "effects/basic/upper_effect_hook.h"
#include "effects/dispatch/effect_classes_service.h"
#include "tests/effects/installed_classes_fixture.h"

namespace effects_test {
namespace every_service_operation_test {

using S = EffectClassesService;
using Vec3 = platform::d3d::Vector3;

// One operation: its name, the first effect number that calls it (the request's number
// for the operations that read a request) and the call with ordinary values.
struct OperationRow {
    // Must be spelled exactly as the method in the service's header, because the table is compared
    // with the names read from there.
    const char* name;
    // Not a key: several rows share a number, such as EffectRecipe234 and EffectRecipe234B. Only
    // the name tells rows apart.
    int32_t number;
    // Hides the differing signatures behind one call shape, so the test can walk all rows in a
    // single loop. An operation that hands nothing back gives null here.
    std::function<std::shared_ptr<CEffect>(S&)> call;
    // Taken from the operation's return type by Op, not written by hand, so it follows a change of
    // the signature by itself.
    bool hands_back;
};

// The ordinary value of an argument of type T at position I: points a little apart
// (the first at the figure's height), power, size and counts of 1, a white colour, half
// a second, a picture the effects use and a request for the row's number.
template <class T, size_t I>
T OrdinaryValue(int32_t number) {
    using U = T;
    // The type is chosen at compile time, so each instance keeps one branch and the others need
    // not convert to T.
    if constexpr (std::is_same_v<U, Vec3>) {
        // The position in the argument list spreads the points: argument 0 gives (0, 1, 0),
        // argument 1 gives (1.5, 1, 2), argument 2 gives (3, 1, 4). Two points of one call never
        // coincide, so a direction between them has a length.
        return Vec3{1.5f * I, 1, 2.0f * I};
    } else if constexpr (std::is_same_v<U, float>) {
        return 1.0f;
    } else if constexpr (std::is_same_v<U, double>) {
        return 0.5;
    } else if constexpr (std::is_same_v<U, bool>) {
        return false;
    } else if constexpr (std::is_same_v<U, uint32_t>) {
        // The top byte is the alpha, 0xC8 = 200, so the white is clearly visible without being
        // fully opaque.
        return 0xC8FFFFFFu;
    } else if constexpr (std::is_same_v<U, int32_t>) {
        return 1;
    } else if constexpr (std::is_same_v<U, const char*>) {
        return "ball_03";
    } else {
        // Reached only when no branch above matched. A service operation with a new argument type
        // therefore stops the build here until it is given an ordinary value.
        static_assert(std::is_same_v<U, EffectRequest>);
        EffectRequest r;
        // An operation that reads the request sees the same number as its row.
        r.id = number;
        r.position = {0, 1, 0};
        // The target lies 3 along x and 4 along z from the position at the same height, a distance
        // of 5, so an effect that travels or aims has a real path. Fields not set here keep the
        // defaults of EffectRequest.
        r.target = {3, 1, 4};
        r.power = 1;
        r.element = 1;
        r.param1 = 1;
        return r;
    }
}

template <class R, class... A, size_t... I>
std::shared_ptr<CEffect> CallOrdinary(S& service, R (S::*op)(A...), int32_t number,
                                      std::index_sequence<I...>) {
    // Values held in a tuple so that references stay valid for the call.
    std::tuple<std::remove_cvref_t<A>...> values{OrdinaryValue<std::remove_cvref_t<A>, I>(number)...};
    // The match is exact. Only a return type of shared_ptr to CEffect is passed on; whatever
    // another type returns is dropped, and the row then has to prove itself by its pieces, sounds,
    // meshes or registered effects.
    if constexpr (std::is_same_v<R, std::shared_ptr<CEffect>>)
        return (service.*op)(std::get<I>(values)...);
    else
        (service.*op)(std::get<I>(values)...);
    // Reached by the operations that hand no effect back. The null keeps them from counting as a
    // handle in the test.
    return nullptr;
}

// Turns a method into a row. The signature is deduced from the pointer, so adding an operation
// takes only its name, its number and its address. An overloaded name could not be deduced this
// way and would need a cast to pick one.
template <class R, class... A>
OperationRow Op(const char* name, int32_t number, R (S::*op)(A...)) {
    // The values follow the order of the members in OperationRow, since the row is filled as an
    // aggregate.
    return {name, number,
            [op, number](S& service) {
                // index_sequence_for numbers the arguments from 0, and those numbers become the
                // positions that OrdinaryValue uses to spread the points. For three arguments it
                // yields 0, 1, 2.
                return CallOrdinary(service, op, number, std::index_sequence_for<A...>{});
            },
            std::is_same_v<R, std::shared_ptr<CEffect>>};
}

// The one table both tests read: the first compares its names with the header, the second calls
// every row. A new operation of the service needs a row here or the first test fails.
const std::vector<OperationRow>& Operations() {
    // Built once, at the first call, and kept for the rest of the run, so the returned reference
    // stays valid. The rows are called in the order they stand in, each starting from a cleared
    // list.
    static const std::vector<OperationRow> rows{
        Op("EffectRecipe026", 26, &S::EffectRecipe026),
        Op("EffectRecipe045", 45, &S::EffectRecipe045),
        Op("EffectRecipe061", 61, &S::EffectRecipe061),
        Op("EffectRecipe065", 65, &S::EffectRecipe065),
        Op("EffectRecipe072", 72, &S::EffectRecipe072),
        Op("EffectRecipe081", 81, &S::EffectRecipe081),
        Op("EffectRecipe082", 82, &S::EffectRecipe082),
        Op("EffectRecipe083", 83, &S::EffectRecipe083),
        Op("EffectRecipe090", 90, &S::EffectRecipe090),
        Op("EffectRecipe130", 130, &S::EffectRecipe130),
        Op("EffectRecipe132", 132, &S::EffectRecipe132),
        Op("EffectRecipe134", 134, &S::EffectRecipe134),
        Op("EffectRecipe135", 135, &S::EffectRecipe135),
        Op("EffectRecipe136", 136, &S::EffectRecipe136),
        Op("EffectRecipe137", 137, &S::EffectRecipe137),
        Op("EffectRecipe138", 138, &S::EffectRecipe138),
        Op("EffectRecipe141", 141, &S::EffectRecipe141),
        Op("EffectRecipe144", 144, &S::EffectRecipe144),
        Op("EffectRecipe151", 151, &S::EffectRecipe151),
        Op("EffectRecipe155", 155, &S::EffectRecipe155),
        Op("EffectRecipe157", 157, &S::EffectRecipe157),
        Op("EffectRecipe159", 159, &S::EffectRecipe159),
        Op("EffectRecipe180", 180, &S::EffectRecipe180),
        Op("EffectRecipe181", 181, &S::EffectRecipe181),
        Op("EffectRecipe182", 182, &S::EffectRecipe182),
        Op("EffectRecipe186", 186, &S::EffectRecipe186),
        Op("EffectRecipe187", 187, &S::EffectRecipe187),
        Op("EffectRecipe189", 189, &S::EffectRecipe189),
        Op("EffectRecipe191", 191, &S::EffectRecipe191),
        Op("EffectRecipe199", 199, &S::EffectRecipe199),
        Op("EffectRecipe200", 200, &S::EffectRecipe200),
        Op("EffectRecipe201", 201, &S::EffectRecipe201),
        Op("EffectRecipe202", 202, &S::EffectRecipe202),
        Op("EffectRecipe203", 203, &S::EffectRecipe203),
        Op("EffectRecipe204", 204, &S::EffectRecipe204),
        Op("EffectRecipe205", 205, &S::EffectRecipe205),
        Op("EffectRecipe209", 209, &S::EffectRecipe209),
        Op("EffectRecipe210", 210, &S::EffectRecipe210),
        Op("EffectRecipe224", 224, &S::EffectRecipe224),
        Op("EffectRecipe228", 228, &S::EffectRecipe228),
        Op("EffectRecipe233", 233, &S::EffectRecipe233),
        Op("EffectRecipe241", 241, &S::EffectRecipe241),
        Op("EffectRecipe255", 255, &S::EffectRecipe255),
        Op("EffectRecipe308", 308, &S::EffectRecipe308),
        Op("EffectRecipe314", 314, &S::EffectRecipe314),
        Op("EffectRecipe433", 433, &S::EffectRecipe433),
        Op("EffectRecipe435", 435, &S::EffectRecipe435),
        Op("EffectRecipe460", 460, &S::EffectRecipe460),
        Op("EffectRecipe465", 465, &S::EffectRecipe465),
        Op("EffectRecipe467", 467, &S::EffectRecipe467),
        Op("EffectRecipe540", 540, &S::EffectRecipe540),
        Op("EffectRecipe541", 541, &S::EffectRecipe541),
        Op("EffectRecipe542", 542, &S::EffectRecipe542),
        Op("EffectRecipe545", 545, &S::EffectRecipe545),
        Op("EffectRecipe547", 547, &S::EffectRecipe547),
        Op("EffectRecipe549", 549, &S::EffectRecipe549),
        Op("EffectRecipe552", 552, &S::EffectRecipe552),
        Op("EffectRecipe553", 553, &S::EffectRecipe553),
        Op("EffectRecipe565", 565, &S::EffectRecipe565),
        Op("EffectRecipe598", 598, &S::EffectRecipe598),
        Op("EffectRecipe604", 604, &S::EffectRecipe604),
        Op("EffectRecipe613", 613, &S::EffectRecipe613),
        Op("EffectRecipe636", 636, &S::EffectRecipe636),
        Op("EffectRecipe646", 646, &S::EffectRecipe646),
        Op("EffectRecipe655", 655, &S::EffectRecipe655),
        Op("EffectRecipe656", 656, &S::EffectRecipe656),
        Op("EffectRecipe695", 695, &S::EffectRecipe695),
        Op("EffectRecipe700", 700, &S::EffectRecipe700),
        Op("EffectRecipe702", 702, &S::EffectRecipe702),
        Op("EffectRecipe705", 705, &S::EffectRecipe705),
        Op("EffectRecipe707", 707, &S::EffectRecipe707),
        Op("EffectRecipe711", 711, &S::EffectRecipe711),
        Op("LaunchInterfaceCutIn", 406, &S::LaunchInterfaceCutIn),
        Op("SpawnHitBurstLine", 175, &S::SpawnHitBurstLine),
        Op("SpawnKnifeSkill", 66, &S::SpawnKnifeSkill),
        Op("SpawnRadialSparks", 255, &S::SpawnRadialSparks),
        Op("SpawnRandomLightning", 657, &S::SpawnRandomLightning),
        Op("SpawnSlashHit", 0, &S::SpawnSlashHit),
        Op("NewCBubblePoison", 576, &S::NewCBubblePoison),
        Op("NewCCircleTrap", 692, &S::NewCCircleTrap),
        Op("NewCCriticalHit", 507, &S::NewCCriticalHit),
        Op("NewCCrush", 409, &S::NewCCrush),
        Op("NewCCutIn", 555, &S::NewCCutIn),
        Op("NewCDirImpact", 551, &S::NewCDirImpact),
        Op("NewCDownHitEx", 588, &S::NewCDownHitEx),
        Op("NewCDrain", 315, &S::NewCDrain),
        Op("NewCEncount", 694, &S::NewCEncount),
        Op("NewCFire", 60, &S::NewCFire),
        Op("NewCFireStorm", 47, &S::NewCFireStorm),
        Op("NewCFlareBurst", 144, &S::NewCFlareBurst),
        Op("NewCGodPower", 67, &S::NewCGodPower),
        Op("NewCHealing", 21, &S::NewCHealing),
        Op("NewCHitThrust2", 137, &S::NewCHitThrust2),
        Op("NewCHitThrust3", 385, &S::NewCHitThrust3),
        Op("NewCHoumeizan", 546, &S::NewCHoumeizan),
        Op("NewCIceNeedle2", 190, &S::NewCIceNeedle2),
        Op("NewCKnifeSkill04", 206, &S::NewCKnifeSkill04),
        Op("NewCLaser", 220, &S::NewCLaser),
        Op("NewCMagicBarrier", 693, &S::NewCMagicBarrier),
        Op("NewCMolotov", 333, &S::NewCMolotov),
        Op("NewCMoveFire", 526, &S::NewCMoveFire),
        Op("NewCPointCure", 213, &S::NewCPointCure),
        Op("NewCRotateHit", 84, &S::NewCRotateHit),
        Op("NewCSkillHit1", 185, &S::NewCSkillHit1),
        Op("NewCSwordSkill", 194, &S::NewCSwordSkill),
        Op("NewCSwordSkill04", 197, &S::NewCSwordSkill04),
        Op("NewCSwordSkill05", 198, &S::NewCSwordSkill05),
        Op("NewCTwinkle", 691, &S::NewCTwinkle),
        Op("NewCUpper", 41, &S::NewCUpper),
        Op("NewCUpperHitEx", 131, &S::NewCUpperHitEx),
        Op("NewCUpperHitEx2", 587, &S::NewCUpperHitEx2),
        Op("NewCZorevSkill7", 196, &S::NewCZorevSkill7),
        Op("EffectRecipe005", 5, &S::EffectRecipe005),
        Op("EffectRecipe013", 13, &S::EffectRecipe013),
        Op("EffectRecipe014", 14, &S::EffectRecipe014),
        Op("EffectRecipe015", 15, &S::EffectRecipe015),
        Op("EffectRecipe016", 16, &S::EffectRecipe016),
        Op("EffectRecipe017", 17, &S::EffectRecipe017),
        Op("EffectRecipe020", 20, &S::EffectRecipe020),
        Op("EffectRecipe023", 23, &S::EffectRecipe023),
        Op("EffectRecipe024", 24, &S::EffectRecipe024),
        Op("EffectRecipe027", 27, &S::EffectRecipe027),
        Op("EffectRecipe028", 28, &S::EffectRecipe028),
        Op("EffectRecipe029", 29, &S::EffectRecipe029),
        Op("EffectRecipe030", 30, &S::EffectRecipe030),
        Op("EffectRecipe031", 31, &S::EffectRecipe031),
        Op("EffectRecipe032", 32, &S::EffectRecipe032),
        Op("EffectRecipe035", 35, &S::EffectRecipe035),
        Op("EffectRecipe039", 39, &S::EffectRecipe039),
        Op("EffectRecipe040", 40, &S::EffectRecipe040),
        Op("EffectRecipe046", 46, &S::EffectRecipe046),
        Op("EffectRecipe048", 48, &S::EffectRecipe048),
        Op("EffectRecipe050", 50, &S::EffectRecipe050),
        Op("EffectRecipe051", 51, &S::EffectRecipe051),
        Op("EffectRecipe053", 53, &S::EffectRecipe053),
        Op("EffectRecipe055", 55, &S::EffectRecipe055),
        Op("EffectRecipe056", 56, &S::EffectRecipe056),
        Op("EffectRecipe062", 62, &S::EffectRecipe062),
        Op("EffectRecipe063", 63, &S::EffectRecipe063),
        Op("EffectRecipe064", 64, &S::EffectRecipe064),
        Op("EffectRecipe068", 68, &S::EffectRecipe068),
        Op("EffectRecipe077", 77, &S::EffectRecipe077),
        Op("EffectRecipe078", 78, &S::EffectRecipe078),
        Op("EffectRecipe079", 79, &S::EffectRecipe079),
        Op("EffectRecipe080", 80, &S::EffectRecipe080),
        Op("EffectRecipe087", 87, &S::EffectRecipe087),
        Op("EffectRecipe088", 88, &S::EffectRecipe088),
        Op("EffectRecipe093", 93, &S::EffectRecipe093),
        Op("EffectRecipe094", 94, &S::EffectRecipe094),
        Op("EffectRecipe188", 188, &S::EffectRecipe188),
        Op("EffectRecipe207", 207, &S::EffectRecipe207),
        Op("EffectRecipe229", 229, &S::EffectRecipe229),
        Op("EffectRecipe230", 230, &S::EffectRecipe230),
        Op("EffectRecipe234", 234, &S::EffectRecipe234),
        Op("EffectRecipe234B", 234, &S::EffectRecipe234B),
        Op("EffectRecipe235", 235, &S::EffectRecipe235),
        Op("EffectRecipe236", 236, &S::EffectRecipe236),
        Op("EffectRecipe264", 264, &S::EffectRecipe264),
        Op("EffectRecipe279", 279, &S::EffectRecipe279),
        Op("EffectRecipe280", 280, &S::EffectRecipe280),
        Op("EffectRecipe284", 284, &S::EffectRecipe284),
        Op("EffectRecipe285", 285, &S::EffectRecipe285),
        Op("EffectRecipe287", 287, &S::EffectRecipe287),
        Op("EffectRecipe288", 288, &S::EffectRecipe288),
        Op("EffectRecipe289", 289, &S::EffectRecipe289),
        Op("EffectRecipe363", 363, &S::EffectRecipe363),
        Op("EffectRecipe387", 387, &S::EffectRecipe387),
        Op("EffectRecipe388", 388, &S::EffectRecipe388),
        Op("EffectRecipe390", 390, &S::EffectRecipe390),
        Op("EffectRecipe391", 391, &S::EffectRecipe391),
        Op("EffectRecipe395", 395, &S::EffectRecipe395),
        Op("EffectRecipe400", 400, &S::EffectRecipe400),
        Op("EffectRecipe401", 401, &S::EffectRecipe401),
        Op("EffectRecipe404", 404, &S::EffectRecipe404),
        Op("EffectRecipe405", 405, &S::EffectRecipe405),
        Op("EffectRecipe410", 410, &S::EffectRecipe410),
        Op("EffectRecipe411", 411, &S::EffectRecipe411),
        Op("EffectRecipe412", 412, &S::EffectRecipe412),
        Op("EffectRecipe415", 415, &S::EffectRecipe415),
        Op("EffectRecipe421", 421, &S::EffectRecipe421),
        Op("EffectRecipe423", 423, &S::EffectRecipe423),
        Op("EffectRecipe428", 428, &S::EffectRecipe428),
        Op("EffectRecipe429", 429, &S::EffectRecipe429),
        Op("EffectRecipe430", 430, &S::EffectRecipe430),
        Op("EffectRecipe430B", 430, &S::EffectRecipe430B),
        Op("EffectRecipe438", 438, &S::EffectRecipe438),
        Op("EffectRecipe439", 439, &S::EffectRecipe439),
        Op("EffectRecipe440", 440, &S::EffectRecipe440),
        Op("EffectRecipe441", 441, &S::EffectRecipe441),
        Op("EffectRecipe443", 443, &S::EffectRecipe443),
        Op("EffectRecipe444", 444, &S::EffectRecipe444),
        Op("EffectRecipe448", 448, &S::EffectRecipe448),
        Op("EffectRecipe456", 456, &S::EffectRecipe456),
        Op("EffectRecipe456B", 456, &S::EffectRecipe456B),
        Op("EffectRecipe466", 466, &S::EffectRecipe466),
        Op("EffectRecipe491", 491, &S::EffectRecipe491),
        Op("EffectRecipe554", 554, &S::EffectRecipe554),
        Op("EffectRecipe608", 608, &S::EffectRecipe608),
        Op("EffectRecipe579", 579, &S::EffectRecipe579),
        Op("EffectRecipe584", 584, &S::EffectRecipe584),
        Op("EffectRecipe586", 586, &S::EffectRecipe586),
        Op("EffectRecipe592", 592, &S::EffectRecipe592),
        Op("EffectRecipe607", 607, &S::EffectRecipe607),
        Op("EffectRecipe633", 633, &S::EffectRecipe633),
        Op("EffectRecipe640", 640, &S::EffectRecipe640),
        Op("EffectRecipe643", 643, &S::EffectRecipe643),
        Op("EffectRecipe654", 654, &S::EffectRecipe654),
        Op("EffectRecipe658", 658, &S::EffectRecipe658),
        Op("EffectRecipe662", 662, &S::EffectRecipe662),
        Op("EffectRecipe696", 696, &S::EffectRecipe696),
        Op("EffectRecipe697", 697, &S::EffectRecipe697),
        Op("EffectRecipe698", 698, &S::EffectRecipe698),
        Op("EffectRecipe699", 699, &S::EffectRecipe699),
        Op("EffectRecipe703", 703, &S::EffectRecipe703),
        Op("EffectRecipe704", 704, &S::EffectRecipe704),
        Op("EffectRecipe706", 706, &S::EffectRecipe706),
        Op("EffectRecipe708", 708, &S::EffectRecipe708),
        Op("EffectRecipe709", 709, &S::EffectRecipe709),
        Op("EffectRecipe710", 710, &S::EffectRecipe710),
        Op("SpawnBallScatter", 7, &S::SpawnBallScatter),
        Op("SpawnGlowRings", 409, &S::SpawnGlowRings),
        Op("NewCBatFailItem", 37, &S::NewCBatFailItem),
        Op("NewCBatPoison", 34, &S::NewCBatPoison),
        Op("NewCCatastrophe", 426, &S::NewCCatastrophe),
        Op("NewCCureBadStatus", 89, &S::NewCCureBadStatus),
        Op("NewCCurseRain", 422, &S::NewCCurseRain),
        Op("SpawnSmokeBall", 4, &S::SpawnSmokeBall),
        Op("NewCDarkMagic", 345, &S::NewCDarkMagic),
        Op("NewCDowner", 38, &S::NewCDowner),
        Op("NewCExplosion", 285, &S::NewCExplosion),
        Op("NewCFatalHit", 330, &S::NewCFatalHit),
        Op("NewCFireSpear", 436, &S::NewCFireSpear),
        Op("NewCGalaxyBall", 424, &S::NewCGalaxyBall),
        Op("NewCGroundFire", 282, &S::NewCGroundFire),
        Op("NewCHakutoAttack", 450, &S::NewCHakutoAttack),
        Op("NewCHakutoGourai", 447, &S::NewCHakutoGourai),
        Op("NewCHakutoHold", 445, &S::NewCHakutoHold),
        Op("NewCHakutoSexy", 446, &S::NewCHakutoSexy),
        Op("NewCHokaku", 586, &S::NewCHokaku),
        Op("NewCIceberg", 425, &S::NewCIceberg),
        Op("NewCLimeBomb", 211, &S::NewCLimeBomb),
        Op("NewCMorningShot", 95, &S::NewCMorningShot),
        Op("NewCPopup", 682, &S::NewCPopup),
        Op("NewCPopupValues", 684, &S::NewCPopupValues),
        Op("NewCProjectile", 73, &S::NewCProjectile),
        Op("NewCReppa", 64, &S::NewCReppa),
        Op("NewCRevival", 25, &S::NewCRevival),
        Op("NewCSetTrap", 278, &S::NewCSetTrap),
        Op("NewCRuruvaBomb", 212, &S::NewCRuruvaBomb),
        Op("NewCTempest", 427, &S::NewCTempest),
        Op("NewCTrap", 469, &S::NewCTrap),
        Op("NewCWorldEnd", 419, &S::NewCWorldEnd),
        Op("NewCYinyang", 701, &S::NewCYinyang),
        Op("BuildCHalvStrike", 208, &S::BuildCHalvStrike),
        Op("BuildCLastCurse", 221, &S::BuildCLastCurse),
        Op("BuildCSkillHit10", 184, &S::BuildCSkillHit10),
        Op("BuildCWaveImpact", 550, &S::BuildCWaveImpact),
        Op("BuildCBatBlind", 365, &S::BuildCBatBlind),
        Op("BuildCSakura", 392, &S::BuildCSakura),
        Op("BuildCFlowerLight", 402, &S::BuildCFlowerLight),
        Op("BuildCResonance", 583, &S::BuildCResonance),
        Op("BuildCEnergyBall", 665, &S::BuildCEnergyBall),
        Op("BuildCMagma", 667, &S::BuildCMagma),
        Op("BuildCProjectile", 19, &S::BuildCProjectile),
        Op("EffectRecipe609", 609, &S::EffectRecipe609),
        Op("EffectRecipe610", 610, &S::EffectRecipe610),
        Op("EffectRecipe386", 386, &S::EffectRecipe386),
        Op("EffectRecipe647", 647, &S::EffectRecipe647),
        Op("EffectRecipe564", 564, &S::EffectRecipe564),
        Op("EffectRecipe614", 614, &S::EffectRecipe614),
    };
    return rows;
}

// The operations the service's header declares, read from the header itself so that
// an operation added later cannot miss the table.
std::set<std::string> DeclaredOperations() {
    // The fixture directory comes from the build as a string literal and is joined to the relative
    // path at compile time. If the header cannot be opened, the loop reads nothing and the set
    // comes back empty, which the size check in the test catches.
    std::ifstream in(QUENLOW_GRAPHICS_FIXTURES "/../../../effects/dispatch/effect_classes_service.h");
    // A set, so the order of declarations in the header does not matter to the comparison.
    std::set<std::string> names;
    // Captures the word directly before the first opening parenthesis on a line that starts with
    // virtual: a line beginning "virtual void SpawnGlowRings(" yields SpawnGlowRings. The class
    // [^~] keeps the destructor out, and the anchor skips commented lines. The keyword, the name
    // and the parenthesis must stand on one line, or the operation is not seen.
    const std::regex declaration(R"(^\s*virtual [^~]*?(\w+)\()");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // The match points into line, so the name is copied into the set before the next getline
        // overwrites it.
        if (std::regex_search(line, m, declaration)) names.insert(m[1]);
    }
    return names;
}

TEST(EveryServiceOperation, TheTableHoldsEveryOperationOfTheServiceOnce) {
    const std::set<std::string> declared = DeclaredOperations();
    // Comes before the comparison so that an unreadable header, or a pattern that no longer fits
    // its layout, stops the test with a plain count in place of a long list of differences.
    ASSERT_GT(declared.size(), 200u);
    std::set<std::string> listed;
    // insert reports false for a name already present, so an operation listed twice fails under
    // its own name. Comparing the sets alone would hide the repeat.
    for (const auto& row : Operations()) EXPECT_TRUE(listed.insert(row.name).second) << row.name;
    // Works in both directions: it fails for an operation declared but not listed, and for a
    // listed name the header scan did not find.
    EXPECT_EQ(listed, declared);
}

// Runs the operations against the service as installed, on top of the base fixture's recorders for
// pieces, sounds and meshes.
class EveryServiceOperationTest : public InstalledModelsTest {
protected:
    void SetUp() override {
        // The base goes first, so the classes are installed into a runtime that is already set up.
        InstalledModelsTest::SetUp();
        quenlow::effects::InstallEffectClasses();  // as the game's start-up does
    }
    void TearDown() override {
        // The hook is set through a free function and is not part of the fixture, so it would
        // carry over into the next test. It is cleared before the base is torn down, in the
        // reverse order of the set-up.
        SetUpperEffectHook(nullptr);
        InstalledModelsTest::TearDown();
    }
    static size_t Registered() {
        size_t n = 0;
        // Slots whose effect is null are passed over, so the result can be smaller than the length
        // of the list.
        for (const auto& slot : EffectList()) n += slot.effect ? 1 : 0;
        return n;
    }
};

// What an operation made within three seconds of its call.
struct MadeThings {
    bool handle = false;
    // The highest count seen, not the last one. An effect that ends within the three seconds has
    // left the list by the time the others are counted, and would look as if it had never been
    // made.
    size_t most_registered = 0;
    size_t pieces = 0;
    size_t sounds = 0;
    size_t meshes = 0;
    // One kind of result is enough. An operation that only plays a sound passes just like one that
    // registers an effect.
    bool Any() const { return handle || most_registered || pieces || sounds || meshes; }
};

// Numbers the catalogue names with their pictures and sounds but whose recipe it never
// describes: they stay empty until it does, and must be struck off here once built.
bool UndescribedRecipe(const std::string& name) {
    return name == "EffectRecipe287" || name == "EffectRecipe440";
}

TEST_F(EveryServiceOperationTest, EachOperationMakesSomethingWithOrdinaryValues) {
    for (const auto& row : Operations()) {
        // The recorders add up over the whole run, so they are emptied before the call. Clearing
        // them after it would lose the sounds and pieces an operation makes straight away.
        pieces_.clear();
        sound_.plays.clear();
        models_.made.clear();
        MadeThings made;
        // Holding the handle keeps a returned effect alive through the frames, even after it
        // leaves the list.
        std::shared_ptr<CEffect> held = row.call(EffectClasses());
        made.handle = held != nullptr;
        // Counted before any frame, so that an effect which removes itself in its very first
        // update is still noticed.
        made.most_registered = Registered();
        // The first update has a step of 0 and only starts the effects. The emitters, for one,
        // throw nothing out until the update after it.
        Frame(0);
        // 90 frames of 1/30 s make three seconds, which gives effects with a delay time to show
        // something.
        for (int i = 0; i < 90; ++i) {
            // Sampled between frames, so an effect that one frame adds and the next removes is
            // still counted.
            made.most_registered = std::max(made.most_registered, Registered());
            Frame(1.0 / 30);
        }
        // The recorders have kept everything since the call, so one reading at the end covers all
        // three seconds.
        made.pieces = pieces_.size();
        made.sounds = sound_.plays.size();
        made.meshes = models_.made.size();
        // An equality, so it fails both ways: for an operation that makes nothing, and for an
        // undescribed recipe that has begun to make something and is still listed as empty.
        EXPECT_EQ(made.Any(), !UndescribedRecipe(row.name)) << row.name << " (number " << row.number << ")";
        if (row.hands_back) {
            // Asked on top of the check above. An operation may play its sound or add its pieces
            // and still return null, and a caller that needs the effect would then have nothing to
            // hold.
            EXPECT_TRUE(made.handle) << row.name << " handed nothing back";
        }
        // Empties the list between rows. Effects left running would be counted as registered for
        // the next operation and let an empty one pass.
        CEffect::DestroyAll();
        // Lets go of the handle once the list is empty, then of the last model the fixture keeps,
        // so nothing made for this row is still held when the next one starts.
        held.reset();
        models_.last.reset();
    }
}

}  // namespace every_service_operation_test
}  // namespace effects_test
