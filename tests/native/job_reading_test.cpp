// A job text read back as the plotter moves: what the preview draws and the tests count.
#include "job_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "job_text.h"

namespace tarnis {

bool operator==(const PlotterPoint& a, const PlotterPoint& b) {
    return a.down == b.down && a.right == b.right;
}
bool operator==(const PlotterStroke& a, const PlotterStroke& b) {
    return a.pen == b.pen && a.points == b.points;
}
void PrintTo(const PlotterStroke& stroke, std::ostream* out) {
    *out << "pen " << stroke.pen << ":";
    for (const PlotterPoint& p : stroke.points) *out << " (" << p.down << "," << p.right << ")";
}

namespace {

struct ReadingCase {
    const char* name;
    std::string job;
    std::vector<PlotterStroke> strokes;
};

void PrintTo(const ReadingCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadJobStrokes : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadJobStrokes, FollowsThePen) {
    EXPECT_EQ(readJobStrokes(GetParam().job), GetParam().strokes);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, ReadJobStrokes,
    ::testing::Values(
        ReadingCase{"crease_and_cut",
                    "MD0,0,9144,6096,5;IN;PA;SP1;PU1016,1016;PD1016,2032,2032,2032;"
                    "SP2;PU0,0;PD0,1016;PU-40,7;PD-40,80,3,80;PU;!PG;",
                    {{1, {{1016, 1016}, {1016, 2032}, {2032, 2032}}},
                     {2, {{0, 0}, {0, 1016}}},
                     {2, {{-40, 7}, {-40, 80}, {3, 80}}}}},
        // The mark record's numbers, "IN", "PA", a bare "PU" and "!PG" move nothing.
        ReadingCase{"nothing_to_cut", "MD0,0,9144,6096,4;IN;PA;SP1;SP2;PU;!PG;", {}},
        // A pen-down before any start has nowhere to begin from.
        ReadingCase{"pen_down_first", "SP2;PD5,5;PU1,2;PD3,4;", {{2, {{1, 2}, {3, 4}}}}},
        // A text cut short keeps what was whole.
        ReadingCase{"cut_short", "SP1;PU1,2;PD3,4,5", {{1, {{1, 2}, {3, 4}}}}},
        ReadingCase{"not_a_number", "SP2;PU1,2;PD3,x,5,6;PD7,8;", {{2, {{1, 2}, {7, 8}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the job text writes, read back: every polyline with its pen, in plotter units from the
// first mark, down first.
TEST(ReadJobStrokes, ReadsBackWhatTheJobTextWrites) {
    const point_list marks = {{0, 0}, {72, 72}};
    const line_list_list crease = {{{{72, 0}, {72, 36}}, {{72, 36}, {0, 36}}}};
    const line_list_list cut = {{{{0, 0}, {144, 0}}}, {{{18, 9}, {9, 18}}}};
    const std::optional<std::string> text = composeJobText("", marks, crease, cut);
    ASSERT_TRUE(text);
    const std::vector<PlotterStroke> expected = {
        {1, {{0, 1016}, {508, 1016}, {508, 0}}},
        {2, {{0, 0}, {0, 2032}}},
        {2, {{127, 254}, {254, 127}}},
    };
    EXPECT_EQ(readJobStrokes(*text), expected) << *text;
}

}  // namespace
}  // namespace tarnis
