// The command line: verbs, their options and their help.
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "contour.h"
#include "impose.h"
#include "job_counter_file.h"
#include "ledger.h"
#include "ledger_commands.h"
#include "svg_units.h"
#include "user_error.h"

// The build gives the project's version; a build without it still names one.
#ifndef TARNIS_VERSION
#define TARNIS_VERSION "1.0"
#endif

namespace tarnis::cli {

namespace {

const char* const kProgramHelp = R"(Usage: tarnis VERB SHEET.svg [OPTIONS]
       tarnis VERB --help
       tarnis --version

Print-and-cut on an SVG sticker sheet drawn in Inkscape (or any SVG editor): the registration
marks, the QR job number, the print PDF and the HPGL cutting job for the plotter. The files are
the same as those the shop's Tarnis plug-in makes with its buttons M, Q, O and S.

Verbs:
  marks   add or replace the marks, ticks and guide frame; make the cut and crease layers (M)
  qr      issue the next job number and draw it as a QR code beside the top-left mark (Q)
  pdf     the print copy: every layer that prints, as a vector PDF (O)
  cut     the HPGL job of the crease and cut layers, measured from the marks (S)
  contour make the cut line from the artwork: around every design, at an offset
  run     all four in order into a folder, with a preview picture of the job
  impose  customers' designs placed by their cut lines on sheets ready for run
  jobs    the shop's job ledger: recent jobs, or one job's row
  ledger  `tarnis ledger init`: make or update the job ledger's schema

Layers: in Inkscape, the layers of the Layers and Objects dialog (Layer menu), each titled by
its name; the program reads them from the sheet's top-level groups (Inkscape's layer name, or
else the group's data-name or id). Draw the paths to cut on a layer titled 切割层 and those
to crease on one titled 压痕层, or give your own titles with --cut-layer and --crease-layer.
The program draws 标记层 (marks), 辅助层 (guide frame), 附加层 (ticks) and 二维码:<number>
(the QR label) itself. Save the sheet as Inkscape SVG: plain SVG drops the layer names, and
then no cut layer is found. A sheet with neither cut nor crease paths is refused by cut and
run, naming its layers and the one that probably holds the paths.

No verb replaces a file of another kind than it writes (a drawing under a PDF, notes under a
job file), nor an existing job file of another job, unless given --force.

Job numbers come from the machine's counter, COUNTER_FOLDER/MyPlugin.ini, one for every
account of the group tarnis (the package makes the folder); --counter FILE names another.
Each number is reported with where it came from.

With a job ledger (--ledger URL, or the environment variable TARNIS_LEDGER), qr and run take
their numbers from the shop's PostgreSQL ledger and never from a counter file, and cut and run
record each job file there.

Exit status: 0 done, 1 the sheet or a file could not be used (nothing written), 2 usage,
130 or 143 stopped by Ctrl-C or SIGTERM (temporary files removed, spent numbers named).
)";

struct Verb {
    const char* usage;
    const char* help;
    bool output;   // -o FILE
    bool counter;  // --counter FILE
    bool folder;   // --out DIR
    bool ledger;   // --ledger URL
    // --offset LENGTH (contour) or --contour LENGTH (run), with --min-area AREA and --replace
    enum class CutLines { none, offset, contour } cutLines = CutLines::none;
};

const char* const kLedgerOption =
    R"(  --ledger URL           the shop's job ledger: a libpq connection URI or key=value string
                         (postgresql://tarnis_station@db.shop.lan/tarnis_ledger, or
                         service=tarnis for ~/.pg_service.conf); by default $TARNIS_LEDGER.
                         The password belongs in ~/.pgpass, never here.
)";

