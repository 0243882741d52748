// Tool paths are held packed for as long as the job is made: what comes back out must be the very
// bits that went in, or the job file's bytes would change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "cubic_segments.h"

namespace tarnis {
namespace {

bool sameBits(const bezier_list& a, const bezier_list& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(bezier)) == 0);
}

struct PackingCase {
    std::string name;
    bezier_list segments;
};

void PrintTo(const PackingCase& packing, std::ostream* out) {
    *out << packing.name;
}

class PackedSegmentsRoundTrip : public ::testing::TestWithParam<PackingCase> {};

TEST_P(PackedSegmentsRoundTrip, GivesBackTheSameBits) {
    const bezier_list& segments = GetParam().segments;
    const cli::PackedSegments packed(segments);
    EXPECT_EQ(packed.size(), segments.size());
    EXPECT_TRUE(sameBits(packed.unpacked(), segments));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Segments, PackedSegmentsRoundTrip,
    ::testing::Values(
        PackingCase{"Empty", {}},
        PackingCase{"ClosedSquareOfLines",
                    {{{0, 0}, {0, 0}, {10, 0}, {10, 0}},
                     {{10, 0}, {10, 0}, {10, -10}, {10, -10}},
                     {{10, -10}, {10, -10}, {0, -10}, {0, -10}},
                     {{0, -10}, {0, -10}, {0, 0}, {0, 0}}}},
        PackingCase{"LinesAndCurvesMixed",
                    {{{0, 0}, {0, 0}, {5, 0}, {5, 0}},
                     {{5, 0}, {7.25, 0.5}, {9, -1.5}, {9, -4}},
                     {{9, -4}, {9, -4}, {9, -8}, {9, -8}}}},
        // One control point on its anchor, the other not: a curve, not a line.
        PackingCase{"CurveWithOneControlPointOnItsAnchor", {{{1, 1}, {1, 1}, {2, 3}, {4, 4}}}},
        // Arcs turned into cubics may start a hair away from where the last one ended.
        PackingCase{"SegmentStartingApartFromThePreviousEnd",
                    {{{0, 0}, {0, 0}, {1, 0}, {1, 0}},
                     {{1.0000000000000002, 0}, {1.0000000000000002, 0}, {2, 0}, {2, 0}}}},
        // -0 equals 0 as a number, but prints differently: kept as written.
        PackingCase{
            "NegativeZeroAgainstZero",
            {{{0, 0}, {-0.0, 0}, {3, -0.0}, {3, 0}}, {{3, -0.0}, {3, -0.0}, {4, 0}, {4, 0}}}},
        // The job writer refuses these: they reach it as they were read.
        PackingCase{"NotANumber", {{{kNaN, 0}, {kNaN, 0}, {1, kNaN}, {1, kNaN}}}}),
    [](const ::testing::TestParamInfo<PackingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tarnis
