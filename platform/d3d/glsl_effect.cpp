/*
 * Runs GLSL programs behind the Effect interface. The Set calls only store parameters by name; the
 * stored values reach OpenGL in Upload, which BeginPass calls once its program is in use and
 * CommitChanges calls again while the pass is open. Programs are linked by ProgramOf when a pass
 * first needs them and then kept per technique entry. The DeviceCore shared with the device
 * carries `alive`, which BeginPass and the destructor check before touching OpenGL, and
 * `program_in_use`, which follows the open pass.
 */
#include "platform/d3d/glsl_effect.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/d3d/device.h"
#include "platform/d3d/gl_core.h"
#include "platform/d3d/resources.h"

namespace platform::d3d {

namespace {

// Returns 0 on failure, with the shader object already deleted, so the caller only has to clean up
// what succeeded. The compiler's log is appended to `errors`, not assigned, so text from earlier
// steps stays.
GLuint Compile(GLenum kind, const std::string& source, std::string* errors) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // A driver may report a log length of 0; the buffer still gets one byte.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        if (errors) *errors += log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const GlslTechnique& technique, std::string* errors) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, technique.vertex, errors);
    // The fragment shader is compiled only after the vertex shader succeeded, so a failure there
    // reports the vertex log alone.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, technique.fragment, errors) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: OpenGL frees it when the program goes, so the
    // program handle is the one thing left to own, whether the link succeeds or not.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        if (errors) *errors += log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// One instance serves one device and holds its own copy of the program description. At most one
// pass is open at a time.
class GlslEffect : public Effect {
public:
    GlslEffect(Device* device, GlslProgram program)
        : device_(device), core_(device->core()), program_(std::move(program)) {
        // Both lists run parallel to `program_.techniques` and share its indices. They are sized
        // from the member because the parameter has been moved from.
        programs_.assign(program_.techniques.size(), 0);
        failed_.assign(program_.techniques.size(), false);
    }
    ~GlslEffect() override {
        // With the core no longer alive there is no OpenGL call to make, and the program names are
        // simply dropped.
        if (!core_->alive) return;
        // An effect destroyed inside a pass first takes its program out of use; otherwise OpenGL
        // would put off the deletion and `program_in_use` would stay set for the device.
        if (in_pass_) {
            glUseProgram(0);
            core_->program_in_use = false;
        }
        for (GLuint p : programs_)
            if (p) glDeleteProgram(p);
    }

    // Selects the first entry of that name; BeginPass finds the other passes by comparing names.
    // An unknown or null name leaves the earlier choice in place.
    Result SetTechnique(const char* name) override {
        for (size_t i = 0; i < program_.techniques.size(); ++i)
            if (name && program_.techniques[i].name == name) {
                technique_ = static_cast<int>(i);
                return kOk;
            }
        return kInvalidCall;
    }

    Result Begin(uint32_t* passes, uint32_t /*flags*/) override {
        if (technique_ < 0) return kInvalidCall;
        if (passes) {
            *passes = 0;
            // With entries A, B (pass 0) and B (pass 1), choosing B gives `technique_` 1 and a
            // count of 2.
            for (const GlslTechnique& t : program_.techniques)
                if (t.name == program_.techniques[technique_].name) ++*passes;
        }
        return kOk;
    }

    Result BeginPass(uint32_t pass) override {
        if (technique_ < 0 || !core_->alive) return kInvalidCall;
        // The entries of one name are the technique's passes.
        int entry = -1;
        // The search runs to the end, so if two entries share both name and pass number, the last
        // one is used.
        for (size_t i = 0; i < program_.techniques.size(); ++i)
            if (program_.techniques[i].name == program_.techniques[technique_].name &&
                program_.techniques[i].pass == pass)
                entry = static_cast<int>(i);
        if (entry < 0) return kInvalidCall;
        // A pass left open is closed first, so its textures are unbound. This happens before the
        // link, so if ProgramOf then fails, no pass is open.
        if (in_pass_) EndPass();
        const GLuint program = ProgramOf(entry);
        if (!program) return kInvalidCall;
        glUseProgram(program);
        core_->program_in_use = true;
        in_pass_ = true;
        current_ = program;
        // Must follow glUseProgram, since the glUniform calls write to the program in use.
        // Uniforms belong to each program, so every pass needs the whole set again.
        Upload();
        return kOk;
    }

    Result CommitChanges() override {
        if (in_pass_) Upload();
        return kOk;
    }

