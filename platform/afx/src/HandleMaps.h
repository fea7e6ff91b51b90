// The per-thread maps from handles to class-library objects: permanent objects (attached by
// their owner) and temporary ones (made by FromHandle, deleted at idle time).
#pragma once

#include <afxcmn.h>

#include <array>
#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace qx::afx {

struct ThreadMaps {
    // The permanent object of hWnd, or nullptr.
    CWnd* FindPermanent(HWND hWnd);
    void AddPermanent(HWND hWnd, CWnd* pWnd);
    // Forgets the object of hWnd if it is pWnd.
    void RemovePermanent(HWND hWnd, CWnd* pWnd);

    // Temporary windows, DCs and image lists; windows and GDI objects are keyed by handle and
    // class, so that FromHandle of CHeaderCtrl and of CWnd each give an object of their class.
    std::map<std::pair<HWND, std::type_index>, std::unique_ptr<CWnd>> tempWnd;
    std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> tempImageList;
    std::unordered_map<HDC, std::unique_ptr<CDC>> tempDC;
    std::map<std::pair<void*, std::type_index>, std::unique_ptr<CGdiObject>> tempGdi;

    // The message being handled on this thread, innermost (AfxGetCurrentMessage); nullptr
    // between messages. Kept here so that a delivery finds all it needs of the thread at once.
    const MSG* pCurrentMessage = nullptr;

    ~ThreadMaps() { DeleteTemporaries(); }
    // Temporary objects never own their handle: it is cleared before they go.
    void DeleteTemporaries();

private:
    std::unordered_map<HWND, CWnd*> permanentWnd;
    // The permanent objects found last, direct-mapped by handle: the windows a thread talks
    // to come in runs, and each message to one of them starts with this lookup.
    struct FoundWnd {
        HWND hWnd = nullptr;
        CWnd* pWnd = nullptr;
    };
    static constexpr size_t kFoundSlots = 8;
    static size_t FoundSlot(HWND hWnd);
    std::array<FoundWnd, kFoundSlots> foundWnd{};
};

ThreadMaps& Maps();

// The temporary GDI object of class T for h.
template <class T> T* TempGdiObject(HGDIOBJ h) {
    if (h == nullptr)
        return nullptr;
    auto& slot = Maps().tempGdi[{h, std::type_index(typeid(T))}];
    if (!slot) {
        auto obj = std::make_unique<T>();
        obj->m_hObject = h;
        slot = std::move(obj);
    }
    return static_cast<T*>(slot.get());
}

// The permanent object of h when it is a T, else the temporary T for h.
template <class T> T* TempWndObject(HWND h) {
    if (h == nullptr)
        return nullptr;
    ThreadMaps& maps = Maps();
    if (T* p = dynamic_cast<T*>(maps.FindPermanent(h)))
        return p;
    auto& slot = maps.tempWnd[{h, std::type_index(typeid(T))}];
    if (!slot) {
        auto obj = std::make_unique<T>();
        obj->m_hWnd = h;
        slot = std::move(obj);
    }
    return static_cast<T*>(slot.get());
}

} // namespace qx::afx