const std::map<std::string, Verb>& verbs() {
    static const std::map<std::string, Verb> table = {
        {"marks",
         {"tarnis marks SHEET.svg [-o OUT.svg]",
          R"(Draws, as the M button does, for the sheet's page size:
  附加层  two orientation ticks beside the top-left mark
  辅助层  the guide frame, one path of twenty lines (does not print)
  标记层  four black circles 5 mm across, centres 9 mm in from the page corners
and makes the tool layers 切割层 and 压痕层, empty, where the sheet has no layer of that title,
saying so (and naming a layer that probably holds the paths instead). The three drawing layers
are emptied (or made, above the current layer) and locked; everything else is kept. A page
smaller than 28.1 x 28.1 mm, on which the plotter could not tell the marks apart, is refused.

Options:
  -o, --output OUT.svg   write the result there instead of changing SHEET.svg
  --cut-layer TITLE      the cut layer's title, when not 切割层
  --crease-layer TITLE   the crease layer's title, when not 压痕层
  --force                replace OUT.svg even when it holds a file of another kind, or is a
                         job file (<number>.plt)
)",
          true, false, false, false, Verb::CutLines::none}},
        {"qr",
         {"tarnis qr SHEET.svg [-o OUT.svg] [--counter FILE | --ledger URL]",
          R"(Issues the next job number, as the Q button does, and replaces the first QR layer
with a new one titled 二维码:<number>: the number as a 10 mm QR code right of the top-left mark,
and as text under it. The number is spent once issued, whatever happens next. Prints the
number, where it came from, and the number it replaces when the sheet had one.

Options:
  -o, --output OUT.svg   write the result there instead of changing SHEET.svg
  --counter FILE         the counter file ([TARNISAIOP] QRCODE=<last number>) to issue from;
                         by default the machine's COUNTER_FOLDER/MyPlugin.ini, which
                         every account of the group tarnis may write (an account outside it
                         is refused: add it to the group, or give --counter). Processes
                         sharing one file never issue the same number.
  --ledger URL           issue the number from the shop's job ledger instead (see below);
                         with a ledger, no number comes from a counter file, ever
  --force                replace OUT.svg even when it holds a file of another kind, or is a
                         job file (<number>.plt)
)",
          true, true, false, true, Verb::CutLines::none}},
        {"pdf",
         {"tarnis pdf SHEET.svg [-o SHEET.pdf]",
          R"(Writes the print copy, as the O button does: every layer but the cut, crease and
guide-frame layers, as a vector PDF of the document's page size.

Options:
  -o, --output FILE.pdf  where to write it; by default beside SHEET.svg, named SHEET.pdf
  --cut-layer TITLE      the cut layer's title, when not 切割层 (it does not print)
  --crease-layer TITLE   the crease layer's title, when not 压痕层 (it does not print)
  --force                replace FILE.pdf even when it holds a file of another kind, or is a
                         job file (<number>.plt)
)",
          true, false, false, false, Verb::CutLines::none}},
        {"contour",
         {"tarnis contour SHEET.svg [-o OUT.svg] [--offset LENGTH] [--min-area AREA] [--replace]",
          R"(Makes the cut line from the artwork and writes it to the cut layer 切割层 (made when
missing): around every design on the sheet, at the offset from its outer edge.

The artwork is everything the sheet draws outside the cut and crease layers, the marks, ticks,
guide frame and QR layers, as a renderer draws it: fills, strokes with their width, text,
and raster images (PNG, JPEG, embedded or linked) by their own transparency; what is hidden
is not artwork. A point is covered where the artwork is at least half opaque. Each cut line
runs at the offset from the nearest covered point (within 0.1 mm); holes inside a design are
not cut, and designs whose grown outlines touch share one line. The crease layer is never
touched.

Linked images are read only from the sheet's folder or below it, never from a URL.

Options:
  -o, --output OUT.svg   write the result there instead of changing SHEET.svg
  --offset LENGTH        how far the cut runs outside the artwork: 2mm by default, at most
                         50mm (units: mm, cm, in, pt, pc, px, Q)
  --min-area AREA        covered specks smaller than this get no cut line: 1mm2 by default
                         (mm2, cm2, in2, pt2, px2)
  --replace              replace the paths the cut layer already holds (refused otherwise)
  --cut-layer TITLE      the cut layer's title, when not 切割层
  --crease-layer TITLE   the crease layer's title, when not 压痕层 (no artwork either)
  --force                replace OUT.svg even when it holds a file of another kind, or is a
                         job file (<number>.plt)
)",
          true, false, false, false, Verb::CutLines::offset}},
        {"cut",
         {"tarnis cut SHEET.svg [-o JOB.plt] [--cut-layer TITLE] [--ledger URL]",
          R"(Writes the cutting job, as the S button does: the paths of 压痕层 (pen 1) and 切割层
(pen 2), flattened to lines, as one line of HPGL in plotter units of 0.025 mm measured from the
top-left mark, after the mark record. Needs cut or crease paths (a sheet with neither is
refused, naming its layers), then the marks (`tarnis marks`), then, unless -o names the file,
the job number (`tarnis qr`).

Options:
  -o, --output JOB.plt   where to write it; by default <job number>.plt in the current folder
  --cut-layer TITLE      the cut layer's title, when not 切割层
  --crease-layer TITLE   the crease layer's title, when not 压痕层
  --force                replace an existing job file that holds another job (of another
                         number, or of this number with other paths), or a file of another
                         kind
  --ledger URL           record the job file (its path, size and SHA-256) under the sheet's
                         job number in the shop's job ledger; when it cannot be recorded, the
                         file stays written and the exit status is 1 (cut again to record it)
)",
          true, false, false, true, Verb::CutLines::none}},
        {"run",
         {"tarnis run SHEET.svg --out DIR [--contour LENGTH] [--counter FILE | --ledger URL] "
          "[--cut-layer TITLE]",
          R"(Runs marks, qr, pdf and cut in order on SHEET.svg and writes into DIR, made when
missing (SHEET.svg itself is left as it is):
  DIR/SHEET.svg           the sheet with its marks and QR label
  DIR/SHEET.pdf           the print copy
  DIR/<number>.plt        the cutting job
  DIR/SHEET-preview.png   the printed sheet at 150 dpi with the job drawn over it
                          (crease blue, cut red; coarser for a page too large for that)
Nothing is written unless every step succeeds, and no number is spent when the folder cannot
be written, a file there is of another kind, DIR/SHEET.svg is the sheet of an earlier job (give
each job its own DIR), or the sheet has nothing to cut or cannot be cut.
Prints the job number, where it came from, and the paths it will crease and cut.

Options:
  --out DIR              the folder for the four files (made when missing, not its parent)
  --contour LENGTH       first make the cut line from the artwork at this offset, as
                         `tarnis contour` does (with --min-area AREA and --replace); no number
                         is spent when it cannot be made
  --counter FILE         the counter file, as for `tarnis qr`
  --ledger URL           the job ledger, as for `tarnis qr` and `tarnis cut`
  --cut-layer TITLE      the cut layer's title, when not 切割层
  --crease-layer TITLE   the crease layer's title, when not 压痕层
  --force                replace an existing DIR/<number>.plt that holds another job, the
                         outputs of an earlier job, or a file of another kind in DIR
)",
          false, true, true, true, Verb::CutLines::contour}},
        {"jobs",
         {"tarnis jobs [NUMBER] [--limit N] [--ledger URL]",
          R"(Lists the most recent jobs of the shop's job ledger, highest number first: number,
time issued (UTC), station, user, job file and sheet; or, given a NUMBER, every field of that
job, with its job file's size and SHA-256 once it is recorded. Control characters in the
stored names are shown escaped (\n, \x1b).

Options:
  --limit N              list N jobs (1 to 100000; 20 by default)
)",
          false, false, false, true, Verb::CutLines::none}},
        {"ledger",
         {"tarnis ledger init [--counter FILE]... [--grant ROLE] [--ledger URL]",
          R"(Makes the job ledger's schema, or brings an older one up to date, and prints its
version and the next job number. Safe to run again and from several places at once; the
numbers never move back.

Options:
  --counter FILE         a counter file of a station that issued numbers before (any number
                         of times): the ledger starts after the highest number any of them
                         has issued, so that no number is issued twice
  --grant ROLE           give ROLE (the stations' group) exactly the rights that issuing and
                         recording need
)",
          false, false, false, true, Verb::CutLines::none}},
    };
    return table;
}

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Parsed {
    std::string sheet;
    VerbOptions options;
    bool help = false;
};

