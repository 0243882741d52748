/*
 * Finds the lines a design draws in a cut spot colour, takes them out of the design and turns them
 * into rings to cut along. A PDF goes page by page through SpotWalker, which follows the content
 * operators into nested forms, gathers the stroked paths and rewrites the operators that painted
 * them. An SVG is searched by SvgSpotFinder; the elements found are kept in a copy that is parsed
 * again as a sheet, and removed from the original. Both ways give SpotCutPaths with y down, which
 * spotCutRings flattens into closed rings of one orientation, throwing UserError for an open line.
 */
#include "spot_cut_lines.h"

#define POINTERHOLDER_TRANSITION 4  // qpdf: std::shared_ptr throughout
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <2geom/bezier-curve.h>
#include <2geom/path.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "pdf_matrix.h"
#include "spot_colours.h"
#include "svg_number.h"
#include "svg_sheet.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// ---- PDF --------------------------------------------------------------------------------------

using Matrix = PdfMatrix;

// Nested forms deeper than this are not followed (a form that draws itself).
constexpr int kMaxFormDepth = 12;

// One content stream's painting operators that stroke in a cut spot colour, to be replaced.
struct Replacement {
    // Bytes of the operator alone, without its operands, counted in the very string that was
    // parsed.
    std::size_t offset = 0, length = 0;
    std::string text;
};

// qpdf hands names over with their slash: "/CutContour" becomes "CutContour".
std::string withoutSlash(const std::string& name) {
    return !name.empty() && name[0] == '/' ? name.substr(1) : name;
}

// The spot colour a colour space names when it is a Separation or a one-colourant DeviceN.
std::string spotOf(QPDFObjectHandle space) {
    if (!space.isArray() || space.getArrayNItems() < 2) return {};
    QPDFObjectHandle family = space.getArrayItem(0), name = space.getArrayItem(1);
    if (!family.isName()) return {};
    if (family.getName() == "/Separation" && name.isName()) return withoutSlash(name.getName());
    // DeviceN lists its colourants in an array: [/DeviceN [/CutContour] ...] gives CutContour,
    // while a list of /CutContour and /Black gives nothing, as a stroke in it may carry ink as
    // well.
    if (family.getName() == "/DeviceN" && name.isArray() && name.getArrayNItems() == 1 &&
        name.getArrayItem(0).isName())
        return withoutSlash(name.getArrayItem(0).getName());
    return {};
}

// Walks content streams as a PDF reader draws them, collecting the paths stroked in a cut spot
// colour and rewriting their painting operators so that they no longer stroke.
class SpotWalker {
public:
    // `pdf` and `names` are held by reference and must outlive the walker; the matrix is copied.
    SpotWalker(QPDF& pdf, const std::vector<std::string>& names, const Matrix& toDesign)
        : pdf_(pdf), names_(names), toDesign_(toDesign) {}

    SpotCutPaths& found() { return found_; }

    // Returns the content with the spot strokes removed.
    std::string walk(const std::string& content, QPDFObjectHandle resources, const Matrix& ctm,
                     int depth) {
        Stream stream(*this, resources, ctm, depth);
        return walkWith(stream, content);
    }

private:
    // What q saves and Q restores. The path being built is kept outside it, since in PDF it is no
    // part of the graphics state.
    struct State {
        Matrix ctm;
        std::string strokeSpot;  // the cut spot's name when strokes are in one
    };

    // Reads one content stream, the page's or a form's. Each has its own state, q stack and path,
    // so an unbalanced q or Q in a form leaves its caller's state alone; the paths found go to the
    // walker they share.
    class Stream : public QPDFObjectHandle::ParserCallbacks {
    public:
        Stream(SpotWalker& walker, QPDFObjectHandle resources, const Matrix& ctm, int depth)
            : walker_(walker), resources_(resources), depth_(depth) {
            state_.ctm = ctm;
        }

        std::vector<Replacement> replacements;

