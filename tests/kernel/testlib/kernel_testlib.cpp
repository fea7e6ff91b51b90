// A library for the module tests: two exports, and a static object that logs load and unload.
#include <cstdio>
#include <cstdlib>

namespace {

void logLine(const char* text) {
    const char* path = std::getenv("QX_TESTLIB_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

struct AttachRecorder {
    AttachRecorder() { logLine("attach\n"); }
    ~AttachRecorder() { logLine("detach\n"); }
} g_recorder;

} // namespace

extern "C" __attribute__((visibility("default"))) int qxTestAdd(int a, int b) {
    return a + b;
}

extern "C" {
__attribute__((visibility("default"))) int qxTestValue = 42;
}
