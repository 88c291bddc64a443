// Spark, ball and hit-burst recipes: sprays and bursts of glowing balls, radiating
// spark streaks, the layered flash of a physical hit and its colour variants, slash
// streaks and the slash cross, the angled hit of a request, blood splashes, and the
// colour tables by kind with which the dispatcher tints them.
//
// Like the shared spawn recipes they hand billboards and world quads to the batchers
// and keep nothing. A kind is 1..6; any other value (also a parameter that is NaN or
// out of range) takes a table's default row. Main thread only.
#pragma once

#include <cstdint>

#include "effects/basic/effect_request.h"
#include "platform/d3d/math.h"

// ---- colour tables ---------------------------------------------------------------------------
uint32_t BallColorByKind(int32_t kind);
uint32_t ShineStartColorByKind(int32_t kind);
uint32_t ShineEndColorByKind(int32_t kind);
// Each writes its row's four colours; a null output is skipped.
void HitPalette1ByKind(int32_t kind, uint32_t* first, uint32_t* second, uint32_t* third, uint32_t* fourth);
void HitPalette2ByKind(int32_t kind, uint32_t* first, uint32_t* second, uint32_t* third, uint32_t* fourth);
void HitPalette3ByKind(int32_t kind, uint32_t* first, uint32_t* second, uint32_t* third, uint32_t* fourth);
// A kind taken from a request's parameter: truncated, NaN and out of range as 0.
int32_t KindFromParam(float value);

// ---- balls ----------------------------------------------------------------------------------------
void SpawnBallSpray(const platform::d3d::Vector3& position, uint32_t colour, float size, double delay);
void SpawnBallSprayKind(const platform::d3d::Vector3& position, uint32_t colour, float size,
                        uint32_t shine_start, uint32_t shine_end);
// Kind from param1, size from power.
void SpawnBallSprayForRequest(const EffectRequest& request);
void SpawnBallBurst(const platform::d3d::Vector3& position, uint32_t colour, float size);

// ---- spark streaks ----------------------------------------------------------------------------
void SpawnHitSparks(const platform::d3d::Vector3& position, uint32_t colour, float radius, int32_t count,
                    float width, double life, double delay);
void SpawnHitSparksFlat(const platform::d3d::Vector3& position, uint32_t colour, float radius, int32_t count,
                        float width, double life, double delay);
void SpawnHitSparks3D(const platform::d3d::Vector3& position, uint32_t colour, float width, float reach,
                      double life, double delay);
void SpawnBallBurst3D(const platform::d3d::Vector3& position, uint32_t colour, float width, float reach,
                      int32_t count, double life, double delay);

// ---- hit bursts ----------------------------------------------------------------------------------
void SpawnHitBurst(const platform::d3d::Vector3& position, uint32_t core_colour, float size, float rotation,
                   uint32_t ring_colour, float stretch, bool streaks, double delay);
void SpawnRedHitBurstLite(const platform::d3d::Vector3& position, float size, float rotation);
void SpawnRedHitBurst(const platform::d3d::Vector3& position, float size, float rotation, double delay);
void SpawnBlueHitBurstLite(const platform::d3d::Vector3& position, float size, float rotation);
void SpawnBlueHitBurst(const platform::d3d::Vector3& position, float size, float rotation);
void SpawnBallRingHit(const platform::d3d::Vector3& position, float size);
void SpawnSparkShineHit(const platform::d3d::Vector3& position, float size);
void SpawnBallRingHitSmall(const platform::d3d::Vector3& position, float size);
void SpawnSparkShineHitRed(const platform::d3d::Vector3& position, float size);

// ---- slashes --------------------------------------------------------------------------------------
void SpawnSlashStreaks(const platform::d3d::Vector3& position, float size, float rotation, float stretch,
                       double life);
// A cross of slashes in the plane facing the camera.
void SpawnCrossSlash(const platform::d3d::Vector3& position, float size, float angle);
// param1 = the hit's angle in degrees, mirrored when the request's angle is negative;
// param2 = the colour kind.
void SpawnAngledHit(const EffectRequest& request, double delay);
void SpawnAngledHitWithSound(const EffectRequest& request);

// ---- blood -------------------------------------------------------------------------------------------
void SpawnBloodSplash(const platform::d3d::Vector3& position, float size);
void SpawnBloodBurst(const platform::d3d::Vector3& position, float size);
