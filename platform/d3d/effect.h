// Shader effects.
//
// The game loads effect files by name and drives their techniques and passes. No
// compiled effect file can run here: an effect is made only from a program of our
// own registered under the effect's file name (letter case ignored); a name without
// a program fails with an error text. Programs are written in GLSL 1.20 over the
// fixed-function inputs (glsl_effect.h). The device reports shader model 2.0 for
// the field's programs; a user whose effect file has no program takes its
// fixed-function path when the load fails.
//
// Lifecycle: CreateEffect → (Begin → passes → End)* → drop; a device reset calls
// OnLostDevice before and OnResetDevice after. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/d3d/types.h"

namespace platform::d3d {

class BaseTexture;
class Device;

class Effect {
public:
    virtual ~Effect() = default;
    // ---- a pass of the current technique ---------------------------------------
    virtual Result Begin(uint32_t* passes, uint32_t flags) = 0;
    virtual Result BeginPass(uint32_t pass) = 0;
    virtual Result CommitChanges() = 0;
    virtual Result EndPass() = 0;
    virtual Result End() = 0;
    // ---- parameters, by name ----------------------------------------------------
    virtual Result SetTechnique(const char* name) = 0;
    virtual Result SetFloat(const char* name, float value) = 0;
    virtual Result SetVector(const char* name, const Vector4& value) = 0;
    virtual Result SetMatrix(const char* name, const Matrix& value) = 0;
    virtual Result SetTexture(const char* name, std::shared_ptr<BaseTexture> texture) = 0;
    // A structured parameter as raw bytes (a light or material record); effects
    // without structured parameters refuse it.
    virtual Result SetValue(const char* /*name*/, const void* /*data*/, size_t /*bytes*/) {
        return kInvalidCall;
    }
    // ---- device reset -------------------------------------------------------------
    virtual Result OnLostDevice() = 0;
    virtual Result OnResetDevice() = 0;
};

// Makes a program's effect for a device from the file's bytes.
using EffectProgram = std::function<std::shared_ptr<Effect>(Device* device, const void* bytes, size_t size)>;

// Registers (or with an empty function removes) the program of an effect file name.
void RegisterEffectProgram(const std::string& file_name, EffectProgram program);

// The effect of the file `file_name` (its name without folders), made from its bytes.
// Without a program for that name: kInvalidData, `errors` says why, `out` stays null.
Result CreateEffect(Device* device, const char* file_name, const void* bytes, size_t size, uint32_t flags,
                    std::shared_ptr<Effect>* out, std::string* errors);

}  // namespace platform::d3d
