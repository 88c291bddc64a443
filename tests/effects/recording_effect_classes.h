// A double of the effect-classes service that records every call as its name and its
// values in text ("EffectRecipe026" with "(1, 2, 3)", "1.5"), and hands back, for the
// operations that return an object, whatever `results` holds under the name.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/dispatch/effect_classes_service.h"

namespace effects_test {

// No override runs an effect: each one turns its arguments into text through Record, and those
// that return an object then look it up through Result. The name is a string literal in each body,
// so renaming a method in the service means changing the literal too, and for a returning method
// also the key it passes to Result. A test compares `calls` with the names and texts it expects.
class RecordingEffectClasses : public EffectClassesService {
public:
    // One logged call. The text does not keep the argument's type: a float 2 and an int32_t 2 both
    // become "2", so a test that must tell two arguments apart should give them different numbers.
    struct Call {
        std::string name;
        // One entry for each argument, in the order of the method's parameter list. The position
        // in this vector is the only link back to the parameter, because parameter names are not
        // stored.
        std::vector<std::string> values;
    };
    // Grows in call order and is not cleared by this class. A test that checks one step after
    // another can clear it between them, or look at the last entry.
    std::vector<Call> calls;
    // Filled by the test before the call. An entry is not used up by a call, so two calls of the
    // same operation hand back the same object, and the map keeps its own reference to it for as
    // long as the entry stays.
    std::map<std::string, std::shared_ptr<CEffect>> results;
    // What EffectRecipe640 reports as the time of its closing sounds.
    double recipe640_time = 0;