// What `jobs` and `ledger init` are given.
struct LedgerParsed {
    std::vector<std::string> operands;
    std::optional<std::string> ledger;
    std::optional<std::string> limit;
    std::vector<std::string> counters;
    std::optional<std::string> role;
    bool help = false;
};

// The verbs that read or write the tool layers, and so take --cut-layer and --crease-layer.
bool namesToolLayers(const std::string& verb) {
    for (const char* name : {"marks", "pdf", "cut", "run", "contour", "impose"})
        if (verb == name) return true;
    return false;
}

// A title of the shop's own for a tool layer: not empty, not the other tool layer's, not one of
// the layers the program draws and empties.
void checkToolLayers(const ToolLayers& tools) {
    for (const std::string* title : {&tools.cut, &tools.crease}) {
        if (title->empty()) throw UsageError("a layer title is empty");
        if (*title == layer_title::marks || *title == layer_title::assist ||
            *title == layer_title::extra || isQrLayerTitle(*title))
            throw UsageError(*title + " is a layer the program draws: not a tool layer");
    }
    if (tools.cut == tools.crease)
        throw UsageError("--cut-layer and --crease-layer name the same layer " + tools.cut);
}

// A help text with the machine's counter folder in it.
std::string withCounterFolder(std::string text) {
    constexpr std::string_view kPlaceholder = "COUNTER_FOLDER";
    for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at))
        text.replace(at, kPlaceholder.size(), sharedCounterFolder());
    return text;
}

