#include "commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "contour.h"
#include "design_forms.h"
#include "earlier_run.h"
#include "file_kinds.h"
#include "files.h"
#include "interruption.h"
#include "job_counter_file.h"
#include "ledger_commands.h"
#include "print_pdf.h"
#include "rendering.h"
#include "sheet_drawing.h"
#include "sheet_images.h"
#include "sheet_job.h"
#include "sheet_zone_check.h"
#include "svg_number.h"
#include "svg_sheet.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

constexpr double kPreviewDpi = 150;

const SheetSettings kSettings;

// What `run` names the job before its number is issued: any number gives the same job text.
const char* const kNumberToBeIssued = "0";

std::string pageInMillimetres(const page_size& page) {
    return mmText(page.width) + " x " + mmText(page.height) + " mm";
}

std::string pdfBeside(const std::string& sheet) {
    const std::string name = stemOf(sheet) + ".pdf";
    return sheet.find('/') == std::string::npos ? name : folderOf(sheet) + "/" + name;
}

std::string join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string jobFileName(const SheetJob& job, const std::string& sheet) {
    if (job.jobName.empty())
        throw UserError(sheet + " has no job number (no layer titled " +
                        std::string(layer_title::qrPrefix) +
                        "<number>): run `tarnis qr` first, or name the job file with -o");
    if (!isPlainFileName(job.jobName))
        throw UserError("the job number \"" + job.jobName + "\" of " + sheet +
                        " cannot name a file: name the job file with -o");
    return job.jobName + ".plt";
}

