// Fault mode: the host calls of one command made to fail one at a time, and the poison that a
// failed getter leaves in its out-parameters, so that a plug-in that reads them anyway is caught.
#ifndef TARNIS_HOSTSIM_FAULT_MODE_H
#define TARNIS_HOSTSIM_FAULT_MODE_H

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai_host.h"

namespace hostsim {

// A call given a handle that a failed getter left behind: what it was given.
struct PoisonedHandle {
    std::string what;
};

// Counts the fault points of a command and makes one of them fail; hands out the poison handles.
//
// Poison handles lie in an address range that is never a real pointer nor a handle id, each one
// remembering the call that left it; the art array left by a failed GetSelectedArt is real memory
// of the host holding poison art handles, so reading it does not crash the host, and its count
// matches it.
class FaultMode {
public:
    // Counting starts; the failingCall-th fault point from now fails (0: none fails).
    void arm(int failingCall);
    void disarm() { counting_ = false; }
    // Counts a fault point; true when this one is made to fail.
    bool failsNow(const char* suite, const char* call);
    // A press of a panel button: only the calls the plug-in makes while its panel handles the
    // button's WM_COMMAND are the command's. The messages around it (activation, focus, painting,
    // a modal loop's messages to the panel) come in a number that depends on the windows' state,
    // and the calls the plug-in makes for them are not counted.
    void startPress() { pressing_ = true; }
    void endPress() {
        pressing_ = false;
        panelMessages_.clear();
    }
    void enterPanelMessage(UINT message) { panelMessages_.push_back(message); }
    void leavePanelMessage() {
        if (!panelMessages_.empty()) panelMessages_.pop_back();
    }
    const std::vector<std::string>& points() const { return points_; }
    const std::optional<std::string>& injected() const { return injected_; }

    void* poison(const std::string& origin);
    bool isPoison(const void* handle) const;
    // Throws PoisonedHandle for a poison handle; does nothing for any other.
    void refuse(const void* handle, const char* what) const;
    AIArtHandle** poisonArtArray(const std::string& origin);

private:
    bool inCommand() const {
        return !pressing_ || (panelMessages_.size() == 1 && panelMessages_[0] == WM_COMMAND);
    }

    bool counting_ = false;
    bool pressing_ = false;
    std::vector<UINT> panelMessages_;
    int failingCall_ = 0;
    std::vector<std::string> points_;
    std::optional<std::string> injected_;
    std::map<uintptr_t, std::string> origins_;
    uintptr_t nextPoison_ = 0;
    std::vector<AIArtHandle> poisonArt_;
    AIArtHandle* poisonArtFirst_ = nullptr;
};

// --- Poison for the out-parameters of a getter made to fail -----------------------------------

// Counts, flags and other small integers: true as a flag, a count that reads far past anything
// real (and yet ends), a type that is no art type.
constexpr int16_t kPoisonInt16 = 0x5A5A;
constexpr int32_t kPoisonInt32 = 0x5A5A;
constexpr uint32_t kPoisonId = 0x5A5A5A5A;  // a command id, a menu mark

// Records of segments to poison: the array GetPathSegments fills.
struct SegmentsOut {
    AIPathSegment* segments;
    int16_t count;
};

void poisonOut(FaultMode& faults, const std::string& origin, AIArtHandle*** array);
void poisonOut(FaultMode& faults, const std::string& origin, AIUnicodeStringHolder* holder);
void poisonOut(FaultMode& faults, const std::string& origin, int16_t* value);
void poisonOut(FaultMode& faults, const std::string& origin, int32_t* value);
void poisonOut(FaultMode& faults, const std::string& origin, uint32_t* value);
void poisonOut(FaultMode& faults, const std::string& origin, AIRealRect* rect);
void poisonOut(FaultMode& faults, const std::string& origin, AIRealBezier* bezier);
void poisonOut(FaultMode& faults, const std::string& origin, AIDocumentSetup* setup);
void poisonOut(FaultMode& faults, const std::string& origin, SegmentsOut segments);
// Any opaque handle: a layer, art, text range, parameter block, app context, panel, window ...
template <typename Handle>
void poisonOut(FaultMode& faults, const std::string& origin, Handle** handle) {
    if (handle) *handle = static_cast<Handle*>(faults.poison(origin));
}

}  // namespace hostsim

#endif