        void handleObject(QPDFObjectHandle object, size_t offset, size_t length) override {
            // PDF writes operands before their operator: "1 0 0 1 5 5 cm" arrives as six numbers,
            // then cm. They are cleared after every operator, known or not, so that none is taken
            // for the next one's.
            if (!object.isOperator()) {
                operands_.push_back(object);
                return;
            }
            operate(object.getOperatorValue(), offset, length);
            operands_.clear();
        }
        void handleEOF() override {}

    private:
        // A missing or non-numeric operand counts as 0.
        double number(std::size_t i) {
            return i < operands_.size() && operands_[i].isNumber() ? operands_[i].getNumericValue()
                                                                   : 0;
        }
        // Points are mapped as the path is built, because PDF places them by the matrix in force
        // then; a later cm moves only what follows.
        Geom::Point designPoint(double x, double y) {
            const Geom::Point page = state_.ctm.applied<Geom::Point>(x, y);
            return walker_.toDesign_.applied<Geom::Point>(page[Geom::X], page[Geom::Y]);
        }
        std::string nameOperand() {
            return !operands_.empty() && operands_.back().isName() ? operands_.back().getName()
                                                                   : std::string();
        }

        void operate(const std::string& op, size_t offset, size_t length) {
            if (op == "q") {
                saved_.push_back(state_);
            } else if (op == "Q") {
                if (!saved_.empty()) {
                    state_ = saved_.back();
                    saved_.pop_back();
                }
            } else if (op == "cm" && operands_.size() == 6) {
                // The new matrix acts before the current one. With a current scale of 2, "1 0 0 1
                // 10 0 cm" takes (1, 0) to (11, 0) and then to (22, 0); the other order would give
                // (12, 0).
                state_.ctm =
                    Matrix{number(0), number(1), number(2), number(3), number(4), number(5)}
                        .followedBy(state_.ctm);
            } else if (op == "CS") {
                // Choosing a space that is no cut spot empties the name, which ends the cut
                // colour. The space alone decides; the tint set afterwards by SCN is not read.
                state_.strokeSpot = strokeSpotOf(nameOperand());
            } else if (op == "G" || op == "RG" || op == "K") {
                // These set a device colour for strokes, and so leave the spot colour. Their lower
                // case forms set the fill and are ignored here.
                state_.strokeSpot.clear();
            } else if (op == "Do") {
                drawForm(nameOperand());
            } else if (!pathOperator(op)) {
                paint(op, offset, length);
            }
        }

        std::string strokeSpotOf(const std::string& name) {
            if (name.empty() || !resources_.isDictionary()) return {};
            QPDFObjectHandle spaces = resources_.getKey("/ColorSpace");
            if (!spaces.isDictionary()) return {};
            const std::string spot = spotOf(spaces.getKey(name));
            return isCutSpotName(spot, walker_.names_) ? spot : std::string();
        }

        // The path construction operators; false for any other.
        bool pathOperator(const std::string& op) {
            // The subpath before is stored first, so one painting operator can yield several
            // paths.
            if (op == "m") {
                flushSubpath();
                current_ = Geom::Path(designPoint(number(0), number(1)));
                open_ = true;
            } else if (op == "l") {
                lineTo(designPoint(number(0), number(1)));
            } else if (op == "c") {
                curveTo(designPoint(number(0), number(1)), designPoint(number(2), number(3)),
                        designPoint(number(4), number(5)));
            } else if (op == "v") {
                // v leaves out the first control point, which is the current point; y, below,
                // leaves out the second, which is the curve's end.
                curveTo(current_.finalPoint(), designPoint(number(0), number(1)),
                        designPoint(number(2), number(3)));
            } else if (op == "y") {
                const Geom::Point end = designPoint(number(2), number(3));
                curveTo(designPoint(number(0), number(1)), end, end);
            } else if (op == "h") {
                if (open_) current_.close(true);
            } else if (op == "re") {
                // Each corner is mapped by itself, so a turned or skewed matrix gives the right
                // parallelogram. The box is stored already closed, and `open_` stays false.
                flushSubpath();
                const double x = number(0), y = number(1), w = number(2), h = number(3);
                Geom::Path box(designPoint(x, y));
                box.appendNew<Geom::LineSegment>(designPoint(x + w, y));
                box.appendNew<Geom::LineSegment>(designPoint(x + w, y + h));
                box.appendNew<Geom::LineSegment>(designPoint(x, y + h));
                box.close(true);
                path_.push_back(box);
            } else {
                return false;
            }
            return true;
        }
        void lineTo(const Geom::Point& p) {
            if (open_) current_.appendNew<Geom::LineSegment>(p);
        }
        void curveTo(const Geom::Point& c1, const Geom::Point& c2, const Geom::Point& p) {
            if (open_) current_.appendNew<Geom::CubicBezier>(c1, c2, p);
        }
        // Clearing `open_` makes a second call harmless: paint calls this even when the path was
        // only rectangles.
        void flushSubpath() {
            if (open_) path_.push_back(current_);
            open_ = false;
        }

