// The game rules' test bench: record images built field by field, configuration
// documents with values at chosen ids, the battle texts served from a map, and the
// persistent data reset around each test.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "data/bt_text_hooks.h"
#include "data/game_data.h"
#include "data/passives.h"
#include "olib/tagged_writer.h"
#include "tests/data/data_fixture.h"
#include "tests/data/item_list_copy.h"

namespace quenlow::data_testing {

// A record image of `size` bytes written field by field.
class RecordBytes {
public:
    explicit RecordBytes(size_t size) : bytes_(size, '\0') {}
    template <class T>
    RecordBytes& put(size_t offset, T value) {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
        return *this;
    }
    RecordBytes& i32(size_t offset, int32_t v) { return put(offset, v); }
    RecordBytes& u32(size_t offset, uint32_t v) { return put(offset, v); }
    RecordBytes& i16(size_t offset, int16_t v) { return put(offset, v); }
    RecordBytes& u16(size_t offset, uint16_t v) { return put(offset, v); }
    RecordBytes& u8(size_t offset, uint8_t v) { return put(offset, v); }
    RecordBytes& f32(size_t offset, float v) { return put(offset, v); }
    RecordBytes& f64(size_t offset, double v) { return put(offset, v); }
    RecordBytes& text(size_t offset, const std::string& s) {
        std::memcpy(bytes_.data() + offset, s.data(), s.size());
        return *this;
    }
    operator std::string() const { return bytes_; }

private:
    std::string bytes_;
};

// A btUnit item record.
struct ItemSpec {
    int32_t id = 0;
    int32_t kind = 6;
    uint32_t flags = 0;                  // byte 68
    int32_t stack_limit = 1;             // byte 24 (weapon type bits for kind 7)
    int32_t item_class = 0;              // byte 8
    float base_value = 0.0f;             // byte 44
    int32_t price = 0;                   // byte 20 (21-bit field)
    uint32_t descriptors = 0;            // byte 40
    float descriptor[4] = {0, 0, 0, 0};  // bytes 48 to 60
    int32_t use_type = 0;                // byte 32
    int32_t consumable = 0;              // byte 36
    int32_t stack_init = 0;              // byte 28
};
inline std::string ItemRecord(const ItemSpec& s) {
    RecordBytes r(76);
    r.i32(0, s.id).i32(8, s.item_class).i32(12, s.kind).i32(20, s.price).i32(24, s.stack_limit);
    r.i32(28, s.stack_init)
        .i32(32, s.use_type)
        .i32(36, s.consumable)
        .u32(40, s.descriptors)
        .f32(44, s.base_value);
    for (int i = 0; i < 4; ++i) r.f32(48 + 4 * static_cast<size_t>(i), s.descriptor[i]);
    r.u32(68, s.flags);
    return r;
}

// A btUnit unit record (weapon bits, growth id, base stats).
inline std::string UnitRecord(int32_t id, int32_t weapon_bits = 0, int32_t growth_id = 0,
                              std::array<float, 4> base = {0, 0, 0, 0}, uint8_t byte72 = 0) {
    RecordBytes r(76);
    r.i32(0, id).i32(12, 1).i32(20, weapon_bits).i32(40, growth_id);
    for (int i = 0; i < 4; ++i) r.f32(44 + 4 * static_cast<size_t>(i), base[static_cast<size_t>(i)]);
    r.u8(72, byte72);
    return r;
}

// A btPassive record.
struct PassiveSpec {
    int32_t id = 0;
    int32_t second = 0;
    int32_t skill = 0;
    int32_t kind = 0;
    std::array<int32_t, 3> parameter{};
    float value = 0.0f;
    float rate = 0.0f;
    uint8_t flags = 0;
};
inline std::string PassiveRecord(const PassiveSpec& s) {
    RecordBytes r(48);
    r.i32(0, s.id).i32(4, s.second).i32(8, s.skill).i32(12, s.kind);
    r.i32(16, s.parameter[0]).i32(20, s.parameter[1]).i32(24, s.parameter[2]);
    r.f32(32, s.value).f32(36, s.rate).u8(44, s.flags);
    return r;
}

// A configuration value: an integer, a real written as a real, or absent (null).
using ConfigValue = std::variant<std::monostate, int32_t, double>;

// A configuration document: markers where they belong, the given values, null
// elsewhere.
inline std::vector<uint8_t> ConfigDoc(const std::map<uint32_t, ConfigValue>& values, uint32_t count = 220) {
    tagged_writer_t root = tagged_writer_t::open_root_array();
    for (uint32_t id = 0; id < count; ++id) {
        auto it = values.find(id);
        if (it != values.end() && !std::holds_alternative<std::monostate>(it->second)) {
            if (const auto* i = std::get_if<int32_t>(&it->second))
                root.put_int32(*i);
            else
                root.put_double(std::get<double>(it->second));
        } else if (std::find(std::begin(config_marker_ids), std::end(config_marker_ids), id) !=
                   std::end(config_marker_ids)) {
            root.put_uint32(kConfigMarker);
        } else {
            root.put_null();
        }
    }
    return root.close_scope();
}

class RulesTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        bt_text_hooks::get_text = [this](int32_t group, int32_t id) { return Text(group, id, -1); };
        bt_text_hooks::get_text_variant = [this](int32_t group, int32_t id, int32_t variant) {
            return Text(group, id, variant);
        };
        data::game_data_reset();
    }
    void TearDown() override {
        data::game_data_reset();
        bt_text_hooks::get_text = nullptr;
        bt_text_hooks::get_text_variant = nullptr;
        data::passive_hooks::status_passives = nullptr;
        data::passive_hooks::reset_status_derived = nullptr;
        data::passive_hooks::valet_counter = nullptr;
        data::item_hooks::battle_running = nullptr;
        data::item_hooks::identification_state = nullptr;
        data::item_hooks::mark_identified = nullptr;
        DataTest::TearDown();
    }
    counted_string_t Text(int32_t group, int32_t id, int32_t variant) const {
        auto it = texts.find({group, id, variant});
        return it == texts.end() ? counted_string_t{} : counted_string_t::from_std_string(it->second);
    }
    // Writes a record file; every table loads again on its next use.
    void WriteTable(const std::string& name, uint32_t record_size, const std::vector<std::string>& records) {
        WriteData(name, Fld1(record_size, records));
        reset_record_tables();
    }
    // Writes the configuration and drops the loaded one (the game-data reset loaded
    // the defaults).
    void WriteConfig(const std::map<uint32_t, ConfigValue>& values) {
        WriteData("btConfig", ConfigDoc(values));
        btConfig.reset();
    }

    std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> texts;
};

}  // namespace quenlow::data_testing
