// The registry functions: key handles over the registry file.
#include "registry_file.h"
#include "registry_format.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

using qx::kernel::RegistryFile;
using qx::kernel::RegistryTree;
using qx::kernel::RegKey;
using qx::kernel::RegRoot;
using qx::kernel::RegValue;

// What a key handle refers to: a path rather than a node, because every reload of the file
// builds the tree anew.
struct OpenKey {
    RegRoot root = RegRoot::LocalMachine;
    // The key names from the root downwards; an empty path is the root itself.
    std::vector<std::string> path;
    // The rights asked for when the key was opened. The functions that use the handle test them on
    // each call.
    REGSAM access = 0;
};

// Handles are slot index and generation, so a closed handle is refused, never reused silently.
struct Slot {
    // Kept when the slot is closed and raised when it is used again.
    uint32_t generation = 0;
    bool used = false;
    OpenKey key;
};

std::mutex g_mutex; // guards everything below
RegistryFile g_file;
std::vector<Slot> g_slots;
std::vector<size_t> g_freeSlots;

// Going through LONG sign-extends the value, so with 64-bit pointers the base is
// 0xFFFFFFFF80000000, the form the HKEY_ constants have.
constexpr uintptr_t kPredefinedBase =
    static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<LONG>(0x80000000)));

bool predefinedRoot(HKEY h, RegRoot* root) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // The distance from the base becomes the RegRoot value, so the order of that enum must follow
    // the HKEY_ constants: base + 2, HKEY_LOCAL_MACHINE, is root 2.
    if (v < kPredefinedBase || v >= kPredefinedBase + qx::kernel::kRootCount)
        return false;
    *root = static_cast<RegRoot>(v - kPredefinedBase);
    return true;
}

HKEY makeHandle(size_t index, uint32_t generation) {
    // Slot 0 in generation 1 gives 0x100000004. Adding 1 to the index keeps the low half from
    // being zero, and the shift leaves the two low bits clear, which findSlot checks.
    uintptr_t v = (static_cast<uintptr_t>(generation) << 32) | ((index + 1) << 2);
    return reinterpret_cast<HKEY>(v);
}

// The caller must hold g_mutex and must not keep the pointer across allocateHandle, which can move
// the slots.
Slot* findSlot(HKEY h) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v == 0 || (v & 3) != 0)
        return nullptr;
    size_t index = ((v & 0xFFFFFFFFu) >> 2) - 1;
    uint32_t generation = static_cast<uint32_t>(v >> 32);
    // The generation alone is not enough: closing leaves it unchanged, so used is what refuses a
    // closed handle until the slot is taken again.
    if (index >= g_slots.size() || !g_slots[index].used || g_slots[index].generation != generation)
        return nullptr;
    return &g_slots[index];
}

// The key a handle refers to, for a predefined root with every right.
bool resolveHandle(HKEY h, OpenKey* out) {
    RegRoot root;
    // Predefined roots have no slot, so they must be recognised before the table is searched.
    if (predefinedRoot(h, &root)) {
        *out = OpenKey{root, {}, KEY_ALL_ACCESS};
        return true;
    }
    // The caller gets a copy of the slot's key and can extend its path without changing what the
    // handle refers to.
    Slot* slot = findSlot(h);
    if (!slot)
        return false;
    *out = slot->key;
    return true;
}

HKEY allocateHandle(OpenKey key) {
    size_t index;
    // Takes the slot freed last, so the table grows only when no closed slot is left.
    if (!g_freeSlots.empty()) {
        index = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        index = g_slots.size();
        g_slots.emplace_back();
    }
    Slot& slot = g_slots[index];
    slot.used = true;
    // From here on, handles from the slot's earlier use no longer match. A new slot starts with
    // generation 1.
    ++slot.generation;
    slot.key = std::move(key);
    return makeHandle(index, slot.generation);
}