        // A painting operator: the path it ends is a cut line when it strokes in a cut spot.
        void paint(const std::string& op, size_t offset, size_t length) {
            // Each stroking operator with what does the rest of its work: S becomes n, which still
            // ends the path and lets a pending W clip take effect, and B becomes f, which keeps
            // the fill and its winding rule.
            static const std::map<std::string, std::string> unstroked = {
                {"S", "n"}, {"s", "n"}, {"B", "f"}, {"B*", "f*"}, {"b", "h f"}, {"b*", "h f*"}};
            static const std::set<std::string> others = {"f", "F", "f*", "n"};
            const auto stroke = unstroked.find(op);
            // Operators that paint no path, such as W, w or Tj, also arrive here. They must leave
            // the path standing: in "W n" the path ends at n, not at W.
            if (stroke == unstroked.end() && !others.count(op)) return;
            // These three close the last subpath before painting; without this an outline closed
            // only by s would later be refused as open.
            if (op == "s" || op == "b" || op == "b*") pathOperator("h");
            flushSubpath();
            if (stroke != unstroked.end() && !state_.strokeSpot.empty()) {
                for (const Geom::Path& p : path_) walker_.found_.paths.push_back(p);
                if (walker_.found_.spotName.empty()) walker_.found_.spotName = state_.strokeSpot;
                replacements.push_back({offset, length, stroke->second});
            }
            // Fills and strokes in other colours drop their path too, or it would be taken along
            // with the next cut line.
            path_.clear();
        }

        // Walks a form where it is drawn and puts the filtered content back into the form's own
        // stream, so the caller's content keeps its Do. The page is depth 0, so forms are read
        // down to depth 12.
        void drawForm(const std::string& name) {
            if (name.empty() || depth_ >= kMaxFormDepth || !resources_.isDictionary()) return;
            QPDFObjectHandle objects = resources_.getKey("/XObject");
            if (!objects.isDictionary()) return;
            QPDFObjectHandle form = objects.getKey(name);
            if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
                return;
            // The form's /Matrix acts before the matrix in force at Do; without a usable one the
            // form is drawn as it stands.
            Matrix ctm = state_.ctm;
            QPDFObjectHandle matrix = form.getDict().getKey("/Matrix");
            if (matrix.isArray() && matrix.getArrayNItems() == 6) {
                double m[6];
                for (int i = 0; i < 6; ++i) {
                    QPDFObjectHandle item = matrix.getArrayItem(i);
                    m[i] = item.isNumber() ? item.getNumericValue() : 0;
                }
                ctm = Matrix{m[0], m[1], m[2], m[3], m[4], m[5]}.followedBy(ctm);
            }
            QPDFObjectHandle own = form.getDict().getKey("/Resources");
            const std::shared_ptr<Buffer> data = form.getStreamData(qpdf_dl_generalized);
            const std::string content(reinterpret_cast<const char*>(data->getBuffer()),
                                      data->getSize());
            // A form without resources of its own looks its names up in its caller's.
            Stream inner(walker_, own.isDictionary() ? own : resources_, ctm, depth_ + 1);
            // A form starts with its caller's stroke colour: one that holds only a path and S is a
            // cut line when drawn after "/CS0 CS" with a cut spot as CS0.
            inner.state_.strokeSpot = state_.strokeSpot;
            const std::string filtered = walker_.walkWith(inner, content);
            // A form drawn twice is filtered once: its paths are the same paths.
            if (filtered != content && walker_.filtered_.insert(form.getObjGen()).second)
                form.replaceStreamData(filtered, QPDFObjectHandle::newNull(),
                                       QPDFObjectHandle::newNull());
        }

