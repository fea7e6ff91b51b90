// The per-thread handle maps, and how a CWnd finds, attaches and detaches its window in them.
#include "HandleMaps.h"

namespace qx::afx {

// Holds one set of handle maps for each thread, so an object attached on one thread is not found
// from another. A permanent lookup tries a small cache before the map; adding and removing update
// both, so the cache does not name an object the map has dropped. FromHandle falls back to a
// temporary object when no permanent one exists.
ThreadMaps& Maps() {
    thread_local ThreadMaps maps;
    return maps;
}

size_t ThreadMaps::FoundSlot(HWND hWnd) {
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hWnd));
    // The multiplication mixes the higher bits of the handle into the slot: 8 and 16 would share
    // slot 0 by plain remainder, but land in slots 3 and 7.
    return static_cast<size_t>((value * 0x9E3779B97F4A7C15ull) >> 32) % kFoundSlots;
}

CWnd* ThreadMaps::FindPermanent(HWND hWnd) {
    FoundWnd& found = foundWnd[FoundSlot(hWnd)];
    if (found.hWnd == hWnd && hWnd != nullptr)
        return found.pWnd;
    auto it = permanentWnd.find(hWnd);
    if (it == permanentWnd.end())
        return nullptr;
    found = FoundWnd{hWnd, it->second};
    return it->second;
}

void ThreadMaps::AddPermanent(HWND hWnd, CWnd* pWnd) {
    permanentWnd[hWnd] = pWnd;
    foundWnd[FoundSlot(hWnd)] = FoundWnd{hWnd, pWnd};
}

void ThreadMaps::RemovePermanent(HWND hWnd, CWnd* pWnd) {
    auto it = permanentWnd.find(hWnd);
    // An object that merely holds the handle must not remove the entry of the one that attached
    // it.
    if (it == permanentWnd.end() || it->second != pWnd)
        return;
    permanentWnd.erase(it);
    // Another handle with the same slot may have replaced this one here, and its entry stays.
    FoundWnd& found = foundWnd[FoundSlot(hWnd)];
    if (found.hWnd == hWnd)
        found = FoundWnd{};
}

void ThreadMaps::DeleteTemporaries() {
    for (auto& [h, w] : tempWnd)
        w->m_hWnd = nullptr;
    tempWnd.clear();
    for (auto& [h, list] : tempImageList)
        list->m_hImageList = nullptr;
    tempImageList.clear();
    for (auto& [h, dc] : tempDC)
        dc->m_hDC = nullptr;
    tempDC.clear();
    for (auto& [key, obj] : tempGdi)
        obj->m_hObject = nullptr;
    tempGdi.clear();
}

} // namespace qx::afx

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    return qx::afx::TempWndObject<CWnd>(hWnd);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    return qx::afx::Maps().FindPermanent(hWnd);
}

BOOL CWnd::Attach(HWND hWndNew) {
    if (hWndNew == nullptr || m_hWnd != nullptr || !::IsWindow(hWndNew) ||
        FromHandlePermanent(hWndNew) != nullptr)
        return FALSE;
    qx::afx::Maps().AddPermanent(hWndNew, this);
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h != nullptr)
        qx::afx::Maps().RemovePermanent(h, this);
    m_hWnd = nullptr;
    return h;
}

void AfxDeleteTempMaps() {
    qx::afx::Maps().DeleteTemporaries();
}
