// The record types of the game's 28 record tables.
//
// Each record is the packed byte image of one record of its file, with the key that
// its table sorts and searches by. The fields beyond the key belong to the parts of
// the game that read them, which add their readers here.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/fld_table.h"

namespace quenlow {

namespace Interface {
struct actorinf_t : fld_record_t<96> {
    using fld_less = fld_less_i32;
};
// A single effect: what is played on each target, how high and how strong (NaN: unset).
struct singlyinf_t : fld_record_t<32> {
    using fld_less = fld_less_i32;
    int32_t id() const { return read_i32(0); }
    int32_t effect_id() const { return read_i32(4); }
    float height() const { return read_f32(8); }
    float power() const { return read_f32(12); }
    float height_factor() const { return read_f32(16); }
    float power_factor() const { return read_f32(20); }
    float depth_offset() const { return read_f32(24); }
    uint8_t flags() const { return raw[28]; }
};
// An effect order: the effect, its start and end geometry, parameters and timings.
struct effectinf_t : fld_record_t<92> {
    using fld_less = fld_less_i32;
    int32_t id() const { return read_i32(0); }
    int32_t effect_id() const { return read_i32(4); }
    uint32_t flags() const { return read_u32(8); }
    float power() const { return read_f32(12); }
    float depth_offset() const { return read_f32(16); }
    float start_angle() const { return read_f32(20); }
    float start_radius() const { return read_f32(24); }
    float start_height() const { return read_f32(28); }
    float end_angle() const { return read_f32(36); }
    float end_radius() const { return read_f32(40); }
    float end_height() const { return read_f32(44); }
    float value1() const { return read_f32(52); }
    float value2() const { return read_f32(56); }
    double timing(int i) const { return read_f64(60 + 8 * static_cast<size_t>(i)); }
};
}  // namespace Interface

namespace info {

// Writes each record's position in the file into its file-order field at byte
// `Offset`, before the table is sorted.
template <size_t Offset>
struct recorde_order_at_t {
    template <class R>
    void operator()(R* first, R* last) const {
        int32_t position = 0;
        for (R* r = first; r != last; ++r) r->write_i32(Offset, position++);
    }
};

struct unitinf_t : fld_record_t<76> {
    using fld_less = fld_less_i32;
    using recorde_order_t = recorde_order_at_t<64>;
    int32_t game_id() const { return read_i32(0); }
    int32_t item_class() const { return read_i32(8); }
    int32_t kind() const { return read_i32(12); }
    // A unit's allowed weapon bits; for items the low 21 bits are the signed price.
    int32_t weapon_bits() const { return read_i32(20); }
    int32_t price() const {
        const auto bits = static_cast<uint32_t>(read_i32(20)) & 0x1FFFFFu;
        return static_cast<int32_t>(bits ^ 0x100000u) - 0x100000;
    }
    // The stack limit as stored; weapons (kind 7) keep their weapon type bits here.
    int32_t stack_limit_field() const { return read_i32(24); }
    // The use type of an item; non-zero marks a consumable.
    int32_t use_type() const { return read_i32(32); }
    int32_t consumable_value() const { return read_i32(36); }
    // Items: four 4-bit stat descriptors. Units: the growth id.
    uint32_t stat_descriptors() const { return read_u32(40); }
    int32_t growth_id() const { return read_i32(40); }
    // Items: the base value. Units: base stat 0 (base_stat(i) is at 44 + 4i).
    float base_value() const { return read_f32(44); }
    float base_stat(int i) const { return read_f32(44 + 4 * static_cast<size_t>(i)); }
    float descriptor_value(int i) const { return read_f32(48 + 4 * static_cast<size_t>(i)); }
    int32_t file_order() const { return read_i32(64); }
    uint32_t unit_flags() const { return read_u32(68); }
    uint8_t byte72() const { return raw[72]; }
};
struct growinf_t : fld_record_t<72> {
    using fld_less = fld_less_i32;
    int32_t id() const { return read_i32(0); }
    double rate(int i) const { return read_f64(8 + 8 * static_cast<size_t>(i)); }
    double step(int i) const { return read_f64(40 + 8 * static_cast<size_t>(i)); }
};
// Not sorted: record n belongs to level n.
struct levelinf_t : fld_record_t<12> {
    using fld_less = fld_detail::no_operate;
    // The experience needed to reach the record's level.
    int32_t threshold() const { return read_i32(8); }
};
struct skillinf_t : fld_record_t<88> {
    using fld_less = fld_less_i32;
    using recorde_order_t = recorde_order_at_t<24>;
    int32_t skill_id() const { return read_i32(0); }
    int16_t skill_value() const { return read_i16(6); }
    int32_t file_order() const { return read_i32(24); }
    int32_t word28() const { return read_i32(28); }
    uint8_t flag_byte80() const { return raw[80]; }
};
// One of the ten skill entries of a btMaster record.
struct master_entry_t : fld_record_t<12> {
    int32_t skill_id() const { return read_i32(0); }
    int16_t first_level() const { return read_i16(4); }
    int16_t end_level() const { return read_i16(6); }
};
struct masterinf_t : fld_record_t<128> {
    using fld_less = fld_less_i32;
    static constexpr int kEntryCount = 10;
    int32_t unit_id() const { return read_i32(0); }
    const master_entry_t& entry(int i) const {
        return *reinterpret_cast<const master_entry_t*>(raw + 8 + 12 * static_cast<size_t>(i));
    }
};
struct shopinf_t : fld_record_t<20> {
    using fld_less = fld_less_i32;
};
struct exchangeinf_t : fld_record_t<20> {
    using fld_less = fld_less_i32;
};
struct floorinf_t : fld_record_t<168> {
    using fld_less = fld_less_i32;
    static constexpr size_t kFieldNameOffset = 20;
    static constexpr size_t kFieldNameSize = 16;
    int32_t floor_id() const { return read_i32(0); }
    int32_t second_word() const { return read_i32(4); }
    int32_t dungeon_id() const { return read_i32(8); }
    // Byte 2 the floor kind, the low 16 bits the floor number, the top byte flags.
    uint32_t kind_word() const { return read_u32(12); }
    // The map argument; the same bytes as two 16-bit cell coordinates x and z.
    int32_t map_argument() const { return read_i32(16); }
    int16_t cell_x() const { return read_i16(16); }
    int16_t cell_z() const { return read_i16(18); }
    // The name of the floor's field (up to a NUL within its 16 bytes).
    std::string_view field_name() const {
        const char* text = reinterpret_cast<const char*>(raw + kFieldNameOffset);
        size_t n = 0;
        while (n < kFieldNameSize && text[n] != '\0') ++n;
        return {text, n};
    }
};
struct passiveinf_t : fld_record_t<48> {
    using fld_less = fld_less_i32;
    int32_t passive_id() const { return read_i32(0); }
    int32_t second_id() const { return read_i32(4); }
    // A skill the record depends on (0: none).
    int32_t skill_condition() const { return read_i32(8); }
    int32_t effect_kind() const { return read_i32(12); }
    int32_t parameter(int i) const { return read_i32(16 + 4 * static_cast<size_t>(i)); }
    float value() const { return read_f32(32); }
    float rate() const { return read_f32(36); }
    // Bit 1: an equipped item's effect reaches other units; bit 2: the skill
    // condition is inverted.
    uint8_t flag_byte() const { return raw[44]; }
};
struct conditioninf_t : fld_record_t<54> {
    using fld_less = fld_less_i32;
    int32_t condition_id() const { return read_i32(0); }
    uint8_t flags50() const { return raw[50]; }
    uint8_t flags51() const { return raw[51]; }
};
struct difficultyinf_t : fld_record_t<124> {
    using fld_less = fld_less_i32;
    int32_t threshold() const { return read_i32(0); }
};
struct mazeinf_t : fld_record_t<136> {
    using fld_less = fld_less_i32;
};
struct captureinf_t : fld_record_t<24> {
    using fld_less = fld_less_i32;
};
struct deviltryinf_t : fld_record_t<28> {
    using fld_less = fld_less_i32;
    int32_t skill_id() const { return read_i32(0); }
    uint16_t minimum_level() const { return read_u16(6); }
    uint16_t rank_value() const { return read_u16(10); }
};
struct removerinf_t : fld_record_t<8> {
    using fld_less = fld_less_i32;
};
// The five drop tables share one layout.
struct droppedinf_t : fld_record_t<32> {
    using fld_less = fld_less_i32;
    // A floor range with a weight (a percentage) at each end.
    struct curve_t {
        int16_t from, to, weight_from, weight_to;
    };
    int32_t key() const { return read_i32(0); }
    int16_t first_floor() const { return read_i16(4); }
    int16_t last_floor() const { return read_i16(6); }
    int32_t period() const { return read_i32(8); }
    curve_t curve(int i) const {
        const size_t at = 16 + 8 * static_cast<size_t>(i);
        return {read_i16(at), read_i16(at + 2), read_i16(at + 4), read_i16(at + 6)};
    }
};
struct droppedinf_kaeraz1_t : droppedinf_t {};
struct droppedinf_kaeraz2_t : droppedinf_t {};
struct droppedinf_kaeraz3_t : droppedinf_t {};
struct droppedinf_kodoku_t : droppedinf_t {};
struct droppedinf_normal_t : droppedinf_t {};

}  // namespace info

namespace stratum {

// Names compared without regard to ASCII case; trail bytes of double-byte
// characters compared exactly.
struct fieldinf_less {
    using key_type = std::string_view;
    template <class R>
    static key_type key_of(const R& record) {
        return record.name();
    }
    static bool less(std::string_view a, std::string_view b);
    template <class R>
    bool operator()(const R& a, const R& b) const {
        return less(a.name(), b.name());
    }
};

struct fieldinf_t : fld_record_t<40> {
    using fld_less = fieldinf_less;
    // Before the sort: names a marked record ":" and upper-cases every other name.
    struct presort_t {
        void operator()(fieldinf_t* first, fieldinf_t* last) const;
    };
    // The name field: the first 16 bytes, up to a NUL.
    static constexpr size_t kNameSize = 16;
    // A record whose 32-bit value at this offset holds kHiddenMark is named ":".
    static constexpr size_t kMarkOffset = 24;
    static constexpr uint32_t kHiddenMark = 0x2DFFFFFFu;
    std::string_view name() const;
};
// Room ids order as unsigned numbers (the built-in record's id is 0xFFFFFFFF).
struct roominf_t : fld_record_t<68> {
    using fld_less = fld_less_u32;
};

}  // namespace stratum

namespace sound {
struct voiceinf_t : fld_record_t<44> {
    using fld_less = fld_less_u32;
};
}  // namespace sound

// A picture of the widgets: the file, the part of it to show and its anchor.
struct imageinf_t : fld_record_t<64> {
    using fld_less = fld_less_i32;
    int32_t id() const { return read_i32(0); }
    // Texts show this picture inline as "{%02x}" with this number.
    int32_t icon_number() const { return read_i32(4); }
    // NaN anchors centre the picture; NaN right and bottom mean the picture's size.
    float anchor_x() const { return read_f32(8); }
    float anchor_y() const { return read_f32(12); }
    float source_left() const { return read_f32(16); }
    float source_top() const { return read_f32(20); }
    float source_right() const { return read_f32(24); }
    float source_bottom() const { return read_f32(28); }
    // The picture's name, up to its NUL (at most 32 bytes).
    std::string_view picture_name() const {
        const char* text = reinterpret_cast<const char*>(raw + 32);
        size_t n = 0;
        while (n < 32 && text[n] != '\0') ++n;
        return {text, n};
    }
};
// Glyphs and kerning pairs of one image font: six entries of 20 bytes.
struct charcodeinf_t : fld_record_t<124> {
    using fld_less = fld_less_i32;
    static constexpr int kEntryCount = 6;
    struct entry_t {
        const uint8_t* bytes;
        template <class T>
        T at(size_t offset) const {
            T value;
            std::memcpy(&value, bytes + offset, sizeof value);
            return value;
        }
        // A glyph holds its index (>= 0); a kerning pair holds -1.
        int32_t glyph_index() const { return at<int32_t>(0); }
        bool is_kerning_pair() const { return glyph_index() == -1; }
        int32_t image_id() const { return at<int32_t>(4); }
        float left_offset() const { return at<float>(8); }
        float advance() const { return at<float>(12); }
        float width() const { return at<float>(16); }
        uint16_t first_glyph() const { return at<uint16_t>(4); }
        uint16_t second_glyph() const { return at<uint16_t>(6); }
        float kerning() const { return at<float>(8); }
        // A pair whose two glyphs are 0 is an empty entry.
        bool is_empty_pair() const { return is_kerning_pair() && first_glyph() == 0 && second_glyph() == 0; }
    };
    int32_t font_id() const { return read_i32(0); }
    entry_t entry(int k) const { return {raw + 4 + 20 * static_cast<size_t>(k)}; }
};

}  // namespace quenlow
