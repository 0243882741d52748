// The failure sweep: each panel command is pressed once without faults, then once for every host
// call that press made, with that call failing (the host simulator's fault mode). After each press
// what the command left is held against the fault-free press: the job file is that job byte for
// byte or absent, nothing else is left in the job folder, the document copy never keeps an older
// copy under its final name, the counter never goes back nor issues a number twice, the user's
// artwork and layers are as they were, no handle that a failed call left behind is used, no host
// object is leaked, and a command that did not finish told the operator so.
//
// One process loads the plug-in once; before each press the document, the counter file and the
// fixed folders are put back as they were.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "core/job_counter.h"
#include "core/sheet_layout.h"
#include "host.h"
#include "plugin_under_test.h"

namespace {

namespace fs = std::filesystem;

// Under Xvfb every dialog closed costs 2 s while Wine manages the windows; the sweep answers
// hundreds of message boxes and save dialogs.
[[maybe_unused]] const bool kWindowsUnmanaged = (hostsim::unmanagedWindowsForThisProgram(), true);

// These are the real fixed paths that the plug-in uses, not a temporary folder, which is why their
// contents are saved before the sweep and put back after it. The counter file lies directly in the
// public folder, one level above the copy and the jobs.
const std::string kPublic = "C:\\Users\\Public\\Documents";
const std::string kCommonFolder = kPublic + "\\TarnisCommonPlugin";
const std::string kJobFolder = kCommonFolder + "\\QR Jobs";
const std::string kCounterFile = kPublic + "\\MyPlugin.ini";
const std::string kCopyName = "ABDOPQR.pdf";
// The counter as the sheet's QR layer "二维码:50000122" was issued.
constexpr long long kStoredCounter = 50000122;
// Stands under the copy's final name before each press. Finding this text there afterwards tells
// an untouched file from one that the press wrote.
const std::string kOlderCopy = "an older copy of another document";
const std::u16string kPanel = u"Tarnis";

// The titles come from the plug-in's own layout header, so a renamed layer is followed here
// without a second edit.
const std::u16string kQrPrefix{tarnis::layer_title::qrPrefix16};
const std::u16string kPluginLayers[] = {std::u16string{tarnis::layer_title::marks16},
                                        std::u16string{tarnis::layer_title::assist16},
                                        std::u16string{tarnis::layer_title::extra16}};
// The tool layers are kept apart from the plug-in's layers because the user draws on them. They
// are judged as user layers, with some freedom for their states.
const std::u16string kToolLayers[] = {std::u16string{tarnis::layer_title::cut16},
                                      std::u16string{tarnis::layer_title::crease16}};

// --- Files ------------------------------------------------------------------------------------

using Files = std::map<std::string, std::string>;  // name -> content

// A file that cannot be opened reads as empty text. Binary mode keeps line ends as they are, which
// the comparisons byte for byte depend on.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The files of a folder (not its subfolders).
Files filesIn(const std::string& folder) {
    Files files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry);
    }
    return files;
}

// Gives the names without reading the contents. It is used on the public folder, where files that
// have nothing to do with the sweep may lie.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    return names;
}

// The list is complete before the first file is removed, so nothing is deleted from a folder still
// being walked. Subfolders stay, which matters for the common folder: the job folder lies inside
// it.
void emptyFolder(const std::string& folder) {
    for (const auto& [name, content] : filesIn(folder)) fs::remove(fs::path(folder) / name);
}

// Wine shows the Unix root as drive Z: by default, so "/a/b" becomes "Z:\a\b".
std::string windowsPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

hostsim::Document sweepSheet() {
    std::string why;
    auto document =
        hostsim::readDocumentJson(readFile(windowsPath(TARNIS_FAULT_SWEEP_SHEET)), &why);
    // A sheet that cannot be read marks the test as failed with the parser's reason, and an empty
    // document is returned in its place so that there is still a value to go on with.
    EXPECT_TRUE(document.has_value()) << why;
    return document.value_or(hostsim::Document{});
}