        SpotWalker& walker_;
        QPDFObjectHandle resources_;
        int depth_;
        State state_;
        std::vector<State> saved_;
        std::vector<QPDFObjectHandle> operands_;
        Geom::PathVector path_;
        Geom::Path current_;
        bool open_ = false;
    };

    // Parses `content` and splices the replacements in. They are stored in parsing order, so
    // offsets rise and one pass does: in "0 0 m 9 0 l S" the S is at offset 12 with length 1, so
    // the first 12 bytes are copied, n is added and copying goes on at 13. Content without
    // replacements comes back unchanged, which callers test by comparing.
    std::string walkWith(Stream& stream, const std::string& content) {
        QPDFObjectHandle holder = QPDFObjectHandle::newStream(&pdf_, content);
        QPDFObjectHandle::parseContentStream(holder, &stream);
        if (stream.replacements.empty()) return content;
        std::string out;
        std::size_t at = 0;
        for (const Replacement& r : stream.replacements) {
            out += content.substr(at, r.offset - at) + r.text;
            at = r.offset + r.length;
        }
        return out + content.substr(at);
    }

    QPDF& pdf_;
    const std::vector<std::string>& names_;
    Matrix toDesign_;
    SpotCutPaths found_;
    std::set<QPDFObjGen> filtered_;
};

// A page's content may be split over several streams, with the graphics state running on from one
// to the next, so they are joined and read as one.
std::string pageContent(QPDFPageObjectHelper& page) {
    Pl_Buffer buffer("page content");
    page.pipeContents(&buffer);
    const std::unique_ptr<Buffer> data(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// PDF user space to the design's points: from the crop box's top left corner, y down, as the
// page is drawn.
Matrix designFromPage(QPDFPageObjectHelper& page) {
    // A rectangle may name its corners in either order, hence min and max. For a crop box from
    // (10, 20) to (110, 220), x becomes x - 10 and y becomes 220 - y, so (30, 200) lands on (20,
    // 20).
    const QPDFObjectHandle::Rectangle box = page.getCropBox(false, true).getArrayAsRectangle();
    return {1, 0, 0, -1, -std::min(box.llx, box.urx), std::max(box.lly, box.ury)};
}

// ---- SVG --------------------------------------------------------------------------------------

std::string labelOf(const pugi::xml_node& element) {
    // A label counts under whatever prefix the file uses, but not without one; the first in
    // attribute order wins.
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const std::string name = a.name();
        if (name == "inkscape:label" ||
            (name.size() > 6 && name.compare(name.size() - 6, 6, ":label") == 0))
            return a.value();
    }
    return {};
}

bool namedAsCutSpot(const pugi::xml_node& element, const std::vector<std::string>& names) {
    return isCutSpotName(element.attribute("id").value(), names) ||
           isCutSpotName(labelOf(element), names);
}

// The id in "url(#id)", else empty.
std::string urlId(std::string value) {
    // Quotes and blanks before the # are skipped: "url('#swatch')" gives swatch. A reference into
    // another document, "url(other.svg#a)", gives nothing.
    const std::size_t start = value.find("url(");
    if (start == std::string::npos) return {};
    std::size_t at = start + 4;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\'' || value[at] == '"')) ++at;
    if (at >= value.size() || value[at] != '#') return {};
    const std::size_t end = value.find_first_of(")'\" ", at);
    return value.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The paint server a stroke refers to: from the stroke attribute, or the style's stroke property.
