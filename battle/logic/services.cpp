/*
 * Calls go to the installed function of the shared services table and otherwise fall back: the run
 * engine to the dungeon section, the battle generator to a per-thread one, the message to null.
 */
#include "battle/logic/services.h"

#include "data/formulas.h"

namespace quenlow::battle::logic {

Xorshift::xorshift_t<32>& logic_engine(run_engine which) {
    if (logic_services().engine) return logic_services().engine(which);
    return data::get_dungeon_section().engine(which);
}

Xorshift::xorshift_t<64>& battle_generator() {
    if (const auto& get = logic_services().battle_generator) return get();
    // Seeded once per thread; later calls on that thread continue its sequence instead of
    // restarting it.
    thread_local Xorshift::xorshift_t<64> fallback{88172645463325252ull};
    return fallback;
}

double logic_uniform(run_engine which) {
    return Xorshift::canonical_double(logic_engine(which));
}

std::unique_ptr<bt_message_t> plain_text(int32_t id, int32_t line) {
    if (!logic_services().plain_text) return nullptr;
    return logic_services().plain_text(id, line);
}

}  // namespace quenlow::battle::logic

namespace quenlow::battle::logic {

std::string narrow_text(const bt_message_t& message) {
    const counted_string_t text = message.to_narrow();
    return text.c_str() != nullptr ? std::string(text.c_str()) : std::string();
}

}  // namespace quenlow::battle::logic