    // The simplest shape, shared by many of the recipes below. A position of (0, 1.5, -2) with
    // power 2 is stored as "(0, 1.5, -2)" and "2": whole numbers lose their decimal point.
    void EffectRecipe026(const Vec3& position, float power) override {
        Record("EffectRecipe026", position, power);
    }
    void EffectRecipe045(const Vec3& position, float power) override {
        Record("EffectRecipe045", position, power);
    }
    void EffectRecipe061(const Vec3& position, float power) override {
        Record("EffectRecipe061", position, power);
    }
    // Signed and unsigned integers look different in the log. Colour 0xFF6464C8 with 3 and -1
    // gives "0xff6464c8", "3" and "-1" after the position.
    void EffectRecipe065(const Vec3& position, uint32_t colour, int32_t value, int32_t value2) override {
        Record("EffectRecipe065", position, colour, value, value2);
    }
    // Both vectors have the same text form, so only the index separates them: values[0] is the
    // position and values[1] the target. Distinct points in a test will reveal a swapped pair.
    void EffectRecipe072(const Vec3& position, const Vec3& target, float size) override {
        Record("EffectRecipe072", position, target, size);
    }
    void EffectRecipe081(const Vec3& position, const Vec3& target, float size, int32_t value) override {
        Record("EffectRecipe081", position, target, size, value);
    }
    // Takes the target first, the reverse of EffectRecipe072 and EffectRecipe081. Here values[0]
    // is the target and values[1] the position, and the log keeps that order.
    void EffectRecipe082(const Vec3& target, const Vec3& position, float value, float param1) override {
        Record("EffectRecipe082", target, position, value, param1);
    }
    void EffectRecipe083(const Vec3& position, uint32_t colour, float size, int32_t value) override {
        Record("EffectRecipe083", position, colour, size, value);
    }
    // The double sits between the power and the facing, so the delay is values[2] and the facing
    // vector is values[3].
    void EffectRecipe090(const Vec3& position, float power, double delay, const Vec3& facing) override {
        Record("EffectRecipe090", position, power, delay, facing);
    }
    // A request is logged by its id alone, as one value such as "request 130". Two requests with
    // the same id but different contents therefore leave equal entries.
    void EffectRecipe130(const EffectRequest& request) override { Record("EffectRecipe130", request); }
    void EffectRecipe132(const EffectRequest& request) override { Record("EffectRecipe132", request); }
    void EffectRecipe134(const EffectRequest& request) override { Record("EffectRecipe134", request); }
    void EffectRecipe135(const EffectRequest& request) override { Record("EffectRecipe135", request); }
    // The call is logged before the result is looked up, so it appears in `calls` even when the
    // test supplied no object and the caller receives null.
    std::shared_ptr<CEffect> EffectRecipe136(const EffectRequest& request) override {
        Record("EffectRecipe136", request);
        return Result("EffectRecipe136");
    }
    void EffectRecipe137(const EffectRequest& request) override { Record("EffectRecipe137", request); }
    // Looks under its own name, so an object stored for EffectRecipe136 is not returned here. A
    // test that needs both operations to answer fills two entries.
    std::shared_ptr<CEffect> EffectRecipe138(const EffectRequest& request) override {
        Record("EffectRecipe138", request);
        return Result("EffectRecipe138");
    }
    void EffectRecipe141(const EffectRequest& request) override { Record("EffectRecipe141", request); }
    // The numbers in the parameter names do not match the indices. `value` is values[2], `value2`
    // is values[3], `size` is values[5], and the two integers `value4` and `value5` are values[6]
    // and values[7].
    void EffectRecipe144(const Vec3& position, float power, float value, float value2, float value3,
                         float size, int32_t value4, int32_t value5) override {
        Record("EffectRecipe144", position, power, value, value2, value3, size, value4, value5);
    }
    void EffectRecipe151(const EffectRequest& request) override { Record("EffectRecipe151", request); }
    void EffectRecipe155(const EffectRequest& request) override { Record("EffectRecipe155", request); }
    // The colour comes before the power, so values[1] is hexadecimal text and the power moves to
    // values[2], one place later than in the recipes that take a position and a power.
    void EffectRecipe157(const Vec3& position, uint32_t colour, float power) override {
        Record("EffectRecipe157", position, colour, power);
    }
    void EffectRecipe159(const Vec3& position, float power) override {
        Record("EffectRecipe159", position, power);
    }
    void EffectRecipe180(const Vec3& position, float power) override {
        Record("EffectRecipe180", position, power);
    }
    void EffectRecipe181(const Vec3& position, float power, int32_t value) override {
        Record("EffectRecipe181", position, power, value);
    }
    void EffectRecipe182(const Vec3& position, float power) override {
        Record("EffectRecipe182", position, power);
    }
    void EffectRecipe186(const Vec3& position, float power) override {
        Record("EffectRecipe186", position, power);
    }
    void EffectRecipe187(const Vec3& position, float power) override {
        Record("EffectRecipe187", position, power);
    }
    // Angles are logged as passed, without conversion, and to six significant digits: a float pi
    // becomes "3.14159". An expected text has to be rounded in the same way.
    void EffectRecipe189(const Vec3& position, float power, float angle) override {
        Record("EffectRecipe189", position, power, angle);
    }
    void EffectRecipe191(const Vec3& position, float power, float angle) override {
        Record("EffectRecipe191", position, power, angle);
    }
    // With `param1` in front of it the angle is values[3], while in EffectRecipe189 and
    // EffectRecipe191 it is values[2].
    void EffectRecipe199(const Vec3& position, float power, float param1, float angle) override {
        Record("EffectRecipe199", position, power, param1, angle);
    }
    void EffectRecipe200(const Vec3& position, float power, float param1, float angle) override {
        Record("EffectRecipe200", position, power, param1, angle);
    }
    void EffectRecipe201(const Vec3& position, float power, float param1, float angle) override {
        Record("EffectRecipe201", position, power, param1, angle);
    }
    void EffectRecipe202(const Vec3& position, float power) override {
        Record("EffectRecipe202", position, power);
    }
    void EffectRecipe203(const Vec3& position, float power) override {
        Record("EffectRecipe203", position, power);
    }
    void EffectRecipe204(const Vec3& position, float power, float param1, float angle) override {
        Record("EffectRecipe204", position, power, param1, angle);
    }
    void EffectRecipe205(const Vec3& position, float size) override {
        Record("EffectRecipe205", position, size);
    }
    std::shared_ptr<CEffect> EffectRecipe209(const EffectRequest& request) override {
        Record("EffectRecipe209", request);
        return Result("EffectRecipe209");
    }
    // The same parameter list as EffectRecipe209, but a separate log name and a separate result
    // entry.
    std::shared_ptr<CEffect> EffectRecipe210(const EffectRequest& request) override {
        Record("EffectRecipe210", request);
        return Result("EffectRecipe210");
    }
    void EffectRecipe224(const Vec3& position, float power) override {
        Record("EffectRecipe224", position, power);
    }
    // `param1` is an integer here and a float in EffectRecipe199. The log shows "3" for either,
    // but a fractional argument such as 2.75 is cut to 2 by the conversion at the call, before
    // Record sees it.
    void EffectRecipe228(const Vec3& position, float power, int32_t param1, float param2) override {
        Record("EffectRecipe228", position, power, param1, param2);
    }
    void EffectRecipe233(const Vec3& position, float power, float angle) override {
        Record("EffectRecipe233", position, power, angle);
    }
    void EffectRecipe241(const Vec3& position, float power) override {
        Record("EffectRecipe241", position, power);
    }
    // Eight values, with the double last: the colour is values[1], `size` is values[5], `value4`
    // is values[6] and the delay is values[7].
    void EffectRecipe255(const Vec3& position, uint32_t colour, float value, float value2, float value3,
                         float size, float value4, double delay) override {
        Record("EffectRecipe255", position, colour, value, value2, value3, size, value4, delay);
    }
    // The trailing integer is values[6]. Everything between it and the position is a float, so a
    // test should use a different number for each one to catch a shifted argument.
    void EffectRecipe308(const Vec3& position, float power, float param1, float angle, float value,
                         float size, int32_t value2) override {
        Record("EffectRecipe308", position, power, param1, angle, value, size, value2);
    }
    void EffectRecipe314(const Vec3& position, float size) override {
        Record("EffectRecipe314", position, size);
    }
    void EffectRecipe433(const Vec3& position, float power) override {
        Record("EffectRecipe433", position, power);
    }
    // The power stands before the size here, at values[2] and values[3]. EffectRecipe083 also
    // starts with a position and a colour but has its size at values[2].
    void EffectRecipe435(const Vec3& position, uint32_t colour, float power, float size,
                         float value) override {
        Record("EffectRecipe435", position, colour, power, size, value);
    }
    void EffectRecipe460(const Vec3& position, float power) override {
        Record("EffectRecipe460", position, power);
    }
    void EffectRecipe465(const Vec3& position, float power) override {
        Record("EffectRecipe465", position, power);
    }
    void EffectRecipe467(const Vec3& position, float power) override {
        Record("EffectRecipe467", position, power);
    }
    // With a single argument `values` has exactly one entry, so a test must not read values[1] for
    // this recipe.
    void EffectRecipe540(const Vec3& position) override { Record("EffectRecipe540", position); }
    void EffectRecipe609(const Vec3& position, float power) override {
        Record("EffectRecipe609", position, power);
    }
    void EffectRecipe610(const Vec3& position, float power) override {
        Record("EffectRecipe610", position, power);
    }
    void EffectRecipe386(const Vec3& position, float power) override {
        Record("EffectRecipe386", position, power);
    }
    void EffectRecipe541(const Vec3& position, float power) override {
        Record("EffectRecipe541", position, power);
    }
    void EffectRecipe542(const Vec3& position) override { Record("EffectRecipe542", position); }
    void EffectRecipe545(const Vec3& position, float power) override {
        Record("EffectRecipe545", position, power);
    }
    void EffectRecipe547(const Vec3& position) override { Record("EffectRecipe547", position); }
    // The facing vector is written with the components it arrives with. It is not normalised, so
    // (0, 0, 2) stays "(0, 0, 2)".
    void EffectRecipe549(const Vec3& position, const Vec3& facing, float value) override {
        Record("EffectRecipe549", position, facing, value);
    }
    void EffectRecipe552(const Vec3& position, float angle) override {
        Record("EffectRecipe552", position, angle);
    }
    void EffectRecipe553(const Vec3& position, float power) override {
        Record("EffectRecipe553", position, power);
    }
    void EffectRecipe565(const Vec3& position, const Vec3& target, float power, int32_t value) override {
        Record("EffectRecipe565", position, target, power, value);
    }
    // The integer kind is values[1] and the power values[2]. If a caller swapped them, a kind of 4
    // with power 1.5 would reach here as 1 and 4, since the conversion to int32_t drops the
    // fraction.
    void EffectRecipe598(const Vec3& point, int32_t kind, float power) override {
        Record("EffectRecipe598", point, kind, power);
    }
    void EffectRecipe604(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe604", position, power, param1);
    }
    void EffectRecipe613(const Vec3& position, float power) override {
        Record("EffectRecipe613", position, power);
    }
    // The double delay is printed with six significant digits, like the floats. A delay of 1.0 /
    // 60 is logged as "0.0166667", so delays that differ only beyond that precision compare equal.
    void EffectRecipe636(const Vec3& position, float power, double delay) override {
        Record("EffectRecipe636", position, power, delay);
    }
    // Mixes a position of its own with a request. The request text is values[1], between the
    // position and the power, and a position held inside the request would not show.
    void EffectRecipe646(const Vec3& position, const EffectRequest& request, float power) override {
        Record("EffectRecipe646", position, request, power);
    }
    void EffectRecipe655(const Vec3& position, uint32_t colour, float power) override {
        Record("EffectRecipe655", position, colour, power);
    }
    void EffectRecipe656(const Vec3& position, float power, double delay) override {
        Record("EffectRecipe656", position, power, delay);
    }
    void EffectRecipe695(const Vec3& position, float power) override {
        Record("EffectRecipe695", position, power);
    }
    void EffectRecipe700(const Vec3& position, float power) override {
        Record("EffectRecipe700", position, power);
    }
    void EffectRecipe702(const Vec3& position, float power, float param1, float angle) override {
        Record("EffectRecipe702", position, power, param1, angle);
    }
    void EffectRecipe705(const Vec3& position, float power) override {
        Record("EffectRecipe705", position, power);
    }
    void EffectRecipe707(const Vec3& position, float power) override {
        Record("EffectRecipe707", position, power);
    }
    void EffectRecipe711(const Vec3& position, float power) override {
        Record("EffectRecipe711", position, power);
    }
    // Has no position, so values[0] is already `param1`. The angle is an integer here, unlike the
    // float angles of the recipes, and is written in decimal.
    void LaunchInterfaceCutIn(int32_t param1, int32_t param2, float power, int32_t angle,
                              int32_t value) override {
        Record("LaunchInterfaceCutIn", param1, param2, power, angle, value);
    }
    // Both colours are at the end, at values[3] and values[4]. They share one text form, so a test
    // that passes the same colour twice cannot see whether their order is right.
    void SpawnHitBurstLine(const Vec3& position, float power, float param1, uint32_t colour,
                           uint32_t colour2) override {
        Record("SpawnHitBurstLine", position, power, param1, colour, colour2);
    }
    // Three signed integers stand before the colour, so the colour is values[4], in hexadecimal,
    // and the closing float is values[5].
    void SpawnKnifeSkill(const Vec3& position, int32_t value, int32_t value2, int32_t value3, uint32_t colour,
                         float value4) override {
        Record("SpawnKnifeSkill", position, value, value2, value3, colour, value4);
    }
    void SpawnRadialSparks(const Vec3& position, float power, int32_t value) override {
        Record("SpawnRadialSparks", position, power, value);
    }
    void SpawnRandomLightning(const Vec3& position, float power, float value, float value2) override {
        Record("SpawnRandomLightning", position, power, value, value2);
    }
    // Ten values. The facing is a float here and not a vector, so it is a plain number at
    // values[3]. The two flags `ring` and `sound` are values[6] and values[9] and read "true" or
    // "false"; the kind is values[7] and the delay values[8].
    void SpawnSlashHit(const Vec3& position, float size, float slash_angle, float facing, float length,
                       float lightning, bool ring, int32_t kind, double delay, bool sound) override {
        Record("SpawnSlashHit", position, size, slash_angle, facing, length, lightning, ring, kind, delay,
               sound);
    }
    void NewCBubblePoison(const Vec3& position, const Vec3& facing, float power, uint32_t colour) override {
        Record("NewCBubblePoison", position, facing, power, colour);
    }
    // The returned pointer is whatever the test stored, with no check of its class. A caller that
    // casts it to a more specific effect type needs a matching object in `results`.
    std::shared_ptr<CEffect> NewCCircleTrap(const Vec3& position, float power) override {
        Record("NewCCircleTrap", position, power);
        return Result("NewCCircleTrap");
    }
    void NewCCriticalHit(const Vec3& position, float value, uint32_t colour, uint32_t colour2) override {
        Record("NewCCriticalHit", position, value, colour, colour2);
    }
    void NewCCrush(const Vec3& point, const Vec3& extent) override { Record("NewCCrush", point, extent); }
    // The vector is not first: picture, second and factor fill values[0] to values[2] and the
    // point is values[3]. The two scales follow, then the `mirrored` flag at values[6] and `last`
    // at values[7].
    void NewCCutIn(int32_t picture, int32_t second, float factor, const Vec3& point, float scale_x,
                   float scale_y, bool mirrored, int32_t last) override {
        Record("NewCCutIn", picture, second, factor, point, scale_x, scale_y, mirrored, last);
    }
    void NewCDirImpact(const Vec3& position, const Vec3& facing, int32_t value) override {
        Record("NewCDirImpact", position, facing, value);
    }
    void NewCDownHitEx(const Vec3& position, float size) override { Record("NewCDownHitEx", position, size); }
    void NewCDrain(const Vec3& position, const Vec3& target, float size) override {
        Record("NewCDrain", position, target, size);
    }
    std::shared_ptr<CEffect> NewCEncount(const Vec3& position, float power) override {
        Record("NewCEncount", position, power);
        return Result("NewCEncount");
    }
    // Eleven values, the position included. The first four floats are values[1] to values[4],
    // `value5` is an integer at values[5], the colours are values[6] and values[7], and `value6`
    // to `value8` end the list at values[8] to values[10].
    void NewCFire(const Vec3& position, float value, float value2, float value3, float value4, int32_t value5,
                  uint32_t colour, uint32_t colour2, int32_t value6, float value7, float value8) override {
        Record("NewCFire", position, value, value2, value3, value4, value5, colour, colour2, value6, value7,
               value8);
    }
    void NewCFireStorm(const Vec3& position, float size, int32_t value) override {
        Record("NewCFireStorm", position, size, value);
    }
    // The angle comes before the power, the other way round from EffectRecipe189. With angle 0.5
    // and power 2 the log reads "0.5", "2" after the position.
    std::shared_ptr<CEffect> NewCFlareBurst(const Vec3& position, float angle, float power, float value,
                                            double seconds) override {
        Record("NewCFlareBurst", position, angle, power, value, seconds);
        return Result("NewCFlareBurst");
    }
    void NewCGodPower(const Vec3& position, const Vec3& axis, int32_t value, float power) override {
        Record("NewCGodPower", position, axis, value, power);
    }
    void NewCHealing(const Vec3& position, float power, float param1, float value, uint32_t colour,
                     int32_t value2, float size) override {
        Record("NewCHealing", position, power, param1, value, colour, value2, size);
    }
    // Takes the same arguments as NewCHitThrust3, but this one returns an effect. The stored name
    // is what tells the two apart when a test checks which of them a request led to.
    std::shared_ptr<CEffect> NewCHitThrust2(const Vec3& position, const Vec3& rotation, float size,
                                            int32_t value) override {
        Record("NewCHitThrust2", position, rotation, size, value);
        return Result("NewCHitThrust2");
    }
    void NewCHitThrust3(const Vec3& position, const Vec3& rotation, float size, int32_t value) override {
        Record("NewCHitThrust3", position, rotation, size, value);
    }
    void NewCHoumeizan(const Vec3& position, float value) override {
        Record("NewCHoumeizan", position, value);
    }
    void NewCIceNeedle2(const Vec3& position, const Vec3& facing, int32_t n, float value) override {
        Record("NewCIceNeedle2", position, facing, n, value);
    }
    void NewCKnifeSkill04(const Vec3& position, float power, float angle) override {
        Record("NewCKnifeSkill04", position, power, angle);
    }
    // Angle, integer, power: the integer at values[2] splits the floats, so the power is values[3]
    // and not values[1] or values[2].
    void NewCLaser(const Vec3& position, float angle, int32_t value, float power, float value2) override {
        Record("NewCLaser", position, angle, value, power, value2);
    }
    std::shared_ptr<CEffect> NewCMagicBarrier(const Vec3& position, float power) override {
        Record("NewCMagicBarrier", position, power);
        return Result("NewCMagicBarrier");
    }
    // Two powers and two sizes stand side by side, at values[1] and values[2] and then at
    // values[3] and values[4]. Giving each pair unequal numbers lets a test see a swap.
    void NewCMolotov(const Vec3& position, float power, float power2, float size, float size2, int32_t value,
                     float value2, float value3) override {
        Record("NewCMolotov", position, power, power2, size, size2, value, value2, value3);
    }
    void NewCMoveFire(const Vec3& position, const Vec3& target, float power, uint32_t colour,
                      float param1) override {
        Record("NewCMoveFire", position, target, power, colour, param1);
    }
    std::shared_ptr<CEffect> NewCPointCure(const Vec3& point, float power, uint32_t colour, int32_t value,
                                           float value2) override {
        Record("NewCPointCure", point, power, colour, value, value2);
        return Result("NewCPointCure");
    }
    // `life` is a double and the last value. A life of 2.0 is written "2", the same text as a size
    // of 2 at values[1].
    std::shared_ptr<CEffect> NewCRotateHit(const Vec3& position, float size, uint32_t colour,
                                           double life) override {
        Record("NewCRotateHit", position, size, colour, life);
        return Result("NewCRotateHit");
    }
    void NewCSkillHit1(const Vec3& position, float size) override { Record("NewCSkillHit1", position, size); }
    void NewCSwordSkill(const Vec3& position, float power, float size, float angle, int32_t value) override {
        Record("NewCSwordSkill", position, power, size, angle, value);
    }
    void NewCSwordSkill04(const Vec3& position, float power) override {
        Record("NewCSwordSkill04", position, power);
    }
    void NewCSwordSkill05(const Vec3& position, float power) override {
        Record("NewCSwordSkill05", position, power);
    }
    std::shared_ptr<CEffect> NewCTwinkle(const Vec3& position, float power) override {
        Record("NewCTwinkle", position, power);
        return Result("NewCTwinkle");
    }
    // There is no parameter called plain `value`. The integers `value2` and `value3` are values[4]
    // and values[5], after the power, the colour and the size.
    void NewCUpper(const Vec3& position, float power, uint32_t colour, float size, int32_t value2,
                   int32_t value3) override {
        Record("NewCUpper", position, power, colour, size, value2, value3);
    }
    // Has a `side` in front of the power, which NewCUpperHitEx2 lacks. The power is therefore
    // values[2] here and values[1] there.
    std::shared_ptr<CEffect> NewCUpperHitEx(const Vec3& position, float side, float power, int32_t value,
                                            int32_t value2) override {
        Record("NewCUpperHitEx", position, side, power, value, value2);
        return Result("NewCUpperHitEx");
    }
    void NewCUpperHitEx2(const Vec3& position, float power, int32_t value) override {
        Record("NewCUpperHitEx2", position, power, value);
    }
    // The delay is a float here, while most other delays in this class are doubles. Six digits
    // hide the difference for common numbers: 0.1f and 0.1 are both written "0.1".
    void NewCZorevSkill7(const Vec3& position, float size, int32_t value, float delay,
                         bool clock_waits) override {
        Record("NewCZorevSkill7", position, size, value, delay, clock_waits);
    }
    // The element is an integer and precedes the power, so element 3 with power 1.5 is logged as
    // "3", "1.5" after the position.
    void EffectRecipe005(const Vec3& position, int32_t element, float power) override {
        Record("EffectRecipe005", position, element, power);
    }
    void EffectRecipe013(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe013", position, power, param1);
    }
    void EffectRecipe014(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe014", position, power, param1);
    }
    void EffectRecipe015(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe015", position, power, param1);
    }
    void EffectRecipe016(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe016", position, power, param1);
    }
    void EffectRecipe017(const Vec3& position, float power) override {
        Record("EffectRecipe017", position, power);
    }
    void EffectRecipe020(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe020", position, power, param1);
    }
    void EffectRecipe023(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe023", position, power, param1);
    }
    void EffectRecipe024(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe024", position, power, param1);
    }
    void EffectRecipe027(const Vec3& position, float power) override {
        Record("EffectRecipe027", position, power);
    }
    void EffectRecipe028(const Vec3& position, float power) override {
        Record("EffectRecipe028", position, power);
    }
    void EffectRecipe029(const Vec3& position, float power) override {
        Record("EffectRecipe029", position, power);
    }
    void EffectRecipe030(const Vec3& position, float power) override {
        Record("EffectRecipe030", position, power);
    }
    void EffectRecipe031(const Vec3& position, float power) override {
        Record("EffectRecipe031", position, power);
    }
    void EffectRecipe032(const Vec3& position, float power) override {
        Record("EffectRecipe032", position, power);
    }
    // Four values with the integer last. If a caller leaves power and size equal, the log cannot
    // show which one was meant for which place.
    void EffectRecipe035(const Vec3& position, float power, float size, int32_t value) override {
        Record("EffectRecipe035", position, power, size, value);
    }
    void EffectRecipe039(const Vec3& position, float power) override {
        Record("EffectRecipe039", position, power);
    }
    void EffectRecipe040(const Vec3& position, float power) override {
        Record("EffectRecipe040", position, power);
    }
    void EffectRecipe046(const Vec3& position) override { Record("EffectRecipe046", position); }
    // The integers sit among the floats: `value3` is values[3] and `value6` is values[6], while
    // the other numbers after the position are floats.
    void EffectRecipe048(const Vec3& position, float value, float value2, int32_t value3, float value4,
                         float value5, int32_t value6) override {
        Record("EffectRecipe048", position, value, value2, value3, value4, value5, value6);
    }
    void EffectRecipe050(const Vec3& position, float value, int32_t value2) override {
        Record("EffectRecipe050", position, value, value2);
    }
    // The flag is written as a word, so an expected text of "1" would not match. With count 5,
    // value 0.5 and the flag set, the entries after the position are "5", "0.5" and "true".
    void EffectRecipe051(const Vec3& position, int32_t count, float value, bool flag) override {
        Record("EffectRecipe051", position, count, value, flag);
    }
    void EffectRecipe053(const Vec3& position, int32_t count, float value, bool flag) override {
        Record("EffectRecipe053", position, count, value, flag);
    }
    void EffectRecipe055(const Vec3& position, float power) override {
        Record("EffectRecipe055", position, power);
    }
    void EffectRecipe056(const Vec3& position, float power) override {
        Record("EffectRecipe056", position, power);
    }
    void EffectRecipe062(const Vec3& position, float power, float angle) override {
        Record("EffectRecipe062", position, power, angle);
    }
    // The duration in seconds is values[3], after the float and before the two integers at
    // values[4] and values[5].
    void EffectRecipe063(const Vec3& position, const Vec3& target, float value, double seconds,
                         int32_t value2, int32_t value3) override {
        Record("EffectRecipe063", position, target, value, seconds, value2, value3);
    }
    // The colour is values[4], between two floats on its left and `param1` on its right. The delay
    // closes the list at values[6].
    void EffectRecipe064(const Vec3& position, const Vec3& target, float value, float value2, uint32_t colour,
                         float param1, double delay) override {
        Record("EffectRecipe064", position, target, value, value2, colour, param1, delay);
    }
    void EffectRecipe068(const Vec3& position, const Vec3& target, float power, double seconds) override {
        Record("EffectRecipe068", position, target, power, seconds);
    }
    void EffectRecipe077(const Vec3& position, float power, int32_t value, float value2,
                         int32_t value3) override {
        Record("EffectRecipe077", position, power, value, value2, value3);
    }
    void EffectRecipe078(const Vec3& position, const Vec3& target, double seconds) override {
        Record("EffectRecipe078", position, target, seconds);
    }
    void EffectRecipe079(const Vec3& position, const Vec3& target, double seconds) override {
        Record("EffectRecipe079", position, target, seconds);
    }
    void EffectRecipe080(const Vec3& position, float power) override {
        Record("EffectRecipe080", position, power);
    }
    void EffectRecipe087(const Vec3& position, float power) override {
        Record("EffectRecipe087", position, power);
    }
    void EffectRecipe088(const Vec3& position) override { Record("EffectRecipe088", position); }
    void EffectRecipe093(const Vec3& position, float power) override {
        Record("EffectRecipe093", position, power);
    }
    void EffectRecipe094(const Vec3& position, float power, float size, float value, float value2) override {
        Record("EffectRecipe094", position, power, size, value, value2);
    }
    void EffectRecipe188(const Vec3& position, float power) override {
        Record("EffectRecipe188", position, power);
    }
    void EffectRecipe207(const Vec3& position, float power) override {
        Record("EffectRecipe207", position, power);
    }
    void EffectRecipe229(const Vec3& position, float power, int32_t param1, float param2) override {
        Record("EffectRecipe229", position, power, param1, param2);
    }
    void EffectRecipe230(const Vec3& position, float power, int32_t param1, float param2) override {
        Record("EffectRecipe230", position, power, param1, param2);
    }
    // The texture name is the last value and is stored without quotes. A null pointer is logged as
    // an empty text, so the log does not distinguish null from "".
    void EffectRecipe234(const Vec3& position, float power, int32_t value, const char* texture) override {
        Record("EffectRecipe234", position, power, value, texture);
    }
    // Logged under its full name with the final B. Comparing for equality with "EffectRecipe234"
    // does not match it, but a search by prefix would catch both recipes.
    void EffectRecipe234B(const Vec3& position, float power, int32_t value, float size,
                          double delay) override {
        Record("EffectRecipe234B", position, power, value, size, delay);
    }
    void EffectRecipe235(const Vec3& position, float power) override {
        Record("EffectRecipe235", position, power);
    }
    void EffectRecipe236(const Vec3& position, float power) override {
        Record("EffectRecipe236", position, power);
    }
    void EffectRecipe264(const EffectRequest& request) override { Record("EffectRecipe264", request); }
    void EffectRecipe279(const Vec3& position, float power) override {
        Record("EffectRecipe279", position, power);
    }
    void EffectRecipe280(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe280", position, power, param1);
    }
    void EffectRecipe284(const Vec3& position, float power) override {
        Record("EffectRecipe284", position, power);
    }
    // `size` and `size2` are values[1] and values[2], followed by two more floats. All four have
    // the same text form, so their order is the only thing a test can check them by.
    void EffectRecipe285(const Vec3& position, float size, float size2, float value, float value2) override {
        Record("EffectRecipe285", position, size, size2, value, value2);
    }
    void EffectRecipe287(const EffectRequest& request) override { Record("EffectRecipe287", request); }
    void EffectRecipe288(const Vec3& position, float power) override {
        Record("EffectRecipe288", position, power);
    }
    void EffectRecipe289(const Vec3& position, float power) override {
        Record("EffectRecipe289", position, power);
    }
    void EffectRecipe363(const Vec3& position, uint32_t colour, float power, int32_t value) override {
        Record("EffectRecipe363", position, colour, power, value);
    }
    void EffectRecipe387(const Vec3& position, float power) override {
        Record("EffectRecipe387", position, power);
    }
    void EffectRecipe388(const Vec3& position, float power) override {
        Record("EffectRecipe388", position, power);
    }
    void EffectRecipe390(const Vec3& position, float power, float param1) override {
        Record("EffectRecipe390", position, power, param1);
    }
    void EffectRecipe391(const Vec3& position, float power) override {
        Record("EffectRecipe391", position, power);
    }
    void EffectRecipe395(const Vec3& position, float power) override {
        Record("EffectRecipe395", position, power);
    }
    // The power comes before the element here, at values[2] and values[3], in contrast to
    // EffectRecipe005. `param1` follows at values[4].
    void EffectRecipe400(const Vec3& position, const Vec3& target, float power, int32_t element,
                         float param1) override {
        Record("EffectRecipe400", position, target, power, element, param1);
    }
    void EffectRecipe401(const Vec3& position, float power) override {
        Record("EffectRecipe401", position, power);
    }
    // The two powers are values[2] and values[3], behind a first float. EffectRecipe405 has just
    // one power, so its delay is values[3] where this one has it at values[5].
    void EffectRecipe404(const Vec3& position, float value, float power, float power2, float value2,
                         double delay) override {
        Record("EffectRecipe404", position, value, power, power2, value2, delay);
    }
    void EffectRecipe405(const Vec3& position, float value, float power, double delay) override {
        Record("EffectRecipe405", position, value, power, delay);
    }
    void EffectRecipe410(const Vec3& position, float power, int32_t value) override {
        Record("EffectRecipe410", position, power, value);
    }
    void EffectRecipe411(const Vec3& position, float power) override {
        Record("EffectRecipe411", position, power);
    }
    // Nine values. The count is values[1]; the integers `value2` and `value3` are values[3] and
    // values[4]; two floats follow; and the integers `value6` and `value7` close the list at
    // values[7] and values[8].
    void EffectRecipe412(const Vec3& position, int32_t count, float value, int32_t value2, int32_t value3,
                         float value4, float value5, int32_t value6, int32_t value7) override {
        Record("EffectRecipe412", position, count, value, value2, value3, value4, value5, value6, value7);
    }
    void EffectRecipe415(const Vec3& position, float power) override {
        Record("EffectRecipe415", position, power);
    }
    void EffectRecipe421(const Vec3& position, float power) override {
        Record("EffectRecipe421", position, power);
    }
    void EffectRecipe423(const Vec3& position, float power) override {
        Record("EffectRecipe423", position, power);
    }
    void EffectRecipe428(const Vec3& position, float power, int32_t value) override {
        Record("EffectRecipe428", position, power, value);
    }
    void EffectRecipe429(const Vec3& position, float power) override {
        Record("EffectRecipe429", position, power);
    }
    void EffectRecipe430(const Vec3& position, float power) override {
        Record("EffectRecipe430", position, power);
    }
    void EffectRecipe430B(const Vec3& position, float power) override {
        Record("EffectRecipe430B", position, power);
    }
    void EffectRecipe438(const Vec3& position, float power) override {
        Record("EffectRecipe438", position, power);
    }
    void EffectRecipe439(const Vec3& position, const Vec3& target, float power) override {
        Record("EffectRecipe439", position, target, power);
    }
    void EffectRecipe440(const Vec3& position, const Vec3& target, float power) override {
        Record("EffectRecipe440", position, target, power);
    }
    // Signed and unsigned arguments surround the power: the colour at values[1] is hexadecimal,
    // and the integer at values[3] is decimal.
    void EffectRecipe441(const Vec3& position, uint32_t colour, float power, int32_t value,
                         float value2) override {
        Record("EffectRecipe441", position, colour, power, value, value2);
    }
    void EffectRecipe443(const Vec3& position, float power, float value) override {
        Record("EffectRecipe443", position, power, value);
    }
    // `param1` comes before the power. Both are floats, so mixing this order up with
    // EffectRecipe390, which takes the power first, compiles without complaint and shows only in
    // the log.
    void EffectRecipe444(const Vec3& position, float param1, float power) override {
        Record("EffectRecipe444", position, param1, power);
    }
    // The texture is the first value here, which moves the position to values[1] and the target to
    // values[2]. EffectRecipe234 has its texture at the end.
    void EffectRecipe448(const char* texture, const Vec3& position, const Vec3& target) override {
        Record("EffectRecipe448", texture, position, target);
    }
    void EffectRecipe456(const Vec3& position, float power, int32_t value, float value2) override {
        Record("EffectRecipe456", position, power, value, value2);
    }
    // Not a variant with the same arguments: EffectRecipe456 takes a power, an integer and a
    // float, while this one takes two integers and no power.
    void EffectRecipe456B(const Vec3& position, int32_t value, int32_t value2) override {
        Record("EffectRecipe456B", position, value, value2);
    }
    void EffectRecipe466(const Vec3& position, float power) override {
        Record("EffectRecipe466", position, power);
    }
    void EffectRecipe491(const Vec3& position, float power) override {
        Record("EffectRecipe491", position, power);
    }
    // The angle is values[1] and the power values[2], as in EffectRecipe608. A test copied from
    // EffectRecipe233 would need these two expected texts exchanged.
    void EffectRecipe554(const Vec3& position, float angle, float power) override {
        Record("EffectRecipe554", position, angle, power);
    }
    void EffectRecipe608(const Vec3& position, float angle, float power) override {
        Record("EffectRecipe608", position, angle, power);
    }
    void EffectRecipe579(const Vec3& position, float power) override {
        Record("EffectRecipe579", position, power);
    }
    void EffectRecipe584(const Vec3& position, float power, double delay) override {
        Record("EffectRecipe584", position, power, delay);
    }
    // Has a colour in front of the power, which EffectRecipe584 does not. The delay is values[3]
    // here and values[2] there.
    void EffectRecipe586(const Vec3& position, uint32_t colour, float power, double delay) override {
        Record("EffectRecipe586", position, colour, power, delay);
    }
    void EffectRecipe592(const Vec3& position, float power, int32_t value, int32_t value2) override {
        Record("EffectRecipe592", position, power, value, value2);
    }
    void EffectRecipe607(const Vec3& position, const Vec3& target, float power, int32_t value,
                         float param1) override {
        Record("EffectRecipe607", position, target, power, value, param1);
    }
    void EffectRecipe633(const Vec3& position, float power) override {
        Record("EffectRecipe633", position, power);
    }
    // The one override that answers with a number. It returns `recipe640_time` exactly as the test
    // set it, 0 by default, and does not add the `delay` argument: with a delay of 0.5 and a time
    // of 2 the caller gets 2.
    double EffectRecipe640(const Vec3& position, int32_t element, float power, bool flag,
                           double delay) override {
        Record("EffectRecipe640", position, element, power, flag, delay);
        return recipe640_time;
    }
    void EffectRecipe643(const Vec3& position, float power) override {
        Record("EffectRecipe643", position, power);
    }
    // The element is values[3] and a float stands on either side of it, `value` at values[2] and
    // `param1` at values[4].
    void EffectRecipe654(const Vec3& position, const Vec3& target, float value, int32_t element,
                         float param1) override {
        Record("EffectRecipe654", position, target, value, element, param1);
    }
    void EffectRecipe658(const Vec3& position, float power) override {
        Record("EffectRecipe658", position, power);
    }
    void EffectRecipe662(const Vec3& position, float power) override {
        Record("EffectRecipe662", position, power);
    }
    void EffectRecipe696(const Vec3& position, float power, float param1, float param2) override {
        Record("EffectRecipe696", position, power, param1, param2);
    }
    void EffectRecipe697(const Vec3& position, float power, float param1, float param2) override {
        Record("EffectRecipe697", position, power, param1, param2);
    }
    void EffectRecipe698(const Vec3& position, float power, float param1, float param2) override {
        Record("EffectRecipe698", position, power, param1, param2);
    }
    void EffectRecipe699(const Vec3& position, float power, float param1, float param2) override {
        Record("EffectRecipe699", position, power, param1, param2);
    }
    void EffectRecipe703(const Vec3& position, float power) override {
        Record("EffectRecipe703", position, power);
    }
    void EffectRecipe704(const Vec3& position) override { Record("EffectRecipe704", position); }
    void EffectRecipe706(const Vec3& position, float power) override {
        Record("EffectRecipe706", position, power);
    }
    void EffectRecipe708(const Vec3& position, float power) override {
        Record("EffectRecipe708", position, power);
    }
    void EffectRecipe709(const Vec3& position, float power) override {
        Record("EffectRecipe709", position, power);
    }
    void EffectRecipe710(const Vec3& position) override { Record("EffectRecipe710", position); }
    void SpawnBallScatter(const Vec3& position, float power, uint32_t colour, double delay) override {
        Record("SpawnBallScatter", position, power, colour, delay);
    }
    // `value` is an integer but `value2` to `value4` are floats, so a fractional first argument is
    // cut at the call, while the next three keep their fraction.
    void SpawnGlowRings(const Vec3& position, int32_t value, float value2, float value3, float value4,
                        double delay) override {
        Record("SpawnGlowRings", position, value, value2, value3, value4, delay);
    }
    void NewCBatFailItem(const Vec3& position, float size, float value, uint32_t colour,
                         uint32_t colour2) override {
        Record("NewCBatFailItem", position, size, value, colour, colour2);
    }
    // The same list as NewCBatFailItem with one more integer at the end, so a full comparison of
    // `values` needs six texts here and five there.
    void NewCBatPoison(const Vec3& position, float size, float value, uint32_t colour, uint32_t colour2,
                       int32_t value2) override {
        Record("NewCBatPoison", position, size, value, colour, colour2, value2);
    }
    void NewCCatastrophe(const Vec3& position, float size) override {
        Record("NewCCatastrophe", position, size);
    }
    void NewCCureBadStatus(const Vec3& position, float power, uint32_t colour, float spread) override {
        Record("NewCCureBadStatus", position, power, colour, spread);
    }
    void NewCCurseRain(const Vec3& position, float power) override {
        Record("NewCCurseRain", position, power);
    }
    void SpawnSmokeBall(const Vec3& position) override { Record("SpawnSmokeBall", position); }
    // The three integers are values[2] to values[4], and a float ends the list at values[5].
    void NewCDarkMagic(const Vec3& position, float size, int32_t value, int32_t value2, int32_t value3,
                       float value4) override {
        Record("NewCDarkMagic", position, size, value, value2, value3, value4);
    }
    void NewCDowner(const Vec3& position, int32_t value, float size, uint32_t colour) override {
        Record("NewCDowner", position, value, size, colour);
    }
    void NewCExplosion(const Vec3& position, float size) override { Record("NewCExplosion", position, size); }
    void NewCFatalHit(const Vec3& position, float power, uint32_t colour, uint32_t colour2) override {
        Record("NewCFatalHit", position, power, colour, colour2);
    }
    // Eleven values that begin with the texture. The three vectors are values[1] to values[3], in
    // the order position, start point and target; `value` is values[4], the integers are values[5]
    // and values[6], and four floats fill values[7] to values[10].
    void NewCFireSpear(const char* texture, const Vec3& position, const Vec3& start_point, const Vec3& target,
                       float value, int32_t value2, int32_t value3, float value4, float value5, float value6,
                       float value7) override {
        Record("NewCFireSpear", texture, position, start_point, target, value, value2, value3, value4, value5,
               value6, value7);
    }
    void NewCGalaxyBall(const Vec3& position, float power) override {
        Record("NewCGalaxyBall", position, power);
    }
    std::shared_ptr<CEffect> NewCGroundFire(const Vec3& position, float power, float size, uint32_t colour,
                                            int32_t value) override {
        Record("NewCGroundFire", position, power, size, colour, value);
        return Result("NewCGroundFire");
    }
    // The facing vector stands between two floats, at values[3]. The target at values[1] has the
    // same text form, so the index has to be right when a test reads one of them.
    void NewCHakutoAttack(const Vec3& position, const Vec3& target, float value, const Vec3& facing,
                          float value2) override {
        Record("NewCHakutoAttack", position, target, value, facing, value2);
    }
    void NewCHakutoGourai(const Vec3& position, const Vec3& point, float value, const Vec3& facing,
                          float value2, float value3) override {
        Record("NewCHakutoGourai", position, point, value, facing, value2, value3);
    }
    // The parameter list equals that of NewCHakutoGourai, which makes the logged name the only
    // difference between the two for equal arguments.
    void NewCHakutoHold(const Vec3& position, const Vec3& point, float value, const Vec3& facing,
                        float value2, float value3) override {
        Record("NewCHakutoHold", position, point, value, facing, value2, value3);
    }
    void NewCHakutoSexy(const Vec3& position, float power) override {
        Record("NewCHakutoSexy", position, power);
    }
    void NewCHokaku(const Vec3& position, float size, uint32_t colour, int32_t turn, float value) override {
        Record("NewCHokaku", position, size, colour, turn, value);
    }
    void NewCIceberg(const Vec3& position, const Vec3& extent, float size) override {
        Record("NewCIceberg", position, extent, size);
    }
    void NewCLimeBomb(const Vec3& position, int32_t value, float value2) override {
        Record("NewCLimeBomb", position, value, value2);
    }
    void NewCMorningShot(const Vec3& position, int32_t value) override {
        Record("NewCMorningShot", position, value);
    }
    void NewCPopup(const Vec3& position, int32_t value) override { Record("NewCPopup", position, value); }
    // Adds a kind and a flag to what NewCPopup takes. A value of 100 with kind 2 and the flag
    // clear is logged as "100", "2" and "false" after the position.
    void NewCPopupValues(const Vec3& position, int32_t value, int32_t kind, bool flag) override {
        Record("NewCPopupValues", position, value, kind, flag);
    }
    // The kind leads, so the start, the curve point and the end are values[1] to values[3]. The
    // duration in seconds is last, at values[5].
    void NewCProjectile(int32_t kind, const Vec3& start_position, const Vec3& curve_point,
                        const Vec3& end_target, float value, double seconds) override {
        Record("NewCProjectile", kind, start_position, curve_point, end_target, value, seconds);
    }
    // There is no position: values[0] is the target. Code that reads the first value of each call
    // as the place of the effect would get the target here.
    void NewCReppa(const Vec3& target, float value, double seconds) override {
        Record("NewCReppa", target, value, seconds);
    }
    // An integer separates the two powers, so they are values[1] and values[3], and the final
    // integer is values[4].
    void NewCRevival(const Vec3& position, float power, int32_t param1, float power2,
                     int32_t value) override {
        Record("NewCRevival", position, power, param1, power2, value);
    }
    std::shared_ptr<CEffect> NewCSetTrap(const Vec3& position, float power) override {
        Record("NewCSetTrap", position, power);
        return Result("NewCSetTrap");
    }
    void NewCRuruvaBomb(const Vec3& position, int32_t value, float value2) override {
        Record("NewCRuruvaBomb", position, value, value2);
    }
    void NewCTempest(const Vec3& position, float size) override { Record("NewCTempest", position, size); }
    // The two integers are values[3] and values[4]. The name also selects the object, and
    // NewCSetTrap and NewCCircleTrap have entries of their own.
    std::shared_ptr<CEffect> NewCTrap(const Vec3& position, float power, uint32_t colour, int32_t value,
                                      int32_t value2) override {
        Record("NewCTrap", position, power, colour, value, value2);
        return Result("NewCTrap");
    }
    void NewCWorldEnd(const Vec3& position, float value, uint32_t colour, uint32_t colour2) override {
        Record("NewCWorldEnd", position, value, colour, colour2);
    }
    std::shared_ptr<CEffect> NewCYinyang(const Vec3& position, float power) override {
        Record("NewCYinyang", position, power);
        return Result("NewCYinyang");
    }
    // The Build operations take a whole request and return an effect. Each has its own key in
    // `results`, and a test that leaves one out exercises how its caller handles a null effect.
    std::shared_ptr<CEffect> BuildCHalvStrike(const EffectRequest& request) override {
        Record("BuildCHalvStrike", request);
        return Result("BuildCHalvStrike");
    }
    std::shared_ptr<CEffect> BuildCLastCurse(const EffectRequest& request) override {
        Record("BuildCLastCurse", request);
        return Result("BuildCLastCurse");
    }
    std::shared_ptr<CEffect> BuildCSkillHit10(const EffectRequest& request) override {
        Record("BuildCSkillHit10", request);
        return Result("BuildCSkillHit10");
    }
    std::shared_ptr<CEffect> BuildCWaveImpact(const EffectRequest& request) override {
        Record("BuildCWaveImpact", request);
        return Result("BuildCWaveImpact");
    }
    std::shared_ptr<CEffect> BuildCBatBlind(const EffectRequest& request) override {
        Record("BuildCBatBlind", request);
        return Result("BuildCBatBlind");
    }
    std::shared_ptr<CEffect> BuildCSakura(const EffectRequest& request) override {
        Record("BuildCSakura", request);
        return Result("BuildCSakura");
    }
    std::shared_ptr<CEffect> BuildCFlowerLight(const EffectRequest& request) override {
        Record("BuildCFlowerLight", request);
        return Result("BuildCFlowerLight");
    }
    std::shared_ptr<CEffect> BuildCResonance(const EffectRequest& request) override {
        Record("BuildCResonance", request);
        return Result("BuildCResonance");
    }
    std::shared_ptr<CEffect> BuildCEnergyBall(const EffectRequest& request) override {
        Record("BuildCEnergyBall", request);
        return Result("BuildCEnergyBall");
    }
    std::shared_ptr<CEffect> BuildCMagma(const EffectRequest& request) override {
        Record("BuildCMagma", request);
        return Result("BuildCMagma");
    }
    // Separate from NewCProjectile, which takes loose arguments and returns nothing. An object
    // meant for this call has to be stored under "BuildCProjectile".
    std::shared_ptr<CEffect> BuildCProjectile(const EffectRequest& request) override {
        Record("BuildCProjectile", request);
        return Result("BuildCProjectile");
    }
    void EffectRecipe647(const Vec3& position, float power) override {
        Record("EffectRecipe647", position, power);
    }
    void EffectRecipe564(const Vec3& position, float power) override {
        Record("EffectRecipe564", position, power);
    }
    void EffectRecipe614(const Vec3& position, float power) override {
        Record("EffectRecipe614", position, power);
    }

private:
    // The components use the stream's default format of six significant digits, so 1/3 becomes
    // "0.333333" and 1000000 becomes "1e+06". Expected texts must follow that form.
    static std::string Text(const Vec3& v) {
        std::ostringstream s;
        s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
        return s.str();
    }
    static std::string Text(const EffectRequest& r) { return "request " + std::to_string(r.id); }
    // Null is checked because building a std::string from a null pointer is undefined behaviour.
    static std::string Text(const char* s) { return s ? s : ""; }
    // Without this overload a bool would go to the template below and be written "1" or "0", the
    // same as an integer.
    static std::string Text(bool b) { return b ? "true" : "false"; }
    // Chosen for uint32_t arguments, which are the colours here. Digits are lower case and leading
    // zeros are dropped: 0x0000FF00 becomes "0xff00" and 0 becomes "0x0". The stream is local, so
    // the hexadecimal setting does not carry over to other values.
    static std::string Text(uint32_t c) {
        std::ostringstream s;
        s << "0x" << std::hex << c;
        return s.str();
    }
    // Takes what has no exact overload above: int32_t, float and double. An int32_t matches this
    // template exactly and so does not convert to the uint32_t overload, which keeps -1 as "-1".
    // For the types listed above, the plain overloads win over the template.
    template <class T>
    static std::string Text(T v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    // Accepts a list of any length and mix of types. Each argument picks its Text overload by its
    // static type, so changing a parameter from int32_t to uint32_t in the service also changes
    // its logged text from decimal to hexadecimal.
    template <class... A>
    void Record(const char* name, const A&... values) {
        // The inner braces build the vector of texts, and a braced list is evaluated from left to
        // right, so the entries keep the argument order.
        calls.push_back({name, {Text(values)...}});
    }
    // Uses find and not the index operator, so asking for a missing name leaves `results`
    // unchanged. The pointer is returned by value, and the caller shares ownership with the map.
    std::shared_ptr<CEffect> Result(const std::string& name) {
        auto it = results.find(name);
        return it == results.end() ? nullptr : it->second;
    }
};

}  // namespace effects_test
