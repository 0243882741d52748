// Move-only owners of Win32 handles: the handle type, its close function and its empty value named
// once, so that an early return never leaks one.
#ifndef TARNIS_HOSTSIM_WIN32_OWNERS_H
#define TARNIS_HOSTSIM_WIN32_OWNERS_H

#include <windows.h>

#include <utility>

namespace hostsim {

template <typename Handle, auto Close>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    Handle release() { return std::exchange(handle_, nullptr); }
    void reset(Handle handle = nullptr) {
        if (handle_) Close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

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