// The number a job file's name gives it ("50000001.plt"); nothing for any other name.
std::optional<std::string> jobNumberNamedBy(const std::string& fileName) {
    constexpr std::string_view kExtension = ".plt";
    if (fileName.size() <= kExtension.size() ||
        fileName.compare(fileName.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
        return std::nullopt;
    const std::string number = fileName.substr(0, fileName.size() - kExtension.size());
    for (const char c : number)
        if (c < '0' || c > '9') return std::nullopt;
    return number;
}

// "2 crease and 6 cut paths", and a word when there is nothing to cut but creases.
std::string pathCounts(const SheetJob& job) {
    std::string text = std::to_string(job.crease.size()) + " crease and " +
                       std::to_string(job.cut.size()) + " cut paths";
    if (job.cut.empty()) text += " (creases only: " + job.layers.cut + " holds no paths)";
    return text;
}

// "6 cut paths in the spot colour CutContour and 2 crease paths in Crease", as the print PDF
// carries them.
std::string spotLines(const SheetJob& job, const CutSpotColours& spots) {
    std::string text =
        std::to_string(job.cut.size()) + " cut paths in the spot colour " + printable(spots.cut);
    if (!job.crease.empty())
        text += " and " + std::to_string(job.crease.size()) + " crease paths in " +
                printable(spots.crease);
    return text;
}

bool holds(const std::string& path, std::string_view bytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || static_cast<std::size_t>(info.st_size) != bytes.size())
        return false;
    return readFile(path, false, bytes.size()) == bytes;
}

// An output is never the input: the sheet would be lost under a file of another kind.
void refuseWritingOntoSheet(const std::string& output, const std::optional<FileIdentity>& sheet,
                            const char* instead) {
    if (sheet && identityOf(output) == sheet)
        throw UserError(output + " is the sheet itself: nothing written (" + instead + ")");
}

// The sheet as read from its file: a regular file of bounded size, and no file of another kind
// (told which verb takes it).
SvgSheet loadSheet(const std::string& path) {
    std::string text = readFile(path, false, kMaxSheetBytes);
    if (const std::optional<std::string> other = notASheet(path)) throw UserError(*other);
    return SvgSheet::fromText(std::move(text), path);
}

// A job number and where it came from ("from the job ledger", "from the counter c.ini").
struct IssuedNumber {
    std::string number;
    std::string from;
};

// The next job number: from the job ledger when one is configured (and then from nowhere else:
// a station's own counter would collide with the shop's numbers), else from the counter file
// given, else from the machine's shared counter (continuing after this account's own counter of
// before, when that is further on).
IssuedNumber issueNumberFrom(const std::string& sheetPath, const VerbOptions& options) {
    if (const std::optional<std::string> ledger = configuredLedger(options.ledger))
        return {issueFromLedger(*ledger, sheetPath), "from the job ledger"};
    if (options.counter)
        return {issueJobNumber(*options.counter), "from the counter " + *options.counter};
    // The default is looked up, and checked, only when no counter is given.
    const std::string counter = defaultCounterFile();
    const std::string earlier = earlierAccountCounter();
    bool continued = false;
    IssuedNumber issued{issueJobNumber(counter, earlier, &continued),
                        "from the machine's counter " + counter};
    if (continued)
        issued.from += ", after the last number of this account's own earlier counter " + earlier;
    return issued;
}

// The next job number, noted as issued in the same step: a signal that stops the verb finds it
// either not issued or told.
IssuedNumber issueNumber(const std::string& sheetPath, const VerbOptions& options) {
    const UninterruptedSection section;
    IssuedNumber issued = issueNumberFrom(sheetPath, options);
    noteIssuedNumber(issued.number);
    return issued;
}

// The job numbers a sheet carries now, which a new QR label drops.
std::vector<std::string> numbersOn(const SvgSheet& sheet) {
    std::vector<std::string> numbers;
    for (const SheetLayer& layer : qrLayers(sheet)) {
        const std::string number = jobNameFromTitle(layer.title);
        if (!number.empty() && std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(printable(number));
    }
    return numbers;
}

// `where` says which sheet no longer carries the number.
void reportReplaced(const std::vector<std::string>& numbers, const std::string& prefix,
                    const char* where, std::ostream& report) {
    for (const std::string& number : numbers)
        report << prefix << "replaces job number " << number << " (" << where
               << "; a number once issued is never issued again)\n";
}

std::string joined(const std::vector<std::string>& titles) {
    return titles.size() == 2 ? titles[0] + " and " + titles[1] : titles.front();
}

// What `marks` made, and where the paths probably are instead.
void reportToolLayers(const std::string& destination, const SvgSheet& sheet,
                      const std::vector<std::string>& made, const ToolLayers& tools,
                      std::ostream& report) {
    if (!made.empty()) {
        const bool both = made.size() == 2;
        const char* purpose = both                   ? "to cut and to crease on them"
                              : made[0] == tools.cut ? "to cut on it"
                                                     : "to crease on it";
        report << destination << ": made the empty layer" << (both ? "s " : " ") << joined(made)
               << (both ? " (the sheet had none of those titles)"
                        : " (the sheet had none of that title)")
               << ": draw the paths " << purpose << "\n";
    }
    for (const std::string& sentence : likelyToolLayers(sheet, tools))
        report << destination << ": " << sentence << "\n";
}

// A job file in place is recorded in the job ledger when one is configured; a sheet without a
// job number has nothing to record it under.
void recordInLedger(const std::string& sheetPath, const VerbOptions& options,
                    const std::string& jobNumber, const std::string& path, std::string_view bytes,
                    std::ostream& report) {
    const std::optional<std::string> ledger = configuredLedger(options.ledger);
    if (!ledger || jobNumber.empty()) return;
    recordJobFile(*ledger, jobNumber, path, bytes.size(), sha256Hex(bytes),
                  "tarnis cut " + sheetPath + " -o " + path);
    report << path << ": recorded in the job ledger as job " << jobNumber << "\n";
}

// Where a verb that edits the sheet writes it (the sheet itself, or -o), checked before anything is
// done: writable, and no job file or file of another kind there unless --force.
std::string sheetDestination(const std::string& sheetPath, const VerbOptions& options) {
    const std::string destination = options.output.value_or(sheetPath);
    requireWritableDestination(destination);
    refuseReplacingAnotherJob(destination, std::nullopt, {}, options.force);
    refuseReplacingOtherKind(destination, OutputKind::svgSheet, identityOf(sheetPath),
                             options.force, "give another name with -o");
    return destination;
}

ContourSettings contourSettings(const VerbOptions& options) {
    ContourSettings settings;
    if (options.contourOffset) settings.offset = *options.contourOffset;
    if (options.minArea) settings.minArea = *options.minArea;
    if (options.minOpacity) settings.minOpacity = *options.minOpacity;
    settings.raster.removeBackground = options.removeBackground;
    if (options.joinedParts) settings.parts = CutParts::joinedPerObject;
    return settings;
}

std::string inMillimetres(double points) {
    return formatNumber(std::round(pointsToMm(points) * 100) / 100) + " mm";
}

// The cut lines made from the artwork and written to the cut layer; how many there are. What the
// user should know of them is reported as notes.
std::size_t makeCutLines(SvgSheet& sheet, const VerbOptions& options, std::ostream& report) {
    requireCutLayerFree(sheet, options.replace, options.layers.cut);
    std::vector<std::string> notes;
    const outline::Rings lines =
        cutLinesAroundArtwork(sheet, contourSettings(options), options.layers, &notes);
    requireLinesOnPage(lines, sheet, contourSettings(options).offset);
    for (const std::string& note : notes) report << "note: " << note << "\n";
    writeCutLines(sheet, lines, options.replace, options.layers.cut);
    return lines.size();
}

}  // namespace

void refuseReplacingAnotherJob(const std::string& path, const std::optional<std::string>& jobNumber,
                               std::string_view bytes, bool force) {
    if (force || !identityOf(path)) return;
    for (const std::string& name : {fileNameOf(path), fileNameOf(resolvedPath(path))}) {
        const std::optional<std::string> number = jobNumberNamedBy(name);
        if (!number) continue;
        if (number != jobNumber)
            throw UserError(path + " is the job file of job " + *number +
                            (jobNumber ? ", not of this sheet's job " + *jobNumber : "") +
                            ": nothing written (give --force to replace it)");
        if (!holds(path, bytes))
            throw UserError(path + " already holds another job numbered " + *number +
                            " (from an earlier cut, or a sheet that carries the same number): "
                            "nothing written (give --force to replace it)");
    }
}

void marksCommand(const std::string& sheetPath, const VerbOptions& options, std::ostream& report) {
    SvgSheet sheet = loadSheet(sheetPath);
    const std::string destination = sheetDestination(sheetPath, options);
    refuseStyleRulesOverDrawnLayers(sheet, kSettings, options.layers);
    requirePageForMarks(sheet, kSettings);
    refuseCoveredZones(sheet, readJob(sheet, options.layers), kSettings, options.layers,
                       "nothing written (move it clear of the marks, or lay the designs out with "
                       "`tarnis impose`, which keeps those zones clear)");
    const std::vector<std::string> made = drawMarksAndGuides(sheet, kSettings, options.layers);
    writeFileAtomically(destination, sheet.text());
    report << destination << ": marks, ticks and guide frame for a "
           << pageInMillimetres(sheet.page()) << " page\n";
    reportToolLayers(destination, sheet, made, options.layers, report);
}

void qrCommand(const std::string& sheetPath, const VerbOptions& options, std::ostream& report) {
    SvgSheet sheet = loadSheet(sheetPath);
    // Checked before the number is spent.
    const std::string destination = sheetDestination(sheetPath, options);
    const std::vector<std::string> replaced = numbersOn(sheet);
    refuseStyleRulesOverDrawnLayers(sheet, kSettings, options.layers);
    const IssuedNumber issued = issueNumber(sheetPath, options);
    drawQrLabel(sheet, kSettings, issued.number);
    {
        const UninterruptedSection section;
        writeFileAtomically(destination, sheet.text());
        noteNumbersCarried();
    }
    report << destination << ": job number " << issued.number << " (" << issued.from << ")\n";
    reportReplaced(replaced, destination + ": ", "dropped from the sheet", report);
}

void pdfCommand(const std::string& sheetPath, const VerbOptions& options, std::ostream& report) {
    const SvgSheet sheet = loadSheet(sheetPath);
    refuseStyleRulesOverDrawnLayers(sheet, kSettings, options.layers);
    // An image the renderer could not read would be printed as nothing.
    checkImages(sheet);
    pdfDesignCopies(sheet, sheetPath);
    const std::string destination = options.output.value_or(pdfBeside(sheetPath));
    requireWritableDestination(destination);
    refuseWritingOntoSheet(destination, identityOf(sheetPath), "give another name with -o");
    refuseReplacingAnotherJob(destination, std::nullopt, {}, options.force);
    refuseReplacingOtherKind(destination, OutputKind::pdf, std::nullopt, options.force,
                             "give another name with -o");
    PrintRequest request{options.layers, sheetPath, options.cutSpots};
    std::optional<SheetJob> job;
    if (options.cutSpots) {
        job = readJob(sheet, options.layers);
        requireSomethingToCut(sheet, *job);
        request.job = &*job;
    }
    writeFileAtomically(destination, printPdf(sheet, request));
    report << destination << ": print copy, " << pageInMillimetres(sheet.page());
    if (job) report << ", " << spotLines(*job, *options.cutSpots);
    report << "\n";
}

void contourCommand(const std::string& sheetPath, const VerbOptions& options,
                    std::ostream& report) {
    SvgSheet sheet = loadSheet(sheetPath);
    const std::string destination = sheetDestination(sheetPath, options);
    const std::size_t lines = makeCutLines(sheet, options, report);
    writeFileAtomically(destination, sheet.text());
    report << destination << ": " << lines << (lines == 1 ? " cut line" : " cut lines")
           << " around the artwork, " << inMillimetres(contourSettings(options).offset) << " out\n";
}

void cutCommand(const std::string& sheetPath, const VerbOptions& options, std::ostream& report,
                std::ostream& warnings) {
    const SvgSheet sheet = loadSheet(sheetPath);
    requireOneJobNumber(sheet);
    const SheetJob job = readJob(sheet, options.layers);
    // What the sheet lacks, in the order the steps are taken: its paths, marks, then a number.
    requireSomethingToCut(sheet, job);
    requireMarks(job, sheetPath);
    const std::string destination = options.output ? *options.output : jobFileName(job, sheetPath);
    requireWritableDestination(destination);
    refuseWritingOntoSheet(destination, identityOf(sheetPath), "give another name with -o");
    const std::string text = jobText(job, kSettings, sheetPath);
    refuseReplacingAnotherJob(destination, job.jobName, text, options.force);
    refuseReplacingOtherKind(destination, OutputKind::jobFile, std::nullopt, options.force,
                             "give another name with -o");
    // The sheet may be printed already: the job is written, and what covers the marks is told.
    for (const std::string& sentence : coveredZones(sheet, job, kSettings, options.layers))
        warnings << "tarnis cut: warning: " << sentence
                 << ": the plotter may misread the marks or cut where it should not\n";
    writeFileAtomically(destination, text);
    report << destination << ": cutting job, " << pathCounts(job);
    if (!job.jobName.empty())
        report << "; job number " << printable(job.jobName) << " from the sheet's QR layer";
    report << "\n";
    recordInLedger(sheetPath, options, job.jobName, destination, text, report);
}

namespace {

// The PDF designs' copies that the sheet written into `folder` needs beside it: none when the
// folder is the sheet's own, or holds the same bytes already. A file of that name with other
// bytes (another job's design) is refused, before a number is spent.
std::vector<DesignCopyFile> designCopiesToWrite(const std::vector<DesignCopyFile>& copies,
                                                const std::string& sheetPath,
                                                const std::string& folder,
                                                const std::optional<FileIdentity>& input) {
    std::vector<DesignCopyFile> toWrite;
    for (const DesignCopyFile& copy : copies) {
        const std::string path = join(folder, copy.file);
        if (resolvedPath(path) == resolvedPath(join(folderOf(sheetPath), copy.file)) ||
            readFile(path, true) == copy.bytes)
            continue;
        if (pathExists(path))
            throw UserError(path + " is another design than the sheet's " + copy.file +
                            ": nothing written, no job number spent (give another folder with "
                            "--out)");
        requireWritableDestination(path);
        refuseWritingOntoSheet(path, input, "give another folder with --out");
        toWrite.push_back(copy);
    }
    return toWrite;
}

}  // namespace

void runCommand(const std::string& sheetPath, const VerbOptions& options, std::ostream& report) {
    const std::string& folder = *options.folder;
    OutputFolder madeOrThere(folder);
    const std::optional<FileIdentity> input = identityOf(sheetPath);
    SvgSheet sheet = loadSheet(sheetPath);
    requireOneJobNumber(sheet);
    refuseStyleRulesOverDrawnLayers(sheet, kSettings, options.layers);
    checkImages(sheet);
    // The print is made from the PDF designs' copies beside the sheet, as they were imposed; the
    // sheet written beside the outputs gets them beside it too.
    const std::vector<DesignCopyFile> designCopies = pdfDesignCopies(sheet, sheetPath);
    const std::vector<std::string> replaced = numbersOn(sheet);
    // The cut lines first: the marks and the QR label are no artwork.
    const std::size_t cutLines = options.contourOffset ? makeCutLines(sheet, options, report) : 0;
    // The job, and every output whose name is known, are checked before a number is spent. The
    // paths are read once, from the sheet as given (told about as the user drew it): neither the
    // marks nor the QR layer change a tool layer's paths.
    SheetJob job = readJob(sheet, options.layers);
    requireSomethingToCut(sheet, job);
    drawMarksAndGuides(sheet, kSettings, options.layers);
    job.marks = markPoints(sheet);
    // The job file's text depends on whether the job has a number, not on which (its mark record
    // says that it has one): made once, now, it also tells whether the plotter can take the job.
    job.jobName = kNumberToBeIssued;
    const std::string text = jobText(job, kSettings, sheetPath);
    // Nothing may cover what the plotter reads: the marks and their surroundings, the QR label.
    refuseCoveredZones(
        sheet, job, kSettings, options.layers,
        std::string("nothing written, no job number spent (") +
            (options.contourOffset
                 ? "a design's own file is no sheet: lay it out with `tarnis impose DESIGN`, which "
                   "keeps the marks' zones clear, or give it a larger page"
                 : "move it clear of the marks, or lay the designs out with `tarnis impose`") +
            ")");
    const std::string stem = stemOf(sheetPath);
    const std::string svgPath = join(folder, stem + ".svg"), pdfPath = join(folder, stem + ".pdf"),
                      pngPath = join(folder, stem + "-preview.png");
    const std::pair<const std::string&, OutputKind> outputs[] = {
        {svgPath, OutputKind::svgSheet}, {pdfPath, OutputKind::pdf}, {pngPath, OutputKind::png}};
    for (const auto& [path, kind] : outputs) {
        requireWritableDestination(path);
        refuseWritingOntoSheet(path, input, "give another folder with --out");
        refuseReplacingOtherKind(path, kind, std::nullopt, options.force,
                                 "give another folder with --out");
    }
    const std::vector<DesignCopyFile> copiesToWrite =
        designCopiesToWrite(designCopies, sheetPath, folder, input);
    const std::optional<EarlierRun> earlier = earlierRun(folder, svgPath, {pdfPath, pngPath});
    refuseReplacingEarlierRun(earlier, options.force);

    const IssuedNumber issued = issueNumber(sheetPath, options);
    const std::string& number = issued.number;
    drawQrLabel(sheet, kSettings, number);
    job.jobName = number;
    const std::string jobPath = join(folder, jobFileName(job, sheetPath));
    requireWritableDestination(jobPath);
    refuseWritingOntoSheet(jobPath, input, "give another folder with --out");

    // Each output goes to its temporary file as soon as it is made, so that only one is held in
    // memory at a time; all four are moved into place together at the end.
    std::vector<StagedFile> staged;
    staged.reserve(4);
    staged.emplace_back(svgPath, sheet.text());
    refuseReplacingAnotherJob(jobPath, number, text, options.force);
    refuseReplacingOtherKind(jobPath, OutputKind::jobFile, std::nullopt, options.force,
                             "give another folder with --out");
    const double dpi = previewDpi(sheet.page(), kPreviewDpi);
    const PrintRequest request{options.layers, sheetPath, options.cutSpots, &job};
    // The sheet is written (staged above) and read no more: the drawing takes it, and lets it go.
    RenderedSheet rendered =
        printPdfAndPreview(std::move(sheet), request, dpi, jobStrokes(text, job.marks.front()));
    staged.emplace_back(pdfPath, std::move(rendered.pdf));
    staged.emplace_back(jobPath, text);
    staged.emplace_back(pngPath, std::move(rendered.png));
    for (const DesignCopyFile& copy : copiesToWrite)
        staged.emplace_back(join(folder, copy.file), copy.bytes);
    pauseBeforeCommitForTests(staged.size());
    {
        const UninterruptedSection section;
        commitAll(staged);
        noteNumbersCarried();
    }
    madeOrThere.keep();

    report << "job number " << number << " (" << issued.from << ")\n";
    reportReplaced(replaced, "", "of the sheet given; the sheet written carries the new one",
                   report);
    if (earlier) report << replacedEarlierRun(*earlier) << "\n";
    if (options.contourOffset)
        report << cutLines << (cutLines == 1 ? " cut line" : " cut lines")
               << " made around the artwork, " << inMillimetres(*options.contourOffset) << " out\n";
    report << "cutting job: " << pathCounts(job) << "\n";
    if (options.cutSpots) report << "print copy: " << spotLines(job, *options.cutSpots) << "\n";
    std::vector<std::string> written = {svgPath, pdfPath, jobPath, pngPath};
    for (const DesignCopyFile& copy : copiesToWrite) written.push_back(join(folder, copy.file));
    std::sort(written.begin(), written.end());
    for (const std::string& path : written) report << "  " << path << "\n";
    if (dpi < kPreviewDpi)
        report << "  (the preview at " << formatNumber(std::floor(dpi * 10) / 10)
               << " dpi: a larger picture would take too much memory)\n";
    // Running `run` again would issue another number: the job is recorded by cutting it.
    recordInLedger(svgPath, options, number, jobPath, text, report);
}

}  // namespace tarnis::cli
