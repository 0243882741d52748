// The plug-in's fixed record of export and mark geometry, made once with the plug-in object.
#pragma once

#include "core/geometry.h"
#include "suites.h"

namespace tarnis {

struct JobSettings {
    // Making the record keeps the host suites acquired for as long as it lives; when it is the
    // first holder it acquires them.
    SuiteTableHolder suites;

    // Curve flattening: a step of the curve parameter (no unit) and the chord tolerance.
    double curveStep = 0.025;
    double curveTolerance = mmToPoints(0.025);

    // Registration marks: centres inset from the page edges, diameter, and the clearance kept
    // around each mark by the guide frame and the orientation ticks.
    double markInsetTop = mmToPoints(9);
    double markInsetLeft = mmToPoints(9);
    double markInsetRight = mmToPoints(9);
    double markInsetBottom = mmToPoints(9);
    double markDiameter = mmToPoints(5);
    double markClearance = mmToPoints(0.5);

    // Guide frame: inset from the top, left and right edges, and from the bottom edge.
    double frameInset = mmToPoints(2.5);
    double frameInsetBottom = mmToPoints(2.5);

    // QR label: the symbol's side and its gap to the top-left mark.
    double qrSize = mmToPoints(10);
    double qrGap = mmToPoints(0.5);
};

}  // namespace tarnis
