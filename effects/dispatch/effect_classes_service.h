// The effect classes and recipes of the hit, trap and skill effects and of the item,
// bomb and special effects, as the dispatcher and the basic effects call them.
//
// Those classes live above this folder, so they reach it through this service: one
// operation per class constructor or recipe, taking its values in the order the
// callers pass them (see each operation's effect numbers). The subsystem that owns
// the classes implements it and installs it at start-up; until then, and wherever no
// service is installed, every operation does nothing and returns null. Tests install
// a recording double.
//
// Operations that build an object the dispatcher hands back return it as an owning
// handle; the others return nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/basic/effect_request.h"
#include "effects/runtime/effect.h"
#include "platform/d3d/math.h"

class EffectClassesService {
public:
    using Vec3 = platform::d3d::Vector3;
    virtual ~EffectClassesService() = default;

    // numbers 26, 513
    virtual void EffectRecipe026(const Vec3& position, float power) = 0;
    // numbers 45, 148
    virtual void EffectRecipe045(const Vec3& position, float power) = 0;
    // numbers 61, 183
    virtual void EffectRecipe061(const Vec3& position, float power) = 0;
    // numbers 65
    virtual void EffectRecipe065(const Vec3& position, uint32_t colour, int32_t value, int32_t value2) = 0;
    // numbers 72, 316
    virtual void EffectRecipe072(const Vec3& position, const Vec3& target, float size) = 0;
    // numbers 81, 92, 311
    virtual void EffectRecipe081(const Vec3& position, const Vec3& target, float size, int32_t value) = 0;
    // numbers 82, 313, 399
    virtual void EffectRecipe082(const Vec3& target, const Vec3& position, float value, float param1) = 0;
    // numbers 83, 312, 403, 453, 464
    virtual void EffectRecipe083(const Vec3& position, uint32_t colour, float size, int32_t value) = 0;
    // numbers 90, 249
    virtual void EffectRecipe090(const Vec3& position, float power, double delay, const Vec3& facing) = 0;
    // numbers 130, 150
    virtual void EffectRecipe130(const EffectRequest& request) = 0;
    // numbers 132
    virtual void EffectRecipe132(const EffectRequest& request) = 0;
    // numbers 134
    virtual void EffectRecipe134(const EffectRequest& request) = 0;
    // numbers 135, 152
    virtual void EffectRecipe135(const EffectRequest& request) = 0;
    // numbers 136, 153; returns the object it builds
    virtual std::shared_ptr<CEffect> EffectRecipe136(const EffectRequest& request) = 0;
    // numbers 137, 144
    virtual void EffectRecipe137(const EffectRequest& request) = 0;
    // numbers 138; returns the object it builds
    virtual std::shared_ptr<CEffect> EffectRecipe138(const EffectRequest& request) = 0;
    // numbers 141
    virtual void EffectRecipe141(const EffectRequest& request) = 0;
    // numbers 144, 252, 434
    virtual void EffectRecipe144(const Vec3& position, float power, float value, float value2, float value3,
                                 float size, int32_t value4, int32_t value5) = 0;
    // numbers 151
    virtual void EffectRecipe151(const EffectRequest& request) = 0;
    // numbers 155
    virtual void EffectRecipe155(const EffectRequest& request) = 0;
    // numbers 157
    virtual void EffectRecipe157(const Vec3& position, uint32_t colour, float power) = 0;
    // numbers 159, 243, 376, 398
    virtual void EffectRecipe159(const Vec3& position, float power) = 0;
    // numbers 180, 222
    virtual void EffectRecipe180(const Vec3& position, float power) = 0;
    // numbers 181, 184, 223
    virtual void EffectRecipe181(const Vec3& position, float power, int32_t value) = 0;
    // numbers 182, 240
    virtual void EffectRecipe182(const Vec3& position, float power) = 0;
    // numbers 186
    virtual void EffectRecipe186(const Vec3& position, float power) = 0;
    // numbers 187, 277
    virtual void EffectRecipe187(const Vec3& position, float power) = 0;
    // numbers 189, 231, 259
    virtual void EffectRecipe189(const Vec3& position, float power, float angle) = 0;
    // numbers 191, 232, 260
    virtual void EffectRecipe191(const Vec3& position, float power, float angle) = 0;
    // numbers 199, 305
    virtual void EffectRecipe199(const Vec3& position, float power, float param1, float angle) = 0;
    // numbers 200, 306
    virtual void EffectRecipe200(const Vec3& position, float power, float param1, float angle) = 0;
    // numbers 201, 248, 268, 270, 307
    virtual void EffectRecipe201(const Vec3& position, float power, float param1, float angle) = 0;
    // numbers 202
    virtual void EffectRecipe202(const Vec3& position, float power) = 0;
    // numbers 203, 250, 303
    virtual void EffectRecipe203(const Vec3& position, float power) = 0;
    // numbers 204, 251, 304
    virtual void EffectRecipe204(const Vec3& position, float power, float param1, float angle) = 0;
    // numbers 205, 256-257, 566
    virtual void EffectRecipe205(const Vec3& position, float size) = 0;
    // numbers 209; returns the object it builds
    virtual std::shared_ptr<CEffect> EffectRecipe209(const EffectRequest& request) = 0;
    // numbers 210, 244, 375; returns the object it builds
    virtual std::shared_ptr<CEffect> EffectRecipe210(const EffectRequest& request) = 0;
    // numbers 224, 374
    virtual void EffectRecipe224(const Vec3& position, float power) = 0;
    // numbers 228
    virtual void EffectRecipe228(const Vec3& position, float power, int32_t param1, float param2) = 0;
    // numbers 233, 261
    virtual void EffectRecipe233(const Vec3& position, float power, float angle) = 0;
    // numbers 241-242
    virtual void EffectRecipe241(const Vec3& position, float power) = 0;
    // numbers 255; each puff waits `delay` seconds
    virtual void EffectRecipe255(const Vec3& position, uint32_t colour, float value, float value2,
                                 float value3, float size, float value4, double delay) = 0;
    // numbers 308-310
    virtual void EffectRecipe308(const Vec3& position, float power, float param1, float angle, float value,
                                 float size, int32_t value2) = 0;
    // numbers 314
    virtual void EffectRecipe314(const Vec3& position, float size) = 0;
    // numbers 433
    virtual void EffectRecipe433(const Vec3& position, float power) = 0;
    // numbers 435
    virtual void EffectRecipe435(const Vec3& position, uint32_t colour, float power, float size,
                                 float value) = 0;
    // numbers 460
    virtual void EffectRecipe460(const Vec3& position, float power) = 0;
    // numbers 465
    virtual void EffectRecipe465(const Vec3& position, float power) = 0;
    // numbers 467
    virtual void EffectRecipe467(const Vec3& position, float power) = 0;
    // numbers 540
    virtual void EffectRecipe540(const Vec3& position) = 0;
    // numbers 541
    virtual void EffectRecipe541(const Vec3& position, float power) = 0;
    // numbers 542, 580
    virtual void EffectRecipe542(const Vec3& position) = 0;
    // numbers 545
    virtual void EffectRecipe545(const Vec3& position, float power) = 0;
    // numbers 547, 549
    virtual void EffectRecipe547(const Vec3& position) = 0;
    // numbers 549
    virtual void EffectRecipe549(const Vec3& position, const Vec3& facing, float value) = 0;
    // numbers 552
    virtual void EffectRecipe552(const Vec3& position, float angle) = 0;
    // numbers 553
    virtual void EffectRecipe553(const Vec3& position, float power) = 0;
    // numbers 565
    virtual void EffectRecipe565(const Vec3& position, const Vec3& target, float power, int32_t value) = 0;
    // numbers 598
    virtual void EffectRecipe598(const Vec3& point, int32_t kind, float power) = 0;
    // numbers 604
    virtual void EffectRecipe604(const Vec3& position, float power, float param1) = 0;
    // numbers 613
    virtual void EffectRecipe613(const Vec3& position, float power) = 0;
    // numbers 636
    virtual void EffectRecipe636(const Vec3& position, float power, double delay) = 0;
    // numbers 646
    virtual void EffectRecipe646(const Vec3& position, const EffectRequest& request, float power) = 0;
    // numbers 655
    virtual void EffectRecipe655(const Vec3& position, uint32_t colour, float power) = 0;
    // numbers 656
    virtual void EffectRecipe656(const Vec3& position, float power, double delay) = 0;
    // numbers 695
    virtual void EffectRecipe695(const Vec3& position, float power) = 0;
    // numbers 700
    virtual void EffectRecipe700(const Vec3& position, float power) = 0;
    // numbers 702
    virtual void EffectRecipe702(const Vec3& position, float power, float param1, float angle) = 0;
    // numbers 705
    virtual void EffectRecipe705(const Vec3& position, float power) = 0;
    // numbers 707
    virtual void EffectRecipe707(const Vec3& position, float power) = 0;
    // numbers 711
    virtual void EffectRecipe711(const Vec3& position, float power) = 0;
    // numbers 406
    virtual void LaunchInterfaceCutIn(int32_t param1, int32_t param2, float power, int32_t angle,
                                      int32_t value) = 0;
    // numbers 175-176, 451-452, 602
    virtual void SpawnHitBurstLine(const Vec3& position, float power, float param1, uint32_t colour,
                                   uint32_t colour2) = 0;
    // numbers 66, 389
    virtual void SpawnKnifeSkill(const Vec3& position, int32_t value, int32_t value2, int32_t value3,
                                 uint32_t colour, float value4) = 0;
    // numbers 255, 385
    virtual void SpawnRadialSparks(const Vec3& position, float power, int32_t value) = 0;
    // numbers 657
    virtual void SpawnRandomLightning(const Vec3& position, float power, float value, float value2) = 0;
    // the dispatcher and other effect classes
    virtual void SpawnSlashHit(const Vec3& position, float size, float slash_angle, float facing,
                               float length, float lightning, bool ring, int32_t kind, double delay,
                               bool sound) = 0;
    // numbers 576-577
    virtual void NewCBubblePoison(const Vec3& position, const Vec3& facing, float power, uint32_t colour) = 0;
    // numbers 692; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCCircleTrap(const Vec3& position, float power) = 0;
    // numbers 507
    virtual void NewCCriticalHit(const Vec3& position, float value, uint32_t colour, uint32_t colour2) = 0;
    // numbers 409
    virtual void NewCCrush(const Vec3& point, const Vec3& extent) = 0;
    // numbers 555-557, 652
    virtual void NewCCutIn(int32_t picture, int32_t second, float factor, const Vec3& point, float scale_x,
                           float scale_y, bool mirrored, int32_t last) = 0;
    // numbers 551
    virtual void NewCDirImpact(const Vec3& position, const Vec3& facing, int32_t value) = 0;
    // numbers 588
    virtual void NewCDownHitEx(const Vec3& position, float size) = 0;
    // numbers 315
    virtual void NewCDrain(const Vec3& position, const Vec3& target, float size) = 0;
    // numbers 694; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCEncount(const Vec3& position, float power) = 0;
    // numbers 60, 215, 528-533
    virtual void NewCFire(const Vec3& position, float value, float value2, float value3, float value4,
                          int32_t value5, uint32_t colour, uint32_t colour2, int32_t value6, float value7,
                          float value8) = 0;
    // numbers 47, 567
    virtual void NewCFireStorm(const Vec3& position, float size, int32_t value) = 0;
    // numbers 144; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCFlareBurst(const Vec3& position, float angle, float power,
                                                    float value, double seconds) = 0;
    // numbers 67, 193, 575
    virtual void NewCGodPower(const Vec3& position, const Vec3& axis, int32_t value, float power) = 0;
    // numbers 21-22, 89, 600-601, 676
    virtual void NewCHealing(const Vec3& position, float power, float param1, float value, uint32_t colour,
                             int32_t value2, float size) = 0;
    // numbers 137, 144, 573; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCHitThrust2(const Vec3& position, const Vec3& rotation, float size,
                                                    int32_t value) = 0;
    // numbers 385, 645
    virtual void NewCHitThrust3(const Vec3& position, const Vec3& rotation, float size, int32_t value) = 0;
    // numbers 546, 611
    virtual void NewCHoumeizan(const Vec3& position, float value) = 0;
    // numbers 190
    virtual void NewCIceNeedle2(const Vec3& position, const Vec3& facing, int32_t n, float value) = 0;
    // numbers 206
    virtual void NewCKnifeSkill04(const Vec3& position, float power, float angle) = 0;
    // numbers 220
    virtual void NewCLaser(const Vec3& position, float angle, int32_t value, float power, float value2) = 0;
    // numbers 693; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCMagicBarrier(const Vec3& position, float power) = 0;
    // numbers 333-335
    virtual void NewCMolotov(const Vec3& position, float power, float power2, float size, float size2,
                             int32_t value, float value2, float value3) = 0;
    // numbers 526-527
    virtual void NewCMoveFire(const Vec3& position, const Vec3& target, float power, uint32_t colour,
                              float param1) = 0;
    // numbers 213-214, 671; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCPointCure(const Vec3& point, float power, uint32_t colour,
                                                   int32_t value, float value2) = 0;
    // numbers 84, 456-457, 544, 548; returns the object it builds (456 and 457 delay it)
    virtual std::shared_ptr<CEffect> NewCRotateHit(const Vec3& position, float size, uint32_t colour,
                                                   double life) = 0;
    // numbers 185
    virtual void NewCSkillHit1(const Vec3& position, float size) = 0;
    // numbers 194
    virtual void NewCSwordSkill(const Vec3& position, float power, float size, float angle,
                                int32_t value) = 0;
    // numbers 197
    virtual void NewCSwordSkill04(const Vec3& position, float power) = 0;
    // numbers 198, 253-254
    virtual void NewCSwordSkill05(const Vec3& position, float power) = 0;
    // numbers 691; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCTwinkle(const Vec3& position, float power) = 0;
    // numbers 41-44, 85, 86, 350-354, 372, 404-405, 458, 638-639, 653
    virtual void NewCUpper(const Vec3& position, float power, uint32_t colour, float size, int32_t value2,
                           int32_t value3) = 0;
    // numbers 131, 133, 156 (side: the sideways part of the heading, -1 to 1); returns the
    // object it builds
    virtual std::shared_ptr<CEffect> NewCUpperHitEx(const Vec3& position, float side, float power,
                                                    int32_t value, int32_t value2) = 0;
    // numbers 587, 637
    virtual void NewCUpperHitEx2(const Vec3& position, float power, int32_t value) = 0;
    // numbers 196, 344, 463, 612; the pillar's pieces wait `delay` seconds, and its own
    // clock (its rings) too when `clock_waits` is set
    virtual void NewCZorevSkill7(const Vec3& position, float size, int32_t value, float delay,
                                 bool clock_waits) = 0;
    // numbers 5
    virtual void EffectRecipe005(const Vec3& position, int32_t element, float power) = 0;
    // numbers 13, 84
    virtual void EffectRecipe013(const Vec3& position, float power, float param1) = 0;
    // numbers 14
    virtual void EffectRecipe014(const Vec3& position, float power, float param1) = 0;
    // numbers 15, 588
    virtual void EffectRecipe015(const Vec3& position, float power, float param1) = 0;
    // numbers 16, 589
    virtual void EffectRecipe016(const Vec3& position, float power, float param1) = 0;
    // numbers 17
    virtual void EffectRecipe017(const Vec3& position, float power) = 0;
    // numbers 20, 392
    virtual void EffectRecipe020(const Vec3& position, float power, float param1) = 0;
    // numbers 23, 393
    virtual void EffectRecipe023(const Vec3& position, float power, float param1) = 0;
    // numbers 24, 599
    virtual void EffectRecipe024(const Vec3& position, float power, float param1) = 0;
    // numbers 27
    virtual void EffectRecipe027(const Vec3& position, float power) = 0;
    // numbers 28
    virtual void EffectRecipe028(const Vec3& position, float power) = 0;
    // numbers 29, 92, 360
    virtual void EffectRecipe029(const Vec3& position, float power) = 0;
    // numbers 30, 361
    virtual void EffectRecipe030(const Vec3& position, float power) = 0;
    // numbers 31, 362
    virtual void EffectRecipe031(const Vec3& position, float power) = 0;
    // numbers 32, 33
    virtual void EffectRecipe032(const Vec3& position, float power) = 0;
    // numbers 35
    virtual void EffectRecipe035(const Vec3& position, float power, float size, int32_t value) = 0;
    // numbers 39, 355
    virtual void EffectRecipe039(const Vec3& position, float power) = 0;
    // numbers 40, 356
    virtual void EffectRecipe040(const Vec3& position, float power) = 0;
    // numbers 46-47
    virtual void EffectRecipe046(const Vec3& position) = 0;
    // numbers 48, 414
    virtual void EffectRecipe048(const Vec3& position, float value, float value2, int32_t value3,
                                 float value4, float value5, int32_t value6) = 0;
    // numbers 50
    virtual void EffectRecipe050(const Vec3& position, float value, int32_t value2) = 0;
    // numbers 51-52
    virtual void EffectRecipe051(const Vec3& position, int32_t count, float value, bool flag) = 0;
    // numbers 53-54
    virtual void EffectRecipe053(const Vec3& position, int32_t count, float value, bool flag) = 0;
    // numbers 55, 381
    virtual void EffectRecipe055(const Vec3& position, float power) = 0;
    // numbers 56, 380
    virtual void EffectRecipe056(const Vec3& position, float power) = 0;
    // numbers 62, 192
    virtual void EffectRecipe062(const Vec3& position, float power, float angle) = 0;
    // numbers 63, 399
    virtual void EffectRecipe063(const Vec3& position, const Vec3& target, float value, double seconds,
                                 int32_t value2, int32_t value3) = 0;
    // numbers 64
    virtual void EffectRecipe064(const Vec3& position, const Vec3& target, float value, float value2,
                                 uint32_t colour, float param1, double delay) = 0;
    // numbers 68
    virtual void EffectRecipe068(const Vec3& position, const Vec3& target, float power, double seconds) = 0;
    // numbers 77
    virtual void EffectRecipe077(const Vec3& position, float power, int32_t value, float value2,
                                 int32_t value3) = 0;
    // numbers 78
    virtual void EffectRecipe078(const Vec3& position, const Vec3& target, double seconds) = 0;
    // numbers 79
    virtual void EffectRecipe079(const Vec3& position, const Vec3& target, double seconds) = 0;
    // numbers 80
    virtual void EffectRecipe080(const Vec3& position, float power) = 0;
    // numbers 87
    virtual void EffectRecipe087(const Vec3& position, float power) = 0;
    // numbers 88
    virtual void EffectRecipe088(const Vec3& position) = 0;
    // numbers 93, 396
    virtual void EffectRecipe093(const Vec3& position, float power) = 0;
    // numbers 94, 397
    virtual void EffectRecipe094(const Vec3& position, float power, float size, float value,
                                 float value2) = 0;
    // numbers 188, 258
    virtual void EffectRecipe188(const Vec3& position, float power) = 0;
    // numbers 207
    virtual void EffectRecipe207(const Vec3& position, float power) = 0;
    // numbers 229, 246
    virtual void EffectRecipe229(const Vec3& position, float power, int32_t param1, float param2) = 0;
    // numbers 230, 378
    virtual void EffectRecipe230(const Vec3& position, float power, int32_t param1, float param2) = 0;
    // numbers 234
    virtual void EffectRecipe234(const Vec3& position, float power, int32_t value, const char* texture) = 0;
    // numbers 234
    virtual void EffectRecipe234B(const Vec3& position, float power, int32_t value, float size,
                                  double delay) = 0;
    // numbers 235, 247, 262
    virtual void EffectRecipe235(const Vec3& position, float power) = 0;
    // numbers 236, 263, 377
    virtual void EffectRecipe236(const Vec3& position, float power) = 0;
    // numbers 264, 383
    virtual void EffectRecipe264(const EffectRequest& request) = 0;
    // numbers 279
    virtual void EffectRecipe279(const Vec3& position, float power) = 0;
    // numbers 280
    virtual void EffectRecipe280(const Vec3& position, float power, float param1) = 0;
    // numbers 284
    virtual void EffectRecipe284(const Vec3& position, float power) = 0;
    // numbers 285-286
    virtual void EffectRecipe285(const Vec3& position, float size, float size2, float value,
                                 float value2) = 0;
    // numbers 287
    virtual void EffectRecipe287(const EffectRequest& request) = 0;
    // numbers 288
    virtual void EffectRecipe288(const Vec3& position, float power) = 0;
    // numbers 289
    virtual void EffectRecipe289(const Vec3& position, float power) = 0;
    // numbers 363
    virtual void EffectRecipe363(const Vec3& position, uint32_t colour, float power, int32_t value) = 0;
    // numbers 387, 457
    virtual void EffectRecipe387(const Vec3& position, float power) = 0;
    // numbers 388
    virtual void EffectRecipe388(const Vec3& position, float power) = 0;
    // numbers 390
    virtual void EffectRecipe390(const Vec3& position, float power, float param1) = 0;
    // numbers 391
    virtual void EffectRecipe391(const Vec3& position, float power) = 0;
    // numbers 395
    virtual void EffectRecipe395(const Vec3& position, float power) = 0;
    // numbers 400
    virtual void EffectRecipe400(const Vec3& position, const Vec3& target, float power, int32_t element,
                                 float param1) = 0;
    // numbers 401
    virtual void EffectRecipe401(const Vec3& position, float power) = 0;
    // numbers 404-405
    virtual void EffectRecipe404(const Vec3& position, float value, float power, float power2, float value2,
                                 double delay) = 0;
    // numbers 405
    virtual void EffectRecipe405(const Vec3& position, float value, float power, double delay) = 0;
    // numbers 410
    virtual void EffectRecipe410(const Vec3& position, float power, int32_t value) = 0;
    // numbers 411
    virtual void EffectRecipe411(const Vec3& position, float power) = 0;
    // numbers 412-413
    virtual void EffectRecipe412(const Vec3& position, int32_t count, float value, int32_t value2,
                                 int32_t value3, float value4, float value5, int32_t value6,
                                 int32_t value7) = 0;
    // numbers 415
    virtual void EffectRecipe415(const Vec3& position, float power) = 0;
    // numbers 421
    virtual void EffectRecipe421(const Vec3& position, float power) = 0;
    // numbers 423
    virtual void EffectRecipe423(const Vec3& position, float power) = 0;
    // numbers 428, 661
    virtual void EffectRecipe428(const Vec3& position, float power, int32_t value) = 0;
    // numbers 429
    virtual void EffectRecipe429(const Vec3& position, float power) = 0;
    // numbers 430-431
    virtual void EffectRecipe430(const Vec3& position, float power) = 0;
    // numbers 430, 432, 566
    virtual void EffectRecipe430B(const Vec3& position, float power) = 0;
    // numbers 438
    virtual void EffectRecipe438(const Vec3& position, float power) = 0;
    // numbers 439
    virtual void EffectRecipe439(const Vec3& position, const Vec3& target, float power) = 0;
    // numbers 440
    virtual void EffectRecipe440(const Vec3& position, const Vec3& target, float power) = 0;
    // numbers 441-442
    virtual void EffectRecipe441(const Vec3& position, uint32_t colour, float power, int32_t value,
                                 float value2) = 0;
    // numbers 443
    virtual void EffectRecipe443(const Vec3& position, float power, float value) = 0;
    // numbers 444
    virtual void EffectRecipe444(const Vec3& position, float param1, float power) = 0;
    // numbers 448-449
    virtual void EffectRecipe448(const char* texture, const Vec3& position, const Vec3& target) = 0;
    // numbers 456-457
    virtual void EffectRecipe456(const Vec3& position, float power, int32_t value, float value2) = 0;
    // numbers 456
    virtual void EffectRecipe456B(const Vec3& position, int32_t value, int32_t value2) = 0;
    // numbers 466
    virtual void EffectRecipe466(const Vec3& position, float power) = 0;
    // numbers 491
    virtual void EffectRecipe491(const Vec3& position, float power) = 0;
    // numbers 554
    virtual void EffectRecipe554(const Vec3& position, float angle, float power) = 0;
    // numbers 608 (554 with smoke)
    virtual void EffectRecipe608(const Vec3& position, float angle, float power) = 0;
    // numbers 579
    virtual void EffectRecipe579(const Vec3& position, float power) = 0;
    // numbers 584
    virtual void EffectRecipe584(const Vec3& position, float power, double delay) = 0;
    // numbers 586
    virtual void EffectRecipe586(const Vec3& position, uint32_t colour, float power, double delay) = 0;
    // numbers 592-594, 618-632
    virtual void EffectRecipe592(const Vec3& position, float power, int32_t value, int32_t value2) = 0;
    // numbers 607
    virtual void EffectRecipe607(const Vec3& position, const Vec3& target, float power, int32_t value,
                                 float param1) = 0;
    // numbers 633
    virtual void EffectRecipe633(const Vec3& position, float power) = 0;
    // numbers 640-642; returns the time in seconds after which the row's closing sounds play
    virtual double EffectRecipe640(const Vec3& position, int32_t element, float power, bool flag,
                                   double delay) = 0;
    // numbers 643
    virtual void EffectRecipe643(const Vec3& position, float power) = 0;
    // numbers 654
    virtual void EffectRecipe654(const Vec3& position, const Vec3& target, float power, int32_t element,
                                 float param1) = 0;
    // numbers 658
    virtual void EffectRecipe658(const Vec3& position, float power) = 0;
    // numbers 662
    virtual void EffectRecipe662(const Vec3& position, float power) = 0;
    // numbers 696
    virtual void EffectRecipe696(const Vec3& position, float power, float param1, float param2) = 0;
    // numbers 697
    virtual void EffectRecipe697(const Vec3& position, float power, float param1, float param2) = 0;
    // numbers 698
    virtual void EffectRecipe698(const Vec3& position, float power, float param1, float param2) = 0;
    // numbers 699
    virtual void EffectRecipe699(const Vec3& position, float power, float param1, float param2) = 0;
    // numbers 703
    virtual void EffectRecipe703(const Vec3& position, float power) = 0;
    // numbers 704
    virtual void EffectRecipe704(const Vec3& position) = 0;
    // numbers 706
    virtual void EffectRecipe706(const Vec3& position, float power) = 0;
    // numbers 708
    virtual void EffectRecipe708(const Vec3& position, float power) = 0;
    // numbers 709
    virtual void EffectRecipe709(const Vec3& position, float power) = 0;
    // numbers 710
    virtual void EffectRecipe710(const Vec3& position) = 0;
    // numbers 7-10
    virtual void SpawnBallScatter(const Vec3& position, float power, uint32_t colour, double delay) = 0;
    // numbers 409, 543, 580
    virtual void SpawnGlowRings(const Vec3& position, int32_t value, float value2, float value3, float value4,
                                double delay) = 0;
    // numbers 37, 364
    virtual void NewCBatFailItem(const Vec3& position, float size, float value, uint32_t colour,
                                 uint32_t colour2) = 0;
    // numbers 34, 581
    virtual void NewCBatPoison(const Vec3& position, float size, float value, uint32_t colour,
                               uint32_t colour2, int32_t value2) = 0;
    // numbers 426
    virtual void NewCCatastrophe(const Vec3& position, float size) = 0;
    // numbers 89, 366-371, 616-617; a spread above 1 is the wide form
    virtual void NewCCureBadStatus(const Vec3& position, float power, uint32_t colour, float spread) = 0;
    // numbers 422
    virtual void NewCCurseRain(const Vec3& position, float power) = 0;
    // numbers 4: the smoke-ball emitter and its disc of puffs
    virtual void SpawnSmokeBall(const Vec3& position) = 0;
    // numbers 345-346
    virtual void NewCDarkMagic(const Vec3& position, float size, int32_t value, int32_t value2,
                               int32_t value3, float value4) = 0;
    // numbers 38, 357
    virtual void NewCDowner(const Vec3& position, int32_t value, float size, uint32_t colour) = 0;
    // numbers 285-286
    virtual void NewCExplosion(const Vec3& position, float size) = 0;
    // numbers 330, 394
    virtual void NewCFatalHit(const Vec3& position, float power, uint32_t colour, uint32_t colour2) = 0;
    // numbers 436
    virtual void NewCFireSpear(const char* texture, const Vec3& position, const Vec3& start_point,
                               const Vec3& target, float value, int32_t value2, int32_t value3, float value4,
                               float value5, float value6, float value7) = 0;
    // numbers 424
    virtual void NewCGalaxyBall(const Vec3& position, float power) = 0;
    // numbers 282-283; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCGroundFire(const Vec3& position, float power, float size,
                                                    uint32_t colour, int32_t value) = 0;
    // numbers 450
    virtual void NewCHakutoAttack(const Vec3& position, const Vec3& target, float value, const Vec3& facing,
                                  float value2) = 0;
    // numbers 447
    virtual void NewCHakutoGourai(const Vec3& position, const Vec3& point, float value, const Vec3& facing,
                                  float value2, float value3) = 0;
    // numbers 445
    virtual void NewCHakutoHold(const Vec3& position, const Vec3& point, float value, const Vec3& facing,
                                float value2, float value3) = 0;
    // numbers 446
    virtual void NewCHakutoSexy(const Vec3& position, float power) = 0;
    // numbers 586
    virtual void NewCHokaku(const Vec3& position, float size, uint32_t colour, int32_t turn, float value) = 0;
    // numbers 425
    virtual void NewCIceberg(const Vec3& position, const Vec3& extent, float size) = 0;
    // numbers 211
    virtual void NewCLimeBomb(const Vec3& position, int32_t value, float value2) = 0;
    // numbers 95
    virtual void NewCMorningShot(const Vec3& position, int32_t value) = 0;
    // numbers 682-683
    virtual void NewCPopup(const Vec3& position, int32_t value) = 0;
    // numbers 684-690
    virtual void NewCPopupValues(const Vec3& position, int32_t value, int32_t kind, bool flag) = 0;
    // numbers 73
    virtual void NewCProjectile(int32_t kind, const Vec3& start_position, const Vec3& curve_point,
                                const Vec3& end_target, float value, double seconds) = 0;
    // numbers 64, 615
    virtual void NewCReppa(const Vec3& target, float value, double seconds) = 0;
    // numbers 25, 317, 416
    virtual void NewCRevival(const Vec3& position, float power, int32_t param1, float power2,
                             int32_t value) = 0;
    // numbers 278; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCSetTrap(const Vec3& position, float power) = 0;
    // numbers 212
    virtual void NewCRuruvaBomb(const Vec3& position, int32_t value, float value2) = 0;
    // numbers 427
    virtual void NewCTempest(const Vec3& position, float size) = 0;
    // numbers 469; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCTrap(const Vec3& position, float power, uint32_t colour,
                                              int32_t value, int32_t value2) = 0;
    // numbers 419
    virtual void NewCWorldEnd(const Vec3& position, float value, uint32_t colour, uint32_t colour2) = 0;
    // numbers 701; returns the object it builds
    virtual std::shared_ptr<CEffect> NewCYinyang(const Vec3& position, float power) = 0;
    // numbers 208; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCHalvStrike(const EffectRequest& request) = 0;
    // numbers 221; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCLastCurse(const EffectRequest& request) = 0;
    // numbers 184; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCSkillHit10(const EffectRequest& request) = 0;
    // numbers 550; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCWaveImpact(const EffectRequest& request) = 0;
    // numbers 365; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCBatBlind(const EffectRequest& request) = 0;
    // numbers 392, 393; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCSakura(const EffectRequest& request) = 0;
    // numbers 402; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCFlowerLight(const EffectRequest& request) = 0;
    // numbers 583; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCResonance(const EffectRequest& request) = 0;
    // numbers 665; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCEnergyBall(const EffectRequest& request) = 0;
    // numbers 667; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCMagma(const EffectRequest& request) = 0;
    // numbers 19; fills the class from the request as its number asks; returns the object it builds
    virtual std::shared_ptr<CEffect> BuildCProjectile(const EffectRequest& request) = 0;
    // numbers 609 (541's charged form)
    virtual void EffectRecipe609(const Vec3& position, float power) = 0;
    // numbers 610 (545's charged form)
    virtual void EffectRecipe610(const Vec3& position, float power) = 0;
    // numbers 386 (187's big form)
    virtual void EffectRecipe386(const Vec3& position, float power) = 0;
    // numbers 647 (424's ball in gold, shorter)
    virtual void EffectRecipe647(const Vec3& position, float power) = 0;
    // numbers 564 (491 with its extra sound)
    virtual void EffectRecipe564(const Vec3& position, float power) = 0;
    // numbers 614 (387 upright, its power kept)
    virtual void EffectRecipe614(const Vec3& position, float power) = 0;
};

// The installed service, else one that does nothing.
EffectClassesService& EffectClasses();
// Null goes back to the one that does nothing.
void SetEffectClasses(EffectClassesService* service);
