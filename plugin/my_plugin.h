// MyPluginPlugin: the one plug-in object of a loaded module.
#pragma once

#include <windows.h>

#include <memory>

#include "command_stop.h"
#include "job_settings.h"
#include "plugin.h"

namespace tarnis {

class MyPluginPlugin : public Plugin {
public:
    explicit MyPluginPlugin(SPPluginRef pluginRef);
    ~MyPluginPlugin() override;

    AIErr startup(SPMessageData* message) override;
    AIErr postStartup() override;
    AIErr shutdown(SPMessageData* message) override;
    AIErr notify(AINotifierMessage* message) override;
    AIErr goMenuItem(AIMenuMessage* message) override;

    const JobSettings& jobSettings() const { return *jobSettings_; }

    // The command surface (command_surface.cpp).
    void buildCommandSurface();
    // Takes down everything the surface built: window procedure and "TPNL" given back, the window,
    // panel and flyout menu destroyed. Safe to call on a surface built only in part.
    void tearDownCommandSurface();

    // The panel's platform window procedure and its command handling.
    static LRESULT CALLBACK panelWindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    bool handlePanelCommand(LRESULT* result, HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam);
    // The command of a button (its control id), run on the panel's window; what the operator is
    // to be told.
    Notice runButtonCommand(WPARAM button, HWND window);

    // The five panel callbacks, in the order they are registered.
    static void flyoutMenuProc(AIPanelRef panel, uint32_t itemId);
    static void visibilityChangedProc(AIPanelRef panel, AIBoolean isShown);
    static void sizeChangedProc(AIPanelRef panel);
    static void stateChangedProc(AIPanelRef panel, int16_t newState);
    static void closedByUserProc(AIPanelRef panel);

private:
    std::unique_ptr<JobSettings> jobSettings_;
    AIMenuItemHandle panelMenuItem = nullptr;
    AIPanelRef panelRef = nullptr;
    AIPanelFlyoutMenuRef flyoutMenu = nullptr;
    WNDPROC prevWndProc = nullptr;
};

}  // namespace tarnis
