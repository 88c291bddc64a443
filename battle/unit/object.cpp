/*
 * Builds, names, saves and detaches battle objects: a common base, then floor objects, then traps
 * and items. Constructors copy the creation record, and race and data start out as the same
 * record. The save of a derived class calls its base first, so the keys run from general to
 * special. The default detailed and display names ask the virtual base_name, so a subclass that
 * replaces it changes them too.
 */
#include "battle/unit/object.h"

#include "battle/base/actor.h"
#include "battle/base/system.h"
#include "data/bt_text_hooks.h"
#include "olib/tagged_writer.h"

namespace quenlow::battle::unit {

namespace {

void put_key_int(tagged_writer_t& writer, const char* key, int32_t value) {
    writer.put_string(key);
    writer.put_int32(value);
}

}  // namespace

// ---- object_t -------------------------------------------------------------------------------------

object_t::object_t(const object_params_t& params)
    : system(params.system),
      id(params.id),
      attachment(params.attachment),
      race(params.record),
      data_(params.record) {}

object_t::~object_t() = default;

int32_t object_t::data_id() const {
    return data() != nullptr ? data()->game_id() : 0;
}

int32_t object_t::race_id() const {
    return race != nullptr ? race->game_id() : 0;
}

void object_t::save(tagged_writer_t& writer) const {
    put_key_int(writer, "unit", id);
    put_key_int(writer, "race", race_id());
}

void object_t::relink_after_load(const id_map_t&) {}

void object_t::detach_actor() {
    // An empty attachment ends the call, so detaching twice does nothing more. Without a system or
    // an actor the attachment is still let go.
    if (!attachment) return;
    if (system != nullptr)
        if (const auto actor = system->find_actor(id)) actor->remove_attachment(attachment);
    attachment.reset();
}

counted_string_t object_t::base_name() const {
    // Without a record or a text hook the name is empty, which display_name then replaces.
    if (data() == nullptr || !bt_text_hooks::get_text) return {};
    return bt_text_hooks::get_text(1, data()->game_id());
}

counted_string_t object_t::detailed_name() const {
    return base_name();
}

counted_string_t object_t::display_name() const {
    counted_string_t name = base_name();
    // With race id 12 and no name this gives R(12).
    if (name.empty()) name.format("R(%d)", race_id());
    return name;
}

std::vector<event_entry_t> object_t::event_entries(int32_t kind) const {
    std::vector<event_entry_t> list;
    append_event_entry(list, kind);
    return list;
}

void object_t::append_event_entry(std::vector<event_entry_t>& list, int32_t kind) const {
    // The flag is read from data and not from race, so an object that changes form can gain or
    // lose its events. accepts_event is virtual, so a subclass can still refuse the kind.
    if (data() != nullptr && (data()->unit_flags() & kEventFlag) != 0 && accepts_event(kind))
        list.push_back({data()->game_id(), 0, kind});
}

bool object_t::accepts_event(int32_t) const {
    return true;
}

bool object_t::is_shown() const {
    return true;
}

// ---- floor objects --------------------------------------------------------------------------------

lower_t::lower_t(const object_params_t& params) : object_t(params), has_lt_t{params.cell.x, params.cell.z} {}

void lower_t::save(tagged_writer_t& writer) const {
    object_t::save(writer);
    put_key_int(writer, "x", x);
    put_key_int(writer, "z", z);
}

stratum::both_edge_t lower_t::position_record() const {
    return stratum::one_cell_area(cell());
}

ltrap_t::ltrap_t(const object_params_t& params)
    : lower_t(params), ext(params.trap_ext), rem(params.trap_rem), no(params.dir) {}

void ltrap_t::save(tagged_writer_t& writer) const {
    lower_t::save(writer);
    // Values at their default (no 0, ext 0, rem INT_MAX) get no key, so whoever reads this back
    // must take a missing key as that default.
    if (no != 0) put_key_int(writer, "no", no);
    if (ext != 0) {
        writer.put_string("ext");
        writer.put_bool(true);
    }
    if (rem != INT_MAX) put_key_int(writer, "rem", rem);
}

counted_string_t ltrap_t::detailed_name() const {
    counted_string_t base = base_name();
    if (rem == INT_MAX) return base;
    counted_string_t name;
    // A count of 3 gives the base name followed by (3).
    name.format("%s(%d)", base.c_str(), rem);
    return name;
}

litem_t::litem_t(const object_params_t& params) : lower_t(params), item(params.item) {}

void litem_t::save(tagged_writer_t& writer) const {
    lower_t::save(writer);
    // An item with id 0 leaves out the key together with its array, so no key stands without a
    // value.
    if (item.id == 0) return;
    writer.put_string("item");
    tagged_writer_t array = writer.open_child_array();
    item.write(array);
}

counted_string_t litem_t::base_name() const {
    return data::item_display_name(item, 0, 5, 10, 3, 8, true, true, false);
}

counted_string_t litem_t::detailed_name() const {
    return data::item_display_name(item, 0, 3, 8, 3, 8, true, true, false);
}

counted_string_t litem_t::display_name() const {
    // Builds the text directly instead of extending object_t's version, so the R(%d) form does not
    // apply to items.
    return data::item_display_name(item, 0, 5, 10, 3, 8, false, false, true);
}

}  // namespace quenlow::battle::unit
