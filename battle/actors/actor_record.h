// Reading the "btActor" records: how each kind of figure is drawn.
//
// Records are 96-byte images; texts are read within their field lengths, so a name
// without its terminator never runs into the next field.
#pragma once

#include <cstdint>
#include <string>

#include "data/record_types.h"

namespace quenlow::Interface {

enum actor_flag : uint8_t {
    kAuraOne = 0x01,
    kRunOnce = 0x02,
    kFloating = 0x04,
    kFixedOrientation = 0x08,
    kNoGauge = 0x10,
    kAuraThree = 0x20,
    kAuraFour = 0x40,
};

struct actor_record_t {
    const actorinf_t* record = nullptr;

    int32_t id() const { return record->read_i32(0); }
    int32_t kind() const { return record->read_i32(4); }
    int32_t number() const { return record->read_i32(8); }
    std::string name() const { return text(12, 24); }
    std::string passive_name() const { return text(36, 12); }
    float model_a() const { return record->read_f32(48); }
    float model_b() const { return record->read_f32(52); }
    float base_size() const { return record->read_f32(56); }
    float shadow_size() const { return record->read_f32(60); }
    float height_offset() const { return record->read_f32(64); }
    float depth_offset() const { return record->read_f32(68); }
    float camera_pull() const { return record->read_f32(72); }
    float width_factor() const { return record->read_f32(76); }
    float height_factor() const { return record->read_f32(80); }
    // Where a screen outside the battle shows the figure, in units of its scale.
    float figure_offset_x() const { return record->read_f32(84); }
    float figure_offset_y() const { return record->read_f32(88); }
    uint8_t flags() const { return record->raw[92]; }
    bool has(actor_flag f) const { return (flags() & f) != 0; }

private:
    std::string text(std::size_t offset, std::size_t length) const {
        const char* p = reinterpret_cast<const char*>(record->raw + offset);
        std::size_t n = 0;
        while (n < length && p[n] != '\0') ++n;
        return std::string(p, n);
    }
};

// The record of a race id, null when the table has none.
const actorinf_t* find_actorinf(int32_t id);

}  // namespace quenlow::Interface