// "--name VALUE" or "--name=VALUE".
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       const std::string& argument, const std::string& name) {
    if (argument == name) {
        if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
        return arguments[++i];
    }
    if (argument.rfind(name + "=", 0) == 0) return argument.substr(name.size() + 1);
    return std::nullopt;
}

// A length as SVG users write it, "2mm", "0.08in", "6pt", in points. A unit is needed: a bare
// number could mean pixels or millimetres.
double lengthOption(const std::string& text, const std::string& name) {
    const std::optional<Length> length = parseLength(text);
    const std::optional<double> points =
        length && length->unit != LengthUnit::none ? lengthInPoints(*length) : std::nullopt;
    if (!points || !std::isfinite(*points))
        throw UsageError(name + " is a length with its unit, such as 2mm, 0.08in or 6pt, not \"" +
                         printable(text) + "\"");
    return *points;
}

// An area as "1.5mm2" (or "1.5mm²"), in square points.
double areaOption(const std::string& text, const std::string& name) {
    std::string length = text;
    for (const std::string_view squared : {std::string_view("2"), std::string_view("\xC2\xB2")})
        if (length.size() > squared.size() &&
            length.compare(length.size() - squared.size(), squared.size(), squared) == 0) {
            length.resize(length.size() - squared.size());
            break;
        }
    const std::optional<Length> parsed = length == text ? std::nullopt : parseLength(length);
    const std::optional<double> side =
        parsed && parsed->unit != LengthUnit::none && parsed->unit != LengthUnit::percent
            ? lengthInPoints({1, parsed->unit})
            : std::nullopt;
    if (!side || !std::isfinite(parsed->value) || parsed->value < 0)
        throw UsageError(name + " is an area with its unit, such as 1mm2 or 0.01in2, not \"" +
                         printable(text) + "\"");
    return parsed->value * *side * *side;
}

double offsetOption(const std::string& text, const std::string& name) {
    const double offset = lengthOption(text, name);
    if (offset < 0 || offset > kMaxContourOffset)
        throw UsageError(name + " is from 0 to 50mm, not " + printable(text));
    return offset;
}

// The numbers of the ledger and of a counter file would collide: a job ledger, once configured,
// is the only place numbers come from.
void refuseCounterWithLedger(bool counter, const std::optional<std::string>& ledger) {
    if (!counter) return;
    if (ledger) throw UsageError("--counter and --ledger exclude each other");
    if (configuredLedger(std::nullopt))
        throw UsageError("--counter cannot be used while TARNIS_LEDGER names a job ledger");
}

