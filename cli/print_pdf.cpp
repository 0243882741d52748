#include "print_pdf.h"

#define POINTERHOLDER_TRANSITION 4  // qpdf: std::shared_ptr throughout
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <future>
#include <locale>
#include <set>
#include <sstream>

#include "user_error.h"

namespace tarnis::cli {

namespace {

// The width of the lines a RIP cuts along: a hairline it finds, not a line meant to be seen.
constexpr double kSpotLineWidth = 0.25;

// Rewrites a content stream's device colours into black ink: any colour set with rg, RG, g, G,
// k or K becomes 100 % K, white stays white (no ink), so that what cairo drew in RGB black
// prints on the K plate alone. The other tokens pass unchanged.
class IntoBlackInk : public QPDFObjectHandle::TokenFilter {
public:
    void handleToken(const QPDFTokenizer::Token& token) override {
        switch (token.getType()) {
            case QPDFTokenizer::tt_integer:
            case QPDFTokenizer::tt_real:
                operands_.push_back(token);
                return;
            case QPDFTokenizer::tt_space:
                if (operands_.empty()) break;
                operands_.push_back(token);
                return;
            case QPDFTokenizer::tt_word:
                if (rewroteColour(token.getValue())) return;
                break;
            default:
                break;
        }
        flush();
        writeToken(token);
    }
    void handleEOF() override { flush(); }

private:
    // The operator's numbers, and how many a device colour of `op` takes (0: not one).
    static std::size_t componentsOf(const std::string& op) {
        if (op == "g" || op == "G") return 1;
        if (op == "rg" || op == "RG") return 3;
        if (op == "k" || op == "K") return 4;
        return 0;
    }

    bool rewroteColour(const std::string& op) {
        const std::size_t components = componentsOf(op);
        std::vector<double> values;
        for (const QPDFTokenizer::Token& operand : operands_)
            if (operand.getType() != QPDFTokenizer::tt_space) values.push_back(number(operand));
        if (components == 0 || values.size() != components) return false;
        // White is the lightest value in every component: 1 in grey and RGB, 0 in CMYK.
        const double white = components == 4 ? 0 : 1;
        bool isWhite = true;
        for (const double value : values) isWhite = isWhite && value == white;
        const bool stroking = op[0] >= 'A' && op[0] <= 'Z';
        operands_.clear();
        write(std::string(isWhite ? "0 0 0 0 " : "0 0 0 1 ") + (stroking ? "K" : "k"));
        return true;
    }

    static double number(const QPDFTokenizer::Token& token) {
        std::istringstream in(token.getValue());
        in.imbue(std::locale::classic());
        double value = 0;
        in >> value;
        return value;
    }

    void flush() {
        for (const QPDFTokenizer::Token& operand : operands_) writeToken(operand);
        operands_.clear();
    }

    std::vector<QPDFTokenizer::Token> operands_;
};

// The content of a stream (a page's, or a form's) through the filter.
std::string filtered(QPDFObjectHandle stream, QPDFObjectHandle::TokenFilter& filter) {
    std::string content;
    Pl_String out("filtered content", nullptr, content);
    stream.filterAsContents(&filter, &out);
    return content;
}

// Every form the resources draw, and those they draw in turn, rewritten into black ink; each
// once.
void formsIntoBlackInk(QPDFObjectHandle resources, std::set<QPDFObjGen>& done) {
    if (!resources.isDictionary() || !resources.getKey("/XObject").isDictionary()) return;
    QPDFObjectHandle objects = resources.getKey("/XObject");
    for (const std::string& key : objects.getKeys()) {
        QPDFObjectHandle form = objects.getKey(key);
        if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form") ||
            !done.insert(form.getObjGen()).second)
            continue;
        IntoBlackInk filter;
        form.replaceStreamData(filtered(form, filter), QPDFObjectHandle::newNull(),
                               QPDFObjectHandle::newNull());
        formsIntoBlackInk(form.getDict().getKey("/Resources"), done);
    }
}

QPDFPageObjectHelper onlyPage(QPDF& pdf) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.size() != 1) throw UserError("cannot make the PDF: the renderer made no single page");
    return pages.front();
}

