// The plug-in's fixed record of export and mark geometry, made once with the plug-in object.
#pragma once

#include "core/sheet_layout.h"
#include "suites.h"

namespace tarnis {

struct JobSettings {
    // Making the record keeps the host suites acquired for as long as it lives; when it is the
    // first holder it acquires them.
    SuiteTableHolder suites;

    // The sheet's fixed geometry, shared with every other tool that draws or reads a sheet.
    SheetSettings sheet;
};

}  // namespace tarnis
