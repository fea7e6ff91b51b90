// The per-thread handle maps.
#include "HandleMaps.h"

namespace qxafx {

ThreadMaps& Maps() {
    thread_local ThreadMaps maps;
    return maps;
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

} // namespace qxafx

void AfxDeleteTempMaps() {
    qxafx::Maps().DeleteTemporaries();
}
