// The bench of the actors and the presentation commands: a bare scene core stepped by
// hand (sub-steps with dt, running and foremost flags), a real facade over it, and
// btActor records written as bytes. Figures are the plain recording figure; the core's
// 3D layer is never drawn, so its scene projection is what a test sets.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/actors/actor.h"
#include "battle/actors/facade.h"
#include "battle/actors/implement.h"
#include "battle/stratum/grid.h"
#include "engine/core.h"
#include "engine/has_3d.h"
#include "engine/script/has_adv.h"
#include "tests/battle/figure_probe.h"
#include "tests/data/data_fixture.h"

namespace quenlow::battle_testing {

inline constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

struct ActorRecordSpec {
    int32_t id = 1;
    char kind = 'm';
    int32_t number = 1;
    std::string name;
    std::string passive;
    float model_a = 0, base_size = 1, shadow = 0, height_offset = 0, depth = 0, pull = 0;
    float width_factor = kNaNf, height_factor = kNaNf;
    uint8_t flags = 0;
};

// A record spec changed by `f` from the defaults.
template <class F>
ActorRecordSpec With(F f) {
    ActorRecordSpec s;
    f(s);
    return s;
}

inline std::string ActorRecord(const ActorRecordSpec& s) {
    std::string b(96, '\0');
    auto put = [&b](size_t at, const void* p, size_t n) { std::memcpy(b.data() + at, p, n); };
    const int32_t kind = s.kind;
    put(0, &s.id, 4);
    put(4, &kind, 4);
    put(8, &s.number, 4);
    put(12, s.name.data(), std::min<size_t>(s.name.size(), 24));
    put(36, s.passive.data(), std::min<size_t>(s.passive.size(), 12));
    const float floats[] = {s.model_a, 0,      s.base_size,    s.shadow,       s.height_offset,
                            s.depth,   s.pull, s.width_factor, s.height_factor};
    put(48, floats, sizeof floats);
    b[92] = static_cast<char>(s.flags);
    return b;
}

class ActorsTest : public data_testing::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        saved_w_ = stratum::grid_width;
        saved_h_ = stratum::grid_height;
        stratum::grid_width = stratum::grid_height = 10;
        stratum::grid_cell_count = 100;
        layer3d = std::make_unique<core::has_3d_t>();
        core = make_pre_shared<core::core_t>(layer3d.get());
        adv = std::make_unique<core::has_adv_t>();
        facade = Interface::make_facade(core.get(), adv.get());
    }
    void TearDown() override {
        facade.reset();
        adv.reset();
        core.reset();
        layer3d.reset();
        stratum::grid_width = saved_w_;
        stratum::grid_height = saved_h_;
        stratum::grid_cell_count = static_cast<uint32_t>(saved_w_ * saved_h_);
        DataTest::TearDown();
    }
    // Must run before any actor is made: the records are read on first use.
    void Records(const std::vector<ActorRecordSpec>& specs) {
        std::vector<std::string> records;
        for (const auto& s : specs) records.push_back(ActorRecord(s));
        WriteData("btActor", data_testing::Fld1(96, records));
    }
    std::shared_ptr<Interface::actor_t> Add(int32_t unit, int32_t race = 1, stratum::cell_t cell = {2, 3},
                                            int32_t direction = 0, int32_t cells = 1) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = race;
        init.cell = cell;
        init.direction = direction;
        init.cells = cells;
        return facade->implement->add_actor(&init);
    }
    // One sub-step of the core's per-frame pass.
    void Step(double dt, bool running = true, bool top = true) {
        inputter::state_t s;
        s.raw_step = dt;
        s.step = running ? dt : 0.0;
        s.running = running;
        s.is_top = top;
        core->advancers.for_each(s);
    }
    void Run(double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds - 1e-9; t += dt) Step(dt);
    }
    Interface::node_ptr Main(Interface::node_ptr n) {
        return facade->get_main_container()->push(std::move(n));
    }
    Interface::node_ptr Sub(Interface::node_ptr n) { return facade->get_sub_container()->push(std::move(n)); }
    // A callback that records its text when it runs.
    Interface::node_ptr Note(std::vector<std::string>& out, std::string text) {
        return Interface::make_command<Interface::callback_t>(facade->owner,
                                                              [&out, text] { out.push_back(text); });
    }

    std::unique_ptr<core::has_3d_t> layer3d;  // never drawn: tests set its projection
    std::shared_ptr<core::core_t> core;
    std::unique_ptr<core::has_adv_t> adv;
    std::unique_ptr<Interface::facade_t> facade;

private:
    int32_t saved_w_ = 0, saved_h_ = 0;
};

}  // namespace quenlow::battle_testing
