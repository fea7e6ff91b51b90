// Module handles of the class library and the resource chain.
#include "ResourceChain.h"

#include <afxmod.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace qx::afx {

namespace {

struct ModuleState {
    std::mutex lock;
    bool instanceSet = false;
    HINSTANCE hInstance = nullptr;
    bool resourceSet = false;
    HINSTANCE hResource = nullptr;
    std::vector<std::pair<HINSTANCE, int>> chain; // module and its count, in joining order
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

HINSTANCE InstanceLocked(ModuleState& s) {
    if (!s.instanceSet) {
        s.hInstance = GetModuleHandleA(nullptr);
        s.instanceSet = true;
    }
    return s.hInstance;
}

HINSTANCE ResourceLocked(ModuleState& s) {
    return s.resourceSet ? s.hResource : InstanceLocked(s);
}

// The resource handle, then the chain. The lookups run on a copy, outside the lock, so that
// another thread may change the chain meanwhile.
std::vector<HINSTANCE> SearchOrder() {
    std::vector<HINSTANCE> order;
    ModuleState& s = State();
    std::lock_guard guard(s.lock);
    order.push_back(ResourceLocked(s));
    for (const auto& entry : s.chain)
        order.push_back(entry.first);
    return order;
}

HINSTANCE FindModule(LPCSTR lpszName, LPCSTR lpszType) {
    std::vector<HINSTANCE> order = SearchOrder();
    DWORD savedError = GetLastError();
    for (HINSTANCE h : order) {
        if (FindResourceA(h, lpszName, lpszType) != nullptr) {
            SetLastError(savedError);
            return h;
        }
    }
    SetLastError(savedError);
    return order.front();
}

} // namespace

void AddResourceModule(HINSTANCE hModule) {
    ModuleState& s = State();
    std::lock_guard guard(s.lock);
    auto it = std::find_if(s.chain.begin(), s.chain.end(),
                           [hModule](const auto& e) { return e.first == hModule; });
    if (it != s.chain.end())
        ++it->second;
    else
        s.chain.emplace_back(hModule, 1);
}

void RemoveResourceModule(HINSTANCE hModule) {
    ModuleState& s = State();
    std::lock_guard guard(s.lock);
    auto it = std::find_if(s.chain.begin(), s.chain.end(),
                           [hModule](const auto& e) { return e.first == hModule; });
    if (it != s.chain.end() && --it->second == 0)
        s.chain.erase(it);
}

} // namespace qx::afx

HINSTANCE AfxGetInstanceHandle() {
    auto& s = qx::afx::State();
    std::lock_guard guard(s.lock);
    return qx::afx::InstanceLocked(s);
}

void AfxSetInstanceHandle(HINSTANCE hInstance) {
    auto& s = qx::afx::State();
    std::lock_guard guard(s.lock);
    s.hInstance = hInstance;
    s.instanceSet = true;
}

HINSTANCE AfxGetResourceHandle() {
    auto& s = qx::afx::State();
    std::lock_guard guard(s.lock);
    return qx::afx::ResourceLocked(s);
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
    auto& s = qx::afx::State();
    std::lock_guard guard(s.lock);
    s.hResource = hInstResource;
    s.resourceSet = true;
}

HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType) {
    return qx::afx::FindModule(lpszName, lpszType);
}

HINSTANCE AfxFindStringResourceHandle(UINT nID) {
    // Strings are stored sixteen to a block, block n + 1 holding ids 16n to 16n + 15.
    return qx::afx::FindModule(MAKEINTRESOURCEA((nID >> 4) + 1), RT_STRING);
}

int AfxLoadString(UINT nID, LPSTR lpszBuf, UINT nMaxBuf) {
    if (lpszBuf == nullptr || nMaxBuf == 0)
        return 0;
    int cap = nMaxBuf > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(nMaxBuf);
    // A string block may hold some ids and not others, so the search asks for the string itself.
    for (HINSTANCE h : qx::afx::SearchOrder()) {
        int n = LoadStringA(h, nID, lpszBuf, cap);
        if (n > 0)
            return n;
    }
    lpszBuf[0] = '\0';
    return 0;
}
