// The probe: a minimal plug-in module that the simulator's tests load. It keeps this record in
// its globals slot, where the tests read what reached it.
#ifndef TARNIS_HOSTSIM_PROBE_PLUGIN_H
#define TARNIS_HOSTSIM_PROBE_PLUGIN_H

#include <stdint.h>

#include "ai_host.h"

#define kProbeName "ProbeMod"
#define kProbeMenuItem "Probe Item"

struct ProbeGlobals {
    int messages;       // since start-up, start-up excluded
    int32_t checkWord;  // of the last message's header
    char lastCaller[32];
    char lastSelector[32];
    char lastNotifierType[64];
    int notifierWasOurs;  // the last notification carried the probe's notifier handle
    int menuItemWasOurs;  // the last menu message carried the probe's menu item
    AINotifierHandle notifier;
    AIMenuItemHandle menuItem;
};

#endif
