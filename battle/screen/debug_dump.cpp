/*
 * Text gathers in one string stream, and the line_start_ offset serves both the wrapping of lists
 * and the size check, so lines have to be ended through end_line, and a flush sets the offset back
 * to 0. The two comparators compare record fields and fall back on ids, not on memory addresses.
 * The companion steps change the persistent record or the unit first and then queue the new values
 * on the main container, so without a screen facade the state still changes and only the display
 * is skipped.
 */
#include "battle/screen/debug_dump.h"

#include <cfloat>
#include <cstring>
#include <locale>
#include <string>
#include <tuple>

#include "battle/screen/screen_services.h"
#include "battle/system/battle_system.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "data/companions.h"
#include "data/items.h"
#include "engine/driver.h"
#include "olib/log.h"

namespace quenlow::battle {

namespace {

constexpr int64_t kBlockLimit = 0x3FFF;
constexpr int64_t kWrapColumn = 151;

// The defaults are the key of a unit that is neither the player nor a companion: the flag is clear
// and the order sorts behind every lower one.
struct order_key_t {
    int32_t order = INT32_MAX;
    bool flag = false;
};

order_key_t order_key(const unit::unit_t& u) {
    if ((u.flags() & 1u) != 0) return {-1, false};
    if ((u.flags() & 2u) != 0)
        if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&u))
            return {valet->cockpit, valet->cockpit_flag};
    return {};
}

std::string long_name(const data::item_t& item) {
    return item_display_name(item, 0, 5, 10, 3, 8, false, false, true).to_std_string();
}

void queue(const Interface::interface_t* f, const Interface::node_ptr& node) {
    if (f != nullptr && node) f->get_main_container()->push(node);
}

// The gauge values are read once on entry, so the new hit points must be stored before the call.
void show_valet_hp(unit::valet_unit_t& valet, bool footer_first) {
    const Interface::interface_t* f = screen_facade();
    if (f == nullptr) return;
    const double hp = valet.raw_hp(), max = valet.max_hp();
    auto footer = [&] { queue(f, f->set_footer_hp(valet.id, hp, max, 0)); };
    auto panel = [&] { queue(f, f->set_valet_hp(valet.id, hp, max)); };
    if (footer_first) {
        footer();
        panel();
    } else {
        panel();
        footer();
    }
}

}  // namespace

debug_dump_t::debug_dump_t() {
    stream_.imbue(std::locale::classic());
}

void debug_dump_t::end_line() {
    stream_ << "\r\n";
    // The offset just past the CR LF is also the number of characters held: 16383 stay in the
    // stream, 16384 are flushed.
    line_start_ = static_cast<int64_t>(stream_.tellp());
    if (line_start_ > kBlockLimit) flush();
}

void debug_dump_t::flush() {
    std::string text = stream_.str();
    if (!text.empty() && g_log_enabled.load() != 0) WriteLogText(text.c_str());
    stream_.str({});
    stream_.clear();
    line_start_ = 0;
}

void debug_dump_t::write_entry(std::string_view text) {
    if (text.empty()) return;
    stream_ << ' ' << text;
    // The length counts from the last end_line and includes what was written before the list: with
    // a line starting at 1000, reaching 1151 ends it.
    if (static_cast<int64_t>(stream_.tellp()) - line_start_ >= kWrapColumn) end_line();
}

bool dump_unit_less(const unit::unit_t& a, const unit::unit_t& b) {
    const order_key_t ka = order_key(a), kb = order_key(b);
    if (ka.flag == kb.flag) {
        if (ka.order == kb.order) return a.data_id() < b.data_id();
        return ka.order < kb.order;
    }
    // With different flags the orders do not matter: a flagged companion of order 0 stands behind
    // a unit with the default INT32_MAX.
    return !ka.flag;
}

bool dump_lower_less(const unit::lower_t& a, const unit::lower_t& b) {
    if (a.data_id() != b.data_id()) return a.data_id() < b.data_id();
    const auto* ia = dynamic_cast<const unit::litem_t*>(&a);
    const auto* ib = dynamic_cast<const unit::litem_t*>(&b);
    if (ia != nullptr && ib != nullptr) {
        const data::item_t &x = ia->item, &y = ib->item;
        if (x.id != y.id) return x.id < y.id;
        if (x.flags != y.flags) return x.flags < y.flags;
        // Both flag words are equal here, so testing x alone decides for the pair which fields are
        // compared.
        if ((x.flags & 1u) != 0) {
            if (x.plus_value != y.plus_value) return x.plus_value < y.plus_value;
        } else {
            if (x.stack != y.stack) return x.stack < y.stack;
            if (x.rot != y.rot) return x.rot < y.rot;
        }
        const std::string na = long_name(x), nb = long_name(y);
        if (na != nb) return na < nb;
    }
    return a.id < b.id;
}

void companion_max_level(unit::valet_unit_t& valet) {
    if (valet.valet_id == 0) return;
    data::valet_record_t* record = data::modify_valet_record(valet.valet_id);
    if (record == nullptr) return;
    const info::level_result_t result =
        level_record_set_level(record->level, data::valet_max_level(), 99, false);
    if (result.code == info::level_new_peak) valet.drop_battle_caches();
    // An unchanged level leaves before the experience is raised and the panel is queued.
    if (result.code == info::level_unchanged) return;
    data::raise_bexp_from_valet(valet.valet_id);
    if (const Interface::interface_t* f = screen_facade())
        queue(f, f->set_valet_level(valet.id, record->level.level));
}

void companion_hp_barely(unit::valet_unit_t& valet) {
    valet.store_hp(1.0);
    show_valet_hp(valet, true);
}

void companion_hp_full(unit::valet_unit_t& valet) {
    valet.store_hp(DBL_MAX);
    show_valet_hp(valet, false);
}

}  // namespace quenlow::battle
