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

namespace {

struct Preview {
    QPainter& painter;
    double pixelsPerUnit;  // image pixels per plotter unit
    QPointF origin;        // the first mark, in pixels
    QPointF pen;           // where the pen is

    QPointF toPixels(long down, long right) const {
        return origin + QPointF(static_cast<double>(right) * pixelsPerUnit,
                                static_cast<double>(down) * pixelsPerUnit);
    }
};

std::vector<long> numbersOf(const std::string& arguments) {
    std::vector<long> numbers;
    std::stringstream in(arguments);
    std::string number;
    while (std::getline(in, number, ',')) numbers.push_back(std::stol(number));
    return numbers;
}

// Runs one HPGL instruction ("SP2", "PU12,34", "PD1,2,3,4", ...).
void run(Preview& preview, const std::string& instruction) {
    const std::string command = instruction.substr(0, 2);
    if (command != "SP" && command != "PU" && command != "PD") return;  // IN, PA, !PG, ...
    const std::vector<long> numbers = numbersOf(instruction.substr(2));
    if (command == "SP") {
        const QColor colour = numbers.at(0) == 1 ? QColor(0, 90, 255) : QColor(230, 0, 0);
        preview.painter.setPen(QPen(colour, 2.0));
    } else if (command == "PU" && numbers.size() >= 2) {
        preview.pen = preview.toPixels(numbers[0], numbers[1]);
    } else if (command == "PD") {
        for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
            const QPointF next = preview.toPixels(numbers[i], numbers[i + 1]);
            preview.painter.drawLine(preview.pen, next);
            preview.pen = next;
        }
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

    try {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        const double pixelsPerPoint = dpi / 72;
        Preview preview{painter, dpi / 25.4 * 0.025,
                        QPointF(std::stod(argv[3]) * pixelsPerPoint, std::stod(argv[4]) * pixelsPerPoint),
                        QPointF()};
        std::string instruction;
        while (std::getline(job, instruction, ';'))
            run(preview, instruction);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot read the job: %s\n", error.what());
        return 1;
    }
    if (!sheet.save(argv[6])) {
        std::fprintf(stderr, "cannot write %s\n", argv[6]);
        return 1;
    }
    return 0;
}
