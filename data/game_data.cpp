/*
 * Keeps the state of one game in a single object of sections and moves it to and from one save
 * document. Most sections sit there as their own block of bytes under a key; read_form and
 * write_form turn an array into typed values and back, so the two must agree on element order.
 * game_data_read parses first, then resets the old state, then hands the sections their bytes,
 * while game_data_write collects them under the same keys. The reset order matters, since one
 * starting value is read from the configuration before it is dropped.
 */
#include "data/game_data.h"

#include <algorithm>
#include <utility>

#include "data/battle_params.h"
#include "data/btConfig.h"
#include "data/passives.h"
#include "data/race_reactions.h"
#include "data/record_tables.h"
#include "olib/tagged_convert.h"

namespace quenlow::data {

namespace {

// ---- copying a parsed value into a writer -------------------------------------------------------------

void copy_value(tagged_writer_t& out, const tagged_node_t& node);

// The node must be an array: array.array() is dereferenced without a test, and both callers check
// is_array first.
void copy_elements(tagged_writer_t& out, const tagged_node_t& array) {
    for (const tagged_node_t& element : *array.array()) copy_value(out, element);
}

// Walks a parsed value depth first and writes an equal one through out. Signed and unsigned tags
// stay apart, so an unsigned value above the signed 64-bit range keeps its value, and both string
// tags end as put_string.
void copy_value(tagged_writer_t& out, const tagged_node_t& node) {
    if (node.is_array()) {
        // No close call is made: the array ends when child goes out of scope, so child must be
        // gone before out is written again.
        tagged_writer_t child = out.open_child_array();
        copy_elements(child, node);
        return;
    }
    if (node.is_object()) {
        tagged_writer_t child = out.open_child_object();
        for (const auto& member : *node.object()) {
            child.put_string(member.key.text());
            copy_value(child, member.value);
        }
        return;
    }
    const uint8_t* tag = node.tag();
    const uint8_t* end = node.end();
    switch (node.scalar_type()) {
        case kTaggedFalse:
            out.put_bool(false);
            break;
        case kTaggedTrue:
            out.put_bool(true);
            break;
        case kTaggedInt:
            out.put_int64(tagged_read_i64(tag, end).value);
            break;
        case kTaggedUint:
            out.put_unsigned(tagged_read_u64(tag, end).value);
            break;
        case kTaggedFloat:
            out.put_double(tagged_read_double(tag, end).value);
            break;
        case kTaggedString:
        case kTaggedPooled:
            out.put_string(tagged_to_string(node).value);
            break;
        case kTaggedBinary: {
            const tagged_bytes_t bytes = tagged_get_binary(node);
            out.put_binary(bytes.begin, bytes.end);
            break;
        }
        default:
            // Null and tags not listed above both become null, so a place in an array or the value
            // after a key is not lost.
            out.put_null();
            break;
    }
}

// ---- typed values --------------------------------------------------------------------------------------

bool is_zero(int32_t v) {
    return v == 0;
}
bool is_zero(double v) {
    return v == 0.0;
}
bool is_zero(const counted_string_t& v) {
    return v.empty();
}

// Sets one entry of a sparse vector: an unchanged value leaves the section alone,
// a zero at the end trims the trailing zeros, a value past the end grows the vector.
template <class T>
bool set_sparse(form_section_t<std::vector<T>>& section, int32_t index, T value, bool* changed = nullptr) {
    // False means the index is out of range; a value that changes nothing still returns true. The
    // changed flag is set but not cleared here, so the caller starts it at false.
    if (index < 0 || index >= kGameValueLimit) return false;
    const auto at = static_cast<size_t>(index);
    {
        const std::vector<T>& current = section.get();
        // An entry past the end reads as zero, so writing zero there counts as unchanged. The test
        // goes through get(), and modify() is called only for a real change.
        const bool same = at < current.size() ? current[at] == value : is_zero(value);
        if (same) return true;
    }
    std::vector<T>& values = section.modify();
    if (changed != nullptr) *changed = true;
    if (at < values.size()) {
        // Removing the last entry can expose older zeros, so these go too: [5, 0, 7] with index 2
        // set to 0 becomes [5].
        if (is_zero(value) && at + 1 == values.size()) {
            values.pop_back();
            while (!values.empty() && is_zero(values.back())) values.pop_back();
        } else {
            values[at] = std::move(value);
        }
        return true;
    }
    if (is_zero(value)) return true;
    if (at >= values.capacity()) values.reserve(at + 10);
    // The gap up to the index is filled with zeros: setting index 4 of [5] to 9 gives [5, 0, 0, 0,
    // 9].
    values.resize(at);
    values.push_back(std::move(value));
    return true;
}

void invalidate_passives() {
    invalidate_party_passives();
    if (game_data_hooks::invalidate_party_passives) game_data_hooks::invalidate_party_passives();
}

void write_section(tagged_writer_t& root, const char* key, game_data_section_t& section) {
    root.put_string(key);
    // The section's own encoded bytes go in whole as one binary value, so the root document does
    // not depend on their layout.
    const std::vector<uint8_t>& bytes = section.stored_bytes();
    root.put_binary(bytes.data(), bytes.size());
}

tagged_bytes_t member_bytes(const tagged_node_t& root, const char* key) {
    const tagged_node_t* node = root.find(key);
    // A missing member and one that is not binary look the same to the caller: an empty range.
    if (node == nullptr) return {};
    tagged_bytes_t bytes = tagged_get_binary(*node);
    return bytes.ok ? bytes : tagged_bytes_t{};
}

}  // namespace

// ---- section forms ---------------------------------------------------------------------------------

void ivalue_section_t::read_form(const tagged_node_t& array) {
    // Appends, so the form must be empty on entry. An element that is not a number becomes 0 and
    // is not skipped, which keeps later values at their indices.
    form_.reserve(array.size());
    for (const tagged_node_t& element : *array.array()) form_.push_back(tagged_to_int_or(element, 0));
}
void ivalue_section_t::write_form(tagged_writer_t& array) const {
    for (int32_t value : form_) {
        // Zeros go out as null, and read_form turns null back into 0 through its default.
        if (value == 0)
            array.put_null();
        else
            array.put_int32(value);
    }
}

void fvalue_section_t::read_form(const tagged_node_t& array) {
    form_.reserve(array.size());
    for (const tagged_node_t& element : *array.array()) form_.push_back(tagged_to_double(element, 0.0));
}
void fvalue_section_t::write_form(tagged_writer_t& array) const {
    for (double value : form_) {
        if (value == 0.0)
            array.put_null();
        else
            array.put_double(value);
    }
}

void svalue_section_t::read_form(const tagged_node_t& array) {
    form_.reserve(array.size());
    for (const tagged_node_t& element : *array.array()) form_.push_back(tagged_to_string_or(element, {}));
}
void svalue_section_t::write_form(tagged_writer_t& array) const {
    for (const counted_string_t& value : form_) array.put_string(value);
}

void pc_section_t::read_form(const tagged_node_t& array) {
    // Both levels fall back to 1, not 0, when their element is absent or not a number.
    form_.level = tagged_to_int_or(array.at(0), 1);
    form_.peak_level = tagged_to_int_or(array.at(1), 1);
    form_.experience = tagged_to_int_or(array.at(2), 0);
}
void pc_section_t::write_form(tagged_writer_t& array) const {
    array.put_int32(form_.level);
    array.put_int32(form_.peak_level);
    array.put_int32(form_.experience);
    array.put_int32(0);
}

void rdrp_section_t::clear_form() {
    for (rdrp_generator_t& generator : form_) {
        xorshift64_seed(generator.engine);
        generator.cached_flag = 0;
        generator.cached_value = 0;
    }
}
void rdrp_section_t::read_form(const tagged_node_t& array) {
    size_t cursor = 0;
    for (rdrp_generator_t& generator : form_) {
        // The cursor moves on for missing or unreadable elements too, so each generator keeps its
        // own three places: flag, value and state of generator 2, counted from 0, are elements 6,
        // 7 and 8.
        if (const tagged_node_t* e = array.at(cursor++)) {
            if (const auto flag = tagged_to_bool(*e); flag.ok) generator.cached_flag = flag.value ? 1 : 0;
        }
        if (const tagged_node_t* e = array.at(cursor++)) {
            if (const auto value = tagged_to_int(*e); value.ok) generator.cached_value = value.value;
        }
        if (const tagged_node_t* e = array.at(cursor++)) {
            // A zero state would stay zero for ever; the fresh seed is kept instead.
            if (const auto state = tagged_get_uint64(*e); state.ok && state.value != 0)
                generator.engine = Xorshift::xorshift_t<64>(state.value);
        }
    }
}
void rdrp_section_t::write_form(tagged_writer_t& array) const {
    for (const rdrp_generator_t& generator : form_) {
        array.put_bool(generator.cached_flag != 0);
        array.put_int32(generator.cached_value);
        array.put_unsigned(generator.engine.x);
    }
}

void shortcut_section_t::read_form(const tagged_node_t& array) {
    // Elements past the last slot are ignored, and slots past the last element keep what they
    // held.
    const size_t count = std::min(array.size(), form_.size());
    for (size_t i = 0; i < count; ++i) {
        const auto value = tagged_get_int64(*array.at(i));
        // One 64-bit number carries both halves, a in the low 32 bits and b in the high 32: a = 1
        // and b = 2 are stored as 2 * 4294967296 + 1 = 8589934593. An unreadable element sets both
        // to 0.
        const auto bits = static_cast<uint64_t>(value.ok ? value.value : 0);
        form_[i].a = static_cast<int32_t>(static_cast<uint32_t>(bits));
        form_[i].b = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    }
}
void shortcut_section_t::write_form(tagged_writer_t& array) const {
    for (const shortcut_slot_t& slot : form_) {
        // The step through uint32_t stops sign extension: without it a = -1 would fill the upper
        // half with ones and wipe out b.
        const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(slot.b)) << 32) |
                              static_cast<uint64_t>(static_cast<uint32_t>(slot.a));
        array.put_int64(static_cast<int64_t>(bits));
    }
}

