// An app context held open for the lifetime of the object (AI Context Suite, positions 1 and 2).
#pragma once

#include "suites.h"

namespace tarnis {

class AppContext {
public:
    explicit AppContext(SPPluginRef pluginRef) {
        gSuites.context->PushAppContext(pluginRef, &handle_);
    }
    ~AppContext() { gSuites.context->PopAppContext(handle_); }
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

private:
    AIAppContextHandle handle_ = nullptr;
};

}  // namespace tarnis