// The markings' page, its colours in black ink, as a form of the same size.
QPDFObjectHandle markingsInBlackInk(QPDF& markings) {
    QPDFPageObjectHelper page = onlyPage(markings);
    IntoBlackInk filter;
    std::string content;
    Pl_String out("markings in black ink", nullptr, content);
    page.filterContents(&filter, &out);
    page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&markings, content));
    std::set<QPDFObjGen> done;
    formsIntoBlackInk(page.getAttribute("/Resources", false), done);
    QPDFObjectHandle form = page.getFormXObjectForPage(false);
    // Cairo makes each page a transparency group blended in RGB: as the form's own group it
    // would take the black ink through RGB wherever something is blended, and the markings are
    // opaque.
    form.getDict().removeKey("/Group");
    return form;
}

// The page's own resource dictionary: made when it has none, copied when it shares one.
QPDFObjectHandle ownResources(QPDFPageObjectHelper& page) {
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (resources.isDictionary()) return resources;
    resources = QPDFObjectHandle::newDictionary();
    page.getObjectHandle().replaceKey("/Resources", resources);
    return resources;
}

// Adds `object` to the page's resources of `kind` ("/XObject", "/ColorSpace") under a name of
// its own, and returns the name.
std::string addResource(QPDFPageObjectHelper& page, const char* kind, const char* prefix,
                        QPDFObjectHandle object) {
    QPDFObjectHandle resources = ownResources(page);
    if (!resources.getKey(kind).isDictionary())
        resources.replaceKey(kind, QPDFObjectHandle::newDictionary());
    int suffix = 0;
    const std::string name = resources.getUniqueResourceName(prefix, suffix);
    resources.getKey(kind).replaceKey(name, object);
    return name;
}

// Appends content to the page, drawn over what is there: the page's own content is wrapped in
// q ... Q first, so that whatever state it leaves does not reach what is added.
void drawOver(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& content) {
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(&pdf, "Q\n" + content), false);
}

// A Separation colour space of the spot `name`, printed where the spot is not known as the
// process colour `alternate` (C, M, Y, K from 0 to 1) in proportion to the tint.
QPDFObjectHandle separation(const std::string& name, const std::string& alternate) {
    QPDFObjectHandle space = QPDFObjectHandle::parse(
        "[ /Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [ 0 1 ] /C0 [ 0 0 0 0 ] "
        "/C1 [ " +
        alternate + " ] /N 1 >> ]");
    space.setArrayItem(1, QPDFObjectHandle::newName("/" + name));
    return space;
}

class ContentWriter {
public:
    ContentWriter() {
        out_.imbue(std::locale::classic());
        out_.setf(std::ios::fixed);
        out_.precision(3);
    }
    ContentWriter& operator<<(const std::string& text) {
        out_ << text;
        return *this;
    }
    ContentWriter& operator<<(double value) {
        out_ << value;
        return *this;
    }
    ContentWriter& operator<<(const point& p) {
        out_ << p.x << ' ' << p.y << ' ';
        return *this;
    }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// The subpaths as PDF path operators, in the tool paths' own coordinates (points, y negative
// down the page). A subpath that ends where it began is closed, so that its ends join.
void writePaths(ContentWriter& out, const std::vector<bezier_list>& paths) {
    for (const bezier_list& path : paths) {
        if (path.empty()) continue;
        out << path.front().p0 << "m\n";
        for (const bezier& segment : path) out << segment.p1 << segment.p2 << segment.p3 << "c\n";
        const point& start = path.front().p0;
        const point& end = path.back().p3;
        if (start.x == end.x && start.y == end.y) out << "h\n";
    }
}

struct SpotLines {
    std::string spot;       // the Separation's name
    std::string alternate;  // its process colour, "C M Y K"
    const std::vector<bezier_list>* paths;
};

// The lines stroked in their spot colours, over everything, overprinting: a RIP that lifts them
// off for its cutter leaves the print beneath as it is, and one that prints them knocks nothing
// out. Creases first, then the cut, as the plotter goes.
std::string spotStrokes(QPDFPageObjectHelper& page, const std::vector<SpotLines>& lines) {
    const std::string overprint =
        addResource(page, "/ExtGState", "/Op",
                    QPDFObjectHandle::parse("<< /Type /ExtGState /OP true /op true /OPM 1 >>"));
    const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    ContentWriter out;
    out << "q\n";
    // The tool paths' y is negative down from the page's top.
    out << "1 0 0 1 " << point{box.llx, box.ury} << "cm\n";
    out << overprint << " gs 1 J 1 j\n";
    for (const SpotLines& line : lines) {
        if (line.paths->empty()) continue;
        const std::string space =
            addResource(page, "/ColorSpace", "/Spot", separation(line.spot, line.alternate));
        out << space << " CS 1 SCN " << kSpotLineWidth << " w\n";
        writePaths(out, *line.paths);
        out << "S\n";
    }
    out << "Q\n";
    return out.text();
}

std::string written(QPDF& pdf) {
    std::string bytes;
    Pl_String out("print PDF", nullptr, bytes);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&out);
    // The same sheet gives the same bytes.
    writer.setDeterministicID(true);
    writer.write();
    return bytes;
}

}  // namespace