std::optional<long long> storedCounter(const std::string& iniText) {
    return tarnis::parseJobCounter(tarnis::counterValueIn(iniText));
}

// --- The document ---------------------------------------------------------------------------

bool isPluginLayer(const std::u16string& title) {
    for (const auto& own : kPluginLayers)
        if (title == own) return true;
    // QR layers carry their job number after the prefix, so they are known by how the title
    // begins, while the other titles must match in full.
    return title.rfind(kQrPrefix, 0) == 0;
}

bool isToolLayer(const std::u16string& title) {
    return title == kToolLayers[0] || title == kToolLayers[1];
}

std::string utf8(const std::u16string& text) {
    return hostsim::utf8FromUtf16(text);
}

void clearSelection(std::vector<hostsim::Art>& art) {
    for (hostsim::Art& each : art) {
        // Goes down through the children too, as an object inside a group has a selection state of
        // its own.
        each.selected = false;
        clearSelection(each.children);
    }
}

// A layer's art as text, selection aside: the plug-in may deselect the user's art.
std::string artText(const hostsim::Layer& layer) {
    // The art is copied into a document of its own under an empty title. That leaves the layer's
    // title and states out of the text, so a difference means that the art itself changed.
    hostsim::Document alone;
    alone.layers.push_back(hostsim::makeLayer(u"", layer.art));
    clearSelection(alone.layers[0].art);
    return hostsim::writeDocumentJson(alone);
}

std::string documentText(const hostsim::Document& document) {
    return hostsim::writeDocumentJson(document);
}

// Every selected object, named by its layer and place.
void collectSelected(const std::vector<hostsim::Art>& art, const std::string& where,
                     std::set<std::string>& selected) {
    // The name is a path of indexes: the third child of the first object on a layer is the layer's
    // title followed by "/0/2". Such names can be compared between two copies of a document, where
    // object addresses could not.
    for (size_t i = 0; i < art.size(); ++i) {
        const std::string here = where + "/" + std::to_string(i);
        if (art[i].selected) selected.insert(here);
        collectSelected(art[i].children, here, selected);
    }
}

std::set<std::string> selectedObjects(const hostsim::Document& document) {
    std::set<std::string> selected;
    for (const hostsim::Layer& layer : document.layers)
        collectSelected(layer.art, utf8(layer.title), selected);
    return selected;
}

// The pointers lead into the document passed in, so it must outlive the result and its layers must
// not be added to or removed meanwhile. The order is that of the document, and tool layers are
// included.
std::vector<const hostsim::Layer*> userLayers(const hostsim::Document& document) {
    std::vector<const hostsim::Layer*> layers;
    for (const hostsim::Layer& layer : document.layers)
        if (!isPluginLayer(layer.title)) layers.push_back(&layer);
    return layers;
}

std::string titles(const std::vector<const hostsim::Layer*>& layers) {
    // Gives a form such as "[A, B]" that serves both as the value compared and as the wording of
    // the report. The order of the layers is part of it, so a moved layer counts as a change.
    std::string text;
    for (const hostsim::Layer* layer : layers)
        text += (text.empty() ? "" : ", ") + utf8(layer->title);
    return "[" + text + "]";
}

// --- One press and what it left ---------------------------------------------------------------

// The host objects the plug-in holds, to be compared before and after a press.
struct HostObjects {
    // Two kinds of numbers stand here. The suites and the counts of live objects should be the
    // same before and after a press. The sizes in the last line belong to logs that are only read
    // from there on, so that a press answers for its own entries.
    std::map<std::string, int> suites;
    int strings = 0, arrays = 0, textRanges = 0, parameterBlocks = 0, contexts = 0;
    size_t badCalls = 0, unimplemented = 0, unacquired = 0, poisonUses = 0;
};