void result_section_t::read_form(const tagged_node_t& array) {
    form_.result = tagged_to_int_or(array.at(0), 0);
    form_.value = tagged_to_int_or(array.at(1), 0);
    form_.flags = tagged_to_uint_or(array.at(2), 0);
    const tagged_node_t* flag = array.at(3);
    const auto value = flag != nullptr ? tagged_to_bool(*flag) : tagged_result_t<bool>{};
    form_.flag = value.ok && value.value;
}
void result_section_t::write_form(tagged_writer_t& array) const {
    array.put_int32(form_.result);
    array.put_int32(form_.value);
    array.put_uint32(form_.flags);
    array.put_bool(form_.flag);
}

// ---- the data ---------------------------------------------------------------------------------------------

game_data_t::game_data_t() {
    install_run_state_hooks();
    install_companion_hooks();
}

game_data_t& game_data() {
    static game_data_t data;
    return data;
}

// ---- typed values -------------------------------------------------------------------------------------

const std::vector<int32_t>& get_ivalues() {
    return game_data().ivalue.get();
}
const std::vector<double>& get_fvalues() {
    return game_data().fvalue.get();
}
const std::vector<counted_string_t>& get_svalues() {
    return game_data().svalue.get();
}

int32_t get_ivalue(int32_t index) {
    const auto& values = get_ivalues();
    // Negative indices and those past the end read as 0, which is why set_sparse may trim trailing
    // zeros.
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : 0;
}
double get_fvalue(int32_t index) {
    const auto& values = get_fvalues();
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)]
                                                                    : 0.0;
}
const counted_string_t& get_svalue(int32_t index) {
    // Static because the function returns a reference. A reference into the section's vector must
    // not be kept across a change of the svalues.
    static const counted_string_t empty;
    const auto& values = get_svalues();
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)]
                                                                    : empty;
}

