/*
 * Answers battle parameter lookups from a lazily loaded document kept in a single static holder.
 * The holder owns the document together with an index of pointers into it, so a reference from
 * btparam_find into the document is valid only until btparam_reset. Callers fetch an object by id
 * and hand it to the number or lottery readers. Those return the caller's default or an empty list
 * when a member is missing or has the wrong type.
 */
#include "data/battle_params.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "olib/tagged_convert.h"
#include "platform/os/c_numbers.h"

namespace quenlow {

namespace {

std::unique_ptr<btparam_holder_t>& holder() {
    static std::unique_ptr<btparam_holder_t> instance;
    return instance;
}

// Strings and booleans do not count, even a string made of digits.
bool is_number(const tagged_node_t& node) {
    const unsigned type = node.scalar_type();
    return type == kTaggedInt || type == kTaggedUint || type == kTaggedFloat;
}

double number_of(const tagged_node_t& node) {
    return tagged_get_double(node).value;
}

// A member name as a decimal integer (0 when it is not one), as atoi reads it.
int32_t name_as_integer(std::string_view name) {
    // The view need not end in a zero byte, which strtoll requires, hence the copy.
    const std::string text(name);
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Values outside the range are clamped, not wrapped: "3000000000" gives 2147483647. Trailing
    // text is ignored, so "12abc" gives 12.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

double name_as_real(std::string_view name) {
    const std::string text(name);
    return platform::os::ReadCDouble(text.c_str());
}

// Static, so the reference btparam_find returns outlives the call.
const tagged_node_t& empty_object() {
    static const tagged_node_t object = tagged_node_t::make_object();
    return object;
}

// The first numeric element at or after `from`; null when none.
const tagged_node_t* first_number_from(const tagged_node_t& array, size_t from) {
    for (size_t i = from; i < array.size(); ++i)
        if (is_number(*array.at(i))) return array.at(i);
    return nullptr;
}

}  // namespace

std::unique_ptr<btparam_holder_t> btparam_load() {
    auto loaded = std::make_unique<btparam_holder_t>();
    // The document is stored in the holder before any node address is taken, since the index
    // points into it. Handing the holder on moves only the pointer, so those addresses stay good.
    loaded->document = LoadDataDocument({"btParam", 0, false});
    const tagged_node_t& root = loaded->document.root;
    if (!root.is_object()) return loaded;
    for (const auto& member : *root.object()) {
        if (!member.value.is_object()) continue;
        const int32_t id = name_as_integer(member.key.text());
        // Id 0 also stands for a name that is not a number, so it is never indexed. When two names
        // give the same id, such as "7" and "07", emplace keeps the first.
        if (id != 0) loaded->objects.emplace(id, &member.value);
    }
    return loaded;
}

void btparam_reset(std::unique_ptr<btparam_holder_t> replacement) {
    holder() = std::move(replacement);
}

const tagged_node_t& btparam_find(int32_t id) {
    // A failed load still leaves a holder with no objects, so a missing file is not read again on
    // each lookup.
    if (!holder()) holder() = btparam_load();
    const auto it = holder()->objects.find(id);
    return it != holder()->objects.end() ? *it->second : empty_object();
}

double btparam_number(const tagged_node_t& object, std::string_view name, double fallback) {
    const tagged_node_t* member = object.find(name);
    if (member == nullptr) return fallback;
    if (member->is_array()) {
        const tagged_node_t* number = first_number_from(*member, 0);
        return number != nullptr ? number_of(*number) : fallback;
    }
    return is_number(*member) ? number_of(*member) : fallback;
}

double btparam_number_at(const tagged_node_t& object, std::string_view name, double fallback,
                         const btparam_index_fn& index) {
    const tagged_node_t* member = object.find(name);
    if (member == nullptr) return fallback;
    if (!member->is_array()) return is_number(*member) ? number_of(*member) : fallback;
    const size_t count = member->size();
    if (count == 0) return fallback;
    // Without an index function the search starts at element 0, as in btparam_number.
    const size_t at = index ? index(count) : 0;
    if (at < count) {
        // The search only goes forward: in [10, "x", 30] index 1 gives 30, but in [10, "x"] it
        // gives the default.
        const tagged_node_t* number = first_number_from(*member, at);
        return number != nullptr ? number_of(*number) : fallback;
    }
    const tagged_node_t& last = *member->at(count - 1);
    return is_number(last) ? number_of(last) : fallback;
}

// In the chosen element the member names are weights and the values are ids. {"30": [5, 6], "10":
// 7} yields 5 and 6 at 15 each and 7 at 10, with a total of 40.
drop_lottery_t btparam_deliverable_lottery(const tagged_node_t& object, uint32_t n) {
    drop_lottery_t result;
    const tagged_node_t* deliverable = object.find("deliverable");
    if (deliverable == nullptr || !deliverable->is_array()) return result;
    const size_t count = deliverable->size();
    const tagged_node_t* chosen = nullptr;
    if (n < count) {
        // `n` counts elements of every type, and one that is not an object passes the choice to
        // the next object after it.
        for (size_t i = n; i < count && chosen == nullptr; ++i)
            if (deliverable->at(i)->is_object()) chosen = deliverable->at(i);
    } else if (count > 0 && deliverable->at(count - 1)->is_object()) {
        chosen = deliverable->at(count - 1);
    }
    if (chosen == nullptr) return result;
    for (const auto& member : *chosen->object()) {
        const double weight = name_as_real(member.key.text());
        // Written as a negation so that a NaN weight is rejected along with zero and negative
        // ones.
        if (!(weight > 0.0)) continue;
        const tagged_node_t& value = member.value;
        if (value.is_array() && value.size() > 0) {
            // The weight is split over the full array size before zero ids are skipped: {"30": [5,
            // 0]} gives id 5 a share of 15, and the total is 15, not 30.
            const double share = weight / static_cast<double>(value.size());
            for (const tagged_node_t& element : *value.array()) {
                const int32_t id = tagged_to_int_or(element, 0);
                if (id == 0) continue;
                result.candidates.push_back({share, id});
                result.total += share;
            }
            continue;
        }
        const int32_t id = tagged_to_int_or(value, 0);
        if (id == 0) continue;
        result.candidates.push_back({weight, id});
        result.total += weight;
    }
    return result;
}

}  // namespace quenlow
