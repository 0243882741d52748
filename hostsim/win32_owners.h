// Owners of the simulator's Win32 handles (the owner itself is the one the plug-in uses).
#ifndef TARNIS_HOSTSIM_WIN32_OWNERS_H
#define TARNIS_HOSTSIM_WIN32_OWNERS_H

#include <windows.h>

#include "unique_handle.h"

namespace hostsim {

using tarnis::UniqueHandle;

inline void freeModule(HMODULE module) {
    FreeLibrary(module);
}
inline void unhook(HHOOK hook) {
    UnhookWindowsHookEx(hook);
}
// A window may already be gone (its owner destroyed it): only a live one is destroyed.
inline void destroyWindow(HWND window) {
    if (IsWindow(window)) DestroyWindow(window);
}

using UniqueModule = UniqueHandle<HMODULE, freeModule>;
using UniqueHook = UniqueHandle<HHOOK, unhook>;
using UniqueWindow = UniqueHandle<HWND, destroyWindow>;

}  // namespace hostsim

#endif
