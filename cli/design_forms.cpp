#include "design_forms.h"

#define POINTERHOLDER_TRANSITION 4  // qpdf: std::shared_ptr throughout
#include <pugixml.hpp>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "design_loading.h"
#include "design_picture_pdf.h"
#include "files.h"
#include "pdf_matrix.h"
#include "sheet_images.h"
#include "spot_cut_lines.h"
#include "svg_sheet.h"
#include "svg_xml.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

constexpr const char* kPdfFile = "data-tarnis-pdf";
constexpr const char* kPdfPage = "data-tarnis-pdf-page";
constexpr const char* kPdfSha256 = "data-tarnis-pdf-sha256";
constexpr const char* kPdfCutSpots = "data-tarnis-pdf-cut-spots";

std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        if (end > at) parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::optional<double> plainNumber(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

using Matrix = PdfMatrix;

// A number as a PDF content stream writes one: no exponent, a few places.
std::string pdfNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", std::abs(value) < 5e-6 ? 0.0 : value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// ---- the copy beside the sheet ----------------------------------------------------------------

// Where a recorded copy is: a plain file name in the sheet's own folder, never a path that leads
// out of it.
std::string copyPath(const std::string& file, const std::string& sheetPath) {
    if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
        throw UserError(sheetPath + ": its design copy \"" + printable(file) +
                        "\" is no file name in the sheet's folder: impose the designs again");
    return folderOf(sheetPath) + "/" + file;
}

std::optional<PdfDesignCopy> recordedCopy(const pugi::xml_node& definition) {
    const pugi::xml_attribute file = definition.attribute(kPdfFile);
    if (!file) return std::nullopt;
    PdfDesignCopy copy;
    copy.file = file.value();
    const std::optional<double> page = plainNumber(definition.attribute(kPdfPage).value());
    copy.page = page && *page >= 1 && *page <= 1e6 ? static_cast<int>(*page) : 0;
    copy.sha256 = definition.attribute(kPdfSha256).value();
    copy.cutSpots = splitAtCommas(definition.attribute(kPdfCutSpots).value());
    return copy;
}

// The copy's bytes, when they are still those imposed. Throws UserError naming the file.
std::string verifiedCopyBytes(const PdfDesignCopy& copy, const std::string& sheetPath) {
    const std::string path = copyPath(copy.file, sheetPath);
    const std::string what = sheetPath + ": its design " + printable(copy.file);
    if (!pathExists(path))
        throw UserError(what +
                        " (copied beside the sheet by `tarnis impose`) is gone: put the "
                        "copy back beside the sheet, or impose the designs again");
    const std::string bytes = readFile(path);
    if (copy.page < 1 || sha256Hex(bytes) != copy.sha256)
        throw UserError(what +
                        " has changed since `tarnis impose` copied it (it is no longer "
                        "the file the sheet was made from): put the imposed copy back, "
                        "or impose the designs again");
    return bytes;
}

// ---- the sheet's copies -----------------------------------------------------------------------

// A design defined in the sheet's <defs>: its drawing (one nested <svg> at the origin), its size
// in points, and the PDF it is a page of, when it is one.
struct Definition {
    pugi::xml_node drawing;
    page_size size;
    std::optional<PdfDesignCopy> pdf;
    std::string pictureHref;  // a PNG or JPEG design's data: URL
};

// One copy: the design it shows, and its place on the sheet (translated, then turned about its
// origin by `degrees`), in the sheet's points (y down).
struct PlacedCopy {
    std::string designId;
    double x = 0, y = 0, degrees = 0;
};

bool onlyAttributes(const pugi::xml_node& element, std::initializer_list<std::string_view> allowed,
                    bool allowData = false) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (allowData && name.substr(0, 5) == "data-") continue;
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return false;
    }
    return true;
}

// The data: URL of a PNG or JPEG that the drawing shows alone, stretched over the whole of its
// viewBox (as a picture design is defined, however it was resized since), else empty.
std::string pictureHref(const pugi::xml_node& drawing) {
    pugi::xml_node picture;
    for (pugi::xml_node child = drawing.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (picture || std::string_view(child.name()) != "image") return {};
        picture = child;
    }
    if (!picture ||
        !onlyAttributes(picture,
                        {"x", "y", "width", "height", "preserveAspectRatio", "xlink:href"}) ||
        std::string_view(picture.attribute("preserveAspectRatio").value()) != "none" ||
        plainNumber(picture.attribute("x").value()) != 0.0 ||
        plainNumber(picture.attribute("y").value()) != 0.0)
        return {};
    const std::string viewBox = std::string("0 0 ") + picture.attribute("width").value() + " " +
                                picture.attribute("height").value();
    if (drawing.attribute("viewBox").value() != viewBox) return {};
    const std::string href = picture.attribute("xlink:href").value();
    for (const char* kind : {"data:image/png;", "data:image/jpeg;"})
        if (href.rfind(kind, 0) == 0) return href;
    return {};
}

