// The platform's resource functions: registration, lookup by type, name and language, and
// strings in the thread's UI language.
#include "resource_file.h"
#include "resource_table.h"
#include "resource_text.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qx::ResourceEntry;
using qx::ResourceId;
using qx::ResourceTable;

constexpr LANGID kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID kHungarian = MAKELANGID(LANG_HUNGARIAN, SUBLANG_DEFAULT);
constexpr uint16_t kStringType = 6;
constexpr size_t kStringsPerBlock = 16;

// The language of the process's locale environment: Hungarian for "hu", otherwise English.
LANGID ProcessDefaultLanguage() {
    // Worked out once, on first use; later changes to the environment have no effect. The first
    // variable that is set and not empty decides alone: LC_ALL=C with LANG=hu_HU gives English.
    static const LANGID lang = [] {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(var);
            if (value != nullptr && value[0] != '\0')
                return std::strncmp(value, "hu", 2) == 0 ? kHungarian : kEnglishUs;
        }
        return kEnglishUs;
    }();
    return lang;
}

// Zero means that the thread has chosen no language, and ThreadLanguage then falls back to the
// process default.
thread_local LANGID t_uiLanguage = 0;

LANGID ThreadLanguage() {
    return t_uiLanguage != 0 ? t_uiLanguage : ProcessDefaultLanguage();
}

// The module's entries, or nullptr with ERROR_RESOURCE_DATA_NOT_FOUND.
const std::vector<ResourceEntry>* ModuleEntries(HMODULE module) {
    const auto* entries = ResourceTable::Instance().Entries(module);
    if (entries == nullptr)
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return entries;
}

// Collects the entries of `type` and `name` in stored order; sets the error when there are
// none (type or name missing).
std::vector<const ResourceEntry*> Candidates(const std::vector<ResourceEntry>& entries,
                                             const ResourceId& type, const ResourceId& name) {
    std::vector<const ResourceEntry*> found;
    // Tells the two failures apart: a type that occurs without this name reports a missing name, a
    // type that never occurs reports a missing type.
    bool typeSeen = false;
    for (const ResourceEntry& e : entries) {
        if (!(e.type == type))
            continue;
        typeSeen = true;
        if (e.name == name)
            found.push_back(&e);
    }
    if (found.empty())
        SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return found;
}

// Leaves the last error alone when nothing matches, since a miss is often just one step of a
// fallback; Find sets the error itself.
const ResourceEntry* WithLanguage(const std::vector<const ResourceEntry*>& candidates,
                                  LANGID lang) {
    for (const ResourceEntry* e : candidates)
        if (e->language == lang)
            return e;
    return nullptr;
}

// The thread's language, the same primary language, neutral, English, the first stored.
const ResourceEntry* ChooseLanguage(const std::vector<const ResourceEntry*>& candidates) {
    const LANGID lang = ThreadLanguage();
    if (const ResourceEntry* e = WithLanguage(candidates, lang))
        return e;
    // Ignores the sublanguage, so a thread set to US English accepts a British English entry
    // before a neutral one. With several such entries, the first stored wins.
    for (const ResourceEntry* e : candidates)
        if (PRIMARYLANGID(e->language) == PRIMARYLANGID(lang))
            return e;
    for (const ResourceEntry* e : candidates)
        if (PRIMARYLANGID(e->language) == LANG_NEUTRAL)
            return e;
    if (const ResourceEntry* e = WithLanguage(candidates, kEnglishUs))
        return e;
    return candidates.empty() ? nullptr : candidates.front();
}