// Appends the parts of a subkey path to path. A trailing backslash is allowed; a leading one
// or an empty part between two is not.
LSTATUS appendSubkeyPath(LPCSTR subKey, std::vector<std::string>* path) {
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    std::string_view rest(subKey);
    if (rest.front() == '\\')
        return ERROR_BAD_PATHNAME;
    while (!rest.empty()) {
        size_t slash = rest.find('\\');
        std::string_view part = rest.substr(0, slash);
        if (part.empty())
            return ERROR_BAD_PATHNAME;
        if (!qx::kernel::IsValidKeyName(part))
            return ERROR_INVALID_PARAMETER;
        path->emplace_back(part);
        if (path->size() > qx::kernel::kMaxKeyDepth)
            return ERROR_INVALID_PARAMETER;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return ERROR_SUCCESS;
}

std::string_view valueName(LPCSTR name) {
    // A null name and an empty one both stand for the key's unnamed value.
    return name ? std::string_view(name) : std::string_view();
}

// Copies a name with its terminator into a caller's buffer of *size bytes; on success *size is
// the length without terminator.
LSTATUS copyName(const std::string& name, LPSTR buffer, LPDWORD size) {
    // The name "Abc" needs 4 bytes and then sets *size to 3. When the buffer is too small, *size
    // is left unchanged.
    if (name.size() + 1 > *size)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Hands out a value's type and data as RegQueryValueExA does.
LSTATUS copyValue(const RegValue& v, LPDWORD type, LPBYTE data, LPDWORD size) {
    // Set before the size check, so the caller learns the type even when the data does not fit.
    if (type)
        *type = v.type;
    if (!size)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(v.data.size());
    // Without a data buffer this is a question about the size: nothing is copied and *size gets
    // the length needed.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which must not reach memcpy.
    if (data && needed > 0)
        std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

unsigned long long qx::kernel::registryContentsVersion() {
    std::lock_guard lock(g_mutex);
    return g_file.contentsVersion();
}

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired,
                             PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (!resolveHandle(hKey, &key))
        return ERROR_INVALID_HANDLE;
    if (LSTATUS rc = appendSubkeyPath(lpSubKey, &key.path); rc != ERROR_SUCCESS)
        return rc;
    // Replaces the rights copied from the parent handle; the new handle gets what was asked for
    // here.
    key.access = samDesired;
    LSTATUS rc = g_file.read([&](const RegistryTree& tree) -> LSTATUS {
        // The node serves as proof that the key exists and is not kept, since later calls find it
        // again by its path.
        return tree.find(key.root, key.path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (rc == ERROR_SUCCESS)
        *phkResult = allocateHandle(std::move(key));
    return rc;
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (!resolveHandle(hKey, &key))
        return ERROR_INVALID_HANDLE;
    // Marks where the new parts begin. With hKey at "Software" and the subkey "A\B", parentDepth
    // is 1 and the path grows to 3 parts.
    size_t parentDepth = key.path.size();
    // Saved before key.access is overwritten below, because creating a subkey depends on the
    // rights of the handle passed in.
    REGSAM parentAccess = key.access;
    if (LSTATUS rc = appendSubkeyPath(lpSubKey, &key.path); rc != ERROR_SUCCESS)
        return rc;
    key.access = samDesired;

    // An existing key is only opened, so that a read-only registry file still serves it.
    bool parentMissing = false;
    LSTATUS rc = g_file.read([&](const RegistryTree& tree) -> LSTATUS {
        if (tree.find(key.root, key.path))
            return ERROR_SUCCESS;
        std::vector<std::string> parent(key.path.begin(), key.path.begin() + parentDepth);
        // Tells a missing subkey, which can be created, from a parent deleted while its handle was
        // open, which must not be brought back.
        parentMissing = !tree.find(key.root, parent);
        return ERROR_FILE_NOT_FOUND;
    });
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    // Other errors from the read skip the creation and are returned below.
    if (rc == ERROR_FILE_NOT_FOUND) {
        if (parentMissing)
            return ERROR_KEY_DELETED;
        if (!(parentAccess & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        rc = g_file.write([&](RegistryTree& tree, bool& changed) -> LSTATUS {
            std::vector<std::string> parentPath(key.path.begin(), key.path.begin() + parentDepth);
            // Searched again because reading and writing are separate steps, and the tree given
            // here need not be the one seen before.
            RegKey* node = tree.find(key.root, parentPath);
            if (!node)
                return ERROR_KEY_DELETED;
            // Walks down from the parent and makes the missing levels. For "Software" and "A\B" it
            // handles parts 1 and 2; changed becomes true as soon as one of them is new.
            for (size_t i = parentDepth; i < key.path.size(); ++i) {
                bool created = false;
                node = &node->subkey(key.path[i], &created);
                changed = changed || created;
            }
            return ERROR_SUCCESS;
        });
        disposition = REG_CREATED_NEW_KEY;
    }
    if (rc != ERROR_SUCCESS)
        return rc;
    *phkResult = allocateHandle(std::move(key));
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    std::lock_guard lock(g_mutex);
    RegRoot root;
    // Predefined roots occupy no slot, so closing one succeeds, does nothing, and leaves it
    // usable.
    if (predefinedRoot(hKey, &root))
        return ERROR_SUCCESS;
    Slot* slot = findSlot(hKey);
    if (!slot)
        return ERROR_INVALID_HANDLE;
    // The slot keeps its generation here; allocateHandle raises it on reuse.
    slot->used = false;
    slot->key = OpenKey{};
    g_freeSlots.push_back(static_cast<size_t>(slot - g_slots.data()));
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (!resolveHandle(hKey, &key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return g_file.read([&](const RegistryTree& tree) -> LSTATUS {
        const RegKey* node = tree.find(key.root, key.path);
        if (!node)
            return ERROR_KEY_DELETED;
        const RegValue* v = node->FindValue(valueName(lpValueName));
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        return copyValue(*v, lpType, lpData, lpcbData);
    });
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
    std::string_view name = valueName(lpValueName);
    if ((!lpData && cbData > 0) || cbData > qx::kernel::kMaxValueBytes ||
        !qx::kernel::IsValidValueName(name))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (!resolveHandle(hKey, &key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::vector<BYTE> data(lpData, lpData + cbData);
    qx::kernel::TerminateText(dwType, data);
    return g_file.write([&](RegistryTree& tree, bool& changed) -> LSTATUS {
        RegKey* node = tree.find(key.root, key.path);
        if (!node)
            return ERROR_KEY_DELETED;
        const RegValue* old = node->FindValue(name);
        changed = !old || old->type != dwType || old->data != data;
        if (changed)
            node->SetValue(name, dwType, std::move(data));
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (!resolveHandle(hKey, &key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return g_file.write([&](RegistryTree& tree, bool& changed) -> LSTATUS {
        RegKey* node = tree.find(key.root, key.path);
        if (!node)
            return ERROR_KEY_DELETED;
        changed = node->DeleteValue(valueName(lpValueName));
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (!resolveHandle(hKey, &key))
        return ERROR_INVALID_HANDLE;
    if (LSTATUS rc = appendSubkeyPath(lpSubKey, &key.path); rc != ERROR_SUCCESS)
        return rc;
    if (key.path.empty())
        return ERROR_ACCESS_DENIED;
    return g_file.write([&](RegistryTree& tree, bool& changed) -> LSTATUS {
        std::vector<std::string> parentPath(key.path.begin(), key.path.end() - 1);
        RegKey* parent = tree.find(key.root, parentPath);
        RegKey* node = parent ? parent->FindSubkey(key.path.back()) : nullptr;
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        if (!node->subkeys().empty())
            return ERROR_ACCESS_DENIED;
        changed = parent->DeleteSubkey(key.path.back());
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                             LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                             PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (!resolveHandle(hKey, &key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    return g_file.read([&](const RegistryTree& tree) -> LSTATUS {
        const RegKey* node = tree.find(key.root, key.path);
        if (!node)
            return ERROR_KEY_DELETED;
        if (dwIndex >= node->subkeys().size())
            return ERROR_NO_MORE_ITEMS;
        auto it = node->subkeys().begin();
        std::advance(it, dwIndex);
        if (lpClass && *lpcchClass == 0)
            return ERROR_MORE_DATA;
        if (LSTATUS rc = copyName(it->second->name(), lpName, lpcchName); rc != ERROR_SUCCESS)
            return rc;
        if (lpClass) {
            lpClass[0] = '\0';
            *lpcchClass = 0;
        }
        if (lpftLastWriteTime)
            *lpftLastWriteTime = g_file.LastWriteTime();
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_mutex);
    OpenKey key;
    if (!resolveHandle(hKey, &key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return g_file.read([&](const RegistryTree& tree) -> LSTATUS {
        const RegKey* node = tree.find(key.root, key.path);
        if (!node)
            return ERROR_KEY_DELETED;
        if (dwIndex >= node->values().size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& v = node->values()[dwIndex];
        // Both buffers are checked before either is filled. A name buffer that is too small is
        // reported without the length needed, whereas the data check below stores it.
        if (v.name.size() + 1 > *lpcchValueName)
            return ERROR_MORE_DATA;
        if (lpData && *lpcbData < v.data.size()) {
            *lpcbData = static_cast<DWORD>(v.data.size());
            return ERROR_MORE_DATA;
        }
        // Cannot fail here, as the length was checked above; it sets the count to the length
        // without the terminator.
        copyName(v.name, lpValueName, lpcchValueName);
        return copyValue(v, lpType, lpData, lpcbData);
    });
}
