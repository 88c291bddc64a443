// One emission pass of 500 orders over 64 units on the recording facade: chained
// orders follow their units' last commands, waiting ones build their barriers, death
// orders run their sequences. The time per iteration is the time per pass (the
// commands are not run).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "battle/act/emission.h"
#include "battle/base/turn_records.h"
#include "tests/battle/act_fixture.h"

namespace {

namespace act = quenlow::battle::act;

act::order_list_t MakeOrders() {
    act::order_list_t orders;
    for (int32_t i = 0; i < 500; ++i) {
        const int32_t unit = 1 + i % 64;
        std::shared_ptr<act::toppable_t> order;
        if (i % 5 == 4) {
            auto like = std::make_shared<act::dead_to_hide_like_t>();
            like->target = unit;
            like->dead_flag = false;
            like->delay = 0.1;
            order = like;
        } else {
            auto anime = std::make_shared<act::dead_anime_t>();
            anime->target = unit;
            anime->delay = i % 3 == 0 ? 0.2 : 0.0;
            order = anime;
        }
        order->subject = unit;
        if (i % 7 == 0) order->targets = {1 + (i + 5) % 64, 1 + (i + 9) % 64};
        order->follows_last = i % 2;
        order->waits_for_units = i % 3 != 1;
        order->barrier_scope = i % 4 == 0 ? 2 : 0;
        orders.push_back(order);
    }
    return orders;
}

void BM_EmitPassOf500OrdersOver64Units(benchmark::State& state) {
    act::install_act_emitters();
    for (auto _ : state) {
        state.PauseTiming();
        auto facade = std::make_unique<quenlow::battle_testing::FakeFacade>();
        // A running command for every unit, so that barriers have chains to join.
        for (int32_t unit = 1; unit <= 64; ++unit)
            (unit % 2 ? facade->main : facade->sub)->push(facade->wait("", 1.0, {unit}));
        const act::order_list_t orders = MakeOrders();
        state.ResumeTiming();
        act::emit_orders(*facade, orders);
        state.PauseTiming();
        facade.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EmitPassOf500OrdersOver64Units)->Unit(benchmark::kMicrosecond);

}  // namespace