std::string strokeReference(const pugi::xml_node& element) {
    // The style is read after the attribute and overrides it, as in CSS, and a later declaration
    // overrides an earlier one. "stroke:none" in the style therefore clears a reference the
    // attribute made.
    std::string found = urlId(element.attribute("stroke").value());
    const std::string style = element.attribute("style").value();
    for (std::size_t at = 0; at < style.size();) {
        const std::size_t end = std::min(style.find(';', at), style.size());
        const std::string declaration = style.substr(at, end - at);
        const std::size_t colon = declaration.find(':');
        if (colon != std::string::npos) {
            std::string property = declaration.substr(0, colon);
            property.erase(std::remove(property.begin(), property.end(), ' '), property.end());
            if (property == "stroke") found = urlId(declaration.substr(colon + 1));
        }
        at = end + 1;
    }
    return found;
}

// Does its whole search in the constructor: the ids are indexed first, since cutSpotOf follows
// references through them while collect descends. The nodes kept are handles into the caller's
// document, and `names` is held by reference, so both must outlive the finder.
class SvgSpotFinder {
public:
    SvgSpotFinder(pugi::xml_node root, const std::vector<std::string>& names) : names_(names) {
        for (const pugi::xpath_node& found : root.select_nodes("descendant-or-self::*[@id]"))
            byId_[found.node().attribute("id").value()] = found.node();
        collect(root);
    }

    // The outermost elements that are cut lines, in document order.
    const std::vector<pugi::xml_node>& elements() const { return elements_; }
    const std::string& spotName() const { return spotName_; }

private:
    void collect(pugi::xml_node node) {
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::string spot = cutSpotOf(child);
            if (!spot.empty()) {
                elements_.push_back(child);
                if (spotName_.empty()) spotName_ = spot;
                // The element is taken with all it contains. As none of the elements kept lies
                // inside another, each can later be removed without touching one already gone.
                continue;
            }
            collect(child);
        }
    }

    // The cut spot the element is, or is stroked with; empty when neither.
    std::string cutSpotOf(const pugi::xml_node& element) const {
        const std::string name = element.name();
        // A swatch or gradient named CutContour is the colour itself, not a line.
        if (name.find("Gradient") != std::string::npos || name == "pattern" ||
            name == "solidColor" || name == "solidcolor" || name == "stop")
            return {};
        // The label is preferred to the id, and the name is returned as written, not as its key,
        // so that messages show what the designer typed.
        if (namedAsCutSpot(element, names_))
            return isCutSpotName(labelOf(element), names_) ? labelOf(element)
                                                           : element.attribute("id").value();
        // For a stroke of url(#g2), where g2 refers to #g1 and g1 is labelled CutContour, the
        // first turn looks at g2 and the second finds the name at g1. The limit of 8 ends a chain
        // that leads back to itself.
        std::string id = strokeReference(element);
        // A gradient may take its colour from another (Inkscape's swatches are used so).
        for (int hops = 0; !id.empty() && hops < 8; ++hops) {
            const auto server = byId_.find(id);
            if (server == byId_.end()) return {};
            if (namedAsCutSpot(server->second, names_))
                return isCutSpotName(labelOf(server->second), names_)
                           ? labelOf(server->second)
                           : std::string(server->second.attribute("id").value());
            std::string href = server->second.attribute("xlink:href").value();
            if (href.empty()) href = server->second.attribute("href").value();
            id = !href.empty() && href[0] == '#' ? href.substr(1) : std::string();
        }
        return {};
    }

    const std::vector<std::string>& names_;
    std::map<std::string, pugi::xml_node> byId_;
    std::vector<pugi::xml_node> elements_;
    std::string spotName_;
};

// Tells the copy's cut elements apart, since node handles into the original say nothing about a
// copy. The original carries it only until the copy is made.
constexpr const char* kSpotMark = "data-tarnis-cut-spot";