HostObjects hostObjects(const hostsim::Host& host) {
    const hostsim::Counters& counters = host.counters();
    HostObjects objects;
    objects.suites = host.heldSuites();
    objects.strings = counters.liveStrings;
    objects.arrays = counters.liveArrays;
    objects.textRanges = counters.liveTextRanges;
    objects.parameterBlocks = counters.liveParameterBlocks;
    objects.contexts = counters.openContexts;
    objects.badCalls = counters.badCalls.size();
    objects.unimplemented = counters.unimplementedCalls.size();
    objects.unacquired = counters.unacquiredCalls.size();
    objects.poisonUses = counters.poisonedHandleUses.size();
    return objects;
}

// Holds copies, not references, because the next press resets the document and the folders, and
// the fault-free result has to last through the whole sweep of its button. An empty injected means
// that the armed fault was not reached.
struct PressResult {
    hostsim::Document document;
    Files jobFolder, commonFolder;
    std::vector<std::string> newInPublic;  // files the press left beside the counter file
    std::string counter;
    std::vector<std::string> points;
    std::optional<std::string> injected;
    std::vector<hostsim::MessageBoxShown> messages;
    std::vector<std::string> hostFaults;  // poisoned handles used, bad calls, leaks
    int dialogs = 0;
    std::optional<std::string> proposedName;
};

template <typename T>
std::vector<T> since(const std::vector<T>& all, size_t before) {
    // The start is capped at the length of the list, so a log shorter than it was before gives an
    // empty result and not an invalid range.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
}

// A give-back call made to fail leaves its one object with the host: nothing the plug-in can do
// about that is a leak of its own.
int keptByFailedGiveBack(const std::optional<std::string>& injected, const char* what) {
    const std::pair<const char*, const char*> giveBacks[] = {
        {"AI Unicode String Suite Destroy", "host strings"},
        {"AI MdMemory Suite MdMemoryDisposeHandle", "selected-art arrays"},
        {"AI Action Manager Suite AIDeleteActionParamValue", "action parameter blocks"},
        {"AI Context Suite PopAppContext", "app contexts"},
    };
    // An empty injected equals none of the names, so a fault-free press gets no allowance. The
    // kind is compared as text, since comparing two character pointers would depend on where the
    // strings are stored.
    for (const auto& [call, kept] : giveBacks)
        if (injected == call && std::string(what) == kept) return 1;
    return 0;
}

std::vector<std::string> hostFaultsSince(const hostsim::Host& host, const HostObjects& before) {
    const HostObjects after = hostObjects(host);
    const hostsim::Counters& counters = host.counters();
    std::vector<std::string> faults;
    // The logs grow over the life of the host. Taking just the entries added since the press began
    // keeps one unsound call from being reported again at the calls after it.
    for (const std::string& use : since(counters.poisonedHandleUses, before.poisonUses))
        faults.push_back("used a handle a failed call left: " + use);
    for (const std::string& call : since(counters.badCalls, before.badCalls))
        faults.push_back("bad call: " + call);
    for (const std::string& call : since(counters.unimplementedCalls, before.unimplemented))
        faults.push_back("unimplemented call: " + call);
    for (const std::string& call : since(counters.unacquiredCalls, before.unacquired))
        faults.push_back("call without its suite: " + call);
    const std::pair<const char*, int> leaks[] = {
        {"host strings", after.strings - before.strings},
        {"selected-art arrays", after.arrays - before.arrays},
        {"text ranges", after.textRanges - before.textRanges},
        {"action parameter blocks", after.parameterBlocks - before.parameterBlocks},
        {"app contexts", after.contexts - before.contexts},
    };
    for (const auto& [what, count] : leaks) {
        // One object is forgiven when its own give-back call was the one that failed. If Destroy
        // failed and two strings are left, 2 - 1 = 1 is reported. A negative result is reported as
        // well, because a press that gives back more than it took is as wrong as a leak.
        const int leaked = count - keptByFailedGiveBack(host.injectedFault(), what);
        if (leaked != 0) faults.push_back("left " + std::to_string(leaked) + " " + what);
    }
    // Suites are compared by name and count together, so releasing one and acquiring another does
    // not cancel out. A release made to fail leaves its suite held, which is not the plug-in's
    // doing.
    if (after.suites != before.suites && host.injectedFault() != "SP Basic Suite ReleaseSuite")
        faults.push_back("acquired or released suites");
    return faults;
}

