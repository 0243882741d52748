// Owner of a kernel object handle (a file, a mutex), closed when it goes out of scope.
#pragma once

#include <windows.h>

#include <utility>

namespace tarnis {

class KernelHandle {
public:
    KernelHandle() = default;
    // CreateFile answers INVALID_HANDLE_VALUE when it fails, the other calls null: both hold
    // nothing.
    explicit KernelHandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~KernelHandle() { reset(); }
    KernelHandle(KernelHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    KernelHandle& operator=(KernelHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Closes the handle; false when closing failed (for a file, data may not have been written).
    bool reset() {
        if (handle_ == nullptr) return true;
        return CloseHandle(std::exchange(handle_, nullptr)) != 0;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace tarnis
