#include "outline/coverage_tracing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace tarnis::outline {

namespace {

// Where the iso-level lies between two samples, as a fraction of the way from the first: always
// strictly between them, since the samples are whole numbers on either side of a half.
double crossingAt(double level, unsigned char from, unsigned char to) {
    return (level - from) / (static_cast<double>(to) - from);
}

// Marks the points to keep between first and last (both kept), iteratively.
void keepBetween(const Ring& ring, std::size_t first, std::size_t last, double tolerance,
                 std::vector<bool>& keep) {
    std::vector<std::pair<std::size_t, std::size_t>> spans = {{first, last}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        double farthest = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = distanceToLine(ring[i], ring[a], ring[b % ring.size()]);
            if (d > farthest) farthest = d, at = i;
        }
        if (farthest > tolerance) {
            keep[at] = true;
            spans.push_back({a, at});
            spans.push_back({at, b});
        }
    }
}

}  // namespace

Ring simplified(const Ring& ring, double tolerance) {
    if (ring.size() < 4 || tolerance <= 0) return ring;
    // Anchors: the first point and the one farthest from it, both surely on the outline's hull.
    std::size_t opposite = 0;
    double farthest = -1;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const double d = std::hypot(ring[i].x - ring[0].x, ring[i].y - ring[0].y);
        if (d > farthest) farthest = d, opposite = i;
    }
    std::vector<bool> keep(ring.size(), false);
    keep[0] = keep[opposite] = true;
    keepBetween(ring, 0, opposite, tolerance, keep);
    keepBetween(ring, opposite, ring.size(), tolerance, keep);  // index size() is point 0 again
    Ring kept;
    for (std::size_t i = 0; i < ring.size(); ++i)
        if (keep[i]) kept.push_back(ring[i]);
    return kept;
}

CoverageTracer::CoverageTracer(const PictureGrid& grid, double simplification,
                               unsigned char coveredAlpha)
    : grid_(grid),
      simplification_(simplification),
      coveredAlpha_(std::max<unsigned char>(coveredAlpha, 1)),
      previous_(static_cast<std::size_t>(grid.width) + 2, 0),
      current_(static_cast<std::size_t>(grid.width) + 2, 0) {}

void CoverageTracer::addRow(const unsigned char* alpha) {
    std::memcpy(current_.data() + 1, alpha, static_cast<std::size_t>(grid_.width));
    const unsigned char* above = previous_.data();
    const unsigned char* below = current_.data();
    const int cells = grid_.width + 1;
    for (int p = 0; p < cells; ++p) {
        const bool tl = covered(above[p]), tr = covered(above[p + 1]);
        const bool bl = covered(below[p]), br = covered(below[p + 1]);
        // Most cells lie wholly inside or wholly outside: nothing crosses them.
        if (tl == tr && tl == bl && tl == br) continue;
        traceCell(above, below, p);
    }
    std::swap(previous_, current_);
    ++row_;
}

Rings CoverageTracer::finish() {
    const std::vector<unsigned char> transparent(static_cast<std::size_t>(grid_.width), 0);
    addRow(transparent.data());
    // Every outline closes inside the transparent frame around the picture.
    Rings rings = std::move(finished_);
    finished_.clear();
    return rings;
}