// Repeats a button press from the same starting state, so that what is left differs from the
// fault-free press just by the effect of the failed call. It keeps a reference to the host, which
// has to outlive it.
class Sweeper {
public:
    Sweeper(hostsim::Host& host, hostsim::Document sheet) : host_(host), sheet_(std::move(sheet)) {}

    const hostsim::Document& sheet() const { return sheet_; }

    // Puts everything back as it was, presses the button with the failingCall-th host call failing
    // (none for 0), and collects what the press left.
    PressResult press(const std::string& button, int failingCall) {
        // The restore comes before the counts are taken. It writes the counter file, which is
        // therefore among the known names and not reported as new, and host objects affected by
        // the change of document are not charged to the press.
        restore(button);
        const HostObjects before = hostObjects(host_);
        const size_t messagesBefore = host_.messageBoxes().size();
        const std::set<std::string> publicBefore = namesIn(kPublic);
        const int dialogsBefore = host_.saveDialogsShown();

        // The fault is armed around the click alone. Calls made while restoring or collecting
        // would otherwise be numbered too, and the n-th call would no longer be the n-th call of
        // the command.
        host_.armFaults(failingCall);
        const bool clicked = host_.clickPanelButton(kPanel, button);
        host_.disarmFaults();
        EXPECT_TRUE(clicked);

        PressResult result;
        result.document = host_.document();
        result.jobFolder = filesIn(kJobFolder);
        result.commonFolder = filesIn(kCommonFolder);
        result.counter = readFile(kCounterFile);
        for (const std::string& name : namesIn(kPublic))
            if (!publicBefore.count(name)) result.newInPublic.push_back(name);
        result.points = host_.faultPoints();
        result.injected = host_.injectedFault();
        result.messages = since(host_.messageBoxes(), messagesBefore);
        result.hostFaults = hostFaultsSince(host_, before);
        result.dialogs = host_.saveDialogsShown() - dialogsBefore;
        // The host remembers the last proposed name over presses, so it is taken just when this
        // press showed a dialog. Otherwise the name from an earlier press would be judged.
        if (result.dialogs > 0) result.proposedName = host_.lastProposedFileName();
        // A press that stopped before its save dialog leaves the prepared answer unused. It must
        // not wait there for a later dialog.
        host_.dropDialogAnswers();
        return result;
    }

private:
    void restore(const std::string& button) {
        host_.setDocument(sheet_);
        // CreateDirectoryA makes one level at a time, so the common folder comes before the job
        // folder inside it. The call fails when the folder is already there, which is the normal
        // case and is ignored.
        CreateDirectoryA(kCommonFolder.c_str(), nullptr);
        CreateDirectoryA(kJobFolder.c_str(), nullptr);
        emptyFolder(kJobFolder);
        emptyFolder(kCommonFolder);
        writeFile(fs::path(kCommonFolder) / kCopyName, kOlderCopy);
        // The file is built from empty text, so it holds the counter and nothing that an earlier
        // press may have added. Each Q then starts from 50000122 and issues the same number, which
        // lets its documents be compared as text.
        writeFile(kCounterFile, tarnis::withCounterValue("", std::to_string(kStoredCounter)));
        host_.dropDialogAnswers();
        // The full name, typed: a wrong proposal is seen, not followed.
        if (button == "S")
            host_.answerSaveDialogWith(kJobFolder + "\\" + std::to_string(kStoredCounter));
    }

    hostsim::Host& host_;
    // Constant, since it is both the state that each press starts from and the one that the judges
    // compare with.
    const hostsim::Document sheet_;
};

