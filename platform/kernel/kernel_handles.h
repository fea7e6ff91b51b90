// The table of kernel object handles (mutexes): slot index and generation, never an address.
#pragma once

#include <windows.h>

#include <memory>

namespace qx::kernel {

// An object a HANDLE refers to; each handle holds one reference.
class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// A new handle for the object. Never NULL or INVALID_HANDLE_VALUE.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object of a live handle, or null for NULL, closed and unknown handles.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// Forgets the handle; returns false when it is not live.
bool RemoveHandle(HANDLE handle);

} // namespace qx::kernel
