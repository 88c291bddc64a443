/*
 * Turns the puppet document into shared definitions and gives each animation its timeline on first
 * use. A load walks the document in sorted key order and stores steps, events, loop bounds and
 * names, skipping values of the wrong type. find_anime then picks or generates an animation and
 * passes it to compile_anime, which uses up the source, so later calls return the finished record.
 * Every name goes through the same upper-casing before it is stored or looked up, so "walk" and
 * "WALK" meet in one entry.
 */
#include "puppet/puppet_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "olib/log.h"
#include "olib/odlDeserialize.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"

namespace quenlow::puppet {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kHoldStep = 0.5;  // a step that names nothing and gives no duration

// Tests bytes, not characters, so a trail byte in the a to z range also counts as a match. That
// costs only a needless to_upper call, because that call decides for itself which bytes change.
bool has_lower(const name_t& name) {
    for (const char* p = name.c_str(); *p; ++p)
        if (*p >= 'a' && *p <= 'z') return true;
    return false;
}

// Upper-cased by the counted string's own rule (never a trail byte).
name_t upper(name_t name) {
    if (has_lower(name)) name.to_upper();
    return name;
}

// The three numeric scalar types are accepted alike, so a time written as 2 is as good as 2.0.
// Strings and booleans fail, even if they could be converted.
bool is_number(const tagged_node_t& node) {
    const unsigned t = node.scalar_type();
    return t == kTaggedInt || t == kTaggedUint || t == kTaggedFloat;
}

// Object members in key order (byte order), whatever order the document kept.
std::vector<const tagged_object_t::member_t*> sorted_members(const tagged_node_t& node) {
    // The pointers refer to members inside the document's node, so they hold only while the
    // document lives unchanged. A node that is not an object gives an empty list.
    std::vector<const tagged_object_t::member_t*> out;
    if (const tagged_object_t* object = node.object()) {
        out.reserve(object->size());
        for (const auto& m : *object) out.push_back(&m);
        // The order decides who wins when two keys fold to one entry. Capitals sort before small
        // letters in byte order, so "WALK" is read before "walk" and the latter's part list
        // replaces the former's.
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->key.text() < b->key.text(); });
    }
    return out;
}

// Places `part` at `time`, or just above the last key when that is not larger.
double put_strictly_after(std::map<double, anime_part_t>& timeline, double time, anime_part_t part) {
    // Keys must strictly increase because emplace on a map drops an entry whose key is taken. With
    // two steps at 0, the second goes to the smallest double above 0, so both survive in order and
    // the shift is far too small to see.
    if (!timeline.empty()) {
        const double last = timeline.rbegin()->first;
        // Written as a negated comparison so that a NaN time is moved as well; a NaN key would
        // break the ordering the map depends on.
        if (!(time > last)) time = std::nextafter(last, kInfinity);
    }
    timeline.emplace(time, std::move(part));
    return time;
}

}  // namespace

// The bits are copied, not converted: value holds the double's own bit pattern, and a cast from
// uint64_t would give a different number.
double anime_part_t::duration() const {
    double d;
    std::memcpy(&d, &value, sizeof d);
    return d;
}

void anime_part_t::set_duration(double seconds) {
    std::memcpy(&value, &seconds, sizeof value);
}

// Only the low half changes, so a duration stored earlier keeps its sign, exponent and top 20
// fraction bits. For example 1.0 is 0x3FF0000000000000; after a count of 3 the field is
// 0x3FF0000000000003, which reads as 3 plays and still as a duration of almost exactly 1.0. The
// reverse order would wipe out the count, since set_duration writes all 64 bits.
void anime_part_t::set_count(int32_t plays) {
    value = (value & 0xFFFFFFFF00000000ull) | static_cast<uint32_t>(plays);
}