// The fixed folders and the counter file as the other tests of the prefix left them, put back when
// the sweep ends.
class PublicDocumentsKept {
public:
    // A counter file that does not exist is remembered as no value, apart from an empty one, so
    // that the destructor knows whether to write the file or remove it.
    PublicDocumentsKept()
        : counter_(fs::exists(kCounterFile) ? std::optional(readFile(kCounterFile)) : std::nullopt),
          jobs_(filesIn(kJobFolder)),
          common_(filesIn(kCommonFolder)) {}
    // Runs as well when a fatal assertion ends the test early, because that returns from the test
    // body. Emptying the common folder does not undo the job folder restored just before, as
    // subfolders are left alone.
    ~PublicDocumentsKept() {
        putBack(kJobFolder, jobs_);
        putBack(kCommonFolder, common_);
        std::error_code ignored;
        if (counter_)
            writeFile(kCounterFile, *counter_);
        else
            fs::remove(kCounterFile, ignored);
    }
    // A copy would put the files back a second time when it is destroyed, perhaps in the middle of
    // a sweep.
    PublicDocumentsKept(const PublicDocumentsKept&) = delete;
    PublicDocumentsKept& operator=(const PublicDocumentsKept&) = delete;

private:
    static void putBack(const std::string& folder, const Files& files) {
        // The folder is emptied first, so that files made by the sweep under new names do not stay
        // among the old ones.
        emptyFolder(folder);
        for (const auto& [name, content] : files) writeFile(fs::path(folder) / name, content);
    }

    std::optional<std::string> counter_;
    Files jobs_, common_;
};

// --- What makes a point unsound -----------------------------------------------------------------

std::string firstDifference(const std::string& a, const std::string& b) {
    // Counts the bytes that agree from the start: for "abc" against "abd" the answer is byte 2 of
    // 3. When one text is the beginning of the other, the place is the length of the shorter one.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "at byte " + std::to_string(at) + " of " + std::to_string(b.size());
}

// Files of a folder against what is allowed there: nothing, or the fault-free press's files.
void judgeFolder(const std::string& what, const Files& files, const Files& allowed,
                 std::vector<std::string>& problems) {
    // Walks through the files found and not through those allowed, so a missing file is no problem
    // here. An unfinished job is acceptable as long as the operator hears of it, which
    // judgeOperator checks.
    for (const auto& [name, content] : files) {
        auto expected = allowed.find(name);
        if (expected == allowed.end()) {
            problems.push_back("left \"" + name + "\" in the " + what);
        } else if (content != expected->second) {
            problems.push_back("wrote \"" + name + "\" unlike the fault-free press (" +
                               firstDifference(content, expected->second) + ")");
        }
    }
}

void judgeFiles(const std::string& button, const PressResult& reference, const PressResult& point,
                std::vector<std::string>& problems) {
    // Only S may write a job. For the other buttons nothing is allowed, so whatever is found in
    // the folder is reported.
    judgeFolder("job folder", point.jobFolder, button == "S" ? reference.jobFolder : Files{},
                problems);
    for (const std::string& name : point.newInPublic)
        problems.push_back("left \"" + name + "\" beside the counter file");
    if (button == "O") {
        // After O the final name may be absent or hold the new copy in full. The older text is
        // reported by itself even if the command stopped, because it could be taken for a copy of
        // the present document.
        auto copy = point.commonFolder.find(kCopyName);
        if (copy != point.commonFolder.end() && copy->second == kOlderCopy)
            problems.push_back("left the older copy under the final name");
        else
            judgeFolder("common folder", point.commonFolder, reference.commonFolder, problems);
    } else if (point.commonFolder != Files{{kCopyName, kOlderCopy}}) {
        // M, Q and S have no business with the copy: the folder must still hold exactly the one
        // older file with its text unchanged.
        problems.push_back("changed the common folder");
    }
}

