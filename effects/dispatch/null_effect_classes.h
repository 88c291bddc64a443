// The effect-classes service that builds nothing: the default while no other is
// installed, and the base of a service that builds only some of the classes (the
// operations it leaves alone keep doing nothing).
#pragma once

#include "effects/dispatch/effect_classes_service.h"

// Answers each operation with an empty body, an empty pointer or a zero, so a caller can ask for
// an effect without first checking whether a working service is in place. Calls arrive through the
// virtual functions of the base; a derived service overrides the operations it can build and
// inherits the silence for the rest. The class adds no fields and reads no argument, so calls may
// come in any order and leave nothing behind in it. Operations that hand back an object return an
// empty shared_ptr here, which callers have to expect as a normal answer.
class NullEffectClasses : public EffectClassesService {
public:
    // Parameters stay unnamed because no body reads them, which also keeps unused-parameter
    // warnings away. Names are not part of a signature, so a derived service can name them as it
    // likes when it overrides one.
    void EffectRecipe026(const Vec3&, float) override {}
    void EffectRecipe045(const Vec3&, float) override {}
    void EffectRecipe061(const Vec3&, float) override {}
    // An override has to repeat the types exactly: writing int32_t for the uint32_t here makes a
    // different function. With the override keyword that is a compile error; without it the new
    // function merely hides this one, and calls through the base still land in the empty body.
    void EffectRecipe065(const Vec3&, uint32_t, int32_t, int32_t) override {}
    void EffectRecipe072(const Vec3&, const Vec3&, float) override {}
    void EffectRecipe081(const Vec3&, const Vec3&, float, int32_t) override {}
    void EffectRecipe082(const Vec3&, const Vec3&, float, float) override {}
    void EffectRecipe083(const Vec3&, uint32_t, float, int32_t) override {}
    // Float and double both occur in these lists and convert into each other silently at a call,
    // but not in an override. Here the second parameter is a float and the third a double, and a
    // derived version must keep that split.
    void EffectRecipe090(const Vec3&, float, double, const Vec3&) override {}
    void EffectRecipe130(const EffectRequest&) override {}
    void EffectRecipe132(const EffectRequest&) override {}
    void EffectRecipe134(const EffectRequest&) override {}
    void EffectRecipe135(const EffectRequest&) override {}
    // An empty pointer means no effect was made. A caller that wants to move, scale or register
    // the result must test it first, since dereferencing an empty shared_ptr is undefined
    // behaviour.
    std::shared_ptr<CEffect> EffectRecipe136(const EffectRequest&) override { return nullptr; }
    // Taking a whole EffectRequest does not imply that an object comes back: this one returns
    // nothing, while its neighbours 136 and 138 take the same argument and return a pointer. Check
    // the return type before copying a line as a pattern.
    void EffectRecipe137(const EffectRequest&) override {}
    std::shared_ptr<CEffect> EffectRecipe138(const EffectRequest&) override { return nullptr; }
    void EffectRecipe141(const EffectRequest&) override {}
    // Five floats stand in a row here, followed by two integers. The compiler cannot notice two
    // swapped floats, so a derived version has to take their meaning from the call site and keep
    // the positions.
    void EffectRecipe144(const Vec3&, float, float, float, float, float, int32_t, int32_t) override {}
    void EffectRecipe151(const EffectRequest&) override {}
    void EffectRecipe155(const EffectRequest&) override {}
    void EffectRecipe157(const Vec3&, uint32_t, float) override {}
    void EffectRecipe159(const Vec3&, float) override {}
    void EffectRecipe180(const Vec3&, float) override {}
    void EffectRecipe181(const Vec3&, float, int32_t) override {}
    void EffectRecipe182(const Vec3&, float) override {}
    void EffectRecipe186(const Vec3&, float) override {}
    void EffectRecipe187(const Vec3&, float) override {}
    void EffectRecipe189(const Vec3&, float, float) override {}
    void EffectRecipe191(const Vec3&, float, float) override {}
    void EffectRecipe199(const Vec3&, float, float, float) override {}
    void EffectRecipe200(const Vec3&, float, float, float) override {}
    void EffectRecipe201(const Vec3&, float, float, float) override {}
    void EffectRecipe202(const Vec3&, float) override {}
    void EffectRecipe203(const Vec3&, float) override {}
    void EffectRecipe204(const Vec3&, float, float, float) override {}
    void EffectRecipe205(const Vec3&, float) override {}
    // This returns by value, so a derived service hands over a share of the object it built. It
    // may keep a share of its own, but then the effect object outlives the caller's pointer.
    std::shared_ptr<CEffect> EffectRecipe209(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> EffectRecipe210(const EffectRequest&) override { return nullptr; }
    void EffectRecipe224(const Vec3&, float) override {}
    void EffectRecipe228(const Vec3&, float, int32_t, float) override {}
    void EffectRecipe233(const Vec3&, float, float) override {}
    void EffectRecipe241(const Vec3&, float) override {}
    // The last parameter is a double after five floats. Changing only that one to float in a
    // derived class would stop it from overriding this function.
    void EffectRecipe255(const Vec3&, uint32_t, float, float, float, float, float, double) override {}
    void EffectRecipe308(const Vec3&, float, float, float, float, float, int32_t) override {}
    void EffectRecipe314(const Vec3&, float) override {}
    void EffectRecipe433(const Vec3&, float) override {}
    void EffectRecipe435(const Vec3&, uint32_t, float, float, float) override {}
    void EffectRecipe460(const Vec3&, float) override {}
    void EffectRecipe465(const Vec3&, float) override {}
    void EffectRecipe467(const Vec3&, float) override {}
    // The position is the sole input, so a derived version has to choose size and timing itself.
    // The void result also means the caller cannot tell whether anything was spawned.
    void EffectRecipe540(const Vec3&) override {}
    void EffectRecipe541(const Vec3&, float) override {}
    void EffectRecipe542(const Vec3&) override {}
    void EffectRecipe545(const Vec3&, float) override {}
    void EffectRecipe547(const Vec3&) override {}
    void EffectRecipe549(const Vec3&, const Vec3&, float) override {}
    void EffectRecipe552(const Vec3&, float) override {}
    void EffectRecipe553(const Vec3&, float) override {}
    void EffectRecipe565(const Vec3&, const Vec3&, float, int32_t) override {}
    void EffectRecipe598(const Vec3&, int32_t, float) override {}
    void EffectRecipe604(const Vec3&, float, float) override {}
    void EffectRecipe613(const Vec3&, float) override {}
    void EffectRecipe636(const Vec3&, float, double) override {}
    // The position comes separately from the request, so the two can differ. A derived version has
    // to decide which one it follows, and the caller must fill in both.
    void EffectRecipe646(const Vec3&, const EffectRequest&, float) override {}
    void EffectRecipe655(const Vec3&, uint32_t, float) override {}
    void EffectRecipe656(const Vec3&, float, double) override {}
    void EffectRecipe695(const Vec3&, float) override {}
    void EffectRecipe700(const Vec3&, float) override {}
    void EffectRecipe702(const Vec3&, float, float, float) override {}
    void EffectRecipe705(const Vec3&, float) override {}
    void EffectRecipe707(const Vec3&, float) override {}
    void EffectRecipe711(const Vec3&, float) override {}
    // Unlike most operations here this one takes no position, and its first two arguments are
    // plain integers. They can be swapped without any complaint from the compiler.
    void LaunchInterfaceCutIn(int32_t, int32_t, float, int32_t, int32_t) override {}
    void SpawnHitBurstLine(const Vec3&, float, float, uint32_t, uint32_t) override {}
    void SpawnKnifeSkill(const Vec3&, int32_t, int32_t, int32_t, uint32_t, float) override {}
    void SpawnRadialSparks(const Vec3&, float, int32_t) override {}
    void SpawnRandomLightning(const Vec3&, float, float, float) override {}
    // The two bools are separated by an integer and a double, and numbers convert to bool
    // implicitly. Dropping or shifting an argument can therefore still compile when the count is
    // made up elsewhere, with 5 arriving as true.
    void SpawnSlashHit(const Vec3&, float, float, float, float, float, bool, int32_t, double, bool) override {
    }
    void NewCBubblePoison(const Vec3&, const Vec3&, float, uint32_t) override {}
    // A caller receives an object from this operation, unlike from many others with the same
    // position and float arguments. Overriding it with a void function is rejected, because the
    // return type must match the base.
    std::shared_ptr<CEffect> NewCCircleTrap(const Vec3&, float) override { return nullptr; }
    void NewCCriticalHit(const Vec3&, float, uint32_t, uint32_t) override {}
    void NewCCrush(const Vec3&, const Vec3&) override {}
    // Two integers and a float come before the vector here, so the usual position-first order does
    // not hold. Check the order when forwarding a call from a wrapper.
    void NewCCutIn(int32_t, int32_t, float, const Vec3&, float, float, bool, int32_t) override {}
    void NewCDirImpact(const Vec3&, const Vec3&, int32_t) override {}
    void NewCDownHitEx(const Vec3&, float) override {}
    void NewCDrain(const Vec3&, const Vec3&, float) override {}
    std::shared_ptr<CEffect> NewCEncount(const Vec3&, float) override { return nullptr; }
    // Overrides do not inherit default arguments. A call made through this class type must spell
    // out all eleven arguments, whatever the base may offer to its own callers.
    void NewCFire(const Vec3&, float, float, float, float, int32_t, uint32_t, uint32_t, int32_t, float,
                  float) override {}
    void NewCFireStorm(const Vec3&, float, int32_t) override {}
    // Covariant return types work for raw pointers and references, not for smart pointers. A
    // derived version must therefore return std::shared_ptr<CEffect> itself and let its more
    // specific pointer convert on return.
    std::shared_ptr<CEffect> NewCFlareBurst(const Vec3&, float, float, float, double) override {
        return nullptr;
    }
    void NewCGodPower(const Vec3&, const Vec3&, int32_t, float) override {}
    void NewCHealing(const Vec3&, float, float, float, uint32_t, int32_t, float) override {}
    // The arguments are the same as those of NewCHitThrust3, but only this one returns an object.
    // Code that switches from one to the other has to gain or lose the handling of the result.
    std::shared_ptr<CEffect> NewCHitThrust2(const Vec3&, const Vec3&, float, int32_t) override {
        return nullptr;
    }
    void NewCHitThrust3(const Vec3&, const Vec3&, float, int32_t) override {}
    void NewCHoumeizan(const Vec3&, float) override {}
    void NewCIceNeedle2(const Vec3&, const Vec3&, int32_t, float) override {}
    void NewCKnifeSkill04(const Vec3&, float, float) override {}
    void NewCLaser(const Vec3&, float, int32_t, float, float) override {}
    std::shared_ptr<CEffect> NewCMagicBarrier(const Vec3&, float) override { return nullptr; }
    void NewCMolotov(const Vec3&, float, float, float, float, int32_t, float, float) override {}
    void NewCMoveFire(const Vec3&, const Vec3&, float, uint32_t, float) override {}
    // Returning nullptr here needs no complete CEffect, since an empty shared_ptr never has to
    // destroy one. A derived service that really builds the object needs the full class
    // definition.
    std::shared_ptr<CEffect> NewCPointCure(const Vec3&, float, uint32_t, int32_t, float) override {
        return nullptr;
    }
    std::shared_ptr<CEffect> NewCRotateHit(const Vec3&, float, uint32_t, double) override { return nullptr; }
    void NewCSkillHit1(const Vec3&, float) override {}
    void NewCSwordSkill(const Vec3&, float, float, float, int32_t) override {}
    void NewCSwordSkill04(const Vec3&, float) override {}
    void NewCSwordSkill05(const Vec3&, float) override {}
    std::shared_ptr<CEffect> NewCTwinkle(const Vec3&, float) override { return nullptr; }
    void NewCUpper(const Vec3&, float, uint32_t, float, int32_t, int32_t) override {}
    // The pointer result belongs to this operation only; NewCUpperHitEx2 takes fewer arguments and
    // returns nothing. Overriding one leaves the other silent, so a service that wants both must
    // override both.
    std::shared_ptr<CEffect> NewCUpperHitEx(const Vec3&, float, float, int32_t, int32_t) override {
        return nullptr;
    }
    void NewCUpperHitEx2(const Vec3&, float, int32_t) override {}
    void NewCZorevSkill7(const Vec3&, float, int32_t, float, bool) override {}
    // The numbers start again from a low value here, so the list as a whole is not sorted.
    // Overriding goes by name and signature, not by place, so search for a number rather than
    // stopping where it would fall in order.
    void EffectRecipe005(const Vec3&, int32_t, float) override {}
    void EffectRecipe013(const Vec3&, float, float) override {}
    void EffectRecipe014(const Vec3&, float, float) override {}
    void EffectRecipe015(const Vec3&, float, float) override {}
    void EffectRecipe016(const Vec3&, float, float) override {}
    void EffectRecipe017(const Vec3&, float) override {}
    void EffectRecipe020(const Vec3&, float, float) override {}
    void EffectRecipe023(const Vec3&, float, float) override {}
    void EffectRecipe024(const Vec3&, float, float) override {}
    void EffectRecipe027(const Vec3&, float) override {}
    void EffectRecipe028(const Vec3&, float) override {}
    void EffectRecipe029(const Vec3&, float) override {}
    void EffectRecipe030(const Vec3&, float) override {}
    void EffectRecipe031(const Vec3&, float) override {}
    void EffectRecipe032(const Vec3&, float) override {}
    void EffectRecipe035(const Vec3&, float, float, int32_t) override {}
    void EffectRecipe039(const Vec3&, float) override {}
    void EffectRecipe040(const Vec3&, float) override {}
    void EffectRecipe046(const Vec3&) override {}
    // Floats and integers alternate in this list and convert into each other at a call, so a
    // shifted argument may lose its fraction without an error: 0.5 passed where an int32_t is
    // expected arrives as 0.
    void EffectRecipe048(const Vec3&, float, float, int32_t, float, float, int32_t) override {}
    void EffectRecipe050(const Vec3&, float, int32_t) override {}
    void EffectRecipe051(const Vec3&, int32_t, float, bool) override {}
    void EffectRecipe053(const Vec3&, int32_t, float, bool) override {}
    void EffectRecipe055(const Vec3&, float) override {}
    void EffectRecipe056(const Vec3&, float) override {}
    void EffectRecipe062(const Vec3&, float, float) override {}
    void EffectRecipe063(const Vec3&, const Vec3&, float, double, int32_t, int32_t) override {}
    void EffectRecipe064(const Vec3&, const Vec3&, float, float, uint32_t, float, double) override {}
    void EffectRecipe068(const Vec3&, const Vec3&, float, double) override {}
    void EffectRecipe077(const Vec3&, float, int32_t, float, int32_t) override {}
    void EffectRecipe078(const Vec3&, const Vec3&, double) override {}
    void EffectRecipe079(const Vec3&, const Vec3&, double) override {}
    void EffectRecipe080(const Vec3&, float) override {}
    void EffectRecipe087(const Vec3&, float) override {}
    void EffectRecipe088(const Vec3&) override {}
    void EffectRecipe093(const Vec3&, float) override {}
    void EffectRecipe094(const Vec3&, float, float, float, float) override {}
    void EffectRecipe188(const Vec3&, float) override {}
    void EffectRecipe207(const Vec3&, float) override {}
    void EffectRecipe229(const Vec3&, float, int32_t, float) override {}
    void EffectRecipe230(const Vec3&, float, int32_t, float) override {}
    // The string is a raw pointer that this body never reads, so even null passes without effect
    // here. A derived version that reads it has to settle null and lifetime itself, especially if
    // it keeps the pointer after the call.
    void EffectRecipe234(const Vec3&, float, int32_t, const char*) override {}
    // The B form is a separate virtual function, not an overload of EffectRecipe234. A service
    // that overrides just one of the two leaves the other doing nothing.
    void EffectRecipe234B(const Vec3&, float, int32_t, float, double) override {}
    void EffectRecipe235(const Vec3&, float) override {}
    void EffectRecipe236(const Vec3&, float) override {}
    void EffectRecipe264(const EffectRequest&) override {}
    void EffectRecipe279(const Vec3&, float) override {}
    void EffectRecipe280(const Vec3&, float, float) override {}
    void EffectRecipe284(const Vec3&, float) override {}
    void EffectRecipe285(const Vec3&, float, float, float, float) override {}
    void EffectRecipe287(const EffectRequest&) override {}
    void EffectRecipe288(const Vec3&, float) override {}
    void EffectRecipe289(const Vec3&, float) override {}
    void EffectRecipe363(const Vec3&, uint32_t, float, int32_t) override {}
    void EffectRecipe387(const Vec3&, float) override {}
    void EffectRecipe388(const Vec3&, float) override {}
    void EffectRecipe390(const Vec3&, float, float) override {}
    void EffectRecipe391(const Vec3&, float) override {}
    void EffectRecipe395(const Vec3&, float) override {}
    void EffectRecipe400(const Vec3&, const Vec3&, float, int32_t, float) override {}
    void EffectRecipe401(const Vec3&, float) override {}
    void EffectRecipe404(const Vec3&, float, float, float, float, double) override {}
    void EffectRecipe405(const Vec3&, float, float, double) override {}
    void EffectRecipe410(const Vec3&, float, int32_t) override {}
    void EffectRecipe411(const Vec3&, float) override {}
    // Nine arguments with three runs of like types make this an easy call to get wrong. The two
    // middle floats, and the integers on either side of them, can trade places unnoticed.
    void EffectRecipe412(const Vec3&, int32_t, float, int32_t, int32_t, float, float, int32_t,
                         int32_t) override {}
    void EffectRecipe415(const Vec3&, float) override {}
    void EffectRecipe421(const Vec3&, float) override {}
    void EffectRecipe423(const Vec3&, float) override {}
    void EffectRecipe428(const Vec3&, float, int32_t) override {}
    void EffectRecipe429(const Vec3&, float) override {}
    void EffectRecipe430(const Vec3&, float) override {}
    // This has the same arguments as EffectRecipe430, so calling the wrong one of the pair still
    // compiles. The name is the only thing that tells them apart.
    void EffectRecipe430B(const Vec3&, float) override {}
    void EffectRecipe438(const Vec3&, float) override {}
    void EffectRecipe439(const Vec3&, const Vec3&, float) override {}
    void EffectRecipe440(const Vec3&, const Vec3&, float) override {}
    void EffectRecipe441(const Vec3&, uint32_t, float, int32_t, float) override {}
    void EffectRecipe443(const Vec3&, float, float) override {}
    void EffectRecipe444(const Vec3&, float, float) override {}
    // The string comes first and two vectors follow, which may be swapped without an error.
    // References to temporaries last only until the call's full expression ends, so a derived
    // version that works later must copy the vectors.
    void EffectRecipe448(const char*, const Vec3&, const Vec3&) override {}
    void EffectRecipe456(const Vec3&, float, int32_t, float) override {}
    // The B form takes two integers where EffectRecipe456 takes a float, an integer and a float.
    // The arguments of one cannot simply be passed on to the other.
    void EffectRecipe456B(const Vec3&, int32_t, int32_t) override {}
    void EffectRecipe466(const Vec3&, float) override {}
    void EffectRecipe491(const Vec3&, float) override {}
    void EffectRecipe554(const Vec3&, float, float) override {}
    // This entry stands ahead of 579, out of numeric order. That has no effect on dispatch.
    void EffectRecipe608(const Vec3&, float, float) override {}
    void EffectRecipe579(const Vec3&, float) override {}
    void EffectRecipe584(const Vec3&, float, double) override {}
    void EffectRecipe586(const Vec3&, uint32_t, float, double) override {}
    void EffectRecipe592(const Vec3&, float, int32_t, int32_t) override {}
    // EffectRecipe400 and EffectRecipe654 have this same signature, so a forward to the wrong
    // number compiles cleanly and shows only when it runs.
    void EffectRecipe607(const Vec3&, const Vec3&, float, int32_t, float) override {}
    void EffectRecipe633(const Vec3&, float) override {}
    // The one operation that returns a number. The caller gets 0.0, which looks the same as a
    // computed zero, so the value cannot serve as a sign that nothing was built.
    double EffectRecipe640(const Vec3&, int32_t, float, bool, double) override { return 0; }
    void EffectRecipe643(const Vec3&, float) override {}
    void EffectRecipe654(const Vec3&, const Vec3&, float, int32_t, float) override {}
    void EffectRecipe658(const Vec3&, float) override {}
    void EffectRecipe662(const Vec3&, float) override {}
    void EffectRecipe696(const Vec3&, float, float, float) override {}
    void EffectRecipe697(const Vec3&, float, float, float) override {}
    void EffectRecipe698(const Vec3&, float, float, float) override {}
    void EffectRecipe699(const Vec3&, float, float, float) override {}
    void EffectRecipe703(const Vec3&, float) override {}
    void EffectRecipe704(const Vec3&) override {}
    void EffectRecipe706(const Vec3&, float) override {}
    void EffectRecipe708(const Vec3&, float) override {}
    void EffectRecipe709(const Vec3&, float) override {}
    void EffectRecipe710(const Vec3&) override {}
    void SpawnBallScatter(const Vec3&, float, uint32_t, double) override {}
    void SpawnGlowRings(const Vec3&, int32_t, float, float, float, double) override {}
    void NewCBatFailItem(const Vec3&, float, float, uint32_t, uint32_t) override {}
    void NewCBatPoison(const Vec3&, float, float, uint32_t, uint32_t, int32_t) override {}
    void NewCCatastrophe(const Vec3&, float) override {}
    void NewCCureBadStatus(const Vec3&, float, uint32_t, float) override {}
    void NewCCurseRain(const Vec3&, float) override {}
    void SpawnSmokeBall(const Vec3&) override {}
    void NewCDarkMagic(const Vec3&, float, int32_t, int32_t, int32_t, float) override {}
    void NewCDowner(const Vec3&, int32_t, float, uint32_t) override {}
    void NewCExplosion(const Vec3&, float) override {}
    void NewCFatalHit(const Vec3&, float, uint32_t, uint32_t) override {}
    // Three vectors in a row follow the string, and four floats close the list. Keep the order
    // when forwarding, as the types cannot reveal a swap within either run.
    void NewCFireSpear(const char*, const Vec3&, const Vec3&, const Vec3&, float, int32_t, int32_t, float,
                       float, float, float) override {}
    void NewCGalaxyBall(const Vec3&, float) override {}
    std::shared_ptr<CEffect> NewCGroundFire(const Vec3&, float, float, uint32_t, int32_t) override {
        return nullptr;
    }
    void NewCHakutoAttack(const Vec3&, const Vec3&, float, const Vec3&, float) override {}
    // NewCHakutoHold has the same parameter list, one float longer than that of NewCHakutoAttack.
    // The compiler catches a mix-up with the latter by its argument count, but not one between the
    // two equals.
    void NewCHakutoGourai(const Vec3&, const Vec3&, float, const Vec3&, float, float) override {}
    void NewCHakutoHold(const Vec3&, const Vec3&, float, const Vec3&, float, float) override {}
    void NewCHakutoSexy(const Vec3&, float) override {}
    void NewCHokaku(const Vec3&, float, uint32_t, int32_t, float) override {}
    void NewCIceberg(const Vec3&, const Vec3&, float) override {}
    void NewCLimeBomb(const Vec3&, int32_t, float) override {}
    void NewCMorningShot(const Vec3&, int32_t) override {}
    void NewCPopup(const Vec3&, int32_t) override {}
    void NewCPopupValues(const Vec3&, int32_t, int32_t, bool) override {}
    // Separate from BuildCProjectile below: this one takes loose values and returns nothing, the
    // other takes a request and returns a pointer. Overriding either has no influence on the
    // other.
    void NewCProjectile(int32_t, const Vec3&, const Vec3&, const Vec3&, float, double) override {}
    void NewCReppa(const Vec3&, float, double) override {}
    void NewCRevival(const Vec3&, float, int32_t, float, int32_t) override {}
    std::shared_ptr<CEffect> NewCSetTrap(const Vec3&, float) override { return nullptr; }
    void NewCRuruvaBomb(const Vec3&, int32_t, float) override {}
    void NewCTempest(const Vec3&, float) override {}
    // Returns a pointer like NewCSetTrap but needs three more arguments. The empty result is what
    // a caller sees until a derived service supplies this operation.
    std::shared_ptr<CEffect> NewCTrap(const Vec3&, float, uint32_t, int32_t, int32_t) override {
        return nullptr;
    }
    void NewCWorldEnd(const Vec3&, float, uint32_t, uint32_t) override {}
    std::shared_ptr<CEffect> NewCYinyang(const Vec3&, float) override { return nullptr; }
    // The Build operations share one shape: a request goes in and a pointer comes out, empty here.
    // Because the signatures are identical, the name alone decides which effect a caller gets.
    std::shared_ptr<CEffect> BuildCHalvStrike(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCLastCurse(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCSkillHit10(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCWaveImpact(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCBatBlind(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCSakura(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCFlowerLight(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCResonance(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCEnergyBall(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCMagma(const EffectRequest&) override { return nullptr; }
    std::shared_ptr<CEffect> BuildCProjectile(const EffectRequest&) override { return nullptr; }
    // Numbered operations resume after the Build group, again out of order. Adding one to this
    // class alone fails to compile, as override demands a matching virtual function in the base.
    void EffectRecipe609(const Vec3&, float) override {}
    void EffectRecipe610(const Vec3&, float) override {}
    void EffectRecipe386(const Vec3&, float) override {}
    void EffectRecipe647(const Vec3&, float) override {}
    void EffectRecipe564(const Vec3&, float) override {}
    void EffectRecipe614(const Vec3&, float) override {}
};
