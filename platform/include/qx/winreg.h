/* The registry: keys and values under predefined roots, kept in a text file.
 *
 * The registry lives in one file in the registry-export text format ([HKEY_...\path] sections,
 * "name"="text", dword:, hex: and hex(n): values, @ for the default value, ';' comments, hex
 * lists continued by a trailing backslash, "[-key]" and "name"=- deletions): $QX_REGISTRY when
 * set, else $XDG_CONFIG_HOME/qx/registry.reg, else ~/.config/qx/registry.reg. A missing file is
 * an empty registry. Files are read in UTF-16LE with a byte-order mark (as the platform's
 * registry editor exports them), in UTF-8 with or without one, under the header "Windows
 * Registry Editor Version 5.00" (hex(1), hex(2) and hex(7) data are UTF-16LE) or "REGEDIT4"
 * (they are 8-bit text, UTF-8 here), with LF or CRLF line ends. A save keeps the encoding,
 * header and line ends the file was read in; a new file is written as the editor exports
 * (UTF-16LE, byte-order mark, 5.00, CRLF), or as UTF-8 with LF line ends when
 * $QX_REGISTRY_ENCODING is "utf-8". Every call sees the file's current contents; every change is
 * written at once (temporary file, fsync, rename) under a lock file ("<file>.lock") held across
 * the read-modify-write, so concurrent writers in several processes never lose a change. A name
 * or text that is not UTF-8 cannot be represented in any form: the call answers
 * ERROR_NO_UNICODE_TRANSLATION and nothing is written.
 *
 * A file that cannot be parsed is reported once on stderr with its path and line number and is
 * never overwritten; until it is repaired every call answers ERROR_BADDB.
 *
 * Key and value names are compared without regard to ASCII case and keep the case they were
 * created with. A key name is at most 255 bytes, a value name at most 16383 bytes, a value at
 * most 1 MiB, a key at most 512 levels deep; names may not hold line breaks and key names no
 * backslash. Longer or bad names are refused with ERROR_INVALID_PARAMETER, never cut.
 *
 * Every function returns an error code (ERROR_SUCCESS on success) and leaves GetLastError alone.
 * Common errors: ERROR_INVALID_HANDLE (not an open key), ERROR_KEY_DELETED (the key was deleted
 * since it was opened), ERROR_ACCESS_DENIED (the handle lacks the right, or the file cannot be
 * written), ERROR_BADDB (the file is malformed), ERROR_REGISTRY_IO_FAILED (reading or writing
 * the file failed; the reason is written to stderr). */
#pragma once
#include "windef.h"
#include "winerror.h"
#include "winbase.h"

typedef LONG LSTATUS;
typedef DWORD REGSAM;

/* Predefined roots (sign-extended, as the platform's). */
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))

/* Value types. */
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

/* Access rights of a key handle. */
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_EXECUTE KEY_READ
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

/* Options and dispositions of RegCreateKeyExA. */
#define REG_OPTION_RESERVED 0x0000
#define REG_OPTION_NON_VOLATILE 0x0000
#define REG_OPTION_VOLATILE 0x0001
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

/* Opens hKey\lpSubKey (NULL or "" opens hKey itself again) with the rights samDesired.
 * ERROR_FILE_NOT_FOUND when the key does not exist; ERROR_BAD_PATHNAME for an empty path
 * component; ERROR_INVALID_PARAMETER for a NULL phkResult or a bad name. */
QXAPI LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                   PHKEY phkResult);

/* Opens hKey\lpSubKey, creating it and any missing parent keys. *lpdwDisposition (when not
 * NULL) tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. lpClass, dwOptions and
 * lpSecurityAttributes are accepted and not stored. ERROR_ACCESS_DENIED when a key must be
 * created and hKey lacks KEY_CREATE_SUB_KEY; other errors as RegOpenKeyExA. */
QXAPI LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                     DWORD dwOptions, REGSAM samDesired,
                                     const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     PHKEY phkResult, LPDWORD lpdwDisposition);

/* Closes a key handle; closing a predefined root does nothing. ERROR_INVALID_HANDLE otherwise. */
QXAPI LSTATUS WINAPI RegCloseKey(HKEY hKey);

/* Reads a value (NULL or "" names the default value). *lpType (when not NULL) gets its type.
 * With lpData NULL only *lpcbData is set, to the size in bytes. When *lpcbData is too small the
 * answer is ERROR_MORE_DATA with the size needed in *lpcbData, and nothing is written to
 * lpData. REG_SZ data always end in a terminator, which the size counts.
 * ERROR_FILE_NOT_FOUND when the value does not exist; ERROR_INVALID_PARAMETER for lpData without
 * lpcbData or a non-NULL lpReserved; ERROR_ACCESS_DENIED without KEY_QUERY_VALUE. */
QXAPI LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

/* Writes a value of type dwType with cbData bytes from lpData, replacing any value of that
 * name. REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data get a terminator when they lack one.
 * ERROR_INVALID_PARAMETER for a bad name, a value over 1 MiB, or lpData NULL with cbData > 0;
 * ERROR_ACCESS_DENIED without KEY_SET_VALUE. */
QXAPI LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                    const BYTE* lpData, DWORD cbData);

/* Deletes a value. ERROR_FILE_NOT_FOUND when it does not exist; ERROR_ACCESS_DENIED without
 * KEY_SET_VALUE. */
QXAPI LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

/* Deletes the key hKey\lpSubKey with its values ("" deletes hKey's own key). The key must have
 * no subkeys (ERROR_ACCESS_DENIED otherwise, also for a predefined root).
 * ERROR_FILE_NOT_FOUND when it does not exist; ERROR_INVALID_PARAMETER for NULL lpSubKey. */
QXAPI LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);

/* The name of subkey dwIndex, in order of names without regard to case. *lpcchName is the
 * buffer size in and the name's length without terminator out; a buffer too small for name and
 * terminator gives ERROR_MORE_DATA and is not written. lpClass gets the empty text, and
 * lpftLastWriteTime the time the registry file was last written. ERROR_NO_MORE_ITEMS past the
 * last subkey; ERROR_ACCESS_DENIED without KEY_ENUMERATE_SUB_KEYS. */
QXAPI LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                   LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                   PFILETIME lpftLastWriteTime);

/* Value dwIndex of the key, in the order the values were first written (the default value
 * has the empty name). Name buffer as RegEnumKeyExA; data and *lpcbData as RegQueryValueExA.
 * When either buffer is too small the answer is ERROR_MORE_DATA and neither is written.
 * ERROR_NO_MORE_ITEMS past the last value; ERROR_ACCESS_DENIED without KEY_QUERY_VALUE. */
QXAPI LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName,
                                   LPDWORD lpcchValueName, LPDWORD lpReserved, LPDWORD lpType,
                                   LPBYTE lpData, LPDWORD lpcbData);