void judgeCounter(const std::string& button, const hostsim::Document& sheet,
                  const PressResult& point, std::vector<std::string>& problems) {
    const std::optional<long long> counter = storedCounter(point.counter);
    if (!counter) {
        problems.push_back("left a counter file without a counter");
        return;
    }
    if (*counter < kStoredCounter) problems.push_back("took the counter back");
    // Q may leave 50000122, when it stopped before issuing a number, or 50000123. It does not
    // matter here that the number was perhaps not drawn. The other buttons must leave the counter
    // exactly where it was.
    if (button == "Q" ? *counter > kStoredCounter + 1 : *counter != kStoredCounter)
        problems.push_back("moved the counter to " + std::to_string(*counter));
    // A QR layer that the press drew carries a number issued by this press.
    std::set<std::u16string> before;
    // Titles already on the sheet are not judged as new numbers. A press that failed may rightly
    // leave the old QR layer standing.
    for (const hostsim::Layer& layer : sheet.layers) before.insert(layer.title);
    int qrLayers = 0;
    for (const hostsim::Layer& layer : point.document.layers) {
        if (layer.title.rfind(kQrPrefix, 0) != 0) continue;
        ++qrLayers;
        if (before.count(layer.title)) continue;
        // A new number must be above 50000122 and not above the stored counter. If the file still
        // says 50000122, no new number can pass, so the counter has to be saved before the layer
        // is drawn. Drawing first could issue the same number twice.
        const auto number = tarnis::parseJobCounter(utf8(layer.title.substr(kQrPrefix.size())));
        if (!number || *number <= kStoredCounter || *number > *counter)
            problems.push_back("drew a job number not issued by this press: " + utf8(layer.title));
    }
    // A new QR layer has to replace the old one. A failure between drawing the new layer and
    // removing the old one must not leave both.
    if (qrLayers > 1) problems.push_back(std::to_string(qrLayers) + " QR layers");
}

// The user's layers (every layer that is not the plug-in's own) keep their order, their art
// and, but for the tool layers' states, their states.
void judgeUserLayers(const hostsim::Document& sheet, const PressResult& reference,
                     const PressResult& point, std::vector<std::string>& problems) {
    // The layers are paired by index further down, so titles and order have to agree first, and
    // the function returns if they do not. Tool layers are user layers here, so a press that had
    // to create one would be reported: the sheet needs both from the start.
    const auto before = userLayers(sheet), after = userLayers(point.document);
    if (titles(before) != titles(after)) {
        problems.push_back("the user's layers were " + titles(before) + ", now " + titles(after));
        return;
    }
    // The fault-free press shows which states a command gives the tool layers on purpose.
    const auto fixedUp = userLayers(reference.document);
    for (size_t i = 0; i < before.size(); ++i) {
        const hostsim::Layer &was = *before[i], &is = *after[i], &fixed = *fixedUp[i];
        const std::string title = utf8(was.title);
        if (artText(was) != artText(is)) {
            problems.push_back("changed the art on \"" + title + "\" (" +
                               std::to_string(was.art.size()) + " objects, now " +
                               std::to_string(is.art.size()) + ")");
        }
        const bool tool = isToolLayer(was.title);
        // Each state is judged by itself. A tool layer may have the old value in one and the
        // fault-free value in another, as when the command stopped half-way through setting them.
        // On other layers nothing but the old value passes.
        const auto stateKept = [&](bool hostsim::Layer::*state) {
            return is.*state == was.*state || (tool && is.*state == fixed.*state);
        };
        if (!stateKept(&hostsim::Layer::editable) || !stateKept(&hostsim::Layer::printable) ||
            !stateKept(&hostsim::Layer::visible))
            problems.push_back("changed the states of \"" + title + "\"");
    }
    // More than one layer of a kind means that a new one was drawn without removing the old. None
    // at all is accepted here, as the press may have stopped before drawing.
    for (const auto& own : kPluginLayers) {
        int count = 0;
        for (const hostsim::Layer& layer : point.document.layers) count += layer.title == own;
        if (count > 1) problems.push_back(std::to_string(count) + " \"" + utf8(own) + "\" layers");
    }
}

void judgeSelection(const hostsim::Document& sheet, const PressResult& point,
                    std::vector<std::string>& problems) {
    const std::set<std::string> before = selectedObjects(sheet);
    int left = 0;
    // Just the objects that were not selected before are counted. A selection that the press
    // cleared is allowed, one that it left behind is not.
    for (const std::string& object : selectedObjects(point.document)) left += !before.count(object);
    if (left > 0) problems.push_back("left " + std::to_string(left) + " objects selected");
}

