// A move-only owner of one handle that a host, an operating system or a C library gives out: the
// handle type, the function that gives it back and its empty value are named once, so that an early
// return or an exception never leaks one. The plug-in owns the host's handles with it, the host
// simulator its Win32 handles.
//
// The give-back function runs from a destructor, mostly on a path that is already failing: it may
// not throw, and whatever it answers changes nothing the owner could still do.
#pragma once

#include <utility>

namespace tarnis {

template <typename Handle, auto GiveBack>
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
    explicit operator bool() const { return handle_ != Handle{}; }
    // Stops owning the handle: from now on it is someone else's to give back.
    Handle release() { return std::exchange(handle_, Handle{}); }
    void reset(Handle handle = Handle{}) {
        if (handle_ != Handle{}) GiveBack(handle_);
        handle_ = handle;
    }

private:
    Handle handle_{};
};

}  // namespace tarnis
