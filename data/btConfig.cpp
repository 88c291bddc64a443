/*
 * Turns the root array of a tagged document into a vector whose positions are the config ids, and
 * answers typed reads from it. The getters go through find, which calls ensure; that loads the
 * table when none is held and then checks the markers. Load and marker errors are logged, and
 * reads still get an answer. A non-null `values` means loading was attempted, even if it failed,
 * so there is no second attempt until reset.
 */
#include "data/btConfig.h"

#include <exception>
#include <stdexcept>

#include "olib/log_stream.h"
#include "olib/odlDeserialize.h"
#include "olib/tagged_convert.h"

namespace quenlow {

namespace {

constexpr const char* kSource = "data\\btConfig";

}  // namespace

// Constant initialization makes the table usable from other static initializers, whatever their
// order.
constinit config_table_t btConfig("btConfig");

// A scalar that cannot be read leaves the switch and ends at the log lines, like an unsupported
// type. The null returned still fills its place in the table, so later ids do not shift.
any::CAny config_value_from_tagged(const tagged_node_t& node, uint32_t index) {
    if (node.is_scalar()) {
        const uint8_t* tag = node.tag();
        const uint8_t* end = node.end();
        switch (node.scalar_type()) {
            case kTaggedUint:
                if (auto v = tagged_read_u32(tag, end); v.ok) return any::CAny(v.value);
                break;
            case kTaggedInt:
                if (auto v = tagged_read_i32(tag, end); v.ok) return any::CAny(v.value);
                break;
            case kTaggedFloat:
                if (auto v = tagged_read_double(tag, end); v.ok) {
                    const auto single = static_cast<float>(v.value);
                    // A float is stored only when it holds the value exactly: 0.5 is kept as a
                    // float, while 0.1 would change and is boxed as a double.
                    if (static_cast<double>(single) == v.value) return any::CAny(single);
                    any::CAny boxed;
                    boxed.SetBoxedDouble(v.value);
                    return boxed;
                }
                break;
            case kTaggedFalse:
                return any::CAny(false);
            case kTaggedTrue:
                return any::CAny(true);
            default:
                break;
        }
    }
    get_logstream() << kSource << "(" << __LINE__ << "): error: unknown config type. " << index << ":";
    tagged_print(node, get_logstream());
    get_logstream() << log_endl;
    return {};
}

void config_table_t::load() {
    try {
        const data_document_t document = LoadDataDocument({name, copy_keys, throw_when_missing != 0});
        if (!document.root.is_array()) throw std::runtime_error("not array");
        const tagged_node_t::array_t& elements = *document.root.array();
        // Filled on the side and installed last, so an exception midway never leaves a half-filled
        // table.
        auto loaded = std::make_unique<std::vector<any::CAny>>();
        loaded->reserve(elements.size());
        uint32_t index = 0;
        for (const tagged_node_t& element : elements)
            loaded->push_back(config_value_from_tagged(element, index++));
        values = std::move(loaded);
    } catch (const std::exception& error) {
        log_deserialize_error(error, name);
        // Empty rather than null: check_markers and find dereference `values`, and ensure would
        // otherwise load again on each access.
        values = std::make_unique<std::vector<any::CAny>>();
    } catch (...) {
        log_deserialize_error(std::runtime_error("unknown."), name);
        values = std::make_unique<std::vector<any::CAny>>();
    }
}

// Needs `values` to be non-null. Mismatches are only logged, and after a failed load all sixteen
// ids are reported.
void config_table_t::check_markers() {
    for (uint32_t c = 0; c < 16; ++c) {
        const uint32_t id = config_marker_ids[c];
        const any::CAny* value = id < values->size() ? &(*values)[id] : nullptr;
        if (value == nullptr) {
            get_logstream() << kSource << "(" << __LINE__ << "): error: mismatch config id. #" << id
                            << " checker" << c << log_endl;
            continue;
        }
        const int64_t* signed_value = value->GetInt64();
        const uint64_t* unsigned_value = value->GetUInt64();
        // Only the low 32 bits are compared, so the marker matches whether it was stored unsigned
        // or as the signed value -18104593.
        const bool marked = (signed_value && static_cast<uint32_t>(*signed_value) == kConfigMarker) ||
                            (unsigned_value && static_cast<uint32_t>(*unsigned_value) == kConfigMarker);
        if (!marked) {
            get_logstream() << kSource << "(" << __LINE__ << "): error: mismatch config id. #" << id
                            << " checker" << c << " is " << *value << log_endl;
        }
    }
}

void config_table_t::ensure() {
    if (values) return;
    load();
    check_markers();
}

// The pointer refers into the vector, so it must not be kept across a reset.
const any::CAny* config_table_t::find(uint32_t id) {
    ensure();
    return id < values->size() ? &(*values)[id] : nullptr;
}

// An id whose element became null gets the default too, just like an id past the end.
int32_t config_table_t::get_int(uint32_t id, int32_t fallback) {
    const any::CAny* value = find(id);
    if (value == nullptr || value->IsNull()) return fallback;
    const any::CAny number = value->AsInt64();
    // Going through uint32_t keeps the low bits: 4294967295 comes back as -1.
    if (const int64_t* v = number.GetInt64()) return static_cast<int32_t>(static_cast<uint32_t>(*v));
    if (const uint64_t* v = number.GetUInt64()) return static_cast<int32_t>(static_cast<uint32_t>(*v));
    return fallback;
}

// Null entries and values that do not convert to a double both give the default. The number is
// copied out while the converted local is still alive.
double config_table_t::get_double(uint32_t id, double fallback) {
    const any::CAny* value = find(id);
    if (value == nullptr || value->IsNull()) return fallback;
    any::CAny number = value->AsBoxedDouble();
    if (number.IsBoxedDouble()) return *number.BoxedDoubleAddress();
    return fallback;
}

// Any call may be the one that loads the document, so the first can be much slower than the rest.
int32_t config_table_get_int(uint32_t id, int32_t fallback) {
    return btConfig.get_int(id, fallback);
}
double config_table_get_double(uint32_t id, double fallback) {
    return btConfig.get_double(id, fallback);
}

}  // namespace quenlow
