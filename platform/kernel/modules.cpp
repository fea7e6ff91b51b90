// Libraries and modules over the dynamic loader; a module handle is its image's base address.
#include <qx/diagnostics.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace {

// Each LoadLibraryA holds one dlopen reference, kept per image base so FreeLibrary can drop it.
struct Loaded {
    // The single dlopen reference the table keeps, however high references goes.
    void* handle = nullptr;
    size_t references = 0;
};

std::mutex g_mutex; // guards g_loaded
// Keyed by image base, so one library loaded under two names shares an entry.
std::map<uintptr_t, Loaded> g_loaded;

// The base address of the image a dlopen handle refers to.
HMODULE baseOf(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    Dl_info info;
    // l_ld points at the dynamic section, an address inside the image from which dladdr finds the
    // base. l_addr would not do: it is the load offset, which is 0 for an executable linked at a
    // fixed address.
    if (!map->l_ld || dladdr(map->l_ld, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE executableBase() {
    static HMODULE base = [] {
        void* self = dlopen(nullptr, RTLD_NOW);
        HMODULE b = self ? baseOf(self) : nullptr;
        if (self)
            dlclose(self);
        return b;
    }();
    return base;
}

bool endsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// The names a library name is tried under, in order.
std::vector<std::string> candidateNames(const std::string& name) {
    std::vector<std::string> names{name};
    if (name.find('/') != std::string::npos)
        return names;
    // "audio.dll" is tried as "audio.dll", then "libaudio.so"; "audio" as "audio", then
    // "libaudio.so"; "audio.so" only as it stands.
    if (endsWithNoCase(name, ".dll"))
        names.push_back("lib" + name.substr(0, name.size() - 4) + ".so");
    else if (!endsWithNoCase(name, ".so"))
        names.push_back("lib" + name + ".so");
    return names;
}

// The dlopen handle of the module at base, taking a reference the caller must dlclose.
void* referenceModule(HMODULE base) {
    if (!base)
        return nullptr;
    if (base == executableBase())
        return dlopen(nullptr, RTLD_NOW);
    Dl_info info;
    // An address merely inside an image is refused: a module handle must equal the base.
    if (dladdr(base, &info) == 0 || info.dli_fbase != base || !info.dli_fname)
        return nullptr;
    // RTLD_NOLOAD finds the image only if it is already loaded, yet still raises its reference
    // count, hence the caller's dlclose.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// A loaded object whose file name (without folder) is one of the names, found by walking the
// loader's list: dlopen matches a bare name only against sonames, which plug-ins often lack.
HMODULE findLoadedByFileName(const std::vector<std::string>& names) {
    struct Search {
        const std::vector<std::string>* names;
        HMODULE found;
    } search{&names, nullptr};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            // Entries without a name, such as the main program, cannot match.
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const char* slash = std::strrchr(info->dlpi_name, '/');
            const char* file = slash ? slash + 1 : info->dlpi_name;
            for (const std::string& name : *s->names) {
                if (name != file)
                    continue;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    if (info->dlpi_phdr[i].p_type != PT_LOAD)
                        continue;
                    Dl_info where;
                    const void* first =
                        reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                    // Going through dladdr yields the same base value that baseOf returns for this
                    // image, so the handles compare equal.
                    if (dladdr(first, &where) != 0)
                        s->found = static_cast<HMODULE>(where.dli_fbase);
                    // A non-zero result ends the walk, with found still null if dladdr failed.
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string firstError;
    void* handle = nullptr;
    for (const std::string& name : candidateNames(lpLibFileName)) {
        handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            break;
        // Keeps the error for the name as the caller gave it; a later failure of the derived name
        // would hide it.
        if (firstError.empty()) {
            const char* err = dlerror();
            firstError = err ? err : name;
        }
    }
    HMODULE base = handle ? baseOf(handle) : nullptr;
    if (!base) {
        if (handle)
            dlclose(handle);
        qxLog(QXLOG_WARNING, "modules", "LoadLibraryA: %s", firstError.c_str());
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Taken only after dlopen, because a library's constructors may themselves call LoadLibraryA
    // and would deadlock on a held lock.
    std::lock_guard lock(g_mutex);
    Loaded& entry = g_loaded[reinterpret_cast<uintptr_t>(base)];
    // Two loads leave references at 2 but only one dlopen reference. The first FreeLibrary just
    // counts down to 1; the second closes the handle.
    if (entry.references > 0)
        dlclose(handle); // the loader's count already holds one reference for the table
    else
        entry.handle = handle;
    ++entry.references;
    return base;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    void* handle = nullptr;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_loaded.find(reinterpret_cast<uintptr_t>(hLibModule));
        // Only images loaded through LoadLibraryA are in the table; a base obtained in another way
        // is refused.
        if (it == g_loaded.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second.references == 0) {
            handle = it->second.handle;
            g_loaded.erase(it);
        }
    }
    // Unloading runs the library's destructors, which may call back in here: no lock held.
    if (handle && dlclose(handle) != 0) {
        // The entry is already gone, so a failed unload is logged but still reported as success.
        const char* err = dlerror();
        qxLog(QXLOG_WARNING, "modules", "FreeLibrary: %s", err ? err : "unload failed");
    }
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (!hModule)
        hModule = executableBase();
    // Small integers passed in place of a name are ordinals, not strings, and must not reach
    // dlsym.
    if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* handle = referenceModule(hModule);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(handle, lpProcName);
    // Drops only the temporary reference; the address found stays valid as long as something else
    // keeps the module loaded.
    dlclose(handle);
    // dlsym also searches the module's dependencies; only the module's own exports count.
    Dl_info info;
    if (!symbol || dladdr(symbol, &info) == 0 || info.dli_fbase != hModule) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (!lpModuleName)
        return executableBase();
    for (const std::string& name : candidateNames(lpModuleName)) {
        void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            continue;
        HMODULE base = baseOf(handle);
        // No reference is kept, so the caller gets nothing here that a FreeLibrary should balance.
        dlclose(handle);
        if (base)
            return base;
    }
    // A path has already been tried as it stands; only bare names get the search by file name.
    if (std::strchr(lpModuleName, '/') == nullptr) {
        if (HMODULE base = findLoadedByFileName(candidateNames(lpModuleName)))
            return base;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string path;
    if (!hModule || hModule == executableBase()) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
        // readlink adds no terminator and cuts silently, so a completely filled buffer counts as a
        // failure and leaves path empty.
        if (n > 0 && static_cast<size_t>(n) < sizeof buf)
            path.assign(buf, static_cast<size_t>(n));
    } else {
        Dl_info info;
        if (dladdr(hModule, &info) != 0 && info.dli_fbase == hModule && info.dli_fname) {
            // realpath returns null when the file can no longer be resolved; the loader's own name
            // serves then, and free accepts the null.
            char* real = realpath(info.dli_fname, nullptr);
            path = real ? real : info.dli_fname;
            std::free(real);
        }
    }
    if (path.empty()) {
        lpFilename[0] = '\0';
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // For an 8-character path, an nSize of 9 fits and returns 8. An nSize of 8 stores 7 characters
    // and a terminator and also returns 8, which equals nSize and so signals the cut.
    if (path.size() + 1 > nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

HMODULE WINAPI qxModuleFromAddress(const void* p) {
    Dl_info info;
    // An address anywhere inside an image will do, code or data; the module gains no reference
    // from this.
    if (!p || dladdr(p, &info) == 0 || !info.dli_fbase) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HMODULE>(info.dli_fbase);
}