std::optional<Definition> readDefinition(const pugi::xml_node& group) {
    if (!onlyAttributes(group, {"id"}, true)) return std::nullopt;
    pugi::xml_node drawing;
    for (pugi::xml_node child = group.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata) continue;
        if (child.type() != pugi::node_element || drawing ||
            std::string_view(child.name()) != "svg")
            return std::nullopt;
        drawing = child;
    }
    // A drawing shown beyond its rectangle (overflow visible) is no page to clip a form to.
    if (!drawing || drawing.attribute("x") || drawing.attribute("y") ||
        drawing.attribute("transform") || drawing.attribute("overflow") ||
        std::string_view(drawing.attribute("style").value()).find("overflow") !=
            std::string_view::npos)
        return std::nullopt;
    const std::optional<double> width = plainNumber(drawing.attribute("width").value());
    const std::optional<double> height = plainNumber(drawing.attribute("height").value());
    if (!width || !height || !(*width > 0) || !(*height > 0)) return std::nullopt;
    return Definition{drawing, {*width, *height}, recordedCopy(group), pictureHref(drawing)};
}

// "translate(X,Y)" or "translate(X,Y) rotate(D)", as the imposition writes a copy's place.
std::optional<PlacedCopy> readPlace(const char* transform) {
    PlacedCopy place;
    int used = 0;
    if (std::sscanf(transform, "translate(%lf,%lf)%n", &place.x, &place.y, &used) != 2 || used == 0)
        return std::nullopt;
    const char* rest = transform + used;
    if (*rest != '\0') {
        int more = 0;
        if (std::sscanf(rest, " rotate(%lf)%n", &place.degrees, &more) != 1 || more == 0 ||
            rest[more] != '\0')
            return std::nullopt;
    }
    if (!std::isfinite(place.x) || !std::isfinite(place.y) || !std::isfinite(place.degrees))
        return std::nullopt;
    return place;
}

bool drawnElement(std::string_view name) {
    for (std::string_view kind : {"g", "a", "switch", "svg", "use", "image", "path", "rect",
                                  "circle", "ellipse", "line", "polyline", "polygon", "text"})
        if (name == kind) return true;
    return false;
}

// A group that draws its children as they are: a layer or plain group, shown, untransformed,
// with no opacity, clip, mask or filter of its own.
bool plainGroup(const pugi::xml_node& group) {
    if (std::string_view(group.name()) != "g" ||
        !onlyAttributes(
            group, {"id", "inkscape:groupmode", "inkscape:label", "sodipodi:insensitive", "style"}))
        return false;
    const std::string_view style = group.attribute("style").value();
    return style.empty() || style == "display:inline";
}

// The sheet's copies in plain groups. `Leading`: those drawn before anything else, in paint
// order, which can go under the rest of the sheet without changing what covers what; `Anywhere`:
// every one, wherever it stands among the rest.
class CopyFinder {
public:
    enum Scope { Leading, Anywhere };
    CopyFinder(const std::map<std::string, Definition>& designs, Scope scope)
        : designs_(designs), scope_(scope) {}

    void walk(pugi::xml_node parent) {
        for (pugi::xml_node child = parent.first_child(); child && !stopped_;
             child = child.next_sibling()) {
            if (child.type() != pugi::node_element || !drawnElement(child.name())) continue;
            if (std::optional<PlacedCopy> copy = recognised(child)) {
                copies.push_back(*copy);
                uses.push_back(child);
            } else if (plainGroup(child)) {
                walk(child);
            } else {
                stopped_ = scope_ == Leading;
            }
        }
    }

    std::vector<PlacedCopy> copies;
    std::vector<pugi::xml_node> uses;

private:
    std::optional<PlacedCopy> recognised(const pugi::xml_node& use) const {
        if (std::string_view(use.name()) != "use" ||
            !onlyAttributes(use, {"xlink:href", "transform"}))
            return std::nullopt;
        const std::string_view href = use.attribute("xlink:href").value();
        if (href.size() < 2 || href[0] != '#') return std::nullopt;
        const std::string id(href.substr(1));
        if (!designs_.count(id)) return std::nullopt;
        std::optional<PlacedCopy> place = readPlace(use.attribute("transform").value());
        if (place) place->designId = id;
        return place;
    }