// The start cuts time off the front of the whole run of plays, not off each play. With a = 2, b =
// 5 and n = 4 the run is 8 long: two whole plays are skipped, n becomes 2, b becomes 1, and the
// result is 2 + (2 - 1) = 3. A negative start lengthens the run instead: a = 2, b = -1, n = 1
// gives 3.
double plays_length(double a, double b, int32_t n, bool has_start) {
    if (!has_start) return n * a;
    if (!(a > 0) || !std::isfinite(a)) {
        const int32_t c = std::max(n, 0);
        return c < 1 ? 0 : (c - 1) * a + a;  // the start counts as 0
    }
    // A start that is no number, or that lies beyond every play, leaves nothing.
    if (n < 1 || !std::isfinite(b) || b >= std::numeric_limits<double>::max()) return 0;
    // Besides answering the case where nothing is left, this bounds the number of skipped plays by
    // about n, so that the cast to int32_t below cannot overflow.
    if (b >= static_cast<double>(n) * a) return 0;
    if (b >= a) {
        // Whole plays inside the start are skipped at once: subtracting one play
        // at a time from a large start changes nothing and never ends.
        const double rest = std::fmod(b, a);
        // b - rest is a multiple of a except for rounding, and a quotient such as 1.9999999 would
        // lose a play in the cast. Rounding to the nearest whole number first prevents that.
        const double skipped = std::nearbyint((b - rest) / a);
        if (skipped >= n) return 0;
        n -= static_cast<int32_t>(skipped);
        b = rest;
    }
    return (n - 1) * a + (a - b);
}

// Works with a running time t, which each step before the last moves forward by its length. Take a
// step with duration 0.3, then one with neither duration nor name, then a last one playing a 1
// second animation twice: the keys are 0, 0.3 and 0.8, and the end marker lies at 2.8, which is
// also the record's length.
void compile_anime(anime_inf_t& anime, const variant_length_fn& variant_length) {
    if (anime.compiled()) return;
    // Taking the source out is what marks the animation as compiled, and it happens before
    // variant_length is called. The source is freed on return, while its part list lives on if
    // another definition shares it.
    std::unique_ptr<anime_source_t> source = std::move(anime.source);
    static const part_list_t kNoParts;
    const part_list_t& parts = source->parts ? *source->parts : kNoParts;
    // Without a length function named animations count as 0 long, so steps that rely on one take
    // no time.
    auto length_of = [&](const anime_part_t& p) { return variant_length ? variant_length(p.name) : 0.0; };

    anime.timeline.clear();
    double t = 0;
    // The last part is left to the block below, because its missing count means something else
    // there. Writing i + 1 < size also keeps an empty list from wrapping around, as size - 1
    // would.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const anime_part_t& p = parts[i];
        put_strictly_after(anime.timeline, t, p);
        // The duration is tested first and wins over name and count. A named step without a count
        // plays once here, whereas the same step in last place holds forever.
        if (p.flags & anime_part_t::kDuration)
            t += p.duration();
        else if (!(p.flags & anime_part_t::kName))
            t += kHoldStep;
        else if (!(p.flags & anime_part_t::kCount))
            t += plays_length(length_of(p), p.start, 1, p.flags & anime_part_t::kStart);
        else
            t += plays_length(length_of(p), p.start, p.count(), p.flags & anime_part_t::kStart);
    }
    if (!parts.empty()) {
        const anime_part_t& p = parts.back();
        put_strictly_after(anime.timeline, t, p);
        // The end counts from the running time, not from the key the part was
        // nudged to when that time was already taken.
        double end;
        // A last part without duration or count ends at infinity, and so the record's length
        // becomes infinite. A count without a name has nothing to play and adds no time.
        if (p.flags & anime_part_t::kDuration)
            end = t + p.duration();
        else if (!(p.flags & anime_part_t::kCount))
            end = kInfinity;  // the last part holds until something else plays
        else if (p.flags & anime_part_t::kName)
            end = t + plays_length(length_of(p), p.start, p.count(), p.flags & anime_part_t::kStart);
        else
            end = t;
        anime_part_t marker;
        marker.flags = anime_part_t::kEndMarker;
        // When the end equals the last part's key, as with a single step of duration 0, the marker
        // is moved just above it. At the same key it would be dropped and the timeline would end
        // in an ordinary part.
        put_strictly_after(anime.timeline, end, std::move(marker));
    }

    // The length is the marker's key, or 0 for a list without parts. A loop end that was never
    // read is still NaN and becomes the loop start itself; a given end at or below the start, such
    // as 2 with a start of 3, is raised to the next double above 3.
    anime_inf_t::record_t& r = anime.record;
    r.length = anime.timeline.empty() ? 0 : anime.timeline.rbegin()->first;
    r.lead = source->lead;
    r.loop_start = source->loop_start;
    r.loop = source->loop;
    // A loop range is never empty.
    r.loop_end = std::isnan(source->loop_end)
                     ? r.loop_start
                     : std::max(source->loop_end, std::nextafter(r.loop_start, kInfinity));
}

