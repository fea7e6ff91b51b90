/* System services: last error, libraries and modules, synchronisation, version, small helpers. */
#pragma once
#include "windef.h"
#include "winerror.h"

/* ---- Last error ---------------------------------------------------------------------------- */

/* The calling thread's last-error code, as the most recent failing call of this thread left it. */
QXAPI DWORD WINAPI GetLastError(void);
QXAPI void WINAPI SetLastError(DWORD dwErrCode);

/* ---- Common records ------------------------------------------------------------------------ */

/* A time in 100-nanosecond intervals since 1 January 1601 (UTC), split in two 32-bit halves. */
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

/* Security attributes of a new object.
 *
 * On this platform lpSecurityDescriptor, when not NULL, points at a permission word of the
 * mode_t kind (an unsigned int holding the 0777 bits, as chmod takes them); a named object is
 * created with exactly these permissions. NULL gives owner-only access (0600). bInheritHandle is
 * accepted and has no effect: handles are not inherited across exec. */
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

/* ---- Libraries and modules ----------------------------------------------------------------- */
/* A module handle (HMODULE, HINSTANCE) is the base address of the loaded image. */

/* Loads a shared library and returns its module handle; each call must be matched by one
 * FreeLibrary. A name with a slash is loaded from that path. A name without one is searched as
 * the dynamic loader searches (RUNPATH, LD_LIBRARY_PATH, the system folders), then as
 * "lib<name>.so", and a name ending in ".dll" also as "lib<stem>.so". The library's static
 * constructors run on its first load and its destructors when the last reference goes.
 * Returns NULL with ERROR_INVALID_PARAMETER (NULL or empty name) or ERROR_MOD_NOT_FOUND (not
 * found or not loadable; the loader's reason is written to stderr). */
QXAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);

/* Drops one reference taken by LoadLibraryA. Returns TRUE, or FALSE with ERROR_INVALID_HANDLE
 * when the module was not loaded by LoadLibraryA or has no reference left. */
QXAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);

/* The address of an exported function or variable defined in the module itself (not in a
 * library it depends on). NULL hModule means the executable. Returns NULL with
 * ERROR_PROC_NOT_FOUND (no such export; also for ordinals, which this platform's libraries do
 * not have) or ERROR_MOD_NOT_FOUND (hModule is not a loaded module). */
QXAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

/* The handle of an already loaded module, without taking a reference; NULL gives the
 * executable. The name is matched as LoadLibraryA would search it. Returns NULL with
 * ERROR_MOD_NOT_FOUND when no such module is loaded. */
QXAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);

/* Copies the full path of a module (NULL: the executable) into lpFilename, zero-terminated, and
 * returns its length without the terminator. A path that does not fit is cut to nSize - 1 bytes
 * and terminated; the result is then nSize with ERROR_INSUFFICIENT_BUFFER. Returns 0 with
 * ERROR_MOD_NOT_FOUND (not a module) or ERROR_INVALID_PARAMETER (no buffer). */
QXAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

/* The module whose image contains address p (code or data), or NULL with ERROR_MOD_NOT_FOUND. */
QXAPI HMODULE WINAPI qxModuleFromAddress(const void* p);

/* ---- Handles and synchronisation ----------------------------------------------------------- */

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_ABANDONED_0 WAIT_ABANDONED
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
/* WAIT_TIMEOUT (258) is in winerror.h. */

#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | MUTEX_MODIFY_STATE)

/* Closes a handle of a kernel object (a mutex). A mutex owned by the caller stays owned.
 * Returns TRUE, or FALSE with ERROR_INVALID_HANDLE for NULL, a closed or an unknown handle. */
QXAPI BOOL WINAPI CloseHandle(HANDLE hObject);

/* Creates a mutex, or opens it when a mutex of that name is already open somewhere on this
 * machine (then GetLastError answers ERROR_ALREADY_EXISTS and bInitialOwner is ignored; it is 0
 * otherwise). A NULL or empty name gives an unnamed mutex of this process. Ownership belongs to
 * the thread and is recursive; a holder that dies leaves it abandoned and the next waiter gets
 * it with WAIT_ABANDONED.
 *
 * Named mutexes are shared through files in a per-user folder: $QX_MUTEX_DIR when set, else
 * $XDG_RUNTIME_DIR/qx-mutex, else /tmp/qx-mutex-<uid>. Each file holds a robust process-shared
 * mutex; the name is encoded into the file name byte by byte (letters, digits, '-' and '_'
 * kept, everything else as %XX; a leading "Global\" or "Local\" is dropped), so no name can
 * reach outside the folder. lpMutexAttributes gives the file's permissions (see
 * SECURITY_ATTRIBUTES) when this call creates it.
 * Returns NULL with ERROR_FILENAME_EXCED_RANGE (name over MAX_PATH bytes), ERROR_ACCESS_DENIED
 * (the file exists and is not ours to open), ERROR_INVALID_HANDLE (the file is not a mutex) or
 * ERROR_CANTOPEN (the folder cannot be made or used). */
