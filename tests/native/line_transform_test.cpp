// Mirroring the polylines and measuring them from the first mark.
#include <gtest/gtest.h>

#include "geometry.h"
#include "shapes.h"

namespace tarnis {
namespace {

using test::same;

// An empty polyline sits between filled ones to show that the structure survives. The fractions
// are exact in binary, so results can be compared without a tolerance.
const line_list_list kLists = {
    {{{1, -2}, {3, -4}}, {{3, -4}, {-5.5, 6.25}}},
    {},
    {{{0, 0}, {0, -0.125}}},
};

// Computes each expected line from the input line at the same place. The size assertions come
// before the indexing they protect; a failed one leaves this helper but not the calling test.
void expectEachLine(const line_list_list& actual, const line_list_list& input,
                    line (*expectedOf)(const line&)) {
    ASSERT_EQ(actual.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        ASSERT_EQ(actual[i].size(), input[i].size()) << "polyline " << i;
        for (std::size_t j = 0; j < input[i].size(); ++j) {
            const line expected = expectedOf(input[i][j]);
            EXPECT_TRUE(same(actual[i][j].start, expected.start) &&
                        same(actual[i][j].end, expected.end))
                << "polyline " << i << " line " << j << ": " << actual[i][j] << ", expected "
                << expected;
        }
    }
}

TEST(FlipLineLists, MirrorsYAndKeepsTheStructure) {
    expectEachLine(flipLineLists(kLists), kLists, [](const line& l) {
        return line{{l.start.x, -l.start.y}, {l.end.x, -l.end.y}};
    });
    EXPECT_TRUE(flipLineLists({}).empty());
}

TEST(ShiftLineLists, MovesTheOriginToZero) {
    const point origin{10, -20};
    const line_list_list shifted = shiftLineLists(kLists, origin);
    // Only a lambda without captures converts to the function pointer taken here, so the origin's
    // 10 and -20 are repeated as numbers and must change with it.
    expectEachLine(shifted, kLists, [](const line& l) {
        return line{{l.start.x - 10, l.start.y + 20}, {l.end.x - 10, l.end.y + 20}};
    });
    // Exact binary fractions: shifting back restores the input.
    expectEachLine(shiftLineLists(shifted, {-10, 20}), kLists, [](const line& l) { return l; });
}

}  // namespace
}  // namespace tarnis
