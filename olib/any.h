// any::CAny, the engine's dynamic value.
//
// A value holds nothing, a bool, a signed or unsigned 64-bit integer, a single
// float, a byte string (Shift-JIS stays bytes), an array of values, an object
// (string keys to values) or a boxed value of any other type. Doubles are held
// boxed (any::detail::any_body_t<double>). Values own their payload and copy
// deeply; nothing is shared. The battle configuration table, menu item data and
// the camp's records use it; the As... conversions read it as a number or flag.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace any {

namespace detail {

template <class T>
struct any_body_t;

// Base of every boxed value.
template <>
struct any_body_t<void> {
    virtual ~any_body_t() = default;
    // A new copy of the same dynamic type holding a copy of the value.
    virtual std::unique_ptr<any_body_t<void>> clone() const = 0;
    // The held type's name as the run-time type information spells it.
    virtual const char* type_name() const = 0;
};

template <class T>
struct any_body_t : any_body_t<void> {
    T value;

    explicit any_body_t(T v) : value(std::move(v)) {}
    std::unique_ptr<any_body_t<void>> clone() const override { return std::make_unique<any_body_t>(value); }
    const char* type_name() const override { return typeid(T).name(); }
};

}  // namespace detail

class CAny {
public:
    enum Kind : uint32_t {
        kNull = 0,
        kBool = 1,
        kInt64 = 2,
        kUInt64 = 3,
        kFloat = 4,
        kString = 5,
        kArray = 6,
        kObject = 7,
        kBoxed = 8,
    };
    using array_t = std::vector<CAny>;
    using object_t = std::unordered_map<std::string, CAny>;
    using body_t = detail::any_body_t<void>;

    // --- construction: null by default; the kind follows the argument's type ---
    CAny() = default;
    CAny(bool v) : payload_(std::in_place_index<kBool>, v) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T>) CAny(T v)
        : payload_(std::in_place_index<kInt64>, static_cast<int64_t>(v)) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>) CAny(T v)
        : payload_(std::in_place_index<kUInt64>, static_cast<uint64_t>(v)) {}
    CAny(float v) : payload_(std::in_place_index<kFloat>, v) {}
    // Doubles are boxed: use BoxedDouble or SetBoxedDouble.
    CAny(double) = delete;
    CAny(std::string v);
    CAny(std::string_view v) : CAny(std::string(v)) {}
    CAny(const char* v) : CAny(std::string(v)) {}
    CAny(array_t v);
    CAny(object_t v);
    // Takes the body over; a null body gives a null value.
    explicit CAny(std::unique_ptr<body_t> body);

    template <class T>
    static CAny Box(T value) {
        return CAny(std::make_unique<detail::any_body_t<T>>(std::move(value)));
    }
    static CAny BoxedDouble(double d) { return Box<double>(d); }

    // Copies are deep; a moved-from value is null.
    CAny(const CAny& other);
    CAny(CAny&& other) noexcept;
    CAny& operator=(const CAny& other);
    CAny& operator=(CAny&& other) noexcept;
    ~CAny();

    // Replaces the value with a boxed double.
    void SetBoxedDouble(double d);

    // --- inspection ---
    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    bool IsNull() const { return kind() == kNull; }
    bool IsBoxedDouble() const;
    bool IsBoxedLongDouble() const;
    // The number inside a boxed double / long double; std::bad_cast when the
    // value is not one.
    double* BoxedDoubleAddress();

    // Pointers to the payload, null when the value is of another kind.
    const bool* GetBool() const { return std::get_if<kBool>(&payload_); }
    int64_t* GetInt64() { return std::get_if<kInt64>(&payload_); }
    const int64_t* GetInt64() const { return std::get_if<kInt64>(&payload_); }
    uint64_t* GetUInt64() { return std::get_if<kUInt64>(&payload_); }
    const uint64_t* GetUInt64() const { return std::get_if<kUInt64>(&payload_); }
    const float* GetFloat() const { return std::get_if<kFloat>(&payload_); }
    std::string* GetString() { return Owned<kString>(); }
    const std::string* GetString() const { return Owned<kString>(); }
    array_t* GetArray() { return Owned<kArray>(); }
    const array_t* GetArray() const { return Owned<kArray>(); }
    object_t* GetObject() { return Owned<kObject>(); }
    const object_t* GetObject() const { return Owned<kObject>(); }
    body_t* GetBody() { return Owned<kBoxed>(); }
    const body_t* GetBody() const { return Owned<kBoxed>(); }
    // The boxed T, or null when the value is not a boxed T.
    template <class T>
    T* Unbox() {
        auto* body = dynamic_cast<detail::any_body_t<T>*>(GetBody());
        return body != nullptr ? &body->value : nullptr;
    }
    template <class T>
    const T* Unbox() const {
        auto* body = dynamic_cast<const detail::any_body_t<T>*>(GetBody());
        return body != nullptr ? &body->value : nullptr;
    }

    // The member under key of an object; otherwise (or when missing) a shared
    // null value that callers must not change.
    const CAny& Find(std::string_view key) const;

    // --- conversions: a new value, the source unchanged; a kind that has no
    // such reading (null, arrays, objects, other boxed values) is copied ---
    CAny AsFloat() const;
    CAny AsInt64() const;
    CAny AsBool() const;
    CAny AsBoxedDouble() const;

    // Text form: "unknown", "true"/"false", decimal integers, numbers with 6
    // significant digits, strings as their bytes, [a,b], {k:v,...}, and "(type)"
    // for other boxed values.
    static void Print(std::ostream& out, const CAny& value);

    void swap(CAny& other) noexcept { payload_.swap(other.payload_); }

private:
    // The variant's index is the kind.
    using payload_t =
        std::variant<std::monostate, bool, int64_t, uint64_t, float, std::unique_ptr<std::string>,
                     std::unique_ptr<array_t>, std::unique_ptr<object_t>, std::unique_ptr<body_t>>;

    template <size_t I>
    typename std::variant_alternative_t<I, payload_t>::element_type* Owned() const {
        auto* p = std::get_if<I>(&payload_);
        return p != nullptr ? p->get() : nullptr;
    }

    payload_t payload_;
};

std::ostream& operator<<(std::ostream& out, const CAny& value);

}  // namespace any
