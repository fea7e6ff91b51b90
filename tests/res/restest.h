// Helpers of the resource tests: reading files and finding the test program's own resources.
#pragma once

#include <windows.h>

#include <dlfcn.h>

#include <cstdio>
#include <span>
#include <stdexcept>
#include <vector>

namespace qx::test::res {

inline std::vector<uint8_t> ReadFileBytes(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        throw std::runtime_error(std::string("cannot open ") + path);
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

// The data of a resource of `module` (NULL: this program), empty when it is missing.
inline std::span<const uint8_t> Resource(HMODULE module, LPCSTR type, UINT id) {
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (res == nullptr)
        return {};
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, res)));
    return {data, SizeofResource(module, res)};
}

inline uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t Dword(const uint8_t* p) {
    return static_cast<uint32_t>(Word(p)) | static_cast<uint32_t>(Word(p + 2)) << 16;
}

// res_testlib, loaded for the lifetime of the object.
class TestLibrary {
public:
    TestLibrary() : m_handle(dlopen(QX_TEST_RESLIB, RTLD_NOW | RTLD_LOCAL)) {
        void* marker = m_handle != nullptr ? dlsym(m_handle, "res_testlib_marker") : nullptr;
        Dl_info info{};
        if (marker != nullptr && dladdr(marker, &info) != 0)
            m_module = static_cast<HMODULE>(info.dli_fbase);
    }
    ~TestLibrary() { Unload(); }
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;

    // The library's module handle: the base address of its image.
    HMODULE Module() const { return m_module; }

    void Unload() {
        if (m_handle != nullptr)
            dlclose(m_handle);
        m_handle = nullptr;
    }

private:
    void* m_handle;
    HMODULE m_module = nullptr;
};

} // namespace qx::test::res
