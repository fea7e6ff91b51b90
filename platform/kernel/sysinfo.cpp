// Time, thread and process ids, and the names of the machine and the user.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

ULONGLONG monotonicMilliseconds() {
    timespec ts;
    // The monotonic clock does not jump when the wall clock is set, so tick differences stay
    // meaningful.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds are widened before the multiplication. For example, 12 s and 345678901 ns give 12000
    // + 345 = 12345.
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u +
           static_cast<ULONGLONG>(ts.tv_nsec) / 1000000u;
}

} // namespace

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == INFINITE) {
        // pause() returns after each handled signal, so it takes a loop to sleep forever.
        for (;;)
            pause();
    }
    // Splitting off whole seconds keeps the nanosecond part below one billion, as nanosleep
    // requires: 1500 ms becomes 1 s and 500000000 ns.
    timespec left{static_cast<time_t>(dwMilliseconds / 1000),
                  static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the unslept time in `left`, so the next round sleeps for the
    // remainder rather than starting over.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

DWORD WINAPI GetTickCount(void) {
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Unsigned
    // subtraction of two ticks still gives the right interval across one wrap.
    return static_cast<DWORD>(monotonicMilliseconds());
}

ULONGLONG WINAPI GetTickCount64(void) {
    return monotonicMilliseconds();
}

DWORD WINAPI GetCurrentThreadId(void) {
    return static_cast<DWORD>(gettid());
}

DWORD WINAPI GetCurrentProcessId(void) {
    return static_cast<DWORD>(getpid());
}

BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
    if (!lpBuffer || !nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The zero fill and the byte withheld from gethostname guarantee a terminator even if the name
    // is cut.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        std::strcpy(host, "localhost");
    DWORD length = static_cast<DWORD>(std::strlen(host));
    // The size reported on failure counts the closing zero, the one on success does not: "host"
    // needs 5 and then reports 4.
    if (length + 1 > *nSize) {
        *nSize = length + 1;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpBuffer, host, length + 1);
    *nSize = length;
    return TRUE;
}

BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name;
    std::vector<char> buf(16384);
    passwd pw;
    passwd* found = nullptr;
    // pw_name points into `buf`, hence the copy into a string. A user without an account entry is
    // named by the numeric id, such as "1000".
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found)
        name = found->pw_name;
    else
        name = std::to_string(geteuid());
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!lpBuffer || *pcbBuffer < needed) {
        *pcbBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Unlike in GetComputerNameA, the size reported on success includes the closing zero.
    std::memcpy(lpBuffer, name.c_str(), needed);
    *pcbBuffer = needed;
    return TRUE;
}
