/*
 * Counts the host calls made during a command, picks the one that is to fail, and makes the values
 * that a failed getter leaves behind. Once arm() has run, failsNow() records each counted call and
 * answers true for the chosen one. The poisonOut overloads then fill out-parameters by type,
 * skipping null ones, and take their handles from the FaultMode object. That object keeps the
 * origin of each handle, which refuse() uses to name the failed call when the handle comes back.
 */
#include "fault_mode.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace hostsim {
namespace {

// Poison handles: this range is above every user-mode address of 64-bit Windows and above every
// handle id, so no real handle is ever in it. Each poison is a multiple of 16 apart.
constexpr uintptr_t kPoisonBase = 0xFA11'ED00'0000'0000ull;
// Exclusive end: the range spans 2^32 addresses, which at steps of 16 is room for 2^28 handles.
constexpr uintptr_t kPoisonEnd = 0xFA11'ED01'0000'0000ull;
// NaN carries through arithmetic and compares unequal even to itself, so a result computed from it
// stays recognisable.
constexpr double kPoisonReal = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// The poison origins are kept, so handles left by an earlier run are still recognised.
void FaultMode::arm(int failingCall) {
    counting_ = true;
    failingCall_ = failingCall;
    points_.clear();
    injected_.reset();
}

bool FaultMode::failsNow(const char* suite, const char* call) {
    if (!counting_ || !inCommand()) return false;
    // Recorded before the comparison, so the count starts at 1 and a failingCall_ of 0 never
    // matches. Later calls are still recorded after the failure.
    points_.push_back(std::string(suite) + " " + call);
    if (static_cast<int>(points_.size()) != failingCall_) return false;
    injected_ = points_.back();
    return true;
}

void* FaultMode::poison(const std::string& origin) {
    const uintptr_t value = kPoisonBase + (nextPoison_++ << 4);
    if (value >= kPoisonEnd) throw std::length_error("poison handles used up");
    origins_[value] = origin;
    return reinterpret_cast<void*>(value);
}

bool FaultMode::isPoison(const void* handle) const {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    if (value >= kPoisonBase && value < kPoisonEnd) return true;
    // The array's own address is real memory outside the poison range, so it needs this separate
    // test.
    return poisonArtFirst_ != nullptr && handle == &poisonArtFirst_;
}

void FaultMode::refuse(const void* handle, const char* what) const {
    if (!isPoison(handle)) return;
    auto origin = origins_.find(reinterpret_cast<uintptr_t>(handle));
    // A value inside the range that was never handed out itself, such as a handle plus an offset,
    // has no origin.
    const std::string from = origin != origins_.end() ? origin->second : "call";
    throw PoisonedHandle{std::string(what) + " from the failed " + from};
}

// One array for every failed GetSelectedArt: its items are poison art handles.
AIArtHandle** FaultMode::poisonArtArray(const std::string& origin) {
    if (poisonArt_.empty()) {
        // As many items as the poisoned count claims, 0x5A5A or 23130. The vector must not grow
        // afterwards, because poisonArtFirst_ points into it.
        for (int32_t i = 0; i < kPoisonInt32; ++i)
            poisonArt_.push_back(static_cast<AIArtHandle>(poison(origin)));
        poisonArtFirst_ = poisonArt_.data();
        origins_[reinterpret_cast<uintptr_t>(&poisonArtFirst_)] = origin;
    }
    return &poisonArtFirst_;
}

void poisonOut(FaultMode& faults, const std::string& origin, AIArtHandle*** array) {
    if (array) *array = faults.poisonArtArray(origin);
}

void poisonOut(FaultMode& faults, const std::string& origin, AIUnicodeStringHolder* holder) {
    if (holder) holder->object = static_cast<AIUnicodeStringObject*>(faults.poison(origin));
}

void poisonOut(FaultMode&, const std::string&, int16_t* value) {
    if (value) *value = kPoisonInt16;
}
void poisonOut(FaultMode&, const std::string&, int32_t* value) {
    if (value) *value = kPoisonInt32;
}
void poisonOut(FaultMode&, const std::string&, uint32_t* value) {
    if (value) *value = kPoisonId;
}

void poisonOut(FaultMode&, const std::string&, AIRealRect* rect) {
    if (rect) *rect = {kPoisonReal, kPoisonReal, kPoisonReal, kPoisonReal};
}

void poisonOut(FaultMode&, const std::string&, AIRealBezier* bezier) {
    const AIRealPoint p{kPoisonReal, kPoisonReal};
    if (bezier) *bezier = {p, p, p, p};
}

void poisonOut(FaultMode&, const std::string&, AIDocumentSetup* setup) {
    if (!setup) return;
    // The fill comes first, so that the two reals set after it end up as NaN.
    std::memset(setup, 0x5A, sizeof *setup);
    setup->width = kPoisonReal;
    setup->height = kPoisonReal;
}

void poisonOut(FaultMode&, const std::string&, SegmentsOut out) {
    if (!out.segments) return;
    const AIRealPoint p{kPoisonReal, kPoisonReal};
    for (int16_t i = 0; i < out.count; ++i) out.segments[i] = {p, p, p, kPoisonInt32};
}

}  // namespace hostsim
