#include "outline/placement.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "outline/clipper_units.h"
#include "outline/coverage_tracing.h"
#include "outline/no_fit.h"

namespace tarnis::outline {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::IntRect;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// What the placement works on: the outline grown by half the gap, and by twice the tolerance
// so that neither the arcs' chords nor the simplification (each at most the tolerance) cut into
// the half gap; then simplified.
Paths workingOutline(const Rings& outline, const placement_settings& s) {
    const double t = std::max(s.tolerance, 1e-3);
    Rings grown = grow(outerBoundaries(outline), s.gap / 2 + 2 * t, t);
    Rings out;
    for (const Ring& ring : grown) out.push_back(simplified(ring, t));
    Paths paths = toClipper(outerBoundaries(out));
    for (Path& path : paths) path = withoutShallowDents(path, t * kClipperUnitsPerPoint);
    return paths;
}

double turnDegrees(int turn, int turns) {
    return 360.0 * turn / turns;
}

point turnedPoint(const point& p, double degrees) {
    const double quarters = degrees / 90;
    if (quarters == std::floor(quarters)) {
        switch (((static_cast<int>(quarters) % 4) + 4) % 4) {
            case 0:
                return p;
            case 1:
                return {-p.y, p.x};
            case 2:
                return {-p.x, -p.y};
            default:
                return {p.y, -p.x};
        }
    }
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

bool overlaps(const IntRect& a, const IntRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Paths clip(const Paths& subject, const Paths& clipPaths, ClipperLib::ClipType type) {
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(clipPaths, ClipperLib::ptClip, true);
    Paths out;
    c.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

Path rectanglePath(const IntRect& r) {
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

// One design in one turn: its working outline and where its origin may go on an empty sheet.
struct Variant {
    int design = 0;
    int turn = 0;
    Paths outline;
    std::vector<Path> pieces;  // convex
    IntRect bounds{};
    // Bands of the positions inside the inner-fit rectangle, top to bottom, each the band's
    // positions clear of the keep-out zones.
    cInt bandTop = 0;
    cInt bandHeight = 1;
    std::vector<Paths> emptySheet;
};

// The free positions of one variant on one sheet, band by band.
struct FreeBands {
    std::vector<Paths> bands;
    std::vector<IntRect> bounds;
    std::size_t first = 0;  // bands before it are empty

    void advance() {
        while (first < bands.size() && bands[first].empty()) ++first;
    }
};

struct Sheet {
    std::vector<FreeBands> free;  // per variant
    cInt extent = std::numeric_limits<cInt>::min();
};

}  // namespace

// Everything that does not depend on the order: the variants, their empty-sheet positions and
// the no-fit polygons, computed when first asked for and kept.
class PlacementContext {
public:
    PlacementContext(const std::vector<design_outline>& designs, const sheet_area& area,
                     const placement_settings& settings)
        : designs_(designs), settings_(settings), turns_(std::max(1, settings.turns)) {
        const IntRect areaRect{toClipper(point{area.bounds.left, area.bounds.top}).X,
                               toClipper(point{area.bounds.left, area.bounds.top}).Y,
                               toClipper(point{area.bounds.right, area.bounds.bottom}).X,
                               toClipper(point{area.bounds.right, area.bounds.bottom}).Y};
        const std::vector<Path> zones = convexPieces(toClipper(area.keepOut));

        cInt tallest = 0;
        for (std::size_t d = 0; d < designs.size(); ++d) {
            const Paths base = workingOutline(designs[d].outline, settings);
            for (int t = 0; t < turns_; ++t) {
                Variant v;
                v.design = static_cast<int>(d);
                v.turn = t;
                v.outline = turned(base, turnDegrees(t, turns_));
                v.bounds = boundsOf(v.outline);
                v.pieces = convexPieces(v.outline);
                tallest = std::max(tallest, v.bounds.bottom - v.bounds.top);
                variants_.push_back(std::move(v));
            }
        }
        nfps_.resize(variants_.size() * variants_.size());
        computed_.assign(nfps_.size(), 0);

        // Bands twice as tall as the tallest outline: a no-fit polygon reaches into two or three.
        const cInt bandHeight = std::max<cInt>(2 * tallest, toClipper(point{0, 100}).Y);
        for (Variant& v : variants_) {
            const Path fit = innerFitRectangle(areaRect, v.outline);
            if (fit.empty()) continue;
            const IntRect f = boundsOf({fit});
            const Paths blocked = zones.empty() ? Paths{} : noFitPolygonOfPieces(zones, v.pieces);
            v.bandTop = f.top;
            v.bandHeight = bandHeight;
            for (cInt top = f.top; top < f.bottom; top += bandHeight) {
                const IntRect band{f.left, top, f.right, std::min(f.bottom, top + bandHeight)};
                v.emptySheet.push_back(
                    clip({rectanglePath(band)}, blocked, ClipperLib::ctDifference));
            }
        }
    }

    const std::vector<Variant>& variants() const { return variants_; }
    int turns() const { return turns_; }
    const std::vector<design_outline>& designs() const { return designs_; }

    // The positions at which variant `moving` overlaps variant `fixed` placed at the origin.
    // Computed for `fixed` upright and turned with it: the no-fit polygon turns with both outlines.
    const Paths& noFit(std::size_t fixed, std::size_t moving) {
        const std::size_t key = fixed * variants_.size() + moving;
        if (!computed_[key]) {
            const Variant& f = variants_[fixed];
            const Variant& m = variants_[moving];
            if (f.turn == 0) {
                nfps_[key] = noFitPolygonOfPieces(f.pieces, m.pieces);
            } else {
                const int relative = ((m.turn - f.turn) % turns_ + turns_) % turns_;
                const std::size_t uprightFixed = static_cast<std::size_t>(f.design) * turns_;
                const std::size_t relativeMoving =
                    static_cast<std::size_t>(m.design) * turns_ + relative;
                nfps_[key] =
                    turned(noFit(uprightFixed, relativeMoving), turnDegrees(f.turn, turns_));
            }
            computed_[key] = 1;
        }
        return nfps_[key];
    }

    Sheet emptySheet() const {
        Sheet sheet;
        sheet.free.resize(variants_.size());
        for (std::size_t v = 0; v < variants_.size(); ++v) {
            FreeBands& f = sheet.free[v];
            f.bands = variants_[v].emptySheet;
            for (const Paths& band : f.bands) f.bounds.push_back(boundsOf(band));
            f.advance();
        }
        return sheet;
    }

private:
    const std::vector<design_outline>& designs_;
    placement_settings settings_;
    int turns_;
    std::vector<Variant> variants_;
    std::vector<Paths> nfps_;
    std::vector<char> computed_;
};

namespace {

struct Candidate {
    std::size_t variant = 0;
    IntPoint position{};
    cInt bottom = 0;  // of the placed outline
    cInt left = 0;
};

// The top-most, then left-most free position of a variant on a sheet.
bool topLeftPosition(const FreeBands& free, IntPoint& best) {
    if (free.first >= free.bands.size()) return false;
    bool found = false;
    for (const Path& path : free.bands[free.first])
        for (const IntPoint& p : path)
            if (!found || p.Y < best.Y || (p.Y == best.Y && p.X < best.X)) {
                best = p;
                found = true;
            }
    return found;
}

placement runOrder(PlacementContext& context, const std::vector<int>& order) {
    const std::vector<Variant>& variants = context.variants();
    const int turns = context.turns();
    const std::size_t designCount = context.designs().size();

    std::vector<int> remaining(designCount, 0);
    for (int d : order) ++remaining[static_cast<std::size_t>(d)];
    std::vector<std::size_t> firstSheetWithRoom(designCount, 0);

    placement result;
    std::vector<Sheet> sheets;
    for (int d : order) {
        const std::size_t design = static_cast<std::size_t>(d);
        bool placed = false;
        for (std::size_t s = firstSheetWithRoom[design]; !placed; ++s) {
            const bool fresh = s == sheets.size();
            if (fresh) sheets.push_back(context.emptySheet());
            Sheet& sheet = sheets[s];

            bool found = false;
            Candidate best;
            for (int t = 0; t < turns; ++t) {
                const std::size_t v =
                    design * static_cast<std::size_t>(turns) + static_cast<std::size_t>(t);
                IntPoint p;
                if (!topLeftPosition(sheet.free[v], p)) continue;
                const Candidate c{v, p, p.Y + variants[v].bounds.bottom,
                                  p.X + variants[v].bounds.left};
                if (!found || c.bottom < best.bottom ||
                    (c.bottom == best.bottom && c.left < best.left)) {
                    best = c;
                    found = true;
                }
            }
            if (!found) {
                if (fresh) throw design_does_not_fit(d);
                if (s == firstSheetWithRoom[design]) ++firstSheetWithRoom[design];
                continue;
            }

            --remaining[design];
            sheet.extent = std::max(sheet.extent, best.bottom);
            const Variant& chosen = variants[best.variant];
            result.copies.push_back({d, static_cast<int>(s), turnDegrees(chosen.turn, turns),
                                     fromClipper(best.position)});

            // Every variant still to be placed loses the positions where it would overlap.
            for (std::size_t w = 0; w < variants.size(); ++w) {
                if (remaining[static_cast<std::size_t>(variants[w].design)] == 0) continue;
                FreeBands& free = sheet.free[w];
                if (free.first >= free.bands.size()) continue;
                const Paths& nfp = context.noFit(best.variant, w);
                const Paths moved = translated(nfp, best.position.X, best.position.Y);
                const IntRect reach = boundsOf(moved);
                const Variant& target = variants[w];
                const cInt from = (reach.top - target.bandTop) / target.bandHeight;
                const cInt to = (reach.bottom - target.bandTop) / target.bandHeight;
                for (cInt b = std::max<cInt>(from, static_cast<cInt>(free.first));
                     b <= to && b < static_cast<cInt>(free.bands.size()); ++b) {
                    const std::size_t k = static_cast<std::size_t>(b);
                    if (free.bands[k].empty() || !overlaps(free.bounds[k], reach)) continue;
                    free.bands[k] = clip(free.bands[k], moved, ClipperLib::ctDifference);
                    free.bounds[k] = boundsOf(free.bands[k]);
                }
                free.advance();
            }
            placed = true;
        }
    }
    result.sheets = static_cast<int>(sheets.size());
    if (!sheets.empty()) result.lastSheetExtent = fromClipper(IntPoint{0, sheets.back().extent}).y;
    return result;
}

double outlineArea(const design_outline& d) {
    return coveredArea(d.outline);
}

bool better(const placement& a, const placement& b) {
    if (a.sheets != b.sheets) return a.sheets < b.sheets;
    return a.lastSheetExtent < b.lastSheetExtent - 1e-6;
}

// Orders of the copies: each design's copies together, designs by a key, largest first (ties by
// design number); or the designs taken in turn, one copy each.
std::vector<int> groupedOrder(const std::vector<design_outline>& designs,
                              const std::vector<double>& key) {
    std::vector<int> ids(designs.size());
    std::iota(ids.begin(), ids.end(), 0);
    std::stable_sort(ids.begin(), ids.end(), [&key](int a, int b) {
        return key[static_cast<std::size_t>(a)] > key[static_cast<std::size_t>(b)];
    });
    std::vector<int> order;
    for (int d : ids)
        for (int i = 0; i < designs[static_cast<std::size_t>(d)].copies; ++i) order.push_back(d);
    return order;
}

std::vector<int> alternatingOrder(const std::vector<design_outline>& designs,
                                  const std::vector<double>& key) {
    const std::vector<int> grouped = groupedOrder(designs, key);
    std::vector<int> ids;
    for (int d : grouped)
        if (std::find(ids.begin(), ids.end(), d) == ids.end()) ids.push_back(d);
    std::vector<int> left(designs.size());
    for (std::size_t d = 0; d < designs.size(); ++d) left[d] = std::max(0, designs[d].copies);
    std::vector<int> order;
    while (order.size() < grouped.size())
        for (int d : ids)
            if (left[static_cast<std::size_t>(d)] > 0) {
                --left[static_cast<std::size_t>(d)];
                order.push_back(d);
            }
    return order;
}

}  // namespace

std::vector<int> designsThatDoNotFit(const std::vector<design_outline>& designs,
                                     const sheet_area& area, const placement_settings& settings) {
    PlacementContext context(designs, area, settings);
    std::vector<int> misfits;
    for (std::size_t d = 0; d < designs.size(); ++d) {
        bool fits = false;
        for (int t = 0; t < context.turns() && !fits; ++t)
            for (const Paths& band : context
                                         .variants()[d * static_cast<std::size_t>(context.turns()) +
                                                     static_cast<std::size_t>(t)]
                                         .emptySheet)
                if (!band.empty()) fits = true;
        if (!fits) misfits.push_back(static_cast<int>(d));
    }
    return misfits;
}

placement placeInOrder(const std::vector<design_outline>& designs, const std::vector<int>& order,
                       const sheet_area& area, const placement_settings& settings) {
    PlacementContext context(designs, area, settings);
    return runOrder(context, order);
}

placement placeCopies(const std::vector<design_outline>& designs, const sheet_area& area,
                      const placement_settings& settings) {
    PlacementContext context(designs, area, settings);
    std::size_t total = 0;
    for (const design_outline& d : designs)
        total += static_cast<std::size_t>(std::max(0, d.copies));

    std::vector<double> byArea, byLength;
    for (const design_outline& d : designs) {
        const box b = boundsOf(d.outline);
        byArea.push_back(outlineArea(d));
        byLength.push_back(std::max(b.width(), b.height()));
    }
    std::vector<std::vector<int>> orders = {
        groupedOrder(designs, byArea), alternatingOrder(designs, byArea),
        groupedOrder(designs, byLength), alternatingOrder(designs, byLength)};
    // Each run costs about the same per copy and turn: fewer runs for many copies or turns.
    int runs = std::clamp(settings.orders, 1, static_cast<int>(orders.size()));
    if (total > 1000 || context.turns() > 4)
        runs = 1;
    else if (total > 300)
        runs = std::min(runs, 2);

    // The grid, when its boxes fit at all (they are coarser than the outlines), is the one to beat;
    // a placement by outline that ties with it is kept instead.
    std::optional<placement> best;
    try {
        best = placeOnGrid(designs, area, settings);
    } catch (const design_does_not_fit&) {
    }
    for (int i = 0; i < runs; ++i) {
        if (i > 0 && orders[static_cast<std::size_t>(i)] == orders[static_cast<std::size_t>(i) - 1])
            continue;
        placement candidate = runOrder(context, orders[static_cast<std::size_t>(i)]);
        if (!best || better(candidate, *best) || (best->grid && !better(*best, candidate)))
            best = std::move(candidate);
    }
    return *best;
}

Rings placedOutline(const Rings& outline, const placed_copy& copy) {
    Rings out;
    out.reserve(outline.size());
    for (const Ring& ring : outline) {
        Ring moved;
        moved.reserve(ring.size());
        for (const point& p : ring) {
            const point q = turnedPoint(p, copy.degrees);
            moved.push_back({q.x + copy.offset.x, q.y + copy.offset.y});
        }
        out.push_back(std::move(moved));
    }
    return out;
}

placement placeOnGrid(const std::vector<design_outline>& designs, const sheet_area& area,
                      const placement_settings& settings) {
    const double half = settings.gap / 2;
    const double left = area.bounds.left + half, right = area.bounds.right - half;
    const double top = area.bounds.top + half, bottom = area.bounds.bottom - half;
    std::vector<box> zones;
    for (const Ring& zone : area.keepOut) {
        box b = boundsOf({zone});
        zones.push_back({b.left - half, b.top - half, b.right + half, b.bottom + half});
    }
    auto clear = [&](double x, double y, double w, double h) {
        if (x + w > right || y + h > bottom) return false;
        for (const box& z : zones)
            if (x < z.right && z.left < x + w && y < z.bottom && z.top < y + h) return false;
        return true;
    };
    // How many cells of w x h an empty sheet holds.
    auto perSheet = [&](double w, double h) {
        int n = 0;
        for (double y = top; y + h <= bottom; y += h + settings.gap)
            for (double x = left; x + w <= right; x += w + settings.gap)
                if (clear(x, y, w, h)) ++n;
        return n;
    };

    placement result;
    result.grid = true;
    int sheet = -1;
    double x = 0, y = 0, nextRow = 0, extent = 0;
    double w = 0, h = 0;
    // Rows follow each other down the sheet; a row that does not fit opens the next sheet.
    auto newRow = [&] {
        x = left;
        if (sheet < 0 || nextRow + h > bottom) {
            ++sheet;
            y = top;
            extent = 0;
        } else {
            y = nextRow;
        }
        nextRow = y + h + settings.gap;
    };
    for (std::size_t d = 0; d < designs.size(); ++d) {
        const box upright = boundsOf(designs[d].outline);
        double degrees = 0;
        box b = upright;
        if (settings.turns % 4 == 0) {
            const box quarter = boundsOf(placedOutline(designs[d].outline, {0, 0, 90, {}}));
            if (perSheet(quarter.width(), quarter.height()) >
                perSheet(upright.width(), upright.height())) {
                degrees = 90;
                b = quarter;
            }
        }
        w = b.width();
        h = b.height();
        if (designs[d].copies > 0 && perSheet(w, h) == 0)
            throw design_does_not_fit(static_cast<int>(d));
        int toPlace = std::max(0, designs[d].copies);
        if (toPlace > 0) newRow();  // each design starts a row of its own
        while (toPlace > 0) {
            if (x + w > right) newRow();
            if (clear(x, y, w, h)) {
                result.copies.push_back(
                    {static_cast<int>(d), sheet, degrees, {x - b.left, y - b.top}});
                extent = std::max(extent, y + h);
                --toPlace;
            }
            x += w + settings.gap;
        }
    }
    result.sheets = sheet + 1;
    result.lastSheetExtent = extent + half;
    return result;
}

}  // namespace tarnis::outline
