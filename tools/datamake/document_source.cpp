/*
 * Parses JSON and writes it as a tagged document through nested tagged_writer_t scopes.
 * build_document opens the root scope and hands each member to put_value, which recurses for
 * containers and passes strings and integers to put_text and put_integer. An object led by
 * "$length" goes through put_places instead, at the root as well as below it. The first failure
 * fills the error string passed down by reference and ends the build, and the bytes are taken from
 * the root scope only after full success.
 */
#include "tools/datamake/document_source.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "olib/tagged_writer.h"
#include "tools/datamake/source_text.h"

namespace quenlow::datamake {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* kLengthKey = "$length";
// Deeper nesting than any document needs is refused rather than recursed into.
constexpr int kMaxDepth = 64;

// Declared ahead because put_places and put_value call each other.
bool put_value(tagged_writer_t& scope, const json& value, int depth, std::string& error);

bool put_text(tagged_writer_t& scope, const std::string& utf8, std::string& error) {
    const std::optional<std::string> text = to_game_text(utf8);
    if (!text) {
        error = "text without a Shift-JIS form: " + utf8;
        return false;
    }
    scope.put_string(std::string_view(*text));
    return true;
}

// The parser holds integers without a minus sign as unsigned and the others as signed, so each
// half tests only its own widths: 3000000000 goes out as uint32, -3000000000 as int64.
bool put_integer(tagged_writer_t& scope, const json& value) {
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            scope.put_int32(static_cast<int32_t>(v));
        else if (v <= std::numeric_limits<uint32_t>::max())
            scope.put_uint32(static_cast<uint32_t>(v));
        else
            scope.put_unsigned(v);
        return true;
    }
    const int64_t v = value.get<int64_t>();
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        scope.put_int32(static_cast<int32_t>(v));
    else
        scope.put_int64(v);
    return true;
}

// The places of a "$length" object: its count and its members by index.
using places_t = std::map<uint64_t, const json*>;
bool index_places(const json& object, uint64_t& n, places_t& at, std::string& error) {
    const json& length = object.begin().value();
    // A negative or fractional length, even 3.0, is not held as unsigned and is refused. The cap
    // bounds the loop in put_places, which runs once per place however few members are given.
    if (!length.is_number_unsigned() || length.get<uint64_t>() > 1u << 20) {
        error = "\"$length\" must be a count up to 1048576";
        return false;
    }
    n = length.get<uint64_t>();
    for (auto it = std::next(object.begin()); it != object.end(); ++it) {
        const std::string& key = it.key();
        // strtoull reports overflow through errno but does not clear it on success, so a stale
        // value would reject a good key.
        errno = 0;
        char* end = nullptr;
        const unsigned long long index = std::strtoull(key.c_str(), &end, 10);
        // strtoull would skip leading spaces and take a sign, so the first character must be a
        // digit. "3a" fails on *end, and "01" after "1" fails in emplace because both name index
        // 1.
        if (key.empty() || key[0] < '0' || key[0] > '9' || errno != 0 || *end != '\0' || index >= n ||
            !at.emplace(index, &it.value()).second) {
            error = "\"" + key + "\" is not a new index below \"$length\"";
            return false;
        }
    }
    return true;
}

// Writes the places of a "$length" object into an open array, null where none is given.
bool put_places(tagged_writer_t& array, const json& object, int depth, std::string& error) {
    uint64_t n = 0;
    places_t at;
    if (!index_places(object, n, at, error)) return false;
    // {"$length": 4, "1": "a", "3": 5} gives null, "a", null, 5.
    for (uint64_t i = 0; i < n; ++i) {
        const auto found = at.find(i);
        if (found == at.end())
            array.put_null();
        else if (!put_value(array, *found->second, depth + 1, error))
            return false;
    }
    return true;
}

bool put_value(tagged_writer_t& scope, const json& value, int depth, std::string& error) {
    // Members of the root come in at depth 1, so 64 levels below the root pass and the 65th is
    // refused.
    if (depth > kMaxDepth) {
        error = "nested too deeply";
        return false;
    }
    switch (value.type()) {
        case json::value_t::null:
            scope.put_null();
            return true;
        case json::value_t::boolean:
            scope.put_bool(value.get<bool>());
            return true;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return put_integer(scope, value);
        // An integer literal too large for 64 bits is also parsed as floating point and lands
        // here.
        case json::value_t::number_float:
            scope.put_double(value.get<double>());
            return true;
        case json::value_t::string:
            return put_text(scope, value.get<std::string>(), error);
        case json::value_t::array: {
            tagged_writer_t array = scope.open_child_array();
            for (const json& element : value)
                if (!put_value(array, element, depth + 1, error)) return false;
            return true;
        }
        case json::value_t::object: {
            // ordered_json keeps the source order, so begin() is the first member as written, and
            // a "$length" further back is an ordinary key. An empty object has no first key to
            // read, hence the test before it.
            if (!value.empty() && value.begin().key() == kLengthKey) {
                tagged_writer_t array = scope.open_child_array();
                return put_places(array, value, depth, error);
            }
            tagged_writer_t object = scope.open_child_object();
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!put_text(object, it.key(), error) || !put_value(object, it.value(), depth + 1, error))
                    return false;
            }
            return true;
        }
        default:
            error = "unsupported JSON value";
            return false;
    }
}

}  // namespace

document_build_t build_document(const std::string& json_text) {
    document_build_t out;
    json root;
    try {
        root = json::parse(json_text);
    } catch (const json::exception& e) {
        out.error = e.what();
        return out;
    }
    const bool sparse = root.is_object() && !root.empty() && root.begin().key() == kLengthKey;
    if (!root.is_array() && !root.is_object()) {
        out.error = "the root must be an object or an array";
        return out;
    }
    tagged_writer_t top = (root.is_array() || sparse) ? tagged_writer_t::open_root_array()
                                                      : tagged_writer_t::open_root_object();
    bool ok = true;
    if (sparse) {
        ok = put_places(top, root, 0, out.error);
    } else if (root.is_array()) {
        for (const json& element : root)
            if (ok) ok = put_value(top, element, 1, out.error);
    } else {
        for (auto it = root.begin(); it != root.end() && ok; ++it)
            ok = put_text(top, it.key(), out.error) && put_value(top, it.value(), 1, out.error);
    }
    // bytes is still empty here, so a partly written tree never leaves with the error.
    if (!ok) return out;
    out.bytes = top.close_scope();
    return out;
}

}  // namespace quenlow::datamake