// The four corners of a cell in clockwise order on the page (y down): top-left, top-right,
// bottom-right, bottom-left; its edge i runs from corner i to corner i + 1. A crossing on an edge
// is an entry when the walk goes from transparent to covered there, an exit otherwise. Each
// segment runs from an exit to an entry, which keeps the covered side on the same hand
// everywhere. A cell with four crossings (a saddle) is resolved by its centre, the mean of its
// corners: a covered centre joins the covered corners (each exit pairs with the entry after it),
// a transparent one separates them (each exit pairs with the entry before it).
void CoverageTracer::traceCell(const unsigned char* above, const unsigned char* below, int p) {
    const unsigned char value[4] = {above[p], above[p + 1], below[p + 1], below[p]};
    const int r = row_ + 1;  // the row `below` holds; `above` is r - 1
    const double s = grid_.pixelSize;
    auto x = [&](double paddedColumn) { return grid_.origin.x + (paddedColumn - 0.5) * s; };
    auto y = [&](double row) { return grid_.origin.y + (row + 0.5) * s; };
    const std::uint64_t stride = static_cast<std::uint64_t>(grid_.width) + 2;
    const double level = coveredAlpha_ - 0.5;
    auto crossing = [level](unsigned char from, unsigned char to) {
        return crossingAt(level, from, to);
    };
    // Horizontal edges are keyed by their row and left column, vertical ones by their lower row
    // and column; rows count from the transparent row above the picture.
    auto horizontalId = [&](int row, int column) {
        return ((static_cast<std::uint64_t>(row + 1) * stride + static_cast<std::uint64_t>(column))
                << 1);
    };
    auto verticalId = [&](int row, int column) { return horizontalId(row, column) | 1; };

    struct Crossing {
        std::uint64_t id = 0;
        point at;
        bool entry = false;
    };
    Crossing crossings[4];
    int count = 0;
    for (int edge = 0; edge < 4; ++edge) {
        const unsigned char a = value[edge], b = value[(edge + 1) % 4];
        if (covered(a) == covered(b)) continue;
        Crossing& c = crossings[count++];
        c.entry = !covered(a);
        // Each crossing is computed from its edge's samples in one fixed order (left to right,
        // top to bottom), so that both cells sharing an edge place it at the same point.
        switch (edge) {
            case 0:  // top: above[p] -> above[p + 1]
                c.id = horizontalId(r - 1, p);
                c.at = {x(p + crossing(above[p], above[p + 1])), y(r - 1)};
                break;
            case 1:  // right: above[p + 1] -> below[p + 1]
                c.id = verticalId(r, p + 1);
                c.at = {x(p + 1), y(r - 1 + crossing(above[p + 1], below[p + 1]))};
                break;
            case 2:  // bottom: below[p] -> below[p + 1]
                c.id = horizontalId(r, p);
                c.at = {x(p + crossing(below[p], below[p + 1])), y(r)};
                break;
            default:  // left: above[p] -> below[p]
                c.id = verticalId(r, p);
                c.at = {x(p), y(r - 1 + crossing(above[p], below[p]))};
                break;
        }
    }
    if (count == 2) {
        const Crossing& exit = crossings[0].entry ? crossings[1] : crossings[0];
        const Crossing& entry = crossings[0].entry ? crossings[0] : crossings[1];
        addSegment(exit.id, exit.at, entry.id, entry.at);
        return;
    }
    const double centre = (value[0] + value[1] + value[2] + value[3]) / 4.0;
    const int step = centre >= coveredAlpha_ - 0.5 ? 1 : 3;  // the entry after, or the entry before
    for (int i = 0; i < 4; ++i) {
        if (crossings[i].entry) continue;
        const Crossing& entry = crossings[(i + step) % 4];
        addSegment(crossings[i].id, crossings[i].at, entry.id, entry.at);
    }
}

std::size_t CoverageTracer::newChain() {
    if (!freeChains_.empty()) {
        const std::size_t index = freeChains_.back();
        freeChains_.pop_back();
        return index;
    }
    chains_.emplace_back();
    return chains_.size() - 1;
}

void CoverageTracer::addSegment(std::uint64_t fromId, const point& from, std::uint64_t toId,
                                const point& to) {
    const auto before = tailAt_.find(fromId);  // a chain that ends where this segment starts
    const auto after = headAt_.find(toId);     // a chain that starts where this segment ends
    const bool joinsBefore = before != tailAt_.end(), joinsAfter = after != headAt_.end();
    if (joinsBefore && joinsAfter) {
        const std::size_t first = before->second, second = after->second;
        tailAt_.erase(before);
        headAt_.erase(after);
        if (first == second) {
            close(first);
            return;
        }
        // The shorter chain's points move to the other.
        Chain& a = chains_[first];
        Chain& b = chains_[second];
        if (a.points.size() >= b.points.size()) {
            a.points.insert(a.points.end(), b.points.begin(), b.points.end());
            a.tail = b.tail;
            tailAt_[a.tail] = first;
            b = Chain{};
            freeChains_.push_back(second);
        } else {
            b.points.insert(b.points.begin(), a.points.begin(), a.points.end());
            b.head = a.head;
            headAt_[b.head] = second;
            a = Chain{};
            freeChains_.push_back(first);
        }
    } else if (joinsBefore) {
        const std::size_t index = before->second;
        tailAt_.erase(before);
        chains_[index].points.push_back(to);
        chains_[index].tail = toId;
        tailAt_[toId] = index;
    } else if (joinsAfter) {
        const std::size_t index = after->second;
        headAt_.erase(after);
        chains_[index].points.push_front(from);
        chains_[index].head = fromId;
        headAt_[fromId] = index;
    } else {
        const std::size_t index = newChain();
        chains_[index].points = {from, to};
        chains_[index].head = fromId;
        chains_[index].tail = toId;
        headAt_[fromId] = index;
        tailAt_[toId] = index;
    }
}

void CoverageTracer::close(std::size_t index) {
    Chain& chain = chains_[index];
    Ring ring(chain.points.begin(), chain.points.end());
    chain = Chain{};
    freeChains_.push_back(index);
    ring = simplified(ring, simplification_);
    if (ring.size() < 3) return;
    finishedPoints_ += ring.size();
    finished_.push_back(std::move(ring));
}

}  // namespace tarnis::outline
