// CObject and CRuntimeClass, and the list of run-time classes of every loaded module.
#include <afx.h>

#include <algorithm>
#include <mutex>
#include <string.h>
#include <vector>

namespace {

// The classes of every loaded module, in the order they were entered.
struct ClassList {
    // Guards the vector alone. It is held for one lookup, insertion or removal, not while an
    // object is being created.
    std::mutex lock;
    std::vector<CRuntimeClass*> classes;
};

// The list is built on the first call, so a registration made during static start-up finds it
// ready whichever source file runs first. As it is finished before that registration's constructor
// ends, it also outlives it.
ClassList& Classes() {
    static ClassList list;
    return list;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT _init_CObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetRuntimeClass() const {
    return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (pBaseClass == nullptr)
        return FALSE;
    // The walk starts at this class itself, so a class counts as derived from itself. Classes are
    // matched by address, not by name.
    for (const CRuntimeClass* p = this; p != nullptr; p = p->GetBaseClass())
        if (p == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName) {
    if (lpszClassName == nullptr)
        return nullptr;
    ClassList& list = Classes();
    std::lock_guard guard(list.lock);
    // With two classes of the same name, the one entered first wins.
    for (CRuntimeClass* p : list.classes)
        if (strcmp(p->m_lpszClassName, lpszClassName) == 0)
            return p;
    return nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
    // The lock is released when FromName returns, so a constructor run by CreateObject may look up
    // classes itself.
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass) {
    ClassList& list = Classes();
    std::lock_guard guard(list.lock);
    list.classes.push_back(pNewClass);
}

AFX_CLASSINIT::~AFX_CLASSINIT() {
    ClassList& list = Classes();
    std::lock_guard guard(list.lock);
    auto it = std::find(list.classes.begin(), list.classes.end(), m_pClass);
    if (it != list.classes.end())
        list.classes.erase(it);
}