bool set_ivalue(int32_t index, int32_t value) {
    // Rewriting the same value leaves this false, so no invalidation follows.
    bool changed = false;
    const bool ok = set_sparse(game_data().ivalue, index, value, &changed);
    // Values 0, 15 and 16 feed the party passives.
    if (changed && (index == 0 || index == 15 || index == 16)) invalidate_passives();
    return ok;
}
bool set_fvalue(int32_t index, double value) {
    return set_sparse(game_data().fvalue, index, value);
}
bool set_svalue(int32_t index, counted_string_t value) {
    return set_sparse(game_data().svalue, index, std::move(value));
}

// ---- section accessors --------------------------------------------------------------------------------

const level_record_t& get_pc_section() {
    return game_data().pc.get();
}
level_record_t& modify_pc_section() {
    return game_data().pc.modify();
}
const std::set<int32_t>& get_exist_section() {
    return game_data().exist.get();
}
std::set<int32_t>& modify_exist_section() {
    return game_data().exist.modify();
}
const shortcut_slots_t& get_shortcut_section() {
    return game_data().shortcut.get();
}
shortcut_slots_t& modify_shortcut_section() {
    return game_data().shortcut.modify();
}
const battle_result_t& get_result_section() {
    return game_data().result.get();
}
battle_result_t& modify_result_section() {
    return game_data().result.modify();
}
rdrp_generators_t& get_rdrp_generators() {
    return game_data().rdrp.form();
}
const std::vector<uint8_t>& result_section_bytes() {
    return game_data().result.stored_bytes();
}

