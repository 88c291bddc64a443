#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

#include "olib/checksum.h"
#include "olib/critical_section.h"
#include "olib/dpi.h"
#include "olib/float_utils.h"
#include "olib/module_info.h"
#include "olib/text_fixes.h"
#include "olib/time_utils.h"
#include "olib/timer_callbacks.h"

namespace utilities_test {

TEST(RoundHalfEvenTest, RoundsTiesToEven) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {2.4, 2},
        {-2.6, -3},
        {0.5, 0},
        {1.5, 2},
        {-0.5, -0},
        {-1.5, -2},
        {7.0, 7},
        {-7.0, -7},
        {0.0, 0},
        {1e300, 1e300},
        {0.49999999999999994, 0},                  // x + 0.5 would round up to 1
        {4503599627370497.0, 4503599627370497.0},  // integral above 2^52 stays
        {-4503599627370497.0, -4503599627370497.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_half_even(c.in), c.out) << c.in;
        const auto f = static_cast<float>(c.in);
        if (std::abs(c.in) < 1e7) {
            EXPECT_EQ(round_half_even_f(f), static_cast<float>(c.out)) << c.in;
        }
    }
    EXPECT_EQ(round_half_even_f(0.49999997f), 0.0f);
    EXPECT_EQ(round_half_even_f(8388609.0f), 8388609.0f);
    EXPECT_TRUE(std::isnan(round_half_even(NAN)));
    EXPECT_EQ(round_half_even(INFINITY), INFINITY);
}

TEST(NeighbourTest, NextDoubleDown) {
    const double denorm = std::numeric_limits<double>::denorm_min();
    const double cases[] = {1.0, -1.0, 1e-300, -1e-300, denorm, -DBL_MAX, DBL_MAX, 123.456};
    for (double x : cases) EXPECT_EQ(next_double_down(x), std::nextafter(x, -INFINITY)) << x;
    EXPECT_EQ(next_double_down(0.0), -denorm);
    EXPECT_EQ(next_double_down(-0.0), -denorm);
    EXPECT_EQ(next_double_down(INFINITY), DBL_MAX);
    EXPECT_EQ(next_double_down(-INFINITY), -INFINITY);
    EXPECT_TRUE(std::isnan(next_double_down(NAN)));
}

TEST(NeighbourTest, NextFloatUp) {
    const float denorm = std::numeric_limits<float>::denorm_min();
    const float cases[] = {1.0f, -1.0f, 1e-30f, -1e-30f, -denorm, FLT_MAX, -FLT_MAX, 123.456f};
    for (float x : cases) EXPECT_EQ(next_float_up(x), std::nextafter(x, INFINITY)) << x;
    EXPECT_EQ(next_float_up(0.0f), denorm);
    EXPECT_EQ(next_float_up(-0.0f), denorm);
    EXPECT_EQ(next_float_up(-INFINITY), -FLT_MAX);
    EXPECT_EQ(next_float_up(INFINITY), INFINITY);
    EXPECT_TRUE(std::isnan(next_float_up(NAN)));
}

TEST(WrapToPeriodTest, WrapsIntoThePeriod) {
    struct Case {
        float period, x, out;
    };
    const Case cases[] = {
        {360, 370, 10},     {360, -10, 350},     {360, -360, 0},       {360, 360, 0},       {360, 0, 0},
        {360, 725, 5},      {360, -725, 355},    {360, INFINITY, 360}, {360, -INFINITY, 0}, {0, 5, 0},
        {0, -5, 0},         {0, INFINITY, 0},    {0, NAN, 0},          {-1, 5, 0},          {-INFINITY, 5, 0},
        {1.5f, 4.0f, 1.0f}, {1.5f, -0.5f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quenlow::period_wrap_t{c.period}.wrap_to_period(c.x), c.out) << c.period << " " << c.x;
    EXPECT_TRUE(std::isnan(quenlow::period_wrap_t{360}.wrap_to_period(NAN)));
    EXPECT_TRUE(std::isnan(quenlow::period_wrap_t{NAN}.wrap_to_period(1)));
    EXPECT_TRUE(std::isnan(quenlow::period_wrap_t{INFINITY}.wrap_to_period(1)));
}

TEST(WrapIntoRangeTest, KeepsIndexesInTheCyclicRange) {
    const std::tuple<int32_t, int32_t, int32_t, int32_t> wraps[] = {
        {-1, 0, 8, 7},
        {8, 0, 8, 0},
        {17, 0, 8, 1},
        {-9, 0, 8, 7},
        {5, 3, 3, 3},                                  // an empty range gives low
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},  // no overflow in 64 bits
        {INT32_MIN, -1, INT32_MAX, 0},
    };
    for (const auto& [v, lo, hi, expected] : wraps)
        EXPECT_EQ(quenlow::wrap_into_range(v, lo, hi), expected) << v;
}

