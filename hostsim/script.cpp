/*
 * Runs a JSON script against a simulated host. runScript creates the host, prepare loads the
 * module, the document and the steps into it, and runStep turns each step into host calls and a
 * line for the log. One Messages cursor lives across all the steps, so message expectations
 * consume the host's boxes in order. After the last step the outputs are written, and an
 * unexpected result, a leftover dialog answer, a failed write or a host fault makes the exit code
 * 1. holdModule stands apart: it needs no host and only keeps a module loaded.
 */
#include "script.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace hostsim {
namespace {

using nlohmann::json;

// The path is UTF-8. Only a file that cannot be opened gives nothing; an empty file gives an empty
// string, which the JSON readers then have to refuse.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // A file that never opened is reported here too, because writing to such a stream leaves it in
    // the failed state.
    return static_cast<bool>(file);
}

Document blankDocument() {
    Document document;
    document.layers.push_back(makeLayer(u"Layer 1"));
    return document;
}

// The panels a step is about: the one named by "panel", or all of them.
std::vector<std::u16string> panelsOf(const Host& host, const json& step) {
    // A named panel is passed on without checking that the host has it.
    if (step.contains("panel")) return {utf16FromUtf8(step["panel"].get<std::string>())};
    std::vector<std::u16string> ids;
    for (const PanelInfo& panel : host.panels()) ids.push_back(panel.id);
    return ids;
}

// What a step did, as the line printed for it, and whether it did what the script expected.
struct StepResult {
    std::string outcome;
    bool asExpected;
};

// Without "expect" the step wants 0, so a code of 5 prints as "5 (expected 0)" and fails the step.
StepResult codeResult(AIErr code, const json& step) {
    const AIErr expected = step.value("expect", 0);
    std::string outcome = std::to_string(code);
    if (code != expected) outcome += " (expected " + std::to_string(expected) + ")";
    return {outcome, code == expected};
}

// What a press did with the host's calls: how many fault points it made, and which one failed.
StepResult pressOutcome(const Host& host, int failingCall) {
    const size_t points = host.faultPoints().size();
    if (failingCall == 0) return {"pressed (" + std::to_string(points) + " host calls)", true};
    const std::optional<std::string> injected = host.injectedFault();
    // A fault that was asked for but never reached fails the step. With "fail call" 12 and a press
    // of 9 calls nothing was injected, and passing would suggest that the twelfth call had been
    // tested.
    if (!injected) {
        return {"pressed, but it made only " + std::to_string(points) + " host calls: call " +
                    std::to_string(failingCall) + " never came",
                false};
    }
    return {"pressed; host call " + std::to_string(failingCall) + " of " + std::to_string(points) +
                " failed: " + *injected,
            true};
}

// The press counts the host calls it makes; with "fail call": n, the nth of them fails.
StepResult press(Host& host, const json& step) {
    const std::string button = step.at("button").get<std::string>();
    const int failingCall = step.value("fail call", 0);
    for (const std::u16string& panel : panelsOf(host, step)) {
        // Faults are armed around the click alone, so the calls of later steps are not made to
        // fail. pressOutcome reads the fault points after the disarming, which therefore has to
        // leave the record of the press in place.
        host.armFaults(failingCall);
        const bool clicked = host.clickPanelButton(panel, button);
        host.disarmFaults();
        // The first panel that takes the click ends the search, so a button found on several
        // panels is pressed once.
        if (clicked) return pressOutcome(host, failingCall);
    }
    return {"no shown panel has a button \"" + button + "\"", false};
}

// The message boxes of a run are claimed in the order they were shown.
struct Messages {
    size_t claimed = 0;
};