// Whether the press did all the fault-free press did.
bool finished(const std::string& button, const PressResult& reference, const PressResult& point) {
    // Each button is measured by what it is for: S by the job file, O by the copy, M and Q by the
    // document. Since both presses start from the same state, equal results mean equal work.
    if (button == "S") return point.jobFolder == reference.jobFolder;
    if (button == "O") return point.commonFolder == reference.commonFolder;
    return documentText(point.document) == documentText(reference.document);
}

void judgeOperator(const std::string& button, const PressResult& reference,
                   const PressResult& point, std::vector<std::string>& problems) {
    for (const hostsim::MessageBoxShown& message : point.messages) {
        if (message.caption != "Tarnis" || !message.ownedByPanel)
            problems.push_back("a message box titled \"" + message.caption +
                               "\" not owned by the panel: " + message.text);
    }
    // Silence is acceptable when the failed call made no difference to the result. A message after
    // finished work is accepted too, but unfinished work without one is not.
    if (point.messages.empty() && !finished(button, reference, point))
        problems.push_back("did not finish and told the operator nothing");
    // The typed answer does not depend on the proposal, so a wrong proposal would not show in the
    // saved file and has to be compared here.
    if (point.dialogs > 0 && point.proposedName != reference.proposedName)
        problems.push_back("the save dialog proposed \"" + point.proposedName.value_or("") +
                           "\" instead of \"" + reference.proposedName.value_or("") + "\"");
}

std::vector<std::string> problemsOf(const std::string& button, const hostsim::Document& sheet,
                                    const PressResult& reference, int failingCall,
                                    const PressResult& point) {
    std::vector<std::string> problems;
    // Calls are numbered from 1 and the list from 0, so call 1 is points[0]. The caller must pass
    // a number within the fault-free press's list.
    const std::string& expectedCall = reference.points[static_cast<size_t>(failingCall - 1)];
    // Up to the failed call both presses should make the same calls. Another name, or no fault at
    // all, means that the press did not repeat itself and that its result says nothing about the
    // call meant.
    if (point.injected != expectedCall) {
        problems.push_back("call " + std::to_string(failingCall) + " was " + expectedCall +
                           " in the fault-free press but " + point.injected.value_or("never came") +
                           " here");
    }
    judgeFiles(button, reference, point, problems);
    judgeCounter(button, sheet, point, problems);
    judgeUserLayers(sheet, reference, point, problems);
    judgeSelection(sheet, point, problems);
    judgeOperator(button, reference, point, problems);
    problems.insert(problems.end(), point.hostFaults.begin(), point.hostFaults.end());
    return problems;
}

// --- The sweep ------------------------------------------------------------------------------

// Where the sweep is, for the report of a crash.
std::string gWhere;

LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
    // The place is read from a global because the system calls this filter with nothing but the
    // exception. The line is flushed at once, as the process is about to end.
    std::cout << "\nCRASH (exception 0x" << std::hex << exception->ExceptionRecord->ExceptionCode
              << std::dec << ") at " << gWhere << std::endl;
    // Passes the exception on, so the process still ends as a crash and the run is not mistaken
    // for a success.
    return EXCEPTION_CONTINUE_SEARCH;
}

// Every year shares the commands' code; only the suites' versions differ. 2021 is swept whole,
// the other years at every seventh call (calls 1, 8, 15, ... and the last).
constexpr int kWholeYear = 2021;
constexpr int kShortStride = 7;

// The year is the parameter, so each host version is reported as a test of its own.
class FaultSweep : public ::testing::TestWithParam<int> {};

