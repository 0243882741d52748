// A PDF transformation matrix, as content streams ("cm"), forms (/Matrix) and placements use it.
#pragma once

namespace tarnis::cli {

// [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct PdfMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // This matrix applied first, then `then` (PDF's "cm" makes M x CTM).
    PdfMatrix followedBy(const PdfMatrix& then) const {
        return {a * then.a + b * then.c,          a * then.b + b * then.d,
                c * then.a + d * then.c,          c * then.b + d * then.d,
                e * then.a + f * then.c + then.e, e * then.b + f * then.d + then.f};
    }

    // Where the point (x, y) goes, in any point type built from its two coordinates.
    template <typename Point>
    Point applied(double x, double y) const {
        return Point(a * x + c * y + e, b * x + d * y + f);
    }
};

}  // namespace tarnis::cli
