// CObject and CRuntimeClass: run-time class records, kind tests and dynamic creation.
#pragma once

#include <windows.h>

class CObject;

// The record of a class declared with DECLARE_DYNAMIC or DECLARE_DYNCREATE. One record exists
// per class, in the module that implements it; classes are compared by their record's address.
struct QX_EXPORT CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                              // 0xFFFF for classes that are not serialised
    CObject*(PASCAL* m_pfnCreateObject)();       // NULL unless the class is DYNCREATE
    CRuntimeClass*(PASCAL* m_pfnGetBaseClass)(); // NULL for CObject

    // A new object of the class, or NULL when the class is not dynamically creatable or
    // memory is exhausted.
    CObject* CreateObject() const;
    // Whether this class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    CRuntimeClass* GetBaseClass() const {
        return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr;
    }

    // The class of that name among those implemented by every loaded module, or NULL. A class
    // leaves the list when its module is unloaded.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    // As FromName, and creates an object of it (NULL as CreateObject, or for an unknown name).
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
};

// Enters a class into the list FromName searches while the object lives (one per class, made
// by IMPLEMENT_DYNAMIC and IMPLEMENT_DYNCREATE).
struct QX_EXPORT AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

private:
    CRuntimeClass* m_pClass;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    static CRuntimeClass* PASCAL _GetBaseClass();                                                  \
    virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                              \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* PASCAL CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                       \
    CRuntimeClass* PASCAL class_name::_GetBaseClass() {                                            \
        return RUNTIME_CLASS(base_class_name);                                                     \
    }                                                                                              \
    const CRuntimeClass class_name::class##class_name = {                                          \
        #class_name, sizeof(class class_name), wSchema, pfnNew, &class_name::_GetBaseClass};       \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                      \
    CRuntimeClass* class_name::GetRuntimeClass() const {                                           \
        return RUNTIME_CLASS(class_name);                                                          \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The create function allocates without throwing: exhausted memory gives NULL.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                           \
    CObject* PASCAL class_name::CreateObject() {                                                   \
        return new (std::nothrow) class_name;                                                      \
    }                                                                                              \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

// The root of the class library's classes: a virtual destructor and run-time class support.
class QX_EXPORT CObject {
public:
    static const CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;

    // Whether the object's class is pClass or derives from it (FALSE for NULL).
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;

public:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define DYNAMIC_DOWNCAST(class_name, object)                                                       \
    ((object) != nullptr && (object)->IsKindOf(RUNTIME_CLASS(class_name))                          \
         ? static_cast<class_name*>(object)                                                        \
         : nullptr)
