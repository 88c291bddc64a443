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
struct singlyinf_t : fld_record_t<32> {
    using fld_less = fld_less_i32;
};
struct effectinf_t : fld_record_t<92> {
    using fld_less = fld_less_i32;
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
    uint8_t equip_bits() const { return raw[24]; }
    int32_t file_order() const { return read_i32(64); }
};
struct growinf_t : fld_record_t<72> {
    using fld_less = fld_less_i32;
};
// Not sorted: record n belongs to level n.
struct levelinf_t : fld_record_t<12> {
    using fld_less = fld_detail::no_operate;
};
struct skillinf_t : fld_record_t<88> {
    using fld_less = fld_less_i32;
    using recorde_order_t = recorde_order_at_t<24>;
    int32_t skill_id() const { return read_i32(0); }
    int32_t file_order() const { return read_i32(24); }
};
struct masterinf_t : fld_record_t<128> {
    using fld_less = fld_less_i32;
};
struct shopinf_t : fld_record_t<20> {
    using fld_less = fld_less_i32;
};
struct exchangeinf_t : fld_record_t<20> {
    using fld_less = fld_less_i32;
};
struct floorinf_t : fld_record_t<168> {
    using fld_less = fld_less_i32;
};
struct passiveinf_t : fld_record_t<48> {
    using fld_less = fld_less_i32;
};
struct conditioninf_t : fld_record_t<54> {
    using fld_less = fld_less_i32;
    uint8_t flags51() const { return raw[51]; }
};
struct difficultyinf_t : fld_record_t<124> {
    using fld_less = fld_less_i32;
};
struct mazeinf_t : fld_record_t<136> {
    using fld_less = fld_less_i32;
};
struct captureinf_t : fld_record_t<24> {
    using fld_less = fld_less_i32;
};
struct deviltryinf_t : fld_record_t<28> {
    using fld_less = fld_less_i32;
};
struct removerinf_t : fld_record_t<8> {
    using fld_less = fld_less_i32;
};
// The five drop tables share one layout.
struct droppedinf_t : fld_record_t<32> {
    using fld_less = fld_less_i32;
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
    // Upper-cases every name before the sort.
    struct presort_t {
        void operator()(fieldinf_t* first, fieldinf_t* last) const;
    };
    // The name at the start of the record, up to its NUL (at most the record).
    std::string_view name() const;
};
struct roominf_t : fld_record_t<68> {
    using fld_less = fld_less_i32;
};

}  // namespace stratum

namespace sound {
struct voiceinf_t : fld_record_t<44> {
    using fld_less = fld_less_u32;
};
}  // namespace sound

struct imageinf_t : fld_record_t<64> {
    using fld_less = fld_less_i32;
};
struct charcodeinf_t : fld_record_t<124> {
    using fld_less = fld_less_i32;
};

}  // namespace quenlow