// ---- loading ----------------------------------------------------------------------

namespace {

struct letter_t {
    uint8_t letter;
    uint32_t style;
    uint32_t model;
};

// Small a, m and s share the table letter of their capital and differ only in the style and model
// values that go with it. Any other key, capitals included, stands for itself with both values 0.
letter_t letter_of(char key) {
    switch (key) {
        case 'a':
            return {'A', 1, 0};
        case 'm':
            return {'M', 0, 1};
        case 's':
            return {'S', 1, 0};
        default:
            return {static_cast<uint8_t>(key), 0, 0};
    }
}

// The records an animation key writes into.
struct anime_target_t {
    anime_inf_t& anime;
    anime_source_t& source() {
        if (!anime.source) anime.source = std::make_unique<anime_source_t>();
        return *anime.source;
    }
};

}  // namespace

// insert leaves the pool unchanged when the name is already there and returns the existing entry
// either way, so equal names lead back to the same pooled string.
name_t shared_t::intern(const name_t& name) {
    name_t key = upper(name);
    return *pool_.insert(std::move(key)).first;
}

definition_t& shared_t::definition(char letter, const name_t& name) {
    return table_[static_cast<uint8_t>(letter)][intern(name)];
}

// Upper-cases without interning: the method is const, and a lookup that fails must leave neither a
// pool entry nor an empty definition behind.
const definition_t* shared_t::find_definition(char letter, const name_t& name) const {
    auto l = table_.find(static_cast<uint8_t>(letter));
    if (l == table_.end()) return nullptr;
    auto d = l->second.find(upper(name));
    return d == l->second.end() ? nullptr : &d->second;
}

namespace {

constexpr const char* kPuppetFile = "btPuppet";
// A broken file could otherwise fill the log with one line per value.
constexpr int kMaxReportedFaults = 20;

// Walks a document into the table. A value of the wrong type is skipped; each is
// logged with the file's name and the keys that lead to it.
class reader_t {
public:
    // The file name is kept as a pointer and used again in the destructor, so it must outlive the
    // reader.
    reader_t(shared_t& table, const char* file) : table_(table), file_(file) {}
    ~reader_t() {
        if (faults_ > kMaxReportedFaults)
            WriteLogLine("puppet\\puppet_table: error: \"%s\": %d more values of the wrong type skipped",
                         file_, faults_ - kMaxReportedFaults);
    }

    shared_t& table() { return table_; }

    // The keys (or "[index]" of array elements) from the root to the value read.
    class scope_t {
    public:
        // The old length is noted before the step is added, and the destructor cuts the path back
        // to it. Scopes must therefore end in the reverse order of their creation, which block
        // scoping provides. Index steps get no slash, so a path looks like "a/HERO/WALK/.A[2][0]".
        scope_t(reader_t& reader, std::string_view step) : reader_(reader), size_(reader.path_.size()) {
            if (!reader.path_.empty() && (step.empty() || step.front() != '[')) reader.path_ += '/';
            reader.path_ += step;
        }
        ~scope_t() { reader_.path_.resize(size_); }
        scope_t(const scope_t&) = delete;
        scope_t& operator=(const scope_t&) = delete;

    private:
        reader_t& reader_;
        size_t size_;
    };
    static std::string index_step(size_t index) {
        // Written into a buffer: "[" + to_string(index) + "]" makes GCC 12 at -O3 warn
        // of an overlapping copy that cannot happen.
        char text[2 + std::numeric_limits<size_t>::digits10 + 2];
        // digits10 is one less than the digits the largest size_t can have, and the spare bytes
        // cover that digit and both brackets. With 64 bits this is 23 bytes for at most 22
        // characters. No terminator is written, so the string is built from the two ends.
        text[0] = '[';
        char* end = std::to_chars(text + 1, text + sizeof text - 1, index).ptr;
        *end++ = ']';
        return std::string(text, end);
    }

