#include "commands.h"

#include <sys/stat.h>

#include <map>
#include <ostream>

#include "files.h"
#include "job_counter_file.h"
#include "rendering.h"
#include "sheet_drawing.h"
#include "sheet_job.h"
#include "svg_number.h"
#include "svg_sheet.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

constexpr double kPreviewDpi = 150;

const SheetSettings kSettings;

std::string pageInMillimetres(const page_size& page) {
    auto mm = [](double points) { return formatNumber(std::round(points / 72 * 25.4 * 10) / 10); };
    return mm(page.width) + " x " + mm(page.height) + " mm";
}

std::string pdfBeside(const std::string& sheet) {
    const std::string name = stemOf(sheet) + ".pdf";
    return sheet.find('/') == std::string::npos ? name : folderOf(sheet) + "/" + name;
}

std::string join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

void requireFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw UserError("the folder " + folder + " does not exist");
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

}  // namespace

void marksCommand(const std::string& sheetPath, const std::optional<std::string>& output,
                  std::ostream& report) {
    SvgSheet sheet = SvgSheet::fromFile(sheetPath);
    const std::string destination = output.value_or(sheetPath);
    requireOutputFolder(destination);
    drawMarksAndGuides(sheet, kSettings);
    writeFileAtomically(destination, sheet.text());
    report << destination << ": marks, ticks and guide frame for a "
           << pageInMillimetres(sheet.page()) << " page\n";
}

void qrCommand(const std::string& sheetPath, const std::optional<std::string>& output,
               const std::optional<std::string>& counterFile, std::ostream& report) {
    SvgSheet sheet = SvgSheet::fromFile(sheetPath);
    const std::string destination = output.value_or(sheetPath);
    requireOutputFolder(destination);
    const std::string number = issueJobNumber(counterFile.value_or(defaultCounterFile()));
    drawQrLabel(sheet, kSettings, number);
    writeFileAtomically(destination, sheet.text());
    report << destination << ": job number " << number << "\n";
}

void pdfCommand(const std::string& sheetPath, const std::optional<std::string>& output,
                std::ostream& report) {
    const SvgSheet sheet = SvgSheet::fromFile(sheetPath);
    const std::string destination = output.value_or(pdfBeside(sheetPath));
    requireOutputFolder(destination);
    writeFileAtomically(destination, renderPdf(sheet.printText(), sheet.page()));
    report << destination << ": print copy, " << pageInMillimetres(sheet.page()) << "\n";
}

void cutCommand(const std::string& sheetPath, const std::optional<std::string>& output,
                std::ostream& report) {
    const SvgSheet sheet = SvgSheet::fromFile(sheetPath);
    const SheetJob job = readJob(sheet);
    const std::string destination = output ? *output : jobFileName(job, sheetPath);
    requireOutputFolder(destination);
    const std::string text = jobText(job, kSettings, sheetPath);
    writeFileAtomically(destination, text);
    report << destination << ": cutting job, " << job.crease.size() << " crease and "
           << job.cut.size() << " cut paths\n";
}

void runCommand(const std::string& sheetPath, const std::string& folder,
                const std::optional<std::string>& counterFile, std::ostream& report) {
    requireFolder(folder);
    SvgSheet sheet = SvgSheet::fromFile(sheetPath);
    drawMarksAndGuides(sheet, kSettings);
    // The job is checked before a number is spent on it.
    jobText(readJob(sheet), kSettings, sheetPath);

    const std::string number = issueJobNumber(counterFile.value_or(defaultCounterFile()));
    drawQrLabel(sheet, kSettings, number);
    const std::string printed = sheet.printText();
    const SheetJob job = readJob(sheet);
    const std::string text = jobText(job, kSettings, sheetPath);
    const std::string pdf = renderPdf(printed, sheet.page());
    const std::string png =
        renderPng(printed, sheet.page(), kPreviewDpi, jobStrokes(text, job.marks.front()));

    const std::string stem = stemOf(sheetPath);
    const std::map<std::string, std::string> outputs = {
        {join(folder, stem + ".svg"), sheet.text()},
        {join(folder, stem + ".pdf"), pdf},
        {join(folder, jobFileName(job, sheetPath)), text},
        {join(folder, stem + "-preview.png"), png},
    };
    for (const auto& [path, bytes] : outputs) writeFileAtomically(path, bytes);
    report << "job number " << number << "\n";
    for (const auto& [path, bytes] : outputs) report << "  " << path << "\n";
}

}  // namespace tarnis::cli