    const std::map<std::string, Definition>& designs_;
    Scope scope_;
    bool stopped_ = false;
};

// The sheet's root maps its user units to points one to one, as an imposed sheet's does.
bool pointsAsUserUnits(const pugi::xml_node& root, const page_size& page) {
    double width = 0, height = 0;
    int used = 0;
    const char* viewBox = root.attribute("viewBox").value();
    if (std::sscanf(viewBox, "0 0 %lf %lf%n", &width, &height, &used) != 2 || viewBox[used] != '\0')
        return false;
    auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, b); };
    return near(width, page.width) && near(height, page.height);
}

// ---- forms ------------------------------------------------------------------------------------

// A PDF held in memory with qpdf, its bytes kept as long as qpdf reads them.
struct HeldPdf {
    std::string bytes;
    QPDF pdf;

    HeldPdf(std::string held, const std::string& description) : bytes(std::move(held)) {
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile(description.c_str(), bytes.data(), bytes.size());
    }
};

// A page of a PDF as a form, clipped to the page's crop box, and the matrix that fits that box
// to the design's rectangle (its points, origin at its top left, y down).
struct PageForm {
    QPDFObjectHandle form;
    Matrix toDesign;
};

PageForm pageAsForm(QPDF& source, int number, const page_size& designSize,
                    const std::string& name) {
    source.pushInheritedAttributesToPage();
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
    if (number < 1 || static_cast<std::size_t>(number) > pages.size())
        throw UserError(name + " cannot be placed: the file has no page " + std::to_string(number));
    QPDFPageObjectHelper page = pages[static_cast<std::size_t>(number - 1)];
    // A page turned by /Rotate is placed upright, as it was read when it was imposed.
    page.flattenRotation();
    const QPDFObjectHandle::Rectangle box = page.getCropBox(false, true).getArrayAsRectangle();
    const double left = std::min(box.llx, box.urx), right = std::max(box.llx, box.urx);
    const double bottom = std::min(box.lly, box.ury), top = std::max(box.lly, box.ury);
    if (!(right > left && top > bottom))
        throw UserError(name + " cannot be placed: it has no size");
    PageForm made{page.getFormXObjectForPage(false), {}};
    made.form.getDict().replaceKey("/BBox",
                                   QPDFObjectHandle::newFromRectangle({left, bottom, right, top}));
    const double sx = designSize.width / (right - left), sy = designSize.height / (top - bottom);
    made.toDesign = {sx, 0, 0, -sy, -sx * left, sy * top};
    return made;
}

// A design's form on the sheet's page: its resource name, and the matrix from its space to the
// design's points.
struct DesignForm {
    std::string resourceName;
    Matrix toDesign;
};

// The sheet's PDF as cairo drew it, with the designs' forms added to its page and the copies
// drawn under the rest.
class SheetForms {
public:
    SheetForms(std::string sheetPdf, const std::string& sheetFile, const SvgToPdf& toPdf)
        : sheet_(std::move(sheetPdf), "sheet"), sheetFile_(sheetFile), toPdf_(toPdf) {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(sheet_.pdf).getAllPages();
        if (pages.size() != 1) throw UserError("cannot make the PDF: the sheet is not one page");
        page_ = pages.front().getObjectHandle();
        QPDFObjectHandle resources = page_.getKey("/Resources");
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            page_.replaceKey("/Resources", resources);
        }
        if (!resources.getKey("/XObject").isDictionary())
            resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        xobjects_ = resources.getKey("/XObject");
    }

    // The design's form, made and added to the page the first time it is asked for.
    const DesignForm& formOf(const std::string& id, const Definition& design) {
        const auto found = forms_.find(id);
        if (found != forms_.end()) return found->second;
        HeldPdf& source = *sources_.emplace_back(sourceOf(design));
        const int number = design.pdf ? design.pdf->page : 1;
        const std::string name = design.pdf ? designName(design.pdf->file, number) : id;
        const PageForm made = pageAsForm(source.pdf, number, design.size, name);
        std::string resourceName;
        for (int n = static_cast<int>(forms_.size()) + 1;
             resourceName.empty() || xobjects_.hasKey(resourceName); ++n)
            resourceName = "/TarnisDesign" + std::to_string(n);
        xobjects_.replaceKey(resourceName, sheet_.pdf.copyForeignObject(made.form));
        return forms_.emplace(id, DesignForm{resourceName, made.toDesign}).first->second;
    }

    // The PDF with `content` drawn first on its page.
    std::string withContentUnder(const std::string& content) {
        QPDFPageObjectHelper(page_).addPageContents(
            QPDFObjectHandle::newStream(&sheet_.pdf, content), true);
        QPDFWriter writer(sheet_.pdf);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        writer.write();
        const std::unique_ptr<Buffer> written(writer.getBuffer());
        return std::string(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
    }

private:
    // The PDF the design's form is taken from: the copy beside the sheet without its cut lines,
    // or the design drawn alone.
    std::unique_ptr<HeldPdf> sourceOf(const Definition& design) {
        if (design.pdf) {
            const std::string bytes = verifiedCopyBytes(*design.pdf, sheetFile_);
            const std::string path = copyPath(design.pdf->file, sheetFile_);
            std::vector<std::string> spots = design.pdf->cutSpots;
            if (spots.empty()) spots = defaultCutSpotNames();
            return std::make_unique<HeldPdf>(takeSpotCutPathsFromPdf(path, bytes, spots).bytes,
                                             path);
        }
        if (!design.pictureHref.empty())
            return std::make_unique<HeldPdf>(
                picturePdf(imageBytes(design.pictureHref, folderOf(sheetFile_), "a picture design"),
                           design.size, "a picture design"),
                "picture");
        std::ostringstream drawing;
        design.drawing.print(drawing, "", pugi::format_raw);
        return std::make_unique<HeldPdf>(
            toPdf_(sheetDocument(design.size, drawing.str()), design.size), "design");
    }

    HeldPdf sheet_;
    std::string sheetFile_;
    const SvgToPdf& toPdf_;
    QPDFObjectHandle page_, xobjects_;
    // Each source is read while the sheet is written: qpdf copies foreign streams' data then.
    std::vector<std::unique_ptr<HeldPdf>> sources_;
    std::map<std::string, DesignForm> forms_;
};