QXAPI HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner,
                                 LPCSTR lpName);

/* Opens a named mutex that is open somewhere on this machine. dwDesiredAccess and
 * bInheritHandle are accepted and not checked further. Returns NULL with ERROR_FILE_NOT_FOUND
 * (no such mutex), ERROR_INVALID_PARAMETER (no name) or the errors of CreateMutexA. */
QXAPI HANDLE WINAPI OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);

/* Releases one level of ownership of a mutex. Returns TRUE, or FALSE with ERROR_NOT_OWNER when
 * the calling thread does not own it, or ERROR_INVALID_HANDLE. */
QXAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex);

/* Waits until the calling thread owns the object or dwMilliseconds pass (0 only tests,
 * INFINITE waits for ever). Returns WAIT_OBJECT_0, WAIT_ABANDONED (owned now, but the previous
 * owner ended while holding it: what it guarded may be half-done), WAIT_TIMEOUT, or WAIT_FAILED
 * with ERROR_INVALID_HANDLE. */
QXAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

/* ---- Version ------------------------------------------------------------------------------- */

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;

typedef struct _OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXA, *POSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;

#ifdef __cplusplus
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA layout");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "OSVERSIONINFOEXA layout");
#endif

/* Fills the record with the version of the platform, by default NT 5.1, build 2600, no service
 * pack text. Values under HKEY_LOCAL_MACHINE\SOFTWARE\Qx\Platform override it, read on every
 * call: "PlatformId", "MajorVersion", "MinorVersion", "BuildNumber" (REG_DWORD) and
 * "CSDVersion" (REG_SZ); values of another type are ignored. dwOSVersionInfoSize must be 148
 * (OSVERSIONINFOA) or 156 (OSVERSIONINFOEXA). Returns TRUE, or FALSE with
 * ERROR_INSUFFICIENT_BUFFER (wrong size field) or ERROR_INVALID_PARAMETER (NULL). */
QXAPI BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);

/* ---- Time, process and machine ------------------------------------------------------------- */

/* Suspends the calling thread for at least dwMilliseconds (INFINITE: for ever). */
QXAPI void WINAPI Sleep(DWORD dwMilliseconds);
/* Milliseconds since an arbitrary fixed point (monotonic); wraps after about 49.7 days. */
QXAPI DWORD WINAPI GetTickCount(void);
QXAPI ULONGLONG WINAPI GetTickCount64(void);
/* The kernel's id of the calling thread, and of this process. */
QXAPI DWORD WINAPI GetCurrentThreadId(void);
QXAPI DWORD WINAPI GetCurrentProcessId(void);

#define MAX_COMPUTERNAME_LENGTH 15
/* Copies the host name, zero-terminated, into lpBuffer; *nSize is the buffer size in and the
 * length without terminator out. Returns TRUE, or FALSE with ERROR_BUFFER_OVERFLOW and the
 * size needed (with terminator) in *nSize, or ERROR_INVALID_PARAMETER for NULL arguments. */
QXAPI BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);

/* Copies the name of the effective user, zero-terminated; *pcbBuffer is the buffer size in and
 * the bytes written with terminator out. Returns TRUE, or FALSE with ERROR_INSUFFICIENT_BUFFER
 * and the size needed in *pcbBuffer, or ERROR_INVALID_PARAMETER. */
QXAPI BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);

/* ---- Text helpers (UTF-8 byte strings) ----------------------------------------------------- */

/* Length in bytes without terminator; 0 for NULL. */
QXAPI int WINAPI lstrlenA(LPCSTR lpString);
/* Copies at most iMaxLength - 1 bytes of lpString2 and a terminator into lpString1; returns
 * lpString1, or NULL when either pointer is NULL. iMaxLength <= 0 writes nothing. A cut never
 * splits a UTF-8 sequence. */
QXAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
/* Compares two texts byte by byte, ASCII letters without regard to case; NULL sorts first.
 * Returns a negative number, 0 or a positive number. */
QXAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
/* The same comparison with case. */
QXAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);

/* nNumber * nNumerator / nDenominator with a 64-bit intermediate, rounded half away from zero.
 * Returns -1 when nDenominator is 0 or the result does not fit in an int. */
QXAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