TEST_P(FaultSweep, EveryHostCallOfEachCommandFailsSoundly) {
    const int year = GetParam();
    const int stride = year == kWholeYear ? 1 : kShortStride;
    SetUnhandledExceptionFilter(reportCrash);
    // Declared before the host and therefore destroyed after it, so the files are put back once
    // the plug-in can no longer write to them.
    const PublicDocumentsKept kept;
    auto host = tarnis_test::loadedHost(year);
    Sweeper sweeper(*host, sweepSheet());
    host->setDocument(sweeper.sheet());
    ASSERT_EQ(host->startup(), kAINoErr) << host->faults();
    ASSERT_EQ(host->notify(kAIApplicationStartedNotifier), kAINoErr);
    ASSERT_EQ(host->chooseMenuItem("Tarnis"), kAINoErr);
    ASSERT_TRUE(host->panels().at(0).shown);

    int unsoundTotal = 0;
    // The buttons do not build on one another, since each press starts from the restored sheet.
    // The sheet must already hold what O and S need to finish without a message.
    for (const std::string button : {"M", "Q", "O", "S"}) {
        gWhere = button + " fault-free";
        const PressResult reference = sweeper.press(button, 0);
        // These checks end the test because a faulty reference would make the judgements that
        // follow worthless.
        ASSERT_EQ(reference.hostFaults, std::vector<std::string>{}) << button;
        ASSERT_TRUE(reference.messages.empty()) << button << ": " << reference.messages[0].text;
        if (button == "S") {
            // Without a job file in the reference, a press of S that wrote nothing would count as
            // finished.
            ASSERT_EQ(reference.jobFolder.size(), 1u);
        }
        if (button == "O") {
            // The copy has to be new in the reference for the same reason: an O that does nothing
            // would otherwise match it.
            ASSERT_NE(reference.commonFolder.at(kCopyName), kOlderCopy);
        }

        const auto started = std::chrono::steady_clock::now();
        const int points = static_cast<int>(reference.points.size());
        std::vector<int> failing;
        for (int n = 1; n <= points; n += stride) failing.push_back(n);
        // The last call is added when the stride steps over it: 20 calls with stride 7 give 1, 8,
        // 15 and then 20, while 15 calls give 1, 8, 15 with no repeat. An empty list is checked
        // first because it has no last element.
        if (!failing.empty() && failing.back() != points) failing.push_back(points);
        int sound = 0;
        std::ostringstream unsound;
        std::map<std::string, int> told;  // what the operator read, and how often
        for (const int n : failing) {
            // Set before the press, so that a crash inside it is reported with the right call.
            gWhere = button + " call " + std::to_string(n) + " (" +
                     reference.points[static_cast<size_t>(n - 1)] + ")";
            const PressResult point = sweeper.press(button, n);
            for (const hostsim::MessageBoxShown& message : point.messages) ++told[message.text];
            const auto problems = problemsOf(button, sweeper.sheet(), reference, n, point);
            if (problems.empty()) {
                ++sound;
                continue;
            }
            unsound << "  call " << n << " " << reference.points[static_cast<size_t>(n - 1)]
                    << ":\n";
            for (const std::string& problem : problems) unsound << "      " << problem << "\n";
        }
        const int swept = static_cast<int>(failing.size());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::cout << button << " (" << year << "): " << points << " host calls, " << swept
                  << " swept in " << std::fixed << std::setprecision(1) << took.count() << " s, "
                  << sound << " sound" << (swept == sound ? "" : ", unsound:") << "\n"
                  << unsound.str();
        for (const auto& [text, times] : told)
            std::cout << "  told " << times << " times: " << text << "\n";
        std::cout << std::flush;
        // Unsound calls are added up and judged after the last button, so one run reports on all
        // four commands instead of stopping at the first problem.
        unsoundTotal += swept - sound;
    }
    EXPECT_EQ(unsoundTotal, 0) << "unsound points: see above";

    // The plug-in has been through all the failed presses in this one process, and it still has to
    // shut down in order.
    EXPECT_EQ(host->notify(kAIApplicationShutdownNotifier), kAINoErr);
    EXPECT_EQ(host->shutdown(), kAINoErr);
    EXPECT_TRUE(tarnis_test::eachSuiteHeldOnce(*host));
}

INSTANTIATE_TEST_SUITE_P(Years, FaultSweep, ::testing::ValuesIn(tarnis_test::kYears));

}  // namespace
