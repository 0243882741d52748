#include "outline/order_placement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "outline/coverage_tracing.h"
#include "outline/dents.h"
#include "outline/no_fit_units.h"

namespace tarnis::outline {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::IntRect;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// What the placement works on: the outline grown by half the gap, straying outside that by at
// most the tolerance and never inside it. The simplification (either way) saves the most
// work and takes most of the tolerance, twice: once as it strays out, once in the growth beyond
// half the gap that makes up for its straying in. An eighth each goes to the arcs' chords (inside
// their circle by at most that, made up for by the growth too) and to the shallow corners cut off
// (outwards only), which save convex pieces.
Paths workingOutline(const Rings& outline, const placement_settings& settings) {
    const double eighth = std::max(settings.tolerance, 8e-3) / 8;
    const double arcs = eighth, corners = eighth, simplification = 3 * eighth;
    Rings grown = grow(outerBoundaries(outline), settings.gap / 2 + arcs + simplification, arcs);
    Rings out;
    for (const Ring& ring : grown) out.push_back(simplified(ring, simplification));
    Rings working = outerBoundaries(out);
    for (Ring& ring : working) ring = withShallowCornersCut(ring, corners);
    return toClipper(working);
}

// How far the true outline, grown by half the gap, reaches from the origin in one turn.
IntRect reachOf(const Rings& outline, double gap, double degrees) {
    const IntRect b = boundsOf(turned(toClipper(outerBoundaries(outline)), degrees));
    const cInt half = static_cast<cInt>(std::ceil(gap / 2 * kClipperUnitsPerPoint));
    return {b.left - half, b.top - half, b.right + half, b.bottom + half};
}

// The positions from `least` to `most` along one axis; an outline that overhangs by no more than
// kFitTolerance gets the one position that centres it. Widened by a unit each way, so that even
// that one position is a rectangle with an area to clip.
bool fitAlongAxis(cInt& least, cInt& most) {
    const cInt tolerance = toClipper(point{kFitTolerance, 0}).X;
    if (least > most) {
        if (least - most > tolerance) return false;
        least = most = most + (least - most) / 2;
    }
    --least;
    ++most;
    return true;
}

// The positions at which an outline reaching `reach` from its origin lies inside `area`; empty
// when it does not fit.
Path innerFit(const IntRect& area, const IntRect& reach) {
    cInt left = area.left - reach.left, right = area.right - reach.right;
    cInt top = area.top - reach.top, bottom = area.bottom - reach.bottom;
    if (!fitAlongAxis(left, right) || !fitAlongAxis(top, bottom)) return {};
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

double turnDegrees(int turn, int turns) {
    return 360.0 * turn / turns;
}

std::uint64_t vertexCount(const Paths& paths) {
    std::uint64_t count = 0;
    for (const Path& path : paths) count += path.size();
    return count;
}

bool overlaps(const IntRect& a, const IntRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Paths without(const Paths& subject, const Paths& taken) {
    ClipperLib::Clipper c;
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(taken, ClipperLib::ptClip, true);
    Paths out;
    c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

Path rectanglePath(const IntRect& r) {
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

Paths translated(const Paths& paths, cInt dx, cInt dy) {
    Paths out = paths;
    for (Path& path : out)
        for (IntPoint& p : path) {
            p.X += dx;
            p.Y += dy;
        }
    return out;
}

// One design in one turn: its working outline and where its origin may go on an empty sheet.
struct Variant {
    int design = 0;
    int turn = 0;
    Paths outline;
    std::vector<Path> pieces;  // convex
    IntRect bounds{};
    IntRect reach{};  // of the true outline grown by half the gap
    // Bands of the positions inside the inner-fit rectangle, top to bottom, each the band's
    // positions clear of the keep-out zones.
    cInt bandTop = 0;
    cInt bandHeight = 1;
    std::vector<std::shared_ptr<const Paths>> emptySheet;
    std::vector<IntRect> emptySheetBounds;
};

// The free positions of one variant on one sheet, band by band.
struct FreeBands {
    // Shared between sheets and snapshots until clipped: a band clipped is a new one.
    std::vector<std::shared_ptr<const Paths>> bands;
    std::vector<IntRect> bounds;
    std::size_t first = 0;  // bands before it are empty

    void advance() {
        while (first < bands.size() && bands[first]->empty()) ++first;
    }
};

struct Sheet {
    std::vector<FreeBands> free;  // per variant
    cInt extent = std::numeric_limits<cInt>::min();
};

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
    for (const Path& path : *free.bands[free.first])
        for (const IntPoint& p : path)
            if (!found || p.Y < best.Y || (p.Y == best.Y && p.X < best.X)) {
                best = p;
                found = true;
            }
    return found;
}

// A placement part way through its order: everything the next copy's place depends on.
struct Progress {
    std::size_t placed = 0;  // copies of the order placed so far
    std::vector<Sheet> sheets;
    std::vector<int> remaining;  // copies of each design still to place
    std::vector<std::size_t> firstSheetWithRoom;
    placement result;
    std::uint64_t work = 0;
    double bottoms = 0;
};

// How many snapshots a trail keeps at most (besides the start): its memory is bounded.
constexpr std::size_t kSnapshots = 16;

}  // namespace

struct PlacementTrail {
    std::vector<int> order;
    std::vector<int> turns;
    std::vector<std::shared_ptr<const Progress>> snapshots;  // by copies placed, increasing

    // The latest snapshot from before the first copy at which `o` and `t` differ from this
    // trail's order and turns; none when they differ at once.
    std::shared_ptr<const Progress> latestBefore(const std::vector<int>& o,
                                                 const std::vector<int>& t) const {
        std::size_t same = 0;
        while (same < o.size() && same < order.size() && o[same] == order[same] &&
               turnOf(t, same) == turnOf(turns, same))
            ++same;
        std::shared_ptr<const Progress> latest;
        for (const auto& snapshot : snapshots)
            if (snapshot->placed <= same) latest = snapshot;
        return latest;
    }

    static int turnOf(const std::vector<int>& t, std::size_t i) { return i < t.size() ? t[i] : -1; }
};

class OrderPlacer::State {
public:
    State(const std::vector<design_outline>& designs, const sheet_area& area,
          const placement_settings& settings)
        : designCount_(designs.size()), turns_(std::max(1, settings.turns)) {
        const std::vector<Path> zones = units::convexPieces(toClipper(area.keepOut));
        cInt tallest = 0;
        for (std::size_t d = 0; d < designs.size(); ++d) {
            const Paths base = workingOutline(designs[d].outline, settings);
            for (int t = 0; t < turns_; ++t) {
                Variant v;
                v.design = static_cast<int>(d);
                v.turn = t;
                v.outline = turned(base, turnDegrees(t, turns_));
                v.bounds = boundsOf(v.outline);
                v.reach = reachOf(designs[d].outline, settings.gap, turnDegrees(t, turns_));
                v.pieces = units::convexPieces(v.outline);
                tallest = std::max(tallest, v.bounds.bottom - v.bounds.top);
                variants_.push_back(std::move(v));
            }
        }
        nfps_.resize(variants_.size() * variants_.size());
        computed_ = std::make_unique<std::once_flag[]>(nfps_.size());
        findEmptySheetPositions(toClipper(area.bounds), zones, tallest);
    }

    int turns() const { return turns_; }

    bool fitsOnEmptySheet(std::size_t design) const {
        for (int t = 0; t < turns_; ++t)
            for (const auto& band : variants_[variantOf(design, t)].emptySheet)
                if (!band->empty()) return true;
        return false;
    }

    // The order placed, from where `from` (when given) left the copies it shares with it; a
    // trail of its own kept when asked for.
    placed_order place(const std::vector<int>& order, const std::vector<int>& turns,
                       const PlacementTrail* from, bool keepTrail) const {
        auto trail = keepTrail ? std::make_shared<PlacementTrail>() : nullptr;
        if (trail) {
            trail->order = order;
            trail->turns = turns;
        }
        const std::shared_ptr<const Progress> resumed =
            from ? from->latestBefore(order, turns) : nullptr;
        Progress now = resumed ? *resumed : freshStart(order);
        if (resumed && trail)
            for (const auto& snapshot : from->snapshots)
                if (snapshot->placed <= now.placed) trail->snapshots.push_back(snapshot);
        const std::size_t stride = std::max<std::size_t>(1, order.size() / kSnapshots);
        for (std::size_t i = now.placed; i < order.size(); ++i) {
            if (trail && i > 0 && i % stride == 0 &&
                (trail->snapshots.empty() || trail->snapshots.back()->placed < i))
                trail->snapshots.push_back(std::make_shared<const Progress>(now));
            placeCopy(now, order[i], i < turns.size() ? turns[i] : -1);
        }
        placed_order out;
        out.placed = now.result;
        out.placed.sheets = static_cast<int>(now.sheets.size());
        if (!now.sheets.empty())
            out.placed.lastSheetExtent = fromClipper(IntPoint{0, now.sheets.back().extent}).y;
        out.work = now.work - (resumed ? resumed->work : 0);
        out.bottoms = now.bottoms;
        out.trail = std::move(trail);
        return out;
    }

private:
    Progress freshStart(const std::vector<int>& order) const {
        Progress start;
        start.remaining.assign(designCount_, 0);
        for (int d : order) ++start.remaining[static_cast<std::size_t>(d)];
        start.firstSheetWithRoom.assign(designCount_, 0);
        return start;
    }

    // One copy placed: on the first sheet from its design's first with room that has room.
    void placeCopy(Progress& now, int d, int turn) const {
        const std::size_t design = static_cast<std::size_t>(d);
        for (std::size_t s = now.firstSheetWithRoom[design];; ++s) {
            const bool fresh = s == now.sheets.size();
            if (fresh) now.sheets.push_back(emptySheet());
            Sheet& sheet = now.sheets[s];
            Candidate best;
            if (!bestPosition(sheet, design, turn, best)) {
                if (fresh) throw design_does_not_fit(d);
                if (s == now.firstSheetWithRoom[design]) ++now.firstSheetWithRoom[design];
                continue;
            }
            --now.remaining[design];
            sheet.extent = std::max(sheet.extent, best.bottom);
            const Variant& chosen = variants_[best.variant];
            now.result.copies.push_back({d, static_cast<int>(s), turnDegrees(chosen.turn, turns_),
                                         fromClipper(best.position)});
            now.work += takePositions(sheet, best, now.remaining);
            now.bottoms += static_cast<double>(s) * 1e9 + fromClipper(IntPoint{0, best.bottom}).y;
            ++now.placed;
            return;
        }
    }

    std::size_t variantOf(std::size_t design, int turn) const {
        return design * static_cast<std::size_t>(turns_) + static_cast<std::size_t>(turn);
    }

    // Each variant's positions on an empty sheet: inside the area, clear of the zones, in bands
    // twice as tall as the tallest outline (a no-fit polygon reaches into two or three).
    void findEmptySheetPositions(const IntRect& area, const std::vector<Path>& zones,
                                 cInt tallest) {
        const cInt bandHeight = std::max<cInt>(2 * tallest, toClipper(point{0, 100}).Y);
        for (Variant& v : variants_) {
            const Path fit = innerFit(area, v.reach);
            if (fit.empty()) continue;
            const IntRect f = boundsOf({fit});
            const Paths blocked = zones.empty() ? Paths{} : units::noFitPolygon(zones, v.pieces);
            v.bandTop = f.top;
            v.bandHeight = bandHeight;
            for (cInt top = f.top; top < f.bottom; top += bandHeight) {
                const IntRect band{f.left, top, f.right, std::min(f.bottom, top + bandHeight)};
                v.emptySheet.push_back(
                    std::make_shared<const Paths>(without({rectanglePath(band)}, blocked)));
                v.emptySheetBounds.push_back(boundsOf(*v.emptySheet.back()));
            }
        }
    }

    Sheet emptySheet() const {
        Sheet sheet;
        sheet.free.resize(variants_.size());
        for (std::size_t v = 0; v < variants_.size(); ++v) {
            FreeBands& f = sheet.free[v];
            f.bands = variants_[v].emptySheet;
            f.bounds = variants_[v].emptySheetBounds;
            f.advance();
        }
        return sheet;
    }

    // The positions at which variant `moving` overlaps variant `fixed` placed at the origin.
    // Computed for `fixed` upright and turned with it: the no-fit polygon turns with both outlines.
    // Computed once, when first asked for, by whichever thread asks first.
    const Paths& noFit(std::size_t fixed, std::size_t moving) const {
        const std::size_t key = fixed * variants_.size() + moving;
        std::call_once(computed_[key], [&] {
            const Variant& f = variants_[fixed];
            const Variant& m = variants_[moving];
            if (f.turn == 0) {
                nfps_[key] = units::noFitPolygon(f.pieces, m.pieces);
            } else {
                const int relative = ((m.turn - f.turn) % turns_ + turns_) % turns_;
                nfps_[key] = turned(noFit(variantOf(static_cast<std::size_t>(f.design), 0),
                                          variantOf(static_cast<std::size_t>(m.design), relative)),
                                    turnDegrees(f.turn, turns_));
            }
        });
        return nfps_[key];
    }

    // The lowest-reaching of the design's turns at its top-most, then left-most free position on
    // the sheet (then the one reaching least far left), or the given turn's (from 0) at its
    // own; false when no turn has room.
    bool bestPosition(const Sheet& sheet, std::size_t design, int turn, Candidate& best) const {
        bool found = false;
        for (int t = 0; t < turns_; ++t) {
            if (turn >= 0 && t != turn % turns_) continue;
            const std::size_t v = variantOf(design, t);
            IntPoint p;
            if (!topLeftPosition(sheet.free[v], p)) continue;
            const Candidate c{v, p, p.Y + variants_[v].reach.bottom, p.X + variants_[v].reach.left};
            if (!found || c.bottom < best.bottom ||
                (c.bottom == best.bottom && c.left < best.left)) {
                best = c;
                found = true;
            }
        }
        return found;
    }

    // Every variant still to be placed loses the positions where it would overlap the copy just
    // placed. Returns the vertices it clipped: the work it did.
    std::uint64_t takePositions(Sheet& sheet, const Candidate& placed,
                                const std::vector<int>& remaining) const {
        std::uint64_t clipped = 0;
        for (std::size_t w = 0; w < variants_.size(); ++w) {
            if (remaining[static_cast<std::size_t>(variants_[w].design)] == 0) continue;
            FreeBands& free = sheet.free[w];
            if (free.first >= free.bands.size()) continue;
            const Paths moved =
                translated(noFit(placed.variant, w), placed.position.X, placed.position.Y);
            const IntRect reach = boundsOf(moved);
            const Variant& target = variants_[w];
            const cInt from = (reach.top - target.bandTop) / target.bandHeight;
            const cInt to = (reach.bottom - target.bandTop) / target.bandHeight;
            for (cInt b = std::max<cInt>(from, static_cast<cInt>(free.first));
                 b <= to && b < static_cast<cInt>(free.bands.size()); ++b) {
                const std::size_t k = static_cast<std::size_t>(b);
                if (free.bands[k]->empty() || !overlaps(free.bounds[k], reach)) continue;
                // A clip costs about the vertices it reads: the work counted is those.
                clipped += vertexCount(*free.bands[k]) + vertexCount(moved);
                free.bands[k] = std::make_shared<const Paths>(without(*free.bands[k], moved));
                free.bounds[k] = boundsOf(*free.bands[k]);
            }
            free.advance();
        }
        return clipped;
    }

    std::size_t designCount_;
    int turns_;
    std::vector<Variant> variants_;
    mutable std::vector<Paths> nfps_;
    mutable std::unique_ptr<std::once_flag[]> computed_;
};

OrderPlacer::OrderPlacer(const std::vector<design_outline>& designs, const sheet_area& area,
                         const placement_settings& settings)
    : state_(std::make_unique<State>(designs, area, settings)) {}

OrderPlacer::~OrderPlacer() = default;

placement OrderPlacer::place(const std::vector<int>& order, const std::vector<int>& turns) const {
    return state_->place(order, turns, nullptr, false).placed;
}

placed_order OrderPlacer::placeResuming(const std::vector<int>& order,
                                        const std::vector<int>& turns,
                                        const PlacementTrail* from) const {
    return state_->place(order, turns, from, true);
}

bool OrderPlacer::fitsOnEmptySheet(int design) const {
    return state_->fitsOnEmptySheet(static_cast<std::size_t>(design));
}

int OrderPlacer::turns() const {
    return state_->turns();
}

placement placeInOrder(const std::vector<design_outline>& designs, const std::vector<int>& order,
                       const sheet_area& area, const placement_settings& settings) {
    return OrderPlacer(designs, area, settings).place(order);
}

}  // namespace tarnis::outline
