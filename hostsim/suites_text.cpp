// Point text and the text engine's range of it.
#include <cstddef>

#include "geometry.h"
#include "serve.h"

namespace hostsim {
namespace {

// Makes empty point text and lets the plug-in fill it through ranges. A range record keeps the
// handle of its frame, and each insertion goes from range to frame to art before it appends. The
// usual order is therefore frame, range, insertions, release; releasing a range leaves the frame's
// text alone.
static_assert(offsetof(AITextFrameSuite, GetATETextRange) == 13 * sizeof(AnyProc));
static_assert(offsetof(ATETextRangeSuite, Release) == 1 * sizeof(AnyProc));
static_assert(offsetof(ATETextRangeSuite, InsertAfter_AsUnicode) == 40 * sizeof(AnyProc));

// The text engine's own answer for a call that fails: not 0, and not a host code of ai_host.h.
constexpr int32_t kTextEngineBadParameter = 1;

AIErr newPointText(int16_t, AIArtHandle prep, int32_t, AIRealPoint anchor, AIArtHandle* textFrame) {
    return serve(kAITextFrameSuite, "NewPointText", outs(textFrame),
                 [&](Host::State& host) -> AIErr {
                     out(textFrame);
                     // The text goes on top of the layer whose group art is prep, else of the
                     // current layer.
                     Layer* layer = prep ? host.layerOfGroup(prep) : nullptr;
                     // The call is made for its check alone; the text then goes to the current
                     // layer.
                     if (prep && !layer) host.art(prep);  // any other prep must at least be art
                     // addArtOnTop is given no layer, so the current one is switched around the
                     // call. With layer 0 current and a prep that belongs to layer 2, the index
                     // goes 0, 2, 0.
                     const int saved = host.doc().currentLayer;
                     if (layer) host.doc().currentLayer = host.layerIndex(host.handleOf(*layer));
                     Art text = makePointText({anchor.h, anchor.v}, u"");
                     try {
                         *textFrame = host.handleOf(host.addArtOnTop(std::move(text)));
                     } catch (...) {
                         // A failed call must not leave the plug-in with another current layer.
                         // The exception goes on to serve.
                         host.doc().currentLayer = saved;
                         throw;
                     }
                     host.doc().currentLayer = saved;
                     return kAINoErr;
                 });
}

AIErr getATETextRange(AIArtHandle textFrame, ATETextRangeRef* range) {
    return serve(kAITextFrameSuite, "GetATETextRange", outs(range),
                 [&](Host::State& host) -> AIErr {
                     out(range);
                     // Checked here once, when the range is made; insertAfterAsUnicode relies on
                     // it and does not look at the kind again.
                     require(host.art(textFrame).art().kind == ArtKind::pointText, "not text art");
                     *range = host.textRanges.make(ATETextRange{textFrame});
                     return kAINoErr;
                 });
}

ATETextRange& textRange(Host::State& host, ATETextRangeRef handle) {
    host.refusePoison(handle, "text range");
    ATETextRange* range = host.textRanges.find(handle);
    // Throwing lets callers use the result without a null test; the error ends the call.
    if (!range) throw HostError{kAIBadParameterErr, "unknown text range"};
    return *range;
}

// The range covers the whole text of its frame, so inserting after it appends.
int32_t insertAfterAsUnicode(ATETextRangeRef range, const uint16_t* text, int32_t length) {
    return serveOwnCode(kATETextRangeSuite, "InsertAfter_AsUnicode", kTextEngineBadParameter,
                        [&](Host::State& host) -> int32_t {
                            require(text != nullptr, "null text");
                            require(length >= -1, "negative length");
                            Art& frame = host.art(textRange(host, range).textFrame).art();
                            // With -1 the text ends before its first zero unit; otherwise exactly
                            // length units are taken, zeros included. For the units 'A', 'B', 0, a
                            // length of -1 appends two units and a length of 3 appends three. A
                            // length of 0 appends nothing, yet the pointer must still not be null.
                            if (length == -1) {
                                for (const uint16_t* unit = text; *unit; ++unit) {
                                    frame.text.push_back(*unit);
                                }
                            } else {
                                frame.text.append(text, text + length);
                            }
                            return 0;
                        });
}

void releaseRange(ATETextRangeRef range) {
    // The plug-in gets no result from this call; the zeros only give serveAs a value to return.
    serveAs(kATETextRangeSuite, "Release", 0, [&](Host::State& host) {
        host.refusePoison(range, "text range");
        require(host.textRanges.take(range) != nullptr, "unknown text range");
        return 0;
    });
}

}  // namespace

SuiteTable textFrameSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AITextFrameSuite>(suite, [](AITextFrameSuite& table) {
        table.NewPointText = newPointText;
        table.GetATETextRange = getATETextRange;
    });
}

SuiteTable textRangeSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<ATETextRangeSuite>(suite, [](ATETextRangeSuite& table) {
        table.Release = releaseRange;
        table.InsertAfter_AsUnicode = insertAfterAsUnicode;
    });
}

}  // namespace hostsim
