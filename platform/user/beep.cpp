// MessageBeep: the sound of a message type, handed to the display that shows the screen, else
// rung on the terminal the process writes its errors to.
#include "window_manager.h"

#include <qx/display.h>

#include <unistd.h>

using namespace qx::user;

namespace {

struct BeepSink {
    QXBEEPSINK sink = nullptr;
    void* context = nullptr;
};

BeepSink& Sink() {
    static BeepSink sink;
    return sink;
}

} // namespace

QXAPI void WINAPI qxSetBeepSink(QXBEEPSINK sink, void* context) {
    Guard g(Lock());
    Sink() = BeepSink{sink, context};
}

QXAPI BOOL WINAPI MessageBeep(UINT type) {
    BeepSink sink;
    {
        Guard g(Lock());
        sink = Sink();
    }
    if (sink.sink) {
        sink.sink(sink.context, type);
        return TRUE;
    }
    if (isatty(STDERR_FILENO) && write(STDERR_FILENO, "\a", 1) == 1)
        return TRUE;
    // Nothing can sound: the platform answers failure when it has no way to play one.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