TEST(TextFixesTest, MakesEveryLineEndCrLf) {
    struct Case {
        const wchar_t* in;
        std::wstring out;
    };
    const Case cases[] = {
        {L"a\rb\nc\r\nd", L"a\r\nb\r\nc\r\nd"},
        {L"\n\r", L"\r\n\r\n"},
        {L"\r\r\n", L"\r\n\r\n"},
        {L"x\r", L"x\r\n"},
        {L"plain", L"plain"},
        {nullptr, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeLineEndsW(c.in, -1), c.out);
    EXPECT_EQ(NormalizeLineEndsW(L"a\r\nb", 2), L"a\r\n");  // a CR cut from its LF
}

TEST(ChecksumTest, MatchesZlibOverExactly128Bytes) {
    std::array<unsigned char, 256> block{};
    EXPECT_EQ(Crc32Of128(block.data()), crc32(0L, block.data(), 128));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7 + 3);
    const uint32_t crc = Crc32Of128(block.data());
    EXPECT_EQ(crc, crc32(0L, block.data(), 128));
    block[200] ^= 0xFF;  // beyond the 128 bytes
    EXPECT_EQ(Crc32Of128(block.data()), crc);
    block[127] ^= 0x01;
    EXPECT_NE(Crc32Of128(block.data()), crc);
}

