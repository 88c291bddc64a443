// The 3D model as model parts see it: an animated mesh whose animation sets are
// found by name and switched with a cross-fade, placed by a matrix, faded by a frame
// alpha, and whose named frames follow its animation. The field scenes' model class
// stands behind it (an adapter installed with `model_loader`); tests install a fake.
//
// Invariant: a model is advanced only through `advance`, which marks the update in
// progress for its duration. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/d3d/math.h"

namespace quenlow::puppet {

class model_i {
public:
    // Called at the end of a cycle of the current set (the argument is unused).
    using end_callback_t = std::function<void()>;
    // Draws a mesh itself when it returns true: (flag, draw kind, value 1, value 2).
    using mesh_callback_t = std::function<bool(bool flag, int32_t kind, int32_t a, int32_t b)>;

    virtual ~model_i() = default;

    // ---- animation sets
    virtual int32_t find_animation(const char* name) const = 0;  // -1 when absent
    // Length in seconds; index -1 gives the current set's.
    virtual double animation_length(int32_t index) const = 0;
    virtual bool set_animation(int32_t index, double cross_fade) = 0;
    // The track's time, and its period while a set is active (0 otherwise).
    virtual double track_time() const = 0;
    virtual double track_period() const = 0;
    // The top four bits of the flags word: 0 loops, 1 plays once.
    virtual void set_flags(uint32_t flags) = 0;
    virtual uint32_t flags() const = 0;
    virtual void set_end_callback(end_callback_t callback) = 0;
    virtual void advance(double dt) = 0;

    // ---- placement and drawing
    virtual void set_matrix(const platform::d3d::Matrix& m) = 0;
    virtual void set_frame_alpha(int32_t alpha) = 0;
    virtual void set_draw_flag(bool on) = 0;
    virtual void set_mesh_callback(mesh_callback_t callback) = 0;

    // ---- frames
    // The combined matrix of a named frame; false when the model has no such frame.
    virtual bool has_frame(const char* name) const = 0;
    virtual platform::d3d::Matrix frame_matrix(const char* name) const = 0;
};

// Loads a model from a path (load flag from the definition's model flag); null when
// the file is missing or unreadable. Unset: model parts stay empty.
extern std::function<std::shared_ptr<model_i>(const char* path, bool load_flag)> model_loader;

}  // namespace quenlow::puppet