// ---- reset ------------------------------------------------------------------------------------------------

void reset_sections() {
    // Leaves result, status, dungeon, dung2 and the battle backup alone; game_data_reset clears
    // those first.
    game_data_t& data = game_data();
    data.ivalue.reset();
    data.fvalue.reset();
    data.svalue.reset();
    data.items.reset();
    data.strage.reset();
    data.delivery.reset();
    clear_selected_item();
    data.shortcut.reset();
    data.bexp.reset();
    data.kill.reset();
    data.dvalet.reset();
    data.avalet.reset();
    data.cvalet.reset();
    data.vyriki.reset();
    data.ryriki.reset();
    data.exist.reset();
    data.pc.reset();
    invalidate_passives();
    data.rdrp.reset();
    // Starting values go in after ivalue.reset(), which would otherwise undo them. Value 14 comes
    // from configuration id 2, so the configuration must still be loaded here.
    set_ivalue(13, 1);
    set_ivalue(5, 2);
    set_ivalue(14, config_table_get_int(2, 1));
}

void game_data_reset() {
    game_data_t& data = game_data();
    if (game_data_hooks::release_game_bodies) game_data_hooks::release_game_bodies();
    data.battle_backup_bytes.clear();
    data.result.reset();
    invalidate_passives();
    data.dungeon.reset();
    data.dung2.reset();
    data.status.reset();
    reset_sections();
    // The holders of records are reset above, before the tables drop their images.
    reset_record_tables();
    clear_race_reactions();
    data.inf = {};
    for (const auto& clear : game_data_hooks::clear_game_caches)
        if (clear) clear();
    btparam_reset(nullptr);
    // Last, because reset_sections above still reads the configuration for value 14.
    btConfig.reset();
}

// ---- document -----------------------------------------------------------------------------------------

bool game_data_read(const uint8_t* begin, const uint8_t* end) {
    // The document is parsed before anything is reset: a bad one changes nothing.
    tagged_node_t root;
    if (begin != nullptr && end > begin) {
        const uint8_t* cursor = begin;
        tagged_parse(root, cursor, end, false);
    }
    if (!root.is_object()) return false;

    // From here on the call succeeds: parts that are missing or unreadable fall back to defaults
    // one by one.
    game_data_reset();
    game_data_t& data = game_data();

    if (const tagged_node_t* inf = root.find("inf"); inf != nullptr && inf->is_array()) {
        const tagged_node_t* e0 = inf->at(0);
        const auto in_dungeon = e0 != nullptr ? tagged_to_bool(*e0) : tagged_result_t<bool>{};
        const bool was_in_dungeon = in_dungeon.ok && in_dungeon.value;
        data.inf.floor_parameter = tagged_to_int_or(inf->at(1), 0);
        // Without a stored rank the dungeon flag decides: 1 inside, 0 outside. The limits below
        // then give 0 to 3, with at least 1 when dungeon_mode is set: stored 7 becomes 3, and
        // stored 0 with a mode of 2 becomes 1.
        int32_t rank = tagged_to_int_or(inf->at(2), was_in_dungeon ? 1 : 0);
        data.inf.dungeon_mode = tagged_to_int_or(inf->at(3), 0);
        const tagged_node_t* e4 = inf->at(4);
        const auto flag = e4 != nullptr ? tagged_to_bool(*e4) : tagged_result_t<bool>{};
        data.inf.floor_flag = flag.ok && flag.value;
        if (rank > 3)
            rank = 3;
        else
            rank = std::max(rank, data.inf.dungeon_mode != 0 ? 1 : 0);
        data.inf.maze_rank = rank;
    }

    const std::pair<const char*, game_data_section_t*> sections[] = {
        {"ivalue", &data.ivalue}, {"fvalue", &data.fvalue},     {"svalue", &data.svalue},
        {"pc", &data.pc},         {"exist", &data.exist},       {"dvalet", &data.dvalet},
        {"avalet", &data.avalet}, {"cvalet", &data.cvalet},     {"vyriki", &data.vyriki},
        {"ryriki", &data.ryriki}, {"rdrp", &data.rdrp},         {"items", &data.items},
        {"strage", &data.strage}, {"delivery", &data.delivery}, {"shortcut", &data.shortcut},
        {"kill", &data.kill},     {"bexp", &data.bexp},
    };
    // A missing member still reaches its section, as an empty range. The keys must match those in
    // game_data_write.
    for (const auto& [key, section] : sections) {
        const tagged_bytes_t bytes = member_bytes(root, key);
        section->assign_bytes(bytes.begin, bytes.end);
    }

    // This section exists only when it has bytes, as does dungeon below; the reset left the
    // pointer null, and a null pointer keeps the key out of the next save.
    if (const tagged_bytes_t bytes = member_bytes(root, "status"); bytes.size() != 0) {
        data.status = std::make_unique<status_section_t>();
        data.status->assign_bytes(bytes.begin, bytes.end);
    }
    if (const tagged_bytes_t bytes = member_bytes(root, "dungeon"); bytes.size() != 0) {
        data.dungeon = std::make_unique<dungeon_section_t>();
        data.dungeon->assign_bytes(bytes.begin, bytes.end);
    }
    if (const tagged_node_t* dung2 = root.find("dung2"); dung2 != nullptr && dung2->is_array()) {
        // dung2 is a plain array inside the document, not a binary block, so it is copied into a
        // document of its own to get the bytes the section takes. game_data_write does the
        // reverse.
        tagged_writer_t copy = tagged_writer_t::open_root_array();
        copy_elements(copy, *dung2);
        const std::vector<uint8_t> bytes = copy.close_scope();
        data.dung2 = std::make_unique<dung2_section_t>();
        data.dung2->assign_bytes(bytes.data(), bytes.data() + bytes.size());
    }
    {
        const tagged_bytes_t bytes = member_bytes(root, "result");
        data.result.assign_bytes(bytes.begin, bytes.end);
    }
    if (const tagged_bytes_t bytes = member_bytes(root, "battle"); bytes.size() != 0)
        data.battle_backup_bytes.assign(bytes.begin, bytes.end);
    return true;
}

