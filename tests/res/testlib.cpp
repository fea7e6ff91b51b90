// A library whose only content is its embedded resources (dialogex.rc), for the tests of
// loading and unloading a module with resources.
#include <windows.h>

extern "C" QX_EXPORT int res_testlib_marker() {
    return 1;
}