// The copy's place: the design's points to the sheet's page in PDF's space (y up).
Matrix copyMatrix(const PlacedCopy& copy, const page_size& page) {
    const double turn = copy.degrees * M_PI / 180;
    const double cosine = std::cos(turn), sine = std::sin(turn);
    const Matrix turned{cosine, sine, -sine, cosine, 0, 0};
    const Matrix moved{1, 0, 0, 1, copy.x, copy.y};
    const Matrix pdfSpace{1, 0, 0, -1, 0, page.height};
    return turned.followedBy(moved).followedBy(pdfSpace);
}

// The designs the sheet defines that can be drawn as forms: a PDF design only when its copy can
// be found, beside the sheet's file.
std::map<std::string, Definition> formDesigns(const pugi::xml_node& root, bool haveSheetFile) {
    std::map<std::string, Definition> designs;
    for (pugi::xml_node defs = root.child("defs"); defs; defs = defs.next_sibling("defs"))
        for (pugi::xml_node group = defs.child("g"); group; group = group.next_sibling("g")) {
            const std::string id = group.attribute("id").value();
            if (id.rfind("design-", 0) != 0) continue;
            std::optional<Definition> design = readDefinition(group);
            if (design && (!design->pdf || haveSheetFile)) designs.emplace(id, std::move(*design));
        }
    return designs;
}

bool hasElement(const pugi::xml_node& root, const char* name) {
    return root.find_node([&](const pugi::xml_node& n) {
        return std::string_view(n.name()) == name;
    }) != pugi::xml_node();
}

// The sheet read, when its copies can be told apart from the rest: a document whose user units
// are points, with neither a document type (which may define entities) nor a style sheet (which
// may reach the copies).
bool readPlainSheet(const std::string& svgText, const page_size& page,
                    pugi::xml_document& document) {
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype;
    if (!document.load_buffer(svgText.data(), svgText.size(), options)) return false;
    const pugi::xml_node root = document.document_element();
    return !document.find_child([](const pugi::xml_node& n) {
        return n.type() == pugi::node_doctype;
    }) && std::string_view(root.name()) == "svg" &&
           pointsAsUserUnits(root, page) && !hasElement(root, "style");
}

// The rectangle a copy covers on the page: its design's, turned and moved.
outline::box pageRectangle(const PlacedCopy& copy, const page_size& design) {
    const double turn = copy.degrees * M_PI / 180;
    const double cosine = std::cos(turn), sine = std::sin(turn);
    outline::box bounds{1e300, 1e300, -1e300, -1e300};
    for (const auto& [x, y] :
         {std::pair{0.0, 0.0}, std::pair{design.width, 0.0}, std::pair{0.0, design.height},
          std::pair{design.width, design.height}}) {
        const double px = copy.x + x * cosine - y * sine, py = copy.y + x * sine + y * cosine;
        bounds = {std::min(bounds.left, px), std::min(bounds.top, py), std::max(bounds.right, px),
                  std::max(bounds.bottom, py)};
    }
    return bounds;
}