StepResult expectMessage(const Host& host, const json& step, Messages& messages) {
    const std::vector<MessageBoxShown>& shown = host.messageBoxes();
    if (messages.claimed >= shown.size()) return {"no message was shown", false};
    // The box is claimed before its text is compared. After a mismatch the next expectation looks
    // at the following box, not at the same one again.
    const MessageBoxShown& next = shown[messages.claimed++];
    const std::string wanted = step.at("text").get<std::string>();
    if (next.text != wanted) return {"the message was \"" + next.text + "\"", false};
    return {"shown", true};
}

StepResult expectNoMessage(const Host& host, Messages& messages) {
    const std::vector<MessageBoxShown>& shown = host.messageBoxes();
    if (messages.claimed >= shown.size()) return {"none shown", true};
    const std::string text = shown[messages.claimed].text;
    // Claims everything shown so far, so that one stray box does not fail later steps as well.
    // With three boxes shown and one claimed, the second is reported and the cursor moves to 3.
    messages.claimed = shown.size();
    return {"a message was shown: \"" + text + "\"", false};
}

// A missing or wrongly typed key throws out of here and ends the run in runScript's handler,
// whereas an unknown action only fails its own step and lets the script go on.
StepResult runStep(Host& host, const json& step, Messages& messages) {
    const std::string action = step.at("do").get<std::string>();
    if (action == "startup") return codeResult(host.startup(), step);
    if (action == "shutdown") return codeResult(host.shutdown(), step);
    if (action == "about") return codeResult(host.about(), step);
    if (action == "unload") return codeResult(host.unload(), step);
    if (action == "reload") return codeResult(host.reload(), step);
    if (action == "send") {
        // The strings are held in locals so that the pointers passed to send stay valid during the
        // call.
        const std::string caller = step.at("caller"), selector = step.at("selector");
        return codeResult(host.send(caller.c_str(), selector.c_str()), step);
    }
    if (action == "notify") {
        return codeResult(host.notify(step.at("type").get<std::string>().c_str()), step);
    }
    if (action == "menu") return codeResult(host.chooseMenuItem(step.at("item")), step);
    if (action == "press") return press(host, step);
    if (action == "expect message") return expectMessage(host, step, messages);
    if (action == "expect no message") return expectNoMessage(host, messages);
    if (action == "answer save dialog") {
        // Null and "" must stay distinct: null becomes an empty optional, which cancels, while ""
        // becomes an optional holding an empty string, which accepts the proposed name.
        const json& with = step.at("with");
        host.answerSaveDialogWith(
            with.is_null() ? std::nullopt : std::optional<std::string>(with.get<std::string>()));
        return {with.is_null() ? "will cancel" : "will answer", true};
    }
    if (action == "flyout") {
        for (const auto& panel : panelsOf(host, step))
            host.chooseFlyoutItem(panel, step.at("item"));
        return {"chosen", true};
    }
    if (action == "close panel") {
        for (const auto& panel : panelsOf(host, step)) host.closePanelByUser(panel);
        return {"closed", true};
    }
    if (action == "panel state") {
        for (const auto& panel : panelsOf(host, step))
            host.changePanelState(panel, step.at("state"));
        return {"changed", true};
    }
    return {"unknown step \"" + action + "\"", false};
}

bool writeOutputs(const Host& host, const std::string& outDir, std::ostream& log) {
    // Having nowhere to write, or no document left at the end, counts as success.
    if (outDir.empty() || !host.hasDocument()) return true;
    const std::filesystem::path dir = std::filesystem::u8path(outDir);
    std::error_code ignored;
    // The error is dropped because a directory that could not be made shows up as a failed write
    // just below.
    std::filesystem::create_directories(dir, ignored);
    json messages = json::array();
    for (const MessageBoxShown& shown : host.messageBoxes()) {
        messages.push_back({{"caption", shown.caption},
                            {"text", shown.text},
                            {"ownedByPanel", shown.ownedByPanel}});
    }
    // The writes stop at the first failure, so the files after it are not written.
    if (writeFile(dir / "document.json", writeDocumentJson(host.document())) &&
        writeFile(dir / "sheet.svg", writeSheetSvg(host.document())) &&
        writeFile(dir / "messages.json", messages.dump(1) + "\n")) {
        return true;
    }
    log << "cannot write the outputs into " << outDir << "\n";
    return false;
}

