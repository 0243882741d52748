// The page of a sheet: its size in points from the root's width and height, and the transform
// from user units to the page (viewBox and preserveAspectRatio).
#include <2geom/transforms.h>

#include <cmath>

#include "geometry.h"
#include "svg_number.h"
#include "svg_sheet.h"
#include "svg_units.h"
#include "svg_viewport.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// The largest page side: a 50 m roll, beyond which a page is no sheet but a mistake or an attack
// (its preview alone would need gigabytes).
constexpr double kMaxPageSideMetres = 50;

// Nothing is returned for a missing, unreadable or percentage length alike, so readPage treats all
// three as not given and turns to the viewBox.
std::optional<double> pageLength(const pugi::xml_node& root, const char* name) {
    const pugi::xml_attribute attribute = root.attribute(name);
    if (!attribute) return std::nullopt;
    const std::optional<Length> length = parseLength(attribute.value());
    if (!length || length->unit == LengthUnit::percent) return std::nullopt;
    return lengthInPoints(*length);
}

}  // namespace

// The viewBox is read first because it stands in for a missing width or height.
void SvgSheet::readPage() {
    std::optional<ViewBox> viewBox;
    if (const pugi::xml_attribute attribute = root_.attribute("viewBox")) {
        viewBox = parseViewBox(attribute.value());
        // Written as !(x > 0) so that NaN, which fails every comparison, is refused along with
        // zero and negative sizes.
        if (!viewBox || !(viewBox->width > 0) || !(viewBox->height > 0) ||
            !std::isfinite(viewBox->width) || !std::isfinite(viewBox->height) ||
            !std::isfinite(viewBox->x) || !std::isfinite(viewBox->y))
            throw UserError(name_ + ": viewBox=\"" + attribute.value() +
                            "\" is not four numbers with a positive width and height");
    }
    std::optional<double> width = pageLength(root_, "width");
    std::optional<double> height = pageLength(root_, "height");
    // A viewBox unit then counts as a CSS pixel, 1/96 inch or 0.75 points: a width of 400 gives
    // 300 points. Each side falls back on its own.
    if (!width && viewBox) width = viewBox->width * 0.75;
    if (!height && viewBox) height = viewBox->height * 0.75;
    if (!width || !height)
        throw UserError(name_ +
                        " has no page size: give its <svg> a width and a height with "
                        "their units (such as width=\"210mm\" height=\"297mm\")");
    if (!(*width > 0 && *height > 0 && std::isfinite(*width) && std::isfinite(*height)))
        throw UserError(name_ + ": the page size " + root_.attribute("width").value() + " x " +
                        root_.attribute("height").value() + " is not a size a sheet can have");
    // 50 m is 50000 mm, about 141732 points.
    const double maxSide = mmToPoints(kMaxPageSideMetres * 1000);
    // The message rounds to whole millimetres and shows metres: 170079 points is 60000 mm, shown
    // as 60.
    if (*width > maxSide || *height > maxSide)
        throw UserError(
            name_ + ": the page is " + formatNumber(std::round(*width / 72 * 25.4) / 1000) + " x " +
            formatNumber(std::round(*height / 72 * 25.4) / 1000) + " m; a sheet may be at most " +
            formatNumber(kMaxPageSideMetres) + " m on a side");
    page_ = {*width, *height};

    if (!viewBox) {
        // User units are CSS pixels.
        pageFromUser_ = Geom::Scale(0.75, 0.75);
        // The size the viewBox would have had: a page 300 points wide is 400 user units wide.
        viewBoxWidth_ = *width / 0.75;
        viewBoxHeight_ = *height / 0.75;
        return;
    }
    viewBoxWidth_ = viewBox->width;
    viewBoxHeight_ = viewBox->height;
    const std::optional<AspectRatio> ratio =
        parseAspectRatio(root_.attribute("preserveAspectRatio").value());
    if (!ratio)
        throw UserError(name_ + ": preserveAspectRatio=\"" +
                        root_.attribute("preserveAspectRatio").value() + "\" is not valid");
    // The viewBox and the page may differ in proportion; the aspect ratio decides how one is
    // fitted into the other.
    pageFromUser_ = viewBoxTransform(*viewBox, *ratio, page_.width, page_.height);
}

// 2geom applies the left factor first: user units go to page points, then y is negated. Page point
// (10, 20) becomes (10, -20), so the page lies below the x axis, its top edge at y = 0.
Geom::Affine SvgSheet::hostFromUser() const {
    return pageFromUser_ * Geom::Affine(Geom::Scale(1, -1));
}

}  // namespace tarnis::cli
