// The command line: verbs, their options and their help.
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "contour.h"
#include "impose.h"
#include "job_counter_file.h"
#include "job_ledger_contract.h"
#include "ledger_commands.h"
#include "options.h"
#include "spot_colours.h"
#include "user_error.h"
#include "verb_help.h"

// The build gives the project's version; a build without it still names one.
#ifndef TARNIS_VERSION
#define TARNIS_VERSION "1.0"
#endif

namespace tarnis::cli {

namespace {

using namespace help;

// What a verb's row says about it, besides its run function.
enum VerbFlag : unsigned {
    kOutput = 1 << 0,      // -o FILE
    kCounter = 1 << 1,     // --counter FILE
    kFolder = 1 << 2,      // --out DIR, needed
    kLedger = 1 << 3,      // --ledger URL
    kOffset = 1 << 4,      // --offset LENGTH, with --min-area AREA and --replace (contour)
    kContour = 1 << 5,     // --contour LENGTH, with --min-area AREA and --replace (run)
    kToolLayers = 1 << 6,  // --cut-layer TITLE and --crease-layer TITLE
    // The ledger is what the verb works on: --ledger is one of its own options in its help.
    kLedgerVerb = 1 << 7,
    // Its operands are designs, not one sheet: a library's failure names none of them.
    kDesigns = 1 << 8,
    kCutSpot = 1 << 9,  // --cut-spot, --cut-spot-name NAME, --crease-spot-name NAME
};

// A verb's run function reads the verb's arguments and does its work, or does nothing when they
// ask for its help.
enum class Ran { done, helpAsked };

struct Verb {
    const char* name;
    Ran (*run)(const Verb& verb, const std::vector<std::string>& arguments, std::ostream& out,
               std::ostream& err);
    unsigned flags;
    const char* usage;
    const char* help;