// Every shape outside the marked elements removed, so that only the cut lines remain.
void keepOnlyMarked(pugi::xml_node node) {
    for (pugi::xml_node child = node.first_child(); child;) {
        // Taken before the child may be removed, as a removed node no longer leads to its sibling.
        pugi::xml_node next = child.next_sibling();
        // Marked elements stay whole. Groups, definitions and other containers are kept and
        // searched, so that the transforms and styles a cut line inherits still apply.
        if (child.type() == pugi::node_element && !child.attribute(kSpotMark)) {
            const std::string name = child.name();
            if (name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                name == "line" || name == "polyline" || name == "polygon" || name == "text" ||
                name == "image")
                node.remove_child(child);
            else
                keepOnlyMarked(child);
        }
        child = next;
    }
}

// ---- rings ------------------------------------------------------------------------------------

constexpr double kClosedWithin = 0.01;  // points: ends this near meet

// A curve cut into chords of at most a quarter point, short enough that a chord strays from a
// sticker's curve by far less than the plotter's step.
void appendChords(const Geom::Curve& curve, outline::Ring& ring) {
    // The curve's start is expected to be in the ring already, so only later points are added; a
    // straight segment needs just its end.
    if (dynamic_cast<const Geom::LineSegment*>(&curve)) {
        ring.push_back({curve.finalPoint()[Geom::X], curve.finalPoint()[Geom::Y]});
        return;
    }
    // The length of a 16-chord polyline: close enough to choose the chords' number by.
    double length = 0;
    for (int i = 1; i <= 16; ++i)
        length += Geom::distance(curve.pointAt((i - 1) / 16.0), curve.pointAt(i / 16.0));
    // A curve about 10 points long gets 40 chords. Tiny curves still get 4, and 4000 bounds the
    // ring's size for huge ones.
    const int steps = std::clamp(static_cast<int>(std::ceil(length / 0.25)), 4, 4000);
    for (int i = 1; i <= steps; ++i) {
        const Geom::Point p = curve.pointAt(static_cast<double>(i) / steps);
        ring.push_back({p[Geom::X], p[Geom::Y]});
    }
}

}  // namespace

// Gives the PDF without its cut strokes, and one entry in `pages` for each page, empty ones
// included, so that an index there is the page's index. Failures inside qpdf become a UserError
// naming `path`.
SpotCutPdf takeSpotCutPathsFromPdf(const std::string& path, const std::string& bytes,
                                   const std::vector<std::string>& spotNames) {
    SpotCutPdf result{bytes, {}};
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(path.c_str(), bytes.data(), bytes.size());
        // Resources, boxes and rotation may be inherited from the page tree; this writes them on
        // each page, where the lookups below expect them.
        pdf.pushInheritedAttributesToPage();
        bool any = false;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            SpotWalker walker(pdf, spotNames, designFromPage(page));
            const std::string content = pageContent(page);
            const std::string filtered =
                walker.walk(content, page.getObjectHandle().getKey("/Resources"), Matrix{}, 0);
            // The paths are asked, not whether the page's content changed: a line inside a form is
            // rewritten in the form's stream and leaves the page's content as it was.
            if (!walker.found().paths.empty()) {
                any = true;
                QPDFObjectHandle rotate = page.getObjectHandle().getKey("/Rotate");
                if (rotate.isInteger() && rotate.getIntValue() % 360 != 0)
                    throw UserError(path + ": a page turned by /Rotate holds a " +
                                    walker.found().spotName +
                                    " line, which is not taken: save the page upright");
            }
            if (filtered != content)
                page.getObjectHandle().replaceKey("/Contents",
                                                  QPDFObjectHandle::newStream(&pdf, filtered));
            result.pages.push_back(std::move(walker.found()));
        }
        // With no cut line anywhere the caller gets the original bytes back, not a rewritten file.
        if (!any) return result;
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        const std::unique_ptr<Buffer> written(writer.getBuffer());
        result.bytes.assign(reinterpret_cast<const char*>(written->getBuffer()),
                            written->getSize());
    } catch (const UserError&) {
        // Already worded for the user, so it must not be wrapped by the handler below.
        throw;
    } catch (const std::exception& e) {
        throw UserError(path + ": its pages cannot be read for cut lines: " + e.what());
    }
    return result;
}