    Result EndPass() override {
        if (!in_pass_) return kInvalidCall;
        // The fixed-function units see only their own textures again.
        const int first = core_->max_units;
        // With `max_units` 8 and two samplers this clears units 8 and 9, the ones Upload filled.
        // Both targets are unbound because the unit may have held a 2D or a cube texture.
        for (size_t i = 0; i < program_.samplers.size(); ++i) {
            glActiveTexture(GL_TEXTURE0 + first + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(0);
        core_->program_in_use = false;
        in_pass_ = false;
        current_ = 0;
        return kOk;
    }

    Result End() override {
        if (in_pass_) EndPass();
        return kOk;
    }

    Result SetFloat(const char* name, float value) override { return Store(name, &value, 1, false); }
    Result SetVector(const char* name, const Vector4& value) override {
        const float v[4] = {value.x, value.y, value.z, value.w};
        return Store(name, v, 4, false);
    }
    Result SetMatrix(const char* name, const Matrix& value) override {
        return Store(name, &value.m[0][0], 16, true);
    }
    // Any name is accepted, known to the program or not. A null texture is stored too, and Upload
    // then binds the core's `white` in its place.
    Result SetTexture(const char* name, std::shared_ptr<BaseTexture> texture) override {
        if (!name) return kInvalidCall;
        textures_[name] = std::move(texture);
        return kOk;
    }
    Result SetValue(const char* name, const void* data, size_t bytes) override {
        if (!name || !data) return kInvalidCall;
        for (const GlslBlock& block : program_.blocks)
            if (block.name == name) {
                // With 4 elements of 32 bytes, 127 bytes are refused; 128 are taken and anything
                // beyond them is ignored. Upload relies on the stored record having the full size
                // and does not check it again.
                if (bytes < size_t{block.count} * block.stride) return kInvalidCall;
                const auto* p = static_cast<const uint8_t*>(data);
                blocks_[name].assign(p, p + size_t{block.count} * block.stride);
                return kOk;
            }
        return kInvalidCall;
    }

    // Textures in video memory go with the device (which refuses a reset while they are
    // held): the user sets them again before its next pass.
    Result OnLostDevice() override {
        // Null entries and textures of other pools stay set.
        std::erase_if(textures_, [](const auto& t) { return t.second && t.second->pool() == Pool::Default; });
        return kOk;
    }
    Result OnResetDevice() override { return kOk; }

private:
    struct value_t {
        float v[16];
        int count;
        bool matrix;
    };

    // `count` must not exceed 16, the size of `value_t::v`; the setters pass 1, 4 or 16. A later
    // call with the same name replaces the value and its kind.
    Result Store(const char* name, const float* v, int count, bool matrix) {
        if (!name) return kInvalidCall;
        value_t& out = values_[name];
        std::memcpy(out.v, v, sizeof(float) * static_cast<size_t>(count));
        out.count = count;
        out.matrix = matrix;
        return kOk;
    }

    // Links an entry at its first use. A failure is remembered in `failed_`, so a broken program
    // is not compiled again at every BeginPass.
    GLuint ProgramOf(int technique) {
        if (!programs_[technique] && !failed_[technique]) {
            std::string errors;
            programs_[technique] = Link(program_.techniques[technique], &errors);
            failed_[technique] = programs_[technique] == 0;
        }
        return programs_[technique];
    }

    void Upload() {
        const GLuint program = current_;
        for (const auto& [name, value] : values_) {
            const GLint at = glGetUniformLocation(program, name.c_str());
            // OpenGL gives -1 for a name the program lacks or the compiler removed as unused; such
            // a value stays stored for other passes.
            if (at < 0) continue;
            if (value.matrix)
                glUniformMatrix4fv(at, 1, GL_FALSE, value.v);
            else if (value.count == 4)
                glUniform4fv(at, 1, value.v);
            else
                glUniform1f(at, value.v[0]);
        }
        for (const GlslBlock& block : program_.blocks) {
            const auto found = blocks_.find(block.name);
            // A block that was never given a value is left out, and the program's uniforms keep
            // what they had.
            if (found == blocks_.end()) continue;
            for (const GlslBlockField& field : block.fields) {
                const GLint at = glGetUniformLocation(program, (field.uniform + "[0]").c_str());
                if (at < 0 || field.floats < 1 || field.floats > 4) continue;
                // Gathers one field from all elements into a tight array. With stride 32, offset
                // 16 and 3 floats, component 1 of element 2 is read at byte 2 * 32 + 16 + 4 = 84
                // and lands in values[7]. The field must lie within the stride, or the last
                // element would read past the record.
                std::vector<float> values(size_t{block.count} * field.floats);
                for (uint32_t e = 0; e < block.count; ++e)
                    for (uint32_t c = 0; c < field.floats; ++c) {
                        const uint8_t* p =
                            found->second.data() + size_t{e} * block.stride + field.offset + c * 4;
                        float f;
                        if (field.integer) {
                            uint32_t u;
                            // Copied with memcpy because the bytes need not be aligned for a
                            // 4-byte read. The integer's value is converted, so a stored 3 arrives
                            // as 3.0.
                            std::memcpy(&u, p, 4);
                            f = static_cast<float>(u);
                        } else {
                            std::memcpy(&f, p, 4);
                        }
                        values[size_t{e} * field.floats + c] = f;
                    }
                const auto n = static_cast<GLsizei>(block.count);
                switch (field.floats) {
                    case 1:
                        glUniform1fv(at, n, values.data());
                        break;
                    case 2:
                        glUniform2fv(at, n, values.data());
                        break;
                    case 3:
                        glUniform3fv(at, n, values.data());
                        break;
                    // Only 4 gets here, as other counts were skipped above.
                    default:
                        glUniform4fv(at, n, values.data());
                        break;
                }
            }
        }
        // The stages' textures are bound by the draw itself, each at its own unit.
        for (const GlslStageSampler& stage : program_.stage_samplers) {
            const GLint at = glGetUniformLocation(program, stage.name.c_str());
            // Units from `max_units` up belong to the effect's own samplers, so a stage beyond the
            // device's units is not assigned.
            if (at >= 0 && static_cast<int>(stage.stage) < core_->max_units)
                glUniform1i(at, static_cast<GLint>(stage.stage));
        }
        const int first = core_->max_units;
        for (size_t i = 0; i < program_.samplers.size(); ++i) {
            const GlslSampler& sampler = program_.samplers[i];
            const GLint at = glGetUniformLocation(program, sampler.name.c_str());
            if (at < 0) continue;
            const int unit = first + static_cast<int>(i);
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            const auto found = textures_.find(sampler.name);
            BaseTexture* texture = found != textures_.end() ? found->second.get() : nullptr;
            if (texture && texture->gl_name()) {
                const GLenum target = texture->is_cube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
                glBindTexture(target, texture->gl_name());
                uint32_t states[ss::kCount] = {};
                // The states are read from the device at each upload, so a state changed during a
                // pass takes effect with the next CommitChanges.
                for (uint32_t s = 0; s < ss::kCount; ++s)
                    device_->GetSamplerState(sampler.sampler, s, &states[s]);
                ApplyTextureSampler(*texture, states, *core_);
            } else {
                glBindTexture(GL_TEXTURE_2D, core_->white);
            }
            glUniform1i(at, unit);
        }
        // Unit 0 is made active again, as EndPass does, so later texture calls do not hit one of
        // the effect's units.
        glActiveTexture(GL_TEXTURE0);
    }

    // Not owned: the device must outlive every pass, as Upload asks it for sampler states.
    Device* device_;
    // Shared ownership lets the destructor still read `alive` after the device object has gone.
    std::shared_ptr<DeviceCore> core_;
    GlslProgram program_;
    // 0 until the entry is first used, and still 0 if its link failed.
    std::vector<GLuint> programs_;
    std::vector<bool> failed_;
    // Index of the chosen entry, or -1 until SetTechnique succeeds; Begin and BeginPass refuse to
    // run before that.
    int technique_ = -1;
    bool in_pass_ = false;
    // Nonzero exactly while `in_pass_` is true.
    GLuint current_ = 0;
    std::map<std::string, value_t> values_;
    std::map<std::string, std::shared_ptr<BaseTexture>> textures_;
    std::map<std::string, std::vector<uint8_t>> blocks_;
};

}  // namespace

std::shared_ptr<Effect> CreateGlslEffect(Device* device, const GlslProgram& program) {
    if (!device || !device->core()) return nullptr;
    return std::make_shared<GlslEffect>(device, program);
}

void RegisterGlslProgram(const std::string& name, const GlslProgram& program) {
    // The file's bytes are ignored: the program description is used whatever the file holds. The
    // capture is by reference, so each effect copies the program as it is at creation.
    const auto make = [&program](Device* device, const void*, size_t) {
        return CreateGlslEffect(device, program);
    };
    RegisterEffectProgram(name + ".fx", make);
    RegisterEffectProgram(name + ".fxo", make);
}

// Links outside any effect and deletes the result, so nothing is cached. Without a live device it
// returns false and leaves `errors` untouched.
bool CheckGlslTechnique(Device* device, const GlslTechnique& technique, std::string* errors) {
    if (!device || !device->core() || !device->core()->alive) return false;
    const GLuint program = Link(technique, errors);
    if (program) glDeleteProgram(program);
    return program != 0;
}

}  // namespace platform::d3d
