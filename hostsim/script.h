// Scripted runs: a document, a plug-in and a list of steps that read like what a user did.
//
//   [{"do": "startup"},
//    {"do": "notify", "type": "AI Application Started Notifier"},
//    {"do": "menu", "item": "Tarnis"},
//    {"do": "press", "button": "M"},
//    {"do": "answer save dialog", "with": "C:\\jobs\\job"},   ("with": null cancels, "" saves under
//    the proposed name)
//    {"do": "press", "button": "S"},
//    {"do": "notify", "type": "AI Application Shutdown Notifier"},
//    {"do": "shutdown"}]
//
// Other steps: "about", "unload", "reload", {"do": "send", "caller": .., "selector": ..},
// {"do": "flyout", "item": 1}, {"do": "close panel"}, {"do": "panel state", "state": 2}.
// "press", "flyout", "close panel" and "panel state" take an optional "panel" id (UTF-8); without
// it they use every panel, "press" the first with such a button. A step answering a code may say
// which it expects with "expect" (0 when not given).
//
// A press counts the host calls it makes (its fault points); {"do": "press", "button": "S",
// "fail call": 12} makes the twelfth of them fail (see Host::armFaults).
// Message boxes the plug-in shows are answered OK and claimed in order by
// {"do": "expect message", "text": "..."}; {"do": "expect no message"} passes when every message
// shown so far was claimed. The outputs hold them all in messages.json.
#ifndef TARNIS_HOSTSIM_SCRIPT_H
#define TARNIS_HOSTSIM_SCRIPT_H

#include <ostream>
#include <string>

#include "host.h"

namespace hostsim {

struct RunOptions {
    int year = 2021;
    std::string plugin;    // the module to load
    std::string document;  // a document JSON file; none: a blank Letter page with one layer
    std::string script;    // a script JSON file; none: the default script
    std::string outDir;    // where document.json and sheet.svg go; none: nowhere
};

// The script of a run that only starts and stops the plug-in.
std::string defaultScript();

// Runs one scripted session, printing a line per step, then the faults. Answers the process exit
// code: 0 when every step answered what it expected and no fault was counted, 1 otherwise, 2 when
// the run could not start (bad arguments, files, module).
int runScript(const RunOptions& options, std::ostream& log);

// Loads a module, says "holding" on stdout, waits for the end of stdin, and unloads it.
int holdModule(const std::string& path, std::ostream& log);

}  // namespace hostsim

#endif
