// Run-time classes: kind tests, the class list by name, dynamic creation and its failures.
#include <afxwin.h>

#include <gtest/gtest.h>

namespace {

// Has a run-time class for kind tests but no way to be created from it.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int m_nRadius = 3;
};

// A class whose allocation always fails, as when memory is exhausted.
class CStarved : public CObject {
    DECLARE_DYNCREATE(CStarved)
public:
    // A non-throwing allocation function that returns null makes the new expression skip the
    // constructor and yield null. Declaring just this form hides the ordinary ones, so a plain
    // "new CStarved" does not compile.
    static void* operator new(size_t, const std::nothrow_t&) noexcept { return nullptr; }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
};

// The second argument links each class to its base, and this is the chain that IsKindOf climbs.
IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)
IMPLEMENT_DYNCREATE(CStarved, CObject)

TEST(RuntimeClass, KindFollowsTheBaseChain) {
    CCircle circle;
    // CStarved shares the root CObject with the circle but is not on its chain, so it must answer
    // false. A null class must answer false as well.
    struct Case {
        CRuntimeClass* pClass;
        bool expected;
    } cases[] = {
        {RUNTIME_CLASS(CCircle), true}, {RUNTIME_CLASS(CShape), true},
        {RUNTIME_CLASS(CObject), true}, {RUNTIME_CLASS(CStarved), false},
        {RUNTIME_CLASS(CWnd), false},   {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(circle.IsKindOf(c.pClass) != FALSE, c.expected)
            << (c.pClass ? c.pClass->m_lpszClassName : "NULL");
    EXPECT_TRUE(RUNTIME_CLASS(CFormView)->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(RUNTIME_CLASS(CCmdTarget)->IsDerivedFrom(RUNTIME_CLASS(CFormView)));
    EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_nObjectSize, static_cast<int>(sizeof(CCircle)));
    EXPECT_EQ(RUNTIME_CLASS(CCircle)->m_wSchema, 0xFFFFu);
}

TEST(RuntimeClass, CreatesByNameOnlyWhatIsCreatable) {
    // Pointers are compared because a class has one CRuntimeClass object. CFrameWnd comes from the
    // class library, so the search must reach beyond the classes defined here.
    EXPECT_EQ(CRuntimeClass::FromName("CCircle"), RUNTIME_CLASS(CCircle));
    EXPECT_EQ(CRuntimeClass::FromName("CFrameWnd"), RUNTIME_CLASS(CFrameWnd));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);

    CObject* pObject = CRuntimeClass::CreateObject("CCircle");
    ASSERT_NE(pObject, nullptr);
    EXPECT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CCircle)));
    // The radius 3 shows that the constructor ran. The caller owns the object and deletes it
    // through CObject.
    EXPECT_EQ(static_cast<CCircle*>(pObject)->m_nRadius, 3);
    delete pObject;

    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr); // not dynamically creatable
    EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CStarved)->CreateObject(), nullptr); // no memory
}

} // namespace