    bool has(VerbFlag flag) const { return (flags & flag) != 0; }
};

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

// A spot colour of a line the print PDF carries: a separation of its own, so neither one of the
// names PDF keeps for all plates or none, nor a process ink, nor the other line's spot.
void checkSpotNames(const CutSpotColours& spots) {
    for (const std::string* name : {&spots.cut, &spots.crease}) {
        if (name->empty()) throw UsageError("a spot colour's name is empty");
        for (const char* taken : {"All", "None", "Cyan", "Magenta", "Yellow", "Black"})
            if (spotNameKey(*name) == spotNameKey(taken))
                throw UsageError(printable(*name) + " names no spot colour of its own");
    }
    if (spotNameKey(spots.cut) == spotNameKey(spots.crease))
        throw UsageError("--cut-spot-name and --crease-spot-name name the same spot colour " +
                         printable(spots.cut));
}

// The spot colours of the print PDF's lines, asked for by --cut-spot or by naming either.
CutSpotColours& spotsAsked(VerbOptions& options) {
    if (!options.cutSpots) options.cutSpots.emplace();
    return *options.cutSpots;
}

// A help text with the machine's counter folder in it.
std::string withCounterFolder(std::string text) {
    constexpr std::string_view kPlaceholder = "COUNTER_FOLDER";
    for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at))
        text.replace(at, kPlaceholder.size(), sharedCounterFolder());
    return text;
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

// What a verb on one sheet is given.
struct SheetArguments {
    std::string sheet;
    VerbOptions options;
    bool help = false;
};

SheetArguments parseSheetArguments(const Verb& verb, const std::vector<std::string>& arguments) {
    SheetArguments parsed;
    VerbOptions& options = parsed.options;
    const bool cutLines = verb.has(kOffset) || verb.has(kContour);
    for (ArgumentCursor at(arguments); at.next();) {
        const std::string& argument = at.current();
        if (at.isHelp()) {
            parsed.help = true;
        } else if (argument == "--force") {
            options.force = true;
        } else if (auto value = at.value("-o"); value && verb.has(kOutput)) {
            options.output = value;
        } else if (auto longValue = at.value("--output"); longValue && verb.has(kOutput)) {
            options.output = longValue;
        } else if (auto counter = at.value("--counter"); counter && verb.has(kCounter)) {
            options.counter = counter;
        } else if (auto folder = at.value("--out"); folder && verb.has(kFolder)) {
            options.folder = folder;
        } else if (auto ledger = at.value("--ledger"); ledger && verb.has(kLedger)) {
            options.ledger = ledger;
        } else if (auto offset = at.value("--offset"); offset && verb.has(kOffset)) {
            options.contourOffset = offsetOption(*offset, "--offset");
        } else if (auto contour = at.value("--contour"); contour && verb.has(kContour)) {
            options.contourOffset = offsetOption(*contour, "--contour");
        } else if (auto area = at.value("--min-area"); area && cutLines) {
            options.minArea = areaOption(*area, "--min-area");
        } else if (auto parts = at.value("--parts"); parts && verb.has(kOffset)) {
            options.joinedParts =
                choiceOption<bool>(*parts, "--parts", {{"joined", true}, {"separate", false}});
        } else if (argument == "--replace" && cutLines) {
            options.replace = true;
        } else if (auto colour = at.value("--remove-background"); colour && cutLines) {
            options.removeBackground = colourOption(*colour, "--remove-background");
        } else if (auto opacity = at.value("--min-opacity"); opacity && cutLines) {
            options.minOpacity = percentOption(*opacity, "--min-opacity");
        } else if (argument == "--cut-spot" && verb.has(kCutSpot)) {
            spotsAsked(options);
        } else if (auto spot = at.value("--cut-spot-name"); spot && verb.has(kCutSpot)) {
            spotsAsked(options).cut = *spot;
        } else if (auto creaseSpot = at.value("--crease-spot-name");
                   creaseSpot && verb.has(kCutSpot)) {
            spotsAsked(options).crease = *creaseSpot;
        } else if (auto cut = at.value("--cut-layer"); cut && verb.has(kToolLayers)) {
            options.layers.cut = *cut;
        } else if (auto crease = at.value("--crease-layer"); crease && verb.has(kToolLayers)) {
            options.layers.crease = *crease;
        } else if (at.isOption()) {
            throw UsageError("unknown option " + argument);
        } else if (parsed.sheet.empty()) {
            parsed.sheet = argument;
        } else {
            throw UsageError("one sheet at a time: " + argument + " is one too many");
        }
    }
    if (parsed.help) return parsed;
    if (parsed.sheet.empty()) throw UsageError("no sheet given");
    if (verb.has(kFolder) && !options.folder) throw UsageError("--out DIR is needed");
    for (const std::optional<std::string>* value :
         {&options.output, &options.counter, &options.folder, &options.ledger})
        if (*value && (*value)->empty()) throw UsageError("an option's value is empty");
    checkToolLayers(options.layers);
    if (options.cutSpots) checkSpotNames(*options.cutSpots);
    refuseCounterWithLedger(options.counter.has_value(), options.ledger);
    if (verb.has(kContour) && !options.contourOffset &&
        (options.minArea || options.replace || options.removeBackground || options.minOpacity))
        throw UsageError(
            "--min-area, --replace, --remove-background and --min-opacity go with --contour "
            "LENGTH");
    return parsed;
}

// The run function of a verb on one sheet.
template <void (*command)(const std::string&, const VerbOptions&, std::ostream&)>
Ran sheetVerb(const Verb& verb, const std::vector<std::string>& arguments, std::ostream& out,
              std::ostream&) {
    const SheetArguments parsed = parseSheetArguments(verb, arguments);
    if (parsed.help) return Ran::helpAsked;
    command(parsed.sheet, parsed.options, out);
    return Ran::done;
}

// The same for a verb that also warns on standard error.
template <void (*command)(const std::string&, const VerbOptions&, std::ostream&, std::ostream&)>
Ran warningSheetVerb(const Verb& verb, const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    const SheetArguments parsed = parseSheetArguments(verb, arguments);
    if (parsed.help) return Ran::helpAsked;
    command(parsed.sheet, parsed.options, out, err);
    return Ran::done;
}

// What `jobs` and `ledger init` are given.
struct LedgerArguments {
    std::vector<std::string> operands;
    std::optional<std::string> ledger;
    std::optional<std::string> limit;
    std::vector<std::string> counters;
    std::optional<std::string> role;
    bool help = false;
};

LedgerArguments parseLedgerArguments(const std::vector<std::string>& arguments, bool jobs) {
    LedgerArguments parsed;
    for (ArgumentCursor at(arguments); at.next();) {
        if (at.isHelp()) {
            parsed.help = true;
        } else if (auto ledger = at.value("--ledger")) {
            parsed.ledger = ledger;
        } else if (auto limit = at.value("--limit"); limit && jobs) {
            parsed.limit = limit;
        } else if (auto counter = at.value("--counter"); counter && !jobs) {
            if (counter->empty()) throw UsageError("an option's value is empty");
            parsed.counters.push_back(*counter);
        } else if (auto role = at.value("--grant"); role && !jobs) {
            parsed.role = role;
        } else if (at.isOption()) {
            throw UsageError("unknown option " + at.current());
        } else {
            parsed.operands.push_back(at.current());
        }
    }
    for (const std::optional<std::string>* value : {&parsed.ledger, &parsed.limit, &parsed.role})
        if (*value && (*value)->empty()) throw UsageError("an option's value is empty");
    return parsed;
}

std::string ledgerOf(const LedgerArguments& parsed) {
    const std::optional<std::string> ledger = configuredLedger(parsed.ledger);
    if (!ledger) throw UsageError("no job ledger: give --ledger URL or set TARNIS_LEDGER");
    return *ledger;
}

Ran jobsVerb(const Verb&, const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream&) {
    const LedgerArguments parsed = parseLedgerArguments(arguments, true);
    if (parsed.help) return Ran::helpAsked;
    if (parsed.operands.size() > 1)
        throw UsageError("one job number at a time: " + parsed.operands[1] + " is one too many");
    std::optional<long long> number;
    if (!parsed.operands.empty())
        number = wholeNumber(parsed.operands.front(), 1, kLastJobNumber, "a job number");
    if (number && parsed.limit) throw UsageError("--limit lists jobs: not with a NUMBER");
    const int limit =
        parsed.limit ? static_cast<int>(wholeNumber(*parsed.limit, 1, 100000, "--limit")) : 20;
    listJobs(ledgerOf(parsed), number, limit, out);
    return Ran::done;
}

Ran ledgerVerb(const Verb&, const std::vector<std::string>& arguments, std::ostream& out,
               std::ostream&) {
    const LedgerArguments parsed = parseLedgerArguments(arguments, false);
    if (parsed.help) return Ran::helpAsked;
    if (parsed.operands.empty() || parsed.operands.front() != "init")
        throw UsageError(parsed.operands.empty()
                             ? std::string("what to do: init")
                             : "unknown ledger command \"" + printable(parsed.operands.front()) +
                                   "\" (init)");
    if (parsed.operands.size() > 1)
        throw UsageError("init takes no operand: " + parsed.operands[1] + " is one too many");
    initLedger(ledgerOf(parsed), parsed.counters, parsed.role.value_or(""), out);
    return Ran::done;
}

Ran imposeVerb(const Verb&, const std::vector<std::string>& arguments, std::ostream& out,
               std::ostream& err) {
    const ImposeRequest request = parseImposeRequest(arguments);
    if (request.help) return Ran::helpAsked;
    impose(request, out, err);
    return Ran::done;
}

// The verbs in the order the program's help lists them.
const Verb kVerbs[] = {
    {"marks", sheetVerb<marksCommand>, kOutput | kToolLayers, kMarksUsage, kMarksHelp},
    {"qr", sheetVerb<qrCommand>, kOutput | kCounter | kLedger, kQrUsage, kQrHelp},
    {"pdf", sheetVerb<pdfCommand>, kOutput | kToolLayers | kCutSpot, kPdfUsage, kPdfHelp},
    {"cut", warningSheetVerb<cutCommand>, kOutput | kLedger | kToolLayers, kCutUsage, kCutHelp},
    {"contour", sheetVerb<contourCommand>, kOutput | kOffset | kToolLayers, kContourUsage,
     kContourHelp},
    {"run", sheetVerb<runCommand>, kCounter | kFolder | kLedger | kContour | kToolLayers | kCutSpot,
     kRunUsage, kRunHelp},
    {"impose", imposeVerb, kDesigns, kImposeUsage, kImposeHelp},
    {"jobs", jobsVerb, kLedger | kLedgerVerb, kJobsUsage, kJobsHelp},
    {"ledger", ledgerVerb, kLedger | kLedgerVerb, kLedgerUsage, kLedgerHelp},
};

const Verb* verbNamed(const std::string& name) {
    for (const Verb& verb : kVerbs)
        if (name == verb.name) return &verb;
    return nullptr;
}

void printHelp(const Verb& verb, std::ostream& out) {
    out << "Usage: " << verb.usage << "\n\n" << withCounterFolder(verb.help);
    if (verb.has(kLedger)) out << (verb.has(kLedgerVerb) ? "" : "\nJob ledger:\n") << kLedgerOption;
}

// The sheet as the command line names it, for messages about a failure with no words of ours.
std::string sheetNamed(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (!arguments[i].empty() && arguments[i][0] != '-' &&
            !(i > 1 &&
              (arguments[i - 1] == "-o" || arguments[i - 1] == "--output" ||
               arguments[i - 1] == "--counter" || arguments[i - 1] == "--out" ||
               arguments[i - 1] == "--ledger" || arguments[i - 1] == "--offset" ||
               arguments[i - 1] == "--contour" || arguments[i - 1] == "--min-area" ||
               arguments[i - 1] == "--cut-layer" || arguments[i - 1] == "--crease-layer" ||
               arguments[i - 1] == "--cut-spot-name" || arguments[i - 1] == "--crease-spot-name")))
            return arguments[i];
    return "the sheet";
}

// Runs the verb; every failure becomes its message and exit status: 2 for a command line not
// understood, 1 for input or a request that cannot be carried out.
int runVerb(const Verb& verb, const std::vector<std::string>& arguments, std::ostream& out,
            std::ostream& err) {
    const std::string prefix = std::string("tarnis ") + verb.name + ": ";
    // A library's own failure on what it was given: still a message, never an abort.
    const auto failed = [&](const std::string& what) {
        err << prefix << (verb.has(kDesigns) ? "" : "cannot handle " + sheetNamed(arguments) + ": ")
            << what << ": nothing written\n";
        return 1;
    };
    try {
        if (verb.run(verb, arguments, out, err) == Ran::helpAsked) printHelp(verb, out);
        return 0;
    } catch (const UsageError& error) {
        err << prefix << error.what() << "\nUsage: " << verb.usage << "\n";
        return 2;
    } catch (const UserError& error) {
        err << prefix << error.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        err << prefix << "out of memory: nothing written\n";
        return 1;
    } catch (const std::exception& error) {
        return failed(error.what());
    } catch (...) {
        return failed("an unknown failure");
    }
}

// "marks, qr, ... or ledger".
std::string verbList() {
    std::vector<std::string_view> names;
    for (const Verb& verb : kVerbs) names.push_back(verb.name);
    return listedChoices(names);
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
    const Verb* verb = verbNamed(name);
    if (!verb) {
        err << "tarnis: unknown verb \"" << name << "\" (" << verbList()
            << "; see tarnis --help)\n";
        return 2;
    }
    return runVerb(*verb, arguments, out, err);
}

}  // namespace tarnis::cli
