/*
 * Implements the copying, converting and printing of a dynamic value kept in a variant whose index
 * is its kind. Larger payloads sit behind owning pointers, and the rest of the code dereferences
 * them without a null test, so the constructors and moves never leave an owning kind with an empty
 * pointer. Conversions switch on the kind, read text through the two number helpers and return a
 * new value. Printing recurses through arrays and objects, and names a boxed type by rewriting its
 * demangled body class.
 */
#include "olib/any.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "olib/float_utils.h"
#include "platform/os/c_numbers.h"
// GCC 12 reports a false "maybe uninitialized" inside <regex> at -O2 with the
// sanitizers; the location of that warning lies in the header.
#if defined(__clang__)
#include <regex>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#endif

namespace any {

namespace {

// The C library's atof and atoll readings of a text (leading blanks, a sign,
// then as many characters as form a number). strtoll saturates where atoll
// would overflow.
double text_to_double(const std::string& text) {
    return platform::os::ReadCDouble(text.c_str());
}
int64_t text_to_int64(const std::string& text) {
    // Base 10 stops at the first character that is not a digit: "2.9" gives 2, "1e3" gives 1, and
    // text without a leading number gives 0.
    return std::strtoll(text.c_str(), nullptr, 10);
}

template <class T>
CAny boxed(T v) {
    // Goes through Box because the constructor from double is deleted.
    return CAny::Box<T>(v);
}

// Numbers print in general notation with 6 significant digits, independent of
// the stream's settings and locale.
template <class T>
void print_number(std::ostream& out, T v) {
    // The result's error code is not tested, since 64 characters hold any output here: at most 20
    // for a 64-bit integer, and six digits with sign, point and exponent for a floating value.
    char buffer[64];
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    } else {
        r = std::to_chars(buffer, buffer + sizeof buffer, v);
    }
    out.write(buffer, r.ptr - buffer);
}

std::string demangled_name(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. When demangling
    // fails, the mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name != nullptr ? std::string(name.get()) : std::string(type.name());
}

// The boxed type's name as it is shown: the body class's name with "class" and
// "struct" dropped, the body template unwrapped and stray blanks removed.
std::string pretty_type_name(const std::type_info& body_type) {
    struct rules_t {
        // The character before the keyword is captured and put back by "$1", so "<class Foo"
        // becomes "<Foo", while a name such as "subclass" is left alone.
        std::regex keyword{R"((^|[^\w])(class|struct)\s+)"};
        std::regex body{R"(^\s*any\s*\:\:\s*detail\s*\:\:\s*any_body_t\s*\<\s*(.+)\s*\>\s*$)"};
        std::regex blank_before_close{R"(\s+\>)"};
        std::regex trailing_blanks{R"(\s+$)"};
    };
    // Static, so the expressions are compiled once, on the first call.
    static const rules_t rules;

    std::string name = std::regex_replace(demangled_name(body_type), rules.keyword, "$1");
    std::smatch match;
    // The match refers into name, so str() must copy the capture out before name is overwritten.
    // The greedy capture can keep a trailing blank: "any::detail::any_body_t<std::vector<int> >"
    // yields "std::vector<int> ", which the last replacement trims.
    if (std::regex_match(name, match, rules.body)) name = match[1].str();
    name = std::regex_replace(name, rules.blank_before_close, ">");
    return std::regex_replace(name, rules.trailing_blanks, "");
}

}  // namespace

CAny::CAny(std::string v)
    : payload_(std::in_place_index<kString>, std::make_unique<std::string>(std::move(v))) {}
CAny::CAny(array_t v) : payload_(std::in_place_index<kArray>, std::make_unique<array_t>(std::move(v))) {}
CAny::CAny(object_t v) : payload_(std::in_place_index<kObject>, std::make_unique<object_t>(std::move(v))) {}

CAny::CAny(std::unique_ptr<body_t> body) {
    // A null body leaves the payload at its default null kind, so a boxed value always has a body
    // to clone or inspect.
    if (body != nullptr) payload_.emplace<kBoxed>(std::move(body));
}

