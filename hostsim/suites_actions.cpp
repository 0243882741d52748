// Host commands and actions: "compoundPath" through the Command Manager and Menu Suites, and the
// "adobe_saveDocumentAs" action through the Action Manager Suite.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "serve.h"

namespace hostsim {
namespace {

// The plug-in reaches a function by its position in the table, so a member missing from or added
// to these structs would send its calls to the wrong entry. The asserts stop the build when a
// position checked here moves.
static_assert(offsetof(AICommandManagerSuite, GetCommandIDFromName) == 1 * sizeof(AnyProc));
static_assert(offsetof(AIActionManagerSuite, PlayActionEvent) == 25 * sizeof(AnyProc));
static_assert(offsetof(AIActionManagerSuite, AIActionSetStringUS) == 63 * sizeof(AnyProc));
static_assert(sizeof(AIActionManagerSuite) == 66 * sizeof(AnyProc));

// The id that getCommandIdFromName hands out and invokeHostCommand accepts. It must differ from
// kPoisonId, which is tested first there.
constexpr uint32_t kCompoundPathCommand = 1001;
constexpr char kSaveDocumentAsEvent[] = "adobe_saveDocumentAs";
constexpr char kAnyFormatWriter[] = "Adobe Illustrator Any Format Writer";
constexpr uint32_t kNameKey = AI_FOURCC('n', 'a', 'm', 'e');
constexpr uint32_t kFormatKey = AI_FOURCC('f', 'r', 'm', 't');

// --- Command Manager Suite ----------------------------------------------------------------------

AIErr getCommandIdFromName(const char* name, uint32_t* commandId) {
    return serve(kAICommandManagerSuite, "GetCommandIDFromName", outs(commandId),
                 [&](Host::State&) -> AIErr {
                     require(name != nullptr, "null name");
                     out(commandId);
                     // An unknown name is answered with a returned code, not a thrown error, so
                     // serve() counts no fault for it.
                     if (std::strcmp(name, "compoundPath") != 0) return kNoSuchObjectErr;
                     *commandId = kCompoundPathCommand;
                     return kAINoErr;
                 });
}

// Joins the selected paths of the current layer into one compound path where the topmost of them
// was, painted as the bottom one, and selected; other selected art stays as it is.
AIErr makeCompoundPath(Host::State& host) {
    // Works on the layer's own list, bottom first, and does not look inside groups. With selected
    // paths A and C in A, B, C, D, B and D are kept. C is met when one item has been kept, so the
    // compound path goes in at index 1: B, compound, D.
    Layer& layer = host.currentLayer();
    host.documentChanged();  // the layer's art is rebuilt, the new compound path has no handle
    Art compound;
    compound.kind = ArtKind::compoundPath;
    size_t topmost = 0;
    std::vector<Art> kept;
    for (size_t i = 0; i < layer.art.size(); ++i) {
        Art& art = layer.art[i];
        if (art.selected && art.kind == ArtKind::path) {
            // The first path found is the bottom one, and its style has to be copied before the
            // path is moved away.
            if (compound.children.empty()) compound.style = art.style;
            art.selected = false;
            compound.children.push_back(std::move(art));
            // The number of items kept so far is the place of this path among them; the last path
            // found decides.
            topmost = kept.size();
        } else {
            kept.push_back(std::move(art));
        }
    }
    if (compound.children.empty()) {
        // Every item has been moved into kept by now, so it must be moved back even though nothing
        // is joined; otherwise the layer would be left with emptied items.
        layer.art = std::move(kept);
        return kAIBadParameterErr;  // nothing to join: the host's menu command is disabled
    }
    for (Art& child : compound.children) child.style = compound.style;
    compound.selected = true;
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(topmost), std::move(compound));
    layer.art = std::move(kept);
    return kAINoErr;
}

// --- Action Manager Suite -----------------------------------------------------------------------

AIActionParamValue& parameterBlock(Host::State& host, AIActionParamValueRef handle) {
    // Comes before the lookup so that a handle from a call made to fail is reported as such, and
    // not as an unknown block.
    host.refusePoison(handle, "parameter block");
    AIActionParamValue* block = host.parameterBlocks.find(handle);
    // Throws instead of answering null, so callers can use the reference unchecked but must run
    // inside serve().
    if (!block) throw HostError{kAIBadParameterErr, "unknown parameter block"};
    return *block;
}

AIErr newActionParamValue(AIActionParamValueRef* result) {
    return serve(kAIActionManagerSuite, "AINewActionParamValue", outs(result),
                 [&](Host::State& host) -> AIErr {
                     out(result) = host.parameterBlocks.make();
                     return kAINoErr;
                 });
}

AIErr deleteActionParamValue(AIActionParamValueRef value) {
    return serve(
        kAIActionManagerSuite, "AIDeleteActionParamValue", [&](Host::State& host) -> AIErr {
            host.refusePoison(value, "parameter block");
            require(host.parameterBlocks.take(value) != nullptr, "unknown parameter block");
            return kAINoErr;
        });
}

// The integer and boolean setters differ only in the value they keep.
template <typename Value>
AIErr setParameter(const char* call, AIActionParamValueRef block, uint32_t key, Value value) {
    return serve(kAIActionManagerSuite, call, [&](Host::State& host) -> AIErr {
        // A key set twice keeps the last value, whatever type the earlier one had.
        parameterBlock(host, block).values[key] = std::move(value);
        return kAINoErr;
    });
}

AIErr setInteger(AIActionParamValueRef value, uint32_t key, int32_t number) {
    return setParameter("AIActionSetInteger", value, key, number);
}

AIErr setString(AIActionParamValueRef value, uint32_t key, const char* text) {
    return serve(kAIActionManagerSuite, "AIActionSetString", [&](Host::State& host) -> AIErr {
        require(text != nullptr, "null text");
        // The explicit std::string copies the text and selects the narrow string type, the one
        // saveDocumentAs looks for under "frmt".
        parameterBlock(host, value).values[key] = std::string(text);
        return kAINoErr;
    });
}

AIErr setBoolean(AIActionParamValueRef value, uint32_t key, AIBoolean flag) {
    // The comparison makes a real bool of the flag, so that it is not stored as a number.
    return setParameter("AIActionSetBoolean", value, key, flag != 0);
}

// The block keeps its own copy of the text.
AIErr setStringUs(AIActionParamValueRef value, uint32_t key, const AIUnicodeStringHolder* text) {
    return serve(kAIActionManagerSuite, "AIActionSetStringUS", [&](Host::State& host) -> AIErr {
        AIActionParamValue& block = parameterBlock(host, value);
        // Stored as UTF-16 text, the only type in which saveDocumentAs finds "name"; a name set
        // through AIActionSetString counts as missing there.
        block.values[key] = host.strings.read(text);
        return kAINoErr;
    });
}

template <typename T>
const T* parameter(const AIActionParamValue& block, uint32_t key) {
    // A key that is absent and a key holding another type both give null, so the caller cannot
    // tell them apart. The pointer leads into the block and is good only while that value stays in
    // place.
    auto found = block.values.find(key);
    return found == block.values.end() ? nullptr : std::get_if<T>(&found->second);
}

// Saves the current document under "name" with the writer "frmt". Whatever the writer and the
// name's extension, the file written is the PDF of the document.
AIErr saveDocumentAs(Host::State& host, const AIActionParamValue& block) {
    const Document& document = host.doc();
    const auto* name = parameter<std::u16string>(block, kNameKey);
    const auto* format = parameter<std::string>(block, kFormatKey);
    require(name != nullptr && !name->empty(), "no \"name\" to save as");
    require(format != nullptr && *format == kAnyFormatWriter, "no known \"frmt\" writer");
    return writeDocumentPdf(document, utf8FromUtf16(*name)) ? kAINoErr : kFileWriteErr;
}

AIErr playActionEvent(const char* eventName, int32_t dialogStatus,
                      AIActionParamValueRef parameters) {
    return serve(kAIActionManagerSuite, "PlayActionEvent", [&](Host::State& host) -> AIErr {
        require(eventName != nullptr, "null event name");
        // The status is only checked for its range; it has no effect on how the event is played.
        require(dialogStatus >= kDialogNone && dialogStatus <= kDialogOff, "unknown dialog status");
        // The block is looked up before the event name is compared, so a bad handle is a fault
        // even for an event that is not known.
        const AIActionParamValue& block = parameterBlock(host, parameters);
        if (std::strcmp(eventName, kSaveDocumentAsEvent) == 0) return saveDocumentAs(host, block);
        return kNoSuchObjectErr;
    });
}

}  // namespace

