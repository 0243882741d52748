// The shared sheet layout gives exactly, bit for bit, what the plug-in drew in its end-to-end
// run (the host simulator's document after M and Q):
//   layout_matches_plugin document.json number.txt
// Prints each difference and fails on any.
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "qr_symbol.h"
#include "sheet_layout.h"

namespace {

using nlohmann::json;
using tarnis::point;

// Counted instead of stopping at the first, so one run lists every differing number. A document of
// the wrong shape throws instead, because its items can't be paired with the computed ones.
int failures = 0;

// The comparison is exact, with no tolerance, so even reordering a sum in the layout can make it
// fail. Seventeen significant digits are enough to tell any two different doubles apart in the
// message.
void expectSame(const std::string& what, const point& drawn, const point& computed) {
    if (drawn.x == computed.x && drawn.y == computed.y) return;
    ++failures;
    std::cout.precision(17);
    std::cout << what << ": the plug-in drew (" << drawn.x << ", " << drawn.y
              << "), the layout gives (" << computed.x << ", " << computed.y << ")\n";
}

// A single number is compared as the x of a point whose y is 0, so its message shows (value, 0).
void expectSame(const std::string& what, double drawn, double computed) {
    expectSame(what, point{drawn, 0}, point{computed, 0});
}

// Takes either a bare [x, y] pair or an object that holds such a pair under "anchor". Any other
// shape throws from at(), which main reports as a failed comparison.
point anchorOf(const json& anchor) {
    const json& p = anchor.is_array() ? anchor : anchor.at("anchor");
    return {p.at(0).get<double>(), p.at(1).get<double>()};
}

// The result refers into the document, which must outlive it. The first layer with the title wins.
const json& layerTitled(const json& document, const std::string& title) {
    for (const json& layer : document.at("layers"))
        if (layer.at("title") == title) return layer;
    throw std::runtime_error("no layer " + title);
}

void checkTicks(const json& document, const tarnis::SheetSettings& s) {
    const json& art = layerTitled(document, std::string(tarnis::layer_title::extra)).at("art");
    const auto ticks = tarnis::orientationTicks(s);
    // The counts must agree before the loop, since [] on a constant json array does not check its
    // index. Items are then paired by position, so the order in which the layout returns the ticks
    // matters too.
    if (art.size() != ticks.size()) throw std::runtime_error("not two ticks");
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const std::string what = "tick " + std::to_string(i);
        expectSame(what + " start", anchorOf(art[i].at("anchors")[0]), ticks[i].start);
        expectSame(what + " end", anchorOf(art[i].at("anchors")[1]), ticks[i].end);
        expectSame(what + " width", art[i].at("style").at("strokeWidth"),
                   tarnis::tickStrokeWidth());
    }
}

void checkFrame(const json& document, const tarnis::SheetSettings& s,
                const tarnis::page_size& page) {
    const json& art = layerTitled(document, std::string(tarnis::layer_title::assist)).at("art");
    // The frame is one compound path, and its lines are the children, not separate items of the
    // layer.
    if (art.size() != 1 || art[0].at("kind") != "compound")
        throw std::runtime_error("no compound frame");
    const json& lines = art[0].at("children");
    const auto computed = tarnis::guideFrameLines(s, page);
    if (lines.size() != computed.size()) throw std::runtime_error("not twenty frame lines");
    for (std::size_t i = 0; i < computed.size(); ++i) {
        // Frame lines are numbered from 1 in the messages; ticks, marks and modules are numbered
        // from 0.
        const std::string what = "frame line " + std::to_string(i + 1);
        expectSame(what + " start", anchorOf(lines[i].at("anchors")[0]), computed[i].start);
        expectSame(what + " end", anchorOf(lines[i].at("anchors")[1]), computed[i].end);
        expectSame(what + " width", lines[i].at("style").at("strokeWidth"),
                   tarnis::frameStrokeWidth());
    }
}

// A mark is the host's ellipse: its right anchor at (cx + D / 2, cy), its top one at (cx, cy + D /
// 2).
void checkMarks(const json& document, const tarnis::SheetSettings& s,
                const tarnis::page_size& page) {
    const json& art = layerTitled(document, std::string(tarnis::layer_title::marks)).at("art");
    const auto centres = tarnis::markCentres(s, page);
    if (art.size() != centres.size()) throw std::runtime_error("not four marks");
    // Two anchors are enough to fix centre and radius. With a centre of (20, 30) and a diameter of
    // 8, r is 4 and the anchors must be (24, 30) and (20, 34).
    const double r = s.markDiameter / 2;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const point c = centres[i];
        const std::string what = "mark " + std::to_string(i);
        expectSame(what + " right anchor", anchorOf(art[i].at("anchors")[0]), {c.x + r, c.y});
        expectSame(what + " top anchor", anchorOf(art[i].at("anchors")[1]), {c.x, c.y + r});
    }
}

void checkQr(const json& document, const tarnis::SheetSettings& s, const std::string& number) {
    // The layer's title is built from the number, so a sheet drawn with another number already
    // fails here.
    const json& art = layerTitled(document, tarnis::qrLayerTitle(number)).at("art");
    const std::optional<tarnis::QrSymbol> symbol = tarnis::encodeJobNumber(number);
    if (!symbol) throw std::runtime_error("no QR symbol for " + number);
    const auto squares = tarnis::qrModuleSquares(s, symbol->width, symbol->modules.data());
    // The layer holds one item for each module square and then the number's text: 200 squares need
    // 201 items.
    if (art.size() != squares.size() + 1)
        throw std::runtime_error("not the symbol's modules and a text");
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const tarnis::module_square& m = squares[i];
        const json& corners = art[i].at("anchors");
        const std::string what = "QR module " + std::to_string(i);
        // Corners 0 and 2 lie diagonally opposite, so together they give all four edges of the
        // square.
        expectSame(what + " top left", anchorOf(corners[0]), {m.left, m.top});
        expectSame(what + " bottom right", anchorOf(corners[2]), {m.right, m.bottom});
    }
    // The text comes after the squares. The count check above guarantees at least one item, which
    // back() needs.
    const json& text = art.back();
    if (text.at("kind") != "text" || text.at("text") != number)
        throw std::runtime_error("no number text");
    expectSame("number text", anchorOf(text.at("anchor")),
               tarnis::qrPlacement(s, symbol->width).textAnchor);
}

}  // namespace

// Exits with 0 when everything matches, 1 on a difference or when the comparison can't be made,
// and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: layout_matches_plugin document.json number.txt\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        // A file that could not be opened reads as empty input, which the parser rejects by
        // throwing, so it ends in the handler below.
        const json document = json::parse(in);
        std::ifstream numberFile(argv[2]);
        std::string number;
        // Reads up to the first white space, so a line end after the number does not become part
        // of it.
        numberFile >> number;
        // The layout is computed with the default settings, so the document must have been drawn
        // with those same values. Only the page size is taken from the document.
        const tarnis::SheetSettings settings;
        const tarnis::page_size page{document.at("width").get<double>(),
                                     document.at("height").get<double>()};
        checkTicks(document, settings);
        checkFrame(document, settings, page);
        checkMarks(document, settings, page);
        checkQr(document, settings, number);
    } catch (const std::exception& error) {
        std::cout << "cannot compare: " << error.what() << "\n";
        return 1;
    }
    if (failures > 0) return 1;
    std::cout << "ticks, guide frame, marks and QR label: the same numbers as the plug-in drew\n";
    return 0;
}