// Changes the caller's document: the cut elements are removed from under `root`, and their paths
// are returned. Only elements below `root` are considered, and without one the document stays
// untouched.
SpotCutPaths takeSpotCutPathsFromSvg(pugi::xml_node root, const std::string& path,
                                     const page_size& size,
                                     const std::vector<std::string>& spotNames) {
    const SvgSpotFinder finder(root, spotNames);
    if (finder.elements().empty()) return {};
    // The order matters: mark, copy with the marks, then unmark and remove in the original.
    // Copying later would lose the lines.
    for (pugi::xml_node e : finder.elements()) e.append_attribute(kSpotMark).set_value("1");
    pugi::xml_document copy;
    copy.append_copy(root);
    for (pugi::xml_node e : finder.elements()) {
        e.remove_attribute(kSpotMark);
        e.parent().remove_child(e);
    }
    keepOnlyMarked(copy.document_element());
    std::ostringstream element;
    copy.document_element().print(element, "", pugi::format_raw);
    // The viewBox repeats the width and height given in pt, so one unit of the outer svg is one
    // point: a width of 200 gives "200pt" and a viewBox 200 wide.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
        formatNumber(size.width) + "pt\" height=\"" + formatNumber(size.height) +
        "pt\" viewBox=\"0 0 " + formatNumber(size.width) + " " + formatNumber(size.height) +
        "\"><g id=\"cut-spot\">" + element.str() + "</g></svg>\n";
    // Going through SvgSheet again lets the sheet's own reader work out shapes and transforms,
    // instead of doing so here a second time.
    const SvgSheet sheet = SvgSheet::fromText(text, path);
    SpotCutPaths found{finder.spotName(), {}};
    for (const SheetLayer& layer : sheet.layers())
        for (const PlacedShape& shape : sheet.shapesOn(layer))
            for (const Geom::Path& p : shape.outline)
                found.paths.push_back(p * Geom::Scale(1, -1));  // host y up to page y down
    return found;
}

// Gives each path as a ring of points, its last point joined to its first without being repeated.
outline::Rings spotCutRings(const SpotCutPaths& spot, const std::string& designPath) {
    outline::Rings rings;
    for (const Geom::Path& path : spot.paths) {
        if (path.size_open() == 0) continue;
        // An open path passes if its ends meet within the tolerance. Otherwise the message gives
        // the gap in millimetres to one decimal: 10 points times 254 / 72 is 35.3, rounded to 35,
        // shown as 3.5 mm.
        if (!path.closed() &&
            !Geom::are_near(path.initialPoint(), path.finalPoint(), kClosedWithin))
            throw UserError(
                designPath + ": its " + spot.spotName +
                " line is not closed, so it cannot be cut out: close the path (its "
                "ends are " +
                formatNumber(
                    std::round(Geom::distance(path.initialPoint(), path.finalPoint()) * 254 / 72) /
                    10) +
                " mm apart)");
        outline::Ring ring{{path.initialPoint()[Geom::X], path.initialPoint()[Geom::Y]}};
        // size_open leaves out the closing segment, which the ring implies by joining its ends.
        for (std::size_t i = 0; i < path.size_open(); ++i) appendChords(path[i], ring);
        // A path that draws its way back to the start ends on a copy of the first point, which
        // would make a side of no length.
        while (ring.size() > 1 && std::hypot(ring.back().x - ring.front().x,
                                             ring.back().y - ring.front().y) <= kClosedWithin)
            ring.pop_back();
        // Fewer than three points enclose nothing to cut out.
        if (ring.size() < 3) continue;
        // Designs draw their outlines either way round; reversing those of negative area gives
        // callers a single orientation.
        if (outline::signedArea(ring) < 0) std::reverse(ring.begin(), ring.end());
        rings.push_back(std::move(ring));
    }
    return rings;
}

}  // namespace tarnis::cli
