// A broken utility library for the loader's failure paths: it exports GetQXUtilsIf, which hands
// out no interface, and DeleteQXUtilsIf, each only when built with the matching definition.
#include <QXUtilsIf.h>

#if QXTEST_WITH_GET
extern "C" QX_EXPORT QXUtilsIf* GetQXUtilsIf(DWORD) {
    return nullptr;
}
#endif

#if QXTEST_WITH_DELETE
extern "C" QX_EXPORT void DeleteQXUtilsIf(QXUtilsIf*) {}
#endif

// Something to find, so that every variant is a loadable library with an export.
extern "C" QX_EXPORT int QxTestFakeUtils() {
    return QXTEST_WITH_GET * 2 + QXTEST_WITH_DELETE;
}
