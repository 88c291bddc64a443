#include "effects/classes/class_conventions.h"

namespace effect_classes {

float USorted(float a, float b) {
    if (a == b) return a;
    return a < b ? U(a, b) : U(b, a);
}

}  // namespace effect_classes