// The owning pointers make the variant itself uncopyable, so each kind is rebuilt by hand. Copying
// an array or object calls this constructor again for each element, which makes the copy deep.
CAny::CAny(const CAny& other) {
    switch (other.kind()) {
        case kNull:
            break;
        case kBool:
            payload_.emplace<kBool>(*other.GetBool());
            break;
        case kInt64:
            payload_.emplace<kInt64>(*other.GetInt64());
            break;
        case kUInt64:
            payload_.emplace<kUInt64>(*other.GetUInt64());
            break;
        case kFloat:
            payload_.emplace<kFloat>(*other.GetFloat());
            break;
        case kString:
            payload_.emplace<kString>(std::make_unique<std::string>(*other.GetString()));
            break;
        case kArray:
            payload_.emplace<kArray>(std::make_unique<array_t>(*other.GetArray()));
            break;
        case kObject:
            payload_.emplace<kObject>(std::make_unique<object_t>(*other.GetObject()));
            break;
        case kBoxed:
            // The held type is unknown here; the virtual clone recreates it.
            payload_.emplace<kBoxed>(other.GetBody()->clone());
            break;
    }
}

CAny::CAny(CAny&& other) noexcept : payload_(std::move(other.payload_)) {
    // Moving a variant keeps its index, so without this reset a moved-from string would still
    // report kString while holding a null pointer, and copying or printing it would dereference
    // null.
    other.payload_.emplace<kNull>();
}

// Through a temporary, so that assigning a value from inside the target's own
// array or object never reads freed memory.
CAny& CAny::operator=(const CAny& other) {
    if (this != &other) {
        // Copying comes before any change to the target, so if it throws, the target keeps its old
        // value.
        CAny copy(other);
        swap(copy);
    }
    return *this;
}

CAny& CAny::operator=(CAny&& other) noexcept {
    if (this != &other) {
        // The source's payload is taken out before the old one is destroyed along with the
        // temporary. This lets a value be replaced by one of its own elements.
        CAny taken(std::move(other));
        swap(taken);
    }
    return *this;
}

CAny::~CAny() = default;

void CAny::SetBoxedDouble(double d) {
    *this = BoxedDouble(d);
}

bool CAny::IsBoxedDouble() const {
    const body_t* body = GetBody();
    return body != nullptr && typeid(*body) == typeid(detail::any_body_t<double>);
}

bool CAny::IsBoxedLongDouble() const {
    const body_t* body = GetBody();
    return body != nullptr && typeid(*body) == typeid(detail::any_body_t<long double>);
}

double* CAny::BoxedDoubleAddress() {
    if (!IsBoxedDouble()) throw std::bad_cast();
    // The type check above is what makes the static_cast valid. The address points into this
    // value's body and dies when the value is reassigned or destroyed.
    return &static_cast<detail::any_body_t<double>*>(GetBody())->value;
}

const CAny& CAny::Find(std::string_view key) const {
    // One null value serves all failed lookups, so a caller cannot tell a non-object, a missing
    // key and a member stored as null apart.
    static const CAny none;
    const object_t* object = GetObject();
    if (object == nullptr) return none;
    auto it = object->find(std::string(key));
    return it != object->end() ? it->second : none;
}

CAny CAny::AsFloat() const {
    switch (kind()) {
        case kBool:
            return CAny(*GetBool() ? 1.0f : 0.0f);
        case kInt64:
            // Large integers lose precision: 16777217 becomes 16777216.
            return CAny(static_cast<float>(static_cast<double>(*GetInt64())));
        case kUInt64:
            return CAny(static_cast<float>(static_cast<double>(*GetUInt64())));
        case kString:
            return CAny(static_cast<float>(text_to_double(*GetString())));
        case kBoxed:
            if (IsBoxedDouble()) return CAny(static_cast<float>(*Unbox<double>()));
            if (IsBoxedLongDouble()) return CAny(static_cast<float>(*Unbox<long double>()));
            return *this;
        default:
            return *this;
    }
}

