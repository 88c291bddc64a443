// What a plain figure shows of its live requests: the combined colour of its colour
// modifiers, the flag of its newest inversion token and its newest passive animation.
// The game's figures hand these requests to their puppets, which draw them; tests
// read them off the plain figure instead.
#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "battle/actors/figure.h"

namespace quenlow::Interface {

struct figure_probe_t {
    static std::array<float, 4> colour(const figure_t& figure) {
        std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
        for (const auto& m : figure.colour_modifiers()) {
            for (int i = 0; i < 3; ++i) c[i] = std::min(c[i], (*m)[i]);
            c[3] *= (*m)[3];
        }
        return c;
    }
    static bool inverted(const figure_t& figure) {
        for (auto it = figure.invert_tokens_.rbegin(); it != figure.invert_tokens_.rend(); ++it)
            if (auto t = it->lock()) return *t;
        return false;
    }
    static std::string current_passive(const figure_t& figure) {
        for (auto it = figure.passives_.rbegin(); it != figure.passives_.rend(); ++it)
            if (auto p = it->lock()) return p->name;
        return {};
    }
};

}  // namespace quenlow::Interface

namespace quenlow::battle_testing {

inline std::array<float, 4> FigureColour(const Interface::figure_t& f) {
    return Interface::figure_probe_t::colour(f);
}
inline bool FigureInverted(const Interface::figure_t& f) {
    return Interface::figure_probe_t::inverted(f);
}
inline std::string FigurePassive(const Interface::figure_t& f) {
    return Interface::figure_probe_t::current_passive(f);
}

}  // namespace quenlow::battle_testing