bool game_data_write(std::vector<uint8_t>& out) {
    game_data_t& data = game_data();
    tagged_writer_t root = tagged_writer_t::open_root_object();

    root.put_string("inf");
    {
        tagged_writer_t inf = root.open_child_array();
        // Derived from the rank, not kept by itself; game_data_read uses it only when the rank
        // element gives no number.
        inf.put_bool(data.inf.maze_rank > 0);
        inf.put_int32(data.inf.floor_parameter);
        inf.put_int32(data.inf.maze_rank);
        inf.put_int32(data.inf.dungeon_mode);
        inf.put_bool(data.inf.floor_flag);
    }

    write_section(root, "ivalue", data.ivalue);
    write_section(root, "fvalue", data.fvalue);
    write_section(root, "svalue", data.svalue);
    write_section(root, "pc", data.pc);
    write_section(root, "exist", data.exist);
    write_section(root, "dvalet", data.dvalet);
    write_section(root, "avalet", data.avalet);
    write_section(root, "cvalet", data.cvalet);
    write_section(root, "vyriki", data.vyriki);
    write_section(root, "ryriki", data.ryriki);
    write_section(root, "rdrp", data.rdrp);
    write_section(root, "items", data.items);
    write_section(root, "strage", data.strage);
    write_section(root, "delivery", data.delivery);
    write_section(root, "shortcut", data.shortcut);
    write_section(root, "kill", data.kill);
    write_section(root, "bexp", data.bexp);
    if (data.status) write_section(root, "status", *data.status);
    if (data.dungeon) write_section(root, "dungeon", *data.dungeon);
    if (data.dung2) {
        tagged_node_t dung2;
        const std::vector<uint8_t>& bytes = data.dung2->stored_bytes();
        const uint8_t* cursor = bytes.data();
        tagged_parse(dung2, cursor, bytes.data() + bytes.size(), false);
        // The key is written only once the value is known to be an array, so no key is left
        // without a value.
        if (dung2.is_array()) {
            root.put_string("dung2");
            copy_value(root, dung2);
        }
    }
    write_section(root, "result", data.result);

    if (game_data_hooks::write_battle_backup) {
        tagged_writer_t backup = tagged_writer_t::open_root_object();
        // The backup is built apart from root, so when the hook returns false neither key nor
        // value appears.
        if (game_data_hooks::write_battle_backup(backup)) {
            const std::vector<uint8_t> bytes = backup.close_scope();
            root.put_string("battle");
            root.put_binary(bytes.data(), bytes.size());
        }
    }

    root.close_scope_append(out);
    return true;
}

}  // namespace quenlow::data
