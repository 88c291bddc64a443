// Effects made from GLSL 1.20 programs of our own.
//
// A program description names its techniques (one pass each: a vertex and a
// fragment shader over the fixed-function inputs, so positions come from
// `ftransform()` with the device's transforms), its texture parameters with the
// device sampler whose filter and addressing states they sample with, the samplers
// that read the textures set at the device's stages, and its structured parameters: a byte record
// (`SetValue`) spread over uniform arrays. Matrices keep the game's row-vector layout and are uploaded as
// they are, so that in GLSL `m * v` is the game's `v × m`; floats and vectors go to uniforms of their name; a
// parameter the technique does not use is ignored.
//
// Lifecycle: SetTechnique → Begin → BeginPass(0) (the program is used, every
// parameter uploaded, textures bound above the fixed-function units) → draws
// (CommitChanges uploads changes) → EndPass (back to the fixed-function pipeline)
// → End. Programs compile on first use. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/effect.h"

namespace platform::d3d {

// Entries of the same name are one technique's passes, numbered by `pass`.
struct GlslTechnique {
    std::string name;
    std::string vertex;
    std::string fragment;
    uint32_t pass = 0;
};

struct GlslSampler {
    std::string name;      // the texture parameter and its sampler uniform
    uint32_t sampler = 0;  // the device sampler whose states it samples with
};

// One field of a structured record: `floats` values (1 to 4) at `offset`, a value
// stored as an unsigned integer when `integer` is set; uploaded to the uniform
// array `uniform`, element i from the record's element i.
struct GlslBlockField {
    std::string uniform;
    uint32_t offset = 0;
    uint32_t floats = 1;
    bool integer = false;
};

struct GlslBlock {
    std::string name;
    uint32_t count = 1;   // elements
    uint32_t stride = 0;  // bytes per element
    std::vector<GlslBlockField> fields;
};

// A sampler uniform that reads the texture the device has set at a stage, with that
// stage's sampler states, as a shader's sampler register does.
struct GlslStageSampler {
    std::string name;
    uint32_t stage = 0;
};

struct GlslProgram {
    std::vector<GlslTechnique> techniques;
    std::vector<GlslSampler> samplers;
    std::vector<GlslBlock> blocks;
    std::vector<GlslStageSampler> stage_samplers;
};

// An effect of the program for a device; null without a device.
std::shared_ptr<Effect> CreateGlslEffect(Device* device, const GlslProgram& program);

// Registers the program under the effect's source and compiled file names
// ("<name>.fx", "<name>.fxo"): whichever the game loads gets it. `program` must
// live as long as the registration (a function-local static).
void RegisterGlslProgram(const std::string& name, const GlslProgram& program);

// Compiles and links one technique on the current context; false with the
// compiler's text in `errors`. Tests use it to check a program's sources.
bool CheckGlslTechnique(Device* device, const GlslTechnique& technique, std::string* errors);

}  // namespace platform::d3d