TEST(ClockTest, NeverGoesBack) {
    double last = GetTimeSeconds();
    EXPECT_GE(last, 0.0);
    for (int i = 0; i < 10000; ++i) {
        const double now = GetTimeSeconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(ClockTest, AReadingThatStepsBackRepeatsTheLastValue) {
    quenlow::monotonic_seconds_t clock;
    EXPECT_EQ(clock.update(1.0), 1.0);
    EXPECT_EQ(clock.update(0.5), 1.0);
    EXPECT_EQ(clock.update(1.0), 1.0);
    EXPECT_EQ(clock.update(2.5), 2.5);
}

double g_fixed_clock = 0.0;

TEST(ClockTest, AnOverrideStandsInForTheGameClockButNotTheRealOne) {
    g_fixed_clock = 1234.5;
    SetClockOverride([] { return g_fixed_clock; });
    EXPECT_EQ(GetTimeSeconds(), 1234.5);
    g_fixed_clock += 1.0 / 60.0;
    EXPECT_EQ(GetTimeSeconds(), 1234.5 + 1.0 / 60.0);
    EXPECT_LT(GetRealTimeSeconds(), 1000.0);  // the real clock goes on as before
    SetClockOverride(nullptr);
    EXPECT_LT(GetTimeSeconds(), 1000.0);
}

// Counts its runs and can unregister a timer (itself or another) when it runs.
struct TimerProbe {
    int runs = 0;
    uint32_t last_id = 0;
    uint32_t unregister_on_run = 0;
};

void CountRun(uint32_t id, void* context) {
    auto* probe = static_cast<TimerProbe*>(context);
    ++probe->runs;
    probe->last_id = id;
    if (probe->unregister_on_run != 0) UnregisterTimerCallback(probe->unregister_on_run);
}

TEST(TimerCallbackTest, RunsDueCallbacksUntilUnregistered) {
    TimerProbe a, b;
    const uint32_t id_a = RegisterTimerCallback(&CountRun, &a);
    const uint32_t id_b = RegisterTimerCallback(&CountRun, &b);
    ASSERT_NE(id_a, 0u);
    ASSERT_NE(id_b, 0u);
    EXPECT_NE(id_a, id_b);
    EXPECT_EQ(RegisterTimerCallback(nullptr, &a), 0u);

    const double t = GetTimeSeconds() + 1.0;
    EXPECT_EQ(RunDueTimerCallbacks(t), 2);
    EXPECT_EQ(a.runs, 1);
    EXPECT_EQ(a.last_id, id_a);
    EXPECT_EQ(b.last_id, id_b);

    EXPECT_EQ(RunDueTimerCallbacks(t + 0.005), 0);  // 10 ms have not passed
    EXPECT_EQ(RunDueTimerCallbacks(t + 0.011), 2);

    UnregisterTimerCallback(id_a);
    EXPECT_EQ(RunDueTimerCallbacks(t + 0.030), 1);
    EXPECT_EQ(a.runs, 2);
    EXPECT_EQ(b.runs, 3);
    UnregisterTimerCallback(id_b);
    UnregisterTimerCallback(12345678);  // unknown: ignored
    EXPECT_EQ(RunDueTimerCallbacks(t + 1.0), 0);
}

TEST(TimerCallbackTest, ACallbackMayUnregisterDuringThePass) {
    TimerProbe first, second;
    const uint32_t id_first = RegisterTimerCallback(&CountRun, &first);
    const uint32_t id_second = RegisterTimerCallback(&CountRun, &second);
    first.unregister_on_run = id_second;  // ids run in order, so `second` is removed before its turn
    EXPECT_EQ(RunDueTimerCallbacks(GetTimeSeconds() + 1.0), 1);
    EXPECT_EQ(second.runs, 0);
    UnregisterTimerCallback(id_first);
}

TEST(CriticalSectionTest, GuardLeavesOnExceptionAndLockIsRecursive) {
    quenlow::critical_section_t section;
    try {
        quenlow::critical_section_guard_t outer(&section);
        quenlow::critical_section_guard_t inner(&section);  // the owner may enter again
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    bool free_elsewhere = false;
    std::thread([&] {
        free_elsewhere = section.try_lock();
        if (free_elsewhere) section.unlock();
    }).join();
    EXPECT_TRUE(free_elsewhere);

    int depth = 1;
    { quenlow::depth_guard_t guard(&depth); }
    EXPECT_EQ(depth, 0);
}

TEST(DpiTest, DefaultsTo96UntilAProviderAnswers) {
    uint32_t x = 0, y = 0;
    GetDpiForMonitorOrWindow(nullptr, nullptr, &x, &y);
    EXPECT_EQ(x, 96u);
    EXPECT_EQ(y, 96u);

    DpiProvider old = SetDpiProvider([](void*, void* window, uint32_t* dx, uint32_t* dy) {
        if (window == nullptr) return false;
        *dx = 144;
        *dy = 120;
        return true;
    });
    int window = 0;
    float sx = 0, sy = 0;
    GetWindowDpiScale(&window, &sx, &sy);
    EXPECT_EQ(sx, 1.5f);
    EXPECT_EQ(sy, 1.25f);
    GetWindowDpiScale(nullptr, &sx, &sy);  // the provider cannot tell
    EXPECT_EQ(sx, 1.0f);
    SetDpiProvider(old);
}

TEST(ModuleInfoTest, FallsBackWithoutAVersionRecord) {
    SetVersionResource(nullptr);
    EXPECT_EQ(GetProductVersion(), nullptr);
    EXPECT_EQ(GetVersionString("CompanyName"), "");
    EXPECT_EQ(GetCompanyName(), "HalvessaWorks");
    EXPECT_EQ(GetModuleBaseName(), "olib_tests");
    EXPECT_EQ(GetFileDescription(), "olib_tests");
    EXPECT_EQ(GetProductName(), "olib_tests");
    const std::string path = GetModulePathA();
    EXPECT_EQ(path.substr(path.size() - 11), "/olib_tests");
    const ProductHeader header = GetProductHeader();
    EXPECT_EQ(header.major, 0);
    EXPECT_TRUE(header.file_description.empty());
}

TEST(ModuleInfoTest, ReadsTheInstalledRecord) {
    static constexpr VersionTranslation kTranslations[] = {{0x0411, 0x04B0}, {0x0409, 0x04B0}};
    static constexpr VersionString kStrings[] = {
        {0x0409, 0x04B0, "FileDescription", L"English description"},
        {0x0409, 0x04B0, "LegalCopyright", L"(c) English"},
        {0x0411, 0x04B0, "FileDescription", L"日本語"},
        {0x0411, 0x04B0, "CompanyName", L"Company"},
        {0x0407, 0x04B0, "ProductName", L"not in the translation list"},
    };
    VersionResource resource;
    resource.fixed.product_version_ms = 0x00020003;
    resource.fixed.product_version_ls = 0x00040005;
    resource.translations = kTranslations;
    resource.strings = kStrings;
    SetVersionResource(&resource);

    EXPECT_EQ(GetProductVersion(), &resource.fixed);
    EXPECT_EQ(GetFileDescription(), "\x93\xfa\x96\x7b\x8c\xea");  // first translation, Shift-JIS
    EXPECT_EQ(GetCompanyName(), "Company");
    EXPECT_EQ(GetProductName(), "olib_tests");
    const ProductHeader header = GetProductHeader();
    EXPECT_EQ(header.file_description, L"English description");  // the last translation wins
    EXPECT_EQ(header.legal_copyright, L"(c) English");
    EXPECT_EQ(header.major, 2);
    EXPECT_EQ(header.minor, 3);
    EXPECT_EQ(header.build, 4);
    SetVersionResource(nullptr);
}

}  // namespace utilities_test

TEST(FloatToInteger, DefinedResultsForNanAndOutOfRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(float_to_i64(nan), 0);
    EXPECT_EQ(float_to_i64(inf), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(float_to_i64(-inf), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(float_to_i64(-2.9), -2);
    EXPECT_EQ(float_to_i32(3e10), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(float_to_i32(-3e10), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(float_to_i32(nan), 0);
    EXPECT_EQ(float_to_u32(-1.0), 0xFFFFFFFFu);  // the signed range wraps like an integer payload
    EXPECT_EQ(float_to_u32(5e9), 0xFFFFFFFFu);
    EXPECT_EQ(float_to_u64(1e30), std::numeric_limits<uint64_t>::max());
}