    // Logs that the value at the current path is not what `expected` says.
    void wrong_type(const char* expected) {
        // Counting goes on after the limit so that the destructor can report the rest: 25 faults
        // give 20 lines and then one that says 5 more.
        if (++faults_ > kMaxReportedFaults) return;
        WriteLogLine("puppet\\puppet_table: error: \"%s\" %s: %s expected; the value is skipped", file_,
                     path_.empty() ? "(root)" : path_.c_str(), expected);
    }
    // True when `node` is of the checked kind; logs otherwise.
    bool expect(bool ok, const char* expected) {
        if (!ok) wrong_type(expected);
        return ok;
    }

private:
    shared_t& table_;
    const char* file_;
    std::string path_;
    int faults_ = 0;
};

// An optional item: absent is fine, present must pass the check.
bool usable_item(reader_t& reader, const tagged_node_t* item, size_t index, bool ok, const char* expected) {
    if (item == nullptr) return false;
    reader_t::scope_t at(reader, reader_t::index_step(index));
    return reader.expect(ok, expected);
}

// Each element is a flags integer followed by one item per set bit, in the fixed order duration,
// count, start, name. So [10, 2, "WALK"] has the bits 2 and 8: item 1 is the count and item 2 the
// name. A flag stays set when its item is missing or of the wrong type; the field then keeps its
// default, such as a count of 0.
part_list_t read_parts(reader_t& reader, const tagged_node_t& list) {
    part_list_t parts;
    size_t index = 0;
    for (const tagged_node_t& element : *list.array()) {
        reader_t::scope_t at(reader, reader_t::index_step(index++));
        if (!reader.expect(element.is_array(), "a part list (array)")) continue;
        const tagged_node_t* first = element.at(0);
        const tagged_result_t<int32_t> flags = first ? tagged_to_int(*first) : tagged_result_t<int32_t>{};
        if (!reader.expect(flags.ok, "part flags (integer) as the first item")) continue;
        anime_part_t part;
        // The end marker bit belongs to compile_anime alone, so a document cannot place a marker
        // among the parts.
        part.flags = static_cast<uint32_t>(flags.value) & ~anime_part_t::kEndMarker;
        size_t next = 1;
        // The item of a flag bit, in order, while items remain.
        auto item = [&](uint32_t bit) -> std::pair<const tagged_node_t*, size_t> {
            if (!(part.flags & bit) || !element.at(next)) return {nullptr, 0};
            // The position moves on before the type is checked, so an item of the wrong type still
            // uses up its place and the following items are matched to the right flags.
            const size_t at = next++;
            return {element.at(at), at};
        };
        if (auto [v, i] = item(anime_part_t::kDuration);
            usable_item(reader, v, i, v && is_number(*v), "a duration"))
            part.set_duration(tagged_to_double(*v, 0));
        if (auto [v, i] = item(anime_part_t::kCount);
            usable_item(reader, v, i, v && is_number(*v), "a play count"))
            part.set_count(tagged_to_int_or(*v, 0));
        if (auto [v, i] = item(anime_part_t::kStart);
            usable_item(reader, v, i, v && is_number(*v), "a start offset"))
            part.start = tagged_to_double(*v, 0);
        if (auto [v, i] = item(anime_part_t::kName); usable_item(reader, v, i, v && v->is_string(), "a name"))
            part.name = reader.table().intern(tagged_to_string(*v).value);
        parts.push_back(std::move(part));
    }
    return parts;
}

// Each event is an array of kind, time and up to three values whose meaning depends on the kind.
// Kind and time are required; a missing or mistyped value leaves the field's default, for example
// a volume of 1, and the event is kept.
std::multimap<double, std::unique_ptr<event_t>> read_events(reader_t& reader, const tagged_node_t& list) {
    std::multimap<double, std::unique_ptr<event_t>> events;
    size_t index = 0;
    for (const tagged_node_t& element : *list.array()) {
        reader_t::scope_t at(reader, reader_t::index_step(index++));
        if (!reader.expect(element.is_array(), "an event (array)")) continue;
        if (!reader.expect(element.size() >= 2, "an event of at least a kind and a time")) continue;
        const tagged_result_t<int32_t> kind = tagged_to_int(*element.at(0));
        const tagged_result_t<double> time = tagged_get_double(*element.at(1));
        // The checks stop at the first failure, so an event with both a bad kind and a bad time is
        // logged once.
        if (!usable_item(reader, element.at(0), 0, kind.ok, "an event kind (integer)") ||
            !usable_item(reader, element.at(1), 1, time.ok, "an event time (number)"))
            continue;
        const tagged_node_t* a = element.at(2);
        const tagged_node_t* b = element.at(3);
        const tagged_node_t* c = element.at(4);
        std::unique_ptr<event_t> event;
        switch (kind.value) {
            case event_t::kSound: {
                auto e = std::make_unique<sound_t>();
                if (usable_item(reader, a, 2, a && a->is_string(), "a sound name"))
                    e->sound = tagged_to_string(*a).value;
                if (usable_item(reader, b, 3, b && is_number(*b), "a volume"))
                    e->volume = tagged_to_float(*b, 1.0f);
                event = std::move(e);
                break;
            }
            case event_t::kCallback: {
                auto e = std::make_unique<callback_t>();
                if (usable_item(reader, a, 2, a && is_number(*a), "a callback number"))
                    e->number = tagged_to_int_or(a, 0);
                if (usable_item(reader, b, 3, b && is_number(*b), "a callback value"))
                    e->value = tagged_to_double(*b, 0);
                event = std::move(e);
                break;
            }
            case event_t::kSmoke: {
                auto e = std::make_unique<smoke_t>();
                if (usable_item(reader, a, 2, a && is_number(*a), "a locater index"))
                    e->locater = tagged_to_int_or(a, -1);
                if (usable_item(reader, b, 3, b && is_number(*b), "a smoke size"))
                    e->size = tagged_to_float(*b, 0);
                if (usable_item(reader, c, 4, c && tagged_to_bool(*c).ok, "a cloud flag (boolean)"))
                    e->cloud = tagged_to_bool(*c).value;
                event = std::move(e);
                break;
            }
            default:
                // Continues the element loop, so an event of an unknown kind is skipped without a
                // log line.
                continue;
        }
        events.emplace(time.value, std::move(event));  // equal times keep file order
    }
    return events;
}

// A non-empty part list replaces the animation's; an empty one changes nothing.
void set_parts(reader_t& reader, anime_target_t& target, const tagged_node_t& v) {
    if (!reader.expect(v.is_array(), "a part list (array)")) return;
    part_list_t parts = read_parts(reader, v);
    // The list is const behind a shared pointer so that find_anime can lend it to another
    // definition without a copy, and neither can change it for the other.
    if (!parts.empty()) target.source().parts = std::make_shared<const part_list_t>(std::move(parts));
}

// Either loop bound makes the animation loop.
void set_loop_bound(reader_t& reader, anime_target_t& target, double anime_source_t::*bound,
                    const tagged_node_t& v) {
    if (!reader.expect(is_number(v), "a time (number)")) return;
    target.source().*bound = tagged_to_double(v, 0);
    target.source().loop = 1;
}

// Calls `add` with each item of an array (with its index), or with the value itself.
template <class F>
void for_each_item(reader_t& reader, const tagged_node_t& v, F add) {
    if (v.is_array()) {
        size_t index = 0;
        for (const tagged_node_t& n : *v.array()) {
            reader_t::scope_t at(reader, reader_t::index_step(index++));
            add(n);
        }
    } else {
        add(v);
    }
}

// Only the second character of a two-character key is looked at; keys of other lengths and unknown
// characters are passed over silently. An empty event list leaves earlier events in place, and a
// filled one replaces them all.
void read_properties(reader_t& reader, const tagged_node_t& props, anime_target_t& target) {
    for (const auto* m : sorted_members(props)) {
        if (m->key.text().size() != 2) continue;
        reader_t::scope_t at(reader, m->key.text());
        const tagged_node_t& v = m->value;
        switch (m->key.text()[1]) {
            case 'A':
                set_parts(reader, target, v);
                break;
            case 'D':
                set_loop_bound(reader, target, &anime_source_t::loop_end, v);
                break;
            case 'E':
                if (reader.expect(v.is_array(), "an event list (array)")) {
                    auto events = read_events(reader, v);
                    if (!events.empty()) target.anime.events = std::move(events);
                }
                break;
            case 'H':
                set_loop_bound(reader, target, &anime_source_t::loop_start, v);
                break;
            case 'L':
                if (reader.expect(is_number(v), "a lead time (number)"))
                    target.source().lead = tagged_to_double(v, 0);
                break;
            case 'P':
                if (reader.expect(is_number(v), "a front offset (number)"))
                    target.anime.front_offset = tagged_to_float(v, 0);
                break;
            case 'V':
                if (reader.expect(v.is_string(), "a follow-up name (string)"))
                    target.anime.follow = reader.table().intern(tagged_to_string(v).value);
                break;
            default:
                break;
        }
    }
    // The lead is played before the loop: a positive lead moves the loop with it.
    anime_source_t& s = target.source();
    // Done after the loop because the bounds may be read before or after the lead. A lead of 1
    // with bounds 2 and 5 gives 3 and 6; a lead of -1 is stored as 1 and the bounds stay 2 and 5.
    // A loop end that was never read is NaN and remains so after the addition.
    if (s.lead > 0) {
        s.loop_start += s.lead;
        s.loop_end += s.lead;
    } else if (s.lead < 0) {
        s.lead = -s.lead;
    }
}

}  // namespace

