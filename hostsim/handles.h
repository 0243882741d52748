// The host objects behind the opaque handles of ai_host.h. The host owns each one (in a Registry,
// registry.h) and hands out its address.
#ifndef TARNIS_HOSTSIM_HANDLES_H
#define TARNIS_HOSTSIM_HANDLES_H

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ai_host.h"
#include "host.h"
#include "win32_owners.h"

struct SPPlugin {
    std::string name;  // as the plug-in named itself
};
struct SPAccess {};
struct AINotifier {
    hostsim::Notifier notifier;
};
struct AIAppContext {};
// What a string holder (AIUnicodeStringHolder) points to.
struct AIUnicodeStringObject {
    std::u16string units;
};
struct AIMenuItem {
    hostsim::MenuItem item;
};
struct AIPanelFlyoutMenu {
    std::vector<hostsim::FlyoutItem> items;
};
struct AIPanel {
    hostsim::PanelInfo info;  // its window and flyout items are filled when asked
    AIPanelFlyoutMenuRef flyout = nullptr;
    AIPanelFlyoutMenuProc onFlyout = nullptr;
    AIPanelVisibilityChangedProc onVisibilityChanged = nullptr;
    AIPanelSizeChangedProc onSizeChanged = nullptr;
    AIPanelStateChangedProc onStateChanged = nullptr;
    AIPanelClosedByUserProc onClosedByUser = nullptr;
    hostsim::UniqueWindow window;
};
struct AIActionParamValue {
    std::map<uint32_t, std::variant<std::u16string, std::string, bool, int32_t>> values;
};
struct ATETextRange {
    AIArtHandle textFrame;
};

namespace hostsim {

// An array of art handles handed out by GetSelectedArt: the handle the plug-in gets is &first.
struct ArtArray {
    std::vector<AIArtHandle> items;
    AIArtHandle* first = nullptr;
};

}  // namespace hostsim

#endif
