// Mutex functions over MutexObject, and the waits on kernel handles.
#include "mutex_object.h"

#include <cstring>
#include <string>

namespace {

using qx::kernel::MutexObject;

// A leading namespace prefix selects a session on the platform; here there is one namespace.
std::string withoutNamespace(const char* name) {
    // The match is case-sensitive and at most one prefix is removed, because the function returns
    // at the first match. "Global\Foo", "Local\Foo" and "Foo" therefore all open the same mutex.
    for (const char* prefix : {"Global\\", "Local\\"}) {
        size_t n = std::strlen(prefix);
        if (std::strncmp(name, prefix, n) == 0)
            return name + n;
    }
    return name;
}

std::shared_ptr<MutexObject> mutexOf(HANDLE h) {
    return std::dynamic_pointer_cast<MutexObject>(qx::kernel::LookupHandle(h));
}

std::shared_ptr<MutexObject> openMutex(LPCSTR lpName, bool create, mode_t mode, bool own,
                                       bool* existed, DWORD* error) {
    if (std::strlen(lpName) > MAX_PATH) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return nullptr;
    }
    return MutexObject::OpenNamed(withoutNamespace(lpName), create, mode, own, existed, error);
}

} // namespace

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                           LPCSTR lpName) {
    mode_t mode = 0600;
    if (lpMutexAttributes && lpMutexAttributes->lpSecurityDescriptor)
        mode = *static_cast<const mode_t*>(lpMutexAttributes->lpSecurityDescriptor) & 0777;
    DWORD error = ERROR_SUCCESS;
    bool existed = false;
    std::shared_ptr<MutexObject> object =
        (lpName && *lpName) ? openMutex(lpName, true, mode, bInitialOwner, &existed, &error)
                            : MutexObject::CreateUnnamed(bInitialOwner, &error);
    if (!object) {
        SetLastError(error);
        return nullptr;
    }
    HANDLE h = qx::kernel::InsertHandle(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE WINAPI OpenMutexA(DWORD, BOOL, LPCSTR lpName) {
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD error = ERROR_SUCCESS;
    bool existed = false;
    std::shared_ptr<MutexObject> object = openMutex(lpName, false, 0600, false, &existed, &error);
    if (!object) {
        SetLastError(error);
        return nullptr;
    }
    return qx::kernel::InsertHandle(std::move(object));
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    std::shared_ptr<MutexObject> object = mutexOf(hMutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    // Mutexes are the one kind of handle waited on here; any other kind ends in WAIT_FAILED.
    std::shared_ptr<MutexObject> object = mutexOf(hHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->wait(dwMilliseconds);
}
