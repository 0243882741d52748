// The outlines of what a picture covers, traced from its alpha samples as the picture is drawn,
// row by row: marching squares at half opacity, each crossing placed between two samples by linear
// interpolation, so that an anti-aliased edge is found to a small fraction of a pixel and a round
// edge comes out round rather than as a staircase.
//
// Only two rows and the outlines not yet closed are held at a time: a picture of any height costs
// memory for its width and its outlines, never for its area.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "outline/polygon.h"

namespace tarnis::outline {

// Where the samples lie on the page: sample (column, row) is the pixel whose centre is at
// origin + ((column + 0.5) * pixelSize, (row + 0.5) * pixelSize), in points, y down the page.
struct PictureGrid {
    int width = 0;
    double pixelSize = 1;
    point origin;
};

// By default a sample counts as covered from this alpha on (of 255): at least half opaque.
inline constexpr unsigned char kCoveredAlpha = 128;

class CoverageTracer {
public:
    // `simplification`: each finished outline loses the points that lie within this distance (in
    // points) of the line through their neighbours (Douglas-Peucker), 0 to keep every crossing.
    // `coveredAlpha`: the alpha (1 to 255) from which a sample counts as covered.
    CoverageTracer(const PictureGrid& grid, double simplification,
                   unsigned char coveredAlpha = kCoveredAlpha);

    // The next row of `grid.width` alpha samples, top row first.
    void addRow(const unsigned char* alpha);

    // Ends the picture (everything around it is transparent) and gives every outline: outer
    // boundaries and holes turn opposite ways, so that the non-zero rule fills what is covered.
    Rings finish();

    // Points in the outlines finished so far, for a caller that bounds them.
    std::size_t finishedPoints() const { return finishedPoints_; }

private:
    struct Chain {
        std::deque<point> points;
        std::uint64_t head = 0, tail = 0;  // the crossings at its ends
    };

    // One cell between the previous row and `row` (both padded by a transparent sample at each
    // end), at padded column p.
    void traceCell(const unsigned char* above, const unsigned char* below, int p);
    void addSegment(std::uint64_t fromId, const point& from, std::uint64_t toId, const point& to);
    void close(std::size_t chain);
    std::size_t newChain();
    bool covered(unsigned char alpha) const { return alpha >= coveredAlpha_; }

    PictureGrid grid_;
    double simplification_;
    unsigned char coveredAlpha_;
    int row_ = -1;  // the row `previous_` holds; -1 is the transparent row above the picture
    std::vector<unsigned char> previous_, current_;
    std::vector<Chain> chains_;
    std::vector<std::size_t> freeChains_;
    std::unordered_map<std::uint64_t, std::size_t> headAt_, tailAt_;
    Rings finished_;
    std::size_t finishedPoints_ = 0;
};

// A closed ring with the points dropped that lie within `tolerance` of the line through the
// points kept around them (Douglas-Peucker, from the two points farthest apart).
Ring simplified(const Ring& ring, double tolerance);

}  // namespace tarnis::outline