// Reports failure by throwing, so it has to be called from a body run by serve(), which turns the
// exception into a code. The poison id is tested first, so that it is recorded as a poisoned
// handle and not as an unknown command.
AIErr invokeHostCommand(Host::State& host, uint32_t commandId) {
    if (commandId == kPoisonId)
        throw PoisonedHandle{"command id from a failed GetCommandIDFromName"};
    if (commandId == kCompoundPathCommand) return makeCompoundPath(host);
    throw HostError{kNoSuchObjectErr, "unknown command " + std::to_string(commandId)};
}

SuiteTable commandManagerSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    // build hands over a table already filled with stubs, so the positions not assigned here keep
    // theirs.
    return builder.build<AICommandManagerSuite>(suite, [](AICommandManagerSuite& table) {
        table.GetCommandIDFromName = getCommandIdFromName;
    });
}

SuiteTable actionManagerSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    // The compiler checks each assignment against the type of the member, so a function with the
    // wrong signature does not build.
    return builder.build<AIActionManagerSuite>(suite, [](AIActionManagerSuite& table) {
        table.PlayActionEvent = playActionEvent;
        table.AINewActionParamValue = newActionParamValue;
        table.AIDeleteActionParamValue = deleteActionParamValue;
        table.AIActionSetInteger = setInteger;
        table.AIActionSetString = setString;
        table.AIActionSetBoolean = setBoolean;
        table.AIActionSetStringUS = setStringUs;
    });
}

}  // namespace hostsim