// Descends from letter to definition to entry, with one path scope per level. Names that fold
// together land in the same definition, where locaters and shadows add up while part lists and
// events are replaced.
void shared_t::load(const tagged_node_t& root, const char* file) {
    reader_t reader(*this, file);
    if (!reader.expect(root.is_object(), "an object at the root")) return;
    for (const auto* by_letter : sorted_members(root)) {
        if (by_letter->key.text().size() != 1) continue;
        reader_t::scope_t letter_at(reader, by_letter->key.text());
        if (!reader.expect(by_letter->value.is_object(), "an object of definitions")) continue;
        const letter_t letter = letter_of(by_letter->key.text()[0]);
        for (const auto* by_name : sorted_members(by_letter->value)) {
            reader_t::scope_t name_at(reader, by_name->key.text());
            if (!reader.expect(by_name->value.is_object(), "a definition (object)")) continue;
            definition_t& def = definition(static_cast<char>(letter.letter), by_name->key.to_counted());
            for (const auto* entry : sorted_members(by_name->value)) {
                const std::string_view key = entry->key.text();
                const tagged_node_t& v = entry->value;
                reader_t::scope_t entry_at(reader, key);
                // Two-character keys that start with a dot are settings of the definition, and
                // unknown ones are ignored. Any other key is an animation name.
                if (key.size() == 2 && key[0] == '.') {
                    if (key[1] == 'l') {
                        for_each_item(reader, v, [&](const tagged_node_t& n) {
                            if (reader.expect(n.is_string(), "a locater name (string)"))
                                def.locaters.push_back(tagged_to_string(n).value);
                        });
                    } else if (key[1] == 's') {
                        for_each_item(reader, v, [&](const tagged_node_t& n) {
                            if (!reader.expect(is_number(n), "a shadow point (integer)")) return;
                            // The fallback doubles as the sign of a failed conversion, so the
                            // value 0xFFFFFFFF itself can never be stored as a shadow index.
                            const uint32_t index = tagged_to_uint_or(n, 0xFFFFFFFFu);
                            if (index != 0xFFFFFFFFu) def.shadows.push_back(index);
                        });
                    }
                    continue;
                }
                // Set for each animation entry, so the letter read last decides: 'A' sorts before
                // 'a', and a definition found under both ends with the style of 'a'. A definition
                // with nothing but dot settings keeps 0 for both.
                def.style = letter.style;
                def.model = letter.model;
                std::shared_ptr<anime_inf_t>& slot = def.animations[intern(entry->key.to_counted())];
                if (!slot) {
                    slot = std::make_shared<anime_inf_t>();
                    slot->source = std::make_unique<anime_source_t>();
                }
                anime_target_t target{*slot};
                // An animation may be an object of properties or, in short form, the part list
                // itself.
                if (v.is_object())
                    read_properties(reader, v, target);
                else
                    set_parts(reader, target, v);
            }
        }
    }
}

