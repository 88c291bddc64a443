#include "olib/any.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace anytest {
// Boxed as a type that has no numeric reading, so conversions leave it as it is. Its qualified
// name is part of the text expected in TextForm, so renaming the struct or its namespace changes
// those rows.
struct item_t {
    int id = 0;
};
// Holds a vector, so a copy of the box that shared the payload would show up in CopiesAreDeep.
struct dist_datum_t {
    int count = 0;
    std::vector<int> slots;
};
}  // namespace anytest

namespace any_test {

using any::CAny;

// Prints into a fresh stream, so no formatting left over from an earlier value can affect the
// text.
std::string Text(const CAny& v) {
    std::ostringstream out;
    CAny::Print(out, v);
    return out.str();
}

// Kind and exact payload: floats and doubles by their bits, everything else by
// its text form.
std::string Describe(const CAny& v) {
    // The longest text put here is "d:" with 16 hex digits and the terminator, 19 bytes in all.
    char buffer[64];
    switch (v.kind()) {
        case CAny::kFloat:
            // Comparing bits lets a NaN equal itself and keeps -0 apart from 0, neither of which
            // == on floats would do. 1.0f becomes "f:3f800000".
            std::snprintf(buffer, sizeof buffer, "f:%08x", std::bit_cast<uint32_t>(*v.GetFloat()));
            return buffer;
        case CAny::kBoxed:
            if (v.IsBoxedDouble()) {
                // uint64_t may be unsigned long, so the cast makes the argument match %llx.
                std::snprintf(buffer, sizeof buffer, "d:%016llx",
                              static_cast<unsigned long long>(std::bit_cast<uint64_t>(*v.Unbox<double>())));
                return buffer;
            }
            // Other boxes are compared only by what they print: a long double to its printed
            // digits, a record by its type name. Two item_t boxes with different ids describe
            // alike.
            return "boxed:" + Text(v);
        default:
            // The kind number in front keeps a signed 5 apart from an unsigned 5, and the bool
            // true apart from the string "true".
            return std::to_string(v.kind()) + ":" + Text(v);
    }
}

// Expected values take the same route as actual ones, so a result of the right number but the
// wrong kind still fails.
std::string F(float f) {
    return Describe(CAny(f));
}
std::string D(double d) {
    return Describe(CAny::BoxedDouble(d));
}
std::string I(int64_t i) {
    return Describe(CAny(i));
}
std::string B(bool b) {
    return Describe(CAny(b));
}

TEST(AnyValue, ConstructionKinds) {
    EXPECT_EQ(CAny().kind(), CAny::kNull);
    EXPECT_EQ(CAny(true).kind(), CAny::kBool);
    // A plain int is widened to the signed 64-bit kind, and an unsigned int below to the unsigned
    // one; there is no 32-bit kind to expect.
    EXPECT_EQ(CAny(-5).kind(), CAny::kInt64);
    EXPECT_EQ(CAny(int64_t{-5}).kind(), CAny::kInt64);
    EXPECT_EQ(CAny(5u).kind(), CAny::kUInt64);
    EXPECT_EQ(CAny(uint64_t{5}).kind(), CAny::kUInt64);
    EXPECT_EQ(CAny(1.5f).kind(), CAny::kFloat);
    // A pointer converts to bool by a standard conversion, which C++ prefers to the user-defined
    // one to std::string. Without a constructor that takes the literal as text, this could come
    // out as kBool.
    EXPECT_EQ(CAny("ab").kind(), CAny::kString);
    EXPECT_EQ(CAny(CAny::array_t{}).kind(), CAny::kArray);
    EXPECT_EQ(CAny(CAny::object_t{}).kind(), CAny::kObject);
    EXPECT_EQ(CAny::BoxedDouble(0.5).kind(), CAny::kBoxed);
    // A null body makes a null value, not a box with nothing in it.
    EXPECT_EQ(CAny(std::unique_ptr<CAny::body_t>()).kind(), CAny::kNull);
}

TEST(AnyValue, Conversions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Floats and strings out of range are clamped to these limits: 1e30f gives kMax and -1e30f
    // gives kMin. An unsigned integer is not clamped but keeps its bits, so ~0 becomes -1.
    const int64_t kMin = std::numeric_limits<int64_t>::min();
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    // One source with the result wanted from each of the four conversions. Describe always puts a
    // prefix in front, so an empty string can't be mistaken for a real expectation.
    struct Case {
        const char* name;
        CAny source;
        std::string as_float, as_int64, as_bool, as_double;  // empty: a copy of the source
    };
    const std::string copy;
    // The bool rule depends on the source kind. Integers are true when not zero, so -3 is true;
    // floats, boxed numbers and strings are true from 0.5 up, so 0.49 and -3.0 are both false.
    // Conversion to int64 drops the fraction towards zero (-2.7 gives -2) and turns NaN into 0. A
    // string is read as far as it makes a number: "  -7.9e1xyz" is -79 as a float but -7 as an
    // integer, since the integer reading stops at the point.
    const Case cases[] = {
        {"null", CAny(), copy, copy, copy, copy},
        {"true", CAny(true), F(1.0f), I(1), copy, D(1.0)},
        {"false", CAny(false), F(0.0f), I(0), copy, D(0.0)},
        {"int64 -3", CAny(-3), F(-3.0f), copy, B(true), D(-3.0)},
        {"int64 0", CAny(0), F(0.0f), copy, B(false), D(0.0)},
        // Through double to single: 2^60 + 2^36 + 1 becomes 2^60 + 2^36, a tie that
        // rounds to 2^60 (directly it would round up).
        {"int64 double rounding", CAny(int64_t{1152921573326323713}), F(1152921504606846976.0f), copy,
         B(true), D(1152921573326323712.0)},
        {"uint64 max", CAny(~uint64_t{0}), F(18446744073709551616.0f), I(-1), B(true),
         D(18446744073709551616.0)},
        {"uint64 0", CAny(uint64_t{0}), F(0.0f), I(0), B(false), D(0.0)},
        {"float 0.49", CAny(0.49f), copy, I(0), B(false), D(static_cast<double>(0.49f))},
        {"float 0.5", CAny(0.5f), copy, I(0), B(true), D(0.5)},
        {"float -3", CAny(-3.0f), copy, I(-3), B(false), D(-3.0)},
        {"float -2.7", CAny(-2.7f), copy, I(-2), B(false), D(static_cast<double>(-2.7f))},
        {"float nan", CAny(nan), copy, I(0), B(false), D(static_cast<double>(nan))},
        {"float 1e30", CAny(1e30f), copy, I(kMax), B(true), D(static_cast<double>(1e30f))},
        {"float -1e30", CAny(-1e30f), copy, I(kMin), B(false), D(static_cast<double>(-1e30f))},
        {"float -2^63", CAny(-9223372036854775808.0f), copy, I(kMin), B(false), D(-9223372036854775808.0)},
        {"string 0.5", CAny("0.5"), F(0.5f), I(0), B(true), D(0.5)},
        {"string 12abc", CAny("12abc"), F(12.0f), I(12), B(true), D(12.0)},
        {"string blanks sign", CAny("  -7.9e1xyz"), F(-79.0f), I(-7), B(false), D(-79.0)},
        {"string 0.1", CAny("0.1"), F(0.1f), I(0), B(false), D(0.1)},
        {"string empty", CAny(""), F(0.0f), I(0), B(false), D(0.0)},
        {"string huge", CAny("99999999999999999999"), F(1e20f), I(kMax), B(true), D(1e20)},
        {"array", CAny(CAny::array_t{CAny(1)}), copy, copy, copy, copy},
        {"object", CAny(CAny::object_t{{"a", CAny(2)}}), copy, copy, copy, copy},
        {"boxed double 0.1", CAny::BoxedDouble(0.1), F(0.1f), I(0), B(false), copy},
        {"boxed double -7.9", CAny::BoxedDouble(-7.9), F(-7.9f), I(-7), B(false), copy},
        {"boxed double 0.5", CAny::BoxedDouble(0.5), F(0.5f), I(0), B(true), copy},
        {"boxed double 1e300", CAny::BoxedDouble(1e300), F(INFINITY), I(kMax), B(true), copy},
        {"boxed long double", CAny::Box<long double>(2.75L), F(2.75f), I(2), B(true), D(2.75)},
        {"boxed long double 0.1", CAny::Box<long double>(0.1L), F(0.1f), I(0), B(false),
         D(static_cast<double>(0.1L))},
        {"boxed record", CAny::Box(anytest::item_t{4}), copy, copy, copy, copy},
    };
    for (const auto& c : cases) {
        // Taken before the conversions run, so the last check of the loop can tell whether one of
        // them altered its source.
        const std::string source = Describe(c.source);
        auto expect = [&](const char* what, const CAny& got, const std::string& want) {
            EXPECT_EQ(Describe(got), want.empty() ? source : want) << c.name << " " << what;
        };
        expect("AsFloat", c.source.AsFloat(), c.as_float);
        expect("AsInt64", c.source.AsInt64(), c.as_int64);
        expect("AsBool", c.source.AsBool(), c.as_bool);
        expect("AsBoxedDouble", c.source.AsBoxedDouble(), c.as_double);
        EXPECT_EQ(Describe(c.source), source) << c.name << ": the source is unchanged";
    }
}

TEST(AnyValue, BoxedNumbers) {
    CAny d = CAny::BoxedDouble(0.25);
    CAny ld = CAny::Box<long double>(0.25L);
    CAny record = CAny::Box(anytest::item_t{1});
    CAny number(1.0f);

    // The questions about the box type are answered with false for a value that isn't boxed at
    // all. BoxedDoubleAddress below is stricter and throws both for another boxed type and for a
    // plain float.
    EXPECT_TRUE(d.IsBoxedDouble());
    EXPECT_FALSE(d.IsBoxedLongDouble());
    EXPECT_TRUE(ld.IsBoxedLongDouble());
    EXPECT_FALSE(ld.IsBoxedDouble());
    EXPECT_FALSE(record.IsBoxedDouble());
    EXPECT_FALSE(number.IsBoxedDouble());

    *d.BoxedDoubleAddress() = 3.5;
    // The address points into the box itself, so the write above has changed the value and not a
    // copy.
    EXPECT_EQ(Text(d), "3.5");
    EXPECT_THROW(record.BoxedDoubleAddress(), std::bad_cast);
    EXPECT_THROW(number.BoxedDoubleAddress(), std::bad_cast);

    // typeid names differ between compilers, so the expected name is asked for here and not
    // written out.
    EXPECT_STREQ(d.GetBody()->type_name(), typeid(double).name());

    // Whatever the value held before, it is released (checked under the sanitizer).
    CAny s("to be replaced");
    s.SetBoxedDouble(2.0);
    EXPECT_TRUE(s.IsBoxedDouble());
    EXPECT_EQ(*s.BoxedDoubleAddress(), 2.0);
}

TEST(AnyValue, TextForm) {
    struct Case {
        CAny value;
        std::string want;
    };
    // Numbers print with six significant digits in the manner of %g: 123456789 becomes
    // 1.23457e+08, 0.0001 stays plain and 1e-5 takes an exponent. Strings go out unquoted and byte
    // for byte, so the text of an array can't be read back reliably. A boxed record shows only its
    // type name in parentheses. The string with a NUL needs its explicit length, because the
    // constructor from a literal would stop after "a".
    const Case cases[] = {
        {CAny(), "unknown"},
        {CAny(true), "true"},
        {CAny(false), "false"},
        {CAny(-42), "-42"},
        {CAny(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {CAny(~uint64_t{0}), "18446744073709551615"},
        {CAny(0.1f), "0.1"},
        {CAny(-2.5f), "-2.5"},
        {CAny(100.0f), "100"},
        {CAny(123456789.0f), "1.23457e+08"},
        {CAny(1e-5f), "1e-05"},
        {CAny(0.0001f), "0.0001"},
        {CAny(std::numeric_limits<float>::infinity()), "inf"},
        {CAny("ab"), "ab"},
        {CAny("\x83\x5c\x83\x8a"), "\x83\x5c\x83\x8a"},  // Shift-JIS bytes as they are
        {CAny(std::string("a\0b", 3)), std::string("a\0b", 3)},
        {CAny(CAny::array_t{CAny(1), CAny("ab"), CAny(true)}), "[1,ab,true]"},
        {CAny(CAny::array_t{}), "[]"},
        {CAny(CAny::array_t{CAny(), CAny(CAny::array_t{CAny(2u), CAny(0.5f)})}), "[unknown,[2,0.5]]"},
        {CAny(CAny::object_t{{"key", CAny(CAny::array_t{CAny(1), CAny(2)})}}), "{key:[1,2]}"},
        {CAny(CAny::object_t{}), "{}"},
        {CAny::BoxedDouble(0.1), "0.1"},
        {CAny::BoxedDouble(1234567.0), "1.23457e+06"},
        {CAny::Box<long double>(2.0L / 3.0L), "0.666667"},
        {CAny::Box(anytest::item_t{}), "(anytest::item_t)"},
        {CAny::Box(std::pair<std::shared_ptr<anytest::item_t>, bool>{}),
         "(std::pair<std::shared_ptr<anytest::item_t>, bool>)"},
        {CAny::Box(std::vector<std::pair<int, int>>{}),
         "(std::vector<std::pair<int, int>, std::allocator<std::pair<int, int>>>)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.value), c.want);

    // Two members come in the map's order, whichever that is.
    const std::string two = Text(CAny(CAny::object_t{{"a", CAny(1)}, {"b", CAny("x")}}));
    EXPECT_TRUE(two == "{a:1,b:x}" || two == "{b:x,a:1}") << two;

    // The stream's own settings do not change numbers.
    std::ostringstream out;
    // If these settings took effect, the float would print as 123456792.00, its nearest single
    // value with two decimals.
    out.precision(2);
    out << std::fixed << CAny(123456789.0f) << ' ' << CAny::BoxedDouble(0.125);
    EXPECT_EQ(out.str(), "1.23457e+08 0.125");
}

TEST(AnyValue, FindMembers) {
    const CAny object(CAny::object_t{{"LT", CAny(1)}, {"RB", CAny("x")}});
    EXPECT_EQ(Text(object.Find("LT")), "1");
    EXPECT_EQ(Text(object.Find("RB")), "x");

    const CAny& missing = object.Find("LB");
    // The temporary is gone after this statement. The reference stays valid only because Find
    // returns the shared null value and nothing inside the temporary.
    const CAny& not_object = CAny(5).Find("LT");
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(&missing, &not_object);  // one shared null value
    EXPECT_EQ(Text(missing), "unknown");
}

TEST(AnyValue, CopiesAreDeep) {
    // Held by pointer so that the source can be destroyed before the copies are looked at.
    auto source = std::make_unique<CAny>(CAny::object_t{
        {"list", CAny(CAny::array_t{CAny("one"), CAny("two")})},
        {"record", CAny::Box(anytest::dist_datum_t{3, {1, 2, 3}})},
    });
    CAny copy(*source);
    CAny assigned;
    // Covers copy assignment, while the line above covers the copy constructor.
    assigned = *source;

    // Changing the nested data first makes a shared payload visible as wrong values ("changed", a
    // fourth slot), even where reading freed memory would go unnoticed.
    source->GetObject()->at("list").GetArray()->at(0).GetString()->assign("changed");
    source->GetObject()->at("record").Unbox<anytest::dist_datum_t>()->slots.push_back(4);
    source.reset();

    for (const CAny* v : {&copy, &assigned}) {
        EXPECT_EQ(Text(v->Find("list")), "[one,two]");
        const auto* record = v->Find("record").Unbox<anytest::dist_datum_t>();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->count, 3);
        EXPECT_EQ(record->slots, (std::vector<int>{1, 2, 3}));
    }
    // Unbox with the wrong type gives a null pointer, whereas BoxedDoubleAddress throws.
    EXPECT_EQ(copy.Find("record").Unbox<anytest::item_t>(), nullptr);
}

TEST(AnyValue, MovesHandOverThePayload) {
    CAny a(CAny::array_t{CAny("x"), CAny(2)});
    // The address of the array object. Finding the same address after each move shows that the
    // payload was handed over and not rebuilt.
    const auto* storage = a.GetArray();

    CAny b(std::move(a));
    EXPECT_TRUE(a.IsNull());  // NOLINT(bugprone-use-after-move): moved-from is null
    EXPECT_EQ(b.GetArray(), storage);

    CAny c("old value");
    c = std::move(b);
    EXPECT_TRUE(b.IsNull());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(c.GetArray(), storage);

    // Another name for c, so the assignments below move and copy the value onto itself. An
    // operator that released the target first would lose the array.
    CAny& same = c;
    c = std::move(same);  // self-assignment keeps the value
    EXPECT_EQ(c.GetArray(), storage);
    EXPECT_EQ(Text(c), "[x,2]");
    c = same;
    EXPECT_EQ(Text(c), "[x,2]");
}

TEST(AnyValue, AssignFromOwnMember) {
    // The source lives inside the target's payload; the target must not read it
    // after freeing its old value.
    CAny nested(CAny::array_t{CAny(CAny::array_t{CAny("inner"), CAny(1)}), CAny(2)});
    // The value is [[inner,1],2] and the source is its first element. Freeing the outer array
    // first would destroy the element before it is moved out.
    nested = std::move(nested.GetArray()->at(0));
    EXPECT_EQ(Text(nested), "[inner,1]");

    // The same hazard with copy assignment: the string must be copied before the array that holds
    // it goes.
    nested = nested.GetArray()->at(0);
    EXPECT_EQ(Text(nested), "inner");

    CAny object(CAny::object_t{{"k", CAny(CAny::object_t{{"j", CAny(7)}})}});
    // Find returns a reference into the object's own map, so this too copies from inside the
    // target.
    object = object.Find("k");
    EXPECT_EQ(Text(object), "{j:7}");
}

}  // namespace any_test
