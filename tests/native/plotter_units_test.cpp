// Points to the plotter's integer units of 0.025 mm, and the values the plotter must never receive.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "job_text.h"

namespace tarnis {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ToPlotterUnits, OneInchIs1016Units) {
    EXPECT_EQ(toPlotterUnits(72), 1016);
    EXPECT_EQ(toPlotterUnits(-72), -1016);
    EXPECT_EQ(toPlotterUnits(0), 0);
    EXPECT_NEAR(toPlotterUnits(1), 1016.0 / 72, 1e-12);
    EXPECT_NEAR(toPlotterUnits(648), 9144, 1e-9);
}

struct RoundingCase {
    double units;
    std::optional<std::int32_t> expected;
};

void expectRounding(std::initializer_list<RoundingCase> cases) {
    for (const RoundingCase& c : cases) {
        const std::optional<std::int32_t> actual = roundPlotterUnits(c.units);
        if (c.expected) {
            EXPECT_EQ(actual, c.expected) << "units " << testing::PrintToString(c.units);
        } else {
            EXPECT_FALSE(actual) << "units " << testing::PrintToString(c.units) << " gave "
                                 << *actual;
        }
    }
}

// Truncation toward zero after adding a half: below zero a value moves up by up to a unit, and a
// whole number of units is written one unit nearer to zero.
TEST(RoundPlotterUnits, AddsAHalfThenTruncatesTowardZero) {
    expectRounding({
        {1016, 1016},
        {-1016, -1015},
        {-3, -2},
        {14.111, 14},
        {14.5, 15},
        {2.5, 3},
        {0.5, 1},
        {-3.7, -3},
        {-1.5, -1},
        {-2.5, -2},
        {-1016.6, -1016},
    });
}

TEST(RoundPlotterUnits, EverythingBetweenMinusOneAndAHalfAndOneHalfIsZero) {
    expectRounding({{-1.4999999999999998, 0},
                    {-1.25, 0},
                    {-1, 0},
                    {-0.5, 0},
                    {-0.0, 0},
                    {0, 0},
                    {0.25, 0},
                    {0.4999999, 0}});
}

TEST(RoundPlotterUnits, RefusesWhatA32BitCoordinateCannotHold) {
    expectRounding({
        {2147483647.4, 2147483647},
        {2147483647.5, std::nullopt},
        {-2147483648.5, -2147483648},
        {-2147483649.0, -2147483648},
        {-2147483649.5, std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {kInfinity, std::nullopt},
        {-kInfinity, std::nullopt},
        {kNaN, std::nullopt},
    });
}

TEST(PlotterCoordinate, ConvertsPointsThenRounds) {
    EXPECT_EQ(plotterCoordinate(72), 1016);
    EXPECT_EQ(plotterCoordinate(-0.2622047244094488), -3);  // -3.7 units
    EXPECT_EQ(plotterCoordinate(1.5e8), 2116666667);
    EXPECT_FALSE(plotterCoordinate(1.6e8));  // 2.26e9 units
    EXPECT_FALSE(plotterCoordinate(1e308));  // overflows to infinity on the way
    EXPECT_FALSE(plotterCoordinate(kNaN));
}

}  // namespace
}  // namespace tarnis
