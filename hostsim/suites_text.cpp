// Point text and the text engine's range of it.
#include "geometry.h"
#include "host_state.h"

namespace hostsim {
namespace {

AIErr newPointText(int16_t, AIArtHandle prep, int32_t, AIRealPoint anchor, AIArtHandle* textFrame) {
    return serve(kAITextFrameSuite, "NewPointText", [&](Host::State& host) -> AIErr {
        out(textFrame);
        // The text goes on top of the layer whose group art is prep, else of the current layer.
        Layer* layer = prep ? host.layerOfGroup(prep) : nullptr;
        if (prep && !layer) host.art(prep);  // any other prep must at least be art
        const int saved = host.doc().currentLayer;
        if (layer) host.doc().currentLayer = host.layerIndex(host.handleOf(*layer));
        Art text = makePointText({anchor.h, anchor.v}, u"");
        try {
            *textFrame = host.handleOf(host.addArtOnTop(std::move(text)));
        } catch (...) {
            host.doc().currentLayer = saved;
            throw;
        }
        host.doc().currentLayer = saved;
        return kAINoErr;
    });
}

AIErr getATETextRange(AIArtHandle textFrame, ATETextRangeRef* range) {
    return serve(kAITextFrameSuite, "GetATETextRange", [&](Host::State& host) -> AIErr {
        out(range);
        require(host.art(textFrame).art().kind == ArtKind::pointText, "not text art");
        *range = host.textRanges.make(ATETextRange{textFrame});
        return kAINoErr;
    });
}

ATETextRange& textRange(Host::State& host, ATETextRangeRef handle) {
    ATETextRange* range = host.textRanges.find(handle);
    if (!range) throw HostError{kAIBadParameterErr, "unknown text range"};
    return *range;
}

// The range covers the whole text of its frame, so inserting after it appends.
AIErr insertAfter(ATETextRangeRef range, const uint16_t* text, int32_t length) {
    return serve(kATETextRangeSuite, "InsertAfter", [&](Host::State& host) -> AIErr {
        require(text != nullptr, "null text");
        require(length >= -1, "negative length");
        Art& frame = host.art(textRange(host, range).textFrame).art();
        if (length == -1) {
            for (const uint16_t* unit = text; *unit; ++unit) frame.text.push_back(*unit);
        } else {
            frame.text.append(text, text + length);
        }
        return kAINoErr;
    });
}

AIErr releaseRange(ATETextRangeRef range) {
    return serve(kATETextRangeSuite, "Release", [&](Host::State& host) -> AIErr {
        require(host.textRanges.take(range) != nullptr, "unknown text range");
        return kAINoErr;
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
        table.InsertAfter = insertAfter;
        table.Release = releaseRange;
    });
}

}  // namespace hostsim
