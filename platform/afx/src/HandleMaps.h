// The per-thread maps from handles to class-library objects: permanent objects (attached by
// their owner) and temporary ones (made by FromHandle, deleted at idle time).
#pragma once

#include <afxcmn.h>

#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace qxafx {

struct ThreadMaps {
    std::unordered_map<HWND, CWnd*> permanentWnd;
    // Temporary windows, DCs and image lists; windows and GDI objects are keyed by handle and
    // class, so that FromHandle of CHeaderCtrl and of CWnd each give an object of their class.
    std::map<std::pair<HWND, std::type_index>, std::unique_ptr<CWnd>> tempWnd;
    std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> tempImageList;
    std::unordered_map<HDC, std::unique_ptr<CDC>> tempDC;
    std::map<std::pair<void*, std::type_index>, std::unique_ptr<CGdiObject>> tempGdi;

    ~ThreadMaps() { DeleteTemporaries(); }
    // Temporary objects never own their handle: it is cleared before they go.
    void DeleteTemporaries();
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
    auto it = maps.permanentWnd.find(h);
    if (it != maps.permanentWnd.end())
        if (T* p = dynamic_cast<T*>(it->second))
            return p;
    auto& slot = maps.tempWnd[{h, std::type_index(typeid(T))}];
    if (!slot) {
        auto obj = std::make_unique<T>();
        obj->m_hWnd = h;
        slot = std::move(obj);
    }
    return static_cast<T*>(slot.get());
}

} // namespace qxafx