std::shared_ptr<shared_t> shared_t::from_document(const tagged_node_t& root, const char* file) {
    auto table = std::make_shared<shared_t>();
    table->load(root, file);
    return table;
}

std::shared_ptr<shared_t> shared_t::get() {
    static std::mutex lock;
    static std::weak_ptr<shared_t> live;
    // The lock is held during the load, so a second caller waits and receives the same table. The
    // mutex is not recursive, so nothing on the loading path may call get again.
    std::lock_guard guard(lock);
    if (auto table = live.lock()) return table;
    std::shared_ptr<shared_t> table;
    {
        data_document_t doc = LoadDataDocument({kPuppetFile, 0, false});
        table = from_document(doc.root, kPuppetFile);
    }  // the file's bytes go once the table holds its own copies
    // The static pointer is weak, so the table's life depends on the returned handles alone.
    live = table;
    return table;
}

// ---- resolving --------------------------------------------------------------------

anime_inf_t& shared_t::find_anime(char letter, definition_t& def, const name_t& requested, bool passive,
                                  const variant_length_fn& variant_length) {
    // From here the interned name serves as the key in all the maps, which were filled with
    // upper-cased names too.
    const name_t name = intern(requested);
    std::shared_ptr<anime_inf_t> chosen;
    // An own entry counts at once only if it is compiled or has parts. One that holds just events
    // or loop bounds first tries to borrow steps.
    auto own = def.animations.find(name);
    if (own != def.animations.end() && own->second &&
        (own->second->compiled() || (own->second->source && own->second->source->parts)))
        chosen = own->second;

    if (!chosen) {
        // The empty-named definition of the letter lends its part list.
        std::shared_ptr<anime_inf_t> fallback;
        // The empty-named definition cannot borrow from itself. Looking it up may create it, which
        // leaves def valid because unordered_map does not move its elements when it grows.
        if (&def != &definition(letter, name_t())) {
            definition_t& base = definition(letter, name_t());
            auto it = base.animations.find(name);
            if (it != base.animations.end() && it->second && !it->second->compiled()) fallback = it->second;
        }
        if (fallback) {
            std::shared_ptr<anime_inf_t>& slot = def.animations[name];
            if (!slot) slot = std::make_shared<anime_inf_t>();
            if (!slot->source) slot->source = std::make_unique<anime_source_t>();
            // Only the steps are borrowed. Lead, loop bounds, events and follow-up stay those of
            // the slot, so a definition can put its own events on common steps.
            slot->source->parts = fallback->source->parts;
            chosen = slot;
        } else if (own != def.animations.end() && own->second) {
            chosen = own->second;  // compiled without parts
        }
    }

    if (!chosen) {
        // Active and passive versions are cached apart because the same name gives different
        // timelines. For a 1.5 second animation the active one plays once and ends at 1.5, while
        // the passive one has no count and so holds without end.
        anime_map_t& generated = passive ? def.generated_passive : def.generated_active;
        auto it = generated.find(name);
        if (it != generated.end() && !it->second) {
            generated.erase(it);
            it = generated.end();
        }
        if (it == generated.end()) {
            anime_part_t part;
            part.flags = anime_part_t::kName | (passive ? 0 : anime_part_t::kCount);
            if (!passive) part.set_count(1);
            part.name = name;
            auto anime = std::make_shared<anime_inf_t>();
            anime->source = std::make_unique<anime_source_t>();
            anime->source->parts = std::make_shared<const part_list_t>(part_list_t{std::move(part)});
            it = generated.emplace(name, std::move(anime)).first;
        }
        chosen = it->second;
    }
    // Every path above ends here, so the caller always gets a record with its timeline and length
    // filled in. For an animation that is already compiled the call returns at once.
    compile_anime(*chosen, variant_length);
    return *chosen;
}

}  // namespace quenlow::puppet
