// printf formats from data files: only the conversions the caller passes are taken.
#include "olib/checked_format.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlow {
namespace checked_format_test {

TEST(CheckedFormatTest, FormatsOnlyWhenTheConversionsFitTheArguments) {
    // The "sd" passed below stands for a string argument followed by an int. A format may use
    // fewer conversions than that, but not more, nor other types or another order. "%*d" fails
    // because the star takes an argument of its own.
    const std::pair<const char*, bool> cases[] = {
        {"%s B%dF", true},  {"%s", true},       {"no conversion", true}, {"100%% %s", true},
        {"%-8s%03x", true}, {"%d %s", false},   {"%s%s", false},         {"%s %n", false},
        {"%*d", false},     {"%s %ld", false},  {"%s %f", false},        {"%s %d %d", false},
        {"%", false},       {"%s %.*d", false},
    };
    for (const auto& [format, fits] : cases) EXPECT_EQ(format_fits(format, "sd"), fits) << format;

    std::string out;
    EXPECT_TRUE(checked_format(out, "%s B%dF", "sd", "Cave", 3));
    EXPECT_EQ(out, "Cave B3F");
    // A refused format clears the output, so "Cave B3F" from the earlier call doesn't survive.
    EXPECT_FALSE(checked_format(out, "%s%s", "sd", "Cave", 3));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(checked_format(out, nullptr, "s", "x"));
}

}  // namespace
}  // namespace quenlow