CAny CAny::AsInt64() const {
    switch (kind()) {
        case kBool:
            return CAny(int64_t{*GetBool() ? 1 : 0});
        case kUInt64:
            // Values above the signed range wrap, so the largest unsigned value becomes -1.
            return CAny(static_cast<int64_t>(*GetUInt64()));
        case kFloat:
            return CAny(float_to_i64(static_cast<double>(*GetFloat())));
        case kString:
            return CAny(text_to_int64(*GetString()));
        case kBoxed:
            if (IsBoxedDouble()) return CAny(float_to_i64(*Unbox<double>()));
            if (IsBoxedLongDouble()) return CAny(long_float_to_i64(*Unbox<long double>()));
            return *this;
        default:
            return *this;
    }
}

// Integers are true when nonzero, but floating values and text are compared with 0.5: the integer
// -3 gives true, while -3.0 and 0.4 give false.
CAny CAny::AsBool() const {
    switch (kind()) {
        case kInt64:
            return CAny(*GetInt64() != 0);
        case kUInt64:
            return CAny(*GetUInt64() != 0);
        case kFloat:
            return CAny(*GetFloat() >= 0.5f);
        case kString:
            return CAny(text_to_double(*GetString()) >= 0.5);
        case kBoxed:
            if (IsBoxedDouble()) return CAny(*Unbox<double>() >= 0.5);
            if (IsBoxedLongDouble()) return CAny(*Unbox<long double>() >= 0.5L);
            return *this;
        default:
            return *this;
    }
}

CAny CAny::AsBoxedDouble() const {
    switch (kind()) {
        case kBool:
            return boxed(*GetBool() ? 1.0 : 0.0);
        case kInt64:
            return boxed(static_cast<double>(*GetInt64()));
        case kUInt64:
            return boxed(static_cast<double>(*GetUInt64()));
        case kFloat:
            return boxed(static_cast<double>(*GetFloat()));
        case kString:
            return boxed(text_to_double(*GetString()));
        case kBoxed:
            if (IsBoxedLongDouble()) return boxed(static_cast<double>(*Unbox<long double>()));
            // A boxed double is already in the wanted form and is copied, as are other boxed
            // types.
            return *this;
        default:
            return *this;
    }
}

void CAny::Print(std::ostream& out, const CAny& value) {
    switch (value.kind()) {
        case kNull:
            out << "unknown";
            return;
        case kBool:
            out << (*value.GetBool() ? "true" : "false");
            return;
        case kInt64:
            print_number(out, *value.GetInt64());
            return;
        case kUInt64:
            print_number(out, *value.GetUInt64());
            return;
        case kFloat:
            print_number(out, static_cast<double>(*value.GetFloat()));
            return;
        case kString: {
            const std::string& s = *value.GetString();
            // Bytes go out unquoted and unescaped, so an array holding the single string "1,2"
            // prints like one holding two integers.
            out.write(s.data(), static_cast<std::streamsize>(s.size()));
            return;
        }
        case kArray: {
            out << '[';
            bool first = true;
            for (const CAny& element : *value.GetArray()) {
                if (!first) out << ',';
                first = false;
                Print(out, element);
            }
            out << ']';
            return;
        }
        case kObject: {
            out << '{';
            bool first = true;
            // Members come in the hash map's order, which is unspecified, so equal objects may
            // print differently.
            for (const auto& [key, member] : *value.GetObject()) {
                if (!first) out << ',';
                first = false;
                out.write(key.data(), static_cast<std::streamsize>(key.size()));
                out << ':';
                Print(out, member);
            }
            out << '}';
            return;
        }
        case kBoxed: {
            if (value.IsBoxedDouble()) {
                print_number(out, *value.Unbox<double>());
            } else if (value.IsBoxedLongDouble()) {
                print_number(out, *value.Unbox<long double>());
            } else {
                const body_t& body = *value.GetBody();
                out << '(' << pretty_type_name(typeid(body)) << ')';
            }
            return;
        }
    }
    // Each case above returns, so this is reached only by a kind outside the enumeration.
    out << "(UNKNOWN)";
}

std::ostream& operator<<(std::ostream& out, const CAny& value) {
    CAny::Print(out, value);
    return out;
}

}  // namespace any