Parsed parseVerbArguments(const Verb& verb, const std::vector<std::string>& arguments) {
    Parsed parsed;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        VerbOptions& options = parsed.options;
        if (argument == "-h" || argument == "--help") {
            parsed.help = true;
        } else if (argument == "--force") {
            options.force = true;
        } else if (auto value = optionValue(arguments, i, argument, "-o"); value && verb.output) {
            options.output = value;
        } else if (auto longValue = optionValue(arguments, i, argument, "--output");
                   longValue && verb.output) {
            options.output = longValue;
        } else if (auto counter = optionValue(arguments, i, argument, "--counter");
                   counter && verb.counter) {
            options.counter = counter;
        } else if (auto folder = optionValue(arguments, i, argument, "--out");
                   folder && verb.folder) {
            options.folder = folder;
        } else if (auto ledger = optionValue(arguments, i, argument, "--ledger");
                   ledger && verb.ledger) {
            options.ledger = ledger;
        } else if (auto offset = optionValue(arguments, i, argument, "--offset");
                   offset && verb.cutLines == Verb::CutLines::offset) {
            options.contourOffset = offsetOption(*offset, "--offset");
        } else if (auto contour = optionValue(arguments, i, argument, "--contour");
                   contour && verb.cutLines == Verb::CutLines::contour) {
            options.contourOffset = offsetOption(*contour, "--contour");
        } else if (auto area = optionValue(arguments, i, argument, "--min-area");
                   area && verb.cutLines != Verb::CutLines::none) {
            options.minArea = areaOption(*area, "--min-area");
        } else if (argument == "--replace" && verb.cutLines != Verb::CutLines::none) {
            options.replace = true;
        } else if (auto cut = optionValue(arguments, i, argument, "--cut-layer");
                   cut && namesToolLayers(arguments[0])) {
            options.layers.cut = *cut;
        } else if (auto crease = optionValue(arguments, i, argument, "--crease-layer");
                   crease && namesToolLayers(arguments[0])) {
            options.layers.crease = *crease;
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw UsageError("unknown option " + argument);
        } else if (parsed.sheet.empty()) {
            parsed.sheet = argument;
        } else {
            throw UsageError("one sheet at a time: " + argument + " is one too many");
        }
    }
    if (parsed.help) return parsed;
    if (parsed.sheet.empty()) throw UsageError("no sheet given");
    if (verb.folder && !parsed.options.folder) throw UsageError("--out DIR is needed");
    for (const std::optional<std::string>* value : {&parsed.options.output, &parsed.options.counter,
                                                    &parsed.options.folder, &parsed.options.ledger})
        if (*value && (*value)->empty()) throw UsageError("an option's value is empty");
    checkToolLayers(parsed.options.layers);
    refuseCounterWithLedger(parsed.options.counter.has_value(), parsed.options.ledger);
    if (verb.cutLines == Verb::CutLines::contour && !parsed.options.contourOffset &&
        (parsed.options.minArea || parsed.options.replace))
        throw UsageError("--min-area and --replace go with --contour LENGTH");
    return parsed;
}

LedgerParsed parseLedgerVerbArguments(const std::vector<std::string>& arguments, bool jobs) {
    LedgerParsed parsed;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help") {
            parsed.help = true;
        } else if (auto ledger = optionValue(arguments, i, argument, "--ledger")) {
            parsed.ledger = ledger;
        } else if (auto limit = optionValue(arguments, i, argument, "--limit"); limit && jobs) {
            parsed.limit = limit;
        } else if (auto counter = optionValue(arguments, i, argument, "--counter");
                   counter && !jobs) {
            if (counter->empty()) throw UsageError("an option's value is empty");
            parsed.counters.push_back(*counter);
        } else if (auto role = optionValue(arguments, i, argument, "--grant"); role && !jobs) {
            parsed.role = role;
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw UsageError("unknown option " + argument);
        } else {
            parsed.operands.push_back(argument);
        }
    }
    for (const std::optional<std::string>* value : {&parsed.ledger, &parsed.limit, &parsed.role})
        if (*value && (*value)->empty()) throw UsageError("an option's value is empty");
    return parsed;
}

// A whole number from FIRST to LAST written in digits alone, for `what`.
long long wholeNumber(const std::string& text, long long first, long long last, const char* what) {
    const bool digits = !text.empty() && text.size() <= 12 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const long long value = digits ? std::stoll(text) : -1;
    if (value < first || value > last)
        throw UsageError(std::string(what) + " is a whole number from " + std::to_string(first) +
                         " to " + std::to_string(last) + ", not \"" + printable(text) + "\"");
    return value;
}

std::string ledgerOf(const LedgerParsed& parsed) {
    const std::optional<std::string> ledger = configuredLedger(parsed.ledger);
    if (!ledger) throw UsageError("no job ledger: give --ledger URL or set TARNIS_LEDGER");
    return *ledger;
}

