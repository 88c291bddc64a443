// The puppet table: what every figure is made of and how its animations run.
//
// The table comes from the data document "btPuppet". Under each part type letter it
// holds definitions by name, each with its animations; an animation is kept as read
// (its part list, the source) until a puppet first plays it, and is then compiled
// once into a timeline of parts and an end marker that every puppet shares. Names
// (definitions, animations, parts, follow-ups) are upper-cased and interned, so a
// lookup hashes a pooled string.
//
// Lifecycle: shared_t::get hands out the live table or loads a new one; each puppet
// keeps its handle, so the file is read again only after the last puppet has gone.
// The puppet object names these types as its nested implement_t::shared_t,
// anime_inf_t and definition_t.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "olib/counted_string.h"

namespace quenlow {
class tagged_node_t;
}

namespace quenlow::puppet {

using name_t = counted_string_t;

// One step of an animation's timeline.
struct anime_part_t {
    static constexpr uint32_t kDuration = 1u << 0;    // value is the step's duration
    static constexpr uint32_t kCount = 1u << 1;       // value's low half counts plays
    static constexpr uint32_t kStart = 1u << 2;       // start offset in the named animation
    static constexpr uint32_t kName = 1u << 3;        // plays the named part animation
    static constexpr uint32_t kEndMarker = 1u << 31;  // end of a timeline (no part)

    uint32_t flags = 0;
    // A duration (double) or a play count (its low 32 bits): one field, as stored.
    uint64_t value = 0;
    double start = 0;
    name_t name;

    double duration() const;
    int32_t count() const { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
    void set_duration(double seconds);
    void set_count(int32_t plays);
};

// Events fired while an animation plays.
struct event_t {
    enum kind_t : int32_t { kSound = 0, kCallback = 1, kSmoke = 2 };
    explicit event_t(kind_t k) : kind(k) {}
    virtual ~event_t() = default;
    kind_t kind;
};
struct sound_t : event_t {
    sound_t() : event_t(kSound) {}
    counted_string_t sound;  // empty: none
    float volume = 1.0f;
};
struct callback_t : event_t {
    callback_t() : event_t(kCallback) {}
    int32_t number = 0;
    double value = 0;
};
struct smoke_t : event_t {
    smoke_t() : event_t(kSmoke) {}
    int32_t locater = -1;  // into the definition's locater names
    float size = 0;
    bool cloud = false;
};

using part_list_t = std::vector<anime_part_t>;

// An animation as read, before compiling.
struct anime_source_t {
    std::shared_ptr<const part_list_t> parts;  // shared with definitions that borrow it
    double lead = 0;
    double loop_start = 0;
    double loop_end = std::numeric_limits<double>::quiet_NaN();
    uint8_t loop = 0;
};

struct anime_inf_t {
    // The group the puppet hands out as the animation record.
    struct record_t {
        double lead = 0;
        double loop_start = 0;
        double loop_end = 0;
        double length = 0;  // may be infinite
        uint8_t loop = 0;
    };

    std::unique_ptr<anime_source_t> source;   // null once compiled
    std::map<double, anime_part_t> timeline;  // the last entry is the end marker
    std::multimap<double, std::unique_ptr<event_t>> events;
    record_t record;
    name_t follow;  // empty: none
    float front_offset = std::numeric_limits<float>::quiet_NaN();

    bool compiled() const { return source == nullptr; }
};
using anime_map_t = std::unordered_map<name_t, std::shared_ptr<anime_inf_t>>;

struct definition_t {
    anime_map_t animations;
    anime_map_t generated_active;
    anime_map_t generated_passive;
    uint32_t style = 0;  // direction suffix "%s_00" instead of "%s_0"
    uint32_t model = 0;  // handed to the model loader
    std::vector<counted_string_t> locaters;
    std::vector<uint32_t> shadows;  // indexes into locaters
};

// The length in seconds of the part's own animation of that name (its first direction
// variant), or 0; the compiler asks it for steps that play a named animation.
using variant_length_fn = std::function<double(const name_t& name)>;

class shared_t {
public:
    // The live table, or a new one loaded from "btPuppet" (empty when the file is
    // missing or its root is not an object).
    static std::shared_ptr<shared_t> get();
    // A table from a parsed document (the loader's second half); values of the
    // wrong type are skipped and logged under the file's name.
    static std::shared_ptr<shared_t> from_document(const tagged_node_t& root, const char* file = "btPuppet");

    // The definition under (letter, name), created empty when absent.
    definition_t& definition(char letter, const name_t& name);
    // Null when absent; creates nothing.
    const definition_t* find_definition(char letter, const name_t& name) const;

    // Resolves an animation of `def` (defined under `letter`) by name: its own, then
    // the part list of the empty-named definition's, then a generated one; compiled
    // before it is returned.
    anime_inf_t& find_anime(char letter, definition_t& def, const name_t& name, bool passive,
                            const variant_length_fn& variant_length);

    // The pooled, upper-cased copy of a name.
    name_t intern(const name_t& name);

    size_t letter_count() const { return table_.size(); }

private:
    void load(const tagged_node_t& root, const char* file);
    std::map<uint8_t, std::unordered_map<name_t, definition_t>> table_;
    std::unordered_set<name_t> pool_;
};

// Compiles an animation's source into its timeline (nothing when already compiled).
void compile_anime(anime_inf_t& anime, const variant_length_fn& variant_length);

// The length of `count` plays of an animation of length `length` starting at `start`
// (has_start: whether the step gives a start offset).
double plays_length(double length, double start, int32_t count, bool has_start);

}  // namespace quenlow::puppet