const ResourceEntry* Find(HMODULE module, LPCSTR type, LPCSTR name, bool anyLanguage, LANGID lang) {
    // Ordinal 0 passed as a pointer is null too, so it is refused here as an invalid parameter.
    if (type == nullptr || name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* entries = ModuleEntries(module);
    if (entries == nullptr)
        return nullptr;
    const auto candidates =
        Candidates(*entries, qx::ResourceIdFromArg(type), qx::ResourceIdFromArg(name));
    if (candidates.empty())
        return nullptr;
    // With anyLanguage set, a non-empty candidate list always yields an entry, because
    // ChooseLanguage ends with the first stored. Otherwise only an exact match of lang counts,
    // without fallback.
    if (anyLanguage)
        return ChooseLanguage(candidates);
    const ResourceEntry* e = WithLanguage(candidates, lang);
    if (e == nullptr)
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return e;
}

const ResourceEntry* LiveEntry(HRSRC hResInfo) {
    // A resource handle is the address of its ResourceEntry, so it must be found live in the table
    // before the cast result may be read.
    if (hResInfo == nullptr || !ResourceTable::Instance().IsLive(hResInfo)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<const ResourceEntry*>(hResInfo);
}

// String `index` of a string block: 16 counted UTF-16 strings. Returns false when the block
// ends early or the string is empty; otherwise its units and their count.
bool StringInBlock(const ResourceEntry& block, size_t index, const uint8_t*& text, size_t& units) {
    size_t pos = 0;
    for (size_t i = 0;; ++i) {
        if (block.size - pos < 2)
            return false;
        units = static_cast<size_t>(block.data[pos] | block.data[pos + 1] << 8);
        pos += 2;
        if (block.size - pos < 2 * units)
            return false;
        if (i == index) {
            text = block.data + pos;
            return units != 0;
        }
        pos += 2 * units;
    }
}

// Looks up string `id` in `lang`, then English, then any language that has it.
int LoadStringIn(HINSTANCE instance, UINT id, LANGID lang, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = '\0';
    if (id > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (ModuleEntries(instance) == nullptr)
        return 0;
    bool anyStrings = false;
    const auto* blocks = ResourceTable::Instance().StringBlocks(
        instance, static_cast<uint16_t>(id / kStringsPerBlock + 1), &anyStrings);
    if (blocks == nullptr) {
        SetLastError(anyStrings ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    const ResourceEntry* preferred[] = {WithLanguage(*blocks, lang),
                                        WithLanguage(*blocks, kEnglishUs)};
    auto from = [&](const ResourceEntry* block, int& length) {
        const uint8_t* text = nullptr;
        size_t units = 0;
        if (block == nullptr || !StringInBlock(*block, id % kStringsPerBlock, text, units))
            return false;
        length = qx::Utf16LeToUtf8Bounded(text, units, buffer, size);
        return true;
    };
    int length = 0;
    for (const ResourceEntry* block : preferred)
        if (from(block, length))
            return length;
    for (const ResourceEntry* block : *blocks)
        if (from(block, length))
            return length;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

} // namespace

BOOL WINAPI qxRegisterResources(HMODULE hModule, const void* data, DWORD size) {
    // Register returns an error code, with 0 for success; it is turned into the BOOL and
    // last-error convention here.
    const DWORD error = ResourceTable::Instance().Register(hModule, data, size);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void WINAPI qxUnregisterResources(HMODULE hModule) {
    ResourceTable::Instance().Unregister(hModule);
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    // This function takes the name before the type, while Find and FindResourceExA take the type
    // first, hence the swapped arguments.
    const ResourceEntry* e = Find(hModule, lpType, lpName, true, 0);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
}

HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
    // A neutral language asks for the best match by ChooseLanguage; any other must match the
    // entry's language exactly, sublanguage included.
    const bool neutral = PRIMARYLANGID(wLanguage) == LANG_NEUTRAL;
    const ResourceEntry* e = Find(hModule, lpType, lpName, neutral, wLanguage);
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
    UNREFERENCED_PARAMETER(hModule);
    const ResourceEntry* e = LiveEntry(hResInfo);
    // The handle is the data pointer itself; nothing is allocated or copied, which is why
    // LockResource can return its argument unchanged.
    return e == nullptr ? nullptr : const_cast<uint8_t*>(e->data);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) {
    return hResData;
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    UNREFERENCED_PARAMETER(hModule);
    const ResourceEntry* e = LiveEntry(hResInfo);
    return e == nullptr ? 0 : e->size;
}

BOOL WINAPI FreeResource(HGLOBAL hResData) {
    UNREFERENCED_PARAMETER(hResData);
    // There is nothing to release, and FALSE is this function's success value.
    return FALSE;
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    return LoadStringIn(hInstance, uID, ThreadLanguage(), lpBuffer, cchBufferMax);
}

int WINAPI qxLoadStringLangA(HINSTANCE hInstance, UINT uID, LANGID lang, LPSTR lpBuffer,
                             int cchBufferMax) {
    // The given language replaces the thread's for this call only; English and then the stored
    // order still follow as fallbacks.
    return LoadStringIn(hInstance, uID, lang, lpBuffer, cchBufferMax);
}

LANGID WINAPI SetThreadUILanguage(LANGID LangId) {
    // Affects the calling thread only. Passing 0 drops its choice, and the return value is then
    // the process default.
    t_uiLanguage = LangId;
    return ThreadLanguage();
}

LANGID WINAPI GetThreadUILanguage(void) {
    return ThreadLanguage();
}