// The sheet's PDF with each copy drawn as its design's form, under what `sheetPdf` draws.
std::string withCopiesAsForms(std::string sheetPdf, const std::vector<PlacedCopy>& copies,
                              const std::map<std::string, Definition>& designs,
                              const page_size& page, const std::string& sheetFile,
                              const SvgToPdf& toPdf) {
    SheetForms forms(std::move(sheetPdf), sheetFile, toPdf);
    std::string content = "q\n";
    for (const PlacedCopy& copy : copies) {
        const DesignForm& form = forms.formOf(copy.designId, designs.at(copy.designId));
        const Matrix m = form.toDesign.followedBy(copyMatrix(copy, page));
        content += "q " + pdfNumber(m.a) + " " + pdfNumber(m.b) + " " + pdfNumber(m.c) + " " +
                   pdfNumber(m.d) + " " + pdfNumber(m.e) + " " + pdfNumber(m.f) + " cm " +
                   form.resourceName + " Do Q\n";
    }
    content += "Q\n";
    return forms.withContentUnder(content);
}

}  // namespace

std::string pdfDesignAttributes(const PdfDesignCopy& copy) {
    std::string spots;
    for (const std::string& name : copy.cutSpots) spots += (spots.empty() ? "" : ",") + name;
    return std::string(" ") + kPdfFile + "=\"" + XmlText::escaped(copy.file, false) + "\" " +
           kPdfPage + "=\"" + std::to_string(copy.page) + "\" " + kPdfSha256 + "=\"" + copy.sha256 +
           "\" " + kPdfCutSpots + "=\"" + XmlText::escaped(spots, false) + "\"";
}

std::string sheetPdfWithForms(const std::string& svgText, const page_size& page,
                              const std::string& sheetFile, const SvgToPdf& toPdf) {
    pugi::xml_document document;
    if (!readPlainSheet(svgText, page, document)) return toPdf(svgText, page);
    const pugi::xml_node root = document.document_element();
    const std::map<std::string, Definition> designs = formDesigns(root, !sheetFile.empty());
    CopyFinder leading(designs, CopyFinder::Leading);
    leading.walk(root);
    if (leading.copies.empty()) return toPdf(svgText, page);
    for (pugi::xml_node use : leading.uses) use.parent().remove_child(use);
    std::ostringstream rest;
    document.save(rest, "", pugi::format_raw);
    try {
        return withCopiesAsForms(toPdf(rest.str(), page), leading.copies, designs, page, sheetFile,
                                 toPdf);
    } catch (const UserError&) {
        throw;
    } catch (const std::exception& e) {
        throw UserError(std::string("cannot make the PDF: ") + e.what());
    }
}

std::string withoutCopies(const std::string& svgText, const page_size& page,
                          const std::function<bool(const outline::box&)>& leaveOut) {
    pugi::xml_document document;
    if (!readPlainSheet(svgText, page, document)) return svgText;
    const std::map<std::string, Definition> designs =
        formDesigns(document.document_element(), true);
    CopyFinder all(designs, CopyFinder::Anywhere);
    all.walk(document.document_element());
    bool removed = false;
    for (std::size_t i = 0; i < all.copies.size(); ++i)
        if (leaveOut(pageRectangle(all.copies[i], designs.at(all.copies[i].designId).size))) {
            all.uses[i].parent().remove_child(all.uses[i]);
            removed = true;
        }
    if (!removed) return svgText;
    std::ostringstream rest;
    document.save(rest, "", pugi::format_raw);
    return rest.str();
}

std::vector<DesignCopyFile> pdfDesignCopies(const SvgSheet& sheet, const std::string& sheetPath) {
    std::vector<DesignCopyFile> copies;
    // The sheet's own document, read in place (a roll's sheet is tens of megabytes): its layers
    // stand under its root.
    const std::vector<SheetLayer> layers = sheet.layers();
    if (layers.empty()) return copies;
    const pugi::xml_node root = layers.front().node.parent();
    for (pugi::xml_node defs = root.child("defs"); defs; defs = defs.next_sibling("defs"))
        for (pugi::xml_node group = defs.first_child(); group; group = group.next_sibling()) {
            const std::optional<PdfDesignCopy> copy = recordedCopy(group);
            if (!copy) continue;
            std::string bytes = verifiedCopyBytes(*copy, sheetPath);
            const bool seen = std::any_of(copies.begin(), copies.end(),
                                          [&](const auto& c) { return c.file == copy->file; });
            if (!seen) copies.push_back({copy->file, std::move(bytes)});
        }
    return copies;
}

}  // namespace tarnis::cli
