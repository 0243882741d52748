// Draws a job file over a rendering of its sheet: crease lines (pen 1) in blue, cut lines (pen 2)
// in red, read back from the file's own text, so what the plotter will do can be seen on the
// sheet it will do it to.
//
//   job_preview sheet.png dpi markX markY job.plt preview.png
//
// markX and markY place the top-left registration mark's centre on the page, in points from the
// page's top-left corner; the job's coordinates are plotter units (0.025 mm) measured from it,
// down the page first, then to the right.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/job_reading.h"

namespace {

// Crease lines blue, cut lines red, each 2 pixels wide.
void drawStrokes(QPainter& painter, const std::vector<tarnis::PlotterStroke>& strokes, double dpi,
                 QPointF firstMark) {
    const double pixelsPerUnit = dpi / 25.4 * 0.025;
    auto toPixels = [&](const tarnis::PlotterPoint& at) {
        return firstMark + QPointF(static_cast<double>(at.right) * pixelsPerUnit,
                                   static_cast<double>(at.down) * pixelsPerUnit);
    };
    for (const tarnis::PlotterStroke& stroke : strokes) {
        const QColor colour = stroke.pen == 1 ? QColor(0, 90, 255) : QColor(230, 0, 0);
        painter.setPen(QPen(colour, 2.0));
        for (size_t i = 1; i < stroke.points.size(); ++i)
            painter.drawLine(toPixels(stroke.points[i - 1]), toPixels(stroke.points[i]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: job_preview sheet.png dpi markX markY job.plt preview.png\n");
        return 2;
    }
    QImage sheet(argv[1]);
    if (sheet.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    sheet = sheet.convertToFormat(QImage::Format_RGB32);
    const double dpi = std::stod(argv[2]);
    std::ifstream in(argv[5], std::ios::binary);
    std::stringstream job;
    job << in.rdbuf();

    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const double pixelsPerPoint = dpi / 72;
    drawStrokes(painter, tarnis::readJobStrokes(job.str()), dpi,
                QPointF(std::stod(argv[3]) * pixelsPerPoint, std::stod(argv[4]) * pixelsPerPoint));
    painter.end();
    if (!sheet.save(argv[6])) {
        std::fprintf(stderr, "cannot write %s\n", argv[6]);
        return 1;
    }
    return 0;
}
