/*
 * Converts the status, dungeon and dung2 sections of a run between their records in memory and
 * arrays of tagged values. The elements are found by position alone, so every read_form must take
 * them in exactly the order in which its write_form puts them. Values that are missing or
 * unreadable fall back to a default or to what the record already holds, or their entry is
 * skipped. The sections live in game_data() and are created by their getters on first use, while
 * plain queries leave an absent section absent. The hooks installed at the end let the passive and
 * item code reach this state.
 */
#include "data/run_state.h"

#include "data/game_data.h"
#include "data/items.h"
#include "olib/tagged_convert.h"
#include "olib/time_utils.h"

namespace quenlow::data {

namespace {

// A missing node and a node that doesn't convert both give the fallback, so callers can't tell the
// two apart.
bool read_bool(const tagged_node_t* node, bool fallback) {
    if (node == nullptr) return fallback;
    const auto value = tagged_to_bool(*node);
    return value.ok ? value.value : fallback;
}

uint32_t read_uint(const tagged_node_t* node, uint32_t fallback) {
    return node != nullptr ? tagged_to_uint_or(*node, fallback) : fallback;
}

double read_double(const tagged_node_t* node, double fallback) {
    return node != nullptr ? tagged_to_double(*node, fallback) : fallback;
}

// The entries are laid out flat, so {5: {7, -1}} becomes the three elements 5, 7, -1. An empty map
// becomes null, which still fills its position and which read_flat_key_map ignores because it is
// not an array.
void write_key_map(tagged_writer_t& out, const keyed_pair_map_t& map) {
    if (map.empty()) {
        out.put_null();
        return;
    }
    tagged_writer_t entries = out.open_child_array();
    for (const auto& [key, value] : map) {
        entries.put_int32(key);
        entries.put_uint32(value.first);
        entries.put_int32(value.second);
    }
}

// The dungeon's flat form: key, first, second for every entry.
void read_flat_key_map(keyed_pair_map_t& map, const tagged_node_t* node) {
    if (node == nullptr || !node->is_array()) return;
    const size_t count = node->size();
    // Only whole triples are read: with 7 elements, i takes the values 0 and 3, and the element at
    // 6 is ignored.
    for (size_t i = 0; i + 2 < count; i += 3) {
        const auto key = tagged_to_int(*node->at(i));
        // A key that doesn't convert drops its whole triple, and the step of 3 keeps the following
        // ones aligned. If a key occurs twice, the later triple wins.
        if (!key.ok) continue;
        map[key.value] = {read_uint(node->at(i + 1), 0), tagged_to_int_or(node->at(i + 2), 0)};
    }
}

// A cursor over the elements of an array, each read with a fallback.
struct element_reader_t {
    // Held by reference, so the array must outlive the reader.
    const tagged_node_t& array;
    size_t at = 0;