void runLedgerVerb(const std::string& name, const LedgerParsed& parsed, std::ostream& out) {
    if (name == "jobs") {
        if (parsed.operands.size() > 1)
            throw UsageError("one job number at a time: " + parsed.operands[1] +
                             " is one too many");
        std::optional<long long> number;
        if (!parsed.operands.empty())
            number = wholeNumber(parsed.operands.front(), 1, kLastJobNumber, "a job number");
        if (number && parsed.limit) throw UsageError("--limit lists jobs: not with a NUMBER");
        const int limit =
            parsed.limit ? static_cast<int>(wholeNumber(*parsed.limit, 1, 100000, "--limit")) : 20;
        listJobs(ledgerOf(parsed), number, limit, out);
        return;
    }
    if (parsed.operands.empty() || parsed.operands.front() != "init")
        throw UsageError(parsed.operands.empty()
                             ? std::string("what to do: init")
                             : "unknown ledger command \"" + printable(parsed.operands.front()) +
                                   "\" (init)");
    if (parsed.operands.size() > 1)
        throw UsageError("init takes no operand: " + parsed.operands[1] + " is one too many");
    initLedger(ledgerOf(parsed), parsed.counters, parsed.role.value_or(""), out);
}

void runVerb(const std::string& name, const Parsed& p, std::ostream& out) {
    if (name == "marks")
        marksCommand(p.sheet, p.options, out);
    else if (name == "qr")
        qrCommand(p.sheet, p.options, out);
    else if (name == "pdf")
        pdfCommand(p.sheet, p.options, out);
    else if (name == "cut")
        cutCommand(p.sheet, p.options, out);
    else if (name == "contour")
        contourCommand(p.sheet, p.options, out);
    else if (name == "run")
        runCommand(p.sheet, p.options, out);
}

// The sheet as the command line names it, for messages about a failure with no words of ours.
std::string sheetNamed(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (!arguments[i].empty() && arguments[i][0] != '-' &&
            !(i > 1 && (arguments[i - 1] == "-o" || arguments[i - 1] == "--output" ||
                        arguments[i - 1] == "--counter" || arguments[i - 1] == "--out" ||
                        arguments[i - 1] == "--ledger" || arguments[i - 1] == "--offset" ||
                        arguments[i - 1] == "--contour" || arguments[i - 1] == "--min-area" ||
                        arguments[i - 1] == "--cut-layer" || arguments[i - 1] == "--crease-layer")))
            return arguments[i];
    return "the sheet";
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
    if (arguments.empty()) {
        err << withCounterFolder(kProgramHelp);
        return 2;
    }
    const std::string& name = arguments.front();
    if (name == "-h" || name == "--help" || name == "help") {
        out << withCounterFolder(kProgramHelp);
        return 0;
    }
    if (name == "--version") {
        out << "tarnis " << TARNIS_VERSION << "\n";
        return 0;
    }
    if (name == "impose") return imposeCommandLine(arguments, out, err);
    const auto verb = verbs().find(name);
    if (verb == verbs().end()) {
        err << "tarnis: unknown verb \"" << name
            << "\" (marks, qr, pdf, cut, contour, run, impose, jobs or ledger; see tarnis "
               "--help)\n";
        return 2;
    }
    try {
        const bool ledgerVerb = name == "jobs" || name == "ledger";
        const bool help = ledgerVerb ? parseLedgerVerbArguments(arguments, name == "jobs").help
                                     : parseVerbArguments(verb->second, arguments).help;
        if (help) {
            out << "Usage: " << verb->second.usage << "\n\n"
                << withCounterFolder(verb->second.help);
            if (verb->second.ledger) out << (ledgerVerb ? "" : "\nJob ledger:\n") << kLedgerOption;
            return 0;
        }
        if (ledgerVerb)
            runLedgerVerb(name, parseLedgerVerbArguments(arguments, name == "jobs"), out);
        else
            runVerb(name, parseVerbArguments(verb->second, arguments), out);
        return 0;
    } catch (const UsageError& error) {
        err << "tarnis " << name << ": " << error.what() << "\nUsage: " << verb->second.usage
            << "\n";
        return 2;
    } catch (const UserError& error) {
        err << "tarnis " << name << ": " << error.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        err << "tarnis " << name << ": out of memory: nothing written\n";
        return 1;
    } catch (const std::exception& error) {
        // A library's own failure on what it was given: still a message, never an abort.
        err << "tarnis " << name << ": cannot handle " << sheetNamed(arguments) << ": "
            << error.what() << ": nothing written\n";
        return 1;
    } catch (...) {
        err << "tarnis " << name << ": cannot handle " << sheetNamed(arguments)
            << ": an unknown failure: nothing written\n";
        return 1;
    }
}

}  // namespace tarnis::cli