// Loads what a run needs; false, having said why, when something is missing.
bool prepare(Host& host, const RunOptions& options, json& steps, std::ostream& log) {
    if (options.plugin.empty()) {
        log << "no --plugin given\n";
        return false;
    }
    std::string why;
    if (!host.load(options.plugin, &why)) {
        log << "cannot load " << options.plugin << ": " << why << "\n";
        return false;
    }
    if (options.document.empty()) {
        host.setDocument(blankDocument());
    } else {
        std::optional<std::string> text = readFile(options.document);
        // "why" is filled only when the text was read but not understood; a file that could not be
        // read is told apart below by the empty "text".
        std::optional<Document> document = text ? readDocumentJson(*text, &why) : std::nullopt;
        if (!document) {
            log << "cannot read the document " << options.document << ": "
                << (text ? why : "no such file") << "\n";
            return false;
        }
        host.setDocument(std::move(*document));
    }
    std::optional<std::string> script =
        options.script.empty() ? defaultScript() : readFile(options.script);
    if (!script) {
        log << "cannot read the script " << options.script << "\n";
        return false;
    }
    // With exceptions turned off, malformed JSON yields a discarded value. That is no array
    // either, so the one check below covers both cases.
    steps = json::parse(*script, nullptr, false);
    if (!steps.is_array()) {
        log << "the script is not a JSON array of steps\n";
        return false;
    }
    return true;
}

}  // namespace

std::string defaultScript() {
    return R"([{"do": "startup"},
 {"do": "notify", "type": "AI Application Started Notifier"},
 {"do": "notify", "type": "AI Application Shutdown Notifier"},
 {"do": "shutdown"}])";
}

int runScript(const RunOptions& options, std::ostream& log) {
    try {
        Host host(options.year);
        json steps;
        if (!prepare(host, options, steps, log)) return 2;
        bool allAsExpected = true;
        Messages messages;
        for (size_t i = 0; i < steps.size(); ++i) {
            // Remembers how many boxes existed, so that only those this step adds are printed
            // under its line.
            const size_t shownBefore = host.messageBoxes().size();
            StepResult result = runStep(host, steps[i], messages);
            log << "step " << i + 1 << " " << steps[i].dump() << ": " << result.outcome << "\n";
            for (size_t m = shownBefore; m < host.messageBoxes().size(); ++m)
                log << "  message box: " << host.messageBoxes()[m].text << "\n";
            // Flushed after each step, so that the log still shows the earlier steps if a later
            // one brings the process down.
            log.flush();
            // A failed step does not stop the run; it only settles that the exit code cannot be 0.
            allAsExpected = allAsExpected && result.asExpected;
        }
        // An answer left over means that a dialog the script counted on did not open, so it fails
        // the run.
        const int unused = host.pendingDialogAnswers();
        if (unused > 0) log << unused << " scripted dialog answers were never used\n";
        const bool written = writeOutputs(host, options.outDir, log);
        const std::string faults = host.faults();
        if (!faults.empty()) log << "faults:\n" << faults;
        return allAsExpected && unused == 0 && written && faults.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        log << "the run failed: " << error.what() << "\n";
        return 2;
    }
}

int holdModule(const std::string& path, std::ostream& log) {
    const std::wstring widePath = std::filesystem::u8path(path).wstring();
    HMODULE module = LoadLibraryW(widePath.c_str());
    if (!module) {
        log << "cannot load " << path << ", error " << GetLastError() << "\n";
        return 1;
    }
    std::fputs("holding\n", stdout);
    // Output to a pipe is buffered, so without the flush a parent process waiting for the word
    // might not see it while this one blocks on stdin.
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    FreeLibrary(module);
    return 0;
}

}  // namespace hostsim
