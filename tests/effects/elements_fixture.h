// Helpers of the elemental effect tests: finding effects of a class in the list,
// counting recorded pieces by texture, and running the list frame by frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/effects/recipe_fixture.h"

namespace effects_test {

class ElementsTest : public RecipeTest {
protected:
    // The registered effects of a class, in list order.
    template <class T>
    static std::vector<T*> Live() {
        std::vector<T*> out;
        for (const EffectSlot& slot : EffectList())
            if (auto* e = dynamic_cast<T*>(slot.raw)) out.push_back(e);
        return out;
    }
    size_t Count(const std::string& texture) const {
        size_t n = 0;
        for (const auto& p : pieces_) n += p.texture == texture;
        return n;
    }
    std::vector<spawn::SpawnedPiece> With(const std::string& texture) const {
        std::vector<spawn::SpawnedPiece> out;
        for (const auto& p : pieces_)
            if (p.texture == texture) out.push_back(p);
        return out;
    }
    size_t CountSound(const std::string& name) const {
        size_t n = 0;
        for (const auto& s : Sounds()) n += s == name;
        return n;
    }
    // Frames of dt until the effect leaves the list (at most `limit`); its time then.
    static double RunOut(const CEffect& effect, double dt, int limit = 2000) {
        for (int i = 0; i < limit && effect.registered(); ++i) Frame(dt);
        return effect.time;
    }
};

}  // namespace effects_test