PrintSources printSources(const SvgSheet& sheet, const PrintRequest& request) {
    PrintSources sources;
    sources.page = sheet.page();
    sources.sheetPath = request.sheetPath;
    const bool markings = sheet.hasMarkings();
    sources.artwork =
        markings ? sheet.artworkText(request.layers) : sheet.printText(request.layers);
    if (markings) sources.markings = sheet.markingsText();
    sources.cutSpots = request.cutSpots;
    if (!request.cutSpots) return sources;
    const SheetJob read = request.job ? SheetJob{} : readJob(sheet, request.layers);
    const SheetJob& job = request.job ? *request.job : read;
    for (const ToolPath& path : job.cut) sources.cut.push_back(path.segments.unpacked());
    for (const ToolPath& path : job.crease) sources.crease.push_back(path.segments.unpacked());
    return sources;
}

std::string printPdf(const PrintSources& sources) {
    std::string artwork = renderPdf(sources.artwork, sources.page, sources.sheetPath);
    QPDF pdf;
    pdf.processMemoryFile("artwork", artwork.data(), artwork.size());
    QPDFPageObjectHelper page = onlyPage(pdf);
    // Cairo makes the page a transparency group blended in RGB: where anything on the page is
    // transparent, a RIP would blend the whole page in RGB and print the black ink of the
    // markings (and a CMYK design's colours) as four-colour mixes. Without it the page blends in
    // the press's own inks.
    page.getObjectHandle().removeKey("/Group");
    std::string content;
    // The markings' document lives until the PDF is written: qpdf reads the streams copied
    // from it as it writes them.
    QPDF markings;
    std::string drawn;
    if (!sources.markings.empty()) {
        drawn = renderPdf(sources.markings, sources.page, sources.sheetPath);
        markings.processMemoryFile("markings", drawn.data(), drawn.size());
        const QPDFObjectHandle form = pdf.copyForeignObject(markingsInBlackInk(markings));
        content += "q " + addResource(page, "/XObject", "/Marks", form) + " Do Q\n";
    }
    if (sources.cutSpots)
        // The crease's spot prints as cyan where it is not known: set apart from the cut's
        // magenta on a proof, as the preview draws creases blue beside red cuts.
        content += spotStrokes(page, {{sources.cutSpots->crease, "1 0 0 0", &sources.crease},
                                      {sources.cutSpots->cut, "0 1 0 0", &sources.cut}});
    drawOver(pdf, page, content);
    return written(pdf);
}

std::string printPdf(const SvgSheet& sheet, const PrintRequest& request) {
    return printPdf(printSources(sheet, request));
}

RenderedSheet printPdfAndPreview(SvgSheet&& sheet, const PrintRequest& request, double dpi,
                                 const std::vector<JobStroke>& strokes) {
    // Both texts are made here: the sheet is read on this thread alone. It is let go before the
    // drawing, which needs its texts only.
    PrintSources sources;
    std::string printed;
    {
        const SvgSheet taken = std::move(sheet);
        sources = printSources(taken, request);
        printed = taken.printText(request.layers);
    }
    std::future<std::string> pdf =
        std::async(std::launch::async, [&sources] { return printPdf(sources); });
    // Should the picture throw, the future's destructor still waits for the PDF's thread, which
    // reads the sources.
    RenderedSheet rendered;
    rendered.png = renderPng(printed, sources.page, dpi, strokes, request.sheetPath);
    rendered.pdf = pdf.get();
    return rendered;
}

}  // namespace tarnis::cli
