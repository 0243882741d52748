// Host commands and actions: "compoundPath" through the Command Manager and Menu Suites, and the
// "adobe_saveDocumentAs" action through the Action Manager Suite.
#include <algorithm>
#include <cstring>

#include "host_state.h"

namespace hostsim {
namespace {

constexpr int32_t kCompoundPathCommand = 1001;
constexpr char kSaveDocumentAsEvent[] = "adobe_saveDocumentAs";
constexpr char kAnyFormatWriter[] = "Adobe Illustrator Any Format Writer";

// --- Command Manager Suite ----------------------------------------------------------------------

AIErr getCommandIdFromName(const char* name, int32_t* commandId) {
    return serve(kAICommandManagerSuite, "GetCommandIDFromName", [&](Host::State&) -> AIErr {
        require(name != nullptr, "null name");
        out(commandId);
        if (std::strcmp(name, "compoundPath") != 0) return kAINoSuchObjectErr;
        *commandId = kCompoundPathCommand;
        return kAINoErr;
    });
}

// Joins the selected paths of the current layer into one compound path where the topmost of them
// was, painted as the bottom one, and selected; other selected art stays as it is.
AIErr makeCompoundPath(Host::State& host) {
    Layer& layer = host.currentLayer();
    Art compound;
    compound.kind = ArtKind::compoundPath;
    size_t topmost = 0;
    std::vector<Art> kept;
    for (size_t i = 0; i < layer.art.size(); ++i) {
        Art& art = layer.art[i];
        if (art.selected && art.kind == ArtKind::path) {
            if (compound.children.empty()) compound.style = art.style;
            art.selected = false;
            compound.children.push_back(std::move(art));
            topmost = kept.size();
        } else {
            kept.push_back(std::move(art));
        }
    }
    if (compound.children.empty()) {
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
    AIActionParamValue* block = host.parameterBlocks.find(handle);
    if (!block) throw HostError{kAIBadParameterErr, "unknown parameter block"};
    return *block;
}

AIErr newActionParamValue(AIActionParamValueRef* result) {
    return serve(kAIActionManagerSuite, "NewActionParamValue", [&](Host::State& host) -> AIErr {
        out(result) = host.parameterBlocks.make();
        return kAINoErr;
    });
}

AIErr deleteActionParamValue(AIActionParamValueRef value) {
    return serve(kAIActionManagerSuite, "DeleteActionParamValue", [&](Host::State& host) -> AIErr {
        require(host.parameterBlocks.take(value) != nullptr, "unknown parameter block");
        return kAINoErr;
    });
}

AIErr setUnicodeString(AIActionParamValueRef value, int32_t key, AIUnicodeStringRef text) {
    return serve(kAIActionManagerSuite, "SetUnicodeString", [&](Host::State& host) -> AIErr {
        parameterBlock(host, value).values[key] = host.string(text).units;
        return kAINoErr;
    });
}

AIErr setString(AIActionParamValueRef value, int32_t key, const char* text) {
    return serve(kAIActionManagerSuite, "SetString", [&](Host::State& host) -> AIErr {
        require(text != nullptr, "null text");
        parameterBlock(host, value).values[key] = std::string(text);
        return kAINoErr;
    });
}

AIErr setBoolean(AIActionParamValueRef value, int32_t key, AIBool flag) {
    return serve(kAIActionManagerSuite, "SetBoolean", [&](Host::State& host) -> AIErr {
        parameterBlock(host, value).values[key] = flag != 0;
        return kAINoErr;
    });
}

template <typename T>
const T* parameter(const AIActionParamValue& block, int32_t key) {
    auto found = block.values.find(key);
    return found == block.values.end() ? nullptr : std::get_if<T>(&found->second);
}

// Saves the current document under "name" with the writer "frmt". Whatever the writer and the
// name's extension, the file written is the PDF of the document.
AIErr saveDocumentAs(Host::State& host, const AIActionParamValue& block) {
    const Document& document = host.doc();
    const auto* name = parameter<std::u16string>(block, AI_FOURCC('n', 'a', 'm', 'e'));
    const auto* format = parameter<std::string>(block, AI_FOURCC('f', 'r', 'm', 't'));
    require(name != nullptr && !name->empty(), "no \"name\" to save as");
    require(format != nullptr && *format == kAnyFormatWriter, "no known \"frmt\" writer");
    return writeDocumentPdf(document, utf8FromUtf16(*name)) ? kAINoErr : kFileWriteErr;
}

AIErr playActionEvent(const char* eventName, int32_t, AIActionParamValueRef parameters) {
    return serve(kAIActionManagerSuite, "PlayActionEvent", [&](Host::State& host) -> AIErr {
        require(eventName != nullptr, "null event name");
        const AIActionParamValue& block = parameterBlock(host, parameters);
        if (std::strcmp(eventName, kSaveDocumentAsEvent) == 0) return saveDocumentAs(host, block);
        return kAINoSuchObjectErr;
    });
}

}  // namespace

AIErr invokeHostCommand(Host::State& host, int32_t commandId) {
    if (commandId == kCompoundPathCommand) return makeCompoundPath(host);
    throw HostError{kAINoSuchObjectErr, "unknown command " + std::to_string(commandId)};
}

SuiteTable commandManagerSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AICommandManagerSuite>(suite, [](AICommandManagerSuite& table) {
        table.GetCommandIDFromName = getCommandIdFromName;
    });
}

SuiteTable actionManagerSuiteTable(TableBuilder& builder, const SuiteVersion& suite) {
    return builder.build<AIActionManagerSuite>(suite, [](AIActionManagerSuite& table) {
        table.NewActionParamValue = newActionParamValue;
        table.DeleteActionParamValue = deleteActionParamValue;
        table.SetUnicodeString = setUnicodeString;
        table.SetString = setString;
        table.SetBoolean = setBoolean;
        table.PlayActionEvent = playActionEvent;
    });
}

}  // namespace hostsim
