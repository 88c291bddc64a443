// The common scheme of the widgets: drawable building blocks of panels (boxes,
// gauges, gradations, frames, balloons, pictures, texts).
//
// Every widget is a `draw::node_t` owned by shared pointers and placed in a group.
// Its properties live in readable mix-ins; the writable mix-ins (templates on the
// widget class) give the setters, which compare before storing and bump one of the
// three change counters of the shared `base_t`. A widget records, per counter it
// depends on, the value it last built for and rebuilds its geometry in the prepare
// pass only when a counter moved; the draw pass only transforms and draws.
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

namespace quenlow::widget {

using change_counter = uint32_t;

// One shared instance per widget object, whatever number of mix-ins it has.
class base_t {
public:
    virtual ~base_t() = default;

    change_counter layout_counter = 0;   // position, scale, rectangle
    change_counter content_counter = 0;  // alignment, rounding, value, range, text
    change_counter color_counter = 0;    // colour and alpha
};

// What a widget last built for; starts one behind so that the first prepare builds.
struct built_t {
    change_counter value;
    explicit built_t(change_counter counter) : value(counter - 1) {}
    // True (and records the counter) when the counter moved since the last build.
    bool moved(change_counter counter) {
        if (counter == value) return false;
        value = counter;
        return true;
    }
    void reset() { value -= 1; }
};

// The edge a gauge fills toward (or a gradation's second colour lies on).
enum directional_t : int32_t { dir_up = 0, dir_right = 1, dir_down = 2, dir_left = 3 };

struct rect_t {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const rect_t&) const = default;
};

// ---- readable mix-ins ------------------------------------------------------------------------

class readable_position_t : public virtual base_t {
public:
    platform::d3d::Vector2 position{0, 0};
};
class readable_scale_t : public virtual base_t {
public:
    platform::d3d::Vector2 scale{1, 1};
};
class readable_rect_t : public virtual base_t {
public:
    rect_t rect;
};
class readable_align_t : public virtual base_t {
public:
    int32_t horizontal = -1, vertical = -1;
};
class readable_round_t : public virtual base_t {
public:
    bool round = true;
};
class readable_value_t : public virtual base_t {
public:
    double value = 0;
};
class readable_range_t : public virtual base_t {
public:
    double minimum = 0, maximum = 1;
};
class readable_alpha_t : public virtual base_t {
public:
    double alpha = 1.0;
};
class readable_color_t : public readable_alpha_t {
public:
    uint32_t color = 0xFFFFFFFFu;
};
class readable_dir_t : public virtual base_t {
public:
    directional_t direction = dir_up;
};

// ---- writable mix-ins: each setter stores only a changed value (exact comparison) ----------------

template <class W>
class writable_position_t : public readable_position_t {
public:
    W* set_position(float x, float y) {
        if (position.x != x || position.y != y) {
            position = {x, y};
            ++layout_counter;
        }
        return static_cast<W*>(this);
    }
};
template <class W>
class writable_scale_t : public readable_scale_t {
public:
    W* set_scale(float x, float y) {
        if (scale.x != x || scale.y != y) {
            scale = {x, y};
            ++layout_counter;
        }
        return static_cast<W*>(this);
    }
};
template <class W>
class writable_rect_t : public readable_rect_t {
public:
    W* set_rect(const rect_t& r) {
        if (!(rect == r)) {
            rect = r;
            ++layout_counter;
        }
        return static_cast<W*>(this);
    }
};
template <class W>
class writable_align_t : public readable_align_t {
public:
    W* set_align(int32_t h, int32_t v) {
        if (horizontal != h || vertical != v) {
            horizontal = h;
            vertical = v;
            ++content_counter;
        }
        return static_cast<W*>(this);
    }
};
template <class W>
class writable_round_t : public readable_round_t {
public:
    W* set_round(bool r) {
        if (round != r) {
            round = r;
            ++content_counter;
        }
        return static_cast<W*>(this);
    }
};
template <class W>
class writable_value_t : public readable_value_t {
public:
    W* set_value(double v) {
        if (value != v) {
            value = v;
            ++content_counter;
        }
        return static_cast<W*>(this);
    }
};
template <class W>
class writable_range_t : public readable_range_t {
public:
    W* set_range(double lo, double hi) {
        if (minimum != lo || maximum != hi) {
            minimum = lo;
            maximum = hi;
            ++content_counter;
        }
        return static_cast<W*>(this);
    }
};
template <class W>
class writable_alpha_t : public readable_alpha_t {
public:
    W* set_alpha(double a) {
        if (alpha != a) {
            alpha = a;
            ++color_counter;
        }
        return static_cast<W*>(this);
    }
};
template <class W>
class writable_color_t : public readable_color_t {
public:
    W* set_color(uint32_t c) {
        if (color != c) {
            color = c;
            ++color_counter;
        }
        return static_cast<W*>(this);
    }
    W* set_alpha(double a) {
        if (alpha != a) {
            alpha = a;
            ++color_counter;
        }
        return static_cast<W*>(this);
    }
};

// The gauge ratio (value − minimum) / (maximum − minimum); 1 when the range is empty.
inline double gauge_ratio(double value, double minimum, double maximum) {
    return maximum == minimum ? 1.0 : (value - minimum) / (maximum - minimum);
}

}  // namespace quenlow::widget