    // The position advances even when the element is missing or of the wrong type, so one bad
    // value doesn't shift the fields after it.
    const tagged_node_t* next() { return array.at(at++); }
    uint32_t u(uint32_t fallback) { return read_uint(next(), fallback); }
    int32_t i(int32_t fallback) { return tagged_to_int_or(next(), fallback); }
    bool b(bool fallback) { return read_bool(next(), fallback); }
    // Each word's current value is its own fallback, so a word the array lacks keeps what the
    // record held before.
    template <size_t N>
    void words(std::array<Xorshift::xorshift_t<32>, N>& values, size_t first, size_t n) {
        for (size_t k = first; k < first + n; ++k) values[k].y = u(values[k].y);
    }
    template <size_t N>
    void is(std::array<int32_t, N>& values) {
        for (int32_t& v : values) v = i(v);
    }
};

template <size_t N>
void put_words(tagged_writer_t& out, const std::array<Xorshift::xorshift_t<32>, N>& values, size_t first,
               size_t n) {
    for (size_t k = first; k < first + n; ++k) out.put_uint32(values[k].y);
}
template <size_t N>
void put_all(tagged_writer_t& out, const std::array<int32_t, N>& values) {
    for (int32_t v : values) out.put_int32(v);
}

// Written just before the dungeon's tail. The reader steps over this element without comparing its
// value.
constexpr uint32_t kDungeonMarker = 0xBEEFBEEFu;

}  // namespace

// ---- status --------------------------------------------------------------------------------------------

void status_entry_t::read_form(const tagged_node_t& array) {
    // Element 0 is the hit points, and the timed passives begin at element 1, which is where the
    // cursor starts.
    form_.hit_points = read_double(array.at(0), kFullHitPoints);
    size_t cursor = 1;
    read_timed_passives(form_.temporary, array, cursor);
}

void status_entry_t::write_form(tagged_writer_t& array) const {
    array.put_double(form_.hit_points);
    write_timed_passives(form_.temporary, array);
}

// try_emplace leaves an existing entry untouched and default-constructs a missing one. This goes
// through form() and not modify(), so a caller that changes the entry must also call
// mark_changed(), as status_set_unit_hp does.
status_entry_t& status_section_t::entry(int32_t unit_id) {
    return form().units.try_emplace(unit_id).first->second;
}

void status_section_t::clear_form() {
    form_.hit_points = kFullHitPoints;
    form_.value1 = INT32_MAX;
    form_.value2 = INT32_MAX;
    form_.value3 = 0.0f;
    form_.temporary.clear();
    form_.units.clear();
    // The same values as kReset in the reset_status_derived hook; keep the two equal. write_form
    // doesn't store them.
    form_.derived = {0, -1, 0};
}

void status_section_t::read_form(const tagged_node_t& array) {
    // Element 0 holds the section's own values, and every later element is a pair of unit id and
    // binary block. If the head is not an array, its fields stay as they were and the units are
    // still read.
    if (const tagged_node_t* head = array.at(0); head != nullptr && head->is_array()) {
        form_.hit_points = read_double(head->at(0), kFullHitPoints);
        form_.value1 = tagged_to_int_or(head->at(1), INT32_MAX);
        form_.value2 = tagged_to_int_or(head->at(2), INT32_MAX);
        form_.value3 = head->at(3) != nullptr ? tagged_to_float(*head->at(3), 0.0f) : 0.0f;
        size_t cursor = 4;
        read_timed_passives(form_.temporary, *head, cursor);
    }
    const size_t count = array.size();
    for (size_t i = 1; i < count; ++i) {
        const tagged_node_t* element = array.at(i);
        if (element == nullptr || !element->is_array()) continue;
        const int32_t unit = tagged_to_int_or(element->at(0), 0);
        // 0 is also the fallback for an unreadable id, so it can't name a unit; status_set_unit_hp
        // refuses it too.
        if (unit == 0) continue;
        const tagged_node_t* block = element->at(1);
        const tagged_bytes_t bytes = block != nullptr ? tagged_get_binary(*block) : tagged_bytes_t{};
        // The block is handed over as bytes and not parsed here. A missing or unreadable block
        // still gives the unit an entry, with a null range as its bytes.
        form_.units.try_emplace(unit).first->second.assign_bytes(bytes.ok ? bytes.begin : nullptr,
                                                                 bytes.ok ? bytes.end : nullptr);
    }
}

void status_section_t::write_form(tagged_writer_t& array) const {
    {
        tagged_writer_t head = array.open_child_array();
        head.put_double(form_.hit_points);
        head.put_int32(form_.value1);
        head.put_int32(form_.value2);
        // Widening a float to double loses nothing, so tagged_to_float can get the same value
        // back.
        head.put_double(form_.value3);
        write_timed_passives(form_.temporary, head);
    }
    for (const auto& [unit, entry] : form_.units) {
        tagged_writer_t element = array.open_child_array();
        element.put_int32(unit);
        // Serialises the entry only when its bytes are stale.
        const std::vector<uint8_t>& bytes = const_cast<status_entry_t&>(entry).stored_bytes();
        element.put_binary(bytes.data(), bytes.size());
    }
}

status_section_t& get_status_section() {
    auto& status = game_data().status;
    if (!status) {
        status = std::make_unique<status_section_t>();
        status->reset();
    }
    return *status;
}

// A query creates neither the section nor an entry: a unit without one simply counts as having
// full hit points.
double status_unit_hp(int32_t unit_id) {
    auto& status = game_data().status;
    if (!status) return kFullHitPoints;
    const auto& units = status->get().units;
    const auto it = units.find(unit_id);
    if (it == units.end()) return kFullHitPoints;
    return const_cast<status_entry_t&>(it->second).get().hit_points;
}

bool status_set_unit_hp(int32_t unit_id, double hit_points) {
    if (unit_id == 0) return false;
    status_section_t& status = get_status_section();
    // The entry has its own stored bytes within the section, so both are marked: modify() for the
    // entry, mark_changed() for the section around it.
    status.entry(unit_id).modify().hit_points = hit_points;
    status.mark_changed();
    return true;
}

// ---- dungeon -------------------------------------------------------------------------------------------

void record_map_section_t::read_form(const tagged_node_t& array) {
    const size_t count = array.size();
    // The array alternates id and bool, and an id left over at the end without its bool is
    // ignored.
    for (size_t i = 0; i + 1 < count; i += 2) {
        const int32_t id = tagged_to_int_or(array.at(i), 0);
        if (id == 0) continue;
        const tagged_node_t* state = array.at(i + 1);
        const auto identified = state != nullptr ? tagged_to_bool(*state) : tagged_result_t<bool>{};
        // Only a real bool counts: a number in its place is skipped.
        const unsigned type = state != nullptr ? state->scalar_type() : 0u;
        if (!identified.ok || (type != kTaggedTrue && type != kTaggedFalse)) continue;
        // [301, true, 302, false] gives {301: 2, 302: 1}. State 0 is not stored; it is what
        // identification_state answers for an id with no entry.
        form_[id] = identified.value ? 2 : 1;
    }
}

void record_map_section_t::write_form(tagged_writer_t& array) const {
    for (const auto& [id, state] : form_) {
        array.put_int32(id);
        array.put_bool(state == 2);
    }
}

dungeon_record_t make_fresh_dungeon_record() {
    // One sequence feeds all the words in index order, so the value a word gets depends on its
    // place in the array as well as on the four seeds.
    random_seed_t sequence{static_cast<uint32_t>(get_ivalue(8)), static_cast<uint32_t>(get_ivalue(9)),
                           static_cast<uint32_t>(get_ivalue(10)), static_cast<uint32_t>(get_ivalue(11))};
    auto draw = [&](uint32_t& v) { v = seed_sequence_next(sequence); };
    dungeon_record_t r;
    for (auto& w : r.words) draw(w.y);
    return r;
}

const std::map<int32_t, uint8_t>& dungeon_section_t::identification_map() {
    // The record's parse rebuilds the map, so it comes first.
    ensure_parsed();
    return identification_.get();
}

// Returns 0 for an item with no entry, 1 for one recorded as not identified and 2 for an
// identified one.
int32_t dungeon_section_t::identification_state(int32_t item_id) {
    const auto& map = identification_map();
    const auto it = map.find(item_id);
    return it == map.end() ? 0 : it->second;
}

void dungeon_section_t::mark_identified(int32_t item_id) {
    if (item_id == 0) return;
    // Besides avoiding a needless change, this lookup makes sure the dungeon record is parsed
    // first. Otherwise a later parse would rebuild the map and lose the mark set below.
    if (identification_state(item_id) == 2) return;
    // The map is stored as a block inside the dungeon's array, so the outer section has to be
    // marked as well as the map.
    mark_changed();
    identification_.modify()[item_id] = 2;
}

void dungeon_section_t::clear_identification() {
    if (identification_map().empty()) return;
    mark_changed();
    identification_.modify().clear();
}

void dungeon_section_t::clear_form() {
    form_ = make_fresh_dungeon_record();
    identification_.reset();
}

void dungeon_section_t::read_form(const tagged_node_t& array) {
    element_reader_t in{array};
    dungeon_record_t& r = form_;
    r.head = in.u(r.head);
    // next() runs whether or not the block is usable, so the words after it are still read from
    // the right place.
    if (const tagged_node_t* block = in.next()) {
        const tagged_bytes_t bytes = tagged_get_binary(*block);
        if (bytes.ok) identification_.assign_bytes(bytes.begin, bytes.end);
    }
    // The 28 words are split into runs of 12, 4, 1, 3, 2, 1, 3, 1 and 1, with other fields between
    // them. Moving one run here without the same move in write_form would misread everything after
    // it.
    in.words(r.words, 0, 12);
    r.arrival_voice_pending = in.b(r.arrival_voice_pending);
    in.words(r.words, 12, 4);
    r.music_number = in.i(r.music_number);
    in.words(r.words, 16, 1);
    r.next_spawn_turn = in.i(r.next_spawn_turn);
    in.words(r.words, 17, 3);
    in.is(r.counters2);
    in.words(r.words, 20, 2);
    // The flat reader only adds entries and returns at once on null, so without this an empty
    // stored map would leave the old entries in place.
    r.key_map.clear();
    read_flat_key_map(r.key_map, in.next());
    in.words(r.words, 22, 1);
    r.marked_cells.clear();
    if (const tagged_node_t* marked = in.next(); marked != nullptr && marked->is_array()) {
        for (const tagged_node_t& cell : *marked->array()) {
            const auto value = tagged_to_int(cell);
            if (value.ok) r.marked_cells.insert(value.value);
        }
    }
    in.words(r.words, 23, 3);
    r.second_cause_giver = in.i(r.second_cause_giver);
    r.per_turn_flag = in.b(r.per_turn_flag);
    in.words(r.words, 26, 1);
    r.last_voiced_battle = in.i(r.last_voiced_battle);
    r.ring_summon_runs = in.i(r.ring_summon_runs);
    r.flag2 = in.b(r.flag2);
    r.mutant_count = in.i(r.mutant_count);
    in.words(r.words, 27, 1);
    // A null element means there is no sub-record, so the old one is dropped before looking.
    r.sub.reset();
    if (const tagged_node_t* sub = in.next(); sub != nullptr && sub->is_array()) {
        dungeon_sub_record_t s;
        element_reader_t fields{*sub};
        s.a = fields.i(s.a);
        s.b = fields.i(s.b);
        s.c = fields.i(s.c);
        s.d = fields.i(s.d);
        s.e = fields.i(s.e);
        if (const tagged_node_t* ids = fields.next(); ids != nullptr && ids->is_array()) {
            for (const tagged_node_t& id : *ids->array()) {
                const auto value = tagged_to_int(id);
                if (value.ok) s.ids.insert(value.value);
            }
        }
        r.sub = std::move(s);
    }
    in.next();  // the marker
    r.tail = in.u(r.tail);
    // write_form leaves this element out when it is 0, so the array may end at the tail; the field
    // then keeps its value.
    r.second_cause_party = in.i(r.second_cause_party);

    // Two loads of one save continue with different draws of the walk engines.
    const auto t = static_cast<uint64_t>(GetTimeSeconds() * 10.0);
    // t counts tenths of a second. With t = 100 the first engine skips 2 draws and the second 9.
    // As 7 and 13 share no factor, the pair of skips repeats only every 91 tenths.
    r.words[dungeon_engine_word(dungeon_engine_t::walk_first)].discard(t % 7);
    r.words[dungeon_engine_word(dungeon_engine_t::walk_second)].discard(t % 13);
}

size_t dungeon_engine_word(dungeon_engine_t purpose) {
    // The walk engines are words 1 and 2 (the two a load advances); the purposes
    // take the words after them in order, and the last one takes word 0.
    const auto index = static_cast<size_t>(purpose);
    // Purpose 0 takes word 1, purpose 1 word 2, and the last wraps round to word 0, so no two
    // share a word. The words are stored by index, so reordering the purposes changes which stored
    // word each one continues from.
    return index + 1 < kDungeonEngineCount ? index + 1 : 0;
}

Xorshift::xorshift_t<32>& dungeon_section_t::engine(dungeon_engine_t purpose) {
    // Taken through modify() because drawing from the engine changes a word that is stored with
    // the record.
    Xorshift::xorshift_t<32>& e = modify().words[dungeon_engine_word(purpose)];
    // A xorshift state of 0 would stay 0 and yield nothing but zeros.
    if (e.y == 0) e.y = 2463534242u;  // the standard xorshift32 seed
    return e;
}

void dungeon_section_t::write_form(tagged_writer_t& array) const {
    const dungeon_record_t& r = form_;
    array.put_uint32(r.head);
    const std::vector<uint8_t>& map = identification_.stored_bytes();
    array.put_binary(map.data(), map.size());
    put_words(array, r.words, 0, 12);
    array.put_bool(r.arrival_voice_pending);
    put_words(array, r.words, 12, 4);
    array.put_int32(r.music_number);
    put_words(array, r.words, 16, 1);
    array.put_int32(r.next_spawn_turn);
    put_words(array, r.words, 17, 3);
    put_all(array, r.counters2);
    put_words(array, r.words, 20, 2);
    write_key_map(array, r.key_map);
    put_words(array, r.words, 22, 1);
    // Null keeps the position filled, so the elements after it don't move; the reader takes it as
    // an empty set.
    if (r.marked_cells.empty()) {
        array.put_null();
    } else {
        tagged_writer_t marked = array.open_child_array();
        for (int32_t cell : r.marked_cells) marked.put_int32(cell);
    }
    put_words(array, r.words, 23, 3);
    array.put_int32(r.second_cause_giver);
    array.put_bool(r.per_turn_flag);
    put_words(array, r.words, 26, 1);
    array.put_int32(r.last_voiced_battle);
    array.put_int32(r.ring_summon_runs);
    array.put_bool(r.flag2);
    array.put_int32(r.mutant_count);
    put_words(array, r.words, 27, 1);
    if (r.sub) {
        tagged_writer_t sub = array.open_child_array();
        sub.put_int32(r.sub->a);
        sub.put_int32(r.sub->b);
        sub.put_int32(r.sub->c);
        sub.put_int32(r.sub->d);
        sub.put_int32(r.sub->e);
        // Unlike the sets and maps above, an empty id set is written as an empty array and not as
        // null.
        tagged_writer_t ids = sub.open_child_array();
        for (int32_t id : r.sub->ids) ids.put_int32(id);
    } else {
        array.put_null();
    }
    array.put_uint32(kDungeonMarker);
    array.put_uint32(r.tail);
    // Only when it holds a party: a run without one keeps the form that ends at the tail.
    if (r.second_cause_party != 0) array.put_int32(r.second_cause_party);
}

dungeon_section_t& get_dungeon_section() {
    auto& dungeon = game_data().dungeon;
    // Marking an item identified comes through here and may create the section, whereas the
    // identification_state hook only looks at an existing one.
    if (!dungeon) {
        dungeon = std::make_unique<dungeon_section_t>();
        dungeon->reset();
    }
    return *dungeon;
}

// ---- dung2 ---------------------------------------------------------------------------------------------

void dung2_section_t::read_form(const tagged_node_t& array) {
    element_reader_t in{array};
    dung2_record_t& r = form_;
    r.a = in.i(r.a);
    if (const tagged_node_t* pairs = in.next(); pairs != nullptr && pairs->is_array()) {
        // The first element is the distance between pairs: [2, 10, 5, 11, 6] gives (10, 5) and
        // (11, 6). With a stride of 3, the third value of each group would be skipped.
        const uint32_t stride = read_uint(pairs->at(0), 0);
        const size_t count = pairs->size();
        // A stride of 0 would never advance the loop, and a stride of 1 would make the pairs
        // overlap.
        if (stride > 1) {
            for (size_t i = 1; i + 1 < count; i += stride) {
                const int32_t first = tagged_to_int_or(pairs->at(i), 0);
                const uint32_t second = read_uint(pairs->at(i + 1), 0xFFFFFFFFu);
                // 0xFFFFFFFF doubles as the fallback for an unreadable value, so a pair that
                // really stores it is dropped too. The queue below follows the same rule.
                if (first == 0 || second == 0xFFFFFFFFu) continue;
                // Pairs, like the queue values, are appended to what the record holds, so both
                // lists must be empty before reading for the result to match the array.
                r.pairs.emplace_back(first, second);
            }
        }
    }
    r.d = in.b(r.d);
    r.e = in.i(r.e);
    r.b = in.u(r.b);
    r.c = in.i(r.c);
    if (const tagged_node_t* queue = in.next(); queue != nullptr && queue->is_array()) {
        for (const tagged_node_t& element : *queue->array()) {
            const uint32_t value = tagged_to_uint_or(element, 0xFFFFFFFFu);
            if (value != 0xFFFFFFFFu) r.queue.push_back(value);
        }
    }
    r.f = in.i(r.f);
    if (const tagged_node_t* map = in.next(); map != nullptr && map->is_array()) {
        // Here each entry is an array of its own, [key, first, second], unlike the dungeon's flat
        // triples, so the two forms can't share a reader.
        for (const tagged_node_t& entry : *map->array()) {
            if (!entry.is_array()) continue;
            const int32_t key = tagged_to_int_or(entry.at(0), 0);
            if (key == 0) continue;
            r.key_map[key] = {read_uint(entry.at(1), 0), tagged_to_int_or(entry.at(2), 0)};
        }
    }
}

void dung2_section_t::write_form(tagged_writer_t& array) const {
    const dung2_record_t& r = form_;
    array.put_int32(r.a);
    if (r.pairs.empty()) {
        array.put_null();
    } else {
        tagged_writer_t pairs = array.open_child_array();
        // The stride that read_form expects as the first element: two values per pair.
        pairs.put_uint32(2);
        for (const auto& [first, second] : r.pairs) {
            pairs.put_int32(first);
            pairs.put_uint32(second);
        }
    }
    array.put_bool(r.d);
    array.put_int32(r.e);
    array.put_uint32(r.b);
    array.put_int32(r.c);
    if (r.queue.empty()) {
        array.put_null();
    } else {
        tagged_writer_t queue = array.open_child_array();
        for (uint32_t value : r.queue) queue.put_uint32(value);
    }
    array.put_int32(r.f);
    if (r.key_map.empty()) {
        array.put_null();
    } else {
        tagged_writer_t map = array.open_child_array();
        for (const auto& [key, value] : r.key_map) {
            // Declared inside the loop, so each entry's writer is gone before the next one is
            // opened.
            tagged_writer_t entry = map.open_child_array();
            entry.put_int32(key);
            entry.put_uint32(value.first);
            entry.put_int32(value.second);
        }
    }
}

dung2_record_t& get_dung2_record() {
    auto& dung2 = game_data().dung2;
    if (!dung2) {
        dung2 = std::make_unique<dung2_section_t>();
        dung2->reset();
    }
    // Goes through modify(), so even a caller that only reads the record counts as changing the
    // section.
    return dung2->modify();
}

// ---- draws ---------------------------------------------------------------------------------------------

bool chance_test(Xorshift::xorshift_t<64>& engine, double p) {
    // A certain result takes no draw, so the engine advances only for chances strictly between 0
    // and 1.
    if (p >= 1.0) return true;
    // Written as a negation so that NaN, for which every comparison is false, also fails here.
    if (!(p > 0.0)) return false;
    // The draw lies in [0, 1) and must be below p: with p = 0.25, a draw of 0.1 succeeds and one
    // of exactly 0.25 fails.
    return p > Xorshift::canonical_double(engine);
}

// Only the chosen engine can advance; the other keeps its sequence.
bool chance_test(Xorshift::xorshift_t<64>& first, Xorshift::xorshift_t<64>& second, bool use_second,
                 double p) {
    return chance_test(use_second ? second : first, p);
}

// ---- hooks ---------------------------------------------------------------------------------------------

void install_run_state_hooks() {
    passive_hooks::status_passives = []() -> const timed_passive_map_t* {
        auto& status = game_data().status;
        // Points into the live section and copies nothing, so the pointer must not be kept after
        // the section is replaced or destroyed. Null means there is no status section yet.
        return status ? &status->get().temporary : nullptr;
    };
    passive_hooks::reset_status_derived = [] {
        auto& status = game_data().status;
        if (!status) return;
        // The section is marked modified only when the values change.
        constexpr std::array<int32_t, 3> kReset{0, -1, 0};
        if (status->get().derived != kReset) status->modify().derived = kReset;
    };
    item_hooks::identification_state = [](int32_t id) {
        auto& dungeon = game_data().dungeon;
        // Without a dungeon section every item reports 0, the same answer as for an item with no
        // entry.
        return dungeon ? dungeon->identification_state(id) : 0;
    };
    item_hooks::mark_identified = [](int32_t id) { get_dungeon_section().mark_identified(id); };
}

}  // namespace quenlow::data
