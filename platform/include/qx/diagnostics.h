/* The platform's one diagnostics channel: every message a library of the platform has for the
 * person running the program goes through it, with a level and the name of the part that speaks
 * ("registry", "modules", "mutex", "fonts", "png", "afx"). Messages below a warning are silent
 * unless the variable QX_LOG asks for them: "QX_LOG=debug" for every part, "QX_LOG=registry:debug"
 * for one, "QX_LOG=error,fonts:info" for a default and exceptions; the levels are off, error,
 * warning, info and debug. Messages go to standard error as "part: text", or to the sink a
 * program or a test sets. */
#pragma once

#include "windef.h"

typedef enum QXLOGLEVEL {
    QXLOG_OFF = 0,
    QXLOG_ERROR = 1,
    QXLOG_WARNING = 2,
    QXLOG_INFO = 3,
    QXLOG_DEBUG = 4,
} QXLOGLEVEL;

/* Receives each message that its level lets through, instead of standard error; may be called
 * from any thread, one message at a time. */
typedef void(CALLBACK* QXLOGSINK)(void* context, QXLOGLEVEL level, const char* part,
                                  const char* message);

/* Writes one message of `part` when its level lets it through (printf format). */
QXAPI void qxLog(QXLOGLEVEL level, const char* part, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
/* Whether a message of `level` from `part` would be written, to spare building one. */
QXAPI BOOL WINAPI qxLogEnabled(QXLOGLEVEL level, const char* part);
/* Sets the levels from a text of QX_LOG's form; NULL reads QX_LOG again. FALSE, with the levels
 * unchanged, for a text that is not of that form. */
QXAPI BOOL WINAPI qxSetLogLevels(const char* spec);
/* Sets the one sink (NULL: standard error again). */
QXAPI void WINAPI qxSetLogSink(QXLOGSINK sink, void* context);
